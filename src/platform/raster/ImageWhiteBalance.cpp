#include "platform/raster/ImageWhiteBalance.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

double WbGain(uint64_t Total, uint64_t Channel) {
  if (Channel == 0) return 2.0;
  return std::clamp(static_cast<double>(Total) / (3.0 * static_cast<double>(Channel)), 0.5, 2.0);
}

void WbFillTable(uint32_t* Table, double Gain, int Shift) {
  for (int v = 0; v < 256; ++v) {
    const double out = std::min(255.0, std::nearbyint(v * Gain));
    Table[v] = static_cast<uint32_t>(out) << Shift;
  }
}

inline uint32_t WbBrightness(TColor32 P) { return ((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF); }

}  // namespace

namespace {

// The three gains (red, green, blue); false for an empty picture or one whose gains are all 1.
bool WbMeasure(const TBitmap32& Bitmap, double Gains[3]) {
  if (Bitmap.Empty()) return false;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  // First pass: how many pixels have each brightness (four interleaved counts keep neighbouring
  // pixels from waiting on one another's increments).
  std::array<std::array<uint64_t, 766>, 4> counts{};
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* row = Bitmap.ScanLine(y);
    int32_t x = 0;
    for (; x + 4 <= w; x += 4) {
      ++counts[0][WbBrightness(row[x])];
      ++counts[1][WbBrightness(row[x + 1])];
      ++counts[2][WbBrightness(row[x + 2])];
      ++counts[3][WbBrightness(row[x + 3])];
    }
    for (; x < w; ++x) ++counts[0][WbBrightness(row[x])];
  }
  const uint64_t n = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  const uint64_t need = std::max<uint64_t>(1, (n + 99) / 100);
  uint64_t taken = 0;
  uint32_t threshold = 765;
  for (int s = 765; s >= 0; --s) {
    taken += counts[0][s] + counts[1][s] + counts[2][s] + counts[3][s];
    threshold = static_cast<uint32_t>(s);
    if (taken >= need) break;
  }
  // Second pass: the channel sums of the pixels at or above that brightness.
  uint64_t sums[3] = {0, 0, 0};
  for (int32_t y = 0; y < h; ++y) ColourKernels::BrightSumsRow(Bitmap.ScanLine(y), w, threshold, sums);
  const uint64_t sr = sums[0], sg = sums[1], sb = sums[2];
  if (sr == sg && sg == sb) return false;
  const uint64_t total = sr + sg + sb;
  Gains[0] = WbGain(total, sr);
  Gains[1] = WbGain(total, sg);
  Gains[2] = WbGain(total, sb);
  return true;
}

// The fixed-point factor M with ColourKernels::ScaleByte(v, M) == Table[v] >> Shift for every v, or 0
// when none near the gain does (a half rounded to even where the fixed point rounds it up).
uint32_t WbScaleOf(const uint32_t* Table, int Shift, double Gain) {
  const auto base = static_cast<int64_t>(std::nearbyint(Gain * 65536));
  for (const int64_t m : {base, base - 1, base + 1}) {
    bool same = m > 0;
    for (uint32_t v = 0; v < 256 && same; ++v)
      same = ColourKernels::ScaleByte(v, static_cast<uint32_t>(m)) == Table[v] >> Shift;
    if (same) return static_cast<uint32_t>(m);
  }
  return 0;
}

}  // namespace

bool MakeWhiteBalanceTables(const TBitmap32& Bitmap, ColourKernels::TChannelTables& Tables) {
  double gains[3];
  if (!WbMeasure(Bitmap, gains)) return false;
  WbFillTable(Tables.R, gains[0], 16);
  WbFillTable(Tables.G, gains[1], 8);
  WbFillTable(Tables.B, gains[2], 0);
  return true;
}

void WhiteBalanceBitmap32(TBitmap32& Bitmap) {
  double gains[3];
  if (!WbMeasure(Bitmap, gains)) return;
  ColourKernels::TChannelTables tables;
  WbFillTable(tables.R, gains[0], 16);
  WbFillTable(tables.G, gains[1], 8);
  WbFillTable(tables.B, gains[2], 0);
  // The tables are products rounded to the nearest: almost always a fixed-point multiply gives them
  // exactly, which needs no table look-ups.
  const ColourKernels::TChannelScales scales{WbScaleOf(tables.R, 16, gains[0]), WbScaleOf(tables.G, 8, gains[1]),
                                             WbScaleOf(tables.B, 0, gains[2])};
  const bool fixed = scales.R != 0 && scales.G != 0 && scales.B != 0;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    if (fixed) ColourKernels::ScalesRow(scales, Bitmap.ScanLine(y), Bitmap.Width());
    else ColourKernels::TablesRow(tables, Bitmap.ScanLine(y), Bitmap.Width());
  }
}
