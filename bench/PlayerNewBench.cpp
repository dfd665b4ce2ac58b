// The program's clip player (the pack player with the clip's frame processing) on two cores, with
// SDL's dummy sound driver, playing the media benches' 10 s 1080p25 clip at real time on the sound's
// clock:
//
//   BM_PlayerNewPlayback/case:0  plain (no processing asked for)
//   BM_PlayerNewPlayback/case:1  with a censorship area (a new area: mosaic at its default place)
//   BM_PlayerNewPlayback/case:2  with a blurred background (16:9 into 4:3: 1920 x 1440)
//   BM_PlayerNewPlayback/case:3  with pan and zoom to 1280 x 720 (frames scaled by the filter), OpenGL
//   BM_PlayerNewPlayback/case:4  the same on the CPU renderer
//
// Counters: dropped and late frames of the pack, the frame processing time per frame (mean and p95,
// ms) and the same figures of a plain copy of a 1080p frame timed in the same run (copy_mean_ms,
// copy_p95_ms), with the ratio of the means. Targets: no dropped frames in cases 0 to 2; the pan and
// zoom figures are reported.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchMedia.h"
#include "engine/effects/Censorship.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/media/OldBackend.h"
#include "engine/project/SplicerClass.h"

namespace {

// A screen that only counts the frames it is shown.
class TPlayerNewBenchTarget : public TRenderTarget {
public:
  explicit TPlayerNewBenchTarget(QSize Size) : FSize(Size) {}
  ~TPlayerNewBenchTarget() override { DetachReferences(); }
  void ShowFrame(const QImage&, double, TColor) override { ++Shown; }
  QSize TargetSize() const override { return FSize; }
  void RequestResize(int32_t, int32_t) override {}
  std::atomic<int64_t> Shown{0};

private:
  QSize FSize;
};

// Mean and p95 of a plain copy of a 1080p frame (the pixels touched once).
void PlayerNewBenchCopyTimes(int32_t Count, double& Mean, double& P95) {
  QImage Source(1920, 1080, QImage::Format_ARGB32);
  Source.fill(0xFF336699u);
  std::vector<double> Times;
  double Sum = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const auto t0 = Clock::now();
    QImage Copy = Source.copy();
    benchmark::DoNotOptimize(Copy.constBits());
    Times.push_back(Seconds(Clock::now() - t0) * 1000);
    Sum += Times.back();
  }
  Mean = Count > 0 ? Sum / Count : 0;
  P95 = Percentile(Times, 0.95);
}

void BM_PlayerNewPlayback(benchmark::State& state) {
  const TTwoCores Cores;
  const QString Clip = PlayerClip();
  if (Clip.isEmpty()) {
    state.SkipWithError("the ffmpeg tool could not make the clip");
    return;
  }
  const int64_t Case = state.range(0);
  TRenderOpenGL::SetOpenGLForbidden(Case == 4);
  std::vector<double> Times;
  std::mutex TimesLock;
  int64_t Dropped = 0, Late = 0, Shown = 0;
  bool UsedGL = false;
  for (auto _ : state) {
    TVideoItemFile Item;
    Item.Duration = 10000;
    Item.FFrameDuration = 40;
    Item.VideoSize = TFloatPoint(1920, 1080);
    if (Case == 1) {
      Item.FCensors = std::make_unique<TCensors>();
      Item.FCensors->AddCensorshipAt(0);
    } else if (Case == 2) {
      Item.BlurInfo.UseBackgroundBlur = true;
      Item.BlurInfo.OutRatio = TPoint(4, 3);
    } else if (Case >= 3) {
      Item.VideoSize = TFloatPoint(1280, 720);
      Item.PanZoomInfo.Apply = true;
      Item.PanZoomInfo.RectBgn = TFloatRect(0, 0, 1, 1);
      Item.PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
    }
    TPlayerNew P;
    TPlayerNewBenchTarget Screen(QSize(1920, 1080)), PanZoom(QSize(1280, 720));
    P.SetVideoHook(true);
    P.SetOnVideoHook([](TObject*, QImage&, int64_t, bool&) {});
    if (Case >= 3) P.SetVideoFilters(QStringLiteral("scale=1280:720"));
    // The processing of each frame, timed around the player's own hook.
    P.Pack()->SetOnVideoHook([&](TObject* Sender, QImage& Frame, int64_t PTS, bool& Update) {
      const auto t0 = Clock::now();
      P.FFPlayerVideoHook(Sender, Frame, PTS, Update);
      const double Ms = Seconds(Clock::now() - t0) * 1000;
      std::lock_guard<std::mutex> L(TimesLock);
      Times.push_back(Ms);
    });
    P.Pack()->SetSyncType(stAudio);
    const auto t0 = Clock::now();
    if (!P.Open(Clip, &Item, &Screen, Case >= 3 ? &PanZoom : nullptr, false, 1920, 1080)) {
      state.SkipWithError(P.LastErrMsg().toUtf8().constData());
      break;
    }
    while (P.Pack()->PlayState() != psEnd && Seconds(Clock::now() - t0) < 30) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    state.SetIterationTime(Seconds(Clock::now() - t0));
    if (P.RenderThread()) UsedGL = P.RenderThread()->UsesOpenGL();
    P.Stop(true);
    const TFFPlayerStatistics S = P.Pack()->Statistics();
    Dropped += S.DroppedFrames;
    Late += S.LateFrames;
    Shown += S.ShownFrames;
  }
  TRenderOpenGL::SetOpenGLForbidden(false);
  double Sum = 0;
  for (double T : Times) Sum += T;
  const double Mean = Times.empty() ? 0 : Sum / double(Times.size());
  double CopyMean = 0, CopyP95 = 0;
  PlayerNewBenchCopyTimes(250, CopyMean, CopyP95);
  state.counters["shown"] = double(Shown);
  state.counters["dropped"] = double(Dropped);
  state.counters["late"] = double(Late);
  state.counters["frame_mean_ms"] = Mean;
  state.counters["frame_p95_ms"] = Percentile(Times, 0.95);
  state.counters["copy_mean_ms"] = CopyMean;
  state.counters["copy_p95_ms"] = CopyP95;
  state.counters["mean_vs_copy"] = CopyMean > 0 ? Mean / CopyMean : 0;
  if (Case >= 3) state.counters["opengl"] = UsedGL ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_PlayerNewPlayback)
    ->DenseRange(0, 4)
    ->ArgName("case")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
