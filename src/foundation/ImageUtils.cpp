/*
 * Fits a requested size to a bitmap's aspect ratio and resamples the bitmap in place, leaving the
 * placement arithmetic to AspectFitRect.
 */
#include "foundation/ImageUtils.h"

#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"

TRect AlignRectToAspect(const TRect& Box, int32_t AspectWidth, int32_t AspectHeight, TAlignment HAlign,
                        TVerticalAlignment VAlign) {
  return AspectFitRect(Box, AspectWidth, AspectHeight, HAlign, VAlign);
}

bool ResizeBitmap32Fit(TBitmap32* Bitmap, int32_t Width, int32_t Height, bool Fit) {
  // A null bitmap is the one case that returns false.
  if (!Bitmap) return false;
  if (Bitmap->Width() == Width && Bitmap->Height() == Height) return true;
  if (Fit) {
    const TRect r = AlignRectToAspect(TRect(0, 0, Width, Height), Bitmap->Width(), Bitmap->Height(), taCenter,
                                      taVerticalCenter);
    Width = r.Width();
    Height = r.Height();
  }
  // The fit may return the current size: 200 x 100 fitted into 200 x 300 stays 200 x 100.
  if (Bitmap->Width() == Width && Bitmap->Height() == Height) return true;
  ResampleBitmap32(*Bitmap, Width, Height);
  return true;
}
