// Blend modes, compositing and colour adjustment.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "foundation/ImageUtils.h"

namespace {

// Packs alpha, red, green and blue from the high byte down: Grey(9, 77) is 0x4D090909. Arguments
// must lie in 0 to 255, as a larger value would run into the neighbouring channel.
constexpr TColor32 Grey(int v, int a = 255) {
  return (static_cast<TColor32>(a) << 24) | (static_cast<TColor32>(v) << 16) | (static_cast<TColor32>(v) << 8) |
         static_cast<TColor32>(v);
}
constexpr TColor32 RGB(int r, int g, int b, int a = 255) {
  return (static_cast<TColor32>(a) << 24) | (static_cast<TColor32>(r) << 16) | (static_cast<TColor32>(g) << 8) |
         static_cast<TColor32>(b);
}

// BlendPixel writes its result into its second argument; base is a copy here, so the caller's
// colour stays as it was. The row matters to the modes that treat even and odd rows differently.
TColor32 Blended(int mode, TColor32 top, TColor32 base, int row = 0) {
  BlendPixel(top, base, mode, row);
  return base;
}

// The fixed seed gives the same picture in each run. The full 32-bit number is stored, so alpha is
// random too, and a test that needs opaque pixels must reset it.
void FillRandom(TBitmap32& b, uint32_t seed) {
  std::mt19937 gen(seed);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, gen());
}

}  // namespace

TEST(BlendModes, ChannelFormulas) {
  // (mode, t, b) -> result, t and b the same in all three channels.
  struct Case {
    int mode, t, b, want;
  };
  // The wanted values pin the exact integer rounding. Mode 18 with t 128 and b 100: 100 * 256 /
  // (255 - 128) = 201. Mode 13 with 100 and 50: 150 - (5000 >> 7) = 111. Mode 28 with 200 and 100:
  // 300 - 256 = 44, and a negative result becomes 0. The pairs 14/15, 18/20, 19/21, 22/23 and
  // 26/27 have rows with t and b exchanged and the same result, which catches swapped arguments.
  const Case cases[] = {
      {0, 200, 100, 200},
      {1, 200, 100, 255}, {1, 20, 30, 50},                      // clamp
      {2, 50, 200, 150},
      {3, 0, 200, 200}, {3, 3, 200, 66},                        // div by max(t, 1)
      {4, 128, 128, 64}, {4, 255, 255, 254},                    // shr 8
      {5, 0x0F, 0xF0, 0xFF}, {6, 0x3C, 0x0F, 0x0C}, {7, 0xFF, 0x0F, 0xF0},
      {8, 10, 20, 20}, {9, 10, 20, 10},
      {10, 255, 0, 127},
      {11, 128, 128, 191}, {11, 0, 0, 0}, {11, 255, 0, 255},    // Trunc
      {12, 200, 100, 210},
      {13, 255, 255, 2}, {13, 100, 50, 111},                    // mod 256
      {14, 100, 200, 189}, {14, 100, 50, 39},                   // overlay decides by b
      {15, 200, 100, 189}, {15, 50, 100, 39},                   // hard light decides by t
      {16, 64, 128, 96}, {16, 192, 64, 96}, {16, 128, 200, 200}, {16, 255, 255, 255},  // double, Trunc
      {17, 128, 128, 128}, {17, 0, 0, 0},
      {18, 255, 0, 255}, {18, 128, 100, 201}, {18, 200, 100, 255},
      {19, 0, 200, 0}, {19, 128, 200, 145}, {19, 10, 100, 0},
      {20, 0, 255, 255}, {20, 100, 128, 201},
      {21, 200, 0, 0}, {21, 200, 128, 145},
      {22, 255, 0, 255}, {22, 100, 100, 82}, {22, 200, 100, 185},
      {23, 0, 255, 255}, {23, 100, 100, 82}, {23, 100, 200, 185},
      {24, 255, 7, 255}, {24, 100, 100, 64},
      {25, 7, 255, 255}, {25, 100, 100, 64},
      {26, 0, 9, 0}, {26, 100, 200, 225},
      {27, 9, 0, 0}, {27, 200, 100, 225},
      {28, 200, 100, 44}, {28, 100, 100, 0},
      {30, 200, 100, 244}, {30, 10, 100, 0},
  };
  // The alphas 9 and 77 differ on purpose: the result must carry the base's 77, so a blend that
  // touches alpha or takes the top's fails in every row.
  for (const Case& c : cases)
    EXPECT_EQ(Blended(c.mode, Grey(c.t, 9), Grey(c.b, 77)), Grey(c.want, 77))
        << "mode " << c.mode << " t " << c.t << " b " << c.b;
}

TEST(BlendModes, WholePixelModes) {
  const TColor32 top = RGB(255, 0, 0, 10), base = RGB(100, 150, 200, 200);
  struct Case {
    int mode, row;
    TColor32 top, base, want;
  };
  // Modes 31 to 33 replace one channel each. For mode 36 the top gives hue 0 and saturation 1 and
  // the base lightness 0.588, so red is 255 and the others (2 * 0.588 - 1) * 255 = 45. Mode 41
  // takes the top in even rows and mode 42 in odd ones. Mode 43 and numbers outside the known
  // range leave the base alone.
  const Case cases[] = {
      {31, 0, RGB(1, 2, 3), RGB(10, 20, 30), RGB(1, 20, 30)},
      {32, 0, RGB(1, 2, 3), RGB(10, 20, 30), RGB(10, 2, 30)},
      {33, 0, RGB(1, 2, 3), RGB(10, 20, 30), RGB(10, 20, 3)},
      {34, 0, top, base, RGB(200, 100, 100, 200)},  // top's hue
      {35, 0, top, base, RGB(45, 150, 255, 200)},   // top's saturation
      {36, 0, top, base, RGB(255, 45, 45, 200)},    // top's hue and saturation
      {37, 0, top, base, RGB(188, 67, 67, 200)},    // top's hue and lightness
      {34, 0, Grey(90), Grey(40), Grey(40)},         // greys have no hue
      {38, 0, top, base, RGB(143, 53, 53, 200)},
      {39, 0, RGB(10, 20, 30), base, RGB(100, 20, 30, 200)},
      {40, 0, RGB(10, 20, 30), base, RGB(154, 5, 28, 200)},
      {40, 0, Grey(0), Grey(255), RGB(255, 0, 0)},   // clamped
      {40, 0, Grey(255), Grey(0), RGB(0, 255, 255)},
      {41, 0, RGB(1, 2, 3), base, RGB(1, 2, 3, 200)},
      {41, 1, RGB(1, 2, 3), base, base},
      {41, 4, RGB(1, 2, 3), base, RGB(1, 2, 3, 200)},
      {42, 0, RGB(1, 2, 3), base, base},
      {42, 3, RGB(1, 2, 3), base, RGB(1, 2, 3, 200)},
      {43, 0, top, base, base},
      {-1, 0, top, base, base},
      {1000, 0, top, base, base},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Blended(c.mode, c.top, c.base, c.row), c.want) << "mode " << c.mode << " row " << c.row;
}

TEST(BlendModes, InterpolationModeBlends) {
  EXPECT_EQ(Blended(29, Grey(128), Grey(128)), Grey(128));
  EXPECT_EQ(Blended(29, Grey(0), Grey(0)), Grey(0));
  EXPECT_EQ(Blended(29, Grey(255), Grey(255)), Grey(255));
  // The middle of 0 and 255 is 127.5 and must come out as 128.
  EXPECT_EQ(Blended(29, Grey(255), Grey(0)), Grey(128));
  // The mode must be symmetric in its arguments. The steps 5 and 3 both divide 255, so the two
  // ends of the range are among the pairs tried.
  for (int t = 0; t < 256; t += 5)
    for (int b = 0; b < 256; b += 3) ASSERT_EQ(Blended(29, Grey(t), Grey(b)), Blended(29, Grey(b), Grey(t)));
}

TEST(BlendModes, HSLRoundTripsAndLimits) {
  double h, s, l;
  // Hue is a fraction of a full turn. Blue is the largest channel here, so h = (4 + (100 - 150) /
  // 100) / 6 = 0.5833. Lightness is (200 + 100) / 510 = 0.588, and saturation 100 / (510 - 300) =
  // 0.476.
  RGBToHSL(RGB(100, 150, 200), h, s, l);
  EXPECT_NEAR(h, 0.5833333, 1e-6);
  EXPECT_NEAR(s, 0.4761905, 1e-6);
  EXPECT_NEAR(l, 0.5882353, 1e-6);
  // Red is largest and green below blue: (60 - 120) / 120 / 6 = -0.0833, and adding a full turn
  // gives 0.9167.
  RGBToHSL(RGB(180, 60, 120), h, s, l);
  EXPECT_NEAR(h, 0.9166667, 1e-6) << "negative hue wrapped";
  // Black and white are included because they have neither hue nor saturation, and the usual
  // formulas would divide by zero there.
  for (TColor32 c : {RGB(100, 150, 200), RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(3, 250, 17)}) {
    RGBToHSL(c, h, s, l);
    // HSLToRGB must write the three colour bytes alone, so the alpha set beforehand has to survive
    // the call.
    TColor32 back = 0x5A000000;
    HSLToRGB(back, h, s, l);
    EXPECT_EQ(back, (c & 0xFFFFFF) | 0x5A000000u) << std::hex << c;
  }
  TColor32 c = 0;
  HSLToRGB(c, 1.0 + 1.0 / 6, 5.0, 0.5);  // hue wrapped once, saturation clamped: yellow
  EXPECT_EQ(c, RGB(255, 255, 0, 0));
  // A lightness below 0 is taken as 0, which is black whatever the hue.
  HSLToRGB(c, 0.5, 0, -3);
  EXPECT_EQ(c, RGB(0, 0, 0, 0));
}

TEST(Compositing, AlphaRules) {
  struct Case {
    const char* what;
    int mode, opacity;
    TColor32 top, base, want;
  };
  // Ta is the top's share, the smaller of its alpha and the opacity, over 255. Half over half: Ta
  // = 128 / 255 = 0.502, the base's share is (1 - 0.502) * 0.502 = 0.25, and the result's alpha
  // 0.752 * 255 rounds to 192. The colour is divided by that alpha: 255 * 0.502 / 0.752 = 170.
  // With a mode, its result C takes the top's place: mode 1 gives 100 + 100 = 200, and half of
  // that over 100 is 150.
  const Case cases[] = {
      {"opaque top at opacity 255", 0, 255, RGB(10, 20, 30), RGB(200, 200, 200), RGB(10, 20, 30)},
      {"top alpha 0 keeps an opaque base", 0, 255, RGB(10, 20, 30, 0), RGB(200, 201, 202), RGB(200, 201, 202)},
      {"top alpha 0 keeps a half base", 0, 255, RGB(10, 20, 30, 0), RGB(200, 201, 202, 9), RGB(200, 201, 202, 9)},
      {"opacity 128: Ta = 128/255", 0, 128, Grey(200), Grey(100), Grey(150)},
      {"Ta is the smaller of alpha and opacity", 0, 128, Grey(200, 200), Grey(100), Grey(150)},
      {"opacity above 255 is 255", 0, 300, Grey(200), Grey(100), Grey(200)},
      {"negative opacity is 0", 0, -5, Grey(200), Grey(100), Grey(100)},
      {"both alphas 0: colour C, alpha 0", 0, 255, RGB(10, 20, 30, 0), RGB(200, 200, 200, 0), RGB(10, 20, 30, 0)},
      {"both alphas 0, add", 1, 255, RGB(10, 20, 30, 0), RGB(200, 200, 200, 0), RGB(210, 220, 230, 0)},
      {"over a transparent base", 0, 255, Grey(255, 128), Grey(0, 0), Grey(255, 128)},
      {"half over half", 0, 255, Grey(255, 128), Grey(0, 128), Grey(170, 192)},
      {"mode result laid over", 1, 128, Grey(100), Grey(100), Grey(150)},
      {"mode 43: the base over itself", 43, 255, Grey(9, 128), Grey(77), Grey(77)},
  };
  for (const Case& c : cases) {
    TBitmap32 base(1, 1), top(1, 1);
    base.SetPixel(0, 0, c.base);
    top.SetPixel(0, 0, c.top);
    // The base is also the destination here, so the call must read a pixel before it overwrites
    // it.
    CompositeBitmap32WithMode(base, top, base, c.mode, c.opacity, 0, false);
    EXPECT_EQ(base.Pixel(0, 0), c.want) << c.what << std::hex << " got " << base.Pixel(0, 0);
  }
}

TEST(Compositing, EqualSizesMatchBlendPixelPerPixel) {
  // Mode 41 copies the top into rows 0, 2, 4 ... only, by the output row index.
  TBitmap32 base(3, 5), top(3, 5);
  base.Clear(Grey(10));
  top.Clear(Grey(200));
  CompositeBitmap32WithMode(base, top, base, 41, 255, 0, false);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(base.Pixel(1, y), y % 2 == 0 ? Grey(200) : Grey(10)) << y;

  // Opaque pictures at opacity 255: each pixel is BlendPixel's result.
  for (int mode : {4, 11, 16, 29, 34, 40}) {
    TBitmap32 b(7, 4), t(7, 4), expected(7, 4);
    FillRandom(b, 1);
    FillRandom(t, 2);
    // Opaque pixels at full opacity leave the mode's result unmixed, so BlendPixel alone can serve
    // as the reference. The expected picture must be filled before the call, which overwrites b.
    b.ResetAlpha(255);
    t.ResetAlpha(255);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) expected.SetPixel(x, y, Blended(mode, t.Pixel(x, y), b.Pixel(x, y), y));
    CompositeBitmap32WithMode(b, t, b, mode, 255, 0, false);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(b.Pixel(x, y), expected.Pixel(x, y)) << mode;
  }
}

TEST(Compositing, MainThreadResizesTheTop) {
  TBitmap32 base(8, 6), top(4, 3);
  base.Clear(Grey(10));
  top.Clear(Grey(200));
  CompositeBitmap32WithMode(base, top, base, 0, 255, 0, false);
  // The top is resized in place, so a caller on the main thread gets its own bitmap back in
  // another size.
  EXPECT_EQ(top.Width(), 8);
  EXPECT_EQ(top.Height(), 6);
  EXPECT_EQ(base.Width(), 8);
  EXPECT_EQ(base.Pixel(7, 5), Grey(200)) << "the stretched top covers the base";

  // A larger top is shrunk to the base; the base keeps its size and picture.
  TBitmap32 small(4, 2), large(10, 10);
  small.Clear(Grey(10));
  // Alpha 0 makes the large top invisible, so the base's picture must survive and the sizes tell
  // whether the top was shrunk.
  large.Clear(Grey(200, 0));
  CompositeBitmap32WithMode(small, large, small, 0, 255, 0, false);
  EXPECT_EQ(small.Width(), 4);
  EXPECT_EQ(small.Height(), 2);
  EXPECT_EQ(small.Pixel(3, 1), Grey(10));
  EXPECT_EQ(large.Width(), 4);

  // A separate destination takes the base's size.
  TBitmap32 b(3, 3), t(3, 3), d(1, 1);
  b.Clear(Grey(10));
  t.Clear(Grey(20));
  CompositeBitmap32WithMode(b, t, d, 0, 255, 0, false);
  EXPECT_EQ(d.Width(), 3);
  EXPECT_EQ(d.Pixel(2, 2), Grey(20));
  EXPECT_EQ(b.Pixel(2, 2), Grey(10));
}

TEST(Compositing, WorkerThreadResizesNothingAndStaysInside) {
  // A top wider but shorter than the base: the base keeps its size and the rows the top misses.
  TBitmap32 base(4, 4), top(8, 2);
  base.Clear(Grey(10));
  top.Clear(RGB(255, 0, 0));
  // The call behaves differently off the main thread, hence the thread of its own. Joining at once
  // means the bitmaps are never used by two threads together.
  std::thread([&] { CompositeBitmap32WithMode(base, top, base, 0, 255, 0, false); }).join();
  EXPECT_EQ(top.Width(), 8);
  EXPECT_EQ(top.Height(), 2);
  ASSERT_EQ(base.Width(), 4);
  ASSERT_EQ(base.Height(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(base.Pixel(x, y), y < 2 ? RGB(255, 0, 0) : Grey(10)) << x << "," << y;

  // A smaller top: the base outside it stays.
  TBitmap32 wide(6, 3), corner(2, 2);
  wide.Clear(Grey(10));
  corner.Clear(Grey(99));
  std::thread([&] { CompositeBitmap32WithMode(wide, corner, wide, 0, 255, 0, false); }).join();
  EXPECT_EQ(corner.Width(), 2);
  EXPECT_EQ(wide.Pixel(1, 1), Grey(99));
  EXPECT_EQ(wide.Pixel(2, 1), Grey(10));
  EXPECT_EQ(wide.Pixel(0, 2), Grey(10));

  // A separate, larger destination: the base's own part takes the base's colour under the
  // destination's alpha, the top's own part has its alpha capped at the opacity, the rest stays.
  TBitmap32 b(2, 3), t(4, 1), d(5, 5);
  b.Clear(RGB(1, 2, 3));
  t.Clear(RGB(200, 200, 200));
  d.Clear(RGB(50, 60, 70, 230));
  // Four regions arise: b covers 2 x 3 pixels, t 4 x 1 and d 5 x 5. In the overlap the channels
  // are rounded to nearest: green is (200 * 100 + 2 * 155) / 255 = 79.65, which gives 80.
  std::thread([&] { CompositeBitmap32WithMode(b, t, d, 0, 100, 0, false); }).join();
  EXPECT_EQ(d.Width(), 5);
  EXPECT_EQ(d.Pixel(0, 1), RGB(1, 2, 3, 230)) << "base only";
  EXPECT_EQ(d.Pixel(3, 0), RGB(50, 60, 70, 100)) << "top only";
  EXPECT_EQ(d.Pixel(4, 4), RGB(50, 60, 70, 230)) << "outside both";
  // Inside both: Ta = 100/255 over an opaque base.
  EXPECT_EQ(d.Pixel(1, 0), RGB(79, 80, 80));

  // A destination smaller than both is written only inside itself.
  TBitmap32 b2(6, 6), t2(6, 6), d2(2, 2);
  b2.Clear(Grey(10));
  t2.Clear(Grey(20));
  // Starting with a colour and alpha unlike the expected ones shows that the pixel was really
  // written.
  d2.Clear(Grey(0, 0));
  std::thread([&] { CompositeBitmap32WithMode(b2, t2, d2, 0, 255, 0, false); }).join();
  EXPECT_EQ(d2.Width(), 2);
  EXPECT_EQ(d2.Pixel(1, 1), Grey(20));
}

TEST(AdjustColors, NeutralValuesChangeNothing) {
  TBitmap32 b(37, 23), original(37, 23);
  FillRandom(b, 7);
  // Assign has to copy the pixels: if both bitmaps shared them, the comparison below would hold
  // whatever the call did.
  original.Assign(b);
  AdjustBitmap32Colors(b, 0, 0, 0);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) ASSERT_EQ(b.Pixel(x, y), original.Pixel(x, y)) << x << "," << y;
}

TEST(AdjustColors, TablesOfBrightnessContrastAndSaturation) {
  struct Case {
    const char* what;
    int brightness, contrast, saturation;
    TColor32 in, want;
  };
  // Brightness adds a share of j - 1 to the channel value j: 100 + 99 * 50 / 100 = 149 after
  // truncation, while 0 and 1 stay put. Saturation scales the distance from the channels' mean:
  // for 200, 100, 0 the mean is 100, so doubling gives 300, 100, -100, clamped to 255, 100, 0. At
  // -100 the distance vanishes and the mean remains, with alpha untouched.
  const Case cases[] = {
      {"no saturation: the mean of the channels", 0, 0, -100, RGB(200, 100, 0, 9), RGB(100, 100, 100, 9)},
      {"no saturation, mean truncated", 0, 0, -100, RGB(1, 1, 0), RGB(0, 0, 0)},
      {"brightness uses j - 1", 50, 0, 0, Grey(100), Grey(149)},
      {"brightness of 1", 50, 0, 0, Grey(1), Grey(1)},
      {"brightness of 0", 50, 0, 0, Grey(0), Grey(0)},
      {"brightness clamped", 50, 0, 0, Grey(255), Grey(255)},
      {"contrast pivots at 170", 0, 50, 0, Grey(170), Grey(170)},
      {"contrast 50", 0, 50, 0, Grey(100), Grey(71)},
      {"contrast 100 is taken as 99", 0, 100, 0, Grey(169), Grey(106)},
      {"double saturation", 0, 0, 100, RGB(200, 100, 0), RGB(255, 100, 0)},
      {"saturation kept in 16 bits", 0, 0, 30000, RGB(255, 0, 0), RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    TBitmap32 b(1, 1);
    b.SetPixel(0, 0, c.in);
    AdjustBitmap32Colors(b, c.brightness, c.contrast, c.saturation);
    EXPECT_EQ(b.Pixel(0, 0), c.want) << c.what << std::hex << " got " << b.Pixel(0, 0);
  }
  // The same check on random pixels with brightness and saturation in play: contrast 99 and 100
  // must give identical pictures.
  TBitmap32 b99(16, 16), b100(16, 16);
  FillRandom(b99, 3);
  b100.Assign(b99);
  AdjustBitmap32Colors(b99, 10, 99, 20);
  AdjustBitmap32Colors(b100, 10, 100, 20);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(b99.Pixel(x, y), b100.Pixel(x, y));
}

TEST(Compositing, EveryTopAlphaOverAnOpaqueBaseRoundsAsTheDoubleFormula) {
  // Top colours along the rows, base colours along the columns: every (top alpha, C, b) triple.
  TBitmap32 base(256, 256), top(256, 256), dest(256, 256);
  // Red holds x in the base and y in the top, so one picture covers all 65536 pairs of a top and a
  // base value. The other channels use different mixes, so exchanged channels would show.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) base.SetPixel(x, y, RGB(x, 255 - x, x / 2));
  // The end values 0 and 255 are left out here; the table of alpha rules covers both.
  for (int ta = 1; ta < 255; ++ta) {
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) top.SetPixel(x, y, RGB(y, y / 3, 255 - y, ta));
    // A separate destination keeps the base intact for the next alpha; the top is refilled in each
    // round.
    CompositeBitmap32WithMode(base, top, dest, 0, 255, 0, false);
    // The base is opaque, so its share g is 1 - Ta and A comes to about 1. Dividing by A is kept
    // all the same, since a last-bit difference in the double could tip a value lying near a half.
    const double Ta = ta / 255.0, g = (1 - Ta) * 1.0, A = Ta + g;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const TColor32 t = top.Pixel(x, y), b = base.Pixel(x, y);
        const auto channel = [&](int shift) {
          const double v = (Ta * ((t >> shift) & 0xFF) + g * ((b >> shift) & 0xFF)) / A;
          // In the default rounding mode nearbyint takes exact halves to the even neighbour, 2.5
          // to 2, where adding 0.5 and truncating would give 3.
          return static_cast<TColor32>(std::nearbyint(v)) << shift;
        };
        const TColor32 want = 0xFF000000u | channel(16) | channel(8) | channel(0);
        ASSERT_EQ(dest.Pixel(x, y), want) << "alpha " << ta << " at " << x << "," << y;
      }
  }
}
