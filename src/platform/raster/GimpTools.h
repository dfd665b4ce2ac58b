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

class TGimpCurvesTool32 {
public:
  TGimpCurvesTool32() { CurvesInit(f_curves); }
  // Maps Dst in place: each colour channel c through curve[0][curve[c][v]]; alpha is kept. Identity
  // curves leave every byte as it is.
  void gimp_curves_tool_map(TBitmap32& Dst) const;

  TCurves f_curves;
};
