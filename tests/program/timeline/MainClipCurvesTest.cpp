// The clip's colour curves in the real window on a generated project, reached through the routine the
// clip-properties panel's curves button runs: on a video, a photo and a title an accepted stroke is one
// undo step (undo and redo give the models) and the preview shows the bent curve; a cancel or an
// accept without a change records nothing and keeps the redo steps; a hand-drawn channel comes back
// byte-equal from an untouched accept.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QToolButton>
#include <cstring>
#include <functional>

#include "Dialogs/DlgCurves/CurvesGraph.h"
#include "Dialogs/DlgCurvesEx/DlgCurvesEx.h"
#include "program/window/Main.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/preview/ClipPlayer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/PosBar.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainClipCurves : public TWindowProjectTest {
public:
  // Clips: video, photo, title, slide.
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("mainclipcurves/"),
                                                    TProjectShape::Small(), QStringLiteral("curves.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 4); }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  TVideoItem* Clip(int32_t i) { return W->Editor->List[size_t(i)].get(); }
  void Select(int32_t Index) {
    TL().DeselectAll(-1);
    TL().SetFrameIndex(Index);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) TL().FrameList().GetFrame(i)->SetSelect(i == Index);
  }
  // Runs the panel's routine and lets Act work the dialog.
  void CurvesWith(const std::function<void(TFormCurvesEx*)>& Act) {
    WithModal<TFormCurvesEx, int>(
        [&] {
          W->ClipCurvesClick();
          return 0;
        },
        Act);
  }
  // The curves effect the clip stores, nullptr without one.
  static std::unique_ptr<TCurvesEffect> Stored(const TVideoItem& Item) {
    TVideoEffectsManager Chain;
    Chain.LoadFromString(Item.EffectsData, true, false);
    for (int32_t i = 0; i < Chain.ImageEffectsCount(); ++i)
      if (auto* e = dynamic_cast<TCurvesEffect*>(Chain.GetImageEffect(i))) {
        auto Copy = std::make_unique<TCurvesEffect>();
        Copy->CopyFrom(e);
        return Copy;
      }
    return nullptr;
  }
};

// Pulls the middle of the value curve down hard.
void Stroke(TFormCurvesEx* D) {
  D->img32GraphMouseDown(131, 131);
  D->img32GraphMouseMove(131, 230, true);
  D->img32GraphMouseUp();
}

// Waits until the preview shows a page (the countdown composes it).
void WaitForPreview(TFormCurvesEx* D) {
  ASSERT_TRUE(WaitFor([&] { return !D->PanelPLX->Bitmap().Empty(); }));
}

// The mean brightness of the preview's opaque pixels.
double Brightness(const TBitmap32& B) {
  double Sum = 0;
  int64_t N = 0;
  for (int32_t y = 0; y < B.Height(); y += 2)
    for (int32_t x = 0; x < B.Width(); x += 2) {
      const TColor32 C = B.Pixel(x, y);
      if ((C >> 24) == 0) continue;
      Sum += ((C >> 16 & 255) + (C >> 8 & 255) + (C & 255)) / 3.0;
      ++N;
    }
  return N ? Sum / N : 0;
}

}  // namespace

// On a video, a photo and a title: a stroke darkens the preview at once and "Сохранить" stores enabled
// curves with one undo step whose undo and redo give the models before and after; the window's preview
// slot then paints the clip with the bent curve.
TEST_F(MainClipCurves, AnAcceptedStrokeIsOneUndoStepOnEveryKind) {
  TWatchdog Watchdog;
  for (int32_t Index : {0, 1, 2}) {
    SCOPED_TRACE(Index);
    Select(Index);
    RoundTrip(
        [&] {
          CurvesWith([&](TFormCurvesEx* D) {
            EXPECT_EQ(D->Item(), Clip(Index));
            WaitForPreview(D);
            const double Before = Brightness(D->PanelPLX->Bitmap());
            Stroke(D);
            // The countdown's tick composes the page again with the curve; a tick skips while the
            // player seeks.
            ASSERT_TRUE(WaitFor([&] { return !D->Player->Seeking(); }));
            D->TimerViewTag = 1;
            D->TimerViewTimer();
            EXPECT_EQ(D->TimerViewTag, 0);
            const double After = Brightness(D->PanelPLX->Bitmap());
            if (Before > 20) {
              EXPECT_LT(After, Before * 0.8);
            }
            D->ButtonApply->click();
          });
        },
        1);
    const auto E = Stored(*Clip(Index));
    ASSERT_NE(E, nullptr);
    EXPECT_TRUE(E->Enabled);
    EXPECT_TRUE(E->Preload());
    EXPECT_LT(E->FCurves.curve[0][128], 100);
    if (const int32_t Slot = W->SlotIndexOfClip(Index); Slot >= 0)
      if (TVideoEffectsManager* M = W->FFPlayers->GetPlayerContext(Slot)->EffectsManager()) {
        bool Bent = false;
        for (int32_t i = 0; i < M->ImageEffectsCount(); ++i)
          if (auto* e = dynamic_cast<TCurvesEffect*>(M->GetImageEffect(i))) Bent = e->Enabled && e->FCurves.curve[0][128] < 100;
        EXPECT_TRUE(Bent);
      }
  }
}

// A cancel after a stroke, and an accept without a change, record nothing, change nothing and keep the
// redo step; so does an accept of curves put back to identity on a clip that had none.
TEST_F(MainClipCurves, CancelAndUnchangedAcceptRecordNothing) {
  TWatchdog Watchdog;
  Select(1);
  CurvesWith([](TFormCurvesEx* D) {
    Stroke(D);
    D->ButtonApply->click();
  });
  W->SpeedButtonUndoClick();
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  const QStringList Before = ProjectModel(*W->Editor);
  const int32_t Records = W->HistoryManager->Count();
  const std::function<void(TFormCurvesEx*)> Acts[] = {
      [](TFormCurvesEx* D) {
        Stroke(D);
        D->ButtonClose->click();
      },
      [](TFormCurvesEx* D) { D->ButtonApply->click(); },
      [](TFormCurvesEx* D) {
        Stroke(D);
        D->btnCurvesResetAllChannels->click();
        D->ButtonApply->click();
      },
      [](TFormCurvesEx* D) {
        Stroke(D);
        D->reject();
      },
  };
  for (size_t i = 0; i < std::size(Acts); ++i) {
    SCOPED_TRACE(i);
    Select(1);
    CurvesWith(Acts[i]);
    EXPECT_TRUE(SameProject(*W->Editor, Before));
    EXPECT_EQ(W->HistoryManager->Count(), Records);
    EXPECT_TRUE(W->HistoryManager->RedoActive());
    EXPECT_FALSE(W->HistoryManager->Locked());
  }
}

// A value channel drawn by hand, with smooth as the type last chosen, comes back byte-equal from an
// untouched accept, and the switch shows each channel's own type.
TEST_F(MainClipCurves, AHandDrawnChannelIsNotConvertedByOpening) {
  TWatchdog Watchdog;
  Select(1);
  {
    TVideoEffectsManager Chain;
    Chain.LoadFromString(Clip(1)->EffectsData, true, false);
    auto E = std::make_unique<TCurvesEffect>();
    E->FCurves.curve_type[0] = 1;
    for (int32_t i = 0; i < 256; ++i) E->FCurves.curve[0][i] = uint8_t((i * 7) % 256);
    E->Setprty_CurveType(0);
    E->Enabled = true;
    E->SetPreload(true);
    E->SetVideoEffectsManager(&Chain);
    Chain.AddImageEffect(std::move(E));
    Clip(1)->EffectsData = Chain.SaveToString();
  }
  const QString Text = Clip(1)->EffectsData;
  CurvesWith([](TFormCurvesEx* D) {
    EXPECT_TRUE(D->spdbtnFreeCurve->isChecked());
    D->ButtonApply->click();
  });
  EXPECT_EQ(Clip(1)->EffectsData, Text);
  CurvesWith([](TFormCurvesEx* D) {
    D->cmbbxCurvesChannel->setCurrentIndex(1);
    D->cmbbxCurvesChannelChange();
    EXPECT_TRUE(D->spdbtnSmoothCurve->isChecked());
    D->ButtonClose->click();
  });
  EXPECT_EQ(Clip(1)->EffectsData, Text);
}

// Switching a channel between smooth and hand-drawn, with no stroke, is an edit of its own: accepted,
// it is stored as one undo step (undo and redo give the models), on a clip without curves and on one
// whose channel was bent smooth.
TEST_F(MainClipCurves, ATypeSwitchAloneIsStored) {
  TWatchdog Watchdog;
  // A bent smooth channel first, stored by an accepted stroke.
  Select(2);
  CurvesWith([](TFormCurvesEx* D) {
    Stroke(D);
    D->ButtonApply->click();
  });
  struct TCase {
    int32_t Index;
    int32_t Type;  // the type switched to
  };
  // The video's channel goes free, then back to smooth: a spline through points taken from it.
  for (const TCase& C : {TCase{0, 1}, TCase{0, 0}, TCase{1, 1}, TCase{2, 1}}) {
    SCOPED_TRACE(C.Index);
    Select(C.Index);
    RoundTrip(
        [&] {
          CurvesWith([&](TFormCurvesEx* D) {
            (C.Type == 1 ? D->spdbtnFreeCurve : D->spdbtnSmoothCurve)->click();
            D->ButtonApply->click();
          });
        },
        1);
    const auto E = Stored(*Clip(C.Index));
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->FCurves.curve_type[0], C.Type);
    if (C.Type == 0) {
      TCurves Spline = E->FCurves;
      CurvesCalculateCurve(Spline, 0);
      EXPECT_EQ(std::memcmp(Spline.curve[0], E->FCurves.curve[0], 256), 0) << "the stored curve is the spline";
    }
  }
}
