// Starting a test program costs about half a second of processor time before main runs: the dynamic
// loader maps and relocates the two hundred libraries that Qt and FFmpeg bring. CTest starts one
// process per test suite, so that cost was paid hundreds of times in every run. A test program
// started by tm_testrun (support/TestLauncher.cpp) with --tm-test-zygote loads once and then serves:
// for each suite it forks a child at the very start of main, before anything of the program has run,
// and the child goes on as a freshly started process would, with the arguments, environment, working
// folder and standard streams of the tm_testrun that asked for it. Every suite still gets a process
// of its own with fresh folders and services; at its exit it destroys the program's own objects but
// leaves out the system libraries' exit-time clean-up.
//
// The protocol between tm_testrun and the zygote (a stream socket in the abstract namespace):
//   request: TTestZygoteRequest together with the client's descriptors 0, 1 and 2 (SCM_RIGHTS),
//            then the arguments, the environment (each ends with a NUL) and the working folder;
//   replies: TTestZygoteReply, once when the child is started and once when it has ended.
// The zygote kills a child whose tm_testrun goes away (CTest's time limit), and ends itself when it
// has served no suite for a while.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

constexpr uint32_t kTestZygoteMagic = 0x545a5931;  // "TZY1"
// The first argument that makes a test program a zygote; the socket name and the descriptor that
// tells tm_testrun the zygote is listening come in the environment.
constexpr const char* kTestZygoteFlag = "--tm-test-zygote";
constexpr const char* kTestZygoteSocketVar = "TM_TEST_ZYGOTE_SOCKET";
constexpr const char* kTestZygoteReadyVar = "TM_TEST_ZYGOTE_READY_FD";

struct TTestZygoteRequest {
  uint32_t Magic;
  uint32_t ArgBytes;
  uint32_t EnvBytes;
  uint32_t CwdBytes;
};

struct TTestZygoteReply {
  int32_t Kind;   // 1: started (Value = pid), 2: ended (Value = wait status)
  int32_t Value;
  // With Kind 2: the processor time of the child and of the zygote itself since its last reply, in
  // microseconds (the fork and the zygote's own start-up are charged to the zygote).
  int64_t ChildUserUs, ChildSysUs, ZygoteUserUs, ZygoteSysUs;
};

// The whole of Size bytes from or to a socket: false on its end or an error.
inline bool TestZygoteReadAll(int Fd, void* Data, size_t Size) {
  char* p = static_cast<char*>(Data);
  while (Size > 0) {
    const ssize_t r = read(Fd, p, Size);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    Size -= static_cast<size_t>(r);
  }
  return true;
}
inline bool TestZygoteSendAll(int Fd, const void* Data, size_t Size) {
  const char* p = static_cast<const char*>(Data);
  while (Size > 0) {
    const ssize_t w = send(Fd, p, Size, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    Size -= static_cast<size_t>(w);
  }
  return true;
}

// Called first thing in main. When the program was started as a zygote it serves requests and ends
// in the zygote itself; it returns in each forked child with argc and argv replaced by the request's.
// Otherwise it returns at once.
void ServeTestZygoteIfAsked(int& argc, char**& argv);
