// The titles page on the shipped title templates: the page button's two ways in, the category lists
// with their keys, adding a template by double click and by drop (title clips or overlay layers, one
// undo step each), the progress window's Stop, the template preview over the player, and the adding
// that keeps the add queue and the browser's previews alive when something goes wrong.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "Dialogs/DlgAfterTitles/DlgAfterTitles.h"
#include "Dialogs/DlgProgress/DlgProgress.h"
#include "Dialogs/DlgTemplateWizard/DlgTemplateWizard.h"
#include "Dialogs/DlgTutorialHint/TutorialHint.h"
#include "program/window/Main.h"
#include "program/MainQueueSupport.h"
#include "engine/content/TitleTemplatesPath.h"
#include "engine/overlay/TitleCatalogue.h"
#include "engine/preview/FrameTitlePlayer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/CategoryRows.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "engine/preview/Players.h"
#include <QAction>
#include <QScopeGuard>
#include "program/routines/LibMainFormFiles.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/PixelTestSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

QString TitlesProject() {
  static const QString File = [] {
    TProjectShape S = TProjectShape::ClipsOnly(3);
    return GenerateProjectFile(TestRootDir() + QStringLiteral("maintitles-project/"), S, QStringLiteral("titles.prjnsp"));
  }();
  return File;
}

class MainTitles : public TWindowProjectTest {
protected:
  void SetUp() override {
    NewFilesQueue.clear();
    OpenProject(TitlesProject(), 3);
    W->ShowDlgAfterTitles = false;
  }
  void TearDown() override {
    TMainForm::AddTitleDropProbe = nullptr;
    NewFilesQueue.clear();
    TWindowProjectTest::TearDown();
  }
  void OpenTemplates(int Row) {
    W->ButtonTitlesClick();
    W->ListBoxSimpleTextCtg->setCurrentRow(-1);
    W->ListBoxTitleCtg->setCurrentRow(Row);
    W->ListBoxTitleCtgClick();
    ASSERT_TRUE(W->ImageEnTitles->isVisible());
  }
  // The window at its least height with the templates page open: the category column, laid out.
  QScrollArea* LowWindowCategoryColumn() {
    W->resize(W->width(), W->minimumHeight());
    OpenTemplates(0);
    auto* column = W->PanelTitleCtg->findChild<QScrollArea*>(QStringLiteral("ScrollBoxTitleCtg"));
    QApplication::processEvents();
    return column;
  }
  QStringList Items() const {
    QStringList r;
    for (int32_t i = 0; i < W->ImageEnTitles->ImageCount(); ++i) r << W->ImageEnTitles->ImageBottomText(i);
    return r;
  }
  QPoint Centre(int32_t Index) const {
    return QPoint(W->ImageEnTitles->ImageX(Index) + 70, W->ImageEnTitles->ImageY(Index) + 45);
  }
  int32_t Titles() const {
    int32_t n = 0;
    for (int32_t i = 0; i < W->Editor->Count(); ++i) n += dynamic_cast<TVideoItemTitles*>(W->Editor->FrameItem(i)) ? 1 : 0;
    return n;
  }
  // A press, a move past the drag threshold and a release at Global (a point of any widget).
  void DragTo(int32_t Index, const QPoint& Global) {
    const QPoint down = Centre(Index);
    W->ImageEnTitlesMouseDown(down.x(), down.y(), mbLeft, TShiftState());
    const QPoint far = down + QPoint(10, 10);
    W->ImageEnTitlesMouseMove(far.x(), far.y(), TShiftState(ssLeft));
    ASSERT_TRUE(W->DragFromBrowser);
    const QPoint at = W->ImageEnTitles->viewport()->mapFromGlobal(Global);
    W->ImageEnTitlesMouseMove(at.x(), at.y(), TShiftState(ssLeft));
    W->ImageEnTitlesMouseUp(at.x(), at.y(), TShiftState());
  }
  QPoint LaneGlobal(TTimeLineLayer* Lane, int32_t X) const {
    return W->TimeLineEx->mapToGlobal(QPoint(X, Lane->Top + Lane->Height() / 2));
  }
};

}  // namespace

// The page button: on an empty project the full-frame titles of category 0 (every template, the
// first chosen), with clips once back on the simple texts; a category shows only its templates;
// Down on the last text category and Up on the first title category cross between the lists.
TEST_F(MainTitles, PageButtonCategoriesAndKeys) {
  TWatchdog Dog;
  const int32_t shipped = int32_t(QDir(GetTitleTemplatesPath(1)).entryList({QStringLiteral("*.acdt")}).size());
  ASSERT_GE(shipped, 10);
  // With clips: the first press stays on the simple texts.
  QTest::mouseClick(W->ButtonTitles, Qt::LeftButton);
  EXPECT_EQ(W->PanelTitlesType->property("Tag").toInt(), 1);
  // An empty project opens on the templates, all of them.
  W.reset();
  W = ShownMainWindow();
  ASSERT_EQ(W->TimeLineEx->FrameList().Count(), 0);
  QTest::mouseClick(W->ButtonTitles, Qt::LeftButton);
  EXPECT_EQ(W->PanelTitlesType->property("Tag").toInt(), 2);
  EXPECT_EQ(W->ListBoxTitleCtg->currentRow(), 0);
  EXPECT_EQ(W->FDefTitlesTypeTag, 1);
  EXPECT_TRUE(W->ImageEnTitles->isVisible());
  EXPECT_FALSE(W->BrowserAddText->isVisible());
  EXPECT_GE(W->ImageEnTitles->ImageCount(), shipped + 2);  // the pack's too
  // A press on a template previews it over the player.
  QTest::mousePress(W->ImageEnTitles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(0));
  QTest::mouseRelease(W->ImageEnTitles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(0));
  EXPECT_EQ(W->ImageEnTitles->SelectedImage(), 0);
  EXPECT_TRUE(W->PanelTitleSlidePreview->isVisible());
  EXPECT_EQ(W->PreviewTitleSlideImage->Bitmap().Height(), 1080);
  // The master order: category 1's templates first, "new" ones first within theirs, the pack's last.
  const QStringList all = Items();
  EXPECT_TRUE(all.first().startsWith(QStringLiteral("intro_")));
  EXPECT_LT(all.indexOf(QStringLiteral("holiday_stars")), all.indexOf(QStringLiteral("holiday_card")));
  EXPECT_TRUE(all.last().startsWith(QStringLiteral("seasons\\")));

  // Each category shows what the shipped lists give it, the pack's category last, whatever their order.
  const QString ctg = AppPath + QStringLiteral("Data/TitleImageCtg/");
  const int32_t rows = int32_t(ReadCatalogueNames(ctg + QStringLiteral("TitleCtgNames.dat")).size());
  const TPresetLists lists = ReadPresetLists(ctg + QStringLiteral("TitlePresetsCtg.dat"), GetTitleTemplatesPath(1), rows);
  ASSERT_EQ(W->ListBoxTitleCtg->count(), rows + 1);
  const auto bare = [](QStringList Names) {
    for (QString& n : Names) n = n.left(n.lastIndexOf(QLatin1Char('.')));
    Names.sort();
    return Names;
  };
  for (int32_t row = 1; row <= rows; ++row) {
    SCOPED_TRACE(row);
    W->ListBoxTitleCtg->setCurrentRow(row);
    W->ListBoxTitleCtgClick();
    QStringList shown = Items();
    shown.sort();
    const QStringList listed =
        row < rows ? bare(lists[size_t(row)])
                   : bare(ReadPackPresets(GetTitleTemplatesPath(1) + QStringLiteral("../ADDITIONS/seasons/Info/TitlePresets.dat")));
    EXPECT_GE(listed.size(), 2);
    EXPECT_EQ(shown, listed);
  }
  // The chosen template stays chosen by name when the next category holds it.
  W->ListBoxTitleCtg->setCurrentRow(4);
  W->ListBoxTitleCtgClick();
  W->ImageEnTitles->SetSelectedImage(1);
  const QString chosen = W->ImageEnTitles->ImageBottomText(1);
  W->ListBoxTitleCtg->setCurrentRow(0);
  W->ListBoxTitleCtgClick();
  EXPECT_EQ(W->ImageEnTitles->ImageBottomText(W->ImageEnTitles->SelectedImage()), chosen);

  // Keys: Up on the first title category goes to the last text category, Down back.
  W->ListBoxTitleCtg->setCurrentRow(0);
  W->ListBoxTitleCtg->setFocus();
  QTest::keyClick(W->ListBoxTitleCtg, Qt::Key_Up);
  EXPECT_EQ(W->ListBoxTitleCtg->currentRow(), -1);
  EXPECT_EQ(W->ListBoxSimpleTextCtg->currentRow(), W->ListBoxSimpleTextCtg->count() - 1);
  EXPECT_EQ(W->PanelTitlesType->property("Tag").toInt(), 1);
  QTest::keyClick(W->ListBoxSimpleTextCtg, Qt::Key_Down);
  EXPECT_EQ(W->ListBoxTitleCtg->currentRow(), 0);
  EXPECT_EQ(W->ListBoxSimpleTextCtg->currentRow(), -1);
  EXPECT_EQ(W->PanelTitlesType->property("Tag").toInt(), 2);
}

// A double click queues the template as a title clip at the end (categories 0-3), or with clips on
// the storyboard gives categories 4 and 5 as overlay layers at the cursor; each one undo step whose
// undo and redo are exact.
TEST_F(MainTitles, DoubleClickAddsAClipOrOverlayLayers) {
  TWatchdog Dog;
  struct TCase {
    int Row;
    bool Clip;
  } cases[] = {{1, true}, {2, true}, {3, true}, {6, true}, {7, true}, {8, true}, {9, true}, {10, true}, {0, true},
               {4, false}, {5, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    OpenTemplates(c.Row);
    const int32_t titles = Titles(), tracks = W->TimeLineEx->LayerLayers().Count();
    RoundTrip(
        [&] {
          QTest::mouseClick(W->ImageEnTitles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(0));
          QTest::mouseDClick(W->ImageEnTitles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(0));
          RunAddMediaQueue(*W);
        },
        1);
    EXPECT_EQ(Titles(), titles + (c.Clip ? 1 : 0));
    if (c.Clip) {
      EXPECT_NE(dynamic_cast<TVideoItemTitles*>(W->Editor->FrameItem(W->Editor->Count() - 1)), nullptr);
    }
    EXPECT_EQ(W->TimeLineEx->LayerLayers().Count() > tracks, !c.Clip);
  }
}

// A title whose page is filled with a picture: its undo and redo give back the clip's document, the
// name its picture goes by and the picture itself, each time in a new work folder; a project saved
// after the redo opens again with the page's picture in place.
TEST_F(MainTitles, PictureFilledTitleComesBackThroughRedoAndReopen) {
  TWatchdog Dog;
  OpenTemplates(7);  // the family category opens on a template whose page is a picture
  const auto Last = [&] { return dynamic_cast<TVideoItemTitles*>(W->Editor->FrameItem(W->Editor->Count() - 1)); };
  const auto Page = [&](TVideoItemTitles& T, QString& Fill) {
    TBitmap32 B;
    PrintSlideOrTitle(&B, T.LayersData, T.PlxTempDir(), W->Editor->Ratio(), Fill);
    return B.ToImage();
  };
  QString Document, Name, Fill;
  QImage Drawn;
  RoundTrip(
      [&] {
        QTest::mouseClick(W->ImageEnTitles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(0));
        QTest::mouseDClick(W->ImageEnTitles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(0));
        RunAddMediaQueue(*W);
        TVideoItemTitles* T = Last();
        ASSERT_NE(T, nullptr);
        Document = T->LayersData;
        Name = T->NameImage;
        Drawn = Page(*T, Fill);
      },
      1);
  ASSERT_FALSE(Fill.isEmpty());
  EXPECT_EQ(Name, QFileInfo(Fill).fileName());
  // A second round: the record the first redo made gives the same clip again.
  W->SpeedButtonUndoClick();
  W->SpeedButtonRedoClick();
  for (const bool Reopened : {false, true}) {
    SCOPED_TRACE(Reopened);
    if (Reopened) {
      const QString File = TestRootDir() + QStringLiteral("maintitles-picture/album.prjnsp");
      QDir().mkpath(QFileInfo(File).path());
      W->Editor->SaveProject(File, false, false);
      W.reset();
      ProgramClosing = false;
      // As in a later session: the work folder the picture was first unpacked into is gone.
      ASSERT_TRUE(QDir(QFileInfo(Fill).path()).removeRecursively());
      W = ShownMainWindow();
      OpenSharedProjectClosingMessages(*W, File);
    }
    TVideoItemTitles* T = Last();
    ASSERT_NE(T, nullptr);
    if (!Reopened) {
      EXPECT_EQ(T->LayersData, Document);
    }
    EXPECT_EQ(T->NameImage, Name);
    EXPECT_EQ(QFileInfo(T->PathImage).fileName(), Name);
    EXPECT_TRUE(QFileInfo(T->PathImage).isFile());
    QString Again;
    const QImage Printed = Page(*T, Again);
    // The page's picture is found under the clip's name for it; after the reopen, in the clip's own
    // work folder. The other picture layers come back too: the page prints as it was drawn.
    EXPECT_EQ(QFileInfo(Again).fileName(), Name);
    EXPECT_TRUE(QFileInfo(Again).isFile());
    if (Reopened) {
      EXPECT_EQ(QFileInfo(Again).path() + u'/', T->PlxTempDir());
    }
    EXPECT_EQ(Printed, Drawn);
  }
}

// Drops: on the storyboard a title clip at the drop's index; on the overlay lane and on the canvas
// the template's layers; each one undo step.
TEST_F(MainTitles, DropsOnStoryboardOverlayLaneAndCanvas) {
  TWatchdog Dog;
  OpenTemplates(1);
  TTimeLineBlock& B = *W->TimeLineEx->TimeLineBlock;
  const int32_t titles = Titles();
  RoundTrip([&] { DragTo(0, LaneGlobal(B.LayerSlides.get(), 95)); }, 1);
  EXPECT_EQ(W->Editor->Count(), 4);
  EXPECT_EQ(Titles(), titles + 1);
  W->HistoryManager->Clear();
  const int32_t tracks = W->TimeLineEx->LayerLayers().Count();
  RoundTrip([&] { DragTo(1, LaneGlobal(B.LayerLayers.get(), 300)); }, 1);
  EXPECT_GT(W->TimeLineEx->LayerLayers().Count(), tracks);
  const int32_t more = W->TimeLineEx->LayerLayers().Count();
  RoundTrip([&] { DragTo(1, W->PlxProjectView->mapToGlobal(W->PlxProjectView->rect().center())); }, 1);
  EXPECT_GT(W->TimeLineEx->LayerLayers().Count(), more);
  EXPECT_FALSE(W->DragFromBrowser);
  EXPECT_FALSE(W->FAddingTitle);
}

// From three templates on the progress window shows; its Stop after the second leaves two clips,
// in one undo step.
TEST_F(MainTitles, ProgressWindowStopEndsTheLoop) {
  TWatchdog Dog;
  OpenTemplates(0);
  for (int32_t i = 0; i < 5; ++i) W->ImageEnTitles->SelectImage(i, true);
  ASSERT_EQ(W->ImageEnTitles->MultiSelectedImages().size(), 5u);
  int32_t handled = 0;
  bool shown = false;
  W->OnAddMediaStep = [&](const TNewFileRec&, bool Handled) {
    if (!Handled) return;
    shown = shown || (ProgressForm && ProgressForm->isVisible());
    if (++handled == 2 && ProgressForm) ProgressForm->Stop = true;
  };
  RoundTrip([&] { W->AddNewFile(true, 1, W->ImageEnTitles); }, 1);
  W->OnAddMediaStep = nullptr;
  EXPECT_TRUE(shown);
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(W->Editor->Count(), 5);
  EXPECT_EQ(W->Editor->FrameItem(1)->TypeItem, tiTitle);
  EXPECT_EQ(W->Editor->FrameItem(2)->TypeItem, tiTitle);
  EXPECT_EQ(ProgressForm, nullptr);
}

// A double click on empty browser space while the queue runs: the videos queued before still
// arrive, in the run's one undo step, and undo stays on.
TEST_F(MainTitles, DoubleClickOnNothingKeepsTheQueueGoing) {
  TWatchdog Dog;
  OpenTemplates(1);
  const QStringList videos =
      QDir(QFileInfo(TitlesProject()).path() + QStringLiteral("/media/")).entryList({QStringLiteral("*.mp4")}, QDir::Files);
  ASSERT_FALSE(videos.isEmpty());
  const QString video = QFileInfo(TitlesProject()).path() + QStringLiteral("/media/") + videos.first();
  RoundTrip(
      [&] {
        W->AddFiles({video, video});
        // Before the queue's first step, far below the last thumbnail.
        W->OldPosition = QPoint(5, W->ImageEnTitles->viewport()->height() - 2);
        W->ImageEnTitlesDblClick();
        RunAddMediaQueue(*W);
      },
      1);
  EXPECT_EQ(W->Editor->Count(), 5);
  EXPECT_TRUE(W->SpeedButtonUndo->isEnabled());
}

// A drop whose adding raises leaves the browser previewing: the next selection shows its picture.
TEST_F(MainTitles, AFailedDropLeavesThePreviewsOn) {
  TWatchdog Dog;
  OpenTemplates(2);
  TMainForm::AddTitleDropProbe = [] { throw std::runtime_error("probe"); };
  TTimeLineBlock& B = *W->TimeLineEx->TimeLineBlock;
  EXPECT_THROW(DragTo(0, LaneGlobal(B.LayerSlides.get(), 95)), std::runtime_error);
  TMainForm::AddTitleDropProbe = nullptr;
  EXPECT_FALSE(W->FAddingTitle);
  EXPECT_FALSE(W->DragFromBrowser);
  EXPECT_EQ(W->Editor->Count(), 3);
  W->PreviewTitleSlideImage->Bitmap().SetSize(4, 4);
  W->ImageEnTitles->SetSelectedImage(1);
  W->ImageEnTitlesImageSelect();
  EXPECT_EQ(W->PreviewTitleSlideImage->Bitmap().Height(), 1080);
}

// The preview: a moving template plays over the player; picked again while it plays it restarts; a
// still one stops and hides the player and shows its picture; another moving one keeps the last
// frame of the first until it plays.
TEST_F(MainTitles, PreviewPlaysRestartsAndKeepsTheLastFrame) {
  TWatchdog Dog(240);
  OpenTemplates(1);
  const QStringList names = Items();
  const int32_t moving = int32_t(names.indexOf(QStringLiteral("intro_sunset")));
  const int32_t still = int32_t(names.indexOf(QStringLiteral("intro_plain")));
  ASSERT_GE(moving, 0);
  ASSERT_GE(still, 0);
  const QString movingFile = GetTitleTemplatesPath(1) + QStringLiteral("intro_sunset.acdt");
  auto pick = [&](int32_t i) {
    W->ImageEnTitles->SetSelectedImage(i);
    W->ImageEnTitlesImageSelect();
  };
  auto plays = [&](const QString& File) {
    return W->FrameTitleTemplatePlayer && W->FrameTitleTemplatePlayer->FileName() == File &&
           W->FrameTitleTemplatePlayer->isVisible() && W->FrameTitleTemplatePlayer->IsPlayng();
  };
  pick(moving);
  RunAddMediaEventsUntil([&] { return plays(movingFile); });
  const int32_t loads = W->FrameTitleTemplatePlayer->LoadAttempts();
  pick(moving);
  RunAddMediaEventsUntil([&] { return plays(movingFile); });
  EXPECT_EQ(W->FrameTitleTemplatePlayer->LoadAttempts(), loads);  // restarted, not loaded again
  pick(still);
  EXPECT_FALSE(W->FrameTitleTemplatePlayer->isVisible());
  EXPECT_TRUE(W->PreviewTitleSlideImage->isVisible());
  EXPECT_FALSE(W->ButtonPlayFootage->isVisible());

  // Another moving template while the first plays: the first's last frame shows meanwhile.
  OpenTemplates(3);
  const int32_t credits = int32_t(Items().indexOf(QStringLiteral("ending_credits")));
  ASSERT_GE(credits, 0);
  pick(int32_t(Items().indexOf(QStringLiteral("ending_plain"))));
  OpenTemplates(1);
  pick(moving);
  RunAddMediaEventsUntil([&] { return plays(movingFile); });
  OpenTemplates(3);
  W->ImageEnTitles->SetSelectedImage(credits);
  W->PlayTitleTemplatePreview(GetTitleTemplatesPath(1) + QStringLiteral("ending_credits.jpg"));
  EXPECT_TRUE(W->PreviewTitleSlideImage->isVisible());
  EXPECT_EQ(W->PreviewTitleSlideImage->Bitmap().Height(), 1080);
  RunAddMediaEventsUntil([&] { return plays(GetTitleTemplatesPath(1) + QStringLiteral("ending_credits.acdt")); });
  // No preview starts while a drag runs.
  W->DragFromBrowser = true;
  const int32_t before = W->FrameTitleTemplatePlayer->LoadAttempts();
  W->PlayTitleTemplatePreview(GetTitleTemplatesPath(1) + QStringLiteral("intro_sunset.jpg"));
  EXPECT_EQ(W->FrameTitleTemplatePlayer->LoadAttempts(), before);
  W->DragFromBrowser = false;
}

namespace {

void ForgetHint(const QString& Value) {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg)) Reg.DeleteValue(Value);
}
void MarkHintSeen(const QString& Value) {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg)) Reg.WriteBool(Value, true);
}

// Opens the painted hint's targets once it shows, then closes it by key.
QList<QRect> HintTargets(TMainForm& W, const std::function<void()>& Show) {
  QList<QRect> Targets;
  QTimer::singleShot(0, &W, [&W, &Targets] {
    auto* Hint = W.findChild<TFormTutorialHint*>();
    ASSERT_NE(Hint, nullptr);
    Targets = Hint->Targets;
    QTest::keyClick(Hint, Qt::Key_Escape);
  });
  Show();
  return Targets;
}

QRect InWindow(const TMainForm& W, const QWidget* Control) { return QRect(Control->mapTo(&W, QPoint(0, 0)), Control->size()); }

}  // namespace

// The two titles hints: the template hint marks a template, a stretch of the clip lane and one of the
// overlay lane; the style hint a style of the second row and the overlay lane from x 190 to 390. Each
// is offered once (its timer's tag), and deinterlacing reaches the players with the preview timer on.
TEST_F(MainTitles, HintsMarkTheirTargetsAndDeinterlacingReachesThePlayers) {
  TWatchdog Dog;
  W->OnMainWindowActive = [] { return true; };
  const auto seen = qScopeGuard([] {
    MarkHintSeen(QStringLiteral("FormTitlesHintShow"));
    MarkHintSeen(QStringLiteral("FormTextTitlesHintShow"));
  });
  OpenTemplates(1);
  ForgetHint(QStringLiteral("FormTitlesHintShow"));
  const QList<QRect> titles = HintTargets(*W, [&] { W->TimerTitlesHintTimer(); });
  ASSERT_EQ(titles.size(), 3);
  EXPECT_TRUE(InWindow(*W, W->ImageEnTitles).intersects(titles[0]));
  EXPECT_EQ(titles[0].size(), QSize(W->ImageEnTitles->ThumbWidth() + 4, W->ImageEnTitles->ThumbHeight() + 4));
  const QRect timeline = InWindow(*W, W->TimeLineEx);
  EXPECT_TRUE(timeline.intersects(titles[1]));
  EXPECT_EQ(titles[1].x(), timeline.x() + 91);
  EXPECT_GE(titles[1].width(), 30);
  EXPECT_GE(titles[2].x(), std::max(titles[1].x() + titles[1].width() + 220, 595));
  EXPECT_EQ(titles[2].width(), 150);
  EXPECT_EQ(W->TimerTitlesHint->Tag, 1);

  W->ButtonsTitleClick(1);
  ForgetHint(QStringLiteral("FormTextTitlesHintShow"));
  const QList<QRect> texts = HintTargets(*W, [&] { W->TimerTextTitlesHintTimer(); });
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(InWindow(*W, W->BrowserAddText).intersects(texts[0]));
  EXPECT_EQ(texts[1].x(), 190);
  EXPECT_EQ(texts[1].width(), 200);
  EXPECT_TRUE(timeline.intersects(texts[1]));
  EXPECT_EQ(W->TimerTextTitlesHint->Tag, 1);

  QAction* item = W->MenuItem(QStringLiteral("MenuItemDeinterlacing"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  for (bool on : {true, false}) {
    item->setChecked(on);
    W->MenuItemDeinterlacingClick(item);
    EXPECT_EQ(W->FFPlayers->Deinterlace(), on);
    EXPECT_TRUE(W->TimerView->Enabled());
  }
}

// Shift and a click in the titles browser: every template from the anchor (the last plain click) to
// the clicked one is chosen, upwards too; without an anchor the first chosen template is it.
TEST_F(MainTitles, ShiftClickChoosesARange) {
  TWatchdog Dog;
  OpenTemplates(0);
  TImageEnMView* B = W->ImageEnTitles;
  ASSERT_GE(B->ImageCount(), 7);
  auto Click = [&](int32_t Index, Qt::KeyboardModifiers Keys) {
    B->SetViewY(std::max(0, B->ImageY(Index) + B->ViewY() - 4));
    QApplication::processEvents();
    const QPoint At = Centre(Index);
    ASSERT_EQ(B->ImageAtPos(At.x(), At.y()), Index);
    QTest::mouseClick(B->viewport(), Qt::LeftButton, Keys, At);
  };
  auto Chosen = [&] {
    std::vector<int32_t> R = B->MultiSelectedImages();
    std::sort(R.begin(), R.end());
    return R;
  };
  struct Row {
    int32_t Plain, Shifted;
    std::vector<int32_t> Expect;
  };
  for (const Row& R : {Row{1, 4, {1, 2, 3, 4}}, Row{6, 3, {3, 4, 5, 6}}, Row{2, 2, {2}}}) {
    SCOPED_TRACE(R.Plain);
    Click(R.Plain, Qt::NoModifier);
    EXPECT_EQ(Chosen(), std::vector<int32_t>{R.Plain});
    EXPECT_EQ(W->ImageEnTitlesStartIndex, R.Plain);
    Click(R.Shifted, Qt::ShiftModifier);
    EXPECT_EQ(Chosen(), R.Expect);
  }
  // No anchor: the range runs from the first chosen template.
  Click(5, Qt::NoModifier);
  W->ImageEnTitlesStartIndex = -1;
  Click(2, Qt::ShiftModifier);
  EXPECT_EQ(Chosen(), (std::vector<int32_t>{2, 3, 4, 5}));
}

namespace {

// A text as the texts window shows it in one field: its line breaks as blanks, no blanks around it.
QString ShippedTitleLine(QString Text) {
  Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return Text.trimmed();
}

// The texts of a template's text layers read from its file, pages in order.
QStringList ShippedTemplateTexts(const QString& File) {
  struct TFree {
    void operator()(TPlxView* V) const { V->Free(); }
  };
  std::unique_ptr<TPlxView, TFree> V(TPlxView::Create(nullptr));
  EXPECT_EQ(LoadTitleTemplateFile(V.get(), File, MakeTestDir(QStringLiteral("maintitles-shipped-unpack"))), QString());
  QStringList Out;
  for (int32_t p = 0; p < V->Pages()->Count(); ++p)
    if (auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(p)))
      for (int32_t l = 0; l < Page->Layers()->Count(); ++l)
        if (auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(l)); T && T->Text())
          Out << ShippedTitleLine(T->Text()->Text());
  return Out.mid(0, TFormAfterTitles::kFieldCount);
}

// What the texts window offers: its shown fields in order.
QStringList ShippedOfferedTexts(const TFormAfterTitles& D) {
  QStringList Out;
  if (!D.MemoEdit->isHidden()) Out << ShippedTitleLine(D.MemoEdit->toPlainText());
  for (int32_t i = 0; i < TFormAfterTitles::kFieldCount; ++i) {
    if (!D.EditText[size_t(i)]->isHidden()) Out << ShippedTitleLine(D.EditText[size_t(i)]->text());
    if (!D.MemoEditN[size_t(i)]->isHidden()) Out << ShippedTitleLine(D.MemoEditN[size_t(i)]->toPlainText());
  }
  return Out;
}


// A document's layers as lines: the class, place, text, font and style of each, and the document's
// layer records; what an unchanged pass through the title editor must keep.
QStringList ShippedDocumentLayers(const QString& LayersData, const QString& Folder) {
  struct TFree {
    void operator()(TPlxView* V) const { V->Free(); }
  };
  std::unique_ptr<TPlxView, TFree> V(TPlxView::Create(nullptr));
  QStringList Out;
  if (!LoadTemplateFromString(V.get(), LayersData, Folder, QString(), QString())) return Out;
  // A title's effect moves from its template's description to the clip's own effect text when the
  // editor applies it (compared by the caller); the rest of the description stays.
  Out << QString(V->UserData).remove(QRegularExpression(QStringLiteral("<EffectsData>.*</EffectsData>"),
                                                        QRegularExpression::DotMatchesEverythingOption));
  for (int32_t p = 0; p < V->Pages()->Count(); ++p)
    if (auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(p)))
      for (int32_t l = 0; l < Page->Layers()->Count(); ++l) {
        auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(l));
        if (!L) continue;
        const TFloatRect R = L->Location();
        QString Line = QStringLiteral("%1 %2 %3 %4 %5").arg(L->ClassName()).arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom);
        if (auto* T = dynamic_cast<TPlxLayerText*>(L); T && T->Text())
          Line += QStringLiteral(" %1 %2 %3").arg(T->Text()->Text(), T->Text()->Font()).arg(int(T->Text()->Style()));
        Out << Line;
      }
  return Out;
}

// The player and the timeline's cursor at Ms, as a click on the timeline puts them.
void ShippedCursorTo(TMainForm& W, int64_t Ms) {
  W.InitTimesOffset();
  // The next clip prepared too, so that a time inside a transition shows it as the preview does.
  W.FFPlayersSeek(Ms * 1000, true, true);
  W.SetProgressBarPosition(Ms);
  W.TimeLineEx->SetTimePosition(Ms);
  WaitFor([&] { return !W.FFPlayers->Seeking(true) && !W.FFPlayers->IsBusy(); });
  QApplication::processEvents();
}

// The title editors' working folders in the private temporary folder.
QStringList ShippedEditorWorkFolders() {
  return QDir(PlxDiskFolder(PlxGetTempFolder()) + QStringLiteral("VLM Software/TessaroMEDIA/"))
      .entryList({QStringLiteral("TITLETemplates*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The page a title clip prints.
QImage ShippedTitlePage(TMainForm& W, TVideoItemTitles& T) {
  TBitmap32 B;
  QString Fill;
  PrintSlideOrTitle(&B, T.LayersData, T.PlxTempDir(), W.Editor->Ratio(), Fill);
  return B.ToImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The shipped catalogue from the window: the first template of each title category as its list on
// disk names it, and the first style of each text category, each added by a double click (a title
// clip; the overlay categories 4 and 5 and the styles as overlay layers) in one undo step whose undo
// gives the project before. The texts window offers the template's texts; a title clip opened in
// the title editor and applied unchanged keeps its document; the project saved and opened again
// gives the same model and the same preview pictures.
TEST_F(MainTitles, ShippedCategoriesRoundTripFromTheWindow) {
  TWatchdog Dog(900);
  const QString ctg = AppPath + QStringLiteral("Data/TitleImageCtg/");
  const int32_t rows = int32_t(ReadCatalogueNames(ctg + QStringLiteral("TitleCtgNames.dat")).size());
  const TPresetLists lists = ReadPresetLists(ctg + QStringLiteral("TitlePresetsCtg.dat"), GetTitleTemplatesPath(1), rows);
  ASSERT_GE(rows, 6);
  // The categories of the lists, then those of the packs, in the window's order.
  std::vector<QStringList> categories(lists.begin(), lists.end());
  const QString packs = GetTitleTemplatesPath(1) + QStringLiteral("../ADDITIONS/");
  for (const QString& pack : QDir(packs).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    categories.push_back(ReadPackPresets(packs + pack + QStringLiteral("/Info/TitlePresets.dat")));
  ASSERT_EQ(int32_t(categories.size()), W->ListBoxTitleCtg->count());
  W->ShowDlgAfterTitles = true;
  int64_t cursor = 500;
  for (int32_t row = 1; row < int32_t(categories.size()); ++row) {
    SCOPED_TRACE(row);
    ASSERT_FALSE(categories[size_t(row)].isEmpty());
    const QString first = categories[size_t(row)].first();
    const QString name = first.left(first.lastIndexOf(QLatin1Char('.')));
    SCOPED_TRACE(name.toStdString());
    OpenTemplates(row);
    const int32_t index = int32_t(Items().indexOf(name));
    ASSERT_GE(index, 0);
    const bool clip = row != 4 && row != 5;
    const QString file = W->TitleTemplateFileOf(name, 1);
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    const QStringList want = ShippedTemplateTexts(file);
    EXPECT_FALSE(want.isEmpty());
    if (!clip) ShippedCursorTo(*W, cursor += 1500);
    const int32_t titles = Titles(), tracks = W->TimeLineEx->LayerLayers().Count();
    QStringList offered;
    int32_t shown = 0;
    RoundTrip(
        [&] {
          shown = AnswerModalsDuring<TFormAfterTitles>(
              [&] {
                W->ImageEnTitles->SetViewY(std::max(0, W->ImageEnTitles->ImageY(index) + W->ImageEnTitles->ViewY() - 4));
                QApplication::processEvents();
                QTest::mouseClick(W->ImageEnTitles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(index));
                QTest::mouseDClick(W->ImageEnTitles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(index));
                RunAddMediaEventsUntil([&] {
                  return NewFilesQueue.empty() && W->TimerAddNewFiles && W->TimerAddNewFiles->Tag == 0 &&
                         !W->TimerAddNewFiles->Enabled();
                });
              },
              [&](TFormAfterTitles* D) {
                offered = ShippedOfferedTexts(*D);
                D->ButtonCancel->click();
              });
        },
        1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(offered, want);
    EXPECT_EQ(Titles(), titles + (clip ? 1 : 0));
    EXPECT_EQ(W->TimeLineEx->LayerLayers().Count() > tracks, !clip);
    if (!clip) {
      // The template's layers at the cursor, inside the picture whatever the template's page size.
      // The template's band comes with its text: a picture layer whose middle is drawn.
      const TFloatPoint canvas = W->PlxView()->Format()->Size();
      bool band = false;
      for (int32_t t = tracks; t < W->TimeLineEx->LayerLayers().Count(); ++t) {
        TLayerTrack* L = W->TimeLineEx->LayerLayers().GetLayer(t);
        EXPECT_EQ(L->CutBegin, cursor);
        for (int32_t k = 0; k < int32_t(L->FArrPlxData.size()); ++k) {
          const TPlxLayer* P = L->GetPlxLayerFromIndex(k);
          ASSERT_NE(P, nullptr);
          if (const auto* Pic = dynamic_cast<const TPlxLayerPicture*>(P)) {
            const QImage I(Pic->Image()->FileName());
            band = band || (!I.isNull() && I.pixelColor(I.width() / 2, I.height() / 2).alpha() > 0);
          }
          const TFloatRect R = P->Location();
          EXPECT_GE(R.Left, 0.0f);
          EXPECT_GE(R.Top, 0.0f);
          EXPECT_LE(R.Right, canvas.X);
          EXPECT_LE(R.Bottom, canvas.Y);
        }
      }
      EXPECT_TRUE(band);
      continue;
    }
    // Opened in the title editor and applied as it stands: the same document (its layers, texts,
    // fonts, places and records, and the page it prints); the editor may only fill in the defaults
    // of its background page.
    const int32_t last = W->Editor->Count() - 1;
    auto* T = dynamic_cast<TVideoItemTitles*>(W->Editor->FrameItem(last));
    ASSERT_NE(T, nullptr);
    const QStringList layers = ShippedDocumentLayers(T->LayersData, T->PlxTempDir());
    ASSERT_FALSE(layers.isEmpty());
    const QImage page = ShippedTitlePage(*W, *T);
    const QString effects = T->EffectsData;
    const QStringList workFolders = ShippedEditorWorkFolders();
    bool working = false;
    WithModal<TFormTEMPLATEWizard, int>(
        [&] {
          W->EditTitleClip(last);
          return 0;
        },
        [&](TFormTEMPLATEWizard* D) {
          working = ShippedEditorWorkFolders().size() > workFolders.size();
          D->ButtonApply->click();
        });
    // The editor's working folder was there while it was open and is gone with it.
    EXPECT_TRUE(working);
    EXPECT_EQ(ShippedEditorWorkFolders(), workFolders);
    T = dynamic_cast<TVideoItemTitles*>(W->Editor->FrameItem(last));
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(ShippedDocumentLayers(T->LayersData, T->PlxTempDir()), layers);
    EXPECT_EQ(T->EffectsData, effects);
    EXPECT_LT(MeanPictureDifference(ShippedTitlePage(*W, *T), page), 0.5);
  }
  // The first style of each text category as a text layer at the cursor.
  W->ShowDlgAfterAddTextLayer = false;
  W->ButtonsTitleClick(1);
  const int32_t texts = W->ListBoxSimpleTextCtg->count();
  ASSERT_EQ(int32_t(W->TextPresetsLst.size()), texts);
  for (int32_t row = 1; row < texts; ++row) {
    SCOPED_TRACE(row);
    ASSERT_FALSE(W->TextPresetsLst[size_t(row)].isEmpty());
    const QString first = W->TextPresetsLst[size_t(row)].first();
    const QString name = first.left(first.lastIndexOf(QLatin1Char('.')));
    SCOPED_TRACE(name.toStdString());
    // The new layer's property page, should one be open, closed first.
    if (W->PanelTextOptions->isVisible()) W->ButtonOptionsCloseClick();
    W->ButtonsTitleClick(1);
    W->ListBoxTitleCtg->setCurrentRow(-1);
    W->ListBoxSimpleTextCtg->setCurrentRow(row);
    W->ListBoxSimpleTextCtgClick();
    TImageEnMView* B = W->BrowserAddText;
    ASSERT_TRUE(B->isVisible()) << W->PanelTextOptions->isVisible();
    int32_t index = -1;
    for (int32_t i = 0; i < B->ImageCount() && index < 0; ++i)
      if (B->ImageBottomText(i).compare(name, Qt::CaseInsensitive) == 0) index = i;
    ASSERT_GE(index, 0);
    ShippedCursorTo(*W, cursor += 700);
    const int32_t tracks = W->TimeLineEx->LayerLayers().Count();
    RoundTrip(
        [&] {
          B->SetViewY(std::max(0, B->ImageY(index) + B->ViewY() - 4));
          QApplication::processEvents();
          const QPoint at(B->ImageX(index) + B->ThumbWidth() / 2, B->ImageY(index) + B->ThumbHeight() / 2);
          QTest::mouseClick(B->viewport(), Qt::LeftButton, Qt::NoModifier, at);
          QTest::mouseDClick(B->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        },
        1);
    EXPECT_EQ(W->TimeLineEx->LayerLayers().Count(), tracks + 1);
  }

  // Saved and opened again: the same model, the same preview at the middle of each title clip and
  // of each overlay track.
  W->InitTimesOffset();
  std::vector<int64_t> times;
  for (int32_t i = 0; i < W->Editor->Count(); ++i)
    if (auto* T = dynamic_cast<TVideoItemTitles*>(W->Editor->FrameItem(i)))
      times.push_back(T->time_offset_us / 1000 + T->CutDuration() / 2);
  for (int32_t i = 0; i < W->TimeLineEx->LayerLayers().Count(); ++i) {
    const TLayerTrack* L = W->TimeLineEx->LayerLayers().GetLayer(i);
    times.push_back((L->CutBegin + L->CutEnd) / 2);
  }
  const auto frames = [&] {
    std::vector<QImage> Out;
    W->InitTimesOffset();
    for (const int64_t Ms : times) {
      ShippedCursorTo(*W, Ms);
      W->PlxUpdateVisibleLayer(Ms, false);
      TBitmap32 P;
      EXPECT_TRUE(W->CurrentFramePicture(P)) << Ms;
      Out.push_back(P.ToImage().convertToFormat(QImage::Format_RGB32));
    }
    return Out;
  };
  const std::vector<QImage> before = frames();
  const QStringList model = ProjectModel(*W->Editor);
  const QString file = TestRootDir() + QStringLiteral("maintitles-shipped/shipped.prjnsp");
  QDir().mkpath(QFileInfo(file).path());
  W->Editor->SaveProject(file, false, false);
  W.reset();
  ProgramClosing = false;
  W = ShownMainWindow();
  OpenSharedProjectClosingMessages(*W, file);
  EXPECT_TRUE(SameProject(*W->Editor, model));
  const std::vector<QImage> after = frames();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < times.size(); ++i) {
    SCOPED_TRACE(times[i]);
    ASSERT_FALSE(before[i].isNull());
    ASSERT_EQ(after[i].size(), before[i].size());
    EXPECT_LT(MeanPictureDifference(after[i], before[i]), 2.0);
  }
}

// Every category's name shows whole beside its "new" marker, also while the column's scroll bar
// takes its room: the rows are as wide as the longest name needs at the lists' font.
TEST_F(MainTitles, EveryCategoryNameShowsWhole) {
  TWatchdog Dog;
  QScrollArea* column = LowWindowCategoryColumn();
  ASSERT_NE(column, nullptr);
  ASSERT_TRUE(column->verticalScrollBar()->isVisible()) << "the window is low enough for the column to scroll";
  for (QListWidget* list : {W->ListBoxSimpleTextCtg, W->ListBoxTitleCtg})
    for (int row = 0; row < list->count(); ++row) {
      const QString name = W->GetTitlesCategoryName(list->item(row)->data(Qt::UserRole).toString());
      SCOPED_TRACE(name.toStdString());
      const QRect r = list->visualItemRect(list->item(row));
      EXPECT_GE(r.width(), CategoryRowWidth(QFontMetrics(list->font()), {name}));
      EXPECT_LE(list->viewport()->mapTo(column->viewport(), r.topRight()).x(), column->viewport()->width());
    }
}

// The category column on a window too low for all its rows: each list is as high as its rows (none
// hidden inside a list), the column scrolls, a wheel over a list scrolls the column, and every row
// chosen, by a click or by the keys across both lists, is scrolled whole into sight.
TEST_F(MainTitles, CategoryColumnScrollsEveryRowIntoSight) {
  TWatchdog Dog;
  QScrollArea* column = LowWindowCategoryColumn();
  ASSERT_NE(column, nullptr);
  QScrollBar* bar = column->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the window is low enough for the column to scroll";
  for (QListWidget* list : {W->ListBoxSimpleTextCtg, W->ListBoxTitleCtg}) {
    ASSERT_GT(list->count(), 0);
    EXPECT_GE(list->viewport()->height(), list->count() * list->sizeHintForRow(0));
  }
  const auto inSight = [&](QListWidget* List, int Row) {
    const QRect r = List->visualItemRect(List->item(Row));
    const QRect shown(List->viewport()->mapTo(column->viewport(), r.topLeft()), r.size());
    return column->viewport()->rect().contains(shown);
  };
  // A wheel over the first list moves the column.
  bar->setValue(0);
  QWheelEvent wheel(QPointF(10, 10), W->ListBoxSimpleTextCtg->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(W->ListBoxSimpleTextCtg->viewport(), &wheel);
  EXPECT_GT(bar->value(), 0);
  // Down from the first text category to the last title category, then back up.
  bar->setValue(0);
  W->ListBoxTitleCtg->setCurrentRow(-1);
  W->ListBoxSimpleTextCtg->setCurrentRow(0);
  W->ListBoxSimpleTextCtg->setFocus();
  const int rows = W->ListBoxSimpleTextCtg->count() + W->ListBoxTitleCtg->count();
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up})
    for (int step = 1; step < rows; ++step) {
      QListWidget* list = W->ListBoxTitleCtg->currentRow() >= 0 ? W->ListBoxTitleCtg : W->ListBoxSimpleTextCtg;
      QTest::keyClick(list, key);
      QApplication::processEvents();
      QListWidget* now = W->ListBoxTitleCtg->currentRow() >= 0 ? W->ListBoxTitleCtg : W->ListBoxSimpleTextCtg;
      SCOPED_TRACE(now->objectName().toStdString() + " " + std::to_string(now->currentRow()));
      ASSERT_GE(now->currentRow(), 0);
      EXPECT_TRUE(inSight(now, now->currentRow()));
    }
  EXPECT_EQ(W->ListBoxSimpleTextCtg->currentRow(), 0);
  EXPECT_EQ(bar->value(), 0) << "the first caption is in sight again";
  // A click on the last title category, scrolled to as a user does.
  const int last = W->ListBoxTitleCtg->count() - 1;
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  ASSERT_TRUE(inSight(W->ListBoxTitleCtg, last));
  QTest::mouseClick(W->ListBoxTitleCtg->viewport(), Qt::LeftButton, Qt::NoModifier,
                    W->ListBoxTitleCtg->visualItemRect(W->ListBoxTitleCtg->item(last)).center());
  EXPECT_EQ(W->ListBoxTitleCtg->currentRow(), last);
  EXPECT_TRUE(W->ImageEnTitles->isVisible());
  EXPECT_TRUE(inSight(W->ListBoxTitleCtg, last));
}
