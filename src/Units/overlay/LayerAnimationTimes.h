// The times of a layer's entrance and exit: how a typed or stepped duration is fitted into the
// layer's shown span, shared by the layer pages, the title editor and the text dialogs.
#pragma once

#include <cstdint>

// A duration field's range, in seconds.
struct TAnimDurationRange {
  double Min = 0.1;
  double Max = 10800;
};

// What fitting one duration gives: the edited side's time and the other side's, in ms.
struct TAnimDurationFit {
  int64_t Time = 0;
  int64_t Other = 0;
  // The other side had to give way (its field shows Other).
  bool OtherChanged = false;
};

// Seconds shown in a field to whole ms, as the fields store them.
int64_t AnimDurationMs(double Seconds);

// Fits Value (seconds, the edited field) into Edited; when the other side is animated (OtherSet) it
// leaves room for the other side's minimum. When both sides then exceed Span (ms), the other side
// gives way down to its own minimum: the edited field wins.
TAnimDurationFit FitAnimationDuration(double Value, TAnimDurationRange Edited, TAnimDurationRange Other, bool OtherSet,
                                      int64_t OtherTime, int64_t Span);

// The field's arrows: up from below the minimum gives the minimum, otherwise one increment up, at
// most the maximum; down one increment, at least the minimum.
double StepAnimationDuration(double Value, TAnimDurationRange Range, double Increment, bool Up);

// ---- The after-add-text-layer dialog's panel rules (enabled states and rows) ----
// (kept below this line by the dialog's own rules)
