#include "platform/base/OneShotTimer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

class TOneShotTimers {
public:
  ~TOneShotTimers() {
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
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(DelayMs, 0));
    FPending.emplace(id, TEntry{due, std::move(Callback)});
    FWake.notify_all();
    return id;
  }

  bool Kill(uint32_t Id) {
    std::lock_guard lock(FLock);
    return FPending.erase(Id) > 0;
  }

private:
  struct TEntry {
    std::chrono::steady_clock::time_point Due;
    std::function<void(uint32_t)> Callback;
  };

  void Run() {
    std::unique_lock lock(FLock);
    while (!FQuit) {
      auto next = FPending.end();
      for (auto it = FPending.begin(); it != FPending.end(); ++it)
        if (next == FPending.end() || it->second.Due < next->second.Due) next = it;
      if (next == FPending.end()) {
        FWake.wait(lock);
        continue;
      }
      const auto due = next->second.Due;  // the entry may be killed while this thread waits
      if (due > std::chrono::steady_clock::now()) {
        FWake.wait_until(lock, due);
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

  std::mutex FLock;  // guards the pending timers and the id counter
  std::condition_variable FWake;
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
