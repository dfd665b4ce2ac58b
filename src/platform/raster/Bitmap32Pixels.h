// The per-pixel combine rules of TBitmap32 and the row loops built on them. Shared by the drawing,
// filling, line and text code; the loop is chosen once per call, the pixel functions are inlined.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/CombineKernels.h"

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

// With a master alpha M below 255 the colour is interpolated with FA rounded to a byte,
// FA8 = Round(Fa * M / 255), which keeps it within one step of the exact value; alpha, where a
// rounded FA would be off by more, and the merge of two half-transparent pixels use f = Fa * M
// unrounded (FA in 65025ths).
constexpr uint32_t kFull16 = 255u * 255u;

// BA + Round(f * (f - 255 BA) / (255 * 65025)): the blend alpha FA*FA + (1 - FA)*BA at f = Fa * M.
inline uint32_t MasterBlendAlpha(uint32_t f, uint32_t BA) {
  const int64_t u = static_cast<int64_t>(f) - 255 * static_cast<int64_t>(BA);
  const uint64_t q = (static_cast<uint64_t>(f) * static_cast<uint64_t>(u < 0 ? -u : u) + 8290687u) / 16581375u;
  return static_cast<uint32_t>(u < 0 ? BA - q : BA + q);
}

// dmBlend + cmBlend. The alpha byte follows the colour rule with FA in place of the source alpha,
// which gives FA*FA + (1 - FA)*BA.
template <bool FullMaster>
inline TColor32 BlendPixel(TColor32 F, TColor32 B, uint32_t M) {
  if (FullMaster) {
    const uint32_t fa = F >> 24;
    if (fa == 0) return B;
    if (fa == 255) return F;
    return Lerp4(F, B, fa);
  }
  const uint32_t f = (F >> 24) * M;
  if (f == 0) return B;
  const uint32_t fa8 = Div255(f);
  return (Lerp4(F, B, fa8) & 0x00FFFFFFu) | (MasterBlendAlpha(f, B >> 24) << 24);
}

// dmBlend + cmMerge.
template <bool FullMaster>
inline TColor32 MergePixel(TColor32 F, TColor32 B, uint32_t M) {
  const uint32_t ba = B >> 24;
  if (FullMaster) {
    const uint32_t fa = F >> 24;
    if (fa == 0) return B;
    if (fa == 255) return F;
    if (ba == 0) return F;
    if (ba == 255) return Lerp4(F, B, fa) | 0xFF000000u;
    const uint32_t bw = (255 - fa) * ba;  // (1 - FA) * BA, in 65025ths
    const uint32_t fw = 255 * fa;         // FA, in 65025ths
    const uint32_t den = fw + bw;         // SA, in 65025ths (never 0 here)
    const uint32_t half = den >> 1;
    const uint32_t r = (fw * ((F >> 16) & 0xFF) + bw * ((B >> 16) & 0xFF) + half) / den;
    const uint32_t g = (fw * ((F >> 8) & 0xFF) + bw * ((B >> 8) & 0xFF) + half) / den;
    const uint32_t b = (fw * (F & 0xFF) + bw * (B & 0xFF) + half) / den;
    return (Div255(den) << 24) | (r << 16) | (g << 8) | b;
  }
  const uint32_t f = (F >> 24) * M;
  if (f == 0) return B;
  if (ba == 0) return (F & 0x00FFFFFFu) | (Div255(f) << 24);
  if (ba == 255) return Lerp4(F, B, Div255(f)) | 0xFF000000u;
  // In 255 * 65025ths: FA and (1 - FA) * BA; their sum is SA.
  const uint64_t fw = static_cast<uint64_t>(255) * f;
  const uint64_t bw = static_cast<uint64_t>(kFull16 - f) * ba;
  const uint64_t den = fw + bw;
  const uint64_t half = den >> 1;
  const auto mix = [&](uint32_t shift) {
    return static_cast<TColor32>((fw * ((F >> shift) & 0xFF) + bw * ((B >> shift) & 0xFF) + half) / den) << shift;
  };
  return (static_cast<TColor32>((den + kFull16 / 2) / kFull16) << 24) | mix(16) | mix(8) | mix(0);
}

struct TBlendOp {
  template <bool FullMaster>
  static TColor32 Pixel(TColor32 F, TColor32 B, uint32_t M) { return BlendPixel<FullMaster>(F, B, M); }
};
struct TMergeOp {
  template <bool FullMaster>
  static TColor32 Pixel(TColor32 F, TColor32 B, uint32_t M) { return MergePixel<FullMaster>(F, B, M); }
};

template <class Op>
void CombineConstRow(TColor32 F, TColor32* D, int32_t N) {
  for (int32_t i = 0; i < N; ++i) D[i] = Op::template Pixel<true>(F, D[i], 255);
}

// A row combiner chosen once per call from the source's settings.
using TCombineRowFunc = void (*)(const TColor32* S, TColor32* D, int32_t N, uint32_t M);

inline void CopyRow(const TColor32* S, TColor32* D, int32_t N, uint32_t) {
  std::memmove(D, S, static_cast<size_t>(N) * sizeof(TColor32));
}

// The vector kernels give, pixel for pixel, what BlendPixel and MergePixel give at the master alpha.
inline TCombineRowFunc SelectCombineRow(TDrawMode DrawMode, TCombineMode CombineMode) {
  if (DrawMode == dmOpaque) return &CopyRow;
  if (CombineMode == cmMerge) return &CombineKernels::MergeRow;
  return &CombineKernels::BlendRow;
}

// One pixel combined with a bitmap's own combine mode at master alpha 255 (the "T" operations).
inline TColor32 CombineOne(TCombineMode CombineMode, TColor32 F, TColor32 B) {
  return CombineMode == cmMerge ? MergePixel<true>(F, B, 255) : BlendPixel<true>(F, B, 255);
}

}  // namespace Bitmap32Pixels
