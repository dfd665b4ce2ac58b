// A title through the layer engine: the shared two-line Cyrillic title (bold "DejaVu Sans", height
// 150) laid out by a text object, filled by a fill polygon (solid, and a 1920x1080 gradient) and
// stroked by an outline (6 pixels, solid and dashed) into a 1920x1080 frame; one typing step and one
// fit of the title into 1600 x 300. Milliseconds per title.
//
// BM_PlxTitle_EngineVsBare_Solid times, in the same run, the engine's solid path (layout, fill and
// stroke, each with its cache bracket) and the bare vector path of VectorBench (glyph contours, a
// pattern fill and a 6 pixel pattern stroke): "ref_ms" is the bare path, "ratio" engine / bare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "BenchTitle.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Line32.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxGradient.h"
#include "plx/PlxObject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"

namespace {

using TFillBenchClock = std::chrono::steady_clock;

// Left, top, right, bottom: a box 1520 wide and 500 high that lies inside the 1920 x 1080 frame.
// The layout and typing benchmarks share it, so their times are for the same box.
const TFloatRect kFillBenchRect(200, 300, 1720, 800);

double FillBenchSeconds(TFillBenchClock::duration D) { return std::chrono::duration<double>(D).count(); }

// A text, a fill polygon and an outline as a text layer holds them, and the frame they draw into.
struct TPlxTitleScene {
  // The scene owns these three raw pointers: the constructor creates the objects and the
  // destructor releases them through Free.
  TPlxText* Text = nullptr;
  TPlxFillPolygon* Fill = nullptr;
  TPlxStrokePolygon* Stroke = nullptr;
  TBitmap32 Frame;

  TPlxTitleScene() : Frame(bench::kTitleFrameWidth, bench::kTitleFrameHeight) {
    // The engine is brought up before the first Create; the destructor's FinalizePlxEngine is the
    // matching call, so each scene makes one balanced pair.
    InitPlxEngine();
    Text = TPlxText::Create(nullptr);
    Text->SetFont(QStringLiteral("DejaVu Sans"));
    Text->SetStyle(fsBold);
    Text->SetHeight(bench::kTitleCellHeight);
    Text->SetText(bench::TitleLine(0) + QStringLiteral("\n") + bench::TitleLine(1));
    Fill = TPlxFillPolygon::Create(nullptr);
    Fill->SetSolid(0xFFF0E0C0u);
    // Set for every scene although the solid colour is what most benchmarks draw;
    // BM_PlxTitle_FillGradient then only has to switch the mode.
    Fill->Gradient()->SetColors({0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF0000FFu});
    Stroke = TPlxStrokePolygon::Create(nullptr);
    Stroke->SetEnable(true);
    // With the relative width off, the 6 below is in pixels, the same width the bare path passes
    // to TLine32::Draw.
    Stroke->SetPersent(false);
    Stroke->SetWidth(6);
    Stroke->SetSolid(0xFF102030u);
    Frame.SetDrawMode(dmBlend);
    // The frame is cleared here and not between iterations, so each draw blends over the title
    // left by the one before, and the clear is not part of any timing.
    Frame.Clear(0xFF204060u);
  }
  // Objects go in the reverse order of their creation, and the engine is finalized only after the
  // last of them is freed.
  ~TPlxTitleScene() {
    Stroke->Free();
    Fill->Free();
    Text->Free();
    FinalizePlxEngine();
  }
  // A copy would hold the same three pointers, so its destructor would free them a second time and
  // finalize the engine once too often.
  TPlxTitleScene(const TPlxTitleScene&) = delete;
  TPlxTitleScene& operator=(const TPlxTitleScene&) = delete;

  // One place for the fill rule and antialiasing. The engine's layout and the bare path both start
  // from it, so the ratio does not compare polygons of different quality.
  static TPolygon32 EmptyTitle() {
    TPolygon32 polygon;
    polygon.SetFillMode(pfWinding);
    polygon.SetAntialiased(true);
    polygon.SetAntialiasMode(am32times);
    return polygon;
  }
  // Starts from a new empty polygon on each call, so outlines from earlier iterations cannot pile
  // up in it.
  TPolygon32 Layout() const {
    TPolygon32 polygon = EmptyTitle();
    Text->DrawPolygon(polygon, kFillBenchRect);
    return polygon;
  }
};

void BM_PlxTitle_Layout(benchmark::State& State) {
  TPlxTitleScene scene;
  for (auto _ : State) {
    TPolygon32 polygon = scene.Layout();
    benchmark::DoNotOptimize(polygon.Points().data());
  }
}

// Setup and the layout run once, ahead of the loop, so the time covers Draw alone. Draw gets the
// same polygon by non-const reference on every iteration, so a change it made to the points would
// carry over to the next one.
void FillBenchDraw(benchmark::State& State, const std::function<void(TPlxTitleScene&)>& Setup,
                   const std::function<void(TPlxTitleScene&, TPolygon32&)>& Draw) {
  TPlxTitleScene scene;
  Setup(scene);
  TPolygon32 polygon = scene.Layout();
  for (auto _ : State) {
    Draw(scene, polygon);
    benchmark::DoNotOptimize(scene.Frame.Bits());
  }
}

void BM_PlxTitle_FillSolid(benchmark::State& State) {
  FillBenchDraw(State, [](TPlxTitleScene&) {},
                [](TPlxTitleScene& S, TPolygon32& P) { S.Fill->DrawPolygon(&S.Frame, P); });
}

void BM_PlxTitle_FillGradient(benchmark::State& State) {
  // The mode is switched in Setup, before the layout and outside the timed loop.
  FillBenchDraw(State, [](TPlxTitleScene& S) { S.Fill->SetMode(fm_Gradient); },
                [](TPlxTitleScene& S, TPolygon32& P) { S.Fill->DrawPolygon(&S.Frame, P); });
}

void BM_PlxTitle_Stroke6Solid(benchmark::State& State) {
  FillBenchDraw(State, [](TPlxTitleScene&) {},
                [](TPlxTitleScene& S, TPolygon32& P) { S.Stroke->DrawPolygon(&S.Frame, P); });
}

void BM_PlxTitle_Stroke6Dashed(benchmark::State& State) {
  FillBenchDraw(State, [](TPlxTitleScene& S) { S.Stroke->SetStyle(ss_Dash); },
                [](TPlxTitleScene& S, TPolygon32& P) { S.Stroke->DrawPolygon(&S.Frame, P); });
}

void BM_PlxTitle_EngineVsBare_Solid(benchmark::State& State) {
  TPlxTitleScene scene;
  TBitmap32 pattern;
  bench::FillTitlePattern(pattern);
  TBitmapPolygonFiller filler;
  // The filler is given the bitmap's address; pattern is declared before filler and so is
  // destroyed after it.
  filler.SetPattern(&pattern);
  TBitmap32 frame(bench::kTitleFrameWidth, bench::kTitleFrameHeight);
  // The same background colour as the scene's frame, so both paths draw over equal pixels at the
  // start.
  frame.Clear(0xFF204060u);
  TLine32 line(jsRounded, esClosed);
  double engine = 0, bare = 0;
  for (auto _ : State) {
    const auto t0 = TFillBenchClock::now();
    TPolygon32 polygon = scene.Layout();
    scene.Fill->DrawPolygon(&scene.Frame, polygon);
    scene.Stroke->DrawPolygon(&scene.Frame, polygon);
    benchmark::DoNotOptimize(scene.Frame.Bits());
    // One reading ends the engine's interval and starts the bare one. The bare interval includes
    // building its own contours, as the engine's includes its layout.
    const auto t1 = TFillBenchClock::now();
    TPolygon32 title = TPlxTitleScene::EmptyTitle();
    bench::AddTitle(title);
    title.DrawFill(frame, filler);
    for (const TArrayOfFixedPoint& contour : title.Points()) {
      // One line object serves all the contours; SetPoints loads the next contour before each
      // Draw.
      line.SetPoints(contour);
      line.Draw(frame, 6, filler);
    }
    benchmark::DoNotOptimize(frame.Bits());
    const auto t2 = TFillBenchClock::now();
    engine += FillBenchSeconds(t1 - t0);
    bare += FillBenchSeconds(t2 - t1);
    // Only the engine's share is reported as the iteration time; the bare share reaches the output
    // through the counters alone.
    State.SetIterationTime(FillBenchSeconds(t1 - t0));
  }
  // At least 1, so the division below is defined even when no iteration ran. Example: 100
  // iterations with engine = 0.5 s and bare = 0.4 s give ref_ms = 0.4 / 100 * 1000 = 4 and ratio =
  // 1.25.
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(State.iterations(), 1));
  State.counters["ref_ms"] = bare / n * 1000;
  State.counters["ratio"] = engine / std::max(bare, 1e-9);
}

void BM_PlxTitle_TypingStep(benchmark::State& State) {
  TPlxTitleScene scene;
  TFloatRect filter;
  for (auto _ : State) {
    TPolygon32 polygon = TPlxTitleScene::EmptyTitle();
    // The step argument stays at 20, so every iteration repeats one step instead of running
    // through an animation. The filter variable lives outside the loop and is passed again each
    // time.
    scene.Text->DrawPolygon(polygon, kFillBenchRect, 20, filter);
    benchmark::DoNotOptimize(polygon.Points().data());
  }
}

void FitTitle(benchmark::State& State, bool Prop) {
  TPlxTitleScene scene;
  for (auto _ : State) {
    // Height and scale go back to their starting values before each fit, so that no iteration
    // starts from a title already fitted by the one before. Both setters are inside the timed loop
    // and count towards the result.
    scene.Text->SetHeight(bench::kTitleCellHeight);
    scene.Text->SetScale(TFloatPoint(1, 1));
    benchmark::DoNotOptimize(scene.Text->AdaptiveRect(TFloatRect(0, 0, 1600, 300), Prop));
  }
}

void BM_PlxTitle_AdaptiveRect_1600x300(benchmark::State& State) { FitTitle(State, false); }
void BM_PlxTitle_AdaptiveRect_1600x300_Prop(benchmark::State& State) { FitTitle(State, true); }

}  // namespace

BENCHMARK(BM_PlxTitle_Layout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxTitle_FillSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxTitle_FillGradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxTitle_Stroke6Solid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxTitle_Stroke6Dashed)->Unit(benchmark::kMillisecond);
// Manual time is needed here because the loop also runs the bare path; the other benchmarks in
// this file time their whole loop body.
BENCHMARK(BM_PlxTitle_EngineVsBare_Solid)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxTitle_TypingStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxTitle_AdaptiveRect_1600x300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlxTitle_AdaptiveRect_1600x300_Prop)->Unit(benchmark::kMillisecond);
