// The model and painter behind the time-position bar: the time range shown, the current position,
// the zoom chosen from 17 steps, an optional cut range, and four layers (the ruler, the markers
// band, the thumb of the current position and the band under the scroll bar). It maps times to
// pixels, keeps the thumb in view while the position moves, routes the pointer to the layer under
// it and paints every layer into the control's 32-bit buffer.
//
// Geometry: 33-pixel margins on each side; the block is the control's width - 66 pixels wide. m,
// the milliseconds per pixel, is (EndTime - StartTime) / block width / Scale; a time t lies at the
// content pixel Round(t / m), counted from time zero (StartTime changes m but is not subtracted),
// and a content pixel p at the screen x p - ScrollPos + 33, ScrollPos being the scroll bar's
// Position. A block without width or a range without length has no m: every position is 0, the
// zoom table is all 1 and nothing of the time axis (ticks, labels, markers, cut areas) is drawn.
// Content positions saturate at +-2^29 pixels.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "controls/StretchDrawer.h"
#include "controls/TimePosbarRules.h"
#include "controls/TimeStrip.h"
#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/InputTypes.h"

class TTimePosbar;
class TTimePosbarBlock;

// Whether a marker is being moved: mmMarkerFromComponent by a drag inside the bar, mmMarker by a
// host that drives the move from outside (the auto-scroll then follows the live pointer).
// Scoped: the timeline's moving modes have an mmNone of their own, and a window may use both.
enum class TTimePosbarMovingMode : uint8_t { mmNone, mmMarker, mmMarkerFromComponent };

// One marker: its time in ms; whether the ruler segment from it to the next marker is active;
// whether it is drawn in the pressed look.
struct TMarkerData {
  int64_t Time = 0;
  bool Visible = false;
  bool Select = false;
};
// In ascending time order (the host keeps it so; the drag limits rely on it).
using TMarkers = std::vector<TMarkerData>;

// A marker drawn in the visible part: its index in the markers, its rectangle in control
// coordinates, its time (low 32 bits) and its Visible flag.
struct TMarkerDrawInfo {
  int32_t Index = 0;
  TRect Rect;
  int32_t Time = 0;
  bool Visible = false;
};
using TMarkerDrawInfoArray = std::vector<TMarkerDrawInfo>;

// The result of a marker hit test: hit or not, the marker and its place in the visible list, the
// point relative to the marker's top-left, and the cursor to show (-1: the default).
struct THitTestInfoMarker {
  bool IsMarker = false;
  int32_t MarkerIndex = 0;
  int32_t VisibleIndex = 0;
  TPoint DxDy;
  TCursor Cursor = 0;
};

// The operations the control calls on its block.
using TTimePosbarCustomBlock = TTimeStripCustomBlock<TTimePosbar>;

// The base of the four layers: a band from Top, Height rows high, filled and framed.
class TTimePosbarLayer : public TObject {
public:
  TTimePosbarLayer(TTimePosbarBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TTimePosbarLayer"); }

  virtual void Paint(TBitmap32& Buffer);
  // Stores and re-stacks the markers band under the ruler and the scroll band at the bottom.
  virtual void SetHeight(int32_t Value);
  virtual int32_t GetWidth() const { return 0; }
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The band's rows below the ruler's bottom, the control's whole width.
  virtual bool HitTest(int32_t X, int32_t Y);

  int32_t Top() const { return FTop; }
  void SetTop(int32_t Value) { FTop = Value; }
  int32_t Height() const { return FHeight; }
  int32_t Width() const { return GetWidth(); }
  bool LineTop() const { return FLineTop; }
  void SetLineTop(bool Value) { FLineTop = Value; }
  // The frame's bottom line lies on the band's last row (true) or one row lower.
  bool LineButtom() const { return FLineButtom; }
  void SetLineButtom(bool Value) { FLineButtom = Value; }
  TBitmap32* Icon() const { return FIcon; }
  void SetIcon(TBitmap32* Value) { FIcon = Value; }
  bool Link() const { return FLink; }
  // A change re-lays the block out and repaints.
  void SetLink(bool Value);
  int32_t LineLinkWidth() const { return FLineLinkWidth; }
  void SetLineLinkWidth(int32_t Value) { FLineLinkWidth = Value; }
  TColor32 LineLinkColor() const { return FLineLinkColor; }
  void SetLineLinkColor(TColor32 Value) { FLineLinkColor = Value; }
  int32_t LineLinkOffset() const { return FLineLinkOffset; }
  void SetLineLinkOffset(int32_t Value) { FLineLinkOffset = Value; }
  void SetSelect(bool) {}

  TColor32 ColorBg = Color32(244, 244, 244);
  TColor32 ColorBgSel = Color32(124, 124, 124);
  TColor32 ColorBorder = Color32(40, 40, 40);
  TColor32 ColorActive = Color32(0, 255, 0);
  TColor32 ColorUnActive = Color32(191, 191, 191);

protected:
  int32_t FTop;
  int32_t FHeight = 0;
  TTimePosbarBlock* FParent;
  TBitmap32* FIcon = nullptr;  // not owned, not painted
  bool FLineTop = true;
  bool FLineButtom = false;
  bool FLink = false;
  int32_t FLineLinkWidth = 2;
  TColor32 FLineLinkColor = Color32(214, 197, 159);
  int32_t FLineLinkOffset = 4;
};

// The ruler: a band with major ticks and time labels, medium and minor ticks, the active segments
// between markers and the frame of the cut range. It owns the rule of the label interval.
class TTimePosbarLayerTime : public TTimePosbarLayer {
public:
  TTimePosbarLayerTime(TTimePosbarBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TTimePosbarLayerTime"); }

  // Rebuilds the zoom table, then the label interval and its subdivisions.
  void CalcRange();
  void Paint(TBitmap32& Buffer) override;
  void DrawActiveSegments(TBitmap32& Buffer);
  void DrawCutArea(TBitmap32& Buffer);
  // The ruler's background picture, from the host's picture list (not owned).
  TBitmap32* GradientPhone() const { return FGradientPhone; }
  void SetGradientPhone(TBitmap32* Value) { FGradientPhone = Value; }
  // The y of the band's top edge.
  int32_t Base() const { return FTop + FHeight - 15; }

  TColor32 ColorLines = Color32(176, 176, 176);
  TColor32 ColorText = Color32(61, 61, 61);
  TColor32 ColorMiniLines = Color32(176, 176, 176);
  TColor32 ColorCutArea = 0x00FFFFFF;
  // Whether the time marks and their labels are drawn over the track (a bar too small for a scale
  // shows the track alone).
  bool ScaleShown = true;
  int64_t RangeInMs = 1000;
  int32_t RangeCountMaxDiv = 0;
  int32_t RangeCountMinDiv = 0;

private:
  TBitmap32* FGradientPhone = nullptr;
};

// The thumb of the current position; a press anywhere on the ruler drags the position.
class TTimePosbarLayerThumb : public TTimePosbarLayer {
public:
  TTimePosbarLayerThumb(TTimePosbarBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TTimePosbarLayerThumb"); }

  TStretchDrawerEx& ThumbDrawer() { return FThumbDrawer; }
  bool IsMoving() const { return FIsMoving; }
  // The thumb picture's place; (-1, -1, -1, -1) without a picture.
  TRect GetRect() const;
  TRect Rect() const { return GetRect(); }
  // The point lies on an opaque pixel of the thumb picture.
  bool HitTestTumb(const TPoint& APoint) const;
  // The width of the thumb's normal picture, 0 without one.
  int32_t ThumbWidth() const;

  bool HitTest(int32_t X, int32_t Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Paint(TBitmap32& Buffer) override;

private:
  TStretchDrawerEx FThumbDrawer;
  bool FIsMoving = false;
  int32_t FMovingDx = 0;
};

// The thin band behind the scroll bar.
class TTimePosbarLayerScroll : public TTimePosbarLayer {
public:
  TTimePosbarLayerScroll(TTimePosbarBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TTimePosbarLayerScroll"); }
  void Paint(TBitmap32& Buffer) override;

  TColor32 ColorBgLeft = Color32(244, 244, 244);
  TColor32 ColorBgRight = Color32(244, 244, 244);
};

// The band of markers under the ruler: pictures at the markers' times, hover, selection and drags
// between the neighbours, optionally snapped to video frames.
class TTimePosbarLayerMarkers : public TTimePosbarLayer {
public:
  TTimePosbarLayerMarkers(TTimePosbarBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TTimePosbarLayerMarkers"); }

  TStretchDrawerEx& MarkerDrawer() { return FMarkerDrawer; }
  TStretchDrawerEx& MarkerSelectDrawer() { return FMarkerSelectDrawer; }
  // The host edits the entries in place and then calls UpdateVisibleMarkers.
  TMarkers& Markers() { return FMarkers; }
  int32_t SelectIndex() const { return FSelectIndex; }
  // A change rebuilds the visible list, repaints and raises the control's OnSelectMarker.
  void SetSelectIndex(int32_t Value);
  int32_t MarkerCount() const { return static_cast<int32_t>(FMarkers.size()); }
  // New entries take the time of the last old marker, Visible set. A smaller count clears a
  // selection that no longer exists (no event); the visible list is rebuilt.
  void SetMarkerCount(int32_t Value);
  int32_t TopMarkerOfset() const { return FTopMarkerOfset; }
  void SetTopMarkerOfset(int32_t Value) { FTopMarkerOfset = Value; }

  void UpdateVisibleMarkers();
  // The selected marker's place in the visible list, -1 when it is not there.
  int32_t SelectedVisibleIndex() const;
  // X, Y in screen coordinates; VisibleIndex -1 tests every visible marker.
  virtual THitTestInfoMarker HitTestInfo(int32_t X, int32_t Y, int32_t VisibleIndex);
  virtual void DrawMarker(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect, bool Unused);
  void DrawCutArea(TBitmap32& Buffer);
  // The point size the marker numbers are drawn in (shrunk to fit the marker picture).
  int32_t NumberFontSize(TBitmap32& Buffer) const;

  bool HitTest(int32_t X, int32_t Y) override;
  void Paint(TBitmap32& Buffer) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  bool MouseIsDown() const { return FMDown; }
  // The screen point of the last press; the block shifts it while it scrolls during a drag.
  TPoint LastMouseDown() const { return FLastMouseDown; }
  void ShiftLastMouseDown(int32_t Dx) { FLastMouseDown.X += Dx; }
  int32_t MovingMarkerIndex() const { return FMovingMarkerIndex; }

  TMarkerDrawInfoArray VisibleMarkers;
  TColor32 ColorText = Color32(255, 255, 255);
  TColor32 ColorCutArea = 0;

private:
  bool ValidIndex(int32_t Index) const { return Index >= 0 && Index < MarkerCount(); }
  int32_t MarkerWidth() const;

  TMarkers FMarkers;
  TStretchDrawerEx FMarkerDrawer;
  TStretchDrawerEx FMarkerSelectDrawer;
  int32_t FSelectIndex = -1;
  int32_t FLastHScrollPosition = 0;
  bool FMDown = false;
  int32_t FMovingMarkerIndex = 0;
  int64_t FOldMovingTime = 0;
  int32_t FTopMarkerOfset = 0;
  TPoint FLastMouseDown;
  TPoint FLastMouseMove;
  int32_t FMarkerIndexMouseMoved = -1;
  THitTestInfoMarker FLastHitTestInfo;
};

class TTimePosbarBlock : public TTimePosbarCustomBlock {
public:
  // The room left and right of the time axis: for the scale's labels, or only the knob's half on a
  // bar that shows no scale (SetTimePosbarScaleShown).
  static constexpr int32_t ScaleMargin = 33;
  int32_t Margin = ScaleMargin;
  static constexpr int32_t ScaleSteps = kTimeStripScaleSteps;

  explicit TTimePosbarBlock(TTimePosbar* Parent);
  ~TTimePosbarBlock() override;
  QString ClassName() const override { return QStringLiteral("TTimePosbarBlock"); }

  void Paint(TBitmap32& Buffer) override;
  void Resize() override;
  int32_t GetHeigth() const override;
  int32_t GetWidth() const override;
  bool HitTest(int32_t, int32_t) override { return false; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  int32_t StartTime() const { return FStartTime; }
  void SetStartTime(int32_t Value);
  int32_t EndTime() const { return FEndTime.load(std::memory_order_relaxed); }
  void SetEndTime(int32_t Value);
  int32_t CutBegin() const { return FCutBegin; }
  void SetCutBegin(int32_t Value);
  int32_t CutEnd() const { return FCutEnd; }
  void SetCutEnd(int32_t Value);
  int64_t TimePosition() const { return FTimePosition.load(std::memory_order_relaxed); }
  // Clamps to StartTime .. EndTime and scrolls the view so that the thumb stays in it (not during a
  // thumb drag); this scrolling never takes the keyboard focus.
  void SetTimePosition(int64_t Value);
  // Stores the position as a thumb drag does: no limit by StartTime, no scrolling, no repaint.
  void SetTimePositionField(int64_t Value) { FTimePosition.store(Value, std::memory_order_relaxed); }
  double Scale() const { return FScale; }
  // Limited by the first, then the last zoom step.
  void SetScale(double Value);
  int32_t CurrentIndexScale() const { return FIndexScale; }
  // Step and its factor, the factor stored without limits.
  void SetCurrentIndexScale(int32_t Value);
  void SetScaleToIndex(int32_t ScaleIndex);
  void ScaleUp();
  void ScaleDown();
  int32_t LowIndexScaleVlues() const { return 0; }
  int32_t HighIndexScaleVlues() const { return ScaleSteps - 1; }
  const std::array<double, ScaleSteps>& ScaleValues() const { return FScaleValues; }
  void CalcScaleValues();
  void UpdateScaleControls();
  TColor32 ColorLineCutArea() const { return FColorLineCutArea; }
  void SetColorLineCutArea(TColor32 Value);
  void SetMarkerStipple(const std::vector<TColor32>& Pattern) { FMarkerStipplePattern = Pattern; }
  const std::vector<TColor32>& MarkerStipplePattern() const { return FMarkerStipplePattern; }
  bool MarkerNumberVisible() const { return FMarkerNumberVisible; }
  void SetMarkerNumberVisible(bool Value);
  // Raises the control's OnBeforeMoveMarker when a move starts.
  void SetIsMoving(TTimePosbarLayer* Sender, TTimePosbarMovingMode Mode);
  void DrawCutAreas(TBitmap32& Buffer);
  // The cut range as a layer draws it: Fill outside the range from row 0 to FillBottom, then,
  // unless the range covers everything, the dashed frame from FrameTop to FrameBottom clipped to
  // the rows ClipTop .. FillBottom. Nothing while the range is empty or there is no time axis.
  void DrawCutRange(TBitmap32& Buffer, TColor32 Fill, int32_t FillBottom, int32_t ClipTop, int32_t FrameTop,
                    int32_t FrameBottom) const;
  bool IsMouseDown() const { return FMouseDown; }
  TTimePosbarLayer* ActiveLayer() const { return FActiveLayer; }

  // --- The time-to-pixel mapping every layer uses ---
  // Milliseconds per pixel at a zoom factor; 0 when the block has no width or the range no length.
  double MsPerPixelAt(double AScale) const;
  double MsPerPixel() const { return MsPerPixelAt(FScale); }
  // Round(Time / m), saturated; 0 without a mapping.
  int32_t TimeToPixel(int64_t Time) const { return TimeToPixelAt(Time, MsPerPixel()); }
  static int32_t TimeToPixelAt(int64_t Time, double Mspp);
  // The screen x of a content pixel: p - ScrollPos + 33.
  int32_t ScreenX(int64_t Pixel) const;
  // The control's size and scroll bar values (0 without them).
  int32_t ControlWidth() const;
  int32_t ControlHeight() const;
  int32_t ScrollPos() const;
  void SetScrollPos(int64_t Value);
  int32_t ScrollMax() const;
  int32_t ScrollPageSize() const;
  // Asks the control to repaint.
  void Invalidate() const;
  // The control's full relayout.
  void ResizeControl() const;
  // The width of a label text in the control's font at size 8, 96 dpi.
  int32_t LabelWidth(const QString& Text) const;

  TColor32 BgColor = Color32(244, 244, 244);
  TTimePosbarLayerTime* LayerTime;
  TTimePosbarLayerThumb* LayerThumb;
  TTimePosbarLayerScroll* LayerScroll;
  TTimePosbarLayerMarkers* LayerMarkers;
  TPoint MovingPos;
  TTimePosbarMovingMode MovingMode = TTimePosbarMovingMode::mmNone;
  // One video frame in microseconds; 0: markers are not snapped to frames.
  int64_t VideoFrameDuration = 0;

private:
  bool FMouseDown = false;
  TTimePosbarLayer* FActiveLayer = nullptr;
  std::vector<TColor32> FMarkerStipplePattern;
  TColor32 FColorLineCutArea = 0;
  int32_t FStartTime = 0;
  // The position and the end are read by other threads (the music lanes' playlists on the sound
  // engine's sync thread); each is one value on its own, so relaxed order is enough.
  std::atomic<int32_t> FEndTime{1000};
  int32_t FCutBegin = 0;
  int32_t FCutEnd = 0;
  std::atomic<int64_t> FTimePosition{0};
  bool FMarkerNumberVisible = false;
  double FScale = 1.0;
  int32_t FIndexScale = 0;
  std::array<double, ScaleSteps> FScaleValues;
};
