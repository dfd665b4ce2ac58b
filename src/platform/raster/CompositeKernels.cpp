// Compositing rows with a blend mode as vector kernels. Highway compiles this file once per instruction
// set (foreach_target.h includes it again).
#include "platform/raster/CompositeKernels.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/CompositeKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/raster/PixelVectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace CompositeKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace PixelVectors::HWY_NAMESPACE;

using D32 = hn::ScalableTag<uint32_t>;
using V32 = hn::Vec<D32>;

#if HWY_TARGET != HWY_SCALAR
using D16 = hn::Repartition<uint16_t, D32>;
using V16 = hn::Vec<D16>;

// The mode's rule for one channel, in 16-bit lanes holding bytes (T of the top, B of the base); every
// result lies in 0..255.
template <int Mode>
HWY_INLINE V16 ChannelRule(D16 d, V16 T, V16 B) {
  const V16 full = hn::Set(d, 255);
  if constexpr (Mode == 1) return hn::Min(hn::Add(T, B), full);                              // clamp(t + b)
  else if constexpr (Mode == 2) return hn::Or(hn::SaturatedSub(B, T), hn::SaturatedSub(T, B));  // |b - t|
  else if constexpr (Mode == 4) return hn::ShiftRight<8>(hn::Mul(T, B));
  else if constexpr (Mode == 5) return hn::Or(B, T);
  else if constexpr (Mode == 6) return hn::And(B, T);
  else if constexpr (Mode == 7) return hn::Xor(B, T);
  else if constexpr (Mode == 8) return hn::Max(T, B);
  else if constexpr (Mode == 9) return hn::Min(T, B);
  else if constexpr (Mode == 10) return hn::ShiftRight<1>(hn::Add(T, B));
  else if constexpr (Mode == 11) {
    // Trunc(255 - x / 255) = 255 - ceil(x / 255) for x = (255 - b)(255 - t); floor(y / 255) is
    // (y * 32897) >> 23 for every y below 65280.
    const V16 y = hn::Add(hn::Mul(hn::Sub(full, B), hn::Sub(full, T)), hn::Set(d, 254));
    return hn::Sub(full, hn::ShiftRight<7>(hn::MulHigh(y, hn::Set(d, 32897))));
  } else if constexpr (Mode == 12) {
    const V16 s = hn::Add(T, B);  // 255 - |255 - t - b|
    return hn::Sub(full, hn::Or(hn::SaturatedSub(s, full), hn::SaturatedSub(full, s)));
  } else if constexpr (Mode == 13) {
    // t + b - (t b) shr 7 never goes below 0 (at most 253 is taken from t + b >= 255 when t > 128).
    return hn::And(hn::Sub(hn::Add(T, B), hn::ShiftRight<7>(hn::Mul(T, B))), hn::Set(d, 0x00FF));
  } else if constexpr (Mode == 14 || Mode == 15) {
    // Screen-like above 128 of the deciding byte, multiply-like below; both stay within 0..255.
    const V16 decider = Mode == 14 ? B : T;
    const hn::RebindToSigned<D16> di;
    const auto high = hn::RebindMask(d, hn::Gt(hn::BitCast(di, decider), hn::Set(di, 127)));
    const V16 screen = hn::Sub(full, hn::ShiftRight<7>(hn::Mul(hn::Sub(full, T), hn::Sub(full, B))));
    return hn::IfThenElse(high, screen, hn::ShiftRight<7>(hn::Mul(T, B)));
  } else if constexpr (Mode == 17) {
    // x + (b (255 - x - y)) shr 8 with x = (t b) shr 8, y = ((255 - b)(255 - t)) shr 8: x + y <= 254.
    const V16 x = hn::ShiftRight<8>(hn::Mul(T, B));
    const V16 y = hn::ShiftRight<8>(hn::Mul(hn::Sub(full, B), hn::Sub(full, T)));
    return hn::Add(x, hn::ShiftRight<8>(hn::Mul(B, hn::Sub(hn::Sub(full, x), y))));
  } else if constexpr (Mode == 30) {
    // clamp(b + 2 t - 256): b + 2 t lies in 0..765.
    return hn::Min(hn::SaturatedSub(hn::Add(B, hn::Add(T, T)), hn::Set(d, 256)), full);
  } else {
    static_assert(Mode == 28);
    return hn::SaturatedSub(hn::Add(T, B), hn::Set(d, 256));  // clamp(t + b - 256)
  }
}

// floor(N / D) for 1 <= D <= 255 and 0 <= N <= 255 D, as Trunc((N + 1/2) r) with r close to 1 / D.
// (N + 1/2) / D lies at least 1 / 510 from every whole number (N / D is a whole number plus j / D,
// 0 <= j < D), and below 256; r is the processor's estimate of 1 / D (relative error at most 1.5 x
// 2^-12) refined by one Newton step to within 2^-21, the product rounds once more, so the result is
// within 256 x 2^-20 < 1 / 510 of (N + 1/2) / D and truncates to the true quotient.
HWY_INLINE V32 DivByte(D32 d, V32 N, V32 D) {
  const hn::Rebind<float, D32> df;
  const hn::RebindToSigned<D32> di;
  const auto divisor = hn::ConvertTo(df, hn::BitCast(di, D));
  const auto estimate = hn::ApproximateReciprocal(divisor);
  const auto r = hn::Mul(estimate, hn::Sub(hn::Set(df, 2.0f), hn::Mul(divisor, estimate)));
  const auto n = hn::Add(hn::ConvertTo(df, hn::BitCast(di, N)), hn::Set(df, 0.5f));
  return hn::BitCast(d, hn::ConvertTo(di, hn::Mul(n, r)));
}

// min(255, N div D) for 1 <= D <= 255 and N below 2^17: N held at 255 D first keeps the quotient
// within DivByte's range and makes it 255 exactly where it would pass 255.
HWY_INLINE V32 MinDiv255(D32 d, V32 N, V32 D) { return DivByte(d, hn::Min(N, hn::Mul(D, hn::Set(d, 255u))), D); }

// The rule of a dividing mode for one channel, in 32-bit lanes holding bytes (T of the top, B of
// the base).
template <int Mode>
HWY_INLINE V32 DivisionRule(D32 d, V32 T, V32 B) {
  const V32 full = hn::Set(d, 255u), zero = hn::Zero(d), one = hn::Set(d, 1u);
  const V32 it = hn::Sub(full, T), ib = hn::Sub(full, B);
  // Dodge-like: X == 255 gives 255, else min(255, N div (255 - X)).
  const auto up = [&](V32 X, V32 N) {
    return hn::IfThenElse(hn::Eq(X, full), full, MinDiv255(d, N, hn::Max(hn::Sub(full, X), one)));
  };
  // Burn-like: X == 0 gives 0, else 255 - min(255, N div X).
  const auto down = [&](V32 X, V32 N) {
    return hn::IfThenElse(hn::Eq(X, zero), zero, hn::Sub(full, MinDiv255(d, N, hn::Max(X, one))));
  };
  if constexpr (Mode == 3) return DivByte(d, B, hn::Max(T, one));
  else if constexpr (Mode == 18) return up(T, hn::ShiftLeft<8>(B));
  else if constexpr (Mode == 19) return down(T, hn::ShiftLeft<8>(ib));
  else if constexpr (Mode == 20) return up(B, hn::ShiftLeft<8>(T));
  else if constexpr (Mode == 21) return down(B, hn::ShiftLeft<8>(it));
  else if constexpr (Mode == 22 || Mode == 23) {
    // Below t + b = 256 the dodge of one by the other, from there the burn (whose divisor is then at
    // least 1): each lane's numerator and divisor are chosen first, so that one division serves both.
    const V32 x = Mode == 22 ? T : B, y = Mode == 22 ? B : T;
    const auto low = hn::Lt(hn::Add(T, B), hn::Set(d, 256u));
    const V32 q = MinDiv255(d, hn::ShiftLeft<7>(hn::IfThenElse(low, y, hn::Sub(full, x))),
                            hn::Max(hn::IfThenElse(low, hn::Sub(full, x), y), one));
    return hn::IfThenElse(low, hn::IfThenElse(hn::Eq(x, full), full, q), hn::Sub(full, q));
  } else if constexpr (Mode == 24) return up(T, hn::Mul(B, B));
  else if constexpr (Mode == 25) return up(B, hn::Mul(T, T));
  else if constexpr (Mode == 26) return down(T, hn::Mul(ib, ib));
  else {
    static_assert(Mode == 27);
    return down(B, hn::Mul(it, it));
  }
}

// The soft light mode (16) for one channel in 32-bit lanes holding bytes: its double formula on halves
// of the lanes in double precision, every step the scalar rule's own (no step fused, the square root
// correctly rounded), the product with 255 truncated.
HWY_INLINE V32 SoftLightRule(D32 d, V32 T, V32 B) {
  const hn::RebindToSigned<D32> di;
  const hn::Half<decltype(di)> dh;
  const hn::Rebind<double, decltype(dh)> dd;
  const auto half = [&](hn::Vec<decltype(dh)> Tc, hn::Vec<decltype(dh)> Bc) {
    const auto byteScale = hn::Set(dd, 255.0), one = hn::Set(dd, 1.0), two = hn::Set(dd, 2.0);
    const auto c = hn::Div(hn::PromoteTo(dd, Tc), byteScale), e = hn::Div(hn::PromoteTo(dd, Bc), byteScale);
    const auto c2 = hn::Mul(two, c);
    const auto below = hn::Add(hn::Mul(c2, e), hn::Mul(hn::Mul(e, e), hn::Sub(one, c2)));
    const auto above = hn::Add(hn::Mul(hn::Sqrt(e), hn::Sub(c2, one)), hn::Mul(hn::Mul(two, e), hn::Sub(one, c)));
    return hn::DemoteTo(dh, hn::Mul(byteScale, hn::IfThenElse(hn::Lt(c, hn::Set(dd, 0.5)), below, above)));
  };
  const auto t = hn::BitCast(di, T), b = hn::BitCast(di, B);
  const auto low = half(hn::LowerHalf(dh, t), hn::LowerHalf(dh, b));
  const auto high = half(hn::UpperHalf(dh, t), hn::UpperHalf(dh, b));
  return hn::BitCast(d, hn::Combine(di, high, low));
}

// The interpolation mode (29) for one channel in 32-bit lanes holding bytes: min(255, the table's
// entries of t and b added).
HWY_INLINE V32 InterpolationRule(D32 d, V32 T, V32 B, const int32_t* Table) {
  const hn::RebindToSigned<D32> di;
  const auto sum = hn::Add(hn::GatherIndex(di, Table, hn::BitCast(di, T)), hn::GatherIndex(di, Table, hn::BitCast(di, B)));
  return hn::BitCast(d, hn::Min(sum, hn::Set(di, 255)));
}

// The rule of a mode worked in 32-bit lanes for one channel.
template <int Mode>
HWY_INLINE V32 WideRule(D32 d, V32 T, V32 B) {
  if constexpr (Mode == 16) return SoftLightRule(d, T, B);
  else if constexpr (Mode == 29) return InterpolationRule(d, T, B, InterpolationTable().data());
  else return DivisionRule<Mode>(d, T, B);
}

// The mode's colour of each pixel (its alpha byte is not used).
template <int Mode>
HWY_INLINE V32 ModeColour(D32 d, V32 Top, V32 Base) {
  if constexpr (Mode == 0) {
    return Top;
  } else if constexpr (IsDivisionMode(Mode) || Mode == 16 || Mode == 29) {
    const V32 byte = hn::Set(d, 0xFFu);
    const V32 r = WideRule<Mode>(d, hn::And(hn::ShiftRight<16>(Top), byte), hn::And(hn::ShiftRight<16>(Base), byte));
    const V32 g = WideRule<Mode>(d, hn::And(hn::ShiftRight<8>(Top), byte), hn::And(hn::ShiftRight<8>(Base), byte));
    const V32 b = WideRule<Mode>(d, hn::And(Top, byte), hn::And(Base, byte));
    return hn::Or(hn::Or(hn::ShiftLeft<16>(r), hn::ShiftLeft<8>(g)), b);
  } else {
    const D16 d16;
    const V16 low = hn::Set(d16, 0x00FF);
    const V16 t = hn::BitCast(d16, Top), b = hn::BitCast(d16, Base);
    const V16 even = ChannelRule<Mode>(d16, hn::And(t, low), hn::And(b, low));
    const V16 odd = ChannelRule<Mode>(d16, hn::ShiftRight<8>(t), hn::ShiftRight<8>(b));
    return hn::BitCast(d, hn::Or(even, hn::ShiftLeft<8>(odd)));
  }
}
#endif

template <int Mode>
void Row(const TColor32* Base, const TColor32* Top, TColor32* Dest, int32_t N, uint32_t Opacity) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const V32 opacity = hn::Set(d, Opacity), zero = hn::Zero(d), full = hn::Set(d, 255u);
  const V32 alphaMask = hn::Set(d, 0xFF000000u), rgb = hn::Set(d, 0x00FFFFFFu);
  HWY_ALIGN TColor32 colours[hn::MaxLanes(d)], tas[hn::MaxLanes(d)];
  for (; i + lanes <= N; i += lanes) {
    const V32 b = hn::LoadU(d, Base + i), t = hn::LoadU(d, Top + i);
    const V32 ta = hn::Min(hn::ShiftRight<24>(t), opacity), ba = hn::ShiftRight<24>(b);
    const auto baFull = hn::Eq(ba, full), baZero = hn::Eq(ba, zero);
    const auto taZero = hn::Eq(ta, zero), taFull = hn::Eq(ta, full);
    // A clear top over a base with alpha keeps the base.
    if (hn::AllTrue(d, taZero) && hn::AllFalse(d, baZero)) {
      hn::StoreU(b, d, Dest + i);
      continue;
    }
    const V32 c = hn::And(ModeColour<Mode>(d, t, b), rgb);
    // A full top gives its mode's colour, opaque, over any base.
    if (hn::AllTrue(d, taFull)) {
      hn::StoreU(hn::Or(c, alphaMask), d, Dest + i);
      continue;
    }
    if (!hn::AllTrue(d, hn::Or(hn::Or(baFull, baZero), hn::Or(taZero, taFull)))) {
      // Some pixel lays a partial top over a partial base: the double formula, pixel by pixel.
      hn::Store(c, d, colours);
      hn::Store(ta, d, tas);
      for (int32_t k = 0; k < lanes; ++k) Dest[i + k] = OverPixel(colours[k], Base[i + k], tas[k]);
      continue;
    }
    // Over an opaque base: the interpolation at Ta, opaque (exact at Ta = 0 and 255 too); over a base of
    // alpha 0: C at alpha Ta; over any other base Ta is 0 (the base stays) or 255 (C, opaque).
    V32 result = hn::IfThenElse(taFull, hn::Or(c, alphaMask), b);
    result = hn::IfThenElse(baZero, hn::Or(c, hn::ShiftLeft<24>(ta)), result);
    result = hn::IfThenElse(baFull, hn::Or(Lerp4(d, c, b, ta), alphaMask), result);
    hn::StoreU(result, d, Dest + i);
  }
#endif
  for (; i < N; ++i) {
    const TColor32 c = ModeColourOne<Mode>(Top[i], Base[i]);
    const uint32_t tpa = Top[i] >> 24;
    Dest[i] = OverPixel(c, Base[i], tpa < Opacity ? tpa : Opacity);
  }
}

void CompositeRowImpl(int32_t Mode, const TColor32* Base, const TColor32* Top, TColor32* Dest, int32_t N,
                      uint32_t Opacity) {
  switch (Mode) {
    case 0: return Row<0>(Base, Top, Dest, N, Opacity);
    case 1: return Row<1>(Base, Top, Dest, N, Opacity);
    case 2: return Row<2>(Base, Top, Dest, N, Opacity);
    case 4: return Row<4>(Base, Top, Dest, N, Opacity);
    case 5: return Row<5>(Base, Top, Dest, N, Opacity);
    case 6: return Row<6>(Base, Top, Dest, N, Opacity);
    case 7: return Row<7>(Base, Top, Dest, N, Opacity);
    case 8: return Row<8>(Base, Top, Dest, N, Opacity);
    case 9: return Row<9>(Base, Top, Dest, N, Opacity);
    case 10: return Row<10>(Base, Top, Dest, N, Opacity);
    case 11: return Row<11>(Base, Top, Dest, N, Opacity);
    case 12: return Row<12>(Base, Top, Dest, N, Opacity);
    case 3: return Row<3>(Base, Top, Dest, N, Opacity);
    case 13: return Row<13>(Base, Top, Dest, N, Opacity);
    case 14: return Row<14>(Base, Top, Dest, N, Opacity);
    case 15: return Row<15>(Base, Top, Dest, N, Opacity);
    case 16: return Row<16>(Base, Top, Dest, N, Opacity);
    case 17: return Row<17>(Base, Top, Dest, N, Opacity);
    case 18: return Row<18>(Base, Top, Dest, N, Opacity);
    case 19: return Row<19>(Base, Top, Dest, N, Opacity);
    case 20: return Row<20>(Base, Top, Dest, N, Opacity);
    case 21: return Row<21>(Base, Top, Dest, N, Opacity);
    case 22: return Row<22>(Base, Top, Dest, N, Opacity);
    case 23: return Row<23>(Base, Top, Dest, N, Opacity);
    case 24: return Row<24>(Base, Top, Dest, N, Opacity);
    case 25: return Row<25>(Base, Top, Dest, N, Opacity);
    case 26: return Row<26>(Base, Top, Dest, N, Opacity);
    case 27: return Row<27>(Base, Top, Dest, N, Opacity);
    case 28: return Row<28>(Base, Top, Dest, N, Opacity);
    case 29: return Row<29>(Base, Top, Dest, N, Opacity);
    case 30: return Row<30>(Base, Top, Dest, N, Opacity);
    default: return;
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace CompositeKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace CompositeKernels {

HWY_EXPORT(CompositeRowImpl);

bool HasRow(int32_t Mode) { return Mode == 0 || HasChannelRule(Mode); }

const std::array<int32_t, 256>& InterpolationTable() {
  static const std::array<int32_t, 256> table = [] {
    std::array<int32_t, 256> t{};
    for (int32_t i = 0; i < 256; ++i)
      t[static_cast<size_t>(i)] = static_cast<int32_t>(std::nearbyint(64 - 64 * std::cos(i * std::numbers::pi / 255)));
    return t;
  }();
  return table;
}

void CompositeRow(int32_t Mode, const TColor32* Base, const TColor32* Top, TColor32* Dest, int32_t N,
                  uint32_t Opacity) {
  HWY_DYNAMIC_DISPATCH(CompositeRowImpl)(Mode, Base, Top, Dest, N, Opacity);
}

}  // namespace CompositeKernels
#endif
