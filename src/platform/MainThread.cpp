/*
 * Compares the calling thread with the application object's thread.
 */
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

bool IsMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}
