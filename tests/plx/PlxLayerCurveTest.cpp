// The curve layer: its modes, its "Cluster" text, point moves with their undo, and a vertex drag.
#include <gtest/gtest.h>

#include "platform/raster/Polygon32.h"
#include "plx/PlxLayerTestClasses.h"
#include "plx/PlxStroke.h"
#include "plx/PlxXml.h"
#include "support/TestSupport.h"

namespace {

// The points zigzag, 10 apart in X with Y alternating between 20 and 35: a count of 3 from 5 gives
// (5, 20), (15, 35), (25, 20). No three neighbours lie on a line, so a curve through them has to
// bend.
TArrayOfFixedPoint CurveTestLine(int Count, float X0) {
  TArrayOfFloatPoint points;
  for (int i = 0; i < Count; ++i) points.push_back(TFloatPoint(X0 + 10.0f * i, 20.0f + 15.0f * (i % 2)));
  return FixedPoints(points);
}

}  // namespace

// Shows the curve its layer strokes.
class TTestCurveLayer : public TPlxLayerCurve {
  PLX_OBJECT_CLASS(TTestCurveLayer)

public:
  // Builds on a copy, so the layer's own control points are still there to compare with the
  // result.
  TPolygon32 Built() {
    TPolygon32 t;
    t.Assign(*Polygon());
    BuildCurve(t, Location(), Client());
    return t;
  }
};

class PlxLayerCurveTest : public PlxLayerTest {
protected:
  // The mode tests use the default type for its Built(); the text test asks for TPlxLayerCurve
  // itself, the class it then loads into.
  template <class T = TTestCurveLayer>
  T* Curve(const std::vector<int>& Counts) {
    auto* layer = AddLayer<T>(TFloatRect(0, 0, 100, 60));
    float x = 5;
    for (int n : Counts) {
      layer->Polygon()->Points().push_back(CurveTestLine(n, x));
      // The next cluster starts 10 past the last point of the one before: with counts {4, 4} the
      // first spans X 5 to 35 and the second 45 to 75.
      x += 10.0f * static_cast<float>(n);
    }
    return layer;
  }
};

TEST_F(PlxLayerCurveTest, ClustersJoinInEveryCurveModeButTheFlatOne) {
  struct Case {
    TPlxLayerCurveMode Mode;
    std::vector<int> Counts;
    size_t Contours;
  };
  // Counts that fit a mode leave one joined contour, while the flat mode keeps both clusters. A
  // cubic Bezier needs one point and then three per segment: 4 and 7 fit, 5 does not, and then
  // nothing is built or drawn.
  const Case cases[] = {{lcm_Flat, {4, 4}, 2},          {lcm_CubicBezier, {4, 7}, 1},
                        {lcm_CubicBezier, {5}, 0},        {lcm_CubicSpline, {6, 4}, 1},
                        {lcm_QuadraticBezier, {3, 5}, 1}, {lcm_QuadraticSpline, {3, 4}, 1}};
  for (const Case& c : cases) {
    auto* layer = Curve(c.Counts);
    layer->SetMode(c.Mode);
    auto* copy = TPlxLayerCurve::Create(Page);
    copy->Assign(layer);
    EXPECT_EQ(copy->Mode(), c.Mode);
    EXPECT_EQ(copy->Polygon()->Points(), layer->Polygon()->Points());
    const TPolygon32 built = layer->Built();
    size_t contours = 0;
    // Counts filled contours only, so a rejected curve gives 0 whether the build leaves no contour
    // or an empty one.
    for (const auto& contour : built.Points()) contours += contour.empty() ? 0 : 1;
    EXPECT_EQ(contours, c.Contours) << int(c.Mode);
    if (c.Mode != lcm_Flat && contours == 1) {
      const auto& p = built.Points()[0];
      EXPECT_EQ(p.front(), layer->Polygon()->Points()[0].front()) << "the curve starts at the first point";
      EXPECT_GT(p.size(), layer->Polygon()->Points()[0].size());
    }
    layer->SetClient(TFloatRect(0, 0, 90, 50));
    bool drawn = false;
    // One pixel with any alpha is enough to count as drawn; the {5} case must leave the whole
    // buffer transparent.
    for (int32_t y = 0; y < layer->Buffer()->Height() && !drawn; ++y)
      for (int32_t x = 0; x < layer->Buffer()->Width() && !drawn; ++x) drawn = (layer->Buffer()->Pixel(x, y) >> 24) != 0;
    EXPECT_EQ(drawn, c.Contours > 0) << int(c.Mode);
  }
}

TEST_F(PlxLayerCurveTest, ClusterTextRoundTripsUnderACommaLocale) {
  // The decimal sign here is a comma, so text formatted by the C locale would hold "12,25" and
  // miss the check for "12.25;".
  TScopedNumericLocale locale("ru_RU.UTF-8");
  auto* layer = Curve<TPlxLayerCurve>({3, 4});
  // 12.25 is exact in 16.16 fixed point (802816 / 65536), so the loaded points can be compared for
  // equality.
  layer->Polygon()->Points()[0][1] = TFixedPoint(CurveTestLine(1, 12.25f)[0]);
  layer->SetMode(lcm_QuadraticSpline);
  QString text;
  ASSERT_TRUE(layer->SaveToString(text));
  EXPECT_TRUE(text.contains(QStringLiteral("12.25;"))) << text.toStdString();
  auto* loaded = TPlxLayerCurve::Create(Page);
  ASSERT_TRUE(loaded->LoadFromString(text));
  EXPECT_EQ(loaded->Mode(), lcm_QuadraticSpline);
  ASSERT_EQ(loaded->Polygon()->Points().size(), 2u);
  EXPECT_EQ(loaded->Polygon()->Points()[0], layer->Polygon()->Points()[0]);
  EXPECT_EQ(loaded->Polygon()->Points()[1], layer->Polygon()->Points()[1]);

  struct Case {
    const char* Text;
    size_t Points;
  };
  // Two values make a point. An odd count gives no points at all, a comma is read as a decimal
  // sign, an unreadable number becomes 0 and a huge one stops at the end of the fixed range.
  const Case cases[] = {{"1;2;3;", 0}, {"1,5;2;3;4;", 2}, {"x;2;", 1}, {"", 0}, {"1e30;-1e30;", 1}};
  for (const Case& c : cases) {
    const TArrayOfFixedPoint points = PlxCurveClusterPoints(QString::fromLatin1(c.Text));
    EXPECT_EQ(points.size(), c.Points) << c.Text;
  }
  // 1.5 x 65536 = 98304.
  EXPECT_EQ(PlxCurveClusterPoints(QStringLiteral("1,5;2;"))[0].X, 98304);
  EXPECT_EQ(PlxCurveClusterPoints(QStringLiteral("x;2;"))[0].X, 0);
  EXPECT_EQ(PlxCurveClusterPoints(QStringLiteral("1e30;-1e30;"))[0].X, INT32_MAX);
}

TEST_F(PlxLayerCurveTest, MovingPointsAndTheirUndo) {
  // Seven points are two cubic segments: 0, 3 and 6 lie on the curve, the others are handles.
  auto* layer = Curve({7});
  layer->SetMode(lcm_CubicBezier);
  const TArrayOfFixedPoint before = layer->Polygon()->Points()[0];
  StartHistory();
  layer->MovePoint(0, 3, FloatPoint(before[3]));
  EXPECT_EQ(History.Count(), 0) << "a move to its own place records nothing";
  layer->MovePoint(0, 3, TFloatPoint(FloatPoint(before[3]).X + 2, FloatPoint(before[3]).Y + 1));
  const auto& after = layer->Polygon()->Points()[0];
  // Moving point 3 by (2, 1) takes its handles 2 and 4 along by the same offset; 65536 is one
  // unit.
  for (int i : {2, 3, 4}) {
    EXPECT_EQ(after[i].X, before[i].X + 2 * 65536) << i;
    EXPECT_EQ(after[i].Y, before[i].Y + 65536) << i;
  }
  EXPECT_EQ(after[1], before[1]);
  layer->MovePoint(0, 4, TFloatPoint(0, 0));
  EXPECT_EQ(layer->Polygon()->Points()[0][5], after[5]) << "a handle moves alone";
  // Index 7 is one past the last point. These calls and the two for absent clusters must change
  // and record nothing, so the history holds just the two real moves.
  for (int32_t bad : {-1, 7, 99}) layer->MovePoint(0, bad, TFloatPoint(1, 1));
  layer->MovePoint(3, 0, TFloatPoint(1, 1));
  layer->MovePoints(5, TFloatPoint(1, 1));
  EXPECT_EQ(History.Count(), 2);
  History.Undo();
  History.Undo();
  EXPECT_EQ(layer->Polygon()->Points()[0], before);

  // An index of -1 moves every cluster by plus the offset. The call for cluster 0 then subtracts
  // it, which brings X back to where it began.
  layer->MovePoints(-1, TFloatPoint(3, 0));
  EXPECT_EQ(layer->Polygon()->Points()[0][0].X, before[0].X + 3 * 65536);
  layer->MovePoints(0, TFloatPoint(3, 0));
  EXPECT_EQ(layer->Polygon()->Points()[0][0].X, before[0].X) << "one cluster moves by minus the offset";
  // The points already equal the start here, so both steps count: the first undo puts them 3 to
  // the right again, the second brings them back.
  History.Undo();
  History.Undo();
  EXPECT_EQ(layer->Polygon()->Points()[0], before);
}

TEST_F(PlxLayerCurveTest, OneUndoRestoresAWholeVertexDrag) {
  auto* layer = Curve({4});
  layer->SetPosition(layer->Position());
  View.SelectLayer(layer, false);
  layer->SetDragMode(ldm_Polygon);
  const TArrayOfFixedPoint before = layer->Polygon()->Points()[0];
  // Started after the selection and the drag mode are set, so that the drag is all the history can
  // hold.
  StartHistory();
  // The mouse calls take screen positions, so the press has to land on the converted place of
  // point 1 to grab it.
  const TFloatPoint v = layer->ViewToScreen(FloatPoint(before[1]), false);
  layer->MouseDown(mbLeft, {}, v);
  // Three moves, by (2, 1), (4, 2) and (6, 3), and a release at the last place must end up as one
  // undo step.
  for (int i = 1; i <= 3; ++i) layer->MouseMove({}, TFloatPoint(v.X + 2.0f * i, v.Y + 1.0f * i));
  layer->MouseUp(mbLeft, {}, TFloatPoint(v.X + 6, v.Y + 3));
  EXPECT_NE(layer->Polygon()->Points()[0][1], before[1]);
  EXPECT_EQ(layer->Polygon()->Points()[0][0], before[0]);
  EXPECT_EQ(History.Count(), 1);
  History.Undo();
  EXPECT_EQ(layer->Polygon()->Points()[0], before);
}
