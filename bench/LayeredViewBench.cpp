// A full repaint of the crop window's preview: a 1920 x 1080 picture shown at 960 x 540 with the
// crop band over it (the darkened bands, the stippled frame, the handles), composed in the view's
// buffer and drawn onto a surface, beside QPainter::drawImage of the same picture at that scale
// (nearest), timed in the same run ("ratio"). It runs on every pointer move of a band drag.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "BenchPictures.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/RubberbandLayer.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

void BM_LayeredView_CropBandRepaint(benchmark::State& State) {
  TImage32 View;
  View.resize(960, 540);
  View.SetScaleMode(smScale);
  View.SetScale(0.5f);
  View.SetBitmapAlign(baCenter);
  View.Bitmap().SetSize(1920, 1080);
  bench::FillPhoto(View.Bitmap());
  View.Bitmap().SetDrawMode(dmOpaque);
  View.Bitmap().SetResampler(TResampler(TResamplerClass::TNearestResampler));
  auto* Band = new TVxRubberbandLayer(&View.Layers());
  Band->SetCropMode(true);
  Band->SetScaled(true);
  Band->SetFrameStipple({0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000});
  Band->SetFrameStippleStep(0.4f);
  Band->SetHandleSize(4);
  Band->SetLocation(TFloatRect(320, 180, 1600, 900));
  const QImage Source = View.Bitmap().ToImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage Surface(960, 540, QImage::Format_ARGB32_Premultiplied);
  bench::RunAgainstQt(
      State, 960.0 * 540.0, [] {},
      [&] {
        // The view's own repaint.
        QPainter P(&Surface);
        View.PaintTo(P);
      },
      [&] {
        QPainter P(&Surface);
        P.setRenderHint(QPainter::SmoothPixmapTransform, false);
        P.drawImage(QRectF(0, 0, 960, 540), Source);
      });
}

// The pan-and-zoom editor's two views on a pointer move: both 1920 x 1080 frames at 640 x 360 with
// their rectangles (darkened outside, frame, handles) and the end view's dotted path with its dot
// and arrow, beside QPainter::drawImage of the same two pictures at that scale (nearest).
void BM_LayeredView_PanZoomViewsRepaint(benchmark::State& State) {
  TImage32 Start, End;
  TPanZoomRubLayer* Layers[2] = {nullptr, nullptr};
  int32_t I = 0;
  for (TImage32* View : {&Start, &End}) {
    View->resize(640, 360);
    View->SetScaleMode(smScale);
    View->SetScale(1.0f / 3);
    View->SetBitmapAlign(baCenter);
    View->Bitmap().SetSize(1920, 1080);
    bench::FillPhoto(View->Bitmap());
    View->Bitmap().SetDrawMode(dmOpaque);
    View->Bitmap().SetResampler(TResampler(TResamplerClass::TNearestResampler));
    auto* L = new TPanZoomRubLayer(&View->Layers());
    L->SetScaled(true);
    L->SetProportional(true);
    Layers[I++] = L;
  }
  Layers[0]->SetLocation(TFloatRect(0, 0, 1920, 1080));
  Layers[1]->SetLocation(TFloatRect(960, 540, 1600, 900));
  TBitmap32 Dot(12, 12), Arrow(12, 12);
  Dot.Clear(0xFF5EE030);
  Arrow.Clear(0xFF5EE030);
  Layers[1]->SetMarkerBitmap1(Dot);
  Layers[1]->SetMarkerBitmap2(Arrow);
  Layers[1]->SetStartLayer(Layers[0]);
  const QImage Source = Start.Bitmap().ToImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage Surface(1280, 360, QImage::Format_ARGB32_Premultiplied);
  TBitmap32 Buffer;
  float Shift = 0;
  bench::RunAgainstQt(
      State, 2 * 640.0 * 360.0, [] {},
      [&] {
        // The pointer moved: the start rectangle takes a new place, both views repaint.
        Shift = Shift > 200 ? 0 : Shift + 4;
        Layers[0]->SetLocation(TFloatRect(Shift, 0, 1280 + Shift, 720));
        QPainter P(&Surface);
        Start.PaintToBuffer(Buffer);
        Buffer.DrawTo(P, 0, 0);
        End.PaintToBuffer(Buffer);
        Buffer.DrawTo(P, 640, 0);
      },
      [&] {
        QPainter P(&Surface);
        P.setRenderHint(QPainter::SmoothPixmapTransform, false);
        P.drawImage(QRectF(0, 0, 640, 360), Source);
        P.drawImage(QRectF(640, 0, 640, 360), Source);
      });
}

}  // namespace

BENCHMARK(BM_LayeredView_CropBandRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayeredView_PanZoomViewsRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);
