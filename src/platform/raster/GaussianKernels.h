// Vector row kernels of the Gaussian blur. ConvolveRow and ConvolveColumns: one tap-weighted sum
// per output value, in 16-bit fixed point, along a row or down a set of rows. Below them, the
// prefix sums, pair sums and row mixes that GaussianBlurPixels runs on.
//
// Values are channel levels times 128 (0 .. 32640), weights are fractions times 32768 (Q15, 0 ..
// 32767). Each product is rounded on its own, (v x w + 16384) shr 15, and the products are added
// with saturation at 32767 in tap order, so every instruction set gives the same bytes and a sum
// that would pass 32767 (more than level 255) stays there.
#pragma once

#include <cstddef>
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


// The sparse sums of the blur's radius-independent form. Values are 32-bit and wrap modulo 2^32:
// prefix sums of the levels wrap, and the weighted sum of them is exact because the filtered
// value itself fits.
//
// One step down a column: S1[x] += In[x], S2[x] = Prev[x] + S1[x] (Order 2), or S2[x] = In[x]
// (Order 0; S1 and Prev unused).
inline void PrefixStepOne(uint32_t In, uint32_t& S1, uint32_t Prev, uint32_t& S2, int32_t Order) {
  if (Order == 0) {
    S2 = In;
    return;
  }
  S1 += In;
  S2 = Prev + S1;
}
// Down N columns of bytes (rows RowStride bytes apart), H rows extended by Pad copies of the first
// row above and of the last below: row i + 1 of Sums (rows SumStride apart) gets the step above of
// extended row i, row 0 is zero.
void PrefixColumns(const uint8_t* Bytes, size_t RowStride, int32_t H, int32_t Pad, int32_t Order, uint32_t* Sums,
                   size_t SumStride, int32_t N);
// Along a row of Pixels pixels of four 16-bit lanes, extended by Pad copies of the first pixel
// before and of the last after: Out (4 x (Pixels + 2 Pad) lanes) gets the Order-fold prefix sums
// of each lane (Order 0 or 2).
void PrefixPixels16(const uint16_t* In, int32_t Pixels, int32_t Pad, int32_t Order, uint32_t* Out);
// Out[x] = (C[0] x Lo[0][x] + sum over k >= 1 of C[k] x (Lo[k][x] + Hi[k][x]) + Round) shr Shift,
// modulo 2^32 before the shift, for x < N; Shift is at least 16, so the result fits 16 bits.
inline uint32_t SumPairsOne(const uint32_t* const* Lo, const uint32_t* const* Hi, const uint32_t* C, int32_t Terms,
                            int32_t X) {
  uint32_t s = C[0] * Lo[0][X];
  for (int32_t k = 1; k < Terms; ++k) s += C[k] * (Lo[k][X] + Hi[k][X]);
  return s;
}
void SumPairs16(const uint32_t* const* Lo, const uint32_t* const* Hi, const uint32_t* C, int32_t Terms, uint32_t Round,
                int32_t Shift, uint16_t* Out, int32_t N);
// Out[x] = min((WeightA x A[x] + (4 - WeightA) x B[x]) shr 6, 255) for the lanes that are not alpha
// (lane 3 of each pixel), which Out keeps: two rows of levels x 16 mixed in quarters (WeightA 0 ..
// 4), truncated to bytes.
inline uint8_t MixToByteOne(uint16_t A, uint16_t B, uint32_t WeightA) {
  const uint32_t v = (WeightA * A + (4 - WeightA) * B) >> 6;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}
void MixToBytes(const uint16_t* A, const uint16_t* B, uint32_t WeightA, uint8_t* Out, int32_t N);

}  // namespace GaussianKernels
