// A watchdog for tests that wait on threads.
#pragma once

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Prints the stack of every thread of this process through gdb, where the machine has it (a minute
// at most), so that a hang seen once in a stress round can be read afterwards.
inline void PrintEveryThreadsStack() {
  char pid[24];
  std::snprintf(pid, sizeof(pid), "%d", static_cast<int>(getpid()));
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(2, 1);
    execlp("timeout", "timeout", "60", "gdb", "-p", pid, "-batch", "-nx", "-ex", "thread apply all bt 40",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

// The sanitizer builds run the same code several times slower (ThreadSanitizer most): a guard
// against a hang stretches with them, as CTest's own limit does in the ThreadSanitizer build.
constexpr int SlowBuildFactor() {
#if defined(__SANITIZE_THREAD__)
  return 4;
#elif defined(__SANITIZE_ADDRESS__)
  return 2;
#else
  return 1;
#endif
}

// Ends the process with a message and every thread's stack when the test is not done within Seconds: a hang fails fast
// instead of waiting for CTest's limit. Seconds only guards against a hang, never bounds how fast a
// test runs: a machine whose every core is busy must still pass well within it.
class TWatchdog {
public:
  explicit TWatchdog(int Seconds = 180) {
    FThread = std::thread([this, Seconds] {
      std::unique_lock lock(FLock);
      if (!FDone.wait_for(lock, std::chrono::seconds(Seconds) * SlowBuildFactor(), [this] { return FFinished; })) {
        std::fprintf(stderr, "watchdog: the test hangs; its threads:\n");
        std::fflush(stderr);
        PrintEveryThreadsStack();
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
