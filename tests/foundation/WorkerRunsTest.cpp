// Runs of independent work on threads of their own.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>


#include <atomic>
#include <mutex>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/WorkerRuns.h"

TEST(WorkerRuns, TheAllowedProcessorsAreTheAffinityMasks) {
  cpu_set_t Set;
  CPU_ZERO(&Set);
  ASSERT_EQ(sched_getaffinity(0, sizeof Set, &Set), 0);
  EXPECT_EQ(AllowedProcessorCount(), CPU_COUNT(&Set));
}

// Every item once, on no more threads than asked, the caller's among them; an item that throws ends
// only itself.
TEST(WorkerRuns, EachItemRunsOnceOnTheThreadsAsked) {
  const struct {
    int32_t Count, Threads;
  } Rows[] = {{0, 3}, {1, 4}, {7, 1}, {7, 3}, {50, 0}, {3, 8}};
  for (const auto& R : Rows) {
    SCOPED_TRACE(testing::Message() << R.Count << " items on " << R.Threads);
    std::vector<std::atomic<int>> Runs(size_t(R.Count));
    std::mutex Lock;
    std::set<std::thread::id> Threads;
    RunOnWorkers(R.Count, R.Threads, [&](int32_t i) {
      ++Runs[size_t(i)];
      {
        std::lock_guard<std::mutex> G(Lock);
        Threads.insert(std::this_thread::get_id());
      }
      if (i % 5 == 4) throw std::runtime_error("item fails");
    });
    for (int32_t i = 0; i < R.Count; ++i) EXPECT_EQ(Runs[size_t(i)].load(), 1) << i;
    const int32_t Most = R.Threads > 0 ? R.Threads : AllowedProcessorCount();
    EXPECT_LE(int32_t(Threads.size()), std::max(1, std::min(Most, R.Count)));
    if (R.Count > 0 && (R.Threads == 1 || R.Count == 1)) {
      EXPECT_TRUE(Threads.count(std::this_thread::get_id()));
    }
  }
}

// A worker put below the window's runs as batch work at the nice value asked (the scheduler's range
// holds it); threads it starts afterwards inherit both.
TEST(WorkerRuns, ALoweredWorkerRunsAsBatchWorkBelowItsStarter) {
  for (const int32_t Asked : {5, 30}) {
    SCOPED_TRACE(Asked);
    int Policy = -1, Nice = 0, ChildPolicy = -1, ChildNice = 0;
    std::thread([&] {
      LowerThisWorkerThread(Asked);
      Policy = sched_getscheduler(0);
      Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
      std::thread([&] {
        ChildPolicy = sched_getscheduler(0);
        ChildNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
      }).join();
    }).join();
    EXPECT_EQ(Policy, SCHED_BATCH);
    EXPECT_EQ(Nice, std::min(19, Asked));
    EXPECT_EQ(ChildPolicy, SCHED_BATCH);
    EXPECT_EQ(ChildNice, Nice);
  }
}

TEST(WorkerRuns, AnIdledWorkerAndItsThreadsRunInTheIdleClass) {
  int Policy = -1, ChildPolicy = -1;
  std::thread([&] {
    IdleThisWorkerThread();
    Policy = sched_getscheduler(0);
    std::thread([&] { ChildPolicy = sched_getscheduler(0); }).join();
  }).join();
  EXPECT_EQ(Policy, SCHED_IDLE);
  EXPECT_EQ(ChildPolicy, SCHED_IDLE);
}
