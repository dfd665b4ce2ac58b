// The layer kinds against bare raster work on the same outline or picture, timed in the same run
// ("ratio" is the subject's time over the reference's):
// - a level-2 redraw of a 1920 x 1080 text layer of three lines with its outline on, against a bare
//   fill of its outline, a bare stroke of its contours and one Transform, all into bitmaps of the
//   same size;
// - a level-2 redraw of a rounded rectangle with a gradient fill, against a bare pattern fill of its
//   outline with the fill's pattern as the layer fills with it (in the layer bitmap's draw mode);
// - a new 1920 x 1080 video frame on a 960 x 540 picture layer, against one stretched
//   TBitmap32::Draw and one Transform.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Line32.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxUtils.h"

namespace {

using TKindsBenchClock = std::chrono::steady_clock;

double KindsBenchSeconds(const std::function<void()>& Op) {
  const auto t0 = TKindsBenchClock::now();
  Op();
  return std::chrono::duration<double>(TKindsBenchClock::now() - t0).count();
}

void KindsBenchCompare(benchmark::State& State, const std::function<void()>& Reference,
                       const std::function<void()>& Subject) {
  double reference = 0, subject = 0;
  for (auto _ : State) {
    reference += KindsBenchSeconds(Reference);
    const double s = KindsBenchSeconds(Subject);
    subject += s;
    State.SetIterationTime(s);
  }
  State.counters["ratio"] = subject / reference;
}

void KindsBenchRedraw(TPlxLayer* Layer) {
  Layer->BeginUpdate();
  Layer->EndUpdate(2);
}

// The transform that maps a bitmap of the layer's size onto its unturned buffer.
TAffineTransformation KindsBenchMap(const TPlxLayerBitmap& Layer) {
  const TFloatRect bp = Layer.BoundPosition();
  auto corner = [&](int I) {
    const TFloatPoint c = Layer.GetCornerPosition(I);
    return TFloatPoint(c.X - bp.Left, c.Y - bp.Top);
  };
  TAffineTransformation t;
  t.MapRect(TFloatRect(0, 0, static_cast<float>(Layer.Bitmap()->Width()), static_cast<float>(Layer.Bitmap()->Height())),
            corner(0), corner(2), corner(6));
  return t;
}

void BM_LayerTextRedraw(benchmark::State& State) {
  InitPlxEngine();
  auto* layer = TPlxLayerText::Create(nullptr);
  layer->Text()->SetFont(QStringLiteral("DejaVu Sans"));
  layer->Text()->SetText(QStringLiteral("The first line of a title\nand a second one\nthe third line"));
  layer->SetPosition(TFloatRect(0, 0, 1920, 1080));
  layer->Stroke()->SetEnable(true);
  layer->Fill()->SetSolid(0xFFF0E0C0u);
  KindsBenchRedraw(layer);
  TPolygon32 outline;
  outline.Assign(*layer->Polygon());
  double pen = 0, dash = 0, gap = 0;
  layer->Stroke()->GetPen(pen, dash, gap);
  TBitmap32 fill(layer->Bitmap()->Width(), layer->Bitmap()->Height());
  TBitmap32 stroke(fill.Width(), fill.Height());
  TBitmap32 buffer(layer->Buffer()->Width(), layer->Buffer()->Height());
  const TAffineTransformation t = KindsBenchMap(*layer);
  std::vector<TLine32> lines;
  for (const auto& contour : outline.Points()) {
    lines.emplace_back(jsMitered, esClosed);
    lines.back().SetPoints(contour);
  }
  KindsBenchCompare(
      State,
      [&] {
        fill.Clear(0);
        outline.DrawFill(fill, 0xFFF0E0C0u);
        stroke.Clear(0);
        for (const TLine32& line : lines) line.Draw(stroke, pen, 0xFF7F0000u);
        fill.Draw(0, 0, stroke);
        buffer.Clear(0);
        Transform(buffer, fill, t);
      },
      [&] { KindsBenchRedraw(layer); });
  layer->Free();
}

void BM_LayerRoundRectGradient(benchmark::State& State) {
  InitPlxEngine();
  auto* layer = TPlxLayerShapeRect::Create(nullptr);
  layer->SetPosition(TFloatRect(0, 0, 1920, 1080));
  layer->Fill()->SetMode(fm_Gradient);
  layer->Fill()->Gradient()->SetColors({0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF0000FFu});
  KindsBenchRedraw(layer);
  TPolygon32 outline;
  outline.Assign(*layer->AdaptivePolygon());
  TBitmap32 pattern(layer->Bitmap()->Width(), layer->Bitmap()->Height());
  layer->Fill()->Draw(&pattern);
  // The fill's rendering takes the draw mode of the bitmap it is made for: a blended pattern, not a
  // copied one.
  PlxCopyDrawMode(&pattern, layer->Bitmap());
  TBitmapPolygonFiller filler;
  filler.SetPattern(&pattern);
  TBitmap32 target(pattern.Width(), pattern.Height());
  KindsBenchCompare(
      State,
      [&] {
        target.Clear(0);
        outline.DrawFill(target, filler);
      },
      [&] { KindsBenchRedraw(layer); });
  layer->Free();
}

void BM_LayerVideoFrame(benchmark::State& State) {
  InitPlxEngine();
  auto* layer = TPlxLayerImage::Create(nullptr);
  layer->SetProp(false);
  layer->SetPosition(TFloatRect(0, 0, 960, 540));
  layer->Image()->SetIsVideo(true);
  TBitmap32 frame(1920, 1080);
  TPlxRandom random;
  for (int64_t i = 0; i < int64_t{1920} * 1080; ++i) frame.Bits()[i] = random.Next() | 0xFF000000u;
  layer->Image()->VideoFrameChange(frame);
  TBitmap32 bitmap(layer->Bitmap()->Width(), layer->Bitmap()->Height());
  PlxCopyResampler(&bitmap, layer->Bitmap());
  TBitmap32 buffer(layer->Buffer()->Width(), layer->Buffer()->Height());
  const TAffineTransformation t = KindsBenchMap(*layer);
  KindsBenchCompare(
      State,
      [&] {
        bitmap.Clear(0);
        bitmap.Draw(bitmap.BoundsRect(), frame.BoundsRect(), frame);
        buffer.Clear(0);
        Transform(buffer, bitmap, t);
      },
      [&] { layer->ImageChanged(); });
  layer->Free();
}

}  // namespace

BENCHMARK(BM_LayerTextRedraw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerRoundRectGradient)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerVideoFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
