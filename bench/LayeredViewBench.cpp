// A full repaint of the crop window's preview: a 1920 x 1080 picture shown at 960 x 540 with the
// crop band over it (the darkened bands, the stippled frame, the handles), composed in the view's
// buffer and drawn onto a surface, beside QPainter::drawImage of the same picture at that scale
// (nearest), timed in the same run ("ratio"). It runs on every pointer move of a band drag.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "BenchPictures.h"
#include "controls/vx_BitmapLayer.h"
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

}  // namespace

BENCHMARK(BM_LayeredView_CropBandRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);
