// The per-pixel combine rules of TBitmap32 and the row loops built on them. Shared by the drawing,
// filling, line and text code; the loop is chosen once per call, the pixel functions are inlined.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/raster/Bitmap32.h"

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

template <class Op, bool FullMaster>
void CombineRow(const TColor32* S, TColor32* D, int32_t N, uint32_t M) {
  for (int32_t i = 0; i < N; ++i) D[i] = Op::template Pixel<FullMaster>(S[i], D[i], M);
}

#if defined(__SSE2__)
// Lerp4 of four pixels at once, each with its own weight (the low byte of each 32-bit lane of W);
// the same rounding as Lerp4, so both give identical pixels.
inline __m128i Lerp4x4(__m128i F, __m128i B, __m128i W) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w2 = _mm_or_si128(W, _mm_slli_epi32(W, 16));  // (w, w) in each 32-bit lane
  const __m128i wLo = _mm_unpacklo_epi32(w2, w2), wHi = _mm_unpackhi_epi32(w2, w2);
  const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
  auto half = [&](__m128i f, __m128i b, __m128i w) {
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(f, w), _mm_mullo_epi16(b, _mm_sub_epi16(c255, w))), c128);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  const __m128i lo = half(_mm_unpacklo_epi8(F, zero), _mm_unpacklo_epi8(B, zero), wLo);
  const __m128i hi = half(_mm_unpackhi_epi8(F, zero), _mm_unpackhi_epi8(B, zero), wHi);
  return _mm_packus_epi16(lo, hi);
}

// Round(P / (255 * 65025)) in each 32-bit lane, for 0 <= P <= 65025 * 65025.
inline __m128i DivRound16581375x4(__m128i P) {
  const __m128i m = _mm_set1_epi32(static_cast<int>(2172847368u));  // ceil(2^55 / 16581375)
  P = _mm_add_epi32(P, _mm_set1_epi32(8290687));
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(P, m), 55);
  const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(P, 32), m), 55);
  return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// The blend alpha FA*FA + (1 - FA)*BA of four pixels at f = Fa * M: BA + Round(f * (f - 255 BA) /
// (255 * 65025)), in the alpha byte.
inline __m128i MasterBlendAlpha4(__m128i B, __m128i f) {
  const __m128i ba = _mm_srli_epi32(B, 24);
  const __m128i u = _mm_sub_epi32(f, _mm_sub_epi32(_mm_slli_epi32(ba, 8), ba));  // f - 255 BA
  const __m128i negative = _mm_srai_epi32(u, 31);
  const __m128i au = _mm_sub_epi32(_mm_xor_si128(u, negative), negative);
  // f * |u|, both below 65536: the 16 x 16 -> 32-bit product of the low halves.
  const __m128i lo = _mm_mullo_epi16(f, au), hi = _mm_mulhi_epu16(f, au);
  const __m128i p = _mm_or_si128(_mm_and_si128(lo, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(hi, 16));
  __m128i q = DivRound16581375x4(p);
  q = _mm_sub_epi32(_mm_xor_si128(q, negative), negative);
  return _mm_slli_epi32(_mm_add_epi32(ba, q), 24);
}

// Round(f / 255) of each lane, in the alpha byte.
inline __m128i Div255Alpha4(__m128i f) {
  const __m128i t = _mm_add_epi32(f, _mm_set1_epi32(128));
  return _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8), 24);
}

template <class Op>
inline void CombinePartialMasterRow(const TColor32* S, TColor32* D, int32_t N, uint32_t M) {
  constexpr bool merge = std::is_same_v<Op, TMergeOp>;
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
  const __m128i master = _mm_set1_epi32(static_cast<int>(M));
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int32_t i = 0;
  for (; i + 4 <= N; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i));
    // f = Fa * M fits 16 bits; _mm_mullo_epi16 on the low halves gives it exactly.
    const __m128i f = _mm_mullo_epi16(_mm_srli_epi32(s, 24), master);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(f, zero)) == 0xFFFF) continue;
    const __m128i fa8 = _mm_srli_epi32(Div255Alpha4(f), 24);
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + i));
    __m128i result;
    if (!merge) {
      result = _mm_or_si128(_mm_andnot_si128(alphaMask, Lerp4x4(s, b, fa8)), MasterBlendAlpha4(b, f));
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srai_epi32(b, 24), ones)) == 0xFFFF) {
      result = _mm_or_si128(Lerp4x4(s, b, fa8), alphaMask);  // onto opaque: alpha stays 255
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(b, 24), zero)) == 0xFFFF) {
      // Onto alpha 0 every pixel with f > 0 becomes the source colour at alpha FA; f = 0 keeps B.
      const __m128i keep = _mm_cmpeq_epi32(f, zero);
      const __m128i merged = _mm_or_si128(_mm_andnot_si128(alphaMask, s), _mm_slli_epi32(fa8, 24));
      result = _mm_or_si128(_mm_and_si128(keep, b), _mm_andnot_si128(keep, merged));
    } else {
      for (int32_t k = i; k < i + 4; ++k) D[k] = Op::template Pixel<false>(S[k], D[k], M);
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), result);
  }
  for (; i < N; ++i) D[i] = Op::template Pixel<false>(S[i], D[i], M);
}

template <>
inline void CombineRow<TBlendOp, false>(const TColor32* S, TColor32* D, int32_t N, uint32_t M) {
  CombinePartialMasterRow<TBlendOp>(S, D, N, M);
}

template <>
inline void CombineRow<TMergeOp, false>(const TColor32* S, TColor32* D, int32_t N, uint32_t M) {
  CombinePartialMasterRow<TMergeOp>(S, D, N, M);
}

// Blend and merge at master alpha 255, four pixels at a time. Groups of four that are all transparent
// are skipped, all opaque copied, and merges onto an all-opaque background interpolated; the rest
// go through the one-pixel rules, so every pixel gets what those rules give.
template <>
inline void CombineRow<TBlendOp, true>(const TColor32* S, TColor32* D, int32_t N, uint32_t) {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
  int32_t i = 0;
  for (; i + 4 <= N; i += 4) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i));
    const __m128i fa = _mm_srli_epi32(f, 24);
    const int transparent = _mm_movemask_epi8(_mm_cmpeq_epi32(fa, zero));
    if (transparent == 0xFFFF) continue;
    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srai_epi32(f, 24), ones));
    if (opaque == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), f);
      continue;
    }
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), Lerp4x4(f, b, fa));
  }
  for (; i < N; ++i) D[i] = BlendPixel<true>(S[i], D[i], 255);
}

template <>
inline void CombineRow<TMergeOp, true>(const TColor32* S, TColor32* D, int32_t N, uint32_t) {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int32_t i = 0;
  for (; i + 4 <= N; i += 4) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i));
    const __m128i fa = _mm_srli_epi32(f, 24);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(fa, zero)) == 0xFFFF) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srai_epi32(f, 24), ones)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), f);
      continue;
    }
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srai_epi32(b, 24), ones)) == 0xFFFF) {
      // Onto opaque pixels a merge is the colour interpolation with alpha 255.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), _mm_or_si128(Lerp4x4(f, b, fa), alphaMask));
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(b, 24), zero)) == 0xFFFF) {
      // Onto alpha 0 the source itself, except where its own alpha is 0.
      const __m128i keep = _mm_cmpeq_epi32(fa, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), _mm_or_si128(_mm_and_si128(keep, b), _mm_andnot_si128(keep, f)));
      continue;
    }
    for (int32_t k = i; k < i + 4; ++k) D[k] = MergePixel<true>(S[k], D[k], 255);
  }
  for (; i < N; ++i) D[i] = MergePixel<true>(S[i], D[i], 255);
}
#endif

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
