// The shape control: a rectangle, square, rounded rectangle or square, ellipse or circle drawn with
// its pen and brush. 65 by 65 pixels when created; a change of shape, pen or brush repaints it.
#pragma once

#include "platform/widgets/Controls.h"
#include "platform/widgets/Graphics.h"

enum TShapeType : uint8_t { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
  Q_OBJECT
public:
  explicit TShape(QWidget* Parent = nullptr);

  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  TPen& Pen() { return FPen; }
  const TPen& Pen() const { return FPen; }
  void SetPen(const TPen& Value) { FPen.Assign(Value); }
  TBrush& Brush() { return FBrush; }
  const TBrush& Brush() const { return FBrush; }
  void SetBrush(const TBrush& Value) { FBrush.Assign(Value); }

protected:
  void Paint(QPainter& Canvas) override;
  // Draws the figure with the given pen and brush. The figure lies inside the control, inset by half
  // the pen width; squares and circles are centred in it with the smaller side. Rounded corners are
  // CornerSize wide and high, or a quarter of the smaller side when CornerSize is 0 or less.
  void DrawShape(QPainter& Canvas, const TPen& Pen, const TBrush& Brush, int32_t CornerSize);

private:
  TShapeType FShape = stRectangle;
  TPen FPen;
  TBrush FBrush;
};
