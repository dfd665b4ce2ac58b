// The rounded shape: the shape rules, the corner size and the smoothed corners.
#include <gtest/gtest.h>

#include "controls/ControlTestSupport.h"
#include "controls/RoundedShape.h"
#include "platform/widgets/SystemColors.h"

namespace {

// Each test places a 60 x 40 shape with a black pen and a white brush on a host window, changes
// its properties and grabs it into an image. The checks read single pixels, compare whole images
// or count paints. A pixel value of 0 stands for a spot the shape left unpainted.
struct TShapeFixture {
  THostWindow Host;
  TVXShape* Shape = new TVXShape(Host());
  TShapeFixture() {
    Shape->setGeometry(0, 0, 60, 40);
    Shape->show();
    Shape->Pen().SetColor(clBlack);
    Shape->Brush().SetColor(clWhite);
  }
};

// Pixels that are neither left alone nor one of the pure colours: the traces of antialiasing.
int BlendedPixels(const QImage& Image, QRgb Pen, QRgb Brush) {
  int n = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      const QRgb p = Image.pixel(x, y);
      // Pen and Brush must be the colours of the state being drawn, or plain outline and fill
      // pixels would count as blended.
      if (p != 0 && p != Pen && p != Brush) ++n;
    }
  return n;
}

}  // namespace

TEST(VXShape, SmoothedCornersOnlyForEnabledRoundRectsWithinTheRange) {
  struct TCase {
    TShapeType Shape;
    int32_t RoundSize;
    bool Smooth, Enabled, Blended;
  };
  // The sizes 5 and 90 are the ends of the smoothed range, 4 and 91 the first values outside it.
  // The other unblended rows change one condition of the first row each.
  const TCase cases[] = {
      {stRoundRect, 10, true, true, true},    {stRoundRect, 5, true, true, true},
      {stRoundRect, 90, true, true, true},    {stRoundRect, 4, true, true, false},
      {stRoundRect, 91, true, true, false},   {stRoundRect, 10, false, true, false},
      {stRoundSquare, 10, true, true, false}, {stRoundRect, 10, true, false, false},
      {stRectangle, 10, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << int(c.Shape) << " round " << c.RoundSize << " smooth " << c.Smooth
                                    << " enabled " << c.Enabled);
    TShapeFixture f;
    f.Shape->SetShape(c.Shape);
    f.Shape->SetRoundSize(c.RoundSize);
    f.Shape->SetSmoothAngle(c.Smooth);
    f.Shape->setEnabled(c.Enabled);
    const QImage img = Grab(f.Shape);
    // A disabled shape is drawn in system colours, so black and white would be the wrong pure
    // colours for it.
    const QRgb pen = c.Enabled ? 0xFF000000 : QColorOf(clInactiveBorder).rgb();
    const QRgb brush = c.Enabled ? 0xFFFFFFFF : QColorOf(clBtnFace).rgb();
    EXPECT_EQ(PixelAt(img, 30, 20), brush);
    if (c.Blended) {
      EXPECT_GT(BlendedPixels(img, pen, brush), 0);
      EXPECT_EQ(PixelAt(img, 0, 0), 0u) << "outside the rounded corner";
    } else {
      EXPECT_EQ(BlendedPixels(img, pen, brush), 0);
    }
  }
}

TEST(VXShape, CornerSizeDefaultsToAQuarterOfTheSmallerSide) {
  TShapeFixture f;
  f.Shape->SetShape(stRoundRect);
  f.Shape->SetRoundSize(-1);
  const QImage byDefault = Grab(f.Shape);
  f.Shape->SetRoundSize(0);
  EXPECT_EQ(Grab(f.Shape), byDefault);
  f.Shape->SetRoundSize(10);  // 40 div 4
  EXPECT_EQ(Grab(f.Shape), byDefault);
  // A size that must look different shows that the equal images above are not equal merely because
  // the size is ignored.
  f.Shape->SetRoundSize(30);
  EXPECT_NE(Grab(f.Shape), byDefault);
  // A disabled shape always takes a quarter of the smaller side.
  f.Shape->setEnabled(false);
  // The size is still 30 here and -1 for the next grab.
  const QImage disabled30 = Grab(f.Shape);
  f.Shape->SetRoundSize(-1);
  EXPECT_EQ(Grab(f.Shape), disabled30);
}

TEST(VXShape, FiguresCoverTheControlLessTheirRightAndBottomEdges) {
  TShapeFixture f;
  QImage img = Grab(f.Shape);  // stRectangle, pen width 1
  EXPECT_EQ(PixelAt(img, 0, 20), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 59, 20), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 30, 0), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 30, 39), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 1, 1), 0xFFFFFFFFu);
  f.Shape->Pen().SetWidth(0);
  EXPECT_EQ(Grab(f.Shape), img) << "a pen of width 0 draws one pixel wide";
  // A square is centred with the smaller side: columns 10 .. 49.
  f.Shape->Pen().SetWidth(1);
  // (60 - 40) / 2 = 10 columns stay free on the left, and 10 + 40 - 1 = 49 is the last one drawn.
  f.Shape->SetShape(stSquare);
  img = Grab(f.Shape);
  EXPECT_EQ(PixelAt(img, 9, 20), 0u);
  EXPECT_EQ(PixelAt(img, 10, 20), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 49, 20), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 50, 20), 0u);
  // Without a pen the brush fills one pixel less on each side.
  f.Shape->SetShape(stRectangle);
  f.Shape->Pen().SetStyle(psClear);
  img = Grab(f.Shape);
  EXPECT_EQ(PixelAt(img, 0, 0), 0xFFFFFFFFu);
  // Column 58 and row 38 are the last filled ones; column 59 and row 39 stay empty.
  EXPECT_EQ(PixelAt(img, 58, 38), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(img, 59, 20), 0u);
  EXPECT_EQ(PixelAt(img, 20, 39), 0u);
}

TEST(VXShape, CornerSettersRepaintAtOnce) {
  TShapeFixture f;
  // Paints still pending from the fixture are delivered before the counter is attached, so they
  // are not counted.
  QCoreApplication::processEvents();
  TPaintCounter paints(f.Shape);
  f.Shape->SetRoundSize(12);
  EXPECT_EQ(paints.Count, 1);
  f.Shape->SetRoundSize(12);
  f.Shape->SetSmoothAngle(true);
  EXPECT_EQ(paints.Count, 2);
  // Pen and brush changes request a repaint.
  f.Shape->Brush().SetColor(clRed);
  // The change of colour has only queued its paint, which arrives once events are processed.
  EXPECT_EQ(paints.Count, 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.Count, 3);
}
