/*
 * Builds the drag window and watches whether it still moves. showEvent stores its place, and each
 * TimerExit tick compares that with the present one: a difference is stored, equality closes the
 * window and calls OnShowMouseCursor.
 */
#include "controls/UnitDrag.h"

#include <QTimer>

#include "platform/widgets/ImageWidgets.h"

QPointer<TFormDrag> FormDrag;
std::function<void()> OnShowMouseCursor;

TFormDrag::TFormDrag(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("FormDrag"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  resize(99, 101);
  Image1 = new TImage(this);
  Image1->setAttribute(Qt::WA_TranslucentBackground);
  Image1->setGeometry(rect());
  Image2 = new TImage(this);
  Image2->setGeometry(0, 0, 100, 100);
  Image2->hide();
  ImageBackground = new TImage32(this);
  ImageBackground->hide();
  TimerExit = new QTimer(this);
  TimerExit->setInterval(3000);
  connect(TimerExit, &QTimer::timeout, this, [this] { TimerExitTimer(); });
  TimerExit->start();
}

void TFormDrag::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  setWindowOpacity(128.0 / 255.0);
  Positions = TPoint(x(), y());
}

void TFormDrag::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Image1->setGeometry(rect());
}

void TFormDrag::TimerExitTimer() {
  // The place is sampled only at ticks, so a window that stops between two of them closes after 3
  // to 6 seconds at rest.
  if (x() == Positions.X && y() == Positions.Y) {
    close();
    if (OnShowMouseCursor) OnShowMouseCursor();
  } else {
    Positions = TPoint(x(), y());
  }
}
