/*
 * Hands the layer players the timeline's video-layer list and its track lookups, answering null
 * when a pointer needed on the way is null.
 */
#include "engine/media/PlayVideoLayersTimeLine.h"

#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineEx.h"

TlayersList* TTimeLineVideoLayers::VideoLayersList() const {
  return FTimeLine ? FTimeLine->VideoLayersList.get() : nullptr;
}

TLayerTrack* TTimeLineVideoLayers::FindLayerTrack(const TPlxLayer* Layer) const {
  if (!FTimeLine || !FTimeLine->TimeLineBlock || !Layer) return nullptr;
  return FTimeLine->TimeLineBlock->FindLayerTrack(Layer);
}
