// The picture stand-ins: TPicture and the two image widgets.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/raster/Picture.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

// The picture drawn over a blue background.
QImage DrawnOverBlue(const TPicture& picture) {
  QImage target(picture.Width(), picture.Height(), QImage::Format_ARGB32);
  // An opaque blue backdrop makes the results easy to tell apart: blue in the output means the
  // picture let it through.
  target.fill(0xFF0000FF);
  QPainter p(&target);
  picture.Draw(p, 0, 0);
  // Painting has to end before the image is handed back, since a painter must not stay active on
  // an image that is returned.
  p.end();
  return target;
}

}  // namespace

TEST(Picture, ImagesWithAlphaDrawWithItAndOthersKeyOutTheBottomLeftColourWhenTransparent) {
  QImage rgb(2, 2, QImage::Format_BGR888);
  rgb.setPixel(0, 0, qRgb(255, 0, 0));
  rgb.setPixel(1, 0, qRgb(0, 255, 0));
  rgb.setPixel(0, 1, qRgb(255, 255, 255));  // bottom left: the key
  rgb.setPixel(1, 1, qRgb(255, 255, 255));
  TPicture picture(rgb);
  EXPECT_FALSE(picture.Empty());
  EXPECT_EQ(picture.Width(), 2);
  QImage drawn = DrawnOverBlue(picture);
  EXPECT_EQ(drawn.pixel(1, 1), 0xFFFFFFFFu) << "not transparent: opaque";
  picture.SetTransparent(true);
  drawn = DrawnOverBlue(picture);
  // Both white pixels match the bottom left key and vanish, wherever they lie, while red at (0, 0)
  // stays.
  EXPECT_EQ(drawn.pixel(0, 1), 0xFF0000FFu);
  EXPECT_EQ(drawn.pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(drawn.pixel(0, 0), 0xFFFF0000u);

  QImage argb(2, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, 0x00FFFFFF);
  argb.setPixel(1, 0, 0xFFFFFFFF);
  TPicture withAlpha(argb);
  // With the key rule in force, the bottom left pixel's white would also remove the opaque white
  // at (1, 0), which has to stay.
  withAlpha.SetTransparent(true);  // alpha rules, not the key
  drawn = DrawnOverBlue(withAlpha);
  EXPECT_EQ(drawn.pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(drawn.pixel(1, 0), 0xFFFFFFFFu);

  TPicture copy;
  // Assign carries the transparent flag along with the image, so the copy keys out white too.
  copy.Assign(picture);
  EXPECT_TRUE(copy.Transparent());
  EXPECT_EQ(DrawnOverBlue(copy).pixel(1, 1), 0xFF0000FFu);
  copy.Clear();
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(copy.Width(), 0);
}

TEST(Picture, StretchDrawFillsTheRectangle) {
  QImage red(1, 1, QImage::Format_RGB32);
  red.fill(0xFFFF0000);
  TPicture picture(red);
  QImage target(4, 4, QImage::Format_ARGB32);
  target.fill(0);
  QPainter p(&target);
  // Right and bottom are exclusive: the single red pixel is stretched over columns 1 to 2 and rows
  // 1 to 3, which leaves (3, 1) untouched.
  picture.StretchDraw(p, TRect(1, 1, 3, 4));
  picture.StretchDraw(p, TRect(3, 3, 1, 1));  // inverted: nothing
  p.end();
  EXPECT_EQ(target.pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(target.pixel(2, 3), 0xFFFF0000u);
  EXPECT_EQ(target.pixel(0, 0), 0u);
  EXPECT_EQ(target.pixel(3, 1), 0u);
}

TEST(Picture, ImageWidgetsShowTheirPictures) {
  TImage image;
  image.resize(2, 2);
  QImage green(2, 2, QImage::Format_RGB32);
  green.fill(0xFF00FF00);
  image.SetPicture(TPicture(green));
  // grab renders the widget into a pixmap without showing it on screen.
  EXPECT_EQ(image.grab().toImage().pixel(1, 1), 0xFF00FF00u);
  TImage32 image32;
  image32.resize(2, 2);
  image32.Bitmap().SetSize(2, 2);
  image32.Bitmap().Clear(0x000000FF);  // opaque draw mode: the colour without its alpha
  EXPECT_EQ(image32.grab().toImage().pixel(0, 0), 0xFF0000FFu);
}
