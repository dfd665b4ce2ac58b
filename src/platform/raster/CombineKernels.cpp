// The combine rows of TBitmap32 (dmBlend, cmBlend and cmMerge, any master alpha) as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/CombineKernels.h"

#include "platform/raster/Bitmap32Pixels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/CombineKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/raster/PixelVectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace CombineKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace PixelVectors::HWY_NAMESPACE;

using D32 = hn::ScalableTag<uint32_t>;
using V32 = hn::Vec<D32>;

#if HWY_TARGET != HWY_SCALAR
// The blend of a group of pixels: BlendPixel<M == 255>. With M = 255 the colour and the alpha follow
// Lerp4 at the source alpha (exact at 0 and 255 too); below it the colour follows Lerp4 at
// Round(Fa M / 255) and the alpha MasterBlendAlpha at f = Fa M, which keep B where f = 0.
template <bool FullMaster>
HWY_INLINE V32 Blend(D32 d, V32 F, V32 B, V32 M) {
  const V32 fa = hn::ShiftRight<24>(F);
  if (FullMaster) return Lerp4(d, F, B, fa);
  const V32 f = hn::Mul(fa, M);
  const V32 colour = hn::And(Lerp4(d, F, B, Div255(d, f)), hn::Set(d, 0x00FFFFFFu));
  // BA + Round(f (f - 255 BA) / (255 * 65025)), with the sign of f - 255 BA taken out.
  const hn::RebindToSigned<D32> di;
  const V32 ba = hn::ShiftRight<24>(B);
  const auto u = hn::Sub(hn::BitCast(di, f), hn::BitCast(di, hn::Sub(hn::ShiftLeft<8>(ba), ba)));
  const auto negative = hn::RebindMask(d, hn::Lt(u, hn::Zero(di)));
  const V32 q = DivRound16581375(d, hn::Mul(f, hn::BitCast(d, hn::Abs(u))));
  const V32 alpha = hn::IfThenElse(negative, hn::Sub(ba, q), hn::Add(ba, q));
  return hn::Or(colour, hn::ShiftLeft<24>(alpha));
}

// The merge of a group of pixels: MergePixel<M == 255>, every case of the one-pixel rule chosen per lane.
template <bool FullMaster>
HWY_INLINE V32 Merge(D32 d, V32 F, V32 B, V32 M) {
  const V32 zero = hn::Zero(d), full = hn::Set(d, 255u), alphaMask = hn::Set(d, 0xFF000000u);
  const V32 fa = hn::ShiftRight<24>(F), ba = hn::ShiftRight<24>(B);
  const V32 f = FullMaster ? fa : hn::Mul(fa, M);
  const V32 fa8 = FullMaster ? fa : Div255(d, f);
  // Onto an opaque background: the colour interpolation with alpha 255.
  const V32 ontoOpaque = hn::Or(Lerp4(d, F, B, fa8), alphaMask);
  // Onto a background of alpha 0: the source colour at alpha FA.
  const V32 ontoClear = FullMaster ? F : hn::Or(hn::AndNot(alphaMask, F), hn::ShiftLeft<24>(fa8));
  // Otherwise the weights FA and (1 - FA) BA, each in 65025ths (M = 255) or 255 * 65025ths, their sum SA.
  V32 fw, bw;
  if (FullMaster) {
    fw = hn::Mul(fa, full);
    bw = hn::Mul(hn::Sub(full, fa), ba);
  } else {
    fw = hn::Mul(f, full);
    bw = hn::Mul(hn::Sub(hn::Set(d, Bitmap32Pixels::kFull16), f), ba);
  }
  const V32 den = hn::Max(hn::Add(fw, bw), hn::Set(d, 1u));  // 0 only where the lane is not used
  const V32 half = hn::ShiftRight<1>(den);
  const auto mix = [&](V32 Fc, V32 Bc) {
    return DivSmallQuotient(d, hn::Add(hn::Add(hn::Mul(fw, Fc), hn::Mul(bw, Bc)), half), den);
  };
  const V32 alpha = FullMaster ? Div255(d, den) : DivSmallQuotient(d, hn::Add(den, hn::Set(d, 32512u)),
                                                                   hn::Set(d, Bitmap32Pixels::kFull16));
  const V32 general = hn::Or(hn::Or(hn::ShiftLeft<24>(alpha), hn::ShiftLeft<16>(mix(Channel<16>(d, F), Channel<16>(d, B)))),
                             hn::Or(hn::ShiftLeft<8>(mix(Channel<8>(d, F), Channel<8>(d, B))), mix(Channel<0>(d, F), Channel<0>(d, B))));
  V32 result = hn::IfThenElse(hn::Eq(ba, full), ontoOpaque, general);
  result = hn::IfThenElse(hn::Eq(ba, zero), ontoClear, result);
  if (FullMaster) result = hn::IfThenElse(hn::Eq(fa, full), F, result);
  return hn::IfThenElse(hn::Eq(f, zero), B, result);
}

#endif

// A row of groups: all-transparent groups are left alone, all-opaque ones copied at M = 255, groups
// onto an all-opaque background interpolated; the last pixels follow the one-pixel rule.
template <bool IsMerge, bool FullMaster>
void Row(const TColor32* S, TColor32* D, int32_t N, uint32_t Master) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const V32 m = hn::Set(d, Master), zero = hn::Zero(d), full = hn::Set(d, 255u);
  for (; i + lanes <= N; i += lanes) {
    const V32 F = hn::LoadU(d, S + i);
    const V32 fa = hn::ShiftRight<24>(F);
    if (hn::AllTrue(d, hn::Eq(fa, zero))) continue;
    if (FullMaster && hn::AllTrue(d, hn::Eq(fa, full))) {
      hn::StoreU(F, d, D + i);
      continue;
    }
    const V32 B = hn::LoadU(d, D + i);
    V32 result;
    if (IsMerge && hn::AllTrue(d, hn::Eq(hn::ShiftRight<24>(B), full))) {
      const V32 w = FullMaster ? fa : Div255(d, hn::Mul(fa, m));
      result = hn::IfThenElse(hn::Eq(fa, zero), B, hn::Or(Lerp4(d, F, B, w), hn::Set(d, 0xFF000000u)));
    } else {
      result = IsMerge ? Merge<FullMaster>(d, F, B, m) : Blend<FullMaster>(d, F, B, m);
    }
    hn::StoreU(result, d, D + i);
  }
#endif
  for (; i < N; ++i)
    D[i] = IsMerge ? Bitmap32Pixels::MergePixel<FullMaster>(S[i], D[i], Master)
                   : Bitmap32Pixels::BlendPixel<FullMaster>(S[i], D[i], Master);
}

void BlendRowImpl(const TColor32* S, TColor32* D, int32_t N, uint32_t M) {
  if (M == 255) Row<false, true>(S, D, N, M);
  else Row<false, false>(S, D, N, M);
}

void MergeRowImpl(const TColor32* S, TColor32* D, int32_t N, uint32_t M) {
  if (M == 255) Row<true, true>(S, D, N, M);
  else Row<true, false>(S, D, N, M);
}

}  // namespace HWY_NAMESPACE
}  // namespace CombineKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace CombineKernels {

HWY_EXPORT(BlendRowImpl);
HWY_EXPORT(MergeRowImpl);

void BlendRow(const TColor32* S, TColor32* D, int32_t N, uint32_t M) { HWY_DYNAMIC_DISPATCH(BlendRowImpl)(S, D, N, M); }
void MergeRow(const TColor32* S, TColor32* D, int32_t N, uint32_t M) { HWY_DYNAMIC_DISPATCH(MergeRowImpl)(S, D, N, M); }

}  // namespace CombineKernels
#endif
