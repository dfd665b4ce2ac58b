// The program that tm_testrun starts in its own tests (TestRunTest.cpp): a test program's main in
// miniature, served by the zygote like every other. Its first argument says what it does:
//   report [args...]  prints what it was started with and exits 0
//   exit N            prints text that is not flushed, leaves a static object to destroy, returns N
//   abort | segv      ends by that signal
//   hang              prints its pid, its parent and "ready", then waits to be killed
//   gtest             runs its two test cases as a test program does (the GTEST_* variables read as
//                     the test programs' main reads them)
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "support/GoogleTestEnvironment.h"
#include "support/TestZygote.h"

namespace {

struct TTestRunProbeGoodbye {
  bool Armed = false;
  ~TTestRunProbeGoodbye() {
    if (Armed) std::printf("[destroyed]");
  }
};
TTestRunProbeGoodbye gTestRunProbeGoodbye;

}  // namespace

TEST(TestRunProbe, First) {}
TEST(TestRunProbe, Second) {}

int main(int argc, char** argv) {
  ServeTestZygoteIfAsked(argc, argv);
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "report") == 0) {
    std::printf("pid=%d\nppid=%d\n", static_cast<int>(getpid()), static_cast<int>(getppid()));
    for (int i = 2; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
    const char* value = getenv("TM_TESTRUN_PROBE_VALUE");
    std::printf("value=%s\n", value ? value : "(none)");
    char cwd[4096] = {};
    std::printf("cwd=%s\n", getcwd(cwd, sizeof(cwd)) ? cwd : "?");
    cpu_set_t cores;
    std::printf("cores=%d\n", sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : -1);
    char line[256] = {};
    const ssize_t got = read(0, line, sizeof(line) - 1);
    std::printf("stdin=%s\n", got > 0 ? line : "(end)");
    std::fprintf(stderr, "to stderr\n");
    return 0;
  }
  if (std::strcmp(mode, "exit") == 0 && argc > 2) {
    gTestRunProbeGoodbye.Armed = true;
    std::printf("[unflushed]");
    return std::atoi(argv[2]);
  }
  if (std::strcmp(mode, "abort") == 0) std::abort();
  if (std::strcmp(mode, "segv") == 0) {
    // Past any handler a sanitizer's runtime installs, which would turn the signal into an exit code.
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
  }
  if (std::strcmp(mode, "gtest") == 0) {
    TakeGoogleTestFlagsFromEnvironment();
    int count = 1;
    ::testing::InitGoogleTest(&count, argv);
    return RUN_ALL_TESTS();
  }
  if (std::strcmp(mode, "hang") == 0) {
    std::printf("pid=%d\nppid=%d\nready\n", static_cast<int>(getpid()), static_cast<int>(getppid()));
    std::fflush(stdout);
    for (;;) pause();
  }
  return 64;
}
