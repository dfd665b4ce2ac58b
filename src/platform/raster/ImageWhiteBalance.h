// Automatic white balance of a picture, in place on a TBitmap32: per-channel gains that bring the
// mean of the brightest 1 % of the pixels to a neutral grey of the same brightness.
//
// Brightness is R + G + B. The brightest pixels are those of the highest brightness values that
// together hold at least 1 % of the picture (at least one pixel; a value is taken whole). With their
// channel sums SR, SG, SB, the gain of a channel c is (SR + SG + SB) / (3 Sc), clamped to 0.5 .. 2
// (2 for a sum of 0). Each channel then goes through its own table, v -> min(255, Round(v x gain)),
// rounding halves to even; alpha is kept. When the three sums are equal every gain is exactly 1 and
// the picture stays byte for byte as it was. The whole picture is measured and changed; its clip
// rectangle is not consulted.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"

// The three channel tables, each entry already in its channel's place (red shifted left by 16,
// green by 8, blue not at all), so a pixel is alpha | R[r] | G[g] | B[b].
struct TWhiteBalanceTables {
  uint32_t R[256];
  uint32_t G[256];
  uint32_t B[256];
};

// Measures the picture and fills Tables; false (Tables untouched) for an empty picture or one whose
// gains are all 1.
bool MakeWhiteBalanceTables(const TBitmap32& Bitmap, TWhiteBalanceTables& Tables);
// MakeWhiteBalanceTables, then every pixel through the tables.
void WhiteBalanceBitmap32(TBitmap32& Bitmap);

namespace WhiteBalanceKernels {

// The one-pixel rule.
inline TColor32 ApplyPixel(TColor32 P, const TWhiteBalanceTables& T) {
  return (P & 0xFF000000u) | T.R[(P >> 16) & 0xFF] | T.G[(P >> 8) & 0xFF] | T.B[P & 0xFF];
}
// Row[i] = ApplyPixel(Row[i], T) for i < N.
void ApplyRow(const TWhiteBalanceTables& T, TColor32* Row, int32_t N);

}  // namespace WhiteBalanceKernels
