// The clip lane of the timeline view: the clips of the control's FrameList side by side. This step
// gives the lane its skin targets, colours and the members the block calls; it lays out and draws
// no clips yet (no drawn clips, no drop position).
#pragma once

#include <vector>

#include "Units/timeline/TimeLineBlock.h"

// One drawn clip.
struct TSlideDrawInfo {
  int32_t Index = -1;
  TRect Rect;
  TRect TransitionRect;
  int32_t LeftSpace = 0;
  int32_t RightSpace = 0;
  int64_t EffDurBgn = 0;
  int64_t EffDurEnd = 0;
  TArraySoundMarkerInfo SoundMarkers;
  std::vector<TPoint> VolumeLinePoints;
};
using TSlideDrawInfoDynArray = std::vector<TSlideDrawInfo>;

class TTimeLineLayerSlides : public TTimeLineLayer {
public:
  TTimeLineLayerSlides(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerSlides"); }

  TColor32 ColorTextTransitionNormal = Color32(140, 140, 140);
  TColor32 ColorTextTransitionDown = Color32(40, 40, 40);
  TColor32 ColorBorderFrame = Color32(22, 22, 22);
  TStretchDrawerEx FrameDrawer;
  TStretchDrawerEx TransitionDrawer;
  TStretchDrawerEx ArrowFrameDrawer;
  TStretchDrawerEx TrackDrawer;
  TBitmap32* SeparatorBitmap = nullptr;       // not owned
  TBitmap32* SeparatorMoveBitmap = nullptr;   // not owned
  TBitmap32* MaskForMovingPreview = nullptr;  // not owned
  TBitmap32* MultiForMovingPreview = nullptr; // not owned
  TBitmap32* SoundMarkerBitmap = nullptr;     // not owned
  TColor32 ColorTrackWaveNormal = 0xFF141414;
  TColor32 ColorTrackWaveMove = 0xFF141414;
  TColor32 ColorTrackWaveDown = 0xFF367FA3;
  TColor32 ColorTrackWaveMute = 0xFFE3E3E3;

  bool IsMoving = false;
  bool MDown = false;
  int32_t FLastShiftIndex = -1;        // anchor of a Shift-range selection
  int32_t FSlideIndexMouseMoved = -1;  // the clip under the pointer, for the leave event
  int32_t EditorIndexSlide = -1;       // the clip whose transition the inline editor edits

  TFrameList* Slides() const;
  const TSlideDrawInfoDynArray& SlidesVisible() const { return VisibleSlides; }
  void UpdateVisibleSlides() {}
  // The drawn entry of a clip in content pixels; Index -1 while the lane draws no clips.
  TSlideDrawInfo GetSlideDrawInfo(int32_t) const { return {}; }
  // The place in the drawn clips where a dragged clip would drop; -1 while none.
  int32_t GetIndexSlideForMovingPos() const { return -1; }
  void PrepareMovingPicture() {}
  void ResetLastHitTestInfo() {}

private:
  TSlideDrawInfoDynArray VisibleSlides;
};
