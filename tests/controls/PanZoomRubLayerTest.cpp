// The pan-and-zoom rectangle: the picture outside it darkened, its handles with the editors' marker,
// and on the end view the motion's path with a dot at the start and an arrow head turned along it.
#include <gtest/gtest.h>

#include "controls/PanZoomRubLayer.h"
#include "platform/widgets/ImageWidgets.h"
#include "controls/ControlTestSupport.h"

namespace {

// A 200 x 120 view of a white 200 x 120 picture at scale 1, with the start and end rectangles.
struct TViews {
  TImage32 Start, End;
  TPanZoomRubLayer* StartLayer;
  TPanZoomRubLayer* EndLayer;
  TBitmap32 Buffer;
  TViews() {
    for (TImage32* V : {&Start, &End}) {
      V->resize(200, 120);
      V->Bitmap().SetSize(200, 120);
      V->Bitmap().Clear(0xFFFFFFFF);
    }
    StartLayer = new TPanZoomRubLayer(&Start.Layers());
    EndLayer = new TPanZoomRubLayer(&End.Layers());
    for (TPanZoomRubLayer* L : {StartLayer, EndLayer}) L->SetScaled(true);
    StartLayer->SetLocation(TFloatRect(10, 10, 50, 40));
    EndLayer->SetLocation(TFloatRect(120, 60, 180, 100));
    TBitmap32 Dot, Arrow;
    Dot.SetSize(5, 5);
    Dot.Clear(0xFF0000FF);
    // An arrow head pointing up: its top middle pixel red, the rest clear.
    Arrow.SetSize(9, 9);
    Arrow.Clear(0x00000000);
    for (int y = 0; y < 4; ++y) Arrow.SetPixel(4, y, 0xFFFF0000);
    EndLayer->SetMarkerBitmap1(Dot);
    EndLayer->SetMarkerBitmap2(Arrow);
    EndLayer->SetStartLayer(StartLayer);
  }
  const TBitmap32& PaintEnd() {
    End.PaintToBuffer(Buffer);
    return Buffer;
  }
  bool Green(int X, int Y) const {
    const TColor32 C = Buffer.Pixel(X, Y);
    for (TColor32 P : TPanZoomRubLayer::LineStipplePattern())
      if (C == P) return true;
    return false;
  }
  int CountGreen() const {
    int N = 0;
    for (int y = 0; y < Buffer.Height(); ++y)
      for (int x = 0; x < Buffer.Width(); ++x) N += Green(x, y);
    return N;
  }
};

int32_t Blue(TColor32 C) { return int32_t(C & 0xFF); }

}  // namespace

TEST(PanZoomRubLayer, DarkensOutsideAndUsesTheEditorsMarker) {
  TViews V;
  // The square marker beside the program takes the band's round one.
  ASSERT_EQ(V.EndLayer->Marker().Width(), 11);
  const TBitmap32& B = V.PaintEnd();
  const struct {
    const char* Name;
    int X, Y;
    bool Dark;
  } Rows[] = {{"above", 150, 30, true},  {"below", 150, 110, true}, {"left", 100, 80, true},
              {"right", 190, 80, true},  {"inside", 170, 95, false}, {"corner", 5, 5, true}};
  for (const auto& R : Rows) {
    const int32_t Level = Red(B.Pixel(R.X, R.Y));
    if (R.Dark) {
      EXPECT_NEAR(Level, 0x88, 2) << R.Name;
    } else {
      EXPECT_EQ(Level, 0xFF) << R.Name;
    }
  }
}

TEST(PanZoomRubLayer, PathFromTheStartCentreWithDotAndArrow) {
  TViews V;
  const TBitmap32& B = V.PaintEnd();
  // Start centre (30, 25), end centre (150, 80): the dot at the start, stipple between.
  EXPECT_EQ(Blue(B.Pixel(30, 25)), 0xFF);
  EXPECT_GT(V.CountGreen(), 60);
  EXPECT_TRUE(V.Green(90, 52) || V.Green(90, 53) || V.Green(91, 52)) << "the path passes the middle";
  // No path on the start view, or without a start layer or a marker.
  V.EndLayer->SetStartLayer(nullptr);
  V.PaintEnd();
  EXPECT_EQ(V.CountGreen(), 0);
  V.EndLayer->SetStartLayer(V.StartLayer);
  V.EndLayer->SetMarkerBitmap2(TBitmap32());
  V.PaintEnd();
  EXPECT_EQ(V.CountGreen(), 0);
}

TEST(PanZoomRubLayer, NoPathWhenTheCentresAlmostMeet) {
  const struct {
    const char* Name;
    TFloatRect End;
    bool Path;
  } Rows[] = {{"same centre", {10, 10, 50, 40}, false},
              {"two pixels apart", {12, 12, 52, 42}, false},
              {"three pixels apart", {13, 10, 53, 40}, true}};
  for (const auto& R : Rows) {
    TViews V;
    // A one-pixel dot and no handles, so that a short path stays visible.
    TBitmap32 Dot;
    Dot.SetSize(1, 1);
    Dot.Clear(0xFF0000FF);
    V.EndLayer->SetMarkerBitmap1(Dot);
    V.EndLayer->SetHandles(rhCenter);
    V.EndLayer->SetLocation(R.End);
    V.PaintEnd();
    EXPECT_EQ(V.CountGreen() > 0, R.Path) << R.Name;
  }
}

TEST(PanZoomRubLayer, TheArrowPointsAlongThePath) {
  // From a start centred at (100, 60): an end to the left gives an arrow pointing left (its tip west
  // of the end's centre), to the right east, below down.
  const struct {
    const char* Name;
    TFloatRect End;
    int TipDx, TipDy;
  } Rows[] = {{"left", {20, 45, 60, 75}, -3, 0}, {"right", {150, 45, 190, 75}, 3, 0}, {"down", {80, 90, 120, 110}, 0, 3}};
  for (const auto& R : Rows) {
    TViews V;
    V.StartLayer->SetLocation(TFloatRect(80, 40, 120, 80));
    V.EndLayer->SetLocation(R.End);
    V.EndLayer->SetHandles(rhCenter);  // no frame or handles over the arrow
    const TBitmap32& B = V.PaintEnd();
    const int Cx = int((R.End.Left + R.End.Right) / 2), Cy = int((R.End.Top + R.End.Bottom) / 2);
    EXPECT_GT(Red(B.Pixel(Cx + R.TipDx, Cy + R.TipDy)), 0xC0) << R.Name;
    EXPECT_LT(Red(B.Pixel(Cx - R.TipDx, Cy - R.TipDy)) - Blue(B.Pixel(Cx - R.TipDx, Cy - R.TipDy)), 0x40) << R.Name;
  }
}
