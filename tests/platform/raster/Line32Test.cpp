// Thick lines: edges, joins, ends, drawing, and the points of an ellipse.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Line32.h"

namespace {

TFixedPoint LinePt(double X, double Y) { return TFixedPoint(Fixed(X), Fixed(Y)); }

TFloatRect Box(const TArrayOfFixedPoint& Contour) { return BoundingRect({Contour}); }

void ExpectBox(const TFloatRect& Actual, double L, double T, double R, double B) {
  EXPECT_NEAR(Actual.Left, L, 0.01);
  EXPECT_NEAR(Actual.Top, T, 0.01);
  EXPECT_NEAR(Actual.Right, R, 0.01);
  EXPECT_NEAR(Actual.Bottom, B, 0.01);
}

// The covered area in pixels of a line drawn black onto a transparent bitmap.
double DrawnArea(const TLine32& Line, double Width) {
  TBitmap32 b(120, 120);
  b.Clear(0);
  b.SetCombineMode(cmMerge);
  Line.Draw(b, Width, 0xFF000000);
  double sum = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) sum += (b.Pixel(x, y) >> 24) / 255.0;
  return sum;
}

const TArrayOfFixedPoint kSquare = {LinePt(10, 10), LinePt(50, 10), LinePt(50, 50), LinePt(10, 50)};

}  // namespace

TEST(Line32, AClosedSquareHasAnOuterAndAnInnerEdge) {
  TLine32 line(jsMitered, esClosed);
  line.SetPoints(kSquare);
  ExpectBox(Box(line.GetOuterEdge(4)), 8, 8, 52, 52);
  ExpectBox(Box(line.GetInnerEdge(4)), 12, 12, 48, 48);
  // A pen wider than the square fills the hole: no inner edge is left.
  EXPECT_TRUE(line.GetInnerEdge(50).empty());
  ExpectBox(Box(line.GetOuterEdge(50)), -15, -15, 75, 75);
}

TEST(Line32, AnOpenSquareHasASingleOutline) {
  TLine32 line(jsMitered, esButt);
  line.SetPoints(kSquare);
  // Butt ends cut the line off at its first and last points (x = 10).
  ExpectBox(Box(line.GetOuterEdge(4)), 10, 8, 52, 52);
  EXPECT_TRUE(line.GetInnerEdge(4).empty());
  // Filling the outline gives the drawn line: three sides of the square, no band along the fourth.
  TPolygon32 outline;
  outline.AddPoints(line.GetOuterEdge(4));
  TBitmap32 b(60, 60);
  b.Clear(0);
  outline.DrawFill(b, 0xFF000000);
  EXPECT_EQ(b.Pixel(30, 10), 0xFF000000u);
  EXPECT_EQ(b.Pixel(50, 30), 0xFF000000u);
  EXPECT_EQ(b.Pixel(30, 50), 0xFF000000u);
  EXPECT_EQ(b.Pixel(10, 30), 0u);
  EXPECT_EQ(b.Pixel(30, 30), 0u);
}

TEST(Line32, JoinsAtARightAngleGrowBevelRoundMiter) {
  const TArrayOfFixedPoint corner = {LinePt(20, 90), LinePt(20, 20), LinePt(90, 20)};
  double area[3];
  for (TJoinStyle join : {jsBevelled, jsRounded, jsMitered}) {
    TLine32 line(join, esButt);
    line.SetPoints(corner);
    area[join] = DrawnArea(line, 16);
  }
  // The miter adds the full corner square (8 x 8), the bevel half of it, the round join a quarter circle.
  EXPECT_LT(area[jsBevelled], area[jsRounded]);
  EXPECT_LT(area[jsRounded], area[jsMitered]);
  EXPECT_NEAR(area[jsMitered] - area[jsBevelled], 32, 2);
  EXPECT_NEAR(area[jsRounded] - area[jsBevelled], 64 * M_PI / 4 - 32, 2);
}

TEST(Line32, EndsGrowButtRoundSquare) {
  double area[3];
  for (TEndStyle end : {esButt, esSquared, esRounded}) {
    TLine32 line(jsBevelled, end);
    line.SetPoints(TArrayOfFixedPoint{LinePt(30, 60), LinePt(90, 60)});
    area[end] = DrawnArea(line, 10);
  }
  EXPECT_NEAR(area[esButt], 600, 1);
  EXPECT_NEAR(area[esRounded], 600 + 25 * M_PI, 2);
  EXPECT_NEAR(area[esSquared], 700, 1);
}

TEST(Line32, NoOutlineWithoutTwoPointsOrAPositiveWidth) {
  struct Case {
    TArrayOfFixedPoint Points;
    double Width;
  };
  const Case cases[] = {
      {{}, 5},
      {{LinePt(20, 20)}, 5},
      {{LinePt(20, 20), LinePt(40, 40)}, 0},
      {{LinePt(20, 20), LinePt(40, 40)}, -3},
      {{LinePt(20, 20), LinePt(40, 40)}, std::nan("")},
      {{LinePt(20, 20), LinePt(40, 40)}, INFINITY},
  };
  for (const Case& c : cases) {
    for (TEndStyle end : {esButt, esClosed}) {
      TLine32 line(jsRounded, end);
      line.SetPoints(c.Points);
      SCOPED_TRACE(testing::Message() << c.Points.size() << " points, width " << c.Width);
      EXPECT_TRUE(line.GetOuterEdge(c.Width).empty());
      EXPECT_TRUE(line.GetInnerEdge(c.Width).empty());
      EXPECT_EQ(DrawnArea(line, c.Width), 0);
    }
  }
}

TEST(Line32, AHugePenCoversTheWholeBitmap) {
  TLine32 line(jsMitered, esSquared);
  line.SetPoints(TArrayOfFixedPoint{LinePt(-30000, 60), LinePt(30000, 60)});
  TBitmap32 b(120, 120);
  b.Clear(0);
  line.Draw(b, 1e9, 0xFF336699);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF336699u);
  EXPECT_EQ(b.Pixel(119, 119), 0xFF336699u);
}

TEST(Line32, DrawsWithAPatternAndInsideTheClip) {
  TBitmap32 pattern(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) pattern.SetPixel(x, y, Color32(uint8_t(4 * x), uint8_t(4 * y), 9));
  pattern.SetDrawMode(dmBlend);
  TBitmapPolygonFiller filler;
  filler.SetPattern(&pattern);
  TBitmap32 b(60, 60);
  b.Clear(0xFF000000);
  b.SetClipRect(TRect(0, 0, 30, 60));
  TLine32 line(jsMitered, esClosed);
  line.SetPoints(kSquare);
  line.Draw(b, 6, filler);
  EXPECT_EQ(b.Pixel(10, 30), pattern.Pixel(10, 30));
  EXPECT_EQ(b.Pixel(20, 10), pattern.Pixel(20, 10));
  EXPECT_EQ(b.Pixel(50, 30), 0xFF000000u);  // outside the clip
  EXPECT_EQ(b.Pixel(25, 30), 0xFF000000u);  // inside the square, off the line
}

TEST(Line32, EllipsePointsLieOnTheEllipseClockwiseAndDenseEnough) {
  const TFloatRect rect(10, 20, 110, 60);
  const TArrayOfFloatPoint points = GetEllipsePoints(rect);
  ASSERT_GE(points.size(), 8u);
  EXPECT_NEAR(points[0].X, 110, 1e-3);
  EXPECT_NEAR(points[0].Y, 40, 1e-3);
  double turn = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TFloatPoint& p = points[i];
    const TFloatPoint& q = points[(i + 1) % points.size()];
    const double u = (p.X - 60) / 50, v = (p.Y - 40) / 20;
    EXPECT_NEAR(u * u + v * v, 1, 1e-4);
    // Chords stay close to the curve: the midpoint of each lies within a quarter pixel of it.
    const double mu = ((p.X + q.X) / 2 - 60) / 50, mv = ((p.Y + q.Y) / 2 - 40) / 20;
    EXPECT_GT(std::sqrt(mu * mu + mv * mv), 1 - 0.25 / 20);
    turn += (p.X - 60) * (q.Y - 40) - (q.X - 60) * (p.Y - 40);
  }
  EXPECT_GT(turn, 0);  // y points down: a positive sum is clockwise on screen
  EXPECT_TRUE(GetEllipsePoints(TFloatRect(10, 10, 10, 40)).empty());
  EXPECT_TRUE(GetEllipsePoints(TFloatRect(10, 10, 5, 40)).empty());
  EXPECT_EQ(GetEllipsePoints(TFloatRect(0, 0, 0.1f, 0.1f)).size(), 8u);
}
