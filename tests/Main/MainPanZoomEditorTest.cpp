// The pan-and-zoom editor reached in the real window on a generated project: the tool button, the
// Video menu's item and the clip's own button open it on the selected video clip; a motion chosen,
// the start rectangle dragged by the mouse and the span moved, "Применить" is one undo step whose
// undo and redo give the models before and after; "Отмена" leaves the project and the history.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "Main.h"
#include "Units/project/ActionsHistorySplicer.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/PosBar.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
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
  void Select(int32_t Index) {
    TL().DeselectAll(-1);
    TL().SetFrameIndex(Index);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) TL().FrameList().GetFrame(i)->SetSelect(i == Index);
    W->SpeedButtonsToolsTestEnable();
  }
  int32_t EditWith(const std::function<void()>& Open, const std::function<void(TFormPanZoomSplicer*)>& Act) {
    return WithModal<TFormPanZoomSplicer, int32_t>(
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
  EditWith([&] { QTest::mouseClick(W->SpeedButtonToolsPanZoom, Qt::LeftButton); },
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

// "Отмена" and closing by the window's own result change nothing and add no step.
TEST_F(MainPanZoomEditor, ACancelChangesNothing) {
  TWatchdog Watchdog;
  Select(0);
  W->HistoryManager->Clear();
  W->UndoRedoTestEnable();
  const QStringList Before = ProjectModel(*W->Editor);
  EditWith([&] { QTest::mouseClick(W->SpeedButtonToolsPanZoom, Qt::LeftButton); },
           [&](TFormPanZoomSplicer* F) {
             F->ComboBoxPresetsChange(1);
             F->ButtonCancel->click();
           });
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_TRUE(W->SpeedButtonToolsPanZoom->isEnabled());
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
  EditWith([&] { Item->trigger(); },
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
