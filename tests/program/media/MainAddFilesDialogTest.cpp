// The add-files command (the project menu's "Добавить видео и фото"): the window's open dialog, as a
// user answers it, and what it hands to the add-media queue.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include "program/window/Main.h"
#include "engine/media/DVDRipping.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/DragWindow.h"
#include "platform/widgets/ImageWidgets.h"
#include "foundation/Consts.h"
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
  // (A folder of its own: the reused dialog's list would otherwise bring back the files it showed
  // selected in the first one once its view has loaded.)
  const QString Empty = MakeTestDir(QStringLiteral("add-files-dialog-gone"));
  const int32_t Records = W->HistoryManager->Count();
  Command([&](QFileDialog* D) {
    D->setDirectory(Empty);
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

// With clips in the project and placing chosen in the settings, the chosen files hang at the pointer
// (the timeline disabled, nothing added yet, their picture beside the pointer) until a click on the
// clip lane puts them where the mark shows; a double click on the lane's hint tells the timeline as
// the sender.
TEST_F(MainAddFilesDialog, ChosenFilesArePlacedByAClick) {
  TWatchdog Watchdog;
  // Each choice from a folder of its own (the reused dialog's list may bring back what it showed
  // selected before once its view has loaded).
  const QString First = MakeTestDir(QStringLiteral("add-files-placing-1"));
  const QString Second = MakeTestDir(QStringLiteral("add-files-placing-2"));
  auto Photo = [&](const QString& Folder, const char* Name, QColor Colour) {
    QImage I(64, 36, QImage::Format_RGB32);
    I.fill(Colour);
    const QString File = Folder + QLatin1String(Name);
    EXPECT_TRUE(I.save(File));
    return File;
  };
  const QString Red = Photo(First, "red.png", Qt::red), Green = Photo(Second, "green.png", Qt::green),
                Blue = Photo(Second, "blue.png", Qt::blue);
  auto Choose = [&](const QString& Folder, const QString& Names) {
    Command([&](QFileDialog* D) {
      D->setDirectory(Folder);
      D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Names);
      static_cast<QDialog*>(D)->done(QDialog::Accepted);
    });
  };
  ProgramOptions.TimeLineGetPositionAddFile = true;
  // An empty project takes the files at once, placing or not.
  Choose(First, QStringLiteral("\"red.png\""));
  EXPECT_FALSE(NewFilesPlacing);
  ASSERT_TRUE(WaitFor([&] { return NewFilesQueue.empty() && W->TimeLineEx->isEnabled(); }));
  ASSERT_EQ(W->Editor->Count(), 1);

  Choose(Second, QStringLiteral("\"green.png\" \"blue.png\""));
  EXPECT_TRUE(NewFilesPlacing);
  EXPECT_EQ(NewFilesQueue.size(), 2u);
  EXPECT_FALSE(W->TimerAddNewFiles->Enabled());
  EXPECT_FALSE(W->TimeLineEx->isEnabled());
  EXPECT_EQ(W->Editor->Count(), 1);
  ASSERT_TRUE(FormDrag);
  EXPECT_TRUE(FormDrag->isVisible());
  EXPECT_TRUE(FormDrag->Image1->isVisible());
  EXPECT_FALSE(FormDrag->Image1->Picture().Empty());

  // A click before the first clip puts both there, in their order.
  TTimeLineEx& TL = *W->TimeLineEx;
  TL.TimeLineBlock->Resize();
  const TTimeLineLayerSlides& Clips = *TL.TimeLineBlock->LayerSlides;
  const QPoint At = TL.mapToGlobal(QPoint(2, Clips.Top + Clips.Height() / 2));
  for (QEvent::Type Type : {QEvent::MouseMove, QEvent::MouseButtonPress}) {
    const QPointF Local = TL.mapFromGlobal(QPointF(At));
    QMouseEvent E(Type, Local, Local, QPointF(At), Qt::LeftButton,
                  Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    W->ApplicationEventsMessage(&TL, &E);
  }
  EXPECT_FALSE(NewFilesPlacing);
  ASSERT_TRUE(WaitFor([&] { return NewFilesQueue.empty() && W->TimeLineEx->isEnabled(); }));
  ASSERT_EQ(W->Editor->Count(), 3);
  auto FileOf = [&](int I) { return W->Editor->List[static_cast<size_t>(I)]->MediaFile(); };
  EXPECT_EQ(FileOf(0), Green);
  EXPECT_EQ(FileOf(1), Blue);
  EXPECT_EQ(FileOf(2), Red);

  // The click lands on the hanging picture itself (it sits under the pointer), again and again: each
  // time the file is placed and the picture goes once its click has been delivered.
  for (int Round = 0; Round < 50; ++Round) {
    SCOPED_TRACE(Round);
    const int32_t Before = W->Editor->Count();
    Choose(First, QStringLiteral("\"red.png\""));
    ASSERT_TRUE(NewFilesPlacing);
    ASSERT_TRUE(FormDrag);
    QPointer<TFormDrag> Hanging = FormDrag;
    TL.TimeLineBlock->Resize();
    const QPoint On = TL.mapToGlobal(QPoint(2, Clips.Top + Clips.Height() / 2));
    const QPointF Local = Hanging->mapFromGlobal(QPointF(On));
    QMouseEvent Press(QEvent::MouseButtonPress, Local, Local, QPointF(On), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Hanging.data(), &Press);
    EXPECT_FALSE(NewFilesPlacing);
    ASSERT_TRUE(WaitFor([&] { return !Hanging && NewFilesQueue.empty() && W->TimeLineEx->isEnabled(); }));
    ASSERT_EQ(W->Editor->Count(), Before + 1);
    EXPECT_EQ(W->Editor->List.front()->MediaFile(), Red);
  }

  // The lane's hint as the sender.
  ProgramOptions.TimeLineGetPositionAddFile = false;
  WithModal<QFileDialog, int>(
      [&] {
        W->TimeLineDblClickHintFrame(W->TimeLineEx);
        return 0;
      },
      [&](QFileDialog* D) {
        D->setDirectory(First);
        D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"red.png\""));
        static_cast<QDialog*>(D)->done(QDialog::Accepted);
      });
  EXPECT_EQ(W->fAddFileMode, QStringLiteral("TrackClick"));
  ASSERT_TRUE(WaitFor([&] { return NewFilesQueue.empty() && W->TimeLineEx->isEnabled(); }));
  EXPECT_EQ(W->Editor->Count(), 54);
}

// A DVD's "VIDEO_TS.IFO" chosen in the dialog: its titles (short ones: no film) join the project as
// DVD clips captioned as bonus videos, the preview shows the first title's first picture, and one
// undo step takes both away.
TEST_F(MainAddFilesDialog, ADVDsTitlesBecomeCaptionedClipsInOneUndoStep) {
  TWatchdog Watchdog;
  const QString Folder = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Folder.isEmpty());
  Command([&](QFileDialog* D) {
    ASSERT_TRUE(TypeFileNames(D, {Folder + QStringLiteral("VIDEO_TS/VIDEO_TS.IFO")}));
    static_cast<QDialog*>(D)->done(QDialog::Accepted);
  });
  ASSERT_EQ(NewFilesQueue.size(), 2u);
  EXPECT_TRUE(IsDVDFileName(NewFilesQueue[0].FileName));
  ASSERT_TRUE(WaitFor([&] { return NewFilesQueue.empty() && !W->TimerAddNewFiles->Enabled() && W->TimeLineEx->isEnabled(); }));
  ASSERT_EQ(W->Editor->Count(), 2);
  const char* Captions[] = {"Бонус-видео 1", "Бонус-видео 2"};
  for (int i = 0; i < 2; ++i) {
    auto* V = dynamic_cast<TVideoItemFile*>(W->Editor->List[size_t(i)].get());
    ASSERT_NE(V, nullptr);
    EXPECT_TRUE(V->isDVD);
    EXPECT_EQ(V->DVDFolder, Folder + QStringLiteral("VIDEO_TS"));
    EXPECT_EQ(DVDClipCaption(V->VideoFile), QString::fromUtf8(Captions[i]));
    // The clip's tile is named by the caption too, never by the title's pseudo name.
    const TFrame* Frame = W->TimeLineEx->FrameList().GetFrame(i);
    ASSERT_NE(Frame, nullptr);
    EXPECT_EQ(Frame->Name, QString::fromUtf8(Captions[i]));
  }
  EXPECT_NEAR(W->Editor->List[0]->Duration, 3000, 80);
  // The preview's main slot plays the first title, from its first picture (luma 16: black).
  ASSERT_TRUE(WaitPreviewSettled(*W));
  TPlayerContext* C = W->FFPlayers ? W->FFPlayers->MainPlayerContext() : nullptr;
  ASSERT_NE(C, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    TFrameRec& F = C->Frame(C->IdxFramePlay());
    TFrameLock L(F, "DVDTest");
    return F.PTS.load() != PlayersNoPTS && !F.BmpOrig.Empty();
  }));
  {
    TFrameRec& F = C->Frame(C->IdxFramePlay());
    TFrameLock L(F, "DVDTest");
    EXPECT_LT(F.PTS.load(), 80000);
    EXPECT_LT(qGray(F.BmpOrig.Pixel(F.BmpOrig.Width() / 2, F.BmpOrig.Height() / 2)), 30);
  }
  EXPECT_TRUE(IsDVDFileName(C->FPlayer()->FileName()));
  W->HistoryManager->Undo();
  EXPECT_EQ(W->Editor->Count(), 0);
}
