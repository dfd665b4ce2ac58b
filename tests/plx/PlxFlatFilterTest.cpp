// Per-pixel operations of the layer engine: exact pixels on small bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "plx/PlxFlatFilter.h"
#include "plx/PlxUtils.h"
#include "support/PixelTestSupport.h"
#include "support/SimdTargets.h"

namespace {

// Rows given top to bottom.
void Make(TBitmap32& Bitmap, int W, int H, const std::vector<TColor32>& Pixels) {
  Bitmap.SetSize(W, H);
  // Index i is taken apart into column i % W and row i / W, so Pixels must hold at least W x H
  // values; the index is not checked.
  for (int i = 0; i < W * H; ++i) Bitmap.SetPixel(i % W, i / W, Pixels[static_cast<size_t>(i)]);
}

// Wraps one pixel in a 1 x 1 bitmap, so that bitmap routines can be tabled as pixel in, pixel out.
// Op must leave at least one pixel in the bitmap.
TColor32 One(TColor32 Pixel, const std::function<void(TBitmap32&)>& Op) {
  TBitmap32 b(1, 1);
  b.SetPixel(0, 0, Pixel);
  Op(b);
  return b.Pixel(0, 0);
}

// Puts the calling thread's generator back to the state of a newly made TPlxRandom. The expected
// results below draw from such a new one, so a test that compares noise exactly must call this
// just before the routine.
void ResetGenerator() { PlxThreadRandom() = TPlxRandom(); }

}  // namespace

// --- Single pixels and tones ---------------------------------------------------------------------

TEST(PlxFlatFilter, Color32FromColorSwapsRedAndBlueAndIgnoresTheTopByte) {
  // The input holds red in the low byte and blue in the third, the output the other way round:
  // 0x11 moves up, 0x33 moves down, 0x22 stays, and alpha becomes 0xFF.
  EXPECT_EQ(Color32FromColor(0x00332211u), 0xFF112233u);
  EXPECT_EQ(Color32FromColor(0x80332211u), 0xFF112233u);  // not a system colour here
}

// The weight is the colour's alpha minus Sub, held within 0 to 255. At 255 the colour replaces the
// pixel whole, at 0 the pixel stays, and in between the two products are shifted separately. Each
// shift rounds down, so white at weight 254 over white gives 253 + 0 = 253.
TEST(PlxFlatFilter, BlendPixelColor32) {
  struct Case {
    TColor32 pixel, color;
    int32_t sub;
    TColor32 expected;
    const char* what;
  };
  const TColor32 p = Argb(10, 200, 100, 50);
  const Case cases[] = {
      {p, Argb(255, 1, 2, 3), 0, Argb(255, 1, 2, 3), "weight 255 copies all four bytes, alpha too"},
      // W = 128: (128 x 255) shr 8 + (127 x 200) shr 8 = 127 + 99; 0 + 49; 50 + 24; alpha kept.
      {p, Argb(128, 255, 0, 100), 0, Argb(10, 226, 49, 74), "two separate shr-8 terms, pixel alpha kept"},
      {p, Argb(255, 255, 0, 100), 127, Argb(10, 226, 49, 74), "Sub lowers the weight"},
      {p, Argb(200, 255, 255, 255), 300, p, "weight clamped to 0 leaves the pixel"},
      {p, Argb(200, 1, 2, 3), -100, Argb(200, 1, 2, 3), "weight clamped to 255 replaces the pixel"},
      {p, Argb(0, 1, 2, 3), std::numeric_limits<int32_t>::min(), Argb(0, 1, 2, 3), "no overflow of alpha - Sub"},
      {Argb(255, 255, 255, 255), Argb(254, 255, 255, 255), 0, Argb(255, 253, 253, 253), "the sum stays below 255"},
  };
  for (const Case& c : cases) {
    TColor32 px = c.pixel;
    BlendPixelColor32(px, c.color, c.sub);
    EXPECT_EQ(px, c.expected) << c.what;
    TBitmap32 b;
    Make(b, 1, 1, {c.pixel});
    BlendColorBitmap32(b, c.color, c.sub);
    EXPECT_EQ(b.Pixel(0, 0), c.expected) << "bitmap: " << c.what;
  }
}

TEST(PlxFlatFilter, BlendColorBitmap32IsThePixelBlendOnEveryClipPixel) {
  for (int32_t sub : {0, 37, 200}) {
    TBitmap32 b;
    FillRandom(b, 13, 7, 5);
    const std::vector<TColor32> before = Pixels(b);
    const TColor32 color = Argb(230, 12, 140, 250);
    BlendColorBitmap32(b, color, sub);
    const std::vector<TColor32> after = Pixels(b);
    for (size_t i = 0; i < before.size(); ++i) {
      TColor32 px = before[i];
      BlendPixelColor32(px, color, sub);
      ASSERT_EQ(after[i], px) << "pixel " << i << ", Sub " << sub;
    }
  }
}

TEST(PlxFlatFilter, ToneRoutinesOnSinglePixels) {
  using Op = std::function<void(TBitmap32&)>;
  struct Case {
    Op op;
    TColor32 in, expected;
    const char* what;
  };
  const TColor32 c = Argb(77, 200, 100, 40);  // L = (61 x 200 + 174 x 100 + 21 x 40) shr 8 = 118
  // Sepia with 0 is consistent with L + 49, L - 14 and L - 56, clamped: L = 118 gives 167, 104,
  // 62, and black gives 49, 0, 0. With another argument there is no toning: 64 gives the same as
  // Lighten by 64, -64 the same as Darken by 64. Monochrome compares luminance strictly: 127
  // against a threshold of 127 takes the second colour, 128 the first.
  const Case cases[] = {
      {[](TBitmap32& b) { GrayscaleBitmap32(b); }, c, Argb(77, 118, 118, 118), "grey of the luminance"},
      {[](TBitmap32& b) { SepiaBitmap32(b, 0); }, Argb(255, 255, 255, 255), Argb(255, 255, 241, 199), "sepia white"},
      {[](TBitmap32& b) { SepiaBitmap32(b, 0); }, Argb(9, 0, 0, 0), Argb(9, 49, 0, 0), "sepia black"},
      {[](TBitmap32& b) { SepiaBitmap32(b, 0); }, c, Argb(77, 167, 104, 62), "sepia of a colour"},
      {[](TBitmap32& b) { SepiaBitmap32(b, 64); }, c, Argb(77, 213, 138, 93), "non-zero sepia only lightens"},
      {[](TBitmap32& b) { SepiaBitmap32(b, -64); }, c, Argb(77, 150, 75, 30), "negative sepia only darkens"},
      {[](TBitmap32& b) { InvertBitmap32(b); }, c, Argb(77, 55, 155, 215), "negative, alpha kept"},
      // c + ((255 - c) x 64) shr 8: 200 + 13, 100 + 38, 40 + 53.
      {[](TBitmap32& b) { LightenBitmap32(b, 64); }, c, Argb(77, 213, 138, 93), "lighten"},
      {[](TBitmap32& b) { LightenBitmap32(b, 1000); }, c, Argb(77, 254, 254, 254), "lighten clamped to 255"},
      {[](TBitmap32& b) { LightenBitmap32(b, -5); }, c, c, "lighten below 0 does nothing"},
      // c - (c x 64) shr 8: 200 - 50, 100 - 25, 40 - 10.
      {[](TBitmap32& b) { DarkenBitmap32(b, 64); }, c, Argb(77, 150, 75, 30), "darken"},
      {[](TBitmap32& b) { DarkenBitmap32(b, 255); }, c, Argb(77, 1, 1, 1), "darken at most"},
      {[](TBitmap32& b) { MonochromeBitmap32(b, 127, 0xFF0000FFu, 0x8000FF00u, false); }, Argb(255, 127, 127, 127),
       0x8000FF00u, "luminance equal to the threshold takes Color2"},
      {[](TBitmap32& b) { MonochromeBitmap32(b, 127, 0xFF0000FFu, 0x8000FF00u, false); }, Argb(9, 128, 128, 128),
       0xFF0000FFu, "strictly greater takes Color1, alpha too"},
      {[](TBitmap32& b) { MonochromeBitmap32(b, 127, 0xFF0000FFu, 0x8000FF00u, true); }, Argb(9, 128, 128, 128),
       0x090000FFu, "KeepAlpha keeps the pixel's alpha"},
      {[](TBitmap32& b) { RotateChannelsBitmap32(b, true); }, Argb(5, 1, 2, 3), Argb(5, 3, 1, 2), "(R, G, B) := (B, R, G)"},
      {[](TBitmap32& b) { RotateChannelsBitmap32(b, false); }, Argb(5, 1, 2, 3), Argb(5, 2, 3, 1), "(R, G, B) := (G, B, R)"},
  };
  for (const Case& k : cases) EXPECT_EQ(One(k.in, k.op), k.expected) << k.what;
}

TEST(PlxFlatFilter, SepiaBeyond255LightensOrDarkensAsAt255) {
  TBitmap32 a, b;
  FillRandom(a, 16, 16, 1);
  FillRandom(b, 16, 16, 1);
  SepiaBitmap32(a, 300);
  LightenBitmap32(b, 255);
  EXPECT_EQ(Pixels(a), Pixels(b));
  FillRandom(a, 16, 16, 2);
  FillRandom(b, 16, 16, 2);
  // The most negative int32 has no positive counterpart, so it has to be clamped before its sign
  // is turned.
  SepiaBitmap32(a, std::numeric_limits<int32_t>::min());
  DarkenBitmap32(b, 255);
  EXPECT_EQ(Pixels(a), Pixels(b));
}

// --- Noise and jitter ----------------------------------------------------------------------------

namespace {

// Noise as it must come out: red, green, blue drawn in turn, rows top to bottom, clip pixels only.
std::vector<TColor32> ExpectedNoise(const TBitmap32& Bitmap, int32_t Min, int32_t Max) {
  // Starts from a new generator, so the routine under test has to start from a reset one. Pixels
  // outside the clip stay as they are and use up no random numbers.
  TPlxRandom random;
  std::vector<TColor32> v = Pixels(Bitmap);
  const TRect r = Bitmap.ClipRect();
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      TColor32& p = v[static_cast<size_t>(y * Bitmap.Width() + x)];
      uint32_t out = p & 0xFF000000u;
      // The order of the shifts is the order of the draws; taking blue first would swap the random
      // numbers of red and blue.
      for (int shift : {16, 8, 0}) {
        // Summed in 64 bits and clamped afterwards, so a large draw plus a channel value cannot
        // wrap round before the clamp.
        const int64_t c = static_cast<int64_t>((p >> shift) & 0xFF) + random.NextRange(Min, Max);
        out |= static_cast<uint32_t>(std::clamp<int64_t>(c, 0, 255)) << shift;
      }
      p = out;
    }
  return v;
}

// Jitter within one bitmap (Dst = Src), as it must come out: dx then dy per pixel, reading the
// partly changed bitmap.
std::vector<TColor32> ExpectedJitter(const TBitmap32& Bitmap, int32_t Amount) {
  TPlxRandom random;
  std::vector<TColor32> v = Pixels(Bitmap);
  const TRect r = Bitmap.ClipRect();
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      // Both offsets are drawn before the bounds are tested, so a pixel that stays because its
      // source lies outside the clip still uses two numbers, and later pixels keep their place in
      // the sequence.
      const int dx = random.NextInt(2 * static_cast<uint32_t>(Amount)) - Amount;
      const int dy = random.NextInt(2 * static_cast<uint32_t>(Amount)) - Amount;
      // v is read and written at once: a source in a row above, or to the left on the same row,
      // has already been dealt with, while one further on is still original. Reading from a
      // separate copy would give another picture.
      if (x + dx >= r.Left && x + dx < r.Right && y + dy >= r.Top && y + dy < r.Bottom)
        v[static_cast<size_t>(y * Bitmap.Width() + x)] = v[static_cast<size_t>((y + dy) * Bitmap.Width() + x + dx)];
    }
  return v;
}

}  // namespace

TEST(PlxFlatFilter, NoiseDrawsRedGreenBlueInTurnAndRepeatsAfterAReset) {
  TBitmap32 b;
  FillRandom(b, 9, 6, 3);
  // The clip leaves out pixels on all four sides; a routine that drew numbers for these as well
  // would fall out of step with the expected sequence.
  b.SetClipRect(TRect(1, 2, 8, 5));
  const std::vector<TColor32> expected = ExpectedNoise(b, -50, 50);
  TBitmap32 again;
  again.Assign(b);
  again.SetClipRect(b.ClipRect());
  ResetGenerator();
  AddNoiseBitmap32(b, -50, 50);
  EXPECT_EQ(Pixels(b), expected);
  // Without this second reset the generator would go on where the first call stopped, and the two
  // results would differ.
  ResetGenerator();
  AddNoiseBitmap32(again, -50, 50);
  EXPECT_EQ(Pixels(again), expected);
}

// The first range spans nearly 2^32, more than an int32 holds. The second has both bounds at the
// maximum, so each channel must end at 255 whatever the first call left, which gives a known
// result to compare. Alpha is masked out because it keeps its random value.
TEST(PlxFlatFilter, NoiseWithExtremeBoundsClampsWithoutOverflow) {
  TBitmap32 b;
  FillRandom(b, 8, 8, 4);
  AddNoiseBitmap32(b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  AddNoiseBitmap32(b, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
  for (TColor32 p : Pixels(b)) EXPECT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST(PlxFlatFilter, JitterReadsThePartlyChangedBitmapAndRepeatsAfterAReset) {
  TBitmap32 b;
  FillRandom(b, 12, 9, 6);
  b.SetClipRect(TRect(2, 1, 11, 8));
  const std::vector<TColor32> expected = ExpectedJitter(b, 3);
  ResetGenerator();
  JitterBitmap32(b, b, 3);
  EXPECT_EQ(Pixels(b), expected);

  TBitmap32 again;
  FillRandom(again, 12, 9, 6);
  again.SetClipRect(TRect(2, 1, 11, 8));
  ResetGenerator();
  JitterBitmap32(again, again, 3);
  EXPECT_EQ(Pixels(again), expected);
}

// The clips differ so that each bitmap bounds the work on some side: the left edge 1 and the
// bottom 10 come from the source, the top 2 and the right edge 8 from the target.
TEST(PlxFlatFilter, JitterBetweenTwoBitmapsWorksInsideBothClips) {
  TBitmap32 src, dst;
  FillRandom(src, 10, 10, 7);
  FillRandom(dst, 8, 12, 8);
  src.SetClipRect(TRect(1, 0, 10, 10));
  dst.SetClipRect(TRect(0, 2, 8, 12));
  const std::vector<TColor32> before = Pixels(dst);
  ResetGenerator();
  JitterBitmap32(dst, src, 0);  // no displacement: a copy of the working rectangle (1, 2, 8, 10)
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 8 && y >= 2 && y < 10;
      EXPECT_EQ(dst.Pixel(x, y), inside ? src.Pixel(x, y) : before[static_cast<size_t>(y * 8 + x)]) << x << "," << y;
    }
}

TEST(PlxFlatFilter, NoiseAndJitterOnTwoThreadsAtOnceGiveWhatEachGivesAlone) {
  // Each render thread draws its own sequence; run alone first, then both together.
  const auto work = [](std::vector<TColor32>& Out) {
    TBitmap32 b;
    FillRandom(b, 64, 48, 9);
    ResetGenerator();
    for (int i = 0; i < 20; ++i) {
      AddNoiseBitmap32(b, -20, 20);
      JitterBitmap32(b, b, 2);
    }
    Out = Pixels(b);
  };
  std::vector<TColor32> alone, first, second;
  work(alone);
  std::thread a([&] { work(first); });
  std::thread b([&] { work(second); });
  a.join();
  b.join();
  EXPECT_EQ(first, alone);
  EXPECT_EQ(second, alone);
}

// --- Pixelation ----------------------------------------------------------------------------------

TEST(PlxFlatFilter, PixelateAveragesFullAndPartialBlocksTheLastColumnAndRowIncluded) {
  // A clip 11 wide and 3 tall; blocks 5 x 2: two full blocks and one of width 1 per band, a band of
  // two rows and a last band of one row.
  TBitmap32 b(13, 5);
  // Each channel changes in its own way across the bitmap, so that an average over a wrong column,
  // row or channel can be seen.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) b.SetPixel(x, y, Argb(255 - x, 10 * x, 50 * y, x + y));
  b.SetClipRect(TRect(1, 1, 12, 4));
  const std::vector<TColor32> before = Pixels(b);
  PixelateBitmap32(b, 5, 2);
  // Mean of the original pixels over half-open ranges, with alpha as a fourth channel, rounded
  // down. It reads the saved copy, because b already holds the averages.
  const auto average = [&](int x0, int x1, int y0, int y1) {
    uint32_t s[4] = {};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int k = 0; k < 4; ++k) s[k] += (before[static_cast<size_t>(y * 13 + x)] >> (8 * k)) & 0xFF;
    const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
    return (s[3] / n << 24) | (s[2] / n << 16) | (s[1] / n << 8) | s[0] / n;
  };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) {
      TColor32 expected = before[static_cast<size_t>(y * 13 + x)];
      if (x >= 1 && x < 12 && y >= 1 && y < 4) {
        // Blocks are counted from the clip's left edge, not from column 0: x = 7 gives 1 + 6 / 5 x
        // 5 = 6 to 11, and x = 11 gives 11 to min(16, 12) = 12, a block one pixel wide.
        const int x0 = 1 + (x - 1) / 5 * 5, x1 = std::min(x0 + 5, 12);
        const int y0 = y < 3 ? 1 : 3, y1 = y < 3 ? 3 : 4;
        expected = average(x0, x1, y0, y1);
      }
      EXPECT_EQ(b.Pixel(x, y), expected) << x << "," << y;
    }
  // The width-1 block of the two-row band averages the column over both rows.
  EXPECT_EQ(b.Pixel(11, 1), Argb(244, 110, 75, 12));  // (12 + 13) div 2
  EXPECT_EQ(b.Pixel(11, 3), Argb(244, 110, 150, 14));
}

TEST(PlxFlatFilter, PixelateWithBlocksLargerThanTheClipAveragesTheWholeClip) {
  TBitmap32 b;
  // One transparent black pixel among three opaque white ones: it counts as a full quarter in the
  // colours as well, so the mean is not weighted by alpha.
  Make(b, 2, 2, {Argb(0, 0, 0, 0), Argb(255, 255, 255, 255), Argb(255, 255, 255, 255), Argb(255, 255, 255, 255)});
  PixelateBitmap32(b, 100, 100);
  for (TColor32 p : Pixels(b)) EXPECT_EQ(p, Argb(191, 191, 191, 191));  // 765 div 4
}

// --- Emboss --------------------------------------------------------------------------------------

TEST(PlxFlatFilter, EmbossOfAUniformBitmapShadesWithTheElevation) {
  // A flat picture has no slope, so only the height of the light counts: 30 degrees gives 0.5 x
  // 255.9, rounded 128; 60 degrees gives 222; -20 degrees makes the sine negative and is clamped
  // to 0.
  for (double elevation : {30.0, 60.0, -20.0}) {
    TBitmap32 b(6, 5);
    b.Clear(Argb(200, 90, 120, 150));
    EmbossBitmap32(b, 45, elevation, 3, false);
    const uint32_t shade =
        static_cast<uint32_t>(std::clamp(std::nearbyint(std::sin(elevation * M_PI / 180) * 255.9), 0.0, 255.0));
    const uint32_t l = (61 * 90 + 174 * 120 + 21 * 150) >> 8;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint32_t v = x == 0 || x == 5 ? l : shade;  // the first and last pixel: grey of their own luminance
        EXPECT_EQ(b.Pixel(x, y), Argb(200, v, v, v)) << elevation << ": " << x << "," << y;
      }
  }
}

TEST(PlxFlatFilter, EmbossNeedsAClipWiderAndTallerThanTwoPixels) {
  // One clip is two pixels wide, the other two rows tall. Shading reads a 3 x 3 neighbourhood,
  // which fits in neither.
  for (const TRect& clip : {TRect(1, 0, 3, 5), TRect(0, 2, 6, 4)}) {
    TBitmap32 bmp;
    FillRandom(bmp, 6, 5, 15);
    const std::vector<TColor32> before = Pixels(bmp);
    bmp.SetClipRect(clip);
    EmbossBitmap32(bmp, 45, 45, 2, false);
    EXPECT_EQ(Pixels(bmp), before);
  }
}

// With the light 45 degrees high, its sideways and upward parts are both about 180.95, and the
// upward part of the surface is 1530 at depth 1. The slope is 573, so light from 0 degrees gives
// (1530 + 573) x 180.95 / sqrt(573^2 + 1530^2) = 233, and light from 180 degrees gives (1530 -
// 573) x 180.95 / 1633.8 = 106.
TEST(PlxFlatFilter, EmbossOfAnEdgeFollowsTheLightDirection) {
  // A white left column on black: intensities 191, 0, 0 in every row; Nx = 3 x 191, Ny = 0.
  for (const auto& [azimuth, shade] : {std::pair{0.0, 233u}, std::pair{180.0, 106u}}) {
    TBitmap32 b;
    const TColor32 w = Argb(255, 255, 255, 255), k = Argb(128, 0, 0, 0);
    Make(b, 3, 3, {w, k, k, w, k, k, w, k, k});
    EmbossBitmap32(b, azimuth, 45, 1, false);
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(b.Pixel(1, y), Argb(128, shade, shade, shade)) << azimuth;
      EXPECT_EQ(b.Pixel(0, y), w);
      EXPECT_EQ(b.Pixel(2, y), k);
    }
    // Colored: the colour of the pixel above and to the left (white) times the shade.
    Make(b, 3, 3, {w, k, k, w, k, k, w, k, k});
    EmbossBitmap32(b, azimuth, 45, 1, true);
    // 255 x 233 shr 8 = 232 and 255 x 106 shr 8 = 105, so even full white loses one level in the
    // product. The alpha is the pixel's own 128, not that of the white one.
    EXPECT_EQ(b.Pixel(1, 1), Argb(128, 255 * shade >> 8, 255 * shade >> 8, 255 * shade >> 8)) << azimuth;
  }
}

TEST(PlxFlatFilter, EmbossFirstAndLastRowsRepeatTheirNeighbours) {
  // Only the bottom row differs: the last row of the work copy is overwritten by the second-last,
  // so nothing changes with it.
  TBitmap32 a, b;
  const TColor32 g = Argb(255, 100, 100, 100), w = Argb(255, 255, 255, 255);
  Make(a, 4, 4, {g, g, g, g, g, g, g, g, g, g, g, g, w, w, w, w});
  Make(b, 4, 4, {g, g, g, g, g, g, g, g, g, g, g, g, g, g, g, g});
  EmbossBitmap32(a, 30, 40, 2, false);
  EmbossBitmap32(b, 30, 40, 2, false);
  // Only the inner columns are compared; the end columns show their own luminance, which differs
  // in the bottom row.
  for (int x = 1; x < 3; ++x)
    for (int y = 0; y < 4; ++y) EXPECT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

// The three clips are the whole bitmap, a part that touches no edge, and one of three rows, the
// least height that is shaded.
TEST(PlxFlatFilter, EmbossOfAPictureMatchesTheShadingRule) {
  // The rule written out plainly over a whole copy of the clip, against the routine.
  for (bool colored : {false, true})
    for (const TRect& clip : {TRect(0, 0, 9, 8), TRect(2, 1, 8, 7), TRect(1, 2, 5, 5)}) {
      TBitmap32 bmp;
      FillRandom(bmp, 9, 8, 14);
      const std::vector<TColor32> before = Pixels(bmp);
      bmp.SetClipRect(clip);
      EmbossBitmap32(bmp, 135, 35, 3, colored);

      const int w = clip.Width(), h = clip.Height();
      const auto source = [&](int x, int row) {  // S: first and last rows replaced by their neighbours
        const int from = row == 0 ? 1 : (row == h - 1 ? h - 2 : row);
        return before[static_cast<size_t>((clip.Top + from) * 9 + clip.Left + x)];
      };
      // The sum of the three channels shr 2, so white gives 765 shr 2 = 191, not 255. This measure
      // of slope is separate from the weighted luminance used for the end columns.
      const auto intensity = [&](int x, int row) {
        const TColor32 c = source(x, row);
        return static_cast<int>((((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) >> 2);
      };
      const double az = 135 * M_PI / 180, el = 35 * M_PI / 180;
      const float lx = static_cast<float>(std::cos(az) * std::cos(el) * 255.9);
      const float ly = static_cast<float>(std::sin(az) * std::cos(el) * 255.9);
      const float lz = static_cast<float>(std::sin(el) * 255.9);
      const float nz = 1530.0f / 3, nz2 = nz * nz, nzlz = nz * lz;
      for (int j = 0; j < h; ++j) {
        // Top row of the three that are read. Inner rows take j - 1 to j + 1; the first and last
        // row have no neighbour beyond the edge and use the nearest full set instead, 0 to 2 and h
        // - 3 to h - 1.
        const int a = j == 0 ? 0 : (j == h - 1 ? h - 3 : j - 1), b = a + 1, c = a + 2;
        for (int x = 0; x < w; ++x) {
          const TColor32 own = before[static_cast<size_t>((clip.Top + j) * 9 + clip.Left + x)];
          TColor32 expected = own;
          // The end columns have no neighbour on one side: they turn to their own grey in the
          // plain form and keep their colour in the coloured one.
          if (x == 0 || x == w - 1) {
            const uint32_t l = (61 * ((own >> 16) & 0xFF) + 174 * ((own >> 8) & 0xFF) + 21 * (own & 0xFF)) >> 8;
            if (!colored) expected = (own & 0xFF000000u) | Argb(0, l, l, l);
          } else {
            const int nx = intensity(x - 1, a) + intensity(x - 1, b) + intensity(x - 1, c) - intensity(x + 1, a) -
                           intensity(x + 1, b) - intensity(x + 1, c);
            const int ny = intensity(x - 1, c) + intensity(x, c) + intensity(x + 1, c) - intensity(x - 1, a) -
                           intensity(x, a) - intensity(x + 1, a);
            double shade = std::nearbyint(lz);
            if (nx != 0 || ny != 0) {
              // The product is rounded before the division and the quotient again after it;
              // rounding just once could differ by a level. A negative product means that the
              // surface faces away from the light, and gives black.
              const double ndotl = std::nearbyint(nx * static_cast<double>(lx) + ny * static_cast<double>(ly) + nzlz);
              shade = ndotl < 0 ? 0 : std::nearbyint(ndotl / std::sqrt(double(nx) * nx + double(ny) * ny + nz2));
            }
            const uint32_t v = static_cast<uint32_t>(std::clamp(shade, 0.0, 255.0));
            // The colour comes from the column to the left and the top row of the three, out of
            // the copy with the replaced edge rows, and not from the pixel itself; only the alpha
            // is its own.
            const TColor32 tone = source(x - 1, a);
            expected = (own & 0xFF000000u) |
                       (colored ? Argb(0, ((tone >> 16) & 0xFF) * v >> 8, ((tone >> 8) & 0xFF) * v >> 8, (tone & 0xFF) * v >> 8)
                                : Argb(0, v, v, v));
          }
          ASSERT_EQ(bmp.Pixel(clip.Left + x, clip.Top + j), expected) << colored << " at " << x << "," << j;
        }
      }
    }
}

// --- Flips and quarter turns ---------------------------------------------------------------------

namespace {
// Opaque pixels that differ only in the low byte, so that layouts can be written out as letters.
// They are visible from here to the end of the file; a local a, b or c in a later test hides them.
constexpr TColor32 a = 0xFF00000A, b = 0xFF00000B, c = 0xFF00000C, d = 0xFF00000D, e = 0xFF00000E, f = 0xFF00000F;
}

TEST(PlxFlatFilter, FlipsOfAThreeByTwoBitmap) {
  struct Case {
    bool h, v;
    std::vector<TColor32> expected;
  };
  const Case cases[] = {
      {true, false, {c, b, a, f, e, d}},
      {false, true, {d, e, f, a, b, c}},
      {true, true, {f, e, d, c, b, a}},
      {false, false, {a, b, c, d, e, f}},
  };
  for (const Case& k : cases) {
    TBitmap32 bmp;
    Make(bmp, 3, 2, {a, b, c, d, e, f});
    FlipBitmap32(bmp, k.h, k.v);
    EXPECT_EQ(Pixels(bmp), k.expected) << k.h << k.v;
  }
}

TEST(PlxFlatFilter, FlipsMirrorHorizontallyAboutTheClipAndVerticallyAboutTheBitmap) {
  // 3 x 4: rows (a b c) (d e f) (1 2 3) (4 5 6); clip columns 1 .. 2, rows 0 .. 1.
  const TColor32 p1 = 0xFF000001, p2 = 0xFF000002, p3 = 0xFF000003, p4 = 0xFF000004, p5 = 0xFF000005, p6 = 0xFF000006;
  TBitmap32 bmp;
  Make(bmp, 3, 4, {a, b, c, d, e, f, p1, p2, p3, p4, p5, p6});
  bmp.SetClipRect(TRect(1, 0, 3, 2));
  FlipBitmap32(bmp, true, false);
  EXPECT_EQ(Pixels(bmp), (std::vector<TColor32>{a, c, b, d, f, e, p1, p2, p3, p4, p5, p6}));
  Make(bmp, 3, 4, {a, b, c, d, e, f, p1, p2, p3, p4, p5, p6});
  bmp.SetClipRect(TRect(1, 0, 3, 2));
  FlipBitmap32(bmp, false, true);  // row 0 takes row 3, row 1 takes row 2
  // Rows 3 and 2 are read though they lie outside the clip, and they are not written. The result
  // is therefore no exchange: 5 and 6 now stand in two rows, while b, c, e and f are gone.
  EXPECT_EQ(Pixels(bmp), (std::vector<TColor32>{a, p5, p6, d, p2, p3, p1, p2, p3, p4, p5, p6}));
  Make(bmp, 3, 4, {a, b, c, d, e, f, p1, p2, p3, p4, p5, p6});
  bmp.SetClipRect(TRect(0, 1, 3, 4));  // rows 1 .. 3 take rows 2, 1, 0 of the original
  FlipBitmap32(bmp, true, true);
  // Row 2 takes the original row 1, d e f mirrored, although row 1 has been replaced in the same
  // call. Working from rows already changed would put 1 2 3 there.
  EXPECT_EQ(Pixels(bmp), (std::vector<TColor32>{a, b, c, p3, p2, p1, f, e, d, c, b, a}));
}

// A right turn takes new pixel (x, y) from old (y, H - 1 - x), so the new top left is old (0, 1) =
// d. A left turn takes it from old (W - 1 - y, x), which begins with (2, 0) = c. Positions, W and
// H are counted within the region once it has been cut to the bitmap.
TEST(PlxFlatFilter, QuarterTurns) {
  struct Case {
    bool left, right;
    // A default TRect, or one with a right edge of 0, stands for the whole bitmap; a region that
    // misses the bitmap does nothing instead.
    TRect rect;
    int w, h;
    std::vector<TColor32> expected;
    const char* what;
  };
  // a b c
  // d e f
  const Case cases[] = {
      {false, true, TRect(), 2, 3, {d, a, e, b, f, c}, "right: the former bottom-left at the top left"},
      {true, false, TRect(), 2, 3, {c, f, b, e, a, d}, "left: counter-clockwise on screen"},
      {true, true, TRect(), 3, 2, {a, b, c, d, e, f}, "both set: nothing"},
      {false, false, TRect(), 3, 2, {a, b, c, d, e, f}, "neither: nothing"},
      {false, true, TRect(1, 0, 3, 2), 2, 2, {e, b, f, c}, "a region replaces the whole bitmap"},
      {true, false, TRect(1, 0, 3, 1), 1, 2, {c, b}, "a one-row region turned left"},
      {false, true, TRect(1, 0, 0, 2), 2, 3, {d, a, e, b, f, c}, "right edge 0: the whole bitmap"},
      {false, true, TRect(2, 1, 50, 60), 1, 1, {f}, "a region beyond the bitmap is cut to it"},
      {false, true, TRect(-5, -5, 2, 1), 1, 2, {a, b}, "a region before the bitmap is cut to it"},
      {false, true, TRect(10, 10, 20, 20), 3, 2, {a, b, c, d, e, f}, "a region outside the bitmap: nothing"},
  };
  for (const Case& k : cases) {
    TBitmap32 bmp;
    Make(bmp, 3, 2, {a, b, c, d, e, f});
    RotateBitmap32By90(bmp, k.left, k.right, k.rect);
    EXPECT_EQ(bmp.Width(), k.w) << k.what;
    EXPECT_EQ(bmp.Height(), k.h) << k.what;
    EXPECT_EQ(Pixels(bmp), k.expected) << k.what;
    // The clip has to cover the new bounds, because the old one no longer fits once width and
    // height have changed.
    EXPECT_EQ(bmp.ClipRect(), bmp.BoundsRect()) << k.what;
  }
}

TEST(PlxFlatFilter, QuarterTurnOfASquareRegionOfASquareBitmapReplacesItAll) {
  TBitmap32 bmp;
  Make(bmp, 2, 2, {a, b, c, d});
  RotateBitmap32By90(bmp, false, true, TRect(0, 0, 1, 1));
  EXPECT_EQ(Pixels(bmp), (std::vector<TColor32>{a}));
}

// --- Masks ---------------------------------------------------------------------------------------

TEST(PlxFlatFilter, MasksWorkInTheMaskClipMovedByTheBitmapClipOriginReadingTheMaskFromItsOrigin) {
  // Bitmap 6 x 5 with clip (1, 1, 5, 5); mask 4 x 3 with clip (1, 0, 3, 3): the working rectangle is
  // (2, 1, 4, 4), and mask pixel (x - 2, y - 1) goes with bitmap pixel (x, y).
  const auto grey = [](uint32_t v) { return Argb(255, v, v, v); };
  TBitmap32 mask;
  // The greys of 9 fill columns 2 and 3, which are not read. The mask's clip starts at column 1
  // but sets only the size and place of the work, so a 9 in the result would mean reading from the
  // clip's corner.
  Make(mask, 4, 3, {grey(0), grey(255), grey(9), grey(9), grey(51), grey(102), grey(9), grey(9), grey(153), grey(204), grey(9), grey(9)});
  mask.SetClipRect(TRect(1, 0, 3, 3));
  const uint32_t l[3][2] = {{0, 255}, {51, 102}, {153, 204}};  // grey luminance is the grey itself

  struct Case {
    bool cap, inverse;
  };
  for (const Case k : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    TBitmap32 bmp(6, 5);
    bmp.Clear(Argb(120, 1, 2, 3));
    bmp.SetClipRect(TRect(1, 1, 5, 5));
    AlphaFromMaskBitmap32(bmp, mask, k.cap, k.inverse);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        uint32_t alpha = 120;
        if (x >= 2 && x < 4 && y >= 1 && y < 4) {
          // For the grey 51 alpha becomes 51 plain and 204 inverted. With the cap it is the lower
          // of that and the old alpha of 120, so 51 and 120.
          const uint32_t v = k.inverse ? 255 - l[y - 1][x - 2] : l[y - 1][x - 2];
          alpha = k.cap ? std::min(v, 120u) : v;
        }
        EXPECT_EQ(bmp.Pixel(x, y), Argb(alpha, 1, 2, 3)) << k.cap << k.inverse << " at " << x << "," << y;
      }
  }

  for (bool inverse : {false, true}) {
    TBitmap32 bmp(6, 5);
    bmp.Clear(Argb(40, 100, 100, 100));
    bmp.SetClipRect(TRect(1, 1, 5, 5));
    const TColor32 color = Argb(255, 250, 0, 50);
    TintBitmap32ByMask(bmp, mask, color, inverse);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        TColor32 expected = Argb(40, 100, 100, 100);
        if (x >= 2 && x < 4 && y >= 1 && y < 4) {
          const uint32_t m = l[y - 1][x - 2];
          // Sub is taken off the colour's alpha of 255, so the colour shows with weight m in the
          // plain form and 255 - m in the inverted one: m = 51 gives 51 or 204.
          BlendPixelColor32(expected, color, static_cast<int32_t>(inverse ? m : 255 - m));
        }
        EXPECT_EQ(bmp.Pixel(x, y), expected) << inverse << " at " << x << "," << y;
      }
    // Where the colour shows fully the pixel is the colour; where not at all, it stays.
    EXPECT_EQ(bmp.Pixel(3, 1), inverse ? Argb(40, 100, 100, 100) : color);
    EXPECT_EQ(bmp.Pixel(2, 1), inverse ? color : Argb(40, 100, 100, 100));
  }
}

TEST(PlxFlatFilter, MaskLuminanceWeighsTheChannels) {
  TBitmap32 mask, bmp;
  Make(mask, 3, 1, {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255)});
  Make(bmp, 3, 1, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
  AlphaFromMaskBitmap32(bmp, mask, false, false);
  EXPECT_EQ(bmp.Pixel(0, 0) >> 24, 60u);   // 61 x 255 shr 8
  EXPECT_EQ(bmp.Pixel(1, 0) >> 24, 173u);  // 174 x 255 shr 8
  EXPECT_EQ(bmp.Pixel(2, 0) >> 24, 20u);   // 21 x 255 shr 8
}

// --- Hue, saturation and lightness ---------------------------------------------------------------

TEST(PlxFlatFilter, HslZeroKeepsColoursUpToTheDriftOfTheIntegerConversion) {
  // Greys come back exactly; colours drift by the conversion's integer steps (the halved sum and the
  // shift by 8 in five of the six sectors), never by more than six levels.
  int worst = 0;
  // Steps of 5, 3 and 7 try some 165000 colours. Greys turn up only where all three channels
  // agree, at 0, 105 and 210.
  for (uint32_t r = 0; r < 256; r += 5)
    for (uint32_t g = 0; g < 256; g += 3)
      for (uint32_t bl = 0; bl < 256; bl += 7) {
        const TColor32 in = Argb(99, r, g, bl);
        const TColor32 out = One(in, [](TBitmap32& bmp) { CorrectHslBitmap32(bmp, 0, 0, 0); });
        ASSERT_EQ(out >> 24, 99u);
        for (int shift : {16, 8, 0})
          worst = std::max(worst, std::abs(static_cast<int>((out >> shift) & 0xFF) - static_cast<int>((in >> shift) & 0xFF)));
        if (r == g && g == bl) {
          ASSERT_EQ(out, in);
        }
      }
  EXPECT_LE(worst, 6);
  for (TColor32 in : {Argb(255, 200, 100, 50), Argb(255, 255, 128, 0), Argb(255, 30, 60, 90), Argb(255, 192, 64, 64)})
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>((One(in, [](TBitmap32& bmp) { CorrectHslBitmap32(bmp, 0, 0, 0); }) >> shift) & 0xFF),
                  static_cast<int>((in >> shift) & 0xFF), 1);
}

TEST(PlxFlatFilter, HslExactPixels) {
  struct Case {
    int32_t hue, saturation, lightness;
    TColor32 in, expected;
    const char* what;
  };
  // Blue 37 gives l = 18 and 18 x 510 shr 8 = 35, two levels less, while red in the first sector
  // gives 127 x 510 div 255 = 254. Greys have no saturation to scale and no hue to turn, so only
  // the lightness applies to them.
  const Case cases[] = {
      // Red: l = 127, s = 255, m2 = 127 x 510, m1 = 127; the first sector divides by 255, the others shift.
      {0, 0, 0, Argb(255, 255, 0, 0), Argb(255, 254, 0, 0), "red stays red"},
      {0, 0, 0, Argb(255, 0, 255, 0), Argb(255, 0, 253, 0), "green: the shift by 8"},
      {0, 0, 0, Argb(255, 0, 0, 37), Argb(255, 0, 0, 35), "l = 37 shr 1 and the shift by 8"},
      {120, 0, 0, Argb(255, 255, 0, 0), Argb(255, 0, 253, 0), "red turned to green"},
      {-120, 0, 0, Argb(255, 255, 0, 0), Argb(255, 0, 0, 253), "red turned to blue, h wrapped"},
      {500, 0, 0, Argb(255, 255, 0, 0), Argb(255, 0, 254, 253), "hue clamped to 180: cyan"},
      // A grey pixel only passes through the lightness table: 100 + (128 x 155) shr 8 = 177.
      {90, 200, 128, Argb(7, 100, 100, 100), Argb(7, 177, 177, 177), "grey through the lightness table"},
      // (200, 100, 50): l = 125, s = 150 x 255 div 250 = 153, -128: 153 + (153 x -128) shr 8 = 77.
      {0, -128, 0, Argb(255, 200, 100, 50), Argb(255, 162, 112, 88), "saturation lowered, arithmetic shift"},
      // Saturation 255 becomes 2923: s = 153 + (153 x 2923) shr 8, clamped to 255.
      {0, 255, 0, Argb(255, 200, 100, 50), Argb(255, 250, 83, 0), "saturation raised to the full"},
      // Every sector, dark and light pixels, negative hue steps, all three arguments at once.
      {37, -60, -40, Argb(255, 30, 200, 90), Argb(255, 43, 151, 148), "green, hue up, greyer and darker"},
      {-100, 100, 30, Argb(255, 250, 240, 10), Argb(255, 254, 34, 192), "light yellow turned to magenta"},
      {170, 0, 0, Argb(255, 12, 34, 220), Argb(255, 219, 164, 12), "blue turned to orange"},
      {-45, 200, -200, Argb(255, 200, 20, 180), Argb(255, 18, 0, 48), "magenta, much darker"},
      {15, -10, 90, Argb(255, 90, 91, 250), Argb(255, 175, 150, 247), "blue, lighter"},
      {60, 255, 0, Argb(255, 255, 254, 253), Argb(255, 254, 254, 253), "near white"},
      {-180, 255, 255, Argb(255, 3, 2, 1), Argb(255, 254, 254, 254), "near black, full lightness"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(One(k.in, [&](TBitmap32& bmp) { CorrectHslBitmap32(bmp, k.hue, k.saturation, k.lightness); }), k.expected)
        << k.what;
}

TEST(PlxFlatFilter, HslFullDesaturationGivesTheLightnessTableOfL) {
  for (int32_t lightness : {-100, 0, 60}) {
    TBitmap32 bmp;
    FillRandom(bmp, 16, 16, 11);
    const std::vector<TColor32> before = Pixels(bmp);
    // Saturation -255 makes s + (s x -255) shr 8, and as that shift rounds down the result is 0
    // for all s, for example 100 - 100. With no saturation left, the hue of 33 has nothing to act
    // on.
    CorrectHslBitmap32(bmp, 33, -255, lightness);
    const std::vector<TColor32> after = Pixels(bmp);
    for (size_t i = 0; i < before.size(); ++i) {
      const TColor32 p = before[i];
      const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
      const int32_t l = (std::max({r, g, bl}) + std::min({r, g, bl})) >> 1;
      // For l = 200, lightness -100 gives 200 - (20000 shr 8) = 122 and 60 gives 200 + (3300 shr
      // 8) = 212. The sign is turned before the shift, so the step is rounded towards zero in both
      // directions.
      const int32_t t = std::clamp(lightness < 0 ? l - ((-lightness * l) >> 8) : l + ((lightness * (255 - l)) >> 8), 0, 255);
      const uint32_t v = static_cast<uint32_t>(t);
      ASSERT_EQ(after[i], (p & 0xFF000000u) | Argb(0, v, v, v)) << "pixel " << i << ", lightness " << lightness;
    }
  }
}

// --- Brightness, contrast and saturation ---------------------------------------------------------

TEST(PlxFlatFilter, BcsZeroIsTheIdentityOnEveryChannelValue) {
  TBCSCorrectLut lut;
  MakeBCSCorrectLut(lut, 0, 0, 0);
  // 256 x j / 255 is j for j below 255 and 256 for the last, which the limit brings back to 255.
  for (int j = 0; j < 256; ++j) EXPECT_EQ(lut.CLut[j], std::min(256 * j / 255, 255)) << j;
  for (int j = 0; j < 256; ++j) EXPECT_EQ(lut.BCLut[j], lut.CLut[j]);
  TBitmap32 bmp(256, 2);
  for (int v = 0; v < 256; ++v) {
    bmp.SetPixel(v, 0, Argb(static_cast<uint32_t>(v), static_cast<uint32_t>(v), static_cast<uint32_t>(255 - v), 7));
    bmp.SetPixel(v, 1, Argb(3, 255, static_cast<uint32_t>(v), static_cast<uint32_t>(v / 2)));
  }
  const std::vector<TColor32> before = Pixels(bmp);
  ApplyBCSCorrectLut(bmp, lut);
  EXPECT_EQ(Pixels(bmp), before);
}

TEST(PlxFlatFilter, BcsContrastIsClampedAndBrightnessIsNot) {
  TBCSCorrectLut a, b;
  MakeBCSCorrectLut(a, 10, 150, 20);
  MakeBCSCorrectLut(b, 10, 100, 20);
  EXPECT_EQ(std::vector<int32_t>(a.CLut, a.CLut + 256), std::vector<int32_t>(b.CLut, b.CLut + 256));
  EXPECT_EQ(std::vector<int32_t>(a.SLut, a.SLut + 1024), std::vector<int32_t>(b.SLut, b.SLut + 1024));
  MakeBCSCorrectLut(a, 150, 0, 0);  // x = j / 255 + 1.5 >= 1 everywhere
  for (int j = 0; j < 256; ++j) EXPECT_EQ(a.CLut[j], 255);
  MakeBCSCorrectLut(a, -150, 0, 0);
  for (int j = 0; j < 256; ++j) EXPECT_EQ(a.CLut[j], 0);
}

TEST(PlxFlatFilter, BcsTablesFollowTheirFormulas) {
  TBCSCorrectLut lut;
  // Contrast 50: k = 1.5; x(j) = 1.5 (j / 255 - 0.5) + 0.5. Saturation 20 with c > 0:
  // D = Trunc(((20 - 22.5) / 122.5 + 1) x 256) = 250.
  MakeBCSCorrectLut(lut, 0, 50, 20);
  EXPECT_EQ(lut.CLut[0], 0);
  // x(100) = 1.5 x (0.392 - 0.5) + 0.5 = 0.338, which times 256 and cut off gives 86. x(0) = -0.25
  // and x(255) = 1.25 lie outside the range and give 0 and 255.
  EXPECT_EQ(lut.CLut[100], static_cast<int32_t>((1.5 * (100 / 255.0 - 0.5) + 0.5) * 256));
  EXPECT_EQ(lut.CLut[255], 255);
  EXPECT_EQ(lut.SLut[768 + 0], 250 >> 8);
  EXPECT_EQ(lut.SLut[768 + 200], (201 * 250) >> 8);
  // D scales c + 1: (201 x 250) shr 8 = 196. The entry at 768 + 200 holds 196 and the one at 3 x
  // 200 + 1 holds 200 - 196 = 4, so the two add up to 200 and a grey of that level keeps its
  // value.
  EXPECT_EQ(lut.SLut[3 * 200 + 1], 200 - ((201 * 250) >> 8));
  // Contrast not above 0: D = Trunc((Saturation / 100 + 1) x 256).
  MakeBCSCorrectLut(lut, 0, -30, -50);
  EXPECT_EQ(lut.SLut[768 + 255], (256 * 128) >> 8);
}

TEST(PlxFlatFilter, BcsFullDesaturationGivesTheChannelMean) {
  TBCSCorrectLut lut;
  MakeBCSCorrectLut(lut, 0, 0, -100);  // D = 0
  TBitmap32 bmp;
  FillRandom(bmp, 16, 8, 12);
  const std::vector<TColor32> before = Pixels(bmp);
  ApplyBCSCorrectLut(bmp, lut);
  const std::vector<TColor32> after = Pixels(bmp);
  for (size_t i = 0; i < before.size(); ++i) {
    const TColor32 p = before[i];
    // With D at 0 the part that depends on the single channel is gone and the part from the
    // channels' sum is left: a mean with equal weights, rounded down, unlike the weighted
    // luminance of the grey routine.
    const uint32_t mean = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    ASSERT_EQ(after[i], (p & 0xFF000000u) | Argb(0, mean, mean, mean)) << i;
  }
}

TEST(PlxFlatFilter, BcsAppliesTheLowByteOfTheCurve) {
  TBCSCorrectLut lut;
  MakeBCSCorrectLut(lut, 0, 0, 0);
  // Written into the table by hand, since the value does not fit in a byte: 0x1FE comes out as
  // 0xFE and is not clamped to 255.
  lut.BCLut[10] = 0x1FE;
  lut.CLut[20] = 77;  // the curve that is applied is BCLut
  EXPECT_EQ(One(Argb(1, 10, 20, 30), [&](TBitmap32& bmp) { ApplyBCSCorrectLut(bmp, lut); }), Argb(1, 0xFE, 20, 30));
}

TEST(PlxFlatFilter, BcsVectorFormGivesWhatTheTablesGive) {
  // The arithmetic form runs where it reproduces the tables; the tables alone (no form) are the
  // reference, on every instruction set, over a grid of settings and a clip with odd edges.
  TBitmap32 source;
  // With the clip from 3 to 66 a row has 63 pixels, which leaves a remainder for groups of 4, 8 or
  // 16.
  FillRandom(source, 67, 9, 21);
  ForEachSimdTarget([&] {
    for (int32_t brightness : {-150, -37, 0, 10, 64, 99})
      for (int32_t contrast : {-100, -61, -1, 0, 1, 20, 77, 100})
        for (int32_t saturation : {-100, -45, 0, 15, 50, 100, 5000}) {
          TBCSCorrectLut lut;
          MakeBCSCorrectLut(lut, brightness, contrast, saturation);
          TBCSCorrectLut tables = lut;
          // A negative slope means that there is no arithmetic form, so b goes through the tables;
          // the two sets differ in nothing else.
          tables.Form.Slope = -1;
          TBitmap32 a, b;
          a.Assign(source);
          b.Assign(source);
          a.SetClipRect(TRect(3, 1, 66, 8));
          b.SetClipRect(TRect(3, 1, 66, 8));
          ApplyBCSCorrectLut(a, lut);
          ApplyBCSCorrectLut(b, tables);
          ASSERT_EQ(Pixels(a), Pixels(b)) << brightness << " " << contrast << " " << saturation;
        }
  });
}

TEST(PlxFlatFilter, BcsExtremeSaturationStaysInsideTheTable) {
  TBCSCorrectLut lut;
  for (int32_t saturation : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 5000, -5000}) {
    MakeBCSCorrectLut(lut, 0, 40, saturation);
    TBitmap32 bmp;
    FillRandom(bmp, 8, 8, 13);
    ApplyBCSCorrectLut(bmp, lut);  // clamped indices only; the sanitizers watch the arithmetic
  }
}

// --- Automatic levels ----------------------------------------------------------------------------

TEST(PlxFlatFilter, AutoLevelsStretchesATwoLevelPictureToBlackAndWhite) {
  TBitmap32 bmp(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) bmp.SetPixel(x, y, x < 5 ? Argb(255, 60, 80, 100) : Argb(255, 180, 170, 160));
  AutoLevelsBitmap32(bmp, 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(bmp.Pixel(x, y), x < 5 ? Argb(255, 0, 0, 0) : Argb(255, 255, 255, 255)) << x << "," << y;
}

TEST(PlxFlatFilter, AutoLevelsBlendsWithThePixelsOwnAlpha) {
  // Levels 50 and 150, three opaque pixels each, and two more at 150: half transparent and transparent.
  TBitmap32 bmp(8, 1);
  for (int x = 0; x < 3; ++x) bmp.SetPixel(x, 0, Argb(255, 50, 50, 50));
  for (int x = 3; x < 6; ++x) bmp.SetPixel(x, 0, Argb(255, 150, 150, 150));
  bmp.SetPixel(6, 0, Argb(128, 150, 150, 150));  // new colour 255 at weight 128: 127 + (127 x 150) shr 8 = 201
  bmp.SetPixel(7, 0, Argb(0, 150, 150, 150));
  AutoLevelsBitmap32(bmp, 0);  // clamped to 0.1: T = Round(8 x 0.1 / 200 + 0.5) = 1
  // The levels 50 and 150 are stretched to 0 and 255, and alpha then serves as the weight: 255
  // takes the new value, 128 mixes, 0 keeps the pixel. The alpha itself stays.
  EXPECT_EQ(bmp.Pixel(0, 0), Argb(255, 0, 0, 0));
  EXPECT_EQ(bmp.Pixel(3, 0), Argb(255, 255, 255, 255));
  EXPECT_EQ(bmp.Pixel(6, 0), Argb(128, 201, 201, 201));
  EXPECT_EQ(bmp.Pixel(7, 0), Argb(0, 150, 150, 150));
}

TEST(PlxFlatFilter, AutoLevelsLeavesAPictureWithoutSpread) {
  for (float percent : {1.0f, 99.99f, std::numeric_limits<float>::quiet_NaN()}) {
    TBitmap32 bmp(8, 8);
    bmp.Clear(Argb(255, 10, 200, 30));
    // Green alone has two levels here, 20 and 200, and stays as well: a channel without spread is
    // enough to leave the whole picture.
    bmp.SetPixel(3, 3, Argb(255, 10, 20, 30));  // red and blue have one level only
    const std::vector<TColor32> before = Pixels(bmp);
    AutoLevelsBitmap32(bmp, percent);
    EXPECT_EQ(Pixels(bmp), before) << percent;
  }
  // Each channel spread, but the share cut off at each end exceeds what lies there: low >= high.
  TBitmap32 bmp(2, 1);
  bmp.SetPixel(0, 0, Argb(255, 0, 0, 0));
  bmp.SetPixel(1, 0, Argb(255, 255, 255, 255));
  AutoLevelsBitmap32(bmp, 99);
  EXPECT_EQ(bmp.Pixel(0, 0), Argb(255, 0, 0, 0));
  EXPECT_EQ(bmp.Pixel(1, 0), Argb(255, 255, 255, 255));
}

// --- Cropping ------------------------------------------------------------------------------------

TEST(PlxFlatFilter, CropTakesTheRoundedFractionsOfTheSource) {
  TBitmap32 src(400, 100);
  // The pixel tells its own place: column modulo 256 in alpha, the rest of the column in blue, the
  // row in red. A copy shifted by a single column or row would be found.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) src.SetPixel(x, y, Argb(static_cast<uint32_t>(x % 256), static_cast<uint32_t>(y), 0, static_cast<uint32_t>(x / 256)));
  src.SetDrawMode(dmBlend);  // copied exactly whatever the source's draw mode
  struct Case {
    TFloatRect crop;
    TRect expected;
  };
  // The fractions of the second case are exact in binary, so the products are true halves and show
  // the rounding to the even number. A range beyond 0 to 1 is cut to the source.
  const Case cases[] = {
      {TFloatRect(0.25f, 0, 0.75f, 1), TRect(100, 0, 300, 100)},
      {TFloatRect(0.03125f, 0.125f, 0.09375f, 0.375f), TRect(12, 12, 38, 38)},  // 12.5 -> 12, 37.5 -> 38
      {TFloatRect(-1, -0.5f, 2, 3), TRect(0, 0, 400, 100)},
      {TFloatRect(0.5f, 0, std::numeric_limits<float>::infinity(), 1), TRect(200, 0, 400, 100)},
      {TFloatRect(0.7f, 0, 0.2f, 1), TRect()},  // inverted: nothing left
  };
  for (const Case& k : cases) {
    TBitmap32 dst(3, 3);
    CropBitmap32(dst, src, k.crop);
    ASSERT_EQ(dst.Width(), k.expected.Width());
    ASSERT_EQ(dst.Height(), k.expected.Height());
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x)
        ASSERT_EQ(dst.Pixel(x, y), src.Pixel(k.expected.Left + x, k.expected.Top + y));
  }
}

TEST(PlxFlatFilter, CropIntoItselfAndWithAFractionThatIsNoNumber) {
  TBitmap32 bmp;
  Make(bmp, 3, 2, {a, b, c, d, e, f});
  // Source and target are the same bitmap, so the pixels must be picked out before it is resized.
  // From the top, 2 x 0.5 = 1 leaves the lower row.
  CropBitmap32(bmp, bmp, TFloatRect(0, 0.5f, 0.5f, 1));  // 3 x 0.5 = 1.5 rounds to 2
  EXPECT_EQ(bmp.Width(), 2);
  EXPECT_EQ(Pixels(bmp), (std::vector<TColor32>{d, e}));
  TBitmap32 dst;
  Make(dst, 1, 1, {a});
  Make(bmp, 3, 2, {a, b, c, d, e, f});
  // A fraction that is no number leaves the target as it was, unlike an inverted range, which
  // empties it.
  CropBitmap32(dst, bmp, TFloatRect(0, std::numeric_limits<float>::quiet_NaN(), 1, 1));
  EXPECT_EQ(Pixels(dst), (std::vector<TColor32>{a}));
}

// --- Every routine and its clip ------------------------------------------------------------------

namespace {

struct TClipCase {
  std::string name;
  std::function<void(TBitmap32&)> op;
};

// Shared by the three tests that follow. Crop and quarter turn are not in the list because they
// replace the bitmap instead of working in its clip. The arguments have to make each routine
// really change a random picture, which the first of those tests demands.
std::vector<TClipCase> ClipRoutines() {
  // mask and lut are static because the stored functions use them after this function has
  // returned. They are refilled in the same way on each call.
  static TBitmap32 mask;
  FillRandom(mask, 20, 20, 21);
  static TBCSCorrectLut lut;
  MakeBCSCorrectLut(lut, 20, 30, -40);
  return {
      {"BlendColor", [](TBitmap32& b) { BlendColorBitmap32(b, Argb(200, 1, 2, 3), 10); }},
      {"Grayscale", [](TBitmap32& b) { GrayscaleBitmap32(b); }},
      {"Sepia", [](TBitmap32& b) { SepiaBitmap32(b, 0); }},
      {"SepiaLighten", [](TBitmap32& b) { SepiaBitmap32(b, 40); }},
      {"Invert", [](TBitmap32& b) { InvertBitmap32(b); }},
      {"Lighten", [](TBitmap32& b) { LightenBitmap32(b, 90); }},
      {"Darken", [](TBitmap32& b) { DarkenBitmap32(b, 90); }},
      {"Monochrome", [](TBitmap32& b) { MonochromeBitmap32(b, 100, 0xFFFFFFFF, 0xFF000000, false); }},
      {"RotateChannels", [](TBitmap32& b) { RotateChannelsBitmap32(b, true); }},
      {"Noise", [](TBitmap32& b) { AddNoiseBitmap32(b, -60, 60); }},
      {"Jitter", [](TBitmap32& b) { JitterBitmap32(b, b, 4); }},
      {"JitterFromAnother",
       [](TBitmap32& b) {
         TBitmap32 src;
         FillRandom(src, 30, 30, 22);
         JitterBitmap32(b, src, 4);
       }},
      {"Pixelate", [](TBitmap32& b) { PixelateBitmap32(b, 3, 2); }},
      {"Emboss", [](TBitmap32& b) { EmbossBitmap32(b, 30, 45, 2, false); }},
      {"EmbossColored", [](TBitmap32& b) { EmbossBitmap32(b, 30, 45, 2, true); }},
      {"FlipH", [](TBitmap32& b) { FlipBitmap32(b, true, false); }},
      {"FlipV", [](TBitmap32& b) { FlipBitmap32(b, false, true); }},
      {"FlipHV", [](TBitmap32& b) { FlipBitmap32(b, true, true); }},
      {"Tint", [](TBitmap32& b) { TintBitmap32ByMask(b, mask, Argb(255, 9, 8, 7), false); }},
      {"AlphaFromMask", [](TBitmap32& b) { AlphaFromMaskBitmap32(b, mask, true, true); }},
      {"Hsl", [](TBitmap32& b) { CorrectHslBitmap32(b, 40, 50, -20); }},
      {"Bcs", [](TBitmap32& b) { ApplyBCSCorrectLut(b, lut); }},
      {"AutoLevels", [](TBitmap32& b) { AutoLevelsBitmap32(b, 5); }},
  };
}

}  // namespace

TEST(PlxFlatFilter, EveryRoutineLeavesThePixelsOutsideTheClip) {
  const TRect clip(3, 2, 11, 8);
  for (const TClipCase& k : ClipRoutines()) {
    TBitmap32 bmp;
    FillRandom(bmp, 14, 11, 23);
    const std::vector<TColor32> before = Pixels(bmp);
    bmp.SetClipRect(clip);
    k.op(bmp);
    ASSERT_EQ(bmp.Width(), 14) << k.name;
    ASSERT_EQ(bmp.Height(), 11) << k.name;
    const std::vector<TColor32> after = Pixels(bmp);
    // Without this a routine that did nothing at all would pass.
    bool changedInside = false;
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 14; ++x) {
        const size_t i = static_cast<size_t>(y * 14 + x);
        const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
        if (inside) {
          changedInside |= after[i] != before[i];
        } else {
          EXPECT_EQ(after[i], before[i]) << k.name << " at " << x << "," << y;
        }
      }
    EXPECT_TRUE(changedInside) << k.name << " changed nothing at all";
  }
}

TEST(PlxFlatFilter, EveryRoutineChangesNothingWithAnEmptyClip) {
  // No width, no height, and edges in reverse order. The last has a negative size, so a pixel
  // count made from it unchecked would go wrong.
  for (const TRect& clip : {TRect(4, 4, 4, 9), TRect(2, 3, 9, 3), TRect(8, 8, 2, 2)}) {
    for (const TClipCase& k : ClipRoutines()) {
      TBitmap32 bmp;
      FillRandom(bmp, 12, 10, 24);
      const std::vector<TColor32> before = Pixels(bmp);
      bmp.SetClipRect(clip);
      k.op(bmp);
      EXPECT_EQ(Pixels(bmp), before) << k.name;
    }
  }
}

TEST(PlxFlatFilter, EveryRoutineAcceptsAnEmptyBitmap) {
  for (const TClipCase& k : ClipRoutines()) {
    TBitmap32 bmp;
    k.op(bmp);
    EXPECT_TRUE(bmp.Empty()) << k.name;
  }
  TBitmap32 empty, dst(2, 2);
  RotateBitmap32By90(empty, true, false, TRect());
  EXPECT_TRUE(empty.Empty());
  CropBitmap32(dst, empty, TFloatRect(0, 0, 1, 1));
  EXPECT_TRUE(dst.Empty());
}

TEST(PlxFlatFilter, DegenerateArgumentsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(TBitmap32&)> op;
  };
  // Depth 0 would lead to a division by zero, a block of size 0 to a loop that does not advance,
  // and a light angle that is not finite to a shade that is no number. The most negative jitter
  // has no positive counterpart.
  const Case cases[] = {
      {"block width 0", [](TBitmap32& b) { PixelateBitmap32(b, 0, 3); }},
      {"block height 0", [](TBitmap32& b) { PixelateBitmap32(b, 3, 0); }},
      {"negative block", [](TBitmap32& b) { PixelateBitmap32(b, -2, -2); }},
      {"depth 0", [](TBitmap32& b) { EmbossBitmap32(b, 30, 30, 0, false); }},
      {"negative depth", [](TBitmap32& b) { EmbossBitmap32(b, 30, 30, -4, true); }},
      {"light not a number", [](TBitmap32& b) { EmbossBitmap32(b, std::nan(""), 30, 2, false); }},
      {"light infinite", [](TBitmap32& b) { EmbossBitmap32(b, 30, std::numeric_limits<double>::infinity(), 2, false); }},
      {"negative jitter", [](TBitmap32& b) { JitterBitmap32(b, b, -3); }},
      {"most negative jitter", [](TBitmap32& b) { JitterBitmap32(b, b, std::numeric_limits<int32_t>::min()); }},
      {"rotate rect beyond the bitmap", [](TBitmap32& b) { RotateBitmap32By90(b, true, false, TRect(50, 50, 90, 90)); }},
      {"rotate inverted rect", [](TBitmap32& b) { RotateBitmap32By90(b, true, false, TRect(6, 6, 2, 2)); }},
      {"crop not a number",
       [](TBitmap32& b) {
         TBitmap32 src;
         FillRandom(src, 5, 5, 26);
         CropBitmap32(b, src, TFloatRect(std::nanf(""), 0, 1, 1));
       }},
      {"auto levels not a number", [](TBitmap32& b) { AutoLevelsBitmap32(b, std::nanf("")); }},
  };
  for (const Case& k : cases) {
    TBitmap32 bmp;
    FillRandom(bmp, 9, 7, 25);
    const std::vector<TColor32> before = Pixels(bmp);
    k.op(bmp);
    // Equal pixel lists also settle the height: 63 values at a width of 9 make 7 rows.
    EXPECT_EQ(bmp.Width(), 9) << k.what;
    EXPECT_EQ(Pixels(bmp), before) << k.what;
  }
}

TEST(PlxFlatFilter, ExtremeArgumentsStayInsideThePixels) {
  // Nothing to compare: the sanitizers watch every read, write and integer operation.
  TBitmap32 bmp, src;
  FillRandom(bmp, 9, 7, 27);
  FillRandom(src, 3, 2, 28);
  JitterBitmap32(bmp, bmp, std::numeric_limits<int32_t>::max());
  PixelateBitmap32(bmp, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
  EmbossBitmap32(bmp, 1e300, -1e300, std::numeric_limits<int32_t>::max(), true);
  CorrectHslBitmap32(bmp, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min());
  TBCSCorrectLut lut;
  MakeBCSCorrectLut(lut, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0);
  ApplyBCSCorrectLut(bmp, lut);
  AutoLevelsBitmap32(bmp, std::numeric_limits<float>::infinity());
  AutoLevelsBitmap32(bmp, -std::numeric_limits<float>::infinity());
  // The two bitmaps serve as mask for each other, so the mask is once smaller and once larger than
  // the bitmap.
  TintBitmap32ByMask(bmp, src, 0xFFFFFFFF, true);
  TintBitmap32ByMask(src, bmp, 0xFFFFFFFF, true);
  // Right minus left does not fit in an int32, so the region has to be cut to the bitmap before
  // its width is taken.
  RotateBitmap32By90(bmp, false, true, TRect(std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 3));
  CropBitmap32(bmp, src, TFloatRect(-1e30f, -1e30f, 1e30f, 1e30f));
  EXPECT_EQ(bmp.Width(), 3);
}

TEST(PlxFlatFilter, TintAndSepiaInOnePassEqualsTheTwoCalls) {
  struct TCase {
    int W, H;
    TRect Clip;
    int MaskW, MaskH;
    bool Inverse;
  };
  // In turn: a mask as large as the clip, one larger than the clip, one that covers only part of
  // it, and one with no pixels. In the last two the tint stops where the mask ends, while the
  // sepia still covers the whole clip.
  const TCase cases[] = {{37, 21, TRect(0, 0, 37, 21), 37, 21, true},
                         {37, 21, TRect(3, 2, 30, 19), 40, 25, false},
                         {19, 17, TRect(1, 4, 18, 16), 5, 3, true},
                         {19, 17, TRect(2, 2, 9, 9), 0, 0, true}};
  for (const TCase& c : cases) {
    TPlxRandom random;
    random.X ^= static_cast<uint32_t>(c.W * 31 + c.MaskW);
    TBitmap32 bmp(c.W, c.H), mask(c.MaskW, c.MaskH);
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) bmp.SetPixel(x, y, random.Next());
    for (int y = 0; y < c.MaskH; ++y)
      for (int x = 0; x < c.MaskW; ++x) mask.SetPixel(x, y, random.Next());
    bmp.SetClipRect(c.Clip);
    TBitmap32 expected;
    expected.Assign(bmp);
    expected.SetClipRect(c.Clip);
    TintBitmap32ByMask(expected, mask, Argb(200, 30, 60, 90), c.Inverse);
    // Sepia comes second, on the tinted pixels, and with 0, its toning form; the combined routine
    // has to give the result of that order.
    SepiaBitmap32(expected, 0);
    TintAndSepiaBitmap32(bmp, mask, Argb(200, 30, 60, 90), c.Inverse);
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x)
        ASSERT_EQ(bmp.Pixel(x, y), expected.Pixel(x, y)) << c.W << "x" << c.H << " mask " << c.MaskW << " at " << x << "," << y;
  }
}
