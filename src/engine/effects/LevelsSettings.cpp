/*
 * Keeps levels settings for four channels in parallel arrays and copies them to and from a levels
 * tool. To change a bitmap, ApplyToBitmap fills a temporary tool through PasteTo and lets that
 * tool map the pixels.
 */
#include "engine/effects/LevelsSettings.h"

// The constructor relies on this, as the five arrays have no initialisers of their own.
void TGimpLevels::Clear() {
  ActiveChannel = 0;
  for (int c = 0; c < 4; ++c) {
    InputMinValues[c] = 0;
    InputMaxValues[c] = 255;
    OutputMinValues[c] = 0;
    OutputMaxValues[c] = 255;
    InputGammaValues[c] = 1.0;
  }
}

void TGimpLevels::Assign(const TGimpLevels& Levels) {
  for (int c = 0; c < 4; ++c) {
    InputMinValues[c] = Levels.InputMinValues[c];
    InputMaxValues[c] = Levels.InputMaxValues[c];
    OutputMinValues[c] = Levels.OutputMinValues[c];
    OutputMaxValues[c] = Levels.OutputMaxValues[c];
    InputGammaValues[c] = Levels.InputGammaValues[c];
  }
}

void TGimpLevels::AssignFromTool(const TGimpLevelsTool32& Levels) {
  ActiveChannel = Levels.f_channel;
  const TLevels& l = Levels.f_Levels;
  for (int c = 0; c < 4; ++c) {
    InputMinValues[c] = l.f_low_input[c];
    InputMaxValues[c] = l.f_high_input[c];
    OutputMinValues[c] = l.f_low_output[c];
    OutputMaxValues[c] = l.f_high_output[c];
    InputGammaValues[c] = l.f_gamma[c];
  }
}

void TGimpLevels::PasteTo(TGimpLevelsTool32& Levels) const {
  Levels.f_channel = ActiveChannel;
  TLevels& l = Levels.f_Levels;
  for (int c = 0; c < 4; ++c) {
    l.f_low_input[c] = InputMinValues[c];
    l.f_high_input[c] = InputMaxValues[c];
    l.f_low_output[c] = OutputMinValues[c];
    l.f_high_output[c] = OutputMaxValues[c];
    l.f_gamma[c] = InputGammaValues[c];
  }
}

// The comparison is exact, so a gamma of 1.001 in one channel is enough to make the settings
// active.
bool TGimpLevels::IsActive() const {
  for (int c = 0; c < 4; ++c)
    if (InputMinValues[c] != 0 || InputMaxValues[c] != 255 || OutputMinValues[c] != 0 || OutputMaxValues[c] != 255 ||
        InputGammaValues[c] != 1.0)
      return true;
  return false;
}

void TGimpLevels::ApplyToBitmap(TBitmap32* Bitmap32) const {
  // Identity settings return here, before a tool is built.
  if (!Bitmap32 || !IsActive()) return;
  TGimpLevelsTool32 tool;
  PasteTo(tool);
  tool.gimp_levels_tool_map(*Bitmap32);
}
