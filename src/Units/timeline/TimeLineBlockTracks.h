// The music and voice lanes of the timeline view: one TTrackList each, the pieces laid end to end,
// each after its own silence. This step gives the lanes their skin targets and the list arithmetic
// the block needs (width, start of a piece, a piece's rectangle); they draw no pieces yet.
#pragma once

#include <vector>

#include "Units/timeline/TimeLineBlock.h"

class TTimeLineLayerTracks : public TTimeLineLayer {
public:
  TTimeLineLayerTracks(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerTracks"); }

  TTrackList* Tracks = nullptr;  // not owned
  TStretchDrawerEx TrackDrawer;
  TStretchDrawer SeparatorMoveDrawer;
  TBitmap32* ArrowLeft = nullptr;          // not owned
  TBitmap32* ArrowRight = nullptr;         // not owned
  TBitmap32* SoundMarkerBitmap = nullptr;  // not owned
  TColor32 ColorTrackWaveNormal = 0xFF141414;
  TColor32 ColorTrackWaveMove = 0xFF141414;
  TColor32 ColorTrackWaveDown = 0xFF367FA3;
  TColor32 ColorTrackWaveMute = 0xFFE3E3E3;
  bool IsMoving = false;
  int32_t FTrackIndexMouseMoved = -1;  // the piece under the pointer, for the leave event

  // Round(all time with silences / 1000 x 2 x Scale) + 130; 0 without pieces.
  int32_t GetWidth() override;
  // The start of piece TrackIndex: the silences of pieces 0 .. min(TrackIndex, Count - 1) plus the
  // cut lengths of the pieces before it; 0 for an empty list.
  int64_t GetDurationToTrack(int32_t TrackIndex) const;
  // A piece's rectangle in content pixels (no scroll, no header), the lane's height; Index -1 and an
  // empty rectangle for a negative index or no pieces.
  TTrackDrawInfo GetTrackDrawInfo(int32_t Index) const;
  const std::vector<TTrackDrawInfo>& VisibleTracks() const { return FVisibleTracks; }
  void UpdateVisibleTracks() {}
  TTrackMovingInfo GetIndexTrackForMovingPos(bool) const { return {}; }
  void ResetLastHitTestInfo() {}
  // Forgets the volume point last pressed (none is kept yet).
  void ClearLastSoundMarkerInfo() {}
  void PrepareMovingPicture() {}
  // The lane background.
  void PaintLinks(TBitmap32& Buffer);
  void PaintMovingMarker(TBitmap32&) {}
  // Draws nothing over the background PaintLinks drew.
  void Paint(TBitmap32&) override {}

private:
  std::vector<TTrackDrawInfo> FVisibleTracks;
};
