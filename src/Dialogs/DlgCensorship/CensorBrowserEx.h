// The key-point strip of the censorship dialog: a zoomable time ruler with a draggable time cursor,
// a row of numbered frames (one per key point of the chosen censor area), the stretches in which
// that area shows and the clip's cut range, over a scroll bar of its own. The drawing and pointer
// model is a block the strip makes through a factory (CensorBrowserBlock.h supplies the dialog's);
// the strip paints the block into its buffer, feeds it the pointer, scrolls with the wheel and with
// an auto-scroll timer while the cursor is dragged near an edge, and wires optional zoom buttons, a
// zoom bar and a zoom label to the 17 zoom steps. It holds no model: the host owns the areas.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"
#include "controls/TimePosbarRules.h"
#include "platform/raster/Bitmap32.h"
#include "controls/TimeStrip.h"
#include "platform/widgets/Controls.h"

class TCensorBrowser;

using TOnFrameEvent = std::function<void(TObject* Sender, int32_t FrameIndex)>;
using TOnMoveFrameEvent =
    std::function<void(TObject* Sender, int32_t FrameIndex, bool MovingComplete, int64_t NewTime, int64_t OldTime)>;

// The skin slots a block draws with.
enum class TCensorBrowserSkin : uint8_t {
  TimePhone,
  ThumbNormal,
  ThumbMove,
  ThumbDown,
  FrameNormal,
  FrameMove,
  FrameDown,
  FrameSelectNormal,
  FrameSelectMove,
  FrameSelectDown
};

// What the strip calls on its block.
class TCensorBrowserCustomBlock : public TTimeStripCustomBlock<TCensorBrowser> {
public:
  static constexpr int32_t ScaleSteps = kTimeStripScaleSteps;

  explicit TCensorBrowserCustomBlock(TCensorBrowser* Parent) : TTimeStripCustomBlock(Parent) {}

  // The zoom factor and its step in the table (0 .. 16).
  virtual double Scale() const = 0;
  virtual int32_t CurrentIndexScale() const = 0;
  virtual void ScaleUp() = 0;
  virtual void ScaleDown() = 0;
  virtual void SetScaleToIndex(int32_t ScaleIndex) = 0;
  // The time cursor's content pixel (not counting the scroll position or the margin).
  virtual int32_t CursorPixel() const = 0;
  // The cursor's time for a content pixel, at the current zoom.
  virtual int64_t PixelToTime(int64_t Pixel) const = 0;
  // The pointer during a drag, read by the auto-scroll timer.
  virtual TPoint MovingPos() const = 0;
  // The time cursor is being dragged.
  virtual bool CursorDragging() const = 0;
  // Hands a skin picture (not owned) to the drawer of a slot.
  virtual void SetSkinPicture(TCensorBrowserSkin Slot, TBitmap32* Picture) = 0;
  // The frames layer's selected key point (-1: none) and its setter.
  virtual int32_t FrameIndex() const = 0;
  virtual void SetFrameIndex(int32_t Value) = 0;
};

using TCensorBrowserBlockFactory = std::function<std::unique_ptr<TCensorBrowserCustomBlock>(TCensorBrowser*)>;

// Which picture of the list supplies each skin slot (-1: none).
class TCensorBrowserBitmaps : public TTimeStripBitmaps {
public:
  explicit TCensorBrowserBitmaps(TCensorBrowserCustomBlock* Block) : FBlock(Block) {}

  // Hands the pictures of every index that is 0 or more to their drawers.
  void Change();
  // Copies the ten indexes (not the list) into Dest and applies them there.
  void AssignTo(TCensorBrowserBitmaps& Dest) const;

  int32_t BitmapIdxTimePhone = -1;
  int32_t BitmapIdxThumbNormal = -1;
  int32_t BitmapIdxThumbMove = -1;
  int32_t BitmapIdxThumbDown = -1;
  int32_t BitmapIdxFrameNormal = -1;
  int32_t BitmapIdxFrameMove = -1;
  int32_t BitmapIdxFrameDown = -1;
  int32_t BitmapIdxFrameSelectNormal = -1;
  int32_t BitmapIdxFrameSelectMove = -1;
  int32_t BitmapIdxFrameSelectDown = -1;

private:
  TCensorBrowserCustomBlock* FBlock;
};

class TCensorBrowser : public TTimeStripControl {
  Q_OBJECT
public:
  // Without a factory the strip makes the censorship dialog's block.
  explicit TCensorBrowser(QWidget* Parent = nullptr, const TCensorBrowserBlockFactory& Factory = {});
  ~TCensorBrowser() override;

  // --- Skin ---
  TCensorBrowserBitmaps& CensorBrowserBitmaps() { return *FCensorBrowserBitmaps; }
  void SetCensorBrowserBitmaps(const TCensorBrowserBitmaps& Value) { Value.AssignTo(*FCensorBrowserBitmaps); }
  // Hands the skin pictures to the drawers (also done by the first painting).
  void ChangeCensorBrowserBitmaps();

  // --- Zoom controls (not owned) ---
  TImageButton* ButtonScaleUp() const { return FButtonScaleUp; }
  void SetButtonScaleUp(TImageButton* Value);
  TImageButton* ButtonScaleDown() const { return FButtonScaleDown; }
  void SetButtonScaleDown(TImageButton* Value);
  TPosbar* ScalePosbar() const { return FPosbarScale; }
  // Hooks the bar's position events to ScalePosbarChange and sets its range to 0 .. 16.
  void SetScalePosbar(TPosbar* Value);
  QLabel* LabelScaleValue() const { return FLabelScaleValue; }
  void SetLabelScaleValue(QLabel* Value) { FLabelScaleValue = Value; }
  // The zoom controls follow the block's zoom: the buttons enabled while a step is left, the bar at
  // the step, the label at Round(zoom x 100) "%".
  void UpdateScaleControls();

  // --- State ---
  int32_t FrameIndex() const { return FCensorBrowserBlock->FrameIndex(); }
  void SetFrameIndex(int32_t Value) { FCensorBrowserBlock->SetFrameIndex(Value); }
  QTimer& TimerHelper() { return FTimerHelper; }
  int32_t TimerHelperTag() const { return FTimerHelperTag; }
  void SetTimerHelperTag(int32_t Value) { FTimerHelperTag = Value; }
  TCensorBrowserCustomBlock* CensorBrowserBlock() const { return FCensorBrowserBlock.get(); }
  TImageScrollBar* ScrollBar() const { return FScrollBar; }
  TRect GetBlocksArea() const { return TRect(0, 0, width(), height()); }
  // The scroll bar's position, 0 without one.
  int32_t ScrollPos() const;
  void SetScrollPos(int64_t Value);

  void UpdateHorizScrollBar();
  // Re-lays the block out and repaints at once.
  void Refresh();
  // The full relayout: buffer, scroll bar, the block.
  void Resize();

  // --- Handlers, public so that tests drive them ---
  void TimerHelperTimer();
  void ScaleButtonClick(TObject* Sender);
  void ScalePosbarChange(TObject* Sender, TMovingState MovingState, int64_t NewPosition);
  void ScrollBarChange(TObject* Sender);

  TBitmap32 Buffer;
  int32_t CursorDragTag = 0;
  bool LockPaint = false;

  TNotifyEvent OnBeginChangeTime;
  TNotifyEvent OnMoveChangeTime;
  TNotifyEvent OnEndChangeTime;
  TNotifyEvent OnChangeScale;
  TNotifyEvent OnSelectFrame;
  TNotifyEvent OnUnSelectFrame;  // never raised
  TOnFrameEvent OnFrameMouseEnter;
  TOnFrameEvent OnFrameMouseLeave;
  TNotifyEvent OnBeforeMoveFrame;
  TOnMoveFrameEvent OnMoveFrame;
  TOnMoveFrameEvent OnAfterMoveFrame;

protected:
  void Paint(QPainter& Canvas) override;
  TTimeStripBlock* StripBlock() const override { return FCensorBrowserBlock.get(); }

  void resizeEvent(QResizeEvent* Event) override;
  void WheelStep(bool Down, TShiftState Shift) override;

private:
  void CreateScrollBar();
  void PlaceScrollBar();
  // Keeps the cursor at its place on the screen across a zoom change made by Change.
  void ZoomKeepingCursor(const std::function<void()>& Change);

  std::unique_ptr<TCensorBrowserCustomBlock> FCensorBrowserBlock;
  QTimer FTimerHelper;
  int32_t FTimerHelperTag = 1;
  bool FChangeBitmaps = false;
  QPointer<TImageScrollBar> FScrollBar;
  std::unique_ptr<TCensorBrowserBitmaps> FCensorBrowserBitmaps;
  QPointer<TImageButton> FButtonScaleUp;
  QPointer<TImageButton> FButtonScaleDown;
  QPointer<TPosbar> FPosbarScale;
  QPointer<QLabel> FLabelScaleValue;
  int32_t FOnChageLock = 0;  // while non-zero the scroll range is not recomputed
};
