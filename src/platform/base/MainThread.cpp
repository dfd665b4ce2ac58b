#include "platform/base/MainThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <mutex>

#include "platform/base/TsanAnnotations.h"

namespace {
QEvent::Type CallEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// A call on its way to the main thread. The posting thread marks the event once it is complete, and
// the main thread picks the mark up before it touches the event, so that the call and everything
// it captured are handed over in a way ThreadSanitizer sees (Qt's queue itself is invisible to it).
class TCallEvent : public QEvent {
public:
  explicit TCallEvent(std::function<void()> Call) : QEvent(CallEventType()), FCall(std::move(Call)) {}
  // A call still queued when the application ends is destroyed unrun on the main thread.
  ~TCallEvent() override { TsanAcquire(this); }
  void Run() { FCall(); }

private:
  std::function<void()> FCall;
};

// Lives on the main thread and runs the calls posted to it.
class TCallReceiver : public QObject {
protected:
  bool event(QEvent* e) override {
    TsanAcquire(e);
    if (e->type() != CallEventType()) return QObject::event(e);
    static_cast<TCallEvent*>(e)->Run();
    return true;
  }
};

// The receiver of the application's thread, made on first use (and moved there when a worker
// thread makes it). Kept to the end of the process, like the main thread.
std::atomic<QObject*> TheCallReceiver{nullptr};

QObject* CallReceiver(QCoreApplication* App) {
  static std::mutex guard;  // guards the receiver's making
  std::lock_guard lock(guard);
  if (!TheCallReceiver.load()) {
    auto* receiver = new TCallReceiver;
    receiver->moveToThread(App->thread());
    TheCallReceiver = receiver;
  }
  return TheCallReceiver.load();
}

#if defined(__SANITIZE_THREAD__)
// An application-wide event filter sees a posted call before its receiver does: the mark is picked
// up as Qt begins to deliver the event, before any filter reads it. Registered while the program
// loads, before any thread runs.
bool AcquireCallBeforeFilters(void** Data) {
  if (Data[0] == TheCallReceiver.load()) TsanAcquire(Data[1]);
  return false;  // delivered as usual
}
[[maybe_unused]] const bool CallAcquireRegistered = QInternal::registerCallback(QInternal::EventNotifyCallback, AcquireCallBeforeFilters);
#endif
}  // namespace

bool IsMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void PostToMainThread(std::function<void()> Call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    Call();
    return;
  }
  QObject* receiver = CallReceiver(app);
  auto* event = new TCallEvent(std::move(Call));
  TsanRelease(event);
  QCoreApplication::postEvent(receiver, event);
}

void PostToMainThread(QObject* Context, std::function<void()> Call) {
  PostToMainThread([guard = QPointer<QObject>(Context), Call = std::move(Call)] {
    if (guard) Call();
  });
}

void RunPostedCalls() {
  if (QCoreApplication* app = QCoreApplication::instance(); app && IsMainThread())
    QCoreApplication::sendPostedEvents(CallReceiver(app), CallEventType());
}
