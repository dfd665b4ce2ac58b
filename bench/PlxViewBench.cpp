// A title slide repaints its whole document on every animated frame of preview and export. A
// 1920 x 1080 document with ten layers whose buffers are current: TPlxView::Paint(pf_Bitmap) against
// the same work done bare (clear, the page background and each layer buffer drawn with
// TBitmap32::Draw at its rectangle), and Flush onto a painter against a bare copy of the buffer
// drawn with DrawTo. Reference and subject alternate in the same run; "ratio" is the subject's time
// over the reference's.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"

namespace {

using TViewBenchClock = std::chrono::steady_clock;

double ViewBenchSeconds(const std::function<void()>& Op) {
  const auto t0 = TViewBenchClock::now();
  Op();
  return std::chrono::duration<double>(TViewBenchClock::now() - t0).count();
}

void ViewBenchCompare(benchmark::State& State, const std::function<void()>& Reference,
                      const std::function<void()>& Subject) {
  double reference = 0, subject = 0;
  bool subjectFirst = false;
  for (auto _ : State) {
    // The two take turns at going first, so that neither always finds the caches as the other left
    // them.
    double s = 0;
    if (subjectFirst) s = ViewBenchSeconds(Subject);
    reference += ViewBenchSeconds(Reference);
    if (!subjectFirst) s = ViewBenchSeconds(Subject);
    subjectFirst = !subjectFirst;
    subject += s;
    State.SetIterationTime(s);
  }
  State.counters["MPix/s"] = 1920.0 * 1080 * static_cast<double>(State.iterations()) / subject / 1e6;
  State.counters["ratio"] = subject / reference;
}

// Draws frames onto a painter of a 1920 x 1080 image.
class TViewBenchCanvas : public TPlxViewCanvas {
public:
  TViewBenchCanvas() : Image(1920, 1080, QImage::Format_ARGB32_Premultiplied), Painter(&Image) {}
  void DrawFrame(const TBitmap32& Frame) override { Frame.DrawTo(Painter, 0, 0); }
  QImage Image;
  QPainter Painter;
};

// The document: one 1920 x 1080 page with a coloured background and ten layers, shown at scale 1.
struct TViewBenchDocument {
  TPlxView* View = nullptr;
  TPlxPage* Page = nullptr;
  std::vector<TPlxLayerBitmap*> Layers;

  TViewBenchDocument() {
    View = TPlxView::Create(nullptr);
    View->Format()->SetSize(TFloatPoint(1920, 1080));
    View->Empty();
    View->SetViewMode(vm_Custom);
    Page = View->GetActivePage();
    Page->Fill()->SetSolid(0xFF204060u);
    for (int i = 0; i < 10; ++i) {
      auto* layer = TPlxLayerBitmap::Create(Page);
      const float x = 60.0f + 170.0f * i, y = 80.0f + 80.0f * i;
      layer->SetLocation(TFloatRect(x, y, x + 400, y + 240));
      Layers.push_back(layer);
    }
    View->Resize(1920, 1080);
  }
  ~TViewBenchDocument() { View->Free(); }
  TViewBenchDocument(const TViewBenchDocument&) = delete;
  TViewBenchDocument& operator=(const TViewBenchDocument&) = delete;
};

TRect ViewBenchRect(const TFloatRect& R) { return PlxRoundRect(R); }

void BM_ViewPaint(benchmark::State& State) {
  TViewBenchDocument doc;
  TBitmap32 target(1920, 1080);
  TBitmap32 bare(1920, 1080);
  PlxCopyResampler(&bare, doc.View->Buffer());
  TFloatRect p = doc.Page->Position();
  TPlxGraphic2::LocalPosition(p);
  const TRect pageRect = ViewBenchRect(doc.Page->ViewToScreen(p, false));
  std::vector<TRect> layerRects;
  for (TPlxLayerBitmap* layer : doc.Layers) layerRects.push_back(ViewBenchRect(layer->ViewToScreen(layer->BoundPosition(), false)));
  ViewBenchCompare(
      State,
      [&] {
        bare.Clear(0xFF000000u);
        bare.Draw(pageRect, doc.Page->Bitmap()->BoundsRect(), *doc.Page->Bitmap());
        for (size_t i = 0; i < doc.Layers.size(); ++i)
          bare.Draw(layerRects[i], doc.Layers[i]->Buffer()->BoundsRect(), *doc.Layers[i]->Buffer());
      },
      [&] { doc.View->Paint(&target, pf_Bitmap); });
}

void BM_ViewFlush(benchmark::State& State) {
  TViewBenchDocument doc;
  TViewBenchCanvas canvas;
  doc.View->Canvas = &canvas;
  TBitmap32 copy;
  ViewBenchCompare(
      State,
      [&] {
        copy.Assign(*doc.View->Buffer());
        copy.DrawTo(canvas.Painter, 0, 0);
      },
      [&] { doc.View->Flush(); });
  doc.View->Canvas = nullptr;
}

}  // namespace

BENCHMARK(BM_ViewPaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFlush)->UseManualTime()->Unit(benchmark::kMillisecond);
