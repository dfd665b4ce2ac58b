/*
 * Shows a picture centred in a control and moves a frameless window with the mouse. Painting and
 * point mapping both start from PictureRect, so a click lands on the pixel that is seen there. The
 * control hands its mouse events to optional callbacks, while the dragger listens to watched
 * widgets through an event filter or is driven directly by Press, Move and Release. A move has an
 * effect only between a press and a release.
 */
#include "Dialogs/DlgUpdates2/NoticePicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

// Tracking delivers moves with no button held, which a cursor change over an area needs.
TNoticePicture::TNoticePicture(QWidget* Parent) : QWidget(Parent) { setMouseTracking(true); }

void TNoticePicture::SetPicture(const QImage& Picture) {
  FPicture = Picture;
  updateGeometry();
  update();
}

QSize TNoticePicture::sizeHint() const { return FPicture.isNull() ? QSize(100, 100) : FPicture.size(); }

QRect TNoticePicture::PictureRect() const {
  if (FPicture.isNull()) return QRect();
  QSize S = FPicture.size();
  // Only shrinks: 800x400 in a 400x400 control becomes 400x200, placed at (0, 100).
  if (S.width() > width() || S.height() > height()) S.scale(size(), Qt::KeepAspectRatio);
  // A very thin picture may scale to a side of 0; one pixel keeps the divisions in
  // ControlToPicture defined.
  S = S.expandedTo(QSize(1, 1));
  return QRect(QPoint((width() - S.width()) / 2, (height() - S.height()) / 2), S);
}

QPoint TNoticePicture::ControlToPicture(const QPoint& Control) const {
  const QRect R = PictureRect();
  if (R.isEmpty()) return QPoint(-1, -1);
  const double Sx = double(FPicture.width()) / R.width(), Sy = double(FPicture.height()) / R.height();
  // With 800x400 drawn as 400x200 at (0, 100), the control point (10, 110) gives pixel (20, 20).
  return QPoint(static_cast<int>(std::floor((Control.x() - R.left()) * Sx)),
                static_cast<int>(std::floor((Control.y() - R.top()) * Sy)));
}

void TNoticePicture::paintEvent(QPaintEvent*) {
  if (FPicture.isNull()) return;
  QPainter P(this);
  P.setRenderHint(QPainter::SmoothPixmapTransform);
  P.drawImage(PictureRect(), FPicture);
}

void TNoticePicture::mousePressEvent(QMouseEvent* Event) {
  if (OnMouseDown) OnMouseDown(Event);
}
void TNoticePicture::mouseMoveEvent(QMouseEvent* Event) {
  if (OnMouseMove) OnMouseMove(Event);
}
void TNoticePicture::mouseReleaseEvent(QMouseEvent* Event) {
  if (OnMouseUp) OnMouseUp(Event);
}
// Left empty because the QWidget handler would call mousePressEvent, and a double click would
// report two presses.
void TNoticePicture::mouseDoubleClickEvent(QMouseEvent*) {}

TWindowDragger::TWindowDragger(QWidget* Window) : QObject(Window), FWindow(Window) {}

void TWindowDragger::Watch(QWidget* Widget) {
  if (Widget) Widget->installEventFilter(this);
}

void TWindowDragger::Press(const QPoint& Global) {
  if (FWindow->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  FMoving = true;
  FLast = Grab(Global);
}

QPoint TWindowDragger::Grab(const QPoint& Global) const {
  QScreen* Screen = KeepGrabInWorkArea ? FWindow->screen() : nullptr;
  if (!Screen) return Global;
  const QRect Area = Screen->availableGeometry();
  // With a right edge of 1919 a cursor at 1930 counts as 1919, so the window stops there. Left and
  // top are not limited.
  return QPoint(std::min(Global.x(), Area.right()), std::min(Global.y(), Area.bottom()));
}

void TWindowDragger::Move(const QPoint& Global) {
  const QPoint At = Grab(Global);
  if (!FMoving || At == FLast) return;
  // Moving by the change since the last point keeps the window's offset to the cursor.
  FWindow->move(FWindow->pos() + (At - FLast));
  FLast = At;
}

void TWindowDragger::Release() { FMoving = false; }

bool TWindowDragger::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
        Press(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
      break;
    case QEvent::MouseMove:
      Move(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
      break;
    case QEvent::MouseButtonRelease:
      Release();
      break;
    default:
      break;
  }
  // The events are observed and not consumed, so the watched widgets still get them.
  return QObject::eventFilter(Watched, Event);
}
