/*
 * Adds event members to Qt's timer and frame, and changes how a scroll area moves the focus. Both
 * timer setters go through Restart, which derives the running state from FEnabled and FInterval.
 */
#include "platform/widgets/ExtCtrls.h"

#include <QMouseEvent>
#include <QResizeEvent>

TTimer::TTimer(QObject* Parent) : QTimer(Parent) {
  connect(this, &QTimer::timeout, this, [this] {
    if (OnTimer) OnTimer(this);
  });
}

void TTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  Restart();
}

void TTimer::SetInterval(int32_t Value) {
  // An unchanged interval leaves the current period running, whereas SetEnabled(true) begins it
  // afresh.
  if (Value == FInterval) return;
  FInterval = Value;
  Restart();
}

void TTimer::Restart() {
  if (FEnabled && FInterval > 0)
    start(FInterval);
  else
    stop();
}

TPanel::TPanel(QWidget* Parent) : QFrame(Parent) {}

void TPanel::resizeEvent(QResizeEvent* Event) {
  QFrame::resizeEvent(Event);
  if (OnResize) OnResize(this);
}

void TPanel::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) FPressed = true;
  QFrame::mousePressEvent(Event);
}

void TPanel::mouseReleaseEvent(QMouseEvent* Event) {
  // Decided before FPressed is cleared below; a press dragged off the panel gives no click.
  const bool Clicked = FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
  if (Event->button() == Qt::LeftButton) FPressed = false;
  QFrame::mouseReleaseEvent(Event);
  // Raised last, once the flag is reset and the base handler has run.
  if (Clicked && OnClick) OnClick(this);
}

TScrollBox::TScrollBox(QWidget* Parent) : QScrollArea(Parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
}

// QScrollArea scrolls to the child that the keyboard (Tab) moves the focus to, in this call; the box
// moves the focus alone.
bool TScrollBox::focusNextPrevChild(bool Next) { return QAbstractScrollArea::focusNextPrevChild(Next); }
