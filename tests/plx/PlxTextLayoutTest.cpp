/*
 * Checks the geometry TPlxText produces: line widths, baseline distances, alignment, reversed
 * rectangles, rotation, partial typing and fitting to a rectangle. Many expected numbers come from
 * LayoutTestBox, which measures a single line with TText32 directly, so the layout is compared
 * with the text renderer instead of stored coordinates. The fixture supplies an ownerless text
 * whose contours Layout collects in a polygon and whose block size CallSize reports. Tests that
 * pick lines out of Points() rely on contours arriving in layout order. The fitting tests change
 * Height or Scale through the Adaptive methods and then measure again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/raster/Polygon32.h"
#include "platform/raster/Text32.h"
#include "plx/PlxGraphicEx.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxText.h"

namespace {

const QString kLayoutFont = QStringLiteral("DejaVu Sans");

// The box of a line as the layout measures it, at the text's font and skew.
TFloatRect LayoutTestBox(const TPlxText& Text, const QString& Line, bool Mirrored = false, bool Inverted = false) {
  // Measured at origin (0, 0), so a negative Left is ink left of the origin and a positive Bottom
  // is descent below the baseline. The height is rounded because the font takes an int32_t.
  TText32 t;
  t.SetSkew(Text.Skew());
  t.SetScale(Text.Scale());
  t.SetMirrored(Mirrored);
  t.SetInverted(Inverted);
  return t.GetTextBox(0, 0, Line, TTrueTypeFont(kLayoutFont, static_cast<int32_t>(std::lround(Text.Height()))));
}

TFloatRect LayoutTestBounds(const TArrayOfFixedPoint& Contour) { return BoundingRect({Contour}); }

// Height stays at its creation value of 10 unless a test sets it, and the fixed baseline distances
// below depend on that.
class PlxTextLayout : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Text = TPlxText::Create(nullptr);
    Text->SetFont(kLayoutFont);
  }
  void TearDown() override {
    // The text goes before the base fixture is torn down, the reverse of SetUp.
    Text->Free();
    PlxTest::TearDown();
  }
  TPolygon32 Layout(const TFloatRect& Rect) const {
    TPolygon32 polygon;
    Text->DrawPolygon(polygon, Rect);
    return polygon;
  }
  TPlxText* Text = nullptr;
};

TEST_F(PlxTextLayout, LineWidthCountsALeftOverhangThreeTimes) {
  // Skewed, the descender of "j" leans left of the origin.
  Text->SetText(QStringLiteral("jump"));
  Text->SetHeight(40);
  Text->SetSkew(TFloatPoint(0.5f, 0));
  float w = 0, h = 0;
  Text->CallSize(w, h, false);
  TFloatRect box = LayoutTestBox(*Text, QStringLiteral("jump"));
  ASSERT_LT(box.Left, 0);
  // For example, Left = -4 and Right = 80 give 80 + 12 = 92, while the box itself is 84 wide. The
  // excess needs a left overhang, which is why the assertion above comes first.
  EXPECT_NEAR(w, box.Right - 3 * box.Left, 1e-3);
  EXPECT_NEAR(h, box.Bottom - box.Top, 1e-3);
  // A line starting right of its origin counts its box.
  Text->SetText(QStringLiteral("mum"));
  Text->SetSkew(TFloatPoint(0, 0));
  Text->CallSize(w, h, false);
  box = LayoutTestBox(*Text, QStringLiteral("mum"));
  ASSERT_GE(box.Left, 0);
  EXPECT_NEAR(w, box.Right - box.Left, 1e-3);
  // Scaled measures take the scale.
  Text->SetScale(TFloatPoint(2, 3));
  float ws = 0, hs = 0;
  Text->CallSize(ws, hs, true);
  // h was measured at scale 1 before the change, so three times h is the height to expect now.
  EXPECT_NEAR(hs, 3 * h, 0.05);
}

TEST_F(PlxTextLayout, BaselinesLieLineHeightPlusTheUpperDescentApart) {
  Text->SetText(QStringLiteral("y\ny"));
  const float b0 = LayoutTestBox(*Text, QStringLiteral("y")).Bottom;
  ASSERT_GT(b0, 0);
  // Each distance is 7 + offset x 10 at height 10: 0.3 gives 10, 0 gives 7 and 1 gives 17. The
  // upper line's descent b0 comes on top of that.
  for (const auto& [offset, distance] : {std::pair{0.3f, 10.0f}, std::pair{0.0f, 7.0f}, std::pair{1.0f, 17.0f}}) {
    SCOPED_TRACE(offset);
    Text->SetLineOffset(offset);
    const TPolygon32 polygon = Layout(TFloatRect(0, 0, 100, 100));
    // "y" is a single contour, so each line gives one entry. With the same glyph on both lines,
    // the distance between the tops is the distance between the baselines.
    ASSERT_EQ(polygon.Points().size(), 2u);
    const float apart = LayoutTestBounds(polygon.Points()[1]).Top - LayoutTestBounds(polygon.Points()[0]).Top;
    EXPECT_NEAR(apart, distance + b0, 1e-3);
    float w = 0, h = 0;
    Text->CallSize(w, h, true);
    // The block starts at y = 0 here, so the bottom coordinate of the second line is the block
    // height itself.
    EXPECT_NEAR(LayoutTestBounds(polygon.Points()[1]).Bottom, h, 1e-3);
  }
}

TEST_F(PlxTextLayout, LinesFollowTheNineAlignments) {
  Text->SetText(QStringLiteral("Wy\nHH H"));
  Text->SetHeight(20);
  // The centre lies at (200, 100). If m0 is 30 and c is 48, centring puts the origin at x = 185
  // and the top at y = 76, while right and bottom alignment give 270 and 102.
  const TFloatRect rect(100, 50, 300, 150);
  const TFloatRect b0 = LayoutTestBox(*Text, QStringLiteral("Wy"));
  // The first line is placed by its own width. Using the wider second line instead would shift the
  // centred and right-aligned cases.
  const float m0 = b0.Right - b0.Left;
  float w = 0, c = 0;
  Text->CallSize(w, c, true);
  // The origin of the first line and the top of the block.
  const std::pair<TPlxTextHAlign, float> horizontal[] = {
      {tah_Left, 100}, {tah_Center, 200 - m0 / 2}, {tah_Right, 300 - m0}};
  const std::pair<TPlxTextVAlign, float> vertical[] = {{tav_Top, 50}, {tav_Center, 100 - c / 2}, {tav_Bottom, 150 - c}};
  for (const auto& [h, origin] : horizontal)
    for (const auto& [v, top] : vertical) {
      SCOPED_TRACE(std::to_string(h) + " " + std::to_string(v));
      Text->SetHAlign(h);
      Text->SetVAlign(v);
      const TPolygon32 polygon = Layout(rect);
      // The first contour is the "W". Alignment places the line's origin, not its ink, so the
      // box's own Left is added.
      EXPECT_NEAR(BoundingRect({polygon.Points()[0]}).Left, origin + b0.Left, 0.01);
      const TFloatRect bounds = polygon.GetBoundingRect();
      EXPECT_NEAR(bounds.Top, top, 0.01);
      EXPECT_NEAR(bounds.Bottom, top + c, 0.01);
    }
}

TEST_F(PlxTextLayout, MirroredAndInvertedRectanglesTurnTheGlyphsAndTheOrder) {
  Text->SetText(QStringLiteral("o\nl"));
  Text->SetHeight(20);
  // Right to left: a left-aligned line starts at Left + M and its glyphs run leftward.
  const TFloatRect mirrored = LayoutTestBox(*Text, QStringLiteral("o"), true);
  // Left greater than Right makes the line run leftward. "o" has an outer and an inner contour, so
  // the first two entries cover it. With a mirrored box from -11 to -1, M is 10 and the expected
  // right edge is 300 + 10 - 1 = 309.
  TPolygon32 polygon = Layout(TFloatRect(300, 50, 100, 150));
  EXPECT_NEAR(BoundingRect({polygon.Points()[0], polygon.Points()[1]}).Right,
              300 + (mirrored.Right - mirrored.Left) + mirrored.Right, 0.01);
  // Bottom to top: the last line is laid out first, above the first.
  polygon = Layout(TFloatRect(100, 150, 300, 50));
  // One contour for "l" and two for "o" make three. Since the last line comes first, entry 0 is
  // the "l" and entries 1 and 2 are the "o".
  ASSERT_EQ(polygon.Points().size(), 3u);
  const TFloatRect last = LayoutTestBounds(polygon.Points()[0]);
  const TFloatRect first = BoundingRect({polygon.Points()[1], polygon.Points()[2]});
  EXPECT_LT(last.Bottom, first.Top + 1);
}

TEST_F(PlxTextLayout, AngleTurnsTheBlockAboutTheRectangleCentre) {
  Text->SetText(QStringLiteral("HH"));
  Text->SetHAlign(tah_Center);
  Text->SetVAlign(tav_Center);
  const TFloatRect still = Layout(TFloatRect(0, 0, 200, 100)).GetBoundingRect();
  Text->SetAngle(180);
  const TFloatRect turned = Layout(TFloatRect(0, 0, 200, 100)).GetBoundingRect();
  // A half turn about (100, 50) maps x to 200 - x and y to 100 - y, so opposite edges trade
  // places: a right edge at 130 becomes a left edge at 70.
  EXPECT_NEAR(turned.Left, 200 - still.Right, 0.05);
  EXPECT_NEAR(turned.Right, 200 - still.Left, 0.05);
  EXPECT_NEAR(turned.Top, 100 - still.Bottom, 0.05);
}

TEST_F(PlxTextLayout, TypingShowsTheFirstLettersWithTheirSpaces) {
  const TFloatRect rect(10, 20, 300, 200);
  const TFloatRect inverted(10, 200, 300, 20);
  // Count counts visible letters; spaces and line breaks come along without using it up, so 3
  // reaches the "c" of "ab\ncd". Zero shows nothing and a count beyond the text shows it all. In
  // an inverted rectangle the letters are taken from the end, so 3 of "a b c d" gives "b c d".
  struct TCase {
    const char* Text;
    int32_t Count;
    bool Inverted;
    const char* Shown;  // the text whose whole layout the typing step must equal
  } cases[] = {
      {"a b c d", 3, false, "a b c"},   {"a b c d", 0, false, ""},        {"a b c d", 4, false, "a b c d"},
      {"a b c d", 9, false, "a b c d"}, {"a b c d", 3, true, "b c d"},   {"ab\ncd", 3, false, "ab\nc"},
      {"ab\ncd", 2, false, "ab"},       {"a  b c", 2, false, "a  b"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " / " + std::to_string(c.Count));
    const TFloatRect& r = c.Inverted ? inverted : rect;
    Text->SetText(QString::fromUtf8(c.Shown));
    const TPolygon32 expected = Layout(r);
    Text->SetText(QString::fromUtf8(c.Text));
    TPolygon32 typed;
    TFloatRect filter;
    Text->DrawPolygon(typed, r, c.Count, filter);
    // The shown part is laid out as if it were the whole text, with no gap kept for hidden
    // letters, so the contours must match exactly and without a tolerance.
    EXPECT_EQ(typed.Points(), expected.Points());
    EXPECT_EQ(filter.Left, r.Left);
    EXPECT_EQ(filter.Right, r.Right);
  }
  // The filter's bottom is the offset below the block's top after the last line laid out.
  Text->SetText(QStringLiteral("ab\ncd"));
  TPolygon32 typed;
  TFloatRect filter;
  Text->DrawPolygon(typed, rect, 100, filter);
  float w = 0, h = 0;
  Text->CallSize(w, h, true);
  // The rectangle begins at y = 20, yet the value equals h, so it must not be read as a coordinate
  // in the rectangle's space.
  EXPECT_NEAR(filter.Bottom, h, 1e-3);
  Text->DrawPolygon(typed, rect, 2, filter);
  const TFloatRect b0 = LayoutTestBox(*Text, QStringLiteral("ab"));
  // Two letters end with the first line, so neither the second line nor the gap before it is
  // counted.
  EXPECT_NEAR(filter.Bottom, b0.Bottom - b0.Top, 1e-3);
}

TEST_F(PlxTextLayout, EmptyTextMeasuresNothingAndDrawsNothing) {
  Text->SetText(QString());
  // Starting from -1 shows that the zeros are written and not merely left over.
  float w = -1, h = -1;
  Text->CallSize(w, h, true);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(Layout(TFloatRect(0, 0, 100, 100)).Points().empty());
  const TFloatRect rect(1, 2, 3, 4);
  EXPECT_EQ(Text->AdaptiveRect(rect, true), rect);
  EXPECT_EQ(Text->AdaptiveRect(rect, false), rect);
}

TEST_F(PlxTextLayout, StoredNumbersNeverBreakTheLayout) {
  for (const char* height : {"1E30", "-5", "NAN", "20000"}) {
    SCOPED_TRACE(height);
    // Loading stores numbers without the setters' clamping, so the layout itself has to cope with
    // heights and scales that no setter would let through.
    ASSERT_TRUE(Text->LoadFromString(
        QStringLiteral("<TPlxText Font=\"DejaVu Sans\" Height=\"%1\" Scale.X=\"1E30\">A\nB</TPlxText>").arg(height)));
    float w = 0, h = 0;
    Text->CallSize(w, h, true);
    TPolygon32 polygon;
    Text->DrawPolygon(polygon, TFloatRect(0, 0, 100, 100));
    // The reversed and the zero-size rectangle are drawn just to see the calls return; their
    // contours are not compared.
    Text->DrawPolygon(polygon, TFloatRect(100, 100, 0, 0));
    Text->DrawPolygon(polygon, TFloatRect(5, 5, 5, 5));
    const TFloatRect huge(-1e30f, 0, 1e30f, 10);
    EXPECT_EQ(Text->AdaptiveRect(huge, false), huge);
  }
}

// --- Fitting --------------------------------------------------------------------------------------

TEST_F(PlxTextLayout, OneUnitOffCountsAsFitting) {
  Text->SetHeight(30);
  float w = 0, h = 0;
  Text->CallSize(w, h, true);
  // A block 57.3 wide is rounded to 57, and rectangles 56, 57 or 58 wide are then tried. All must
  // leave Height and Scale exactly as they were, although proportions are off and Scale could be
  // stretched.
  const float rw = std::nearbyint(w), rh = std::nearbyint(h);
  for (const auto& [dw, dh] : {std::pair{1.0f, -1.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.0f, 1.0f}}) {
    const TFloatRect rect(10, 10, 10 + rw + dw, 10 + rh + dh);
    EXPECT_EQ(Text->AdaptiveRect(rect, false), rect);
    EXPECT_EQ(Text->Height(), 30);
    EXPECT_EQ(Text->Scale(), TFloatPoint(1, 1));
  }
}

TEST_F(PlxTextLayout, AdaptiveRectFitsScaleOrHeight) {
  Text->SetText(QStringLiteral("Title"));
  // Without proportions the scale stretches the block onto the rectangle.
  const TFloatRect rect(0, 0, 400, 100);
  EXPECT_EQ(Text->AdaptiveRect(rect, false), rect);
  float w = 0, h = 0;
  Text->CallSize(w, h, true);
  EXPECT_NEAR(w, 400, 1.5);
  EXPECT_NEAR(h, 100, 1.5);
  // With proportions only the height changes: the block is no wider than the rectangle.
  Text->SetScale(TFloatPoint(1, 1));
  Text->SetHeight(10);
  const TFloatRect fitted = Text->AdaptiveRect(TFloatRect(0, 0, 400, 400), true);
  EXPECT_EQ(Text->Scale(), TFloatPoint(1, 1));
  Text->CallSize(w, h, false);
  EXPECT_LE(w, 400);
  // A sum of 400 means the result stays centred on x = 200, while its width follows the text and
  // not the target.
  EXPECT_NEAR(fitted.Left + fitted.Right, 400, 0.01);
  EXPECT_NEAR(fitted.Right - fitted.Left, w, 0.01);
}

TEST_F(PlxTextLayout, SpacesOnlyKeepTheScale) {
  Text->SetText(QStringLiteral("  \n  "));
  // The lines hold no ink to stretch, so the scale must stay at 1 and the height must not run down
  // to 1.
  Text->AdaptiveRect(TFloatRect(0, 0, 100, 50), false);
  EXPECT_EQ(Text->Scale(), TFloatPoint(1, 1));
  EXPECT_GT(Text->Height(), 1);
}

TEST_F(PlxTextLayout, ZeroSizeRectangleEndsAtHeightOne) {
  for (bool prop : {false, true}) {
    SCOPED_TRACE(prop);
    // Restored in each pass because the fit leaves Height at 1.
    Text->SetHeight(10);
    const TFloatRect result = Text->AdaptiveRect(TFloatRect(50, 50, 50, 50), prop);
    EXPECT_EQ(Text->Height(), 1);
    float w = 0, h = 0;
    Text->CallSize(w, h, false);
    EXPECT_TRUE(std::isfinite(result.Left) && std::isfinite(result.Right));
    // The result keeps the rectangle's centre at x = 50 and takes the height of the text, although
    // the rectangle itself has no size.
    EXPECT_NEAR(result.Left + result.Right, 100, 1e-3);
    EXPECT_NEAR(result.Bottom - result.Top, h, 1e-3);
  }
}

TEST_F(PlxTextLayout, FontWidthSearchEndsForEveryTarget) {
  Text->SetText(QStringLiteral("WWWW"));
  // From far above the glyph cap the search skips the heights that all measure alike.
  Text->AdaptiveFontWidth(10, 1e8f);
  float w = 0, h = 0;
  Text->CallSize(w, h, false);
  EXPECT_TRUE(w <= 10 || Text->Height() <= 1);
  EXPECT_LT(Text->Height(), 10);
  // Just above the cap it ends where lowering one by one ends.
  Text->SetHeight(10000);
  float capWidth = 0;
  Text->CallSize(capWidth, h, false);
  const float target = capWidth - 0.5f;
  // The reference walks down in steps of one, in double. Halves round to even, so 9999.5 becomes
  // 10000 and still counts as the cap; the first height measured on its own is 9998.5.
  double reference = 10050.5;
  for (;;) {
    Text->SetHeight(static_cast<float>(std::min(reference, 10000.0)));
    // Heights that round to 10000 or more measure as the cap.
    float width = capWidth;
    if (std::nearbyint(reference) < 10000) Text->CallSize(width, h, false);
    // Stops at the first width within the target, or before the height would reach zero or less.
    if (!(width > target && reference - 1 > 0)) break;
    reference -= 1;
  }
  Text->AdaptiveFontWidth(target, 10050.5f);
  EXPECT_EQ(Text->Height(), static_cast<float>(reference));
  // A target height that is no number leaves Height alone.
  Text->SetHeight(12);
  Text->AdaptiveFontWidth(10, std::nanf(""));
  EXPECT_EQ(Text->Height(), 12);
}

TEST_F(PlxTextLayout, FontHeightDividesByTheSquareOfTheLineCount) {
  Text->SetText(QStringLiteral("a\nb"));
  float w = 0, hb = 0;
  Text->CallSize(w, hb, false);
  Text->AdaptiveFontHeight(0, 80);
  // 80 / (2 x 2) = 20; dividing by the line count once would give 40.
  EXPECT_NEAR(Text->Height(), 20, 1e-4);
}

TEST_F(PlxTextLayout, FitOwnerKeepsTheAlignedCorner) {
  TPlxGraphic3* owner = TPlxGraphic3::Create(nullptr);
  TPlxText* text = TPlxText::Create(owner);
  text->SetFont(kLayoutFont);
  text->SetHAlign(tah_Right);
  text->SetVAlign(tav_Bottom);
  owner->SetLocation(TFloatRect(100, 100, 300, 200));
  // Changing the height after SetLocation shrinks the owner to the text while the right and bottom
  // edges stay. With w = 60 and h = 35 the client would run from (240, 165) to (300, 200).
  text->SetHeight(30);
  float w = 0, h = 0;
  text->CallSize(w, h, true);
  TFloatRect client = owner->Client();
  EXPECT_NEAR(client.Right, 300, 0.01);
  EXPECT_NEAR(client.Bottom, 200, 0.01);
  EXPECT_NEAR(client.Right - client.Left, w, 0.01);
  EXPECT_NEAR(client.Bottom - client.Top, h, 0.01);
  EXPECT_EQ(owner->CornerAlign(), -1);
  // Angle and alignments do not refit.
  owner->SetLocation(TFloatRect(0, 0, 50, 50));
  text->SetAngle(30);
  text->SetHAlign(tah_Center);
  text->SetVAlign(tav_Top);
  EXPECT_EQ(owner->Location(), TFloatRect(0, 0, 50, 50));
  // Top-left: the left and top stay.
  text->SetHAlign(tah_Left);
  // The alignment in force when the text changes picks the corner that stays, so left and top are
  // set beforehand.
  text->SetText(QStringLiteral("Longer text"));
  client = owner->Client();
  EXPECT_EQ(client.Left, 0);
  EXPECT_EQ(client.Top, 0);
  text->CallSize(w, h, true);
  EXPECT_NEAR(client.Right, w, 0.01);
  text->Free();
  owner->Free();
}

}  // namespace
