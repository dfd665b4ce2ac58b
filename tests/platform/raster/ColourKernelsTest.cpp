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
  std::vector<TColourCase> all(std::begin(cases), std::end(cases));
  // Brightness/contrast/saturation forms: ordinary, negative saturation, and the limits of D, slope
  // and offset, where the products come closest to the 32-bit range.
  const TBCSForm forms[] = {{250, 300, -12000}, {-5000, 0, 30000}, {0, 200, 0}, {1 << 22, 400, -(1 << 30)},
                            {-(1 << 22), 400, 1 << 30}, {589, 57, 25000}};
  for (const TBCSForm& f : forms)
    all.push_back({"bcs", [f](TColor32* r, int32_t n) { BCSRow(f, r, n); }, [f](TColor32 p) { return BCSPixel(p, f); }});
  const TChannelScales scales[] = {{89784, 40000, 131072}, {(1u << 24) - 1, 1, 65536}, {32768, 98304, 65535}};
  for (const TChannelScales& k : scales)
    all.push_back({"scales", [k](TColor32* r, int32_t n) { ScalesRow(k, r, n); }, [k](TColor32 p) { return ScalesPixel(p, k); }});
  ForEachSimdTarget([&] {
    for (const TColourCase& c : all)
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
    for (const TColourCase& c : all) {
      std::vector<TColor32> row = ramp;
      c.Kernel(row.data(), static_cast<int32_t>(row.size()));
      for (size_t i = 0; i < row.size(); ++i) ASSERT_EQ(row[i], c.Rule(ramp[i])) << c.Name << " at " << i;
    }
  });
}

TEST(ColourKernels, TintAndBrightSumsRowsGiveTheRule) {
  using namespace ColourKernels;
  // Colours whose alpha makes the weight reach 255, stay inside, or never leave 0.
  const TColor32 colours[] = {0xFFFF8000u, 0xC0123456u, 0x80FFFFFFu, 0x00ABCDEFu};
  ForEachSimdTarget([&] {
    for (int len : {1, 3, 7, 15, 17, 1921})
      for (int start : {0, 1, 3}) {
        TBitmap32 source, mask;
        FillRandom(source, len + start, 1, static_cast<uint32_t>(len * 5 + start));
        FillRandom(mask, len + start, 1, static_cast<uint32_t>(len * 3 + start + 1));
        for (const TColor32 colour : colours)
          for (const bool inverse : {false, true}) {
            std::vector<TColor32> row(source.Bits(), source.Bits() + len + start);
            TintByMaskRow(row.data() + start, mask.Bits() + start, len, colour, inverse);
            for (int i = 0; i < len + start; ++i) {
              const TColor32 want = i < start ? source.Bits()[i] : TintByMaskPixel(source.Bits()[i], mask.Bits()[i], colour, inverse);
              ASSERT_EQ(row[i], want) << "colour " << colour << " inverse " << inverse << " length " << len << " at " << i;
            }
          }
        for (const uint32_t threshold : {0u, 1u, 383u, 600u, 765u, 766u}) {
          uint64_t sums[3] = {1, 2, 3}, want[3] = {1, 2, 3};
          BrightSumsRow(source.Bits() + start, len, threshold, sums);
          for (int i = start; i < len + start; ++i) {
            const TColor32 p = source.Bits()[i];
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < threshold) continue;
            want[0] += (p >> 16) & 0xFF;
            want[1] += (p >> 8) & 0xFF;
            want[2] += p & 0xFF;
          }
          ASSERT_EQ(std::vector<uint64_t>(sums, sums + 3), std::vector<uint64_t>(want, want + 3))
              << "threshold " << threshold << " length " << len << " start " << start;
        }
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

  // Random pictures with casts of every direction: the fixed-point path, where it is taken, gives
  // exactly what the tables give.
  ForEachSimdTarget([&] {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      TBitmap32 picture;
      FillRandom(picture, 37 + static_cast<int>(seed), 11, seed);
      const uint32_t shift = (seed % 3) * 8;
      for (int32_t i = 0; i < picture.Width() * picture.Height(); ++i)
        picture.Bits()[i] = (picture.Bits()[i] & ~(0xFFu << shift)) | (((picture.Bits()[i] >> shift) & 0xFF) * seed / 13) << shift;
      ColourKernels::TChannelTables tables;
      const std::vector<TColor32> before = Pixels(picture);
      ASSERT_TRUE(MakeWhiteBalanceTables(picture, tables)) << seed;
      WhiteBalanceBitmap32(picture);
      for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(picture.Bits()[i], ColourKernels::TablesPixel(before[i], tables)) << "seed " << seed << " at " << i;
    }
  });

  TBitmap32 empty;
  WhiteBalanceBitmap32(empty);
  EXPECT_TRUE(empty.Empty());
}
