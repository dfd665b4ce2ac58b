// The cutting tool's player: the source opened paused in Panel1, play and pause (a play started
// inside a fragment stops at its end), the frame steps, the thumb's delayed seek, the zoom of the bar
// and the volume pop-up.
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "Dialogs/DlgVolumeCuttingVideo/DlgVolumeCuttingVideo.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/TimePosbar.h"
#include "engine/media/ConversionTypes.h"
#include "engine/media/InterlaceProbe.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"
#include "platform/widgets/ExtCtrls.h"

// The result is in microseconds. Seconds is the length of one frame: 1001/30000 s gives 33366.
// Rate, in frames per second, is the fallback and gives the same: 1001 * 1000000 / 30000 = 33366.
int32_t CutFrameDuration(double Seconds, bool Interlaced, AVRational Rate) {
  int64_t fd = 0;
  // The finite check and the upper bound come before the cast, which is undefined for a double
  // that does not fit the integer. A rejected value leaves 0 and so falls through to Rate.
  if (std::isfinite(Seconds) && Seconds > 0 && Seconds < 3600) fd = static_cast<int64_t>(std::trunc(Seconds * 1000000.0));
  // An interlaced source takes Rate even when Seconds is usable. The 64-bit product keeps large
  // denominators from overflowing.
  if (fd == 0 || Interlaced) fd = Rate.num == 0 || Rate.den <= 0 ? 40000 : int64_t(Rate.den) * 1000000 / Rate.num;
  // A negative numerator in Rate, a result truncated to 0 or a frame longer than 10 s ends here as
  // 40 ms.
  if (fd <= 0 || fd > 10000000) fd = 40000;
  return static_cast<int32_t>(fd);
}

void TFormCuttingVideo::SetPlayControlsEnabled(bool Enabled) {
  for (QWidget* W : std::initializer_list<QWidget*>{ButtonPlay, ButtonBackStep, ButtonNextStep, TimePosbar, CutBeginButton,
                                                   CutEndButton})
    if (W) W->setEnabled(Enabled);
}

void TFormCuttingVideo::SetPlayerFilters(bool Interlaced) {
  const bool Mp3 = QFileInfo(Video->VideoFile).suffix().toUpper() == QLatin1String("MP3");
  FFPlayer->SetVideoFilters(Interlaced && !Mp3 ? QStringLiteral(" yadif") : QString());
}

// The filters, subtitle choice, mute and volume are set before Open. What depends on the opened
// stream, such as the frame duration and the enabled controls, follows only on success.
void TFormCuttingVideo::OpenSourceInPlayer() {
  const QString File = Video->VideoFile;
  int32_t InterlacedAnswer = -2;  // not asked yet
  // Deinterlacing is decided before the open and only when the host has it checked; the filter
  // needs an answer of exactly 1.
  if (FHost && FHost->DeinterlacingChecked()) InterlacedAnswer = IsVideoInterlaced(File.toUtf8(), 20);
  SetPlayerFilters(InterlacedAnswer == 1);
  FFPlayer->SetDisableSubtitle(true);
  FFPlayer->SetSubtitleStreamIndex(-1);
  FFrameDuration = 0;
  FFPlayer->SetBackColor(SkinTColor(SkinPanelDark));
  FFPlayer->SetMute(ButtonMute->Down());
  FFPlayer->SetAudioVolume(FPlayerAudioVolume);
  const bool Opened = FFPlayer->Open(File, Panel1, true);
  if (Opened) {
    const TVideoStreamInfo Info = FFPlayer->Decoder() ? FFPlayer->Decoder()->FirstVideoStreamInfo() : TVideoStreamInfo();
    const double Seconds = Info.FrameRate.num > 0 && Info.FrameRate.den > 0 ? double(Info.FrameRate.den) / Info.FrameRate.num : 0;
    // The probe runs here only if it was not run above, so a file is probed once per open. This
    // late answer affects the frame duration, not the filter.
    if (InterlacedAnswer == -2) InterlacedAnswer = IsVideoInterlaced(File.toUtf8(), 20);
    FFrameDuration = CutFrameDuration(Seconds, InterlacedAnswer > 0, FFPlayer->VideoFrameRate());
    TimePosbar->TimePosbarBlock()->VideoFrameDuration = FFrameDuration;
    FFPlayer->RecreateScreen();
    SetPlayControlsEnabled(true);
    FFPlayer->SetCorrectFramePTS(false);
    // FDuration is in microseconds, so the time label gets its hours from one hour of length
    // upwards.
    FHourOut = FDuration >= 3600LL * 1000000;
  } else {
    FFrameDuration = 40000;
    ShowMessage(FFPlayer->LastErrMsg(), 0);
    SetPlayControlsEnabled(false);
    ButtonPlay->SetDown(false);
  }
  ButtonPlay->setToolTip(ButtonPlay->Down() ? QStringLiteral("Пауза") : QStringLiteral("Воспроизвести"));
}

// Flips the button first and then acts on its new state, so calling this while the button is down
// pauses. The other methods use it that way to keep button, tooltip and player together.
void TFormCuttingVideo::ButtonPlayClick() {
  if (!FFPlayer || FFPlayer->FileName().isEmpty()) return;
  ButtonPlay->SetDown(!ButtonPlay->Down());
  if (ButtonPlay->Down()) {
    const int64_t Now = FFPlayer->CurrentPTS();
    // The player counts in microseconds and the bar in milliseconds.
    const int64_t Ms = Now == AV_NOPTS_VALUE ? 0 : Now / 1000;
    // Less than half a second before the end counts as the end. With EndTime 10000, a play from
    // 9400 goes on, since 9900 < 10000, while one from 9600 reopens the file.
    if (Ms + 500 < TimePosbar->TimePosbarBlock()->EndTime()) {
      FPlayerStopTime = -1;
    } else {
      // At the very end the file plays again from its start.
      FFPlayerTag = 1;
      // The tag makes FFPlayerState ignore the states reported during this open, so they cannot
      // change the button just pressed.
      const bool Opened = FFPlayer->Open(Video->VideoFile, Panel1, false);
      FFPlayerTag = 0;
      if (Opened) SetPlayControlsEnabled(true);
      FPlayerStopTime = -1;
    }
    // The selected fragment sets the stop time as long as the bar is before its end; its beginning
    // is not compared. CutEnd 12000 ms becomes 12000000 microseconds, and -1 means no stop.
    const int32_t Row = ListBoxCutting->currentRow();
    if (Row >= 0 && Row < int32_t(CutArray.size()) &&
        TimePosbar->TimePosbarBlock()->TimePosition() < CutArray[size_t(Row)].CutEnd)
      FPlayerStopTime = CutArray[size_t(Row)].CutEnd * 1000;
    try {
      FFPlayer->Resume();
    } catch (...) {
    }
  } else {
    FFPlayer->Pause();
  }
  ButtonPlay->setToolTip(ButtonPlay->Down() ? QStringLiteral("Пауза") : QStringLiteral("Воспроизвести"));
}

// With the button down the pause goes through ButtonPlayClick, so button and tooltip change too.
// Otherwise the player alone is told.
void TFormCuttingVideo::PausePlayback() {
  if (!FFPlayer) return;
  if (ButtonPlay && ButtonPlay->Down())
    ButtonPlayClick();
  else if (!FFPlayer->FileName().isEmpty())
    FFPlayer->Pause();
}

// t is in microseconds. FromPlayer tells the player's own reports from calls by the tool, which
// show a position the player may not have reached yet.
void TFormCuttingVideo::FFPlayerPosition(bool FromPlayer, int64_t t) {
  try {
    TTimePosbarBlock& B = *TimePosbar->TimePosbarBlock();
    // While the thumb is held, the player's reports would pull it away from the mouse.
    if (FromPlayer && B.LayerThumb->IsMoving()) return;
    // The button is down here, so the click pauses. The test for a positive stop time leaves out
    // -1, which stands for none.
    if (FromPlayer && !FFPlayer->Paused() && FPlayerStopTime > 0 && t >= FPlayerStopTime && ButtonPlay->Down())
      ButtonPlayClick();
    const int64_t s = MarkerRules().RoundPosition(std::max<int64_t>(t, 0));
    LabelCurTime->setText(FormatMediaTime(s, FHourOut, true));
    B.SetTimePosition(s / 1000);
    TimePosbar->update();
    // The frame step handlers refresh this button themselves once their step is done.
    if (FromPlayer) RefreshNextFrameButton();
  } catch (...) {
  }
}

// Brings the buttons in line with what the player reports. It sets the button's state directly
// instead of calling ButtonPlayClick, which would send a new command back to the player.
void TFormCuttingVideo::FFPlayerState(int32_t State) {
  if (FFPlayerTag == 1) return;
  try {
    switch (TPlayState(State)) {
      case psPlay:
        ButtonPlay->SetDown(true);
        FFPlayer->SetMute(ButtonMute->Down() || FPlayerMute);
        break;
      case psPause:
        // The player is asked for its state instead of taking the notification at its word, as it
        // may have changed since.
        ButtonPlay->SetDown(!FFPlayer->Paused());
        RefreshNextFrameButton();
        break;
      case psResume:
        ButtonPlay->SetDown(!FFPlayer->Paused());
        FFPlayer->SetMute(ButtonMute->Down() || FPlayerMute);
        break;
      case psStop: ButtonPlay->SetDown(false); break;
      case psEnd:
        ButtonPlay->SetDown(false);
        RefreshNextFrameButton();
        ButtonBackStep->setEnabled(true);
        FFPlayer->Pause();
        break;
      default: break;
    }
    CutBeginButton->setEnabled(true);
    CutEndButton->setEnabled(CutBeginButton->isEnabled());
    ButtonPlay->setToolTip(ButtonPlay->Down() ? QStringLiteral("Пауза") : QStringLiteral("Воспроизвести"));
  } catch (...) {
  }
}

// The next step is offered while more than one frame is left. With 10000000 microseconds and
// frames of 40000 the limit is 9960 ms: at 9959 the button is on, at 9960 it is off.
void TFormCuttingVideo::RefreshNextFrameButton() {
  if (!FFPlayer || !ButtonNextStep) return;
  const int64_t Now = FFPlayer->CurrentPTS();
  const int64_t Ms = Now == AV_NOPTS_VALUE ? TimePosbar->TimePosbarBlock()->TimePosition() : Now / 1000;
  ButtonNextStep->setEnabled(!FFPlayer->FileName().isEmpty() && Ms < (FDuration - FFrameDuration) / 1000);
}

void TFormCuttingVideo::SeekPlayer(int64_t PTS, bool Wait) {
  if (!FFPlayer || FFPlayer->FileName().isEmpty()) return;
  try {
    FFPlayer->Seek(std::max<int64_t>(PTS, 0), TSeekFlags{sfBackward}, Wait);
  } catch (...) {
  }
}

// The tag drops a click that arrives while a step is still waiting for its seek. It is cleared
// after the catch, so a step that throws does not leave the button dead.
void TFormCuttingVideo::ButtonBackStepClick() {
  if (ButtonBackStepTag == 1 || TimePosbar->TimePosbarBlock()->TimePosition() == 0) return;
  ButtonBackStepTag = 1;
  try {
    if (ButtonPlay->Down()) ButtonPlayClick();
    StepBackFrame();
  } catch (...) {
  }
  RefreshNextFrameButton();
  ButtonBackStepTag = 0;
}

void TFormCuttingVideo::ButtonNextStepClick() {
  if (ButtonNextStepTag == 1) return;
  ButtonNextStepTag = 1;
  try {
    if (ButtonPlay->Down()) ButtonPlayClick();
    StepNextFrame();
  } catch (...) {
  }
  RefreshNextFrameButton();
  ButtonNextStepTag = 0;
}

// Goes to the start of the frame before the current one. With frames of 40000, a time of 100000
// lies in the frame that starts at 80000, so the target is 40000.
void TFormCuttingVideo::StepBackFrame() {
  TTimePosbarBlock& B = *TimePosbar->TimePosbarBlock();
  if (B.TimePosition() < B.StartTime()) return;
  // At least 1, since the value divides below and FFrameDuration can be 0.
  const int64_t fd = std::max(FFrameDuration, 1);
  const int64_t Now = FFPlayer->CurrentPTS();
  const int64_t t = Now == AV_NOPTS_VALUE ? B.TimePosition() * 1000 : Now;
  const int64_t s = std::max<int64_t>(t / fd * fd - fd, 0);
  FSeekPosition = s;
  if (B.TimePosition() * 1000 == s) return;
  SeekPlayer(s, true);
  const int64_t After = FFPlayer->CurrentPTS();
  // If the player landed after the target, a second seek asks for one microsecond less. For target
  // 0 that is -1, which SeekPlayer raises to 0.
  if (After != AV_NOPTS_VALUE && s < After) SeekPlayer(s - 1, true);
  // The bar shows the computed frame start, not the time the player reports.
  FFPlayerPosition(false, s);
}

void TFormCuttingVideo::StepNextFrame() {
  TTimePosbarBlock& B = *TimePosbar->TimePosbarBlock();
  // Without a known frame length no target can be computed, so the player makes the step itself.
  if (FFrameDuration <= 0) {
    FFPlayer->StepToNextFrame();
    return;
  }
  const int64_t fd = FFrameDuration;
  const int64_t Now = FFPlayer->CurrentPTS();
  const int64_t t = Now == AV_NOPTS_VALUE ? B.TimePosition() * 1000 : Now;
  int64_t s = t / fd * fd + fd;
  // A time just short of a frame start would barely move. With frames of 33366 and t = 100000 the
  // next start is 100098; 100 < 133 in milliseconds, so the target becomes 133464.
  if (s / 1000 < (t + fd) / 1000) s += fd;
  // The last target is one frame before the end, and 0 for a source shorter than a frame.
  s = std::min(s, std::max<int64_t>(FDuration - fd, 0));
  FSeekPosition = s;
  if (B.TimePosition() * 1000 == s) return;
  SeekPlayer(s, true);
  const int64_t After = FFPlayer->CurrentPTS();
  if (After != AV_NOPTS_VALUE && After < s) SeekPlayer(s + 1, true);
  FFPlayerPosition(false, s);
}

void TFormCuttingVideo::SyncTimePosbar() {
  if (FChangeTimePosition) return;
  TTimePosbarBlock& B = *TimePosbar->TimePosbarBlock();
  const int64_t Now = FFPlayer->CurrentPTS();
  if (Now != AV_NOPTS_VALUE) {
    const int64_t fd = std::max(FFrameDuration, 1);
    const int64_t Ms = Now / fd * fd / 1000;
    // During a seek, or with one waiting in the timer, the player still reports the old position,
    // which would throw the bar back.
    if (Ms != B.TimePosition() && !FFPlayer->Seeking() && !SeekTimer_->Enabled()) B.SetTimePosition(Ms);
  }
  TimePosbar->update();
  RefreshNextFrameButton();
}

void TFormCuttingVideo::TimePosbarBeginChangeTime() {
  FChangeTimePosition = true;
  // Whether it was playing must be noted before PausePlayback, which lifts the button.
  // TimePosbarEndChangeTime resumes by this value.
  TimePosbarTag = ButtonPlay->Down() ? 1 : 0;
  PausePlayback();
}

void TFormCuttingVideo::TimePosbarMoveChangeTime() {
  TTimePosbarBlock& B = *TimePosbar->TimePosbarBlock();
  // At the bar's end the target is the full duration, as the bar's milliseconds lose the
  // remainder.
  FSeekPosition = B.TimePosition() >= B.EndTime() ? std::max<int64_t>(FDuration, 0) : B.TimePosition() * 1000;
  FFPlayerPosition(false, FSeekPosition);
  // Switching the timer off and on restarts its wait, so the seek comes once the thumb rests,
  // while label and bar follow at once.
  SeekTimer_->SetEnabled(false);
  SeekTimer_->SetEnabled(true);
}

void TFormCuttingVideo::TimePosbarEndChangeTime() {
  if (TimePosbarTag == 1) {
    // A seek still waiting is made now, before play resumes, so that playback starts where the
    // thumb was let go. The timer may rearm itself in there, hence the switch-off after it.
    if (SeekTimer_->Enabled()) SeekTimer_Timer();
    SeekTimer_->SetEnabled(false);
    try {
      if (!ButtonPlay->Down()) ButtonPlayClick();
    } catch (...) {
    }
  }
  TimePosbarTag = 0;
  FChangeTimePosition = false;
}

void TFormCuttingVideo::SeekTimer_Timer() {
  SeekTimer_->SetEnabled(false);
  if (!FFPlayer || FFPlayer->FileName().isEmpty()) return;
  // A seek in progress is aborted and the new one is left to the next tick.
  if (FFPlayer->Seeking()) {
    FFPlayer->SeekAbort();
    SeekTimer_->SetEnabled(true);
    return;
  }
  // FSeekPosition can move on while the waiting seek runs. Comparing it with this copy afterwards
  // shows whether another seek is due.
  const int64_t Target = FSeekPosition;
  SeekPlayer(Target, true);
  if (FSeekPosition != Target)
    SeekTimer_->SetEnabled(true);
  else
    SyncTimePosbar();
}

void TFormCuttingVideo::TimerSeekPositionTimer() {
  // The timer stays on until the source is open and the player is idle, then switches itself off
  // and seeks once.
  if (!SourceOpen() || !FFPlayer || FFPlayer->Seeking()) return;
  TimerSeekPosition->SetEnabled(false);
  // PausePlayer keeps the first seek from starting playback.
  SeekPlayer(FSeekPosition, false);
}

void TFormCuttingVideo::TimerPositionTimer() {
  TimerPosition->SetEnabled(false);
  if (!FFPlayer || !FFPlayer->Paused()) return;
  const int64_t Now = FFPlayer->CurrentPTS();
  TTimePosbarBlock& B = *TimePosbar->TimePosbarBlock();
  int64_t Shown = 0;
  if (Now != AV_NOPTS_VALUE) {
    const int64_t fd = std::max(FFrameDuration, 1);
    // While the tag is set the bar's own position is shown; otherwise the player's time is rounded
    // down to its frame's start.
    Shown = TimePosbarTag != 0 ? B.TimePosition() * 1000 : Now / fd * fd;
  }
  LabelCurTime->setText(FormatMediaTime(Shown, FHourOut, true));
  if (TimePosbarTag == 0) {
    TimePosbarTag = 1;
    B.SetTimePosition(Shown / 1000);
    TimePosbarTag = 0;
  }
}

void TFormCuttingVideo::TimePosbarChangeScale() {
  ButtonTimePosbarScale2->setEnabled(PosbarScale->Position() > 0);
  ButtonTimePosbarScale1->setEnabled(PosbarScale->Position() < PosbarScale->Max());
  TimePosbar->update();
}

void TFormCuttingVideo::Panel1Resize() {
  if (FFPlayer && !FFPlayer->FileName().isEmpty()) FFPlayer->RecreateScreen();
}

void TFormCuttingVideo::PlayerBottomPanelResize() {
  // The bar's layouts keep the buttons centred; nothing to place by hand.
}

void TFormCuttingVideo::ButtonMuteClick() {
  if (IsVolumeCuttingVideoShown()) {
    HideVolumeCuttingVideo();
    return;
  }
  // The pop-up opens on the values the player has now.
  FPlayerMute = FFPlayer->Mute();
  FPlayerAudioVolume = FFPlayer->AudioVolume();
  const QPoint Top = ButtonMute->mapToGlobal(QPoint(ButtonMute->width() / 2, 0));
  // The tool watches the pop-up: once it is gone, nothing reports to it.
  ShowVolumeCuttingVideo(
      this, Top.x(), Top.y(), [this](QWidget*, bool Mute, int32_t Volume) { PlayerVolumeChange(Mute, Volume); },
      &FPlayerMute, &FPlayerAudioVolume, 128);
}

// The values are kept as well as applied: FFPlayerState sets the mute again on play and resume,
// and the next open reuses the volume.
void TFormCuttingVideo::PlayerVolumeChange(bool NewMute, int32_t NewVolume) {
  FPlayerMute = NewMute;
  FFPlayer->SetMute(NewMute);
  FPlayerAudioVolume = NewVolume;
  FFPlayer->SetAudioVolume(NewVolume);
}
