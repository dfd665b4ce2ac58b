// The photo's pan-and-zoom editor: the photo in both views, the display time typed against the
// span (a longer time keeps the span, a shorter one pulls it in, too short a time is the minimum),
// what applying stores and hands to the host, the motion previewed at the bar's position, and a
// photo whose file is missing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/MediaFixtures.h"

namespace {

std::unique_ptr<TVideoItemPhoto> PanZoomPhoto(int64_t DurationMs = 5000) {
  auto P = std::make_unique<TVideoItemPhoto>();
  P->PhotoFile = MediaFixture(QStringLiteral("halves.jpg"));
  P->PhotoSize = TPoint(320, 240);
  P->OrigSize = P->PhotoSize;
  P->Duration = DurationMs;
  return P;
}

// A host that records the display times it is asked to give.
class TStillHost : public IProjectHost {
public:
  double GetAspect() override { return 16.0 / 9.0; }
  void PlayerVideoLayersSetLevelCount(int32_t) override {}
  void SetCaption(const QString&) override {}
  void SetStillClipDuration(TVideoItem* Clip, int64_t DurationMs) override {
    Asked.push_back(DurationMs);
    if (Clip) Clip->Duration = DurationMs;
  }
  std::vector<int64_t> Asked;
};

}  // namespace

// Typed display times against the span: (span start, span end, typed seconds) -> (bar maximum, span).
TEST(PanZoomPhotoEditor, DisplayTimeAgainstTheSpan) {
  struct TCase {
    int64_t SpanStart, SpanEnd;
    double Typed;
    int64_t Max, Start, End;
  };
  const TCase Cases[] = {
      {0, 5000000, 7.3, 7300000, 0, 5000000},
      {3000000, 5000000, 2.0, 2000000, 1940000, 2000000},
      {0, 5000000, 0.1, 500000, 0, 500000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Typed);
    auto P = PanZoomPhoto();
    TFormPanZoomPhotoEditor F;
    F.LoadFromVideoItem(P.get());
    ASSERT_TRUE(F.CanApply());
    EXPECT_DOUBLE_EQ(F.EditDurationSlide->Value(), 5.0);
    EXPECT_EQ(F.ProgressBar->Max(), 5000000);
    F.SetSpan(C.SpanStart, C.SpanEnd);
    F.EditDurationSlide->SetValue(C.Typed);
    F.EditDurationSlideExit();
    EXPECT_EQ(F.ProgressBar->Max(), C.Max);
    EXPECT_EQ(F.CutStart(), C.Start);
    EXPECT_EQ(F.CutEnd(), C.End);
  }
}

// Applying: the motion from the photo's start, the typed time handed to the host for the real clip
// only; the working copy and a missing host never change a length.
TEST(PanZoomPhotoEditor, ApplyStoresTheMotionAndTheDisplayTime) {
  TStillHost Host;
  auto P = PanZoomPhoto();
  TFormPanZoomPhotoEditor F(nullptr, &Host);
  F.LoadFromVideoItem(P.get());
  ASSERT_TRUE(F.CanApply());
  EXPECT_EQ(F.windowTitle(), QStringLiteral("Эффект движения"));
  EXPECT_EQ(FormPanZoomPhotoEditor, &F);
  ASSERT_GT(F.ComboBoxPresets->count(), 1);
  F.ComboBoxPresetsChange(1);
  F.SetSpan(1000000, 4000000);
  F.EditDurationSlide->SetValue(7.3);
  F.EditDurationSlideExit();
  EXPECT_TRUE(Host.Asked.empty()) << "the working copy never touches the timeline";
  ASSERT_TRUE(F.ApplyToVideoItem(*P));
  EXPECT_TRUE(P->PanZoomInfo.Apply);
  EXPECT_EQ(P->PanZoomInfo.TimeBgn, 1000);
  EXPECT_EQ(P->PanZoomInfo.Duration, 3000);
  EXPECT_EQ(P->PanZoomInfo.PresetIndex, 2);
  ASSERT_EQ(Host.Asked.size(), 1u);
  EXPECT_EQ(Host.Asked[0], 7300);
  EXPECT_EQ(P->Duration, 7300);
  // The same time again asks nothing.
  ASSERT_TRUE(F.ApplyToVideoItem(*P));
  EXPECT_EQ(Host.Asked.size(), 1u);
}

// The preview follows the bar: at the span's start it shows the start rectangle's part of the
// photo, at its end the end rectangle's; the two differ for a motion across the halves.
TEST(PanZoomPhotoEditor, PreviewFollowsTheMotion) {
  auto P = PanZoomPhoto();
  TFormPanZoomPhotoEditor F;
  F.LoadFromVideoItem(P.get());
  ASSERT_TRUE(F.CanApply());
  const TBitmap32& B = F.Image32Start->Bitmap();
  const float W = float(B.Width()), H = float(B.Height());
  // Start on the red half, end on the blue half.
  F.RubLayerStart->SetLocation(TFloatRect(0, 0, W / 4, H / 4));
  F.RubLayerEnd->SetLocation(TFloatRect(W * 3 / 4, H * 3 / 4, W, H));
  auto Centre = [&] {
    const TBitmap32& V = F.ImagePreview->Bitmap();
    const TColor32 C = V.PixelS(V.Width() / 2, V.Height() / 2);
    return std::pair<int32_t, int32_t>(int32_t((C >> 16) & 0xFF), int32_t(C & 0xFF));
  };
  F.ProgressBar->SetPosition(F.CutStart());
  F.SeekTimerTimer();
  const auto [R0, B0] = Centre();
  EXPECT_GT(R0, 150);
  EXPECT_LT(B0, 100);
  F.ProgressBar->SetPosition(F.CutEnd());
  F.SeekTimerTimer();
  const auto [R1, B1] = Centre();
  EXPECT_LT(R1, 100);
  EXPECT_GT(B1, 150);
  // Playing runs to the photo's end and stops there.
  F.ProgressBar->SetPosition(0);
  F.ButtonPlayClick();
  EXPECT_TRUE(F.Playing());
  for (int32_t i = 0; i < 200 && F.Playing(); ++i) F.ProgressTimerTimer();
  EXPECT_FALSE(F.Playing());
  EXPECT_EQ(F.ProgressBar->Position(), F.ProgressBar->Max());
}

// A photo whose file is gone: no pictures, "Применить" off, nothing stored.
TEST(PanZoomPhotoEditor, MissingPhotoStoresNothing) {
  TStillHost Host;
  auto P = PanZoomPhoto();
  P->PhotoFile = QStringLiteral("/nonexistent/gone.jpg");
  TFormPanZoomPhotoEditor F(nullptr, &Host);
  F.LoadFromVideoItem(P.get());
  EXPECT_FALSE(F.CanApply());
  EXPECT_FALSE(F.ButtonOk->isEnabled());
  EXPECT_FALSE(F.ApplyToVideoItem(*P));
  EXPECT_FALSE(P->PanZoomInfo.Apply);
  EXPECT_TRUE(Host.Asked.empty());
}

// A portrait photo in a landscape project: the zoom to the middle starts on the widest strip of the
// frame's shape and ends on a smaller one about the same centre, so the preview moves.
TEST(PanZoomPhotoEditor, ZoomToTheMiddleOfAPortraitPhotoMoves) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  QImage Portrait(90, 160, QImage::Format_RGB32);
  Portrait.fill(Qt::darkGreen);
  const QString File = Dir.filePath(QStringLiteral("portrait.png"));
  ASSERT_TRUE(Portrait.save(File));
  TStillHost Host;
  auto P = PanZoomPhoto();
  P->PhotoFile = File;
  P->PhotoSize = TPoint(90, 160);
  P->OrigSize = P->PhotoSize;
  TFormPanZoomPhotoEditor F(nullptr, &Host);
  F.LoadFromVideoItem(P.get());
  ASSERT_TRUE(F.CanApply());
  ASSERT_EQ(F.Image32Start->Bitmap().Width(), 90);
  ASSERT_EQ(F.Image32Start->Bitmap().Height(), 160);
  const int32_t Zoom = F.ComboBoxPresets->findText(QStringLiteral("Наезд к центру"));
  ASSERT_GT(Zoom, 0);
  F.ComboBoxPresetsChange(Zoom);
  const TFloatRect A = F.RubLayerStart->Location(), B = F.RubLayerEnd->Location();
  EXPECT_NEAR(A.Right - A.Left, 90, 0.5);
  EXPECT_LT(B.Right - B.Left, 0.7 * (A.Right - A.Left));
  EXPECT_NEAR((A.Left + A.Right) / 2, (B.Left + B.Right) / 2, 0.5);
  EXPECT_NEAR((A.Top + A.Bottom) / 2, (B.Top + B.Bottom) / 2, 0.5);
  // Applied, the stored rectangles differ as well.
  ASSERT_TRUE(F.ApplyToVideoItem(*P));
  const TFloatRect S = P->PanZoomInfo.RectBgn, E = P->PanZoomInfo.RectEnd;
  EXPECT_GT((S.Right - S.Left) - (E.Right - E.Left), 0.2f);
}

// The player bar's frame steps on a photo: from the position snapped to the 20 ms grid, one frame
// on or back, inside the photo's time.
TEST(PanZoomPhotoEditor, PlayerBarFrameSteps) {
  auto P = PanZoomPhoto();
  TFormPanZoomPhotoEditor F;
  F.LoadFromVideoItem(P.get());
  ASSERT_TRUE(F.CanApply());
  struct TCase {
    int64_t From;
    bool Forward;
    int64_t Want;
  };
  const TCase Cases[] = {
      {1000000, true, 1020000}, {1000000, false, 980000}, {1009000, true, 1020000}, {1011000, false, 1000000},
      {0, false, 0},            {4990000, true, 5000000}, {5000000, true, 5000000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.From);
    F.ProgressBar->SetPosition(C.From);
    if (C.Forward)
      F.ButtonNextStepClick();
    else
      F.ButtonBackStepClick();
    EXPECT_EQ(F.ProgressBar->Position(), C.Want);
  }
}
