// The clip-properties panel's general page and its length group: a still clip's display length (and
// the same length for every photo and title), the trim tool of a video clip.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/DlgOptions/DlgOptionsParts.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/NumberEdits.h"
#include "platform/widgets/ExtCtrls.h"

void TFormOptions::CreateGeneralPage() {
  QVBoxLayout* Box = nullptr;
  PanelDuration = OptionsGroup(PanelGeneral, "PanelDuration", QStringLiteral("Длительность"), Box);
  PanelDurPhoto = new QWidget(PanelDuration);
  PanelDurPhoto->setObjectName(QStringLiteral("PanelDurPhoto"));
  auto* Row = new QHBoxLayout(PanelDurPhoto);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->addWidget(new QLabel(QStringLiteral("Длительность:"), PanelDurPhoto));
  DecimalSpinEditLength = OptionsNumberEdit(PanelDurPhoto, "DecimalSpinEditLength", 0.5, 10800, 2);
  // Only a starting value, set before the handlers are attached so that it does not start the
  // length timer. RefrDurationOptions replaces it with the clip's length.
  DecimalSpinEditLength->SetValue(600);
  Row->addWidget(DecimalSpinEditLength);
  Row->addWidget(new QLabel(QStringLiteral("сек."), PanelDurPhoto));
  Row->addStretch(1);
  ButtonApplyAllPhotos = OptionsButton(PanelDurPhoto, "ButtonApplyAllPhotos", QStringLiteral("Применить ко всем фото"));
  Row->addWidget(ButtonApplyAllPhotos);
  Box->addWidget(PanelDurPhoto);
  PanelCut = new QWidget(PanelDuration);
  PanelCut->setObjectName(QStringLiteral("PanelCut"));
  auto* CutRow = new QHBoxLayout(PanelCut);
  CutRow->setContentsMargins(0, 0, 0, 0);
  ButtonCutClick = OptionsButton(PanelCut, "ButtonCutClick", QStringLiteral("Задать обрезку и длительность"));
  CutRow->addWidget(ButtonCutClick);
  CutRow->addStretch(1);
  Box->addWidget(PanelCut);
  // RefrDurationOptions shows one of the two rows: the trim row for a video, the length row for
  // other clips.
  PanelDurPhoto->hide();
  PanelCut->hide();
  DecimalSpinEditLength->OnEnter = [this](TObject*) { DecimalSpinEditLengthEnter(); };
  DecimalSpinEditLength->OnChange = [this](TObject*) { DecimalSpinEditLengthChange(); };
  DecimalSpinEditLength->OnExit = [this](TObject*) { DecimalSpinEditLengthExit(); };
  connect(ButtonApplyAllPhotos, &QPushButton::clicked, this, [this] { ButtonApplyAllPhotosClick(); });
  connect(ButtonCutClick, &QPushButton::clicked, this, [this] { ButtonCutClickClick(); });

  // Box is handed out anew by each OptionsGroup call, so from here on it is the flip group's
  // layout and no longer the duration group's.
  PanelEditFlip = OptionsGroup(PanelGeneral, "PanelEditFlip", QStringLiteral("Зеркальное отражение"), Box);
  CheckBoxHFlip = OptionsCheckBox(PanelEditFlip, "CheckBoxHFlip", QStringLiteral("Отразить по горизонтали"));
  CheckBoxVFlip = OptionsCheckBox(PanelEditFlip, "CheckBoxVFlip", QStringLiteral("Отразить по вертикали"));
  Box->addWidget(CheckBoxHFlip);
  Box->addWidget(CheckBoxVFlip);
  // Only a user's click reaches the handlers; the refresh sets the boxes without them.
  connect(CheckBoxHFlip, &QCheckBox::clicked, this, [this] { CheckBoxFlipClick(true); });
  connect(CheckBoxVFlip, &QCheckBox::clicked, this, [this] { CheckBoxFlipClick(false); });

  CreateBackgroundGroup();
  CreateVolumeGroup();

  PanelEditTitles = OptionsGroup(PanelGeneral, "PanelEditTitles", QStringLiteral("Титры"), Box);
  ButtonEditTitles = OptionsButton(PanelEditTitles, "ButtonEditTitles", QStringLiteral("Редактировать титры"));
  connect(ButtonEditTitles, &QPushButton::clicked, this, [this] { ButtonEditTitlesClick(); });
  Box->addWidget(ButtonEditTitles);
  PanelEditTitles->hide();
}

// ---- Refresh ----

void TFormOptions::RefrDurationOptions() {
  TVideoItem* C = SelectedClip();
  if (!C) return;
  const bool Video = C->TypeItem == tiVideo;
  PanelCut->setVisible(Video);
  PanelDurPhoto->setVisible(!Video);
  if (!Video) {
    // Setting the field can raise its OnChange. DecimalSpinEditLengthChange returns while this
    // flag is up, so showing a length is not mistaken for typing one.
    FRefrData = true;
    const double Seconds = double(C->Duration) / 1000.0;
    // The bounds only widen, so that a stored length outside them still shows.
    if (DecimalSpinEditLength->MinValue() > Seconds) DecimalSpinEditLength->SetMinValue(Seconds);
    // Both bounds are adjusted before SetValue, which could otherwise meet a limit that excludes
    // the value. A clip of 300 ms gives 0.3 and lowers the minimum from 0.5 to 0.3, and it stays
    // there for clips shown later.
    if (DecimalSpinEditLength->MaxValue() < Seconds) DecimalSpinEditLength->SetMaxValue(Seconds);
    DecimalSpinEditLength->SetValue(Seconds);
    FRefrData = false;
  }
  PanelEditFlip->setVisible(Video || C->TypeItem == tiPhoto);
  // The bars' background only where the clip shows bars.
  PanelEditBackground->setVisible((Video || C->TypeItem == tiPhoto) && FHost.OptionsStretchInFrameEnabled() &&
                                  C->PositionInfo.Tp == 1);
  // Comes last because it sizes the groups whose visibility was just decided.
  UpdatePanelBlgrBlurOptionHeight();
}

void TFormOptions::ButtonApplyAllPhotosRefrEnabled() {
  TVideoItem* C = SelectedClip();
  bool Enabled = false;
  // The button is live only if pressing it could change something. With 5000 ms selected, one
  // other photo cut to 3000 ms enables it, and the search stops there. If all the others are at
  // 5000 ms it stays disabled.
  if (C && (C->TypeItem == tiPhoto || C->TypeItem == tiTitle))
    if (TProjectSplicer* Project = FHost.OptionsProject())
      for (int32_t i = 0; i < Project->Count() && !Enabled; ++i) {
        const TVideoItem* O = Project->List[size_t(i)].get();
        Enabled = O != C && (O->TypeItem == tiPhoto || O->TypeItem == tiTitle) && O->CutDuration() != C->Duration;
      }
  ButtonApplyAllPhotos->setEnabled(Enabled);
}

// ---- Editing the length ----

void TFormOptions::DecimalSpinEditLengthEnter() { FHisState = 1; }

void TFormOptions::DecimalSpinEditLengthChange() {
  // An emptied field is a pause in typing and not a length of zero, so it is ignored. isHidden
  // tells whether this row itself was hidden, so the test does not depend on the whole panel being
  // on screen.
  if (FRefrData || PanelDurPhoto->isHidden() || DecimalSpinEditLength->TextTrim().isEmpty()) return;
  // A value under the minimum does not wait for the timer. The handler raises it to the minimum,
  // so 0.2 with a minimum of 0.5 is applied as 500 ms.
  if (DecimalSpinEditLength->Value() < DecimalSpinEditLength->MinValue()) {
    TimerDecimalSpinEditLengthChangeTimer();
    return;
  }
  // Restarting the wait at each change lets a number typed digit by digit arrive as one length.
  TimerDecimalSpinEditLengthChange->SetEnabled(false);
  TimerDecimalSpinEditLengthChange->SetEnabled(true);
}

void TFormOptions::DecimalSpinEditLengthExit() {
  // The pending length is applied before the state goes back to 0. In the other order, a visit
  // that already has its undo step would take a second one.
  if (TimerDecimalSpinEditLengthChange->Enabled()) TimerDecimalSpinEditLengthChangeTimer();
  FHisState = 0;
}

void TFormOptions::TimerDecimalSpinEditLengthChangeTimer() {
  TimerDecimalSpinEditLengthChange->SetEnabled(false);
  const int32_t Index = SelectedIndex();
  // Without a selection nothing is applied, though the timer is already stopped.
  if (Index < 0) return;
  TVideoItem* C = SelectedClip();
  if (C && C->TypeItem != tiVideo) {
    const double Seconds = std::max(DecimalSpinEditLength->Value(), DecimalSpinEditLength->MinValue());
    // Seconds become whole milliseconds with the rest cut off: 2.5 gives 2500.
    const int64_t NewDur = int64_t(std::trunc(Seconds * 1000));
    if (NewDur != C->Duration) {
      // One step for a visit of the field; a change made without entering it takes one of its own.
      THistorySPManager* H = FHost.OptionsHistory();
      // FHisState is 0 outside the field, 1 after entering it and 2 once the visit has its
      // snapshot. The record is added before the clip changes and only if no outer edit holds the
      // lock. State 0 does not advance, so changes made without entering the field are recorded
      // one by one.
      if (H && FHisState != 2 && !H->Locked()) H->AddRecord(thssrtStandard);
      if (FHisState == 1) FHisState = 2;
      // Locked only after the record is in, so that edits nested in the host calls below add none
      // of their own.
      if (H) H->Lock();
      struct TUnlock {
        TFormOptions& F;
        THistorySPManager* H;
        // Runs on every way out of the block, including an exception. The lock is released before
        // the undo buttons are updated.
        ~TUnlock() {
          if (H) H->Unlock();
          F.Host().OptionsUndoRedoTestEnable();
        }
      } Unlock{*this, H};
      // The finishing call is made only if the length was really set. Its time is the clip's end
      // in ms less its transition: a start of 10000000 us, a length of 5000 and a transition of
      // 1000 give 14000.
      if (FHost.OptionsSetStillLength(Index, NewDur, false))
        FHost.OptionsFinishLengthChange(C->time_offset_us / 1000 + NewDur - C->Transition.Duration);
    }
  }
  ButtonApplyAllPhotosRefrEnabled();
}

void TFormOptions::ButtonApplyAllPhotosClick() {
  TVideoItem* C = SelectedClip();
  TTimeLineEx* TL = FHost.OptionsTimeLine();
  if (!C || !TL || (C->TypeItem != tiPhoto && C->TypeItem != tiTitle)) return;
  const int64_t Len = C->CutDuration();
  std::vector<int32_t> Others;
  // The clips to change are collected first, with nothing modified, so an empty list can return
  // before any undo step is made.
  for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
    const TVideoItem* O = TL->FrameList().GetFrame(i)->DataPointer;
    if (O && O != C && (O->TypeItem == tiPhoto || O->TypeItem == tiTitle) && O->CutDuration() != Len)
      Others.push_back(i);
  }
  if (Others.empty()) return;
  {
    // One edit spans the whole loop, so a single undo restores all the lengths.
    TOptionsEdit Edit(*this);
    // Each clip is cut and moved from its start as the clips before it now stand.
    for (int32_t i : Others) FHost.OptionsSetStillLength(i, Len, true);
    // The start is read after the loop, because new lengths of earlier clips may have moved the
    // selected one.
    FHost.OptionsFinishLengthChange(C->time_offset_us / 1000 + Len);
  }
  ButtonApplyAllPhotosRefrEnabled();
}

void TFormOptions::ButtonEditTitlesClick() {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiTitle) return;
  FHost.OptionsEditTitle();
  // Everything is refilled here, whereas ButtonCutClickClick refreshes only the duration controls
  // after the trim tool.
  RefrOptions();
}

void TFormOptions::ButtonCutClickClick() {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo) return;
  FHost.OptionsTrimClip();
  RefrDurationOptions();
}
