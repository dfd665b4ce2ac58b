// The chroma key rows of KeyKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/KeyKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/KeyKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace KeyKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
using DI = hn::ScalableTag<int32_t>;
using VI = hn::Vec<DI>;
using DF = hn::Rebind<float, DI>;
using VF = hn::Vec<DF>;
using D8 = hn::Rebind<uint8_t, DI>;

// RoundThousandths of each lane, for 0 <= Sum < 2^18. The quotient floor(Sum / 1000) is
// Trunc((Sum + 1/2) x 0.001f): (Sum + 1/2) / 1000 lies at least 1/2000 from every whole number and
// below 263, and the single-precision product is within 263 x 2^-23 < 1/2000 of it. The remainder
// then settles the rounding, ties to even.
HWY_INLINE VI RoundThousandthsLanes(DI di, VI Sum) {
  const DF df;
  const VI q = hn::ConvertTo(di, hn::Mul(hn::Add(hn::ConvertTo(df, Sum), hn::Set(df, 0.5f)), hn::Set(df, 0.001f)));
  const VI r = hn::Sub(Sum, hn::Mul(q, hn::Set(di, 1000)));
  const VI half = hn::Set(di, 500), one = hn::Set(di, 1);
  const auto up = hn::Or(hn::Gt(r, half), hn::And(hn::Eq(r, half), hn::Eq(hn::And(q, one), one)));
  return hn::Min(hn::Max(hn::IfThenElse(up, hn::Add(q, one), q), hn::Zero(di)), hn::Set(di, 255));
}

// Y, U and V of each pixel.
HWY_INLINE void YuvLanes(DI di, hn::Vec<hn::Rebind<uint32_t, DI>> P, VI& Y, VI& U, VI& V) {
  const VI byte = hn::Set(di, 0xFF);
  const VI p = hn::BitCast(di, P);
  const VI r = hn::And(hn::ShiftRight<16>(p), byte), g = hn::And(hn::ShiftRight<8>(p), byte), b = hn::And(p, byte);
  const auto sum = [&](int32_t Kr, int32_t Kg, int32_t Kb, int32_t Base) {
    return hn::Add(hn::Add(hn::Mul(r, hn::Set(di, Kr)), hn::Mul(g, hn::Set(di, Kg))),
                   hn::Add(hn::Mul(b, hn::Set(di, Kb)), hn::Set(di, Base)));
  };
  Y = RoundThousandthsLanes(di, sum(257, 504, 98, 16000));
  U = RoundThousandthsLanes(di, sum(-148, -291, 439, 128000));
  V = RoundThousandthsLanes(di, sum(439, -368, -71, 128000));
}

// UvDistance of each lane: a^2 + b^2 is exact in single precision, and its square root rounded once to
// a single equals the double root rounded to a single (a double holds more than 2 x 24 + 2 bits).
HWY_INLINE VF DistanceLanes(DI di, VI U, VI V, VI KeyU, VI KeyV) {
  const VI a = hn::Abs(hn::Sub(U, KeyU)), b = hn::Abs(hn::Sub(V, KeyV));
  return hn::Sqrt(hn::ConvertTo(DF(), hn::Add(hn::Mul(a, a), hn::Mul(b, b))));
}
#endif

// Y, U, V and alpha of each pixel (Distance false), or Y and the distance of U and V from the key.
template <bool Distance>
void PixelRow(const TColor32* Pixels, uint8_t* Y, uint8_t* U, uint8_t* V, uint8_t* A, float* D, int32_t N, int32_t KeyU,
              int32_t KeyV) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DI di;
  const D8 d8;
  const hn::Rebind<uint32_t, DI> du;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(di));
  const VI ku = hn::Set(di, KeyU), kv = hn::Set(di, KeyV);
  for (; i + lanes <= N; i += lanes) {
    const auto p = hn::LoadU(du, Pixels + i);
    VI y, u, v;
    YuvLanes(di, p, y, u, v);
    hn::StoreU(hn::DemoteTo(d8, y), d8, Y + i);
    if (Distance) {
      hn::StoreU(DistanceLanes(di, u, v, ku, kv), DF(), D + i);
    } else {
      hn::StoreU(hn::DemoteTo(d8, u), d8, U + i);
      hn::StoreU(hn::DemoteTo(d8, v), d8, V + i);
      hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di, hn::ShiftRight<24>(p))), d8, A + i);
    }
  }
#endif
  for (; i < N; ++i) {
    uint8_t u, v;
    YuvOf(Pixels[i], Y[i], u, v);
    if (Distance) {
      D[i] = UvDistance(u, v, KeyU, KeyV);
    } else {
      U[i] = u;
      V[i] = v;
      A[i] = static_cast<uint8_t>(Pixels[i] >> 24);
    }
  }
}

void YuvRowImpl(const TColor32* Pixels, uint8_t* Y, uint8_t* U, uint8_t* V, uint8_t* A, int32_t N) {
  PixelRow<false>(Pixels, Y, U, V, A, nullptr, N, 0, 0);
}

void LumaDistanceRowImpl(const TColor32* Pixels, uint8_t* Y, float* D, int32_t N, int32_t KeyU, int32_t KeyV) {
  PixelRow<true>(Pixels, Y, nullptr, nullptr, nullptr, D, N, KeyU, KeyV);
}

void DistanceRowImpl(const uint8_t* U, const uint8_t* V, float* D, int32_t N, int32_t KeyU, int32_t KeyV) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DI di;
  const D8 d8;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(di));
  const VI ku = hn::Set(di, KeyU), kv = hn::Set(di, KeyV);
  for (; i + lanes <= N; i += lanes) {
    const VI u = hn::BitCast(di, hn::PromoteTo(hn::Rebind<uint32_t, DI>(), hn::LoadU(d8, U + i)));
    const VI v = hn::BitCast(di, hn::PromoteTo(hn::Rebind<uint32_t, DI>(), hn::LoadU(d8, V + i)));
    hn::StoreU(DistanceLanes(di, u, v, ku, kv), DF(), D + i);
  }
#endif
  for (; i < N; ++i) D[i] = UvDistance(U[i], V[i], KeyU, KeyV);
}

// The nine distances added lane by lane in the rule's order; the alpha in double lanes, every step
// the rule's own (the quotient correctly rounded, Round ties to even).
void AlphaRowImpl(uint8_t* Alpha, const uint8_t* Luma, const float* R0, const float* R1, const float* R2, int32_t N,
                  const TKeyRule& Rule) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DI di;
  const DF df;
  const D8 d8;
  const hn::Half<DF> dfh;
  const hn::Half<DI> dih;
  const hn::Rebind<double, decltype(dfh)> dd;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(di));
  const bool soft = Rule.Blend > 0.0001;
  const auto similarity = hn::Set(dd, Rule.Similarity), blend = hn::Set(dd, static_cast<double>(Rule.Blend));
  const auto zero = hn::Zero(dd), one = hn::Set(dd, 1.0), scale = hn::Set(dd, 255.0);
  const VI minLum = hn::Set(di, Rule.MinLum), maxLum = hn::Set(di, Rule.MaxLum);
  // The alphas of half the lanes.
  const auto alphas = [&](hn::Vec<decltype(dfh)> Dh) {
    const auto d = hn::PromoteTo(dd, Dh);
    if (!soft) return hn::DemoteTo(dih, hn::IfThenElseZero(hn::Gt(d, similarity), scale));
    auto a = hn::Div(hn::Sub(d, similarity), blend);
    a = hn::Min(hn::IfThenElse(hn::Gt(a, zero), a, zero), one);
    return hn::DemoteTo(dih, hn::Round(hn::Mul(a, scale)));
  };
  for (; i + lanes <= N; i += lanes) {
    VF sum = hn::Zero(df);
    for (const float* r : {R0, R1, R2}) {
      sum = hn::Add(sum, hn::LoadU(df, r + i - 1));
      sum = hn::Add(sum, hn::LoadU(df, r + i));
      sum = hn::Add(sum, hn::LoadU(df, r + i + 1));
    }
    const VF d = hn::Div(sum, hn::Set(df, 2295.0f));
    const VI alpha = hn::Combine(di, alphas(hn::UpperHalf(dfh, d)), alphas(hn::LowerHalf(dfh, d)));
    const VI luma = hn::BitCast(di, hn::PromoteTo(hn::Rebind<uint32_t, DI>(), hn::LoadU(d8, Luma + i)));
    const auto outside = hn::Or(hn::Lt(luma, minLum), hn::Gt(luma, maxLum));
    hn::StoreU(hn::DemoteTo(d8, hn::IfThenElse(outside, hn::Set(di, 255), alpha)), d8, Alpha + i);
  }
#endif
  for (; i < N; ++i) Alpha[i] = InnerAlpha(Rule, Luma[i], R0 + i, R1 + i, R2 + i);
}

void SetAlphaRowImpl(TColor32* Pixels, const uint8_t* Alpha, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint32_t> du;
  const hn::Rebind<uint8_t, decltype(du)> d8;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(du));
  const auto colour = hn::Set(du, 0x00FFFFFFu);
  for (; i + lanes <= N; i += lanes)
    hn::StoreU(hn::Or(hn::And(hn::LoadU(du, Pixels + i), colour), hn::ShiftLeft<24>(hn::PromoteTo(du, hn::LoadU(d8, Alpha + i)))),
               du, Pixels + i);
#endif
  for (; i < N; ++i) Pixels[i] = (Pixels[i] & 0x00FFFFFFu) | (static_cast<TColor32>(Alpha[i]) << 24);
}

}  // namespace HWY_NAMESPACE
}  // namespace KeyKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace KeyKernels {

HWY_EXPORT(YuvRowImpl);
HWY_EXPORT(LumaDistanceRowImpl);
HWY_EXPORT(DistanceRowImpl);
HWY_EXPORT(AlphaRowImpl);
HWY_EXPORT(SetAlphaRowImpl);

void YuvRow(const TColor32* Pixels, uint8_t* Y, uint8_t* U, uint8_t* V, uint8_t* A, int32_t N) {
  HWY_DYNAMIC_DISPATCH(YuvRowImpl)(Pixels, Y, U, V, A, N);
}
void LumaDistanceRow(const TColor32* Pixels, uint8_t* Y, float* D, int32_t N, int32_t KeyU, int32_t KeyV) {
  HWY_DYNAMIC_DISPATCH(LumaDistanceRowImpl)(Pixels, Y, D, N, KeyU, KeyV);
}
void DistanceRow(const uint8_t* U, const uint8_t* V, float* D, int32_t N, int32_t KeyU, int32_t KeyV) {
  HWY_DYNAMIC_DISPATCH(DistanceRowImpl)(U, V, D, N, KeyU, KeyV);
}
void AlphaRow(uint8_t* Alpha, const uint8_t* Luma, const float* R0, const float* R1, const float* R2, int32_t N,
              const TKeyRule& Rule) {
  HWY_DYNAMIC_DISPATCH(AlphaRowImpl)(Alpha, Luma, R0, R1, R2, N, Rule);
}
void SetAlphaRow(TColor32* Pixels, const uint8_t* Alpha, int32_t N) { HWY_DYNAMIC_DISPATCH(SetAlphaRowImpl)(Pixels, Alpha, N); }

}  // namespace KeyKernels
#endif
