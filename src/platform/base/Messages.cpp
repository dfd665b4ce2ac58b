#include "platform/base/Messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>

#include "platform/base/MainThread.h"

namespace {
// Guards gReceiver.
std::mutex gReceiverMutex;
QPointer<QObject> gReceiver;
}  // namespace

void SetMainWindowReceiver(QObject* Receiver) {
  std::lock_guard lock(gReceiverMutex);
  gReceiver = Receiver;
}

QObject* MainWindowReceiver() {
  std::lock_guard lock(gReceiverMutex);
  return gReceiver.data();
}

bool PostMainWindowMessage(uint32_t Msg) {
  if (Msg < WM_USER || Msg - WM_USER > static_cast<uint32_t>(QEvent::MaxUser - QEvent::User)) return false;
  QPointer<QObject> receiver;
  {
    std::lock_guard lock(gReceiverMutex);
    receiver = gReceiver;
  }
  if (!receiver) return false;
  // The message travels as a main-thread call, whose hand-off ThreadSanitizer sees, and reaches the
  // receiver from the main thread's event loop.
  PostToMainThread([Receiver = std::move(receiver), Type = UserMessageEventType(Msg)] {
    if (!Receiver) return;
    QEvent message(Type);
    QCoreApplication::sendEvent(Receiver.data(), &message);
  });
  return true;
}
