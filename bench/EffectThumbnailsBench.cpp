// The effects page's thumbnails: one pass of the shipped preset catalogue on a 320 x 180 source
// through the thumbnail worker, which fits each picture into its 121 x 72 cell and the cell into the
// grid's picture area, and its posted commits, which store it in a grid set up as the page's, beside
// the same chains rendered and fitted in a plain loop in the same run. Reports "xPlain" (the pass's
// time over the loop's; target within 1.2) and "StallMs", the longest gap of a 1 ms timer on the
// user-interface thread during the pass (target at most 16), with "StallCpuMs", that thread's
// processor time within the gap (the rest is the scheduler on a busy machine), and "CpuGapMs", the
// most processor time of any gap.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "BenchStallMeter.h"
#include "engine/effects/EffectsPresetPreviewGen.h"
#include "engine/effects/EffectsManager.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"

namespace {

constexpr int32_t kCellW = 121, kCellH = 72;

std::vector<QString> ShippedPresets() {
  std::vector<QString> files;
  QDirIterator it(TVideoEffectsManager::PresetsFolder(), {QStringLiteral("*.eff")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files.push_back(it.next());
  std::sort(files.begin(), files.end());
  return files;
}

std::shared_ptr<TBitmap32> Source() {
  auto s = std::make_shared<TBitmap32>();
  s->SetSize(320, 180);
  for (int32_t y = 0; y < 180; ++y)
    for (int32_t x = 0; x < 320; ++x) s->SetPixel(x, y, Color32(x * 255 / 320, y * 255 / 180, (x + y) & 0xFF));
  return s;
}

void BM_EffectThumbnailsPass(benchmark::State& State) {
  if (!FindEffectKind(eftGrayScaleEffect)) InitEffects();
  // The catalogue and the effects' textures beside the program.
  const QString savedAppPath = AppPath;
  AppPath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  struct TRestore {
    const QString& Saved;
    ~TRestore() { AppPath = Saved; }
  } restore{savedAppPath};
  const std::vector<QString> files = ShippedPresets();
  if (files.empty()) {
    State.SkipWithError("no shipped presets beside the program");
    return;
  }
  const std::shared_ptr<TBitmap32> source = Source();
  // The page's grid: its cells, the caption line and background.
  TImageEnMView grid;
  grid.SetThumbWidth(kCellW - 1);
  grid.SetThumbHeight(kCellH + 18);
  grid.SetShowText(true);
  grid.SetBackground(0x261F1B);
  const TRect area = grid.PictureArea(0, 0);
  const TColor back = grid.Background();
  const auto fit = [area, back](TBitmap32& Picture) {
    FitPresetThumbnail(Picture, kCellW, kCellH, back, area.Width(), area.Height());
  };
  double passMs = 0, plainMs = 0, stallMs = 0, stallCpuMs = 0, cpuGapMs = 0;
  uint64_t generation = 0;
  QObject context;
  for (auto _ : State) {
    // The plain loop: each chain read, rendered and fitted.
    QElapsedTimer plain;
    plain.start();
    for (const QString& f : files) {
      TVideoEffectsManager chain;
      if (!ReadEffectPresetFile(chain, f)) continue;
      TBitmap32 copy, img;
      copy.Assign(*source);
      chain.GetPreview(&copy, &img, copy.Width(), copy.Height());
      fit(img);
    }
    plainMs += double(plain.nsecsElapsed()) / 1e6;

    // The worker's pass, its commits run by the event loop, a 1 ms timer measuring the stalls.
    bool ended = false;
    ++generation;
    grid.Clear();
    std::vector<TPresetPassEntry> entries;
    for (size_t i = 0; i < files.size(); ++i) entries.push_back({grid.ImageId(grid.AppendImage()), files[i]});
    TUpdaterCurrPresetPage worker(
        &context, [&grid](uint64_t, uint64_t Id, std::shared_ptr<TBitmap32> P) {
          if (P && !P->Empty()) grid.SetImage(grid.IndexOfId(Id), *P);
        },
        [&ended](uint64_t) { ended = true; });
    QElapsedTimer pass;
    pass.start();
    TBenchStallMeter stalls;
    worker.NewPass(generation, source, std::move(entries), fit);
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    passMs += double(pass.nsecsElapsed()) / 1e6;
    stalls.Stop();
    if (stalls.LongestMs() > stallMs) {
      stallMs = stalls.LongestMs();
      stallCpuMs = stalls.LongestCpuMs();
    }
    cpuGapMs = std::max(cpuGapMs, stalls.MostCpuMs());
    worker.Stop();
  }
  State.counters["xPlain"] = plainMs > 0 ? passMs / plainMs : 0;
  State.counters["StallMs"] = stallMs;
  State.counters["StallCpuMs"] = stallCpuMs;
  State.counters["CpuGapMs"] = cpuGapMs;
  State.counters["Presets"] = double(files.size());
}
BENCHMARK(BM_EffectThumbnailsPass)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
