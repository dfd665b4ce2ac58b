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

// The in items that run the text as a line (6, 7 and 12 of the in list): they take no exit and no
// in duration.
bool TextInAnimationIsRunLine(int32_t InItem);

// The list the in direction row shows (None: the row is hidden).
enum class TTextInDirection : int8_t { None = -1, RunLineHoriz, RunLineVert, TypeDraw, StartCorner };
// The list the out direction row shows (None: the row is hidden).
enum class TTextOutDirection : int8_t { None = -1, TypeErase, MoveToCorner };

// What the animation area shows for the in list's item InItem and the out list's item OutItem: the
// enabled fields (the in list always is) and the rows under each list, in their fixed order (in
// list, its direction row, its motion row; out list, its direction row, its motion row).
struct TTextAnimationPanels {
  bool InDuration = false;
  bool OutList = true;
  bool OutDuration = false;
  TTextInDirection InDirection = TTextInDirection::None;
  bool InMotion = false;
  TTextOutDirection OutDirection = TTextOutDirection::None;
  bool OutMotion = false;
  friend bool operator==(const TTextAnimationPanels&, const TTextAnimationPanels&) = default;
};
TTextAnimationPanels TextAnimationPanels(int32_t InItem, int32_t OutItem);
