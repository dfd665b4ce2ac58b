#include "Units/foundation/EventWaitThread.h"

#include "platform/base/Messages.h"

std::atomic<TEvent*> WaitEventHandle{nullptr};

TEventWaitThread::~TEventWaitThread() { wait(); }

void TEventWaitThread::run() {
  for (;;) {
    try {
      TEvent* event = WaitEventHandle.load();
      if (!event || event->WaitFor(INFINITE) != wrSignaled) return;
      PostMainWindowMessage(WM_USER + 1);
      msleep(1);
    } catch (...) {
      // A failure of one round is absorbed; the next wait follows.
      msleep(1);
    }
  }
}
