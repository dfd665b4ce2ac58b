#include "platform/raster/ImageShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/raster/BlurKernels.h"
#include "platform/raster/CombineKernels.h"
#include "platform/raster/PictureReader.h"

namespace {

// The planes of one blur, kept per thread and reused from frame to frame.
struct TShadowScratch {
  std::vector<uint16_t> A, B, T;
  std::vector<uint32_t> Sums;
  // One row of the shape under a picture row, and the shadow's pixels under it.
  std::vector<uint16_t> Line;
  std::vector<TColor32> Under;
};

TShadowScratch& Scratch() {
  thread_local TShadowScratch scratch;
  return scratch;
}

// Half of the blur's reach in pixels. A reach beyond the picture's own size (or beyond 16384 pixels)
// only thins the shadow out further, so it is held there.
int32_t SpreadOf(float Radius, int32_t Width, int32_t Height) {
  if (!(Radius > 0) || !std::isfinite(Radius)) return 0;
  const double spread = std::min({std::floor(1.5 * static_cast<double>(Radius)),
                                  static_cast<double>(std::max(Width, Height)), 16384.0});
  return static_cast<int32_t>(spread);
}

// Box passes with the half-widths Radii (0 skipped) down the columns C0 .. C1 - 1 of a plane Stride
// wide and Height tall, from In through Spare and back; answers the plane holding the result.
uint16_t* BoxPasses(uint16_t* In, uint16_t* Spare, size_t Stride, int32_t Height, int64_t C0, int64_t C1,
                    const int32_t (&Radii)[3], uint32_t* Sums) {
  uint16_t* from = In;
  uint16_t* to = Spare;
  for (const int32_t r : Radii) {
    if (r == 0) continue;
    BlurKernels::BoxColumns(from + C0, to + C0, Stride, Height, static_cast<int32_t>(C1 - C0), r, Sums);
    std::swap(from, to);
  }
  return from;
}

// The picture's alpha shape, blurred, on a plane that reaches Spread pixels beyond the bitmap on
// every side (beyond that the blurred shape is 0). Only the plane columns C0 .. C1 - 1 are complete.
struct TBlurredShape {
  const uint16_t* Values = nullptr;
  size_t Stride = 0;
  int32_t Height = 0;
  int32_t Spread = 0;

  // The values at bitmap positions (X0 + i, Y) for i < N, 0 outside the plane: the plane's own row
  // where it holds them all, else Line (room for N values) filled with them.
  const uint16_t* Row(int64_t X0, int64_t Y, int32_t N, uint16_t* Line) const {
    const int64_t px = X0 + Spread, py = Y + Spread;
    const uint16_t* row = Values + static_cast<size_t>(std::clamp<int64_t>(py, 0, Height - 1)) * Stride;
    if (py >= 0 && py < Height && px >= 0 && px + N <= static_cast<int64_t>(Stride)) return row + px;
    std::fill_n(Line, N, 0);
    if (py < 0 || py >= Height) return Line;
    const int64_t from = std::clamp<int64_t>(-px, 0, N), to = std::clamp<int64_t>(static_cast<int64_t>(Stride) - px, 0, N);
    if (from < to) std::copy(row + px + from, row + px + to, Line + from);
    return Line;
  }
};

TBlurredShape BlurShape(const TBitmap32& Bitmap, int32_t Spread, int32_t OffsetX, TShadowScratch& S) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const size_t stride = static_cast<size_t>(w) + 2 * static_cast<size_t>(Spread);
  const int32_t height = h + 2 * Spread;
  S.A.resize(stride * static_cast<size_t>(height));
  S.B.resize(S.A.size());
  S.Sums.resize(std::max(stride, static_cast<size_t>(h)));
  uint16_t* a = S.A.data();
  // Rows above and below the picture are empty; the picture's rows carry its alpha.
  std::fill_n(a, stride * static_cast<size_t>(Spread), 0);
  std::fill_n(a + stride * static_cast<size_t>(Spread + h), stride * static_cast<size_t>(Spread), 0);
  for (int32_t y = 0; y < h; ++y) {
    uint16_t* row = a + stride * static_cast<size_t>(Spread + y);
    const TColor32* p = Bitmap.ScanLine(y);
    std::fill_n(row, Spread, 0);
    BlurKernels::ShapeRow(row + Spread, p, w);
    std::fill_n(row + Spread + w, Spread, 0);
  }
  TBlurredShape shape;
  shape.Stride = stride;
  shape.Height = height;
  shape.Spread = Spread;
  shape.Values = a;
  if (Spread == 0) return shape;
  // Three passes whose half-widths add up to Spread.
  const int32_t q = Spread / 3, rest = Spread % 3;
  const int32_t radii[3] = {q + (rest > 0 ? 1 : 0), q + (rest > 1 ? 1 : 0), q};
  // Across: only the picture's rows hold anything. They are turned into columns, boxed down those
  // and turned back: the sums along a row are the same either way.
  S.T.resize(stride * static_cast<size_t>(h));
  uint16_t* pictureRows = a + stride * static_cast<size_t>(Spread);
  BlurKernels::Transpose(S.T.data(), static_cast<size_t>(h), pictureRows, stride, h, static_cast<int32_t>(stride));
  const uint16_t* across =
      BoxPasses(S.T.data(), S.B.data(), static_cast<size_t>(h), static_cast<int32_t>(stride), 0, h, radii, S.Sums.data());
  BlurKernels::Transpose(pictureRows, stride, across, static_cast<size_t>(h), static_cast<int32_t>(stride), h);
  // Down: only the columns the shadow is read from (the picture's, moved against the offset).
  const int64_t c0 = std::clamp<int64_t>(static_cast<int64_t>(Spread) - OffsetX, 0, static_cast<int64_t>(stride));
  const int64_t c1 = std::clamp<int64_t>(static_cast<int64_t>(Spread) - OffsetX + w, 0, static_cast<int64_t>(stride));
  if (c0 >= c1) return shape;
  shape.Values = BoxPasses(a, S.B.data(), stride, height, c0, c1, radii, S.Sums.data());
  return shape;
}

}  // namespace

void AddSoftShadow(TBitmap32& Bitmap, float Radius, int32_t OffsetX, int32_t OffsetY, bool AdaptSize, TColor32 Color,
                   int32_t Intensity) {
  if (Bitmap.Empty()) return;
  if (AdaptSize) {
    // Room for the shadow: its reach on every side and the offset on the side it moves to.
    const int64_t grow = Radius > 0 && std::isfinite(Radius)
                             ? static_cast<int64_t>(std::min(std::ceil(1.5 * static_cast<double>(Radius)), 1e12))
                             : 0;
    const int64_t left = grow + std::max<int64_t>(0, -static_cast<int64_t>(OffsetX));
    const int64_t right = grow + std::max<int64_t>(0, OffsetX);
    const int64_t top = grow + std::max<int64_t>(0, -static_cast<int64_t>(OffsetY));
    const int64_t bottom = grow + std::max<int64_t>(0, OffsetY);
    // A size beyond 32 bits is held at the largest, which the bitmap refuses as too large.
    const int32_t w = static_cast<int32_t>(std::min<int64_t>(Bitmap.Width() + left + right, INT32_MAX));
    const int32_t h = static_cast<int32_t>(std::min<int64_t>(Bitmap.Height() + top + bottom, INT32_MAX));
    if (w != Bitmap.Width() || h != Bitmap.Height()) {
      // A grown picture no decoder would be allowed to make is refused before anything is allocated.
      if (!PictureDecodeFits(QSize(w, h))) throw Exception(QStringLiteral("The shadow needs a picture too large"));
      TBitmap32 grown(w, h);
      for (int32_t y = 0; y < Bitmap.Height(); ++y)
        std::memcpy(grown.ScanLine(static_cast<int32_t>(top + y)) + left, Bitmap.ScanLine(y),
                    static_cast<size_t>(Bitmap.Width()) * sizeof(TColor32));
      Bitmap.AssignPixels(grown);
    }
  }
  Intensity = std::clamp(Intensity, 0, 100);
  if (Intensity == 0) return;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  TShadowScratch& scratch = Scratch();
  const TBlurredShape shape = BlurShape(Bitmap, SpreadOf(Radius, w, h), OffsetX, scratch);
  const TColor32 rgb = Color & 0x00FFFFFFu;
  scratch.Line.resize(static_cast<size_t>(w));
  scratch.Under.resize(static_cast<size_t>(w));
  TColor32* under = scratch.Under.data();
  for (int32_t y = 0; y < h; ++y) {
    const int64_t sy = static_cast<int64_t>(y) - OffsetY;
    if (sy + shape.Spread < 0 || sy + shape.Spread >= shape.Height) continue;  // no shadow on this row
    TColor32* row = Bitmap.ScanLine(y);
    // The picture merged over its shadow; where there is no shadow the pixel stays as it is.
    BlurKernels::SoftShadowRow(under, shape.Row(-static_cast<int64_t>(OffsetX), sy, w, scratch.Line.data()), row, w, rgb,
                               static_cast<uint32_t>(Intensity));
    CombineKernels::MergeRow(row, under, w, 255);
    std::memcpy(row, under, static_cast<size_t>(w) * sizeof(TColor32));
  }
  Bitmap.Changed();
}

void AddInnerShadow(TBitmap32& Bitmap, float Radius, int32_t OffsetX, int32_t OffsetY, TColor32 Color) {
  if (Bitmap.Empty()) return;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  TShadowScratch& scratch = Scratch();
  const TBlurredShape shape = BlurShape(Bitmap, SpreadOf(Radius, w, h), OffsetX, scratch);
  scratch.Line.resize(static_cast<size_t>(w));
  // The blurred outside of the shape, where the picture is.
  for (int32_t y = 0; y < h; ++y)
    BlurKernels::InnerShadowRow(Bitmap.ScanLine(y),
                                shape.Row(-static_cast<int64_t>(OffsetX), static_cast<int64_t>(y) - OffsetY, w, scratch.Line.data()),
                                w, Color);
  Bitmap.Changed();
}
