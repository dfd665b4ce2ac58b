// The clip of the timeline at an index, what the transition and effect commands look up.
#pragma once

#include <cstdint>

#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"

// The timeline's clip at Index, nullptr when there is no timeline or no such clip.
inline TFrame* FrameAt(TTimeLineEx* TL, int32_t Index) {
  return TL && Index >= 0 && Index < TL->FrameList().Count() ? TL->FrameList().GetFrame(Index) : nullptr;
}
