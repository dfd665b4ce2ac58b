/*
 * Runs a time strip around a TTimePosbarBlock, which draws the strip, while the control supplies
 * the buffer, the scroll bar, the zoom inputs and the auto-scroll timer. Resize sets the buffer
 * and the scroll range before the block lays itself out; Paint lets the block draw into the buffer
 * and copies that to the widget. The zoom buttons and slider change the block's scale, lay out
 * again and correct the scroll so that the current time keeps its place. Skin pictures reach the
 * layers by index through TTimePosbarBitmaps.
 */
#include "controls/TimePosbar.h"
#include "controls/TimePosbarAccess.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/MathUtils.h"

namespace {

constexpr int32_t kTimerInterval = 55;  // ms between auto-scroll steps and between hover repaints
constexpr int32_t kScrollBarHeight = 12;

int32_t Sat32(int64_t Value) { return TimePosbarClamp32(Value); }
int32_t SatRound(double Value) { return TimePosbarRoundPixel(Value); }

}  // namespace

// --- What the time strips share ---

uint32_t TimeStripTickCount() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<uint32_t>(clock.elapsed());
}

bool TimeStripRepaintDue(uint32_t Now, uint32_t Last, bool CheckTime) {
  // Unsigned subtraction both ways gives the shorter distance, so a wrapped counter or a Last
  // ahead of Now does no harm: Last 0xFFFFFFF0 and Now 0x10 are 32 ms apart, which is not yet due
  // because it must exceed 55.
  const uint32_t a = Now - Last;
  const uint32_t b = Last - Now;
  return !CheckTime || std::min(a, b) > uint32_t(kTimerInterval);
}

void TimeStripUpdateScrollBar(TImageScrollBar* Bar, int32_t Max, int32_t PageLimit) {
  if (!Bar) return;
  Bar->SetPageSize(0);
  const int32_t max = std::max(Max, 0);
  Bar->SetMax(max);
  // The page never exceeds the maximum, and equal values mean that everything fits and hide the
  // bar. Max 1000 with PageLimit 400 shows the bar and pulls a position of 700 back to 600; Max
  // 300 gives a page of 300 and hides it.
  Bar->SetPageSize(std::max(std::min(max, PageLimit), 0));
  Bar->setVisible(Bar->PageSize() < Bar->Max());
  Bar->SetLargeChange(Bar->PageSize());
  Bar->SetSmallChange(13);
  if (int64_t(Bar->Position()) + Bar->PageSize() > Bar->Max()) Bar->SetPosition(Bar->Max() - Bar->PageSize());
}

int64_t TimeStripCursorScrollChange(const TPoint& P, int32_t Width, int32_t Height, int32_t S) {
  const int64_t w = Width;
  // The tests run from the outer edge inward and the first hit decides; negative results scroll
  // left. With Width 300 and S 13, X 10 gives -26, X 299 gives 26, X 297 gives 13 and X 295 gives
  // 6.
  if (P.Y < 0 || P.Y > Height) return 0;
  if (P.X <= 0) return -3 * int64_t(S);
  if (P.X <= 20) return -2 * int64_t(S);
  if (P.X <= 60) return -S;
  if (P.X >= w) return 3 * int64_t(S);
  if (P.X >= w - 2) return 2 * int64_t(S);
  if (P.X >= w - 4) return S;
  if (P.X >= w - 6) return S / 2;
  return 0;
}

void TimeStripTakeFocus(QWidget* Control) {
  if (!Control) return;
  QWidget* form = Control->window();
  QWidget* parent = Control->parentWidget();
  if (!Control->hasFocus() && Control->isEnabled() && Control->isVisible() && form && form->isEnabled() &&
      form->isVisible() && (!parent || parent->isVisible()))
    Control->setFocus(Qt::OtherFocusReason);
}

void TimeStripWheelScroll(TImageScrollBar* Bar, bool Down) {
  if (!Bar || !Bar->isVisible()) return;
  // One call moves six small steps, 78 with the small change of 13 set here. The sum is formed in
  // 64 bits and clamped, since position plus step could overflow 32 bits.
  const int64_t step = 6 * int64_t(Bar->SmallChange());
  Bar->SetPosition(TimePosbarClamp32(int64_t(Bar->Position()) + (Down ? step : -step)));
}

// True tells the caller to stop handling this change: either there is no bar, or the position lay
// past the last page and was moved. With Max 1000 and a page of 400, position 601 becomes 600 and
// gives true, while 600 gives false.
bool TimeStripPullBackScroll(TImageScrollBar* Bar) {
  if (!Bar) return true;
  if (int64_t(Bar->Position()) + Bar->PageSize() <= Bar->Max()) return false;
  Bar->SetPosition(Bar->Max() - Bar->PageSize());
  return true;
}

TImageScrollBar* TimeStripCreateScrollBar(QWidget* Strip, const std::function<void(TObject* Sender)>& OnChange) {
  auto* bar = new TImageScrollBar(Strip);
  bar->setObjectName(Strip->objectName() + QStringLiteral("ImageScrollBar"));
  bar->SetKind(sbHorizontal);
  bar->SetSmallChange(13);
  bar->SetMax(0);
  bar->SetPageSize(0);
  bar->OnChange = OnChange;
  return bar;
}

// --- Skin pictures ---

void TTimePosbarBitmaps::ResetIndexes() {
  // -1 marks a picture as not given; Change then leaves the matching layer picture as it is.
  BitmapIdxTimePhone = BitmapIdxMarkerNormal = BitmapIdxMarkerMove = BitmapIdxMarkerDown = -1;
  BitmapIdxMarkerSelectNormal = BitmapIdxMarkerSelectMove = BitmapIdxMarkerSelectDown = -1;
  BitmapIdxThumbNormal = BitmapIdxThumbMove = BitmapIdxThumbDown = -1;
}

void TTimePosbarBitmaps::Change() {
  if (!FTimePosbarBlock) return;
  TTimePosbarBlock& b = *FTimePosbarBlock;
  if (BitmapIdxTimePhone >= 0) b.LayerTime->SetGradientPhone(GetBitmap(BitmapIdxTimePhone));
  const auto apply = [this](int32_t Index, TStretchDrawer& Drawer) {
    if (Index >= 0) Drawer.SetBitmapLeft(GetBitmap(Index));
  };
  apply(BitmapIdxMarkerNormal, b.LayerMarkers->MarkerDrawer().NormalDrawer);
  apply(BitmapIdxMarkerMove, b.LayerMarkers->MarkerDrawer().MoveDrawer);
  apply(BitmapIdxMarkerDown, b.LayerMarkers->MarkerDrawer().DownDrawer);
  apply(BitmapIdxMarkerSelectNormal, b.LayerMarkers->MarkerSelectDrawer().NormalDrawer);
  apply(BitmapIdxMarkerSelectMove, b.LayerMarkers->MarkerSelectDrawer().MoveDrawer);
  apply(BitmapIdxMarkerSelectDown, b.LayerMarkers->MarkerSelectDrawer().DownDrawer);
  apply(BitmapIdxThumbNormal, b.LayerThumb->ThumbDrawer().NormalDrawer);
  apply(BitmapIdxThumbMove, b.LayerThumb->ThumbDrawer().MoveDrawer);
  apply(BitmapIdxThumbDown, b.LayerThumb->ThumbDrawer().DownDrawer);
  b.Resize();
}

void TTimePosbarBitmaps::AssignTo(TTimePosbarBitmaps& Dest) const {
  if (&Dest == this) {
    Dest.Change();
    return;
  }
  // Only the indexes are copied; Change looks them up through Dest's own GetBitmap and applies
  // them to Dest's own block.
  Dest.BitmapIdxTimePhone = BitmapIdxTimePhone;
  Dest.BitmapIdxMarkerNormal = BitmapIdxMarkerNormal;
  Dest.BitmapIdxMarkerMove = BitmapIdxMarkerMove;
  Dest.BitmapIdxMarkerDown = BitmapIdxMarkerDown;
  Dest.BitmapIdxMarkerSelectNormal = BitmapIdxMarkerSelectNormal;
  Dest.BitmapIdxMarkerSelectMove = BitmapIdxMarkerSelectMove;
  Dest.BitmapIdxMarkerSelectDown = BitmapIdxMarkerSelectDown;
  Dest.BitmapIdxThumbNormal = BitmapIdxThumbNormal;
  Dest.BitmapIdxThumbMove = BitmapIdxThumbMove;
  Dest.BitmapIdxThumbDown = BitmapIdxThumbDown;
  Dest.Change();
}

// --- The control ---

TTimePosbar::TTimePosbar(QWidget* Parent) : TTimeStripControl(Parent) {
  setFocusPolicy(Qt::ClickFocus);
  // Qt no longer clears the background before painting, so Paint has to cover the whole widget;
  // Resize keeps the buffer at the widget's size for that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FTimePosbarBlock = std::make_unique<TTimePosbarBlock>(this);
  CreateScrollBar();
  FTimePosbarBitmaps = std::make_unique<TTimePosbarBitmaps>(FTimePosbarBlock.get());
  FTimerHelper.setInterval(kTimerInterval);
  connect(&FTimerHelper, &QTimer::timeout, this, [this] { TimerHelperTimer(); });
}

TTimePosbar::~TTimePosbar() {
  // The zoom controls may outlive the bar: they keep no handler that points at it.
  if (FButtonScaleUp) {
    FButtonScaleUp->OnClick = nullptr;
    FButtonScaleUp->OnDblClick = nullptr;
  }
  if (FButtonScaleDown) {
    FButtonScaleDown->OnClick = nullptr;
    FButtonScaleDown->OnDblClick = nullptr;
  }
  if (FPosbarScale) {
    FPosbarScale->OnChangePosBegin = nullptr;
    FPosbarScale->OnChangePosMoving = nullptr;
    FPosbarScale->OnChangePosEnd = nullptr;
  }
  // The timer and the scroll bar's handler both reach into the block, so they are silenced before
  // it is destroyed.
  FTimerHelper.stop();
  if (FScrollBar) FScrollBar->OnChange = nullptr;
  Buffer.SetSize(0, 0);
  FTimePosbarBlock.reset();
}

void TTimePosbar::CreateScrollBar() {
  if (FScrollBar) return;
  FScrollBar = TimeStripCreateScrollBar(this, [this](TObject* Sender) { ScrollBarChange(Sender); });
  PlaceScrollBar();
}

void TTimePosbar::PlaceScrollBar() {
  if (!FScrollBar) return;
  const int32_t w = std::max(width() - FScrollMinMarginsLeft - FScrollMinMarginsRight, 0);
  FScrollBar->setGeometry(FScrollMinMarginsLeft, height() - kScrollBarHeight, w, kScrollBarHeight);
}

void TTimePosbar::SetScrollMinMarginsLeft(int32_t Value) {
  FScrollMinMarginsLeft = std::max(Value, 0);
  PlaceScrollBar();
}

void TTimePosbar::SetScrollMinMarginsRight(int32_t Value) {
  FScrollMinMarginsRight = std::max(Value, 0);
  PlaceScrollBar();
}

void TTimePosbar::ChangeTimePosbarBitmaps() {
  FChangeBitmaps = true;
  FTimePosbarBitmaps->Change();
}

int32_t TTimePosbar::MarkerIndex() const { return FTimePosbarBlock->LayerMarkers->SelectIndex(); }

void TTimePosbar::SetMarkerIndex(int32_t Value) { FTimePosbarBlock->LayerMarkers->SetSelectIndex(Value); }

// --- Zoom controls ---

namespace {

void SetButtonHandlers(TImageButton* Button, const QPointer<TTimePosbar>& Bar) {
  if (!Button) return;
  // The QPointer turns null when the bar is destroyed, so a late click does nothing. Double clicks
  // share the handler, so the second of two quick clicks zooms as well.
  const auto click = [Bar](TObject* Sender) {
    if (Bar) Bar->ButtonScaleClick(Sender);
  };
  Button->OnClick = click;
  Button->OnDblClick = click;
}

void ClearButtonHandlers(TImageButton* Button) {
  if (!Button) return;
  Button->OnClick = nullptr;
  Button->OnDblClick = nullptr;
}

}  // namespace

void TTimePosbar::SetButtonScaleUp(TImageButton* Value) {
  if (Value == FButtonScaleUp) return;
  ClearButtonHandlers(FButtonScaleUp);
  FButtonScaleUp = Value;
  SetButtonHandlers(Value, QPointer<TTimePosbar>(this));
}

void TTimePosbar::SetButtonScaleDown(TImageButton* Value) {
  if (Value == FButtonScaleDown) return;
  ClearButtonHandlers(FButtonScaleDown);
  FButtonScaleDown = Value;
  SetButtonHandlers(Value, QPointer<TTimePosbar>(this));
}

void TTimePosbar::SetScalePosbar(TPosbar* Value) {
  if (Value == FPosbarScale) return;
  if (FPosbarScale) {
    FPosbarScale->OnChangePosBegin = nullptr;
    FPosbarScale->OnChangePosMoving = nullptr;
    FPosbarScale->OnChangePosEnd = nullptr;
  }
  FPosbarScale = Value;
  if (!Value) return;
  const QPointer<TTimePosbar> bar(this);
  const TPositionEvent handler = [bar](TObject* Sender, TMovingState State, int64_t NewPosition) {
    if (bar) bar->ScalePosbarChangePos(Sender, State, NewPosition);
  };
  Value->OnChangePosBegin = handler;
  Value->OnChangePosMoving = handler;
  Value->OnChangePosEnd = handler;
  Value->SetMin(0);
  Value->SetMax(TTimePosbarBlock::ScaleSteps - 1);
}

void TTimePosbar::ButtonScaleClick(TObject* Sender) {
  if (!Sender) return;
  TTimePosbarBlock& b = *FTimePosbarBlock;
  // Distance of the current time from the left of the view, taken before the scale changes. If the
  // time lies at pixel 500 with scroll 300, rel is 200; when zooming in moves the time to pixel
  // 1000, the new scroll is 800 and the time stays put on screen.
  const int64_t rel = int64_t(b.TimeToPixel(b.TimePosition())) - b.ScrollPos();
  if (FButtonScaleUp && Sender == static_cast<TObject*>(FButtonScaleUp.data()))
    b.ScaleUp();
  else if (FButtonScaleDown && Sender == static_cast<TObject*>(FButtonScaleDown.data()))
    b.ScaleDown();
  // Resize brings the scroll range to the new scale before the position below is set against it.
  Resize();
  b.SetScrollPos(int64_t(b.TimeToPixel(b.TimePosition())) - rel);
  if (OnChangeScale) OnChangeScale(this);
}

void TTimePosbar::ScalePosbarChangePos(TObject* Sender, TMovingState, int64_t NewPosition) {
  if (!Sender) return;
  TTimePosbarBlock& b = *FTimePosbarBlock;
  const int64_t rel = int64_t(b.TimeToPixel(b.TimePosition())) - b.ScrollPos();
  if (FPosbarScale && Sender == static_cast<TObject*>(FPosbarScale.data()))
    b.SetScaleToIndex(static_cast<int32_t>(std::clamp<int64_t>(NewPosition, -1, TTimePosbarBlock::ScaleSteps)));
  Resize();
  const double m = b.MsPerPixel();
  // Worked out from the milliseconds per pixel: 60000 ms at 50 ms per pixel is pixel 1200, and
  // less a rel of 200 the scroll is 1000. Without a time axis m is not positive, and the scroll
  // goes to 0 instead of dividing by it.
  b.SetScrollPos(m > 0 ? SatRound(double(b.TimePosition()) / m - double(rel)) : 0);
  if (OnChangeScale) OnChangeScale(this);
}

// --- Layout and painting ---

void TTimePosbar::UpdateHorizScrollBar() {
  if (!FScrollBar) return;
  TTimePosbarBlock& b = *FTimePosbarBlock;
  // Without a time axis there is nothing to scroll.
  const int32_t max = b.MsPerPixel() > 0 ? std::max(SatRound(double(b.GetWidth()) * b.Scale()), 0) : 0;
  TimeStripUpdateScrollBar(FScrollBar, max, width() - 2 * FTimePosbarBlock->Margin);
}

void TTimePosbar::Resize() {
  Buffer.SetFont(TFont(font()));
  Buffer.SetSize(std::max(width(), 0), std::max(height(), 0));
  UpdateHorizScrollBar();
  PlaceScrollBar();
  FTimePosbarBlock->Resize();
  // The knob is fitted to the thumb lane, so it is made only after the block has placed its
  // layers. MakeKnob lays out again through Change, but that calls the block's Resize and not this
  // one.
  if (FKnobDiameter > 0) MakeKnob();
  update();
}

// Draws the thumb's normal, hover and pressed pictures as circles on transparent images and hands
// them over as pictures 0, 1 and 2. Their height follows the layout, so each Resize with a knob
// set calls this again.
void TTimePosbar::MakeKnob() {
  TTimePosbarBlock& block = *FTimePosbarBlock;
  if (!block.LayerTime || !block.LayerThumb) return;
  // The thumb's picture is drawn from the thumb lane's top: the knob's centre sits on the track, or on
  // the scroll band's edge where a short bar lets that band cover the track.
  int32_t track = block.LayerTime->Base() + 3;
  if (block.LayerScroll) track = std::min(track, block.LayerScroll->Top());
  const int32_t centre = track - block.LayerThumb->Top();
  // A bar tall enough for markers stretches its thumb into a playhead: that is a skin's picture.
  const int32_t playhead = height() - block.LayerMarkers->Height() - block.LayerTime->Height() - 12;
  const int32_t half = FKnobDiameter / 2;
  // With no room above the centre, or on a bar tall enough for a playhead, the pictures in use
  // stay untouched.
  if (centre - half < 0 || playhead > 0) return;
  auto list = std::make_unique<TBitmap32List>();
  for (uint32_t colour : {FKnobNormal, FKnobActive, FKnobActive}) {
    // The image reaches from the lane's top to just below the knob: diameter 12 and centre 10 give
    // an image of 12 by 17, with the circle between 4.5 and 15.5 from the top. The half-pixel
    // inset leaves room for the smoothed edge.
    QImage image(FKnobDiameter, centre + half + 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(colour));
    p.drawEllipse(QRectF(0.5, centre - half + 0.5, FKnobDiameter - 1.0, FKnobDiameter - 1.0));
    p.end();
    TBitmap32& picture = list->Add();
    picture.FromImage(image);
    picture.SetDrawMode(dmBlend);
  }
  TTimePosbarBitmaps& pictures = *FTimePosbarBitmaps;
  // The pictures object is pointed at the new list before FOwnPictures lets go of the old one. The
  // thumb drawers hold plain pointers to the listed pictures, so Change must follow to replace
  // those too before anything is drawn.
  pictures.SetBitmap32List(list.get());
  pictures.BitmapIdxThumbNormal = 0;
  pictures.BitmapIdxThumbMove = 1;
  pictures.BitmapIdxThumbDown = 2;
  FOwnPictures = std::move(list);
  FTimePosbarBitmaps->Change();
}

void TTimePosbar::resizeEvent(QResizeEvent*) {
  // The owner's handler runs first, so scroll bar margins it sets are already part of the layout
  // that follows.
  if (OnResize) OnResize(this);
  Resize();
}

void TTimePosbar::Refresh() {
  FTimePosbarBlock->Resize();
  repaint();
}

void TTimePosbar::Paint(QPainter& Canvas) {
  if (!FChangeBitmaps) ChangeTimePosbarBitmaps();
  if (Buffer.Empty() && width() > 0 && height() > 0) Resize();
  if (Buffer.Empty()) return;
  FTimePosbarBlock->Paint(Buffer);
  Buffer.DrawTo(Canvas, 0, 0);
}

// --- Pointer ---

void TTimePosbar::TakeFocus() { TimeStripTakeFocus(this); }

// --- Wheel ---

void TTimePosbar::WheelStep(bool Down, TShiftState Shift) {
  TTimePosbarBlock& b = *FTimePosbarBlock;
  if (Shift & ssCtrl) {
    if (Down)
      b.ScaleDown();
    else
      b.ScaleUp();
    Resize();
  } else if (Shift == TShiftState()) {
    TimeStripWheelScroll(FScrollBar, Down);
  }
}

// --- Scrolling ---

void TTimePosbar::ScrollBarChange(TObject*) {
  if (!FFollowScrolling) TakeFocus();
  // A position past the end has just been moved back, so layout and repaint are skipped for the
  // rejected value.
  if (TimeStripPullBackScroll(FScrollBar)) return;
  FTimePosbarBlock->Resize();
  InvalidateComponent(false);
}

void TTimePosbar::ThumbDragScroll(int32_t S) {
  const int64_t change = TimeStripCursorScrollChange(FTimePosbarBlock->MovingPos, width(), height(), S);
  if (change != 0 && FScrollBar) FScrollBar->SetPosition(Sat32(int64_t(FScrollBar->Position()) + change));
}

void TTimePosbar::MarkerDragScroll(int32_t S) {
  TTimePosbarBlock& b = *FTimePosbarBlock;
  if (b.MovingMode == TTimePosbarMovingMode::mmNone) return;
  const TPoint p = b.MovingPos;
  TPoint q = p;
  if (b.MovingMode == TTimePosbarMovingMode::mmMarker) q = ScreenToClient(TPoint(QCursor::pos().x(), QCursor::pos().y()));
  const int64_t w = width();
  if (p.Y < 0 || p.Y > height()) return;
  if (p.X >= 0 && q.X < w - 48) return;
  // Near the right edge the speed grows in bands of 16 pixels. With width 400, S 13 and p.X above
  // 32, q.X 355 gives 6, 370 gives 13, 390 gives 26 and 400 gives 39.
  int64_t change = 0;
  if (p.X <= 0)
    change = -3 * int64_t(S);
  else if (p.X <= 16)
    change = -2 * int64_t(S);
  else if (p.X <= 32)
    change = -S;
  else if (q.X >= w)
    change = 3 * int64_t(S);
  else if (q.X >= w - 16)
    change = 2 * int64_t(S);
  else if (q.X >= w - 32)
    change = S;
  else if (q.X >= w - 48)
    change = S / 2;
  if (change != 0 && FScrollBar) FScrollBar->SetPosition(Sat32(int64_t(FScrollBar->Position()) + change));
}

void TTimePosbar::TimerHelperTimer() {
  // Each tick stops the timer and starts it again only where scrolling goes on, so an unknown tag
  // or a finished drag ends the ticking by itself.
  FTimerHelper.stop();
  if (!FScrollBar) return;
  const int32_t S = FScrollBar->SmallChange();
  const auto rearm = [this] { FTimerHelper.start(kTimerInterval); };
  switch (FTimerHelperTag) {
    case 1:
      MarkerDragScroll(S);
      if (FTimePosbarBlock->MovingMode != TTimePosbarMovingMode::mmNone) rearm();
      break;
    case 2:
      // Tags 2 and 3 scroll steadily left or right and have no end condition here: they run until
      // the tag changes or the timer is stopped elsewhere.
      FScrollBar->SetPosition(Sat32(int64_t(FScrollBar->Position()) - 3 * int64_t(S)));
      rearm();
      break;
    case 3:
      FScrollBar->SetPosition(Sat32(int64_t(FScrollBar->Position()) + 3 * int64_t(S)));
      rearm();
      break;
    case 4:
      ThumbDragScroll(S);
      if (FTimePosbarBlock->LayerThumb->IsMoving()) rearm();
      break;
    default: break;
  }
}

int64_t TimePosbarPosition(const TTimePosbar* Bar) {
  return Bar && Bar->TimePosbarBlock() ? Bar->TimePosbarBlock()->TimePosition() : 0;
}

void SetTimePosbarPosition(TTimePosbar* Bar, int64_t Value) {
  if (Bar && Bar->TimePosbarBlock()) Bar->TimePosbarBlock()->SetTimePosition(Value);
}

int64_t TimePosbarMax(const TTimePosbar* Bar) {
  return Bar && Bar->TimePosbarBlock() ? Bar->TimePosbarBlock()->EndTime() : 0;
}

void SetTimePosbarMax(TTimePosbar* Bar, int64_t Value) {
  // SetEndTime is given a 32-bit value, so the input is limited first: 3000000000 becomes
  // 2147483647, and -5 becomes 0.
  if (Bar && Bar->TimePosbarBlock())
    Bar->TimePosbarBlock()->SetEndTime(static_cast<int32_t>(std::clamp<int64_t>(Value, 0, INT32_MAX)));
}

int32_t TimePosbarTag(const TTimePosbar* Bar) { return Bar ? Bar->Tag : 0; }

void SetTimePosbarTag(TTimePosbar* Bar, int32_t Value) {
  if (Bar) Bar->Tag = Value;
}

void SetTimePosbarDragHandlers(TTimePosbar* Bar, std::function<void(int64_t)> Begin,
                               std::function<void(int64_t)> Moving, std::function<void(int64_t)> End) {
  if (!Bar) return;
  // Turns a callback that takes a position into a bar event that reads the position when it fires.
  // An empty callback becomes an empty event, so passing empty functions removes the handlers.
  auto Wrap = [Bar](std::function<void(int64_t)> Call) -> TNotifyEvent {
    if (!Call) return nullptr;
    return [Bar, Call](TObject*) { Call(TimePosbarPosition(Bar)); };
  };
  Bar->OnBeginChangeTime = Wrap(std::move(Begin));
  Bar->OnMoveChangeTime = Wrap(std::move(Moving));
  Bar->OnEndChangeTime = Wrap(std::move(End));
}

TTimePosbar* CreateTimePosbar(QWidget* Parent) { return new TTimePosbar(Parent); }

QWidget* TimePosbarWidget(TTimePosbar* Bar) { return Bar; }

void SetTimePosbarScaleShown(TTimePosbar* Bar, bool Shown) {
  TTimePosbarBlock* block = Bar ? Bar->TimePosbarBlock() : nullptr;
  if (!block || !block->LayerTime) return;
  block->LayerTime->ScaleShown = Shown;
  // Without labels the axis needs no room beside it beyond the knob's half: the knob reaches the
  // bar's ends.
  block->Margin = Shown ? TTimePosbarBlock::ScaleMargin : std::max(Bar->FKnobDiameter / 2, 1);
  Bar->Resize();
}

void SetTimePosbarKnob(TTimePosbar* Bar, int32_t Diameter, uint32_t Normal, uint32_t Active) {
  if (!Bar || Diameter <= 0) return;
  Bar->FKnobDiameter = Diameter;
  Bar->FKnobNormal = Normal;
  Bar->FKnobActive = Active;
  // The same margin rule as in SetTimePosbarScaleShown, so the margin comes out alike whichever of
  // the two is called first: a diameter of 12 gives 6.
  if (Bar->TimePosbarBlock() && Bar->TimePosbarBlock()->LayerTime && !Bar->TimePosbarBlock()->LayerTime->ScaleShown)
    Bar->TimePosbarBlock()->Margin = std::max(Diameter / 2, 1);
  Bar->MakeKnob();
  Bar->update();
}

void SetTimePosbarColors(TTimePosbar* Bar, uint32_t Background, uint32_t Lines, uint32_t Text) {
  TTimePosbarBlock* block = Bar ? Bar->TimePosbarBlock() : nullptr;
  if (!block) return;
  block->BgColor = Background;
  for (TTimePosbarLayer* lane : std::initializer_list<TTimePosbarLayer*>{block->LayerTime, block->LayerThumb,
                                                                         block->LayerScroll, block->LayerMarkers})
    if (lane) lane->ColorBg = Background;
  if (block->LayerTime) {
    block->LayerTime->ColorLines = Lines;
    block->LayerTime->ColorMiniLines = Lines;
    block->LayerTime->ColorUnActive = Lines;
    block->LayerTime->ColorText = Text;
  }
  if (block->LayerScroll) {
    block->LayerScroll->ColorBgLeft = Background;
    block->LayerScroll->ColorBgRight = Background;
    block->LayerScroll->ColorBorder = Lines;
  }
  if (block->LayerThumb) block->LayerThumb->ColorBorder = Lines;
  // Colours change no sizes, so a repaint is enough.
  Bar->update();
}
