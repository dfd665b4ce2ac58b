// Hand-offs that ThreadSanitizer cannot see on its own.
//
// Qt passes posted events between threads under its own locks, built on atomics and futexes inside
// a library that is not instrumented, so ThreadSanitizer does not learn that the posting thread's
// writes happen before the receiving thread's reads. A hand-off of ours that travels that way marks
// itself: the posting thread calls TsanRelease(Token) once everything the receiver reads is written,
// and the receiving thread calls TsanAcquire(Token) before it reads any of it. Token is any address
// both sides know (usually the handed-off object). Outside a ThreadSanitizer build both compile to
// nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

inline void TsanRelease(const void* Token) { __tsan_release(const_cast<void*>(Token)); }
inline void TsanAcquire(const void* Token) { __tsan_acquire(const_cast<void*>(Token)); }
#else
inline void TsanRelease(const void*) {}
inline void TsanAcquire(const void*) {}
#endif
