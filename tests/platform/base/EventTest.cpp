#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/Event.h"

namespace {
// Waits (without a time limit on the test's result) until cond holds; false after 60 s, which only
// guards against a hang.
template <class F>
bool WaitUntil(F cond) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace

TEST(Event, ManualResetStaysSignalledUntilReset) {
  TEvent e(true, false);
  EXPECT_EQ(e.WaitFor(0), wrTimeout);
  e.SetEvent();
  EXPECT_EQ(e.WaitFor(0), wrSignaled);
  EXPECT_EQ(e.WaitFor(INFINITE), wrSignaled);
  e.ResetEvent();
  EXPECT_EQ(e.WaitFor(10), wrTimeout);
  TEvent initially(true, true);
  EXPECT_EQ(initially.WaitFor(0), wrSignaled);
}

TEST(Event, AutomaticResetReleasesOneWaiterPerSignal) {
  TEvent e(false, false);
  e.SetEvent();
  EXPECT_EQ(e.WaitFor(0), wrSignaled);
  EXPECT_EQ(e.WaitFor(0), wrTimeout);

  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (e.WaitFor(INFINITE) == wrSignaled) ++released;
    });
  ASSERT_TRUE(WaitUntil([&] { return e.WaiterCount() == 3; }));
  for (int n = 1; n <= 3; ++n) {
    e.SetEvent();
    ASSERT_TRUE(WaitUntil([&] { return released == n; }));
    EXPECT_EQ(e.WaiterCount(), 3 - n);
  }
  for (auto& w : waiters) w.join();
  EXPECT_EQ(released, 3);
}

TEST(Event, ManualResetReleasesEveryWaiter) {
  TEvent e(true, false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      if (e.WaitFor(INFINITE) == wrSignaled) ++released;
    });
  ASSERT_TRUE(WaitUntil([&] { return e.WaiterCount() == 4; }));
  e.SetEvent();
  for (auto& w : waiters) w.join();
  EXPECT_EQ(released, 4);
}

TEST(Event, AbandonWakesEveryWaiterNowAndLater) {
  TEvent e(false, false);
  std::atomic<int> abandoned{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (e.WaitFor(INFINITE) == wrAbandoned) ++abandoned;
    });
  ASSERT_TRUE(WaitUntil([&] { return e.WaiterCount() == 3; }));
  e.Abandon();
  for (auto& w : waiters) w.join();
  EXPECT_EQ(abandoned, 3);
  e.SetEvent();
  EXPECT_EQ(e.WaitFor(INFINITE), wrAbandoned);
}

TEST(Event, DestroyingWakesTheWaitersAndWaitsForThem) {
  auto* e = new TEvent(true, false);
  std::atomic<int> abandoned{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      if (e->WaitFor(INFINITE) == wrAbandoned) ++abandoned;
    });
  ASSERT_TRUE(WaitUntil([&] { return e->WaiterCount() == 2; }));
  delete e;  // returns only once both have left the event (the sanitizers see any later touch)
  for (auto& w : waiters) w.join();
  EXPECT_EQ(abandoned, 2);
}
