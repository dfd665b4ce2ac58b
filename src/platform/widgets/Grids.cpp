/*
 * Shows a scrollable grid of text cells and turns Qt's mouse and wheel events into the grid's own
 * callbacks. Painting and hit testing both start from the top row and left column and use the same
 * pitch, cell size plus line width, so a change to one has to be made in the other. Setters store
 * a bounded value and ask for a repaint; the drawing itself happens later in paintEvent, which
 * hands a painter to Paint. Presses go through the virtual MouseDown, and wheel steps through the
 * virtual DoMouseWheel methods, where a subclass can step in.
 */
#include "platform/widgets/Grids.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/widgets/Graphics.h"

namespace {

TMouseButton GridButtonOf(Qt::MouseButton Button) {
  switch (Button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

TStringGrid::TStringGrid(QWidget* Parent) : QWidget(Parent) {
  // Without tracking, Qt reports moves only while a button is held, and OnMouseMove would stay
  // silent on hovering.
  setMouseTracking(true);
  resize(320, 120);
}

void TStringGrid::SetColCount(int32_t Value) {
  FColCount = std::max(Value, 1);
  // Clamps the scroll position again under the new count: with LeftCol 8, going from 10 columns to
  // 5 brings it to 4.
  SetLeftCol(FLeftCol);
  update();
}

void TStringGrid::SetRowCount(int32_t Value) {
  FRowCount = std::max(Value, 1);
  SetTopRow(FTopRow);
  update();
}

void TStringGrid::SetDefaultColWidth(int32_t Value) {
  FDefaultColWidth = std::max(Value, 0);
  update();
}

void TStringGrid::SetDefaultRowHeight(int32_t Value) {
  FDefaultRowHeight = std::max(Value, 0);
  update();
}

void TStringGrid::SetGridLineWidth(int32_t Value) {
  FGridLineWidth = std::max(Value, 0);
  update();
}

void TStringGrid::SetTopRow(int32_t Value) {
  // The last row may be scrolled to the top, which leaves the space below it blank.
  const int32_t v = std::clamp(Value, 0, std::max(FRowCount - 1, 0));
  if (v == FTopRow) return;
  FTopRow = v;
  update();
}

void TStringGrid::SetLeftCol(int32_t Value) {
  const int32_t v = std::clamp(Value, 0, std::max(FColCount - 1, 0));
  if (v == FLeftCol) return;
  FLeftCol = v;
  update();
}

void TStringGrid::SetCurrent(int32_t ACol, int32_t ARow) {
  FCol = std::clamp(ACol, 0, FColCount - 1);
  FRow = std::clamp(ARow, 0, FRowCount - 1);
  FSelection = {FCol, FRow, FCol, FRow};
  update();
}

// Stored as given, without clamping or ordering. All four edges are inclusive when painted, so a
// rectangle with Left above Right marks no cell.
void TStringGrid::SetSelection(const TGridRect& Value) {
  FSelection = Value;
  update();
}

QString TStringGrid::Cells(int32_t ACol, int32_t ARow) const {
  // Only cells that were set take up an entry; the others read as a null string.
  const auto it = FCells.find({ACol, ARow});
  return it == FCells.end() ? QString() : it->second;
}

void TStringGrid::SetCells(int32_t ACol, int32_t ARow, const QString& Value) {
  // Indexes past the current counts are accepted, and their text appears once the counts grow to
  // include them.
  if (ACol < 0 || ARow < 0) return;
  FCells[{ACol, ARow}] = Value;
  update();
}

void TStringGrid::SetColor(TColor Value) {
  FColor = Value;
  update();
}

TRect TStringGrid::CellRect(int32_t ACol, int32_t ARow) const {
  if (ACol < FLeftCol || ARow < FTopRow || ACol >= FColCount || ARow >= FRowCount) return TRect();
  // Worked out in 64 bits because a far column times its pitch can exceed 32 bits. With the
  // default sizes, column 2 at LeftCol 0 starts at 2 * 65 = 130 and ends at 194, leaving pixel 194
  // to the grid line.
  const int64_t left = int64_t(ACol - FLeftCol) * (FDefaultColWidth + FGridLineWidth);
  const int64_t top = int64_t(ARow - FTopRow) * (FDefaultRowHeight + FGridLineWidth);
  // A cell that starts inside the widget keeps its full size, even where it runs over the edge.
  if (left >= width() || top >= height()) return TRect();
  return TRect(int32_t(left), int32_t(top), int32_t(left + FDefaultColWidth), int32_t(top + FDefaultRowHeight));
}

void TStringGrid::MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) const {
  ACol = -1;
  ARow = -1;
  if (X < 0 || Y < 0) return;
  // The minimum of 1 prevents a division by zero when size and line width are both 0. A grid line
  // counts to the cell before it: X = 64 gives 64 / 65 = 0, the left column.
  const int32_t c = FLeftCol + X / std::max(FDefaultColWidth + FGridLineWidth, 1);
  const int32_t r = FTopRow + Y / std::max(FDefaultRowHeight + FGridLineWidth, 1);
  if (c < FColCount && r < FRowCount) {
    ACol = c;
    ARow = r;
  }
}

void TStringGrid::Paint(QPainter& Canvas) {
  Canvas.fillRect(rect(), QColorOf(FColor));
  for (int32_t r = FTopRow; r < FRowCount; ++r) {
    const TRect first = CellRect(FLeftCol, r);
    // Rows starting below the widget have an empty rectangle, so the walk ends here instead of
    // visiting the remaining rows.
    if (first.IsEmpty()) break;
    for (int32_t c = FLeftCol; c < FColCount; ++c) {
      const TRect cell = CellRect(c, r);
      if (cell.IsEmpty()) break;
      TGridDrawState state = 0;
      if (c >= FSelection.Left && c <= FSelection.Right && r >= FSelection.Top && r <= FSelection.Bottom)
        state |= gdSelected;
      if (c == FCol && r == FRow) state |= gdFocused;
      const QRect q(cell.Left, cell.Top, cell.Width(), cell.Height());
      Canvas.save();
      Canvas.fillRect(q, (state & gdSelected) ? palette().color(QPalette::Highlight) : QColorOf(FColor));
      Canvas.setPen(palette().color(QPalette::Text));
      Canvas.drawText(q.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, Cells(c, r));
      if (state & gdFocused) {
        Canvas.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        Canvas.setBrush(Qt::NoBrush);
        // The outline would reach one pixel past the cell, so the rectangle is shrunk by one to
        // keep the focus line inside.
        Canvas.drawRect(q.adjusted(0, 0, -1, -1));
      }
      Canvas.restore();
      if (OnDrawCell) {
        // The save and restore pair keeps the handler's pen, brush or clipping from carrying over
        // into the next cell.
        Canvas.save();
        OnDrawCell(this, c, r, cell, state, Canvas);
        Canvas.restore();
      }
    }
  }
}

void TStringGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void TStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft) {
    int32_t c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    // Done before the event, so the handler already sees the new Col and Row. A press outside the
    // cells leaves them alone.
    if (c >= 0) SetCurrent(c, r);
  }
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TStringGrid::mousePressEvent(QMouseEvent* Event) {
  FPressed = Event->button() == Qt::LeftButton;
  const QPoint p = Event->position().toPoint();
  MouseDown(GridButtonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* Event) {
  // Clears the mark of a left press, so the release that ends a double click raises no second
  // OnClick.
  FPressed = false;
  if (Event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
  const QPoint p = Event->position().toPoint();
  MouseDown(GridButtonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()) | ssDouble, p.x(),
            p.y());
}

void TStringGrid::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  if (OnMouseMove) OnMouseMove(this, ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  // OnClick comes before OnMouseUp and needs a release inside the widget, though not over the cell
  // that was pressed.
  if (FPressed && Event->button() == Qt::LeftButton && rect().contains(p) && OnClick) OnClick(this);
  FPressed = false;
  if (OnMouseUp)
    OnMouseUp(this, GridButtonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

bool TStringGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  // A handler that sets handled to true replaces the scrolling.
  if (!handled) SetTopRow(FTopRow + 1);
  return true;
}

bool TStringGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  if (!handled) SetTopRow(FTopRow - 1);
  return true;
}

void TStringGrid::wheelEvent(QWheelEvent* Event) {
  Event->accept();
  // Fine-grained wheels send parts of a step, so the rest is kept between events: three deltas of
  // -50 add up to -150, which runs one step down and leaves -30.
  FWheelDelta += Event->angleDelta().y();
  const QPoint p = Event->position().toPoint();
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  while (FWheelDelta <= -120) {
    FWheelDelta += 120;
    DoMouseWheelDown(shift, TPoint(p.x(), p.y()));
  }
  while (FWheelDelta >= 120) {
    FWheelDelta -= 120;
    DoMouseWheelUp(shift, TPoint(p.x(), p.y()));
  }
}

void TStringGrid::enterEvent(QEnterEvent*) {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TStringGrid::leaveEvent(QEvent*) {
  if (OnMouseLeave) OnMouseLeave(this);
}
