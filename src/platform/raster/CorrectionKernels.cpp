// The colour correction's cross-channel rules of CorrectionKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/CorrectionKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/CorrectionKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace CorrectionKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
using DI = hn::ScalableTag<int32_t>;
using VI = hn::Vec<DI>;

HWY_INLINE VI CorrChannel(DI d, VI P, int S) { return hn::And(hn::ShiftRightSame(P, S), hn::Set(d, 0xFF)); }
HWY_INLINE VI CorrClamp(DI d, VI V) { return hn::Min(hn::Max(V, hn::Zero(d)), hn::Set(d, 255)); }
HWY_INLINE VI CorrLuminance(DI d, VI R, VI G, VI B) {
  return hn::ShiftRight<8>(hn::Add(hn::Add(hn::Mul(R, hn::Set(d, 61)), hn::Mul(G, hn::Set(d, 174))), hn::Mul(B, hn::Set(d, 21))));
}
HWY_INLINE VI CorrPack(DI d, VI P, VI R, VI G, VI B) {
  const VI alpha = hn::And(P, hn::Set(d, static_cast<int32_t>(0xFF000000u)));
  return hn::Or(alpha, hn::Or(hn::Or(hn::ShiftLeft<16>(R), hn::ShiftLeft<8>(G)), B));
}
HWY_INLINE VI CorrSaturate(DI d, VI P, VI R, VI G, VI B, VI K) {
  const VI l = CorrLuminance(d, R, G, B);
  const auto ch = [&](VI c) { return CorrClamp(d, hn::Add(l, hn::ShiftRight<8>(hn::Mul(hn::Sub(c, l), K)))); };
  return CorrPack(d, P, ch(R), ch(G), ch(B));
}
#endif

void SaturateRowImpl(TColor32* Row, int32_t N, int32_t K) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DI d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  int32_t* row = reinterpret_cast<int32_t*>(Row);
  const VI k = hn::Set(d, K);
  for (; i + lanes <= N; i += lanes) {
    const VI p = hn::LoadU(d, row + i);
    hn::StoreU(CorrSaturate(d, p, CorrChannel(d, p, 16), CorrChannel(d, p, 8), CorrChannel(d, p, 0), k), d, row + i);
  }
#endif
  for (; i < N; ++i) Row[i] = SaturatePixel(Row[i], K);
}

void VibranceRowImpl(TColor32* Row, int32_t N, int32_t V) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DI d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  int32_t* row = reinterpret_cast<int32_t*>(Row);
  const VI v = hn::Set(d, V);
  for (; i + lanes <= N; i += lanes) {
    const VI p = hn::LoadU(d, row + i);
    const VI r = CorrChannel(d, p, 16), g = CorrChannel(d, p, 8), b = CorrChannel(d, p, 0);
    const VI spread = hn::Sub(hn::Max(hn::Max(r, g), b), hn::Min(hn::Min(r, g), b));
    const VI k = hn::Add(hn::Set(d, 256), hn::ShiftRight<8>(hn::Mul(v, hn::Sub(hn::Set(d, 255), spread))));
    hn::StoreU(CorrSaturate(d, p, r, g, b, k), d, row + i);
  }
#endif
  for (; i < N; ++i) Row[i] = VibrancePixel(Row[i], V);
}

void ClarityRowImpl(TColor32* Row, const TColor32* Blurred, int32_t N, int32_t K) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DI d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  int32_t* row = reinterpret_cast<int32_t*>(Row);
  const int32_t* blurred = reinterpret_cast<const int32_t*>(Blurred);
  const VI k = hn::Set(d, K);
  for (; i + lanes <= N; i += lanes) {
    const VI p = hn::LoadU(d, row + i), q = hn::LoadU(d, blurred + i);
    const auto ch = [&](int s) {
      const VI c = CorrChannel(d, p, s);
      return CorrClamp(d, hn::Add(c, hn::ShiftRight<8>(hn::Mul(hn::Sub(c, CorrChannel(d, q, s)), k))));
    };
    hn::StoreU(CorrPack(d, p, ch(16), ch(8), ch(0)), d, row + i);
  }
#endif
  for (; i < N; ++i) Row[i] = ClarityPixel(Row[i], Blurred[i], K);
}

}  // namespace HWY_NAMESPACE
}  // namespace CorrectionKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace CorrectionKernels {

HWY_EXPORT(SaturateRowImpl);
HWY_EXPORT(VibranceRowImpl);
HWY_EXPORT(ClarityRowImpl);

void SaturateRow(TColor32* Row, int32_t N, int32_t K) { HWY_DYNAMIC_DISPATCH(SaturateRowImpl)(Row, N, K); }
void VibranceRow(TColor32* Row, int32_t N, int32_t V) { HWY_DYNAMIC_DISPATCH(VibranceRowImpl)(Row, N, V); }
void ClarityRow(TColor32* Row, const TColor32* Blurred, int32_t N, int32_t K) {
  HWY_DYNAMIC_DISPATCH(ClarityRowImpl)(Row, Blurred, N, K);
}

}  // namespace CorrectionKernels
#endif
