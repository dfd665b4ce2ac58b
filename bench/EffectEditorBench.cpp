// The effect settings' cost beside the work they drive, timed in the same run:
// (1) one brightness step on a four-effect chain through the editor's write-back, the host's text
//     comparison and the composing tick at 800 x 450, beside that chain's OnOutputPaint on the same
//     frame ("xPaint", target at most 1.5);
// (2) the levels panel's FrameShow on a 1920 x 1080 frame (histogram, transfers, full redraw) beside
//     the levels tool's map of the same frame ("xMap", target at most 2).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPixmap>
#include <QStackedWidget>

#include "BenchClock.h"
#include "BenchPictures.h"
#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgGIMPLevels/DlgGIMPLevels.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "controls/PosBar.h"
#include "platform/raster/GimpTools.h"

namespace {

// The window's part of a step: the chain's text compared with the clip's, the frame composed again.
class TBenchEditorHost : public IEffectEditorHost {
public:
  TVideoEffectsManager Chain;
  QString Stored;
  TBitmap32 Source, Composed;
  TVideoEffectsManager* HostEffects() override { return &Chain; }
  THistorySPManager* HostHistory() override { return nullptr; }
  void HostSaveManagerEffect() override {
    const QString text = Chain.SaveToString();
    if (text != Stored) Stored = text;
  }
  void HostDoPreview() override {
    Composed.Assign(Source);
    Chain.OnOutputPaint(Composed, false);
  }
  void HostMarkChanged() override {}
  void HostUndoRedoTestEnable() override {}
  int32_t HostClipCount() override { return 1; }
  bool HostClipSelected() override { return true; }
  bool HostOverlayVideoSelected() override { return false; }
  bool HostOverlayVideosPresent() override { return false; }
  QSize HostClipOrigSize() override { return QSize(800, 450); }
  void HostShowStrength(int32_t) override {}
  QImage HostCurrentFrame() override { return QImage(); }
};

void EnsureEffectClasses() {
  TVideoEffectsManager probe;
  if (!probe.CreateEffByType(eftBCSHEffect)) InitEffects();
}

void BM_EffectEditorSliderStep(benchmark::State& State) {
  EnsureEffectClasses();
  TBenchEditorHost host;
  host.Source.SetSize(800, 450);
  bench::FillPhoto(host.Source);
  for (TEffTypes kind : {eftBCSHEffect, eftHSLCorrectEffect, eftLevelsEffect, eftPixelizedEffect}) {
    std::unique_ptr<TImageEffect> e = host.Chain.CreateEffByType(kind);
    e->Enabled = true;
    host.Chain.AddImageEffect(std::move(e));
  }
  host.Stored = host.Chain.SaveToString();
  TFormEditPreset editor(host);
  editor.Reopen();
  TPosbar* brightness = editor.PageControlEffectsParams->findChild<TPosbar*>(QStringLiteral("TrackBarBrightness"));
  if (!brightness) {
    State.SkipWithError("no brightness slider");
    return;
  }
  double stepMs = 0, paintMs = 0;
  int32_t value = 0;
  TBitmap32 frame;
  for (auto _ : State) {
    value = value >= 90 ? -90 : value + 7;
    brightness->SetPosition(value);
    stepMs += BenchThreadCpu([&] { editor.ApplyReaction(); });
    paintMs += BenchThreadCpu([&] {
      frame.Assign(host.Source);
      host.Chain.OnOutputPaint(frame, false);
    });
  }
  State.counters["StepMs"] = stepMs / double(State.iterations());
  State.counters["PaintMs"] = paintMs / double(State.iterations());
  State.counters["xPaint"] = paintMs > 0 ? stepMs / paintMs : 0;
}
BENCHMARK(BM_EffectEditorSliderStep)->Name("EffectEditor/BrightnessStep")->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_EffectEditorLevelsFrameShow(benchmark::State& State) {
  TBitmap32 source;
  source.SetSize(1920, 1080);
  bench::FillPhoto(source);
  const QImage frame = source.ToImage();
  TFormLevels levels;
  levels.resize(520, 360);
  levels.show();
  TGimpLevelsTool32 tool;
  tool.f_Levels.f_low_input[0] = 20;
  tool.f_Levels.f_high_input[0] = 230;
  tool.f_Levels.f_gamma[0] = 1.3;
  TBitmap32 mapped;
  double showMs = 0, mapMs = 0, histMs = 0, grabMs = 0;
  TGimpHistogram32 histogram;
  for (auto _ : State) {
    histMs += BenchThreadCpu([&] { histogram.gimp_histogram_calculate(source); });
    grabMs += BenchThreadCpu([&] { benchmark::DoNotOptimize(levels.grab().cacheKey()); });
    showMs += BenchThreadCpu([&] {
      levels.FrameShow(frame);
      const QPixmap drawn = levels.grab();
      benchmark::DoNotOptimize(drawn.cacheKey());
    });
    mapMs += BenchThreadCpu([&] {
      mapped.Assign(source);
      tool.gimp_levels_tool_map(mapped);
    });
  }
  State.counters["ShowMs"] = showMs / double(State.iterations());
  State.counters["MapMs"] = mapMs / double(State.iterations());
  State.counters["xMap"] = mapMs > 0 ? showMs / mapMs : 0;
  // Parts of the panel's time: the histogram alone and the redraw alone.
  State.counters["HistMs"] = histMs / double(State.iterations());
  State.counters["GrabMs"] = grabMs / double(State.iterations());
}
BENCHMARK(BM_EffectEditorLevelsFrameShow)->Name("EffectEditor/LevelsFrameShow")->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
