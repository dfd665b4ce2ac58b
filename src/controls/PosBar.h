// The value bar of the windows: the seek and progress bar under the players, the sliders of effect
// parameters, opacity, volume and zoom, and in cut mode the trimming strip, where two cut handles
// mark the kept part of a clip and the thumb marks the playing position. Values are 64-bit. The bar
// reports drags through OnChangePosBegin, OnChangePosMoving and OnChangePosEnd and never raises an
// event for a value set by code. An optional magnet makes the thumb snap to MagneticValue once per
// drag while it is dragged near it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/raster/Picture.h"
#include "platform/widgets/Controls.h"

// What a drag moves: nothing, the thumb, the left or the right cut handle.
enum TMovingState : uint8_t { msNone, msProgress, msLeftCut, msRightCut };
// The bar drawn as rectangles or as the picture BgImage.
enum TPosBarStyle : uint8_t { pbsGauge, pbsTrackBar };
// The element under the pointer.
enum TMovingElement : uint8_t { meNone, meThumb, meCutLeft, meCutRight };

// Sender, what is being moved, and the bar's Position (also during cut-handle drags).
using TPositionEvent = std::function<void(TObject* Sender, TMovingState MovingState, int64_t NewPosition)>;

struct TPoint64 {
  int64_t X = 0;
  int64_t Y = 0;
  friend constexpr bool operator==(const TPoint64&, const TPoint64&) = default;
};
constexpr TPoint64 Point64(int64_t X, int64_t Y) { return TPoint64{X, Y}; }

class TPosbar : public TPaintBox {
  Q_OBJECT
public:
  // 150 by 24 pixels; range 0 .. 100 with Position 50.
  explicit TPosbar(QWidget* Parent = nullptr);

  int64_t Min() const { return FMin; }
  // Stores; a Position below the new Min moves to it. The cut range is left alone.
  void SetMin(int64_t Value);
  int64_t Max() const { return FMax; }
  // Stores; a Position above the new Max moves to it. The cut range is left alone.
  void SetMax(int64_t Value);
  int64_t Position() const { return FPosition; }
  // A new value is stored, lowered to Max and raised to Min. No event.
  void SetPosition(int64_t Value);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  TColor ForeColor() const { return FForeColor; }
  void SetForeColor(TColor Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  // Bar thickness, at least 2; the control grows to it.
  int32_t Size() const { return FSize; }
  void SetSize(int32_t Value);
  // The thumb; a thumb picture gives the control its height.
  const TPicture& ThumbImage() const { return FThumbImage; }
  void SetThumbImage(const TPicture& Value);
  const TPicture& ThumbMoveImage() const { return FThumbMoveImage; }
  void SetThumbMoveImage(const TPicture& Value);
  // Bar, thumb and handle layout are shown. Plain store.
  bool BarVisible() const { return FBarVisible; }
  void SetBarVisible(bool Value) { FBarVisible = Value; }
  // Vertical bar, values growing upwards. Plain store.
  bool VerticalOrientation() const { return FVerticalOrientation; }
  void SetVerticalOrientation(bool Value) { FVerticalOrientation = Value; }
  bool CutMode() const { return FCutMode; }
  void SetCutMode(bool Value);
  int64_t CutBegin() const { return FCutBegin; }
  // Raised to Min, lowered to Max and to CutEnd, then kept at most CutEnd - MinCutSize (which may lie
  // below Min). Repaints only between drags.
  void SetCutBegin(int64_t Value);
  int64_t CutEnd() const { return FCutEnd; }
  // Lowered to Max, raised to Min and to CutBegin, then kept at least CutBegin + MinCutSize (which
  // may lie above Max). Repaints only between drags.
  void SetCutEnd(int64_t Value);
  int64_t MinCutSize() const { return FMinCutSize; }
  // At most Max - Min; CutEnd then moves up to CutBegin + MinCutSize when it lies below.
  void SetMinCutSize(int64_t Value);
  const TPicture& CutLeftImage() const { return FCutLeftImage; }
  void SetCutLeftImage(const TPicture& Value);
  const TPicture& CutRightImage() const { return FCutRightImage; }
  void SetCutRightImage(const TPicture& Value);
  const TPicture& CutLeftMoveImage() const { return FCutLeftMoveImage; }
  void SetCutLeftMoveImage(const TPicture& Value);
  const TPicture& CutRightMoveImage() const { return FCutRightMoveImage; }
  void SetCutRightMoveImage(const TPicture& Value);
  // The bar picture of pbsTrackBar; it sets Size to its height.
  const TPicture& BgImage() const { return FBgImage; }
  void SetBgImage(const TPicture& Value);
  TPosBarStyle Style() const { return FStyle; }
  void SetStyle(TPosBarStyle Value) { FStyle = Value; }
  int64_t MagneticValue() const { return FMagneticValue; }
  void SetMagneticValue(int64_t Value) { FMagneticValue = Value; }
  bool UseMagnetization() const { return FUseMagnetization; }
  void SetUseMagnetization(bool Value) { FUseMagnetization = Value; }

  // The current drag.
  TMovingState Moving() const { return FMoving; }
  // Top-left corners of the two handle pictures at the last painting in cut mode.
  TPoint64 LastCutLeft() const { return FLastCutLeft; }
  TPoint64 LastCutRight() const { return FLastCutRight; }
  // The usable length of the bar in pixels: the control's length less the thumb and, in cut mode,
  // the two handles. 0 or less when the control is shorter than its pictures.
  int32_t BarWidth() const;

  TPositionEvent OnChangePosBegin;
  TPositionEvent OnChangePosMoving;
  TPositionEvent OnChangePosEnd;

protected:
  void Paint(QPainter& Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  // The bar's zero point in pixels from its leading edge.
  int32_t ThumbOffset() const;
  // Bar thickness and the offset of the bar across the control; both 0 while the bar is hidden.
  int32_t BarThickness() const;
  int32_t CrossOffset() const;
  // The value of a pixel offset from the zero point; Min when the bar has no length.
  int64_t PixelToValue(int64_t Pixel) const;
  // The pixel offset of a value from the zero point; 0 when Max = Min.
  int64_t ValueToPixel(int64_t Value) const;
  // Recomputes the thumb's pixel offset from Position.
  void UpdateCurrentPos();
  // Computes and stores the handle places and draws the cut range (when FillRange) and the handles.
  void PaintCut(QPainter& Canvas, bool FillRange, bool HoverPictures);
  void PaintThumb(QPainter& Canvas, bool HoverPicture);

  int64_t FCurrentPos = 0;  // the thumb's pixel offset from the zero point, from the last painting

private:
  void SetBarPicture(TPicture& Picture, const TPicture& Value);
  // The cut points along the axis, in client pixels (x horizontally, y vertically).
  int64_t CutPointBegin() const;
  int64_t CutPointEnd() const;
  // The pointer's place along the axis relative to the zero point.
  int64_t AxisPosition(int32_t X, int32_t Y) const;
  bool HitHandle(const TPoint64& Corner, const TPicture& Picture, int64_t CutPoint, int32_t X, int32_t Y);
  bool HitCutLeft(int32_t X, int32_t Y);
  bool HitCutRight(int32_t X, int32_t Y);
  bool HitThumb(int32_t X, int32_t Y) const;
  // Moves the dragged value to the pointer, the magnet applied or not.
  void DragTo(int32_t X, int32_t Y, bool Magnet);
  void MagnetStep();

  int64_t FMin = 0;
  int64_t FMax = 100;
  int64_t FPosition = 50;
  TColor FBackColor;
  TColor FForeColor;
  TColor FBorderColor;
  int32_t FSize = 10;
  TPicture FThumbImage;
  TPicture FThumbMoveImage;
  bool FBarVisible = true;
  bool FVerticalOrientation = false;
  bool FCutMode = false;
  int64_t FCutBegin = 0;
  int64_t FCutEnd = 100;
  int64_t FMinCutSize = 0;
  TPicture FCutLeftImage;
  TPicture FCutRightImage;
  TPicture FCutLeftMoveImage;
  TPicture FCutRightMoveImage;
  TPicture FBgImage;
  TPosBarStyle FStyle = pbsGauge;
  int64_t FMagneticValue = 50;
  bool FUseMagnetization = false;

  TMovingState FMoving = msNone;
  TPoint64 FLastCutLeft;
  TPoint64 FLastCutRight;
  TMovingElement FMovingElement = meNone;
  TPoint FCutDxDy;             // grab offset of a handle along the axis
  int32_t FMagneticState = 0;  // 0 free, 1 snapped, 2 magnet off until the next press
  TPoint OldMousePos;
  int64_t FMovingPosition = 0;  // the pointer's axis position at the last press, drag step or release
};

// The bar under the wizards' players: a coloured strip above the bar, a switchable outline, no hover
// pictures and no OnPaint.
class TPosbarEx : public TPosbar {
  Q_OBJECT
public:
  explicit TPosbarEx(QWidget* Parent = nullptr);

  TColor TopColor() const { return FTopColor; }
  void SetTopColor(TColor Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

protected:
  void Paint(QPainter& Canvas) override;

private:
  TColor FTopColor;
  TBorderStyle FBorderStyle = bsSingle;
};
