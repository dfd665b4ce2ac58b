#include "controls/BitmapTurn.h"

#include "platform/raster/Bitmap32.h"

void TurnBitmap(TBitmap32& Frame, int32_t RotateIndex, bool HFlip, bool VFlip) {
  switch (RotateIndex) {
    case 1: Frame.Rotate90(); break;
    case 2: Frame.Rotate180(); break;
    case 3: Frame.Rotate270(); break;
    default: break;
  }
  if (HFlip) Frame.FlipHorz();
  if (VFlip) Frame.FlipVert();
}
