#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/SkinArt.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/PointerSupport.h"
#include "support/TestSupport.h"

namespace {

// Whether a pixel is of the light text drawn on the menus' dark fill or on the accent.
bool Ink(QRgb Pixel) { return qGray(Pixel) > 180; }

// The leftmost column of Image (from X0) holding a text pixel; -1 when none.
int32_t FirstInk(const QImage& Image, int32_t X0) {
  for (int32_t X = X0; X < Image.width(); ++X)
    for (int32_t Y = 0; Y < Image.height(); ++Y)
      if (Ink(Image.pixel(X, Y))) return X;
  return -1;
}

// The rightmost column of Image within [X0, X1) holding a text pixel; -1 when none.
int32_t LastInk(const QImage& Image, int32_t X0, int32_t X1) {
  for (int32_t X = std::min(X1, Image.width()) - 1; X >= X0; --X)
    for (int32_t Y = 0; Y < Image.height(); ++Y)
      if (Ink(Image.pixel(X, Y))) return X;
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

// One item drawn in the menus' dark look: the accent when selected or the menus' fill right of the
// 33-pixel image column, light text, the first part at 5 pixels into it, the second at Tag + three
// blanks + 5; bold text is wider.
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
    EXPECT_EQ(Image.pixelColor(34, 1), C.Selected ? SkinAccent : SkinMenu);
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
    const int32_t Last = LastInk(Image, 0, Image.width());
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

// Resting the pointer on the ratio button opens its menu by itself (soon over the arrow at its right
// end, after the longer wait elsewhere), drawn as the other menus, with the project's kind in bold.
TEST(MainRatioMenus, RestingOnTheButtonOpensTheDarkMenu) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  F.resize(1200, 800);
  F.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
  auto* Button = qobject_cast<QPushButton*>(F.ButtonPrjRatio);
  QMenu* Menu = F.PopupMenuRatio;
  ASSERT_NE(Button, nullptr);
  ASSERT_NE(Menu, nullptr);
  const QLabel* Arrow = Button->findChild<QLabel*>(QStringLiteral("RatioArrow"));
  ASSERT_NE(Arrow, nullptr);
  // The arrow stands at the button's right end, clear of its caption.
  EXPECT_GT(Arrow->geometry().left(), Button->width() - 20);
  EXPECT_LE(Arrow->geometry().right(), Button->width() - 1);
  const int32_t Bold = TMainForm::RatioBoldIndex(F.Editor->AutoRatio(), F.Editor->Ratio());
  QAction* Current = Menu->actions().value(Bold);
  ASSERT_NE(Current, nullptr);
  // Each opening: the menu's picture taken, then the menu closed, which ends the button's run of it.
  int32_t Opened = 0;
  QImage Picture;
  QRect CurrentRect;
  QObject::connect(Menu, &QMenu::aboutToShow, Menu, [&] {
    ++Opened;
    QMetaObject::invokeMethod(
        Menu,
        [&] {
          Picture = Menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
          CurrentRect = Menu->actionGeometry(Current);
          Menu->close();
        },
        Qt::QueuedConnection);
  });
  struct TCase {
    const char* Where;
    QPoint At;
    int32_t Wait;
  };
  const TCase Cases[] = {{"over the arrow", Arrow->geometry().center(), 200},
                         {"over the caption", QPoint(6, Button->height() / 2), 3000}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Where);
    // Away from the button, and the moment after the last closing over.
    ASSERT_TRUE(MovePointerTo(F.TimeLineEx, F.TimeLineEx->rect().center()));
    ASSERT_TRUE(WaitFor([&] { return !F.TimerPopupMenuRatioClosed->Enabled() && F.ButtonPrjRatioTag == 0; }));
    const int32_t Before = Opened;
    ASSERT_TRUE(MovePointerTo(Button, C.At));
    ASSERT_TRUE(WaitFor([&] { return Opened > Before && !Menu->isVisible(); }));
    EXPECT_EQ(Opened, Before + 1);
    EXPECT_EQ(F.TimerPopupMenuRatioPopup->Interval(), C.Wait);
    ASSERT_FALSE(Picture.isNull());
    // The menus' fill and border, no white.
    EXPECT_EQ(Picture.pixelColor(Picture.width() / 2, 1), SkinMenu);
    EXPECT_EQ(Picture.pixelColor(0, Picture.height() / 2), SkinBorder);
    for (int32_t Y = 0; Y < Picture.height(); Y += 3)
      for (int32_t X = 0; X < Picture.width(); X += 3)
        ASSERT_NE(Picture.pixelColor(X, Y), QColor(Qt::white)) << X << "," << Y;
    // The current kind's caption is as wide as in bold.
    QFont Plain = QApplication::font("QMenu"), Strong = Plain;
    Strong.setBold(true);
    const QString Caption = Current->text().section(QLatin1Char(' '), 0, 0);
    const int32_t PlainWidth = QFontMetrics(Plain).horizontalAdvance(Caption);
    const int32_t BoldWidth = QFontMetrics(Strong).horizontalAdvance(Caption);
    ASSERT_GT(BoldWidth, PlainWidth);
    const QImage Row = Picture.copy(CurrentRect);
    const int32_t Ink0 = FirstInk(Row, 33), Ink1 = LastInk(Row, 33, 33 + 5 + BoldWidth + 3);
    ASSERT_GE(Ink0, 0);
    EXPECT_GE(Ink1 - Ink0 + 1, (PlainWidth + BoldWidth) / 2) << Caption.toStdString();
  }
}
