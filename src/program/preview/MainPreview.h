// What the main window's preview files share: the storyboard item at an index and its times.
#pragma once

#include <cstdint>

class IStoryboard;
class TVideoItem;

// Item Index of the storyboard; null outside it.
TVideoItem* PreviewItemAt(IStoryboard* Board, int32_t Index);
// The end of the used part of an item's source: ms, and µs (saturated).
int64_t PreviewCutEnd(const TVideoItem& Item);
int64_t PreviewItemEndUs(const TVideoItem& Item);
// The start of the used part of an item's source in µs (0 for all but a video).
int64_t PreviewCutBeginUs(const TVideoItem& Item);
// The speed lengths of an item are divided by (1 for a speed that is not above 0).
double PreviewSpeed(const TVideoItem& Item);
// The project time (µs) of source time PTS of Item: clamped to the item, scaled by its speed.
int64_t PreviewProjectTime(const TVideoItem& Item, int64_t PTS);
