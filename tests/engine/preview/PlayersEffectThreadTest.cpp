// The frame effect thread of a slot: what it composes while the player stands, plays or is paused,
// the frames it leaves to the view, its pause, and the slot's destruction around it. The slot's
// player runs with its frame hook off; the test writes the ring through the set's hook.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "support/PreviewFixtures.h"
#include "support/PreviewTick.h"
#include "support/TestSupport.h"

namespace {

class PlayersEffectThread : public ::testing::Test {
protected:
  // A set over "gray.mp4" whose slot 0 holds it paused, its ring emptied; Processors: the count its
  // effect threads see.
  void Make(int32_t Processors) {
    TPreviewProcessors Count(Processors);
    G.reset();
    Order.clear();
    Order.reserve(256);  // the thread's records never move the vector
    G = std::make_unique<TPreviewGraySlot>();
    ASSERT_TRUE(G->MakeGraySlot());
    ASSERT_TRUE(G->S->OpenFile(G->Item, 0, 120, 90));
    G->P->SetFilePlayIndex(0);
    G->S->PlayerNew()->SetVideoHook(false);
    // Slow, so that it keeps playing however slowly the test runs.
    G->S->FPlayer()->SetPlaybackSpeed(0.1);
    G->S->ClearFrames(0);
    Thread = G->S->EffectThread();
    ASSERT_NE(Thread, nullptr);
    Thread->OnComposed = [this](int32_t Index) {
      std::lock_guard<std::mutex> L(OrderLock);
      Order.push_back(Index);
    };
  }

  // The set's hook, called as a player calls it, on a thread of its own.
  void Deliver(int64_t PTS) {
    std::thread T([&] {
      QImage F(120, 90, QImage::Format_RGB32);
      F.fill(qRgb(90, 90, 90));
      bool Update = true;
      G->P->PlayerVideoHookEvent(G->S->PlayerNew()->Pack(), F, PTS, Update);
    });
    T.join();
  }

  // Waits until the thread sleeps with every change seen.
  bool Idle() {
    return WaitFor([&] { return Thread->IdleAt() == Thread->Changes(); }, 30);
  }

  std::vector<int32_t> ComposedOrder() {
    std::lock_guard<std::mutex> L(OrderLock);
    return Order;
  }

  void AddEffect(TEffTypes Kind) {
    TVideoEffectsManager* M = G->S->EffectsManager();
    std::lock_guard<std::recursive_mutex> L(M->CS());
    std::unique_ptr<TImageEffect> E = M->CreateEffByType(Kind);
    ASSERT_NE(E, nullptr);
    E->Enabled = true;
    M->AddImageEffect(std::move(E));
  }

  bool Processed(int32_t i) { return G->S->Frame(i).processed.load(); }

  std::mutex OrderLock;
  std::vector<int32_t> Order;
  // Last, so that the set and its threads go first.
  std::unique_ptr<TPreviewGraySlot> G;
  TFrameApplyEffectsTherad* Thread = nullptr;
};

}  // namespace

TEST_F(PlayersEffectThread, StandingNothingThenEveryPendingFrameOnceInRingOrderButTheWriteFrame) {
  Make(8);
  // Five frames: the ring is full and its write index is back at frame 0.
  for (int32_t i = 0; i < 5; ++i) Deliver(i * 40000);
  ASSERT_EQ(G->S->IdxFrameWrite(), 0);
  ASSERT_EQ(G->S->IdxFramePlay(), 0);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Thread->ComposedFrames(), 0);
  G->S->FPlayer()->Resume();
  G->S->WakeEffectThread();
  ASSERT_TRUE(WaitFor([&] { return Thread->ComposedFrames() == 4; }, 30));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ComposedOrder(), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_FALSE(Processed(0));  // the write frame
  // Paused by the effects page: nothing until it resumes; then the newest frame.
  Thread->Pause_();
  Deliver(200000);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Thread->ComposedFrames(), 4);
  EXPECT_FALSE(Processed(0));
  Thread->Resume_();
  ASSERT_TRUE(WaitFor([&] { return Processed(0); }, 30));
  EXPECT_EQ(ComposedOrder().back(), 0);
  G->S->FPlayer()->Pause();
}

TEST_F(PlayersEffectThread, TwoProcessorsEndTheThreadAtOnce) {
  Make(2);
  ASSERT_TRUE(WaitFor([&] { return Thread->isFinished(); }, 30));
  EXPECT_TRUE(Thread->EndedAtOnce());
  G->S->FPlayer()->Resume();
  for (int32_t i = 0; i < 3; ++i) Deliver(i * 40000);
  EXPECT_EQ(Thread->ComposedFrames(), 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(Processed(i));
  G->S->FPlayer()->Pause();
}

TEST_F(PlayersEffectThread, WhichChainsTheThreadComposes) {
  // A time-dependent effect leaves the frames to the view tick; a toning effect whose picture is
  // not made yet is composed on the thread (it makes its picture there).
  struct TRow {
    TEffTypes Kind;
    bool OnThread;
  };
  for (const TRow R : {TRow{eftShakeEffect, false}, TRow{eftToningEffect, true}}) {
    SCOPED_TRACE(int(R.Kind));
    Make(8);
    AddEffect(R.Kind);
    G->S->FPlayer()->Resume();
    for (int32_t i = 0; i < 3; ++i) Deliver(int64_t(5000000) + i * 40000);  // all still to come
    if (R.OnThread) {
      ASSERT_TRUE(WaitFor([&] { return Thread->ComposedFrames() >= 2; }, 30));
    } else {
      ASSERT_TRUE(Idle());
      EXPECT_EQ(Thread->ComposedFrames(), 0);
      for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(Processed(i));
      // The view composes the play frame itself.
      TBitmap32 Page;
      G->S->FPlayer()->Pause();
      ASSERT_TRUE(WaitFor([&] { return PreviewTick(*G->P, Page); }, 30));
      EXPECT_TRUE(Processed(G->S->IdxFramePlay()));
    }
    G->S->FPlayer()->Pause();
  }
}

TEST_F(PlayersEffectThread, DestroyingTheSetWhileFramesAreLeftToTheViewReturns) {
  Make(8);
  AddEffect(eftShakeEffect);
  G->S->FPlayer()->Resume();
  for (int32_t i = 0; i < 4; ++i) Deliver(int64_t(5000000) + i * 40000);
  G->P.reset();  // the watchdog of the fixture guards it
}

TEST_F(PlayersEffectThread, AStandingFrameIsComposedBesideTheCallerOnceAndOnlyWhenItsChainAllows) {
  // With two processors, too: the still composer is no effect thread.
  Make(2);
  Deliver(40000);
  const int32_t Idx = G->S->IdxFramePlay();
  ASSERT_FALSE(Processed(Idx));
  std::atomic<int32_t> Dones{0};
  std::atomic<bool> DoneElsewhere{false}, ProcessedAtDone{false};
  const std::thread::id Caller = std::this_thread::get_id();
  const auto Done = [&] {
    DoneElsewhere = std::this_thread::get_id() != Caller;
    ProcessedAtDone = Processed(Idx);
    ++Dones;
  };
  {
    // Held here, the frame keeps the composer waiting: a second frame is refused meanwhile.
    TFrameLock Lock(G->S->Frame(Idx), "test");
    ASSERT_TRUE(G->S->ComposeStill(Idx, Done));
    EXPECT_TRUE(G->S->ComposingStill());
    EXPECT_FALSE(G->S->ComposeStill(Idx, Done));
  }
  ASSERT_TRUE(WaitFor([&] { return !G->S->ComposingStill(); }, 30));
  EXPECT_EQ(Dones.load(), 1);
  EXPECT_TRUE(DoneElsewhere.load());
  EXPECT_TRUE(ProcessedAtDone.load());
  // A chain that is the view's is left to it.
  Deliver(80000);
  const int32_t Next = G->S->IdxFramePlay();
  AddEffect(eftShakeEffect);
  EXPECT_FALSE(G->S->ComposeStill(Next, Done));
  EXPECT_FALSE(G->S->ComposingStill());
  EXPECT_EQ(Dones.load(), 1);
}
