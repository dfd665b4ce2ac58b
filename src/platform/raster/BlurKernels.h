// Vector kernels of the box blur that the shadows run on their shape plane (the shape taken from the
// picture's alpha, the plane turned so that its rows become columns, box passes down columns) and of
// the shadows' last step, which colours the blurred shape under or over the picture. Each kernel gives, value for value, what its
// one-value rule below gives; the widest instruction set of the machine is chosen at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32Pixels.h"

namespace BlurKernels {

// The average of a running sum: Trunc(float(Sum) x Inv + 0.5), two roundings in single precision
// (no fused multiply-add), for sums below 2^31 whose average fits 16 bits.
inline uint16_t AverageValue(uint32_t Sum, float Inv) {
  return static_cast<uint16_t>(static_cast<float>(Sum) * Inv + 0.5f);
}

// A pixel's alpha as a shape value, in 8.8 fixed point (255 is 65280).
inline uint16_t ShapeValue(TColor32 Pixel) { return static_cast<uint16_t>((Pixel >> 24) << 8); }

// The alpha of a drop shadow over a shape value S (0 .. 65535) at Intensity per cent (0 .. 100).
inline uint32_t ShadowAlpha(uint32_t S, uint32_t Intensity) { return (S * Intensity + 12800) / 25600; }

// The pixel a drop shadow puts under Picture, for the picture to be merged over it: the colour Rgb
// (alpha bits clear) at ShadowAlpha; where that is 0 the picture's own colour at alpha 0, which the
// merge turns back into the picture itself.
inline TColor32 SoftShadowPixel(uint32_t S, TColor32 Picture, TColor32 Rgb, uint32_t Intensity) {
  const uint32_t alpha = ShadowAlpha(S, Intensity);
  return alpha == 0 ? Picture & 0x00FFFFFFu : Rgb | (alpha << 24);
}

// A pixel under an inner shadow over a shape value S (0 .. 65280): Color blended over the pixel by
// the outside of the shape (65280 - S) weighted with the pixel's alpha, the alpha kept.
inline TColor32 InnerShadowPixel(uint32_t S, TColor32 Pixel, TColor32 Color) {
  const uint32_t full = 255u << 8;
  const uint32_t weight = ((full - S) * (Pixel >> 24) + full / 2) / full;
  return (Bitmap32Pixels::Lerp4(Color, Pixel, weight) & 0x00FFFFFFu) | (Pixel & 0xFF000000u);
}

// Out[i] = ShapeValue(Pixels[i]), for i < N.
void ShapeRow(uint16_t* Out, const TColor32* Pixels, int32_t N);
// Out[C x OutStride + R] = In[R x InStride + C], for R < Rows and C < Cols: a plane's rows become
// columns (the two planes do not overlap).
void Transpose(uint16_t* Out, size_t OutStride, const uint16_t* In, size_t InStride, int32_t Rows, int32_t Cols);
// A box pass down the first N columns of a plane Stride wide and Height tall, from In to Out (which
// do not overlap): each value becomes AverageValue(Sum, 1 / (2R + 1)) of the sum of the 2R + 1 values
// around it in its column, values beyond the plane counting as 0. The sums run down the plane, a row
// entering and a row leaving; Sums is scratch space of N sums.
void BoxColumns(const uint16_t* In, uint16_t* Out, size_t Stride, int32_t Height, int32_t N, int32_t R, uint32_t* Sums);
// Out[i] = SoftShadowPixel(Shape[i], Picture[i], Rgb, Intensity), for i < N.
void SoftShadowRow(TColor32* Out, const uint16_t* Shape, const TColor32* Picture, int32_t N, TColor32 Rgb,
                   uint32_t Intensity);
// Pixels[i] = InnerShadowPixel(Shape[i], Pixels[i], Color), for i < N.
void InnerShadowRow(TColor32* Pixels, const uint16_t* Shape, int32_t N, TColor32 Color);

}  // namespace BlurKernels
