// The resampling engine behind stretched drawing and affine transforms of TBitmap32.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"

namespace Bitmap32Resample {

// The mapping of one axis of a stretched draw: the centre of destination pixel x samples the source
// at u = SrcOrigin + (x - DstOrigin + 0.5) * Scale (source pixel i covers [i, i + 1)).
struct TAxisMap {
  int64_t DstOrigin = 0;
  double SrcOrigin = 0;
  double Scale = 1;
  double U(int64_t X) const { return SrcOrigin + (static_cast<double>(X - DstOrigin) + 0.5) * Scale; }
};

// Draws the source area SrcArea (inside Src) onto the destination pixels DstArea (inside Dst's clip;
// every pixel of it samples a point inside SrcArea) with Src's resampler, draw mode, combine mode
// and master alpha. Neighbours beyond SrcArea are read as Src's pixel access mode says.
// With Keep, the resampled pixels are kept there, or taken from there when it holds those of the
// same source pixels, areas, maps and resampler.
void Stretch(TBitmap32& Dst, const TRect& DstArea, const TAxisMap& MapX, const TAxisMap& MapY,
             const TRect& SrcArea, const TBitmap32& Src, TStretchKeep* Keep = nullptr);

// Draws Src through an affine map onto Dst inside DstArea (inside Dst's clip). Inverse holds the map
// from destination to source coordinates: u = I[0]*x + I[1]*y + I[2], v = I[3]*x + I[4]*y + I[5],
// all finite. Destination pixels whose centre falls outside the source stay as they are (with
// pamWrap the source covers the whole plane).
void Transform(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], const TBitmap32& Src);

// Transform that samples every destination pixel through the resampler on its own, also where the
// map only moves by whole pixels (which Transform copies and combines directly) or keeps to the axes
// (where Transform finds each column's and each row's taps once); the results are the same.
void TransformSampled(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], const TBitmap32& Src);

}  // namespace Bitmap32Resample
