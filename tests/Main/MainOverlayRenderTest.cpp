// The project's overlay layers in the saved video: the render's own pass gives every layer the state
// the window's pass gives it, and rendered frames equal the preview's picture with its layers.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "MainOverlaySupport.h"
#include "Units/overlay/OverlayDocument.h"
#include "Units/render/MainUnit.h"
#include "Units/render/RenderTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

constexpr TColor32 kClipColour = 0xFF204060u;

// The window at a 320 x 180 canvas.
void OverlayRenderCanvas(TOverlayWindow& W) {
  W.Main.SetFrameWidth(320);
  W.Main.SetFrameHeight(180);
  W.View()->Empty();
  W.View()->Format()->SetSize(TFloatPoint(320, 180));
  W.View()->ApplyPageSize(TFloatPoint(320, 180));
}

TLayerAnimation OverlayRenderKinds(std::initializer_list<TLayerAnimationType> Kinds) {
  TLayerAnimation S = 0;
  for (TLayerAnimationType K : Kinds) S |= TLayerAnimation(1) << K;
  return S;
}

// A layer of each kind the pass treats apart, on their tracks (ms): a fading text, a picture rolling
// in and out, a running line, and two layers of a 10-s title on a shorter and a longer track.
void OverlayRenderLayers(TOverlayWindow& W, const QString& Picture) {
  TPlxLayerText* Fading = W.AddText(1, QStringLiteral("Fade"), TFloatRect(10, 10, 150, 60));
  TPlxLayerPicture* Rolling = W.AddPicture(2, Picture, false, TFloatRect(200, 100, 300, 170));
  TPlxLayerText* Running = W.AddText(3, QStringLiteral("Run"), TFloatRect(10, 120, 120, 170));
  TPlxLayerText* TitleA = W.AddText(4, QStringLiteral("A"), TFloatRect(160, 10, 220, 60));
  TPlxLayerText* TitleB = W.AddText(5, QStringLiteral("B"), TFloatRect(230, 10, 300, 60));
  TLayerTrack* T = W.AddTrack(false, 100, {Fading}, 0, 1600);
  T->FArrPlxData[0].AnimationIn = OverlayRenderKinds({atArrival});
  T->FArrPlxData[0].AnimTimeIn = 800;
  T->FArrPlxData[0].AnimationOut = OverlayRenderKinds({atDeparture});
  T->FArrPlxData[0].AnimTimeOut = 400;
  T->FArrPlxData[0].Transparent = 0.2;
  T = W.AddTrack(false, 101, {Rolling}, 400, 2000);
  T->FArrPlxData[0].AnimationIn = OverlayRenderKinds({atRollInLeft});
  T->FArrPlxData[0].AnimTimeIn = 400;
  T->FArrPlxData[0].AnimationOut = OverlayRenderKinds({atRollOutRight});
  T->FArrPlxData[0].AnimTimeOut = 400;
  T = W.AddTrack(false, 102, {Running}, 200, 1400);
  T->FArrPlxData[0].AnimationIn = OverlayRenderKinds({atRunLineHoriz});
  // The title: 10 s long, here on an 8-s track (layer A over the whole title, B from 2 s on) and a
  // 12-s one.
  T = W.AddTrack(false, 103, {TitleA}, 0, 8000);
  T->TotalTitleDuration = 10000;
  T = W.AddTrack(false, 104, {TitleB}, 0, 12000);
  T->TotalTitleDuration = 10000;
  T->FArrPlxData[0].LayerCutBegin = 2000;
  T->FArrPlxData[0].LayerCutEnd = 10000;
  ASSERT_EQ(W.Main.SaveTemplate(), QString());
}

struct TOverlayLayerState {
  bool Visible;
  float Transparent;
  int32_t Kind;
  float Progress;
  bool operator==(const TOverlayLayerState&) const = default;
};

TOverlayLayerState OverlayStateOf(TPlxLayer* L) {
  return {L->Visible(), L->Transparent(), int32_t(L->LayerAnimation()), L->ProgressAnimation()};
}

}  // namespace

// At a table of times the render's pass leaves every layer of its document as the window's pass
// leaves the canvas layer of the same id, and both keep their state valid over the same window.
TEST(MainOverlayRender, TheRendersPassAgreesWithTheWindowsAtEveryTime) {
  TWatchdog Dog(240);
  TOverlayWindow W;
  OverlayRenderCanvas(W);
  OverlayRenderLayers(W, PreviewPicture(QStringLiteral("ovr-agree.png"), 32, 24, 0xFFC03030u));
  W.View()->UnSelectLayer(true);
  TfrmMain F(&W.B.Project, &W.Main);
  F.ShowMessage = [](const QString&, uint32_t) {};
  F.FFrameWidth = 320;
  F.FFrameHeight = 180;
  F.FFrameDuration = 40;
  for (bool LayersOn : {true, false}) {
    SCOPED_TRACE(LayersOn);
    W.Main.ButtonLayersOn->SetDown(LayersOn);
    // Both documents as loaded: a layer keeps its drawing kind and progress from frame to frame.
    W.Main.LoadPlxTemplateFromString(true, QString());
    W.View()->UnSelectLayer(true);
    F.TakeSnapshot();
    ASSERT_TRUE(F.LoadPlxTemplateFromString());
    ASSERT_EQ(F.ArrDynLayer.size(), 5u);
    for (int64_t t : {0, 1, 100, 400, 599, 600, 800, 1000, 1300, 1500, 1600, 1601, 1800, 2000, 2500, 5000, 7000,
                      7999, 8000, 9500, 11000, 12000, 13000}) {
      SCOPED_TRACE(t);
      int64_t WPrev = -1, WNext = -1;
      W.Main.PlxUpdateVisibleLayer(t, WPrev, WNext, false);
      int64_t RPrev = -1, RNext = -1;
      bool Shows = false;
      F.PlxUpdateVisibleLayer(F.PlxConv, t, RPrev, RNext, Shows);
      bool AnyShown = false;
      for (const TLayerRec& R : F.ArrDynLayer) {
        TPlxLayer* Canvas = FindLayerByID(W.View(), R.Layer->ID());
        ASSERT_NE(Canvas, nullptr);
        EXPECT_EQ(OverlayStateOf(R.Layer), OverlayStateOf(Canvas)) << "layer " << R.Layer->ID();
        if (R.Layer->Visible() && R.Layer->Transparent() < 1) AnyShown = true;
      }
      EXPECT_EQ(Shows, AnyShown);
      if (!LayersOn) {
        EXPECT_FALSE(Shows);
      }
      EXPECT_EQ(RPrev, WPrev);
      // At the end of the last change both fall back to the whole project.
      if (WNext != W.B.Project.GetProjectDuration()) {
        EXPECT_EQ(RNext, WNext);
      }
    }
  }
}

// A clip of one colour under the same layers: the frames of a lossless render equal the preview's
// picture (the clip's colour with the canvas printed over it, as the frame snapshot makes it) at
// times of every kind of layer state; a frame shifted by one or a missing layer differs far more.
TEST(MainOverlayRender, RenderedFramesEqualThePreviewsPicture) {
  TWatchdog Dog(300);
  TOverlayWindow W;
  OverlayRenderCanvas(W);
  OverlayRenderLayers(W, PreviewPicture(QStringLiteral("ovr-frames.png"), 32, 24, 0xFFC03030u));
  W.View()->UnSelectLayer(true);
  const QString Clip = MakeMediaFile(
      QStringLiteral("ovr-clip.mkv"),
      {"-f", "lavfi", "-i", "color=c=0x204060:s=320x180:r=25:d=2.4", "-f", "lavfi", "-i",
       "sine=frequency=440:sample_rate=48000:duration=2.4", "-c:v", "ffv1", "-pix_fmt", "bgr0", "-c:a", "pcm_s16le",
       "-ac", "2"});
  // The clip alone, without a closing transition.
  auto V = std::make_unique<TVideoItemFile>();
  ASSERT_TRUE(V->LoadFromFileVideo(Clip));
  AddRenderTestItem(W.B.Project, std::move(V), 0);
  W.B.Project.UpdateFromTimeLine();

  TRecordingRenderDialog D;
  TVideoRenderForm F(&W.B.Project, nullptr);
  F.Dialog = &D;
  const QString Out = MakeTestDir(QStringLiteral("ovr-render")) + QStringLiteral("out.mkv");
  const TRenderJobResult Started = BuildProjectRenderJob(F, LosslessRenderRequest(Out, QStringLiteral("320x180")));
  ASSERT_EQ(Started.Status, TRenderJobStart::rjsStarted) << Started.Message.toStdString();
  ASSERT_TRUE(WaitForRenderEnd(F));
  RenderTestProcessEvents();
  ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
  const std::vector<QImage> Frames = DecodeForward(Out).Pictures;
  ASSERT_EQ(Frames.size(), 60u);

  const auto Preview = [&](int64_t Ms) {
    W.Main.PlxUpdateVisibleLayer(Ms, false);
    TBitmap32 P(320, 180);
    P.Clear(kClipColour);
    W.Page()->Print(&P);
    return P.ToImage().convertToFormat(QImage::Format_RGB32);
  };
  const auto Diff = [](const QImage& A, const QImage& B) {
    int Max = 0;
    for (int y = 0; y < A.height(); ++y)
      for (int x = 0; x < A.width(); ++x)
        for (int s : {0, 8, 16})
          Max = std::max(Max, std::abs(int((A.pixel(x, y) >> s) & 255) - int((B.pixel(x, y) >> s) & 255)));
    return Max;
  };
  QImage Plain(320, 180, QImage::Format_RGB32);
  Plain.fill(QColor(0x20, 0x40, 0x60));
  // Frames: the fade and the roll in, the running line, the roll out, everything gone but the title.
  for (int k : {3, 12, 15, 22, 30, 44, 52, 59}) {
    SCOPED_TRACE(k);
    const QImage Want = Preview(int64_t(k) * 40);
    const QImage& Got = Frames[size_t(k)].convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(Diff(Got, Want), 2);
    // The layers show: the frame is not the clip alone, and not the preview a frame later.
    EXPECT_GT(Diff(Got, Plain), 40);
    if (k == 12 || k == 15 || k == 22) {
      EXPECT_GT(Diff(Got, Preview(int64_t(k + 1) * 40)), 20);
    }
  }
}
