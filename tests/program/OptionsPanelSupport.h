// The clip-properties panel opened in the real window as a user opens it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <array>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "controls/ImageButton.h"
#include "program/window/Main.h"

// Opens the panel on W's current clip through the edit button and shows its Category page; null
// when it did not open.
inline TFormOptions* OpenOptionsPanel(TMainForm& W, TOptionsCategory Category) {
  QTest::mouseClick(W.SpeedButtonOptions, Qt::LeftButton);
  EXPECT_TRUE(IsFormOptionsVisible());
  if (!FormOptions) return nullptr;
  TImageButton* B = std::array<TImageButton*, 5>{FormOptions->ButtonCtgGeneral, FormOptions->ButtonCtgSpeed,
                                                FormOptions->ButtonCtgQuality, FormOptions->ButtonCtgImprovement,
                                                FormOptions->ButtonCtgMotion}[size_t(Category)];
  FormOptions->ButtonCtgGeneralClick(B);
  return FormOptions;
}
