// The Gaussian blur's fixed-point sums of GaussianKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/GaussianKernels.h"

#include <algorithm>

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here once more for each further instruction set, so the
// path must lead back to this very file and must be defined before that include.
#define HWY_TARGET_INCLUDE "platform/raster/GaussianKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

// From here to HWY_AFTER_NAMESPACE the functions are compiled with the current instruction set
// switched on; a vector function placed outside the pair could not inline Highway's operations.
HWY_BEFORE_NAMESPACE();
namespace GaussianKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// MulFixedPoint15 rounds just as MulQ15 does, so the vector loops and the scalar tail give equal
// values. Level 100 is 12800; with weight 16384 (one half) the product is (12800 x 16384 + 16384)
// shr 15 = 6400, which is level 50.
void ConvolveRowImpl(const int16_t* In, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N) {
  int32_t x = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<int16_t> d;
  // The lane count depends on the instruction set, so it decides only how the N values are
  // grouped, not what they become.
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // Two groups at once share each weight.
  for (; x + 2 * lanes <= N; x += 2 * lanes) {
    auto s0 = hn::Zero(d), s1 = hn::Zero(d);
    for (int32_t k = 0; k < Taps; ++k) {
      const auto w = hn::Set(d, W[k]);
      s0 = hn::SaturatedAdd(s0, hn::MulFixedPoint15(hn::LoadU(d, In + x + k), w));
      // The last value loaded is In[x + 2 lanes + Taps - 2]. With x + 2 lanes <= N this is at most
      // In[N + Taps - 2], the end of the N + Taps - 1 values that In must hold.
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
  // Fewer than one vector of values is left here, except on HWY_SCALAR, where x is still 0 and
  // this loop does the whole row.
  for (; x < N; ++x) Out[x] = ConvolveOne(In + x, W, Taps);
}

// The taps come as one row pointer each, so the rows need not lie next to each other and one row
// may stand for several taps. Each row must hold N values.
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
  // The same sum for the columns left over. AddSat caps it at 32767 after each tap, so the cast to
  // 16 bits loses nothing.
  for (; x < N; ++x) {
    int32_t s = 0;
    for (int32_t k = 0; k < Taps; ++k) s = AddSat(s, MulQ15(Rows[k][x], W[k]));
    Out[x] = static_cast<int16_t>(s);
  }
}

// Sums needs H + 2 Pad + 1 rows. A column 1, 2, 3 with Pad 1 is read as 1, 1, 2, 3, 3; with Order
// 2 the first sums are 1, 2, 4, 7, 10 and the rows written are 0, 1, 3, 7, 14, 24.
void PrefixColumnsImpl(const uint8_t* Bytes, size_t RowStride, int32_t H, int32_t Pad, int32_t Order, uint32_t* Sums,
                       size_t SumStride, int32_t N) {
  const int32_t rows = H + 2 * Pad;
  // Maps an extended row to its source row: with H 3 and Pad 2, rows 0 .. 6 read 0, 0, 0, 1, 2, 2,
  // 2. H must be at least 1, or the clamp has no valid range.
  auto source = [&](int32_t I) { return Bytes + static_cast<size_t>(std::clamp(I - Pad, 0, H - 1)) * RowStride; };
  int32_t x = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint32_t> d;
  // As many bytes as d has 32-bit lanes, so a load takes just the bytes that are widened into one
  // vector.
  const hn::Rebind<uint8_t, decltype(d)> d8;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // Four vectors of columns at once, their running sums held in registers down the rows.
  for (; x + 4 * lanes <= N; x += 4 * lanes) {
    // The a registers hold the plain running sums and the b registers the sums of those. They
    // start afresh for each group of columns.
    auto a0 = hn::Zero(d), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
    uint32_t* to = Sums + x;
    hn::StoreU(a0, d, to);
    hn::StoreU(a0, d, to + lanes);
    hn::StoreU(a0, d, to + 2 * lanes);
    hn::StoreU(a0, d, to + 3 * lanes);
    for (int32_t i = 0; i < rows; ++i) {
      const uint8_t* from = source(i) + x;
      to += SumStride;
      const auto v0 = hn::PromoteTo(d, hn::LoadU(d8, from));
      const auto v1 = hn::PromoteTo(d, hn::LoadU(d8, from + lanes));
      const auto v2 = hn::PromoteTo(d, hn::LoadU(d8, from + 2 * lanes));
      const auto v3 = hn::PromoteTo(d, hn::LoadU(d8, from + 3 * lanes));
      if (Order == 0) {
        b0 = v0, b1 = v1, b2 = v2, b3 = v3;
      } else {
        // The a sums must take in the new row before the b sums add them; the other way round the
        // second sum would lag one row behind PrefixStepOne. Both wrap modulo 2^32.
        a0 = hn::Add(a0, v0), a1 = hn::Add(a1, v1), a2 = hn::Add(a2, v2), a3 = hn::Add(a3, v3);
        b0 = hn::Add(b0, a0), b1 = hn::Add(b1, a1), b2 = hn::Add(b2, a2), b3 = hn::Add(b3, a3);
      }
      hn::StoreU(b0, d, to);
      hn::StoreU(b1, d, to + lanes);
      hn::StoreU(b2, d, to + 2 * lanes);
      hn::StoreU(b3, d, to + 3 * lanes);
    }
  }
#endif
  for (; x < N; ++x) {
    uint32_t s1 = 0, s2 = 0;
    Sums[x] = 0;
    for (int32_t i = 0; i < rows; ++i) {
      // s2 goes in twice: by value as the previous second sum and by reference as the place for
      // the new one.
      PrefixStepOne(source(i)[x], s1, s2, s2, Order);
      Sums[static_cast<size_t>(i + 1) * SumStride + static_cast<size_t>(x)] = s2;
    }
  }
}

// A running sum depends on the pixel before it, so Order 2 goes one pixel at a time, its four
// channels side by side. Unlike PrefixColumns it writes no leading zero entry. Pixels must be at
// least 1, because both ends are repeated.
void PrefixPixels16Impl(const uint16_t* In, int32_t Pixels, int32_t Pad, int32_t Order, uint32_t* Out) {
#if HWY_TARGET != HWY_SCALAR
  const hn::FixedTag<uint32_t, 4> d;
  const hn::Rebind<uint16_t, decltype(d)> d16;
  auto s1 = hn::Zero(d), s2 = hn::Zero(d);
  // Carries s1 and s2 from call to call, so the calls must follow the extended row strictly from
  // left to right.
  auto step = [&](const uint16_t* Px, uint32_t* To) {
    const auto v = hn::PromoteTo(d, hn::LoadU(d16, Px));
    if (Order == 0) {
      hn::StoreU(v, d, To);
    } else {
      s1 = hn::Add(s1, v);
      s2 = hn::Add(s2, s1);
      hn::StoreU(s2, d, To);
    }
  };
  uint32_t* to = Out;
  for (int32_t i = 0; i < Pad; ++i, to += 4) step(In, to);
  if (Order == 0) {
    // A plain widening copy of the row.
    const hn::ScalableTag<uint32_t> dw;
    const hn::Rebind<uint16_t, decltype(dw)> dw16;
    const int32_t n = 4 * Pixels, lanes = static_cast<int32_t>(hn::Lanes(dw));
    int32_t x = 0;
    // Order 0 carries nothing between pixels, so whole vectors of any width can be widened at
    // once.
    for (; x + lanes <= n; x += lanes) hn::StoreU(hn::PromoteTo(dw, hn::LoadU(dw16, In + x)), dw, to + x);
    for (; x < n; ++x) to[x] = In[x];
    to += n;
  } else {
    for (int32_t p = 0; p < Pixels; ++p, to += 4) step(In + 4 * p, to);
  }
  // The copies of the last pixel go on with the same sums. A lane 5, 7 with Pad 1 is read as 5, 5,
  // 7, 7 and gives 5, 15, 32, 56 for Order 2.
  for (int32_t i = 0; i < Pad; ++i, to += 4) step(In + 4 * (Pixels - 1), to);
#else
  uint32_t s1[4] = {}, s2[4] = {};
  for (int32_t i = 0; i < Pixels + 2 * Pad; ++i) {
    const int32_t p = std::clamp(i - Pad, 0, Pixels - 1);
    for (int32_t c = 0; c < 4; ++c) {
      PrefixStepOne(In[4 * p + c], s1[c], s2[c], s2[c], Order);
      Out[4 * i + c] = s2[c];
    }
  }
#endif
}

// Four vectors at once share each coefficient and pointer.
template <class D, class V = hn::Vec<D>>
HWY_INLINE void SumPairsVec4(D d, const uint32_t* const* Lo, const uint32_t* const* Hi, const uint32_t* C,
                             int32_t Terms, int32_t X, V& S0, V& S1, V& S2, V& S3) {
  const size_t n = hn::Lanes(d);
  // Term 0 is the unpaired one: it takes Lo[0] alone, and Hi[0] is never read.
  const uint32_t* lo = Lo[0] + X;
  const auto c0 = hn::Set(d, C[0]);
  S0 = hn::Mul(c0, hn::LoadU(d, lo));
  S1 = hn::Mul(c0, hn::LoadU(d, lo + n));
  S2 = hn::Mul(c0, hn::LoadU(d, lo + 2 * n));
  S3 = hn::Mul(c0, hn::LoadU(d, lo + 3 * n));
  for (int32_t k = 1; k < Terms; ++k) {
    const auto c = hn::Set(d, C[k]);
    const uint32_t* a = Lo[k] + X;
    const uint32_t* b = Hi[k] + X;
    // The two rows of a pair share a coefficient, so they are added first and multiplied once.
    // Additions and products may wrap; the result modulo 2^32 is the same.
    S0 = hn::Add(S0, hn::Mul(c, hn::Add(hn::LoadU(d, a), hn::LoadU(d, b))));
    S1 = hn::Add(S1, hn::Mul(c, hn::Add(hn::LoadU(d, a + n), hn::LoadU(d, b + n))));
    S2 = hn::Add(S2, hn::Mul(c, hn::Add(hn::LoadU(d, a + 2 * n), hn::LoadU(d, b + 2 * n))));
    S3 = hn::Add(S3, hn::Mul(c, hn::Add(hn::LoadU(d, a + 3 * n), hn::LoadU(d, b + 3 * n))));
  }
}

template <class D>
HWY_INLINE hn::Vec<D> SumPairsVec(D d, const uint32_t* const* Lo, const uint32_t* const* Hi, const uint32_t* C,
                                  int32_t Terms, int32_t X) {
  // Negative coefficients work as their value modulo 2^32. With C = -2, 1 and second sums Lo[0] =
  // 7, Lo[1] = 3, Hi[1] = 14 the result is 3 + 14 - 14 = 3, the level that was summed in.
  auto s = hn::Mul(hn::Set(d, C[0]), hn::LoadU(d, Lo[0] + X));
  for (int32_t k = 1; k < Terms; ++k)
    s = hn::Add(s, hn::Mul(hn::Set(d, C[k]), hn::Add(hn::LoadU(d, Lo[k] + X), hn::LoadU(d, Hi[k] + X))));
  return s;
}

void SumPairs16Impl(const uint32_t* const* Lo, const uint32_t* const* Hi, const uint32_t* C, int32_t Terms,
                    uint32_t Round, int32_t Shift, uint16_t* Out, int32_t N) {
  int32_t x = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint32_t> d;
  const hn::Rebind<uint16_t, decltype(d)> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const auto round = hn::Set(d, Round);
  const auto store16 = [&](hn::Vec<decltype(d)> V, int32_t At) {
    const auto v = hn::ShiftRightSame(hn::Add(V, round), Shift);
    // DemoteTo narrows from signed lanes and saturates. After a shift of at least 16 the value is
    // at most 65535, so the sign bit is clear and nothing is clipped.
    hn::StoreU(hn::DemoteTo(d16, hn::BitCast(hn::RebindToSigned<decltype(d)>(), v)), d16, Out + At);
  };
  for (; x + 4 * lanes <= N; x += 4 * lanes) {
    hn::Vec<decltype(d)> s0, s1, s2, s3;
    SumPairsVec4(d, Lo, Hi, C, Terms, x, s0, s1, s2, s3);
    store16(s0, x);
    store16(s1, x + lanes);
    store16(s2, x + 2 * lanes);
    store16(s3, x + 3 * lanes);
  }
  for (; x + lanes <= N; x += lanes) {
    const auto v = hn::ShiftRightSame(hn::Add(SumPairsVec(d, Lo, Hi, C, Terms, x), round), Shift);
    hn::StoreU(hn::DemoteTo(d16, hn::BitCast(hn::RebindToSigned<decltype(d)>(), v)), d16, Out + x);
  }
#endif
  for (; x < N; ++x) Out[x] = static_cast<uint16_t>((SumPairsOne(Lo, Hi, C, Terms, x) + Round) >> Shift);
}

// The weights add up to 4 and the levels are scaled by 16, hence the shift by 6. A = 1600 (level
// 100), B = 800 (level 50) and WeightA 3 give (4800 + 800) shr 6 = 87.
void MixToBytesImpl(const uint16_t* A, const uint16_t* B, uint32_t WeightA, uint8_t* Out, int32_t N) {
  int32_t x = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint16_t> d;
  const hn::Rebind<uint8_t, decltype(d)> d8;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const auto three = hn::Set(d8, uint8_t{3});
  // Lane 3 of every pixel is alpha (x is a multiple of 4 here).
  const auto alpha = hn::Eq(hn::And(hn::Iota(d8, 0), three), three);
  const auto top = hn::Set(d, uint16_t{255});
  const auto wa = hn::Set(d, static_cast<uint16_t>(WeightA)), wb = hn::Set(d, static_cast<uint16_t>(4 - WeightA));
  for (; x + lanes <= N; x += lanes) {
    const auto a = hn::LoadU(d, A + x), b = hn::LoadU(d, B + x);
    // The mix stays within 16 bits: both rows are at most 4080.
    const auto v = hn::Min(hn::ShiftRight<6>(hn::Add(hn::Mul(a, wa), hn::Mul(b, wb))), top);
    const auto bytes = hn::DemoteTo(d8, hn::BitCast(hn::RebindToSigned<decltype(d)>(), v));
    // Out is read as well as written: its alpha bytes go back unchanged, so they must be in place
    // before the call.
    hn::StoreU(hn::IfThenElse(alpha, hn::LoadU(d8, Out + x), bytes), d8, Out + x);
  }
#endif
  // The alpha test counts from the start of Out, so Out must begin at a pixel's first byte.
  for (; x < N; ++x)
    if (x % 4 != 3) Out[x] = MixToByteOne(A[x], B[x], WeightA);
}

}  // namespace HWY_NAMESPACE
}  // namespace GaussianKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace GaussianKernels {

// Each export makes a table with one entry per compiled instruction set. It stands under HWY_ONCE
// because the repeated passes over this file would otherwise define the tables again.
HWY_EXPORT(ConvolveRowImpl);
HWY_EXPORT(ConvolveColumnsImpl);
HWY_EXPORT(PrefixColumnsImpl);
HWY_EXPORT(PrefixPixels16Impl);
HWY_EXPORT(SumPairs16Impl);
HWY_EXPORT(MixToBytesImpl);

void PrefixColumns(const uint8_t* Bytes, size_t RowStride, int32_t H, int32_t Pad, int32_t Order, uint32_t* Sums,
                   size_t SumStride, int32_t N) {
  // Picks the table entry for the processor at run time. The choice is made on each call, so it
  // costs least when a call covers a long run of values.
  HWY_DYNAMIC_DISPATCH(PrefixColumnsImpl)(Bytes, RowStride, H, Pad, Order, Sums, SumStride, N);
}
void PrefixPixels16(const uint16_t* In, int32_t Pixels, int32_t Pad, int32_t Order, uint32_t* Out) {
  HWY_DYNAMIC_DISPATCH(PrefixPixels16Impl)(In, Pixels, Pad, Order, Out);
}
void SumPairs16(const uint32_t* const* Lo, const uint32_t* const* Hi, const uint32_t* C, int32_t Terms, uint32_t Round,
                int32_t Shift, uint16_t* Out, int32_t N) {
  HWY_DYNAMIC_DISPATCH(SumPairs16Impl)(Lo, Hi, C, Terms, Round, Shift, Out, N);
}
void MixToBytes(const uint16_t* A, const uint16_t* B, uint32_t WeightA, uint8_t* Out, int32_t N) {
  HWY_DYNAMIC_DISPATCH(MixToBytesImpl)(A, B, WeightA, Out, N);
}

void ConvolveRow(const int16_t* In, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N) {
  HWY_DYNAMIC_DISPATCH(ConvolveRowImpl)(In, W, Taps, Out, N);
}
void ConvolveColumns(const int16_t* const* Rows, const int16_t* W, int32_t Taps, int16_t* Out, int32_t N) {
  HWY_DYNAMIC_DISPATCH(ConvolveColumnsImpl)(Rows, W, Taps, Out, N);
}

}  // namespace GaussianKernels
#endif
