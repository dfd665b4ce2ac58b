// The ticks of the single-clip player's image preview path and of the footage preview frame, on
// 1920 x 1080 frames, each beside a reference timed in the same run.
// - Image path: one tick's picture (the frame taken, the chain's quarter turn, horizontal flip and
//   sepia, the resample to a 4:3 display aspect of the 16:9 frame). Reference: a plain copy of
//   the frame, QImage::transformed (the turn and the flip) and QImage::scaled to the same size.
//   Targets: at most 2x the reference and under 20 ms (the path's timer runs every 55 ms).
// - Footage: one tick's copy of the player's 32-bit frame buffer row by row and its linear resize to
//   1280 x 720. Reference: a plain copy of the frame and QImage::scaled (smooth) to 1280 x 720.
//   Target: at most 1.5x the reference.
// Counters: tick_ms, reference_ms and their ratio.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTransform>
#include <chrono>

#include "BenchPictures.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/preview/FrameFootagePlayer.h"
#include "engine/preview/ClipPlayer.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"

namespace {

constexpr int kW = 1920, kH = 1080;

QImage SingleClipBenchFrame() {
  TBitmap32 B(kW, kH);
  bench::FillPhoto(B);
  return B.ToImage().convertToFormat(QImage::Format_RGB32);
}

double SingleClipBenchMs(std::chrono::steady_clock::time_point From) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - From).count();
}

// Times Body over Rounds runs, ms per run.
template <class F>
double SingleClipBenchTime(int Rounds, F&& Body) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < Rounds; ++i) Body();
  return SingleClipBenchMs(t0) / Rounds;
}

void SingleClipBenchReport(benchmark::State& State, double Tick, double Reference) {
  State.counters["tick_ms"] = Tick;
  State.counters["reference_ms"] = Reference;
  State.counters["ratio_to_reference"] = Reference > 0 ? Tick / Reference : 0;
}

void BM_SingleClipImagePathTick(benchmark::State& State) {
  const QImage Frame = SingleClipBenchFrame();
  TVideoEffectsManager Chain;
  Chain.SetAngleRotate(90);
  Chain.FlipHEffect()->Enabled = true;
  auto Sepia = std::make_unique<TSepiaEffect>();
  Sepia->Enabled = true;
  Sepia->SetVideoEffectsManager(&Chain);
  Chain.AddImageEffect(std::move(Sepia));
  Chain.Prepare(TPoint(kW, kH));
  // A frame shown at 4:3: the turned picture is resampled to 1440 x 1920.
  const double R = 4.0 / 3.0;
  const TPoint Coded(kW, kH);
  const TPoint Shown = MyFFPlayerAspectSize(TPoint(kH, kW), R, 90);
  TBitmap32 Work, Resampled;
  const TBitmap32* Out = nullptr;
  double Tick = 0;
  int64_t Ticks = 0;
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    Out = MyFFPlayerImagePathPicture(Frame, Chain, R, Coded, 90, Work, Resampled);
    benchmark::DoNotOptimize(Out);
    Tick += SingleClipBenchMs(t0);
    ++Ticks;
  }
  const double Reference = SingleClipBenchTime(10, [&] {
    QImage Copy = Frame.copy();
    QImage Turned = Copy.transformed(QTransform().scale(-1, 1).rotate(90));
    QImage Scaled = Turned.scaled(Shown.X, Shown.Y, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(Scaled.constBits());
  });
  SingleClipBenchReport(State, Ticks > 0 ? Tick / Ticks : 0, Reference);
  State.counters["width"] = Out ? Out->Width() : 0;
  State.counters["height"] = Out ? Out->Height() : 0;
}
BENCHMARK(BM_SingleClipImagePathTick)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_FootageTick(benchmark::State& State) {
  const QImage Frame = SingleClipBenchFrame();
  // The player's frame buffer as the footage frame reads it.
  std::shared_ptr<TBitmapHandle> Raw;
  QString Error;
  ReuseBitmapHandle(Raw, kW, kH, 32, Error);
  for (int y = 0; y < kH; ++y) std::memcpy(Raw->Pixels.scanLine(y), Frame.constScanLine(y), size_t(kW) * 4);
  TBitmap32 Work, Still;
  double Tick = 0;
  int64_t Ticks = 0;
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    FootageCopyFrame(*Raw, TPoint(1280, 720), Work, Still);
    benchmark::DoNotOptimize(Still.Bits());
    Tick += SingleClipBenchMs(t0);
    ++Ticks;
  }
  const double Reference = SingleClipBenchTime(10, [&] {
    QImage Copy = Frame.copy();
    QImage Scaled = Copy.scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(Scaled.constBits());
  });
  SingleClipBenchReport(State, Ticks > 0 ? Tick / Ticks : 0, Reference);
}
BENCHMARK(BM_FootageTick)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
