// The image source's hot paths for video layers, each beside its reference timed in the same
// iterations (taking turns at going first):
//   PushFrame   a 32-bit 1920x1080 frame pushed through VideoFrameChange (row copy with alpha 255)
//               against a plain memcpy of the frame; "ratio" = our MPix/s / memcpy's (target 0.7).
//   MaskedPush  a TBitmap32 frame pushed with the mask cap (the scaled mask already prepared)
//               against the same memcpy (target 0.5).
//   JpegBracket a 4000x3000 JPEG loaded through a 1920x1080 cache bracket against a full-size
//               QImageReader decode of the same file; "ratio" = our ms / the decode's (target 0.6).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <chrono>
#include <cstring>
#include <functional>
#include <utility>

#include "BenchPictures.h"
#include "plx/PlxImage.h"

namespace {

using bench::TClock;
constexpr int kFrameWidth = 1920, kFrameHeight = 1080;

double ImageBenchSeconds(const std::function<void()>& Work) {
  const auto t0 = TClock::now();
  Work();
  return std::chrono::duration<double>(TClock::now() - t0).count();
}

// Runs Ours and Reference once per iteration, taking turns at going first; the iteration's time is
// Ours'. Answers the total seconds of each.
std::pair<double, double> InTurns(benchmark::State& State, const std::function<void()>& Ours,
                                  const std::function<void()>& Reference) {
  double ours = 0, reference = 0;
  bool oursFirst = true;
  for (auto _ : State) {
    double o = 0, r = 0;
    if (oursFirst) {
      o = ImageBenchSeconds(Ours);
      r = ImageBenchSeconds(Reference);
    } else {
      r = ImageBenchSeconds(Reference);
      o = ImageBenchSeconds(Ours);
    }
    oursFirst = !oursFirst;
    ours += o;
    reference += r;
    State.SetIterationTime(o);
  }
  return {ours, reference};
}

// Reports Ours and a plain copy of a frame in megapixels per second, and their ratio.
void RunAgainstCopy(benchmark::State& State, const std::function<void()>& Ours) {
  TBitmap32 src(kFrameWidth, kFrameHeight), dst(kFrameWidth, kFrameHeight);
  bench::FillPhoto(src);
  const size_t bytes = static_cast<size_t>(kFrameWidth) * kFrameHeight * sizeof(TColor32);
  const auto [ours, copy] = InTurns(State, Ours, [&] {
    std::memcpy(dst.Bits(), src.Bits(), bytes);
    benchmark::DoNotOptimize(dst.Bits());
  });
  const double pixels = double(kFrameWidth) * kFrameHeight * static_cast<double>(State.iterations()) / 1e6;
  State.counters["MPix/s"] = pixels / ours;
  State.counters["memcpy_MPix/s"] = pixels / copy;
  State.counters["ratio"] = copy / ours;
}

void BM_PlxImagePushFrame(benchmark::State& State) {
  TPlxImage* image = TPlxImage::Create(nullptr);
  QImage frame(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
  frame.fill(0x00336699u);
  image->VideoFrameChange(frame);  // the bitmap takes the frame's size once
  RunAgainstCopy(State, [&] { image->VideoFrameChange(frame); });
  image->Free();
}

void BM_PlxImageMaskedPush(benchmark::State& State) {
  const QString dir = QDir::tempPath() + QStringLiteral("/plximage-bench/");
  QDir().mkpath(dir);
  QImage mask(kFrameWidth / 2, kFrameHeight / 2, QImage::Format_RGB32);
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) mask.setPixel(x, y, qRgb(0, 0, (x + y) & 0xFF));
  QImageWriter(dir + QStringLiteral("mask.png")).write(mask);
  TPlxImage* image = TPlxImage::Create(nullptr);
  image->SetFileName(dir + QStringLiteral("video.mp4"));
  image->SetIsVideo(true);
  image->SetMaskFileName(dir + QStringLiteral("mask.png"));
  image->SetMaskApply(true);
  TBitmap32 frame(kFrameWidth, kFrameHeight);
  bench::FillPhoto(frame);
  image->VideoFrameChange(frame);  // prepares the scaled mask
  RunAgainstCopy(State, [&] { image->VideoFrameChange(frame); });
  image->Free();
  QDir(dir).removeRecursively();
}

void BM_PlxImageJpegBracket(benchmark::State& State) {
  const QString dir = QDir::tempPath() + QStringLiteral("/plximage-bench-jpeg/");
  QDir().mkpath(dir);
  const QString file = dir + QStringLiteral("photo.jpg");
  bench::WritePhotoJpeg(file, 4000, 3000);
  TPlxImage* image = TPlxImage::Create(nullptr);
  image->SetFileName(file);
  TBitmap32 surface(kFrameWidth, kFrameHeight);
  const auto [ours, full] = InTurns(
      State,
      [&] {
        image->BeginCache(&surface, surface.BoundsRect());
        benchmark::DoNotOptimize(image->Bitmap()->Bits());
        image->EndCache();
      },
      [&] { bench::DecodeFullSize(file); });
  bench::ReportAgainstFullDecode(State, ours, full);
  image->Free();
  QDir(dir).removeRecursively();
}

}  // namespace

BENCHMARK(BM_PlxImagePushFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxImageMaskedPush)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxImageJpegBracket)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
