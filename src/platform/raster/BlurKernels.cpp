// The box blur rows of BlurKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/BlurKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/BlurKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace BlurKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Sums[i] += Row[i] (Sign 1) or -= Row[i] (Sign -1).
template <int Sign>
HWY_INLINE void AccumulateRow(uint32_t* Sums, const uint16_t* Row, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint32_t> d;
  const hn::Rebind<uint16_t, decltype(d)> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  for (; i + lanes <= N; i += lanes) {
    const auto v = hn::PromoteTo(d, hn::LoadU(d16, Row + i));
    const auto s = hn::LoadU(d, Sums + i);
    hn::StoreU(Sign > 0 ? hn::Add(s, v) : hn::Sub(s, v), d, Sums + i);
  }
#endif
  for (; i < N; ++i) Sums[i] = Sign > 0 ? Sums[i] + Row[i] : Sums[i] - Row[i];
}

void AddRowImpl(uint32_t* Sums, const uint16_t* Row, int32_t N) { AccumulateRow<1>(Sums, Row, N); }
void SubtractRowImpl(uint32_t* Sums, const uint16_t* Row, int32_t N) { AccumulateRow<-1>(Sums, Row, N); }

// Out[i] = AverageValue(Sum(i), Inv) with Sum(i) = Sums[i] (Window 0) or Sums[i + Window] - Sums[i].
HWY_INLINE void AverageOf(uint16_t* Out, const uint32_t* Sums, int32_t N, int32_t Window, float Inv) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<int32_t> di;
  const hn::Rebind<float, decltype(di)> df;
  const hn::Rebind<uint16_t, decltype(di)> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(di));
  const auto inv = hn::Set(df, Inv), half = hn::Set(df, 0.5f);
  const auto* sums = reinterpret_cast<const int32_t*>(Sums);
  for (; i + lanes <= N; i += lanes) {
    // Sums stay below 2^31, so they read as signed (a difference wraps as the unsigned one does);
    // the product and the sum round separately (the kernel files are built without contraction
    // into fused multiply-adds).
    const auto sum = Window == 0 ? hn::LoadU(di, sums + i)
                                 : hn::BitCast(di, hn::Sub(hn::BitCast(hn::RebindToUnsigned<decltype(di)>(), hn::LoadU(di, sums + i + Window)),
                                                           hn::BitCast(hn::RebindToUnsigned<decltype(di)>(), hn::LoadU(di, sums + i))));
    const auto average = hn::ConvertTo(di, hn::Add(hn::Mul(hn::ConvertTo(df, sum), inv), half));
    hn::StoreU(hn::DemoteTo(d16, average), d16, Out + i);
  }
#endif
  for (; i < N; ++i) Out[i] = AverageValue(Window == 0 ? Sums[i] : Sums[i + Window] - Sums[i], Inv);
}

void AverageRowImpl(uint16_t* Out, const uint32_t* Sums, int32_t N, float Inv) { AverageOf(Out, Sums, N, 0, Inv); }
void WindowAverageRowImpl(uint16_t* Out, const uint32_t* Prefix, int32_t N, int32_t Window, float Inv) {
  AverageOf(Out, Prefix, N, Window, Inv);
}

}  // namespace HWY_NAMESPACE
}  // namespace BlurKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace BlurKernels {

HWY_EXPORT(AddRowImpl);
HWY_EXPORT(SubtractRowImpl);
HWY_EXPORT(AverageRowImpl);
HWY_EXPORT(WindowAverageRowImpl);

void AddRow(uint32_t* Sums, const uint16_t* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(AddRowImpl)(Sums, Row, N); }
void SubtractRow(uint32_t* Sums, const uint16_t* Row, int32_t N) {
  HWY_DYNAMIC_DISPATCH(SubtractRowImpl)(Sums, Row, N);
}
void AverageRow(uint16_t* Out, const uint32_t* Sums, int32_t N, float Inv) {
  HWY_DYNAMIC_DISPATCH(AverageRowImpl)(Out, Sums, N, Inv);
}
void WindowAverageRow(uint16_t* Out, const uint32_t* Prefix, int32_t N, int32_t Window, float Inv) {
  HWY_DYNAMIC_DISPATCH(WindowAverageRowImpl)(Out, Prefix, N, Window, Inv);
}

}  // namespace BlurKernels
#endif
