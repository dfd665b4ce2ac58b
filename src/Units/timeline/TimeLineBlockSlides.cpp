/*
 * Sets the clip lane's height and reaches the clips through the control, null without one.
 */
#include "Units/timeline/TimeLineBlockSlides.h"

#include "Units/timeline/TimeLineEx.h"

TTimeLineLayerSlides::TTimeLineLayerSlides(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  SetHeight(98);
}

TFrameList* TTimeLineLayerSlides::Slides() const { return Control() ? Control()->FrameListOrNull() : nullptr; }
