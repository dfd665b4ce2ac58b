// The part the time strips share (the position bar and the censorship window's key-point strip):
// the pointer as the strip saw it last (for hit tests and hover looks), its screen mapping and
// cursor, the throttled repaint and the wheel counted in whole notches.
#pragma once

#include <functional>

#include "platform/base/Object.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/Controls.h"

// The picture list a strip's skin slots index into. The list belongs to the host and must outlive
// the strip; the drawers hold plain pointers into it.
class TTimeStripBitmaps {
public:
  // The picture at Index; null without a list or for an index outside it.
  TBitmap32* GetBitmap(int32_t Index) const;
  TBitmap32List* Bitmap32List() const { return FBitmap32List; }
  void SetBitmap32List(TBitmap32List* Value) { FBitmap32List = Value; }

private:
  TBitmap32List* FBitmap32List = nullptr;
};

// What a strip calls on its block: painting, layout and the pointer in client coordinates.
class TTimeStripBlock : public TObject {
public:
  virtual void Paint(TBitmap32& Buffer) = 0;
  virtual void Resize() = 0;
  virtual int32_t GetHeigth() const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual bool HitTest(int32_t X, int32_t Y) = 0;
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y) = 0;
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;
};

// A block that knows its strip.
template <typename TControl>
class TTimeStripCustomBlock : public TTimeStripBlock {
public:
  explicit TTimeStripCustomBlock(TControl* Parent) : FParent(Parent) {}
  TControl* Parent() const { return FParent; }

protected:
  TControl* FParent;
};

class TTimeStripControl : public TGraphicControl {
  Q_OBJECT
public:
  explicit TTimeStripControl(QWidget* Parent = nullptr);

  // The last pointer position seen in the control's own events, in control coordinates.
  TPoint PointerPos() const { return FPointer; }
  // The same in screen coordinates.
  TPoint ScreenPointer() const;
  TPoint ClientToScreen(const TPoint& P) const;
  TPoint ScreenToClient(const TPoint& P) const;
  // Moves the pointer horizontally (where the window system allows it) and the position the strip
  // remembers.
  void MovePointerBy(int32_t Dx);
  // The control's own cursor: a hand set during a drag never stays over the rest of the program.
  void SetScreenCursor(TCursor Cursor);
  TCursor ScreenCursor() const { return FScreenCursor; }
  // Requests a repaint when CheckTime is false or more than 55 ms have passed since the last one.
  void InvalidateComponent(bool CheckTime);

  // A press is in progress (a double click starts none).
  bool IsMouseDown() const { return FMouseDown; }

  // The pointer in client coordinates: the press focuses the strip and goes to its block, every
  // event asks for a repaint (throttled unless a press is in progress); a release leaves no hand
  // cursor behind.
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  // A monotonic millisecond tick; tests replace it.
  std::function<uint32_t()> TickCount;
  uint32_t LastInvalidate = 0;
  // The button of the last press.
  TMouseButton MouseButton = mbLeft;

protected:
  // One wheel notch (Down: towards the user) with the keys held, while the pointer is inside.
  virtual void WheelStep(bool Down, TShiftState Shift) = 0;
  // The strip's block, which takes the pointer.
  virtual TTimeStripBlock* StripBlock() const = 0;
  void MouseLeave() override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  TPoint FPointer;
  TCursor FScreenCursor = crDefault;
  int32_t FWheelDelta = 0;
  bool FMouseDown = false;
  TPoint FLastMouseMove;
};
