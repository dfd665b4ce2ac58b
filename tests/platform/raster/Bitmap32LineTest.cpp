// Fills, frames, lines and stipple of TBitmap32.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <utility>

#include "platform/raster/Bitmap32.h"

namespace {

constexpr TColor32 kInk = 0xFFFFFFFF;

std::set<std::pair<int, int>> Inked(const TBitmap32& b) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == kInk) s.insert({x, y});
  return s;
}

}  // namespace

TEST(Bitmap32Line, TheEndPointIsNotDrawn) {
  struct Case {
    int x1, y1, x2, y2;
    std::set<std::pair<int, int>> expected;
  };
  const Case cases[] = {
      {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
      {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
      {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {4, 4, 0, 0, {{4, 4}, {3, 3}, {2, 2}, {1, 1}}},
      {3, 3, 3, 3, {}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
  };
  for (const Case& c : cases) {
    TBitmap32 b(8, 8);
    b.LineS(c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(Inked(b), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
  TBitmap32 h(8, 2);
  h.HorzLineS(1, 0, 5, kInk);
  h.HorzLineS(6, 1, 2, kInk);
  EXPECT_EQ(Inked(h), (std::set<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 1}, {5, 1}, {4, 1}, {3, 1}}));
  TBitmap32 v(2, 8);
  v.VertLineS(0, 1, 4, kInk);
  v.VertLineS(1, 7, 5, kInk);
  EXPECT_EQ(Inked(v), (std::set<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {1, 7}, {1, 6}}));
}

TEST(Bitmap32Line, ClippingKeepsThePixelsOfTheWholeLine) {
  // The same lines on a large bitmap and on a small one: the small one shows exactly the part of the
  // large one's pixels that lies inside it.
  const int lines[][4] = {{-30, -7, 50, 23}, {45, -20, -12, 33}, {3, 40, 17, -40}, {-100, 5, 100, 6}, {10, -5, 11, 60}};
  for (const auto& l : lines) {
    TBitmap32 big(200, 200), small(20, 20);
    big.LineS(l[0] + 100, l[1] + 100, l[2] + 100, l[3] + 100, kInk);
    small.LineS(l[0], l[1], l[2], l[3], kInk);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(small.Pixel(x, y), big.Pixel(x + 100, y + 100)) << l[0] << " at " << x << "," << y;
  }
}

TEST(Bitmap32Line, CoordinatesFarOutsideAreClippedToTheIdealLine) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {-1000000000, -500000000, 1000000000, 500000010},
      {INT_MAX, 3, INT_MIN, 12},
      {5, INT_MIN, 9, INT_MAX},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    TBitmap32 b(20, 20);
    b.LineS(c.x1, c.y1, c.x2, c.y2, kInk);
    const auto inked = Inked(b);
    ASSERT_FALSE(inked.empty()) << c.x1;
    const double dx = double(c.x2) - c.x1, dy = double(c.y2) - c.y1;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    std::set<int> majors;
    for (const auto& [x, y] : inked) {
      // Within half a pixel of the ideal line, measured along the minor axis.
      if (xMajor) EXPECT_LE(std::fabs(c.y1 + (x - double(c.x1)) * dy / dx - y), 0.5 + 1e-6) << x << "," << y;
      else EXPECT_LE(std::fabs(c.x1 + (y - double(c.y1)) * dx / dy - x), 0.5 + 1e-6) << x << "," << y;
      majors.insert(xMajor ? x : y);
    }
    EXPECT_EQ(majors.size(), inked.size()) << "one pixel per step";
  }
}

TEST(Bitmap32Line, BlendedLineUsesTheCombineMode) {
  TBitmap32 b(4, 1);
  b.Clear(0x00000000);
  b.SetCombineMode(cmMerge);
  b.LineTS(0, 0, 4, 0, 0x80FF0000);
  EXPECT_EQ(b.Pixel(3, 0), 0x80FF0000u);
  b.Clear(0xFF000000);
  b.SetCombineMode(cmBlend);
  b.LineTS(0, 0, 4, 0, 0x80FFFFFF);
  EXPECT_EQ(b.Pixel(0, 0), 0xBF808080u);  // blend: alpha FA*FA + (1 - FA)*BA
}

TEST(Bitmap32Fill, FillsAndFramesCoverTheirColumnsAndRows) {
  TBitmap32 b(10, 6);
  b.SetClipRect(TRect(1, 0, 10, 6));
  b.FillRectS(-5, -5, 3, 2, kInk);  // clipped at column 1
  EXPECT_EQ(Inked(b), (std::set<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
  b.Clear(0);
  b.FillRect(-5, -5, 3, 2, kInk);  // unclipped, but never beyond the bitmap
  EXPECT_EQ(Inked(b).size(), 6u);
  b.Clear(0);
  b.FillRectS(5, 5, 2, 2, kInk);  // inverted
  EXPECT_TRUE(Inked(b).empty());
  b.ResetClipRect();
  b.FrameRectS(2, 1, 6, 4, kInk);  // columns 2..5, rows 1..3
  EXPECT_EQ(Inked(b), (std::set<std::pair<int, int>>{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 2}, {5, 2}, {2, 3}, {3, 3}, {4, 3},
                                                      {5, 3}}));
  b.Clear(0);
  b.FrameRectS(0, 0, 11, 6, kInk);  // the right side lies outside the buffer
  EXPECT_EQ(b.Pixel(9, 2), 0u);
  EXPECT_EQ(b.Pixel(0, 2), kInk);
  EXPECT_EQ(b.Pixel(9, 0), kInk);
  EXPECT_EQ(b.Pixel(9, 5), kInk);
  b.Clear(0xFF000000);
  b.FrameRectTS(0, 0, 3, 3, 0x80FFFFFF);  // each pixel blended once, corners too
  EXPECT_EQ(b.Pixel(0, 0), 0xBF808080u);
  EXPECT_EQ(b.Pixel(2, 2), 0xBF808080u);
  EXPECT_EQ(b.Pixel(1, 1), 0xFF000000u);
  b.FrameRectS(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk);  // far outside: nothing to draw
  EXPECT_EQ(b.Pixel(1, 1), 0xFF000000u);
}

TEST(Bitmap32Stipple, PeriodIsTenPixelsForFourEntriesAtStep04) {
  const std::vector<TColor32> pattern = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  TBitmap32 b(40, 1);
  b.SetStipple(pattern);
  b.SetStippleStep(0.4f);
  b.HorzLineTSP(0, 0, 40);
  EXPECT_EQ(b.Pixel(0, 0), pattern[0]);
  for (int x = 0; x + 10 < 40; ++x)
    for (int shift = 0; shift < 32; shift += 8)
      ASSERT_NEAR(int((b.Pixel(x, 0) >> shift) & 0xFF), int((b.Pixel(x + 10, 0) >> shift) & 0xFF), 1) << x;
  EXPECT_NE(b.Pixel(0, 0), b.Pixel(5, 0));
  // Counter 0.4 lies 40 % of the way from entry 0 to entry 1.
  EXPECT_EQ(b.Pixel(1, 0), 0xFF996600u);
}

TEST(Bitmap32Stipple, FrameRunsOnAroundItsCorners) {
  // 16 pixels on the outline of a 6 x 4 frame, 16 entries at step 1: pixel k of the walk gets entry k.
  std::vector<TColor32> pattern;
  for (int i = 0; i < 16; ++i) pattern.push_back(0xFF000000u | static_cast<TColor32>(i + 1));
  TBitmap32 b(6, 4);
  b.SetStipple(pattern);
  b.SetStippleStep(1);
  b.FrameRectTSP(0, 0, 6, 4);
  const int walk[16][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2},
                           {5, 3}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(b.Pixel(walk[k][0], walk[k][1]), pattern[static_cast<size_t>(k)]) << k;
  EXPECT_EQ(b.Pixel(2, 1), 0u);
  EXPECT_FLOAT_EQ(b.StippleCounter(), 0.0f);
}

TEST(Bitmap32Stipple, ClippedPixelsStillMoveTheCounter) {
  const std::vector<TColor32> pattern = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  TBitmap32 whole(30, 1), clipped(30, 1);
  for (TBitmap32* b : {&whole, &clipped}) {
    b->SetStipple(pattern);
    b->SetStippleStep(0.3f);
  }
  clipped.SetClipRect(TRect(7, 0, 19, 1));
  whole.HorzLineTSP(-5, 0, 40);
  clipped.HorzLineTSP(-5, 0, 40);
  for (int x = 0; x < 30; ++x) {
    if (x >= 7 && x < 19) ASSERT_EQ(clipped.Pixel(x, 0), whole.Pixel(x, 0)) << x;
    else ASSERT_EQ(clipped.Pixel(x, 0), 0u) << x;
  }
  EXPECT_NEAR(clipped.StippleCounter(), whole.StippleCounter(), 1e-4);
}

TEST(Bitmap32Stipple, SlantedLineTakesThePlainLinesPixelsAndThePattern) {
  const std::vector<TColor32> pattern = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  // Both directions of a slanted line and a steep one: the stippled line sets exactly the pixels the
  // plain line sets, the k-th of them in pattern[k mod 3], and not the end point.
  const int Lines[][4] = {{1, 1, 18, 7}, {18, 7, 1, 1}, {3, 2, 6, 11}};
  for (const auto& L : Lines) {
    TBitmap32 plain(20, 12), dotted(20, 12);
    plain.LineTS(L[0], L[1], L[2], L[3], 0xFFFFFFFF);
    dotted.SetStipple(pattern);
    dotted.SetStippleStep(1);
    dotted.LineTSP(L[0], L[1], L[2], L[3]);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(dotted.Pixel(x, y) != 0, plain.Pixel(x, y) != 0) << x << "," << y;
    EXPECT_EQ(dotted.Pixel(L[0], L[1]), pattern[0]);
    EXPECT_EQ(dotted.Pixel(L[2], L[3]), 0u);
  }
  // Clipped pixels move the counter too.
  TBitmap32 whole(30, 3), clipped(30, 3);
  for (TBitmap32* b : {&whole, &clipped}) {
    b->SetStipple(pattern);
    b->SetStippleStep(0.3f);
  }
  clipped.SetClipRect(TRect(7, 0, 19, 3));
  whole.LineTSP(-5, 0, 40, 2);
  clipped.LineTSP(-5, 0, 40, 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 7; x < 19; ++x) ASSERT_EQ(clipped.Pixel(x, y), whole.Pixel(x, y)) << x;
}

TEST(Bitmap32LineFS, AntialiasedFloatLineSplitsCoverageAndKeepsToTheClip) {
  TBitmap32 b(10, 10);
  b.Clear(0);
  b.SetCombineMode(cmMerge);
  // Halfway between rows 2 and 3: each row gets half the alpha.
  b.LineFS(1, 2.5f, 5, 2.5f, 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(1, 2) >> 24, 128u);
  EXPECT_EQ(b.Pixel(1, 3) >> 24, 128u);
  EXPECT_EQ(b.Pixel(1, 2) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.Pixel(5, 2), 0u) << "the last point is drawn only when asked";
  b.LineFS(1, 6, 5, 6, 0xFF00FF00u, true);
  EXPECT_EQ(b.Pixel(5, 6), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(3, 6), 0xFF00FF00u);
  // A steep line, a clipped one and lines with far-away or non-finite coordinates.
  b.Clear(0);
  b.SetClipRect(TRect(0, 0, 5, 10));
  b.LineFS(7, 0, 7, 9, 0xFFFFFFFFu, true);
  b.LineFS(-1e30f, 4, 1e30f, 4, 0xFFFFFFFFu);
  b.LineFS(NAN, 0, 3, 3, 0xFFFFFFFFu);
  for (int y = 0; y < 10; ++y)
    for (int x = 5; x < 10; ++x) ASSERT_EQ(b.Pixel(x, y), 0u) << x << "," << y;
  for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Pixel(x, 4), 0xFFFFFFFFu) << x;
  b.ResetClipRect();
  b.LineFS(8, 1, 8, 8, 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(8, 3), 0xFFFFFFFFu);
}
