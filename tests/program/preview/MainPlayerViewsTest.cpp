#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

// Each switch leaves exactly one player panel visible.
TEST(MainPlayerViews, EachSwitchLeavesOnePanel) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  EXPECT_EQ(F.VisiblePlayerPanels(), 1);
  EXPECT_FALSE(F.PanelPlayer->isHidden());
  F.PreviewTitleSlideShow();
  EXPECT_EQ(F.VisiblePlayerPanels(), 1);
  EXPECT_FALSE(F.PanelTitleSlidePreview->isHidden());
  F.PreviewTitleSlideShow();
  EXPECT_EQ(F.VisiblePlayerPanels(), 1);
  F.PlayerShow();
  EXPECT_EQ(F.VisiblePlayerPanels(), 1);
  EXPECT_FALSE(F.PanelPlayer->isHidden());
  F.PlayerShow();
  EXPECT_EQ(F.VisiblePlayerPanels(), 1);
}

// Full screen hides the panels around the player and comes back to the place it left; asked for the
// state it has, it changes nothing.
TEST(MainPlayerViews, FullScreenEntersAndLeaves) {
  TWatchdog Dog;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  F.setMinimumSize(300, 200);
  F.setGeometry(30, 40, 600, 500);
  F.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
  const QRect Before = F.geometry();
  F.SetFullScreen(false);
  EXPECT_FALSE(F.FIsFullScreen);
  EXPECT_FALSE(F.isFullScreen());
  F.SetFullScreen(true);
  EXPECT_TRUE(F.FIsFullScreen);
  EXPECT_TRUE(F.isFullScreen());
  EXPECT_TRUE(F.PanelTimeLine->isHidden());
  EXPECT_TRUE(F.PanelWork->isHidden());
  EXPECT_FALSE(F.PanelPlayer->isHidden());
  EXPECT_EQ(F.VisiblePlayerPanels(), 1);
  F.SetFullScreen(true);
  EXPECT_TRUE(F.isFullScreen());
  F.SetFullScreen(false);
  EXPECT_FALSE(F.FIsFullScreen);
  EXPECT_FALSE(F.isFullScreen());
  EXPECT_FALSE(F.PanelTimeLine->isHidden());
  EXPECT_FALSE(F.PanelWork->isHidden());
  EXPECT_TRUE(WaitFor([&] { return F.geometry() == Before; }));
  EXPECT_FALSE(F.FFullScreenWorking);
}

// The notice strip wraps below 545 pixels of player width and is one line high from 545 on.
TEST(MainPlayerViews, NoticeStripWrapsBelow545) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  const int32_t OneLine = F.PanelVideoEffectsStimHeight > 0 ? F.PanelVideoEffectsStimHeight
                                                             : F.PanelVideoEffectsStim->height();
  F.PanelPlayer->resize(544, F.PanelPlayer->height());
  F.PanelPlayerResize();
  EXPECT_TRUE(F.LabelVideoEffectsStim->wordWrap());
  EXPECT_GT(F.PanelVideoEffectsStim->height(), OneLine);
  F.PanelPlayer->resize(545, F.PanelPlayer->height());
  F.PanelPlayerResize();
  EXPECT_FALSE(F.LabelVideoEffectsStim->wordWrap());
  EXPECT_EQ(F.PanelVideoEffectsStim->height(), OneLine);
}

// The still picture is made at 1080 lines, its proportions kept.
TEST(MainPlayerViews, StillPictureIs1080Lines) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  for (const QSize Size : {QSize(1920, 1080), QSize(1280, 720), QSize(640, 480)}) {
    TBitmap32 Picture;
    Picture.SetSize(Size.width(), Size.height());
    Picture.Clear(0xFF336699);
    F.ShowStillFromTitlePicture(Picture);
    const TBitmap32& Still = F.PreviewTitleSlideImage->Bitmap();
    EXPECT_EQ(Still.Height(), 1080);
    EXPECT_EQ(Still.Width(), Size.width() * 1080 / Size.height());
  }
}
