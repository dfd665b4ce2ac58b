// Painting a 960 x 540 layer onto a 1920 x 1080 frame, as every preview and export frame does:
// the plain paint and a roll at progress 0.5 against one TBitmap32::Draw of the same buffer with the
// same modes, and the re-map of a layer turned 30 degrees (an update at level 0, as a drag makes)
// against a bare Transform of the same bitmap. Reference and subject alternate in the same run;
// "ratio" is the subject's time over the reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxLayer.h"
#include "plx/PlxUtils.h"

namespace {

using TLayerBenchClock = std::chrono::steady_clock;

double LayerBenchSeconds(const std::function<void()>& Op) {
  const auto t0 = TLayerBenchClock::now();
  Op();
  return std::chrono::duration<double>(TLayerBenchClock::now() - t0).count();
}

// Runs Reference and Subject once per iteration; reports the subject's megapixels per second of the
// layer and the ratio of the two total times.
void LayerBenchCompare(benchmark::State& State, const std::function<void()>& Reference,
                       const std::function<void()>& Subject) {
  double reference = 0, subject = 0;
  for (auto _ : State) {
    reference += LayerBenchSeconds(Reference);
    const double s = LayerBenchSeconds(Subject);
    subject += s;
    State.SetIterationTime(s);
  }
  State.counters["MPix/s"] = 960.0 * 540 * static_cast<double>(State.iterations()) / subject / 1e6;
  State.counters["ratio"] = subject / reference;
}

// A layer of 960 x 540 with random opaque content in the middle of a 1920 x 1080 page area.
TPlxLayerBitmap* LayerBenchLayer(float Angle) {
  auto* layer = TPlxLayerBitmap::Create(nullptr);
  layer->SetPosition(TFloatRect(480, 270, 1440, 810));
  layer->SetAngle(Angle);
  TBitmap32& b = *layer->Buffer();
  TPlxRandom random;
  for (int64_t i = 0; i < int64_t{b.Width()} * b.Height(); ++i) b.Bits()[i] = random.Next() | 0xFF000000u;
  return layer;
}

void BM_LayerPaint(benchmark::State& State) {
  TBitmap32 target(1920, 1080);
  target.Clear(0xFF000000u);
  TPlxLayerBitmap* layer = LayerBenchLayer(0);
  const TRect dst(480, 270, 1440, 810);
  LayerBenchCompare(
      State, [&] { target.Draw(dst, layer->Buffer()->BoundsRect(), *layer->Buffer()); },
      [&] { layer->Paint(&target, pf_Bitmap); });
  layer->Free();
}

void BM_LayerRollPaint(benchmark::State& State) {
  TBitmap32 target(1920, 1080);
  target.Clear(0xFF000000u);
  TPlxLayerBitmap* layer = LayerBenchLayer(0);
  layer->SetLayerAnimation(laRollFromBottom);
  layer->SetProgressAnimation(0.5f);
  const TRect dst(480, 270, 1440, 810);
  LayerBenchCompare(
      State, [&] { target.Draw(dst, layer->Buffer()->BoundsRect(), *layer->Buffer()); },
      [&] { layer->Paint(&target, pf_Bitmap); });
  layer->Free();
}

void BM_LayerRemap30(benchmark::State& State) {
  TPlxLayerBitmap* layer = LayerBenchLayer(30);
  layer->Bitmap()->SetSize(960, 540);
  TPlxRandom random;
  for (int64_t i = 0; i < 960 * 540; ++i) layer->Bitmap()->Bits()[i] = random.Next() | 0xFF000000u;
  TBitmap32 bare(layer->Buffer()->Width(), layer->Buffer()->Height());
  const TFloatRect bp = layer->BoundPosition();
  auto corner = [&](int I) {
    const TFloatPoint c = layer->GetCornerPosition(I);
    return TFloatPoint(c.X - bp.Left, c.Y - bp.Top);
  };
  TAffineTransformation t;
  t.MapRect(TFloatRect(0, 0, 960, 540), corner(0), corner(2), corner(6));
  float dx = 1;
  LayerBenchCompare(
      State, [&] { Transform(bare, *layer->Bitmap(), t); },
      [&] {
        // A move by one unit: an update at level 0, which re-maps the bitmap without redrawing it.
        const TFloatRect r = layer->Location();
        layer->SetLocation(TFloatRect(r.Left + dx, r.Top, r.Right + dx, r.Bottom));
        dx = -dx;
      });
  layer->Free();
}

}  // namespace

BENCHMARK(BM_LayerPaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerRollPaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerRemap30)->UseManualTime()->Unit(benchmark::kMillisecond);
