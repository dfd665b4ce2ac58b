// EventWaitThread: lets another process hand project files to the running program. Each time the
// event WaitEventHandle is signalled the thread posts WM_USER + 1 to the main window, which then
// reads the queued file names.
//
// The thread ignores termination requests: it ends when a wait does not end signalled (no event,
// an abandoned event). Whoever starts it therefore abandons the event (TEvent::Abandon) and then
// waits for the thread before freeing it.
#pragma once

#include <QThread>
#include <atomic>

#include "platform/base/Event.h"

// The event the thread waits on; none unless the side that shares it stores it here before the
// thread starts.
extern std::atomic<TEvent*> WaitEventHandle;

class TEventWaitThread : public QThread {
  Q_OBJECT
public:
  using QThread::QThread;
  // Waits for the thread to end (see above: abandon the event first).
  ~TEventWaitThread() override;

protected:
  void run() override;
};
