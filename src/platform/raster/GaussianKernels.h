// Vector row kernels of the Gaussian blur: one tap-weighted sum per output value, in 16-bit fixed
// point, along a row (the horizontal pass) or down a set of rows (the vertical pass).
//
// Values are channel levels times 128 (0 .. 32640), weights are fractions times 32768 (Q15, 0 ..
// 32767). Each product is rounded on its own, (v x w + 16384) shr 15, and the products are added
// with saturation at 32767 in tap order, so every instruction set gives the same bytes and a sum
// that would pass 32767 (more than level 255) stays there.
#pragma once

#include <cstdint>

namespace GaussianKernels {

// (V x W + 16384) shr 15 for V, W in 0 .. 32767.
inline int32_t MulQ15(int32_t V, int32_t W) { return (V * W + 16384) >> 15; }
inline int32_t AddSat(int32_t A, int32_t B) { return A + B > 32767 ? 32767 : A + B; }

// One output of the row pass: In[0 .. Taps - 1] weighted by W[0 .. Taps - 1].
inline int16_t ConvolveOne(const int16_t* In, const int16_t* W, int32_t Taps) {
  int32_t s = 0;
  for (int32_t k = 0; k < Taps; ++k) s = AddSat(s, MulQ15(In[k], W[k]));
  return static_cast<int16_t>(s);
}

// Out[x] = ConvolveOne(In + x, W, Taps) for x < N; In holds N + Taps - 1 values.
void ConvolveRow(const int16_t* In, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N);
// Out[x] = the tap-ordered saturated sum of MulQ15(Rows[k][x], W[k]), k < Taps, for x < N.
void ConvolveColumns(const int16_t* const* Rows, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N);

}  // namespace GaussianKernels
