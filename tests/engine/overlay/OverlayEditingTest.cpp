/*
 * Checks the arithmetic of overlay editing with plain values: each test calls free functions and
 * compares their results with worked numbers, without a page or a window. A drag passes through
 * two calls, one turning the dragged layer's old and new rectangles into a step and one applying
 * that step to a follower. The angle, volume and browser conversions are tested in both
 * directions, because a value that is stored and shown again has to land where it was. No state is
 * shared between the tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/overlay/OverlayEditing.h"
#include "engine/timeline/TimeLineClasses.h"

namespace {

// Compares side by side with a tolerance of 0.001, since scaling and turning in floating point
// need not hit whole numbers exactly. Row names the failing table row.
void ExpectRect(const TFloatRect& Got, const TFloatRect& Want, const char* Row) {
  EXPECT_NEAR(Got.Left, Want.Left, 1e-3) << Row;
  EXPECT_NEAR(Got.Top, Want.Top, 1e-3) << Row;
  EXPECT_NEAR(Got.Right, Want.Right, 1e-3) << Row;
  EXPECT_NEAR(Got.Bottom, Want.Bottom, 1e-3) << Row;
}

TEST(OverlayGroupStep, HandleKinds) {
  // Handles 1 to 9 without 5 resize; 5, 10 and the numbers outside 1 to 10 each have their own
  // answer below.
  for (int32_t c : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(DragHandleKind(c), TDragHandleKind::Resize) << c;
  EXPECT_EQ(DragHandleKind(5), TDragHandleKind::Move);
  EXPECT_EQ(DragHandleKind(10), TDragHandleKind::Rotate);
  for (int32_t c : {0, 11, -1}) EXPECT_EQ(DragHandleKind(c), TDragHandleKind::None) << c;
}

TEST(OverlayGroupStep, FollowersMoveResizeAndTurnWithTheDraggedLayer) {
  const TFloatRect Old(100, 100, 300, 200);  // the dragged layer before this move
  const TFloatRect Q(150, 120, 250, 160);    // a follower
  struct Row {
    const char* Name;
    int32_t Corner;
    TFloatRect Now;
    float NowAngle;
    TFloatRect Want;
    // The follower's rectangle is only moved and scaled, never turned; the turn comes back
    // separately in the step.
    double DAngle;
  };
  // In "resize" the width goes from 200 to 400, a ratio of 2: the follower's offset of 50 becomes
  // 100 from the new left edge 90, giving 190, and its width of 100 becomes 200. The height ratio
  // is 1, so top and bottom stay. In "no drag" the dragged layer has moved, yet handle 0 must
  // leave the follower in place.
  const Row Rows[] = {
      {"move", 5, TFloatRect(110, 90, 310, 190), 0, TFloatRect(160, 110, 260, 150), 0},
      // Twice as wide from the left-top corner moved to (90, 100): the follower's offset and size
      // scale with it.
      {"resize", 1, TFloatRect(90, 100, 490, 200), 0, TFloatRect(190, 120, 390, 160), 0},
      {"resize tall", 8, TFloatRect(100, 100, 300, 300), 0, TFloatRect(150, 140, 250, 220), 0},
      // A quarter turn counter-clockwise about the dragged layer's centre (200, 150): the follower's
      // centre (200, 140) goes to (190, 150).
      {"rotate", 10, Old, 90, TFloatRect(140, 130, 240, 170), 90},
      {"no drag", 0, TFloatRect(110, 90, 310, 190), 0, Q, 0},
  };
  for (const Row& R : Rows) {
    const TGroupStep S = MakeGroupStep(R.Corner, Old, 0, R.Now, R.NowAngle);
    ExpectRect(FollowerPosition(S, Q), R.Want, R.Name);
    EXPECT_DOUBLE_EQ(S.DAngle, R.DAngle) << R.Name;
  }
}

TEST(OverlayGroupStep, ZeroOrBrokenSizesGiveARatioOfOne) {
  const double Inf = std::numeric_limits<double>::infinity(), NaN = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double New, Old, Want;
  };
  // A ratio of 1 means "keep the size", so a zero old size or a value that is not finite cannot
  // spread into the followers' places.
  for (const Row& R : {Row{200, 100, 2}, Row{50, 0, 1}, Row{0, 0, 1}, Row{Inf, 10, 1}, Row{NaN, 10, 1}, Row{10, NaN, 1}})
    EXPECT_DOUBLE_EQ(SizeRatio(R.New, R.Old), R.Want) << R.New << " / " << R.Old;
  // A layer resized from a zero width: its followers keep finite places.
  const TGroupStep S = MakeGroupStep(3, TFloatRect(10, 10, 10, 50), 0, TFloatRect(10, 10, 60, 50), 0);
  const TFloatRect F = FollowerPosition(S, TFloatRect(20, 20, 40, 30));
  EXPECT_TRUE(std::isfinite(F.Left) && std::isfinite(F.Right) && std::isfinite(F.Top) && std::isfinite(F.Bottom));
  // The width grew from 0 to 50, which has no usable ratio, so the follower keeps its width of 20.
  EXPECT_FLOAT_EQ(F.Width(), 20);
}

TEST(OverlayDrop, ALayerStaysWithinReachOfThePage) {
  const TFloatPoint Format(800, 450), Scale(2, 1);  // five view units: 10 across, 5 down
  struct Row {
    const char* Name;
    TFloatRect In;
    bool Moved;
    TFloatRect Want;
  };
  // A layer out of reach is shifted without changing its size, on each axis by itself. In "above"
  // the bottom edge is brought to 5, so the 50-high layer starts at -45; in "right" the left edge
  // is brought to 800 - 10 = 790.
  const Row Rows[] = {
      {"inside", TFloatRect(100, 100, 200, 150), false, TFloatRect(100, 100, 200, 150)},
      {"above", TFloatRect(100, -300, 200, -250), true, TFloatRect(100, -45, 200, 5)},
      {"below", TFloatRect(100, 600, 200, 650), true, TFloatRect(100, 445, 200, 495)},
      {"left", TFloatRect(-500, 100, -400, 150), true, TFloatRect(-90, 100, 10, 150)},
      {"right", TFloatRect(900, 100, 1000, 150), true, TFloatRect(790, 100, 890, 150)},
      {"corner", TFloatRect(900, -300, 1000, -250), true, TFloatRect(790, -45, 890, 5)},
      // Just reachable: five units inside on the edge.
      {"edge", TFloatRect(790, 445, 890, 495), false, TFloatRect(790, 445, 890, 495)},
  };
  for (const Row& R : Rows) {
    // The function moves the rectangle it is given, so each row works on a copy.
    TFloatRect L = R.In;
    EXPECT_EQ(KeepLayerOnPage(L, Scale, Format), R.Moved) << R.Name;
    ExpectRect(L, R.Want, R.Name);
  }
}

TEST(OverlayVideoLayer, ClipTurnsAndLayerAnglesMapBothWays) {
  struct Row {
    int32_t Turn;
    float Angle;  // the layer's angle from a layer at 7 degrees
  };
  // Quarter turns change sign between clip and layer, and 270 and -90 are the same turn. Zero and
  // turns that are not quarters leave the layer's own 7 degrees.
  for (const Row& R : {Row{90, -90}, Row{180, 180}, Row{270, 90}, Row{-90, 90}, Row{0, 7}, Row{45, 7}})
    EXPECT_EQ(VideoLayerAngleFromClipTurn(R.Turn, 7), R.Angle) << R.Turn;
  // And back: a turned clip comes back turned the same way.
  for (int32_t Turn : {90, 180, 270})
    EXPECT_EQ(ClipTurnFromVideoLayerAngle(VideoLayerAngleFromClipTurn(Turn, 0), 0, 33), Turn) << Turn;
  // An angle close to a quarter turn counts as one, while the 30 degrees below do not and keep the
  // clip's 33.
  EXPECT_EQ(ClipTurnFromVideoLayerAngle(-90.4f, 0, 33), 90);
  EXPECT_EQ(ClipTurnFromVideoLayerAngle(0, 90, 33), 0) << "a tagged video's turn is reset";
  EXPECT_EQ(ClipTurnFromVideoLayerAngle(0, 0, 33), 33) << "an untagged one keeps it";
  EXPECT_EQ(ClipTurnFromVideoLayerAngle(30, 0, 33), 33);
  // An angle that is not a number keeps the clip's turn, even with the second argument at 90,
  // which resets it for angle 0.
  EXPECT_EQ(ClipTurnFromVideoLayerAngle(std::numeric_limits<float>::quiet_NaN(), 90, 33), 33);
}

TEST(OverlayVideoLayer, DroppedClipsKeepTheirSpacingFromTheFirstSelectedOne) {
  // An unselected video before the selection, two selected videos around a 5000-ms photo, a
  // selected photo and a video after: the photos and the unselected clips only space the layers.
  const std::vector<TClipWalkItem> Clips = {
      {false, true, 3000}, {true, true, 2000}, {false, false, 5000}, {true, true, 1500}, {true, false, 700}, {true, true, 900}};
  // Counting starts at the first selected clip, so the leading 3000 ms are left out. The second
  // layer starts at 17000 and the third at 19200; Index is the place in the clip list, not among
  // the layers.
  const std::vector<TClipWalkStart> S = VideoLayerStarts(Clips, 10000);
  // Stops the test here on a wrong count, as the lines below index the result.
  ASSERT_EQ(S.size(), 3u);
  EXPECT_EQ(S[0].Index, 1);
  EXPECT_EQ(S[0].Start, 10000);
  EXPECT_EQ(S[1].Index, 3);
  EXPECT_EQ(S[1].Start, 10000 + 2000 + 5000);
  EXPECT_EQ(S[2].Index, 5);
  EXPECT_EQ(S[2].Start, 10000 + 2000 + 5000 + 1500 + 700);
  EXPECT_TRUE(VideoLayerStarts({{false, true, 100}, {true, false, 100}}, 0).empty());
}

TEST(OverlayVideoLayer, VolumeScaleAndItsLimits) {
  struct Bar {
    int32_t Position;
    int32_t Volume;
    double Gain, Percent;
  };
  // Positions 0 to 500 cover 0 to 100 percent through the volume, five positions per percent. From
  // 500 to 1000 the volume stays at 128 and the gain rises from 1 to 6, one position per percent,
  // so 550 is 150 percent. Positions outside the bar are clamped.
  for (const Bar& B : {Bar{500, 128, 1, 100}, Bar{1000, 128, 6, 600}, Bar{250, 64, 0.5, 50}, Bar{0, 0, 0, 0},
                       Bar{550, 128, 1.5, 150}, Bar{-20, 0, 0, 0}, Bar{1400, 128, 6, 600}}) {
    const TLayerVolume V = LayerVolumeFromBar(B.Position);
    EXPECT_EQ(V.AudioVolume, B.Volume) << B.Position;
    EXPECT_DOUBLE_EQ(V.GainVolume, B.Gain) << B.Position;
    EXPECT_DOUBLE_EQ(V.Percent, B.Percent) << B.Position;
  }
  // 2 x 0.256 = 0.512 rounds to 1.
  EXPECT_EQ(LayerVolumeFromBar(2).AudioVolume, 1);
  struct Typed {
    double Percent;
    int32_t Position;
  };
  // Halves go to the even position: 0.1 percent is 0.5 and gives 0, 0.3 percent is 1.5 and gives
  // 2.
  for (const Typed& T : {Typed{100, 500}, Typed{150, 550}, Typed{50, 250}, Typed{700, 1000}, Typed{600, 1000},
                         Typed{-50, 0}, Typed{0.1, 0}, Typed{0.3, 2}})
    EXPECT_EQ(LayerVolumeBarFromPercent(T.Percent, 600), T.Position) << T.Percent;
  struct Stored {
    int32_t Volume;
    double Gain;
    int32_t Position;
  };
  // A gain below 1 is not applied on top of the volume: 64 with 0.5 gives 250, not 125. A gain
  // that is not finite counts as 1, so infinity gives 500 and not the end of the bar.
  for (const Stored& S : {Stored{128, 1, 500}, Stored{64, 0.5, 250}, Stored{128, 2.5, 650}, Stored{128, 9, 1000},
                          Stored{128, std::numeric_limits<double>::quiet_NaN(), 500},
                          Stored{128, std::numeric_limits<double>::infinity(), 500}, Stored{-40, 1, 0},
                          Stored{300, 1, 1000}})
    EXPECT_EQ(LayerVolumeBarFromTrack(S.Volume, S.Gain), S.Position) << S.Volume << " " << S.Gain;
}


// The animation browsers: each item stands for one kind both ways; sets outside the table give -1
// (the browser is left as it is) and items outside it the empty set.
TEST(OverlayAnimationBrowsers, ItemsAndSetsBothWays) {
  // Sets hold one bit per kind, at the position of its enum value.
  auto Bit = [](TLayerAnimationType K) { return uint32_t(1) << uint32_t(K); };
  struct Row {
    int32_t Item;
    uint32_t In, Out;
  };
  const Row Rows[] = {{0, 0, 0},
                      {1, Bit(atArrival), Bit(atDeparture)},
                      {2, Bit(atRollInRight), Bit(atRollOutRight)},
                      {3, Bit(atRollInLeft), Bit(atRollOutLeft)},
                      {4, Bit(atRollInTop), Bit(atRollOutTop)},
                      {5, Bit(atRollInBottom), Bit(atRollOutBottom)},
                      {6, Bit(atRunLineHoriz), Bit(atZoomOut)},
                      {7, Bit(atRunLineVert), Bit(atEraseByDirection)},
                      {8, Bit(atZoomIn), Bit(atCompressByDirection)},
                      {9, Bit(atDrawByDirection), Bit(atFoldingRoll)},
                      {10, Bit(atStretchByDirection), Bit(atMoveToCorner)},
                      {11, Bit(atUnwrappingRoll), 0},
                      {12, Bit(atRunLineDiag), 0},
                      {13, Bit(atMoveFromCorner), 0}};
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Item);
    for (bool Text : {true, false}) {
      EXPECT_EQ(AnimationInBrowserItem(R.In, Text), R.Item);
      EXPECT_EQ(AnimationOfInBrowserItem(R.Item, Text), R.In);
    }
    EXPECT_EQ(AnimationOfOutBrowserItem(R.Item), R.Out);
    // Items 11 to 13 have no exit, and their empty set belongs to item 0, so they cannot be mapped
    // back.
    if (R.Item == 0 || R.Out != 0) {
      EXPECT_EQ(AnimationOutBrowserItem(R.Out), R.Item);
    }
  }
  // Letter by letter only in the text page's browser.
  EXPECT_EQ(AnimationInBrowserItem(Bit(atCharByCharIn), true), 14);
  EXPECT_EQ(AnimationInBrowserItem(Bit(atCharByCharIn), false), -1);
  EXPECT_EQ(AnimationOfInBrowserItem(14, true), Bit(atCharByCharIn));
  EXPECT_EQ(AnimationOfInBrowserItem(14, false), 0u);
  // Two kinds, or a kind of the other direction, have no item.
  EXPECT_EQ(AnimationInBrowserItem(Bit(atArrival) | Bit(atZoomIn), true), -1);
  EXPECT_EQ(AnimationInBrowserItem(Bit(atDeparture), true), -1);
  EXPECT_EQ(AnimationOutBrowserItem(Bit(atArrival)), -1);
  EXPECT_EQ(AnimationOutBrowserItem(Bit(atRollOutLeft) | Bit(atZoomOut)), -1);
  for (int32_t Item : {-1, 15, 1000}) EXPECT_EQ(AnimationOfInBrowserItem(Item, true), 0u) << Item;
  // The exit list ends at item 10, so 11 is the first item past it.
  for (int32_t Item : {-1, 11, 14}) EXPECT_EQ(AnimationOfOutBrowserItem(Item), 0u) << Item;
}

// Each picture sits on its own kind's item, whatever pictures the folder lacks.
TEST(AnimationBrowserItems, PicturesStayOnTheirKinds) {
  struct Row {
    const char* Case;
    QStringList Names;
    int32_t LastIndex;
    QStringList Items;  // "name" for a present picture, "name?" for a placeholder
  };
  QStringList Full;
  for (int i = 14; i >= 0; --i) Full << QString::number(i) + QStringLiteral(".png");
  QStringList FullItems;
  for (int i = 0; i <= 14; ++i) FullItems << QString::number(i) + QStringLiteral(".png");
  // Numbered pictures are ordered by number, not by text, and gaps up to LastIndex or a higher
  // picture get placeholders, so an item's position equals its number. "07.png" is not the plain
  // spelling of 7 and is sorted among the stray names, "notes.txt" is dropped, and 99999 is
  // treated as a stray name instead of adding thousands of placeholders.
  const std::vector<Row> Rows{
      {"gap", {"0.png", "1.png", "3.png"}, 4, {"0.png", "1.png", "2.png?", "3.png", "4.png?"}},
      {"none", {}, 2, {"0.png?", "1.png?", "2.png?"}},
      {"all fifteen, 10 after 9", Full, 12, FullItems},
      {"beyond the last index", {"0.png", "5.png"}, 2, {"0.png", "1.png?", "2.png?", "3.png?", "4.png?", "5.png"}},
      {"stray names last", {"b.png", "1.png", "a.png", "07.png", "notes.txt"}, 1, {"0.png?", "1.png", "07.png", "a.png", "b.png"}},
      {"a far number is no kind", {"99999.png", "0.png"}, 1, {"0.png", "1.png?", "99999.png"}},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Case);
    QStringList Got;
    // The question mark puts name and presence into one string, so a single list comparison checks
    // order, count and placeholders.
    for (const TAnimationBrowserItem& I : AnimationBrowserItems(R.Names, R.LastIndex))
      Got << I.Name + (I.Present ? QString() : QStringLiteral("?"));
    EXPECT_EQ(Got, R.Items);
  }
}

}  // namespace
