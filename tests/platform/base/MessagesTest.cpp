/*
 * Checks that window messages reach the registered receiver as Qt user events. Posting only queues
 * an event, so delivery is seen after processEvents runs on the receiver's thread. The receiver is
 * shared by the process, hence the fixture that clears it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <thread>
#include <vector>

#include "platform/base/Messages.h"

namespace {
class TReceiver : public QObject {
public:
  std::vector<int> Types;

protected:
  bool event(QEvent* e) override {
    // Qt's own events lie below QEvent::User and would spoil the comparison.
    if (e->type() >= QEvent::User) Types.push_back(e->type());
    return QObject::event(e);
  }
};

// Restores "no receiver" after each test.
class Messages : public ::testing::Test {
protected:
  void TearDown() override { SetMainWindowReceiver(nullptr); }
};
}  // namespace

TEST_F(Messages, WithoutAReceiverNothingIsPosted) {
  SetMainWindowReceiver(nullptr);
  EXPECT_FALSE(PostMainWindowMessage(WM_USER + 1));
  {
    TReceiver gone;
    SetMainWindowReceiver(&gone);
  }
  // Destroying the receiver must clear the registration by itself, leaving no dangling pointer.
  EXPECT_EQ(MainWindowReceiver(), nullptr);
  EXPECT_FALSE(PostMainWindowMessage(WM_USER + 1));
}

TEST_F(Messages, PostedFromAnyThreadAsUserEvents) {
  TReceiver r;
  SetMainWindowReceiver(&r);
  std::thread worker([] {
    EXPECT_TRUE(PostMainWindowMessage(WM_USER + 1));
    EXPECT_TRUE(PostMainWindowMessage(WM_USER + 7));
  });
  worker.join();
  EXPECT_FALSE(PostMainWindowMessage(WM_USER - 1));
  EXPECT_TRUE(r.Types.empty());  // posted, not sent
  QCoreApplication::processEvents();
  EXPECT_EQ(r.Types, (std::vector<int>{QEvent::User + 1, QEvent::User + 7}));
  EXPECT_EQ(UserMessageEventType(WM_USER + 1), QEvent::User + 1);
}
