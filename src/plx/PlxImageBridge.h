// The bitmap routines the layer effects draw with (shadow, glow, reflection, frame and bleed): the
// transfer between a TBitmap32 and the picture library's bitmap with its alpha channel, soft
// and inner shadows, a fading reflection, a coloured band around a rectangle, an inset of a picture
// into margins and the extension of a picture's edges outward. They change the TBitmap32 in place;
// the routines that work through a temporary bitmap drop their exceptions and leave the bitmap
// unchanged or partly changed.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/IEBitmap.h"

// Bitmap becomes a copy of Source, colours and alpha, with every alpha raised by one (at most 255): a
// fully transparent pixel of Source comes back with alpha 1.
void Bitmap32FromIEBitmap(TBitmap32& Bitmap, const TIEBitmap& Source);
// Target, already of the bitmap's size, receives the colours of Bitmap and an alpha channel of its
// alpha bytes.
void IEBitmapFromBitmap32(TIEBitmap& Target, const TBitmap32& Bitmap);

// A soft drop shadow (AddSoftShadow) in Color at the opacity 100 - Trunc(Transparent x 100) per cent.
// With AdaptSize, Radius and Offset are fractions of the bitmap's shorter side and the bitmap grows to
// hold the shadow; without it they are pixels and the size stays. Nothing for an empty bitmap, an
// argument that is not finite, or a grown size that PictureDecodeFits refuses.
void SoftShadowBitmap32(TBitmap32& Bitmap, TColor32 Color, float Radius, const TFloatPoint& Offset, float Transparent,
                        bool AdaptSize);
// An inner shadow (AddInnerShadow) in Color; Radius and Offset as for the soft shadow, the size stays.
void InnerShadowBitmap32(TBitmap32& Bitmap, TColor32 Color, float Radius, const TFloatPoint& Offset, bool AdaptSize);

// Offset and Depth in fractions of the bitmap's height: the picture with its reflection below it,
// W x (H + Round(o + d)) pixels, squeezed back into the bitmap's own size with the bitmap's resampler
// and draw modes. A tall picture that PictureDecodeFits refuses leaves the bitmap as it is.
void ReflectBitmap32(TBitmap32& Bitmap, float Offset, float Depth, float Smooth, float Transparent);
// Copies up to Round(Depth) rows of Rect, from its last row upward, to the rows starting Round(Offset)
// rows below its last row (with offset 0 the last row is its own first mirror row). Copied pixels
// lose alpha: the k-th of n rows Round(k / n x Smooth x 255) + Round(Transparent x 255), clamped to
// 0 .. 255. Only rows inside Rect are read and rows inside the bitmap written.
void DrawBitmap32Reflection(TBitmap32& Bitmap, const TRect& Rect, float Offset, float Depth, float Smooth,
                            float Transparent);
// Four blended fills inside the clip around Rect, Widths (left, top, right, bottom) wide, in Color's
// red, green and blue at alpha clamp(255 - Transparent, 0, 255): the top and bottom bands across the
// full width, the left and right bands between them.
void FillBitmap32Frame(TBitmap32& Bitmap, const TRect& Rect, const TRect& Widths, TColor32 Color, int32_t Transparent);
// The picture stretched into margins given in fractions of the shorter side, over Color's red, green
// and blue at alpha clamp(255 - Transparent, 0, 255).
void InsetBitmap32(TBitmap32& Bitmap, const TFloatRect& Margins, TColor32 Color, int32_t Transparent);
// Fills Outer around Inner from Inner's edge pixels: the rows above from Inner's top row, the rows
// below from its bottom row, the columns beside from its left and right columns, the corners from
// its corner pixels (all four bytes). Both rectangles are cut to the bitmap; nothing when Inner then
// lies outside Outer.
void ExtendBitmap32Edges(TBitmap32& Bitmap, const TRect& Outer, const TRect& Inner);
