// Rectangle and aspect geometry of the utility module: placing a picture of one aspect ratio in a box
// of another. The contain fit is the largest rectangle of the aspect that lies inside the box (aligned
// as asked); the cover fit the smallest that covers it, centred, one side equal to the box's.
//
// Every fit returns the box unchanged for an aspect width or height of 0 or less, and for a box of
// zero or negative width or height.
#pragma once

#include "platform/base/Types.h"

// Contain fit; the other side is rounded, halves to even.
TRect AspectFitRect(const TRect& Box, int32_t AspectWidth, int32_t AspectHeight, TAlignment HAlign,
                    TVerticalAlignment VAlign);
// Contain fit without rounding (single precision).
TFloatRect FitFloatRectToAspect(const TFloatRect& Box, int32_t AspectWidth, int32_t AspectHeight, TAlignment HAlign,
                                TVerticalAlignment VAlign);
// Cover fit, centred.
TRect CenterRectToAspect(const TRect& Box, int32_t AspectWidth, int32_t AspectHeight);
// Cover fit, centred; only the grown side is rounded to a whole length.
TFloatRect CenterFloatRectToAspect(const TFloatRect& Box, int32_t AspectWidth, int32_t AspectHeight);

int32_t WidthOfRect(const TRect& R);
int32_t HeightOfRect(const TRect& R);
float WidthOfFloatRect(const TFloatRect& R);
float HeightOfFloatRect(const TFloatRect& R);
// Each coordinate rounded, halves to even. A coordinate that is not finite or beyond the integer range
// raises EInvalidOp.
TRect RoundFloatRect(const TFloatRect& R);
// The angle of P1 - P2 in degrees, -180 .. 180.
float VectorAngleDegrees(const TPoint& P1, const TPoint& P2);
