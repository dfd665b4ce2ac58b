#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <atomic>
#include <chrono>
#include <thread>

#include "program/window/Main.h"
#include "program/app/MainProgram.h"
#include "engine/media/OldBackend.h"
#include "engine/preview/Players.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "platform/base/Exceptions.h"
#include "support/ModalSupport.h"
#include "support/MediaFixtures.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// Ends the program after each test and leaves the closing flag as the next test expects it.
class ProgramStartEnd : public ::testing::Test {
protected:
  void TearDown() override {
    TMainForm::CreateStepProbe = nullptr;
    ProgramEnd();
    ProgramClosing = false;
  }
  // The index of Line in the captured log (-1 when missing).
  static qsizetype IndexOf(const QStringList& Lines, const QString& Line) {
    for (qsizetype i = 0; i < Lines.size(); ++i)
      if (Lines[i].endsWith(Line)) return i;
    return -1;
  }
};

TEST_F(ProgramStartEnd, StartsTheWindowAndEndsInOrder) {
  TWatchdog watchdog;
  TLogCapture log;
  TMainForm* window = ProgramStart();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MainForm, window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(MainWindowCreated);
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_GT(RunsToolsCount, 0);
  ProgramEnd();
  EXPECT_EQ(MainForm, nullptr);
  const QStringList order{QStringLiteral("Main: initialization bgn"), QStringLiteral("Main: initialization end"),
                          QStringLiteral("SplicerNew: initialization bgn"),
                          QStringLiteral("SplicerNew: Application.Initialize ok"), QStringLiteral("SplicerNew: pnt 01"),
                          QStringLiteral("SplicerNew: pnt 1"), QStringLiteral("[FormCreate] Start"),
                          QStringLiteral("[FormCreate] End"), QStringLiteral("SplicerNew: pnt 2"),
                          QStringLiteral("SplicerNew: end")};
  qsizetype last = -1;
  for (const QString& line : order) {
    const qsizetype at = IndexOf(log.Lines, line);
    EXPECT_GT(at, last) << line.toStdString();
    last = std::max(last, at);
  }
  EXPECT_EQ(IndexOf(log.Lines, QStringLiteral("SplicerNew: pnt 3")), -1);
}

// The toolkit's own texts follow the interface's language once the program has started, and are
// the toolkit's again after its end; a folder without the translation leaves them and says so once.
TEST_F(ProgramStartEnd, TheToolkitsOwnTextsAreRussian) {
  TWatchdog watchdog;
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
  const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
  ASSERT_EQ(cancel(), QStringLiteral("Cancel"));
  ASSERT_NE(ProgramStart(), nullptr);
  EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
  EXPECT_NE(lookIn(), QStringLiteral("Look in:"));
  ProgramEnd();
  EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
  {
    TLogCapture log;
    EXPECT_FALSE(LoadToolkitTranslation(TestRootDir() + QStringLiteral("no-translations/")));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(log.Lines.filter(QStringLiteral("qtbase_ru")).size(), 1);
  }
}

// A creation that fails at a step is destroyed with what it started and built afresh once; a
// second failure shows the error and leaves no window.
TEST_F(ProgramStartEnd, RetriesAFailedCreationOnce) {
  TWatchdog watchdog;
  struct TCase {
    int32_t Step;
    int Failures;
  };
  for (const TCase c : {TCase{26, 1}, TCase{31, 1}, TCase{51, 1}, TCase{31, 2}}) {
    SCOPED_TRACE(testing::Message() << "step " << c.Step << ", failures " << c.Failures);
    TLogCapture log;
    int failures = 0;
    TMainForm::CreateStepProbe = [&](int32_t Step) {
      if (Step == c.Step && failures < c.Failures) {
        ++failures;
        throw Exception(QStringLiteral("probe at step %1").arg(Step));
      }
    };
    TMainForm* window = nullptr;
    if (c.Failures == 1) {
      window = ProgramStart();
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(MainWindowCreated);
      EXPECT_EQ(MainForm, window);
      EXPECT_NE(window->FFPlayers, nullptr);
      EXPECT_NE(window->HistoryManager, nullptr);
    } else {
      bool shown = false;
      window = WithModal<TMessageForm, TMainForm*>([] { return ProgramStart(); },
                                                   [&](TMessageForm* box) {
                                                     for (QLabel* label : box->findChildren<QLabel*>())
                                                       shown = shown || label->text().contains(QStringLiteral("probe"));
                                                     box->done(IDOK);
                                                   });
      EXPECT_EQ(window, nullptr);
      EXPECT_TRUE(shown);
      EXPECT_EQ(MainForm, nullptr);
    }
    EXPECT_LT(IndexOf(log.Lines, QStringLiteral("SplicerNew: pnt 2")),
              IndexOf(log.Lines, QStringLiteral("SplicerNew: pnt 3")));
    TMainForm::CreateStepProbe = nullptr;
    ProgramEnd();
    ProgramClosing = false;
  }
}

// Closing at once after the start and after events ran stops every thread of the window.
TEST_F(ProgramStartEnd, ClosesAtOnceAndAfterEvents) {
  TWatchdog watchdog;
  for (int rounds : {0, 20}) {
    ASSERT_NE(ProgramStart(), nullptr);
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ProgramEnd();
    ProgramClosing = false;
    EXPECT_EQ(MainForm, nullptr);
  }
}

// Closing while the thumbnail renderer is inside a render and the main player plays: the close
// waits for both and every thread ends; once at once, once after the work ran a while.
TEST_F(ProgramStartEnd, ClosesWhileThumbnailsRenderAndAPlayerPlays) {
  TWatchdog watchdog;
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  for (int rounds : {0, 20}) {
    SCOPED_TRACE(testing::Message() << "rounds " << rounds);
    std::atomic<int> renders{0};
    ThumbnailRenderHook = [&](int32_t) {
      ++renders;
      // The render lasts until the close has begun: the close comes while the renderer is inside it.
      while (!ProgramClosing.load()) std::this_thread::yield();
    };
    TMainForm* window = ProgramStart();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 3; ++i) {
      auto clip = std::make_unique<TVideoItemFile>();
      ASSERT_TRUE(clip->LoadFromFileVideo(Gray));
      window->Editor->AddItem(std::move(clip), false, true, -1, false, nullptr);
    }
    for (int i = 0; i < 3; ++i) ThumbnailQueueAddUnique(i);
    TPlayerContext* slot = window->FFPlayers->GetPlayerContext(0);
    ASSERT_TRUE(slot->OpenFile(window->Editor->List[0].get(), 0, 160, 90));
    slot->FPlayer()->Resume();
    ASSERT_TRUE(WaitFor([&] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      return renders > 0 && !slot->FPlayer()->Paused();
    }));
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ProgramEnd();
    ThumbnailRenderHook = nullptr;
    ProgramClosing = false;
    EXPECT_EQ(MainForm, nullptr);
  }
}

}  // namespace
