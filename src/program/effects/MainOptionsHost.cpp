// The main window's side of the clip-properties panel: the ways that open it over the work area, its
// refresh when the selected clip changes, and what the panel asks of the window.
#include <QAction>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "plx/PlxProject.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"

void TMainForm::ShowFormOptions(int32_t Category, const QString& Source) {
  if (!PanelContainerOptions || !TimeLineEx) return;
  ShowPageContent(*this, -1);
  PanelContainerOptions->show();
  if (!FormOptions) {
    auto* Box = qobject_cast<QVBoxLayout*>(PanelContainerOptions->layout());
    if (!Box) {
      Box = new QVBoxLayout(PanelContainerOptions);
      Box->setContentsMargins(0, 0, 0, 0);
      Box->setSpacing(0);
    }
    auto* Form = new TFormOptions(*this, PanelContainerOptions);
    Box->addWidget(Form);
  }
  if (PanelTextOptions) PanelTextOptions->hide();
  if (PanelClipartOptions) PanelClipartOptions->hide();
  if (TimeLineEx->FrameIndex() < 0) {
    FormOptions->hide();
    ButtonOptionsCloseClick();
    return;
  }
  const std::array<TImageButton*, 5> Buttons{FormOptions->ButtonCtgGeneral, FormOptions->ButtonCtgSpeed,
                                             FormOptions->ButtonCtgQuality, FormOptions->ButtonCtgImprovement,
                                             FormOptions->ButtonCtgMotion};
  if (Category >= 0 && Category < 5)
    FormOptions->ButtonCtgGeneralClick(Buttons[size_t(Category)]);
  else
    FormOptions->RefrOptions();
  FormOptions->TrackingSourceImprove = Source;
  FormOptions->show();
  PlayerShow();
  FormOptions->PanelScrollClick();
}

void TMainForm::FormOptionsRefrOptions() {
  if (FormOptions && !FormOptions->isHidden() && ContainerOptionsVisible()) FormOptions->RefrOptions();
}

void TMainForm::TimerShowOptionsTimer() {
  if (!TimerShowOptions) return;
  // A call under way or a video still loading: the timer tries again on its next tick.
  if (TimerShowOptions->Tag == 1 || (TimerLoadVideo && TimerLoadVideo->Tag == 1)) return;
  TimerShowOptions->Tag = 1;
  TimerShowOptions->SetEnabled(false);
  try {
    SpeedButtonOptionsClick();
  } catch (...) {
  }
  TimerShowOptions->Tag = 0;
}

void TMainForm::PopupMenuTimeBrightnessClick() {
  RunHandler([this] { ShowFormOptions(ocQuality, QStringLiteral("TimelineTools")); });
}

void TMainForm::PopupMenuTimeImprovementClick() {
  RunHandler([this] { ShowFormOptions(ocImprovement, QStringLiteral("TimelineTools")); });
}

void TMainForm::MenuItemVideoUpdateClick(QAction*) {
  RunHandler([this] { ShowFormOptions(ocImprovement, QStringLiteral("MainMenu")); });
}

// ---- What the panel asks of the window ----

TPoint TMainForm::OptionsFrameSize() { return TPoint(_FFrameWidth, _FFrameHeight); }

bool TMainForm::OptionsStretchInFrameEnabled() {
  return SpeedButtonToolsStretchInFrame && SpeedButtonToolsStretchInFrame->isEnabled();
}

bool& TMainForm::OptionsUsageFlag(TOptionsUsage Which) {
  switch (Which) {
    case ouImage: return fImageChangeEndFlag;
    case ouBlur: return fBlurChangeEndFlag;
    case ouEnhance: return fQualityChangeEndFlag;
    case ouSpeed: return fSpeedChangeEndFlag;
    case ouVolume: break;
  }
  return fVolumeChangeEndFlag;
}

void TMainForm::OptionsRedrawPreview(int32_t Ticks) {
  FUpdatePosition = true;
  if (!TimerView) return;
  TimerView->Tag = std::max(TimerView->Tag, Ticks);
  TimerView->SetEnabled(true);
}

bool TMainForm::OptionsSetStillLength(int32_t Index, int64_t DurationMs, bool Other) {
  if (!TimeLineEx || !Editor || DurationMs <= 0) return false;
  if (!TrimPhotoLength(Index, DurationMs, Other)) return false;
  if (FFPlayers) FFPlayers->SetFilePlayIndex(-1);
  return true;
}

void TMainForm::OptionsTimerPosition() {
  // The position timer moves the time display and the cursor as while playing.
  const int32_t Old = ButtonPlay ? ButtonPlay->Tag : 0;
  if (ButtonPlay) ButtonPlay->Tag = 1;
  try {
    TimerPositionTimer();
  } catch (...) {
    if (ButtonPlay) ButtonPlay->Tag = Old;
    throw;
  }
  if (ButtonPlay) ButtonPlay->Tag = Old;
}

void TMainForm::MenuItemSpeedClick(QAction*) {
  RunHandler([this] { ShowFormOptions(ocSpeed, QStringLiteral("MainMenu")); });
}

int32_t TMainForm::OptionsPanZoomEditor(TVideoItem& Clip, const QString& PathPresets, int32_t Orient) {
  const auto& Tool = Clip.TypeItem == tiPhoto ? ClipTools.PanZoomPhotoItem : ClipTools.PanZoomVideoItem;
  if (!Tool) return 2;
  // What plays pauses while the editor is open.
  if (FFPlayers && FFPlayers->Playing()) ButtonPlayClick();
  return Tool(Clip, PathPresets, Orient, this, this);
}

bool TMainForm::OptionsBlurBadgeShown() { return ProgramOptions.FormOptionsBlurImageNewVisMode != 1; }

void TMainForm::OptionsBlurBadgeSeen() {
  if (ProgramOptions.FormOptionsBlurImageNewVisMode != 0) return;
  // 1 in the settings (no badge from the next start), 2 here (it stays for this run).
  ProgramOptions.FormOptionsBlurImageNewVisMode = 2;
  try {
    TRegistry Reg;
    if (!Reg.OpenKey(PicturesSettingsKey, true))
      throw std::runtime_error("the settings key does not open");
    Reg.WriteInteger(QStringLiteral("FormOptionsBlurImageNewVisMode"), 1);
  } catch (const std::exception& E) {
    if (AppLog)
      AppLog->LogW(QStringLiteral("FormOptionsBlurImageNewVisMode not saved: ") + ExceptionMessage(E));
  }
}

bool TMainForm::ClipPropertiesPipetteDown() const {
  return IsFormOptionsVisible() && FormOptions->ButtonPipetteBackground &&
         FormOptions->ButtonPipetteBackground->isChecked();
}

void TMainForm::PlxProjectViewMouseEnter(TObject*) {
  if (PlxProjectView && ClipPropertiesPipetteDown()) PlxProjectView->SetToolCursor(PipetteCursor());
}

bool TMainForm::MessageFilterClipPropertiesEyedropper(QObject* Receiver, QEvent* Event) {
  // While the panel's eyedropper is down, a press on the preview takes the colour under it as the
  // clip's background (a whole-project step, as the swatch's colour).
  if (!ClipPropertiesPipetteDown() || !PlxProjectView) return false;
  auto* Target = qobject_cast<QWidget*>(Receiver);
  QPushButton* Button = FormOptions->ButtonPipetteBackground;
  if (Target && Target != PlxProjectView && !PlxProjectView->isAncestorOf(Target)) {
    // A press elsewhere puts the eyedropper away (the button's own press toggles it).
    if (Target != Button && !Button->isAncestorOf(Target)) {
      Button->setChecked(false);
      PlxProjectView->ClearToolCursor();
    }
    return false;
  }
  if (!Target) return false;
  const QPoint At = PlxProjectView->mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
  const QImage Pixel = PlxProjectView->grab(QRect(At, QSize(1, 1))).toImage();
  Button->setChecked(false);
  PlxProjectView->ClearToolCursor();
  if (Pixel.isNull()) return true;
  const QColor C = Pixel.pixelColor(0, 0);
  FormOptions->SetClipBackgroundColour(TColor(C.red() | (C.green() << 8) | (C.blue() << 16)));
  FormOptions->UpdatePanelBlgrBlurOptionHeight();
  return true;
}

void TMainForm::OptionsEditTitle() { EditTitleClip(TimeLineEx ? TimeLineEx->FrameIndex() : -1); }
