// Censorship areas: key points, rectangles over time, orientation, copies and comparison, and the
// drawing of mosaic, blur and colour areas (the failure fill and the mosaic edge included).
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/effects/Censorship.h"
#include "support/PixelTestSupport.h"

namespace {

// By value: a key point's packed rectangle may be misaligned.
void CensorExpectRect(TFloatRect R, float L, float T, float Rt, float B) {
  // The values are fractions of the frame. The tolerance takes up the float rounding of
  // interpolation and turning, yet is far below one pixel.
  EXPECT_NEAR(R.Left, L, 1e-6);
  EXPECT_NEAR(R.Top, T, 1e-6);
  EXPECT_NEAR(R.Right, Rt, 1e-6);
  EXPECT_NEAR(R.Bottom, B, 1e-6);
}

// One area whose single key point covers R, in Mode.
TCensorArea& CensorAddArea(TCensors& C, const TFloatRect& R, TCensorMode Mode, TColor Color = 0) {
  // AddCensorship gives an index, from which the area is looked up. The area belongs to C, so the
  // reference must not be used after C is gone.
  TCensorArea& a = *C.GetCensorArea(C.AddCensorship());
  // A new area already has its first key point, so index 0 can be used without a check.
  a.GetCensorKeyPoint(0)->Rect = R;
  a.SetMode(Mode);
  a.Color = Color;
  return a;
}

// The right and bottom edges are exclusive, so regions 0 to 30 and 30 to 60 share no column. An
// empty region counts as matching.
bool CensorRegionAll(const TBitmap32& B, const TRect& R, TColor32 Value) {
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (B.Pixel(x, y) != Value) return false;
  return true;
}

}  // namespace

TEST(Censorship, NewAreasHaveTheirDefaultsAndIds) {
  TCensors c;
  EXPECT_EQ(c.AddCensorship(), 0);
  const TCensorArea& a = *c.GetCensorArea(0);
  EXPECT_EQ(a.ID(), 1);
  EXPECT_EQ(a.Count(), 1);
  // The cast makes a copy: the check takes its arguments by reference, and a packed field must not
  // be bound to one.
  EXPECT_EQ(int64_t(a.GetCensorKeyPoint(0)->Time), 0);
  EXPECT_TRUE(a.GetCensorKeyPoint(0)->Visible);
  CensorExpectRect(a.GetCensorKeyPoint(0)->Rect, 0.4f, 0.4f, 0.6f, 0.6f);
  EXPECT_EQ(a.Mode(), tcmMosaic);
  EXPECT_EQ(a.Shape(), tcsRect);
  EXPECT_EQ(a.Pixelization, 25);
  EXPECT_EQ(a.BlurRadius, 6);
  EXPECT_EQ(a.Intensity, 255);
  EXPECT_EQ(a.Color, 0u);
  EXPECT_TRUE(a.Visible);
  c.AddCensorship();
  c.Delete(0);
  // Ids are not handed out again. Areas 1 and 2 existed and the first was deleted, yet the next
  // one gets 3, while the indexes close up.
  EXPECT_EQ(c.GetCensorArea(c.AddCensorship())->ID(), 3);
  EXPECT_EQ(int64_t(c.GetCensorArea(c.AddCensorshipAt(700))->GetCensorKeyPoint(0)->Time), 700);
  EXPECT_EQ(c.GetCensorArea(9), nullptr);
  EXPECT_EQ(c.GetCensorArea(0)->GetCensorKeyPoint(1), nullptr);
  EXPECT_EQ(c.GetCensorArea(0)->GetCensorKeyPoint(-1), nullptr);
  EXPECT_TRUE(c.Active());
  // Sixteen bytes of rectangle, eight of time and one for each of the two flags, without padding.
  EXPECT_EQ(sizeof(TCensorKeyPoint), 26u);
}

TEST(Censorship, KeyPointsAreAddedInOrder) {
  TCensors c;
  TCensorArea& a = *c.GetCensorArea(c.AddCensorship());
  a.GetCensorKeyPoint(0)->Rect = TFloatRect(0, 0, 0.2f, 0.2f);
  EXPECT_EQ(a.AddKeyPoint(1000), 1);  // after the last: its rectangle
  CensorExpectRect(a.GetCensorKeyPoint(1)->Rect, 0, 0, 0.2f, 0.2f);
  a.GetCensorKeyPoint(1)->Rect = TFloatRect(0.4f, 0.4f, 0.6f, 0.6f);
  a.GetCensorKeyPoint(0)->Visible = false;
  // 500 lies halfway between 0 and 1000, so each edge is the mean of its neighbours: left 0 and
  // 0.4 give 0.2, right 0.2 and 0.6 give 0.4.
  EXPECT_EQ(a.AddKeyPoint(500), 1);  // between, the earlier point hidden: still interpolated
  CensorExpectRect(a.GetCensorKeyPoint(1)->Rect, 0.2f, 0.2f, 0.4f, 0.4f);
  a.GetCensorKeyPoint(1)->Visible = false;
  a.GetCensorKeyPoint(1)->Rect = TFloatRect(0.1f, 0.1f, 0.3f, 0.3f);
  EXPECT_EQ(a.AddKeyPoint(500), 1);  // at an existing time: made visible, rectangle kept
  EXPECT_TRUE(a.GetCensorKeyPoint(1)->Visible);
  CensorExpectRect(a.GetCensorKeyPoint(1)->Rect, 0.1f, 0.1f, 0.3f, 0.3f);
  // The new point takes index 0 and moves the others up by one, so the indexes used above no
  // longer name the same points.
  EXPECT_EQ(a.AddKeyPoint(-100), 0);  // before the first: the first point's rectangle
  CensorExpectRect(a.GetCensorKeyPoint(0)->Rect, 0, 0, 0.2f, 0.2f);
  // The points are now at -100, 0, 500 and 1000; the second call at 500 added none.
  EXPECT_EQ(a.Count(), 4);
  EXPECT_EQ(a.AddKeyPointDefault(), 4);
  // Without a given time the point goes 1 ms after the last one, 1000 + 1.
  EXPECT_EQ(int64_t(a.GetCensorKeyPoint(4)->Time), 1001);
  // An index out of range is ignored, so of the two deletions only the next takes a point away,
  // five down to four.
  a.Delete(9);
  a.Delete(0);
  EXPECT_EQ(a.Count(), 4);
  a.Clear();
  EXPECT_EQ(a.Count(), 1);
  // Neither Clear nor Delete takes the last point; only ClearAll leaves an area without one.
  a.Delete(0);
  EXPECT_EQ(a.Count(), 1);
  a.ClearAll();
  // With no neighbour to take a rectangle from, the point gets the default one.
  EXPECT_EQ(a.AddKeyPoint(300), 0);
  CensorExpectRect(a.GetCensorKeyPoint(0)->Rect, 0.4f, 0.4f, 0.6f, 0.6f);
  a.ClearAll();
  EXPECT_EQ(a.AddKeyPointDefault(), 0);
  EXPECT_EQ(int64_t(a.GetCensorKeyPoint(0)->Time), 0);
}

TEST(Censorship, RectanglesOverTime) {
  TCensors c;
  TCensorArea& a = *c.GetCensorArea(c.AddCensorshipAt(100));
  a.GetCensorKeyPoint(0)->Rect = TFloatRect(0, 0, 0.2f, 0.2f);
  a.AddKeyPoint(1100);
  a.GetCensorKeyPoint(1)->Rect = TFloatRect(0.4f, 0.4f, 0.6f, 0.6f);
  // 600 is halfway from 100 to 1100.
  CensorExpectRect(a.GetRect(600, 0, false), 0.2f, 0.2f, 0.4f, 0.4f);
  EXPECT_EQ(a.GetRect(50, 0, false), TFloatRect());  // before the first point
  CensorExpectRect(a.GetRect(5000, 0, false), 0.4f, 0.4f, 0.6f, 0.6f);  // after a visible last point
  // The marker for no time gives an empty rectangle, although the visible last point would cover
  // late times.
  EXPECT_EQ(a.GetRect(CensorNoTime, 0, false), TFloatRect());
  a.GetCensorKeyPoint(0)->Visible = false;
  // The earlier point decides for the whole stretch up to the next one: hidden, it hides the times
  // between them. The third argument set to true, as below, passes over that.
  EXPECT_EQ(a.GetRect(600, 0, false), TFloatRect());
  CensorExpectRect(a.GetRect(600, 0, true), 0.2f, 0.2f, 0.4f, 0.4f);
  CensorExpectRect(a.GetRect(100, 0, false), 0, 0, 0.2f, 0.2f);  // an exact hit, hidden or not
  EXPECT_EQ(a.GetRect(90, 40, false), TFloatRect());  // a hidden point inside the frame
  a.GetCensorKeyPoint(1)->Visible = false;
  EXPECT_EQ(a.GetRect(5000, 0, false), TFloatRect());
  // Points of equal or unsorted times, as a project may carry them: never a NaN.
  TCensorArea& b = *c.GetCensorArea(c.AddCensorshipAt(500));
  // The point is added at 501 and then moved to 500 by hand, so two points share a time and the
  // distance to divide by is zero. The third, set to 200, breaks the order.
  b.AddKeyPointDefault();
  b.GetCensorKeyPoint(1)->Time = 500;
  b.AddKeyPointDefault();
  b.GetCensorKeyPoint(2)->Time = 200;
  // The times fall before, on, between and after the points and at the ends of the range, where
  // adding a frame's duration could overflow.
  for (int64_t t : {int64_t{0}, int64_t{200}, int64_t{300}, int64_t{500}, int64_t{600},
                    std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() + 1})
    for (int32_t fd : {0, 40, std::numeric_limits<int32_t>::max()}) {
      const TFloatRect r = b.GetRect(t, fd, true);
      EXPECT_FALSE(std::isnan(r.Left) || std::isnan(r.Top) || std::isnan(r.Right) || std::isnan(r.Bottom)) << t;
    }
}

TEST(Censorship, PointIndexOfAFrame) {
  TCensors c;
  TCensorArea& a = *c.GetCensorArea(c.AddCensorshipAt(1040));
  // Added second but earlier in time, so it is sorted in front and the point at 1040 moves to
  // index 1.
  a.AddKeyPoint(1010);
  // Times are in milliseconds but the duration is in microseconds: 40000 is 40 ms, so the frame
  // runs from 1000 up to, but not including, 1040.
  EXPECT_EQ(a.GetPointIndex(1000, 40000), 0);  // the point at 1010 ms, not the one at 1040
  EXPECT_EQ(int64_t(a.GetCensorKeyPoint(0)->Time), 1010);
  // A frame of no length finds a point only at exactly its own time.
  EXPECT_EQ(a.GetPointIndex(1000, 0), -1);
  EXPECT_EQ(a.GetPointIndex(1040, 0), 1);
  EXPECT_EQ(a.GetPointIndex(std::numeric_limits<int64_t>::max() / 2, 40000), -1);  // no overflow
  EXPECT_EQ(a.GetPointIndex(std::numeric_limits<int64_t>::min() / 2, 1), -1);
}

TEST(Censorship, Orientation) {
  // The four edges all differ, so a swapped or mirrored edge cannot go unnoticed. The first angle
  // and flips tell how the rectangle is stored, the second how it is wanted.
  const TFloatRect r(0.1f, 0.2f, 0.3f, 0.4f);
  // A quarter turn clockwise: the new left is 1 - 0.4 = 0.6 and the new top is the old left, 0.1.
  CensorExpectRect(OrientCensorRect(r, 0, false, false, 90, false, false), 0.6f, 0.1f, 0.8f, 0.3f);
  // The flip follows the turn: 0.6 to 0.8 is mirrored into 0.2 to 0.4.
  CensorExpectRect(OrientCensorRect(r, 0, false, false, 90, true, false), 0.2f, 0.1f, 0.4f, 0.3f);
  CensorExpectRect(OrientCensorRect(r, 0, false, false, 180, false, false), 0.7f, 0.6f, 0.9f, 0.8f);
  // Going from 90 back to 0 undoes a turn, which gives the same rectangle as turning by -90 below.
  CensorExpectRect(OrientCensorRect(r, 90, false, false, 0, false, false), 0.2f, 0.7f, 0.4f, 0.9f);
  CensorExpectRect(OrientCensorRect(r, 0, false, false, -90, false, false), 0.2f, 0.7f, 0.4f, 0.9f);
  CensorExpectRect(OrientCensorRect(r, 0, false, false, 0, false, true), 0.1f, 0.6f, 0.3f, 0.8f);
  CensorExpectRect(OrientCensorRect(r, 0, false, false, 360, false, false), 0.1f, 0.2f, 0.3f, 0.4f);

  TCensors c;
  TCensorArea& a = *c.GetCensorArea(c.AddCensorship());
  a.GetCensorKeyPoint(0)->Rect = r;
  CensorExpectRect(a.GetRectOriented(0, 0, 90, false, false), 0.6f, 0.1f, 0.8f, 0.3f);
  // Rewrites the stored rectangles for the new orientation as well as noting it, so asking for the
  // unturned view still gives r.
  c.RecalcAreas(270, true, true);
  EXPECT_EQ(c.AngleRotate, 270);
  EXPECT_TRUE(c.HFlip && c.VFlip);
  CensorExpectRect(a.GetRectOriented(0, 0, 0, false, false), 0.1f, 0.2f, 0.3f, 0.4f);
  // Asking for the orientation the areas are stored in gives the stored rectangle, so the values
  // are compared exactly.
  EXPECT_EQ(a.GetRectOriented(0, 0, 270, true, true), a.GetRect(0, 0, false));
}

TEST(Censorship, CopiesComparisonAndOrder) {
  TCensors a;
  // Null counts as a set without areas: equal to this empty one, but not to b further down, which
  // has two.
  EXPECT_TRUE(a.IsEqual(nullptr));
  TCensorArea& first = CensorAddArea(a, TFloatRect(0.1f, 0.1f, 0.5f, 0.5f), tcmBlur, 0x123456);
  first.AddKeyPoint(900);
  first.GetCensorKeyPoint(1)->Select = true;
  CensorAddArea(a, TFloatRect(0.2f, 0.2f, 0.3f, 0.3f), tcmColor);
  a.AngleRotate = 90;
  a.SrcSize = TPoint(640, 360);
  a.HFlip = true;
  a.VideoFrameDuration = 40000;
  TCensors b;
  b.Assign(a);
  EXPECT_TRUE(b.IsEqual(&a));
  EXPECT_TRUE(b.HFlip);
  // The frame duration is not taken over, nor does it count in the comparison, which has just
  // passed with 40000 against 0.
  EXPECT_EQ(b.VideoFrameDuration, 0);
  EXPECT_TRUE(b.GetCensorArea(0)->GetCensorKeyPoint(1)->Select);
  EXPECT_EQ(b.GetCensorArea(1)->ID(), 2);
  EXPECT_FALSE(b.IsEqual(nullptr));
  TCensors empty;
  EXPECT_FALSE(b.IsEqual(&empty));
  EXPECT_TRUE(empty.IsEqual(&empty));
  b.SrcSize = TPoint(-1, -1);
  EXPECT_FALSE(b.IsEqual(&a));
  // The tracking comparison leaves the editing size out, but a rectangle edge moved by 0.001 still
  // counts.
  EXPECT_TRUE(b.IsEqualToTracking(&a));
  b.GetCensorArea(0)->GetCensorKeyPoint(1)->Rect.Right += 0.001f;
  EXPECT_FALSE(b.IsEqualToTracking(&a));
  b.Assign(a);
  // The first area cannot go up nor the last down; both calls leave the order as it was.
  b.MoveUp(0);
  b.MoveDown(1);
  EXPECT_TRUE(b.IsEqual(&a));
  b.MoveUp(1);
  EXPECT_EQ(b.GetCensorArea(0)->ID(), 2);
  EXPECT_FALSE(b.IsEqual(&a));
  // Active needs a visible area with a visible key point.
  for (int i = 0; i < b.Count(); ++i) b.GetCensorArea(i)->GetCensorKeyPoint(0)->Visible = false;
  // The first points of both areas are hidden, but the area with id 1, now at index 1, still has
  // its visible point at 900.
  EXPECT_TRUE(b.Active());
  b.GetCensorArea(1)->GetCensorKeyPoint(1)->Visible = false;
  EXPECT_FALSE(b.Active());
  EXPECT_FALSE(b.ActiveMosaic());
}

TEST(Censorship, MosaicBlockWidthSearchEnds) {
  // A block grows while the width less one is a multiple of it, as a last block one pixel wide
  // would remain. For 101, 100 divides by 25, so 26 is taken. A width of 1 leaves 0, a multiple of
  // every block, so the search must not go on there.
  const struct {
    int Width, Block;
  } cases[] = {{1, 25}, {2, 25}, {26, 26}, {100, 25}, {101, 26}};
  for (const auto& c : cases) EXPECT_EQ(CensorMosaicBlockWidth(c.Width, 25), c.Block) << c.Width;
  // A block of 0 is raised to 1 before it is used to divide.
  EXPECT_EQ(CensorMosaicBlockWidth(1, 0), 1);
  EXPECT_EQ(CensorMosaicBlockWidth(2, 1), 2);
}

TEST(Censorship, BlurWorkSizes) {
  const struct {
    // Radius 6 takes a third of each side, with 200 / 3 cut to 66, and radius 0 takes half. No
    // side goes below 20, so a 10 by 5 region gets a work picture larger than itself.
    int W, H, Radius, SmallW, SmallH;
  } cases[] = {{300, 200, 6, 100, 66}, {300, 200, 0, 150, 100}, {300, 200, 40, 20, 20}, {10, 5, 6, 20, 20}, {1000, 90, 255, 20, 20}};
  for (const auto& c : cases) EXPECT_EQ(CensorBlurWorkSize(c.W, c.H, c.Radius), TPoint(c.SmallW, c.SmallH)) << c.W << "x" << c.H << " r" << c.Radius;
}

TEST(Censorship, ColourEllipseAndFailureFill) {
  TBitmap32 frame;
  FillRandom(frame, 90, 60, 4);
  const TBitmap32* original = &frame;
  TBitmap32 before;
  // DrawCensure works in place, so the corners outside the ellipse need this copy for comparison.
  before.Assign(*original);
  TCensors c;
  // An area's colour has red in its lowest byte, while a pixel has blue there: 0x0000FF becomes
  // pixel 0xFFFF0000.
  CensorAddArea(c, TFloatRect(0, 0, 1 / 3.0f, 1), tcmColor, 0x0000FF);  // red
  CensorAddArea(c, TFloatRect(1 / 3.0f, 0, 2 / 3.0f, 1), tcmMosaic, 0x00FF00);  // green when it fails
  TCensorArea& ellipse = CensorAddArea(c, TFloatRect(2 / 3.0f, 0, 1, 1), tcmColor, 0xFF0000);  // blue
  ellipse.SetShape(tcsEllipse);
  // Makes only the second area fail. DrawCensure has to catch the error, fill that area with its
  // plain colour and go on to the third.
  c.OnBeforeDrawArea = [](int32_t Index) {
    if (Index == 1) throw std::runtime_error("forced");
  };
  c.DrawCensure(frame, 0, 0, 0, false, false);
  // A third of 90 columns is 30, so the areas meet at columns 30 and 60.
  EXPECT_TRUE(CensorRegionAll(frame, TRect(0, 0, 30, 60), 0xFFFF0000u));
  EXPECT_TRUE(CensorRegionAll(frame, TRect(30, 0, 60, 60), 0xFF00FF00u));
  EXPECT_EQ(frame.Pixel(75, 30), 0xFF0000FFu);  // inside the ellipse
  for (const TPoint p : {TPoint(60, 0), TPoint(89, 0), TPoint(60, 59), TPoint(89, 59)})
    EXPECT_EQ(frame.Pixel(p.X, p.Y), before.Pixel(p.X, p.Y)) << p.X << "," << p.Y;
}

TEST(Censorship, MosaicCoversTheLastColumnAndRow) {
  // Run with no usable editing size and with one smaller than the frame, as the mosaic's blocks
  // are scaled between the two sizes.
  for (const TPoint src : {TPoint(-1, -1), TPoint(45, 30)}) {
    TBitmap32 frame;
    FillRandom(frame, 101, 40, 8);
    // Marks the last column and the first 40 pixels of the last row in pure green. Averaged with
    // the random pixels beside it, no marked pixel can stay that green unless the mosaic missed
    // it.
    for (int y = 0; y < 40; ++y) {
      frame.SetPixel(100, y, 0xFF00FF00u);
      frame.SetPixel(y, 39, 0xFF00FF00u);
    }
    TCensors c;
    c.SrcSize = src;
    CensorAddArea(c, TFloatRect(0, 0, 1, 1), tcmMosaic).Pixelization = 10;
    c.DrawCensure(frame, 0, 0, 0, false, false);
    for (int y = 0; y < 40; ++y) {
      EXPECT_NE(frame.Pixel(100, y), 0xFF00FF00u) << src.X << " row " << y;
      EXPECT_NE(frame.Pixel(y, 39), 0xFF00FF00u) << src.X << " column " << y;
    }
  }
  // Unscaled, a block is 10 pixels wide (100 is a multiple of 10, so 11 on a 101-wide region).
  TBitmap32 frame;
  FillRandom(frame, 200, 20, 3);
  TCensors c;
  CensorAddArea(c, TFloatRect(0, 0, 1, 1), tcmMosaic).Pixelization = 10;
  c.DrawCensure(frame, 0, 0, 0, false, false);
  // Pixels 0 and 9 fall in one block both across and down; pixel 10 begins the next.
  EXPECT_EQ(frame.Pixel(0, 0), frame.Pixel(9, 9));
  EXPECT_NE(frame.Pixel(0, 0), frame.Pixel(10, 0));
}

TEST(Censorship, BlurAndHostileValuesDraw) {
  // A fine checkerboard blurred at a third of its size comes out a smooth, opaque grey.
  TBitmap32 frame(300, 200);
  // The pixels are written partly transparent, so the full alpha checked below has to come from
  // the drawing.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) frame.SetPixel(x, y, ((x + y) % 2) ? 0x40FFFFFFu : 0x40000000u);
  TCensors c;
  CensorAddArea(c, TFloatRect(0, 0, 1, 1), tcmBlur);
  c.DrawCensure(frame, 0, 0, 0, false, false);
  // The step is odd, so the samples fall on the black and the white squares in turn; both have to
  // come out near the mean of 0 and 255.
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 300; x += 7) {
      ASSERT_EQ(frame.Pixel(x, y) >> 24, 255u);
      ASSERT_NEAR(static_cast<int>(frame.Pixel(x, y) & 0xFF), 127, 12) << x << "," << y;
    }
  // Radius 0, block 0, equal key-point times, rectangles beyond the frame, huge times: all drawn.
  TBitmap32 noise, kept;
  FillRandom(noise, 120, 40, 6);
  kept.Assign(noise);
  TCensors h;
  CensorAddArea(h, TFloatRect(-1, -1, 0.25f, 2), tcmBlur).BlurRadius = 0;
  TCensorArea& mosaic = CensorAddArea(h, TFloatRect(0.25f, 0, 0.5f, 1), tcmMosaic);
  mosaic.Pixelization = 0;
  mosaic.AddKeyPointDefault();
  mosaic.GetCensorKeyPoint(1)->Time = 0;
  // The latest time with the longest frame: adding them plainly would overflow.
  h.DrawCensure(noise, std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max(), 0, false, false);
  h.DrawCensure(noise, std::numeric_limits<int64_t>::min(), 0, 0, false, false);
  // The blur covers columns 0 to 29 and the mosaic 30 to 59, so each pass looks at one of them.
  for (int x = 0; x < 60; x += 30) {
    int same = 0;
    for (int y = 0; y < 40; ++y)
      for (int i = 0; i < 30; ++i) same += noise.Pixel(x + i, y) == kept.Pixel(x + i, y);
    // Fewer than 60 of 1200 pixels may keep their value, which leaves room for chance matches but
    // not for an area left undrawn.
    EXPECT_LT(same, 60) << x;
  }
  // A 2-pixel region of a 1920 frame edited at 640 shrinks to a 1-pixel work picture.
  TBitmap32 wide;
  FillRandom(wide, 1920, 4, 2);
  TCensors s;
  // The frame is three times as wide as the editing size, so two pixels come to less than one; the
  // work picture is still one pixel wide, and both pixels take its colour.
  s.SrcSize = TPoint(640, 4);
  CensorAddArea(s, TFloatRect(100 / 1920.0f, 0, 102 / 1920.0f, 1), tcmMosaic);
  s.DrawCensure(wide, 0, 0, 0, false, false);
  EXPECT_EQ(wide.Pixel(100, 0), wide.Pixel(101, 0));
  // A stored editing size far beyond any picture: the work picture stays bounded and the area is drawn.
  TBitmap32 small;
  FillRandom(small, 40, 30, 12);
  TCensors huge;
  // A work picture of this size could not be allocated, so the stored size must not be used as it
  // stands.
  huge.SrcSize = TPoint(std::numeric_limits<int32_t>::max(), 2000000000);
  CensorAddArea(huge, TFloatRect(0, 0, 1, 1), tcmColor, 0x00FF00);
  huge.DrawCensure(small, 0, 0, 0, false, false);
  EXPECT_EQ(small.Pixel(20, 15), 0xFF00FF00u);
}

TEST(Censorship, DrawsOnAQImage) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  TCensors c;
  CensorAddArea(c, TFloatRect(0, 0, 0.5f, 1), tcmColor, 0x0000FF);
  c.DrawCensureBitmap(image, 0, 0, 0, false, false);
  // The image is drawn on in place and keeps its format, so the caller need not convert it back.
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_EQ(image.pixel(5, 5), 0xFFFF0000u);
  // The area ends at column 20, so the right half stays white.
  EXPECT_EQ(image.pixel(30, 5), 0xFFFFFFFFu);
}
