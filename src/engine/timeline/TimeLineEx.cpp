// TTimeLineEx: construction and destruction, painting and its throttle, layout, the scroll bars,
// arrow buttons, auto-scroll timer, zoom controls and the selection helpers the blocks call.
#include "engine/timeline/TimeLineEx.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "engine/timeline/DlgHintPointVolume.h"
#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEditing.h"
#include "controls/ImageScrollBar.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/CustomHint.h"

namespace {

// Serves both as the period of the scroll timer, about 18 ticks a second, and as the window in
// which InvalidateComponent holds back repeated repaints.
constexpr int32_t TlxThrottleMs = 55;

// The clock starts at the first call, so a single reading means nothing by itself; only the
// difference of two readings does.
int64_t TlxSteadyMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

// Round(V) brought into the 32-bit range; 0 for a value that is not a number.
int32_t TlxRoundSat(double V) {
  // std::clamp would hand a NaN straight through, so it has to be caught before rounding.
  if (std::isnan(V)) return 0;
  // The clamp keeps the value inside the signed 64-bit range (about 9.22e18) for Round; the
  // narrowing to 32 bits is then done by saturation instead of wrapping.
  return SaturateToInt32(Round(std::clamp(V, -4e18, 4e18)));
}

// After a failed handler the storyboard's drag ends and its window hides; a second failure there
// goes no further.
void TlxEndStoryBoardDrag(TStoryBoardBlock* StoryBoard) {
  if (!StoryBoard) return;
  try {
    StoryBoard->SetIsMoving(mmNone);
  } catch (...) {
  }
}

}  // namespace

// Runs one handler so that its exception ends in the log and not in Qt's event loop. Where is used
// for the log text and also decides the clean-up: only names beginning with "Mouse" end the
// current gesture. An exception of a type other than the two caught here still passes through.
void TTimeLineEx::Guard(const char* Where, const std::function<void()>& Fn) {
  bool failed = false;
  try {
    Fn();
  } catch (const Exception& E) {
    failed = true;
    // The handler may have thrown between setting and resetting a clip; left in place, that clip
    // would cut the paints that follow.
    TimeLineBuffer.ResetClipRect();
    if (AppLog) AppLog->LogE(QStringLiteral("TTimeLineEx.%1: %2").arg(QLatin1String(Where), E.Message()));
    TlxEndStoryBoardDrag(StoryBoard.get());
  } catch (const std::exception& E) {
    failed = true;
    TimeLineBuffer.ResetClipRect();
    if (AppLog) AppLog->LogE(QStringLiteral("TTimeLineEx.%1: %2").arg(QLatin1String(Where), QString::fromUtf8(E.what())));
    TlxEndStoryBoardDrag(StoryBoard.get());
  }
  if (failed && QLatin1String(Where).startsWith(QLatin1String("Mouse"))) EndGestureAfterFailure();
}

// The steps are split into separate parts so that a failure while closing the hint or the drag
// still lets the waveform workers resume and the host hear of it.
void TTimeLineEx::EndGestureAfterFailure() {
  try {
    if (TFormHintPointVolume* hint = FormHintPointVolumeIfAny()) hint->hide();
    // 1 is the drag-scroll tag set by the constructor. Leaving 2 or 3 here would make the next
    // timer start step like a held arrow button.
    TimerTag = 1;
    if (TimerHelper) TimerHelper->stop();
    if (TimeLineBlock) TimeLineBlock->BreakMoving();
  } catch (const std::exception&) {
    // Ending the gesture is the last resort: a second failure leaves the rest as it is.
  }
  // No release comes for this press: the waveform workers go on and the host closes its side.
  if (FMouseDown) {
    // Cleared before the resume, so a second failure during the same press does not resume the
    // workers again.
    FMouseDown = false;
    WavesResumeExtract();
  }
  if (OnGestureBroken) {
    try {
      OnGestureBroken(this);
    } catch (const std::exception& E) {
      if (AppLog) AppLog->LogE(QStringLiteral("TTimeLineEx.GestureBroken: %1").arg(QString::fromUtf8(E.what())));
    }
  }
}

// The order of construction matters: the lists come first, the blocks next, then the bars and the
// timer. The wave workers are started near the end because they receive raw pointers to the lists
// and run beside this thread.
TTimeLineEx::TTimeLineEx(QWidget* Parent) : QWidget(Parent) {
  setMouseTracking(true);
  // Qt then does not erase the background before a paint; paintEvent covers the area by copying
  // the buffer.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  TickSource = TlxSteadyMs;
  BallonHint = new TCustomHint(this);
  BallonHint->Delay = 1000;
  BallonHint->HideAfter = 3000;
  FFrameList = std::make_unique<TFrameList>();
  // Passes true, so a burst of list changes is merged by the throttle into a few repaints.
  auto invalidate = [this](TObject*) { InvalidateComponent(true); };
  LayersList = std::make_unique<TlayersList>(this);
  LayersList->OnInvalidateComponent = invalidate;
  VideoLayersList = std::make_unique<TlayersList>(this);
  VideoLayersList->OnInvalidateComponent = invalidate;
  TrackList = std::make_unique<TTrackList>();
  TrackList->OnInvalidateComponent = invalidate;
  RecordsTrackList = std::make_unique<TTrackList>();
  RecordsTrackList->FadersEnabled = false;
  RecordsTrackList->OnInvalidateComponent = invalidate;
  StoryBoard = std::make_unique<TStoryBoardBlock>(this);
  TimeLineBlock = std::make_unique<TTimeLineBlock>(this);
  TimeLineBlock->ParentMouseUp = [this](TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    DoMouseUp(Button, Shift, X, Y);
  };

  ScrollBar = new TImageScrollBar(this);
  ScrollBar->SetKind(sbHorizontal);
  ScrollBar->setObjectName(objectName() + QStringLiteral("ImageScrollBar"));
  // Only the height is fixed here, Resize sets the width. UpdateVertScrollBar subtracts the same
  // 12 to keep the two bars from overlapping.
  ScrollBar->resize(ScrollBar->width(), 12);
  ScrollBar->OnChange = [this](TObject* Sender) { ScrollBarChange(Sender); };
  // Loops over the addresses of the two fields, so the assignment in the body fills the members
  // themselves.
  for (TImageButton** button : {&ArrowButton1, &ArrowButton2}) {
    *button = new TImageButton(this);
    (*button)->setCursor(Qt::PointingHandCursor);
    (*button)->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
      ArrowButtonMouseDown(S, B, Sh, X, Y);
    };
    (*button)->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
      ArrowButtonMouseUp(S, B, Sh, X, Y);
    };
  }
  VertScrollBar = new TImageScrollBar(this);
  VertScrollBar->SetKind(sbVertical);
  VertScrollBar->setObjectName(objectName() + QStringLiteral("ImageVertScrollBar"));
  VertScrollBar->resize(12, VertScrollBar->height());
  VertScrollBar->OnChange = [this](TObject* Sender) { VertScrollBarChange(Sender); };
  VertScrollBar->setVisible(FMode == tlmTimeLine);
  // Keeps a raw pointer to the block, which is why the destructor frees this object before the
  // block.
  TimeLineBitmaps = std::make_unique<TTimeLineBitmaps>(TimeLineBlock.get());

  TimerHelper = new QTimer(this);
  TimerHelper->setInterval(TlxThrottleMs);
  connect(TimerHelper, &QTimer::timeout, this, [this] { TimerHelperTimer(); });
  TimerTag = 1;
  // One shot gives one late repaint for each throttle window. Its handler passes false, since a
  // throttled call could be dropped again.
  FDeferredRepaint.setSingleShot(true);
  connect(&FDeferredRepaint, &QTimer::timeout, this, [this] { InvalidateComponent(false); });
  // The workers get plain pointers to lists owned by this control, so they must be stopped before
  // any of those lists is freed.
  auto tracks = std::make_unique<TThreadExtractWaves>(this, TrackList.get(), RecordsTrackList.get());
  auto clips = std::make_unique<TThreadExtractFrameWaves>(this, FFrameList.get());
  auto videos = std::make_unique<TThreadExtractVideoLayerWaves>(this, VideoLayersList.get());
  tracks->Start();
  clips->Start();
  videos->Start();
  WaveWorkers = {std::move(tracks), std::move(clips), std::move(videos)};
  CreateEditor();
}

// Stop asks a worker to finish and Wait blocks until it has. The workers are handled one after
// another, each in its own try, so trouble with one does not leave the next running.
void TTimeLineEx::StopWaveWorkers() {
  for (auto& worker : WaveWorkers) {
    if (!worker) continue;
    try {
      worker->Stop();
      worker->Wait();
    } catch (...) {
      // Destruction goes on whatever a worker reports.
    }
    // Placed after the try so that it also happens when stopping failed. The empty slot makes a
    // second call, or a later pause or resume, skip this worker.
    worker.reset();
  }
}

// Tears down in dependency order: threads first, then callbacks, then the objects that the
// callbacks would have used. Moving a reset above the clearing of its handlers would let a
// half-destroyed control be called.
TTimeLineEx::~TTimeLineEx() {
  StopWaveWorkers();
  // The host's controls outlive this one: they must not call back into it.
  SetButtonScaleUp(nullptr);
  // A null value takes the same path as a replacement: the handlers of the old control are
  // emptied. If the host has already destroyed it, the QPointer reads null and nothing is touched.
  SetButtonScaleDown(nullptr);
  SetSmallArrowButton1(nullptr);
  SetSmallArrowButton2(nullptr);
  SetScalePosbar(nullptr);
  // The lists report their own clearing; nothing of this control may answer any more.
  for (TlayersList* list : {LayersList.get(), VideoLayersList.get()}) {
    list->OnInvalidateComponent = {};
    list->OnSelect = {};
    list->OnUnSelect = {};
  }
  for (TTrackList* list : {TrackList.get(), RecordsTrackList.get()}) {
    list->OnInvalidateComponent = {};
    list->OnSelect = {};
    list->OnUnSelect = {};
  }
  FFrameList->OnSelect = {};
  FFrameList->OnUnSelect = {};
  FFrameList->OnChangeEffectIndex = {};
  FDeferredRepaint.stop();
  Editor->OnExit = {};
  Editor->OnKeyDown = {};
  Editor->OnKeyPress = {};
  TimeLineBlock->ParentMouseUp = {};
  FActiveBlock = nullptr;
  // The bars are child widgets, deleted by QWidget's destructor after the members of this class
  // are gone, so their handlers must be emptied now.
  ScrollBar->OnChange = {};
  VertScrollBar->OnChange = {};
  TimeLineBuffer.SetSize(0, 0);
  FFrameList.reset();
  StoryBoard.reset();
  TimeLineBitmaps.reset();
  TimeLineBlock.reset();
  // Deleting a child by hand is allowed: Qt takes it out of its parent's list, so it is not freed
  // twice.
  delete TimerHelper;
  TimerHelper = nullptr;
  delete BallonHint;
  BallonHint = nullptr;
  LayersList.reset();
  VideoLayersList.reset();
  TrackList.reset();
  RecordsTrackList.reset();
}

// The cast gives the conditional one common type; the two block classes are unrelated pointers to
// the compiler otherwise.
TCustomBlock* TTimeLineEx::ActiveBlock() const {
  return FMode == tlmTimeLine ? static_cast<TCustomBlock*>(TimeLineBlock.get()) : StoryBoard.get();
}

int64_t TTimeLineEx::Ticks() const { return TickSource ? TickSource() : TlxSteadyMs(); }

// ---- Painting ----

void TTimeLineEx::Paint() {
  // The bitmaps are built on the first paint, not in the constructor.
  if (!FChangeBitmaps) ChangeTimeLineBitmaps();
  // Covers a paint that comes before any layout: Resize gives the buffer its size.
  if (TimeLineBuffer.Empty() && width() > 0 && height() > 0) Resize();
  // Tested after the preparation above, so a locked control still has a buffer. paintEvent then
  // shows whatever picture the buffer last held.
  if (FLockPaint) return;
  ActiveBlock()->Paint(TimeLineBuffer);
  const bool hBar = ScrollBar->isVisibleTo(this);
  const bool story = FMode == tlmStoryBoard;
  // The left arrow appears once the view has moved by more than half the arrow's width: with a
  // picture 30 wide, from position 16 on.
  ArrowButton1->setVisible(hBar && ScrollBar->Position() > ArrowButton1->NormalImage().Width() / 2 && story);
  // The mirror case: with Max 1000, a page of 400 and a picture 30 wide, the right arrow shows
  // while Position + 400 is below 985, so up to position 584.
  ArrowButton2->setVisible(hBar &&
                           ScrollBar->Position() + ScrollBar->PageSize() <
                               ScrollBar->Max() - ArrowButton2->NormalImage().Width() / 2 &&
                           story);
  // The host's small arrows are hidden and disabled on every unlocked full paint in both modes, so
  // making them visible elsewhere lasts only until the next one.
  for (TImageButton* small : {FSmallArrowButton1.data(), FSmallArrowButton2.data()})
    if (small) {
      small->setVisible(false);
      small->setEnabled(false);
    }
  const bool timeline = FMode == tlmTimeLine;
  if (FButtonScaleUp) FButtonScaleUp->setVisible(timeline);
  if (FButtonScaleDown) FButtonScaleDown->setVisible(timeline);
  if (FLabelScaleValue) FLabelScaleValue->setVisible(timeline);
}

// Has two paths. A request that lies wholly inside the area CursorMoved has redrawn is copied from
// the buffer; any other request renders the view again and copies all of it.
void TTimeLineEx::paintEvent(QPaintEvent* Event) {
  // What CursorMoved drew is in the buffer already; anything more asks for the whole view.
  const bool cursorOnly = !FCursorRegion.isEmpty() && !TimeLineBuffer.Empty() && !FLockPaint &&
                          (Event->region() - FCursorRegion).isEmpty();
  // Taken back at each event: a later request for the same spot may be due to changed content and
  // must render again.
  FCursorRegion = QRegion();
  if (!cursorOnly) Guard("Paint", [this] { Paint(); });
  QPainter painter(this);
  if (TimeLineBuffer.Empty()) return;
  if (!cursorOnly) {
    TimeLineBuffer.DrawTo(painter, 0, 0);
    return;
  }
  // QRect::right() is the last column inside, while TRect ends one past it. A rectangle at 10 with
  // width 5 has right() 14 and needs 15 here, or its last column would stay stale.
  for (const QRect& R : Event->region())
    TimeLineBuffer.DrawTo(painter, TRect(R.left(), R.top(), R.right() + 1, R.bottom() + 1), R.left(), R.top());
}

// Moves the playback cursor inside the finished picture and asks Qt only for the strips it left
// and entered, which spares a full render for each step.
void TTimeLineEx::CursorMoved() {
  TRect Old, New;
  if (FMode != tlmTimeLine || FLockPaint || !isVisible() ||
      !TimeLineBlock->MoveCursorInBuffer(TimeLineBuffer, Old, New)) {
    // FCursorRegion is not extended here, so the paint event for the whole widget exceeds it and
    // takes the full path.
    update();
    return;
  }
  QRegion Dirty;
  for (const TRect& R : {Old, New})
    if (!R.IsEmpty()) Dirty += QRect(R.Left, R.Top, R.Width(), R.Height());
  // Added up, not replaced: Qt may merge several updates into one event, and all their strips must
  // then count as cursor-only.
  FCursorRegion += Dirty;
  update(Dirty);
}

// With CheckTime a call within 55 ms of the last accepted one is put off; without it the repaint
// is requested at once. The first call is accepted in either case.
void TTimeLineEx::InvalidateComponent(bool CheckTime) {
  const int64_t now = Ticks();
  if (CheckTime && FLastInvalidate) {
    // Subtracting as unsigned 32-bit values stays right across a wrap: from 4294967290 to 4 the
    // difference is 10.
    const int32_t diff = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(*FLastInvalidate));
    // The absolute value also covers a tick source that steps back a little. Example: accepted at
    // 1000, called at 1020, the difference is 20, so the timer is started for 36 ms and fires at
    // 1056, just outside the window.
    if (std::llabs(static_cast<int64_t>(diff)) <= TlxThrottleMs) {
      // Dropped; one repaint follows at the end of the window so that the last change shows.
      if (!FDeferredRepaint.isActive())
        FDeferredRepaint.start(static_cast<int>(std::max<int64_t>(1, TlxThrottleMs + 1 - std::llabs(diff))));
      return;
    }
  }
  // This repaint already shows what the postponed one was waiting for.
  FDeferredRepaint.stop();
  UpdateVertScrollBar();
  update();
  FLastInvalidate = now;
}

// ---- Layout ----

void TTimeLineEx::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Guard("Resize", [this] { Resize(); });
}

// Also called outside resize events: by the first paint, the storyboard ratio setters and each
// zoom, because all of them change what the bars and blocks must measure.
void TTimeLineEx::Resize() {
  const int32_t W = std::max(0, width());
  const int32_t H = std::max(0, height());
  TimeLineBuffer.SetFont(TFont(font()));
  TimeLineBuffer.SetSize(W, H);
  UpdateHorizScrollBar();
  // The vertical bar is anchored to the right edge and spans the height below the ruler.
  UpdateVertScrollBar();
  ArrowButton1->setGeometry(0, 0, ArrowButton1->NormalImage().Width(), H);
  ArrowButton2->setGeometry(W - ArrowButton2->NormalImage().Width(), 0, ArrowButton2->NormalImage().Width(), H);
  int32_t left = ScrollMinMarginsLeft;
  int32_t right = ScrollMinMarginsRight;
  if (FMode == tlmStoryBoard) {
    // In the storyboard the bar keeps clear of the arrow buttons except for 4 pixels: an arrow 30
    // wide with a margin of 10 gives max(26, 10) = 26.
    left = std::max(ArrowButton1->NormalImage().Width() - 4, ScrollMinMarginsLeft);
    right = std::max(ArrowButton2->NormalImage().Width() - 4, ScrollMinMarginsRight);
  } else {
    TimeLineBlock->LastHeight = H;
  }
  // Aligned to the bottom with its margins.
  ScrollBar->setGeometry(left, H - ScrollBar->height(), std::max(0, W - left - right), ScrollBar->height());
  // Both blocks are laid out whichever one is showing, since SetMode switches views without
  // calling Resize.
  StoryBoard->Resize();
  TimeLineBlock->Resize();
}

void TTimeLineEx::UpdateHorizScrollBar() {
  // While changes are locked the bar is left alone; UnlockOnChange makes up for it when the last
  // lock goes.
  if (FOnChageLock > 0) return;
  const int32_t W = ActiveBlock()->GetWidth();
  // The page is zeroed before the range changes and set again after it, so an old page is not
  // paired with a new, smaller maximum.
  ScrollBar->SetPageSize(0);
  ScrollBar->SetMax(W);
  // Capping the page at Max makes "everything fits" show as equality. In a view of 800, content of
  // 500 gives page 500 = Max and hides the bar; content of 2000 gives page 800 and shows it.
  ScrollBar->SetPageSize(std::min(ScrollBar->Max(), width()));
  ScrollBar->setVisible(ScrollBar->PageSize() < ScrollBar->Max());
  ScrollBar->SetLargeChange(ScrollBar->PageSize());
  ScrollBar->SetSmallChange(13);
  // Pulls the view back after the content has shrunk: position 1200 with page 800 and a new Max of
  // 1500 becomes 700. The sum is made in 64 bits because two large 32-bit values could overflow.
  if (static_cast<int64_t>(ScrollBar->Position()) + ScrollBar->PageSize() > ScrollBar->Max())
    ScrollBar->SetPosition(ScrollBar->Max() - ScrollBar->PageSize());
}

void TTimeLineEx::UpdateVertScrollBar() {
  // The bar is null until the constructor reaches it, so an earlier repaint request must pass by
  // here.
  if (FOnChageLock > 0 || !VertScrollBar) return;
  try {
    TTimeLineBlock& b = *TimeLineBlock;
    const int32_t top = b.LayerTime->Top + b.LayerTime->Height() + 1;
    const int32_t bw = VertScrollBar->width();
    // Starts one pixel below the ruler and leaves 12 pixels at the bottom for the horizontal bar.
    VertScrollBar->setGeometry(width() - bw, top, bw, std::max(0, height() - top - 12));
    VertScrollBar->SetPageSize(0);
    // The content height in pixels. Levels count from 0, hence the + 1: a top level of 0 for video
    // layers and 2 for layers gives 74 + 105 = 179, to which the clip lane, the ruler and a fixed
    // 102 are added. Computed in 64 bits and saturated afterwards.
    const int64_t max = 74 * (static_cast<int64_t>(b.LayerVideoLayers->GetMaxLevel()) + 1) +
                        35 * (static_cast<int64_t>(b.LayerLayers->GetMaxLevel()) + 1) + b.LayerSlides->Height() +
                        b.LayerTime->Height() + 102;
    VertScrollBar->SetMax(SaturateToInt32(max));
    VertScrollBar->SetPageSize(height());
    VertScrollBar->setVisible(FMode == tlmTimeLine && VertScrollBar->PageSize() < VertScrollBar->Max());
    VertScrollBar->SetLargeChange(VertScrollBar->PageSize());
    VertScrollBar->SetSmallChange(13);
    if (static_cast<int64_t>(VertScrollBar->Position()) + VertScrollBar->PageSize() > VertScrollBar->Max())
      VertScrollBar->SetPosition(VertScrollBar->Max() - VertScrollBar->PageSize());
  } catch (...) {
    // The bar keeps its previous state.
  }
}

// Locks nest, and only the release of the last one refreshes the bars and the view.
void TTimeLineEx::UnlockOnChange() {
  --FOnChageLock;
  if (FOnChageLock > 0) return;
  // An extra unlock would leave the count at -1; the next lock would bring it only to 0 and so
  // would not hold anything back.
  FOnChageLock = 0;
  UpdateVertScrollBar();
  UpdateHorizScrollBar();
  InvalidateComponent(true);
}

void TTimeLineEx::ChangeTimeLineBitmaps() {
  // Set before the work, so if Change throws, the following paints do not try again each time.
  FChangeBitmaps = true;
  TimeLineBitmaps->Change();
}

// ---- Settings ----

void TTimeLineEx::SetMode(TTimeLineMode Value) {
  if (Value == FMode) return;
  // The editor belongs to the view being left.
  ApplyEditor();
  FMode = Value;
  // The bar's visibility depends on FMode, so this has to come after the switch.
  UpdateVertScrollBar();
  // The host's lane headers follow the lanes, which the storyboard does not show.
  if (VertScrollBarOnChange) VertScrollBarOnChange(VertScrollBar);
  InvalidateComponent(true);
}

void TTimeLineEx::SetAddSlidesHintVisible(bool Value) {
  if (Value == FAddSlidesHintVisible) return;
  FAddSlidesHintVisible = Value;
  update();
}

void TTimeLineEx::SetDrawVolumePointOnlySelectTrack(bool Value) {
  FDrawVolumePointOnlySelectTrack = Value;
  // Draws at once, past the throttle and Qt's queue of updates.
  repaint();
}

void TTimeLineEx::SetStoryBoardRatioX(int32_t Value) {
  FStoryBoardRatioX = Value;
  Resize();
}

void TTimeLineEx::SetStoryBoardRatioY(int32_t Value) {
  FStoryBoardRatioY = Value;
  Resize();
}

void TTimeLineEx::SetOnSelectFrame(const TNotifyEvent& Value) {
  // The field keeps the handler for reading back; the list is what raises it. The other selection
  // setters follow the same pattern, those for layers and tracks giving one handler to both of
  // their lists.
  FOnSelectFrame = Value;
  FFrameList->OnSelect = Value;
}

void TTimeLineEx::SetOnUnSelectFrame(const TNotifyEvent& Value) {
  FOnUnSelectFrame = Value;
  FFrameList->OnUnSelect = Value;
}

void TTimeLineEx::SetOnChangeEffectIndex(const TNotifyEvent& Value) {
  FOnChangeEffectIndex = Value;
  FFrameList->OnChangeEffectIndex = Value;
}

void TTimeLineEx::SetOnSelectLayer(const TNotifyEvent& Value) {
  FOnSelectLayer = Value;
  LayersList->OnSelect = Value;
  VideoLayersList->OnSelect = Value;
}

void TTimeLineEx::SetOnUnSelectLayer(const TNotifyEvent& Value) {
  FOnUnSelectLayer = Value;
  LayersList->OnUnSelect = Value;
  VideoLayersList->OnUnSelect = Value;
}

void TTimeLineEx::SetOnSelectTrack(const TNotifyEvent& Value) {
  FOnSelectTrack = Value;
  TrackList->OnSelect = Value;
  RecordsTrackList->OnSelect = Value;
}

void TTimeLineEx::SetOnUnSelectTrack(const TNotifyEvent& Value) {
  FOnUnSelectTrack = Value;
  TrackList->OnUnSelect = Value;
  RecordsTrackList->OnUnSelect = Value;
}

// ---- Host controls ----

void TTimeLineEx::BindScaleButton(QPointer<TImageButton>& Slot, TImageButton* Value,
                                  void (TTimeLineEx::*Handler)(TObject*)) {
  // Binding the same button again changes nothing, so handlers set on it meanwhile are kept.
  if (Slot.data() == Value) return;
  if (Slot) {
    Slot->OnClick = {};
    Slot->OnDblClick = {};
  }
  Slot = Value;
  if (!Value) return;
  // The lambda holds this control's pointer; the destructor therefore has to unbind the button
  // while the host keeps it alive.
  Value->OnClick = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
  // Of two quick clicks Qt reports the second as a double click; without this line fast clicking
  // would lose every other zoom step.
  Value->OnDblClick = Value->OnClick;
}

void TTimeLineEx::SetButtonScaleUp(TImageButton* Value) {
  BindScaleButton(FButtonScaleUp, Value, &TTimeLineEx::ButtonScaleUpClick);
}

void TTimeLineEx::SetButtonScaleDown(TImageButton* Value) {
  BindScaleButton(FButtonScaleDown, Value, &TTimeLineEx::ButtonScaleDownClick);
}

// The host's small arrows share the handlers of the built-in ones, which recognise the sender by
// comparing pointers.
void TTimeLineEx::BindSmallArrow(QPointer<TImageButton>& Slot, TImageButton* Value) {
  if (Slot.data() == Value) return;
  if (Slot) {
    Slot->OnMouseDown = {};
    Slot->OnMouseUp = {};
  }
  Slot = Value;
  if (!Value) return;
  Value->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    ArrowButtonMouseDown(S, B, Sh, X, Y);
  };
  Value->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    ArrowButtonMouseUp(S, B, Sh, X, Y);
  };
}

void TTimeLineEx::SetSmallArrowButton1(TImageButton* Value) { BindSmallArrow(FSmallArrowButton1, Value); }
void TTimeLineEx::SetSmallArrowButton2(TImageButton* Value) { BindSmallArrow(FSmallArrowButton2, Value); }

void TTimeLineEx::SetScalePosbar(TPosbar* Value) {
  if (FScalePosbar.data() == Value) return;
  if (FScalePosbar) {
    FScalePosbar->OnChangePosBegin = {};
    FScalePosbar->OnChangePosMoving = {};
    FScalePosbar->OnChangePosEnd = {};
  }
  FScalePosbar = Value;
  if (!Value) return;
  // The range is set before the new handlers are attached, so changing it does not zoom the
  // timeline. Positions are scale indexes from 0 to TimeLineScaleCount - 1.
  Value->SetMin(0);
  Value->SetMax(TimeLineScaleCount - 1);
  Value->OnChangePosBegin = [this](TObject* S, TMovingState, int64_t P) { ScalePosbarChange(S, P, false); };
  Value->OnChangePosMoving = Value->OnChangePosBegin;
  // The view zooms during the whole drag, but OnChangeScale is raised only when the drag ends.
  Value->OnChangePosEnd = [this](TObject* S, TMovingState, int64_t P) { ScalePosbarChange(S, P, true); };
}

// ---- Scroll bars, arrows and timer ----

void TTimeLineEx::ScrollBarChange(TObject*) {
  // Scrolling takes the keyboard focus, except where the control or its window cannot accept it.
  if (!hasFocus() && isEnabled() && isVisible() && window()->isEnabled()) setFocus();
  if (static_cast<int64_t>(ScrollBar->Position()) + ScrollBar->PageSize() > ScrollBar->Max()) {
    // The correction arrives as a change of its own, so this call ends here and the view is laid
    // out once, for the valid position.
    ScrollBar->SetPosition(ScrollBar->Max() - ScrollBar->PageSize());
    return;
  }
  if (FMode == tlmTimeLine) TimeLineBlock->Resize();
  InvalidateComponent(false);
}

void TTimeLineEx::VertScrollBarChange(TObject*) {
  if (!hasFocus() && isEnabled() && isVisible() && window()->isEnabled()) setFocus();
  if (static_cast<int64_t>(VertScrollBar->Position()) + VertScrollBar->PageSize() > VertScrollBar->Max())
    VertScrollBar->SetPosition(VertScrollBar->Max() - VertScrollBar->PageSize());
  TTimeLineBlock& b = *TimeLineBlock;
  // The first lane is placed by the scroll position and each lane below hangs one pixel under the
  // one above, so the order of these lines counts. With a ruler at 0 of height 20, position 0 puts
  // the lane at 21 and position 50 at -29.
  b.LayerLayers->Top = b.LayerTime->Top + b.LayerTime->Height() - VertScrollBar->Position() + 1;
  b.LayerVideoLayers->Top = b.LayerLayers->Top + b.LayerLayers->Height() + 1;
  b.LayerSlides->Top = b.LayerVideoLayers->Top + b.LayerVideoLayers->Height() + 1;
  b.LayerMusic->Top = b.LayerSlides->Top + b.LayerSlides->Height() + 1;
  b.LayerRecords->Top = b.LayerMusic->Top + b.LayerMusic->Height() + 1;
  // Raised after the tops are final, since the host aligns its lane headers to them.
  if (VertScrollBarOnChange) VertScrollBarOnChange(VertScrollBar);
  if (FMode == tlmTimeLine) TimeLineBlock->Resize();
  InvalidateComponent(false);
}

// Records the direction in TimerTag and waits 200 ms before the first automatic step; after that
// TimerHelperTimer repeats every 55 ms.
void TTimeLineEx::ArrowButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, int32_t, int32_t) {
  if (Sender == ArrowButton1 || (FSmallArrowButton1 && Sender == FSmallArrowButton1.data()))
    TimerTag = 2;
  else if (Sender == ArrowButton2 || (FSmallArrowButton2 && Sender == FSmallArrowButton2.data()))
    TimerTag = 3;
  else
    return;
  TimerHelper->stop();
  TimerHelper->setInterval(200);
  TimerHelper->start();
}

// The release makes a step itself, so a click shorter than the 200 ms delay still scrolls. The
// timer stops for whatever sender.
void TTimeLineEx::ArrowButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int32_t, int32_t) {
  if (Sender == ArrowButton1 || (FSmallArrowButton1 && Sender == FSmallArrowButton1.data()))
    StepScroll(-3);
  else if (Sender == ArrowButton2 || (FSmallArrowButton2 && Sender == FSmallArrowButton2.data()))
    StepScroll(3);
  TimerHelper->stop();
}

// Moves by whole small changes: -3 steps of 13 are 39 pixels to the left. The sum is saturated so
// that it cannot wrap to the other end.
void TTimeLineEx::StepScroll(int32_t Steps) {
  ScrollBar->SetPosition(
      SaturateToInt32(static_cast<int64_t>(ScrollBar->Position()) + static_cast<int64_t>(Steps) * ScrollBar->SmallChange()));
}

// Integer division makes half of 13 a move of 6 pixels.
void TTimeLineEx::HalfStepScroll(int32_t Direction) {
  ScrollBar->SetPosition(
      SaturateToInt32(static_cast<int64_t>(ScrollBar->Position()) + Direction * (ScrollBar->SmallChange() / 2)));
}

// Works as a one-shot timer: it stops first and each branch starts it again while there is more to
// do. A tick that throws therefore leaves it stopped.
void TTimeLineEx::TimerHelperTimer() {
  Guard("TimerHelperTimer", [this] {
    TimerHelper->stop();
    switch (TimerTag) {
      case 2:
      case 3:
        StepScroll(TimerTag == 2 ? -3 : 3);
        TimerHelper->setInterval(TlxThrottleMs);
        TimerHelper->start();
        break;
      case 1:
        TimerDragTick();
        break;
      case 4:
        TimerEdgeTick();
        break;
      default:
        break;
    }
  });
}

// One step of scrolling during a drag. It takes the drag state of the active block, scrolls
// sideways near the left and right edges or else vertically near the ruler and the bottom, and
// keeps the timer going until the block's mode is mmNone.
void TTimeLineEx::TimerDragTick() {
  const bool timeline = FMode == tlmTimeLine;
  const TMovingMode mode = timeline ? TimeLineBlock->MovingMode : StoryBoard->MovingMode;
  const TPoint P = timeline ? TimeLineBlock->MovingPos : StoryBoard->MovingPos;
  const QPoint cursor = mapFromGlobal(QCursor::pos());
  const TPoint mouse(cursor.x(), cursor.y());
  TFormTimeLineMoving* dragWindow = FormTimeLineMovingIfAny();
  // The block's recorded position does not change unless mouse moves reach it. For these drags,
  // and while the drag window is visible, the real cursor is used for the right edge.
  const bool useMouse = mode == mmFrame || mode == mmTrack || mode == mmFrameVideoLayer || mode == mmNewLayer ||
                        mode == mmNewVideoLayer || (dragWindow && dragWindow->isVisible());
  const TPoint M = useMouse ? mouse : P;
  const TTimeLineBlock& b = *TimeLineBlock;
  const int32_t W = width();
  const int32_t H = height();
  const int32_t rulerH = b.LayerTime->Height();
  // A new layer needs vertical scrolling only if the layer lane is taller than the space between
  // the ruler and the bottom scroll lane.
  const bool armable = mode == mmFrame || mode == mmTrack || mode == mmFrameVideoLayer || mode == mmNewVideoLayer ||
                       (mode == mmNewLayer && b.LayerLayers->Height() > H - rulerH - b.LayerScroll->Height());
  // Vertical scrolling is armed once the drag has been below the ruler, so one that has not yet
  // left the ruler does not start it. Between 0 and the ruler's height, and below the control, the
  // flag keeps its value; above the control it is cleared.
  if (!armable || !timeline)
    FScrollUp = false;
  else if (P.Y >= rulerH && P.Y <= H)
    FScrollUp = true;
  else if (P.Y < 0)
    FScrollUp = false;
  const bool vBar = VertScrollBar->isVisibleTo(this);
  // With the vertical bar showing, the middle of the view is reserved for vertical scrolling: at a
  // width of 800 that is recorded X above 89 with the chosen X below 752.
  const bool horizontal = mode != mmNone && P.Y >= 0 && P.Y <= H && !(vBar && P.X > 89 && M.X < W - 48);
  if (horizontal) {
    // The nearer the edge, the faster: 39 pixels a tick at or beyond it, then 26 up to X = 16, 13
    // up to 32 and 6 up to 89.
    if (P.X <= 0)
      StepScroll(-3);
    else if (P.X <= 16)
      StepScroll(-2);
    else if (P.X <= 32)
      StepScroll(-1);
    else if (P.X <= 89)
      HalfStepScroll(-1);
    else {
      // The same speeds on the right. At a width of 800 they begin at 800 (39 pixels), 784 (26),
      // 768 (13) and 752 (6).
      const int32_t X = useMouse ? mouse.X : P.X;
      if (X >= W)
        StepScroll(3);
      else if (X >= W - 16)
        StepScroll(2);
      else if (X >= W - 32)
        StepScroll(1);
      else if (X >= W - 48)
        HalfStepScroll(1);
    }
  } else if (FScrollUp && timeline && mode != mmNone && vBar) {
    const int32_t V = VertScrollBar->Position();
    const int32_t scrollTop = b.LayerScroll->Top;
    // Going up is judged by the real cursor and going down by the recorded position. The upward
    // tests come first and win if both hold.
    if (mouse.Y < rulerH || P.Y > scrollTop) {
      int32_t next = V;
      // Upward steps are held at 0. With a ruler 24 high the step is 4 for Y up to 0, 3 up to 6, 2
      // up to 8 and 1 up to 23. Downward, VertScrollBarChange brings a position past the end back.
      if (mouse.Y <= 0)
        next = std::max(V - 4, 0);
      else if (mouse.Y <= rulerH / 4)
        next = std::max(V - 3, 0);
      else if (mouse.Y <= rulerH / 3)
        next = std::max(V - 2, 0);
      else if (mouse.Y <= rulerH - 1)
        next = std::max(V - 1, 0);
      else if (P.Y >= H)
        next = V + 4;
      else if (P.Y >= scrollTop + 8)
        next = V + 3;
      else if (P.Y >= scrollTop + 4)
        next = V + 2;
      else if (P.Y > scrollTop)
        next = V + 1;
      VertScrollBar->SetPosition(next);
    }
  }
  TimerHelper->setInterval(TlxThrottleMs);
  if (mode != mmNone) TimerHelper->start();
}

// Edge scrolling for work inside the timeline's lanes. It reads only the block's recorded
// position, and its bands on the right are just 2 pixels wide: at a width of 800 they begin at
// 794, 796, 798 and 800.
void TTimeLineEx::TimerEdgeTick() {
  // Returns without starting the timer again, so this scrolling ends in the storyboard.
  if (FMode != tlmTimeLine) return;
  const TTimeLineBlock& b = *TimeLineBlock;
  const TPoint P = b.MovingPos;
  const int32_t W = width();
  if (P.Y >= 0 && P.Y <= height()) {
    if (P.X <= 0)
      StepScroll(-3);
    else if (P.X <= 20)
      StepScroll(-2);
    else if (P.X <= 60)
      StepScroll(-1);
    else if (P.X <= 90)
      HalfStepScroll(-1);
    else if (P.X >= W)
      StepScroll(3);
    else if (P.X >= W - 2)
      StepScroll(2);
    else if (P.X >= W - 4)
      StepScroll(1);
    else if (P.X >= W - 6)
      HalfStepScroll(1);
  }
  TimerHelper->setInterval(TlxThrottleMs);
  // Goes on as long as the time thumb or one of these lanes reports a movement.
  if (b.LayerThumb->IsMoving || b.LayerLayers->IsMoving || b.LayerVideoLayers->IsMoving || b.LayerMusic->IsMoving ||
      b.LayerRecords->IsMoving)
    TimerHelper->start();
}

// ---- Zoom ----

void TTimeLineEx::ZoomKeepingTime(double T, const std::function<void()>& Zoom) {
  // The distance in pixels of time T (ms) from the left end of the view; a second is Scale * 2
  // pixels wide. At scale 10, T = 30000 lies at 600, and with position 400 the distance is 200.
  // After zooming to scale 20 the time lies at 1200, so position 1000 keeps it in place.
  const double c = T * TimeLineBlock->Scale() * 2 / 1000 - ScrollBar->Position();
  Zoom();
  // Has to come before SetPosition: the bar's maximum still belongs to the old scale until the
  // layout is redone.
  Resize();
  ScrollBar->SetPosition(TlxRoundSat(T * TimeLineBlock->Scale() * 2 / 1000 - c));
}

void TTimeLineEx::ZoomKeepingCursor(const std::function<void()>& Zoom) {
  ZoomKeepingTime(static_cast<double>(TimeLineBlock->TimePosition()), Zoom);
}

void TTimeLineEx::ButtonScaleUpClick(TObject*) {
  ZoomKeepingCursor([this] { TimeLineBlock->ScaleUp(); });
  if (OnChangeScale) OnChangeScale(this);
}

void TTimeLineEx::ButtonScaleDownClick(TObject*) {
  ZoomKeepingCursor([this] { TimeLineBlock->ScaleDown(); });
  if (OnChangeScale) OnChangeScale(this);
}

void TTimeLineEx::ScalePosbarChange(TObject*, int64_t NewPosition, bool RaiseEvent) {
  // Limits the value before it is narrowed to 32 bits but leaves one index outside at each end, so
  // SetScaleToIndex can still tell a position out of range.
  const int32_t index = static_cast<int32_t>(std::clamp<int64_t>(NewPosition, -1, TimeLineScaleCount));
  ZoomKeepingCursor([this, index] { TimeLineBlock->SetScaleToIndex(index); });
  if (RaiseEvent && OnChangeScale) OnChangeScale(this);
}

// ---- Queries ----

int64_t TTimeLineEx::GetTimeForPosition(int32_t X) const {
  // The inverse of the formula in ZoomKeepingTime. An X right of the control counts as its right
  // edge and one over the lane headers as the first visible pixel. At scale 10 and position 400,
  // an X 200 past the headers gives 600 / 20 * 1000 = 30000 ms.
  const int32_t x = std::min(X, width());
  const double px = static_cast<double>(ScrollBar->Position()) + std::max(x - TimeLineHeaderWidth, 0);
  return Round(px / (TimeLineBlock->Scale() * 2) * 1000);
}

// At least 1, so the width can be used as a divisor even before the storyboard has a size.
int32_t TTimeLineEx::GetFrameWidth() const { return std::max(1, StoryBoard->GetFrameWidth()); }

int32_t TTimeLineEx::GetFrameHeight() const { return StoryBoard->GetHeigth(); }

int32_t TTimeLineEx::GetParentFormWidth() const {
  // Climbs from the parent to the nearest window. Without one, the primary screen's usable width
  // stands in, or 0 if there is no screen.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (w->isWindow()) return w->width();
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() : 0;
}

TBitmap32* TTimeLineEx::GetEffectBitmap(int32_t Group, int32_t Index) {
  return OnGetTransitionBitmap32 ? OnGetTransitionBitmap32(this, Group, Index) : nullptr;
}

void TTimeLineEx::WavesPauseExtract() {
  for (auto& worker : WaveWorkers)
    if (worker) worker->PauseExtract();
}

void TTimeLineEx::WavesResumeExtract() {
  for (auto& worker : WaveWorkers)
    if (worker) worker->ResumeExtract();
}

void TTimeLineEx::SetScreenCursor(TCursor Cursor) {
  FScreenCursor = Cursor;
  // Unsetting lets the widget inherit its parent's cursor again, which setting an arrow would not
  // do.
  if (Cursor == crDefault)
    unsetCursor();
  else
    setCursor(QCursor(CursorShapeOf(Cursor)));
}

// ---- Selection helpers ----

bool TTimeLineEx::DeselectAll(int32_t IgnoreIndex) {
  const int32_t n = FFrameList->Count();
  for (int32_t i = 0; i < n; ++i)
    if (i != IgnoreIndex) FFrameList->GetFrame(i)->SetSelect(false);
  // When a clip is kept selected the last index stays too, since it may refer to that clip.
  if (IgnoreIndex == -1) FFrameList->SetLastSelectIndex(-1);
  update();
  // Tells whether there are clips at all, not whether a selection was changed.
  return n > 0;
}

namespace {
// Forgets the last selected index even when IgnoreIndex keeps a layer selected; a caller that
// wants it must set it again.
void TlxDeselectList(TlayersList& List, int32_t IgnoreIndex) {
  for (int32_t i = 0; i < List.Count(); ++i)
    if (i != IgnoreIndex) List.GetLayer(i)->SetSelect(false);
  List.SetLastSelectIndex(-1);
}
}  // namespace

void TTimeLineEx::DeselectLayers(int32_t IgnoreIndex) {
  TlxDeselectList(*LayersList, IgnoreIndex);
  TlxDeselectList(*VideoLayersList, IgnoreIndex);
}

void TTimeLineEx::LayersDeselect(int32_t IgnoreIndex) { TlxDeselectList(*LayersList, IgnoreIndex); }

void TTimeLineEx::DeselectVideoLayers(int32_t IgnoreIndex) { TlxDeselectList(*VideoLayersList, IgnoreIndex); }

void TTimeLineEx::DeselectTracks() {
  for (TTrackList* list : {TrackList.get(), RecordsTrackList.get()}) {
    for (int32_t i = 0; i < list->Count(); ++i) list->GetTrack(i)->SetSelect(false);
    list->SetLastSelectIndex(-1);
  }
}

// ---- Forwarded skin pictures ----

#define TM_TIMELINE_ARROW_PICTURE(Name, Button, Picture)                                    \
  const TPicture& TTimeLineEx::Name() const { return Button->Picture(); }                  \
  void TTimeLineEx::Set##Name(const TPicture& Value) { Button->Picture().Assign(Value); }
// Each use defines a getter and a setter for one arrow picture. The getter returns a reference
// into the button, so it shows later changes and must not outlive the control.
TM_TIMELINE_ARROW_PICTURE(ArrowLeft1, ArrowButton1, NormalImage)
TM_TIMELINE_ARROW_PICTURE(ArrowLeft2, ArrowButton1, MoveImage)
TM_TIMELINE_ARROW_PICTURE(ArrowLeft3, ArrowButton1, DownImage)
TM_TIMELINE_ARROW_PICTURE(ArrowRight1, ArrowButton2, NormalImage)
TM_TIMELINE_ARROW_PICTURE(ArrowRight2, ArrowButton2, MoveImage)
TM_TIMELINE_ARROW_PICTURE(ArrowRight3, ArrowButton2, DownImage)
#undef TM_TIMELINE_ARROW_PICTURE

#define TM_TIMELINE_BAR_PICTURE(Name)                                                                  \
  const TPicture& TTimeLineEx::Scroll##Name() const { return ScrollBar->Name(); }                      \
  void TTimeLineEx::SetScroll##Name(const TPicture& Value) { ScrollBar->Set##Name(Value); }            \
  const TPicture& TTimeLineEx::VertScroll##Name() const { return VertScrollBar->Name(); }              \
  void TTimeLineEx::SetVertScroll##Name(const TPicture& Value) { VertScrollBar->Set##Name(Value); }
TM_TIMELINE_BAR_PICTURES(TM_TIMELINE_BAR_PICTURE)
#undef TM_TIMELINE_BAR_PICTURE

// ---- The storyboard as the project sees it ----

int32_t TTimeLineEx::InsertFrame(int32_t Index, std::unique_ptr<TFrame> Frame) {
  if (!Frame) return -1;
  // The list takes ownership in the next call, so the parent is set while the pointer is still
  // held here.
  Frame->Parent = FFrameList.get();
  // Out-of-range indexes are pulled in instead of refused: with 3 clips, -5 inserts at the front
  // and 10 appends at 3.
  const int32_t Result = FFrameList->InsertFrame(std::clamp(Index, 0, FFrameList->Count()), std::move(Frame));
  UpdateHorizScrollBar();
  InvalidateComponent(false);
  return Result;
}

// The editor is closed first because it may be working on the clip that is about to be freed.
// After a successful call Frame points to freed memory; a clip that is not in the list changes
// nothing beyond the editor.
void TTimeLineEx::DelFrameItem(TFrame* Frame) {
  CloseEditor();
  if (!DelFrameKeepingSelection(*FFrameList, Frame)) return;
  UpdateHorizScrollBar();
  InvalidateComponent(false);
}

bool TTimeLineEx::Clear() {
  CloseEditor();
  // Read before the lists are emptied. The result speaks of clips alone: a project holding only
  // layers or sound returns False.
  const bool Had = FFrameList->Count() > 0;
  FFrameList->Clear();
  FFrameList->SetLastSelectIndex(-1);
  LayersList->Clear();
  VideoLayersList->Clear();
  TrackList->Clear(true, false);
  RecordsTrackList->Clear(true, true);
  UpdateVertScrollBar();
  UpdateHorizScrollBar();
  InvalidateComponent(false);
  return Had;
}

int32_t TTimeLineEx::FrameIndex() const {
  return SelectedFrameIndex(*FFrameList);
}

void TTimeLineEx::SetFrameIndex(int32_t Value) { SelectFrame(Value, false, false); }

void TTimeLineEx::SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrame) {
  // Any index outside the list means "no clip": the clips are deselected, while the selection of
  // tracks is left as it was.
  if (Index < 0 || Index >= FFrameList->Count()) {
    DeselectAll(-1);
    InvalidateComponent(false);
    return;
  }
  if (FMode == tlmTimeLine)
    TimeLineBlock->SelectFrame(Index, CallEvent, MoveToFrame);
  else
    StoryBoard->SelectFrame(Index, CallEvent, MoveToFrame);
  // Choosing a clip drops the track selection, so the two are not selected together after this
  // call.
  DeselectTracks();
  InvalidateComponent(false);
}

bool TTimeLineEx::LayerLayersLink() const { return TimeLineBlock->LayerLayers->Link(); }
bool TTimeLineEx::LayerVideoLayersLink() const { return TimeLineBlock->LayerVideoLayers->Link(); }
void TTimeLineEx::ResetRecordsSelectInterval() { TimeLineBlock->LayerRecords->SetSelectInterval(TSelectInterval()); }

bool TTimeLineEx::MusicTracksLink() const { return TimeLineBlock->LayerMusic->Link(); }
bool TTimeLineEx::RecordsTracksLink() const { return TimeLineBlock->LayerRecords->Link(); }
void TTimeLineEx::SetLaneLinks(bool Layers, bool VideoLayers, bool Music, bool Records) {
  TimeLineBlock->LayerLayers->SetLink(Layers);
  TimeLineBlock->LayerVideoLayers->SetLink(VideoLayers);
  TimeLineBlock->LayerMusic->SetLink(Music);
  TimeLineBlock->LayerRecords->SetLink(Records);
}

TLayerTrack* TTimeLineEx::FindLayerTrackByID(bool VideoLane, int64_t ID) const {
  const TTimeLineLayerLayers* Lane = VideoLane ? TimeLineBlock->LayerVideoLayers.get() : TimeLineBlock->LayerLayers.get();
  // A lane that is attached to a list answers itself; otherwise the control's own list is
  // searched, so the lookup works before the lanes are set up.
  if (Lane && Lane->Layers) return Lane->FindLayerTrackByID(ID);
  return (VideoLane ? VideoLayersList : LayersList)->FindLayerTrackByID(ID);
}

void TTimeLineEx::MoveLayers(TlayersList& Layers, int64_t TimeStart, int64_t TimeMove) {
  // Looks for the lane that shows this list, so the move runs through the lane. For a list no lane
  // shows, the free function is called with no level callback and raises the tracks itself. The
  // cast gives the braces one element type.
  for (TTimeLineLayerLayers* Lane : {TimeLineBlock->LayerLayers.get(), static_cast<TTimeLineLayerLayers*>(TimeLineBlock->LayerVideoLayers.get())})
    if (Lane && Lane->Layers == &Layers) return MoveLayers(Lane, TimeStart, TimeMove);
  ::MoveLayers(Layers, TimeStart, TimeMove, nullptr);
}

void TTimeLineEx::MoveTracks(TTrackList& Tracks, int64_t TimeStart, int64_t TimeMove) {
  ::MoveTracks(Tracks, TimeStart, TimeMove);
}

int64_t TTimeLineEx::TimePosition() const { return TimeLineBlock->TimePosition(); }
void TTimeLineEx::SetTimePosition(int64_t Value) { TimeLineBlock->SetTimePosition(Value); }
void TTimeLineEx::SetScale(double Value) { TimeLineBlock->SetScale(Value); }

void TTimeLineEx::SetScaleToDuration(int64_t Value) { TimeLineBlock->SetScaleToDuration(Value); }

void TTimeLineEx::Repaint() {
  // The bar is brought up to date before the immediate repaint, which goes past the throttle and
  // does not restart its window.
  UpdateVertScrollBar();
  repaint();
}
