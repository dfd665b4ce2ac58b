// The pan-and-zoom editors reached in the real window on a generated project: the tool button and the
// Video menu's item open them on the selected video clip or photo; a motion chosen,
// the start rectangle dragged by the mouse and the span moved, "Применить" is one undo step whose
// undo and redo give the models before and after, a photo's display time moving the clips and lanes
// after it; "Отмена" leaves the project and the history; the tutorial bubbles appear and close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "Dialogs/DlgHintPanZoomRegion/DlgHintPanZoomRegion.h"
#include "Dialogs/DlgHintPanZoomType/DlgHintPanZoomType.h"
#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"
#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/raster/Picture.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/DesktopSupport.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainPanZoomEditor : public TWindowProjectTest {
public:
  // Clips: video, photo, title, slide.
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("mainpanzoom/"),
                                                    TProjectShape::Small(), QStringLiteral("panzoom.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 4); }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  TVideoItem* Clip(int32_t i) { return W->Editor->List[size_t(i)].get(); }
  void Select(int32_t Index) { SelectOnlyClip(Index); }
  // The tool's pop-up, open for a clip with a motion, goes on to "Настроить эффект движения".
  void SetupFromThePopup() {
    QMenu* M = W->FPopupMenuPanZoom;
    if (!M || !M->isVisible()) return;
    M->hide();
    M->findChild<QAction*>(QStringLiteral("MI_PanZoomSetup"))->trigger();
  }
  // A click on the tool button and, for a clip with a motion, its pop-up's setup item.
  void ClickTool() {
    QTest::mouseClick(W->SpeedButtonToolsPanZoom, Qt::LeftButton);
    SetupFromThePopup();
  }
  template <class T>
  int32_t EditWith(const std::function<void()>& Open, const std::function<void(T*)>& Act) {
    return WithModal<T, int32_t>(
        [&] {
          Open();
          return 0;
        },
        Act);
  }
};

// Drags the start rectangle by the mouse, from its centre DX view pixels to the right.
void DragStart(TFormPanZoomSplicer* F, int32_t DX) {
  TImgView32* V = F->Image32Start;
  const TFloatRect R = F->RubLayerStart->Location();
  const TFloatPoint C = V->BitmapToControl(TFloatPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  const QPoint From(int(C.X), int(C.Y));
  QTest::mousePress(V, Qt::LeftButton, Qt::NoModifier, From);
  for (int32_t Step = 1; Step <= 4; ++Step) {
    QMouseEvent Move(QEvent::MouseMove, QPointF(From + QPoint(DX * Step / 4, 0)), V->mapToGlobal(QPointF(From)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(V, &Move);
  }
  QTest::mouseRelease(V, Qt::LeftButton, Qt::NoModifier, From + QPoint(DX, 0));
}

}  // namespace

// The tool button opens the editor on the selected video; an accepted edit is one undo step.
TEST_F(MainPanZoomEditor, AnAcceptedMotionIsOneUndoStep) {
  TWatchdog Watchdog;
  Select(0);
  ASSERT_EQ(Clip(0)->TypeItem, tiVideo);
  ASSERT_TRUE(W->SpeedButtonToolsPanZoom->isEnabled());
  W->HistoryManager->Clear();
  W->UndoRedoTestEnable();
  const QStringList Before = ProjectModel(*W->Editor);
  const TPanZoomInfo PanZoomBefore = Clip(0)->PanZoomInfo;
  TFloatRect Dragged;
  EditWith<TFormPanZoomSplicer>([&] { ClickTool(); },
           [&](TFormPanZoomSplicer* F) {
             EXPECT_EQ(F->windowTitle(), QStringLiteral("Эффект движения"));
             ASSERT_TRUE(F->CanApply());
             ASSERT_GT(F->ComboBoxPresets->count(), 2);
             F->ComboBoxPresets->setCurrentIndex(2);
             F->ComboBoxPresetsChange(2);
             const TFloatRect Placed = F->RubLayerStart->Location();
             // Shrink the start rectangle a little so that it can move, then drag it.
             F->RubLayerStart->SetLocation(TFloatRect(Placed.Left, Placed.Top, Placed.Left + (Placed.Right - Placed.Left) / 2,
                                                      Placed.Top + (Placed.Bottom - Placed.Top) / 2));
             const TFloatRect Half = F->RubLayerStart->Location();
             DragStart(F, 20);
             Dragged = F->RubLayerStart->Location();
             EXPECT_GT(Dragged.Left, Half.Left) << "the drag moved the rectangle";
             EXPECT_EQ(F->ComboBoxPresets->currentIndex(), 0) << "a dragged motion is the user's own";
             F->SetSpan(F->ProgressBar->Max() / 4, F->ProgressBar->Max());
             F->ProgressBarChangePosEnd(msLeftCut);
             F->ButtonOk->click();
           });
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  const TPanZoomInfo& P = Clip(0)->PanZoomInfo;
  EXPECT_TRUE(P.Apply);
  EXPECT_EQ(P.PresetIndex, 1);
  EXPECT_FALSE(Clip(0)->CropInfo.FApply);
  EXPECT_GT(P.TimeBgn, Clip(0)->CutBegin);
  const QStringList After = ProjectModel(*W->Editor);
  EXPECT_NE(After, Before);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  EXPECT_EQ(Clip(0)->PanZoomInfo.PresetIndex, PanZoomBefore.PresetIndex);
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, After));
}

// "Отмена" and Escape change nothing and add no step; an Escape that shrinks an enlarged view does
// not also close the editor.
TEST_F(MainPanZoomEditor, ACancelChangesNothing) {
  TWatchdog Watchdog;
  Select(0);
  W->HistoryManager->Clear();
  W->UndoRedoTestEnable();
  const QStringList Before = ProjectModel(*W->Editor);
  for (bool Escape : {false, true}) {
    SCOPED_TRACE(Escape);
    EditWith<TFormPanZoomSplicer>([&] { ClickTool(); },
             [&](TFormPanZoomSplicer* F) {
               F->ComboBoxPresetsChange(1);
               if (!Escape) {
                 F->ButtonCancel->click();
                 return;
               }
               // An Escape that shrinks the enlarged view leaves the editor open; the next cancels it.
               F->StartSizeUpButton->click();
               ASSERT_TRUE(F->PanelEnd->isHidden());
               QTest::keyClick(F, Qt::Key_Escape);
               EXPECT_TRUE(F->isVisible());
               EXPECT_FALSE(F->PanelEnd->isHidden());
               QTest::keyClick(F, Qt::Key_Escape);
             });
    EXPECT_TRUE(SameProject(*W->Editor, Before));
    EXPECT_EQ(W->HistoryManager->Count(), 0);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_TRUE(W->SpeedButtonToolsPanZoom->isEnabled());
  }
}

// The pan-and-zoom button drawn on a clip with a motion, clicked on the timeline, opens the motion
// pop-up at the pointer, whose setup item opens the editor of that clip's kind on it: the video's
// editor on the video, the photo's on the photo.
TEST_F(MainPanZoomEditor, TheClipsOwnButtonOpensIt) {
  TWatchdog Watchdog;
  QImage Icon(16, 16, QImage::Format_ARGB32);
  Icon.fill(Qt::red);
  TL().SetIcon(iiPanZoom, TPicture(Icon));
  TTimeLineLayerSlides* Lane = TL().TimeLineBlock->LayerSlides.get();
  ASSERT_NE(Lane, nullptr);
  auto Find = [&](const std::function<bool(const THitTestInfoSlide&)>& Wanted) {
    for (int32_t y = 0; y < TL().height(); y += 2)
      for (int32_t x = 0; x < TL().width(); x += 2)
        if (Wanted(Lane->HitTestClient(TPoint(x, y), -1))) return QPoint(x, y);
    return QPoint(-1, -1);
  };
  // The user clicks the clip, then the button on it.
  auto Press = [&](int32_t Index) {
    // A clip with a motion shows the button.
    Clip(Index)->PanZoomInfo.Apply = true;
    TFrame* Frame = TL().FrameList().GetFrame(Index);
    // The buttons lie on the clip's picture, which its worker makes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Frame->Bitmap32 && !Frame->Bitmap32->Empty(); }, 120000));
    TL().repaint();
    QApplication::processEvents();
    const QPoint Body = Find([&](const THitTestInfoSlide& H) {
      return H.IsSlide && H.SlideIndex == Index && H.IsBtnEffect == btnNone && !H.IsSeparator();
    });
    EXPECT_GE(Body.x(), 0);
    EXPECT_TRUE(MovePointerTo(&TL(), Body));
    QTest::mouseClick(&TL(), Qt::LeftButton, Qt::NoModifier, Body);
    QApplication::processEvents();
    EXPECT_EQ(TL().FrameIndex(), Index);
    // Alone on the clip's small picture, the button sits in the first row.
    Frame->IconsVisible.fill(false);
    Frame->SetPanZoomIconVisible(true);
    return Find([&](const THitTestInfoSlide& H) { return H.IsBtnEffect == btnPanZoom && H.SlideIndex == Index; });
  };
  {
    const QPoint At = Press(0);
    ASSERT_GE(At.x(), 0) << "no pan-and-zoom button drawn on the video";
    TVideoItem* Opened = nullptr;
    EditWith<TFormPanZoomSplicer>(
        [&] {
          ASSERT_TRUE(MovePointerTo(&TL(), At));
          QTest::mouseClick(&TL(), Qt::LeftButton, Qt::NoModifier, At);
          // A clip with a motion: the pop-up opens at the pointer.
          EXPECT_TRUE(W->FPopupMenuPanZoom && W->FPopupMenuPanZoom->isVisible());
          SetupFromThePopup();
        },
        [&](TFormPanZoomSplicer* F) {
          Opened = F->FVideoItem;
          F->ButtonCancel->click();
        });
    EXPECT_EQ(Opened, Clip(0));
  }
  {
    const QPoint At = Press(1);
    ASSERT_GE(At.x(), 0) << "no pan-and-zoom button drawn on the photo";
    TVideoItem* Opened = nullptr;
    EditWith<TFormPanZoomPhotoEditor>(
        [&] {
          ASSERT_TRUE(MovePointerTo(&TL(), At));
          QTest::mouseClick(&TL(), Qt::LeftButton, Qt::NoModifier, At);
          // A clip with a motion: the pop-up opens at the pointer.
          EXPECT_TRUE(W->FPopupMenuPanZoom && W->FPopupMenuPanZoom->isVisible());
          SetupFromThePopup();
        },
        [&](TFormPanZoomPhotoEditor* F) {
          Opened = F->FVideoItem;
          F->ButtonCancel->click();
        });
    EXPECT_EQ(Opened, Clip(1));
  }
}

// The Video menu's item opens the same editor; it and the tool button are off for a title.
TEST_F(MainPanZoomEditor, TheVideoMenuItemOpensIt) {
  TWatchdog Watchdog;
  Select(0);
  auto* Item = W->findChild<QAction*>(QStringLiteral("MI_PanZoomSetup"));
  ASSERT_TRUE(Item);
  W->MainMenuVideoDrawItem();
  EXPECT_TRUE(Item->isEnabled());
  bool Opened = false;
  EditWith<TFormPanZoomSplicer>([&] { Item->trigger(); },
           [&](TFormPanZoomSplicer* F) {
             Opened = FormPanZoomSplicer == F;
             F->ButtonCancel->click();
           });
  EXPECT_TRUE(Opened);
  EXPECT_EQ(FormPanZoomSplicer, nullptr);
  Select(2);
  ASSERT_EQ(Clip(2)->TypeItem, tiTitle);
  EXPECT_FALSE(W->SpeedButtonToolsPanZoom->isEnabled());
  W->MainMenuVideoDrawItem();
  EXPECT_FALSE(Item->isEnabled());
}

// "Посмотреть видеоурок" is greyed while no address of the lesson is set (no site), like the other
// help items; with one, a click opens the lesson.
TEST_F(MainPanZoomEditor, TheLessonButtonIsGreyedWithoutAnAddress) {
  TWatchdog Watchdog;
  Select(0);
  for (const QString& Site : {QString(), QStringLiteral("https://site.example/")}) {
    SCOPED_TRACE(Site.toStdString());
    SetHostSetting(QStringLiteral("Site"), Site);
    TUrlCatcher Urls({QStringLiteral("https"), QStringLiteral("http")});
    EditWith<TFormPanZoomSplicer>([&] { ClickTool(); },
                                  [&](TFormPanZoomSplicer* F) {
                                    EXPECT_EQ(F->ButtonHelp->isEnabled(), !Site.isEmpty());
                                    QTest::mouseClick(F->ButtonHelp, Qt::LeftButton);
                                    F->ButtonCancel->click();
                                  });
    QStringList Opened;
    for (const QUrl& U : Urls.Urls) Opened << U.toString();
    EXPECT_EQ(Opened, Site.isEmpty() ? QStringList() : QStringList{Site + QStringLiteral("effekty-dvizheniya.php")});
  }
  SetHostSetting(QStringLiteral("Site"), QString());
}

// The tool button on a photo opens the photo's editor: a motion and 7.3 s of display time are one
// undo step; the clips after the photo and the linked overlay lane move by the added time.
TEST_F(MainPanZoomEditor, APhotosMotionAndDisplayTimeAreOneUndoStep) {
  TWatchdog Watchdog;
  Select(1);
  ASSERT_EQ(Clip(1)->TypeItem, tiPhoto);
  ASSERT_TRUE(W->SpeedButtonToolsPanZoom->isEnabled());
  W->HistoryManager->Clear();
  W->UndoRedoTestEnable();
  const QStringList Before = ProjectModel(*W->Editor);
  const int64_t OldLength = Clip(1)->CutDuration();
  const int64_t OldNext = Clip(2)->time_offset_us;
  const int64_t OldEnd = Clip(1)->time_offset_us / 1000 + OldLength - Clip(1)->Transition.Duration / 2;
  std::vector<std::pair<TLayerTrack*, int64_t>> Later;
  for (int32_t i = 0; i < TL().LayerLayers().Count(); ++i)
    if (TLayerTrack* T = TL().LayerLayers().GetLayer(i); T && T->CutBegin > OldEnd) Later.push_back({T, T->CutBegin});
  EditWith<TFormPanZoomPhotoEditor>([&] { ClickTool(); },
           [&](TFormPanZoomPhotoEditor* F) {
             EXPECT_EQ(FormPanZoomPhotoEditor, F);
             ASSERT_TRUE(F->CanApply());
             F->ComboBoxPresetsChange(1);
             F->EditDurationSlide->setFocus();
             F->EditDurationSlide->SetValue(7.3);
             F->ButtonOk->click();
           });
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_TRUE(Clip(1)->PanZoomInfo.Apply);
  EXPECT_EQ(Clip(1)->Duration, 7300);
  EXPECT_EQ(TL().FrameList().GetFrame(1)->Duration(), 7300);
  EXPECT_EQ(Clip(2)->time_offset_us - OldNext, (7300 - OldLength) * 1000);
  if (TL().LayerLayersLink()) {
    for (const auto& [T, Start] : Later) EXPECT_EQ(T->CutBegin, Start + 7300 - OldLength);
  }
  const QStringList After = ProjectModel(*W->Editor);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, After));
}

// The editor's bubbles: the type bubble under the motion list and the region bubble at the start
// view, with the photo wording over a photo; closing the editor closes the type bubble, and the
// region bubble closes at its next step once no editor shows.
TEST_F(MainPanZoomEditor, TheBubblesAppearAndClose) {
  TWatchdog Watchdog;
  const TProgramOptions Saved = ProgramOptions;
  for (int32_t Index : {0, 1}) {
    SCOPED_TRACE(Index);
    Select(Index);
    FreeHintPanZoomType();
    FreeHintPanZoomRegion();
    ProgramOptions.FormHintPanZoomType = ProgramOptions.FormHintPanZoomRegion = true;
    auto Act = [&](TFormPanZoomEditor* F) {
      EXPECT_TRUE(F->TimerHintPanZoomType->isActive());
      EXPECT_TRUE(F->TimerHintPanZoomRegion->isActive());
      F->TimerHintPanZoomTypeTimer();
      F->TimerHintPanZoomRegionTimer();
      EXPECT_TRUE(IsHintPanZoomTypeVisible());
      ASSERT_TRUE(IsHintPanZoomRegionVisible());
      EXPECT_EQ(FormHintPanZoomRegion->Lines().back().Text,
                Index == 1 ? QStringLiteral("фото в начале и в конце эффекта")
                           : QStringLiteral("видео в начале и в конце эффекта"));
      F->ButtonCancel->click();
    };
    if (Index == 0)
      EditWith<TFormPanZoomSplicer>([&] { ClickTool(); }, Act);
    else
      EditWith<TFormPanZoomPhotoEditor>([&] { ClickTool(); }, Act);
    EXPECT_FALSE(IsHintPanZoomTypeVisible());
    FormHintPanZoomRegion->TimerShowTimer();
    EXPECT_FALSE(IsHintPanZoomRegionVisible());
  }
  FreeHintPanZoomType();
  FreeHintPanZoomRegion();
  ProgramOptions = Saved;
  // The settings keep what this test closed; later tests start without it.
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg)) {
    Reg.DeleteValue(QStringLiteral("FormHintPanZoomType"));
    Reg.DeleteValue(QStringLiteral("FormHintPanZoomRegion"));
  }
}

// A clip with a motion: the tool button opens its pop-up under itself, whose "Отключить эффект
// движения" switches the motion off as one undo step; a clip without a motion gets the editor at
// once, and the switch-off does nothing there.
TEST_F(MainPanZoomEditor, ThePopupSwitchesAMotionOff) {
  TWatchdog Watchdog;
  Select(0);
  Clip(0)->PanZoomInfo.Apply = true;
  Clip(0)->PanZoomInfo.PresetIndex = 2;
  QTest::mouseClick(W->SpeedButtonToolsPanZoom, Qt::LeftButton);
  QMenu* M = W->FPopupMenuPanZoom;
  ASSERT_TRUE(M && M->isVisible());
  QStringList Items;
  for (QAction* A : M->actions()) Items << (A->isSeparator() ? QStringLiteral("-") : A->objectName() + QLatin1Char(' ') + A->text());
  EXPECT_EQ(Items, (QStringList{QStringLiteral("MI_PanZoomSetup Настроить эффект движения"), QStringLiteral("-"),
                                QStringLiteral("MI_PanZoomOff Отключить эффект движения")}));
  M->hide();
  W->Editor->Modified = false;
  RoundTrip([&] { M->findChild<QAction*>(QStringLiteral("MI_PanZoomOff"))->trigger(); }, 1);
  EXPECT_FALSE(Clip(0)->PanZoomInfo.Apply);
  EXPECT_EQ(Clip(0)->PanZoomInfo.PresetIndex, 0);
  EXPECT_TRUE(W->Editor->Modified);
  RoundTrip([&] { W->MI_PanZoomOffClick(nullptr); }, 0);
  bool Opened = false;
  EditWith<TFormPanZoomSplicer>([&] { QTest::mouseClick(W->SpeedButtonToolsPanZoom, Qt::LeftButton); },
                                [&](TFormPanZoomSplicer* F) {
                                  Opened = true;
                                  F->ButtonCancel->click();
                                });
  EXPECT_TRUE(Opened);
  EXPECT_FALSE(M->isVisible());
}
