#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/project/SplicerClass.h"
#include "platform/raster/Bitmap32.h"

namespace {

constexpr TColor32 BlurTestRed = 0xFFFF0000u, BlurTestGreen = 0xFF00FF00u, BlurTestBlue = 0xFF0000FFu;

// Columns [0, Split) Left, the rest Right.
void BlurTestColumns(TBitmap32& B, int32_t W, int32_t H, int32_t Split, TColor32 Left, TColor32 Right) {
  B.SetSize(W, H);
  B.Clear(Right);
  B.FillRect(0, 0, Split, H, Left);
}

// The channel (0 blue, 1 green, 2 red) that dominates a pixel.
int BlurTestDominant(TColor32 C) {
  const int b = C & 0xFF, g = (C >> 8) & 0xFF, r = (C >> 16) & 0xFF;
  if (r >= g && r >= b) return 2;
  return g >= b ? 1 : 0;
}

TBlurInfo BlurTestInfo(double Scale, uint8_t Alpha = 255, bool Flip = false) {
  TBlurInfo I;
  I.BlurRadius = 1.0;
  I.BlurScale = Scale;
  I.BlurTransparent = Alpha;
  I.BlurFlip = Flip;
  return I;
}

}  // namespace

TEST(SplicerBlur, SameSizeCopiesAndWiderSourceIsCroppedEvenly) {
  TBitmap32 Src(200, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) Src.SetPixel(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
  TBitmap32 Same(200, 100);
  Same.Clear(0xFF000000u);
  DrawBlurBackground(BlurTestInfo(1), Src, Same);
  EXPECT_EQ(Same.Pixel(0, 0), Src.Pixel(0, 0));
  EXPECT_EQ(Same.Pixel(199, 99), Src.Pixel(199, 99));
  TBitmap32 Narrow(100, 100);
  Narrow.Clear(0xFF000000u);
  DrawBlurBackground(BlurTestInfo(1), Src, Narrow);
  for (int32_t x : {0, 37, 99}) EXPECT_EQ(Narrow.Pixel(x, 10), Src.Pixel(x + 50, 10)) << x;
}

TEST(SplicerBlur, TopAndBottomStripsOfALandscapeInASquare) {
  // 1280 x 720 in 1280 x 1280: b = 280, the top strip from the red top rows, the bottom from blue.
  TBitmap32 Src(1280, 720);
  Src.Clear(BlurTestGreen);
  Src.FillRect(0, 0, 1280, 300, BlurTestRed);
  Src.FillRect(0, 420, 1280, 720, BlurTestBlue);
  for (uint8_t Alpha : {uint8_t(127), uint8_t(255)}) {
    TBitmap32 Dst(1280, 1280);
    Dst.Clear(0xFF000000u);
    DrawBlurBackground(BlurTestInfo(1, Alpha), Src, Dst);
    for (int32_t y : {5, 140, 275}) {
      EXPECT_EQ(BlurTestDominant(Dst.Pixel(640, y)), 2) << y;
      EXPECT_EQ(Dst.Pixel(640, y) >> 24, Alpha) << y;
    }
    for (int32_t y : {1005, 1140, 1275}) {
      EXPECT_EQ(BlurTestDominant(Dst.Pixel(640, y)), 0) << y;
      EXPECT_EQ(Dst.Pixel(640, y) >> 24, Alpha) << y;
    }
    EXPECT_EQ(Dst.Pixel(640, 280), BlurTestRed);
    EXPECT_EQ(Dst.Pixel(640, 999), BlurTestBlue);
  }
}

TEST(SplicerBlur, FlipMirrorsTheSideStrips) {
  // Source columns 0..19 blue, 20.. red; a 40-pixel margin is cut from the first 40 columns.
  TBitmap32 Src;
  BlurTestColumns(Src, 100, 100, 20, BlurTestBlue, BlurTestRed);
  for (bool Flip : {false, true}) {
    TBitmap32 Dst(180, 100);
    Dst.Clear(0xFF000000u);
    DrawBlurBackground(BlurTestInfo(1, 255, Flip), Src, Dst);
    EXPECT_EQ(BlurTestDominant(Dst.Pixel(3, 50)), Flip ? 2 : 0) << Flip;
    EXPECT_EQ(BlurTestDominant(Dst.Pixel(36, 50)), Flip ? 0 : 2) << Flip;
    EXPECT_EQ(Dst.Pixel(40, 50), BlurTestBlue);
  }
}

TEST(SplicerBlur, ZoomTakesTheWindowFarthestFromThePicture) {
  // With s = 1.5 the strip of the first 40 columns is zoomed to 60 wide and its left 40 columns
  // fill the margin: blue reaches 30 pixels in, where s = 1 shows red from 20 on.
  TBitmap32 Src;
  BlurTestColumns(Src, 100, 100, 20, BlurTestBlue, BlurTestRed);
  TBitmap32 Plain(180, 100), Zoomed(180, 100);
  Plain.Clear(0xFF000000u);
  Zoomed.Clear(0xFF000000u);
  DrawBlurBackground(BlurTestInfo(1), Src, Plain);
  DrawBlurBackground(BlurTestInfo(1.5), Src, Zoomed);
  EXPECT_EQ(BlurTestDominant(Plain.Pixel(25, 50)), 2);
  EXPECT_EQ(BlurTestDominant(Zoomed.Pixel(25, 50)), 0);
  // The right margin's window lies at the strip's outer (right) edge: the source's red.
  EXPECT_EQ(BlurTestDominant(Zoomed.Pixel(175, 50)), 2);
  EXPECT_EQ(Zoomed.Pixel(175, 50) >> 24, 255u);
}

TEST(SplicerBlur, UnusableScalesCountAsOne) {
  TBitmap32 Src;
  BlurTestColumns(Src, 100, 100, 20, BlurTestBlue, BlurTestRed);
  TBitmap32 One(180, 100);
  One.Clear(0xFF000000u);
  DrawBlurBackground(BlurTestInfo(1), Src, One);
  for (double s : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    TBitmap32 Dst(180, 100);
    Dst.Clear(0xFF000000u);
    DrawBlurBackground(BlurTestInfo(s), Src, Dst);
    bool Same = true;
    for (int32_t y = 0; y < 100 && Same; ++y)
      for (int32_t x = 0; x < 180 && Same; ++x) Same = Dst.Pixel(x, y) == One.Pixel(x, y);
    EXPECT_TRUE(Same) << s;
  }
}

TEST(SplicerBlur, EmptySourceAndEmptyStripsDrawOnlyThePicture) {
  TBitmap32 Empty;
  TBitmap32 Dst(300, 100);
  Dst.Clear(0xFF101010u);
  DrawBlurBackground(BlurTestInfo(1), Empty, Dst);
  EXPECT_EQ(Dst.Pixel(0, 0), 0xFF101010u);
  EXPECT_EQ(Dst.Pixel(150, 50), 0xFF101010u);
  // A zoom so large that the strips would have no pixels.
  TBitmap32 Src(100, 100);
  Src.Clear(BlurTestRed);
  DrawBlurBackground(BlurTestInfo(1000), Src, Dst);
  EXPECT_EQ(Dst.Pixel(0, 50), 0xFF101010u);
  EXPECT_EQ(Dst.Pixel(299, 50), 0xFF101010u);
  EXPECT_EQ(Dst.Pixel(150, 50), BlurTestRed);
}
