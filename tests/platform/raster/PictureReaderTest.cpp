// The shared picture-reader set-up, TBitmap32::LoadFromFile and TIEBitmap.
#include <gtest/gtest.h>


#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/IEBitmap.h"
#include "platform/raster/PictureReader.h"
#include "support/TestSupport.h"

namespace {

// A 3 x 2 bitmap whose pixels name their position: 0xFF0000yx.
void Numbered(TBitmap32& b) {
  b.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.SetPixel(x, y, 0xFF000000u | static_cast<TColor32>(y << 4 | x));
}

}  // namespace

// Qt keeps this limit per process and in megabytes. Nothing here sets it, so the value has to be
// in place before the test runs.
TEST(PictureReader, StartUpRaisesTheDecodeLimit) { EXPECT_EQ(QImageReader::allocationLimit(), 512); }

TEST(PictureReader, DecodeLimitFromTheDeclaredSize) {
  struct Case {
    int w, h;
    bool fits;
  };
  // The sizes count four bytes a pixel: 16384 x 8192 x 4 is 536870912 bytes, exactly 512 MB. For
  // the last case the byte count exceeds a signed 64-bit integer, so a plain product could wrap
  // and seem to fit.
  const Case cases[] = {
      {1, 1, true},          {0, 10, false},          {10, -1, false},
      {16384, 8192, true},   // exactly 512 MB
      {16384, 8193, false},  // one row more
      {100000, 100000, false},
      {2147483647, 2147483647, false},  // no overflow of the product
  };
  for (const Case& c : cases) EXPECT_EQ(PictureDecodeFits(QSize(c.w, c.h)), c.fits) << c.w << " x " << c.h;
}

TEST(PictureReader, JpegSizeMustFitItsFile) {
  struct Case {
    int w, h;
    int64_t bytes;
    bool fits;
  };
  // The bound is inclusive: 262144 bytes allow 268435456 pixels, which is 16384 x 16384. A length
  // of 2^32 would become 0 if cut to 32 bits, and 0 bytes are refused, so that case shows the
  // length stays 64 bits wide.
  const Case cases[] = {
      {1024, 1, 1, true},                // exactly the bound
      {1025, 1, 1, false},               // one pixel more
      {16384, 16384, 262144, true},      // 1024 pixels a byte
      {16384, 16384, 262143, false},
      {29201, 25461, 658, false},        // a few hundred bytes declaring 743 megapixels
      {65000, 65000, 1 << 20, false},
      {65535, 65535, int64_t(1) << 32, true},
      {0, 10, 100, false},
      {10, 10, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JpegSizeFitsFile(QSize(c.w, c.h), c.bytes), c.fits) << c.w << " x " << c.h << " in " << c.bytes;
}

TEST(PictureReader, OrientationsMapOntoExifValuesAndTurnUpright) {
  // Each EXIF value, and where the stored picture's pixels land once turned upright.
  struct Case {
    QImageIOHandler::Transformations t;
    int exif;
    int w, h;
    TColor32 topLeft, topRight, bottomLeft;
  };
  // An untransformed picture reports 0, not the EXIF value 1. Taking Rotate90 as an example, the
  // stored bottom left pixel 0xFF000010 lands at the top left and the stored top left one at the
  // top right. Three corners are enough to tell all eight orientations apart.
  const Case cases[] = {
      {QImageIOHandler::TransformationNone, 0, 3, 2, 0xFF000000, 0xFF000002, 0xFF000010},
      {QImageIOHandler::TransformationMirror, 2, 3, 2, 0xFF000002, 0xFF000000, 0xFF000012},
      {QImageIOHandler::TransformationRotate180, 3, 3, 2, 0xFF000012, 0xFF000010, 0xFF000002},
      {QImageIOHandler::TransformationFlip, 4, 3, 2, 0xFF000010, 0xFF000012, 0xFF000000},
      {QImageIOHandler::TransformationFlipAndRotate90, 5, 2, 3, 0xFF000000, 0xFF000010, 0xFF000002},  // transpose
      {QImageIOHandler::TransformationRotate90, 6, 2, 3, 0xFF000010, 0xFF000000, 0xFF000012},
      {QImageIOHandler::TransformationMirrorAndRotate90, 7, 2, 3, 0xFF000012, 0xFF000002, 0xFF000010},
      {QImageIOHandler::TransformationRotate270, 8, 2, 3, 0xFF000002, 0xFF000012, 0xFF000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExifOrientationOf(c.t), c.exif);
    TBitmap32 b;
    Numbered(b);
    ApplyPictureTransformation(b, c.t);
    // The size is asserted first because the corner reads below use the expected width and height
    // as coordinates; a quarter turn makes 3 x 2 into 2 x 3.
    ASSERT_EQ(b.Width(), c.w) << c.exif;
    ASSERT_EQ(b.Height(), c.h) << c.exif;
    EXPECT_EQ(b.Pixel(0, 0), c.topLeft) << c.exif;
    EXPECT_EQ(b.Pixel(c.w - 1, 0), c.topRight) << c.exif;
    EXPECT_EQ(b.Pixel(0, c.h - 1), c.bottomLeft) << c.exif;
  }
}

TEST(PictureReader, BitmapLoadFromFileFindsTheFormatByContent) {
  const QString dir = MakeTestDir(QStringLiteral("loadfromfile"));
  QImage picture(4, 3, QImage::Format_ARGB32);
  picture.fill(0x80102030);
  picture.setPixel(1, 1, 0x00FFEEDD);  // a colour under alpha 0 survives
  // PNG data goes under an extension that names no picture format, so only the content can lead to
  // the right decoder.
  ASSERT_TRUE(WriteTestFile(dir + "mask.mask", EncodedPicture(picture, "png", 100)));

  TBitmap32 b;
  b.LoadFromFile(dir + "mask.mask");
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 3);
  EXPECT_EQ(b.Pixel(0, 0), 0x80102030u);
  EXPECT_EQ(b.Pixel(1, 1), 0x00FFEEDDu);

  QImage opaque(2, 2, QImage::Format_RGB888);
  opaque.fill(qRgb(0, 0, 255));
  ASSERT_TRUE(WriteTestFile(dir + "opaque.bmp", EncodedPicture(opaque, "bmp", 100)));
  b.LoadFromFile(dir + "opaque.bmp");
  EXPECT_EQ(b.Pixel(1, 1), 0xFF0000FFu) << "a picture without alpha is opaque";
}

TEST(PictureReader, BitmapLoadFromFileRaisesAndKeepsThePicture) {
  const QString dir = MakeTestDir(QStringLiteral("loadfromfile-bad"));
  ASSERT_TRUE(WriteTestFile(dir + "text.png", QByteArray("no picture at all")));
  TBitmap32 b;
  Numbered(b);
  // One name exists but holds plain text, the other has no file behind it. The same bitmap goes
  // through both loads, so it must survive the first failure and the second.
  for (const QString& name : {dir + "text.png", dir + "missing.png"}) {
    try {
      b.LoadFromFile(name);
      // Reached only when the load returns normally. An exception of another type passes the
      // handler below and fails the test through the framework.
      ADD_FAILURE() << "no exception for " << name.toStdString();
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().isEmpty());
    }
    ASSERT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Pixel(2, 1), 0xFF000012u);
  }
}

TEST(IEBitmap, AlphaChannelAppearsWithTheFirstValue) {
  TIEBitmap b(3, 2);
  // The colour format has no room for alpha, so alpha is held apart from it, and until it exists
  // every pixel reads as 255.
  EXPECT_EQ(b.VclBitmap().format(), QImage::Format_BGR888);
  EXPECT_EQ(b.VclBitmap().pixel(2, 1), 0xFF000000u) << "black";
  EXPECT_FALSE(b.HasAlphaChannel());
  EXPECT_EQ(b.GetAlpha(1, 1), 255);
  b.SetAlpha(1, 1, 7);
  EXPECT_TRUE(b.HasAlphaChannel());
  EXPECT_EQ(b.GetAlpha(1, 1), 7);
  // The new channel has to start at 255; starting at 0 would turn all the other pixels transparent
  // as soon as one value is set.
  EXPECT_EQ(b.GetAlpha(0, 0), 255);
  EXPECT_EQ(b.AlphaScanLine(1)[1], 7);
  b.Allocate(5, 5);
  EXPECT_FALSE(b.HasAlphaChannel()) << "a new size starts without alpha";
  // One zero dimension empties the whole bitmap, and the width then reads 0 as well.
  b.Allocate(0, 5);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
}
