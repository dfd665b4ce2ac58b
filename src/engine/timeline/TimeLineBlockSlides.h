// The clip lane of the timeline view: the clips of the control's FrameList side by side, each a box
// as long as its playing time at the current zoom, the transition between two clips a tile on their
// common border. The lane lays the visible clips out in pixels (SlidesVisible, which every other
// operation reads), maps pixels to clips and times, finds clip borders for the other lanes' magnet,
// knows what lies under the pointer and draws boxes, thumbnails, names, icons, transition tiles,
// waveforms and volume envelopes.
//
// Drawn lengths: clip i covers Duration / speed - (previous EffectDuration) / 2 - (own EffectDuration)
// / 2 ms (real halves; the first clip has no previous half, the last no own half, a single clip
// neither); positions are single-precision sums of those lengths at 2 x Scale pixels a second.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/timeline/TimeLineBlock.h"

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
using PSlideDrawInfo = TSlideDrawInfo*;

// What lies under a point of the clip lane.
struct THitTestInfoSlide {
  bool IsSlide = false;
  bool IsTransition = false;
  bool IsSeparatorLeft = false;
  bool IsSeparatorRight = false;
  int32_t SlideIndex = -1;
  int32_t TransitionSlideIndex = -1;
  int32_t VisibleIndex = -1;
  TPoint DxDy;
  TCursor Cursor = crNone;  // -1: the default cursor
  bool IsSoundMarker = false;
  bool IsSoundLine = false;
  bool IsSoundBlock = false;
  int32_t SoundMarkerIndex = -1;
  int32_t SMLeftIndex = -1;
  int32_t SMRightIndex = -1;
  TBtnEffect IsBtnEffect = btnNone;

  // The cursor to show: -1 is the default cursor.
  TCursor ShownCursor() const { return Cursor == crNone ? crDefault : Cursor; }
  bool IsSeparator() const { return IsSeparatorLeft || IsSeparatorRight; }
  friend bool operator==(const THitTestInfoSlide&, const THitTestInfoSlide&) = default;
};

class TTimeLineLayerSlides : public TTimeLineLayer {
public:
  TTimeLineLayerSlides(TTimeLineBlock* AParent, int32_t ATop);
  ~TTimeLineLayerSlides() override;
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerSlides"); }

  TColor32 ColorTextTransitionNormal = Color32(140, 140, 140);
  TColor32 ColorTextTransitionDown = Color32(40, 40, 40);
  TColor32 ColorBorderFrame = Color32(22, 22, 22);
  TStretchDrawerEx FrameDrawer;
  TStretchDrawerEx TransitionDrawer;
  TStretchDrawerEx ArrowFrameDrawer;
  TBitmap32* SeparatorBitmap = nullptr;       // not owned
  TBitmap32* SeparatorMoveBitmap = nullptr;   // not owned
  TBitmap32* MaskForMovingPreview = nullptr;  // not owned
  TBitmap32* MultiForMovingPreview = nullptr; // not owned
  bool SingleImagePreview = true;
  TStretchDrawerEx TrackDrawer;
  TColor32 ColorTrackWaveNormal = 0xFF141414;
  TColor32 ColorTrackWaveMove = 0xFF141414;
  TColor32 ColorTrackWaveDown = 0xFF367FA3;
  TColor32 ColorTrackWaveMute = 0xFFE3E3E3;
  TColor32 ColorBorderTextNormal = 0;
  TColor32 ColorBorderTextMove = 0;
  TColor32 ColorBorderTextDown = 0;
  int32_t FLastHScrollPosition = 0;
  bool MDown = false;
  int32_t FSlideIndexMouseMoved = -1;  // the clip under the pointer, for the leave event
  // The overlay and video layer tracks linked to the clip being trimmed, by ID: a track is looked
  // up when used, so a rebuilt lane or a removed track never marks another one.
  std::vector<int64_t> FLinkLayerIDs;
  std::vector<int64_t> FLinkVideoLayerIDs;
  TColor32 ColorSoundLineNormal = Color32(75, 83, 113);
  TColor32 ColorSoundLineMove = Color32(95, 103, 133);
  TColor32 ColorSoundLineDown = Color32(55, 63, 93);
  std::unique_ptr<TBitmap32> BitmapCenterTmp;  // created on first use
  const TVolumeMapControl* VolumeControlMain = nullptr;  // not owned
  TBitmap32* SoundMarkerBitmap = nullptr;                 // not owned
  bool IsMoving = false;
  bool FMovingSlidesFound = false;
  int32_t FLastShiftIndex = -1;  // anchor of a Shift-range selection
  TPoint FLastMouseDown;
  TPoint FLastMouseMove;
  int32_t FBeginDurationSlide = 0;
  int32_t FBeginCutLeftSlide = 0;
  int32_t FBeginCutRightSlide = 0;
  int32_t FBeginCutWidthSlide = 0;
  int32_t FMinDurationSlide = 0;
  bool FFirstMouseMove = false;
  int64_t FSoundMarkerVolumeBegin = 0;
  int64_t FSoundMarkerLeftVolumeBegin = 0;
  int64_t FSoundMarkerRightVolumeBegin = 0;
  int64_t FSoundMarkerTimeBegin = 0;
  int64_t FSoundMarkerTimeLeft = 0;
  int64_t FSoundMarkerTimeRight = 0;
  int32_t FLastSoundMarkerIndex = -1;
  int32_t FLastSoundMarkerSlide = -1;
  bool HintPointVolumeShow = true;
  int32_t EditorIndexSlide = -1;  // the clip whose transition length the inline editor edits

  TFrameList* Slides() const;
  const TSlideDrawInfoDynArray& SlidesVisible() const { return VisibleSlides; }
  // Rebuilds SlidesVisible from the clips, the zoom and the scroll position.
  void UpdateVisibleSlides();
  // The entry of clip Index in content pixels (no scroll, no header); an Index past the end is the
  // last clip, a negative one the first; with no clips Index -1 and empty rectangles.
  TSlideDrawInfo GetSlideDrawInfo(int32_t Index);
  // The first drawn entry; null when none is drawn.
  PSlideDrawInfo GetFirstVisibleSlides();
  // The start of clip FrameIndex in ms: the real sum of Duration / speed - EffectDuration over the
  // clips before it, truncated once; past the end the sum over all clips.
  int64_t GetDurationToFrame(int32_t FrameIndex) const;
  // The clip under a client x and the time in its source; -1 and 0 when no drawn clip lies there.
  void GetSlideFromPos(const TPoint& ClientPos, int32_t& IndexSlide, int64_t& TimeSlide) const;
  // The nearest clip edge within 14 pixels of the client x CurPosition, skipping clip CurIndexLayer:
  // its client x, and its time in BorderTime; -1 and -1 when none.
  int32_t FindNearBorderPosition(int64_t CurPosition, int32_t CurIndexLayer, int64_t& BorderTime) const;
  int32_t GetWidth() override;
  void Paint(TBitmap32& Buffer) override;

  // What lies at a screen point: VisibleIndex -1 tests every drawn clip, a valid index that entry
  // only, any other index nothing.
  THitTestInfoSlide HitTestSlideAtPos(int32_t X, int32_t Y, int32_t VisibleIndex) const;
  // The first drawn entry whose own test at the screen point reports its box, its transition or a
  // trim handle; the empty result otherwise.
  THitTestInfoSlide HitTestInfoAtPos(int32_t X, int32_t Y) const;
  // The same tests at a client point.
  THitTestInfoSlide HitTestClient(const TPoint& Client, int32_t VisibleIndex) const;
  // The hit test taken at the last mouse-down.
  const THitTestInfoSlide& LastHitTestInfo() const { return FLastHitTestInfo; }
  void ResetLastHitTestInfo() { FLastHitTestInfo = THitTestInfoSlide(); }

  // Opens the control's inline editor over the transition tile of drawn clip IndexSlide; nothing
  // for a clip that is not drawn.
  void ShowEditor(int32_t IndexSlide);

  // Press, drag and release: selecting clips, trimming either edge, dragging volume points and the
  // volume line, adding points by double click. X and Y are client pixels of the control.
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  // Where the item dragged at the view block's MovingPos would land: a drawn entry, the number of
  // drawn entries for after the last one, or -1.
  int32_t GetIndexSlideForMovingPos() const;
  // The drop marker of a drag over the lane: between the clips where the item would land, or on the
  // video-layer lane where dragged video clips would become an overlay video.
  void PaintMovingMarker(TBitmap32& Buffer);
  // Draws the picture of the drag window for the pressed clip (with the layers linked to it, or the
  // several-clips picture) and sets the view block's grab point inside it.
  void PrepareMovingPicture();

protected:
  THitTestInfoSlide FLastHitTestInfo;

private:
  struct TBoxLayout;
  // The playing length in ms of clip I drawn between its neighbours' transition halves.
  double DrawnLengthMs(const TFrameList& Frames, int32_t I) const;
  // The speed lengths are divided by: a Speed of 0 is first set to 1 on the clip.
  double ReadSpeed(TFrame& Frame) const;
  // The drawn volume points of a clip over the strip Area, into Out.
  void MarkersOf(int32_t Index, const TFrame& Frame, const TRect& Area, int32_t BoxLeft, int32_t BoxRight,
                 TArraySoundMarkerInfo& Out) const;
  TBoxLayout LayoutBox(int32_t VisibleIndex, const TRect& R, const TRect& C) const;
  THitTestInfoSlide EntrySteps(int32_t VisibleIndex, int32_t X, int32_t Y) const;
  THitTestInfoSlide EntryHit(int32_t VisibleIndex, int32_t X, int32_t Y) const;
  // The clip rectangle the drawing works in, also used by the hit test of the icons.
  TRect ContentClip(int32_t BufferWidth, int32_t BufferHeight) const;
  TBitmap32* IconBitmap(int32_t Index) const;
  void PaintSlide(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& R, bool& SeparatorPending, bool ClampLeft);
  void PaintTransition(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& R, bool MultiSelect);
  void PaintAddSlidesHint(TBitmap32& Buffer);
  // PaintSlide of drawn entry VisibleIndex into a picture at R, every position of the entry moved with it.
  void PaintSlideInto(int32_t VisibleIndex, TBitmap32& Picture, const TRect& R);
  // Draws a picture centred on x at Top, the buffer's clip opened to the whole buffer; nothing left of
  // the header column.
  void DrawMarkerAt(TBitmap32& Buffer, const TBitmap32& Marker, int32_t X, int32_t Top);
  // The part of the timeline whose layers travel with clip Index: [S, E) in ms.
  void LinkSpan(int32_t Index, int64_t& S, int64_t& E) const;

  // The mouse editing (TimeLineSlidesMouse.cpp).
  int32_t PressedIndex() const;
  void TakeBeginValues(int32_t Index, int32_t VisibleIndex);
  void PressSelect(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PressTrim(int32_t X, int32_t Y);
  void PressVolumePoint();
  void PressVolumeLine(int32_t X);
  void PressDouble(TMouseButton Button, int32_t X, int32_t Y);
  bool AutoScroll(int32_t X, int32_t Y);
  TPoint CorrectedScreen(int32_t X, int32_t Y) const;
  bool FirstMovement(const TPoint& D);
  void DragVolumePoint(int32_t X, int32_t Y);
  void DragVolumeLine(int32_t X, int32_t Y);
  void DragTrim(int32_t X, int32_t Y);
  void Hover(int32_t X, int32_t Y);
  void FollowMove(int32_t X, int32_t Y);
  void Drop();
  void ShowLengthHint(int32_t Index, bool Right, int64_t Ms);
  void ListLinkedLayers(int32_t Index);
  void MarkLinkedLayers(bool ShortenedLeft, bool ShortenedRight, bool Left, int64_t T);
  int32_t VisibleIndexOf(int32_t Index) const;
  // Shows the volume at the pointer; Kind 0 a point, 1 the line.
  void ShowVolumeHint(int64_t Volume, int32_t Kind);
  // The volume of the pressed line at a client x, interpolated between its drawn points.
  int64_t LineVolumeAt(int32_t ClientX) const;
  TFrame* FPressedFrame = nullptr;
  bool FPressedWasSelected = false;  // the clip of the press, looked up again after each event

  TSlideDrawInfoDynArray VisibleSlides;
  // The control's icons as bitmaps, made on first use in a paint and dropped after it.
  mutable std::array<std::unique_ptr<TBitmap32>, IconCount> FIconCache;
};
