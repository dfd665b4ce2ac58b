// Vector kernels of the audio engine's mixer. Each gives, sample for sample, what its scalar rule
// below gives; the widest instruction set of the machine is chosen at run time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace MixKernels {

// The scalar rules.
inline float ScaleSample(float S, float Volume) { return S * Volume; }
// Clipped at full scale (a value that is not a number gives the floor) and rounded to nearest,
// halves to even: adding and taking away 1.5 x 2^23 leaves no fraction bits.
inline int16_t FloatToS16Sample(float V) {
  float v = V * 32768.0f;
  v = !(v >= -32768.0f) ? -32768.0f : std::min(v, 32767.0f);
  return static_cast<int16_t>((v + 12582912.0f) - 12582912.0f);
}

// The magnitude of a little-endian signed 16-bit sample stored at P (32768 for -32768).
inline int32_t AbsS16Sample(const uint8_t* P) {
  const int16_t s = static_cast<int16_t>(static_cast<uint16_t>(P[0]) | (static_cast<uint16_t>(P[1]) << 8));
  return s < 0 ? -static_cast<int32_t>(s) : static_cast<int32_t>(s);
}

// D[i] = S[i] x Volume for i < N.
void ScaleRow(const float* S, float* D, size_t N, float Volume);
// D[i] += S[i] x Volume for i < N (the product rounded first, then the sum).
void AccumulateRow(const float* S, float* D, size_t N, float Volume);
// D[i] = FloatToS16Sample(S[i]) for i < N.
void FloatToS16Row(const float* S, int16_t* D, size_t N);
// The largest AbsS16Sample of the N samples from S (2 N bytes, any alignment), and 0 for none.
int32_t MaxAbsS16Row(const uint8_t* S, size_t N);

}  // namespace MixKernels
