#include "platform/raster/ImageWhiteBalance.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Per brightness value (R + G + B): the pixel count and the three channel sums.
struct TWbBin {
  uint64_t Count;
  uint64_t R, G, B;
};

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

bool MakeWhiteBalanceTables(const TBitmap32& Bitmap, TWhiteBalanceTables& Tables) {
  if (Bitmap.Empty()) return false;
  std::array<TWbBin, 766> bins{};
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* row = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 p = row[x];
      const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      TWbBin& bin = bins[r + g + b];
      ++bin.Count;
      bin.R += r;
      bin.G += g;
      bin.B += b;
    }
  }
  const uint64_t n = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  const uint64_t need = std::max<uint64_t>(1, (n + 99) / 100);
  uint64_t taken = 0, sr = 0, sg = 0, sb = 0;
  for (int s = 765; s >= 0 && taken < need; --s) {
    taken += bins[s].Count;
    sr += bins[s].R;
    sg += bins[s].G;
    sb += bins[s].B;
  }
  if (sr == sg && sg == sb) return false;
  const uint64_t total = sr + sg + sb;
  WbFillTable(Tables.R, WbGain(total, sr), 16);
  WbFillTable(Tables.G, WbGain(total, sg), 8);
  WbFillTable(Tables.B, WbGain(total, sb), 0);
  return true;
}

void WhiteBalanceBitmap32(TBitmap32& Bitmap) {
  TWhiteBalanceTables tables;
  if (!MakeWhiteBalanceTables(Bitmap, tables)) return;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) WhiteBalanceKernels::ApplyRow(tables, Bitmap.ScanLine(y), Bitmap.Width());
}
