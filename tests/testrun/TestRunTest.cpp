// tm_testrun starts each test suite for CTest through a zygote of its program: what CTest sees must be
// what it saw when it ran the program itself. These tests start tm_testrun on a probe program
// (TestRunProbe.cpp) with and without the zygote and check the exit codes, the ending signals, what
// the suite's process is started with, and that a suite whose tm_testrun or zygote is killed ends too.
//   test_testrun <tm_testrun> <probe> [GoogleTest flags]
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string gTestRunPath, gProbePath;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's runtime may start a thread before main, and then the zygote steps aside.
constexpr bool kZygoteMayStepAside = true;
#else
constexpr bool kZygoteMayStepAside = false;
#endif

struct TLaunch {
  std::vector<std::string> Args;              // after the probe's path
  std::vector<std::string> Env;               // NAME=value set for tm_testrun
  std::vector<std::string> Unset;             // names taken out of its environment
  bool NoZygote = false;
  std::string Cwd;
  std::string Input;                          // written to standard input, then closed
  bool CloseStdin = false;
  int OnlyCore = -1;                          // run tm_testrun on this core alone
};

// A tm_testrun started with its standard output and error on one pipe.
struct TRunning {
  pid_t Pid = -1;
  int Out = -1;
  std::string Text;

  ~TRunning() {
    if (Out >= 0) close(Out);
  }
  // Reads until Needle shows or the output ends; false when it never showed within a minute.
  bool ReadUntil(const std::string& Needle) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Needle.empty() || Text.find(Needle) == std::string::npos) {
      pollfd p{Out, POLLIN, 0};
      if (std::chrono::steady_clock::now() > limit || poll(&p, 1, 1000) < 0) return false;
      if (!p.revents) continue;
      char buffer[4096];
      const ssize_t r = read(Out, buffer, sizeof(buffer));
      if (r <= 0) return Needle.empty();
      Text.append(buffer, static_cast<size_t>(r));
    }
    return true;
  }
  // Reads to the end of the output and waits for tm_testrun: its wait status, -1 on trouble.
  int Finish() {
    if (!ReadUntil(std::string())) return -1;
    int status = 0;
    return waitpid(Pid, &status, 0) == Pid ? status : -1;
  }
  // A value the probe printed as "Name=value", empty when it printed none.
  std::string Value(const std::string& Name) const {
    const std::string all = "\n" + Text, key = "\n" + Name + "=";
    const size_t at = all.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size(), end = all.find('\n', from);
    return all.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
};

void Start(const TLaunch& L, TRunning& R) {
  int out[2], in[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  std::vector<std::string> args{gTestRunPath, gProbePath};
  args.insert(args.end(), L.Args.begin(), L.Args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The crashes on purpose leave no core file (nor does a zygote this tm_testrun starts).
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    dup2(out[1], 1);
    dup2(out[1], 2);
    if (L.CloseStdin)
      close(0);
    else
      dup2(in[0], 0);
    for (const std::string& name : L.Unset) unsetenv(name.c_str());
    for (const std::string& e : L.Env) putenv(const_cast<char*>(e.c_str()));
    if (L.NoZygote)
      setenv("TM_TEST_NO_ZYGOTE", "1", 1);
    else
      unsetenv("TM_TEST_NO_ZYGOTE");
    if (!L.Cwd.empty() && chdir(L.Cwd.c_str()) != 0) _exit(126);
    if (L.OnlyCore >= 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(L.OnlyCore, &one);
      if (sched_setaffinity(0, sizeof(one), &one) != 0) _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(in[0]);
  if (!L.Input.empty()) {
    EXPECT_EQ(write(in[1], L.Input.data(), L.Input.size()), ssize_t(L.Input.size()));
  }
  close(in[1]);
  R.Pid = pid;
  R.Out = out[0];
}

// Whether the process is gone (not even a zombie of its parent) within 30 seconds.
bool EndsWithin30s(pid_t Pid) {
  for (int i = 0; i < 300; ++i) {
    if (kill(Pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

class TTestRun : public ::testing::TestWithParam<bool> {
protected:
  bool NoZygote() const { return GetParam(); }
};

TEST_P(TTestRun, ExitCodesSignalsAndOutputAreTheProgramsOwn) {
  const struct {
    std::vector<std::string> Args;
    int Code;    // -1: ends by Signal
    int Signal;
    const char* Output;
  } cases[] = {
      {{"exit", "0"}, 0, 0, "[unflushed][destroyed]"},
      {{"exit", "3"}, 3, 0, "[unflushed][destroyed]"},
      {{"exit", "1"}, 1, 0, "[unflushed][destroyed]"},
      {{"abort"}, -1, SIGABRT, ""},
      {{"segv"}, -1, SIGSEGV, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0] + (c.Args.size() > 1 ? " " + c.Args[1] : std::string()));
    TLaunch launch;
    launch.Args = c.Args;
    launch.NoZygote = NoZygote();
    TRunning run;
    ASSERT_NO_FATAL_FAILURE(Start(launch, run));
    const int status = run.Finish();
    ASSERT_NE(status, -1);
    if (c.Code >= 0) {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), c.Code);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << status << " " << run.Text;
      EXPECT_EQ(WTERMSIG(status), c.Signal);
    }
    EXPECT_NE(run.Text.find(c.Output), std::string::npos) << run.Text;
  }
}

TEST_P(TTestRun, TheSuiteGetsTheArgumentsEnvironmentFolderStreamsAndCoresOfItsCaller) {
  char dirPattern[] = "/tmp/tm-testrun-XXXXXX";
  ASSERT_NE(mkdtemp(dirPattern), nullptr);
  const std::string dir = dirPattern;
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof(mine), &mine), 0);
  int lastCore = -1;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &mine)) lastCore = c;
  // The first run may start the zygote on every core; the next runs on one core alone.
  for (const int core : {-1, lastCore}) {
    SCOPED_TRACE(core);
    for (const bool closedInput : {false, true}) {
      TLaunch launch;
      launch.Args = {"report", "--gtest_filter=Some.*", "two words", ""};
      launch.Env = {"TM_TESTRUN_PROBE_VALUE=seven=7"};
      launch.NoZygote = NoZygote();
      launch.Cwd = dir;
      launch.Input = closedInput ? "" : "hello";
      launch.CloseStdin = closedInput;
      launch.OnlyCore = core;
      TRunning run;
      ASSERT_NO_FATAL_FAILURE(Start(launch, run));
      const int status = run.Finish();
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << run.Text;
      EXPECT_NE(run.Text.find("arg=--gtest_filter=Some.*\narg=two words\narg=\nvalue=seven=7\n"), std::string::npos)
          << run.Text;
      EXPECT_EQ(run.Value("cwd"), dir);
      EXPECT_EQ(run.Value("stdin"), closedInput ? "(end)" : "hello");
      EXPECT_NE(run.Text.find("to stderr\n"), std::string::npos);
      if (core >= 0) {
        EXPECT_EQ(run.Value("cores"), "1");
      }
      // Without the zygote tm_testrun becomes the program; with it the suite is a process of its own.
      const bool forked = run.Value("pid") != std::to_string(run.Pid);
      if (NoZygote() || !kZygoteMayStepAside) {
        EXPECT_EQ(forked, !NoZygote()) << run.Text;
      }
    }
  }
  rmdir(dir.c_str());
}

// The GTEST_* variables of a suite's own caller decide how it runs, not those of whoever started the
// zygote: a stress round shuffles with its own seed, and a run without shuffle after one keeps the order.
TEST_P(TTestRun, TheSuiteRunsWithItsCallersGoogleTestVariables) {
  const struct {
    std::vector<std::string> Env;
    const char* Seed;  // nullptr: not shuffled
  } cases[] = {
      {{"GTEST_SHUFFLE=1", "GTEST_RANDOM_SEED=7"}, "7"},
      {{"GTEST_SHUFFLE=1", "GTEST_RANDOM_SEED=9"}, "9"},
      {{}, nullptr},
      {{"GTEST_SHUFFLE=1", "GTEST_RANDOM_SEED=11"}, "11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Seed ? c.Seed : "no shuffle");
    TLaunch launch;
    launch.Args = {"gtest"};
    launch.Unset = {"GTEST_SHUFFLE", "GTEST_RANDOM_SEED"};
    launch.Env = c.Env;
    launch.NoZygote = NoZygote();
    TRunning run;
    ASSERT_NO_FATAL_FAILURE(Start(launch, run));
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << run.Text;
    EXPECT_NE(run.Text.find("[  PASSED  ] 2 tests."), std::string::npos) << run.Text;
    if (c.Seed) {
      EXPECT_NE(run.Text.find(std::string("Randomizing tests' orders with a seed of ") + c.Seed + " ."), std::string::npos)
          << run.Text;
    } else {
      EXPECT_EQ(run.Text.find("Randomizing"), std::string::npos) << run.Text;
    }
  }
}

// CTest ends a suite that runs past its time by killing tm_testrun: the suite's process goes too.
TEST_P(TTestRun, KillingTheCallerEndsTheSuite) {
  TLaunch launch;
  launch.Args = {"hang"};
  launch.NoZygote = NoZygote();
  TRunning run;
  ASSERT_NO_FATAL_FAILURE(Start(launch, run));
  ASSERT_TRUE(run.ReadUntil("ready\n")) << run.Text;
  const pid_t probe = std::atoi(run.Value("pid").c_str());
  ASSERT_GT(probe, 0);
  ASSERT_EQ(kill(run.Pid, SIGKILL), 0);
  const int status = run.Finish();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_TRUE(EndsWithin30s(probe));
}

INSTANTIATE_TEST_SUITE_P(ZygoteOrDirect, TTestRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                           return Info.param ? std::string("Direct") : std::string("Zygote");
                         });

// A zygote that dies under a running suite (killed, out of memory): tm_testrun reports the suite
// failed and the suite's process ends, so that nothing keeps CTest's streams open.
TEST(TTestRunZygote, ItsDeathFailsAndEndsTheRunningSuite) {
  TLaunch launch;
  launch.Args = {"hang"};
  TRunning run;
  ASSERT_NO_FATAL_FAILURE(Start(launch, run));
  ASSERT_TRUE(run.ReadUntil("ready\n")) << run.Text;
  const pid_t probe = std::atoi(run.Value("pid").c_str());
  const pid_t zygote = std::atoi(run.Value("ppid").c_str());
  if (probe == run.Pid) {
    ASSERT_TRUE(kZygoteMayStepAside) << "the suite was not forked from a zygote";
    kill(run.Pid, SIGKILL);
    run.Finish();
    GTEST_SKIP() << "no zygote in this build";
  }
  ASSERT_GT(zygote, 1);
  ASSERT_NE(zygote, getpid());
  ASSERT_EQ(kill(zygote, SIGKILL), 0);
  const int status = run.Finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  EXPECT_NE(run.Text.find("ended before the test did"), std::string::npos) << run.Text;
  EXPECT_TRUE(EndsWithin30s(probe));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: test_testrun <tm_testrun> <probe> [GoogleTest flags]\n");
    return 2;
  }
  // Absolute: the suites are started in folders of their own.
  char* testRun = realpath(argv[1], nullptr);
  char* probe = realpath(argv[2], nullptr);
  if (!testRun || !probe) {
    std::fprintf(stderr, "test_testrun: cannot find %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  gTestRunPath = testRun;
  gProbePath = probe;
  free(testRun);
  free(probe);
  return RUN_ALL_TESTS();
}
