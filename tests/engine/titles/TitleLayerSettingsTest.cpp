// The title editor's page values and layer properties: transparency, shadow bars, outline width and
// the shape kinds' values, each way with the layer's clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/titles/TitleLayerSettings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(TitleLayerSettings, TransparencyBarBothWays) {
  struct Row {
    double Transparent;
    int32_t Bar;
  };
  // A half goes to the even neighbour.
  const Row Rows[] = {{0, 0}, {1, 100}, {0.25, 25}, {0.125, 12}, {0.135, 14}, {0.005, 0}, {0.015, 2}};
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Transparent);
    EXPECT_EQ(AlphaBarOfTransparent(R.Transparent), R.Bar);
  }
  EXPECT_DOUBLE_EQ(TransparentOfAlphaBar(37), 0.37);
  EXPECT_DOUBLE_EQ(TransparentOfAlphaBar(100), 1.0);
}

TEST(TitleLayerSettings, ShadowBarsBothWays) {
  struct Row {
    TTitleShadowBars Bars;
    TTitleShadowValues Values;
  };
  // Angle 90 is pi / 2, strength 100 a transparency of 0, size 200 is 0.2, smoothness 100 is 0.1.
  const Row Rows[] = {
      {{90, 200, 100, 100, true}, {kPi / 2, 0.2, 0, 0.1}},
      {{0, 0, 0, 0, true}, {0, 0, 1, 0}},
      {{360, 20, 50, 10, true}, {2 * kPi, 0.02, 0.5, 0.01}},
      {{180, 100, 30, 50, true}, {kPi, 0.1, 0.7, 0.05}},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Bars.Angle);
    const TTitleShadowValues V = ShadowOfBars(R.Bars, 100);
    EXPECT_NEAR(V.Angle, R.Values.Angle, 1e-9);
    EXPECT_NEAR(V.Size, R.Values.Size, 1e-9);
    EXPECT_NEAR(V.Transparent, R.Values.Transparent, 1e-9);
    EXPECT_NEAR(V.Smooth, R.Values.Smooth, 1e-9);
    const TTitleShadowBars B = ShadowBarsOf(R.Values, true, 100);
    EXPECT_EQ(B.Angle, R.Bars.Angle);
    EXPECT_EQ(B.Size, R.Bars.Size);
    EXPECT_EQ(B.Strength, R.Bars.Strength);
    EXPECT_EQ(B.Smooth, R.Bars.Smooth);
    EXPECT_TRUE(B.HasSize);
  }
  // An absolute shadow leaves the size bar where it stands.
  const TTitleShadowBars Abs = ShadowBarsOf({0, 12.5, 0, 0}, false, 100);
  EXPECT_FALSE(Abs.HasSize);
  // The smoothness follows the bar's own maximum; a maximum of 0 divides by 1.
  EXPECT_NEAR(ShadowOfBars({0, 0, 0, 25, true}, 50).Smooth, 0.05, 1e-9);
  EXPECT_EQ(ShadowBarsOf({0, 0, 0, 0.05}, true, 50).Smooth, 25);
  EXPECT_TRUE(std::isfinite(ShadowOfBars({0, 0, 0, 10, true}, 0).Smooth));
}

TEST(TitleLayerSettings, OutlineWidthWithItsDivisor) {
  struct Row {
    int32_t Position, Max, Tag;
    bool Relative;
    double Width;
  };
  const Row Rows[] = {
      {50, 100, 10, true, 0.05},   // relative: position / max / t
      {100, 100, 10, true, 0.1},   // a full bar is 0.1
      {50, 100, 10, false, 50},    // absolute: document units
      {50, 100, 0, true, 0.5},     // t below 1 counts as 1
      {50, 100, -3, true, 0.5},
      {0, 100, 10, true, 0},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Position * 1000 + R.Tag);
    EXPECT_NEAR(OutlineWidthOfBar(R.Position, R.Max, R.Tag, R.Relative), R.Width, 1e-9);
    if (R.Relative) {
      EXPECT_EQ(OutlineBarOfWidth(R.Width, R.Max, R.Tag), R.Position);
    }
  }
  EXPECT_EQ(OutlineBarOfWidth(0.0125, 100, 10), 12);  // 12.5: the even neighbour
}

TEST(TitleLayerSettings, AbsoluteOutlineOverTheTextHeight) {
  struct Row {
    double Width, Height;
    bool Converts;
    double Relative;
  };
  const double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const Row Rows[] = {
      {5, 100, true, 0.05},
      {0, 40, true, 0},
      {5, 0, false, 0},      // a zero height keeps the width and its flag
      {5, -0.0, false, 0},
      {5, Inf, false, 0},
      {5, NaN, false, 0},
      {Inf, 10, false, 0},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Height);
    const std::optional<double> W = RelativeOutlineWidth(R.Width, R.Height);
    EXPECT_EQ(W.has_value(), R.Converts);
    if (W) {
      EXPECT_NEAR(*W, R.Relative, 1e-12);
    }
  }
}

TEST(TitleLayerSettings, ShapeValuesBothWaysWithTheLayersClamps) {
  struct Row {
    TTitleShapeValue Kind;
    int32_t BarMax;
    double Position;   // the control's position
    double Value;      // what the layer gets
    int32_t Back;      // the position the value shows as
  };
  const Row Rows[] = {
      {tsvArrowSize, 100, 40, 0.4, 40},
      {tsvArrowSize, 100, 100, 1, 100},
      {tsvArrowSlope, 50, -50, -0.5, -50},      // arrow slope -50 gives -0.5
      {tsvArrowSlope, 50, 25, 0.25, 25},
      {tsvRectRadius, 50, 50, 0.5, 50},
      {tsvRectRadius, 50, 10, 0.1, 10},
      {tsvStarBeamCount, 1, 2, 3, 3},            // a beam count typed as 2 is stored as 3
      {tsvStarBeamCount, 1, 1001, 1000, 1000},
      {tsvStarBeamCount, 1, 7.5, 8, 8},          // rounded, a half to the even one
      {tsvStarBeamSize, 99, 1, 0.01, 1},
      {tsvStarBeamSize, 99, 99, 0.99, 99},
      {tsvStarBeamSize, 99, 0, 0.01, 1},         // below the layer's range
      {tsvParallelogramSlope, 100, 30, 0.3, 30},
      {tsvTrapezeSlopeLeft, 100, -100, -1, -100},  // left trapeze slope -100 gives -1
      {tsvTrapezeSlopeRight, 100, 100, 1, 100},
      {tsvArcThickness, 99, 50, 0.5, 50},
      {tsvArcThickness, 99, 100, 0.99, 99},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(int(R.Kind) * 10000 + int(R.Position));
    const double V = ShapeValueOfBar(R.Kind, R.Position, R.BarMax);
    EXPECT_NEAR(V, R.Value, 1e-9);
    EXPECT_EQ(ShapeBarOfValue(R.Kind, V, R.BarMax), R.Back);
    const TTitleShapeValueRange Range = ShapeValueRange(R.Kind);
    EXPECT_GE(V, Range.ValueMin);
    EXPECT_LE(V, Range.ValueMax);
  }
}


}  // namespace
