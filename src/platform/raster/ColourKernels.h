// Vector row kernels of the per-pixel colour rules (grey, sepia, engraving, channel rotation and
// three per-channel tables). Each kernel gives, pixel for pixel, what its one-pixel rule below gives;
// the widest instruction set of the machine is chosen at run time. Alpha is kept unless a rule says
// otherwise.
#pragma once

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

// Row[i] = the rule applied to Row[i], for i < N.
void GreyRow(TColor32* Row, int32_t N);
void SepiaRow(TColor32* Row, int32_t N);
void MonochromeRow(TColor32* Row, int32_t N, uint32_t Threshold, TColor32 Light, TColor32 Dark, bool KeepAlpha);
void RotateChannelsRow(TColor32* Row, int32_t N, bool Direction);
void TablesRow(const TChannelTables& T, TColor32* Row, int32_t N);
void LightenRow(TColor32* Row, int32_t N, uint32_t K);
void DarkenRow(TColor32* Row, int32_t N, uint32_t K);

}  // namespace ColourKernels
