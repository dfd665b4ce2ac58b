#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>
#include <vector>

#include "program/routines/LibMainFormWorker.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A host that counts what the worker asks of it.
class TCountingHost : public IPlxVisibleLayerHost {
public:
  bool PreviewPlaying() override { return Playing; }
  int64_t PreviewPosition() override { return Position; }
  void UpdateStatePlayers(int64_t P) override {
    StatePlayers++;
    LastStatePosition = P;
  }
  int64_t UpdateTime() override { return Time; }
  int64_t UpdateTimeOld() override { return TimeOld; }
  void SetUpdateTimeOld(int64_t T) override { TimeOld = T; }
  void UpdateVisibleLayers(int64_t T) override {
    Updates++;
    LastUpdate = T;
  }
  TBusyFlag& RefreshBusy() override {
    BusyLooks++;
    return Busy;
  }
  bool RefreshCurrentLevel() override {
    Refreshes++;
    // A video that still opens asks again, OpeningPasses times.
    return OpeningPasses.fetch_sub(1) > 0;
  }

  std::atomic<bool> Playing{false};
  std::atomic<int64_t> Position{0};
  std::atomic<int64_t> Time{0}, TimeOld{-1};
  std::atomic<int64_t> Updates{0}, LastUpdate{-1}, StatePlayers{0}, LastStatePosition{-1}, Refreshes{0};
  std::atomic<int32_t> OpeningPasses{0};
  std::atomic<int64_t> BusyLooks{0};  // the worker's looks at the busy flag
  TBusyFlag Busy;
};

}  // namespace

// The visible layers follow the wanted time: one pass per change, none for an unchanged time, and a
// forced one when the last time is reset.
TEST(LibMainFormWorker, PassesFollowTheWantedTime) {
  TWatchdog Dog;
  TCountingHost Host;
  TPlxUpdateVisibleLayerTherad Worker(Host);
  // A pass ends when the worker has stored its time as the last one, just after the update: each
  // step waits for that, so that the test's own reset of the last time never comes before it.
  ASSERT_TRUE(WaitFor([&] { return Host.Updates == 1 && Host.TimeOld == 0; }));
  EXPECT_EQ(Host.LastUpdate, 0);

  Host.Time = 4000;
  Worker.Wake();
  ASSERT_TRUE(WaitFor([&] { return Host.Updates == 2 && Host.TimeOld == 4000; }));
  EXPECT_EQ(Host.LastUpdate, 4000);

  // A reset last time forces one pass for the same time.
  Host.TimeOld = -1;
  Worker.Wake();
  ASSERT_TRUE(WaitFor([&] { return Host.Updates == 3; }));
  EXPECT_EQ(Host.LastUpdate, 4000);

  // While the preview plays, the video-layer players follow its position.
  Host.Position = 1234;
  Host.Playing = true;
  ASSERT_TRUE(WaitFor([&] { return Host.LastStatePosition == 1234; }));
  Host.Playing = false;
  EXPECT_EQ(Host.Updates, 3);
}

// Paused, the worker neither updates nor refreshes; resumed, it handles what waited.
TEST(LibMainFormWorker, PausedDoesNothingUntilResumed) {
  TWatchdog Dog;
  TCountingHost Host;
  Host.TimeOld = 0;
  TPlxUpdateVisibleLayerTherad Worker(Host);
  Worker.Pause_();
  // A pass that had started before the pause may still finish: wait for a whole paused pass.
  const int64_t Paused = Worker.PausedPasses;
  ASSERT_TRUE(WaitFor([&] { return Worker.PausedPasses >= Paused + 2; }));
  const int64_t Before = Host.Updates;
  Host.Time = 500;
  Worker.RequestCurrentLevel();
  // Whole paused passes that saw the new time and the request did nothing, nor posted anything.
  const int64_t Asked = Worker.PausedPasses;
  ASSERT_TRUE(WaitFor([&] { return Worker.PausedPasses >= Asked + 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(Worker.RefreshesPosted, 0);
  EXPECT_EQ(Host.Updates, Before);
  EXPECT_EQ(Host.Refreshes, 0);
  Worker.Resume_();
  ASSERT_TRUE(WaitFor([&] { return Host.LastUpdate == 500 && Host.Refreshes == 1; }));
}

// A refresh waits while the other side holds the busy flag, runs once it is free, and is asked again
// while the video still opens; the flag is free after each.
TEST(LibMainFormWorker, RefreshWaitsForTheBusyFlagAndRetriesWhileOpening) {
  TWatchdog Dog;
  TCountingHost Host;
  Host.TimeOld = 0;
  ASSERT_TRUE(Host.Busy.TryTake());
  TPlxUpdateVisibleLayerTherad Worker(Host);
  const int64_t Looks = Host.BusyLooks;
  Worker.RequestCurrentLevel();
  // The worker found the flag held on two looks since the request, and posted nothing.
  ASSERT_TRUE(WaitFor([&] { return Host.BusyLooks >= Looks + 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(Worker.RefreshesPosted, 0);
  EXPECT_EQ(Host.Refreshes, 0);
  EXPECT_TRUE(Worker.UpdateCurrentLevel);
  Host.OpeningPasses = 2;
  Host.Busy.Release();
  ASSERT_TRUE(WaitFor([&] { return Host.Refreshes == 3 && !Host.Busy.Busy(); }));
  EXPECT_FALSE(Worker.UpdateCurrentLevel);
}

// Closing while a pass and a refresh are pending returns without waiting for the interface thread,
// and the refresh still queued never runs afterwards.
TEST(LibMainFormWorker, StopWithARefreshPendingReturnsAndNothingRunsLate) {
  TWatchdog Dog;
  TCountingHost Host;
  Host.TimeOld = 0;
  {
    TPlxUpdateVisibleLayerTherad Worker(Host);
    Worker.RequestCurrentLevel();
    // The refresh is posted to this thread, which does not run it before the worker is gone.
    // Waited for without running this thread's events.
    while (Worker.RefreshesPosted == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Host.Time = 800;
    Worker.Wake();
  }
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Host.Refreshes, 0);
}

// Both sides taking the flag at once: never both inside.
TEST(LibMainFormWorker, BusyFlagIsNeverHeldByTwoSides) {
  TWatchdog Dog;
  TBusyFlag Flag;
  std::atomic<int32_t> Inside{0}, MaxInside{0};
  std::atomic<int64_t> Taken{0};
  auto Side = [&] {
    for (int i = 0; i < 20000; ++i) {
      if (!Flag.TryTake()) continue;
      const int32_t Now = ++Inside;
      int32_t Seen = MaxInside;
      while (Now > Seen && !MaxInside.compare_exchange_weak(Seen, Now)) {
      }
      ++Taken;
      --Inside;
      Flag.Release();
    }
  };
  std::vector<std::thread> Sides;
  for (int i = 0; i < 3; ++i) Sides.emplace_back(Side);
  for (auto& T : Sides) T.join();
  EXPECT_EQ(MaxInside, 1);
  EXPECT_GT(Taken, 0);
  EXPECT_FALSE(Flag.Busy());
}
