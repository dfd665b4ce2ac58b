// Scaling the pictures of skinned buttons and panels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/ControlPictures.h"
#include "controls/ImageButton.h"
#include "controls/ImagePanel.h"

namespace {

// The format matters to the callers: RGB32 makes a picture without an alpha channel, ARGB32 one
// with it.
TPicture Picture(int W, int H, QRgb Color, QImage::Format Format = QImage::Format_ARGB32) {
  QImage image(W, H, Format);
  image.fill(Color);
  return TPicture(image);
}

// A button of 50 x 20 with every picture 100 x 40 (the icon 10 x 10) and the second disabled picture
// empty.
void FillButton(TImageButton& Button) {
  // The control is deliberately not the size of its pictures, so a test can tell which of the two
  // a new size was taken from.
  Button.resize(50, 20);
  Button.SetNormalImage(Picture(100, 40, 0xFFFF0000));
  Button.SetDownImage(Picture(100, 40, 0xFF00FF00));
  Button.SetMoveImage(Picture(100, 40, 0xFF0000FF));
  Button.SetDisabledImage(Picture(100, 40, 0x80FF0000));
  Button.SetNormalImage2(Picture(100, 40, 0xFFFF0000, QImage::Format_RGB32));
  Button.SetDownImage2(Picture(100, 40, 0xFFFF0000));
  Button.SetMoveImage2(Picture(100, 40, 0xFFFF0000));
  Button.SetBackgroundImage(Picture(100, 40, 0xFF000000));
  Button.SetIconRigth(Picture(10, 10, 0xFFFFFFFF));
}

QSize SizeOf(const TPicture& P) { return QSize(P.Width(), P.Height()); }

}  // namespace

TEST(ScaleImageButton, FactorOneAndUnusableFactorsChangeNothing) {
  for (double factor :
       {1.0, 0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    TImageButton button;
    FillButton(button);
    // Fitting is asked for, yet the control stays 50 x 20 and does not take the picture's 100 x
    // 40: an unusable factor ends the call before that step too. NaN needs care, as each ordered
    // comparison with it is false.
    ScaleImageButton(&button, factor, true);
    EXPECT_EQ(button.size(), QSize(50, 20)) << factor;
    EXPECT_EQ(SizeOf(button.NormalImage()), QSize(100, 40)) << factor;
    EXPECT_EQ(SizeOf(button.IconRigth()), QSize(10, 10)) << factor;
  }
  // A null button is accepted; getting past this call is the whole check.
  ScaleImageButton(nullptr, 2, true);
}

TEST(ScaleImageButton, ScalesNinePicturesAndFitsTheControl) {
  TImageButton button;
  FillButton(button);
  // 100 x 40 becomes 150 x 60 and the icon 15 x 15. The background picture is not scaled, and an
  // empty picture stays empty.
  ScaleImageButton(&button, 1.5, false);
  for (const TPicture* p : {&button.NormalImage(), &button.DownImage(), &button.MoveImage(), &button.DisabledImage(),
                            &button.NormalImage2(), &button.DownImage2(), &button.MoveImage2()})
    EXPECT_EQ(SizeOf(*p), QSize(150, 60));
  EXPECT_TRUE(button.DisabledImage2().Empty());
  EXPECT_EQ(SizeOf(button.IconRigth()), QSize(15, 15));
  EXPECT_EQ(SizeOf(button.BackgroundImage()), QSize(100, 40));
  EXPECT_EQ(button.size(), QSize(50, 20)) << "not asked to fit";
  // Alpha stays where the picture has it; an opaque picture stays opaque; the transparency mark stays.
  EXPECT_EQ(qAlpha(button.DisabledImage().Graphic().pixel(75, 30)), 0x80);
  // The colour under the half-transparent alpha must come through at full strength, not darkened
  // by the scaling.
  EXPECT_EQ(button.DisabledImage().Graphic().pixel(75, 30) & 0xFFFFFF, 0xFF0000u);
  EXPECT_FALSE(button.NormalImage2().Graphic().hasAlphaChannel());
  // The last pixel of the 150 x 60 picture: the edge must not fade into anything outside it.
  EXPECT_EQ(button.NormalImage2().Graphic().pixel(149, 59), 0xFFFF0000u);
  EXPECT_TRUE(button.NormalImage().Transparent());
  EXPECT_FALSE(button.IconRigth().Transparent());

  // Scaling builds on the pictures as they now are: 150 x 60 doubled is 300 x 120. The control
  // takes that size, not twice its own 50 x 20.
  ScaleImageButton(&button, 2, true);
  EXPECT_EQ(button.size(), QSize(300, 120)) << "the size of the normal picture";

  // Without a normal picture the control's own size times the factor, rounded half to even.
  TImageButton bare;
  bare.resize(33, 21);
  // 33 x 1.5 = 49.5 goes to 50 and 21 x 1.5 = 31.5 to 32, each the even neighbour.
  ScaleImageButton(&bare, 1.5, true);
  EXPECT_EQ(bare.size(), QSize(50, 32));
}

TEST(ResizeImageButtonPictures, SetsTheEightStatePicturesOnly) {
  TImageButton button;
  FillButton(button);
  // The numbers are a target size, not a factor, and the proportions are not kept: 100 x 40
  // becomes 30 x 20. The control itself is not resized.
  ResizeImageButtonPictures(&button, 30, 20);
  for (const TPicture* p : {&button.NormalImage(), &button.DownImage(), &button.MoveImage(), &button.DisabledImage(),
                            &button.NormalImage2(), &button.DownImage2(), &button.MoveImage2()})
    EXPECT_EQ(SizeOf(*p), QSize(30, 20));
  EXPECT_TRUE(button.DisabledImage2().Empty());
  EXPECT_EQ(SizeOf(button.BackgroundImage()), QSize(100, 40));
  EXPECT_EQ(SizeOf(button.IconRigth()), QSize(10, 10));
  EXPECT_EQ(button.size(), QSize(50, 20));
  // A width of zero is refused as a whole, so the pictures keep the 30 x 20 from the call before.
  ResizeImageButtonPictures(&button, 0, 20);
  EXPECT_EQ(SizeOf(button.NormalImage()), QSize(30, 20));
}

TEST(ScaleImagePanel, ScalesTheThreePicturesOnly) {
  TImagePanel panel;
  panel.resize(200, 30);
  panel.SetBackgroundL(Picture(100, 40, 0xFFFF0000));
  panel.SetBackgroundC(Picture(10, 40, 0xFF00FF00));
  ScaleImagePanel(&panel, 1.0);
  EXPECT_EQ(SizeOf(panel.BackgroundL()), QSize(100, 40));
  // Each picture is scaled from its own size, so the narrow centre goes from 10 x 40 to 15 x 60.
  // The right picture was never set and stays empty, and the panel keeps its size.
  ScaleImagePanel(&panel, 1.5);
  EXPECT_EQ(SizeOf(panel.BackgroundL()), QSize(150, 60));
  EXPECT_EQ(SizeOf(panel.BackgroundC()), QSize(15, 60));
  EXPECT_TRUE(panel.BackgroundR().Empty());
  EXPECT_EQ(panel.size(), QSize(200, 30));
}
