#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/TestSupport.h"

namespace {

// The leftmost column of Image (from X0) holding a dark text pixel; -1 when none.
int32_t FirstInk(const QImage& Image, int32_t X0) {
  for (int32_t X = X0; X < Image.width(); ++X)
    for (int32_t Y = 0; Y < Image.height(); ++Y)
      if (qGray(Image.pixel(X, Y)) < 100) return X;
  return -1;
}

}  // namespace

// The bold item for the project's ratio; the separator stands at 3.
TEST(MainRatioMenus, BoldIndexForTheRatio) {
  struct TCase {
    bool Auto;
    TPoint Ratio;
    int32_t Want;
  };
  const TCase Cases[] = {{true, TPoint(16, 9), 0}, {false, TPoint(0, 0), 0},  {false, TPoint(16, 9), 1},
                         {false, TPoint(4, 3), 2}, {false, TPoint(1, 1), 4},  {false, TPoint(9, 16), 5},
                         {false, TPoint(21, 9), 6}, {false, TPoint(3, 4), 6}};
  for (const TCase& C : Cases)
    EXPECT_EQ(TMainForm::RatioBoldIndex(C.Auto, C.Ratio), C.Want) << C.Ratio.X << ":" << C.Ratio.Y;
}

// One item drawn: the selected colour or white right of the 33-pixel image column, the first part at
// 5 pixels into it, the second at Tag + three blanks + 5; bold text is wider.
TEST(MainRatioMenus, ItemDrawing) {
  const QFont Font = QApplication::font("QMenu");
  struct TCase {
    bool Selected;
    bool Bold;
    int32_t Tag;
  };
  const TCase Cases[] = {{false, false, 40}, {true, false, 40}, {true, true, 60}};
  int32_t PlainWidth = -1;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Selected << C.Bold << C.Tag);
    QImage Image(300, 24, QImage::Format_RGB32);
    Image.fill(QColor(10, 200, 10));
    {
      QPainter P(&Image);
      TMainForm::DrawRatioMenuItem(P, Image.rect(), QStringLiteral("16:9   YouTube"), C.Tag, C.Selected, C.Bold, Font);
    }
    // The image column is left as it was.
    EXPECT_EQ(Image.pixelColor(10, 2), QColor(10, 200, 10));
    EXPECT_EQ(Image.pixelColor(34, 1), C.Selected ? QColor(148, 211, 248) : QColor(Qt::white));
    const int32_t First = FirstInk(Image, 33);
    EXPECT_GE(First, 33 + 5);
    EXPECT_LE(First, 33 + 5 + 3);
    // The second column: the first ink after the first part's end.
    QFont F = Font;
    F.setBold(C.Bold);
    const int32_t FirstEnd = 33 + 5 + QFontMetrics(F).horizontalAdvance(QStringLiteral("16:9")) + 1;
    const int32_t Second = FirstInk(Image, FirstEnd);
    const int32_t WantSecond = 33 + C.Tag + QFontMetrics(F).horizontalAdvance(QStringLiteral("   ")) + 5;
    EXPECT_GE(Second, WantSecond);
    EXPECT_LE(Second, WantSecond + 3);
    int32_t Last = -1;
    for (int32_t X = Image.width() - 1; X >= 0 && Last < 0; --X)
      for (int32_t Y = 0; Y < Image.height(); ++Y)
        if (qGray(Image.pixel(X, Y)) < 100) {
          Last = X;
          break;
        }
    if (!C.Bold && C.Tag == 40) PlainWidth = Last - Second;
    if (C.Bold) {
      EXPECT_GT(Last - Second, PlainWidth);
    }
  }
}

// The pop-up unchecks every item when it opens; the button's arrow and timers: the click that closes
// the menu does not open it again, hover over the arrow shortens the wait, leaving stops it.
TEST(MainRatioMenus, ButtonStatesThroughItsTimers) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  ASSERT_NE(F.PopupMenuRatio, nullptr);
  ASSERT_NE(F.RatioMenuItems[1], nullptr);
  F.RatioMenuItems[1]->setChecked(true);
  int32_t Opened = 0;
  F.PopupMenuRatioExec = [&](QMenu* Menu, QPoint) {
    ++Opened;
    EXPECT_EQ(Menu, F.PopupMenuRatio);
    EXPECT_TRUE(F.ButtonPrjRatioDown);
    for (QAction* A : F.RatioMenuItems) {
      if (A) {
        EXPECT_FALSE(A->isChecked());
      }
    }
  };
  F.ButtonPrjRatioClick();
  EXPECT_EQ(Opened, 1);
  EXPECT_FALSE(F.ButtonPrjRatioDown);
  EXPECT_TRUE(F.TimerPopupMenuRatioClosed->Enabled());
  // The click that closed the menu reaches the button: it does not open it again.
  F.ButtonPrjRatioClick();
  EXPECT_EQ(Opened, 1);
  EXPECT_FALSE(F.TimerPopupMenuRatioClosed->Enabled());
  // Resting on the button opens it after the wait; over the arrow the wait is short.
  F.ButtonPrjRatioTag = 0;
  F.ButtonPrjRatioMouseEnter();
  EXPECT_TRUE(F.TimerPopupMenuRatioPopup->Enabled());
  EXPECT_EQ(F.TimerPopupMenuRatioPopup->Interval(), 3000);
  F.ButtonPrjRatioMouseMove(F.ButtonPrjRatio->width() - 5);
  EXPECT_EQ(F.TimerPopupMenuRatioPopup->Interval(), 200);
  F.ButtonPrjRatioMouseMove(2);
  EXPECT_EQ(F.TimerPopupMenuRatioPopup->Interval(), 3000);
  F.TimerPopupMenuRatioPopupTimer();
  EXPECT_EQ(Opened, 2);
  EXPECT_FALSE(F.TimerPopupMenuRatioPopup->Enabled());
  // After it closed, a hover opens nothing until the pointer left.
  F.TimerPopupMenuRatioClosedTimer();
  F.ButtonPrjRatioTag = 1;
  F.ButtonPrjRatioMouseEnter();
  EXPECT_FALSE(F.TimerPopupMenuRatioPopup->Enabled());
  F.ButtonPrjRatioMouseLeave();
  EXPECT_EQ(F.ButtonPrjRatioTag, 0);
  F.ButtonPrjRatioMouseEnter();
  EXPECT_TRUE(F.TimerPopupMenuRatioPopup->Enabled());
  F.ButtonPrjRatioMouseLeave();
  EXPECT_FALSE(F.TimerPopupMenuRatioPopup->Enabled());
}
