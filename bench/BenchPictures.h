// Pictures and figures shared by the benchmarks of picture routines.
#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <chrono>

#include "platform/raster/Bitmap32.h"

namespace bench {

using TClock = std::chrono::steady_clock;

// A picture with some detail, opaque.
inline void FillPhoto(TBitmap32& B) {
  for (int y = 0; y < B.Height(); ++y) {
    TColor32* row = B.ScanLine(y);
    for (int x = 0; x < B.Width(); ++x) {
      const uint32_t r = (x * 255 / B.Width()) & 0xFF, g = (y * 255 / B.Height()) & 0xFF,
                     b = static_cast<uint32_t>((x * 7 + y * 13) ^ (x * y)) & 0xFF;
      row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
}

// A sticker-like picture: the left quarter transparent, the middle half opaque, the right quarter
// half-transparent with varying alpha.
inline void FillOverlay(TBitmap32& B) {
  FillPhoto(B);
  const int w = B.Width();
  for (int y = 0; y < B.Height(); ++y) {
    TColor32* row = B.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      uint32_t a = 255;
      if (x < w / 4) a = 0;
      else if (x >= w * 3 / 4) a = 1 + static_cast<uint32_t>((x + y) % 254);
      row[x] = (row[x] & 0x00FFFFFFu) | (a << 24);
    }
  }
}

inline QImage Premultiplied(const TBitmap32& B) {
  return B.ToImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Qt's counterpart of drawing a picture with alpha over a frame: SourceOver at the opacity.
inline void PaintSourceOver(QImage& Dst, const QImage& Src, double Opacity) {
  QPainter p(&Dst);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setOpacity(Opacity);
  p.drawImage(0, 0, Src);
  p.end();
  benchmark::DoNotOptimize(Dst.constBits());
}

inline double Seconds(TClock::duration D) { return std::chrono::duration<double>(D).count(); }

// Megapixels per second of our routine ("MPix", a rate).
inline void ReportRate(benchmark::State& State, double Pixels) {
  State.counters["MPix"] =
      benchmark::Counter(Pixels * static_cast<double>(State.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Megapixels per second of ours and of Qt doing the same, and ours divided by Qt's ("ratio").
inline void Report(benchmark::State& State, double Pixels, double Ours, double Qt) {
  const double ours = Pixels * static_cast<double>(State.iterations()) / Ours / 1e6;
  const double qt = Pixels * static_cast<double>(State.iterations()) / Qt / 1e6;
  State.counters["MPix/s"] = ours;
  State.counters["Qt MPix/s"] = qt;
  State.counters["ratio"] = ours / qt;
}

// Times Ours and Qt doing the same work on every iteration, after Prepare (untimed), and reports
// both rates and their ratio; the benchmark's own time is ours (UseManualTime).
template <class TPrepare, class TOurs, class TQt>
void RunAgainstQt(benchmark::State& State, double Pixels, TPrepare Prepare, TOurs Ours, TQt Qt) {
  double ours = 0, qt = 0;
  for (auto _ : State) {
    Prepare();
    const auto t0 = TClock::now();
    Ours();
    const auto t1 = TClock::now();
    Qt();
    const auto t2 = TClock::now();
    ours += Seconds(t1 - t0);
    qt += Seconds(t2 - t1);
    State.SetIterationTime(Seconds(t1 - t0));
  }
  Report(State, Pixels, ours, qt);
}

// A photo-like JPEG of Width x Height at quality 90: the large picture of the sized-load benchmarks.
inline void WritePhotoJpeg(const QString& File, int Width, int Height) {
  TBitmap32 photo(Width, Height);
  FillPhoto(photo);
  QImageWriter writer(File);
  writer.setQuality(90);
  writer.write(photo.ToImage());
}

// The reference of the sized loads: File decoded at its full size.
inline void DecodeFullSize(const QString& File) {
  QImageReader reader(File);
  const QImage decoded = reader.read();
  benchmark::DoNotOptimize(decoded.constBits());
}

// Reports our milliseconds per iteration, the full decode's, and ours / the decode's.
inline void ReportAgainstFullDecode(benchmark::State& State, double Ours, double Full) {
  const double n = static_cast<double>(State.iterations());
  State.counters["ms"] = Ours * 1000 / n;
  State.counters["full_decode_ms"] = Full * 1000 / n;
  State.counters["ratio"] = Ours / Full;
}

}  // namespace bench
