// Vector row kernels of the colour correction's cross-channel steps: saturation, vibrance and
// clarity, in integer arithmetic (each kernel gives, pixel for pixel, what its one-pixel rule gives).
// The per-channel steps go through ColourKernels::TablesRow. Alpha is kept.
#pragma once

#include <algorithm>
#include <cstddef>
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

// A 3-D colour table applied trilinearly. Triples holds N^3 (red, green, blue) entries of 0 .. 65535,
// red index fastest, then green, then blue; a byte v lies at grid position v (N - 1) / 255 (in
// double), that is at Index[v] (cut to N - 2) plus Frac[v] (rounded to float).
struct TLut3DForm {
  const uint16_t* Triples = nullptr;
  int32_t N = 2;
  int32_t Index[256] = {};
  float Frac[256] = {};
  float Blend = 1;  // the share of the table's colour, 0 .. 1
  // Set by Lut3DFormSet when every Index and Frac equals its arithmetic form (the vector kernel's).
  bool Arithmetic = false;
};
// The grid index of a byte, (v (N - 1)) div 255 = (v (N - 1) x 32897) shr 23 for every product
// below 2^15, cut to N - 2; its fraction (v (N - 1) - 255 index) / 255 in float. The vector kernel
// works with these; Lut3DFormSet checks them against the tables.
inline int32_t LutIndexOf(int32_t V, int32_t N) { return std::min((V * (N - 1) * 32897) >> 23, N - 2); }
inline float LutFracOf(int32_t V, int32_t N) {
  return static_cast<float>(V * (N - 1) - 255 * LutIndexOf(V, N)) / 255.0f;
}
// Fills Index, Frac and Arithmetic for a table of N (2 .. 65) per side.
void Lut3DFormSet(TLut3DForm& F, const uint16_t* Triples, int32_t N, float Blend);
// Trunc(X + 0.5) (in double) cut to 0 .. 255.
inline uint32_t LutByte(float X) {
  const double x = X;
  if (!(x > 0)) return 0;
  if (x >= 255) return 255;
  return static_cast<uint32_t>(x + 0.5);
}
// Per channel: the table's value (divided by 257) interpolated along red, then green, then blue,
// then mixed into the channel by Blend; alpha kept.
inline TColor32 Lut3DPixel(TColor32 P, const TLut3DForm& F) {
  const uint32_t rc = (P >> 16) & 0xFF, gc = (P >> 8) & 0xFF, bc = P & 0xFF;
  const float fr = F.Frac[rc], fg = F.Frac[gc], fb = F.Frac[bc];
  const size_t strideG = static_cast<size_t>(F.N), strideB = static_cast<size_t>(F.N) * static_cast<size_t>(F.N);
  const uint16_t* c000 = F.Triples + 3 * (static_cast<size_t>(F.Index[rc]) + strideG * static_cast<size_t>(F.Index[gc]) +
                                          strideB * static_cast<size_t>(F.Index[bc]));
  const uint16_t* c100 = c000 + 3;
  const uint16_t* c010 = c000 + 3 * strideG;
  const uint16_t* c110 = c010 + 3;
  const uint16_t* c001 = c000 + 3 * strideB;
  const uint16_t* c101 = c001 + 3;
  const uint16_t* c011 = c001 + 3 * strideG;
  const uint16_t* c111 = c011 + 3;
  uint32_t out = P & 0xFF000000u;
  const uint32_t source[3] = {rc, gc, bc};
  for (int c = 0; c < 3; ++c) {
    const float x00 = c000[c] + (c100[c] - c000[c]) * fr, x10 = c010[c] + (c110[c] - c010[c]) * fr;
    const float x01 = c001[c] + (c101[c] - c001[c]) * fr, x11 = c011[c] + (c111[c] - c011[c]) * fr;
    const float y0 = x00 + (x10 - x00) * fg, y1 = x01 + (x11 - x01) * fg;
    const float v = (y0 + (y1 - y0) * fb) / 257.0f;
    const float mixed = static_cast<float>(source[c]) + (v - static_cast<float>(source[c])) * F.Blend;
    out |= LutByte(mixed) << (16 - 8 * c);
  }
  return out;
}

// Row[i] = the rule applied to Row[i], for i < N.
void Lut3DRow(const TLut3DForm& F, TColor32* Row, int32_t N);
void SaturateRow(TColor32* Row, int32_t N, int32_t K);
void VibranceRow(TColor32* Row, int32_t N, int32_t V);
void ClarityRow(TColor32* Row, const TColor32* Blurred, int32_t N, int32_t K);

}  // namespace CorrectionKernels
