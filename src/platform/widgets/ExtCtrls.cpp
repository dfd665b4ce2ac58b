#include "platform/widgets/ExtCtrls.h"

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
