/*
 * Checks the outline object TPlxStrokePolygon and the dash splitter PlxSplitDashes, from stored
 * settings down to drawn pixels. A width, taken alone or times a reference length, gives the pen,
 * the dash and the gap; the splitter cuts a contour into dashes with such lengths, and DrawPolygon
 * paints the outcome into a bitmap. The fixture supplies a new outline without an owner for each
 * test, while the undo test uses a separate fixture whose object is tied to a history. Many tests
 * depend on the Persent mode, because it decides the range a width is held to, so the mode has to
 * be set before the width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxOwnedHistory.h"
#include "plx/PlxStroke.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"

namespace {

TArrayOfFixedPoint StrokeTestPoints(std::initializer_list<TFloatPoint> Points) { return FixedPoints(Points); }

// Dashes in pixels, for comparing with a table.
std::vector<std::vector<TFloatPoint>> StrokeTestPixels(const TArrayOfArrayOfFixedPoint& Dashes) {
  std::vector<std::vector<TFloatPoint>> result;
  for (const TArrayOfFixedPoint& dash : Dashes) {
    result.emplace_back();
    // The expected tables use whole and half pixels, which binary fixed point and float both hold
    // exactly, so they can be compared without a tolerance.
    for (const TFixedPoint& p : dash) result.back().push_back(FloatPoint(p));
  }
  return result;
}

class PlxStrokeTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Stroke = TPlxStrokePolygon::Create(nullptr);
  }
  void TearDown() override {
    // Created with no owner, so nothing else frees it; it goes before the engine is restarted.
    Stroke->Free();
    PlxTest::TearDown();
  }
  TPlxStrokePolygon* Stroke = nullptr;
};

TEST_F(PlxStrokeTest, NewOutlineIsDisabledAndRelative) {
  EXPECT_FALSE(Stroke->Enable());
  EXPECT_TRUE(Stroke->Persent());
  EXPECT_FLOAT_EQ(Stroke->Width(), 0.1f);
  EXPECT_EQ(Stroke->Style(), ss_Solid);
  EXPECT_EQ(Stroke->DashStyle(), sds_Rounded);
  EXPECT_EQ(Stroke->DashLength(), TFloatPoint(4, 1.5f));
  EXPECT_EQ(Stroke->Mode(), fm_Solid);
  EXPECT_EQ(Stroke->Solid(), 0xFFFFFFFFu);
}

TEST_F(PlxStrokeTest, SettersHoldTheirRanges) {
  // Each component is held on its own: 0 rises to 0.1 and 10 drops to 5.
  Stroke->SetDashLength(TFloatPoint(0, 10));
  EXPECT_EQ(Stroke->DashLength(), TFloatPoint(0.1f, 5));
  Stroke->SetWidth(2);
  EXPECT_EQ(Stroke->Width(), 1);
  Stroke->SetWidth(-1);
  EXPECT_EQ(Stroke->Width(), 0);
  // Switching to absolute converts nothing; the next width is held within 1 .. 10000.
  Stroke->SetPersent(false);
  EXPECT_EQ(Stroke->Width(), 0);
  Stroke->SetWidth(0.5f);
  EXPECT_EQ(Stroke->Width(), 1);
  Stroke->SetWidth(1e6f);
  EXPECT_EQ(Stroke->Width(), 10000);
}

TEST_F(PlxStrokeTest, PenFollowsTheReferenceLength) {
  float height = 10;
  struct TCase {
    const char* Name;
    float Width;
    float Height;
    double Pen, Dash, Gap;
  } cases[] = {
      {"height 10", 0.1f, 10, 1, 4, 1.5},
      {"height 5 raises the pen only", 0.1f, 5, 1, 2, 0.75},
      {"height 100", 0.1f, 100, 10, 40, 15},
      {"width 0", 0, 10, 0, 0, 0},
  };
  // The outline keeps the address and reads the value on each GetPen, so the loop only changes the
  // variable. The variable has to live as long as the pointer is in use.
  Stroke->SetTextHeightPointer(&height);
  // Width times height gives the pen, and the dash lengths are multiples of that product. For
  // height 5 the product is 0.5: the pen is raised to 1, but the dash stays 4 * 0.5 = 2 and the
  // gap 1.5 * 0.5 = 0.75. A width of 0 is not raised.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    height = c.Height;
    Stroke->SetWidth(c.Width);
    // Values no case expects, so an output that GetPen left unwritten would show, even for width
    // 0.
    double pen = -1, dash = -1, gap = -1;
    Stroke->GetPen(pen, dash, gap);
    EXPECT_NEAR(pen, c.Pen, 1e-5);
    EXPECT_NEAR(dash, c.Dash, 1e-5);
    EXPECT_NEAR(gap, c.Gap, 1e-5);
  }
  // Without the text height a shape's smaller side is the reference; without either the width is
  // taken as it is.
  Stroke->SetTextHeightPointer(nullptr);
  Stroke->SetWidth(0.1f);
  Stroke->ClientMinDimention = [] { return 50.0f; };
  double pen = 0, dash = 0, gap = 0;
  Stroke->GetPen(pen, dash, gap);
  EXPECT_NEAR(pen, 5, 1e-5);
  EXPECT_NEAR(dash, 20, 1e-5);
  Stroke->ClientMinDimention = nullptr;
  // With no reference the minimum pen of 1 does not apply either: the pen stays 0.1 and the dash
  // is 4 * 0.1.
  Stroke->GetPen(pen, dash, gap);
  EXPECT_NEAR(pen, 0.1, 1e-6);
  EXPECT_NEAR(dash, 0.4, 1e-6);
}

TEST_F(PlxStrokeTest, DashesRunOnAcrossTheCornersOfAClosedSquare) {
  const TArrayOfFixedPoint square = StrokeTestPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Dashes start every 5.5 along the perimeter of 40. The gap after 9.5 uses the last 0.5 of the
  // first side and 1 of the next, so the third dash starts at (10, 1). A dash that crosses a
  // corner keeps the corner as a point. The eighth starts at 38.5 and is cut to 1.5 at the
  // starting point.
  const std::vector<std::vector<TFloatPoint>> expected = {
      {{0, 0}, {4, 0}},       {{5.5f, 0}, {9.5f, 0}},         {{10, 1}, {10, 5}},
      {{10, 6.5f}, {10, 10}, {9.5f, 10}}, {{8, 10}, {4, 10}}, {{2.5f, 10}, {0, 10}, {0, 8.5f}},
      {{0, 7}, {0, 3}},       {{0, 1.5f}, {0, 0}},
  };
  EXPECT_EQ(StrokeTestPixels(PlxSplitDashes(square, 4, 1.5, true)), expected);
  // A dash that ends on a vertex ends there, and the gap starts there; open contours stop at the last point.
  const std::vector<std::vector<TFloatPoint>> onVertex = {
      {{0, 0}, {10, 0}}, {{10, 2}, {10, 10}, {8, 10}}, {{6, 10}, {0, 10}}};
  // The first dash ends exactly on (10, 0), without a repeated point. The second covers 8 up to
  // the corner and 2 beyond it. The last has only 6 left and stops at (0, 10), as the side back to
  // the start is not walked.
  EXPECT_EQ(StrokeTestPixels(PlxSplitDashes(square, 10, 2, false)), onVertex);
  EXPECT_TRUE(PlxSplitDashes({}, 4, 1.5, true).empty());
}

TEST_F(PlxStrokeTest, BrokenDashLengthsEndTheWalkAtOnce) {
  const TArrayOfFixedPoint square = StrokeTestPoints({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN makes every ordered comparison false, and adding 1e-30 to a position in the hundreds
  // leaves a double unchanged, so a plain loop over the length might never end. One bad number,
  // even only the gap, gives no dashes at all.
  for (const auto& [dash, gap] : {std::pair{nan, 1.0}, std::pair{1.0, nan}, std::pair{inf, 1.0}, std::pair{1.0, inf},
                                  std::pair{0.0, 1.0}, std::pair{-1.0, 1.0}, std::pair{1e-30, 1e-30}}) {
    SCOPED_TRACE(dash);
    EXPECT_TRUE(PlxSplitDashes(square, dash, gap, true).empty());
  }
  // One dash longer than the contour holds every point and the closing one.
  const TArrayOfArrayOfFixedPoint one = PlxSplitDashes(square, 1e30, 1e30, true);
  ASSERT_EQ(one.size(), 1u);
  // Four corners and the starting point again.
  EXPECT_EQ(one[0].size(), 5u);

  // Stored numbers that give such lengths draw nothing, or a bounded outline, and return.
  float height = 0;
  struct TCase {
    const char* Width;
    const char* DashLength;
    float Height;
  } cases[] = {{"3E38", "5", 0}, {"1E-30", "0.1", 10}, {"1E30", "5", 1e30f}, {"INF", "5", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Width);
    // QString::arg fills every occurrence of a marker, so the one dash value goes into both X and
    // Y.
    ASSERT_TRUE(Stroke->LoadFromString(
        QStringLiteral("<TPlxStrokePolygon Persent=\"-1\" Width=\"%1\" Style=\"1\" DashLength.X=\"%2\" "
                       "DashLength.Y=\"%2\"/>")
            .arg(QString::fromLatin1(c.Width), QString::fromLatin1(c.DashLength))));
    Stroke->SetEnable(true);
    height = c.Height;
    Stroke->SetTextHeightPointer(&height);
    TPolygon32 polygon;
    polygon.AddPoints(square);
    TBitmap32 buffer(64, 64);
    buffer.Clear(0);
    // No pixels are compared; the case passes when the call returns. A width of 1E30 times a
    // height of 1e30 would be 1e60, far beyond the float range.
    Stroke->DrawPolygon(&buffer, polygon);
  }
}

TEST_F(PlxStrokeTest, EndsFollowTheClosedFlagAndTheDashStyle) {
  Stroke->SetEnable(true);
  Stroke->SetPersent(false);
  // Must follow SetPersent(false): in relative mode a width of 4 would be held to 1.
  Stroke->SetWidth(4);
  struct TCase {
    const char* Name;
    TPlxStrokeStyle Style;
    TPlxStrokeDashStyle DashStyle;
    bool CapDrawn;
  } cases[] = {
      {"solid, rounded style", ss_Solid, sds_Rounded, false},
      {"dashed, rounded", ss_Dash, sds_Rounded, true},
      {"dashed, squared", ss_Dash, sds_Squared, true},
      {"dashed, butt", ss_Dash, sds_Butt, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Stroke->SetStyle(c.Style);
    Stroke->SetDashStyle(c.DashStyle);
    TPolygon32 polygon;
    polygon.SetClosed(false);
    polygon.AddPoints(StrokeTestPoints({{6, 10}, {30, 10}}));
    TBitmap32 buffer(40, 20);
    buffer.Clear(0);
    Stroke->DrawPolygon(&buffer, polygon);
    EXPECT_EQ(buffer.Pixel(10, 9), 0xFFFFFFFFu);
    // The line starts at x = 6 and half the pen is 2, so a rounded or squared cap reaches back to
    // x = 4 and a butt end does not. Solid lines get no cap whatever the dash style.
    EXPECT_EQ(buffer.Pixel(4, 9) != 0u, c.CapDrawn);
    // Dashing must not write its pieces back into the caller's polygon, which still has its one
    // contour.
    EXPECT_EQ(polygon.Points().size(), 1u);
  }
  // A relative width of 0 draws nothing, solid or dashed.
  Stroke->SetPersent(true);
  // Allowed only because the mode is relative again; in absolute mode 0 would be raised to 1.
  Stroke->SetWidth(0);
  float height = 10;
  Stroke->SetTextHeightPointer(&height);
  for (TPlxStrokeStyle style : {ss_Solid, ss_Dash}) {
    Stroke->SetStyle(style);
    TPolygon32 polygon;
    polygon.AddPoints(StrokeTestPoints({{6, 10}, {30, 10}, {30, 15}}));
    TBitmap32 buffer(40, 20);
    buffer.Clear(0);
    Stroke->DrawPolygon(&buffer, polygon);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(buffer.Pixel(x, 10), 0u);
  }
}

TEST_F(PlxStrokeTest, DocumentDefaultsDifferFromCreation) {
  QString xml;
  ASSERT_TRUE(Stroke->SaveToString(xml));
  // True is stored as -1. An attribute is written when it differs from the document default, not
  // from the creation value: a new outline is relative with width 0.1, the document defaults are
  // absolute and 1. DashStyle agrees in both and is left out.
  EXPECT_TRUE(xml.contains(QStringLiteral("Persent=\"-1\""))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("Width="))) << xml.toStdString();
  EXPECT_FALSE(xml.contains(QStringLiteral("DashStyle="))) << xml.toStdString();
  // Absent attributes set the document defaults and do not keep the present values, so the outline
  // turns absolute here. The width of 7 below relies on that.
  ASSERT_TRUE(Stroke->LoadFromString(QStringLiteral("<TPlxStrokePolygon/>")));
  EXPECT_FALSE(Stroke->Persent());
  EXPECT_EQ(Stroke->Width(), 1);
  EXPECT_EQ(Stroke->DashStyle(), sds_Rounded);
  EXPECT_EQ(Stroke->DashLength(), TFloatPoint(4, 1.5f));

  Stroke->SetStyle(ss_Dash);
  Stroke->SetDashStyle(sds_Butt);
  Stroke->SetDashLength(TFloatPoint(2, 3));
  Stroke->SetWidth(7);
  ASSERT_TRUE(Stroke->SaveToString(xml));
  TPlxStrokePolygon* copy = TPlxStrokePolygon::Create(nullptr);
  ASSERT_TRUE(copy->LoadFromString(xml));
  EXPECT_EQ(copy->Style(), ss_Dash);
  EXPECT_EQ(copy->DashStyle(), sds_Butt);
  EXPECT_EQ(copy->DashLength(), TFloatPoint(2, 3));
  EXPECT_EQ(copy->Width(), 7);
  TPlxStrokePolygon* assigned = TPlxStrokePolygon::Create(nullptr);
  // The target starts out relative, where a width is held to 1, so 7 arrives only if the mode is
  // carried over as well.
  assigned->Assign(copy);
  EXPECT_FALSE(assigned->Persent());
  EXPECT_EQ(assigned->Width(), 7);
  EXPECT_EQ(assigned->DashLength(), TFloatPoint(2, 3));
  assigned->Free();
  copy->Free();
}

using PlxStrokeHistoryTest = PlxOwnedHistoryTest<TPlxStrokePolygon>;

TEST_F(PlxStrokeHistoryTest, UndoAndRedoRestoreEveryRecordedProperty) {
  TPlxStrokePolygon* stroke = Owned;
  // Each new value differs from that of a new outline, such as 0.5 against 0.1 for Width, so the
  // check can tell done from undone. 0.5 also needs the relative mode, since absolute widths start
  // at 1.
  ExpectUndoRedo(History, {
      {"Width", [&] { stroke->SetWidth(0.5f); }, [&] { return stroke->Width() == 0.5f; }},
      {"Style", [&] { stroke->SetStyle(ss_Dash); }, [&] { return stroke->Style() == ss_Dash; }},
      {"DashStyle", [&] { stroke->SetDashStyle(sds_Squared); }, [&] { return stroke->DashStyle() == sds_Squared; }},
      {"DashLength", [&] { stroke->SetDashLength(TFloatPoint(1, 2)); },
       [&] { return stroke->DashLength() == TFloatPoint(1, 2); }},
      {"Solid", [&] { stroke->SetSolid(0xFF000000u); }, [&] { return stroke->Solid() == 0xFF000000u; }},
      {"Mode", [&] { stroke->SetMode(fm_Texture); }, [&] { return stroke->Mode() == fm_Texture; }},
  });
  // Persent changes are not recorded.
  const int32_t before = History.Count();
  // With no note in the history, undo cannot bring the former mode back.
  stroke->SetPersent(false);
  EXPECT_EQ(History.Count(), before);
}

}  // namespace
