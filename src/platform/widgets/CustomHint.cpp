/*
 * Runs a hint window on two single-shot timers: the first ends in ShowAtPoint, which starts the
 * second, and that one hides the window.
 */
#include "platform/widgets/CustomHint.h"

TCustomHint::TCustomHint(QWidget* Parent)
    : QLabel(Parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMargin(4);
  FShowTimer.setSingleShot(true);
  FHideTimer.setSingleShot(true);
  connect(&FShowTimer, &QTimer::timeout, this, [this] { ShowAtPoint(); });
  connect(&FHideTimer, &QTimer::timeout, this, [this] { hide(); });
}

void TCustomHint::ShowHint(const TPoint& P) {
  FPoint = P;
  // Otherwise the timer of a hint still on screen could hide it during the new delay.
  FHideTimer.stop();
  FShowTimer.start(Delay);
}

void TCustomHint::ShowHintNow(const TPoint& P) {
  FPoint = P;
  FShowTimer.stop();
  ShowAtPoint();
}

void TCustomHint::ShowAtPoint() {
  adjustSize();
  move(FPoint.X, FPoint.Y);
  show();
  FHideTimer.start(HideAfter);
}

void TCustomHint::HideHint() {
  FShowTimer.stop();
  FHideTimer.stop();
  hide();
}
