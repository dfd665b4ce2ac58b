/*
 * Fits typed or stepped durations, in seconds, into a layer's span in whole milliseconds, and
 * decides from the chosen in and out items which dialog rows are shown or enabled, keeping no
 * state between calls.
 */
#include "engine/overlay/LayerAnimationTimes.h"

#include <algorithm>
#include <cmath>

// The small addend keeps truncation from losing a millisecond when the product lands just under a
// whole number, such as 1000.9999999999999.
int64_t AnimDurationMs(double Seconds) { return int64_t(std::trunc(Seconds * 1000.0 + 1e-6)); }

TAnimDurationFit FitAnimationDuration(double Value, TAnimDurationRange Edited, TAnimDurationRange Other, bool OtherSet,
                                      int64_t OtherTime, int64_t Span) {
  double V = OtherSet ? std::min(Value, Edited.Max - Other.Min) : std::min(Value, Edited.Max);
  // The minimum is applied last, so it wins if the room left by the other side is smaller.
  V = std::max(V, Edited.Min);
  TAnimDurationFit R;
  R.Time = AnimDurationMs(V);
  R.Other = OtherTime;
  if (OtherSet && R.Time + OtherTime > Span) {
    // With Span 5000, R.Time 4000 and OtherTime 2000 the other side drops to 1000; its minimum
    // holds even if the sum then still exceeds Span.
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

bool TextInAnimationIsRunLine(int32_t InItem) { return InItem == 6 || InItem == 7 || InItem == 12; }

TTextAnimationPanels TextAnimationPanels(int32_t InItem, int32_t OutItem) {
  TTextAnimationPanels P;
  const bool RunLine = TextInAnimationIsRunLine(InItem);
  P.InDuration = InItem >= 1 && !RunLine;
  P.OutList = !RunLine;
  P.OutDuration = P.OutList && OutItem > 0;
  switch (InItem) {
    case 6: P.InDirection = TTextInDirection::RunLineHoriz; break;
    case 7: P.InDirection = TTextInDirection::RunLineVert; break;
    case 9:
    case 10:
    case 11: P.InDirection = TTextInDirection::TypeDraw; break;
    case 12:
    case 13: P.InDirection = TTextInDirection::StartCorner; break;
    default: break;
  }
  P.InMotion = (InItem >= 1 && InItem <= 5) || (InItem >= 8 && InItem <= 11) || InItem == 13;
  // The out rows follow OutItem alone, so they can be shown while a run line has OutList off.
  if (OutItem >= 7 && OutItem <= 9) P.OutDirection = TTextOutDirection::TypeErase;
  if (OutItem == 10) P.OutDirection = TTextOutDirection::MoveToCorner;
  P.OutMotion = OutItem >= 1 && OutItem <= 10;
  return P;
}
