// The soft and inner shadows against a plain form of their rule: three box passes across and three
// down, each value summed over its whole window, then the shadow's pixel rule, on random pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32Pixels.h"
#include "platform/raster/ImageShadow.h"
#include "support/SimdTargets.h"

namespace {

// The blurred alpha shape on a plane reaching Spread beyond the picture, every value summed anew.
struct TPlainShape {
  std::vector<uint32_t> Values;
  int64_t Stride = 0, Height = 0, Spread = 0;

  uint32_t At(int64_t X, int64_t Y) const {
    const int64_t px = X + Spread, py = Y + Spread;
    if (px < 0 || py < 0 || px >= Stride || py >= Height) return 0;
    return Values[static_cast<size_t>(py * Stride + px)];
  }
};

TPlainShape PlainShape(const TBitmap32& Bitmap, float Radius) {
  const int64_t w = Bitmap.Width(), h = Bitmap.Height();
  TPlainShape shape;
  shape.Spread = Radius > 0 ? std::min<int64_t>(static_cast<int64_t>(std::floor(1.5 * Radius)), std::max(w, h)) : 0;
  shape.Stride = w + 2 * shape.Spread;
  shape.Height = h + 2 * shape.Spread;
  shape.Values.assign(static_cast<size_t>(shape.Stride * shape.Height), 0);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x)
      shape.Values[static_cast<size_t>((y + shape.Spread) * shape.Stride + x + shape.Spread)] =
          (Bitmap.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)) >> 24) << 8;
  const int64_t q = shape.Spread / 3, rest = shape.Spread % 3;
  const int64_t radii[3] = {q + (rest > 0 ? 1 : 0), q + (rest > 1 ? 1 : 0), q};
  // One pass along the rows (Across) or down the columns.
  const auto pass = [&](int64_t R, bool Across) {
    std::vector<uint32_t> out(shape.Values.size());
    const float inv = 1.0f / static_cast<float>(2 * R + 1);
    for (int64_t y = 0; y < shape.Height; ++y)
      for (int64_t x = 0; x < shape.Stride; ++x) {
        uint32_t sum = 0;
        for (int64_t k = -R; k <= R; ++k) {
          const int64_t px = Across ? x + k : x, py = Across ? y : y + k;
          if (px >= 0 && py >= 0 && px < shape.Stride && py < shape.Height) sum += shape.Values[static_cast<size_t>(py * shape.Stride + px)];
        }
        out[static_cast<size_t>(y * shape.Stride + x)] = static_cast<uint16_t>(static_cast<float>(sum) * inv + 0.5f);
      }
    shape.Values = out;
  };
  for (const bool across : {true, false})
    for (const int64_t r : radii)
      if (r > 0) pass(r, across);
  return shape;
}

void RandomPicture(TBitmap32& B, int32_t W, int32_t H, uint32_t Seed) {
  TKissRandom random;
  random.X ^= Seed;
  B.SetSize(W, H);
  // Patches of opaque, clear and half-transparent pixels, so that the shape has edges to blur.
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint32_t kind = ((x / 5) * 7 + (y / 4) * 3 + Seed) % 4;
      const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? random.Next() % 256 : 128;
      B.SetPixel(x, y, (alpha << 24) | (random.Next() & 0x00FFFFFFu));
    }
}

struct TShadowCase {
  int32_t W, H;
  float Radius;
  int32_t OffsetX, OffsetY;
  int32_t Intensity;
};

constexpr TShadowCase kShadowCases[] = {
    {1, 1, 0, 0, 0, 100},   {17, 9, 0, 3, -2, 80},  {31, 23, 2, 4, 5, 100}, {33, 19, 4, -6, 3, 37},
    {45, 38, 6.5f, 40, 0, 60}, {23, 41, 16, -3, -50, 100}, {50, 12, 48, 7, 7, 80}, {13, 29, 3, -20, 1, 1},
};

// Draws a shadow on each case's random picture (seeds from FirstSeed) on every instruction set and
// compares every pixel with Expected(case, picture pixel, plain blurred shape value under it).
template <class TDraw, class TExpected>
void CheckShadowCases(uint32_t FirstSeed, TDraw Draw, TExpected Expected) {
  ForEachSimdTarget([&] {
    uint32_t seed = FirstSeed;
    for (const TShadowCase& c : kShadowCases) {
      TBitmap32 picture, bmp;
      RandomPicture(picture, c.W, c.H, seed);
      RandomPicture(bmp, c.W, c.H, seed++);
      const TPlainShape shape = PlainShape(picture, c.Radius);
      Draw(bmp, c);
      for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x)
          ASSERT_EQ(bmp.Pixel(x, y), Expected(c, picture.Pixel(x, y), shape.At(x - c.OffsetX, y - c.OffsetY)))
              << c.W << "x" << c.H << " radius " << c.Radius << " at " << x << "," << y;
    }
  });
}

}  // namespace

TEST(ImageShadow, SoftShadowIsThePictureMergedOverItsBlurredShape) {
  const TColor32 rgb = 0x00A05020u;
  CheckShadowCases(
      1, [&](TBitmap32& B, const TShadowCase& C) { AddSoftShadow(B, C.Radius, C.OffsetX, C.OffsetY, false, 0xFF000000u | rgb, C.Intensity); },
      [&](const TShadowCase& C, TColor32 P, uint32_t S) {
        const uint32_t alpha = (S * static_cast<uint32_t>(C.Intensity) + 12800) / 25600;
        return alpha == 0 ? P : Bitmap32Pixels::MergePixel<true>(P, rgb | (alpha << 24), 255);
      });
}

TEST(ImageShadow, InnerShadowBlendsTheBlurredOutsideByThePicturesAlpha) {
  const TColor32 colour = 0x80306090u;
  CheckShadowCases(
      100, [&](TBitmap32& B, const TShadowCase& C) { AddInnerShadow(B, C.Radius, C.OffsetX, C.OffsetY, colour); },
      [&](const TShadowCase&, TColor32 P, uint32_t S) {
        const uint32_t weight = ((65280 - S) * (P >> 24) + 32640) / 65280;
        return (Bitmap32Pixels::Lerp4(colour, P, weight) & 0x00FFFFFFu) | (P & 0xFF000000u);
      });
}
