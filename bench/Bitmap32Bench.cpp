// The raster core on full-HD frames: stretching with the linear resampler and drawing a picture with
// alpha onto a frame. Each benchmark also times Qt doing the same work on premultiplied images and
// reports megapixels per second of the output for both and our figure divided by Qt's ("ratio").
// Qt's smooth scaling of large images spreads over a pool of threads; ours runs on the calling thread
// (frames are already processed on worker threads of their own), so the resize ratio compares one
// core with several.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>

#include "BenchPictures.h"
#include "platform/raster/Bitmap32.h"

namespace {

using bench::FillOverlay;
using bench::FillPhoto;
using bench::Premultiplied;

void Resize(benchmark::State& State, int SrcW, int SrcH, int DstW, int DstH) {
  TBitmap32 src(SrcW, SrcH), dst(DstW, DstH);
  FillPhoto(src);
  src.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  const QImage qsrc = Premultiplied(src);
  QImage scaled;
  bench::RunAgainstQt(
      State, double(DstW) * DstH, [] {},
      [&] {
        dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
        benchmark::DoNotOptimize(dst.Bits());
      },
      [&] {
        scaled = qsrc.scaled(DstW, DstH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
      });
}

void BM_ResizeLinear_1920x1080_to_1280x720(benchmark::State& State) { Resize(State, 1920, 1080, 1280, 720); }
void BM_ResizeLinear_960x540_to_1920x1080(benchmark::State& State) { Resize(State, 960, 540, 1920, 1080); }

void Blend(benchmark::State& State, TCombineMode Mode, uint8_t Master) {
  TBitmap32 src(1920, 1080), dst(1920, 1080);
  FillOverlay(src);
  src.SetDrawMode(dmBlend);
  src.SetCombineMode(Mode);
  src.SetMasterAlpha(Master);
  FillPhoto(dst);
  TBitmap32 frame;
  frame.Assign(dst);
  const QImage qsrc = Premultiplied(src);
  const QImage qframe = Premultiplied(dst);
  QImage qdst = qframe.copy();
  bench::RunAgainstQt(
      State, 1920.0 * 1080.0,
      [&] {
        // Every draw goes onto a fresh opaque frame, as a preview or export frame would be.
        std::memcpy(dst.Bits(), frame.Bits(), static_cast<size_t>(frame.Width()) * frame.Height() * 4);
        std::memcpy(qdst.bits(), qframe.constBits(), static_cast<size_t>(qframe.sizeInBytes()));
      },
      [&] {
        dst.Draw(0, 0, src);
        benchmark::DoNotOptimize(dst.Bits());
      },
      [&] { bench::PaintSourceOver(qdst, qsrc, Master / 255.0); });
}

void BM_DrawBlend_M255(benchmark::State& State) { Blend(State, cmBlend, 255); }
void BM_DrawBlend_M128(benchmark::State& State) { Blend(State, cmBlend, 128); }
void BM_DrawMerge_M255(benchmark::State& State) { Blend(State, cmMerge, 255); }
void BM_DrawMerge_M128(benchmark::State& State) { Blend(State, cmMerge, 128); }

}  // namespace

BENCHMARK(BM_ResizeLinear_1920x1080_to_1280x720)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeLinear_960x540_to_1920x1080)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBlend_M255)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBlend_M128)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMerge_M255)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMerge_M128)->UseManualTime()->Unit(benchmark::kMillisecond);
