// 16.16 fixed point, polygons and their filling with a colour or a pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Polygon32.h"

namespace {

// Covers 16.16 fixed-point conversion, then the building, moving and filling of polygons. Pixel
// coordinates go through Fixed into contours, and DrawFill decides by the fill mode which pixels
// they cover. It then combines a colour or pattern pixels with the bitmap, inside its clip
// rectangle. A filler keeps a pointer to its pattern, so the pattern must outlive the fills, and a
// change to it shows in the next fill.
TFixedPoint PolyPt(double X, double Y) { return TFixedPoint(Fixed(X), Fixed(Y)); }

// A rectangle contour, clockwise on screen or, with Reverse, counter-clockwise.
TArrayOfFixedPoint RectContour(double L, double T, double R, double B, bool Reverse = false) {
  // Going down the left side first reverses the direction, which matters only to the winding rule.
  if (Reverse) return {PolyPt(L, T), PolyPt(L, B), PolyPt(R, B), PolyPt(R, T)};
  return {PolyPt(L, T), PolyPt(R, T), PolyPt(R, B), PolyPt(L, B)};
}

TPolygon32 RectPolygon(double L, double T, double R, double B) {
  TPolygon32 polygon;
  polygon.AddPoints(RectContour(L, T, R, B));
  return polygon;
}

// A pattern whose every pixel tells where it lies.
void FillPositional(TBitmap32& B) {
  // Neither product wraps a byte at the sizes used here: column 63 gives 189 and row 47 gives 235.
  // Each pixel's colour is therefore unique within its pattern.
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) B.SetPixel(x, y, Color32(uint8_t(x * 3), uint8_t(y * 5), 7, 255));
}

}  // namespace

TEST(Fixed, RoundsHalvesToEvenSaturatesAndDropsNonFinite) {
  struct Case {
    double Value;
    TFixed Expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The fractions are halves of the smallest step, 1/65536, so 1.5 and 2.5 steps both become 2.
  // Finite values out of range stop at the nearest end, but infinities become 0 like NaN rather
  // than saturating.
  const Case cases[] = {
      {1.0, 65536},
      {-2.5, -163840},
      {0.5 / 65536, 0},
      {1.5 / 65536, 2},
      {2.5 / 65536, 2},
      {-1.5 / 65536, -2},
      {-0.5 / 65536, 0},
      {32767.99998, INT32_MAX},  // 2147483647.0 is the largest value
      {32768.0, INT32_MAX},
      {1e12, INT32_MAX},
      {-32768.0, INT32_MIN},
      {-1e12, INT32_MIN},
      {std::nan(""), 0},
      {inf, 0},
      {-inf, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Fixed(c.Value), c.Expected) << c.Value;
}

TEST(Polygon32, ContoursAreBuiltWithAddAndNewLine) {
  TPolygon32 polygon;
  polygon.NewLine();  // nothing to end yet
  polygon.Add(PolyPt(1, 1));
  polygon.Add(PolyPt(2, 1));
  polygon.NewLine();
  polygon.NewLine();  // a second break starts no empty contour
  polygon.AddPoints({PolyPt(5, 5), PolyPt(6, 7)});
  polygon.NewLine();  // a trailing break leaves no empty contour
  // Asserted because the next lines index both contours.
  ASSERT_EQ(polygon.Points().size(), 2u);
  EXPECT_EQ(polygon.Points()[0], (TArrayOfFixedPoint{PolyPt(1, 1), PolyPt(2, 1)}));
  EXPECT_EQ(polygon.Points()[1], (TArrayOfFixedPoint{PolyPt(5, 5), PolyPt(6, 7)}));
  EXPECT_EQ(polygon.GetBoundingRect(), TFloatRect(1, 1, 6, 7));
  polygon.Clear();
  EXPECT_TRUE(polygon.Points().empty());
  EXPECT_EQ(polygon.GetBoundingRect(), TFloatRect());
}

TEST(Polygon32, AssignCopiesContoursAndEverySetting) {
  TPolygon32 source = RectPolygon(0, 0, 4, 4);
  source.SetClosed(false);
  source.SetFillMode(pfWinding);
  source.SetAntialiased(true);
  source.SetAntialiasMode(am32times);
  // The target starts with a contour of its own, which Assign must replace and not extend.
  TPolygon32 target = RectPolygon(9, 9, 10, 10);
  target.Assign(source);
  EXPECT_EQ(target.Points(), source.Points());
  EXPECT_FALSE(target.Closed());
  EXPECT_EQ(target.FillMode(), pfWinding);
  EXPECT_TRUE(target.Antialiased());
  EXPECT_EQ(target.AntialiasMode(), am32times);
}

TEST(Polygon32, OffsetSaturatesAndTransformMapsEveryPoint) {
  TPolygon32 polygon;
  // The first point lies 10 units from either end of the range, so moving it by a whole pixel,
  // 65536 units, would wrap around without saturation. The second point shows that ordinary ones
  // move exactly.
  polygon.AddPoints({TFixedPoint(INT32_MAX - 10, INT32_MIN + 10), PolyPt(1, 2)});
  polygon.Offset(Fixed(1), Fixed(-1));
  EXPECT_EQ(polygon.Points()[0][0], TFixedPoint(INT32_MAX, INT32_MIN));
  EXPECT_EQ(polygon.Points()[0][1], PolyPt(2, 1));

  TPolygon32 square = RectPolygon(0, 0, 10, 20);
  TAffineTransformation t;
  t.Scale(2, 0.5);
  t.Translate(3, 4);
  square.Transform(t);
  // The scale applies before the translation: x = 10 becomes 10 * 2 + 3 = 23 and y = 20 becomes 20
  // * 0.5 + 4 = 14. In the other order the left edge would be 6, not 3.
  EXPECT_EQ(square.GetBoundingRect(), TFloatRect(3, 4, 23, 14));
}

TEST(Polygon32, SquareWithASquareHoleUnderBothRules) {
  struct Case {
    TPolyFillMode Mode;
    bool HoleReversed;
    bool HoleFilled;
  };
  // The alternate rule counts crossings, which are two inside the hole whatever the direction. The
  // winding rule adds directions up: equal ones give 2 and fill the hole, opposite ones cancel to
  // 0.
  const Case cases[] = {
      {pfAlternate, false, false},
      {pfAlternate, true, false},
      {pfWinding, false, true},  // both contours wind the same way: the hole counts twice
      {pfWinding, true, false},
  };
  for (const Case& c : cases) {
    TBitmap32 b(60, 60);
    b.Clear(0);
    TPolygon32 polygon;
    polygon.AddPoints(RectContour(10, 10, 50, 50));
    polygon.NewLine();
    polygon.AddPoints(RectContour(20, 20, 40, 40, c.HoleReversed));
    polygon.SetFillMode(c.Mode);
    polygon.DrawFill(b, 0xFF102030);
    SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " reversed " << c.HoleReversed);
    EXPECT_EQ(b.Pixel(15, 15), 0xFF102030u);
    EXPECT_EQ(b.Pixel(45, 30), 0xFF102030u);
    EXPECT_EQ(b.Pixel(30, 30), c.HoleFilled ? 0xFF102030u : 0u);
    EXPECT_EQ(b.Pixel(5, 5), 0u);
    EXPECT_EQ(b.Pixel(55, 30), 0u);
  }
}

TEST(Polygon32, AntialiasingGivesPartialCoverageOnlyWhenOn) {
  for (bool antialiased : {true, false}) {
    SCOPED_TRACE(antialiased ? "antialiased" : "aliased");
    TBitmap32 b(30, 30);
    b.Clear(0xFFFFFFFF);
    // Column 10 is half covered; a diagonal edge crosses many pixels at every fraction.
    TPolygon32 polygon;
    polygon.AddPoints(RectContour(2, 2, 10.5, 12));
    polygon.NewLine();
    // Besides the slanted edge, the bottom at 28.3 covers only part of row 28, which adds more
    // partial pixels.
    polygon.AddPoints({PolyPt(2, 15), PolyPt(28, 28.3), PolyPt(2, 28.3)});
    polygon.SetAntialiased(antialiased);
    polygon.DrawFill(b, 0xFF000000);
    int partial = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        // With black on white, red falls from 255 to 0 as coverage grows, so any value strictly
        // between them marks a partly covered pixel.
        const uint32_t red = (b.Pixel(x, y) >> 16) & 0xFF;
        if (red != 0 && red != 255) ++partial;
      }
    if (antialiased) {
      // Coverage from 10 to 10.5 leaves about half of 255, with a tolerance of 3 for the rounding
      // of the coverage.
      EXPECT_NEAR(int((b.Pixel(10, 6) >> 16) & 0xFF), 128, 3);
      EXPECT_GT(partial, 20);
    } else {
      EXPECT_EQ(partial, 0);
    }
    EXPECT_EQ(b.Pixel(5, 6), 0xFF000000u);
    EXPECT_EQ(b.Pixel(11, 6), 0xFFFFFFFFu);
  }
}

TEST(Polygon32, PatternPixelsLieAtTheDestinationsCoordinates) {
  TBitmap32 pattern(64, 48);
  FillPositional(pattern);
  pattern.SetDrawMode(dmBlend);
  TBitmap32 b(80, 60);
  b.Clear(0);
  b.SetCombineMode(cmMerge);
  TBitmapPolygonFiller filler;
  filler.SetPattern(&pattern);
  // The polygon reaches past the pattern's right and bottom edges.
  RectPolygon(5, 7, 75, 55).DrawFill(b, filler);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool covered = x >= 5 && x < 75 && y >= 7 && y < 55;
      // The pattern is anchored at the bitmap's origin, not at the polygon's corner (5, 7), and it
      // does not repeat: covered pixels beyond its 64 x 48 area stay 0.
      const bool onPattern = x < 64 && y < 48;
      ASSERT_EQ(b.Pixel(x, y), covered && onPattern ? pattern.Pixel(x, y) : 0u) << x << "," << y;
    }
}

TEST(Polygon32, FillsCombineWithTheDestinationsMode) {
  // A half-transparent red at full coverage, as a colour and as a pattern pixel.
  constexpr TColor32 red = 0x80FF0000;
  struct Case {
    TCombineMode Mode;
    TColor32 Background;
    TColor32 Expected;
  };
  // Blending half-transparent red onto opaque blue weighs the alphas too: 128 * 128 / 255 + 127
  // gives 191, or 0xBF. Merging keeps an opaque background opaque, at 0xFF. Both leave 0x7F of the
  // blue.
  const Case cases[] = {
      {cmMerge, 0x00000000, red},         // merge onto transparent: the source itself
      {cmMerge, 0x000000FF, red},         // a transparent background's colour does not count
      {cmBlend, 0x000000FF, 0x4080007F},  // blend: the background keeps its weight, alpha FA*FA
      {cmBlend, 0xFF0000FF, 0xBF80007F},
      {cmMerge, 0xFF0000FF, 0xFF80007F},
  };
  TBitmap32 pattern(20, 20);
  pattern.Clear(red);
  pattern.SetDrawMode(dmBlend);
  TBitmapPolygonFiller filler;
  filler.SetPattern(&pattern);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " background " << std::hex << c.Background);
    for (bool withPattern : {false, true}) {
      TBitmap32 b(20, 20);
      b.Clear(c.Background);
      b.SetCombineMode(c.Mode);
      TPolygon32 polygon = RectPolygon(2, 2, 18, 18);
      polygon.SetAntialiased(true);
      if (withPattern) polygon.DrawFill(b, filler);
      else polygon.DrawFill(b, red);
      // Pixel (10, 10) lies well inside the polygon, so antialiasing does not lower its coverage,
      // and the colour and the pattern must agree.
      EXPECT_EQ(b.Pixel(10, 10), c.Expected) << (withPattern ? "pattern" : "colour");
      EXPECT_EQ(b.Pixel(1, 1), c.Background);
    }
  }
}

TEST(Polygon32, PatternMasterAlphaAndOpaqueDrawMode) {
  TBitmap32 pattern(10, 10);
  pattern.Clear(0xFF00FF00);
  TBitmapPolygonFiller filler;
  filler.SetPattern(&pattern);
  TPolygon32 polygon = RectPolygon(0, 0, 10, 10);

  // The pattern's master alpha makes the fill transparent as it makes a drawn bitmap.
  pattern.SetDrawMode(dmBlend);
  pattern.SetMasterAlpha(128);
  TBitmap32 b(10, 10);
  b.Clear(0);
  b.SetCombineMode(cmMerge);
  polygon.DrawFill(b, filler);
  // The pattern's own alpha of 255 scaled by 128 gives 0x80, and merging that onto a transparent
  // bitmap keeps the colour at full strength.
  EXPECT_EQ(b.Pixel(5, 5), 0x8000FF00u);

  // An opaque pattern lays its four bytes on, alpha included.
  pattern.Clear(0x2000FF00);
  pattern.SetDrawMode(dmOpaque);
  b.Clear(0xFFFFFFFF);
  // The bitmap is still in merge mode, so a result free of the white background shows that the
  // opaque draw mode bypasses combining.
  polygon.DrawFill(b, filler);
  EXPECT_EQ(b.Pixel(5, 5), 0x2000FF00u);
}

TEST(Polygon32, FillingStaysInsideTheClipRectangle) {
  TBitmap32 pattern(40, 40);
  FillPositional(pattern);
  pattern.SetDrawMode(dmBlend);
  TBitmapPolygonFiller filler;
  filler.SetPattern(&pattern);
  for (bool withPattern : {false, true}) {
    TBitmap32 b(40, 40);
    b.Clear(0xFF0000FF);
    b.SetClipRect(TRect(10, 12, 30, 25));
    // The polygon passes the bitmap on every side, so the clip alone limits the fill: columns 10
    // to 29 and rows 12 to 24.
    TPolygon32 polygon = RectPolygon(-100, -100, 200, 200);
    polygon.SetAntialiased(true);
    if (withPattern) polygon.DrawFill(b, filler);
    else polygon.DrawFill(b, 0xFFFF0000);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 10 && x < 30 && y >= 12 && y < 25;
        const TColor32 fill = withPattern ? pattern.Pixel(x, y) : 0xFFFF0000u;
        ASSERT_EQ(b.Pixel(x, y), inside ? fill : 0xFF0000FFu) << x << "," << y;
      }
  }
}

TEST(Polygon32, FarAwayOrEmptyOutlinesDrawNothing) {
  TBitmap32 b(20, 20);
  b.Clear(0xFF0000FF);
  TPolygon32 empty;
  empty.DrawFill(b, 0xFFFF0000);
  RectPolygon(-30000, -30000, -29000, -29000).DrawFill(b, 0xFFFF0000);
  TPolygon32 huge;
  // Corners at the ends of the fixed range; the long side crosses the bitmap on x + y = 20.
  huge.AddPoints({TFixedPoint(INT32_MIN, INT32_MIN), PolyPt(32768, -32748), PolyPt(-32748, 32768)});
  huge.SetAntialiased(true);
  huge.DrawFill(b, 0xFFFF0000);
  EXPECT_EQ(b.Pixel(19, 19), 0xFF0000FFu);
  EXPECT_EQ(b.Pixel(1, 1), 0xFFFF0000u);
  // No pattern, or an empty one, draws nothing.
  TBitmap32 c(20, 20);
  c.Clear(0xFF0000FF);
  TBitmapPolygonFiller filler;
  RectPolygon(0, 0, 20, 20).DrawFill(c, filler);
  TBitmap32 none;
  filler.SetPattern(&none);
  RectPolygon(0, 0, 20, 20).DrawFill(c, filler);
  // One check serves both fills, as either of them drawing would have changed this pixel from the
  // background.
  EXPECT_EQ(c.Pixel(10, 10), 0xFF0000FFu);
}
