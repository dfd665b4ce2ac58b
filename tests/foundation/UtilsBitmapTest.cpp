#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <limits>

#include "foundation/UtilsBitmap.h"
#include "foundation/ImageUtils.h"
#include "platform/base/Exceptions.h"
#include "platform/widgets/ImageWidgets.h"
#include "platform/widgets/SystemColors.h"

namespace {

uint32_t A(TColor32 c) { return c >> 24; }
uint32_t R(TColor32 c) { return (c >> 16) & 0xFF; }

// A bitmap whose pixels name their position.
void Numbered(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u | static_cast<TColor32>(y << 12 | x));
}

}  // namespace

TEST(UtilsBitmapResize, EdgeCases) {
  struct Case {
    int w, h, toW, toH;
    bool fit;
    int expectW, expectH;
    const char* what;
  };
  const Case cases[] = {
      {640, 480, 320, 320, true, 320, 240, "fit keeps the aspect"},
      {640, 480, 320, 320, false, 320, 320, "without fit, the box"},
      {1600, 900, 400, 400, true, 400, 224, "the rounded corners 88 and 312"},
      {30, 60, 40, 40, true, 20, 40, "a tall picture"},
      {5, 5, 0, 0, false, 0, 0, "to nothing"},
      {5, 5, -3, 4, false, 0, 0, "a negative size empties"},
  };
  for (const Case& c : cases) {
    TBitmap32 b(c.w, c.h);
    EXPECT_TRUE(ResizeBitmap32(&b, c.toW, c.toH, c.fit)) << c.what;
    EXPECT_EQ(b.Width(), c.expectW) << c.what;
    EXPECT_EQ(b.Height(), c.expectH) << c.what;
  }
  EXPECT_FALSE(ResizeBitmap32(nullptr, 10, 10, true));
  EXPECT_FALSE(ResizeBitmap32Fit(nullptr, 10, 10, true));
  TBitmap32 a, b;
  EXPECT_FALSE(ResizeBitmap32Into(nullptr, &b, 10, 10, false));
  EXPECT_FALSE(ResizeBitmap32Into(&a, nullptr, 10, 10, false));
}

TEST(UtilsBitmapResize, FitOfTheImageUtilityModuleUsesTheIntegerFit) {
  TBitmap32 b(1600, 900);
  EXPECT_TRUE(ResizeBitmap32Fit(&b, 400, 400, true));
  EXPECT_EQ(b.Width(), 400);
  EXPECT_EQ(b.Height(), 225);
}

TEST(UtilsBitmapResize, OwnSizeAndEqualFittedSizeLeavePixelsAlone) {
  TBitmap32 b;
  Numbered(b, 16, 9);
  int changes = 0;
  b.OnChange = [&](TBitmap32&) { ++changes; };
  EXPECT_TRUE(ResizeBitmap32(&b, 16, 9, false));
  EXPECT_TRUE(ResizeBitmap32(&b, 16, 9, true));
  EXPECT_TRUE(ResizeBitmap32Fit(&b, 16, 20, true));  // fits to 16 x 9 again
  EXPECT_EQ(changes, 0);
  TBitmap32 expected;
  Numbered(expected, 16, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(b.Pixel(x, y), expected.Pixel(x, y));
}

TEST(UtilsBitmapResize, HalfTransparentPictureSurvivesAResize) {
  // Uniform alpha 128, red 200, drawn in blend mode as every loaded picture is.
  struct Case {
    int w, h, toW, toH;
  };
  for (const Case& c : {Case{4, 4, 8, 8}, Case{8, 8, 3, 3}, Case{5, 7, 13, 2}}) {
    for (int round = 0; round < 2; ++round) {
      TBitmap32 b(c.w, c.h);
      b.Clear(0x80C81E28);
      b.SetDrawMode(dmBlend);
      b.SetCombineMode(round == 0 ? cmBlend : cmMerge);
      ASSERT_TRUE(ResizeBitmap32(&b, c.toW, c.toH, false));
      ASSERT_EQ(b.Width(), c.toW);
      for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
          ASSERT_NEAR(int(A(b.Pixel(x, y))), 128, 1) << x << "," << y;
          ASSERT_NEAR(int(R(b.Pixel(x, y))), 200, 1) << x << "," << y;
        }
      EXPECT_EQ(b.DrawMode(), dmBlend) << "the bitmap keeps its settings";
      EXPECT_EQ(b.CombineMode(), round == 0 ? cmBlend : cmMerge);
    }
  }
  // The same through the image-utility copy and into another bitmap.
  TBitmap32 b(4, 4), into(2, 2);
  b.Clear(0x80C81E28);
  b.SetDrawMode(dmBlend);
  ASSERT_TRUE(ResizeBitmap32Fit(&b, 8, 8, true));
  EXPECT_NEAR(int(A(b.Pixel(3, 3))), 128, 1);
  EXPECT_NEAR(int(R(b.Pixel(3, 3))), 200, 1);
  b.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  into.Clear(0xFFFFFFFF);  // a reused bitmap resizes as a fresh one does
  ASSERT_TRUE(ResizeBitmap32Into(&b, &into, 3, 3, false));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      ASSERT_NEAR(int(A(into.Pixel(x, y))), 128, 1);
      ASSERT_NEAR(int(R(into.Pixel(x, y))), 200, 1);
    }
  EXPECT_EQ(b.CombineMode(), cmBlend) << "the source's combine mode is restored";
}

TEST(UtilsBitmapResize, TransparentPixelsStayTransparent) {
  TBitmap32 b(8, 4);
  b.Clear(0x00000000);
  b.FillRect(4, 0, 8, 4, 0xFF00FF00);
  b.SetDrawMode(dmBlend);
  ASSERT_TRUE(ResizeBitmap32(&b, 16, 8, false));
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(A(b.Pixel(0, y)), 0u);
    EXPECT_EQ(A(b.Pixel(6, y)), 0u);
    EXPECT_EQ(b.Pixel(15, y), 0xFF00FF00u);
  }
}

TEST(UtilsBitmapResize, IntoCopiesAtEqualSizeAndTakesTheSourceResamplerClass) {
  TBitmap32 src, dst;
  Numbered(src, 6, 4);
  src.SetDrawMode(dmBlend);
  src.SetMasterAlpha(90);
  src.SetResampler(TResampler(TResamplerClass::TKernelResampler));
  src.Resampler().PixelAccessMode = pamWrap;
  ASSERT_TRUE(ResizeBitmap32Into(&src, &dst, 6, 4, true));
  EXPECT_EQ(dst.Pixel(5, 3), src.Pixel(5, 3));
  EXPECT_EQ(dst.MasterAlpha(), 90);
  EXPECT_EQ(dst.Resampler(), src.Resampler());
  ASSERT_TRUE(ResizeBitmap32Into(&src, &dst, 12, 8, false));
  EXPECT_EQ(dst.Width(), 12);
  EXPECT_EQ(dst.Resampler().Class, TResamplerClass::TKernelResampler);
  EXPECT_EQ(dst.Resampler().PixelAccessMode, pamSafe) << "a new resampler of that class";
  ASSERT_TRUE(ResizeBitmap32Into(&src, &src, 3, 2, false));  // into itself
  EXPECT_EQ(src.Width(), 3);
}

TEST(UtilsBitmapCrop, EdgeCases) {
  struct Case {
    TFloatRect fractions;
    TRect expected;  // the part kept, or the whole bitmap
    const char* what;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {TFloatRect(0, 0, 1, 1), TRect(0, 0, 400, 100), "the whole bitmap"},
      {TFloatRect(0.25f, 0, 0.75f, 1), TRect(100, 0, 300, 100), "columns 100 to 299"},
      {TFloatRect(-1, -0.5f, 0.5f, 2), TRect(0, 0, 200, 100), "fractions beyond 0..1 are clamped"},
      {TFloatRect(0.75f, 0, 0.25f, 1), TRect(0, 0, 400, 100), "inverted: unchanged"},
      {TFloatRect(0.5f, 0.5f, 0.5f, 0.6f), TRect(0, 0, 400, 100), "empty: unchanged"},
      {TFloatRect(nan, 0, 1, 1), TRect(0, 0, 400, 100), "not a number: unchanged"},
      {TFloatRect(0.00125f, 0, 1, 0.995f), TRect(0, 0, 400, 100), "fractions that round to the edges: nothing"},
      {TFloatRect(1 / 256.0f, 1 / 64.0f, 1, 1), TRect(2, 2, 400, 100), "1.5625 rounds to 2"},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    Numbered(b, 400, 100);
    b.SetPixel(150, 50, 0x00ABCDEF);  // colour under alpha 0
    b.SetPixel(151, 50, 0x7F123456);
    b.SetDrawMode(dmBlend);
    b.SetCombineMode(cmBlend);
    b.SetMasterAlpha(100);
    TBitmap32 original;
    original.Assign(b);
    CropBitmap32ByFractions(b, c.fractions);
    ASSERT_EQ(b.Width(), c.expected.Width()) << c.what;
    ASSERT_EQ(b.Height(), c.expected.Height()) << c.what;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        ASSERT_EQ(b.Pixel(x, y), original.Pixel(x + c.expected.Left, y + c.expected.Top)) << c.what;
    EXPECT_EQ(b.CombineMode(), cmBlend) << c.what;
    EXPECT_EQ(b.MasterAlpha(), 100) << c.what;
  }
}

TEST(UtilsBitmapConversion, EdgeCases) {
  // An RGB PNG without alpha arrives opaque.
  QImage rgb(3, 2, QImage::Format_RGB888);
  rgb.fill(QColor(10, 20, 30));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(rgb.save(&buffer, "PNG"));
  const QImage loaded = QImage::fromData(png, "PNG");
  TBitmap32 b;
  PngImageToBitmap32(loaded, b);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, y), 0xFF0A141Eu);
  // A PNG with alpha keeps it, colours under alpha 0 too; and back.
  QImage rgba(2, 1, QImage::Format_ARGB32);
  rgba.setPixel(0, 0, 0x00FF0000);
  rgba.setPixel(1, 0, 0x80102030);
  PngImageToBitmap32(rgba, b);
  EXPECT_EQ(b.Pixel(0, 0), 0x00FF0000u);
  EXPECT_EQ(b.Pixel(1, 0), 0x80102030u);
  QImage back;
  Bitmap32ToPngImage(b, back);
  EXPECT_TRUE(back.hasAlphaChannel());
  EXPECT_EQ(back.pixel(0, 0), 0x00FF0000u);
  // A bitmap without alpha gives colours at alpha 0; one with alpha brings it.
  BitmapToBitmap32(rgb, b);
  EXPECT_EQ(b.Pixel(2, 1), 0x000A141Eu);
  BitmapToBitmap32(rgba, b);
  EXPECT_EQ(b.Pixel(1, 0), 0x80102030u);
  // The top byte of a 32-bit bitmap becomes the PNG's alpha.
  QImage bmp32(1, 1, QImage::Format_ARGB32);
  bmp32.setPixel(0, 0, 0x40FFFFFF);
  QImage pngOut;
  BitmapToPngImage(bmp32, pngOut);
  EXPECT_EQ(qAlpha(pngOut.pixel(0, 0)), 0x40);
}

TEST(UtilsBitmapConversion, CopyBitmapToBitmap32CopiesAlphaWithOneNotification) {
  QImage bmp(3, 3, QImage::Format_ARGB32);
  bmp.fill(0x11223344);
  TBitmap32 b;
  int changes = 0;
  b.OnChange = [&](TBitmap32&) { ++changes; };
  b.SetSize(3, 3);
  changes = 0;
  CopyBitmapToBitmap32(bmp, b);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b.Pixel(2, 2), 0x11223344u);
  QImage wider(4, 1, QImage::Format_RGB32);
  wider.fill(0xFF445566);
  changes = 0;
  CopyBitmapToBitmap32(wider, b);
  EXPECT_EQ(changes, 1) << "a new size too gives one notification";
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Pixel(3, 0), 0xFF445566u);
}

TEST(UtilsBitmapConversion, FixPackedBitmapRows) {
  // A 5 x 3 24-bit picture filled tightly packed: row i at 15 * i bytes.
  QImage img(5, 3, QImage::Format_BGR888);
  img.fill(0);
  uchar* bits = img.bits();
  for (int i = 0; i < 45; ++i) bits[i] = static_cast<uchar>(i + 1);
  FixPackedBitmapRows(img);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 15; ++i) ASSERT_EQ(img.constScanLine(y)[i], y * 15 + i + 1) << y << "," << i;
  // Untouched: 32-bit pictures and widths that are a multiple of 4.
  QImage argb(5, 3, QImage::Format_ARGB32);
  argb.fill(0x01020304);
  const QImage argbBefore = argb.copy();
  FixPackedBitmapRows(argb);
  EXPECT_EQ(argb, argbBefore);
  QImage four(4, 3, QImage::Format_BGR888);
  for (int i = 0; i < 36; ++i) four.bits()[i] = static_cast<uchar>(i);
  const QImage fourBefore = four.copy();
  FixPackedBitmapRows(four);
  EXPECT_EQ(four, fourBefore);
}

TEST(UtilsBitmapConversion, ColourTriplesAndGreyPalette) {
  EXPECT_EQ(ColorToRGBTriple(0x00112233), (TRGBTriple{0x11, 0x22, 0x33}));
  const TColor window = ColorToRGB(clWindow);
  EXPECT_EQ(ColorToRGBTriple(clWindow), (TRGBTriple{static_cast<uint8_t>(window >> 16),
                                                    static_cast<uint8_t>(window >> 8), static_cast<uint8_t>(window)}));
  const QList<QRgb>& palette = GetGrayPalette();
  ASSERT_EQ(palette.size(), 256);
  EXPECT_EQ(palette[0], qRgb(0, 0, 0));
  EXPECT_EQ(palette[200], qRgb(200, 200, 200));
  EXPECT_EQ(&GetGrayPalette(), &palette);
}

TEST(UtilsBitmapScale, ScaleImageAndResizeGraphic) {
  TImage image;
  image.resize(50, 20);
  QImage picture(100, 40, QImage::Format_RGB32);
  picture.fill(0xFF336699);
  image.Picture().SetGraphic(picture);
  ScaleImage(&image, 1.0, true);
  EXPECT_EQ(image.Picture().Width(), 100);
  EXPECT_EQ(image.width(), 50);
  for (double bad : {0.0, -1.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    ScaleImage(&image, bad, true);
    EXPECT_EQ(image.Picture().Width(), 100);
    EXPECT_EQ(image.width(), 50);
  }
  ScaleImage(&image, 1.5, true);
  EXPECT_EQ(image.Picture().Width(), 150);
  EXPECT_EQ(image.Picture().Height(), 60);
  EXPECT_EQ(image.width(), 75);
  EXPECT_EQ(image.height(), 30);
  EXPECT_EQ(image.Picture().Graphic().format(), QImage::Format_RGB32) << "written back in its own format";
  EXPECT_EQ(image.Picture().Graphic().pixel(149, 59), 0xFF336699u);
  ScaleImage(&image, 0.5, false);
  EXPECT_EQ(image.Picture().Width(), 75);
  EXPECT_EQ(image.width(), 75);

  QImage png(10, 10, QImage::Format_ARGB32);
  png.fill(0x80FF0000);
  ResizeGraphic(png, 25, 4);
  EXPECT_EQ(png.size(), QSize(25, 4));
  EXPECT_EQ(png.pixel(12, 2), 0x80FF0000u) << "alpha kept, colour not darkened";
  QImage bgr(10, 10, QImage::Format_BGR888);
  bgr.fill(QColor(1, 2, 3));
  ResizeGraphic(bgr, 3, 3);
  EXPECT_EQ(bgr.format(), QImage::Format_BGR888);
  EXPECT_EQ(bgr.pixel(1, 1), qRgb(1, 2, 3));
  EXPECT_THROW(ScaleImage(&image, 1e12, false), Exception);
}

TEST(UtilsBitmapScale, ScaleImage32ResizesTheControlToTheBitmap) {
  TImage32 image;
  image.resize(10, 10);
  image.Bitmap().SetSize(100, 40);
  ScaleImage32(&image, 1.5, true);
  EXPECT_EQ(image.Bitmap().Width(), 150);
  EXPECT_EQ(image.Bitmap().Height(), 60);
  EXPECT_EQ(image.width(), 150);
  EXPECT_EQ(image.height(), 60);
  ScaleImage32(&image, -2, true);
  EXPECT_EQ(image.Bitmap().Width(), 150);
}

TEST(UtilsBitmapText, MeasureTextBounds) {
  TFont font;
  font.setFamily(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(20);
  TBitmap32 probe;
  probe.SetFont(font);
  // An underscore draws only in the lower half; its right edge is still found.
  const TRect underscore = MeasureTextBounds(font, 0xFF000000, QStringLiteral("_"), 1);
  EXPECT_GE(underscore.Left, 0);
  EXPECT_GT(underscore.Right, 4) << "the width of the drawn columns";
  EXPECT_EQ(underscore.Top, 0);
  EXPECT_EQ(underscore.Bottom, probe.TextHeight(QStringLiteral("_")));
  // The columns found are exactly those a full scan finds.
  const QString text = QStringLiteral("Tj_");
  const TRect r = MeasureTextBounds(font, 0xFF000000, text, 0);
  const int sw = static_cast<int>(std::nearbyint(1.5 * probe.TextWidth(text)));
  const int sh = static_cast<int>(std::nearbyint(1.5 * probe.TextHeight(text)));
  TBitmap32 scratch(sw, sh);
  scratch.SetFont(font);
  scratch.RenderText(0, 0, text, 0, 0xFF000000);
  int left = sw, right = 0;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      if (scratch.Pixel(x, y) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_EQ(r.Left, left);
  EXPECT_EQ(r.Right, right - left);
  // Blanks draw nothing: (scratch width, 0, -scratch width, text height).
  const QString blanks = QStringLiteral("   ");
  const int bw = static_cast<int>(std::nearbyint(1.5 * probe.TextWidth(blanks)));
  ASSERT_GT(bw, 0);
  EXPECT_EQ(MeasureTextBounds(font, 0xFF000000, blanks, 1), TRect(bw, 0, -bw, probe.TextHeight(blanks)));
}

TEST(UtilsBitmapWindow, CaptureAndPixelOfAWidget) {
  QWidget w;
  w.resize(20, 10);
  QPalette p = w.palette();
  p.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
  w.setPalette(p);
  w.setAutoFillBackground(true);
  QImage shot;
  EXPECT_EQ(CaptureWindowToBitmap(nullptr, shot), 0);
  EXPECT_TRUE(shot.isNull());
  EXPECT_EQ(CaptureWindowToBitmap(&w, shot), 1);
  EXPECT_EQ(shot.size(), QSize(20, 10));
  EXPECT_EQ(GetWindowPixel(&w, 5, 5), 0x00563412u);
  EXPECT_EQ(GetWindowPixel(&w, 20, 5), 0xFFFFFFFFu);
  EXPECT_EQ(GetWindowPixel(&w, -1, 0), 0xFFFFFFFFu);
}
