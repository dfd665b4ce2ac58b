/*
 * Fits and steps durations in seconds, handing results to storage as whole milliseconds.
 */
#include "Units/overlay/LayerAnimationTimes.h"

#include <algorithm>
#include <cmath>

// The small addend offsets binary rounding: 1.005 * 1000 lands just under 1005 and would truncate
// to 1004.
int64_t AnimDurationMs(double Seconds) { return int64_t(std::trunc(Seconds * 1000.0 + 1e-6)); }

TAnimDurationFit FitAnimationDuration(double Value, TAnimDurationRange Edited, TAnimDurationRange Other, bool OtherSet,
                                      int64_t OtherTime, int64_t Span) {
  double V = OtherSet ? std::min(Value, Edited.Max - Other.Min) : std::min(Value, Edited.Max);
  V = std::max(V, Edited.Min);
  TAnimDurationFit R;
  R.Time = AnimDurationMs(V);
  R.Other = OtherTime;
  if (OtherSet && R.Time + OtherTime > Span) {
    // With Span 5000, Time 4000 and OtherTime 2000, the other side drops to 1000.
    R.Other = std::max(AnimDurationMs(Other.Min), Span - R.Time);
    R.OtherChanged = true;
  }
  return R;
}

double StepAnimationDuration(double Value, TAnimDurationRange Range, double Increment, bool Up) {
  if (Up) return Value < Range.Min ? Range.Min : std::min(Value + Increment, Range.Max);
  return std::max(Value - Increment, Range.Min);
}

// ---- The after-add-text-layer dialog's panel rules ----
