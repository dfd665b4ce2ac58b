// The timeline control as the video-layer players see it: its video-layer list, and the track of a
// layer object looked up in the overlay lane first, then in the video-layer lane.
#pragma once

#include "engine/media/PlayVideoLayers.h"

class TTimeLineEx;

class TTimeLineVideoLayers : public TVideoLayersTimeLine {
public:
  // ATimeLine must outlive this object.
  explicit TTimeLineVideoLayers(TTimeLineEx* ATimeLine) : FTimeLine(ATimeLine) {}
  TlayersList* VideoLayersList() const override;
  TLayerTrack* FindLayerTrack(const TPlxLayer* Layer) const override;

private:
  TTimeLineEx* FTimeLine;
};
