/*
 * Runs a tutorial bubble as a window of its own, from fade-in through a timed stay to closing.
 * Popup starts TimerShow, whose steps raise FOpacity; at full opacity the bubble takes the
 * activation and starts TimerClose. The timer, the close button and the loss of activation each
 * set FAnimClose as they need and then call CloseBubble, which fades or hides by that flag and
 * calls OnClosed. Shape and paintEvent work from the same design points, scaled by R.
 */
#include "controls/HintBubble.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "controls/SkinArt.h"

// A scale that is not finite or not above 0 becomes 1. It is settled in the initialiser list
// because R, used throughout the body, multiplies by it.
THintBubble::THintBubble(int32_t DesignW, int32_t DesignH, const std::vector<QPoint>& Pointer, double Scale)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FPointer(Pointer),
      FScale(std::isfinite(Scale) && Scale > 0 ? Scale : 1.0) {
  setAttribute(Qt::WA_TranslucentBackground, false);
  resize(R(DesignW), R(DesignH));
  ButtonCloseHint = new QPushButton(this);
  ButtonCloseHint->setObjectName(QStringLiteral("ButtonCloseHint"));
  ButtonCloseHint->setToolTip(QStringLiteral("Закрыть подсказку"));
  ButtonCloseHint->setCursor(Qt::PointingHandCursor);
  ButtonCloseHint->setFlat(true);
  ButtonCloseHint->setFocusPolicy(Qt::NoFocus);
  ButtonCloseHint->setFixedSize(R(10), R(10));
  ButtonCloseHint->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("close"), R(10), R(10), SkinText))));
  ButtonCloseHint->setIconSize(QSize(R(10), R(10)));
  ButtonCloseHint->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent}"));
  // At scale 1 and a width of 300 the button lies at x 283, y 17; its right edge at 293 is 4 short
  // of the box's.
  ButtonCloseHint->move(width() - R(3) - R(14), R(13) + R(4));
  connect(ButtonCloseHint, &QPushButton::clicked, this, [this] { ButtonCloseHintClick(); });
  TimerShow = new QTimer(this);
  TimerShow->setInterval(5);
  connect(TimerShow, &QTimer::timeout, this, [this] { TimerShowTimer(); });
  TimerClose = new QTimer(this);
  TimerClose->setInterval(4000);
  TimerClose->setSingleShot(true);
  connect(TimerClose, &QTimer::timeout, this, [this] { TimerCloseTimer(); });
  setMask(Shape());
}

int32_t THintBubble::R(double V) const { return int32_t(std::nearbyint(V * FScale)); }

QRegion THintBubble::Shape() const {
  // A QRect made from two points includes both corners, hence the - 1: a width of 300 gives x 3 to
  // 296, the 294 pixels that paintEvent fills.
  QRegion Box(QRect(QPoint(R(3), R(13)), QPoint(width() - R(3) - 1, height() - R(3) - 1)));
  QPolygon Tip;
  for (const QPoint& P : FPointer) Tip << QPoint(R(P.x()), R(P.y()));
  return Box.united(QRegion(Tip, Qt::WindingFill));
}

void THintBubble::SetLines(const std::vector<TLine>& Lines) {
  FLines = Lines;
  update();
}

void THintBubble::Popup(const QPoint& Pos) {
  move(Pos);
  // A visible bubble is only moved; its fade and its timers go on as they were.
  if (isVisible()) return;
  FClosedByButton = false;
  FOpacity = 0;
  // Set before show(), so the window does not flash up opaque.
  setWindowOpacity(0);
  setMask(Shape());
  show();
  TimerShow->start();
}

void THintBubble::TimerShowTimer() {
  if (CanStay && !CanStay()) {
    TimerShow->stop();
    // An owner's refusal hides the half-shown bubble at once, without a fade-out.
    FAnimClose = false;
    CloseBubble();
    return;
  }
  FOpacity += 5.0 / 255;
  // Fifty steps reach 250 / 255 and the next one ends the fade. The limit just under 1 keeps
  // rounding in the sums from adding a step.
  if (FOpacity >= 254.0 / 255) {
    FOpacity = 1;
    TimerShow->stop();
    // Once the bubble holds the activation, its loss can reach FormDeactivate through changeEvent.
    activateWindow();
    FAnimClose = false;
    TimerClose->stop();
    TimerClose->start();
  }
  setWindowOpacity(FOpacity);
}

void THintBubble::TimerCloseTimer() {
  TimerClose->stop();
  FAnimClose = true;
  CloseBubble();
}

void THintBubble::ButtonCloseHintClick() {
  // Remembered until the next Popup, so a deactivation after the click does not turn the fade back
  // on.
  FClosedByButton = true;
  TimerClose->stop();
  FAnimClose = false;
  CloseBubble();
}

void THintBubble::FormDeactivate() {
  // Activation changes during the fade-in or after hiding do not count.
  if (TimerShow->isActive() || !isVisible()) return;
  if (!FClosedByButton) FAnimClose = true;
  // The owner is asked after FAnimClose is set; on a refusal the bubble stays and TimerClose keeps
  // running.
  if (CloseOnDeactivate && !CloseOnDeactivate()) return;
  CloseBubble();
}

void THintBubble::CloseBubble() {
  TimerShow->stop();
  TimerClose->stop();
  // A bubble already hidden is not reported to OnClosed again.
  if (!isVisible()) return;
  // The fade-out: a second's blend to transparent, then hidden; otherwise hidden at once.
  if (FAnimClose) {
    auto* Fade = new QTimer(this);
    Fade->setInterval(40);
    connect(Fade, &QTimer::timeout, this, [this, Fade] {
      FOpacity = std::max(0.0, FOpacity - 0.04);
      setWindowOpacity(FOpacity);
      if (FOpacity <= 0) {
        Fade->stop();
        // Deleted later because this code runs inside the timer's own signal.
        Fade->deleteLater();
        hide();
      }
    });
    Fade->start();
  } else {
    hide();
  }
  // When fading, the owner is told as the fade starts, not when the bubble has gone.
  if (OnClosed) OnClosed();
}

void THintBubble::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  QPainterPath Path;
  Path.addRoundedRect(QRectF(R(3), R(13), width() - 2 * R(3), height() - R(13) - R(3)), R(4), R(4));
  QPolygonF Tip;
  for (const QPoint& Pt : FPointer) Tip << QPointF(R(Pt.x()), R(Pt.y()));
  Path.addPolygon(Tip);
  // The mask has square corners, so the whole rectangle is filled first and the corners outside
  // the rounded box get the same colour.
  P.fillRect(rect(), SkinAccent);
  P.fillPath(Path.simplified(), SkinAccent);
  QFont F = font();
  F.setPixelSize(R(13));
  P.setFont(F);
  P.setPen(Qt::white);
  for (const TLine& L : FLines) {
    if (L.Text.isEmpty()) continue;
    // A centred line gets a box 18 high that begins 4 above Y. Text drawn at a point is placed by
    // its baseline, so there 11 is added to get from the line's top to it.
    if (L.Width > 0)
      P.drawText(QRect(R(L.X), R(L.Y) - R(4), R(L.Width), R(18)), Qt::AlignHCenter | Qt::AlignVCenter, L.Text);
    else
      P.drawText(QPoint(R(L.X), R(L.Y) + R(11)), L.Text);
  }
}

void THintBubble::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // This event also comes when the window gains the activation, hence the second test.
  if (Event->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
}
