// GaussianBlur: the Gaussian blur of 32-bit bitmaps used by the censorship areas and by the blurred
// background behind clips of another aspect ratio. It works on blue, green and red; alpha is kept.
// The kernel and the fast blur are the raster core's (platform/raster/GaussianBlur32.h); BlurRow is
// the plain double-precision row pass they are measured against.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/GaussianBlur32.h"

// Value when Lower <= Value <= Upper, Upper above, Lower below.
int32_t ClampIndex(int32_t Lower, int32_t Upper, int32_t Value);
// The integer part of X (toward zero) when Lower <= X < Upper, Upper at and above Upper, else Lower
// (also for a NaN).
int32_t ClampChannel(int32_t Lower, int32_t Upper, double X);

// Filters the High + 1 pixels of Row with Kernel: each blue, green and red byte becomes
// ClampChannel(0, 255, sum of Weights[j] x Row[ClampIndex(0, High, i - j)]) in double precision; the
// results go to Scratch (at least High + 1 pixels, each keeping its source pixel's alpha) and are
// copied back over Row. Nothing for High < 0.
void BlurRow(TColor32* Row, int32_t High, const TGaussianKernel& Kernel, TColor32* Scratch);

// Blurs the whole bitmap in place with the kernel of Radius: every channel within 3 levels of
// BlurRow across every row and then down every column. A radius that is not positive or not finite,
// and an empty bitmap, leave it unchanged.
void GaussianBlurBitmap32(TBitmap32& Bitmap, double Radius);
