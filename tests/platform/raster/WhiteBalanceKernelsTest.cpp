// The automatic white balance: its table pass against the one-pixel rule on every instruction set,
// and what the balance does to neutral and tinted pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/raster/ImageWhiteBalance.h"
#include "support/PixelTestSupport.h"
#include "support/SimdTargets.h"

namespace {

// Gains that differ per channel, so every table is a different curve.
TWhiteBalanceTables WbTestTables() {
  TWhiteBalanceTables t;
  for (int v = 0; v < 256; ++v) {
    t.R[v] = static_cast<uint32_t>(std::min(255, v * 3 / 2)) << 16;
    t.G[v] = static_cast<uint32_t>(255 - v) << 8;
    t.B[v] = static_cast<uint32_t>(v / 2);
  }
  return t;
}

}  // namespace

TEST(WhiteBalanceKernels, RowsOfEveryLengthGiveTheRule) {
  const TWhiteBalanceTables tables = WbTestTables();
  ForEachSimdTarget([&] {
    for (int len : {1, 3, 7, 15, 17, 1921})
      for (int start : {0, 1, 3}) {
        TBitmap32 source;
        FillRandom(source, len + start, 1, static_cast<uint32_t>(len * 7 + start));
        std::vector<TColor32> row(source.Bits(), source.Bits() + len + start);
        WhiteBalanceKernels::ApplyRow(tables, row.data() + start, len);
        for (int i = 0; i < len + start; ++i) {
          const TColor32 want = i < start ? source.Bits()[i] : WhiteBalanceKernels::ApplyPixel(source.Bits()[i], tables);
          ASSERT_EQ(row[i], want) << "length " << len << " start " << start << " at " << i;
        }
      }
  });
}

TEST(WhiteBalance, NeutralPicturesStayAndACastOnTheBrightestIsRemoved) {
  // A grey ramp with varied alpha: all gains 1, every byte kept.
  TBitmap32 ramp(256, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) ramp.SetPixel(x, y, Argb(static_cast<uint32_t>(x ^ (y * 60)) & 0xFF, x, x, x));
  const std::vector<TColor32> before = Pixels(ramp);
  WhiteBalanceBitmap32(ramp);
  EXPECT_EQ(Pixels(ramp), before);

  // A dark grey picture whose brightest 2 % carry a blue cast: they become neutral, alpha kept.
  TBitmap32 cast(50, 100);
  cast.Clear(Argb(255, 60, 60, 60));
  for (int x = 0; x < 100; ++x) cast.SetPixel(x % 50, x / 50, Argb(128, 200, 200, 240));
  WhiteBalanceBitmap32(cast);
  const TColor32 bright = cast.Pixel(0, 0);
  EXPECT_EQ(bright >> 24, 128u);
  EXPECT_EQ((bright >> 16) & 0xFF, 213u);
  EXPECT_EQ((bright >> 8) & 0xFF, 213u);
  EXPECT_EQ(bright & 0xFF, 213u);
  // The darker pixels move by the same gains: red and green up, blue down.
  const TColor32 dark = cast.Pixel(10, 50);
  EXPECT_EQ((dark >> 16) & 0xFF, 64u);
  EXPECT_EQ(dark & 0xFF, 53u);

  TBitmap32 empty;
  WhiteBalanceBitmap32(empty);
  EXPECT_TRUE(empty.Empty());
}
