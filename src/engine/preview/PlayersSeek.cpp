// TPlayers: seeking. A request records the target and restarts the 100 ms seek timer (or runs the
// seek at once when the caller waits for it); the timer's run finds the item, opens it in the main
// slot when that holds another, seeks the player, reports the position and prepares the next slot.
// Requests of other threads only record the target; the seek thread hands its requests to the
// user-interface thread by posting them.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>

#include "engine/preview/Players.h"
#include "engine/preview/PlayersInternal.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "platform/base/MainThread.h"
#include "platform/media/FFPlayer.h"

namespace {

TFFPlayer* SeekPackOf(TPlayerCustom* Player) {
  auto* New = dynamic_cast<TPlayerNew*>(Player);
  return New ? New->Pack() : nullptr;
}

}  // namespace

// ---- Waits of the user-interface thread ----

void TPlayers::WaitStep() {
  ProcessPendingMessages();
  QAbstractEventDispatcher* Dispatcher = QCoreApplication::instance() && IsMainThread()
                                             ? QAbstractEventDispatcher::instance()
                                             : nullptr;
  if (!Dispatcher) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return;
  }
  // Blocks until the next event, at most 2 ms (the timer's own event ends the wait).
  QTimer Limit;
  Limit.setSingleShot(true);
  Limit.start(2);
  Dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

int64_t TPlayers::SeekNowMs() const {
  if (SeekClockMs) return SeekClockMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- Requests ----

void TPlayers::RequestTimerSeekDisable() {
  FSeekDisablePending = true;
  PostCall([this] {
    if (FSeekDisablePending.exchange(false)) FTimerSeek->stop();
  });
}

void TPlayers::PostCall(std::function<void()> Call) { PostToMainThread(FPostContext.get(), std::move(Call)); }

void TPlayers::Seek(int64_t APTS, bool AWaitForSeekEnd, bool APrepareNextPlayer) {
  const bool Ui = IsMainThread();
  if (SeekLock.load()) {
    if (Ui)
      FTimerSeek->stop();
    else
      RequestTimerSeekDisable();
    return;
  }
  if (StoryboardCount() == 0) return;
  FSeekPosition = APTS;
  FPrepareNextPlayer = APrepareNextPlayer;
  if (!Ui) return;  // a running seek sees the new target when it ends
  if (AWaitForSeekEnd) {
    SeekAbort(true);
    // The abort ends the seeks before this one and their requests: this one still prepares the
    // next slot when asked to, so that a time inside a transition shows the clip coming in too.
    FPrepareNextPlayer = APrepareNextPlayer;
    FTimerSeek->stop();
    TimerSeekTimer();
    return;
  }
  FTimerSeek->stop();
  const int32_t Index = GetFrameIndexFromPTS(APTS);
  // A seek inside the clip shown (a new frame size, the cursor moved within it) leaves a chosen
  // overlay layer chosen; a seek into another clip selects that clip.
  const bool LayerChosen =
      FTimeLine && (FTimeLine->LayerLayers().LastSelectIndex() >= 0 || FTimeLine->LayerVideoLayers().LastSelectIndex() >= 0);
  if (Index != -1 && FTimeLine && Index != FTimeLine->FrameIndex() && !(LayerChosen && Index == FFilePlayIndex.load())) {
    FTimeLine->SelectFrame(Index, false, true);
    FFilePlayIndex = Index;
    RaiseChangeFilePlayIndex(Index);
  }
  FSeekDisablePending = false;
  FTimerSeek->start();
}

bool TPlayers::RunPendingSeek() {
  if (!IsMainThread() || !FTimerSeek->isActive() || FSeekDisablePending.load() || SeekLock.load() ||
      StoryboardCount() == 0)
    return false;
  FTimerSeek->stop();
  TimerSeekTimer();
  return true;
}

void TPlayers::SeekAbort(bool AWait) {
  if (FSeekAbortFlag.exchange(true)) return;
  ++FSetSeekAborts;
  try {
    PlayersLogW(QStringLiteral("TPlayers.SeekAbort bgn  [AWait=") + (AWait ? QStringLiteral("1") : QStringLiteral("0")) +
                QLatin1Char(']'));
    const bool Ui = IsMainThread();
    if (Ui)
      FTimerSeek->stop();
    else
      RequestTimerSeekDisable();
    FPrepareNextPlayer = false;
    if (FSeekTherad) FSeekTherad->ClearRequest();
    for (auto& Slot : _FFPlayers) {
      TPlayerCustom* P = Slot->FPlayer();
      if (!P || !P->Seeking()) continue;
      P->SeekAbort();
      if (AWait && Ui)
        while (P->Seeking() && !ProgramClosing.load()) WaitStep();
    }
    PlayersLogW(QStringLiteral("TPlayers.SeekAbort end"));
  } catch (...) {
  }
  FSeekAbortFlag = false;
}

bool TPlayers::Seeking(bool ATimerTag) {
  if (ATimerTag && FTimerSeekTag.load() == 1) return true;
  for (auto& Slot : _FFPlayers) {
    TPlayerCustom* P = Slot->FPlayer();
    if (!P || !P->Seeking()) continue;
    TFFPlayer* Pack = SeekPackOf(P);
    if (!Pack || Pack->SeekRequestPending() || Pack->ExactSeekRunning()) return true;
    Pack->ResetSeekingFlag();
  }
  return false;
}

void TPlayers::CallOnPosition() {
  const TCallOnPositionRec R = FCallOnPositionRec;
  if (!R.Player) return;
  if (R.TpCall == 0) {
    if (const auto Handler = R.Player->OnPosition()) {
      TObject* Pack = PlayersPackOf(R.Player);
      Handler(Pack ? Pack : R.Player, R.PTS);
    }
  } else {
    PlayerPositionEvent(R.Player, R.PTS);
  }
}

void TPlayers::DoAfterSeek() {
  if (OnAfterSeek) OnAfterSeek(this);
}

// ---- The seek timer's run ----

// What a run carries from step to step.
struct TPlayers::TSeekRun {
  TPlayerCustom* PositionPlayer = nullptr;  // the player of the closing position call
  bool PlayingBefore = false;
  bool HasTarget = false;
  int64_t Target = 0;
  int64_t StartPosition = 0;
  bool LeaveHandler = false;  // ProgramClosing: the closing steps only
  bool GaveUp = false;        // the run gave its player's seek up itself (a seek that did not end)
  uint32_t SetAborts = 0;     // the set's aborts counted as the run began
};

void TPlayers::TimerSeekTimer() {
  try {
    if (FSeekDisablePending.exchange(false)) {
      FTimerSeek->stop();
      return;
    }
    TPlayerContext* MainSlot = MainPlayerContext();
    if (FIsBusy || (MainSlot && MainSlot->OpenVideoFlag())) {
      FTimerSeek->stop();
      FTimerSeek->start();
      return;
    }
    if (FTimerSeekTag.load() > 0) {
      FTimerSeek->stop();
      FTimerSeek->start();
      return;
    }
    TSeekRun Run;
    // Held from the run's pause of a playing set until the set plays on (or the run fails).
    struct THoldPlay {
      std::atomic<int32_t>* Count = nullptr;
      ~THoldPlay() {
        if (Count) --*Count;
      }
    } HoldPlay;
    Run.StartPosition = FSeekPosition.load();
    Run.SetAborts = FSetSeekAborts.load();
    const uint32_t RequestsBefore = FPlayRequests.load();
    FTimerSeekTag = 1;
    FTimerSeek->stop();
    try {
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer bgn"));
      Run.PlayingBefore = FPlaying.load();
      if (Run.PlayingBefore) {
        ++FSeekRunsHoldingPlay;
        HoldPlay.Count = &FSeekRunsHoldingPlay;
        PlayersPause();
      }
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer PlayersPause ok"));
      PlayersLogW(QStringLiteral("Players: FrameCutIndex = %1").arg(FrameCutIndex.load()));
      RunSeekSteps(Run);
      // The end of every way out of the seek steps.
      if (!FStop.load() && !FSeekAbortFlag.load()) FPrepareNextPlayer = true;
      FTimerSeekTag = 0;
      if (Run.PositionPlayer) {
        FCallOnPositionRec.TpCall = 1;
        FCallOnPositionRec.Player = Run.PositionPlayer;
        if (Run.HasTarget) FCallOnPositionRec.PTS = Run.Target;
        if (!FSeekTherad->StartSeekState()) CallOnPosition();
      }
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer TimerSeek.Tag:=0"));
      if ((!FStop.load() || FSeekAbortFlag.load()) && !TimerSeekEnabled() && OnAfterSeek) DoAfterSeek();
    } catch (...) {
      FTimerSeek->start();
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer Except"));
    }
    FTimerSeekTag = 0;
    if (FSeekPosition.load() != Run.StartPosition) FTimerSeek->start();
    ForcedSeek = false;
    // A pause asked while the run's end steps ran (a click, the position bar) holds; so does a
    // play asked during the run.
    const bool Plays = FPlayRequests.load() != RequestsBefore ? FLastRequestPlays.load() : Run.PlayingBefore;
    FPlaying = Plays;
    if (!TimerSeekEnabled() && !FStop.load() && Plays) Resume();
    PlayersLogW(QStringLiteral("Players: TimerSeekTimer end"));
  } catch (...) {
    FTimerSeekTag = 0;
    FTimerSeek->start();
  }
}

void TPlayers::RunSeekSteps(TSeekRun& Run) {
  const int64_t Position = FSeekPosition.load();
  const int32_t Count = StoryboardCount();
  const int32_t Cut = FrameCutIndex.load();
  int32_t Found = -1;
  for (int32_t i = Cut < 0 ? 0 : Cut; i < Count; ++i) {
    if (TimerSeekEnabled() || FStop.load()) return;
    const TVideoItem* Item = ItemAt(i);
    if (!Item) continue;
    const double Speed = EffectiveSpeed(Item->UpdateVideo.SpeedVideo);
    const double Span = double(PlayersItemEnd(*Item) - PlayersItemStart(*Item));
    if (Item->time_offset_us + Span * 1000 / Speed > double(Position) || i == Count - 1 || i == Cut) {
      Found = i;
      break;
    }
  }
  if (Found < 0) return;
  TVideoItem* Item = ItemAt(Found);
  const TPoint Fit = ItemFit(*Item, true);
  TPlayerContext* MainSlot = MainPlayerContext();
  if (!MainSlot) return;
  TPlayerCustom* Player = MainSlot->FPlayer();
  Run.PositionPlayer = Player;
  const TPlayerCustom::TPlayStateEvent KeptState = Player->OnState();
  const TPlayerCustom::TPositionEvent KeptPosition = Player->OnPosition();
  const TPlayerCustom::TFileOpenEvent KeptOpen = Player->OnFileOpen();
  MainSlot->SetWidth(FFrameWidth.load());
  MainSlot->SetHeight(FFrameHeight.load());
  bool Opened = true, Needed = false;
  const TVideoItem* Held = MainSlot->VideoItem();
  const bool Holds = FFilePlayIndex.load() == Found && MainSlot->IndexVideo() == Found && Held &&
                     Held->ID() == Item->ID() && Player->FileName() == PlayersItemFile(*Item) &&
                     Player->PlayState() != psStop;
  if (!Holds) {
    Needed = true;
    if (Player->Seeking()) {
      Player->SeekAbort();
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer wait seeking bgn"));
      try {
        while (Player->Seeking() && !ProgramClosing.load()) WaitStep();
      } catch (...) {
        PlayersLogW(QStringLiteral("Players: Player.Seeking except -> break"));
      }
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer wait seeking end"));
    }
    if (SeekLock.load() || FSeekAbortFlag.load() || FStop.load()) {
      Opened = false;
    } else {
      if (!Item || Found >= StoryboardCount() || ProgramClosing.load()) return;
      bool Ok = false;
      try {
        Ok = MainSlot->OpenFile(Item, Found, Fit.X, Fit.Y);
      } catch (...) {
        FTimerSeek->start();
        return;
      }
      if (!Ok) {
        if (Found < StoryboardCount()) FTimerSeek->start();
        return;
      }
      if (MainSlot->IndexVideo() < 0) {
        if (Found >= StoryboardCount()) return;
        PlayersLogW(QStringLiteral("OpenFile error i = %1[IndexVideo = %2] FTimeLine.FrameList.Count = %3 res = 1")
                        .arg(Found)
                        .arg(MainSlot->IndexVideo())
                        .arg(StoryboardCount()));
      }
    }
  }
  if (!Opened) {
    PlayersLogW(QStringLiteral("Players: TimerSeekTimer error seeking [1]"));
    FMainPlayerIndex = (FMainPlayerIndex.load() + 1) % 3;
    FTimerSeek->start();
    return;
  }
  if (FFilePlayIndex.load() != Found && !TimerSeekEnabled() && FTimeLine && FTimeLine->FrameIndex() != Found) {
    FFilePlayIndex = Found;
    RaiseChangeFilePlayIndex(Found);
  }
  Player = MainSlot->FPlayer();
  Run.PositionPlayer = Player;
  Player->SetOnState(KeptState);
  Player->SetOnPosition(KeptPosition);
  Player->SetOnFileOpen(KeptOpen);
  const double Speed = EffectiveSpeed(Item->UpdateVideo.SpeedVideo);
  int64_t Target = PlayersTrunc64(double(Position - Item->time_offset_us) * Speed) +
                   PlayersItemStart(*Item) * 1000;
  if (Item->TypeItem == tiVideo) Target = std::min<int64_t>(Target, Item->Duration * 1000);
  Target = std::max<int64_t>(Target, 0);
  Run.Target = Target;
  Run.HasTarget = true;
  SeekPlayerSteps(Run, *MainSlot, Player, Needed);
  // The end of the player's seek, on every way out of it.
  Player->SetPlaybackSpeed(Speed);
  if (TDecoderCustom* D = Player->Decoder())
    Player->SetSyncType(Player->PlaybackSpeed() == 1.0 && D->AudioStreamCount() > 0 ? stAudio : stExternal);
  FFilePlayIndex = Found;
  if (!Run.LeaveHandler && !TimerSeekEnabled() && FPrepareNextPlayer.load() && FSeekPosition.load() == Run.StartPosition) {
    PrepareNextPlayer();
    FrameCutIndex = -1;
  }
}

void TPlayers::SeekPlayerSteps(TSeekRun& Run, TPlayerContext& MainSlot, TPlayerCustom* Player, bool Opened) {
  const int64_t Target = Run.Target;
  Player->SetPlaybackSpeed(1.0);
  Player->SetSyncType(stAudio);
  MainSlot.SetCurrentPTS(Target);
  MainSlot.Frame(MainSlot.IdxFramePlay()).PTS = Target;
  if (!(Target <= 0 && Opened && !ForcedSeek.load())) {
    MainSlot.ClearFrames(FPlxViewColor.load());
    if (Player->Seeking()) {
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer wait seeking bgn [2]"));
      Player->SeekAbort();
      try {
        while (Player->Seeking()) {
          if (ProgramClosing.load()) {
            Run.LeaveHandler = true;
            return;
          }
          WaitStep();
        }
      } catch (...) {
        PlayersLogW(QStringLiteral("Players: Player.Seeking except -> exit"));
      }
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer wait seeking end [2]"));
    }
    if (Player->PlayState() == psStop) {
      FTimerSeek->start();
      PlayersLogW(QStringLiteral("Players: Player.PlayState = psStop -> exit"));
      return;
    }
    PlayersLogW(QStringLiteral("Players: TimerSeekTimer 1 - ") + Player->ClassName());
    try {
      Player->Seek(Target, TSeekFlags{sfBackward}, false);
    } catch (...) {
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer exception"));
    }
    FSeekRuns.fetch_add(1);
    PlayersLogW(QStringLiteral("Players: TimerSeekTimer 2-1"));
    if (!WaitRunSeek(Run, MainSlot, Player)) return;
    PlayersLogW(QStringLiteral("Players: TimerSeekTimer 2-2"));
    if (TimerSeekEnabled() || FStop.load() || FSeekAbortFlag.load()) return;
    // The player's seek given up behind the set's back (the canvas's realign aborts it), not by the run
    // nor by the set's SeekAbort: the frame on show is the one from before, and its time is not the
    // target. The run starts again.
    if (TFFPlayer* Own = SeekPackOf(Player);
        Own && !Run.GaveUp && FSetSeekAborts.load() == Run.SetAborts && Own->SeekGivenUp()) {
      PlayersLogW(QStringLiteral("Players: TimerSeekTimer seek given up -> again"));
      FTimerSeek->start();
      return;
    }
  }
  const int64_t Cur = Player->CurrentPTS();
  MainSlot.SetCurrentPTS(Cur == PlayersNoPTS ? Target : std::max<int64_t>(0, Cur));
  PlayersLogW(QStringLiteral("Players: TimerSeekTimer 3"));
  if (Player->Paused() && Player->OnPosition() && !FSeekTherad->StartSeekState()) {
    FCallOnPositionRec.TpCall = 0;
    FCallOnPositionRec.Player = Player;
    FCallOnPositionRec.PTS = MainSlot.CurrentPTS();
    CallOnPosition();
  }
}

bool TPlayers::WaitRunSeek(TSeekRun& Run, TPlayerContext& MainSlot, TPlayerCustom* Player) {
  int64_t Began = SeekNowMs();
  try {
    while (Player->Seeking()) {
      if (ProgramClosing.load()) {
        Run.LeaveHandler = true;
        return false;
      }
      if (TimerSeekEnabled() || FStop.load() || FSeekAbortFlag.load()) {
        PlayersLogW(QStringLiteral("Players: Player.SeekAbort, Exit"));
        Player->SeekAbort();
        return false;
      }
      TFFPlayer* Pack = SeekPackOf(MainSlot.FPlayer());
      if (Pack && Pack->SeekAbortPending()) {
        FTimerSeek->start();
        return false;
      }
      if (SeekNowMs() - Began > 15000) {
        TFFPlayer* Own = SeekPackOf(Player);
        if (Own && Own->VideoState() && !Own->SeekRequestPending() && !Own->SeekAbortPending()) {
          // A seek that does not end is given up once; the wait then starts again.
          Player->SeekAbort();
          Run.GaveUp = true;
          Began = SeekNowMs();
          continue;
        }
        PlayersLogW(QStringLiteral("Players: TimerSeekTimer timeout [1]"));
        Run.GaveUp = true;
        if (!Own) return true;
        if (!Own->VideoState()) {
          PlayersLogW(QStringLiteral("ivs = nil"));
          MainSlot.FPlayer()->Stop(false);
          FMainPlayerIndex = (FMainPlayerIndex.load() + 1) % 3;
          FTimerSeek->start();
          return false;
        }
        const bool Pending = Own->SeekRequestPending();
        PlayersLogW(QStringLiteral("ivs.seek_req = %1").arg(Pending ? 1 : 0));
        if (Pending) {
          Player->SeekAbort();
          try {
            while (Player->Seeking() && !ProgramClosing.load()) WaitStep();
          } catch (...) {
            PlayersLogW(QStringLiteral("Players: Player.Seeking except -> exit"));
          }
          PlayersLogW(QStringLiteral("Players: TimerSeekTimer -> Player.Seek [sfAny] "));
          Player->Seek(Run.Target, TSeekFlags{sfAny}, true);
          PlayersLogW(QStringLiteral("Players: TimerSeekTimer Player.Seek [sfAny] ok"));
        } else {
          PlayersLogW(QStringLiteral("Players: Player.SeekAbort - Break"));
          Player->SeekAbort();
        }
        return true;
      }
      WaitStep();
    }
  } catch (...) {
    PlayersLogW(QStringLiteral("Players: exception 2-1"));
  }
  return true;
}

// ---- Frame-exact positioning of the main slot ----

void TPlayers::MainPlayerSeek(int64_t APTS) {
  if (FIsBusy) return;
  PlayersLogW(QStringLiteral("TPlayers.MainPlayerSeek bgn"));
  FIsBusy = true;
  FIsBusyStr = QStringLiteral("MainPlayerSeek");
  try {
    TPlayerContext* Slot = MainPlayerContext();
    TPlayerCustom* Player = Slot ? Slot->FPlayer() : nullptr;
    const int32_t File = FFilePlayIndex.load();
    TVideoItem* Item = ItemAt(File);
    if (Player && Item) {
      const int64_t Lead = PlayersFrameLead(*Item);
      const int64_t Target = std::max<int64_t>(0, APTS - Lead);
      const double Speed = Player->PlaybackSpeed();
      Player->SetPlaybackSpeed(1.0);
      Player->SetSyncType(stAudio);
      const int64_t Cur = Player->CurrentPTS();
      if (Cur != PlayersNoPTS && Target < Cur && Cur > 0) {
        Player->Stop(false);
        Slot->OpenFile(Item, File, FFrameWidth.load(), FFrameHeight.load());
        Player = Slot->FPlayer();
      }
      Slot->ClearFrames(FPlxViewColor.load());
      Slot->Frame(Slot->IdxFramePlay()).PTS = Target;
      const auto SeekAndStep = [&] {
        Player->Seek(Target, TSeekFlags{sfBackward}, true);
        while (!TimerSeekEnabled() && !FStop.load()) {
          const int64_t Now = Player->CurrentPTS();
          if (Now == PlayersNoPTS || Now + Lead > Target) break;
          Player->StepToNextFrame();
          WaitStep();
          // At the last frame a step no longer moves: the target lies past the end.
          if (Player->CurrentPTS() == Now) break;
        }
      };
      SeekAndStep();
      if (Player->CurrentPTS() != PlayersNoPTS && Player->CurrentPTS() > Target) SeekAndStep();
      if (!TimerSeekEnabled() && !FStop.load()) {
        InitCurentFrame();
        Slot->Frame(Slot->IdxFramePlay()).PTS = Target;
      }
      Player->SetPlaybackSpeed(Speed);
      TDecoderCustom* D = Player->Decoder();
      Player->SetSyncType(Speed == 1.0 && D && D->AudioStreamCount() > 0 ? stAudio : stExternal);
    }
  } catch (...) {
  }
  FIsBusy = false;
  FIsBusyStr.clear();
  PlayersLogW(QStringLiteral("TPlayers.MainPlayerSeek end"));
}

// ---- The seek thread ----

void TSeekTherad::StartSeek(int64_t APTS, bool AWaitForSeekEnd, bool APrepareNextPlayer) {
  (void)AWaitForSeekEnd;
  if (IsMainThread()) {
    Players->FTimerSeek->stop();
    Players->SeekAbort(true);
  } else {
    Players->RequestTimerSeekDisable();
    Players->SeekAbort(false);
  }
  FSeekPosition = APTS;
  FWait = true;
  FPrepareNextPlayer = APrepareNextPlayer;
  FStartSeek = true;
  Players->PostCall([this] { Execute(); });
}

void TSeekTherad::Execute() {
  try {
    if (FStop.load() || !FStartSeek.load()) return;
    if (Players->TimerSeekEnabled()) {
      FStartSeek = false;
      return;
    }
    if (Players->TimerSeekTag() != 0) {
      // A run is on: the request waits for its end.
      QTimer::singleShot(5, Players->FPostContext.get(), [this] { Execute(); });
      return;
    }
    FStartSeek = false;
    FRuns.fetch_add(1);
    Players->Seek(FSeekPosition.load(), FWait.load(), FPrepareNextPlayer.load());
  } catch (...) {
  }
}
