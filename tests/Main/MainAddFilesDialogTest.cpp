// The add-files command (the project menu's "Добавить видео и фото"): the window's open dialog, as a
// user answers it, and what it hands to the add-media queue.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>

#include "Main.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineEx.h"
#include "foundation/vx_Consts.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainAddFilesDialog : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
    W = ShownMainWindow();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
  }
  // Runs the menu command; Answer acts on its file dialog.
  void Command(const std::function<void(QFileDialog*)>& Answer) {
    WithModal<QFileDialog, int>(
        [&] {
          W->MenuItem(QStringLiteral("MenuItemProjectAddVideo"))->trigger();
          return 0;
        },
        Answer);
  }
  std::unique_ptr<TMainForm> W;
};

}  // namespace

// A cancelled dialog changes nothing and shows the clip lane's hint again; chosen files are queued in
// their order (a picture as kind 11, anything else as 10, numbered from 1; a file gone meanwhile is
// left out), the next dialog opens in the folder of the first, and the run appends them.
TEST_F(MainAddFilesDialog, CancelChangesNothingAndChosenFilesQueueInOrder) {
  TWatchdog Watchdog;
  Command([](QFileDialog* D) { D->reject(); });
  EXPECT_TRUE(NewFilesQueue.empty());
  EXPECT_TRUE(W->TimeLineEx->AddSlidesHintVisible());
  EXPECT_TRUE(W->TimeLineEx->isEnabled());

  const QString Folder = MakeTestDir(QStringLiteral("add-files-dialog"));
  const QString Video = Folder + QStringLiteral("clip.mp4");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), Video));
  QImage Red(64, 36, QImage::Format_RGB32);
  Red.fill(Qt::red);
  const QString Photo = Folder + QStringLiteral("photo.png");
  ASSERT_TRUE(Red.save(Photo));
  const QString Gone = Folder + QStringLiteral("gone.mp4");
  Command([&](QFileDialog* D) {
    D->setDirectory(Folder);
    D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"photo.png\" \"gone.mp4\" \"clip.mp4\""));
    static_cast<QDialog*>(D)->done(QDialog::Accepted);
  });
  ASSERT_EQ(NewFilesQueue.size(), 2u);
  EXPECT_EQ(NewFilesQueue[0].Tag, 11);
  EXPECT_EQ(NewFilesQueue[0].Number, 1);
  EXPECT_EQ(NewFilesQueue[0].FileName, Photo);
  EXPECT_EQ(NewFilesQueue[1].Tag, 10);
  EXPECT_EQ(NewFilesQueue[1].Number, 2);
  EXPECT_EQ(NewFilesQueue[1].FileName, Video);
  EXPECT_EQ(ProgramOptions.FVideoPath, Folder);
  EXPECT_EQ(W->fAddFileMode, QStringLiteral("Project Menu"));
  ASSERT_TRUE(WaitFor([&] {
    return NewFilesQueue.empty() && !W->TimerAddNewFiles->Enabled() && W->TimeLineEx->isEnabled();
  }));
  ASSERT_EQ(W->Editor->Count(), 2);
  EXPECT_NE(dynamic_cast<TVideoItemPhoto*>(W->Editor->List[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<TVideoItemFile*>(W->Editor->List[1].get()), nullptr);

  // Every chosen file gone before it was queued: nothing is added and the timeline is usable at once.
  const int32_t Records = W->HistoryManager->Count();
  Command([&](QFileDialog* D) {
    D->setDirectory(Folder);
    D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"gone.mp4\""));
    static_cast<QDialog*>(D)->done(QDialog::Accepted);
  });
  EXPECT_TRUE(NewFilesQueue.empty());
  EXPECT_TRUE(W->TimeLineEx->isEnabled());
  EXPECT_TRUE(W->TimeLineEx->AddSlidesHintVisible());
  EXPECT_FALSE(W->TimerAddNewFiles->Enabled());
  EXPECT_EQ(W->Editor->Count(), 2);
  EXPECT_EQ(W->HistoryManager->Count(), Records);
  (void)Gone;
}
