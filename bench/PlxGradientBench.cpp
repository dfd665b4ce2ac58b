// Gradient draws into a full-HD buffer with a linear resampler: the radial pattern from the centre,
// the diamond, and the horizontal linear pattern turned by 30 degrees. Each reports milliseconds per
// draw and megapixels per second.
#include <benchmark/benchmark.h>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxGradient.h"
#include "plx/PlxObject.h"

namespace {

constexpr int kGradientWidth = 1920, kGradientHeight = 1080;

void DrawGradient(benchmark::State& State, TPlxGradientStyle Style, float Angle) {
  InitPlxEngine();
  TPlxGradient* gradient = TPlxGradient::Create(nullptr);
  gradient->SetColors({0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu});
  gradient->SetStyle(Style);
  gradient->SetAngle(Angle);
  TBitmap32 buffer(kGradientWidth, kGradientHeight);
  buffer.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  for (auto _ : State) {
    gradient->Draw(&buffer);
    benchmark::DoNotOptimize(buffer.Bits());
  }
  State.counters["MPix/s"] =
      benchmark::Counter(double(kGradientWidth) * kGradientHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  gradient->Free();
  FinalizePlxEngine();
}

void BM_GradientRadialC(benchmark::State& State) { DrawGradient(State, gsRadialC, 0); }
void BM_GradientDiamond(benchmark::State& State) { DrawGradient(State, gsDiamond, 0); }
void BM_GradientLinearHRotated30(benchmark::State& State) { DrawGradient(State, gsLinearH, 30); }

}  // namespace

BENCHMARK(BM_GradientRadialC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientDiamond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientLinearHRotated30)->Unit(benchmark::kMillisecond);
