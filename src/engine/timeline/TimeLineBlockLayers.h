// The overlay-layer and video-layer lanes of the timeline view: the layer tracks of one TlayersList
// on their levels, one row per level (35 pixels for overlay layers, 74 for video layers). Tracks of
// one level never overlap in time. The overlay lane draws its bars (frame, preview or text picture,
// title, icon buttons, links), hit-tests the pointer and lets the user select a bar, trim either end
// (300 ms at least), move it in time and across levels with the magnet, and drop it with a marker
// and a drag picture. Every gesture that changes the list raises the control's opening event first
// (OnBeforeChangeLayers, at most once) and its closing event at the release.
//
// The video-layer lane (TimeLineBlockVideoLayers.h) descends from the overlay lane: the row height,
// the drop thresholds, the magnet's lane order, the drag mode, the events, the per-bar hit test, the
// trim limits and the volume-envelope presses are per-class values and virtuals it overrides.
#pragma once

#include <memory>
#include <vector>

#include "engine/timeline/TimeLineBlock.h"
#include "platform/raster/Picture.h"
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
  virtual void GetLayerFromPos(const TPoint& ClientPos, int32_t& IndexLayer, int64_t& Timelayer) const;

  const std::vector<TLayerDrawInfo>& VisibleLayers() const { return FVisibleLayers; }
  // Rebuilds the drawn bars from the list, the zoom and the scroll position; bars far left of the
  // view are left out, none on the right.
  virtual void UpdateVisibleLayers();

  // What lies at a screen point: VisibleIndex -1 tests every drawn bar, a valid index that bar only.
  THitTestInfoLayer HitTestLayerAtPos(int32_t X, int32_t Y, int32_t VisibleIndex) const;
  // The same at a client point.
  THitTestInfoLayer HitTestClient(const TPoint& Client, int32_t VisibleIndex) const;
  // The drawn bar whose rectangle holds the client point (edges included) and whose track exists;
  // null when none.
  const TLayerDrawInfo* EntryAt(const TPoint& ClientPos) const;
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
  // The other layer lane of the block (the overlay lane for the video lane and back).
  TTimeLineLayerLayers* OtherLayerLane() const;

  // The per-bar hit test of a client point inside the lane's checks; the base tests the cut
  // handles, the icon buttons and the body.
  virtual THitTestInfoLayer EntryHit(int32_t VisibleIndex, const TPoint& P) const;
  // Handles, icon cells and body of a drawn bar with the given handle width and the right edge of
  // the first icon cell.
  THitTestInfoLayer BarHit(int32_t VisibleIndex, const TPoint& P, int32_t HandleWidth, int32_t IconRight) const;
  // Whether a bar's hit ends the search over all drawn bars.
  virtual bool HitEndsSearch(const THitTestInfoLayer& Hit) const { return Hit.IsLayer || Hit.IsCut(); }
  // No hit at all while this holds (the clip lane is selected).
  virtual bool HitsBlocked() const;
  // Press hooks: the limits of a trim of T's left or right end (FCutBegin, FMinCut, FMaxCut);
  // what a press on a body or a handle notes of T; a press on the volume envelope (true when it
  // was one and has been handled).
  virtual void CutLimits(const TLayerTrack& T, bool Left);
  virtual void NotePress(TLayerTrack&) {}
  virtual bool PressEnvelope(const THitTestInfoLayer&, bool /*Double*/, TMouseButton, int32_t /*X*/, int32_t /*Y*/) {
    return false;
  }
  // The magnet's lanes while a bar or an edge moves, and whether a found border engages a trim
  // (NewBorder: it differs from the border in use).
  virtual bool MagnetAllLanes(bool Cut) const { return !(Cut && FLastHitTestInfo.IsRigthCut); }
  virtual bool MagnetWithinCut(bool NewBorder) const;
  // The end of a bar drag at the release: the base drops the bar when the release lies over the
  // control and raises the closing event.
  virtual void FinishDrag(int32_t X);
  // Puts the drawn state back after a gesture: no moving mode, no pressed bar, magnet free.
  void EndGesture();
  // While a clip (ClipMode) or a new item (NewMode) is dragged toward the lane over its rows (and
  // the clip track has clips), the lane is filled with the selected background.
  void FillDropTarget(TBitmap32& Buffer, TMovingMode ClipMode, TMovingMode NewMode);
  // The drawn bars (the dragged one only in the drag window), the cut arrows and the empty hint.
  void PaintBars(TBitmap32& Buffer);
  // Draws the insertion marker centred on X over Y1 .. Y2, or (CentreInRow) centred in the first
  // row height less 3 pixels from Y1.
  void DrawMovingMarker(TBitmap32& Buffer, int32_t X, int32_t Y1, int32_t Y2, bool CentreInRow);
  // Draws Text centred over the lane as the empty-lane hint, shortened with "..." to fit; answers
  // the text's rectangle (empty when nothing is drawn).
  TRect PaintHintText(TBitmap32& Buffer, const QString& Text);
  // Draws the visible icon buttons of T (0 .. 10 without mute) leftwards from the cell right edge
  // FirstRight at Top, 18 pixels apart, a new row 17 pixels lower when the next cell's left would
  // fall below RowLimit; the button under the pointer tinted.
  void PaintIconButtons(TBitmap32& Buffer, const TLayerTrack& T, int32_t FirstRight, int32_t Top, int32_t RowLimit,
                        const THitTestInfoLayer& Hover);
  // A bar's title in font size 9, its colour and outline by State (0 normal, 1 hot, 2 selected),
  // at X and vertically centred in the Band pixels from Top.
  void PaintBarTitle(TBitmap32& Buffer, const QString& Text, int32_t X, int32_t Top, int32_t Band, uint8_t State);
  // Draws the row frame of the drawn entry VisibleIndex over Frame and answers its state: 2 selected,
  // 1 under the pointer while no button is held, else 0; Hover receives the hit under the pointer.
  uint8_t PaintRowFrame(int32_t VisibleIndex, bool Selected, TBitmap32& Buffer, const TRect& Frame,
                        THitTestInfoLayer& Hover);
  // One 16 x 16 icon cell: the background under it, the picture stretched in, tinted red when hot.
  static void PaintIconCell(TBitmap32& Buffer, const TRect& Cell, const TPicture& Picture, bool Hot);
  int32_t PressedIndex() const;
  TPoint ToScreen(int32_t X, int32_t Y) const;
  TPoint ToClient(const TPoint& Screen) const;
  // The gesture's opening event, once; false when the host removed the pressed track in it.
  bool BeginChange();

  std::vector<TLayerDrawInfo> FVisibleLayers;
  THitTestInfoLayer FLastHitTestInfo;
  int32_t FRowHeight = 35;
  double FDropLevelThreshold = 18.5;
  int32_t FDropTargetDy = 17;

  TLayerTrack* FPressedTrack = nullptr;  // looked up again after every host event
  TRect FPressRect;                      // the pressed bar's drawn rectangle at the press
  bool FChangeOpened = false;

private:
  void MagnetStep(int64_t X, bool Cut);
  void DragCut(int32_t X, int32_t Y, const TPoint& Screen);
  void DragBar(int32_t X, int32_t Y, const TPoint& Screen);
  void LevelsAfterCut();

  std::unique_ptr<TBitmap32> BitmapCenterTmp;  // the insertion marker at the current height
};

// The video-layer lane descends from this one; its class lives in its own file.
#include "engine/timeline/TimeLineBlockVideoLayers.h"
