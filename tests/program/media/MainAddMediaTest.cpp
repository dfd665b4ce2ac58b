// The add-media queue of the main window: producers and kinds, runs of steps as one undo step, the
// video and picture clips they make, and the preparation ahead of the steps. The real window
// offscreen, media made by ffmpeg at test time, message boxes answered as a user would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "program/window/Main.h"
#include "program/MainQueueSupport.h"
#include "program/MainWindowClips.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/AddMediaPreparer.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/preview/PlayerFrm.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/MessageDialog.h"
#include "support/MainWindowSupport.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/PixelTestSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

const QStringList AddMediaX264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

::testing::AssertionResult SameAddMediaBitmap(const TBitmap32& A, const TBitmap32& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height())
    return ::testing::AssertionFailure() << A.Width() << "x" << A.Height() << " against " << B.Width() << "x"
                                         << B.Height();
  if (A.Empty()) return ::testing::AssertionFailure() << "empty";
  const size_t D = FirstDifference(Pixels(A), Pixels(B));
  if (D < size_t(A.Width()) * A.Height()) return ::testing::AssertionFailure() << "pixel " << D;
  return ::testing::AssertionSuccess();
}

class MainAddMedia : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
    DropClipIndex = 0;
    static int Counter = 0;
    Folder = TestRootDir() + QStringLiteral("addmedia-%1/").arg(++Counter);
    QDir().mkpath(Folder);
  }
  void TearDown() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
  }
  static std::unique_ptr<TMainForm> MakeWindow() {
    auto W = std::make_unique<TMainForm>();
    W->resize(1200, 800);
    return W;
  }
  static QStringList RunQueue(TMainForm& W) { return RunAddMediaQueue(W); }
  QString Text(const QString& Name, const QByteArray& Content = "not a video") const {
    QFile F(Folder + Name);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Content);
    return F.fileName();
  }
  QString Picture(const QString& Name, int W, int H) const {
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(QColor(200, 40, 40));
    const QString Path = Folder + Name;
    EXPECT_TRUE(I.save(Path));
    return Path;
  }
  static int32_t Clips(TMainForm& W) { return W.TimeLineEx->FrameList().Count(); }
  static QString ClipFile(TMainForm& W, int32_t I) {
    TVideoItem* C = W.Editor->FrameItem(I);
    if (auto* V = dynamic_cast<TVideoItemFile*>(C)) return QFileInfo(V->VideoFile).fileName();
    if (auto* P = dynamic_cast<TVideoItemPhoto*>(C)) return QFileInfo(P->PhotoFile).fileName();
    return QString();
  }
  QString Folder;
};

// A 1920 x 1080 video whose file asks for a quarter turn (the tag is kept by a stream copy only).
QString AddMediaRotated1080() {
  const QString Plain = MakeMediaFile(QStringLiteral("addmedia-1080.mp4"),
                                      QStringList{"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=0.2"} + AddMediaX264);
  return MakeMediaFile(QStringLiteral("addmedia-rot1080.mp4"),
                       QStringList{"-i", Plain, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
}

// Clips A and B show the same storyboard tile and the same small preview.
void ExpectSameClipPictures(TMainForm& W, int32_t A, int32_t B) {
  ASSERT_GE(A, 0);
  ASSERT_GE(B, 0);
  TFrame* FA = W.TimeLineEx->FrameList().GetFrame(A);
  TFrame* FB = W.TimeLineEx->FrameList().GetFrame(B);
  EXPECT_TRUE(SameAddMediaBitmap(*FA->Bitmap32, *FB->Bitmap32));
  EXPECT_TRUE(SameAddMediaBitmap(FA->DataPointer->PreviewMini(), FB->DataPointer->PreviewMini()));
}

bool QuarterTurn(int32_t Angle) { return Angle == 90 || Angle == -90 || Angle == 270; }

// ---- Producers and kinds ----

TEST_F(MainAddMedia, ProducersQueueByKind) {
  auto W = MakeWindow();
  struct TCase {
    QString Name;
    bool IsAudioRecord;
    int32_t Tag;
  };
  const TCase Cases[] = {
      {"song.MP3", false, 5}, {"song.MP3", true, 6},  {"photo.JPEG", false, 1}, {"photo.Png", true, 1},
      {"clip.mkv", false, 0}, {"notes.txt", false, 0}, {"speech.wav", true, 6},
  };
  for (const TCase& C : Cases) {
    NewFilesQueue.clear();
    W->AddFile(Folder + C.Name, C.IsAudioRecord);
    ASSERT_EQ(NewFilesQueue.size(), 1u) << C.Name.toStdString();
    EXPECT_EQ(NewFilesQueue[0].Tag, C.Tag) << C.Name.toStdString() << " " << C.IsAudioRecord;
    EXPECT_TRUE(ProgramOptions.AddOneFile) << C.Name.toStdString();
    EXPECT_TRUE(W->TimerAddNewFiles->Enabled());
  }
  W->AddMediaCancel();
  W->AddFiles({Folder + "a.mp4", Folder + "b.png", Folder + "c.mp3"});
  EXPECT_EQ(NewFilesQueue.size(), 3u);
  EXPECT_FALSE(ProgramOptions.AddOneFile);
  // Serials stay unique and rising.
  EXPECT_LT(NewFilesQueue[0].Serial, NewFilesQueue[1].Serial);
  W->AddMediaCancel();
  EXPECT_TRUE(NewFilesQueue.empty());
  EXPECT_FALSE(W->TimerAddNewFiles->Enabled());

  // AddFileToProject: a missing file changes nothing; an existing one is a video whatever its name.
  W->fAddFileMode = QStringLiteral("MainButton");
  W->AddFileToProject(Folder + "missing.mp3");
  EXPECT_TRUE(NewFilesQueue.empty());
  EXPECT_FALSE(W->TimerAddNewFiles->Enabled());
  EXPECT_EQ(W->fAddFileMode, QStringLiteral("MainButton"));
  W->AddFileToProject(Text("tune.mp3"));
  ASSERT_EQ(NewFilesQueue.size(), 1u);
  EXPECT_EQ(NewFilesQueue[0].Tag, 0);
  EXPECT_TRUE(W->fAddFileMode.isEmpty());
  EXPECT_TRUE(W->TimerAddNewFiles->Enabled());
  W->AddMediaCancel();
  // The player window's "Добавить в проект" reaches it through the window's host.
  TPlayerFrm Player(W.get());
  Player.NameFile = Text("shown.mp4");
  Player.Host = W.get();
  Player.BitBtnAddPrj->click();
  ASSERT_EQ(NewFilesQueue.size(), 1u);
  EXPECT_EQ(NewFilesQueue[0].FileName, Player.NameFile);
  W->AddMediaCancel();
}

// ---- Runs ----

TEST_F(MainAddMedia, DoneWhenRotatedVideoPictureAndTextMakeOneUndoStep) {
  TWatchdog Watchdog;
  const QString Rot = AddMediaRotated1080();
  const QString Png = Picture("p.png", 64, 48);
  const QString Txt = Text("notes.txt");
  auto W = MakeWindow();
  W->show();
  int SelectEvents = 0;
  W->TimeLineEx->SetOnSelectFrame([&](TObject*) { ++SelectEvents; });
  const QStringList Before = ProjectModel(*W->Editor);
  const int32_t Records = W->HistoryManager->Count();
  ASSERT_NE(W->FFPlayers, nullptr);
  const std::shared_ptr<TSlotOpens> Opens = CountSlotOpens(*W->FFPlayers);
  W->AddFiles({Rot, Png, Txt});
  const QStringList Texts = RunQueue(*W);
  // The run's preview opened its clip away from the window's thread.
  EXPECT_EQ(Opens->OnWindowThread.load(), 0);
  EXPECT_GE(Opens->Away.load(), 1);
  EXPECT_EQ(Texts, QStringList{TMainForm::RefusedFileText(TxtMessageCannotAddVideo, Txt)});
  ASSERT_EQ(Clips(*W), 2);
  EXPECT_EQ(ClipFile(*W, 0), QFileInfo(Rot).fileName());
  EXPECT_EQ(ClipFile(*W, 1), QStringLiteral("p.png"));
  // The portrait clip decides the frame and carries its turn; its thumbnail is turned too.
  EXPECT_EQ(W->VideoWidth(), 1080);
  EXPECT_EQ(W->VideoHeigth(), 1920);
  EXPECT_TRUE(QuarterTurn(W->Editor->FrameItem(0)->GetAngleRotate()));
  // Composed before the first clip set the ratio, its picture is made by the renderer.
  RunAddMediaEventsUntil([&] { return !W->TimeLineEx->FrameList().GetFrame(0)->Bitmap32->Empty(); });
  EXPECT_FALSE(W->TimeLineEx->FrameList().GetFrame(1)->Bitmap32->Empty());
  // No selection event during the run; the handler is back; the preview loaded once.
  EXPECT_EQ(SelectEvents, 0);
  EXPECT_TRUE(bool(W->TimeLineEx->OnSelectFrame()));
  EXPECT_EQ(W->FAddRunPreviewLoads, 1);
  EXPECT_EQ(W->FEditRunsOpen, 0);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_TRUE(W->TimeLineEx->isEnabled());
  const QStringList After = ProjectModel(*W->Editor);
  EXPECT_EQ(W->HistoryManager->Count(), Records + 1);
  // A restored snapshot resets the settings of a lane without tracks as its reader says; the
  // lanes' setting lines are left out of the comparison.
  auto WithoutLaneSettings = [](QStringList Model) {
    Model.removeIf([](const QString& Line) { return Line.startsWith(QStringLiteral("lane volume")); });
    return Model;
  };
  W->HistoryManager->Undo();
  EXPECT_EQ(WithoutLaneSettings(ProjectModel(*W->Editor)), WithoutLaneSettings(Before));
  W->HistoryManager->Redo();
  EXPECT_EQ(WithoutLaneSettings(ProjectModel(*W->Editor)), WithoutLaneSettings(After));
}

TEST_F(MainAddMedia, QueueRuns) {
  TWatchdog Watchdog;
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Png = Picture("p.png", 32, 24);
  const QString Missing = Folder + "gone.png";
  const QString Txt = Text("notes.txt");

  {  // Three records: three clips in queue order, one undo step that removes all three.
    auto W = MakeWindow();
    const int32_t Records = W->HistoryManager->Count();
    W->AddFiles({Video, Png, Video});
    EXPECT_TRUE(RunQueue(*W).isEmpty());
    ASSERT_EQ(Clips(*W), 3);
    EXPECT_EQ(ClipFile(*W, 1), QStringLiteral("p.png"));
    EXPECT_EQ(W->HistoryManager->Count(), Records + 1);
    W->HistoryManager->Undo();
    EXPECT_EQ(Clips(*W), 0);
  }
  {  // Every record rejected, and a record of an unknown kind: the history stays as it was.
    auto W = MakeWindow();
    const int32_t Records = W->HistoryManager->Count();
    W->AddFiles({Txt, Missing});
    W->EnqueueNewFile(3, 0, Video);
    const QStringList Texts = RunQueue(*W);
    EXPECT_EQ(Texts, (QStringList{TMainForm::RefusedFileText(TxtMessageCannotAddVideo, Txt),
                                  TMainForm::RefusedFileText(TxtMessageCannotAddImage, Missing)}));
    EXPECT_EQ(Clips(*W), 0);
    EXPECT_EQ(W->HistoryManager->Count(), Records);
    EXPECT_FALSE(W->HistoryManager->Locked());
  }
  {  // Drop mode inserts at DropClipIndex, DropClipIndex + 1, ... in queue order.
    auto W = MakeWindow();
    W->AddFiles({Video, Video});
    RunQueue(*W);
    ASSERT_EQ(Clips(*W), 2);
    W->IsDragPhotosOrVideos = true;
    DropClipIndex = 1;
    W->AddFiles({Png, Picture("q.png", 32, 24)});
    RunQueue(*W);
    ASSERT_EQ(Clips(*W), 4);
    EXPECT_EQ(ClipFile(*W, 1), QStringLiteral("p.png"));
    EXPECT_EQ(ClipFile(*W, 2), QStringLiteral("q.png"));
    EXPECT_EQ(DropClipIndex, 3);
    EXPECT_FALSE(W->IsDragPhotosOrVideos);
  }
}

// A step that throws leaves nothing half done: its record goes, the run closes.
TEST_F(MainAddMedia, ThrowingStepOrPreparationEndsTheRun) {
  TWatchdog Watchdog;
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Png = Picture("p.png", 32, 24);
  struct TCase {
    const char* Where;
    int32_t Files;  // queued; the last throws
    int32_t Clips;  // added
  };
  for (const TCase& C : {TCase{"step", 3, 2}, TCase{"step", 1, 0}, TCase{"preparation", 3, 2}}) {
    SCOPED_TRACE(C.Where);
    auto W = MakeWindow();
    const int32_t Records = W->HistoryManager->Count();
    QStringList Files;
    for (int32_t i = 0; i + 1 < C.Files; ++i) Files << Video;
    const QString Bad = Folder + QStringLiteral("bad-%1.png").arg(C.Files);
    QFile::copy(Png, Bad);
    Files << Bad;
    if (QByteArray(C.Where) == "step")
      W->OnAddMediaStep = [&](const TNewFileRec& R, bool) {
        if (R.FileName == Bad) throw Exception(QStringLiteral("injected"));
      };
    else
      W->AddFiles({});  // makes the preparer
    if (QByteArray(C.Where) == "preparation")
      W->FAddMediaPreparer->BeforePrepare = [&](const TAddMediaJob& J) {
        if (J.FileName == Bad) throw Exception(QStringLiteral("injected"));
      };
    W->AddFiles(Files);
    RunQueue(*W);
    EXPECT_TRUE(NewFilesQueue.empty());
    EXPECT_EQ(Clips(*W), C.Clips);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_EQ(W->FEditRunsOpen, 0);
    EXPECT_TRUE(W->TimeLineEx->isEnabled());
    EXPECT_EQ(W->HistoryManager->Count(), Records + (C.Clips > 0 ? 1 : 0));
  }
}

// While a run holds the history open, undo changes nothing; after it one undo takes all five clips.
TEST_F(MainAddMedia, UndoDuringARunKeepsItWhole) {
  TWatchdog Watchdog;
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  auto W = MakeWindow();
  int32_t Steps = 0;
  bool Checked = false;
  W->OnAddMediaStep = [&](const TNewFileRec&, bool Handled) {
    if (Handled || ++Steps != 3) return;
    // Two clips are in; the run is open.
    Checked = true;
    EXPECT_EQ(W->FEditRunsOpen, 1);
    EXPECT_TRUE(W->HistoryManager->Locked());
    W->MenuItemUndoClick(nullptr);
    W->HistoryManager->Undo();
    EXPECT_EQ(Clips(*W), 2);
  };
  W->AddFiles({Video, Video, Video, Video, Video});
  RunQueue(*W);
  EXPECT_TRUE(Checked);
  ASSERT_EQ(Clips(*W), 5);
  EXPECT_EQ(W->FEditRunsOpen, 0);
  W->HistoryManager->Undo();
  EXPECT_EQ(Clips(*W), 0);
  W->HistoryManager->Redo();
  EXPECT_EQ(Clips(*W), 5);
}

// ---- Clips ----

TEST_F(MainAddMedia, RatioAndLengthClasses) {
  struct TRatio {
    int32_t W, H;
    TPoint DAR;
    int32_t Angle;
    const char* Class;
  };
  for (const TRatio& C : {TRatio{1440, 1080, {4, 3}, 0, "4:3"}, TRatio{1000, 700, {10, 7}, 0, "Другие"},
                          TRatio{1080, 1920, {0, 0}, 0, "9:16"}, TRatio{1920, 1080, {16, 9}, 90, "9:16"},
                          TRatio{720, 576, {16, 9}, 0, "16:9"}, TRatio{500, 500, {1, 1}, 0, "1:1"},
                          TRatio{1920, 1080, {16, 9}, -270, "9:16"}})
    EXPECT_EQ(TMainForm::AddMediaRatioClass(C.W, C.H, C.DAR, C.Angle), QString::fromUtf8(C.Class))
        << C.W << "x" << C.H << " " << C.Angle;
  struct TLength {
    int64_t Ms;
    const char* Class;
  };
  for (const TLength& C : {TLength{30900, "До 30 с"}, TLength{31000, "До 1 мин."}, TLength{61000, "1-5 мин."},
                           TLength{900999, "5-15 мин."}, TLength{7200999, "1-2 часа"}, TLength{7201000, "более 2 часов"}})
    EXPECT_EQ(TMainForm::AddMediaLengthClass(C.Ms), QString::fromUtf8(C.Class)) << C.Ms;
}

TEST_F(MainAddMedia, ClipsSizesAndRejections) {
  TWatchdog Watchdog;
  const QString Rot = AddMediaRotated1080();
  const QString Odd = MakeMediaFile(QStringLiteral("addmedia-720x405-odd.mkv"),
                                    {"-f", "lavfi", "-i", "testsrc2=s=720x406:r=25:d=0.2,format=yuv444p,crop=720:405:0:0", "-c:v", "ffv1"});
  const QString Short = MakeMediaFile(QStringLiteral("addmedia-15ms.mkv"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=200:d=0.015", "-c:v", "ffv1"});
  const QString Audio = MediaFixture(QStringLiteral("audio.m4a"));
  const QString Jpg = Picture("big.jpg", 4000, 3000);
  struct TCase {
    const char* Name;
    QString File;
    bool AsVideo;    // queued by AddFileToProject
    TPoint Ratio;    // the project's before; (0, 0) automatic
    int32_t Clips;
    TPoint Frame;    // VideoWidth x VideoHeigth after the step ((0, 0): not checked)
    QString Message;
  };
  const TCase Cases[] = {
      {"portrait into (0, 0)", Rot, false, {0, 0}, 1, {1080, 1920}, {}},
      {"portrait into 16:9", Rot, false, {16, 9}, 1, {1920, 1080}, {}},
      {"odd height", Odd, false, {0, 0}, 1, {720, 406}, {}},
      {"15 ms", Short, false, {0, 0}, 0, {0, 0}, TMainForm::RefusedFileText(TxtMessageCannotAddVideo, Short)},
      {"audio as video", Audio, true, {0, 0}, 0, {0, 0},
       QString(TxtMessageCannotAddFileNoVideoStream).replace("%s", QFileInfo(Audio).fileName())},
      {"first photo", Jpg, false, {0, 0}, 1, {720, 540}, {}},
      {"missing picture", Folder + "none.jpg", false, {0, 0}, 0, {0, 0},
       TMainForm::RefusedFileText(TxtMessageCannotAddImage, QStringLiteral("none.jpg"))},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto W = MakeWindow();
    W->Editor->SetRatio(C.Ratio);
    W->Editor->SetAutoRatio(C.Ratio == TPoint(0, 0));
    // One step alone; the frame size as the clip's handling leaves it (the end of the step may
    // decide the ratio afresh).
    TPoint Frame;
    W->OnAddMediaStep = [&](const TNewFileRec&, bool Handled) {
      if (Handled) Frame = TPoint(W->VideoWidth(), W->VideoHeigth());
    };
    QStringList Texts;
    AnswerModalsDuring<TMessageForm>(
        [&] {
          if (C.AsVideo)
            W->AddFileToProject(C.File);
          else
            W->AddFiles({C.File});
          W->TimerAddNewFiles->SetEnabled(false);
          W->AddNewFiles(false, -1, false);
        },
        [&](TMessageForm* F) {
          if (auto* L = F->findChild<QLabel*>(QStringLiteral("Message"))) Texts << L->text();
          F->done(IDOK);
        });
    EXPECT_EQ(Clips(*W), C.Clips);
    EXPECT_EQ(Texts, C.Message.isEmpty() ? QStringList() : QStringList{C.Message});
    if (C.Frame != TPoint(0, 0)) {
      EXPECT_EQ(Frame.X, C.Frame.X);
      EXPECT_EQ(Frame.Y, C.Frame.Y);
    }
    if (C.File == Rot) {
      const TPoint R = W->Editor->Ratio();
      if (C.Ratio == TPoint(0, 0))
        EXPECT_EQ(double(R.X) / R.Y, 1080.0 / 1920.0);
      else
        EXPECT_EQ(R, C.Ratio);
    }
    if (C.File == Jpg) {
      // A ".jpg" keeps its own size while only a reduced picture was loaded.
      auto* P = dynamic_cast<TVideoItemPhoto*>(W->Editor->FrameItem(0));
      ASSERT_NE(P, nullptr);
      EXPECT_EQ(P->PhotoSize, TPoint(4000, 3000));
    }
    EXPECT_TRUE(NewFilesQueue.empty());
    EXPECT_FALSE(W->HistoryManager->Locked());
  }
}

// The pan-and-zoom hint counts single adds only: raised on the third video, the second picture.
TEST_F(MainAddMedia, HintCountersCountSingleAdds) {
  TWatchdog Watchdog;
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Png = Picture("p.png", 32, 24);
  auto W = MakeWindow();
  ProgramOptions.FormHintPanZoomVideo = true;
  ProgramOptions.FormHintPanZoomPhoto = true;
  W->AddFiles({Video, Video, Png, Png});  // a batch counts nothing
  RunQueue(*W);
  EXPECT_EQ(ProgramOptions.HintPanZoomVideoCnt, 0);
  EXPECT_EQ(ProgramOptions.HintPanZoomPhotoCnt, 0);
  const std::pair<QString, bool> Steps[] = {{Video, false}, {Video, false}, {Png, false}, {Png, true}};
  for (const auto& [File, Flag] : Steps) {
    W->AddFile(File);
    RunQueue(*W);
    EXPECT_EQ(ProgramOptions.HintPanZoomFlag, Flag) << File.toStdString();
  }
  W->AddFile(Video);
  RunQueue(*W);
  EXPECT_EQ(ProgramOptions.HintPanZoomVideoCnt, 3);
  EXPECT_TRUE(ProgramOptions.HintPanZoomFlag);
  EXPECT_EQ(ProgramOptions.HintPanZoomPhotoCnt, 2);
}

// The run's end arms the buttons' hints it found due, and the armed timers show them once their
// button can act and the window is active; the cutting hint is tried after the first run with clips.
TEST_F(MainAddMedia, RunEndArmsTheDueHints) {
  TWatchdog Watchdog;
  // The hints follow the buttons' own rules; the motion button stays greyed in the program until
  // its command is built.
  TEveryCommandBuilt Built;
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  auto W = MakeWindow();
  bool Active = false;
  W->OnMainWindowActive = [&] { return Active; };
  ProgramOptions.FormHintPanZoomVideo = true;
  ProgramOptions.HintPanZoomVideoCnt = 2;
  W->AddFile(Video);
  RunQueue(*W);
  ASSERT_EQ(Clips(*W), 1);
  // The cutting hint waits for the window; the motion hint is armed, the stretch hint is not due.
  EXPECT_TRUE(ProgramOptions.HintPanZoomFlag);
  EXPECT_TRUE(W->TimerCuttingHint->Enabled());
  EXPECT_EQ(W->TimerCuttingHint->Tag, 1);  // the run selected the clip it was asked to
  EXPECT_TRUE(W->TimerHintPanZoom->Enabled());
  EXPECT_FALSE(W->TimerHintStretchInFrame->Enabled());
  // An inactive window keeps the timers waiting.
  W->TimerHintPanZoomTimer();
  EXPECT_TRUE(W->TimerHintPanZoom->Enabled());
  EXPECT_TRUE(W->LastToolHint.isEmpty());
  Active = true;
  W->TimerCuttingHintTimer();
  EXPECT_FALSE(W->TimerCuttingHint->Enabled());
  EXPECT_EQ(W->TimerCuttingHint->Tag, 1);  // tried; the painted hint reports itself not shown
  // The motion button acts on the selected video: the hint shows once and the timer stops.
  W->SpeedButtonsToolsTestEnable();
  ASSERT_TRUE(W->SpeedButtonToolsPanZoom->isEnabled());
  W->TimerHintPanZoomTimer();
  EXPECT_FALSE(W->TimerHintPanZoom->Enabled());
  EXPECT_EQ(W->LastToolHint, QStringLiteral("PanZoom"));
  // A clip of another shape makes the stretch hint due instead.
  ProgramOptions.FormHintStretchInFrame = true;
  ProgramOptions.HintPanZoomFlag = false;
  W->AddFile(Picture("tall.png", 30, 90));
  RunQueue(*W);
  EXPECT_TRUE(ProgramOptions.HintStretchInFrame);
  EXPECT_TRUE(W->TimerHintStretchInFrame->Enabled());
  EXPECT_FALSE(W->TimerHintPanZoom->Enabled());
}

// The music and voice lanes' main envelopes end with the project, or, without clips, with the longer
// lane; every step of a run brings them up to date.
TEST_F(MainAddMedia, LaneEnvelopesFollowTheProjectLength) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  auto AddTrack = [](TTrackList& Lane, int64_t Silence, int64_t Begin, int64_t End) {
    auto T = std::make_unique<TMusicTrack>(&Lane);
    T->Duration = End;
    T->CutBegin = Begin;
    T->CutEnd = End;
    T->SilenceDuration = Silence;
    Lane.AddTrack(std::move(T), true);
  };
  AddTrack(W->TimeLine->LayerMusic(), 1000, 0, 3000);
  AddTrack(W->TimeLine->LayerMusic(), 500, 1000, 2000);
  AddTrack(W->TimeLine->LayerRecords(), 0, 500, 2500);
  TActionsMusic* M = W->FActionsMusic.get();
  EXPECT_EQ(M->GetMusicsDuration(), 5500);
  EXPECT_EQ(M->GetRecordsDuration(), 2000);
  W->UpdateVolumeMapMaxDuration();
  EXPECT_EQ(M->FVolumeMapMusics.MaxDuration(), 5500);
  EXPECT_EQ(M->FVolumeMapRecords.MaxDuration(), 5500);
  EXPECT_EQ(W->TimeLineEx->TimeLineBlock->LayerMusic->VolumeControlMain, &M->FVolumeMapMusics);
  EXPECT_EQ(W->TimeLineEx->TimeLineBlock->LayerRecords->VolumeControlMain, &M->FVolumeMapRecords);
  W->AddFile(Picture("p.png", 32, 24));
  RunQueue(*W);
  ASSERT_EQ(Clips(*W), 1);
  const int64_t Project = W->Editor->GetProjectDuration();
  EXPECT_GT(Project, 0);
  EXPECT_NE(Project, 5500);
  EXPECT_EQ(M->FVolumeMapMusics.MaxDuration(), Project);
  EXPECT_EQ(M->FVolumeMapRecords.MaxDuration(), Project);
}

// The lane pop-up follows the lane it opened over: names, what is offered and the lane's Tag.
TEST_F(MainAddMedia, LanePopupFollowsItsLane) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  QMenu* Menu = W->PopupMenuTimeLineMusic;
  ASSERT_TRUE(Menu);
  EXPECT_EQ(W->TimeLineEx->PopupTracksMenu, Menu);
  auto Item = [Menu](const char* Name) { return Menu->findChild<QAction*>(QString::fromLatin1(Name)); };
  auto Track = std::make_unique<TMusicTrack>(&W->TimeLine->LayerRecords());
  Track->CutEnd = 1000;
  W->TimeLine->LayerRecords().AddTrack(std::move(Track), true);
  struct TCase {
    bool ForMusic;
    const char* AddCaption;
    const char* ClearCaption;
    bool Clear;
    int Tag;
  };
  for (const TCase& C : {TCase{true, "Добавить аудиофайл", "Очистить звуковую дорожку", false, 1},
                         TCase{false, "Добавить запись с микрофона", "Очистить дорожку голосовых комментариев", true, 0}}) {
    W->FActionsMusic.get()->UpdatePopupMenu(Menu, false, C.ForMusic, false);
    EXPECT_EQ(Item("ItemAddMusic")->text(), QString::fromUtf8(C.AddCaption));
    EXPECT_EQ(Item("ItemClearAudio")->text(), QString::fromUtf8(C.ClearCaption));
    EXPECT_EQ(Item("ItemClearAudio")->isEnabled(), C.Clear);
    EXPECT_EQ(Item("ItemMusicCollection")->isVisible(), C.ForMusic);
    EXPECT_EQ(Item("ItemAddAudioFile")->isVisible(), !C.ForMusic);
    // Nothing selected, no clips, no copied tracks, the storyboard view.
    for (const char* Name : {"ItemAddMusic", "ItemDeleteAudio", "ItemCutAudio", "ItemPasteAudio", "ItemInfoAudioFile"})
      EXPECT_FALSE(Item(Name)->isEnabled()) << Name;
    EXPECT_FALSE(Item("ItemAddSoundMarker")->isVisible());
    for (const char* Name : {"ItemAddMusic", "ItemClearAudio", "ItemDeleteAudio", "ItemPasteAudio"})
      EXPECT_EQ(Item(Name)->property("Tag").toInt(), C.Tag) << Name;
  }
  W->FActionsMusic.get()->UpdatePopupMenu(Menu, true, false, true);
  EXPECT_TRUE(Item("ItemAddSoundMarker")->isVisible());
  EXPECT_TRUE(Item("ItemPasteAudio")->isEnabled());
}

// ---- Preparation ----

// A picture composed ahead equals the one the project composes itself; a stale one is left to the
// thumbnail renderer.
TEST_F(MainAddMedia, PreparedPictureEqualsItsOwnRender) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  W->Editor->SetRatio(16, 9);
  W->Editor->SetAutoRatio(false);
  W->SetVideoWidth(1280);
  W->SetVideoHeigth(720);
  W->UpdateStoryboardTiles();
  for (const QString& File : {AddMediaRotated1080(), MediaFixture(QStringLiteral("gray.mp4"))}) {
    SCOPED_TRACE(File.toStdString());
    TAddMediaJob Job;
    Job.Tag = 0;
    Job.FileName = File;
    Job.ComposeSize = W->Editor->ComposeSize();
    Job.MiddleFrame = true;
    auto Ahead = TAddMediaPreparer::Prepare(Job);
    Job.MiddleFrame = false;
    auto Plain = TAddMediaPreparer::Prepare(Job);
    ASSERT_TRUE(Ahead->Video && Plain->Video);
    ASSERT_TRUE(Ahead->Composed.Picture && !Ahead->Composed.Picture->Empty());
    ASSERT_TRUE(Ahead->Frames);
    EXPECT_FALSE(Plain->Frames);
    EXPECT_EQ(Ahead->Video->EffectsData, Plain->Video->EffectsData);
    const int64_t Middle = TAddMediaPreparer::MiddleOfCut(*Ahead->Video);
    const int32_t A = W->Editor->AddItem(std::move(Ahead->Video), false, true, -1, true, nullptr, &Ahead->Composed);
    const int32_t B = W->Editor->AddItem(std::move(Plain->Video), false, true, -1, true, nullptr);
    ExpectSameClipPictures(*W, A, B);
    // The window's small preview from the middle frame decoded ahead equals one decoded in place, and
    // the frame is not decoded again.
    std::unique_ptr<TBitmap32> SmallAhead, SmallPlain;
    {
      TProjectLoadCacheScope Scope(*Ahead->Frames);
      SmallAhead = W->Editor->GetMiniPreview(A, Middle, false);
    }
    SmallPlain = W->Editor->GetMiniPreview(B, Middle, false);
    ASSERT_TRUE(SmallAhead && SmallPlain);
    EXPECT_TRUE(SameAddMediaBitmap(*SmallAhead, *SmallPlain));
    EXPECT_EQ(Ahead->Frames->Misses().Frames, 1);
  }
  // A picture: the tile a worker composed equals the one AddItem composes from the picture.
  {
    TAddMediaJob Job;
    Job.Tag = 1;
    Job.FileName = Picture("ahead.jpg", 400, 300);
    Job.ComposeSize = W->Editor->ComposeSize();
    Job.TileRatio = TPoint(W->TimeLine->StoryBoardRatioX(), W->TimeLine->StoryBoardRatioY());
    Job.FrameSize = TPoint(W->TimeLine->GetFrameWidth(), W->TimeLine->GetFrameHeight());
    auto Ahead = TAddMediaPreparer::Prepare(Job);
    auto Plain = TAddMediaPreparer::Prepare(Job);
    ASSERT_TRUE(Ahead->Composed.Picture && !Ahead->Composed.Picture->Empty());
    EXPECT_EQ(Ahead->Composed.At, Job.ComposeSize);
    const int32_t A = W->Editor->AddItem(std::move(Ahead->Photo), false, true, -1, false, nullptr, &Ahead->Composed);
    const int32_t B = W->Editor->AddItem(std::move(Plain->Photo), false, true, -1, false, Plain->Picture.get());
    ExpectSameClipPictures(*W, A, B);
  }
  // Made at another ratio: the clip waits for the renderer.
  ThumbnailThreadPause();
  TAddMediaJob Job;
  Job.Tag = 0;
  Job.FileName = MediaFixture(QStringLiteral("gray.mp4"));
  Job.ComposeSize = TPoint(90, 160);
  auto Stale = TAddMediaPreparer::Prepare(Job);
  const int32_t C = W->Editor->AddItem(std::move(Stale->Video), false, true, -1, true, nullptr, &Stale->Composed);
  EXPECT_GE(ThumbnailQueueIndexOf(C), 0);
  EXPECT_TRUE(W->TimeLineEx->FrameList().GetFrame(C)->Bitmap32->Empty());
  ThumbnailThreadResume();
}

// A photo's first tile is as sharp as one composed from the whole picture (as the renderer does
// after an undo, say), and a chosen ratio's own terms (4 x 3) are no size to compose a tile at:
// tiles composed at them were drawn as a blur.
TEST_F(MainAddMedia, APhotosFirstTileIsAsSharpAsARenderedOne) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  W->show();
  W->Editor->SetRatio(TPoint(4, 3));
  W->Editor->SetAutoRatio(false);
  W->SetAutoRatio();
  EXPECT_GE(W->Editor->ComposeSize().X, 100);
  W->Editor->SetRatio(TPoint(0, 0));
  W->Editor->SetAutoRatio(true);
  W->SetAutoRatio();
  QImage Checker(1600, 1200, QImage::Format_RGB32);
  for (int y = 0; y < Checker.height(); ++y)
    for (int x = 0; x < Checker.width(); ++x) Checker.setPixel(x, y, ((x / 16 + y / 16) % 2) ? 0xFFFFFFFF : 0xFF000000);
  const QString Jpg = Folder + QStringLiteral("checker.jpg");
  ASSERT_TRUE(Checker.save(Jpg, "JPG", 95));
  TAddMediaJob Job;
  Job.Tag = 1;
  Job.FileName = Jpg;
  Job.ComposeSize = W->Editor->ComposeSize();
  Job.TileRatio = TPoint(W->TimeLine->StoryBoardRatioX(), W->TimeLine->StoryBoardRatioY());
  Job.FrameSize = TPoint(W->TimeLine->GetFrameWidth(), W->TimeLine->GetFrameHeight());
  ASSERT_GT(Job.ComposeSize.X, Job.FrameSize.X) << "the tile is larger than the storyboard's frame";
  auto Prepared = TAddMediaPreparer::Prepare(Job);
  ASSERT_TRUE(Prepared->Composed.Picture && !Prepared->Composed.Picture->Empty());
  // What the renderer makes of the whole picture.
  TBitmap32 Whole, Rendered;
  Whole.FromImage(QImage(Jpg));
  TProjectSplicer::ComposePreviewItem(Whole, Job.ComposeSize, Rendered);
  const TBitmap32& Tile = *Prepared->Composed.Picture;
  ASSERT_EQ(Tile.Width(), Rendered.Width());
  ASSERT_EQ(Tile.Height(), Rendered.Height());
  double Difference = 0;
  for (int y = 0; y < Tile.Height(); ++y)
    for (int x = 0; x < Tile.Width(); ++x)
      Difference += std::abs(qGray(Tile.Pixel(x, y)) - qGray(Rendered.Pixel(x, y)));
  EXPECT_LT(Difference / (Tile.Width() * Tile.Height()), 12.0) << "mean difference of the grey levels";
}

// Records queued before the run's first clip chose the ratio are prepared at the sizes it left, so
// their tiles need no renderer; the run's end composes no current tile again.
TEST_F(MainAddMedia, ARunKeepsTheTilesItComposedAhead) {
  TWatchdog Watchdog;
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  auto W = MakeWindow();
  TMainForm* Form = W.get();
  W->FAddMediaPreparer =
      std::make_unique<TAddMediaPreparer>(Form, [Form](uint64_t Serial) { Form->AddMediaPrepared(Serial); }, 1);
  const int32_t Count = 6;
  bool LastQueued = true;
  W->OnAddMediaStep = [&](const TNewFileRec&, bool After) {
    // Inside the step the renderer stands, so a stale tile is still queued here.
    if (After && NewFilesQueue.size() == 1) LastQueued = ThumbnailQueueIndexOf(Clips(*Form) - 1) >= 0;
  };
  W->AddFiles(QStringList(Count, Video));
  RunQueue(*W);
  W->OnAddMediaStep = nullptr;
  ASSERT_EQ(Clips(*W), Count);
  EXPECT_FALSE(LastQueued);
  RunAddMediaEventsUntil([] { return ThumbnailPicturesSettled(); });
  ThumbnailThreadPause();
  W->SetAutoRatio(true);
  EXPECT_EQ(ThumbnailQueueCount(), 0);
  W->SetAutoRatio();
  EXPECT_EQ(ThumbnailQueueCount(), Count);
  ThumbnailThreadResume();
  RunAddMediaEventsUntil([] { return ThumbnailPicturesSettled(); });
}

// Results that come out of order still make clips in queue order.
TEST_F(MainAddMedia, OutOfOrderResultsKeepQueueOrder) {
  TWatchdog Watchdog;
  const QString First = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Second = Picture("second.png", 32, 24);
  const QString Third = Picture("third.png", 32, 24);
  auto W = MakeWindow();
  TMainForm* Form = W.get();
  W->FAddMediaPreparer =
      std::make_unique<TAddMediaPreparer>(Form, [Form](uint64_t Serial) { Form->AddMediaPrepared(Serial); }, 3);
  std::atomic<int> LaterDone{0};
  W->FAddMediaPreparer->BeforePrepare = [&](const TAddMediaJob& J) {
    if (J.FileName != First) {
      ++LaterDone;
      LaterDone.notify_all();
      return;
    }
    // The first record waits until the two behind it have started.
    for (int Done = LaterDone.load(); Done < 2; Done = LaterDone.load()) LaterDone.wait(Done);
  };
  W->AddFiles({First, Second, Third});
  RunQueue(*W);
  ASSERT_EQ(Clips(*W), 3);
  EXPECT_EQ(ClipFile(*W, 0), QFileInfo(First).fileName());
  EXPECT_EQ(ClipFile(*W, 1), QStringLiteral("second.png"));
  EXPECT_EQ(ClipFile(*W, 2), QStringLiteral("third.png"));
}

// Closing while workers prepare joins them; nothing they post afterwards runs.
TEST_F(MainAddMedia, ClosingMidPreparationJoinsTheWorkers) {
  TWatchdog Watchdog;
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  std::atomic<int> Started{0}, Finished{0};
  {
    auto W = MakeWindow();
    W->AddFiles({});
    W->FAddMediaPreparer->BeforePrepare = [&](const TAddMediaJob&) {
      ++Started;
      // The preparation lasts until the close has begun: the close comes while it runs.
      while (!ProgramClosing.load()) std::this_thread::yield();
      ++Finished;
    };
    W->AddFiles({Video, Video, Video, Video});
    RunAddMediaEventsUntil([&] { return Started.load() > 0; });
    W->close();
    W.reset();
    EXPECT_EQ(Started.load(), Finished.load());
  }
  // Posted results of the closed window are dropped.
  QCoreApplication::processEvents();
  EXPECT_TRUE(NewFilesQueue.empty());
}

// Files that open further inputs, and files that would block, are refused without a hang.
TEST_F(MainAddMedia, PlaylistsAndFifosAreRefused) {
  TWatchdog Watchdog;
  const QString Segment = Folder + "segment.ts";
  ASSERT_EQ(::mkfifo(QFile::encodeName(Segment).constData(), 0600), 0);
  const QString Hls = Text("hls.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nsegment.ts\n#EXT-X-ENDLIST\n");
  const QString Concat = Text("list.mp4", "ffconcat version 1.0\nfile 'segment.ts'\n");
  const QString Pipe = Folder + "pipe.mp4";
  const QString PipePicture = Folder + "pipe.png";
  ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(PipePicture).constData(), 0600), 0);
  // Every open of the segment, however short, leaves an event here.
  const int Watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(Watch, 0);
  ASSERT_GE(::inotify_add_watch(Watch, QFile::encodeName(Segment).constData(), IN_OPEN), 0);
  const auto SegmentOpened = [Watch] {
    alignas(inotify_event) char Events[4096];
    return ::read(Watch, Events, sizeof Events) > 0;
  };
  auto W = MakeWindow();
  W->AddFiles({Hls, Concat, Pipe, PipePicture});
  const QStringList Texts = RunQueue(*W);
  const bool SegmentRead = SegmentOpened();
  // The watch sees an open: this test's own.
  const int Own = ::open(QFile::encodeName(Segment).constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(Own, 0);
  ::close(Own);
  EXPECT_TRUE(SegmentOpened());
  ::close(Watch);
  EXPECT_EQ(Texts, (QStringList{TMainForm::RefusedFileText(TxtMessageCannotAddVideo, Hls), TMainForm::RefusedFileText(TxtMessageCannotAddVideo, Concat),
                                TMainForm::RefusedFileText(TxtMessageCannotAddVideo, Pipe), TMainForm::RefusedFileText(TxtMessageCannotAddImage, PipePicture)}));
  EXPECT_FALSE(SegmentRead);
  EXPECT_EQ(Clips(*W), 0);
}

}  // namespace
