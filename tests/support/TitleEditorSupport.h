// Driving the title editor frame in tests.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"

// Puts the active shape's solid fill under its eyedropper and presses it, as a user does on the
// shape page; the eyedropper, null when the page has none.
inline QPushButton* PressShapeEyedropper(TFrameTitleTemplate* F) {
  auto* Pipette = F->findChild<QPushButton*>(QStringLiteral("ButtonPipetteShapeSolid"));
  auto* Solid = F->findChild<QAbstractButton*>(QStringLiteral("RadioButtonShapeSolid"));
  if (!Pipette || !Solid) return nullptr;
  Pipette->setEnabled(true);
  Solid->setChecked(true);
  QTest::mouseClick(Pipette, Qt::LeftButton);
  return Pipette;
}
