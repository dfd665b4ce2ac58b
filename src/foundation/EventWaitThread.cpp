#include "foundation/EventWaitThread.h"

#include "platform/base/Messages.h"
#include "platform/base/TsanAnnotations.h"

std::atomic<TEvent*> WaitEventHandle{nullptr};

// QThread::wait() learns of the thread's end through Qt's own locks, which ThreadSanitizer cannot
// see: the thread marks its end and the destructor picks the mark up once wait() returned.
TEventWaitThread::~TEventWaitThread() {
  wait();
  TsanAcquire(this);
}

void TEventWaitThread::run() {
  struct TEndMark {
    const void* Thread;
    ~TEndMark() { TsanRelease(Thread); }
  } endMark{this};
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
