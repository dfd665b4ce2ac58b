/*
 * Runs TEventWaitThread against the event in the global WaitEventHandle and counts the messages
 * that reach the main window receiver. A test sets the handle before start() and signals the
 * event, and ProcessUntil pumps the event loop until TReceiver has the count. Abandon() on the
 * event ends the thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include "foundation/EventWaitThread.h"
#include "platform/base/Messages.h"

namespace {
class TReceiver : public QObject {
public:
  int Messages = 0;

protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User + 1) ++Messages;
    return QObject::event(e);
  }
};

// Runs the event loop until cond holds; false after 60 s (a guard against a hang).
template <class F>
bool ProcessUntil(F cond) {
  QElapsedTimer timer;
  timer.start();
  while (!cond()) {
    if (timer.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

class EventWait : public ::testing::Test {
protected:
  void SetUp() override { SetMainWindowReceiver(&Receiver); }
  void TearDown() override {
    // Both globals would otherwise keep pointing at objects that end with the test.
    SetMainWindowReceiver(nullptr);
    WaitEventHandle = nullptr;
  }
  TReceiver Receiver;
};
}  // namespace

TEST_F(EventWait, WithoutAnEventTheThreadEndsAtOnceAndPostsNothing) {
  WaitEventHandle = nullptr;
  TEventWaitThread thread;
  thread.start();
  EXPECT_TRUE(thread.wait(60000));
  // Delivers what is still queued, so an unwanted message would show in the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(Receiver.Messages, 0);
}

TEST_F(EventWait, EachSignalPostsOneMessageAndAbandoningEndsTheThread) {
  TEvent event(false, false);
  WaitEventHandle = &event;
  TEventWaitThread thread;
  thread.start();
  for (int n = 1; n <= 3; ++n) {
    event.SetEvent();
    ASSERT_TRUE(ProcessUntil([&] { return Receiver.Messages == n; })) << n;
  }
  thread.requestInterruption();  // ignored: only the event ends it
  EXPECT_FALSE(thread.wait(50));
  event.Abandon();
  EXPECT_TRUE(thread.wait(60000));
  QCoreApplication::processEvents();
  EXPECT_EQ(Receiver.Messages, 3);
}
