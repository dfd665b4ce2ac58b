// The video-layer lane of the timeline view: overlay videos (pictures in picture) on their levels,
// rows of 74 pixels, below the overlay-layer lane and above the clip lane. Each bar shows thumbnails,
// the file name, the waveform, the volume line with its points and a mute icon. A user moves a bar in
// time and across levels (the magnet looks in this lane, then the clip lane), trims either end
// within the used source (300 ms at least), drags volume points (18 pixels up are 100 %) and the
// volume line, adds a point by double click, and releases a bar over the clip lane to ask the host
// to turn it into a clip.
//
// Everything the overlay lane does in the same way (levels, drops with their exception safety and
// opening-event rule, the magnet steps, the drag picture) is its code, reached through its virtuals.
// Source cuts are microseconds (div 1000 truncating to ms); volume point times are ms of the source.
#pragma once

#include <cstdint>

#include "engine/timeline/TimeLineBlockLayers.h"

class TVolumeMapControl;

class TTimeLineLayerVideoLayers : public TTimeLineLayerLayers {
public:
  TTimeLineLayerVideoLayers(TTimeLineBlock* AParent, int32_t ATop);
  ~TTimeLineLayerVideoLayers() override;
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerVideoLayers"); }

  TColor32 ColorTrackWaveNormal = 0xFF141414;
  TColor32 ColorTrackWaveMove = 0xFF141414;
  TColor32 ColorTrackWaveDown = 0xFF367FA3;
  TColor32 ColorTrackWaveMute = 0xFFE3E3E3;
  TColor32 FColorSoundLineNormal = 0xFF4B5371;
  TColor32 FColorSoundLineMove = 0xFF5F6785;
  TColor32 FColorSoundLineDown = 0xFF373F5D;
  TColor32 FColorBorderPreview = 0xFF161616;
  // Only the first thumbnail of a bar is drawn.
  bool SingleImagePreview = true;
  TBitmap32* SoundMarkerBitmap = nullptr;  // not owned
  // The pressed bar's drawn width and its times at the press (body or handle).
  int64_t FBeginCutWidthLayer = 0;
  int64_t FBeginCutLeftLayer = 0;
  int64_t FBeginCutRightLayer = 0;
  int64_t FSoundMarkerVolumeBegin = 0;
  int64_t FSoundMarkerLeftVolumeBegin = 0;
  int64_t FSoundMarkerRightVolumeBegin = 0;
  int64_t FSoundMarkerTimeBegin = 0;  // ms of the source
  int64_t FSoundMarkerTimeLeft = 0;
  int64_t FSoundMarkerTimeRight = 0;
  // The point and the track of the last press on a volume point (the track also for a line press).
  int32_t FLastSoundMarkerIndex = -1;
  int32_t FLastSoundMarkerLayer = -1;
  // Draws an inner frame in the bar's state when the bar is wide enough.
  TStretchDrawerEx ArrowLayerDrawer;
  // The control's "new" icon after the empty-lane hint.
  bool IconNewVisible = false;
  const TVolumeMapControl* VolumeControlMain = nullptr;  // not owned
  bool HintPointVolumeShow = true;

  // The lane's drawn bars, each with its volume points in the 30 pixels at its row's bottom; bars
  // whose end lies before their start are left out.
  void UpdateVisibleLayers() override;
  // The drawn volume points of track Index for the band rectangle Rect; nothing outside the list.
  void CalcSoundMarkers(int32_t Index, const TRect& Rect, TArraySoundMarkerInfo& SoundMarkers) const;
  // The first drawn bar holding the client point: its track index and the source time (ms) under
  // the point; a bar drawn 0 pixels wide gives the source start.
  void GetLayerFromPos(const TPoint& ClientPos, int32_t& IndexLayer, int64_t& Timelayer) const override;
  // What lies at a screen point: the first bar that reports anything, the waveform band included.
  THitTestInfoLayer HitTestInfoAtPos(int32_t X, int32_t Y) const;

  void Paint(TBitmap32& Buffer) override;
  void PaintLayer(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect, bool ClipLeft) override;
  // The link lines of this lane's bars.
  void PaintVideoLinks(TBitmap32& Buffer);
  void PaintEmptyHint(TBitmap32& Buffer) override;
  void PaintMovingMarker(TBitmap32& Buffer) override;

  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // Errors inside are logged and go no further.
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

protected:
  void DoDblClick(int32_t LayerIndex) override;
  void DoAddClick() override;
  TMovingMode OwnMovingMode() const override { return mmVideoLayer; }
  // This lane, then (AllLanes) the clip lane; never the overlay lane.
  int32_t MagnetSearch(int64_t X, int32_t SkipIndex, bool AllLanes, int64_t& BorderTime) const override;
  bool MagnetAllLanes(bool) const override { return true; }
  bool MagnetWithinCut(bool NewBorder) const override;
  THitTestInfoLayer EntryHit(int32_t VisibleIndex, const TPoint& P) const override;
  bool HitEndsSearch(const THitTestInfoLayer& Hit) const override {
    return Hit.IsLayer || Hit.IsCut() || Hit.IsSoundMarker || Hit.IsSoundLine;
  }
  bool HitsBlocked() const override;
  void CutLimits(const TLayerTrack& T, bool Left) override;
  void NotePress(TLayerTrack& T) override;
  bool PressEnvelope(const THitTestInfoLayer& Hit, bool Double, TMouseButton Button, int32_t X, int32_t Y) override;
  void FinishDrag(int32_t X) override;

private:
  // The handle width of a drawn bar: the inner frame's cap + 4 when it fits, else the base's rule.
  int32_t HandleWidth(const TRect& R) const;
  bool EditingEnvelope() const;
  void DragPoint(int64_t Dx, int64_t Dy, const TPoint& Screen);
  void DragLine(int64_t Dy, int32_t ClientX, const TPoint& Screen);
  // The volume of the pressed line at the client x; empty when it cannot be computed.
  QString LineHintText(int64_t Left, int64_t Right, int32_t ClientX) const;
  void ShowVolumeHint(const QString& Text, const TPoint& Screen, int32_t Dy) const;
  int32_t MarkerHintOffset() const;
};
