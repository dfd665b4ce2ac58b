/*
 * Turns levels and curves settings into 256-entry lookup tables and runs bitmaps through them, and
 * does the work behind an editor for those settings: histograms, slider arithmetic, colour bars
 * and the curve graph. Levels are computed on intensities in floating point and become bytes only
 * when a table or bar entry is written. A curves channel has two forms, control points and a
 * 256-byte curve; the mapping reads only the bytes, so moved points count once the curve has been
 * recalculated. A histogram must be calculated before levels are stretched from it or its bars are
 * drawn.
 */
#include "platform/raster/GimpTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/raster/ColourKernels.h"

void CurvesChannelReset(TCurves& Curves, int32_t Channel) {
  if (Channel < 0 || Channel > 4) return;
  // Written directly, but the spline through the two end points set below gives the same bytes, so
  // a later recalculation changes nothing.
  for (int i = 0; i < 256; ++i) Curves.curve[Channel][i] = static_cast<uint8_t>(i);
  // Every slot is emptied first; the two end slots are filled afterwards, so the order matters.
  for (auto& p : Curves.points[Channel]) p[0] = p[1] = -1;
  Curves.points[Channel][0][0] = Curves.points[Channel][0][1] = 0;
  Curves.points[Channel][16][0] = Curves.points[Channel][16][1] = 255;
}

void CurvesInit(TCurves& Curves) {
  for (int c = 0; c < 5; ++c) {
    // The channel reset leaves the type alone, so it is set here.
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
  // Input 50 .. 200 takes level 125 to 75 / 150 = 0.5. Equal ends leave no range to divide by, so
  // the plain difference is used: with both at 100, level 101 gives about 1 and level 99 about -1,
  // a hard step.
  double v = highIn != lowIn ? (255.0 * X - lowIn) / (highIn - lowIn) : 255.0 * X - lowIn;
  const double gamma = Levels.f_gamma[c];
  // pow of a negative base with a fractional exponent is NaN, so the magnitude is raised and the
  // sign put back. Gamma 2 takes 0.25 to 0.5. Results outside 0 .. 1 are not cut here; LevelsEntry
  // does that.
  if (gamma != 0.0) v = v >= 0.0 ? std::pow(v, 1.0 / gamma) : -std::pow(-v, 1.0 / gamma);
  const double lowOut = Levels.f_low_output[c], highOut = Levels.f_high_output[c];
  // Reversed output, low 200 and high 50: v = 0.5 gives 200 - 0.5 * 150 = 125.
  v = highOut >= lowOut ? v * (highOut - lowOut) + lowOut : lowOut - v * (lowOut - highOut);
  return v / 255.0;
}

uint8_t LevelsEntry(double X) {
  const double v = 255.0 * X + 0.5;
  // The negated test also catches a NaN, which fails every comparison. Both range checks must
  // precede the cast, which is undefined for a double that does not fit.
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
    // The channel's result enters the value transfer as a double, so rounding happens once, at the
    // end. Entries are stored already shifted to their channel's place in the pixel.
    t.R[v] = static_cast<uint32_t>(LevelsEntry(LevelsTransfer(f_Levels, 0, LevelsTransfer(f_Levels, 1, x)))) << 16;
    t.G[v] = static_cast<uint32_t>(LevelsEntry(LevelsTransfer(f_Levels, 0, LevelsTransfer(f_Levels, 2, x)))) << 8;
    t.B[v] = LevelsEntry(LevelsTransfer(f_Levels, 0, LevelsTransfer(f_Levels, 3, x)));
    alpha[v] = LevelsEntry(LevelsTransfer(f_Levels, 4, x));
    // Judged by the resulting bytes, not the settings: whatever settings reproduce all 256 levels
    // count as identity and spare the alpha pass.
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
  // Two lookups are folded into one table: with curve[1][10] = 40 and curve[0][40] = 60, red 10
  // becomes 60. Unlike levels, the value channel here receives an already rounded byte.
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
  // Rows are taken as packed, 4 bytes a pixel; the 0 leaves the stored alpha as it is.
  gimp_histogram_calculate_rows(reinterpret_cast<const uint8_t*>(Picture.Bits()), Picture.Width(), Picture.Height(),
                                static_cast<int64_t>(Picture.Width()) * 4, 0);
}

void TGimpHistogram32::gimp_histogram_calculate_rows(const uint8_t* Bits, int32_t Width, int32_t Height,
                                                      int64_t BytesPerLine, uint32_t AlphaOr) {
  // Cleared before the arguments are checked, so an empty picture leaves an empty histogram and
  // not the previous counts.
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
    // Each channel owns 256 consecutive counters, the layout the summing loop relies on. Pixel
    // 0xFF102030 raises value 48, red 16, green 32, blue 48 and alpha 255.
    ++t[std::max(r, std::max(g, b))];
    ++t[256 + r];
    ++t[512 + g];
    ++t[768 + b];
    ++t[1024 + (c >> 24)];
    // Collects every bit in which two colour channels disagree; it stays 0 only while all pixels
    // are grey, and needs no branch per pixel.
    differ |= (r ^ g) | (g ^ b);
  };
  uint32_t* t0 = counts.data();
  uint32_t* t1 = t0 + SetSize;
  uint32_t* t2 = t1 + SetSize;
  uint32_t* t3 = t2 + SetSize;
  for (int32_t y = 0; y < Height; ++y) {
    const auto* row = reinterpret_cast<const TColor32*>(Bits + BytesPerLine * y);
    int32_t x = 0;
    // Only whole groups of four run here. At width 10, pixels 8 and 9 are left to the next loop,
    // which counts them in the first set.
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
  // Cleared to alpha 0, which curves_update uses to tell background from bars.
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = Target.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) row[x] = 0;
  }
  // The 1 added keeps a count of 0 at height 0, where ln(0) would be minus infinity.
  auto value = [this](uint32_t n) {
    return Scale == GIMP_HISTOGRAM_SCALE_LOGARITHMIC ? std::log(1.0 + n) : static_cast<double>(n);
  };
  double top = 0;
  for (int i = 0; i < 256; ++i) top = std::max(top, value(f_values[Channel][i]));
  // A channel without counts has no tallest bar to divide by; the target stays clear.
  if (top <= 0) return;
  for (int32_t x = 0; x < w; ++x) {
    // Each column samples one level: 128 pixels wide, column 10 shows level 20 and odd levels are
    // not drawn. The product is 64-bit so that wide targets do not overflow.
    const int level = std::min(255, static_cast<int>(int64_t{x} * 256 / w));
    const int32_t bar = static_cast<int32_t>(std::lround(value(f_values[Channel][level]) / top * h));
    for (int32_t y = h - bar; y < h; ++y) Target.ScanLine(y)[x] = LineColour | 0xFF000000u;
  }
}

void LevelsStretch(TLevels& Levels, const TGimpHistogram32& Histogram) {
  // For 1000 pixels the limit is 5; the comparison is strict, so the sixth pixel from an end
  // decides the level.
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
    // With every pixel at level 90 both ends come out as 90, which leaves nothing to stretch.
    // Nothing has been written yet, so the channel keeps all its settings.
    if (low >= high) return;
    Levels.f_low_input[c] = low;
    Levels.f_high_input[c] = high;
    Levels.f_gamma[c] = 1.0;
    Levels.f_low_output[c] = 0;
    Levels.f_high_output[c] = 255;
  };
  // Without pixels no sum would exceed the limit, and the full range 0 .. 255 would overwrite the
  // current settings.
  if (Histogram.Pixels() == 0) return;
  // Channels not stretched keep their settings: the value channel for a colour picture, the colour
  // channels for a grey one.
  if (Histogram.Colour())
    for (int32_t c = 1; c <= 3; ++c) stretch(c);
  else
    stretch(0);
}

int32_t LevelsSliderPosition(int32_t Level, int32_t Width) {
  // At width 261 a level is one pixel, so level 100 sits at 103.
  return 3 + static_cast<int32_t>(std::nearbyint(double(Level) * (Width - 6) / 255.0));
}

int32_t LevelsSliderLevel(int32_t X, int32_t Width) {
  if (Width <= 6) return -1;
  // The result is not cut to 0 .. 255: at width 261, X = 0 gives -3 and X = 260 gives 257.
  return static_cast<int32_t>(std::nearbyint(double(X - 3) / double(Width - 6) * 255.0));
}

double LevelsGammaAt(int32_t X, int32_t P0, int32_t P2, double Current) {
  const double delta = (P2 - P0) / 2.0;
  // Sliders on one place give no scale: the gamma stays.
  if (delta <= 0) return Current;
  const double mid = P0 + delta;
  // The delta check above guarantees P0 < P2, which clamp needs.
  const double x = std::clamp<double>(X, P0, P2);
  // The scale is logarithmic: 10 at P0, 1 in the middle, 0.1 at P2. With P0 = 3 and P2 = 203, X =
  // 53 gives 10^0.5, rounded to 3.16.
  const double gamma = 1.0 / std::pow(10.0, (x - mid) / delta);
  return std::nearbyint(gamma * 100.0) / 100.0;
}

int32_t LevelsGammaPosition(double Gamma, int32_t P0, int32_t P2) {
  const double delta = (P2 - P0) / 2.0;
  // Zero, negative and NaN gammas have no usable logarithm and go to the low slider.
  if (!(Gamma > 0)) return P0;
  // Inverse of LevelsGammaAt: gamma 3.16 between 3 and 203 returns to 53. Gammas above 10 or below
  // 0.1 land outside P0 .. P2.
  return static_cast<int32_t>(std::nearbyint(P0 + delta - delta * std::log10(Gamma)));
}

void LevelsColorBarExpose(TBitmap32& Target, const TLevels& Levels, int32_t Channel, bool Input) {
  const int32_t w = Target.Width(), h = Target.Height();
  if (w <= 0 || h <= 0) return;
  for (int32_t x = 0; x < w; ++x) {
    const double v = w > 1 ? double(x) / (w - 1) : 0.0;
    // The range check keeps Channel inside the five-element arrays; otherwise, or when Input is
    // false, the bar is a plain ramp.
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

// ---- Curves: points, spline and drawing ----

namespace {

uint8_t RoundLevel(double V) {
  // Ties go to the even level under the default rounding mode, so 2.5 gives 2, where LevelsEntry
  // would give 3.
  const double r = std::nearbyint(V);
  if (!(r > 0)) return 0;
  return r >= 255 ? 255 : static_cast<uint8_t>(r);
}

constexpr TColor32 kGraphBackground = 0xFF1E2228, kGraphHistogram = 0xFF3A424E, kGraphGrid = 0xFF4A5462,
                   kGraphPoint = 0xFFFFFFFF;

TColor32 ChannelColour(int32_t Channel, int32_t Level) {
  // Without the clamp an excess level would spill into the neighbouring channel's bits.
  const uint32_t v = static_cast<uint32_t>(std::clamp(Level, 0, 255));
  switch (Channel) {
    case 1: return 0xFF000000u | v << 16;
    case 2: return 0xFF000000u | v << 8;
    case 3: return 0xFF000000u | v;
    default: return 0xFF000000u | v << 16 | v << 8 | v;
  }
}

TColor32 CurveColour(int32_t Channel) {
  switch (Channel) {
    case 1: return 0xFFFF5A5A;
    case 2: return 0xFF5AD25A;
    case 3: return 0xFF5A8CFF;
    default: return 0xFFE6E6E6;
  }
}

void DrawLine(TBitmap32& B, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, TColor32 C) {
  const int32_t dx = std::abs(X1 - X0), dy = -std::abs(Y1 - Y0);
  const int32_t sx = X0 < X1 ? 1 : -1, sy = Y0 < Y1 ? 1 : -1;
  int32_t err = dx + dy;
  for (;;) {
    B.SetPixelS(X0, Y0, C);
    if (X0 == X1 && Y0 == Y1) break;
    // Taken once, because both tests must see the same error; a diagonal step passes both. From
    // (0, 0) to (2, 1) the pixels are (0, 0), (1, 1) and (2, 1).
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      X0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      Y0 += sy;
    }
  }
}

// The pixel of a level on a graph side Size pixels long with a 3-pixel margin.
int32_t GraphPixel(int32_t Level, int32_t Size) {
  return 3 + static_cast<int32_t>(std::nearbyint(Level * (Size - 6) / 255.0));
}

}  // namespace

void CurvesCalculateCurve(TCurves& Curves, int32_t Channel) {
  if (Channel < 0 || Channel > 4) return;
  struct TPoint2 {
    int32_t X, Y;
  };
  std::vector<TPoint2> pts;
  for (const auto& slot : Curves.points[Channel]) {
    // The x alone marks an empty slot.
    if (slot[0] < 0) continue;
    const int32_t x = std::min(slot[0], 255), y = std::clamp(slot[1], 0, 255);
    // Of equal x the earlier slot stays.
    if (std::none_of(pts.begin(), pts.end(), [x](const TPoint2& p) { return p.X == x; })) pts.push_back({x, y});
  }
  uint8_t* curve = Curves.curve[Channel];
  if (pts.empty()) {
    for (int i = 0; i < 256; ++i) curve[i] = static_cast<uint8_t>(i);
    return;
  }
  // Slots may hold their points in any order, while the segments below need x rising.
  std::stable_sort(pts.begin(), pts.end(), [](const TPoint2& a, const TPoint2& b) { return a.X < b.X; });
  const size_t n = pts.size();
  for (int32_t i = 0; i < pts[0].X; ++i) curve[i] = static_cast<uint8_t>(pts[0].Y);
  // Starts at the last point itself, so a single point fills the whole curve and the segment loop
  // does not run.
  for (int32_t i = pts[n - 1].X; i < 256; ++i) curve[i] = static_cast<uint8_t>(pts[n - 1].Y);
  // Catmull-Rom over the levels: each point's slope is that of the chord between its neighbours (an
  // end point stands in for the missing one), so points on a line give that line. The x are distinct
  // and ordered: no chord is vertical.
  for (size_t k = 0; k + 1 < n; ++k) {
    const TPoint2 p0 = pts[k > 0 ? k - 1 : k], p1 = pts[k], p2 = pts[k + 1], p3 = pts[k + 2 < n ? k + 2 : k + 1];
    const double h = p2.X - p1.X;
    // Slopes are in output levels per input level; the factor h below converts them to the 0 .. 1
    // run of t. For points (0, 0), (128, 200), (255, 255) the first segment has m1 = 200 / 128 and
    // m2 = 1.
    const double m1 = static_cast<double>(p2.Y - p0.Y) / (p2.X - p0.X);
    const double m2 = static_cast<double>(p3.Y - p1.Y) / (p3.X - p1.X);
    // Both ends are included: neighbouring segments write their shared point twice, with the same
    // value.
    for (int32_t x = p1.X; x <= p2.X; ++x) {
      const double t = (x - p1.X) / h, t2 = t * t, t3 = t2 * t;
      const double y = (2 * t3 - 3 * t2 + 1) * p1.Y + (t3 - 2 * t2 + t) * h * m1 + (-2 * t3 + 3 * t2) * p2.Y +
                       (t3 - t2) * h * m2;
      // The cubic can overshoot 0 .. 255 between points; RoundLevel cuts it.
      curve[x] = RoundLevel(y);
    }
  }
}

void CurvesDerivePoints(TCurves& Curves, int32_t Channel) {
  if (Channel < 0 || Channel > 4) return;
  for (int32_t slot = 0; slot < 17; ++slot) {
    if (slot % 2 == 0) {
      // Slot 16 would give 256, so it is held to 255.
      const int32_t x = std::min(slot * 16, 255);
      Curves.points[Channel][slot][0] = x;
      Curves.points[Channel][slot][1] = Curves.curve[Channel][x];
    } else {
      Curves.points[Channel][slot][0] = Curves.points[Channel][slot][1] = -1;
    }
  }
  // Overwrites the drawn curve, so it must follow the sampling; detail between the nine samples is
  // lost.
  CurvesCalculateCurve(Curves, Channel);
}

TGimpCurvesTool32::TGimpCurvesTool32() {
  // TCurves has no initialisers, so its arrays are indeterminate until this call.
  CurvesInit(f_curves);
  f_histogram.Scale = TGimpHistogram32::GIMP_HISTOGRAM_SCALE_LINEAR;
}

TGimpCurvesTool32::TGimpCurvesTool32(const TBitmap32& Picture) : TGimpCurvesTool32() {
  f_histogram.gimp_histogram_calculate(Picture);
}

void TGimpCurvesTool32::Setprty_Channel(int32_t Value) {
  f_channel = std::clamp(Value, 0, 4);
  // f_CurveType mirrors the stored type of the current channel and has to be refreshed whenever
  // the channel changes.
  f_CurveType = f_curves.curve_type[f_channel] == 1 ? 1 : 0;
}

void TGimpCurvesTool32::Setprty_CurveType(int32_t Value) {
  const int32_t type = Value == 1 ? 1 : 0;
  f_CurveType = type;
  // Choosing the same type again must not derive the points anew, which would replace those the
  // user placed.
  if (f_curves.curve_type[f_channel] == type) return;
  f_curves.curve_type[f_channel] = type;
  // Turned smooth, the channel's curve is the spline through the points taken from the drawing.
  if (type == 0) {
    CurvesDerivePoints(f_curves, f_channel);
    CurvesCalculateCurve(f_curves, f_channel);
  }
}

void TGimpCurvesTool32::CalculateCurve() {
  // In a free channel the curve bytes are the master copy, and a spline would overwrite the
  // drawing.
  if (f_curves.curve_type[f_channel] == 0) CurvesCalculateCurve(f_curves, f_channel);
}

// The type survives: a free channel stays free, with an identity curve.
void TGimpCurvesTool32::Curves_Current_Channel_Reset() { CurvesChannelReset(f_curves, f_channel); }

void TGimpCurvesTool32::Curves_All_Channel_Reset() {
  for (int32_t c = 0; c < 5; ++c) CurvesChannelReset(f_curves, c);
}

void TGimpCurvesTool32::curves_update(uint32_t Flags, TBitmap32* Graph, TBitmap32* XRange, TBitmap32* YRange) const {
  const int32_t c = f_channel;
  if ((Flags & UpdateGraph) && Graph && !Graph->Empty()) {
    TBitmap32& g = *Graph;
    const int32_t w = g.Width(), h = g.Height();
    g.Clear(kGraphBackground);
    if (w > 6 && h > 6) {
      TBitmap32 bars;
      // Exposing the histogram clears its whole target, so the bars go to a picture of their own
      // and only their opaque pixels are copied inside the margin.
      bars.SetSize(w - 6, h - 6);
      f_histogram.gimp_histogram_view_expose(bars, c, kGraphHistogram);
      for (int32_t y = 0; y < bars.Height(); ++y)
        for (int32_t x = 0; x < bars.Width(); ++x)
          if (bars.ScanLine(y)[x] >> 24) g.SetPixel(x + 3, y + 3, bars.ScanLine(y)[x]);
    }
    // Grid lines stand at levels 0, 63, 127, 191 and 255. Drawing order is stacking order: bars,
    // grid, curve, points.
    for (int32_t k = 0; k <= 4; ++k) {
      const int32_t px = GraphPixel(k * 255 / 4, w), py = GraphPixel(k * 255 / 4, h);
      DrawLine(g, px, 3, px, h - 4, kGraphGrid);
      DrawLine(g, 3, py, w - 4, py, kGraphGrid);
    }
    const uint8_t* curve = f_curves.curve[c];
    // Stops at 254 because each step reads entry i + 1; levels are subtracted from 255 since y
    // grows downwards.
    for (int32_t i = 0; i < 255; ++i)
      DrawLine(g, GraphPixel(i, w), GraphPixel(255 - curve[i], h), GraphPixel(i + 1, w), GraphPixel(255 - curve[i + 1], h),
               CurveColour(c));
    if (f_curves.curve_type[c] == 0)
      for (const auto& slot : f_curves.points[c]) {
        if (slot[0] < 0) continue;
        const int32_t px = GraphPixel(std::clamp(slot[0], 0, 255), w), py = GraphPixel(255 - std::clamp(slot[1], 0, 255), h);
        g.FillRectS(px - 2, py - 2, px + 3, py + 3, kGraphPoint);
      }
  }
  if ((Flags & UpdateInputBar) && XRange && !XRange->Empty()) {
    const int32_t w = XRange->Width();
    for (int32_t x = 0; x < w; ++x) {
      const int32_t level = w > 1 ? x * 255 / (w - 1) : 0;
      for (int32_t y = 0; y < XRange->Height(); ++y) XRange->SetPixel(x, y, ChannelColour(c, level));
    }
  }
  if ((Flags & UpdateOutputBar) && YRange && !YRange->Empty()) {
    const int32_t h = YRange->Height();
    for (int32_t y = 0; y < h; ++y) {
      // The top row is level 255 and the bottom row 0, matching the graph's direction; a single
      // row has no span to divide by.
      const int32_t level = h > 1 ? 255 - y * 255 / (h - 1) : 255;
      for (int32_t x = 0; x < YRange->Width(); ++x) YRange->SetPixel(x, y, ChannelColour(c, level));
    }
  }
}
