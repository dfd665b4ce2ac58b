#include <gtest/gtest.h>

#include <QTimer>
#include <QtTest/QTest>

#include "controls/ControlTestSupport.h"
#include "controls/DragWindow.h"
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
  FormDrag = nullptr;
}

TEST(FormDrag, HidesWhenLeftStillAndAsksForThePointer) {
  int32_t asked = 0;
  OnShowMouseCursor = [&] { ++asked; };
  TFormDrag form;
  form.move(100, 100);
  form.show();
  ASSERT_EQ(form.Positions, TPoint(form.x(), form.y()));

  form.move(form.x() + 10, form.y());
  form.TimerExitTimer();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Positions, TPoint(form.x(), form.y()));
  EXPECT_EQ(asked, 0);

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
  const int32_t count = ShowCursor(false);
  EXPECT_EQ(count, CursorDisplayCount());
  EXPECT_EQ(count, -1);
  EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
            Qt::BlankCursor);
  ShowCursor(false);
  ShowCursor(true);
  EXPECT_EQ(ShowCursor(true), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The picture of chosen files hanging at the pointer: one thumbnail centred in the 98-pixel box; several
// stacked by the step and recentred when the stack falls short; a badge with the count; nothing without
// a thumbnail.
TEST(FilesDragPicture, StacksCentresAndCounts) {
  EXPECT_EQ(FilesDragThumbSize(1), 94);
  EXPECT_EQ(FilesDragThumbSize(2), 90);  // step 4
  EXPECT_EQ(FilesDragThumbSize(3), 89);  // step Round(8 / 3) = 3
  EXPECT_EQ(FilesDragThumbSize(4), 90);  // step 2
  EXPECT_EQ(FilesDragThumbSize(20), 90);

  const QImage Back = FilesDragBackground();
  ASSERT_EQ(Back.size(), QSize(104, 104));
  auto Tile = [](int W, int H, QColor C) {
    QImage I(W, H, QImage::Format_ARGB32_Premultiplied);
    I.fill(C);
    return I;
  };
  auto At = [](const QImage& I, int X, int Y) { return QColor(I.pixel(X, Y)); };
  const QFont Font;

  EXPECT_TRUE(FilesDragPicture(Back, {}, 3, Font).isNull());
  EXPECT_TRUE(FilesDragPicture(Back, {QImage(), QImage()}, 2, Font).isNull());

  // One file, a wide thumbnail: left (98 - 60) / 2 + 3 = 22, top (98 - 40) / 2 + 3 = 32.
  const QImage One = FilesDragPicture(Back, {Tile(60, 40, Qt::red)}, 1, Font);
  ASSERT_EQ(One.size(), Back.size());
  EXPECT_EQ(At(One, 22, 32), QColor(Qt::red));
  EXPECT_EQ(At(One, 81, 71), QColor(Qt::red));
  EXPECT_EQ(At(One, 21, 32), At(Back, 21, 32));
  EXPECT_EQ(At(One, 22, 72), At(Back, 22, 72));

  // Two files at 90: drawn at 3 and 7, the stack ends at 97, more than 5 short of 104, so the 94-pixel
  // stack is recentred at 5.
  const QImage Two = FilesDragPicture(Back, {Tile(90, 90, Qt::red), Tile(90, 90, Qt::green)}, 2, Font);
  EXPECT_EQ(At(Two, 5, 5), QColor(Qt::red));
  EXPECT_EQ(At(Two, 4, 4), At(Back, 4, 4));
  EXPECT_EQ(At(Two, 98, 98), QColor(Qt::green));
  EXPECT_EQ(At(Two, 99, 99), At(Back, 99, 99));

  // Twenty files, eleven thumbnails at 90: corners 3, 5, 7, 9, 11, 11 …; the stack reaches 101, no
  // recentring; the last thumbnail lies on top.
  std::vector<QImage> Eleven;
  for (int K = 0; K < 11; ++K) Eleven.push_back(Tile(90, 90, K == 10 ? QColor(Qt::blue) : QColor(Qt::red)));
  const QImage Many = FilesDragPicture(Back, Eleven, 20, Font);
  EXPECT_EQ(At(Many, 3, 3), QColor(Qt::red));
  EXPECT_EQ(At(Many, 100, 100), QColor(Qt::blue));
  EXPECT_EQ(At(Many, 10, 10), QColor(Qt::red));

  // The badge: its fill in the middle row, wider for a longer count.
  const QColor Fill(45, 82, 166);
  auto BadgeSpan = [&](const QImage& I) {
    int Count = 0;
    for (int X = 0; X < I.width(); ++X) Count += At(I, X, I.height() / 2 - 1) == Fill ? 1 : 0;
    return Count;
  };
  EXPECT_GT(BadgeSpan(Two), 0);
  EXPECT_GT(BadgeSpan(Many), BadgeSpan(Two));
  EXPECT_EQ(BadgeSpan(One), 0);
}
