// Painting layers: transparency, the entrance and exit animations of every family, the rolls and
// their shading, printing, a rotated layer, and the same pixels when drawn off the main thread.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxLayerTestClasses.h"

namespace {

constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kBlue = 0xFF0000FFu;

// One pixel whose colour must match exactly, for telling a moved layer from a clipped or squeezed
// one with the same bounds.
struct TPaintSpot {
  int X, Y;
  TColor32 Colour;
};

// Kind is a plain int, so the table can also hold a number such as 60 and have it cast on use.
// Layer comes last and has a default, so most rows leave it out.
struct TGoldenCase {
  int Kind;
  float P;
  TRect Box;  // the painted pixels' bounds; empty when nothing is drawn
  std::vector<TPaintSpot> Spots;
  TFloatRect Layer{30, 20, 70, 40};
};

// The same numbers as the default Layer of TGoldenCase; the two have to change together.
const TRect kInPlace(30, 20, 70, 40);
const TRect kNothing(0, 0, 0, 0);

// The smallest rectangle holding every pixel that is not 0.
TRect PaintedBox(const TBitmap32& B) {
  // Starts inside out, with the left edge at the width and the right edge at 0, so the first
  // painted pixel sets all four sides. Right and bottom are exclusive: a single pixel at (35, 30)
  // gives (35, 30, 36, 31). On a blank bitmap right stays 0 and kNothing is returned.
  TRect box(B.Width(), B.Height(), 0, 0);
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x)
      if (B.Pixel(x, y) != 0) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box.Right > box.Left ? box : kNothing;
}

// Paints a two-colour layer (red left half, blue right half) with the case's animation onto a
// 100 x 60 target of the 100 x 60 page.
void PaintGolden(TTestLayerPage* Page, const TGoldenCase& C, TBitmap32& Target) {
  // A new layer for each case, freed at the end, so that no animation state or leftover layer
  // reaches the next one.
  auto* layer = TTestTwoColourLayer::Create(Page);
  layer->SetPosition(C.Layer);
  layer->SetLayerAnimation(static_cast<TPlxLayerAnimation>(C.Kind));
  layer->SetProgressAnimation(C.P);
  Target.SetSize(100, 60);
  // PaintedBox takes 0 for unpainted, and the target is used again from case to case, so it has to
  // be wiped first.
  Target.Clear(0);
  layer->Paint(&Target, pf_Bitmap);
  layer->Free();
}

// Moves, run lines, zooms, diagonal moves and run lines, clip and scale kinds, and the kinds drawn
// in place.
std::vector<TGoldenCase> GoldenCases() {
  // The colours meet at X 50 when the layer is in place, so these two spots show both halves and
  // would swap or vanish if it were mirrored or moved.
  const TPaintSpot leftRed{35, 30, kRed}, rightBlue{65, 30, kBlue};
  // Progress outside 0 to 1 draws in place. RollInLeft brings the left edge from -40 to 30, so at
  // 0.5 it is at -5 and columns 0 to 34 show. ZoomIn at 0.5 makes 40 x 20 into 20 x 10 about (50,
  // 30). DrawLeftToRight and StretchLeftToRight have equal bounds at 0.5, yet X 49 is still red in
  // the clipped one while X 45 is already blue in the squeezed one. A layer away from the page's
  // centre passes only near its place on a diagonal run line: (10, 30) comes out at (12, 31).
  return {
      {laNone, 1, kInPlace, {leftRed, rightBlue}},
      {laRollInLeft, 1.0001f, kInPlace, {leftRed}},
      {laRollInLeft, -0.1f, kInPlace, {leftRed}},
      {laCharByCharIn, 0.5f, kInPlace, {leftRed, rightBlue}},
      {60, 0.5f, kInPlace, {leftRed, rightBlue}},
      // Moves along one axis.
      {laRollInLeft, 0, kNothing, {}},
      {laRollInLeft, 0.5f, TRect(0, 20, 35, 40), {{0, 30, kRed}, {34, 30, kBlue}}},
      {laRollInLeft, 1, kInPlace, {leftRed}},
      {laRollInRight, 0, kNothing, {}},
      {laRollInRight, 0.5f, TRect(65, 20, 100, 40), {{65, 30, kRed}, {99, 30, kBlue}}},
      {laRollInRight, 1, kInPlace, {}},
      {laRollOutLeft, 0, kInPlace, {}},
      {laRollOutLeft, 0.5f, TRect(0, 20, 35, 40), {}},
      {laRollOutLeft, 1, kNothing, {}},
      {laRollOutRight, 0, kInPlace, {}},
      {laRollOutRight, 0.5f, TRect(65, 20, 100, 40), {}},
      {laRollOutRight, 1, kNothing, {}},
      {laRollInTop, 0, kNothing, {}},
      {laRollInTop, 0.5f, TRect(30, 0, 70, 20), {{35, 0, kRed}}},
      {laRollInTop, 1, kInPlace, {}},
      {laRollInBottom, 0, kNothing, {}},
      {laRollInBottom, 0.5f, TRect(30, 40, 70, 60), {}},
      {laRollInBottom, 1, kInPlace, {}},
      {laRollOutTop, 0, kInPlace, {}},
      {laRollOutTop, 0.5f, TRect(30, 0, 70, 20), {}},
      {laRollOutTop, 1, kNothing, {}},
      {laRollOutBottom, 0, kInPlace, {}},
      {laRollOutBottom, 0.5f, TRect(30, 40, 70, 60), {}},
      {laRollOutBottom, 1, kNothing, {}},
      // Run lines across the page.
      {laRunLineLeftToRight, 0, kNothing, {}},
      {laRunLineLeftToRight, 0.5f, kInPlace, {leftRed}},
      {laRunLineLeftToRight, 1, kNothing, {}},
      {laRunLineRightToLeft, 0, kNothing, {}},
      {laRunLineRightToLeft, 0.5f, kInPlace, {}},
      {laRunLineRightToLeft, 1, kNothing, {}},
      {laRunLineTopToBottom, 0, kNothing, {}},
      {laRunLineTopToBottom, 0.5f, kInPlace, {}},
      {laRunLineTopToBottom, 1, kNothing, {}},
      {laRunLineBottomToTop, 0, kNothing, {}},
      {laRunLineBottomToTop, 0.5f, kInPlace, {}},
      {laRunLineBottomToTop, 1, kNothing, {}},
      // Zooms about the centre.
      {laZoomIn, 0, kNothing, {}},
      {laZoomIn, 0.5f, TRect(40, 25, 60, 35), {{45, 30, kRed}, {55, 30, kBlue}}},
      {laZoomIn, 1, kInPlace, {}},
      {laZoomOut, 0, kInPlace, {}},
      {laZoomOut, 0.5f, TRect(40, 25, 60, 35), {}},
      {laZoomOut, 1, kNothing, {}},
      // Diagonal moves.
      {laMoveFromCornerLT, 0, kNothing, {}},
      {laMoveFromCornerLT, 0.5f, TRect(0, 0, 35, 20), {}},
      {laMoveFromCornerLT, 1, kInPlace, {}},
      {laMoveFromCornerRT, 0.5f, TRect(65, 0, 100, 20), {}},
      {laMoveFromCornerLB, 0.5f, TRect(0, 40, 35, 60), {}},
      {laMoveFromCornerRB, 0.5f, TRect(65, 40, 100, 60), {}},
      {laMoveToCornerLT, 0, kInPlace, {}},
      {laMoveToCornerLT, 0.5f, TRect(0, 0, 35, 20), {}},
      {laMoveToCornerLT, 1, kNothing, {}},
      {laMoveToCornerRT, 0.5f, TRect(65, 0, 100, 20), {}},
      {laMoveToCornerLB, 0.5f, TRect(0, 40, 35, 60), {}},
      {laMoveToCornerRB, 0.5f, TRect(65, 40, 100, 60), {}},
      // Diagonal run lines: through the layer's place halfway, off the page at the ends, on both
      // sides of the diagonal.
      {laRunLineFromCornerLT, 0, kNothing, {}},
      {laRunLineFromCornerLT, 0.5f, kInPlace, {}},
      {laRunLineFromCornerLT, 1, kNothing, {}},
      {laRunLineFromCornerLB, 0, kNothing, {}},
      {laRunLineFromCornerLB, 0.5f, kInPlace, {}},
      {laRunLineFromCornerRT, 0, kNothing, {}},
      {laRunLineFromCornerRT, 0.5f, kInPlace, {}},
      {laRunLineFromCornerRB, 0, kNothing, {}},
      {laRunLineFromCornerRB, 0.5f, kInPlace, {}},
      {laRunLineFromCornerLT, 0.5f, TRect(12, 31, 52, 51), {}, {10, 30, 50, 50}},
      {laRunLineFromCornerLT, 0.5f, TRect(52, 6, 92, 26), {}, {50, 5, 90, 25}},
      {laRunLineFromCornerLB, 0.5f, TRect(52, 34, 92, 54), {}, {50, 35, 90, 55}},
      // Clip kinds draw part of the layer unscaled, scale kinds all of it squeezed.
      {laDrawLeftToRight, 0, kNothing, {}},
      {laDrawLeftToRight, 0.5f, TRect(30, 20, 50, 40), {{49, 30, kRed}}},
      {laDrawRightToLeft, 0.5f, TRect(50, 20, 70, 40), {{50, 30, kBlue}}},
      {laDrawTopToBottom, 0.5f, TRect(30, 20, 70, 30), {{35, 25, kRed}, {65, 25, kBlue}}},
      {laDrawBottomToTop, 0.5f, TRect(30, 30, 70, 40), {}},
      {laDrawFromCenter, 0.5f, TRect(40, 20, 60, 40), {{45, 30, kRed}, {55, 30, kBlue}}},
      {laEraseLeftToRight, 0.5f, TRect(50, 20, 70, 40), {{50, 30, kBlue}}},
      {laEraseRightToLeft, 0.5f, TRect(30, 20, 50, 40), {{49, 30, kRed}}},
      {laEraseTopToBottom, 0.5f, TRect(30, 30, 70, 40), {}},
      {laEraseBottomToTop, 0.5f, TRect(30, 20, 70, 30), {}},
      {laEraseToCenter, 0.5f, TRect(40, 20, 60, 40), {{45, 30, kRed}}},
      {laStretchLeftToRight, 0.5f, TRect(30, 20, 50, 40), {{35, 30, kRed}, {45, 30, kBlue}}},
      {laStretchRightToLeft, 0.5f, TRect(50, 20, 70, 40), {{55, 30, kRed}, {65, 30, kBlue}}},
      {laStretchTopToBottom, 0.5f, TRect(30, 20, 70, 30), {{35, 25, kRed}, {65, 25, kBlue}}},
      {laStretchBottomToTop, 0.5f, TRect(30, 30, 70, 40), {}},
      {laStretchFromCenter, 0.5f, TRect(40, 20, 60, 40), {{45, 30, kRed}, {55, 30, kBlue}}},
      {laCompressLeftToRight, 0.5f, TRect(50, 20, 70, 40), {{55, 30, kRed}, {65, 30, kBlue}}},
      {laCompressRightToLeft, 0.5f, TRect(30, 20, 50, 40), {{35, 30, kRed}, {45, 30, kBlue}}},
      {laCompressTopToBottom, 0.5f, TRect(30, 30, 70, 40), {}},
      {laCompressBottomToTop, 0.5f, TRect(30, 20, 70, 30), {}},
      {laCompressToCenter, 0.5f, TRect(40, 20, 60, 40), {{45, 30, kRed}, {55, 30, kBlue}}},
  };
}

std::string CaseName(const TGoldenCase& C) { return "kind " + std::to_string(C.Kind) + " at " + std::to_string(C.P); }

}  // namespace

TEST_F(PlxLayerTest, EveryAnimationFamilyPaintsItsGoldenPixels) {
  TBitmap32 target;
  for (const TGoldenCase& c : GoldenCases()) {
    PaintGolden(Page, c, target);
    EXPECT_EQ(PaintedBox(target), c.Box) << CaseName(c);
    // Bounds alone cannot tell which part of the layer is shown or whether it was scaled; the
    // spots decide that.
    for (const TPaintSpot& s : c.Spots) EXPECT_EQ(target.Pixel(s.X, s.Y), s.Colour) << CaseName(c) << " " << s.X << "," << s.Y;
  }
}

TEST_F(PlxLayerTest, TheGoldenPixelsAreTheSameWhenDrawnOnAnotherThread) {
  std::vector<std::vector<TColor32>> here, there;
  // Builds a view and a page of its own on whichever thread calls it, so the two runs share no
  // layer or page.
  auto render = [](std::vector<std::vector<TColor32>>& Out) {
    TTestLayerView view;
    auto* page = TTestLayerPage::Create(nullptr);
    // The page holds a pointer to a local view, so it is freed below before the view goes out of
    // scope.
    page->View = &view;
    page->SetLocation(TFloatRect(0, 0, 100, 60));
    TBitmap32 target;
    for (const TGoldenCase& c : GoldenCases()) {
      PaintGolden(page, c, target);
      // The pixels are copied out, since the next case paints over the same target.
      Out.emplace_back(target.Bits(), target.Bits() + 100 * 60);
    }
    page->Free();
  };
  render(here);
  std::thread worker([&] { render(there); });
  // The runs follow one another and never overlap: this compares the results of two threads, not
  // their behaviour side by side.
  worker.join();
  ASSERT_EQ(here.size(), there.size());
  for (size_t i = 0; i < here.size(); ++i) EXPECT_TRUE(here[i] == there[i]) << i;
}

TEST_F(PlxLayerTest, TransparencyActiveLayerAndGroupFrame) {
  auto* layer = AddLayer(TFloatRect(30, 20, 70, 40));
  TBitmap32 target(100, 60);
  // Half transparent: master alpha 255 - Round(127.5) = 127.
  layer->SetTransparent(0.5f);
  target.Clear(0);
  layer->Paint(&target, pf_Bitmap);
  EXPECT_EQ(target.Pixel(35, 30) >> 24, 127u);
  EXPECT_EQ(layer->Buffer()->MasterAlpha(), 127);
  // Fully transparent: nothing at all, not even the frame of a group selection.
  auto* other = AddLayer(TFloatRect(0, 0, 10, 10));
  // The second argument adds to the selection, so the two layers form a group, which the drag mode
  // below confirms.
  View.SelectLayer(layer, true);
  View.SelectLayer(other, true);
  ASSERT_EQ(layer->DragMode(), ldm_MultyTransform);
  layer->SetTransparent(1);
  target.Clear(0);
  // Both content and frame are asked for, so an empty target shows that full transparency
  // suppresses the two of them.
  layer->Paint(&target, TPlxPaintFlag(pf_Bitmap) | pf_Corner);
  EXPECT_EQ(PaintedBox(target), kNothing);
  layer->SetTransparent(0);
  target.Clear(0);
  // With the corner flag alone the handles and frame appear but the middle of the layer stays
  // blank.
  layer->Paint(&target, pf_Corner);
  EXPECT_EQ(target.Pixel(30, 20), View.Corners[1]->FillColor) << "handle 1 on the left-top corner";
  EXPECT_NE(target.Pixel(50, 20), 0u) << "the frame's top side";
  EXPECT_EQ(target.Pixel(50, 30), 0u) << "no content without pf_Bitmap";
  // The view's active layer is always drawn in place.
  layer->SetLayerAnimation(laRollInLeft);
  // At progress 0 this entrance would show nothing, as the table of cases has it, so a box in
  // place shows that the animation is skipped for the active layer.
  layer->SetProgressAnimation(0);
  target.Clear(0);
  layer->Paint(&target, pf_Bitmap);
  EXPECT_EQ(PaintedBox(target), kInPlace);
}

TEST_F(PlxLayerTest, RollsUnrollTheLayerBehindABandOfWindings) {
  struct Case {
    const char* Name;
    int Kind;
    float P;
    TFloatRect Layer;
    TRect Box;
  };
  // The box is the unrolled part plus a band of a tenth of the side. At 0.5 a height of 100 gives
  // 50 + 10, so rows 50 to 109, and a width of 300 gives 150 + 30. The centre kind has a band at
  // both ends: 10 + 2 x 2 = 14 rows, 23 to 36. A side under 10 has no band, so a height of 8 shows
  // 4 rows. At the full end the box stops at the layer's own edge, and exits run the other way,
  // complete at 0.
  const Case cases[] = {
      {"entrance at 1: all in place", laRollFromBottom, 1, {30, 20, 70, 40}, TRect(30, 20, 70, 40)},
      {"entrance at 0: a band of h / 10", laRollFromBottom, 0, {30, 20, 70, 40}, TRect(30, 38, 70, 40)},
      {"from the top at 0", laRollFromTop, 0, {30, 20, 70, 40}, TRect(30, 20, 70, 22)},
      {"exit at 0: all in place", laRollUpFromTop, 0, {30, 20, 70, 40}, TRect(30, 20, 70, 40)},
      {"under 10 pixels: only the unrolled part", laRollFromBottom, 0.5f, {30, 20, 70, 28}, TRect(30, 24, 70, 28)},
      {"centre at 0.5: a middle band and two rolls", laRollVertFromCenter, 0.5f, {30, 20, 70, 40},
       TRect(30, 23, 70, 37)},
      {"q 50 on 300 x 100: J = 50", laRollFromTop, 0.5f, {50, 50, 350, 150}, TRect(50, 50, 350, 110)},
      {"q 50 on 300 x 100: L = 150", laRollFromLeft, 0.5f, {50, 50, 350, 150}, TRect(50, 50, 230, 150)},
      {"from the right at 0", laRollFromRight, 0, {30, 20, 70, 40}, TRect(66, 20, 70, 40)},
      {"horizontal exit at 0", laRollUpFromLeft, 0, {30, 20, 70, 40}, TRect(30, 20, 70, 40)},
      {"horizontal centre at 1", laRollHorizFromCenter, 1, {30, 20, 70, 40}, TRect(30, 20, 70, 40)},
      {"a layer of no size", laRollFromBottom, 0.5f, {30, 20, 30, 20}, TRect(0, 0, 0, 0)},
  };
  // Larger than the page, because the 300 x 100 layers reach to X 350 and Y 150.
  TBitmap32 target(400, 200);
  for (const Case& c : cases) {
    auto* layer = AddLayer(c.Layer);
    layer->SetLayerAnimation(static_cast<TPlxLayerAnimation>(c.Kind));
    layer->SetProgressAnimation(c.P);
    target.Clear(0);
    layer->Paint(&target, pf_Bitmap);
    EXPECT_EQ(PaintedBox(target), c.Box) << c.Name;
    layer->Free();
  }
  // The front face is the brightest part of the roll, still shaded by 64 at its edges.
  auto* layer = AddLayer(TFloatRect(30, 20, 70, 40));
  layer->SetLayerAnimation(laRollFromBottom);
  // At 0 the band is all there is: 20 / 10 = 2 rows, 38 and 39.
  layer->SetProgressAnimation(0);
  target.Clear(0);
  layer->Paint(&target, pf_Bitmap);
  // 0xBF is 255 - 64. Green and blue are already 0 and stay there, and the alpha is not shaded.
  EXPECT_EQ(target.Pixel(35, 38), 0xFFBF0000u);
  EXPECT_EQ(target.Pixel(35, 39), 0xFFBF0000u);
}

TEST_F(PlxLayerTest, PrintingDuringARollRestoresTheBufferNotASlice) {
  auto* layer = AddLayer(TFloatRect(30, 20, 70, 40));
  layer->SetLayerAnimation(laRollFromBottom);
  // Partway through the roll, where painting works with slices of the layer and one of them could
  // be left behind as its buffer.
  layer->SetProgressAnimation(0.3f);
  layer->Buffer()->SetPixel(3, 3, 0xFF123456u);  // a mark the re-render in print mode replaces
  // Holds the mark as well, so the comparison after printing fails if the buffer was merely
  // rendered again and not put back.
  const std::vector<TColor32> before(layer->Buffer()->Bits(), layer->Buffer()->Bits() + 40 * 20);
  TBitmap32 target(100, 60);
  target.Clear(0);
  layer->Print(&target);
  EXPECT_NE(PaintedBox(target), kNothing);
  // The size is asserted first, as the comparison below reads 40 x 20 pixels from the buffer.
  ASSERT_EQ(layer->Buffer()->Width(), 40);
  ASSERT_EQ(layer->Buffer()->Height(), 20);
  EXPECT_TRUE(std::vector<TColor32>(layer->Buffer()->Bits(), layer->Buffer()->Bits() + 40 * 20) == before);
  EXPECT_EQ(layer->Bitmap()->Width(), 40);
}

TEST_F(PlxLayerTest, RepeatedPrintsDrawTheLayerAsItIsNowAndKeepItsBuffer) {
  // A render prints every frame: each print shows the layer where and how it is at that print, not
  // what an earlier print left, and leaves the layer's own buffer and its settings as they were.
  auto* layer = AddLayer(TFloatRect(30, 20, 70, 40));
  layer->SetTransparent(0.5f);
  struct TStep {
    TFloatRect Position;
    TRect Box;
  };
  // The layer moves and changes size, then stays for one print, then returns to its first place.
  // The repeat shows a print that changes nothing, the return one that must not reuse the smaller
  // picture.
  const TStep steps[] = {
      {TFloatRect(30, 20, 70, 40), TRect(30, 20, 70, 40)},
      {TFloatRect(10, 5, 30, 25), TRect(10, 5, 30, 25)},
      {TFloatRect(10, 5, 30, 25), TRect(10, 5, 30, 25)},
      {TFloatRect(30, 20, 70, 40), TRect(30, 20, 70, 40)},
  };
  TBitmap32 first;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    layer->SetPosition(steps[i].Position);
    TBitmap32& screen = *layer->Buffer();
    // Taken after the move, because the position decides the buffer's size: 40 x 20 at first, 20 x
    // 20 in the middle steps.
    const std::vector<TColor32> before(screen.Bits(), screen.Bits() + size_t(screen.Width()) * screen.Height());
    // Kept as plain values, since the buffer is looked up again after the print and must still
    // have these measures.
    const int w = screen.Width(), h = screen.Height();
    const uint8_t alpha = screen.MasterAlpha();
    TBitmap32 target(100, 60);
    target.Clear(0);
    layer->Print(&target);
    EXPECT_EQ(PaintedBox(target), steps[i].Box);
    ASSERT_EQ(layer->Buffer()->Width(), w);
    ASSERT_EQ(layer->Buffer()->Height(), h);
    EXPECT_TRUE(std::vector<TColor32>(layer->Buffer()->Bits(), layer->Buffer()->Bits() + size_t(w) * h) == before);
    // The layer is half transparent, so a print that reset the alpha on the screen buffer would
    // show here.
    EXPECT_EQ(layer->Buffer()->MasterAlpha(), alpha);
    if (i == 0) first.Assign(target);
    // Step 3 has the position of step 0, so the whole target must match byte for byte, at 4 bytes
    // a pixel; a trace of the prints between would differ.
    if (i == 3) {
      EXPECT_EQ(memcmp(first.Bits(), target.Bits(), 100 * 60 * 4), 0);
    }
  }
}

TEST_F(PlxLayerTest, ARotatedLayerRendersItsTurnedRectangle) {
  auto* layer = AddLayer(TFloatRect(30, 20, 70, 40), 30);
  TBitmap32 target(100, 60);
  target.Clear(0);
  layer->Paint(&target, pf_Bitmap);
  const TFloatPoint centre = layer->GetCornerPosition(4);
  // Index 4 is the centre and 0, 2, 6 and 8 are the corners. Each probe lies 80 percent of the way
  // out from the centre, well inside the edge, where blended edge pixels cannot spoil an exact
  // match.
  for (int i : {0, 2, 6, 8}) {
    const TFloatPoint c = layer->GetCornerPosition(i);
    const int x = static_cast<int>(centre.X + 0.8f * (c.X - centre.X));
    const int y = static_cast<int>(centre.Y + 0.8f * (c.Y - centre.Y));
    EXPECT_EQ(target.Pixel(x, y), kRed) << "inside near corner " << i;
  }
  // The unturned rectangle's corners lie outside the turned one.
  for (const TPoint& p : {TPoint(30, 20), TPoint(69, 20), TPoint(30, 39), TPoint(69, 39)})
    EXPECT_EQ(target.Pixel(p.X, p.Y), 0u) << p.X << "," << p.Y;
}

TEST_F(PlxLayerTest, AFailedSizeEmptiesTheBitmapAndDrawsNothing) {
  auto* layer = AddLayer(TFloatRect(30, 20, 70, 40));
  // The layer starts with a valid bitmap and then loads a width near the limit of a float. The
  // text is accepted as a number, but no bitmap of that width can be made, so the old one must not
  // remain.
  ASSERT_TRUE(layer->LoadFromString(QStringLiteral("<TPlxLayerBitmap Location.X1=\"0\" Location.Y1=\"0\" "
                                                   "Location.X2=\"3e38\" Location.Y2=\"10\"/>")));
  EXPECT_TRUE(layer->Bitmap()->Empty());
  TBitmap32 target(100, 60);
  target.Clear(0);
  EXPECT_NO_THROW(layer->Paint(&target, pf_Bitmap));
  EXPECT_EQ(PaintedBox(target), kNothing);
  // A roll works out its band and slices from the bitmap, so it is tried on the empty one too.
  layer->SetLayerAnimation(laRollFromLeft);
  layer->SetProgressAnimation(0.5f);
  EXPECT_NO_THROW(layer->Paint(&target, pf_Bitmap));
  // NaN compares false with every number, so it passes through neither end of a range check in the
  // usual way.
  layer->SetProgressAnimation(NAN);
  EXPECT_NO_THROW(layer->Paint(&target, pf_Bitmap));
  EXPECT_EQ(PaintedBox(target), kNothing);
}

TEST(PlxLayerRamps, RowsAndColumnsGetATriangularShade) {
  struct Case {
    bool Columns;
    uint8_t Amount;
    int32_t Count;
    std::vector<int> Offsets;
  };
  // Offsets are what is added to each colour byte, line by line. Rows and columns do not share one
  // profile: with amount 4 over 4 lines the rows get -4, -4, -2, -4 and the columns -4, -2, 0, -2.
  // An amount of 0 changes nothing, and neither does a band one column wide.
  const Case cases[] = {
      {false, 4, 4, {-4, -4, -2, -4}},
      {false, 2, 8, {-2, -2, -2, -1, -1, -2, -2, -3}},
      {true, 4, 4, {-4, -2, 0, -2}},
      {true, 2, 8, {-2, -2, -1, -1, -2, -2, -3, -3}},
      {false, 0, 4, {0, 0, 0, 0}},
      {true, 9, 1, {0}},
  };
  for (const Case& c : cases) {
    // Three pixels across the band; the last of them is read, which shows that the shade runs over
    // the full width or height.
    TBitmap32 b(c.Columns ? c.Count : 3, c.Columns ? 3 : c.Count);
    // The middle value 0x80 leaves room below, so none of the small offsets is cut off at 0.
    b.Clear(0x80808080u);
    if (c.Columns)
      AddRampColumns(b, c.Amount, 0, c.Count);
    else
      AddRampRows(b, c.Amount, c.Count);
    for (int32_t i = 0; i < c.Count; ++i) {
      const TColor32 p = c.Columns ? b.Pixel(i, 2) : b.Pixel(2, i);
      // With an offset of -4, 0x80 becomes 0x7C in all three colours while the alpha stays 0x80.
      const auto v = static_cast<uint8_t>(0x80 + c.Offsets[static_cast<size_t>(i)]);
      EXPECT_EQ(p, 0x80000000u | (TColor32{v} << 16) | (TColor32{v} << 8) | v)
          << (c.Columns ? "columns " : "rows ") << int{c.Amount} << "/" << c.Count << " at " << i;
    }
  }
  // Values stay within a byte and only the band changes.
  TBitmap32 b(6, 2);
  b.Clear(0xFF020202u);
  // The band starts at column 2, and the 10 reaches past the 6 columns there are, so it has to be
  // cut at the bitmap's edge. Column 1 keeps its colour, while in column 2 the value 2 falls to 0
  // and does not wrap round; the alpha is untouched.
  AddRampColumns(b, 64, 2, 10);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF020202u);
  EXPECT_EQ(b.Pixel(2, 0), 0xFF000000u);
}
