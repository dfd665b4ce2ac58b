// The curves tool's own arithmetic: a smooth channel's curve from its points (also from points out of
// range, of equal x or none), the points a free channel gets when it turns smooth, the channel and type
// switches, the resets, and the pixels of the graph and bars it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/GimpTools.h"

namespace {

void SetPoints(TCurves& C, int32_t Channel, const std::vector<std::pair<int32_t, int32_t>>& Slots) {
  for (auto& p : C.points[Channel]) p[0] = p[1] = -1;
  for (size_t k = 0; k < Slots.size(); ++k) {
    C.points[Channel][k][0] = Slots[k].first;
    C.points[Channel][k][1] = Slots[k].second;
  }
}

}  // namespace

TEST(CurvesTool, SmoothCurveFromPoints) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int32_t, int32_t>> Slots;
    std::vector<std::pair<int32_t, int32_t>> Expected;  // (input, output)
  } cases[] = {
      {"two corners give identity", {{0, 0}, {255, 255}}, {{0, 0}, {64, 64}, {127, 127}, {128, 128}, {255, 255}}},
      {"flat outside, straight between two", {{30, 40}, {200, 220}}, {{0, 40}, {29, 40}, {30, 40}, {115, 130}, {200, 220}, {255, 220}}},
      {"through every point", {{0, 0}, {128, 200}, {255, 255}}, {{0, 0}, {128, 200}, {255, 255}}},
      {"points on a line stay on it", {{0, 255}, {100, 155}, {200, 55}, {255, 0}}, {{50, 205}, {150, 105}, {228, 27}}},
      {"slots out of order", {{255, 255}, {0, 0}, {128, 64}}, {{0, 0}, {128, 64}, {255, 255}}},
      {"of equal x the later slot is ignored", {{0, 0}, {50, 10}, {50, 200}, {255, 255}}, {{50, 10}}},
      {"values out of range are clamped", {{0, -20}, {300, 400}}, {{0, 0}, {255, 255}}},
      {"no used slot: identity", {}, {{0, 0}, {77, 77}, {255, 255}}},
      {"one point: flat", {{90, 30}}, {{0, 30}, {90, 30}, {255, 30}}},
  };
  for (const TCase& c : cases) {
    TCurves curves;
    CurvesInit(curves);
    for (auto& v : curves.curve[2]) v = 9;
    SetPoints(curves, 2, c.Slots);
    CurvesCalculateCurve(curves, 2);
    for (auto [in, out] : c.Expected) EXPECT_EQ(curves.curve[2][in], out) << c.Name << " at " << in;
    // The other channels are left alone.
    EXPECT_EQ(curves.curve[1][100], 100) << c.Name;
  }
  // A bend stays within the levels and rises with its points.
  TCurves curves;
  CurvesInit(curves);
  SetPoints(curves, 0, {{0, 0}, {64, 200}, {192, 230}, {255, 255}});
  CurvesCalculateCurve(curves, 0);
  for (int i = 1; i < 256; ++i) EXPECT_GE(curves.curve[0][i] + 3, curves.curve[0][i - 1]) << i;
}

TEST(CurvesTool, TypesChannelsAndResets) {
  TGimpCurvesTool32 tool;
  EXPECT_EQ(tool.prty_Channel(), 0);
  EXPECT_EQ(tool.prty_CurveType(), 0);
  EXPECT_EQ(tool.prty_Scale(), TGimpHistogram32::GIMP_HISTOGRAM_SCALE_LINEAR);
  // A hand-drawn falling line on the value channel.
  tool.Setprty_CurveType(1);
  for (int i = 0; i < 256; ++i) tool.f_curves.curve[0][i] = static_cast<uint8_t>(255 - i);
  tool.CalculateCurve();
  EXPECT_EQ(tool.f_curves.curve[0][10], 245) << "a free channel stays as drawn";
  // Other channels keep their own type; coming back shows the free one again, unconverted.
  tool.Setprty_Channel(2);
  EXPECT_EQ(tool.prty_CurveType(), 0);
  tool.Setprty_Channel(0);
  EXPECT_EQ(tool.prty_CurveType(), 1);
  EXPECT_EQ(tool.f_curves.points[0][16][0], 255);
  EXPECT_EQ(tool.f_curves.points[0][16][1], 255) << "the old points stay while free";
  // Turned smooth: slots 0, 2 .. 16 at x = 0, 32 .. 224, 255 with the drawn level, the rest empty.
  tool.Setprty_CurveType(0);
  EXPECT_EQ(tool.f_curves.curve_type[0], 0);
  for (int slot = 0; slot < 17; ++slot) {
    const int32_t x = slot % 2 ? -1 : std::min(slot * 16, 255);
    EXPECT_EQ(tool.f_curves.points[0][slot][0], x) << slot;
    EXPECT_EQ(tool.f_curves.points[0][slot][1], slot % 2 ? -1 : 255 - x) << slot;
  }
  for (int i = 0; i < 256; ++i) EXPECT_EQ(tool.f_curves.curve[0][i], 255 - i) << i;
  // Resets: the current channel, then all five.
  tool.Setprty_Channel(3);
  tool.f_curves.curve[3][5] = 99;
  tool.f_curves.curve[4][5] = 99;
  tool.Curves_Current_Channel_Reset();
  EXPECT_EQ(tool.f_curves.curve[3][5], 5);
  EXPECT_EQ(tool.f_curves.curve[4][5], 99);
  tool.Curves_All_Channel_Reset();
  TCurves identity;
  CurvesInit(identity);
  for (int c = 0; c < 5; ++c)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(tool.f_curves.curve[c][i], i);
  EXPECT_EQ(std::memcmp(tool.f_curves.points, identity.points, sizeof identity.points), 0);
}

TEST(CurvesTool, GraphAndBarsShowHistogramCurvePointsAndLevels) {
  TBitmap32 picture;
  picture.SetSize(40, 30);
  picture.Clear(0xFF404040);  // every pixel at level 64
  TGimpCurvesTool32 tool(picture);
  TBitmap32 graph, xbar, ybar;
  graph.SetSize(256, 256);
  xbar.SetSize(256, 12);
  ybar.SetSize(12, 256);
  tool.curves_update(TGimpCurvesTool32::UpdateAll, &graph, &xbar, &ybar);
  const TColor32 background = graph.Pixel(80, 100);
  // Level 64's bar fills its column: column 3 + 63 of the 250 inner columns.
  EXPECT_NE(graph.Pixel(66, 100), background);
  EXPECT_EQ(graph.Pixel(66, 100), graph.Pixel(66, 30));
  // The identity curve runs through level 100 at (3 + 98, 3 + 152); the end points are squares.
  const TColor32 curve = graph.Pixel(3 + 98, 3 + 152);
  EXPECT_NE(curve, background);
  EXPECT_EQ(graph.Pixel(3, 252), 0xFFFFFFFFu);
  EXPECT_EQ(graph.Pixel(252, 3), 0xFFFFFFFFu);
  // A free channel shows no points.
  tool.Setprty_CurveType(1);
  tool.f_curves.curve[0][0] = 128;
  tool.curves_update(TGimpCurvesTool32::UpdateGraph, &graph, nullptr, nullptr);
  EXPECT_NE(graph.Pixel(252, 3) , 0xFFFFFFFFu) << "no square at the top right";
  // Bars: grey from black to white, the output bar from white at the top; a colour channel's own colour.
  EXPECT_EQ(xbar.Pixel(0, 5), 0xFF000000u);
  EXPECT_EQ(xbar.Pixel(255, 5), 0xFFFFFFFFu);
  EXPECT_EQ(ybar.Pixel(5, 0), 0xFFFFFFFFu);
  EXPECT_EQ(ybar.Pixel(5, 255), 0xFF000000u);
  tool.Setprty_Channel(1);
  tool.curves_update(TGimpCurvesTool32::UpdateInputBar, &graph, &xbar, &ybar);
  EXPECT_EQ(xbar.Pixel(255, 5), 0xFFFF0000u);
  EXPECT_EQ(ybar.Pixel(5, 0), 0xFFFFFFFFu) << "flag 1 leaves the output bar";
  // A channel's histogram follows it: red at level 64 too, green likewise, none elsewhere.
  tool.curves_update(TGimpCurvesTool32::UpdateGraph, &graph, nullptr, nullptr);
  EXPECT_NE(graph.Pixel(66, 100), graph.Pixel(80, 100));
}
