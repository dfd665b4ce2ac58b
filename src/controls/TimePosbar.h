// The time-position bar: a zoomable time ruler with a thumb for the current position, a band of
// draggable markers and a scroll bar at the bottom. It hosts TTimePosbarBlock and paints it through
// its Buffer, feeds it the pointer, scrolls with the wheel and with an auto-scroll timer while a
// drag nears an edge, wires optional zoom buttons, a zoom position bar and a zoom label to the 17
// zoom steps, and takes its skin pictures from a picture list that outlives it.
//
// Hit tests and the hover look use the last pointer position the bar saw in its own mouse and
// enter events. Scrolls the user makes (wheel, scroll bar, auto-scroll) take the keyboard focus;
// the scroll that follows a position set by code does not.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"
#include "controls/TimePosbarBlock.h"
#include "controls/TimeStrip.h"
#include "platform/widgets/Controls.h"

using TOnMarkerEvent = std::function<void(TObject* Sender, int32_t MarkerIndex)>;
using TOnMoveMarkerEvent =
    std::function<void(TObject* Sender, int32_t MarkerIndex, bool MovingComplete, int64_t NewTime, int64_t OldTime)>;

// Which picture of the list supplies each skin slot of the bar (-1: none).
class TTimePosbarBitmaps : public TTimeStripBitmaps {
public:
  explicit TTimePosbarBitmaps(TTimePosbarBlock* TimePosbarBlock) : FTimePosbarBlock(TimePosbarBlock) {}

  void ResetIndexes();
  // Puts the pictures into their slots and re-lays the block out.
  void Change();
  // Copies the ten indexes (not the list) into Dest and applies them there.
  void AssignTo(TTimePosbarBitmaps& Dest) const;

  int32_t BitmapIdxTimePhone = -1;
  int32_t BitmapIdxMarkerNormal = -1;
  int32_t BitmapIdxMarkerMove = -1;
  int32_t BitmapIdxMarkerDown = -1;
  int32_t BitmapIdxMarkerSelectNormal = -1;
  int32_t BitmapIdxMarkerSelectMove = -1;
  int32_t BitmapIdxMarkerSelectDown = -1;
  int32_t BitmapIdxThumbNormal = -1;
  int32_t BitmapIdxThumbMove = -1;
  int32_t BitmapIdxThumbDown = -1;

private:
  TTimePosbarBlock* FTimePosbarBlock;
};

class TTimePosbar : public TTimeStripControl {
  Q_OBJECT
public:
  explicit TTimePosbar(QWidget* Parent = nullptr);
  ~TTimePosbar() override;

  // --- Skin ---
  TTimePosbarBitmaps& TimePosbarBitmaps() { return *FTimePosbarBitmaps; }
  void SetTimePosbarBitmaps(const TTimePosbarBitmaps& Value) { Value.AssignTo(*FTimePosbarBitmaps); }
  // Applies the skin pictures (also done by the first painting).
  void ChangeTimePosbarBitmaps();
  // The embedded scroll bar's pictures.
#define TM_TIMEPOSBAR_SCROLL_PICTURE(Name, Bar)                             \
  const TPicture& Name() const { return FScrollBar->Bar(); }                \
  void Set##Name(const TPicture& Value) { FScrollBar->Set##Bar(Value); }
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollBackgroundL, BackgroundL)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollBackgroundC, BackgroundC)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollBackgroundR, BackgroundR)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbL, ThumbL)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbC, ThumbC)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbR, ThumbR)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbCenter, ThumbCenter)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbMoveL, ThumbMoveL)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbMoveC, ThumbMoveC)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbMoveR, ThumbMoveR)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbMoveCenter, ThumbMoveCenter)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbDownL, ThumbDownL)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbDownC, ThumbDownC)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbDownR, ThumbDownR)
  TM_TIMEPOSBAR_SCROLL_PICTURE(ScrollThumbDownCenter, ThumbDownCenter)
#undef TM_TIMEPOSBAR_SCROLL_PICTURE

  // --- Zoom controls (not owned) ---
  TImageButton* ButtonScaleUp() const { return FButtonScaleUp; }
  // The old button loses its click handlers, the new one gets ButtonScaleClick.
  void SetButtonScaleUp(TImageButton* Value);
  TImageButton* ButtonScaleDown() const { return FButtonScaleDown; }
  void SetButtonScaleDown(TImageButton* Value);
  TPosbar* ScalePosbar() const { return FPosbarScale; }
  // The old bar loses its handlers; the new one gets ScalePosbarChangePos and the range 0 .. 16.
  void SetScalePosbar(TPosbar* Value);
  QLabel* LabelScaleValue() const { return FLabelScaleValue; }
  void SetLabelScaleValue(QLabel* Value) { FLabelScaleValue = Value; }

  bool MarkerNumberVisible() const { return FTimePosbarBlock && FTimePosbarBlock->MarkerNumberVisible(); }
  void SetMarkerNumberVisible(bool Value) {
    if (FTimePosbarBlock) FTimePosbarBlock->SetMarkerNumberVisible(Value);
  }

  // --- State ---
  QTimer& TimerHelper() { return FTimerHelper; }
  int32_t TimerHelperTag() const { return FTimerHelperTag; }
  void SetTimerHelperTag(int32_t Value) { FTimerHelperTag = Value; }
  TTimePosbarBlock* TimePosbarBlock() const { return FTimePosbarBlock.get(); }
  TImageScrollBar* ScrollBar() const { return FScrollBar; }
  int32_t MarkerIndex() const;
  void SetMarkerIndex(int32_t Value);
  TRect GetBlocksArea() const { return TRect(0, 0, width(), height()); }
  int32_t ScrollMinMarginsLeft() const { return FScrollMinMarginsLeft; }
  void SetScrollMinMarginsLeft(int32_t Value);
  int32_t ScrollMinMarginsRight() const { return FScrollMinMarginsRight; }
  void SetScrollMinMarginsRight(int32_t Value);

  void UpdateHorizScrollBar();
  // Re-lays the block out and repaints at once.
  void Refresh();
  // The full relayout: buffer size, scroll bar range and place, the block's layout.
  void Resize();

  // --- Handlers, public so that tests can drive them ---
  void TimerHelperTimer();
  void ButtonScaleClick(TObject* Sender);
  void ScalePosbarChangePos(TObject* Sender, TMovingState MovingState, int64_t NewPosition);
  void ScrollBarChange(TObject* Sender);

  // The scroll that follows a position set by code is running.
  bool FollowScrolling() const { return FFollowScrolling; }
  void SetFollowScrolling(bool Value) { FFollowScrolling = Value; }

  TBitmap32 Buffer;
  int32_t CursorDragTag = 0;

  TNotifyEvent OnBeginChangeTime;
  TNotifyEvent OnMoveChangeTime;
  TNotifyEvent OnEndChangeTime;
  TNotifyEvent OnChangeScale;
  TNotifyEvent OnSelectMarker;
  TNotifyEvent OnUnSelectMarker;
  TOnMarkerEvent OnMarkerMouseEnter;
  TOnMarkerEvent OnMarkerMouseLeave;
  TNotifyEvent OnBeforeMoveMarker;
  TOnMoveMarkerEvent OnMoveMarker;
  TOnMoveMarkerEvent OnAfterMoveMarker;
  TNotifyEvent OnResize;

protected:
  void Paint(QPainter& Canvas) override;
  TTimeStripBlock* StripBlock() const override { return FTimePosbarBlock.get(); }

  void resizeEvent(QResizeEvent* Event) override;
  void WheelStep(bool Down, TShiftState Shift) override;

private:
  void CreateScrollBar();
  void PlaceScrollBar();
  void TakeFocus();
  void ThumbDragScroll(int32_t Step);
  void MarkerDragScroll(int32_t Step);

  std::unique_ptr<TTimePosbarBlock> FTimePosbarBlock;
  QTimer FTimerHelper;
  int32_t FTimerHelperTag = 1;
  bool FScrollUp = false;
  bool FChangeBitmaps = false;
  int32_t FScrollMinMarginsLeft = 0;
  int32_t FScrollMinMarginsRight = 0;
  QPointer<TImageScrollBar> FScrollBar;
  std::unique_ptr<TTimePosbarBitmaps> FTimePosbarBitmaps;
  // The round thumb the bar draws for itself (SetTimePosbarKnob), made again when the track moves.
  std::unique_ptr<TBitmap32List> FOwnPictures;
  int32_t FKnobDiameter = 0;
  uint32_t FKnobNormal = 0, FKnobActive = 0;
  void MakeKnob();
  friend void SetTimePosbarKnob(TTimePosbar*, int32_t, uint32_t, uint32_t);
  friend void SetTimePosbarScaleShown(TTimePosbar*, bool);
  QPointer<TImageButton> FButtonScaleUp;
  QPointer<TImageButton> FButtonScaleDown;
  QPointer<TPosbar> FPosbarScale;
  QPointer<QLabel> FLabelScaleValue;
  bool FFollowScrolling = false;
};
