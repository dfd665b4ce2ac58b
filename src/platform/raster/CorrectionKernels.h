// Vector row kernels of the colour correction's cross-channel steps: saturation, vibrance and
// clarity, in integer arithmetic (each kernel gives, pixel for pixel, what its one-pixel rule gives).
// The per-channel steps go through ColourKernels::TablesRow. Alpha is kept.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/ColourKernels.h"

namespace CorrectionKernels {

inline int32_t CorrClampByte(int32_t V) { return V < 0 ? 0 : (V > 255 ? 255 : V); }

// Each channel c := L + ((c - L) x K) shr 8 (arithmetic shift), cut to 0 .. 255, with
// L = ColourKernels::Luminance: K 256 keeps the pixel, 0 makes it grey, 512 doubles its colour.
inline TColor32 SaturatePixel(TColor32 P, int32_t K) {
  const int32_t l = static_cast<int32_t>(ColourKernels::Luminance(P));
  const auto ch = [&](int32_t s) {
    const int32_t c = static_cast<int32_t>((P >> s) & 0xFF);
    return static_cast<uint32_t>(CorrClampByte(l + (((c - l) * K) >> 8))) << s;
  };
  return (P & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}
// SaturatePixel with K = 256 + ((V x (255 - (max - min))) shr 8), V in -256 .. 256: the less
// saturated a pixel (max - min of its channels), the more V acts on it.
inline int32_t VibranceFactor(TColor32 P, int32_t V) {
  const int32_t r = static_cast<int32_t>((P >> 16) & 0xFF), g = static_cast<int32_t>((P >> 8) & 0xFF),
                b = static_cast<int32_t>(P & 0xFF);
  const int32_t mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int32_t mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return 256 + ((V * (255 - (mx - mn))) >> 8);
}
inline TColor32 VibrancePixel(TColor32 P, int32_t V) { return SaturatePixel(P, VibranceFactor(P, V)); }
// Each channel c := c + ((c - b) x K) shr 8, cut to 0 .. 255, b the channel of the blurred pixel B.
inline TColor32 ClarityPixel(TColor32 P, TColor32 B, int32_t K) {
  const auto ch = [&](int32_t s) {
    const int32_t c = static_cast<int32_t>((P >> s) & 0xFF), b = static_cast<int32_t>((B >> s) & 0xFF);
    return static_cast<uint32_t>(CorrClampByte(c + (((c - b) * K) >> 8))) << s;
  };
  return (P & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// Row[i] = the rule applied to Row[i], for i < N.
void SaturateRow(TColor32* Row, int32_t N, int32_t K);
void VibranceRow(TColor32* Row, int32_t N, int32_t V);
void ClarityRow(TColor32* Row, const TColor32* Blurred, int32_t N, int32_t K);

}  // namespace CorrectionKernels
