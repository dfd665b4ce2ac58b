// Layers edited on the overlay canvas as a user drags them in the real window: moving, resizing and
// rotating a single layer and a layer of a three-layer title, one undo step per drag whose undo and
// redo give the layers back exactly, none for a click; a dropped layer kept within reach.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "program/window/Main.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "program/routines/LibMainForm.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "foundation/MessageDialog.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/PixelTestSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

struct TLayerState {
  TFloatRect Position;
  float Angle = 0;
};

class MainOverlayEdit : public ::testing::Test {
public:
  // Clips only: the layers on the canvas are the ones each case puts there.
  static QString ProjectFile() {
    static const QString File = [] {
      TProjectShape S = TProjectShape::Small();
      S.OverlayTracks = 0;
      S.VideoLayerTracks = 0;
      return GenerateProjectFile(TestRootDir() + QStringLiteral("mainoverlayedit/"), S, QStringLiteral("edit.prjnsp"));
    }();
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    const QString File = ProjectFile();
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    OpenSharedProject(*W, File);
    ASSERT_GT(W->Editor->Count(), 0);
    // The open's seek and the shown panel's realign land before the cases pick layers on the canvas.
    ASSERT_TRUE(WaitPreviewSettled(*W));
    TPlxPage* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
    ASSERT_TRUE(Page);
    W->TimeLineEx->SetTimePosition(0);
    // A single text layer, and a title of three layers on one track, drawn bottom to top.
    Single = MakeText(Page, QStringLiteral("Один"), TFloatRect(40, 40, 200, 90));
    SingleTrack = W->AddLayerTrackAtCursor(Single, 5000);
    Title.clear();
    Title.push_back(MakeText(Page, QStringLiteral("Низ"), TFloatRect(220, 60, 420, 120)));
    TitleTrack = W->AddLayerTrackAtCursor(Title[0], 5000);
    const TFloatRect Upper[] = {TFloatRect(240, 140, 400, 190), TFloatRect(260, 200, 380, 240)};
    for (int32_t i = 0; i < 2; ++i) {
      TPlxLayerText* L = MakeText(Page, QStringLiteral("Слой %1").arg(i), Upper[i]);
      L->SetID(TitleTrack->ID * 10 + i + 1);
      W->AddLayerToLayerTrack(L, TitleTrack);
      Title.push_back(L);
    }
    W->SaveTemplate();
    W->PlxProjectViewRealign();
    W->PlxProjectView->show();
    ASSERT_TRUE(WaitPreviewSettled(*W));
    W->PlxView()->UnSelectLayer(false);
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    QApplication::processEvents();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
  }
  static TPlxLayerText* MakeText(TPlxPage* Page, const QString& Text, const TFloatRect& Where) {
    auto* L = TPlxLayerText::Create(Page);
    L->Text()->SetText(Text);
    L->SetLocation(Where);
    return L;
  }
  // A document point as a canvas pixel.
  QPoint ToCanvas(const TFloatPoint& P) const {
    const TFloatPoint S = W->PlxProjectView->ViewScale(), Sh = W->PlxProjectView->ViewShift();
    return QPoint(int(std::lround(P.X * S.X + Sh.X)), int(std::lround(P.Y * S.Y + Sh.Y)));
  }
  std::vector<TLayerState> States(const std::vector<int64_t>& IDs) const {
    std::vector<TLayerState> R;
    for (int64_t ID : IDs) {
      TPlxLayer* L = FindLayerByID(W->PlxView(), ID);
      R.push_back(L ? TLayerState{L->Position(), L->Angle()} : TLayerState{});
    }
    return R;
  }
  static void ExpectSame(const std::vector<TLayerState>& A, const std::vector<TLayerState>& B, const char* What) {
    ASSERT_EQ(A.size(), B.size());
    for (size_t i = 0; i < A.size(); ++i) {
      EXPECT_NEAR(A[i].Position.Left, B[i].Position.Left, 0.01) << What << " layer " << i;
      EXPECT_NEAR(A[i].Position.Top, B[i].Position.Top, 0.01) << What << " layer " << i;
      EXPECT_NEAR(A[i].Position.Right, B[i].Position.Right, 0.01) << What << " layer " << i;
      EXPECT_NEAR(A[i].Position.Bottom, B[i].Position.Bottom, 0.01) << What << " layer " << i;
      EXPECT_NEAR(A[i].Angle, B[i].Angle, 0.01) << What << " layer " << i;
    }
  }
  // Presses on the layer's handle (a layer not yet active is picked by the press), moves the pointer
  // by Delta in a few steps and releases it.
  void Drag(TPlxLayer* L, int32_t Corner, QPoint Delta) {
    if (W->PlxProjectView->GetActiveLayer() != L) {
      const TFloatRect P = L->Position();
      const QPoint Mid = ToCanvas(TFloatPoint((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2));
      ASSERT_TRUE(MovePointerTo(W->PlxProjectView, Mid));
      QTest::mouseClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, Mid);
      ASSERT_EQ(W->PlxProjectView->GetActiveLayer(), L);
    }
    auto* B = dynamic_cast<TPlxLayerBitmap*>(L);
    ASSERT_TRUE(B);
    const TFloatRect P = L->Position();
    const QPoint From = Corner == 5 ? ToCanvas(TFloatPoint((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2))
                                    : ToCanvas(B->GetCornerPosition(Corner - 1));
    ASSERT_TRUE(MovePointerTo(W->PlxProjectView, From));
    QTest::mousePress(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, From);
    ASSERT_EQ(L->DragCorner(), Corner);
    for (int32_t s = 1; s <= 4; ++s) QTest::mouseMove(W->PlxProjectView, From + Delta * s / 4);
    QTest::mouseRelease(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, From + Delta);
  }

  std::unique_ptr<TMainForm> W;
  TPlxLayerText* Single = nullptr;
  TLayerTrack* SingleTrack = nullptr;
  std::vector<TPlxLayer*> Title;
  TLayerTrack* TitleTrack = nullptr;
};

TEST_F(MainOverlayEdit, EachDragIsOneUndoStepThatUndoesAndRedoesExactly) {
  struct Row {
    const char* Name;
    bool OfTitle;  // a drag of the title's middle layer, else of the single layer
    int32_t Corner;
    QPoint Delta;
  };
  const Row Rows[] = {
      {"move", false, 5, QPoint(40, 24)},         {"resize corner", false, 3, QPoint(30, 20)},
      {"resize side", false, 2, QPoint(0, 30)},   {"rotate", false, 10, QPoint(-40, 40)},
      {"title move", true, 5, QPoint(-30, 20)},   {"title resize", true, 3, QPoint(40, 10)},
      {"title rotate", true, 10, QPoint(50, 30)},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    const std::vector<int64_t> IDs = {Single->ID(), Title[0]->ID(), Title[1]->ID(), Title[2]->ID()};
    const std::vector<TLayerState> Before = States(IDs);
    W->HistoryManager->Clear();
    TPlxLayer* Dragged = R.OfTitle ? Title[1] : Single;
    Drag(Dragged, R.Corner, R.Delta);
    if (HasFatalFailure()) return;
    const std::vector<TLayerState> After = States(IDs);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_TRUE(W->HistoryManager->UndoActive());
    // The dragged layer changed; the layers of other tracks and the title's bottom layer, drawn below
    // the dragged one, stayed.
    const size_t D = R.OfTitle ? 2 : 0;
    EXPECT_FALSE(After[D].Position == Before[D].Position && After[D].Angle == Before[D].Angle);
    for (size_t i : R.OfTitle ? std::vector<size_t>{0, 1} : std::vector<size_t>{1, 2, 3})
      EXPECT_TRUE(After[i].Position == Before[i].Position && After[i].Angle == Before[i].Angle) << "layer " << i;
    if (R.OfTitle) {
      // The layer drawn above followed by the same amount.
      const TLayerState& A0 = Before[2], &A1 = After[2], &F0 = Before[3], &F1 = After[3];
      if (R.Corner == 5) {
        EXPECT_NEAR(F1.Position.Left - F0.Position.Left, A1.Position.Left - A0.Position.Left, 0.01);
        EXPECT_NEAR(F1.Position.Top - F0.Position.Top, A1.Position.Top - A0.Position.Top, 0.01);
      } else if (R.Corner == 10) {
        EXPECT_NEAR(std::remainder(F1.Angle - F0.Angle - (A1.Angle - A0.Angle), 360.0), 0, 0.01);
        EXPECT_NE(A1.Angle, A0.Angle);
      } else {
        EXPECT_NEAR(F1.Position.Width() / F0.Position.Width(), A1.Position.Width() / A0.Position.Width(), 0.01);
        EXPECT_NEAR(F1.Position.Height() / F0.Position.Height(), A1.Position.Height() / A0.Position.Height(), 0.01);
      }
    }
    // One step: its undo gives every layer back and leaves nothing more to undo.
    W->HistoryManager->Undo();
    ExpectSame(States(IDs), Before, "undo");
    EXPECT_FALSE(W->HistoryManager->UndoActive());
    W->HistoryManager->Redo();
    ExpectSame(States(IDs), After, "redo");
    // A press and release without moving adds no step.
    const TFloatRect P = Dragged->Position();
    const QPoint Mid = ToCanvas(TFloatPoint((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2));
    const int32_t AfterDrag = W->HistoryManager->Count();
    ASSERT_TRUE(MovePointerTo(W->PlxProjectView, Mid));
    QTest::mouseClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, Mid);
    EXPECT_EQ(W->HistoryManager->Count(), AfterDrag);
    ExpectSame(States(IDs), After, "click");
  }
}

// What the canvas shows, drawn by its paint event.
QImage CanvasPicture(TPlxProjectView& Canvas) { return Canvas.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Every layer of the canvas's page drawn anew from its content, then the canvas's picture.
QImage FullRedraw(TMainForm& W) {
  TPlxView* View = W.PlxView();
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  View->BeginUpdate();
  for (int32_t i = 0; Page && i < Page->Layers()->Count(); ++i)
    if (auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i))) {
      L->BeginUpdate();
      L->EndUpdate(2);
    }
  View->EndUpdate(0);
  return CanvasPicture(*W.PlxProjectView);
}

// A title dragged by its bottom layer, the two above following: while the button is held the canvas
// shows what a full redraw of the same places shows, a layer whose picture changes meanwhile (a
// video's next frame) shows its new picture, and the whole drag is one undo step.
TEST_F(MainOverlayEdit, ADragDrawsWhatAFullRedrawDrawsAndChangingLayersStillShow) {
  auto* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
  ASSERT_TRUE(Page);
  // A picture beside the title, its frame handed over as a player hands one.
  // A video layer whose frames come from the test, not from a file.
  auto* Video = TPlxLayerPicture::Create(Page);
  const TFloatRect VideoAt(460, 40, 620, 160);
  Video->Image()->SetIsVideo(true);
  Video->Image()->SetVideoDuration(5000000);
  Video->Image()->SetVideoCutEnd(5000000);
  Video->SetLocation(VideoAt);
  ASSERT_TRUE(W->AddLayerTrackAtCursor(Video, 5000));
  W->SaveTemplate();
  W->PlxView()->UnSelectLayer(false);
  W->HistoryManager->Clear();
  QApplication::processEvents();
  TBitmap32 Frame(32, 24);
  Frame.Clear(0xFFFF0000u);
  Video->BeginUpdate();
  Video->Image()->VideoFrameChange(Frame);
  Video->EndUpdate(0);
  TPlxProjectView& Canvas = *W->PlxProjectView;
  const QPoint VideoMid = ToCanvas(TFloatPoint((VideoAt.Left + VideoAt.Right) / 2, (VideoAt.Top + VideoAt.Bottom) / 2));
  ASSERT_EQ(CanvasPicture(Canvas).pixel(VideoMid), qRgb(255, 0, 0));

  const TFloatRect P = Title[0]->Position();
  const QPoint Mid = ToCanvas(TFloatPoint((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2));
  ASSERT_TRUE(MovePointerTo(&Canvas, Mid));
  QTest::mouseClick(&Canvas, Qt::LeftButton, Qt::NoModifier, Mid);
  ASSERT_EQ(Canvas.GetActiveLayer(), Title[0]);
  const TFloatRect TopBefore = Title[2]->Position();
  const QImage Before = CanvasPicture(Canvas);
  QTest::mousePress(&Canvas, Qt::LeftButton, Qt::NoModifier, Mid);
  const QPoint To = Mid + QPoint(-30, 24);
  for (int32_t s = 1; s <= 6; ++s) QTest::mouseMove(&Canvas, Mid + (To - Mid) * s / 6);
  // The layers above followed, and the picture moved with them.
  EXPECT_NEAR(Title[2]->Position().Left - TopBefore.Left, Title[0]->Position().Left - P.Left, 0.01);
  EXPECT_NE(Title[2]->Position().Left, TopBefore.Left);
  const QImage During = CanvasPicture(Canvas);
  EXPECT_NE(During, Before);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  // The next frame arrives while the button is still held.
  Frame.Clear(0xFF00FF00u);
  Video->BeginUpdate();
  Video->Image()->VideoFrameChange(Frame);
  Video->EndUpdate(0);
  const QImage NewFrame = CanvasPicture(Canvas);
  EXPECT_EQ(NewFrame.pixel(VideoMid), qRgb(0, 255, 0));
  QTest::mouseRelease(&Canvas, Qt::LeftButton, Qt::NoModifier, To);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  // Released where the last step left it: the same places, drawn from scratch, give the same picture.
  const QImage Full = FullRedraw(*W);
  ASSERT_EQ(Full.size(), NewFrame.size());
  EXPECT_EQ(Full, NewFrame);
  // The document's own picture is current once the button is up.
  EXPECT_EQ(W->PlxView()->FramePending(), false);
  const int64_t TopID = Title[2]->ID();
  W->HistoryManager->Undo();
  TPlxLayer* Top = FindLayerByID(W->PlxView(), TopID);
  ASSERT_TRUE(Top);
  EXPECT_NEAR(Top->Position().Left, TopBefore.Left, 0.01);
}

// The undo button and the preview's tick leave the canvas's frame to its paint, which draws what a
// full redraw draws; a copy of the document's picture taken before that paint shows the document as
// it is, not the frame before the step.
TEST_F(MainOverlayEdit, AnUndoAndAPreviewTickLeaveTheFrameToThePaintAndACopyIsCurrent) {
  TPlxProjectView& Canvas = *W->PlxProjectView;
  TBitmap32 Start;
  ASSERT_TRUE(CopyDocumentBuffer(W->PlxView(), Start));
  const std::vector<TLayerState> Before = States({Single->ID()});
  Drag(Single, 5, QPoint(40, 24));
  if (HasFatalFailure()) return;
  QApplication::processEvents();
  TBitmap32 Dragged;
  ASSERT_TRUE(CopyDocumentBuffer(W->PlxView(), Dragged));
  ASSERT_FALSE(SamePixels(Dragged, Start)) << "the drag moved the layer on the document's picture";
  W->UndoRedoTestEnable();
  ASSERT_TRUE(W->SpeedButtonUndo->isEnabled());
  W->SpeedButtonUndoClick();
  ExpectSame(States({Single->ID()}), Before, "undo");
  EXPECT_TRUE(W->PlxView()->FramePending()) << "the undo renders the canvas in its paint, not in the step";
  TBitmap32 Undone;
  ASSERT_TRUE(CopyDocumentBuffer(W->PlxView(), Undone));
  EXPECT_FALSE(W->PlxView()->FramePending());
  EXPECT_FALSE(SamePixels(Undone, Dragged)) << "the copy shows the layer where the undo put it";
  const QImage Shown = CanvasPicture(Canvas);
  EXPECT_EQ(Shown, FullRedraw(*W));
  TBitmap32 Redrawn;
  ASSERT_TRUE(CopyDocumentBuffer(W->PlxView(), Redrawn));
  EXPECT_TRUE(SamePixels(Undone, Redrawn));
  // A tick of the still preview that puts a newly composed picture on the page leaves its rendering
  // to the paint as well.
  ASSERT_TRUE(WaitPreviewSettled(*W));
  (void)CanvasPicture(Canvas);
  ASSERT_FALSE(W->PlxView()->FramePending());
  TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
  // A frame the settling ticks handed to the composer is done first: a reset under it would leave the
  // tick below waiting for it, not composing the frame afresh.
  WaitPreviewComposed(*W);
  Slot->ResetProcessedFrames();
  W->SetUpdatePosition();
  W->TimerViewTimer();
  // The frame is composed beside the window; no event runs meanwhile, so nothing paints the canvas.
  WaitPreviewComposed(*W);
  W->SetUpdatePosition();
  W->TimerViewTimer();
  EXPECT_TRUE(W->PlxView()->FramePending());
  EXPECT_EQ(CanvasPicture(Canvas), FullRedraw(*W));
  EXPECT_FALSE(W->PlxView()->FramePending());
}

TEST_F(MainOverlayEdit, ALayerDroppedOffThePageStaysWithinReach) {
  const TFloatPoint Format = W->PlxView()->Format()->Size();
  const TFloatPoint Scale = W->PlxProjectView->ViewScale();
  // Dragged far above and beyond the right edge: its bottom edge lies five view units below the
  // page's top, its left edge five units inside the right one.
  Drag(Single, 5, QPoint(W->PlxProjectView->width() + 400, -600));
  const TFloatRect L = Single->Location();
  EXPECT_NEAR(L.Bottom, 5 * Scale.Y, 0.01);
  EXPECT_NEAR(L.Left, Format.X - 5 * Scale.X, 0.01);
  EXPECT_NEAR(L.Width(), 160, 0.01);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  W->HistoryManager->Undo();
  EXPECT_NEAR(Single->Location().Left, 40, 0.01);
}

TEST_F(MainOverlayEdit, PickingALayerSelectsItsTrackAndAnEmptySpotDeselects) {
  const TFloatRect P = Title[2]->Position();
  const QPoint Mid = ToCanvas(TFloatPoint((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2));
  ASSERT_TRUE(MovePointerTo(W->PlxProjectView, Mid));
  QTest::mouseClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, Mid);
  ASSERT_EQ(W->PlxProjectView->GetActiveLayer(), Title[2]);
  EXPECT_TRUE(TitleTrack->Select());
  EXPECT_FALSE(SingleTrack->Select());
  const QPoint Empty = ToCanvas(TFloatPoint(W->PlxView()->Format()->Size().X - 10, W->PlxView()->Format()->Size().Y - 10));
  ASSERT_TRUE(MovePointerTo(W->PlxProjectView, Empty));
  QTest::mouseClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, Empty);
  EXPECT_EQ(W->PlxProjectView->GetActiveLayer(), nullptr);
  EXPECT_FALSE(TitleTrack->Select());
  EXPECT_EQ(W->HistoryManager->Count(), 0);
}

// ---- The canvas menu ----

class MainOverlayMenu : public MainOverlayEdit {
public:
  // A right click on L's middle (an empty spot for null): the menu opens when it has something to do.
  QPoint RightClick(TPlxLayer* L, QPoint Empty = QPoint(5, 5)) {
    // QTest's clicks are never taken for a double click: each release moves its event time on by
    // the double-click interval.
    QPoint At = Empty;
    if (L) {
      const TFloatRect P = L->Position();
      At = ToCanvas(TFloatPoint((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2));
      EXPECT_TRUE(MovePointerTo(W->PlxProjectView, At));
      QTest::mouseClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, At);
    }
    EXPECT_TRUE(MovePointerTo(W->PlxProjectView, At));
    QTest::mouseClick(W->PlxProjectView, Qt::RightButton, Qt::NoModifier, At);
    QApplication::processEvents();
    return At;
  }
  QAction* Item(const char* Name) { return ToolsItem(W->PopupMenuPLX, Name); }
  void CloseMenu() { W->PopupMenuPLX->hide(); }
  // The page's layers' IDs in drawing order, bottom first.
  std::vector<int64_t> Order() const {
    std::vector<int64_t> R;
    TPlxPage* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) R.push_back(dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i))->ID());
    return R;
  }
};

TEST_F(MainOverlayMenu, ItemsFollowTheDrawingOrderAndTheClipboard) {
  QApplication::clipboard()->clear();
  // An empty spot with nothing copied opens no menu.
  RightClick(nullptr);
  EXPECT_FALSE(W->PopupMenuPLX->isVisible());
  struct Row {
    const char* Name;
    TPlxLayer* Layer;
    bool Down, Up;
  };
  // Drawn bottom first: the single layer, then the title's three.
  const Row Rows[] = {{"bottom", Single, false, true}, {"middle", Title[1], true, true}, {"top", Title[2], true, false}};
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    RightClick(R.Layer);
    ASSERT_TRUE(W->PopupMenuPLX->isVisible());
    EXPECT_EQ(Item("PopupMenuPLXLevelBackground")->isEnabled(), R.Down);
    EXPECT_EQ(Item("PopupMenuPLXLevelDown")->isEnabled(), R.Down);
    EXPECT_EQ(Item("PopupMenuPLXLevelForeground")->isEnabled(), R.Up);
    EXPECT_EQ(Item("PopupMenuPLXLevelUp")->isEnabled(), R.Up);
    EXPECT_TRUE(Item("PopupMenuPLXLayerEdit")->isVisible());
    EXPECT_TRUE(Item("PopupMenuPLXItemCopyLayer")->isEnabled());
    EXPECT_FALSE(Item("PopupMenuPLXItemPasteLayer")->isEnabled());
    CloseMenu();
  }
  // Something copied: the menu opens on an empty spot too, with only the paste to offer.
  RightClick(Single);
  Item("PopupMenuPLXItemCopyLayer")->trigger();
  CloseMenu();
  ASSERT_TRUE(IsLayerInClipboard());
  W->PlxView()->UnSelectLayer(true);
  RightClick(nullptr);
  ASSERT_TRUE(W->PopupMenuPLX->isVisible());
  EXPECT_TRUE(Item("PopupMenuPLXItemPasteLayer")->isEnabled());
  EXPECT_FALSE(Item("PopupMenuPLXItemCopyLayer")->isEnabled());
  EXPECT_FALSE(Item("PopupMenuPLXLevelUp")->isEnabled());
  CloseMenu();
}

TEST_F(MainOverlayMenu, LevelCommandsChangeOnlyTheDrawingOrder) {
  const int64_t S = Single->ID(), T0 = Title[0]->ID(), T1 = Title[1]->ID(), T2 = Title[2]->ID();
  struct Row {
    const char* Name;
    const char* Item;
    TPlxLayer* Layer;
    std::vector<int64_t> Want;
  };
  const Row Rows[] = {
      {"up", "PopupMenuPLXLevelUp", Single, {T0, S, T1, T2}},
      {"front", "PopupMenuPLXLevelForeground", Single, {T0, T1, T2, S}},
      {"down", "PopupMenuPLXLevelDown", Title[2], {S, T0, T2, T1}},
      {"back", "PopupMenuPLXLevelBackground", Title[2], {T2, S, T0, T1}},
  };
  const std::vector<int64_t> Start = Order();
  ASSERT_EQ(Start, (std::vector<int64_t>{S, T0, T1, T2}));
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    const int64_t SingleBegin = SingleTrack->CutBegin, TitleLevel = TitleTrack->Level;
    RightClick(R.Layer);
    ASSERT_TRUE(W->PopupMenuPLX->isVisible());
    const int32_t Steps = W->HistoryManager->Count();
    Item(R.Item)->trigger();
    CloseMenu();
    EXPECT_EQ(Order(), R.Want);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_EQ(SingleTrack->CutBegin, SingleBegin);
    EXPECT_EQ(TitleTrack->Level, TitleLevel);
    // The saved template holds the layers in the new order.
    std::vector<int64_t> Saved;
    const QRegularExpression Id(QStringLiteral("<TPlxLayer\\w+ [^>]*ID=\"(\\d+)\""));
    const QString Template = UnescapeLayersTemplate(W->Editor->LayersData());
    for (auto M = Id.globalMatch(Template); M.hasNext();) Saved.push_back(M.next().captured(1).toLongLong());
    EXPECT_EQ(Saved, R.Want);
    W->HistoryManager->Undo();
    EXPECT_EQ(Order(), Start);
    W->HistoryManager->Clear();
    Single = dynamic_cast<TPlxLayerText*>(FindLayerByID(W->PlxView(), S));
    Title = {FindLayerByID(W->PlxView(), T0), FindLayerByID(W->PlxView(), T1), FindLayerByID(W->PlxView(), T2)};
  }
}

TEST_F(MainOverlayMenu, PasteLandsAtTheRightClickPoint) {
  // A title copied from the canvas holds only its active layer.
  RightClick(Title[1]);
  Item("PopupMenuPLXItemCopyLayer")->trigger();
  CloseMenu();
  W->HistoryManager->Clear();
  const int32_t Tracks = W->TimeLineEx->LayerLayers().Count();
  W->PlxView()->UnSelectLayer(true);
  const QPoint At(500, 300);
  RightClick(nullptr, At);
  ASSERT_TRUE(W->PopupMenuPLX->isVisible());
  Item("PopupMenuPLXItemPasteLayer")->trigger();
  CloseMenu();
  ASSERT_EQ(W->TimeLineEx->LayerLayers().Count(), Tracks + 1);
  TLayerTrack* Pasted = W->TimeLineEx->FirstSelectLayer();
  ASSERT_TRUE(Pasted);
  EXPECT_EQ(Pasted->PlxCount(), 1);
  TPlxLayer* A = W->PlxProjectView->GetActiveLayer();
  ASSERT_TRUE(A);
  const TFloatPoint Sc = W->PlxProjectView->ViewScale(), Sh = W->PlxProjectView->ViewShift();
  EXPECT_NEAR(A->Location().Left, (At.x() - Sh.X) / Sc.X, 0.01);
  EXPECT_NEAR(A->Location().Top, (At.y() - Sh.Y) / Sc.Y, 0.01);
  EXPECT_NEAR(A->Location().Width(), Title[1]->Location().Width(), 0.01);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  W->HistoryManager->Undo();
  EXPECT_EQ(W->TimeLineEx->LayerLayers().Count(), Tracks);
}

TEST_F(MainOverlayMenu, AForeignClipboardPastesNothingAndLeavesNoStep) {
  for (const char* Root : {"CutMusic", "Cut"}) {
    SCOPED_TRACE(Root);
    TProjectStream S;
    S.Clear();
    S.AddElementXML(QString::fromLatin1(Root));
    S.FlushXML();
    S.CopyToClipboard();
    const int32_t Tracks = W->TimeLineEx->LayerLayers().Count();
    W->PopupMenuPLXItemPasteLayerClick();
    EXPECT_EQ(W->TimeLineEx->LayerLayers().Count(), Tracks);
    EXPECT_EQ(W->HistoryManager->Count(), 0);
  }
  // Bytes that are no container at all.
  auto* Mime = new QMimeData;
  Mime->setData(QStringLiteral("application/x-tessaromedia-container"), QByteArray("not a container"));
  QApplication::clipboard()->setMimeData(Mime);
  W->PopupMenuPLXItemPasteLayerClick();
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  EXPECT_FALSE(W->HistoryManager->Locked());
}

// ---- Older projects ----

// A layer document of Size holding a text at TextAt (transparency 0.5) and a picture at PictureAt.
QString OldClipLayers(const TFloatPoint& Size, const TFloatRect& TextAt, const TFloatRect& PictureAt,
                      const QString& Picture) {
  std::unique_ptr<TPlxView, void (*)(TPlxView*)> Doc(TPlxView::Create(nullptr), [](TPlxView* V) { V->Free(); });
  TVideoItem::LoadPlxTemplateFromString(Doc.get(), QString());
  Doc->Format()->SetSize(Size);
  Doc->ApplyPageSize(Size);
  TPlxPage* Page = dynamic_cast<TPlxPage*>(Doc->Pages()->Item(0));
  auto* T = TPlxLayerText::Create(Page);
  T->Text()->SetText(QStringLiteral("Старый текст"));
  T->SetLocation(TextAt);
  T->SetTransparent(0.5f);
  auto* P = TPlxLayerPicture::Create(Page);
  P->Image()->SetFileName(Picture);
  P->SetLocation(PictureAt);
  QString Text;
  TVideoItem::SavePlxTemplateToString(Doc.get(), Text);
  return Text;
}

TEST_F(MainOverlayEdit, AnOlderProjectsClipLayersComeOntoTheOverlayLane) {
  // A project of this version is left alone.
  W->Editor->List[0]->LayersData = OldClipLayers(TFloatPoint(640, 360), TFloatRect(10, 10, 100, 50),
                                                 TFloatRect(200, 100, 300, 200), QString());
  const int32_t Tracks = W->TimeLineEx->LayerLayers().Count();
  EXPECT_FALSE(W->MoveVideoItemLayersToLayersData());
  EXPECT_EQ(W->TimeLineEx->LayerLayers().Count(), Tracks);

  const QString Folder = TestRootDir() + QStringLiteral("mainoverlayedit/old/");
  QDir().mkpath(Folder);
  const QString Photo = Folder + QStringLiteral("photo.png");
  QImage(64, 48, QImage::Format_RGB32).save(Photo);
  const QString File = Folder + QStringLiteral("old.prjsp");
  WriteLegacyProject(File, Photo, MediaFixture(QStringLiteral("gray.mp4")), Photo, 0);
  // The generated file's overlay section is not one the window reads: its message box is answered.
  QTimer Finder;
  Finder.setInterval(5);
  QObject::connect(&Finder, &QTimer::timeout, [&] {
    if (auto* Box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) Box->done(IDOK);
  });
  Finder.start();
  OpenSharedProject(*W, File);
  Finder.stop();
  ASSERT_EQ(W->Editor->Count(), 2);
  ASSERT_LE(W->Editor->PrjMajor(), 0);
  const int32_t Before = W->TimeLineEx->LayerLayers().Count();
  // Both clips carry layers of a document two thirds of the canvas's size; the video plays at
  // double speed.
  const TFloatPoint Canvas = W->PlxView()->Format()->Size();
  const TFloatPoint Old(Canvas.X / 1.5f, Canvas.Y / 1.5f);
  for (int32_t i = 0; i < 2; ++i)
    W->Editor->List[size_t(i)]->LayersData =
        OldClipLayers(Old, TFloatRect(10, 20, 110, 60), TFloatRect(40, 50, 120, 110), Photo);
  TVideoItem* PhotoClip = W->Editor->List[0].get();
  auto* Video = dynamic_cast<TVideoItemFile*>(W->Editor->List[1].get());
  ASSERT_TRUE(Video);
  Video->UpdateVideo.SpeedVideo = 2.0f;
  ASSERT_TRUE(W->MoveVideoItemLayersToLayersData());
  TlayersList& Lane = W->TimeLineEx->LayerLayers();
  ASSERT_EQ(Lane.Count(), Before + 4);
  struct Want {
    int64_t S, E;
  };
  const int64_t PhotoStart = PhotoClip->time_offset_us / 1000, VideoStart = Video->time_offset_us / 1000;
  const Want Spans[] = {{PhotoStart, PhotoStart + PhotoClip->Duration},
                        {PhotoStart, PhotoStart + PhotoClip->Duration},
                        {VideoStart, VideoStart + (Video->CutEnd - Video->CutBegin) / 2},
                        {VideoStart, VideoStart + (Video->CutEnd - Video->CutBegin) / 2}};
  int32_t Texts = 0;
  for (int32_t i = 0; i < 4; ++i) {
    TLayerTrack* T = nullptr;
    for (int32_t k = 0; k < Lane.Count(); ++k)
      if (Lane.GetLayer(k)->CutBegin == Spans[i].S && Lane.GetLayer(k)->CutEnd == Spans[i].E) T = Lane.GetLayer(k);
    ASSERT_TRUE(T) << "track " << i;
  }
  for (int32_t k = Before; k < Lane.Count(); ++k) {
    TLayerTrack* T = Lane.GetLayer(k);
    TPlxLayer* L = T->GetPlxLayerFromIndex(0);
    ASSERT_TRUE(L);
    EXPECT_EQ(FindLayerByID(W->PlxView(), L->ID()), L);
    // Every edge scaled by the two documents' sizes; not drawn until the play-time pass.
    const bool IsText = dynamic_cast<TPlxLayerText*>(L) != nullptr;
    const TFloatRect Was = IsText ? TFloatRect(10, 20, 110, 60) : TFloatRect(40, 50, 120, 110);
    EXPECT_NEAR(L->Location().Left, Was.Left * 1.5, 0.05);
    EXPECT_NEAR(L->Location().Top, Was.Top * 1.5, 0.05);
    EXPECT_NEAR(L->Location().Right, Was.Right * 1.5, 0.05);
    EXPECT_NEAR(L->Location().Bottom, Was.Bottom * 1.5, 0.05);
    EXPECT_FLOAT_EQ(L->Transparent(), 1.0f);
    if (IsText) {
      ++Texts;
      EXPECT_DOUBLE_EQ(T->GetPlxRecFromIndex(0)->Transparent, 0.5);
    }
  }
  EXPECT_EQ(Texts, 2);
  // The photo keeps a document without layers; the video none.
  EXPECT_FALSE(PhotoClip->LayersData.isEmpty());
  EXPECT_TRUE(Video->LayersData.isEmpty());
  // Nothing more to move a second time.
  EXPECT_FALSE(W->MoveVideoItemLayersToLayersData());
  EXPECT_EQ(Lane.Count(), Before + 4);
}

// ---- The layer lanes' switches ----

TEST_F(MainOverlayEdit, LaneSwitchesAreUndoStepsAndTravelWithTheProject) {
  struct Row {
    const char* Name;
    TImageButton* TMainForm::*Button;
    std::function<bool()> State;
    QString HintOff;  // the hint once the switch is up
  };
  const Row Rows[] = {
      {"layers shown", &TMainForm::ButtonLayersOn, [&] { return W->Down(pobLayersOn); },
       QStringLiteral("Включить воспроизведение слоев")},
      {"video layers shown", &TMainForm::ButtonVideoLayersOn, [&] { return W->Down(pobVideoLayersOn); },
       QStringLiteral("Включить воспроизведение слоев")},
      {"layers linked", &TMainForm::ButtonLayersLink, [&] { return W->TimeLineEx->LayerLayersLink(); },
       QStringLiteral("Прикрепление слоев к видео: выключено")},
      {"video layers linked", &TMainForm::ButtonVideoLayersLink,
       [&] { return W->TimeLineEx->LayerVideoLayersLink(); }, QStringLiteral("Прикрепление видеослоев к видео: выключено")},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    TImageButton* B = W.get()->*R.Button;
    ASSERT_TRUE(B);
    W->HistoryManager->Clear();
    ASSERT_TRUE(B->Down());
    ASSERT_TRUE(R.State());
    QTest::mouseClick(B, Qt::LeftButton);
    EXPECT_FALSE(B->Down());
    EXPECT_FALSE(R.State());
    EXPECT_EQ(B->toolTip(), R.HintOff);
    EXPECT_FALSE(W->HistoryManager->Locked());
    W->HistoryManager->Undo();
    EXPECT_TRUE(B->Down());
    EXPECT_TRUE(R.State());
    EXPECT_FALSE(W->HistoryManager->UndoActive());
    W->HistoryManager->Redo();
    EXPECT_FALSE(B->Down());
    EXPECT_FALSE(R.State());
  }
  // After a restore both play switches carry the same hints.
  W->HistoryManager->Undo();
  EXPECT_EQ(W->ButtonVideoLayersOn->toolTip(), QStringLiteral("Включить воспроизведение слоев"));
  // The overlay play switch sends its usage event on the first click of the run only.
  EXPECT_TRUE(W->fOptDisableEndFlag);
  // Saved and opened again, the switches come back as they were left.
  const QString File = TestRootDir() + QStringLiteral("mainoverlayedit/switches.prjnsp");
  W->Editor->SaveProject(File, false, false);
  TearDown();
  W = ShownMainWindow();
  OpenSharedProject(*W, File);
  EXPECT_FALSE(W->ButtonLayersOn->Down());
  EXPECT_FALSE(W->ButtonVideoLayersOn->Down());
  EXPECT_FALSE(W->ButtonLayersLink->Down());
  EXPECT_FALSE(W->TimeLineEx->LayerLayersLink());
}

}  // namespace

// Deleting the canvas's active layer: from a title only that layer goes and the title's track stays;
// a single layer takes its track with it; each one undo step whose undo gives everything back; the
// canvas is enabled again afterwards.
TEST_F(MainOverlayEdit, DeletingTheActiveLayer) {
  TlayersList& Lane = W->TimeLineEx->LayerLayers();
  const int32_t Tracks = Lane.Count();
  const int64_t MiddleID = Title[1]->ID();
  W->PlxView()->SelectLayer(Title[1], false);
  W->ButtonDeleteTextClick();
  EXPECT_EQ(FindLayerByID(W->PlxView(), MiddleID), nullptr);
  ASSERT_EQ(Lane.Count(), Tracks);
  EXPECT_EQ(TitleTrack->PlxCount(), 2);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_TRUE(W->PlxProjectView->isEnabled());
  EXPECT_FALSE(W->FDeletingLayer);

  const int64_t SingleID = Single->ID();
  W->PlxView()->SelectLayer(Single, false);
  W->ButtonDeleteTextClick();
  EXPECT_EQ(FindLayerByID(W->PlxView(), SingleID), nullptr);
  EXPECT_EQ(Lane.Count(), Tracks - 1);
  EXPECT_EQ(W->HistoryManager->Count(), 2);

  W->HistoryManager->Undo();
  W->HistoryManager->Undo();
  EXPECT_EQ(W->TimeLineEx->LayerLayers().Count(), Tracks);
  EXPECT_NE(FindLayerByID(W->PlxView(), SingleID), nullptr);
  EXPECT_NE(FindLayerByID(W->PlxView(), MiddleID), nullptr);
}
