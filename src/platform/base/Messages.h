// Window messages posted to the main window. A message WM_USER + N arrives at the receiver as a
// plain QEvent of type QEvent::User + N from the main thread's event loop (queued through
// PostToMainThread, never sent directly), so any thread may post one.
//
// The main window registers itself as the receiver when it is created; tests register an object of
// their own. With no receiver (or after it was destroyed) nothing is posted.
#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>

constexpr uint32_t WM_USER = 1024;

// The QEvent type that stands for the message WM_USER + N.
constexpr QEvent::Type UserMessageEventType(uint32_t Msg) {
  return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(Msg - WM_USER));
}

void SetMainWindowReceiver(QObject* Receiver);
QObject* MainWindowReceiver();

// Posts the message Msg (WM_USER or above) to the receiver. False when there is none or Msg lies
// outside the user range.
bool PostMainWindowMessage(uint32_t Msg);
