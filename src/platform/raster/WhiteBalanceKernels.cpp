// The table pass of the automatic white balance as a vector kernel (three gathers per group of pixels).
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/ImageWhiteBalance.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/WhiteBalanceKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace WhiteBalanceKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void ApplyRowImpl(const TWhiteBalanceTables& T, TColor32* Row, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint32_t> d;
  const hn::RebindToSigned<decltype(d)> di;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const auto byteMask = hn::Set(d, 0xFFu), alphaMask = hn::Set(d, 0xFF000000u);
  for (; i + lanes <= N; i += lanes) {
    const auto p = hn::LoadU(d, Row + i);
    const auto r = hn::BitCast(di, hn::And(hn::ShiftRight<16>(p), byteMask));
    const auto g = hn::BitCast(di, hn::And(hn::ShiftRight<8>(p), byteMask));
    const auto b = hn::BitCast(di, hn::And(p, byteMask));
    const auto out = hn::Or(hn::Or(hn::And(p, alphaMask), hn::GatherIndex(d, T.R, r)),
                            hn::Or(hn::GatherIndex(d, T.G, g), hn::GatherIndex(d, T.B, b)));
    hn::StoreU(out, d, Row + i);
  }
#endif
  for (; i < N; ++i) Row[i] = ApplyPixel(Row[i], T);
}

}  // namespace HWY_NAMESPACE
}  // namespace WhiteBalanceKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace WhiteBalanceKernels {

HWY_EXPORT(ApplyRowImpl);

void ApplyRow(const TWhiteBalanceTables& T, TColor32* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(ApplyRowImpl)(T, Row, N); }

}  // namespace WhiteBalanceKernels
#endif
