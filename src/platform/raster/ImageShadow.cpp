#include "platform/raster/ImageShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32Pixels.h"
#include "platform/raster/BlurKernels.h"
#include "platform/raster/PictureReader.h"

namespace {

// Shape values are alpha in 8.8 fixed point: 255 is 65280.
constexpr uint32_t kFullShape = 255u << 8;

// The planes of one blur, kept per thread and reused from frame to frame.
struct TShadowScratch {
  std::vector<uint16_t> A, B;
  std::vector<uint32_t> Prefix, Sums;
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

// Box passes along rows of N values, up to four rows at once: each value becomes the average of the
// 2R + 1 values around it, values beyond the row counting as 0. Each row's running totals (R zeros,
// the row, R zeros) are taken first, four rows side by side; a window's sum is then the difference
// of two totals, exactly the running sum of the window. Prefix is scratch space of
// 4 x (N + 2R + 1) totals.
void BoxRows(uint16_t* const* Rows, int32_t Count, int32_t N, int32_t R, uint32_t* Prefix) {
  const size_t padded = static_cast<size_t>(N) + 2 * static_cast<size_t>(R) + 1;
  uint32_t* totals[4];
  for (int32_t k = 0; k < Count; ++k) {
    totals[k] = Prefix + static_cast<size_t>(k) * padded;
    std::fill_n(totals[k], R + 1, 0u);
  }
  // The running totals stay in registers, four independent chains.
  if (Count == 4) {
    uint32_t t0 = 0, t1 = 0, t2 = 0, t3 = 0;
    for (int32_t j = 0; j < N; ++j) {
      totals[0][R + 1 + j] = t0 += Rows[0][j];
      totals[1][R + 1 + j] = t1 += Rows[1][j];
      totals[2][R + 1 + j] = t2 += Rows[2][j];
      totals[3][R + 1 + j] = t3 += Rows[3][j];
    }
  } else {
    for (int32_t k = 0; k < Count; ++k) {
      uint32_t t = 0;
      for (int32_t j = 0; j < N; ++j) totals[k][R + 1 + j] = t += Rows[k][j];
    }
  }
  const float inv = 1.0f / static_cast<float>(2 * R + 1);
  for (int32_t k = 0; k < Count; ++k) {
    std::fill_n(totals[k] + R + 1 + N, R, totals[k][R + N]);
    BlurKernels::WindowAverageRow(Rows[k], totals[k], N, 2 * R + 1, inv);
  }
}

// One box pass down the columns C0 .. C1 - 1 of a plane Stride wide and Height tall, from In to Out.
void BoxColumns(const uint16_t* In, uint16_t* Out, size_t Stride, int32_t Height, int32_t C0, int32_t C1, int32_t R,
                uint32_t* Sums) {
  const int32_t n = C1 - C0;
  const float inv = 1.0f / static_cast<float>(2 * R + 1);
  const auto row = [&](const uint16_t* Plane, int32_t Y) { return Plane + static_cast<size_t>(Y) * Stride + C0; };
  std::fill_n(Sums, n, 0u);
  for (int32_t j = 0; j < std::min(R, Height); ++j) BlurKernels::AddRow(Sums, row(In, j), n);
  for (int32_t y = 0; y < Height; ++y) {
    if (y + R < Height) BlurKernels::AddRow(Sums, row(In, y + R), n);
    BlurKernels::AverageRow(Out + static_cast<size_t>(y) * Stride + C0, Sums, n, inv);
    if (y - R >= 0) BlurKernels::SubtractRow(Sums, row(In, y - R), n);
  }
}

// The picture's alpha shape, blurred, on a plane that reaches Spread pixels beyond the bitmap on
// every side (beyond that the blurred shape is 0). Only the plane columns C0 .. C1 - 1 are complete.
struct TBlurredShape {
  const uint16_t* Values = nullptr;
  size_t Stride = 0;
  int32_t Height = 0;
  int32_t Spread = 0;

  // The value at bitmap position (X, Y); 0 outside the plane.
  uint32_t At(int64_t X, int64_t Y) const {
    const int64_t px = X + Spread, py = Y + Spread;
    if (px < 0 || py < 0 || px >= static_cast<int64_t>(Stride) || py >= Height) return 0;
    return Values[static_cast<size_t>(py) * Stride + static_cast<size_t>(px)];
  }
};

TBlurredShape BlurShape(const TBitmap32& Bitmap, int32_t Spread, int32_t OffsetX, TShadowScratch& S) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const size_t stride = static_cast<size_t>(w) + 2 * static_cast<size_t>(Spread);
  const int32_t height = h + 2 * Spread;
  S.A.resize(stride * static_cast<size_t>(height));
  S.B.resize(S.A.size());
  S.Prefix.resize(4 * (stride + 2 * static_cast<size_t>(Spread) + 1));
  S.Sums.resize(stride);
  uint16_t* a = S.A.data();
  // Rows above and below the picture are empty; the picture's rows carry its alpha.
  std::fill_n(a, stride * static_cast<size_t>(Spread), 0);
  std::fill_n(a + stride * static_cast<size_t>(Spread + h), stride * static_cast<size_t>(Spread), 0);
  for (int32_t y = 0; y < h; ++y) {
    uint16_t* row = a + stride * static_cast<size_t>(Spread + y);
    const TColor32* p = Bitmap.ScanLine(y);
    std::fill_n(row, Spread, 0);
    for (int32_t x = 0; x < w; ++x) row[Spread + x] = static_cast<uint16_t>((p[x] >> 24) << 8);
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
  // Across: only the picture's rows hold anything.
  for (int32_t r : radii) {
    if (r == 0) continue;
    for (int32_t y = 0; y < h; y += 4) {
      uint16_t* rows[4];
      const int32_t count = std::min(4, h - y);
      for (int32_t k = 0; k < count; ++k) rows[k] = a + stride * static_cast<size_t>(Spread + y + k);
      BoxRows(rows, count, static_cast<int32_t>(stride), r, S.Prefix.data());
    }
  }
  // Down: only the columns the shadow is read from (the picture's, moved against the offset).
  const int64_t c0 = std::clamp<int64_t>(static_cast<int64_t>(Spread) - OffsetX, 0, static_cast<int64_t>(stride));
  const int64_t c1 = std::clamp<int64_t>(static_cast<int64_t>(Spread) - OffsetX + w, 0, static_cast<int64_t>(stride));
  if (c0 >= c1) return shape;
  uint16_t* from = a;
  uint16_t* to = S.B.data();
  for (int32_t r : radii) {
    if (r == 0) continue;
    BoxColumns(from, to, stride, height, static_cast<int32_t>(c0), static_cast<int32_t>(c1), r, S.Sums.data());
    std::swap(from, to);
  }
  shape.Values = from;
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
  const TBlurredShape shape = BlurShape(Bitmap, SpreadOf(Radius, w, h), OffsetX, Scratch());
  const TColor32 rgb = Color & 0x00FFFFFFu;
  const uint32_t intensity = static_cast<uint32_t>(Intensity);
  for (int32_t y = 0; y < h; ++y) {
    const int64_t sy = static_cast<int64_t>(y) - OffsetY;
    if (sy + shape.Spread < 0 || sy + shape.Spread >= shape.Height) continue;  // no shadow on this row
    TColor32* row = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t alpha = (shape.At(static_cast<int64_t>(x) - OffsetX, sy) * intensity + 12800) / 25600;
      // The picture merged over its shadow; where there is no shadow the pixel stays as it is.
      if (alpha != 0) row[x] = Bitmap32Pixels::MergePixel<true>(row[x], rgb | (alpha << 24), 255);
    }
  }
  Bitmap.Changed();
}

void AddInnerShadow(TBitmap32& Bitmap, float Radius, int32_t OffsetX, int32_t OffsetY, TColor32 Color) {
  if (Bitmap.Empty()) return;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const TBlurredShape shape = BlurShape(Bitmap, SpreadOf(Radius, w, h), OffsetX, Scratch());
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = Bitmap.ScanLine(y);
    const int64_t sy = static_cast<int64_t>(y) - OffsetY;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha == 0) continue;
      // The blurred outside of the shape, where the picture is.
      const uint32_t outside = kFullShape - shape.At(static_cast<int64_t>(x) - OffsetX, sy);
      const uint32_t weight = (outside * alpha + kFullShape / 2) / kFullShape;
      row[x] = (Bitmap32Pixels::Lerp4(Color, row[x], weight) & 0x00FFFFFFu) | (row[x] & 0xFF000000u);
    }
  }
  Bitmap.Changed();
}
