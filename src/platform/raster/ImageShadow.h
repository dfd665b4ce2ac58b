// Soft and inner shadows of a picture, drawn in place on a TBitmap32: the picture library's shadow
// operations, which the layer effects draw with.
//
// The shadow is the picture's alpha shape blurred by three box passes across and three down, whose
// half-widths add up to Floor(1.5 x Radius): close to a Gaussian of sigma Radius / 2 cut at three
// sigma, so the shadow reaches at most 1.5 x Radius beyond the shape. The cost per pixel does not
// depend on the radius. A Radius of 0 or less (or not finite) gives a hard-edged shadow. The colour's
// alpha is not used.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

// A drop shadow behind the picture: the blurred shape moved by (OffsetX, OffsetY), coloured with
// Color's red, green and blue at Intensity per cent (clamped to 0 .. 100) of the shape's alpha, with
// the picture merged over it (an opaque pixel stays as it was). With AdaptSize the bitmap first grows
// by Ceil(1.5 x Radius) on every side plus the offset on the side the shadow moves to, the picture
// keeping its pixels; without it the size stays and the shadow is cut at the edges. A size that cannot
// be had, or that PictureDecodeFits refuses, raises Exception and leaves the bitmap as it was.
void AddSoftShadow(TBitmap32& Bitmap, float Radius, int32_t OffsetX, int32_t OffsetY, bool AdaptSize, TColor32 Color,
                   int32_t Intensity);

// A shadow inside the picture: the blurred outside of the shape (everything beyond the bitmap counts
// as outside) moved by (OffsetX, OffsetY), coloured with Color, weighted by the picture's alpha and
// blended over the picture; every alpha is kept, a fully transparent pixel stays as it was.
void AddInnerShadow(TBitmap32& Bitmap, float Radius, int32_t OffsetX, int32_t OffsetY, TColor32 Color);
