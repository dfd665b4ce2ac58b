// Per-pixel operations on a TBitmap32, in place: tone changes, colour and alpha tinting through a
// mask, hue/saturation/lightness and brightness/contrast/saturation correction, automatic levels,
// emboss, jitter, noise, pixelation, channel rotation, flips, quarter turns and cropping. The simple
// image effects of clips are built on them, so they run on every preview and exported frame.
//
// Unless a routine says otherwise, only the pixels inside the bitmap's clip rectangle are read and
// written, rows from top to bottom and pixels from left to right; the alpha byte is kept. "Channel"
// means red, green or blue. The luminance of a pixel is L = (61 R + 174 G + 21 B) shr 8. The routines
// write the pixel memory directly and raise no change notification of their own.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/ColourKernels.h"

// The brightness/contrast/saturation table an effect builds once per change of its values and
// applies to every frame. CLut is the brightness/contrast curve, BCLut the copy of it that is
// applied; SLut[0 .. 767] is indexed by R + G + B and SLut[768 .. 1023] by 768 + a channel value.
// Form is the same correction in arithmetic form (Slope -1: none), which ApplyBCSCorrectLut runs
// through the vector kernel after checking that it gives exactly the tables.
struct TBCSCorrectLut {
  int32_t CLut[256] = {};
  int32_t BCLut[256] = {};
  int32_t SLut[1024] = {};
  ColourKernels::TBCSForm Form{0, -1, 0};
};

// The opaque TColor32 of a Windows colour 0x00BBGGRR; the input's top byte is ignored.
TColor32 Color32FromColor(TColor Color);
// Blends Color into one pixel with the weight W = clamp(alpha(Color) - Sub, 0, 255): at 255 the pixel
// becomes Color (alpha too), at 0 it stays; otherwise each channel becomes
// (W x colour) shr 8 + ((255 - W) x pixel) shr 8 and the pixel's alpha is kept.
void BlendPixelColor32(TColor32& P, TColor32 Color, int32_t Sub);
// BlendPixelColor32 on every clip pixel.
void BlendColorBitmap32(TBitmap32& Bitmap, TColor32 Color, int32_t Sub);

// R = G = B = L.
void GrayscaleBitmap32(TBitmap32& Bitmap);
// Amount 0: sepia from the luminance, R = min(L + 49, 255), G = max(L - 14, 0), B = max(L - 56, 0).
// Any other Amount only lightens (above 0) or darkens (below 0) by min(|Amount|, 255), as the two
// routines below.
void SepiaBitmap32(TBitmap32& Bitmap, int32_t Amount);
// Each channel c becomes 255 - c.
void InvertBitmap32(TBitmap32& Bitmap);
// k = clamp(Amount, 0, 255): c + ((255 - c) x k) shr 8.
void LightenBitmap32(TBitmap32& Bitmap, int32_t Amount);
// k = clamp(Amount, 0, 255): c - (c x k) shr 8.
void DarkenBitmap32(TBitmap32& Bitmap, int32_t Amount);
// A pixel whose luminance is strictly greater than Threshold takes Color1, any other Color2: with
// KeepAlpha only red, green and blue, without it the whole pixel.
void MonochromeBitmap32(TBitmap32& Bitmap, uint8_t Threshold, TColor32 Color1, TColor32 Color2, bool KeepAlpha);
// Direction true: (R, G, B) := (B, R, G); false: (R, G, B) := (G, B, R).
void RotateChannelsBitmap32(TBitmap32& Bitmap, bool Direction);
// Red, then green, then blue of each pixel get their own draw of PlxRandomRange(Min, Max) added,
// clamped to 0 .. 255. Draws from the calling thread's generator.
void AddNoiseBitmap32(TBitmap32& Bitmap, int32_t Min, int32_t Max);
// Inside the intersection of both clip rectangles, each Dst pixel (x, y) takes the Src pixel
// (x + dx, y + dy), all four bytes, with dx and then dy each PlxRandomInt(2 x Amount) - Amount,
// when that pixel lies inside the intersection; otherwise it stays. Dst and Src may be the same
// bitmap: pixels are then read from the partly changed bitmap. A negative Amount changes nothing.
void JitterBitmap32(TBitmap32& Dst, const TBitmap32& Src, int32_t Amount);
// Blocks of BlockWidth x BlockHeight pixels from the clip's top left take the average of their four
// bytes (each sum div the block's pixel count). The last column and row of blocks may be narrower or
// shorter; they are averaged over the pixels they hold. A block size below 1 changes nothing.
void PixelateBitmap32(TBitmap32& Bitmap, int32_t BlockWidth, int32_t BlockHeight);
// Emboss shading from a light at Azimuth and Elevation (degrees) over a relief of the pixel
// intensities (R + G + B) shr 2, Depth the relief's height. Colored multiplies each pixel's colour by
// the shade, else the pixel becomes grey. Nothing unless the clip is wider and taller than 2 pixels;
// nothing for a Depth below 1 or a light direction that is not finite.
void EmbossBitmap32(TBitmap32& Bitmap, double Azimuth, double Elevation, int32_t Depth, bool Colored);
// Mirrors the clip's pixels: horizontally between the clip's left and right columns, vertically
// about the bitmap's height (row y takes row Height - 1 - y); both at once when both are set.
// Exceptions are swallowed.
void FlipBitmap32(TBitmap32& Bitmap, bool Horizontal, bool Vertical);
// Turns a region a quarter counter-clockwise on screen (Left) or clockwise (Right); the turned region
// replaces the whole bitmap, whose size becomes the region's height x width. The region is Rect cut
// to the bitmap when Rect's right and bottom are both non-zero, else the whole bitmap. Nothing when
// Left and Right are both set or both clear, or the region is empty. Takes the bitmap's own lock for
// the replacement; exceptions are swallowed and leave the bitmap as it was.
void RotateBitmap32By90(TBitmap32& Bitmap, bool Left, bool Right, const TRect& Rect);
// The working rectangle of the two mask routines is the mask's clip moved by the bitmap's clip
// origin and cut to the bitmap's clip; the mask is read from its own (0, 0) alongside it.
// Tint: BlendPixelColor32(pixel, Color, Sub) with Sub = L(mask) when Inverse (the colour shows
// where the mask is dark), else 255 - L(mask) (where it is bright).
void TintBitmap32ByMask(TBitmap32& Bitmap, const TBitmap32& Mask, TColor32 Color, bool Inverse);
// TintBitmap32ByMask(Bitmap, Mask, Color, Inverse) and then SepiaBitmap32(Bitmap, 0), in one pass
// over the rows (the same bytes as the two calls).
void TintAndSepiaBitmap32(TBitmap32& Bitmap, const TBitmap32& Mask, TColor32 Color, bool Inverse);
// v = 255 - L(mask) when Inverse, else L(mask); the pixel's alpha becomes min(alpha, v) with Cap,
// else v.
void AlphaFromMaskBitmap32(TBitmap32& Bitmap, const TBitmap32& Mask, bool Cap, bool Inverse);
// Hue (-180 .. 180), Saturation and Lightness (-255 .. 255) correction in integer arithmetic; the
// arguments are clamped to those ranges.
void CorrectHslBitmap32(TBitmap32& Bitmap, int32_t Hue, int32_t Saturation, int32_t Lightness);
// Fills Lut from Brightness, Contrast and Saturation in percent. Contrast is clamped to -100 .. 100;
// Saturation is meant to lie in -100 .. 100.
void MakeBCSCorrectLut(TBCSCorrectLut& Lut, int32_t Brightness, int32_t Contrast, int32_t Saturation);
// Applies the table to every clip pixel; a table with no saturation change applies the curve alone.
void ApplyBCSCorrectLut(TBitmap32& Bitmap, const TBCSCorrectLut& Lut);
// Stretches each channel so that Percent / 2 per cent of the clip pixels fall below the new black and
// as many above the new white (Percent clamped to 0.1 .. 99.99). The new colour is blended into each
// pixel with the pixel's own alpha as weight. Nothing when a channel has no spread or Percent is not
// a number.
void AutoLevelsBitmap32(TBitmap32& Bitmap, float Percent);
// Dst becomes the part of Src given by Crop in fractions of Src's size (each edge rounded, halves to
// even), cut to Src; pixels copied exactly. A fraction that is not a number leaves Dst as it was.
// Dst and Src may be the same bitmap.
void CropBitmap32(TBitmap32& Dst, const TBitmap32& Src, const TFloatRect& Crop);
