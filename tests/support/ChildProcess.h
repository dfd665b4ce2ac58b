// Runs a piece of a test in a child process, so that limits the test sets (the size a file may
// grow to, the address space) cannot leak into the test program. CI runs as root, where
// permissions stop nothing: failures of the disk are injected this way instead.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>

// Runs Body in this process with the size a file may grow to limited to Value bytes, SIGXFSZ
// ignored (writing past the limit fails with EFBIG), and both put back afterwards; Body's result,
// or 123 when it throws. Nothing is forked: a fork of the threaded test process may hang in a lock
// another thread held (the converters and encoders the bodies run start threads of their own).
// Other threads' writes past the limit fail too while Body runs.
inline int RunWithFileSizeLimit(rlim_t Value, const std::function<int()>& Body) {
  rlimit before{};
  if (getrlimit(RLIMIT_FSIZE, &before) != 0) return -1;
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGXFSZ, &ignore, &previous) != 0) return -1;
  const rlimit limit{std::min(Value, before.rlim_max), before.rlim_max};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    sigaction(SIGXFSZ, &previous, nullptr);
    return 125;
  }
  int code = 124;
  try {
    code = Body();
  } catch (...) {
    code = 123;
  }
  setrlimit(RLIMIT_FSIZE, &before);
  sigaction(SIGXFSZ, &previous, nullptr);
  return code;
}

// Forks; the child sets Limit (a resource of setrlimit, e.g. RLIMIT_FSIZE) to Value, ignores
// SIGXFSZ (so that writing past the limit fails with EFBIG instead of killing it), runs Body and
// ends with its result, never returning into the test framework. Returns the child's exit code,
// or 128 + the signal that ended it, or -1 when no child could be started.
inline int RunInChildWithLimit(int Limit, rlim_t Value, const std::function<int()>& Body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{Value, Value};
    if (setrlimit(Limit, &limit) != 0) _exit(125);
    int code = 124;
    try {
      code = Body();
    } catch (...) {
      code = 123;
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The value of this test program's argument Prefix + value; empty when it has none. A test that runs
// this program again as its child (RunProgram with the program's own path, a --gtest_filter and such
// an argument) hands the child what it needs this way, and the child's test skips without it.
QString ChildArgument(const QString& Prefix);

// What RunProgram saw of a program it ran.
struct TProgramRun {
  bool Started = false;   // the program could be run at all
  bool TimedOut = false;  // killed after the time it was given
  int ExitCode = -1;      // its exit code, or 128 + the signal that ended it
  QByteArray Output;      // its standard output, and its error output when they were merged
};

// Runs Program (looked up on PATH) with Args and waits for it, at most TimeoutMs. The child is
// started with posix_spawn: QProcess starts it through clone() sharing the parent's memory, which
// leaves ThreadSanitizer's record of the calling thread damaged (from then on it misses that
// thread's locks and reports races that are not there).
TProgramRun RunProgram(const QString& Program, const QStringList& Args, bool MergeErrors = true,
                       int TimeoutMs = 120000);

// Starts Program (looked up on PATH) with Args without waiting for it (posix_spawn, as RunProgram);
// its output goes where this program's goes. The child's id, or -1 when it could not be started.
pid_t StartProgram(const QString& Program, const QStringList& Args);
// Waits for the child Pid to end, at most TimeoutMs (then it is killed): its exit code, or 128 + the
// signal that ended it, or -1 when it had to be killed or cannot be waited for.
int WaitProgram(pid_t Pid, int TimeoutMs = 120000);
