#include "platform/raster/GimpTools.h"

#include <cmath>

#include "platform/raster/ColourKernels.h"

void CurvesChannelReset(TCurves& Curves, int32_t Channel) {
  if (Channel < 0 || Channel > 4) return;
  for (int i = 0; i < 256; ++i) Curves.curve[Channel][i] = static_cast<uint8_t>(i);
  for (auto& p : Curves.points[Channel]) p[0] = p[1] = -1;
  Curves.points[Channel][0][0] = Curves.points[Channel][0][1] = 0;
  Curves.points[Channel][16][0] = Curves.points[Channel][16][1] = 255;
}

void CurvesInit(TCurves& Curves) {
  for (int c = 0; c < 5; ++c) {
    Curves.curve_type[c] = 0;
    CurvesChannelReset(Curves, c);
  }
}

TLevels::TLevels() { Reset(); }

void TLevels::Reset() {
  for (int c = 0; c < 5; ++c) {
    f_gamma[c] = 1.0;
    f_low_input[c] = 0;
    f_high_input[c] = 255;
    f_low_output[c] = 0;
    f_high_output[c] = 255;
  }
}

double LevelsTransfer(const TLevels& Levels, int32_t Channel, double X) {
  const int32_t c = Channel;
  const double lowIn = Levels.f_low_input[c], highIn = Levels.f_high_input[c];
  double v = highIn != lowIn ? (255.0 * X - lowIn) / (highIn - lowIn) : 255.0 * X - lowIn;
  const double gamma = Levels.f_gamma[c];
  if (gamma != 0.0) v = v >= 0.0 ? std::pow(v, 1.0 / gamma) : -std::pow(-v, 1.0 / gamma);
  const double lowOut = Levels.f_low_output[c], highOut = Levels.f_high_output[c];
  v = highOut >= lowOut ? v * (highOut - lowOut) + lowOut : lowOut - v * (lowOut - highOut);
  return v / 255.0;
}

uint8_t LevelsEntry(double X) {
  const double v = 255.0 * X + 0.5;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

void TGimpLevelsTool32::gimp_levels_tool_map(TBitmap32& Dst) const {
  if (Dst.Empty()) return;
  ColourKernels::TChannelTables t;
  uint8_t alpha[256];
  bool alphaIdentity = true;
  for (int v = 0; v < 256; ++v) {
    const double x = v / 255.0;
    t.R[v] = static_cast<uint32_t>(LevelsEntry(LevelsTransfer(f_Levels, 0, LevelsTransfer(f_Levels, 1, x)))) << 16;
    t.G[v] = static_cast<uint32_t>(LevelsEntry(LevelsTransfer(f_Levels, 0, LevelsTransfer(f_Levels, 2, x)))) << 8;
    t.B[v] = LevelsEntry(LevelsTransfer(f_Levels, 0, LevelsTransfer(f_Levels, 3, x)));
    alpha[v] = LevelsEntry(LevelsTransfer(f_Levels, 4, x));
    alphaIdentity = alphaIdentity && alpha[v] == v;
  }
  for (int32_t y = 0; y < Dst.Height(); ++y) {
    TColor32* row = Dst.ScanLine(y);
    ColourKernels::TablesRow(t, row, Dst.Width());
    if (!alphaIdentity)
      for (int32_t x = 0; x < Dst.Width(); ++x) row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha[row[x] >> 24]) << 24);
  }
}

void TGimpCurvesTool32::gimp_curves_tool_map(TBitmap32& Dst) const {
  if (Dst.Empty()) return;
  ColourKernels::TChannelTables t;
  const uint8_t* value = f_curves.curve[0];
  for (int v = 0; v < 256; ++v) {
    t.R[v] = static_cast<uint32_t>(value[f_curves.curve[1][v]]) << 16;
    t.G[v] = static_cast<uint32_t>(value[f_curves.curve[2][v]]) << 8;
    t.B[v] = value[f_curves.curve[3][v]];
  }
  for (int32_t y = 0; y < Dst.Height(); ++y) ColourKernels::TablesRow(t, Dst.ScanLine(y), Dst.Width());
}
