// The effects page in the main window on a generated project: the shipped catalogue in the category
// list and the grid, every thumbnail rendered, a preset applied by double click and by a drop on the
// clip lane as one undo step, the strength drag's pause of the effect thread, the two resets of the
// live preview and the thumbnails, the lanes a dragged preset marks, the player chain stored into the
// clip, and the empty project's notice.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStackedWidget>
#include <QApplication>
#include <QCheckBox>
#include <QStackedWidget>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>
#include <QDirIterator>
#include <QFileDialog>
#include <QScrollArea>
#include <QSpinBox>
#include <QWindow>
#include <QComboBox>
#include <QLabel>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "program/window/Main.h"
#include "Dialogs/DlgBrowseImages/DlgBrowseImages.h"
#include "Dialogs/DlgCurves/DlgCurves.h"
#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgGIMPLevels/DlgGIMPLevels.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsMask.h"
#include "engine/effects/EffectsOverlay.h"
#include "Dialogs/DlgEffectsList/DlgEffectsList.h"
#include "Dialogs/DlgSavePresets/DlgSavePresets.h"
#include "engine/effects/EffectsSimple.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include "program/MainWindowClips.h"
#include "platform/base/Folders.h"
#include "engine/effects/EffectsPresetPreviewGen.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/ProjectHost.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "foundation/MessageDialog.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/EffectListSupport.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/PixelTestSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "plx/PlxProject.h"

namespace {

class MainEffects : public ::testing::Test {
public:
  static TProjectShape Shape() {
    TProjectShape S = TProjectShape::Small();
    S.Clips = 4;
    S.OverlayTracks = 2;
    return S;
  }
  static QString ProjectFile() {
    static const QString File =
        GenerateProjectFile(TestRootDir() + QStringLiteral("maineffects/"), Shape(), QStringLiteral("fx.prjnsp"));
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    const QString File = ProjectFile();
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    OpenSharedProjectClosingMessages(*W, File);
    ASSERT_EQ(W->Editor->Count(), Shape().Clips);
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
  }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  void SelectClip(int32_t Index) {
    TL().DeselectAll(-1);
    TL().SetFrameIndex(Index);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) TL().FrameList().GetFrame(i)->SetSelect(i == Index);
  }
  // Opens the page on category Category and waits until every cell is rendered.
  void OpenPage(int32_t Category) {
    W->ButtonEffectsClick();
    W->ListBoxPresetCategoryesList->setCurrentRow(Category);
    W->ListBoxPresetCategoryesListClick();
    WaitAllRendered();
  }
  // Waits until no thumbnail request is pending and every cell of the pass shows its picture.
  void WaitAllRendered() {
    TImageEnMView& B = *W->BrowserImages;
    ASSERT_TRUE(WaitFor([&] {
      if (B.ImageCount() == 0 || W->TimerEffectPreviewUpdate->Enabled() || W->PreviewEffectsParams.Index < 0)
        return false;
      for (int32_t i = 0; i < B.ImageCount(); ++i)
        if (B.ImageTag(i) != 2) return false;
      return true;
    }));
  }
  // The page's settings mode on the clip the player shows (selected); that clip's index.
  int32_t OpenSettingsMode() {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) {
      Reg.WriteBool(QStringLiteral("ShowAddEffectQuery"), false);
      Reg.CloseKey();
    }
    OpenPage(1);
    // The clip the player shows is the one edited (a newly shown clip becomes the selected one).
    EXPECT_TRUE(WaitFor([&] {
      TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
      return Slot && Slot->IndexVideo() >= 0 && !W->TimerLoadVideo->Enabled() && W->TimerLoadVideo->Tag == 0;
    }));
    const int32_t K = W->FFPlayers->MainPlayerContext()->IndexVideo();
    SelectClip(K);
    W->ManagerEffectsInvalidate();
    W->SpeedButtonEffectsMode->click();
    return K;
  }
  // The picture on the preview's page (null without one).
  QImage PreviewPicture() const {
    auto* Page = dynamic_cast<TPlxPage*>(W->PlxProjectView->View()->Pages()->Item(0));
    return Page && Page->Bitmap() ? Page->Bitmap()->ToImage() : QImage();
  }
  // The same after a view tick that draws the standing frame anew.
  QImage TickedPreview() {
    W->FUpdatePosition = true;
    TickPreview(*W);
    return PreviewPicture();
  }
  std::unique_ptr<TMainForm> W;
};

// The page opened from its button and from the "Видео" menu command shows the shipped categories
// by their names with icons, and every cell of a category reaches its rendered picture: the
// cells of different presets differ, and each cell is the preset's own rendering of the source frame.
TEST_F(MainEffects, PageShowsTheCatalogueAndRendersEveryCell) {
  TWatchdog Watchdog;
  // The video clip: a picture with the detail in which every preset shows its own work.
  SelectClip(0);
  W->MenuItemVideoEffectClick(nullptr);
  EXPECT_EQ(W->ActivePageIndex(), 4);
  ASSERT_NE(W->PanelEffects, nullptr);
  EXPECT_TRUE(W->PanelEffects->isVisible());
  QListWidget& L = *W->ListBoxPresetCategoryesList;
  ASSERT_GE(L.count(), 3);
  EXPECT_EQ(L.item(L.count() - 1)->text(), QStringLiteral("UserEffects"));
  EXPECT_EQ(W->EffectsCategoryName(0), QStringLiteral("Избранное"));
  EXPECT_EQ(W->EffectsCategoryName(L.count() - 1), QStringLiteral("Мои эффекты"));
  EXPECT_EQ(W->EffectNames.TxtMyEffectsCaption, QStringLiteral("Мои эффекты"));
  EXPECT_GE(W->Bitmap32ListCtgEffects.size(), static_cast<size_t>(3 * L.count()));
  for (const QImage& Icon : W->Bitmap32ListCtgEffects) EXPECT_TRUE(Icon.width() <= 21 && Icon.height() <= 21);
  // Each category has an icon of its own (the first of its triple).
  for (int32_t i = 0; i < L.count(); ++i)
    for (int32_t j = i + 1; j < L.count(); ++j)
      EXPECT_NE(W->Bitmap32ListCtgEffects[static_cast<size_t>(3 * i)], W->Bitmap32ListCtgEffects[static_cast<size_t>(3 * j)])
          << i << " " << j;

  // Every shipped category (the user's own aside) by its name, with its presets rendered.
  ASSERT_GE(L.count(), 11);
  for (int32_t Category = 0; Category + 1 < L.count(); ++Category) {
    SCOPED_TRACE(Category);
    EXPECT_NE(W->EffectsCategoryName(Category), L.item(Category)->text());
    OpenPage(Category);
    TImageEnMView& B = *W->BrowserImages;
    ASSERT_GE(B.ImageCount(), 4);
    // Every cell has its preset's name, and the cells differ from one another.
    for (int32_t i = 0; i < B.ImageCount(); ++i) {
      const QString Key = QFileInfo(B.ImageFileName(i)).completeBaseName();
      EXPECT_NE(B.ImageBottomText(i), Key) << Key.toStdString();
      for (int32_t j = i + 1; j < B.ImageCount(); ++j) EXPECT_NE(B.Thumbnail(i), B.Thumbnail(j)) << i << " " << j;
    }
  }
  // The favourites begin with the pinned pair.
  OpenPage(0);
  EXPECT_EQ(QFileInfo(W->BrowserImages->ImageFileName(0)).completeBaseName().left(8), QStringLiteral("83002952"));
  EXPECT_EQ(QFileInfo(W->BrowserImages->ImageFileName(1)).completeBaseName().left(8), QStringLiteral("83002952"));
}

// Selecting the same clip again with every cell done renders nothing; another clip renders all again.
TEST_F(MainEffects, SameClipRendersNothingAnotherRendersAll) {
  TWatchdog Watchdog;
  SelectClip(0);
  OpenPage(1);
  ASSERT_NE(W->CurPrewUpdater, nullptr);
  TUpdaterCurrPresetPage& U = *W->CurPrewUpdater;
  const int32_t Renders = U.RenderCount.load();
  const uint64_t Generation = U.Generation();
  W->TimerEffectPreviewUpdateTimer();
  // What the tick posted has run: the worker was handed no pass and no entry to render, so it renders
  // nothing later either.
  QApplication::processEvents();
  EXPECT_FALSE(W->TimerEffectPreviewUpdate->Enabled());
  EXPECT_EQ(U.Generation(), Generation);
  const std::vector<int32_t> States = U.States();
  EXPECT_EQ(std::count(States.begin(), States.end(), 2), static_cast<std::ptrdiff_t>(States.size()));
  EXPECT_EQ(U.RenderCount.load(), Renders);
  SelectClip(2);
  W->ManagerEffectsInvalidate();
  W->TimerEffectPreviewUpdateTimer();
  WaitAllRendered();
  EXPECT_EQ(W->CurPrewUpdater->RenderCount.load(), Renders + W->BrowserImages->ImageCount());
}

// A double click and a drop on the clip lane each apply the selected preset as one undo step that
// undo and redo reverse; the clip keeps its rotation; the same preset again adds no step.
TEST_F(MainEffects, ApplyByDoubleClickAndDropIsOneUndoStep) {
  TWatchdog Watchdog;
  OpenPage(1);
  SelectClip(1);
  TImageEnMView& B = *W->BrowserImages;
  B.SetSelectedImage(2);
  TVideoItem* Item = TL().FrameList().GetFrame(1)->DataPointer;
  const int32_t Angle = Item->GetAngleRotate();
  const QStringList A = ProjectModel(*W->Editor);
  const int32_t Steps = W->HistoryManager->Count();
  W->BrowserImagesDblClick();
  const QStringList Bm = ProjectModel(*W->Editor);
  EXPECT_NE(A, Bm);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_TRUE(B.isEnabled());
  EXPECT_EQ(Item->GetAngleRotate(), Angle);
  EXPECT_TRUE(TL().FrameList().GetFrame(1)->IconsVisible[iiEffect]);
  TVideoEffectsManager Chain;
  Chain.LoadFromString(Item->EffectsData, true, false);
  EXPECT_EQ(Chain.PresetIndex, 2);
  EXPECT_EQ(Chain.CategoryIndex, 1);
  // Once more: the same text, no new step.
  W->BrowserImagesDblClick();
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, A));
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Bm));

  // A drag of another preset onto clip 3 on the clip lane.
  TTimeLineLayerSlides* Lane = TL().TimeLineBlock->LayerSlides.get();
  ASSERT_NE(Lane, nullptr);
  QPoint Target(-1, -1);
  for (int32_t y = 0; y < TL().height() && Target.x() < 0; y += 4)
    for (int32_t x = 0; x < TL().width() && Target.x() < 0; x += 4) {
      const THitTestInfoSlide Hit = Lane->HitTestClient(TPoint(x, y), -1);
      if (Hit.IsSlide && Hit.SlideIndex == 3) Target = QPoint(x, y);
    }
  ASSERT_GE(Target.x(), 0);
  const QString Before3 = TL().FrameList().GetFrame(3)->DataPointer->EffectsData;
  W->HistoryManager->Clear();
  const int32_t Steps2 = W->HistoryManager->Count();
  B.SetSelectedImage(0);
  const QPoint Start(B.ImageX(0) + 20, B.ImageY(0) + 20);
  W->BrowserImagesMouseDown(Start.x(), Start.y());
  W->BrowserImagesMouseMove(Start.x() + 30, Start.y() + 30, true);
  const QPoint Drop = B.viewport()->mapFromGlobal(TL().mapToGlobal(Target));
  W->BrowserImagesMouseUp(Drop.x(), Drop.y());
  EXPECT_NE(TL().FrameList().GetFrame(3)->DataPointer->EffectsData, Before3);
  EXPECT_EQ(W->HistoryManager->Count(), Steps2 + 1);
  W->SpeedButtonUndoClick();
  EXPECT_EQ(TL().FrameList().GetFrame(3)->DataPointer->EffectsData, Before3);
}

// A preset file that cannot be read keeps its cell's placeholder and, applied, changes nothing.
TEST_F(MainEffects, BrokenPresetChangesNothing) {
  TWatchdog Watchdog;
  OpenPage(1);
  SelectClip(1);
  TImageEnMView& B = *W->BrowserImages;
  const QString Broken = TestRootDir() + QStringLiteral("maineffects/broken.eff");
  {
    QFile F(Broken);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("not a preset container");
  }
  B.SetImageFileName(0, Broken);
  B.SetSelectedImage(0);
  const QStringList A = ProjectModel(*W->Editor);
  const int32_t Steps = W->HistoryManager->Count();
  W->BrowserImagesDblClick();
  EXPECT_TRUE(SameProject(*W->Editor, A));
  EXPECT_EQ(W->HistoryManager->Count(), Steps);
  EXPECT_TRUE(B.isEnabled());
}

// A strength drag pauses the main slot's effects thread; its end resumes it on every path: while the
// loader runs, and when no release comes because the bar lost the focus.
TEST_F(MainEffects, StrengthDragResumesTheEffectThread) {
  TWatchdog Watchdog;
  SelectClip(0);
  OpenPage(1);
  W->BrowserImages->SetSelectedImage(0);
  W->BrowserImagesDblClick();
  ASSERT_FALSE(W->ManagerEffects->IsImageEffectsActive().Empty());
  TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
  ASSERT_NE(Slot, nullptr);
  ASSERT_NE(Slot->EffectThread(), nullptr);
  struct TCase {
    const char* Name;
    std::function<void(MainEffects&)> End;
  };
  const std::vector<TCase> Cases{
      {"end while the loader runs",
       [](MainEffects& T) {
         T.W->TimerLoadVideo->Tag = 1;
         T.W->PosBarPresetValChangePosEnd(40);
         T.W->TimerLoadVideo->Tag = 0;
       }},
      {"focus lost mid-drag",
       [](MainEffects& T) {
         QFocusEvent Out(QEvent::FocusOut);
         QApplication::sendEvent(T.W->PosBarPresetVal, &Out);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const int32_t Steps = W->HistoryManager->Count();
    W->PosBarPresetValChangePosBegin(100);
    EXPECT_TRUE(W->FStrengthPausedSlot);
    C.End(*this);
    EXPECT_FALSE(W->FStrengthPausedSlot);
    EXPECT_FALSE(W->FStrengthDrag);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_LE(W->HistoryManager->Count(), Steps + 1);
  }
  // A release without a press of its own leaves another command's lock alone.
  W->HistoryManager->Lock();
  W->PosBarPresetValChangePosEnd(70);
  EXPECT_TRUE(W->HistoryManager->Locked());
  W->HistoryManager->Unlock();
}

// After a live preview, undo, play and a page change each restore the stored look (the preview flag
// cleared); a trim, a layer selection and a move on the page forget the thumbnails' frame.
TEST_F(MainEffects, LivePreviewAndThumbnailResetsApart) {
  TWatchdog Watchdog;
  SelectClip(0);
  OpenPage(1);
  struct TCase {
    const char* Name;
    std::function<void(MainEffects&)> Run;
  };
  const std::vector<TCase> Leaves{
      {"page change", [](MainEffects& T) { T.W->ButtonImportFilesClick(); }},
      {"undo",
       [](MainEffects& T) {
         T.W->BrowserImagesDblClick();
         T.W->SpeedButtonUndoClick();
       }},
  };
  for (const TCase& C : Leaves) {
    SCOPED_TRACE(C.Name);
    W->ButtonEffectsClick();
    W->BrowserImages->SetSelectedImage(1);
    W->BrowserImagesImageSelect(1);
    EXPECT_TRUE(W->FEfectPreview);
    W->TimerEffectPreviewTimer();
    C.Run(*this);
    EXPECT_FALSE(W->FEfectPreview);
  }
  W->ButtonEffectsClick();
  WaitAllRendered();
  W->EffectsPreviewReset(TMainForm::erBreak);
  EXPECT_EQ(W->PreviewEffectsParams.Index, -1);
  EXPECT_EQ(W->CurPrewUpdater->FIndex, -1);
  // The live-preview reset alone leaves the thumbnails' frame.
  W->TimerEffectPreviewUpdateTimer();
  WaitAllRendered();
  W->FEfectPreview = true;
  W->ResetEfectPreview();
  EXPECT_GE(W->PreviewEffectsParams.Index, 0);
}

// On a project without clips the page does not open: the notice, and the page shown stays.
TEST(MainEffectsEmpty, EmptyProjectShowsTheNotice) {
  TWatchdog Watchdog;
  ProgramClosing = false;
  auto W = std::make_unique<TMainForm>();
  W->show();
  const int32_t Page = W->ActivePageIndex();
  EXPECT_EQ(ModalWindowsDuring([&] { W->ButtonEffectsClick(); }), 1);
  EXPECT_EQ(W->ActivePageIndex(), Page);
  W.reset();
}


// The display names from the name files of the user's folder and the program's premium lists: a
// "russian" section or plain lines, "NamesExt.dat" appending, premium lines with "#" anywhere left
// out, "UserEffects" renaming the user's category; then the grid's order by those names.
TEST(MainEffectsNames, NameFilesAndOrder) {
  TWatchdog Watchdog;
  ProgramClosing = false;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  const QString User = GetUserAppDataDir();
  const QString Presets = TVideoEffectsManager::PresetsFolder() + QLatin1Char('/');
  // The files touched are put back afterwards.
  std::map<QString, QByteArray> Saved;
  const QStringList Touched{User + "CtgNames.dat", User + "Names.dat", User + "NamesExt.dat", User + "UserNames.dat",
                            Presets + "PremiumNames.dat"};
  for (const QString& File : Touched) {
    QFile Fl(File);
    Saved[File] = Fl.open(QIODevice::ReadOnly) ? Fl.readAll() : QByteArray("\x01missing");
  }
  auto Write = [](const QString& File, const QByteArray& Text) {
    QFile Fl(File);
    ASSERT_TRUE(Fl.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Fl.write(Text);
  };
  Write(User + "CtgNames.dat", "01_Color=Plain colour\nUserEffects=Mine\n");  // no section: plain lines
  Write(User + "Names.dat", "[russian]\nb_key=Бета\na_key=Альфа 10\nc_key=Альфа 9\nblank=   \n");
  Write(User + "NamesExt.dat", "[russian]\nup_key=<..>\n");
  Write(User + "UserNames.dat", "a_key=Zed\n");
  Write(Presets + "PremiumNames.dat", "p_key=Премиум\nq_key=Некий #1\n#r_key=x\n");
  F.ReloadAssociateNamesList();
  struct TName {
    const char* Key;
    const char16_t* Expected;
    bool NamesFirst;
  };
  for (const TName& C : {TName{"b_key", u"Бета", false}, TName{"a_key", u"Zed", false}, TName{"a_key", u"Альфа 10", true},
                         TName{"up_key", u"<..>", false}, TName{"p_key", u"Премиум", false},
                         TName{"q_key", u"q_key", false}, TName{"blank", u"blank", false}}) {
    SCOPED_TRACE(C.Key);
    EXPECT_EQ(F.EffectPresetName(QString::fromLatin1(C.Key), C.NamesFirst), QString::fromUtf16(C.Expected));
  }
  EXPECT_EQ(F.EffectNames.TxtMyEffectsCaption, QStringLiteral("Mine"));
  F.ManagerEffects->CategoryesList = QStringList{"00_Favorites", "01_Color", "UserEffects"};
  EXPECT_EQ(F.EffectsCategoryName(1), QStringLiteral("Plain colour"));
  EXPECT_EQ(F.EffectsCategoryName(2), QStringLiteral("Mine"));
  EXPECT_EQ(F.EffectsCategoryName(0), QStringLiteral("00_Favorites"));

  // The order: "<..>" first, then the natural order of the names ("Альфа 9" before "Бета"); the
  // pinned pair only in category 0.
  TImageEnMView& B = *F.BrowserImages;
  B.Clear();
  for (const char* Key : {"c_key", "83002952721697171", "b_key", "up_key", "83002952530127531", "n_key"})
    B.AppendImage(QStringLiteral("/x/%1.eff").arg(QString::fromLatin1(Key)));
  auto Order = [&] {
    B.Sort([&](int32_t A, int32_t C) { return F.BrowserImagesCompare(A, C); });
    QStringList Keys;
    for (int32_t i = 0; i < B.ImageCount(); ++i) Keys << QFileInfo(B.ImageFileName(i)).completeBaseName();
    return Keys;
  };
  F.ListBoxPresetCategoryesList->clear();
  F.ListBoxPresetCategoryesList->addItems(F.ManagerEffects->CategoryesList);
  F.ListBoxPresetCategoryesList->setCurrentRow(0);
  const QStringList First = Order();
  EXPECT_EQ(First.mid(0, 2).join(','), QStringLiteral("83002952721697171,83002952530127531"));
  // A preset without a display name has the empty name, which comes before the others.
  EXPECT_EQ(First.mid(2), (QStringList{"up_key", "n_key", "c_key", "b_key"}));
  F.ListBoxPresetCategoryesList->setCurrentRow(1);
  const QStringList Other = Order();
  EXPECT_EQ(Other.first(), QStringLiteral("up_key"));
  EXPECT_LT(Other.indexOf("c_key"), Other.indexOf("b_key"));

  for (const auto& [File, Bytes] : Saved) {
    if (Bytes == QByteArray("\x01missing")) {
      QFile::remove(File);
      continue;
    }
    QFile Fl(File);
    if (Fl.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fl.write(Bytes);
  }
}

}  // namespace

// ---- The timeline menu's transition entries and the effects reset ----

namespace {

// Selects the transition after clip K as the timeline does.
void SelectTransition(TTimeLineEx& T, int32_t K) {
  T.DeselectAll(-1);
  T.SetFrameIndex(K);
  for (int32_t i = 0; i < T.FrameList().Count(); ++i) {
    T.FrameList().GetFrame(i)->SetSelect(i == K);
    T.FrameList().GetFrame(i)->SetSelectEffect(i == K);
  }
  T.FrameList().SetLastSelectIndex(K);
}

// Gives clip K a transition of Ms milliseconds in both of its copies.
void SetTransition(TMainForm& W, int32_t K, int32_t Ms) {
  TFrame* F = W.TimeLineEx->FrameList().GetFrame(K);
  F->SetEffectDuration(Ms);
  F->DataPointer->Transition.Duration = F->EffectDuration();
  W.InitTimesOffset();
}

QAction* MenuItem(TMainForm& W, const char* Name) {
  W.PopupMenuTimeLine();
  return W.PopupMenuTimeLineItem(QString::fromLatin1(Name));
}

}  // namespace

// The length entries: a length that fits half of both clips is set as one undo step that undo and
// redo reverse; the same length again, or one too long for a neighbour, records nothing.
TEST_F(MainEffects, TransitionLengthEntries) {
  TWatchdog Watchdog;
  TFrameList& Frames = TL().FrameList();
  // The transition between the two longest neighbours.
  int32_t K = 0;
  auto Half = [&](int32_t k) { return std::min(Frames.GetFrame(k)->Duration(), Frames.GetFrame(k + 1)->Duration()) / 2; };
  for (int32_t k = 1; k + 1 < Frames.Count(); ++k)
    if (Half(k) > Half(K)) K = k;
  ASSERT_GE(Half(K), 1000);
  SetTransition(*W, K, 0);
  SelectTransition(TL(), K);
  W->HistoryManager->Clear();
  const QStringList A = ProjectModel(*W->Editor);
  const int32_t Steps = W->HistoryManager->Count();
  QAction* One = MenuItem(*W, "MI_EffectsDur1");
  ASSERT_NE(One, nullptr);
  EXPECT_TRUE(W->CommandWindowAvailable(One->objectName()));
  One->trigger();
  EXPECT_EQ(Frames.GetFrame(K)->EffectDuration(), 1000);
  EXPECT_EQ(Frames.GetFrame(K)->DataPointer->Transition.Duration, 1000);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  const QStringList B = ProjectModel(*W->Editor);
  // The clip after the transition starts earlier by its length.
  EXPECT_LT(Frames.GetFrame(K + 1)->DataPointer->time_offset_us,
            Frames.GetFrame(K)->DataPointer->time_offset_us + int64_t{Frames.GetFrame(K)->Duration()} * 1000);
  One->trigger();
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  MenuItem(*W, "MI_EffectsDur10")->trigger();
  EXPECT_EQ(Frames.GetFrame(K)->EffectDuration(), 1000);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, A));
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, B));
}

// Copy to all sets every clip's transition kind (no length) in one step; copy length caps each copy
// at half of both clips around it, so a 3 s transition copied onto 2 s clips gives 1000 ms and the
// clips keep starting one after another; delete one and delete all, answered both ways.
TEST_F(MainEffects, TransitionCopyAndDeleteEntries) {
  TWatchdog Watchdog;
  TFrameList& Frames = TL().FrameList();
  const int32_t Count = Frames.Count();
  for (int32_t k = 0; k < Count; ++k) SetTransition(*W, k, 0);
  Frames.GetFrame(0)->SetEffectIndex(7);
  Frames.GetFrame(0)->DataPointer->Transition.Index = 7;
  SelectTransition(TL(), 0);
  W->HistoryManager->Clear();
  const int32_t Steps = W->HistoryManager->Count();
  MenuItem(*W, "MI_EffectsCopy")->trigger();
  for (int32_t k = 0; k < Count; ++k) {
    EXPECT_EQ(Frames.GetFrame(k)->EffectIndex(), 7) << k;
    EXPECT_EQ(Frames.GetFrame(k)->DataPointer->Transition.Index, 7) << k;
    EXPECT_EQ(Frames.GetFrame(k)->DataPointer->Transition.Duration, 0) << k;
  }
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);

  // The source holds the length of the longest pair; copies onto shorter clips are capped by half of
  // the clips around them, and the clips keep starting one after another.
  auto Cap = [&](int32_t k) {
    return k + 1 < Count ? std::min(Frames.GetFrame(k)->Duration(), Frames.GetFrame(k + 1)->Duration()) / 2
                         : Frames.GetFrame(k)->Duration() / 2;
  };
  int32_t Src = 0;
  for (int32_t k = 1; k + 1 < Count; ++k)
    if (Cap(k) > Cap(Src)) Src = k;
  const int32_t Length = Cap(Src);
  bool Capped = false;
  for (int32_t k = 0; k < Count; ++k) Capped = Capped || (k != Src && Cap(k) < Length);
  ASSERT_TRUE(Capped);
  SetTransition(*W, Src, Length);
  SelectTransition(TL(), Src);
  MenuItem(*W, "MI_EffectsLengthCopy")->trigger();
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 2);
  for (int32_t k = 0; k < Count; ++k) {
    EXPECT_EQ(Frames.GetFrame(k)->DataPointer->Transition.Duration, std::min(Length, Cap(k))) << k;
    EXPECT_LE(Frames.GetFrame(k)->EffectDuration(), Cap(k)) << k;
  }
  for (int32_t k = 1; k < Count; ++k)
    EXPECT_GT(Frames.GetFrame(k)->DataPointer->time_offset_us, Frames.GetFrame(k - 1)->DataPointer->time_offset_us) << k;

  // Delete the transition of clip 1.
  SelectTransition(TL(), 1);
  const int32_t Before = W->HistoryManager->Count();
  MenuItem(*W, "MI_EffectsDelete")->trigger();
  EXPECT_EQ(Frames.GetFrame(1)->DataPointer->Transition.Duration, 0);
  EXPECT_EQ(W->HistoryManager->Count(), Before + 1);

  // Delete all: "Нет" keeps everything, "Да" removes every length in one step.
  const QStringList Kept = ProjectModel(*W->Editor);
  WithModal<TMessageForm, int>(
      [&] {
        MenuItem(*W, "MI_DeleteAllEffects")->trigger();
        return 0;
      },
      [](TMessageForm* M) { M->done(IDNO); });
  EXPECT_TRUE(SameProject(*W->Editor, Kept));
  WithModal<TMessageForm, int>(
      [&] {
        MenuItem(*W, "MI_DeleteAllEffects")->trigger();
        return 0;
      },
      [](TMessageForm* M) { M->done(IDYES); });
  for (int32_t k = 0; k < Count; ++k) EXPECT_EQ(Frames.GetFrame(k)->DataPointer->Transition.Duration, 0) << k;
  EXPECT_EQ(W->HistoryManager->Count(), Before + 2);
  // On a project without any, it still asks and records its step.
  WithModal<TMessageForm, int>(
      [&] {
        MenuItem(*W, "MI_DeleteAllEffects")->trigger();
        return 0;
      },
      [](TMessageForm* M) { M->done(IDYES); });
  EXPECT_EQ(W->HistoryManager->Count(), Before + 3);
  W->SpeedButtonUndoClick();
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Kept));
}

// "Сбросить эффект" takes the image effects off a clip in one step (its rotation stays); undo gives
// them back.
TEST_F(MainEffects, ResetTakesTheClipsEffectsOff) {
  TWatchdog Watchdog;
  OpenPage(1);
  SelectClip(1);
  W->BrowserImages->SetSelectedImage(1);
  W->BrowserImagesDblClick();
  TVideoItem* Item = TL().FrameList().GetFrame(1)->DataPointer;
  const QStringList With = ProjectModel(*W->Editor);
  const int32_t Steps = W->HistoryManager->Count();
  W->LoadManagerEffect();
  QAction* Reset = MenuItem(*W, "PopupMenuTimeLineResetEffect");
  ASSERT_NE(Reset, nullptr);
  EXPECT_TRUE(W->CommandWindowAvailable(Reset->objectName()));
  Reset->trigger();
  TVideoEffectsManager Chain;
  Chain.LoadFromString(Item->EffectsData, true, false);
  EXPECT_EQ(Chain.ImageEffectsCount(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  // Nothing left to reset: no further step.
  W->SpeedButtonEffectClear->click();
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, With));
}

// ---- Settings mode ----

// The mode button shows the editor; the chain built by hand (add through the effect list, move,
// switch off, delete) changes the clip one undo step per change, which undo and redo restore; a
// slider released where it was pressed records nothing and keeps the redo steps; opening the page
// again shows the gallery.
TEST_F(MainEffects, SettingsModeBuildsTheChainOneStepEach) {
  TWatchdog Watchdog;
  const int32_t K = OpenSettingsMode();
  ASSERT_NE(W->FormEditPreset, nullptr);
  EXPECT_TRUE(W->PanelEffectSetting->isVisible());
  EXPECT_FALSE(W->PanelEffectPreview->isVisible());
  EXPECT_TRUE(W->SpeedButtonSavePreset->isVisible());
  EXPECT_TRUE(W->PresetEditorVisible());
  TFormEditPreset& E = *W->FormEditPreset;
  TVideoItem* Item = TL().FrameList().GetFrame(K)->DataPointer;
  auto Add = [&](TEffTypes Kind) { AddEffectThroughList(E, Kind); };
  std::vector<QStringList> Models{ProjectModel(*W->Editor)};
  const int32_t Steps = W->HistoryManager->Count();
  // The clip's own effects stay in front of the added ones.
  const int32_t Own = W->ManagerEffects->ImageEffectsCount();
  for (TEffTypes Kind : {eftBCSHEffect, eftSepiaEffect, eftPixelizedEffect, eftLevelsEffect}) {
    Add(Kind);
    Models.push_back(ProjectModel(*W->Editor));
  }
  TVideoEffectsManager Chain;
  Chain.LoadFromString(Item->EffectsData, true, false);
  ASSERT_EQ(Chain.ImageEffectsCount(), Own + 4);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 4);
  EXPECT_TRUE(TL().FrameList().GetFrame(K)->IconsVisible[iiEffect]);
  // The player's slot shows the chain the clip stores.
  if (TPlayerContext* Slot = W->FFPlayers->MainPlayerContext(); Slot && Slot->IndexVideo() == K && Slot->EffectsManager()) {
    EXPECT_EQ(Slot->EffectsManager()->ImageEffectsCount(), Own + 4);
  }

  // Move the levels effect up, switch the sepia off, delete the pixel cells: one step each.
  E.ListBoxApplyedEffects->setCurrentRow(Own + 3);
  E.BtnPresetItemUp->click();
  Chain.LoadFromString(Item->EffectsData, true, false);
  EXPECT_EQ(Chain.GetImageEffect(Own + 2)->EFType(), eftLevelsEffect);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 5);
  const QRect Row1 = E.ListBoxApplyedEffects->visualItemRect(E.ListBoxApplyedEffects->item(Own + 1));
  QTest::mouseClick(E.ListBoxApplyedEffects->viewport(), Qt::LeftButton, {}, QPoint(Row1.left() + 10, Row1.center().y()));
  Chain.LoadFromString(Item->EffectsData, true, false);
  EXPECT_FALSE(Chain.GetImageEffect(Own + 1)->Enabled);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 6);
  E.ListBoxApplyedEffects->setCurrentRow(Own + 3);
  E.BtnDeleteEffectApply->click();
  Chain.LoadFromString(Item->EffectsData, true, false);
  EXPECT_EQ(Chain.ImageEffectsCount(), Own + 3);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 7);
  const QStringList AfterDelete = ProjectModel(*W->Editor);

  // A BCS slider moved: one step; pressed and released in place: none, and redo survives.
  E.ListBoxApplyedEffects->setCurrentRow(Own);
  TPosbar* Brightness = E.PageControlEffectsParams->findChild<TPosbar*>(QStringLiteral("TrackBarBrightness"));
  ASSERT_NE(Brightness, nullptr);
  E.SliderBegin();
  Brightness->SetPosition(-60);
  E.SliderEnd();
  Chain.LoadFromString(Item->EffectsData, true, false);
  EXPECT_EQ(static_cast<TBCSHEffect*>(Chain.GetImageEffect(Own))->Values().Brightness, -60);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 8);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, AfterDelete));
  EXPECT_TRUE(W->HistoryManager->RedoActive());
  E.ListBoxApplyedEffects->setCurrentRow(Own);
  E.SliderBegin();
  E.SliderEnd();
  EXPECT_TRUE(W->HistoryManager->RedoActive());
  W->SpeedButtonRedoClick();
  Chain.LoadFromString(Item->EffectsData, true, false);
  EXPECT_EQ(static_cast<TBCSHEffect*>(Chain.GetImageEffect(Own))->Values().Brightness, -60);

  // Undo back to the start, then redo to the four effects.
  for (int i = 0; i < 8; ++i) W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Models[0]));
  for (int i = 1; i <= 4; ++i) {
    W->SpeedButtonRedoClick();
    EXPECT_TRUE(SameProject(*W->Editor, Models[i])) << i;
  }

  // A resize of the editor's container starts the layout timer; its tick keeps the list's panel at
  // least 80 pixels above the editor's bottom.
  W->TimerFormEditPresetResize->SetEnabled(false);
  E.SetControlsHeight(E.height());
  W->PanelContainerFrame->resize(W->PanelContainerFrame->width(), W->PanelContainerFrame->height() - 10);
  EXPECT_TRUE(W->TimerFormEditPresetResize->Enabled());
  W->TimerFormEditPresetResizeTimer();
  EXPECT_FALSE(W->TimerFormEditPresetResize->Enabled());
  EXPECT_LE(E.PanelMainControls->height(), E.height() - 80);

  // Opening the page again shows the gallery.
  W->ButtonEffectsClick();
  EXPECT_FALSE(W->PanelEffectSetting->isVisible());
  EXPECT_TRUE(W->PanelEffectPreview->isVisible());
  EXPECT_FALSE(W->SpeedButtonSavePreset->isVisible());
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg)) {
    Reg.DeleteValue(QStringLiteral("ShowAddEffectQuery"));
    Reg.CloseKey();
  }
}

// Saving the chain as an own preset lands in "Мои эффекты" in the gallery; deleting it asks, removes
// the file and shows the hint of an empty category. The selector steps and wraps, its menu picks.
TEST_F(MainEffects, OwnPresetsAndTheCategorySelector) {
  TWatchdog Watchdog;
  SelectClip(1);
  OpenPage(1);
  // The selector: back from the first wraps to the last, next from the last to the first.
  QListWidget& L = *W->ListBoxPresetCategoryesList;
  W->SelectEffectsCategory(0);
  W->BtnBackCategory->click();
  EXPECT_EQ(L.currentRow(), L.count() - 1);
  EXPECT_EQ(W->BtnCategoryList->text(), W->EffectsCategoryName(L.count() - 1));
  W->BtnNextCategory->click();
  EXPECT_EQ(L.currentRow(), 0);
  ASSERT_EQ(W->PopupMenuPresetCategoryes->actions().size(), L.count());
  W->PopupMenuPresetCategoryes->actions()[2]->trigger();
  EXPECT_EQ(L.currentRow(), 2);
  WaitAllRendered();

  // Nothing to save without effects.
  W->ManagerEffects->ClearImageEffects();
  WithModal<TMessageForm, int>(
      [&] {
        W->SpeedButtonSavePresetClick();
        return 0;
      },
      [](TMessageForm* M) { M->done(1); });
  W->BrowserImages->SetSelectedImage(0);
  W->BrowserImagesDblClick();
  W->SpeedButtonEffectsMode->click();
  WithModal<TFormSavePreset, int>(
      [&] {
        W->SpeedButtonSavePresetClick();
        return 0;
      },
      [](TFormSavePreset* D) {
        D->EditPresetName->setText(QStringLiteral("Мой пресет"));
        D->BtnSave->click();
      });
  EXPECT_EQ(L.currentRow(), L.count() - 1);
  EXPECT_EQ(W->EffectsMode(), 0);
  EXPECT_TRUE(W->PanelEffectPreview->isVisible());
  TImageEnMView& B = *W->BrowserImages;
  ASSERT_EQ(B.ImageCount(), 1);
  EXPECT_EQ(B.ImageBottomText(0), QStringLiteral("Мой пресет"));
  const QString File = W->EffectsEntryFile(0);
  EXPECT_TRUE(QFile::exists(File));
  WaitAllRendered();

  // Delete: "Нет" keeps it, "Да" removes file, cell and name.
  B.SetSelectedImage(0);
  WithModal<TMessageForm, int>(
      [&] {
        W->PI_DELETE_PRESETClick();
        return 0;
      },
      [](TMessageForm* M) { M->done(IDNO); });
  EXPECT_EQ(B.ImageCount(), 1);
  B.SetSelectedImage(0);
  WithModal<TMessageForm, int>(
      [&] {
        W->PI_DELETE_PRESETClick();
        return 0;
      },
      [](TMessageForm* M) { M->done(IDYES); });
  EXPECT_EQ(B.ImageCount(), 0);
  EXPECT_FALSE(QFile::exists(File));
  EXPECT_TRUE(W->LabelMyEffectInfo->isVisibleTo(W->PanelEffects));
  for (const QString& Line : W->EffectNames.AssociateUserNamesList) EXPECT_FALSE(Line.contains(QStringLiteral("Мой пресет")));
}

// A preset dragged from the page marks the clip lane and the overlay-video lane while the program
// option asks for it, and no lane once the button is let go; with the option off no lane is marked.
TEST_F(MainEffects, DragMarksTheLanesByTheOption) {
  TWatchdog Watchdog;
  OpenPage(1);
  SelectClip(0);
  TImageEnMView& B = *W->BrowserImages;
  TTimeLineBlock& Block = *TL().TimeLineBlock;
  ASSERT_NE(Block.LayerSlides, nullptr);
  ASSERT_NE(Block.LayerVideoLayers, nullptr);
  ASSERT_GT(TL().VideoLayersList->Count(), 0);
  const bool Saved = ProgramOptions.TimelineSelectTrack;
  for (const bool On : {true, false}) {
    SCOPED_TRACE(On ? "option on" : "option off");
    ProgramOptions.TimelineSelectTrack = On;
    const QString Before = TL().FrameList().GetFrame(0)->DataPointer->EffectsData;
    const QPoint Start(B.ImageX(0) + 20, B.ImageY(0) + 20);
    W->BrowserImagesMouseDown(Start.x(), Start.y());
    W->BrowserImagesMouseMove(Start.x() + 30, Start.y() + 30, true);
    EXPECT_EQ(Block.LayerSlides->Selected(), On);
    EXPECT_EQ(Block.LayerVideoLayers->Selected(), On);
    W->BrowserImagesMouseMove(Start.x() + 40, Start.y() + 40, true);
    EXPECT_EQ(Block.LayerSlides->Selected(), On);
    // Let go over the page itself: nothing is applied and the marks go.
    W->BrowserImagesMouseUp(Start.x() + 40, Start.y() + 40);
    EXPECT_FALSE(Block.LayerSlides->Selected());
    EXPECT_FALSE(Block.LayerVideoLayers->Selected());
    EXPECT_EQ(TL().FrameList().GetFrame(0)->DataPointer->EffectsData, Before);
  }
  // The press's own modifiers decide, not the keys the application saw last: with Ctrl held down
  // elsewhere a plain press still drags, and a press made with Ctrl or Shift drags nothing.
  ProgramOptions.TimelineSelectTrack = true;
  QTest::keyPress(W.get(), Qt::Key_Control, Qt::ControlModifier);
  ASSERT_EQ(QApplication::keyboardModifiers(), Qt::ControlModifier);
  for (const TShiftState Shift : {TShiftState(), TShiftState(ssCtrl), TShiftState(ssShift)}) {
    SCOPED_TRACE(int(Shift));
    const QPoint Start(B.ImageX(0) + 20, B.ImageY(0) + 20);
    W->BrowserImagesMouseDown(Start.x(), Start.y(), false, Shift);
    W->BrowserImagesMouseMove(Start.x() + 30, Start.y() + 30, true);
    EXPECT_EQ(Block.LayerSlides->Selected(), Shift == TShiftState());
    W->BrowserImagesMouseUp(Start.x() + 30, Start.y() + 30, Shift);
    EXPECT_FALSE(Block.LayerSlides->Selected());
  }
  QTest::keyRelease(W.get(), Qt::Key_Control, Qt::NoModifier);
  ProgramOptions.TimelineSelectTrack = Saved;
}

// The main preview slot's live chain is stored into the selected clip without an undo step, and
// nothing is stored without a selected clip; the selected clip is queued for a new thumbnail
// through the project host as well.
TEST_F(MainEffects, PlayerChainStoredAndThumbnailQueued) {
  TWatchdog Watchdog;
  OpenPage(1);
  TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
  ASSERT_NE(Slot, nullptr);
  ASSERT_NE(Slot->EffectsManager(), nullptr);
  TImageEnMView& B = *W->BrowserImages;
  ASSERT_GT(B.ImageCount(), 1);
  {
    std::lock_guard<std::recursive_mutex> Lock(Slot->EffectsManager()->CS());
    Slot->EffectsManager()->LoadPresetFromFile(B.ImageFileName(1));
  }
  const QString Live = Slot->EffectsManager()->SaveToString();
  ASSERT_GT(Slot->EffectsManager()->ImageEffectsCount(), 0);

  // No clip selected: nothing changes.
  const QStringList A = ProjectModel(*W->Editor);
  TL().DeselectAll(-1);
  TL().SetFrameIndex(-1);
  W->SaveCurPlayerEffects();
  EXPECT_TRUE(SameProject(*W->Editor, A));

  SelectClip(2);
  const int32_t Steps = W->HistoryManager->Count();
  W->FUpdatePosition = false;
  W->SaveCurPlayerEffects();
  EXPECT_EQ(TL().FrameList().GetFrame(2)->DataPointer->EffectsData, Live);
  EXPECT_EQ(W->HistoryManager->Count(), Steps);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_TRUE(W->FUpdatePosition);

  ThumbnailThreadPause();
  IProjectHost& Host = *W;
  Host.AddCurSynchrToArray(true);
  EXPECT_GE(ThumbnailQueueIndexOf(2), 0);
  ThumbnailThreadResume();
}

// The curves page's button opens the curves dialog on the clip's curves effect: an accepted stroke is
// one undo step (undo and redo give the models), an accept without a change keeps the redo steps, a
// cancel records nothing. The mask and light choosers take their picture from the picture browser.
TEST_F(MainEffects, CurvesDialogAndPictureChoosers) {
  TWatchdog Watchdog;
  const int32_t K = OpenSettingsMode();
  ASSERT_NE(W->FormEditPreset, nullptr);
  TFormEditPreset& E = *W->FormEditPreset;
  TVideoItem* Item = TL().FrameList().GetFrame(K)->DataPointer;
  auto Add = [&](TEffTypes Kind) { AddEffectThroughList(E, Kind); };
  Add(eftCurvesEffect);
  const int32_t Row = E.ListBoxApplyedEffects->currentRow();
  ASSERT_EQ(W->ManagerEffects->GetImageEffect(Row)->EFType(), eftCurvesEffect);
  auto* Button = E.PageControlEffectsParams->findChild<QPushButton*>(QStringLiteral("ButtonCurves"));
  ASSERT_NE(Button, nullptr);
  auto Open = [&](const std::function<void(TFormCurves*)>& Act) {
    WithModal<TFormCurves, int>(
        [&] {
          Button->click();
          return 0;
        },
        [&](TFormCurves* D) {
          D->CheckBoxPreview->setChecked(true);
          Act(D);
        });
  };
  auto Stroke = [](TFormCurves* D) {
    D->img32GraphMouseDown(70, 190);
    D->img32GraphMouseMove(80, 110, true);
    D->img32GraphMouseUp();
  };
  auto StoredCurves = [&] {
    TVideoEffectsManager Chain;
    Chain.LoadFromString(Item->EffectsData, true, false);
    TCurves C;
    CurvesInit(C);
    for (int32_t i = 0; i < Chain.ImageEffectsCount(); ++i)
      if (auto* e = dynamic_cast<TCurvesEffect*>(Chain.GetImageEffect(i))) C = e->FCurves;
    return C;
  };
  const QStringList Before = ProjectModel(*W->Editor);
  const int32_t Steps = W->HistoryManager->Count();

  // Cancelled after a stroke: nothing recorded, nothing changed.
  Open([&](TFormCurves* D) {
    Stroke(D);
    D->ButtonClose->click();
  });
  EXPECT_EQ(W->HistoryManager->Count(), Steps);
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  EXPECT_FALSE(W->HistoryManager->Locked());

  // Accepted: one step; the clip stores the bent curve.
  Open([&](TFormCurves* D) {
    Stroke(D);
    D->ButtonApply->click();
  });
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  const QStringList After = ProjectModel(*W->Editor);
  EXPECT_NE(StoredCurves().curve[0][80], 80);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, After));

  // Undone again, an accept without a change records nothing and the redo step survives.
  W->SpeedButtonUndoClick();
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  const int32_t Count = W->HistoryManager->Count();
  Open([](TFormCurves* D) { D->ButtonApply->click(); });
  EXPECT_EQ(W->HistoryManager->Count(), Count);
  EXPECT_TRUE(W->HistoryManager->RedoActive());
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, After));

  // The mask and light choosers: the browser's first picture of their set goes into the effect.
  for (const auto& [Kind, ButtonName, Set] :
       {std::tuple{eftNewCoolMaskEffect, "BtnOpenNewMaskFile", 0}, std::tuple{eftNewCoolLightEffect, "ButtonLightEffOpenImage", 1}}) {
    Add(Kind);
    const int32_t Steps2 = W->HistoryManager->Count();
    auto* Open2 = E.PageControlEffectsParams->findChild<QPushButton*>(QLatin1String(ButtonName));
    ASSERT_NE(Open2, nullptr);
    EXPECT_TRUE(Open2->isEnabled());
    QString Chosen;
    WithModal<TFormImageBrowser, int>(
        [&] {
          Open2->click();
          return 0;
        },
        [&, Set = Set](TFormImageBrowser* B) {
          EXPECT_EQ(B->LoadFromParam, Set);
          Chosen = B->SelectedFile();
          B->BtnOk->click();
        });
    ASSERT_FALSE(Chosen.isEmpty()) << ButtonName;
    TVideoEffectsManager Chain;
    Chain.LoadFromString(Item->EffectsData, true, false);
    const TImageEffect* Last = Chain.GetImageEffect(Chain.ImageEffectsCount() - 1);
    ASSERT_EQ(Last->EFType(), Kind);
    const QString Stored = Kind == eftNewCoolMaskEffect ? static_cast<const TNewCoolMaskEffect*>(Last)->EffImage()
                                                         : static_cast<const TNewCoolLightEffect*>(Last)->EffImage();
    EXPECT_EQ(Stored, Chosen);
    EXPECT_GE(W->HistoryManager->Count(), Steps2);
  }
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg)) {
    Reg.DeleteValue(QStringLiteral("ShowAddEffectQuery"));
    Reg.CloseKey();
  }
}

// The overlay videos after the start-up copy: the effect list offers the overlay row, the overlay
// page's browser shows every shipped clip by its picture, and each overlay preset applied to the clip
// in the preview puts its clip over the preview's frames.
TEST_F(MainEffects, OverlayVideosReachTheListThePageAndThePreview) {
  TWatchdog Watchdog;
  const QStringList Clips = QDir(TVideoOverlayEffect::ProgramVEffFolder()).entryList({QStringLiteral("*.tsrclip")});
  ASSERT_GE(Clips.size(), 5);
  const QString UserVEff = GetUserAppDataDir() + QStringLiteral("VEff/");
  for (const QString& Clip : Clips) EXPECT_TRUE(QFileInfo::exists(UserVEff + Clip)) << Clip.toStdString();
  TFormEffectsList List(GetUserAppDataDir());
  bool OverlayRow = false;
  for (int i = 0; i < List.ListBoxEffects->count(); ++i)
    OverlayRow |= List.ListBoxEffects->item(i)->data(Qt::UserRole).toString() == EffTypeEnumName(eftVideoOverlayEffect);
  EXPECT_TRUE(OverlayRow);

  const int32_t K = OpenSettingsMode();
  ASSERT_NE(W->FormEditPreset, nullptr);
  QStringList Browsed;
  for (int i = 0; i < W->FormEditPreset->BrowserVideoEffects->count(); ++i)
    Browsed << W->FormEditPreset->BrowserVideoEffects->item(i)->data(Qt::UserRole).toString();
  for (const QString& Clip : Clips) {
    const QString Name = QFileInfo(Clip).completeBaseName();
    EXPECT_TRUE(std::any_of(Browsed.begin(), Browsed.end(), [&](const QString& File) {
      return QFileInfo(File).completeBaseName() == Name;
    })) << Name.toStdString() << " in " << Browsed.join(',').toStdString();
  }
  W->SpeedButtonEffectsMode->click();

  // The overlay category: each preset applied to the shown clip reaches the preview's chain.
  int32_t Category = -1;
  for (int32_t i = 0; i < W->ListBoxPresetCategoryesList->count(); ++i)
    if (W->ListBoxPresetCategoryesList->item(i)->text() == QStringLiteral("08_Overlays")) Category = i;
  ASSERT_GE(Category, 0);
  OpenPage(Category);
  SelectClip(K);
  TImageEnMView& B = *W->BrowserImages;
  QStringList Played;
  for (int32_t i = 0; i < B.ImageCount(); ++i) {
    SCOPED_TRACE(B.ImageFileName(i).toStdString());
    B.SetSelectedImage(i);
    W->BrowserImagesDblClick();
    TVideoEffectsManager Stored;
    Stored.LoadFromString(TL().FrameList().GetFrame(K)->DataPointer->EffectsData, true, false);
    const auto* Overlay = dynamic_cast<const TVideoOverlayEffect*>(Stored.VideoOverlayEffect());
    ASSERT_NE(Overlay, nullptr);
    ASSERT_TRUE(QFileInfo::exists(Overlay->VideoFile()));
    TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
    ASSERT_NE(Slot, nullptr);
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard<std::recursive_mutex> Lock(Slot->EffectsManager()->CS());
      const auto* Live = dynamic_cast<const TVideoOverlayEffect*>(Slot->EffectsManager()->VideoOverlayEffect());
      return Live && Live->VideoFile() == Overlay->VideoFile();
    }));
    Played << QFileInfo(Overlay->VideoFile()).completeBaseName();
  }
  for (const QString& Clip : Clips) EXPECT_TRUE(Played.contains(QFileInfo(Clip).completeBaseName())) << Clip.toStdString();
}

// Every shipped preset, stored as the chain of a clip of the generated project, comes back unchanged
// when the project is saved and opened again.
TEST_F(MainEffects, ShippedPresetsSurviveSavingTheProject) {
  TWatchdog Watchdog;
  QStringList Files;
  QDirIterator Walk(TVideoEffectsManager::PresetsFolder(), {QStringLiteral("*.eff")}, QDir::Files, QDirIterator::Subdirectories);
  while (Walk.hasNext()) Files << Walk.next();
  Files.sort();
  ASSERT_GE(Files.size(), 60);
  const QString File = TestRootDir() + QStringLiteral("maineffects/presets-saved.prjnsp");
  const int32_t Clips = W->Editor->Count();
  for (qsizetype Start = 0; Start < Files.size(); Start += Clips) {
    std::vector<QString> Want;
    for (int32_t K = 0; K < Clips && Start + K < Files.size(); ++K) {
      TVideoEffectsManager Chain;
      Chain.LoadPresetFromFile(Files[Start + K]);
      TVideoItem* Item = TL().FrameList().GetFrame(K)->DataPointer;
      Item->EffectsData = Chain.SaveToString();
      Want.push_back(Item->EffectsData);
    }
    W->Editor->SaveProject(File, false, false);
    OpenSharedProjectClosingMessages(*W, File);
    ASSERT_EQ(W->Editor->Count(), Clips);
    for (size_t K = 0; K < Want.size(); ++K)
      EXPECT_EQ(TL().FrameList().GetFrame(static_cast<int32_t>(K))->DataPointer->EffectsData, Want[K])
          << Files[Start + static_cast<qsizetype>(K)].toStdString();
  }
}

// A click on a tile, the player paused on a video, a photo or a title, shows the tile's preset on
// the player at once, also when the tile is selected already: the frame on the page is the one the
// same preset gives once applied, and the click stores nothing.
TEST_F(MainEffects, ClickedTileShowsItsPresetOnThePlayer) {
  TWatchdog Watchdog;
  OpenPage(1);
  ASSERT_FALSE(PreviewPicture().isNull());
  TImageEnMView& B = *W->BrowserImages;
  const int32_t Tile = 2;
  for (const TVideoItemType Kind : {tiVideo, tiPhoto, tiTitle}) {
    int32_t K = 0;
    while (K < TL().FrameList().Count() && TL().FrameList().GetFrame(K)->DataPointer->TypeItem != Kind) ++K;
    ASSERT_LT(K, TL().FrameList().Count());
    SCOPED_TRACE(K);
    TVideoItem* Item = TL().FrameList().GetFrame(K)->DataPointer;
    W->FFPlayersSeek(Item->time_offset_us + 700000, true, true);
    ASSERT_TRUE(WaitFor([&] {
      TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
      return Slot && Slot->IndexVideo() == K && !W->TimerLoadVideo->Enabled() && W->TimerLoadVideo->Tag == 0 &&
             !W->FFPlayers->Seeking(true);
    }));
    SelectClip(K);
    W->ManagerEffectsInvalidate();
    const QImage Plain = TickedPreview();
    const QString Stored = Item->EffectsData;
    // The first clip's click selects the tile; the others' click the tile selected already.
    const QPoint At(B.ImageX(Tile) + B.ThumbWidth() / 2, B.ImageY(Tile) + B.ThumbHeight() / 3);
    ASSERT_EQ(B.ImageAtPos(At.x(), At.y()), Tile);
    QTest::mouseClick(B.viewport(), Qt::LeftButton, {}, At);
    EXPECT_EQ(B.SelectedImage(), Tile);
    EXPECT_TRUE(W->FEfectPreview);
    // The live preview's tick has run and drawn what it composed.
    ASSERT_TRUE(WaitFor([&] { return !W->TimerEffectPreview->Enabled(); }));
    do {
      WaitPreviewComposed(*W);
      RunPostedCalls();
    } while (PreviewComposing(*W));
    const QImage Live = PreviewPicture();
    EXPECT_EQ(Item->EffectsData, Stored);
    W->BrowserImagesDblClick();
    const QImage Applied = TickedPreview();
    ASSERT_TRUE(Plain.size() == Applied.size() && Live.size() == Applied.size());
    EXPECT_GT(MeanPictureDifference(Plain, Applied), 4.0);
    EXPECT_LT(MeanPictureDifference(Live, Applied), 1.0);
  }
}

// In the effect settings, an overlay video added from the tool bar and then an effect added with
// "+": the list shows the shown clip's chain with the effect, the clip stores it and the player
// shows it.
TEST_F(MainEffects, EffectAddedAfterAnOverlayVideoReachesThePlayer) {
  TWatchdog Watchdog;
  const int32_t K = OpenSettingsMode();
  ASSERT_NE(W->FormEditPreset, nullptr);
  TFormEditPreset& E = *W->FormEditPreset;
  ASSERT_FALSE(PreviewPicture().isNull());
  auto* File = dynamic_cast<TVideoItemFile*>(TL().FrameList().GetFrame(0)->DataPointer);
  ASSERT_NE(File, nullptr);
  const int32_t Tracks = TL().VideoLayersList->Count();
  WithModal<QFileDialog, int>(
      [&] {
        W->SpeedButtonAddVideoLayerClick(W->SpeedButtonAddVideoLayer);
        return 0;
      },
      [&](QFileDialog* D) {
        ASSERT_TRUE(TypeFileNames(D, {File->MediaFile()}));
        static_cast<QDialog*>(D)->done(QDialog::Accepted);
      });
  ASSERT_EQ(TL().VideoLayersList->Count(), Tracks + 1);
  ASSERT_TRUE(WaitPreviewSettled(*W));
  RunPostedCalls();
  TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
  ASSERT_TRUE(Slot && Slot->EffectsManager());
  // The preview shows clip K again, and the settings edit its chain.
  ASSERT_EQ(Slot->IndexVideo(), K);
  ASSERT_EQ(TL().FrameIndex(), K);
  TVideoItem* Item = TL().FrameList().GetFrame(K)->DataPointer;
  TVideoEffectsManager Stored;
  Stored.LoadFromString(Item->EffectsData, true, false);
  const int32_t Own = Stored.ImageEffectsCount();
  EXPECT_EQ(E.ListBoxApplyedEffects->count(), Own);
  const QImage Before = TickedPreview();
  AddEffectThroughList(E, eftSepiaEffect);
  EXPECT_EQ(E.ListBoxApplyedEffects->count(), Own + 1);
  Stored.LoadFromString(Item->EffectsData, true, false);
  ASSERT_EQ(Stored.ImageEffectsCount(), Own + 1);
  EXPECT_EQ(Stored.GetImageEffect(Own)->EFType(), eftSepiaEffect);
  {
    std::lock_guard<std::recursive_mutex> Lock(Slot->EffectsManager()->CS());
    EXPECT_EQ(Slot->EffectsManager()->SaveToString(), W->ManagerEffects->SaveToString());
  }
  const QImage After = TickedPreview();
  ASSERT_EQ(Before.size(), After.size());
  EXPECT_GT(MeanPictureDifference(Before, After), 4.0);
}

// The levels page of the effect settings draws its histogram and its bars across their boxes, the
// sliders at the ends of the bars; a black or white point typed with Enter reaches the clip's levels
// effect, and the list keeps its rows.
TEST_F(MainEffects, LevelsPanelSpansItsBoxesAndEnterKeepsTheList) {
  TWatchdog Watchdog;
  const int32_t K = OpenSettingsMode();
  ASSERT_NE(W->FormEditPreset, nullptr);
  TFormEditPreset& E = *W->FormEditPreset;
  AddEffectThroughList(E, eftLevelsEffect);
  TFormLevels* L = E.Levels();
  ASSERT_NE(L, nullptr);
  ASSERT_TRUE(WaitFor([&] { return L->isVisible() && L->ImageHistogram->width() > 300; }));
  QApplication::processEvents();
  // The histogram: its bars reach as far right in the box as the frame's brightest level.
  int32_t Top = 0;
  for (int32_t i = 0; i < 256; ++i)
    if (L->Histogram().Count(0, i) > 0) Top = i;
  ASSERT_GT(Top, 64);
  const QImage Box = L->ImageHistogram->grab().toImage();
  int32_t Right = -1;
  for (int32_t x = 0; x < Box.width(); ++x)
    for (int32_t y = 0; y < Box.height() && Right < x; ++y)
      if (QColor(Box.pixel(x, y)).lightness() > 150) Right = x;
  EXPECT_GE(Right, Box.width() * Top / 256 - 8) << Box.width();
  // The bars: the colour bar as wide as its box less the margins, the high sliders at the right end.
  for (TLevelsBar* Bar : {L->ImageInputBar, L->ImageOutputBar}) {
    EXPECT_EQ(Bar->ColourBar.width(), Bar->width() - 6);
    EXPECT_EQ(Bar->Sliders.back().first, Bar->width() - 3);
    const QImage Drawn = Bar->grab().toImage();
    EXPECT_NE(Drawn.pixel(Drawn.width() - 5, 4), Drawn.pixel(Drawn.width() - 1, 4));
  }

  // A value typed as a user types it: the box scrolled into view and clicked, the old digits
  // deleted, the new ones and Enter pressed, every event through the window to the focused box;
  // once in the levels just added, once in the levels taken again from the chain's row after another
  // effect was added (its panel made anew), with either Enter key.
  TVideoItem* Item = TL().FrameList().GetFrame(K)->DataPointer;
  const auto Stored = [&](int32_t Row) {
    TVideoEffectsManager Chain;
    Chain.LoadFromString(Item->EffectsData, true, false);
    const auto* Levels = dynamic_cast<const TLevelsEffect*>(Chain.GetImageEffect(Row));
    return Levels ? Levels->ActiveLevels() : TGimpLevels();
  };
  const int32_t Row = E.ListBoxApplyedEffects->currentRow();
  QWindow* Window = W->windowHandle();
  const auto Type = [&](QSpinBox* Edit, const char* Digits, Qt::Key Enter) {
    W->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
    E.ScrollBox->ensureWidgetVisible(Edit);
    const QPoint At = Edit->mapTo(W.get(), QPoint(Edit->width() / 3, Edit->height() / 2));
    ASSERT_EQ(W->childAt(At), Edit->findChild<QLineEdit*>());
    QTest::mouseClick(Window, Qt::LeftButton, {}, At);
    ASSERT_EQ(QApplication::focusWidget(), Edit);
    QTest::keyClick(Window, Qt::Key_End);
    for (int i = 0; i < 3; ++i) QTest::keyClick(Window, Qt::Key_Backspace);
    for (const char* D = Digits; *D; ++D) QTest::keyClick(Window, Qt::Key(Qt::Key_0 + (*D - '0')));
    QTest::keyClick(Window, Enter);
  };
  const int32_t Rows = E.ListBoxApplyedEffects->count();
  Type(L->EditLowInput, "20", Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return Stored(Row).InputMinValues[0] == 20; }));
  EXPECT_EQ(E.ListBoxApplyedEffects->count(), Rows);
  EXPECT_EQ(E.ListBoxApplyedEffects->currentRow(), Row);
  EXPECT_EQ(E.Levels(), L);
  EXPECT_EQ(L->EditLowInput->value(), 20);

  AddEffectThroughList(E, eftSepiaEffect);
  ASSERT_EQ(E.ListBoxApplyedEffects->count(), Rows + 1);
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  const QRect LevelsRow = E.ListBoxApplyedEffects->visualItemRect(E.ListBoxApplyedEffects->item(Row));
  QTest::mouseClick(Window, Qt::LeftButton, {},
                    E.ListBoxApplyedEffects->viewport()->mapTo(W.get(), QPoint(LevelsRow.left() + 60, LevelsRow.center().y())));
  ASSERT_EQ(E.ListBoxApplyedEffects->currentRow(), Row);
  ASSERT_TRUE(WaitFor([&] { return E.Levels() && E.Levels()->isVisible(); }));
  L = E.Levels();
  EXPECT_EQ(L->EditLowInput->value(), 20);
  Type(L->EditHighInput, "200", Qt::Key_Enter);
  ASSERT_TRUE(WaitFor([&] { return Stored(Row).InputMaxValues[0] == 200; }));
  EXPECT_EQ(Stored(Row).InputMinValues[0], 20);
  EXPECT_EQ(E.ListBoxApplyedEffects->count(), Rows + 1);
  EXPECT_EQ(E.ListBoxApplyedEffects->currentRow(), Row);
  EXPECT_EQ(E.Levels(), L);
  EXPECT_EQ(L->EditHighInput->value(), 200);
}

