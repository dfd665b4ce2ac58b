/*
 * Turns control points into polylines by recursive halving. The public functions differ in how
 * they check the point count and cut the points into segments, which they hand in order to one of
 * two recursive flatteners. Coordinates stay in double until a point is appended, so fixed-point
 * rounding does not build up over the splits. A flattener appends piece ends alone, so its caller
 * must already have put the start point into the output.
 */
#include "platform/raster/CurvePoints.h"

#include <cmath>

namespace {

struct TPt {
  double X, Y;
};

TPt ToPt(const TFixedPoint& P) { return {P.X / 65536.0, P.Y / 65536.0}; }
TPt Mid(const TPt& A, const TPt& B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }
void Append(TArrayOfFixedPoint& Out, const TPt& P) { Out.emplace_back(Fixed(P.X), Fixed(P.Y)); }

// Past this depth a piece is taken as flat: halves of pieces between fixed points are far below a
// pixel long by then.
constexpr int kMaxDepth = 40;

void FlattenCubic(const TPt& P0, const TPt& P1, const TPt& P2, const TPt& P3, int Depth, TArrayOfFixedPoint& Out) {
  const double flatness = std::abs(P0.X + P2.X - 2 * P1.X) + std::abs(P1.X + P3.X - 2 * P2.X) +
                          std::abs(P0.Y + P2.Y - 2 * P1.Y) + std::abs(P1.Y + P3.Y - 2 * P2.Y);
  if (flatness < 0.5 || Depth >= kMaxDepth) {
    Append(Out, P3);
    return;
  }
  // De Casteljau's halving: m lies on the curve, ends one half and starts the other, so no gap
  // opens.
  const TPt a = Mid(P0, P1), b = Mid(P1, P2), c = Mid(P2, P3);
  const TPt ab = Mid(a, b), bc = Mid(b, c);
  const TPt m = Mid(ab, bc);
  FlattenCubic(P0, a, ab, m, Depth + 1, Out);
  FlattenCubic(m, bc, c, P3, Depth + 1, Out);
}

void FlattenQuadratic(const TPt& P0, const TPt& P1, const TPt& P2, int Depth, TArrayOfFixedPoint& Out) {
  // Each split divides the second difference by four: (0, 0), (4, 8), (8, 0) measures 16, then 4,
  // 1 and 0.25, so it ends as 8 pieces at depth 3.
  const double flatness = std::abs(P0.X + P2.X - 2 * P1.X) + std::abs(P0.Y + P2.Y - 2 * P1.Y);
  if (flatness < 0.5 || Depth >= kMaxDepth) {
    Append(Out, P2);
    return;
  }
  const TPt a = Mid(P0, P1), b = Mid(P1, P2);
  const TPt m = Mid(a, b);
  FlattenQuadratic(P0, a, m, Depth + 1, Out);
  FlattenQuadratic(m, b, P2, Depth + 1, Out);
}

}  // namespace

TArrayOfFixedPoint GetCBezierPoints(const TArrayOfFixedPoint& Points) {
  TArrayOfFixedPoint out;
  const size_t n = Points.size();
  // The test for n < 4 comes first, as n - 1 would wrap at 0. 7 points give two segments, 8 give
  // nothing.
  if (n < 4 || (n - 1) % 3 != 0) return out;
  out.push_back(Points[0]);
  for (size_t i = 0; i + 3 < n; i += 3)
    FlattenCubic(ToPt(Points[i]), ToPt(Points[i + 1]), ToPt(Points[i + 2]), ToPt(Points[i + 3]), 0, out);
  return out;
}

TArrayOfFixedPoint GetCSplinePoints(const TArrayOfFixedPoint& Points) {
  TArrayOfFixedPoint out;
  const size_t n = Points.size();
  if (n < 4 || n % 2 != 0) return out;
  out.push_back(Points[0]);
  const size_t segments = n / 2 - 1;
  TPt start = ToPt(Points[0]);
  for (size_t i = 0; i < segments; ++i) {
    const TPt c1 = ToPt(Points[2 * i + 1]), c2 = ToPt(Points[2 * i + 2]), next = ToPt(Points[2 * i + 3]);
    // The following segment's first control point is next, so a joint halfway between c2 and next
    // keeps the tangent. Six points give (p0, p1, p2, mid) and (mid, p3, p4, p5), with mid between
    // p2 and p3.
    const TPt end = i + 1 == segments ? next : Mid(c2, next);
    FlattenCubic(start, c1, c2, end, 0, out);
    start = end;
  }
  return out;
}

TArrayOfFixedPoint GetQBezierPoints(const TArrayOfFixedPoint& Points) {
  TArrayOfFixedPoint out;
  const size_t n = Points.size();
  if (n < 3 || (n - 1) % 2 != 0) return out;
  out.push_back(Points[0]);
  for (size_t i = 0; i + 2 < n; i += 2) FlattenQuadratic(ToPt(Points[i]), ToPt(Points[i + 1]), ToPt(Points[i + 2]), 0, out);
  return out;
}

TArrayOfFixedPoint GetQSplinePoints(const TArrayOfFixedPoint& Points) {
  TArrayOfFixedPoint out;
  const size_t n = Points.size();
  if (n < 3) return out;
  out.push_back(Points[0]);
  const size_t segments = n - 2;
  TPt start = ToPt(Points[0]);
  for (size_t i = 0; i < segments; ++i) {
    const TPt c = ToPt(Points[i + 1]), next = ToPt(Points[i + 2]);
    const TPt end = i + 1 == segments ? next : Mid(c, next);
    FlattenQuadratic(start, c, end, 0, out);
    start = end;
  }
  return out;
}
