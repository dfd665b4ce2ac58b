// A picture turned the way a preview shows it: the rotation chosen in a window's list (0: none,
// 1: 90 degrees clockwise, 2: 180, 3: 270), then the horizontal and the vertical flip.
#pragma once

#include <cstdint>

class TBitmap32;

void TurnBitmap(TBitmap32& Frame, int32_t RotateIndex, bool HFlip, bool VFlip);
