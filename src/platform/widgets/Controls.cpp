/*
 * Turns Qt's paint and pointer events into calls of the control's virtual methods, whose base
 * versions raise the matching event member if one is set. The pointer handlers first translate
 * button, shift state and position, and a button without a TMouseButton value is dropped before
 * any method runs. A left press and its release are tied together by FClicked, which decides
 * whether the release also counts as a click.
 */
#include "platform/widgets/Controls.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <optional>

namespace {

std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton Button) {
  switch (Button) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return std::nullopt;
  }
}

// Qt gives fractional positions; toPoint rounds to the nearest pixel, so 10.6 becomes 11.
TPoint ClientPoint(const QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  return TPoint(p.x(), p.y());
}

}  // namespace

// Qt's buttons() includes the button just pressed but not the one just released, so a left press
// carries ssLeft and its release does not.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState s;
  if (Modifiers & Qt::ShiftModifier) s |= ssShift;
  if (Modifiers & Qt::AltModifier) s |= ssAlt;
  if (Modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (Buttons & Qt::LeftButton) s |= ssLeft;
  if (Buttons & Qt::RightButton) s |= ssRight;
  if (Buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TGraphicControl::TGraphicControl(QWidget* Parent) : QWidget(Parent) { setMouseTracking(true); }

void TGraphicControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TGraphicControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TGraphicControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TGraphicControl::Click() {
  if (OnClick) OnClick(this);
}

void TGraphicControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TGraphicControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TGraphicControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TGraphicControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void TGraphicControl::mousePressEvent(QMouseEvent* Event) {
  const std::optional<TMouseButton> button = MouseButtonOf(Event->button());
  if (!button) return;
  if (*button == mbLeft) FClicked = true;
  const TPoint p = ClientPoint(Event);
  MouseDown(*button, ShiftStateOf(Event->modifiers(), Event->buttons()), p.X, p.Y);
}

// The press of a double click: Qt's default would run the ordinary press handling again.
void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* Event) {
  // FClicked stays untouched here: the first release has cleared it, so the release after this
  // press finds it false and skips Click.
  const std::optional<TMouseButton> button = MouseButtonOf(Event->button());
  if (!button) return;
  if (*button == mbLeft) DblClick();
  const TPoint p = ClientPoint(Event);
  MouseDown(*button, ShiftStateOf(Event->modifiers(), Event->buttons()) | ssDouble, p.X, p.Y);
}

void TGraphicControl::mouseMoveEvent(QMouseEvent* Event) {
  const TPoint p = ClientPoint(Event);
  MouseMove(ShiftStateOf(Event->modifiers(), Event->buttons()), p.X, p.Y);
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* Event) {
  const std::optional<TMouseButton> button = MouseButtonOf(Event->button());
  if (!button) return;
  const TPoint p = ClientPoint(Event);
  if (*button == mbLeft && FClicked) {
    // Cleared before Click runs and also for a release outside, so one press yields at most one
    // click. In a box 105 wide, x = 104 is still inside and x = 105 is not.
    FClicked = false;
    if (rect().contains(p.X, p.Y)) {
      // A click handler may close the window that holds the control.
      const QPointer<TGraphicControl> self(this);
      Click();
      if (!self) return;
    }
  }
  MouseUp(*button, ShiftStateOf(Event->modifiers(), Event->buttons()), p.X, p.Y);
}

void TGraphicControl::enterEvent(QEnterEvent*) { MouseEnter(); }

void TGraphicControl::leaveEvent(QEvent*) { MouseLeave(); }

TPaintBox::TPaintBox(QWidget* Parent) : TGraphicControl(Parent) { resize(105, 105); }

void TPaintBox::Paint(QPainter& Canvas) {
  if (!OnPaint) return;
  // Pen, clip or transform changes made by the handler end at the restore.
  Canvas.save();
  OnPaint(this, Canvas);
  Canvas.restore();
}
