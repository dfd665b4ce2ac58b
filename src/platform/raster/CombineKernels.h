// Vector row kernels of TBitmap32's combine rules (dmBlend with cmBlend or cmMerge). Each gives, pixel for
// pixel, what the one-pixel rules of Bitmap32Pixels.h give; the widest instruction set of the machine is
// chosen at run time.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"

namespace CombineKernels {

// D[i] = BlendPixel(S[i], D[i], M) for i < N, M in 0..255.
void BlendRow(const TColor32* S, TColor32* D, int32_t N, uint32_t M);
// D[i] = MergePixel(S[i], D[i], M) for i < N, M in 0..255.
void MergeRow(const TColor32* S, TColor32* D, int32_t N, uint32_t M);

}  // namespace CombineKernels
