// The main window made for a test, and opening a project that several cases of a test program share in it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "platform/base/MainThread.h"
#include "platform/widgets/ExtCtrls.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/MessageDialog.h"
#include "support/ProjectGenerator.h"

// The players' clip opens from now on, by the thread each began on: counted for as long as the
// players live (start counting while no clip is being opened), read at any time.
struct TSlotOpens {
  std::atomic<int> OnWindowThread{0}, Away{0};
};
inline std::shared_ptr<TSlotOpens> CountSlotOpens(TPlayers& Players) {
  auto Opens = std::make_shared<TSlotOpens>();
  QThread* const Window = QThread::currentThread();
  Players.BeforeSlotOpen = [Opens, Window] {
    if (QThread::currentThread() == Window)
      ++Opens->OnWindowThread;
    else
      ++Opens->Away;
  };
  return Opens;
}

// The main window at the tests' usual size, shown (offscreen).
inline std::unique_ptr<TMainForm> ShownMainWindow() {
  auto W = std::make_unique<TMainForm>();
  W->resize(1200, 800);
  W->show();
  return W;
}

// Opens File in W with the window's autosave off. An autosave copy an earlier case left beside File
// (its window destroyed without the close that deletes the copy) is removed first: otherwise the open
// would ask, in a modal box, whether to restore it. The cases need no autosave of their own either.
inline void OpenSharedProject(TMainForm& W, const QString& File) {
  QFile::remove(TProjectSplicer::BackupNameFor(File));
  W.ProjectOpen(File);
  W.SetAutosaveEnabled(false);
}

// Waits until the preview has no seek pending or running (also none the seek thread is about to
// start, nor a switch to the next slot under way) and no realign of a new panel size is due: such a
// seek, landing late on a loaded machine, selects the clip under the cursor, which deselects the
// overlay layers and closes a property page opened before it, and a realign moves the canvas. The
// view timer's tick skips its picture meanwhile.
inline bool WaitPreviewSettled(TMainForm& W) {
  const bool Settled = QTest::qWaitFor(
      [&] {
        TPlayers* P = W.FFPlayers;
        QTimer* Seek = P ? P->TimerSeek() : nullptr;
        return !W.TimerPlxProjectViewRealign->Enabled() && !(Seek && Seek->isActive()) &&
               !(P && (P->Seeking(true) || P->FlagSwitch() || (P->SeekTherad() && P->SeekTherad()->StartSeekState())));
      },
      60000);
  QApplication::processEvents();
  return Settled;
}

// One tick of the preview's view timer, as the window runs it: a standing frame that the tick hands to
// a slot's still composer is waited for, and so is the tick the composer's end posts. No other event
// runs meanwhile (the view timer's own ticks would count as refreshes).
// Whether a still composer of W's preview slots is composing.
inline bool PreviewComposing(TMainForm& W) {
  for (int32_t i = 0; W.FFPlayers && i < 3; ++i)
    if (TPlayerContext* S = W.FFPlayers->GetPlayerContext(i); S && S->ComposingStill()) return true;
  return false;
}

// Waits, running no events, until no still composer of W is composing (a minute at most): nothing
// paints or ticks meanwhile, and the ticks the composers post stay queued.
inline void WaitPreviewComposed(TMainForm& W) {
  for (QDeadlineTimer Limit(60000); PreviewComposing(W) && !Limit.hasExpired();) QThread::msleep(1);
}

inline void TickPreview(TMainForm& W) {
  W.TimerViewTimer();
  // The composer may be done already: its tick is posted all the same.
  do {
    WaitPreviewComposed(W);
    RunPostedCalls();
  } while (PreviewComposing(W));
}

// Waits until the preview's view has drawn what it was asked to: no refresh due, no still being
// composed and no seek or switch under way, while the view timer ticks as it does for a user (a
// tick that meets a player seeking or a slot being prepared leaves its refresh due for the next).
inline bool WaitPreviewShown(TMainForm& W) {
  return QTest::qWaitFor(
      [&] {
        TPlayers* P = W.FFPlayers;
        return !W.FUpdatePosition.load() && !PreviewComposing(W) &&
               !(P && (P->Seeking(true) || P->FlagSwitch() || (P->SeekTherad() && P->SeekTherad()->StartSeekState())));
      },
      60000);
}

// OpenSharedProject, with every message box the open shows (a missing file, a project made by a newer
// version) closed as it appears.
inline void OpenSharedProjectClosingMessages(TMainForm& W, const QString& File) {
  QTimer Finder;
  Finder.setInterval(5);
  QObject::connect(&Finder, &QTimer::timeout, [] {
    if (auto* Box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) Box->done(-99);
  });
  Finder.start();
  OpenSharedProject(W, File);
}

// A case on the real window over a generated project that the cases of a test program share: the
// project opened afresh for each case with its history cleared and unchanged.
class TWindowProjectTest : public ::testing::Test {
protected:
  // Makes the clip at Index the current and only selected one, as a click on it does, and lets the
  // tool buttons follow.
  void SelectOnlyClip(int32_t Index) {
    TTimeLineEx& TL = *W->TimeLineEx;
    TL.DeselectAll(-1);
    TL.SetFrameIndex(Index);
    for (int32_t i = 0; i < TL.FrameList().Count(); ++i) TL.FrameList().GetFrame(i)->SetSelect(i == Index);
    W->SpeedButtonsToolsTestEnable();
  }
  // Opens File, which holds Clips clips.
  void OpenProject(const QString& File, int32_t Clips) {
    ProgramClosing = false;
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    OpenSharedProjectClosingMessages(*W, File);
    ASSERT_EQ(W->Editor->Count(), Clips);
    W->HistoryManager->Clear();
    W->Editor->Modified = false;
    W->UndoRedoTestEnable();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
  }
  // Runs Edit on a cleared history and checks it made exactly Steps undo steps whose undo and redo
  // give the models before and after; with none, the model stays as it was.
  void RoundTrip(const std::function<void()>& Edit, int32_t Steps) {
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    const QStringList Before = ProjectModel(*W->Editor);
    const int32_t Count = W->HistoryManager->Count();
    Edit();
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_EQ(W->HistoryManager->Count(), Count + Steps);
    if (Steps == 0) {
      EXPECT_TRUE(SameProject(*W->Editor, Before));
      return;
    }
    const QStringList After = ProjectModel(*W->Editor);
    EXPECT_NE(Before, After);
    W->SpeedButtonUndoClick();
    EXPECT_TRUE(SameProject(*W->Editor, Before));
    W->SpeedButtonRedoClick();
    EXPECT_TRUE(SameProject(*W->Editor, After));
  }
  std::unique_ptr<TMainForm> W;
};
