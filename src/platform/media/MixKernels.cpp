// The audio mixer's rows (scale, accumulate, convert to 16-bit) as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/media/MixKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/media/MixKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace MixKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// D[i] = S[i] x Volume, or with Add D[i] += S[i] x Volume.
template <bool Add>
void VolumeRow(const float* S, float* D, size_t N, float Volume) {
  size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<float> d;
  const size_t lanes = hn::Lanes(d);
  const auto v = hn::Set(d, Volume);
  for (; i + lanes <= N; i += lanes) {
    const auto product = hn::Mul(hn::LoadU(d, S + i), v);
    hn::StoreU(Add ? hn::Add(hn::LoadU(d, D + i), product) : product, d, D + i);
  }
#endif
  for (; i < N; ++i) D[i] = Add ? D[i] + ScaleSample(S[i], Volume) : ScaleSample(S[i], Volume);
}

void ScaleRowImpl(const float* S, float* D, size_t N, float Volume) { VolumeRow<false>(S, D, N, Volume); }
void AccumulateRowImpl(const float* S, float* D, size_t N, float Volume) { VolumeRow<true>(S, D, N, Volume); }

void FloatToS16RowImpl(const float* S, int16_t* D, size_t N) {
  size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<float> d;
  const hn::Rebind<int16_t, decltype(d)> d16;
  const size_t lanes = hn::Lanes(d);
  const auto scale = hn::Set(d, 32768.0f), lo = hn::Set(d, -32768.0f), hi = hn::Set(d, 32767.0f);
  // Rounding to nearest, halves to even, as the scalar rule; the clamp keeps every value in range.
  for (; i + lanes <= N; i += lanes) {
    const auto v = hn::Min(hn::Max(hn::Mul(hn::LoadU(d, S + i), scale), lo), hi);
    hn::StoreU(hn::DemoteTo(d16, hn::NearestInt(v)), d16, D + i);
  }
#endif
  for (; i < N; ++i) D[i] = FloatToS16Sample(S[i]);
}

int32_t MaxAbsS16RowImpl(const uint8_t* S, size_t N) {
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint16_t> du;
  const hn::RebindToSigned<decltype(du)> di;
  const hn::Repartition<uint8_t, decltype(du)> d8;
  const hn::Repartition<uint32_t, decltype(du)> d32;
  const hn::RebindToSigned<decltype(d32)> di32;
  const size_t lanes = hn::Lanes(du);
  if (N >= lanes) {
    // Magnitudes as unsigned lanes: Abs(-32768) wraps to 0x8000, which is 32768 unsigned.
    const auto magnitude = [&](size_t At) { return hn::BitCast(du, hn::Abs(hn::BitCast(di, hn::LoadU(d8, S + 2 * At)))); };
    auto m = hn::Zero(du);
    size_t i = 0;
    for (; i + lanes <= N; i += lanes) m = hn::Max(m, magnitude(i));
    // The last samples: a vector ending at the row's end, overlapping what was read (the largest
    // value stays the largest).
    if (i < N) m = hn::Max(m, magnitude(N - lanes));
    // Pairs of 16-bit lanes as one 32-bit lane each: the larger half of each (at most 65535, so
    // also a positive signed value), then across lanes.
    const auto pairs = hn::BitCast(d32, m);
    const auto wide = hn::Max(hn::ShiftRight<16>(pairs), hn::And(pairs, hn::Set(d32, 0xFFFFu)));
    return hn::GetLane(hn::MaxOfLanes(di32, hn::BitCast(di32, wide)));
  }
#endif
  int32_t m = 0;
  for (size_t i = 0; i < N; ++i) m = std::max(m, AbsS16Sample(S + 2 * i));
  return m;
}

}  // namespace HWY_NAMESPACE
}  // namespace MixKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace MixKernels {

HWY_EXPORT(ScaleRowImpl);
HWY_EXPORT(AccumulateRowImpl);
HWY_EXPORT(FloatToS16RowImpl);
HWY_EXPORT(MaxAbsS16RowImpl);

void ScaleRow(const float* S, float* D, size_t N, float Volume) { HWY_DYNAMIC_DISPATCH(ScaleRowImpl)(S, D, N, Volume); }
void AccumulateRow(const float* S, float* D, size_t N, float Volume) {
  HWY_DYNAMIC_DISPATCH(AccumulateRowImpl)(S, D, N, Volume);
}
void FloatToS16Row(const float* S, int16_t* D, size_t N) { HWY_DYNAMIC_DISPATCH(FloatToS16RowImpl)(S, D, N); }
int32_t MaxAbsS16Row(const uint8_t* S, size_t N) { return HWY_DYNAMIC_DISPATCH(MaxAbsS16RowImpl)(S, N); }

}  // namespace MixKernels
#endif
