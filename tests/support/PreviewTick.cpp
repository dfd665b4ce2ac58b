/*
 * Runs one step of preview playback on a player set and paints the result into a bitmap. A tick
 * leaves early for seeks and switches; then, under the view lock, it decides whether the item has
 * ended, moves the ring to the player's clock, starts or holds the next player around the closing
 * transition, and composes and draws. Player times are in microseconds, item spans and transitions
 * in milliseconds. The page is first touched after the last early exit, which is why a False
 * result leaves it unchanged.
 */
#include "support/PreviewTick.h"

#include <chrono>
#include <cmath>

#include "engine/preview/Players.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/transitions/TransitionTables.h"
#include "platform/raster/ImageTransitions.h"

namespace {

bool TickPlaying(TPlayerCustom* P) {
  const TPlayState S = P->PlayState();
  return S == psPlay || S == psResume;
}

// Composes a ring frame that is not composed yet (its lock held); False when it is not decoded yet.
bool TickCompose(TPlayerContext& Slot, TFrameRec& F, double* Ms) {
  // The flag spares later ticks the work, so a frame shown twice is composed once. A width of 0
  // marks an original that is not decoded.
  if (F.processed.load()) return true;
  if (F.BmpOrig.Width() == 0) return false;
  const auto T0 = std::chrono::steady_clock::now();
  PFrameRec Rec = &F;
  Slot.FrameApplyEffects(Rec);
  F.processed = true;
  // Added and not assigned, since a transition tick can compose two frames into the same total.
  if (Ms) *Ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  return true;
}

// The volume of an item's player (0..128) at Part of its full level.
void TickVolume(TPlayerCustom* P, const TVideoItem* Item, double Part) {
  if (!P || !Item) return;
  if (Item->Mute) {
    P->SetMute(true);
    return;
  }
  // An item volume of 100 at Part 0.25 gives 25; a product above 128 is cut to 128.
  const long V = std::lround(double(Item->Volume) * Part);
  P->SetAudioVolume(int32_t(std::clamp<long>(V, 0, 128)));
}

}  // namespace

bool PreviewTick(TPlayers& Players, TBitmap32& Page, TPreviewTickInfo* Info) {
  TPreviewTickInfo Local;
  TPreviewTickInfo& I = Info ? *Info : Local;
  I = TPreviewTickInfo{};
  IStoryboard* Board = Players.TimeLine();
  const int32_t File = Players.FilePlayIndex();
  if (File < 0 || !Board || Board->FrameList().Count() == 0) return false;
  if (Players.FlagSwitch() || Players.TimerSeekTag() == 1 ||
      (Players.SeekTherad() && Players.SeekTherad()->StartSeekState()) || Players.Seeking(true))
    return false;
  std::lock_guard<std::recursive_mutex> View(Players.CS_TimerView());
  TPlayerContext* Slot = Players.MainPlayerContext();
  TPlayerCustom* Main = Players.MainPlayer();
  if (!Slot || !Main || Main->Seeking()) return false;
  TPlayerCustom* Next = Players.GetNextPlayer();
  if (Next && Next->Seeking()) return false;
  // Counted again because the first look at the list came before the lock was held.
  const int32_t Count = Board->FrameList().Count();
  if (File >= Count) return false;
  const TVideoItem* Item = Board->FrameList().GetFrame(File)->DataPointer;
  if (!Item) return false;
  I.FilePlayIndex = File;
  const int64_t ItemEnd = (Item->TypeItem == tiVideo ? static_cast<const TVideoItemFile&>(*Item).CutEnd : Item->Duration) * 1000;
  // INT64_MIN stands for no time: while the next player is missing or paused, the test on NextPTS
  // below cannot hold.
  int64_t NextPTS = INT64_MIN, TransitionEndNext = 0;
  if (Next && !Next->Paused()) {
    NextPTS = Next->CurrentPTS();
    if (File + 1 < Count) {
      const TVideoItem* After = Board->FrameList().GetFrame(File + 1)->DataPointer;
      // A video's clock starts at its own cut: with CutBegin 100 and a transition of 500 ms, the
      // transition is over at 600000.
      TransitionEndNext = After && After->TypeItem == tiVideo ? (After->CutBegin + Item->Transition.Duration) * 1000
                                                              : int64_t(Item->Transition.Duration) * 1000;
    }
  }
  const int64_t PTS = Main->CurrentPTS();
  // The item switch.
  if (Players.FrameCutIndex.load() == -1) {
    const bool Due = (PTS != INT64_MIN && PTS >= ItemEnd) || (Main->Paused() && Next && !Next->FileName().isEmpty() && !Next->Paused()) ||
                     (NextPTS != INT64_MIN && NextPTS > TransitionEndNext);
    if (Due && !Players.LoadVideoFlag()) {
      if (File + 1 >= Count) {
        if (Players.Playing()) Players.Pause();
        // After the last item the tick goes on without a next player, so the code below blends
        // towards black.
        Next = nullptr;
      } else if (Players.IsBusy()) {
        return false;
      } else {
        Players.SwitchPlayer();
        I.Switched = true;
        if (TPlayerCustom* NewMain = Players.MainPlayer(); Players.Playing() && NewMain && !TickPlaying(NewMain))
          NewMain->Resume();
        // Slot, Main and Item still mean the item just left, so the tick must end here; the next
        // one reads them afresh.
        return false;
      }
    }
  }
  if (Main->FileName().isEmpty()) return false;
  I.PlayerPTS = PTS;
  Slot->AdvancePlayFrame(PTS, 4, false, "TimerViewTimer");
  const double Speed = EffectiveSpeed(Item->UpdateVideo.SpeedVideo);
  // PTS runs in source time and the transition in played time, hence the factor Speed: an ItemEnd
  // of 2000000 with 500 ms at speed 2 gives a start of 1000000.
  const int64_t TransitionStart = ItemEnd - int64_t(std::trunc(Item->Transition.Duration * 1000.0 * Speed));
  TPlayerContext* NextSlot = Next ? Players.GetNextPlayerContext() : nullptr;
  // Waiting for the next slot.
  if (Players.WaitReadyNextPlayerFlag()) {
    if (!NextSlot && Players.Playing()) {
      Players.Pause();
      Players.SetWaitReadyNextPlayerFlag(false);
    } else if (NextSlot && NextSlot->isReady()) {
      Main->Resume();
      Next->Resume();
      Players.SetWaitReadyNextPlayerFlag(false);
    }
  }
  if (Players.Playing() && PTS >= TransitionStart && PTS < ItemEnd && Next && NextSlot && !Players.LoadVideoFlag()) {
    if (!NextSlot->isReady()) {
      // Holds the main player at this point; the waiting block above resumes both players in a
      // later tick once the slot is ready.
      Players.SetWaitReadyNextPlayerFlag(true);
      Main->Pause();
    } else if (!Main->Paused() && Next->Paused()) {
      Next->Resume();
    }
  }
  if (!Players.Playing() && Main->Paused() && Next && TickPlaying(Next)) Next->Pause();
  const int32_t FW = Players.FrameWidth(), FH = Players.FrameHeight();
  // Does not ask whether the set plays, so a paused preview shows the blend too. There is no upper
  // bound either, so a last item that has run out keeps its final picture.
  const bool TransitionPicture = Players.FrameCutIndex.load() == -1 && PTS != INT64_MIN && PTS >= TransitionStart &&
                                 (!Next || (!Next->FileName().isEmpty() && NextSlot && NextSlot->isReady()));
  const int32_t Play = Slot->IdxFramePlay();
  TFrameRec& F = Slot->Frame(Play);
  if (TransitionPicture) {
    const float P = Players.ProgressTransition();
    TickVolume(Main, Item, 1.0 - P);
    TBitmap32 Source, Destination;
    {
      TFrameLock Lock(F, "TimerViewTimer");
      if (!TickCompose(*Slot, F, &I.ComposeMs)) return false;
      // Copied so that this frame's lock is released before the next slot's frame is locked; the
      // two are not held together.
      Source.Assign(F.BmpEff);
      I.PTS = F.PTS.load();
    }
    if (Next && NextSlot) {
      if (NextSlot->IndexVideo() >= 0 && NextSlot->IndexVideo() < Count)
        TickVolume(Next, Board->FrameList().GetFrame(NextSlot->IndexVideo())->DataPointer, P);
      NextSlot->AdvancePlayFrame(Next->CurrentPTS(), -1, true, "TimerViewTimer 2");
      TFrameRec& G = NextSlot->Frame(NextSlot->IdxFramePlay());
      if (G.PTS.load() == INT64_MIN) NextSlot->InitCurrFrame();
      TFrameLock Lock(G, "TimerViewTimer 3");
      if (!TickCompose(*NextSlot, G, &I.ComposeMs)) return false;
      Destination.Assign(G.BmpEff);
    } else {
      Destination.SetSize(Source.Width(), Source.Height());
      Destination.Clear(0xFF000000u);
    }
    const int32_t Style = TransitionStyleOf(Item->Transition.Index);
    // P is a fraction and the scale belongs to the style: 0.25 with a maximum of 200 becomes 50.
    const int32_t Progress = int32_t(std::nearbyint(P * PSEffectMaxProgress(Style)));
    const auto Mask = Slot->TransitionMask();
    TBitmap32 Out;
    DrawTransition(Style, Source, Destination, Progress, Out, Mask.get());
    if (Page.Width() != FW || Page.Height() != FH) Page.SetSize(FW, FH);
    Page.Clear(0);
    Out.SetDrawMode(dmOpaque);
    Page.SetDrawMode(dmOpaque);
    // A picture wider than the page gets a negative offset and loses both edges evenly: 200 on 160
    // starts at -20.
    Page.Draw((FW - Out.Width()) / 2, (FH - Out.Height()) / 2, Out);
    if (Item->Transition.Duration > 0 && !Item->BlurInfo.UseBackgroundBlur) Page.ResetAlpha();
    I.RingIndex = Play;
    I.Transition = true;
    I.Progress = P;
    return true;
  }
  // Sets the full level again, which an earlier blend may have lowered.
  TickVolume(Main, Item, 1.0);
  // Held until the return, because the page is drawn straight from the ring frame and not from a
  // copy.
  TFrameLock Lock(F, "TimerViewTimer 4");
  if (!TickCompose(*Slot, F, &I.ComposeMs)) return false;
  if (Page.Width() != FW || Page.Height() != FH) Page.SetSize(FW, FH);
  Page.SetDrawMode(dmOpaque);
  F.BmpEff.SetDrawMode(dmOpaque);
  if (F.BmpEff.Width() == FW && F.BmpEff.Height() == FH) {
    Page.Draw(0, 0, F.BmpEff);
  } else {
    Page.Clear(0);
    Page.Draw((FW - F.BmpEff.Width()) / 2, (FH - F.BmpEff.Height()) / 2, F.BmpEff);
  }
  I.PTS = F.PTS.load();
  I.RingIndex = Play;
  return true;
}
