// The zygote side of support/TestZygote.h. Runs before anything of the program: no Qt, no services,
// one thread; the children go on into main as if just started.
#include "support/TestZygote.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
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
#include <vector>

// The program's own handle among the objects whose destructors run at exit (every executable and
// shared library has one), and the C++ runtime's call that runs those of one handle.
extern "C" void* __dso_handle;
extern "C" void __cxa_finalize(void*);

namespace test_zygote_serve {

// A zygote that has served nothing for this long ends.
constexpr int kIdleMs = 20000;
// A client that does not send its whole request within this time is dropped.
constexpr int kRequestSeconds = 10;

struct TServed {
  int Conn = -1;  // -1 once the client has gone
  pid_t Pid = 0;
};

int ThreadCount() {
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  int n = 0;
  while (const dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++n;
  closedir(dir);
  return n;
}

int64_t Microseconds(const timeval& T) { return int64_t(T.tv_sec) * 1000000 + T.tv_usec; }

// The request read from a client: its descriptors 0, 1 and 2, then the arguments, environment and
// working folder, each string ending with a NUL.
struct TRequest {
  int Fds[3] = {-1, -1, -1};
  std::vector<char> Args, Env, Cwd;
};

bool ReadRequest(int Conn, TRequest& Out) {
  TTestZygoteRequest head{};
  iovec io{&head, sizeof(head)};
  alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
  msghdr msg{};
  msg.msg_iov = &io;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof(control);
  ssize_t r;
  do r = recvmsg(Conn, &msg, MSG_WAITALL | MSG_CMSG_CLOEXEC);
  while (r < 0 && errno == EINTR);
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(3 * sizeof(int)))
      std::memcpy(Out.Fds, CMSG_DATA(c), sizeof(Out.Fds));
  if (r != static_cast<ssize_t>(sizeof(head)) || head.Magic != kTestZygoteMagic || Out.Fds[0] < 0 ||
      head.ArgBytes == 0 || head.ArgBytes > (1u << 20) || head.EnvBytes > (1u << 24) || head.CwdBytes == 0 ||
      head.CwdBytes > 4096)
    return false;
  Out.Args.resize(head.ArgBytes);
  Out.Env.resize(head.EnvBytes);
  Out.Cwd.resize(head.CwdBytes);
  return TestZygoteReadAll(Conn, Out.Args.data(), Out.Args.size()) &&
         TestZygoteReadAll(Conn, Out.Env.data(), Out.Env.size()) &&
         TestZygoteReadAll(Conn, Out.Cwd.data(), Out.Cwd.size()) && Out.Args.back() == 0 &&
         (Out.Env.empty() || Out.Env.back() == 0) && Out.Cwd.back() == 0;
}

void CloseRequestFds(TRequest& Request) {
  for (int& fd : Request.Fds)
    if (fd >= 0) close(fd), fd = -1;
}

// In the forked child: drops what is the zygote's and takes on the client's streams, environment,
// working folder and arguments.
void BecomeChild(TRequest& Request, pid_t Client, pid_t Zygote, const std::vector<int>& ZygoteFds, int& argc,
                 char**& argv) {
  setpgid(0, 0);
  // A zygote that dies (killed, out of memory) ends its children: their tm_testrun reports the suite
  // failed, and nothing keeps writing to the streams CTest reads.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != Zygote) _exit(127);
  // The cores the client may run on (taskset), which need not be those of the client that started
  // the zygote.
  cpu_set_t cores;
  if (sched_getaffinity(Client, sizeof(cores), &cores) == 0) sched_setaffinity(0, sizeof(cores), &cores);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  for (int fd : ZygoteFds) close(fd);
  for (int i = 0; i < 3; ++i) {
    if (Request.Fds[i] == i) {
      fcntl(i, F_SETFD, 0);
      continue;
    }
    dup2(Request.Fds[i], i);
    close(Request.Fds[i]);
  }
  clearenv();
  // putenv keeps the strings: the buffer lives as long as the process.
  auto* env = new std::vector<char>(std::move(Request.Env));
  for (size_t i = 0; i < env->size(); i += std::strlen(env->data() + i) + 1)
    if (std::strchr(env->data() + i, '=')) putenv(env->data() + i);
  if (chdir(Request.Cwd.data()) != 0) {
    std::fprintf(stderr, "test zygote: cannot enter %s: %s\n", Request.Cwd.data(), std::strerror(errno));
    _exit(127);
  }
  auto* args = new std::vector<char*>;
  auto* text = new std::vector<char>(std::move(Request.Args));
  for (size_t i = 0; i < text->size(); i += std::strlen(text->data() + i) + 1) args->push_back(text->data() + i);
  argc = static_cast<int>(args->size());
  args->push_back(nullptr);
  argv = args->data();
  // At its exit a child destroys the program's own objects as any process does, then ends without
  // the system libraries' exit-time clean-up: in a forked child each of their two hundred clean-ups
  // first copies the pages it touches, a quarter of a short suite's time. (The sanitizer builds,
  // which start every suite directly, still run all of it.)
  on_exit([](int Status, void*) {
    __cxa_finalize(&__dso_handle);
    std::fflush(nullptr);
    _exit(Status);
  }, nullptr);
}

}  // namespace test_zygote_serve

void ServeTestZygoteIfAsked(int& argc, char**& argv) {
  using namespace test_zygote_serve;
  if (argc < 2 || std::strcmp(argv[1], kTestZygoteFlag) != 0) return;
  const char* nameVar = getenv(kTestZygoteSocketVar);
  const char* readyVar = getenv(kTestZygoteReadyVar);
  const int ready = readyVar ? std::atoi(readyVar) : -1;
  const std::string name = nameVar ? nameVar : "";
  unsetenv(kTestZygoteSocketVar);
  unsetenv(kTestZygoteReadyVar);
  if (ready >= 0) fcntl(ready, F_SETFD, FD_CLOEXEC);
  // A fork copies only the thread that calls it: a library that started a thread while loading
  // would leave its children broken. Then tm_testrun starts each suite on its own, as before.
  if (name.empty() || name.size() > sizeof(sockaddr_un::sun_path) - 2 || ThreadCount() != 1) _exit(2);

  const int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  const socklen_t addrLen = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (listenFd < 0) _exit(2);
  if (bind(listenFd, reinterpret_cast<const sockaddr*>(&addr), addrLen) != 0) {
    // Another client started a zygote for this program at the same time: that one serves.
    if (errno == EADDRINUSE && ready >= 0 && write(ready, "r", 1) == 1) _exit(0);
    _exit(2);
  }
  if (listen(listenFd, 64) != 0) _exit(2);
  signal(SIGPIPE, SIG_IGN);
  sigset_t childSignal;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  sigprocmask(SIG_BLOCK, &childSignal, nullptr);
  const int signalFd = signalfd(-1, &childSignal, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signalFd < 0) _exit(2);
  if (ready >= 0) {
    if (write(ready, "r", 1) != 1) _exit(2);
    close(ready);
  }

  const uid_t uid = getuid();
  const pid_t zygote = getpid();
  std::vector<TServed> served;
  rusage lastSelf{};
  getrusage(RUSAGE_SELF, &lastSelf);
  lastSelf = rusage{};  // the zygote's start-up goes to the first suite it serves
  for (;;) {
    std::vector<pollfd> polls{{listenFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
    for (const TServed& s : served)
      if (s.Conn >= 0) polls.push_back({s.Conn, POLLIN, 0});
    const int n = poll(polls.data(), polls.size(), served.empty() ? kIdleMs : -1);
    if (n == 0) _exit(0);
    if (n < 0) {
      if (errno == EINTR) continue;
      _exit(2);
    }
    // A client that went away (CTest's time limit ended it): its child and what that started go too.
    for (size_t i = 2; i < polls.size(); ++i) {
      if (!polls[i].revents) continue;
      for (TServed& s : served)
        if (s.Conn == polls[i].fd) {
          kill(-s.Pid, SIGKILL);
          kill(s.Pid, SIGKILL);
          close(s.Conn);
          s.Conn = -1;
        }
    }
    if (polls[1].revents) {
      signalfd_siginfo info;
      while (read(signalFd, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
      }
      int status = 0;
      rusage usage{};
      pid_t pid;
      while ((pid = wait4(-1, &status, WNOHANG, &usage)) > 0) {
        for (size_t i = 0; i < served.size(); ++i) {
          if (served[i].Pid != pid) continue;
          if (served[i].Conn >= 0) {
            rusage self{};
            getrusage(RUSAGE_SELF, &self);
            TTestZygoteReply reply{2, status, Microseconds(usage.ru_utime), Microseconds(usage.ru_stime),
                                   Microseconds(self.ru_utime) - Microseconds(lastSelf.ru_utime),
                                   Microseconds(self.ru_stime) - Microseconds(lastSelf.ru_stime)};
            lastSelf = self;
            TestZygoteSendAll(served[i].Conn, &reply, sizeof(reply));
            close(served[i].Conn);
          }
          served.erase(served.begin() + static_cast<ptrdiff_t>(i));
          break;
        }
      }
    }
    if (polls[0].revents) {
      const int conn = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      ucred peer{};
      socklen_t peerLen = sizeof(peer);
      const timeval limit{kRequestSeconds, 0};
      setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
      TRequest request;
      if (getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &peerLen) != 0 || peer.uid != uid ||
          !ReadRequest(conn, request)) {
        CloseRequestFds(request);
        close(conn);
        continue;
      }
      const pid_t pid = fork();
      if (pid == 0) {
        std::vector<int> own{listenFd, signalFd, conn};
        for (const TServed& s : served)
          if (s.Conn >= 0) own.push_back(s.Conn);
        BecomeChild(request, peer.pid, zygote, own, argc, argv);
        return;
      }
      CloseRequestFds(request);
      if (pid < 0) {
        close(conn);
        continue;
      }
      setpgid(pid, pid);
      const TTestZygoteReply started{1, pid, 0, 0, 0, 0};
      TestZygoteSendAll(conn, &started, sizeof(started));
      served.push_back({conn, pid});
    }
  }
}
