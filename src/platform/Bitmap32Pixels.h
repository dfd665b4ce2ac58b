// The per-pixel combine rules of TBitmap32 and the row loops built on them. Shared by the drawing,
// filling, line and text code; the loop is chosen once per call, the pixel functions are inlined.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/Bitmap32.h"

namespace Bitmap32Pixels {

// Round(X / 255) for 0 <= X <= 65025.
inline uint32_t Div255(uint32_t X) {
  X += 128;
  return (X + (X >> 8)) >> 8;
}

// Round((W * F + (255 - W) * B) / 255) for each of the four bytes, W in 0..255.
inline TColor32 Lerp4(TColor32 F, TColor32 B, uint32_t W) {
  const uint32_t iw = 255 - W;
  uint32_t rb = (F & 0x00FF00FFu) * W + (B & 0x00FF00FFu) * iw + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((F >> 8) & 0x00FF00FFu) * W + ((B >> 8) & 0x00FF00FFu) * iw + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// The effective source alpha: source alpha x master alpha / 255.
template <bool FullMaster>
inline uint32_t EffectiveAlpha(TColor32 F, uint32_t M) {
  return FullMaster ? (F >> 24) : Div255((F >> 24) * M);
}

// dmBlend + cmBlend. The alpha byte follows the colour rule with FA in place of the source alpha,
// which gives FA*FA + (1 - FA)*BA.
template <bool FullMaster>
inline TColor32 BlendPixel(TColor32 F, TColor32 B, uint32_t M) {
  const uint32_t fa = EffectiveAlpha<FullMaster>(F, M);
  if (fa == 0) return B;
  if (fa == 255) return F;
  return Lerp4((F & 0x00FFFFFFu) | (fa << 24), B, fa);
}

// dmBlend + cmMerge.
template <bool FullMaster>
inline TColor32 MergePixel(TColor32 F, TColor32 B, uint32_t M) {
  const uint32_t fa = EffectiveAlpha<FullMaster>(F, M);
  if (fa == 0) return B;
  if (fa == 255) return F;
  const uint32_t ba = B >> 24;
  if (ba == 0) return (F & 0x00FFFFFFu) | (fa << 24);
  if (ba == 255) return Lerp4(F, B, fa) | 0xFF000000u;
  const uint32_t bw = (255 - fa) * ba;   // (1 - FA) * BA, in 255ths squared
  const uint32_t fw = 255 * fa;          // FA, in 255ths squared
  const uint32_t den = fw + bw;          // SA, in 255ths squared (never 0 here)
  const uint32_t half = den >> 1;
  const uint32_t r = (fw * ((F >> 16) & 0xFF) + bw * ((B >> 16) & 0xFF) + half) / den;
  const uint32_t g = (fw * ((F >> 8) & 0xFF) + bw * ((B >> 8) & 0xFF) + half) / den;
  const uint32_t b = (fw * (F & 0xFF) + bw * (B & 0xFF) + half) / den;
  return (Div255(den) << 24) | (r << 16) | (g << 8) | b;
}

struct TBlendOp {
  template <bool FullMaster>
  static TColor32 Pixel(TColor32 F, TColor32 B, uint32_t M) { return BlendPixel<FullMaster>(F, B, M); }
};
struct TMergeOp {
  template <bool FullMaster>
  static TColor32 Pixel(TColor32 F, TColor32 B, uint32_t M) { return MergePixel<FullMaster>(F, B, M); }
};

template <class Op, bool FullMaster>
void CombineRow(const TColor32* S, TColor32* D, int32_t N, uint32_t M) {
  for (int32_t i = 0; i < N; ++i) D[i] = Op::template Pixel<FullMaster>(S[i], D[i], M);
}

template <class Op>
void CombineConstRow(TColor32 F, TColor32* D, int32_t N) {
  for (int32_t i = 0; i < N; ++i) D[i] = Op::template Pixel<true>(F, D[i], 255);
}

// A row combiner chosen once per call from the source's settings.
using TCombineRowFunc = void (*)(const TColor32* S, TColor32* D, int32_t N, uint32_t M);

inline void CopyRow(const TColor32* S, TColor32* D, int32_t N, uint32_t) {
  std::memmove(D, S, static_cast<size_t>(N) * sizeof(TColor32));
}

inline TCombineRowFunc SelectCombineRow(TDrawMode DrawMode, TCombineMode CombineMode, uint32_t M) {
  if (DrawMode == dmOpaque) return &CopyRow;
  if (CombineMode == cmMerge) return M == 255 ? &CombineRow<TMergeOp, true> : &CombineRow<TMergeOp, false>;
  return M == 255 ? &CombineRow<TBlendOp, true> : &CombineRow<TBlendOp, false>;
}

// One pixel combined with a bitmap's own combine mode at master alpha 255 (the "T" operations).
inline TColor32 CombineOne(TCombineMode CombineMode, TColor32 F, TColor32 B) {
  return CombineMode == cmMerge ? MergePixel<true>(F, B, 255) : BlendPixel<true>(F, B, 255);
}

}  // namespace Bitmap32Pixels
