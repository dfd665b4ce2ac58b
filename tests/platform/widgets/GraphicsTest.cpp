// Pen, brush and the outlined figures.
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/widgets/Graphics.h"
#include "platform/widgets/SystemColors.h"

namespace {

// The figure drawn with a black one-pixel pen and a white brush (or none) on a transparent image.
template <class TDraw>
QImage Drawn(TDraw Draw, bool WithPen = true) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(0);
  QPainter painter(&image);
  TPen pen;
  if (!WithPen) pen.SetStyle(psClear);
  SelectPenAndBrush(painter, pen, TBrush());
  Draw(painter);
  return image;
}

// Columns and rows that hold drawn pixels: (left, top, right, bottom) inclusive; -1 when none.
QRect Covered(const QImage& Image) {
  int l = Image.width(), t = Image.height(), r = -1, b = -1;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (Image.pixel(x, y) != 0) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
      }
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

}  // namespace

TEST(CanvasFigures, RectangleLeavesOutItsRightAndBottomEdge) {
  const QImage img = Drawn([](QPainter& c) { CanvasRectangle(c, 2, 3, 12, 9); });
  EXPECT_EQ(Covered(img), QRect(QPoint(2, 3), QPoint(11, 8)));
  EXPECT_EQ(img.pixel(2, 5), 0xFF000000u);
  EXPECT_EQ(img.pixel(11, 5), 0xFF000000u);
  EXPECT_EQ(img.pixel(5, 8), 0xFF000000u);
  EXPECT_EQ(img.pixel(5, 5), 0xFFFFFFFFu);
  // Corners given swapped draw the same rectangle.
  EXPECT_EQ(Drawn([](QPainter& c) { CanvasRectangle(c, 12, 9, 2, 3); }), img);
  // Without width or height nothing; one pixel wide: one column.
  EXPECT_TRUE(Covered(Drawn([](QPainter& c) { CanvasRectangle(c, 4, 3, 4, 9); })).isNull());
  EXPECT_EQ(Covered(Drawn([](QPainter& c) { CanvasRectangle(c, 4, 3, 5, 9); })), QRect(QPoint(4, 3), QPoint(4, 8)));
  // Without a pen the brush fills one pixel less.
  EXPECT_EQ(Covered(Drawn([](QPainter& c) { CanvasRectangle(c, 2, 3, 12, 9); }, false)),
            QRect(QPoint(2, 3), QPoint(10, 7)));
}

TEST(CanvasFigures, RoundRectAndEllipseStayInsideTheirRectangle) {
  const QImage round = Drawn([](QPainter& c) { CanvasRoundRect(c, 2, 2, 18, 14, 6, 6); });
  EXPECT_EQ(Covered(round), QRect(QPoint(2, 2), QPoint(17, 13)));
  EXPECT_EQ(round.pixel(2, 2), 0u) << "rounded corner";
  EXPECT_EQ(Drawn([](QPainter& c) { CanvasRoundRect(c, 2, 2, 18, 14, 0, 0); }),
            Drawn([](QPainter& c) { CanvasRectangle(c, 2, 2, 18, 14); }));
  const QImage ellipse = Drawn([](QPainter& c) { CanvasEllipse(c, 0, 0, 20, 20); });
  EXPECT_EQ(Covered(ellipse), QRect(0, 0, 20, 20));
  EXPECT_EQ(ellipse.pixel(0, 0), 0u);
}

TEST(PenAndBrush, SettersReportChangesOnly) {
  TPen pen;
  int changes = 0;
  pen.OnChange = [&] { ++changes; };
  pen.SetColor(clBlack);
  pen.SetWidth(1);
  EXPECT_EQ(changes, 0);
  pen.SetWidth(-3);
  EXPECT_EQ(pen.Width(), 0);
  EXPECT_EQ(changes, 1);
  pen.SetColor(clBtnFace);
  EXPECT_EQ(pen.ToQPen().color(), QColorOf(clBtnFace));
  EXPECT_EQ(pen.ToQPen().width(), 1);
  pen.SetStyle(psClear);
  EXPECT_EQ(pen.ToQPen().style(), Qt::NoPen);
  EXPECT_EQ(changes, 3);
  TBrush brush;
  EXPECT_EQ(brush.Color(), clWhite);
  brush.SetStyle(bsClear);
  EXPECT_EQ(brush.ToQBrush().style(), Qt::NoBrush);
  EXPECT_EQ(QColorOf(clRed), QColor(255, 0, 0));
  EXPECT_EQ(QColorOf(0x00336699), QColor(0x99, 0x66, 0x33));
}
