// The timeline control in timeline mode: zoom and time, layout and scroll bars, the repaint
// throttle, the auto-scroll timer, the time cursor, mouse routing, drags, selection, pictures and
// the skin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "support/TestSupport.h"

namespace {

// Opaque red in ARGB order. The lanes are expected in greys, so a buffer pixel equal to this value
// can only come from the cursor picture.
constexpr TColor32 TlxThumbColor = 0xFFFF0000;

// An 800 x 400 control in timeline mode over three clips; optionally a music piece of Ms.
struct TTlxRig {
  // The tests destroy or replace the control through this pointer, which is why it is not a plain
  // member. The references that the tests take from B() and TimeLineBuffer point into it and are
  // invalid after C.reset().
  std::unique_ptr<TTimeLineEx> C;
  TBitmap32List Skin;
  std::vector<QString> Log;

  // The order matters: mode first, then content, then one Resize(), so that the scroll ranges and
  // lane tops which the tests read are computed for timeline mode with the clips and music in
  // place.
  explicit TTlxRig(int64_t MusicMs = 0, int W = 800, int H = 400) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(W, H);
    C->SetMode(tlmTimeLine);
    for (int i = 0; i < 3; ++i) C->FrameList().AddEmptyFrame();
    if (MusicMs > 0) AddMusic(MusicMs);
    // Qt delivers no resize event to a widget that has not been shown, so resize() alone leaves
    // the layout untouched. The explicit call does what the event would do.
    C->Resize();
  }
  TTimeLineBlock& B() { return *C->TimeLineBlock; }
  void AddMusic(int64_t Ms) {
    // The piece lasts CutEnd minus CutBegin, so setting just the end gives a length of Ms. At zoom
    // 1 a pixel stands for 500 ms: 600000 ms become 1200 px. Repeated calls line the pieces up one
    // behind another.
    auto t = std::make_unique<TMusicTrack>(C->TrackList.get());
    t->CutEnd = Ms;
    C->TrackList->AddTrack(std::move(t), true);
  }
  // A cursor picture of 11 x 60 in one colour, through the skin.
  void SkinCursor() {
    TBitmap32& pic = Skin.Add();
    pic.SetSize(11, 60);
    pic.Clear(TlxThumbColor);
    // The skin holds a pointer to the list and an index into it, not a picture.
    // ChangeTimeLineBitmaps() turns both into bitmap pointers for the lanes, so they must be set
    // before that call, and Resize() then lays out with the picture in place.
    C->TimeLineBitmaps->Bitmap32List = &Skin;
    C->TimeLineBitmaps->BitmapIdxThumbNormal = Skin.Count() - 1;
    C->ChangeTimeLineBitmaps();
    C->Resize();
  }
  // The handler captures this, so the rig must stay where it is in memory while the event can
  // still fire. Names land in Log in the order of the events, which lets a test compare the whole
  // sequence at once.
  void Spy(TNotifyEvent& Event, const QString& Name) {
    Event = [this, Name](TObject*) { Log.push_back(Name); };
  }
};

}  // namespace

// ---- Zoom and time ----

TEST(TimeLineZoom, ScaleClampsAndSwitchesTheZoomButtons) {
  // The cases build on each other: NaN is refused and leaves the zoom of the case before it, so
  // its expected 1 depends on {1, 1, ...} running directly ahead. At either limit, 1500 or
  // 0.0166667, the button that would go further is disabled.
  TTlxRig r;
  TImageButton up, down;
  r.C->SetButtonScaleUp(&up);
  r.C->SetButtonScaleDown(&down);
  struct TCase {
    double Set, Stored;
    bool UpEnabled, DownEnabled;
  };
  for (const TCase& c : {TCase{5000, 1500, false, true}, {0.001, 0.0166667, true, false}, {1, 1, true, true},
                         {std::numeric_limits<double>::quiet_NaN(), 1, true, true}}) {
    r.B().SetScale(c.Set);
    EXPECT_DOUBLE_EQ(r.B().Scale(), c.Stored) << c.Set;
    EXPECT_EQ(up.isEnabled(), c.UpEnabled) << c.Set;
    EXPECT_EQ(down.isEnabled(), c.DownEnabled) << c.Set;
  }
}

TEST(TimeLineZoom, DurationPicksTheFittingZoom) {
  TTlxRig r;
  struct TCase {
    int64_t Ms;
    double Zoom;
  };
  for (const TCase& c : {TCase{600000, 0.25}, {20000, 7.5}, {10000, 12}, {0, 12}, {9000000, 0.0166667},
                         {150000, 1}, {149998, 2}}) {
    r.B().SetScaleToDuration(c.Ms);
    EXPECT_DOUBLE_EQ(r.B().Scale(), c.Zoom) << c.Ms;
  }
}

// The conversion is (x - 90 + scroll position) * 500 ms at zoom 1, so x = 150 unscrolled gives 60
// px, or 30000 ms. An x inside the 90-pixel header counts as the content's left edge: scrolled by
// 100, x = 40 gives 100 * 500 = 50000. An x beyond the control counts as its right edge.
TEST(TimeLineZoom, TimesAndPixelsMeetAtTheHeader) {
  TTlxRig r(3600000);
  EXPECT_EQ(r.B().GetTimeFromMousePos(150, 50), 30000);
  EXPECT_EQ(r.C->GetTimeForPosition(150), 30000);
  r.C->ScrollBar->SetPosition(100);
  EXPECT_EQ(r.B().GetTimeFromMousePos(40, 50), 50000);  // the left edge of the content
  EXPECT_EQ(r.C->GetTimeForPosition(40), 50000);
  EXPECT_EQ(r.C->GetTimeForPosition(5000), r.C->GetTimeForPosition(800));
  // A time far outside any project saturates instead of overflowing.
  EXPECT_EQ(TimeToContentPixels(INT64_MAX / 4, 1500), INT32_MAX);
  // The negative side saturates as well. At zoom 1500 one millisecond is 3 px, so the product
  // leaves the 64-bit range too, and a plain cast to int would be undefined.
  EXPECT_EQ(TimeToContentPixels(-INT64_MAX / 4, 1500), INT32_MIN);
}

// SetScaleToIndex holds the time at the left edge: 400 px at zoom 1 are 200000 ms, which lie at
// 800 px at zoom 2. Index 27 is one past the last table entry, 26, and leaves the zoom at 1.
TEST(TimeLineZoom, IndexKeepsTheLeftEdgeAndTheButtonsKeepTheCursor) {
  TTlxRig r(3600000);
  r.C->ScrollBar->SetPosition(400);
  r.B().SetScaleToIndex(27);
  EXPECT_DOUBLE_EQ(r.B().Scale(), 1);
  r.B().SetScaleToIndex(12);
  EXPECT_DOUBLE_EQ(r.B().Scale(), 2);
  EXPECT_EQ(r.C->ScrollBar->Position(), 800);
  // ScaleUp / ScaleDown keep the cursor's screen x, also where the table ends.
  struct TCase {
    double Start;
    bool Up;
    double Expected;
  };
  for (const TCase& c : {TCase{1, true, 2}, {1, false, 0.6667}, {1500, true, 1500}, {0.0166667, false, 0.0166667}}) {
    r.B().SetScale(c.Start);
    r.C->Resize();
    // SetTimePosition(0) brings the view back to the start, then the direct setter places the
    // cursor without scrolling. With the plain setter for both, the scroll position would depend
    // on the case before.
    r.B().SetTimePosition(0);
    r.B().SetTimePositionDirect(100000);
    r.C->ScrollBar->SetPosition(60);
    const int before = TimeToContentPixels(100000, r.B().Scale()) - r.C->ScrollBar->Position();
    if (c.Up)
      r.B().ScaleUp();
    else
      r.B().ScaleDown();
    EXPECT_DOUBLE_EQ(r.B().Scale(), c.Expected) << c.Start;
    const int after = TimeToContentPixels(100000, r.B().Scale()) - r.C->ScrollBar->Position();
    // The cursor can keep its place only while the bar has room. Zooming out from 1 to 0.6667
    // moves the cursor from 200 to 133 px, and 133 - 140 would need a negative scroll position.
    // The bar stops at 0 there, so the comparison is left out.
    if (r.C->ScrollBar->Position() > 0) {
      EXPECT_NEAR(after, before, 1) << c.Start;
    }
  }
}

// The cursor at 10000 ms lies at 20 px, and at 40 px once the zoom is 2. Scrolling by the
// difference of 20 holds it at the same screen x. The click raises OnChangeScale exactly once.
TEST(TimeLineZoom, ButtonKeepsTheCursorInViewAndRaisesTheEvent) {
  TTlxRig r(3600000);
  TImageButton up;
  r.C->SetButtonScaleUp(&up);
  r.Spy(r.C->OnChangeScale, QStringLiteral("scale"));
  r.B().SetTimePositionDirect(10000);
  up.OnClick(&up);
  EXPECT_DOUBLE_EQ(r.B().Scale(), 2);
  EXPECT_EQ(r.C->ScrollBar->Position(), 20);
  EXPECT_EQ(r.Log, std::vector<QString>{QStringLiteral("scale")});
  // Unbinding: the old button no longer zooms; a destroyed control unbinds the host's buttons.
  r.C->SetButtonScaleUp(nullptr);
  EXPECT_FALSE(up.OnClick);
  TImageButton down;
  r.C->SetButtonScaleDown(&down);
  EXPECT_TRUE(static_cast<bool>(down.OnClick));
  // Destroying the control while the button lives on must clear the button's handler, as a later
  // click would otherwise call into freed memory.
  r.C.reset();
  EXPECT_FALSE(down.OnClick);
}

// The bar runs over the indexes of the zoom table, 0 to 26, and the label shows the zoom relative
// to 12: 1 / 12 is 8%, 60 / 12 is 500%. Below one percent a decimal is shown with the locale's
// separator, hence the assembled string.
TEST(TimeLineZoom, PositionBarAndLabelFollowTheRuler) {
  TTlxRig r(3600000);
  TPosbar bar;
  QLabel label;
  r.C->SetScalePosbar(&bar);
  r.C->SetLabelScaleValue(&label);
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 26);
  struct TCase {
    double Zoom;
    int Index;
    QString Label;
  };
  const QString small = QStringLiteral("0") + DecimalSeparator() + QStringLiteral("1%");
  for (const TCase& c : {TCase{1, 11, QStringLiteral("8%")}, {60, 21, QStringLiteral("500%")}, {0.0166667, 0, small}}) {
    r.B().SetScale(c.Zoom);
    r.C->Resize();
    EXPECT_EQ(bar.Position(), c.Index) << c.Zoom;
    EXPECT_EQ(label.text(), c.Label) << c.Zoom;
  }
  r.Spy(r.C->OnChangeScale, QStringLiteral("scale"));
  // Moving the bar changes the zoom at once but raises no OnChangeScale. Just the end of the move
  // reports it, so a host hears of one change per drag.
  bar.OnChangePosMoving(&bar, msProgress, 12);
  EXPECT_DOUBLE_EQ(r.B().Scale(), 2);
  EXPECT_TRUE(r.Log.empty());
  bar.OnChangePosEnd(&bar, msProgress, 13);
  EXPECT_DOUBLE_EQ(r.B().Scale(), 3);
  EXPECT_EQ(r.Log.size(), 1u);
}

// Ctrl with the wheel steps the zoom and keeps the time under the pointer where it is; over the
// lane headers it keeps the cursor's place.
TEST(TimeLineZoom, CtrlWheelKeepsThePointersTime) {
  TTlxRig r(3600000);
  TPosbar bar;
  r.C->SetScalePosbar(&bar);
  struct TCase {
    int X;
    int Delta;
    double Zoom;
  };
  // The zoom carries over from case to case: 1 to 2, back to 1, then two steps down for a delta of
  // -240 (0.6667, 0.5), then one step up to 0.6667. Reordering the cases changes the expected
  // values.
  for (const TCase& c : {TCase{500, 120, 2}, {500, -120, 1}, {700, -240, 0.5}, {40, 120, 0.6667}}) {
    SCOPED_TRACE(c.X * 1000 + c.Delta);
    r.C->ScrollBar->SetPosition(3000);
    r.B().SetTimePositionDirect(200000);
    const int64_t underPointer = r.C->GetTimeForPosition(c.X);
    const int cursorX = TimeToContentPixels(200000, r.B().Scale()) - r.C->ScrollBar->Position();
    ASSERT_TRUE(r.C->DoMouseWheel(c.Delta, ssCtrl, TPoint(c.X, 200)));
    EXPECT_DOUBLE_EQ(r.B().Scale(), c.Zoom);
    EXPECT_EQ(bar.Position(), r.B().LayerTime->CurrentIndexScale());
    // A pixel covers 500 / zoom ms, and the bar moves in whole pixels, so the pointer's time may
    // shift by one pixel: 250 ms at zoom 2, 1000 ms at 0.5. The extra 1 absorbs rounding. The
    // header has no time under it, so there the cursor's x is compared instead.
    if (c.X >= TimeLineHeaderWidth)
      EXPECT_NEAR(r.C->GetTimeForPosition(c.X), underPointer, 1000 / (2 * r.B().Scale()) + 1);
    else
      EXPECT_NEAR(TimeToContentPixels(200000, r.B().Scale()) - r.C->ScrollBar->Position(), cursorX, 1);
  }
}

// ---- Layout ----

TEST(TimeLineLayout, LanesShareTheSpareHeightAndStack) {
  TTlxRig r(0, 800, 600);
  TTimeLineBlock& b = r.B();
  // The fixed parts add up to 329, so 271 px are spare and the integer half is 135. The overlay
  // lane becomes 171 high and the video lane 210. With one-pixel lines between, the tops are 25,
  // 197, 408, 507 and 548, and the voice lane ends at 588, just where the 12-pixel scroll strip
  // starts.
  const int half = (600 - (35 + 74 + 98 + 24 + 98)) / 2;
  EXPECT_EQ(b.LayerLayers->Height(), 36 + half);
  EXPECT_EQ(b.LayerVideoLayers->Height(), 75 + half);
  EXPECT_EQ(b.LayerLayers->Top, 25);
  EXPECT_EQ(b.LayerVideoLayers->Top, 25 + 36 + half + 1);
  EXPECT_EQ(b.LayerSlides->Top, b.LayerVideoLayers->Top + b.LayerVideoLayers->Height() + 1);
  EXPECT_EQ(b.LayerMusic->Top, b.LayerSlides->Top + 99);
  EXPECT_EQ(b.LayerRecords->Top, b.LayerMusic->Top + 41);
  EXPECT_EQ(b.LayerScroll->Top, 588);
  EXPECT_EQ(b.LastHeight, 600);
  EXPECT_EQ(b.GetHeigth(), 24 + b.LayerLayers->Height() + b.LayerVideoLayers->Height() + 98 + 40 + 40 + 5);
}

// The sum is 333, so the bar stays hidden in a control 400 high and appears at 300. It sits below
// the 24-pixel ruler and its line, at the right edge. In storyboard mode it is hidden although the
// height is still too small for timeline mode.
TEST(TimeLineLayout, VerticalBarByHeightAndMode) {
  TTlxRig r;
  EXPECT_EQ(r.C->VertScrollBar->Max(), 74 + 35 + 98 + 24 + 102);
  EXPECT_FALSE(r.C->VertScrollBar->isVisibleTo(r.C.get()));
  r.C->resize(800, 300);
  r.C->Resize();
  EXPECT_TRUE(r.C->VertScrollBar->isVisibleTo(r.C.get()));
  EXPECT_EQ(r.C->VertScrollBar->x(), 800 - 12);
  EXPECT_EQ(r.C->VertScrollBar->y(), 25);
  // A second overlay level raises the range by one 35-pixel row.
  auto layer = std::make_unique<TLayerTrack>(r.C->LayersList.get());
  layer->Level = 1;
  r.C->LayersList->AppendLayer(std::move(layer));
  r.C->UpdateVertScrollBar();
  EXPECT_EQ(r.C->VertScrollBar->Max(), 74 + 70 + 98 + 24 + 102);
  r.C->SetMode(tlmStoryBoard);
  EXPECT_FALSE(r.C->VertScrollBar->isVisibleTo(r.C.get()));
}

TEST(TimeLineLayout, HorizontalBarFollowsTheContent) {
  TTlxRig r;
  // The three clips: 8000 ms drawn (16 px), the header and the room for the add hint.
  EXPECT_EQ(r.C->ScrollBar->Max(), 16 + 90 + 140);
  EXPECT_FALSE(r.C->ScrollBar->isVisibleTo(r.C.get()));
  r.AddMusic(600000);
  r.C->Resize();
  EXPECT_EQ(r.C->ScrollBar->Max(), 1200 + 130);
  EXPECT_EQ(r.C->ScrollBar->PageSize(), 800);
  EXPECT_EQ(r.C->ScrollBar->SmallChange(), 13);
  // 1330 px of content exceed the page of 800, so the bar shows. Before the music was added, 246
  // px fitted and it stayed hidden.
  EXPECT_TRUE(r.C->ScrollBar->isVisibleTo(r.C.get()));
  r.C->ScrollBar->SetPosition(530);
  // Halving the piece leaves 600 + 130 = 730 px, less than the page. The old position of 530 is
  // then out of range and must return to 0, otherwise the content would stay shifted with no
  // visible bar to bring it back.
  r.C->TrackList->GetTrack(0)->CutEnd = 300000;
  r.C->UpdateHorizScrollBar();
  EXPECT_EQ(r.C->ScrollBar->Position(), 600 + 130 - 800 < 0 ? 0 : 600 + 130 - 800);
  EXPECT_FALSE(r.C->ScrollBar->isVisibleTo(r.C.get()));
}

TEST(TimeLineLayout, LocksHoldPaintingAndRecomputation) {
  TTlxRig r(600000);
  r.C->Paint();
  // The point lies just right of the header in the overlay lane, a spot that a whole paint covers.
  // Any Paint() that gets through would therefore overwrite the marker colour put there below.
  const TColor32 before = r.C->TimeLineBuffer.Pixel(95, 30);
  r.C->LockPaint();
  r.C->TimeLineBuffer.Clear(0xFF123456);
  r.C->Paint();
  EXPECT_EQ(r.C->TimeLineBuffer.Pixel(95, 30), 0xFF123456u);
  r.C->UnlockPaint();
  r.C->Paint();
  EXPECT_EQ(r.C->TimeLineBuffer.Pixel(95, 30), before);

  // While locked, UpdateHorizScrollBar() leaves the range at 1330. The unlock itself recomputes
  // it, 2400 + 130 = 2530, so nothing is lost by the requests made in between.
  r.C->LockOnChange();
  r.AddMusic(600000);
  r.C->UpdateHorizScrollBar();
  EXPECT_EQ(r.C->ScrollBar->Max(), 1330);
  r.C->UnlockOnChange();
  EXPECT_EQ(r.C->ScrollBar->Max(), 2530);
  // More unlocks than locks: the counter stays at 0 and every unlock recomputes.
  r.C->UnlockOnChange();
  r.AddMusic(600000);
  r.C->UnlockOnChange();
  EXPECT_EQ(r.C->ScrollBar->Max(), 3730);
  // This lock shows that the surplus unlock did not push the counter below 0. From -1 a single
  // lock would only reach 0, and the range would grow to 4930 instead of staying at 3730.
  r.C->LockOnChange();
  r.AddMusic(600000);
  r.C->UpdateHorizScrollBar();
  EXPECT_EQ(r.C->ScrollBar->Max(), 3730);
}

TEST(TimeLineLayout, MoveToItemsScrollsByTheirRectangles) {
  TTlxRig r;
  for (int i = 0; i < 4; ++i) r.AddMusic(600000);  // pieces at 0, 1200, 2400, 3600 px
  auto layer = std::make_unique<TLayerTrack>(r.C->LayersList.get());
  layer->CutBegin = 1000000;  // 2000 px
  layer->CutEnd = 1100000;    // 200 px long
  r.C->LayersList->AppendLayer(std::move(layer));
  r.C->Resize();
  // The width of the content area without the header. Coming from the left, the target is the
  // item's start minus w, plus its length limited to w, minus 40: the layer gives 2000 - 710 + 200
  // - 40 = 1450. Coming from the right it is the start minus 40. An item whose start is in view,
  // or index -1, leaves the bar alone.
  const int w = 800 - 90;
  struct TCase {
    int Start;
    int Kind;  // 0 track, 1 layer
    int Index;
    int Expected;
  };
  for (const TCase& c : {TCase{0, 0, 2, 2400 - w + w - 40}, {3000, 0, 1, 1200 - 40}, {1000, 0, 1, 1000},
                         {0, 1, 0, 2000 - w + 200 - 40}, {2500, 1, 0, 2000 - 40}, {0, 0, -1, 0}}) {
    r.C->ScrollBar->SetPosition(c.Start);
    if (c.Kind == 0)
      r.B().MoveToTrack(c.Index, false);
    else
      r.B().MoveToLayer(c.Index);
    EXPECT_EQ(r.C->ScrollBar->Position(), c.Expected) << c.Start << " " << c.Kind << " " << c.Index;
  }
}

// ---- Repaint throttle ----

TEST(TimeLineThrottle, ARequestWithinTheWindowIsDroppedAndOneRepaintFollows) {
  TTlxRig r;
  int64_t now = 0;
  // The replaced clock makes the throttle's window exact. It decides just whether a request is
  // dropped; the late repaint still comes from a real timer, which is why the test waits for it
  // with a generous limit.
  r.C->TickSource = [&now] { return now; };
  // The clock starts at 0, so a remembered repaint time of 0 would look like a repaint made just
  // now. Forgetting it marks that there was none, and the first request goes through.
  r.C->ForgetLastInvalidate();
  // A control younger than the window repaints at once: there was no repaint yet.
  r.C->InvalidateComponent(true);
  EXPECT_FALSE(r.C->DeferredRepaintPending());
  now = 1000;
  r.C->InvalidateComponent(true);
  const int max = r.C->VertScrollBar->Max();
  auto layer = std::make_unique<TLayerTrack>(r.C->LayersList.get());
  layer->Level = 2;
  r.C->LayersList->AppendLayer(std::move(layer));
  now = 1030;
  // This request comes 30 ms after the last repaint and is dropped together with its layout work.
  // The new layer's two extra rows, 2 * 35 = 70 px, enter the vertical range only once the
  // deferred repaint has run.
  r.C->InvalidateComponent(true);
  EXPECT_EQ(r.C->VertScrollBar->Max(), max);  // nothing recomputed
  EXPECT_TRUE(r.C->DeferredRepaintPending());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.C->DeferredRepaintPending(); }, 60000));
  EXPECT_EQ(r.C->VertScrollBar->Max(), max + 70);
  // Without the check every request goes through.
  now = 1031;
  r.C->InvalidateComponent(false);
  EXPECT_FALSE(r.C->DeferredRepaintPending());
  now = 1040;
  // At 1040 the last repaint is only 9 ms old, so a checked request would be dropped. Forgetting
  // that repaint opens the window again.
  r.C->ForgetLastInvalidate();
  r.C->InvalidateComponent(true);
  EXPECT_FALSE(r.C->DeferredRepaintPending());
}

// ---- Timer ----

TEST(TimeLineTimer, AutoScrollZonesByTag) {
  TTlxRig r(3600000);
  struct TCase {
    int Tag;
    int X;
    int Delta;
  };
  // Steps are multiples of the bar's small change of 13: half (6), one, two and three of them,
  // growing towards the edge. Tag 4 takes the header's whole width as its left zone but just the
  // last few pixels on the right, while tag 1 has wide zones on both sides. The last pairs use
  // equal x to show it: 753 scrolls for tag 1 and not for tag 4.
  const TCase cases[] = {
      {4, 0, -39},  {4, 20, -26},  {4, 60, -13},  {4, 90, -6},   {4, 400, 0},   {4, 794, 6},
      {4, 796, 13}, {4, 798, 26},  {4, 800, 39},  {1, 0, -39},   {1, 16, -26},  {1, 32, -13},
      {1, 89, -6},  {1, 400, 0},   {1, 752, 6},   {1, 768, 13},  {1, 784, 26},  {1, 800, 39},
      {1, 21, -13}, {4, 21, -13},  {1, 753, 6},   {4, 753, 0},
  };
  for (const TCase& c : cases) {
    r.C->ScrollBar->SetPosition(1000);
    // The handler gets no pointer position of its own: it reads MovingPos, left there by the last
    // mouse move. It also checks that the matching drag is running, MovingMode for tag 1 and the
    // cursor's IsMoving for tag 4, so tag and state must be set together.
    r.B().MovingPos = TPoint(c.X, 100);
    r.B().MovingMode = c.Tag == 1 ? mmFrameFromComponent : mmNone;
    r.B().LayerThumb->IsMoving = c.Tag == 4;
    r.C->TimerTag = c.Tag;
    r.C->TimerHelperTimer();
    EXPECT_EQ(r.C->ScrollBar->Position() - 1000, c.Delta) << c.Tag << " " << c.X;
    EXPECT_TRUE(r.C->TimerHelper->isActive());
    EXPECT_EQ(r.C->TimerHelper->interval(), 55);
  }
  // Nothing moving: the timer stays off.
  r.B().MovingMode = mmNone;
  r.B().LayerThumb->IsMoving = false;
  // With both drag states cleared the handler has to stop the timer instead of arming it again.
  // Tag 7 belongs to no drag at all and ends the same way.
  for (int tag : {1, 4, 7}) {
    r.C->TimerTag = tag;
    r.C->TimerHelperTimer();
    EXPECT_FALSE(r.C->TimerHelper->isActive()) << tag;
  }
}

// A press only arms the timer at 200 ms, and the release makes the step, so a short click scrolls
// once. A held button scrolls with each tick and the interval drops to 55 ms. The release still
// adds its own step: 539 goes to 500 by the tick and to 461 by the release.
TEST(TimeLineTimer, ArrowClickStepsThirtyNinePixelsAndHeldArrowsRepeat) {
  TTlxRig r(3600000);
  r.C->ScrollBar->SetPosition(500);
  r.C->ArrowButtonMouseDown(r.C->ArrowButton2, mbLeft, {}, 0, 0);
  EXPECT_EQ(r.C->TimerTag, 3);
  EXPECT_EQ(r.C->TimerHelper->interval(), 200);
  EXPECT_TRUE(r.C->TimerHelper->isActive());
  r.C->ArrowButtonMouseUp(r.C->ArrowButton2, mbLeft, {}, 0, 0);
  EXPECT_EQ(r.C->ScrollBar->Position(), 539);
  EXPECT_FALSE(r.C->TimerHelper->isActive());
  r.C->ArrowButtonMouseDown(r.C->ArrowButton1, mbLeft, {}, 0, 0);
  r.C->TimerHelperTimer();  // one repetition
  EXPECT_EQ(r.C->ScrollBar->Position(), 500);
  EXPECT_EQ(r.C->TimerHelper->interval(), 55);
  r.C->ArrowButtonMouseUp(r.C->ArrowButton1, mbLeft, {}, 0, 0);
  EXPECT_EQ(r.C->ScrollBar->Position(), 461);
}

// ---- Time cursor ----

TEST(TimeLineCursor, DragRaisesItsEventsAndMovesTheTime) {
  TTlxRig r(3600000);
  r.SkinCursor();
  r.Spy(r.C->OnBeginChangeTime, QStringLiteral("begin"));
  r.Spy(r.C->OnMoveChangeTime, QStringLiteral("move"));
  r.Spy(r.C->OnEndChangeTime, QStringLiteral("end"));
  // The cursor at 0 ms is centred on x = 90; a press 2 px right of its middle.
  r.B().MouseDown(mbLeft, ssLeft, 92, 10);
  EXPECT_EQ(r.B().FActiveLayer, r.B().LayerThumb.get());
  // The grab offset is kept and subtracted from later positions. Without it the press at 92 would
  // jump the cursor to 1000 ms; with it the time stays 0, and x = 292 gives (292 - 2 - 90) * 500 =
  // 100000 ms.
  EXPECT_EQ(r.B().LayerThumb->FMovingDx, 2);
  EXPECT_TRUE(r.B().LayerThumb->IsMoving);
  EXPECT_EQ(r.C->TimerTag, 4);
  EXPECT_TRUE(r.C->TimerHelper->isActive());
  EXPECT_EQ(r.B().TimePosition(), 0);
  r.B().MouseMove(ssLeft, 292, 10);
  EXPECT_EQ(r.B().TimePosition(), 100000);
  EXPECT_EQ(r.C->ScreenCursor(), crHandPoint);
  r.B().MouseUp(mbLeft, {}, 292, 10);
  // One press, one move and one release together raise three move events, framed by a single begin
  // and a single end. Afterwards the offset, the timer tag and the timer are back at rest, so the
  // next drag starts clean.
  EXPECT_EQ(r.Log, (std::vector<QString>{"begin", "move", "move", "move", "end"}));
  EXPECT_FALSE(r.B().LayerThumb->IsMoving);
  EXPECT_EQ(r.B().LayerThumb->FMovingDx, 0);
  EXPECT_EQ(r.C->TimerTag, 1);
  EXPECT_FALSE(r.C->TimerHelper->isActive());
}

TEST(TimeLineCursor, DragLeftOfTheContentLeavesScrollingToTheTimerAndNeverGoesBelowZero) {
  TTlxRig r(3600000);
  r.B().MouseDown(mbLeft, ssLeft, 300, 10);  // a press on the ruler, not on the picture
  EXPECT_EQ(r.B().LayerThumb->FMovingDx, 0);
  // No picture was hit, so there is no offset and the cursor goes straight to the pointer: (300 -
  // 90) * 500 = 105000 ms.
  EXPECT_EQ(r.B().TimePosition(), 105000);
  r.B().MouseMove(ssLeft, 30, 10);
  EXPECT_EQ(r.B().TimePosition(), 0);  // not scrolled: clamped at the content's start
  r.C->ScrollBar->SetPosition(200);
  r.B().MouseMove(ssLeft, 150, 10);
  EXPECT_EQ(r.B().TimePosition(), 130000);
  // Once the view is scrolled, a pointer over the header no longer sets the time. The position is
  // only stored in MovingPos, from which the timer handler works out the scroll step. At scroll
  // position 0 there is nothing left to scroll to, so the earlier move clamped to 0 instead.
  r.B().MouseMove(ssLeft, 40, 10);
  EXPECT_EQ(r.B().TimePosition(), 130000);  // the timer scrolls instead
  EXPECT_EQ(r.B().MovingPos, TPoint(40, 10));
  r.B().MouseUp(mbLeft, {}, 150, 10);
}

// Times from 101000 to 110000 lie at 202 to 220 px, inside a view scrolled by 200. At 500000 ms
// the cursor would be at x = 890, 90 past the edge, so the bar moves by half the width plus 90. A
// cursor at x = -200 moves it back by those 200.
TEST(TimeLineCursor, TimePositionScrollsTheCursorIntoView) {
  TTlxRig r(3600000);
  r.C->ScrollBar->SetPosition(200);
  // Without a cursor picture the view keeps its place for times in view.
  for (int i = 1; i <= 10; ++i) r.B().SetTimePosition(100000 + i * 1000);
  EXPECT_EQ(r.C->ScrollBar->Position(), 200);
  // Past the right edge: forward by half the width and the overshoot.
  r.B().SetTimePosition(500000);  // x = 1000 - 200 + 90 = 890
  EXPECT_EQ(r.C->ScrollBar->Position(), 200 + 400 + 90);
  // Left of the content: back.
  r.B().SetTimePosition(200000);  // x = 400 - 690 + 90 = -200
  EXPECT_EQ(r.C->ScrollBar->Position(), 690 - 200);
  // While the cursor is dragged nothing scrolls; outside timeline mode neither.
  r.B().LayerThumb->IsMoving = true;
  r.B().SetTimePosition(3000000);
  EXPECT_EQ(r.C->ScrollBar->Position(), 490);
  r.B().LayerThumb->IsMoving = false;
  r.C->SetMode(tlmStoryBoard);
  r.B().SetTimePosition(3100000);
  EXPECT_EQ(r.C->ScrollBar->Position(), 490);
}

// A time change that leaves the view where it is shows only the cursor's old and new columns,
// and what it leaves in the buffer is the picture a whole paint makes; a scroll paints everything.
TEST(TimeLineCursor, AMoveShowsOnlyTheOldAndNewColumnsAndLeavesTheWholePicture) {
  TTlxRig r(3600000);
  r.SkinCursor();
  r.C->show();
  // The first paints (and the throttle's late one) are over before the moves.
  QApplication::processEvents();
  ASSERT_TRUE(WaitFor([&] { return !r.C->DeferredRepaintPending(); }));
  QApplication::processEvents();
  struct TPaintSpy : QObject {
    std::vector<QRegion> Regions;
    // Returning false lets the control handle the paint event as usual. The spy just notes the
    // region, which tells a partial update from a whole one.
    bool eventFilter(QObject*, QEvent* E) override {
      if (E->type() == QEvent::Paint) Regions.push_back(static_cast<QPaintEvent*>(E)->region());
      return false;
    }
  } spy;
  r.C->installEventFilter(&spy);
  const auto pixels = [&] {
    const TBitmap32& b = r.C->TimeLineBuffer;
    std::vector<TColor32> all;
    // Rows are copied one at a time through ScanLine(), so the comparison covers exactly the
    // visible width of each line.
    for (int y = 0; y < b.Height(); ++y) all.insert(all.end(), b.ScanLine(y), b.ScanLine(y) + b.Width());
    return all;
  };
  // x = 290, 292, 390, 210: the picture is 11 wide, a column 12 with the pixel kept at its left.
  for (int64_t t : {100000, 101000, 150000, 60000}) {
    SCOPED_TRACE(t);
    spy.Regions.clear();
    r.B().SetTimePosition(t);
    QApplication::processEvents();
    ASSERT_EQ(spy.Regions.size(), 1u);
    const int x = 90 + static_cast<int>(t / 500);
    EXPECT_TRUE(spy.Regions[0].contains(QRect(x - 6, 0, 12, r.C->height())));
    // Two columns of 12 px merge into one rectangle when the cursor moves only a little, as from
    // 290 to 292, so up to 24 px is allowed. A repaint of the whole control would be 800 wide and
    // fail here.
    for (const QRect& R : spy.Regions[0]) EXPECT_LE(R.width(), 24);
    EXPECT_EQ(r.C->TimeLineBuffer.Pixel(x, 200), TlxThumbColor);
  }
  const std::vector<TColor32> moved = pixels();
  r.C->Paint();
  EXPECT_TRUE(moved == pixels()) << "the moves left what a whole paint draws";
  // Out of the view: scrolled, and the whole control is painted.
  spy.Regions.clear();
  // The cursor would lie at 90 + 2000 = 2090, outside the view, so the content scrolls and
  // restoring the old column is no longer enough.
  r.B().SetTimePosition(1000000);
  QApplication::processEvents();
  EXPECT_TRUE(std::any_of(spy.Regions.begin(), spy.Regions.end(),
                          [&](const QRegion& R) { return R.boundingRect() == r.C->rect(); }));
}

// ---- Mouse routing ----

TEST(TimeLineRouting, PressesGoToTheFirstLaneHitAndDoubleClicksReachTheControl) {
  TTlxRig r;
  TTimeLineBlock& b = r.B();
  std::vector<QString> calls;
  // Takes the place of the call that the block makes to its control. Plain presses and releases
  // stay within the lanes and must not reach it, whereas a double click passes it on once.
  b.ParentMouseUp = [&](TMouseButton, TShiftState, int32_t, int32_t) { calls.push_back(QStringLiteral("parent")); };
  struct TCase {
    int Y;
    TTimeLineLayer* Lane;
  };
  for (const TCase& c : {TCase{b.LayerLayers->Top + 1, b.LayerLayers.get()},
                         {b.LayerVideoLayers->Top + 1, b.LayerVideoLayers.get()},
                         {b.LayerSlides->Top + 1, b.LayerSlides.get()},
                         {b.LayerMusic->Top + 1, b.LayerMusic.get()},
                         {b.LayerRecords->Top + 1, b.LayerRecords.get()},
                         {10, b.LayerThumb.get()}}) {
    // The first lane that accepts the point becomes the active one and stays so until the release,
    // which clears it. At y = 10, in the ruler, it is the time cursor's layer that takes the
    // press.
    b.MouseDown(mbLeft, ssLeft, 300, c.Y);
    EXPECT_EQ(b.FActiveLayer, c.Lane) << c.Y;
    EXPECT_TRUE(b.FMouseDown);
    b.MouseUp(mbLeft, {}, 300, c.Y);
    EXPECT_EQ(b.FActiveLayer, nullptr);
  }
  EXPECT_TRUE(calls.empty());
  b.MouseDown(mbLeft, ssLeft | ssDouble, 300, b.LayerMusic->Top + 1);
  EXPECT_EQ(calls.size(), 1u);
  // A press while the last one is still down releases it first.
  b.MouseDown(mbLeft, ssLeft, 300, b.LayerSlides->Top + 1);
  EXPECT_EQ(b.FActiveLayer, b.LayerSlides.get());
  b.MouseUp(mbLeft, {}, 300, 0);
}

TEST(TimeLineRouting, ALaneScrolledUnderTheRulerEndsAtItsOwnBottom) {
  TTlxRig r;
  TTimeLineBlock& b = r.B();
  // The clip lane now runs from 4 to 102 and the music lane starts at 103, so the press is at y =
  // 108. A lane measured from the ruler's lower edge would reach to 24 + 98 = 122 and take that
  // press wrongly.
  b.LayerSlides->Top = 24 - 20;
  b.LayerVideoLayers->Top = b.LayerSlides->Top - b.LayerVideoLayers->Height() - 1;
  b.LayerLayers->Top = b.LayerVideoLayers->Top - b.LayerLayers->Height() - 1;
  b.LayerMusic->Top = b.LayerSlides->Top + b.LayerSlides->Height() + 1;
  b.MouseDown(mbLeft, ssLeft, 300, b.LayerMusic->Top + 5);
  EXPECT_EQ(b.FActiveLayer, b.LayerMusic.get());
  b.MouseUp(mbLeft, {}, 300, 0);
  // Under the ruler no lane takes the press.
  EXPECT_FALSE(b.LayerSlides->HitTest(300, 20));
}

TEST(TimeLineRouting, MovesLeavingALaneRaiseTheLeaveEvents) {
  TTlxRig r;
  TTimeLineBlock& b = r.B();
  std::vector<QString> log;
  r.C->OnSlideMouseLeave = [&](TObject* S, int32_t I) {
    EXPECT_EQ(S, r.C.get());
    log.push_back(QStringLiteral("slide %1").arg(I));
  };
  r.C->OnTrackMouseLeave = [&](TObject*, TTimeLineLayerTracks* L, int32_t I) {
    log.push_back(QStringLiteral("%1 %2").arg(L == b.LayerMusic.get() ? "music" : "voice").arg(I));
  };
  // The remembered hover indexes are set by hand, as if the pointer had just been over those
  // items. Each leave event should report its index once and forget it, which is why the last move
  // over the ruler adds nothing.
  b.LayerSlides->FSlideIndexMouseMoved = 2;
  b.LayerMusic->FTrackIndexMouseMoved = 1;
  b.LayerRecords->FTrackIndexMouseMoved = 0;
  // Over the voice lane: the block leaves the clip lane, not the track lanes; the voice lane's own
  // hover then leaves its remembered piece, as nothing of it lies there.
  b.MouseMove({}, 300, b.LayerRecords->Top + 1);
  EXPECT_EQ(log, (std::vector<QString>{"slide 2", "voice 0"}));
  b.MouseMove({}, 300, b.LayerSlides->Top + 1);
  EXPECT_EQ(log, (std::vector<QString>{"slide 2", "voice 0", "music 1"}));
  b.MouseMove({}, 300, 10);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(r.C->CursorDragTag, 0);
  // The rectangle for adding a frame is tested on its own, ahead of any lane: the pointer at (10,
  // 10) falls into it and the cursor tag changes from 0 to 5, although that point belongs to the
  // ruler.
  r.C->AddFrameRect = TRect(0, 0, 50, 50);
  b.MouseMove({}, 10, 10);
  EXPECT_EQ(r.C->CursorDragTag, 5);
}

// ---- Drags ----

TEST(TimeLineDrag, MovingModesSetCursorTimerWindowAndEvents) {
  TTlxRig r;
  TTimeLineBlock& b = r.B();
  r.Spy(r.C->OnStartMoveFrames, QStringLiteral("frames"));
  r.Spy(r.C->OnStartMoveLayers, QStringLiteral("layers"));
  r.Spy(r.C->OnStartMoveTracks, QStringLiteral("tracks"));
  // SetIsMoving() is the one entry for starting, switching and ending a drag. It compares with the
  // current mode, so repeating a mode raises no second event, and it keeps the screen cursor,
  // timer and floating window in line with the mode.
  b.SetIsMoving(nullptr, mmFrameFromComponent);
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(r.C->ScreenCursor(), crDrag);
  EXPECT_EQ(r.C->TimerTag, 1);
  EXPECT_TRUE(r.C->TimerHelper->isActive());
  b.SetIsMoving(nullptr, mmFrameFromComponent);  // the same mode changes nothing
  b.SetIsMoving(nullptr, mmNone);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(r.C->ScreenCursor(), crDefault);
  EXPECT_FALSE(r.C->TimerHelper->isActive());
  b.SetIsMoving(b.LayerMusic.get(), mmTrack);
  EXPECT_EQ(r.C->ScreenCursor(), crHandPoint);
  b.SetIsMoving(b.LayerLayers.get(), mmLayer);
  b.SetIsMoving(nullptr, mmEffect);
  EXPECT_EQ(r.C->ScreenCursor(), crDrag);
  // The second "frames" comes from ending the first drag, not from the repeated mode. The effect
  // drag raises nothing when it starts.
  EXPECT_EQ(r.Log, (std::vector<QString>{"frames", "frames", "tracks", "layers"}));
  // The shown window makes the end of any drag raise OnStartMoveFrames.
  EXPECT_TRUE(form->isVisible());
  b.SetIsMoving(nullptr, mmNone);
  EXPECT_EQ(r.Log.back(), QStringLiteral("frames"));
  EXPECT_FALSE(form->isVisible());
  b.SetIsMoving(nullptr, mmFrameFromComponent);
  // BreakMoving() must leave the same rest state as a regular end: mode none, window hidden, and
  // no frame or track index left over for a later drop to use.
  b.BreakMoving();
  EXPECT_EQ(b.MovingMode, mmNone);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(b.GetMovingFrameIndex(), -1);
  EXPECT_EQ(b.GetMovingTrackIndex(), -1);
}

// The floating window is shared by the controls, so it must not be destroyed with the one that
// used it first. A click on it hides it, and ending the drag afterwards has to cope with a window
// that is already gone from view.
TEST(TimeLineDrag, OneWindowServesTwoControlsAndOutlivesThem) {
  auto first = std::make_unique<TTlxRig>();
  TTlxRig second;
  first->B().SetIsMoving(nullptr, mmFrameFromComponent);
  TFormTimeLineMoving* form = FormTimeLineMoving();
  first->B().SetIsMoving(nullptr, mmNone);
  first.reset();
  second.B().SetIsMoving(nullptr, mmFrameFromComponent);
  EXPECT_EQ(FormTimeLineMoving(), form);
  EXPECT_TRUE(form->isVisible());
  QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(form->isVisible());
  second.B().SetIsMoving(nullptr, mmNone);
}

TEST(TimeLineDrag, WindowTakesNoFocusAndShowsThePictureAtHalfOpacity) {
  QWidget host;
  QLineEdit edit(&host);
  host.show();
  host.activateWindow();
  edit.setFocus();
  (void)QTest::qWaitForWindowActive(&host);
  // The wait's result is ignored because a platform may refuse to activate the host. The test
  // therefore compares with whatever is active at this point, not with the host itself.
  QWidget* active = QApplication::activeWindow();
  QWidget* focus = QApplication::focusWidget();
  TFormTimeLineMoving* form = FormTimeLineMoving();
  EXPECT_TRUE(form->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  form->ParentForm = &host;  // as a drag sets it
  form->Image32.SetSize(10, 8);
  form->Image32.Clear(0xFFFFFFFF);
  form->PictureChanged();
  EXPECT_EQ(form->size(), QSize(10, 8));
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), active);
  EXPECT_EQ(QApplication::focusWidget(), focus);
  const QImage image = form->Render();
  // The picture is opaque white, so the rendered alpha is the window's opacity alone: half of 255
  // is 127.5, hence 128 with a tolerance of 1.
  EXPECT_NEAR(qAlpha(image.pixel(5, 4)), 128, 1);
  form->hide();
}

// ---- Selection ----

TEST(TimeLineSelection, SelectFrameDeselectsQuietlyAndRaisesOnlyWhatItIsAskedTo) {
  TTlxRig r;
  std::vector<std::pair<QString, TObject*>> log;
  r.C->SetOnSelectFrame([&](TObject* S) { log.push_back({QStringLiteral("select"), S}); });
  r.C->SetOnUnSelectFrame([&](TObject* S) { log.push_back({QStringLiteral("unselect"), S}); });
  TFrameList& frames = r.C->FrameList();
  // The list's handler is switched off so that the preselected clip leaves no entry in the log,
  // then put back from the control before the call under test.
  frames.OnSelect = {};
  frames.GetFrame(0)->SetSelect(true);
  frames.OnSelect = r.C->OnSelectFrame();
  r.B().SelectFrame(1, true, false);
  EXPECT_FALSE(frames.GetFrame(0)->Select());
  EXPECT_TRUE(frames.GetFrame(1)->Select());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), std::make_pair(QStringLiteral("select"), static_cast<TObject*>(frames.GetFrame(1))));
  for (const auto& e : log) EXPECT_NE(e.second, frames.GetFrame(0));  // the others left quietly
  // Clearing the other clips happens without events, so the list's handlers have to be in place
  // again afterwards. A handler left empty would silence the later unselect events of the user.
  EXPECT_TRUE(static_cast<bool>(frames.OnUnSelect));
  EXPECT_EQ(r.B().LayerSlides->FLastShiftIndex, 1);
  log.clear();
  r.B().SelectFrame(7, false, false);  // clamped to the last clip, no event
  EXPECT_TRUE(frames.GetFrame(2)->Select());
  for (const auto& e : log) EXPECT_NE(e.first, QStringLiteral("select"));
  EXPECT_TRUE(static_cast<bool>(frames.OnSelect));
}

// Clips, layers and tracks share one selection, so choosing one kind clears the others. An index
// past the end means the last item: SelectMusic(5) picks track 1 of two.
TEST(TimeLineSelection, SelectingALayerOrTrackClearsTheOtherKinds) {
  TTlxRig r(100000);
  r.AddMusic(100000);
  for (int i = 0; i < 2; ++i) r.C->LayersList->AppendLayer(std::make_unique<TLayerTrack>(r.C->LayersList.get()));
  r.C->FrameList().GetFrame(0)->SetSelect(true);
  r.C->TrackList->GetTrack(0)->SetSelect(true);
  r.B().SelectLayer(1);
  EXPECT_TRUE(r.C->LayersList->GetLayer(1)->Select());
  EXPECT_FALSE(r.C->FrameList().GetFrame(0)->Select());
  EXPECT_FALSE(r.C->TrackList->GetTrack(0)->Select());
  r.B().SelectMusic(5);
  EXPECT_TRUE(r.C->TrackList->GetTrack(1)->Select());
  EXPECT_FALSE(r.C->LayersList->GetLayer(1)->Select());
  // With empty lists nothing happens.
  r.B().SelectRecord(0);
  r.B().SelectVideoLayer(0);
  EXPECT_TRUE(r.C->TrackList->GetTrack(1)->Select());
}

// ---- Pictures ----

TEST(TimeLinePicture, HeadersColumnNinetyLanesAndTheScrollStrip) {
  TTlxRig r;
  r.C->Paint();
  const TBitmap32& b = r.C->TimeLineBuffer;
  const TTimeLineBlock& k = r.B();
  struct TCase {
    const TTimeLineLayer* Lane;
    TColor32 Content;
  };
  for (const TCase& c : {TCase{k.LayerLayers.get(), Color32(248, 248, 248)},
                         {k.LayerVideoLayers.get(), Color32(248, 248, 248)},
                         {k.LayerSlides.get(), Color32(238, 238, 238)},
                         {k.LayerMusic.get(), Color32(248, 248, 248)},
                         {k.LayerRecords.get(), Color32(238, 238, 238)}}) {
    // The middle of the lane keeps clear of its border lines. From left to right the samples are
    // the header, the separating column at 90, the first content column and the last one, so a
    // lane drawn one pixel off shows up.
    const int y = c.Lane->Top + c.Lane->Height() / 2;
    EXPECT_EQ(b.Pixel(45, y), Color32(251, 251, 251)) << y;
    EXPECT_EQ(b.Pixel(90, y), k.BgColor()) << y;
    EXPECT_EQ(b.Pixel(91, y), c.Content) << y;
    EXPECT_EQ(b.Pixel(799, y), c.Content) << y;
  }
  // The scroll strip: header, content and its border lines.
  const int top = k.LayerScroll->Top;
  EXPECT_EQ(b.Pixel(45, top + 5), Color32(251, 251, 251));
  EXPECT_EQ(b.Pixel(300, top + 5), Color32(238, 238, 238));
  EXPECT_EQ(b.Pixel(300, top - 1), Color32(238, 238, 238));
}

TEST(TimeLinePicture, SelectionFrameSurroundsTheSelectedLanes) {
  TTlxRig r;
  TTimeLineBlock& k = r.B();
  const TColor32 sel = Color32(51, 178, 205);
  k.LayerVideoLayers->SetSelected(true);
  k.LayerSlides->SetSelected(true);
  r.C->Paint();
  const TBitmap32& b = r.C->TimeLineBuffer;
  // The frame reaches 6 px beyond the joined lanes at the top and bottom. Its left side is 2 px
  // wide, columns 84 and 85, which the checks at 83 and 86 enclose.
  const int top = k.LayerVideoLayers->Top - 6;
  const int bottom = k.LayerSlides->Top + k.LayerSlides->Height() + 6;
  EXPECT_EQ(b.Pixel(84, top + 40), sel);
  EXPECT_EQ(b.Pixel(85, k.LayerSlides->Top + 40), sel);  // redrawn over the clip lane
  EXPECT_EQ(b.Pixel(798, k.LayerSlides->Top + 40), sel);
  EXPECT_EQ(b.Pixel(300, top), sel);
  EXPECT_EQ(b.Pixel(300, bottom - 1), sel);
  EXPECT_NE(b.Pixel(86, k.LayerSlides->Top + 40), sel);
  EXPECT_NE(b.Pixel(83, top + 40), sel);
}

TEST(TimeLinePicture, CursorHeadSitsInTheRulerAndItsLineBelow) {
  TTlxRig r(3600000);
  r.SkinCursor();
  TTimeLineBlock& k = r.B();
  // Pre-stretched to the bottom of the voice lane + 12.
  ASSERT_NE(k.LayerThumb->ThumbDrawer.NormalDrawer.BitmapLeft(), nullptr);
  // In a control 400 high the voice lane starts at 348, so the stretched picture is 348 + 40 + 12
  // = 400 px tall and reaches the lower edge. The 60-pixel source alone would end far above it.
  EXPECT_EQ(k.LayerThumb->ThumbDrawer.NormalDrawer.BitmapLeft()->Height(), k.LayerRecords->Top + 40 + 12);
  k.SetTimePositionDirect(100000);  // x = 290
  r.C->Paint();
  const TBitmap32& b = r.C->TimeLineBuffer;
  EXPECT_EQ(k.LayerThumb->ThumbRect(), TRect(285, 5, 296, 29));
  EXPECT_EQ(b.Pixel(285, 10), TlxThumbColor);
  EXPECT_EQ(b.Pixel(295, 23), TlxThumbColor);
  EXPECT_EQ(b.Pixel(290, 200), TlxThumbColor);
  EXPECT_NE(b.Pixel(296, 200), TlxThumbColor);
  // The area under the cursor was kept before it was drawn.
  EXPECT_EQ(k.BmpAreaThumb().Width(), 12);
  EXPECT_NE(k.BmpAreaThumb().Pixel(1, 10), TlxThumbColor);
  // At time 0 the head reaches into the header column but the line stays right of it.
  k.SetTimePositionDirect(0);
  r.C->Paint();
  EXPECT_EQ(b.Pixel(86, 10), TlxThumbColor);
  EXPECT_NE(b.Pixel(86, 100), TlxThumbColor);
  EXPECT_EQ(b.Pixel(90, 100), TlxThumbColor);
  // No clips: no cursor.
  r.C->FrameList().Clear();
  r.C->Paint();
  EXPECT_NE(b.Pixel(92, 100), TlxThumbColor);
}

// ---- Skin ----

TEST(TimeLineSkin, IndexesResolveIntoTheHostListOrToNothing) {
  TTlxRig r;
  TTimeLineBitmaps& skin = *r.C->TimeLineBitmaps;
  skin.BitmapIdxSlidesIcon = 0;
  skin.ColorSlideWaveNormal = 0x0000FF;
  r.C->ChangeTimeLineBitmaps();  // no list yet
  EXPECT_EQ(r.B().LayerSlides->Icon, nullptr);
  // Skin colours hold red in the low byte and the drawing colours hold it in the third, with alpha
  // on top. 0x0000FF therefore becomes 0xFFFF0000, an opaque red.
  EXPECT_EQ(r.B().LayerSlides->ColorTrackWaveNormal, 0xFFFF0000u);
  EXPECT_EQ(r.B().LayerSlides->ColorTrackWaveMute, 0x00E3E3E3u);
  r.C->Paint();
  TBitmap32List list;
  list.Add().SetSize(8, 8);
  skin.Bitmap32List = &list;
  skin.BitmapIdxMusicIcon = 1;  // equal to the count
  r.C->ChangeTimeLineBitmaps();
  EXPECT_EQ(r.B().LayerSlides->Icon, &list.Bitmap(0));
  EXPECT_EQ(r.B().LayerMusic->Icon, nullptr);
}

TEST(TimeLineSkin, AssigningKeepsTheDestinationsListAndHeaderPictures) {
  TTlxRig r;
  TBitmap32List destList;
  for (int i = 0; i < 4; ++i) destList.Add().SetSize(4, 4);
  TTimeLineBitmaps& dest = *r.C->TimeLineBitmaps;
  dest.Bitmap32List = &destList;
  dest.BitmapIdxTimeIcon = 3;
  dest.BitmapIdxRecIcon = 2;
  TTimeLineBitmaps source;
  source.BitmapIdxThumbNormal = 1;
  source.BitmapIdxTrackC = 2;
  source.BitmapIdxTimeIcon = 0;
  source.BitmapIdxRecIcon = 0;
  source.ColorTrackWaveDown = 0x00FF00;
  // The assignment copies indexes and colours but leaves out the list pointer and the two header
  // pictures, which belong to the destination's host. The indexes then refer to the destination's
  // own list, and the lanes are updated at once without a further call.
  r.C->SetTimeLineBitmaps(source);
  EXPECT_EQ(dest.Bitmap32List, &destList);
  EXPECT_EQ(dest.BitmapIdxTimeIcon, 3);
  EXPECT_EQ(dest.BitmapIdxRecIcon, 2);
  EXPECT_EQ(dest.BitmapIdxThumbNormal, 1);
  EXPECT_EQ(dest.BitmapIdxTrackC, 2);
  EXPECT_EQ(dest.ColorTrackWaveDown, 0x00FF00u);
  // Change ran on the destination's block.
  EXPECT_EQ(r.B().LayerTime->Icon, &destList.Bitmap(3));
  EXPECT_EQ(r.B().LayerRecords->ColorTrackWaveDown, 0xFF00FF00u);
}

TEST(TimeLineSkin, ReplacedHostBitmapsAreNeverFreedOrWrittenByTheLanes) {
  TTlxRig r;
  TBitmap32List list;
  // Clear() drops the earlier pictures, so pointers that the lanes took from them are stale. After
  // a refill ChangeTimeLineBitmaps() has to run before the next paint to resolve the indexes
  // again.
  auto fill = [&] {
    list.Clear();
    for (int i = 0; i < 3; ++i) {
      TBitmap32& b = list.Add();
      b.SetSize(2, 10);
      b.Clear(0xFF000000u | (0x40u << (i * 8)));
    }
  };
  fill();
  TTimeLineBitmaps& skin = *r.C->TimeLineBitmaps;
  skin.Bitmap32List = &list;
  skin.BitmapIdxTrackL = 0;
  skin.BitmapIdxTrackC = 1;
  skin.BitmapIdxTrackR = 2;
  skin.BitmapIdxThumbNormal = 1;
  r.C->ChangeTimeLineBitmaps();
  r.C->Resize();
  r.C->Paint();
  EXPECT_EQ(list.Bitmap(1).Height(), 10);  // the host's picture keeps its size; the lanes draw copies
  EXPECT_NE(r.B().LayerMusic->TrackDrawer.NormalDrawer.BitmapCenter(), &list.Bitmap(1));
  fill();  // the host replaces its pictures
  r.C->ChangeTimeLineBitmaps();
  r.C->Resize();
  r.C->Paint();
  EXPECT_EQ(list.Bitmap(1).Height(), 10);
  // The drawer's own copy is stretched to 36 px for the 40-pixel lane, while the host's picture
  // stays at 10. Stretching in place would spoil the picture for every other user of the list.
  EXPECT_EQ(r.B().LayerMusic->TrackDrawer.NormalDrawer.BitmapCenter()->Height(), 36);
}

// ---- Bad input ----

TEST(TimeLineBadInput, AControlWithoutSizeLaysOutAndPaints) {
  TTlxRig r(600000, 0, 0);
  r.C->Resize();
  r.C->Paint();
  EXPECT_TRUE(r.C->TimeLineBuffer.Empty());
  r.B().SetTimePosition(1000);
  r.B().ScaleUp();
  r.C->TimerTag = 1;
  r.C->TimerHelperTimer();
  SUCCEED();
}

TEST(TimeLineBadInput, TimesFarOutsideTheProjectSaturate) {
  TTlxRig r(600000);
  r.SkinCursor();
  r.B().SetScale(1500);
  // At 3 px per millisecond this time is far beyond int range. The position has to saturate and
  // stay large after the header is added and the picture's half width is taken off; a wrapped sum
  // could put the cursor back into the view.
  r.B().SetTimePositionDirect(INT64_MAX / 2);
  r.C->Paint();
  EXPECT_GT(r.B().LayerThumb->ThumbRect().Left, 1 << 29);
  for (int x = 0; x < 800; ++x) ASSERT_NE(r.C->TimeLineBuffer.Pixel(x, 100), TlxThumbColor) << x;
  r.B().SetTimePosition(INT64_MAX / 2 + 1);
  // Only the pixel position saturates. The time itself is kept to the millisecond.
  EXPECT_EQ(r.B().TimePosition(), INT64_MAX / 2 + 1);
}

TEST(TimeLineBadInput, AnExceptionInALayoutHandlerStaysInTheWidget) {
  TTlxRig r;
  bool thrown = false;
  r.C->VertScrollBarOnChange = [&](TObject*) {
    thrown = true;
    throw Exception(QStringLiteral("host failure"));
  };
  QResizeEvent event(QSize(700, 300), QSize(800, 400));
  r.C->resize(700, 300);
  // The event is sent by hand because a hidden widget gets none from resize(). Exceptions must not
  // pass through Qt's event delivery, so the widget has to catch the host's failure itself.
  EXPECT_NO_THROW(QApplication::sendEvent(r.C.get(), &event));
  EXPECT_TRUE(thrown);
  // A clip rectangle narrowed for one lane must be restored even when the layout is left by an
  // exception, as later paints would otherwise touch just that part.
  EXPECT_EQ(r.C->TimeLineBuffer.ClipRect(), r.C->TimeLineBuffer.BoundsRect());
  r.C->VertScrollBarOnChange = {};
  r.C->Resize();
  r.C->Paint();
  EXPECT_EQ(r.C->TimeLineBuffer.Width(), 700);
}

// ---- The lanes' list arithmetic ----

TEST(TimeLineLanes, TrackAndLayerLanesMeasureTheirLists) {
  TTlxRig r;
  TTimeLineLayerTracks& music = *r.B().LayerMusic;
  EXPECT_EQ(music.GetWidth(), 0);
  EXPECT_EQ(music.GetDurationToTrack(0), 0);
  EXPECT_EQ(music.GetTrackDrawInfo(0).Index, -1);
  for (int64_t silence : {1000, 3000}) {
    auto t = std::make_unique<TMusicTrack>(r.C->TrackList.get());
    t->SilenceDuration = silence;
    t->CutBegin = 500;
    t->CutEnd = 10500;
    r.C->TrackList->AddTrack(std::move(t), true);
  }
  struct TCase {
    int Index;
    int64_t Start;
  };
  // The first piece is preceded by 1000 ms of silence and lasts 10000, so it ends at 11000. With
  // 3000 ms more silence the second starts at 14000. The index one past the end gives the total of
  // 24000 ms, and -1 gives 0.
  for (const TCase& c : {TCase{0, 1000}, {1, 14000}, {2, 24000}, {-1, 0}})
    EXPECT_EQ(music.GetDurationToTrack(c.Index), c.Start) << c.Index;
  EXPECT_EQ(music.GetWidth(), 48 + 130);
  const TTrackDrawInfo info = music.GetTrackDrawInfo(5);
  // An index past the end is taken as the last piece, while an empty list reported -1 above. The
  // piece spans 14000 to 24000 ms, which makes 28 to 48 px in content coordinates, without the
  // header.
  EXPECT_EQ(info.Index, 1);
  EXPECT_EQ(info.Rect, TRect(28, music.Top, 48, music.Top + 40));

  TTimeLineLayerLayers& layers = *r.B().LayerLayers;
  EXPECT_EQ(layers.GetMaxLevel(), 0);
  EXPECT_EQ(layers.GetLayerDrawInfo(0).Index, -1);
  // The address serves purely as a key for the lookup. No TPlxLayer lives there, so it must be
  // compared and not followed.
  TPlxLayer* engineObject = reinterpret_cast<TPlxLayer*>(&r);
  for (int i = 0; i < 2; ++i) {
    auto t = std::make_unique<TLayerTrack>(r.C->LayersList.get());
    t->ID = 40 + i;
    t->Level = 2 * i;
    t->CutBegin = 10000 * (i + 1);
    t->CutEnd = t->CutBegin + 5000;
    if (i == 1) t->AddPlxLayer(7, engineObject);
    r.C->LayersList->AppendLayer(std::move(t));
  }
  EXPECT_EQ(layers.GetMaxLevel(), 2);
  EXPECT_EQ(layers.GetWidth(), 50 + 130);
  // Here too the index is limited at both ends: -3 gives the first layer, at 10000 ms or 20 px,
  // and 9 gives the last, from 40 to 50 px.
  EXPECT_EQ(layers.GetLayerDrawInfo(-3).Rect.Left, 20);
  EXPECT_EQ(layers.GetLayerDrawInfo(9).Rect, TRect(40, layers.Top, 50, layers.Top + layers.Height()));
  EXPECT_EQ(layers.FindLayerTrackByID(41), r.C->LayersList->GetLayer(1));
  EXPECT_EQ(layers.FindLayerTrackByID(99), nullptr);
  EXPECT_EQ(r.B().FindLayerTrack(engineObject), r.C->LayersList->GetLayer(1));
  EXPECT_EQ(r.B().FindLayerTrackIndex(engineObject), 1);
  EXPECT_EQ(r.B().FindLayerTrackIndex(nullptr), -1);
  // The block's width is the widest lane's: here the clip lane's 16 + 90 + 140.
  EXPECT_EQ(r.B().GetWidth(), 246);
  r.C->FrameList().Clear();
  // Without clips the clip lane still asks for 90 + 140 = 230 px, more than the 180 of the overlay
  // lane and the 178 of the music lane, so it goes on deciding the block's width.
  EXPECT_EQ(r.B().GetWidth(), 230);
  r.C->FrameList().AddEmptyFrame();
  r.C->FrameList().GetFrame(0)->SetDuration(60000);
  EXPECT_EQ(r.B().GetWidth(), 120 + 230);
}

TEST(TimeLineZoom, ScaleUpRaisesTheRangeBeforeMovingPastIt) {
  TTlxRig r(600000);  // 1330 px at zoom 1
  // 530 is the furthest position at zoom 1, 1330 - 800. Keeping the cursor's place at zoom 2 needs
  // 2400 - 670 = 1730, which the old range would cut back to 530. The new range of 2530 must
  // therefore be set before the position.
  r.C->ScrollBar->SetPosition(530);
  r.B().SetTimePositionDirect(600000);
  r.B().ScaleUp();
  EXPECT_EQ(r.C->ScrollBar->Max(), 2530);
  EXPECT_EQ(r.C->ScrollBar->Position(), 2400 - 1200 + 530);
}

TEST(TimeLineSkin, ArrowAndScrollBarPicturesReachTheirControls) {
  TTlxRig r;
  // The image's pixels are left uninitialised, as the checks look at sizes and addresses only.
  // Width and height differ, so a swapped pair would show.
  TPicture arrow(QImage(20, 30, QImage::Format_ARGB32));
  r.C->SetArrowLeft1(arrow);
  r.C->SetArrowRight3(arrow);
  EXPECT_EQ(r.C->ArrowButton1->NormalImage().Width(), 20);
  EXPECT_EQ(r.C->ArrowButton2->DownImage().Width(), 20);
  EXPECT_TRUE(r.C->ArrowButton2->NormalImage().Empty());
  r.C->SetScrollThumbMoveL(arrow);
  r.C->SetVertScrollBackgroundT(arrow);
  EXPECT_EQ(r.C->ScrollBar->ThumbMoveL().Height(), 30);
  // Comparing addresses shows that the getter hands out the bar's own picture, so there is no
  // second copy to keep in step. The check after it shows that the horizontal bar's setter leaves
  // the vertical bar alone.
  EXPECT_EQ(&r.C->VertScrollBackgroundT(), &r.C->VertScrollBar->BackgroundT());
  EXPECT_TRUE(r.C->VertScrollBar->ThumbMoveL().Empty());
  // The storyboard's scroll-bar margins come from the arrow pictures.
  r.C->SetMode(tlmStoryBoard);
  r.C->Resize();
  EXPECT_EQ(r.C->ScrollBar->x(), 16);
  r.C->SetIcon(iiMute, arrow);
  EXPECT_EQ(r.C->Icons[iiMute].Width(), 20);
}
