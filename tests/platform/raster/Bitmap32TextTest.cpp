// Text on TBitmap32: fixed 96-dpi sizes, the text cell's top-left, antialiasing levels and the clip.
#include <gtest/gtest.h>

#include "platform/raster/Bitmap32.h"

namespace {

// The size in points goes through a resolution before it becomes pixels, which is the step under
// test here.
TFont FontOfPoints(int points) {
  TFont f;
  f.setFamily(QStringLiteral("DejaVu Sans"));
  f.setPointSize(points);
  return f;
}

// The size in pixels is the em itself, so fonts made here serve as the reference.
TFont FontOfPixels(int pixels) {
  TFont f;
  f.setFamily(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixels);
  return f;
}

}  // namespace

// 12 * 96 / 72 = 16, so both fonts must measure alike and also leave the same pixels, antialiased
// edges included.
TEST(Bitmap32Text, TwelvePointsRenderWithASixteenPixelEm) {
  TBitmap32 points(120, 40), pixels(120, 40);
  points.SetFont(FontOfPoints(12));
  pixels.SetFont(FontOfPixels(16));
  const QString text = QStringLiteral("Hamburgefonts");
  EXPECT_EQ(points.TextWidth(text), pixels.TextWidth(text));
  EXPECT_EQ(points.TextHeight(text), pixels.TextHeight(text));
  EXPECT_EQ(points.TextExtent(text), TSize(pixels.TextWidth(text), pixels.TextHeight(text)));
  points.RenderText(2, 3, text, 1, 0xFF000000);
  pixels.RenderText(2, 3, text, 1, 0xFF000000);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(points.Pixel(x, y), pixels.Pixel(x, y)) << x << "," << y;
  // Eight points are what the time rulers use: 8 * 96 / 72 = 10.67 pixels, not a screen's idea of it.
  TBitmap32 eight;
  // This bitmap has no pixels at all; measuring text needs only the font.
  eight.SetFont(FontOfPoints(8));
  EXPECT_LT(eight.TextHeight(text), points.TextHeight(text));
}

TEST(Bitmap32Text, TheTextCellStartsAtTheGivenTopLeft) {
  TBitmap32 b(80, 40);
  b.SetFont(FontOfPixels(16));
  const QString text = QStringLiteral("Hg");
  const TSize cell = b.TextExtent(text);
  b.RenderText(10, 5, text, 1, 0xFF000000);
  // The extremes start reversed so that the first inked pixel replaces all four. Without any ink
  // top stays at 40 and passes the first checks; the last one, for the upper half of the cell, is
  // what catches a blank bitmap.
  int top = 40, bottom = -1, left = 80, right = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      if (b.Pixel(x, y) != 0) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GE(top, 5);
  EXPECT_LT(bottom, 5 + cell.cy);
  EXPECT_GE(left, 10);
  // Unlike the strict check of the bottom, this one lets the ink reach one column past the cell,
  // whose last column is 10 + cell.cx - 1.
  EXPECT_LE(right, 10 + cell.cx);
  EXPECT_LT(top, 5 + cell.cy / 2) << "the glyphs start in the upper half of the cell";
}

TEST(Bitmap32Text, AliasedAndAntialiasedLevels) {
  // Level 0 is the aliased one; the others, -1 included, must produce partly covered pixels.
  for (int level : {0, 1, 3, -1}) {
    TBitmap32 b(80, 30);
    b.SetFont(FontOfPixels(16));
    b.SetCombineMode(cmMerge);  // onto transparent black: the colour itself, alpha = coverage
    b.RenderText(2, 2, QStringLiteral("Wave"), level, 0xFFFF0000);
    int full = 0, partial = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x) {
        const TColor32 p = b.Pixel(x, y);
        if (p == 0) continue;
        // Partly covered pixels must carry the pure text colour too, with the coverage in the
        // alpha alone.
        EXPECT_EQ(p & 0x00FFFFFF, 0x00FF0000u) << "the colour of the text";
        if ((p >> 24) == 255) ++full;
        else ++partial;
      }
    // Guards the check for level 0, which a blank bitmap would otherwise pass.
    EXPECT_GT(full, 10) << level;
    if (level == 0) EXPECT_EQ(partial, 0);
    else EXPECT_GT(partial, 0) << level;
  }
}

TEST(Bitmap32Text, DrawsInsideTheClipAndKeepsColoursUnderAlphaZero) {
  TBitmap32 b(60, 24);
  // The background has a colour under alpha 0, so a text routine that zeroes or premultiplies
  // untouched pixels is noticed.
  b.Clear(0x00123456);
  b.SetFont(FontOfPixels(16));
  b.SetClipRect(TRect(0, 0, 20, 24));
  // Six wide letters at 16 pixels run well past column 20, so the clip really has something to cut
  // off.
  b.RenderText(0, 2, QStringLiteral("MMMMMM"), 1, 0xFFFFFFFF);
  int inked = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 60; ++x) {
      const TColor32 p = b.Pixel(x, y);
      if (x >= 20) ASSERT_EQ(p, 0x00123456u) << x << "," << y;
      else if (p != 0x00123456u) ++inked;
    }
  EXPECT_GT(inked, 20);
  // Far outside, and with a transparent colour: nothing.
  TBitmap32 c(10, 10);
  // Adding the width of the text to this x would leave the 32-bit range, so the test for being
  // outside must not wrap round into the bitmap.
  c.RenderText(INT32_MAX - 5, INT32_MIN + 5, QStringLiteral("x"), 1, 0xFFFFFFFF);
  c.RenderText(0, 0, QStringLiteral("x"), 1, 0x00FFFFFF);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(c.Pixel(x, y), 0u);
}
