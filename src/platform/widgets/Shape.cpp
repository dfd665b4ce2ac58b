/*
 * Draws one of six figures from the control's size and the pen width; every change asks for a
 * repaint through update(), so nothing is drawn outside Paint.
 */
#include "platform/widgets/Shape.h"

#include <QPainter>
#include <algorithm>

TShape::TShape(QWidget* Parent) : TGraphicControl(Parent) {
  resize(65, 65);
  FPen.OnChange = [this] { update(); };
  FBrush.OnChange = [this] { update(); };
}

void TShape::SetShape(TShapeType Value) {
  if (Value == FShape) return;
  FShape = Value;
  update();
}

void TShape::Paint(QPainter& Canvas) { DrawShape(Canvas, FPen, FBrush, 0); }

void TShape::DrawShape(QPainter& Canvas, const TPen& Pen, const TBrush& Brush, int32_t CornerSize) {
  SelectPenAndBrush(Canvas, Pen, Brush);
  // With a 65 pixel side, pen width 3 gives x = 1 and w = 63, so the figure spans 1 to 64; widths
  // 0 and 1 both give 0 to 65.
  int32_t x = Pen.Width() / 2;
  int32_t y = x;
  int32_t w = width() - Pen.Width() + 1;
  int32_t h = height() - Pen.Width() + 1;
  if (Pen.Width() == 0) {
    --w;
    --h;
  }
  const int32_t s = std::min(w, h);
  // In a 100 by 60 area s is 60, and x moves right by 20.
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = s;
    h = s;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: CanvasRectangle(Canvas, x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: {
      const int32_t corner = CornerSize > 0 ? CornerSize : s / 4;
      CanvasRoundRect(Canvas, x, y, x + w, y + h, corner, corner);
      break;
    }
    case stEllipse:
    case stCircle: CanvasEllipse(Canvas, x, y, x + w, y + h); break;
  }
}
