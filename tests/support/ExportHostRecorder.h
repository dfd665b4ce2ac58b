// An export-dialog opener that records its calls.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "Dialogs/DlgCreateVideo/ExportHost.h"

class TExportHostRecorder : public IExportHost {
public:
  void ShowPagePresets(int32_t CategoryIndex, bool OnlyCreate) override {
    Calls << QStringLiteral("ShowPagePresets %1 %2").arg(CategoryIndex).arg(OnlyCreate);
    if (OnShowPagePresets) OnShowPagePresets(CategoryIndex);
  }
  void ShowPageQuality(int32_t Mode) override {
    Calls << QStringLiteral("ShowPageQuality %1").arg(Mode);
    if (OnShowPageQuality) OnShowPageQuality(Mode);
  }
  void GetImages() override { Calls << QStringLiteral("GetImages"); }

  // Optional work after the record, as a real opener fills the pages.
  std::function<void(int32_t)> OnShowPagePresets;
  std::function<void(int32_t)> OnShowPageQuality;
  QStringList Calls;
};
