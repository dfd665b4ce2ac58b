// The snap grids: point and rectangle snaps, the centred origin, the angle grid, the setters'
// limits, stored values and the drawn lines.
#include <gtest/gtest.h>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxLayerTestClasses.h"
#include "plx/PlxXml.h"

namespace {

class PlxGrid : public PlxLayerTest {
protected:
  void SetUp() override {
    PlxLayerTest::SetUp();
    Grid = Page->Grid;
  }
  // A grid read from a document, so that Offset is taken as written.
  void Load(const char* Attributes) {
    ASSERT_TRUE(Grid->LoadFromString(QStringLiteral("<TPlxGridRect %1/>").arg(QString::fromUtf8(Attributes))));
  }
  TPlxGridRect* Grid = nullptr;
};

}  // namespace

TEST_F(PlxGrid, ANewGridIsOffAndLeavesPointsAlone) {
  EXPECT_FALSE(Grid->Enable());
  EXPECT_FALSE(Grid->Visible());
  EXPECT_EQ(Grid->Align(TFloatPoint(95, 95)), TFloatPoint(95, 95));
  EXPECT_EQ(Grid->Align(TFloatRect(1, 2, 95, 96), 9, false), TFloatRect(1, 2, 95, 96));
  TBitmap32 target(100, 60);
  target.Clear(0);
  Grid->Paint(&target, pf_Corner);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(target.Pixel(x, y), 0u);
}

TEST_F(PlxGrid, PointsSnapWithinTheMagnetOfTheNearestDrawnLine) {
  struct Case {
    const char* Attributes;
    float X;
    float Snapped;
  };
  const Case cases[] = {
      {"Center=\"0\" Enable=\"-1\"", 95, 100},
      {"Center=\"0\" Enable=\"-1\"", 89, 89},
      {"Center=\"0\" Enable=\"-1\"", 150, 150},
      {"Center=\"0\" Enable=\"-1\"", 110, 100},
      // A centred grid: the line at 145 is 5 away from 150, although 150 / 100 rounds to 2.
      {"Offset.X=\"45\" Offset.Y=\"45\" Enable=\"-1\"", 150, 145},
      {"Offset.X=\"45\" Offset.Y=\"45\" Enable=\"-1\"", 40, 45},
      // A stored size of 0 counts as 1: every whole number is a line.
      {"Size.X=\"0\" Size.Y=\"0\" Enable=\"-1\"", 12.3f, 12},
  };
  for (const Case& c : cases) {
    Load(c.Attributes);
    const TFloatPoint p = Grid->Align(TFloatPoint(c.X, c.X));
    EXPECT_FLOAT_EQ(p.X, c.Snapped) << c.Attributes << " " << c.X;
    EXPECT_FLOAT_EQ(p.Y, c.Snapped) << c.Attributes << " " << c.X;
  }
  Load("Size.X=\"0\" Size.Y=\"0\" Center=\"-1\"");
  Grid->CalcOffset();
  EXPECT_EQ(Grid->Offset(), TFloatPoint(0, 0));
}

TEST_F(PlxGrid, DraggedEdgesSnapButKeepMoreThanTenUnitsFromTheOppositeEdge) {
  Load("Center=\"0\" Enable=\"-1\"");
  struct Case {
    const char* Name;
    TFloatRect Rect;
    int Corner;
    bool Prop;
    TFloatRect Expected;
  };
  const Case cases[] = {
      {"right edge", {20, 20, 195, 80}, 6, false, {20, 20, 200, 80}},
      {"right edge kept proportional", {20, 20, 195, 80}, 6, true, {20, 19.1429f, 200, 80.8571f}},
      {"refused: 10 units or less", {92, 20, 105, 80}, 4, false, {92, 20, 105, 80}},
      {"left-top with both edges", {95, 106, 300, 300}, 1, false, {100, 100, 300, 300}},
      {"move: left wins over right", {95, 30, 196, 70}, 5, false, {100, 30, 201, 70}},
      {"move: top wins over bottom", {30, 104, 70, 197}, 5, false, {30, 100, 70, 193}},
      {"no handle", {95, 95, 195, 195}, 10, false, {95, 95, 195, 195}},
  };
  for (const Case& c : cases) {
    const TFloatRect r = Grid->Align(c.Rect, c.Corner, c.Prop);
    EXPECT_NEAR(r.Left, c.Expected.Left, 1e-3) << c.Name;
    EXPECT_NEAR(r.Top, c.Expected.Top, 1e-3) << c.Name;
    EXPECT_NEAR(r.Right, c.Expected.Right, 1e-3) << c.Name;
    EXPECT_NEAR(r.Bottom, c.Expected.Bottom, 1e-3) << c.Name;
  }
}

TEST_F(PlxGrid, TheCentredOriginAndTheSettersLimits) {
  Page->SetLocation(TFloatRect(0, 0, 1000, 600));
  Grid->SetSize(TFloatPoint(300, 300));
  EXPECT_EQ(Grid->Offset(), TFloatPoint(50, 0)) << "(1000 - 900) / 2 and (600 - 600) / 2";
  Grid->SetCenter(false);
  EXPECT_EQ(Grid->Offset(), TFloatPoint(0, 0));
  Grid->SetSize(TFloatPoint(0.5f, 20000));
  EXPECT_EQ(Grid->Size(), TFloatPoint(1, 10000));
  Grid->SetMagnet(0);
  EXPECT_EQ(Grid->Magnet(), 1);
  Grid->SetTransparent(0.9f);
  EXPECT_FLOAT_EQ(Grid->Transparent(), 0.8f);
  // Stored in orig units: the properties speak design units.
  Grid->OnGetDesign = [](TPlxGraphic*, float& Scale) { Scale = 2; };
  EXPECT_EQ(Grid->Size(), TFloatPoint(2, 20000));
  Grid->SetMagnet(30);
  EXPECT_EQ(Grid->Magnet(), 30);
  Grid->OnGetDesign = nullptr;
  EXPECT_EQ(Grid->Magnet(), 15);
  // Loading keeps the offset as written.
  Load("Offset.X=\"7\" Offset.Y=\"9\" Size.X=\"40\"");
  EXPECT_EQ(Grid->Offset(), TFloatPoint(7, 9));
  QString text;
  ASSERT_TRUE(Grid->SaveToString(text));
  EXPECT_TRUE(text.contains(QStringLiteral("Offset.X=\"7\""))) << text.toStdString();
}

TEST_F(PlxGrid, AnglesSnapToMultiplesOfTheStepWithinStrictBounds) {
  TPlxGridAngle* grid = Page->GridAngle;
  struct Case {
    float Value;
    float Snapped;
  };
  for (const Case& c : {Case{3, 0}, Case{5, 5}, Case{357, 360}, Case{200, 200}, Case{88, 90}, Case{-4, 0}})
    EXPECT_FLOAT_EQ(grid->Align(c.Value), c.Snapped) << c.Value;
  grid->SetStep(0);
  EXPECT_FLOAT_EQ(grid->Align(3), 3);
  // A tiny stored step answers at once instead of walking millions of multiples.
  grid->SetStep(1e-6f);
  grid->SetNoise(1e-9f);
  EXPECT_NEAR(grid->Align(100.5f), 100.5f, 1e-3);
  grid->SetStep(-90);
  EXPECT_FLOAT_EQ(grid->Align(3), 3);
}

TEST_F(PlxGrid, TheGridDrawsStippledLinesOnlyInsideTheClip) {
  Page->SetLocation(TFloatRect(0, 0, 100, 60));
  Grid->SetCenter(false);
  Grid->SetSize(TFloatPoint(25, 20));
  Grid->SetVisible(true);
  TBitmap32 target(100, 60);
  target.SetCombineMode(cmMerge);
  target.Clear(0);
  Grid->Paint(&target, pf_Bitmap);
  EXPECT_EQ(target.Pixel(25, 10), 0u) << "lines only with pf_Corner";
  Grid->Paint(&target, pf_Corner);
  // The stipple alpha replaces each colour's own: 255 - Round(0.6 x 255) = 102.
  EXPECT_EQ(target.Pixel(25, 10) >> 24, 102u);
  EXPECT_EQ(target.Pixel(10, 20) >> 24, 102u);
  EXPECT_EQ(target.Pixel(10, 10), 0u);
  EXPECT_EQ(target.Pixel(0, 30) >> 24, 102u);
  // A huge stored page with a tiny step still draws only the target's columns.
  Page->SetLocation(TFloatRect(-10000, -10000, 10000, 10000));
  Load("Visible=\"-1\" Center=\"0\" Size.X=\"0.001\" Size.Y=\"0.001\"");
  target.SetClipRect(TRect(10, 10, 20, 20));
  target.Clear(0);
  Grid->Paint(&target, pf_Corner);
  EXPECT_EQ(target.Pixel(9, 15), 0u);
  EXPECT_NE(target.Pixel(15, 15), 0u);
}
