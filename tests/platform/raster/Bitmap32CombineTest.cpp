// The combine rules of TBitmap32 against their real-number definitions, and their exact anchors.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Bitmap32Pixels.h"

namespace {

// Pixels are packed with alpha in the top byte, then red, green and blue: 0x80FF4000 is alpha 128,
// red 255, green 64, blue 0.
uint32_t AlphaOf(TColor32 c) { return c >> 24; }
uint32_t RedOf(TColor32 c) { return (c >> 16) & 0xFF; }
uint32_t GreenOf(TColor32 c) { return (c >> 8) & 0xFF; }
uint32_t BlueOf(TColor32 c) { return c & 0xFF; }

// One pixel F drawn onto one pixel Bg through the public drawing call.
TColor32 Combine(TColor32 F, TColor32 Bg, TDrawMode Dm, TCombineMode Cm, uint8_t M) {
  // Draw takes the draw mode, combine mode and master alpha from the source bitmap, so they are
  // set on src and not on dst.
  TBitmap32 src(1, 1), dst(1, 1);
  src.SetPixel(0, 0, F);
  src.SetDrawMode(Dm);
  src.SetCombineMode(Cm);
  src.SetMasterAlpha(M);
  dst.SetPixel(0, 0, Bg);
  dst.Draw(0, 0, src);
  return dst.Pixel(0, 0);
}

// The rules in real numbers, as the surface defines them.
struct TExpected {
  // Channels on the 0..255 scale but not rounded, so a comparison measures the true error of the
  // integer code.
  double a, r, g, b;
};

// The source alpha is first scaled by the master alpha, and both alphas become fractions of 1. The
// draw mode is not a parameter: this describes dmBlend only.
TExpected Reference(TColor32 F, TColor32 Bg, TCombineMode Cm, uint8_t M) {
  const double fa = AlphaOf(F) / 255.0 * (M / 255.0), ba = AlphaOf(Bg) / 255.0;
  if (Cm == cmBlend) {
    // The colour mix ignores the background alpha, so even a hidden colour shows through.
    // 0x80FF0000 over 0x0000FF00 has fa = 0.502 and gives red 128, green 127 and alpha 0.502 *
    // 0.502 * 255 = 64.25.
    auto mix = [&](uint32_t f, uint32_t b) { return fa * f + (1 - fa) * b; };
    return {(fa * fa + (1 - fa) * ba) * 255, mix(RedOf(F), RedOf(Bg)), mix(GreenOf(F), GreenOf(Bg)), mix(BlueOf(F), BlueOf(Bg))};
  }
  const double sa = 1 - (1 - fa) * (1 - ba);
  // Zero only when both pixels are fully transparent. The division below would then be 0 / 0, so
  // the background is kept as it is.
  if (sa == 0) return {double(AlphaOf(Bg)), double(RedOf(Bg)), double(GreenOf(Bg)), double(BlueOf(Bg))};
  // Each colour is weighted by the alpha it contributes. 0x80FF0000 over 0x800000FF has sa = 0.752
  // and gives alpha 191.75, red 170.2 and blue 84.8.
  auto mix = [&](uint32_t f, uint32_t b) { return (fa * f + (1 - fa) * ba * b) / sa; };
  return {sa * 255, mix(RedOf(F), RedOf(Bg)), mix(GreenOf(F), GreenOf(Bg)), mix(BlueOf(F), BlueOf(Bg))};
}

// Allows one step per channel for integer rounding. E holds doubles, so the subtraction is done in
// double and a result below the expected one cannot wrap around.
void ExpectNear(TColor32 Got, const TExpected& E, const std::string& What) {
  EXPECT_LE(std::fabs(AlphaOf(Got) - E.a), 1.0) << What << " alpha " << AlphaOf(Got) << " vs " << E.a;
  EXPECT_LE(std::fabs(RedOf(Got) - E.r), 1.0) << What << " red " << RedOf(Got) << " vs " << E.r;
  EXPECT_LE(std::fabs(GreenOf(Got) - E.g), 1.0) << What << " green " << GreenOf(Got) << " vs " << E.g;
  EXPECT_LE(std::fabs(BlueOf(Got) - E.b), 1.0) << What << " blue " << BlueOf(Got) << " vs " << E.b;
}

}  // namespace

TEST(Bitmap32Combine, TableOfCasesMatchesTheRules) {
  struct Case {
    TColor32 f, bg;
    TDrawMode dm;
    TCombineMode cm;
    uint8_t m;
    const char* what;
  };
  const Case cases[] = {
      {0x80FF0000, 0xFF0000FF, dmBlend, cmBlend, 255, "half red over opaque blue"},
      {0x80FF0000, 0x0000FF00, dmBlend, cmBlend, 255, "blend onto alpha 0 mixes toward the hidden colour"},
      {0xFFFFFFFF, 0xFF000000, dmBlend, cmBlend, 128, "white at master alpha 128"},
      {0xC0204060, 0x40A0B0C0, dmBlend, cmBlend, 200, "both partial, master alpha 200"},
      {0xFF0000FF, 0xFF00FF00, dmBlend, cmMerge, 128, "merge at master alpha 128 onto opaque"},
      {0x80FF0000, 0x800000FF, dmBlend, cmMerge, 255, "merge of two half-transparent pixels"},
      {0x80FF0000, 0x800000FF, dmBlend, cmMerge, 128, "merge of two half-transparent pixels at M 128"},
      {0x10FFFFFF, 0x20000000, dmBlend, cmMerge, 255, "merge of two faint pixels"},
      {0xFF123456, 0x00ABCDEF, dmBlend, cmMerge, 60, "merge onto alpha 0 at a low master alpha"},
  };
  for (const Case& c : cases) ExpectNear(Combine(c.f, c.bg, c.dm, c.cm, c.m), Reference(c.f, c.bg, c.cm, c.m), c.what);
}

// No tolerance here: these are the ends of the rules, where a pixel must be copied or left alone
// byte for byte, and being off by one would slowly change an image that is drawn repeatedly.
TEST(Bitmap32Combine, ExactAnchorsHoldByteForByte) {
  struct Case {
    TColor32 f, bg;
    TDrawMode dm;
    TCombineMode cm;
    uint8_t m;
    TColor32 expected;
    const char* what;
  };
  const Case cases[] = {
      {0x00123456, 0xFFFFFFFF, dmOpaque, cmBlend, 128, 0x00123456, "opaque copies alpha 0, master alpha ignored"},
      {0x7F010203, 0x00000000, dmOpaque, cmMerge, 1, 0x7F010203, "opaque copies all four bytes"},
      {0x00FF0000, 0x80102030, dmBlend, cmBlend, 255, 0x80102030, "FA 0 leaves the background (blend)"},
      {0x00FF0000, 0x80102030, dmBlend, cmMerge, 255, 0x80102030, "FA 0 leaves the background (merge)"},
      {0xFFFF0000, 0x80102030, dmBlend, cmBlend, 0, 0x80102030, "master alpha 0 leaves the background"},
      {0xFFABCDEF, 0x80102030, dmBlend, cmBlend, 255, 0xFFABCDEF, "opaque source at M 255 (blend)"},
      {0xFFABCDEF, 0x80102030, dmBlend, cmMerge, 255, 0xFFABCDEF, "opaque source at M 255 (merge)"},
      {0x40ABCDEF, 0x00FFFFFF, dmBlend, cmMerge, 255, 0x40ABCDEF, "merge onto alpha 0 copies the source"},
      {0x01020304, 0x00FFFFFF, dmBlend, cmMerge, 255, 0x01020304, "merge onto alpha 0, faint source"},
      {0x00ABCDEF, 0x00123456, dmBlend, cmMerge, 255, 0x00123456, "merge with SA 0 keeps the background"},
  };
  for (const Case& c : cases) EXPECT_EQ(Combine(c.f, c.bg, c.dm, c.cm, c.m), c.expected) << c.what;
}

// Calls the pixel functions directly to afford 176,128 combinations. The steps of 3 and 17 both
// land on 0 and on 255, so the ends of each alpha range are included.
TEST(Bitmap32Combine, SweepOfAlphasAndMasterAlphasStaysWithinOne) {
  // The top byte must stay 0, since the sweep puts the alpha there with an OR.
  const TColor32 colours[] = {0x00000000, 0x00FFFFFF, 0x00804020, 0x0013F7A9};
  for (TCombineMode cm : {cmBlend, cmMerge})
    for (uint32_t m : {255u, 128u, 77u, 1u})
      for (uint32_t fa = 0; fa < 256; fa += 3)
        for (uint32_t ba = 0; ba < 256; ba += 17)
          for (TColor32 fc : colours)
            for (TColor32 bc : colours) {
              // The background colour is inverted, so picking the same entry twice gives the
              // widest contrast: 0x00FFFFFF becomes white drawn on black.
              const TColor32 f = fc | (fa << 24), bg = (bc ^ 0x00FFFFFF) | (ba << 24);
              const TColor32 got = cm == cmMerge ? Bitmap32Pixels::MergePixel<false>(f, bg, m)
                                                 : Bitmap32Pixels::BlendPixel<false>(f, bg, m);
              const TExpected e = Reference(f, bg, cm, static_cast<uint8_t>(m));
              // ASSERT stops at the first mismatch; a broken rule would otherwise print thousands
              // of lines.
              ASSERT_LE(std::fabs(AlphaOf(got) - e.a), 1.0) << std::hex << f << " on " << bg << " m " << m << " cm " << cm;
              ASSERT_LE(std::fabs(RedOf(got) - e.r), 1.0) << std::hex << f << " on " << bg << " m " << m << " cm " << cm;
              ASSERT_LE(std::fabs(GreenOf(got) - e.g), 1.0) << std::hex << f << " on " << bg << " m " << m << " cm " << cm;
              ASSERT_LE(std::fabs(BlueOf(got) - e.b), 1.0) << std::hex << f << " on " << bg << " m " << m << " cm " << cm;
            }
}

TEST(Bitmap32Combine, FullMasterAlphaLoopsAgreeWithTheGeneralOnes) {
  // The loops specialised for M = 255 must give what the general ones give at M = 255.
  for (uint32_t fa = 0; fa < 256; fa += 5)
    for (uint32_t ba = 0; ba < 256; ba += 5) {
      // Steps of 5 from 0 reach 255 exactly, so fully clear and fully opaque pixels are among the
      // pairs.
      const TColor32 f = 0x00C08040 | (fa << 24), bg = 0x00205090 | (ba << 24);
      EXPECT_EQ(Bitmap32Pixels::BlendPixel<true>(f, bg, 255), Bitmap32Pixels::BlendPixel<false>(f, bg, 255));
      EXPECT_EQ(Bitmap32Pixels::MergePixel<true>(f, bg, 255), Bitmap32Pixels::MergePixel<false>(f, bg, 255));
    }
}

TEST(Bitmap32Combine, DivisionsRoundToNearestOverTheirWholeRange) {
  // 255 * 255 is the largest product of two bytes. As 255 is odd, x / 255 never falls exactly
  // halfway between two integers, so the way lround breaks ties plays no part.
  for (uint32_t x = 0; x <= 255u * 255u; ++x)
    ASSERT_EQ(Bitmap32Pixels::Div255(x), static_cast<uint32_t>(std::lround(x / 255.0))) << x;
  // The blend alpha at a partial master alpha, for every f = Fa * M and background alpha.
  for (uint32_t f = 0; f <= 255u * 254u; f += 1)
    for (uint32_t ba : {0u, 1u, 77u, 128u, 254u, 255u}) {
      // This is the blend alpha of Reference, (fa * fa + (1 - fa) * ba) * 255, rewritten for f =
      // Fa * M and a background alpha in bytes. The casts matter because the difference can be
      // negative: f = 16384 over ba = 255 gives 255 - 48.06 = 206.94, so 207. M stops at 254, as
      // the full master alpha is not partial.
      const double exact = ba + (static_cast<double>(f) * (static_cast<double>(f) - 255.0 * ba)) / (255.0 * 65025.0);
      ASSERT_EQ(Bitmap32Pixels::MasterBlendAlpha(f, ba), static_cast<uint32_t>(std::lround(exact))) << f << " " << ba;
    }
}

TEST(Bitmap32Combine, RowLoopsGiveWhatTheOnePixelRulesGive) {
  // Long rows mixing transparent, opaque and partial pixels over backgrounds that are opaque, clear
  // or partial in runs (the row loops treat such runs specially), for every combine mode and several
  // master alphas: every pixel must equal the one-pixel result.
  const int n = 4099;
  for (TCombineMode cm : {cmBlend, cmMerge})
    for (uint8_t m : {255, 254, 128, 3, 0}) {
      // 4099 is 4096 + 3, so a loop that works in groups of 4, 8 or 16 is left with a tail of
      // three pixels.
      TBitmap32 src(n, 1), dst(n, 1), expected(n, 1);
      for (int x = 0; x < n; ++x) {
        // Source runs are 8 pixels long: transparent, opaque, then 16 mixed pixels, repeating
        // every 32. Background runs are 12 long and repeat every 36, so the two drift against each
        // other and the pairing of runs repeats only after 288 pixels.
        const int run = (x / 8) % 4;
        const uint32_t fa = run == 0 ? 0 : run == 1 ? 255 : static_cast<uint32_t>(x * 37 % 256);
        const uint32_t ba = (x / 12) % 3 == 0 ? 255 : (x / 12) % 3 == 1 ? 0 : static_cast<uint32_t>(x * 11 % 256);
        // The unsigned product wraps modulo 2^32 and the mask keeps its low 24 bits, which gives
        // scattered but repeatable colours and leaves the alpha byte free.
        const TColor32 f = (fa << 24) | static_cast<TColor32>(x * 2654435761u & 0xFFFFFF);
        const TColor32 bg = (ba << 24) | static_cast<TColor32>(x * 40503u & 0xFFFFFF);
        src.SetPixel(x, 0, f);
        dst.SetPixel(x, 0, bg);
        // Built from 1x1 draws through the same public call, so a difference can come only from
        // the pixel's place in a long row.
        expected.SetPixel(x, 0, Combine(f, bg, dmBlend, cm, m));
      }
      src.SetDrawMode(dmBlend);
      src.SetCombineMode(cm);
      src.SetMasterAlpha(m);
      dst.Draw(0, 0, src);
      for (int x = 0; x < n; ++x) ASSERT_EQ(dst.Pixel(x, 0), expected.Pixel(x, 0)) << x << " cm " << int(cm) << " m " << int(m);
    }
}

TEST(Bitmap32Combine, EveryAlphaAndColourDifferenceAtEveryMasterAlphaMatchesTheOnePixelRule) {
  // All source alphas and colour differences over opaque and over half-transparent backgrounds, for
  // every master alpha: the row loops against the one-pixel rule.
  const int n = 256 * 256;
  TBitmap32 src(n, 1), dst(n, 1);
  for (TCombineMode cm : {cmBlend, cmMerge})
    for (uint32_t ba : {255u, 77u}) {
      for (int m = 0; m < 256; ++m) {
        for (int i = 0; i < n; ++i) {
          // The index holds both inputs: the high byte is the source alpha, the low byte the
          // colour. i = 0x807F gives alpha 128 and c = 127, and so the pixel 0x807F803F.
          const uint32_t fa = static_cast<uint32_t>(i >> 8), c = static_cast<uint32_t>(i & 255);
          // Against the background's red 128, green 255 and blue 0, red differs by -128..127,
          // green by -255..0 and blue by 0..127, so both signs and the largest negative difference
          // occur.
          src.SetPixel(i, 0, (fa << 24) | (c << 16) | ((255 - c) << 8) | (c >> 1));
          // Draw overwrites dst, so the background has to be written again for each master alpha.
          dst.SetPixel(i, 0, (ba << 24) | 0x0080FF00u);
        }
        src.SetDrawMode(dmBlend);
        src.SetCombineMode(cm);
        src.SetMasterAlpha(static_cast<uint8_t>(m));
        dst.Draw(0, 0, src);
        for (int i = 0; i < n; ++i) {
          const TColor32 bg = (ba << 24) | 0x0080FF00u;
          // The full master alpha is checked against the variant specialised for it, all others
          // against the general one.
          const TColor32 e = cm == cmMerge ? (m == 255 ? Bitmap32Pixels::MergePixel<true>(src.Pixel(i, 0), bg, 255)
                                                       : Bitmap32Pixels::MergePixel<false>(src.Pixel(i, 0), bg, m))
                                           : (m == 255 ? Bitmap32Pixels::BlendPixel<true>(src.Pixel(i, 0), bg, 255)
                                                       : Bitmap32Pixels::BlendPixel<false>(src.Pixel(i, 0), bg, m));
          ASSERT_EQ(dst.Pixel(i, 0), e) << i << " m " << m << " cm " << int(cm) << " ba " << ba;
        }
      }
    }
}

TEST(Bitmap32Combine, BlendedFillsUseTheBitmapsOwnCombineMode) {
  TBitmap32 b(4, 1);
  b.Clear(0x00000000);
  b.SetCombineMode(cmMerge);
  // A fill has no source bitmap, so the combine mode comes from the bitmap being filled, unlike
  // Draw, which takes it from the source.
  b.FillRectTS(0, 0, 4, 1, 0x80FF0000);
  EXPECT_EQ(b.Pixel(0, 0), 0x80FF0000u);  // merge onto alpha 0 copies
  b.Clear(0x00000000);
  b.SetCombineMode(cmBlend);
  b.FillRectTS(0, 0, 4, 1, 0x80FF0000);
  // Blend mixes toward the hidden black and squares the alpha: about alpha 64 and red 128, where
  // merge kept 0x80FF0000.
  ExpectNear(b.Pixel(0, 0), Reference(0x80FF0000, 0, cmBlend, 255), "blended fill onto transparent black");
}

// Narrow fills take the one-pixel rule straight, wider ones the row kernels: every width gives the
// rule's pixels over a background of every kind of alpha, and nothing outside the rectangle moves.
TEST(Bitmap32Combine, BlendedFillsOfEveryWidthGiveTheOnePixelRule) {
  // The fill alphas are 128, 1, 254, 255 and 0: both ends, their nearest neighbours and the
  // middle.
  for (const TCombineMode cm : {cmBlend, cmMerge})
    for (const TColor32 value : {0x80FF4000u, 0x01FFFFFFu, 0xFE102030u, 0xFFFFFFFFu, 0x00FFFFFFu})
      for (int32_t w = 1; w <= 20; ++w) {
        TBitmap32 b(24, 3);
        for (int32_t y = 0; y < 3; ++y)
          for (int32_t x = 0; x < 24; ++x) b.SetPixel(x, y, (uint32_t(x * 11 + y * 97) % 256) << 24 | 0x00336699u);
        TBitmap32 before;
        // The fill changes b in place, so the expected pixels need a copy taken before it.
        before.Assign(b);
        b.SetCombineMode(cm);
        // Right and bottom are exclusive: w = 1 touches only column 2 in rows 1 and 2. The widest
        // fill ends at column 21, so row 0 and columns 0, 1, 22 and 23 always stay outside to show
        // a stray write.
        b.FillRectTS(2, 1, 2 + w, 3, value);
        for (int32_t y = 0; y < 3; ++y)
          for (int32_t x = 0; x < 24; ++x) {
            const bool inside = y >= 1 && x >= 2 && x < 2 + w;
            const TColor32 e = inside ? Bitmap32Pixels::CombineOne(cm, value, before.Pixel(x, y)) : before.Pixel(x, y);
            ASSERT_EQ(b.Pixel(x, y), e) << "width " << w << " at " << x << "," << y << " cm " << int(cm);
          }
      }
}
