// The layers over an image control: objects drawn above its picture into the control's buffer,
// each with its own hit test and mouse handling. TLayerCollection holds them in drawing order (the
// last one on top) and owns them; TCustomLayer is the base, TPositionedLayer a layer with a
// rectangle, TRubberbandLayer a rectangle the user moves and resizes with the mouse.
//
// Coordinates: a layer's hit test and mouse handlers take control pixels. A positioned layer's
// Location is in picture pixels when it is Scaled (it follows the picture's place and scale), in
// control pixels otherwise; AdjustedLocation is always in control pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/InputTypes.h"

class TCustomLayer;

// What a layer collection needs from its control: the mapping between picture and control pixels,
// a repaint, and the pointer's shape.
class TLayerHost {
public:
  virtual ~TLayerHost() = default;
  virtual TFloatPoint BitmapToControl(TFloatPoint P) const = 0;
  virtual TFloatPoint ControlToBitmap(TFloatPoint P) const = 0;
  virtual void LayersChanged() = 0;
  virtual void SetLayerCursor(TCursor Cursor) = 0;
};

class TLayerCollection {
public:
  explicit TLayerCollection(TLayerHost* Host = nullptr) : FHost(Host) {}
  ~TLayerCollection();
  TLayerCollection(const TLayerCollection&) = delete;
  TLayerCollection& operator=(const TLayerCollection&) = delete;

  int32_t Count() const { return int32_t(FItems.size()); }
  TCustomLayer* Items(int32_t Index) const { return FItems.at(size_t(Index)); }
  int32_t IndexOf(const TCustomLayer* Layer) const;
  // Frees every layer.
  void Clear();
  TLayerHost* Host() const { return FHost; }
  void Changed();

  // The topmost visible layer with mouse events whose hit test takes the point (control pixels).
  TCustomLayer* FindLayerAtPos(int32_t X, int32_t Y) const;
  // The layer that took the last press keeps the pointer until the release.
  TCustomLayer* MouseListener() const { return FMouseListener; }
  void SetMouseListener(TCustomLayer* Layer) { FMouseListener = Layer; }

  // The control's pointer events, routed to the listener or the topmost layer hit; each answers the
  // layer that took it (null: none).
  TCustomLayer* MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  TCustomLayer* MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  TCustomLayer* MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

  // Every visible layer in order onto Buffer (the control's pixels).
  void Paint(TBitmap32& Buffer);

private:
  friend class TCustomLayer;
  void Insert(TCustomLayer* Layer);
  void Remove(TCustomLayer* Layer);
  void Move(TCustomLayer* Layer, int32_t NewIndex);

  TLayerHost* FHost = nullptr;
  std::vector<TCustomLayer*> FItems;  // owned
  TCustomLayer* FMouseListener = nullptr;
  bool FClearing = false;
};

class TCustomLayer {
public:
  // Appends the layer to Owner, which owns it from then on (a null owner: the caller owns it).
  explicit TCustomLayer(TLayerCollection* Owner);
  virtual ~TCustomLayer();
  TCustomLayer(const TCustomLayer&) = delete;
  TCustomLayer& operator=(const TCustomLayer&) = delete;

  TLayerCollection* LayerCollection() const { return FOwner; }
  // The place in the drawing order, -1 without a collection.
  int32_t Index() const;
  void SetIndex(int32_t Value);
  void BringToFront();
  void SendToBack();
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Whether the layer takes pointer events (only then it is found under the pointer).
  bool MouseEvents() const { return FMouseEvents; }
  void SetMouseEvents(bool Value) { FMouseEvents = Value; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  bool HitTest(int32_t X, int32_t Y) { return DoHitTest(X, Y); }
  // Whether Paint changes no pixel outside the buffer's clip rectangle and gives every pixel inside
  // it what a whole paint gives: the view may then compose a repaint in bands of rows.
  virtual bool PaintsInsideClip() const { return false; }
  // Asks the control for a repaint.
  void Changed();

  // Raised after the layer's own handling of each pointer event (control pixels).
  std::function<void(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)> OnMouseDown;
  std::function<void(TCustomLayer* Sender, TShiftState Shift, int32_t X, int32_t Y)> OnMouseMove;
  std::function<void(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)> OnMouseUp;

  virtual void Paint(TBitmap32& Buffer);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

protected:
  // A visible layer is hit everywhere.
  virtual bool DoHitTest(int32_t X, int32_t Y);
  void ApplyCursor(TCursor Cursor);

private:
  friend class TLayerCollection;
  TLayerCollection* FOwner = nullptr;
  bool FVisible = true;
  bool FMouseEvents = false;
  TCursor FCursor = crDefault;
};

class TPositionedLayer : public TCustomLayer {
public:
  explicit TPositionedLayer(TLayerCollection* Owner) : TCustomLayer(Owner) {}

  TFloatRect Location() const { return FLocation; }
  virtual void SetLocation(const TFloatRect& Value);
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value);
  // The location in control pixels.
  TFloatRect GetAdjustedLocation() const;
  // A point of the control in the location's own pixels (picture pixels when Scaled).
  TFloatPoint ControlToLocation(TFloatPoint P) const;

protected:
  // Inside the adjusted location (left and top edges inside), and visible.
  bool DoHitTest(int32_t X, int32_t Y) override;

private:
  TFloatRect FLocation;
  bool FScaled = false;
};

// The parts of a rubber band the user can take: the inside (to move it), the side and corner
// handles, the frame; the rhNot… items leave one handle out.
enum TRBHandle : uint16_t {
  rhCenter = 0x0001,
  rhSides = 0x0002,
  rhCorners = 0x0004,
  rhFrame = 0x0008,
  rhNotLeftSide = 0x0010,
  rhNotRightSide = 0x0020,
  rhNotTopSide = 0x0040,
  rhNotBottomSide = 0x0080,
  rhNotTLCorner = 0x0100,
  rhNotTRCorner = 0x0200,
  rhNotBLCorner = 0x0400,
  rhNotBRCorner = 0x0800,
};
using TRBHandles = uint16_t;

// What a press at a point would do: nothing, move the band, or move one side or corner.
enum TRBDragState : uint8_t { dsNone, dsMove, dsSizeL, dsSizeT, dsSizeR, dsSizeB, dsSizeTL, dsSizeTR, dsSizeBL, dsSizeBR };

class TRubberbandLayer : public TPositionedLayer {
public:
  // Called on every pointer move of a drag with the location before the drag and the proposed one
  // (location pixels), which the handler may correct; the band then takes NewLocation.
  using TRBResizingEvent = std::function<void(TCustomLayer* Sender, const TFloatRect& OldLocation, TFloatRect& NewLocation,
                                              TRBDragState DragState, TShiftState Shift)>;

  explicit TRubberbandLayer(TLayerCollection* Owner);
  // The frame, its stipple and the handles keep to the clip; a stipple's colours do not depend on it.
  bool PaintsInsideClip() const override { return true; }

  TRBHandles Handles() const { return FHandles; }
  void SetHandles(TRBHandles Value);
  int32_t HandleSize() const { return FHandleSize; }
  void SetHandleSize(int32_t Value);
  TColor32 HandleFill() const { return FHandleFill; }
  void SetHandleFill(TColor32 Value);
  TColor32 HandleFrame() const { return FHandleFrame; }
  void SetHandleFrame(TColor32 Value);
  const std::vector<TColor32>& FrameStipple() const { return FFrameStipple; }
  void SetFrameStipple(const std::vector<TColor32>& Value);
  float FrameStippleStep() const { return FFrameStippleStep; }
  void SetFrameStippleStep(float Value);
  // Corner and side drags keep the band's width : height.
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value) { FProportional = Value; }
  // The layer under the band that the band frames: the band takes its location and scaling, and
  // its location follows the band's from then on.
  TPositionedLayer* ChildLayer() const { return FChildLayer; }
  void SetChildLayer(TPositionedLayer* Value);
  // A drag runs; a host may end it by clearing the flag.
  bool Dragging() const { return FIsDragging; }
  void SetDragging(bool Value) { FIsDragging = Value; }
  // The smallest width and height a drag leaves (location pixels).
  float MinWidth() const { return FMinWidth; }
  float MinHeight() const { return FMinHeight; }
  void SetMinSize(float W, float H);

  // What a press at (X, Y) in control pixels would take.
  TRBDragState GetDragState(int32_t X, int32_t Y) const;
  TRBDragState CurrentDragState() const { return FDragState; }

  void SetLocation(const TFloatRect& Value) override;
  void Paint(TBitmap32& Buffer) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  TRBResizingEvent OnResizing;
  // After the band took a new location by the user's drag.
  std::function<void(TCustomLayer* Sender)> OnUserChange;

protected:
  bool DoHitTest(int32_t X, int32_t Y) override;
  // The adjusted location rounded to whole control pixels.
  TRect AdjustedRect() const;
  // The square handle centred on (X, Y).
  void DrawHandle(TBitmap32& Buffer, int32_t X, int32_t Y) const;
  // The centre of every handle the Handles set enables on R, in drawing order: the corners top-left,
  // top-right, bottom-left, bottom-right, then the sides top, left, right, bottom.
  void ForEachHandle(const TRect& R, const std::function<void(int32_t X, int32_t Y)>& Visit) const;

private:
  TFloatRect DraggedLocation(TFloatPoint Delta, TShiftState Shift) const;
  static TCursor CursorOf(TRBDragState State);

  TRBHandles FHandles = rhCenter | rhSides | rhCorners | rhFrame;
  int32_t FHandleSize = 3;
  TColor32 FHandleFill = 0xFFFFFFFF;
  TColor32 FHandleFrame = 0xFF000000;
  std::vector<TColor32> FFrameStipple{0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000};
  float FFrameStippleStep = 1.0f;
  bool FProportional = false;
  TPositionedLayer* FChildLayer = nullptr;
  bool FIsDragging = false;
  TRBDragState FDragState = dsNone;
  TFloatRect FOldLocation;
  TFloatPoint FDragStart;  // location pixels
  float FMinWidth = 1.0f;
  float FMinHeight = 1.0f;
};
