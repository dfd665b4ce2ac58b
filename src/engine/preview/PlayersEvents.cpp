// TPlayers: playback control (pause, resume, stop) and the handlers of the players' events: position
// reports driving the closing transition and the end of an item, state changes, opened files, decoded
// frames filling the slots' rings and failed opens.
#include <QHash>
#include <QTimer>

#include "engine/preview/Players.h"
#include "engine/preview/PlayersInternal.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "foundation/Consts.h"
#include "platform/media/FFPlayer.h"

namespace {

// Steers playback over the three slots and reacts to what their players report. FPlaying holds
// whether playback is wanted, which can differ from a player's own state during a seek or while
// the next slot is not ready. Position reports of the main player drive the progress of the
// closing transition, start the next slot's player inside it and switch players at the end of the
// item. State reports cover a player that ends by itself, and decoded pictures are passed into the
// ring of the slot they came from. Handlers return early once FStop is set where a late report
// could disturb the slots.
bool EventsRunning(TPlayerCustom* P) {
  const TPlayState S = P->PlayState();
  return S == psPlay || S == psResume;
}

// The closing transition of an item, microseconds of its source: end E, start T, length L.
struct TEventsTransition {
  int64_t E = 0;
  int64_t T = 0;
  double L = 0;
  bool Has = false;
};

// The transition lasts in playing time while positions are in source time, hence the factor Speed.
// An end of 10000 ms, a duration of 2000 ms and speed 2 give T = 6000000, L = 4000000 and E =
// 10000000. Has also protects the division by L.
TEventsTransition EventsTransitionOf(const TVideoItem& Item) {
  TEventsTransition R;
  const double Speed = EffectiveSpeed(Item.UpdateVideo.SpeedVideo);
  const int64_t End = PlayersItemEnd(Item);
  R.E = End * 1000;
  R.T = (End - PlayersTrunc64(Item.Transition.Duration * Speed)) * 1000;
  R.L = double(Item.Transition.Duration) * 1000 * Speed;
  R.Has = Item.Transition.Duration > 0 && R.L > 0;
  return R;
}

}  // namespace

// ---- Playback control ----

void TPlayers::Pause() {
  // The exchange tells whether playback was wanted until now, so a repeated Pause does not report
  // the state again.
  const bool PlayingBefore = FPlaying.exchange(false);
  FLastRequestPlays = false;
  ++FPlayRequests;
  // A QTimer must be stopped from the thread it lives in.
  OnUiThread([this] { FTimerPlay->stop(); });
  PlayersPause();
  if (PlayingBefore && OnState) {
    if (TPlayerCustom* Main = MainPlayer()) {
      TObject* Pack = PlayersPackOf(Main);
      OnState(Pack ? Pack : Main, Main->PlayState());
    }
  }
  Set8087CW(Saved8087CW);
}

void TPlayers::PlayersPause() {
  // The main player is paused first; the loop then skips it, and other paused ones, by their
  // state.
  if (TPlayerCustom* Main = MainPlayer()) Main->Pause();
  for (auto& Slot : _FFPlayers)
    if (TPlayerCustom* P = Slot->FPlayer(); P && !P->Paused()) P->Pause();
}

void TPlayers::Resume() {
  const int32_t File = FFilePlayIndex.load();
  if (File < 0 || FMainPlayerIndex.load() < 0) return;
  if (FTimerSeekTag.load() == 1) {
    FPlaying = true;  // the seek resumes playback when it ends
    FLastRequestPlays = true;
    ++FPlayRequests;
    return;
  }
  TVideoItem* Item = ItemAt(File);
  TPlayerContext* MainSlot = MainPlayerContext();
  TPlayerCustom* Main = MainPlayer();
  if (!Item || !Main || !MainSlot) return;
  const double Speed = EffectiveSpeed(Item->UpdateVideo.SpeedVideo);
  if (Main->PlaybackSpeed() != Speed) {
    Main->SetPlaybackSpeed(Speed);
    // A video at normal speed with sound follows its audio clock; at another speed, or without
    // sound, it follows the external clock. Other kinds of item keep the sync type they have.
    if (Item->TypeItem == tiVideo)
      Main->SetSyncType(Main->PlaybackSpeed() == 1.0 && static_cast<TVideoItemFile*>(Item)->AudioStreamCount() > 0
                            ? stAudio
                            : stExternal);
  }
  const int64_t End = PlayersItemEnd(*Item);
  const int64_t Pos = std::max<int64_t>(0, Main->CurrentPTS());
  // A position beyond the item's end starts nothing and leaves FPlaying as it was.
  if (Pos > End * 1000) return;
  PreparePlayers();
  FPlaying = true;
  if (MainSlot->IndexVideo() >= 0) {
    Main->SetMute(Item->Mute || FMute.load());
    if (!Main->Mute()) Main->SetAudioVolume(ItemPlayerVolume(File, Main));
  }
  if (Pos >= (End - Item->Transition.Duration) * 1000) {
    // Inside the closing transition the next item plays along with the main one, starting at
    // volume 0. If its slot is not ready yet, PlayerPositionEvent resumes it later.
    if (TPlayerContext* Next = GetNextPlayerContext()) {
      TPlayerCustom* NP = Next->FPlayer();
      NP->SetMute(false);
      NP->SetAudioVolume(0);
      if (Next->isReady()) {
        NP->SetMute(FMute.load());
        NP->Resume();
      }
    }
  }
  // The timer is a second try: if the main player is still paused when it fires, TimerPlayTimer
  // resumes it again.
  OnUiThread([this] { FTimerPlay->start(); });
  if (OnBeforePlay) OnBeforePlay(this);
  Main->Resume();
}

void TPlayers::TimerPlayTimer() {
  // Stopped on its first tick, so each start gives one retry. FPlaying is tested because a Pause
  // may have come in the meantime.
  FTimerPlay->stop();
  TPlayerCustom* Main = MainPlayer();
  if (Main && Main->Paused() && FPlaying.load()) {
    Main->SetMute(FMute.load());
    Main->Resume();
  }
}

void TPlayers::Stop() {
  // The flag goes up first, so position reports and decoded pictures that arrive during the rest
  // are ignored. The slots' players are not stopped here, only their loads are abandoned.
  FStop = true;
  if (FSeekTherad) FSeekTherad->Stop();
  OnUiThread([this] { FTimerPlay->stop(); });
  TimerSeekDisable();
  for (auto& Slot : _FFPlayers) Slot->AbandonLoad();
}

void TPlayers::PlayersStop(bool AWait, bool ExceptMainOne) {
  const int32_t Main = FMainPlayerIndex.load();
  for (int32_t i = 0; i < 3; ++i) {
    TPlayerContext& Slot = *_FFPlayers[size_t(i)];
    TPlayerCustom* P = Slot.FPlayer();
    if (!P || P->PlayState() == psStop || (ExceptMainOne && i == Main)) continue;
    Slot.Stop(AWait);
  }
  // The play index is cleared also when the main slot was left running.
  FFilePlayIndex = -1;
}

void TPlayers::StopSlotsHolding(const TVideoItem* Item) {
  if (!Item) return;
  for (auto& Slot : _FFPlayers)
    if (Slot->VideoItem() == Item) Slot->Stop(true);
}

// Brings the slots back in line with the storyboard after its items changed. A slot whose item was
// moved follows it, and one whose item is gone is stopped. Returns true when the main slot was
// stopped, and then no item counts as played.
bool TPlayers::StopStraySlots() {
  bool MainStopped = false;
  const int32_t Main = FMainPlayerIndex.load();
  // The storyboard's items by address, made only when a slot's item is not at its index.
  QHash<const TVideoItem*, int32_t> At;
  const auto IndexOf = [&](const TVideoItem* Item) {
    // Filled from the last index down, and a later insert replaces an earlier one, so an item
    // found twice gets its lowest index.
    if (At.isEmpty())
      for (int32_t i = StoryboardCount() - 1; i >= 0; --i)
        if (const TVideoItem* V = ItemAt(i)) At.insert(V, i);
    return At.value(Item, -1);
  };
  for (int32_t i = 0; i < 3; ++i) {
    TPlayerContext& Slot = *_FFPlayers[size_t(i)];
    const TVideoItem* Held = Slot.VideoItem();
    const int32_t Index = Slot.IndexVideo();
    if (!Held && Index < 0) continue;
    // The item is still at its index, so the slot needs no change.
    if (Held && ItemAt(Index) == Held) continue;
    // An item that only moved keeps its open player: stopping one waits for its threads and its
    // sound device, and the seek that follows would open the same file again.
    if (const int32_t To = Held && Index >= 0 && !Slot.isOpening() ? IndexOf(Held) : -1; To >= 0) {
      bool Taken = false;
      // Two slots must not stand for the same index, so a slot whose target is already held by
      // another is stopped instead.
      for (int32_t k = 0; k < 3; ++k) Taken = Taken || (k != i && _FFPlayers[size_t(k)]->IndexVideo() == To);
      if (!Taken) {
        Slot.FollowItemTo(To);
        // If the main slot's item moved from index 3 to 5, the play index goes to 5 with it, and
        // playback continues undisturbed.
        if (i == Main && FFilePlayIndex.load() == Index) FFilePlayIndex = To;
        continue;
      }
    }
    Slot.Stop(true);
    if (i == Main) MainStopped = true;
  }
  if (MainStopped) FFilePlayIndex = -1;
  return MainStopped;
}

// ---- The players' events ----

void TPlayers::PlayerPositionEvent(TObject* Sender, int64_t APTS) {
  // Reports are dropped while nothing is played, after Stop, with an empty storyboard and during a
  // seek, whose intermediate positions must not move the transition or switch players.
  const int32_t Count = StoryboardCount();
  if (FFilePlayIndex.load() < 0 || FMainPlayerIndex.load() < 0 || FStop.load() || Count == 0 ||
      FTimerSeekTag.load() == 1)
    return;
  const int32_t Index = FFilePlayIndex.load();
  int64_t Position = APTS;
  int64_t SlotEnd = INT64_MAX;
  if (TPlayerContext* Slot = SlotOfSender(Sender)) {
    const int32_t SlotIndex = Slot->IndexVideo();
    if (SlotIndex < 0 || SlotIndex >= Count) return;
    const TVideoItem* SlotItem = ItemAt(SlotIndex);
    if (!SlotItem) return;
    const int64_t End = PlayersItemEnd(*SlotItem);
    SlotEnd = End * 1000;
    // For a video the time of the ring frame at the play position is looked at, for other kinds
    // the reported time itself.
    const int64_t FramePTS =
        SlotItem->TypeItem == tiVideo ? Slot->Frame(Slot->IdxFramePlay()).PTS.load() : APTS;
    if ((Slot->CurrentPTS() < 1 || FramePTS < 1) && APTS >= End * 1000) {
      TPlayerCustom* P = Slot->FPlayer();
      if (FPlaying.load() && P && P->PlayState() == psPause) return;
      Position = End * 1000;  // a player that ran past the end is at the end
    }
    // While playing, a slot's time does not run backwards: after 5000000 a report of 4960000 is
    // taken as 5000000. When not playing it may go back.
    if (!FPlaying.load()) {
      Slot->SetCurrentPTS(Position);
    } else if (Slot->CurrentPTS() < Position) {
      Slot->SetCurrentPTS(Position);
    } else {
      Position = Slot->CurrentPTS();
    }
  }
  TPlayerCustom* Main = MainPlayer();
  const TVideoItem* Item = ItemAt(Index);
  // Asks for the main player at each call, because SwitchPlayer can change it before the last use.
  const auto IsMain = [&](TObject* S) { return PlayersIsPlayer(S, MainPlayer()); };
  // Reports of the other slots end here, having updated their slot's time and nothing else.
  if (!Main || !Item || !IsMain(Sender)) return;
  const TEventsTransition Tr = EventsTransitionOf(*Item);
  const int64_t FrameDuration = Main->FrameDuration();
  // Progress runs from 0 to 1 over the transition: T = 6000000, L = 4000000 and a position of
  // 7000000 give 0.25. The last frame already counts as 1, since no further report may come before
  // the end.
  if (!Tr.Has || Position < Tr.T || FLoadVideoFlag.load())
    SetProgressTransition(0);
  else if (Position + FrameDuration >= Tr.E)
    SetProgressTransition(1);
  else
    SetProgressTransition(float(double(Position - Tr.T) / Tr.L));
  if (!Main->Paused() && Position >= Tr.T && !FLoadVideoFlag.load()) {
    if (Position < Tr.E) {
      if (Index + 1 < Count && FPlaying.load()) {
        std::lock_guard<std::recursive_mutex> View(FCS_TimerView);
        TPlayerContext* Next = GetNextPlayerContext();
        if (!Next || !Next->isReady()) {
          // Playback waits in the transition until the next slot is ready.
          FWaitReadyNextPlayerFlag = true;
          // The flag is set before the pause, because PlayerStateEvent would otherwise take this
          // pause for the end of playback and clear FPlaying.
          Main->Pause();
        } else {
          FWaitReadyNextPlayerFlag = false;
          TPlayerCustom* NP = Next->FPlayer();
          // Reports keep coming during the transition, so the next player is resumed just when it
          // is found paused.
          if (FPlaying.load() && NP->Paused()) {
            NP->SetMute(FMute.load());
            NP->Resume();
          }
          SetProgressTransition(Tr.Has ? float(double(Position - Tr.T) / Tr.L) : 0.0f);
        }
      }
    } else if (Index >= 0 && Index < Count && FPlaying.load()) {
      std::lock_guard<std::recursive_mutex> View(FCS_TimerView);
      if (Tr.Has) SetProgressTransition(1);
      // After the last item playback is paused. Otherwise the next slot becomes the main one.
      if (Index + 1 >= Count) {
        Pause();
      } else {
        SwitchPlayer();
        // With a transition the new main player is usually running already; without one it is
        // started here.
        if (TPlayerCustom* NewMain = MainPlayer(); NewMain && Index + 1 < Count && !EventsRunning(NewMain)) {
          NewMain->SetMute(FMute.load());
          NewMain->Resume();
        }
      }
    }
  }
  // After a switch the sender may no longer be the main player, and then its position is not
  // passed on. The reported value does not exceed the end of the slot's item.
  if (IsMain(Sender) && OnPosition) OnPosition(Sender, std::min(Position, SlotEnd));
}

void TPlayers::PlayerStateEvent(TObject* Sender, TPlayState APlayState) {
  PlayersLogW(QStringLiteral("TPlayers.PlayerStateEvent bgn"));
  // The effect thread sleeps while its player stands, so a state change must wake it to look
  // again.
  if (TPlayerContext* Changed = SlotOfSender(Sender)) Changed->WakeEffectThread();
  try {
    try {
      TPlayerCustom* Main = MainPlayer();
      if (PlayersIsPlayer(Sender, Main)) {
        if (APlayState == psStop) {
          // A late report of a player that was opened again since changes nothing.
          TPlayerContext* Slot = SlotOfSender(Sender);
          if (!FStop.load() && Slot && Slot->FPlayer()->PlayState() == psStop)
            Slot->BlankFrames(FPlxViewColor.load(), false, "PlayerStateEvent");
        } else if (APlayState == psEnd) {
          const int32_t File = FFilePlayIndex.load();
          TPlayerContext* MainSlot = MainPlayerContext();
          const bool Follows = File >= 0 && File + 1 < StoryboardCount();
          // The end is acted on if the main slot still holds the item being played, which keeps a
          // mismatched report from skipping an item.
          if (MainSlot && MainSlot->IndexVideo() == File && Follows) {
            SwitchPlayer();
            TPlayerCustom* NewMain = MainPlayer();
            if (FPlaying.load() && NewMain && !EventsRunning(NewMain)) {
              NewMain->SetMute(FMute.load());
              NewMain->Resume();
            }
          } else if (MainSlot && MainSlot->IndexVideo() == File && !Follows && FPlaying.load()) {
            // The last item played to its end: the project ends here.
            Pause();
          }
        }
        // A pause that a seek run made while playing is no end of playback: the run resumes when
        // it ends (also after its end steps, which may handle this report), and until then the set
        // still counts as playing (the play button stays down).
        Main = MainPlayer();
        if (Main && Main->Paused() && !FWaitReadyNextPlayerFlag.load() && FTimerSeekTag.load() != 1 &&
            FSeekRunsHoldingPlay.load() == 0)
          FPlaying = false;
      }
      if (OnState) OnState(Sender, APlayState);
    } catch (const std::exception& E) {
      PlayersLogE(QStringLiteral("TPlayers.PlayerStateEvent Except: ") + QString::fromUtf8(E.what()));
      HandleRoutineException(QStringLiteral("TPlayers.PlayerStateEvent"));
    } catch (...) {
      PlayersLogE(QStringLiteral("TPlayers.PlayerStateEvent Except"));
      HandleRoutineException(QStringLiteral("TPlayers.PlayerStateEvent"));
    }
  } catch (...) {
    // A posted handler lets nothing escape.
  }
  PlayersLogW(QStringLiteral("TPlayers.PlayerStateEvent end"));
}

void TPlayers::PlayerFileOpenEvent(TObject* Sender, int64_t ADuration, int32_t AFrameWidth, int32_t AFrameHeight,
                                   int32_t& AScreenWidth, int32_t& AScreenHeight) {
  try {
    if (!dynamic_cast<TPlayerImage*>(Sender) && !dynamic_cast<TFFPlayer*>(Sender) &&
        !(Sender && Sender->ClassName() == QStringLiteral("TFFPlayer")))
      return;
    // The slot's frames are blanked for whichever slot sent the report, but just the main player's
    // open is passed on to OnFileOpen.
    if (TPlayerContext* Slot = SlotOfSender(Sender)) {
      // A report that comes after the open's first frame is late: that frame stays.
      if (!Slot->FramesWrittenSinceOpen()) Slot->BlankFrames(FPlxViewColor.load(), true, "PlayerFileOpenEvent");
    }
    TPlayerCustom* Main = MainPlayer();
    if (PlayersIsPlayer(Sender, Main) && OnFileOpen)
      OnFileOpen(Sender, ADuration, AFrameWidth, AFrameHeight, AScreenWidth, AScreenHeight);
  } catch (...) {
  }
}

void TPlayers::PlayerVideoHookEvent(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate) {
  if (FMainPlayerIndex.load() < 0 || FStop.load() || ABitmap.width() <= 0 || ABitmap.height() <= 0) return;
  try {
    TPlayerContext* Slot = SlotOfSender(Sender);
    if (Slot && Slot->IndexVideo() >= 0) {
      int32_t Written = -1;
      // The frame is stored first, and Written receives its place in the ring. If the listener
      // asks for an update, the same place is written again with the picture it may have changed.
      // An exception in the listener does not undo the stored frame.
      if (Slot->StoreDecodedFrame(ABitmap, APTS, Written) && OnVideoHook) {
        bool Update = false;
        try {
          OnVideoHook(Sender, ABitmap, APTS, Update);
        } catch (...) {
        }
        if (Update) Slot->RewriteFrame(Written, ABitmap, APTS);
      }
    }
  } catch (...) {
  }
  AUpdate = false;
}

// A failed open is just logged; the slots and the playing state stay as they are.
void TPlayers::PlayerOpenFailedEvent(TObject* Sender) {
  try {
    PlayersLogW(QStringLiteral("!!!  PlayerOpenFailedEvent  !!!"));
    if (auto* Pack = dynamic_cast<TFFPlayer*>(Sender))
      PlayersLogW(QStringLiteral("LastErrMsg =") + Pack->LastErrMsg());
    else if (auto* Image = dynamic_cast<TPlayerImage*>(Sender))
      PlayersLogW(QStringLiteral("LastErrMsg =") + Image->LastErrMsg());
  } catch (...) {
  }
}
