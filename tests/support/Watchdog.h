// A watchdog for tests that wait on threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the process with a message when the test is not done within Seconds: a hang fails fast
// instead of waiting for CTest's limit. Seconds only guards against a hang, never bounds how fast a
// test runs: a machine whose every core is busy must still pass well within it.
class TWatchdog {
public:
  explicit TWatchdog(int Seconds = 180) {
    FThread = std::thread([this, Seconds] {
      std::unique_lock lock(FLock);
      if (!FDone.wait_for(lock, std::chrono::seconds(Seconds), [this] { return FFinished; })) {
        std::fprintf(stderr, "watchdog: the test hangs\n");
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard lock(FLock);
      FFinished = true;
    }
    FDone.notify_all();
    FThread.join();
  }

private:
  std::mutex FLock;
  std::condition_variable FDone;
  bool FFinished = false;
  std::thread FThread;
};
