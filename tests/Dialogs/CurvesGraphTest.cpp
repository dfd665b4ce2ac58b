// The curve graph's mouse rules over the curves tool, as sequences of press, move and release on a
// smooth and on a free channel, and the graph's coordinates and pointer shapes.
#include <gtest/gtest.h>

#include <vector>

#include "Dialogs/DlgCurves/CurvesGraph.h"

namespace {

// The used slots of a channel as (slot, x, y).
std::vector<std::tuple<int, int, int>> Used(const TCurves& C, int32_t Channel) {
  // Slots come back in ascending slot order, so a list written in that order can be compared with
  // == directly.
  std::vector<std::tuple<int, int, int>> used;
  // An x of -1 marks a slot as free; its y is not looked at.
  for (int s = 0; s < 17; ++s)
    if (C.points[Channel][s][0] != -1) used.emplace_back(s, C.points[Channel][s][0], C.points[Channel][s][1]);
  return used;
}

// Puts the channel currently selected in the tool into a known state: slots not listed become
// free, so the default end points go too unless the caller lists them. Select the channel before
// calling this.
void Place(TGimpCurvesTool32& Tool, const std::vector<std::tuple<int, int, int>>& Slots) {
  for (auto& p : Tool.f_curves.points[Tool.f_channel]) p[0] = p[1] = -1;
  for (auto [s, x, y] : Slots) {
    Tool.f_curves.points[Tool.f_channel][s][0] = x;
    Tool.f_curves.points[Tool.f_channel][s][1] = y;
  }
  // The points were written directly into the array, so the 256-entry curve has to be recomputed
  // here to match them.
  Tool.CalculateCurve();
}

}  // namespace

// The expected levels fit (P - 3) * 255 / (Size - 6), rounded half to even and held within 0 to
// 255: 134 of 262 gives 131 * 255 / 256 = 130.49, so 130. With a size of 6 nothing is left between
// the margins and the level is 0.
TEST(CurvesGraph, PointerLevels) {
  const struct {
    int32_t P, Size, Level;
  } cases[] = {{3, 262, 0}, {259, 262, 255}, {134, 262, 130}, {-10, 262, 0}, {600, 262, 255},
               {4, 516, 0},  // 0.5 to the even 0
               {6, 516, 2},  // 1.5 to the even 2
               {5, 6, 0}};
  for (const auto& c : cases) EXPECT_EQ(CurvesGraphLevel(c.P, c.Size), c.Level) << c.P << " of " << c.Size;
}

// Y grows downwards on the graph while levels grow upwards, so a press at Y 100 stores 255 - 100 =
// 155. Its slot comes from X: (100 + 8) div 16 = 6.
TEST(CurvesGraph, SmoothChannelPressMoveRelease) {
  using TSlots = std::vector<std::tuple<int, int, int>>;
  struct TStep {
    char Kind;  // 'p' press, 'm' move, 'r' release
    int32_t X, Y;
  };
  const struct TCase {
    const char* Name;
    // Slots free after the steps are absent here, so a point that was dragged away shows up as a
    // missing entry although the grab still holds its slot number.
    TSlots Start;
    std::vector<TStep> Steps;
    TSlots Expected;
    int32_t Grab;  // f_grab_point after the steps
  } cases[] = {
      {"a press 9 or more levels away takes slot (x + 8) div 16", {{0, 0, 0}, {16, 255, 255}}, {{'p', 100, 100}},
       {{0, 0, 0}, {6, 100, 155}, {16, 255, 255}}, 6},
      {"within 8 levels the nearest used slot moves", {{0, 0, 0}, {16, 255, 255}}, {{'p', 8, 250}},
       {{0, 8, 5}, {16, 255, 255}}, 0},
      {"a tie takes the lower slot", {{0, 0, 0}, {6, 100, 100}, {7, 116, 120}, {16, 255, 255}}, {{'p', 108, 0}},
       {{0, 0, 0}, {6, 108, 255}, {7, 116, 120}, {16, 255, 255}}, 6},
      {"dragged past a neighbour the point goes",
       {{0, 0, 0}, {6, 100, 100}, {9, 150, 150}, {16, 255, 255}},
       {{'p', 100, 100}, {'m', 170, 60}},
       {{0, 0, 0}, {9, 150, 150}, {16, 255, 255}}, 6},
      {"and comes back between them while held",
       {{0, 0, 0}, {6, 100, 100}, {9, 150, 150}, {16, 255, 255}},
       {{'p', 100, 100}, {'m', 170, 60}, {'m', 120, 80}},
       {{0, 0, 0}, {8, 120, 175}, {9, 150, 150}, {16, 255, 255}}, 8},
      {"an occupied slot keeps the grabbed one",
       {{0, 0, 0}, {6, 100, 100}, {7, 112, 130}, {16, 255, 255}},
       {{'p', 100, 100}, {'m', 111, 90}},
       {{0, 0, 0}, {6, 111, 165}, {7, 112, 130}, {16, 255, 255}}, 6},
      {"the first point cannot leave on its open side",
       {{0, 0, 0}, {16, 255, 255}},
       {{'p', 2, 255}, {'m', 0, 200}},
       {{0, 0, 55}, {16, 255, 255}}, 0},
      {"a release lets go", {{0, 0, 0}, {16, 255, 255}}, {{'p', 100, 100}, {'r', 0, 0}, {'m', 30, 30}},
       {{0, 0, 0}, {6, 100, 155}, {16, 255, 255}}, -1},
  };
  for (const TCase& c : cases) {
    TGimpCurvesTool32 tool;
    // A channel other than the default, so a mouse rule that ignored the selected channel would
    // leave channel 2 unchanged and fail.
    tool.Setprty_Channel(2);
    Place(tool, c.Start);
    for (const TStep& s : c.Steps) {
      if (s.Kind == 'p') CurvesGraphPress(tool, s.X, s.Y);
      if (s.Kind == 'm') CurvesGraphMove(tool, s.X, s.Y);
      if (s.Kind == 'r') CurvesGraphRelease(tool);
    }
    // In the row that comes back, X 120 maps to (120 + 8) div 16 = 8, so the held point returns in
    // slot 8 rather than 6 and the grab follows it. At X 111 the slot would be 7, which is taken,
    // so the point stays in 6.
    EXPECT_EQ(Used(tool.f_curves, 2), c.Expected) << c.Name;
    EXPECT_EQ(tool.f_grab_point, c.Grab) << c.Name;
    // The curve follows the points.
    for (auto [s, x, y] : c.Expected) EXPECT_EQ(tool.f_curves.curve[2][x], y) << c.Name << " slot " << s;
  }
  // The neighbours noted at a press.
  TGimpCurvesTool32 tool;
  Place(tool, {{0, 0, 0}, {6, 100, 100}, {9, 150, 150}, {16, 255, 255}});
  CurvesGraphPress(tool, 100, 100);
  EXPECT_EQ(tool.f_leftmost, 0);
  EXPECT_EQ(tool.f_rightmost, 150);
  // The last point is grabbed without a release in between. Nothing lies to its right, so the
  // right limit is 256, one past the last level.
  CurvesGraphPress(tool, 255, 0);
  EXPECT_EQ(tool.f_leftmost, 150);
  EXPECT_EQ(tool.f_rightmost, 256);
}

// A fresh curve maps every index to itself, which is why untouched entries are expected to equal
// their own index. The checked range takes in one entry on either side of the stroke to catch
// overruns.
TEST(CurvesGraph, FreeChannelDrawsEntries) {
  struct TStep {
    char Kind;
    int32_t X, Y;
  };
  const struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    int32_t From, To;
    std::vector<int> Expected;
  } cases[] = {
      {"a press sets one entry", {{'p', 50, 100}}, 49, 51, {49, 155, 51}},
      {"a fast move fills between, halves to even", {{'p', 10, 200}, {'m', 14, 198}}, 9, 15, {9, 55, 56, 56, 56, 57, 15}},
      {"a move back to the left fills too", {{'p', 20, 0}, {'m', 16, 4}}, 15, 21, {15, 251, 252, 253, 254, 255, 21}},
      {"a move on the same level sets it", {{'p', 30, 0}, {'m', 30, 10}}, 29, 31, {29, 245, 31}},
      {"after a release a move draws nothing", {{'p', 40, 0}, {'r', 0, 0}, {'m', 44, 0}}, 39, 45, {39, 255, 41, 42, 43, 44, 45}},
  };
  for (const TCase& c : cases) {
    TGimpCurvesTool32 tool;
    // Type 1 makes the channel free: the mouse then writes curve entries directly instead of
    // moving points.
    tool.Setprty_CurveType(1);
    for (const TStep& s : c.Steps) {
      if (s.Kind == 'p') CurvesGraphPress(tool, s.X, s.Y);
      if (s.Kind == 'm') CurvesGraphMove(tool, s.X, s.Y);
      if (s.Kind == 'r') CurvesGraphRelease(tool);
    }
    std::vector<int> got;
    for (int i = c.From; i <= c.To; ++i) got.push_back(tool.f_curves.curve[0][i]);
    // In the fast move the ends are 55 at index 10 and 57 at 14. The steps between are 55.5, 56
    // and 56.5, and both halves round to the even 56.
    EXPECT_EQ(got, c.Expected) << c.Name;
  }
}

TEST(CurvesGraph, PointerShapes) {
  TGimpCurvesTool32 tool;
  EXPECT_EQ(CurvesGraphCursor(tool, 2), Qt::SizeAllCursor) << "over the first point";
  EXPECT_EQ(CurvesGraphCursor(tool, 100), Qt::CrossCursor) << "over an empty slot";
  CurvesGraphPress(tool, 100, 100);
  // 40 is more than 8 levels from any point, so the shape here comes from the grab and not from
  // what lies under the pointer.
  EXPECT_EQ(CurvesGraphCursor(tool, 40), Qt::SizeAllCursor) << "while a point is held";
  tool.Setprty_CurveType(1);
  EXPECT_EQ(CurvesGraphCursor(tool, 2), Qt::CrossCursor) << "a free channel";
}
