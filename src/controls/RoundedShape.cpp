/*
 * Paints the shape in one of three ways: recoloured when disabled, antialiased for a smoothed
 * rounded rectangle, and through the inherited DrawShape otherwise.
 */
#include "controls/RoundedShape.h"

#include <QPainter>

#include "platform/widgets/SystemColors.h"

TVXShape::TVXShape(QWidget* Parent) : TShape(Parent) {}

void TVXShape::SetRoundSize(int32_t Value) {
  if (Value == FRoundSize) return;
  FRoundSize = Value;
  repaint();
}

void TVXShape::SetSmoothAngle(bool Value) {
  if (Value == FSmoothAngle) return;
  FSmoothAngle = Value;
  repaint();
}

void TVXShape::Paint(QPainter& Canvas) {
  if (!isEnabled()) {
    // Copies are recoloured, so the shape's own pen and brush are intact when it is enabled again.
    // Corner size 0 makes DrawShape use its default corner, whatever RoundSize holds.
    TPen pen;
    pen.Assign(Pen());
    pen.SetColor(clInactiveBorder);
    TBrush brush;
    brush.Assign(Brush());
    brush.SetColor(clBtnFace);
    DrawShape(Canvas, pen, brush, 0);
    return;
  }
  if (FSmoothAngle && FRoundSize > 4 && FRoundSize <= 90 && Shape() == stRoundRect) {
    // The whole control with quarter-circle corners of radius RoundSize, the pen centred on its edge.
    SelectPenAndBrush(Canvas, Pen(), Brush());
    Canvas.setRenderHint(QPainter::Antialiasing, true);
    Canvas.drawRoundedRect(QRectF(0, 0, width(), height()), FRoundSize, FRoundSize);
    return;
  }
  DrawShape(Canvas, Pen(), Brush(), FRoundSize);
}
