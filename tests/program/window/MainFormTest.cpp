#include <gtest/gtest.h>

#include "program/window/Main.h"
#include "controls/DragWindow.h"
#include "platform/widgets/Forms.h"

// A drag window left still shows the pointer again through the main window while it exists.
TEST(MainForm, ShowsThePointerAgainWhenADragWindowHides) {
  {
    TMainForm main;
    ASSERT_EQ(MainForm, &main);
    // The dragging code hid the pointer.
    main.FMouseCursorState = ShowCursor(false);
    ASSERT_LT(CursorDisplayCount(), 0);
    TFormDrag form;
    form.show();
    form.TimerExitTimer();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(CursorDisplayCount(), 0);
    EXPECT_EQ(main.FMouseCursorState, 0);
  }
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_FALSE(OnShowMouseCursor);
}
