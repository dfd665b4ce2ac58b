// The main window's preview commands: play and pause, stop, the frame steps, seeking from the
// position bar and the timeline cursor, and the handlers of the player set's events.
#include <QCoreApplication>
#include <QMenu>
#include <QEventLoop>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "program/window/Main.h"
#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "MainPreview.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/audio/BassPlayer.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/media/ConversionTypes.h"
#include "engine/preview/Players.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"

namespace {

// AppLog may be null, and then the text is dropped; the caller has built the string by then either
// way.
void TransportLogI(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}
void TransportLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

// Sets a button's Tag for the length of a scope, 0 again however it ends.
struct TTagScope {
  // Held by reference, so the button must outlive the scope. Tag 1 does two jobs: it turns away a
  // second click on a step button, and it tells PlayerPositionEvent that a step is under way.
  int32_t& Tag;
  explicit TTagScope(int32_t& T) : Tag(T) { Tag = 1; }
  ~TTagScope() { Tag = 0; }
};

}  // namespace

// One frame's length in source time, in µs and above 0 in every case. Items that are not a video
// get a step of 20000 µs. A video's FFrameDuration is in ms: 33.367 gives 33367, or 33000 with
// RoundToMs.
int64_t TMainForm::PreviewFrameDurationUs(const TVideoItem& Item, bool RoundToMs) {
  if (Item.TypeItem != tiVideo) return 1000000 / 50;
  double Ms = static_cast<const TVideoItemFile&>(Item).FFrameDuration;
  if (!std::isfinite(Ms) || Ms <= 0 || Ms > 1e9) return 40000;
  if (RoundToMs) Ms = Round(Ms);
  const int64_t Us = static_cast<int64_t>(Round(Ms * 1000));
  // Rounding can still give 0, as 0.3 ms does with RoundToMs; a step of 0 would leave the picture
  // where it is.
  return Us <= 0 ? 40000 : Us;
}

// ---- Play and pause ----

void TMainForm::CreatePlayerKeys() {
  // The named shortcut doubles as the mark that the keys exist. A second pair for the same keys
  // would be ambiguous to Qt, and neither would then raise activated.
  if (findChild<QShortcut*>(QStringLiteral("KeyPlayerPause"))) return;
  auto Make = [this](Qt::Key Key, const char* Name, void (TMainForm::*Handler)()) {
    auto* Shortcut = new QShortcut(QKeySequence(Key), this);
    Shortcut->setObjectName(QString::fromLatin1(Name));
    Shortcut->setContext(Qt::WindowShortcut);
    connect(Shortcut, &QShortcut::activated, this, [this, Handler] { (this->*Handler)(); });
  };
  Make(Qt::Key_K, "KeyPlayerPause", &TMainForm::PlayerKeyPause);
  Make(Qt::Key_L, "KeyPlayerPlay", &TMainForm::PlayerKeyPlay);
}

// ButtonPlayClick is a toggle; the Playing test is what turns it into a pause that cannot start
// anything.
void TMainForm::PlayerKeyPause() {
  if (FFPlayers && FFPlayers->Playing()) ButtonPlayClick(ButtonPlay);
}

void TMainForm::PlayerKeyPlay() {
  // Only what the play button would do now: nothing while it is disabled (no clips, a start under way).
  if (!FFPlayers || FFPlayers->Playing() || !ButtonPlay || !ButtonPlay->isEnabled()) return;
  // ButtonPlay as the sender makes the handler clear FTimeLineMouseDown, which would otherwise
  // keep PlayerPositionEvent from moving the bar.
  ButtonPlayClick(ButtonPlay);
}

// Toggles between pause and play. A start runs in stages, and wherever the player set turns out to
// be busy it gives up and leaves the rest to TimerStartPlay, which calls this method again from
// the top. So whatever stands before a Postpone must bear being run more than once for one click.
void TMainForm::ButtonPlayClick(QObject* Sender) {
  FEfectPreview = false;
  if (!FFPlayers || !TimeLine) return;
  // A start is already waiting on the timer, so another click adds nothing.
  if (TimerStartPlay && TimerStartPlay->Enabled()) return;
  TPlayers& P = *FFPlayers;
  // Asked anew at each stage, because the steps in between can themselves start a seek.
  auto Busy = [&P] { return P.Seeking(true) || P.TimerSeekTag() != 0 || P.TimerSeekEnabled() || P.IsBusy(); };
  // Shows the wait panel and arms the timer; TimerStartPlayTimer then waits for the seek to end
  // and repeats the click.
  auto Postpone = [this] {
    if (PanelWaitPlay) PanelWaitPlay->show();
    TimerStartPlay->SetEnabled(false);
    TimerStartPlay->SetEnabled(true);
  };
  // The video layers play with what their reads learnt of their files.
  if (!P.Playing()) WaitVideoLayerFrames();
  if (P.Playing()) {
    PlayersPause();
    if (ButtonPlay) ButtonPlay->SetDown(false);
    // Position() is in µs, the bar in ms. While the seek tag is 1, as during ReloadMainPlayer, the
    // bar keeps its place.
    if (P.TimerSeekTag() != 1) SetProgressBarPosition(P.Position() / 1000);
    return;
  }
  // A take or its countdown ends before the preview starts on its own.
  if (TFrameAudioRecord* Recorder = GetAudioRecordFrame();
      Recorder && Sender != Recorder && (Recorder->Starting() || Recorder->Working())) {
    Recorder->ButtonStopRecordClick(this);
    // Tag 1 on the player set means "play on when the bar's drag ends" (set in
    // ProgressBarChangePosBegin); stopping a recording withdraws that request.
    P.SetTag(0);
  }
  if (BassPlayer && BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  if (Busy()) return Postpone();
  if (Sender && Sender == ButtonPlay) FTimeLineMouseDown = false;
  if (P.Tag() == 0) P.TimerSeekDisable();
  if (P.MainPlayerIndex() > 2) P.SetMainPlayerIndex(0);
  const int32_t Count = ClipCount();
  // Clips exist but none is current: a waited seek to the bar's position lets the set choose one
  // before its index is used below.
  if (P.FilePlayIndex() < 0 && Count > 0) FFPlayersSeek(ProgressBarPosition() * 1000, true, true);
  if (TimeLine->FrameIndex() >= 0 && P.FilePlayIndex() >= 0 && P.FilePlayIndex() < Count)
    TimeLine->SelectFrame(P.FilePlayIndex(), false, false);
  int64_t Duration = Editor ? Editor->GetProjectDuration() : 0;
  P.SetDefProcEvents();
  // A main player of this type that has run to its end makes Duration 0. The bar cannot be below
  // 0, so the test that follows takes the restart even if the bar stands short of the project's
  // end.
  if (TPlayerCustom* Main = P.MainPlayer(); Main && dynamic_cast<TPlayerNew*>(Main) && Main->PlayState() == psEnd)
    Duration = 0;
  // At the project's end playback starts again from its beginning, once the seek there is over.
  if (!((ProgressBarPosition() < Duration && P.Position() / 1000 <= Duration) || Count == 0)) {
    // With a project of 12000 ms and the bar at 12000, 12000 < 12000 fails and this branch runs.
    // It does not start playback itself: it rewinds and arms the timer, and on the next pass the
    // bar is at 0 and the test lets the start through.
    SetProgressBarPosition(0);
    TimeLine->SetTimePosition(0);
    TimerView->SetEnabled(false);
    FFPlayersSeek(0, true, false);
    TimeLine->SelectFrame(0, false, false);
    TimerStartPlay->SetEnabled(false);
    TimerStartPlay->SetEnabled(true);
    return;
  }
  if (QMenu* Menu = PopupMenuTimeLine()) TimeLine->SetStoryboardPopupMenu(Menu);
  int64_t ItemEnd = Duration;
  if (const TVideoItem* Item = PreviewItemAt(TimeLine, P.FilePlayIndex())) ItemEnd = PreviewItemEndUs(*Item);
  if (Busy()) return Postpone();
  InitTimesOffset();
  UpdateStatusBar();
  // Before the clip's end the current player goes on, with a seek only if the set and the bar
  // differ by a whole millisecond or more. At or past the end the set moves on to its next player
  // instead.
  if (TPlayerCustom* Main = P.MainPlayer(); Main && Main->CurrentPTS() < ItemEnd) {
    if (P.Position() / 1000 != ProgressBarPosition()) {
      TimerView->SetEnabled(false);
      FFPlayersSeek(ProgressBarPosition() * 1000, true, false);
    }
  } else if (Main) {
    P.SwitchPlayer();
  }
  PlxUpdateVisibleLayer(ProgressBarPosition(), false);
  TimerView->SetEnabled(false);
  if (ButtonPlay) {
    // Disabled for the length of the start, which also makes PlayerKeyPlay do nothing. repaint
    // draws at once, without waiting for the event loop this method is holding up.
    ButtonPlay->setEnabled(false);
    ButtonPlay->repaint();
  }
  P.TimerSeekDisable();
  FPlayTime = PreviewTickCount();
  FPlayFPS = 0;
  // The music and voice lanes: rebuilt from the lanes and positioned at the playhead.
  if (FActionsMusic) {
    FActionsMusic->UpdatePlayers();
    FActionsMusic->PlayWithPrepare(ProgressBarPosition(), true);
  }
  FStartPlayFrameIndex = TimeLine->FrameIndex();
  P.SetDefProcEvents();
  ResetEfectPreview();
  if (Busy()) {
    // The button was disabled above and the retry comes later, so it has to be enabled before
    // leaving.
    if (ButtonPlay) ButtonPlay->setEnabled(true);
    return Postpone();
  }
  P.SetMute(false);
  // The mute button's Tag 1 stands for sound off; without the button the sound stays on.
  P.SetMute(ButtonMute && ButtonMute->Tag == 1);
  if (fPlayerVideoLayers) fPlayerVideoLayers->PreparePlayers(ProgressBarPosition());
  P.Resume();
  // Playback runs, so a request left by a drag of the bar is fulfilled.
  P.SetTag(0);
  // Placed after Resume: a start postponed at the last Busy test returns without reaching this
  // second call.
  if (FActionsMusic) FActionsMusic->PlayWithPrepare(ProgressBarPosition(), false);
  if (ButtonPlay) {
    ButtonPlay->SetDown(true);
    ButtonPlay->setEnabled(true);
    ButtonPlay->repaint();
  }
  if (PanelWaitPlay) PanelWaitPlay->hide();
  TimerView->SetEnabled(true);
}

// While a seek runs the timer stays enabled and simply ticks again. Once it is over the timer must
// go off before the click, since ButtonPlayClick returns at once when it finds it enabled.
void TMainForm::TimerStartPlayTimer() {
  if (!FFPlayers) {
    TimerStartPlay->SetEnabled(false);
    return;
  }
  if (FFPlayers->Seeking(true)) return;
  TimerStartPlay->SetEnabled(false);
  ButtonPlayClick();
}

// Pauses the picture, the music and the video layers together, so none runs on without the others.
// The play button is left to the caller.
void TMainForm::PlayersPause() {
  if (FFPlayers) FFPlayers->Pause();
  if (FActionsMusic) FActionsMusic->Pause();
  if (fPlayerVideoLayers) fPlayerVideoLayers->PlayersPause();
  // The view timer stays on during a pause, at a 100 ms interval, and the flag asks it for one
  // more drawing so the still picture appears.
  TimerView->SetEnabled(true);
  FUpdatePosition = true;
  TimerView->SetInterval(100);
  TimerPosition->SetEnabled(false);
  FPlayTime = PreviewTickCount();
  FPlayFPS = 0;
}

// Besides letting the button up, this enables it again, undoing what a start does to it.
void TMainForm::ButtonStopClick() {
  PlxUnselectActiveLayers();
  StopPlayers();
  if (ButtonPlay) {
    ButtonPlay->SetDown(false);
    ButtonPlay->setEnabled(true);
  }
}

// A pause followed by a waited seek to 0. The clips stay in their slots, unlike with PlayersStop.
void TMainForm::StopPlayers() {
  TimerView->SetEnabled(false);
  PlayersPause();
  FFPlayersSeek(0, true, true);
  if (!TimeLine || !FFPlayers) return;
  if (ClipCount() > 0) TimeLine->SelectFrame(0, false, false);
  TPlayerCustom* Main = FFPlayers->MainPlayer();
  if (!Main) return;
  const TVideoItem* Selected = PreviewItemAt(TimeLine, TimeLine->FrameIndex());
  // The first clip was selected just above, so its volume applies, held to 0..128: 150 becomes
  // 128. With no clip selected the volume is 128.
  Main->SetAudioVolume(Selected ? std::clamp(Selected->Volume, 0, 128) : 128);
}

// ---- Seeking ----

void TMainForm::SetVideoPosition(bool AWait, bool APrepareNextPlayer) {
  // The target is the timeline's cursor, in ms, not a parameter: callers have to move the cursor
  // first, as the position bar's handlers do.
  const int64_t Cursor = TimeLine ? TimeLine->TimePosition() : 0;
  TransportLogW(QStringLiteral("SetVideoPosition: APTS= %1  AWait=%2 APrepareNextPlayer = %3")
                    .arg(Cursor * 1000)
                    .arg(AWait ? 1 : 0)
                    .arg(APrepareNextPlayer ? 1 : 0));
  // Shown before the seek, so the time label follows a drag even when the picture lags behind.
  OutVideoPosition(Cursor);
  // No view ticks while the seek runs; OnAfterSeek calls TimerViewEnabled afterwards.
  TimerView->SetEnabled(false);
  if (PanelWaitPlay) PanelWaitPlay->hide();
  FFPlayersSeek(Cursor * 1000, AWait, APrepareNextPlayer);
  TransportLogW(QStringLiteral("SetVideoPosition: end"));
}

// Runs on the caller's thread whatever its name suggests; AWait alone decides whether the call
// waits.
void TMainForm::SetVideoPositionThread(bool AWait, bool APrepareNextPlayer) {
  SetVideoPosition(AWait, APrepareNextPlayer);
}

// The gate in front of the player set's Seek, taking project time in µs. A request is dropped
// while the program closes, stored while an export holds the preview, and passed on otherwise.
// Exceptions from Seek end here, so a caller cannot tell a failed seek from a finished one.
void TMainForm::FFPlayersSeek(int64_t APTS, bool AWaitForSeekEnd, bool APrepareNextPlayer) {
  if (ProgramClosing || !FFPlayers) return;
  if (FExportPreviewHold.Held) {
    // The latest request is carried out when the export dialog closes.
    FExportPreviewHold.SeekPending = true;
    // The wish to wait is not stored: during the hold, a caller that asked to wait gets control
    // back at once with no seek done.
    FExportPreviewHold.SeekPTS = APTS;
    FExportPreviewHold.PrepareNextPlayer = APrepareNextPlayer;
    return;
  }
  {
    // A seek away from the clip the effect thumbnails are rendered for breaks their pass.
    std::lock_guard<std::recursive_mutex> lock(CS_CurPrewUpdater);
    // The lock covers both the test and the use of the pointer, and is released before Seek, which
    // may wait for long.
    if (CurPrewUpdater && !CurPrewUpdater->Finished()) {
      // With FIndex 3, a target inside clip 3 lets the pass go on. A target in clip 4 breaks it if
      // PreviewEffectsParams.Index is not negative, and one outside the clips (-1) breaks it
      // regardless.
      const int32_t item = FFPlayers->GetFrameIndexFromPTS(APTS);
      if (item == -1 || (item != CurPrewUpdater->FIndex && PreviewEffectsParams.Index >= 0))
        CurPrewUpdater->BreakCurUpdate();
    }
  }
  try {
    FFPlayers->Seek(APTS, AWaitForSeekEnd, APrepareNextPlayer);
  } catch (...) {
  }
}

void TMainForm::FFPlayersSeekThread(int64_t APTS, bool AWaitForSeekEnd, bool APrepareNextPlayer) {
  FFPlayersSeek(APTS, AWaitForSeekEnd, APrepareNextPlayer);
}

// Position is in ms; the formatter is given µs.
void TMainForm::OutVideoPosition(int64_t Position) {
  if (LabelTime) LabelTime->SetCaption(FormatMediaTime(Position * 1000, true, true));
}

void TMainForm::SetProgressBarPosition(int64_t Value) { SetTimePosbarPosition(ProgressBar, Value); }

// ---- Dragging the position bar ----

void TMainForm::ProgressBarChangePosBegin(int64_t /*NewPosition*/) {
  // Marks the bar as being dragged until ProgressBarChangePosEnd sets the tag back to 0.
  SetTimePosbarTag(ProgressBar, 1);
  // A button that is down counts as playing even if the set has paused by itself. Tag 1 remembers
  // to play on after the drag. The click follows only for a set that really plays, because
  // otherwise it would start playback instead of pausing it.
  if (FFPlayers && (FFPlayers->Playing() || (ButtonPlay && ButtonPlay->Down()))) {
    FFPlayers->SetTag(1);
    if (FFPlayers->Playing()) ButtonPlayClick();
  }
  PlxUnselectActiveLayers();
  if (TimeLine) {
    TimeLine->SetTimePosition(ProgressBarPosition());
    TimeLine->InvalidateComponent();
  }
  SetVideoPositionThread(false, true);
}

void TMainForm::ProgressBarChangePosMoving(int64_t NewPosition) {
  if (TimeLine) {
    TimeLine->SetTimePosition(ProgressBarPosition());
    TimeLine->InvalidateComponent();
  }
  // The bounds pass through locals back into the fields; PlayerPositionEvent tests positions
  // against this span to see whether the visible layers need an update.
  int64_t Prev = FPlxPrevTime, Next = FPlxNextTime;
  PlxUpdateVisibleLayer(NewPosition, Prev, Next, false);
  FPlxPrevTime = Prev;
  FPlxNextTime = Next;
  // Not waited for, so that the drag goes on while the picture catches up.
  SetVideoPositionThread(false, true);
}

void TMainForm::ProgressBarChangePosEnd(int64_t /*NewPosition*/) {
  if (TimeLine) {
    TimeLine->SetTimePosition(ProgressBarPosition());
    TimeLine->InvalidateComponent();
  }
  // The drag's last seek is waited for, because playback may start right below. The next player is
  // prepared here just when no playback is due to follow.
  SetVideoPosition(true, FFPlayers && FFPlayers->Tag() == 0);
  SetTimePosbarTag(ProgressBar, 0);
  if (FFPlayers && FFPlayers->Tag() == 1) {
    // The set may be playing by now, since OnAfterSeek starts it when the button is down; a click
    // would then pause it, so the request is merely cleared.
    if (FFPlayers->Playing())
      FFPlayers->SetTag(0);
    else
      ButtonPlayClick();
  }
}

// ---- Frame steps ----

void TMainForm::ButtonNextStepClick(QObject* /*Sender*/) {
  // The wait further down keeps handling events, so a second click can arrive in mid-step; the tag
  // turns it away.
  if (!ButtonNextStep || ButtonNextStep->Tag == 1 || !FFPlayers) return;
  try {
    TTagScope Tag(ButtonNextStep->Tag);
    TPlayers& P = *FFPlayers;
    const int32_t File = P.FilePlayIndex();
    if (File < 0 || P.Seeking(true)) return;
    if (P.Playing()) ButtonPlayClick();
    PlxUnselectActiveLayers();
    const TVideoItem* Item = PreviewItemAt(TimeLine, File);
    TPlayerCustom* Main = P.MainPlayer();
    if (!Item || !Main) return;
    const int64_t CutBegin = PreviewCutBeginUs(*Item);
    const int64_t ItemEnd = PreviewItemEndUs(*Item);
    // Source time: from 2000000 µs, a frame of 33.367 ms leads to 2033000. If the used part of the
    // clip ends at 2020000, the step has to cross into the next clip.
    const int64_t Target = Main->CurrentPTS() + PreviewFrameDurationUs(*Item, true);
    const bool Last = File + 1 >= ClipCount();
    if (Target < ItemEnd) {
      if (Main->PlayState() != psEnd) Main->StepToNextFrame();
      // The player reports its pause after the step; the wait keeps the window's events going.
      const uint32_t Start = PreviewTickCount();
      // The unsigned difference stays right when the tick counter wraps round. The wait is
      // bounded, and closing the program ends it early.
      while (!Main->Paused() && !ProgramClosing && PreviewTickCount() - Start < uint32_t(NextStepWaitMs))
        TPlayers::WaitStep();
      // The wait ran out without the player reporting its pause, so it is paused here.
      if (!Main->Paused()) Main->Pause();
      P.PrepareNextPlayer();
      if (!Last)
        if (TPlayerContext* N = P.GetNextPlayerContext()) N->InitCurrFrame();
    } else {
      // Nothing follows the last clip: the step ends with the picture unchanged, and the tag scope
      // still frees the button.
      if (Last) return;
      TPlayerContext* N = P.GetNextPlayerContext();
      bool Picture = false;
      // A first frame with a width and a height shows that the next player is ready. The frame's
      // lock lasts for this check alone and is gone before SwitchPlayer.
      if (N) {
        TFrameRec& F = N->Frame(N->IdxFramePlay());
        TFrameLock Lock(F, "ButtonNextStepClick");
        Picture = F.BmpOrig.Width() != 0 && F.BmpOrig.Height() != 0;
      }
      if (Picture) {
        P.SwitchPlayer();
      } else {
        // Without a ready picture the crossing takes a waited seek, and the return skips the
        // display steps below.
        FFPlayersSeek(Item->time_offset_us + Target - CutBegin, true, true);
        return;
      }
    }
    // Item is still the clip the step began in, even after a switch. A photo with pan and zoom is
    // left out here, as it is in PlayerPositionEvent and OnAfterSeek.
    if (!(Item->TypeItem == tiPhoto && Item->PanZoomInfo.Apply)) {
      FUpdatePosition = true;
      TimerView->Tag = 3;
      // The bar and the timeline's cursor go to the frame shown, also while the next item is being
      // prepared (a seek of the player set that would hold the position timer back).
      ShowPreviewPosition(true);
    }
    if (fPlayerVideoLayers) fPlayerVideoLayers->UpdateCurrentLevels(ProgressBarPosition(), false);
  } catch (...) {
    TransportLogW(QStringLiteral("ButtonNextStepClick Except"));
  }
}

void TMainForm::ButtonBackStepClick(QObject* /*Sender*/) {
  // Besides a repeated click, a forward step in progress and a bar already at 0 stop the step.
  if (!ButtonBackStep || !FFPlayers || ButtonBackStep->Tag == 1 || (ButtonNextStep && ButtonNextStep->Tag == 1) ||
      ProgressBarPosition() == 0)
    return;
  try {
    TTagScope Tag(ButtonBackStep->Tag);
    TPlayers& P = *FFPlayers;
    const int32_t File = P.FilePlayIndex();
    if (File < 0) return;
    if (P.Playing()) ButtonPlayClick();
    PlxUnselectActiveLayers();
    const TVideoItem* Item = PreviewItemAt(TimeLine, File);
    TPlayerCustom* Main = P.MainPlayer();
    if (!Item || !Main) return;
    const bool Video = Item->TypeItem == tiVideo;
    const double Speed = PreviewSpeed(*Item);
    // Not rounded to ms, unlike in the forward step: the frame grid below needs the exact length.
    int64_t Step = PreviewFrameDurationUs(*Item, false);
    const int64_t StepOriginal = Step;
    int64_t CutBegin = PreviewCutBeginUs(*Item);
    int64_t PTS = Main->CurrentPTS();
    // The player has no position yet, so one is worked out from the bar. With the bar at 12000 ms,
    // a clip starting at 10000000 µs, speed 2 and a cut at 1000000, the source time is 2000000 * 2
    // + 1000000 = 5000000.
    if (PTS < 0)
      PTS = static_cast<int64_t>(Round(double(ProgressBarPosition() * 1000 - Item->time_offset_us) * Speed)) + CutBegin;
    // Snapped to the frame grid only when the stream states its frame rate.
    const double FD = Video ? static_cast<const TVideoItemFile&>(*Item).FFrameDuration * 1000.0 : 0;
    // FD is in µs. With frames of 40000, a position of 81000 is 2.025 frames and snaps to 80000,
    // so small offsets do not add up over repeated steps.
    if (Video && std::isfinite(FD) && FD > 0) {
      PTS = static_cast<int64_t>(Round(Round(double(PTS) / FD) * FD));
      CutBegin = static_cast<int64_t>(Round(Round(double(CutBegin) / Speed / FD) * FD));
    }
    // Scaled by the speed, cut to whole milliseconds, then one frame back: 5000000 at speed 2 with
    // a step of 40000 gives 2500000 - 40000 = 2460000.
    const int64_t Wanted = static_cast<int64_t>(std::trunc(double(PTS) / Speed / 1000.0)) * 1000 - Step;
    // The step leaves the clip at its start. It goes to the previous clip's last frame, for a clip
    // starting at 10000000 after frames of 40000 to 9960000; in the first clip it goes to 0.
    if (Wanted < CutBegin) {
      if (File == 0) {
        FFPlayersSeek(0, true, true);
      } else if (const TVideoItem* Prev = PreviewItemAt(TimeLine, File - 1)) {
        FFPlayersSeek(Item->time_offset_us - PreviewFrameDurationUs(*Prev, false), true, true);
      }
    } else {
      // A seek can land on a later frame than the one wanted. PTS stays the starting point, while
      // the step grows by half a frame each round: 40000, 60000, 80000 and so on, 420000 in the
      // twentieth. The loop ends once the picture is at or before Wanted, or the target reaches
      // the clip's start. Anything but a video takes a single round.
      for (int32_t Round_ = 0; Round_ < 20; ++Round_) {
        int64_t Target = static_cast<int64_t>(std::trunc(double(PTS) / Speed / 1000.0)) * 1000 - Step;
        if (Video && Main->PlayState() == psEnd) {
          Target = (Editor ? Editor->GetProjectDuration() : 0) * 1000 - 2 * Step;
          Main->Seek(0, TSeekFlags{sfAny}, true);
        } else {
          Target = Item->time_offset_us + Target - CutBegin;
        }
        TimerView->SetEnabled(false);
        // Before the project's beginning: the first clip's start is as far back as it goes.
        if (Target < 0 && Item->time_offset_us == 0) {
          FFPlayersSeek(0, true, true);
          break;
        }
        FFPlayersSeek(Target, true, true);
        TPlayerCustom* Now = P.MainPlayer();
        const double NowPTS = Now ? double(Now->CurrentPTS()) / Speed : 0;
        if (Target <= Item->time_offset_us || double(Wanted) >= NowPTS || !Video || Target < 0) break;
        Step += StepOriginal / 2;
      }
    }
    if (fPlayerVideoLayers) fPlayerVideoLayers->UpdateCurrentLevels(ProgressBarPosition(), false);
  } catch (...) {
    TransportLogW(QStringLiteral("ButtonBackStepClick Except"));
  }
}

// ---- The player set's events ----

void TMainForm::OnAfterSeek() {
  // A call from another thread is dropped, not passed on to the main thread as PlayerStateEvent
  // does.
  if (!IsMainThread() || !FFPlayers) return;
  TimerViewEnabled();
  TransportLogI(QStringLiteral("OnAfterSeek bgn"));
  try {
    TPlayers& P = *FFPlayers;
    // Refreshes the still picture, unless playback runs or another seek is waiting or starting;
    // that seek would soon make it out of date.
    if (!P.TimerSeekEnabled() && !P.Playing() && !(P.SeekTherad() && P.SeekTherad()->StartSeekState())) {
      if (ButtonPlay) ButtonPlay->Tag = 1;
      TimerPositionTimer();
      if (ButtonPlay) ButtonPlay->Tag = 0;
      PlxUpdateVisibleLayer(ProgressBarPosition(), true);
      FUpdatePosition = true;
      // The still picture at the new position is drawn at the next turn of the event loop, not at
      // the view timer's next tick up to 100 ms on.
      QTimer::singleShot(0, this, [this] {
        if (!ProgramClosing && FUpdatePosition && FFPlayers && !FFPlayers->Playing()) TimerViewTimer();
      });
    }
    if (const TVideoItem* Sel = PreviewItemAt(TimeLine, TimeLine ? TimeLine->FrameIndex() : -1)) {
      // Takes back the request made above, so the queued call finds the flag false and draws
      // nothing for a photo with pan and zoom.
      if (Sel->TypeItem == tiPhoto && Sel->PanZoomInfo.Apply) FUpdatePosition = false;
      if (Sel->Mute)
        if (TPlayerCustom* Main = P.MainPlayer()) Main->SetMute(true);
    }
    P.SetDefProcEvents();
    // A down button plays on after the seek; a run that paused a playing set resumes it itself as it
    // ends (the set still counts as playing), and a click now would pause it instead.
    if (ClipCount() > 0 && ButtonPlay && ButtonPlay->Down() && !P.Playing()) {
      P.SetMute(false);
      P.SetMute(ButtonMute && ButtonMute->Tag == 1);
      ButtonPlayClick();
    }
    TransportLogI(QStringLiteral("OnAfterSeek end"));
  } catch (...) {
    TransportLogW(QStringLiteral("OnAfterSeek except"));
  }
  // Repeated at the end, after an exception too, because ButtonPlayClick may have turned the view
  // timer off in between.
  TimerViewEnabled();
}

// Turns a source time reported by the main player into project time and moves the label, the bar
// and the cursor. Reports are ignored while a seek is pending or starting, or while the mouse is
// held on the timeline; otherwise the bar would jump away from the place just chosen.
void TMainForm::PlayerPositionEvent(TObject* Sender, int64_t APTS) {
  if (!FFPlayers || !TimeLine) return;
  TPlayers& P = *FFPlayers;
  if (P.TimerSeekTag() == 1 || P.TimerSeekEnabled() || FTimeLineMouseDown) return;
  if (P.SeekTherad() && P.SeekTherad()->StartSeekState()) return;
  const int32_t File = P.FilePlayIndex();
  if (File < 0 || File >= ClipCount()) return;
  // Other players of the set can report as well, for instance the one being prepared for the next
  // clip; their times do not belong to the clip shown.
  if (P.GetPlayerIndex(Sender) != P.MainPlayerIndex()) return;
  const TVideoItem* Item = PreviewItemAt(TimeLine, File);
  if (!Item) return;
  FUpdatePosition = true;
  const int64_t Pos = PreviewProjectTime(*Item, APTS < 0 ? 0 : APTS);
  const int64_t PosMs = Pos / 1000;
  const bool Playing = P.Playing();
  const int64_t Duration = Editor ? Editor->ProjectDuration() : 0;
  // FTrackChanging is up while the code moves the bar, and a report arriving inside that move is
  // kept from moving it again when nothing plays. The cursor takes the value read back from the
  // bar, so the two agree.
  auto MoveBar = [this](int64_t Ms) {
    FTrackChanging = true;
    SetProgressBarPosition(Ms);
    TimeLine->SetTimePosition(ProgressBarPosition());
    FTrackChanging = false;
  };
  if (!Playing) {
    OutVideoPosition(PosMs);
    // A negative APTS is no real position: the label is updated, but the bar stays.
    if (P.TimerSeekTag() == 0 && APTS >= 0 && Duration > 0 && !FTrackChanging) MoveBar(PosMs);
  } else {
    // During a frame step the bar is left to the step's own code.
    const bool Step = (ButtonNextStep && ButtonNextStep->Tag == 1) || (ButtonBackStep && ButtonBackStep->Tag == 1);
    if (!Step) MoveBar(PosMs);
  }
  // When nothing plays the bar counts, as it may have been left in place above. A time outside the
  // span from FPlxPrevTime to FPlxNextTime asks for an update of the visible layers.
  const int64_t Probe = Playing ? PosMs : ProgressBarPosition();
  FPreviewPositionMs = Probe;
  if (Probe < FPlxPrevTime || Probe > FPlxNextTime) FPlxUpdateVisibleLayerTime = Probe;
  FUpdatePosition = !(Item->TypeItem == tiPhoto && Item->PanZoomInfo.Apply);
  if (Playing) ViewTickOnShownFrame();
}

void TMainForm::PlayerStateEvent(TObject* Sender, int32_t AState) {
  // Raised on a worker: the handler runs on the user-interface thread; the worker never waits.
  if (!IsMainThread()) {
    QPointer<QObject> Guard(this);
    // AState is the state at the moment of the report; whether the set plays is read afresh when
    // the handler runs.
    PostToMainThread(this, [this, Sender, AState] { PlayerStateEvent(Sender, AState); });
    return;
  }
  if (!FFPlayers) return;
  TPlayers& P = *FFPlayers;
  // A report without a sender is taken as the main player's.
  if (Sender && P.GetPlayerIndex(Sender) != P.MainPlayerIndex()) return;
  const auto State = static_cast<TPlayState>(AState);
  // The last item played to its end: the bar goes to the project's end, also when the player set
  // paused itself before this report reached the window.
  const bool WasPlaying = P.Playing() || (ButtonPlay && ButtonPlay->Down());
  // Of five clips this concerns index 4; the end of an earlier clip is no end of the project. The
  // pause comes before the button test below, which then lets the button up.
  if (State == psEnd && WasPlaying && P.FilePlayIndex() == ClipCount() - 1) {
    PlayersPause();
    SetProgressBarPosition(TimePosbarMax(ProgressBar));
    if (TimeLine) TimeLine->SetTimePosition(ProgressBarPosition());
  }
  // A stop leaves the button as it is, so it can stay down across a seek and OnAfterSeek can play
  // on.
  if (!P.Playing() && State != psStop) {
    if (ButtonPlay) ButtonPlay->SetDown(false);
    SpeedButtonsToolsTestEnable();
  } else if (P.Playing()) {
    if (ButtonPlay) ButtonPlay->SetDown(true);
  }
  // Raised last, when the bar and the button already show the new state.
  if (OnPlayerStateHandled) OnPlayerStateHandled(AState);
}

void TMainForm::PlayerFileOpenEvent(TObject* Sender) {
  // While the seek tag is set the opening belongs to a seek, and the redraw is not asked for here.
  if (!FFPlayers || FFPlayers->TimerSeekTag() != 0) return;
  if (Sender && FFPlayers->GetPlayerIndex(Sender) != FFPlayers->MainPlayerIndex()) return;
  TimerViewEnabled();
  FUpdatePosition = true;
}

void TMainForm::PlayerVideoHookEvent(const TPlayers& Raiser) {
  if (!Raiser.Playing()) FUpdatePosition = true;
}

// Makes the main player take its current place again. If a seek is running, a new one to the bar's
// position replaces it without waiting. Otherwise the player alone is sent to its own source time,
// leaving the bar where it is. With the seek tag already set, neither happens.
void TMainForm::ReloadMainPlayer() {
  if (!FFPlayers || FFPlayers->MainPlayerIndex() < 0) return;
  TransportLogI(QStringLiteral("TMainForm.ReloadMainPlayer bgn"));
  TPlayers& P = *FFPlayers;
  if (P.Seeking(true)) {
    TimerView->SetEnabled(false);
    FFPlayersSeekThread(ProgressBarPosition() * 1000, false, true);
  } else if (P.TimerSeekTag() == 0) {
    // Until it is 0 again, PlayerPositionEvent ignores reports and ButtonPlayClick counts the set
    // as busy, so each way out of this branch has to reach the reset.
    P.SetTimerSeekTag(1);
    P.TimerSeekDisable();
    if (TPlayerCustom* Main = P.MainPlayer()) {
      const bool Was = TimerView->Enabled();
      TimerView->SetEnabled(false);
      int64_t PTS = Main->CurrentPTS();
      // No usable time from the player: it is taken from the bar, relative to the selected clip.
      // With the bar at 12000 ms and a clip starting at 10000000 µs that gives 2000000; it cannot
      // fall below 0.
      if (PTS <= 0) {
        const TVideoItem* Sel = PreviewItemAt(TimeLine, TimeLine ? TimeLine->FrameIndex() : -1);
        PTS = std::max<int64_t>(0, ProgressBarPosition() * 1000 - (Sel ? Sel->time_offset_us : 0));
      }
      // The handler is put back after the catch, so a seek that throws does not leave the set
      // without one.
      auto Saved = P.OnPosition;
      P.OnPosition = nullptr;
      try {
        P.MainPlayerSeek(PTS);
      } catch (...) {
      }
      P.OnPosition = Saved;
      FUpdatePosition = true;
      TimerView->SetEnabled(Was);
    }
    P.SetTimerSeekTag(0);
  }
  TransportLogI(QStringLiteral("TMainForm.ReloadMainPlayer end"));
}

bool TMainForm::GetPlayingCallback() { return FFPlayers && FFPlayers->Playing(); }

// ---- The project host's preview members ----

namespace {

// The slot that holds Clip, null when none.
TPlayerContext* SlotOf(TPlayers* P, const TVideoItem* Clip) {
  // The slot found is checked against the very clip asked for, so callers cannot change a slot
  // that holds another one.
  if (!P || !Clip) return nullptr;
  TPlayerContext* S = P->GetPlayerContextByItem(Clip);
  return S && S->VideoItem() == Clip ? S : nullptr;
}

// Accepts null, so the callers can pass on a failed lookup; a slot without a player or a clip
// counts as none.
TPlayerSlotSource SourceOf(TPlayerContext* S) {
  if (!S || !S->FPlayer() || !S->VideoItem()) return pssNone;
  return S->IsIMG() ? pssImage : pssVideo;
}

}  // namespace

void TMainForm::PlayersDisableSeekTimer() {
  if (FFPlayers) FFPlayers->TimerSeekDisable();
}
void TMainForm::PlayersAbortSeek() {
  if (FFPlayers) FFPlayers->SeekAbort(true);
}
void TMainForm::PlayersSeek(int64_t PositionUs, bool WaitForSeekEnd, bool PrepareNextPlayer) {
  FFPlayersSeek(PositionUs, WaitForSeekEnd, PrepareNextPlayer);
}
void TMainForm::PlayersStop() {
  // The storyboard went empty: every slot lets its clip go and no seek stays pending, while the set
  // stays ready for the clips that come next (its own Stop ends it for good: no seek would run again).
  if (!FFPlayers) return;
  if (FFPlayers->Playing()) FFPlayers->Pause();
  FFPlayers->TimerSeekDisable();
  FFPlayers->PlayersStop(true, false);
}
bool TMainForm::PlayersPlaying() { return FFPlayers && FFPlayers->Playing(); }
int32_t TMainForm::FilePlayIndex() { return FFPlayers ? FFPlayers->FilePlayIndex() : -1; }
void TMainForm::SetFilePlayIndex(int32_t Value) {
  if (FFPlayers) FFPlayers->SetFilePlayIndex(Value);
}
TPlayerSlotSource TMainForm::MainSlotSource() {
  return SourceOf(FFPlayers ? FFPlayers->MainPlayerContext() : nullptr);
}
TPlayerSlotSource TMainForm::ClipSlotSource(const TVideoItem* Clip) { return SourceOf(SlotOf(FFPlayers, Clip)); }
void TMainForm::MainSlotInvalidate() {
  if (TPlayerContext* S = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr) {
    // The copy is renewed first: frames processed between dropping the old results and a later
    // renewal would still show the old settings.
    S->RefreshItemCopy();
    S->QtEffectsInvalidate();
    S->ResetProcessedFrames();
  }
}
void TMainForm::ClipSlotLoadEffects(const TVideoItem* Clip, const QString& EffectsData) {
  TPlayerContext* S = SlotOf(FFPlayers, Clip);
  if (!S || !S->EffectsManager()) return;
  S->RefreshItemCopy();
  {
    TVideoEffectsManager& M = *S->EffectsManager();
    // Held while the effects are replaced, and released at the end of the block, before the effect
    // thread is woken, so that it does not wake only to wait for this lock.
    std::lock_guard<std::recursive_mutex> L(M.CS());
    // Text of nothing but white space counts as no effects.
    if (EffectsData.trimmed().isEmpty())
      M.ClearEffects();
    else
      M.LoadFromString(EffectsData, true, false);
  }
  S->WakeEffectThread();
}
void TMainForm::ClipSlotLoadTitlePicture(const TVideoItem* Clip, const QString& LayersData, const QString& Folder,
                                         TPoint Ratio) {
  TPlayerContext* S = SlotOf(FFPlayers, Clip);
  if (!S || !S->PlayerImage()) return;
  S->RefreshItemCopy();
  S->PlayerImage()->LoadImageFromTemplate(LayersData, Folder, Ratio);
}
void TMainForm::ClipSlotSetColours(const TVideoItem* Clip, int32_t, int32_t, int32_t, int32_t) {
  // The slot's chain reads the clip's colours from its copy of the clip.
  if (TPlayerContext* S = SlotOf(FFPlayers, Clip)) {
    S->RefreshItemCopy();
    S->QtEffectsInvalidate();
  }
}
// Switches the running effect directly under the manager's lock, without renewing the slot's copy;
// a manager without auto levels is left alone.
void TMainForm::ClipSlotSetAutoLevels(const TVideoItem* Clip, bool Value) {
  TPlayerContext* S = SlotOf(FFPlayers, Clip);
  if (!S || !S->EffectsManager()) return;
  TVideoEffectsManager& M = *S->EffectsManager();
  std::lock_guard<std::recursive_mutex> L(M.CS());
  if (M.AutoLevels()) M.AutoLevels()->Enabled = Value;
}
void TMainForm::ClipSlotFilterCommand(const TVideoItem* Clip, const QString& Target, const QString& Command,
                                      const QString& Arg) {
  // The decoding player takes its filter text again from the clip (what a seek or a new graph
  // builds), and its running graph the value at once, from its next frame. Without such a filter
  // in the graph the text alone serves, from the next seek.
  if (TPlayerContext* S = SlotOf(FFPlayers, Clip)) {
    S->RefreshItemCopy();
    S->UpdateVideoFilters();
    S->SendFilterCommand(Target, Command, Arg);
  }
}
void TMainForm::ClipSlotSetImageDuration(const TVideoItem* Clip, int64_t DurationUs) {
  TPlayerContext* S = SlotOf(FFPlayers, Clip);
  if (S && S->PlayerImage()) S->PlayerImage()->SetDuration(DurationUs);
}
void TMainForm::ClipSlotResetProcessedFrames(const TVideoItem* Clip) {
  if (TPlayerContext* S = SlotOf(FFPlayers, Clip)) S->ResetProcessedFrames();
}
void TMainForm::ClipSlotClearFrames(const TVideoItem* Clip) {
  if (TPlayerContext* S = SlotOf(FFPlayers, Clip)) {
    S->RefreshItemCopy();
    S->ClearFrames(FFPlayers->PlxViewColor());
  }
}
void TMainForm::ClipSlotRefrCurrentFrame(const TVideoItem* Clip) {
  if (TPlayerContext* S = SlotOf(FFPlayers, Clip)) S->RefrCurrentFrame();
}
// Slots refer to their clip by pointer, as the comparison in SlotOf shows, so this has to come
// before the clip is deleted.
void TMainForm::ClipSlotRelease(const TVideoItem* Clip) {
  if (FFPlayers) FFPlayers->StopSlotsHolding(Clip);
}
void TMainForm::SetTimerViewEnabled(bool Value) {
  if (TimerView) TimerView->SetEnabled(Value);
}
void TMainForm::SetUpdatePosition() { FUpdatePosition = true; }
