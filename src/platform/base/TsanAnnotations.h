// Hand-offs that ThreadSanitizer cannot see on its own.
//
// Qt passes posted events between threads under its own locks, built on atomics and futexes inside
// a library that is not instrumented, so ThreadSanitizer does not learn that the posting thread's
// writes happen before the receiving thread's reads. A hand-off of ours that travels that way marks
// itself: the posting thread calls TsanRelease(Token) once everything the receiver reads is written,
// and the receiving thread calls TsanAcquire(Token) before it reads any of it. Token is any address
// both sides know (usually the handed-off object). Outside a ThreadSanitizer build both compile to
// nothing.
//
// TsanOpenAt is openat(Dir, Name, …) for a Name of one component. ThreadSanitizer has no interceptor
// for openat: a descriptor it makes is unknown to it, and a number that another thread had open and
// closed before (through Qt, whose calls it leaves alone) still looks like that thread's, so the
// first use reads as a race. Under ThreadSanitizer the same file is opened through the folder's
// descriptor link, which it sees; elsewhere it is openat itself.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

#include <cerrno>
#include <cstdio>

inline void TsanRelease(const void* Token) { __tsan_release(const_cast<void*>(Token)); }
inline void TsanAcquire(const void* Token) { __tsan_acquire(const_cast<void*>(Token)); }
inline int TsanOpenAt(int Dir, const char* Name, int Flags, mode_t Mode = 0) {
  char Path[4200];
  const int Length = std::snprintf(Path, sizeof Path, "/proc/self/fd/%d/%s", Dir, Name);
  if (Length < 0 || size_t(Length) >= sizeof Path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return ::open(Path, Flags, Mode);
}
#else
inline void TsanRelease(const void*) {}
inline void TsanAcquire(const void*) {}
inline int TsanOpenAt(int Dir, const char* Name, int Flags, mode_t Mode = 0) { return ::openat(Dir, Name, Flags, Mode); }
#endif
