#include "platform/raster/ImageWhiteBalance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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


}  // namespace

namespace {

// The three gains (red, green, blue); false for an empty picture or one whose gains are all 1.
bool WbMeasure(const TBitmap32& Bitmap, double Gains[3]) {
  if (Bitmap.Empty()) return false;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const uint64_t n = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  const uint64_t need = std::max<uint64_t>(1, (n + 99) / 100);
  // The pixels at or above a brightness Low (only they are looked at), counted by brightness with
  // their channel sums; how many there were.
  std::array<std::array<uint64_t, 4>, 766> counts{};  // count, red, green, blue
  // Row scratch, kept per thread: no allocation per frame while the width stays.
  thread_local std::vector<TColor32> bright;
  bright.resize(std::max(bright.size(), static_cast<size_t>(w) + 64));
  const auto gather = [&](uint32_t Low) {
    counts = {};
    uint64_t found = 0;
    for (int32_t y = 0; y < h; ++y) {
      const int32_t m = ColourKernels::BrightPixelsRow(Bitmap.ScanLine(y), w, Low, bright.data());
      found += static_cast<uint64_t>(m);
      for (int32_t i = 0; i < m; ++i) {
        const TColor32 p = bright[static_cast<size_t>(i)];
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        std::array<uint64_t, 4>& c = counts[r + g + b];
        ++c[0];
        c[1] += r;
        c[2] += g;
        c[3] += b;
      }
    }
    return found;
  };
  // Most pictures have their brightest 1 % well above three quarters of the range: one pass. Else
  // one pass counts how many pixels reach each of a few lower steps, and the highest step that at
  // least `need` pixels reach (step 0 is reached by all) is gathered from.
  static constexpr uint32_t kWbFirst = 576;
  uint32_t low = kWbFirst;
  if (gather(low) < need) {
    static constexpr uint32_t kWbSteps[8] = {0, 96, 192, 288, 352, 416, 480, 528};
    uint64_t reached[8] = {};
    for (int32_t y = 0; y < h; ++y) ColourKernels::BrightCountsRow(Bitmap.ScanLine(y), w, kWbSteps, reached);
    int step = 7;
    while (reached[step] < need) --step;
    low = kWbSteps[step];
    gather(low);
  }
  // The threshold: the highest brightness that, with all above it, holds `need` pixels; the sums of
  // the pixels at or above it.
  uint64_t taken = 0, sums[3] = {0, 0, 0};
  for (int s = 765; s >= static_cast<int>(low) && taken < need; --s) {
    const std::array<uint64_t, 4>& c = counts[static_cast<size_t>(s)];
    taken += c[0];
    sums[0] += c[1];
    sums[1] += c[2];
    sums[2] += c[3];
  }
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
