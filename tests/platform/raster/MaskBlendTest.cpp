// The mask blend of the gradient transitions: levels, weights, any width, masks smaller than the area.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/raster/MaskBlend.h"

namespace MaskBlendTests {

// Covers the mask-driven change from an old picture to a new one, from its arithmetic up to whole
// bitmaps. Progress in percent becomes a level L, and a pixel's mask byte M gives the weight w = M
// - L, held within 0 to 64. Each channel, alpha included, then moves by floor((new - old) * w /
// 64). MaskTransition blends in place: the display holds the old picture on entry and the result
// on return.
QImage MaskOf(int W, int H, uint8_t Value) {
  QImage m(W, H, QImage::Format_Grayscale8);
  m.fill(Value);
  return m;
}

TEST(MaskBlend, BytesPerScanline) {
  struct {
    int32_t W, Bits, Align, Expected;
  } const cases[] = {{301, 8, 32, 304}, {300, 8, 32, 300}, {3, 24, 32, 12}, {5, 1, 8, 1}, {5, 8, 16, 6}, {0, 8, 32, 0}, {7, 32, 32, 28}};
  // The bits of a row are rounded up to a multiple of Align, then divided by 8: 3 pixels of 24
  // bits are 72 bits, which become 96, or 12 bytes.
  for (const auto& c : cases) EXPECT_EQ(MaskBlend::BytesPerScanline(c.W, c.Bits, c.Align), c.Expected) << c.W;
}

TEST(MaskBlend, LevelOfProgressRoundsHalvesToEven) {
  EXPECT_EQ(MaskBlend::LevelOfProgress(0), 255);
  EXPECT_EQ(MaskBlend::LevelOfProgress(50), 127);  // 127.5 goes to 128
  EXPECT_EQ(MaskBlend::LevelOfProgress(30), 179);  // 76.5 goes to 76
  EXPECT_EQ(MaskBlend::LevelOfProgress(100), 0);
  EXPECT_EQ(MaskBlend::LevelOfProgress(-5), 255);
  EXPECT_EQ(MaskBlend::LevelOfProgress(300), 0);
}

// One pixel of old O and new N under mask byte M at Progress.
TColor32 OnePixel(uint8_t M, TColor32 O, TColor32 N, int32_t Progress) {
  TBitmap32 display(1, 1), image(1, 1);
  display.SetPixel(0, 0, O);
  image.SetPixel(0, 0, N);
  const QImage mask = MaskOf(1, 1, M);
  MaskBlend::MaskTransition(display, image, 1, 1, Progress, &mask);
  return display.Pixel(0, 0);
}

TEST(MaskBlend, WeightsAtHalfWay) {
  struct {
    uint8_t M;
    TColor32 O, N, Expected;
  } const cases[] = {
      {255, 0x00000000, 0xC8C8C8C8, 0xC8C8C8C8}, {191, 0x00000000, 0xC8C8C8C8, 0xC8C8C8C8},
      {127, 0x11223344, 0xC8C8C8C8, 0x11223344}, {0, 0x11223344, 0xC8C8C8C8, 0x11223344},
      {159, 0x00000000, 0xC8C8C8C8, 0x64646464},  // w = 32: 0 to 200 gives 100
      {128, 0x0A0A0A0A, 0x09090909, 0x09090909},  // w = 1: floor(-1 / 64) = -1
  };
  // At progress 50 the level is 127, so M = 191 already gives the full weight of 64 and M = 127
  // gives none.
  for (const auto& c : cases) EXPECT_EQ(OnePixel(c.M, c.O, c.N, 50), c.Expected) << int(c.M);
  EXPECT_EQ(OnePixel(255, 0x11223344, 0xC8C8C8C8, 0), 0x11223344u);  // progress 0 changes nothing
  EXPECT_EQ(OnePixel(180, 0x00000000, 0x40404040, 30), 0x01010101u);  // L 179, w 1
}

TEST(MaskBlend, AnyWidthGivesTheSameColumns) {
  QImage mask(304, 5, QImage::Format_Grayscale8);
  // At progress 40 the level is 255 - 102 = 153. Steps of 5 in the mask therefore hit bytes with
  // no weight, with a partial one and, from 217 up, with the full one.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 304; ++x) mask.scanLine(y)[x] = static_cast<uint8_t>((x * 5 + y * 40) & 0xFF);
  TBitmap32 image(301, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 301; ++x) image.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 997 + y));
  TBitmap32 d300(300, 5), d301(301, 5);
  d300.Clear(0xFF102030u);
  d301.Clear(0xFF102030u);
  MaskBlend::MaskTransition(d300, image, 300, 5, 40, &mask);
  MaskBlend::MaskTransition(d301, image, 301, 5, 40, &mask);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(d300.Pixel(x, y), d301.Pixel(x, y)) << x << "," << y;
}

TEST(MaskBlend, NoMaskOrSmallerMask) {
  TBitmap32 display(8, 4), image(8, 4);
  display.Clear(0xFF000000u);
  image.Clear(0xFFFFFFFFu);
  MaskBlend::MaskTransition(display, image, 8, 4, 50, nullptr);
  EXPECT_EQ(display.Pixel(3, 2), 0xFF000000u);
  // The pixels are left unset because a mask that is not Grayscale8 must be refused before any of
  // them matters.
  const QImage wrongFormat(8, 4, QImage::Format_ARGB32);
  MaskBlend::MaskTransition(display, image, 8, 4, 50, &wrongFormat);
  EXPECT_EQ(display.Pixel(3, 2), 0xFF000000u);
  // A 4 x 2 white mask: its pixels turn, those beyond it read M = 0 and stay.
  const QImage small = MaskOf(4, 2, 255);
  MaskBlend::MaskTransition(display, image, 8, 4, 50, &small);
  EXPECT_EQ(display.Pixel(3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(display.Pixel(4, 1), 0xFF000000u);
  EXPECT_EQ(display.Pixel(0, 2), 0xFF000000u);
}

TEST(MaskBlend, BlendRectUsesTheMaskOriginAndLeavesTheRestAlone) {
  TBitmap32 dst(6, 3), n(6, 3);
  dst.Clear(0xFF000000u);
  n.Clear(0xFFFFFFFFu);
  QImage mask(4, 4, QImage::Format_Grayscale8);
  mask.fill(0);
  mask.scanLine(1)[2] = 255;  // read at rect pixel (1, 0) with origin (1, 1)
  MaskBlend::TMaskView view = MaskBlend::MaskViewOf(mask);
  // The destination is also passed as the old picture, so the blend runs in place. Bitmap pixel
  // (2, 0) is rect pixel (1, 0), and adding the origin (1, 1) leads to mask byte (2, 1), the one
  // set above.
  MaskBlend::BlendRect(dst.Bits(), 6, n.Bits(), 6, dst.Bits(), 6, view, 0, 64, TRect(1, 0, 4, 2), TPoint(1, 1));
  EXPECT_EQ(dst.Pixel(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(dst.Pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(dst.Pixel(5, 2), 0xFF000000u);
}

}  // namespace MaskBlendTests
