/*
 * Blurs 32-bit pixels: BlurRow weights the neighbours along one row, while GaussianBlurBitmap32
 * hands a whole bitmap to the raster core's GaussianBlurPixels.
 */
#include "engine/effects/GaussianBlur.h"

#include <cmath>

int32_t ClampIndex(int32_t Lower, int32_t Upper, int32_t Value) {
  if (Value > Upper) return Upper;
  if (Value < Lower) return Lower;
  return Value;
}

int32_t ClampChannel(int32_t Lower, int32_t Upper, double X) {
  if (X >= Upper) return Upper;
  if (X >= Lower) return static_cast<int32_t>(std::trunc(X));
  return Lower;
}

void BlurRow(TColor32* Row, int32_t High, const TGaussianKernel& Kernel, TColor32* Scratch) {
  if (High < 0) return;
  const int32_t half = Kernel.HalfWidth;
  for (int32_t i = 0; i <= High; ++i) {
    double b = 0, g = 0, r = 0;
    for (int32_t j = -half; j <= half; ++j) {
      // Past the ends the edge pixel is repeated: for i = 0 and j = 2 the index -2 clamps to 0.
      const TColor32 p = Row[ClampIndex(0, High, i - j)];
      const double w = Kernel.Weight(j);
      b += w * (p & 0xFF);
      g += w * ((p >> 8) & 0xFF);
      r += w * ((p >> 16) & 0xFF);
    }
    Scratch[i] = (Row[i] & 0xFF000000u) | (static_cast<uint32_t>(ClampChannel(0, 255, r)) << 16) |
                 (static_cast<uint32_t>(ClampChannel(0, 255, g)) << 8) | static_cast<uint32_t>(ClampChannel(0, 255, b));
  }
  // Copied back only after the loop, because pixels further on still read their unfiltered
  // neighbours from Row.
  for (int32_t i = 0; i <= High; ++i) Row[i] = Scratch[i];
}

void GaussianBlurBitmap32(TBitmap32& Bitmap, double Radius) {
  if (Bitmap.Empty()) return;
  GaussianBlurPixels(Bitmap.Bits(), Bitmap.Width(), Bitmap.Height(), Bitmap.Width(), Radius);
}
