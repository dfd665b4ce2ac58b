// Speech from the main window: Tools → "Озвучка с помощью нейросети" opens the speech dialog (the
// item is not greyed), a text spoken by the offline voice and added with "Добавить в проект" lands
// on the voice lane in one undo step, after a new project when the start window showed.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "Dialogs/DlgTextToSpeech/DlgTextToSpeech.h"
#include "controls/ImageButton.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "program/app/MainProgram.h"
#include "program/window/Main.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "program/MainQueueSupport.h"

namespace {

// Speaks a short text in the open dialog D and adds it with the save dialog answered with File.
void SpeakAndAdd(TFormTextToSpeech* D, const QString& File) {
  D->OnSendEvent = nullptr;
  EXPECT_TRUE(D->isEnabled());
  D->EditVoice->setFocus();
  QTest::keyClick(D->EditVoice, Qt::Key_Down);
  D->Memo->setPlainText(QStringLiteral("Голос за кадром."));
  D->ButtonSpeech->OnClick(D->ButtonSpeech);
  ASSERT_TRUE(D->PanelWait->isVisible());
  ASSERT_TRUE(WaitFor([&] { return D->PanelWait->isHidden(); }));
  ASSERT_TRUE(QFileInfo::exists(D->FSpeechFileName));
  AnswerModalsDuring<QFileDialog>([&] { D->ButtonAddToProject->OnClick(D->ButtonAddToProject); },
                                  [&](QFileDialog* F) {
                                    F->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(File);
                                    static_cast<QDialog*>(F)->accept();
                                  });
}

class MainTextToSpeech : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
    Folder = MakeTestDir(QStringLiteral("speech-main"));
    ProgramOptions.FSpeechPath = Folder;
  }
  void TearDown() override {
    W.reset();
    ProgramEnd();
    ProgramClosing = false;
    NewFilesQueue.clear();
  }
  std::unique_ptr<TMainForm> W;
  QString Folder;
};

}  // namespace

TEST_F(MainTextToSpeech, ToolsMenuSpeaksAndAddsToTheVoiceLaneInOneStep) {
  TWatchdog Watchdog(300);
  W = ShownMainWindow();
  QAction* Item = W->findChild<QAction*>(QStringLiteral("MI_TextToSpeech"));
  ASSERT_NE(Item, nullptr);
  EXPECT_TRUE(Item->isEnabled());
  const int32_t Tracks = W->TimeLineEx->LayerRecords().Count();
  const int32_t Steps = W->HistoryManager->Count();
  const QString File = Folder + QStringLiteral("Голос.mp3");
  WithModal<TFormTextToSpeech, bool>(
      [&] {
        Item->trigger();
        return true;
      },
      [&](TFormTextToSpeech* D) { SpeakAndAdd(D, File); });
  EXPECT_EQ(FormTextToSpeech, nullptr);
  RunAddMediaQueue(*W);
  ASSERT_EQ(W->TimeLineEx->LayerRecords().Count(), Tracks + 1);
  EXPECT_EQ(W->TimeLineEx->LayerRecords().GetTrack(Tracks)->FileName, File);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  EXPECT_TRUE(W->isEnabled());
}

TEST_F(MainTextToSpeech, FromTheStartWindowANewProjectComesFirst) {
  TWatchdog Watchdog(300);
  TMainForm* M = ProgramStart({}, true);
  ASSERT_NE(M, nullptr);
  M->resize(1280, 860);
  ASSERT_TRUE(M->StartPanelShown());
  const QString File = Folder + QStringLiteral("Начало.mp3");
  WithModal<TFormTextToSpeech, bool>(
      [&] {
        M->findChild<QAction*>(QStringLiteral("MI_TextToSpeech"))->trigger();
        return true;
      },
      [&](TFormTextToSpeech* D) { SpeakAndAdd(D, File); });
  RunAddMediaQueue(*M);
  EXPECT_FALSE(M->StartPanelShown());
  ASSERT_EQ(M->TimeLineEx->LayerRecords().Count(), 1);
  EXPECT_EQ(M->TimeLineEx->LayerRecords().GetTrack(0)->FileName, File);
}
