// Vector row kernels that add a signed amount to the red, green and blue of pixels, each channel held
// in 0 .. 255, alpha kept: the shading of the layers' roll animations. Each kernel gives, pixel for
// pixel, what AddRgbPixel gives; the widest instruction set of the machine is chosen at run time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/raster/Bitmap32.h"

namespace RampKernels {

inline TColor32 AddRgbPixel(TColor32 P, int32_t V) {
  auto part = [&](int Shift) {
    const int32_t x = std::clamp(static_cast<int32_t>((P >> Shift) & 0xFF) + V, 0, 255);
    return static_cast<TColor32>(x) << Shift;
  };
  return (P & 0xFF000000u) | part(16) | part(8) | part(0);
}

// Every pixel of the row gets Amount.
void AddRgbRow(TColor32* Row, int32_t N, int32_t Amount);
// Pixel i gets Amounts[i].
void AddRgbRowEach(TColor32* Row, int32_t N, const int16_t* Amounts);

}  // namespace RampKernels
