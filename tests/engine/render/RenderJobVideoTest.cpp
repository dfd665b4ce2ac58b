#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <cmath>
#include <random>

#include "support/RenderAudioTestSupport.h"
#include "RenderTestSupport.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/media/OldBackendFlat.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/render/RenderJob.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/transitions/TransitionTables.h"
#include "platform/raster/ImageTransitions.h"
#include "support/MediaFixtures.h"
#include "support/PixelTestSupport.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "platform/base/Exceptions.h"

namespace {

// A lossless clip of one colour (64 x 48, 25 frames/s) with a tone, Seconds long.
QString VideoTestClip(const QString& Name, const QString& Colour, double Seconds, int Frequency = 440) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=64x48:r=25:d=%2").arg(Colour).arg(Seconds),
                              "-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(Frequency).arg(Seconds),
                              "-c:v", "ffv1", "-pix_fmt", "bgr0", "-c:a", "pcm_s16le", "-ac", "2"});
}

// The lossless test preset: FFV1 in Matroska with PCM sound.
TRenderJobRequest VideoTestRequest(const QString& EndFile, const QString& Codec = QStringLiteral("ffv1")) {
  TRenderJobRequest R = LosslessRenderRequest(EndFile, QStringLiteral("64x48"));
  R.VideoOO.VideoCodec = Codec;
  return R;
}

// Runs a job to its end (the wait only guards against a hang).
::testing::AssertionResult RunVideoJob(TVideoRenderForm& F, const TRenderJobRequest& Request) {
  const TRenderJobResult R = BuildProjectRenderJob(F, Request);
  if (R.Status != TRenderJobStart::rjsStarted) return ::testing::AssertionFailure() << R.Message.toStdString();
  if (!WaitForRenderEnd(F)) return ::testing::AssertionFailure() << "the render did not end";
  RenderTestProcessEvents();
  return ::testing::AssertionSuccess();
}

void VideoTestFill(TBitmap32& B, TColor32 C) {
  B.SetSize(64, 48);
  B.Clear(C);
}

// The first pixel of a decoded picture as 0xAARRGGBB with alpha 255.
TColor32 VideoTestPixel(const QImage& I, int X = 0, int Y = 0) { return 0xFF000000u | (I.pixel(X, Y) & 0xFFFFFFu); }

// Three seconds of red, then, after a one-second fade, three of blue with a higher tone.
void VideoTestRedThenBlue(TVideoTestProject& T) {
  T.AddClip(VideoTestClip(QStringLiteral("vr-red.mkv"), QStringLiteral("red"), 3), 1000);
  T.AddClip(VideoTestClip(QStringLiteral("vr-blue.mkv"), QStringLiteral("blue"), 3, 1000));
}

}  // namespace

TEST(RenderVideo, TwoClipsWithAFadeGiveTheComposersFramesAndTheSound) {
  TWatchdog Watchdog(240);
  const QString Red = VideoTestClip(QStringLiteral("vr-red.mkv"), QStringLiteral("red"), 3);
  const QString Blue = VideoTestClip(QStringLiteral("vr-blue.mkv"), QStringLiteral("blue"), 3, 1000);
  TVideoTestProject T;
  T.AddClip(Red, 1000);
  T.AddClip(Blue);
  TRecordingRenderDialog D;
  TVideoRenderForm F(&T.P, &T.Host);
  F.Dialog = &D;
  const QString Out = MakeTestDir(QStringLiteral("vr-fade")) + QStringLiteral("out.mkv");
  ASSERT_TRUE(RunVideoJob(F, VideoTestRequest(Out)));
  ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
  EXPECT_TRUE(F.Messages.isEmpty());
  EXPECT_FALSE(F.FMainAudioInput.isEmpty());

  // 5 s at 25 frames/s: red alone, the fade from 2 s (index 0 is the "Fade"), blue alone from the
  // frame 10 ms before the red clip's end.
  const TForwardPass Pass = DecodeForward(Out);
  ASSERT_EQ(Pass.Pictures.size(), 125u);
  // The colours as the sources decode.
  TBitmap32 R, B;
  VideoTestFill(R, VideoTestPixel(DecodeForward(Red).Pictures.at(0)));
  VideoTestFill(B, VideoTestPixel(DecodeForward(Blue).Pictures.at(0)));
  for (int k = 0; k < 125; ++k) {
    SCOPED_TRACE(k);
    TBitmap32 Expected(64, 48);
    if (k < 50) {
      Expected.Assign(R);
    } else if (k < 75) {
      DrawTransition(TransitionStyleOf(0), R, B, (k - 50) * 4, Expected, nullptr);
    } else {
      Expected.Assign(B);
    }
    const QImage& I = Pass.Pictures[size_t(k)];
    for (const TPoint P : {TPoint(0, 0), TPoint(32, 24), TPoint(63, 47), TPoint(10, 40)})
      ASSERT_EQ(VideoTestPixel(I, P.X, P.Y), Expected.Pixel(P.X, P.Y)) << P.X << "," << P.Y;
  }
  // The sound of both clips, 5 s long.
  const std::vector<int16_t> S = RenderDecodeAll(Out);
  EXPECT_NEAR(double(S.size()) / 2 / 48000, 5.0, 0.05);
  EXPECT_GT(RenderToneLevel(S, 2, 0, 0.5, 1.0, 440), 0.03);
  EXPECT_GT(RenderToneLevel(S, 2, 0, 3.5, 1.0, 1000), 0.03);
  // Nothing is left beside the file.
  EXPECT_EQ(QDir(QFileInfo(Out).path()).entryList(QDir::Files), QStringList{QStringLiteral("out.mkv")});
}

// A last clip with a transition fades into the black closing source inside the project's length:
// the file has exactly the project's frames, the last ones darkening, and its sound is as long.
TEST(RenderVideo, ALastTransitionEndsWithTheProject) {
  TWatchdog Watchdog(240);
  const QString Red = VideoTestClip(QStringLiteral("vr-red.mkv"), QStringLiteral("red"), 3);
  const QString Blue = VideoTestClip(QStringLiteral("vr-blue.mkv"), QStringLiteral("blue"), 3, 1000);
  for (const int64_t LastFade : {500, 1000}) {
    SCOPED_TRACE(LastFade);
    TVideoTestProject T;
    T.AddClip(Red, 1000);
    T.AddClip(Blue, LastFade);
    const int64_t Ms = T.P.GetProjectDuration();
    ASSERT_EQ(Ms, 5000);
    TRecordingRenderDialog D;
    TVideoRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    const QString Out = MakeTestDir(QStringLiteral("vr-last-fade")) + QStringLiteral("out%1.mkv").arg(LastFade);
    ASSERT_TRUE(RunVideoJob(F, VideoTestRequest(Out)));
    ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
    const TForwardPass Pass = DecodeForward(Out);
    ASSERT_EQ(int64_t(Pass.Pictures.size()), Ms / 40);
    const QJsonObject Probe = ProbeMediaHere(Out);
    EXPECT_NEAR(Probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
                Ms / 1000.0, 0.04);
    // Blue alone before the fade out, then ever darker to nearly black at the last frame.
    const int64_t First = (Ms - LastFade) / 40;
    const int Full = qBlue(Pass.Pictures[size_t(First - 1)].pixel(32, 24));
    EXPECT_GT(Full, 200);
    int Before = Full;
    for (int64_t k = First + 1; k < Ms / 40; ++k) {
      const int B = qBlue(Pass.Pictures[size_t(k)].pixel(32, 24));
      EXPECT_LT(B, Before) << "frame " << k;
      Before = B;
    }
    EXPECT_LT(Before, Full / 8);
    const std::vector<int16_t> S = RenderDecodeAll(Out);
    EXPECT_NEAR(double(S.size()) / 2 / 48000, Ms / 1000.0, 0.05);
  }
}

namespace {

// A lossless clip of moving test pictures with a tone.
QString VideoTestMoving(const QString& Name, double Seconds) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i", QStringLiteral("testsrc=s=64x48:r=25:d=%1").arg(Seconds), "-f",
                              "lavfi", "-i", QStringLiteral("sine=frequency=660:sample_rate=48000:duration=%1").arg(Seconds),
                              "-c:v", "ffv1", "-pix_fmt", "bgr0", "-c:a", "pcm_s16le", "-ac", "2"});
}

// A 160 x 120 picture with a gradient and a mark, as PNG.
QString VideoTestPhoto(const QString& Name) {
  QImage I(160, 120, QImage::Format_RGB32);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) I.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 119, (x * y) % 256));
  const QString Path = MakeTestDir(QStringLiteral("vr-photos")) + Name;
  EXPECT_TRUE(I.save(Path, "PNG"));
  return Path;
}

void VideoTestPanZoom(TVideoItem& C) {
  C.PanZoomInfo.Apply = true;
  C.PanZoomInfo.RectBgn = TFloatRect(0, 0, 1, 1);
  C.PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
  C.PanZoomInfo.FilterMode = fmBiLine;
}

QString VideoTestCorrection() {
  TVlmQtEffects Q;
  Q.Saturation = 60;
  Q.Temperature = 30;
  return Q.SaveToString();
}

TVideoItemPhoto* VideoTestAddPhoto(TVideoTestProject& T, const QString& File, int64_t Duration, int64_t Transition) {
  auto P = std::make_unique<TVideoItemPhoto>();
  P->PhotoFile = File;
  P->PhotoSize = TPoint(160, 120);
  P->OrigSize = TPoint(160, 120);
  P->Size = TPoint(160, 120);
  P->Duration = Duration;
  TVideoItemPhoto* Raw = P.get();
  const int32_t Index = T.P.AddItem(std::move(P), false, true, -1, false, nullptr);
  EXPECT_GE(Index, 0);
  TFrame* F = T.P.StoryBoard->FrameList().GetFrame(Index);
  F->SetMinEffectDuration(0);
  F->SetEffectDuration(Transition);
  Raw->Transition.Duration = static_cast<int32_t>(Transition);
  return Raw;
}

struct TVideoTestRun {
  int32_t Depth = 4;
  bool NoOpenGL = false;
  QString Codec = QStringLiteral("ffv1");
  IRenderFrameOverlay* Overlay = nullptr;
  QString* OutFile = nullptr;     // where the render went
  int64_t* PassedFrames = nullptr;  // frames handed on as decoded
  std::vector<bool>* OldBackEnd = nullptr;  // per source: decoded by its old-back-end encoder
};

// The decoded frames of a render of the project, empty when the render failed.
std::vector<QImage> VideoTestRender(TVideoTestProject& T, const QString& Name, const TVideoTestRun& Run = {}) {
  TRenderOpenGL::SetOpenGLForbidden(Run.NoOpenGL);
  TRecordingRenderDialog D;
  TVideoRenderForm F(&T.P, &T.Host);
  F.Dialog = &D;
  F.FrameQueueDepth = Run.Depth;
  F.FrameOverlay = Run.Overlay;
  const QString Out = MakeTestDir(QStringLiteral("vr-runs")) + Name + QStringLiteral(".mkv");
  if (Run.OutFile) *Run.OutFile = Out;
  const ::testing::AssertionResult Ran = RunVideoJob(F, VideoTestRequest(Out, Run.Codec));
  if (Run.PassedFrames) *Run.PassedFrames = F.FPassedFrames;
  if (Run.OldBackEnd) {
    Run.OldBackEnd->clear();
    for (const auto& V : F.VideoList) Run.OldBackEnd->push_back(V && V->Plan.OldBackEnd);
  }
  TRenderOpenGL::SetOpenGLForbidden(false);
  EXPECT_TRUE(Ran);
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
  if (F.Verdict() != TRenderVerdict::rvSuccess) return {};
  return DecodeForward(Out).Pictures;
}

// The largest difference of a colour channel between two pictures, and the mean.
std::pair<int, double> VideoTestDiff(const QImage& A, const QImage& B) {
  int Max = 0;
  double Sum = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
      for (int s : {0, 8, 16}) {
        const int d = std::abs(int((a >> s) & 255) - int((b >> s) & 255));
        Max = std::max(Max, d);
        Sum += d;
      }
    }
  return {Max, Sum / (3.0 * A.width() * A.height())};
}

}  // namespace

// The same corrected, panned clip at an even and an odd position gives the same frames.
TEST(RenderVideo, BothParitiesPanZoomAndCorrectAlike) {
  TWatchdog Watchdog(240);
  const QString Clip = VideoTestMoving(QStringLiteral("vr-moving.mkv"), 1.2);
  TVideoTestProject T;
  for (int i = 0; i < 2; ++i) {
    TVideoItemFile* C = T.AddClip(Clip);
    VideoTestPanZoom(*C);
    C->EffectsQtData = VideoTestCorrection();
  }
  const std::vector<QImage> Frames = VideoTestRender(T, QStringLiteral("parities"));
  ASSERT_EQ(Frames.size(), 60u);
  for (int k = 0; k < 30; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(Frames[size_t(k)] == Frames[size_t(k + 30)]);
  }
  // Panned: the first frame shows the whole picture, the last its middle half; corrected: not the
  // source's colours.
  EXPECT_FALSE(Frames[0] == Frames[29]);
  const QImage Source = DecodeForward(Clip).Pictures.at(0);
  EXPECT_GT(VideoTestDiff(Frames[0], Source).second, 1.0);
}

// Queue depths 1 and 4 give the same frames of a project with cuts, fades, a panned photo and a
// corrected clip; the renderer's CPU mode agrees with OpenGL within its tolerance.
TEST(RenderVideo, DepthsAndRendererModesAgree) {
  TWatchdog Watchdog(300);
  const QString Clip = VideoTestMoving(QStringLiteral("vr-moving2.mkv"), 2);
  const QString Photo = VideoTestPhoto(QStringLiteral("grad.png"));
  TVideoTestProject T;
  TVideoItemFile* A = T.AddClip(Clip, 400);
  A->CutBegin = 400;
  A->CutEnd = 1600;
  A->EffectsQtData = VideoTestCorrection();
  VideoTestPanZoom(*VideoTestAddPhoto(T, Photo, 1200, 400));
  TVideoItemFile* B = T.AddClip(Clip);
  B->CutBegin = 0;
  B->CutEnd = 800;
  // A mosaic area in the middle of the last clip, from its start.
  ASSERT_GE(B->Censors()->AddCensorshipAt(0), 0);
  ASSERT_TRUE(B->Censors()->Active());
  const std::vector<QImage> Four = VideoTestRender(T, QStringLiteral("depth4"));
  ASSERT_FALSE(Four.empty());
  // 1.2 + 1.2 + 0.8 - 2 x 0.4 s.
  EXPECT_EQ(Four.size(), 60u);
  const std::vector<QImage> One = VideoTestRender(T, QStringLiteral("depth1"), {1, false});
  ASSERT_EQ(One.size(), Four.size());
  for (size_t k = 0; k < Four.size(); ++k) ASSERT_TRUE(One[k] == Four[k]) << k;
  const std::vector<QImage> Cpu = VideoTestRender(T, QStringLiteral("cpu"), {4, true});
  ASSERT_EQ(Cpu.size(), Four.size());
  for (size_t k = 0; k < Four.size(); ++k) {
    const auto [Max, Mean] = VideoTestDiff(Cpu[k], Four[k]);
    EXPECT_LE(Max, 8) << k;
    EXPECT_LE(Mean, 1.0) << k;
  }
  // The photo pans: its frames change while the clips around it are not shown.
  EXPECT_FALSE(Four[32] == Four[38]);
  // The censored clip: its middle is not the source's.
  const QImage Source = DecodeForward(Clip).Pictures.at(size_t(Four.size() - 1 - 40));
  const QImage Last = Four.back();
  EXPECT_TRUE(Last.copy(0, 0, 16, 12) == Source.copy(0, 0, 16, 12));
  EXPECT_FALSE(Last.copy(28, 21, 8, 6) == Source.copy(28, 21, 8, 6));
}

// Three panned photos of one colour each, joined by fades: the first and the third share a render
// thread. Each photo shows its own picture, in OpenGL and in CPU mode: the thread's texture is let go
// when a photo is done and the picture once it is uploaded, and the third photo uploads its own.
TEST(RenderVideo, PannedPhotosOfOneRenderThreadEachShowTheirOwnPicture) {
  TWatchdog Watchdog(300);
  const QList<QRgb> Colours{qRgb(220, 30, 30), qRgb(30, 220, 30), qRgb(30, 30, 220)};
  TVideoTestProject T;
  for (int i = 0; i < Colours.size(); ++i) {
    QImage I(160, 120, QImage::Format_RGB32);
    I.fill(Colours[i]);
    const QString Path = MakeTestDir(QStringLiteral("vr-photos")) + QStringLiteral("solid%1.png").arg(i);
    ASSERT_TRUE(I.save(Path, "PNG"));
    VideoTestPanZoom(*VideoTestAddPhoto(T, Path, 1200, i < 2 ? 400 : 0));
  }
  for (const bool Cpu : {false, true}) {
    SCOPED_TRACE(Cpu ? "CPU mode" : "OpenGL");
    TVideoTestRun Run;
    Run.NoOpenGL = Cpu;
    const std::vector<QImage> Frames = VideoTestRender(T, Cpu ? QStringLiteral("solid-cpu") : QStringLiteral("solid"), Run);
    // 3 x 1.2 s less two fades of 0.4 s.
    ASSERT_EQ(Frames.size(), 70u);
    // Away from the fades: 0.4 s into the first, 1.4 s (the second's middle), 2.4 s (the third's).
    const int At[3] = {10, 35, 60};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const QRgb Got = Frames[size_t(At[i])].pixel(32, 24), Want = Colours[i];
      EXPECT_LE(std::abs(qRed(Got) - qRed(Want)), 8);
      EXPECT_LE(std::abs(qGreen(Got) - qGreen(Want)), 8);
      EXPECT_LE(std::abs(qBlue(Got) - qBlue(Want)), 8);
    }
  }
}

namespace {

// A lossless clip of smooth moving colours in yuv420p, as camera files decode, with a tone.
QString VideoTestYuvClip(const QString& Name, double Seconds, int Seed) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i",
                              QStringLiteral("gradients=s=64x48:r=25:d=%1:speed=0.05:seed=%2").arg(Seconds).arg(Seed),
                              "-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(Seconds), "-c:v",
                              "ffv1", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-ac", "2"});
}

// An overlay that draws nothing but, being there, keeps every frame on the drawing path.
class TVideoTestNoOverlay : public IRenderFrameOverlay {
public:
  bool DrawOverlay(int64_t, TBitmap32&) override { return false; }
};


}  // namespace

// Frames nothing draws on reach the encoder as decoded: clip A, a fade into clip B, a hard cut to a
// colour-corrected clip. Outside the fade A's and B's frames equal the decoded sources bit for bit,
// queue depths 1 and 4 agree, the frame count is exact, and the drawing path stays close: its two
// 8-bit conversions lose about 43 dB on these saturated gradients, a wrong matrix or range far more.
TEST(RenderVideo, FramesNothingDrawsOnPassAsDecoded) {
  TWatchdog Watchdog(300);
  const QString A = VideoTestYuvClip(QStringLiteral("vr-yuv-a.mkv"), 2, 1);
  const QString B = VideoTestYuvClip(QStringLiteral("vr-yuv-b.mkv"), 1.2, 2);
  TVideoTestProject T;
  T.AddClip(A, 400);
  T.AddClip(B);
  TVideoItemFile* C = T.AddClip(A);
  C->CutBegin = 0;
  C->CutEnd = 800;
  C->EffectsQtData = VideoTestCorrection();
  // The main encoder's pixel format named, as the job names yuv420p for H.264.
  const QString Codec = QStringLiteral("ffv1 -pix_fmt yuv420p");
  QString Out4, Out1, OutRgb;
  int64_t Passed4 = -1, Passed1 = -1, PassedRgb = -1;
  const std::vector<QImage> Four = VideoTestRender(T, QStringLiteral("pass4"), {4, false, Codec, nullptr, &Out4, &Passed4});
  // 2 + 1.2 + 0.8 - 0.4 s.
  ASSERT_EQ(Four.size(), 90u);
  const QStringList Hashes = FrameHashes(Out4), SourceA = FrameHashes(A), SourceB = FrameHashes(B);
  ASSERT_EQ(Hashes.size(), 90);
  ASSERT_EQ(SourceA.size(), 50);
  ASSERT_EQ(SourceB.size(), 30);
  // A alone until its fade starts at 1.6 s (frame 40) and B alone from 2.0 s, less two frames each side.
  for (int k = 0; k < 38; ++k) EXPECT_EQ(Hashes[k], SourceA[k]) << k;
  for (int k = 52; k < 70; ++k) EXPECT_EQ(Hashes[k], SourceB[k - 40]) << k;
  // Neither the fade nor the corrected clip passes.
  EXPECT_GE(Passed4, 56);
  EXPECT_LE(Passed4, 60);
  for (int k = 40; k < 50; ++k) EXPECT_NE(Hashes[k], SourceA[k]) << k;
  for (int k = 70; k < 90; ++k) EXPECT_NE(Hashes[k], SourceA[k - 70]) << k;

  VideoTestRender(T, QStringLiteral("pass1"), {1, false, Codec, nullptr, &Out1, &Passed1});
  EXPECT_EQ(FrameHashes(Out1), Hashes);
  EXPECT_EQ(Passed1, Passed4);

  TVideoTestNoOverlay Overlay;
  const std::vector<QImage> Rgb = VideoTestRender(T, QStringLiteral("rgb"), {4, false, Codec, &Overlay, &OutRgb, &PassedRgb});
  EXPECT_EQ(PassedRgb, 0);
  ASSERT_EQ(Rgb.size(), Four.size());
  for (size_t k = 0; k < Four.size(); ++k) EXPECT_GE(ImagePsnr(Four[k], Rgb[k]), 40.0) << k;
}

// A panned photo's frames and a censored clip's are final once their own task drew them: outside the
// fade they reach the encoder in its format from that task, equal to what the drawing path makes.
TEST(RenderVideo, PhotoAndCensoredFramesPassAsTheirTaskDrewThem) {
  TWatchdog Watchdog(300);
  const QString Clip = VideoTestMoving(QStringLiteral("vr-moving3.mkv"), 2);
  const QString Photo = VideoTestPhoto(QStringLiteral("grad3.png"));
  TVideoTestProject T;
  VideoTestPanZoom(*VideoTestAddPhoto(T, Photo, 1200, 400));
  TVideoItemFile* C = T.AddClip(Clip);
  C->CutBegin = 0;
  C->CutEnd = 1200;
  ASSERT_GE(C->Censors()->AddCensorshipAt(0), 0);
  const QString Codec = QStringLiteral("ffv1 -pix_fmt yuv420p");
  QString OutPass, OutRgb;
  int64_t Passed = -1, PassedRgb = -1;
  VideoTestRender(T, QStringLiteral("drawn-pass"), {4, false, Codec, nullptr, &OutPass, &Passed});
  TVideoTestNoOverlay Overlay;
  VideoTestRender(T, QStringLiteral("drawn-rgb"), {4, false, Codec, &Overlay, &OutRgb, &PassedRgb});
  const QStringList Pass = FrameHashes(OutPass), Rgb = FrameHashes(OutRgb);
  // 1.2 + 1.2 - 0.4 s; the photo alone until its fade at 0.8 s (frame 20), the clip alone from
  // 1.2 s (frame 30), less two frames each side.
  ASSERT_EQ(Pass.size(), 50);
  ASSERT_EQ(Rgb.size(), 50);
  for (int k = 0; k < 18; ++k) EXPECT_EQ(Pass[k], Rgb[k]) << k;
  for (int k = 32; k < 50; ++k) EXPECT_EQ(Pass[k], Rgb[k]) << k;
  EXPECT_GE(Passed, 36);
  EXPECT_EQ(PassedRgb, 0);
  // The photo pans, and the censored clip's middle is not its source's (output frame 40 shows the
  // clip's frame 20).
  EXPECT_NE(Pass[0], Pass[17]);
  const QImage Shown = DecodeForward(OutPass).Pictures.at(40), Source = DecodeForward(Clip).Pictures.at(20);
  EXPECT_GT(VideoTestDiff(Shown.copy(28, 21, 8, 6), Source.copy(28, 21, 8, 6)).second, 8.0);
}

// A censored camera clip converts and draws only the part around its area: every frame still reaches
// the encoder in its decoded format, equal to the source bit for bit away from the area.
TEST(RenderVideo, ACensoredCameraClipKeepsTheRestOfItsFramesAsDecoded) {
  TWatchdog Watchdog(300);
  const QString Clip = VideoTestYuvClip(QStringLiteral("vr-yuv-censor.mkv"), 1.2, 3);
  TVideoTestProject T;
  TVideoItemFile* C = T.AddClip(Clip);
  TCensorArea* Area = C->Censors()->GetCensorArea(C->Censors()->AddCensorshipAt(0));
  ASSERT_NE(Area, nullptr);
  Area->Pixelization = 4;
  // Pixels (26, 19) .. (38, 29) of the 64 x 48 frame; with the converter's margin of 16, the columns
  // before 10 and from 54 on are never converted.
  Area->GetCensorKeyPoint(0)->Rect = TFloatRect(0.4f, 0.4f, 0.6f, 0.6f);
  QString Out;
  int64_t Passed = -1;
  const std::vector<QImage> Shown =
      VideoTestRender(T, QStringLiteral("censor-part"), {4, false, QStringLiteral("ffv1 -pix_fmt yuv420p"), nullptr, &Out, &Passed});
  const std::vector<QImage> Source = DecodeForward(Clip).Pictures;
  ASSERT_EQ(Shown.size(), 30u);
  ASSERT_EQ(Source.size(), 30u);
  EXPECT_EQ(Passed, 30);
  for (size_t k = 0; k < Shown.size(); ++k) {
    EXPECT_TRUE(Shown[k].copy(0, 0, 10, 48) == Source[k].copy(0, 0, 10, 48)) << k;
    EXPECT_TRUE(Shown[k].copy(54, 0, 10, 48) == Source[k].copy(54, 0, 10, 48)) << k;
    EXPECT_GT(VideoTestDiff(Shown[k].copy(26, 19, 12, 10), Source[k].copy(26, 19, 12, 10)).second, 1.0) << k;
  }
}

namespace {

// A form whose source drawing throws at a given frame of a given source.
class TFaultyRenderForm : public TVideoRenderForm {
public:
  using TVideoRenderForm::TVideoRenderForm;
  void ComposeSourceFrame(int32_t I, TVideo& V, const TBitmap32& Source, int64_t PTS, TBitmap32& Frame) override {
    if (I == FaultSource && PTS >= FaultPTS) throw Exception(QStringLiteral("the effect failed"));
    TVideoRenderForm::ComposeSourceFrame(I, V, Source, PTS, Frame);
  }
  int32_t FaultSource = -1;
  int64_t FaultPTS = 0;
};

QByteArray VideoTestOlderFile(const QString& Path) {
  const QByteArray Bytes("an older video the user keeps");
  EXPECT_TRUE(WriteTestFile(Path, Bytes));
  return Bytes;
}

QByteArray VideoTestRead(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// A copy of File cut to Fraction of its bytes.
QString VideoTestTruncated(const QString& File, const QString& Name, double Fraction) {
  const QByteArray Bytes = VideoTestRead(File);
  const QString Path = MakeTestDir(QStringLiteral("vr-broken")) + Name;
  EXPECT_TRUE(WriteTestFile(Path, Bytes.left(int(Bytes.size() * Fraction))));
  return Path;
}

}  // namespace

// A failure while drawing a source's frame fails the job with its text; the user's older file stays
// byte for byte and nothing else is left; a good render then replaces it.
TEST(RenderVideo, AFailureKeepsTheOlderFileAndASuccessReplacesIt) {
  TWatchdog Watchdog(240);
  TVideoTestProject T;
  VideoTestRedThenBlue(T);
  const QString Dir = MakeTestDir(QStringLiteral("vr-older"));
  const QString Out = Dir + QStringLiteral("out.mkv");
  const QByteArray Older = VideoTestOlderFile(Out);
  for (int32_t Source : {0, 1}) {
    SCOPED_TRACE(Source);
    TRecordingRenderDialog D;
    TFaultyRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    F.FaultSource = Source;
    F.FaultPTS = 10 * 40000;
    ASSERT_TRUE(RunVideoJob(F, VideoTestRequest(Out)));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvFailed);
    EXPECT_EQ(F.MSG_Convert_Exception, QStringLiteral("the effect failed"));
    ASSERT_EQ(F.Messages.size(), 1);
    EXPECT_TRUE(F.Messages[0].contains(QStringLiteral("the effect failed")));
    EXPECT_EQ(D.Ends, 1);
    EXPECT_EQ(VideoTestRead(Out), Older);
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files), QStringList{QStringLiteral("out.mkv")});
    EXPECT_FALSE(QFileInfo::exists(F.EditPath));
  }
  TRecordingRenderDialog D;
  TVideoRenderForm F(&T.P, &T.Host);
  F.Dialog = &D;
  ASSERT_TRUE(RunVideoJob(F, VideoTestRequest(Out)));
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
  EXPECT_EQ(DecodeForward(Out).Pictures.size(), 125u);
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files), QStringList{QStringLiteral("out.mkv")});
}

namespace {

// A form that looks into the target's folder while it draws the second source's frames, when the
// encoder has had the first source's frames for a while.
class TTargetWatchingRenderForm : public TVideoRenderForm {
public:
  using TVideoRenderForm::TVideoRenderForm;
  void ComposeSourceFrame(int32_t I, TVideo& V, const TBitmap32& Source, int64_t PTS, TBitmap32& Frame) override {
    if (I == 1 && PTS >= 10 * 40000) {
      ++Looks;
      if (QFileInfo::exists(Target)) ++TargetSeen;
      if (!QDir(QFileInfo(Target).absolutePath())
               .entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)
               .isEmpty())
        ++PartSeen;
    }
    TVideoRenderForm::ComposeSourceFrame(I, V, Source, PTS, Frame);
  }
  QString Target;
  std::atomic<int32_t> Looks{0}, TargetSeen{0}, PartSeen{0};
};

}  // namespace

// An export under a new name makes nothing of that name before the video is complete: the encoder
// writes a hidden temporary file beside it, which becomes the video at the end.
TEST(RenderVideo, ANewNameExportMakesNothingOfItsNameUntilTheVideoIsComplete) {
  TWatchdog Watchdog(240);
  TVideoTestProject T;
  VideoTestRedThenBlue(T);
  const QString Dir = MakeTestDir(QStringLiteral("vr-newname"));
  TRecordingRenderDialog D;
  TTargetWatchingRenderForm F(&T.P, &T.Host);
  F.Dialog = &D;
  F.Target = Dir + QStringLiteral("new.mkv");
  ASSERT_TRUE(RunVideoJob(F, VideoTestRequest(F.Target)));
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
  EXPECT_GT(F.Looks.load(), 0);
  EXPECT_EQ(F.TargetSeen.load(), 0);
  EXPECT_EQ(F.PartSeen.load(), F.Looks.load());
  EXPECT_EQ(DecodeForward(F.Target).Pictures.size(), 125u);
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("new.mkv")});
}

// Aborts at random frames of a render with a panned video all return, keep the older file and leave
// nothing else.
TEST(RenderVideo, AbortsAtRandomFramesReturn) {
  TWatchdog Watchdog(300);
  const QString Clip = VideoTestMoving(QStringLiteral("vr-moving3.mkv"), 1.2);
  TVideoTestProject T;
  VideoTestPanZoom(*T.AddClip(Clip, 400));
  VideoTestPanZoom(*T.AddClip(Clip));
  const QString Dir = MakeTestDir(QStringLiteral("vr-aborts"));
  const QString Out = Dir + QStringLiteral("out.mkv");
  const QByteArray Older = VideoTestOlderFile(Out);
  std::mt19937 Random(72);
  for (int Run = 0; Run < 20; ++Run) {
    SCOPED_TRACE(Run);
    const int64_t At = std::uniform_int_distribution<int64_t>(0, 50)(Random);
    TRecordingRenderDialog D;
    TVideoRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    ASSERT_EQ(BuildProjectRenderJob(F, VideoTestRequest(Out)).Status, TRenderJobStart::rjsStarted);
    WaitFor([&] { return F.FMainFrames >= At || F.Verdict() != TRenderVerdict::rvRunning; }, 60);
    F.ButtonStopClick();
    RenderTestProcessEvents();
    EXPECT_NE(F.Verdict(), TRenderVerdict::rvFailed);
    // Stopped before the encode ended: the older file as it was (an encode that had ended may have
    // replaced it already).
    if (F.FMainFrames < F.ExpectedFrameCount()) {
      EXPECT_EQ(VideoTestRead(Out), Older);
    } else {
      VideoTestOlderFile(Out);
    }
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files), QStringList{QStringLiteral("out.mkv")});
  }
}

// Truncated clips in the middle and at the end: the job ends (its frames held or failed with a
// message), never hangs.
TEST(RenderVideo, TruncatedClipsEndTheJobCleanly) {
  TWatchdog Watchdog(240);
  const QString Red = VideoTestClip(QStringLiteral("vr-red.mkv"), QStringLiteral("red"), 3);
  const QString Moving = VideoTestMoving(QStringLiteral("vr-moving4.mkv"), 2);
  const QString Broken = VideoTestTruncated(Moving, QStringLiteral("cut.mkv"), 0.5);
  for (bool Last : {false, true}) {
    SCOPED_TRACE(Last);
    TVideoTestProject T;
    T.AddClip(Red);
    TVideoItemFile* C = T.AddClip(Moving);
    // The clip believes in the whole file; the file it gets is half of it.
    C->VideoFile = Broken;
    if (!Last) T.AddClip(Red);
    TRecordingRenderDialog D;
    TVideoRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    const QString Out = MakeTestDir(QStringLiteral("vr-truncated")) + QStringLiteral("out%1.mkv").arg(Last);
    ASSERT_TRUE(RunVideoJob(F, VideoTestRequest(Out)));
    EXPECT_EQ(D.Ends, 1);
    if (F.Verdict() == TRenderVerdict::rvSuccess) {
      // The frames the clip lacks repeat its last one.
      EXPECT_EQ(int64_t(DecodeForward(Out).Pictures.size()), F.ExpectedFrameCount());
    } else {
      EXPECT_EQ(F.Verdict(), TRenderVerdict::rvFailed);
      EXPECT_EQ(F.Messages.size(), 1);
    }
  }
}

namespace {

// A form whose audio stage only names the file it made (or none).
class TSoundRenderForm : public TVideoRenderForm {
public:
  using TVideoRenderForm::TVideoRenderForm;
  void StartAudioCreateNew() override {
    FAudioStageFile = StageFile;
    StartVideoCreate();
  }
  QString StageFile;
};

}  // namespace

// The main task takes exactly the file the audio stage made for the job, and no sound when it made
// none (a file that merely lies in the temporary folder is not taken).
TEST(RenderVideo, TheAudioStagesFileIsTheSound) {
  TWatchdog Watchdog(120);
  const QString Red = VideoTestClip(QStringLiteral("vr-red.mkv"), QStringLiteral("red"), 3);
  const QString Tone = RenderToneFile(QStringLiteral("vr-tone.wav"), 750, 3);
  TVideoTestProject T;
  T.AddClip(Red);
  for (bool Sound : {true, false}) {
    SCOPED_TRACE(Sound);
    TRecordingRenderDialog D;
    TSoundRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    F.StageFile = Sound ? Tone : QString();
    const QString Out = MakeTestDir(QStringLiteral("vr-sound")) + QStringLiteral("out%1.mkv").arg(Sound);
    ASSERT_TRUE(RunVideoJob(F, VideoTestRequest(Out)));
    ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
    EXPECT_EQ(F.FMainAudioInput, F.StageFile);
    const QJsonObject Probe = ProbeMediaHere(Out);
    int32_t Audio = 0;
    for (const QJsonValue S : Probe.value(QStringLiteral("streams")).toArray())
      if (S.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("audio")) ++Audio;
    EXPECT_EQ(Audio, Sound ? 1 : 0);
    if (Sound) {
      EXPECT_GT(RenderToneLevel(RenderDecodeAll(Out), 2, 0, 1.0, 1.0, 750), 0.3);
    }
  }
}

// Every shipped libx264 preset (and the "x264" name) renders a 2 s project as yuv420p.
TEST(RenderVideo, EveryShippedH264PresetRendersYuv420) {
  TWatchdog Watchdog(240);
  const QString Red = VideoTestClip(QStringLiteral("vr-red2.mkv"), QStringLiteral("red"), 2);
  TVideoTestProject T;
  T.AddClip(Red);
  QStringList Presets = QDir(AppPath + QStringLiteral("LibAV2")).entryList({QStringLiteral("*.ffpreset")}, QDir::Files);
  ASSERT_FALSE(Presets.isEmpty());
  struct TRow {
    QString Codec, Preset;
  };
  std::vector<TRow> Rows;
  for (const QString& P : Presets) Rows.push_back({QStringLiteral("libx264"), QStringLiteral("LibAV2/") + P});
  Rows.push_back({QStringLiteral("x264"), QString()});
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Preset.toStdString());
    TRenderJobRequest Request =
        VideoTestRequest(MakeTestDir(QStringLiteral("vr-x264")) + QFileInfo(R.Preset).baseName() + QStringLiteral(".mp4"),
                         R.Codec);
    Request.VideoOO.VideoPreset = R.Preset;
    Request.VideoOO.FileExt = QStringLiteral("mp4");
    Request.VideoOO.AudioCodec = QStringLiteral("aac");
    Request.VideoOO.VideoBitrate = 500000;
    TRecordingRenderDialog D;
    TVideoRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    ASSERT_TRUE(RunVideoJob(F, Request));
    ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
    const QJsonArray Streams = ProbeMedia(Request.EndFileName).value(QStringLiteral("streams")).toArray();
    ASSERT_FALSE(Streams.isEmpty());
    const QJsonObject V = Streams.at(0).toObject();
    EXPECT_EQ(V.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(V.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p"));
    EXPECT_EQ(V.value(QStringLiteral("nb_frames")).toString(), QStringLiteral("50"));
  }
}

// Three H.264 clips joined by two 0.8 s fades: ceil(duration x rate) frames, within 40 dB of the
// ffmpeg tool's xfade graph of the same clips.
TEST(RenderVideo, FadesMatchTheToolsDissolve) {
  TWatchdog Watchdog(300);
  QStringList Clips;
  const char* Sources[] = {"testsrc2", "smptehdbars", "rgbtestsrc"};
  for (int i = 0; i < 3; ++i)
    Clips << MakeMediaFile(QStringLiteral("vr-h264-%1.mp4").arg(i),
                           {"-f", "lavfi", "-i", QStringLiteral("%1=s=640x360:r=25:d=2").arg(Sources[i]), "-f", "lavfi",
                            "-i", "sine=frequency=500:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                            "ultrafast", "-pix_fmt", "yuv420p", "-g", "25", "-c:a", "aac", "-shortest"});
  const QString Tool = MakeMediaFile(
      QStringLiteral("vr-xfade.mkv"),
      {"-i", Clips[0], "-i", Clips[1], "-i", Clips[2], "-filter_complex",
       // The pictures become RGB as ours do (32-bit), so that the dissolve is what differs.
       "[0:v]scale=flags=bilinear,format=bgra,format=gbrp[p0];[1:v]scale=flags=bilinear,format=bgra,format=gbrp[p1];"
       "[2:v]scale=flags=bilinear,format=bgra,format=gbrp[p2];"
       "[p0][p1]xfade=transition=fade:duration=0.8:offset=1.2[a];[a][p2]xfade=transition=fade:duration=0.8:"
       "offset=2.4,format=bgr0[v]",
       "-map", "[v]", "-c:v", "ffv1", "-an"});
  TVideoTestProject T;
  T.AddClip(Clips[0], 800);
  T.AddClip(Clips[1], 800);
  T.AddClip(Clips[2]);
  TRecordingRenderDialog D;
  TVideoRenderForm F(&T.P, &T.Host);
  F.Dialog = &D;
  TRenderJobRequest Request = VideoTestRequest(MakeTestDir(QStringLiteral("vr-dissolve")) + QStringLiteral("out.mkv"));
  Request.VideoOO.FrameSize = QStringLiteral("640x360");
  ASSERT_TRUE(RunVideoJob(F, Request));
  ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
  const std::vector<QImage> Ours = DecodeForward(Request.EndFileName).Pictures;
  const std::vector<QImage> Theirs = DecodeForward(Tool).Pictures;
  // 6 s less two fades: 4.4 s at 25 frames/s.
  ASSERT_EQ(Ours.size(), 110u);
  ASSERT_GE(Theirs.size(), Ours.size());
  double Squares = 0;
  int64_t Count = 0;
  for (size_t k = 0; k < Ours.size(); ++k) {
    const QImage A = Ours[k].convertToFormat(QImage::Format_RGB32), B = Theirs[k].convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(A.size(), B.size());
    for (int y = 0; y < A.height(); ++y) {
      const QRgb* a = reinterpret_cast<const QRgb*>(A.constScanLine(y));
      const QRgb* b = reinterpret_cast<const QRgb*>(B.constScanLine(y));
      for (int x = 0; x < A.width(); ++x)
        for (int s : {0, 8, 16}) {
          const double d = double((a[x] >> s) & 255) - double((b[x] >> s) & 255);
          Squares += d * d;
          ++Count;
        }
    }
  }
  const double Mse = Squares / double(Count);
  const double Psnr = Mse > 0 ? 10 * std::log10(255.0 * 255.0 / Mse) : 99;
  EXPECT_GE(Psnr, 40.0);
}

// A censor area whose first key point lies inside a trimmed clip, filled with a colour: the saved frames
// show the source untouched before that point, the area at it, the rectangle moving between its points
// and the last one held after them; the times are the source's (the clip starts 1 s into its file).
TEST(RenderVideo, ACensorAreaFollowsItsKeyPointsOnTheSourcesTime) {
  TWatchdog Watchdog(240);
  const QString Clip = VideoTestMoving(QStringLiteral("vr-censor-times.mkv"), 4);
  TVideoTestProject T;
  TVideoItemFile* C = T.AddClip(Clip);
  C->CutBegin = 1000;
  C->CutEnd = 4000;
  TCensors& Censors = *C->Censors();
  const int32_t Index = Censors.AddCensorshipAt(2100);
  ASSERT_GE(Index, 0);
  TCensorArea& Area = *Censors.GetCensorArea(Index);
  Area.SetMode(tcmColor);
  Area.Color = 0x0000FF00;  // green, a colour testsrc shows nowhere as a whole block
  const TFloatRect First(0.1f, 0.1f, 0.3f, 0.3f), Last(0.5f, 0.5f, 0.9f, 0.9f);
  Area.GetCensorKeyPoint(0)->Rect = First;
  const int32_t Second = Area.AddKeyPoint(3000);
  ASSERT_EQ(Second, 1);
  Area.GetCensorKeyPoint(Second)->Rect = Last;
  ASSERT_TRUE(Censors.Active());

  const std::vector<QImage> Frames = VideoTestRender(T, QStringLiteral("censor-times"));
  ASSERT_EQ(Frames.size(), 75u);
  const TForwardPass Source = DecodeForward(Clip);
  ASSERT_EQ(Source.Pictures.size(), 100u);
  const auto Mix = [&](double t) {
    const auto M = [t](float a, float b) { return float(a + (double(b) - a) * t); };
    return TFloatRect(M(First.Left, Last.Left), M(First.Top, Last.Top), M(First.Right, Last.Right),
                      M(First.Bottom, Last.Bottom));
  };
  struct TCase {
    const char* Name;
    int32_t SourceMs;  // the time of the saved frame on the source
    bool Shown;
    TFloatRect Rect;
  };
  const TCase Cases[] = {
      {"the clip's start", 1000, false, {}},
      {"the frame before the first point", 2040, false, {}},
      {"the frame holding the first point", 2080, true, First},
      {"between the points", 2560, true, Mix((2560.0 - 2100) / 900)},
      {"at the last point", 3000, true, Last},
      {"after the last point", 3800, true, Last},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    const QImage& Got = Frames[size_t((K.SourceMs - 1000) / 40)];
    const QImage& Want = Source.Pictures[size_t(K.SourceMs / 40)];
    const QRect Px = K.Shown ? QRect(QPoint(int(std::lround(64 * K.Rect.Left)), int(std::lround(48 * K.Rect.Top))),
                                     QPoint(int(std::lround(64 * K.Rect.Right)) - 1,
                                            int(std::lround(48 * K.Rect.Bottom)) - 1))
                             : QRect();
    int Wrong = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const TColor32 Pixel = VideoTestPixel(Got, x, y);
        const TColor32 Expected = Px.contains(x, y) ? 0xFF00FF00u : VideoTestPixel(Want, x, y);
        if (Pixel != Expected) ++Wrong;
      }
    EXPECT_EQ(Wrong, 0) << "area " << Px.left() << "," << Px.top() << " " << Px.width() << "x" << Px.height();
  }
}

namespace {

// The luma at the centre of a picture.
int VideoTestLuma(const QImage& I) { return qGray(I.pixel(I.width() / 2, I.height() / 2)); }

// The luma of the title's picture at At (µs) decoded through Filters, scaled as the export does.
int VideoTestTitleLuma(const QString& Title, const QString& Filters, int64_t At) {
  TFFDecoder D;
  D.SetBitmapBitsPixel(32);
  D.SetVideoFilters(Filters);
  if (!D.LoadFile(Title)) return -1;
  D.Seek(At, {sfBackward});
  while (D.Decode() && D.FrameInfo().PTS < At) {
  }
  QImage I;
  return D.CopyToBitmap(I) ? VideoTestLuma(I) : -1;
}

}  // namespace

// A DVD clip with a censorship area: the old back-end's encoder has no input hook, so the title is
// decoded by the pack's encoder, which draws the area; the rest of the picture is the title's.
TEST(RenderVideo, ACensoredDVDClipIsSavedWithItsArea) {
  TWatchdog Watchdog(240);
  const QString Folder = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Folder.isEmpty());
  TVideoTestProject T;
  auto V = std::make_unique<TVideoItemFile>();
  ASSERT_TRUE(V->LoadFromDVDFileVideo(DVDTitleNameIn(Folder, 2, 1, 1, 0x80)));  // 2 s
  V->DVDFolder = Folder;
  if (!V->Censors()) V->CreateCensors();
  TCensorArea* Area = V->Censors()->GetCensorArea(V->Censors()->AddCensorshipAt(0));
  ASSERT_NE(Area, nullptr);
  Area->SetMode(tcmColor);
  Area->Color = 0x0000FF;  // red
  Area->GetCensorKeyPoint(0)->Rect = TFloatRect(0.4f, 0.4f, 0.6f, 0.6f);
  ASSERT_TRUE(V->Censors()->Active());
  T.Add(std::move(V), 0);
  std::vector<bool> OldBackEnd;
  TVideoTestRun Run;
  Run.OldBackEnd = &OldBackEnd;
  const std::vector<QImage> Frames = VideoTestRender(T, QStringLiteral("dvd-censored"), Run);
  ASSERT_NEAR(double(Frames.size()), 50.0, 1.0);
  ASSERT_FALSE(OldBackEnd.empty());
  EXPECT_FALSE(OldBackEnd[0]);
  const QImage& F = Frames[25];
  const QRgb Centre = F.pixel(F.width() / 2, F.height() / 2);
  EXPECT_GT(qRed(Centre), 200);
  EXPECT_LT(qGreen(Centre), 60);
  EXPECT_NEAR(VideoTestLuma(F.copy(0, 20, 8, 8)), (91 - 16) * 255 / 219, 10);
}

// A DVD title and a file clip: the saved video has both pictures and both sounds; the title is
// decoded by its old-back-end encoder, and the DVD clip's picture corrections give the picture its
// preview shows.
TEST(RenderVideo, ADVDClipExportsItsPictureAndSoundBesideAFileClip) {
  TWatchdog Watchdog(240);
  const QString Folder = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Folder.isEmpty());
  const QString Title = DVDTitleNameIn(Folder, 2, 1, 1, 0x80);  // 2 s, 440 Hz
  for (const int32_t Brightness : {0, 20}) {
    SCOPED_TRACE(Brightness);
    TVideoTestProject T;
    auto V = std::make_unique<TVideoItemFile>();
    ASSERT_TRUE(V->LoadFromDVDFileVideo(Title));
    ASSERT_TRUE(V->isDVD);
    V->DVDFolder = Folder;
    V->UpdateVideo.Brightness = Brightness;
    T.Add(std::move(V), 0);
    T.AddClip(VideoTestClip(QStringLiteral("vr-blue.mkv"), QStringLiteral("blue"), 1, 1000));
    QString Out;
    std::vector<bool> OldBackEnd;
    TVideoTestRun Run;
    Run.OutFile = &Out;
    Run.OldBackEnd = &OldBackEnd;
    const std::vector<QImage> Frames = VideoTestRender(T, QStringLiteral("dvd-%1").arg(Brightness), Run);
    ASSERT_NEAR(double(Frames.size()), 75.0, 1.0);
    ASSERT_GE(OldBackEnd.size(), 2u);
    EXPECT_TRUE(OldBackEnd[0]);
    EXPECT_FALSE(OldBackEnd[1]);
    const QJsonObject Probe = ProbeMedia(Out);
    EXPECT_EQ(Probe.value("streams").toArray().size(), 2);
    // The 16:9 title fits the 4:3 video between bars, its first picture black (luma 16).
    EXPECT_LT(qGray(Frames[25].pixel(32, 1)), 10);
    EXPECT_NEAR(qGray(Frames[25].pixel(1, 24)), qGray(Frames[25].pixel(32, 24)), 4);
    if (Brightness == 0) {
      EXPECT_LT(qGray(Frames[0].pixel(32, 24)), 10);
    }
    // Frame 25 is the title's second 1 (luma 16 + 75), with the corrections as the preview's text has them.
    const QString Preview = OldPlayerFilterText(QStringLiteral("nativeeq=%1:100:0:0, nativehue=0:0:0:0").arg(Brightness * 10));
    const int Expected = VideoTestTitleLuma(Title, Preview, 1000000);
    ASSERT_GE(Expected, 0);
    EXPECT_NEAR(VideoTestLuma(Frames[25]), Expected, 6);
    if (Brightness > 0) {
      EXPECT_GT(Expected, VideoTestTitleLuma(Title, QString(), 1000000) + 20);
    }
    EXPECT_EQ(VideoTestPixel(Frames[60], 32, 24), VideoTestPixel(DecodeForward(VideoTestClip(QStringLiteral("vr-blue.mkv"),
                                                                                          QStringLiteral("blue"), 1, 1000))
                                                                       .Pictures.at(0),
                                                                   32, 24));
    const std::vector<int16_t> S = RenderDecodeAll(Out);
    EXPECT_GT(RenderToneLevel(S, 2, 0, 0.5, 0.5, 440), 0.03);
    EXPECT_GT(RenderToneLevel(S, 2, 0, 2.3, 0.5, 1000), 0.03);
  }
}
