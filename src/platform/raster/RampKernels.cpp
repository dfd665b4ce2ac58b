// The rules of RampKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/RampKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/RampKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace RampKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DR = hn::ScalableTag<uint32_t>;
using VR = hn::Vec<DR>;

#if HWY_TARGET != HWY_SCALAR
// Adds Up and takes Down from every byte of P, both saturating: Up and Down hold the amount in the
// red, green and blue bytes and 0 in the alpha byte.
HWY_INLINE VR AddRgbV(DR d, VR P, VR Up, VR Down) {
  const hn::Repartition<uint8_t, DR> d8;
  const auto p8 = hn::BitCast(d8, P);
  return hn::BitCast(d, hn::SaturatedSub(hn::SaturatedAdd(p8, hn::BitCast(d8, Up)), hn::BitCast(d8, Down)));
}
#endif

void AddRgbRowImpl(TColor32* Row, int32_t N, int32_t Amount) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DR d;
  const auto lanes = static_cast<int32_t>(hn::Lanes(d));
  const uint32_t up = static_cast<uint32_t>(std::clamp(Amount, 0, 255)) * 0x010101u;
  const uint32_t down = static_cast<uint32_t>(std::clamp(-Amount, 0, 255)) * 0x010101u;
  const VR vu = hn::Set(d, up), vd = hn::Set(d, down);
  for (; i + lanes <= N; i += lanes) hn::StoreU(AddRgbV(d, hn::LoadU(d, Row + i), vu, vd), d, Row + i);
#endif
  for (; i < N; ++i) Row[i] = AddRgbPixel(Row[i], Amount);
}

void AddRgbRowEachImpl(TColor32* Row, int32_t N, const int16_t* Amounts) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DR d;
  const hn::Rebind<int16_t, DR> d16;
  const hn::Rebind<int32_t, DR> d32;
  const auto lanes = static_cast<int32_t>(hn::Lanes(d));
  const auto zero = hn::Zero(d32), top = hn::Set(d32, 255);
  const VR spread = hn::Set(d, 0x010101u);
  for (; i + lanes <= N; i += lanes) {
    const auto a = hn::PromoteTo(d32, hn::LoadU(d16, Amounts + i));
    const VR up = hn::Mul(hn::BitCast(d, hn::Min(hn::Max(a, zero), top)), spread);
    const VR down = hn::Mul(hn::BitCast(d, hn::Min(hn::Max(hn::Neg(a), zero), top)), spread);
    hn::StoreU(AddRgbV(d, hn::LoadU(d, Row + i), up, down), d, Row + i);
  }
#endif
  for (; i < N; ++i) Row[i] = AddRgbPixel(Row[i], Amounts[i]);
}

}  // namespace HWY_NAMESPACE
}  // namespace RampKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace RampKernels {

HWY_EXPORT(AddRgbRowImpl);
HWY_EXPORT(AddRgbRowEachImpl);

void AddRgbRow(TColor32* Row, int32_t N, int32_t Amount) { HWY_DYNAMIC_DISPATCH(AddRgbRowImpl)(Row, N, Amount); }
void AddRgbRowEach(TColor32* Row, int32_t N, const int16_t* Amounts) {
  HWY_DYNAMIC_DISPATCH(AddRgbRowEachImpl)(Row, N, Amounts);
}

}  // namespace RampKernels
#endif
