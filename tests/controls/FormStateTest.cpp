/*
 * Checks helpers that save a form's placement to the registry, share a grid's spare width among
 * its gaps, fit a picture into a view and turn stored text into a window size. The save test works
 * on a registry file of its own, which the fixture sets before and resets after; the others need
 * no registry. Widgets get fixed sizes so that the expected spacings and scales can be worked out.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QScrollBar>
#include <QStyle>
#include <QtTest/QTest>

#include "controls/ControlTestSupport.h"
#include "controls/FormState.h"
#include "controls/ImageEnMView.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/TestSupport.h"

namespace {

// SetFileName is static, so its effect outlasts a test: without the reset in TearDown later tests
// in the process would go on using this file.
class FormStateTest : public ::testing::Test {
protected:
  void SetUp() override { TRegistry::SetFileName(MakeTestDir(QStringLiteral("formstate")) + QStringLiteral("reg.conf")); }
  void TearDown() override { TRegistry::SetFileName(QString()); }
};

}  // namespace

TEST_F(FormStateTest, SavesTheNormalAndTheMaximisedState) {
  QDialog form;
  form.setObjectName(QStringLiteral("FormCropPhoto"));
  form.setGeometry(40, 50, 300, 200);
  form.show();
  SaveFormState(&form, QStringLiteral("TessaroMEDIA"));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA"), false));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormCropPhoto_WS")), 0);
  // The outer frame is stored, not the rectangle given to setGeometry, so with window decorations
  // the numbers differ from 40, 50, 300 and 200.
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormCropPhoto_L")), form.frameGeometry().left());
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormCropPhoto_T")), form.frameGeometry().top());
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormCropPhoto_W")), form.frameGeometry().width());
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormCropPhoto_H")), form.frameGeometry().height());
  reg.CloseKey();

  QDialog maximised;
  maximised.setObjectName(QStringLiteral("FormTitleCut"));
  maximised.showMaximized();
  SaveFormState(&maximised, QStringLiteral("TessaroMEDIA"));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA"), false));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormTitleCut_WS")), 2);
  // A maximised form stores its state but no left edge: a reader must not count on _L when _WS is
  // 2.
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("FormTitleCut_L")));
  SaveFormState(nullptr, QStringLiteral("TessaroMEDIA"));
}

TEST(FormState, SpreadsThumbnailsOverTheGridWidth) {
  THostWindow host(800, 600);
  TImageEnMView grid(host());
  // Without a frame and a scroll bar the viewport has the full 500 pixels, from which the sums
  // below start.
  grid.setFrameShape(QFrame::NoFrame);
  grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.SetThumbWidth(120);
  grid.SetThumbHeight(120);
  grid.SetSelectionWidth(1);
  grid.resize(500, 400);
  grid.show();
  ASSERT_EQ(grid.viewport()->width(), 500);
  const int scroll = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
  // 4 columns with a border of 20 div 5 = 4 are too tight: 3 columns, the border from the width
  // less the scroll bar.
  AdjustThumbnailSpacing(&grid);
  // Room for a scroll bar is taken off even though the bar is switched off. With a bar of 16
  // pixels: 500 - 16 - 360 = 124, and over 4 gaps that is 31.
  EXPECT_EQ(grid.HorizBorder(), (500 - scroll - 3 * 120) / 4);
  EXPECT_EQ(grid.GridWidth(), -1);
  // A grid narrower than one thumbnail: no border, one fixed column.
  grid.resize(100, 400);
  AdjustThumbnailSpacing(&grid);
  EXPECT_EQ(grid.HorizBorder(), 0);
  EXPECT_EQ(grid.GridWidth(), 1);
  AdjustThumbnailSpacing(nullptr);
}

TEST(FormState, ZoomsAViewToFitItsPicture) {
  THostWindow host(800, 600);
  TImgView32 view(host());
  view.resize(500, 500);
  ZoomImgViewToFit(&view, 0);  // no picture: nothing
  EXPECT_FLOAT_EQ(view.Scale(), 1.0f);
  view.Bitmap().SetSize(1000, 500);
  ZoomImgViewToFit(&view, 0);
  // The width decides: 1000 x 0.495 = 495, so 5 of the 500 pixels stay free even with a margin of
  // 0.
  EXPECT_FLOAT_EQ(view.Scale(), 0.495f);
  ZoomImgViewToFit(&view, 100);
  // The margin is taken off once, not per side: (500 - 100) / 1000.
  EXPECT_FLOAT_EQ(view.Scale(), 0.4f);
  ZoomImgViewToFit(&view, 500);  // a margin as large as the view keeps the scale
  EXPECT_FLOAT_EQ(view.Scale(), 0.4f);
  ZoomImgViewToFit(nullptr, 0);
}

TEST(FormState, ArrangementSpreadsTheSpareWidthOverTheGaps) {
  struct Row {
    int32_t Available, Thumb, Border, GridWidth;
  };
  for (const Row& r : {Row{740, 180, 4, -1},   // 4 columns, 20 spare over 5 gaps
                       Row{180, 180, 0, -1},   // exactly one column
                       Row{359, 180, 89, -1},  // one column, 179 spare over 2 gaps
                       Row{179, 180, 0, 1},    // narrower than a thumbnail: one fixed column
                       Row{-20, 180, 0, 1}}) {
    // The border is rounded down so that the columns still fit: for 359 it is 89, and 2 x 89 + 180
    // = 358.
    const TThumbnailArrangement a = ThumbnailArrangement(r.Available, r.Thumb);
    EXPECT_EQ(a.HorizBorder, r.Border) << r.Available;
    EXPECT_EQ(a.GridWidth, r.GridWidth) << r.Available;
  }
  // The grid: its width less the shadow's 4 pixels (no scroll bar with no items).
  TImageEnMView grid;
  grid.SetThumbWidth(180);
  grid.SetEnableSoftShadow(true);
  grid.resize(744, 300);
  ArrangeThumbnails(&grid);
  EXPECT_EQ(grid.HorizBorder(), 4);
  EXPECT_EQ(grid.GridWidth(), -1);
}

TEST(FormState, StoredWindowSizeCountsOnlyAWholePairWithinTheScreen) {
  const QSize design(1084, 670), screen(1600, 900);
  struct Row {
    const char *W, *H;
    QSize Size;
  };
  // A size beyond the screen is cut to it, but one bad half discards both: "900" with an empty
  // height gives 1084 x 670, not 900 x 670. Zero, negative numbers and text that is only partly a
  // number are bad too.
  for (const Row& r : {Row{"900", "600", QSize(900, 600)}, Row{"3000", "2000", QSize(1600, 900)},
                       Row{"900", "", design}, Row{"", "600", design}, Row{"0", "600", design},
                       Row{"-5", "600", design}, Row{"wide", "600", design}, Row{"900", "6o0", design}})
    EXPECT_EQ(StoredWindowSize(QString::fromLatin1(r.W), QString::fromLatin1(r.H), design, screen), r.Size)
        << r.W << " x " << r.H;
}
