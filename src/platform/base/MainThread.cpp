#include "platform/base/MainThread.h"

#include <QCoreApplication>
#include <QThread>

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
  QMetaObject::invokeMethod(app, std::move(Call), Qt::QueuedConnection);
}
