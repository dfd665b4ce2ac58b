// The value bar: setters, drag events, cut handles, the magnet, painting and degenerate sizes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "controls/ControlTestSupport.h"
#include "controls/PosBar.h"
#include "platform/widgets/Graphics.h"

namespace {

struct TRecord {
  std::string Event;
  TMovingState State;
  int64_t Position;
  friend bool operator==(const TRecord&, const TRecord&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TRecord& r) {
    return os << "(" << r.Event << ", " << int(r.State) << ", " << r.Position << ")";
  }
};

// A bar in a shown window with its three drag events recorded.
struct TBarFixture {
  THostWindow Host;
  TPosbar* Bar;
  std::vector<TRecord> Events;

  explicit TBarFixture(TPosbar* Custom = nullptr) : Bar(Custom ? Custom : new TPosbar) {
    Bar->setParent(Host());
    Bar->move(10, 10);
    Bar->show();
    Bar->OnChangePosBegin = [this](TObject* s, TMovingState m, int64_t p) { Record(s, "begin", m, p); };
    Bar->OnChangePosMoving = [this](TObject* s, TMovingState m, int64_t p) { Record(s, "moving", m, p); };
    Bar->OnChangePosEnd = [this](TObject* s, TMovingState m, int64_t p) { Record(s, "end", m, p); };
  }
  void Record(TObject* Sender, const char* Event, TMovingState State, int64_t Position) {
    EXPECT_EQ(Sender, Bar);
    Events.push_back({Event, State, Position});
  }
  void Press(int X, int Y, Qt::MouseButton Button = Qt::LeftButton) {
    QTest::mousePress(Bar, Button, Qt::NoModifier, QPoint(X, Y));
  }
  void Drag(int X, int Y, Qt::MouseButtons Buttons = Qt::LeftButton) { SendMove(Bar, QPoint(X, Y), Buttons); }
  void Release(int X, int Y, Qt::MouseButton Button = Qt::LeftButton) {
    QTest::mouseRelease(Bar, Button, Qt::NoModifier, QPoint(X, Y));
  }
};

constexpr QRgb kThumb = 0xFF00C000, kThumbMove = 0xFF0000C0, kLeftButton = 0xFFC00000, kLeftMove = 0xFFC0C000;
constexpr QRgb kRightButton = 0xFF00C0C0, kRightMove = 0xFFC000C0;
constexpr QRgb kGray = 0xFF808080;  // the default ForeColor

}  // namespace

TEST(Posbar, SettersClampAsTheBarDoesAndRaiseNoEvent) {
  struct TCase {
    const char* Name;
    std::function<void(TPosbar&)> Act;
    int64_t Position, CutBegin, CutEnd, MinCutSize;
  };
  const TCase cases[] = {
      {"position above max", [](TPosbar& b) { b.SetPosition(150); }, 100, 0, 100, 0},
      {"position below min", [](TPosbar& b) { b.SetPosition(-5); }, 0, 0, 100, 0},
      {"max below position", [](TPosbar& b) { b.SetMax(40); }, 40, 0, 100, 0},
      {"min above position", [](TPosbar& b) { b.SetMin(60); }, 60, 0, 100, 0},
      {"cut begin below min", [](TPosbar& b) { b.SetCutBegin(-10); }, 50, 0, 100, 0},
      {"cut begin above end less min size",
       [](TPosbar& b) {
         b.SetMinCutSize(30);
         b.SetCutBegin(90);
       },
       50, 70, 100, 30},
      {"cut end above max", [](TPosbar& b) { b.SetCutEnd(150); }, 50, 0, 100, 0},
      {"cut end below begin plus min size",
       [](TPosbar& b) {
         b.SetMinCutSize(30);
         b.SetCutEnd(10);
       },
       50, 0, 30, 30},
      {"min size beyond the range", [](TPosbar& b) { b.SetMinCutSize(500); }, 50, 0, 100, 100},
      {"min size moves the end up",
       [](TPosbar& b) {
         b.SetCutEnd(20);
         b.SetMinCutSize(30);
       },
       50, 0, 30, 30},
      {"cut begin ends below min",
       [](TPosbar& b) {
         b.SetMinCutSize(30);
         b.SetCutEnd(0);  // becomes 30
         b.SetMin(20);
         b.SetCutBegin(25);
       },
       50, 0, 30, 30},
      {"cut end ends above max",
       [](TPosbar& b) {
         b.SetMinCutSize(30);
         b.SetCutBegin(80);  // becomes 70
         b.SetMax(80);
         b.SetCutEnd(75);
       },
       50, 70, 100, 30},
      {"min and max leave the cut range",
       [](TPosbar& b) {
         b.SetMin(30);
         b.SetMax(60);
       },
       50, 0, 100, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBarFixture f;
    c.Act(*f.Bar);
    EXPECT_EQ(f.Bar->Position(), c.Position);
    EXPECT_EQ(f.Bar->CutBegin(), c.CutBegin);
    EXPECT_EQ(f.Bar->CutEnd(), c.CutEnd);
    EXPECT_EQ(f.Bar->MinCutSize(), c.MinCutSize);
    EXPECT_TRUE(f.Events.empty());
  }

  TBarFixture f;
  f.Bar->SetSize(1);
  EXPECT_EQ(f.Bar->Size(), 2);
  f.Bar->SetSize(40);
  EXPECT_EQ(f.Bar->height(), 40);
  f.Bar->SetThumbImage(SolidPicture(9, 15, kThumb));
  EXPECT_EQ(f.Bar->height(), 15);
  EXPECT_TRUE(f.Bar->ThumbImage().Transparent());
  f.Bar->SetBgImage(SolidPicture(150, 30, kThumb));
  EXPECT_EQ(f.Bar->height(), 30);
  EXPECT_EQ(f.Bar->Size(), 30);
  EXPECT_TRUE(f.Events.empty());
}

// The default bar has no pictures: 150 pixels of bar, value = Round(pixel / 150 x 100).
TEST(Posbar, LeftPressDragAndReleaseReportTheThumb) {
  TBarFixture f;
  f.Press(30, 12);
  f.Drag(60, 12);
  f.Drag(60, 12);  // no movement, no step
  f.Drag(61, 12);  // 40.67 rounds to 41
  f.Release(90, 12);
  const std::vector<TRecord> expected = {
      {"begin", msProgress, 20}, {"moving", msProgress, 40}, {"moving", msProgress, 41}, {"end", msProgress, 60}};
  EXPECT_EQ(f.Events, expected);
  EXPECT_EQ(f.Bar->Moving(), msNone);
}

TEST(Posbar, RightPressAndDoubleClick) {
  TBarFixture f;
  f.Press(30, 12, Qt::RightButton);
  EXPECT_EQ(f.Bar->Moving(), msNone);
  f.Drag(70, 12, Qt::RightButton);
  f.Release(70, 12, Qt::RightButton);
  std::vector<TRecord> expected = {{"begin", msNone, 50}, {"end", msNone, 50}};
  EXPECT_EQ(f.Events, expected);
  EXPECT_EQ(f.Bar->Position(), 50);

  f.Events.clear();
  f.Press(30, 12);
  f.Release(30, 12);
  QTest::mouseDClick(f.Bar, Qt::LeftButton, Qt::NoModifier, QPoint(90, 12));
  f.Release(90, 12);
  expected = {{"begin", msProgress, 20}, {"end", msProgress, 20}, {"end", msNone, 20}};
  EXPECT_EQ(f.Events, expected) << "the double-click press raises nothing and moves nothing";
}

namespace {

// A 112-pixel bar in cut mode with 6 x 8 handles: zero point 6, 100 pixels of bar, value = pixel.
// Bar across y 7 .. 16 (Size 10 in 24), handles hanging below at y 17.
void SetUpCutBar(TPosbar& Bar) {
  Bar.SetCutLeftImage(SolidPicture(6, 8, kLeftButton));
  Bar.SetCutRightImage(SolidPicture(6, 8, kRightButton));
  Bar.SetCutLeftMoveImage(SolidPicture(6, 8, kLeftMove));
  Bar.SetCutRightMoveImage(SolidPicture(6, 8, kRightMove));
  Bar.SetCutMode(true);
  Bar.resize(112, 24);
  Bar.SetCutBegin(20);
  Bar.SetCutEnd(80);
}

}  // namespace

TEST(Posbar, CutHandleDragKeepsItsGrabOffset) {
  TBarFixture f;
  SetUpCutBar(*f.Bar);
  ASSERT_EQ(f.Bar->BarWidth(), 100);
  const QImage img = Grab(f.Bar);
  EXPECT_EQ(f.Bar->LastCutLeft(), Point64(20, 17));
  EXPECT_EQ(f.Bar->LastCutRight(), Point64(86, 17));
  EXPECT_EQ(PixelAt(img, 20, 17), kLeftButton);
  EXPECT_EQ(PixelAt(img, 86, 24 - 1), kRightButton);
  EXPECT_EQ(PixelAt(img, 50, 10), kGray) << "the cut range in ForeColor";

  // Grabbed 4 pixels left of the cut point (26): the cut point follows the pointer + 4.
  f.Press(22, 20);
  EXPECT_EQ(f.Bar->Moving(), msLeftCut);
  f.Drag(42, 20);
  EXPECT_EQ(f.Bar->CutBegin(), 40);
  f.Release(52, 21);
  EXPECT_EQ(f.Bar->CutBegin(), 50);
  // The right handle, grabbed 3 pixels right of its cut point (86).
  Grab(f.Bar);
  f.Press(89, 18);
  EXPECT_EQ(f.Bar->Moving(), msRightCut);
  f.Drag(79, 18);
  f.Release(79, 18);
  EXPECT_EQ(f.Bar->CutEnd(), 70);
  const std::vector<TRecord> expected = {{"begin", msLeftCut, 50},   {"moving", msLeftCut, 50},
                                         {"end", msLeftCut, 50},     {"begin", msRightCut, 50},
                                         {"moving", msRightCut, 50}, {"end", msRightCut, 50}};
  EXPECT_EQ(f.Events, expected);

  // A press on the bar away from the handles moves the thumb there.
  f.Events.clear();
  f.Press(80, 10);
  f.Release(80, 10);
  EXPECT_EQ(f.Bar->Position(), 74);
  EXPECT_EQ(f.Events.front(), (TRecord{"begin", msProgress, 74}));
  // A handle cannot be dragged past the other one less MinCutSize.
  f.Bar->SetMinCutSize(10);
  Grab(f.Bar);
  f.Press(f.Bar->LastCutLeft().X + 2, 20);
  f.Drag(110, 20);
  f.Release(110, 20);
  EXPECT_EQ(f.Bar->CutBegin(), 60);
}

TEST(Posbar, HoverPicturesOnlyInCutModeAndFrozenDuringADrag) {
  TBarFixture f;
  f.Bar->SetThumbImage(SolidPicture(8, 24, kThumb));
  f.Bar->SetThumbMoveImage(SolidPicture(8, 24, kThumbMove));
  f.Bar->resize(108, 24);  // 100 pixels of bar, zero point 4
  // Outside cut mode the thumb never shows its hover picture.
  f.Press(54, 12);
  f.Release(54, 12);
  SendMove(f.Bar, QPoint(54, 12));
  EXPECT_EQ(PixelAt(Grab(f.Bar), 54, 2), kThumb);

  TBarFixture g;
  g.Bar->SetThumbImage(SolidPicture(8, 24, kThumb));
  g.Bar->SetThumbMoveImage(SolidPicture(8, 24, kThumbMove));
  SetUpCutBar(*g.Bar);
  g.Bar->resize(120, 24);  // zero point 4 + 6 = 10, bar 100 pixels
  ASSERT_EQ(g.Bar->BarWidth(), 100);
  Grab(g.Bar);
  // The left handle lies at (10 + 20 - 6, 17) = (24, 17).
  SendMove(g.Bar, QPoint(26, 20));
  EXPECT_EQ(PixelAt(Grab(g.Bar), 26, 20), kLeftMove);
  // The thumb's hover test is centred on the last press place (here the release at pixel 50).
  g.Press(60, 2);
  g.Release(60, 2);
  SendMove(g.Bar, QPoint(61, 3));
  EXPECT_EQ(PixelAt(Grab(g.Bar), 60, 2), kThumbMove);
  SendMove(g.Bar, QPoint(26, 20));
  // A drag keeps the element from before the press.
  g.Press(90, 10);
  g.Drag(95, 10);
  g.Drag(97, 20);
  EXPECT_EQ(PixelAt(Grab(g.Bar), 26, 20), kLeftMove);
  g.Release(97, 20);
  SendMove(g.Bar, QPoint(5, 2));
  EXPECT_EQ(PixelAt(Grab(g.Bar), 26, 20), kLeftButton);
}

TEST(Posbar, MagnetSnapsOncePerDrag) {
  TBarFixture f;  // 150 pixels for 100 values: 10 pixels are 6.67 values
  f.Bar->SetUseMagnetization(true);
  f.Bar->SetMagneticValue(50);
  f.Bar->SetPosition(0);
  f.Press(0, 12);
  f.Drag(70, 12);  // 47: within reach, snaps
  EXPECT_EQ(f.Bar->Position(), 50);
  f.Drag(72, 12);  // 48: still held
  EXPECT_EQ(f.Bar->Position(), 50);
  f.Drag(100, 12);  // 67: out of reach, the magnet is off
  EXPECT_EQ(f.Bar->Position(), 67);
  f.Drag(73, 12);  // 49: no second snap
  EXPECT_EQ(f.Bar->Position(), 49);
  f.Release(73, 12);
  EXPECT_EQ(f.Events.back(), (TRecord{"end", msProgress, 49}));

  // Released while snapped: ends on the magnetic value, whatever the release point gives.
  f.Events.clear();
  f.Press(0, 12);
  f.Drag(70, 12);
  f.Release(71, 12);
  const std::vector<TRecord> expected = {{"begin", msProgress, 0}, {"moving", msProgress, 50}, {"end", msProgress, 50}};
  EXPECT_EQ(f.Events, expected);

  // A drag that starts on the magnetic value never snaps.
  f.Press(75, 12);
  EXPECT_EQ(f.Bar->Position(), 50);
  f.Drag(71, 12);
  EXPECT_EQ(f.Bar->Position(), 47);
  f.Release(71, 12);
  EXPECT_EQ(f.Bar->Position(), 47);

  // No range: the magnet does nothing.
  f.Bar->SetMax(0);
  f.Bar->SetMagneticValue(0);
  f.Bar->SetPosition(0);
  f.Press(3, 12);
  f.Drag(4, 12);
  f.Release(4, 12);
  EXPECT_EQ(f.Bar->Position(), 0);
}

TEST(Posbar, PaintsGaugeAndThumbInBothOrientations) {
  TBarFixture f;
  int paints = 0;
  f.Bar->OnPaint = [&](TObject*, QPainter&) { ++paints; };
  f.Bar->SetPosition(30);
  // Bar rectangle (0, 7, 150, 17): black outline, white inside, the passed part (0 .. 45) grey.
  QImage img = Grab(f.Bar);
  EXPECT_GE(paints, 1);
  EXPECT_EQ(PixelAt(img, 100, 7), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 149, 12), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 100, 12), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(img, 20, 12), kGray);
  EXPECT_EQ(PixelAt(img, 44, 12), kGray);
  EXPECT_EQ(PixelAt(img, 46, 12), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(img, 20, 6), 0u);
  EXPECT_EQ(PixelAt(img, 20, 17), 0u);

  // Vertical, a 10 x 7 thumb: the zero point is 7 div 2 rounded up = 4, bar 100 pixels.
  TBarFixture v;
  v.Bar->SetThumbImage(SolidPicture(10, 7, kThumb));
  v.Bar->SetVerticalOrientation(true);
  v.Bar->resize(24, 107);
  ASSERT_EQ(v.Bar->BarWidth(), 100);
  img = Grab(v.Bar);
  // Thumb at ((24 - 10) div 2, 107 - 4 - 50 - 3) = (7, 50).
  EXPECT_EQ(PixelAt(img, 7, 50), kThumb);
  EXPECT_EQ(PixelAt(img, 16, 56), kThumb);
  EXPECT_EQ(PixelAt(img, 12, 49), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(img, 12, 60), kGray);
  // Values grow upwards: pixel 107 - 23 - 4 = 80 from the zero point.
  v.Press(12, 23);
  v.Release(12, 23);
  EXPECT_EQ(v.Bar->Position(), 80);
}

TEST(PosbarEx, StripOutlineAndNoPaintEvent) {
  TBarFixture f(new TPosbarEx);
  auto* bar = static_cast<TPosbarEx*>(f.Bar);
  int paints = 0;
  bar->OnPaint = [&](TObject*, QPainter&) { ++paints; };
  bar->SetTopColor(clRed);
  bar->SetPosition(20);
  bar->SetThumbImage(SolidPicture(10, 4, kThumb));
  bar->SetThumbMoveImage(SolidPicture(10, 4, kThumbMove));
  bar->resize(110, 24);  // zero point 5, bar 100 pixels; thumb at x 20 .. 29, y 10 .. 13
  QImage img = Grab(bar);
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(PixelAt(img, 60, 3), 0xFFFF0000u) << "the strip above the bar";
  EXPECT_EQ(PixelAt(img, 60, 7), 0xFF000000u) << "outlined";
  // The passed part runs from 0 to 2 x 5 + 20 = 30.
  EXPECT_EQ(PixelAt(img, 1, 8), kGray);
  EXPECT_EQ(PixelAt(img, 28, 8), kGray);
  EXPECT_EQ(PixelAt(img, 31, 8), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(img, 25, 11), kThumb);
  bar->SetBorderStyle(bsNone);
  img = Grab(bar);
  EXPECT_EQ(PixelAt(img, 60, 7), 0xFFFFFFFFu) << "no outline";
  // Never the hover thumb, even in cut mode.
  bar->SetCutMode(true);
  Grab(bar);
  f.Press(30, 3);
  f.Release(30, 3);
  EXPECT_EQ(bar->Position(), 25);
  SendMove(bar, QPoint(30, 11));
  EXPECT_EQ(PixelAt(Grab(bar), 30, 11), kThumb);
}

// Degenerate sizes and ranges: painting, pressing and dragging never divide by zero, overflow or
// read outside a picture, and values stay sound.
TEST(Posbar, DegenerateBarsStaySound) {
  struct TCase {
    const char* Name;
    int Width, Height;
    bool Vertical, CutMode, Pictures, Magnet;
    int64_t Min, Max;
    int64_t ExpectedPosition;  // after the drag
  };
  constexpr int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  const TCase cases[] = {
      {"narrower than its pictures", 10, 24, false, true, true, true, 0, 100, 0},
      {"narrower than its pictures, vertical", 24, 10, true, true, true, true, 0, 100, 0},
      {"no range", 150, 24, false, true, true, true, 7, 7, 7},
      {"no range, vertical", 24, 150, true, false, false, true, 7, 7, 7},
      {"size 0", 0, 0, false, true, true, true, 0, 100, 0},
      {"size 0 without pictures", 0, 0, true, false, false, true, 0, 100, 0},
      {"whole 64-bit range", 150, 24, false, true, false, true, lo, hi, hi},
      {"inverted range", 150, 24, false, true, false, true, 100, 0, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* bar = new TExposed<TPosbar>;
    TBarFixture f(bar);
    if (c.Pictures) {
      f.Bar->SetThumbImage(SolidPicture(20, 20, kThumb));
      f.Bar->SetThumbMoveImage(SolidPicture(20, 20, kThumbMove));
      f.Bar->SetCutLeftImage(SolidPicture(8, 8, kLeftButton));
      f.Bar->SetCutRightImage(SolidPicture(8, 8, kRightButton));
    }
    f.Bar->SetVerticalOrientation(c.Vertical);
    f.Bar->SetCutMode(c.CutMode);
    f.Bar->SetUseMagnetization(c.Magnet);
    f.Bar->SetMagneticValue(c.Min);
    f.Bar->SetMax(c.Max);
    f.Bar->SetMin(c.Min);
    f.Bar->SetMinCutSize(hi);
    f.Bar->SetCutBegin(lo);
    f.Bar->SetCutEnd(hi);
    f.Bar->resize(c.Width, c.Height);
    bar->PaintDirectly();
    f.Press(1, 1);
    f.Drag(2000, -2000);
    f.Drag(-2000, 2000);
    f.Drag(2000, -2000);
    bar->PaintDirectly();
    f.Release(2000, -2000);
    bar->PaintDirectly();
    EXPECT_EQ(f.Bar->Position(), c.ExpectedPosition);
    EXPECT_EQ(f.Bar->Moving(), msNone);
    ASSERT_FALSE(f.Events.empty());
    EXPECT_EQ(f.Events.back().Event, "end");
  }
}
