/*
 * Turns the Qt events of a time strip into a remembered pointer place, calls on its block and
 * repaint requests. The Qt handlers store the place first and then pass the event to the base
 * class, while the MouseDown, MouseMove and MouseUp overrides give their coordinates to
 * StripBlock(). Repaints go through InvalidateComponent, which drops those that come too soon.
 * After the base class's handlers a QPointer tells whether the strip still exists before its
 * members are used again.
 */
#include "controls/TimeStrip.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "controls/TimePosbarRules.h"

namespace {

// The pointer's place once it has left the strip.
constexpr TPoint kStripOutside(std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::min() / 2);

TPoint EventPoint(const QSinglePointEvent* Event) {
  const QPoint p = Event->position().toPoint();
  return TPoint(p.x(), p.y());
}

}  // namespace

TBitmap32* TTimeStripBitmaps::GetBitmap(int32_t Index) const {
  if (!FBitmap32List || Index < 0 || Index >= FBitmap32List->Count()) return nullptr;
  return &FBitmap32List->Bitmap(Index);
}

TTimeStripControl::TTimeStripControl(QWidget* Parent)
    : TGraphicControl(Parent), TickCount(TimeStripTickCount), FPointer(kStripOutside) {}

// Only the origin is mapped; the sum is made in 64 bits and clamped, so that a far point cannot
// overflow int32_t.
TPoint TTimeStripControl::ClientToScreen(const TPoint& P) const {
  const QPoint g = mapToGlobal(QPoint(0, 0));
  return TPoint(TimePosbarClamp32(int64_t(P.X) + g.x()), TimePosbarClamp32(int64_t(P.Y) + g.y()));
}

TPoint TTimeStripControl::ScreenToClient(const TPoint& P) const {
  const QPoint g = mapToGlobal(QPoint(0, 0));
  return TPoint(TimePosbarClamp32(int64_t(P.X) - g.x()), TimePosbarClamp32(int64_t(P.Y) - g.y()));
}

// The outside mark is returned unmapped, so that it stays the same value in both coordinate
// systems.
TPoint TTimeStripControl::ScreenPointer() const {
  return FPointer == kStripOutside ? kStripOutside : ClientToScreen(FPointer);
}

void TTimeStripControl::MovePointerBy(int32_t Dx) {
  if (Dx == 0 || FPointer == kStripOutside) return;
  // The remembered place moves at once, without waiting for a move event, and also where the
  // window system leaves the pointer alone.
  FPointer.X = TimePosbarClamp32(int64_t(FPointer.X) + Dx);
  const QPoint global = QCursor::pos();
  QCursor::setPos(global.x() + Dx, global.y());
}

void TTimeStripControl::SetScreenCursor(TCursor Cursor) {
  if (Cursor == FScreenCursor) return;
  FScreenCursor = Cursor;
  if (Cursor == crDefault)
    unsetCursor();
  else
    setCursor(QCursor(CursorShapeOf(Cursor)));
}

void TTimeStripControl::InvalidateComponent(bool CheckTime) {
  const uint32_t now = TickCount ? TickCount() : TimeStripTickCount();
  if (!TimeStripRepaintDue(now, LastInvalidate, CheckTime)) return;
  update();
  // Stored only when a repaint was requested: after one at 1000, throttled calls at 1030 and 1055
  // are dropped without delaying the one at 1056.
  LastInvalidate = now;
}

void TTimeStripControl::mousePressEvent(QMouseEvent* Event) {
  FPointer = EventPoint(Event);
  TGraphicControl::mousePressEvent(Event);
}

void TTimeStripControl::mouseDoubleClickEvent(QMouseEvent* Event) {
  FPointer = EventPoint(Event);
  TGraphicControl::mouseDoubleClickEvent(Event);
}

void TTimeStripControl::mouseMoveEvent(QMouseEvent* Event) {
  FPointer = EventPoint(Event);
  TGraphicControl::mouseMoveEvent(Event);
}

void TTimeStripControl::mouseReleaseEvent(QMouseEvent* Event) {
  FPointer = EventPoint(Event);
  TGraphicControl::mouseReleaseEvent(Event);
}

void TTimeStripControl::enterEvent(QEnterEvent* Event) {
  FPointer = EventPoint(Event);
  TGraphicControl::enterEvent(Event);
}

void TTimeStripControl::MouseLeave() {
  FPointer = kStripOutside;
  TGraphicControl::MouseLeave();
  InvalidateComponent(true);
}

void TTimeStripControl::wheelEvent(QWheelEvent* Event) {
  // Only inside the strip; elsewhere the parent's handling stands.
  if (!rect().contains(Event->position().toPoint())) {
    Event->ignore();
    return;
  }
  Event->accept();
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  // Small deltas add up over events: two of 60 make one notch, and 300 makes two and leaves 60 for
  // the next event.
  FWheelDelta += Event->angleDelta().y();
  const QPointer<TTimeStripControl> self(this);
  while (self && std::abs(FWheelDelta) >= 120) {
    const bool down = FWheelDelta < 0;
    // The notch is taken off before WheelStep, which may run code that deletes the strip; the loop
    // condition checks self first.
    FWheelDelta += down ? 120 : -120;
    WheelStep(down, shift);
  }
}

void TTimeStripControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  MouseButton = Button;
  const QPointer<TTimeStripControl> self(this);
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (!self) return;
  StripBlock()->MouseDown(Button, Shift, X, Y);
  // After a double click this stays false, so the moves that follow remain throttled.
  FMouseDown = !(Shift & ssDouble);
  InvalidateComponent(true);
}

void TTimeStripControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  StripBlock()->MouseMove(Shift, X, Y);
  const QPointer<TTimeStripControl> self(this);
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!self) return;
  const TPoint p(X, Y);
  // A move to the same place asks for nothing; during a press the throttle is off, so that a drag
  // is followed closely.
  if (p != FLastMouseMove) InvalidateComponent(!FMouseDown);
  FLastMouseMove = p;
}

void TTimeStripControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The block is called while IsMouseDown() is still true; the base class's handler already sees
  // it false.
  StripBlock()->MouseUp(Button, Shift, X, Y);
  FMouseDown = false;
  const QPointer<TTimeStripControl> self(this);
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!self) return;
  SetScreenCursor(crDefault);
  InvalidateComponent(true);
}
