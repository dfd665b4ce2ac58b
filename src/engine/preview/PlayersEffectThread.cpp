// TFrameApplyEffectsTherad: the thread of a slot that composes the frames of its ring ahead of the
// view; and the slot's still composer, which composes the standing frame the view asks for.
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/preview/PlayersInternal.h"

// Composes ring frames away from the view's thread, so that the view can find them already
// processed. The slot's worker repeats Cycle while it finds work and otherwise sleeps in
// WaitForChange until Wake raises the change counter. The still composer takes one frame at a time
// on request and reports through a callback. Both hold the frame's lock while composing, mark the
// frame as processed and leave to the view the frames that LeftToView names.
std::atomic<int32_t> TFrameApplyEffectsTherad::ProcessorCountOverride{0};

namespace {

bool EffectThreadPlaying(TPlayerCustom* P) {
  if (!P) return false;
  const TPlayState S = P->PlayState();
  return S == psPlay || S == psResume;
}

bool EffectThreadPending(const TFrameRec& F) { return F.PTS.load() != PlayersNoPTS && !F.processed.load(); }

}  // namespace

TFrameApplyEffectsTherad::TFrameApplyEffectsTherad(TPlayerContext* PlayerContext, int32_t ProcessorCount)
    : FPlayerContext(PlayerContext),
      FProcessorCount(ProcessorCount > 0 ? ProcessorCount : QThread::idealThreadCount()) {
  // The thread may enter run() before the constructor returns, so what it uses must be initialised
  // by this point.
  start(QThread::IdlePriority);
}

TFrameApplyEffectsTherad::~TFrameApplyEffectsTherad() {
  Stop();
  {
    // The end of run() is seen under our own lock, so everything it did comes before what follows.
    std::unique_lock<std::mutex> L(FWakeLock);
    FWakeUp.wait(L, [&] { return FRunEnded; });
  }
  wait();
}

void TFrameApplyEffectsTherad::Stop() {
  FStop = true;
  Wake();
}

// A frame being composed is still finished; Cycle looks at the flag before it takes another one.
void TFrameApplyEffectsTherad::Pause_() {
  FPaused = true;
  Wake();
}

void TFrameApplyEffectsTherad::Resume_() {
  FPaused = false;
  Wake();
}

void TFrameApplyEffectsTherad::Wake() {
  {
    // The counter changes under the lock, so a change cannot slip in between a sleeper's test and
    // its sleep.
    std::lock_guard<std::mutex> L(FWakeLock);
    ++FChanges;
  }
  FWakeUp.notify_all();
}

uint64_t TFrameApplyEffectsTherad::Changes() const {
  std::lock_guard<std::mutex> L(FWakeLock);
  return FChanges;
}

uint64_t TFrameApplyEffectsTherad::IdleAt() const {
  std::lock_guard<std::mutex> L(FWakeLock);
  return FIdleAt;
}

// Seen must be read before looking for work. If it was 7 and a Wake during Cycle made it 8, the
// wait ends at once and the change is not lost. Returns false when the thread is to stop.
bool TFrameApplyEffectsTherad::WaitForChange(uint64_t Seen) {
  std::unique_lock<std::mutex> L(FWakeLock);
  FIdleAt = Seen;
  FWakeUp.notify_all();
  FWakeUp.wait(L, [&] { return FStop.load() || FChanges != Seen; });
  return !FStop.load();
}

void TFrameApplyEffectsTherad::run() {
  // With two processors or fewer the thread composes nothing and ends, still passing through the
  // end signal the destructor waits for.
  if (FProcessorCount <= 2) {
    FEndedAtOnce = true;
  } else {
    while (!FStop.load()) {
      const uint64_t Seen = Changes();
      bool Did = false;
      try {
        Did = Cycle();
      } catch (...) {
      }
      // An exception in Cycle counts as no work, so the thread sleeps until the next change
      // instead of failing in a tight loop.
      if (!Did && !WaitForChange(Seen)) break;
    }
  }
  std::lock_guard<std::mutex> L(FWakeLock);
  FRunEnded = true;
  FWakeUp.notify_all();  // under the lock: the destructor cannot free the variable before it returns
}

bool TFrameApplyEffectsTherad::ApplyFrameEffects(int32_t Idx) {
  TFrameRec& F = FPlayerContext->Frame(Idx);
  TFrameLock L(F, "TFrameApplyEffectsTherad.Execute");
  // Cycle tested the frame without its lock, and another thread may have composed it since, so the
  // test is repeated here.
  if (!EffectThreadPending(F) || F.BmpEff.Width() <= 0 || F.BmpEff.Height() <= 0) return false;
  PFrameRec Rec = &F;
  FPlayerContext->FrameApplyEffects(Rec);
  F.processed = true;
  FComposed.fetch_add(1);
  // The callback runs with the frame's lock still held.
  if (OnComposed) OnComposed(Idx);
  return true;
}

bool TFrameApplyEffectsTherad::LeftToView(TPlayerContext& C, TPlayerCustom* P) {
  // Frames whose chain depends on the view's time, or that draw animated layers, are the view's.
  if (auto* Image = dynamic_cast<TPlayerImage*>(P); Image && Image->LayersAnimation()) return true;
  if (TVideoEffectsManager* M = C.EffectsManager()) {
    std::lock_guard<std::recursive_mutex> L(M->CS());
    if (M->UsedDinamicEffects()) return true;
  }
  return false;
}

// Returns true if something was composed, and run() then calls again without sleeping. Normally
// one frame is done per call, so that play position and clock are read afresh for the next.
bool TFrameApplyEffectsTherad::Cycle() {
  if (FPaused.load() || FStop.load()) return false;
  TPlayerContext& C = *FPlayerContext;
  TPlayerCustom* P = C.FPlayer();
  const int32_t Play = C.IdxFramePlay();
  const int32_t Write = C.IdxFrameWrite();
  if (!EffectThreadPlaying(P)) {
    // Nothing while the player stands; when it plays again, every pending frame first.
    FWasStanding = true;
    return false;
  }
  if (FWasStanding) {
    FWasStanding = false;
    if (!LeftToView(C, P)) {
      bool Did = false;
      for (int32_t k = 0; k < PlayersRingSize && !FStop.load() && !FPaused.load(); ++k) {
        // Walks the ring from the shown frame onwards, past its end: with a ring of 8 and Play at
        // 6 the order is 6, 7, 0, 1 and so on.
        const int32_t i = (Play + k) % PlayersRingSize;
        if (i != Write && EffectThreadPending(C.Frame(i)) && ApplyFrameEffects(i)) Did = true;
      }
      if (Did) return true;
    }
  }
  if (LeftToView(C, P)) return false;
  const int64_t Clock = P->CurrentPTS();
  const int32_t AfterWrite = (Write + 1) % PlayersRingSize;
  // Accepts pending frames later than the clock. With Write at 5, frame 5 itself is refused, and
  // frame 4, the one just before it, is accepted even when the clock has passed it.
  const auto Chosen = [&](int32_t i) {
    const int32_t Next = (i + 1) % PlayersRingSize;
    if (Next == AfterWrite || Write < 0) return false;
    const TFrameRec& F = C.Frame(i);
    if (!EffectThreadPending(F)) return false;
    return F.PTS.load() > Clock || Next == Write;
  };
  for (int32_t i = Play; i < PlayersRingSize; ++i)
    if (Chosen(i)) return ApplyFrameEffects(i);
  if (FPaused.load()) return false;
  for (int32_t i = 0; i <= Play; ++i)
    if (Chosen(i)) return ApplyFrameEffects(i);
  return false;
}

// ---- The still composer ----

struct TPlayerContext::TStillComposer {
  std::mutex Lock;  // guards what follows but the thread
  std::condition_variable Wake;
  int32_t Idx = -1;  // the frame taken, -1: none
  std::function<void()> Done;
  bool Stop = false;
  // Declared last, because members are initialised in order and Run uses the lock, the condition
  // and the flags at once.
  std::thread Thread;

  explicit TStillComposer(TPlayerContext* C) : Thread([this, C] { Run(*C); }) {}
  ~TStillComposer() {
    {
      std::lock_guard<std::mutex> L(Lock);
      Stop = true;
    }
    Wake.notify_all();
    Thread.join();
  }

  void Run(TPlayerContext& C) {
    std::unique_lock<std::mutex> L(Lock);
    for (;;) {
      Wake.wait(L, [&] { return Stop || Idx >= 0; });
      if (Stop) return;
      const int32_t I = Idx;
      std::function<void()> Then = std::move(Done);
      // Composing runs without the lock, so ComposingStill answers immediately. Idx stays set
      // until the callback has returned, so a ComposeStill called from within it is refused.
      L.unlock();
      bool Failed = false;
      try {
        TFrameRec& F = C.Frame(I);
        TFrameLock FL(F, "TStillComposer");
        C.ComposeDue(F);
      } catch (...) {
        Failed = true;
      }
      // The frame's lock has been released by now. After an exception the callback is not called.
      if (Then && !Failed) Then();
      L.lock();
      Idx = -1;
    }
  }
};

void TPlayerContext::TStillComposerEnd::operator()(TStillComposer* Composer) const {
  delete Composer;
}

// Returns true if the request was taken; Done then runs on the composer's thread. False means a
// bad index, a frame left to the view or a composer still busy. The thread is created with the
// first accepted request.
bool TPlayerContext::ComposeStill(int32_t Idx, std::function<void()> Done) {
  if (Idx < 0 || Idx >= PlayersRingSize || TFrameApplyEffectsTherad::LeftToView(*this, FPlayer())) return false;
  if (!FStillComposer) FStillComposer.reset(new TStillComposer(this));
  {
    std::lock_guard<std::mutex> L(FStillComposer->Lock);
    if (FStillComposer->Idx >= 0) return false;
    FStillComposer->Idx = Idx;
    FStillComposer->Done = std::move(Done);
  }
  FStillComposer->Wake.notify_all();
  return true;
}

bool TPlayerContext::ComposingStill() const {
  if (!FStillComposer) return false;
  std::lock_guard<std::mutex> L(FStillComposer->Lock);
  return FStillComposer->Idx >= 0;
}
