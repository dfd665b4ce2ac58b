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

}  // namespace HWY_NAMESPACE
}  // namespace MixKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace MixKernels {

HWY_EXPORT(ScaleRowImpl);
HWY_EXPORT(AccumulateRowImpl);
HWY_EXPORT(FloatToS16RowImpl);

void ScaleRow(const float* S, float* D, size_t N, float Volume) { HWY_DYNAMIC_DISPATCH(ScaleRowImpl)(S, D, N, Volume); }
void AccumulateRow(const float* S, float* D, size_t N, float Volume) {
  HWY_DYNAMIC_DISPATCH(AccumulateRowImpl)(S, D, N, Volume);
}
void FloatToS16Row(const float* S, int16_t* D, size_t N) { HWY_DYNAMIC_DISPATCH(FloatToS16RowImpl)(S, D, N); }

}  // namespace MixKernels
#endif
