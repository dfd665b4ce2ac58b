/*
 * Places boxes of a given aspect in other boxes, working in doubles or 64-bit integers and
 * narrowing only at the end, so that coordinates near the limits of the 32-bit range do not wrap.
 * Both integer fits share one helper, which builds a centred rectangle with one side equal to the
 * box's; the contain fit then slides it to the asked edges, the cover fit leaves it centred. The
 * float fits follow the same steps but carry their own rounding rules. Nothing here keeps state.
 */
#include "foundation/UtilsGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/MathUtils.h"

namespace {

// A coordinate computed in 64 bits, held at the limits of the 32-bit range.
int32_t Saturate(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }

// Round, halves to even, for lengths that an extreme aspect ratio can make larger than any integer.
int64_t RoundLength(double V) { return Round(std::clamp(V, -4e18, 4e18)); }

// Moves R horizontally and vertically so that the asked edges meet the box's (its size kept);
// any alignment other than left/right and top/bottom leaves it centred.
TRect AlignInBox(TRect R, const TRect& Box, TAlignment HAlign, TVerticalAlignment VAlign) {
  // The size is taken before any edge moves, since overwriting Left or Top first would lose it.
  const int64_t w = static_cast<int64_t>(R.Right) - R.Left, h = static_cast<int64_t>(R.Bottom) - R.Top;
  if (HAlign == taLeftJustify) {
    R.Left = Box.Left;
    R.Right = Saturate(Box.Left + w);
  } else if (HAlign == taRightJustify) {
    R.Right = Box.Right;
    R.Left = Saturate(Box.Right - w);
  }
  if (VAlign == taAlignTop) {
    R.Top = Box.Top;
    R.Bottom = Saturate(Box.Top + h);
  } else if (VAlign == taAlignBottom) {
    R.Bottom = Box.Bottom;
    R.Top = Saturate(Box.Bottom - h);
  }
  return R;
}

// The same fit for both placements: Contain asks whether the picture is wider than the box, the
// cover fit whether the box is wider than the picture.
TRect FitRect(const TRect& Box, int32_t A, int32_t B, bool Cover) {
  const double W = static_cast<double>(Box.Right) - Box.Left, H = static_cast<double>(Box.Bottom) - Box.Top;
  const double ab = static_cast<double>(A) / B, ba = static_cast<double>(B) / A;
  TRect r;
  // For a box of 100 x 100 and an aspect of 200 x 100, ab is 2 and W / H is 1. Contain takes this
  // branch: h = 50, so the rectangle spans 25 to 75 vertically. Cover takes the other one: w =
  // 200, so it spans -50 to 150 horizontally. Equal ratios also go to the other branch, where both
  // sides match the box.
  if (Cover ? W / H > ab : ab > W / H) {
    const double h = W / ab;
    r.Left = Box.Left;
    // Position and length are rounded separately, and Bottom is built from the rounded Top, so the
    // height is exactly the rounded h. In a box 10 high with h = 5, Top is 2.5, rounded to 2, and
    // Bottom is 7.
    r.Top = Saturate(RoundLength(Box.Top + (H - h) / 2));
    r.Right = Saturate(static_cast<int64_t>(r.Left) + static_cast<int64_t>(W));
    r.Bottom = Saturate(r.Top + RoundLength(h));
  } else {
    const double w = H / ba;
    r.Left = Saturate(RoundLength(Box.Left + (W - w) / 2));
    r.Top = Box.Top;
    r.Right = Saturate(r.Left + RoundLength(w));
    r.Bottom = Saturate(static_cast<int64_t>(r.Top) + static_cast<int64_t>(H));
  }
  return r;
}

bool EmptyBox(const TRect& Box) {
  return static_cast<int64_t>(Box.Right) - Box.Left <= 0 || static_cast<int64_t>(Box.Bottom) - Box.Top <= 0;
}

bool EmptyBox(const TFloatRect& Box) {
  // The comparisons are negated so that a NaN difference counts as empty as well.
  return !(static_cast<double>(Box.Right) - Box.Left > 0) || !(static_cast<double>(Box.Bottom) - Box.Top > 0);
}

}  // namespace

TRect AspectFitRect(const TRect& Box, int32_t AspectWidth, int32_t AspectHeight, TAlignment HAlign,
                    TVerticalAlignment VAlign) {
  // The ratios divide by both aspect values and by the box's height, so zeros must be turned away
  // before FitRect.
  if (AspectWidth <= 0 || AspectHeight <= 0 || EmptyBox(Box)) return Box;
  return AlignInBox(FitRect(Box, AspectWidth, AspectHeight, false), Box, HAlign, VAlign);
}

TFloatRect FitFloatRectToAspect(const TFloatRect& Box, int32_t AspectWidth, int32_t AspectHeight, TAlignment HAlign,
                                TVerticalAlignment VAlign) {
  if (AspectWidth <= 0 || AspectHeight <= 0 || EmptyBox(Box)) return Box;
  const double L = Box.Left, T = Box.Top, R = Box.Right, B = Box.Bottom;
  const double W = R - L, H = B - T;
  const double ab = static_cast<double>(AspectWidth) / AspectHeight, ba = static_cast<double>(AspectHeight) / AspectWidth;
  double left, top, width, height;
  if (ab > W / H) {
    left = L;
    height = W / ab;
    top = T + (H - height) / 2;
    width = W;
  } else {
    width = H / ba;
    left = L + (W - width) / 2;
    top = T;
    height = H;
  }
  TFloatRect r(static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + width),
               static_cast<float>(top + height));
  // Alignment moves the rectangle by its stored (single-precision) size.
  const double sw = static_cast<double>(r.Right) - r.Left, sh = static_cast<double>(r.Bottom) - r.Top;
  // The edge that meets the box is copied from Box, so it matches exactly; the opposite edge takes
  // up any rounding to single precision.
  if (HAlign == taLeftJustify) {
    r.Left = Box.Left;
    r.Right = static_cast<float>(L + sw);
  } else if (HAlign == taRightJustify) {
    r.Right = Box.Right;
    r.Left = static_cast<float>(R - sw);
  }
  if (VAlign == taAlignTop) {
    r.Top = Box.Top;
    r.Bottom = static_cast<float>(T + sh);
  } else if (VAlign == taAlignBottom) {
    r.Bottom = Box.Bottom;
    r.Top = static_cast<float>(B - sh);
  }
  return r;
}

TRect CenterRectToAspect(const TRect& Box, int32_t AspectWidth, int32_t AspectHeight) {
  if (AspectWidth < 1 || AspectHeight < 1 || EmptyBox(Box)) return Box;
  return FitRect(Box, AspectWidth, AspectHeight, true);
}

TFloatRect CenterFloatRectToAspect(const TFloatRect& Box, int32_t AspectWidth, int32_t AspectHeight) {
  if (AspectWidth <= 0 || AspectHeight <= 0 || EmptyBox(Box)) return Box;
  const double L = Box.Left, T = Box.Top, W = static_cast<double>(Box.Right) - L, H = static_cast<double>(Box.Bottom) - T;
  const double ab = static_cast<double>(AspectWidth) / AspectHeight, ba = static_cast<double>(AspectHeight) / AspectWidth;
  TFloatRect r;
  // With a box of 100 x 50 at the origin and an aspect of 3 x 2, h is 66.67. Top becomes -8.33
  // from the unrounded h, and Bottom is Top plus the rounded 67, so 58.67. The rounding can
  // therefore shift the centre by up to a quarter of a unit.
  if (W / H > ab) {
    const double h = W / ab;
    r.Left = static_cast<float>(L);
    r.Top = static_cast<float>(T + (H - h) / 2);
    r.Right = static_cast<float>(L + W);
    r.Bottom = static_cast<float>(static_cast<double>(r.Top) + static_cast<double>(RoundLength(h)));
  } else {
    const double w = H / ba;
    r.Left = static_cast<float>(L + (W - w) / 2);
    r.Top = static_cast<float>(T);
    r.Right = static_cast<float>(static_cast<double>(r.Left) + static_cast<double>(RoundLength(w)));
    r.Bottom = static_cast<float>(T + H);
  }
  return r;
}

// Subtracting in 64 bits avoids signed overflow. An inverted rectangle gives a negative width.
int32_t WidthOfRect(const TRect& R) { return static_cast<int32_t>(static_cast<int64_t>(R.Right) - R.Left); }
int32_t HeightOfRect(const TRect& R) { return static_cast<int32_t>(static_cast<int64_t>(R.Bottom) - R.Top); }
float WidthOfFloatRect(const TFloatRect& R) { return R.Right - R.Left; }
float HeightOfFloatRect(const TFloatRect& R) { return R.Bottom - R.Top; }

TRect RoundFloatRect(const TFloatRect& R) {
  const auto round32 = [](float v) {
    const int64_t r = Round(v);
    // The range is checked on the 64-bit value, before the cast could change it.
    if (r < INT32_MIN || r > INT32_MAX) RaiseInvalidFloatToInt(v);
    return static_cast<int32_t>(r);
  };
  return TRect(round32(R.Left), round32(R.Top), round32(R.Right), round32(R.Bottom));
}

float VectorAngleDegrees(const TPoint& P1, const TPoint& P2) {
  // The differences are taken in 64 bits, since two far-apart points can exceed the 32-bit range.
  // P1 = (0, 1) and P2 = (0, 0) give 90 degrees; equal points give 0.
  const float dy = static_cast<float>(P1.Y - static_cast<int64_t>(P2.Y));
  const float dx = static_cast<float>(P1.X - static_cast<int64_t>(P2.X));
  return static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) / std::numbers::pi * 180.0);
}
