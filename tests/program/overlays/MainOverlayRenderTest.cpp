// The project's overlay layers in the saved video: the render's own pass gives every layer the state
// the window's pass gives it, and rendered frames equal the preview's picture with its layers.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "program/MainOverlaySupport.h"
#include "controls/ImageButton.h"
#include "engine/effects/Censorship.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "controls/ImageButton.h"
#include "foundation/Consts.h"
#include "platform/media/FFDecoder.h"
#include "engine/overlay/OverlayDocument.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderTestSupport.h"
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

// The largest difference of a colour channel between two pictures of one size.
int OverlayRenderDiff(const QImage& A, const QImage& B) {
  int Max = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x)
      for (int s : {0, 8, 16})
        Max = std::max(Max, std::abs(int((A.pixel(x, y) >> s) & 255) - int((B.pixel(x, y) >> s) & 255)));
  return Max;
}

// The window's project over a 2.4-s clip of kClipColour alone (no closing transition), saved by a
// lossless render at 320 x 180: its 60 frames.
void RenderOverColourClip(TOverlayWindow& W, const QString& Dir, std::vector<QImage>& Frames) {
  const QString Clip = MakeMediaFile(
      QStringLiteral("ovr-clip.mkv"),
      {"-f", "lavfi", "-i", "color=c=0x204060:s=320x180:r=25:d=2.4", "-f", "lavfi", "-i",
       "sine=frequency=440:sample_rate=48000:duration=2.4", "-c:v", "ffv1", "-pix_fmt", "bgr0", "-c:a", "pcm_s16le",
       "-ac", "2"});
  auto V = std::make_unique<TVideoItemFile>();
  ASSERT_TRUE(V->LoadFromFileVideo(Clip));
  AddRenderTestItem(W.B.Project, std::move(V), 0);
  W.B.Project.UpdateFromTimeLine();

  TRecordingRenderDialog D;
  TVideoRenderForm F(&W.B.Project, nullptr);
  F.Dialog = &D;
  const QString Out = MakeTestDir(Dir) + QStringLiteral("out.mkv");
  const TRenderJobResult Started = BuildProjectRenderJob(F, LosslessRenderRequest(Out, QStringLiteral("320x180")));
  ASSERT_EQ(Started.Status, TRenderJobStart::rjsStarted) << Started.Message.toStdString();
  ASSERT_TRUE(WaitForRenderEnd(F));
  RenderTestProcessEvents();
  ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
  Frames = DecodeForward(Out).Pictures;
  ASSERT_EQ(Frames.size(), 60u);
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
  std::vector<QImage> Frames;
  ASSERT_NO_FATAL_FAILURE(RenderOverColourClip(W, QStringLiteral("ovr-render"), Frames));

  const auto Preview = [&](int64_t Ms) {
    W.Main.PlxUpdateVisibleLayer(Ms, false);
    TBitmap32 P(320, 180);
    P.Clear(kClipColour);
    W.Page()->Print(&P);
    return P.ToImage().convertToFormat(QImage::Format_RGB32);
  };
  QImage Plain(320, 180, QImage::Format_RGB32);
  Plain.fill(QColor(0x20, 0x40, 0x60));
  // Frames: the fade and the roll in, the running line, the roll out, everything gone but the title.
  for (int k : {3, 12, 15, 22, 30, 44, 52, 59}) {
    SCOPED_TRACE(k);
    const QImage Want = Preview(int64_t(k) * 40);
    const QImage& Got = Frames[size_t(k)].convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(OverlayRenderDiff(Got, Want), 2);
    // The layers show: the frame is not the clip alone, and not the preview a frame later.
    EXPECT_GT(OverlayRenderDiff(Got, Plain), 40);
    if (k == 12 || k == 15 || k == 22) {
      EXPECT_GT(OverlayRenderDiff(Got, Preview(int64_t(k + 1) * 40)), 20);
    }
  }
}

namespace {

// Frame n of a picture-in-picture clip (64 x 48, 25 fps): red 3n over the whole frame, blue
// growing from left to right, so that a blur shows and a one-frame shift changes every pixel.
QString VideoLayerCountingClip(const QString& Name) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i",
                              "color=c=black:s=64x48:r=25:d=3,format=gbrp,geq=r='3*N':g='90':b='4*X'", "-c:v",
                              "ffv1", "-pix_fmt", "bgr0"});
}

// What the preview's player hands to layer L of track T at timeline time Ms: frame n of the clip
// (the frame holding the source time), decoded at the player's scale, through the track's steps.
void HandPreviewFrame(TPlxLayerPicture* L, const TLayerTrack* T, int64_t Ms) {
  const int64_t Source = L->Image()->VideoCutBgn() + std::max<int64_t>(0, Ms - T->CutBegin) * 1000;
  const int64_t n = Source / 40000;
  TFFDecoder D;
  D.SetVideoFilters(VideoLayerScaleFilter(L->LocationWidth(), L->LocationHeight(), MaxFrameFilterHeightValue()));
  ASSERT_TRUE(D.LoadFile(L->Image()->FileName()));
  for (int64_t i = 0; i <= n; ++i) ASSERT_TRUE(D.Decode());
  const PBitmap B = D.GetBitmapPtr();
  ASSERT_TRUE(B);
  TVideoEffectsManager Effects;
  Effects.SetFrameDuration(40000);
  TBitmap32 Censor, Out;
  ASSERT_TRUE(VideoLayerFrameSteps(static_cast<const uint8_t*>(B->bmBits), B->bmWidth, B->bmHeight,
                                   size_t(B->bmWidthBytes), T->Censors.get(), &T->CropInfo, Effects, n * 40000,
                                   n * 40000, Censor, Out));
  L->Image()->VideoFrameChange(Out);
}

struct TVideoLayerPair {
  TPlxLayerPicture* A = nullptr;
  TPlxLayerPicture* B = nullptr;
  TLayerTrack* TA = nullptr;
  TLayerTrack* TB = nullptr;
};

// Two picture-in-picture layers on two levels under a text: A over 0 .. 1600 ms, cropped; B over
// 400 .. 2400 ms, 200 ms into its clip, its top-left quarter blurred.
void VideoLayerRenderLayers(TOverlayWindow& W, TVideoLayerPair& P) {
  const QString ClipA = VideoLayerCountingClip(QStringLiteral("ovr-layer-a.mkv"));
  const QString ClipB = VideoLayerCountingClip(QStringLiteral("ovr-layer-b.mkv"));
  P.A = W.AddPicture(11, ClipA, true, TFloatRect(20, 20, 148, 116));
  P.B = W.AddPicture(12, ClipB, true, TFloatRect(160, 60, 288, 156));
  P.B->Image()->SetVideoCutBgn(200000);
  TPlxLayerText* Text = W.AddText(13, QStringLiteral("Over"), TFloatRect(100, 80, 220, 130));
  P.TA = W.AddTrack(true, 201, {P.A}, 0, 1600);
  P.TA->CropInfo.FApply = true;
  P.TA->CropInfo.SrcSize = TPoint(64, 48);
  P.TA->CropInfo.X = 16;
  P.TA->CropInfo.Y = 12;
  P.TA->CropInfo.W = 32;
  P.TA->CropInfo.H = 24;
  P.TB = W.AddTrack(true, 202, {P.B}, 400, 2400);
  P.TB->Censors = std::make_unique<TCensors>();
  TCensorArea* Area = P.TB->Censors->GetCensorArea(P.TB->Censors->AddCensorshipAt(0));
  Area->SetMode(tcmBlur);
  Area->GetCensorKeyPoint(0)->Rect = TFloatRect(0, 0, 0.5, 0.5);
  ASSERT_TRUE(P.TB->Censors->Active());
  W.AddTrack(false, 203, {Text}, 0, 2400);
  ASSERT_EQ(W.Main.SaveTemplate(), QString());
  W.View()->UnSelectLayer(true);
}

}  // namespace

// Two picture-in-picture layers on two levels, one cropped and one with a blurred area and a cut
// into its clip, under a text: the frames of a lossless render equal the preview's picture with the
// players' frames handed over, and each layer shows the clip's frame of its own time.
TEST(MainOverlayRender, VideoLayersInRenderedFramesEqualThePreviewsPicture) {
  TWatchdog Dog(300);
  TOverlayWindow W;
  OverlayRenderCanvas(W);
  TVideoLayerPair P;
  ASSERT_NO_FATAL_FAILURE(VideoLayerRenderLayers(W, P));
  TPlxLayerPicture *A = P.A, *B = P.B;
  TLayerTrack *TA = P.TA, *TB = P.TB;
  std::vector<QImage> Frames;
  ASSERT_NO_FATAL_FAILURE(RenderOverColourClip(W, QStringLiteral("ovr-video-layers"), Frames));

  const auto Preview = [&](int64_t Ms) {
    W.Main.PlxUpdateVisibleLayer(Ms, false);
    if (Ms < TA->CutEnd) HandPreviewFrame(A, TA, Ms);
    if (TB->CutBegin <= Ms) HandPreviewFrame(B, TB, Ms);
    TBitmap32 P(320, 180);
    P.Clear(kClipColour);
    W.Page()->Print(&P);
    return P.ToImage().convertToFormat(QImage::Format_RGB32);
  };
  // Frames: A alone, both, past A's end; the last one of B.
  for (int k : {0, 5, 12, 25, 39, 41, 47, 59}) {
    SCOPED_TRACE(k);
    const int64_t Ms = int64_t(k) * 40;
    const QImage Got = Frames[size_t(k)].convertToFormat(QImage::Format_RGB32);
    const QImage Want = Preview(Ms);
    EXPECT_LE(OverlayRenderDiff(Got, Want), 2);
    // Each layer shows its own frame: red 3n at the middle of its picture (away from the text).
    if (Ms < TA->CutEnd) {
      EXPECT_NEAR(qRed(Got.pixel(30, 100)), 3 * k, 2);
    } else {
      EXPECT_NEAR(qRed(Got.pixel(30, 100)), 0x20, 2);
      EXPECT_NEAR(qBlue(Got.pixel(30, 100)), 0x60, 2);
    }
    if (TB->CutBegin <= Ms) {
      EXPECT_NEAR(qRed(Got.pixel(270, 140)), 3 * ((200 + Ms - 400) / 40), 2);
    }
  }
  // A frame shifted by one differs from the preview.
  EXPECT_GT(OverlayRenderDiff(Frames[25].convertToFormat(QImage::Format_RGB32), Preview(26 * 40)), 2);
}

// Stops at chosen frames of a render with video layers all return: the read-ahead's waits end.
TEST(MainOverlayRender, AbortsOfARenderWithVideoLayersReturn) {
  TWatchdog Dog(300);
  TOverlayWindow W;
  OverlayRenderCanvas(W);
  TVideoLayerPair P;
  ASSERT_NO_FATAL_FAILURE(VideoLayerRenderLayers(W, P));
  std::vector<QImage> Frames;
  ASSERT_NO_FATAL_FAILURE(RenderOverColourClip(W, QStringLiteral("ovr-vl-first"), Frames));
  const QString Out = MakeTestDir(QStringLiteral("ovr-vl-aborts")) + QStringLiteral("out.mkv");
  for (int64_t At : {0, 3, 11, 17, 24, 30, 38, 45, 52, 58}) {
    SCOPED_TRACE(At);
    TRecordingRenderDialog D;
    TVideoRenderForm F(&W.B.Project, nullptr);
    F.Dialog = &D;
    ASSERT_EQ(BuildProjectRenderJob(F, LosslessRenderRequest(Out, QStringLiteral("320x180"))).Status,
              TRenderJobStart::rjsStarted);
    WaitFor([&] { return F.FMainFrames >= At || F.Verdict() != TRenderVerdict::rvRunning; }, 60);
    F.ButtonStopClick();
    RenderTestProcessEvents();
    EXPECT_NE(F.Verdict(), TRenderVerdict::rvFailed) << F.MSG_Convert_Exception.toStdString();
  }
}
