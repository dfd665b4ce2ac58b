// One composition tick of the clip's colour-curves preview: a 1920 x 1080 video frame cut to a
// multiple of 8, turned to its display aspect, cropped, run through a chain holding a bent curves
// effect and fitted into an 800 x 450 page; beside the essential work of the tick timed in the same
// run: the curves tool mapping the frame and the frame resized into the page. "xEssential" is the
// tick's time over the essential work's (the figure: at most 1.5).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "BenchClock.h"
#include "BenchPictures.h"
#include "platform/raster/Bitmap32.h"
#include "Dialogs/DlgCurvesEx/DlgCurvesEx.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "foundation/UtilsBitmap.h"
#include "platform/raster/GimpTools.h"

namespace {

// A value curve pulled down in the middle.
void BendCurves(TCurves& C) {
  C.points[0][8][0] = 128;
  C.points[0][8][1] = 60;
  CurvesCalculateCurve(C, 0);
}

void BM_CurvesDialog_PreviewTick(benchmark::State& State) {
  TBitmap32 Frame(1920, 1080);
  bench::FillPhoto(Frame);
  TVideoEffectsManager Chain;
  auto Curves = std::make_unique<TCurvesEffect>();
  BendCurves(Curves->FCurves);
  Curves->Enabled = true;
  Curves->SetVideoEffectsManager(&Chain);
  TCurves Bent = Curves->FCurves;
  Chain.AddImageEffect(std::move(Curves));
  Chain.ForcedPaintCurve = true;
  Chain.Prepare(TPoint(1920, 1080));
  TCurvesExComposeInput In;
  In.Video = true;
  In.Position.Tp = 1;
  In.Ratio = TPoint(16, 9);
  In.OrigSize = TPoint(1920, 1080);
  In.FormatWidth = 800;
  TGimpCurvesTool32 Tool;
  Tool.f_curves = Bent;
  TBitmap32 Picture, Essential, Page;
  {
    // The tick must show the bent curve, or there is nothing to time.
    TBitmap32 Plain;
    Picture.Assign(Frame);
    CurvesExCompose(Picture, In, &Chain, Page);
    Picture.Assign(Frame);
    CurvesExCompose(Picture, In, nullptr, Plain);
    if (Page.Empty() || Page.Width() != 800 || Page.Height() != 450 ||
        std::memcmp(Page.Bits(), Plain.Bits(), size_t(800) * 450 * sizeof(TColor32)) == 0) {
      State.SkipWithError("the preview tick does not paint the curves into an 800 x 450 page");
      return;
    }
  }
  double Ours = 0, Reference = 0;
  for (auto _ : State) {
    Picture.Assign(Frame);
    Essential.Assign(Frame);
    // The thread's own processor time: other programs on a busy machine do not count.
    const double t0 = BenchThreadCpuMs();
    CurvesExCompose(Picture, In, &Chain, Page);
    const double t1 = BenchThreadCpuMs();
    Tool.gimp_curves_tool_map(Essential);
    ResizeBitmap32(&Essential, 800, 450, false);
    const double t2 = BenchThreadCpuMs();
    benchmark::DoNotOptimize(Page.Bits());
    benchmark::DoNotOptimize(Essential.Bits());
    Ours += t1 - t0;
    Reference += t2 - t1;
    State.SetIterationTime((t1 - t0) / 1000);
  }
  const double n = double(State.iterations());
  State.counters["ms"] = Ours / n;
  State.counters["essential_ms"] = Reference / n;
  State.counters["xEssential"] = Reference > 0 ? Ours / Reference : 0;
}

}  // namespace

BENCHMARK(BM_CurvesDialog_PreviewTick)->UseManualTime()->Unit(benchmark::kMillisecond);
