/*
 * Runs the strip as a widget around a block that does the drawing and pointer work. A zoom or size
 * change passes through Resize, which sizes the buffer, sets the scroll range from the block's
 * scale, lays the block out and asks for a repaint. A scroll lays the block out again at the new
 * position. The skin pictures reach the block through TCensorBrowserBitmaps::Change, at the latest
 * on the first painting. Zoom buttons and the zoom bar belong to the host, so they are hooked and
 * unhooked here but not freed.
 */
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "controls/TimePosbarRules.h"

namespace {

constexpr int32_t kTimerInterval = 55;
constexpr int32_t kScrollBarHeight = 12;
// Has to equal twice TCensorBrowserBlock::Margin, or the scroll range stops matching the axis the
// block draws.
constexpr int32_t kAxisMargins = 66;  // 33 pixels left and right of the time axis

// Saturates instead of wrapping: 5,000,000,000 becomes 2,147,483,647, so a far scroll target ends
// at the limit rather than at a negative position.
int32_t Sat32(int64_t Value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// --- Skin pictures ---

void TCensorBrowserBitmaps::Change() {
  if (!FBlock) return;
  const std::pair<int32_t, TCensorBrowserSkin> skinSlots[] = {
      {BitmapIdxTimePhone, TCensorBrowserSkin::TimePhone},
      {BitmapIdxThumbNormal, TCensorBrowserSkin::ThumbNormal},
      {BitmapIdxThumbMove, TCensorBrowserSkin::ThumbMove},
      {BitmapIdxThumbDown, TCensorBrowserSkin::ThumbDown},
      {BitmapIdxFrameNormal, TCensorBrowserSkin::FrameNormal},
      {BitmapIdxFrameMove, TCensorBrowserSkin::FrameMove},
      {BitmapIdxFrameDown, TCensorBrowserSkin::FrameDown},
      {BitmapIdxFrameSelectNormal, TCensorBrowserSkin::FrameSelectNormal},
      {BitmapIdxFrameSelectMove, TCensorBrowserSkin::FrameSelectMove},
      {BitmapIdxFrameSelectDown, TCensorBrowserSkin::FrameSelectDown}};
  // An index of -1 is skipped rather than handed on as null, so resetting an index does not take
  // back a picture set earlier.
  for (const auto& [index, slot] : skinSlots)
    if (index >= 0) FBlock->SetSkinPicture(slot, GetBitmap(index));
  FBlock->Resize();
}

void TCensorBrowserBitmaps::AssignTo(TCensorBrowserBitmaps& Dest) const {
  // Assigning to itself skips the copy but still applies the pictures. Dest looks the indexes up
  // in its own list, so the same index may name another picture there.
  if (&Dest != this) {
    Dest.BitmapIdxTimePhone = BitmapIdxTimePhone;
    Dest.BitmapIdxThumbNormal = BitmapIdxThumbNormal;
    Dest.BitmapIdxThumbMove = BitmapIdxThumbMove;
    Dest.BitmapIdxThumbDown = BitmapIdxThumbDown;
    Dest.BitmapIdxFrameNormal = BitmapIdxFrameNormal;
    Dest.BitmapIdxFrameMove = BitmapIdxFrameMove;
    Dest.BitmapIdxFrameDown = BitmapIdxFrameDown;
    Dest.BitmapIdxFrameSelectNormal = BitmapIdxFrameSelectNormal;
    Dest.BitmapIdxFrameSelectMove = BitmapIdxFrameSelectMove;
    Dest.BitmapIdxFrameSelectDown = BitmapIdxFrameSelectDown;
  }
  Dest.Change();
}

// --- The control ---

TCensorBrowser::TCensorBrowser(QWidget* Parent, const TCensorBrowserBlockFactory& Factory)
    : TTimeStripControl(Parent) {
  setFocusPolicy(Qt::ClickFocus);
  // Paint covers the widget from the buffer, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Delivers moves without a pressed button, which hovering over frames and cursor depends on.
  setMouseTracking(true);
  // The block comes first because the bitmaps object takes a raw pointer to it. The scroll bar
  // does not exist yet at this point, so ScrollPos gives 0 to a block that asks while it is being
  // built.
  FCensorBrowserBlock = Factory ? Factory(this) : std::make_unique<TCensorBrowserBlock>(this);
  CreateScrollBar();
  FCensorBrowserBitmaps = std::make_unique<TCensorBrowserBitmaps>(FCensorBrowserBlock.get());
  FTimerHelper.setInterval(kTimerInterval);
  connect(&FTimerHelper, &QTimer::timeout, this, [this] { TimerHelperTimer(); });
}

TCensorBrowser::~TCensorBrowser() {
  SetButtonScaleUp(nullptr);
  SetButtonScaleDown(nullptr);
  SetScalePosbar(nullptr);
  FTimerHelper.stop();
  // The scroll bar is a child widget and dies after this body. Its callback captures this strip
  // and would reach a block that is already gone.
  if (FScrollBar) FScrollBar->OnChange = nullptr;
  FCensorBrowserBlock.reset();
}

void TCensorBrowser::CreateScrollBar() {
  FScrollBar = TimeStripCreateScrollBar(this, [this](TObject* Sender) { ScrollBarChange(Sender); });
  PlaceScrollBar();
}

void TCensorBrowser::PlaceScrollBar() {
  if (FScrollBar) FScrollBar->setGeometry(0, height() - kScrollBarHeight, std::max(width(), 0), kScrollBarHeight);
}

void TCensorBrowser::ChangeCensorBrowserBitmaps() {
  FChangeBitmaps = true;
  FCensorBrowserBitmaps->Change();
}

int32_t TCensorBrowser::ScrollPos() const { return FScrollBar ? FScrollBar->Position() : 0; }

void TCensorBrowser::SetScrollPos(int64_t Value) {
  if (FScrollBar) FScrollBar->SetPosition(Sat32(Value));
}

// --- Zoom controls ---

void TCensorBrowser::SetButtonScaleUp(TImageButton* Value) {
  if (Value == FButtonScaleUp) return;
  // The replaced button loses its handlers, otherwise it would go on asking this strip to zoom.
  if (FButtonScaleUp) FButtonScaleUp->OnClick = FButtonScaleUp->OnDblClick = nullptr;
  FButtonScaleUp = Value;
  if (!Value) return;
  // The button may outlive the strip, so the handler holds a guarded pointer and does nothing once
  // the strip is destroyed.
  const QPointer<TCensorBrowser> self(this);
  Value->OnClick = Value->OnDblClick = [self](TObject* Sender) {
    if (self) self->ScaleButtonClick(Sender);
  };
}

void TCensorBrowser::SetButtonScaleDown(TImageButton* Value) {
  if (Value == FButtonScaleDown) return;
  if (FButtonScaleDown) FButtonScaleDown->OnClick = FButtonScaleDown->OnDblClick = nullptr;
  FButtonScaleDown = Value;
  if (!Value) return;
  const QPointer<TCensorBrowser> self(this);
  Value->OnClick = Value->OnDblClick = [self](TObject* Sender) {
    if (self) self->ScaleButtonClick(Sender);
  };
}

void TCensorBrowser::SetScalePosbar(TPosbar* Value) {
  if (Value == FPosbarScale) return;
  if (FPosbarScale)
    FPosbarScale->OnChangePosBegin = FPosbarScale->OnChangePosMoving = FPosbarScale->OnChangePosEnd = nullptr;
  FPosbarScale = Value;
  if (!Value) return;
  const QPointer<TCensorBrowser> self(this);
  Value->OnChangePosBegin = Value->OnChangePosMoving = Value->OnChangePosEnd =
      [self](TObject* Sender, TMovingState State, int64_t NewPosition) {
        if (self) self->ScalePosbarChange(Sender, State, NewPosition);
      };
  Value->SetMin(0);
  Value->SetMax(TCensorBrowserCustomBlock::ScaleSteps - 1);
}

void TCensorBrowser::UpdateScaleControls() {
  const TCensorBrowserCustomBlock& b = *FCensorBrowserBlock;
  const int32_t index = b.CurrentIndexScale();
  // At step 0 there is nothing left to zoom out to and at step 16 nothing to zoom in to. A scale
  // of 1.5 reads "150%".
  if (FButtonScaleDown) FButtonScaleDown->setEnabled(index > 0);
  if (FButtonScaleUp) FButtonScaleUp->setEnabled(index < TCensorBrowserCustomBlock::ScaleSteps - 1);
  if (FPosbarScale) FPosbarScale->SetPosition(index);
  if (FLabelScaleValue)
    FLabelScaleValue->setText(QString::number(static_cast<int64_t>(std::nearbyint(b.Scale() * 100))) +
                              QLatin1Char('%'));
}

void TCensorBrowser::ZoomKeepingCursor(const std::function<void()>& Change) {
  TCensorBrowserCustomBlock& b = *FCensorBrowserBlock;
  // Pixel and scroll position are read before the change because both move with the zoom. With the
  // cursor at pixel 200 and scroll 50 it stands 150 into the view; if zooming puts it at pixel
  // 400, the new scroll is 400 + 50 - 200 = 250, again 150 into the view.
  const int64_t oldPixel = b.CursorPixel();
  const int64_t oldPos = ScrollPos();
  Change();
  // The new scroll range has to be in place before the position is set, since zooming in may need
  // a position beyond the old range.
  Resize();
  SetScrollPos(int64_t(b.CursorPixel()) + oldPos - oldPixel);
  if (OnChangeScale) OnChangeScale(this);
}

void TCensorBrowser::ScaleButtonClick(TObject* Sender) {
  if (!Sender) return;
  TCensorBrowserCustomBlock& b = *FCensorBrowserBlock;
  // A sender that is neither button leaves the zoom alone, yet the relayout and OnChangeScale
  // still follow.
  ZoomKeepingCursor([&] {
    if (FButtonScaleUp && Sender == static_cast<TObject*>(FButtonScaleUp.data()))
      b.ScaleUp();
    else if (FButtonScaleDown && Sender == static_cast<TObject*>(FButtonScaleDown.data()))
      b.ScaleDown();
  });
}

void TCensorBrowser::ScalePosbarChange(TObject* Sender, TMovingState, int64_t NewPosition) {
  if (!Sender || !FPosbarScale || Sender != static_cast<TObject*>(FPosbarScale.data())) return;
  TCensorBrowserCustomBlock& b = *FCensorBrowserBlock;
  ZoomKeepingCursor([&] {
    // Limited in 64 bits before the cast, so a huge position cannot wrap into a valid step; one
    // step past either end still reaches the block.
    b.SetScaleToIndex(static_cast<int32_t>(std::clamp<int64_t>(NewPosition, -1, TCensorBrowserCustomBlock::ScaleSteps)));
  });
}

// --- Layout and painting ---

void TCensorBrowser::UpdateHorizScrollBar() {
  if (!FScrollBar || FOnChageLock != 0) return;
  // Content width is the axis width times the zoom: a strip 866 wide at scale 2 gives 1600 against
  // a page of 800. A non-finite product counts as 0, and the limit of 1e9 keeps the cast from
  // double defined.
  const double max = std::nearbyint(double(width() - kAxisMargins) * FCensorBrowserBlock->Scale());
  TimeStripUpdateScrollBar(FScrollBar, std::isfinite(max) ? Sat32(static_cast<int64_t>(std::clamp(max, -1e9, 1e9))) : 0,
                           width() - kAxisMargins);
}

void TCensorBrowser::Resize() {
  Buffer.SetFont(TFont(font()));
  Buffer.SetSize(std::max(width(), 0), std::max(height(), 0));
  // Goes before the block's own layout, which depends on the scroll position.
  UpdateHorizScrollBar();
  PlaceScrollBar();
  FCensorBrowserBlock->Resize();
  update();
}

void TCensorBrowser::resizeEvent(QResizeEvent*) { Resize(); }

void TCensorBrowser::Refresh() {
  // Leaves buffer size and scroll range as they are; use Resize when width or zoom changed.
  FCensorBrowserBlock->Resize();
  repaint();
}

void TCensorBrowser::Paint(QPainter& Canvas) {
  if (!FChangeBitmaps) ChangeCensorBrowserBitmaps();
  if (Buffer.Empty() && width() > 0 && height() > 0) Resize();
  if (Buffer.Empty()) return;
  // While LockPaint is set the last drawn buffer is shown again, without asking the block.
  if (!LockPaint) FCensorBrowserBlock->Paint(Buffer);
  Buffer.DrawTo(Canvas, 0, 0);
}

// --- Wheel ---

void TCensorBrowser::WheelStep(bool Down, TShiftState Shift) {
  // Ctrl zooms without ZoomKeepingCursor, so the scroll position is not moved after the cursor and
  // OnChangeScale is not raised from here. Without modifiers the wheel scrolls, and with other
  // modifiers it does nothing.
  if (Shift & ssCtrl) {
    if (Down)
      FCensorBrowserBlock->ScaleDown();
    else
      FCensorBrowserBlock->ScaleUp();
    Resize();
  } else if (Shift == TShiftState()) {
    TimeStripWheelScroll(FScrollBar, Down);
  }
}

// --- Scrolling ---

void TCensorBrowser::ScrollBarChange(TObject*) {
  TimeStripTakeFocus(this);
  if (TimeStripPullBackScroll(FScrollBar)) return;
  FCensorBrowserBlock->Resize();
  InvalidateComponent(false);
}

void TCensorBrowser::TimerHelperTimer() {
  // Works as a one-shot: each tick stops the timer and starts it again only while the cursor is
  // dragged. A tick with no change also restarts it, so scrolling can begin when the pointer
  // reaches an edge later.
  FTimerHelper.stop();
  if (!FScrollBar || FTimerHelperTag != 4) return;
  const int64_t change =
      TimeStripCursorScrollChange(FCensorBrowserBlock->MovingPos(), width(), height(), FScrollBar->SmallChange());
  if (change != 0) FScrollBar->SetPosition(Sat32(int64_t(FScrollBar->Position()) + change));
  if (FCensorBrowserBlock->CursorDragging()) FTimerHelper.start(kTimerInterval);
}
