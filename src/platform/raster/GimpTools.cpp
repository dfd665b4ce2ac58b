#include "platform/raster/GimpTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// ---- Levels editing ----

void LevelsChannelReset(TLevels& Levels, int32_t Channel) {
  if (Channel < 0 || Channel > 4) return;
  Levels.f_gamma[Channel] = 1.0;
  Levels.f_low_input[Channel] = 0;
  Levels.f_high_input[Channel] = 255;
  Levels.f_low_output[Channel] = 0;
  Levels.f_high_output[Channel] = 255;
}

void TGimpHistogram32::gimp_histogram_calculate(const TBitmap32& Picture) {
  gimp_histogram_calculate_rows(reinterpret_cast<const uint8_t*>(Picture.Bits()), Picture.Width(), Picture.Height(),
                                static_cast<int64_t>(Picture.Width()) * 4, 0);
}

void TGimpHistogram32::gimp_histogram_calculate_rows(const uint8_t* Bits, int32_t Width, int32_t Height,
                                                      int64_t BytesPerLine, uint32_t AlphaOr) {
  for (auto& channel : f_values)
    for (uint32_t& v : channel) v = 0;
  f_pixels = 0;
  f_colour = false;
  if (!Bits || Width <= 0 || Height <= 0) return;
  // Four sets of counts, one for each pixel of a group of four, so that neighbours of the same level
  // do not wait on each other's increments; summed at the end.
  constexpr int32_t Sets = 4, SetSize = 5 * 256;
  std::vector<uint32_t> counts(Sets * SetSize, 0);
  uint32_t differ = 0;
  const auto add = [&differ, AlphaOr](uint32_t* t, uint32_t c) {
    c |= AlphaOr;
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    ++t[std::max(r, std::max(g, b))];
    ++t[256 + r];
    ++t[512 + g];
    ++t[768 + b];
    ++t[1024 + (c >> 24)];
    differ |= (r ^ g) | (g ^ b);
  };
  uint32_t* t0 = counts.data();
  uint32_t* t1 = t0 + SetSize;
  uint32_t* t2 = t1 + SetSize;
  uint32_t* t3 = t2 + SetSize;
  for (int32_t y = 0; y < Height; ++y) {
    const auto* row = reinterpret_cast<const TColor32*>(Bits + BytesPerLine * y);
    int32_t x = 0;
    for (; x + 3 < Width; x += 4) {
      add(t0, row[x]);
      add(t1, row[x + 1]);
      add(t2, row[x + 2]);
      add(t3, row[x + 3]);
    }
    for (; x < Width; ++x) add(t0, row[x]);
  }
  for (int32_t c = 0; c < 5; ++c)
    for (int32_t v = 0; v < 256; ++v) {
      const int32_t i = c * 256 + v;
      f_values[c][v] = t0[i] + t1[i] + t2[i] + t3[i];
    }
  f_colour = differ != 0;
  f_pixels = static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height);
}

void TGimpHistogram32::gimp_histogram_view_expose(TBitmap32& Target, int32_t Channel, uint32_t LineColour) const {
  const int32_t w = Target.Width(), h = Target.Height();
  if (w <= 0 || h <= 0 || Channel < 0 || Channel > 4) return;
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = Target.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) row[x] = 0;
  }
  auto value = [this](uint32_t n) {
    return Scale == GIMP_HISTOGRAM_SCALE_LOGARITHMIC ? std::log(1.0 + n) : static_cast<double>(n);
  };
  double top = 0;
  for (int i = 0; i < 256; ++i) top = std::max(top, value(f_values[Channel][i]));
  if (top <= 0) return;
  for (int32_t x = 0; x < w; ++x) {
    const int level = std::min(255, static_cast<int>(int64_t{x} * 256 / w));
    const int32_t bar = static_cast<int32_t>(std::lround(value(f_values[Channel][level]) / top * h));
    for (int32_t y = h - bar; y < h; ++y) Target.ScanLine(y)[x] = LineColour | 0xFF000000u;
  }
}

void LevelsStretch(TLevels& Levels, const TGimpHistogram32& Histogram) {
  const double limit = Histogram.Pixels() * 0.005;
  auto stretch = [&](int32_t c) {
    int32_t low = 0, high = 255;
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
      sum += Histogram.Count(c, i);
      if (sum > limit) {
        low = i;
        break;
      }
    }
    sum = 0;
    for (int i = 255; i >= 0; --i) {
      sum += Histogram.Count(c, i);
      if (sum > limit) {
        high = i;
        break;
      }
    }
    if (low >= high) return;
    Levels.f_low_input[c] = low;
    Levels.f_high_input[c] = high;
    Levels.f_gamma[c] = 1.0;
    Levels.f_low_output[c] = 0;
    Levels.f_high_output[c] = 255;
  };
  if (Histogram.Pixels() == 0) return;
  if (Histogram.Colour())
    for (int32_t c = 1; c <= 3; ++c) stretch(c);
  else
    stretch(0);
}

int32_t LevelsSliderPosition(int32_t Level, int32_t Width) {
  return 3 + static_cast<int32_t>(std::nearbyint(double(Level) * (Width - 6) / 255.0));
}

int32_t LevelsSliderLevel(int32_t X, int32_t Width) {
  if (Width <= 6) return -1;
  return static_cast<int32_t>(std::nearbyint(double(X - 3) / double(Width - 6) * 255.0));
}

double LevelsGammaAt(int32_t X, int32_t P0, int32_t P2, double Current) {
  const double delta = (P2 - P0) / 2.0;
  // Sliders on one place give no scale: the gamma stays.
  if (delta <= 0) return Current;
  const double mid = P0 + delta;
  const double x = std::clamp<double>(X, P0, P2);
  const double gamma = 1.0 / std::pow(10.0, (x - mid) / delta);
  return std::nearbyint(gamma * 100.0) / 100.0;
}

int32_t LevelsGammaPosition(double Gamma, int32_t P0, int32_t P2) {
  const double delta = (P2 - P0) / 2.0;
  if (!(Gamma > 0)) return P0;
  return static_cast<int32_t>(std::nearbyint(P0 + delta - delta * std::log10(Gamma)));
}

void LevelsColorBarExpose(TBitmap32& Target, const TLevels& Levels, int32_t Channel, bool Input) {
  const int32_t w = Target.Width(), h = Target.Height();
  if (w <= 0 || h <= 0) return;
  for (int32_t x = 0; x < w; ++x) {
    const double v = w > 1 ? double(x) / (w - 1) : 0.0;
    const uint8_t level = Input && Channel >= 0 && Channel <= 4 ? LevelsEntry(LevelsTransfer(Levels, Channel, v))
                                                               : LevelsEntry(v);
    uint32_t c = 0xFF000000u;
    if (Channel == 1)
      c |= uint32_t{level} << 16;
    else if (Channel == 2)
      c |= uint32_t{level} << 8;
    else if (Channel == 3)
      c |= level;
    else
      c |= uint32_t{level} << 16 | uint32_t{level} << 8 | level;
    for (int32_t y = 0; y < h; ++y) Target.ScanLine(y)[x] = c;
  }
}
