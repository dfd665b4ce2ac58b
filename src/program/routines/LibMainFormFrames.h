// The main window's library routines about media frames: the picture transition of the preview and
// the spreading of an image browser's thumbnails.
#pragma once

#include <QImage>
#include <cstdint>

class TBitmap32;
class TImageEnMView;

// Draws frame Progress (0 .. 1) of the picture transition EffectNumber from Dst (the picture that
// goes) to Src (the one that comes) into Dst, over Width x Height. At the end of the transition Dst
// becomes a copy of Src. Effect 177 runs backwards; 179 and 180 count their progress to 200; the
// mask effects (181 .. 240) take Mask; unknown numbers draw effect 51. Sizes of 0 or less, or larger
// than either bitmap, draw nothing. An exception of the effect is logged.
void DrawTransitionFrame(double Progress, TBitmap32& Dst, TBitmap32& Src, int32_t Width, int32_t Height,
                         int32_t EffectNumber, const QImage* Mask);
// Spreads the thumbnail columns of View evenly over its width and repaints it; a thumbnail width of
// 0 or less gives one column.
void AlignMViewThumbnails(TImageEnMView* View);
