// The layer effects on a 1920x1080 layer, as a redraw draws them:
//   ListShadow/R  an effect list holding one soft shadow of radius R (4, 16, 48) against
//                 SoftShadowBitmap32 called directly in the same iterations (taking turns at going
//                 first); "ratio" = the list's ms / the direct call's (target at most 1.1: the list
//                 adds no copy of the buffer).
//   Glow, Contour, Reflect  one enabled effect of the kind in a list; ms per redraw.
//   MaskFilter    the mask filter over the whole layer with a 4000x3000 JPEG mask (loaded at the
//                 layer's size) against a full-size QImageReader decode of the same file; "ratio" =
//                 our ms / the decode's (target at most 0.6).
#include <benchmark/benchmark.h>

#include <QDir>
#include <chrono>
#include <cstring>
#include <functional>
#include <utility>

#include "BenchPictures.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFilter.h"
#include "plx/PlxImageBridge.h"

namespace plx_effect_bench {

using bench::TClock;
constexpr int kLayerWidth = 1920, kLayerHeight = 1080;

// The layer's rendered picture: a sticker with transparent, opaque and half-transparent parts.
void RestoreLayer(TBitmap32& Buffer, const TBitmap32& Layer) {
  std::memcpy(Buffer.Bits(), Layer.Bits(), static_cast<size_t>(Layer.Width()) * Layer.Height() * sizeof(TColor32));
}

double TimedSeconds(const std::function<void()>& Work) {
  const auto t0 = TClock::now();
  Work();
  return std::chrono::duration<double>(TClock::now() - t0).count();
}

// Runs Ours and Reference once per iteration, taking turns at going first, each on a fresh copy of
// the layer (not timed); the iteration's time is Ours'. Answers the total seconds of each.
std::pair<double, double> EffectInTurns(benchmark::State& State, TBitmap32& Buffer, const TBitmap32& Layer,
                                        const std::function<void()>& Ours, const std::function<void()>& Reference) {
  // One untimed run of each first: scratch buffers and decoders are set up once per process.
  RestoreLayer(Buffer, Layer);
  Ours();
  RestoreLayer(Buffer, Layer);
  Reference();
  double ours = 0, reference = 0;
  bool oursFirst = true;
  for (auto _ : State) {
    double o = 0, r = 0;
    for (int turn = 0; turn < 2; ++turn) {
      RestoreLayer(Buffer, Layer);
      if ((turn == 0) == oursFirst)
        o = TimedSeconds(Ours);
      else
        r = TimedSeconds(Reference);
    }
    oursFirst = !oursFirst;
    ours += o;
    reference += r;
    State.SetIterationTime(o);
  }
  return {ours, reference};
}

struct TEffectLayer {
  TPlxEffectCollection* Effects = TPlxEffectCollection::Create(nullptr);
  TBitmap32 Layer{kLayerWidth, kLayerHeight};
  TBitmap32 Buffer{kLayerWidth, kLayerHeight};
  TFloatRect Content{160, 90, 1760, 990};
  TEffectLayer() {
    bench::FillOverlay(Layer);
    // Transparent margins around the content, where the effects draw.
    for (int y = 0; y < kLayerHeight; ++y)
      for (int x = 0; x < kLayerWidth; ++x)
        if (x < Content.Left || x >= Content.Right || y < Content.Top || y >= Content.Bottom) Layer.SetPixel(x, y, 0);
  }
  ~TEffectLayer() { Effects->Free(); }
  TEffectLayer(const TEffectLayer&) = delete;
  TEffectLayer& operator=(const TEffectLayer&) = delete;
};

void BM_PlxEffectListShadow(benchmark::State& State) {
  const float radius = static_cast<float>(State.range(0));
  TEffectLayer layer;
  auto* shadow = TPlxEffectShadow::Create(layer.Effects);
  shadow->SetEnable(true);
  shadow->SetSmooth(radius);
  shadow->SetOffset(TFloatPoint(6, 6));
  const auto [ours, direct] = EffectInTurns(
      State, layer.Buffer, layer.Layer, [&] { layer.Effects->Apply(nullptr, layer.Buffer, layer.Content); },
      [&] { SoftShadowBitmap32(layer.Buffer, 0xFF000000u, radius, TFloatPoint(6, 6), 0, false); });
  const double n = static_cast<double>(State.iterations());
  State.counters["ms"] = ours * 1000 / n;
  State.counters["direct_ms"] = direct * 1000 / n;
  State.counters["ratio"] = ours / direct;
}

template <class T>
void RunOneEffect(benchmark::State& State, const std::function<void(T*)>& Set) {
  TEffectLayer layer;
  T* effect = T::Create(layer.Effects);
  effect->SetEnable(true);
  Set(effect);
  RestoreLayer(layer.Buffer, layer.Layer);
  layer.Effects->Apply(nullptr, layer.Buffer, layer.Content);  // untimed first run
  double total = 0;
  for (auto _ : State) {
    RestoreLayer(layer.Buffer, layer.Layer);
    const double s = TimedSeconds([&] { layer.Effects->Apply(nullptr, layer.Buffer, layer.Content); });
    total += s;
    State.SetIterationTime(s);
  }
  State.counters["ms"] = total * 1000 / static_cast<double>(State.iterations());
}

void BM_PlxEffectGlow(benchmark::State& State) {
  RunOneEffect<TPlxEffectGlow>(State, [](TPlxEffectGlow* Glow) { Glow->SetSmooth(16); });
}

void BM_PlxEffectContour(benchmark::State& State) {
  RunOneEffect<TPlxEffectConture>(State, [](TPlxEffectConture* Contour) { Contour->SetSize(TFloatRect(8, 8, 8, 8)); });
}

void BM_PlxEffectReflect(benchmark::State& State) {
  RunOneEffect<TPlxEffectReflect>(State, [](TPlxEffectReflect* Reflect) { Reflect->SetDepth(80); });
}

void BM_PlxEffectMaskFilter(benchmark::State& State) {
  const QString dir = QDir::tempPath() + QStringLiteral("/plxeffect-bench-mask/");
  QDir().mkpath(dir);
  const QString file = dir + QStringLiteral("mask.jpg");
  bench::WritePhotoJpeg(file, 4000, 3000);
  TEffectLayer layer;
  auto* filters = TPlxFilterCollection::Create(nullptr);
  auto* mask = TPlxFilterMask::Create(filters);
  mask->SetEnable(true);
  mask->Image()->SetFileName(file);
  const TFloatRect whole(0, 0, kLayerWidth, kLayerHeight);
  const auto [ours, full] = EffectInTurns(
      State, layer.Buffer, layer.Layer, [&] { filters->Apply(layer.Buffer, whole, ft_Pre); },
      [&] { bench::DecodeFullSize(file); });
  bench::ReportAgainstFullDecode(State, ours, full);
  filters->Free();
  QDir(dir).removeRecursively();
}

}  // namespace plx_effect_bench

BENCHMARK(plx_effect_bench::BM_PlxEffectListShadow)
    ->Arg(4)
    ->Arg(16)
    ->Arg(48)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(plx_effect_bench::BM_PlxEffectGlow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(plx_effect_bench::BM_PlxEffectContour)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(plx_effect_bench::BM_PlxEffectReflect)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(plx_effect_bench::BM_PlxEffectMaskFilter)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
