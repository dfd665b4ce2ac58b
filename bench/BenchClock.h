// Clocks in ms for the benchmarks; the calling thread's processor time for those that time single
// steps of the user-interface thread while other threads (thumbnails, waveforms) run beside it.
#pragma once

#include <time.h>

// The time of Clock in ms.
inline double BenchClockMs(clockid_t Clock) {
  timespec T{};
  clock_gettime(Clock, &T);
  return double(T.tv_sec) * 1e3 + double(T.tv_nsec) / 1e6;
}

// The calling thread's processor time in ms.
inline double BenchThreadCpuMs() { return BenchClockMs(CLOCK_THREAD_CPUTIME_ID); }

// The calling thread's processor time of Body, ms.
template <class F>
double BenchThreadCpu(F&& Body) {
  const double T = BenchThreadCpuMs();
  Body();
  return BenchThreadCpuMs() - T;
}
