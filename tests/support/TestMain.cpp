// The main of every test program. Before anything else it points the user's data, configuration,
// cache, runtime and temporary folders at a fresh folder of this process, so that tests never touch
// the user's files, and forces the offscreen Qt platform, surfaceless EGL and SDL's dummy sound
// driver, so that no display and no sound card are needed. Then it starts the process-wide
// services as the program does (support/TestStart.h) and ends them after the last test. The folder is
// removed at the end; folders of test processes killed before their end are removed at a later start. TM_TEST_DECODE_THREADS fixes the number of threads of every decoder that
// leaves the choice to FFmpeg (the ThreadSanitizer run sets it, so that FFmpeg's frame threads run
// on a machine with few cores too).
#include <execinfo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/media/FFmpegUtils.h"
#include "support/TestStart.h"
#include "support/TestSupport.h"
#include "support/TestZygote.h"

namespace {
QString gTestRoot;

// A test that dies of a fault, or of an abort such as the C library's heap checks raise, leaves the
// stack of the faulting thread on stderr, with the names of its functions (the test programs export
// their symbols), so that a crash seen once on a loaded machine can be traced from the test's log.
// Only async-signal-safe calls; the signal is then raised again with its default action. The
// sanitizer builds keep their own.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void FatalSignal(int Signal) {
  static const char Head[] = "\nfatal signal in a test; the faulting thread's stack:\n";
  (void)!write(STDERR_FILENO, Head, sizeof(Head) - 1);
  void* Frames[64];
  const int Count = backtrace(Frames, 64);
  backtrace_symbols_fd(Frames, Count, STDERR_FILENO);
  signal(Signal, SIG_DFL);
  raise(Signal);
}

void ReportFatalSignals() {
  // Loads the unwinder now: the first backtrace() may allocate, which a handler must not.
  void* Warm[1];
  backtrace(Warm, 1);
  for (int Signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction A = {};
    A.sa_handler = FatalSignal;
    A.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(Signal, &A, nullptr);
  }
}
#else
void ReportFatalSignals() {}
#endif
}  // namespace

QString TestRootDir() { return gTestRoot; }

__attribute__((weak)) QApplication* MakeTestApplication(int& argc, char** argv) { return new QApplication(argc, argv); }

int main(int argc, char** argv) {
  // Started by tm_testrun as a zygote: returns only in a child forked for one suite.
  ServeTestZygoteIfAsked(argc, argv);
  ReportFatalSignals();
  const char* baseTmp = getenv("TMPDIR");
  const std::string base = baseTmp && *baseTmp ? baseTmp : "/tmp";
  // Test programs killed (by a time-out or by hand) leave their folders: the next start removes them.
  RemoveStaleTestRoots(QString::fromStdString(base));
  std::string pattern = base + "/" + TestRootPrefix(getpid()).toStdString() + "XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string root = pattern;
  for (const char* sub : {"data", "config", "cache", "runtime", "tmp", "home"}) {
    const std::string p = root + "/" + sub;
    mkdir(p.c_str(), 0700);
  }
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("EGL_PLATFORM", "surfaceless", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  gTestRoot = QString::fromStdString(root) + QLatin1Char('/');

  int result;
  {
    std::unique_ptr<QApplication> app(MakeTestApplication(argc, argv));
    QApplication::setOrganizationName(QStringLiteral("VLM Software"));
    QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
    ::testing::InitGoogleTest(&argc, argv);
    StartTestServices();
    if (const char* threads = getenv("TM_TEST_DECODE_THREADS")) FFSetAutoDecodeThreads(std::atoi(threads));
    result = RUN_ALL_TESTS();
    EndTestServices();
  }
  QDir(gTestRoot).removeRecursively();
  return result;
}
