// The preview band: crop mode darkens the picture outside it, the marker picture sits on its
// handles in normal mode, and a press inside it reaches the layers under it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/RubberbandLayer.h"
#include "platform/widgets/ImageWidgets.h"
#include "controls/ControlTestSupport.h"

namespace {

// A 100 x 80 control showing a 50 x 40 picture of Colour at scale 2 from its top-left corner, with
// a band over picture pixels (10, 10) .. (30, 20): control pixels (20, 20) .. (60, 40).
struct TScene {
  TImage32 Image;
  TVxRubberbandLayer* Band;
  explicit TScene(TColor32 Colour) {
    Image.resize(100, 80);
    Image.Bitmap().SetSize(50, 40);
    Image.Bitmap().Clear(Colour);
    Image.SetScaleMode(smScale);
    Image.SetScale(2.0f);
    Band = new TVxRubberbandLayer(&Image.Layers());
    Band->SetScaled(true);
    Band->SetLocation(TFloatRect(10, 10, 30, 20));
  }
  // The crop dialogs' look.
  void CropLook() {
    Band->SetCropMode(true);
    Band->SetFrameStipple({0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0x7F000000, 0x7F000000, 0x7F000000,
                           0x7F000000});
    Band->SetFrameStippleStep(0.4f);
    Band->SetHandleSize(4);
  }
  TBitmap32 Buffer;
  TColor32 At(int32_t X, int32_t Y) {
    Image.PaintToBuffer(Buffer);
    return Buffer.Pixel(X, Y);
  }
};


}  // namespace

TEST(VxRubberbandLayer, LoadsItsMarkerBesideTheProgram) {
  TImage32 Image;
  auto* Band = new TVxRubberbandLayer(&Image.Layers());  // the collection owns it
  ASSERT_EQ(Band->Marker().Width(), 12);
  ASSERT_EQ(Band->Marker().Height(), 12);
  EXPECT_EQ(Band->Marker().Pixel(0, 0) >> 24, 0u);     // round: the corners are clear
  EXPECT_EQ(Band->Marker().Pixel(6, 6), 0xFFFFFFFFu);  // and the middle a white disc
  EXPECT_FALSE(Band->CropMode());
}

TEST(VxRubberbandLayer, CropModeDarkensTheFourBandsOutsideAndDrawsTheStippledFrame) {
  TScene S(0xFFFFFFFF);
  S.CropLook();
  struct TRow {
    const char* Name;
    int32_t X, Y;
    int32_t RedLow, RedHigh;  // the red byte's range
  } Rows[] = {
      {"above", 40, 5, 135, 137},          {"below", 40, 60, 135, 137},
      {"left", 5, 30, 135, 137},           {"right", 80, 30, 135, 137},
      {"inside", 40, 30, 255, 255},        {"frame's green run", 26, 20, 0, 0},
      {"frame's dark run", 34, 20, 127, 129},
  };
  for (const TRow& R : Rows) {
    const TColor32 C = S.At(R.X, R.Y);
    EXPECT_GE(Red(C), R.RedLow) << R.Name;
    EXPECT_LE(Red(C), R.RedHigh) << R.Name;
  }
  EXPECT_EQ(S.At(26, 20), 0xFF00FF00u);
  // Square handles, never the marker: the ring of the top-left handle is black.
  EXPECT_EQ(S.At(16, 16), 0xFF000000u);
  // The corners of the buffer lie in the darkened bands once only.
  EXPECT_EQ(S.At(0, 0), S.At(40, 5));
  EXPECT_EQ(S.At(99, 79), S.At(40, 5));
}

TEST(VxRubberbandLayer, BandsBeyondThePictureAreClippedAndEmptyOnesDrawNothing) {
  TScene S(0xFFFFFFFF);
  S.CropLook();
  S.Band->SetHandles(rhCenter);
  S.Band->SetLocation(TFloatRect(-20, -20, 80, 80));  // beyond every side
  TBitmap32 Buffer;
  S.Image.PaintToBuffer(Buffer);
  for (int32_t Y = 0; Y < Buffer.Height(); Y += 7)
    for (int32_t X = 0; X < Buffer.Width(); X += 7) ASSERT_EQ(Buffer.Pixel(X, Y), 0xFFFFFFFFu) << X << "," << Y;
  // Flush with the left edge: no band on the left, the others darkened.
  S.Band->SetLocation(TFloatRect(0, 10, 30, 20));
  EXPECT_EQ(S.At(2, 30), 0xFFFFFFFFu);
  EXPECT_LT(Red(S.At(80, 30)), 255);
}

TEST(VxRubberbandLayer, NormalModeDrawsTheMarkerCentredOnEachHandle) {
  TScene S(0xFF000000);
  S.Band->SetHandles(rhCenter | rhSides | rhCorners);  // no frame: only the markers
  // Marker (6, 6) lies on each handle point; (20, 20) top-left, (40, 20) top, (20, 30) left,
  // (60, 30) right, (40, 40) bottom, (60, 40) bottom-right.
  for (const auto& [X, Y] : {std::pair{20, 20}, {60, 20}, {20, 40}, {60, 40}, {40, 20}, {20, 30}, {60, 30}, {40, 40}})
    EXPECT_EQ(S.At(X, Y), 0xFFFFFFFFu) << X << "," << Y;
  // No frame between the handles, nothing darkened.
  EXPECT_EQ(S.At(30, 20), 0xFF000000u);
  EXPECT_EQ(S.At(5, 5), 0xFF000000u);
  // With the frame: the frame as well.
  S.Band->SetHandles(rhCenter | rhSides | rhCorners | rhFrame);
  EXPECT_EQ(S.At(32, 20), 0xFFFFFFFFu);  // the default stipple's white run
  // A corner left out has no marker.
  S.Band->SetHandles(rhCenter | rhCorners | rhNotBRCorner);
  EXPECT_EQ(S.At(60, 40), 0xFF000000u);
  EXPECT_EQ(S.At(20, 20), 0xFFFFFFFFu);
}

TEST(VxRubberbandLayer, WithoutAMarkerNormalModeDrawsSquareHandles) {
  TScene S(0xFF808080);
  S.Band->Marker().SetSize(0, 0);
  EXPECT_EQ(S.At(17, 17), 0xFF000000u);  // the ring of the square handle (size 3)
  EXPECT_EQ(S.At(19, 19), 0xFFFFFFFFu);  // its fill
  EXPECT_EQ(S.At(40, 30), 0xFF808080u);  // nothing darkened
}

TEST(VxRubberbandLayer, APressInsideReachesTheLayersUnderIt) {
  TScene S(0xFF000000);
  S.CropLook();
  // Crop mode over no other layer: the band takes it.
  EXPECT_TRUE(S.Band->HitTest(40, 30));
  EXPECT_EQ(S.Image.Layers().FindLayerAtPos(40, 30), S.Band);
  // A layer under the band at the point takes it; handles stay the band's.
  auto* Under = new TPositionedLayer(&S.Image.Layers());
  Under->SetIndex(0);
  Under->SetMouseEvents(true);
  Under->SetLocation(TFloatRect(35, 18, 45, 35));
  struct TRow {
    const char* Name;
    int32_t X, Y;
    bool Band;
  } Rows[] = {{"inside over the lower layer", 40, 30, false},
              {"inside beside it", 25, 30, true},
              {"on a handle over it", 40, 20, true},
              {"outside", 5, 5, false}};
  for (const TRow& R : Rows) EXPECT_EQ(S.Band->HitTest(R.X, R.Y), R.Band) << R.Name;
  EXPECT_EQ(S.Image.Layers().FindLayerAtPos(40, 30), Under);

  // Normal mode with a framed child: only over the child, and an object between the child and
  // the band takes the press.
  S.Band->SetCropMode(false);
  auto* Child = new TPositionedLayer(&S.Image.Layers());
  Child->SetIndex(0);  // child 0, the object 1, the band 2
  Child->SetScaled(true);
  Child->SetLocation(TFloatRect(10, 10, 30, 20));
  S.Band->SetLocation(TFloatRect(0, 0, 5, 5));
  S.Band->SetChildLayer(Child);  // the band takes the child's place
  EXPECT_EQ(S.Band->Location(), TFloatRect(10, 10, 30, 20));
  EXPECT_EQ(S.Band->Index(), 2);
  EXPECT_FALSE(S.Band->HitTest(40, 30));  // over the object between
  EXPECT_TRUE(S.Band->HitTest(25, 30));   // over the child only
  Child->SetVisible(false);
  EXPECT_FALSE(S.Band->HitTest(25, 30));  // the child is not hit
}

// A repaint composed in bands of rows draws exactly what the whole buffer draws, for a band in crop
// look and with markers, over a picture with detail, the view taller than one band and the band
// crossing band edges; a layer that does not keep to the clip is painted whole.
TEST(VxRubberbandLayer, ABandedRepaintDrawsTheWholeRepaintsPixels) {
  for (bool Crop : {true, false}) {
    SCOPED_TRACE(Crop);
    TScene S(0xFF204060);
    S.Image.resize(300, 217);
    for (int32_t Y = 0; Y < 40; ++Y)
      for (int32_t X = 0; X < 50; ++X) S.Image.Bitmap().SetPixel(X, Y, 0xFF000000u | uint32_t(X * 5 << 16 | Y * 6 << 8 | (X ^ Y)));
    if (Crop) S.CropLook();
    S.Band->SetLocation(TFloatRect(7, 13, 41, 37));
    QImage Whole(300, 217, QImage::Format_ARGB32_Premultiplied), Banded(Whole.size(), Whole.format());
    Whole.fill(Qt::red);
    Banded.fill(Qt::red);
    {
      TBitmap32 Buffer;
      S.Image.PaintToBuffer(Buffer);
      QPainter P(&Whole);
      Buffer.DrawTo(P, 0, 0);
    }
    {
      QPainter P(&Banded);
      S.Image.PaintTo(P);
    }
    EXPECT_EQ(Whole, Banded);
  }
}
