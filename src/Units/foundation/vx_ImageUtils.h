// The image-utility module: aspect placement and the fitted resize used by the picture routines.
#pragma once

#include "platform/Bitmap32.h"
#include "platform/Types.h"

// The contain fit of the aspect ratio in the box, aligned (the same routine as AspectFitRect).
TRect AlignRectToAspect(const TRect& Box, int32_t AspectWidth, int32_t AspectHeight, TAlignment HAlign,
                        TVerticalAlignment VAlign);
// As ResizeBitmap32, with the fit of AlignRectToAspect (centred); when the fitted size is the bitmap's
// own, its pixels are left alone.
bool ResizeBitmap32Fit(TBitmap32* Bitmap, int32_t Width, int32_t Height, bool Fit);
