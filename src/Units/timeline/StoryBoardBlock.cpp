/*
 * Fills the storyboard's buffer with background tiles, or with one flat colour when there is no
 * usable picture, and takes its size from the timeline control.
 */
#include "Units/timeline/StoryBoardBlock.h"

#include <algorithm>

#include "Units/timeline/TimeLineEx.h"

// A null parent or one of another type leaves FControl null, hence the tests in the size getters.
TStoryBoardBlock::TStoryBoardBlock(TObject* AParent)
    : TCustomBlock(AParent), FControl(dynamic_cast<TTimeLineEx*>(AParent)) {}

void TStoryBoardBlock::Paint(TBitmap32& Buffer) {
  if (Buffer.Empty()) return;
  if (!Background || Background->Empty()) {
    Buffer.Clear(FBgColor);
    return;
  }
  // The loops step by these sizes, so a step of 0 would never end.
  const int32_t tw = std::max(1, Background->Width());
  const int32_t th = std::max(1, Background->Height());
  for (int32_t y = 0; y < Buffer.Height(); y += th)
    for (int32_t x = 0; x < Buffer.Width(); x += tw) Buffer.Draw(x, y, *Background);
}

int32_t TStoryBoardBlock::GetHeigth() { return FControl ? FControl->height() : 0; }

int32_t TStoryBoardBlock::GetWidth() { return FControl ? FControl->width() : 0; }

int32_t TStoryBoardBlock::GetFrameWidth() const { return 1; }
