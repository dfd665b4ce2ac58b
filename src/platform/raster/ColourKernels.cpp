// The per-pixel colour rules of ColourKernels.h as vector kernels.
// Highway compiles this file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/ColourKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/ColourKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace ColourKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DC = hn::ScalableTag<uint32_t>;
using VC = hn::Vec<DC>;

#if HWY_TARGET != HWY_SCALAR
HWY_INLINE VC LuminanceV(DC d, VC P) {
  const VC byte = hn::Set(d, 0xFFu);
  const VC r = hn::And(hn::ShiftRight<16>(P), byte), g = hn::And(hn::ShiftRight<8>(P), byte), b = hn::And(P, byte);
  return hn::ShiftRight<8>(hn::Add(hn::Add(hn::Mul(r, hn::Set(d, 61u)), hn::Mul(g, hn::Set(d, 174u))),
                                   hn::Mul(b, hn::Set(d, 21u))));
}
HWY_INLINE VC AlphaOf(DC d, VC P) { return hn::And(P, hn::Set(d, 0xFF000000u)); }
HWY_INLINE VC RgbV(VC R, VC G, VC B) { return hn::Or(hn::Or(hn::ShiftLeft<16>(R), hn::ShiftLeft<8>(G)), B); }
#endif

// Runs Vector over whole groups of lanes and Scalar over the last pixels.
template <class FV, class FS>
HWY_INLINE void ForRow(TColor32* Row, int32_t N, FV&& Vector, FS&& Scalar) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const DC d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  for (; i + lanes <= N; i += lanes) hn::StoreU(Vector(d, hn::LoadU(d, Row + i)), d, Row + i);
#else
  (void)Vector;
#endif
  for (; i < N; ++i) Row[i] = Scalar(Row[i]);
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
        const auto l = LuminanceV(d, p);
        const auto r = hn::Min(hn::Add(l, hn::Set(d, 49u)), hn::Set(d, 255u));
        const auto g = hn::Sub(hn::Max(l, hn::Set(d, 14u)), hn::Set(d, 14u));
        const auto b = hn::Sub(hn::Max(l, hn::Set(d, 56u)), hn::Set(d, 56u));
        return hn::Or(AlphaOf(d, p), RgbV(r, g, b));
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
        const TColor32 keep = KeepAlpha ? 0x00FFFFFFu : 0xFFFFFFFFu;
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

void TablesRowImpl(const TChannelTables& T, TColor32* Row, int32_t N) {
  ForRow(
      Row, N,
      [&](auto d, auto p) {
#if HWY_TARGET != HWY_SCALAR
        const hn::RebindToSigned<decltype(d)> di;
        const auto byte = hn::Set(d, 0xFFu);
        const auto r = hn::BitCast(di, hn::And(hn::ShiftRight<16>(p), byte));
        const auto g = hn::BitCast(di, hn::And(hn::ShiftRight<8>(p), byte));
        const auto b = hn::BitCast(di, hn::And(p, byte));
        return hn::Or(hn::Or(AlphaOf(d, p), hn::GatherIndex(d, T.R, r)),
                      hn::Or(hn::GatherIndex(d, T.G, g), hn::GatherIndex(d, T.B, b)));
#else
        (void)d;
        return p;
#endif
      },
      [&](TColor32 p) { return TablesPixel(p, T); });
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

}  // namespace HWY_NAMESPACE
}  // namespace ColourKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ColourKernels {

HWY_EXPORT(GreyRowImpl);
HWY_EXPORT(SepiaRowImpl);
HWY_EXPORT(MonochromeRowImpl);
HWY_EXPORT(RotateChannelsRowImpl);
HWY_EXPORT(TablesRowImpl);
HWY_EXPORT(LightenRowImpl);
HWY_EXPORT(DarkenRowImpl);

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

}  // namespace ColourKernels
#endif
