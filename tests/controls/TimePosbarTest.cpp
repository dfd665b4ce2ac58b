/*
 * Drives a zoomable time bar with synthetic mouse, wheel and timer calls and checks its model,
 * painting and events. The fixture builds a bar of known geometry, so that screen positions and
 * times convert by simple arithmetic, and the event log turns callbacks into text that is compared
 * in order. Times go through the block's pixel mapping, which depends on the zoom step and the
 * scroll position. Tests that set the zoom step by code therefore call Resize before they use the
 * scroll bar, and take screen positions only after scrolling.
 */
#include "controls/TimePosbar.h"
#include "controls/TimePosbarAccess.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWheelEvent>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/ControlTestSupport.h"

namespace {

// Opaque and clearly different colours, alpha in the top byte.
constexpr TColor32 kThumbColor = 0xFF2050A0;
constexpr TColor32 kMarkerColor = 0xFFA02020;
constexpr TColor32 kMarkerSelectColor = 0xFF20A020;

// A bar of the given size on a shown window, skinned from tiny pictures made here: an 11 x 40
// thumb whose first column is transparent, and 9 x 20 marker pictures. Range 0 .. 10000 ms; at
// the default width the block is 500 pixels wide, so m = 20 ms per pixel at step 0.
struct TTimeBarFixture {
  TBitmap32List Pictures;  // outlives the bar
  // Members are destroyed in reverse order, so Host and the bar made on it go while Pictures still
  // exists.
  THostWindow Host{800, 300};
  TTimePosbar* Bar;

  explicit TTimeBarFixture(int Width = 566, int Height = 120, bool Skin = true) {
    TBitmap32& thumb = Pictures.Add();
    thumb.SetSize(11, 40);
    thumb.Clear(kThumbColor);
    // Alpha 0 in the first column gives a place that is inside the thumb's rectangle but not on
    // its picture; the press at its left edge relies on it.
    for (int y = 0; y < 40; ++y) thumb.SetPixel(0, y, 0x00FFFFFF);
    thumb.SetDrawMode(dmBlend);
    // The order of adding fixes the indexes used below: thumb 0, marker 1, selected marker 2.
    for (TColor32 c : {kMarkerColor, kMarkerSelectColor}) {
      TBitmap32& marker = Pictures.Add();
      marker.SetSize(9, 20);
      marker.Clear(c);
    }
    Bar = new TTimePosbar(Host());
    Bar->setGeometry(0, 0, Width, Height);
    Bar->show();
    if (Skin) {
      TTimePosbarBitmaps& bitmaps = Bar->TimePosbarBitmaps();
      bitmaps.SetBitmap32List(&Pictures);
      bitmaps.BitmapIdxThumbNormal = bitmaps.BitmapIdxThumbMove = bitmaps.BitmapIdxThumbDown = 0;
      bitmaps.BitmapIdxMarkerNormal = bitmaps.BitmapIdxMarkerMove = bitmaps.BitmapIdxMarkerDown = 1;
      bitmaps.BitmapIdxMarkerSelectNormal = bitmaps.BitmapIdxMarkerSelectMove = bitmaps.BitmapIdxMarkerSelectDown = 2;
    }
    // The slots were filled in place, so the bar is told to take them over before its layout is
    // made.
    Bar->ChangeTimePosbarBitmaps();
    // The block leaves 33 pixels free at each side: 566 - 66 = 500 pixels for 10000 ms. A time of
    // 5000 thus stands at 250 + 33 = 283 at step 0.
    Block().SetEndTime(10000);
    Bar->Resize();
  }

  TTimePosbarBlock& Block() { return *Bar->TimePosbarBlock(); }
  TTimePosbarLayerMarkers& Markers() { return *Block().LayerMarkers; }

  // The count comes first to make room for the records. The times are written straight into them,
  // so the list of visible markers must be updated afterwards.
  void SetMarkers(const std::vector<int64_t>& Times) {
    Markers().SetMarkerCount(static_cast<int32_t>(Times.size()));
    for (size_t i = 0; i < Times.size(); ++i) Markers().Markers()[i].Time = Times[i];
    Markers().UpdateVisibleMarkers();
  }
  // The screen x of a time at the current zoom and scroll.
  int32_t XOf(int64_t Time) { return Block().ScreenX(Block().TimeToPixel(Time)); }

  void Press(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::mousePress(Bar, Qt::LeftButton, Mods, P);
  }
  void Drag(QPoint P) { SendMove(Bar, P, Qt::LeftButton); }
  void Release(QPoint P) { QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, P); }
  // Delta is in Qt's angle units, 120 for one notch. The event is delivered synchronously, so its
  // accepted flag can be read right after.
  void Wheel(QPoint P, int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier, bool* Accepted = nullptr) {
    QWheelEvent event(P, Bar->mapToGlobal(P), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(Bar, &event);
    if (Accepted) *Accepted = event.isAccepted();
  }
};

// Every event of the bar, in order, as text.
struct TEventLog {
  std::vector<std::string> Items;
  // The handlers keep a pointer to this log, so it must not move or go away while the bar can
  // still raise events.
  void Attach(TTimePosbar* Bar) {
    TTimePosbarBlock* block = Bar->TimePosbarBlock();
    // Events of one bar come from different senders, so the text names the sender as well; an
    // unexpected one shows as "?".
    const auto who = [Bar, block](TObject* Sender) -> std::string {
      if (Sender == Bar) return "bar";
      if (Sender == block) return "block";
      if (Sender == block->LayerMarkers) return "layer";
      return "?";
    };
    Bar->OnBeginChangeTime = [this, who](TObject* s) { Items.push_back("begin " + who(s)); };
    // The event carries no time, so the position is read back; it must already be updated when the
    // event is raised.
    Bar->OnMoveChangeTime = [this, Bar](TObject*) {
      Items.push_back("move " + std::to_string(Bar->TimePosbarBlock()->TimePosition()));
    };
    Bar->OnEndChangeTime = [this](TObject*) { Items.push_back("end"); };
    Bar->OnChangeScale = [this](TObject*) { Items.push_back("scale"); };
    Bar->OnSelectMarker = [this, who, Bar](TObject* s) {
      Items.push_back("select " + who(s) + " " + std::to_string(Bar->MarkerIndex()));
    };
    Bar->OnMarkerMouseEnter = [this](TObject*, int32_t i) { Items.push_back("enter " + std::to_string(i)); };
    Bar->OnMarkerMouseLeave = [this](TObject*, int32_t i) { Items.push_back("leave " + std::to_string(i)); };
    Bar->OnBeforeMoveMarker = [this, who](TObject* s) { Items.push_back("before " + who(s)); };
    // The text holds the index, the flag as 0 or 1, the new time and then the old time.
    Bar->OnMoveMarker = [this, who](TObject* s, int32_t i, bool c, int64_t n, int64_t o) {
      Items.push_back("movemarker " + who(s) + " " + std::to_string(i) + " " + std::to_string(c) + " " +
                      std::to_string(n) + " " + std::to_string(o));
    };
    Bar->OnAfterMoveMarker = [this, who](TObject* s, int32_t i, bool c, int64_t n, int64_t o) {
      Items.push_back("after " + who(s) + " " + std::to_string(i) + " " + std::to_string(c) + " " +
                      std::to_string(n) + " " + std::to_string(o));
    };
  }
};

}  // namespace

// --- Texts and rules ---

TEST(TimePosbarRules, TimeToText) {
  struct TCase {
    int64_t Ms;
    bool ShowMs, ForceHours, ForceMinutes;
    const char* Expected;
  };
  // Hours and minutes appear when the time reaches them or when they are forced: 5000 gives
  // "05.000", but "00:05" with forced minutes. 3723004 is 1 h, 2 min, 3 s and 4 ms, with the
  // milliseconds padded to three digits.
  const TCase cases[] = {
      {61500, true, false, false, "01:01.500"},  {5000, true, false, false, "05.000"},
      {3600000, false, true, false, "01:00:00"}, {5000, false, false, true, "00:05"},
      {3723004, true, false, false, "01:02:03.004"}, {0, false, false, false, "00"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TimePosbarTimeToText(c.Ms, c.ShowMs, c.ForceHours, c.ForceMinutes).toStdString(), c.Expected) << c.Ms;
}

TEST(TimePosbarRules, LabelIntervalSubdivisions) {
  struct TCase {
    int64_t In, Range;
    int32_t MaxDiv, MinDiv;
  };
  // An interval is raised to the next round one, and a round one stays: 1000 stays 1000, while
  // 1001 becomes 2000 and 60001 becomes 120000. The division counts belong to the resulting range,
  // not to the input.
  const TCase cases[] = {
      {25, 40, 4, 3},       {1000, 1000, 4, 3},     {2000, 2000, 1, 9},   {3000, 3000, 2, 3},
      {7000, 7000, 6, 3},   {50, 80, 1, 3},         {1001, 2000, 1, 9},   {250, 300, 2, 3},
      {5000, 5000, 4, 3},   {60001, 120000, 1, 9},  {3600001, 7200000, 1, 9},
  };
  for (const TCase& c : cases) {
    const TTimePosbarDivisions d = TimePosbarDivisions(c.In);
    EXPECT_EQ(d.RangeInMs, c.Range) << c.In;
    EXPECT_EQ(d.CountMaxDiv, c.MaxDiv) << c.In;
    EXPECT_EQ(d.CountMinDiv, c.MinDiv) << c.In;
  }
}

TEST(TimePosbarRules, PointInMarkerRect) {
  const TRect r(10, 20, 19, 40);  // the tip rows 20 .. 28 narrow towards the top
  struct TCase {
    int X, Y;
    bool In;
  };
  // The right and bottom edges count as inside: 19 and 40 pass, 20 and 41 fail. In the tip the
  // left edge moves inwards going up: x 10 is inside on row 27 but outside on row 26, where 11
  // still is inside.
  const TCase cases[] = {
      {14, 20, false}, {17, 20, false}, {14, 27, true}, {10, 27, true},  {10, 26, false}, {11, 26, true}, {10, 28, true},
      {19, 28, true},  {10, 40, true},  {19, 40, true}, {20, 35, false}, {14, 41, false}, {14, 19, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(PointInMarkerRect(r, 8, c.X, c.Y), c.In) << c.X << "," << c.Y;
}

// --- Model ---

TEST(TimePosbarModel, ZoomTable) {
  TTimeBarFixture f;
  const auto& v = f.Block().ScaleValues();
  // L is the width of a label for the end time plus 30 pixels, rounded as the bar does.
  const int32_t L = static_cast<int32_t>(std::nearbyint(
      f.Block().LabelWidth(TimePosbarTimeToText(10000, true, false, false)) + 30.0));
  // At the largest scale 40 ms take exactly L pixels: one pixel is 20 / max ms, and with max = 20
  // / 40 * L that makes 40 ms equal to L pixels.
  const double max = 10000.0 / 500 / 40 * L;
  // The steps grow by a constant factor q, but the table has 17 entries and the maximum is q to
  // the 17th. Steps 1 to 15 are powers of q, so the last step, from 15 to 16, is a double one of q
  // * q.
  const double q = std::pow(max, 1.0 / 17);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[16], max);
  for (int i = 1; i <= 15; ++i) EXPECT_NEAR(v[size_t(i)], std::pow(q, i), 1e-9 * std::pow(q, i)) << i;
  EXPECT_NEAR(v[15] * q * q, v[16], 1e-9 * max);

  QLabel label;
  f.Bar->SetLabelScaleValue(&label);
  f.Bar->Resize();
  EXPECT_EQ(label.text(), QStringLiteral("100%"));
  // Stepping past either end of the table must leave the index where it is.
  f.Block().ScaleDown();  // at step 0
  EXPECT_EQ(f.Block().CurrentIndexScale(), 0);
  f.Block().SetCurrentIndexScale(16);
  f.Block().ScaleUp();  // at step 16
  EXPECT_EQ(f.Block().CurrentIndexScale(), 16);
  EXPECT_DOUBLE_EQ(f.Block().Scale(), max);
}

// Here 100 ms spread over 1000 pixels, so even the unzoomed view is finer than the largest scale
// allows. With an L of 100 the maximum would be 100 / 1000 / 40 * 100 = 0.25, below the 1.0 of
// step 0, so the limit wins at each step tried.
TEST(TimePosbarModel, ShortRangeOnWideControlAlwaysGivesTheMaximum) {
  TTimeBarFixture f(1066);
  f.Block().SetEndTime(100);
  f.Bar->Resize();
  const double max = f.Block().ScaleValues()[16];
  ASSERT_LT(max, 1.0);
  for (int step : {0, 5, 16}) {
    f.Block().SetScaleToIndex(step);
    EXPECT_DOUBLE_EQ(f.Block().Scale(), max) << step;
  }
}

TEST(TimePosbarModel, ZoomButtonKeepsTheThumbWhereItIs) {
  TTimeBarFixture f;
  TImageButton up(f.Host()), down(f.Host());
  f.Bar->SetButtonScaleUp(&up);
  f.Bar->SetButtonScaleDown(&down);
  TEventLog log;
  log.Attach(f.Bar);
  f.Block().SetTimePosition(3000);
  const int32_t x0 = f.Block().LayerThumb->GetRect().Left;
  // The handlers set by the bar are called directly, without mouse events.
  for (int i = 0; i < 6; ++i) up.OnClick(&up);
  EXPECT_EQ(f.Block().CurrentIndexScale(), 6);
  EXPECT_GT(f.Bar->ScrollBar()->Position(), 0);
  // Zooming must move the scroll position to hold the thumb still; one pixel is allowed for
  // rounding.
  EXPECT_NEAR(f.Block().LayerThumb->GetRect().Left, x0, 1);
  // Qt reports the second press of a quick pair as a double click, so that must count as a step
  // too.
  down.OnDblClick(&down);
  EXPECT_EQ(f.Block().CurrentIndexScale(), 5);
  EXPECT_NEAR(f.Block().LayerThumb->GetRect().Left, x0, 1);
  // Six steps up and one down give one scale event each, and the scrolling that goes with them
  // raises nothing else.
  EXPECT_EQ(log.Items.size(), 7u);
  EXPECT_TRUE(down.isEnabled());
}

TEST(TimePosbarModel, SetTimePositionClampsFollowsAndIgnoresEqualValues) {
  TTimeBarFixture f;
  f.Block().SetTimePosition(20000);
  EXPECT_EQ(f.Block().TimePosition(), 10000);
  // Raising the start moves the lower limit, so -5 ends at 100 and not at 0.
  f.Block().SetStartTime(100);
  f.Block().SetTimePosition(-5);
  EXPECT_EQ(f.Block().TimePosition(), 100);

  // Zoomed in, the view follows the position right and back left.
  f.Block().SetCurrentIndexScale(12);
  f.Bar->Resize();
  // Tests the thumb's centre, not its edges, against the 33-pixel margins: 33 to 533 at this
  // width.
  const auto inView = [&] {
    const TRect r = f.Block().LayerThumb->GetRect();
    return r.Left + r.Width() / 2 >= 33 && r.Left + r.Width() / 2 <= f.Bar->width() - 33;
  };
  f.Block().SetTimePosition(9000);
  EXPECT_GT(f.Bar->ScrollBar()->Position(), 0);
  EXPECT_TRUE(inView()) << f.Block().LayerThumb->GetRect().Left << " sp " << f.Bar->ScrollBar()->Position() << " max "
                        << f.Bar->ScrollBar()->Max() << " page " << f.Bar->ScrollBar()->PageSize();
  // A jump far to the left brings the thumb back into view too.
  f.Block().SetTimePosition(500);
  EXPECT_TRUE(inView()) << f.Block().LayerThumb->GetRect().Left << " sp " << f.Bar->ScrollBar()->Position();
  f.Block().SetTimePosition(3000);
  f.Block().SetTimePosition(2900);  // inside the view: no scroll
  const int32_t kept = f.Bar->ScrollBar()->Position();
  f.Block().SetTimePosition(2950);
  EXPECT_EQ(f.Bar->ScrollBar()->Position(), kept);

  // An equal value asks for no repaint.
  f.Block().SetTimePosition(500);
  // Paints are delivered later by the event loop. Those still waiting from the calls above must be
  // done before counting starts, or they would be counted as well.
  ASSERT_TRUE(WaitPendingPaints(f.Bar));
  TPaintCounter paints(f.Bar);
  f.Block().SetTimePosition(500);
  ASSERT_TRUE(WaitPendingPaints(f.Bar));
  EXPECT_EQ(paints.Count, 0);
  // Another value does repaint: the count above would have seen it.
  f.Block().SetTimePosition(600);
  ASSERT_TRUE(WaitPendingPaints(f.Bar));
  EXPECT_GE(paints.Count, 1);

  // During a thumb drag the view never follows.
  f.Press(QPoint(200, 20));
  ASSERT_TRUE(f.Block().LayerThumb->IsMoving());
  const int32_t before = f.Bar->ScrollBar()->Position();
  f.Block().SetTimePosition(9900);
  EXPECT_EQ(f.Bar->ScrollBar()->Position(), before);
  f.Release(QPoint(200, 20));
}

TEST(TimePosbarModel, FollowScrollingWithoutAThumbPicture) {
  TTimeBarFixture f(566, 120, false);
  f.Block().SetCurrentIndexScale(8);
  f.Bar->Resize();
  // Without a picture the thumb has no real rectangle, so the follow rule must work from the pixel
  // of the time itself.
  ASSERT_EQ(f.Block().LayerThumb->GetRect(), TRect(-1, -1, -1, -1));
  f.Bar->ScrollBar()->SetPosition(300);
  const int32_t sp = f.Bar->ScrollBar()->Position();
  // A time whose pixel lies inside the view leaves the scroll alone...
  const double m = f.Block().MsPerPixel();
  // The pixel sp + 200 is in the middle of the 500-pixel page, so it shows at about x 233; sp +
  // 520 lies 20 pixels past the page.
  f.Block().SetTimePosition(static_cast<int64_t>((sp + 200) * m));
  EXPECT_EQ(f.Bar->ScrollBar()->Position(), sp);
  // ... one past the right edge follows.
  f.Block().SetTimePosition(static_cast<int64_t>((sp + 520) * m));
  EXPECT_GT(f.Bar->ScrollBar()->Position(), sp);
  const int32_t x = f.XOf(f.Block().TimePosition());
  EXPECT_GE(x, 33);
  EXPECT_LE(x, f.Bar->width() - 33);
}

TEST(TimePosbarModel, FollowScrollingTakesNoFocusButTheWheelDoes) {
  TTimeBarFixture f;
  // Declared after the fixture, so it is destroyed first and leaves its parent before the window
  // deletes its children.
  QLineEdit edit(f.Host());
  edit.setGeometry(0, 200, 100, 24);
  edit.show();
  f.Host()->activateWindow();
  // A widget gets real keyboard focus only in an active window, and activation comes
  // asynchronously.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.Host(), 60000));
  edit.setFocus();
  ASSERT_TRUE(edit.hasFocus());
  f.Block().SetCurrentIndexScale(10);
  f.Bar->Resize();
  f.Block().SetTimePosition(9000);
  ASSERT_GT(f.Bar->ScrollBar()->Position(), 0);
  EXPECT_TRUE(edit.hasFocus());
  f.Bar->ScrollBar()->SetPosition(0);  // a scroll by code outside the follow rule
  f.Wheel(QPoint(200, 30), -120);
  EXPECT_TRUE(f.Bar->hasFocus());
}

// --- Ruler ---

TEST(TimePosbarRuler, RenderedTicksAndLabels) {
  TTimeBarFixture f;
  // No markers, so no marker picture can cover the rows that are read below.
  f.Markers().SetMarkerCount(0);
  f.Block().SetTimePosition(5000);
  f.Bar->Resize();
  // Paints straight into the buffer, so pixels can be read without waiting for a paint event.
  f.Block().Paint(f.Bar->Buffer);
  const TBitmap32& b = f.Bar->Buffer;
  const TTimePosbarLayerTime& ruler = *f.Block().LayerTime;
  const int32_t base = ruler.Base();
  // The very first major tick runs through the band in one line.
  for (int y : {base - 9, base + 2, base + 12}) EXPECT_EQ(b.Pixel(33, y), ruler.ColorLines) << y;
  // The line ends at base + 12; the row below belongs to something else.
  EXPECT_NE(b.Pixel(33, base + 13), ruler.ColorLines);
  // The band's inner rows, away from ticks.
  EXPECT_EQ(b.Pixel(36, base + 2), ruler.ColorUnActive);
  // The first label stands centred over the second major tick.
  const double P = ruler.RangeInMs / f.Block().MsPerPixel();
  const int x1 = static_cast<int>(std::nearbyint(P + 33));
  EXPECT_EQ(b.Pixel(x1, base - 5), ruler.ColorLines);
  // The shape of the digits depends on the font, so dark pixels are counted in a box of 61 x 19
  // above the tick instead of comparing a picture. The low byte alone tells dark text from the
  // background.
  int dark = 0;
  for (int y = base - 25; y < base - 6; ++y)
    for (int x = x1 - 30; x <= x1 + 30; ++x)
      if ((b.Pixel(x, y) & 0xFF) < 150) ++dark;
  EXPECT_GT(dark, 5);
  // No label at time 0: nothing dark left of the first interval's half.
  int darkAtZero = 0;
  // A label for time 0 would be centred on x 33 and reach into this area; it stops 20 pixels
  // before half the interval to stay off the next label.
  for (int y = base - 25; y < base - 6; ++y)
    for (int x = 33; x < 33 + static_cast<int>(P / 2) - 20; ++x)
      if ((b.Pixel(x, y) & 0xFF) < 150) ++darkAtZero;
  EXPECT_EQ(darkAtZero, 0);
}

// --- Thumb ---

TEST(TimePosbarThumb, RecordedSequences) {
  struct TCase {
    const char* Name;
    QPoint Press;
    std::vector<QPoint> Moves;
    std::vector<std::string> Expected;
  };
  // The thumb stands at 5000 ms: x 278 .. 288, its first column transparent.
  const std::vector<TCase> cases = {
      {"on the picture: no jump", QPoint(285, 20), {}, {"begin bar", "move 5000", "move 5000", "end"}},
      {"elsewhere: the centre jumps", QPoint(133, 20), {}, {"begin bar", "move 2000", "move 2000", "end"}},
      {"transparent pixel: a jump", QPoint(278, 20), {}, {"begin bar", "move 4900", "move 4900", "end"}},
      {"past the left end", QPoint(133, 20), {QPoint(-50, 20)}, {"begin bar", "move 2000", "move 0", "move 0", "end"}},
      {"past the right end",
       QPoint(133, 20),
       {QPoint(2000, 20)},
       {"begin bar", "move 2000", "move 10000", "move 10000", "end"}},
  };
  for (const TCase& c : cases) {
    // A new bar for each case, so no position or drag state carries over.
    TTimeBarFixture f;
    f.Block().SetTimePosition(5000);
    TEventLog log;
    log.Attach(f.Bar);
    f.Press(c.Press);
    QPoint last = c.Press;
    for (QPoint p : c.Moves) {
      f.Drag(p);
      last = p;
    }
    f.Release(last);
    EXPECT_EQ(log.Items, c.Expected) << c.Name;
    EXPECT_FALSE(f.Block().LayerThumb->IsMoving()) << c.Name;
    // Tag 1 is the idle state; a thumb drag sets 4, and the release must set it back.
    EXPECT_EQ(f.Bar->TimerHelperTag(), 1) << c.Name;
  }
}

TEST(TimePosbarThumb, DoubleClickStartsNoDrag) {
  TTimeBarFixture f;
  TEventLog log;
  log.Attach(f.Bar);
  // Sent alone, without a press before it, at the point where a single press would jump to 2000.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(133, 20), f.Bar->mapToGlobal(QPointF(133, 20)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.Bar, &dbl);
  EXPECT_TRUE(log.Items.empty());
  EXPECT_FALSE(f.Block().LayerThumb->IsMoving());
  EXPECT_FALSE(f.Bar->IsMouseDown());
}

TEST(TimePosbarThumb, HoverLookAndHandCursorStayOnTheBar) {
  TTimeBarFixture f;
  f.Block().SetTimePosition(5000);
  // 284 is on an opaque column of the thumb, so the hit test does not depend on the transparent
  // one.
  SendEnter(f.Bar, QPoint(284, 20));
  EXPECT_TRUE(f.Block().LayerThumb->HitTestTumb(f.Bar->PointerPos()));
  f.Press(QPoint(284, 20));
  EXPECT_EQ(f.Bar->cursor().shape(), Qt::PointingHandCursor);
  // The hand is set on the bar itself; an override cursor would change the pointer for the whole
  // application.
  EXPECT_FALSE(QApplication::overrideCursor());
  f.Release(QPoint(284, 20));
  EXPECT_EQ(f.Bar->ScreenCursor(), crDefault);
}

// A short bar without skin pictures draws its own round knob: centred on the position and on the
// line the bar shows, made again for a new height, answering the pointer like a skin's thumb.
TEST(TimePosbarThumb, OwnKnobSitsOnThePositionAndTheTrack) {
  for (int Height : {36, 40}) {
    TTimeBarFixture f(566, Height, false);
    SetTimePosbarKnob(f.Bar, 12, 0xFFE0E0E0, 0xFF3080F0);
    f.Block().SetTimePosition(5000);
    const TRect r = f.Block().LayerThumb->GetRect();
    ASSERT_GT(r.Right, r.Left) << Height;
    EXPECT_EQ((r.Left + r.Right) / 2, f.XOf(5000)) << Height;
    const QImage shot = f.Bar->grab().toImage();
    const TTimePosbarBlock& b = f.Block();
    // y grows downwards, so the smaller value is the upper one: on a short bar the scroll layer
    // can start above the ruler's line, and the knob then follows that.
    const int Track = std::min(b.LayerTime->Base() + 3, b.LayerScroll->Top());
    // The alpha byte is masked out, as only the knob's colour matters.
    EXPECT_EQ(shot.pixel(f.XOf(5000), Track) & 0xFFFFFF, 0xE0E0E0u) << Height;
    // The knob is 12 pixels across, so 8 above its centre is already outside.
    EXPECT_NE(shot.pixel(f.XOf(5000), Track - 8) & 0xFFFFFF, 0xE0E0E0u) << Height;
    EXPECT_TRUE(f.Block().LayerThumb->HitTestTumb(TPoint(f.XOf(5000), Track))) << Height;
  }
}

// A bar that shows no scale (the transport row's) keeps no room for labels: its knob reaches both
// ends of the bar, and a press at an end gives the first or the last time.
TEST(TimePosbarThumb, WithoutAScaleTheKnobReachesBothEnds) {
  TTimeBarFixture f(566, 36, false);
  SetTimePosbarScaleShown(f.Bar, false);
  SetTimePosbarKnob(f.Bar, 12, 0xFFE0E0E0, 0xFF3080F0);
  // The margins of 33 pixels are gone. Half the knob, 6 pixels, is the only room kept at each end:
  // centre 6 for time 0 and 560 for 10000.
  for (const auto& [Time, Centre] : {std::pair<int64_t, int>{0, 6}, std::pair<int64_t, int>{10000, 566 - 6}}) {
    SCOPED_TRACE(Time);
    f.Block().SetTimePosition(Time);
    const TRect r = f.Block().LayerThumb->GetRect();
    EXPECT_NEAR((r.Left + r.Right) / 2.0, Centre, 1);
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Right, 566);
  }
}

// --- Markers ---

TEST(TimePosbarMarkers, DragWithDeadZoneLimitsAndEvents) {
  TTimeBarFixture f;
  f.SetMarkers({2000, 4000, 6000});
  TEventLog log;
  log.Attach(f.Bar);
  const int x = f.XOf(4000);
  // Row 50 hits the markers, while the thumb tests press on row 20.
  f.Press(QPoint(x, 50));
  f.Drag(QPoint(x + 3, 50));  // inside the dead zone
  EXPECT_EQ(f.Markers().Markers()[1].Time, 4000);
  f.Drag(QPoint(x + 4, 50));
  // The dead zone only delays the start; its pixels are not taken off afterwards: 4 * 20 ms gives
  // 4080.
  EXPECT_EQ(f.Markers().Markers()[1].Time, 4080);
  f.Drag(QPoint(x + 500, 50));  // past the successor: pulled back to one ms before it
  EXPECT_EQ(f.Markers().Markers()[1].Time, 5999);
  // The two limits work differently: a move past the successor is pulled back to 5999, but one too
  // far left is refused, leaves the time alone and raises no event.
  f.Drag(QPoint(x - 200, 50));  // before the predecessor's limit: stays at the last accepted time
  EXPECT_EQ(f.Markers().Markers()[1].Time, 5999);
  // The time is counted from the press point, not from the last accepted time: 4000 - 10 * 20 =
  // 3800.
  f.Drag(QPoint(x - 10, 50));
  EXPECT_EQ(f.Markers().Markers()[1].Time, 3800);
  f.Release(QPoint(x - 10, 50));
  // OnBeforeMoveMarker comes once, when the dead zone is left. The last number stays 4000
  // throughout, as it is the time at the start of the drag.
  const std::vector<std::string> expected = {
      "select layer 1",          "before bar", "movemarker block 1 1 4080 4000", "movemarker block 1 1 5999 4000",
      "movemarker block 1 1 3800 4000", "after block 1 1 3800 4000",
  };
  EXPECT_EQ(log.Items, expected);
  EXPECT_EQ(f.Block().MovingMode, TTimePosbarMovingMode::mmNone);
  EXPECT_EQ(f.Markers().MovingMarkerIndex(), -1);
}

TEST(TimePosbarMarkers, SnapsToVideoFrames) {
  TTimeBarFixture f;
  f.SetMarkers({2000, 8000});
  // The duration is in microseconds, so one frame is 40 ms.
  f.Block().VideoFrameDuration = 40000;  // 25 frames per second
  const int x = f.XOf(2000);
  f.Press(QPoint(x, 50));
  // Apart from 4, each offset lands half way between two frames: 7 pixels give 2140, which is 53.5
  // frames. Only rounding to a frame passes.
  for (int dx : {4, 7, 13, 29, 41}) {
    f.Drag(QPoint(x + dx, 50));
    EXPECT_EQ(f.Markers().Markers()[0].Time % 40, 0) << dx;
    // 2000 is itself a multiple of 40, so the check above would also pass for a marker that never
    // moved.
    EXPECT_NE(f.Markers().Markers()[0].Time, 2000) << dx;
  }
  f.Release(QPoint(x + 41, 50));
}

TEST(TimePosbarMarkers, OverlapPriorityAndHover) {
  TTimeBarFixture f;
  f.SetMarkers({3000, 3000, 7000});
  // HitTestInfo takes screen coordinates, not those of the bar.
  const TPoint s = f.Bar->ClientToScreen(TPoint(f.XOf(3000), 50));
  EXPECT_EQ(f.Markers().HitTestInfo(s.X, s.Y, -1).MarkerIndex, 1);  // the later one is on top
  f.Bar->SetMarkerIndex(0);
  EXPECT_EQ(f.Markers().HitTestInfo(s.X, s.Y, -1).MarkerIndex, 0);  // the selected one always is
  // The selection is removed again, or the hover below would report marker 0 for the shared
  // position.
  f.Bar->SetMarkerIndex(-1);

  TEventLog log;
  log.Attach(f.Bar);
  SendMove(f.Bar, QPoint(f.XOf(7000), 50));
  SendMove(f.Bar, QPoint(f.XOf(3000), 50));
  SendMove(f.Bar, QPoint(f.XOf(5000), 50));
  // Going straight from one marker to another reports the leave before the enter. Of the two
  // markers at 3000 only the upper one, index 1, gets events.
  const std::vector<std::string> expected = {"enter 2", "leave 2", "enter 1", "leave 1"};
  EXPECT_EQ(log.Items, expected);
  EXPECT_EQ(f.Bar->CursorDragTag, 0);
}

TEST(TimePosbarMarkers, CountGrowsAndNumbersShrinkTheirFont) {
  TTimeBarFixture f;
  f.SetMarkers({1000, 2000});
  f.Markers().SetMarkerCount(4);
  ASSERT_EQ(f.Markers().MarkerCount(), 4);
  // Markers added by a larger count take the time of the last existing one, so the times stay in
  // order.
  EXPECT_EQ(f.Markers().Markers()[3].Time, 2000);
  EXPECT_TRUE(f.Markers().Markers()[3].Visible);
  EXPECT_EQ(f.Markers().NumberFontSize(f.Bar->Buffer), 9);
  f.Markers().SetMarkerCount(100000);
  // Numbers with more digits need a smaller font to fit the same marker: 9 for 4 markers, 3 for
  // 100000.
  EXPECT_EQ(f.Markers().NumberFontSize(f.Bar->Buffer), 3);
  f.Block().SetMarkerNumberVisible(true);
  f.Bar->Resize();
  EXPECT_NO_THROW(f.Block().Paint(f.Bar->Buffer));
  f.Markers().SetMarkerCount(0);
  EXPECT_TRUE(f.Markers().VisibleMarkers.empty());
  // Painting must cope with an empty list as well, with numbers still switched on.
  EXPECT_NO_THROW(f.Block().Paint(f.Bar->Buffer));
}

// A smaller count drops a selection past the end and the pictures drawn for removed markers: a
// press where the selected marker was drawn starts nothing.
TEST(TimePosbarMarkers, ShrinkingDropsStaleSelectionAndPictures) {
  TTimeBarFixture f;
  f.SetMarkers({1000, 2000, 3000, 4000, 5000});
  f.Bar->SetMarkerIndex(4);
  TEventLog log;
  log.Attach(f.Bar);
  const int x = f.XOf(5000);
  // The log is attached before this call, so events raised by shrinking are checked too.
  f.Markers().SetMarkerCount(3);
  EXPECT_EQ(f.Bar->MarkerIndex(), -1);
  f.Press(QPoint(x, 50));
  f.Drag(QPoint(x + 25, 50));
  f.Drag(QPoint(x + 50, 50));
  f.Release(QPoint(x + 50, 50));
  // An index follows a space in the text, so " 4" stands for the removed marker. The pointer moves
  // from 5000 to 6000, so no logged time begins with a 4 and causes a false hit.
  for (const std::string& item : log.Items) EXPECT_EQ(item.find(" 4"), std::string::npos) << item;
  EXPECT_EQ(f.Markers().MarkerCount(), 3);
  EXPECT_EQ(f.Markers().Markers()[2].Time, 3000);
}

// --- Control ---

TEST(TimePosbarControl, ScrollBarRange) {
  struct TCase {
    int Step;
    bool Visible;
  };
  for (const TCase& c : {TCase{0, false}, TCase{3, true}, TCase{16, true}}) {
    TTimeBarFixture f;
    f.Block().SetCurrentIndexScale(c.Step);
    f.Bar->Resize();
    TImageScrollBar* sb = f.Bar->ScrollBar();
    // The range is the width of the zoomed content. At step 0 it equals the page of 500, so there
    // is nothing to scroll and the bar is hidden.
    EXPECT_EQ(sb->Max(), static_cast<int32_t>(std::nearbyint(500 * f.Block().Scale()))) << c.Step;
    EXPECT_EQ(sb->PageSize(), 500) << c.Step;
    EXPECT_EQ(sb->LargeChange(), 500) << c.Step;
    EXPECT_EQ(sb->SmallChange(), 13) << c.Step;
    EXPECT_EQ(sb->isVisible(), c.Visible) << c.Step;
    // 12 pixels high along the bottom edge of a bar 120 high: 120 - 12 = 108.
    EXPECT_EQ(sb->geometry(), QRect(0, 108, 566, 12)) << c.Step;
  }
}

TEST(TimePosbarControl, Wheel) {
  struct TCase {
    const char* Name;
    QPoint At;
    int Delta;
    Qt::KeyboardModifiers Mods;
    int StepChange;
    int ScrollChange;
    bool Accepted;
  };
  // One notch scrolls six small changes, 6 * 13 = 78. Half a notch scrolls nothing but is still
  // accepted, and so is Shift alone. Ctrl zooms with or without Shift. x 700 is outside the
  // 566-pixel bar, so that event is left to others.
  const TCase cases[] = {
      {"ctrl down", QPoint(200, 30), -120, Qt::ControlModifier, -1, 0, true},
      {"ctrl up", QPoint(200, 30), 120, Qt::ControlModifier, +1, 0, true},
      {"down", QPoint(200, 30), -120, Qt::NoModifier, 0, 78, true},
      {"up", QPoint(200, 30), 120, Qt::NoModifier, 0, -78, true},
      {"half a notch", QPoint(200, 30), -60, Qt::NoModifier, 0, 0, true},
      {"two notches", QPoint(200, 30), -240, Qt::NoModifier, 0, 156, true},
      {"shift", QPoint(200, 30), -120, Qt::ShiftModifier, 0, 0, true},
      {"ctrl shift", QPoint(200, 30), -120, Qt::ControlModifier | Qt::ShiftModifier, -1, 0, true},
      {"outside", QPoint(700, 30), -120, Qt::NoModifier, 0, 0, false},
  };
  for (const TCase& c : cases) {
    TTimeBarFixture f;
    TEventLog log;
    f.Block().SetCurrentIndexScale(5);
    f.Bar->Resize();
    // Starts with room on both sides, so no scroll in the table is cut short by the ends of the
    // range.
    f.Bar->ScrollBar()->SetPosition(400);
    log.Attach(f.Bar);
    const int32_t step = f.Block().CurrentIndexScale();
    const int32_t pos = f.Bar->ScrollBar()->Position();
    bool accepted = false;
    f.Wheel(c.At, c.Delta, c.Mods, &accepted);
    EXPECT_EQ(f.Block().CurrentIndexScale() - step, c.StepChange) << c.Name;
    // A zoom step moves the scroll position as well, so the change is compared only where the step
    // stays.
    if (c.StepChange == 0) {
      EXPECT_EQ(f.Bar->ScrollBar()->Position() - pos, c.ScrollChange) << c.Name;
    }
    EXPECT_EQ(accepted, c.Accepted) << c.Name;
    EXPECT_TRUE(log.Items.empty()) << c.Name;  // the wheel's zoom raises no OnChangeScale
  }
}

TEST(TimePosbarControl, TimerTags) {
  TTimeBarFixture f;
  f.Block().SetCurrentIndexScale(8);
  f.Bar->Resize();
  TImageScrollBar* sb = f.Bar->ScrollBar();
  struct TCase {
    int Tag;
    int Change;
    bool Rearmed;
  };
  // Tags 2 and 3 scroll by three small changes, 3 * 13 = 39, and start the timer again to repeat.
  // The other two tags neither scroll nor repeat.
  for (const TCase& c : {TCase{2, -39, true}, TCase{3, 39, true}, TCase{1, 0, false}, TCase{7, 0, false}}) {
    sb->SetPosition(500);
    f.Bar->SetTimerHelperTag(c.Tag);
    // Called directly instead of waiting for the timer, so the result does not depend on real
    // time.
    f.Bar->TimerHelperTimer();
    EXPECT_EQ(sb->Position() - 500, c.Change) << c.Tag;
    EXPECT_EQ(f.Bar->TimerHelper().isActive(), c.Rearmed) << c.Tag;
    // Stopped by hand, or the next case would find it running and take that for its own restart.
    f.Bar->TimerHelper().stop();
  }
  // Tag 4: a thumb drag near the edges.
  struct TEdge {
    int X;
    int Change;
  };
  // The closer to an edge, the faster the scroll: 13, 26, then 39 past the end, with a half step
  // of 6 first on the right. The left zone is much wider: x 40 already scrolls, while on the right
  // it takes 561 of 566.
  for (const TEdge& e : {TEdge{-5, -39}, TEdge{10, -26}, TEdge{40, -13}, TEdge{300, 0}, TEdge{561, 6}, TEdge{563, 13},
                         TEdge{565, 26}, TEdge{600, 39}}) {
    sb->SetPosition(500);
    f.Press(QPoint(300, 20));
    f.Drag(QPoint(e.X, 20));
    // Read after the drag, so only the scroll made by the timer call is measured.
    const int32_t before = sb->Position();
    ASSERT_EQ(f.Bar->TimerHelperTag(), 4);
    f.Bar->TimerHelperTimer();
    EXPECT_EQ(sb->Position() - before, e.Change) << e.X;
    // The timer goes on even at x 300, where nothing scrolls, because the pointer may reach an
    // edge later in the same drag.
    EXPECT_TRUE(f.Bar->TimerHelper().isActive());
    f.Release(QPoint(e.X, 20));
    EXPECT_FALSE(f.Bar->TimerHelper().isActive());
  }
}

TEST(TimePosbarControl, MarkerDragsScrollOnlyAtTheRightEdge) {
  TTimeBarFixture f;
  f.Block().SetCurrentIndexScale(8);
  f.Bar->Resize();
  // The second marker is far away, so its limit does not stop the first one during the drag.
  f.SetMarkers({100, 9900});
  f.Bar->ScrollBar()->SetPosition(0);
  // Taken after the scroll position is set, because the screen x depends on it.
  const int x = f.XOf(100);
  f.Press(QPoint(x, 50));
  f.Drag(QPoint(x + 10, 50));
  ASSERT_EQ(f.Block().MovingMode, TTimePosbarMovingMode::mmMarkerFromComponent);
  // A marker drag scrolls under the idle tag 1, not under a tag of its own. Near the left edge it
  // must leave the position at 0.
  f.Bar->SetTimerHelperTag(1);
  f.Bar->TimerHelperTimer();
  EXPECT_EQ(f.Bar->ScrollBar()->Position(), 0);
  // 20 pixels from the right edge already scroll by one small change here, while a thumb drag
  // needs to come much closer.
  f.Drag(QPoint(f.Bar->width() - 20, 50));
  f.Bar->TimerHelperTimer();
  EXPECT_EQ(f.Bar->ScrollBar()->Position(), 13);
  EXPECT_TRUE(f.Bar->TimerHelper().isActive());
  f.Release(QPoint(f.Bar->width() - 20, 50));
  // After the release the same call finds no marker being dragged and does not start the timer
  // again.
  f.Bar->TimerHelperTimer();
  EXPECT_FALSE(f.Bar->TimerHelper().isActive());
}

TEST(TimePosbarControl, HoverRepaintsAtMostEvery55Ms) {
  TTimeBarFixture f;
  uint32_t tick = 1000;
  // A clock set by the test makes the time between two moves exact.
  f.Bar->TickCount = [&tick] { return tick; };
  f.Bar->LastInvalidate = 0;
  // Each call uses another tick, so LastInvalidate equals it only if this very move asked for a
  // repaint.
  const auto move = [&](int x, uint32_t at) {
    tick = at;
    SendMove(f.Bar, QPoint(x, 80));
    return f.Bar->LastInvalidate == at;
  };
  EXPECT_TRUE(move(100, 1000));
  EXPECT_FALSE(move(101, 1030));
  // The distance counts from the last repaint, not from the last move: 1055 - 1000 = 55 is still
  // too soon, 56 is enough.
  EXPECT_FALSE(move(102, 1055));
  EXPECT_TRUE(move(103, 1056));
  EXPECT_TRUE(move(104, 900));  // the tick went back: either direction counts
  // During a press every move repaints.
  tick = 2000;
  f.Press(QPoint(200, 20));
  // One millisecond after the last tick would be too soon for a hover, so this shows that a press
  // lifts the limit.
  EXPECT_TRUE(move(201, 2001));
  EXPECT_TRUE(move(202, 2002));
  f.Release(QPoint(202, 20));
}

TEST(TimePosbarControl, ZoomControlsWiringAndDestruction) {
  // Wired, re-wired and un-wired.
  {
    TTimeBarFixture f;
    TImageButton up(f.Host());
    TPosbar zoom(f.Host());
    f.Bar->SetButtonScaleUp(&up);
    f.Bar->SetScalePosbar(&zoom);
    // The zoom control's range matches the indexes of the scale table, 0 to 16.
    EXPECT_EQ(zoom.Min(), 0);
    EXPECT_EQ(zoom.Max(), 16);
    TEventLog log;
    log.Attach(f.Bar);
    ASSERT_TRUE(zoom.OnChangePosEnd);
    zoom.OnChangePosEnd(&zoom, msProgress, 7);
    EXPECT_EQ(f.Block().CurrentIndexScale(), 7);
    // The control is also set back to the step the bar has taken, which keeps the two in
    // agreement.
    EXPECT_EQ(zoom.Position(), 7);
    up.OnClick(&up);
    EXPECT_EQ(f.Block().CurrentIndexScale(), 8);
    // Both ways of zooming raise the event once each; setting the zoom control's position back
    // does not raise another.
    EXPECT_EQ(log.Items, (std::vector<std::string>{"scale", "scale"}));
    f.Bar->SetButtonScaleUp(nullptr);
    f.Bar->SetScalePosbar(nullptr);
    // Un-wiring must clear the handlers, since they lead into the bar.
    EXPECT_FALSE(up.OnClick);
    EXPECT_FALSE(up.OnDblClick);
    EXPECT_FALSE(zoom.OnChangePosBegin);
  }
  // The bar goes first: the buttons keep no handler into it.
  {
    THostWindow host;
    TImageButton down(host());
    auto* bar = new TTimePosbar(host());
    bar->SetButtonScaleDown(&down);
    delete bar;
    EXPECT_FALSE(down.OnClick);
  }
  // The button goes first: the bar's destructor leaves it alone.
  {
    THostWindow host;
    auto* up = new TImageButton(host());
    auto* bar = new TTimePosbar(host());
    bar->SetButtonScaleUp(up);
    delete up;
    // The bar forgets a button that is destroyed, so its own destructor has no dangling pointer to
    // clear handlers through.
    EXPECT_EQ(bar->ButtonScaleUp(), nullptr);
    delete bar;
  }
}

TEST(TimePosbarControl, PictureIndexOutsideTheListLeavesTheSlotEmpty) {
  TTimeBarFixture f;
  TTimePosbarBitmaps& bitmaps = f.Bar->TimePosbarBitmaps();
  EXPECT_EQ(bitmaps.GetBitmap(99), nullptr);
  EXPECT_EQ(bitmaps.GetBitmap(-1), nullptr);
  // A separate set of slots whose thumb index is not in the list.
  TTimePosbarBitmaps other(nullptr);
  other.BitmapIdxThumbNormal = 99;
  other.BitmapIdxMarkerNormal = 1;
  // Replacing the whole set takes effect at once; the fixture, which edits the slots in place, has
  // to call ChangeTimePosbarBitmaps.
  f.Bar->SetTimePosbarBitmaps(other);
  EXPECT_EQ(f.Block().LayerThumb->ThumbDrawer().NormalDrawer.BitmapLeft(), nullptr);
  // The thumb picture from the fixture must be gone, leaving the same rectangle as a bar without a
  // skin.
  EXPECT_EQ(f.Block().LayerThumb->GetRect(), TRect(-1, -1, -1, -1));
  EXPECT_NO_THROW(f.Block().Paint(f.Bar->Buffer));
}

// Degenerate widths and ranges: no division by zero, no non-finite rounding, no overflow.
TEST(TimePosbarControl, DegenerateWidthsAndRanges) {
  struct TCase {
    int Width;
    int32_t Start, End;
    int64_t Marker;
  };
  // Stands for "no marker in this case"; the extreme 64-bit values are real marker times here.
  constexpr int64_t kNoMarker = -1;
  // The side margins take 66 pixels, so width 66 leaves a block of 0 pixels and 67 one of a single
  // pixel. The others have an empty or reversed range, or times at the ends of their integer
  // types.
  const TCase cases[] = {
      {0, 0, 1000, kNoMarker},   {66, 0, 1000, kNoMarker},     {67, 0, 1000, kNoMarker},
      {566, 1000, 1000, kNoMarker}, {566, 2000, 1000, kNoMarker}, {67, 0, INT32_MAX, kNoMarker},
      {566, 0, 10000, INT64_MAX}, {67, 0, INT32_MAX, INT64_MAX}, {566, 0, INT32_MAX, INT64_MIN},
  };
  for (const TCase& c : cases) {
    const std::string name = std::to_string(c.Width) + " " + std::to_string(c.Start) + ".." + std::to_string(c.End);
    TTimeBarFixture f(c.Width);
    f.Block().SetEndTime(c.End);
    f.Block().SetStartTime(c.Start);
    f.Block().SetCutBegin(100);
    f.Block().SetCutEnd(900);
    if (c.Marker != kNoMarker) f.SetMarkers({c.Start, c.Marker});
    f.Bar->Resize();
    const bool degenerate = c.Width <= 66 || c.End <= c.Start;
    // With no width or no range there is nothing to divide by, so the bar falls back to fixed
    // values: no scroll range, pixel 0 and a scale of 1 at every step.
    if (degenerate) {
      EXPECT_EQ(f.Bar->ScrollBar()->Max(), 0) << name;
      EXPECT_EQ(f.Block().TimeToPixel(c.End), 0) << name;
      for (double v : f.Block().ScaleValues()) EXPECT_EQ(v, 1.0) << name;
    }
    // The 18 zoom calls each way are more than the 16 steps of the table, so both ends are reached
    // and stepped against from any start.
    EXPECT_NO_THROW({
      f.Block().SetTimePosition(c.End / 2);
      (void)Grab(f.Bar);
      f.Block().DrawCutAreas(f.Bar->Buffer);
      for (int x : {0, 10, 40, c.Width - 1, c.Width / 2}) {
        // Row 20 goes for the thumb and row 50 for the markers, so both kinds of drag are tried.
        for (int y : {20, 50}) {
          f.Press(QPoint(x, y));
          f.Drag(QPoint(x + 50, y));
          // 200 pixels to the left of the press leaves narrow bars altogether and gives negative
          // positions.
          f.Drag(QPoint(x - 200, y));
          f.Release(QPoint(x - 200, y));
        }
      }
      for (int i = 0; i < 18; ++i) f.Wheel(QPoint(std::max(c.Width / 2, 0), 20), 120, Qt::ControlModifier);
      (void)Grab(f.Bar);
      f.Wheel(QPoint(std::max(c.Width / 2, 0), 20), -120);
      f.Block().SetTimePosition(c.End);
      f.Bar->TimerHelperTimer();
      for (int i = 0; i < 18; ++i) f.Block().ScaleDown();
      f.Bar->Resize();
      (void)Grab(f.Bar);
    }) << name;
  }
}
