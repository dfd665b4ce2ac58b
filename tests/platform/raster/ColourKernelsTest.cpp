// The colour row kernels against their one-pixel rules on every instruction set, and what the
// automatic white balance does to neutral and tinted pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/raster/ColourKernels.h"
#include "platform/raster/ImageWhiteBalance.h"
#include "support/PixelTestSupport.h"
#include "support/SimdTargets.h"

namespace {

// Tables that differ per channel, so every table is a different curve.
ColourKernels::TChannelTables ColourTestTables() {
  ColourKernels::TChannelTables t;
  for (int v = 0; v < 256; ++v) {
    t.R[v] = static_cast<uint32_t>(std::min(255, v * 3 / 2)) << 16;
    t.G[v] = static_cast<uint32_t>(255 - v) << 8;
    t.B[v] = static_cast<uint32_t>(v / 2);
  }
  return t;
}

struct TColourCase {
  const char* Name;
  std::function<void(TColor32*, int32_t)> Kernel;
  std::function<TColor32(TColor32)> Rule;
};

}  // namespace

TEST(ColourKernels, RowsOfEveryLengthGiveTheRule) {
  using namespace ColourKernels;
  const TChannelTables tables = ColourTestTables();
  const TColourCase cases[] = {
      {"grey", GreyRow, GreyPixel},
      {"sepia", SepiaRow, SepiaPixel},
      {"engraving", [](TColor32* r, int32_t n) { MonochromeRow(r, n, 127, 0xFFFFFFFFu, 0xFF000000u, false); },
       [](TColor32 p) { return MonochromePixel(p, 127, 0xFFFFFFFFu, 0xFF000000u, false); }},
      {"engraving keeping alpha", [](TColor32* r, int32_t n) { MonochromeRow(r, n, 40, 0x80123456u, 0x10ABCDEFu, true); },
       [](TColor32 p) { return MonochromePixel(p, 40, 0x80123456u, 0x10ABCDEFu, true); }},
      {"rotate forward", [](TColor32* r, int32_t n) { RotateChannelsRow(r, n, false); },
       [](TColor32 p) { return RotateChannelsPixel(p, false); }},
      {"rotate back", [](TColor32* r, int32_t n) { RotateChannelsRow(r, n, true); },
       [](TColor32 p) { return RotateChannelsPixel(p, true); }},
      {"lighten", [](TColor32* r, int32_t n) { LightenRow(r, n, 81); }, [](TColor32 p) { return LightenPixel(p, 81); }},
      {"lighten fully", [](TColor32* r, int32_t n) { LightenRow(r, n, 255); }, [](TColor32 p) { return LightenPixel(p, 255); }},
      {"darken", [](TColor32* r, int32_t n) { DarkenRow(r, n, 81); }, [](TColor32 p) { return DarkenPixel(p, 81); }},
      {"darken fully", [](TColor32* r, int32_t n) { DarkenRow(r, n, 255); }, [](TColor32 p) { return DarkenPixel(p, 255); }},
      {"tables", [&](TColor32* r, int32_t n) { TablesRow(tables, r, n); }, [&](TColor32 p) { return TablesPixel(p, tables); }},
  };
  ForEachSimdTarget([&] {
    for (const TColourCase& c : cases)
      for (int len : {1, 3, 7, 15, 17, 1921})
        for (int start : {0, 1, 3}) {
          TBitmap32 source;
          FillRandom(source, len + start, 1, static_cast<uint32_t>(len * 7 + start));
          std::vector<TColor32> row(source.Bits(), source.Bits() + len + start);
          c.Kernel(row.data() + start, len);
          for (int i = 0; i < len + start; ++i) {
            const TColor32 want = i < start ? source.Bits()[i] : c.Rule(source.Bits()[i]);
            ASSERT_EQ(row[i], want) << c.Name << " length " << len << " start " << start << " at " << i;
          }
        }
    // Every luminance boundary of the grey and sepia rules: all 2^24 colours would be slow, so every
    // grey level and every single-channel ramp.
    std::vector<TColor32> ramp;
    for (uint32_t v = 0; v < 256; ++v) ramp.insert(ramp.end(), {v * 0x010101u, v << 16, v << 8, v});
    for (const TColourCase& c : cases) {
      std::vector<TColor32> row = ramp;
      c.Kernel(row.data(), static_cast<int32_t>(row.size()));
      for (size_t i = 0; i < row.size(); ++i) ASSERT_EQ(row[i], c.Rule(ramp[i])) << c.Name << " at " << i;
    }
  });
}

TEST(WhiteBalance, NeutralPicturesStayAndACastOnTheBrightestIsRemoved) {
  // A grey ramp with varied alpha: all gains 1, every byte kept.
  TBitmap32 ramp(256, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) ramp.SetPixel(x, y, Argb(static_cast<uint32_t>(x ^ (y * 60)) & 0xFF, x, x, x));
  const std::vector<TColor32> before = Pixels(ramp);
  WhiteBalanceBitmap32(ramp);
  EXPECT_EQ(Pixels(ramp), before);

  // A dark grey picture whose brightest 2 % carry a blue cast: they become neutral, alpha kept.
  TBitmap32 cast(50, 100);
  cast.Clear(Argb(255, 60, 60, 60));
  for (int x = 0; x < 100; ++x) cast.SetPixel(x % 50, x / 50, Argb(128, 200, 200, 240));
  WhiteBalanceBitmap32(cast);
  const TColor32 bright = cast.Pixel(0, 0);
  EXPECT_EQ(bright >> 24, 128u);
  EXPECT_EQ((bright >> 16) & 0xFF, 213u);
  EXPECT_EQ((bright >> 8) & 0xFF, 213u);
  EXPECT_EQ(bright & 0xFF, 213u);
  // The darker pixels move by the same gains: red and green up, blue down.
  const TColor32 dark = cast.Pixel(10, 50);
  EXPECT_EQ((dark >> 16) & 0xFF, 64u);
  EXPECT_EQ(dark & 0xFF, 53u);

  TBitmap32 empty;
  WhiteBalanceBitmap32(empty);
  EXPECT_TRUE(empty.Empty());
}
