// Glyph outlines: cell height, the box of a line, the text object's transformations, underline and
// strike-out, fallback fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Text32.h"

namespace {

// An unknown family is replaced by another font instead of being refused, so on a machine without
// this one the thresholds below would be measured on different glyph shapes.
const QString kFamily = QStringLiteral("DejaVu Sans");

size_t PointCount(const TArrayOfArrayOfFixedPoint& Contours) {
  size_t n = 0;
  for (const TArrayOfFixedPoint& c : Contours) n += c.size();
  return n;
}

// The area the contours cover when filled by the non-zero rule, in pixels.
double FilledArea(const TArrayOfArrayOfFixedPoint& Contours, int Width, int Height) {
  TPolygon32 polygon;
  for (const TArrayOfFixedPoint& c : Contours) {
    polygon.AddPoints(c);
    // Each contour is closed off as its own line. Without this the points of separate letters, or
    // of a letter and its inner hole, would run together into one polygon.
    polygon.NewLine();
  }
  polygon.SetFillMode(pfWinding);
  polygon.SetAntialiased(true);
  TBitmap32 b(Width, Height);
  // Coverage is read back from the alpha channel, so it has to start at zero.
  b.Clear(0);
  b.SetCombineMode(cmMerge);
  polygon.DrawFill(b, 0xFF000000);
  // Each pixel adds its alpha as a fraction: 255 counts as 1 and 128 as about 0.5. Overlapping
  // contours count once, since they are filled in a single pass. What falls outside Width by
  // Height is not counted, so the caller must choose a size that holds the outline.
  double sum = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) sum += (b.Pixel(x, y) >> 24) / 255.0;
  return sum;
}

}  // namespace

TEST(Text32, TheCellHeightIsAscentPlusDescent) {
  for (int height : {10, 37, 100, 150}) {
    const TTrueTypeFont font(kFamily, height);
    // The tolerance of one pixel leaves room for rounding in the two metrics.
    EXPECT_NEAR(font.Ascent() + font.Descent(), height, 1) << height;
    EXPECT_GT(font.Ascent(), font.Descent());
  }
}

TEST(Text32, ACapitalStandsOnTheBaselineAboveTheOrigin) {
  const TTrueTypeFont font(kFamily, 100);
  TText32 text;
  const TFloatRect box = text.GetTextBox(0, 0, QStringLiteral("H"), font);
  // Y grows downwards and the baseline lies at the origin, so the top of a capital is negative. It
  // must rise more than half the cell height, yet stay below the ascent line, because the ascent
  // leaves room above capitals.
  EXPECT_LT(box.Top, -50);
  EXPECT_GT(box.Top, -font.Ascent());
  EXPECT_NEAR(box.Bottom, 0, 0.5);
  EXPECT_GT(box.Right - box.Left, 40);
  EXPECT_GE(box.Left, 0);
  // The origin moves the outline with it.
  const TFloatRect moved = text.GetTextBox(30, 200, QStringLiteral("H"), font);
  EXPECT_NEAR(moved.Left, box.Left + 30, 1e-3);
  EXPECT_NEAR(moved.Top, box.Top + 200, 1e-3);
}

TEST(Text32, EmptyLinesAndSpacesHaveNoOutline) {
  const TTrueTypeFont font(kFamily, 100);
  TText32 text;
  for (const QString& line : {QString(), QStringLiteral("   ")}) {
    EXPECT_TRUE(text.GetTextFixedPoints(10, 10, line, font).empty());
    // The box of an empty outline is the default rectangle and not an empty one placed at the
    // origin (10, 10).
    EXPECT_EQ(text.GetTextBox(10, 10, line, font), TFloatRect());
  }
}

TEST(Text32, HeightsBelowOneHaveNoGlyphsAndHugeOnesAreBounded) {
  TText32 text;
  for (int height : {0, -5}) {
    const TTrueTypeFont font(kFamily, height);
    EXPECT_TRUE(text.GetTextFixedPoints(0, 0, QStringLiteral("H"), font).empty()) << height;
    EXPECT_EQ(text.GetTextBox(0, 0, QStringLiteral("H"), font), TFloatRect());
  }
  // A height of two billion has to give the very same box as MaxHeight, which shows that it is
  // clamped rather than rejected. The last check makes sure the bound still allows capitals more
  // than 5000 pixels tall.
  const TFloatRect bounded = text.GetTextBox(0, 0, QStringLiteral("H"), TTrueTypeFont(kFamily, TTrueTypeFont::MaxHeight));
  const TFloatRect huge = text.GetTextBox(0, 0, QStringLiteral("H"), TTrueTypeFont(kFamily, 2000000000));
  EXPECT_EQ(huge, bounded);
  EXPECT_LT(bounded.Top, -5000);
}

TEST(Text32, NonFiniteSettingsGiveNoOutline) {
  const TTrueTypeFont font(kFamily, 50);
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    TFloatPoint Scale, Skew;
    double Angle, X, Y;
  };
  // Each row spoils a single value and keeps the others neutral, so a missing check on one setting
  // cannot hide behind another.
  const Case cases[] = {
      {{float(nan), 1}, {0, 0}, 0, 0, 0}, {{1, float(inf)}, {0, 0}, 0, 0, 0}, {{1, 1}, {float(nan), 0}, 0, 0, 0},
      {{1, 1}, {0, 0}, nan, 0, 0},        {{1, 1}, {0, 0}, inf, 0, 0},        {{1, 1}, {0, 0}, 0, nan, 0},
      {{1, 1}, {0, 0}, 0, 0, -inf},
  };
  for (const Case& c : cases) {
    // A new text object for each case keeps the bad setting of the previous one from carrying
    // over.
    TText32 text;
    text.SetScale(c.Scale);
    text.SetSkew(c.Skew);
    text.SetAngle(c.Angle);
    EXPECT_TRUE(text.GetTextFixedPoints(c.X, c.Y, QStringLiteral("Ab"), font).empty());
  }
  // Huge but finite values saturate in 16.16.
  TText32 text;
  text.SetScale(TFloatPoint(1e30f, 1));
  // A point at x = 0 stays there, as 0 * 1e30 is 0. The others leave the 16.16 range of roughly
  // -32768 to 32768 pixels and must stop at the nearest limit instead of wrapping round to some
  // value in between.
  for (const TArrayOfFixedPoint& contour : text.GetTextFixedPoints(0, 0, QStringLiteral("A"), font))
    for (const TFixedPoint& p : contour) EXPECT_TRUE(p.X == 0 || p.X == INT32_MAX || p.X == INT32_MIN) << p.X;
}

TEST(Text32, MirrorAndInvertNegateAboutTheOrigin) {
  const TTrueTypeFont font(kFamily, 60);
  const QString line = QStringLiteral("Rg");
  const double x0 = 100, y0 = 80;
  TText32 text;
  const TArrayOfArrayOfFixedPoint plain = text.GetTextFixedPoints(x0, y0, line, font);
  ASSERT_FALSE(plain.empty());
  struct Case {
    bool Mirrored, Inverted;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    TText32 t;
    t.SetMirrored(c.Mirrored);
    t.SetInverted(c.Inverted);
    const TArrayOfArrayOfFixedPoint turned = t.GetTextFixedPoints(x0, y0, line, font);
    ASSERT_EQ(turned.size(), plain.size());
    // Contours and points are paired by index, so mirroring must keep their number and order;
    // reversing a contour to restore its direction would fail here.
    for (size_t i = 0; i < plain.size(); ++i) {
      ASSERT_EQ(turned[i].size(), plain[i].size());
      for (size_t k = 0; k < plain[i].size(); ++k) {
        // Dividing by 65536 turns 16.16 into pixels, and subtracting the origin gives the offset
        // to be negated. With x0 = 100, a point at 110.5 has the offset 10.5 and must land at 89.5
        // when mirrored.
        const double px = plain[i][k].X / 65536.0 - x0, py = plain[i][k].Y / 65536.0 - y0;
        const double tx = turned[i][k].X / 65536.0 - x0, ty = turned[i][k].Y / 65536.0 - y0;
        ASSERT_NEAR(tx, c.Mirrored ? -px : px, 1e-3);
        ASSERT_NEAR(ty, c.Inverted ? -py : py, 1e-3);
      }
    }
  }
}

TEST(Text32, AngleNinetyTurnsADashUpFromTheOrigin) {
  const TTrueTypeFont font(kFamily, 100);
  TText32 text;
  const TFloatRect flat = text.GetTextBox(200, 200, QStringLiteral("\u2014"), font);
  text.SetAngle(90);
  const TFloatRect turned = text.GetTextBox(200, 200, QStringLiteral("\u2014"), font);
  // Flat, the dash runs right of the origin, above the baseline; turned counter-clockwise on screen,
  // it runs up from the origin, left of it.
  EXPECT_GT(flat.Right - flat.Left, 50);
  // A quarter turn swaps the width and height of the box.
  EXPECT_NEAR(turned.Bottom - turned.Top, flat.Right - flat.Left, 0.01);
  EXPECT_NEAR(turned.Right - turned.Left, flat.Bottom - flat.Top, 0.01);
  // The gap between the origin and the start of the dash turns with it. If the flat dash began at
  // 205, its lower end would now lie 5 pixels above the origin, at 195.
  EXPECT_NEAR(turned.Bottom, 200 - (flat.Left - 200), 0.01);
  EXPECT_LT(turned.Top, 150);
  EXPECT_LT(turned.Right, 200);
}

TEST(Text32, ScaleAndSkew) {
  const TTrueTypeFont font(kFamily, 100);
  TText32 text;
  const TFloatRect plain = text.GetTextBox(0, 0, QStringLiteral("l"), font);
  text.SetScale(TFloatPoint(2, 0.5));
  const TFloatRect scaled = text.GetTextBox(0, 0, QStringLiteral("l"), font);
  EXPECT_NEAR(scaled.Right - scaled.Left, 2 * (plain.Right - plain.Left), 0.01);
  // Scaling works about the origin on the baseline, so the top moves to half its distance from it.
  EXPECT_NEAR(scaled.Top, plain.Top / 2, 0.01);
  // Skew X: the top of the stem leans right by Skew.X times its height.
  TText32 leaning;
  leaning.SetSkew(TFloatPoint(0.5, 0));
  const TFloatRect skewed = leaning.GetTextBox(0, 0, QStringLiteral("l"), font);
  // Top is negative, so subtracting half of it moves the edge right: a top of -76 adds 38. The
  // left edge stays, because the foot of the stem stands on the baseline, where the skew is zero.
  EXPECT_NEAR(skewed.Right, plain.Right - 0.5 * plain.Top, 0.01);
  EXPECT_NEAR(skewed.Left, plain.Left, 0.01);
  // Skew Y: the baseline rises to the right.
  TText32 rising;
  rising.SetSkew(TFloatPoint(0, 0.5));
  const TFloatRect risen = rising.GetTextBox(0, 0, QStringLiteral("l"), font);
  // The rise grows with the distance from the origin, so the right edge counts: at 18 pixels it
  // lifts the top by 9.
  EXPECT_NEAR(risen.Top, plain.Top - 0.5 * plain.Right, 0.01);
}

TEST(Text32, UnderlineAndStrikeOutBelongToTheOutline) {
  TText32 text;
  const TTrueTypeFont plainFont(kFamily, 60);
  const TArrayOfArrayOfFixedPoint plain = text.GetTextFixedPoints(10, 70, QStringLiteral("HH"), plainFont);
  // The plain text's area is the baseline for comparison. The 120 by 100 bitmap leaves room for
  // the letters and for the bar below them.
  const double plainArea = FilledArea(plain, 120, 100);
  const TFloatRect plainBox = BoundingRect(plain);
  struct Case {
    bool Underline, StrikeOut;
  };
  // One decoration at a time, so that each has to add area by itself.
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    TTrueTypeFont font(kFamily, 60);
    font.SetUnderline(c.Underline);
    font.SetStrikeOut(c.StrikeOut);
    const TArrayOfArrayOfFixedPoint decorated = text.GetTextFixedPoints(10, 70, QStringLiteral("HH"), font);
    SCOPED_TRACE(c.Underline ? "underline" : "strike-out");
    // The strike-out crosses the stems, so it adds less than its own area.
    EXPECT_GT(FilledArea(decorated, 120, 100), plainArea + 10);
    // Only the underline is expected to lower the box: "HH" has no descenders, so nothing else
    // reaches below the baseline. The strike-out runs through the letters and leaves the bottom
    // where it was.
    if (c.Underline) {
      EXPECT_GT(BoundingRect(decorated).Bottom, plainBox.Bottom + 1);
    }
  }
  // Spaces alone are underlined too.
  TTrueTypeFont underlined(kFamily, 60);
  underlined.SetUnderline(true);
  EXPECT_FALSE(text.GetTextFixedPoints(0, 0, QStringLiteral("  "), underlined).empty());
}

TEST(Text32, AnUnderlineCrossingDescendersStaysSolidUnderTheNonZeroRule) {
  // The bar must turn the way the glyphs' outer contours do, or the crossings become holes.
  TTrueTypeFont font(kFamily, 60);
  font.SetUnderline(true);
  TText32 text;
  const QString line = QStringLiteral("gjpq");
  // Measured without the underline, so the box describes the letters alone, descenders included.
  const TFloatRect glyphs = text.GetTextBox(10, 50, line, TTrueTypeFont(kFamily, 60));
  TPolygon32 polygon;
  for (const TArrayOfFixedPoint& c : text.GetTextFixedPoints(10, 50, line, font)) {
    polygon.AddPoints(c);
    polygon.NewLine();
  }
  // The winding fill paints where the turns do not cancel. A letter and a bar turning the same way
  // add up to 2 and stay filled; turning opposite ways they give 0, a hole.
  polygon.SetFillMode(pfWinding);
  TBitmap32 b(200, 90);
  b.Clear(0);
  polygon.DrawFill(b, 0xFF000000);
  int solidRows = 0;
  // The rows searched lie just below the baseline at 50. One that is black from end to end must be
  // the bar, as the descenders alone leave gaps between the letters.
  for (int y = 51; y < 70; ++y) {
    bool solid = true;
    // Three pixels are left out at each end, so the check does not depend on exactly where the bar
    // starts and stops.
    for (int x = int(glyphs.Left) + 3; x < int(glyphs.Right) - 3; ++x) solid = solid && b.Pixel(x, y) == 0xFF000000u;
    if (solid) ++solidRows;
  }
  EXPECT_GE(solidRows, 1);
  EXPECT_GT(glyphs.Bottom, 60);  // the descenders reach below the underline
}

TEST(Text32, AnUnknownFontFallsBackAndKeepsItsName) {
  const QString name = QStringLiteral("No Such Font Family 7319");
  const TTrueTypeFont font(name, 40, true, true);
  TText32 text;
  const TArrayOfArrayOfFixedPoint contours = text.GetTextFixedPoints(0, 0, QStringLiteral("Ab"), font);
  // More than ten points means real letter shapes came from the substitute font.
  EXPECT_GT(PointCount(contours), 10u);
  EXPECT_EQ(font.Name(), name);
  EXPECT_NEAR(font.Ascent() + font.Descent(), 40, 1);
}

TEST(Text32, CyrillicTitleAndBoldGiveOutlines) {
  TTrueTypeFont font(kFamily, 80);
  TText32 text;
  const QString title = QStringLiteral("Свадебный фильм");
  const TFloatRect regular = text.GetTextBox(0, 0, title, font);
  EXPECT_GT(regular.Right - regular.Left, 300);
  // The same font and text objects are used again, so an outline or width kept from the regular
  // face would fail the comparison.
  font.SetBold(true);
  const TFloatRect bold = text.GetTextBox(0, 0, title, font);
  EXPECT_GT(bold.Right - bold.Left, regular.Right - regular.Left);
}

TEST(Text32, OutlinesAndFillsOnSeveralThreadsAtOnce) {
  // Titles are drawn on worker threads: each thread's outline and fill must match the one made here.
  const auto draw = [](TBitmap32& Target) {
    const TTrueTypeFont font(kFamily, 40);
    TText32 text;
    TPolygon32 polygon;
    polygon.SetFillMode(pfWinding);
    polygon.SetAntialiased(true);
    for (const TArrayOfFixedPoint& c : text.GetTextFixedPoints(5, 45, QStringLiteral("Привет, мир"), font)) {
      polygon.AddPoints(c);
      polygon.NewLine();
    }
    Target.SetSize(260, 60);
    Target.Clear(0);
    // Each fill blends over the result of the one before, so the final picture depends on the
    // whole series.
    for (int i = 0; i < 20; ++i) polygon.DrawFill(Target, 0x40FFFFFF);
  };
  TBitmap32 expected;
  // The reference picture is finished before the first thread starts.
  draw(expected);
  TBitmap32 results[4];
  std::vector<std::thread> threads;
  // The captured r refers to the array element itself, so it stays valid after the loop moves on.
  // The results and draw must outlive the threads, which the joins below ensure.
  for (TBitmap32& r : results) threads.emplace_back([&r, &draw] { draw(r); });
  for (std::thread& t : threads) t.join();
  for (const TBitmap32& r : results) {
    ASSERT_EQ(r.Width(), expected.Width());
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) ASSERT_EQ(r.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
  }
}
