/*
 * Draws a frame over the inherited selection and filters presses and wheel notches. Both wheel
 * methods scroll before they raise their events, so a handler already sees the new top row.
 */
#include "controls/OwnerDrawGrid.h"

#include "platform/widgets/Graphics.h"

void TVXStringGrid::Paint(QPainter& Canvas) {
  TStringGrid::Paint(Canvas);
  const TGridRect s = Selection();
  const TRect a = CellRect(s.Left, s.Top);
  const TRect b = CellRect(s.Right, s.Bottom);
  TPen pen;
  pen.SetColor(Color());
  TBrush brush;
  // The clear brush keeps the cells inside the frame visible.
  brush.SetStyle(bsClear);
  SelectPenAndBrush(Canvas, pen, brush);
  CanvasRectangle(Canvas, a.Left, a.Top, b.Right, b.Bottom);
}

void TVXStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Shift & ssDouble) TStringGrid::MouseDown(Button, Shift, X, Y);
}

bool TVXStringGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const TRect last = CellRect(ColCount() - 1, RowCount() - 1);
  // A Bottom of 0 also lets the grid scroll. Otherwise the last row must reach the lowest 10
  // pixels: at height 200, 195 scrolls and 185 stops.
  if (last.Bottom == 0 || last.Bottom >= height() - 10) SetTopRow(TopRow() + 1);
  bool handled = true;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  if (OnMouseMove) OnMouseMove(this, Shift, MousePos.X, MousePos.Y);
  return handled;
}

bool TVXStringGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TopRow() > 0) SetTopRow(TopRow() - 1);
  bool handled = true;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  if (OnMouseMove) OnMouseMove(this, Shift, MousePos.X, MousePos.Y);
  return handled;
}
