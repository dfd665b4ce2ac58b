// The menu bar of the main window on a real X server (CTest runs it under xvfb-run): a second click
// on an open title closes its menu, the pointer moving onto another title opens that one, the
// arrow keys cross to the next menu (mirrored in a right-to-left layout), and a menu refreshes its
// items before it shows.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <string>

#include "program/window/Main.h"
#include "program/window/MainSkin.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/app/Startup.h"
#include "foundation/Consts.h"
#include "XcbSupport.h"

namespace {

class MainMenuBar : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    Form = std::make_unique<TMainForm>();
    Form->move(0, 0);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(WaitUntil([&] { return Form->isActiveWindow(); }, 20));
    Bar = Form->MainMenu;
    ASSERT_NE(Bar, nullptr);
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Form.reset();
    ProgramClosing = false;
  }
  QPoint Centre(size_t Index) const { return Bar->actionGeometry(Form->HorizMenuItems[Index].mLabel).center(); }
  QMenu* Popup(size_t Index) const { return Form->HorizMenuItems[Index].PopupMenu; }
  // The menu shown, or -1.
  int Open() const {
    for (size_t i = 0; i < Form->HorizMenuItems.size(); ++i)
      if (Popup(i)->isVisible()) return static_cast<int>(i);
    return -1;
  }
  void Settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  std::unique_ptr<TMainForm> Form;
  QMenuBar* Bar = nullptr;
};

TEST_F(MainMenuBar, SecondClickOnAnOpenTitleClosesIt) {
  QTest::mouseClick(Bar, Qt::LeftButton, {}, Centre(0));
  ASSERT_TRUE(WaitUntil([&] { return Open() == 0; }, 20));
  QTest::mouseClick(Bar, Qt::LeftButton, {}, Centre(0));
  ASSERT_TRUE(WaitUntil([&] { return Open() == -1; }, 20));
  Settle();
  EXPECT_EQ(Open(), -1);
}

TEST_F(MainMenuBar, MovingOntoAnotherTitleOpensIt) {
  QTest::mouseClick(Bar, Qt::LeftButton, {}, Centre(0));
  ASSERT_TRUE(WaitUntil([&] { return Open() == 0; }, 20));
  QTest::mouseMove(Bar, Centre(1));
  EXPECT_TRUE(WaitUntil([&] { return Open() == 1; }, 20));
  QTest::mouseMove(Bar, Centre(3));
  EXPECT_TRUE(WaitUntil([&] { return Open() == 3; }, 20));
}

TEST_F(MainMenuBar, ArrowsCrossMenus) {
  QTest::mouseClick(Bar, Qt::LeftButton, {}, Centre(0));
  ASSERT_TRUE(WaitUntil([&] { return Open() == 0; }, 20));
  QTest::keyClick(Popup(0), Qt::Key_Right);
  EXPECT_TRUE(WaitUntil([&] { return Open() == 1; }, 20));
  QTest::keyClick(Popup(1), Qt::Key_Left);
  EXPECT_TRUE(WaitUntil([&] { return Open() == 0; }, 20));
  QTest::keyClick(Popup(0), Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return Open() == -1; }, 20));
}

// Alt alone puts the bar in keyboard mode: Down opens the first menu, Escape closes it.
TEST_F(MainMenuBar, AltThenDownOpensTheFirstMenu) {
  QTest::keyClick(Form.get(), Qt::Key_Alt, Qt::AltModifier);
  Settle();
  QTest::keyClick(Bar, Qt::Key_Down);
  EXPECT_TRUE(WaitUntil([&] { return Open() == 0; }, 20));
  QTest::keyClick(Popup(0), Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return Open() == -1; }, 20));
}

TEST_F(MainMenuBar, ArrowsMirroredRightToLeft) {
  Form->setLayoutDirection(Qt::RightToLeft);
  Settle();
  EXPECT_GT(Centre(0).x(), Centre(1).x());
  QTest::mouseClick(Bar, Qt::LeftButton, {}, Centre(0));
  ASSERT_TRUE(WaitUntil([&] { return Open() == 0; }, 20));
  QTest::keyClick(Popup(0), Qt::Key_Left);
  EXPECT_TRUE(WaitUntil([&] { return Open() == 1; }, 20));
  QTest::keyClick(Popup(1), Qt::Key_Right);
  EXPECT_TRUE(WaitUntil([&] { return Open() == 0; }, 20));
}

// The hidden settings menu takes no place in the row, the others all fit, and an opening menu
// shows fresh states.
TEST_F(MainMenuBar, HiddenMenuAndRefreshOnOpening) {
  EXPECT_TRUE(Bar->actionGeometry(Form->HorizMenuItems[5].mLabel).isEmpty());
  // Every visible title has its place in one row, none pushed into an overflow button.
  for (size_t i = 0; i < Form->HorizMenuItems.size(); ++i) {
    if (i == 5) continue;
    const QRect place = Bar->actionGeometry(Form->HorizMenuItems[i].mLabel);
    EXPECT_FALSE(place.isEmpty()) << i;
    EXPECT_TRUE(Bar->rect().contains(place)) << i;
  }
  QAction* selectAll = Form->MenuItem(QStringLiteral("MenuItemEditSelectAll"));
  selectAll->setEnabled(true);  // stale
  QTest::mouseClick(Bar, Qt::LeftButton, {}, Centre(1));
  ASSERT_TRUE(WaitUntil([&] { return Open() == 1; }, 20));
  EXPECT_FALSE(selectAll->isEnabled());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = PrepareXcbProcess("tessaromedia-menubar");
  if (root.empty()) return 2;
  int result;
  {
    QApplication app(argc, argv);
    InitXcbProgram(app);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
    FinalizeFoundation();
  }
  QDir(QString::fromStdString(root)).removeRecursively();
  return result;
}

// The pointer resting on the ratio button's arrow opens its pop-up once; a click on the button
// while the pop-up is open closes it and does not open it again.
TEST_F(MainMenuBar, RatioButtonHoverOpensItsMenuOnceAndAClickClosesIt) {
  QWidget* Button = Form->ButtonPrjRatio;
  QMenu* Menu = Form->PopupMenuRatio;
  ASSERT_TRUE(Button && Menu);
  Button->setEnabled(true);
  ASSERT_TRUE(WaitUntil([&] { return Button->isVisible(); }, 20));
  int Shown = 0;
  bool SeenOpen = false;
  bool Clicked = false;
  bool ClosedByClick = false;
  // Guards against a hang, never a time the test waits for: a pop-up left open is closed.
  QTimer Guard;
  Guard.setSingleShot(true);
  Guard.setInterval(30000);
  QObject::connect(&Guard, &QTimer::timeout, Menu, [&] {
    Clicked = false;  // closed by the guard, not by the click
    Menu->close();
  });
  QObject::connect(Menu, &QMenu::aboutToHide, Menu, [&] { ClosedByClick = Clicked; });
  QObject::connect(Menu, &QMenu::aboutToShow, Menu, [&] {
    if (++Shown != 1) {
      // Opened again: closed at once, so that the test fails instead of hanging.
      QTimer::singleShot(0, Menu, [Menu] { Menu->close(); });
      return;
    }
    Guard.start();
    // Inside the pop-up's own loop: once its window is up on the screen, the user clicks the button.
    auto* Up = new QTimer(Menu);
    Up->setInterval(5);
    QObject::connect(Up, &QTimer::timeout, Menu, [&, Up] {
      QWindow* Window = Menu->windowHandle();
      if (!Menu->isVisible() || !Window || !Window->isExposed()) return;
      Up->deleteLater();
      Up->stop();
      SeenOpen = true;
      // The pop-up holds the pointer: the press over the button reaches the pop-up's window first.
      const QPoint OnButton = Button->mapToGlobal(QPoint(Button->width() / 2, Button->height() / 2));
      Clicked = true;
      QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->mapFromGlobal(OnButton));
    });
    Up->start();
  });
  QTest::mouseMove(Form.get(), QPoint(5, Form->height() - 5));
  Settle();
  QTest::mouseMove(Button, QPoint(Button->width() - 4, Button->height() / 2));
  ASSERT_TRUE(WaitUntil([&] { return Shown >= 1 && !Menu->isVisible(); }, 30));
  Guard.stop();
  EXPECT_TRUE(SeenOpen);
  EXPECT_TRUE(ClosedByClick);
  // The pointer stays on the arrow and moves on it: nothing is due to open the pop-up again.
  QTest::mouseMove(Button, QPoint(Button->width() - 5, Button->height() / 2));
  QCoreApplication::processEvents();
  EXPECT_FALSE(Form->TimerPopupMenuRatioPopup->Enabled());
  EXPECT_EQ(Shown, 1);
  EXPECT_FALSE(Menu->isVisible());
}
