// The censorship window's playback: play and pause, frame steps, the strip's time cursor driving the
// player (a photo's time runs on a timer of its own) and the time label.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "Units/preview/vx_Player.h"
#include "controls/vx_BitmapLayer.h"
#include "foundation/Utils.h"

int64_t TFormCensorship::StripTime() const { return CensorBrowserBlock().TimePosition(); }

void TFormCensorship::SetStripTime(int64_t Ms) {
  CensorBrowserBlock().SetTimePosition(std::max<int64_t>(Ms, 0));
  UpdateTimeLabel();
}

int64_t TFormCensorship::FrameAligned(int64_t Us) const {
  if (FFrameDuration <= 0) return Us;
  return Us / FFrameDuration * FFrameDuration;
}

void TFormCensorship::UpdateTimeLabel() {
  const auto Text = [this](int64_t Ms) { return SecondsToTimeText(std::max<int64_t>(Ms, 0) / 1000, FHourOut); };
  LabelTime->setText(Text(StripTime()) + QStringLiteral(" / ") + Text(CensorBrowserBlock().EndTime()));
}

void TFormCensorship::SeekTo(int64_t PositionUs, bool Wait) {
  PositionUs = std::max<int64_t>(PositionUs, 0);
  FSeekPosition = PositionUs;
  if (VideoSource() && !Player->FileName().isEmpty()) Player->Seek(PositionUs, Wait);
  SetStripTime(PositionUs / 1000);
  PreviewTimerTag = std::max(PreviewTimerTag, 1);
}

void TFormCensorship::PausePreview() {
  if (PlayState != psPlay) return;
  if (VideoSource())
    Player->Pause();
  else
    TimerPlayPhoto->stop();
  PlayState = psPause;
  ButtonPlay->setChecked(false);
  ButtonPlay->setToolTip(QStringLiteral("Воспроизвести"));
  UpdateControls();
}

void TFormCensorship::ButtonPlayClick() {
  if (PlayState == psPlay) {
    PausePreview();
    PreviewTimerTag = 1;
    return;
  }
  // The band is hidden while the source plays: the areas move on their own.
  CensorLayer->SetVisible(false);
  if (VideoSource()) {
    if (Player->FileName().isEmpty()) return;
    // At the end, playback starts again from the beginning.
    if (StripTime() >= CensorBrowserBlock().EndTime() - 200) SeekTo(0, true);
    Player->Resume();
    ProgressTimer->start();
  } else {
    if (StripTime() >= CensorBrowserBlock().EndTime() - 150) SetStripTime(0);
    TimerPlayPhoto->start();
  }
  PlayState = psPlay;
  ButtonPlay->setChecked(true);
  ButtonPlay->setToolTip(QStringLiteral("Пауза"));
  UpdateControls();
}

void TFormCensorship::ButtonNextStepClick() {
  PausePreview();
  const int64_t Step = FFrameDuration > 0 ? FFrameDuration : 40000;
  const int64_t Next = FrameAligned(StripTime() * 1000) + Step;
  SeekTo(std::min<int64_t>(Next, int64_t(CensorBrowserBlock().EndTime()) * 1000), true);
  ListCensorPointsClickIfOnPoint();
}

void TFormCensorship::ButtonBackStepClick() {
  PausePreview();
  const int64_t Step = FFrameDuration > 0 ? FFrameDuration : 40000;
  SeekTo(FrameAligned(StripTime() * 1000) - Step, true);
  ListCensorPointsClickIfOnPoint();
}

void TFormCensorship::ListCensorPointsClickIfOnPoint() {
  // A step onto a key point selects it; elsewhere the band leaves the old one.
  TCensorArea* A = SelectedArea();
  const int32_t Index = A ? A->GetPointIndex(StripTime(), FFrameDuration) : -1;
  if (Index >= 0) {
    ListCensorPoints->setCurrentRow(Index);
    FLockSeek = true;
    ListCensorPointsClick(this);
    FLockSeek = false;
  } else if (A) {
    HideKeyPointSelection();
  }
}

void TFormCensorship::ProgressTimerTimer() {
  if (!VideoSource() || FChangeTimePosition) return;
  if (Player->Playing()) SetStripTime(Player->Time() / 1000);
}

void TFormCensorship::TimerPlayPhotoTimer() {
  if (PlayState == psPlay) {
    const int64_t Next = StripTime() + 100;
    if (CensorBrowserBlock().EndTime() - Next <= 150) {
      SetStripTime(0);
      PausePreview();
    } else {
      SetStripTime(Next);
    }
    PreviewTimerTag = std::max(PreviewTimerTag, 1);
  }
  UpdateTimeLabel();
}

void TFormCensorship::SeekTimer_Timer() {
  SeekTimer_->stop();
  const int64_t Target = FSeekPosition;
  if (VideoSource() && !Player->FileName().isEmpty()) Player->Seek(Target, true);
  if (FSeekPosition != Target) SeekTimer_->start();
  PreviewTimerTag = std::max(PreviewTimerTag, 1);
  PlaceBandOnPoint();
}

void TFormCensorship::PlayerPosition(int64_t PositionUs) {
  if (VideoSource() && Player->Seeking()) return;
  if (!FChangeTimePosition && PlayState == psPlay) SetStripTime(PositionUs / 1000);
  UpdateTimeLabel();
}

void TFormCensorship::PlayerPlayState(int32_t State) {
  if (TPlayState(State) == psEnd && PlayState == psPlay) {
    Player->Pause();
    PlayState = psPause;
    ButtonPlay->setChecked(false);
    // The end stays on the screen a moment, then the source waits at its start.
    QTimer::singleShot(200, this, [this] {
      if (PlayState != psPlay) SeekTo(0, true);
    });
    UpdateControls();
    return;
  }
  if (TPlayState(State) != psPlay && TPlayState(State) != psResume) ++PreviewTimerTag;
}

void TFormCensorship::CensorBrowserBeginChangeTime() {
  FChangeTimePosition = true;
  FDistance = 0;
  PausePreview();
  CensorLayer->SetVisible(false);
}

void TFormCensorship::CensorBrowserMoveChangeTime() {
  FSeekPosition = FrameAligned(StripTime() * 1000);
  UpdateTimeLabel();
  if (VideoSource())
    SeekTimer_->start();
  else
    PreviewTimerTag = std::max(PreviewTimerTag, 1);
}

void TFormCensorship::CensorBrowserEndChangeTime() {
  FChangeTimePosition = false;
  SeekTimer_->stop();
  SeekTo(FrameAligned(StripTime() * 1000), true);
  ListCensorPointsClickIfOnPoint();
}
