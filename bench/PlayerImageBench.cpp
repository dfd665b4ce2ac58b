// The image player's frame processing of a 1920 x 1080 photo with colour correction and one
// censorship area at 1080 lines: FastResetBitmap and the display copy, once per iteration.
// Counters: frames per second and the ratio of one frame's time to a plain 1080p frame copy timed in
// the same run. Target: at least 25 frames per second.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <chrono>

#include "Units/effects/Censorship.h"
#include "Units/effects/VlmQtEffects.h"
#include "Units/media/vxFFMpegOld.h"
#include "Units/project/SplicerClass.h"

namespace {

double PlayerImageBenchCopyMs() {
  QImage Source(1920, 1080, QImage::Format_RGB32);
  Source.fill(0xFF336699u);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    QImage Copy = Source.copy();
    benchmark::DoNotOptimize(Copy.constBits());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 20;
}

void BM_PlayerImageFrame(benchmark::State& State) {
  QTemporaryDir Dir;
  QImage Picture(1920, 1080, QImage::Format_RGB32);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) Picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
  const QString Path = Dir.filePath(QStringLiteral("photo.png"));
  Picture.save(Path);
  TVideoItemPhoto Item;
  TVlmQtEffects E;
  E.GrayscaleMode = true;
  Item.EffectsQtData = E.SaveToString();
  Item.FCensors = std::make_unique<TCensors>();
  Item.FCensors->GetCensorArea(Item.FCensors->AddCensorshipAt(0))->GetCensorKeyPoint(0)->Rect =
      TFloatRect(0.3f, 0.3f, 0.6f, 0.6f);
  TPlayerImage P;
  P.SetFilterHeight(1080);
  if (!P.Open(Path, &Item, nullptr, nullptr, true, 0, 0)) {
    State.SkipWithError("the photo did not open");
    return;
  }
  int64_t Frames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : State) {
    P.RefrCurrentFrame();
    QImage F = P.CurrentFrame();
    benchmark::DoNotOptimize(F.constBits());
    ++Frames;
  }
  const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const double FrameMs = Frames > 0 ? Ms / Frames : 0;
  const double CopyMs = PlayerImageBenchCopyMs();
  State.counters["fps"] = FrameMs > 0 ? 1000.0 / FrameMs : 0;
  State.counters["frame_ms"] = FrameMs;
  State.counters["copy_ms"] = CopyMs;
  State.counters["ratio_to_copy"] = CopyMs > 0 ? FrameMs / CopyMs : 0;
}
BENCHMARK(BM_PlayerImageFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
