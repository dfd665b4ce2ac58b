// The skinned scroll bar: Position, thumb length, painting with its three looks, thumb drags,
// repeated track steps and degenerate sizes.
#include <gtest/gtest.h>

#include <limits>

#include "controls/ControlTestSupport.h"
#include "controls/ImageScrollBar.h"

namespace {

constexpr QRgb kBackL = 0xFF100000, kBackC = 0xFF200000, kBackR = 0xFF300000;
constexpr QRgb kL = 0xFF001000, kC = 0xFF002000, kR = 0xFF003000, kGrip = 0xFF004000;
constexpr QRgb kMoveL = 0xFF000010, kDownL = 0xFF000020;

// A horizontal 200 x 16 bar: track caps 4 x 16, track middle 2 x 10; thumb caps 3 x 12, thumb middle
// 2 x 12, grip 6 x 8; top and bottom caps 12 x 3 for the vertical bar.
struct TScrollFixture {
  THostWindow Host;
  TExposed<TImageScrollBar>* Bar = new TExposed<TImageScrollBar>(Host());
  int Changes = 0;

  TScrollFixture() {
    Bar->setGeometry(0, 0, 200, 16);
    Bar->show();
    Bar->SetBackgroundL(SolidPicture(4, 16, kBackL));
    Bar->SetBackgroundR(SolidPicture(4, 16, kBackR));
    Bar->SetBackgroundC(SolidPicture(2, 10, kBackC));
    Bar->SetBackgroundT(SolidPicture(16, 4, kBackL));
    Bar->SetBackgroundB(SolidPicture(16, 4, kBackR));
    Bar->SetThumbL(SolidPicture(3, 12, kL));
    Bar->SetThumbR(SolidPicture(3, 12, kR));
    Bar->SetThumbT(SolidPicture(12, 3, kL));
    Bar->SetThumbB(SolidPicture(12, 3, kR));
    Bar->SetThumbC(SolidPicture(2, 12, kC));
    Bar->SetThumbCenter(SolidPicture(6, 8, kGrip));
    Bar->SetThumbMoveL(SolidPicture(3, 12, kMoveL));
    Bar->SetThumbMoveT(SolidPicture(12, 3, kMoveL));
    Bar->SetThumbDownL(SolidPicture(3, 12, kDownL));
    Bar->SetThumbDownT(SolidPicture(12, 3, kDownL));
    Bar->OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, Bar);
      ++Changes;
    };
  }
  void Press(int X, int Y) { QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, QPoint(X, Y)); }
  void Release(int X, int Y) { QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, QPoint(X, Y)); }
};

}  // namespace

TEST(ImageScrollBar, PositionStaysWithinTheContentAndReportsEveryChange) {
  TScrollFixture f;
  f.Bar->SetPosition(95);
  EXPECT_EQ(f.Bar->Position(), 90);
  EXPECT_EQ(f.Changes, 1);
  f.Bar->SetPosition(90);
  EXPECT_EQ(f.Changes, 1) << "unchanged: no event";
  f.Bar->SetPosition(-3);
  EXPECT_EQ(f.Bar->Position(), 0);
  EXPECT_EQ(f.Changes, 2);
  // Max and PageSize store without re-clamping.
  f.Bar->SetPosition(90);
  f.Bar->SetMax(50);
  f.Bar->SetPageSize(60);
  EXPECT_EQ(f.Bar->Position(), 90);
  EXPECT_EQ(f.Changes, 3);
  // A page as large as the content: always 0.
  f.Bar->SetPosition(30);
  EXPECT_EQ(f.Bar->Position(), 0);
  // A new kind swaps width and height.
  f.Bar->SetKind(sbVertical);
  EXPECT_EQ(f.Bar->size(), QSize(16, 200));
  f.Bar->SetKind(sbVertical);
  EXPECT_EQ(f.Bar->size(), QSize(16, 200));
}

TEST(ImageScrollBar, PaintsTrackAndThumbInItsThreeLooks) {
  TScrollFixture f;
  f.Bar->SetPageSize(50);  // thumb 100 pixels from x 0; normal thumb (100 >= 3 + 3 + 20 + 6)
  QImage img = Grab(f.Bar);
  EXPECT_EQ(PixelAt(img, 1, 1), kBackL);
  EXPECT_EQ(PixelAt(img, 198, 1), kBackR);
  EXPECT_EQ(PixelAt(img, 150, 3), kBackC);
  EXPECT_EQ(PixelAt(img, 150, 2), 0u) << "the middle keeps its height, centred";
  EXPECT_EQ(PixelAt(img, 0, 2), kL);
  EXPECT_EQ(PixelAt(img, 0, 1), kBackL);
  EXPECT_EQ(PixelAt(img, 99, 8), kR);
  EXPECT_EQ(PixelAt(img, 20, 8), kC);
  EXPECT_EQ(PixelAt(img, 47, 4), kGrip);
  EXPECT_EQ(PixelAt(img, 46, 4), kC);
  EXPECT_EQ(PixelAt(img, 100, 8), kBackC);

  // Hover: decided at painting from the pointer last seen; leaving forgets it.
  SendMove(f.Bar, QPoint(50, 8));
  EXPECT_EQ(PixelAt(Grab(f.Bar), 0, 8), kMoveL);
  SendMove(f.Bar, QPoint(150, 8));
  EXPECT_EQ(PixelAt(Grab(f.Bar), 0, 8), kL);
  SendMove(f.Bar, QPoint(50, 8));
  SendLeave(f.Bar);
  EXPECT_EQ(PixelAt(Grab(f.Bar), 0, 8), kL);

  // Pressed while the thumb is dragged; X maps to Position over the 100 pixels it can travel.
  f.Press(50, 8);
  EXPECT_FALSE(f.Bar->RepeatTimerActive());
  EXPECT_EQ(PixelAt(Grab(f.Bar), 0, 8), kDownL);
  SendMove(f.Bar, QPoint(110, 8), Qt::LeftButton);
  EXPECT_EQ(f.Bar->Position(), 30);
  EXPECT_EQ(f.Changes, 1);
  SendMove(f.Bar, QPoint(500, 8), Qt::LeftButton);
  EXPECT_EQ(f.Bar->Position(), 50);
  f.Release(500, 8);
  img = Grab(f.Bar);
  EXPECT_EQ(PixelAt(img, 100, 8), kL);
  EXPECT_EQ(PixelAt(img, 199, 8), kR);
}

TEST(ImageScrollBar, HorizontalThumbHasAMinimumAndSmallThumbsGrowByTheirCaps) {
  TScrollFixture f;
  f.Bar->SetMax(1000);
  f.Bar->SetPageSize(10);  // 2 pixels, raised to 20; small: 20 < 3 + 3 + 20 + 6
  QImage img = Grab(f.Bar);
  // Caps at 0 .. 2 and 17 .. 19, the middle over 3 .. 16, the grip at 3 + (20 - 6) div 2 = 10.
  EXPECT_EQ(PixelAt(img, 2, 8), kL);
  EXPECT_EQ(PixelAt(img, 3, 8), kC);
  EXPECT_EQ(PixelAt(img, 10, 4), kGrip);
  EXPECT_EQ(PixelAt(img, 17, 8), kR);
  EXPECT_EQ(PixelAt(img, 20, 8), kBackC);
  // The hit tests take the thumb as 26 pixels long.
  f.Press(26, 8);
  EXPECT_FALSE(f.Bar->RepeatTimerActive()) << "on the thumb";
  f.Release(26, 8);
  Grab(f.Bar);
  f.Press(27, 8);
  EXPECT_TRUE(f.Bar->RepeatTimerActive()) << "on the track";
  f.Release(27, 8);
  EXPECT_FALSE(f.Bar->RepeatTimerActive());
}

TEST(ImageScrollBar, VerticalThumbHasNoMinimum) {
  TScrollFixture f;
  f.Bar->SetKind(sbVertical);
  f.Bar->SetMax(1000);
  f.Bar->SetPageSize(10);  // 2 pixels; small: caps 3 + 3 without the horizontal 20
  QImage img = Grab(f.Bar);
  EXPECT_EQ(PixelAt(img, 8, 0), kL);
  EXPECT_EQ(PixelAt(img, 8, 3), kR) << "the bottom cap right after the top one";
  EXPECT_EQ(PixelAt(img, 8, 6), kBackC);
  // Grown to 2 + 3 + 3 = 8 after painting.
  f.Press(8, 8);
  EXPECT_FALSE(f.Bar->RepeatTimerActive());
  f.Release(8, 8);
  Grab(f.Bar);
  f.Press(8, 9);
  EXPECT_TRUE(f.Bar->RepeatTimerActive());
  f.Release(8, 9);
}

TEST(ImageScrollBar, TrackPressWalksTheThumbToThePointerAndStops) {
  TScrollFixture f;
  f.Bar->SetLargeChange(40);  // steps of 10
  Grab(f.Bar);
  f.Press(150, 8);
  EXPECT_TRUE(f.Bar->RepeatTimerActive());
  EXPECT_EQ(f.Bar->Position(), 0) << "the press itself does not move";
  for (int i = 0; i < 20; ++i) {
    f.Bar->RepeatTimerTick();
    Grab(f.Bar);
  }
  EXPECT_TRUE(f.Bar->RepeatTimerActive()) << "keeps ticking while held";
  // Thumb 20 (+ 6) long travelling over 174 pixels: at 70 it spans 135 .. 161 and covers 150.
  EXPECT_EQ(f.Bar->Position(), 70);
  EXPECT_EQ(f.Changes, 7);
  f.Release(150, 8);
  EXPECT_FALSE(f.Bar->RepeatTimerActive());

  f.Press(10, 8);
  for (int i = 0; i < 20; ++i) {
    f.Bar->RepeatTimerTick();
    Grab(f.Bar);
  }
  EXPECT_EQ(f.Bar->Position(), 0);
  f.Release(10, 8);

  // A large change below 4 gives steps of 0.
  f.Bar->SetLargeChange(3);
  f.Press(150, 8);
  for (int i = 0; i < 5; ++i) f.Bar->RepeatTimerTick();
  EXPECT_EQ(f.Bar->Position(), 0);
  f.Release(150, 8);

  // The timer itself steps (55 ms after the press, however long a busy machine takes to run it).
  f.Bar->SetLargeChange(40);
  f.Press(150, 8);
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.Bar->Position() > 0; }, 60000));
  f.Release(150, 8);
  EXPECT_GT(f.Bar->Position(), 0);
}

// Sizes and ranges that would divide by zero: the thumb sits at 0, an empty content gives a thumb
// of the whole length, and a thumb without room to travel is not dragged.
TEST(ImageScrollBar, DegenerateBarsStaySound) {
  struct TCase {
    const char* Name;
    TScrollBarKind Kind;
    int Width, Height;
    int32_t Max, PageSize, Position;
    int32_t ExpectedPosition;  // after a thumb drag
  };
  constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  const TCase cases[] = {
      {"page as large as the content", sbHorizontal, 200, 16, 100, 100, 0, 0},
      {"page as large as the content, vertical", sbVertical, 16, 200, 100, 100, 0, 0},
      {"no content", sbHorizontal, 200, 16, 0, 10, 0, 0},
      {"negative content", sbVertical, 16, 200, -5, 10, 0, 0},
      {"thumb without room", sbHorizontal, 20, 16, 100, 10, 45, 45},
      {"thumb without room, vertical", sbVertical, 16, 6, 100, 10, 45, 45},
      {"size 0", sbHorizontal, 0, 0, 100, 10, 45, 45},
      {"size 0, vertical", sbVertical, 0, 0, 100, 10, 45, 45},
      {"extreme values", sbHorizontal, 200, 16, hi, lo, hi, hi},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScrollFixture f;
    f.Bar->SetKind(c.Kind);
    f.Bar->resize(c.Width, c.Height);
    f.Bar->SetMax(c.Max);
    f.Bar->SetPageSize(c.PageSize);
    f.Bar->SetPosition(c.Position);
    f.Bar->SetLargeChange(hi);
    f.Bar->PaintDirectly();
    // A press on the thumb, which sits at the start, and a drag far away.
    f.Press(0, 0);
    SendMove(f.Bar, QPoint(5000, 5000), Qt::LeftButton);
    f.Bar->PaintDirectly();
    EXPECT_EQ(f.Bar->Position(), c.ExpectedPosition);
    f.Release(5000, 5000);
    // Track presses at both ends and a few steps.
    for (QPoint p : {QPoint(-5000, -5000), QPoint(5000, 5000)}) {
      f.Press(p.x(), p.y());
      for (int i = 0; i < 3; ++i) {
        f.Bar->RepeatTimerTick();
        f.Bar->PaintDirectly();
      }
      f.Release(p.x(), p.y());
    }
    const int64_t top = std::max<int64_t>(int64_t(c.Max) - c.PageSize, 0);
    EXPECT_GE(f.Bar->Position(), 0);
    EXPECT_LE(f.Bar->Position(), top);
  }
}
