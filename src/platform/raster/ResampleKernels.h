// Vector row kernels of the separable resampler: on the integer path (opaque pictures) the horizontal
// pass of one source row into 16-bit channels and the vertical pass of such rows back to pixels; on the
// float path (pictures with alpha) the vertical sums of premultiplied rows and their packing back to
// pixels. Each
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

// Colours are weighted by their alpha plus this small amount: a transparent neighbour adds next to
// nothing to a visible pixel, while an area that is transparent throughout keeps its colours (they
// are data).
constexpr float kAlphaFloor = 1.0f / 4096.0f;

// A float clamped to 0 .. 255 and rounded half up to a byte.
inline uint32_t ToByte(float V) {
  V = std::min(std::max(V, 0.0f), 255.0f);
  return static_cast<uint32_t>(V + 0.5f);
}

// A weighted sum of premultiplied samples (Acc[0 .. 3]: blue, green and red times a', and a' = alpha +
// kAlphaFloor) back to a pixel: 0 where a' is not above 1e-12, else the colours divided by a' and the
// alpha a' - kAlphaFloor x WeightSum, each through ToByte. WeightSum is the sum of the weights that
// took part (below 1 where taps beyond a transparent edge were left out).
inline TColor32 PackPixel(const float* Acc, float WeightSum) {
  const float a = Acc[3];
  if (!(a > 1e-12f)) return 0;
  const float inv = 1.0f / a;
  return (ToByte(a - kAlphaFloor * WeightSum) << 24) | (ToByte(Acc[2] * inv) << 16) | (ToByte(Acc[1] * inv) << 8) |
         ToByte(Acc[0] * inv);
}

// A pixel premultiplied for the float resampler: Out[0 .. 3] = (B a', G a', R a', a') with
// a' = alpha + kAlphaFloor, each channel a float of its byte and each product rounded once.
inline void PremultiplyPixel(TColor32 P, float* Out) {
  const float a = static_cast<float>(P >> 24) + kAlphaFloor;
  Out[0] = static_cast<float>(P & 0xFF) * a;
  Out[1] = static_cast<float>((P >> 8) & 0xFF) * a;
  Out[2] = static_cast<float>((P >> 16) & 0xFF) * a;
  Out[3] = a;
}

// PremultiplyPixel(Src[K], Out + 4 K) for K < N.
void PremultiplyRow(const TColor32* Src, int32_t N, float* Out);
// Acc[i] += Row[i] x W for i < Count, each a product rounded and then a sum rounded.
void AccumulateRow(float* Acc, const float* Row, int32_t Count, float W);
// Out[K] = PackPixel(Acc + 4 K, YSum x XSum4[4 K]) for K < N, where XSum4 holds each pixel's weight
// sum four times (XSum4[4 K .. 4 K + 3] alike).
void PackRow(TColor32* Out, const float* Acc, int32_t N, float YSum, const float* XSum4);
// Whether every pixel of P[0 .. N) has alpha 255.
bool RowOpaque(const TColor32* P, int32_t N);
// Out[4 * K + C] = HorizontalValue(Src, X, K, C) for K < N. False when a pixel it read is not opaque.
bool HorizontalRow(const TColor32* Src, const TTapView& X, int32_t N, int16_t* Out);
// The bytes of Out[0 .. N) are VerticalValue(Rows, Weights, Taps, I) for I < 4 N.
void VerticalRow(const int16_t* const* Rows, const int16_t* Weights, int32_t Taps, int32_t N, TColor32* Out);

}  // namespace ResampleKernels
