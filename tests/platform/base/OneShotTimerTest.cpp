// One-shot timers: each fires once, in the order of their times, on the timers' own thread; Kill
// cancels a pending timer and never waits for a callback that runs.
#include "platform/base/OneShotTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// What the timers' callbacks saw: the ids in firing order, their threads, and the time each fired.
struct TTimerLog {
  std::mutex Lock;
  std::vector<uint32_t> Ids;
  std::vector<std::thread::id> Threads;
  std::vector<std::chrono::steady_clock::time_point> At;
  void Note(uint32_t Id) {
    std::lock_guard l(Lock);
    Ids.push_back(Id);
    Threads.push_back(std::this_thread::get_id());
    At.push_back(std::chrono::steady_clock::now());
  }
  size_t Count() {
    std::lock_guard l(Lock);
    return Ids.size();
  }
};

}  // namespace

TEST(OneShotTimer, FiresOnceInTheOrderOfItsTimesOnItsOwnThread) {
  TWatchdog watchdog;
  auto log = std::make_shared<TTimerLog>();
  using TClock = std::chrono::steady_clock;
  const int64_t delays[] = {60, 20, 40, 0};
  // Each timer's time lies between the clock before its arming plus its delay and the clock after
  // it plus its delay: on a busy machine the armings themselves may lie far apart.
  std::vector<uint32_t> ids;
  std::vector<TClock::time_point> earliest, latest;
  for (int64_t d : delays) {
    earliest.push_back(TClock::now() + std::chrono::milliseconds(d));
    ids.push_back(OneShotTimerSet(d, [log](uint32_t Id) { log->Note(Id); }));
    latest.push_back(TClock::now() + std::chrono::milliseconds(d));
  }
  for (uint32_t id : ids) EXPECT_NE(id, 0u);
  ASSERT_TRUE(WaitFor([&] { return log->Count() == 4; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  std::lock_guard l(log->Lock);
  ASSERT_EQ(log->Ids.size(), 4u);
  std::vector<size_t> order;  // the timers by the index they were armed with, in firing order
  for (size_t i = 0; i < log->Ids.size(); ++i) {
    EXPECT_NE(log->Threads[i], std::this_thread::get_id());
    const size_t k = size_t(std::find(ids.begin(), ids.end(), log->Ids[i]) - ids.begin());
    ASSERT_LT(k, ids.size());
    order.push_back(k);
    // Never before its time on the steady clock.
    EXPECT_GE(log->At[i], earliest[k]);
  }
  // A timer fired after another only when its time may have come later. (Armed quickly, as on an
  // idle machine, that is the order of the delays: 0, 20, 40, 60.)
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      EXPECT_LE(earliest[order[i]], latest[order[j]]) << "timer " << order[j] << " was due before timer " << order[i];
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_FALSE(OneShotTimerKill(ids[0]));  // fired already
}

TEST(OneShotTimer, KillCancelsAndNeverWaitsForARunningCallback) {
  TWatchdog watchdog;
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
  ASSERT_TRUE(WaitFor([&] { return log->Count() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  std::lock_guard l(log->Lock);
  std::lock_guard h(held->Lock);
  EXPECT_TRUE(held->KilledInside);
  EXPECT_EQ(log->Ids, std::vector<uint32_t>{held->Armed});  // neither the killed timers nor another
}
