#include "platform/base/OneShotTimer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/Clock.h"

namespace {

class TOneShotTimers {
public:
  // The timers run on the program's clock: a test that stands it wakes the thread each time it
  // moves it.
  TOneShotTimers()
      : FWatch(ClockWatch([this] {
          {
            std::lock_guard lock(FLock);
            FWaiting = false;
          }
          FWake.notify_all();
        })) {}

  ~TOneShotTimers() {
    ClockUnwatch(FWatch);
    {
      std::lock_guard lock(FLock);
      FQuit = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
  }

  uint32_t Set(int64_t DelayMs, std::function<void(uint32_t)> Callback) {
    std::lock_guard lock(FLock);
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    if (FNextId == 0) FNextId = 1;
    const uint32_t id = FNextId++;
    FPending.emplace(id, TEntry{ClockMonotonicMs() + std::max<int64_t>(DelayMs, 0), std::move(Callback)});
    FWaiting = false;
    FWake.notify_all();
    return id;
  }

  bool Kill(uint32_t Id) {
    std::lock_guard lock(FLock);
    return FPending.erase(Id) > 0;
  }

  bool Waiting() {
    std::lock_guard lock(FLock);
    return FWaiting;
  }

private:
  struct TEntry {
    int64_t Due;  // on ClockMonotonicMs
    std::function<void(uint32_t)> Callback;
  };

  void Run() {
    std::unique_lock lock(FLock);
    while (!FQuit) {
      auto next = FPending.end();
      for (auto it = FPending.begin(); it != FPending.end(); ++it)
        if (next == FPending.end() || it->second.Due < next->second.Due) next = it;
      if (next == FPending.end()) {
        Wait(lock, -1);
        continue;
      }
      const int64_t due = next->second.Due;  // the entry may be killed while this thread waits
      const int64_t now = ClockMonotonicMs();
      if (due > now) {
        Wait(lock, ClockStoodByTest() ? -1 : due - now);
        continue;
      }
      const uint32_t id = next->first;
      std::function<void(uint32_t)> callback = std::move(next->second.Callback);
      FPending.erase(next);
      lock.unlock();
      callback(id);
      lock.lock();
    }
  }

  // Waits until woken, or for Ms when Ms >= 0; the thread counts as waiting until something that
  // may make a timer due (a new timer, a move of the clock) wakes it.
  void Wait(std::unique_lock<std::mutex>& Lock, int64_t Ms) {
    FWaiting = true;
    if (Ms < 0)
      FWake.wait(Lock);
    else if (FWake.wait_for(Lock, std::chrono::milliseconds(Ms)) == std::cv_status::timeout)
      FWaiting = false;
  }

  std::mutex FLock;  // guards the pending timers, the id counter and the waiting flag
  std::condition_variable FWake;
  bool FWaiting = false;
  const uint64_t FWatch;
  std::map<uint32_t, TEntry> FPending;
  uint32_t FNextId = 1;
  bool FQuit = false;
  std::thread FThread;
};

TOneShotTimers& Timers() {
  static TOneShotTimers timers;
  return timers;
}

}  // namespace

uint32_t OneShotTimerSet(int64_t DelayMs, std::function<void(uint32_t Id)> Callback) {
  return Timers().Set(DelayMs, std::move(Callback));
}

bool OneShotTimerKill(uint32_t Id) { return Timers().Kill(Id); }

bool OneShotTimersWaiting() { return Timers().Waiting(); }
