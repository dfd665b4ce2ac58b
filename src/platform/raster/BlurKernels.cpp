// The box blur rows and the shadow rows of BlurKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/BlurKernels.h"

#include <algorithm>

#undef HWY_TARGET_INCLUDE
// The path has to name this very file. On each repeated pass the macro is already defined, hence
// the #undef before it.
#define HWY_TARGET_INCLUDE "platform/raster/BlurKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/raster/PixelVectors-inl.h"

// Functions from here to HWY_AFTER_NAMESPACE are compiled for the instruction set of the current
// pass. HWY_NAMESPACE differs from pass to pass, so the copies of one kernel do not collide.
HWY_BEFORE_NAMESPACE();
namespace BlurKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
using D32 = hn::ScalableTag<uint32_t>;
using V32 = hn::Vec<D32>;

// AverageValue of each 32-bit lane. Sums stay below 2^31, so they convert as signed; the product and
// the sum round separately (the kernel files are built without contraction into fused multiply-adds).
HWY_INLINE hn::Vec<hn::Rebind<uint16_t, D32>> AverageLanes(V32 Sum, float Inv) {
  const hn::RebindToSigned<D32> di;
  const hn::Rebind<float, D32> df;
  // Adding 0.5 before the truncating conversion rounds to the nearest integer: with Inv = 1/3 a
  // sum of 10 gives 3.83 and so 3, a sum of 11 gives 4.17 and so 4.
  const auto average =
      hn::ConvertTo(di, hn::Add(hn::Mul(hn::ConvertTo(df, hn::BitCast(di, Sum)), hn::Set(df, Inv)), hn::Set(df, 0.5f)));
  return hn::DemoteTo(hn::Rebind<uint16_t, D32>(), average);
}
#endif

// Turns each pixel's alpha into a 16-bit value of alpha * 256, so 0x80112233 becomes 0x8000 and
// the largest result is 65280. The fraction bits gained this way keep later averages finer than
// 8-bit alpha would.
void ShapeRowImpl(uint16_t* Out, const TColor32* Pixels, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const hn::Rebind<uint16_t, D32> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const hn::RebindToSigned<D32> di;
  // The right shift drops the colour bits, the left shift scales. Results up to 65280 fit 16 bits,
  // so the saturating narrowing never clips them.
  for (; i + lanes <= N; i += lanes)
    hn::StoreU(hn::DemoteTo(d16, hn::BitCast(di, hn::ShiftLeft<8>(hn::ShiftRight<24>(hn::LoadU(d, Pixels + i))))), d16,
               Out + i);
#endif
  // Takes the pixels that do not fill a whole vector, or the entire row in the scalar build, where
  // i is still 0.
  for (; i < N; ++i) Out[i] = ShapeValue(Pixels[i]);
}

// Blocks of 8 x 8 values transposed in three rounds of interleaving (16-, 32- and 64-bit pairs); the
// values beyond the last whole block one by one.
void TransposeImpl(uint16_t* Out, size_t OutStride, const uint16_t* In, size_t InStride, int32_t Rows, int32_t Cols) {
  // These stay 0 in the scalar build, so the loops at the end then move every value.
  int32_t rows = 0, cols = 0;
#if HWY_TARGET != HWY_SCALAR
  // Fixed at eight lanes whatever the vector width, because the interleaves work inside 128-bit
  // blocks and the pattern below is laid out for exactly one such block.
  const hn::FixedTag<uint16_t, 8> d16;
  const hn::Repartition<uint32_t, decltype(d16)> d32;
  const hn::Repartition<uint64_t, decltype(d16)> d64;
  rows = Rows & ~7;
  cols = Cols & ~7;
  for (int32_t r = 0; r < rows; r += 8)
    for (int32_t c = 0; c < cols; c += 8) {
      const uint16_t* in = In + static_cast<size_t>(r) * InStride + c;
      const auto row = [&](size_t K) { return hn::LoadU(d16, in + K * InStride); };
      const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3), r4 = row(4), r5 = row(5), r6 = row(6), r7 = row(7);
      // Pairs of rows, column by column.
      const auto a0 = hn::BitCast(d32, hn::InterleaveLower(d16, r0, r1)), a1 = hn::BitCast(d32, hn::InterleaveUpper(d16, r0, r1));
      // After this round a0 reads r0c0 r1c0 r0c1 r1c1 and so on through column 3, while a1 holds
      // columns 4 to 7 of the same two rows.
      const auto a2 = hn::BitCast(d32, hn::InterleaveLower(d16, r2, r3)), a3 = hn::BitCast(d32, hn::InterleaveUpper(d16, r2, r3));
      const auto a4 = hn::BitCast(d32, hn::InterleaveLower(d16, r4, r5)), a5 = hn::BitCast(d32, hn::InterleaveUpper(d16, r4, r5));
      const auto a6 = hn::BitCast(d32, hn::InterleaveLower(d16, r6, r7)), a7 = hn::BitCast(d32, hn::InterleaveUpper(d16, r6, r7));
      // Four rows, two columns each.
      const auto b0 = hn::BitCast(d64, hn::InterleaveLower(d32, a0, a2)), b1 = hn::BitCast(d64, hn::InterleaveUpper(d32, a0, a2));
      // b0 to b3 hold rows 0 to 3 with columns 0-1, 2-3, 4-5 and 6-7; b4 to b7 hold the same
      // columns of rows 4 to 7. That is why b0 pairs with b4 below, b1 with b5, and so on.
      const auto b2 = hn::BitCast(d64, hn::InterleaveLower(d32, a1, a3)), b3 = hn::BitCast(d64, hn::InterleaveUpper(d32, a1, a3));
      const auto b4 = hn::BitCast(d64, hn::InterleaveLower(d32, a4, a6)), b5 = hn::BitCast(d64, hn::InterleaveUpper(d32, a4, a6));
      const auto b6 = hn::BitCast(d64, hn::InterleaveLower(d32, a5, a7)), b7 = hn::BitCast(d64, hn::InterleaveUpper(d32, a5, a7));
      // Eight rows of one column.
      uint16_t* out = Out + static_cast<size_t>(c) * OutStride + r;
      hn::StoreU(hn::BitCast(d16, hn::InterleaveLower(d64, b0, b4)), d16, out);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveUpper(d64, b0, b4)), d16, out + OutStride);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveLower(d64, b1, b5)), d16, out + 2 * OutStride);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveUpper(d64, b1, b5)), d16, out + 3 * OutStride);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveLower(d64, b2, b6)), d16, out + 4 * OutStride);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveUpper(d64, b2, b6)), d16, out + 5 * OutStride);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveLower(d64, b3, b7)), d16, out + 6 * OutStride);
      hn::StoreU(hn::BitCast(d16, hn::InterleaveUpper(d64, b3, b7)), d16, out + 7 * OutStride);
    }
#endif
  // Strides count values, not bytes. Out must not overlap In, since writes would land on values
  // not yet read.
  const auto one = [&](int32_t R, int32_t C) {
    Out[static_cast<size_t>(C) * OutStride + static_cast<size_t>(R)] = In[static_cast<size_t>(R) * InStride + static_cast<size_t>(C)];
  };
  // First the strip right of the blocks, then the remaining rows at full width, so the corner is
  // written once. For 10 rows and 21 columns: 128 values in blocks, 8 * 5 here and 2 * 21 below,
  // 210 in all.
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = cols; c < Cols; ++c) one(r, c);
  for (int32_t r = rows; r < Rows; ++r)
    for (int32_t c = 0; c < Cols; ++c) one(r, c);
}

// Sums[i] += Row[i], for i < N.
HWY_INLINE void AddRow(uint32_t* Sums, const uint16_t* Row, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const hn::Rebind<uint16_t, D32> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  for (; i + lanes <= N; i += lanes)
    hn::StoreU(hn::Add(hn::LoadU(d, Sums + i), hn::PromoteTo(d, hn::LoadU(d16, Row + i))), d, Sums + i);
#endif
  for (; i < N; ++i) Sums[i] += Row[i];
}

// One output row of the sliding window: add the entering row, write the average, then subtract the
// leaving row, which still belongs to this window. The flags are compile-time constants, and a
// pointer whose flag is false is not read and may be null.
template <bool HasEnter, bool HasLeave>
void Slide(uint32_t* Sums, uint16_t* Out, const uint16_t* Enter, const uint16_t* Leave, int32_t N, float Inv) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const hn::Rebind<uint16_t, D32> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  for (; i + lanes <= N; i += lanes) {
    V32 s = hn::LoadU(d, Sums + i);
    if (HasEnter) s = hn::Add(s, hn::PromoteTo(d, hn::LoadU(d16, Enter + i)));
    hn::StoreU(AverageLanes(s, Inv), d16, Out + i);
    if (HasLeave) s = hn::Sub(s, hn::PromoteTo(d, hn::LoadU(d16, Leave + i)));
    if (HasEnter || HasLeave) hn::StoreU(s, d, Sums + i);
  }
#endif
  for (; i < N; ++i) {
    if (HasEnter) Sums[i] += Enter[i];
    Out[i] = AverageValue(Sums[i], Inv);
    if (HasLeave) Sums[i] -= Leave[i];
  }
}

// Vertical box blur over 2R + 1 rows, keeping one running sum per column in Sums (N entries,
// overwritten here), so the cost does not grow with R. Rows outside the plane count as zero while
// the divisor stays the same, so values fade towards the edges. Out must be a separate plane,
// because row y - R of In is read again after that output row was written.
void BoxColumnsImpl(const uint16_t* In, uint16_t* Out, size_t Stride, int32_t Height, int32_t N, int32_t R,
                    uint32_t* Sums) {
  const float inv = 1.0f / static_cast<float>(2 * R + 1);
  const auto row = [&](const uint16_t* Plane, int32_t Y) { return Plane + static_cast<size_t>(Y) * Stride; };
  std::fill_n(Sums, N, 0u);
  // Loads rows 0 to R - 1; row R enters in the first step. With R = 1 and three rows, Sums starts
  // as row 0, y = 0 averages rows 0-1, y = 1 rows 0-2 and y = 2 rows 1-2.
  for (int32_t y = 0; y < std::min(R, Height); ++y) AddRow(Sums, row(In, y), N);
  for (int32_t y = 0; y < Height; ++y) {
    uint16_t* out = Out + static_cast<size_t>(y) * Stride;
    // When R is at least Height neither ever holds, and each output row gets the average of the
    // same full sum.
    const bool enter = y + R < Height, leave = y - R >= 0;
    if (enter && leave) Slide<true, true>(Sums, out, row(In, y + R), row(In, y - R), N, inv);
    else if (enter) Slide<true, false>(Sums, out, row(In, y + R), nullptr, N, inv);
    else if (leave) Slide<false, true>(Sums, out, nullptr, row(In, y - R), N, inv);
    else Slide<false, false>(Sums, out, nullptr, nullptr, N, inv);
  }
}

// ShadowAlpha as ((S Intensity + 12800) >> 8) / 100, the division by 100 a multiply by 5243 and a
// shift by 19, exact for every dividend below 43690 (this one stays below 25650).
void SoftShadowRowImpl(TColor32* Out, const uint16_t* Shape, const TColor32* Picture, int32_t N, TColor32 Rgb,
                       uint32_t Intensity) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const hn::Rebind<uint16_t, D32> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // 12800 is half of 256 * 100 and rounds to nearest. For S = 65280 and Intensity = 100 the
  // shifted sum is 25550, giving alpha 255. The bound on the dividend needs Intensity to be at
  // most 100.
  const V32 intensity = hn::Set(d, Intensity), round = hn::Set(d, 12800u), by100 = hn::Set(d, 5243u);
  // Rgb must come with a zero top byte, as the alpha is ORed into it.
  const V32 rgb = hn::Set(d, Rgb), colour = hn::Set(d, 0x00FFFFFFu), zero = hn::Zero(d);
  for (; i + lanes <= N; i += lanes) {
    const V32 s = hn::PromoteTo(d, hn::LoadU(d16, Shape + i));
    const V32 alpha = hn::ShiftRight<19>(hn::Mul(hn::ShiftRight<8>(hn::Add(hn::Mul(s, intensity), round)), by100));
    const V32 picture = hn::And(hn::LoadU(d, Picture + i), colour);
    // Where the alpha rounds to 0 the picture's own colour is kept under alpha 0, instead of the
    // shadow colour.
    hn::StoreU(hn::IfThenElse(hn::Eq(alpha, zero), picture, hn::Or(rgb, hn::ShiftLeft<24>(alpha))), d, Out + i);
  }
#endif
  for (; i < N; ++i) Out[i] = SoftShadowPixel(Shape[i], Picture[i], Rgb, Intensity);
}

// The weight ((65280 - S) A + 32640) / 65280 as Y / 255 with Y = (...) >> 8, and Y / 255 as
// (Y + 1 + (Y >> 8)) >> 8, exact for every Y below 65536 (this one stays below 65153).
void InnerShadowRowImpl(TColor32* Pixels, const uint16_t* Shape, int32_t N, TColor32 Color) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  using namespace PixelVectors::HWY_NAMESPACE;
  const D32 d;
  const hn::Rebind<uint16_t, D32> d16;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // With A = 255, S = 0 gives y = 65152 and weight 255, S = 32768 gives 32512 and 127, and S =
  // 65280 gives 127 and 0. A pixel of alpha 0 also gets weight 0.
  const V32 full = hn::Set(d, 65280u), half = hn::Set(d, 32640u), one = hn::Set(d, 1u);
  const V32 colour = hn::Set(d, Color), alphaMask = hn::Set(d, 0xFF000000u);
  for (; i + lanes <= N; i += lanes) {
    const V32 p = hn::LoadU(d, Pixels + i);
    // Shape values must not exceed 65280, or this unsigned subtraction would wrap.
    const V32 outside = hn::Sub(full, hn::PromoteTo(d, hn::LoadU(d16, Shape + i)));
    const V32 y = hn::ShiftRight<8>(hn::Add(hn::Mul(outside, hn::ShiftRight<24>(p)), half));
    const V32 weight = hn::ShiftRight<8>(hn::Add(hn::Add(y, one), hn::ShiftRight<8>(y)));
    // The blend runs over all four channels, so the pixel's own alpha is put back afterwards: the
    // shadow tints the colour and leaves the outline unchanged.
    hn::StoreU(hn::Or(hn::AndNot(alphaMask, Lerp4(d, colour, p, weight)), hn::And(p, alphaMask)), d, Pixels + i);
  }
#endif
  for (; i < N; ++i) Pixels[i] = InnerShadowPixel(Shape[i], Pixels[i], Color);
}

}  // namespace HWY_NAMESPACE
}  // namespace BlurKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace BlurKernels {

// Each table holds one pointer per compiled instruction set. HWY_ONCE keeps the tables and the
// public functions to a single pass, as they would otherwise be defined repeatedly.
HWY_EXPORT(ShapeRowImpl);
HWY_EXPORT(TransposeImpl);
HWY_EXPORT(BoxColumnsImpl);
HWY_EXPORT(SoftShadowRowImpl);
HWY_EXPORT(InnerShadowRowImpl);

// The dispatch picks the variant for the running CPU on every call; here that is once per row, in
// Transpose and BoxColumns once per whole plane.
void ShapeRow(uint16_t* Out, const TColor32* Pixels, int32_t N) { HWY_DYNAMIC_DISPATCH(ShapeRowImpl)(Out, Pixels, N); }
void Transpose(uint16_t* Out, size_t OutStride, const uint16_t* In, size_t InStride, int32_t Rows, int32_t Cols) {
  HWY_DYNAMIC_DISPATCH(TransposeImpl)(Out, OutStride, In, InStride, Rows, Cols);
}
void BoxColumns(const uint16_t* In, uint16_t* Out, size_t Stride, int32_t Height, int32_t N, int32_t R, uint32_t* Sums) {
  HWY_DYNAMIC_DISPATCH(BoxColumnsImpl)(In, Out, Stride, Height, N, R, Sums);
}
void SoftShadowRow(TColor32* Out, const uint16_t* Shape, const TColor32* Picture, int32_t N, TColor32 Rgb,
                   uint32_t Intensity) {
  HWY_DYNAMIC_DISPATCH(SoftShadowRowImpl)(Out, Shape, Picture, N, Rgb, Intensity);
}
void InnerShadowRow(TColor32* Pixels, const uint16_t* Shape, int32_t N, TColor32 Color) {
  HWY_DYNAMIC_DISPATCH(InnerShadowRowImpl)(Pixels, Shape, N, Color);
}

}  // namespace BlurKernels
#endif
