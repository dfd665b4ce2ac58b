/*
 * Builds a 2-D affine map as six doubles and draws bitmaps through it. Translate, Scale, Rotate
 * and MapRect all feed Then, which multiplies a new step onto the present matrix, so the order of
 * calls matters. Drawing works backwards: Transform inverts the map, narrows the target to the
 * area the source can reach and lets Bitmap32Resample fetch the source for it. Invertible guards
 * GetInverse, which divides by the determinant unchecked.
 */
#include "platform/raster/AffineTransformation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Bitmap32Resample.h"

namespace {

// Sine and cosine of an angle in degrees; quarter turns are exact, so a turn by 90 degrees maps
// pixel centres onto pixel centres.
void SinCosDegrees(double Alpha, double& S, double& C) {
  const double r = std::fmod(Alpha, 360.0);
  if (r == std::floor(r) && std::fmod(r, 90.0) == 0) {
    // fmod keeps the sign, so adding 4 brings negative turns into range: -90 gives -1 + 4 = 3,
    // sine -1 and cosine 0. An infinite or NaN angle fails the test above and ends in a matrix
    // that Invertible rejects.
    const int quarter = (static_cast<int>(r) / 90 + 4) % 4;
    static constexpr double kSin[4] = {0, 1, 0, -1};
    static constexpr double kCos[4] = {1, 0, -1, 0};
    S = kSin[quarter];
    C = kCos[quarter];
    return;
  }
  const double a = Alpha * std::numbers::pi / 180.0;
  S = std::sin(a);
  C = std::cos(a);
}

}  // namespace

void TAffineTransformation::Clear() {
  FMatrix[0] = 1;
  FMatrix[1] = 0;
  FMatrix[2] = 0;
  FMatrix[3] = 0;
  FMatrix[4] = 1;
  FMatrix[5] = 0;
}

// Computes new step times present matrix. Translate(10, 0) and then Scale(2, 2) gives x' = 2x +
// 20, while the reverse order gives 2x + 10. The result is built in r first, since m points at the
// matrix being replaced.
void TAffineTransformation::Then(double A, double B, double C, double D, double E, double F) {
  const double* m = FMatrix;
  const double r[6] = {A * m[0] + B * m[3], A * m[1] + B * m[4], A * m[2] + B * m[5] + C,
                       D * m[0] + E * m[3], D * m[1] + E * m[4], D * m[2] + E * m[5] + F};
  std::copy(r, r + 6, FMatrix);
}

void TAffineTransformation::MapRect(const TFloatRect& Src, const TFloatPoint& LeftTop, const TFloatPoint& RightTop,
                                    const TFloatPoint& LeftBottom) {
  Clear();
  const double w = double{Src.Right} - Src.Left, h = double{Src.Bottom} - Src.Top;
  if (w == 0 || h == 0) {
    // An all-zero matrix has determinant 0, so Invertible answers false and Transform draws
    // nothing, and the divisions by w and h are avoided.
    std::fill(FMatrix, FMatrix + 6, 0.0);
    return;
  }
  // Src's left-top corner goes to the origin first; each column of the next step is then one edge
  // of the parallelogram divided by the source length. A width of 10 with RightTop 20 below
  // LeftTop gives 0 for x and 2 for y per source unit.
  Translate(-double{Src.Left}, -double{Src.Top});
  Then((double{RightTop.X} - LeftTop.X) / w, (double{LeftBottom.X} - LeftTop.X) / h, LeftTop.X,
       (double{RightTop.Y} - LeftTop.Y) / w, (double{LeftBottom.Y} - LeftTop.Y) / h, LeftTop.Y);
}

void TAffineTransformation::Translate(double Dx, double Dy) { Then(1, 0, Dx, 0, 1, Dy); }

void TAffineTransformation::Scale(double Sx, double Sy) { Then(Sx, 0, 0, 0, Sy, 0); }

// Folds moving the centre to the origin, turning and moving back into one step. Rotate(10, 10, 90)
// gives x' = y and y' = 20 - x, so (20, 10), right of the centre, goes to (10, 0), above it.
void TAffineTransformation::Rotate(double Cx, double Cy, double Alpha) {
  double s, c;
  SinCosDegrees(Alpha, s, c);
  // Relative to the centre: x' = x cos + y sin, y' = -x sin + y cos.
  Then(c, s, Cx - c * Cx - s * Cy, -s, c, Cy + s * Cx - c * Cy);
}

TFloatPoint TAffineTransformation::Transform(const TFloatPoint& P) const {
  const double x = P.X, y = P.Y;
  return TFloatPoint(static_cast<float>(FMatrix[0] * x + FMatrix[1] * y + FMatrix[2]),
                     static_cast<float>(FMatrix[3] * x + FMatrix[4] * y + FMatrix[5]));
}

TFixedPoint TAffineTransformation::Transform(const TFixedPoint& P) const {
  // Fixed-point coordinates carry 16 fraction bits, so 65536 stands for 1.0.
  const double x = P.X / 65536.0, y = P.Y / 65536.0;
  return TFixedPoint(Fixed(FMatrix[0] * x + FMatrix[1] * y + FMatrix[2]),
                     Fixed(FMatrix[3] * x + FMatrix[4] * y + FMatrix[5]));
}

TFloatRect TAffineTransformation::GetTransformedBounds(const TFloatRect& Src) const {
  const TFloatPoint corners[4] = {Transform(TFloatPoint(Src.Left, Src.Top)), Transform(TFloatPoint(Src.Right, Src.Top)),
                                  Transform(TFloatPoint(Src.Right, Src.Bottom)),
                                  Transform(TFloatPoint(Src.Left, Src.Bottom))};
  // Starts from a real corner, not from zero, so the box does not take in the origin by mistake.
  // Corners are enough because an affine map keeps edges straight.
  TFloatRect r(corners[0].X, corners[0].Y, corners[0].X, corners[0].Y);
  for (const TFloatPoint& p : corners) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

bool TAffineTransformation::Invertible() const {
  for (double v : FMatrix)
    if (!std::isfinite(v)) return false;
  const double det = FMatrix[0] * FMatrix[4] - FMatrix[1] * FMatrix[3];
  if (!std::isfinite(det) || det == 0) return false;
  // A nonzero determinant is not enough: Scale(1e-310, 1) has one, but its inverse overflows to
  // infinity, so the inverse's own values are checked too.
  double inverse[6];
  GetInverse(inverse);
  for (double v : inverse)
    if (!std::isfinite(v)) return false;
  return true;
}

void TAffineTransformation::GetInverse(double Inverse[6]) const {
  const double* m = FMatrix;
  const double det = m[0] * m[4] - m[1] * m[3];
  Inverse[0] = m[4] / det;
  Inverse[1] = -m[1] / det;
  Inverse[3] = -m[3] / det;
  Inverse[4] = m[0] / det;
  // The offsets use the four linear terms, which must be filled first. For x' = 2x + 10 the
  // inverse is 0.5x' - 5.
  Inverse[2] = -(Inverse[0] * m[2] + Inverse[1] * m[5]);
  Inverse[5] = -(Inverse[3] * m[2] + Inverse[4] * m[5]);
}

void Transform(TBitmap32& Dst, const TBitmap32& Src, const TAffineTransformation& T) {
  if (Dst.Empty() || Src.Empty() || Dst.ClipRect().IsEmpty() || !T.Invertible()) return;
  // Drawing a bitmap onto itself would read pixels already overwritten, so the source is copied
  // first.
  if (&Dst == &Src) {
    TBitmap32 copy;
    copy.Assign(Src);
    Transform(Dst, copy, T);
    return;
  }
  double inverse[6];
  T.GetInverse(inverse);
  TRect area = Dst.ClipRect();
  // With pamWrap the whole clip stays in play, as the source's bounds then do not limit what is
  // painted.
  if (Src.Resampler().PixelAccessMode != pamWrap) {
    // Only the rows and columns the transformed source can reach (a pixel more for the soft edge).
    const double* m = T.Matrix();
    const double w = Src.Width(), h = Src.Height();
    // The box starts at the image of the source's (0, 0), which is just the offset pair; the loop
    // adds the other three corners.
    double x0 = m[2], x1 = m[2], y0 = m[5], y1 = m[5];
    for (const auto& [px, py] : {std::pair{w, 0.0}, std::pair{0.0, h}, std::pair{w, h}}) {
      const double x = m[0] * px + m[1] * py + m[2], y = m[3] * px + m[4] * py + m[5];
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
    // Clamps while still in double, because casting a value outside the int32 range is undefined:
    // 1e12 against a right edge of 640 becomes 640.
    const auto cut = [](double v, int32_t lo, int32_t hi) {
      return static_cast<int32_t>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    area = TRect(cut(std::floor(x0) - 2, area.Left, area.Right), cut(std::floor(y0) - 2, area.Top, area.Bottom),
                 cut(std::ceil(x1) + 2, area.Left, area.Right), cut(std::ceil(y1) + 2, area.Top, area.Bottom));
    // A source that lands wholly beside the clip has both edges clamped to the same value, and Dst
    // is left without a Changed call.
    if (area.IsEmpty()) return;
  }
  Bitmap32Resample::Transform(Dst, area, inverse, Src);
  Dst.Changed();
}
