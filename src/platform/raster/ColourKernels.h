// Vector row kernels of the per-pixel colour rules (grey, sepia, engraving, channel rotation and
// three per-channel tables). Each kernel gives, pixel for pixel, what its one-pixel rule below gives;
// the widest instruction set of the machine is chosen at run time. Alpha is kept unless a rule says
// otherwise.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/raster/Bitmap32.h"

namespace ColourKernels {

// L = (61 R + 174 G + 21 B) shr 8.
inline uint32_t Luminance(TColor32 C) {
  return (61 * ((C >> 16) & 0xFF) + 174 * ((C >> 8) & 0xFF) + 21 * (C & 0xFF)) >> 8;
}
// R = G = B = L.
inline TColor32 GreyPixel(TColor32 P) {
  const uint32_t l = Luminance(P);
  return (P & 0xFF000000u) | (l << 16) | (l << 8) | l;
}
// R = min(L + 49, 255), G = max(L - 14, 0), B = max(L - 56, 0).
inline TColor32 SepiaPixel(TColor32 P) {
  const uint32_t l = Luminance(P);
  return (P & 0xFF000000u) | ((l + 49 > 255 ? 255 : l + 49) << 16) | ((l > 14 ? l - 14 : 0) << 8) | (l > 56 ? l - 56 : 0);
}
// Light where L > Threshold, else Dark: the whole pixel, or with KeepAlpha only red, green and blue.
inline TColor32 MonochromePixel(TColor32 P, uint32_t Threshold, TColor32 Light, TColor32 Dark, bool KeepAlpha) {
  const TColor32 c = Luminance(P) > Threshold ? Light : Dark;
  return KeepAlpha ? (P & 0xFF000000u) | (c & 0x00FFFFFFu) : c;
}
// Direction true: (R, G, B) := (B, R, G); false: (R, G, B) := (G, B, R).
inline TColor32 RotateChannelsPixel(TColor32 P, bool Direction) {
  return Direction ? (P & 0xFF000000u) | ((P & 0xFF) << 16) | ((P >> 8) & 0xFFFF)
                   : (P & 0xFF000000u) | ((P << 8) & 0x00FFFF00u) | ((P >> 16) & 0xFF);
}

// c + ((255 - c) x K) shr 8 per channel, K in 0 .. 255.
inline uint32_t LightenByte(uint32_t C, uint32_t K) { return C + (((255 - C) * K) >> 8); }
inline TColor32 LightenPixel(TColor32 P, uint32_t K) {
  return (P & 0xFF000000u) | (LightenByte((P >> 16) & 0xFF, K) << 16) | (LightenByte((P >> 8) & 0xFF, K) << 8) |
         LightenByte(P & 0xFF, K);
}
// c - (c x K) shr 8 per channel, K in 0 .. 255.
inline uint32_t DarkenByte(uint32_t C, uint32_t K) { return C - ((C * K) >> 8); }
inline TColor32 DarkenPixel(TColor32 P, uint32_t K) {
  return (P & 0xFF000000u) | (DarkenByte((P >> 16) & 0xFF, K) << 16) | (DarkenByte((P >> 8) & 0xFF, K) << 8) |
         DarkenByte(P & 0xFF, K);
}

// One table per channel, each entry already in its channel's place (red shifted left by 16, green by
// 8, blue not at all), so a pixel becomes alpha | R[r] | G[g] | B[b].
struct TChannelTables {
  uint32_t R[256];
  uint32_t G[256];
  uint32_t B[256];
};
inline TColor32 TablesPixel(TColor32 P, const TChannelTables& T) {
  return (P & 0xFF000000u) | T.R[(P >> 16) & 0xFF] | T.G[(P >> 8) & 0xFF] | T.B[P & 0xFF];
}

// The colour blended into a pixel at a weight W of 1 .. 254: (W x colour) shr 8 + ((255 - W) x pixel)
// shr 8 per channel, the pixel's alpha kept.
inline TColor32 BlendWeightedPixel(TColor32 P, TColor32 Color, uint32_t W) {
  const uint32_t iw = 255 - W;
  const auto one = [&](int Shift) {
    return (((W * ((Color >> Shift) & 0xFF)) >> 8) + ((iw * ((P >> Shift) & 0xFF)) >> 8)) << Shift;
  };
  return (P & 0xFF000000u) | one(16) | one(8) | one(0);
}
// The tint of a pixel through its mask pixel M: the weight W = clamp(alpha(Color) - Sub, 0, 255) with
// Sub = L(M) when Inverse, else 255 - L(M); at 255 the pixel becomes Color (alpha too), at 0 it stays,
// in between BlendWeightedPixel.
inline TColor32 TintByMaskPixel(TColor32 P, TColor32 M, TColor32 Color, bool Inverse) {
  const int32_t l = static_cast<int32_t>(Luminance(M));
  const int32_t w = static_cast<int32_t>(Color >> 24) - (Inverse ? l : 255 - l);
  if (w >= 255) return Color;
  if (w <= 0) return P;
  return BlendWeightedPixel(P, Color, static_cast<uint32_t>(w));
}

// Brightness, contrast and saturation in arithmetic form. With l = (R + G + B) div 3 and the share
// S(v) = ((v + 1) x D) shr 8 (arithmetic shift), each channel c goes to j = clamp(l - S(l) + S(c),
// 0, 255) and then through the curve n = Slope x j + Offset: 0 for n <= 0, 255 for n >= 51000, else
// (32 n) div 6375. Valid for |D| <= 2^22, 0 <= Slope <= 400 and |Offset| <= 2^30.
struct TBCSForm {
  int32_t D = 256;
  int32_t Slope = 200;
  int32_t Offset = 0;
};
inline int32_t BCSShare(int32_t V, int32_t D) { return ((V + 1) * D) >> 8; }
inline uint32_t BCSCurve(int32_t J, const TBCSForm& F) {
  const int32_t n = F.Slope * J + F.Offset;
  return n <= 0 ? 0 : (n >= 51000 ? 255 : static_cast<uint32_t>(32 * n) / 6375);
}
inline TColor32 BCSPixel(TColor32 P, const TBCSForm& F) {
  const int32_t r = static_cast<int32_t>((P >> 16) & 0xFF), g = static_cast<int32_t>((P >> 8) & 0xFF),
                b = static_cast<int32_t>(P & 0xFF);
  const int32_t l = (r + g + b) / 3;
  const int32_t base = l - BCSShare(l, F.D);
  const auto one = [&](int32_t c) { return BCSCurve(std::clamp(base + BCSShare(c, F.D), 0, 255), F); };
  return (P & 0xFF000000u) | (one(r) << 16) | (one(g) << 8) | one(b);
}

// Per-channel scaling in fixed point: each channel v becomes min(255, (v x M + 32768) shr 16), with
// M below 2^24 per channel (red, green, blue).
struct TChannelScales {
  uint32_t R = 65536;
  uint32_t G = 65536;
  uint32_t B = 65536;
};
inline uint32_t ScaleByte(uint32_t V, uint32_t M) {
  return static_cast<uint32_t>(std::min<uint64_t>(255, (uint64_t{V} * M + 32768) >> 16));
}
inline TColor32 ScalesPixel(TColor32 P, const TChannelScales& S) {
  return (P & 0xFF000000u) | (ScaleByte((P >> 16) & 0xFF, S.R) << 16) | (ScaleByte((P >> 8) & 0xFF, S.G) << 8) |
         ScaleByte(P & 0xFF, S.B);
}

// Hue, saturation and lightness correction in integer arithmetic. A pixel's hue h (degrees),
// saturation s and lightness l = (max + min) shr 1 are found, Hue is added to h (wrapped into
// 0 .. 359), s grows by (s x Saturation) shr 8 (Saturation already the caller's factor), and the
// colour is rebuilt from them; each rebuilt channel (or l for a grey result) then goes through the
// lightness curve of Lightness (-255 .. 255). Quotients are truncated (all operands are
// non-negative but the hue's, which truncates toward zero).
struct THslForm {
  int32_t Hue = 0;         // -180 .. 180
  int32_t Saturation = 0;  // -255 .. 29236
  int32_t Lightness = 0;   // -255 .. 255
};
inline uint32_t HslLightness(int32_t V, int32_t Lightness) {
  const int32_t v = Lightness < 0 ? V - ((-Lightness * V) >> 8) : V + ((Lightness * (255 - V)) >> 8);
  return static_cast<uint32_t>(std::clamp(v, 0, 255));
}
inline TColor32 HslPixel(TColor32 P, const THslForm& F) {
  const int32_t r = static_cast<int32_t>((P >> 16) & 0xFF), g = static_cast<int32_t>((P >> 8) & 0xFF),
                b = static_cast<int32_t>(P & 0xFF);
  int32_t lo, hi, base, num;
  if (r > g) {
    lo = g;
    hi = r;
    base = 0;
    num = (g - b) * 60;
  } else {
    lo = r;
    hi = g;
    base = 120;
    num = (b - r) * 60;
  }
  if (b > hi) {
    hi = b;
    base = 240;
    num = (r - g) * 60;
  } else if (b < lo) {
    lo = b;
  }
  const int32_t sum = hi + lo, delta = hi - lo, l = sum >> 1;
  int32_t s = 0, h = 0;
  if (delta != 0) {
    s = delta * 255 / (l < 128 ? sum : 512 - sum);
    h = F.Hue + base + num / delta;
    s += (s * F.Saturation) >> 8;  // arithmetic: a negative saturation lowers s
  }
  s = std::clamp(s, 0, 255);
  if (h > 359) h -= 360;
  else if (h < 0) h += 360;
  const TColor32 alpha = P & 0xFF000000u;
  if (s == 0) {
    const uint32_t v = HslLightness(l, F.Lightness);
    return alpha | (v << 16) | (v << 8) | v;
  }
  const int32_t m2 = l < 128 ? l * (s + 255) : (l + s) * 255 - l * s;
  const int32_t m1 = 511 * l - m2;
  const auto t = [&](int32_t x) { return (m1 * 60 + (m2 - m1) * x) / 15300; };
  int32_t nr, ng, nb;
  if (h < 60) {
    nr = m2 / 255;
    ng = t(h);
    nb = m1 / 255;
  } else if (h < 120) {
    nr = t(120 - h);
    ng = m2 >> 8;
    nb = m1 >> 8;
  } else if (h < 180) {
    nr = m1 >> 8;
    ng = m2 >> 8;
    nb = t(h - 120);
  } else if (h < 240) {
    nr = m1 >> 8;
    ng = t(240 - h);
    nb = m2 >> 8;
  } else if (h < 300) {
    nr = t(h - 240);
    ng = m1 >> 8;
    nb = m2 >> 8;
  } else {
    nr = m2 >> 8;
    ng = m1 >> 8;
    nb = t(360 - h);
  }
  const auto curve = [&](int32_t v) { return HslLightness(std::clamp(v, 0, 255), F.Lightness); };
  return alpha | (curve(nr) << 16) | (curve(ng) << 8) | curve(nb);
}

// Row[i] = the rule applied to Row[i], for i < N.
void HslRow(const THslForm& F, TColor32* Row, int32_t N);
void GreyRow(TColor32* Row, int32_t N);
void SepiaRow(TColor32* Row, int32_t N);
void MonochromeRow(TColor32* Row, int32_t N, uint32_t Threshold, TColor32 Light, TColor32 Dark, bool KeepAlpha);
void RotateChannelsRow(TColor32* Row, int32_t N, bool Direction);
void TablesRow(const TChannelTables& T, TColor32* Row, int32_t N);
void LightenRow(TColor32* Row, int32_t N, uint32_t K);
void DarkenRow(TColor32* Row, int32_t N, uint32_t K);
void BCSRow(const TBCSForm& F, TColor32* Row, int32_t N);
void ScalesRow(const TChannelScales& S, TColor32* Row, int32_t N);
// Row[i] = TintByMaskPixel(Row[i], Mask[i], Color, Inverse), for i < N.
void TintByMaskRow(TColor32* Row, const TColor32* Mask, int32_t N, TColor32 Color, bool Inverse);
// Row[i] = SepiaPixel(TintByMaskPixel(Row[i], Mask[i], Color, Inverse)), for i < N.
void TintSepiaRow(TColor32* Row, const TColor32* Mask, int32_t N, TColor32 Color, bool Inverse);
// Brightness is R + G + B. Adds to Counts[k] how many Row[i] have a brightness of at least
// Thresholds[k], for k < 8.
void BrightCountsRow(const TColor32* Row, int32_t N, const uint32_t Thresholds[8], uint64_t Counts[8]);
// Copies every Row[i] that has a brightness of at least Threshold to Out, in row order, and returns
// how many; Out has room for N + 64 pixels (whole vectors are stored).
int32_t BrightPixelsRow(const TColor32* Row, int32_t N, uint32_t Threshold, TColor32* Out);

}  // namespace ColourKernels
