// Layer editing rules that need no window: how the other layers of a multi-layer title follow a
// dragged one, and how a dropped layer is kept within reach on the page. All are pure (any thread).
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// What the handle a layer is dragged by does: 5 the body (move), 10 the rotation handle, 1 to 4 and
// 6 to 9 the resize handles; anything else is no drag.
enum class TDragHandleKind : uint8_t { None, Move, Rotate, Resize };
TDragHandleKind DragHandleKind(int32_t Corner);

// New / Old, or 1 when that is no finite number (an old size of zero, a size not finite).
double SizeRatio(double New, double Old);

// One mouse move of a dragged layer A, worked out once for all its followers: from A's remembered
// position Old and angle OldAngle to its position Now and angle NowAngle.
struct TGroupStep {
  TDragHandleKind Kind = TDragHandleKind::None;
  TFloatRect Old;  // A's remembered position
  TFloatRect Now;  // A's position now
  double Dx = 0, Dy = 0;  // move and resize: the shift of the top-left corner
  double Rx = 1, Ry = 1;  // resize: the size ratios
  double DAngle = 0;      // rotation: degrees
};
TGroupStep MakeGroupStep(int32_t Corner, const TFloatRect& Old, float OldAngle, const TFloatRect& Now, float NowAngle);

// Where a follower whose position is Q goes for Step; a rotation also turns it by Step.DAngle.
TFloatRect FollowerPosition(const TGroupStep& Step, const TFloatRect& Q);

// A dropped layer at Location kept overlapping the page (format size Format) by at least five view
// units (view scale Scale) on each side: the top, then the left edge moved, the size kept. Returns
// whether it moved.
bool KeepLayerOnPage(TFloatRect& Location, const TFloatPoint& Scale, const TFloatPoint& Format);
