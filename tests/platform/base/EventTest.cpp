/*
 * Exercises TEvent first with waits on the calling thread, then with real threads blocked inside
 * it. The threaded tests follow one sequence: start waiters that block with INFINITE, poll
 * WaiterCount until all of them are inside, and only then signal, abandon or delete. Each waiter
 * counts only the result it expects, so a wrong wake-up shows as a low total.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/Event.h"
#include "support/TestSupport.h"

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
  // The successful wait above consumed the signal, so the event is unsignalled again without
  // ResetEvent.
  EXPECT_EQ(e.WaitFor(0), wrTimeout);

  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (e.WaitFor(INFINITE) == wrSignaled) ++released;
    });
  ASSERT_TRUE(WaitFor([&] { return e.WaiterCount() == 3; }));
  for (int n = 1; n <= 3; ++n) {
    e.SetEvent();
    // Each release is confirmed before the next SetEvent, since an automatic-reset event holds at
    // most one pending signal and two quick ones could merge.
    ASSERT_TRUE(WaitFor([&] { return released == n; }));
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
  ASSERT_TRUE(WaitFor([&] { return e.WaiterCount() == 4; }));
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
  ASSERT_TRUE(WaitFor([&] { return e.WaiterCount() == 3; }));
  e.Abandon();
  for (auto& w : waiters) w.join();
  EXPECT_EQ(abandoned, 3);
  e.SetEvent();
  // Abandoning is permanent: the SetEvent before this neither restores wrSignaled nor lets the
  // INFINITE wait block.
  EXPECT_EQ(e.WaitFor(INFINITE), wrAbandoned);
}

TEST(Event, DestroyingWakesTheWaitersAndWaitsForThem) {
  // Heap allocation lets the test destroy the event while threads are still waiting in it.
  auto* e = new TEvent(true, false);
  std::atomic<int> abandoned{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      if (e->WaitFor(INFINITE) == wrAbandoned) ++abandoned;
    });
  ASSERT_TRUE(WaitFor([&] { return e->WaiterCount() == 2; }));
  delete e;  // returns only once both have left the event (the sanitizers see any later touch)
  for (auto& w : waiters) w.join();
  EXPECT_EQ(abandoned, 2);
}
