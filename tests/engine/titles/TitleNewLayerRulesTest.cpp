// The title editor's rules for new layers, the fit of a typed text into the page and where a dropped
// text style lands, without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/titles/TitleLayerSettings.h"

namespace {

// Compares edge by edge with a small tolerance, because the coordinates are floats and pass
// through scaling.
void ExpectNewLayerRect(const TFloatRect& A, const TFloatRect& B) {
  EXPECT_NEAR(A.Left, B.Left, 1e-3);
  EXPECT_NEAR(A.Top, B.Top, 1e-3);
  EXPECT_NEAR(A.Right, B.Right, 1e-3);
  EXPECT_NEAR(A.Bottom, B.Bottom, 1e-3);
}

}  // namespace

// Each row lists which defaults a kind switches on and their flags; values that don't vary by kind
// are checked in the loop. The text and picture rows carry tskArrow because the call takes a shape
// for any kind.
TEST(TitleNewLayerRules, DefaultsOfEachKind) {
  struct Row {
    TTitleNewLayerKind Kind;
    TTitleShapeKind Shape;
    bool FirstPage, Rec, ShadowSize, Contour, Stroke, Absolute, HitAlpha, Red;
    int Prop;
  };
  const Row Rows[] = {
      {tnlText, tskArrow, true, true, true, false, true, false, false, false, 1},
      {tnlPicture, tskArrow, false, false, false, true, false, false, true, false, -1},
      {tnlShape, tskArrow, false, false, true, false, true, true, false, true, 0},
      {tnlShape, tskRectangle, false, false, true, false, true, true, false, true, 0},
      {tnlShape, tskStar, false, false, true, false, true, true, false, true, 0},
      {tnlShape, tskCircle, false, false, true, false, true, true, false, true, 1},
      {tnlShape, tskSemicircle, false, false, true, false, true, true, false, true, 1},
      {tnlShape, tskArc, false, false, true, false, true, true, false, true, 0},
  };
  for (const Row& R : Rows) {
    // The label shown on failure is the kind times 10 plus the shape, both as enum numbers.
    SCOPED_TRACE(int(R.Kind) * 10 + int(R.Shape));
    const TTitleNewLayerDefaults D = TitleNewLayerDefaults(R.Kind, R.Shape, 100, 10);
    EXPECT_EQ(D.FirstPage, R.FirstPage);
    EXPECT_EQ(D.CreateRec, R.Rec);
    EXPECT_EQ(D.SetShadowSize, R.ShadowSize);
    if (D.SetShadowSize) {
      // This is the length of the offset checked below: 0.05 squared twice is 0.005, whose root is
      // about 0.0707. Changing the offset means changing this size too.
      EXPECT_NEAR(D.ShadowSize, std::sqrt(0.005), 1e-9);
    }
    EXPECT_FLOAT_EQ(D.ShadowOffset.X, 0.05f);
    EXPECT_FLOAT_EQ(D.ShadowOffset.Y, 0.05f);
    EXPECT_DOUBLE_EQ(D.ShadowSmooth, 0.04);
    EXPECT_EQ(D.SetContour, R.Contour);
    EXPECT_EQ(D.SetStrokeWidth, R.Stroke);
    EXPECT_EQ(D.StrokeAbsolute, R.Absolute);
    if (D.SetStrokeWidth) {
      EXPECT_NEAR(D.StrokeWidth, 0.002, 1e-12);
    }
    EXPECT_EQ(D.HitAlpha, R.HitAlpha);
    EXPECT_EQ(D.SolidRedFill, R.Red);
    EXPECT_EQ(D.Prop, R.Prop);
  }
}

// The rows fit a bar position of 2 divided by the maximum and then by the tag: 2 / 100 / 10 =
// 0.002, and 2 / 50 / 2 = 0.02. Tags 0 and -3 divide by 1, and a maximum of 0 gives a width of 0
// instead of a division by zero.
TEST(TitleNewLayerRules, OutlineWidthTakesATagBelowOneAsOne) {
  const struct {
    int Max, Tag;
    double Width;
  } Rows[] = {{100, 10, 0.002}, {100, 0, 0.02}, {100, -3, 0.02}, {50, 2, 0.02}, {0, 10, 0}};
  for (const auto& R : Rows) EXPECT_NEAR(TitleNewOutlineWidth(R.Max, R.Tag), R.Width, 1e-12) << R.Max << " " << R.Tag;
}

TEST(TitleNewLayerRules, ShapePlaceAfterTheDefaultPlace) {
  // The default place on a 16:9 page: 0.3 of 960 x 540 centred.
  const TFloatRect R(336, 189, 624, 351);
  // The left top corner stays put in each case. The star takes its width from the height, 351 -
  // 189 = 162; the circle takes its height from the width, 624 - 336 = 288; the semicircle takes
  // half that width, 144.
  ExpectNewLayerRect(TitleNewShapeRect(tskStar, R), TFloatRect(336, 189, 336 + 162, 351));
  ExpectNewLayerRect(TitleNewShapeRect(tskCircle, R), TFloatRect(336, 189, 624, 189 + 288));
  ExpectNewLayerRect(TitleNewShapeRect(tskSemicircle, R), TFloatRect(336, 189, 624, 189 + 144));
  for (TTitleShapeKind K : {tskArrow, tskRectangle, tskParallelogram, tskTrapeze, tskRhombus, tskArc})
    ExpectNewLayerRect(TitleNewShapeRect(K, R), R);
}

// The horizontal step runs first and the vertical one works on its result. In "both", 1000 x 1500
// becomes 960 x 1440 about the middle 250, still too high; then 540 high gives a width of 960 *
// 540 / 1440 = 360 about 480, so 300 to 660. A rectangle without height has no ratio to keep and
// comes back unchanged, even past the page.
TEST(TitleNewLayerRules, TextFitIntoThePage) {
  const TFloatRect P(0, 0, 960, 540);
  const struct {
    const char* Case;
    TFloatRect L, Fitted;
  } Rows[] = {
      {"inside", {100, 100, 300, 200}, {100, 100, 300, 200}},
      {"edges touching stay", {0, 0, 960, 540}, {0, 0, 960, 540}},
      // 1200 x 100 centred at (480, 270): width to 960, height 80 about the middle.
      {"too wide", {-120, 220, 1080, 320}, {0, 230, 960, 310}},
      // Reaching right only: the right edge held, the height shrunk in the ratio 4:1.
      {"past the right", {560, 200, 1160, 350}, {560, 225, 960, 325}},
      // 200 x 800: height to 540, width 135 about the middle.
      {"too high", {380, -130, 580, 670}, {412.5f, 0, 547.5f, 540}},
      // Too wide and still too high after the horizontal step.
      {"both", {-20, -500, 980, 1000}, {300, 0, 660, 540}},
      {"no height", {-100, 50, 1200, 50}, {-100, 50, 1200, 50}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Case);
    ExpectNewLayerRect(TitleFitTextToPage(R.L, P), R.Fitted);
  }
}

// The rows subtract (55, 20) from the client point and divide by the scale: 255 - 55 = 200, and at
// scale 0.5 that is 400. Both page edges count as inside, so 1015 gives 960 while 1016 gives no
// point. Origin is zero throughout.
TEST(TitleNewLayerRules, StyleDropPoint) {
  const TFloatPoint Size(960, 540), Origin(0, 0);
  const struct {
    TFloatPoint Client, Scale;
    bool Inside;
    TFloatPoint Q;
  } Rows[] = {
      {{255, 120}, {1, 1}, true, {200, 100}},
      {{255, 120}, {0.5f, 0.5f}, true, {400, 200}},
      // A zero scale leaves its axis undivided.
      {{255, 120}, {0, 2}, true, {200, 50}},
      {{55, 20}, {1, 1}, true, {0, 0}},
      {{54, 120}, {1, 1}, false, {}},
      {{255, 19}, {1, 1}, false, {}},
      {{1015, 560}, {1, 1}, true, {960, 540}},
      {{1016, 120}, {1, 1}, false, {}},
      {{255, 561}, {1, 1}, false, {}},
  };
  for (const auto& R : Rows) {
    // The scale isn't part of this label, so the first three rows all show 255120.
    SCOPED_TRACE(R.Client.X * 1000 + R.Client.Y);
    const auto Q = TitleStyleDropPoint(R.Client, R.Scale, Origin, Size);
    // Stops at a wrong presence before the point is read; for outside rows the expected Q is left
    // empty and never compared.
    ASSERT_EQ(Q.has_value(), R.Inside);
    if (Q) {
      EXPECT_FLOAT_EQ(Q->X, R.Q.X);
      EXPECT_FLOAT_EQ(Q->Y, R.Q.Y);
    }
  }
}
