// Blend modes, compositing and colour adjustment of the image-utility module.

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "foundation/UtilsBitmap.h"
#include "foundation/ImageUtils.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/CompositeKernels.h"

namespace {

// Size of both dispatch tables below and the limit of the range checks. A new mode needs this
// raised together with a branch in BlendColor.
constexpr int32_t kModeCount = 43;

inline int32_t Red(TColor32 C) { return static_cast<int32_t>((C >> 16) & 0xFF); }
inline int32_t Green(TColor32 C) { return static_cast<int32_t>((C >> 8) & 0xFF); }
inline int32_t Blue(TColor32 C) { return static_cast<int32_t>(C & 0xFF); }
// The channels must already lie in 0 .. 255, since they are shifted in without a mask: a blue of
// 256 would set green's lowest bit, and a negative value would overwrite alpha.
inline TColor32 WithRGB(TColor32 Alpha, int32_t R, int32_t G, int32_t B) {
  return (Alpha & 0xFF000000u) | (static_cast<TColor32>(R) << 16) | (static_cast<TColor32>(G) << 8) |
         static_cast<TColor32>(B);
}
inline int32_t Abs(int32_t V) { return V < 0 ? -V : V; }
// clamp(Round(V)) with ties to even, without a library call (INT32_MIN, so 0, for no number).
inline int32_t RoundClamp(double V) { return ByteClamp(RoundToInt32(V)); }

// The result of one channel for the modes that work channel by channel (1 .. 30).
template <int Mode>
inline int32_t BlendChannel(int32_t t, int32_t b) {
  if constexpr (CompositeKernels::HasChannelRule(Mode)) return CompositeKernels::ChannelRule<Mode>(t, b);
  else return b;
}

enum THSLMix { hslHue, hslSaturation, hslColour, hslHueLightness };

TColor32 MixHSL(TColor32 Top, TColor32 Base, THSLMix Mix) {
  double th, ts, tl, bh, bs, bl;
  RGBToHSL(Top, th, ts, tl);
  RGBToHSL(Base, bh, bs, bl);
  // Starting from Base matters because HSLToRGB keeps the alpha of the colour it is given.
  TColor32 result = Base;
  switch (Mix) {
    case hslHue: HSLToRGB(result, th, bs, bl); break;
    case hslSaturation: HSLToRGB(result, bh, ts, bl); break;
    case hslColour: HSLToRGB(result, th, ts, bl); break;
    case hslHueLightness: HSLToRGB(result, th, bs, tl); break;
  }
  return result;
}

// The optimised anaglyph: the base is the left picture, the top the right one.
TColor32 OptimisedAnaglyph(TColor32 Top, TColor32 Base) {
  // Capital letters hold the left picture's channels, small ones the right's. The sums can leave
  // the byte range, hence the clamp on return: a white base under a black top gives red 288.9,
  // stored as 255, and green -23.9, stored as 0.
  const double R = Red(Base), G = Green(Base), B = Blue(Base);
  const double r = Red(Top), g = Green(Top), b = Blue(Top);
  const double red =
      0.4561 * R + 0.500484 * G + 0.176381 * B - 0.0434706 * r - 0.0879388 * g - 0.00155529 * b;
  const double green =
      -0.0400822 * R - 0.0378246 * G - 0.0157589 * B + 0.378476 * r + 0.73364 * g - 0.0184503 * b;
  const double blue =
      -0.0152161 * R - 0.0205971 * G - 0.00546856 * B - 0.0721527 * r - 0.112961 * g + 1.2264 * b;
  return WithRGB(Base, RoundClamp(red), RoundClamp(green), RoundClamp(blue));
}

// The weights add up to 100, so the result stays in 0 .. 255; white gives 25500 / 100 = 255.
inline int32_t AnaglyphGrey(TColor32 C) { return (21 * Red(C) + 71 * Green(C) + 8 * Blue(C)) / 100; }

// Top over Base in the mode: Base's alpha with the mode's red, green and blue.
template <int Mode>
inline TColor32 BlendColor(TColor32 Top, TColor32 Base, int32_t Row) {
  // The branch is chosen at compile time, so each instance holds the code of its own mode and
  // tests no mode number per pixel.
  if constexpr (Mode == 0) return (Base & 0xFF000000u) | (Top & 0x00FFFFFFu);
  else if constexpr (Mode >= 1 && Mode <= 30)
    return WithRGB(Base, BlendChannel<Mode>(Red(Top), Red(Base)), BlendChannel<Mode>(Green(Top), Green(Base)),
                   BlendChannel<Mode>(Blue(Top), Blue(Base)));
  else if constexpr (Mode == 31) return (Base & 0xFF00FFFFu) | (Top & 0x00FF0000u);
  else if constexpr (Mode == 32) return (Base & 0xFFFF00FFu) | (Top & 0x0000FF00u);
  else if constexpr (Mode == 33) return (Base & 0xFFFFFF00u) | (Top & 0x000000FFu);
  else if constexpr (Mode == 34) return MixHSL(Top, Base, hslHue);
  else if constexpr (Mode == 35) return MixHSL(Top, Base, hslSaturation);
  else if constexpr (Mode == 36) return MixHSL(Top, Base, hslColour);
  else if constexpr (Mode == 37) return MixHSL(Top, Base, hslHueLightness);
  else if constexpr (Mode == 38) {
    const int32_t right = AnaglyphGrey(Top);
    return WithRGB(Base, AnaglyphGrey(Base), right, right);
  } else if constexpr (Mode == 39) return (Base & 0xFFFF0000u) | (Top & 0x0000FFFFu);
  else if constexpr (Mode == 40) return OptimisedAnaglyph(Top, Base);
  else if constexpr (Mode == 41) return (Row % 2 == 0) ? BlendColor<0>(Top, Base, Row) : Base;
  else if constexpr (Mode == 42) return (Row % 2 != 0) ? BlendColor<0>(Top, Base, Row) : Base;
  else return Base;
}

using TBlendColorFn = TColor32 (*)(TColor32, TColor32, int32_t);

template <size_t... Modes>
constexpr std::array<TBlendColorFn, sizeof...(Modes)> MakeBlendTable(std::index_sequence<Modes...>) {
  // The sequence 0 .. 42 expands in order, so an entry's index is its mode number.
  return {&BlendColor<static_cast<int>(Modes)>...};
}
constexpr auto kBlendColor = MakeBlendTable(std::make_index_sequence<kModeCount>());

// --- Compositing ---

struct TCompositeArea {
  int32_t BothW, BothH;  // inside base and top (and the destination)
  int32_t BaseW, BaseH;  // the base, cut to the destination
  int32_t TopW, TopH;    // the top, cut to the destination
};

// Composes the pixels inside base and top; the colour C comes from the mode (Mode < 0: the base's
// own colour, for mode numbers outside 0 .. 42).
template <int Mode>
void CompositeBoth(const TBitmap32& Base, const TBitmap32& Top, TBitmap32& Dest, int32_t Width, int32_t Height,
                   uint32_t Opacity) {
  for (int32_t y = 0; y < Height; ++y) {
    const TColor32* b = Base.ScanLine(y);
    const TColor32* t = Top.ScanLine(y);
    TColor32* d = Dest.ScanLine(y);
    // Normal and the modes with a channel rule are done a whole row at a time by the kernel. The
    // rest, and Mode -1, go through the pixel loop below.
    if constexpr (Mode >= 0 && (Mode == 0 || CompositeKernels::HasChannelRule(Mode))) {
      CompositeKernels::CompositeRow(Mode, b, t, d, Width, Opacity);
      continue;
    }
    for (int32_t x = 0; x < Width; ++x) {
      // Both pixels are copied before d[x] is written, because the destination is usually the base
      // itself.
      const TColor32 bp = b[x], tp = t[x];
      const uint32_t tpa = tp >> 24;
      // Opacity is a ceiling and not a factor: at opacity 128 a top alpha of 200 becomes 128,
      // while 100 stays 100.
      const uint32_t ta = tpa < Opacity ? tpa : Opacity;
      // Ta = 0 over a base with alpha keeps the base pixel exactly (and the mode's colour is not needed).
      if (ta == 0 && (bp >> 24) != 0) {
        d[x] = bp;
        continue;
      }
      TColor32 c;
      if constexpr (Mode < 0) c = bp;
      else c = BlendColor<Mode>(tp, bp, y);
      d[x] = CompositeKernels::OverPixel(c, bp, ta);
    }
  }
}

using TCompositeFn = void (*)(const TBitmap32&, const TBitmap32&, TBitmap32&, int32_t, int32_t, uint32_t);

template <size_t... Modes>
constexpr std::array<TCompositeFn, sizeof...(Modes)> MakeCompositeTable(std::index_sequence<Modes...>) {
  // Choosing the whole loop from a table means the mode is looked up once per call instead of once
  // per pixel.
  return {&CompositeBoth<static_cast<int>(Modes)>...};
}
constexpr auto kComposite = MakeCompositeTable(std::make_index_sequence<kModeCount>());

// The parts where the pictures differ in size, inside the destination only: the base's own part keeps
// its colour under the destination's alpha, the top's own part has the destination's alpha capped at
// the opacity.
void CompositeOutside(const TBitmap32& Base, TBitmap32& Dest, const TCompositeArea& Area, uint32_t Opacity) {
  // When the destination is the base, copying the base's colour would write back what is there, so
  // the first loop is skipped.
  const bool sameAsBase = &Dest == &Base;
  for (int32_t y = 0; y < Area.BaseH; ++y) {
    if (sameAsBase) break;
    const TColor32* b = Base.ScanLine(y);
    TColor32* d = Dest.ScanLine(y);
    // Rows shared with the top start right of it, and rows below it start at 0. With a base of 100
    // x 80 and a top of 60 x 50, rows 0 .. 49 start at 60 and rows 50 .. 79 at 0.
    const int32_t from = y < Area.BothH ? Area.BothW : 0;
    for (int32_t x = from; x < Area.BaseW; ++x) d[x] = (d[x] & 0xFF000000u) | (b[x] & 0x00FFFFFFu);
  }
  // The cap sits in the alpha byte, so it compares directly with a masked pixel. Opacity must be
  // at most 255, or the shift would lose its high bits.
  const TColor32 cap = Opacity << 24;
  for (int32_t y = 0; y < Area.TopH; ++y) {
    TColor32* d = Dest.ScanLine(y);
    for (int32_t x = y < Area.BaseH ? Area.BaseW : 0; x < Area.TopW; ++x)  // outside the base
      if ((d[x] & 0xFF000000u) > cap) d[x] = cap | (d[x] & 0x00FFFFFFu);
  }
}

}  // namespace

void BlendPixel(TColor32 Top, TColor32& Base, int32_t Mode, int32_t RowIndex) {
  // Must come before the cast to size_t, which would turn a negative mode into a huge index.
  if (Mode < 0 || Mode >= kModeCount) return;
  Base = kBlendColor[static_cast<size_t>(Mode)](Top, Base, RowIndex);
}

void RGBToHSL(TColor32 Color, double& H, double& S, double& L) {
  const double R = Red(Color) / 255.0, G = Green(Color) / 255.0, B = Blue(Color) / 255.0;
  const double max = FloatMax(R, FloatMax(G, B));
  const double min = FloatMin(R, FloatMin(G, B));
  L = (max + min) / 2;
  // Greys leave here, before delta = 0 could be a divisor. This also covers black and white, where
  // one of the two saturation divisors would be 0.
  if (max == min) {
    H = 0;
    S = 0;
    return;
  }
  const double delta = max - min;
  S = L < 0.5 ? delta / (max + min) : delta / (2 - max - min);
  // Exact comparison works because max is a copy of one of the three values. Hue is counted in
  // sixths of the circle from red: pure blue gives 4, then 4 / 6 = 0.667.
  if (R == max) H = (G - B) / delta;
  else if (G == max) H = 2 + (B - R) / delta;
  else H = 4 + (R - G) / delta;
  H = H / 6;
  // Negative when red is largest and blue exceeds green: (255, 0, 128) gives -0.084, which wraps
  // to 0.916.
  if (H < 0) H = H + 1;
}

namespace {
// One channel as a function of hue: it rises from m1 to m2 over the first sixth, holds m2 up to
// one half, falls back to m1 by two thirds and stays there. A single wrap is enough because
// callers pass a hue of 0 .. 1 shifted by at most a third.
double HueToChannel(double m1, double m2, double h) {
  if (h < 0) h = h + 1;
  else if (h > 1) h = h - 1;
  if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}
}  // namespace

void HSLToRGB(TColor32& Color, double H, double S, double L) {
  if (H < 0) H = H + 1;
  else if (H > 1) H = H - 1;
  S = FloatClamp(S, 0, 1);
  L = FloatClamp(L, 0, 1);
  if (S == 0) {
    const int32_t v = RoundClamp(255 * L);
    Color = WithRGB(Color, v, v, v);
    return;
  }
  // m2 is the highest channel value and m1 the lowest, with L midway between. Pure red (H 0, S 1,
  // L 0.5) gives m2 = 1 and m1 = 0; red, looked up a third ahead, gets 1, the other two 0.
  const double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
  const double m1 = 2 * L - m2;
  Color = WithRGB(Color, RoundClamp(255 * HueToChannel(m1, m2, H + 1.0 / 3)),
                  RoundClamp(255 * HueToChannel(m1, m2, H)), RoundClamp(255 * HueToChannel(m1, m2, H - 1.0 / 3)));
}

void CompositeBitmap32WithMode(TBitmap32& Base, TBitmap32& Top, TBitmap32& Destination, int32_t Mode,
                               int32_t Opacity, TColor32 BackgroundColor, bool Trim) {
  // Both pictures start at the origin: nothing is left uncovered to fill or trim.
  Q_UNUSED(BackgroundColor);
  Q_UNUSED(Trim);
  const int32_t W = Base.Width(), H = Base.Height();
  // The sizes must be settled before the areas below are measured. Afterwards all three bitmaps
  // match on this thread, so CompositeOutside finds no pixels to change.
  if (IsMainThread()) {
    if (Top.Width() != W || Top.Height() != H) ResizeBitmap32(&Top, W, H, false);
    if (&Destination != &Base && (Destination.Width() != W || Destination.Height() != H))
      Destination.SetSize(W, H);
  }
  // Clamped while still signed; a negative opacity cast first would become a very large one.
  const uint32_t o = static_cast<uint32_t>(IntClamp(Opacity, 0, 255));
  const int32_t dw = Destination.Width(), dh = Destination.Height();
  TCompositeArea area;
  area.BothW = IntMin(IntMin(W, Top.Width()), dw);
  area.BothH = IntMin(IntMin(H, Top.Height()), dh);
  area.BaseW = IntMin(W, dw);
  area.BaseH = IntMin(H, dh);
  area.TopW = IntMin(Top.Width(), dw);
  area.TopH = IntMin(Top.Height(), dh);
  if (area.BothW > 0 && area.BothH > 0) {
    // An unknown mode keeps the base's colour, but its alpha is still composed with the top's.
    const TCompositeFn composite =
        (Mode >= 0 && Mode < kModeCount) ? kComposite[static_cast<size_t>(Mode)] : &CompositeBoth<-1>;
    composite(Base, Top, Destination, area.BothW, area.BothH, o);
  }
  // The base-only and top-only parts do not overlap the part composed above, so no pixel is
  // processed twice.
  CompositeOutside(Base, Destination, area, o);
  Destination.Changed();
}

void AdjustBitmap32Colors(TBitmap32& Bitmap, int32_t Brightness, int32_t Contrast, int32_t Saturation) {
  // Products wrap in 32 bits and shifts are logical, as the tables were first made.
  const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  // Factors are fixed point with 256 as 1.0: brightness 10 gives 281.6, cut to 281.
  const int32_t Bf = wrap(Trunc((Brightness / 100.0 + 1) * 256));
  const int32_t Sf = wrap(Trunc((Saturation / 100.0 + 1) * 256));
  // At 100 the cosine below would be practically 0 and its inverse enormous; 99 limits the slope
  // to about 63.7.
  if (Contrast == 100) Contrast = 99;

  std::array<uint8_t, 256> C{};
  // The slope around 170: above 1 for positive contrast, below 1 for negative, exactly 1 at 0. At
  // contrast 50 it is 1.414, so 70 becomes 29 while 170 stays.
  const double k = Contrast > 0 ? 1 / std::cos(Contrast * std::numbers::pi / 200) : std::cos(Contrast * 0.015708);
  for (int32_t i = 0; i < 256; ++i)
    C[static_cast<size_t>(i)] = static_cast<uint8_t>(RoundClamp(k * (i - 170) + 170));

  std::array<uint8_t, 256> L{};
  for (int32_t j = 0; j < 256; ++j) {
    // At brightness 0 this is (256 (j - 1) + 256) / 256 = j. At brightness 10, j = 100 gives 28075
    // / 256 = 109.
    const int32_t v = wrap(static_cast<int64_t>(wrap(static_cast<int64_t>(Bf) * (j - 1))) + 256) / 256;
    // Contrast is looked up on the brightened value, which merges both steps into one table. The
    // clamp keeps the index inside C.
    L[static_cast<size_t>(j)] = C[static_cast<size_t>(ByteClamp(v))];
  }

  std::array<int32_t, 256> s{};
  for (int32_t x = 0; x < 256; ++x)
    s[static_cast<size_t>(x)] =
        static_cast<uint16_t>(static_cast<uint32_t>(wrap(static_cast<int64_t>(x + 1) * Sf)) >> 8);
  std::array<int32_t, 768> D{};
  // Indexed by r + g + b, at most 765; n / 3 is the mean, and D is what restores it after scaling.
  // At saturation 0, s[x] = x + 1 and D = -1, so the channels come back unchanged; at -100, s is 0
  // and each becomes the mean.
  for (int32_t n = 0; n < 768; ++n) D[static_cast<size_t>(n)] = n / 3 - s[static_cast<size_t>(n / 3)];

  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    TColor32* row = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x) {
      const TColor32 p = row[x];
      const int32_t r = Red(p), g = Green(p), b = Blue(p);
      // For (200, 100, 0) at saturation 50, D[300] = 100 - 151 = -51 and s gives 301, 151 and 1.
      // The sums 250, 100 and -50 are clamped to 250, 100 and 0 before indexing L.
      const int32_t grey = D[static_cast<size_t>(r + g + b)];
      row[x] = WithRGB(p, L[static_cast<size_t>(ByteClamp(grey + s[static_cast<size_t>(r)]))],
                       L[static_cast<size_t>(ByteClamp(grey + s[static_cast<size_t>(g)]))],
                       L[static_cast<size_t>(ByteClamp(grey + s[static_cast<size_t>(b)]))]);
    }
  }
  Bitmap.Changed();
}
