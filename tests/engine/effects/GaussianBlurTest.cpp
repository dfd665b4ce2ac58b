// The Gaussian blur: its kernel, the plain row pass, and the fast blur measured against the plain
// double-precision convolution across rows and then down columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "engine/effects/GaussianBlur.h"
#include "support/PixelTestSupport.h"
#include "support/SimdTargets.h"

namespace {

// The plain blur: BlurRow over every row, then over every column.
void GaussReferenceBlur(TBitmap32& B, double Radius) {
  TGaussianKernel k;
  MakeGaussianKernel(k, Radius, 255, 1);
  // One buffer serves both passes, so it is as long as the longer side.
  std::vector<TColor32> scratch(static_cast<size_t>(std::max(B.Width(), B.Height())));
  // BlurRow takes the last index, not the length. All rows must be finished before the first
  // column is read, as the column pass works on their result.
  for (int y = 0; y < B.Height(); ++y) BlurRow(B.ScanLine(y), B.Width() - 1, k, scratch.data());
  std::vector<TColor32> column(static_cast<size_t>(B.Height()));
  for (int x = 0; x < B.Width(); ++x) {
    // BlurRow needs adjacent pixels, so each column is copied out, blurred and written back.
    for (int y = 0; y < B.Height(); ++y) column[static_cast<size_t>(y)] = B.Pixel(x, y);
    BlurRow(column.data(), B.Height() - 1, k, scratch.data());
    for (int y = 0; y < B.Height(); ++y) B.SetPixel(x, y, column[static_cast<size_t>(y)]);
  }
}

// Compares all four bytes of each pixel, alpha included: 0xFF102030 against 0xFF102233 gives 3.
// The size comes from A, so B must be at least as large. The casts to int keep a negative
// difference from wrapping.
int GaussLargestDifference(const TBitmap32& A, const TBitmap32& B) {
  int worst = 0;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x)
      for (int s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(static_cast<int>((A.Pixel(x, y) >> s) & 0xFF) - static_cast<int>((B.Pixel(x, y) >> s) & 0xFF)));
  return worst;
}

struct TGaussPicture {
  const char* Name;
  std::function<void(TBitmap32&)> Make;
};

}  // namespace

TEST(GaussianBlur, KernelHalfWidths) {
  // The half width grows by about three per unit of radius (6 gives 18, 12 gives 36) and stops at
  // 99, which radius 50 already reaches.
  const struct {
    double Radius;
    int Half;
  } cases[] = {{1, 2}, {2, 5}, {6, 18}, {12, 36}, {20, 61}, {30, 89}, {50, 99}, {100, 99}, {1000, 99}};
  for (const auto& c : cases) {
    TGaussianKernel k;
    MakeGaussianKernel(k, c.Radius, 255, 1);
    EXPECT_EQ(k.HalfWidth, c.Half) << c.Radius;
    double sum = 0;
    for (int j = -k.HalfWidth; j <= k.HalfWidth; ++j) sum += k.Weight(j);
    EXPECT_NEAR(sum, 1.0, 1e-5);
    // For radius 1 the half width is 2, so this also reads weights just outside it, which must
    // still match.
    EXPECT_EQ(k.Weight(3), k.Weight(-3));
  }
}

TEST(GaussianBlur, ClampsTruncateAndRepeatTheEdge) {
  EXPECT_EQ(ClampChannel(0, 255, 255.0), 255);
  EXPECT_EQ(ClampChannel(0, 255, 300.0), 255);
  // The fraction is cut off, not rounded. NaN, below, must land on the lower bound.
  EXPECT_EQ(ClampChannel(0, 255, 254.999), 254);
  EXPECT_EQ(ClampChannel(0, 255, -0.5), 0);
  EXPECT_EQ(ClampChannel(0, 255, std::nan("")), 0);
  EXPECT_EQ(ClampIndex(0, 9, -3), 0);
  EXPECT_EQ(ClampIndex(0, 9, 12), 9);
  EXPECT_EQ(ClampIndex(0, 9, 4), 4);
  // A bright pixel in a dark row spreads symmetrically over at most HalfWidth pixels.
  TGaussianKernel k;
  MakeGaussianKernel(k, 1, 255, 1);
  std::vector<TColor32> row(21, 0xFF000000u), scratch(21);
  row[10] = 0xFFFFFFFFu;
  BlurRow(row.data(), 20, k, scratch.data());
  for (int d = 1; d <= 3; ++d) EXPECT_EQ(row[static_cast<size_t>(10 - d)], row[static_cast<size_t>(10 + d)]) << d;
  // Radius 1 has a half width of 2, so white at index 10 reaches 8 to 12. Index 7 stays black, and
  // alpha stays full.
  EXPECT_NE(row[8] & 0xFF, 0u);
  EXPECT_EQ(row[7] & 0xFFFFFF, 0u);
  EXPECT_EQ(row[5] >> 24, 0xFFu);
}

TEST(GaussianBlur, StaysWithinThreeLevelsOfThePlainConvolution) {
  const TGaussPicture pictures[] = {
      {"noise", [](TBitmap32& b) { FillRandom(b, 67, 43, 5); }},
      {"edges",
       [](TBitmap32& b) {
         b.SetSize(61, 47);
         for (int y = 0; y < b.Height(); ++y)
           for (int x = 0; x < b.Width(); ++x)
             b.SetPixel(x, y, ((x / 9 + y / 7) % 2) ? 0xFFFFFFFFu : Argb(0x80, 0, 30, 250));
       }},
      {"ramps",
       [](TBitmap32& b) {
         // Dividing by the size less one lets the ramps end at 255: x = 70 gives 70 * 255 / 70.
         // The other two channels peak at 210 and 216, so no value overflows its byte.
         b.SetSize(71, 39);
         for (int y = 0; y < b.Height(); ++y)
           for (int x = 0; x < b.Width(); ++x)
             b.SetPixel(x, y, Argb(static_cast<uint32_t>(x * 3), static_cast<uint32_t>(x * 255 / 70),
                                   static_cast<uint32_t>(y * 255 / 38), static_cast<uint32_t>((x + y) * 2)));
       }},
  };
  ForEachSimdTarget([&] {
    for (const TGaussPicture& p : pictures)
      for (double radius : {1.0, 2.0, 6.0, 12.0, 20.0, 30.0, 60.0, 100.0}) {
        TBitmap32 fast, plain;
        p.Make(fast);
        // Both bitmaps start from the same pixels, since each maker is repeatable. At the larger
        // radii the kernel reaches past the whole picture, so edge repetition is measured too.
        p.Make(plain);
        GaussianBlurBitmap32(fast, radius);
        GaussReferenceBlur(plain, radius);
        EXPECT_LE(GaussLargestDifference(fast, plain), 3) << p.Name << " radius " << radius;
      }
  });
}

TEST(GaussianBlur, UniformStaysUniformAndAlphaSurvives) {
  for (double radius : {1.0, 6.0, 33.0, 100.0}) {
    TBitmap32 b(57, 31);
    b.Clear(Argb(0x40, 200, 17, 255));
    // One pixel has another alpha but the same colour; its alpha must neither spread nor change.
    b.SetPixel(3, 4, Argb(0x99, 200, 17, 255));
    GaussianBlurBitmap32(b, radius);
    // Pixels are compared with the first result, not the input, because rounding may move the flat
    // colour by one level.
    const TColor32 first = b.Pixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        ASSERT_EQ(b.Pixel(x, y) & 0xFFFFFF, first) << radius;
        ASSERT_EQ(b.Pixel(x, y) >> 24, (x == 3 && y == 4) ? 0x99u : 0x40u);
      }
    EXPECT_LE(std::abs(static_cast<int>((first >> 8) & 0xFF) - 17), 1);
    EXPECT_GE((first >> 16) & 0xFF, 199u);
  }
}

TEST(GaussianBlur, OnePixelSidesAndBadRadiiAreSafe) {
  // One pixel wide: only the column pass spreads colour; one pixel: nothing changes.
  TBitmap32 column(1, 9);
  column.Clear(0xFF000000u);
  column.SetPixel(0, 4, 0xFFFFFFFFu);
  GaussianBlurBitmap32(column, 1);
  EXPECT_EQ(column.Pixel(0, 3), column.Pixel(0, 5));
  EXPECT_NE(column.Pixel(0, 3) & 0xFF, 0u);
  TBitmap32 one(1, 1);
  one.SetPixel(0, 0, 0x80123456u);
  GaussianBlurBitmap32(one, 20);
  EXPECT_EQ(one.Pixel(0, 0), 0x80123456u);
  TBitmap32 empty;
  GaussianBlurBitmap32(empty, 5);
  EXPECT_TRUE(empty.Empty());
  // A radius that is zero, negative, NaN or infinite must leave every pixel as it was.
  for (double radius : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    TBitmap32 b;
    FillRandom(b, 13, 11, 9);
    const std::vector<TColor32> before = Pixels(b);
    GaussianBlurBitmap32(b, radius);
    EXPECT_EQ(Pixels(b), before) << radius;
  }
}

TEST(GaussianBlur, SameBytesOnEveryInstructionSetAndThread) {
  for (double radius : {1.0, 6.0, 20.0, 100.0}) {
    std::vector<TColor32> first;
    ForEachSimdTarget([&] {
      TBitmap32 b;
      FillRandom(b, 83, 45, 17);
      GaussianBlurBitmap32(b, radius);
      // The first target's result becomes the reference for the rest and for the worker thread.
      // Equality is exact here, with no tolerance, so the same seed is used for every fill.
      if (first.empty()) first = Pixels(b);
      EXPECT_EQ(Pixels(b), first) << radius;
    });
    TBitmap32 other;
    FillRandom(other, 83, 45, 17);
    std::thread worker([&] { GaussianBlurBitmap32(other, radius); });
    worker.join();
    EXPECT_EQ(Pixels(other), first) << radius;
  }
}
