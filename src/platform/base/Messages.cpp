#include "platform/base/Messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>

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
  std::lock_guard lock(gReceiverMutex);
  if (!gReceiver) return false;
  QCoreApplication::postEvent(gReceiver.data(), new QEvent(UserMessageEventType(Msg)));
  return true;
}
