/*
 * Paints pictures, bitmaps, text and gradients into small in-memory images and checks the pixels,
 * or compares the result with what a plain QPainter call draws. Where an image is read back, its
 * painter lives in an inner block, so that painting has ended before the first pixel is looked at.
 * The last part of the text test reads only the changed string and rectangle, so its painter stays
 * open. Expected positions follow from the cell, the picture size and a margin of 2 pixels where
 * one applies.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/CanvasDraw.h"
#include "controls/ControlTestSupport.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Picture.h"

namespace {

// The fill is needed because a new QImage starts with undefined pixels.
QImage CanvasImage(int W, int H, QRgb Fill = 0xFFFFFFFFu) {
  QImage image(W, H, QImage::Format_ARGB32);
  image.fill(Fill);
  return image;
}

// The leftmost and rightmost columns with a pixel other than Background; -1 when none.
std::pair<int, int> CanvasInkColumns(const QImage& Image, QRgb Background) {
  // An image without ink gives {-1, -1}, so a text that was not drawn at all fails the check for
  // the left edge.
  int first = -1, last = -1;
  for (int x = 0; x < Image.width(); ++x)
    for (int y = 0; y < Image.height(); ++y)
      if (Image.pixel(x, y) != Background) {
        if (first < 0) first = x;
        last = x;
        // Leaves only the loop over the rows: one inked pixel settles the column.
        break;
      }
  return {first, last};
}

}  // namespace

TEST(CanvasDraw, PlacesPicturesInTheirCell) {
  const TPicture icon = SolidPicture(16, 16, 0xFFFF0000u);
  // H and V: 0 is left or top, 1 right or bottom, 2 centre. Only the horizontal edges keep 2
  // pixels free: on the right 100 - 16 - 2 = 82, at the bottom 100 - 16 = 84. Centred it is (100 -
  // 16) / 2 = 42.
  const struct {
    int H, V;
    QPoint TopLeft;
  } cases[] = {{0, 0, {2, 0}}, {1, 1, {82, 84}}, {2, 2, {42, 42}}};
  for (const auto& c : cases) {
    QImage image = CanvasImage(100, 100);
    {
      QPainter painter(&image);
      DrawGraphicAligned(painter, TRect(0, 0, 100, 100), &icon, c.H, c.V);
      // A null picture must draw nothing and leave the one just painted as it is.
      DrawGraphicAligned(painter, TRect(0, 0, 100, 100), nullptr, c.H, c.V);
    }
    EXPECT_EQ(image.pixel(c.TopLeft), 0xFFFF0000u) << c.H;
    EXPECT_EQ(image.pixel(c.TopLeft - QPoint(1, 0)), 0xFFFFFFFFu) << c.H;
    EXPECT_EQ(image.pixel(c.TopLeft + QPoint(15, 15)), 0xFFFF0000u) << c.H;
    EXPECT_EQ(image.pixel(c.TopLeft + QPoint(16, 15)), 0xFFFFFFFFu) << c.H;
  }
}

TEST(CanvasDraw, BlendsAHalfTransparentBitmapOverTheCell) {
  QImage image = CanvasImage(40, 40, 0xFF0000FFu);  // a blue cell
  TBitmap32 bitmap;
  bitmap.SetSize(10, 10);
  bitmap.Clear(0x80FF0000u);  // half-transparent red
  bitmap.SetDrawMode(dmBlend);
  {
    QPainter painter(&image);
    // Centred, the bitmap covers 15 to 24 both ways, so (20, 20) is blended and (5, 5) keeps the
    // cell's blue. Alpha 0x80 is 128 of 255, which gives red 128 and blue 255 - 128 = 127, give or
    // take one for rounding.
    DrawBitmap32Aligned(painter, TRect(0, 0, 40, 40), &bitmap, 2, 2);
    DrawBitmap32Aligned(painter, TRect(0, 0, 40, 40), nullptr, 2, 2);
  }
  const QRgb mixed = image.pixel(20, 20);
  EXPECT_NEAR(qRed(mixed), 128, 1);
  EXPECT_NEAR(qBlue(mixed), 127, 1);
  EXPECT_EQ(image.pixel(5, 5), 0xFF0000FFu);
}

TEST(CanvasDraw, AlignedTextShowsAmpersandsAndEndsLongLinesWithAnEllipsis) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  // "&" is drawn as it stands, like a plain drawText.
  QImage aligned = CanvasImage(200, 30), plain = CanvasImage(200, 30);
  {
    QPainter painter(&aligned);
    painter.setFont(font);
    DrawTextAligned(painter, QStringLiteral("A&B"), TRect(0, 0, 200, 30), 0, 0, false);
  }
  {
    QPainter painter(&plain);
    painter.setFont(font);
    // The 200 x 30 cell less 2 pixels on each side. The images are compared whole, so font, flags
    // and position must all agree.
    painter.drawText(QRect(2, 2, 196, 26), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("A&B"));
  }
  EXPECT_EQ(aligned, plain);

  // A long line stays inside the rectangle shrunk by 2 pixels.
  QImage image = CanvasImage(300, 30);
  {
    QPainter painter(&image);
    painter.setFont(font);
    // The cell runs from column 50 to 150; shrunk, its first column is 52 and its last 147.
    DrawTextAligned(painter, QString(80, QLatin1Char('W')), TRect(50, 0, 150, 30), 0, 2, false);
  }
  const auto [first, last] = CanvasInkColumns(image, 0xFFFFFFFFu);
  EXPECT_GE(first, 52);
  EXPECT_LE(last, 147);

  // The text routine's own flags: the ellipsis given back, the rectangle measured, the prefix shown.
  QImage scratch = CanvasImage(10, 10);
  QPainter painter(&scratch);
  painter.setFont(font);
  TRect r(0, 0, 60, 20);
  QString text = QString(40, QLatin1Char('W'));
  // With tfModifyString the shortened text is written back into the variable, so the cut can be
  // checked without reading pixels.
  DrawTextRect(painter, r, text, tfSingleLine | tfEndEllipsis | tfModifyString | tfNoPrefix);
  EXPECT_TRUE(text.endsWith(QChar(0x2026)));
  EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), 60);
  text = QStringLiteral("abc/def/ghi/jkl/mno/pqr.mp4");
  // The path form cuts in the middle, so both the first letter and the end of the file name
  // survive.
  DrawTextRect(painter, r, text, tfSingleLine | tfPathEllipsis | tfModifyString | tfNoPrefix);
  EXPECT_TRUE(text.startsWith(QLatin1Char('a')));
  EXPECT_TRUE(text.endsWith(QLatin1Char('4')));
  EXPECT_TRUE(text.contains(QChar(0x2026)));
  // Starts far too wide and with no height; measuring must set both to the text's size and leave
  // the left edge at 10.
  TRect calc(10, 10, 1000, 10);
  QString word = QStringLiteral("Hello");
  DrawTextRect(painter, calc, word, tfCalcRect | tfSingleLine);
  EXPECT_EQ(calc.Left, 10);
  EXPECT_EQ(calc.Width(), QFontMetrics(font).horizontalAdvance(QStringLiteral("Hello")));
  EXPECT_EQ(calc.Height(), QFontMetrics(font).height());
  TRect mnemonic(0, 0, 1000, 20);
  QString amp = QStringLiteral("A&B");
  // Without tfNoPrefix the "&" marks the next letter and takes no width, so "A&B" measures like
  // "AB".
  DrawTextRect(painter, mnemonic, amp, tfCalcRect | tfSingleLine);
  EXPECT_EQ(mnemonic.Width(), QFontMetrics(font).horizontalAdvance(QStringLiteral("AB")));
}

TEST(CanvasDraw, FillsAGradientFromTopToBottom) {
  QImage image = CanvasImage(20, 256);
  {
    QPainter painter(&image);
    // The colours hold red in the lowest byte, so 0x0000FF is red. With 256 rows the colour moves
    // one step a row: row 128 has red 255 - 128 = 127.
    DrawGradientRect(painter, TRect(0, 0, 20, 256), 0x0000FF, 0xFF0000, gsLinearV);  // red to blue
  }
  EXPECT_EQ(image.pixel(5, 0), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(5, 255), 0xFF0000FFu);
  EXPECT_NEAR(qRed(image.pixel(5, 128)), 127, 2);
}
