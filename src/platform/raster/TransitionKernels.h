// Row kernels of the image transitions and the mask blend: each gives, byte for byte, what its scalar
// rule gives; the widest instruction set of the machine is chosen at run time.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"

namespace TransitionKernels {

// Round(O + (N - O) x P / 100), halves to even, for one byte; P in 0..100.
inline uint32_t FadeByte(uint32_t O, uint32_t N, uint32_t P) {
  const uint32_t x = O * (100 - P) + N * P;  // 100 times the exact result
  uint32_t q = (x + 50) / 100;
  if ((x + 50) % 100 == 0 && (q & 1u) != 0) --q;
  return q;
}
inline TColor32 FadePixel(TColor32 O, TColor32 N, uint32_t P) {
  return FadeByte(O & 0xFF, N & 0xFF, P) | (FadeByte((O >> 8) & 0xFF, (N >> 8) & 0xFF, P) << 8) |
         (FadeByte((O >> 16) & 0xFF, (N >> 16) & 0xFF, P) << 16) | (FadeByte(O >> 24, N >> 24, P) << 24);
}
// D[i] = FadePixel(O[i], N[i], P) for i < Count; D may be O or N.
void FadeRowScalar(TColor32* D, const TColor32* O, const TColor32* N, int32_t Count, uint32_t P);
void FadeRow(TColor32* D, const TColor32* O, const TColor32* N, int32_t Count, uint32_t P);

// The weight of mask byte M at level L and smoothing S: M - L limited to 0 .. S.
inline int32_t MaskWeight(int32_t M, int32_t L, int32_t S) {
  const int32_t w = M - L;
  return w < 0 ? 0 : (w > S ? S : w);
}
// O + floor((N - O) x W / S) for each of the four bytes, 0 <= W <= S.
inline TColor32 MaskBlendPixel(TColor32 O, TColor32 N, int32_t W, int32_t S) {
  TColor32 r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t o = static_cast<int32_t>((O >> shift) & 0xFF), n = static_cast<int32_t>((N >> shift) & 0xFF);
    const int32_t d = (n - o) * W;
    const int32_t q = d >= 0 ? d / S : -((-d + S - 1) / S);  // floor division
    r |= static_cast<TColor32>(o + q) << shift;
  }
  return r;
}
// D[i] = MaskBlendPixel(O[i], N[i], MaskWeight(M[i], L, S), S) for i < Count, S in 1..255; a null M
// reads every mask byte as 0. D may be O or N.
void MaskBlendRowScalar(TColor32* D, const TColor32* O, const TColor32* N, const uint8_t* M, int32_t Count,
                        int32_t L, int32_t S);
void MaskBlendRow(TColor32* D, const TColor32* O, const TColor32* N, const uint8_t* M, int32_t Count, int32_t L,
                  int32_t S);

}  // namespace TransitionKernels
