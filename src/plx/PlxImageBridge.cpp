/*
 * Turns float settings into whole pixels, then reads and writes a TBitmap32 in place. The float
 * arguments are tested for finite values because a NaN would slip through the clamps, and
 * rectangle arithmetic runs in 64 bits until it is narrowed. ReflectBitmap32 builds a taller
 * temporary picture, lets DrawBitmap32Reflection mirror into it and scales the result back. No
 * state is kept between calls.
 */
#include "plx/PlxImageBridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/MathUtils.h"
#include "platform/raster/ImageShadow.h"
#include "platform/raster/PictureReader.h"

namespace {

// Pixel lengths beyond this lie outside any bitmap; holding them here keeps the arithmetic in range.
constexpr double kFarAway = 1 << 30;

// The clamp precedes the cast because converting an out-of-range double to int32_t is undefined.
// NaN passes through std::clamp unchanged, so callers must test for it first.
int32_t RoundPixels(double Value) { return static_cast<int32_t>(Round(std::clamp(Value, -kFarAway, kFarAway))); }

int32_t SaturateInt(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

// Color's own alpha is discarded: Transparent 55 gives alpha 200, and 300 gives 0. The subtraction
// is widened because 255 minus a very negative int32_t would overflow.
TColor32 BandColor(TColor32 Color, int32_t Transparent) {
  const int64_t alpha = std::clamp<int64_t>(255 - static_cast<int64_t>(Transparent), 0, 255);
  return (Color & 0x00FFFFFFu) | (static_cast<TColor32>(alpha) << 24);
}

TRect IntersectRects(const TRect& A, const TRect& B) {
  TRect r(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom));
  if (r.IsEmpty()) return TRect();
  return r;
}

// Radius and offset in pixels: fractions of the shorter side with AdaptSize. False when one is not
// finite.
bool ShadowGeometry(const TBitmap32& Bitmap, float Radius, const TFloatPoint& Offset, bool AdaptSize, float& PixelRadius,
                    int32_t& OffsetX, int32_t& OffsetY) {
  double radius = Radius, x = Offset.X, y = Offset.Y;
  if (AdaptSize) {
    const double m = std::min(Bitmap.Width(), Bitmap.Height());
    radius *= m;
    x *= m;
    y *= m;
  }
  // NaN and infinity survive the multiplication, so one test after scaling serves both modes. On
  // false the outputs stay unset and the caller must return.
  if (!std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(y)) return false;
  PixelRadius = static_cast<float>(radius);
  OffsetX = RoundPixels(x);
  OffsetY = RoundPixels(y);
  return true;
}

}  // namespace

// --- Transfer ------------------------------------------------------------------------------------

void Bitmap32FromIEBitmap(TBitmap32& Bitmap, const TIEBitmap& Source) {
  try {
    CopyIEBitmapToBitmap32(Source, Bitmap, 1);
    Bitmap.Changed();
  } catch (...) {
  }
}

void IEBitmapFromBitmap32(TIEBitmap& Target, const TBitmap32& Bitmap) {
  try {
    CopyBitmap32ToIEBitmap(Bitmap, Target);
  } catch (...) {
  }
}

// --- Shadows -------------------------------------------------------------------------------------

void SoftShadowBitmap32(TBitmap32& Bitmap, TColor32 Color, float Radius, const TFloatPoint& Offset, float Transparent,
                        bool AdaptSize) {
  try {
    if (Bitmap.Empty() || std::isnan(Transparent)) return;
    float radius;
    int32_t x, y;
    if (!ShadowGeometry(Bitmap, Radius, Offset, AdaptSize, radius, x, y)) return;
    // Transparent 0.25 gives 75 per cent; 1.5 gives -50, which the next line holds at 0. The inner
    // clamp keeps huge values within what Trunc can return.
    const int64_t intensity = 100 - Trunc(std::clamp(static_cast<double>(Transparent) * 100, -1000.0, 1000.0));
    AddSoftShadow(Bitmap, radius, x, y, AdaptSize, Color, static_cast<int32_t>(std::clamp<int64_t>(intensity, 0, 100)));
  } catch (...) {
  }
}

void InnerShadowBitmap32(TBitmap32& Bitmap, TColor32 Color, float Radius, const TFloatPoint& Offset, bool AdaptSize) {
  try {
    if (Bitmap.Empty()) return;
    float radius;
    int32_t x, y;
    if (!ShadowGeometry(Bitmap, Radius, Offset, AdaptSize, radius, x, y)) return;
    AddInnerShadow(Bitmap, radius, x, y, Color);
  } catch (...) {
  }
}

// --- Reflection ----------------------------------------------------------------------------------

void DrawBitmap32Reflection(TBitmap32& Bitmap, const TRect& Rect, float Offset, float Depth, float Smooth,
                            float Transparent) {
  if (Bitmap.Empty() || !std::isfinite(Offset) || !std::isfinite(Depth) || !std::isfinite(Smooth) ||
      !std::isfinite(Transparent))
    return;
  const int64_t o = RoundPixels(Offset);
  // Taken before any clipping to the bitmap, because count is also the divisor of the fade: a
  // reflection cut off by the bitmap's edge keeps the same gradient.
  const int64_t count = std::min<int64_t>(static_cast<int64_t>(Rect.Bottom) - Rect.Top, RoundPixels(Depth));
  // The rectangle's columns inside the bitmap.
  const int32_t left = std::max(Rect.Left, 0), right = std::min(Rect.Right, Bitmap.Width());
  if (count <= 0 || right <= left) return;
  const int32_t n = right - left;
  const int64_t bottom = Rect.Bottom, height = Bitmap.Height();
  // The mirror rows k whose source row s = bottom - 1 - k lies inside Rect and the bitmap, and whose
  // target row t = bottom - 1 + o + k inside the bitmap.
  const int64_t first = std::max<int64_t>({0, bottom - height, -(bottom - 1 + o)});
  const int64_t last = std::min<int64_t>({count - 1, bottom - 1 - std::max<int64_t>(Rect.Top, 0), height - bottom - o});
  const double fixedFade = std::nearbyint(static_cast<double>(Transparent) * 255);
  for (int64_t k = first; k <= last; ++k) {
    const int32_t s = static_cast<int32_t>(bottom - 1 - k);
    const int32_t t = static_cast<int32_t>(bottom - 1 + o + k);
    // With count 50, Smooth 1 and Transparent 0.2, row k = 10 loses 51 + 51 = 102, so alpha 200
    // becomes 98 and alpha 100 becomes 0. The two parts are rounded separately before they are
    // added.
    const double fade = std::clamp(
        std::nearbyint(static_cast<double>(k) / static_cast<double>(count) * Smooth * 255) + fixedFade, 0.0, 255.0);
    const uint32_t f = static_cast<uint32_t>(fade);
    const TColor32* src = Bitmap.ScanLine(s) + left;
    TColor32* dst = Bitmap.ScanLine(t) + left;
    for (int32_t x = 0; x < n; ++x) {
      const TColor32 c = src[x];
      const uint32_t a = c >> 24;
      dst[x] = (c & 0x00FFFFFFu) | ((a > f ? a - f : 0) << 24);
    }
  }
}

void ReflectBitmap32(TBitmap32& Bitmap, float Offset, float Depth, float Smooth, float Transparent) {
  try {
    if (Bitmap.Empty() || !std::isfinite(Offset) || !std::isfinite(Depth)) return;
    const int32_t w = Bitmap.Width(), h = Bitmap.Height();
    const double o = static_cast<double>(h) * Offset, d = static_cast<double>(h) * Depth;
    // A height of 200 with Offset 0.05 and Depth 0.5 gives 200 + 10 + 100 = 310 rows. A negative
    // sum can make this less than h, hence the smaller row count in the copy below.
    const int64_t tall = static_cast<int64_t>(h) + RoundPixels(o + d);
    // A tall picture no decoder would be allowed to make leaves the bitmap as it is.
    if (tall <= 0 || !PictureDecodeFits(QSize(w, SaturateInt(tall)))) return;
    TBitmap32 temp(w, SaturateInt(tall));
    for (int32_t y = 0; y < std::min(h, temp.Height()); ++y)
      std::memcpy(temp.ScanLine(y), Bitmap.ScanLine(y), static_cast<size_t>(w) * sizeof(TColor32));
    DrawBitmap32Reflection(temp, TRect(0, 0, w, h), static_cast<float>(o), static_cast<float>(d), Smooth, Transparent);
    // Picture and reflection squeezed into the bitmap's own size.
    temp.SetResampler(Bitmap.Resampler());
    temp.SetDrawMode(Bitmap.DrawMode());
    temp.SetCombineMode(Bitmap.CombineMode());
    // The picture already lives in temp. Clearing first matters when the draw mode blends, since
    // the old pixels would otherwise show through the squeezed ones.
    Bitmap.Clear(0);
    Bitmap.Draw(Bitmap.BoundsRect(), temp.BoundsRect(), temp);
  } catch (...) {
  }
}

// --- Bands, insets and edges ---------------------------------------------------------------------

void FillBitmap32Frame(TBitmap32& Bitmap, const TRect& Rect, const TRect& Widths, TColor32 Color, int32_t Transparent) {
  const TColor32 color = BandColor(Color, Transparent);
  const int64_t outerLeft = static_cast<int64_t>(Rect.Left) - Widths.Left;
  const int64_t outerTop = static_cast<int64_t>(Rect.Top) - Widths.Top;
  const int64_t outerRight = static_cast<int64_t>(Rect.Right) + Widths.Right;
  const int64_t outerBottom = static_cast<int64_t>(Rect.Bottom) + Widths.Bottom;
  const auto fill = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    Bitmap.FillRectTS(SaturateInt(x1), SaturateInt(y1), SaturateInt(x2), SaturateInt(y2), color);
  };
  Bitmap.BeginUpdate();
  // The top and bottom bands own the corners and the side bands stop at Rect's rows, so with
  // non-negative widths no pixel is blended twice, which would show at partial alpha. For Rect
  // (10, 10, 110, 60) and widths of 5, the top band is (5, 5, 115, 10) and the left one (5, 10,
  // 10, 60).
  fill(outerLeft, outerTop, outerRight, Rect.Top);
  fill(outerLeft, Rect.Top, Rect.Left, Rect.Bottom);
  fill(Rect.Right, Rect.Top, outerRight, Rect.Bottom);
  fill(outerLeft, Rect.Bottom, outerRight, outerBottom);
  Bitmap.EndUpdate();
}

void InsetBitmap32(TBitmap32& Bitmap, const TFloatRect& Margins, TColor32 Color, int32_t Transparent) {
  try {
    if (Bitmap.Empty() || !std::isfinite(Margins.Left) || !std::isfinite(Margins.Top) ||
        !std::isfinite(Margins.Right) || !std::isfinite(Margins.Bottom))
      return;
    const int32_t w = Bitmap.Width(), h = Bitmap.Height();
    const double m = std::min(w, h);
    // A 400 x 200 bitmap with margins of 0.1 gets 20 pixels on each side, so the picture lands in
    // (20, 20, 380, 180). Negative margins push it past the edges.
    const int64_t l = RoundPixels(m * Margins.Left), t = RoundPixels(m * Margins.Top);
    const int64_t r = RoundPixels(m * Margins.Right), b = RoundPixels(m * Margins.Bottom);
    // The copy is the source of the draw, because Clear wipes the original first.
    TBitmap32 copy;
    copy.Assign(Bitmap);
    Bitmap.BeginUpdate();
    Bitmap.Clear(BandColor(Color, Transparent));
    Bitmap.Draw(TRect(SaturateInt(l), SaturateInt(t), SaturateInt(w - r), SaturateInt(h - b)), copy.BoundsRect(), copy);
    Bitmap.EndUpdate();
  } catch (...) {
  }
}

void ExtendBitmap32Edges(TBitmap32& Bitmap, const TRect& Outer, const TRect& Inner) {
  const TRect o = IntersectRects(Outer, Bitmap.BoundsRect());
  // Cutting Inner to o rather than just to the bitmap guarantees o.Left <= in.Left and in.Right <=
  // o.Right, which the fills in extendRow rely on.
  const TRect in = IntersectRects(Inner, o);
  if (in.IsEmpty()) return;
  const size_t innerBytes = static_cast<size_t>(in.Width()) * sizeof(TColor32);
  // One row of Outer from a row of Inner: its corner pixels repeated outward, its middle copied.
  const auto extendRow = [&](int32_t y, int32_t from) {
    TColor32* d = Bitmap.ScanLine(y);
    const TColor32* s = Bitmap.ScanLine(from);
    std::fill(d + o.Left, d + in.Left, s[in.Left]);
    // Inner's own rows need just their sides filled; memcpy must not be given the same memory as
    // source and target.
    if (y != from) std::memcpy(d + in.Left, s + in.Left, innerBytes);
    std::fill(d + in.Right, d + o.Right, s[in.Right - 1]);
  };
  for (int32_t y = o.Top; y < in.Top; ++y) extendRow(y, in.Top);
  for (int32_t y = in.Top; y < in.Bottom; ++y) extendRow(y, y);
  for (int32_t y = in.Bottom; y < o.Bottom; ++y) extendRow(y, in.Bottom - 1);
}
