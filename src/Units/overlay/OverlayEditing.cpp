/*
 * Works out layer geometry during and after a drag. MakeGroupStep condenses the dragged layer's
 * move into one step, and FollowerPosition applies that step to each follower's rectangle;
 * KeepLayerOnPage stands apart and corrects a single rectangle. Coordinates are widened to double
 * for the arithmetic and narrowed to float in the results.
 */
#include "Units/overlay/OverlayEditing.h"

#include <cmath>
#include <numbers>

TDragHandleKind DragHandleKind(int32_t Corner) {
  // Tested before the resize range, which also contains 5.
  if (Corner == 5) return TDragHandleKind::Move;
  if (Corner == 10) return TDragHandleKind::Rotate;
  if (Corner >= 1 && Corner <= 9) return TDragHandleKind::Resize;
  return TDragHandleKind::None;
}

double SizeRatio(double New, double Old) {
  const double r = New / Old;
  return std::isfinite(r) ? r : 1.0;
}

TGroupStep MakeGroupStep(int32_t Corner, const TFloatRect& Old, float OldAngle, const TFloatRect& Now, float NowAngle) {
  TGroupStep S;
  S.Kind = DragHandleKind(Corner);
  S.Old = Old;
  S.Now = Now;
  switch (S.Kind) {
    case TDragHandleKind::Rotate:
      S.DAngle = double(NowAngle) - double(OldAngle);
      break;
    case TDragHandleKind::Resize:
      S.Rx = SizeRatio(double(Now.Right) - Now.Left, double(Old.Right) - Old.Left);
      S.Ry = SizeRatio(double(Now.Bottom) - Now.Top, double(Old.Bottom) - Old.Top);
      // A resize from the left or top also shifts the corner, so it needs Dx and Dy too.
      [[fallthrough]];
    case TDragHandleKind::Move:
      S.Dx = double(Now.Left) - Old.Left;
      S.Dy = double(Now.Top) - Old.Top;
      break;
    case TDragHandleKind::None:
      break;
  }
  return S;
}

TFloatRect FollowerPosition(const TGroupStep& S, const TFloatRect& Q) {
  const double W = double(Q.Right) - Q.Left, H = double(Q.Bottom) - Q.Top;
  switch (S.Kind) {
    case TDragHandleKind::Move:
      return TFloatRect(float(Q.Left + S.Dx), float(Q.Top + S.Dy), float(Q.Right + S.Dx), float(Q.Bottom + S.Dy));
    case TDragHandleKind::Rotate: {
      // Screen y grows downward; a positive angle turns counter-clockwise on the screen.
      const double cx = (double(S.Old.Left) + S.Old.Right) / 2, cy = (double(S.Old.Top) + S.Old.Bottom) / 2;
      // The follower's centre relative to the dragged layer's old centre, the pivot. At 90 degrees
      // an offset of (10, 0) becomes (0, -10): from right of the pivot to above it.
      const double u = (double(Q.Left) + Q.Right) / 2 - cx, v = (double(Q.Top) + Q.Bottom) / 2 - cy;
      const double a = S.DAngle / 180.0 * std::numbers::pi;
      const double qx = cx + u * std::cos(a) + v * std::sin(a);
      const double qy = cy - u * std::sin(a) + v * std::cos(a);
      return TFloatRect(float(qx - W / 2), float(qy - H / 2), float(qx + W / 2), float(qy + H / 2));
    }
    case TDragHandleKind::Resize: {
      // Distances from the old corner are scaled and laid off from the new one: Old.Left 100,
      // Now.Left 120, Rx 2 and Q.Left 150 give 220.
      const double l = S.Now.Left + S.Rx * (double(Q.Left) - S.Old.Left);
      const double t = S.Now.Top + S.Ry * (double(Q.Top) - S.Old.Top);
      return TFloatRect(float(l), float(t), float(l + S.Rx * W), float(t + S.Ry * H));
    }
    case TDragHandleKind::None:
      break;
  }
  return Q;
}

bool KeepLayerOnPage(TFloatRect& L, const TFloatPoint& Scale, const TFloatPoint& Format) {
  const double W = double(L.Right) - L.Left, H = double(L.Bottom) - L.Top;
  const double mx = 5.0 * Scale.X, my = 5.0 * Scale.Y;
  const double FW = Format.X, FH = Format.Y;
  double top = L.Top, left = L.Left;
  if (!(top + H < my || left + W < mx || top > FH - my || left > FW - mx)) return false;
  if (top + H < my) top = my - H;
  // Runs after the top-side correction, so this limit wins if both apply. With FH 100 and my 5, a
  // top of 98 becomes 95.
  if (top > FH - my) top = FH - my;
  if (left + W < mx) left = mx - W;
  if (left > FW - mx) left = FW - mx;
  L = TFloatRect(float(left), float(top), float(left + W), float(top + H));
  return true;
}
