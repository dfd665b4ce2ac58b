/*
 * Shows a hint balloon that fades in, waits and closes, driven by three timers. ShowAt places it,
 * installs a filter on the whole application and starts the show timer, whose steps raise FAlpha
 * until OnShown is called. The close timer, a mouse press seen by the filter or a refusal from
 * OnFadeStep all end in CloseHint, which stops the timers, removes the filter and reports through
 * OnClosed. FAlpha is shared by both fades and read by paintEvent, so the two must not run
 * together.
 */
#include "controls/HintBalloon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cmath>

#include "platform/widgets/ExtCtrls.h"

namespace {
const QColor BubbleBlue(33, 151, 196);
// Rounds halves to even in the default rounding mode: 55 * 1.5 = 82.5 gives 82.
int R(double X) { return static_cast<int>(std::nearbyint(X)); }
}  // namespace

THintBalloon::THintBalloon(QWidget* Parent, const QSize& Body, bool PointerRight, double Scale)
    : QWidget(Parent), FBody(Body), FPointerRight(PointerRight), FScale(Scale) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  // The balloon never takes a press from the window under it: its close mark is found by position.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The size must be set before the mask is built, since the mask is measured from width() and
  // height().
  resize(R(Body.width() * Scale), R(Body.height() * Scale));
  TimerShow = new TTimer(this);
  TimerShow->SetInterval(5);
  TimerShow->OnTimer = [this](TObject*) { TimerShowTimer(); };
  TimerClose = new TTimer(this);
  TimerClose->OnTimer = [this](TObject*) { TimerCloseTimer(); };
  FTimerFadeOut = new TTimer(this);
  FTimerFadeOut->SetInterval(20);
  FTimerFadeOut->OnTimer = [this](TObject*) {
    // From 255 this takes 51 steps of 20 ms, about a second; the balloon stays visible to Qt until
    // 0 is reached.
    FAlpha = std::max(0, FAlpha - 5);
    update();
    if (FAlpha == 0) {
      FTimerFadeOut->SetEnabled(false);
      hide();
    }
  };
  // The body and the pointer's quadrilateral, each point scaled and rounded.
  const int H = height();
  const int BodyH = R((PointerRight ? 55 : 51) * Scale);
  QRegion Shape(0, 0, width(), BodyH);
  QPolygon Pointer;
  if (PointerRight)
    Pointer << QPoint(R(291 * Scale), BodyH) << QPoint(R(320 * Scale), H) << QPoint(R(322 * Scale), H)
            << QPoint(R(318 * Scale), BodyH);
  else
    Pointer << QPoint(R(13 * Scale), BodyH) << QPoint(R(21 * Scale), H) << QPoint(R(22 * Scale), H)
            << QPoint(R(30 * Scale), BodyH);
  setMask(Shape.united(QRegion(Pointer)));
  hide();
}

// Covers a balloon destroyed while still showing, before CloseHint has taken the filter off.
THintBalloon::~THintBalloon() { qApp->removeEventFilter(this); }

QRect THintBalloon::CloseMark() const {
  const int S = R(10 * FScale);
  // At factor 1 and a width of 300 the mark's left edge is 300 - 10 - 8 = 282 and its top 6.
  return QRect(width() - S - R(8 * FScale), R(6 * FScale), S, S);
}

QPainterPath THintBalloon::Shape() const {
  QPainterPath Path;
  Path.addRegion(mask());
  return Path;
}

// True during the fade-in only; the fade-out has its own timer.
bool THintBalloon::Fading() const { return TimerShow->Enabled(); }

void THintBalloon::MoveTo(const QPoint& Anchor) {
  move(FPointerRight ? Anchor.x() - width() : Anchor.x(), Anchor.y() - height());
}

void THintBalloon::RestartClose(int Interval) {
  TimerClose->SetEnabled(false);
  TimerClose->SetInterval(Interval);
  TimerClose->SetEnabled(true);
}

void THintBalloon::ShowAt(const QPoint& Anchor) {
  MoveTo(Anchor);
  // A balloon that is fading in or fully shown is only moved. One that is fading out starts again
  // from transparent, with the fade-out stopped first.
  if (isVisible() && !FTimerFadeOut->Enabled()) return;
  FTimerFadeOut->SetEnabled(false);
  FAlpha = 0;
  show();
  raise();
  qApp->installEventFilter(this);
  TimerShow->SetEnabled(true);
}

void THintBalloon::TimerShowTimer() {
  TimerShow->Tag = 0;
  if (OnFadeStep && !OnFadeStep()) {
    TimerShow->SetEnabled(false);
    CloseHint(true);
    return;
  }
  // Step 5: 5, 10, ... 250, then 255. Larger steps: ... 250, 254, then 255.
  if (FadeStep <= 5) {
    FAlpha += FadeStep;
    if (FAlpha < 254) return update();
  } else if (FAlpha != 254) {
    FAlpha = FAlpha < 245 ? FAlpha + FadeStep : 254;
    return update();
  }
  FAlpha = 255;
  update();
  // Stopped before OnShown, so the handler already finds Fading() false.
  TimerShow->SetEnabled(false);
  if (OnShown) OnShown();
}

void THintBalloon::TimerCloseTimer() {
  TimerClose->SetEnabled(false);
  CloseHint(false, true);
}

void THintBalloon::CloseHint(bool Aborted, bool Animated) {
  // A hidden balloon or one already fading out is left alone, so one closing reports to OnClosed
  // once.
  if (!isVisible() || FTimerFadeOut->Enabled()) return;
  TimerShow->SetEnabled(false);
  TimerClose->SetEnabled(false);
  qApp->removeEventFilter(this);
  if (Animated)
    FTimerFadeOut->SetEnabled(true);
  else
    hide();
  // With Animated this is called as the fade-out begins, while the balloon is still on the screen.
  if (OnClosed) OnClosed(Aborted);
}

void THintBalloon::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  P.setOpacity(FAlpha / 255.0);
  P.fillPath(Shape(), BubbleBlue);
  P.setPen(Qt::white);
  QFont Font = font();
  Font.setPixelSize(R(13 * FScale));
  P.setFont(Font);
  // For a Body 64 high at factor 1 the text box is 43 high, from 6 to 49, which centres it in the
  // 55 pixels above the pointer.
  const QRect TextRect(R(22 * FScale), R(6 * FScale), width() - R(44 * FScale), R((FBody.height() - 21) * FScale));
  P.drawText(TextRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, Text);
  const QRect X = CloseMark();
  P.setPen(QPen(Qt::white, 1.5));
  P.drawLine(X.topLeft(), X.bottomRight());
  P.drawLine(X.topRight(), X.bottomLeft());
}

bool THintBalloon::eventFilter(QObject* Watched, QEvent* Event) {
  // Qt also sends a press to the native window object before the widget; taking widgets only keeps
  // one press from being handled there too.
  if (Event->type() != QEvent::MouseButtonPress || !Watched->isWidgetType() || !isVisible()) return false;
  const QPoint At = mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
  // A press on the close mark closes at once and goes no further.
  if (CloseMark().adjusted(-4, -4, 4, 4).contains(At)) {
    // Set before CloseHint, so an OnClosed handler can already read it.
    CloseTag = 1;
    CloseHint(false, false);
    return true;
  }
  // A press anywhere else after the fade-in closes the balloon, as losing the focus, and goes on.
  if (!Fading()) CloseHint(false, CloseTag == 0);
  return false;
}
