// The three-picture panel.
#include <gtest/gtest.h>

#include "controls/ControlTestSupport.h"
#include "controls/ImagePanel.h"

namespace {

constexpr QRgb kLeft = 0xFFFF0000, kCenter = 0xFF00FF00, kRight = 0xFF0000FF;

struct TPanelFixture {
  THostWindow Host;
  TImagePanel* Panel = new TImagePanel(Host());
  TPanelFixture(int LeftWidth, int CenterWidth, int RightWidth, int PictureHeight) {
    Panel->setGeometry(0, 0, 100, 20);
    Panel->show();
    Panel->SetBackgroundL(SolidPicture(LeftWidth, PictureHeight, kLeft));
    Panel->SetBackgroundC(SolidPicture(CenterWidth, PictureHeight, kCenter));
    Panel->SetBackgroundR(SolidPicture(RightWidth, PictureHeight, kRight));
  }
};

}  // namespace

TEST(ImagePanel, ThreeLayoutsAndNotStretchCenterFirst) {
  TPanelFixture f(10, 20, 10, 10);
  // Caps at their size, vertically centred; the middle stretched between them at its own height.
  QImage img = Grab(f.Panel);
  EXPECT_EQ(PixelAt(img, 9, 5), kLeft);
  EXPECT_EQ(PixelAt(img, 9, 4), 0u);
  EXPECT_EQ(PixelAt(img, 10, 14), kCenter);
  EXPECT_EQ(PixelAt(img, 89, 10), kCenter);
  EXPECT_EQ(PixelAt(img, 90, 10), kRight);
  EXPECT_EQ(PixelAt(img, 50, 15), 0u);

  // Stretch: all three over the full height.
  f.Panel->SetStretch(true);
  img = Grab(f.Panel);
  EXPECT_EQ(PixelAt(img, 5, 0), kLeft);
  EXPECT_EQ(PixelAt(img, 5, 19), kLeft);
  EXPECT_EQ(PixelAt(img, 30, 19), kCenter);
  EXPECT_EQ(PixelAt(img, 95, 0), kRight);

  // NotStretchCenter wins over Stretch: the middle at its size in the centre (x 40 .. 59), the caps
  // stretched over the sides at their own height.
  f.Panel->SetNotStretchCenter(true);
  img = Grab(f.Panel);
  EXPECT_EQ(PixelAt(img, 39, 0), kLeft);
  EXPECT_EQ(PixelAt(img, 40, 0), kCenter);
  EXPECT_EQ(PixelAt(img, 59, 9), kCenter);
  EXPECT_EQ(PixelAt(img, 60, 0), kRight);
  EXPECT_EQ(PixelAt(img, 30, 10), 0u);
}

TEST(ImagePanel, NarrowerThanItsPiecesShowsNothingMirrored) {
  TPanelFixture f(10, 20, 10, 10);
  f.Panel->SetNotStretchCenter(true);
  f.Panel->resize(10, 20);  // the middle starts at (10 - 20) div 2 = -5
  QImage img = Grab(f.Panel);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(img, x, 0), kCenter) << x;

  f.Panel->SetNotStretchCenter(false);
  f.Panel->SetStretch(true);
  f.Panel->resize(15, 20);  // the middle's rectangle (10, 0, 5, 20) is inverted
  img = Grab(f.Panel);
  for (int x = 0; x < 15; ++x) EXPECT_NE(PixelAt(img, x, 0), kCenter) << x;

  TExposed<TImagePanel> bare;
  bare.resize(0, 0);
  bare.SetBackgroundC(SolidPicture(20, 10, kCenter));
  bare.SetNotStretchCenter(true);
  bare.PaintDirectly();
}

TEST(ImagePanel, PictureSettersDoNotRepaint) {
  TPanelFixture f(10, 20, 10, 10);
  TPaintCounter paints(f.Panel);
  ASSERT_TRUE(WaitPendingPaints(f.Panel));  // the first painting of the shown panel
  paints.Count = 0;
  f.Panel->SetBackgroundC(SolidPicture(5, 5, kCenter));
  f.Panel->SetStretch(true);
  ASSERT_TRUE(WaitPendingPaints(f.Panel));
  EXPECT_EQ(paints.Count, 0);
  EXPECT_FALSE(f.Panel->BackgroundC().Transparent());
}
