// Vector drawing of a title: the glyph contours of a two-line Cyrillic title at cell height 150, the
// title filled into a 1920x1080 frame with a colour and with a 1920x1080 pattern (non-zero rule,
// antialiased), and every contour stroked 6 pixels wide with the pattern; an ellipse over most of the
// frame filled with a colour and with the pattern. Milliseconds per draw.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchTitle.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Line32.h"
#include "platform/raster/Polygon32.h"

namespace {

using bench::AddTitle;
constexpr int kVectorWidth = bench::kTitleFrameWidth, kVectorHeight = bench::kTitleFrameHeight;

TPolygon32 Title() {
  TPolygon32 polygon;
  polygon.SetFillMode(pfWinding);
  polygon.SetAntialiased(true);
  polygon.SetAntialiasMode(am32times);
  AddTitle(polygon);
  return polygon;
}

void BM_GlyphContours_TwoLineCyrillicTitle_Height150(benchmark::State& State) {
  for (auto _ : State) {
    TPolygon32 polygon;
    AddTitle(polygon);
    benchmark::DoNotOptimize(polygon.Points().data());
  }
}

// The title, a 1920x1080 pattern and its filler, and a frame cleared to Background.
struct TScene {
  TPolygon32 Title = ::Title();
  TBitmap32 Pattern;
  TBitmapPolygonFiller Filler;
  TBitmap32 Frame;
  explicit TScene(TColor32 Background) : Frame(kVectorWidth, kVectorHeight) {
    bench::FillTitlePattern(Pattern);
    Filler.SetPattern(&Pattern);
    Frame.Clear(Background);
  }
};

void FillTitle(benchmark::State& State, bool WithPattern) {
  TScene scene(0xFF204060);
  for (auto _ : State) {
    if (WithPattern) scene.Title.DrawFill(scene.Frame, scene.Filler);
    else scene.Title.DrawFill(scene.Frame, 0xFFF0E0C0);
    benchmark::DoNotOptimize(scene.Frame.Bits());
  }
}

void BM_FillTitle_Colour_1920x1080(benchmark::State& State) { FillTitle(State, false); }
void BM_FillTitle_Pattern_1920x1080(benchmark::State& State) { FillTitle(State, true); }

// An antialiased ellipse over most of the frame filled with a half-transparent colour or with the
// pattern: the fill's coverage-to-colour loop over two megapixels of cover.
void FillEllipse(benchmark::State& State, bool WithPattern) {
  TScene scene(0xFF204060);
  TPolygon32 ellipse;
  ellipse.SetAntialiased(true);
  for (int k = 0; k < 720; ++k) {
    const double t = k * 3.14159265358979323846 / 360;
    ellipse.Add(TFixedPoint(static_cast<TFixed>((960 + 950 * std::cos(t)) * 65536), static_cast<TFixed>((540 + 530 * std::sin(t)) * 65536)));
  }
  for (auto _ : State) {
    if (WithPattern) ellipse.DrawFill(scene.Frame, scene.Filler);
    else ellipse.DrawFill(scene.Frame, 0x80F0E0C0);
    benchmark::DoNotOptimize(scene.Frame.Bits());
  }
}

void BM_FillEllipse_Colour_1920x1080(benchmark::State& State) { FillEllipse(State, false); }
void BM_FillEllipse_Pattern_1920x1080(benchmark::State& State) { FillEllipse(State, true); }

void BM_StrokeTitle_6px_Solid_1920x1080(benchmark::State& State) {
  TScene scene(0);
  TLine32 line(jsRounded, esClosed);
  for (auto _ : State) {
    for (const TArrayOfFixedPoint& contour : scene.Title.Points()) {
      line.SetPoints(contour);
      line.Draw(scene.Frame, 6, scene.Filler);
    }
    benchmark::DoNotOptimize(scene.Frame.Bits());
  }
}

}  // namespace

BENCHMARK(BM_GlyphContours_TwoLineCyrillicTitle_Height150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTitle_Colour_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTitle_Pattern_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEllipse_Colour_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEllipse_Pattern_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeTitle_6px_Solid_1920x1080)->Unit(benchmark::kMillisecond);
