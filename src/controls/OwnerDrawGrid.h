// The string grid of lists whose cells the host paints (OnDrawCell), whose hovered row it tracks
// (OnMouseMove, OnMouseEnter, OnMouseLeave) and which it selects on OnMouseUp. The grid covers its
// own selection marks with a frame in its Color, ignores single presses (a double click's press
// still selects and raises OnMouseDown) and scrolls one row per wheel notch, raising OnMouseMove
// after each notch so the host's hover follows.
#pragma once

#include "platform/widgets/Grids.h"

class TVXStringGrid : public TStringGrid {
  Q_OBJECT
public:
  explicit TVXStringGrid(QWidget* Parent = nullptr) : TStringGrid(Parent) {}

protected:
  void Paint(QPainter& Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
};
