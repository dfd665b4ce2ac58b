/*
 * Calls the drag window's timer handler directly, so no test waits out the 3000 ms interval, and
 * follows the shared cursor count down and back to 0.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <QtTest/QTest>

#include "controls/ControlTestSupport.h"
#include "controls/UnitDrag.h"
#include "platform/widgets/Forms.h"

TEST(FormDrag, IsAHalfTransparentWindowThatTakesNoFocus) {
  TFormDrag form;
  FormDrag = &form;
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_EQ(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(form.TimerExit->interval(), 3000);
  EXPECT_TRUE(form.TimerExit->isActive());
  form.show();
  EXPECT_NEAR(form.windowOpacity(), 128.0 / 255.0, 0.01);
  EXPECT_EQ(form.size(), QSize(99, 101));
  // The form is a local, so the global pointer must not outlive it.
  FormDrag = nullptr;
}

TEST(FormDrag, HidesWhenLeftStillAndAsksForThePointer) {
  int32_t asked = 0;
  // The hook captures a local by reference and must be cleared before the test returns.
  OnShowMouseCursor = [&] { ++asked; };
  TFormDrag form;
  form.move(100, 100);
  form.show();
  // Showing the form records the position that the first tick compares against.
  ASSERT_EQ(form.Positions, TPoint(form.x(), form.y()));

  form.move(form.x() + 10, form.y());
  form.TimerExitTimer();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Positions, TPoint(form.x(), form.y()));
  EXPECT_EQ(asked, 0);

  // The previous tick saw a 10 pixel move and only stored the new position; this one finds no
  // change and hides.
  form.TimerExitTimer();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(asked, 1);

  // Without a hook the window still hides.
  OnShowMouseCursor = nullptr;
  form.show();
  form.TimerExitTimer();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(asked, 1);
}

TEST(FormDrag, ShowCursorCountsAndBlanksBelowZero) {
  // Expects a starting count of 0, since the call returns the count after the change.
  const int32_t count = ShowCursor(false);
  EXPECT_EQ(count, CursorDisplayCount());
  EXPECT_EQ(count, -1);
  EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
            Qt::BlankCursor);
  ShowCursor(false);
  ShowCursor(true);
  // The count has gone -1, -2, -1; reaching 0 here removes the blank cursor.
  EXPECT_EQ(ShowCursor(true), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
