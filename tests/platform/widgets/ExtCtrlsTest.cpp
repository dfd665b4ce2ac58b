#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/widgets/ExtCtrls.h"
#include "support/TestSupport.h"

namespace {

TEST(ExtCtrls, TimerStartsOnEnablingAndOnANewInterval) {
  TTimer T;
  EXPECT_FALSE(T.Enabled());
  EXPECT_FALSE(T.isActive());
  EXPECT_EQ(T.Interval(), 1000);
  int Ticks = 0;
  TObject* Sender = nullptr;
  T.OnTimer = [&](TObject* S) {
    ++Ticks;
    Sender = S;
    T.SetEnabled(false);
  };
  // A new interval while disabled starts nothing.
  T.SetInterval(5);
  EXPECT_FALSE(T.isActive());
  T.SetEnabled(true);
  EXPECT_TRUE(T.isActive());
  EXPECT_EQ(T.interval(), 5);
  ASSERT_TRUE(WaitFor([&] { return Ticks == 1; }, 30));
  EXPECT_EQ(Sender, &T);
  EXPECT_FALSE(T.isActive());
  // A new interval of a running timer takes effect at once; an interval of 0 does not run.
  T.SetEnabled(true);
  T.SetInterval(100000);
  EXPECT_TRUE(T.isActive());
  EXPECT_EQ(T.interval(), 100000);
  T.SetInterval(0);
  EXPECT_FALSE(T.isActive());
  EXPECT_TRUE(T.Enabled());
  T.Tag = 4;
  EXPECT_EQ(T.Tag, 4);
}

TEST(ExtCtrls, PanelReportsItsResize) {
  TPanel P;
  int Resized = 0;
  P.OnResize = [&](TObject* S) {
    EXPECT_EQ(S, &P);
    ++Resized;
  };
  P.resize(120, 80);
  P.show();
  QCoreApplication::processEvents();
  P.resize(200, 90);
  QCoreApplication::processEvents();
  EXPECT_GE(Resized, 1);
  EXPECT_EQ(P.Tag, 0);
}

// A press and release on the panel raise OnClick; a release outside it or another button do not.
TEST(ExtCtrls, PanelReportsItsClick) {
  TPanel P;
  P.resize(100, 50);
  int Clicks = 0;
  P.OnClick = [&](TObject* S) {
    EXPECT_EQ(S, &P);
    ++Clicks;
  };
  auto Send = [&](QEvent::Type Type, Qt::MouseButton Button, QPointF At) {
    QMouseEvent E(Type, At, P.mapToGlobal(At), Button, Type == QEvent::MouseButtonPress ? Button : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&P, &E);
  };
  Send(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, {20, 10});
  EXPECT_EQ(Clicks, 1);
  Send(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, {300, 10});
  Send(QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
  Send(QEvent::MouseButtonRelease, Qt::RightButton, {10, 10});
  EXPECT_EQ(Clicks, 1);
}

// Moving the focus with the keyboard to a child below the view leaves the scroll box where it is,
// where a plain scroll area follows the focus.
TEST(ExtCtrls, ScrollBoxNeverScrollsAFocusedChildIntoView) {
  struct TPlainArea : QScrollArea {
    using QScrollArea::focusNextPrevChild;
  };
  auto Fill = [](QScrollArea& Area) {
    auto* Content = new QWidget;
    auto* Column = new QVBoxLayout(Content);
    for (int i = 0; i < 12; ++i) Column->addWidget(new QLineEdit);
    Area.setWidget(Content);
    Area.setWidgetResizable(true);
    Area.resize(200, 120);
    Area.show();
    QCoreApplication::processEvents();
    Content->findChildren<QLineEdit*>().first()->setFocus();
  };
  TScrollBox Box;
  TPlainArea Plain;
  Fill(Box);
  Fill(Plain);
  for (int i = 0; i < 8; ++i) {
    Box.focusNextPrevChild(true);
    Plain.focusNextPrevChild(true);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(Box.widget()->findChildren<QLineEdit*>().indexOf(qobject_cast<QLineEdit*>(Box.focusWidget())), 8);
  EXPECT_EQ(Box.verticalScrollBar()->value(), 0);
  EXPECT_GT(Plain.verticalScrollBar()->value(), 0);
}

}  // namespace
