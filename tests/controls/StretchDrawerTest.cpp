// The three-slice drawers and the vertical re-size of skin pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/StretchDrawer.h"

namespace {

// Small pictures in plain colours, or with a different colour in each row, are drawn or re-sized,
// and the results are compared pixel by pixel. A drawer is given pointers to pictures that the
// test owns; ResizeBitmaps puts a copy owned by the drawer in the slot and works from the assigned
// picture each time. StretchBitmapVert is also called directly, for its border limits and for
// missing or empty pictures. The pictures are declared before the drawer that uses them, so they
// outlive it.
constexpr TColor32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

std::unique_ptr<TBitmap32> Solid(int W, int H, TColor32 Color, TDrawMode Mode = dmOpaque) {
  auto b = std::make_unique<TBitmap32>(W, H);
  b->Clear(Color);
  b->SetDrawMode(Mode);
  return b;
}

// Every row a colour of its own (opaque): row y is 0xFF000000 + Seed + y * 0x010203.
std::unique_ptr<TBitmap32> Rows(int W, int H, TColor32 Seed) {
  // With seed 0x102030, row 0 is 0xFF102030 and row 1 is 0xFF112233. The mask drops a carry out of
  // the red byte, so alpha stays 0xFF.
  auto b = std::make_unique<TBitmap32>(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      b->SetPixel(x, y, 0xFF000000u | ((Seed + static_cast<TColor32>(y) * 0x010203u) & 0xFFFFFF));
  return b;
}

// The pixels are copied out, so a snapshot taken before a call is unaffected by later writes to
// the picture.
std::vector<TColor32> Bytes(const TBitmap32& B) {
  return std::vector<TColor32>(B.Bits(), B.Bits() + B.Width() * B.Height());
}

bool SameRow(const TBitmap32& A, int RowA, const TBitmap32& B, int RowB) {
  // Widths are compared first, so memcmp never runs past the end of a narrower row.
  return A.Width() == B.Width() &&
         std::memcmp(A.ScanLine(RowA), B.ScanLine(RowB), static_cast<size_t>(A.Width()) * 4) == 0;
}

int CountColour(const TBitmap32& B, TColor32 Color) {
  int n = 0;
  for (TColor32 p : Bytes(B)) n += p == Color;
  return n;
}

}  // namespace

TEST(StretchDrawer, OnlyALeftPictureDrawsAtTheTopLeftAndNothingElse) {
  auto left = Solid(5, 4, kRed);
  TStretchDrawer drawer;
  drawer.SetBitmapLeft(left.get());
  TBitmap32 target(50, 30);
  target.Clear(0);
  // The rectangle reaches below the 30 rows of the target and is larger than the picture, yet the
  // 5 x 4 picture is neither stretched nor repeated: it covers columns 10 to 14 and rows 7 to 10.
  drawer.Draw(TRect(10, 7, 40, 100), target);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool inside = x >= 10 && x < 15 && y >= 7 && y < 11;
      ASSERT_EQ(target.Pixel(x, y), inside ? kRed : 0u) << x << "," << y;
    }
}

TEST(StretchDrawer, CapsAtTheirSizeAndTheCentreStretchedBetween) {
  auto left = Solid(3, 4, kRed), center = Solid(1, 4, kGreen), right = Solid(2, 6, kBlue);
  TStretchDrawer drawer;
  drawer.SetBitmapLeft(left.get());
  drawer.SetBitmapCenter(center.get());
  drawer.SetBitmapRight(right.get());
  TBitmap32 target(40, 20);
  target.Clear(0);
  // The left cap takes columns 10 to 12, the right cap 28 and 29, and the centre the 15 columns
  // from 13 to 27. Each part keeps its own height from row 5 down: 4 rows for the left and centre,
  // 6 for the right, though the rectangle has only 2.
  drawer.Draw(TRect(10, 5, 30, 7), target);  // the bottom is not used
  EXPECT_EQ(target.Pixel(10, 8), kRed);
  EXPECT_EQ(target.Pixel(12, 5), kRed);
  EXPECT_EQ(target.Pixel(13, 5), kGreen);
  EXPECT_EQ(target.Pixel(27, 8), kGreen);
  EXPECT_EQ(target.Pixel(27, 9), 0u);
  EXPECT_EQ(target.Pixel(28, 10), kBlue);
  EXPECT_EQ(target.Pixel(30, 5), 0u);
  EXPECT_EQ(CountColour(target, kGreen), 15 * 4);

  // Caps wider than the rectangle: the centre has no room and is not drawn (never mirrored).
  target.Clear(0);
  // The caps need 3 + 2 = 5 columns. A width of 4 leaves -1 for the centre, and the width of 5
  // below leaves exactly 0.
  drawer.Draw(TRect(0, 0, 4, 5), target);
  EXPECT_EQ(CountColour(target, kGreen), 0);
  target.Clear(0);
  drawer.Draw(TRect(0, 0, 5, 5), target);
  EXPECT_EQ(CountColour(target, kGreen), 0);
}

TEST(StretchDrawer, ResizeKeepsBordersAndWorksFromTheKeptSources) {
  auto source = Rows(4, 10, 0x102030);
  const std::vector<TColor32> before = Bytes(*source);
  TStretchDrawer drawer;
  drawer.SetBitmapLeft(source.get());
  // The top 2 rows and the bottom 3 are kept, so source rows 7 to 9 land on rows 17 to 19. The 5
  // rows between are stretched over the 15 that remain.
  drawer.ResizeBitmaps(20, 2, 3);
  TBitmap32* copy = drawer.BitmapLeft();
  ASSERT_NE(copy, source.get());
  ASSERT_EQ(copy->Width(), 4);
  ASSERT_EQ(copy->Height(), 20);
  EXPECT_TRUE(SameRow(*copy, 0, *source, 0));
  EXPECT_TRUE(SameRow(*copy, 1, *source, 1));
  EXPECT_TRUE(SameRow(*copy, 17, *source, 7));
  EXPECT_TRUE(SameRow(*copy, 19, *source, 9));
  EXPECT_EQ(Bytes(*source), before) << "the source is never written";

  // Back to the source's own height: an exact copy, which only a re-size from the source gives.
  drawer.ResizeBitmaps(10, 2, 3);
  EXPECT_EQ(drawer.BitmapLeft(), copy) << "the same owned copy";
  EXPECT_EQ(Bytes(*drawer.BitmapLeft()), before);

  // Borders filling the height: an exact copy of the source at its size, with its modes.
  source->SetDrawMode(dmBlend);
  source->SetCombineMode(cmMerge);
  // 2 + 3 uses up the whole height of 5, so the result keeps the source's 10 rows instead of the
  // height asked for. The modes were set after the earlier re-sizes, so they have to be taken from
  // the source again.
  drawer.ResizeBitmaps(5, 2, 3);
  EXPECT_EQ(drawer.BitmapLeft()->Height(), 10);
  EXPECT_EQ(Bytes(*drawer.BitmapLeft()), before);
  EXPECT_EQ(drawer.BitmapLeft()->DrawMode(), dmBlend);
  EXPECT_EQ(drawer.BitmapLeft()->CombineMode(), cmMerge);
}

TEST(StretchDrawer, MergeCopyOntoTransparentIsByteExact) {
  TBitmap32 source(3, 6);
  // Alpha climbs from 20 to 220 in steps of 40, so all rows are partly transparent, and a copy
  // that blended instead of carrying the values over would show in the bytes.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 3; ++x) source.SetPixel(x, y, (static_cast<TColor32>(20 + 40 * y) << 24) | 0x00806040u | x);
  source.SetDrawMode(dmBlend);
  source.SetCombineMode(cmBlend);
  TBitmap32 target;
  StretchBitmapVert(&source, &target, 12, 2, 2);
  ASSERT_EQ(target.Height(), 12);
  EXPECT_TRUE(SameRow(target, 0, source, 0));
  EXPECT_TRUE(SameRow(target, 1, source, 1));
  EXPECT_TRUE(SameRow(target, 10, source, 4));
  EXPECT_TRUE(SameRow(target, 11, source, 5));
  EXPECT_EQ(target.DrawMode(), dmBlend);
  EXPECT_EQ(target.CombineMode(), cmBlend);
  EXPECT_EQ(source.CombineMode(), cmBlend) << "restored";
}

TEST(StretchDrawer, BordersTallerThanATinyPictureNeverReadOutsideIt) {
  auto tiny = Rows(3, 2, 0x405060);
  TBitmap32 target;
  // Both borders are cut to the 2 rows the picture has. They fill rows 0 and 1 and rows 18 and 19,
  // and with no middle rows left to stretch, rows 2 to 17 stay clear.
  StretchBitmapVert(tiny.get(), &target, 20, 4, 4);
  ASSERT_EQ(target.Width(), 3);
  ASSERT_EQ(target.Height(), 20);
  EXPECT_TRUE(SameRow(target, 0, *tiny, 0));
  EXPECT_TRUE(SameRow(target, 1, *tiny, 1));
  EXPECT_TRUE(SameRow(target, 18, *tiny, 0));
  EXPECT_TRUE(SameRow(target, 19, *tiny, 1));
  for (int y = 2; y < 18; ++y) EXPECT_EQ(target.Pixel(1, y), 0u) << y;

  // Negative borders count as 0: the whole picture stretched.
  StretchBitmapVert(tiny.get(), &target, 8, -5, -1);
  ASSERT_EQ(target.Height(), 8);
  EXPECT_EQ(target.Pixel(0, 0), tiny->Pixel(0, 0));
  EXPECT_EQ(target.Pixel(0, 7), tiny->Pixel(0, 1));

  // Missing or empty pictures change nothing; a picture re-sized into itself works from a copy.
  TBitmap32 empty;
  StretchBitmapVert(&empty, &target, 8, 0, 0);
  StretchBitmapVert(nullptr, &target, 8, 0, 0);
  StretchBitmapVert(tiny.get(), nullptr, 8, 0, 0);
  // The height is still 8 from the stretch before, so the calls with an empty or a null source did
  // not touch the target.
  EXPECT_EQ(target.Height(), 8);
  StretchBitmapVert(tiny.get(), tiny.get(), 4, 1, 1);
  EXPECT_EQ(tiny->Height(), 4);
}

TEST(StretchDrawerEx, ModesPickTheLook) {
  auto normal = Solid(2, 2, kRed), move = Solid(2, 2, kGreen), down = Solid(2, 2, kBlue);
  TStretchDrawerEx drawer;
  drawer.NormalDrawer.SetBitmapLeft(normal.get());
  drawer.MoveDrawer.SetBitmapLeft(move.get());
  drawer.DownDrawer.SetBitmapLeft(down.get());
  // Modes 0, 1 and 2 pick the normal, move and down drawers; the other values tried, up to the
  // largest a byte holds, fall back to normal.
  const std::pair<uint8_t, TColor32> cases[] = {{0, kRed}, {1, kGreen}, {2, kBlue}, {5, kRed}, {255, kRed}};
  for (const auto& [mode, colour] : cases) {
    TBitmap32 target(4, 4);
    target.Clear(0);
    // Draw keeps the picture's 2 x 2 size, so it ends at (2, 2) and leaves (3, 3) clear although
    // the rectangle covers it. StretchDraw fills its whole rectangle, 4 x 4 = 16 pixels.
    drawer.Draw(TRect(1, 1, 4, 4), target, mode);
    EXPECT_EQ(target.Pixel(1, 1), colour) << int(mode);
    EXPECT_EQ(target.Pixel(3, 3), 0u) << int(mode);
    drawer.StretchDraw(TRect(0, 0, 4, 4), target, mode);
    EXPECT_EQ(CountColour(target, colour), 16) << int(mode);
  }
  drawer.ResizeBitmaps(6, 0, 0);
  EXPECT_EQ(drawer.NormalDrawer.BitmapLeft()->Height(), 6);
  EXPECT_EQ(drawer.MoveDrawer.BitmapLeft()->Height(), 6);
  EXPECT_EQ(drawer.DownDrawer.BitmapLeft()->Height(), 6);
  EXPECT_EQ(normal->Height(), 2);
}

// The host re-assigns its pictures at every skin change and re-sizes again: the drawer never writes
// into a picture it was given, never loses its own copy and never frees the host's pictures.
TEST(StretchDrawer, NewPicturesAfterAResizeStayTheHostsOwn) {
  auto a = Rows(4, 10, 0x010101), b = Rows(4, 10, 0x808080);
  const std::vector<TColor32> aBefore = Bytes(*a), bBefore = Bytes(*b);
  {
    TStretchDrawer drawer;
    drawer.SetBitmapLeft(a.get());
    // One picture sits in two slots. Replacing it in the left slot later must leave the centre's
    // re-sized copy as it is.
    drawer.SetBitmapCenter(a.get());
    drawer.ResizeBitmaps(27, 2, 2);
    EXPECT_EQ(drawer.BitmapLeft()->Height(), 27);
    drawer.SetBitmapLeft(b.get());
    EXPECT_EQ(drawer.BitmapLeft(), b.get()) << "un-resized until the next re-size";
    EXPECT_EQ(drawer.BitmapCenter()->Height(), 27);
    drawer.ResizeBitmaps(40, 2, 2);
    const TBitmap32* slot = drawer.BitmapLeft();
    ASSERT_NE(slot, b.get());
    EXPECT_EQ(slot->Height(), 40);
    EXPECT_TRUE(SameRow(*slot, 0, *b, 0)) << "made from B";
    // With a bottom border of 2, the last row of the 40 is the last row of the 10.
    EXPECT_TRUE(SameRow(*slot, 39, *b, 9));
    EXPECT_EQ(a->Height(), 10);
    EXPECT_EQ(b->Height(), 10);
    EXPECT_EQ(Bytes(*a), aBefore);
    EXPECT_EQ(Bytes(*b), bBefore);
    drawer.SetBitmapCenter(nullptr);
    EXPECT_EQ(drawer.BitmapCenter(), nullptr);
  }
  // The drawer is gone by now, so these reads also show that its destructor left both pictures
  // alone.
  EXPECT_EQ(Bytes(*a), aBefore);
  EXPECT_EQ(Bytes(*b), bBefore);
}
