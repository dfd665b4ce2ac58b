// One view tick of the main window's preview loop, without the window: what the tests and the
// benchmarks draw the preview engine's frames with until the main window's own loop exists.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"

class TPlayers;

struct TPreviewTickInfo {
  int64_t PTS = INT64_MIN;        // the time of the frame drawn
  int64_t PlayerPTS = INT64_MIN;  // the main player's time the tick showed the frame for
  int32_t RingIndex = -1;         // the ring frame drawn
  double ComposeMs = 0;           // the time the tick spent composing (0 when the frame was composed)
  int32_t FilePlayIndex = -1;     // the item the tick showed
  bool Switched = false;          // the tick handed the main slot on (and drew nothing)
  bool Transition = false;        // the picture is the closing transition's
  float Progress = 0;             // its progress
};

// Under the set's view lock: ends when a switch runs, a seek runs or is waiting, or the main or the
// next player seeks; hands the main slot on when the item has ended (the next player runs past the
// transition, or the main one stands paused while the next one plays), pausing at the end of the last
// item; waits for an unready next slot inside the closing transition and resumes it once ready;
// advances the main slot's ring to the main player's time (at most four frames dropped); composes the
// play frame when it is not composed yet; inside the closing transition blends it with the next slot's
// frame (black after the last item) by the item's transition style and the slot's mask; draws it into
// Page, sized to the set's frame: copied when it has that size, else centred on transparent black.
// False (Page as it was) when nothing is shown: no item, a seek, a switch, no file, a frame not
// decoded yet.
bool PreviewTick(TPlayers& Players, TBitmap32& Page, TPreviewTickInfo* Info = nullptr);
