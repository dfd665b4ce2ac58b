// The picture control of bitmaps: where its alignment and scale mode put the bitmap.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/widgets/ImageWidgets.h"

TEST(Image32, AlignmentAndScaleModesPlaceTheBitmap) {
  struct TRow {
    const char* Name;
    QSize Bitmap, Control;
    TScaleMode Mode;
    TBitmapAlign Align;
    // Position and size, not two corners: x, y, width, height in control pixels.
    QRectF Expected;
  };
  // Centring halves the space left over: (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40. The resize
  // mode takes the smaller factor of the two directions, so 40 x 20 in 100 x 100 grows by 2.5 to
  // 100 x 50. Half pixels are kept: (80 - 45) / 2 = 17.5. An empty bitmap gives an empty
  // rectangle.
  const TRow rows[] = {
      {"normal, top left", {40, 20}, {100, 100}, smNormal, baTopLeft, {0, 0, 40, 20}},
      {"normal, centred", {40, 20}, {100, 100}, smNormal, baCenter, {30, 40, 40, 20}},
      {"normal, larger than the control", {200, 100}, {100, 100}, smNormal, baCenter, {-50, 0, 200, 100}},
      {"stretch", {40, 20}, {100, 60}, smStretch, baCenter, {0, 0, 100, 60}},
      {"resize enlarges", {40, 20}, {100, 100}, smResize, baCenter, {0, 25, 100, 50}},
      {"resize shrinks", {400, 100}, {100, 100}, smResize, baTopLeft, {0, 0, 100, 25}},
      {"optimal never enlarges", {40, 20}, {100, 100}, smOptimal, baCenter, {30, 40, 40, 20}},
      {"optimal shrinks", {160, 90}, {80, 80}, smOptimal, baCenter, {0, 17.5, 80, 45}},
      {"empty bitmap", {0, 0}, {80, 80}, smResize, baCenter, {}},
  };
  for (const TRow& r : rows) {
    TImage32 image;
    image.resize(r.Control);
    image.Bitmap().SetSize(r.Bitmap.width(), r.Bitmap.height());
    image.SetScaleMode(r.Mode);
    image.SetBitmapAlign(r.Align);
    EXPECT_EQ(image.BitmapRect(), r.Expected) << r.Name;
  }
}

TEST(Image32, PaintsTheScaledBitmapOverItsColour) {
  TImage32 image;
  image.resize(100, 50);
  image.SetColor(0x000000FF);  // red, as a TColor
  image.Bitmap().SetSize(20, 20);
  image.Bitmap().Clear(0xFF00FF00u);
  // The height limits the factor to 50 / 20 = 2.5, so the bitmap covers columns 25 to 74 and the
  // control's colour shows on both sides.
  image.SetScaleMode(smResize);
  image.SetBitmapAlign(baCenter);
  // The conversion gives each pixel full alpha, as qRgb does, so the values compare directly.
  const QImage grabbed = image.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(grabbed.size(), QSize(100, 50));
  EXPECT_EQ(grabbed.pixel(50, 25), qRgb(0, 255, 0));  // the bitmap, 50 x 50 in the middle
  EXPECT_EQ(grabbed.pixel(27, 2), qRgb(0, 255, 0));
  EXPECT_EQ(grabbed.pixel(5, 25), qRgb(255, 0, 0));  // the colour beside it
  EXPECT_EQ(grabbed.pixel(95, 25), qRgb(255, 0, 0));
}
