// Vector row kernels of the separable resampler's integer path (opaque pictures): the horizontal pass
// of one source row into 16-bit channels, and the vertical pass of such rows back to pixels. Each
// kernel gives, value for value, what its rule below gives; the widest instruction set of the machine
// is chosen at run time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/base/Types.h"

namespace ResampleKernels {

// The taps of one axis in 16-bit fixed point (weights summing to 16384), Count per destination pixel
// (even). Contiguous: the taps of pixel K are the Count pixels from First[K]; otherwise the pixels
// Index[K * Count + t].
struct TTapView {
  int32_t Count;
  bool Contiguous;
  const int32_t* First;
  const int32_t* Index;
  const int16_t* Weight;
};

// Source pixel t of destination pixel K.
inline TColor32 TapPixel(const TColor32* Src, const TTapView& X, int32_t K, int32_t T) {
  return X.Contiguous ? Src[X.First[K] + T] : Src[X.Index[static_cast<size_t>(K) * X.Count + T]];
}

// Channel C (0 blue .. 3 alpha) of destination pixel K of the horizontal pass: the weighted sum with
// 14 fraction bits, rounded to 6 fraction bits (arithmetic shift), saturated to 16 bits.
inline int16_t HorizontalValue(const TColor32* Src, const TTapView& X, int32_t K, int C) {
  int32_t acc = 128;
  for (int32_t t = 0; t < X.Count; ++t)
    acc += static_cast<int32_t>((TapPixel(Src, X, K, t) >> (8 * C)) & 0xFF) * X.Weight[static_cast<size_t>(K) * X.Count + t];
  return static_cast<int16_t>(std::clamp(acc >> 8, -32768, 32767));
}

// Channel value I (pixel I / 4, channel I % 4) of the vertical pass over Taps rows of 16-bit values:
// the weighted sum rounded away its 20 fraction bits, clamped to a byte; alpha is always 255.
inline uint8_t VerticalValue(const int16_t* const* Rows, const int16_t* Weights, int32_t Taps, int32_t I) {
  if (I % 4 == 3) return 255;
  int32_t acc = 1 << 19;
  for (int32_t t = 0; t < Taps; ++t) acc += Rows[t][I] * Weights[t];
  return static_cast<uint8_t>(std::clamp(acc >> 20, 0, 255));
}

// Whether every pixel of P[0 .. N) has alpha 255.
bool RowOpaque(const TColor32* P, int32_t N);
// Out[4 * K + C] = HorizontalValue(Src, X, K, C) for K < N. False when a pixel it read is not opaque.
bool HorizontalRow(const TColor32* Src, const TTapView& X, int32_t N, int16_t* Out);
// The bytes of Out[0 .. N) are VerticalValue(Rows, Weights, Taps, I) for I < 4 N.
void VerticalRow(const int16_t* const* Rows, const int16_t* Weights, int32_t Taps, int32_t N, TColor32* Out);

}  // namespace ResampleKernels
