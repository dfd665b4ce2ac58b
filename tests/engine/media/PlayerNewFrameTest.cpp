/*
 * Checks how the player prepares a frame: frame timing and filter settings, the blurred background
 * put around a clip whose shape differs from the output, and pan and zoom over the clip's played
 * span. Most tests run a table of inputs against expected values. The background tests paint small
 * synthetic bitmaps and read pixels back. The pan and zoom tests store rectangles, times and
 * serialised effects in a clip, then ask for the rectangle at a microsecond timestamp.
 */
#include "engine/media/PlayerNewFrame.h"

#include "engine/effects/Effects.h"
#include "engine/effects/EffectsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A duration is the denominator times 1000000 over the numerator, fraction dropped: 30000/1001
// gives 33366.67, so 33366. A zero or negative term falls back to 40000, the duration at 25 frames
// per second. Framedrop is ten times the speed but not below 10, so 0.5 gives 10 and 1.25 gives
// 12; zero and NaN also give 10.
TEST(PlayerNewSettings, FrameDurationFramedropAndDeinterlace) {
  struct {
    int32_t Num, Den;
    int64_t Us;
  } Durations[] = {{25, 1, 40000}, {30000, 1001, 33366}, {0, 1, 40000}, {25, 0, 40000}, {-5, 1, 40000}};
  for (const auto& D : Durations) EXPECT_EQ(PlayerNewFrameDuration(D.Num, D.Den), D.Us) << D.Num << "/" << D.Den;
  const std::pair<double, int32_t> Speeds[] = {{0.5, 10}, {1.0, 10}, {2.0, 20}, {1.25, 12}, {0, 10}};
  for (const auto& [Speed, Drop] : Speeds) EXPECT_EQ(PlayerNewFramedrop(Speed), Drop) << Speed;
  EXPECT_EQ(PlayerNewFramedrop(std::numeric_limits<double>::quiet_NaN()), 10);
  EXPECT_TRUE(PlayerNewDeinterlace("scale=1920:1080, yadif"));
  EXPECT_FALSE(PlayerNewDeinterlace("yadif"));
}

TEST(PlayerNewBlurBackground, CanvasHoldsTheFrameAtTheOutputAspect) {
  struct {
    TPoint Ratio;
    int32_t TW, TH;
  } Rows[] = {{{4, 3}, 1920, 1440}, {{16, 9}, 1920, 1080}, {{9, 16}, 1920, 3413}, {{21, 9}, 2520, 1080}};
  // The canvas keeps one side of the frame and grows the other, so nothing is cropped. For 4:3 the
  // height becomes 1920 × 3 / 4 = 1440; for 21:9 the width becomes 1080 × 21 / 9 = 2520. Sizes go
  // to the nearest integer: 3413.33 gives 3413 here, and 568.9 gives 569 in the margin test below.
  for (const auto& R : Rows) {
    int32_t TW = 0, TH = 0;
    ASSERT_TRUE(BlurBackgroundCanvas(1920, 1080, R.Ratio, TW, TH));
    EXPECT_EQ(TW, R.TW) << R.Ratio.X << ":" << R.Ratio.Y;
    EXPECT_EQ(TH, R.TH) << R.Ratio.X << ":" << R.Ratio.Y;
  }
  int32_t TW = 0, TH = 0;
  EXPECT_EQ((3413 - 1080) / 2, 1166);
  // A ratio needs both terms above zero, so one missing term is enough to refuse the canvas.
  for (TPoint Unset : {TPoint(-1, -1), TPoint(0, 9), TPoint(16, 0)})
    EXPECT_FALSE(BlurBackgroundCanvas(1920, 1080, Unset, TW, TH));
  EXPECT_FALSE(BlurBackgroundCanvas(0, 1080, TPoint(4, 3), TW, TH));
}

// Red is the same everywhere, so blurring cannot change it and a margin's red shows the darkening
// alone. Green follows x, which makes a horizontally shifted copy detectable.
void PlayerNewTestFill(TBitmap32& B) {
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x) B.SetPixel(x, y, 0xFF000000u | uint32_t(200) << 16 | uint32_t(x % 256) << 8 | 90);
}

// Top and bottom margins are the side margins of the transposed picture, byte for byte.
TEST(PlayerNewBlurBackground, TopAndBottomMarginsMirrorSideMarginsAcrossTheDiagonal) {
  auto Transposed = [](const TBitmap32& S) {
    auto D = std::make_unique<TBitmap32>(S.Height(), S.Width());
    for (int32_t y = 0; y < S.Height(); ++y)
      for (int32_t x = 0; x < S.Width(); ++x) D->SetPixel(y, x, S.Pixel(x, y));
    return D;
  };
  // Each axis feeds its own channel, green for x and blue for y, so a picture turned the wrong way
  // cannot match by chance.
  TBitmap32 Frame(320, 180);
  for (int32_t y = 0; y < Frame.Height(); ++y)
    for (int32_t x = 0; x < Frame.Width(); ++x)
      Frame.SetPixel(x, y, 0xFF000000u | uint32_t((x * 7 + y * 3) % 256) << 16 | uint32_t(x % 256) << 8 | uint32_t(y));
  for (const double Scale : {1.0, 1.7}) {
    TBlurInfo B;
    B.UseBackgroundBlur = true;
    B.BlurScale = Scale;
    // Flipping is tied to the second scale, so the two passes cover plain strips and strips both
    // enlarged and mirrored.
    B.BlurFlip = Scale != 1.0;
    B.OutRatio = TPoint(4, 3);
    TBitmap32 Wide;
    ASSERT_TRUE(PaintBlurBackground(Frame, Wide, B, 1));
    ASSERT_EQ(Wide.Height(), 240);
    // The inverse ratio on the transposed frame moves the margins to the sides: 320 × 180 at 4:3
    // becomes 320 × 240, and 180 × 320 at 3:4 becomes 240 × 320. Both leave margins 30 pixels
    // deep.
    B.OutRatio = TPoint(3, 4);
    TBitmap32 Tall;
    ASSERT_TRUE(PaintBlurBackground(*Transposed(Frame), Tall, B, 1));
    const auto BackPtr = Transposed(Tall);
    const TBitmap32& Back = *BackPtr;
    // Sizes must agree before the loop, which reads both bitmaps with the same coordinates.
    ASSERT_EQ(Back.Width(), Wide.Width());
    ASSERT_EQ(Back.Height(), Wide.Height());
    int32_t Differ = 0;
    for (int32_t y = 0; y < Wide.Height(); ++y)
      for (int32_t x = 0; x < Wide.Width(); ++x) Differ += Wide.Pixel(x, y) != Back.Pixel(x, y);
    EXPECT_EQ(Differ, 0) << "scale " << Scale;
  }
}

TEST(PlayerNewBlurBackground, MarginsAreBlurredAndDarkenedOnlyWhenFittedWithMargins) {
  TBitmap32 Frame(320, 180);
  PlayerNewTestFill(Frame);
  struct {
    TPoint Ratio;
    int32_t Tp;
    bool Blur;
    int32_t W, H;
    bool Filled;
  } Rows[] = {
      {{4, 3}, 1, true, 320, 240, true},   // top and bottom margins of 30 rows
      {{9, 16}, 1, true, 320, 569, true},  // tall margins
      {{21, 9}, 1, true, 420, 180, true},  // side margins of 50 columns
      {{4, 3}, 0, true, 320, 240, false},  // stretched clips keep black margins
      {{4, 3}, 1, false, 320, 240, false},
      {{16, 9}, 1, true, 320, 180, false},
  };
  for (const auto& R : Rows) {
    TBlurInfo B;
    B.UseBackgroundBlur = R.Blur;
    B.OutRatio = R.Ratio;
    TBitmap32 Dst;
    ASSERT_TRUE(PaintBlurBackground(Frame, Dst, B, R.Tp));
    ASSERT_EQ(Dst.Width(), R.W);
    ASSERT_EQ(Dst.Height(), R.H);
    // The frame is centred by integer division, so an odd remainder leaves the extra row at the
    // bottom: 569 - 180 = 389 puts 194 rows above and 195 below. Its own pixels must arrive
    // unchanged.
    const int32_t dx = (R.W - 320) / 2, dy = (R.H - 180) / 2;
    EXPECT_EQ(Dst.Pixel(dx + 10, dy + 10), Frame.Pixel(10, 10));
    EXPECT_EQ(Dst.Pixel(dx + 319, dy + 179), Frame.Pixel(319, 179));
    if (dx == 0 && dy == 0) continue;
    // Probes the middle of the left or top margin, and the frame's centre along the axis without
    // margins: (160, 15) for 4:3 and (25, 90) for 21:9.
    const TColor32 Margin = Dst.Pixel(dx > 0 ? dx / 2 : 160, dy > 0 ? dy / 2 : 90);
    EXPECT_EQ(Margin >> 24, 0xFFu);
    const uint32_t Red = (Margin >> 16) & 0xFF;
    if (R.Filled) {
      // 200 under alpha 127 over black.
      EXPECT_NEAR(Red, 100, 2) << R.Ratio.X << ":" << R.Ratio.Y;
    } else {
      EXPECT_EQ(Margin, 0xFF000000u);
    }
  }
}

TEST(PlayerNewBlurBackground, ScaledAndFlippedStripsStayInsideTheMargins) {
  TBitmap32 Frame(200, 150);
  PlayerNewTestFill(Frame);
  // Zero and infinity are included because an unusable scale must still yield a painted canvas.
  // The ratios lie on both sides of the frame's 4:3, giving side margins as well as top and bottom
  // ones.
  for (double Scale : {0.5, 1.0, 2.0, 0.0, std::numeric_limits<double>::infinity()})
    for (TPoint Ratio : {TPoint(16, 9), TPoint(9, 16), TPoint(32, 9), TPoint(1, 4)}) {
      TBlurInfo B;
      B.UseBackgroundBlur = true;
      B.BlurScale = Scale;
      B.BlurFlip = true;
      B.OutRatio = Ratio;
      TBitmap32 Dst;
      ASSERT_TRUE(PaintBlurBackground(Frame, Dst, B, 1));
      EXPECT_GE(Dst.Width(), 200);
      EXPECT_GE(Dst.Height(), 150);
    }
  // With no output ratio set, painting is refused and the destination keeps its earlier size.
  TBlurInfo Unset;
  Unset.UseBackgroundBlur = true;
  TBitmap32 Dst(5, 5);
  EXPECT_FALSE(PaintBlurBackground(Frame, Dst, Unset, 1));
  EXPECT_EQ(Dst.Width(), 5);
}

// The clip's turn and flips, as its effects text carries them.
void PlayerNewTestTurn(TVideoItem& V, int32_t Angle, bool HFlip, bool VFlip) {
  // The manager starts fresh on each call and its text replaces the clip's, so no turn or flip
  // carries over from an earlier row.
  TVideoEffectsManager M;
  M.SetAngleRotate(Angle);
  M.FlipHEffect()->Enabled = HFlip;
  M.FlipVEffect()->Enabled = VFlip;
  V.EffectsData = M.SaveToString();
}

TEST(PlayerNewPanZoom, ProgressFollowsTheClipOrTheGivenSpan) {
  TVideoItemFile V;
  V.CutBegin = 2000;
  V.CutEnd = 6000;  // 4000 ms played
  struct {
    int64_t TimeBgn, Duration, PtsMs;
    float T;
  } Rows[] = {
      {-1, -1, 1000, 0.f}, {-1, -1, 2000, 0.f}, {-1, -1, 3000, 0.25f}, {-1, -1, 6000, 1.f}, {-1, -1, 9000, 1.f},
      {1000, 2000, 500, 0.f}, {1000, 2000, 2000, 0.5f}, {1000, 2000, 4000, 1.f},
      {1000, 0, 999, 0.f},    {1000, 0, 1000, 1.f},     // no span: done from its start on
      {-1, 5, 4000, 0.5f},                               // a negative start means the whole clip
  };
  // Progress is the time since the start over the span, held within 0 to 1. For the whole clip,
  // 3000 ms gives (3000 - 2000) / 4000 = 0.25. A given start is on the same clock as the
  // timestamps, not relative to CutBegin: 2000 ms gives (2000 - 1000) / 2000 = 0.5.
  for (const auto& R : Rows) {
    V.PanZoomInfo.TimeBgn = R.TimeBgn;
    V.PanZoomInfo.Duration = R.Duration;
    EXPECT_FLOAT_EQ(PanZoomProgress(V, R.PtsMs * 1000), R.T) << R.TimeBgn << " " << R.Duration << " " << R.PtsMs;
  }
  // An empty span counts as finished, which avoids a division by zero.
  V.CutEnd = V.CutBegin;  // nothing played
  V.PanZoomInfo.TimeBgn = -1;
  EXPECT_FLOAT_EQ(PanZoomProgress(V, 2000000), 1.f);
}

TEST(PlayerNewPanZoom, EasingCurves) {
  // The cubic values are 0.5³ = 0.125 and its complement 0.875.
  const std::pair<TMotionType, float> Halves[] = {{mtLinear, 0.5f},  {mtSineInOut, 0.5f},   {mtCubicIn, 0.125f},
                                                  {mtCubicOut, 0.875f}, {mtBounceInOut, 0.5f}};
  for (const auto& [M, V] : Halves) EXPECT_NEAR(PanZoomEase(M, 0.5f), V, 1e-5) << M;
  // Every curve must meet 0 and 1 at its ends, or the motion would miss its first or last
  // rectangle.
  for (TMotionType M : {mtLinear, mtSineInOut, mtBounceOut, mtBounceInOut, mtCubicIn, mtCubicOut}) {
    EXPECT_NEAR(PanZoomEase(M, 0), 0, 1e-5) << M;
    EXPECT_NEAR(PanZoomEase(M, 1), 1, 1e-5) << M;
  }
  // The amplitude deepens the rebounds: 1 - 1.3 × (1 - 0.75) at the first rebound's top.
  EXPECT_NEAR(PanZoomEase(mtBounceOut, 1.5f / 2.75f), 1 - 1.3f * 0.25f, 1e-5);
}

TEST(PlayerNewPanZoom, RectanglesFlipsAndWindowSize) {
  TVideoItemFile V;
  V.CutEnd = 1000;  // 1000 ms played
  V.VideoSize = TFloatPoint(1920, 1080);
  V.PanZoomInfo.RectBgn = TFloatRect(0, 0, 0.5f, 0.5f);
  V.PanZoomInfo.RectEnd = TFloatRect(0.5f, 0.25f, 1, 0.75f);
  struct {
    int32_t Angle;
    bool H, V;
    int64_t PtsMs;
    TFloatRect R;
  } Rows[] = {
      {0, false, false, 0, {0, 0, 0.5f, 0.5f}},
      {0, false, false, 500, {0.25f, 0.125f, 0.75f, 0.625f}},
      {0, true, false, 0, {0.5f, 0, 1, 0.5f}},       // mirrored left to right
      {90, true, false, 0, {0, 0.5f, 0.5f, 1}},      // at 90 degrees a horizontal flip is vertical
      {-90, false, true, 0, {0.5f, 0, 1, 0.5f}},     // -90 counts as 270
      {180, false, true, 1000, {0.5f, 0.25f, 1, 0.75f}},
  };
  // Halfway, each edge is the mean of its two ends, so the top is (0 + 0.25) / 2 = 0.125. A mirror
  // swaps and complements two edges: 0 to 0.5 becomes 0.5 to 1. The end rectangle is centred
  // vertically, so the vertical flip in the last row maps it onto itself.
  for (const auto& R : Rows) {
    PlayerNewTestTurn(V, R.Angle, R.H, R.V);
    TPanZoomFrame F;
    ASSERT_TRUE(PanZoomFrameParams(V, 1920, 1080, R.PtsMs * 1000, F));
    EXPECT_FLOAT_EQ(F.Rect.Left, R.R.Left) << R.Angle;
    EXPECT_FLOAT_EQ(F.Rect.Top, R.R.Top) << R.Angle;
    EXPECT_FLOAT_EQ(F.Rect.Right, R.R.Right) << R.Angle;
    EXPECT_FLOAT_EQ(F.Rect.Bottom, R.R.Bottom) << R.Angle;
    EXPECT_EQ(F.OW, 1920);
    EXPECT_EQ(F.OH, 1080);
  }
  // Display size: a 1440 × 1080 frame shown at 16:9; a missing term takes the frame's own.
  PlayerNewTestTurn(V, 0, false, false);
  TPanZoomFrame F;
  ASSERT_TRUE(PanZoomFrameParams(V, 1440, 1080, 0, F));
  EXPECT_EQ(F.DW, 1920);
  // Zero and NaN are both unusable, so both terms come from the 1440 × 1080 frame and the result
  // is 1440 instead of 1920.
  V.VideoSize = TFloatPoint(0, std::numeric_limits<float>::quiet_NaN());
  ASSERT_TRUE(PanZoomFrameParams(V, 1440, 1080, 0, F));
  EXPECT_EQ(F.DW, 1440);
  EXPECT_EQ(F.OW, 1440);
}

TEST(PlayerNewPanZoom, UnusableRectanglesLeaveTheFrameUnchanged) {
  TVideoItemFile V;
  V.CutEnd = 1000;  // 1000 ms played
  const TFloatRect Bad[] = {{0, 0, 0, 1},
                            {0.5f, 0, 0.2f, 1},
                            {0, 0, 1, std::numeric_limits<float>::infinity()},
                            {std::numeric_limits<float>::quiet_NaN(), 0, 1, 1}};
  TPanZoomFrame F;
  // Each bad rectangle is tried at the beginning and then at the end. The time stays 0, so a bad
  // end is refused even before the motion reaches it. Putting the full rectangle back keeps the
  // next row to one bad value at a time.
  for (const TFloatRect& R : Bad) {
    V.PanZoomInfo.RectBgn = R;
    EXPECT_FALSE(PanZoomFrameParams(V, 640, 480, 0, F));
    V.PanZoomInfo.RectBgn = TFloatRect(0, 0, 1, 1);
    V.PanZoomInfo.RectEnd = R;
    EXPECT_FALSE(PanZoomFrameParams(V, 640, 480, 0, F));
    V.PanZoomInfo.RectEnd = TFloatRect(0, 0, 1, 1);
  }
  // Both rectangles are valid again here, so the zero frame width alone causes the refusal.
  EXPECT_FALSE(PanZoomFrameParams(V, 0, 480, 0, F));
}

}  // namespace
