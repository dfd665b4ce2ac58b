// Vector row kernels of the polygon filler: a coverage mask (one value per pixel in its top byte) turned
// into the pixels that are combined with the destination. Each kernel gives, pixel for pixel, what its
// one-pixel rule below gives; the widest instruction set of the machine is chosen at run time.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32Pixels.h"

namespace CoverageKernels {

// Source with its alpha times the coverage (the top byte of Coverage): Round(Sa x C / 255).
inline TColor32 CoveredPixel(TColor32 Source, uint32_t Coverage) {
  return (Source & 0x00FFFFFFu) | (Bitmap32Pixels::Div255((Source >> 24) * (Coverage >> 24)) << 24);
}

// An opaque pattern's pixel over Dest at the coverage: the pattern where fully covered, Dest where not
// covered, their interpolation in between.
inline TColor32 CoveredOpaquePixel(TColor32 Pattern, TColor32 Dest, uint32_t Coverage) {
  const uint32_t c = Coverage >> 24;
  if (c == 255) return Pattern;
  return c == 0 ? Dest : Bitmap32Pixels::Lerp4(Pattern, Dest, c);
}

// The covered span [First, Last) of a coverage row of N pixels (no pixel before First or from Last on
// has any coverage bit set); First == Last when nothing is covered.
void CoveredSpan(const uint32_t* Coverage, int32_t N, int32_t& First, int32_t& Last);
// Out[i] = CoveredPixel(Color, Coverage[i]), for i < N.
void ColourRow(TColor32* Out, const uint32_t* Coverage, int32_t N, TColor32 Color);
// Out[i] = CoveredPixel(Pattern[i], Coverage[i]), for i < N.
void PatternRow(TColor32* Out, const uint32_t* Coverage, const TColor32* Pattern, int32_t N);
// Dest[i] = CoveredOpaquePixel(Pattern[i], Dest[i], Coverage[i]), for i < N.
void OpaquePatternRow(TColor32* Dest, const uint32_t* Coverage, const TColor32* Pattern, int32_t N);

}  // namespace CoverageKernels
