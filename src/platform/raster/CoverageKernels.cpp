// The polygon filler's coverage rows of CoverageKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/CoverageKernels.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes whatever path stands here, so it must name this very file and be set
// before that include.
#define HWY_TARGET_INCLUDE "platform/raster/CoverageKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/raster/PixelVectors-inl.h"

// Everything up to HWY_AFTER_NAMESPACE is compiled for the current pass's instruction set, so code
// using its vectors has to stay between the two.
HWY_BEFORE_NAMESPACE();
namespace CoverageKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace PixelVectors::HWY_NAMESPACE;

using D32 = hn::ScalableTag<uint32_t>;
using V32 = hn::Vec<D32>;

#if HWY_TARGET != HWY_SCALAR
// Vector form of CoveredPixel. The product of two bytes is at most 65025, so its 255th is at most
// 255 and fits the top byte: alpha 128 at coverage 128 gives 16384 / 255, so 64.
HWY_INLINE V32 Covered(D32 d, V32 Source, V32 Coverage) {
  const V32 alpha = Div255(d, hn::Mul(hn::ShiftRight<24>(Source), hn::ShiftRight<24>(Coverage)));
  return hn::Or(hn::And(Source, hn::Set(d, 0x00FFFFFFu)), hn::ShiftLeft<24>(alpha));
}
#endif

// Whole vectors of zeros skipped from either end, the rest value by value.
void CoveredSpanImpl(const uint32_t* Coverage, int32_t N, int32_t& First, int32_t& Last) {
  // A pixel counts as empty only when its whole 32-bit value is zero, not just its top byte. With
  // 4 lanes, N 10 and pixels 5 and 6 covered, f goes 4, 5 and l stops at 7, giving [5, 7). An
  // empty row drives f to N, so the loops from the end stop at once and both results are N.
  int32_t f = 0, l = N;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const V32 zero = hn::Zero(d);
  while (f + lanes <= N && hn::AllTrue(d, hn::Eq(hn::LoadU(d, Coverage + f), zero))) f += lanes;
#endif
  while (f < N && Coverage[f] == 0) ++f;
#if HWY_TARGET != HWY_SCALAR
  while (l - lanes >= f && hn::AllTrue(d, hn::Eq(hn::LoadU(d, Coverage + l - lanes), zero))) l -= lanes;
#endif
  while (l > f && Coverage[l - 1] == 0) --l;
  First = f;
  Last = l;
}

// The source of pixel i: Color throughout (Pattern null) or Pattern[i].
void CoveredRow(TColor32* Out, const uint32_t* Coverage, const TColor32* Pattern, TColor32 Color, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const V32 colour = hn::Set(d, Color);
  for (; i + lanes <= N; i += lanes)
    hn::StoreU(Covered(d, Pattern ? hn::LoadU(d, Pattern + i) : colour, hn::LoadU(d, Coverage + i)), d, Out + i);
#endif
  // Takes the last pixels that fill no vector, so nothing is read or written past N; without
  // vectors it does the whole row.
  for (; i < N; ++i) Out[i] = CoveredPixel(Pattern ? Pattern[i] : Color, Coverage[i]);
}

void ColourRowImpl(TColor32* Out, const uint32_t* Coverage, int32_t N, TColor32 Color) {
  CoveredRow(Out, Coverage, nullptr, Color, N);
}

// Pattern must not be null: CoveredRow would then take the colour 0 and write zero pixels.
void PatternRowImpl(TColor32* Out, const uint32_t* Coverage, const TColor32* Pattern, int32_t N) {
  CoveredRow(Out, Coverage, Pattern, 0, N);
}

// Lerp4 at the coverage for every pixel: it gives the pattern exactly at 255 and Dest at 0.
void OpaquePatternRowImpl(TColor32* Dest, const uint32_t* Coverage, const TColor32* Pattern, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  for (; i + lanes <= N; i += lanes)
    hn::StoreU(Lerp4(d, hn::LoadU(d, Pattern + i), hn::LoadU(d, Dest + i), hn::ShiftRight<24>(hn::LoadU(d, Coverage + i))), d,
               Dest + i);
#endif
  for (; i < N; ++i) Dest[i] = CoveredOpaquePixel(Pattern[i], Dest[i], Coverage[i]);
}

}  // namespace HWY_NAMESPACE
}  // namespace CoverageKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace CoverageKernels {

// Tables of the compiled versions, from which the functions below pick at run time; HWY_ONCE keeps
// them to a single pass.
HWY_EXPORT(CoveredSpanImpl);
HWY_EXPORT(ColourRowImpl);
HWY_EXPORT(PatternRowImpl);
HWY_EXPORT(OpaquePatternRowImpl);

void CoveredSpan(const uint32_t* Coverage, int32_t N, int32_t& First, int32_t& Last) {
  HWY_DYNAMIC_DISPATCH(CoveredSpanImpl)(Coverage, N, First, Last);
}
void ColourRow(TColor32* Out, const uint32_t* Coverage, int32_t N, TColor32 Color) {
  HWY_DYNAMIC_DISPATCH(ColourRowImpl)(Out, Coverage, N, Color);
}
void PatternRow(TColor32* Out, const uint32_t* Coverage, const TColor32* Pattern, int32_t N) {
  HWY_DYNAMIC_DISPATCH(PatternRowImpl)(Out, Coverage, Pattern, N);
}
void OpaquePatternRow(TColor32* Dest, const uint32_t* Coverage, const TColor32* Pattern, int32_t N) {
  HWY_DYNAMIC_DISPATCH(OpaquePatternRowImpl)(Dest, Coverage, Pattern, N);
}

}  // namespace CoverageKernels
#endif
