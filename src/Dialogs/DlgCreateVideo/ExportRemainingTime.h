// The time a conversion still needs, from its progress: the work left divided by the rate measured
// over the last seconds of running (pauses excluded). No estimate before a rate is known, when the
// rate is not above 0, or while the progress stands still much longer than its steps take; never 0
// while work is left.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

class TRemainingTime {
public:
  // The span the rate is measured over, at least.
  static constexpr int64_t RateWindowMs = 10000;

  // Progress of Full points at NowMs (any monotonic clock in milliseconds). Samples at an earlier
  // time than the last, a Full not above 0 and a progress outside 0 .. Full are ignored; a progress
  // below the last sample's starts the measurement afresh.
  void Sample(int64_t NowMs, int32_t Progress, int32_t Full);
  // The run is paused at NowMs and resumed at NowMs: the time between does not count.
  void Pause(int64_t NowMs);
  void Resume(int64_t NowMs);
  // Whole seconds left (at least 1 while work is left, 0 at the end), or none.
  std::optional<int64_t> Seconds() const;
  void Reset();

private:
  // A moment the progress reached a new value (running time).
  struct TChange {
    int64_t Ms;
    int32_t Progress;
  };
  int64_t Running(int64_t NowMs) const;
  // The changes since the newest one at least RateWindowMs before the last change.
  std::deque<TChange> FChanges;
  int64_t FNowMs = 0;  // the last sample's running time
  int32_t FFull = 0;
  int64_t FPausedMs = 0;
  std::optional<int64_t> FPausedAt;
  // The time one point of progress took at the last change.
  double FStepMs = 0;
};
