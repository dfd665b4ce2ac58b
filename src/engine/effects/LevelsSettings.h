// LevelsSettings: TGimpLevels, one set of levels settings (input range, output range and
// gamma for the value, red, green and blue channels, and the channel selected in the editor), which
// the levels effect stores and applies and the levels dialog edits through a levels tool.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/GimpTools.h"

using TGimpIntValues = int32_t[4];
using TGimpFloatValues = double[4];

class TGimpLevels {
public:
  TGimpLevels() { Clear(); }

  // ActiveChannel 0 and every channel identity (input and output 0 .. 255, gamma 1).
  void Clear();
  // The five arrays of all four channels; ActiveChannel is not copied.
  void Assign(const TGimpLevels& Levels);
  // ActiveChannel and the first four entries of the tool's arrays.
  void AssignFromTool(const TGimpLevelsTool32& Levels);
  void Assign(const TGimpLevelsTool32& Levels) { AssignFromTool(Levels); }
  // The reverse of AssignFromTool; the tool's alpha entries are not touched.
  void PasteTo(TGimpLevelsTool32& Levels) const;
  // Some channel differs from identity (ActiveChannel does not count).
  bool IsActive() const;
  // Maps the bitmap through a levels tool holding these settings; nothing for nullptr or when not active.
  void ApplyToBitmap(TBitmap32* Bitmap32) const;

  int32_t ActiveChannel = 0;
  TGimpIntValues InputMinValues;
  TGimpIntValues InputMaxValues;
  TGimpIntValues OutputMinValues;
  TGimpIntValues OutputMaxValues;
  TGimpFloatValues InputGammaValues;
};
