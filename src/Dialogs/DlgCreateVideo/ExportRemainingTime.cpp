#include "Dialogs/DlgCreateVideo/ExportRemainingTime.h"

#include <algorithm>
#include <cmath>

namespace {
// The progress counts as stalled after this many of its last steps' time without a step, and never
// before this many milliseconds.
constexpr double StallSteps = 3;
constexpr int64_t StallMinMs = 10000;
}  // namespace

void TRemainingTime::Reset() { *this = TRemainingTime(); }

int64_t TRemainingTime::Running(int64_t NowMs) const {
  return (FPausedAt ? *FPausedAt : NowMs) - FPausedMs;
}

void TRemainingTime::Pause(int64_t NowMs) {
  if (!FPausedAt) FPausedAt = NowMs;
}

void TRemainingTime::Resume(int64_t NowMs) {
  if (!FPausedAt) return;
  FPausedMs += std::max<int64_t>(NowMs - *FPausedAt, 0);
  FPausedAt.reset();
}

void TRemainingTime::Sample(int64_t NowMs, int32_t Progress, int32_t Full) {
  if (Full <= 0 || Progress < 0 || Progress > Full || FPausedAt) return;
  const int64_t t = Running(NowMs);
  if (!FChanges.empty()) {
    if (t < FNowMs) return;
    // Another amount of work, or progress that went back: measured afresh.
    if (Full != FFull || Progress < FChanges.back().Progress) FChanges.clear();
  }
  FFull = Full;
  FNowMs = t;
  if (FChanges.empty() || Progress != FChanges.back().Progress) {
    if (!FChanges.empty())
      FStepMs = double(t - FChanges.back().Ms) / double(Progress - FChanges.back().Progress);
    FChanges.push_back({t, Progress});
  }
  // Changes older than the window before the last one go, the newest of them staying as the
  // window's start.
  while (FChanges.size() > 2 && FChanges[1].Ms <= FChanges.back().Ms - RateWindowMs) FChanges.pop_front();
}

std::optional<int64_t> TRemainingTime::Seconds() const {
  // A rate needs a change of progress.
  if (FChanges.size() < 2) return std::nullopt;
  const TChange& first = FChanges.front();
  const TChange& last = FChanges.back();
  if (last.Progress >= FFull) return 0;
  // The rate between the window's first and last change; the time since the last change is taken
  // as spent on the next step.
  const double ms = double(last.Ms - first.Ms);
  const double rate = ms > 0 ? (last.Progress - first.Progress) / ms : 0;
  if (!(rate > 0) || !std::isfinite(rate)) return std::nullopt;
  // Standing still much longer than a step takes: no estimate rather than an ever growing one.
  const double still = double(FNowMs - last.Ms);
  if (still > std::max<double>(StallMinMs, StallSteps * FStepMs)) return std::nullopt;
  const double left = ((FFull - last.Progress) / rate - still) / 1000.0;
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(left)));
}
