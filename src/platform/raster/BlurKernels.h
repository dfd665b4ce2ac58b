// Vector row kernels of the box blur that the shadows run down the columns of their shape plane:
// running sums of 16-bit shape values and their averages. Each kernel gives, value for value, what
// its one-value rule below gives; the widest instruction set of the machine is chosen at run time.
#pragma once

#include <cstdint>

namespace BlurKernels {

// The average of a running sum: Trunc(float(Sum) x Inv + 0.5), two roundings in single precision
// (no fused multiply-add), for sums below 2^31 whose average fits 16 bits.
inline uint16_t AverageValue(uint32_t Sum, float Inv) {
  return static_cast<uint16_t>(static_cast<float>(Sum) * Inv + 0.5f);
}

// Sums[i] += Row[i], for i < N.
void AddRow(uint32_t* Sums, const uint16_t* Row, int32_t N);
// Sums[i] -= Row[i], for i < N.
void SubtractRow(uint32_t* Sums, const uint16_t* Row, int32_t N);
// Out[i] = AverageValue(Sums[i], Inv), for i < N.
void AverageRow(uint16_t* Out, const uint32_t* Sums, int32_t N, float Inv);
// Out[i] = AverageValue(Prefix[i + Window] - Prefix[i], Inv), for i < N: the averages of a window
// sliding along the values whose running totals are Prefix (modulo 2^32, each window's own sum
// below 2^31).
void WindowAverageRow(uint16_t* Out, const uint32_t* Prefix, int32_t N, int32_t Window, float Inv);

}  // namespace BlurKernels
