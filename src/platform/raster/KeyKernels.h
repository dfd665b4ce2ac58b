// Vector row kernels of the chroma key: the limited-range Y, U and V of pixels, the distance of U and
// V from the key, and a pixel's key alpha from the nine distances around it. Each kernel gives, value
// for value, what its one-value rule below gives; the widest instruction set of the machine is chosen
// at run time.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/base/MathUtils.h"
#include "platform/base/Types.h"

namespace KeyKernels {

// Round(Sum / 1000) with ties to even, for 0 <= Sum < 2^18: the same value as rounding the double
// quotient.
inline int32_t RoundThousandths(int32_t Sum) {
  int32_t q = Sum / 1000;
  const int32_t r = Sum % 1000;
  if (r > 500 || (r == 500 && (q & 1))) ++q;
  return q;
}
inline uint8_t ClampByte(int32_t V) { return static_cast<uint8_t>(V < 0 ? 0 : (V > 255 ? 255 : V)); }

// Limited-range BT.601 values of a pixel, each clamp(Round(...)) with ties to even:
//   Y = (257 R + 504 G + 98 B + 16000) / 1000, U = (-148 R - 291 G + 439 B + 128000) / 1000,
//   V = (439 R - 368 G - 71 B + 128000) / 1000.
inline void YuvOf(TColor32 Pixel, uint8_t& Y, uint8_t& U, uint8_t& V) {
  const int32_t R = static_cast<int32_t>((Pixel >> 16) & 0xFF);
  const int32_t G = static_cast<int32_t>((Pixel >> 8) & 0xFF);
  const int32_t B = static_cast<int32_t>(Pixel & 0xFF);
  Y = ClampByte(RoundThousandths(257 * R + 504 * G + 98 * B + 16000));
  U = ClampByte(RoundThousandths(-148 * R - 291 * G + 439 * B + 128000));
  V = ClampByte(RoundThousandths(439 * R - 368 * G - 71 * B + 128000));
}

// The distance of (U, V) from the key's (KeyU, KeyV): sqrt(a^2 + b^2) as a single.
inline float UvDistance(int32_t U, int32_t V, int32_t KeyU, int32_t KeyV) {
  const int32_t a = std::abs(U - KeyU), b = std::abs(V - KeyV);
  return static_cast<float>(std::sqrt(static_cast<double>(a * a + b * b)));
}

// What turns a pixel's distances into its alpha.
struct TKeyRule {
  double Similarity = 0;  // distance up to which a pixel counts as key colour
  float Blend = 0;        // width of the soft edge above Similarity
  uint8_t MinLum = 0;     // pixels of lower luma are never keyed
  uint8_t MaxLum = 0;     // pixels of higher luma are never keyed
};

// The alpha of a mean distance D (the sum of nine divided by 2295). With Blend > 0.0001:
// Round(min(1, max(0, (D - Similarity) / Blend)) x 255), ties to even; else 255 when D > Similarity,
// else 0.
inline uint8_t AlphaOfDistance(const TKeyRule& Rule, float D) {
  if (Rule.Blend > 0.0001) {
    double a = (static_cast<double>(D) - Rule.Similarity) / static_cast<double>(Rule.Blend);
    if (!(a > 0)) a = 0;  // also a similarity that is no number
    if (a > 1) a = 1;
    return static_cast<uint8_t>(RoundToInt32(a * 255));
  }
  return static_cast<uint8_t>(D > Rule.Similarity ? 255 : 0);
}

// The alpha of an inner pixel of luma Luma whose distances, row by row, are R0[-1 .. 1], R1[-1 .. 1],
// R2[-1 .. 1]: 255 for a luma outside MinLum .. MaxLum; else the nine summed in single precision in
// that order, divided by 2295 as a single, through AlphaOfDistance.
inline uint8_t InnerAlpha(const TKeyRule& Rule, uint8_t Luma, const float* R0, const float* R1, const float* R2) {
  if (Luma < Rule.MinLum || Luma > Rule.MaxLum) return 255;
  float d = 0;
  for (const float* r : {R0, R1, R2})
    for (int32_t k = -1; k <= 1; ++k) d += r[k];
  return AlphaOfDistance(Rule, d / 2295.0f);
}

// Y[i], U[i], V[i] = YuvOf(Pixels[i]) and A[i] = the pixel's alpha, for i < N.
void YuvRow(const TColor32* Pixels, uint8_t* Y, uint8_t* U, uint8_t* V, uint8_t* A, int32_t N);
// Y[i] = the pixel's Y and D[i] = UvDistance of its U and V from the key, for i < N.
void LumaDistanceRow(const TColor32* Pixels, uint8_t* Y, float* D, int32_t N, int32_t KeyU, int32_t KeyV);
// D[i] = UvDistance(U[i], V[i], KeyU, KeyV), for i < N.
void DistanceRow(const uint8_t* U, const uint8_t* V, float* D, int32_t N, int32_t KeyU, int32_t KeyV);
// Alpha[i] = InnerAlpha(Rule, Luma[i], R0 + i, R1 + i, R2 + i), for i < N (R0[-1] .. R2[N] are read).
void AlphaRow(uint8_t* Alpha, const uint8_t* Luma, const float* R0, const float* R1, const float* R2, int32_t N,
              const TKeyRule& Rule);
// The alpha byte of Pixels[i] becomes Alpha[i], for i < N.
void SetAlphaRow(TColor32* Pixels, const uint8_t* Alpha, int32_t N);

}  // namespace KeyKernels
