// The separable Gaussian blur of 32-bit pixels, shared by the effects engine's blur and the
// colour correction's own blur.
//
// The kernel: for j = -100 .. 100, Weights[j] = exp(-(j / Radius)^2 / 2) as single floats, divided
// by their double sum; the tails are trimmed from HalfWidth 100 down while their mass (both sides)
// stays below DataGranularity / (2 MaxData) and HalfWidth > 1; the kept taps are divided by their
// double sum again. Radius 1 keeps HalfWidth 2, radius 6 keeps 18, 50 and above 99.
//
// The blur runs the kernel down every column and then across every row, pixels beyond the edge
// repeating the edge pixel, on blue, green and red; every pixel keeps its alpha. The sums are
// integers (GaussianKernels.h): narrow kernels keep all their taps; wider ones are followed by a
// piecewise-linear kernel applied through twofold prefix sums, at a cost set by its few pieces and
// not by the radius; kernels that leave a slowly bending picture are filtered on every second or
// fourth row, the rows between mixed linearly. Every channel stays within 3 levels of the plain
// double-precision convolution across rows and then down columns (which truncates its sums), and
// the bytes are the same on every thread and instruction set.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"

struct TGaussianKernel {
  uint8_t HalfWidth = 1;
  float Weights[201] = {};  // tap j at index j + 100
  float& Weight(int32_t J) { return Weights[J + 100]; }
  float Weight(int32_t J) const { return Weights[J + 100]; }
};

// Fills Kernel as above. Radius must be positive and finite.
void MakeGaussianKernel(TGaussianKernel& Kernel, double Radius, double MaxData, double DataGranularity);

// Blurs W x H pixels (rows Stride pixels apart) in place with Kernel. Nothing for an empty area.
void GaussianBlurPixels(TColor32* Pixels, int32_t W, int32_t H, int32_t Stride, const TGaussianKernel& Kernel);

// Blurs with the kernel of Radius (MaxData 255, DataGranularity 1). A radius that is not positive
// or not finite leaves the pixels as they are.
void GaussianBlurPixels(TColor32* Pixels, int32_t W, int32_t H, int32_t Stride, double Radius);
