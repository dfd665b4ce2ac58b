// The censorship dialog's key-point strip: time and pixels over zoom and scroll, the zoom table and
// ruler texts, key points shown, selected, dragged (with and without video frames), removed, the
// wheel, the zoom controls and the auto-scroll of a cursor drag.
#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWheelEvent>
#include <cmath>
#include <string>
#include <vector>

#include "engine/effects/Censorship.h"
#include "controls/ControlTestSupport.h"

namespace {

// Drives a real TCensorBrowser inside a host window with mouse, wheel and direct calls, and checks
// its layout, events and painting. TStripFixture owns the pictures and the censor data, and gives
// shortcuts to the strip's block, its frames layer and the one area whose key points the tests
// edit. The block converts between time and pixels, and the frames layer keeps a list of visible
// frames that must be rebuilt after the area changes. TEventLog turns the strip's callbacks into
// strings, so that a test can compare their order and arguments in one go.
constexpr TColor32 kThumbColor = 0xFF2050A0;
// The three colours are opaque and differ from each other, so a single pixel tells which picture
// was drawn.
constexpr TColor32 kFrameColor = 0xFFA02020;
constexpr TColor32 kFrameSelectColor = 0xFF20A020;

// A strip 566 pixels wide (block 500) over 0 .. 10000 ms, so m = 20 ms per pixel at zoom 1, skinned
// from tiny pictures: an 11 x 40 cursor whose first column is transparent, 9 x 20 frames. One area
// whose key points the test sets.
struct TStripFixture {
  TBitmap32List Pictures;  // outlives the strip
  TCensors Censors;
  // Members are destroyed in reverse order, so the window and the strip inside it go before the
  // censor data and the pictures they use.
  THostWindow Host{800, 300};
  TCensorBrowser* Strip;

  explicit TStripFixture(int Width = 566, int Height = 120) {
    TBitmap32& thumb = Pictures.Add();
    thumb.SetSize(11, 40);
    thumb.Clear(kThumbColor);
    for (int y = 0; y < 40; ++y) thumb.SetPixel(0, y, 0x00FFFFFF);
    // With blending, the column of alpha 0 set above lets what lies beneath show through.
    thumb.SetDrawMode(dmBlend);
    // The order of adding fixes the indexes used below: 0 is the cursor, 1 a plain frame, 2 a
    // selected frame.
    for (TColor32 c : {kFrameColor, kFrameSelectColor}) {
      TBitmap32& frame = Pictures.Add();
      frame.SetSize(9, 20);
      frame.Clear(c);
    }
    // The host window is the parent and deletes the strip, so the fixture keeps a plain pointer
    // and never frees it.
    Strip = new TCensorBrowser(Host());
    Strip->setGeometry(0, 0, Width, Height);
    Strip->show();
    TCensorBrowserBitmaps& b = Strip->CensorBrowserBitmaps();
    b.SetBitmap32List(&Pictures);
    b.BitmapIdxThumbNormal = b.BitmapIdxThumbMove = b.BitmapIdxThumbDown = 0;
    b.BitmapIdxFrameNormal = b.BitmapIdxFrameMove = b.BitmapIdxFrameDown = 1;
    b.BitmapIdxFrameSelectNormal = b.BitmapIdxFrameSelectMove = b.BitmapIdxFrameSelectDown = 2;
    Strip->ChangeCensorBrowserBitmaps();
    // Creates the area with index 0 that Area() returns; the key point helpers rely on it.
    Censors.AddCensorship();
    Block().LayerFrames->SetCensors(&Censors);
    Block().SetEndTime(10000);
    Strip->Resize();
  }
  // The body runs while all members still exist, so the block can be reached through the strip to
  // drop its pointer to Censors.
  ~TStripFixture() { Block().LayerFrames->SetCensors(nullptr); }

  TCensorBrowserBlock& Block() { return *static_cast<TCensorBrowserBlock*>(Strip->CensorBrowserBlock()); }
  TCensorBrowserLayerFrames& Frames() { return *Block().LayerFrames; }
  TCensorArea& Area() { return *Censors.GetCensorArea(0); }
  int64_t Time(int I) { return Area().GetCensorKeyPoint(I)->Time; }

  // Replaces all key points. The area is edited directly, without the strip, so the layer's list
  // of visible frames has to be rebuilt here.
  void SetPoints(const std::vector<int64_t>& Times) {
    Area().ClearAll();
    for (int64_t t : Times) Area().AddKeyPoint(t);
    Frames().UpdateVisibleFrames();
  }
  // The strip's x for a time, with scroll and left margin counted in. At zoom 1 without scroll,
  // 4000 ms is pixel 200 of the block and x = 233, since the 500-pixel block starts at 33.
  int32_t XOf(int64_t T) { return Block().ScreenX(Block().TimeToPixel(T)); }
  void Press(QPoint P) { QTest::mousePress(Strip, Qt::LeftButton, Qt::NoModifier, P); }
  void Drag(QPoint P) { SendMove(Strip, P, Qt::LeftButton); }
  void Release(QPoint P) { QTest::mouseRelease(Strip, Qt::LeftButton, Qt::NoModifier, P); }
  // Sends a wheel turn and returns whether the strip accepted it. Only the angle delta is filled
  // in; 120 is one notch of a usual wheel.
  bool Wheel(QPoint P, int Delta, Qt::KeyboardModifiers Mods) {
    QWheelEvent event(P, Strip->mapToGlobal(P), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods, Qt::NoScrollPhase,
                      false);
    // The event goes straight to the strip whatever its position, so a point such as x = 700,
    // beyond the 566-pixel strip, still arrives.
    QApplication::sendEvent(Strip, &event);
    return event.isAccepted();
  }
};

struct TEventLog {
  std::vector<std::string> Items;
  // The callbacks keep a pointer to this log, so it has to live as long as a test sends events to
  // the strip.
  void Attach(TStripFixture& F) {
    TCensorBrowser* s = F.Strip;
    TCensorBrowserBlock* block = &F.Block();
    // Names the sender by comparing pointers, because the strip, its block and the frames layer
    // each appear as senders and the tests fix which one. An unexpected object shows up as "?".
    const auto who = [s, block](TObject* Sender) -> std::string {
      if (Sender == s) return "strip";
      if (Sender == block) return "block";
      if (Sender == block->LayerFrames) return "frames";
      return "?";
    };
    s->OnBeginChangeTime = [this](TObject*) { Items.push_back("begin"); };
    s->OnMoveChangeTime = [this, block](TObject*) { Items.push_back("move " + std::to_string(block->TimePosition())); };
    s->OnEndChangeTime = [this](TObject*) { Items.push_back("end"); };
    s->OnChangeScale = [this](TObject*) { Items.push_back("scale"); };
    s->OnSelectFrame = [this, who, s](TObject* o) {
      Items.push_back("select " + who(o) + " " + std::to_string(s->FrameIndex()));
    };
    s->OnFrameMouseEnter = [this](TObject*, int32_t i) { Items.push_back("enter " + std::to_string(i)); };
    s->OnFrameMouseLeave = [this](TObject*, int32_t i) { Items.push_back("leave " + std::to_string(i)); };
    s->OnBeforeMoveFrame = [this, who](TObject* o) { Items.push_back("before " + who(o)); };
    // Makes one logger for two callbacks of the same shape. An entry such as "moveframe block 1 1
    // 4080 4000" reads: sender, key point index, the flag as 0 or 1, new time, old time.
    const auto moveLog = [this, who](const char* Name) {
      return [this, who, Name](TObject* o, int32_t i, bool c, int64_t n, int64_t old) {
        Items.push_back(std::string(Name) + " " + who(o) + " " + std::to_string(i) + " " + std::to_string(c) + " " +
                        std::to_string(n) + " " + std::to_string(old));
      };
    };
    s->OnMoveFrame = moveLog("moveframe");
    s->OnAfterMoveFrame = moveLog("after");
  }
};

}  // namespace

TEST(CensorBrowserRules, RulerTimeText) {
  struct TCase {
    int64_t Time;
    bool Ms, Hours, Minutes, Pad;
    const char* Text;
  };
  // Minutes and hours appear when they are not zero or when asked for, and asking for hours brings
  // the minutes too. Without padding only the leading parts lose their zero: 3725000 ms is 1 h 2
  // min 5 s and gives "1:2:05", with two digits kept for the seconds.
  const TCase cases[] = {
      {5250, false, false, false, true, "05"},          {5250, true, false, false, true, "05.250"},
      {65250, false, false, false, true, "01:05"},      {65250, false, false, false, false, "1:05"},
      {5250, false, false, true, true, "00:05"},        {5250, true, true, false, true, "00:00:05.250"},
      {3725000, false, false, false, false, "1:2:05"}, {3725000, false, false, false, true, "01:02:05"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(RulerTimeText(c.Time, c.Ms, c.Hours, c.Minutes, c.Pad).toStdString(), c.Text) << c.Time;
}

TEST(CensorBrowserModel, ZoomTableEndsAtFortyMillisecondsPerLabel) {
  TStripFixture f;
  const auto& z = f.Block().ScaleValues();
  EXPECT_EQ(z[0], 1.0);
  // The room one label needs: the width of the end time's text with milliseconds, plus a fifth,
  // rounded.
  const double w = std::nearbyint(f.Block().TextWidth(RulerTimeText(10000, true, false, false, true), 8) * 1.2);
  // Zoom 1 shows 10000 / 500 = 20 ms per pixel. At the last step a label of w pixels spans 40 ms,
  // so for w = 60 the zoom is 20 / 40 * 60 = 30.
  EXPECT_DOUBLE_EQ(z[16], 10000.0 / 500 / 40 * w);
  // There are 16 steps but 17 factors: steps 1 to 15 take one each and the last takes two, which
  // together give z[16].
  const double q = std::pow(z[16], 1.0 / 17);
  for (int i = 1; i < 16; ++i) EXPECT_NEAR(z[size_t(i)] / z[size_t(i) - 1], q, 1e-9) << i;
  EXPECT_NEAR(z[16] / z[15], q * q, 1e-9);  // the last step is two factors
  // A range that ends past an hour labels its ticks with hours, one below a minute with milliseconds.
  f.Block().SetEndTime(3700000);
  // At zoom 1 this range has 7400 ms in each pixel, so ticks less than a second apart could not be
  // told from one another.
  EXPECT_GE(f.Block().LayerTime->RangeInMs, 1000);
  f.Block().SetEndTime(30000);
  // At the last zoom step a label spans only about 40 ms, so the ticks come closer than a second
  // even on a range of 30 seconds.
  f.Block().SetCurrentIndexScale(16);
  f.Strip->Resize();
  EXPECT_LT(f.Block().LayerTime->RangeInMs, 1000);
}

TEST(CensorBrowserModel, TimeAndPixelOverZoomAndScroll) {
  TStripFixture f;
  struct TCase {
    int Step;
    int Scroll;
  };
  for (const TCase& c : {TCase{0, 0}, TCase{4, 0}, TCase{4, 100}, TCase{10, 777}}) {
    f.Block().SetCurrentIndexScale(c.Step);
    f.Strip->Resize();
    f.Strip->SetScrollPos(c.Scroll);
    const double m = 10000.0 / 500 / f.Block().Scale();
    // Read back from the strip, because the position it holds need not be the one asked for.
    const int32_t P = f.Strip->ScrollPos();
    for (int64_t t : {0, 1234, 5000, 9999}) {
      const int32_t x = f.XOf(t);
      EXPECT_EQ(x, int32_t(std::nearbyint(t / m)) - P + 33) << c.Step << " " << t;
      // The time under that pixel is the time again, within one pixel's worth.
      EXPECT_NEAR(double(f.Block().PixelToTime(int64_t(x) - 33 + P)), double(t), m / 2 + 1) << c.Step << " " << t;
    }
  }
  // No range or no width: everything at 0, the zoom table all 1.
  f.Block().SetEndTime(0);
  EXPECT_EQ(f.Block().TimeToPixel(5000), 0);
  EXPECT_EQ(f.Block().ScaleValues()[16], 1.0);
}

TEST(CensorBrowserModel, WideStripHasNoScrollAndZoomKeepsTheCursor) {
  TStripFixture f;
  // At zoom 1 the whole range fits the block, so there is nothing to scroll.
  EXPECT_FALSE(f.Strip->ScrollBar()->isVisible());
  EXPECT_EQ(f.Strip->ScrollPos(), 0);

  QLabel label(f.Host());
  TImageButton up(f.Host()), down(f.Host());
  f.Strip->SetLabelScaleValue(&label);
  f.Strip->SetButtonScaleUp(&up);
  f.Strip->SetButtonScaleDown(&down);
  TEventLog log;
  log.Attach(f);
  f.Block().SetTimePosition(5000);
  const int32_t x0 = f.XOf(5000);
  // The handler is called with the button as sender, and the sender decides the direction of the
  // zoom.
  for (int i = 0; i < 6; ++i) f.Strip->ScaleButtonClick(&up);
  EXPECT_EQ(f.Block().CurrentIndexScale(), 6);
  EXPECT_TRUE(f.Strip->ScrollBar()->isVisible());
  // Zooming moves the cursor's pixel within the range, so the scroll position has to follow;
  // rounding may cost one pixel.
  EXPECT_NEAR(f.XOf(5000), x0, 1);  // the cursor stays where it was on the screen
  EXPECT_EQ(label.text().toStdString(), std::to_string(int64_t(std::nearbyint(f.Block().Scale() * 100))) + "%");
  f.Strip->ScaleButtonClick(&down);
  EXPECT_EQ(f.Block().CurrentIndexScale(), 5);
  EXPECT_NEAR(f.XOf(5000), x0, 1);
  // Six steps up and one down make seven entries. Setting the time position from code added none,
  // though the log was already attached.
  EXPECT_EQ(log.Items, std::vector<std::string>(7, "scale"));
  // At the ends the buttons are disabled and a click changes nothing.
  for (int i = 0; i < 20; ++i) f.Strip->ScaleButtonClick(&down);
  // Five clicks are enough to get from step 5 to 0; the other fifteen arrive at the end of the
  // table.
  EXPECT_EQ(f.Block().CurrentIndexScale(), 0);
  EXPECT_FALSE(down.isEnabled());
  EXPECT_TRUE(up.isEnabled());
  // The label is a local declared after the fixture and goes first, so the strip has to let go of
  // it here.
  f.Strip->SetLabelScaleValue(nullptr);
}

TEST(CensorBrowserControl, Wheel) {
  struct TCase {
    const char* Name;
    QPoint At;
    int Delta;
    Qt::KeyboardModifiers Mods;
    int StepChange;
    int ScrollChange;
    bool Accepted;
  };
  const TCase cases[] = {
      {"ctrl down", QPoint(200, 30), -120, Qt::ControlModifier, -1, 0, true},
      {"ctrl up", QPoint(200, 30), 120, Qt::ControlModifier, +1, 0, true},
      {"down", QPoint(200, 30), -120, Qt::NoModifier, 0, 78, true},
      {"up", QPoint(200, 30), 120, Qt::NoModifier, 0, -78, true},
      {"shift", QPoint(200, 30), -120, Qt::ShiftModifier, 0, 0, true},
      {"outside", QPoint(700, 30), -120, Qt::NoModifier, 0, 0, false},
  };
  for (const TCase& c : cases) {
    TStripFixture f;
    // A middle zoom step and a scroll of 400 leave room both ways, so neither a zoom step nor 78
    // pixels of scroll is cut off at an end.
    f.Block().SetCurrentIndexScale(5);
    f.Strip->Resize();
    f.Strip->SetScrollPos(400);
    const int32_t step = f.Block().CurrentIndexScale();
    const int32_t pos = f.Strip->ScrollPos();
    // With Shift the wheel does nothing but is still accepted; outside the strip it is not
    // accepted.
    EXPECT_EQ(f.Wheel(c.At, c.Delta, c.Mods), c.Accepted) << c.Name;
    EXPECT_EQ(f.Block().CurrentIndexScale() - step, c.StepChange) << c.Name;
    // A zoom step also moves the scroll position to hold the cursor in place, so the scroll is
    // compared only where the zoom stays.
    if (c.StepChange == 0) {
      EXPECT_EQ(f.Strip->ScrollPos() - pos, c.ScrollChange) << c.Name;
    }
  }
}

TEST(CensorBrowserControl, CursorDragAutoScrollsByPointer) {
  TStripFixture f;
  f.Block().SetCurrentIndexScale(8);
  f.Strip->Resize();
  struct TEdge {
    int X;
    int Change;
  };
  // The further out the pointer, the faster the scroll: on the left 13, 26, then 39 pixels a tick,
  // on the right 6, 13, 26, then 39. At x = 300, well inside, the timer runs but nothing moves.
  for (const TEdge& e : {TEdge{-5, -39}, TEdge{10, -26}, TEdge{40, -13}, TEdge{300, 0}, TEdge{561, 6}, TEdge{563, 13},
                         TEdge{565, 26}, TEdge{600, 39}}) {
    // Each round starts again from 500, so the ticks of earlier rounds do not add up.
    f.Strip->SetScrollPos(500);
    f.Press(QPoint(300, 20));
    f.Drag(QPoint(e.X, 20));
    // The tag tells what the helper timer is running for: 4 during a cursor drag, back to 1 after
    // the release. With another tag the tick below would not test the scroll.
    ASSERT_EQ(f.Strip->TimerHelperTag(), 4);
    const int32_t before = f.Strip->ScrollPos();
    // One tick is called by hand instead of waited for, and the position is read after the drag,
    // so the difference is this tick's alone.
    f.Strip->TimerHelperTimer();
    EXPECT_EQ(f.Strip->ScrollPos() - before, e.Change) << e.X;
    EXPECT_TRUE(f.Strip->TimerHelper().isActive());
    f.Release(QPoint(e.X, 20));
    EXPECT_FALSE(f.Strip->TimerHelper().isActive());
    EXPECT_EQ(f.Strip->TimerHelperTag(), 1);
  }
}

TEST(CensorBrowserControl, PressOnTheRulerMovesTheCursorAtOnce) {
  TStripFixture f;
  TEventLog log;
  log.Attach(f);
  // Row 20 lies in the ruler, above the frames, which start at row 35. 4000 ms is a whole pixel at
  // this zoom, so the time comes back exactly.
  f.Press(QPoint(f.XOf(4000), 20));
  EXPECT_EQ(f.Block().TimePosition(), 4000);
  f.Drag(QPoint(f.XOf(6000), 20));
  f.Release(QPoint(f.XOf(6000), 20));
  // The release reports the last position once more before "end", hence "move 6000" twice.
  const std::vector<std::string> expected = {"begin", "move 4000", "move 6000", "move 6000", "end"};
  EXPECT_EQ(log.Items, expected);
  // A double click starts no drag.
  log.Items.clear();
  QTest::mouseDClick(f.Strip, Qt::LeftButton, Qt::NoModifier, QPoint(f.XOf(2000), 20));
  EXPECT_FALSE(f.Block().LayerThumb->IsMoving());
}

TEST(CensorBrowserFrames, ShownSelectedAndRemoved) {
  TStripFixture f;
  f.SetPoints({0, 2000, 4000, 6000});
  ASSERT_EQ(f.Frames().VisibleFrames.size(), 4u);
  const TRect r = f.Frames().VisibleFrames[1].Rect;
  // A frame picture 9 pixels wide is centred on its time, so it starts 4 pixels to the left.
  EXPECT_EQ(r.Left, f.XOf(2000) - 4);
  EXPECT_EQ(r.Top, 43 - 8);
  EXPECT_EQ(r.Bottom - r.Top, 20);
  TEventLog log;
  log.Attach(f);
  // Row 50 is inside the frames, which cover rows 35 to 54.
  f.Press(QPoint(f.XOf(4000), 50));
  f.Release(QPoint(f.XOf(4000), 50));
  EXPECT_EQ(f.Strip->FrameIndex(), 2);
  EXPECT_EQ(log.Items, std::vector<std::string>{"select frames 2"});
  // A point removed by the host and a new one added show after the relayout.
  f.Area().Delete(1);
  f.Area().AddKeyPoint(9000);
  // The changes were made on the area itself, so the strip shows them only after this refresh.
  f.Strip->Refresh();
  std::vector<int32_t> times;
  for (const TFrameDrawInfo& i : f.Frames().VisibleFrames) times.push_back(i.Time);
  EXPECT_EQ(times, (std::vector<int32_t>{0, 4000, 6000, 9000}));
  // Another area clears the selection; an index without an area shows nothing and takes no press.
  f.Frames().SetCensorAreaIndex(3);
  EXPECT_EQ(f.Strip->FrameIndex(), -1);
  EXPECT_TRUE(f.Frames().VisibleFrames.empty());
  // The hit test takes screen coordinates. This is the place where the frame at 4000 ms stood
  // before the area index changed.
  const TPoint s = f.Strip->ClientToScreen(TPoint(f.XOf(4000), 50));
  EXPECT_FALSE(f.Frames().HitTestInfoAtPos(s.X, s.Y, -1).IsFrame);
}

TEST(CensorBrowserFrames, OverlapGoesToTheSelectedThenTheLater) {
  TStripFixture f;
  // The first two points are 2 pixels apart, at x = 183 and 185, so their 9-pixel frames overlap
  // and x = 184 lies in both.
  f.SetPoints({3000, 3040, 7000});
  const TPoint s = f.Strip->ClientToScreen(TPoint(f.XOf(3020), 50));
  EXPECT_EQ(f.Frames().HitTestInfoAtPos(s.X, s.Y, -1).FrameIndex, 1);
  f.Strip->SetFrameIndex(0);
  EXPECT_EQ(f.Frames().HitTestInfoAtPos(s.X, s.Y, -1).FrameIndex, 0);
  // The top rows are bevelled: a corner pixel misses.
  const TRect r = f.Frames().VisibleFrames[2].Rect;
  // The point at 7000 stands alone, so a miss at its corner cannot be caused by a neighbour.
  const TPoint corner = f.Strip->ClientToScreen(TPoint(r.Left, r.Top));
  EXPECT_FALSE(f.Frames().HitTestInfoAtPos(corner.X, corner.Y, -1).IsFrame);
}

TEST(CensorBrowserFrames, DragWithDeadZoneFrameSnapAndNeighbourLimits) {
  TStripFixture f;
  f.SetPoints({2000, 4000, 6000});
  // The duration is in microseconds while key points are in milliseconds: 40000 is 40 ms.
  f.Censors.VideoFrameDuration = 40000;  // 25 frames per second
  TEventLog log;
  log.Attach(f);
  const int x = f.XOf(4000);
  f.Press(QPoint(x, 50));
  f.Drag(QPoint(x + 3, 50));  // inside the dead zone
  EXPECT_EQ(f.Time(1), 4000);
  // The fourth pixel starts the drag and the whole distance counts: 4 * 20 = 80 ms, exactly two
  // frames.
  f.Drag(QPoint(x + 4, 50));
  EXPECT_EQ(f.Time(1), 4080);
  // The pointer stands for 14000 ms, but the next point is at 6000, so the time stops 40 ms before
  // it.
  f.Drag(QPoint(x + 500, 50));  // past the next point: one frame before it
  EXPECT_EQ(f.Time(1), 5960);
  // The dead zone counts only until the drag has begun: 3 pixels now move the point, though at
  // first they did not.
  f.Drag(QPoint(x - 3, 50));  // 3940 ms snaps down to the frame at 3920
  EXPECT_EQ(f.Time(1), 3920);
  f.Release(QPoint(x - 3, 50));
  // The press selects, and "before" comes once, when the dead zone is left. Each move reports the
  // time from before the drag, 4000, as the old one, not that of the previous move.
  const std::vector<std::string> expected = {"select frames 1",
                                             "before strip",
                                             "moveframe block 1 1 4080 4000",
                                             "moveframe block 1 1 5960 4000",
                                             "moveframe block 1 1 3920 4000",
                                             "after block 1 1 3920 4000"};
  EXPECT_EQ(log.Items, expected);
  EXPECT_EQ(f.Block().MovingMode, TCensorMovingMode::mmNone);
  // The first point dragged left stops at the start.
  f.Press(QPoint(f.XOf(2000), 50));
  // The start of the range is 100 pixels to the left of this point; the drag goes on to 200 to
  // show that the time does not become negative.
  for (int dx = 4; dx <= 200; dx += 4) f.Drag(QPoint(f.XOf(2000) - dx, 50));
  EXPECT_EQ(f.Time(0), 0);
  f.Release(QPoint(0, 50));
}

TEST(CensorBrowserFrames, PicturesWithoutFrameDurationMoveByMilliseconds) {
  // An animated picture has no frame duration: the drag neither divides by it nor snaps.
  TStripFixture f;
  // 2000 ms over 500 pixels is 4 ms per pixel, so the point at 400 ms is at x = 133.
  f.Block().SetEndTime(2000);
  f.Strip->Resize();
  f.SetPoints({0, 400});
  f.Censors.VideoFrameDuration = 0;
  const int x = f.XOf(400);
  f.Press(QPoint(x, 50));
  for (int px = x - 4; px >= 0; px -= 2) f.Drag(QPoint(px, 50));
  // With no frame duration the gap to a neighbour is 1 ms, so the point stops at 1, next to the
  // one at 0.
  EXPECT_EQ(f.Time(1), 1);
  for (int px = 0; px <= 700; px += 5) f.Drag(QPoint(px, 50));
  // There is no later point, so the end of the range is the limit, even with the pointer far
  // beyond the strip.
  EXPECT_EQ(f.Time(1), 2000);
  f.Release(QPoint(700, 50));
}

TEST(CensorBrowserFrames, NumberFontShrinksButNotBelowThree) {
  TStripFixture f;
  std::vector<int64_t> times;
  // Points 80 ms apart are 4 pixels apart, less than a frame's width, so the numbers must shrink
  // to fit. The last one, at 9520 ms, is still inside the range.
  for (int i = 0; i < 120; ++i) times.push_back(i * 80);
  f.SetPoints(times);
  TBitmap32 scratch;
  scratch.SetFont(TFont(f.Strip->font()));
  const int32_t size = f.Frames().NumberFontSize(scratch);
  EXPECT_LT(size, 9);
  EXPECT_GE(size, 3);
}

TEST(CensorBrowserControl, PictureIndexesAssignAndMinusOneLeavesTheSlot) {
  TStripFixture f;
  TBitmap32* frame = f.Frames().FrameDrawer().NormalDrawer.BitmapLeft();
  // Makes sure the slot holds a picture at first, so that the null at the end comes from the
  // changed index.
  ASSERT_NE(frame, nullptr);
  TStripFixture g;
  TCensorBrowserBitmaps& src = f.Strip->CensorBrowserBitmaps();
  // src refers to the settings of f itself, so these indexes change there as well as in what g is
  // given.
  src.BitmapIdxFrameNormal = -1;
  src.BitmapIdxThumbNormal = 2;
  g.Strip->SetCensorBrowserBitmaps(src);  // indexes copied, the list stays g's own
  EXPECT_EQ(g.Strip->CensorBrowserBitmaps().Bitmap32List(), &g.Pictures);
  // The cursor's slot took picture 2 (stretched to the strip's height).
  const TBitmap32* thumb = g.Block().LayerThumb->ThumbDrawer().NormalDrawer.BitmapLeft();
  ASSERT_NE(thumb, nullptr);
  // Picture 2 is 9 pixels wide and the cursor's own picture 11, so the width shows which one is in
  // the slot; only the height was stretched.
  EXPECT_EQ(thumb->Width(), 9);
  EXPECT_EQ(thumb->Pixel(4, 2), kFrameSelectColor);
  // Compares addresses: the frame slot uses the list's picture directly, and it is the one from
  // g's own list.
  EXPECT_EQ(g.Frames().FrameDrawer().NormalDrawer.BitmapLeft(), &g.Pictures.Bitmap(1));  // -1: unchanged
  // An index past the list gives no picture.
  src.BitmapIdxFrameNormal = 9;
  src.Change();
  EXPECT_EQ(f.Frames().FrameDrawer().NormalDrawer.BitmapLeft(), nullptr);
}

TEST(CensorBrowserPaint, RulerFramesAndCursorEachDrawn) {
  TStripFixture f;
  f.SetPoints({1000, 5000});
  // The cursor at x = 183 stands clear of the frames at 83 and 283, so none of the three hides
  // another.
  f.Block().SetTimePosition(3000);
  f.Strip->SetFrameIndex(1);
  const QImage shot = Grab(f.Strip);
  // Looks for one pixel of exactly this colour in the rows from Y0 up to, but not including, Y1.
  const auto has = [&](QRgb Colour, int Y0, int Y1) {
    for (int y = Y0; y < Y1; ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, y) == Colour) return true;
    return false;
  };
  EXPECT_TRUE(has(kThumbColor, 0, 43));
  EXPECT_TRUE(has(kFrameColor, 35, 68));
  EXPECT_TRUE(has(kFrameSelectColor, 35, 68));
  // The area's stretches show in the ruler's bar in its active colour.
  EXPECT_EQ(shot.pixel(f.XOf(2000), f.Block().LayerTime->Base() + 2), f.Block().LayerTime->ColorActive);
}
