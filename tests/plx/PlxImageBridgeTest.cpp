// Drawing routines of the layer effects: shadows, reflection, frame bands, insets and edge extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "plx/PlxImageBridge.h"
#include "plx/PlxUtils.h"
#include "support/PixelTestSupport.h"

namespace {

// A transparent bitmap with an opaque square.
void Square(TBitmap32& Bitmap, int W, int H, const TRect& R, TColor32 Color) {
  Bitmap.SetSize(W, H);
  Bitmap.Clear(0);
  Bitmap.FillRect(R.Left, R.Top, R.Right, R.Bottom, Color);
}

uint32_t AlphaAt(const TBitmap32& Bitmap, int X, int Y) { return Bitmap.Pixel(X, Y) >> 24; }

// The distance, on the worse axis, from (X, Y) to the rectangle (0 inside).
int Distance(const TRect& R, int X, int Y) {
  const int dx = X < R.Left ? R.Left - X : (X >= R.Right ? X - R.Right + 1 : 0);
  const int dy = Y < R.Top ? R.Top - Y : (Y >= R.Bottom ? Y - R.Bottom + 1 : 0);
  return std::max(dx, dy);
}

}  // namespace

// --- Transfer ------------------------------------------------------------------------------------

TEST(PlxImageBridge, TransferToThePictureLibrarysBitmapAndBackRaisesEveryAlphaByOne) {
  TBitmap32 bmp(4, 2);
  const uint32_t alphas[8] = {0, 1, 2, 100, 253, 254, 255, 128};
  for (int i = 0; i < 8; ++i) bmp.SetPixel(i % 4, i / 4, Argb(alphas[i], static_cast<uint32_t>(10 * i), 200, static_cast<uint32_t>(255 - i)));
  TIEBitmap ie(4, 2);
  IEBitmapFromBitmap32(ie, bmp);
  ASSERT_TRUE(ie.HasAlphaChannel());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ie.GetAlpha(i % 4, i / 4), alphas[i]);
    EXPECT_EQ(ie.VclBitmap().pixel(i % 4, i / 4) & 0x00FFFFFFu, bmp.Pixel(i % 4, i / 4) & 0x00FFFFFFu);
  }
  TBitmap32 back(1, 1);
  Bitmap32FromIEBitmap(back, ie);
  ASSERT_EQ(back.Width(), 4);
  ASSERT_EQ(back.Height(), 2);
  const uint32_t lifted[8] = {1, 2, 3, 101, 254, 255, 255, 129};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(back.Pixel(i % 4, i / 4), (bmp.Pixel(i % 4, i / 4) & 0x00FFFFFFu) | (lifted[i] << 24)) << i;
}

TEST(PlxImageBridge, TransferOfBitmapsOfOtherSizesOrWithoutAlpha) {
  TIEBitmap opaque(3, 2);  // no alpha channel: 255
  opaque.VclBitmap().fill(QColor(1, 2, 3));
  TBitmap32 bmp;
  Bitmap32FromIEBitmap(bmp, opaque);
  ASSERT_EQ(bmp.Width(), 3);
  for (TColor32 p : Pixels(bmp)) EXPECT_EQ(p, Argb(255, 1, 2, 3));
  // Only the area both cover is copied into a target of another size.
  TBitmap32 small(2, 1);
  small.Clear(Argb(7, 9, 9, 9));
  TIEBitmap large(3, 2);
  IEBitmapFromBitmap32(large, small);
  EXPECT_EQ(large.GetAlpha(0, 0), 7);
  EXPECT_EQ(large.GetAlpha(2, 0), 255);
  EXPECT_EQ(large.GetAlpha(0, 1), 255);
  EXPECT_EQ(large.VclBitmap().pixel(1, 0) & 0x00FFFFFFu, 0x00090909u);
  EXPECT_EQ(large.VclBitmap().pixel(2, 0) & 0x00FFFFFFu, 0u);
  TBitmap32 empty(4, 4);
  Bitmap32FromIEBitmap(empty, TIEBitmap());
  EXPECT_TRUE(empty.Empty());
}

// --- Soft shadow ---------------------------------------------------------------------------------

TEST(PlxImageBridge, SoftShadowLiesBehindTheShapeTowardTheOffsetAndEndsAtItsReach) {
  const TRect square(30, 30, 60, 60);
  const TColor32 picture = Argb(255, 200, 10, 10);
  TBitmap32 bmp;
  Square(bmp, 110, 110, square, picture);
  SoftShadowBitmap32(bmp, Argb(0, 20, 40, 60), 8, TFloatPoint(6, 4), 0, false);
  ASSERT_EQ(bmp.Width(), 110);
  ASSERT_EQ(bmp.Height(), 110);
  const TRect moved(36, 34, 66, 64);
  for (int y = 0; y < 110; ++y)
    for (int x = 0; x < 110; ++x) {
      if (Distance(square, x, y) == 0) {
        ASSERT_EQ(bmp.Pixel(x, y), picture) << "the picture's pixels stay: " << x << "," << y;
      } else if (Distance(moved, x, y) > 12) {
        ASSERT_EQ(bmp.Pixel(x, y), 0u) << "beyond 1.5 x Radius from the moved shape: " << x << "," << y;
      } else if (AlphaAt(bmp, x, y) > 0) {
        ASSERT_EQ(bmp.Pixel(x, y) & 0x00FFFFFFu, 0x0014283Cu) << "the shadow's own colour: " << x << "," << y;
      }
    }
  // Toward the offset the shadow is stronger than on the opposite side.
  EXPECT_GT(AlphaAt(bmp, 64, 45), 0u);
  EXPECT_GT(AlphaAt(bmp, 64, 45), AlphaAt(bmp, 25, 45));
  EXPECT_GT(AlphaAt(bmp, 45, 62), AlphaAt(bmp, 45, 27));
}

TEST(PlxImageBridge, SoftShadowStrengthFollowsTransparent) {
  struct Case {
    float transparent;
    uint32_t alpha;
  };
  // Intensity 100 - Trunc(Transparent x 100) per cent of 255, rounded.
  for (const Case k : {Case{0.25f, 191}, Case{0.5f, 128}, Case{0.99f, 3}, Case{-3, 255}}) {
    TBitmap32 bmp;
    Square(bmp, 80, 60, TRect(10, 10, 40, 40), Argb(255, 1, 2, 3));
    SoftShadowBitmap32(bmp, Argb(255, 0, 0, 0), 2, TFloatPoint(25, 0), k.transparent, false);
    EXPECT_EQ(AlphaAt(bmp, 55, 25), k.alpha) << k.transparent;
  }
}

TEST(PlxImageBridge, SoftShadowWithTransparentOneDrawsNoShadow) {
  TBitmap32 bmp;
  Square(bmp, 60, 60, TRect(10, 10, 30, 30), Argb(255, 1, 2, 3));
  bmp.SetPixel(40, 40, Argb(90, 4, 5, 6));
  const std::vector<TColor32> before = Pixels(bmp);
  SoftShadowBitmap32(bmp, Argb(255, 0, 0, 0), 5, TFloatPoint(3, 3), 1, false);
  EXPECT_EQ(Pixels(bmp), before);
}

TEST(PlxImageBridge, SoftShadowMergesAHalfTransparentPictureOverTheShadow) {
  TBitmap32 bmp(40, 40);
  bmp.Clear(0);
  bmp.FillRect(10, 10, 30, 30, Argb(128, 255, 255, 255));
  SoftShadowBitmap32(bmp, Argb(255, 0, 0, 0), 0, TFloatPoint(0, 0), 0, false);
  // A hard shadow of alpha 128 under the picture of alpha 128: SA = 1 - 0.5 x 0.5, the colour mostly white.
  const TColor32 p = bmp.Pixel(20, 20);
  EXPECT_NEAR(static_cast<int>(p >> 24), 192, 1);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 170, 1);
  EXPECT_EQ(bmp.Pixel(5, 5), 0u);
}

TEST(PlxImageBridge, SoftShadowAdaptSizeScalesByTheShorterSideAndGrowsTheBitmap) {
  // 200 x 100 with Radius 0.1: a radius of 10 pixels; offset (0.05, -0.02): (5, -2) pixels. The bitmap
  // grows by Ceil(15) on every side, and by the offset on the right and at the top.
  TBitmap32 bmp;
  FillRandom(bmp, 200, 100, 31);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (x < 20 || y > 80) bmp.SetPixel(x, y, bmp.Pixel(x, y) & 0x00FFFFFFu);  // some transparent area
  TBitmap32 expected(235, 132);
  expected.Clear(0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) expected.SetPixel(15 + x, 17 + y, bmp.Pixel(x, y));
  SoftShadowBitmap32(expected, Argb(255, 9, 9, 9), 10, TFloatPoint(5, -2), 0.1f, false);

  SoftShadowBitmap32(bmp, Argb(255, 9, 9, 9), 0.1f, TFloatPoint(0.05f, -0.02f), 0.1f, true);
  ASSERT_EQ(bmp.Width(), 235);
  ASSERT_EQ(bmp.Height(), 132);
  EXPECT_EQ(Pixels(bmp), Pixels(expected));
}

TEST(PlxImageBridge, SoftShadowWithoutAdaptSizeKeepsTheSizeAndCutsTheShadow) {
  TBitmap32 bmp;
  Square(bmp, 50, 40, TRect(0, 0, 50, 40), Argb(255, 1, 2, 3));
  bmp.FillRect(40, 30, 50, 40, 0);
  SoftShadowBitmap32(bmp, Argb(255, 0, 0, 0), 0.2f, TFloatPoint(0.1f, 0.1f), 0, false);
  EXPECT_EQ(bmp.Width(), 50);
  EXPECT_EQ(bmp.Height(), 40);
}

// --- Inner shadow --------------------------------------------------------------------------------

TEST(PlxImageBridge, InnerShadowChangesOnlyPixelsInsideTheShapeAndKeepsEveryAlpha) {
  TBitmap32 bmp;
  FillRandom(bmp, 70, 60, 32);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 70; ++x) {
      const TColor32 p = bmp.Pixel(x, y);
      const bool shape = x >= 15 && x < 55 && y >= 10 && y < 50;
      // Opaque inside, transparent outside, a half-transparent strip along the shape's left side.
      const uint32_t alpha = !shape ? 0 : (x < 18 ? 100 : 255);
      bmp.SetPixel(x, y, (p & 0x00FFFFFFu) | (alpha << 24));
    }
  const std::vector<TColor32> before = Pixels(bmp);
  InnerShadowBitmap32(bmp, Argb(255, 0, 0, 255), 4, TFloatPoint(3, 3), false);
  const std::vector<TColor32> after = Pixels(bmp);
  const TRect shape(15, 10, 55, 50);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 70; ++x) {
      const size_t i = static_cast<size_t>(y * 70 + x);
      EXPECT_EQ(after[i] >> 24, before[i] >> 24) << x << "," << y;
      if (Distance(shape, x, y) > 0) {
        EXPECT_EQ(after[i], before[i]) << "outside the shape: " << x << "," << y;
      }
    }
  // The shadow falls inside the top and left edges (the light comes from the top left), not the
  // bottom and right ones, and not deep inside.
  EXPECT_NE(after[static_cast<size_t>(11 * 70 + 35)], before[static_cast<size_t>(11 * 70 + 35)]);
  EXPECT_NE(after[static_cast<size_t>(30 * 70 + 19)], before[static_cast<size_t>(30 * 70 + 19)]);
  EXPECT_EQ(after[static_cast<size_t>(46 * 70 + 35)], before[static_cast<size_t>(46 * 70 + 35)]);
  EXPECT_EQ(after[static_cast<size_t>(30 * 70 + 51)], before[static_cast<size_t>(30 * 70 + 51)]);
  EXPECT_EQ(after[static_cast<size_t>(30 * 70 + 35)], before[static_cast<size_t>(30 * 70 + 35)]);
}

TEST(PlxImageBridge, InnerShadowAlongTheBitmapEdgeAndInItsColour) {
  // An opaque picture filling the bitmap: its edges are the shape's edges. A hard shadow moved by
  // (2, 0) covers the two left columns fully in the shadow's colour.
  TBitmap32 bmp(10, 4);
  bmp.Clear(Argb(255, 200, 200, 200));
  InnerShadowBitmap32(bmp, Argb(0, 10, 20, 30), 0, TFloatPoint(2, 0), false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(bmp.Pixel(x, y), x < 2 ? Argb(255, 10, 20, 30) : Argb(255, 200, 200, 200));
}

// --- Shadows with arguments that cannot be drawn -------------------------------------------------

TEST(PlxImageBridge, ShadowsLeaveTheBitmapForArgumentsThatCannotBeDrawn) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(TBitmap32&)> op;
  };
  const Case cases[] = {
      {"radius not a number", [&](TBitmap32& b) { SoftShadowBitmap32(b, 0xFF000000, nan, TFloatPoint(1, 1), 0, false); }},
      {"offset infinite", [&](TBitmap32& b) { SoftShadowBitmap32(b, 0xFF000000, 3, TFloatPoint(inf, 1), 0, true); }},
      {"transparent not a number", [&](TBitmap32& b) { SoftShadowBitmap32(b, 0xFF000000, 3, TFloatPoint(1, 1), nan, false); }},
      {"growth beyond any bitmap", [&](TBitmap32& b) { SoftShadowBitmap32(b, 0xFF000000, 3, TFloatPoint(1e8f, 0), 0, true); }},
      {"radius beyond any bitmap", [&](TBitmap32& b) { SoftShadowBitmap32(b, 0xFF000000, 1e9f, TFloatPoint(0, 0), 0, true); }},
      {"inner radius not a number", [&](TBitmap32& b) { InnerShadowBitmap32(b, 0xFF000000, nan, TFloatPoint(1, 1), false); }},
      {"inner offset infinite", [&](TBitmap32& b) { InnerShadowBitmap32(b, 0xFF000000, 2, TFloatPoint(1, -inf), true); }},
  };
  for (const Case& k : cases) {
    TBitmap32 bmp;
    Square(bmp, 30, 20, TRect(5, 5, 15, 15), Argb(255, 1, 2, 3));
    const std::vector<TColor32> before = Pixels(bmp);
    k.op(bmp);
    EXPECT_EQ(bmp.Width(), 30) << k.what;
    EXPECT_EQ(Pixels(bmp), before) << k.what;
  }
  // Far-away offsets and huge radii without growth draw within the bitmap.
  TBitmap32 bmp;
  Square(bmp, 30, 20, TRect(5, 5, 15, 15), Argb(255, 1, 2, 3));
  SoftShadowBitmap32(bmp, 0xFF000000, 1e30f, TFloatPoint(-1e30f, 1e30f), 0, false);
  InnerShadowBitmap32(bmp, 0xFF000000, 1e30f, TFloatPoint(1e30f, 1e30f), false);
  TBitmap32 empty;
  SoftShadowBitmap32(empty, 0xFF000000, 3, TFloatPoint(1, 1), 0, true);
  InnerShadowBitmap32(empty, 0xFF000000, 3, TFloatPoint(1, 1), true);
  EXPECT_TRUE(empty.Empty());
}

// --- Reflection ----------------------------------------------------------------------------------

TEST(PlxImageBridge, ReflectionRowsBelowTheRectangleFadeByRow) {
  // Content ending at row 29, Offset 1, Depth 2, Smooth 1.5: rows 30 and 31 from rows 29 and 28, the
  // second with its alpha lowered by Round(0.5 x 1.5 x 255) = 191.
  TBitmap32 bmp(4, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 4; ++x) bmp.SetPixel(x, y, Argb(y < 30 ? 250 : 0, static_cast<uint32_t>(y), static_cast<uint32_t>(x), 9));
  DrawBitmap32Reflection(bmp, TRect(0, 0, 4, 30), 1, 2, 1.5f, 0);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(bmp.Pixel(x, 30), Argb(250, 29, static_cast<uint32_t>(x), 9));
    EXPECT_EQ(bmp.Pixel(x, 31), Argb(59, 28, static_cast<uint32_t>(x), 9));
    EXPECT_EQ(bmp.Pixel(x, 32), Argb(0, 32, static_cast<uint32_t>(x), 9));
  }
}

TEST(PlxImageBridge, ReflectionDeeperThanTheRectangleMirrorsOnlyTheRectangle) {
  // Rect rows 2 .. 4, Depth 10, Offset 0: row 4 onto itself, 3 onto 5, 2 onto 6; nothing else.
  TBitmap32 bmp(3, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 3; ++x) bmp.SetPixel(x, y, Argb(200, static_cast<uint32_t>(y), 0, 0));
  DrawBitmap32Reflection(bmp, TRect(0, 2, 3, 5), 0, 10, 0, 0.2f);  // Round(0.2 x 255) = 51 off every row
  const uint32_t rows[12] = {0, 1, 2, 3, 4, 3, 2, 7, 8, 9, 10, 11};
  for (int y = 0; y < 12; ++y) {
    const uint32_t alpha = y >= 4 && y <= 6 ? 149 : 200;
    EXPECT_EQ(bmp.Pixel(1, y), Argb(alpha, rows[y], 0, 0)) << y;
  }
}

TEST(PlxImageBridge, ReflectionRectangleWiderThanTheBitmapOrBeyondItIsCut) {
  TBitmap32 bmp;
  FillRandom(bmp, 6, 10, 33);
  const std::vector<TColor32> before = Pixels(bmp);
  DrawBitmap32Reflection(bmp, TRect(0, 0, 500, 5), 0, 3, 0, 0);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(bmp.Pixel(x, 5), before[static_cast<size_t>(3 * 6 + x)]);
  DrawBitmap32Reflection(bmp, TRect(-100, -50, 100, 40), 3, 1000, 1, 0);
  DrawBitmap32Reflection(bmp, TRect(0, 0, 6, 10), std::numeric_limits<float>::infinity(), 5, 0, 0);
  DrawBitmap32Reflection(bmp, TRect(0, 0, 6, 10), 1e30f, 1e30f, 1e30f, -1e30f);
  DrawBitmap32Reflection(bmp, TRect(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()),
                         -2, 1e9f, 0.5f, 0);
  TBitmap32 empty;
  DrawBitmap32Reflection(empty, TRect(0, 0, 5, 5), 0, 3, 0, 0);
  ReflectBitmap32(empty, 0, 0.5f, 0, 0);
  EXPECT_TRUE(empty.Empty());
}

TEST(PlxImageBridge, ReflectBitmapSqueezesPictureAndReflectionIntoTheBitmap) {
  // 100 x 100: red rows 0 .. 49, blue rows 50 .. 99. Offset 0 and Depth 0.5 build 100 x 150 with the
  // reflection in rows 100 .. 148, half transparent, and squeeze it back: red ends near row 33.
  TBitmap32 bmp(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) bmp.SetPixel(x, y, y < 50 ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255));
  ReflectBitmap32(bmp, 0, 0.5f, 0, 0.5f);
  ASSERT_EQ(bmp.Width(), 100);
  ASSERT_EQ(bmp.Height(), 100);
  // Nearest sampling: row y shows row Trunc((y + 0.5) x 1.5) of the tall picture.
  EXPECT_EQ(bmp.Pixel(50, 30), Argb(255, 255, 0, 0));
  EXPECT_EQ(bmp.Pixel(50, 36), Argb(255, 0, 0, 255));
  EXPECT_EQ(bmp.Pixel(50, 60), Argb(255, 0, 0, 255));
  EXPECT_EQ(bmp.Pixel(50, 80), Argb(127, 0, 0, 255));  // a reflected row, Round(0.5 x 255) = 128 lower
  EXPECT_EQ(bmp.Pixel(50, 99), 0u);                    // row 149 of the tall picture stays empty
}

TEST(PlxImageBridge, ReflectBitmapTooTallToMakeLeavesTheBitmap) {
  TBitmap32 bmp;
  FillRandom(bmp, 600, 4, 37);
  const std::vector<TColor32> before = Pixels(bmp);
  ReflectBitmap32(bmp, 1e30f, 1, 0, 0);  // 600 x 2^30 pixels cannot be allocated
  EXPECT_EQ(Pixels(bmp), before);
  ReflectBitmap32(bmp, -5, 0, 0, 0);  // no height left
  EXPECT_EQ(Pixels(bmp), before);
  ReflectBitmap32(bmp, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0, 0);
  EXPECT_EQ(Pixels(bmp), before);
}

// --- Frame bands ---------------------------------------------------------------------------------

TEST(PlxImageBridge, FrameBandsAroundTheRectangle) {
  // Rect (3, 3, 7, 6), widths left 1, top 2, right 3, bottom 1 in a 12 x 10 bitmap.
  TBitmap32 bmp(12, 10);
  bmp.Clear(Argb(255, 50, 50, 50));
  FillBitmap32Frame(bmp, TRect(3, 3, 7, 6), TRect(1, 2, 3, 1), Argb(9, 200, 100, 0), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool outer = x >= 2 && x < 10 && y >= 1 && y < 7;
      const bool inner = x >= 3 && x < 7 && y >= 3 && y < 6;
      EXPECT_EQ(bmp.Pixel(x, y), outer && !inner ? Argb(255, 200, 100, 0) : Argb(255, 50, 50, 50)) << x << "," << y;
    }
}

TEST(PlxImageBridge, FrameBandsAreBlendedInsideTheClip) {
  struct Case {
    int32_t transparent;
    TColor32 expected;
  };
  // Alpha 255 - Transparent, clamped: 255 and beyond draw nothing visible. The blend gives the
  // alpha FA x FA + (1 - FA) x BA.
  const TColor32 background = Argb(255, 0, 0, 0);
  for (const Case k : {Case{255, background}, Case{300, background}, Case{std::numeric_limits<int32_t>::min(), Argb(255, 255, 255, 255)},
                       Case{155, Argb(194, 100, 100, 100)}}) {
    TBitmap32 bmp(6, 6);
    bmp.Clear(background);
    bmp.SetClipRect(TRect(0, 0, 6, 1));
    FillBitmap32Frame(bmp, TRect(2, 2, 4, 4), TRect(2, 2, 2, 2), Argb(0, 255, 255, 255), k.transparent);
    EXPECT_EQ(bmp.Pixel(1, 0), k.expected) << k.transparent;
    EXPECT_EQ(bmp.Pixel(1, 1), background) << "outside the clip";
  }
  TBitmap32 bmp(6, 6);
  const int32_t big = std::numeric_limits<int32_t>::max();
  FillBitmap32Frame(bmp, TRect(-big, -big, big, big), TRect(big, big, big, big), 0xFFFFFFFF, 0);
  FillBitmap32Frame(bmp, TRect(big, big, -big, -big), TRect(-big, -big, -big, -big), 0xFFFFFFFF, 0);
}

// --- Inset ---------------------------------------------------------------------------------------

TEST(PlxImageBridge, InsetDrawsThePictureIntoMarginsOfTheShorterSide) {
  TBitmap32 bmp(200, 100);
  bmp.Clear(Argb(255, 10, 200, 30));
  InsetBitmap32(bmp, TFloatRect(0.1f, 0.1f, 0.1f, 0.1f), Argb(0, 1, 2, 3), 55);
  const TColor32 fill = Argb(200, 1, 2, 3);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 10 && x < 190 && y >= 10 && y < 90;
      ASSERT_EQ(bmp.Pixel(x, y), inside ? Argb(255, 10, 200, 30) : fill) << x << "," << y;
    }
}

TEST(PlxImageBridge, InsetWithMarginsThatCannotBeDrawn) {
  TBitmap32 bmp;
  FillRandom(bmp, 20, 10, 34);
  const std::vector<TColor32> before = Pixels(bmp);
  InsetBitmap32(bmp, TFloatRect(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0), 0xFF000000, 0);
  EXPECT_EQ(Pixels(bmp), before);
  // Margins that leave no room: only the fill colour remains.
  InsetBitmap32(bmp, TFloatRect(1e30f, 0.6f, -1e30f, 0.6f), Argb(0, 7, 7, 7), 300);
  for (TColor32 p : Pixels(bmp)) EXPECT_EQ(p, Argb(0, 7, 7, 7));
}

// --- Edge extension ------------------------------------------------------------------------------

TEST(PlxImageBridge, ExtendEdgesRepeatsTheInnerRectanglesEdgePixelsOutward) {
  // 5 x 4, Inner (1, 1, 3, 3) holding p q / r s.
  const TColor32 o = 0xFF000000, p = 0xFF000001, q = 0xFF000002, r = 0xFF000003, s = 0xFF000004;
  TBitmap32 bmp(5, 4);
  bmp.Clear(o);
  bmp.SetPixel(1, 1, p);
  bmp.SetPixel(2, 1, q);
  bmp.SetPixel(1, 2, r);
  bmp.SetPixel(2, 2, s);
  ExtendBitmap32Edges(bmp, TRect(0, 0, 5, 4), TRect(1, 1, 3, 3));
  const std::vector<TColor32> expected = {p, p, q, q, q,  //
                                          p, p, q, q, q,  //
                                          r, r, s, s, s,  //
                                          r, r, s, s, s};
  EXPECT_EQ(Pixels(bmp), expected);
}

TEST(PlxImageBridge, ExtendEdgesWithInnerEqualToOuterOrOutsideChangesNothing) {
  for (const TRect& inner : {TRect(0, 0, 7, 6), TRect(10, 10, 20, 20), TRect(-9, -9, -1, -1), TRect(5, 5, 2, 2)}) {
    TBitmap32 bmp;
    FillRandom(bmp, 7, 6, 35);
    const std::vector<TColor32> before = Pixels(bmp);
    ExtendBitmap32Edges(bmp, TRect(0, 0, 7, 6), inner);
    EXPECT_EQ(Pixels(bmp), before);
  }
  // An outer rectangle beyond the bitmap is cut to it.
  TBitmap32 bmp;
  FillRandom(bmp, 7, 6, 36);
  const TColor32 corner = bmp.Pixel(6, 5);
  ExtendBitmap32Edges(bmp, TRect(-100, -100, 100, 100), TRect(3, 3, 7, 6));
  EXPECT_EQ(bmp.Pixel(6, 0), bmp.Pixel(6, 3));
  EXPECT_EQ(bmp.Pixel(6, 5), corner);
}
