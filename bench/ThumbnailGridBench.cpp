// The thumbnail grid: scrolling a large list and making thumbnails of full-HD photos.
//
// Grid/Scroll10000: 10,000 items with set 140 x 104 thumbnails, soft shadow and a multi-selection in
// a 1280 x 800 view; each iteration scrolls a third of a page and renders the view into a QImage
// (CPU time per iteration).
// Grid/Thumbnails100/threads: 100 generated 1920 x 1080 JPEGs in 160 x 120 cells, all requested at
// once; wall time until the last thumbnail was handled on the UI thread, and "ratio" against a plain
// QImageReader loop (scaled decoding to the same fitted size, then ARGB32) timed in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <random>

#include "controls/ImageEnMView.h"

namespace {

void BM_GridScroll10000(benchmark::State& State) {
  TImageEnMView grid;
  grid.resize(1280, 800);
  grid.SetThumbWidth(140);
  grid.SetThumbHeight(104);
  grid.SetHorizBorder(12);
  grid.SetVertBorder(12);
  grid.SetShowText(false);
  grid.SetEnableSoftShadow(true);
  grid.SetEnableMultiSelect(true);
  grid.show();
  QImage thumb(140, 104, QImage::Format_ARGB32_Premultiplied);
  thumb.fill(qRgb(90, 140, 200));
  grid.LockPaint();
  for (int i = 0; i < 10000; ++i) {
    grid.AppendImage();
    grid.SetImage(i, thumb);
  }
  for (int i = 0; i < 10000; i += 7) grid.SelectImage(i, true);
  grid.UnlockPaint();
  QImage view(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const int step = std::max(grid.viewport()->height() / 3, 1);
  for (auto _ : State) {
    int y = grid.ViewY() + step;
    if (y >= grid.MaxViewY()) y = 0;
    grid.SetViewY(y);
    QPainter painter(&view);
    grid.PaintView(painter, view.rect());
    benchmark::DoNotOptimize(view.constBits());
  }
}
BENCHMARK(BM_GridScroll10000)->Name("Grid/Scroll10000")->Unit(benchmark::kMillisecond);

// 100 full-HD photos with some detail, made once per run.
const QStringList& Photos() {
  static QTemporaryDir dir;
  static QStringList files = [] {
    QStringList result;
    std::mt19937 random(3);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int i = 0; i < 100; ++i) {
      for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
          line[x] = qRgb((x + i * 7) & 0xFF, (y * 2 + i) & 0xFF, static_cast<int>(random() & 0x3F) + 96);
      }
      const QString file = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
      image.save(file, "JPEG", 90);
      result << file;
    }
    return result;
  }();
  return files;
}

void BM_GridThumbnails100(benchmark::State& State) {
  const QStringList& files = Photos();
  double ours = 0, reference = 0;
  for (auto _ : State) {
    QElapsedTimer timer;
    {
      TImageEnMView grid;
      grid.resize(1800, 1400);
      grid.SetThumbWidth(160);
      grid.SetThumbHeight(120);
      grid.SetHorizBorder(4);
      grid.SetVertBorder(4);
      grid.SetGridWidth(10);
      grid.SetShowText(false);
      grid.SetLoaderThreads(static_cast<int32_t>(State.range(0)));
      grid.show();
      int answers = 0;
      grid.OnThumbnailReady = [&answers](TObject*, int32_t) { ++answers; };
      timer.start();
      grid.LockPaint();
      for (const QString& file : files) grid.AppendImage(file);
      grid.UnlockPaint();
      while (answers < files.size()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      ours += timer.nsecsElapsed() / 1e9;
    }
    timer.start();
    for (const QString& file : files) {
      QImageReader reader(file);
      reader.setScaledSize(FitThumbnailSize(1920, 1080, 160, 120));
      QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
      benchmark::DoNotOptimize(image.constBits());
    }
    reference += timer.nsecsElapsed() / 1e9;
  }
  State.counters["grid_s"] = ours / State.iterations();
  State.counters["reference_s"] = reference / State.iterations();
  State.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_GridThumbnails100)
    ->Name("Grid/Thumbnails100")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
