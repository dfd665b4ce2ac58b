/*
 * Spreads items over threads through one shared counter, with the caller working beside its
 * helpers, and sets the scheduling of the calling thread.
 */
#include "foundation/WorkerRuns.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>


#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "foundation/Utils.h"

int32_t AllowedProcessorCount() {
  cpu_set_t Set;
  CPU_ZERO(&Set);
  if (sched_getaffinity(0, sizeof Set, &Set) == 0) return std::max(1, CPU_COUNT(&Set));
  return GetProcessorCount();
}

void LowerThisWorkerThread(int32_t Nice) {
  // A change of policy keeps the nice value: either order ends the same.
  sched_param Param{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &Param);
  // Linux keeps a nice value per thread, so passing the thread's own ID leaves the rest of the
  // process as it was.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), std::clamp(Nice, -20, 19));
}

void IdleThisWorkerThread() {
  sched_param Param{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &Param);
}

void RunOnWorkers(int32_t Count, int32_t Threads, const std::function<void(int32_t)>& Work) {
  if (Count <= 0) return;
  if (Threads <= 0) Threads = AllowedProcessorCount();
  Threads = std::clamp(Threads, 1, Count);
  std::atomic<int32_t> Next{0};
  const auto Run = [&] {
    // Each thread takes one index past the end before it stops: 3 items on 2 threads leave Next at
    // 5.
    for (int32_t i = Next++; i < Count; i = Next++) {
      try {
        Work(i);
      } catch (...) {
        // Work reports its own failures; one that escapes ends that item only.
      }
    }
  };
  std::vector<std::thread> Helpers;
  Helpers.reserve(size_t(Threads - 1));
  for (int32_t t = 1; t < Threads; ++t) Helpers.emplace_back(Run);
  Run();
  // The helpers use Next, Count and Work by reference, so they must finish before this function
  // returns.
  for (std::thread& T : Helpers) T.join();
}
