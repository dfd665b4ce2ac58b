// The stock-footage library of the "Файлы" page in the real window, over a catalogue made by the
// test and a footage server the test starts on 127.0.0.1: its categories and badges, the badge's
// download and the question after it, a double click, drags onto the clip lane and the video-layer
// lane, several items under the progress window, a failed download, no server at all, and the
// Project menu's way in.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "Dialogs/DlgProgress/DlgProgress.h"
#include "Dialogs/FrameAddFootages/DlgFootageActions.h"
#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "engine/content/VlmFootageUtils.h"
#include "engine/preview/FrameFootagePlayer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "program/MediaBrowserSupport.h"
#include "program/window/Main.h"
#include "support/HttpTestServer.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TrackingSupport.h"
#include "services/tracking/TrackingSDK.h"
#include "support/Watchdog.h"

namespace {

QByteArray Packed(QByteArray Video) {
  ScrambleFootageBlock(Video.data(), Video.size(), 0);
  return FootageSignature + Video;
}

class MainFootageLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    NewFilesQueue.clear();
    W = ShownMainWindow();
    W->resize(1400, 900);
    TProjectShape Shape = TProjectShape::Small();
    Shape.Clips = 2;
    const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("footagelibrary/"), Shape,
                                             QStringLiteral("footage.prjnsp"));
    ASSERT_FALSE(File.isEmpty());
    OpenSharedProjectClosingMessages(*W, File);
    W->HistoryManager->Clear();
    W->Editor->Modified = false;
    W->UndoRedoTestEnable();
    ASSERT_NE(W->FootageFrame(), nullptr);
    MakeCatalogue();
    SetServer(Server.URL());
    W->ButtonImportFilesClick();
    W->FramePanelFilesNew->ButtonAddFootages->click();
    QApplication::processEvents();
    ASSERT_EQ(W->FramePanelFilesNew->Page(), TFramePanelFilesNew::pgFootages);
    ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  }
  void TearDown() override {
    TDownloadTemplateThread::TerminateAllAndWait();
    SetServer(QString());
    W.reset();
    NewFilesQueue.clear();
    ProgramClosing = false;
  }
  static void SetServer(const QString& Base) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    Reg.WriteString(QStringLiteral("FileServer"), Base);
  }
  // A catalogue of two categories: "here" (its clip on the computer, a red still) and "away" (only
  // a blue still; the server has its clip), and a third "short" whose clip is a 0.4 s one.
  void MakeCatalogue() {
    Root = MakeTestDir(QStringLiteral("footage-window"));
    const QString Program = Root + QStringLiteral("Templates/FOOTAGES/");
    User = Root + QStringLiteral("user/");
    ASSERT_TRUE(WriteTestFile(Program + "CtgFtgNames.dat", "[russian]\nall=Все\nbg=Фоновые\n"));
    ASSERT_TRUE(WriteTestFile(Program + "FootagesCtg.dat", "1 here.jpg\n1 away.jpg\n1 short.jpg\n"));
    ASSERT_TRUE(WriteTestFile(Root + "Templates/NewFootages.dat", "[21.1]\nName1=away\n"));
    for (const auto& [Name, Color] : {std::pair{"here", Qt::red}, std::pair{"away", Qt::blue}, std::pair{"short", Qt::green}}) {
      QImage Still(320, 180, QImage::Format_RGB32);
      Still.fill(Color);
      const QByteArray Jpeg = EncodedPicture(Still, "JPG", 95);
      ASSERT_TRUE(WriteTestFile(Program + "BASE/" + Name + ".jpg", Jpeg));
      ASSERT_TRUE(WriteTestFile(User + Name + ".jpg", Jpeg));
    }
    ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), User + QStringLiteral("here.tsrclip")));
    ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("red.mp4")), User + QStringLiteral("short.tsrclip")));
    Video = ReadTestFile(MediaFixture(QStringLiteral("gray.mp4")));
    Server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, Packed(Video), {}, 0});
    F().LoadCatalogue(Program, User, Root + QStringLiteral("data/"));
  }
  TFrameAddFootages& F() const { return *W->FootageFrame(); }
  TImageEnMView& Grid() const { return *F().ImageEnFootages; }
  TTimeLineEx& TL() const { return *W->TimeLineEx; }
  int32_t Index(const QString& Name) const {
    for (int32_t i = 0; i < Grid().ImageCount(); ++i)
      if (Grid().ImageBottomText(i) == Name) return i;
    return -1;
  }
  QPoint Middle(int32_t I) const { return QPoint(Grid().ImageX(I) + 30, Grid().ImageY(I) + 30); }
  void Click(const QPoint& At) {
    GridMouse(Grid(), QEvent::MouseButtonPress, At);
    GridMouse(Grid(), QEvent::MouseButtonRelease, At);
  }
  // A double click on item I as the mouse makes it.
  void DoubleClick(int32_t I) {
    Grid().SetSelectedImage(I);
    GridMouse(Grid(), QEvent::MouseButtonPress, Middle(I));
    GridMouse(Grid(), QEvent::MouseButtonRelease, Middle(I));
    GridMouse(Grid(), QEvent::MouseButtonDblClick, Middle(I));
    GridMouse(Grid(), QEvent::MouseButtonRelease, Middle(I));
  }
  QString LastClipFile() const {
    const int32_t Last = TL().FrameList().Count() - 1;
    auto* V = Last >= 0 ? dynamic_cast<TVideoItemFile*>(W->Editor->FrameItem(Last)) : nullptr;
    return V ? V->VideoFile : QString();
  }

  THttpTestServer Server;
  TScopedNoProxy NoProxy;
  std::unique_ptr<TMainForm> W;
  QString Root, User;
  QByteArray Video;
};

}  // namespace

// The categories with the "All" view first; the built-in category lists its footage; an item whose
// clip is missing carries the download badge at its picture's bottom right, the others none.
TEST_F(MainFootageLibrary, CategoriesAndBadges) {
  TWatchdog Dog;
  ASSERT_EQ(F().ListCtgFootages->count(), 2);
  EXPECT_EQ(F().ListCtgFootages->item(0)->text(), QStringLiteral("Все"));
  EXPECT_EQ(F().ListCtgFootages->item(1)->text(), QStringLiteral("Фоновые"));
  EXPECT_TRUE(F().isVisible());
  F().ListCtgFootages->setCurrentRow(1);
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  ASSERT_EQ(Grid().ImageCount(), 3);
  EXPECT_EQ(Grid().ImageBottomText(0), QStringLiteral("here"));
  EXPECT_GE(F().FootageStatus(), fstBrowse);
  const QImage Here = Grid().Thumbnail(Index(QStringLiteral("here")));
  const QImage Away = Grid().Thumbnail(Index(QStringLiteral("away")));
  ASSERT_FALSE(Here.isNull());
  ASSERT_FALSE(Away.isNull());
  // The badge's dark disc covers the bottom-right corner of the missing one only.
  const QPoint Corner(Here.width() - 13, Here.height() - 13);
  EXPECT_GT(qRed(Here.pixel(Corner)), 200);
  EXPECT_LT(qBlue(Away.pixel(Corner)), 120);
  EXPECT_GT(qBlue(Away.pixel(5, 5)), 200);
  // The badge's area ends 4 pixels before the picture's right edge (a 320 x 180 still fills the
  // cell's width).
  const int32_t A = Index(QStringLiteral("away"));
  const QRect Badge = F().BadgeArea(A);
  EXPECT_EQ(Badge.right(), Grid().ImageX(A) + TFrameAddFootages::ThumbWidth - 4);
}

// A click on the badge fetches the clip (the path names the file), the badge goes, and the question
// after it adds the footage as the last clip, of the file's length and frame size.
TEST_F(MainFootageLibrary, ABadgeClickDownloadsAndAddsTheFootage) {
  TWatchdog Dog;
  F().ListCtgFootages->setCurrentRow(1);
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  const int32_t I = Index(QStringLiteral("away"));
  const int32_t Clips = TL().FrameList().Count();
  const QRect Badge = F().BadgeArea(I);
  // Three pixels from the picture's edge lie outside the badge: a plain click, nothing fetched.
  EXPECT_EQ(ModalWindowsDuring([&] { Click(QPoint(Badge.right() + 1, Badge.center().y())); }), 0);
  EXPECT_TRUE(Server.Requests().empty());
  const bool Asked = ActInModal<TFormFootageActions>([&] { Click(Badge.center()); },
                                                     [](TFormFootageActions* A) { A->ButtonAddToPrj->click(); });
  EXPECT_TRUE(Asked);
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Server.Requests()[0].Target, QByteArray("/tsfoot/away.tsrclip"));
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("away.tsrclip")), Video);
  ASSERT_EQ(TL().FrameList().Count(), Clips + 1);
  EXPECT_EQ(LastClipFile(), User + QStringLiteral("away.tsrclip"));
  auto* Clip = dynamic_cast<TVideoItemFile*>(W->Editor->FrameItem(Clips));
  ASSERT_NE(Clip, nullptr);
  EXPECT_NEAR(double(Clip->FileDuration()) / 1000.0, 2000.0, 80.0);
  EXPECT_EQ(Clip->OrigSize, TPoint(320, 240));
  // The thumbnail is made again without the badge.
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  const QImage Away = Grid().Thumbnail(I);
  EXPECT_GT(qBlue(Away.pixel(Away.width() - 13, Away.height() - 13)), 200);
  EXPECT_EQ(F().FootageStatus(), fstAddToProject);
}

// The still's play button over a footage still on the server fetches it first, then plays it.
TEST_F(MainFootageLibrary, ThePlayButtonFetchesThenPlays) {
  TWatchdog Dog;
  F().ListCtgFootages->setCurrentRow(1);
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  Grid().SetSelectedImage(Index(QStringLiteral("away")));
  const QString File = User + QStringLiteral("away.tsrclip");
  EXPECT_EQ(F().FootageSelectFileName(), File);
  EXPECT_TRUE(W->ButtonPlayFootage->isEnabled());
  W->ButtonPlayFootageClick();
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(ReadTestFile(File), Video);
  ASSERT_NE(F().FramePlayerFootage(), nullptr);
  EXPECT_TRUE(WaitFor([&] { return F().FramePlayerFootage()->FileName() == File; }));
  EXPECT_EQ(F().FootageStatus(), fstPreview);
}

// A wrong signature is a failed download with its reason, for the badge, the double click and a
// drop alike: nothing is left in the footage folder and nothing joins the project.
TEST_F(MainFootageLibrary, AnAnswerThatIsNoFootageFailsWithItsReason) {
  TWatchdog Dog;
  Server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, "<html>moved</html>", {}, 0});
  F().ListCtgFootages->setCurrentRow(1);
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  const int32_t I = Index(QStringLiteral("away"));
  const int32_t Clips = TL().FrameList().Count();
  const int32_t Layers = TL().LayerVideoLayers().Count();
  TTimeLineBlock& B = *TL().TimeLineBlock;
  const std::vector<std::function<void()>> Ways{
      [&] { Click(F().BadgeArea(I).center()); },
      [&] { DoubleClick(I); },
      [&] {
        Grid().SetSelectedImage(I);
        GridDrag(Grid(), Middle(I), 5, [&] { return LaneMiddle(TL(), B.LayerVideoLayers.get(), 300, Grid().viewport()); });
      },
  };
  for (size_t k = 0; k < Ways.size(); ++k) {
    SCOPED_TRACE(k);
    TModalScript Script({TModalScript::Press(QStringLiteral("OK"))});
    Ways[k]();
    for (int n = 0; n < 5; ++n) QApplication::processEvents();
    ASSERT_EQ(Script.Texts.size(), 1);
    EXPECT_TRUE(Script.Texts[0].startsWith(QStringLiteral("Не удалось скачать файл видеофона"))) << Script.Texts[0].toStdString();
    EXPECT_TRUE(Script.Texts[0].contains(TxtFootageNoSignature));
    EXPECT_FALSE(QFileInfo::exists(User + QStringLiteral("away.tsrclip")));
    EXPECT_EQ(QDir(User).entryList(QDir::Files | QDir::Hidden).size(), 5);  // three stills, two clips
    EXPECT_EQ(TL().FrameList().Count(), Clips);
    EXPECT_EQ(TL().LayerVideoLayers().Count(), Layers);
  }
  // A failed download leaves no undo step.
  EXPECT_FALSE(W->HistoryManager->UndoActive());
}

// Without a footage server the page says so and sends nothing; footage on the computer still adds.
TEST_F(MainFootageLibrary, NoServerSendsNothing) {
  TWatchdog Dog;
  SetServer(QString());
  F().ListCtgFootages->setCurrentRow(1);
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  TModalScript Script({TModalScript::Press(QStringLiteral("OK"))});
  Click(F().BadgeArea(Index(QStringLiteral("away"))).center());
  ASSERT_EQ(Script.Texts.size(), 1);
  EXPECT_EQ(Script.Texts[0], TxtFootageServerNotSet);
  EXPECT_TRUE(Server.Requests().empty());
  const int32_t Clips = TL().FrameList().Count();
  DoubleClick(Index(QStringLiteral("here")));
  EXPECT_EQ(TL().FrameList().Count(), Clips + 1);
}

// A double click appends the footage as the last clip in one undo step, the cursor on its start; a
// short clip keeps room for its transitions.
TEST_F(MainFootageLibrary, ADoubleClickAppendsTheFootage) {
  TWatchdog Dog;
  F().ListCtgFootages->setCurrentRow(1);
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  const int32_t Clips = TL().FrameList().Count();
  DoubleClick(Index(QStringLiteral("here")));
  ASSERT_EQ(TL().FrameList().Count(), Clips + 1);
  EXPECT_EQ(LastClipFile(), User + QStringLiteral("here.tsrclip"));
  TVideoItem* Clip = W->Editor->FrameItem(Clips);
  ASSERT_NE(Clip, nullptr);
  EXPECT_EQ(TL().TimePosition(), Clip->time_offset_us / 1000 + Clip->Transition.Duration);
  EXPECT_TRUE(W->HistoryManager->UndoActive());
  W->HistoryManager->Undo();
  EXPECT_EQ(TL().FrameList().Count(), Clips);
}

// Drags: onto the clip lane the footage lands as a clip at the marker's index; onto the video-layer
// lane it becomes an overlay video at the drop's time.
TEST_F(MainFootageLibrary, DragsOntoTheClipAndVideoLayerLanes) {
  TWatchdog Dog;
  F().ListCtgFootages->setCurrentRow(1);
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  TTimeLineBlock& B = *TL().TimeLineBlock;
  const int32_t I = Index(QStringLiteral("here"));
  auto Drag = [&](int32_t Start, const std::function<QPoint()>& Where) {
    Grid().SetSelectedImage(I);
    const bool Started = GridDrag(Grid(), Middle(I), Start, Where);
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    EXPECT_FALSE(MediaDragActive);
    EXPECT_FALSE(FormDrag);
    return Started;
  };
  EXPECT_FALSE(Drag(4, nullptr));
  const int32_t Layers = TL().LayerVideoLayers().Count();
  const int32_t X = 300;
  EXPECT_TRUE(Drag(5, [&] { return LaneMiddle(TL(), B.LayerVideoLayers.get(), X, Grid().viewport()); }));
  ASSERT_EQ(TL().LayerVideoLayers().Count(), Layers + 1);
  const int32_t Clips = TL().FrameList().Count();
  // The drop point is the drag picture's left edge: the press lay 30 pixels into the cell.
  EXPECT_TRUE(Drag(5, [&] { return LaneMiddle(TL(), B.LayerSlides.get(), 40, Grid().viewport()); }));
  ASSERT_EQ(TL().FrameList().Count(), Clips + 1);
  // At the first clip's place, not after the last one.
  auto* First = dynamic_cast<TVideoItemFile*>(W->Editor->FrameItem(0));
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->VideoFile, User + QStringLiteral("here.tsrclip"));
}

// Three chosen items go under the progress window: each joins, the missing one fetched on the way.
TEST_F(MainFootageLibrary, ThreeItemsUnderTheProgressWindow) {
  TWatchdog Dog;
  F().ListCtgFootages->setCurrentRow(1);
  ASSERT_TRUE(WaitFor([&] { return F().ThumbnailsMade(); }));
  const int32_t Clips = TL().FrameList().Count();
  Grid().Deselect();
  for (int32_t i = 0; i < 3; ++i) Grid().SelectImage(i, true);
  int32_t Maximum = 0;
  QTimer Watch;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    if (ProgressForm && ProgressForm->isVisible()) Maximum = std::max(Maximum, ProgressForm->ProgressBar->maximum());
  });
  Watch.start(1);
  W->AddFootageClips(&Grid(), false, -1);
  Watch.stop();
  EXPECT_EQ(TL().FrameList().Count(), Clips + 3);
  EXPECT_EQ(Server.Requests().size(), 1u);
  EXPECT_GE(Maximum, 2);
}

// Project -> "Добавить видеофон" is there, not greyed, and opens the footage page.
TEST_F(MainFootageLibrary, TheProjectMenuOpensTheLibrary) {
  TWatchdog Dog;
  W->ButtonTitlesClick();
  QAction* Item = W->MenuItem(QStringLiteral("MenuItemProjectAddFootage"));
  ASSERT_NE(Item, nullptr);
  W->ApplyCommandAvailability(qobject_cast<QMenu*>(Item->parent()));
  EXPECT_TRUE(Item->isEnabled());
  Item->trigger();
  QApplication::processEvents();
  EXPECT_EQ(W->ActivePageIndex(), 0);
  EXPECT_EQ(W->FramePanelFilesNew->Page(), TFramePanelFilesNew::pgFootages);
  EXPECT_TRUE(F().isVisible());
}

// The first activation installs the shipped footage and overlay videos into the user's folders,
// once, leaving the files there alone.
TEST_F(MainFootageLibrary, TheFirstActivationInstallsTheShippedFootageOnce) {
  TWatchdog Dog;
  ASSERT_TRUE(QFileInfo(AppPath + QStringLiteral("Templates/FOOTAGES/BASE/clouds.jpg")).isFile());
  const QString Root = MakeTestDir(QStringLiteral("footage-install"));
  W->AppDataPath = Root;
  const QString Base = Root + QStringLiteral("VLM Software/TessaroMEDIA/Templates/FOOTAGE/BASE/");
  ASSERT_TRUE(WriteTestFile(Base + "bokeh.jpg", "mine"));
  W->FInstallFootages = true;
  W->FormActivate();
  ASSERT_NE(W->TimerInstallFootages, nullptr);
  EXPECT_TRUE(W->TimerInstallFootages->Enabled());
  ASSERT_TRUE(WaitFor([&] { return !W->TimerInstallFootages->Enabled(); }));
  EXPECT_TRUE(QFileInfo(Base + QStringLiteral("clouds.jpg")).isFile());
  EXPECT_TRUE(QFileInfo(Base + QStringLiteral("clouds.tsrclip")).isFile());
  EXPECT_EQ(ReadTestFile(Base + QStringLiteral("bokeh.jpg")), QByteArray("mine"));
  EXPECT_TRUE(QFileInfo(Root + QStringLiteral("VLM Software/TessaroMEDIA/VEff/02.tsrclip")).isFile());
  // Later activations install nothing again.
  QFile::remove(Base + QStringLiteral("clouds.jpg"));
  W->FormActivate();
  EXPECT_FALSE(W->TimerInstallFootages->Enabled());
  EXPECT_FALSE(QFileInfo::exists(Base + QStringLiteral("clouds.jpg")));
}

namespace {

class MainFootageReport : public TTrackingServerTest {
protected:
  void SetUp() override {
    TTrackingServerTest::SetUp();
    ProgramClosing = false;
    W = ShownMainWindow();
    W->ButtonImportFilesClick();
    QApplication::processEvents();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
    TTrackingServerTest::TearDown();
  }
  std::unique_ptr<TMainForm> W;
};

}  // namespace

// One visit of the footage page sends one "FootageWork" report when the user moves on, to another
// tab or another page; moving between other tabs sends none.
TEST_F(MainFootageReport, OneReportPerVisit) {
  TWatchdog Dog;
  TFramePanelFilesNew& P = *W->FramePanelFilesNew;
  P.ButtonAddFootages->click();
  EXPECT_EQ(W->FootageFrame()->FootageStatus(), fstNoChange);
  P.ButtonAddSound->click();
  EXPECT_EQ(W->FootageFrame()->FootageStatus(), fstNone);
  P.ButtonMicRecord->click();
  P.ButtonFiles->click();
  P.ButtonAddFootages->click();
  W->ButtonTitlesClick();
  TTrackingAPI::FinalSDK();
  EXPECT_EQ(SentUsageEvents(Server, {QStringLiteral("FootageWork")}),
            (QStringList{QStringLiteral("FootageWork|NoChange|"), QStringLiteral("FootageWork|NoChange|")}));
}
