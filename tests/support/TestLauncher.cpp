// tm_testrun <test program> <arguments>: runs one suite of a test program the way CTest would run the
// program itself, through the program's zygote (support/TestZygote.h), which it starts when there is
// none. It relays the child's end: its exit code, or the signal that ended it. Any trouble with the
// zygote makes it run the program directly instead; so does TM_TEST_NO_ZYGOTE=1.
// TM_TEST_CPU_LOG=<file> appends the processor time the suite took (the child's and the zygote's
// share) to that file, one line per run.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/TestZygote.h"

extern char** environ;

namespace {

[[noreturn]] void RunDirectly(char** Args) {
  execv(Args[0], Args);
  std::fprintf(stderr, "tm_testrun: cannot run %s: %s\n", Args[0], std::strerror(errno));
  _exit(127);
}

int Connect(const std::string& Name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, Name.data(), Name.size());
  const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Name.size());
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) return fd;
  close(fd);
  return -1;
}

// Starts the program as a zygote in a session of its own, detached from this process and from the
// streams CTest reads (CTest waits for those to close). True once it listens.
bool StartZygote(const char* Program, const std::string& Name) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return false;
  const pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    if (ready[1] == 3)
      fcntl(3, F_SETFD, 0);
    else if (dup2(ready[1], 3) != 3)
      _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(127);
    for (int i = 0; i < 3; ++i) dup2(null, i);
    close_range(4, ~0u, 0);
    setenv(kTestZygoteSocketVar, Name.c_str(), 1);
    setenv(kTestZygoteReadyVar, "3", 1);
    execl(Program, Program, kTestZygoteFlag, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  waitpid(middle, nullptr, 0);
  char c = 0;
  ssize_t r;
  do r = read(ready[0], &c, 1);
  while (r < 0 && errno == EINTR);
  close(ready[0]);
  return r == 1;
}

bool SendRequest(int Fd, char** Args) {
  std::string args, env, cwd;
  for (char** a = Args; *a; ++a) args.append(*a).push_back('\0');
  for (char** e = environ; *e; ++e) env.append(*e).push_back('\0');
  char* here = getcwd(nullptr, 0);
  if (!here) return false;
  cwd.append(here).push_back('\0');
  free(here);
  TTestZygoteRequest head{kTestZygoteMagic, static_cast<uint32_t>(args.size()), static_cast<uint32_t>(env.size()),
                          static_cast<uint32_t>(cwd.size())};
  iovec io{&head, sizeof(head)};
  const int fds[3] = {0, 1, 2};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(fds))] = {};
  msghdr msg{};
  msg.msg_iov = &io;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof(control);
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(fds));
  std::memcpy(CMSG_DATA(c), fds, sizeof(fds));
  ssize_t w;
  do w = sendmsg(Fd, &msg, MSG_NOSIGNAL);
  while (w < 0 && errno == EINTR);
  return w == static_cast<ssize_t>(sizeof(head)) && TestZygoteSendAll(Fd, args.data(), args.size()) &&
         TestZygoteSendAll(Fd, env.data(), env.size()) && TestZygoteSendAll(Fd, cwd.data(), cwd.size());
}

void LogCpu(char** Args, const TTestZygoteReply& End) {
  const char* path = getenv("TM_TEST_CPU_LOG");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "a")) {
    for (char** a = Args; *a; ++a) std::fprintf(f, "%s%s", a == Args ? "" : " ", *a);
    std::fprintf(f, "\t%.3f\t%.3f\n", (End.ChildUserUs + End.ZygoteUserUs) / 1e6,
                 (End.ChildSysUs + End.ZygoteSysUs) / 1e6);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tm_testrun <test program> [arguments]\n");
    return 2;
  }
  char** args = argv + 1;
  // A stream that is closed (CI may start without standard input) is /dev/null, as it is for the
  // child, and no socket of ours takes its number.
  for (int fd = 0; fd < 3; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) return 2;
  const char* off = getenv("TM_TEST_NO_ZYGOTE");
  struct stat st {};
  if ((off && *off && std::strcmp(off, "0") != 0) || stat(args[0], &st) != 0) RunDirectly(args);
  // One zygote per build of a program: a program built again gets a new one, and the old one ends
  // when it has been idle for a while.
  char name[100];
  std::snprintf(name, sizeof(name), "tessaromedia-test-zygote/%u/%lx/%lx/%lld.%09ld", static_cast<unsigned>(getuid()),
                static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino),
                static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
  int fd = Connect(name);
  if (fd < 0 && StartZygote(args[0], name)) fd = Connect(name);
  if (fd < 0) RunDirectly(args);
  TTestZygoteReply reply{};
  // Until the zygote says it started the child, nothing has run: the program can still run directly.
  if (!SendRequest(fd, args) || !TestZygoteReadAll(fd, &reply, sizeof(reply)) || reply.Kind != 1) {
    close(fd);
    RunDirectly(args);
  }
  if (!TestZygoteReadAll(fd, &reply, sizeof(reply)) || reply.Kind != 2) {
    std::fprintf(stderr, "tm_testrun: the zygote of %s ended before the test did\n", args[0]);
    return 1;
  }
  LogCpu(args, reply);
  if (WIFEXITED(reply.Value)) return WEXITSTATUS(reply.Value);
  if (WIFSIGNALED(reply.Value)) {
    // End by the same signal, so that CTest names it as it would for the program itself.
    const int sig = WTERMSIG(reply.Value);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    return 128 + sig;
  }
  return 1;
}
