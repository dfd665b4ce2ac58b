// The music and voice lanes of the timeline view: one TTrackList each, the pieces laid end to end,
// each after its own silence. A lane lays out the pieces near the view, draws them (frame, waveform,
// title, volume line and points, trim arrows), the marked interval and the empty-lane hint, knows
// what lies under the pointer, and edits its list with the mouse: selecting, trimming either end,
// dragging a piece within the lane or to the other track lane (with the magnet), dragging volume
// points and the volume line, adding a point by double click.
//
// A gesture raises the control's OnBeforeChangeTracks once, before its first change (a drag only at
// a drop that changes the list), and OnChangeTracks when it ends. The pressed piece is followed by
// its address: a host that removes it in an event ends the gesture without further changes. A drop
// is one step: when an event handler throws, both lists are put back as they were.
#pragma once

#include <memory>
#include <vector>

#include "engine/timeline/TimeLineBlock.h"

class TVolumeMapControl;

// What lies under a point of a track lane.
struct THitTestInfoTrack {
  bool IsTrack = false;
  bool IsLeftCut = false;
  bool IsRigthCut = false;
  bool IsSoundMarker = false;
  bool IsSoundLine = false;
  int32_t TrackIndex = -1;    // index in the list
  int32_t VisibleIndex = -1;  // index among the drawn pieces
  int32_t SoundMarkerIndex = -1;
  int32_t SMLeftIndex = -1;
  int32_t SMRightIndex = -1;
  TPoint DxDy;
  TCursor Cursor = crNone;  // -1: the default cursor

  bool AnyFlag() const { return IsTrack || IsLeftCut || IsRigthCut || IsSoundMarker || IsSoundLine; }
  TCursor ShownCursor() const { return Cursor == crNone ? crDefault : Cursor; }
  friend bool operator==(const THitTestInfoTrack&, const THitTestInfoTrack&) = default;
};

// A time interval marked on a track lane; the end follows the cursor time while a recording runs.
struct TSelectInterval {
  bool isSelect = false;
  bool isRecWorking = false;
  int64_t TimeBgn = 0;
  int64_t TimeEnd = 0;
  TColor32 PenColor = 0;
  TColor32 BrushColor = 0;
  friend bool operator==(const TSelectInterval&, const TSelectInterval&) = default;
};

class TTimeLineLayerTracks : public TTimeLineLayer {
public:
  TTimeLineLayerTracks(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerTracks"); }

  TTrackList* Tracks = nullptr;                          // not owned
  const TVolumeMapControl* VolumeControlMain = nullptr;  // not owned
  TStretchDrawerEx TrackDrawer;
  TStretchDrawer SeparatorMoveDrawer;
  TBitmap32* ArrowLeft = nullptr;          // not owned
  TBitmap32* ArrowRight = nullptr;         // not owned
  TBitmap32* SoundMarkerBitmap = nullptr;  // not owned
  TColor32 ColorTrackWaveNormal = 0xFF141414;
  TColor32 ColorTrackWaveMove = 0xFF141414;
  TColor32 ColorTrackWaveDown = 0xFF367FA3;
  TColor32 ColorTrackWaveMute = 0xFFE3E3E3;
  TColor32 ColorBorderTextNormal = 0;
  TColor32 ColorBorderTextMove = 0;
  TColor32 ColorBorderTextDown = 0;
  TColor32 ColorSoundLineNormal = 0xFF4B5371;
  TColor32 ColorSoundLineMove = 0xFF5F6785;
  TColor32 ColorSoundLineDown = 0xFF373F5D;
  bool IsMoving = false;
  TPoint LastMouseDown{-1, -1};  // screen
  int32_t LastSoundMarkerIndex = -1;
  int32_t LastSoundMarkerTrack = -1;
  bool HintPointVolumeShow = true;
  // Hides the drop marker of this lane (the pointer is over the other one).
  bool DisablePaintSeparator = false;
  int32_t FTrackIndexMouseMoved = -1;  // the piece under the pointer, for the leave event

  bool TracksMute() const { return FTracksMute; }
  // A change invalidates the control.
  void SetTracksMute(bool Value);
  const TSelectInterval& SelectInterval() const { return FSelectInterval; }
  // A different interval repaints the control.
  void SetSelectInterval(const TSelectInterval& Value);
  const THitTestInfoTrack& LastHitTestInfo() const { return FLastHitTestInfo; }
  void ResetLastHitTestInfo() { FLastHitTestInfo = THitTestInfoTrack(); }
  void ClearLastSoundMarkerInfo() {
    LastSoundMarkerIndex = -1;
    LastSoundMarkerTrack = -1;
  }
  // The other track lane of the block; null without one.
  TTimeLineLayerTracks* OtherLane() const;

  // Round(all time with silences / 1000 x 2 x Scale) + 130; 0 without pieces.
  int32_t GetWidth() override;
  // The start of piece TrackIndex: the silences of pieces 0 .. min(TrackIndex, Count - 1) plus the
  // cut lengths of the pieces before it; 0 for an empty list.
  int64_t GetDurationToTrack(int32_t TrackIndex) const;
  // A piece's rectangle in content pixels (no scroll, no header), the lane's height; Index -1 and an
  // empty rectangle for a negative index or no pieces.
  TTrackDrawInfo GetTrackDrawInfo(int32_t Index) const;

  // Rebuilds the drawn pieces: those from about two of their own widths left of the view to the
  // first one beyond its right edge, with their volume points.
  void UpdateVisibleTracks();
  const std::vector<TTrackDrawInfo>& VisibleTracks() const { return FVisibleTracks; }
  // The drawn index of piece Index; -1 when it is not drawn.
  int32_t VisibleIndexOfTrack(int32_t Index) const;

  // The drop target for the block's MovingPos during a piece drag; the grabbed entry is skipped
  // unless IgnoreVisibleIndex.
  TTrackMovingInfo GetIndexTrackForMovingPos(bool IgnoreVisibleIndex) const;
  // The drop target for a client point (files dropped from outside).
  TTrackMovingInfo GetIndexTrackForPointPos(const TPoint& PointPos, bool IgnoreVisibleIndex) const;
  // The first drawn piece spanning ClientPos.X (edges included) and the source time there; -1 and 0
  // when none. A piece drawn 0 pixels wide gives its CutBegin.
  void GetTrackFromPos(const TPoint& ClientPos, int32_t& IndexTrack, int64_t& TimeTrack) const;
  // The nearest piece edge within 14 pixels of the client x CurPosition over this lane (skipping
  // piece CurIndexLayer) and then the other track lane: its client x and its time in BorderTime; -1
  // and -1 when none. A later edge at the same distance wins.
  int32_t FindNearBorderPosition(int64_t CurPosition, int32_t CurIndexLayer, int64_t& BorderTime) const;
  // The drawn index under the drag window's top-left corner in the track lane it lies over; -1 when
  // the window is hidden or over no piece.
  int32_t GetIndexTrackUnderCurrent() const;

  // What lies at a screen point: VisibleIndex -1 tests every drawn piece, a valid index that entry
  // only (filling the indexes only for the body).
  THitTestInfoTrack HitTestTrackAtPos(int32_t X, int32_t Y, int32_t VisibleIndex) const;
  // The same at a client point.
  THitTestInfoTrack HitTestClient(const TPoint& P, int32_t VisibleIndex) const;

  // The lane background and the link marks.
  void PaintLinks(TBitmap32& Buffer);
  void Paint(TBitmap32& Buffer) override;
  // The drop marker of a running piece drag.
  void PaintMovingMarker(TBitmap32& Buffer);
  // Draws the grabbed piece into the drag window.
  void PrepareMovingPicture();

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
  void CalcSoundMarkers(TTrackDrawInfo& Info) const;
  // The marker scale: Round(Height / 100 x 80) - 4, at least 1.
  int32_t VolumeScale() const;
  THitTestInfoTrack EntryHit(int32_t VisibleIndex, const TPoint& P) const;
  void PaintTrack(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& R, bool ClampLeft);
  void PaintTitle(TBitmap32& Buffer, const TMusicTrack& Track, const TRect& R, uint8_t State);
  void PaintSelectInterval(TBitmap32& Buffer);
  void PaintCutArrows(TBitmap32& Buffer);
  void PaintEmptyHint(TBitmap32& Buffer);
  TPoint ToScreen(int32_t X, int32_t Y) const;
  void ShowVolumeHint(const QString& Text, const TPoint& Screen, int32_t Dy);
  int32_t MarkerHintOffset() const;
  QString LineHintText(int64_t Left, int64_t Right, int32_t ClientX) const;

  // The gesture's opening event, raised once; false when the pressed piece is gone afterwards.
  bool BeginChange();
  // Looks the pressed piece up again; false (and the gesture forgets it) when it is gone.
  bool PressedValid();
  void PressCutLimits(const TMusicTrack& T, int32_t Index);
  void DragMarker(int32_t Dx, int32_t Dy, int64_t Dt, const TPoint& Screen);
  void DragLine(int32_t Dy, int32_t ClientX, const TPoint& Screen);
  void DragCut(int64_t Dt);
  void DragTrack(int32_t X, int32_t Y, int32_t Dx, const TPoint& Screen);
  void Hover(int32_t X, int32_t Y);
  void DropMovingTrack();
  // Moves the pressed piece to Target's list; the piece leaves this list into Taken.
  void DropToOtherLane(TTimeLineLayerTracks& Target, std::unique_ptr<TMusicTrack>& Taken);

  std::vector<TTrackDrawInfo> FVisibleTracks;
  THitTestInfoTrack FLastHitTestInfo;
  TSelectInterval FSelectInterval;
  bool FTracksMute = false;
  TMusicTrack* FPressedTrack = nullptr;
  bool FOpened = false;  // the opening event of this gesture was raised
  int32_t FScrollAtPress = 0;
  TPoint FLastMouseMoveScreen{-1, -1};
  int64_t FCutBegin = 0, FMinCut = 0, FMaxCut = 0;
  int64_t FSilenceBegin = 0, FMinSilence = 0, FMaxSilence = 0;
  int32_t FCutIndex = -1;
  TRect FCutRect;
  int64_t FSoundMarkerVolumeBegin = 0, FSoundMarkerTimeBegin = 0, FSoundMarkerTimeLeft = 0, FSoundMarkerTimeRight = 0;
  int64_t FSoundMarkerLeftVolumeBegin = 0, FSoundMarkerRightVolumeBegin = 0;
  TPoint FDxDy;
};
