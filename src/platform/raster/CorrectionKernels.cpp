// The colour correction's cross-channel rules of CorrectionKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/CorrectionKernels.h"

#include <algorithm>

#undef HWY_TARGET_INCLUDE
// The name must be this file's own path, since foreach_target.h includes whatever it names once
// per target; the #undef before it drops a value left by another kernel file.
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

// The shift on signed lanes drags copies of the top bit down when alpha is 128 or more; the mask
// removes them along with the higher channels.
HWY_INLINE VI CorrChannel(DI d, VI P, int S) { return hn::And(hn::ShiftRightSame(P, S), hn::Set(d, 0xFF)); }
HWY_INLINE VI by255i(DI d) { return hn::Set(d, 255); }
HWY_INLINE VI CorrClamp(DI d, VI V) { return hn::Min(hn::Max(V, hn::Zero(d)), hn::Set(d, 255)); }
// The weights add up to 256, so a grey pixel gives back exactly its own value: 255 * 256 >> 8 =
// 255.
HWY_INLINE VI CorrLuminance(DI d, VI R, VI G, VI B) {
  return hn::ShiftRight<8>(hn::Add(hn::Add(hn::Mul(R, hn::Set(d, 61)), hn::Mul(G, hn::Set(d, 174))), hn::Mul(B, hn::Set(d, 21))));
}
// R, G and B are ORed in unmasked, so each must already lie in 0..255 or it would spill into its
// neighbour. Alpha is taken over from P.
HWY_INLINE VI CorrPack(DI d, VI P, VI R, VI G, VI B) {
  const VI alpha = hn::And(P, hn::Set(d, static_cast<int32_t>(0xFF000000u)));
  return hn::Or(alpha, hn::Or(hn::Or(hn::ShiftLeft<16>(R), hn::ShiftLeft<8>(G)), B));
}
// Moves each channel away from or towards the luminance by K / 256: K = 256 changes nothing, 0
// gives grey. With (200, 100, 50) the luminance is 30650 >> 8 = 119, and K = 512 gives 281, 81 and
// -19, held to 255, 81 and 0. The shift rounds negative products down, not towards zero.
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
  // Signed lanes, because channel minus luminance can be negative.
  int32_t* row = reinterpret_cast<int32_t*>(Row);
  const VI k = hn::Set(d, K);
  for (; i + lanes <= N; i += lanes) {
    const VI p = hn::LoadU(d, row + i);
    hn::StoreU(CorrSaturate(d, p, CorrChannel(d, p, 16), CorrChannel(d, p, 8), CorrChannel(d, p, 0), k), d, row + i);
  }
#endif
  // Finishes the pixels that do not fill a vector, or the whole row on the scalar target.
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
    // The flatter the colour, the stronger the factor: V = 128 with a spread of 55 gives 256 +
    // (128 * 200 >> 8) = 356, while a spread of 255 gives 256 and leaves the pixel as it was.
    const VI k = hn::Add(hn::Set(d, 256), hn::ShiftRight<8>(hn::Mul(v, hn::Sub(hn::Set(d, 255), spread))));
    hn::StoreU(CorrSaturate(d, p, r, g, b, k), d, row + i);
  }
#endif
  for (; i < N; ++i) Row[i] = VibrancePixel(Row[i], V);
}

// Adds K / 256 of each channel's difference from the blurred row: 100 over a blurred 80 at K = 128
// becomes 110. Blurred needs N pixels too; its alpha is ignored.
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

void Lut3DRowImpl(const TLut3DForm& F, TColor32* Row, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  // The vector path recomputes index and fraction instead of reading F.Index and F.Frac, so it
  // runs only where Lut3DFormSet found both ways equal; otherwise the loop at the end does the
  // whole row.
  if (F.Arithmetic) {
    const DI d;
    const hn::Rebind<float, DI> df;
    const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
    int32_t* row = reinterpret_cast<int32_t*>(Row);
    const VI steps = hn::Set(d, (F.N - 1) * 32897), last = hn::Set(d, F.N - 2), span = hn::Set(d, F.N - 1);
    const VI low16 = hn::Set(d, 0xFFFF);
    const auto by255 = hn::Set(df, 255.0f), by257 = hn::Set(df, 257.0f), blend = hn::Set(df, F.Blend);
    // Byte offsets of a triple and of the neighbours along red, green and blue.
    const VI six = hn::Set(d, 6), stepG = hn::Set(d, 6 * F.N), stepB = hn::Set(d, 6 * F.N * F.N);
    const int32_t* base = reinterpret_cast<const int32_t*>(F.Triples);
    const int32_t* baseShifted = reinterpret_cast<const int32_t*>(F.Triples + 1);
    for (; i + lanes <= N; i += lanes) {
      const VI p = hn::LoadU(d, row + i);
      const VI src[3] = {CorrChannel(d, p, 16), CorrChannel(d, p, 8), CorrChannel(d, p, 0)};
      VI index[3];
      hn::Vec<decltype(df)> frac[3];
      for (int c = 0; c < 3; ++c) {
        // floor(src * (F.N - 1) / 255) without a division. For F.N = 33 and src = 100, 3200 gives
        // cell 12 and the fraction (3200 - 3060) / 255 = 0.549. At src = 255 the cell is held at
        // 31 and the fraction becomes 1, so the upper neighbour always exists.
        index[c] = hn::Min(hn::ShiftRight<23>(hn::Mul(src[c], steps)), last);
        frac[c] = hn::Div(hn::ConvertTo(df, hn::Sub(hn::Mul(src[c], span), hn::Mul(index[c], by255i(d)))), by255);
      }
      const VI o000 = hn::Add(hn::Add(hn::Mul(index[0], six), hn::Mul(index[1], stepG)), hn::Mul(index[2], stepB));
      // Each corner's three values: two overlapping 32-bit reads at its byte offset and two bytes on.
      hn::Vec<decltype(df)> corner[8][3];
      for (int k = 0; k < 8; ++k) {
        VI o = o000;
        if (k & 1) o = hn::Add(o, six);
        if (k & 2) o = hn::Add(o, stepG);
        if (k & 4) o = hn::Add(o, stepB);
        // The second read starts one value later, so it ends exactly with the triple; a read
        // starting at the third value would run past the end of the table at its last triple.
        const VI first = hn::GatherOffset(d, base, o), second = hn::GatherOffset(d, baseShifted, o);
        corner[k][0] = hn::ConvertTo(df, hn::And(first, low16));
        corner[k][1] = hn::ConvertTo(df, hn::And(second, low16));
        // Unsigned shift, so that values from 32768 up do not turn negative.
        corner[k][2] = hn::ConvertTo(df, hn::BitCast(d, hn::ShiftRight<16>(hn::BitCast(hn::RebindToUnsigned<DI>(), second))));
      }
      VI out = hn::And(p, hn::Set(d, static_cast<int32_t>(0xFF000000u)));
      for (int c = 0; c < 3; ++c) {
        const auto lerp = [&](auto a, auto b, auto t) { return hn::Add(a, hn::Mul(hn::Sub(b, a), t)); };
        // Red is blended first, then green, then blue; the digits in the names are the green and
        // blue corner.
        const auto x00 = lerp(corner[0][c], corner[1][c], frac[0]), x10 = lerp(corner[2][c], corner[3][c], frac[0]);
        const auto x01 = lerp(corner[4][c], corner[5][c], frac[0]), x11 = lerp(corner[6][c], corner[7][c], frac[0]);
        const auto y0 = lerp(x00, x10, frac[1]), y1 = lerp(x01, x11, frac[1]);
        // 65535 / 257 = 255 brings table values to the byte scale.
        const auto v = hn::Div(lerp(y0, y1, frac[2]), by257);
        const auto s = hn::ConvertTo(df, src[c]);
        const auto mixed = hn::Add(s, hn::Mul(hn::Sub(v, s), blend));
        // Trunc(mixed + 0.5) in double: the whole part, plus one when the rest is at least a half
        // (both exact in float); 0 for mixed <= 0 and 255 from 255 on.
        const auto clamped = hn::Min(hn::Max(mixed, hn::Zero(df)), hn::Set(df, 255.0f));
        const VI whole = hn::ConvertTo(d, clamped);
        // Adding 0.5 in float could round a rest just below a half up to the next whole number, so
        // the rest is compared instead.
        const auto up = hn::Ge(hn::Sub(clamped, hn::ConvertTo(df, whole)), hn::Set(df, 0.5f));
        const VI byte = hn::IfThenElse(hn::RebindMask(d, up), hn::Add(whole, hn::Set(d, 1)), whole);
        out = hn::Or(out, hn::ShiftLeftSame(byte, 16 - 8 * c));
      }
      hn::StoreU(out, d, row + i);
    }
  }
#endif
  for (; i < N; ++i) Row[i] = Lut3DPixel(Row[i], F);
}

}  // namespace HWY_NAMESPACE
}  // namespace CorrectionKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace CorrectionKernels {

HWY_EXPORT(Lut3DRowImpl);
HWY_EXPORT(SaturateRowImpl);
HWY_EXPORT(VibranceRowImpl);
HWY_EXPORT(ClarityRowImpl);

void Lut3DFormSet(TLut3DForm& F, const uint16_t* Triples, int32_t N, float Blend) {
  F.Triples = Triples;
  // At least 2 keeps F.N - 2 from going negative; at most 65 keeps the row kernel's product 255 *
  // 64 * 32897 within 32 bits.
  F.N = std::clamp(N, 2, 65);
  F.Blend = Blend;
  F.Arithmetic = true;
  for (int v = 0; v < 256; ++v) {
    const double pos = v * (F.N - 1) / 255.0;
    F.Index[v] = std::min(static_cast<int32_t>(pos), F.N - 2);
    F.Frac[v] = static_cast<float>(pos - F.Index[v]);
    // One differing entry among the 256 turns the flag off for good.
    F.Arithmetic = F.Arithmetic && F.Index[v] == LutIndexOf(v, F.N) &&
                   F.Frac[v] == LutFracOf(v, F.N);
  }
}
// F must have been filled by Lut3DFormSet, and its Triples still be alive, since only the pointer
// is kept.
void Lut3DRow(const TLut3DForm& F, TColor32* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(Lut3DRowImpl)(F, Row, N); }
void SaturateRow(TColor32* Row, int32_t N, int32_t K) { HWY_DYNAMIC_DISPATCH(SaturateRowImpl)(Row, N, K); }
void VibranceRow(TColor32* Row, int32_t N, int32_t V) { HWY_DYNAMIC_DISPATCH(VibranceRowImpl)(Row, N, V); }
void ClarityRow(TColor32* Row, const TColor32* Blurred, int32_t N, int32_t K) {
  HWY_DYNAMIC_DISPATCH(ClarityRowImpl)(Row, Blurred, N, K);
}

}  // namespace CorrectionKernels
#endif
