// The colour row kernels against their one-pixel rules on every instruction set, and what the
// automatic white balance does to neutral and tinted pictures.
#include <gtest/gtest.h>

#include <algorithm>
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
  // Hue, saturation and lightness at the limits of the form (every colour is tried below).
  const THslForm hslForms[] = {{-180, -255, 255}, {180, 29236, -255}, {-77, -100, 77}, {179, 255, 1}};
  for (const THslForm& f : hslForms)
    all.push_back({"hsl", [f](TColor32* r, int32_t n) { HslRow(f, r, n); }, [f](TColor32 p) { return HslPixel(p, f); }});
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

TEST(ColourKernels, TintAndBrightnessRowsGiveTheRule) {
  using namespace ColourKernels;
  // Colours whose alpha makes the weight reach 255, stay inside, or never leave 0.
  // Opaque black has a form of its own in the tint-and-sepia row.
  const TColor32 colours[] = {0xFFFF8000u, 0xC0123456u, 0x80FFFFFFu, 0x00ABCDEFu, 0xFF000000u};
  ForEachSimdTarget([&] {
    for (int len : {1, 3, 7, 15, 17, 1921})
      for (int start : {0, 1, 3}) {
        TBitmap32 source, mask;
        FillRandom(source, len + start, 1, static_cast<uint32_t>(len * 5 + start));
        FillRandom(mask, len + start, 1, static_cast<uint32_t>(len * 3 + start + 1));
        // Mask pixels of luminance 0 and 255, where the weight meets its ends.
        for (int i = 0; i < len + start; ++i)
          if (i % 5 == 1) mask.Bits()[i] = 0x7F000000u;
          else if (i % 7 == 2) mask.Bits()[i] = 0x00FFFFFFu;
        for (const TColor32 colour : colours)
          for (const bool inverse : {false, true}) {
            std::vector<TColor32> row(source.Bits(), source.Bits() + len + start);
            TintByMaskRow(row.data() + start, mask.Bits() + start, len, colour, inverse);
            for (int i = 0; i < len + start; ++i) {
              const TColor32 want = i < start ? source.Bits()[i] : TintByMaskPixel(source.Bits()[i], mask.Bits()[i], colour, inverse);
              ASSERT_EQ(row[i], want) << "colour " << colour << " inverse " << inverse << " length " << len << " at " << i;
            }
            row.assign(source.Bits(), source.Bits() + len + start);
            TintSepiaRow(row.data() + start, mask.Bits() + start, len, colour, inverse);
            for (int i = 0; i < len + start; ++i) {
              const TColor32 want =
                  i < start ? source.Bits()[i] : SepiaPixel(TintByMaskPixel(source.Bits()[i], mask.Bits()[i], colour, inverse));
              ASSERT_EQ(row[i], want) << "sepia, colour " << colour << " inverse " << inverse << " length " << len << " at " << i;
            }
          }
        for (const uint32_t threshold : {0u, 1u, 383u, 600u, 765u, 766u}) {
          std::vector<TColor32> bright(static_cast<size_t>(len) + 64), want;
          for (int i = start; i < len + start; ++i) {
            const TColor32 p = source.Bits()[i];
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= threshold) want.push_back(p);
          }
          bright.resize(static_cast<size_t>(BrightPixelsRow(source.Bits() + start, len, threshold, bright.data())));
          ASSERT_EQ(bright, want) << "threshold " << threshold << " length " << len << " start " << start;
        }
        const uint32_t steps[8] = {0, 1, 100, 383, 384, 700, 765, 766};
        uint64_t counts[8] = {5, 0, 0, 0, 0, 0, 0, 0}, wantCounts[8] = {5, 0, 0, 0, 0, 0, 0, 0};
        BrightCountsRow(source.Bits() + start, len, steps, counts);
        for (int i = start; i < len + start; ++i) {
          const TColor32 p = source.Bits()[i];
          for (int k = 0; k < 8; ++k) wantCounts[k] += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= steps[k] ? 1 : 0;
        }
        ASSERT_EQ(std::vector<uint64_t>(counts, counts + 8), std::vector<uint64_t>(wantCounts, wantCounts + 8)) << len;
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

  // Random pictures, dark to bright, with casts of every direction, against the rule computed plainly
  // here: a full brightness histogram, the sums, the gains, each channel rounded half to even.
  ForEachSimdTarget([&] {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      TBitmap32 picture;
      FillRandom(picture, 37 + static_cast<int>(seed), 11 + static_cast<int>(seed % 5) * 7, seed);
      const uint32_t shift = (seed % 3) * 8, dim = seed % 4;
      for (int32_t i = 0; i < picture.Width() * picture.Height(); ++i) {
        TColor32 p = picture.Bits()[i];
        p = (p & ~(0xFFu << shift)) | (((p >> shift) & 0xFF) * seed / 13) << shift;
        picture.Bits()[i] = (p & 0xFF000000u) | (((p >> 16) & 0xFF) >> dim) << 16 | (((p >> 8) & 0xFF) >> dim) << 8 | (p & 0xFF) >> dim;
      }
      const std::vector<TColor32> before = Pixels(picture);
      uint64_t count[766] = {}, sums[3] = {};
      for (const TColor32 p : before) ++count[((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)];
      const uint64_t need = std::max<uint64_t>(1, (before.size() + 99) / 100);
      uint64_t taken = 0;
      uint32_t threshold = 765;
      while ((taken += count[threshold]) < need) --threshold;
      for (const TColor32 p : before)
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= threshold)
          for (int c = 0; c < 3; ++c) sums[c] += (p >> (16 - 8 * c)) & 0xFF;
      const double total = static_cast<double>(sums[0] + sums[1] + sums[2]);
      WhiteBalanceBitmap32(picture);
      for (size_t i = 0; i < before.size(); ++i) {
        TColor32 want = before[i] & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
          const double gain = sums[c] == 0 ? 2.0 : std::clamp(total / (3.0 * static_cast<double>(sums[c])), 0.5, 2.0);
          const double v = static_cast<double>((before[i] >> (16 - 8 * c)) & 0xFF);
          want |= static_cast<uint32_t>(std::min(255.0, std::nearbyint(v * gain))) << (16 - 8 * c);
        }
        ASSERT_EQ(picture.Bits()[i], want) << "seed " << seed << " at " << i;
      }
    }
  });

  TBitmap32 empty;
  WhiteBalanceBitmap32(empty);
  EXPECT_TRUE(empty.Empty());
}

// Hue, saturation and lightness: every colour for the plain form and for one that turns, saturates
// and darkens.
TEST(ColourKernels, HslRowGivesTheRuleForEveryColour) {
  using namespace ColourKernels;
  // Every colour in rows of 64 K colours (each pixel is worked out on its own; the rows' ends are the
  // other test's), so that a row and its expected values stay in the cache while every instruction
  // set runs over them.
  const THslForm everyColour[] = {{0, 0, 0}, {40, 41, -20}};
  constexpr uint32_t kRow = 1u << 16;
  std::vector<TColor32> row(kRow), want(kRow), got(kRow);
  for (const THslForm& f : everyColour)
    for (uint32_t first = 0; first < (1u << 24) && !HasFatalFailure(); first += kRow) {
      for (uint32_t i = 0; i < kRow; ++i) {
        const uint32_t c = first + i;
        row[i] = ((c * 37u) << 24) | c;
        want[i] = HslPixel(row[i], f);
      }
      ForEachSimdTarget([&] {
        got = row;
        HslRow(f, got.data(), static_cast<int32_t>(kRow));
        const size_t at = FirstDifference(got, want);
        ASSERT_EQ(at, got.size()) << "form " << f.Hue << "/" << f.Saturation << "/" << f.Lightness << " colour "
                                  << std::hex << row[std::min<size_t>(at, kRow - 1)];
      });
    }
}
