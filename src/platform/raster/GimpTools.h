// GimpTools: the levels and curves tools in the manner of GIMP's, with what the levels and curves
// effects call: the tools' records and their mapping of a bitmap through per-channel tables. Channel
// index c: 0 value (all colour channels), 1 red, 2 green, 3 blue, 4 alpha. Headless and reentrant.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"

// The curves record: per channel the curve type (0 smooth, 1 free), up to 17 control points (x, y;
// -1, -1 an empty slot) and the curve (output for every input 0 .. 255).
struct TCurves {
  int32_t curve_type[5];
  int32_t points[5][17][2];
  uint8_t curve[5][256];
};
static_assert(sizeof(TCurves) == 1980);

// Channel c to identity: curve[c][i] = i, points (0, 0) and (255, 255) at slots 0 and 16, the rest empty.
void CurvesChannelReset(TCurves& Curves, int32_t Channel);
// Every type smooth, every channel identity.
void CurvesInit(TCurves& Curves);

// The levels record: per channel gamma, input range and output range (levels 0 .. 255).
class TLevels {
public:
  TLevels();
  // Identity for every channel.
  void Reset();

  double f_gamma[5];
  int32_t f_low_input[5];
  int32_t f_high_input[5];
  int32_t f_low_output[5];
  int32_t f_high_output[5];
};

// GIMP's levels transfer of channel Channel for an intensity X (a level divided by 255): input
// range, gamma (sign kept; none for gamma 0), output range (reversed when the output maximum is
// below the minimum); the result is an intensity too.
double LevelsTransfer(const TLevels& Levels, int32_t Channel, double X);
// The table entry of an intensity: Trunc(255 X + 0.5) cut to 0 .. 255 (0 for a NaN).
uint8_t LevelsEntry(double X);

class TGimpLevelsTool32 {
public:
  // Maps Dst in place: red, green and blue through their channel's transfer followed by the value
  // channel's; alpha through the alpha channel's own transfer (left alone when that is identity).
  void gimp_levels_tool_map(TBitmap32& Dst) const;

  int32_t f_channel = 0;  // the channel selected in the editor
  TLevels f_Levels;
};

// Channel c of the levels back to identity (c outside 0 .. 4: nothing), and every channel.
void LevelsChannelReset(TLevels& Levels, int32_t Channel);
inline void LevelsToolReset(TLevels& Levels) { Levels.Reset(); }

// The counts of a picture's levels: channel 0 the value (largest of red, green and blue), 1 .. 3 red,
// green and blue, 4 alpha. Colour: some pixel's red, green and blue differ.
class TGimpHistogram32 {
public:
  enum TScale : uint8_t { GIMP_HISTOGRAM_SCALE_LINEAR, GIMP_HISTOGRAM_SCALE_LOGARITHMIC };
  void gimp_histogram_calculate(const TBitmap32& Picture);
  // The same over rows of 32-bit pixels laid out as a TBitmap32's (Height rows of Width pixels,
  // BytesPerLine apart), each pixel or'ed with AlphaOr first (0xFF000000 for pictures without alpha).
  void gimp_histogram_calculate_rows(const uint8_t* Bits, int32_t Width, int32_t Height, int64_t BytesPerLine,
                                     uint32_t AlphaOr);
  uint32_t Count(int32_t Channel, int32_t Level) const { return f_values[Channel][Level]; }
  uint64_t Pixels() const { return f_pixels; }
  bool Colour() const { return f_colour; }
  // The bars of Channel over Target (left to right 0 .. 255, bottom up), in LineColour on a clear
  // background; the tallest bar fills the height, ln(1 + n) for the logarithmic scale.
  void gimp_histogram_view_expose(TBitmap32& Target, int32_t Channel, uint32_t LineColour) const;

  TScale Scale = GIMP_HISTOGRAM_SCALE_LOGARITHMIC;

private:
  uint32_t f_values[5][256] = {};
  uint64_t f_pixels = 0;
  bool f_colour = false;
};

// Levels stretched from a histogram: for each colour channel of a colour picture (the value channel of
// a grey one) low input := the least level whose cumulative count exceeds 0.5 % of the pixels, high
// input the same counted from the top, gamma 1, outputs 0 .. 255; a channel whose low would not stay
// below its high is left alone.
void LevelsStretch(TLevels& Levels, const TGimpHistogram32& Histogram);

// The pixel position of a slider for Level on a bar Width pixels wide: 3 + Round(Level (Width - 6) / 255).
int32_t LevelsSliderPosition(int32_t Level, int32_t Width);
// The level of a pointer at X on such a bar: Round((X - 3) / (Width - 6) 255), -1 for a bar of 6 px or less.
int32_t LevelsSliderLevel(int32_t X, int32_t Width);
// The gamma of the middle slider dragged to X between the low slider at P0 and the high at P2:
// 1 / 10^((clamp(X, P0, P2) - mid) / delta) with delta = (P2 - P0) / 2, rounded to two decimals;
// Current when the sliders stand on one place (delta 0).
double LevelsGammaAt(int32_t X, int32_t P0, int32_t P2, double Current);
// The middle slider's position for a gamma: mid - delta log10(Gamma).
int32_t LevelsGammaPosition(double Gamma, int32_t P0, int32_t P2);

// A horizontal colour bar Target.Width() wide: every column x shows the transfer of x 255 / (width - 1)
// through the levels' Channel (0: grey; 1 .. 3 the channel's own colour).
void LevelsColorBarExpose(TBitmap32& Target, const TLevels& Levels, int32_t Channel, bool Input);

// A smooth channel's curve from its points: the used slots (x not -1) in x order, of equal x the later
// slot ignored; a Catmull-Rom cubic between neighbours (each point's slope the chord's between its
// neighbours, an end point doubled where none lies beyond),
// flat before the first point and after the last, rounded half to even into 0 .. 255. Without a used
// slot the channel is identity. Values out of range are clamped first.
void CurvesCalculateCurve(TCurves& Curves, int32_t Channel);
// A free channel turned smooth: slots 0, 2 .. 16 take x = 0, 32 .. 224, 255 with the drawn level
// there, the other slots empty; then the curve is recalculated.
void CurvesDerivePoints(TCurves& Curves, int32_t Channel);

class TGimpCurvesTool32 {
public:
  // The update flags of curves_update.
  static constexpr uint32_t UpdateInputBar = 1, UpdateOutputBar = 2, UpdateGraph = 4, UpdateAll = 7;

  // A tool without a picture (an empty histogram), or with the histogram of Picture; channel 0,
  // linear histogram, smooth type, identity curves.
  TGimpCurvesTool32();
  explicit TGimpCurvesTool32(const TBitmap32& Picture);
  // Maps Dst in place: each colour channel c through curve[0][curve[c][v]]; alpha is kept. Identity
  // curves leave every byte as it is.
  void gimp_curves_tool_map(TBitmap32& Dst) const;

  // The current channel (0 .. 4, clamped); the tool's type follows that channel's stored type.
  int32_t prty_Channel() const { return f_channel; }
  void Setprty_Channel(int32_t Value);
  // The current channel's type: 0 smooth, 1 free. Turning a free channel smooth derives its points
  // from the drawn curve; turning it free keeps the curve as it is.
  int32_t prty_CurveType() const { return f_CurveType; }
  void Setprty_CurveType(int32_t Value);
  TGimpHistogram32::TScale prty_Scale() const { return f_histogram.Scale; }
  void Setprty_Scale(TGimpHistogram32::TScale Value) { f_histogram.Scale = Value; }
  // The current channel's curve again from its points (a free channel stays as drawn).
  void CalculateCurve();
  void Curves_Current_Channel_Reset();
  void Curves_All_Channel_Reset();
  // Draws what Flags ask into the given pictures (any may be null): the graph (histogram of the
  // channel, grid, curve, a smooth channel's points), the input bar under it, the output bar beside.
  void curves_update(uint32_t Flags, TBitmap32* Graph, TBitmap32* XRange, TBitmap32* YRange) const;
  const TGimpHistogram32& Histogram() const { return f_histogram; }

  TCurves f_curves;
  int32_t f_channel = 0;
  int32_t f_CurveType = 0;
  // Smooth: the slot being dragged; free: x of the last drawn point; -1 none.
  int32_t f_grab_point = -1;
  // Free: the graph y of the last drawn point.
  int32_t f_last = 0;
  // Smooth: x of the nearest used slots below and above the grabbed one (-1 and 256 for none).
  int32_t f_leftmost = -1;
  int32_t f_rightmost = 256;

private:
  TGimpHistogram32 f_histogram;
};
