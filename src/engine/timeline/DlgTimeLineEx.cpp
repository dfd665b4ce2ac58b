/*
 * Paints Image32, faded by ConstantAlpha, in a translucent borderless window. A caller changes the
 * picture and then calls PictureChanged, which fits the window to it and queues the repaint. The
 * instance is held by a QPointer, which goes back to null however the window is destroyed, so a
 * later FormTimeLineMoving call makes a new one while an application exists.
 */
#include "engine/timeline/DlgTimeLineEx.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
QPointer<TFormTimeLineMoving> gFormTimeLineMoving;
}

TFormTimeLineMoving::TFormTimeLineMoving(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("FormTimeLineMoving"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  Image32.SetDrawMode(dmBlend);
  resize(121, 121);
}

void TFormTimeLineMoving::PictureChanged() {
  // An empty picture keeps the window's last size; the repaint then just clears it.
  if (!Image32.Empty()) resize(Image32.Width(), Image32.Height());
  update();
}

void TFormTimeLineMoving::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source mode replaces pixels, so the transparent fill wipes the window. Blended with
  // SourceOver, the same fill would change nothing.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
  if (Image32.Empty()) return;
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // 128 / 255 is about 0.5, so a pixel of alpha 200 shows at about 100.
  p.setOpacity(ConstantAlpha / 255.0);
  // The picture centred in the window, unscaled.
  QImage view = Image32.ToImage();
  p.drawImage((width() - view.width()) / 2, (height() - view.height()) / 2, view);
}

QImage TFormTimeLineMoving::Render() {
  QImage out(size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
  return out;
}

void TFormTimeLineMoving::mousePressEvent(QMouseEvent* Event) {
  QWidget::mousePressEvent(Event);
  hide();
}

bool TFormTimeLineMoving::event(QEvent* Event) {
  if (Event->type() == QEvent::WindowActivate && ParentForm) {
    // The drag window never keeps the activation.
    ParentForm->activateWindow();
    update();
  }
  return QWidget::event(Event);
}

TFormTimeLineMoving* FormTimeLineMoving() {
  if (!gFormTimeLineMoving && QApplication::instance()) gFormTimeLineMoving = new TFormTimeLineMoving;
  return gFormTimeLineMoving.data();
}

TFormTimeLineMoving* FormTimeLineMovingIfAny() { return gFormTimeLineMoving.data(); }

void FreeFormTimeLineMoving() { delete gFormTimeLineMoving.data(); }
