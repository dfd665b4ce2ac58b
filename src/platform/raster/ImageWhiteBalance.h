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
#include "platform/raster/ColourKernels.h"

// Measures the picture and fills Tables; false (Tables untouched) for an empty picture or one whose
// gains are all 1.
bool MakeWhiteBalanceTables(const TBitmap32& Bitmap, ColourKernels::TChannelTables& Tables);
// MakeWhiteBalanceTables, then every pixel through the tables (ColourKernels::TablesRow).
void WhiteBalanceBitmap32(TBitmap32& Bitmap);
