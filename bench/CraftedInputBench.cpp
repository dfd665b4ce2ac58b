// What files a user drops on the program may cost: picture loading of JPEGs whose headers declare
// far more than their bytes hold (refused before decoding) or that are cut short, next to a solid
// 16384 x 16384 JPEG loaded reduced; and INI parsing of many keys and sections (linear in the size).
//
//   BM_CraftedJpeg/<case>  milliseconds per LoadPictureToBitmap32 (maxima 640 x 640, 2048 for the
//     solid picture)
//   BM_IniParse/<keys>/<sections>  milliseconds per ParseIniText; "lines_per_ms" the rate
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include "BenchPictures.h"
#include "foundation/UtilsPicture.h"
#include "platform/base/IniFile.h"
#include "support/CraftedJpeg.h"

namespace {

// Encodes in memory at quality 90; Progressive selects several whole-picture scans instead of one
// top-to-bottom pass.
QByteArray EncodeJpeg(const QImage& Image, bool Progressive) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  writer.setProgressiveScanWrite(Progressive);
  writer.write(Image);
  return bytes;
}

QImage Photo(int W, int H) {
  TBitmap32 b;
  b.SetSize(W, H);
  bench::FillPhoto(b);
  return b.ToImage();
}

// The numeric value also goes into the name of the case's file, so two cases never share one.
enum TCrafted { cInflated, cInflatedProgressive, cHuge, cCutPhoto, cHalfPhoto, cSolid };

// The bytes are built and written to disk before the loop, so only the load from the file into a
// fresh bitmap is timed.
void BM_CraftedJpeg(benchmark::State& state, TCrafted Kind) {
  // Static, so one folder serves every case and is removed at program exit.
  static QTemporaryDir dir;
  const QByteArray small = EncodeJpeg(Photo(16, 16), false);
  QByteArray bytes;
  int maxSide = 640;
  switch (Kind) {
    case cInflated: bytes = WithDeclaredJpegSize(small, 29201, 25461); break;
    case cInflatedProgressive: bytes = WithDeclaredJpegSize(EncodeJpeg(Photo(16, 16), true), 29201, 25461); break;
    case cHuge: bytes = WithDeclaredJpegSize(small, 65000, 65000); break;
    case cCutPhoto: bytes = EncodeJpeg(Photo(4000, 3000), false).left(2048); break;
    // A progressive file cut in half still holds early coarse scans of the whole picture, while a
    // baseline one would lack its lower rows.
    case cHalfPhoto: {
      const QByteArray photo = EncodeJpeg(Photo(4000, 3000), true);
      bytes = photo.left(photo.size() / 2);
      break;
    }
    // The larger limit makes each side shrink by 8, from 16384 to 2048.
    case cSolid:
      bytes = SolidGrayJpeg(16384, 16384);
      maxSide = 2048;
      break;
  }
  const QString file = dir.path() + QStringLiteral("/crafted%1.jpg").arg(int(Kind));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
    state.SkipWithError("cannot write the file");
    return;
  }
  // Closing flushes QFile's buffer; without it the loader could read a file missing its end.
  out.close();
  bool loaded = false;
  for (auto _ : state) {
    TBitmap32 b;
    // An empty result counts as loaded. A refusal is no benchmark error, it only shows as 0 in the
    // "loaded" counter.
    loaded = LoadPictureToBitmap32(&b, file, maxSide, maxSide).isEmpty();
    benchmark::DoNotOptimize(b.Width());
  }
  state.counters["loaded"] = loaded ? 1 : 0;
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

// Key names restart at Key0 in each section, so names repeat across sections but not within one.
void BM_IniParse(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const int sections = static_cast<int>(state.range(1));
  QByteArray text;
  for (int s = 0; s < sections; ++s) {
    text += "[Section" + QByteArray::number(s) + "]\n";
    for (int k = 0; k < keys; ++k) text += "Key" + QByteArray::number(k) + "=" + QByteArray::number(k) + "\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(ParseIniText(text).size());
  // Each section adds its header line to its keys. kIsRate divides by seconds, so the extra 1000
  // gives lines per millisecond: 10001 lines parsed in 2 ms report about 5000.
  state.counters["lines_per_ms"] =
      benchmark::Counter(double(keys + 1) * sections * state.iterations() / 1000, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_CraftedJpeg, inflated_29201x25461, cInflated)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CraftedJpeg, inflated_progressive, cInflatedProgressive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CraftedJpeg, inflated_65000x65000, cHuge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CraftedJpeg, photo_cut_to_2KB, cCutPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CraftedJpeg, progressive_photo_cut_in_half, cHalfPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CraftedJpeg, solid_16384_reduced, cSolid)->Unit(benchmark::kMillisecond);
// The first two runs differ four times in keys, so linear parsing keeps lines_per_ms about level;
// the third has 20000 headers and no keys.
BENCHMARK(BM_IniParse)
    ->Args({10000, 1})
    ->Args({40000, 1})
    ->Args({0, 20000})
    ->ArgNames({"keys", "sections"})
    ->Unit(benchmark::kMillisecond);
