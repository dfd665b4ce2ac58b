// One-shot timers: each fires once, in the order of their times, on the timers' own thread; Kill
// cancels a pending timer and never waits for a callback that runs.
#include "platform/base/OneShotTimer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// What the timers' callbacks saw: the ids in firing order, their threads, and the program's clock
// when each fired.
struct TTimerLog {
  std::mutex Lock;
  std::vector<uint32_t> Ids;
  std::vector<std::thread::id> Threads;
  std::vector<int64_t> At;
  void Note(uint32_t Id) {
    std::lock_guard l(Lock);
    Ids.push_back(Id);
    Threads.push_back(std::this_thread::get_id());
    At.push_back(ClockMonotonicMs());
  }
  std::vector<uint32_t> Fired() {
    std::lock_guard l(Lock);
    return Ids;
  }
};

// Waits until the timers' thread has looked at every timer against the clock as it stands.
bool TimersSettle() { return WaitFor([] { return OneShotTimersWaiting(); }, 60); }

}  // namespace

TEST(OneShotTimer, FiresOnceInTheOrderOfItsTimesOnItsOwnThread) {
  TWatchdog watchdog;
  TTestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime));
  auto log = std::make_shared<TTimerLog>();
  const int64_t start = ClockMonotonicMs();
  const int64_t delays[] = {60, 20, 40, 0};
  std::vector<uint32_t> ids;
  for (int64_t d : delays) ids.push_back(OneShotTimerSet(d, [log](uint32_t Id) { log->Note(Id); }));
  for (uint32_t id : ids) EXPECT_NE(id, 0u);
  // The clock moved on step by step: at each step the timers whose time has come have fired, in the
  // order of their times, and no other; a long way past the last, none fires again.
  const struct {
    int64_t At;
    std::vector<size_t> Fired;  // by the index they were armed with
  } steps[] = {{0, {3}}, {19, {3}}, {20, {3, 1}}, {39, {3, 1}}, {40, {3, 1, 2}}, {60, {3, 1, 2, 0}}, {5000, {3, 1, 2, 0}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.At);
    clock.Advance(start + step.At - ClockMonotonicMs());
    ASSERT_TRUE(TimersSettle());
    std::vector<uint32_t> wanted;
    for (size_t k : step.Fired) wanted.push_back(ids[k]);
    EXPECT_EQ(log->Fired(), wanted);
  }
  std::lock_guard l(log->Lock);
  for (size_t i = 0; i < log->Ids.size(); ++i) {
    EXPECT_NE(log->Threads[i], std::this_thread::get_id());
    const size_t k = size_t(std::find(ids.begin(), ids.end(), log->Ids[i]) - ids.begin());
    ASSERT_LT(k, ids.size());
    EXPECT_EQ(log->At[i], start + delays[k]);  // on its time, the clock standing there
  }
  EXPECT_FALSE(OneShotTimerKill(ids[0]));  // fired already
}

TEST(OneShotTimer, KillCancelsAndNeverWaitsForARunningCallback) {
  TWatchdog watchdog;
  TTestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime));
  auto log = std::make_shared<TTimerLog>();
  const uint32_t killed = OneShotTimerSet(30, [log](uint32_t Id) { log->Note(Id); });
  EXPECT_TRUE(OneShotTimerKill(killed));
  EXPECT_FALSE(OneShotTimerKill(killed));
  EXPECT_FALSE(OneShotTimerKill(0));

  // A callback held on a latch: Kill of its own id answers at once, and the callback may arm and
  // kill timers itself.
  struct THeld {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Entered = false, Released = false;
    uint32_t Armed = 0;
    bool KilledInside = false;
  };
  auto held = std::make_shared<THeld>();
  const uint32_t running = OneShotTimerSet(0, [held, log](uint32_t) {
    std::unique_lock l(held->Lock);
    held->Entered = true;
    held->Changed.notify_all();
    held->Changed.wait(l, [&] { return held->Released; });
    const uint32_t doomed = OneShotTimerSet(1000, [log](uint32_t Id) { log->Note(Id); });
    held->KilledInside = OneShotTimerKill(doomed);
    held->Armed = OneShotTimerSet(0, [log](uint32_t Id) { log->Note(Id); });
  });
  {
    std::unique_lock l(held->Lock);
    ASSERT_TRUE(held->Changed.wait_for(l, std::chrono::seconds(60), [&] { return held->Entered; }));
  }
  EXPECT_FALSE(OneShotTimerKill(running));
  {
    std::lock_guard l(held->Lock);
    held->Released = true;
  }
  held->Changed.notify_all();
  ASSERT_TRUE(WaitFor([&] { return log->Fired().size() == 1; }));
  // Long past the times of the killed timers, with the timers' thread looking at the clock there.
  clock.Advance(5000);
  ASSERT_TRUE(TimersSettle());
  std::lock_guard l(log->Lock);
  std::lock_guard h(held->Lock);
  EXPECT_TRUE(held->KilledInside);
  EXPECT_EQ(log->Ids, std::vector<uint32_t>{held->Armed});  // neither the killed timers nor another
}
