// The Gaussian blur's fixed-point sums of GaussianKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/GaussianKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/GaussianKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace GaussianKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void ConvolveRowImpl(const int16_t* In, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N) {
  int32_t x = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<int16_t> d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // Two groups at once share each weight.
  for (; x + 2 * lanes <= N; x += 2 * lanes) {
    auto s0 = hn::Zero(d), s1 = hn::Zero(d);
    for (int32_t k = 0; k < Taps; ++k) {
      const auto w = hn::Set(d, W[k]);
      s0 = hn::SaturatedAdd(s0, hn::MulFixedPoint15(hn::LoadU(d, In + x + k), w));
      s1 = hn::SaturatedAdd(s1, hn::MulFixedPoint15(hn::LoadU(d, In + x + lanes + k), w));
    }
    hn::StoreU(s0, d, Out + x);
    hn::StoreU(s1, d, Out + x + lanes);
  }
  for (; x + lanes <= N; x += lanes) {
    auto s = hn::Zero(d);
    for (int32_t k = 0; k < Taps; ++k)
      s = hn::SaturatedAdd(s, hn::MulFixedPoint15(hn::LoadU(d, In + x + k), hn::Set(d, W[k])));
    hn::StoreU(s, d, Out + x);
  }
#endif
  for (; x < N; ++x) Out[x] = ConvolveOne(In + x, W, Taps);
}

void ConvolveColumnsImpl(const int16_t* const* Rows, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N) {
  int32_t x = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<int16_t> d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // Four groups of columns at once share each weight and each row pointer.
  for (; x + 4 * lanes <= N; x += 4 * lanes) {
    auto s0 = hn::Zero(d), s1 = hn::Zero(d), s2 = hn::Zero(d), s3 = hn::Zero(d);
    for (int32_t k = 0; k < Taps; ++k) {
      const auto w = hn::Set(d, W[k]);
      const int16_t* r = Rows[k] + x;
      s0 = hn::SaturatedAdd(s0, hn::MulFixedPoint15(hn::LoadU(d, r), w));
      s1 = hn::SaturatedAdd(s1, hn::MulFixedPoint15(hn::LoadU(d, r + lanes), w));
      s2 = hn::SaturatedAdd(s2, hn::MulFixedPoint15(hn::LoadU(d, r + 2 * lanes), w));
      s3 = hn::SaturatedAdd(s3, hn::MulFixedPoint15(hn::LoadU(d, r + 3 * lanes), w));
    }
    hn::StoreU(s0, d, Out + x);
    hn::StoreU(s1, d, Out + x + lanes);
    hn::StoreU(s2, d, Out + x + 2 * lanes);
    hn::StoreU(s3, d, Out + x + 3 * lanes);
  }
  for (; x + lanes <= N; x += lanes) {
    auto s = hn::Zero(d);
    for (int32_t k = 0; k < Taps; ++k)
      s = hn::SaturatedAdd(s, hn::MulFixedPoint15(hn::LoadU(d, Rows[k] + x), hn::Set(d, W[k])));
    hn::StoreU(s, d, Out + x);
  }
#endif
  for (; x < N; ++x) {
    int32_t s = 0;
    for (int32_t k = 0; k < Taps; ++k) s = AddSat(s, MulQ15(Rows[k][x], W[k]));
    Out[x] = static_cast<int16_t>(s);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace GaussianKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace GaussianKernels {

HWY_EXPORT(ConvolveRowImpl);
HWY_EXPORT(ConvolveColumnsImpl);

void ConvolveRow(const int16_t* In, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N) {
  HWY_DYNAMIC_DISPATCH(ConvolveRowImpl)(In, W, Taps, Out, N);
}
void ConvolveColumns(const int16_t* const* Rows, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N) {
  HWY_DYNAMIC_DISPATCH(ConvolveColumnsImpl)(Rows, W, Taps, Out, N);
}

}  // namespace GaussianKernels
#endif
