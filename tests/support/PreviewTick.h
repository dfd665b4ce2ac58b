// One view tick of the main window's preview loop, without the window: what the tests and the
// benchmarks draw the preview engine's frames with until the main window's own loop exists.
#pragma once

#include <cstdint>

#include "platform/raster/Bitmap32.h"

class TPlayers;

struct TPreviewTickInfo {
  int64_t PTS = INT64_MIN;     // the time of the frame drawn
  int64_t PlayerPTS = INT64_MIN;  // the main player's time the tick showed the frame for
  int32_t RingIndex = -1;      // the ring frame drawn
  double ComposeMs = 0;        // the time the tick spent composing (0 when the frame was composed)
};

// Under the set's view lock: ends when the main or the next player seeks; advances the main slot's
// ring to the main player's time (at most four frames dropped); composes the play frame when it is
// not composed yet; draws it into Page, sized to the set's frame: copied when it has that size, else
// centred on transparent black. False (Page as it was) when nothing is shown: no item, a seek, no
// file, a frame not decoded yet.
bool PreviewTick(TPlayers& Players, TBitmap32& Page, TPreviewTickInfo* Info = nullptr);
