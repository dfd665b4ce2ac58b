// The main window's project commands, its close question, autosave and restore, the ratio, and the
// messages that open projects: the real window offscreen, media made by ffmpeg, message boxes and
// file dialogs answered by a script of modal actions.
#include <gtest/gtest.h>

#include <optional>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdio>
#include <thread>

#include "program/window/Main.h"
#include "controls/ImageButton.h"
#include "engine/timeline/TimeLineEx.h"
#include "program/app/MainProgram.h"
#include "Dialogs/DlgCustomRatio/DlgCustomRatio.h"
#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "engine/preview/Players.h"
#include "engine/effects/EffectsManager.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/MessageDialog.h"
#include "foundation/WorkerRuns.h"
#include "program/routines/LibMainForm.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/MainThread.h"
#include "platform/base/Messages.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxObject.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "services/tracking/TrackingSDK.h"
#include "support/ChildProcess.h"
#include "support/DesktopSupport.h"
#include "support/HttpTestServer.h"
#include "support/MediaFixtures.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace {

// Runs events until Done holds (the watchdog ends a test that waits for ever).
void RunUntil(const std::function<bool()>& Done) {
  while (!Done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void PumpEventsFor(int Ms) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString LastBackupFile() {
  TRegistry Reg;
  QString Name;
  if (OpenProgramRegKey(&Reg)) {
    Name = Reg.ReadString(QStringLiteral("LastBackupFile"));
    Reg.CloseKey();
  }
  return Name;
}

void SetLastBackupFile(const QString& Name) {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg)) {
    Reg.WriteString(QStringLiteral("LastBackupFile"), Name);
    Reg.CloseKey();
  }
}

// The usage events of a test, seen by a local server as the tracking gate: sent until Bodies.
class TTrackingGate {
public:
  explicit TTrackingGate(const QString& Folder) {
    TRegistry Reg;
    EXPECT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    Reg.WriteString(QStringLiteral("Tracking"), FServer.URL(QStringLiteral("t/")));
    TTrackingAPI::FinalSDK();
    EXPECT_TRUE(TTrackingAPI::InitSDK(QStringLiteral("TESSAR"), QStringLiteral("21.1"), QString(),
                                      Folder + QStringLiteral("Logs/TESSAR/"), QString()));
  }
  ~TTrackingGate() { Close(); }
  // Ends the sending and gives every request body received, one a line.
  QByteArray Bodies() {
    Close();
    QByteArray All;
    for (const auto& Request : FServer.Requests()) All += Request.Body + "\n";
    return All;
  }

private:
  void Close() {
    if (FClosed) return;
    FClosed = true;
    EXPECT_TRUE(TTrackingAPI::FinalSDK());
    TRegistry Reg;
    if (Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, false))
      Reg.DeleteValue(QStringLiteral("Tracking"));
  }
  TScopedNoProxy FNoProxy;
  TPatientTrackingTimeouts FTimeouts;
  THttpTestServer FServer;
  bool FClosed = false;
};

class MainProject : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    static int Counter = 0;
    Folder = TestRootDir() + QStringLiteral("mainproject-%1/").arg(++Counter);
    QDir().mkpath(Folder);
    TProjectSplicer::DelBkpFromRegisrty();
    Video = MediaFixture(QStringLiteral("gray.mp4"));
  }
  void TearDown() override {
    TProjectSplicer::DelBkpFromRegisrty();
    ProgramClosing = false;
  }
  std::unique_ptr<TMainForm> MakeWindow(const QStringList& Args = {}) {
    auto W = std::make_unique<TMainForm>();
    W->StartArguments = Args;
    W->resize(1200, 800);
    return W;
  }
  // One video clip; the project marked modified as an edit leaves it.
  static void AddVideoClip(TMainForm& W, const QString& File) {
    auto V = std::make_unique<TVideoItemFile>();
    ASSERT_TRUE(V->LoadFromFileVideo(File));
    ASSERT_GE(W.Editor->AddItem(std::move(V), false, true, -1, false, nullptr), 0);
    W.Editor->UpdateFromTimeLine();
    W.Editor->Modified = true;
  }
  // A shown window with one video clip in a fixed 16:9 project.
  std::unique_ptr<TMainForm> MakeWindowWithClip16x9() {
    auto W = MakeWindow();
    W->show();
    AddVideoClip(*W, Video);
    W->Editor->SetRatio(16, 9);
    W->Editor->SetAutoRatio(false);
    return W;
  }
  // A project file with one clip, written by a window of its own.
  QString MakeProject(const QString& Name) {
    auto W = MakeWindow();
    AddVideoClip(*W, Video);
    const QString File = Folder + Name;
    W->Editor->SaveProject(File, false, false);
    return File;
  }
  // A shown window that opened a project of two clips and Tracks video-layer tracks made in Folder +
  // Sub; nullptr when the project could not be made.
  std::unique_ptr<TMainForm> OpenVideoLayersProject(const QString& Sub, int32_t Tracks);
  QString Folder;
  QString Video;
};

// ---- Closing ----

TEST_F(MainProject, CloseAsksOnlyForAChangedProjectAndKeepsTheWindowWhenItMust) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    bool WithClip;
    bool Titled;         // saved under a ".prjsp" name first
    std::vector<TModalScript::TAction> Answers;
    int Questions;       // message boxes expected (the save-as dialog not counted)
    bool Closed;
  };
  const std::vector<TCase> Cases = {
      {"untouched empty", false, false, {}, 0, true},
      {"Cancel", true, false, {TModalScript::Cancel()}, 1, false},
      {"title-bar close of the box", true, false, {TModalScript::CloseBox()}, 1, false},
      {"No", true, false, {TModalScript::No()}, 1, true},
      {"Yes untitled, save-as cancelled", true, false, {TModalScript::Yes(), TModalScript::File(QString())}, 1, false},
      {"Yes on .prjsp", true, true, {TModalScript::Yes()}, 1, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto W = MakeWindow();
    W->show();
    QString Old;
    if (C.WithClip) AddVideoClip(*W, Video);
    if (C.Titled) {
      Old = Folder + QStringLiteral("old.prjsp");
      W->Editor->SaveProject(Old, false, false);
      W->Editor->Modified = true;
    }
    TModalScript Script(C.Answers);
    const bool Closed = W->close();
    int Boxes = 0;
    for (const QString& T : Script.Texts)
      if (T != QLatin1String("<file dialog>")) ++Boxes;
    EXPECT_EQ(Boxes, C.Questions);
    EXPECT_EQ(Closed, C.Closed);
    EXPECT_EQ(W->isVisible(), !C.Closed);
    if (!C.Closed) {
      EXPECT_TRUE(W->TimerPrjBakup->Enabled()) << "autosave re-armed";
      EXPECT_TRUE(W->Editor->Modified);
      EXPECT_EQ(W->Editor->Count(), 1);
    }
    if (C.Titled) {
      EXPECT_TRUE(QFileInfo(Folder + QStringLiteral("old.prjnsp")).isFile());
      EXPECT_TRUE(QFileInfo(Old).isFile()) << "the old file stays";
    }
    ProgramClosing = false;
  }
}

// Closing while the preview plays stops the players and returns.
TEST_F(MainProject, ClosingWhilePlayingReturns) {
  TWatchdog Watchdog;
  const QString File = MakeProject(QStringLiteral("playing.prjnsp"));
  auto W = MakeWindow();
  W->show();
  W->ProjectOpen(File);
  W->FFPlayersSeekThread(0, true, true);
  W->ButtonPlayClick();
  PumpEventsFor(300);
  EXPECT_TRUE(W->close());
  EXPECT_FALSE(W->FFPlayers->Playing());
  EXPECT_TRUE(ProgramClosing);
}

// A save that fails (its folder is a plain file) keeps the window and the autosave copy; the
// autosave timer runs again and its next tick writes the copy.
TEST_F(MainProject, AFailedSaveKeepsTheWindowAndTheAutosaveCopy) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  W->show();
  AddVideoClip(*W, Video);
  W->TimerPrjBakupTimer();
  // The copy is written behind the window; here it is awaited.
  W->Editor->WaitBackupWritten();
  const QString Copy = W->Editor->FileNameBkp();
  ASSERT_TRUE(QFileInfo(Copy).isFile());
  QFile Plain(Folder + QStringLiteral("plain"));
  ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
  Plain.close();
  TModalScript Script({TModalScript::Yes(), TModalScript::File(Folder + QStringLiteral("plain/x.prjnsp")),
                       TModalScript::Ok()});
  EXPECT_FALSE(W->close());
  ASSERT_EQ(Script.Texts.size(), 3);
  EXPECT_TRUE(Script.Texts[2].startsWith(TxtConvertFileSaveErrorNotSaved)) << Script.Texts[2].toStdString();
  EXPECT_TRUE(W->isVisible());
  EXPECT_TRUE(QFileInfo(Copy).isFile());
  EXPECT_TRUE(W->TimerPrjBakup->Enabled());
  // The next tick writes the copy again.
  QFile::remove(Copy);
  W->TimerPrjBakupTimer();
  // The copy is written behind the window; here it is awaited.
  W->Editor->WaitBackupWritten();
  EXPECT_TRUE(QFileInfo(W->Editor->FileNameBkp()).isFile());
}

// The project being left sends one usage event by how it came to be and what became of it; the
// close sends it too. Seen by a local server as the tracking gate.
TEST_F(MainProject, TheProjectLeftSendsItsUsageEvent) {
  TWatchdog Watchdog;
  TTrackingGate Gate(Folder);
  struct TRow {
    int32_t Kind;
    bool Video, Saved;
    const char* Event;  // nullptr: none
    const char* Value;
  };
  const std::vector<TRow> Rows = {
      {1, true, true, "FnNewProject", "SaveVideo"},   {1, false, true, "FnNewProject", "SaveProject"},
      {1, false, false, "FnNewProject", "Cancel"},    {2, true, false, "FnOpenProject", "SaveVideo"},
      {2, false, true, "FnOpenProject", "SaveProject"}, {2, false, false, "FnOpenProject", "Cancel"},
      {3, true, false, "FnFastVideo", "SaveVideo"},   {3, false, true, "FnFastVideo", "SaveProject"},
      {3, false, false, "FnFastVideo", "CancelProject"}, {0, true, true, nullptr, nullptr}};
  auto W = MakeWindow();
  for (const TRow& R : Rows) {
    W->fTrkTpPrj = R.Kind;
    W->fTrkVideoCreate = R.Video;
    W->fTrkPrjSave = R.Saved;
    W->SendProjectUsageEvent();
  }
  W->fTrkTpPrj = 3;
  W->fTrkVideoCreate = false;
  W->fTrkPrjSave = false;
  W->show();
  EXPECT_TRUE(W->close());
  const QByteArray All = Gate.Bodies();
  int Expected = 1;
  for (const TRow& R : Rows) {
    if (!R.Event) continue;
    ++Expected;
    const QByteArray Member = QStringLiteral("\"EventName\":\"%1\",\"Value1\":\"%2\"").arg(QLatin1String(R.Event), QLatin1String(R.Value)).toUtf8();
    EXPECT_TRUE(All.contains(Member)) << Member.toStdString();
  }
  EXPECT_EQ(All.count("\"EventName\":\"Fn"), Expected) << All.toStdString();
  EXPECT_EQ(All.count("\"EventName\":\"FnFastVideo\",\"Value1\":\"CancelProject\""), 2) << "one more by the close";
}

// The community pages open on the site's host; without one nothing opens.
TEST_F(MainProject, CommunityPagesOpenOnlyWithAHost) {
  TUrlCatcher Catcher({QStringLiteral("http"), QStringLiteral("https")});
  auto W = MakeWindow();
  auto OpenAll = [&] {
    W->MI_VKClick();
    W->MI_OdnoklClick();
    W->MI_YouTubeClick();
  };
  OpenAll();
  EXPECT_TRUE(Catcher.Urls.isEmpty());
  const QString Key = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup;
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(Key, true));
    Reg.WriteString(QStringLiteral("Site"), QStringLiteral("https://example.invalid/"));
  }
  OpenAll();
  {
    TRegistry Reg;
    if (Reg.OpenKey(Key, false)) Reg.DeleteValue(QStringLiteral("Site"));
  }
  ASSERT_EQ(Catcher.Urls.size(), 3);
  for (const QUrl& U : Catcher.Urls)
    EXPECT_EQ(U.query(), QStringLiteral("utm_source=socialmenu&utm_medium=social&utm_campaign=community"));
  EXPECT_TRUE(Catcher.Urls[0].path().endsWith(QStringLiteral("add-vk.php")));
  EXPECT_TRUE(Catcher.Urls[1].path().endsWith(QStringLiteral("add-ok.php")));
  EXPECT_TRUE(Catcher.Urls[2].path().endsWith(QStringLiteral("add-youtube.php")));
}

// A layer whose writer fails.
class TUnwritableLayer : public TPlxLayerBitmap {
  PLX_OBJECT_CLASS(TUnwritableLayer)

protected:
  void SaveNoteProp(TPlxXmlNote&, TPlxPacked*) override { throw Exception(QStringLiteral("no writer")); }
};

// The overlay layers cannot be written: the save stops with the message, the file as it was, and a
// close with Yes keeps the window.
TEST_F(MainProject, AnOverlayThatCannotBeWrittenStopsTheSave) {
  TWatchdog Watchdog;
  RegisterPlxClass<TUnwritableLayer>();
  const QString File = MakeProject(QStringLiteral("overlay.prjnsp"));
  auto W = MakeWindow();
  W->show();
  W->ProjectOpen(File);
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Before = F.readAll();
  F.close();
  TPlxView* View = W->PlxProjectView->View();
  if (View->Pages()->Count() == 0) TPlxPage::Create(View);
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  ASSERT_NE(Page, nullptr);
  TUnwritableLayer::Create(Page);
  W->Editor->Modified = true;
  {
    TModalScript Script({TModalScript::Ok()});
    EXPECT_FALSE(W->MenuItemFileSaveProjectClick(true));
    ASSERT_EQ(Script.Texts.size(), 1);
    EXPECT_TRUE(Script.Texts[0].startsWith(TxtConvertFileSaveErrorNotSaved));
  }
  {
    TModalScript Script({TModalScript::Yes(), TModalScript::Ok()});
    EXPECT_FALSE(W->close());
    EXPECT_EQ(Script.Texts.size(), 2);
  }
  EXPECT_TRUE(W->isVisible());
  EXPECT_FALSE(W->fTrkPrjSave);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), Before);
}

// ---- Opening ----

// The generator's project with overlay and video-layer tracks opens in the window with every track
// and each video layer bound to its picture layer in the canvas; saved by the window, it reopens so.
TEST_F(MainProject, AGeneratedProjectWithLayersOpensAndReopensAfterTheWindowsSave) {
  TWatchdog Watchdog;
  const TProjectShape Shape = TProjectShape::Small();
  ASSERT_GT(Shape.OverlayTracks, 0);
  ASSERT_GT(Shape.VideoLayerTracks, 0);
  const TGeneratedMedia Media = GenerateProjectMedia(Folder + QStringLiteral("media/"), Shape);
  ASSERT_TRUE(Media.Ok);
  const QString File = Folder + QStringLiteral("generated.prjnsp");
  {
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    GenerateProject(P, Media, Shape);
    P.SaveProject(File, false, true);
  }
  // Opens File in W; no message, every clip and track, each video layer bound to its picture layer.
  const auto OpenAndCheck = [&](TMainForm& W) {
    TModalScript Script({});
    W.ProjectOpen(File);
    EXPECT_EQ(Script.Texts, QStringList());
    EXPECT_EQ(W.Editor->Count(), Shape.Clips);
    EXPECT_EQ(W.TimeLine->LayerLayers().Count(), Shape.OverlayTracks);
    TlayersList& Video = W.TimeLine->LayerVideoLayers();
    EXPECT_EQ(Video.Count(), Shape.VideoLayerTracks);
    for (int32_t i = 0; i < Video.Count(); ++i) {
      TLayerTrack* T = Video.GetLayer(i);
      ASSERT_EQ(T->PlxCount(), 1);
      TPlxLayer* L = T->GetPlxLayerFromIndex(0);
      ASSERT_NE(L, nullptr);
      EXPECT_EQ(L->ID(), T->GetPlxIDFromIndex(0));
    }
  };
  {
    SCOPED_TRACE("generated");
    auto W = MakeWindow();
    W->show();
    OpenAndCheck(*W);
    if (HasFailure()) return;
    W->Editor->Modified = true;
    ASSERT_TRUE(W->MenuItemFileSaveProjectClick(true));
  }
  SCOPED_TRACE("saved by the window");
  auto W = MakeWindow();
  W->show();
  OpenAndCheck(*W);
}

// The open hands every clip's storyboard picture to the thumbnail renderer; each arrives on its own
// clip, also when another project is opened while the first one's pictures are still coming.
TEST_F(MainProject, EveryClipsPictureFollowsTheOpenOnItsOwnClip) {
  TWatchdog Watchdog;
  const TProjectShape Shape = TProjectShape::Small();
  const QString First = GenerateProjectFile(Folder + QStringLiteral("first/"), Shape, QStringLiteral("first.prjnsp"));
  ASSERT_FALSE(First.isEmpty());
  // The second project: one clip, the red video.
  const QString Second = Folder + QStringLiteral("second.prjnsp");
  {
    auto Maker = MakeWindow();
    AddVideoClip(*Maker, MediaFixture(QStringLiteral("red.mp4")));
    Maker->Editor->SaveProject(Second, false, false);
  }
  // A window's end marks the program closing; the next window starts afresh.
  ProgramClosing = false;
  auto W = MakeWindow();
  W->show();
  const auto PicturesDone = [] {
    RunUntil([] { return ThumbnailPicturesSettled(); });
  };
  TModalScript Script({});
  W->ProjectOpen(First);
  ASSERT_EQ(W->Editor->Count(), Shape.Clips);
  PicturesDone();
  TFrameList& Frames = W->TimeLineEx->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(Frames.GetFrame(i)->Bitmap32, nullptr);
    EXPECT_FALSE(Frames.GetFrame(i)->Bitmap32->Empty());
  }

  // The renderer held inside a picture of the first project while the second one opens.
  std::atomic<bool> Inside{false}, Go{false};
  ThumbnailRenderHook = [&](int32_t) {
    Inside = true;
    Go.wait(false);
  };
  W->ProjectOpen(First);
  RunUntil([&] { return Inside.load(); });
  W->ProjectOpen(Second);
  ASSERT_EQ(W->Editor->Count(), 1);
  Go = true;
  Go.notify_all();
  PicturesDone();
  ThumbnailRenderHook = nullptr;
  ASSERT_EQ(Frames.Count(), 1);
  const TBitmap32* Tile = Frames.GetFrame(0)->Bitmap32.get();
  ASSERT_TRUE(Tile && !Tile->Empty());
  const QColor Middle = QColor::fromRgba(Tile->Pixel(Tile->Width() / 2, Tile->Height() / 2));
  EXPECT_GT(Middle.red(), 150);
  EXPECT_LT(Middle.green(), 100);
  EXPECT_EQ(Script.Texts, QStringList());
}

// What the end of an open selects and what the window shows for it: the first clip alone selected,
// and the effects list, the tools and the storyboard's menu those of that clip, also on a window
// where another clip was selected before the open.
TEST_F(MainProject, TheOpenEndsWithTheFirstClipSelectedAndShown) {
  TWatchdog Watchdog;
  const QString File =
      GenerateProjectFile(Folder + QStringLiteral("sel/"), TProjectShape::ClipsOnly(6), QStringLiteral("sel.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  auto W = MakeWindow();
  W->show();
  TModalScript Script({});
  TTimeLineEx& TL = *W->TimeLineEx;
  TFrameList& Frames = TL.FrameList();
  for (const bool Again : {false, true}) {
    SCOPED_TRACE(Again ? "opened over a selected last clip" : "first open");
    W->ProjectOpen(File);
    ASSERT_EQ(Frames.Count(), 6);
    QList<int32_t> Selected;
    for (int32_t i = 0; i < Frames.Count(); ++i)
      if (Frames.GetFrame(i)->Select()) Selected << i;
    EXPECT_EQ(Selected, QList<int32_t>{0});
    EXPECT_EQ(TL.FrameIndex(), 0);
    // The effects list holds the first clip's chain (an edit there goes to the selected clip).
    EXPECT_EQ(W->ManagerEffects->FrameIndex(), 0);
    TVideoEffectsManager Own;
    Own.LoadFromString(Frames.GetFrame(0)->DataPointer->EffectsData, true, false);
    EXPECT_EQ(W->ManagerEffects->EffectsCount(), Own.EffectsCount());
    EXPECT_EQ(W->SpeedButtonToolsDelHint, QStringLiteral("Удалить выделенные клипы из проекта"));
    EXPECT_NE(TL.StoryboardPopupMenu(), nullptr);
    EXPECT_TRUE(W->SpeedButtonToolsDel->isEnabled());
    EXPECT_TRUE(W->SpeedButtonToolsRotate->isEnabled());
    EXPECT_FALSE(W->SpeedButtonUndo->isEnabled());
    // The user's selection of the last clip, as a click makes it, before the next open.
    TL.SelectFrame(5, true, true);
    ASSERT_EQ(W->ManagerEffects->FrameIndex(), 5);
  }
  EXPECT_EQ(Script.Texts, QStringList());
}

// What the preview paints once an open is under way: the first picture that is not blank is the
// opened project's first clip at the cursor (the clip's cut start, not the file's first frame), in
// either timeline mode, also right after the other project's picture was on screen; no picture of
// the project that went is painted again, and the picture stays the right one after the open's
// seeks and the view's later ticks.
TEST_F(MainProject, TheFirstPictureAfterAnOpenIsTheFirstClipsFrameAtTheCursor) {
  TWatchdog Watchdog;
  const QString Red = MediaFixture(QStringLiteral("red.mp4"));
  ASSERT_FALSE(Red.isEmpty());
  const QString Before = Folder + QStringLiteral("before.prjnsp");
  const QString Opened = Folder + QStringLiteral("opened.prjnsp");
  {
    auto Maker = MakeWindow();
    AddVideoClip(*Maker, Red);
    Maker->Editor->SaveProject(Before, false, false);
  }
  {
    // Two grey clips, the first cut to start at its picture 25 (1 s).
    auto Maker = MakeWindow();
    AddVideoClip(*Maker, Video);
    AddVideoClip(*Maker, Video);
    auto* First = dynamic_cast<TVideoItemFile*>(Maker->Editor->List.front().get());
    ASSERT_NE(First, nullptr);
    First->CutBegin = 1000;
    Maker->Editor->UpdateFromTimeLine();
    Maker->Editor->SaveProject(Opened, false, false);
  }
  // A window's end marks the program closing; the next window starts afresh.
  ProgramClosing = false;
  auto W = MakeWindow();
  W->show();
  TModalScript Script({});
  // The page's picture at each paint of the preview: its centre, or no colour when the page is blank.
  struct TPaints : QObject {
    TMainForm* Main = nullptr;
    std::vector<QColor> Centres;
    bool eventFilter(QObject* O, QEvent* E) override {
      if (E->type() == QEvent::Paint && O == Main->PlxProjectView) {
        TPlxView* View = Main->PlxProjectView->View();
        auto* Page = View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
        const TBitmap32* B = Page ? Page->Bitmap() : nullptr;
        const TColor32 C = B && B->Width() > 0 && B->Height() > 0 ? B->Pixel(B->Width() / 2, B->Height() / 2) : 0;
        Centres.push_back(C == 0 ? QColor() : QColor::fromRgba(C));
      }
      return false;
    }
  } Paints;
  Paints.Main = W.get();
  W->PlxProjectView->installEventFilter(&Paints);
  const auto IsRed = [](const QColor& C) { return C.isValid() && C.red() > 150 && C.green() < 100; };
  const auto GrayNumber = [](const QColor& C) { return C.isValid() ? int(std::lround(C.green() * 219.0 / 255.0 / 4.0)) : -1; };
  const auto FirstPicture = [&]() -> QColor {
    for (const QColor& C : Paints.Centres)
      if (C.isValid()) return C;
    return QColor();
  };
  for (const TTimeLineMode Mode : {tlmTimeLine, tlmStoryBoard}) {
    SCOPED_TRACE(Mode == tlmTimeLine ? "timeline" : "storyboard");
    W->TimeLineEx->SetMode(Mode);
    W->ProjectOpen(Before);
    RunUntil([&] { return !Paints.Centres.empty() && IsRed(Paints.Centres.back()); });
    Paints.Centres.clear();
    W->ProjectOpen(Opened);
    ASSERT_EQ(W->Editor->Count(), 2);
    RunUntil([&] { return FirstPicture().isValid(); });
    EXPECT_EQ(GrayNumber(FirstPicture()), 25);
    // The open's remaining steps and a few of the view's ticks.
    PumpEventsFor(400);
    for (const QColor& C : Paints.Centres) {
      EXPECT_FALSE(IsRed(C));
      if (C.isValid()) {
        EXPECT_EQ(GrayNumber(C), 25);
      }
    }
  }
  W->PlxProjectView->removeEventFilter(&Paints);
  EXPECT_EQ(Script.Texts, QStringList());
}

// The open shows its first clip before the command returns, in either timeline mode: the preview's
// main slot holds the first clip at its start, no seek or clip load is left waiting to land inside
// whatever comes next (a dialog), and the clip, opened at the frame size of now, is not sought again
// to the start it already shows.
TEST_F(MainProject, TheOpenShowsItsFirstClipBeforeItReturns) {
  TWatchdog Watchdog;
  const QString File =
      GenerateProjectFile(Folder + QStringLiteral("shown/"), TProjectShape::ClipsOnly(3), QStringLiteral("shown.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  auto W = MakeWindow();
  W->show();
  TModalScript Script({});
  for (const TTimeLineMode Mode : {tlmTimeLine, tlmStoryBoard}) {
    SCOPED_TRACE(Mode == tlmTimeLine ? "timeline" : "storyboard");
    W->TimeLineEx->SetMode(Mode);
    // The realign that the window's first show or the mode's new layout asks for runs before the
    // open: its seek is none of the open's.
    ASSERT_TRUE(WaitPreviewSettled(*W));
    TPlayers& P = *W->FFPlayers;
    const int32_t Seeks = P.SeekRuns();
    W->ProjectOpen(File);
    ASSERT_EQ(W->Editor->Count(), 3);
    EXPECT_FALSE(P.TimerSeekEnabled());
    EXPECT_FALSE(W->TimerLoadVideo->Enabled());
    EXPECT_FALSE(P.ForcedSeek.load());
    EXPECT_EQ(P.FilePlayIndex(), 0);
    ASSERT_NE(P.MainPlayerContext(), nullptr);
    EXPECT_EQ(P.MainPlayerContext()->IndexVideo(), 0);
    ASSERT_NE(P.MainPlayer(), nullptr);
    EXPECT_NE(P.MainPlayer()->PlayState(), psStop);
    EXPECT_EQ(P.MainPlayer()->CurrentPTS(), 0);
    EXPECT_EQ(P.SeekRuns(), Seeks);
    EXPECT_EQ(W->TimeLineEx->FrameIndex(), 0);
  }
  EXPECT_EQ(Script.Texts, QStringList());
}

// An overlay layer the user chose stays chosen through a re-layout of the preview (a resize, the
// window's own realign), whose seek lands inside the clip shown; a seek into another clip selects
// that clip.
TEST_F(MainProject, ARelayoutKeepsTheChosenOverlayLayer) {
  TWatchdog Watchdog;
  const TProjectShape Shape = TProjectShape::Small();
  const QString File = GenerateProjectFile(Folder + QStringLiteral("chosen/"), Shape, QStringLiteral("chosen.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  auto W = MakeWindow();
  W->show();
  TModalScript Script({});
  W->ProjectOpen(File);
  TTimeLineEx& TL = *W->TimeLineEx;
  TPlayers& P = *W->FFPlayers;
  ASSERT_EQ(P.FilePlayIndex(), 0);
  ASSERT_GE(TL.LayerLayers().Count(), 1);
  TL.DeselectAll(-1);
  TL.LayerLayers().GetLayer(0)->SetSelect(true);
  TL.LayerLayers().SetLastSelectIndex(0);
  const auto Settled = [&] { return !P.TimerSeekEnabled() && P.TimerSeekTag() == 0; };
  W->PlxProjectViewRealign();
  RunUntil(Settled);
  EXPECT_EQ(TL.LayerIndex(), 0);
  EXPECT_EQ(TL.FrameIndex(), -1);
  EXPECT_EQ(P.FilePlayIndex(), 0);
  // Into the middle of the third clip: that clip is selected and shown.
  const TVideoItem* Third = TL.FrameList().GetFrame(2)->DataPointer;
  W->FFPlayersSeek(Third->time_offset_us + int64_t(Third->Duration) * 500, false, true);
  RunUntil(Settled);
  EXPECT_EQ(TL.FrameIndex(), 2);
  EXPECT_EQ(P.FilePlayIndex(), 2);
  EXPECT_EQ(Script.Texts, QStringList());
}

std::unique_ptr<TMainForm> MainProject::OpenVideoLayersProject(const QString& Sub, int32_t Tracks) {
  TProjectShape Shape = TProjectShape::ClipsOnly(2);
  Shape.VideoLayerTracks = Tracks;
  const QString File = GenerateProjectFile(Folder + Sub, Shape, QStringLiteral("layers.prjnsp"));
  if (File.isEmpty()) return nullptr;
  auto W = MakeWindow();
  W->show();
  W->ProjectOpen(File);
  return W;
}

// While it lives, Hook is called after each read of an open's video-layer frames.
struct TLayerFrameReadHook {
  explicit TLayerFrameReadHook(std::function<void(const std::atomic<bool>&)> Hook) {
    SetVideoLayerFrameReadHook(std::move(Hook));
  }
  ~TLayerFrameReadHook() { SetVideoLayerFrameReadHook(nullptr); }
};

// Holds each read of the open's video-layer frames on a worker once it is made (Inside set), until
// Hold is cleared or the reads are cancelled; the window thread's own reads go on. Inside and Hold
// outlive the window (its close joins the reads).
std::function<void(const std::atomic<bool>&)> HoldLayerFrameReads(std::atomic<bool>& Inside, std::atomic<bool>& Hold) {
  return [&Inside, &Hold](const std::atomic<bool>& Cancelled) {
    if (IsMainThread()) return;
    Inside = true;
    while (Hold && !Cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
}

// The video layers' frames are read several at a time (an open reads them so): each layer takes the
// frame of its own file at its own cut start, as a read of that layer alone gives, past the first
// batch of reads too.
TEST_F(MainProject, EachVideoLayerTakesItsOwnFrame) {
  TWatchdog Watchdog;
  const int32_t Tracks = AllowedProcessorCount() + 3;
  TModalScript Script({});
  const auto W = OpenVideoLayersProject(QStringLiteral("vl/"), Tracks);
  ASSERT_TRUE(W);
  TlayersList& Lane = W->TimeLine->LayerVideoLayers();
  ASSERT_EQ(Lane.Count(), Tracks);
  W->UpdateVideoLayers();
  const auto Pixels = [](const TBitmap32& B) {
    return QByteArray(reinterpret_cast<const char*>(B.Bits()), qsizetype(B.Width()) * B.Height() * 4);
  };
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    SCOPED_TRACE(i);
    auto* Track = dynamic_cast<TVideoLayerTrack*>(Lane.GetLayer(i));
    ASSERT_NE(Track, nullptr);
    auto* Layer = dynamic_cast<TPlxLayerPicture*>(Track->GetPlxLayerFromIndex(0));
    ASSERT_TRUE(Layer && Layer->Image() && Layer->Image()->Bitmap());
    TBitmap32 Own;
    const TVideoLayerFrameRead Read = ReadVideoLayerFrame(Layer->Image()->FileName(), Layer->Image()->VideoCutBgn(),
                                                          Track->CropInfo, Track->EffectsData, Own, 1);
    ASSERT_TRUE(Read.Opened);
    ASSERT_FALSE(Own.Empty());
    const TBitmap32& Shown = *Layer->Image()->Bitmap();
    EXPECT_EQ(TPoint(Shown.Width(), Shown.Height()), TPoint(Own.Width(), Own.Height()));
    EXPECT_TRUE(Pixels(Shown) == Pixels(Own));
    EXPECT_EQ(Track->AudioStreamCount, Read.AudioStreamCount);
  }
  EXPECT_EQ(Script.Texts, QStringList());
}

// The threads of this process that read an open's video-layer frames.
int32_t LayerFrameThreads() {
  int32_t Count = 0;
  for (QDirIterator It(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot); It.hasNext();) {
    QFile Name(It.next() + QStringLiteral("/comm"));
    if (Name.open(QIODevice::ReadOnly) && Name.readAll().trimmed() == "LayerFrames") ++Count;
  }
  return Count;
}

QByteArray BitmapBytes(const TBitmap32* B) {
  if (!B || B->Empty()) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(B->Bits()), qsizetype(B->Width()) * B->Height() * 4);
}

// The window's open reads its video layers' frames behind it; a save, or an edit and its undo, right
// after the open waits for them: the model is then the one the open that reads them before it returns
// leaves (a video whose length the layer template lacks is read by the open itself, as the template it
// saves holds the length), each track's preview is the same, and the two saves are byte-identical.
TEST_F(MainProject, AnOpenWhoseLayerFramesComeLaterEndsAsTheOpenThatReadsThemFirst) {
  TWatchdog Watchdog;
  TProjectShape Shape = TProjectShape::Small();
  Shape.VideoLayerTracks = AllowedProcessorCount() + 2;
  const TGeneratedMedia Media = GenerateProjectMedia(Folder + QStringLiteral("media/"), Shape);
  ASSERT_TRUE(Media.Ok);
  std::atomic<int32_t> Reads{0};
  const TLayerFrameReadHook Counted([&](const std::atomic<bool>&) { ++Reads; });
  struct TAfterOpen {
    const char* Name;
    std::function<void(TMainForm&)> Act;
  };
  const TAfterOpen AfterOpen[] = {
      {"a save", [](TMainForm&) {}},
      {"an edit and its undo", [](TMainForm& W) {
         W.TimeLine->SelectFrame(0, false, false);
         W.SpeedButtonToolsDelClick();
         W.MenuItemUndoClick(nullptr);
       }},
  };
  for (const auto& [Lengths, After] : {std::pair{true, &AfterOpen[0]}, std::pair{false, &AfterOpen[0]},
                                       std::pair{true, &AfterOpen[1]}}) {
    SCOPED_TRACE(Lengths ? "the videos' lengths stored" : "the lengths left to the reads");
    SCOPED_TRACE(After->Name);
    const QString Name = (Lengths ? QStringLiteral("stored") : QStringLiteral("unknown")) + QString::number(After - AfterOpen);
    const QString File = Folder + Name + QStringLiteral(".prjnsp");
    {
      TStoryboardModel Board;
      TProjectSplicer P;
      P.StoryBoard = &Board;
      GenerateProject(P, Media, Shape);
      if (!Lengths) {
        QString T = P.LayersData();
        const qsizetype Before = T.size();
        T.remove(QRegularExpression(QStringLiteral(" Video(Duration|CutEnd)=\"\\d+\"")));
        ASSERT_LT(T.size(), Before);
        P.SetLayersData(T);
      }
      P.SaveProject(File, false, true);
    }
    struct TOpened {
      QStringList Model;
      QList<QByteArray> Previews;
      QByteArray Saved;
    } Opened[2];
    for (const bool Later : {false, true}) {
      SCOPED_TRACE(Later ? "frames read behind the open" : "frames read by the open");
      ProgramClosing = false;
      auto W = MakeWindow();
      W->show();
      W->VideoLayerFramesLater = Later;
      TModalScript Script({});
      Reads = 0;
      W->ProjectOpen(File);
      // What comes right after the open, then the save: each waits for the frames still being read.
      After->Act(*W);
      const QString Saved = Folder + Name + (Later ? QStringLiteral("-later.prjnsp") : QStringLiteral("-first.prjnsp"));
      W->Editor->SaveProject(Saved, false, true);
      EXPECT_FALSE(W->VideoLayerFramesPending());
      // Only the open behind which they are read passes the reads' hand-over.
      EXPECT_EQ(Reads.load(), Later && Lengths ? Shape.VideoLayerTracks : 0);
      TOpened& O = Opened[Later ? 1 : 0];
      O.Model = ProjectModel(*W->Editor);
      TlayersList& Lane = W->TimeLine->LayerVideoLayers();
      ASSERT_EQ(Lane.Count(), Shape.VideoLayerTracks);
      for (int32_t i = 0; i < Lane.Count(); ++i) {
        O.Previews << BitmapBytes(Lane.GetLayer(i)->BitmapPreview.get());
        EXPECT_FALSE(O.Previews.back().isEmpty());
      }
      QFile F(Saved);
      ASSERT_TRUE(F.open(QIODevice::ReadOnly));
      // The save names the overlay document's entry by a fresh GUID each time: the names are set aside,
      // and so are the numbers of the clips' work folders (counted through the process) with the
      // document text's length that they change.
      static const QRegularExpression Guid(QStringLiteral(
          "(?:[0-9a-f]\\x00){8}-\\x00(?:[0-9a-f]\\x00){4}-\\x00(?:[0-9a-f]\\x00){4}-\\x00(?:[0-9a-f]\\x00){4}-\\x00"
          "(?:[0-9a-f]\\x00){12}"));
      static const QRegularExpression WorkFolder(
          QStringLiteral("t\\x00e\\x00m\\x00p\\x00l\\x00a\\x00t\\x00e\\x00_\\x00(?:[0-9]\\x00)+"));
      static const QRegularExpression DocumentLength(QStringLiteral("[\\s\\S]{4}(?=<\\x00\\?\\x00x\\x00m\\x00l\\x00)"));
      O.Saved = QString::fromLatin1(F.readAll())
                    .replace(Guid, QStringLiteral("GUID"))
                    .replace(DocumentLength, QStringLiteral("SIZE"))
                    .replace(WorkFolder, QStringLiteral("template_N"))
                    .toLatin1();
      EXPECT_EQ(Script.Texts, QStringList());
    }
    // The models line by line.
    for (qsizetype i = 0; i < std::max(Opened[0].Model.size(), Opened[1].Model.size()); ++i)
      ASSERT_EQ(Opened[1].Model.value(i), Opened[0].Model.value(i)) << "line " << i;
    EXPECT_EQ(Opened[1].Previews, Opened[0].Previews);
    EXPECT_TRUE(Opened[1].Saved == Opened[0].Saved);
    EXPECT_FALSE(Opened[0].Saved.isEmpty());
  }
}

// A new open and a close while an open's video-layer frames are still being read: the reads end
// there with no thread of theirs left, and no late frame lands on the project opened after (its
// layers, with the same IDs, hold their own file's frame).
TEST_F(MainProject, ANewOpenOrACloseDuringTheLayerFramesDropsThem) {
  TWatchdog Watchdog;
  TProjectShape Shape = TProjectShape::ClipsOnly(2);
  Shape.VideoLayerTracks = 3;
  const QString First = GenerateProjectFile(Folder + QStringLiteral("first/"), Shape, QStringLiteral("first.prjnsp"));
  ASSERT_FALSE(First.isEmpty());
  // The second project: the same layers, each playing the red video.
  const QString Red = MediaFixture(QStringLiteral("red.mp4"));
  const QString Second = Folder + QStringLiteral("second.prjnsp");
  {
    const TGeneratedMedia Media = GenerateProjectMedia(Folder + QStringLiteral("second/media/"), Shape);
    ASSERT_TRUE(Media.Ok);
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    GenerateProject(P, Media, Shape);
    P.SaveProject(Second, false, true);
    // Its one video file shows red from here on.
    ASSERT_TRUE(QFile::remove(Media.Videos.first()));
    ASSERT_TRUE(QFile::copy(Red, Media.Videos.first()));
  }
  ProgramClosing = false;
  // Each read of the first project is held after it is made, until the reads are cancelled.
  std::atomic<bool> Inside{false}, Hold{true};
  std::optional<TLayerFrameReadHook> Held(std::in_place, HoldLayerFrameReads(Inside, Hold));
  auto W = MakeWindow();
  W->show();
  TModalScript Script({});
  W->ProjectOpen(First);
  RunUntil([&] { return Inside.load(); });
  ASSERT_TRUE(W->VideoLayerFramesPending());
  Hold = false;
  Held.reset();
  W->ProjectOpen(Second);
  RunUntil([&] { return !W->VideoLayerFramesPending(); });
  PumpEventsFor(200);
  TlayersList& Lane = W->TimeLine->LayerVideoLayers();
  ASSERT_EQ(Lane.Count(), Shape.VideoLayerTracks);
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    SCOPED_TRACE(i);
    auto* Track = dynamic_cast<TVideoLayerTrack*>(Lane.GetLayer(i));
    ASSERT_NE(Track, nullptr);
    auto* Layer = dynamic_cast<TPlxLayerPicture*>(Track->GetPlxLayerFromIndex(0));
    ASSERT_TRUE(Layer && Layer->Image());
    // The track's preview is made of its own file's frame.
    ASSERT_TRUE(Track->BitmapPreview);
    const TBitmap32& Shown = *Track->BitmapPreview;
    ASSERT_FALSE(Shown.Empty());
    const QColor Middle = QColor::fromRgba(Shown.Pixel(Shown.Width() / 2, Shown.Height() / 2));
    EXPECT_GT(Middle.red(), 150);
    EXPECT_LT(Middle.green(), 100);
  }

  // The close while the first project's reads are held.
  Inside = false;
  Hold = true;
  Held.emplace(HoldLayerFrameReads(Inside, Hold));
  W->ProjectOpen(First);
  RunUntil([&] { return Inside.load(); });
  ASSERT_TRUE(W->VideoLayerFramesPending());
  W->close();
  EXPECT_FALSE(W->VideoLayerFramesPending());
  EXPECT_EQ(LayerFrameThreads(), 0);
  W.reset();
  PumpEventsFor(100);
  EXPECT_EQ(Script.Texts, QStringList());
}

// A video-layer track chosen while the open's reads run waits for its own layer's read only: the
// reads held on the workers stay owed, and the one no worker had begun is done on the spot.
TEST_F(MainProject, ALayerTrackChosenDuringTheLayerFramesWaitsForItsOwnReadOnly) {
  TWatchdog Watchdog;
  const int32_t Tracks = AllowedProcessorCount() + 1;
  std::atomic<bool> Inside{false}, Hold{true};
  const TLayerFrameReadHook Held(HoldLayerFrameReads(Inside, Hold));
  TModalScript Script({});
  const auto W = OpenVideoLayersProject(QStringLiteral("held/"), Tracks);
  ASSERT_TRUE(W);
  TlayersList& Lane = W->TimeLine->LayerVideoLayers();
  ASSERT_EQ(Lane.Count(), Tracks);
  const auto LayerID = [&](int32_t i) { return Lane.GetLayer(i)->GetPlxLayerFromIndex(0)->ID(); };
  const int32_t Last = Lane.Count() - 1;
  ASSERT_TRUE(W->VideoLayerFramesPending(LayerID(Last)));
  W->TimeLineEx->SelectVideoLayer(Last);
  EXPECT_FALSE(W->VideoLayerFramesPending(LayerID(Last)));
  EXPECT_TRUE(W->VideoLayerFramesPending(LayerID(0)));
  Hold = false;
  W->WaitVideoLayerFrames();
  EXPECT_FALSE(W->VideoLayerFramesPending());
  EXPECT_EQ(Script.Texts, QStringList());
}

TEST_F(MainProject, TheCommandLineOpensTheFirstProjectArgument) {
  TWatchdog Watchdog;
  const QString Upper = MakeProject(QStringLiteral("X.PRJNSP"));
  const QString Lower = MakeProject(QStringLiteral("y.prjsp"));
  QFile Text(Folder + QStringLiteral("notes.txt"));
  ASSERT_TRUE(Text.open(QIODevice::WriteOnly));
  Text.close();
  auto W = MakeWindow({Text.fileName(), Upper, Lower});
  W->show();
  EXPECT_EQ(W->TimerStart->Tag, 2);
  RunUntil([&] { return !W->TimerStart->Enabled() && !W->FProjectBusy; });
  EXPECT_EQ(W->Editor->PrjFileName(), Upper);
  EXPECT_EQ(W->Editor->Count(), 1);
  EXPECT_EQ(W->fTrkTpPrj, 2);
  EXPECT_TRUE(W->isEnabled());
  EXPECT_EQ(ProgramOptions.FPathPrj, Folder);
}

// A truncated project: one message, an untitled project, the window usable, a save goes to save-as
// and the damaged file stays as it was.
TEST_F(MainProject, ADamagedProjectGivesOneMessageAndStaysUntouched) {
  TWatchdog Watchdog;
  const QString File = MakeProject(QStringLiteral("damaged.prjnsp"));
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadWrite));
  const QByteArray Bytes = F.readAll();
  ASSERT_TRUE(F.resize(Bytes.size() / 3));
  F.close();
  const QByteArray Damaged = [&] {
    QFile R(File);
    R.open(QIODevice::ReadOnly);
    return R.readAll();
  }();
  auto W = MakeWindow();
  W->show();
  {
    TModalScript Script({TModalScript::Ok()});
    W->ProjectOpen(File);
    PumpEventsFor(50);
    ASSERT_EQ(Script.Texts.size(), 1);
    EXPECT_EQ(Script.Texts[0], TxtToolsProjectFileDamaged);
  }
  EXPECT_TRUE(W->isEnabled());
  EXPECT_TRUE(W->Editor->PrjFileName().isEmpty());
  {
    TModalScript Script({TModalScript::File(QString())});
    W->MenuItemFileSaveProjectClick(true);
    ASSERT_EQ(Script.Texts.size(), 1);
    EXPECT_EQ(Script.Texts[0], QStringLiteral("<file dialog>"));
  }
  QFile R(File);
  ASSERT_TRUE(R.open(QIODevice::ReadOnly));
  EXPECT_EQ(R.readAll(), Damaged);
}

// A damaged project opened over one with clips, cut at a few points: the earlier clips are gone from
// the model and the timeline alike, and a clip added then is the project's only clip.
TEST_F(MainProject, ADamagedProjectOverAnOpenOneLeavesAnEmptyProject) {
  TWatchdog Watchdog;
  const QString Valid = Folder + QStringLiteral("three.prjnsp");
  const QString Damaged = Folder + QStringLiteral("three-damaged.prjnsp");
  {
    auto Maker = MakeWindow();
    for (int i = 0; i < 3; ++i) AddVideoClip(*Maker, Video);
    Maker->Editor->SaveProject(Valid, false, false);
  }
  for (const int Percent : {33, 66, 95}) {
    SCOPED_TRACE(testing::Message() << "cut at " << Percent << "%");
    QFile::remove(Damaged);
    ASSERT_TRUE(QFile::copy(Valid, Damaged));
    {
      QFile F(Damaged);
      ASSERT_TRUE(F.open(QIODevice::ReadWrite));
      ASSERT_TRUE(F.resize(F.size() * Percent / 100));
    }
    auto W = MakeWindow();
    W->show();
    {
      TModalScript Script({});
      W->ProjectOpen(Valid);
      EXPECT_EQ(Script.Texts, QStringList());
    }
    ASSERT_EQ(W->Editor->Count(), 3);
    ASSERT_EQ(W->TimeLine->FrameList().Count(), 3);
    EXPECT_TRUE(W->windowTitle().contains(QStringLiteral("three"))) << W->windowTitle().toStdString();
    {
      TModalScript Script({TModalScript::Ok()});
      W->ProjectOpen(Damaged);
      PumpEventsFor(50);
      EXPECT_EQ(Script.Texts, QStringList{TxtToolsProjectFileDamaged});
    }
    // The caption follows the untitled project the damaged load leaves, not the one open before.
    EXPECT_FALSE(W->windowTitle().contains(QStringLiteral("three"))) << W->windowTitle().toStdString();
    EXPECT_TRUE(W->windowTitle().contains(W->Editor->Name)) << W->windowTitle().toStdString();
    EXPECT_TRUE(W->isEnabled());
    EXPECT_EQ(W->Editor->Count(), 0);
    EXPECT_EQ(W->TimeLine->FrameList().Count(), 0);
    EXPECT_EQ(W->TimeLine->FrameIndex(), -1);
    AddVideoClip(*W, Video);
    EXPECT_EQ(W->Editor->Count(), 1);
    ASSERT_EQ(W->TimeLine->FrameList().Count(), 1);
    EXPECT_EQ(W->TimeLine->FrameList().GetFrame(0)->DataPointer, W->Editor->List.front().get());
  }
}

// A project a wizard hands over in memory opens without a question and keeps the project folder.
TEST_F(MainProject, AProjectFromMemoryOpensWithoutAQuestion) {
  TWatchdog Watchdog;
  auto Source = MakeWindow();
  AddVideoClip(*Source, Video);
  QBuffer Buffer;
  ASSERT_TRUE(Buffer.open(QIODevice::ReadWrite));
  Source->Editor->SaveProjectMemory(&Buffer, false);
  ASSERT_TRUE(Buffer.seek(0));
  auto W = MakeWindow();
  W->show();
  ProgramOptions.FPathPrj = Folder + QStringLiteral("kept/");
  TModalScript Script({});
  W->ProjectOpenFromStream(&Buffer);
  EXPECT_EQ(Script.Seen(), 0);
  EXPECT_EQ(W->Editor->Count(), 1);
  EXPECT_EQ(ProgramOptions.FPathPrj, Folder + QStringLiteral("kept/"));
  EXPECT_EQ(W->fTrkTpPrj, 2);
  EXPECT_TRUE(W->isEnabled());
  EXPECT_TRUE(W->TimerPrjBakup->Enabled());
}

// Yes on an untitled project, then Cancel in save-as: the open ends, the project stays.
TEST_F(MainProject, AnOpenEndsWhenTheSaveAsIsCancelled) {
  TWatchdog Watchdog;
  const QString Other = MakeProject(QStringLiteral("other.prjnsp"));
  auto W = MakeWindow();
  W->show();
  AddVideoClip(*W, Video);
  TModalScript Script({TModalScript::Yes(), TModalScript::File(QString())});
  W->OpenProjectFile(Other);
  EXPECT_EQ(Script.Texts.size(), 2);
  EXPECT_EQ(W->Editor->Count(), 1);
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_TRUE(W->Editor->PrjFileName().isEmpty());
}

// A recent project whose file is gone: the message, the current project kept.
TEST_F(MainProject, ARecentProjectThatIsGoneShowsTheMessage) {
  TWatchdog Watchdog;
  const QString Gone = MakeProject(QStringLiteral("gone.prjnsp"));
  const QString Kept = MakeProject(QStringLiteral("kept.prjnsp"));
  auto W = MakeWindow();
  W->show();
  W->ProjectOpen(Kept);
  W->Editor->SetPrjFileName(Gone);
  W->Editor->SetPrjFileName(Kept);
  QFile::remove(Gone);
  QAction Entry;
  Entry.setData(1);
  TModalScript Script({TModalScript::Ok()});
  W->MenuItemFileOpenRecentFilesLoadClick(&Entry);
  ASSERT_EQ(Script.Texts.size(), 1);
  EXPECT_EQ(Script.Texts[0], TxtMessageFileNotFoundMaybeDeleted);
  EXPECT_EQ(W->Editor->PrjFileName(), Kept);
  EXPECT_EQ(W->Editor->Count(), 1);
}

// Opening X.prjnsp with X.bkpsp beside it asks; Yes loads the copy as X's, the project folder is X's.
TEST_F(MainProject, AProjectWithACopyBesideItAsksForTheCopy) {
  TWatchdog Watchdog;
  const QString File = MakeProject(QStringLiteral("X.prjnsp"));
  QFile::copy(File, Folder + QStringLiteral("X.bkpsp"));
  auto W = MakeWindow();
  W->show();
  TModalScript Script({TModalScript::Yes()});
  W->OpenProjectFile(File);
  ASSERT_EQ(Script.Texts.size(), 1) << Script.Texts.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(Script.Texts[0], TxtClipRestoreProjectBackup);
  EXPECT_EQ(W->Editor->Count(), 1);
  EXPECT_EQ(W->Editor->PrjFileName(), File) << "a copy beside its project belongs to it";
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_EQ(ProgramOptions.FPathPrj, Folder);
}

// A message 1035 posted while a load runs is handled once, after it.
TEST_F(MainProject, ARecentRequestDuringALoadRunsAfterIt) {
  TWatchdog Watchdog;
  const QString First = MakeProject(QStringLiteral("first.prjnsp"));
  QFile::copy(First, Folder + QStringLiteral("first.bkpsp"));
  const QString Second = MakeProject(QStringLiteral("second.prjnsp"));
  auto W = MakeWindow();
  W->show();
  bool BusyAtQuestion = false;
  TModalScript Script({[&](QWidget* Box) {
    BusyAtQuestion = W->FProjectBusy;
    W->RecentProjectFileName = Second;
    PostMainWindowMessage(WM_USER + 11);
    TModalScript::No()(Box);
  }});
  W->OpenProjectFile(First);
  EXPECT_TRUE(BusyAtQuestion);
  EXPECT_EQ(W->Editor->PrjFileName(), First);
  RunUntil([&] { return W->Editor->PrjFileName() == Second && !W->FProjectBusy; });
  PumpEventsFor(200);
  EXPECT_EQ(Script.Seen(), 1);
  EXPECT_EQ(W->Editor->PrjFileName(), Second);
}

// A project argument while an autosave copy waits: the open first, then the restore question,
// never one inside the other.
TEST_F(MainProject, TheStartOpenAndTheRestoreQuestionDoNotNest) {
  TWatchdog Watchdog;
  const QString File = MakeProject(QStringLiteral("start.prjnsp"));
  const QString Copy = Folder + QStringLiteral("left.bkpsp");
  QFile::copy(File, Copy);
  SetLastBackupFile(Copy);
  auto W = MakeWindow({File});
  QString OpenAtQuestion;
  bool BusyAtQuestion = true;
  TModalScript Script({[&](QWidget* Box) {
    OpenAtQuestion = W->Editor->PrjFileName();
    BusyAtQuestion = W->FProjectBusy;
    TModalScript::No()(Box);
  }});
  W->show();
  RunUntil([&] { return Script.Seen() == 1 && !W->TimerLoadBkp->Enabled(); });
  EXPECT_EQ(Script.Texts[0], TxtClipRestoreNewProjectBackup);
  EXPECT_EQ(OpenAtQuestion, File);
  EXPECT_FALSE(BusyAtQuestion);
  EXPECT_FALSE(QFileInfo::exists(Copy)) << "No deletes the copy";
}

// ---- Missing media ----

// Clips whose files were moved stay offline; "Найти файл" from the clip's pop-up relinks the clip and
// the other one found beside the chosen file as one undo step (undone: offline again), and refuses a
// file of another kind with a message naming it. The export names the missing files and finds them.
TEST_F(MainProject, FindFileRelinksTheMissingClipsAsOneUndoStepAndTheExportOffersIt) {
  TWatchdog Watchdog;
  // Out of the project's folder, whose subfolders a load searches.
  const QString Away = MakeTestDir(QStringLiteral("relink-away"));
  QStringList Clips;
  {
    auto Maker = MakeWindow();
    for (const char* Name : {"a.mp4", "b.mp4"}) {
      Clips << Folder + QString::fromLatin1(Name);
      ASSERT_TRUE(QFile::copy(Video, Clips.back()));
      AddVideoClip(*Maker, Clips.back());
    }
    Maker->Editor->SaveProject(Folder + QStringLiteral("moved.prjnsp"), false, false);
  }
  for (const QString& C : Clips) ASSERT_TRUE(QFile::rename(C, Away + QFileInfo(C).fileName()));
  const QString Picture = Away + QStringLiteral("c.jpg");
  QImage(32, 24, QImage::Format_RGB32).save(Picture);
  auto W = MakeWindow();
  W->show();
  ShowFileNotFoundHook = [](QString&) { return mrIgnore; };
  OpenSharedProject(*W, Folder + QStringLiteral("moved.prjnsp"));
  ShowFileNotFoundHook = nullptr;
  ASSERT_EQ(W->Editor->Count(), 2);
  const auto Offline = [&] {
    int N = 0;
    for (const auto& V : W->Editor->List) N += V->Offline();
    return N;
  };
  EXPECT_EQ(Offline(), 2);
  W->TimeLine->SelectFrame(0, false, true);
  W->PopupMenuTimeLinePopup();
  QAction* Find = W->PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineFindFile"));
  ASSERT_NE(Find, nullptr);
  EXPECT_TRUE(Find->isVisible() && Find->isEnabled());

  QString Chosen = Picture;
  TMainForm::FindMissingFileHook = [&](const QString& Missing) {
    EXPECT_EQ(Missing, Clips[0]);
    return Chosen;
  };
  {
    TModalScript Script({TModalScript::Ok()});
    Find->trigger();
    PumpEventsFor(50);
    EXPECT_EQ(Script.Texts, QStringList{QString(TxtMessageRelinkWrongKind).replace(QStringLiteral("%s"), Picture)});
  }
  EXPECT_EQ(Offline(), 2);
  EXPECT_EQ(W->HistoryManager->Count(), 0);

  // The export: its message names both files; "Найти файл" relinks them and the export goes on.
  Chosen = Away + QStringLiteral("a.mp4");
  QString Named;
  int Others = 0;
  AnswerModalsDuring<QMessageBox>(
      [&] { W->ButtonConvertClick(); },
      [&](QMessageBox* Box) {
        Named = Box->text();
        Box->findChild<QPushButton*>(QStringLiteral("ButtonFind"))->click();
      },
      &Others);
  TMainForm::FindMissingFileHook = nullptr;
  for (const QString& C : Clips) EXPECT_TRUE(Named.contains(C)) << Named.toStdString();
  EXPECT_EQ(Others, 1) << "the export's window follows";
  EXPECT_EQ(Offline(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_EQ(static_cast<TVideoItemFile&>(*W->Editor->List[1]).VideoFile, Away + QStringLiteral("b.mp4"));
  W->SpeedButtonUndoClick();
  EXPECT_EQ(Offline(), 2);
}

// ---- Autosave and restore ----

// The argument that makes this test program a child that leaves an autosave copy and is killed.
const QString CrashChildArg = QStringLiteral("--tm-crash-child=");

// Run only as that child: the window with an untitled one-clip project at 4:3, the autosave tick,
// the copy's name on the output, then SIGKILL. The registry file is the parent's.
TEST_F(MainProject, ChildLeavesACopyAndIsKilled) {
  const QString RegistryFile = ChildArgument(CrashChildArg);
  if (RegistryFile.isEmpty()) GTEST_SKIP() << "run by the restore test as its child";
  TRegistry::SetFileName(RegistryFile);
  auto W = MakeWindow();
  W->show();
  AddVideoClip(*W, Video);
  W->CheckRatioMenuItem(rmi4x3);
  W->MI_RatioClick();
  W->TimerPrjBakupTimer();
  // The copy is written behind the window; here it is awaited.
  W->Editor->WaitBackupWritten();
  std::printf("COPY %s\n", qPrintable(W->Editor->FileNameBkp()));
  std::fflush(stdout);
  ::kill(::getpid(), SIGKILL);
}

TEST_F(MainProject, AnAutosaveCopyIsOfferedBackAtTheNextStart) {
  TWatchdog Watchdog;
  const TProgramRun Child =
      RunProgram(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=MainProject.ChildLeavesACopyAndIsKilled"), CrashChildArg + TRegistry::FileName()},
                 false);
  ASSERT_TRUE(Child.Started);
  EXPECT_EQ(Child.ExitCode, 128 + SIGKILL) << Child.Output.toStdString();
  const QString Copy = LastBackupFile();
  ASSERT_FALSE(Copy.isEmpty()) << Child.Output.toStdString();
  EXPECT_TRUE(Child.Output.contains(("COPY " + Copy).toUtf8()));
  ASSERT_TRUE(QFileInfo(Copy).isFile());
  {
    auto W = MakeWindow();
    TModalScript Script({TModalScript::Yes()});
    W->show();
    RunUntil([&] { return Script.Seen() == 1 && !W->TimerLoadBkp->Enabled() && !W->FProjectBusy; });
    EXPECT_EQ(Script.Texts[0], TxtClipRestoreNewProjectBackup);
    EXPECT_EQ(W->Editor->Count(), 1);
    EXPECT_EQ(W->Editor->Ratio(), TPoint(4, 3));
    EXPECT_TRUE(W->Editor->PrjFileName().isEmpty());
    EXPECT_TRUE(W->Editor->Modified);
  }
  // A missing copy is forgotten without a question.
  QFile::remove(Copy);
  {
    auto W = MakeWindow();
    TModalScript Script({});
    W->show();
    PumpEventsFor(300);
    EXPECT_EQ(Script.Seen(), 0);
    EXPECT_TRUE(LastBackupFile().isEmpty());
  }
}

// The arguments that make this test program an editor that a signal closes: its registry file, its
// project, the file it writes once the project is changed, and whether it writes its autosave copy
// before it says so.
const QString SignalChildArg = QStringLiteral("--tm-signal-child=");
const QString SignalProjectArg = QStringLiteral("--tm-signal-project=");
const QString SignalReadyArg = QStringLiteral("--tm-signal-ready=");
const QString SignalAutosaveArg = QStringLiteral("--tm-signal-autosave=");
const QString SignalQuestionArg = QStringLiteral("--tm-signal-question=");

// Run only as that child: the program as main() runs it, on the project; once it is open its clip is
// duplicated (a change the autosave copy must hold), then the parent is told and sends its signal.
// Asked to, the parent is told once a question is open instead (the restore question, the load's
// missing-file question).
TEST_F(MainProject, ChildIsClosedByASignal) {
  const QString RegistryFile = ChildArgument(SignalChildArg);
  if (RegistryFile.isEmpty()) GTEST_SKIP() << "run by the signal test as its child";
  TRegistry::SetFileName(RegistryFile);
  const QString Project = ChildArgument(SignalProjectArg);
  const QString Ready = ChildArgument(SignalReadyArg);
  const bool Autosave = ChildArgument(SignalAutosaveArg) == QLatin1String("1");
  const bool AtQuestion = ChildArgument(SignalQuestionArg) == QLatin1String("1");
  QTimer Poll;
  Poll.setInterval(20);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    TMainForm* W = MainForm;
    if (AtQuestion) {
      const QWidget* Question = QApplication::activeModalWidget();
      if (!Question || !Question->isVisible()) return;
      Poll.stop();
      WriteTestFile(Ready, "ready");
      return;
    }
    if (!W || !W->Editor || W->FProjectBusy || W->Editor->PrjFileName() != Project || W->Editor->Count() != 1) return;
    Poll.stop();
    W->TimeLine->SelectFrame(0, false, true);
    W->MenuItemEditDoubleClick(nullptr);
    if (Autosave) {
      W->TimerPrjBakupTimer();
      // The copy is written behind the window; here it is awaited.
      W->Editor->WaitBackupWritten();
    }
    WriteTestFile(Ready, "ready");
  });
  Poll.start();
  const int Result = ProgramRun(Project.isEmpty() ? QStringList() : QStringList{Project});
  std::fflush(nullptr);
  _exit(Result);
}

// Starts that child with the parent's registry, the project File ("" for none) and its ready file
// Ready, sends it Signal once it is ready (at a question: AtQuestion), and returns how it ended (-2
// when it ended before).
static int RunSignalChild(const QString& File, const QString& Ready, int Signal, bool Autosave,
                          bool AtQuestion = false) {
  QStringList Args{QStringLiteral("--gtest_filter=MainProject.ChildIsClosedByASignal"),
                   SignalChildArg + TRegistry::FileName(), SignalReadyArg + Ready,
                   SignalAutosaveArg + QString::number(Autosave ? 1 : 0),
                   SignalQuestionArg + QString::number(AtQuestion ? 1 : 0)};
  if (!File.isEmpty()) Args << SignalProjectArg + File;
  // The ready file's making and the child's end each wake the wait below.
  const int Made = ::inotify_init1(IN_CLOEXEC);
  if (Made < 0 || ::inotify_add_watch(Made, QFile::encodeName(QFileInfo(Ready).absolutePath()).constData(),
                                      IN_CREATE | IN_MOVED_TO) < 0)
    return -1;
  const pid_t Child = StartProgram(QCoreApplication::applicationFilePath(), Args);
  const int Ended = Child > 0 ? int(::syscall(SYS_pidfd_open, Child, 0)) : -1;
  if (Ended < 0) {
    ::close(Made);
    return -1;
  }
  bool ChildEnded = false;
  while (!QFileInfo::exists(Ready) && !ChildEnded) {
    pollfd Fds[2] = {{Made, POLLIN, 0}, {Ended, POLLIN, 0}};
    if (::poll(Fds, 2, -1) < 0 && errno != EINTR) break;
    if (Fds[0].revents & POLLIN) {
      alignas(inotify_event) char Events[4096];
      (void)::read(Made, Events, sizeof Events);
    }
    ChildEnded = Fds[1].revents & POLLIN;
  }
  ::close(Made);
  ::close(Ended);
  if (!QFileInfo::exists(Ready)) {
    int Status = 0;
    waitpid(Child, &Status, 0);
    return -2;
  }
  if (::kill(Child, Signal) != 0) return -1;
  return WaitProgram(Child);
}

// SIGTERM, SIGINT and SIGHUP close the editor with status 0 and its change in the autosave copy;
// after SIGKILL the copy of the last autosave stays. The next start offers the copy of the named
// project; "Нет" keeps it beside the project.
TEST_F(MainProject, ASignalClosesWithTheChangeInTheAutosaveCopyOfferedAtTheNextStart) {
  TWatchdog Watchdog;
  struct TRow {
    int Signal;
    int ExitCode;
  };
  for (const TRow R : {TRow{SIGTERM, 0}, TRow{SIGINT, 0}, TRow{SIGHUP, 0}, TRow{SIGKILL, 128 + SIGKILL}}) {
    SCOPED_TRACE(R.Signal);
    TProjectSplicer::DelBkpFromRegisrty();
    const QString File = MakeProject(QStringLiteral("signal%1.prjnsp").arg(R.Signal));
    const QString Ready = Folder + QStringLiteral("ready%1").arg(R.Signal);
    EXPECT_EQ(RunSignalChild(File, Ready, R.Signal, R.Signal == SIGKILL), R.ExitCode);
    const QString Copy = TProjectSplicer::BackupNameFor(File);
    EXPECT_EQ(LastBackupFile(), Copy);
    {
      TStoryboardModel Board;
      TProjectSplicer P;
      P.StoryBoard = &Board;
      P.LoadProject(Copy, nullptr);
      EXPECT_EQ(P.Count(), 2) << "the copy holds the duplicated clip";
    }
    auto W = MakeWindow();
    TModalScript Script({TModalScript::No()});
    W->show();
    RunUntil([&] { return Script.Seen() == 1 && !W->TimerLoadBkp->Enabled(); });
    EXPECT_EQ(Script.Texts.value(0), TxtClipRestoreProjectBackup);
    EXPECT_TRUE(QFileInfo::exists(Copy));
    EXPECT_TRUE(LastBackupFile().isEmpty());
  }
}

// After a crash the named project's autosave copy is restored at the next start ("Да"); Ctrl+S then
// writes it back into the project's own file without asking for a name, and the copy goes.
TEST_F(MainProject, ARestoredCopySavesBackIntoItsProject) {
  TWatchdog Watchdog;
  const QString File = MakeProject(QStringLiteral("restored.prjnsp"));
  const QString Ready = Folder + QStringLiteral("ready-restored");
  ASSERT_EQ(RunSignalChild(File, Ready, SIGKILL, true), 128 + SIGKILL);
  const QString Copy = TProjectSplicer::BackupNameFor(File);
  ASSERT_EQ(LastBackupFile(), Copy);
  auto W = MakeWindow();
  {
    TModalScript Script({TModalScript::Yes()});
    W->show();
    RunUntil([&] { return Script.Seen() == 1 && !W->TimerLoadBkp->Enabled() && !W->FProjectBusy; });
    EXPECT_EQ(Script.Texts.value(0), TxtClipRestoreProjectBackup);
  }
  ASSERT_EQ(W->Editor->Count(), 2);
  EXPECT_EQ(W->Editor->PrjFileName(), File);
  EXPECT_TRUE(W->Editor->Modified);
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  {
    // The first-save note may come once; a file dialog must not.
    TModalScript Script({TModalScript::Ok(), TModalScript::Ok()});
    QTest::keyClick(W.get(), Qt::Key_S, Qt::ControlModifier);
    RunUntil([&] { return !W->Editor->Modified && !W->FProjectBusy; });
    EXPECT_FALSE(Script.Texts.contains(QStringLiteral("<file dialog>"))) << Script.Texts.join(QStringLiteral(" | ")).toStdString();
  }
  EXPECT_EQ(W->Editor->PrjFileName(), File);
  EXPECT_FALSE(QFileInfo::exists(Copy));
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  P.LoadProject(File, nullptr);
  EXPECT_EQ(P.Count(), 2) << "the project file holds the restored change";
}

// A signal while the restore question is open dismisses it unanswered: the editor ends with status 0
// and the copy stays offered for the next start.
TEST_F(MainProject, ASignalDuringTheRestoreQuestionKeepsTheCopyOffered) {
  TWatchdog Watchdog;
  const QString Copy = Folder + QStringLiteral("waiting.bkpsp");
  ASSERT_TRUE(QFile::copy(MakeProject(QStringLiteral("waiting.prjnsp")), Copy));
  QFile::remove(Folder + QStringLiteral("waiting.prjnsp"));  // an untitled project's copy
  SetLastBackupFile(Copy);
  EXPECT_EQ(RunSignalChild(QString(), Folder + QStringLiteral("ready-question"), SIGTERM, false, true), 0);
  EXPECT_TRUE(QFileInfo::exists(Copy));
  EXPECT_EQ(LastBackupFile(), Copy);
}

// A signal while a load asks for a missing file: the load ends first (the question dismissed), then
// the editor closes with status 0, the project file as it was.
TEST_F(MainProject, ASignalDuringALoadsQuestionLetsTheLoadEnd) {
  TWatchdog Watchdog;
  const QString Media = Folder + QStringLiteral("gone.mp4");
  ASSERT_TRUE(QFile::copy(Video, Media));
  QString File;
  {
    auto Maker = MakeWindow();
    AddVideoClip(*Maker, Media);
    File = Folder + QStringLiteral("gone.prjnsp");
    Maker->Editor->SaveProject(File, false, false);
  }
  const QString Away = MakeTestDir(QStringLiteral("signal-away"));
  ASSERT_TRUE(QFile::rename(Media, Away + QStringLiteral("gone.mp4")));
  const QByteArray Before = ReadTestFile(File);
  EXPECT_EQ(RunSignalChild(File, Folder + QStringLiteral("ready-load"), SIGTERM, false, true), 0);
  EXPECT_EQ(ReadTestFile(File), Before);
}

TEST_F(MainProject, AutosaveWritesOnlyAChangedProjectThatIsNotPlaying) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  W->show();
  AddVideoClip(*W, Video);
  W->Editor->Modified = false;
  W->TimerPrjBakupTimer();
  // The copy is written behind the window; here it is awaited.
  W->Editor->WaitBackupWritten();
  EXPECT_TRUE(W->Editor->FileNameBkp().isEmpty());
  W->Editor->Modified = true;
  W->TimerPrjBakupTimer();
  // The copy is written behind the window; here it is awaited.
  W->Editor->WaitBackupWritten();
  EXPECT_TRUE(QFileInfo(W->Editor->FileNameBkp()).isFile());
  EXPECT_TRUE(W->TimerPrjBakup->Enabled());
  // A normal close leaves no copy.
  const QString Copy = W->Editor->FileNameBkp();
  TModalScript Script({TModalScript::No()});
  EXPECT_TRUE(W->close());
  EXPECT_FALSE(QFileInfo::exists(Copy));
}

// ---- The caption ----

// The caption is the project's name (the untitled project's own name when it has no file) with
// Qt's modified mark while changes are unsaved; the desktop adds the program's name, so the
// caption never names it.
TEST_F(MainProject, TheCaptionNamesTheProjectAndMarksUnsavedChanges) {
  TWatchdog Watchdog;
  QString File;
  {
    auto Maker = MakeWindow();
    for (int i = 0; i < 2; ++i) AddVideoClip(*Maker, Video);
    File = Folder + QStringLiteral("Отпуск.prjnsp");
    Maker->Editor->SaveProject(File, false, false);
  }
  const QString Damaged = Folder + QStringLiteral("damaged.prjnsp");
  ASSERT_TRUE(QFile::copy(File, Damaged));
  {
    QFile F(Damaged);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.resize(F.size() / 2));
  }
  auto W = MakeWindow();
  W->show();
  const auto DeleteFirstClip = [&] {
    W->TimeLine->SelectFrame(0, false, false);
    W->SpeedButtonToolsDelClick();
  };
  const QString Opened = QStringLiteral("Отпуск");
  struct TStep {
    const char* Name;
    std::function<void()> Act;
    bool Untitled;
    bool Modified;
  };
  const TStep Steps[] = {
      {"start", [] {}, true, false},
      {"open", [&] { W->ProjectOpen(File); }, false, false},
      {"edit", DeleteFirstClip, false, true},
      {"undo to the saved state", [&] { W->MenuItemUndoClick(nullptr); }, false, false},
      {"edit again", DeleteFirstClip, false, true},
      {"save", [&] { EXPECT_TRUE(W->MenuItemFileSaveProjectClick()); }, false, false},
      {"edit, then new without saving", [&] {
         DeleteFirstClip();
         TModalScript Script({TModalScript::No()});
         W->MI_NewProjectClick();
       }, true, false},
      {"open", [&] { W->ProjectOpen(File); }, false, false},
      {"damaged open", [&] {
         TModalScript Script({TModalScript::Ok()});
         W->ProjectOpen(Damaged);
       }, true, false},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Act();
    const QString Name = S.Untitled ? W->Editor->Name : Opened;
    EXPECT_FALSE(Name.isEmpty());
    EXPECT_EQ(W->Editor->PrjFileName().isEmpty(), S.Untitled);
    EXPECT_EQ(W->windowTitle(), Name + QStringLiteral("[*]"));
    EXPECT_EQ(W->isWindowModified(), S.Modified);
    EXPECT_EQ(W->windowHandle()->title(), Name + (S.Modified ? QStringLiteral("*") : QString()));
  }
}

// The save dialog of a project opens in the last project folder, else in the user's videos folder
// or home, never at the file-system root; it proposes the project's name there.
TEST_F(MainProject, TheSaveDialogOpensAtTheLastFolderElseTheVideosOrHome) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  const QString Videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  const QString Fallback = !Videos.isEmpty() && QFileInfo(Videos).isDir() ? Videos : QDir::homePath();
  struct TCase {
    QString Last;
    QString Opens;
  };
  for (const TCase& C : {TCase{Folder, Folder}, TCase{QString(), Fallback},
                         TCase{Folder + QStringLiteral("gone/"), Fallback}}) {
    SCOPED_TRACE(C.Last.toStdString());
    ProgramOptions.FPathPrj = C.Last;
    QString Opened, Proposed;
    WithModal<QFileDialog, int>(
        [&] {
          W->MenuItemFileSaveProjectAsClick();
          return 0;
        },
        [&](QFileDialog* D) {
          Opened = D->directory().absolutePath();
          Proposed = D->selectedFiles().value(0);
          D->reject();
        });
    EXPECT_EQ(QDir(Opened), QDir(C.Opens));
    EXPECT_NE(QDir(Opened), QDir::root());
    EXPECT_EQ(QFileInfo(Proposed).completeBaseName(), W->Editor->Name);
  }
}

// A name typed with quotes in the save dialog is the name the project is saved under, in the folder
// the dialog shows; an existing file of that name is replaced only after the question.
TEST_F(MainProject, ANameWithQuotesIsSavedAsTyped) {
  TWatchdog Watchdog;
  const QString Typed = QStringLiteral("Мой \"лучший\" проект");
  const QString Target = Folder + Typed + QStringLiteral(".prjnsp");
  // The file dialog gets the name typed and Enter; the replace question gets Replace, the first-save
  // note its OK.
  TModalScript::TAction Replace;
  int Dialogs = 0;
  auto Answer = [&](QWidget* Window) {
    auto* D = qobject_cast<QFileDialog*>(Window);
    // Back in the dialog after a kept file: the save is given up.
    if (D && ++Dialogs > 1) {
      if (D->result() != QDialog::Accepted) D->reject();
      return;
    }
    if (!D) {
      const auto* L = Window->findChild<QLabel*>(QStringLiteral("Message"));
      if (Replace && L && L->text().startsWith(QDir::toNativeSeparators(Target))) return Replace(Window);
      return TModalScript::Ok()(Window);
    }
    auto* Edit = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(Edit, nullptr);
    Edit->clear();
    // Typed key by key (the test library's own typing knows only Latin letters).
    for (const QChar C : Typed) {
      QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(C));
      QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(C));
      QApplication::sendEvent(Edit, &Press);
      QApplication::sendEvent(Edit, &Release);
    }
    ASSERT_EQ(Edit->text(), Typed);
    QTest::keyClick(Edit, Qt::Key_Return);
  };
  struct TCase {
    const char* Name;
    TModalScript::TAction Replace;  // the answer to the replace question, when it comes
    bool Saved;
  };
  for (const TCase& C : {TCase{"new", nullptr, true}, TCase{"kept", TModalScript::No(), false},
                         TCase{"replaced", TModalScript::Yes(), true}}) {
    SCOPED_TRACE(C.Name);
    // An untitled project each time: Ctrl+S asks for its name.
    auto W = MakeWindowWithClip16x9();
    ProgramOptions.FPathPrj = Folder;
    W->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
    if (QFileInfo::exists(Target)) {
      ASSERT_TRUE(WriteTestFile(Target, "old"));
    }
    Replace = C.Replace;
    Dialogs = 0;
    TModalScript Script({Answer, Answer, Answer, Answer});
    QTest::keyClick(W.get(), Qt::Key_S, Qt::ControlModifier);
    RunUntil([&] { return !W->FProjectBusy && !QApplication::activeModalWidget(); });
    EXPECT_TRUE(Script.Texts.contains(QStringLiteral("<file dialog>"))) << Script.Texts.join(QStringLiteral(" | ")).toStdString();
    if (C.Replace) {
      EXPECT_TRUE(Script.Texts.value(Script.Texts.indexOf(QStringLiteral("<file dialog>")) + 1)
                      .startsWith(QDir::toNativeSeparators(Target)))
          << Script.Texts.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(W->Editor->PrjFileName() == Target, C.Saved);
    EXPECT_EQ(ReadTestFile(Target) != QByteArray("old"), C.Saved);
    // Nothing else was written, here or where the quotes would have led.
    EXPECT_EQ(QDir(Folder).entryList({QStringLiteral("*.prjnsp")}, QDir::Files),
              QStringList{QFileInfo(Target).fileName()});
    EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("лучший.prjnsp")));
  }
}

// An empty project, whether new or reached by undoing every clip away, offers no clip tool and
// shows the logo instead of the last frame; undo is there only when the history has a step.
TEST_F(MainProject, AnEmptyProjectOffersNoClipToolAndShowsNoFrame) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    std::function<void(TMainForm&)> Empty;
    bool Redo;
  };
  const TCase Cases[] = {
      {"new project", [](TMainForm& W) {
         TModalScript Script({TModalScript::No()});
         W.MI_NewProjectClick();
       }, false},
      {"undone to empty", [](TMainForm& W) {
         W.MenuItemUndoClick(nullptr);
         W.MenuItemUndoClick(nullptr);
       }, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto W = MakeWindow();
    W->show();
    for (int i = 0; i < 2; ++i) {
      W->HistoryManager->AddRecord(thssrtStandard);
      AddVideoClip(*W, Video);
    }
    W->SetAutoRatio();
    W->TimeLine->SelectFrame(0, true, false);
    W->SpeedButtonsToolsTestEnable();
    ASSERT_TRUE(WaitFor([&] { return W->PlxProjectView->isVisible(); }));
    ASSERT_TRUE(W->SpeedButtonToolsDel->isEnabled());
    ASSERT_TRUE(W->SpeedButtonUndo->isEnabled());
    C.Empty(*W);
    PumpEventsFor(200);
    ASSERT_EQ(W->Editor->Count(), 0);
    EXPECT_FALSE(W->SpeedButtonUndo->isEnabled());
    EXPECT_EQ(W->SpeedButtonRedo->isEnabled(), C.Redo);
    for (QWidget* Tool : {static_cast<QWidget*>(W->SpeedButtonToolsDel), static_cast<QWidget*>(W->SpeedButtonToolsDivide),
                          static_cast<QWidget*>(W->SpeedButtonToolsCrop), static_cast<QWidget*>(W->SpeedButtonToolsRotate)})
      EXPECT_FALSE(Tool->isEnabled()) << Tool->objectName().toStdString();
    EXPECT_TRUE(W->ImageLogo->isVisible());
    EXPECT_FALSE(W->PlxProjectView->isVisible());
  }
}

// ---- New project and save ----

TEST_F(MainProject, NewProjectFollowsItsFirstClipAndSaveAsWritesTheCurrentFormat) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  W->show();
  AddVideoClip(*W, Video);
  W->Editor->SetRatio(16, 9);
  W->Editor->SetAutoRatio(false);
  {
    TModalScript Script({TModalScript::No()});
    W->MI_NewProjectClick();
    EXPECT_EQ(Script.Texts.value(0), TxtInfoProjectNotSavedSaveNow);
  }
  EXPECT_EQ(W->Editor->Count(), 0);
  EXPECT_EQ(W->Editor->Ratio(), TPoint(0, 0));
  EXPECT_TRUE(W->Editor->AutoRatio());
  EXPECT_TRUE(W->RatioMenuItems[rmiAuto]->isChecked());
  EXPECT_EQ(W->fTrkTpPrj, 1);
  EXPECT_TRUE(W->isEnabled());
  // A vertical first clip makes a vertical frame, not a pillarboxed wide one.
  AddVideoClip(*W, MakeMediaFile(QStringLiteral("vertical.mp4"), {"-f", "lavfi", "-i", "testsrc=size=180x320:rate=25",
                                                                   "-t", "1", "-pix_fmt", "yuv420p"}));
  W->SetAutoRatio();
  EXPECT_LT(W->FrameWidth(), W->FrameHeight());
  AddVideoClip(*W, Video);
  for (const char* Typed : {"plain", "old.prjsp"}) {
    SCOPED_TRACE(Typed);
    TModalScript Script({TModalScript::File(Folder + QLatin1String(Typed))});
    EXPECT_TRUE(W->MenuItemFileSaveProjectAsClick(true));
    EXPECT_EQ(QFileInfo(W->Editor->PrjFileName()).suffix(), QStringLiteral("prjnsp"));
    EXPECT_TRUE(QFileInfo(W->Editor->PrjFileName()).isFile());
    EXPECT_TRUE(W->fTrkPrjSave);
  }
  EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("old.prjsp")));
}

// ---- Ratio ----

TEST_F(MainProject, TheViewFitsItsPanel) {
  struct TRow {
    int Cw, Ch, A, B;
    QRect Expected;
  };
  for (const TRow& R : {TRow{1000, 450, 16, 9, QRect(100, 0, 800, 450)}, TRow{800, 800, 16, 9, QRect(0, 175, 800, 450)},
                        TRow{800, 450, 0, 9, QRect()}, TRow{800, 450, 16, 0, QRect()}}) {
    SCOPED_TRACE(testing::Message() << R.Cw << "x" << R.Ch << " " << R.A << ":" << R.B);
    EXPECT_EQ(TMainForm::FitViewRect(R.Cw, R.Ch, R.A, R.B), R.Expected);
  }
}

TEST_F(MainProject, TheDecidingClipAndTheFallback) {
  TWatchdog Watchdog;
  struct TRow {
    const char* Name;
    TVideoItemType Kind;
    TPoint Size;
    int32_t Turn;
    TPoint Expected;  // VideoWidth, VideoHeigth after SetAutoRatio
  };
  const std::vector<TRow> Rows = {
      {"video turned 90", tiVideo, TPoint(1920, 1080), 90, TPoint(1080, 1920)},
      {"video turned 270", tiVideo, TPoint(1920, 1080), 270, TPoint(1080, 1920)},
      {"photo decides", tiPhoto, TPoint(800, 600), 0, TPoint(800, 600)},
      {"photo 0 x 0", tiPhoto, TPoint(0, 0), 0, TPoint(720, 405)},
      {"photo 0 x 600", tiPhoto, TPoint(0, 600), 0, TPoint(720, 405)},
      {"photo 800 x 0", tiPhoto, TPoint(800, 0), 0, TPoint(720, 405)},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    auto W = MakeWindow();
    W->show();
    std::unique_ptr<TVideoItem> Clip = CreateVideoItem(R.Kind);
    if (R.Kind == tiVideo)
      Clip->VideoSize = TFloatPoint{float(R.Size.X), float(R.Size.Y)};
    else
      static_cast<TVideoItemPhoto*>(Clip.get())->PhotoSize = R.Size;
    if (R.Turn) Clip->SetAngleRotate(R.Turn);
    ASSERT_GE(W->Editor->AddItem(std::move(Clip), false, true, -1, false, nullptr), 0);
    W->Editor->UpdateFromTimeLine();
    W->Editor->SetRatio(0, 0);
    W->Editor->SetAutoRatio(true);
    W->SetAutoRatio();
    EXPECT_EQ(TPoint(W->VideoWidth(), W->VideoHeigth()), R.Expected);
    // Frame, view, players and page agree.
    EXPECT_EQ(W->FrameWidth(), W->PlxProjectView->width());
    EXPECT_EQ(W->FrameHeight(), W->PlxProjectView->height());
    EXPECT_EQ(W->FFPlayers->FrameWidth(), W->FrameWidth());
    EXPECT_EQ(W->FFPlayers->FrameHeight(), W->FrameHeight());
    const TFloatPoint Page = W->PlxProjectView->View()->Format()->Size();
    EXPECT_EQ(TPoint(int32_t(Page.X), int32_t(Page.Y)), TPoint(W->FrameWidth(), W->FrameHeight()));
  }
  // An empty storyboard: 720 x 405, the ratio unchanged.
  auto W = MakeWindow();
  W->Editor->SetRatio(0, 0);
  W->SetAutoRatio();
  EXPECT_EQ(TPoint(W->VideoWidth(), W->VideoHeigth()), TPoint(720, 405));
  EXPECT_EQ(W->Editor->Ratio(), TPoint(0, 0));
}

TEST_F(MainProject, ARatioCommandTakesASnapshotOnlyForAChange) {
  TWatchdog Watchdog;
  auto W = MakeWindowWithClip16x9();
  W->Editor->Modified = false;
  W->HistoryManager->Clear();
  W->CheckRatioMenuItem(rmi16x9);
  W->MI_RatioClick();
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  EXPECT_FALSE(W->Editor->Modified);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->CheckRatioMenuItem(rmiAuto);
  W->MI_RatioClick();
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_TRUE(W->Editor->AutoRatio());
  EXPECT_EQ(W->Editor->Ratio(), TPoint(320, 240));
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_FALSE(W->FProjectBusy);
  EXPECT_EQ(W->FrameWidth(), W->PlxProjectView->width());
  EXPECT_EQ(W->FrameHeight(), W->PlxProjectView->height());
}

TEST_F(MainProject, PanAndZoomRectanglesTakeTheFramesShape) {
  struct TRow {
    const char* Name;
    bool Start;
    double W, H, FW, FH;
    TFloatRect In, Expected;
  };
  const std::vector<TRow> Rows = {
      {"full start, 4:3 frame", true, 1920, 1080, 960, 720, {0, 0, 1, 1}, {0, 0, 0.75f, 1}},
      {"full end, 4:3 frame", false, 1920, 1080, 960, 720, {0, 0, 1, 1}, {0, 0, 0.75f, 1}},
      {"keeps its right edge", true, 1440, 1080, 1280, 720, {0.7f, 0, 0.95f, 0.25f}, {0.95f - 1.0f / 3, 0, 0.95f, 0.25f}},
      {"same shape stays", true, 1920, 1080, 1280, 720, {0.1f, 0.2f, 0.6f, 0.7f}, {0.1f, 0.2f, 0.6f, 0.7f}},
      {"no frame size: untouched", true, 1920, 1080, 0, 0, {0.1f, 0.2f, 0.6f, 0.7f}, {0.1f, 0.2f, 0.6f, 0.7f}},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFloatRect Rect = R.In;
    TMainForm::RefitPanZoomRect(Rect, R.Start, R.W, R.H, R.FW, R.FH);
    EXPECT_NEAR(Rect.Left, R.Expected.Left, 1e-5);
    EXPECT_NEAR(Rect.Top, R.Expected.Top, 1e-5);
    EXPECT_NEAR(Rect.Right, R.Expected.Right, 1e-5);
    EXPECT_NEAR(Rect.Bottom, R.Expected.Bottom, 1e-5);
  }
}

TEST_F(MainProject, ARatioChangeRefitsPanAndZoomAndRebuildsThePreviewsLater) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  W->show();
  AddVideoClip(*W, Video);
  AddVideoClip(*W, Video);
  TVideoItem* Custom = W->Editor->List[0].get();
  Custom->PanZoomInfo.Apply = true;
  Custom->PanZoomInfo.PresetIndex = 1;
  Custom->PanZoomInfo.RectBgn = TFloatRect{0, 0, 1, 1};
  Custom->PanZoomInfo.RectEnd = TFloatRect{0, 0, 1, 1};
  TVideoItem* Preset = W->Editor->List[1].get();
  Preset->PanZoomInfo.Apply = true;
  Preset->PanZoomInfo.PresetIndex = 2;
  Preset->PanZoomInfo.PresetName = QStringLiteral("Resources\\PanZoomPresets\\Horz\\NoSuchPreset.dat");
  W->Editor->SetRatio(16, 9);
  W->Editor->SetAutoRatio(false);
  W->CheckRatioMenuItem(rmi1x1);
  W->MI_RatioClick();
  // Every clip's blurred background is made for the new frame; custom rectangles take its shape
  // (a 4:3 picture in a square frame); a preset that is gone switches pan and zoom off.
  for (const auto& C : W->Editor->List) EXPECT_EQ(C->BlurInfo.OutRatio, TPoint(W->FrameWidth(), W->FrameHeight()));
  EXPECT_EQ(W->FrameWidth(), W->FrameHeight());
  EXPECT_NEAR(Custom->PanZoomInfo.RectBgn.Right - Custom->PanZoomInfo.RectBgn.Left, 0.75, 1e-5);
  EXPECT_NEAR(Custom->PanZoomInfo.RectBgn.Bottom - Custom->PanZoomInfo.RectBgn.Top, 1.0, 1e-5);
  EXPECT_FALSE(Preset->PanZoomInfo.Apply);
  // The command left the clips' previews to be made between events; they come out as the project's
  // own rebuild makes them, and a save never writes them before they are made.
  EXPECT_EQ(W->MiniPreviewsPending(), 2);
  RunUntil([&] { return W->MiniPreviewsPending() == 0; });
  std::vector<QByteArray> Later;
  for (const auto& C : W->Editor->List) {
    ASSERT_FALSE(C->PreviewMini().Empty());
    Later.push_back(QByteArray(reinterpret_cast<const char*>(C->PreviewMini().Bits()),
                               qsizetype(C->PreviewMini().Width()) * C->PreviewMini().Height() * 4));
  }
  W->Editor->UpdateMiniPreviewAll();
  for (size_t i = 0; i < Later.size(); ++i) {
    const TBitmap32& P = W->Editor->List[i]->PreviewMini();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(P.Bits()), qsizetype(P.Width()) * P.Height() * 4), Later[i]);
  }
  W->CheckRatioMenuItem(rmi16x9);
  W->MI_RatioClick();
  EXPECT_GT(W->MiniPreviewsPending(), 0);
  TModalScript Script({TModalScript::File(Folder + QStringLiteral("ratio.prjnsp"))});
  EXPECT_TRUE(W->MenuItemFileSaveProjectAsClick());
  EXPECT_EQ(W->MiniPreviewsPending(), 0);
  // Another project drops what was left.
  W->CheckRatioMenuItem(rmi4x3);
  W->MI_RatioClick();
  W->Editor->Modified = false;
  W->MI_NewProjectClick(false);
  EXPECT_EQ(W->MiniPreviewsPending(), 0);
}

TEST_F(MainProject, TheCustomRatioDialogKeepsTheShapeWithinLimits) {
  struct TShape {
    int W, H, EW, EH;
    bool Corrected;
  };
  for (const TShape& R : {TShape{1000, 50, 500, 50, true}, TShape{3000, 200, 2000, 200, true},
                          TShape{50, 1000, 50, 500, true}, TShape{3840, 100, 1000, 100, true},
                          TShape{100, 3840, 100, 1000, true}, TShape{1920, 1080, 1920, 1080, false},
                          TShape{1, 10, 1, 10, false}}) {
    SCOPED_TRACE(testing::Message() << R.W << "x" << R.H);
    int W = R.W, H = R.H;
    EXPECT_EQ(TFormCustomRatio::CorrectShape(W, H), R.Corrected);
    EXPECT_EQ(TPoint(W, H), TPoint(R.EW, R.EH));
  }
  struct TLabel {
    int W, H;
    const char* Text;
  };
  for (const TLabel& R : {TLabel{1920, 1080, "16:9"}, TLabel{1, 1, "1:1"}, TLabel{0, 1080, "?:1080"},
                          TLabel{800, 0, "800:?"}, TLabel{800, 640, "5:4"}})
    EXPECT_EQ(TFormCustomRatio::RatioText(R.W, R.H), QString::fromUtf8(R.Text));

  // An extreme shape is told, corrected, and the dialog stays open; the spin arrows never go below 1.
  TWatchdog Watchdog;
  TFormCustomRatio Dialog;
  Dialog.sDecimalSpinEditWidth->setValue(1000);
  Dialog.sDecimalSpinEditHeight->setValue(50);
  TModalScript Script({TModalScript::Ok()});
  Dialog.show();
  Dialog.ButtonSaveClick();
  EXPECT_TRUE(Dialog.isVisible());
  EXPECT_EQ(Dialog.result(), 0);
  EXPECT_EQ(Script.Texts, QStringList{QStringLiteral("Недопустимые пропорции. Значения будут изменены.")});
  EXPECT_EQ(Dialog.sDecimalSpinEditWidth->value(), 500);
  EXPECT_EQ(Dialog.sDecimalSpinEditHeight->value(), 50);
  Dialog.sDecimalSpinEditWidth->setValue(1);
  Dialog.sDecimalSpinEditWidth->stepBy(-1);
  EXPECT_EQ(Dialog.sDecimalSpinEditWidth->value(), 1);
  Dialog.sDecimalSpinEditWidth->setValue(0);
  Dialog.sDecimalSpinEditWidth->stepBy(1);
  EXPECT_EQ(Dialog.sDecimalSpinEditWidth->value(), 1);
  Dialog.close();
}

TEST_F(MainProject, TheCustomItemAsksForTheRatioAndAppliesIt) {
  TWatchdog Watchdog;
  auto W = MakeWindowWithClip16x9();
  struct TRow {
    const char* Name;
    bool Accept;
    TPoint Start;     // the dialog's values when it opens
    TPoint Expected;  // the project's ratio afterwards
  };
  // A preset ratio opens the dialog with 800 x 640; a custom one with its own values; Cancel
  // changes nothing.
  for (const TRow& R : {TRow{"preset, accepted", true, TPoint(800, 640), TPoint(1000, 640)},
                        TRow{"custom, cancelled", false, TPoint(1000, 640), TPoint(1000, 640)}}) {
    SCOPED_TRACE(R.Name);
    TPoint Seen;
    WithModal<TFormCustomRatio, int>(
        [&] {
          W->RatioMenuItems[rmiXxY]->trigger();
          return 0;
        },
        [&](TFormCustomRatio* D) {
          Seen = TPoint(D->sDecimalSpinEditWidth->value(), D->sDecimalSpinEditHeight->value());
          D->sDecimalSpinEditWidth->setValue(1000);
          if (R.Accept)
            D->ButtonSave->click();
          else
            D->ButtonCancel->click();
        });
    EXPECT_EQ(Seen, R.Start);
    EXPECT_EQ(W->Editor->Ratio(), R.Expected);
    EXPECT_FALSE(W->Editor->AutoRatio());
    EXPECT_TRUE(W->RatioMenuItems[rmiXxY]->isChecked());
    EXPECT_LE(std::abs(W->FrameWidth() * 640 - W->FrameHeight() * 1000), 1000);
  }
}

// A wizard of the test: OK or Cancel on a page, with or without "save at once"; its project one
// video clip.
class TFakeWizard : public TMainForm::IProjectWizard {
public:
  // Seen: the application's title and whether the main window was enabled while it was shown.
  TFakeWizard(bool Accept, bool SaveAtOnce, int32_t Page, QString Video, QString& SeenTitle, bool& SeenEnabled)
      : FAccept(Accept), FSave(SaveAtOnce), FPage(Page), FVideo(std::move(Video)) {
    FWindow.setWindowTitle(QStringLiteral("Fake wizard"));
    QTimer::singleShot(0, &FWindow, [this, &SeenTitle, &SeenEnabled] {
      SeenTitle = QGuiApplication::applicationDisplayName();
      SeenEnabled = MainForm && MainForm->isEnabled();
      FWindow.done(FAccept ? QDialog::Accepted : QDialog::Rejected);
    });
  }
  QDialog* Window() override { return &FWindow; }
  void GenerateProject(TMainForm& Main) override {
    auto V = std::make_unique<TVideoItemFile>();
    ASSERT_TRUE(V->LoadFromFileVideo(FVideo));
    ASSERT_GE(Main.Editor->AddItem(std::move(V), false, true, -1, false, nullptr), 0);
  }
  bool SaveAtOnce() const override { return FSave; }
  int32_t PageIndex() const override { return FPage; }

private:
  QDialog FWindow;
  bool FAccept, FSave;
  int32_t FPage;
  QString FVideo;
};

TEST_F(MainProject, ThePostcardWizardBuildsItsProjectAndTellsHowItEnded) {
  TWatchdog Watchdog;
  TTrackingGate Gate(Folder);
  auto W = MakeWindow();
  W->show();
  struct TRow {
    bool Accept, Save;
    int32_t Page;
    int Clips, VideoCommands;
  };
  const std::vector<TRow> Rows = {{true, true, 0, 1, 1}, {true, false, 1, 1, 0}, {false, false, 2, 0, 0}};
  const QString Title = QGuiApplication::applicationDisplayName();
  for (const TRow& R : Rows) {
    int VideoCommands = 0;
    W->SaveVideoCommand = [&] { ++VideoCommands; };
    QString SeenTitle;
    bool SeenEnabled = true;
    TMainForm::WizardFactory.Register(TMainForm::wkPostcard, [&]() -> std::unique_ptr<TMainForm::IProjectWizard> {
      return std::make_unique<TFakeWizard>(R.Accept, R.Save, R.Page, Video, SeenTitle, SeenEnabled);
    });
    W->Editor->Modified = false;
    W->NewWizardPostcard(QStringLiteral("Menu"));
    EXPECT_EQ(SeenTitle, QStringLiteral("Fake wizard"));
    EXPECT_FALSE(SeenEnabled);
    EXPECT_EQ(W->Editor->Count(), R.Clips);
    EXPECT_EQ(VideoCommands, R.VideoCommands);
    EXPECT_EQ(W->fTrkTpPrj, 0);
    EXPECT_TRUE(W->isEnabled());
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), Title);
  }
  // Without a wizard the menu item is greyed, and the command, run all the same, asks nothing and
  // keeps the changed project as it is.
  TMainForm::WizardFactory.Clear();
  W->Editor->Modified = true;
  const int32_t Clips = W->Editor->Count();
  EXPECT_EQ(ModalWindowsDuring([&] { W->NewWizardPostcard(QStringLiteral("Menu")); }), 0);
  EXPECT_EQ(ModalWindowsDuring([&] { W->NewWizardProject(); }), 0);
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_EQ(W->Editor->Count(), Clips);
  // Each kind's commands follow its own wizard: none, only the slideshow's, only the postcard's.
  struct TKinds {
    bool Slideshow, Postcard;
  };
  QString SeenTitle;
  bool SeenEnabled = true;
  for (const TKinds K : {TKinds{false, false}, TKinds{true, false}, TKinds{false, true}}) {
    TMainForm::WizardFactory.Clear();
    if (K.Slideshow) TMainForm::RegisterProjectWizards();
    if (K.Postcard)
      TMainForm::WizardFactory.Register(TMainForm::wkPostcard, [&]() -> std::unique_ptr<TMainForm::IProjectWizard> {
        return std::make_unique<TFakeWizard>(false, false, 0, Video, SeenTitle, SeenEnabled);
      });
    for (const auto& [Name, Slideshow] : {std::pair{"ItemNewWizardPostcard", false}, std::pair{"ItemNewWizardProject", true},
                                          std::pair{"MI_VideoCardNew", false}}) {
      QAction* Item = W->MenuItem(QString::fromLatin1(Name));
      ASSERT_NE(Item, nullptr) << Name;
      W->ApplyCommandAvailability(qobject_cast<QMenu*>(Item->parent()));
      EXPECT_EQ(Item->isEnabled(), Slideshow ? K.Slideshow : K.Postcard) << Name;
    }
  }
  TMainForm::WizardFactory.Clear();
  TMainForm::RegisterProjectWizards();
  const QByteArray All = Gate.Bodies();
  EXPECT_EQ(All.count("\"EventName\":\"FnNewVC\",\"Value1\":\"Menu\""), 3) << All.toStdString();
  for (const char* Member : {"\"EventName\":\"FnNewVCExit\",\"Value1\":\"Save\"",
                             "\"EventName\":\"FnNewVCExit\",\"Value1\":\"Edit\"",
                             "\"EventName\":\"FnNewVCExit\",\"Value1\":\"Cancel\",\"Value2\":\"3\""})
    EXPECT_TRUE(All.contains(Member)) << Member << "\n" << All.toStdString();
}

TEST_F(MainProject, ResettingATurnTakesASnapshotOnlyForATurnedClip) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  W->show();
  AddVideoClip(*W, Video);
  TVideoItem* Clip = W->Editor->List[0].get();
  Clip->SetAngleRotate(90);
  W->Editor->SetRatio(0, 0);
  W->Editor->SetAutoRatio(true);
  W->SetAutoRatio();
  ASSERT_EQ(W->Editor->Ratio(), TPoint(240, 320));
  W->HistoryManager->Clear();
  W->TimeLine->SelectFrame(0, false, true);
  W->MI_RotateResetClick();
  EXPECT_EQ(Clip->GetAngleRotate(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  // The automatic ratio follows the clip's own shape again.
  EXPECT_EQ(W->Editor->Ratio(), TPoint(320, 240));
  W->MI_RotateResetClick();
  EXPECT_EQ(W->HistoryManager->Count(), 1);
}

// ---- Messages ----

TEST_F(MainProject, DropsOpenAProjectOrHandOnMedia) {
  TWatchdog Watchdog;
  const QString Project = MakeProject(QStringLiteral("dropped.prjnsp"));
  const QString Media = Folder + QStringLiteral("media/");
  QDir().mkpath(Media + QStringLiteral("sub"));
  QFile::copy(Video, Media + QStringLiteral("sub/b.mp4"));
  QFile::copy(Video, Media + QStringLiteral("a.mp4"));
  QImage(8, 8, QImage::Format_RGB32).save(Media + QStringLiteral("p.png"));
  QFile::copy(MediaFixture(QStringLiteral("audio.m4a")), Media + QStringLiteral("song.m4a"));
  QFile Text(Folder + QStringLiteral("notes.txt"));
  ASSERT_TRUE(Text.open(QIODevice::WriteOnly));
  Text.close();
  auto W = MakeWindow();
  W->show();
  W->DropFiles({Media});
  EXPECT_EQ(W->LastAddedFiles,
            QStringList({Media + QStringLiteral("a.mp4"), Media + QStringLiteral("sub/b.mp4"), Media + QStringLiteral("p.png")}));
  W->LastAddedFiles.clear();
  W->DropFiles({Text.fileName(), Folder + QStringLiteral("missing.mp4")});
  EXPECT_TRUE(W->LastAddedFiles.isEmpty());
  EXPECT_EQ(W->LastRejectedDropName, QStringLiteral("notes.txt"));
  W->DropFiles({Media + QStringLiteral("a.mp4"), Project, Media + QStringLiteral("p.png")});
  EXPECT_TRUE(W->LastAddedFiles.isEmpty());
  EXPECT_EQ(W->Editor->PrjFileName(), Project);
}

// Requests of another instance: an existing project opens; other texts and names are ignored.
TEST_F(MainProject, RequestsOfAnotherInstanceOpenOnlyExistingProjects) {
  TWatchdog Watchdog;
  const QString Project = MakeProject(QStringLiteral("requested.prjnsp"));
  auto W = MakeWindow();
  W->show();
  QFile Text(Folder + QStringLiteral("notes.txt"));
  ASSERT_TRUE(Text.open(QIODevice::WriteOnly));
  Text.close();
  for (const QString& Name : {Text.fileName(), Folder + QStringLiteral("missing.prjnsp")}) {
    std::atomic<int> Taken{-1};
    std::thread Client([&] { Taken = TMainForm::OfferProjectToRunningInstance(Name, 10000) ? 1 : 0; });
    RunUntil([&] { return Taken >= 0; });
    Client.join();
    PumpEventsFor(100);
    EXPECT_EQ(Taken, 1);
    EXPECT_TRUE(W->Editor->PrjFileName().isEmpty());
  }
  std::atomic<int> Taken{-1};
  std::thread Client([&] { Taken = TMainForm::OfferProjectToRunningInstance(Project, 10000) ? 1 : 0; });
  RunUntil([&] { return Taken >= 0; });
  Client.join();
  EXPECT_EQ(Taken, 1);
  RunUntil([&] { return W->Editor->PrjFileName() == Project; });
  EXPECT_EQ(W->ReadMailslotMessage(), QString());
}

// The argument naming the runtime folder of the editor a second start hands its project to.
const QString SecondStartArg = QStringLiteral("--tm-second-start-runtime=");

// Run only as the child of the test below: the program's start routine with a project argument.
TEST_F(MainProject, SecondStartHandsItsProjectOver) {
  const QString Runtime = ChildArgument(SecondStartArg);
  if (Runtime.isEmpty()) GTEST_SKIP() << "run by the hand-over test as its child";
  TWatchdog Watchdog;
  qputenv("XDG_RUNTIME_DIR", Runtime.toLocal8Bit());
  const int Status = ProgramRun();
  std::fflush(nullptr);
  std::_Exit(Status == 0 && ProgramHandedOver() ? 0 : 7);
}

TEST_F(MainProject, ASecondStartWithAProjectHandsItToTheRunningEditor) {
  TWatchdog Watchdog;
  const QString Project = MakeProject(QStringLiteral("second.prjnsp"));
  auto W = MakeWindow();
  W->show();
  const QString Runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  TProgramRun Child;
  std::atomic<bool> Ended{false};
  std::thread Runner([&] {
    Child = RunProgram(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=MainProject.SecondStartHandsItsProjectOver"),
                        SecondStartArg + Runtime, Project});
    Ended = true;
  });
  RunUntil([&] { return Ended.load(); });
  Runner.join();
  EXPECT_EQ(Child.ExitCode, 0) << Child.Output.toStdString();
  RunUntil([&] { return W->Editor->PrjFileName() == Project && !W->FProjectBusy; });
  EXPECT_EQ(W->Editor->Count(), 1);
}

TEST_F(MainProject, OnlyVideoClipsMayBecomeOverlayVideos) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  auto Add = [&](TVideoItemType Kind) {
    ASSERT_GE(W->Editor->AddItem(CreateVideoItem(Kind), false, true, -1, false, nullptr), 0);
    W->Editor->UpdateFromTimeLine();
  };
  auto Select = [&](std::initializer_list<int> Indexes) {
    TFrameList& L = W->TimeLine->FrameList();
    for (int32_t i = 0; i < L.Count(); ++i) L.GetFrame(i)->FSelect = false;
    for (int i : Indexes) L.GetFrame(i)->FSelect = true;
  };
  Add(tiVideo);
  Select({0});
  EXPECT_FALSE(W->TimeLineAbilityDragDropToTrackVideoLayers()) << "one clip";
  Add(tiVideo);
  Add(tiPhoto);
  Select({0, 1});
  EXPECT_TRUE(W->TimeLineAbilityDragDropToTrackVideoLayers());
  Select({1, 2});
  EXPECT_FALSE(W->TimeLineAbilityDragDropToTrackVideoLayers());
}

TEST_F(MainProject, TheHorizontalMenuMessageOpensOnlyAnExistingEntry) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  W->show();
  ASSERT_FALSE(W->HorizMenuItems.empty());
  auto AnyOpen = [&] {
    for (const auto& E : W->HorizMenuItems)
      if (E.PopupMenu && E.PopupMenu->isVisible()) return true;
    return false;
  };
  for (int32_t Index : {-1, int32_t(W->HorizMenuItems.size())}) {
    W->PostHorizMenuEntry(Index);
    PumpEventsFor(50);
    EXPECT_FALSE(AnyOpen()) << Index;
  }
  W->PostHorizMenuEntry(1);
  RunUntil([&] { return W->HorizMenuItems[1].PopupMenu->isVisible(); });
  W->HorizMenuItems[1].PopupMenu->close();
}

TEST_F(MainProject, AudioDeviceChangesReinitialiseOnceAfterTheLast) {
  TWatchdog Watchdog;
  auto W = MakeWindow();
  for (int i = 0; i < 3; ++i) PostMainWindowMessage(WM_USER + 1003);
  QCoreApplication::processEvents();
  EXPECT_TRUE(W->TimerBassPlayerReinit->Enabled());
  EXPECT_EQ(W->TimerBassPlayerReinit->Interval(), 40);
  RunUntil([&] { return !W->TimerBassPlayerReinit->Enabled(); });
}

}  // namespace
