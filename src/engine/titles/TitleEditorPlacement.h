// Where the title editor's canvas sits in its panel.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// The ratio the canvas follows: the project's, else the video size, else 16:9.
TPoint TitleEditorRatio(TPoint ProjectRatio, TPoint VideoSize);

struct TTitleCanvasRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// The canvas in a panel of W x H at Ratio: the full height and the width it asks for, centred;
// when that is too wide, the full width and the height it asks for. Empty for an empty panel or a
// ratio with a zero or negative side.
TTitleCanvasRect TitleCanvasRect(int32_t W, int32_t H, TPoint Ratio);
