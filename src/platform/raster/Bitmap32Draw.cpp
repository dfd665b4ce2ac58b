// Transfer of one TBitmap32 onto another: unscaled and stretched drawing.
#include <algorithm>
#include <cmath>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Bitmap32Pixels.h"
#include "platform/raster/Bitmap32Resample.h"

namespace {

// Coordinates in 64 bits, so a target position plus a width cannot overflow before clipping:
// 2147483000 + 1000 is already beyond an int32_t.
struct TRect64 {
  int64_t Left, Top, Right, Bottom;
};

TRect64 Intersect(const TRect64& A, const TRect& B) {
  return {std::max<int64_t>(A.Left, B.Left), std::max<int64_t>(A.Top, B.Top), std::min<int64_t>(A.Right, B.Right),
          std::min<int64_t>(A.Bottom, B.Bottom)};
}

// Rectangles that do not overlap give an inverted result, so callers test for emptiness before
// using it.
TRect Intersect(const TRect& A, const TRect& B) {
  return TRect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
               std::min(A.Bottom, B.Bottom));
}

// The destination pixels of one axis whose centre maps into [SrcLo, SrcHi) of the source.
void AxisRange(const Bitmap32Resample::TAxisMap& Map, int32_t SrcLo, int32_t SrcHi, int64_t& First, int64_t& Last) {
  // First and Last come in as the clipped range and can only be narrowed.
  if (First >= Last) return;
  // Solve SrcLo <= U(x) < SrcHi for x; then settle the ends with the very expression drawing uses.
  const double x0 = static_cast<double>(Map.DstOrigin) + (SrcLo - Map.SrcOrigin) / Map.Scale - 0.5;
  const double x1 = static_cast<double>(Map.DstOrigin) + (SrcHi - Map.SrcOrigin) / Map.Scale - 0.5;
  const double first = static_cast<double>(First), last = static_cast<double>(Last);
  // The estimate is widened by a pixel at each end against rounding, and clamped as a double so
  // that the cast stays in range. With both origins 0, Scale 0.5 and source 10 to 20, x0 is 19.5
  // and x1 is 39.5, giving 19 to 41; the loops below trim that to 20 to 40.
  int64_t f = static_cast<int64_t>(std::clamp(std::ceil(x0) - 1, first, last));
  int64_t l = static_cast<int64_t>(std::clamp(std::ceil(x1) + 1, first, last));
  auto inside = [&](int64_t x) {
    const double u = Map.U(x);
    return u >= SrcLo && u < SrcHi;
  };
  while (f < l && !inside(f)) ++f;
  while (l > f && !inside(l - 1)) --l;
  First = f;
  Last = f < l ? l : f;
}

}  // namespace

void TBitmap32::Draw(int32_t DstX, int32_t DstY, const TBitmap32& Src) { Draw(DstX, DstY, Src.BoundsRect(), Src); }

void TBitmap32::Draw(int32_t DstX, int32_t DstY, const TRect& SrcRect, const TBitmap32& Src) {
  if (&Src == this) {
    // Drawing onto itself would read rows already overwritten, so the source is copied first.
    // Assign also brings the modes and master alpha, which the drawing takes from the source.
    TBitmap32 copy;
    copy.Assign(Src);
    DrawUnscaled(DstX, DstY, SrcRect, copy);
  } else {
    DrawUnscaled(DstX, DstY, SrcRect, Src);
  }
  Changed();
}

// Does not raise OnChange; the Draw methods calling it do that.
void TBitmap32::DrawUnscaled(int64_t DstX, int64_t DstY, const TRect& SrcRect, const TBitmap32& Src) {
  if (Empty() || Src.Empty() || SrcRect.IsEmpty()) return;
  // The part of the source rectangle inside the source, and where it lands.
  const TRect s = Intersect(SrcRect, Src.BoundsRect());
  if (s.IsEmpty()) return;
  // With SrcRect.Left at -4 and DstX at 10, dx is 14. If the clip then starts at 20, sx below
  // becomes 6, the source column that belongs there.
  const int64_t dx = DstX + (static_cast<int64_t>(s.Left) - SrcRect.Left);
  const int64_t dy = DstY + (static_cast<int64_t>(s.Top) - SrcRect.Top);
  const TRect64 d = Intersect(TRect64{dx, dy, dx + s.Width(), dy + s.Height()}, FClipRect);
  if (d.Right <= d.Left || d.Bottom <= d.Top) return;
  const int32_t n = static_cast<int32_t>(d.Right - d.Left);
  const int32_t sx = static_cast<int32_t>(s.Left + (d.Left - dx));
  const int32_t sy = static_cast<int32_t>(s.Top + (d.Top - dy));
  const Bitmap32Pixels::TCombineRowFunc combine =
      Bitmap32Pixels::SelectCombineRow(Src.DrawMode(), Src.CombineMode());
  const uint32_t m = Src.MasterAlpha();
  // Src is const, so reading its rows leaves its ContentGeneration alone, while the writable
  // ScanLine marks this bitmap.
  for (int64_t y = d.Top; y < d.Bottom; ++y)
    combine(Src.ScanLine(sy + static_cast<int32_t>(y - d.Top)) + sx, ScanLine(static_cast<int32_t>(y)) + d.Left, n, m);
}

void TBitmap32::Draw(const TRect& DstRect, const TRect& SrcRect, const TBitmap32& Src) {
  Draw(DstRect, SrcRect, Src, nullptr);
}

void TBitmap32::Draw(const TRect& DstRect, const TRect& SrcRect, const TBitmap32& Src, TStretchKeep* Keep) {
  if (&Src == this) {
    TBitmap32 copy;
    copy.Assign(Src);
    // The temporary copy gets a new ContentGeneration each time, so pixels kept for it could never
    // match again; hence no Keep. The inner call raises OnChange itself.
    Draw(DstRect, SrcRect, copy, nullptr);
    return;
  }
  if (DstRect.IsEmpty() || SrcRect.IsEmpty() || Empty() || Src.Empty()) return;
  const int64_t dw = static_cast<int64_t>(DstRect.Right) - DstRect.Left;
  const int64_t dh = static_cast<int64_t>(DstRect.Bottom) - DstRect.Top;
  const int64_t sw = static_cast<int64_t>(SrcRect.Right) - SrcRect.Left;
  const int64_t sh = static_cast<int64_t>(SrcRect.Bottom) - SrcRect.Top;
  // Equal sizes need no resampling, so the resampler and Keep are not involved.
  if (dw == sw && dh == sh) {
    DrawUnscaled(DstRect.Left, DstRect.Top, SrcRect, Src);
    Changed();
    return;
  }
  const TRect s = Intersect(SrcRect, Src.BoundsRect());
  if (s.IsEmpty()) return;
  // One mapping from destination to source for the whole rectangle; cutting the source rectangle to
  // the source shrinks the destination in proportion, since only destination pixels whose centre
  // maps inside the cut rectangle are drawn.
  Bitmap32Resample::TAxisMap mapX, mapY;
  // Origins and scale come from the uncut rectangles, so clipping does not shift the picture.
  // Stretching 100 source pixels over 200 gives a Scale of 0.5.
  mapX.DstOrigin = DstRect.Left;
  mapX.SrcOrigin = SrcRect.Left;
  mapX.Scale = static_cast<double>(sw) / static_cast<double>(dw);
  mapY.DstOrigin = DstRect.Top;
  mapY.SrcOrigin = SrcRect.Top;
  mapY.Scale = static_cast<double>(sh) / static_cast<double>(dh);
  const TRect area = Intersect(DstRect, FClipRect);
  int64_t x0 = area.Left, x1 = area.Right, y0 = area.Top, y1 = area.Bottom;
  AxisRange(mapX, s.Left, s.Right, x0, x1);
  AxisRange(mapY, s.Top, s.Bottom, y0, y1);
  // Also catches an area that was inverted from the start, since AxisRange returns such a range
  // unchanged.
  if (x0 >= x1 || y0 >= y1) return;
  Bitmap32Resample::Stretch(*this,
                            TRect(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                                  static_cast<int32_t>(y1)),
                            mapX, mapY, s, Src, Keep);
  Changed();
}
