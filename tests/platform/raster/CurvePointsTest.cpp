// Bézier and spline point generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/raster/CurvePoints.h"

namespace {

// Checks the four curve generators on small sets of control points: which counts they accept, that
// the ends and joints come out exactly, and how closely the points follow the curve. The helpers
// build control points from plain numbers and search a result for one exact point. Splines are
// checked partly against the Bézier generators, since a spline of the smallest size must give the
// same points as the Bézier with the same control points.
TFixedPoint P(double X, double Y) { return TFixedPoint(Fixed(X), Fixed(Y)); }

TArrayOfFixedPoint Points(size_t Count) {
  TArrayOfFixedPoint result;
  // Points lie 10 apart in x and zigzag between y = 0 and y = 40, so neighbouring pieces are not
  // in one line. A count of 0 gives an empty array.
  for (size_t i = 0; i < Count; ++i) result.push_back(P(10.0 * i, i % 2 ? 40 : 0));
  return result;
}

// The comparison has no tolerance, so a joint must be generated to the last fixed-point bit.
bool Contains(const TArrayOfFixedPoint& Points, const TFixedPoint& Point) {
  return std::find(Points.begin(), Points.end(), Point) != Points.end();
}

}  // namespace

TEST(CurvePoints, CountsThatDoNotFitGiveNoPoints) {
  using TGenerator = std::function<TArrayOfFixedPoint(const TArrayOfFixedPoint&)>;
  struct Case {
    const char* Name;
    TGenerator Generator;
    // In these lists a cubic Bézier takes 3k + 1 points from 4 up, a cubic spline an even count
    // from 4, a quadratic Bézier an odd count from 3 and a quadratic spline 3 or more.
    std::vector<size_t> Fitting, NotFitting;
  };
  const Case cases[] = {
      {"cubic Bezier", GetCBezierPoints, {4, 7, 10}, {0, 1, 2, 3, 5, 6, 8}},
      {"cubic spline", GetCSplinePoints, {4, 6, 8}, {0, 1, 2, 3, 5, 7}},
      {"quadratic Bezier", GetQBezierPoints, {3, 5, 7}, {0, 1, 2, 4, 6}},
      {"quadratic spline", GetQSplinePoints, {3, 4, 5}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (size_t n : c.Fitting) {
      const TArrayOfFixedPoint out = c.Generator(Points(n));
      // This has to stop the test on failure, because front() and back() of an empty array are
      // undefined.
      ASSERT_GE(out.size(), 2u) << n;
      EXPECT_EQ(out.front(), Points(n).front()) << n;
      EXPECT_EQ(out.back(), Points(n).back()) << n;
    }
    for (size_t n : c.NotFitting) EXPECT_TRUE(c.Generator(Points(n)).empty()) << n;
  }
}

// The inner control points lie on the line between the ends, so there is nothing to subdivide and
// just the two ends come back.
TEST(CurvePoints, AFlatPieceIsOneStep) {
  EXPECT_EQ(GetCBezierPoints({P(0, 0), P(1, 0), P(2, 0), P(3, 0)}), (TArrayOfFixedPoint{P(0, 0), P(3, 0)}));
  EXPECT_EQ(GetQBezierPoints({P(0, 0), P(5, 5), P(10, 10)}), (TArrayOfFixedPoint{P(0, 0), P(10, 10)}));
}

TEST(CurvePoints, QuadraticPointsLieOnTheCurveAndStayClose) {
  // x = 100 t, y = 200 t (1 - t).
  const TArrayOfFixedPoint out = GetQBezierPoints({P(0, 0), P(50, 100), P(100, 0)});
  ASSERT_GT(out.size(), 8u);
  for (size_t i = 0; i < out.size(); ++i) {
    const double x = out[i].X / 65536.0, y = out[i].Y / 65536.0;
    // With t = x / 100 the height becomes 2x(1 - x / 100), for example 50 at x = 50. The tolerance
    // is between six and seven fixed-point steps of 1/65536.
    EXPECT_NEAR(y, 2 * x * (1 - x / 100), 1e-4) << i;
    if (i > 0) {
      // Strictly rising x also rules out a point given twice.
      EXPECT_GT(out[i].X, out[i - 1].X);
      EXPECT_LT(x - out[i - 1].X / 65536.0, 20);
    }
  }
}

TEST(CurvePoints, SegmentsMeetAtTheirJoints) {
  // Two cubic segments meet at point 3.
  const TArrayOfFixedPoint cubic = {P(0, 0),   P(10, 40), P(30, 40), P(40, 0),
                                    P(50, -40), P(70, -40), P(80, 0)};
  EXPECT_TRUE(Contains(GetCBezierPoints(cubic), P(40, 0)));
  // A spline of four points is one cubic segment; of six, two meeting at the midpoint of p2 and p3.
  const TArrayOfFixedPoint four = {P(0, 0), P(10, 40), P(30, 40), P(40, 0)};
  EXPECT_EQ(GetCSplinePoints(four), GetCBezierPoints(four));
  const TArrayOfFixedPoint six = {P(0, 0), P(10, 40), P(30, 40), P(50, 0), P(60, -30), P(80, 0)};
  // The midpoint of (30, 40) and (50, 0) is (40, 20), which is not a control point itself.
  EXPECT_TRUE(Contains(GetCSplinePoints(six), P(40, 20)));
  // A quadratic spline of three points is one segment; of four, two meeting between p1 and p2.
  const TArrayOfFixedPoint three = {P(0, 0), P(20, 40), P(40, 0)};
  EXPECT_EQ(GetQSplinePoints(three), GetQBezierPoints(three));
  const TArrayOfFixedPoint q4 = {P(0, 0), P(20, 40), P(40, 0), P(60, 30)};
  const TArrayOfFixedPoint spline = GetQSplinePoints(q4);
  // Halfway between (20, 40) and (40, 0).
  EXPECT_TRUE(Contains(spline, P(30, 20)));
  EXPECT_EQ(spline.back(), P(60, 30));
}

TEST(CurvePoints, FarApartPointsStillFinish) {
  // The coordinates differ by up to 2^32 - 1, more than a signed 32-bit difference can hold, so
  // this covers both the arithmetic and the end of the subdivision.
  const TArrayOfFixedPoint out =
      GetCBezierPoints({TFixedPoint(INT32_MIN, INT32_MIN), TFixedPoint(INT32_MAX, INT32_MIN),
                        TFixedPoint(INT32_MIN, INT32_MAX), TFixedPoint(INT32_MAX, INT32_MAX)});
  EXPECT_GT(out.size(), 100u);
  EXPECT_EQ(out.back(), TFixedPoint(INT32_MAX, INT32_MAX));
}
