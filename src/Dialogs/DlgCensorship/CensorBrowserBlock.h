// The drawing and pointer model of the key-point strip: the time axis with its zoom table and four
// layers stacked from the top (the time ruler, the key-point frames below it, the scroll band at
// the bottom and the time cursor over the ruler).
//
// Geometry: the axis runs from x = 33 to the strip's width - 33, so the block is width - 66 pixels
// wide. With the zoom Z and the scroll position P, m = (EndTime - StartTime) / block width / Z
// milliseconds per pixel; a time t lies at x = Round(t / m) - P + 33 (StartTime changes m but is not
// subtracted) and x stands for the time Round((x - 33 + P) x m). A block without width or a range
// without length has no m: every time lies at 0, the zoom table is all 1 and no tick, frame or cut
// range is drawn.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "controls/StretchDrawer.h"
#include "platform/base/Types.h"

class TCensors;
class TCensorArea;
class TCensorBrowserBlock;

// mmFrameFromComponent: a frame dragged in the strip; mmFrame: a move driven by the host.
enum class TCensorMovingMode : uint8_t { mmNone, mmFrame, mmFrameFromComponent };

// A frame on screen: its key point, where it is drawn, the point's time and visibility.
struct TFrameDrawInfo {
  int32_t Index = 0;
  TRect Rect;
  int32_t Time = 0;
  bool Visible = false;
};
using TFrameDrawInfoArray = std::vector<TFrameDrawInfo>;

struct THitTestInfoFrame {
  bool IsFrame = false;
  int32_t FrameIndex = -1;
  int32_t VisibleIndex = -1;
  TPoint DxDy;
  TCursor Cursor = -1;
};

// "MM:SS" (hours in front when forced or present; seconds alone when neither is forced and both are
// 0), minutes and hours two digits when Pad, ".mmm" appended WithMs.
QString RulerTimeText(int64_t Time, bool WithMs, bool ForceHours, bool ForceMinutes, bool Pad);

class TCensorBrowserLayer : public TObject {
public:
  TCensorBrowserLayer(TCensorBrowserBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TCensorBrowserLayer"); }

  virtual void Paint(TBitmap32& Buffer);
  // Stores a changed height and re-stacks the frames under the ruler and the band at the bottom.
  virtual void SetHeight(int32_t Value);
  virtual int32_t GetWidth() const { return 0; }
  virtual void MouseDown(TMouseButton, TShiftState, int32_t, int32_t) {}
  virtual void MouseMove(TShiftState, int32_t, int32_t) {}
  virtual void MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}
  // Rows from the larger of the layer's top and the ruler's bottom, the strip's whole width.
  virtual bool HitTest(int32_t X, int32_t Y);
  void SetSelect(bool) {}

  int32_t Top() const { return FTop; }
  void SetTop(int32_t Value) { FTop = Value; }
  int32_t Height() const { return FHeight; }
  bool LineButtom() const { return FLineButtom; }
  void SetLineButtom(bool Value) { FLineButtom = Value; }

  TColor32 ColorBg = Color32(244, 244, 244);
  TColor32 ColorBgSel = Color32(124, 124, 124);
  TColor32 ColorBorder = Color32(40, 40, 40);
  TColor32 ColorActive = Color32(26, 176, 225);
  TColor32 ColorUnActive = Color32(191, 191, 191);

protected:
  int32_t FTop;
  int32_t FHeight = 0;
  TCensorBrowserBlock* FParent;
  bool FLineButtom = false;
};

class TCensorBrowserLayerTime : public TCensorBrowserLayer {
public:
  TCensorBrowserLayerTime(TCensorBrowserBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TCensorBrowserLayerTime"); }

  // The zoom table, then the label interval and its subdivisions.
  void UpdateRange();
  void Paint(TBitmap32& Buffer) override;
  void DrawAreaVisibility(TBitmap32& Buffer);
  TBitmap32* GradientPhone() const { return FGradientPhone; }
  void SetGradientPhone(TBitmap32* Value) { FGradientPhone = Value; }
  // The y of the bar's top row.
  int32_t Base() const { return FTop + FHeight - 15; }

  TColor32 ColorLines = Color32(176, 176, 176);
  TColor32 ColorText = Color32(61, 61, 61);
  TColor32 ColorMiniLines = Color32(176, 176, 176);
  TColor32 ColorCutArea = 0x00FFFFFF;
  int64_t RangeInMs = 1000;
  int32_t RangeCountMaxDiv = 0;
  int32_t RangeCountMinDiv = 0;

private:
  TBitmap32* FGradientPhone = nullptr;
};

class TCensorBrowserLayerThumb : public TCensorBrowserLayer {
public:
  TCensorBrowserLayerThumb(TCensorBrowserBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TCensorBrowserLayerThumb"); }

  TStretchDrawerEx& ThumbDrawer() { return FThumbDrawer; }
  bool IsMoving() const { return FIsMoving; }
  // The cursor picture's place; (-1, -1, -1, -1) without a picture.
  TRect Rect() const;
  // On an opaque pixel of the cursor picture.
  bool HitTestTumb(const TPoint& APoint) const;
  int32_t ThumbWidth() const;

  bool HitTest(int32_t X, int32_t Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Paint(TBitmap32& Buffer) override;

  int32_t FdX = 0;

private:
  TStretchDrawerEx FThumbDrawer;
  bool FIsMoving = false;
  int32_t FMovingDx = 0;
};

class TCensorBrowserLayerScroll : public TCensorBrowserLayer {
public:
  TCensorBrowserLayerScroll(TCensorBrowserBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TCensorBrowserLayerScroll"); }
  void Paint(TBitmap32& Buffer) override;

  TColor32 ColorBgLeft = Color32(244, 244, 244);
  TColor32 ColorBgRight = Color32(244, 244, 244);
};

class TCensorBrowserLayerFrames : public TCensorBrowserLayer {
public:
  TCensorBrowserLayerFrames(TCensorBrowserBlock* Parent, int32_t Top);
  QString ClassName() const override { return QStringLiteral("TCensorBrowserLayerFrames"); }

  TStretchDrawerEx& FrameDrawer() { return FFrameDrawer; }
  TStretchDrawerEx& FrameSelectDrawer() { return FFrameSelectDrawer; }
  // The host's areas (not owned); the host clears or replaces them before it frees them.
  TCensors* Censors() const { return FCensors; }
  void SetCensors(TCensors* Value);
  int32_t CensorAreaIndex() const { return FCensorAreaIndex; }
  // A new area also clears the selection to -1.
  void SetCensorAreaIndex(int32_t Value);
  int32_t SelectIndex() const { return FSelectIndex; }
  // A change rebuilds the frames, repaints and raises the strip's OnSelectFrame (Sender: this layer).
  void SetSelectIndex(int32_t Value);
  int32_t TopFrameOfset() const { return FTopFrameOfset; }
  void SetTopFrameOfset(int32_t Value) { FTopFrameOfset = Value; }
  // The shown area, null when there is none at the index.
  TCensorArea* Area() const;

  void UpdateVisibleFrames();
  // X, Y in screen coordinates; VisibleIndex -1 tries every frame.
  virtual THitTestInfoFrame HitTestInfoAtPos(int32_t X, int32_t Y, int32_t VisibleIndex);
  virtual void DrawFrame(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect);
  void DrawCutRange(TBitmap32& Buffer);
  // The size the numbers are drawn in: 9, lowered while the count's text is wider than the frame
  // picture, stopping once it is below 4.
  int32_t NumberFontSize(TBitmap32& Buffer) const;

  bool HitTest(int32_t X, int32_t Y) override;
  void Paint(TBitmap32& Buffer) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  bool MouseIsDown() const { return FMDown; }
  void ShiftLastMouseDown(int32_t Dx) { FLastMouseDown.X += Dx; }

  TFrameDrawInfoArray VisibleFrames;
  TColor32 ColorText = Color32(255, 255, 255);
  TColor32 ColorCutArea = 0;

private:
  int32_t FrameWidth() const;
  int32_t SelectedVisibleIndex() const;

  TCensors* FCensors = nullptr;
  int32_t FCensorAreaIndex = 0;
  TStretchDrawerEx FFrameDrawer;
  TStretchDrawerEx FFrameSelectDrawer;
  int32_t FSelectIndex = -1;
  int32_t FLastHScrollPosition = 0;
  bool FMDown = false;
  int32_t FMovingFrameIndex = -1;
  int64_t FOldMovingTime = 0;
  int32_t FTopFrameOfset = 0;
  TPoint FLastMouseDown;
  TPoint FLastMouseMove;
  int32_t FFrameIndexMouseMoved = -1;
  THitTestInfoFrame FLastHitTestInfo;
};

class TCensorBrowserBlock : public TCensorBrowserCustomBlock {
public:
  static constexpr int32_t Margin = 33;

  explicit TCensorBrowserBlock(TCensorBrowser* Parent);
  ~TCensorBrowserBlock() override;
  QString ClassName() const override { return QStringLiteral("TCensorBrowserBlock"); }

  // --- The strip's calls ---
  void Paint(TBitmap32& Buffer) override;
  void Resize() override;
  int32_t GetHeigth() const override;
  int32_t GetWidth() const override;
  bool HitTest(int32_t, int32_t) override { return false; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  double Scale() const override { return FScale; }
  int32_t CurrentIndexScale() const override { return FIndexScale; }
  void ScaleUp() override;
  void ScaleDown() override;
  void SetScaleToIndex(int32_t ScaleIndex) override;
  int32_t CursorPixel() const override { return TimeToPixel(FTimePosition); }
  int64_t PixelToTime(int64_t Pixel) const override;
  TPoint MovingPos() const override { return FMovingPos; }
  bool CursorDragging() const override { return LayerThumb->IsMoving(); }
  void SetSkinPicture(TCensorBrowserSkin Slot, TBitmap32* Picture) override;
  int32_t FrameIndex() const override { return LayerFrames->SelectIndex(); }
  void SetFrameIndex(int32_t Value) override { LayerFrames->SetSelectIndex(Value); }

  // --- Properties ---
  int32_t StartTime() const { return FStartTime; }
  void SetStartTime(int32_t Value);
  int32_t EndTime() const { return FEndTime; }
  void SetEndTime(int32_t Value);
  int32_t CutBegin() const { return FCutBegin; }
  void SetCutBegin(int32_t Value);
  int32_t CutEnd() const { return FCutEnd; }
  void SetCutEnd(int32_t Value);
  int64_t TimePosition() const { return FTimePosition; }
  // Stores a changed cursor and pages the view so that the cursor stays in it (not while dragged).
  void SetTimePosition(int64_t Value);
  // Stores the cursor as its drag does: no paging, no repaint.
  void SetTimePositionField(int64_t Value) { FTimePosition = Value; }
  // Limited to the table's first and last entries.
  void SetScale(double Value);
  void SetCurrentIndexScale(int32_t Value);
  int32_t LowIndexScaleVlues() const { return 0; }
  int32_t HighIndexScaleVlues() const { return ScaleSteps - 1; }
  const std::array<double, ScaleSteps>& ScaleValues() const { return FScaleValues; }
  void UpdateScaleValues();
  TColor32 ColorLineCutArea() const { return FColorLineCutArea; }
  void SetColorLineCutArea(TColor32 Value);
  // Raises the strip's OnBeforeMoveFrame when the mode changes, except when a strip drag ends.
  void SetIsMoving(TCensorBrowserLayer* Sender, TCensorMovingMode Mode);
  bool IsMouseDown() const { return FMouseDown; }
  void SetMovingPos(const TPoint& Value) { FMovingPos = Value; }

  // --- The mapping ---
  double MsPerPixelAt(double AScale) const;
  double MsPerPixel() const { return MsPerPixelAt(FScale); }
  int32_t TimeToPixel(int64_t Time) const { return TimeToPixelAt(Time, MsPerPixel()); }
  static int32_t TimeToPixelAt(int64_t Time, double Mspp);
  // The screen x of a content pixel: p - P + 33.
  int32_t ScreenX(int64_t Pixel) const;
  int32_t ControlWidth() const;
  int32_t ControlHeight() const;
  int32_t ScrollPos() const;
  void SetScrollPos(int64_t Value);
  int32_t ScrollMax() const;
  int32_t ScrollPageSize() const;
  void Invalidate() const;
  void ResizeControl() const;
  // The width of a text in the strip's font at a point size, 96 dpi.
  int32_t TextWidth(const QString& Text, int32_t PointSize) const;
  // The cut range drawn by a layer: FillBottom rows of ColorCutArea outside it, then (when it is
  // narrower than the axis) the dashed frame clipped to ClipTop .. FillBottom.
  void DrawCutRange(TBitmap32& Buffer, TColor32 Fill, int32_t FillBottom, int32_t ClipTop, int32_t FrameTop,
                    int32_t FrameBottom) const;

  TColor32 BgColor = Color32(244, 244, 244);
  TCensorBrowserLayerTime* LayerTime = nullptr;
  TCensorBrowserLayerThumb* LayerThumb = nullptr;
  TCensorBrowserLayerScroll* LayerScroll = nullptr;
  TCensorBrowserLayerFrames* LayerFrames = nullptr;
  TCensorMovingMode MovingMode = TCensorMovingMode::mmNone;
  TMouseEvent ParentMouseUp;

private:
  bool FMouseDown = false;
  TCensorBrowserLayer* FActiveLayer = nullptr;
  std::vector<TColor32> FFrameStipplePattern;
  TColor32 FColorLineCutArea = 0;
  int32_t FStartTime = 0;
  int32_t FEndTime = 1000;
  int32_t FCutBegin = 0;
  int32_t FCutEnd = 0;
  int64_t FTimePosition = 0;
  TPoint FMovingPos;
  double FScale = 1.0;
  int32_t FIndexScale = 0;
  std::array<double, ScaleSteps> FScaleValues;
};
