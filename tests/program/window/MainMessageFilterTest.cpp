#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "engine/preview/Players.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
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
    Pad = new QWidget(F.PanelMainTop);
    Pad->setFocusPolicy(Qt::NoFocus);
    Pad->setGeometry(0, 0, 20, 20);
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
  QWidget* Pad = nullptr;  // takes a mouse press and no focus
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
    bool ButtonDown;
    bool WantConsumed;
    int32_t WantClips;
  };
  const TCase Cases[] = {{"clip selected", fcTimeLine, true, false, false, true, 1},
                         {"in an edit", fcEdit, true, false, false, false, 2},
                         {"nothing selected", fcTimeLine, false, false, false, false, 2},
                         {"a lane dragging", fcTimeLine, true, true, false, true, 2},
                         {"a mouse button down", fcTimeLine, true, false, true, false, 2}};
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
    if (C.ButtonDown) QTest::mousePress(W.Pad, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QGuiApplication::mouseButtons() != Qt::NoButton, C.ButtonDown);
    EXPECT_EQ(W.Key(QApplication::focusWidget(), Qt::Key_Delete), C.WantConsumed);
    if (C.ButtonDown) QTest::mouseRelease(W.Pad, Qt::LeftButton, {}, QPoint(5, 5));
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

// While newly chosen files wait to be placed, a move drags their mark, a click on the timeline
// places them (after the last clip when the mark is past it) and starts the queue, a click outside
// or Escape discards them. Nothing is consumed: the click and the key go on to their widgets.
TEST(MainMessageFilter, PlacingNewFiles) {
  TWatchdog Dog;
  enum TAct { acMoveInside, acMoveOutside, acClickAfterLast, acClickOutside, acEscape };
  struct TCase {
    const char* Name;
    TAct Act;
    bool WantPlacing;
    bool WantQueued;
    bool WantStarted;
  };
  const TCase Cases[] = {{"move over the timeline", acMoveInside, true, true, false},
                         {"move outside", acMoveOutside, true, true, false},
                         {"click after the last clip", acClickAfterLast, false, true, true},
                         {"click outside", acClickOutside, false, false, false},
                         {"Escape", acEscape, false, false, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFilterWindow W;
    ASSERT_TRUE(W.Active);
    TMainForm& F = *W.Form;
    W.AddClip(tiPhoto);
    W.AddClip(tiPhoto);
    // A timer of the test's own stands for the queue's: it runs nothing when it fires.
    if (!F.TimerAddNewFiles) F.TimerAddNewFiles = new TTimer(&F);
    F.TimerAddNewFiles->SetEnabled(false);
    NewFilesQueue.push_back(TNewFileRec{});
    NewFilesPlacing = true;
    NewFilesInsertIndex = -1;
    TTimeLineEx& TL = W.TimeLine();
    TL.TimeLineBlock->Resize();  // the clips laid out, as the mark's place is read from them
    const TTimeLineLayerSlides& Clips = *TL.TimeLineBlock->LayerSlides;
    const QPoint Inside = TL.mapToGlobal(QPoint(TL.width() - 10, Clips.Top + Clips.Height() / 2));
    const QPoint Outside = TL.mapToGlobal(QPoint(TL.width() / 2, -40));
    bool Consumed = true;
    auto Mouse = [&](QEvent::Type Type, QPoint Global) {
      const QPointF Local = TL.mapFromGlobal(QPointF(Global));
      QMouseEvent E(Type, Local, Local, QPointF(Global), Qt::LeftButton,
                    Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      Consumed = F.ApplicationEventsMessage(&TL, &E);
    };
    switch (C.Act) {
      case acMoveInside: Mouse(QEvent::MouseMove, Inside); break;
      case acMoveOutside: Mouse(QEvent::MouseMove, Outside); break;
      case acClickAfterLast:
        Mouse(QEvent::MouseMove, Inside);
        Mouse(QEvent::MouseButtonPress, Inside);
        break;
      case acClickOutside: Mouse(QEvent::MouseButtonPress, Outside); break;
      case acEscape: Consumed = W.Key(&TL, Qt::Key_Escape); break;
    }
    EXPECT_FALSE(Consumed);
    EXPECT_EQ(NewFilesPlacing, C.WantPlacing);
    EXPECT_EQ(!NewFilesQueue.empty(), C.WantQueued);
    EXPECT_EQ(F.TimerAddNewFiles->Enabled(), C.WantStarted);
    if (C.Act == acMoveInside || C.Act == acMoveOutside) {
      EXPECT_EQ(F.cursor().shape(), C.Act == acMoveInside ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    }
    if (C.WantStarted) {
      EXPECT_EQ(F.FFirstAddFrameIndex, 2);
      EXPECT_TRUE(F.IsDragPhotosOrVideos);
    }
    if (NewFilesPlacing) F.LeaveNewFilesPlacing();
    F.TimerAddNewFiles->SetEnabled(false);
    NewFilesQueue.clear();
    NewFilesInsertIndex = -1;
  }
}
