// The overlay-layer and video-layer lanes of the timeline view: the layer tracks of one TlayersList
// on their levels, one row per level (35 pixels for overlay layers, 74 for video layers). Tracks of
// one level never overlap in time. The overlay lane draws its bars (frame, preview or text picture,
// title, icon buttons, links), hit-tests the pointer and lets the user select a bar, trim either end
// (300 ms at least), move it in time and across levels with the magnet, and drop it with a marker
// and a drag picture. Every gesture that changes the list raises the control's opening event first
// (OnBeforeChangeLayers, at most once) and its closing event at the release.
//
// The video-layer lane descends from the overlay lane: the row height, the drop thresholds, the
// magnet's lane order, the drag mode and the events are per-class values and virtuals it overrides.
#pragma once

#include <memory>
#include <vector>

#include "Units/timeline/TimeLineBlock.h"
#include "platform/widgets/InputTypes.h"

// A drawn layer track.
struct TLayerDrawInfo {
  int32_t Index = -1;  // the track's index in the list
  TRect Rect;          // client pixels: left and right from the times, top and bottom from the level row
  int64_t TrackTimeBegin = 0;
  bool FromRigth = false;
  TArraySoundMarkerInfo SoundMarkers;
  std::vector<TPoint> VolumeLinePoints;
};

// What lies under a point of a layer lane.
struct THitTestInfoLayer {
  bool IsLayer = false;
  bool IsLeftCut = false;
  bool IsRigthCut = false;
  int32_t LayerIndex = -1;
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
  int32_t Level = -1;
  int32_t MaxLevel = -1;

  TCursor ShownCursor() const { return Cursor == crNone ? crDefault : Cursor; }
  bool IsCut() const { return IsLeftCut || IsRigthCut; }
  friend bool operator==(const THitTestInfoLayer&, const THitTestInfoLayer&) = default;
};

class TTimeLineLayerLayers : public TTimeLineLayer {
public:
  TTimeLineLayerLayers(TTimeLineBlock* AParent, int32_t ATop);
  ~TTimeLineLayerLayers() override;
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerLayers"); }

  TlayersList* Layers = nullptr;  // not owned
  TStretchDrawerEx TrackDrawer;
  TStretchDrawer SeparatorMoveDrawer;
  TBitmap32* ArrowLeft = nullptr;   // not owned
  TBitmap32* ArrowRight = nullptr;  // not owned
  TBitmap32* BitmapText = nullptr;  // not owned; drawn for bars without a preview
  int32_t FLastHScrollPosition = 0;
  bool IsMoving = false;
  TColor32 ColorBorderTextNormal = 0;
  TColor32 ColorBorderTextMove = 0;
  TColor32 ColorBorderTextDown = 0;
  TPoint LastMouseDown{-1, 0};  // screen position of the last press
  TPoint FLastMouseMove;        // screen position of the last move
  bool FMovingLayersFound = false;
  int64_t FCutBegin = 0;
  int64_t FMinCut = 0;
  int64_t FMaxCut = -1;  // -1: no upper bound
  int32_t FCutIndex = -1;
  TRect FCutRect;
  bool FFirstMouseMove = false;

  // Per-class geometry: the height of one level's row, the vertical offset a drop needs to change
  // levels, and the offset from the drag picture's top to the row a drop target is looked up in.
  int32_t RowHeight() const { return FRowHeight; }
  double DropLevelThreshold() const { return FDropLevelThreshold; }
  int32_t DropTargetDy() const { return FDropTargetDy; }

  // Round(all time / 1000 x 2 x Scale) + 130; the base lane's width without tracks.
  int32_t GetWidth() override;
  // The highest level of the list; 0 when it is empty; a damaged huge level counts as the last
  // level whose row still lies within 2^29 pixels.
  int32_t GetMaxLevel() const;
  // (GetMaxLevel + 1) rows, saturated.
  int32_t LevelsHeight() const;
  // A track's rectangle in content pixels over the whole lane; Index clamped to the last track;
  // Index -1 and an empty rectangle without tracks.
  TLayerDrawInfo GetLayerDrawInfo(int32_t Index) const;
  // The first track holding the layer engine's object Layer, or null / -1.
  TLayerTrack* FindLayerTrack(const void* Layer) const;
  int32_t FindLayerTrackIndex(const void* Layer) const;
  // The first track with that ID, or null.
  TLayerTrack* FindLayerTrackByID(int64_t ID) const;
  // How many tracks lie on Level.
  int32_t GetLayerCountToLevel(int32_t Level) const;
  // The first drawn bar whose rectangle holds the client point (edges included): its track index
  // and the time under the point; -1 and 0 when none. A bar drawn 0 pixels wide gives its start.
  void GetLayerFromPos(const TPoint& ClientPos, int32_t& IndexLayer, int64_t& Timelayer) const;

  const std::vector<TLayerDrawInfo>& VisibleLayers() const { return FVisibleLayers; }
  // Rebuilds the drawn bars from the list, the zoom and the scroll position; bars far left of the
  // view are left out, none on the right.
  virtual void UpdateVisibleLayers();

  // What lies at a screen point: VisibleIndex -1 tests every drawn bar, a valid index that bar only.
  THitTestInfoLayer HitTestLayerAtPos(int32_t X, int32_t Y, int32_t VisibleIndex) const;
  // The same at a client point.
  THitTestInfoLayer HitTestClient(const TPoint& Client, int32_t VisibleIndex) const;
  const THitTestInfoLayer& LastHitTestInfo() const { return FLastHitTestInfo; }
  void ResetLastHitTestInfo() { FLastHitTestInfo = THitTestInfoLayer(); }

  // The drawn bar whose right edge lies within 5 pixels of the dragged picture's left (Index, its
  // rectangle, FromRigth); Index -1 when none.
  virtual TTrackMovingInfo GetIndexLayerForMovingPos() const;
  // The nearest bar edge within 14 pixels of the client x CurPosition, skipping track
  // CurIndexLayer: its x and, in BorderTime, its time; -1 and -1 when none. Later ties win.
  int32_t FindNearBorderPosition(int64_t CurPosition, int32_t CurIndexLayer, int64_t& BorderTime) const;

  void Paint(TBitmap32& Buffer) override;
  virtual void PaintMovingMarker(TBitmap32& Buffer);
  virtual void PaintEmptyHint(TBitmap32& Buffer);
  virtual void PaintLayer(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect, bool ClipLeft);
  virtual void PaintLayerLink(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect, bool ClipLeft);
  virtual void PaintLinks(TBitmap32& Buffer);
  void PaintCutArrows(TBitmap32& Buffer);
  // Draws the pressed bar into the drag window's picture, its cut-off sides faded.
  virtual void PrepareMovingPicture();

  // Press, drag and release: selecting, trimming either end, moving a bar in time and across
  // levels. X and Y are client pixels of the control.
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // Places the dragged bar at the drop position; the list is left as it was when anything fails.
  virtual void DropMovingLayer();

  // Moves every track on StartLevel (OnlyStartLevel) or on it and below, starting after TimeMore
  // (any start for TimeMore < 0), one level down; then the lane's height follows the levels.
  virtual void LayersIncLevel(int32_t StartLevel, bool OnlyStartLevel, int64_t TimeMore);
  // Closes level DelLevel: every track on it and below (level above 0) moves one level up; with
  // BreakExistLayersToLevel nothing happens while a track lies on DelLevel. The height follows.
  virtual void LayersDelLevel(int32_t DelLevel, bool BreakExistLayersToLevel);

protected:
  // The control's events for this lane; the video-layer lane raises its own.
  virtual void DoBeforeChange();
  virtual void DoChange();
  virtual void DoDblClick(int32_t LayerIndex);
  virtual void DoAddClick();
  virtual TMovingMode OwnMovingMode() const { return mmLayer; }
  // The magnet's search at the client x: this lane first, then (AllLanes) the video-layer lane and
  // the clip lane; the border's x or -1, its time in BorderTime.
  virtual int32_t MagnetSearch(int64_t X, int32_t SkipIndex, bool AllLanes, int64_t& BorderTime) const;
  // Sets the height to the levels' rows when it differs and lays the bars out again.
  void FitHeightToLevels();

  std::vector<TLayerDrawInfo> FVisibleLayers;
  THitTestInfoLayer FLastHitTestInfo;
  int32_t FRowHeight = 35;
  double FDropLevelThreshold = 18.5;
  int32_t FDropTargetDy = 17;

private:
  THitTestInfoLayer EntryHit(int32_t VisibleIndex, const TPoint& P) const;
  int32_t PressedIndex() const;
  bool BeginChange();
  void MagnetStep(int64_t X, bool Cut);
  bool MagnetWithinCut() const;
  void DragCut(int32_t X, int32_t Y, const TPoint& Screen);
  void DragBar(int32_t X, int32_t Y, const TPoint& Screen);
  void LevelsAfterCut();
  void EndGesture();
  TPoint ToScreen(int32_t X, int32_t Y) const;
  TPoint ToClient(const TPoint& Screen) const;

  std::unique_ptr<TBitmap32> BitmapCenterTmp;  // the insertion marker at the current height
  TLayerTrack* FPressedTrack = nullptr;  // looked up again after every host event
  TRect FPressRect;                      // the pressed bar's drawn rectangle at the press
  bool FChangeOpened = false;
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

  // Video layers are not drawn or edited yet: the drawn list stays empty and the lane shows its
  // background only.
  void UpdateVisibleLayers() override { FVisibleLayers.clear(); }
  void Paint(TBitmap32& Buffer) override { TTimeLineLayer::Paint(Buffer); }
  void PaintMovingMarker(TBitmap32&) override {}
  void PaintLinks(TBitmap32&) override {}
  void PrepareMovingPicture() override {}
  void MouseDown(TMouseButton, TShiftState, int32_t, int32_t) override {}
  void MouseMove(TShiftState, int32_t, int32_t) override {}
  void MouseUp(TMouseButton, TShiftState, int32_t, int32_t) override {}

protected:
  TMovingMode OwnMovingMode() const override { return mmVideoLayer; }
};
