// The transitions page in the main window on a generated project with linked lanes: the categories
// and thumbnails, transitions put on clips by a drag onto the clip lane (real mouse events), by
// double click, on every clip and at random, each one undo step; the drag's states; the preview's
// direction, play, step and scrub; the gradient transitions blended alike by the page's preview, the
// project preview and the render.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QSet>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderJob.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/transitions/MaskTransitions.h"
#include "engine/transitions/TransitionCatalogue.h"
#include "engine/transitions/TransitionTables.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/DragWindow.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainFormFrames.h"
#include "platform/raster/ImageTransitions.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageTransitionPlayer.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainTransitions : public ::testing::Test {
public:
  static TProjectShape Shape() {
    TProjectShape S = TProjectShape::Small();
    S.Clips = 4;
    S.OverlayTracks = 3;
    return S;
  }
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("maintransitions/"), Shape(),
                                                    QStringLiteral("tr.prjnsp"));
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    const QString File = ProjectFile();
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    OpenSharedProjectClosingMessages(*W, File);
    ASSERT_EQ(W->Editor->Count(), Shape().Clips);
    TL().SetLaneLinks(true, true, true, true);
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
  }
  void TearDown() override {
    if (W && W->PicShowPreview) W->PicShowPreview->Stop();
    W.reset();
    ProgramClosing = false;
  }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  TImageEnMView& B() { return *W->ImageEnMViewTransitions; }
  TFrame* Frame(int32_t I) { return TL().FrameList().GetFrame(I); }
  void OpenCategory(const QString& Key) {
    W->ButtonTransitionsClick();
    ASSERT_EQ(W->ActivePageIndex(), 3);
    const int32_t Row = int32_t(W->TransitionCatalogue->ListBoxTransitionCtg.indexOf(Key));
    ASSERT_GE(Row, 0) << Key.toStdString();
    W->ListBoxTransitionCtg->setCurrentRow(Row);
    W->ListBoxTransitionCtgClick();
    QApplication::processEvents();
  }
  void SelectClips(std::initializer_list<int32_t> Clips) {
    TL().DeselectAll(-1);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) Frame(i)->SetSelect(false);
    for (int32_t i : Clips) Frame(i)->SetSelect(true);
    TL().SetFrameIndex(*Clips.begin());
  }
  // A point on the clip lane where a dropped transition goes to clip K: the right part of the clip,
  // in timeline coordinates.
  QPoint ClipPoint(int32_t K) {
    TTimeLineLayerSlides* Lane = TL().TimeLineBlock->LayerSlides.get();
    for (const TSlideDrawInfo& E : Lane->SlidesVisible())
      if (E.Index == K) return QPoint(E.Rect.Right - 4, E.Rect.Top + E.Rect.Height() / 2);
    return QPoint(-1, -1);
  }
  // Drags thumbnail Item with real mouse events onto clip K's transition place and releases (the
  // place is read once the drag has started: a drag scrolls a low clip lane into view).
  void DragThumbnail(int32_t Item, int32_t K) {
    QWidget* V = B().viewport();
    const QPoint Start(B().ImageX(Item) + 10, B().ImageY(Item) + 10);
    ASSERT_TRUE(MovePointerTo(V, Start));
    QTest::mousePress(V, Qt::LeftButton, Qt::NoModifier, Start);
    ASSERT_TRUE(MovePointerTo(V, Start + QPoint(6, 6)));
    ASSERT_TRUE(W->BrowserDragging);
    QApplication::processEvents();
    const QPoint Target = ClipPoint(K);
    ASSERT_GE(Target.x(), 0);
    const QPoint Global = TL().mapToGlobal(Target);
    QCursor::setPos(Global);
    QTest::mouseMove(V, V->mapFromGlobal(Global));
    QTest::mouseRelease(V, Qt::LeftButton, Qt::NoModifier, V->mapFromGlobal(Global));
  }
  // The overlay lane's spans.
  std::vector<std::pair<int64_t, int64_t>> OverlaySpans() {
    std::vector<std::pair<int64_t, int64_t>> S;
    for (int32_t i = 0; i < TL().LayerLayers().Count(); ++i)
      S.emplace_back(TL().LayerLayers().GetLayer(i)->CutBegin, TL().LayerLayers().GetLayer(i)->CutEnd);
    std::sort(S.begin(), S.end());
    return S;
  }
  std::unique_ptr<TMainForm> W;
};

// The page opens from its button with the catalogue's categories; a category shows its own
// transitions, a click on the shown category refills nothing, the new category's row carries the
// "new" marker.
TEST_F(MainTransitions, PageShowsCategoriesAndThumbnails) {
  TWatchdog Watchdog;
  OpenCategory(QStringLiteral("gradients"));
  EXPECT_TRUE(W->PanelTransitionMain->isVisible());
  EXPECT_EQ(W->ListBoxTransitionCtg->count(), W->TransitionCatalogue->ListBoxTransitionCtg.size());
  ASSERT_GT(B().ImageCount(), 0);
  std::vector<uint64_t> Ids;
  for (int32_t i = 0; i < B().ImageCount(); ++i) {
    EXPECT_GE(B().ImageTag(i), 59);
    EXPECT_LE(B().ImageTag(i), 118);
    Ids.push_back(B().ImageId(i));
  }
  W->ListBoxTransitionCtgClick();
  for (int32_t i = 0; i < B().ImageCount(); ++i) EXPECT_EQ(B().ImageId(i), Ids[size_t(i)]);
  // The rows drawn: the new category's has the marker's red, another's has none.
  const auto Red = [&](int32_t Row) {
    QImage Img(200, 30, QImage::Format_ARGB32);
    Img.fill(Qt::black);
    QPainter P(&Img);
    W->DrawTransitionCategoryRow(P, QRect(0, 0, 200, 30), Row, false, false);
    P.end();
    int32_t N = 0;
    for (int y = 0; y < Img.height(); ++y)
      for (int x = 0; x < Img.width(); ++x) N += Img.pixel(x, y) == qRgb(0xE5, 0x4B, 0x4B);
    return N;
  };
  EXPECT_GT(Red(int32_t(W->TransitionCatalogue->ListBoxTransitionCtg.indexOf(QStringLiteral("new")))), 0);
  EXPECT_EQ(Red(int32_t(W->TransitionCatalogue->ListBoxTransitionCtg.indexOf(QStringLiteral("basic")))), 0);
  // The category list is at least 155 wide.
  EXPECT_GE(W->PanelCtgTransitions->width(), 155);
}

// Resting the pointer: every tile gives the name of its transition, never its catalogue key
// ("main\\46"), a category whose name its row cuts ("Шторки и раскрытия" in the page's narrow list)
// gives the whole name, one shown whole gives none.
TEST_F(MainTransitions, TilesAndCutCategoriesGiveTheirNamesAsToolTips) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Category;
    const char* First;
    const char* Last;
  };
  for (const TCase& C : {TCase{"wipes", "Build up from left", "Unroll from left"},
                         TCase{"moves", "Push down", "Pivot from top left"},
                         TCase{"gradients", "Градиентные 1", nullptr}}) {
    SCOPED_TRACE(C.Category);
    OpenCategory(QString::fromLatin1(C.Category));
    ASSERT_GT(B().ImageCount(), 1);
    const auto TipOf = [&](int32_t I) {
      B().SetViewY(B().ImageY(I) + B().ViewY());
      return ToolTipAt(B().viewport(), QPoint(B().ImageX(I) + 10, B().ImageY(I) + 10));
    };
    EXPECT_EQ(TipOf(0), QString::fromUtf8(C.First));
    const int32_t Last = B().ImageCount() - 1;
    EXPECT_EQ(TipOf(Last), C.Last ? QString::fromUtf8(C.Last)
                                  : QStringLiteral("Градиентные %1").arg(B().ImageTag(Last) - 58));
  }
  // Every tile of the all-transitions view has a name of its own.
  OpenCategory(W->TransitionCatalogue->ListBoxTransitionCtg.value(0));
  ASSERT_EQ(B().ImageCount(), 119);
  ASSERT_TRUE(B().OnImageHint);
  QSet<QString> Names;
  for (int32_t i = 0; i < B().ImageCount(); ++i) {
    const QString Name = B().OnImageHint(&B(), i);
    EXPECT_FALSE(Name.isEmpty()) << i;
    EXPECT_FALSE(Name.contains(QLatin1Char('\\'))) << Name.toStdString();
    Names.insert(Name);
  }
  EXPECT_EQ(Names.size(), 119);
  QListWidget* List = W->ListBoxTransitionCtg;
  const auto RowOf = [&](const char* Key) {
    return List->item(int32_t(W->TransitionCatalogue->ListBoxTransitionCtg.indexOf(QLatin1String(Key))));
  };
  const QString Wipes = W->TransitionCatalogue->GetTransitionCategoryName(QStringLiteral("wipes"));
  ASSERT_EQ(Wipes, QStringLiteral("Шторки и раскрытия"));
  List->viewport()->repaint();
  EXPECT_EQ(ToolTipAt(List->viewport(), List->visualItemRect(RowOf("wipes")).center()), Wipes);
  EXPECT_EQ(ToolTipAt(List->viewport(), List->visualItemRect(RowOf("basic")).center()), QString());
}

// The commands, each one undo step that undo and redo reverse: a drop on a clip without a
// transition length gives it the kind and a length within its neighbours and moves the linked
// overlay lane by that length (deleting the transition moves it back); a double click sets the kind
// of the selected clips, apply-all of every clip, neither touching lengths.
TEST_F(MainTransitions, CommandsAreOneUndoStepEach) {
  TWatchdog Watchdog;
  OpenCategory(QStringLiteral("all"));
  // Clip 1 without a transition length: a drop computes one.
  const int32_t K = 1;
  TVideoItem* I = Frame(K)->DataPointer;
  I->Transition.Duration = 0;
  Frame(K)->SetEffectDuration(0);
  W->InitTimesOffset();
  // One overlay item late in the project, well past the clip's end.
  {
    const int64_t End = I->time_offset_us / 1000 + int64_t(std::trunc(double(I->CutDuration()) / EffectiveSpeed(I->UpdateVideo.SpeedVideo)));
    TLayerTrack* L = TL().LayerLayers().GetLayer(TL().LayerLayers().Count() - 1);
    const int64_t Length = L->CutEnd - L->CutBegin;
    L->CutBegin = End + 2000;
    L->CutEnd = End + 2000 + Length;
  }
  const auto SpansBefore = OverlaySpans();
  const int32_t Item = 3;
  const int32_t Tag = B().ImageTag(Item);
  int64_t D = std::min<int64_t>(2000, int64_t(std::trunc(double(I->CutDuration()) / EffectiveSpeed(Frame(K)->Speed()) / 2)));
  for (int32_t N : {K - 1, K + 1}) {
    const TVideoItem& NI = *Frame(N)->DataPointer;
    const auto* V = dynamic_cast<const TVideoItemFile*>(&NI);
    D = std::min<int64_t>(D, V && NI.TypeItem == tiVideo ? (V->CutEnd - V->CutBegin) / 2 : NI.Duration / 2);
  }
  const int64_t T = I->time_offset_us / 1000 + int64_t(std::trunc(double(I->CutDuration()) / EffectiveSpeed(I->UpdateVideo.SpeedVideo)));
  const QStringList M0 = ProjectModel(*W->Editor);
  const int32_t Steps = W->HistoryManager->Count();
  DragThumbnail(Item, K);
  EXPECT_FALSE(W->BrowserDragging);
  EXPECT_TRUE(FormDrag.isNull());
  EXPECT_EQ(Frame(K)->EffectIndex(), Tag);
  EXPECT_EQ(I->Transition.Index, Tag);
  EXPECT_EQ(I->Transition.Duration, D);
  EXPECT_EQ(Frame(K)->EffectDuration(), D);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  // The overlay items from the transition's old middle on moved left by D.
  const auto SpansAfter = OverlaySpans();
  ASSERT_EQ(SpansAfter.size(), SpansBefore.size());
  bool Moved = false;
  for (size_t i = 0; i < SpansBefore.size(); ++i)
    if (SpansBefore[i].first >= T) {
      EXPECT_EQ(SpansAfter[i].first, SpansBefore[i].first - D);
      Moved = true;
    }
  EXPECT_TRUE(Moved);
  const QStringList M1 = ProjectModel(*W->Editor);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, M0));
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, M1));
  // The same kind dropped again on a clip with a length: no step, the length stays.
  const int32_t Steps2 = W->HistoryManager->Count();
  DragThumbnail(Item, K);
  EXPECT_EQ(W->HistoryManager->Count(), Steps2);
  EXPECT_EQ(TL().FrameList().GetFrame(K)->EffectDuration(), D);
  // Deleting it moves the lane back.
  for (int32_t i = 0; i < TL().FrameList().Count(); ++i) Frame(i)->SetSelectEffect(i == K);
  W->TimeLineDeleteSelectedTransitions();
  EXPECT_EQ(OverlaySpans(), SpansBefore);

  // Double click with clips 0 and 2 selected, one already of that kind: one step, lengths kept.
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    std::vector<int32_t> Changed;
  };
  const int32_t Item2 = 5, Tag2 = B().ImageTag(Item2);
  const std::vector<TCase> Cases{
      {"double click", [&] {
         SelectClips({0, 2});
         Frame(2)->SetEffectIndex(Tag2);
         Frame(2)->DataPointer->Transition.Index = Tag2;
         B().SetSelectedImage(Item2);
         W->ImageEnMViewTransitionsDblClick();
         EXPECT_TRUE(W->TimerChangeTransition->Enabled());
         W->TimerChangeTransitionTimer();
       }, {0, 2}},
      {"apply to all", [&] {
         B().SetSelectedImage(Item2);
         W->BitBtnSelectTransitionAll->setEnabled(true);
         W->BitBtnSelectTransitionAll->click();
       }, {0, 1, 2, 3}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) {
      Frame(i)->SetEffectIndex(0);
      Frame(i)->DataPointer->Transition.Index = 0;
    }
    W->HistoryManager->Clear();
    std::vector<int32_t> Lengths;
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) Lengths.push_back(Frame(i)->DataPointer->Transition.Duration);
    C.Run();
    const QStringList After = ProjectModel(*W->Editor);
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_EQ(W->TimerChangeTransition->Tag, 0);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) {
      const bool Want = std::find(C.Changed.begin(), C.Changed.end(), i) != C.Changed.end();
      EXPECT_EQ(Frame(i)->EffectIndex(), Want ? Tag2 : 0) << i;
      EXPECT_EQ(Frame(i)->DataPointer->Transition.Index, Want ? Tag2 : 0) << i;
      EXPECT_EQ(Frame(i)->DataPointer->Transition.Duration, Lengths[size_t(i)]) << i;
    }
    W->SpeedButtonUndoClick();
    W->SpeedButtonRedoClick();
    EXPECT_TRUE(SameProject(*W->Editor, After));
  }
}

// Random transitions draw among the thumbnails shown: the gradient category gives only gradient
// transitions, a one-item browser its tag, an empty browser changes nothing and takes no step.
TEST_F(MainTransitions, RandomDrawsAmongTheShownThumbnails) {
  TWatchdog Watchdog;
  OpenCategory(QStringLiteral("gradients"));
  W->TransitionRandom.seed(7);
  W->HistoryManager->Clear();
  W->BitBtnRandomTransitions->click();
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  for (int32_t i = 0; i < TL().FrameList().Count(); ++i) {
    EXPECT_GE(Frame(i)->EffectIndex(), 59);
    EXPECT_LE(Frame(i)->EffectIndex(), 118);
    EXPECT_EQ(Frame(i)->DataPointer->Transition.Index, Frame(i)->EffectIndex());
  }
  // Many draws reach the last thumbnail too.
  const int32_t Last = B().ImageTag(B().ImageCount() - 1);
  bool LastSeen = false;
  for (int32_t round = 0; round < 200 && !LastSeen; ++round) {
    W->BitBtnRandomTransitionsClick();
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) LastSeen = LastSeen || Frame(i)->EffectIndex() == Last;
  }
  EXPECT_TRUE(LastSeen);
  // One item.
  while (B().ImageCount() > 1) B().DeleteImage(B().ImageCount() - 1);
  W->BitBtnRandomTransitionsClick();
  for (int32_t i = 0; i < TL().FrameList().Count(); ++i) EXPECT_EQ(Frame(i)->EffectIndex(), B().ImageTag(0));
  // Empty.
  B().Clear();
  W->HistoryManager->Clear();
  const QStringList Before = ProjectModel(*W->Editor);
  W->BitBtnRandomTransitionsClick();
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  EXPECT_TRUE(SameProject(*W->Editor, Before));
}

// The drag's states: a press outside any thumbnail never drags; 4 pixels do not start one, 5 do;
// the drag window lives only while dragging; a release outside the timeline changes nothing but the
// modified flag.
TEST_F(MainTransitions, DragStates) {
  TWatchdog Watchdog;
  OpenCategory(QStringLiteral("all"));
  QWidget* V = B().viewport();
  const QPoint Thumb(B().ImageX(0) + 10, B().ImageY(0) + 10);
  // Outside: the border left of the first thumbnail's row, below the last row.
  const QPoint Outside(V->width() - 1, V->height() - 1);
  ASSERT_LT(B().ImageAtPos(Outside.x(), Outside.y()), 0);
  ASSERT_TRUE(MovePointerTo(V, Outside));
  QTest::mousePress(V, Qt::LeftButton, Qt::NoModifier, Outside);
  ASSERT_TRUE(MovePointerTo(V, Outside - QPoint(30, 30)));
  EXPECT_FALSE(W->BrowserDragging);
  QTest::mouseRelease(V, Qt::LeftButton, Qt::NoModifier, Outside - QPoint(30, 30));

  ASSERT_TRUE(MovePointerTo(V, Thumb));
  QTest::mousePress(V, Qt::LeftButton, Qt::NoModifier, Thumb);
  ASSERT_TRUE(MovePointerTo(V, Thumb + QPoint(4, 4)));
  EXPECT_FALSE(W->BrowserDragging);
  EXPECT_TRUE(FormDrag.isNull());
  ASSERT_TRUE(MovePointerTo(V, Thumb + QPoint(5, 0)));
  EXPECT_TRUE(W->BrowserDragging);
  EXPECT_FALSE(FormDrag.isNull());
  W->Editor->Modified = false;
  W->HistoryManager->Clear();
  const QStringList Before = ProjectModel(*W->Editor);
  // Released over the browser itself, far from the timeline.
  QTest::mouseRelease(V, Qt::LeftButton, Qt::NoModifier, Thumb + QPoint(5, 0));
  EXPECT_FALSE(W->BrowserDragging);
  EXPECT_TRUE(FormDrag.isNull());
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  EXPECT_TRUE(SameProject(*W->Editor, Before));
}

// The preview: a selection shows the player and plays, the first from B to A and the next from A
// to B; playing from the end inverts first; step and scrub move the progress and the bar; another
// command stops a playing preview.
TEST_F(MainTransitions, PreviewPlaysStepsAndScrubs) {
  TWatchdog Watchdog;
  OpenCategory(QStringLiteral("all"));
  TImageTransitionPlayer& P = *W->PicShowPreview;
  W->ImageIndexTransition = false;
  B().SetSelectedImage(0);
  W->ImageEnMViewTransitionsImageSelect(0);
  EXPECT_TRUE(W->ImageIndexTransition);  // B to A
  EXPECT_TRUE(W->ButtonTransitionPlayDown());
  // The click's timer shows the player in the project player's place.
  W->ImageEnMViewTransitionsClick();
  EXPECT_TRUE(W->TimerPicShow->Enabled());
  W->TimerPicShowTimer();
  EXPECT_FALSE(W->PanelPlayerTransition->isHidden());
  EXPECT_TRUE(W->PanelPlayer->isHidden());
  ASSERT_TRUE(WaitFor([&] { return !P.Busy(); }));
  EXPECT_FALSE(W->ButtonTransitionPlayDown());
  EXPECT_EQ(P.Progress(), 100);
  EXPECT_EQ(W->ProgressBarTransition->Position(), 2000);
  EXPECT_EQ(W->LabelTransitionTime->text(), QStringLiteral("00:00:02.000"));
  EXPECT_FALSE(W->ButtonNextTransitionStep->isEnabled());
  // At the end the picture is A (the first sample, fitted).
  // Played again from the end: the direction inverts and it runs to the end once more.
  W->ButtonTransitionPlayClick();
  EXPECT_FALSE(W->ImageIndexTransition);
  ASSERT_TRUE(WaitFor([&] { return !P.Busy(); }));
  EXPECT_EQ(P.Progress(), 100);
  // Steps and scrubs.
  W->ButtonBackTransitionStepClick();
  EXPECT_EQ(P.Progress(), 99);
  EXPECT_EQ(W->ProgressBarTransition->Position(), 1980);
  EXPECT_TRUE(P.Manual);
  W->ProgressBarTransitionChangePosBegin(1000);
  W->ProgressBarTransitionChangePos(1010);  // 50.5 % goes to 50
  EXPECT_EQ(P.Progress(), 50);
  W->ButtonNextTransitionStepClick();
  EXPECT_EQ(P.Progress(), 51);
  // A second selection goes the other way; another command stops it while it plays.
  const bool Direction = W->ImageIndexTransition;
  W->ImageEnMViewTransitionsImageSelect(0);
  EXPECT_NE(W->ImageIndexTransition, Direction);
  W->ButtonTransitionPlayDblClick();
  EXPECT_FALSE(W->ButtonTransitionPlayDown());
  P.Delay = 1000;  // slow enough to be caught playing
  W->ButtonTransitionPlayClick();
  EXPECT_TRUE(W->ButtonTransitionPlayDown());
  EXPECT_TRUE(P.Busy());
  W->StopWhatPlays();
  EXPECT_FALSE(W->ButtonTransitionPlayDown());
  EXPECT_FALSE(P.Busy());
}

// A player started before its pictures are there draws empty frames, yet it runs to its end and
// stops like any other play.
TEST(TransitionPlayer, PlaysToItsEndWithoutPictures) {
  TImageTransitionPlayer P;
  P.Style = 2;
  P.Step = 20;
  P.Delay = 5;
  int32_t Stops = 0;
  P.OnStop = [&](TObject*) { ++Stops; };
  P.Execute();
  EXPECT_TRUE(WaitFor([&] { return !P.Busy(); }));
  EXPECT_EQ(P.Progress(), 100);
  EXPECT_EQ(Stops, 1);
}

// Effects 179, 180 and 177 in the preview at a percent give the frame-transition routine's pictures.
TEST_F(MainTransitions, PreviewFramesEqualTheFrameRoutine) {
  TWatchdog Watchdog;
  TBitmap32 A, Bp;
  A.SetSize(64, 36);
  Bp.SetSize(64, 36);
  for (int32_t y = 0; y < 36; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      A.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 7), 40));
      Bp.SetPixel(x, y, Color32(200, uint8_t(255 - x * 3), uint8_t(y * 5)));
    }
  TImageTransitionPlayer P;
  P.Manual = true;
  P.OnStart = [&](TObject*, TBitmap32& New, TBitmap32& Old) {
    New.Assign(Bp);
    Old.Assign(A);
  };
  for (int32_t Style : {177, 179, 180, 2}) {
    for (int32_t Percent : {0, 13, 50, 77, 100}) {
      SCOPED_TRACE(QStringLiteral("%1 at %2").arg(Style).arg(Percent).toStdString());
      P.Style = Style;
      P.SetProgress(Percent);
      P.Execute();
      TBitmap32 Dst, Src;
      Dst.Assign(A);
      Src.Assign(Bp);
      DrawTransitionFrame(Percent / 100.0, Dst, Src, 64, 36, Style, nullptr);
      EXPECT_EQ(P.Shown(), Dst.ToImage());
      P.Stop();
    }
  }
}

// A gradient transition blends alike in the page's preview (the page's mask), the project preview
// (its slot's mask through the frame routine) and the render (its item's mask through the render's
// step): one mask routine and one blend.
TEST_F(MainTransitions, GradientBlendsAlikeInPageProjectPreviewAndRender) {
  TWatchdog Watchdog;
  const int32_t W0 = 61, H0 = 40;  // a width that is no multiple of 4
  TBitmap32 A, Bp;
  A.SetSize(W0, H0);
  Bp.SetSize(W0, H0);
  A.Clear(Color32(10, 20, 30));
  Bp.Clear(Color32(240, 200, 100));
  const int32_t Style = TransitionStyleOf(59 + 7);
  const QString File = MaskTransitions::TransitionMaskFile(AppPath + QStringLiteral("Transitions/Mask/"), Style);
  ASSERT_TRUE(QFileInfo::exists(File));
  const auto Mask = MaskTransitions::BuildTransitionMask(File, W0, H0);
  ASSERT_TRUE(Mask);
  EXPECT_EQ(Mask->width(), 64);
  EXPECT_EQ(Mask->height(), H0);
  // The render's own mask for this frame size.
  TVideo V(nullptr);
  V.Transition.Index = Style;
  V.LoadTransitionMask(W0, H0);
  ASSERT_FALSE(V.FTransitionData.TransitionMask.isNull());
  EXPECT_EQ(V.FTransitionData.TransitionMask, *Mask);
  MaskTransitions::SetTransitionMaskBitmap(Mask);
  TImageTransitionPlayer P;
  P.Manual = true;
  P.Style = Style;
  P.OnStart = [&](TObject*, TBitmap32& New, TBitmap32& Old) {
    New.Assign(Bp);
    Old.Assign(A);
  };
  for (int32_t Percent : {10, 40, 50, 75}) {
    SCOPED_TRACE(Percent);
    P.SetProgress(Percent);
    P.Execute();
    const QImage Page = P.Shown();
    P.Stop();
    TBitmap32 Dst, Src;
    Dst.Assign(A);
    Src.Assign(Bp);
    DrawTransitionFrame(Percent / 100.0, Dst, Src, W0, H0, Style, Mask.get());
    const TRenderTransitionStep S = RenderTransitionStep(Style, Percent);
    TBitmap32 Canvas;
    DrawTransition(S.Effect, A, Bp, S.Progress, Canvas, &V.FTransitionData.TransitionMask);
    EXPECT_EQ(Page, Dst.ToImage());
    EXPECT_EQ(Page, Canvas.ToImage());
    EXPECT_NE(Page, A.ToImage());
    EXPECT_NE(Page, Bp.ToImage());
  }
  MaskTransitions::SetTransitionMaskBitmap(nullptr);
}

// The mask routine in the slots: installed in 181..240; a null mask takes the page's mask, none set
// leaves the old picture; an empty mask from a slot blends nothing while the page has one.
TEST_F(MainTransitions, MaskRoutineInTheSlots) {
  TWatchdog Watchdog;
  EXPECT_EQ(PSExternalEffect(1), &MaskTransitions::MaskTransitionProc);
  EXPECT_EQ(PSExternalEffect(60), &MaskTransitions::MaskTransitionProc);
  TBitmap32 Old, New;
  Old.SetSize(8, 4);
  New.SetSize(8, 4);
  Old.Clear(Color32(0, 0, 0));
  New.Clear(Color32(200, 200, 200));
  auto White = std::make_shared<QImage>(8, 4, QImage::Format_Grayscale8);
  White->fill(255);
  struct TCase {
    const char* Name;
    std::shared_ptr<const QImage> Page;
    const QImage* Mask;
    bool Changes;
  };
  const QImage Empty;
  for (const TCase& C : {TCase{"null mask, none set", nullptr, nullptr, false},
                         TCase{"null mask, the page's", White, nullptr, true},
                         TCase{"empty mask, the page has one", White, &Empty, false},
                         TCase{"own mask", nullptr, White.get(), true}}) {
    SCOPED_TRACE(C.Name);
    MaskTransitions::SetTransitionMaskBitmap(C.Page);
    for (int32_t Number : {181, 240}) {
      TBitmap32 Dst;
      DrawTransition(Number, Old, New, 50, Dst, C.Mask);
      EXPECT_EQ(Dst.ToImage() != Old.ToImage(), C.Changes) << Number;
    }
  }
  MaskTransitions::SetTransitionMaskBitmap(nullptr);
}

// Resizing the preview and selecting thumbnails while a gradient transition plays: the play thread
// draws from its own pictures and the mask it took, whatever the page puts in place meanwhile.
TEST_F(MainTransitions, ResizeAndSelectWhilePlaying) {
  TWatchdog Watchdog;
  OpenCategory(QStringLiteral("gradients"));
  ASSERT_GE(B().ImageCount(), 2);
  B().SetSelectedImage(0);
  W->ImageEnMViewTransitionsImageSelect(0);
  for (int32_t round = 0; round < 20; ++round) {
    W->PicShowPreview->Delay = 1;
    if (!W->ButtonTransitionPlayDown()) W->ButtonTransitionPlayClick();
    W->PanelPreviewTransitions->resize(200 + 37 * (round % 5), 120 + 11 * (round % 3));
    W->ArrangeTransitionPreview(true);
    W->FitTransitionPreviewImages();
    W->BuildPageTransitionMask();
    B().SetSelectedImage(round % 2);
    W->ImageEnMViewTransitionsImageSelect(round % 2);
    QApplication::processEvents();
  }
  W->PicShowPreview->Stop();
  EXPECT_FALSE(W->PicShowPreview->Busy());
}

// The page's save button saves the project player's frame through the save dialog, proposing the
// frame's name.
TEST_F(MainTransitions, SaveFrameFromThePage) {
  TWatchdog Watchdog;
  OpenCategory(QStringLiteral("all"));
  ASSERT_NE(W->FFPlayers, nullptr);
  W->FFPlayersSeek(400000, true, true);
  ASSERT_GE(W->FFPlayers->FilePlayIndex(), 0);
  QString Proposed;
  WithModal<QFileDialog, int>(
      [&] {
        W->ButtonFrameSaveTransition->OnClick(W->ButtonFrameSaveTransition);
        return 0;
      },
      [&](QFileDialog* D) {
        Proposed = D->selectedFiles().value(0);
        D->reject();
      });
  EXPECT_TRUE(QFileInfo(Proposed).fileName().startsWith(QStringLiteral("Кадр "))) << Proposed.toStdString();
}

// The transition player's ratio, sound and full-screen buttons act as the project player's: the
// ratio pop-up opens under the clicked button, the sound is muted and unmuted for the project with
// both players' buttons showing it, and full screen keeps the transition player in view.
TEST_F(MainTransitions, PlayerRowRatioMuteAndFullScreen) {
  TWatchdog Watchdog;
  OpenCategory(QStringLiteral("all"));
  B().SetSelectedImage(0);  // with a thumbnail selected the page keeps its player in full screen
  W->TimerPicShowTimer();
  QApplication::processEvents();
  ASSERT_FALSE(W->PanelPlayerTransition->isHidden());
  QPushButton* Ratio = W->ButtonPrjRatioTransition;
  TImageButton* Mute = W->ButtonMuteTransition;
  TImageButton* Full = W->ButtonPlayFullScreenTransition;
  ASSERT_TRUE(Ratio && Mute && Full);
  EXPECT_EQ(Ratio->text(), qobject_cast<QPushButton*>(W->ButtonPrjRatio)->text());

  QMenu* Opened = nullptr;
  QPoint At;
  W->PopupMenuRatioExec = [&](QMenu* Menu, QPoint Where) {
    Opened = Menu;
    At = Where;
  };
  QTest::mouseClick(Ratio, Qt::LeftButton);
  EXPECT_EQ(Opened, W->PopupMenuRatio);
  const QPoint Corner = Ratio->mapToGlobal(QPoint(Ratio->width(), Ratio->height()));
  EXPECT_EQ(At, QPoint(Corner.x() - W->PopupMenuRatio->sizeHint().width(), Corner.y() + 2));
  W->PopupMenuRatioExec = nullptr;

  const int32_t MuteWas = W->ButtonMute->Tag;
  QTest::mouseClick(Mute, Qt::LeftButton);
  EXPECT_NE(W->ButtonMute->Tag, MuteWas);
  EXPECT_EQ(Mute->Down(), W->ButtonMute->Tag == 1);
  EXPECT_EQ(W->ButtonMute->Down(), W->ButtonMute->Tag == 1);
  QTest::mouseClick(Mute, Qt::LeftButton);
  EXPECT_EQ(W->ButtonMute->Tag, MuteWas);
  EXPECT_EQ(Mute->Down(), MuteWas == 1);

  QTest::mouseClick(Full, Qt::LeftButton);
  EXPECT_TRUE(W->FIsFullScreen);
  EXPECT_TRUE(W->PanelTimeLine->isHidden());
  EXPECT_FALSE(W->PanelPlayerTransition->isHidden());
  EXPECT_EQ(Full->toolTip(), QStringLiteral("Выйти из полноэкранного режима"));
  QTest::mouseClick(Full, Qt::LeftButton);
  EXPECT_FALSE(W->FIsFullScreen);
  EXPECT_FALSE(W->PanelTimeLine->isHidden());
  EXPECT_FALSE(W->PanelPlayerTransition->isHidden());
}

}  // namespace

// No clips: the page does not open and the user is told to add some.
TEST(MainTransitionsEmpty, NoClipsShowsTheNotice) {
  TWatchdog Watchdog;
  ProgramClosing = false;
  auto W = ShownMainWindow();
  QString Notice;
  WithModal<QDialog, int>(
      [&] {
        W->ButtonTransitionsClick();
        return 0;
      },
      [&](QDialog* D) {
        for (QLabel* L : D->findChildren<QLabel*>()) Notice += L->text();
        D->done(0);
      });
  EXPECT_TRUE(Notice.contains(QStringLiteral("Пожалуйста, добавьте слайды, видео или фотографии в проект.")));
  EXPECT_NE(W->ActivePageIndex(), 3);
  EXPECT_TRUE(W->PanelTransitionMain->isHidden());
  W.reset();
  ProgramClosing = false;
}
