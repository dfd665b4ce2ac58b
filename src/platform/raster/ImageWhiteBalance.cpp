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

bool MakeWhiteBalanceTables(const TBitmap32& Bitmap, ColourKernels::TChannelTables& Tables) {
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
  uint64_t sr = 0, sg = 0, sb = 0;
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* row = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 p = row[x];
      if (WbBrightness(p) < threshold) continue;
      sr += (p >> 16) & 0xFF;
      sg += (p >> 8) & 0xFF;
      sb += p & 0xFF;
    }
  }
  if (sr == sg && sg == sb) return false;
  const uint64_t total = sr + sg + sb;
  WbFillTable(Tables.R, WbGain(total, sr), 16);
  WbFillTable(Tables.G, WbGain(total, sg), 8);
  WbFillTable(Tables.B, WbGain(total, sb), 0);
  return true;
}

void WhiteBalanceBitmap32(TBitmap32& Bitmap) {
  ColourKernels::TChannelTables tables;
  if (!MakeWhiteBalanceTables(Bitmap, tables)) return;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) ColourKernels::TablesRow(tables, Bitmap.ScanLine(y), Bitmap.Width());
}
