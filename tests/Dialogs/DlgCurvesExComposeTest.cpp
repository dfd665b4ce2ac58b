// The clip curves dialog's preview composition as plain routines: the cut to a width of a multiple of
// 8, the display aspect, the crop, the page's proportions and size, the three placements, and the
// whole composition's order (crop before effects, effects before placement).
#include <gtest/gtest.h>

#include "Dialogs/DlgCurvesEx/DlgCurvesEx.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"

namespace {

// A picture whose every pixel tells its place: red = x, green = y (mod 256), opaque.
void Numbered(TBitmap32& B, int32_t W, int32_t H) {
  B.SetSize(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) B.SetPixel(x, y, 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8);
}

uint32_t Red(TColor32 C) { return C >> 16 & 255; }
uint32_t Green(TColor32 C) { return C >> 8 & 255; }

}  // namespace

TEST(CurvesExCompose, CutDisplayAspectAndCrop) {
  // 1918 wide: the left 1912 columns and a centred block of rows of the same proportions.
  TBitmap32 Wide;
  Numbered(Wide, 1918, 1080);
  CurvesExCutToWidth8(Wide);
  EXPECT_EQ(Wide.Width(), 1912);
  const int32_t H8 = int32_t(std::nearbyint(1912.0 / 1918 * 1080));
  EXPECT_EQ(Wide.Height(), H8);
  EXPECT_EQ(Red(Wide.Pixel(0, 0)), 0u);
  EXPECT_EQ(Green(Wide.Pixel(0, 0)), uint32_t((1080 - H8) / 2));
  // Multiples of 8 and pictures narrower than 8 stay whole.
  for (auto [W, H] : {std::pair{720, 576}, std::pair{5, 4}}) {
    TBitmap32 B;
    Numbered(B, W, H);
    CurvesExCutToWidth8(B);
    EXPECT_EQ(B.Width(), W);
    EXPECT_EQ(B.Height(), H);
  }

  const struct {
    TPoint DAR;
    int32_t Height;
  } aspects[] = {{{4, 3}, 540}, {{1, 1}, 576}, {{0, 0}, 576}, {{-4, 3}, 576}, {{16, 0}, 576}};
  for (const auto& a : aspects) {
    TBitmap32 B;
    Numbered(B, 720, 576);
    CurvesExApplyDAR(B, a.DAR);
    EXPECT_EQ(B.Width(), 720);
    EXPECT_EQ(B.Height(), a.Height) << a.DAR.X << ":" << a.DAR.Y;
  }

  const struct {
    bool Apply;
    int32_t X, Y, W, H;
    int32_t EW, EH, ERed, EGreen;
  } crops[] = {
      {true, 10, 20, 30, 40, 30, 40, 10, 20},   // the block at its place
      {false, 10, 20, 30, 40, 100, 80, 0, 0},   // not applied
      {true, 90, 70, 50, 50, 10, 10, 90, 70},   // clamped to the picture
      {true, -5, -5, 200, 200, 100, 80, 0, 0},  // the whole picture
      {true, 10, 10, 0, 0, 100, 80, 0, 0},      // a block of no size
  };
  for (const auto& c : crops) {
    TBitmap32 B;
    Numbered(B, 100, 80);
    TCropInfo Crop;
    Crop.FApply = c.Apply;
    Crop.X = c.X, Crop.Y = c.Y, Crop.W = c.W, Crop.H = c.H;
    CurvesExApplyCrop(B, Crop);
    EXPECT_EQ(B.Width(), c.EW) << c.X << "," << c.Y;
    EXPECT_EQ(B.Height(), c.EH) << c.X << "," << c.Y;
    EXPECT_EQ(Red(B.Pixel(0, 0)), uint32_t(c.ERed));
    EXPECT_EQ(Green(B.Pixel(0, 0)), uint32_t(c.EGreen));
  }
}

TEST(CurvesExCompose, PageProportionsAndSize) {
  const struct {
    TPoint Project, Orig, Ratio;
  } ratios[] = {{{16, 9}, {720, 576}, {16, 9}},
                {{0, 0}, {720, 576}, {720, 576}},  // not set: the clip's own size
                {{4, 0}, {640, 480}, {640, 480}},
                {{0, 0}, {0, 0}, {16, 9}}};
  for (const auto& r : ratios) {
    const TPoint R = CurvesExRatio(r.Project, r.Orig);
    EXPECT_EQ(R.X, r.Ratio.X);
    EXPECT_EQ(R.Y, r.Ratio.Y);
  }
  const struct {
    float F;
    TPoint Ratio, Size;
  } sizes[] = {{800.f, {16, 9}, {800, 450}}, {800.4f, {4, 3}, {800, 600}}, {0.f, {16, 9}, {0, 0}},
               {-3.f, {16, 9}, {0, 0}},      {800.f, {0, 9}, {0, 0}}};
  for (const auto& s : sizes) {
    const TPoint P = CurvesExPageSize(s.F, s.Ratio);
    EXPECT_EQ(P.X, s.Size.X) << s.F;
    EXPECT_EQ(P.Y, s.Size.Y) << s.F;
  }
}

TEST(CurvesExCompose, Placements) {
  // A 4:3 picture on a 16:9 page of 160 x 90.
  const struct {
    int32_t Tp;
    TRect Covered;  // the page's pixels the picture covers; the rest stays transparent
  } cases[] = {
      {0, {0, 0, 160, 90}},    // fill: the full width, top and bottom cut equally
      {1, {20, 0, 140, 90}},   // fit: empty bars left and right
      {2, {10, 5, 50, 35}},    // its own rectangle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tp);
    TBitmap32 Picture(400, 300);
    Picture.Clear(0xFFFF0000);
    TPositionInfo Info;
    Info.Tp = c.Tp;
    Info.X = 10, Info.Y = 5, Info.Width = 40, Info.Height = 30;
    TBitmap32 Page(160, 90);
    Page.Clear(0xFF00FF00);
    CurvesExPlace(Picture, Info, TPoint(16, 9), Page);
    for (int32_t y = 0; y < 90; y += 1)
      for (int32_t x = 0; x < 160; x += 1) {
        const bool Inside = x >= c.Covered.Left && x < c.Covered.Right && y >= c.Covered.Top && y < c.Covered.Bottom;
        ASSERT_EQ(Page.Pixel(x, y) >> 24, Inside ? 255u : 0u) << x << "," << y;
      }
  }
  // Fill cuts equally: the picture's middle row lands on the page's middle row.
  TBitmap32 Picture;
  Numbered(Picture, 200, 150);
  TPositionInfo Fill;
  Fill.Tp = 0;
  TBitmap32 Page(200, 90);
  CurvesExPlace(Picture, Fill, TPoint(20, 9), Page);
  EXPECT_NEAR(double(Green(Page.Pixel(100, 45))), 75.0, 1.5);
}

TEST(CurvesExCompose, CropBeforeEffectsBeforePlacement) {
  // An inverting value curve on a picture whose left half is black and right half white, cropped to
  // its left half: the page shows white everywhere the picture lies.
  TBitmap32 Picture(200, 100);
  Picture.Clear(0xFF000000);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 100; x < 200; ++x) Picture.SetPixel(x, y, 0xFFFFFFFF);
  TVideoEffectsManager Chain;
  auto Curves = std::make_unique<TCurvesEffect>();
  for (int32_t i = 0; i < 256; ++i) Curves->FCurves.curve[0][i] = uint8_t(255 - i);
  Curves->FCurves.curve_type[0] = 1;
  Curves->Enabled = true;
  Curves->SetVideoEffectsManager(&Chain);
  Chain.AddImageEffect(std::move(Curves));
  Chain.Prepare(TPoint(100, 100));
  TCurvesExComposeInput In;
  In.Crop.FApply = true;
  In.Crop.X = 0, In.Crop.Y = 0, In.Crop.W = 100, In.Crop.H = 100;
  In.Position.Tp = 1;
  In.Ratio = TPoint(16, 9);
  In.FormatWidth = 160;
  TBitmap32 Page;
  ASSERT_TRUE(CurvesExCompose(Picture, In, &Chain, Page));
  EXPECT_EQ(Page.Width(), 160);
  EXPECT_EQ(Page.Height(), 90);
  EXPECT_EQ(Page.Pixel(80, 45), 0xFFFFFFFFu);
  EXPECT_EQ(Page.Pixel(2, 45) >> 24, 0u);  // beside the square picture: empty
  // Nothing to compose: no page.
  TBitmap32 Empty;
  EXPECT_FALSE(CurvesExCompose(Empty, In, &Chain, Page));
}
