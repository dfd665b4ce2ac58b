// The media browser of the "Файлы" page in the real window: files registered by the producers and by
// a project's open, thumbnails and lengths from the worker, the sort orders, queueing files for the
// timeline with its messages, removals that the project keeps, and a new project that empties it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <stdexcept>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/FrameAddSounds/FrameAddSounds.h"
#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFilesThreads.h"
#include "program/window/Main.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/MediaBrowserSupport.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/DragWindow.h"
#include "program/MainQueueSupport.h"
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QTextEdit>

namespace {

class MainMediaPanel : public ::testing::Test {
public:
  void SetUp() override {
    ProgramClosing = false;
    NewFilesQueue.clear();
    Folder = MakeTestDir(QStringLiteral("mediapanel-files"));
    W = ShownMainWindow();
    TProjectShape S = TProjectShape::Small();
    S.Clips = 2;
    ProjectFile = GenerateProjectFile(TestRootDir() + QStringLiteral("mediapanel/"), S, QStringLiteral("media.prjnsp"));
    ASSERT_FALSE(ProjectFile.isEmpty());
    OpenSharedProject(*W, ProjectFile);
    QApplication::processEvents();
    ASSERT_NE(Frame(), nullptr);
  }
  void TearDown() override {
    W.reset();
    NewFilesQueue.clear();
    TRegistry Reg;
    if (Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings"), true)) {
      Reg.DeleteValue(QStringLiteral("TypeSortFiles"));
      Reg.DeleteValue(QStringLiteral("DirectionSortFiles"));
      Reg.CloseKey();
    }
  }
  TFrameProjectFiles* Frame() const { return W->ProjectFilesFrame(); }
  TImageEnMView& Grid() const { return *Frame()->ImageEnFiles; }
  QStringList Names() const {
    QStringList L;
    for (int32_t i = 0; i < Grid().ImageCount(); ++i) L << Grid().ImageBottomText(i);
    return L;
  }
  QString Picture(const QString& Name, int32_t W = 64, int32_t H = 48) const {
    const QString F = Folder + Name;
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(Qt::red);
    EXPECT_TRUE(I.save(F, "PNG"));
    return F;
  }
  QString Copy(const QString& Fixture, const QString& Name) const { return CopyMediaFixture(Folder, Fixture, Name); }
  bool AllFinal() const { return BrowserItemsFinal(Grid()); }
  void Register(const QStringList& Files) {
    W->FramePanelFilesNew->AddFiles(Files, false);
    QApplication::processEvents();
  }
  void SelectOnly(const QStringList& Files) {
    Grid().Deselect();
    for (const QString& F : Files) Grid().SelectImage(Frame()->ImageEnFilesFileExists(F), true);
  }

  std::unique_ptr<TMainForm> W;
  QString Folder;
  QString ProjectFile;
};

}  // namespace

TEST_F(MainMediaPanel, AnOpenWithoutAStoredListListsTheProjectsFilesAndTheirThumbnails) {
  TWatchdog Dog;
  // The generated project stores no media list: it is made from the clips, nothing selected.
  ASSERT_GT(W->Editor->ProjectFiles().size(), 0);
  EXPECT_EQ(Grid().ImageCount(), W->Editor->ProjectFiles().size());
  EXPECT_TRUE(Grid().MultiSelectedImages().empty());
  EXPECT_FALSE(W->Editor->Modified);
  for (int32_t i = 0; i < Grid().ImageCount(); ++i)
    EXPECT_GE(Frame()->FindFileInProject(Grid().ImageTopText(i), Grid().ImageTag(i)), 0) << i;
  // The page shows the browser where the drop box was.
  W->ButtonImportFilesClick();
  EXPECT_TRUE(W->FramePanelFilesNew->PanelFiles->isVisible());
  EXPECT_TRUE(Frame()->isVisible());
  ASSERT_TRUE(WaitFor([&] { return AllFinal(); }));
}

// While the export dialog is open (it saves the video) the thumbnails wait, a decode under way
// ended; after it they go on, and every item ends with its thumbnail.
TEST_F(MainMediaPanel, TheThumbnailsWaitWhileTheExportDialogIsOpen) {
  TWatchdog Dog;
  const QStringList Files{Copy(QStringLiteral("gray.mp4"), QStringLiteral("wait-a.mp4")),
                          Copy(QStringLiteral("gray.mp4"), QStringLiteral("wait-b.mp4")),
                          Picture(QStringLiteral("wait.png"))};
  Register(Files);
  ASSERT_NE(Frame()->ThreadPreview, nullptr);
  bool Waited = false;
  WithModal<TFormCreateVideo, int>(
      [&] {
        W->MenuItemFileCreateHDClick();
        return 0;
      },
      [&](TFormCreateVideo* D) {
        Waited = Frame()->ThreadPreview->Paused();
        D->CloseWithoutQuery();
      });
  // The command left a copy of the changed project beside its file: the next window would offer it.
  QFile::remove(TProjectSplicer::BackupNameFor(ProjectFile));
  EXPECT_TRUE(Waited);
  EXPECT_FALSE(Frame()->ThreadPreview->Paused());
  ASSERT_TRUE(WaitFor([&] { return AllFinal(); }));
  for (const QString& F : Files) EXPECT_EQ(Grid().ImageTag(Frame()->ImageEnFilesFileExists(F)) / 10, 1) << F.toStdString();
}

TEST_F(MainMediaPanel, KindsTagsLengthsAndGivenUpFiles) {
  TWatchdog Dog;
  QByteArray Cut;
  {
    QFile In(MediaFixture(QStringLiteral("gray.mp4")));
    ASSERT_TRUE(In.open(QIODevice::ReadOnly));
    Cut = In.read(In.size() / 5);
  }
  const QString Truncated = Folder + QStringLiteral("cut.mp4");
  {
    QFile Out(Truncated);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Cut);
  }
  struct TCase {
    QString File;
    int32_t FinalTag;
    bool Length;
    bool Thumbnail;
  };
  const TCase Cases[] = {
      {Picture(QStringLiteral("pic \"quoted\".png")), 10, false, true},
      {Copy(QStringLiteral("gray.mp4"), QStringLiteral("-video.mp4")), 12, true, true},
      {Copy(QStringLiteral("audio.m4a"), QStringLiteral("sound.m4a")), 11, true, true},
      {Truncated, 42, false, true},  // three failed passes; the placeholder stays
  };
  QStringList Files;
  for (const TCase& C : Cases) Files << C.File;
  Register(Files);
  ASSERT_TRUE(WaitFor([&] { return AllFinal(); }));
  for (const TCase& C : Cases) {
    const int32_t i = Frame()->ImageEnFilesFileExists(C.File);
    ASSERT_GE(i, 0) << C.File.toStdString();
    EXPECT_EQ(Grid().ImageTag(i), C.FinalTag) << C.File.toStdString();
    EXPECT_EQ(Grid().ImageUserData(i) > 0, C.Length) << C.File.toStdString();
    EXPECT_EQ(Grid().HasThumbnail(i), C.Thumbnail) << C.File.toStdString();
    EXPECT_EQ(Grid().ImageBottomText(i), QFileInfo(C.File).fileName());
  }
  EXPECT_EQ(Grid().ImageUserData(Frame()->ImageEnFilesFileExists(Cases[1].File)), 2000);
}

TEST_F(MainMediaPanel, RegisteringLeavesOutRefusedFilesAndSelectsWhatItShows) {
  const QString A = Picture(QStringLiteral("a.png")), B = Picture(QStringLiteral("b.png"));
  const QString Clip = Folder + QStringLiteral("stock.tsrclip");
  const QString Project = Folder + QStringLiteral("other.prjnsp");
  const int32_t Before = Grid().ImageCount();
  W->Editor->Modified = false;
  W->FramePanelFilesNew->AddFiles({A, Clip, Project, B, A}, true);
  EXPECT_EQ(Grid().ImageCount(), Before + 2);
  EXPECT_EQ(Frame()->ImageEnFilesFileExists(Clip), -1);
  EXPECT_EQ(Frame()->ImageEnFilesFileExists(Project), -1);
  EXPECT_TRUE(W->Editor->Modified);
  std::vector<int32_t> Sel = Grid().MultiSelectedImages();
  std::sort(Sel.begin(), Sel.end());
  std::vector<int32_t> Want{Frame()->ImageEnFilesFileExists(A), Frame()->ImageEnFilesFileExists(B)};
  std::sort(Want.begin(), Want.end());
  EXPECT_EQ(Sel, Want);
  EXPECT_TRUE(Frame()->ButtonDelete->isEnabled());
  // Nothing new: nothing changes, the selection stays.
  W->Editor->Modified = false;
  W->FramePanelFilesNew->AddFiles({A, Clip}, true);
  EXPECT_FALSE(W->Editor->Modified);
  EXPECT_EQ(Grid().MultiSelectedImages().size(), 2u);
  // The window's producers register what they add.
  const QString C = Picture(QStringLiteral("c.png"));
  W->AddMediaFile(C);
  EXPECT_GE(Frame()->ImageEnFilesFileExists(C), 0);
}

// Thumbnails go on while the list changes under the worker: after the first results a re-sort puts
// the waiting files first and more files come; every item ends final with its own file's kind and
// length, a broken file given up after its tries.
TEST_F(MainMediaPanel, ThumbnailsLandOnTheirOwnFilesWhileTheListChanges) {
  TWatchdog Dog;
  W->Editor->ProjectFiles().clear();
  Frame()->ClearImageEnFiles();
  const QString Broken = Folder + QStringLiteral("m-broken.mp4");
  {
    QFile Out(Broken);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(QByteArray(4096, '\x47'));
  }
  struct TCase {
    QString File;
    int32_t FinalTag;
    int64_t Length;  // ms, -1 for any above 0
  };
  std::vector<TCase> Cases;
  for (int32_t i = 0; i < 6; ++i)
    Cases.push_back({Picture(QStringLiteral("p%1.png").arg(i), 40 + 10 * i, 30), 10, 0});
  Cases.push_back({Copy(QStringLiteral("gray.mp4"), QStringLiteral("v1.mp4")), 12, 2000});
  Cases.push_back({Copy(QStringLiteral("audio.m4a"), QStringLiteral("s1.m4a")), 11, -1});
  Cases.push_back({Broken, 42, 0});
  Frame()->fTypeSortFiles = tsfName;
  Frame()->fSortingDirection = sdAscending;
  QStringList First;
  for (size_t i = 0; i < 6; ++i) First << Cases[i].File;
  Register(First);
  ASSERT_TRUE(WaitFor([&] {
    int32_t Done = 0;
    for (int32_t i = 0; i < Grid().ImageCount(); ++i) Done += Grid().ImageTag(i) / 10 == 1;
    return Done >= 2;
  }));
  Frame()->fSortingDirection = sdDescending;
  Frame()->SortFiles();
  Register({Cases[6].File, Cases[7].File, Cases[8].File});
  ASSERT_TRUE(WaitFor([&] { return AllFinal(); }));
  ASSERT_EQ(Grid().ImageCount(), int32_t(Cases.size()));
  for (const TCase& C : Cases) {
    const int32_t i = Frame()->ImageEnFilesFileExists(C.File);
    ASSERT_GE(i, 0) << C.File.toStdString();
    EXPECT_EQ(Grid().ImageTag(i), C.FinalTag) << C.File.toStdString();
    if (C.Length >= 0) {
      EXPECT_EQ(Grid().ImageUserData(i), C.Length) << C.File.toStdString();
    } else {
      EXPECT_GT(Grid().ImageUserData(i), 0) << C.File.toStdString();
    }
  }
  // Each picture's thumbnail is its own: the pictures differ in shape, and the grid keeps the shape.
  for (size_t k = 0; k < 6; ++k) {
    const QImage T = Grid().Thumbnail(Frame()->ImageEnFilesFileExists(Cases[k].File));
    ASSERT_FALSE(T.isNull()) << k;
    EXPECT_NEAR(double(T.width()) / T.height(), double(40 + 10 * k) / 30, 0.05) << k;
  }
}

TEST_F(MainMediaPanel, SortOrdersDirectionsAndTies) {
  W->Editor->ProjectFiles().clear();
  Frame()->ClearImageEnFiles();
  const QString Sub = MakeTestDir(QStringLiteral("mediapanel-files/sub"));
  const QString V = Copy(QStringLiteral("gray.mp4"), QStringLiteral("b10.mp4"));
  const QString P2 = Picture(QStringLiteral("b2.png"));
  const QString S = Copy(QStringLiteral("audio.m4a"), QStringLiteral("a1.m4a"));
  const QString P2Other = Sub + QStringLiteral("b2.png");
  ASSERT_TRUE(QFile::copy(P2, P2Other));
  W->Editor->ProjectFiles() = QStringList{P2, V, S, P2Other};
  struct TCase {
    TTypeSortFiles Order;
    TSortingDirection Direction;
    QStringList Names;  // bottom texts in grid order
    QStringList Paths;  // or paths, where names tie
  };
  const TCase Cases[] = {
      {tsfName, sdAscending, {"a1.m4a", "b2.png", "b2.png", "b10.mp4"}, {}},
      {tsfName, sdDescending, {"b10.mp4", "b2.png", "b2.png", "a1.m4a"}, {}},
      {tsfType, sdAscending, {"b10.mp4", "b2.png", "b2.png", "a1.m4a"}, {}},
      {tsfType, sdDescending, {"a1.m4a", "b2.png", "b2.png", "b10.mp4"}, {}},
      {tsfNoSort, sdAscending, {}, {P2, V, S, P2Other}},
      {tsfNoSort, sdDescending, {}, {P2Other, S, V, P2}},
  };
  Frame()->InitImageEnFiles();
  for (const TCase& C : Cases) {
    Frame()->fTypeSortFiles = C.Order;
    Frame()->fSortingDirection = C.Direction;
    Frame()->SortFiles();
    if (!C.Names.isEmpty()) {
      EXPECT_EQ(Names(), C.Names) << int(C.Order) << "/" << int(C.Direction);
    }
    if (!C.Paths.isEmpty()) {
      QStringList Paths;
      for (int32_t i = 0; i < Grid().ImageCount(); ++i) Paths << Grid().ImageTopText(i);
      EXPECT_EQ(Paths, C.Paths) << int(C.Order) << "/" << int(C.Direction);
    }
  }
  // The duration order: the lengths the worker measured, ties by name.
  ASSERT_TRUE(WaitFor([&] { return AllFinal(); }));
  Frame()->fTypeSortFiles = tsfDuration;
  Frame()->fSortingDirection = sdDescending;
  Frame()->SortFiles();
  EXPECT_EQ(Names().mid(0, 2), (QStringList{"b10.mp4", "a1.m4a"}));
  // A re-sort from the menu selects again by name: the namesake in the other folder too.
  SelectOnly({P2});
  Frame()->MI_SortName->setChecked(true);
  Frame()->MI_SortAsc->setChecked(true);
  Frame()->MI_SortNameClick();
  EXPECT_EQ(Frame()->fTypeSortFiles, tsfName);
  EXPECT_EQ(Grid().MultiSelectedImages().size(), 2u);
  EXPECT_TRUE(Grid().IsSelected(Frame()->ImageEnFilesFileExists(P2Other)));
  // The choice is kept for the next browser; stored values outside their lists take the defaults.
  struct TStored {
    int32_t Type, Direction;
    TTypeSortFiles Order;
    TSortingDirection Dir;
  };
  const TStored Stored[] = {{4, 1, tsfDuration, sdDescending}, {9, 7, tsfName, sdAscending}, {-1, -1, tsfName, sdAscending},
                            {2, 0, tsfType, sdAscending}};
  for (const TStored& T : Stored) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings"), true));
    Reg.WriteInteger(QStringLiteral("TypeSortFiles"), T.Type);
    Reg.WriteInteger(QStringLiteral("DirectionSortFiles"), T.Direction);
    Reg.CloseKey();
    TFrameProjectFiles Other(W->FMediaPanelHost.get());
    EXPECT_EQ(Other.fTypeSortFiles, T.Order) << T.Type;
    EXPECT_EQ(Other.fSortingDirection, T.Dir) << T.Direction;
  }
}

TEST_F(MainMediaPanel, QueueingSaysWhichFilesAreMissing) {
  const QString A = Picture(QStringLiteral("qa.png")), B = Picture(QStringLiteral("qb.png")),
                C = Copy(QStringLiteral("audio.m4a"), QStringLiteral("qc.m4a"));
  Register({A, B, C});
  // The queue is only looked at here: its timer must not work it off while a message box is open.
  W->EnqueueNewFile(1, 0, A);
  NewFilesQueue.clear();
  W->TimerAddNewFiles->SetInterval(3600 * 1000);
  struct TCase {
    QStringList Selected;
    QStringList Missing;
    int32_t Queued;
    QStringList Messages;
  };
  const QString Some = QStringLiteral("Некоторые из выбранных файлов не найдены. Возможно они были удалены или переименованы.");
  const QString All = QStringLiteral("Выбранные файлы не найдены. Возможно они были удалены или переименованы.");
  const QString One = QStringLiteral("Файл не найден. Возможно он был удален или переименован.");
  const TCase Cases[] = {
      {{A, B, C}, {}, 3, {}},
      {{A, B, C}, {B}, 2, {Some}},
      {{A, B}, {A, B}, 0, {All}},
      {{A}, {A}, 0, {One}},
  };
  for (const TCase& Cs : Cases) {
    for (const QString& F : {A, B}) {
      if (!QFileInfo::exists(F)) Picture(QFileInfo(F).fileName());
    }
    // Gone before they are selected: the selection's preview does not race the removal.
    for (const QString& F : Cs.Missing) QFile::remove(F);
    {
      // The selection's preview has its answer before the command runs (a file gone may say that
      // its preview failed); the command's messages are its own.
      TModalScript Preview({TModalScript::Ok()});
      SelectOnly(Cs.Selected);
      ASSERT_TRUE(WaitFor([&] { return !Frame()->ThreadFilePreview || Frame()->ThreadFilePreview->Answered(); }));
      QApplication::processEvents();
      for (const QString& T : Preview.Texts) EXPECT_EQ(T, QStringLiteral("Не удалось загрузить файл предпросмотра."));
    }
    NewFilesQueue.clear();
    TModalScript Script({TModalScript::Ok(), TModalScript::Ok()});
    Frame()->MI_AddEndClick();
    EXPECT_TRUE(WaitFor([&] { return Script.Texts.size() == Cs.Messages.size(); }));
    QApplication::processEvents();
    EXPECT_EQ(Script.Texts, Cs.Messages);
    EXPECT_EQ(int32_t(NewFilesQueue.size()), Cs.Queued);
    if (!NewFilesQueue.empty()) {
      EXPECT_EQ(NewFilesQueue.front().Number, Frame()->ImageEnFilesFileExists(NewFilesQueue.front().FileName));
      for (const TNewFileRec& R : NewFilesQueue) EXPECT_EQ(R.Tag, R.FileName == C ? 5 : 1);
    }
    EXPECT_EQ(ProgramOptions.AddOneFile, NewFilesQueue.size() == 1);
    EXPECT_TRUE(W->TimerAddNewFiles->Enabled());
    W->TimerAddNewFiles->SetEnabled(false);
    NewFilesQueue.clear();
  }
  // A current item alone whose file is gone queues nothing and says nothing.
  QFile::remove(A);
  Grid().Deselect();
  const int32_t Opened = ModalWindowsDuring([&] {
    Frame()->QueueSelectedFiles();
    QApplication::processEvents();
  });
  EXPECT_EQ(Opened, 0);
  EXPECT_TRUE(NewFilesQueue.empty());
}

TEST_F(MainMediaPanel, AFailedQueueingLeavesAddingWorking) {
  const QString A = Picture(QStringLiteral("fa.png"));
  Register({A});
  SelectOnly({A});
  Frame()->OnQueueAppend = [] { throw std::runtime_error("queue full"); };
  TModalScript Script({TModalScript::Ok()});
  Frame()->MI_AddEndClick();
  ASSERT_TRUE(WaitFor([&] { return Script.Seen() == 1; }));
  ASSERT_EQ(Script.Texts.size(), 1);
  EXPECT_TRUE(Script.Texts[0].contains(QStringLiteral("queue full")));
  EXPECT_TRUE(W->TimerAddNewFiles == nullptr || W->TimerAddNewFiles->Enabled());
  // The next add works.
  Frame()->OnQueueAppend = nullptr;
  NewFilesQueue.clear();
  Frame()->MI_AddEndClick();
  ASSERT_EQ(NewFilesQueue.size(), 1u);
  EXPECT_EQ(NewFilesQueue.front().FileName, A);
  EXPECT_TRUE(W->TimerAddNewFiles->Enabled());
  W->TimerAddNewFiles->SetEnabled(false);
  NewFilesQueue.clear();
}

TEST_F(MainMediaPanel, ARemovalIsKeptByTheProject) {
  const QString A = Picture(QStringLiteral("ra.png")), B = Picture(QStringLiteral("rb.png"));
  Register({A, B});
  const QString Saved = Folder + QStringLiteral("removal.prjnsp");
  W->Editor->SaveProject(Saved, false, true);
  W->Editor->Modified = false;
  SelectOnly({A});
  Frame()->MI_DeleteClick();
  EXPECT_EQ(Frame()->ImageEnFilesFileExists(A), -1);
  EXPECT_FALSE(W->Editor->ProjectFiles().contains(A));
  // The close asks to save: the project is changed.
  EXPECT_TRUE(W->Editor->Modified);
  W->Editor->SaveProject(Saved, false, true);
  OpenSharedProject(*W, Saved);
  QApplication::processEvents();
  EXPECT_FALSE(W->Editor->ProjectFiles().contains(A));
  EXPECT_TRUE(W->Editor->ProjectFiles().contains(B));
  EXPECT_EQ(Frame()->ImageEnFilesFileExists(A), -1);
  EXPECT_GE(Frame()->ImageEnFilesFileExists(B), 0);
  EXPECT_TRUE(Grid().MultiSelectedImages().empty());
  // Removing every file empties the browser.
  for (int32_t i = 0; i < Grid().ImageCount(); ++i) Grid().SelectImage(i, true);
  Frame()->ButtonDeleteClick();
  EXPECT_EQ(Grid().ImageCount(), 0);
  EXPECT_TRUE(W->Editor->ProjectFiles().isEmpty());
  EXPECT_FALSE(Frame()->ButtonDelete->isVisible());
}

TEST_F(MainMediaPanel, ANewProjectEmptiesTheBrowser) {
  ASSERT_GT(Grid().ImageCount(), 0);
  W->Editor->Modified = false;
  W->MI_NewProjectClick();
  QApplication::processEvents();
  EXPECT_EQ(Grid().ImageCount(), 0);
}

TEST_F(MainMediaPanel, ActionMenuFollowsTheSelection) {
  const QString P = Picture(QStringLiteral("mp.png"));
  const QString V = Copy(QStringLiteral("gray.mp4"), QStringLiteral("mv.mp4"));
  const QString S = Copy(QStringLiteral("audio.m4a"), QStringLiteral("ms.m4a"));
  Register({P, V, S});
  struct TCase {
    QStringList Selected;
    bool AddEnd, AddEndVisible, AddPrj, AddBgn, OpenPlayer, ShowDirectory;
  };
  const TCase Cases[] = {
      {{P}, true, true, false, true, false, true},
      {{V}, true, true, false, true, true, true},
      {{S}, false, false, true, false, false, true},
      {{P, V}, true, true, false, true, false, false},
      {{V, S}, false, false, true, false, false, false},
  };
  for (const TCase& C : Cases) {
    SelectOnly(C.Selected);
    Frame()->PopupMenuActionFilesPopup();
    const std::string Name = C.Selected.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Frame()->MI_AddEnd->isEnabled(), C.AddEnd) << Name;
    EXPECT_EQ(Frame()->MI_AddEnd->isVisible(), C.AddEndVisible) << Name;
    EXPECT_EQ(Frame()->MI_AddPrj->isEnabled(), C.AddPrj) << Name;
    EXPECT_EQ(Frame()->MI_AddPrj->isVisible(), C.AddPrj) << Name;
    EXPECT_EQ(Frame()->MI_AddBgn->isEnabled(), C.AddBgn) << Name;
    EXPECT_EQ(Frame()->MI_OpenPlayer->isEnabled(), C.OpenPlayer) << Name;
    EXPECT_EQ(Frame()->MI_ShowDirectory->isEnabled(), C.ShowDirectory) << Name;
    EXPECT_EQ(Frame()->MI_FileInfo->isEnabled(), C.ShowDirectory) << Name;
    EXPECT_TRUE(Frame()->MI_Delete->isEnabled()) << Name;
  }
}

TEST_F(MainMediaPanel, DoubleClickAndEnterQueueTheItemUnderTheLastPress) {
  const QString P = Picture(QStringLiteral("dp.png"));
  Register({P});
  Frame()->fTypeSortFiles = tsfName;
  Frame()->SortFiles();
  const int32_t i = Frame()->ImageEnFilesFileExists(P);
  const QPoint At(Grid().ImageX(i) + 20, Grid().ImageY(i) + 20);
  Grid().SetSelectedImage(-1);
  NewFilesQueue.clear();
  Frame()->ImageEnFilesMouseDown(mbLeft, TShiftState(), At.x(), At.y());
  Frame()->ImageEnFilesMouseUp(mbLeft, TShiftState(), At.x(), At.y());
  EXPECT_EQ(Grid().SelectedImage(), i);
  // The keyboard's current item moves elsewhere; Enter still takes the pressed one.
  Grid().SetSelectedImage(i == 0 ? 1 : 0);
  QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&Grid(), &Enter);
  ASSERT_FALSE(NewFilesQueue.empty());
  EXPECT_EQ(NewFilesQueue.back().FileName, P);
  EXPECT_EQ(DropClipIndex, W->TimeLineEx->FrameList().Count());
  EXPECT_TRUE(W->IsDragPhotosOrVideos);
  W->TimerAddNewFiles->SetEnabled(false);
  NewFilesQueue.clear();
}

TEST_F(MainMediaPanel, DragsOntoTheLanes) {
  TWatchdog Dog;
  W->ButtonImportFilesClick();
  const QString P = Picture(QStringLiteral("gp.png")), P2 = Picture(QStringLiteral("gp2.png"));
  const QString S = Copy(QStringLiteral("audio.m4a"), QStringLiteral("gs.m4a"));
  const QString V = Copy(QStringLiteral("gray.mp4"), QStringLiteral("gv.mp4"));
  Register({P, P2, S, V});
  QApplication::processEvents();
  TTimeLineEx& TL = *W->TimeLineEx;
  TTimeLineBlock& B = *TL.TimeLineBlock;
  auto LaneAt = [&](const TTimeLineLayer* Lane, int32_t X) { return LaneMiddle(TL, Lane, X, Grid().viewport()); };
  // Presses on the last file's cell (the current item of the selection), moves Start pixels, then to
  // Where() and releases there.
  auto Drag = [&](const QStringList& Files, int32_t Start, const std::function<QPoint()>& Where) {
    SelectOnly(Files);
    const int32_t i = Frame()->ImageEnFilesFileExists(Files.back());
    EXPECT_EQ(Grid().SelectedImage(), i);
    Grid().SetViewY(Grid().ImageY(i) + Grid().ViewY() - 12);
    const QPoint Press(Grid().ImageX(i) + 30, Grid().ImageY(i) + 30);
    const bool Started = GridDrag(Grid(), Press, Start, Where);
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    EXPECT_FALSE(MediaDragActive);
    EXPECT_FALSE(FormDrag);
    EXPECT_FALSE(Frame()->FNewPos);
    EXPECT_EQ(B.MovingMode, mmNone);
    return Started;
  };
  const int32_t X = 300;
  const int32_t Layers = TL.LayerLayers().Count(), Music = TL.LayerMusic().Count();
  const int32_t VideoLayers = TL.LayerVideoLayers().Count();

  // 4 pixels start nothing; 5 do.
  EXPECT_FALSE(Drag({P}, 4, nullptr));
  EXPECT_EQ(TL.LayerLayers().Count(), Layers);
  EXPECT_TRUE(Drag({P}, 5, nullptr));
  EXPECT_EQ(TL.LayerLayers().Count(), Layers);
  // Two pictures on the overlay lane: two layers, the drag picture standing for several files.
  EXPECT_TRUE(Drag({P, P2}, 5, [&] { return LaneAt(B.LayerLayers.get(), X); }));
  EXPECT_EQ(TL.LayerLayers().Count(), Layers + 2);
  // A sound on the music lane: one track.
  EXPECT_TRUE(Drag({S}, 5, [&] { return LaneAt(B.LayerMusic.get(), X); }));
  EXPECT_EQ(TL.LayerMusic().Count(), Music + 1);
  // A video on the video-layer lane: one layer.
  EXPECT_TRUE(Drag({V}, 5, [&] { return LaneAt(B.LayerVideoLayers.get(), X); }));
  EXPECT_EQ(TL.LayerVideoLayers().Count(), VideoLayers + 1);
  // Released outside the timeline (back over the grid): only the drag picture goes.
  const int32_t Clips = TL.FrameList().Count();
  NewFilesQueue.clear();
  EXPECT_TRUE(Drag({P}, 5, [&] { return QPoint(5, 5); }));
  EXPECT_TRUE(NewFilesQueue.empty());
  EXPECT_EQ(TL.FrameList().Count(), Clips);
  // A picture on the clip lane is queued at the drop and becomes a clip.
  EXPECT_TRUE(Drag({P}, 5, [&] { return LaneAt(B.LayerSlides.get(), X); }));
  RunAddMediaQueue(*W);
  EXPECT_EQ(TL.FrameList().Count(), Clips + 1);
}

// "Информация о файле" from the browser's menu and from the Video menu opens the information window
// with the file's description.
TEST_F(MainMediaPanel, FileInformationFromTheBrowserAndTheVideoMenu) {
  TWatchdog Dog;
  const QString P = Picture(QStringLiteral("info.png"), 64, 36);
  const QString V = Copy(QStringLiteral("gray.mp4"), QStringLiteral("info.mp4"));
  Register({P, V});
  QStringList Shown;
  auto Read = [&](QWidget* Window) {
    auto* Memo = Window->findChild<QTextEdit*>(QStringLiteral("InfoMemo"));
    Shown << (Memo ? Memo->toPlainText() : QString());
    Window->close();
  };
  {
    TModalScript Script({Read, Read});
    Script.Windows << QStringLiteral("InfoForm");
    SelectOnly({V});
    Frame()->MI_FileInfoClick();
    SelectOnly({P});
    Frame()->MI_FileInfoClick();
    EXPECT_EQ(Script.Seen(), 2);
  }
  ASSERT_EQ(Shown.size(), 2);
  EXPECT_TRUE(Shown[0].contains(QStringLiteral("Имя файла:\t\t") + V));
  EXPECT_TRUE(Shown[0].contains(QStringLiteral("Видеопоток\n")));
  EXPECT_TRUE(Shown[0].contains(QStringLiteral("Размер кадра:\t\t320 x 240")));
  EXPECT_TRUE(Shown[1].startsWith(QStringLiteral("Тип файла:\t\tPNG\nРазмер кадра:\t\t64x36\nСоотношение сторон:\t16:9")));

  // The Video menu's item describes the current clip.
  QAction* Item = W->findChild<QAction*>(QStringLiteral("MenuItemInfoFile"));
  ASSERT_NE(Item, nullptr);
  ASSERT_GT(W->TimeLineEx->FrameList().Count(), 0);
  W->TimeLineEx->SetFrameIndex(0);
  EXPECT_TRUE(W->CommandWindowAvailable(QStringLiteral("MenuItemInfoFile")));
  Shown.clear();
  {
    TModalScript Script({Read});
    Script.Windows << QStringLiteral("InfoForm");
    W->MenuItemInfoFileClick(Item);
    EXPECT_EQ(Script.Seen(), 1);
  }
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_TRUE(Shown[0].contains(QStringLiteral("Имя файла:")));
}

// The panel's pages: which tab and panels each shows, where the back button returns, and a file
// dialog whose files were all refused leaves the project unchanged.
TEST_F(MainMediaPanel, PagesTabsBackAndTheStartPagesDialog) {
  TWatchdog Dog;
  TFramePanelFilesNew& P = *W->FramePanelFilesNew;
  W->resize(1400, 900);
  W->ButtonImportFilesClick();
  QApplication::processEvents();
  // The footage library's tab and the sound library's show.
  EXPECT_FALSE(P.ButtonAddFootages->isHidden());
  EXPECT_FALSE(P.ButtonAddSound->isHidden());
  EXPECT_TRUE(P.ButtonGrabix->isHidden());
  // The action buttons without a window are disabled; the postcard follows the postcard wizard's
  // presence, not the slideshow wizard's.
  EXPECT_TRUE(P.ButtonMusicCollection->isEnabled());
  EXPECT_TRUE(P.ButtonTextToSpeech->isEnabled());
  EXPECT_FALSE(P.ButtonWeb->isEnabled());
  EXPECT_TRUE(TMainForm::WizardFactory.Has(TMainForm::wkSlideshow));
  EXPECT_EQ(P.ButtonAddVideoCard->isEnabled(), TMainForm::WizardFactory.Has(TMainForm::wkPostcard));
  EXPECT_FALSE(P.ButtonAddVideoCard->isEnabled());

  auto Shows = [&](int32_t Page) {
    SCOPED_TRACE(Page);
    EXPECT_EQ(P.Page(), Page);
    EXPECT_EQ(P.PanelAddFiles->isVisible(), Page == 0);
    EXPECT_EQ(P.FFrameProjectFiles->isVisible(), Page == 1);
    EXPECT_EQ(P.PanelAddSounds->isVisible(), Page == 3);
    EXPECT_EQ(P.PanelFrameAudioRecord->isVisible(), Page == 4);
    EXPECT_EQ(P.PanelAddFilesButtons->isVisible(), Page == 0 || Page == 1);
    EXPECT_EQ(P.ButtonFiles->isChecked(), Page == 0 || Page == 1);
    EXPECT_EQ(P.ButtonMicRecord->isChecked(), Page == 4);
    EXPECT_EQ(P.ButtonAddSound->isChecked(), Page == 3);
    EXPECT_EQ(P.ButtonFiles->font().bold(), Page == 0 || Page == 1);
  };
  // The project has media: "Файлы" shows the browser.
  ASSERT_FALSE(W->Editor->ProjectFiles().isEmpty());
  W->ButtonFilesClick();
  Shows(1);
  W->ButtonMicRecordClick();
  Shows(4);
  ASSERT_NE(W->GetAudioRecordFrame(), nullptr);
  EXPECT_TRUE(W->GetAudioRecordFrame()->isVisible());
  // The voice lane's plus opens the recorder's page too, from any page.
  W->ButtonFilesClick();
  W->SetActivePageIndex(2);
  W->PageControlChange();
  W->TimeLineAddTrackClick(W->TimeLineEx, &W->TimeLineEx->LayerRecords());
  EXPECT_EQ(W->ActivePageIndex(), 0);
  Shows(4);
  // Recorder -> a library -> back: the recorder again.
  P.SetPage(TFramePanelFilesNew::pgSounds);
  Shows(3);
  P.ButtonBackClick();
  Shows(4);
  // An empty media list: the start page, and back from a library returns there.
  W->Editor->ProjectFiles().clear();
  P.ButtonFilesClick();
  Shows(0);
  P.SetPage(TFramePanelFilesNew::pgSounds);
  P.ButtonBackClick();
  Shows(0);

  // The start page's dialog: every file refused leaves the project as it was; an accepted one
  // joins, is selected, and the browser shows.
  auto Choose = [&](const QString& Names) {
    WithModal<QFileDialog, int>(
        [&] {
          P.ButtonAddFilesClick();
          return 0;
        },
        [&](QFileDialog* D) {
          if (Names.isEmpty()) return D->reject();
          D->setDirectory(Folder);
          D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Names);
          static_cast<QDialog*>(D)->done(QDialog::Accepted);
        });
  };
  // A project file is never media.
  {
    QFile F(Folder + QStringLiteral("other.prjnsp"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("<project/>");
  }
  W->Editor->Modified = false;
  Choose(QStringLiteral("\"other.prjnsp\""));
  EXPECT_FALSE(W->Editor->Modified);
  EXPECT_TRUE(W->Editor->ProjectFiles().isEmpty());
  Shows(0);
  const QString Pic = Picture(QStringLiteral("start.png"));
  Choose(QStringLiteral("\"start.png\" \"other.prjnsp\""));
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_EQ(W->Editor->ProjectFiles(), QStringList{Pic});
  Shows(1);
  ASSERT_EQ(Grid().MultiSelectedImages().size(), 1u);
  EXPECT_EQ(Grid().ImageTopText(Grid().MultiSelectedImages().front()), Pic);
  // A cancelled dialog changes nothing.
  W->Editor->Modified = false;
  Choose(QString());
  EXPECT_FALSE(W->Editor->Modified);
  Shows(1);
}

// The action row turns compact below 220 pixels of room for the pages; the tab bar narrows to the
// captions' widths, then to icons only.
TEST_F(MainMediaPanel, CompactActionRowAndNarrowingTabs) {
  TFramePanelFilesNew& P = *W->FramePanelFilesNew;
  W->ButtonImportFilesClick();
  QApplication::processEvents();
  struct {
    int32_t Room;
    bool Compact;
  } Rows[] = {{219, true}, {220, false}, {100, true}, {400, false}};
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Room);
    P.PanelFiles->resize(P.PanelFiles->width(), R.Room + 107 + 44);
    P.PanelFilesResize();
    EXPECT_EQ(P.ActionRowCompact(), R.Compact);
    EXPECT_EQ(P.PanelAddFilesButtons->height(), R.Compact ? 74 : 107);
    EXPECT_EQ(P.ButtonWeb->toolButtonStyle(), R.Compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(P.ButtonWeb->height(), R.Compact ? 60 : 91);
  }

  QList<QPushButton*> Tabs;
  for (QPushButton* B : {P.ButtonFiles, P.ButtonAddFootages, P.ButtonAddSound, P.ButtonMicRecord})
    if (!B->isHidden()) Tabs << B;
  ASSERT_GE(Tabs.size(), 2);
  // Wide: equal tabs with captions, sharing the bar.
  P.PanelAddFilesTop->resize(900, 44);
  P.PanelAddFilesTopResize();
  for (QPushButton* B : Tabs) {
    EXPECT_FALSE(B->text().isEmpty());
    EXPECT_EQ(B->width(), Tabs.front()->width());
  }
  EXPECT_LE(Tabs.back()->geometry().right(), 900);
  // Narrower: each tab as wide as its caption needs, still with captions (a longer caption, a
  // wider tab).
  int32_t Needed = 0;
  for (QPushButton* B : Tabs) {
    QFont F = B->font();
    F.setBold(true);
    Needed += QFontMetrics(F).horizontalAdvance(B->property("caption").toString()) + 48 + 2;
  }
  P.PanelAddFilesTop->resize(Needed + 4, 44);
  P.PanelAddFilesTopResize();
  for (QPushButton* B : Tabs) EXPECT_FALSE(B->text().isEmpty());
  EXPECT_GT(P.ButtonMicRecord->width(), P.ButtonFiles->width());
  EXPECT_LE(Tabs.back()->geometry().right(), Needed + 4);
  // Too narrow even for that: equal icon-only tabs, the caption as the hint.
  P.PanelAddFilesTop->resize(90, 44);
  P.PanelAddFilesTopResize();
  for (QPushButton* B : Tabs) {
    EXPECT_TRUE(B->text().isEmpty());
    EXPECT_EQ(B->toolTip(), B->property("caption").toString());
    EXPECT_EQ(B->width(), Tabs.front()->width());
  }
}

// The window tells the panel of every page change: leaving the Files page hides its panel and the
// recorder drops its interval selection on the voice lane; coming back shows it. The page's layout
// keeps the sound library's loading box centred in its grid.
TEST_F(MainMediaPanel, PageChangesReachThePanelAndItsLayout) {
  TWatchdog Dog;
  TFramePanelFilesNew& P = *W->FramePanelFilesNew;
  W->ButtonImportFilesClick();
  W->ButtonMicRecordClick();
  ASSERT_NE(W->GetAudioRecordFrame(), nullptr);
  TTimeLineLayerTracks& Voice = *W->TimeLineEx->TimeLineBlock->LayerRecords;
  TSelectInterval I = Voice.SelectInterval();
  I.isSelect = true;
  I.TimeEnd = 1000;
  Voice.SetSelectInterval(I);
  W->ButtonTitlesClick();
  EXPECT_FALSE(P.PanelFilesVisible());
  EXPECT_FALSE(Voice.SelectInterval().isSelect);
  W->ButtonImportFilesClick();
  EXPECT_TRUE(P.PanelFilesVisible());

  P.SetPage(TFramePanelFilesNew::pgSounds);
  TFrameAddSounds& Sounds = *P.FFrameAddSounds;
  Sounds.PanelLoadSoundFiles->move(0, 0);
  Sounds.ImageEnSounds->resize(500, 400);
  W->PageControlResize();
  EXPECT_EQ(Sounds.PanelLoadSoundFiles->geometry().center().x(), Sounds.ImageEnSounds->rect().center().x());
  EXPECT_EQ(Sounds.PanelLoadSoundFiles->geometry().center().y(), Sounds.ImageEnSounds->rect().center().y());
}
