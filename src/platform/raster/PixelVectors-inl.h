// Vector forms of the integer pixel rules shared by the kernels of platform/raster, each equal to its scalar
// form for every input of its stated range. Included once per instruction set by a kernel file (after
// foreach_target.h), hence the toggling guard instead of #pragma once. The pixel-wide forms need lanes
// narrower than a pixel: a kernel's HWY_SCALAR build (machines without SSSE3) runs its scalar rule.
#if defined(TM_PIXEL_VECTORS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TM_PIXEL_VECTORS_INL_H_
#undef TM_PIXEL_VECTORS_INL_H_
#else
#define TM_PIXEL_VECTORS_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace PixelVectors {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Round(X / 255) in each 32-bit lane, for 0 <= X <= 65025 (Bitmap32Pixels::Div255).
template <class D32>
HWY_INLINE hn::Vec<D32> Div255(D32 d32, hn::Vec<D32> X) {
  const auto t = hn::Add(X, hn::Set(d32, 128u));
  return hn::ShiftRight<8>(hn::Add(t, hn::ShiftRight<8>(t)));
}

// Round((W F + (255 - W) B) / 255) for each byte of each pixel, W in 0..255 in the 32-bit lane of the
// pixel (Bitmap32Pixels::Lerp4). The even and the odd bytes are mixed in 16-bit lanes, where every sum
// fits: W F + (255 - W) B + 128 <= 65153.
template <class D32>
HWY_INLINE hn::Vec<D32> Lerp4(D32 d32, hn::Vec<D32> F, hn::Vec<D32> B, hn::Vec<D32> W) {
  const hn::Repartition<uint16_t, D32> d16;
  const auto w = hn::BitCast(d16, hn::Or(W, hn::ShiftLeft<16>(W)));
  const auto iw = hn::Sub(hn::Set(d16, 255), w);
  const auto low = hn::Set(d16, 0x00FF), round = hn::Set(d16, 128);
  const auto f = hn::BitCast(d16, F), b = hn::BitCast(d16, B);
  const auto mix = [&](decltype(f) fc, decltype(f) bc) {
    const auto t = hn::Add(hn::Add(hn::Mul(fc, w), hn::Mul(bc, iw)), round);
    return hn::ShiftRight<8>(hn::Add(t, hn::ShiftRight<8>(t)));
  };
  const auto even = mix(hn::And(f, low), hn::And(b, low));
  const auto odd = mix(hn::ShiftRight<8>(f), hn::ShiftRight<8>(b));
  return hn::BitCast(d32, hn::Or(even, hn::ShiftLeft<8>(odd)));
}

// floor(N / D) in each 32-bit lane, for N < 2^32 and 1 <= D < 2^24 with a quotient below 257. The
// single-precision quotient is within 2^-15 of N / D (both operands and the division round once, each by
// at most 2^-24 relatively, and N / D < 257), so its truncation is the true quotient or one off it; one
// exact integer check each way settles it.
template <class D32>
HWY_INLINE hn::Vec<D32> DivSmallQuotient(D32 d32, hn::Vec<D32> N, hn::Vec<D32> D) {
  const hn::Rebind<float, D32> df;
  const hn::Rebind<int32_t, D32> di;
  const auto est = hn::Div(hn::ConvertTo(df, N), hn::ConvertTo(df, D));
  auto q = hn::BitCast(d32, hn::ConvertTo(di, est));
  const auto one = hn::Set(d32, 1u);
  q = hn::IfThenElse(hn::Gt(hn::Mul(q, D), N), hn::Sub(q, one), q);
  const auto up = hn::Add(q, one);
  return hn::IfThenElse(hn::Lt(N, hn::Mul(up, D)), q, up);
}

// Round(P / (255 * 65025)) in each 32-bit lane, for 0 <= P <= 65025 * 65025: (P + 8290687) times
// ceil(2^55 / 16581375), shifted down by 55, in 64-bit products of the even and of the odd lanes.
template <class D32>
HWY_INLINE hn::Vec<D32> DivRound16581375(D32 d32, hn::Vec<D32> P) {
  const hn::Repartition<uint64_t, D32> d64;
  const auto m = hn::Set(d32, 2172847368u);
  const auto p = hn::Add(P, hn::Set(d32, 8290687u));
  const auto even = hn::ShiftRight<55>(hn::MulEven(p, m));
  const auto odd = hn::ShiftRight<55>(hn::MulEven(hn::BitCast(d32, hn::ShiftRight<32>(hn::BitCast(d64, p))), m));
  return hn::Or(hn::BitCast(d32, even), hn::BitCast(d32, hn::ShiftLeft<32>(odd)));
}

// The channel of each pixel at bit Shift, in its 32-bit lane.
template <int Shift, class D32>
HWY_INLINE hn::Vec<D32> Channel(D32 d32, hn::Vec<D32> P) {
  return hn::And(hn::ShiftRight<Shift>(P), hn::Set(d32, 0xFFu));
}

}  // namespace HWY_NAMESPACE
}  // namespace PixelVectors
HWY_AFTER_NAMESPACE();

#endif  // TM_PIXEL_VECTORS_INL_H_
