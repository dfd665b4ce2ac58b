// TPlayers: preparing the slots after the main slot (the next items opened and positioned where they
// start), handing the main slot on at an item's end, and the smaller operations that keep the slots
// in step with the set's settings.
#include <QTimer>

#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/preview/PlayersInternal.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"

// Works out an item's file, fitted picture size and seek target, and brings the player slots to
// match. The three slots form a ring counted modulo 3 from FMainPlayerIndex: PrepareNextPlayer and
// PreparePlayers ready the slots after the main one, and SwitchPlayer advances the index so that a
// readied slot becomes the main one. PrepareSlotHolds chooses between a plain seek and a new open.
// The seek waits process pending messages, so both prepare methods hold FIsBusy to keep a second
// prepare from starting inside the first.
QString PlayersItemFile(const TVideoItem& Item) {
  switch (Item.TypeItem) {
    case tiVideo: return static_cast<const TVideoItemFile&>(Item).VideoFile;
    case tiPhoto: return static_cast<const TVideoItemPhoto&>(Item).PhotoFile;
    case tiSlide: return static_cast<const TVideoItemSlide&>(Item).SlideTemplateFile;
    case tiTitle: return static_cast<const TVideoItemTitles&>(Item).TitleTemplateFile;
    default: return QString();
  }
}

namespace {

// The picture's own size before fitting. An item of another type gives 0 x 0, which ItemFit turns
// into the whole frame.
TPoint PrepareItemPicture(const TVideoItem& Item) {
  switch (Item.TypeItem) {
    case tiVideo:
      return TPoint(PlayersRound(Item.VideoSize.X), PlayersRound(Item.VideoSize.Y));
    case tiPhoto: return static_cast<const TVideoItemPhoto&>(Item).PhotoSize;
    case tiSlide: return static_cast<const TVideoItemSlide&>(Item).SlideSize;
    case tiTitle: return static_cast<const TVideoItemTitles&>(Item).TitleSize;
    default: return TPoint(0, 0);
  }
}

}  // namespace

// The frame lead of an item: one frame less one millisecond, microseconds; 0 without a frame rate.
int64_t PlayersFrameLead(const TVideoItem& Item) {
  if (Item.TypeItem != tiVideo) return 0;
  const AVRational R = static_cast<const TVideoItemFile&>(Item).FrameRate;
  if (R.num == 0 || R.den == 0) return 0;
  const double Fps = double(R.num) / R.den;
  if (!(Fps > 0)) return 0;
  // At 25 frames a second a frame lasts 40 ms, so the lead is 39 ms, or 39000 microseconds.
  return int64_t(PlayersRound(1000.0 / Fps) - 1) * 1000;
}

// Fits the picture inside the frame with its proportions kept, width first. In a 1280 x 720 frame
// a 1000 x 1000 picture first gives 1280 x 1280; that is too high, so the height becomes 720 and
// the width follows as 720.
TPoint TPlayers::ItemFit(const TVideoItem& Item, bool TitleFromFrame) const {
  const int32_t FW = FFrameWidth.load(), FH = FFrameHeight.load();
  TPoint Size = PrepareItemPicture(Item);
  // The title takes the frame's proportions in place of its own, so the fit below fills the frame
  // apart from rounding. RunSeekSteps asks for this.
  if (TitleFromFrame && Item.TypeItem == tiTitle && FH > 0) Size.X = PlayersRound(double(Size.Y) / FH * FW);
  if (Size.X <= 0 || Size.Y <= 0) return TPoint(FW, FH);
  int32_t W = FW;
  int32_t H = PlayersRound(double(W) / Size.X * Size.Y);
  if (H > FH) {
    H = FH;
    W = PlayersRound(double(H) / Size.Y * Size.X);
  }
  return TPoint(W, H);
}

void TPlayers::SetupSlotPlayer(TPlayerCustom* Player, const TVideoItem& Item) {
  if (!Player) return;
  // A slot being prepared stays silent; SwitchPlayer sets the real volume when the slot becomes
  // the main one.
  Player->SetAudioVolume(0);
  const double Speed = EffectiveSpeed(Item.UpdateVideo.SpeedVideo);
  Player->SetPlaybackSpeed(Speed);
  // The audio clock drives a video only at normal speed and with an audio stream to follow;
  // otherwise the external clock does. Items that are not videos keep stAudio.
  if (Item.TypeItem == tiVideo)
    Player->SetSyncType(Item.UpdateVideo.SpeedVideo == 1.0f &&
                                static_cast<const TVideoItemFile&>(Item).AudioStreamCount() > 0
                            ? stAudio
                            : stExternal);
  else
    Player->SetSyncType(stAudio);
}

// Returns true when the seek has ended or Player is null, and false when the wait was given up.
// After false the player may not stand at the target.
bool TPlayers::WaitPlayerSeek(TPlayerCustom* Player) {
  while (Player && Player->Seeking()) {
    // Tested on each round because WaitStep processes messages, and one of them may start a newer
    // seek, stop the set or close the program.
    if (TimerSeekEnabled() || FStop.load() || FSeekAbortFlag.load() || ProgramClosing.load()) {
      Player->SeekAbort();
      return false;
    }
    WaitStep();
  }
  return true;
}

// Player must not be null. The slot's frames are cleared before the seek so that pictures of the
// old position are not left for the new one. An empty AbortText gives up without a log line.
bool TPlayers::SeekSlotAndWait(TPlayerContext& Slot, TPlayerCustom* Player, int64_t Target, const QString& AbortText) {
  Slot.ClearFrames(0);
  Player->Seek(Target, TSeekFlags{sfBackward}, false);
  if (WaitPlayerSeek(Player)) return true;
  if (!AbortText.isEmpty()) PlayersLogW(AbortText);
  return false;
}

namespace {

// The overlap of the item after the main item: the part of the main item's closing transition already
// played, microseconds. The item coming in stands that far into its own time, whether its slot held
// it already or opens it now (a seek into the transition).
int64_t PrepareOverlap(const TVideoItem* Main, TPlayerCustom* MainPlayer) {
  if (!Main || !MainPlayer) return 0;
  const double Speed = EffectiveSpeed(Main->UpdateVideo.SpeedVideo);
  const int64_t End = PlayersItemEnd(*Main);
  const int64_t Cur = MainPlayer->CurrentPTS();
  if (Cur == PlayersNoPTS) return 0;
  // Item times are in milliseconds and player times in microseconds. At speed 1, with End 10000, a
  // transition of 2000 and Cur 9500000, the transition begins at 8000 ms and the overlap is
  // 1500000.
  const int64_t V = Cur - (End - PlayersTrunc64(Main->Transition.Duration * Speed)) * 1000;
  // Before the transition V is negative and becomes 0. The inner max keeps the upper bound from
  // falling below the lower one, which std::clamp requires.
  return std::clamp<int64_t>(V, 0, std::max<int64_t>(0, Main->Transition.Duration) * 1000);
}

// Keeps a player's state and file-open handlers and clears them; puts them back when it goes.
class TPrepareHandlers {
public:
  void Keep(TPlayerCustom* P) {
    // Handlers still held for an earlier player go back first, or the assignments below would lose
    // them.
    Restore();
    FPlayer = P;
    if (!P) return;
    FState = P->OnState();
    FOpen = P->OnFileOpen();
    P->SetOnState(nullptr);
    P->SetOnFileOpen(nullptr);
  }
  // Puts them on Target (the slot's serving player now).
  void RestoreOn(TPlayerCustom* Target) {
    if (!FPlayer) return;
    try {
      if (Target) {
        Target->SetOnState(FState);
        Target->SetOnFileOpen(FOpen);
      }
    } catch (...) {
    }
    FPlayer = nullptr;
  }
  void Restore() { RestoreOn(FPlayer); }
  ~TPrepareHandlers() { Restore(); }

private:
  // Also tells whether handlers are held: null means there is nothing to put back.
  TPlayerCustom* FPlayer = nullptr;
  TPlayerCustom::TPlayStateEvent FState;
  TPlayerCustom::TFileOpenEvent FOpen;
};

// Clears the set's busy mark and logs the end on every way out.
class TPrepareBusy {
public:
  // Build it only after the busy test has passed and the mark is set; a guard built by a refused
  // call would clear the mark of the call still running. It holds references, so both variables
  // must outlive it.
  TPrepareBusy(bool& Busy, QString& BusyStr, const QString& End) : FBusy(Busy), FBusyStr(BusyStr), FEnd(End) {}
  ~TPrepareBusy() {
    FBusy = false;
    FBusyStr.clear();
    PlayersLogW(FEnd);
  }

private:
  bool& FBusy;
  QString& FBusyStr;
  QString FEnd;
};

// Whether Slot's player P is open on Item at Index as an open for the picture size Fit, in a
// preview of W x H, would leave it: then a seek is all the slot needs. The size compared is the
// one the slot was opened for, not the player's decoded picture, which is smaller than Fit for a
// source smaller than the preview (a source is never scaled up).
bool PrepareSlotHolds(const TPlayerContext& Slot, TPlayerCustom* P, const TVideoItem& Item, int32_t Index, TPoint Fit,
                      int32_t W, int32_t H) {
  // The item is compared by address, so another item object at the same index leads to a new open
  // even when the file is the same.
  return P && Slot.IndexVideo() == Index && Slot.VideoItem() == &Item && P->PlayState() != psStop &&
         P->FileName() == PlayersItemFile(Item) && Slot.FrameWidth_() == Fit.X && Slot.FrameHeight_() == Fit.Y &&
         Slot.Width() == W && Slot.Height() == H;
}

void PrepareReloadChain(TPlayerContext& Slot, const TVideoItem& Item) {
  if (TVideoEffectsManager* M = Slot.EffectsManager()) {
    // The chain is reloaded under the manager's lock, and the effect thread is woken after that
    // scope has ended, so this lock is no longer held here when it wakes.
    std::lock_guard<std::recursive_mutex> L(M->CS());
    M->LoadFromString(Item.EffectsData, true, false);
  }
  Slot.WakeEffectThread();
}

}  // namespace

void TPlayers::PrepareNextPlayer() {
  if (FIsBusy) return;
  PlayersLogW(QStringLiteral("TPlayers.PrepareNextPlayer bgn"));
  FIsBusy = true;
  FIsBusyStr = QStringLiteral("PrepareNextPlayer");
  TPrepareBusy Busy(FIsBusy, FIsBusyStr, QStringLiteral("TPlayers.PrepareNextPlayer end"));
  try {
    if (!FTimeLine) return;
    TPlayerCustom* Next = GetNextPlayer();
    const int32_t Main = FMainPlayerIndex.load();
    if (Main < 0 || Main > 2) return;
    // The ring wraps: with main slot 2 the next slot is 0.
    TPlayerContext& Slot = *_FFPlayers[size_t((Main + 1) % 3)];
    const int32_t File = FFilePlayIndex.load();
    const int32_t Index = File + 1;
    TVideoItem* Item = ItemAt(Index);
    if (!Item) return;
    // A background load of the slot gives way: this prepare takes its player.
    Slot.CancelLoad();
    const TPoint Fit = ItemFit(*Item);
    TPlayerCustom* P = Slot.FPlayer();
    SetupSlotPlayer(P, *Item);
    const int64_t Start = PlayersItemStart(*Item);
    // The overlap counts only when this slot's player is the one GetNextPlayer gives; otherwise
    // the item is prepared at its start.
    const int64_t Overlap = P == Next ? PrepareOverlap(ItemAt(File), MainPlayer()) : 0;
    int64_t Target = std::max<int64_t>(0, Start * 1000 + Overlap);  // the lead is 0 here
    if (PrepareSlotHolds(Slot, P, *Item, Index, Fit, FFrameWidth.load(), FFrameHeight.load())) {
      PlayersLogW(QStringLiteral("TPlayers.PrepareNextPlayer: Pnt A"));
      Slot.ClearFrames(0);
      P->Seek(Target, TSeekFlags{sfBackward}, false);
      PlayersLogW(QStringLiteral("TPlayers.PrepareNextPlayer: Pnt B"));
      // A seek given up is only logged here and the effects are still reloaded, while
      // PreparePlayers ends its pass in that case.
      if (!WaitPlayerSeek(P)) PlayersLogW(QStringLiteral("TPlayers.PrepareNextPlayer: while Player.Seeking break [2]"));
      PlayersLogW(QStringLiteral("TPlayers.PrepareNextPlayer: Pnt C"));
      PrepareReloadChain(Slot, *Item);
      return;
    }
    // The preview size is set before the open, and PrepareSlotHolds compares it on the next
    // prepare, so a changed preview size leads to a new open.
    Slot.SetWidth(FFrameWidth.load());
    Slot.SetHeight(FFrameHeight.load());
    TPrepareHandlers Handlers;
    Handlers.Keep(P);
    if (!Slot.OpenFile(Item, Index, Fit.X, Fit.Y)) {
      // The handlers go to the player the slot has after the open attempt, which need not be the
      // one they were taken from.
      Handlers.RestoreOn(Slot.FPlayer());
      return;
    }
    P = Slot.FPlayer();
    // The lead makes sure of the item's first frame; inside the item (an overlap) the player
    // stands on the frame of the overlap itself, as a slot that holds the item is seeked.
    Target = std::max<int64_t>(0, Start * 1000 + (Overlap > 0 ? Overlap : -PlayersFrameLead(*Item)));
    // An item that starts at 0 without an overlap needs no seek after its open. With a start of
    // 3000 ms, 25 frames a second and no overlap, the target is 3000000 - 39000 = 2961000.
    if (Start > 0 || Overlap > 0) {
      PlayersLogW(QStringLiteral("TPlayers.PrepareNextPlayer: Player.Seek"));
      SeekSlotAndWait(Slot, P, Target, QStringLiteral("TPlayers.PrepareNextPlayer: while Player.Seeking break [1]"));
      PlayersLogW(QStringLiteral("TPlayers.PrepareNextPlayer: Player.Seek ok"));
    }
    Handlers.RestoreOn(P);
  } catch (...) {
  }
}

void TPlayers::PreparePlayers() {
  if (FIsBusy) return;
  PlayersLogW(QStringLiteral("TPlayers.PreparePlayers bgn"));
  FIsBusy = true;
  FIsBusyStr = QStringLiteral("PreparePlayers");
  TPrepareBusy Busy(FIsBusy, FIsBusyStr, QStringLiteral("TPlayers.PreparePlayers end"));
  try {
    if (!FTimeLine) return;
    TPlayerCustom* Next = GetNextPlayer();
    const int32_t Main = FMainPlayerIndex.load();
    if (Main < 0 || Main > 2) return;
    const int32_t File = FFilePlayIndex.load();
    for (int32_t Step = 1; Step <= 2; ++Step) {
      // A waiting seek or a stop ends the pass before the next slot is touched.
      if (TimerSeekEnabled() || FStop.load()) return;
      const int32_t Index = File + Step;
      TVideoItem* Item = ItemAt(Index);
      if (!Item) return;
      TPlayerContext& Slot = *_FFPlayers[size_t((Main + Step) % 3)];
      Slot.CancelLoad();
      const TPoint Fit = ItemFit(*Item);
      TPlayerCustom* P = Slot.FPlayer();
      SetupSlotPlayer(P, *Item);
      const bool Holds = Slot.IndexVideo() == Index;
      // The lead stays 0 when the slot holds another index; it is worked out after the open
      // instead.
      int64_t Lead = Holds ? PlayersFrameLead(*Item) : 0;
      const int64_t Overlap = P == Next ? PrepareOverlap(ItemAt(File), MainPlayer()) : 0;
      const int64_t Start = PlayersItemStart(*Item);
      const int64_t Point = Start * 1000 + Overlap;
      const int64_t Cur = P->CurrentPTS();
      bool Aborted = false;
      TPrepareHandlers Handlers;
      // A held slot is reused only when its player already stands near the point. With Point
      // 3000000 and Lead 39000 that means 2844000 to 3039000; elsewhere the file is opened again.
      // With a lead of 0 the position must match exactly.
      if (PrepareSlotHolds(Slot, P, *Item, Index, Fit, FFrameWidth.load(), FFrameHeight.load()) &&
          Cur != PlayersNoPTS && Cur >= Point - 4 * Lead && Cur <= Point + Lead) {
        PlayersLogW(QStringLiteral("PreparePlayers: Pnt A"));
        Slot.ClearFrames(0);
        P->Seek(std::max<int64_t>(0, Point - Lead), TSeekFlags{sfBackward}, false);
        PlayersLogW(QStringLiteral("PreparePlayers: Pnt B"));
        Aborted = !WaitPlayerSeek(P);
        PlayersLogW(QStringLiteral("PreparePlayers: Pnt C"));
        if (!Aborted) PrepareReloadChain(Slot, *Item);
      } else {
        Slot.SetWidth(FFrameWidth.load());
        Slot.SetHeight(FFrameHeight.load());
        Handlers.Keep(P);
        if (!Slot.OpenFile(Item, Index, Fit.X, Fit.Y)) {
          Handlers.RestoreOn(Slot.FPlayer());
          // A failed open skips only this slot and the next step still runs, whereas a missing
          // item ends the whole pass.
          continue;
        }
        P = Slot.FPlayer();
        if (Lead == 0) Lead = PlayersFrameLead(*Item);
        if (Start > 0 || Overlap > 0) {
          PlayersLogW(QStringLiteral("PreparePlayers: Pnt 1"));
          Slot.ClearFrames(0);
          P->Seek(std::max<int64_t>(0, Overlap > 0 ? Point : Point - Lead), TSeekFlags{sfBackward}, false);
          PlayersLogW(QStringLiteral("PreparePlayers: Pnt 2"));
          // An exception in the wait leaves Aborted false, so the handlers are put back and the
          // pass goes on.
          try {
            Aborted = !WaitPlayerSeek(P);
          } catch (...) {
          }
          PlayersLogW(QStringLiteral("PreparePlayers: Pnt 3"));
        }
        Handlers.RestoreOn(P);
        PlayersLogW(QStringLiteral("PreparePlayers: Pnt 4"));
      }
      if (Aborted) {
        PlayersLogW(QStringLiteral("PreparePlayers: Exit"));
        P->SeekAbort();
        return;
      }
      PlayersLogW(QStringLiteral("PreparePlayers: > InitCurrFrame"));
      // The current frame is taken only once the seek is over.
      if (!P->Seeking()) Slot.InitCurrFrame();
      PlayersLogW(QStringLiteral("PreparePlayers: < InitCurrFrame"));
    }
  } catch (...) {
  }
}

void TPlayers::SwitchPlayer() {
  // Keeps a switch from starting inside another, for instance from a handler called below. Nothing
  // returns from within the try, so the flag is cleared at the end even after an exception.
  if (FFlagSwitch.load()) return;
  FFlagSwitch = true;
  try {
    const int32_t File = FFilePlayIndex.load();
    const int32_t Count = StoryboardCount();
    if (File >= 0) {
      // The last item has no successor, so playback pauses: with 3 items this happens at File 2.
      if (File + 1 >= Count) {
        Pause();
      } else if (TPlayerContext* OldSlot = MainPlayerContext(); OldSlot && OldSlot->IndexVideo() != File) {
        // The slot and the play index disagree, so the index is corrected from the slot and no
        // switch is made. With a seek waiting this is left alone, as the seek's run sets the index
        // itself.
        if (!TimerSeekEnabled()) {
          FFilePlayIndex = OldSlot->IndexVideo();
          RaiseChangeFilePlayIndex(FFilePlayIndex.load());
        }
      } else if (OldSlot) {
        const int32_t NewIndex = (FMainPlayerIndex.load() + 1) % 3;
        // Both indexes move before the handlers are called, so the handlers already see the new
        // main slot and item.
        FMainPlayerIndex = NewIndex;
        FFilePlayIndex = File + 1;
        TPlayerContext& NewSlot = *_FFPlayers[size_t(NewIndex)];
        // The new main slot's current frame, composed.
        int32_t Play = NewSlot.IdxFramePlay();
        // An entry without a picture is passed over for the next one in the ring, wrapping at
        // PlayersRingSize.
        if (NewSlot.Frame(Play).BmpOrig.Width() == 0 || NewSlot.Frame(Play).BmpOrig.Height() == 0)
          Play = (Play + 1) % PlayersRingSize;
        TFrameRec& F = NewSlot.Frame(Play);
        if (!F.processed.load()) {
          TFrameLock L(F, "SwitchPlayer");
          // Tested again under the lock, since another thread may have composed the frame while
          // this one waited; effects applied twice would spoil the picture.
          if (!F.processed.load()) {
            PFrameRec Rec = &F;
            NewSlot.FrameApplyEffects(Rec);
            F.processed = true;
          }
        }
        if (OnChangePlayer) OnChangePlayer(OldSlot, &NewSlot);
        RaiseChangeFilePlayIndex(FFilePlayIndex.load());
        if (TPlayerCustom* OldP = OldSlot->FPlayer()) {
          OldP->SetMute(true);
          if (!OldP->Paused()) OldP->Pause();
          OldP->SetMute(true);
        }
        const int32_t NewFile = FFilePlayIndex.load();
        TVideoItem* Item = ItemAt(NewFile);
        TPlayerCustom* NP = NewSlot.FPlayer();
        if (Item && NP) {
          NP->SetMute(Item->Mute || FMute.load());
          // Preparing left the volume at 0, so an unmuted item would stay silent without this.
          if (!NP->Mute()) NP->SetAudioVolume(ItemPlayerVolume(NewFile, NP));
        }
        RaiseChangeFilePlayIndex(NewFile);
        if (Item && NP && Item->TypeItem == tiVideo) {
          const auto& V = static_cast<const TVideoItemFile&>(*Item);
          // A player already at or past the item's end goes back to its beginning: a CutEnd of
          // 5000 ms is compared as 5000000.
          if (NP->CurrentPTS() != PlayersNoPTS && NP->CurrentPTS() >= V.CutEnd * 1000)
            NP->Seek(V.CutBegin * 1000, TSeekFlags{sfBackward}, true);
        }
        // The old main slot is now two places ahead in the ring, so it loads the item two after
        // the new one in the background. A later prepare of that slot cancels the load.
        if (TVideoItem* After = ItemAt(NewFile + 2)) {
          const TPoint Fit = ItemFit(*After);
          OldSlot->StartLoad(After, NewFile + 2, Fit.X, Fit.Y);
        }
      }
    }
  } catch (...) {
  }
  FFlagSwitch = false;
}

// ---- Small operations ----

bool TPlayers::IsReadyAllPlayers() const {
  const int32_t Count = StoryboardCount();
  if (Count == 0) return true;
  // With 2 items slots 0 and 1 must be ready; with 3 or more, all three. The slots are taken by
  // their place in the array, not counted from the main one.
  for (int32_t i = 0; i <= std::min(Count - 1, 2); ++i) {
    const TPlayerContext& Slot = *_FFPlayers[size_t(i)];
    TPlayerCustom* P = Slot.FPlayer();
    if (!Slot.isReady() || !P || P->FileName().isEmpty()) return false;
  }
  return true;
}

void TPlayers::InitCurentFrame() {
  TPlayerContext* Slot = MainPlayerContext();
  TPlayerCustom* P = Slot ? Slot->FPlayer() : nullptr;
  if (!P) return;
  const QImage Current = P->CurrentFrame();
  // Without a decoded picture the slot's frame is left as it is.
  if (Current.isNull() || Current.width() <= 0) return;
  Slot->InitCurrFrame();
}

void TPlayers::IncPlayerIndex() { SetMainPlayerIndex((FMainPlayerIndex.load() + 1) % 3); }

void TPlayers::RecreateScreen() {
  if (TPlayerContext* Slot = MainPlayerContext())
    if (TPlayerNew* New = dynamic_cast<TPlayerNew*>(Slot->FPlayer())) {
      if (const auto State = New->Pack()->VideoState()) State->force_refresh = 1;
      New->Pack()->RecreateScreen();
    }
}

void TPlayers::ResetProcessedFrames() {
  for (auto& Slot : _FFPlayers) {
    TPlayerCustom* P = Slot->FPlayer();
    // A slot that is seeking or opening a file is skipped, so its frames are not touched in the
    // middle of that work.
    if (P && !P->Seeking() && !Slot->OpenVideoFlag()) Slot->ResetProcessedFrames();
  }
}

void TPlayers::ReleaseProcessedFrames() {
  for (auto& Slot : _FFPlayers) Slot->ReleaseProcessedFrames();
}

void TPlayers::DropFramePictures() {
  for (auto& Slot : _FFPlayers) Slot->DropFramePictures();
}

void TPlayers::RemakeReleasedFrames() {
  for (auto& Slot : _FFPlayers) Slot->RemakeReleasedFrames();
}

void TPlayers::UpdateVideoFilters() {
  const int32_t FW = FFrameWidth.load(), FH = FFrameHeight.load();
  for (auto& SlotPtr : _FFPlayers) {
    // The try is inside the loop so that a failure in one slot does not keep the others from their
    // update.
    try {
      TPlayerContext& Slot = *SlotPtr;
      TPlayerCustom* P = Slot.FPlayer();
      if (!P || P->Seeking() || Slot.isOpening()) continue;
      int32_t W = FW, H = FH;
      if (const PPlayerItemCopy It = Slot.ItemCopy(); It && Slot.IndexVideo() >= 0) {
        const TPoint Src = It->OrigSize;
        if (Src.X != 0 && Src.Y != 0 && !It->BlurInfo.UseBackgroundBlur) {
          // One side keeps the frame's size and the other follows the source, without ItemFit's
          // cut back to the frame. A 1000 x 1000 source gives 1280 x 1280 in a 1280 x 720 frame.
          // With background blur or an unknown source size the full frame is kept.
          if (FW < FH)
            W = PlayersTrunc(double(FH) / Src.Y * Src.X);
          else
            H = PlayersTrunc(double(FW) / Src.X * Src.Y);
        }
      }
      Slot.FFrameWidth_ = W;
      Slot.FFrameHeight_ = H;
      // The size is stored even for a player without a file; only the filter update needs one.
      if (!P->FileName().isEmpty()) Slot.UpdateVideoFilters();
    } catch (...) {
    }
  }
}
