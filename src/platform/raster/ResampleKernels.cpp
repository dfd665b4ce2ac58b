// The resampler rows of ResampleKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/ResampleKernels.h"

#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/ResampleKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace ResampleKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

bool RowOpaqueImpl(const TColor32* P, int32_t N) {
  uint32_t all = 0xFFFFFFFFu;
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint32_t> d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  auto acc = hn::Set(d, 0xFFFFFFFFu);
  for (; i + lanes <= N; i += lanes) acc = hn::And(acc, hn::LoadU(d, P + i));
  const auto alpha = hn::Set(d, 0xFF000000u);
  if (!hn::AllTrue(d, hn::Eq(hn::And(acc, alpha), alpha))) return false;
#endif
  for (; i < N; ++i) all &= P[i];
  return (all >> 24) == 255;
}

#if HWY_TARGET != HWY_SCALAR
// The horizontal pass works on one destination pixel per 128-bit vector: its taps are multiplied
// by their weights in pairs (two pixels' channels interleaved as 16-bit values).
using TResamplePixels = hn::Full128<uint32_t>;
using TResampleWords = hn::Full128<int16_t>;
using TResampleSums = hn::Full128<int32_t>;

// The first two pixels of V as 16-bit pairs b0 b1 g0 g1 r0 r1 a0 a1.
HWY_INLINE hn::Vec<TResampleWords> ResamplePairOf(hn::Vec<TResamplePixels> V) {
  const hn::Full128<uint8_t> d8;
  const hn::Full128<uint16_t> d16;
  const auto wide = hn::ZipLower(hn::BitCast(d8, V), hn::Zero(d8));  // 16-bit channels of pixels 0, 1
  return hn::BitCast(TResampleWords(), hn::InterleaveLower(d16, wide, hn::ShiftRightBytes<8>(d16, wide)));
}

HWY_INLINE hn::Vec<TResampleSums> ResampleMulPair(hn::Vec<TResampleSums> Acc, hn::Vec<TResamplePixels> V,
                                                  const int16_t* W) {
  const TResampleSums d32;
  int32_t w01;
  std::memcpy(&w01, W, 4);
  auto unused = hn::Zero(d32);
  return hn::ReorderWidenMulAccumulate(d32, ResamplePairOf(V), hn::BitCast(TResampleWords(), hn::Set(d32, w01)),
                                       Acc, unused);
}

// The sums of destination pixel K (32-bit B, G, R, A, 6 fraction bits); All is ANDed with every pixel read.
template <bool Contiguous, int FixedTaps>
HWY_INLINE hn::Vec<TResampleSums> ResampleTapSum(const TColor32* Src, const TTapView& X, int32_t K,
                                                 hn::Vec<TResamplePixels>& All) {
  const TResamplePixels dp;
  const TResampleSums d32;
  const int32_t taps = FixedTaps ? FixedTaps : X.Count;
  const int16_t* weight = X.Weight + static_cast<size_t>(K) * taps;
  auto acc = hn::Set(d32, 128);
  if (Contiguous) {
    const TColor32* p = Src + X.First[K];
    int32_t t = 0;
    for (; t + 4 <= taps; t += 4) {
      const auto v = hn::LoadU(dp, p + t);
      All = hn::And(All, v);
      acc = ResampleMulPair(acc, v, weight + t);
      acc = ResampleMulPair(acc, hn::ShiftRightBytes<8>(dp, v), weight + t + 2);
    }
    if (t < taps) {
      alignas(16) uint32_t two[4] = {p[t], p[t + 1], p[t], p[t + 1]};
      const auto v = hn::Load(dp, two);
      All = hn::And(All, v);
      acc = ResampleMulPair(acc, v, weight + t);
    }
  } else {
    const int32_t* index = X.Index + static_cast<size_t>(K) * taps;
    for (int32_t t = 0; t < taps; t += 2) {
      alignas(16) uint32_t two[4] = {Src[index[t]], Src[index[t + 1]], Src[index[t]], Src[index[t + 1]]};
      const auto v = hn::Load(dp, two);
      All = hn::And(All, v);
      acc = ResampleMulPair(acc, v, weight + t);
    }
  }
  return hn::ShiftRight<8>(acc);
}

template <bool Contiguous, int FixedTaps>
HWY_INLINE bool ResampleHorizontal(const TColor32* Src, const TTapView& X, int32_t N, int16_t* Out) {
  const TResamplePixels dp;
  const hn::Full64<int16_t> dOut;
  auto all = hn::Set(dp, 0xFFFFFFFFu);
  for (int32_t k = 0; k < N; ++k)
    hn::StoreU(hn::DemoteTo(dOut, ResampleTapSum<Contiguous, FixedTaps>(Src, X, k, all)), dOut, Out + 4 * k);
  const auto alpha = hn::Set(dp, 0xFF000000u);
  return hn::AllTrue(dp, hn::Eq(hn::And(all, alpha), alpha));
}
#endif

bool HorizontalRowImpl(const TColor32* Src, const TTapView& X, int32_t N, int16_t* Out) {
#if HWY_TARGET != HWY_SCALAR
  if (!X.Contiguous) return ResampleHorizontal<false, 0>(Src, X, N, Out);
  if (X.Count == 2) return ResampleHorizontal<true, 2>(Src, X, N, Out);
  if (X.Count == 4) return ResampleHorizontal<true, 4>(Src, X, N, Out);
  return ResampleHorizontal<true, 0>(Src, X, N, Out);
#else
  uint32_t all = 0xFFFFFFFFu;
  for (int32_t k = 0; k < N; ++k) {
    for (int32_t t = 0; t < X.Count; ++t) all &= TapPixel(Src, X, k, t);
    for (int c = 0; c < 4; ++c) Out[4 * k + c] = HorizontalValue(Src, X, k, c);
  }
  return (all >> 24) == 255;
#endif
}

void VerticalRowImpl(const int16_t* const* Rows, const int16_t* Weights, int32_t Taps, int32_t N, TColor32* Out) {
  const int32_t values = 4 * N;
  uint8_t* out = reinterpret_cast<uint8_t*>(Out);
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  // Channel values side by side in 32-bit lanes (a whole number of pixels per vector).
  const hn::ScalableTag<int32_t> d32;
  const hn::Rebind<int16_t, decltype(d32)> d16;
  const hn::Rebind<uint8_t, decltype(d32)> d8;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d32));
  const auto three = hn::Set(d32, 3);
  const auto isAlpha = hn::Eq(hn::And(hn::Iota(d32, 0), three), three);
  const auto opaque = hn::Set(d32, 255), round = hn::Set(d32, 1 << 19);
  for (; i + lanes <= values; i += lanes) {
    auto acc = round;
    for (int32_t t = 0; t < Taps; ++t)
      acc = hn::Add(acc, hn::Mul(hn::PromoteTo(d32, hn::LoadU(d16, Rows[t] + i)), hn::Set(d32, Weights[t])));
    hn::StoreU(hn::DemoteTo(d8, hn::IfThenElse(isAlpha, opaque, hn::ShiftRight<20>(acc))), d8, out + i);
  }
#endif
  for (; i < values; ++i) out[i] = VerticalValue(Rows, Weights, Taps, i);
}

#if HWY_TARGET != HWY_SCALAR
// The float kernels that hold whole pixels per vector (four floats each, B, G, R, A): their tag, and
// the alpha lane of every 128-bit block.
using TPixelFloats = hn::ScalableTag<float>;
HWY_INLINE hn::Mask<TPixelFloats> PixelAlphaLanes() {
  const hn::RebindToSigned<TPixelFloats> di;
  return hn::RebindMask(TPixelFloats(), hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
}
#endif

// Whole pixels per vector: the bytes widened to floats, the alpha lane of every 128-bit block
// (plus the floor) broadcast over its pixel and multiplied into the colour lanes.
void PremultiplyRowImpl(const TColor32* Src, int32_t N, float* Out) {
  int32_t k = 0;
#if HWY_TARGET != HWY_SCALAR
  const TPixelFloats df;
  const hn::RebindToSigned<TPixelFloats> di;
  const hn::Rebind<uint8_t, decltype(di)> d8;
  const int32_t pixels = static_cast<int32_t>(hn::Lanes(df)) / 4;
  const auto alphaLane = PixelAlphaLanes();
  const auto floor = hn::Set(df, kAlphaFloor);
  for (; k + pixels <= N; k += pixels) {
    const auto v = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, reinterpret_cast<const uint8_t*>(Src + k))));
    const auto a = hn::Add(hn::Broadcast<3>(v), floor);
    hn::StoreU(hn::IfThenElse(alphaLane, a, hn::Mul(v, a)), df, Out + 4 * k);
  }
#endif
  for (; k < N; ++k) PremultiplyPixel(Src[k], Out + 4 * k);
}

void AccumulateRowImpl(float* Acc, const float* Row, int32_t Count, float W) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<float> df;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(df));
  const auto w = hn::Set(df, W);
  for (; i + lanes <= Count; i += lanes)
    hn::StoreU(hn::Add(hn::LoadU(df, Acc + i), hn::Mul(hn::LoadU(df, Row + i), w)), df, Acc + i);
#endif
  for (; i < Count; ++i) Acc[i] += Row[i] * W;
}

// Whole pixels per vector (four floats each, the alpha sum in the last lane of every 128-bit block):
// the rule's steps lane by lane, the colour lanes and the alpha lane told apart by their position.
void PackRowImpl(TColor32* Out, const float* Acc, int32_t N, float YSum, const float* XSum4) {
  int32_t k = 0;
#if HWY_TARGET != HWY_SCALAR
  const TPixelFloats df;
  const hn::RebindToSigned<TPixelFloats> di;
  const hn::Rebind<uint8_t, decltype(di)> d8;
  const int32_t pixels = static_cast<int32_t>(hn::Lanes(df)) / 4;
  const auto alphaLane = PixelAlphaLanes();
  const auto zero = hn::Zero(df), top = hn::Set(df, 255.0f), half = hn::Set(df, 0.5f), one = hn::Set(df, 1.0f);
  const auto floor = hn::Set(df, kAlphaFloor), ySum = hn::Set(df, YSum), least = hn::Set(df, 1e-12f);
  for (; k + pixels <= N; k += pixels) {
    const auto acc = hn::LoadU(df, Acc + 4 * k);
    const auto a = hn::Broadcast<3>(acc);
    const auto colour = hn::Mul(acc, hn::Div(one, a));
    const auto alpha = hn::Sub(a, hn::Mul(floor, hn::Mul(ySum, hn::LoadU(df, XSum4 + 4 * k))));
    const auto v = hn::Add(hn::Min(hn::Max(hn::IfThenElse(alphaLane, alpha, colour), zero), top), half);
    const auto bytes = hn::IfThenElseZero(hn::RebindMask(di, hn::Gt(a, least)), hn::ConvertTo(di, v));
    hn::StoreU(hn::DemoteTo(d8, bytes), d8, reinterpret_cast<uint8_t*>(Out + k));
  }
#endif
  for (; k < N; ++k) Out[k] = PackPixel(Acc + 4 * k, YSum * XSum4[4 * k]);
}

}  // namespace HWY_NAMESPACE
}  // namespace ResampleKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ResampleKernels {
HWY_EXPORT(RowOpaqueImpl);
HWY_EXPORT(HorizontalRowImpl);
HWY_EXPORT(VerticalRowImpl);
HWY_EXPORT(PremultiplyRowImpl);
HWY_EXPORT(AccumulateRowImpl);
HWY_EXPORT(PackRowImpl);

bool RowOpaque(const TColor32* P, int32_t N) { return HWY_DYNAMIC_DISPATCH(RowOpaqueImpl)(P, N); }
bool HorizontalRow(const TColor32* Src, const TTapView& X, int32_t N, int16_t* Out) {
  return HWY_DYNAMIC_DISPATCH(HorizontalRowImpl)(Src, X, N, Out);
}
void VerticalRow(const int16_t* const* Rows, const int16_t* Weights, int32_t Taps, int32_t N, TColor32* Out) {
  HWY_DYNAMIC_DISPATCH(VerticalRowImpl)(Rows, Weights, Taps, N, Out);
}
void PremultiplyRow(const TColor32* Src, int32_t N, float* Out) {
  HWY_DYNAMIC_DISPATCH(PremultiplyRowImpl)(Src, N, Out);
}
void AccumulateRow(float* Acc, const float* Row, int32_t Count, float W) {
  HWY_DYNAMIC_DISPATCH(AccumulateRowImpl)(Acc, Row, Count, W);
}
void PackRow(TColor32* Out, const float* Acc, int32_t N, float YSum, const float* XSum4) {
  HWY_DYNAMIC_DISPATCH(PackRowImpl)(Out, Acc, N, YSum, XSum4);
}
}  // namespace ResampleKernels
#endif
