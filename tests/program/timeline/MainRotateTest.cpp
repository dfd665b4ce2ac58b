// The commands that turn, mirror and place clips and set a video file's display aspect, in the real
// window on a generated project: each edit is one undo step (or none) whose undo and redo give the
// models before and after, the clip's other effects stay, the project counts as changed, and the
// menus, pop-up entries and tool buttons reach the commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QImage>
#include <QTest>

#include "program/window/Main.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Picture.h"
#include "support/MainWindowSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainRotate : public TWindowProjectTest {
public:
  // Clips: video, photo, title, slide, video, video.
  static TProjectShape Shape() {
    TProjectShape S = TProjectShape::Small();
    S.Clips = 6;
    S.OverlayTracks = 1;
    return S;
  }
  static QString ProjectFile() {
    static const QString File =
        GenerateProjectFile(TestRootDir() + QStringLiteral("mainrotate/"), Shape(), QStringLiteral("rot.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), Shape().Clips); }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  TVideoItem* Clip(int32_t i) { return W->Editor->List[size_t(i)].get(); }
  // Clip Current is the current one; the clips of Selected are selected.
  void Select(int32_t Current, const std::vector<int32_t>& Selected) {
    TL().DeselectAll(-1);
    TL().SetFrameIndex(Current);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) {
      bool On = false;
      for (int32_t k : Selected) On = On || k == i;
      TL().FrameList().GetFrame(i)->SetSelect(On);
    }
  }
  int32_t ImageEffects(int32_t i) {
    TVideoEffectsManager M;
    M.LoadFromString(Clip(i)->EffectsData, true, false);
    return M.ImageEffectsCount();
  }
};

// Turns by the table: each clip's new angle, its other effects kept, one step, the project changed.
TEST_F(MainRotate, TurnsByTheTable) {
  TWatchdog Watchdog;
  struct {
    std::vector<int32_t> Start;  // angles of clips 0, 1, 4
    std::vector<int32_t> Selected;
    bool Right;
    std::vector<int32_t> Expected;
  } const Cases[] = {
      {{-90, 0, 0}, {0}, true, {0, 0, 0}},             // a left turn turned right: none
      {{180, 0, 0}, {0}, true, {-90, 0, 0}},           // a half turn turned right: the left turn
      {{0, 90, 180}, {0, 1, 4}, true, {90, 180, -90}},  // three at once
      {{90, 0, 0}, {0}, false, {0, 0, 0}},
      {{0, 0, 0}, {1}, false, {0, -90, 0}},
  };
  const int32_t Clips[] = {0, 1, 4};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "first start " << C.Start[0] << (C.Right ? " right" : " left"));
    for (size_t k = 0; k < 3; ++k) Clip(Clips[k])->SetAngleRotate(C.Start[k]);
    W->HistoryManager->Clear();
    W->Editor->Modified = false;
    Select(C.Selected.front(), C.Selected);
    const int32_t Effects = ImageEffects(0);
    RoundTrip([&] { C.Right ? W->MenuItemEditRotateRightClick(nullptr) : W->MenuItemEditRotateLeftClick(nullptr); }, 1);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(Clip(Clips[k])->GetAngleRotate(), C.Expected[k]) << "clip " << Clips[k];
    EXPECT_EQ(ImageEffects(0), Effects);
    EXPECT_TRUE(W->Editor->Modified);
  }
}

// A clip with its own placement rectangle swaps its sides on a turn and back on the reset; a reset of
// an unturned clip takes no step.
TEST_F(MainRotate, OwnRectangleSwapsAndResetUndoesIt) {
  TWatchdog Watchdog;
  TVideoItem* C = Clip(1);
  C->SetAngleRotate(0);
  C->PositionInfo.Tp = 2;
  C->PositionInfo.Width = 400;
  C->PositionInfo.Height = 300;
  W->HistoryManager->Clear();
  Select(1, {1});
  RoundTrip([&] { W->MenuItemEditRotateRightClick(nullptr); }, 1);
  EXPECT_EQ(C->PositionInfo.Width, 300);
  EXPECT_EQ(C->PositionInfo.Height, 400);
  W->Editor->Modified = false;
  RoundTrip([&] { W->MI_RotateResetClick(); }, 1);
  EXPECT_EQ(C->GetAngleRotate(), 0);
  EXPECT_EQ(C->PositionInfo.Width, 400);
  EXPECT_EQ(C->PositionInfo.Height, 300);
  EXPECT_TRUE(W->Editor->Modified);
  RoundTrip([&] { W->MI_RotateResetClick(); }, 0);
}

// Nothing current: no step; a title current and selected: the pop-up's turn entries are off.
TEST_F(MainRotate, TurnPopupAndNothingCurrent) {
  TWatchdog Watchdog;
  Select(-1, {});
  RoundTrip([&] { W->MenuItemEditRotateRightClick(nullptr); }, 0);
  ASSERT_NE(W->PopupMenuFrameRotate, nullptr);
  auto Item = [&](const char* Name) { return W->PopupMenuFrameRotate->findChild<QAction*>(QString::fromLatin1(Name)); };
  struct {
    int32_t Current;
    bool On;
  } const Cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {-1, false}};
  for (const auto& C : Cases) {
    if (C.Current >= 0)
      Select(C.Current, {C.Current});
    else
      Select(-1, {});
    W->PopupMenuFrameRotatePopup();
    EXPECT_EQ(Item("MI_RotateRight")->isEnabled(), C.On) << C.Current;
    EXPECT_EQ(Item("MI_RotateLeft")->isEnabled(), C.On) << C.Current;
  }
  // The pop-up's entries reach the commands.
  Clip(0)->SetAngleRotate(0);
  W->HistoryManager->Clear();
  Select(0, {0});
  W->PopupMenuFrameRotatePopup();
  Item("MI_RotateLeft")->trigger();
  EXPECT_EQ(Clip(0)->GetAngleRotate(), -90);
  W->PopupMenuFrameRotatePopup();
  EXPECT_TRUE(Item("MI_RotateReset")->isEnabled());
  Item("MI_RotateReset")->trigger();
  EXPECT_EQ(Clip(0)->GetAngleRotate(), 0);
  Item("MI_RotateRight")->trigger();
  EXPECT_EQ(Clip(0)->GetAngleRotate(), 90);
  EXPECT_EQ(W->HistoryManager->Count(), 3);
}

// The Edit menu's items, the clip pop-up's entry and the tool button reach the turn.
TEST_F(MainRotate, MenusAndButtonReachTheTurn) {
  TWatchdog Watchdog;
  Clip(0)->SetAngleRotate(0);
  W->HistoryManager->Clear();
  Select(0, {0});
  W->SpeedButtonsToolsTestEnable();
  ASSERT_TRUE(W->SpeedButtonToolsRotate->isEnabled());
  QTest::mouseClick(W->SpeedButtonToolsRotate, Qt::LeftButton);
  EXPECT_EQ(Clip(0)->GetAngleRotate(), 90);
  QMenu* Pop = W->PopupMenuTimeLine();
  emit Pop->aboutToShow();
  QAction* Rotate = W->PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineRotate"));
  ASSERT_TRUE(Rotate && Rotate->isEnabled());
  Rotate->trigger();
  EXPECT_EQ(Clip(0)->GetAngleRotate(), 180);
  for (QMenu* M : W->findChildren<QMenu*>()) emit M->aboutToShow();
  QAction* Left = W->findChild<QAction*>(QStringLiteral("MenuItemEditRotateLeft"));
  ASSERT_TRUE(Left && Left->isEnabled());
  Left->trigger();
  EXPECT_EQ(Clip(0)->GetAngleRotate(), 90);
  EXPECT_EQ(W->HistoryManager->Count(), 3);
}

// Mirror: the entry's check (already toggled by the click) differing from the clip flips it as one
// step; a check equal to the clip changes nothing.
TEST_F(MainRotate, MirrorFollowsTheCheck) {
  TWatchdog Watchdog;
  Select(1, {1});
  QMenu* Pop = W->PopupMenuTimeLine();
  emit Pop->aboutToShow();
  QAction* H = W->PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineFlipH"));
  QAction* V = W->PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineFlipV"));
  ASSERT_TRUE(H && V && H->isEnabled() && V->isEnabled());
  bool HF = false, VF = false;
  Clip(1)->GetFlips(HF, VF);
  ASSERT_FALSE(HF);
  const int32_t Effects = ImageEffects(1);
  RoundTrip([&] { H->trigger(); }, 1);
  Clip(1)->GetFlips(HF, VF);
  EXPECT_TRUE(HF);
  EXPECT_FALSE(VF);
  EXPECT_EQ(ImageEffects(1), Effects);
  EXPECT_TRUE(W->Editor->Modified);
  RoundTrip([&] { V->trigger(); }, 1);
  Clip(1)->GetFlips(HF, VF);
  EXPECT_TRUE(HF && VF);
  // The check already equal to the clip.
  RoundTrip([&] { W->MirrorCurrentClip(true, true); }, 0);
  // A title is never mirrored.
  Select(2, {2});
  RoundTrip([&] { W->MirrorCurrentClip(true, true); }, 0);
}

// Fit and fill over the selected videos and photos; fit on clips that already fit takes no step and
// keeps the redo list; fit switches pan and zoom off; the tool button toggles by the first clip.
TEST_F(MainRotate, FitAndFill) {
  TWatchdog Watchdog;
  for (int32_t i : {0, 1, 4}) {
    Clip(i)->PositionInfo.Tp = 0;
    Clip(i)->PanZoomInfo.Apply = false;
    Clip(i)->BlurInfo.UseBackgroundBlur = false;
  }
  Clip(4)->PanZoomInfo.Apply = true;
  W->HistoryManager->Clear();
  Select(0, {0, 2, 4});
  RoundTrip([&] { W->ItemFitInFrameClick(); }, 1);
  EXPECT_EQ(Clip(0)->PositionInfo.Tp, 1);
  EXPECT_EQ(Clip(4)->PositionInfo.Tp, 1);
  EXPECT_FALSE(Clip(4)->PanZoomInfo.Apply);
  EXPECT_EQ(Clip(1)->PositionInfo.Tp, 0);  // not selected
  EXPECT_TRUE(W->Editor->Modified);

  // Nothing to change: the history stays as it was, its redo list too.
  W->SpeedButtonUndoClick();
  W->SpeedButtonRedoClick();
  W->SpeedButtonUndoClick();
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  Clip(0)->PositionInfo.Tp = 1;
  Clip(4)->PositionInfo.Tp = 1;
  Clip(4)->PanZoomInfo.Apply = false;
  const int32_t Count = W->HistoryManager->Count();
  W->ItemFitInFrameClick();
  EXPECT_EQ(W->HistoryManager->Count(), Count);
  EXPECT_TRUE(W->HistoryManager->RedoActive());

  // Fill takes the blurred background off.
  Select(0, {0, 2, 4});
  Clip(0)->BlurInfo.UseBackgroundBlur = true;
  W->HistoryManager->Clear();
  RoundTrip([&] { W->ItemStretchInFrameClick(); }, 1);
  EXPECT_EQ(Clip(0)->PositionInfo.Tp, 0);
  EXPECT_FALSE(Clip(0)->BlurInfo.UseBackgroundBlur);

  // The tool button: a fitted clip first fills every selected clip, a filled one first fits them.
  Select(1, {1, 4});
  Clip(1)->PositionInfo.Tp = 1;
  Clip(4)->PositionInfo.Tp = 0;
  W->SpeedButtonToolsStretchInFrameClick();
  EXPECT_EQ(Clip(1)->PositionInfo.Tp, 0);
  EXPECT_EQ(Clip(4)->PositionInfo.Tp, 0);
  W->SpeedButtonToolsStretchInFrameClick();
  EXPECT_EQ(Clip(1)->PositionInfo.Tp, 1);
  EXPECT_EQ(Clip(4)->PositionInfo.Tp, 1);

  // The pop-up's entries reach the commands.
  QMenu* Pop = W->PopupMenuTimeLine();
  Select(1, {1});
  emit Pop->aboutToShow();
  QAction* Fill = W->PopupMenuTimeLineItem(QStringLiteral("ItemStretchInFrame"));
  ASSERT_TRUE(Fill && Fill->isVisible() && Fill->isEnabled());
  Fill->trigger();
  EXPECT_EQ(Clip(1)->PositionInfo.Tp, 0);
  emit Pop->aboutToShow();
  QAction* Fit = W->PopupMenuTimeLineItem(QStringLiteral("ItemFitInFrame"));
  ASSERT_TRUE(Fit && Fit->isVisible() && Fit->isEnabled());
  Fit->trigger();
  EXPECT_EQ(Clip(1)->PositionInfo.Tp, 1);
}

// Display aspect: fixed ratios round half to even and take no step; "automatic" reads the file
// again; a file that no longer opens keeps the stored aspect; the entries stay hidden.
TEST_F(MainRotate, DisplayAspect) {
  TWatchdog Watchdog;
  auto* V = dynamic_cast<TVideoItemFile*>(Clip(0));
  ASSERT_NE(V, nullptr);
  Select(0, {0});
  V->VideoSize = TFloatPoint(1000, 750);
  W->HistoryManager->Clear();
  const int32_t Steps = W->HistoryManager->Count();
  W->PopupMenuTimeLineDAR16_9Click();
  EXPECT_EQ(W->HistoryManager->Count(), Steps);
  EXPECT_EQ(V->VideoSize.Y, 562.f);
  EXPECT_EQ(V->DARInfo, TPoint(16, 9));
  EXPECT_EQ(V->DARUserInfo, TPoint(16, 9));
  EXPECT_EQ(V->PARInfo, TPoint(100, 100));
  EXPECT_TRUE(W->Editor->Modified);
  W->PopupMenuTimeLineDAR5_4Click();
  EXPECT_EQ(V->VideoSize.Y, 800.f);
  // The generated file is 320 x 240 without a stated aspect.
  W->PopupMenuTimeLineDARAutoClick();
  EXPECT_EQ(V->VideoSize.X, 320.f);
  EXPECT_EQ(V->VideoSize.Y, 240.f);
  EXPECT_EQ(V->DARInfo, TPoint(4, 3));
  EXPECT_EQ(V->PARInfo, TPoint(80, 80));
  EXPECT_EQ(V->DARUserInfo, TPoint(0, 0));
  // A source that no longer opens.
  W->PopupMenuTimeLineDAR4_3Click();
  const QString File = V->VideoFile;
  V->VideoFile = TestRootDir() + QStringLiteral("mainrotate/gone.mp4");
  W->PopupMenuTimeLineDARAutoClick();
  EXPECT_EQ(V->DARInfo, TPoint(4, 3));
  EXPECT_EQ(V->VideoSize.Y, 240.f);
  V->VideoFile = File;
  // A photo is left alone.
  Select(1, {1});
  RoundTrip([&] { W->PopupMenuTimeLineDAR16_9Click(); }, 0);
  // The entries sit in the hidden "Пропорции" item.
  QMenu* Pop = W->PopupMenuTimeLine();
  Select(0, {0});
  emit Pop->aboutToShow();
  QAction* DAR = W->PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineDARItems"));
  ASSERT_TRUE(DAR && DAR->menu());
  EXPECT_FALSE(DAR->isVisible());
  EXPECT_EQ(DAR->menu()->actions().size(), 4);
}

// A photo with one marked corner, turned right: the storyboard thumbnail shows the mark at the top
// right, and the preview slot that shows the photo holds the turned chain.
TEST_F(MainRotate, TurnedPhotoShowsTurned) {
  TWatchdog Watchdog;
  auto* P = dynamic_cast<TVideoItemPhoto*>(Clip(1));
  ASSERT_NE(P, nullptr);
  QImage Marked(64, 48, QImage::Format_RGB32);
  Marked.fill(Qt::white);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) Marked.setPixel(x, y, qRgb(255, 0, 0));
  const QString File = TestRootDir() + QStringLiteral("mainrotate/marked.png");
  ASSERT_TRUE(Marked.save(File));
  P->PhotoFile = File;
  P->PhotoSize = TPoint(64, 48);
  P->OrigSize = P->PhotoSize;
  // The plain picture: no effects, colour changes, crop or motion.
  P->EffectsData.clear();
  P->EffectsQtData.clear();
  P->UpdateVideo = TUpdateVideo();
  P->CropInfo.FApply = false;
  P->PanZoomInfo.Apply = false;
  P->SetAngleRotate(0);
  W->Editor->UpdateMiniPreview(1);
  auto RedAt = [](const QImage& I, double fx, double fy) {
    const QRgb c = I.pixel(int(fx * (I.width() - 1)), int(fy * (I.height() - 1)));
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
  };
  {
    const QImage Thumb = P->PreviewMini().ToImage();
    ASSERT_FALSE(Thumb.isNull());
    EXPECT_TRUE(RedAt(Thumb, 0.05, 0.05));
    EXPECT_FALSE(RedAt(Thumb, 0.95, 0.05));
  }
  W->FFPlayersSeek(P->time_offset_us + 500000, true, false);
  Select(1, {1});
  W->MenuItemEditRotateRightClick(nullptr);
  ASSERT_EQ(P->GetAngleRotate(), 90);
  const QImage Thumb = P->PreviewMini().ToImage();
  EXPECT_GT(Thumb.height(), Thumb.width());
  EXPECT_TRUE(RedAt(Thumb, 0.95, 0.05));
  EXPECT_FALSE(RedAt(Thumb, 0.05, 0.05));
  EXPECT_TRUE(TL().FrameList().GetFrame(1)->IconsVisible[iiRotate]);
  if (const int32_t Slot = W->SlotIndexOfClip(1); Slot >= 0) {
    TPlayerContext* Ctx = W->FFPlayers->GetPlayerContext(Slot);
    ASSERT_NE(Ctx->EffectsManager(), nullptr);
    EXPECT_EQ(Ctx->EffectsManager()->AngleRotate(), 90);
  } else {
    ADD_FAILURE() << "no preview slot shows the photo";
  }
}

// The window gives the timeline a picture for every button a clip can show, in the size the lanes
// draw them: a light glyph on a dark tile.
TEST_F(MainRotate, WindowGivesTheClipButtonsTheirPictures) {
  for (int32_t I = 0; I < IconCount; ++I) {
    SCOPED_TRACE(I);
    const TPicture& Picture = TL().Icon(static_cast<TIconIndex>(I));
    ASSERT_FALSE(Picture.Empty());
    EXPECT_EQ(Picture.Width(), 16);
    EXPECT_EQ(Picture.Height(), 16);
    const QImage Image = Picture.Graphic().convertToFormat(QImage::Format_ARGB32);
    bool Light = false, Dark = false;
    for (int32_t y = 0; y < Image.height(); ++y)
      for (int32_t x = 0; x < Image.width(); ++x) {
        const QColor C = Image.pixelColor(x, y);
        if (C.alpha() > 200 && C.lightness() > 200) Light = true;
        if (C.alpha() > 200 && C.lightness() < 40) Dark = true;
      }
    EXPECT_TRUE(Light) << "no light glyph";
    EXPECT_TRUE(Dark) << "no dark tile";
  }
}

// The buttons drawn on a clip, clicked on the timeline: the turn button opens the turn pop-up, the
// effect button starts the effects page's timer; a drag is no click.
TEST_F(MainRotate, ClipButtonsOnTheTimeline) {
  TWatchdog Watchdog;
  // The lane's button pictures.
  QImage Icon(16, 16, QImage::Format_ARGB32);
  Icon.fill(Qt::red);
  for (TIconIndex I : {iiEffect, iiRotate, iiCrop}) TL().SetIcon(I, TPicture(Icon));
  Select(0, {0});
  // A turned clip shows the turn button.
  W->MenuItemEditRotateRightClick(nullptr);
  ASSERT_TRUE(TL().FrameList().GetFrame(0)->IconsVisible[iiRotate]);
  // The turned clip's picture is made again by the storyboard's worker, and the buttons lie on it:
  // the worker is done and its picture handed over before the buttons are looked for.
  ASSERT_TRUE(WaitFor([] { return ThumbnailPicturesSettled(); }));
  QApplication::processEvents();
  TL().repaint();
  QApplication::processEvents();
  TTimeLineLayerSlides* Lane = TL().TimeLineBlock->LayerSlides.get();
  ASSERT_NE(Lane, nullptr);
  auto Find = [&](TBtnEffect Button) {
    for (int32_t y = 0; y < TL().height(); y += 2)
      for (int32_t x = 0; x < TL().width(); x += 2)
        if (Lane->HitTestClient(TPoint(x, y), -1).IsBtnEffect == Button) return QPoint(x, y);
    return QPoint(-1, -1);
  };
  // The pointer over a clip can change how its buttons are laid out (a narrow clip makes room for its
  // hover marks): the button is looked for again with the pointer resting on it, until it stays put.
  auto FindHovered = [&](TBtnEffect Button) {
    QPoint At = Find(Button);
    for (int32_t i = 0; i < 4 && At.x() >= 0; ++i) {
      if (!MovePointerTo(&TL(), At)) {
        ADD_FAILURE() << "the lane never had the pointer's move";
        return QPoint(-1, -1);
      }
      TL().repaint();
      QApplication::processEvents();
      const QPoint Again = Find(Button);
      if (Again == At) break;
      At = Again;
    }
    return At;
  };
  const QPoint Rotate = FindHovered(btnRotate);
  ASSERT_GE(Rotate.x(), 0) << "no turn button drawn";
  ASSERT_FALSE(W->PopupMenuFrameRotate->isVisible());
  ASSERT_TRUE(MovePointerTo(&TL(), Rotate));
  QTest::mouseClick(&TL(), Qt::LeftButton, Qt::NoModifier, Rotate);
  EXPECT_TRUE(W->PopupMenuFrameRotate->isVisible());
  W->PopupMenuFrameRotate->hide();
  TL().FrameList().GetFrame(0)->SetEffectIconVisible(true);
  const QPoint Effect = FindHovered(btnEffect);
  ASSERT_GE(Effect.x(), 0);
  {
    W->TimerCallEffects->SetEnabled(false);
    ASSERT_TRUE(MovePointerTo(&TL(), Effect));
    QTest::mouseClick(&TL(), Qt::LeftButton, Qt::NoModifier, Effect);
    EXPECT_TRUE(W->TimerCallEffects->Enabled());
    W->TimerCallEffects->SetEnabled(false);
  }
  // Pressed, dragged away and released: no click.
  ASSERT_TRUE(MovePointerTo(&TL(), Rotate));
  QTest::mousePress(&TL(), Qt::LeftButton, Qt::NoModifier, Rotate);
  ASSERT_TRUE(MovePointerTo(&TL(), Rotate + QPoint(40, 0)));
  QTest::mouseRelease(&TL(), Qt::LeftButton, Qt::NoModifier, Rotate + QPoint(40, 0));
  EXPECT_FALSE(W->PopupMenuFrameRotate->isVisible());
}

}  // namespace
