#include <gtest/gtest.h>

#include <QCoreApplication>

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

}  // namespace
