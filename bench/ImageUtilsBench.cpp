// Keying and compositing of full-HD frames, in megapixels per second. Keying runs on every frame of a
// chroma-key job, compositing on every preview frame of the toning and light effects. For mode 0 the
// same run times QPainter's SourceOver of the same pictures at the same opacity (premultiplied
// images, so Qt converts nothing) and reports our figure divided by Qt's ("ratio"); Qt's operator is
// an approximation, ours follows the exact double formulas.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "BenchPictures.h"
#include "foundation/ImageUtils.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr double kPixels = double(kW) * kH;

// A frame filmed against green: a green backdrop with noise, and a reddish subject in the middle.
void FillGreenScreen(TBitmap32& B) {
  std::mt19937 gen(1);
  for (int y = 0; y < B.Height(); ++y) {
    TColor32* row = B.ScanLine(y);
    for (int x = 0; x < B.Width(); ++x) {
      const bool subject = x > B.Width() / 3 && x < 2 * B.Width() / 3 && y > B.Height() / 4;
      const uint32_t noise = gen() % 24;
      row[x] = subject ? 0xFF000000u | (180 + noise) << 16 | (90 + noise) << 8 | (70 + noise)
                       : 0xFF000000u | (10 + noise) << 16 | (200 + noise) << 8 | (30 + noise);
    }
  }
}

TChromakeyContext GreenKey() {
  TChromakeyContext c;
  c.chromakey_rgba = 0x0000D21E;  // TColor of (30, 210, 0)
  c.chromakey_yuv[0] = ColorToY(c.chromakey_rgba);
  c.chromakey_yuv[1] = ColorToU(c.chromakey_rgba);
  c.chromakey_yuv[2] = ColorToV(c.chromakey_rgba);
  c.similarity = 0.04;
  c.blend = 0.1f;
  c.min_lum = 16;
  c.max_lum = 240;
  return c;
}

void BM_ApplyChromakeyToBitmap32(benchmark::State& State) {
  TBitmap32 frame(kW, kH);
  FillGreenScreen(frame);
  const TChromakeyContext ctx = GreenKey();
  for (auto _ : State) {
    ApplyChromakeyToBitmap32(frame, ctx);
    benchmark::DoNotOptimize(frame.Bits());
  }
  bench::ReportRate(State, kPixels);
}

void BM_FillChromakeyPlanes_ChromakeyMaskRows(benchmark::State& State) {
  TBitmap32 frame(kW, kH);
  FillGreenScreen(frame);
  const TChromakeyContext ctx = GreenKey();
  TChromakeyPlanes planes;
  for (auto _ : State) {
    FillChromakeyPlanes(frame, planes);
    ChromakeyMaskRows(planes, kW, kH, ctx, 0, 0);
    benchmark::DoNotOptimize(planes.data[3]);
  }
  bench::ReportRate(State, kPixels);
}

// Composes an overlay with alpha over an opaque frame into a separate destination, so that every
// iteration starts from the same pictures.
void Composite(benchmark::State& State, int Mode, int Opacity) {
  TBitmap32 base(kW, kH), top(kW, kH), dest(kW, kH);
  bench::FillPhoto(base);
  bench::FillOverlay(top);
  for (auto _ : State) {
    CompositeBitmap32WithMode(base, top, dest, Mode, Opacity, 0, false);
    benchmark::DoNotOptimize(dest.Bits());
  }
  bench::ReportRate(State, kPixels);
}

void CompositeAgainstQt(benchmark::State& State, int Opacity) {
  TBitmap32 base(kW, kH), top(kW, kH), dest(kW, kH);
  bench::FillPhoto(base);
  bench::FillOverlay(top);
  const QImage qtop = bench::Premultiplied(top);
  const QImage qbase = bench::Premultiplied(base);
  QImage qdest = qbase.copy();
  bench::RunAgainstQt(
      State, kPixels,
      [&] { std::memcpy(qdest.bits(), qbase.constBits(), static_cast<size_t>(qbase.sizeInBytes())); },
      [&] {
        CompositeBitmap32WithMode(base, top, dest, 0, Opacity, 0, false);
        benchmark::DoNotOptimize(dest.Bits());
      },
      [&] { bench::PaintSourceOver(qdest, qtop, Opacity / 255.0); });
}

void BM_Composite_Mode0_Opacity255(benchmark::State& State) { CompositeAgainstQt(State, 255); }
void BM_Composite_Mode0_Opacity128(benchmark::State& State) { CompositeAgainstQt(State, 128); }
void BM_Composite_Mode4(benchmark::State& State) { Composite(State, 4, 255); }
void BM_Composite_Mode11(benchmark::State& State) { Composite(State, 11, 255); }
void BM_Composite_Mode34(benchmark::State& State) { Composite(State, 34, 255); }
// The other per-channel modes with a vector form (soft light, overlay, hard light, ...), by number.
void BM_Composite_ChannelMode(benchmark::State& State) { Composite(State, static_cast<int32_t>(State.range(0)), 255); }

}  // namespace

BENCHMARK(BM_ApplyChromakeyToBitmap32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillChromakeyPlanes_ChromakeyMaskRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_Mode0_Opacity255)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_Mode0_Opacity128)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_Mode4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_Mode11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_ChannelMode)->Arg(3)->Arg(13)->Arg(14)->Arg(15)->Arg(16)->Arg(17)->Arg(18)->Arg(22)->Arg(24)->Arg(27)->Arg(29)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_Mode34)->Unit(benchmark::kMillisecond);
