// The levels panel's arithmetic: slider positions and levels both ways, the gamma of the middle slider
// (also between sliders standing on one place), the stretch from a histogram of synthetic pictures,
// the histogram's bars and the colour bar's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/GimpTools.h"

namespace {

void Picture(TBitmap32& B, int32_t W, int32_t H, const std::function<TColor32(int32_t, int32_t)>& Pixel) {
  B.SetSize(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) B.ScanLine(y)[x] = Pixel(x, y);
}

TColor32 Rgb(uint32_t R, uint32_t G, uint32_t B) { return 0xFF000000u | R << 16 | G << 8 | B; }

}  // namespace

TEST(LevelsTool, SliderPositionsAndLevelsGoBothWays) {
  struct TCase {
    int32_t Level, Width, Position;
  };
  // 3 + Round(level (w - 6) / 255), halves to even.
  for (const TCase& c : {TCase{0, 261, 3}, TCase{255, 261, 258}, TCase{128, 261, 131}, TCase{1, 8, 3},
                         TCase{64, 8, 4}, TCase{192, 8, 5}}) {
    SCOPED_TRACE(c.Level);
    EXPECT_EQ(LevelsSliderPosition(c.Level, c.Width), c.Position);
  }
  for (int32_t level : {0, 17, 128, 254, 255}) EXPECT_EQ(LevelsSliderLevel(LevelsSliderPosition(level, 261), 261), level);
  // Bars of 6 pixels or less move nothing.
  EXPECT_EQ(LevelsSliderLevel(5, 6), -1);
  EXPECT_EQ(LevelsSliderLevel(3, 0), -1);
}

TEST(LevelsTool, MiddleSliderGivesTheGamma) {
  // Middle 1, at the low slider 10, at the high slider 0.1; outside the sliders it stops there.
  EXPECT_DOUBLE_EQ(LevelsGammaAt(130, 30, 230, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(LevelsGammaAt(30, 30, 230, 1.0), 10.0);
  EXPECT_DOUBLE_EQ(LevelsGammaAt(230, 30, 230, 1.0), 0.1);
  EXPECT_DOUBLE_EQ(LevelsGammaAt(0, 30, 230, 1.0), 10.0);
  EXPECT_DOUBLE_EQ(LevelsGammaAt(80, 30, 230, 1.0), std::nearbyint(100 * std::pow(10.0, 0.5)) / 100);
  // Sliders on one place give no scale: the gamma stays as it was and finite.
  const double g = LevelsGammaAt(131, 131, 131, 1.37);
  EXPECT_TRUE(std::isfinite(g));
  EXPECT_DOUBLE_EQ(g, 1.37);
  // The slider position of a gamma inverts it.
  for (double gamma : {0.1, 0.5, 1.0, 2.0, 10.0}) {
    const int32_t p = LevelsGammaPosition(gamma, 30, 230);
    EXPECT_NEAR(LevelsGammaAt(p, 30, 230, 1.0), gamma, gamma * 0.05) << gamma;
  }
}

TEST(LevelsTool, StretchFindsTheRangeOfEachChannel) {
  // A grey ramp from 40 to 200: the value channel stretches to it, the colour channels stay.
  TBitmap32 grey;
  Picture(grey, 161, 4, [](int32_t x, int32_t) { return Rgb(40 + x, 40 + x, 40 + x); });
  TGimpHistogram32 h;
  h.gimp_histogram_calculate(grey);
  EXPECT_FALSE(h.Colour());
  TLevels l;
  l.f_gamma[0] = 2.0;
  LevelsStretch(l, h);
  // 0.5 % of 644 pixels is 3.22: the first level holds 4 pixels already.
  EXPECT_EQ(l.f_low_input[0], 40);
  EXPECT_EQ(l.f_high_input[0], 200);
  EXPECT_DOUBLE_EQ(l.f_gamma[0], 1.0);
  EXPECT_EQ(l.f_low_input[1], 0);
  EXPECT_EQ(l.f_high_input[1], 255);

  // A colour picture: each colour channel on its own range; one flat channel is left alone.
  TBitmap32 colour;
  Picture(colour, 101, 2, [](int32_t x, int32_t) { return Rgb(10 + x, 100 + x, 77); });
  h.gimp_histogram_calculate(colour);
  EXPECT_TRUE(h.Colour());
  TLevels c;
  c.f_low_input[3] = 5;
  LevelsStretch(c, h);
  // 0.5 % of 202 pixels is 1.01: the end levels hold 2 each.
  EXPECT_EQ(c.f_low_input[1], 10);
  EXPECT_EQ(c.f_high_input[1], 110);
  EXPECT_EQ(c.f_high_input[2], 200);
  EXPECT_EQ(c.f_low_input[3], 5);
  EXPECT_EQ(c.f_high_input[3], 255);
  EXPECT_EQ(c.f_low_input[0], 0);

  // An empty picture changes nothing.
  TBitmap32 none;
  h.gimp_histogram_calculate(none);
  TLevels e;
  LevelsStretch(e, h);
  EXPECT_EQ(e.f_low_input[0], 0);
}

TEST(LevelsTool, HistogramAndColourBarPixels) {
  // Half the pixels at level 0, a quarter at 255 and a quarter at 128.
  TBitmap32 p;
  Picture(p, 4, 1, [](int32_t x, int32_t) {
    return x < 2 ? Rgb(0, 0, 0) : x == 2 ? Rgb(255, 255, 255) : Rgb(128, 0, 0);
  });
  TGimpHistogram32 h;
  h.gimp_histogram_calculate(p);
  EXPECT_EQ(h.Count(0, 0), 2u);
  EXPECT_EQ(h.Count(0, 128), 1u);
  EXPECT_EQ(h.Count(2, 0), 3u);
  h.Scale = TGimpHistogram32::GIMP_HISTOGRAM_SCALE_LINEAR;
  TBitmap32 view;
  view.SetSize(256, 20);
  h.gimp_histogram_view_expose(view, 0, 0x112233);
  // The tallest bar fills the height, a bar of half its count half of it, an empty level nothing.
  EXPECT_EQ(view.ScanLine(0)[0], 0xFF112233u);
  EXPECT_EQ(view.ScanLine(9)[128], 0u);
  EXPECT_EQ(view.ScanLine(10)[128], 0xFF112233u);
  EXPECT_EQ(view.ScanLine(19)[64], 0u);
  // The logarithmic scale lifts the smaller bar above half.
  h.Scale = TGimpHistogram32::GIMP_HISTOGRAM_SCALE_LOGARITHMIC;
  h.gimp_histogram_view_expose(view, 0, 0x112233);
  EXPECT_EQ(view.ScanLine(8)[128], 0xFF112233u);

  // The input bar shows the transfer: low input 128 makes the left half black.
  TLevels l;
  l.f_low_input[0] = 128;
  TBitmap32 bar;
  bar.SetSize(256, 2);
  LevelsColorBarExpose(bar, l, 0, true);
  EXPECT_EQ(bar.ScanLine(0)[100], 0xFF000000u);
  EXPECT_EQ(bar.ScanLine(1)[255], 0xFFFFFFFFu);
  const uint32_t mid = bar.ScanLine(0)[192];
  EXPECT_EQ(mid & 0xFF, LevelsEntry(LevelsTransfer(l, 0, 192 / 255.0)));
  // The red channel's bar is red only.
  LevelsColorBarExpose(bar, l, 1, false);
  EXPECT_EQ(bar.ScanLine(0)[255], 0xFFFF0000u);
}

// The counts over rows with padding, widths that are no multiple of the pixel groups, and pictures
// without alpha equal a plain count of every pixel.
TEST(LevelsTool, HistogramRowsEqualAPlainCount) {
  for (const auto& [W, H, AlphaOr] : {std::tuple{7, 3, 0u}, std::tuple{1, 5, 0u}, std::tuple{9, 2, 0xFF000000u}, std::tuple{0, 4, 0u}}) {
    SCOPED_TRACE(W);
    const int32_t Stride = W * 4 + 12;
    std::vector<uint8_t> Bits(static_cast<size_t>(Stride * H + 4), 0xEE);
    uint32_t Plain[5][256] = {};
    bool Colour = false;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const uint32_t R = (x * 37 + y * 11) & 0xFF, G = (x * 5) & 0xFF, B = (y * 90) & 0xFF, A = (x * y * 17) & 0xFF;
        const uint32_t C = A << 24 | R << 16 | G << 8 | B;
        std::memcpy(Bits.data() + y * Stride + x * 4, &C, 4);
        const uint32_t Seen = C | AlphaOr;
        ++Plain[0][std::max({R, G, B})];
        ++Plain[1][R];
        ++Plain[2][G];
        ++Plain[3][B];
        ++Plain[4][Seen >> 24];
        Colour = Colour || R != G || G != B;
      }
    TGimpHistogram32 h;
    h.gimp_histogram_calculate_rows(Bits.data(), W, H, Stride, AlphaOr);
    for (int32_t c = 0; c < 5; ++c)
      for (int32_t v = 0; v < 256; ++v) ASSERT_EQ(h.Count(c, v), Plain[c][v]) << c << " " << v;
    EXPECT_EQ(h.Pixels(), static_cast<uint64_t>(W * H));
    EXPECT_EQ(h.Colour(), Colour);
  }
}
