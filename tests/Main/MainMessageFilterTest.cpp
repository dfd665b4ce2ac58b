#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Main.h"
#include "MainWindowClips.h"
#include "Units/preview/Players.h"
#include "Units/timeline/TimeLineBlock.h"
#include "controls/ImageButton.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

enum TFocus { fcTimeLine, fcEdit, fcMemo, fcButton };

// The real window shown and active, with an edit, a memo and a button of its own to hold the focus.
struct TFilterWindow : TMainWindowClips {
  TFilterWindow() {
    TMainForm& F = *Form;
    Edit = new QLineEdit(F.PanelMainTop);
    Memo = new QPlainTextEdit(F.PanelMainTop);
    Button = new QPushButton(QStringLiteral("b"), F.PanelMainTop);
    F.OnMainWindowActive = [] { return true; };
    F.show();
    F.activateWindow();
    Active = QTest::qWaitForWindowActive(&F);
  }
  void Focus(TFocus Where) {
    QWidget* W = Where == fcEdit ? static_cast<QWidget*>(Edit)
                 : Where == fcMemo ? static_cast<QWidget*>(Memo)
                 : Where == fcButton ? static_cast<QWidget*>(Button)
                                     : static_cast<QWidget*>(Form->TimeLineEx);
    W->setFocus();
    QCoreApplication::processEvents();
  }
  // Whether playback was asked for: playing, or waiting for the players to start.
  bool PlayAsked() const {
    TMainForm& F = *Form;
    return (F.ButtonPlay && F.ButtonPlay->Down()) || (F.FFPlayers && F.FFPlayers->Playing()) ||
           (F.TimerStartPlay && F.TimerStartPlay->Enabled());
  }
  bool Key(QObject* Receiver, int K, Qt::KeyboardModifiers M = Qt::NoModifier, bool Repeat = false) {
    QKeyEvent E(QEvent::KeyPress, K, M, QString(), Repeat);
    return Form->ApplicationEventsMessage(Receiver, &E);
  }
  QLineEdit* Edit = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QPushButton* Button = nullptr;
  bool Active = false;
};

}  // namespace

// Space plays or pauses the visible preview unless the focus is in an edit, a memo or a button, or
// the timeline has no clip; the key always goes on to its widget.
TEST(MainMessageFilter, SpaceTable) {
  TWatchdog Dog;
  struct TCase {
    const char* Name;
    TFocus Focus;
    int32_t Clips;
    bool WantPlay;
  };
  const TCase Cases[] = {{"edit", fcEdit, 1, false},
                         {"memo", fcMemo, 1, false},
                         {"button", fcButton, 1, false},
                         {"no clip", fcTimeLine, 0, false},
                         {"timeline", fcTimeLine, 1, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFilterWindow W;
    ASSERT_TRUE(W.Active);
    for (int32_t i = 0; i < C.Clips; ++i) W.AddClip(tiPhoto);
    W.Focus(C.Focus);
    EXPECT_FALSE(W.Key(QApplication::focusWidget(), Qt::Key_Space));
    EXPECT_EQ(W.PlayAsked(), C.WantPlay);
  }
}

// Delete removes the selected timeline objects and is consumed, after its checks in order.
TEST(MainMessageFilter, DeleteTable) {
  TWatchdog Dog;
  struct TCase {
    const char* Name;
    TFocus Focus;
    bool Select;
    bool Dragging;
    bool WantConsumed;
    int32_t WantClips;
  };
  const TCase Cases[] = {{"clip selected", fcTimeLine, true, false, true, 1},
                         {"in an edit", fcEdit, true, false, false, 2},
                         {"nothing selected", fcTimeLine, false, false, false, 2},
                         {"a lane dragging", fcTimeLine, true, true, true, 2}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFilterWindow W;
    ASSERT_TRUE(W.Active);
    W.AddClip(tiPhoto);
    W.AddClip(tiPhoto);
    W.SelectClip(C.Select ? 0 : -1);
    W.Focus(C.Focus);
    TTimeLineBlock& Block = *W.TimeLine().TimeLineBlock;
    if (C.Dragging) Block.MovingMode = mmFrame;
    EXPECT_EQ(W.Key(QApplication::focusWidget(), Qt::Key_Delete), C.WantConsumed);
    Block.MovingMode = mmNone;
    EXPECT_EQ(W.TimeLine().FrameList().Count(), C.WantClips);
  }
}

// Alt+Enter switches full screen once per press, wherever the focus is, and goes on; Escape leaves
// full screen only. Through the application object, as a user's keys arrive.
TEST(MainMessageFilter, AltEnterAndEscapeSwitchFullScreen) {
  TWatchdog Dog;
  TFilterWindow W;
  ASSERT_TRUE(W.Active);
  TMainForm& F = *W.Form;
  W.AddClip(tiPhoto);
  F.EnablePlayerConrtols(true);
  ASSERT_TRUE(F.ButtonPlayFullScreen->isEnabled());
  W.Focus(fcEdit);
  QTest::keyClick(W.Edit, Qt::Key_Return, Qt::AltModifier);
  EXPECT_TRUE(F.FIsFullScreen);
  EXPECT_EQ(F.VisiblePlayerPanels(), 1);
  QTest::keyClick(W.Edit, Qt::Key_Return, Qt::AltModifier);
  EXPECT_FALSE(F.FIsFullScreen);
  QTest::keyClick(W.Edit, Qt::Key_Escape);
  EXPECT_FALSE(F.FIsFullScreen);
  F.SetFullScreen(true);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &F, Qt::Key_Escape);
  EXPECT_FALSE(F.FIsFullScreen);
}
