/*
 * Checks the store that packs small icons into numbered PNG sheets and reads them back.
 * Start(false) opens a manager for writing and Start(true) for reading; AddImage returns the
 * position that GetImage later needs, so callers must keep it. A full sheet is saved at once and
 * the last one by Finish or the destructor, which must come before a reader opens the folder. Each
 * test uses a folder of its own.
 */
#include "engine/export/PresetIcons.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace preset_icons_test {

// An icon whose every pixel tells its index and place.
void PaintIcon(TBitmap32& Icon, int32_t W, int32_t H, int32_t Index) {
  Icon.SetSize(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      Icon.SetPixel(x, y, 0xFF000000u | (static_cast<uint32_t>(Index & 0xFF) << 16) | (static_cast<uint32_t>(x) << 8) |
                              static_cast<uint32_t>(y));
}

}  // namespace preset_icons_test

using namespace preset_icons_test;

TEST(PresetIcons, SheetsFillCellByCellAndReadBack) {
  const QString dir = MakeTestDir(QStringLiteral("icons-fill"));
  // A 128 pixel sheet with 16 pixel cells holds 8 by 8, or 64 icons. Icon 63 therefore lands in
  // the last cell, at 7 * 16 = 112 both ways, and icon 64 opens sheet 2.
  TPreviewIconsManager writer(16, 128, dir, QStringLiteral("GroupIcons"));
  writer.Start(false);
  std::vector<TPreviewIconPos> pos;
  TBitmap32 icon;
  for (int32_t i = 0; i < 64; ++i) {
    PaintIcon(icon, 16, 16, i);
    pos.push_back(writer.AddImage(&icon));
  }
  EXPECT_EQ(pos[63].X, 112);
  EXPECT_EQ(pos[63].Y, 112);
  EXPECT_EQ(pos[63].IndexFile, 1);
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("GroupIcons1.png")));
  // Sheet 1 was written when its last cell was filled; no second file appears until there is an
  // icon for it and the writer finishes.
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("GroupIcons2.png")));
  PaintIcon(icon, 16, 16, 64);
  pos.push_back(writer.AddImage(&icon));
  EXPECT_EQ(pos[64].X, 0);
  EXPECT_EQ(pos[64].Y, 0);
  EXPECT_EQ(pos[64].IndexFile, 2);
  writer.Finish();
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("GroupIcons2.png")));

  TPreviewIconsManager reader(16, 128, dir, QStringLiteral("GroupIcons"));
  reader.Start(true);
  const int32_t loadsAfterStart = reader.SheetLoads();
  TBitmap32 got;
  // The order visits sheets 1, 2, 1, 2, 1. Sheet 1 is already loaded after Start, so the four
  // changes account for the four loads.
  for (int32_t i : {0, 64, 5, 64, 63}) {
    reader.GetImage(pos[static_cast<size_t>(i)], &got);
    PaintIcon(icon, 16, 16, i);
    EXPECT_TRUE(SamePixels(got, icon)) << i;
  }
  EXPECT_EQ(reader.SheetLoads() - loadsAfterStart, 4);  // every change of sheet loads it again
}

TEST(PresetIcons, IconSmallerThanItsCellAndEmptyLastSheet) {
  const QString dir = MakeTestDir(QStringLiteral("icons-small"));
  TPreviewIconsManager writer(90, 1350, dir, QStringLiteral("DeviceIcons"));
  writer.Start(false);
  TBitmap32 icon;
  // The icon is smaller than its 90 pixel cell; the position records 60x45, so reading returns the
  // icon without the empty rest of the cell.
  PaintIcon(icon, 60, 45, 7);
  icon.SetPixel(3, 4, 0x80102030u);  // half transparent stays as it is
  const TPreviewIconPos pos = writer.AddImage(&icon);
  EXPECT_EQ(pos.W, 60);
  EXPECT_EQ(pos.H, 45);
  // A null icon takes no cell and gives a position of zero width.
  EXPECT_FALSE(writer.AddImage(nullptr).W);
  writer.Finish();
  TPreviewIconsManager reader(90, 1350, dir, QStringLiteral("DeviceIcons"));
  reader.Start(true);
  TBitmap32 got;
  reader.GetImage(pos, &got);
  EXPECT_TRUE(SamePixels(got, icon));
  // Neither works in the other state.
  EXPECT_EQ(reader.AddImage(&icon).W, 0);
  TPreviewIconsManager closed(90, 1350, dir, QStringLiteral("DeviceIcons"));
  // A manager that was never started leaves the target untouched, so the 2x2 size survives. A
  // started reader given a bad position empties it instead, as a later test shows.
  got.SetSize(2, 2);
  closed.GetImage(pos, &got);
  EXPECT_EQ(got.Width(), 2);
}

// Old sheets are deleted by counting up from 1 until a number is missing. Sheet 3 doesn't exist,
// so the count ends there and sheet 4 stays.
TEST(PresetIcons, StartingAWriterDeletesSheetsUpToTheFirstGap) {
  const QString dir = MakeTestDir(QStringLiteral("icons-gap"));
  for (int n : {1, 2, 4}) WriteTestFile(dir + QStringLiteral("DeviceIcons%1.png").arg(n), QByteArray("x"));
  TPreviewIconsManager writer(90, 1350, dir, QStringLiteral("DeviceIcons"));
  writer.Start(false);
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("DeviceIcons2.png")));
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("DeviceIcons4.png")));
  writer.Finish();
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("DeviceIcons1.png")));  // the empty sheet
}

TEST(PresetIcons, PositionsOutsideTheSheetGiveNoIcon) {
  const QString dir = MakeTestDir(QStringLiteral("icons-bad"));
  {
    // The inner block ends the writer's life, and so saves the sheet, before the reader below
    // looks for it.
    TPreviewIconsManager writer(16, 128, dir, QStringLiteral("GroupIcons"));
    writer.Start(false);
    TBitmap32 icon;
    PaintIcon(icon, 16, 16, 1);
    writer.AddImage(&icon);
  }  // the destructor finishes and saves
  // Positions may come from stored data, so each field is bounded. 120 + 16 is 136, past the 128
  // pixel edge, and 2147483600 + 100 doesn't fit in 32 bits, so a plain sum could wrap and pass as
  // small.
  struct TCase {
    const char* What;
    TPreviewIconPos Pos;
  } cases[] = {
      {"PrevW 100000", {0, 0, 100000, 16, 1}}, {"PrevX -50", {-50, 0, 16, 16, 1}},
      {"PrevIdx -3", {0, 0, 16, 16, -3}},      {"PrevH 0", {0, 0, 16, 0, 1}},
      {"past the edge", {120, 0, 16, 16, 1}},  {"sheet 9 missing", {0, 0, 16, 16, 9}},
      {"huge X", {2147483600, 0, 100, 16, 1}},
  };
  TPreviewIconsManager reader(16, 128, dir, QStringLiteral("GroupIcons"));
  reader.Start(true);
  for (const TCase& c : cases) {
    // Starts at 5x5 so that an empty result proves the reader cleared it.
    TBitmap32 got(5, 5);
    reader.GetImage(c.Pos, &got);
    EXPECT_TRUE(got.Empty()) << c.What;
  }
  TBitmap32 got;
  // A good position still works after the failed ones, including the request for a missing sheet.
  reader.GetImage(TPreviewIconPos{0, 0, 16, 16, 1}, &got);
  EXPECT_EQ(got.Width(), 16);
}

TEST(PresetIcons, OversizedSheetIsRefused) {
  const QString dir = MakeTestDir(QStringLiteral("icons-huge"));
  // The wanted 8x8 area lies inside this image, so the empty result comes from the sheet's width
  // and not from the position.
  QImage big(4100, 8, QImage::Format_ARGB32);
  big.fill(Qt::red);
  ASSERT_TRUE(big.save(dir + QStringLiteral("GroupIcons1.png")));
  TPreviewIconsManager reader(16, 128, dir, QStringLiteral("GroupIcons"));
  reader.Start(true);
  TBitmap32 got;
  reader.GetImage(TPreviewIconPos{0, 0, 8, 8, 1}, &got);
  EXPECT_TRUE(got.Empty());
}
