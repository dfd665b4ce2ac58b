// The skinned scroll bar of the timeline, the time-position bar and the key-point strip: no arrow
// buttons; the thumb is dragged, and a press on the track beside the thumb scrolls towards the
// pointer in steps of LargeChange div 4 every 55 ms while the button is held. Track and thumb are
// drawn from skin pictures cut into end caps, a stretched middle and, for the thumb, a centre grip,
// with a hover set and a pressed set for the thumb. OnChange is raised for every change of
// Position, also one made by code.
//
// The thumb's place and length are those of the last painting. The hover look and the repeated
// steps use the last pointer position the bar saw in its own mouse events ("outside" once the
// pointer has left it).
#pragma once

#include <QTimer>

#include "platform/raster/Picture.h"
#include "platform/widgets/Controls.h"

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
// What the current press acts on: nothing, the thumb, the track before or after the thumb.
enum TScrollBarDragMode : uint8_t { sbdmNone, sbdmThumb, sbdmLeft, sbdmRight, sbdmTop, sbdmBottom };

class TImageScrollBar : public TPaintBox {
  Q_OBJECT
public:
  explicit TImageScrollBar(QWidget* Parent = nullptr);

  TScrollBarKind Kind() const { return FKind; }
  // A new kind swaps the control's width and height.
  void SetKind(TScrollBarKind Value);
  // The content size, the visible part of it and the first visible unit (0 .. Max - PageSize).
  int32_t Max() const { return FMax; }
  void SetMax(int32_t Value);
  int32_t PageSize() const { return FPageSize; }
  void SetPageSize(int32_t Value);
  int32_t Position() const { return FPosition; }
  // Lowered to Max - PageSize, then raised to 0; a change raises OnChange and repaints.
  void SetPosition(int32_t Value);
  // A quarter of it is the step of a track press.
  int32_t LargeChange() const { return FLargeChange; }
  void SetLargeChange(int32_t Value);
  // Stored only: the bar has no arrows.
  int32_t SmallChange() const { return FSmallChange; }
  void SetSmallChange(int32_t Value);

  // The skin pictures: track pieces (L, R for a horizontal bar, T, B for a vertical one, C for
  // both) and the thumb's normal, hover and pressed sets. The setters copy the picture and repaint
  // nothing.
#define TM_SCROLLBAR_PICTURE(Name)                 \
  const TPicture& Name() const { return F##Name; } \
  void Set##Name(const TPicture& Value) { F##Name.Assign(Value); }
  TM_SCROLLBAR_PICTURE(BackgroundL)
  TM_SCROLLBAR_PICTURE(BackgroundT)
  TM_SCROLLBAR_PICTURE(BackgroundC)
  TM_SCROLLBAR_PICTURE(BackgroundR)
  TM_SCROLLBAR_PICTURE(BackgroundB)
  TM_SCROLLBAR_PICTURE(ThumbL)
  TM_SCROLLBAR_PICTURE(ThumbT)
  TM_SCROLLBAR_PICTURE(ThumbC)
  TM_SCROLLBAR_PICTURE(ThumbR)
  TM_SCROLLBAR_PICTURE(ThumbB)
  TM_SCROLLBAR_PICTURE(ThumbCenter)
  TM_SCROLLBAR_PICTURE(ThumbMoveL)
  TM_SCROLLBAR_PICTURE(ThumbMoveT)
  TM_SCROLLBAR_PICTURE(ThumbMoveC)
  TM_SCROLLBAR_PICTURE(ThumbMoveR)
  TM_SCROLLBAR_PICTURE(ThumbMoveB)
  TM_SCROLLBAR_PICTURE(ThumbMoveCenter)
  TM_SCROLLBAR_PICTURE(ThumbDownL)
  TM_SCROLLBAR_PICTURE(ThumbDownT)
  TM_SCROLLBAR_PICTURE(ThumbDownC)
  TM_SCROLLBAR_PICTURE(ThumbDownR)
  TM_SCROLLBAR_PICTURE(ThumbDownB)
  TM_SCROLLBAR_PICTURE(ThumbDownCenter)
#undef TM_SCROLLBAR_PICTURE
  // Takes every skin picture of From (a bar in another window's look) and repaints.
  void AssignPictures(const TImageScrollBar& From);

  TNotifyEvent OnChange;

  // One step of a held track press: moves Position by LargeChange div 4 towards the pointer while
  // the thumb has not reached it. The repeat timer calls it every 55 ms.
  void RepeatTimerTick();
  // The repeat timer runs.
  bool RepeatTimerActive() const { return FTimerHelper.isActive(); }

protected:
  void Paint(QPainter& Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseLeave() override;

private:
  // One set of thumb pictures: the two caps, the middle and the centre grip.
  struct TThumbSet {
    const TPicture& First;  // left or top cap
    const TPicture& Middle;
    const TPicture& Last;  // right or bottom cap
    const TPicture& Grip;
  };
  TThumbSet NormalSet() const;
  TThumbSet ThumbSetToDraw() const;
  TScrollBarDragMode HitTest(int32_t X, int32_t Y) const;
  void PaintBar(QPainter& Canvas);

  TScrollBarKind FKind = sbHorizontal;
  int32_t FPos = 0;  // grab offset of the pointer inside the thumb at the press
  int32_t ThumbX = 0;
  int32_t ThumbW = 0;
  int32_t ThumbY = 0;
  int32_t ThumbH = 0;
  TScrollBarDragMode FDragMode = sbdmNone;
  TPoint FDragPoint;
  QTimer FTimerHelper;
  TPoint FPointer;  // the last pointer position seen, or far outside
  TPicture FBackgroundL, FBackgroundT, FBackgroundC, FBackgroundR, FBackgroundB;
  TPicture FThumbL, FThumbT, FThumbC, FThumbR, FThumbB, FThumbCenter;
  TPicture FThumbMoveL, FThumbMoveT, FThumbMoveC, FThumbMoveR, FThumbMoveB, FThumbMoveCenter;
  TPicture FThumbDownL, FThumbDownT, FThumbDownC, FThumbDownR, FThumbDownB, FThumbDownCenter;
  int32_t FMax = 100;
  int32_t FPosition = 0;
  int32_t FPageSize = 10;
  int32_t FLargeChange = 10;
  int32_t FSmallChange = 4;
};
