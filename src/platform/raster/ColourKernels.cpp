// The per-pixel colour rules of ColourKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/ColourKernels.h"

#include <algorithm>
#include <cstdlib>

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further instruction set, so it must name this
// very file and change with it if the file moves.
#define HWY_TARGET_INCLUDE "platform/raster/ColourKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

// Gives the functions up to HWY_AFTER_NAMESPACE the compiler attributes of the current instruction
// set. HWY_NAMESPACE is a different name in each pass, which keeps the repeated definitions apart.
HWY_BEFORE_NAMESPACE();
namespace ColourKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DC = hn::ScalableTag<uint32_t>;
using VC = hn::Vec<DC>;

#if HWY_TARGET != HWY_SCALAR
// The weights add up to 256, so white stays 255 after the shift. For R 200, G 100, B 50 the sum is
// 12200 + 17400 + 1050 = 30650, giving 119.
HWY_INLINE VC LuminanceV(DC d, VC P) {
  const VC byte = hn::Set(d, 0xFFu);
  const VC r = hn::And(hn::ShiftRight<16>(P), byte), g = hn::And(hn::ShiftRight<8>(P), byte), b = hn::And(P, byte);
  return hn::ShiftRight<8>(hn::Add(hn::Add(hn::Mul(r, hn::Set(d, 61u)), hn::Mul(g, hn::Set(d, 174u))),
                                   hn::Mul(b, hn::Set(d, 21u))));
}
HWY_INLINE VC AlphaOf(DC d, VC P) { return hn::And(P, hn::Set(d, 0xFF000000u)); }
// Each channel must already be within 0 .. 255; a larger value would run into its neighbour.
HWY_INLINE VC RgbV(VC R, VC G, VC B) { return hn::Or(hn::Or(hn::ShiftLeft<16>(R), hn::ShiftLeft<8>(G)), B); }
// Offsets the luminance by +49, -14 and -56. The lanes are unsigned, so Max runs before each
// subtraction to stop at 0 instead of wrapping: L 10 gives 59, 0, 0 and L 230 gives 255, 216, 174.
HWY_INLINE VC SepiaV(DC d, VC p) {
  const auto l = LuminanceV(d, p);
  const auto r = hn::Min(hn::Add(l, hn::Set(d, 49u)), hn::Set(d, 255u));
  const auto g = hn::Sub(hn::Max(l, hn::Set(d, 14u)), hn::Set(d, 14u));
  const auto b = hn::Sub(hn::Max(l, hn::Set(d, 56u)), hn::Set(d, 56u));
  return hn::Or(AlphaOf(d, p), RgbV(r, g, b));
}
#endif

// Runs Vector over whole groups of lanes and Scalar over the last pixels.
template <class FV, class FS>
HWY_INLINE void ForRow(TColor32* Row, int32_t N, FV&& Vector, FS&& Scalar) {
  // The index carries over from the vector loop to the scalar one. With 8 lanes and N 21, pixels 0
  // .. 15 go through Vector and the last 5 through Scalar, so both must give the same value for a
  // pixel or the result would depend on its place in the row.
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DC d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // Unaligned loads and stores, since a row may start at any pixel. The condition keeps each group
  // wholly inside the row.
  for (; i + lanes <= N; i += lanes) hn::StoreU(Vector(d, hn::LoadU(d, Row + i)), d, Row + i);
#else
  (void)Vector;
#endif
  for (; i < N; ++i) Row[i] = Scalar(Row[i]);
}

// Takes each pixel to hue, saturation and lightness, shifts them and goes back, in integers. Lanes
// cannot branch, so the result of each case is computed and masks pick the valid one. R 200, G
// 100, B 50 serves as the example below, with all three adjustments 0.
void HslRowImpl(const THslForm& F, TColor32* Row, int32_t N) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  // Signed lanes, because channel differences, the hue and the adjustments may be negative.
  const hn::ScalableTag<int32_t> d;
  const hn::Rebind<float, decltype(d)> df;
  using V = hn::Vec<decltype(d)>;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  int32_t* row = reinterpret_cast<int32_t*>(Row);
  // Quotients of operands below 2^24 through float: the rounded quotient never reaches the next
  // whole number, so truncating it gives the integer quotient.
  const auto quotient = [&](V Num, V Den) { return hn::ConvertTo(d, hn::Div(hn::ConvertTo(df, Num), hn::ConvertTo(df, Den))); };
  const V byte = hn::Set(d, 0xFF), zero = hn::Zero(d), one = hn::Set(d, 1), k60 = hn::Set(d, 60), k255 = hn::Set(d, 255);
  const V k120 = hn::Set(d, 120), k240 = hn::Set(d, 240), k360 = hn::Set(d, 360);
  const V hue = hn::Set(d, F.Hue), saturation = hn::Set(d, F.Saturation), lightness = hn::Set(d, std::abs(F.Lightness));
  // Moves a value toward 0 or 255 by the size of Lightness in 1/256. At 128, v 100 becomes 100 +
  // 77 = 177; at -128 it becomes 50.
  const auto curve = [&](V v) {
    const V c = F.Lightness < 0 ? hn::Sub(v, hn::ShiftRight<8>(hn::Mul(lightness, v)))
                                : hn::Add(v, hn::ShiftRight<8>(hn::Mul(lightness, hn::Sub(k255, v))));
    return hn::Min(hn::Max(c, zero), k255);
  };
  for (; i + lanes <= N; i += lanes) {
    const V p = hn::LoadU(d, row + i);
    const V r = hn::And(hn::ShiftRight<16>(p), byte), g = hn::And(hn::ShiftRight<8>(p), byte), b = hn::And(p, byte);
    // Finds the highest and lowest channel and the hue's base: 0 when red leads, 120 for green,
    // 240 for blue. When red equals green, green's case is taken, and blue must be strictly above
    // both.
    const auto redOver = hn::Gt(r, g);
    V lo = hn::IfThenElse(redOver, g, r), hi = hn::IfThenElse(redOver, r, g);
    V base = hn::IfThenElseZero(hn::Not(redOver), k120);
    V num = hn::Mul(hn::IfThenElse(redOver, hn::Sub(g, b), hn::Sub(b, r)), k60);
    // Compared with the larger of red and green, so this has to come before hi takes in blue.
    const auto blueOver = hn::Gt(b, hi);
    hi = hn::IfThenElse(blueOver, b, hi);
    base = hn::IfThenElse(blueOver, k240, base);
    num = hn::IfThenElse(blueOver, hn::Mul(hn::Sub(r, g), k60), num);
    lo = hn::Min(lo, b);
    // In the example hi is 200 and lo 50, so sum is 250, delta 150 and l 125.
    const V sum = hn::Add(hi, lo), delta = hn::Sub(hi, lo), l = hn::ShiftRight<1>(sum);
    const auto dark = hn::Lt(l, hn::Set(d, 128));
    const auto coloured = hn::Gt(delta, zero);
    // Grey lanes have delta 0 and divide by 1 instead; their quotients are masked away afterwards.
    // For coloured bright lanes sum is at most 509, so 512 - sum stays positive. The example gives
    // sat = 150 x 255 / 250 = 153.
    const V den = hn::IfThenElse(coloured, hn::IfThenElse(dark, sum, hn::Sub(hn::Set(d, 512), sum)), one);
    V sat = quotient(hn::Mul(delta, k255), den);
    // Scales by 1 + Saturation / 256, then cuts to 0 .. 255; a saturation pushed down to 0 sends
    // the pixel to the grey case below.
    sat = hn::Add(sat, hn::ShiftRight<8>(hn::Mul(sat, saturation)));
    sat = hn::Min(hn::Max(hn::IfThenElseZero(coloured, sat), zero), k255);
    // num / delta lies in -60 .. 60 around the base; the example gives 3000 / 150 = 20.
    V h = hn::IfThenElseZero(coloured, hn::Add(hn::Add(hue, base), quotient(num, hn::IfThenElse(coloured, delta, one))));
    // A single turn of 360 is added or taken off, which reaches 0 .. 359 only while the sum is
    // within -360 .. 719; F.Hue has to respect that.
    h = hn::IfThenElse(hn::Gt(h, hn::Set(d, 359)), hn::Sub(h, k360), hn::IfThenElse(hn::Lt(h, zero), hn::Add(h, k360), h));
    // m2 and m1 are the highest and lowest channel of the result, scaled by 255. For the example
    // m2 = 125 x 408 = 51000 and m1 = 63875 - 51000 = 12875.
    const V m2 = hn::IfThenElse(dark, hn::Mul(l, hn::Add(sat, k255)), hn::Sub(hn::Mul(hn::Add(l, sat), k255), hn::Mul(l, sat)));
    const V m1 = hn::Sub(hn::Mul(hn::Set(d, 511), l), m2);
    // The sextant of the hue: past 60, 120, 180, 240, 300.
    const auto s1 = hn::Gt(h, hn::Set(d, 59)), s2 = hn::Gt(h, hn::Set(d, 119)), s3 = hn::Gt(h, hn::Set(d, 179)),
               s4 = hn::Gt(h, hn::Set(d, 239)), s5 = hn::Gt(h, hn::Set(d, 299));
    // The position on the ramp between m1 and m2: it rises from 0 to 60 in the first, third and
    // fifth sextants and falls in the others. Hue 20 gives 20, hue 200 gives 240 - 200 = 40.
    const V x = hn::IfThenElse(
        s5, hn::Sub(k360, h),
        hn::IfThenElse(s4, hn::Sub(h, k240),
                       hn::IfThenElse(s3, hn::Sub(k240, h), hn::IfThenElse(s2, hn::Sub(h, k120), hn::IfThenElse(s1, hn::Sub(k120, h), h)))));
    // The channel in between. 15300 is 60 x 255 and removes the ramp's and the channels' scale
    // together: (12875 x 60 + 38125 x 20) / 15300 = 100 in the example.
    const V t = quotient(hn::Add(hn::Mul(m1, k60), hn::Mul(hn::Sub(m2, m1), x)), hn::Set(d, 15300));
    // The first sextant divides by 255 where the others shift by 8.
    const V top = hn::IfThenElse(s1, hn::ShiftRight<8>(m2), quotient(m2, k255));
    const V bottom = hn::IfThenElse(s1, hn::ShiftRight<8>(m1), quotient(m1, k255));
    // By sextant, red, green and blue are: top t bottom; t top bottom; bottom top t; bottom t top;
    // t bottom top; top bottom t. The masks are cumulative (s5 implies s1 .. s4), so the highest
    // one has to be tested first. The example returns to 200, 100, 50.
    const V nr = hn::IfThenElse(s5, top, hn::IfThenElse(s4, t, hn::IfThenElse(s2, bottom, hn::IfThenElse(s1, t, top))));
    const V ng = hn::IfThenElse(s4, bottom, hn::IfThenElse(s3, t, hn::IfThenElse(s1, top, t)));
    const V nb = hn::IfThenElse(s2, hn::IfThenElse(s5, t, hn::IfThenElse(s3, top, t)), bottom);
    const auto channel = [&](V c) { return curve(hn::Min(hn::Max(c, zero), k255)); };
    const V grey = curve(l);
    // Without saturation the three channels take the lightness directly, which avoids the rounding
    // of the way back.
    const auto greyish = hn::Eq(sat, zero);
    const V cr = hn::IfThenElse(greyish, grey, channel(nr)), cg = hn::IfThenElse(greyish, grey, channel(ng)),
            cb = hn::IfThenElse(greyish, grey, channel(nb));
    const V alpha = hn::And(p, hn::Set(d, static_cast<int32_t>(0xFF000000u)));
    hn::StoreU(hn::Or(alpha, hn::Or(hn::Or(hn::ShiftLeft<16>(cr), hn::ShiftLeft<8>(cg)), cb)), d, row + i);
  }
#endif
  // Finishes the pixels that do not fill a vector, or the whole row on the scalar target.
  for (; i < N; ++i) Row[i] = HslPixel(Row[i], F);
}

void GreyRowImpl(TColor32* Row, int32_t N) {
  ForRow(
      Row, N,
      [](auto d, auto p) {
#if HWY_TARGET != HWY_SCALAR
        const auto l = LuminanceV(d, p);
        return hn::Or(AlphaOf(d, p), RgbV(l, l, l));
#else
        (void)d;
        // Present only so that the lambda compiles: on the scalar target ForRow never calls it,
        // and GreyPixel handles the whole row. The same holds for the kernels below.
        return p;
#endif
      },
      GreyPixel);
}

void SepiaRowImpl(TColor32* Row, int32_t N) {
  ForRow(
      Row, N,
      [](auto d, auto p) {
#if HWY_TARGET != HWY_SCALAR
        return SepiaV(d, p);
#else
        (void)d;
        return p;
#endif
      },
      SepiaPixel);
}

void MonochromeRowImpl(TColor32* Row, int32_t N, uint32_t Threshold, TColor32 Light, TColor32 Dark, bool KeepAlpha) {
  ForRow(
      Row, N,
      [&](auto d, auto p) {
#if HWY_TARGET != HWY_SCALAR
        // With KeepAlpha the colours' own alpha bits are cleared, so that the pixel's alpha can be
        // ORed in; otherwise the colours bring theirs along.
        const TColor32 keep = KeepAlpha ? 0x00FFFFFFu : 0xFFFFFFFFu;
        // Strictly above: a luminance equal to Threshold takes Dark.
        const auto c = hn::IfThenElse(hn::Gt(LuminanceV(d, p), hn::Set(d, Threshold)), hn::Set(d, Light & keep),
                                      hn::Set(d, Dark & keep));
        return KeepAlpha ? hn::Or(AlphaOf(d, p), c) : c;
#else
        (void)d;
        return p;
#endif
      },
      [&](TColor32 p) { return MonochromePixel(p, Threshold, Light, Dark, KeepAlpha); });
}

void RotateChannelsRowImpl(TColor32* Row, int32_t N, bool Direction) {
  ForRow(
      Row, N,
      [&](auto d, auto p) {
#if HWY_TARGET != HWY_SCALAR
        // True moves red to green, green to blue and blue to red: 0x112233 becomes 0x331122. False
        // is the reverse and gives 0x223311.
        if (Direction)
          return hn::Or(AlphaOf(d, p), hn::Or(hn::ShiftLeft<16>(hn::And(p, hn::Set(d, 0xFFu))),
                                               hn::And(hn::ShiftRight<8>(p), hn::Set(d, 0xFFFFu))));
        return hn::Or(AlphaOf(d, p), hn::Or(hn::And(hn::ShiftLeft<8>(p), hn::Set(d, 0x00FFFF00u)),
                                             hn::And(hn::ShiftRight<16>(p), hn::Set(d, 0xFFu))));
#else
        (void)d;
        return p;
#endif
      },
      [&](TColor32 p) { return RotateChannelsPixel(p, Direction); });
}

#if HWY_TARGET == HWY_AVX3_DL
// Byte look-ups through two-table byte permutes (VBMI), which Highway does not wrap in this version:
// a 256-entry byte table is four 64-byte vectors; the low seven bits of each byte pick an entry
// of the lower or upper half, bit 7 picks the half. Far faster than gathers on every machine that
// has them.
struct TByteTable {
  // Entries 0 .. 63, 64 .. 127, 128 .. 191 and 192 .. 255, in that order; ByteLookup relies on it.
  __m512i Q[4];
};
// Packs a table of shifted 32-bit entries into plain bytes. Shift must be the one its channel was
// stored with (16 red, 8 green, 0 blue), or the mask would pick up zeros.
HWY_INLINE TByteTable ByteTableOf(const uint32_t (&Table)[256], int Shift) {
  const hn::Full512<uint32_t> d;
  const hn::Full128<uint8_t> d8;
  TByteTable t;
  // The alignment is required by the aligned loads that fill Q.
  alignas(64) uint8_t bytes[256];
  for (int k = 0; k < 256; k += 16)
    hn::StoreU(hn::DemoteTo(d8, hn::BitCast(hn::RebindToSigned<decltype(d)>(), hn::And(hn::ShiftRightSame(hn::LoadU(d, Table + k), Shift), hn::Set(d, 0xFFu)))), d8, bytes + k);
  for (int q = 0; q < 4; ++q) t.Q[q] = _mm512_load_si512(bytes + 64 * q);
  return t;
}
// The permute ignores bit 7 of its index, so both halves are looked up and High, holding bit 7 of
// each byte, chooses between them. Byte 200 has low bits 72 and its bit 7 set, which selects entry
// 128 + 72 of the upper half.
HWY_INLINE __m512i ByteLookup(const TByteTable& T, __m512i V, __mmask64 High) {
  return _mm512_mask_mov_epi8(_mm512_permutex2var_epi8(T.Q[0], V, T.Q[1]), High,
                              _mm512_permutex2var_epi8(T.Q[2], V, T.Q[3]));
}
#endif

void TablesRowImpl(const TChannelTables& T, TColor32* Row, int32_t N) {
#if HWY_TARGET == HWY_AVX3_DL
  int32_t i = 0;
  // Packing the three tables costs the same for any row length, so short rows go straight to the
  // scalar rule.
  if (N >= 64) {
    const TByteTable r = ByteTableOf(T.R, 16), g = ByteTableOf(T.G, 8), b = ByteTableOf(T.B, 0);
    // Byte k of a pixel: 0 blue, 1 green, 2 red, 3 alpha (kept).
    const __mmask64 blue = 0x1111111111111111ull, green = blue << 1, red = blue << 2;
    for (; i + 16 <= N; i += 16) {
      const __m512i p = _mm512_loadu_si512(Row + i);
      const __mmask64 high = _mm512_movepi8_mask(p);
      // Each look-up translates all 64 bytes through one channel's table, and the mask keeps just
      // that channel's bytes. The index is the original p throughout, while out gathers the
      // results; the alpha bytes are never replaced.
      __m512i out = _mm512_mask_mov_epi8(p, blue, ByteLookup(b, p, high));
      out = _mm512_mask_mov_epi8(out, green, ByteLookup(g, p, high));
      out = _mm512_mask_mov_epi8(out, red, ByteLookup(r, p, high));
      _mm512_storeu_si512(Row + i, out);
    }
  }
  for (; i < N; ++i) Row[i] = TablesPixel(Row[i], T);
#else
  ForRow(
      Row, N,
      [&](auto d, auto p) {
#if HWY_TARGET != HWY_SCALAR
        // GatherIndex takes signed indices; the values are 0 .. 255, so the cast changes nothing.
        const hn::RebindToSigned<decltype(d)> di;
        const auto byte = hn::Set(d, 0xFFu);
        const auto r = hn::BitCast(di, hn::And(hn::ShiftRight<16>(p), byte));
        const auto g = hn::BitCast(di, hn::And(hn::ShiftRight<8>(p), byte));
        const auto b = hn::BitCast(di, hn::And(p, byte));
        // The entries already sit at their channel's place, so they combine by OR. An entry with
        // bits outside its own byte would damage the other channels or the alpha.
        return hn::Or(hn::Or(AlphaOf(d, p), hn::GatherIndex(d, T.R, r)),
                      hn::Or(hn::GatherIndex(d, T.G, g), hn::GatherIndex(d, T.B, b)));
#else
        (void)d;
        return p;
#endif
      },
      [&](TColor32 p) { return TablesPixel(p, T); });
#endif
}

// Lighten (true) or darken each colour channel by K.
template <bool Lighten>
void ShadeRow(TColor32* Row, int32_t N, uint32_t K) {
  ForRow(
      Row, N,
      [&](auto d, auto p) {
#if HWY_TARGET != HWY_SCALAR
        const auto byte = hn::Set(d, 0xFFu), k = hn::Set(d, K);
        const auto one = [&](auto c) {
          // With K 128, c 100 lightens to 100 + 77 = 177 and darkens to 50. K 256 reaches 255 or 0
          // exactly.
          if (Lighten) return hn::Add(c, hn::ShiftRight<8>(hn::Mul(hn::Sub(byte, c), k)));
          return hn::Sub(c, hn::ShiftRight<8>(hn::Mul(c, k)));
        };
        return hn::Or(AlphaOf(d, p), RgbV(one(hn::And(hn::ShiftRight<16>(p), byte)),
                                          one(hn::And(hn::ShiftRight<8>(p), byte)), one(hn::And(p, byte))));
#else
        (void)d;
        return p;
#endif
      },
      [&](TColor32 p) { return Lighten ? LightenPixel(p, K) : DarkenPixel(p, K); });
}

void LightenRowImpl(TColor32* Row, int32_t N, uint32_t K) { ShadeRow<true>(Row, N, K); }
void DarkenRowImpl(TColor32* Row, int32_t N, uint32_t K) { ShadeRow<false>(Row, N, K); }

void BCSRowImpl(const TBCSForm& F, TColor32* Row, int32_t N) {
  // Forced inline: left to itself the compiler calls this body once per vector.
  ForRow(
      Row, N,
      [&](auto d, auto p) HWY_ATTR __attribute__((always_inline)) {
#if HWY_TARGET != HWY_SCALAR
        const hn::RebindToSigned<decltype(d)> di;
        const auto byte = hn::Set(d, 0xFFu);
        const auto r = hn::And(hn::ShiftRight<16>(p), byte), g = hn::And(hn::ShiftRight<8>(p), byte),
                   b = hn::And(p, byte);
        // (R + G + B) div 3 = ((R + G + B) x 43691) shr 17 for sums below 2^16.
        const auto l = hn::BitCast(di, hn::ShiftRight<17>(hn::Mul(hn::Add(hn::Add(r, g), b), hn::Set(d, 43691u))));
        const auto dv = hn::Set(di, F.D), one = hn::Set(di, 1);
        // D is the weight of the colour against the grey l, in 1/256. share(v) at D 256 is v + 1,
        // so base is -1 and j comes back to c; at D 0 each channel becomes l; at D 512 it is 2c -
        // l, doubling the distance from grey.
        const auto share = [&](auto v) { return hn::ShiftRight<8>(hn::Mul(hn::Add(v, one), dv)); };
        const auto base = hn::Sub(l, share(l));
        const auto zero = hn::Zero(di), top = hn::Set(di, 255), last = hn::Set(di, 50999);
        const auto slope = hn::Set(di, F.Slope), offset = hn::Set(di, F.Offset);
        // n clamped to 0 .. 50999 gives the curve's 0 and 255 at both ends; (32 n) div 6375 =
        // (n x 84215 + 2009) shr 24 for every such n, a product below 2^32.
        const auto curve = [&](auto c) {
          const auto j = hn::Min(hn::Max(hn::Add(base, share(hn::BitCast(di, c))), zero), top);
          // The clamp leaves n non-negative, so reading it as unsigned is exact. The product needs
          // all 32 bits, which is why the multiplication is done in the unsigned lanes.
          const auto n = hn::BitCast(d, hn::Min(hn::Max(hn::Add(hn::Mul(j, slope), offset), zero), last));
          return hn::ShiftRight<24>(hn::Add(hn::Mul(n, hn::Set(d, 84215u)), hn::Set(d, 2009u)));
        };
        return hn::Or(AlphaOf(d, p), RgbV(curve(r), curve(g), curve(b)));
#else
        (void)d;
        return p;
#endif
      },
      [&](TColor32 p) { return BCSPixel(p, F); });
}

void ScalesRowImpl(const TChannelScales& S, TColor32* Row, int32_t N) {
  ForRow(
      Row, N,
      [&](auto d, auto p) HWY_ATTR __attribute__((always_inline)) {
#if HWY_TARGET != HWY_SCALAR
        const auto byte = hn::Set(d, 0xFFu), half = hn::Set(d, 32768u);
        // m is a factor in 1/65536 units, rounded to the nearest: m 32768 takes 101 to 51, and
        // 65536 leaves it alone. The 32-bit lane has room for factors up to 257; beyond that c x m
        // can wrap before Min sees it.
        const auto one = [&](auto c, uint32_t m) {
          return hn::Min(hn::ShiftRight<16>(hn::Add(hn::Mul(c, hn::Set(d, m)), half)), byte);
        };
        return hn::Or(AlphaOf(d, p), RgbV(one(hn::And(hn::ShiftRight<16>(p), byte), S.R),
                                          one(hn::And(hn::ShiftRight<8>(p), byte), S.G), one(hn::And(p, byte), S.B)));
#else
        (void)d;
        return p;
#endif
      },
      [&](TColor32 p) { return ScalesPixel(p, S); });
}

#if HWY_TARGET != HWY_SCALAR
// TintByMaskPixel on whole vectors, for one colour and direction.
struct TTintV {
  // The constants are spread over their vectors once per row in the constructor, and operator()
  // then only reads them. Members initialise in declaration order, and the later ones use d, di,
  // d16, color and low16, so those have to stay declared first.
  DC d;
  hn::RebindToSigned<DC> di;
  hn::Repartition<uint16_t, DC> d16;
  VC color, low16, byte;
  hn::Vec<hn::RebindToSigned<DC>> alpha, full, zero, below, above;
  hn::Vec<hn::Repartition<uint16_t, DC>> colorEven, colorOdd;
  bool inverse;
  TTintV(TColor32 Color, bool Inverse)
      : color(hn::Set(d, Color)), low16(hn::Set(d, 0x00FF00FFu)), byte(hn::Set(d, 0xFFu)),
        alpha(hn::Set(di, static_cast<int32_t>(Color >> 24))), full(hn::Set(di, 255)), zero(hn::Zero(di)),
        below(hn::Set(di, 254)), above(hn::Set(di, 1)), colorEven(hn::BitCast(d16, hn::And(color, low16))),
        colorOdd(hn::BitCast(d16, hn::And(hn::ShiftRight<8>(color), low16))), inverse(Inverse) {}
  HWY_INLINE VC operator()(VC p, VC m) const {
    const auto l = hn::BitCast(di, LuminanceV(d, m));
    // The colour's weight is its alpha less the mask's luminance, or less 255 - L when not
    // inverse. Alpha 255 with L 100 gives 100, or 155 when inverse; alpha 128 with L 100, not
    // inverse, gives -27, which leaves the pixel as it was. Hence the signed lanes.
    const auto w = hn::Sub(alpha, inverse ? l : hn::Sub(full, l));
    const auto wc = hn::BitCast(d, hn::Min(hn::Max(w, zero), full));
    // The blend in 16-bit lanes: blue and red in the even halves of a pixel, green (and alpha,
    // which is replaced afterwards) in the odd ones; every product is at most 255 x 255.
    const auto w16 = hn::BitCast(d16, hn::Or(wc, hn::ShiftLeft<16>(wc)));
    const auto iw16 = hn::Sub(hn::Set(d16, 255), w16);
    // The two products are shifted separately, as their sum might not fit 16 bits before the shift
    // if rounding were added. Weight 100, colour 200 and c 50 give 78 + 30 = 108.
    const auto one = [&](auto colour, auto c) {
      return hn::Add(hn::ShiftRight<8>(hn::Mul(w16, colour)), hn::ShiftRight<8>(hn::Mul(iw16, c)));
    };
    const auto even = hn::BitCast(d, one(colorEven, hn::BitCast(d16, hn::And(p, low16))));
    const auto odd = hn::BitCast(d, one(colorOdd, hn::BitCast(d16, hn::And(hn::ShiftRight<8>(p), low16))));
    const auto mixed = hn::Or(AlphaOf(d, p), hn::Or(even, hn::ShiftLeft<8>(hn::And(odd, byte))));
    // The ends are chosen from the unclamped weight. Both shifts round down, so blending at full
    // weight would turn 255 into 254; a weight of 255 therefore takes the colour whole, and 0 or
    // less keeps the pixel exactly. Full weight needs a colour of alpha 255, so such a pixel comes
    // out opaque.
    return hn::IfThenElse(hn::RebindMask(d, hn::Gt(w, below)), color,
                          hn::IfThenElse(hn::RebindMask(d, hn::Lt(w, above)), p, mixed));
  }
};
#endif

// Mask is read pixel for pixel alongside Row and must hold N pixels.
void TintByMaskRowImpl(TColor32* Row, const TColor32* Mask, int32_t N, TColor32 Color, bool Inverse) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const TTintV tint(Color, Inverse);
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(tint.d));
  for (; i + lanes <= N; i += lanes)
    hn::StoreU(tint(hn::LoadU(tint.d, Row + i), hn::LoadU(tint.d, Mask + i)), tint.d, Row + i);
#endif
  for (; i < N; ++i) Row[i] = TintByMaskPixel(Row[i], Mask[i], Color, Inverse);
}

void TintSepiaRowImpl(TColor32* Row, const TColor32* Mask, int32_t N, TColor32 Color, bool Inverse) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DC d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // Here the general weight would be 255 - L, so the pixel's own share is L and the colour's
  // products are all 0; half of the multiplications can go. L 128 takes a channel of 200 to 100.
  if (Color == 0xFF000000u && Inverse) {
    // Opaque black through the mask's luminance L: L 0 gives black, 255 keeps the pixel, and in
    // between each channel c becomes (L x c) shr 8 (the black share adds nothing).
    const hn::Repartition<uint16_t, DC> d16;
    const auto low16 = hn::Set(d, 0x00FF00FFu), black = hn::Set(d, 0xFF000000u), zero = hn::Zero(d),
               top = hn::Set(d, 255u);
    for (; i + lanes <= N; i += lanes) {
      const auto p = hn::LoadU(d, Row + i);
      const auto l = LuminanceV(d, hn::LoadU(d, Mask + i));
      const auto l16 = hn::BitCast(d16, hn::Or(l, hn::ShiftLeft<16>(l)));
      const auto even = hn::ShiftRight<8>(hn::Mul(l16, hn::BitCast(d16, hn::And(p, low16))));
      const auto odd = hn::ShiftRight<8>(hn::Mul(l16, hn::BitCast(d16, hn::And(hn::ShiftRight<8>(p), low16))));
      const auto mixed = hn::Or(AlphaOf(d, p), hn::Or(hn::BitCast(d, even), hn::ShiftLeft<8>(hn::And(hn::BitCast(d, odd), hn::Set(d, 0xFFu)))));
      // The same ends as in TTintV, needed because (255 x c) shr 8 would lower a channel that
      // should stay.
      const auto tinted = hn::IfThenElse(hn::Eq(l, zero), black, hn::IfThenElse(hn::Eq(l, top), p, mixed));
      hn::StoreU(SepiaV(d, tinted), d, Row + i);
    }
  } else {
    // Other colours and directions take the general tint. The sepia follows the tint in both
    // branches and in the tail, as it works on the tinted luminance.
    const TTintV tint(Color, Inverse);
    for (; i + lanes <= N; i += lanes)
      hn::StoreU(SepiaV(d, tint(hn::LoadU(d, Row + i), hn::LoadU(d, Mask + i))), d, Row + i);
  }
#endif
  for (; i < N; ++i) Row[i] = SepiaPixel(TintByMaskPixel(Row[i], Mask[i], Color, Inverse));
}

#if HWY_TARGET != HWY_SCALAR
// The plain sum of the channels, 0 .. 765, without weights or alpha.
HWY_INLINE VC BrightnessV(DC d, VC P) {
  const VC byte = hn::Set(d, 0xFFu);
  return hn::Add(hn::Add(hn::And(hn::ShiftRight<16>(P), byte), hn::And(hn::ShiftRight<8>(P), byte)), hn::And(P, byte));
}
#endif
inline uint32_t BrightnessOf(TColor32 P) { return ((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF); }

void BrightCountsRowImpl(const TColor32* Row, int32_t N, const uint32_t Thresholds[8], uint64_t Counts[8]) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DC d;
  const hn::RebindToSigned<DC> di;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  // Brightness and thresholds are small: compared as signed, "at least" is "above one less". Each lane
  // counts at most one per group, far below 2^32.
  using VI = hn::Vec<decltype(di)>;
  VI limit[8], count[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    // The cap keeps the cast to a signed value positive; since no brightness exceeds 765, a capped
    // threshold still matches no pixel. Threshold 0 gives the limit -1, which each pixel passes.
    limit[k] = hn::Set(di, static_cast<int32_t>(std::min<uint32_t>(Thresholds[k], 1u << 30)) - 1);
    count[k] = hn::Zero(di);
  }
  // A true comparison lane is -1 as an integer, so subtracting the mask adds one to that lane's
  // count.
  for (; i + lanes <= N; i += lanes) {
    const auto b = hn::BitCast(di, BrightnessV(d, hn::LoadU(d, Row + i)));
    // Unrolled, so that the counts stay in registers.
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) count[k] = hn::Sub(count[k], hn::VecFromMask(di, hn::Gt(b, limit[k])));
  }
  for (int k = 0; k < 8; ++k) {
    // Neighbouring 32-bit counts are split into their low and high halves and added in 64-bit
    // lanes, so the total over the lanes cannot wrap.
    const hn::Repartition<uint64_t, DC> d64;
    const auto c = hn::BitCast(d, count[k]);
    const auto even = hn::BitCast(d64, hn::And(c, hn::BitCast(d, hn::Set(d64, 0xFFFFFFFFull))));
    // Added to what Counts holds, so a caller can gather several rows and has to clear the array
    // before the first.
    Counts[k] += hn::GetLane(hn::SumOfLanes(d64, hn::Add(even, hn::ShiftRight<32>(hn::BitCast(d64, c)))));
  }
#endif
  for (; i < N; ++i) {
    const uint32_t b = BrightnessOf(Row[i]);
    for (int k = 0; k < 8; ++k) Counts[k] += b >= Thresholds[k] ? 1 : 0;
  }
}

// Copies the pixels whose brightness is at least Threshold to Out, in their order in the row, and
// returns how many there are.
int32_t BrightPixelsRowImpl(const TColor32* Row, int32_t N, uint32_t Threshold, TColor32* Out) {
  int32_t i = 0, n = 0;
#if HWY_TARGET != HWY_SCALAR
  const DC d;
  const hn::RebindToSigned<DC> di;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const auto limit = hn::Set(di, static_cast<int32_t>(std::min<uint32_t>(Threshold, 1u << 30)) - 1);
  for (; i + lanes <= N; i += lanes) {
    // The store below writes a full vector at Out + n, beyond the pixels that passed. As n never
    // exceeds i, it ends within N pixels, so Out needs room for N whatever the result. The surplus
    // is overwritten by the next group or lies past the returned count.
    const auto p = hn::LoadU(d, Row + i);
    const auto in = hn::RebindMask(d, hn::Gt(hn::BitCast(di, BrightnessV(d, p)), limit));
    // Compressed in a register and stored whole: the compressing store is far slower on some machines.
    hn::StoreU(hn::Compress(p, in), d, Out + n);
    n += static_cast<int32_t>(hn::CountTrue(d, in));
  }
#endif
  // Continues at the n reached by the vectors, so the output has no gap.
  for (; i < N; ++i)
    if (BrightnessOf(Row[i]) >= Threshold) Out[n++] = Row[i];
  return n;
}

}  // namespace HWY_NAMESPACE
}  // namespace ColourKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ColourKernels {

// Builds the table of this kernel's variants, one for each instruction set compiled above. It
// belongs in the HWY_ONCE part, which is compiled in a single pass; a new kernel needs its line
// here before it can be dispatched.
HWY_EXPORT(HslRowImpl);
HWY_EXPORT(GreyRowImpl);
HWY_EXPORT(SepiaRowImpl);
HWY_EXPORT(MonochromeRowImpl);
HWY_EXPORT(RotateChannelsRowImpl);
HWY_EXPORT(TablesRowImpl);
HWY_EXPORT(LightenRowImpl);
HWY_EXPORT(DarkenRowImpl);
HWY_EXPORT(BCSRowImpl);
HWY_EXPORT(ScalesRowImpl);
HWY_EXPORT(TintByMaskRowImpl);
HWY_EXPORT(TintSepiaRowImpl);
HWY_EXPORT(BrightCountsRowImpl);
HWY_EXPORT(BrightPixelsRowImpl);

// The dispatch calls through that table to the best variant the processor supports. It happens
// once per call, so passing whole rows keeps its cost small against the work.
void HslRow(const THslForm& F, TColor32* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(HslRowImpl)(F, Row, N); }
void GreyRow(TColor32* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(GreyRowImpl)(Row, N); }
void SepiaRow(TColor32* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(SepiaRowImpl)(Row, N); }
void MonochromeRow(TColor32* Row, int32_t N, uint32_t Threshold, TColor32 Light, TColor32 Dark, bool KeepAlpha) {
  HWY_DYNAMIC_DISPATCH(MonochromeRowImpl)(Row, N, Threshold, Light, Dark, KeepAlpha);
}
void RotateChannelsRow(TColor32* Row, int32_t N, bool Direction) {
  HWY_DYNAMIC_DISPATCH(RotateChannelsRowImpl)(Row, N, Direction);
}
void TablesRow(const TChannelTables& T, TColor32* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(TablesRowImpl)(T, Row, N); }
void LightenRow(TColor32* Row, int32_t N, uint32_t K) { HWY_DYNAMIC_DISPATCH(LightenRowImpl)(Row, N, K); }
void DarkenRow(TColor32* Row, int32_t N, uint32_t K) { HWY_DYNAMIC_DISPATCH(DarkenRowImpl)(Row, N, K); }
void BCSRow(const TBCSForm& F, TColor32* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(BCSRowImpl)(F, Row, N); }
void ScalesRow(const TChannelScales& S, TColor32* Row, int32_t N) { HWY_DYNAMIC_DISPATCH(ScalesRowImpl)(S, Row, N); }
void TintByMaskRow(TColor32* Row, const TColor32* Mask, int32_t N, TColor32 Color, bool Inverse) {
  HWY_DYNAMIC_DISPATCH(TintByMaskRowImpl)(Row, Mask, N, Color, Inverse);
}
void TintSepiaRow(TColor32* Row, const TColor32* Mask, int32_t N, TColor32 Color, bool Inverse) {
  HWY_DYNAMIC_DISPATCH(TintSepiaRowImpl)(Row, Mask, N, Color, Inverse);
}
// Thresholds need no particular order, as each of the eight is counted independently.
void BrightCountsRow(const TColor32* Row, int32_t N, const uint32_t Thresholds[8], uint64_t Counts[8]) {
  HWY_DYNAMIC_DISPATCH(BrightCountsRowImpl)(Row, N, Thresholds, Counts);
}
int32_t BrightPixelsRow(const TColor32* Row, int32_t N, uint32_t Threshold, TColor32* Out) {
  return HWY_DYNAMIC_DISPATCH(BrightPixelsRowImpl)(Row, N, Threshold, Out);
}

}  // namespace ColourKernels
#endif
