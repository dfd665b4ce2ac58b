/*
 * Checks the free helper functions around PlxUtils: rectangle and angle arithmetic, bitmap
 * resizing and transforming, random numbers, number parsing, and path and folder handling.
 * Geometry and parsing run through tables of fixed results, while PlxTransform is compared pixel
 * by pixel with Transform. The random tests rely on each fresh generator, and each fresh thread,
 * starting the same sequence. The path tests work on real files in folders made by MakeTestDir and
 * also look at what must not happen, such as creating, overwriting or following a link. The locale
 * test changes process-wide state and restores it at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <clocale>
#include <cmath>
#include <limits>
#include <thread>

#include "foundation/TempManager.h"
#include "platform/base/Folders.h"
#include "platform/raster/AffineTransformation.h"
#include "plx/PlxUtils.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

// --- Geometry -----------------------------------------------------------------------------------

TEST(PlxGeometry, RoundRectRoundsHalvesToEven) {
  // Halves go to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2, -0.5 to 0. Rounding away from
  // zero would give 1, 2, 3 and -1. Edges are rounded one by one, and a rectangle with Top below
  // Bottom stays reversed.
  EXPECT_EQ(PlxRoundRect(TFloatRect(0.5f, 1.5f, 2.5f, -0.5f)), TRect(0, 2, 2, 0));
  EXPECT_EQ(PlxRoundRect(TFloatRect(-1.5f, 3.49f, 3.51f, -2.5f)), TRect(-2, 3, 4, -2));
}

// In the alignments 0 is the left or top edge, 1 the right or bottom edge and 2 the centre. The
// box height stands before the width, as in the call.
struct TFitRectCase {
  TFloatRect Rect;
  int32_t BoxHeight, BoxWidth;
  uint8_t HAlign, VAlign;
  TFloatRect Expected;
};

// The box is first scaled to the rectangle's height; if it is then too wide, the width decides. A
// box 50 high and 100 wide in a 100 x 100 square would become 200 wide, so it is cut to 100 and
// ends up 50 high. In the rounded case the top is 10 + 33.33 = 43.33 and the bottom lies a whole
// 33 below it, at 76.33.
TEST(PlxGeometry, FitRectTakesTheBoxHeightFirstAndAligns) {
  const TFitRectCase cases[] = {
      {{0, 0, 200, 100}, 100, 100, 2, 2, {50, 0, 150, 100}},
      {{0, 0, 200, 100}, 100, 100, 0, 2, {0, 0, 100, 100}},
      {{0, 0, 200, 100}, 100, 100, 1, 2, {100, 0, 200, 100}},
      // Height before width: a 50 high, 100 wide box in a square fills the width.
      {{0, 0, 100, 100}, 50, 100, 2, 2, {0, 25, 100, 75}},
      {{0, 0, 100, 100}, 50, 100, 2, 0, {0, 0, 100, 50}},
      {{0, 0, 100, 100}, 50, 100, 2, 1, {0, 50, 100, 100}},
      // Rounded and unrounded sizes mix: height Round(100 / 3) = 33, top 10 + (100 - 33.33) / 2.
      {{10, 10, 110, 110}, 100, 300, 2, 2, {10, 10 + (100 - 100.0f / 3) / 2, 110, 10 + (100 - 100.0f / 3) / 2 + 33}},
      // A box side below 1 gives the rectangle itself.
      {{1, 2, 3, 4}, 0, 100, 0, 0, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, 100, -1, 0, 0, {1, 2, 3, 4}},
  };
  for (const TFitRectCase& c : cases) {
    const TFloatRect r = PlxFitRect(c.Rect, c.BoxHeight, c.BoxWidth, c.HAlign, c.VAlign);
    EXPECT_FLOAT_EQ(r.Left, c.Expected.Left);
    EXPECT_FLOAT_EQ(r.Top, c.Expected.Top);
    EXPECT_FLOAT_EQ(r.Right, c.Expected.Right);
    EXPECT_FLOAT_EQ(r.Bottom, c.Expected.Bottom);
  }
  // An empty rectangle gives an empty result, not a failure.
  const TFloatRect empty = PlxFitRect(TFloatRect(5, 5, 5, 5), 10, 10, 2, 2);
  EXPECT_FLOAT_EQ(empty.Width(), 0);
}

TEST(PlxGeometry, FitSizeAndScaleFactors) {
  // Mode 0 fits inside the target, mode 1 covers it and mode 2 returns the target itself. A square
  // in 200 x 100 thus gives 100 x 100, 200 x 200 and 200 x 100. A source side of 0 has no aspect
  // to keep, so the target comes back unchanged.
  EXPECT_EQ(PlxFitSize(TFloatPoint(200, 100), TFloatPoint(50, 50), 0), TFloatPoint(100, 100));
  EXPECT_EQ(PlxFitSize(TFloatPoint(100, 200), TFloatPoint(50, 50), 0), TFloatPoint(100, 100));
  EXPECT_EQ(PlxFitSize(TFloatPoint(200, 100), TFloatPoint(50, 50), 1), TFloatPoint(200, 200));
  EXPECT_EQ(PlxFitSize(TFloatPoint(100, 200), TFloatPoint(50, 50), 1), TFloatPoint(200, 200));
  EXPECT_EQ(PlxFitSize(TFloatPoint(200, 100), TFloatPoint(50, 50), 2), TFloatPoint(200, 100));
  EXPECT_EQ(PlxFitSize(TFloatPoint(200, 100), TFloatPoint(0, 50), 0), TFloatPoint(200, 100));

  // The modes mean something else here: 0 gives each axis its own factor, 1 uses the smaller for
  // both and 2 the larger. The factors are 100 / 50 = 2 and 50 / 100 = 0.5. A zero side gives (1,
  // 1) instead of a division by zero.
  EXPECT_EQ(PlxScaleFactors(TFloatPoint(100, 50), TFloatPoint(50, 100), 0), TFloatPoint(2, 0.5f));
  EXPECT_EQ(PlxScaleFactors(TFloatPoint(100, 50), TFloatPoint(50, 100), 1), TFloatPoint(0.5f, 0.5f));
  EXPECT_EQ(PlxScaleFactors(TFloatPoint(100, 50), TFloatPoint(50, 100), 2), TFloatPoint(2, 2));
  EXPECT_EQ(PlxScaleFactors(TFloatPoint(100, 50), TFloatPoint(0, 100), 0), TFloatPoint(1, 1));
  EXPECT_EQ(PlxScaleRect(TFloatRect(1, 2, 3, 4), 2, 3), TFloatRect(2, 6, 6, 12));
  EXPECT_EQ(PlxUnscaleRect(TFloatRect(2, 6, 6, 12), 2, 3), TFloatRect(1, 2, 3, 4));
}

TEST(PlxGeometry, RotatePointTurnsCounterToTheCornerRotation) {
  // A positive angle turns +x towards +y, which is clockwise where y grows downward. The tolerance
  // absorbs the rounding of sine and cosine.
  const TFloatPoint p = PlxRotatePoint(TFloatPoint(1, 0), 90);
  EXPECT_NEAR(p.X, 0, 1e-6);
  EXPECT_NEAR(p.Y, 1, 1e-6);
  const TFloatPoint q = PlxRotatePoint(TFloatPoint(2, 3), 180);
  EXPECT_NEAR(q.X, -2, 1e-5);
  EXPECT_NEAR(q.Y, -3, 1e-5);
}

TEST(PlxGeometry, VectorAngleRunsFromZeroBelowThreeSixty) {
  const TFloatPoint c(1, 1);
  // The middle argument is the vertex, and the outer two points are taken relative to it.
  EXPECT_FLOAT_EQ(PlxVectorAngle(TFloatPoint(2, 1), c, TFloatPoint(2, 1)), 0);
  // Measured against the sign of v.X u.Y - v.Y u.X: from +x towards -y is 90.
  EXPECT_FLOAT_EQ(PlxVectorAngle(TFloatPoint(2, 1), c, TFloatPoint(1, 0)), 90);
  // (1, 2) lies in direction +y from the vertex, a quarter turn the other way, so the result is
  // 270 and not -90.
  EXPECT_FLOAT_EQ(PlxVectorAngle(TFloatPoint(2, 1), c, TFloatPoint(1, 2)), 270);
  EXPECT_FLOAT_EQ(PlxVectorAngle(TFloatPoint(2, 1), c, TFloatPoint(0, 1)), 180);
  EXPECT_FLOAT_EQ(PlxVectorAngle(c, c, TFloatPoint(0, 1)), 90);  // a zero vector: cosine 0
  EXPECT_FLOAT_EQ(PlxVectorAngle(TFloatPoint(3, 1), c, TFloatPoint(2, 1)), 0);  // parallel: exactly 0
}

TEST(PlxGeometry, NormalizeAngleAlwaysEndsInRange) {
  // -1e-8 is the delicate case: adding 360 rounds to exactly 360 in float, which is outside the
  // range, so the result has to be 0.
  const std::pair<float, float> cases[] = {{-30, 330}, {360, 0}, {725, 5}, {0, 0}, {359.5f, 359.5f},
                                           {720, 0},   {-360, 0}, {-1e-8f, 0}, {-725, 355}};
  for (const auto& [value, expected] : cases) EXPECT_FLOAT_EQ(PlxNormalizeAngle(value), expected) << value;
  // At 8.6e9 neighbouring floats already lie 1024 apart, more than a full turn, so no particular
  // angle can be expected and just the range is checked.
  for (float huge : {1e30f, -1e30f, 8.6e9f, std::numeric_limits<float>::max()}) {
    const float r = PlxNormalizeAngle(huge);
    EXPECT_GE(r, 0) << huge;
    EXPECT_LT(r, 360) << huge;
  }
  // Infinities and NaN have no remainder; 0 keeps them out of later calculations.
  EXPECT_EQ(PlxNormalizeAngle(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(PlxNormalizeAngle(-std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(PlxNormalizeAngle(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(PlxGeometry, PointInTriangleAndQuadKeepEdgesOutside) {
  const TFloatPoint a(0, 0), b(10, 0), c(10, 10), d(0, 10);
  EXPECT_EQ(PlxOrientation(a, b, c), 1);
  EXPECT_EQ(PlxOrientation(a, c, b), -1);
  EXPECT_EQ(PlxOrientation(a, b, TFloatPoint(5, 0)), 0);
  EXPECT_TRUE(PlxPointInTriangle(a, b, c, TFloatPoint(7, 3)));
  // Reversing the corner order changes the orientation's sign but not the answer, so callers need
  // not care about the winding.
  EXPECT_TRUE(PlxPointInTriangle(a, c, b, TFloatPoint(7, 3)));
  EXPECT_FALSE(PlxPointInTriangle(a, b, c, TFloatPoint(5, 0)));
  // A square turned by 45 degrees about (5, 5): its centre lies exactly on the diagonal r1-r3.
  const TFloatPoint r1(5, -2.0710678f), r2(12.0710678f, 5), r3(5, 12.0710678f), r4(-2.0710678f, 5);
  // Cutting the quad into two triangles that exclude their edges would lose the points on the
  // shared diagonal, so those must be accepted separately. That applies strictly between r1 and
  // r3: the corners themselves and (5, -3), further along the same line, stay outside.
  EXPECT_TRUE(PlxPointInQuad(r1, r2, r3, r4, TFloatPoint(5, 5)));
  EXPECT_TRUE(PlxPointInQuad(r1, r2, r3, r4, TFloatPoint(5, 0)));
  EXPECT_FALSE(PlxPointInQuad(r1, r2, r3, r4, r1));
  EXPECT_FALSE(PlxPointInQuad(r1, r2, r3, r4, r3));
  EXPECT_FALSE(PlxPointInQuad(r1, r2, r3, r4, TFloatPoint(5, -3)));  // on the diagonal's line, outside
  EXPECT_FALSE(PlxPointInQuad(r1, r2, r3, r4, TFloatPoint(0, 0)));
  EXPECT_TRUE(PlxPointInQuad(a, b, c, d, TFloatPoint(2, 8)));
  EXPECT_TRUE(PlxPointInQuad(a, b, c, d, TFloatPoint(5, 5)));
  EXPECT_FALSE(PlxPointInQuad(a, b, c, d, TFloatPoint(5, 0)));  // on an edge
}

TEST(PlxGeometry, ClampsTestTheMinimumFirst) {
  EXPECT_EQ(PlxClampFloat(0, -3, 10000), 0);
  EXPECT_EQ(PlxClampFloat(0, 20000, 10000), 10000);
  // The value 3 is below Min, so 5 is returned before Max is looked at. Callers with crossed
  // limits get Min.
  EXPECT_EQ(PlxClampInt(5, 3, 1), 5);  // Min wins over Max
  EXPECT_EQ(PlxClampInt(0, 7, 10), 7);
  const TFloatRect inside(-5, 0, 300, 9999);
  EXPECT_EQ(PlxClampRect(-10000, inside, 10000), inside);
  // Each edge is clamped on its own and the order is not repaired: Top 5 and Bottom 3 stay as they
  // are.
  EXPECT_EQ(PlxClampRect(0, TFloatRect(-1, 5, 20000, 3), 10000), TFloatRect(0, 5, 10000, 3));
  EXPECT_EQ(PlxClampPoint(TFloatPoint(0, 0), TFloatPoint(20000, -5), TFloatPoint(10000, 10000)), TFloatPoint(10000, 0));
}

// --- Bitmaps -------------------------------------------------------------------------------------

TEST(PlxBitmaps, ResizeKeepsTheAspectThroughFitRectAndKeepsHalfTransparentPixels) {
  // A missing bitmap is reported as false and not dereferenced.
  EXPECT_FALSE(PlxResizeBitmap32(nullptr, 10, 10, false));
  struct TCase {
    int32_t W, H, AskW, AskH;
    bool Keep;
    int32_t ExpectW, ExpectH;
  };
  // With the aspect kept, the size asked for is a limit: 3 x 2 in 100 x 100 gives 100 wide and
  // 66.67 high, rounded to 67. An empty bitmap has no aspect, so it takes the size asked for as it
  // is.
  const TCase cases[] = {
      {4, 2, 8, 8, false, 8, 8},     {200, 100, 100, 100, true, 100, 50}, {100, 200, 100, 100, true, 50, 100},
      {3, 2, 100, 100, true, 100, 67}, {4, 4, 6, 3, false, 6, 3},          {0, 0, 10, 20, true, 10, 20},
  };
  for (const TCase& c : cases) {
    TBitmap32 bitmap(c.W, c.H);
    // A half-transparent fill together with blend mode shows whether the resize copies pixels or
    // blends them, since blending could change the stored colour. The draw mode must also be back
    // in place afterwards.
    bitmap.Clear(0x80FF2000u);
    bitmap.SetDrawMode(dmBlend);
    EXPECT_TRUE(PlxResizeBitmap32(&bitmap, c.AskW, c.AskH, c.Keep));
    EXPECT_EQ(bitmap.Width(), c.ExpectW) << c.W << "x" << c.H << " -> " << c.AskW << "x" << c.AskH;
    EXPECT_EQ(bitmap.Height(), c.ExpectH) << c.W << "x" << c.H << " -> " << c.AskW << "x" << c.AskH;
    // An empty source has no colour to preserve, so its pixels are not checked. For the others,
    // opposite corners are read because sampling past the border would show there first.
    if (c.W > 0 && !bitmap.Empty()) {
      EXPECT_EQ(bitmap.Pixel(0, 0), 0x80FF2000u);
      EXPECT_EQ(bitmap.Pixel(bitmap.Width() - 1, bitmap.Height() - 1), 0x80FF2000u);
    }
    EXPECT_EQ(bitmap.DrawMode(), dmBlend);
  }
  // The size asked for already: nothing is touched.
  TBitmap32 same(3, 3);
  same.SetPixel(1, 1, 0x12345678u);
  // An unchanged pointer proves that the pixel buffer was not replaced.
  const TColor32* bits = same.Bits();
  EXPECT_TRUE(PlxResizeBitmap32(&same, 3, 3, true));
  EXPECT_EQ(same.Bits(), bits);
  EXPECT_EQ(same.Pixel(1, 1), 0x12345678u);
}

TEST(PlxBitmaps, ResamplersAndDrawModesAreCopiedAndSet) {
  TBitmap32 source, target;
  PlxSetBitmap32Resampler(&source, TResamplerClass::TKernelResampler, pamWrap, TKernelClass::TCubicKernel);
  EXPECT_EQ(source.Resampler().Class, TResamplerClass::TKernelResampler);
  EXPECT_EQ(source.Resampler().PixelAccessMode, pamWrap);
  PlxCopyResampler(&target, &source);
  EXPECT_EQ(target.Resampler(), source.Resampler());
  // The same class keeps its settings; another class starts from its defaults.
  PlxSetResamplerClass(&target, TResamplerClass::TKernelResampler);
  EXPECT_EQ(target.Resampler().PixelAccessMode, pamWrap);
  PlxSetResamplerClass(&target, TResamplerClass::TLinearResampler);
  EXPECT_EQ(target.Resampler(), TResampler(TResamplerClass::TLinearResampler));

  PlxSetDrawModes(&source, dmBlend, cmMerge);
  PlxCopyDrawMode(&target, &source);
  EXPECT_EQ(target.DrawMode(), dmBlend);
  EXPECT_EQ(target.CombineMode(), cmMerge);
  // Changing the draw mode alone must leave the combine mode at cmMerge.
  PlxSetDrawMode(&target, dmOpaque);
  EXPECT_EQ(target.DrawMode(), dmOpaque);
  EXPECT_EQ(target.CombineMode(), cmMerge);
  // A null target must be tolerated by these helpers; returning is all that is asked here.
  PlxCopyResampler(nullptr, &source);
  PlxSetDrawMode(nullptr, dmBlend);
}

// Whole-pixel moves take a plain draw; every map, with every source setting, must give what
// Transform gives, over a destination that already holds pixels.
TEST(PlxBitmaps, TransformGivesTransformsPixelsForEveryMapAndSource) {
  TBitmap32 source(13, 7);
  TPlxRandom random;
  // A new generator starts the same sequence each time, so the pixels look random but are the same
  // in each run, and a mismatch can be reproduced.
  for (int32_t i = 0; i < 13 * 7; ++i) source.Bits()[i] = random.Next();
  struct TMap {
    const char* Name;
    double Dx, Dy, Sx, Sy, Angle;
  } maps[] = {
      {"no move", 0, 0, 1, 1, 0},          {"whole pixels", 3, -2, 1, 1, 0},
      {"partly outside", -9, 15, 1, 1, 0}, {"wholly outside", 40, 0, 1, 1, 0},
      {"half pixels", 2.5, 1, 1, 1, 0},    {"scaled", 1, 1, 1.5, 1, 0},
      {"mirrored", 13, 0, -1, 1, 0},       {"turned", 2, 2, 1, 1, 90},
  };
  struct TSource {
    const char* Name;
    TResamplerClass Class;
    TPixelAccessMode Access;
    TDrawMode Mode;
    TCombineMode Combine;
    uint8_t Master;
  } sources[] = {
      {"nearest blend", TResamplerClass::TNearestResampler, pamSafe, dmBlend, cmBlend, 255},
      {"nearest opaque", TResamplerClass::TNearestResampler, pamSafe, dmOpaque, cmBlend, 255},
      {"nearest merge, master alpha", TResamplerClass::TNearestResampler, pamTransparentEdge, dmBlend, cmMerge, 100},
      {"nearest wrapped", TResamplerClass::TNearestResampler, pamWrap, dmBlend, cmBlend, 255},
      {"linear", TResamplerClass::TLinearResampler, pamSafe, dmBlend, cmBlend, 255},
  };
  for (const TSource& s : sources) {
    // Setting the resampler replaces its options, so the access mode is assigned after it.
    source.SetResampler(TResampler(s.Class));
    source.Resampler().PixelAccessMode = s.Access;
    source.SetDrawMode(s.Mode);
    source.SetCombineMode(s.Combine);
    source.SetMasterAlpha(s.Master);
    for (const TMap& m : maps) {
      for (bool clipped : {false, true}) {
        SCOPED_TRACE(std::string(s.Name) + ", " + m.Name + (clipped ? ", clipped" : ""));
        TAffineTransformation t;
        // The order matters: the move comes last, so Dx and Dy are destination pixels and are
        // neither turned nor scaled.
        t.Rotate(m.Angle);
        t.Scale(m.Sx, m.Sy);
        t.Translate(m.Dx, m.Dy);
        TBitmap32 expected(21, 17), actual(21, 17);
        // Both destinations start with the same varying pixels. That reveals wrong blending as
        // well as writes to places the map or the clip should leave alone.
        for (int32_t i = 0; i < 21 * 17; ++i) expected.Bits()[i] = actual.Bits()[i] = 0x80402010u + 7u * i;
        if (clipped) {
          expected.SetClipRect(TRect(4, 1, 15, 9));
          actual.SetClipRect(TRect(4, 1, 15, 9));
        }
        Transform(expected, source, t);
        PlxTransform(actual, source, t);
        // Stops at the first difference and prints its index: with rows of 21 pixels, 47 is column
        // 5 of row 2.
        for (int32_t i = 0; i < 21 * 17; ++i) ASSERT_EQ(actual.Bits()[i], expected.Bits()[i]) << i;
      }
    }
  }
}

// --- Random numbers -----------------------------------------------------------------------------

TEST(PlxRandom, TheSequenceIsTheSameEveryRun) {
  TPlxRandom generator;
  // These numbers fix the sequence. Changing the start value or the step of the generator would
  // alter whatever is derived from it.
  EXPECT_EQ(generator.Next(), 0x7BF552E3u);
  EXPECT_EQ(generator.Next(), 0xF97AB19Fu);
  EXPECT_EQ(generator.Next(), 0xA922E303u);
  TPlxRandom ranged;
  // The first draw is about 0.484 of the full range, so the result is -50 + Trunc(48.4) = -2. The
  // next two fractions, about 0.975 and 0.661, give 47 and 16.
  EXPECT_EQ(ranged.NextRange(-50, 50), -2);
  EXPECT_EQ(ranged.NextRange(-50, 50), 47);
  EXPECT_EQ(ranged.NextRange(-50, 50), 16);
  TPlxRandom scaled;
  EXPECT_EQ(scaled.NextInt(100), 48);  // Trunc(0x7BF552E3 / 4294967295 x 100)
  // A range of 0 must give 0.
  EXPECT_EQ(scaled.NextInt(0), 0);
}

TEST(PlxRandom, ThreadsDrawTheWholeSequenceEachWithoutSharingState) {
  // A fresh thread starts at the beginning of the sequence, whatever other threads draw.
  constexpr int kDraws = 200000;
  std::vector<uint32_t> expected(kDraws);
  TPlxRandom reference;
  for (uint32_t& value : expected) value = reference.Next();
  std::vector<uint32_t> a(kDraws), b(kDraws);
  std::thread first([&] {
    // One thread uses PlxRandom and the other asks PlxThreadRandom for its generator. Both must
    // read the same kind of per-thread sequence.
    for (uint32_t& value : a) value = PlxRandom();
  });
  std::thread second([&] {
    for (uint32_t& value : b) value = PlxThreadRandom().Next();
  });
  // Joining first makes the vectors complete and lets this thread read them without a race.
  first.join();
  second.join();
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
  // Starting both at 0 makes the last two checks meaningful: low falls below 0 and high rises
  // above it only if numbers of both signs are drawn.
  int32_t low = 0, high = 0;
  std::thread ranged([&] {
    for (int i = 0; i < 10000; ++i) {
      const int32_t v = PlxRandomRange(-50, 50);
      low = std::min(low, v);
      high = std::max(high, v);
      // Ten itself is allowed: the largest draw divided by 4294967295 is exactly 1, so the upper
      // limit can be reached.
      EXPECT_LE(PlxRandomInt(10), 10);
    }
  });
  ranged.join();
  EXPECT_GE(low, -50);
  EXPECT_LE(high, 50);
  EXPECT_LT(low, 0);
  EXPECT_GT(high, 0);
}

// --- Numbers ------------------------------------------------------------------------------------

TEST(PlxNumbers, StrToFloatDefReadsBothSeparatorsUnderEitherLocale) {
  for (const char* locale : {"C", "ru_RU.UTF-8"}) {
    std::setlocale(LC_ALL, locale);
    // Takes the part before the dot, so "ru_RU.UTF-8" becomes "ru_RU"; "C" stays as it is.
    const QLocale qtLocale(QString::fromLatin1(locale).section(QLatin1Char('.'), 0, 0));
    QLocale::setDefault(qtLocale);
    const TScopedFormatSettings settings(FormatSettingsFromLocale(qtLocale));
    // 7 is the fallback and marks the texts that must be refused. Among them are 1e39, which is
    // beyond the float range of about 3.4e38, the words for infinity and NaN, hexadecimal text,
    // and a number with both separators.
    const std::pair<const char*, float> cases[] = {
        {"1.5", 1.5f}, {"1,5", 1.5f},  {" -2.25 ", -2.25f}, {"1e3", 1000}, {"abc", 7}, {"", 7},
        {"nan", 7},    {"inf", 7},     {"-INF", 7},         {"1e39", 7},   {"1.2,3", 7}, {"0x10", 7},
    };
    for (const auto& [text, expected] : cases)
      EXPECT_EQ(PlxStrToFloatDef(QString::fromLatin1(text), 7), expected) << text << " under " << locale;
  }
  // The C locale and Qt's default apply to the whole process, so they are put back for the tests
  // that follow.
  std::setlocale(LC_ALL, "C");
  QLocale::setDefault(QLocale::c());
}

// --- Paths and folders --------------------------------------------------------------------------

TEST(PlxPaths, NameAndFolderTexts) {
  // Just the last extension goes, and a dot in a folder name does not count. A name that is
  // nothing but an extension, such as ".hidden", leaves an empty text.
  const std::pair<const char*, const char*> names[] = {
      {"C:\\a.b\\file.tar.gz", "file.tar"}, {"C:\\dir.x\\name", "name"}, {"/home/u/clip.mp4", "clip"},
      {"plain", "plain"}, {"", ""}, {"dir/.hidden", ""},
  };
  for (const auto& [path, expected] : names)
    EXPECT_EQ(PlxFileNameWithoutExt(QString::fromLatin1(path)), QString::fromLatin1(expected)) << path;

  // The drive or leading separator and the file name are removed. A rooted path keeps its trailing
  // backslash, as in "Pics\Red\", whereas a relative one loses it. A file directly in the root, or
  // with no folder at all, gives an empty text.
  const std::pair<const char*, const char*> folders[] = {
      {"C:\\Pics\\Red\\a.png", "Pics\\Red\\"}, {"Pics\\a.png", "Pics"}, {"Pics/Red/a.png", "Pics\\Red"},
      {"/Pics/Red/a.png", "Pics\\Red\\"},     {"a.png", ""},           {"C:a.png", ""},
      {"C:\\a.png", ""},
  };
  for (const auto& [path, expected] : folders)
    EXPECT_EQ(PlxExtractRelativeFolder(QString::fromLatin1(path)), QString::fromLatin1(expected)) << path;

  EXPECT_EQ(PlxBackslashPath(QStringLiteral("a/b\\c/")), QStringLiteral("a\\b\\c\\"));
  EXPECT_EQ(PlxIncludeTrailingBackslash(QStringLiteral("a/b")), QStringLiteral("a\\b\\"));
  EXPECT_EQ(PlxIncludeTrailingBackslash(QStringLiteral("a\\b\\")), QStringLiteral("a\\b\\"));
  // The text as given decides: a trailing "/" is turned into "\" and still gets one more.
  EXPECT_EQ(PlxIncludeTrailingBackslash(QStringLiteral("a/")), QStringLiteral("a\\\\"));
  // An empty path stays empty; a lone backslash would name the root folder instead.
  EXPECT_EQ(PlxIncludeTrailingBackslash(QString()), QString());
}

TEST(PlxPaths, UniqueNamesSkipWhatExistsAndCreateNothing) {
  const QString base = MakeTestDir(QStringLiteral("unique"));
  // With nothing in the way the plain name is returned, followed by a slash.
  EXPECT_EQ(PlxMakeUniqueFolderName(base, QStringLiteral("SLIDETemplates")), base + QStringLiteral("SLIDETemplates/"));
  ASSERT_TRUE(QDir(base).mkdir(QStringLiteral("SLIDETemplates")));
  // A file blocks a folder name just as a folder does. Suffixes start at 0, so with the plain name
  // and "_0" taken the next free one is "_1".
  ASSERT_TRUE(WriteTestFile(base + QStringLiteral("SLIDETemplates_0"), "a file of that name"));
  QString windowsStyle = base;
  // The base now has backslashes and no trailing separator, yet the result must be the same path
  // with forward slashes.
  windowsStyle.chop(1);
  windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
  EXPECT_EQ(PlxMakeUniqueFolderName(windowsStyle, QStringLiteral("SLIDETemplates")),
            base + QStringLiteral("SLIDETemplates_1/"));
  // The function just proposes a name. The folder does not exist until the caller creates it, and
  // something else could take the name before that.
  EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("SLIDETemplates_1")));

  EXPECT_EQ(PlxMakeUniqueFileName(base, QStringLiteral("Subtitle"), QStringLiteral(".ass")),
            base + QStringLiteral("Subtitle.ass"));
  ASSERT_TRUE(WriteTestFile(base + QStringLiteral("Subtitle.ass"), ""));
  ASSERT_TRUE(WriteTestFile(base + QStringLiteral("Subtitle_0.ass"), ""));
  // The number goes in front of the extension. The base is passed without its trailing slash,
  // which has to be added.
  EXPECT_EQ(PlxMakeUniqueFileName(base.chopped(1), QStringLiteral("Subtitle"), QStringLiteral(".ass")),
            base + QStringLiteral("Subtitle_1.ass"));
}

TEST(PlxPaths, CreateEmptyFileMakesMissingFoldersAndNeverTouchesAnExistingFile) {
  const QString base = MakeTestDir(QStringLiteral("empty"));
  const QString path = base + QStringLiteral("a/b/new.txt");
  EXPECT_TRUE(PlxCreateEmptyFile(path));
  EXPECT_TRUE(QFileInfo(path).isFile());
  EXPECT_EQ(QFileInfo(path).size(), 0);
  ASSERT_TRUE(WriteTestFile(base + QStringLiteral("kept.txt"), "content"));
  // False means the file was already there, and its content has to survive the attempt.
  EXPECT_FALSE(PlxCreateEmptyFile(base + QStringLiteral("kept.txt")));
  QFile kept(base + QStringLiteral("kept.txt"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("content"));
  // Backslashes are separators too; a link in the way is never written through.
  QString windowsStyle = base + QStringLiteral("c\\d.txt");
  EXPECT_TRUE(PlxCreateEmptyFile(windowsStyle));
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("c/d.txt")).isFile());
  // The link points to a file that does not exist. A check for existence follows the link and
  // finds nothing, and a plain open for writing would create the target.
  ASSERT_EQ(symlink(QFile::encodeName(base + QStringLiteral("nowhere.txt")).constData(),
                    QFile::encodeName(base + QStringLiteral("link.txt")).constData()),
            0);
  EXPECT_FALSE(PlxCreateEmptyFile(base + QStringLiteral("link.txt")));
  // Had the link been followed, its target would exist now.
  EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("nowhere.txt")));
}

TEST(PlxPaths, ForceFoldersIsFalseForAnExistingFolder) {
  const QString base = MakeTestDir(QStringLiteral("force"));
  EXPECT_TRUE(PlxForceFolders(base + QStringLiteral("x/y/z")));
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("x/y/z")).isDir());
  // True means that folders were created, so a caller cannot take false as a failure without
  // checking whether the folder is there.
  EXPECT_FALSE(PlxForceFolders(base + QStringLiteral("x/y/z")));
  ASSERT_TRUE(WriteTestFile(base + QStringLiteral("file"), ""));
  // A file in the middle of the path cannot hold a subfolder, so the call fails.
  EXPECT_FALSE(PlxForceFolders(base + QStringLiteral("file/sub")));
}

TEST(PlxPaths, DeleteFolderRemovesLinksWithoutFollowingThem) {
  const QString base = MakeTestDir(QStringLiteral("delete"));
  const QString outside = base + QStringLiteral("outside/");
  // This file lies outside the folder to be deleted but can be reached from inside through two
  // links, one to its folder and one to the file itself.
  ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("precious.txt"), "keep me"));
  const QString doomed = base + QStringLiteral("doomed/");
  ASSERT_TRUE(WriteTestFile(doomed + QStringLiteral("a.txt"), "a"));
  ASSERT_TRUE(WriteTestFile(doomed + QStringLiteral("sub/.hidden"), "h"));
  ASSERT_TRUE(WriteTestFile(doomed + QStringLiteral("sub/deeper/b.txt"), "b"));
  ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(doomed + QStringLiteral("sub/link")).constData()), 0);
  ASSERT_EQ(symlink(QFile::encodeName(outside + QStringLiteral("precious.txt")).constData(),
                    QFile::encodeName(doomed + QStringLiteral("filelink")).constData()),
            0);
  // A read-only subfolder is emptied once its rights are cleared.
  ASSERT_EQ(chmod(QFile::encodeName(doomed + QStringLiteral("sub/deeper")).constData(), 0500), 0);

  // With the last argument false the folder is emptied but kept; the same call with true then
  // removes the folder as well.
  EXPECT_TRUE(PlxDeleteFolder(doomed, true, true, false));
  EXPECT_TRUE(QFileInfo(doomed).isDir());
  // Hidden and System are needed because a plain listing leaves out dot files and broken links,
  // and leftovers would go unnoticed.
  EXPECT_TRUE(QDir(doomed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
  EXPECT_TRUE(PlxDeleteFolder(doomed, true, true, true));
  EXPECT_FALSE(QFileInfo::exists(doomed));
  QFile precious(outside + QStringLiteral("precious.txt"));
  ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
  EXPECT_EQ(precious.readAll(), QByteArray("keep me"));

  // A missing folder is done already; a link given as the folder is removed as a link.
  EXPECT_TRUE(PlxDeleteFolder(base + QStringLiteral("missing"), true, true, true));
  ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(base + QStringLiteral("linked")).constData()), 0);
  // Keeping the folder would mean emptying it through the link, so the call refuses. With true it
  // removes the link, and the folder behind it stays complete.
  EXPECT_FALSE(PlxDeleteFolder(base + QStringLiteral("linked"), true, true, false));
  EXPECT_TRUE(PlxDeleteFolder(base + QStringLiteral("linked"), true, true, true));
  // Asks about the link itself, since an existence check would look at its target.
  EXPECT_FALSE(QFileInfo(base + QStringLiteral("linked")).isSymLink());
  EXPECT_TRUE(QFileInfo(outside + QStringLiteral("precious.txt")).isFile());
}

TEST(PlxPaths, SpecialAndTemporaryFoldersEndWithASlashAndExist) {
  const QString appData = PlxGetSpecialFolder(26);
  EXPECT_EQ(appData, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/'));
  // Lies below the test root, so the test does not touch the user's real data folder.
  EXPECT_TRUE(appData.startsWith(TestRootDir()));
  // A number the function does not know falls back to the same folder as 26.
  EXPECT_EQ(PlxGetSpecialFolder(12345), appData);
  const QString documents = PlxGetSpecialFolder(5);
  EXPECT_TRUE(documents.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(documents).isDir());
  // The process's private temporary folder.
  ASSERT_NE(TempManager, nullptr);
  const QString temp = PlxGetTempFolder();
  EXPECT_EQ(temp, TempManager->TempPath());
  // It must differ from the system's temporary folder, which other processes share.
  EXPECT_NE(temp, GetSystemTempDir());
  EXPECT_TRUE(temp.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(temp.startsWith(TestRootDir()));
}
