// The overlay-layer and video-layer lanes of the timeline view: the layer tracks of one TlayersList
// on their levels (35-pixel rows, 74 for video layers). This step gives the lanes their skin targets
// and the list arithmetic the block needs (width, highest level, a track's rectangle, the searches
// for a track); they draw no tracks yet.
#pragma once

#include <vector>

#include "Units/timeline/TimeLineBlock.h"

// A drawn layer track.
struct TLayerDrawInfo {
  int32_t Index = -1;
  TRect Rect;
  int64_t TrackTimeBegin = 0;
};

class TTimeLineLayerLayers : public TTimeLineLayer {
public:
  TTimeLineLayerLayers(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerLayers"); }

  TlayersList* Layers = nullptr;  // not owned
  TStretchDrawerEx TrackDrawer;
  TStretchDrawer SeparatorMoveDrawer;
  TBitmap32* ArrowLeft = nullptr;   // not owned
  TBitmap32* ArrowRight = nullptr;  // not owned
  TBitmap32* BitmapText = nullptr;  // not owned
  bool IsMoving = false;

  // Round(all time / 1000 x 2 x Scale) + 130; 0 without tracks.
  int32_t GetWidth() override;
  // The highest level of the list; 0 when it is empty.
  int32_t GetMaxLevel() const;
  // A track's rectangle in content pixels over the whole lane; Index clamped to the last track;
  // Index -1 and an empty rectangle without tracks.
  TLayerDrawInfo GetLayerDrawInfo(int32_t Index) const;
  // The first track holding the layer engine's object Layer, or null / -1.
  TLayerTrack* FindLayerTrack(const void* Layer) const;
  int32_t FindLayerTrackIndex(const void* Layer) const;
  // The first track with that ID, or null.
  TLayerTrack* FindLayerTrackByID(int64_t ID) const;

  const std::vector<TLayerDrawInfo>& VisibleLayers() const { return FVisibleLayers; }
  virtual void UpdateVisibleLayers() {}
  virtual TTrackMovingInfo GetIndexLayerForMovingPos() { return {}; }
  virtual void PaintMovingMarker(TBitmap32&) {}
  virtual void PaintLinks(TBitmap32& Buffer) { TTimeLineLayer::Paint(Buffer); }
  virtual void PrepareMovingPicture() {}
  void ResetLastHitTestInfo() {}

protected:
  std::vector<TLayerDrawInfo> FVisibleLayers;
  int32_t RowHeight = 35;
};

class TTimeLineLayerVideoLayers : public TTimeLineLayerLayers {
public:
  TTimeLineLayerVideoLayers(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerVideoLayers"); }

  TStretchDrawerEx ArrowLayerDrawer;
  TBitmap32* SoundMarkerBitmap = nullptr;  // not owned
  TColor32 ColorTrackWaveNormal = 0xFF141414;
  TColor32 ColorTrackWaveMove = 0xFF141414;
  TColor32 ColorTrackWaveDown = 0xFF367FA3;
  TColor32 ColorTrackWaveMute = 0xFFE3E3E3;
};
