// The fade and mask-blend rows of the image transitions as vector kernels. Highway compiles this file
// once per instruction set (foreach_target.h includes it again).
#include "platform/raster/TransitionKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/TransitionKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace TransitionKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D32 = hn::ScalableTag<uint32_t>;
using V32 = hn::Vec<D32>;

void FadeRowImpl(TColor32* D, const TColor32* O, const TColor32* N, int32_t Count, uint32_t P) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const hn::Repartition<uint16_t, D32> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const auto low = hn::Set(d16, 0x00FF), pw = hn::Set(d16, static_cast<uint16_t>(P));
  const auto iw = hn::Set(d16, static_cast<uint16_t>(100 - P)), half = hn::Set(d16, 50);
  const auto magic = hn::Set(d16, 5243), hundred = hn::Set(d16, 100), one = hn::Set(d16, 1);
  // 100 x the exact value plus 50 is at most 25550; its quotient by 100 is (y x 5243) >> 19 for every
  // such y, and a remainder of 0 marks a half, which goes to the even neighbour.
  const auto mix = [&](hn::Vec<decltype(d16)> o, hn::Vec<decltype(d16)> n) {
    const auto y = hn::Add(hn::Add(hn::Mul(o, iw), hn::Mul(n, pw)), half);
    const auto q = hn::ShiftRight<3>(hn::MulHigh(y, magic));
    const auto tie = hn::Eq(hn::Sub(y, hn::Mul(q, hundred)), hn::Zero(d16));
    return hn::Sub(q, hn::IfThenElseZero(tie, hn::And(q, one)));
  };
  for (; i + lanes <= Count; i += lanes) {
    const auto o = hn::BitCast(d16, hn::LoadU(d, O + i)), n = hn::BitCast(d16, hn::LoadU(d, N + i));
    const auto even = mix(hn::And(o, low), hn::And(n, low));
    const auto odd = mix(hn::ShiftRight<8>(o), hn::ShiftRight<8>(n));
    hn::StoreU(hn::BitCast(d, hn::Or(even, hn::ShiftLeft<8>(odd))), d, D + i);
  }
#endif
  for (; i < Count; ++i) D[i] = FadePixel(O[i], N[i], P);
}

void MaskBlendRowImpl(TColor32* D, const TColor32* O, const TColor32* N, const uint8_t* M, int32_t Count, int32_t L,
                      int32_t S) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  // Vectors for smoothing levels that are powers of two up to 128: the floor of the quotient is an
  // arithmetic shift, and (N - O) x W stays within 16 bits.
  int shift = -1;
  for (int k = 0; k <= 7; ++k)
    if (S == (1 << k)) shift = k;
  if (M != nullptr && shift >= 0) {
    const D32 d;
    const hn::Rebind<uint8_t, D32> d8;
    const hn::RebindToSigned<D32> di;
    const hn::Repartition<uint16_t, D32> du16;
    const hn::Repartition<int16_t, D32> di16;
    const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
    const auto level = hn::Set(di, L), smooth = hn::Set(di, S), zero = hn::Zero(di);
    const auto low = hn::Set(du16, 0x00FF);
    for (; i + lanes <= Count; i += lanes) {
      const auto m = hn::BitCast(di, hn::PromoteTo(d, hn::LoadU(d8, M + i)));
      const V32 w = hn::BitCast(d, hn::Min(hn::Max(hn::Sub(m, level), zero), smooth));
      const auto w16 = hn::BitCast(di16, hn::Or(w, hn::ShiftLeft<16>(w)));
      const auto o = hn::BitCast(du16, hn::LoadU(d, O + i)), n = hn::BitCast(du16, hn::LoadU(d, N + i));
      const auto mix = [&](hn::Vec<decltype(du16)> oc, hn::Vec<decltype(du16)> nc) {
        const auto os = hn::BitCast(di16, oc), ns = hn::BitCast(di16, nc);
        return hn::BitCast(du16, hn::Add(os, hn::ShiftRightSame(hn::Mul(hn::Sub(ns, os), w16), shift)));
      };
      const auto even = hn::And(mix(hn::And(o, low), hn::And(n, low)), low);
      const auto odd = mix(hn::ShiftRight<8>(o), hn::ShiftRight<8>(n));
      hn::StoreU(hn::BitCast(d, hn::Or(even, hn::ShiftLeft<8>(odd))), d, D + i);
    }
  }
#endif
  MaskBlendRowScalar(D + i, O + i, N + i, M == nullptr ? nullptr : M + i, Count - i, L, S);
}

}  // namespace HWY_NAMESPACE
}  // namespace TransitionKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace TransitionKernels {

HWY_EXPORT(FadeRowImpl);
HWY_EXPORT(MaskBlendRowImpl);

void FadeRowScalar(TColor32* D, const TColor32* O, const TColor32* N, int32_t Count, uint32_t P) {
  for (int32_t i = 0; i < Count; ++i) D[i] = FadePixel(O[i], N[i], P);
}

void FadeRow(TColor32* D, const TColor32* O, const TColor32* N, int32_t Count, uint32_t P) {
  if (Count > 0) HWY_DYNAMIC_DISPATCH(FadeRowImpl)(D, O, N, Count, P > 100 ? 100 : P);
}

void MaskBlendRowScalar(TColor32* D, const TColor32* O, const TColor32* N, const uint8_t* M, int32_t Count,
                        int32_t L, int32_t S) {
  for (int32_t i = 0; i < Count; ++i)
    D[i] = MaskBlendPixel(O[i], N[i], MaskWeight(M == nullptr ? 0 : M[i], L, S), S);
}

void MaskBlendRow(TColor32* D, const TColor32* O, const TColor32* N, const uint8_t* M, int32_t Count, int32_t L,
                  int32_t S) {
  if (Count <= 0) return;
  S = S < 1 ? 1 : (S > 255 ? 255 : S);
  L = L < -256 ? -256 : (L > 256 ? 256 : L);  // beyond these every weight is S or 0 anyway
  HWY_DYNAMIC_DISPATCH(MaskBlendRowImpl)(D, O, N, M, Count, L, S);
}

}  // namespace TransitionKernels
#endif
