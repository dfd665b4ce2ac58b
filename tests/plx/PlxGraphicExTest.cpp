/*
 * Checks how graphic objects place themselves: a stored location with a border outside and a
 * margin inside it, an angle, and the corner points worked out from these. Setters clamp a value,
 * compare it with the stored one and then run hooks, so the test classes record hook calls and
 * update levels. Loading from XML skips the clamping, and undo leaves the corners as they were.
 * Tests of history, copying and the plain class create and free objects of their own beside the
 * fixture's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxGraphicEx.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

// A layer-like object that counts its location hooks and the levels its updates close with.
class TTestGeometry : public TPlxGraphic3 {
  PLX_OBJECT_CLASS(TTestGeometry)

public:
  int LocationHooks = 0;
  std::vector<int32_t> Levels;

protected:
  // Counts the call and then passes it on, so the inherited handling of the new location still
  // takes place.
  void DoSetLocation(const TFloatRect& New, const TFloatRect& Old) override {
    ++LocationHooks;
    TPlxGraphic3::DoSetLocation(New, Old);
  }
  // Notes one entry per closed update, so the list gives both the number of updates and their
  // levels.
  void DoUpdate() override { Levels.push_back(UpdateLevel()); }
};

// The same level recorder on TPlxGraphic1, so that its updates can be compared with those of
// TPlxGraphic3.
class TTestGeometry1 : public TPlxGraphic1 {
  PLX_OBJECT_CLASS(TTestGeometry1)

public:
  std::vector<int32_t> Levels;

protected:
  void DoUpdate() override { Levels.push_back(UpdateLevel()); }
};

// The tolerance leaves room for float rounding in turned points. EXPECT lets Y be reported even
// when X is off.
void ExpectPoint(const TFloatPoint& Actual, float X, float Y, float Tolerance = 1e-3f) {
  EXPECT_NEAR(Actual.X, X, Tolerance);
  EXPECT_NEAR(Actual.Y, Y, Tolerance);
}

void ExpectRect(const TFloatRect& Actual, const TFloatRect& Expected, float Tolerance = 1e-3f) {
  EXPECT_NEAR(Actual.Left, Expected.Left, Tolerance);
  EXPECT_NEAR(Actual.Top, Expected.Top, Tolerance);
  EXPECT_NEAR(Actual.Right, Expected.Right, Tolerance);
  EXPECT_NEAR(Actual.Bottom, Expected.Bottom, Tolerance);
}

class PlxGraphicEx : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    // Both classes are registered before objects of them are created or loaded from XML.
    RegisterPlxClass<TTestGeometry>();
    RegisterPlxClass<TTestGeometry1>();
    Item = TTestGeometry::Create(nullptr);
  }
  void TearDown() override {
    Item->Free();
    PlxTest::TearDown();
  }
  TTestGeometry* Item = nullptr;
};

TEST_F(PlxGraphicEx, NewObjectHasTheCornersOfItsDefaultRectangle) {
  // Indices 0 to 8 run row by row over a grid of three by three: 0 is the top left, 4 the centre,
  // 8 the bottom right. Index 9 is the rotation handle, 35 above the top middle. Without border or
  // angle, Position and Location have the same corners.
  const float expected[10][2] = {{0, 0},  {50, 0},  {100, 0},  {0, 50},   {50, 50},
                                 {100, 50}, {0, 100}, {50, 100}, {100, 100}, {50, -35}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(Item->GetCornerPosition(i), expected[i][0], expected[i][1]);
    ExpectPoint(Item->GetCornerLocation(i), expected[i][0], expected[i][1]);
  }
  ExpectRect(Item->BoundPosition(), TFloatRect(0, 0, 100, 100));
}

TEST_F(PlxGraphicEx, RotationHandleKeepsItsScreenDistanceAtAnyViewScale) {
  Item->OnGetViewport = [](TPlxGraphic*, TFloatPoint& Shift, TFloatPoint& Scale) {
    Shift = TFloatPoint(0, 0);
    Scale = TFloatPoint(2, 3);
  };
  // Makes the points take in the new view scale. The handle then stands 35 / 2 = 17.5 above the
  // edge; dividing by the Y scale of 3 would give about 11.67.
  Item->CalcCorners();
  ExpectPoint(Item->GetCornerPosition(9), 50, -17.5f);
  // The bounding box leaves the handle out.
  ExpectRect(Item->BoundPosition(), TFloatRect(0, 0, 100, 100));
}

// Edges of Location are held between -10000 and 10000, thicknesses between 0 and 10000. Each edge
// is treated by itself: -20000 becomes -10000 while the other edges keep their values.
TEST_F(PlxGraphicEx, SettersClampBeforeTheyCompare) {
  Item->SetLocation(TFloatRect(-20000, 0, 50, 50));
  EXPECT_EQ(Item->Location(), TFloatRect(-10000, 0, 50, 50));
  Item->SetLocation(TFloatRect(0, -1e30f, 20000, 1e30f));
  EXPECT_EQ(Item->Location(), TFloatRect(0, -10000, 10000, 10000));
  Item->SetBorder(TFloatRect(-5, 2, 3, 4));
  EXPECT_EQ(Item->Border(), TFloatRect(0, 2, 3, 4));
  Item->SetMargin(TFloatRect(1, 20000, -1, 0));
  EXPECT_EQ(Item->Margin(), TFloatRect(1, 10000, 0, 0));
}

TEST_F(PlxGraphicEx, TheSameLocationTwiceCallsTheHookOnce) {
  Item->SetLocation(TFloatRect(1, 2, 3, 4));
  Item->SetLocation(TFloatRect(1, 2, 3, 4));
  EXPECT_EQ(Item->LocationHooks, 1);
  // A value clamped to the stored one is no change either.
  Item->SetLocation(TFloatRect(-20000, 0, 50, 50));
  const int hooks = Item->LocationHooks;
  // -30000 is clamped to the -10000 already stored. Comparing before clamping would see a change
  // and run the hook again.
  Item->SetLocation(TFloatRect(-30000, 0, 50, 50));
  EXPECT_EQ(Item->LocationHooks, hooks);
}

// The level depends on the rounded size. A width of 100.4 rounds to 100 and closes with 0 like a
// move, while 101 closes with 2.
TEST_F(PlxGraphicEx, MoveClosesWithLevelZeroResizeWithTwo) {
  struct TCase {
    TFloatRect To;
    int32_t Level;
  } cases[] = {
      {{10, 10, 110, 110}, 0},  // a pure move
      {{0, 0, 100.4f, 100}, 0},  // the same rounded width
      {{0, 0, 101, 100}, 2},    // a resize
      {{0, 0, 100, 99}, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.To.Right);
    TTestGeometry1* plain = TTestGeometry1::Create(nullptr);
    plain->Levels.clear();
    plain->SetLocation(c.To);
    ASSERT_EQ(plain->Levels.size(), 1u);
    EXPECT_EQ(plain->Levels.back(), c.Level);
    plain->Free();

    // The rotated class closes its own bracket with 0; the inner level wins.
    Item->SetLocation(TFloatRect(0, 0, 100, 100));
    // Going back to the default rectangle can add an entry of its own, so the list is cleared
    // after that step.
    Item->Levels.clear();
    Item->SetLocation(c.To);
    // One entry, not two: the nested brackets close as a single update.
    ASSERT_EQ(Item->Levels.size(), 1u);
    EXPECT_EQ(Item->Levels.back(), c.Level);
  }
}

// Whole turns are added or taken off: -90 + 360 = 270 and 360.5 - 360 = 0.5. A full 360 becomes 0,
// so the upper end is outside the range.
TEST_F(PlxGraphicEx, AngleIsBroughtIntoOneTurn) {
  struct TCase {
    float Value;
    float Expected;
  } cases[] = {{-90, 270}, {720, 0}, {360.5f, 0.5f}, {360, 0}, {-720, 0}, {45, 45}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    Item->SetAngle(c.Value);
    EXPECT_NEAR(Item->Angle(), c.Expected, 1e-3f);
  }
  // Values no loop of whole turns could bring back end at once, inside one turn.
  for (float value : {1e30f, -1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(value);
    Item->SetAngle(value);
    // Comparisons with NaN are false, so these bounds also demand a real number when the input was
    // NaN.
    EXPECT_GE(Item->Angle(), 0.0f);
    EXPECT_LT(Item->Angle(), 360.0f);
  }
}

TEST_F(PlxGraphicEx, AngleClosesWithLevelOneAndTurnsCounterClockwise) {
  Item->Levels.clear();
  Item->SetAngle(90);
  ASSERT_EQ(Item->Levels.size(), 1u);
  EXPECT_EQ(Item->Levels.back(), 1);
  // Turned about the centre (50, 50): the top-left corner goes to the bottom-left on the screen,
  // and the handle to the left.
  ExpectPoint(Item->GetCornerPosition(0), 0, 100);
  // A quarter turn takes an offset (dx, dy) from the centre to (dy, -dx). The top right (50, -50)
  // becomes (-50, -50), which is the point (0, 0); the handle (0, -85) becomes (-85, 0), which is
  // (-35, 50).
  ExpectPoint(Item->GetCornerPosition(2), 0, 0);
  ExpectPoint(Item->GetCornerPosition(9), -35, 50);
  ExpectRect(Item->BoundPosition(), TFloatRect(0, 0, 100, 100));
  // The angle is absolute and not added to the 90 set before. Half the diagonal is 50 x 1.4142 =
  // 70.71, so the box runs from about -20.71 to 120.71.
  Item->SetAngle(45);
  const float half = 50 * std::sqrt(2.0f);
  ExpectRect(Item->BoundPosition(), TFloatRect(50 - half, 50 - half, 50 + half, 50 + half));
}

TEST_F(PlxGraphicEx, BorderGrowsPositionAndMarginShrinksClient) {
  Item->SetBorder(TFloatRect(10, 10, 10, 10));
  EXPECT_EQ(Item->Position(), TFloatRect(-10, -10, 110, 110));
  EXPECT_EQ(Item->PositionSize().X - Item->LocationSize().X, 20);
  EXPECT_EQ(Item->PositionSize().Y - Item->LocationSize().Y, 20);
  // Switching the border off hides its thickness without losing it: once it is on again below, it
  // is still 10.
  Item->SetBorderEnable(false);
  EXPECT_EQ(Item->Position(), Item->Location());

  Item->SetMargin(TFloatRect(1, 2, 3, 4));
  EXPECT_EQ(Item->Client(), TFloatRect(1, 2, 97, 96));
  // Writing Client or Position writes Location through the thicknesses.
  Item->SetClient(TFloatRect(0, 0, 10, 10));
  // The margin 1, 2, 3, 4 is added back outwards: 0 - 1, 0 - 2, 10 + 3 and 10 + 4.
  EXPECT_EQ(Item->Location(), TFloatRect(-1, -2, 13, 14));
  Item->SetBorderEnable(true);
  Item->SetPosition(TFloatRect(0, 0, 100, 100));
  EXPECT_EQ(Item->Location(), TFloatRect(10, 10, 90, 90));
  Item->SetMarginEnable(false);
  EXPECT_EQ(Item->Client(), Item->Location());
}

// A size given for Position or Client is first turned into one for Location. A Position width of
// 12 less the border 1 + 1 gives 10. A Client width of 4 plus the margin 2 + 2 gives 8, which puts
// the right edge at 5 + 8 = 13.
TEST_F(PlxGraphicEx, SizeWidthAndHeightKeepTheTopLeft) {
  Item->SetLocation(TFloatRect(5, 6, 20, 30));
  Item->SetLocationSize(TFloatPoint(10, 11));
  EXPECT_EQ(Item->Location(), TFloatRect(5, 6, 15, 17));
  Item->SetLocationWidth(1);
  Item->SetLocationHeight(2);
  EXPECT_EQ(Item->Location(), TFloatRect(5, 6, 6, 8));
  Item->SetBorder(TFloatRect(1, 1, 1, 1));
  Item->SetPositionSize(TFloatPoint(12, 12));
  EXPECT_EQ(Item->Location(), TFloatRect(5, 6, 15, 16));
  Item->SetMargin(TFloatRect(2, 2, 2, 2));
  Item->SetClientWidth(4);
  EXPECT_EQ(Item->Location(), TFloatRect(5, 6, 13, 16));
}

// X is width by height and Y is height by width. With a zero divisor the ratio itself becomes 1: a
// width of 0 and a height of 50 give Y = 1, not 50.
TEST_F(PlxGraphicEx, ProportionsTakeOneForAZeroDivisor) {
  Item->SetLocation(TFloatRect(0, 0, 0, 50));
  EXPECT_EQ(Item->LocationProp(), TFloatPoint(0, 1));
  Item->SetLocation(TFloatRect(0, 0, 0, 0));
  EXPECT_EQ(Item->LocationProp(), TFloatPoint(1, 1));
  Item->SetLocation(TFloatRect(0, 0, 200, 50));
  EXPECT_EQ(Item->LocationProp(), TFloatPoint(4, 0.25f));
}

TEST_F(PlxGraphicEx, RectanglesAreDesignUnitsAndFieldsStoredUnits) {
  // Design units are stored units times this scale, so the stored default of 100 reads as 200.
  // Setters divide by it: a width of 50 is stored, and saved, as 25.
  Item->OnGetDesign = [](TPlxGraphic*, float& Scale) { Scale = 2; };
  EXPECT_EQ(Item->Location(), TFloatRect(0, 0, 200, 200));
  Item->SetLocation(TFloatRect(0, 0, 50, 50));
  Item->SetBorder(TFloatRect(4, 4, 4, 4));
  EXPECT_EQ(Item->Border(), TFloatRect(4, 4, 4, 4));
  TPlxXml xml;
  ASSERT_TRUE(Item->Save(xml, nullptr));
  EXPECT_EQ(xml.Root().GetProperty(QStringLiteral("Location"), TFloatRect()), TFloatRect(0, 0, 25, 25));
  EXPECT_EQ(xml.Root().GetProperty(QStringLiteral("Border"), TFloatRect()), TFloatRect(2, 2, 2, 2));
  // The size of Position in design units.
  TFloatPoint size;
  ASSERT_TRUE(Item->PrintSize(size));
  // 50 + 4 + 4 = 58 both ways: the border counts towards the printed size.
  EXPECT_EQ(size, TFloatPoint(58, 58));
}

TEST_F(PlxGraphicEx, PrintSizeAndHitRectComeFromThePlacement) {
  TTestGeometry1* plain = TTestGeometry1::Create(nullptr);
  plain->SetLocation(TFloatRect(0, 0, 100.4f, 50.6f));
  TBitmap32 buffer;
  // The empty bitmap gets its size from the object, rounded to whole pixels: 100.4 gives 100 and
  // 50.6 gives 51.
  plain->Print(&buffer);
  EXPECT_EQ(buffer.Width(), 100);
  EXPECT_EQ(buffer.Height(), 51);
  plain->Free();

  Item->SetLocation(TFloatRect(10, 10, 20, 20));
  Item->SetBorder(TFloatRect(1, 2, 3, 4));
  TFloatRect rect;
  ASSERT_TRUE(Item->HitRect(rect));
  EXPECT_EQ(rect, TFloatRect(9, 8, 23, 24));
  TBitmap32 layer;
  Item->Print(&layer);
  // Location is 10 by 10, and the border adds 1 + 3 across and 2 + 4 down, giving 14 by 16.
  EXPECT_EQ(layer.Width(), 14);
  EXPECT_EQ(layer.Height(), 16);
}

// Turning goes about the centre and resizing keeps the top left, so either could carry the chosen
// corner away. With an alignment set, Location has to shift to bring that corner back.
TEST_F(PlxGraphicEx, CornerAlignmentKeepsItsPointThroughSizeAndAngle) {
  Item->SetLocation(TFloatRect(100, 100, 300, 200));
  for (int corner : {0, 4, 8, 5}) {
    SCOPED_TRACE(corner);
    Item->SetCornerAlign(corner);
    const TFloatPoint kept = Item->GetCornerPosition(corner);
    EXPECT_EQ(Item->CornerAligned, kept);
    // Angle and size carry over from round to round: the angle goes 30, 60, 90, 120, and the first
    // resize takes 200 by 100 to 300 by 50. Later corners therefore start from a turned rectangle.
    Item->SetAngle(Item->Angle() + 30);
    ExpectPoint(Item->GetCornerPosition(corner), kept.X, kept.Y, 1e-2f);
    Item->SetLocationSize(TFloatPoint(Item->LocationWidth() * 1.5f, Item->LocationHeight() / 2));
    ExpectPoint(Item->GetCornerPosition(corner), kept.X, kept.Y, 1e-2f);
    EXPECT_EQ(Item->CornerAlign(), corner);
    // -1 switches the alignment off, so the next corner is chosen with none in force.
    Item->SetCornerAlign(-1);
  }
  // Without alignment the centre of a rotated rectangle stays where it is.
  const TFloatPoint centre = Item->GetCornerPosition(4);
  Item->SetAngle(200);
  ExpectPoint(Item->GetCornerPosition(4), centre.X, centre.Y, 1e-2f);
}

TEST_F(PlxGraphicEx, UndoAndRedoRestoreLocationAndAngle) {
  TPlxHistory history;
  TTestItem* owner = TTestItem::Create(nullptr);
  // The item has no history of its own; its changes are recorded through the owner.
  owner->History = &history;
  TTestGeometry* item = TTestGeometry::Create(owner);
  // Recording starts after the item is created and from an empty list, so the count of 2 below
  // stands for the location and the angle.
  history.SetEnable(true);
  history.Clear();

  item->SetLocation(TFloatRect(10, 20, 30, 40));
  item->SetAngle(30);
  item->SetBorder(TFloatRect(1, 1, 1, 1));  // not recorded
  ASSERT_EQ(history.Count(), 2);

  // Taken after the last setter, as the state the corners should still show once both steps are
  // undone.
  const TPlxGraphicCorner corners = item->CornerPosition();
  history.Undo();
  EXPECT_EQ(item->Angle(), 0);
  EXPECT_EQ(item->Location(), TFloatRect(10, 20, 30, 40));
  history.Undo();
  EXPECT_EQ(item->Location(), TFloatRect(0, 0, 100, 100));
  EXPECT_EQ(item->Border(), TFloatRect(1, 1, 1, 1));
  // Undo writes fields only: the corners follow at the next change.
  EXPECT_EQ(item->CornerPosition(), corners);
  history.Redo();
  history.Redo();
  EXPECT_EQ(item->Location(), TFloatRect(10, 20, 30, 40));
  EXPECT_FLOAT_EQ(item->Angle(), 30);

  // The item goes before its owner, and the local history outlives both.
  item->Free();
  owner->Free();
}

TEST_F(PlxGraphicEx, XmlRoundTripOfTheSixAttributes) {
  // The six values differ from the defaults, so one that was not saved or read would be noticed.
  // The fractions used are exact in binary, which allows exact comparison of the rectangles.
  Item->SetLocation(TFloatRect(1.5f, -2, 300, 400.25f));
  Item->SetBorder(TFloatRect(1, 2, 3, 4));
  Item->SetBorderEnable(false);
  Item->SetMargin(TFloatRect(5, 6, 7, 8));
  Item->SetMarginEnable(false);
  Item->SetAngle(12.5f);
  QString text;
  ASSERT_TRUE(Item->SaveToString(text));

  TTestGeometry* copy = TTestGeometry::Create(nullptr);
  ASSERT_TRUE(copy->LoadFromString(text));
  EXPECT_EQ(copy->Location(), Item->Location());
  EXPECT_EQ(copy->Border(), Item->Border());
  EXPECT_FALSE(copy->BorderEnable());
  EXPECT_EQ(copy->Margin(), Item->Margin());
  EXPECT_FALSE(copy->MarginEnable());
  EXPECT_FLOAT_EQ(copy->Angle(), 12.5f);
  // Loading refreshes the corners.
  for (int i = 0; i < 10; ++i) ExpectPoint(copy->GetCornerPosition(i), Item->GetCornerPosition(i).X,
                                           Item->GetCornerPosition(i).Y);
  copy->Free();

  // A new object writes none of them.
  TTestGeometry* fresh = TTestGeometry::Create(nullptr);
  TPlxXml xml;
  ASSERT_TRUE(fresh->Save(xml, nullptr));
  // Values equal to their defaults are left out, so an untouched object gives an element without
  // attributes.
  EXPECT_FALSE(xml.Root().Node().first_attribute());
  fresh->Free();
}

// The limits belong to the setters; loading stores what the text says. Here the left edge is below
// -10000, the border is negative and the angle is more than two turns.
TEST_F(PlxGraphicEx, LoadedValuesAreStoredUnclamped) {
  ASSERT_TRUE(Item->LoadFromString(QStringLiteral(
      "<TTestGeometry Location.X1=\"-50000\" Location.Y2=\"1e30\" Border.X1=\"-3\" Angle=\"725\"/>")));
  EXPECT_EQ(Item->Location().Left, -50000);
  EXPECT_EQ(Item->Border().Left, -3);
  EXPECT_EQ(Item->Angle(), 725);
  // The next change works from them without trouble.
  Item->SetLocation(TFloatRect(0, 0, 10, 10));
  EXPECT_EQ(Item->Location(), TFloatRect(0, 0, 10, 10));
}

TEST_F(PlxGraphicEx, AssignCopiesEachLevelFromItsOwnClass) {
  Item->SetLocation(TFloatRect(1, 2, 3, 4));
  Item->SetBorder(TFloatRect(1, 1, 1, 1));
  Item->SetAngle(10);
  TTestGeometry* copy = TTestGeometry::Create(nullptr);
  copy->Assign(Item);
  EXPECT_EQ(copy->Location(), TFloatRect(1, 2, 3, 4));
  EXPECT_EQ(copy->Border(), TFloatRect(1, 1, 1, 1));
  EXPECT_FLOAT_EQ(copy->Angle(), 10);
  copy->Free();

  // A plain location object gives no Location, even to its own class.
  TTestGeometry1* from = TTestGeometry1::Create(nullptr);
  TTestGeometry1* to = TTestGeometry1::Create(nullptr);
  // Moved off the default rectangle, since otherwise a copied Location could not be told from one
  // that was left alone.
  from->SetLocation(TFloatRect(7, 7, 8, 8));
  to->Assign(from);
  EXPECT_EQ(to->Location(), TFloatRect(0, 0, 100, 100));
  // A layer gives it to a plain location object.
  to->Assign(Item);
  EXPECT_EQ(to->Location(), TFloatRect(1, 2, 3, 4));
  from->Free();
  to->Free();
}

// The functions change their arguments in place, taking the top left of the outer rectangle off
// the edges of each. With Position at (10, 20), Location's left edge 12 becomes 2 and Client's top
// edge 25 becomes 5.
TEST_F(PlxGraphicEx, LocalRectanglesStartAtTheOrigin) {
  TFloatRect position(10, 20, 50, 60), location(12, 22, 48, 58), client(15, 25, 45, 55);
  TPlxGraphic2::LocalPosition(position, location, client);
  EXPECT_EQ(position, TFloatRect(0, 0, 40, 40));
  EXPECT_EQ(location, TFloatRect(2, 2, 38, 38));
  EXPECT_EQ(client, TFloatRect(5, 5, 35, 35));
  // Here Location is the outer rectangle: Client's corner (4, 5) less (3, 4) gives (1, 1).
  TFloatRect loc(3, 4, 5, 6), cl(4, 5, 5, 6);
  TPlxGraphic2::LocalLocation(loc, cl);
  EXPECT_EQ(loc, TFloatRect(0, 0, 2, 2));
  EXPECT_EQ(cl, TFloatRect(1, 1, 2, 2));
}

}  // namespace
