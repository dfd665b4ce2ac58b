// The tool pages of the main window, its status bar and the enabling of the player controls.
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "services/tracking/TrackingSDK.h"
#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "Main.h"
#include "MainPageParts.h"
#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "MainSkin.h"
#include "engine/audio/BassPlayer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"

namespace {

enum : int32_t {
  PageFilesIndex = 0,
  PageTitlesIndex = 1,
  PageLayersIndex = 2,
  PageTransitionsIndex = 3,
  PageEffectsIndex = 4
};

const std::array<const char*, 5> PageButtonIcons{"files", "titles", "layers", "transitions", "effects"};

int32_t TimeLineClipCount(TTimeLineEx* TimeLine) { return TimeLine ? TimeLine->FrameList().Count() : 0; }

}  // namespace

int32_t TMainForm::ActivePageIndex() { return PageControl ? PageControl->currentIndex() : 0; }

void TMainForm::SetActivePageIndex(int32_t Value) {
  if (!PageControl || Value < 0 || Value >= PageControl->count()) return;
  PageControl->setCurrentIndex(Value);
}

void TMainForm::PageButtonClick(int32_t Index) {
  switch (Index) {
    case 0: ButtonImportFilesClick(); break;
    case 1: ButtonTitlesClick(); break;
    case 2: ButtonLayersClick(); break;
    case 3: ButtonTransitionsClick(); break;
    case 4: ButtonEffectsClick(); break;
    default: break;
  }
}

void TMainForm::HintPanelsUpdate() {
  const int32_t index = ActivePageIndex();
  if (index != PageFilesIndex && index != PageTitlesIndex) return;
  for (const char* name : {"PanelHintSpeed", "PanelHintEffDin"})
    if (QWidget* hint = findChild<QWidget*>(QString::fromLatin1(name))) hint->hide();
}

void TMainForm::MoveNotch(int32_t Index) {
  if (!PanelNotch || !ButtonImportFiles) return;
  const int32_t h = ButtonImportFiles->height();
  const int64_t top = Trunc(ScreenScale * 16) + int64_t{Index} * h - Round((ScreenScale * 75 - h) / 2.0);
  PanelNotch->move(PanelNotch->x(), static_cast<int32_t>(top));
}

void TMainForm::CreatePageHintTimers() {
  for (TTimer** hint : {&TimerTransitionHint, &TimerEffectsHint, &TimerTitlesHint, &TimerTextTitlesHint}) {
    if (*hint) continue;
    TTimer* timer = new TTimer(this);
    timer->SetEnabled(false);
    timer->SetInterval(100);
    timer->OnTimer = [this, timer](TObject*) { PageHintTimer(timer); };
    *hint = timer;
  }
}

void TMainForm::ArmPageHint(TTimer* Hint) {
  if (!Hint || Hint->Tag != 0) return;
  Hint->SetEnabled(false);
  Hint->SetEnabled(true);
}

void ShowPageContent(TMainForm& W, int32_t Index) {
  static const std::array<const char*, 5> contents{"PanelFiles", "PanelTitlesMain", "PanelPicturesMain",
                                                   "PanelTransitionMain", "PanelEffects"};
  bool shown = false;
  for (size_t k = 0; k < contents.size(); ++k)
    if (QWidget* panel = W.findChild<QWidget*>(QString::fromLatin1(contents[k]))) {
      panel->setVisible(static_cast<int32_t>(k) == Index);
      shown = shown || static_cast<int32_t>(k) == Index;
    }
  if (W.PageControl) W.PageControl->setVisible(Index >= 0 && !shown);
}

void TMainForm::PageControlChange() {
  if (!PageControl) return;
  CreatePageHintTimers();
  const int32_t index = ActivePageIndex();
  HintPanelsUpdate();
  FrameProjectFilesStopVideo();
  // The content panel of each page shows on its page only (those that exist); the page control
  // shows when none of them does. An open property page leaves them as they are.
  if (!PanelContainerOptions || PanelContainerOptions->isHidden()) {
    // The media panel hears of its page's change first (a recording ends when it hides).
    if (FramePanelFilesNew) FramePanelFilesNew->SetPanelFilesVisible(index == PageFilesIndex);
    ShowPageContent(*this, index);
    if (index == PageTitlesIndex)
      for (const char* name : {"ListBoxSimpleTextCtg", "ListBoxTitleCtg"})
        if (QWidget* list = findChild<QWidget*>(QString::fromLatin1(name))) list->repaint();
  }
  PanelToolsRefrButtons(index);
  MoveNotch(index);
  const bool audioPlaying = BassPlayer && BassPlayer->Mode() == bsmPlay;
  if (index != PageFilesIndex) {
    if (audioPlaying) BassPlayer->Pause();
    if (QWidget* sound = findChild<QWidget*>(QStringLiteral("PanelPlayerSound")); sound && !sound->isHidden())
      PlayerShow();
  }
  // A take running when the page changes is stopped, then reported; away from the Files page a
  // take still starting (its countdown, its wait for the microphone) ends too.
  if (TFrameAudioRecord* Recorder = GetAudioRecordFrame()) {
    if (Recorder->Working()) {
      Recorder->ButtonStopRecordClick(this);
      Recorder->TimerBreakRecord->Tag = 1;
      Recorder->TimerBreakRecord->SetEnabled(true);
    } else if (index != PageFilesIndex && Recorder->Starting()) {
      FrameAudioRecordStop();
    }
  }
  if (index == PageTransitionsIndex) {
    TransitionsPageEntered();
  } else if (index == PageLayersIndex) {
    PlayerShow();
    UpdateLayerComponents();
  } else {
    PlayerShow();
    if (index == PageTitlesIndex) {
      PanelTitlesTypeRefr(1);
      if (QWidget* footage = findChild<QWidget*>(QStringLiteral("ButtonPlayFootage"))) footage->hide();
    }
    if (index == PageEffectsIndex) {
      if (TimerTransitionHint) TimerTransitionHint->SetEnabled(false);
      LoadManagerEffect();
      ArmPageHint(TimerEffectsHint);
    }
    if (index == PageFilesIndex) StopPlayTytle();
  }
  if (index != PageFilesIndex && FramePanelFilesNew) {
    // The footage preview ends with the page, and the visit is reported.
    if (FramePanelFilesNew->FFrameAddFootages) FramePanelFilesNew->FFrameAddFootages->StopPlayerFootage();
    FramePanelFilesNew->FootageReport();
  }
  if (index != PageEffectsIndex) {
    if (TimerEffectsHint) TimerEffectsHint->SetEnabled(false);
    ResetEfectPreview();
  }
}

void TMainForm::PanelToolsRefrButtons(int32_t ActiveButtonIndex) {
  if (ActiveButtonIndex >= 0 && ActiveButtonIndex <= 4 && ButtonImportFiles) {
    const std::array<TImageButton*, 5> buttons{ButtonImportFiles, ButtonTitles, ButtonLayers, ButtonTransitions,
                                               ButtonEffects};
    const std::array<QLabel*, 5> icons{ImageViewImportFiles, ImageViewTitles, ImageViewLayers, ImageViewTransitions,
                                       ImageViewEffects};
    for (size_t k = 0; k < buttons.size(); ++k) {
      const bool down = static_cast<int32_t>(k) == ActiveButtonIndex;
      buttons[k]->SetDown(down);
      // The latched page's caption and icon in the light page colour, the others muted on the dark fill.
      const QColor colour = down ? QColor(231, 240, 246) : QColor(0xA8, 0xB0, 0xBE);
      buttons[k]->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
      icons[k]->setPixmap(
          QPixmap::fromImage(SkinArt(QString::fromLatin1(PageButtonIcons[k]), 28, 28, colour)));
    }
  }
  if (ActiveButtonIndex != PageEffectsIndex && fEffectFlag) {
    TTrackingAPI::SendEvent(QStringLiteral("AddEffect"), QString::number(fCtgEffect), fPresetNameEffect);
    fEffectFlag = false;
    fPresetNameEffect.clear();
    fCtgEffect = -1;
  }
}

void TMainForm::ButtonLayersClick() {
  // A property page open over the pages gives way to the active page's own content (the page
  // control only for a page without one), which the page's change then moves on.
  if (ContainerOptionsVisible()) {
    PanelContainerOptions->hide();
    ShowPageContent(*this, ActivePageIndex());
  }
  OpenClipsPage(PageLayersIndex);
}

void TMainForm::OpenClipsPage(int32_t Index) {
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  if (TimeLineClipCount(TimeLineEx) > 0) {
    SetActivePageIndex(Index);
    PageControlChange();
    return;
  }
  // The page's button shows as the active one while the user reads why the page does not open.
  MoveNotch(Index);
  PanelToolsRefrButtons(Index);
  MsgBox(QStringLiteral("Пожалуйста, добавьте слайды, видео или фотографии в проект.") + QStringLiteral("\n   "),
         MB_ICONINFORMATION);
  MoveNotch(ActivePageIndex());
  PanelToolsRefrButtons(ActivePageIndex());
}

void TMainForm::EnablePlayerConrtols(bool Value) {
  const bool clips = TimeLineClipCount(TimeLineEx) > 0;
  const bool e = Value && clips;
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonPlay, ButtonBackStep, ButtonNextStep,
                                                   TimePosbarWidget(ProgressBar), ButtonFrameSave,
                                                   ButtonPlayFullScreen, ButtonMute})
    if (w) w->setEnabled(e);
  ApplyCommandAvailability();
  // The time reads light on the dark player row once there are clips, grey without them.
  if (LabelTime) LabelTime->SetFontColor(clips ? 0xDCD1C9 : 0xACACAC);
}

QString TMainForm::RatioCaption(bool AutoRatio, TPoint Ratio) {
  if (AutoRatio) return QStringLiteral("Авто");
  const QString t = QStringLiteral("%1:%2").arg(Ratio.X).arg(Ratio.Y);
  static const QStringList known{QStringLiteral("16:9"), QStringLiteral("5:4"), QStringLiteral("4:3"),
                                 QStringLiteral("9:16"), QStringLiteral("4:5"), QStringLiteral("3:4"),
                                 QStringLiteral("1:1")};
  return known.contains(t) ? t : QStringLiteral("X:Y");
}

QString TMainForm::ProjectDurationText(int64_t DurationMs) {
  const int64_t s = std::max<int64_t>(0, DurationMs / 1000);
  return QStringLiteral("Длительность проекта") + QStringLiteral(":  ") + SecondsToTimeText(s, true);
}

void TMainForm::UpdateStatusBar() {
  if (!LabelPrjDuration) return;
  const int32_t clips = TimeLineClipCount(TimeLineEx);
  if (clips == 0) {
    LabelPrjDuration->SetCaption(QStringLiteral("Добавьте клипы в проект..."));
    LabelFPS->hide();
    ImageShapeStatusBar2->hide();
    LabelPrjClipCount->hide();
  } else {
    LabelPrjDuration->SetCaption(ProjectDurationText(Editor ? Editor->GetProjectDuration() : 0));
    LabelPrjClipCount->SetCaption(QStringLiteral("Добавлено клипов") + QStringLiteral(": ") +
                                  QString::number(clips));
    // The status bar's row keeps the labels one after the other in this order.
    LabelPrjClipCount->show();
    ImageShapeStatusBar2->show();
  }
  const QString caption = Editor ? RatioCaption(Editor->AutoRatio(), Editor->Ratio()) : RatioCaption(true, {});
  for (QPushButton* b : {qobject_cast<QPushButton*>(ButtonPrjRatio), ButtonPrjRatioTransition, ButtonPrjRatioSound,
                         ButtonPrjRatioTitle})
    if (b) b->setText(caption);
  if (TimeLineEx) OutVideoPosition(TimeLineEx->TimePosition());
}
