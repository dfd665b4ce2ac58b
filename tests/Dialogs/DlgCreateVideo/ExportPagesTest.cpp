// The export pages' size arithmetic that the main window and the tools share.
#include <gtest/gtest.h>

#include <utility>

#include "Dialogs/DlgCreateVideo/ExportPages.h"

// The quality set-up's arithmetic: every answer finite, zero sides included.
TEST(ExportPages, QualityArithmeticKeepsZeroSidesFinite) {
  // With a Ratio the height is 1080 and the width follows it: 4:3 gives 1080 * 4 / 3 = 1440,
  // whatever W and H are. Without one W and H give the shape: 720x1280 gives 1080 * 720 / 1280 =
  // 607.5, rounded to 608. A zero in either side falls back to 1920x1080.
  struct TFit {
    TPoint Ratio;
    int32_t W, H;
    TPoint Want;
  };
  for (const TFit& c : {TFit{{4, 3}, 0, 0, {1440, 1080}}, TFit{{16, 9}, 0, 0, {1920, 1080}},
                        TFit{{1, 1}, 0, 0, {1080, 1080}}, TFit{{0, 0}, 1280, 720, {1920, 1080}},
                        TFit{{0, 0}, 720, 1280, {608, 1080}}, TFit{{0, 0}, 0, 0, {1920, 1080}},
                        TFit{{0, 0}, 640, 0, {1920, 1080}}, TFit{{0, 0}, 0, 480, {1920, 1080}}}) {
    SCOPED_TRACE(c.W * 10000 + c.H);
    const TPoint F = ExportHDFit(c.Ratio, c.W, c.H);
    EXPECT_EQ(F.X, c.Want.X);
    EXPECT_EQ(F.Y, c.Want.Y);
  }
  // Want is the returned size; MaxW and MaxH come back through the reference arguments. For
  // 640x480 under 1280x720 the source height stays and the width takes the limit's shape: 480 *
  // 1280 / 720 = 853.
  struct TLimit {
    QString Size;
    bool Exact;
    TPoint Source, Want;
    int32_t MaxW, MaxH;
  };
  for (const TLimit& c : {TLimit{"1280x720", false, {1920, 1080}, {1280, 720}, 1280, 720},
                          TLimit{"1280x720", false, {640, 480}, {853, 480}, 853, 720},
                          TLimit{"1920x0", false, {640, 480}, {640, 480}, 640, 0},
                          TLimit{"1920x0", true, {640, 480}, {640, 480}, 1920, 0},
                          TLimit{"0x0", false, {0, 0}, {0, 0}, 0, 0},
                          TLimit{"axb", false, {800, 600}, {800, 600}, 800, 600}}) {
    SCOPED_TRACE(c.Size.toStdString());
    // No row expects -1, so a limit left unwritten fails.
    int32_t MaxW = -1, MaxH = -1;
    const TPoint V = ExportSizeLimit(c.Size, c.Exact, c.Source, TPoint(800, 600), MaxW, MaxH);
    EXPECT_EQ(V.X, c.Want.X);
    EXPECT_EQ(V.Y, c.Want.Y);
    EXPECT_EQ(MaxW, c.MaxW);
    EXPECT_EQ(MaxH, c.MaxH);
  }
  EXPECT_EQ(ExportSiteWidth(720, {4, 3}, {0, 0}), 960);
  // Without a ratio the last size gives the shape, 720 * 1000 / 500 = 1440; a zero side there
  // means 16:9, so 1280.
  EXPECT_EQ(ExportSiteWidth(720, {0, 0}, {1000, 500}), 1440);
  EXPECT_EQ(ExportSiteWidth(720, {0, 0}, {1000, 0}), 1280);
  EXPECT_EQ(ExportSiteWidth(720, {0, 0}, {0, 0}), 1280);
  // Halves of a multiple of 8 go to the even one.
  for (const auto& [V, Want] : {std::pair{1012, 1008}, std::pair{1020, 1024}, std::pair{1004, 1008}, std::pair{1080, 1080}, std::pair{3, 0}})
    EXPECT_EQ(ExportMultipleOf8(V), Want) << V;
}
