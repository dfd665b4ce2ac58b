// The blurred background of a fitted clip at 1920 x 1080: a 1440 x 1080 and a 608 x 1080 picture,
// the strips at scale 1 and 1.5. Each line reports ms per frame and "xCopy", how many plain copies
// of the same 1920 x 1080 frame (timed in the same run) one frame costs. Target: under 3 ms a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/project/SplicerClass.h"
#include "platform/raster/Bitmap32.h"

namespace {

using TBlurBenchClock = std::chrono::steady_clock;
constexpr int32_t kBlurBenchW = 1920, kBlurBenchH = 1080;

// The best of a few copies of a full frame, in seconds.
double BlurBenchCopySeconds() {
  TBitmap32 Src(kBlurBenchW, kBlurBenchH), Dst(kBlurBenchW, kBlurBenchH);
  Src.Clear(0xFF336699u);
  double Best = 1e9;
  for (int i = 0; i < 20; ++i) {
    const auto t0 = TBlurBenchClock::now();
    std::memcpy(Dst.Bits(), Src.Bits(), size_t(kBlurBenchW) * kBlurBenchH * 4);
    benchmark::DoNotOptimize(Dst.Bits());
    Best = std::min(Best, std::chrono::duration<double>(TBlurBenchClock::now() - t0).count());
  }
  return Best;
}

void BM_DrawBlurBackground(benchmark::State& State) {
  const int32_t W = int32_t(State.range(0));
  const double Scale = double(State.range(1)) / 10;
  TBitmap32 Src(W, kBlurBenchH);
  for (int32_t y = 0; y < kBlurBenchH; ++y) {
    TColor32* Row = Src.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) Row[x] = 0xFF000000u | uint32_t(x * 255 / W) << 16 | uint32_t(y * 255 / kBlurBenchH);
  }
  TBlurInfo Info;
  Info.BlurScale = Scale;
  Info.BlurRadius = 15;
  TBitmap32 Dst(kBlurBenchW, kBlurBenchH);
  double Total = 0;
  for (auto _ : State) {
    Dst.Clear(0xFF000000u);
    const auto t0 = TBlurBenchClock::now();
    DrawBlurBackground(Info, Src, Dst);
    const double s = std::chrono::duration<double>(TBlurBenchClock::now() - t0).count();
    Total += s;
    State.SetIterationTime(s);
  }
  const double PerFrame = Total / double(State.iterations());
  State.counters["ms/frame"] = PerFrame * 1000;
  State.counters["xCopy"] = PerFrame / BlurBenchCopySeconds();
}

}  // namespace

BENCHMARK(BM_DrawBlurBackground)->Args({1440, 10})->Args({1440, 15})->Args({608, 10})->Args({608, 15})->UseManualTime();
