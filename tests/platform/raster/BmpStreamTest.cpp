// 32-bit BMP pictures inside containers: both row orders, and headers that must not be believed.
#include <gtest/gtest.h>

#include <QBuffer>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

namespace {

// Builds a small picture, encodes it to 32-bit BMP bytes and decodes it back, in memory and
// through a device. The rejection test patches header fields of a good encoding and expects the
// decoder to return false and leave its target untouched. All tests draw on one static picture
// whose green encodes the position and whose blue is never zero, so pixel (2, 1) is 0x80001203.
const TBitmap32& BmpStreamPicture() {
  static TBitmap32 B(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) B.ScanLine(y)[x] = 0x80000000u | uint32_t(y * 16 + x) << 8 | uint32_t(x + 1);
  return B;
}

void BmpStreamPutLong(QByteArray& B, int32_t At, uint32_t V) {
  for (int32_t i = 0; i < 4; ++i) B[At + i] = char((V >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(BmpStream, HeaderAndRowsAsWritten) {
  const TBitmap32& P = BmpStreamPicture();
  for (bool TopDown : {true, false}) {
    const QByteArray B = EncodeBmp32(P, TopDown);
    ASSERT_EQ(B.size(), 54 + 3 * 2 * 4);
    EXPECT_EQ(B.left(2), QByteArray("BM"));
    // The height is stored little-endian, and its sign carries the row order: negative means
    // top-down.
    EXPECT_EQ(int32_t(uint8_t(B[22]) | uint8_t(B[23]) << 8 | uint8_t(B[24]) << 16 | uint8_t(B[25]) << 24),
              TopDown ? -2 : 2);
    // The first stored row is the top row for top-down pictures, the bottom row otherwise; pixels
    // are blue, green, red, alpha.
    const int32_t FirstRow = TopDown ? 0 : 1;
    EXPECT_EQ(uint8_t(B[54]), 1);
    // Green is 0 for row 0 and 16 for row 1, so this byte tells which row was stored first.
    EXPECT_EQ(uint8_t(B[55]), uint8_t(FirstRow * 16));
    EXPECT_EQ(uint8_t(B[57]), 0x80);
    TBitmap32 Back;
    ASSERT_TRUE(DecodeBmp32(B, Back));
    ASSERT_EQ(Back.Width(), 3);
    ASSERT_EQ(Back.Height(), 2);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(Back.Pixel(x, y), P.Pixel(x, y));
  }
}

TEST(BmpStream, DeviceRoundTrip) {
  QBuffer Buf;
  Buf.open(QIODevice::ReadWrite);
  ASSERT_TRUE(WriteBmp32(&Buf, BmpStreamPicture(), false));
  // Writing leaves the position behind the picture, so reading needs it back at the start.
  Buf.seek(0);
  TBitmap32 Back;
  ASSERT_TRUE(ReadBmp32(&Buf, Back));
  EXPECT_EQ(Back.Pixel(2, 1), BmpStreamPicture().Pixel(2, 1));
}

TEST(BmpStream, CraftedHeadersLeaveThePictureAsItWas) {
  const QByteArray Good = EncodeBmp32(BmpStreamPicture(), true);
  struct {
    const char* What;
    int32_t At;
    // Each value overwrites four bytes, which at 26 covers two 16-bit fields: 2 | 32u << 16 sets
    // two planes and keeps the depth at 32.
    uint32_t Value;
  } Cases[] = {
      {"huge width", 18, 100000},         {"huge height", 22, 100000},     {"zero width", 18, 0},
      {"zero height", 22, 0},             {"24 bits", 28, 24 | 1u << 16},  {"compressed", 30, 3},
      {"two planes", 26, 2 | 32u << 16},  {"rows past the end", 22, 16384}, {"offset past the end", 10, 1000},
      {"negative huge height", 22, uint32_t(-100000)},
  };
  for (const auto& C : Cases) {
    QByteArray B = Good;
    BmpStreamPutLong(B, C.At, C.Value);
    TBitmap32 Target(1, 1);
    Target.ScanLine(0)[0] = 0x12345678u;
    EXPECT_FALSE(DecodeBmp32(B, Target)) << C.What;
    EXPECT_EQ(Target.Width(), 1) << C.What;
    EXPECT_EQ(Target.Pixel(0, 0), 0x12345678u) << C.What;
  }
  TBitmap32 Target(1, 1);
  // 60 of the 78 bytes leave only 6 of the 24 pixel bytes.
  EXPECT_FALSE(DecodeBmp32(Good.left(60), Target));
  EXPECT_FALSE(DecodeBmp32(QByteArray(), Target));
  EXPECT_FALSE(DecodeBmp32(EncodeBmp32(TBitmap32(), true), Target));
}
