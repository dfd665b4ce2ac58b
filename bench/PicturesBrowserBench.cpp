// The pictures page's browser: the "all" fill of 400 generated pictures (1024 x 1024 PNGs with alpha,
// every tenth an animated GIF with its preview) until every tile in view is made on the grid's loader
// threads, beside the same tiles made in a plain one-thread loop in the same run. Reports "xPlain"
// (the fill's time over the loop's; target within 1.2) and "StallMs", the longest gap of a 1 ms timer
// on the user-interface thread during the fill (target at most 16), with "StallCpuMs", that thread's
// processor time within the gap (the rest is the scheduler on a busy machine), and "CpuGapMs", the most
// processor time of any gap.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "BenchStallMeter.h"
#include "program/window/Main.h"
#include "controls/ImageEnMView.h"

namespace {

constexpr int kPictures = 400;

// A GIF of two 64 x 64 frames and a transparent entry (Qt writes no GIF: the blocks by hand).
QByteArray SmallGif() {
  QByteArray gif("GIF89a");
  gif += QByteArray("\x40\x00\x40\x00\xF0\x00\x00", 7);
  gif += QByteArray("\xFF\x00\x00\x00\x00\x00", 6);
  gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (int frame = 0; frame < 2; ++frame) {
    gif += QByteArray("\x21\xF9\x04\x01\x0A\x00\x01\x00", 8);
    gif += QByteArray("\x2C\x00\x00\x00\x00\x40\x00\x40\x00\x00", 10);
    // 64 x 64 pixels of index 0, uncompressed-style LZW: clear codes keep the code size at 3 bits.
    gif += '\x02';
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t code) {
      bits |= code << count;
      count += 3;
      while (count >= 8) {
        data += char(bits & 0xFF);
        bits >>= 8;
        count -= 8;
      }
    };
    for (int i = 0; i < 64 * 64; ++i) {
      if (i % 2 == 0) put(4);
      put(frame);
    }
    put(5);
    if (count > 0) data += char(bits & 0xFF);
    for (int i = 0; i < data.size(); i += 255) {
      const QByteArray part = data.mid(i, 255);
      gif += char(part.size());
      gif += part;
    }
    gif += '\0';
  }
  gif += '\x3B';
  return gif;
}

// The catalogue folder of the generated pictures, made once.
const QStringList& Pictures() {
  static QStringList files;
  if (!files.isEmpty()) return files;
  const QString folder = QDir::tempPath() + QStringLiteral("/tm-pictures-bench/all/");
  QDir().mkpath(folder);
  QImage img(1024, 1024, QImage::Format_ARGB32);
  for (int i = 0; i < kPictures; ++i) {
    const bool gif = i % 10 == 9;
    const QString name = folder + QStringLiteral("p%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(gif ? "gif" : "png");
    if (!QFileInfo::exists(name)) {
      img.fill(Qt::transparent);
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor::fromHsv(i * 37 % 360, 200, 230));
      p.drawEllipse(QRectF(64 + i % 7 * 10, 64, 896 - i % 7 * 20, 896));
      p.end();
      if (gif) {
        QFile f(name);
        if (f.open(QIODevice::WriteOnly)) f.write(SmallGif());
        img.save(folder + QStringLiteral("p%1.spng").arg(i, 3, 10, QLatin1Char('0')), "PNG");
      } else {
        img.save(name, "PNG");
      }
    }
    files << name;
  }
  return files;
}

void BM_PicturesBrowserFill(benchmark::State& State) {
  const QStringList& files = Pictures();
  const QColor background = TMainForm::PicturesTileBackground;
  double fillMs = 0, plainMs = 0, stallMs = 0, stallCpuMs = 0, cpuGapMs = 0;
  int visible = 0;
  for (auto _ : State) {
    auto owned = std::make_unique<TImageEnMView>();
    TImageEnMView& view = *owned;
    view.resize(420, 600);
    view.SetThumbWidth(80);
    view.SetThumbHeight(80);
    view.SetHorizBorder(12);
    view.SetVertBorder(12);
    view.SetShowText(false);
    view.SetLoaderThreads(2);
    view.SetMakeThumbnail([background](const QString& File, int32_t, int32_t) {
      return TMainForm::MakePictureTile(File, background);
    });
    view.show();
    QCoreApplication::processEvents();
    QElapsedTimer fill;
    fill.start();
    TBenchStallMeter stalls;
    view.LockPaint();
    for (const QString& f : files) view.SetImageBottomText(view.AppendImage(f), f);
    view.UnlockPaint();
    std::vector<int32_t> inView;
    for (int32_t i = 0; i < view.ImageCount(); ++i)
      if (view.ImageY(i) < view.viewport()->height()) inView.push_back(i);
    const auto made = [&] {
      return std::all_of(inView.begin(), inView.end(), [&](int32_t i) { return view.HasThumbnail(i); });
    };
    while (!made()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    fillMs += double(fill.nsecsElapsed()) / 1e6;
    stalls.Stop();
    if (stalls.LongestMs() > stallMs) {
      stallMs = stalls.LongestMs();
      stallCpuMs = stalls.LongestCpuMs();
    }
    cpuGapMs = std::max(cpuGapMs, stalls.MostCpuMs());
    visible = int(inView.size());

    // The plain loop over the same tiles, once the grid's loaders have stopped.
    owned.reset();
    QElapsedTimer plain;
    plain.start();
    for (int32_t i : inView) benchmark::DoNotOptimize(TMainForm::MakePictureTile(files[i], background).constBits());
    plainMs += double(plain.nsecsElapsed()) / 1e6;
  }
  State.counters["xPlain"] = plainMs > 0 ? fillMs / plainMs : 0;
  State.counters["StallMs"] = stallMs;
  State.counters["StallCpuMs"] = stallCpuMs;
  State.counters["CpuGapMs"] = cpuGapMs;
  State.counters["Visible"] = visible;
  State.counters["FillMs"] = fillMs / double(State.iterations());
  State.counters["PlainMs"] = plainMs / double(State.iterations());
}
BENCHMARK(BM_PicturesBrowserFill)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
