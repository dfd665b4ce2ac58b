// The image-utility module: aspect placement and the fitted resize used by the picture routines, the
// blend modes with the compositing of one bitmap over another, colour adjustment, and the chroma key.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

// The contain fit of the aspect ratio in the box, aligned (the same routine as AspectFitRect).
TRect AlignRectToAspect(const TRect& Box, int32_t AspectWidth, int32_t AspectHeight, TAlignment HAlign,
                        TVerticalAlignment VAlign);
// As ResizeBitmap32, with the fit of AlignRectToAspect (centred); when the fitted size is the bitmap's
// own, its pixels are left alone.
bool ResizeBitmap32Fit(TBitmap32* Bitmap, int32_t Width, int32_t Height, bool Fit);

// --- Small routines ---

inline int32_t IntMin(int32_t A, int32_t B) { return A < B ? A : B; }
inline int32_t IntMax(int32_t A, int32_t B) { return A > B ? A : B; }
inline double FloatMin(double A, double B) { return A < B ? A : B; }
inline double FloatMax(double A, double B) { return A > B ? A : B; }
inline int32_t IntClamp(int32_t Value, int32_t Low, int32_t High) {
  return Value < Low ? Low : (Value > High ? High : Value);
}
inline double FloatClamp(double Value, double Low, double High) {
  return Value < Low ? Low : (Value > High ? High : Value);
}
// Clamps to 0 .. 255.
inline int32_t ByteClamp(int32_t Value) { return Value < 0 ? 0 : (Value > 255 ? 255 : Value); }

// --- Blend modes, compositing and colour adjustment ---
//
// Pixels are TColor32 (bytes B, G, R, A in memory). A blend mode is a stored number 0 .. 42; any other
// number leaves the base colour as it is. Per channel, t is the top's value and b the base's (div
// truncates, clamp limits to 0 .. 255):
//    0 normal: t                     1 add: clamp(t + b)             2 difference: |b - t|
//    3 divide: clamp(b div max(t, 1))                                4 multiply: (t*b) shr 8
//    5 or, 6 and, 7 xor              8 lighten: max(t, b)            9 darken: min(t, b)
//   10 average: (t + b) shr 1       11 screen: Trunc(255 - (255-b)*(255-t)/255)
//   12 negation: 255 - |255 - t - b|                                13 exclusion: (t + b - ((t*b) shr 7)) mod 256
//   14 overlay: b >= 128: 255 - (((255-t)*(255-b)) shr 7), else (t*b) shr 7; 15 hard light: the same by t
//   16 soft light: c = t/255, d = b/255; c < 0.5: 2cd + d^2(1 - 2c), else sqrt(d)(2c - 1) + 2d(1 - c);
//      Trunc(255 x value)
//   17 soft light: x = (t*b) shr 8; x + ((b*(255 - x - (((255-b)*(255-t)) shr 8))) shr 8)
//   18 colour dodge: t = 255: 255, else min(255, (b*256) div (255-t))
//   19 colour burn: t = 0: 0, else max(0, 255 - ((255-b)*256) div t)
//   20, 21: 18 and 19 with top and base exchanged
//   22 soft dodge: t + b < 256: (t = 255: 255, else min(255, (b*128) div (255-t))),
//      else max(0, 255 - ((255-t)*128) div b)
//   23 soft burn: t + b < 256: (b = 255: 255, else min(255, (t*128) div (255-b))),
//      else max(0, 255 - ((255-b)*128) div t)
//   24 reflect: t = 255: 255, else min(255, b*b div (255-t));   25 glow: 24 with top and base exchanged
//   26 freeze: t = 0: 0, else max(0, 255 - (255-b)^2 div t);     27 heat: 26 with top and base exchanged
//   28 subtract: clamp(t + b - 256)
//   29 interpolation: min(255, T[t] + T[b]) with T[i] = Round(64 - 64 cos(i pi / 255)), 0 .. 128
//   30 stamp: clamp(b + 2t - 256)
//   31, 32, 33: red, green or blue from the top, the other two kept
//   34 hue, 35 saturation, 36 colour, 37 hue and lightness: HSL mixes of top and base
//   38 grey anaglyph: red = grey of the base, green = blue = grey of the top, grey = (21 R + 71 G + 8 B) div 100
//   39 colour anaglyph: red of the base, green and blue of the top
//   40 optimised anaglyph: colour matrices over the base (left) and the top (right), clamp(Round(...))
//   41, 42: the top's colour on even (41) or odd (42) row indexes, the base's on the others

// Replaces Base's red, green and blue by the mode's result of Top over Base (alpha kept). RowIndex
// chooses the rows of modes 41 and 42.
void BlendPixel(TColor32 Top, TColor32& Base, int32_t Mode, int32_t RowIndex);
// Hue, saturation and lightness (0 .. 1) of the colour's red, green and blue.
void RGBToHSL(TColor32 Color, double& H, double& S, double& L);
// Sets Color's red, green and blue (alpha kept) from hue, saturation and lightness: H wrapped into
// 0 .. 1 once, S and L clamped, each channel clamp(Round(255 x value)).
void HSLToRGB(TColor32& Color, double H, double S, double L);

// Lays Top over Base with the mode into Destination (usually Base itself). Per pixel inside base and
// top: Ba = base alpha / 255, Ta = min(top alpha, opacity) / 255, g = (1 - Ta) Ba, A = Ta + g,
// C = the top's colour (mode 0) or BlendPixel's; colour = clamp(Round((Ta C + g base) / A)) per channel
// (C when A = 0), alpha = clamp(Round(255 A)). Opacity is clamped to 0 .. 255.
// On the main thread a Top of another size is first resized to Base's size (the caller's Top changes)
// and Destination is sized to Base's. On other threads nothing is resized: pixels inside the base
// only take the base's colour with the destination's alpha, pixels inside the top only have the
// destination's alpha capped at the opacity, and nothing outside any of the three bitmaps is read or
// written. Both pictures start at the origin, so BackgroundColor and Trim have no effect.
void CompositeBitmap32WithMode(TBitmap32& Base, TBitmap32& Top, TBitmap32& Destination, int32_t Mode,
                               int32_t Opacity, TColor32 BackgroundColor, bool Trim);

// Brightness, contrast and saturation in percent (0, 0, 0 changes nothing), through a contrast
// table pivoting at 170, a brightness table and a saturation table built once per call. Alpha stays.
void AdjustBitmap32Colors(TBitmap32& Bitmap, int32_t Brightness, int32_t Contrast, int32_t Saturation);

// --- Chroma key ---
//
// Every pixel's distance from the key colour becomes its alpha. The key colour and the frame are
// compared in their U and V components over a 3 x 3 neighbourhood: the mean of the nine distances
// sqrt((u - key U)^2 + (v - key V)^2), divided by 255, is d. Up to `similarity` a pixel is key colour
// (alpha 0); `blend` widens the edge into a soft ramp; pixels whose luma lies outside `min_lum` ..
// `max_lum` are never keyed (alpha 255).
//
// The key colour is converted with the full-range formulas (ColorToY/U/V), the frame's pixels with the
// limited-range ones (PixelToYUV); the two differ on purpose.

struct TChromakeyContext {
  TColor chromakey_rgba = 0;            // the key colour as picked (red in the low byte)
  uint8_t chromakey_yuv[4] = {0, 0, 0, 0};  // Y, U, V of the key colour, then a byte not read
  double similarity = 0;                // distance up to which a pixel counts as key colour
  float blend = 0;                      // width of the soft edge above similarity; at most 1.0 is used
  uint8_t min_lum = 0;                  // pixels of lower luma are never keyed
  uint8_t max_lum = 0;                  // pixels of higher luma are never keyed
};

// The planes of the preview path: eight plane pointers and eight line sizes in the layout of an
// FFmpeg frame's arrays; entries 0 .. 3 are the Y, U, V and alpha planes, one byte per sample.
// bufsize holds how many bytes each plane may be read or written (callers that point the planes
// at buffers of their own set it). Buffers that FillChromakeyPlanes allocates belong to the struct
// and are freed with it.
struct TChromakeyPlanes {
  uint8_t* data[8] = {};
  int32_t linesize[8] = {};
  int64_t bufsize[8] = {};

  TChromakeyPlanes() = default;
  TChromakeyPlanes(const TChromakeyPlanes&) = delete;
  TChromakeyPlanes& operator=(const TChromakeyPlanes&) = delete;
  TChromakeyPlanes(TChromakeyPlanes&&) = default;
  TChromakeyPlanes& operator=(TChromakeyPlanes&&) = default;

  // The buffers allocated for the planes (empty where a plane points elsewhere).
  std::vector<uint8_t> owned[8];
};

// Luma, U and V of a TColor (full range, FFmpeg's chromakey coefficients scaled by 1024):
//   Y = (306 R + 601 G + 117 B + 512) shr 10
//   U = byte(((-173 R - 339 G + 512 B + 511) shr 10) + 128)
//   V = byte(((512 R - 429 G - 83 B + 511) shr 10) + 128)
// with shr a logical shift of the 32-bit sum.
uint8_t ColorToY(TColor Color);
uint8_t ColorToU(TColor Color);
uint8_t ColorToV(TColor Color);
// Limited-range BT.601 values of a TColor32 pixel, each clamp(Round(...)) with ties to even:
//   Y = (257 R + 504 G + 98 B + 16000) / 1000, U = (-148 R - 291 G + 439 B + 128000) / 1000,
//   V = (439 R - 368 G - 71 B + 128000) / 1000.
void PixelToYUV(TColor32 Pixel, uint8_t& Y, uint8_t& U, uint8_t& V);
// The alpha of a pixel from the nine U and V values of its neighbourhood (row by row): each distance
// is kept as a single, summed in single precision in that order and divided by 2295 as a single.
// With blend > 0.0001: Round(min(1, max(0, (d - similarity) / blend)) x 255); else 255 when
// d > similarity, else 0.
uint8_t ChromakeyPixelAlpha(const TChromakeyContext& Context, const uint8_t U[9], const uint8_t V[9]);
// U and V of the planes at (X, Y), the position shifted right by the subsampling shifts. A position
// outside 0 .. Width - 1, 0 .. Height - 1 leaves U and V as they are. The caller keeps the planes
// large enough (ChromakeyMaskRows checks them).
void GetPixelUV(const TChromakeyPlanes& Planes, int32_t X, int32_t Y, int32_t Width, int32_t Height,
                int32_t ShiftX, int32_t ShiftY, uint8_t& U, uint8_t& V);

// Replaces the alpha of every pixel by its key alpha; colours stay. The Y, U and V planes are kept
// per thread and reused while the frame size stays, so threads may key their own frames at once.
// Pixels on the border read only the neighbours inside the frame; the others keep the values of the
// previous pixel (the key's own U and V before the first).
void ApplyChromakeyToBitmap32(TBitmap32& Bitmap, const TChromakeyContext& Context);
// Fills the Y, U, V and alpha planes from the bitmap, (re)allocating a plane whose buffer is missing,
// of another line size or too small; each line size becomes the bitmap's width.
void FillChromakeyPlanes(const TBitmap32& Bitmap, TChromakeyPlanes& Planes);
// Writes the alpha plane from the Y, U and V planes, as ApplyChromakeyToBitmap32 keys a bitmap; U and
// V may be subsampled by the shifts 0 .. 2. Does nothing for an empty size, shifts outside 0 .. 2, an
// alpha plane whose line size is not Width, or any plane too small for its reads.
void ChromakeyMaskRows(TChromakeyPlanes& Planes, int32_t Width, int32_t Height, const TChromakeyContext& Context,
                       int32_t ShiftX, int32_t ShiftY);
