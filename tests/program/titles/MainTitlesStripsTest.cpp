// The titles page's strips, its link to the how-to video and the new-effects banner over the player:
// the strips fit their text and close for good; the link and the banner show only while the site's
// address is set, the banner also only until it is closed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "program/window/Main.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "support/DesktopSupport.h"
#include "support/MainWindowSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

const QString StripsSettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings");

// Every case on a registry of its own, empty at the start.
class MainTitlesStrips : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    SavedRegistry = TRegistry::FileName();
    Root = MakeTestDir(QStringLiteral("maintitlesstrips"));
    TRegistry::SetFileName(Root + QStringLiteral("reg.conf"));
  }
  void TearDown() override {
    TRegistry::SetFileName(SavedRegistry);
    ProgramClosing = false;
  }
  static void SetSite(const QString& Address) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    Reg.WriteString(QStringLiteral("Site"), Address);
  }
  // The titles page on the title templates (Kind 2) or the text styles (Kind 1).
  static void OpenTitles(TMainForm& W, int32_t Kind) {
    // The page's tutorial hints count as shown: one due 100 ms after the page opens would come up, on
    // a loaded machine, in the middle of a case, as a modal box that nothing here closes.
    W.ButtonTitlesClick();
    const auto NoHints = [&W] {
      for (TTimer* Hint : {W.TimerTitlesHint, W.TimerTextTitlesHint})
        if (Hint) {
          Hint->Tag = 1;
          Hint->SetEnabled(false);
        }
    };
    NoHints();
    W.ButtonsTitleClick(Kind);
    NoHints();
    QApplication::processEvents();
  }
  QString SavedRegistry, Root;
};

}  // namespace

// Each strip: shown at first, its close button in its top right corner; closed, it stays closed in
// the next window (the setting written false); the setting removed, it shows again.
TEST_F(MainTitlesStrips, StripsCloseForGood) {
  TWatchdog Dog;
  struct TStrip {
    int32_t Kind;
    QLabel* TMainForm::*Label;
    const char* Button;
    const char* Setting;
  } const Strips[] = {{2, &TMainForm::PanelHintTitlesTitle, "ButtonCloseHintTitlesTitle", "PanelHintTitlesTitle"},
                      {1, &TMainForm::PanelHintTitlesText, "ButtonCloseHintTitlesText", "PanelHintTitlesText"}};
  for (const TStrip& S : Strips) {
    SCOPED_TRACE(S.Setting);
    {
      std::unique_ptr<TMainForm> W = ShownMainWindow();
      OpenTitles(*W, S.Kind);
      QLabel* Strip = (*W).*S.Label;
      ASSERT_TRUE(Strip && Strip->isVisible());
      auto* Close = Strip->findChild<TImageButton*>(QString::fromLatin1(S.Button));
      ASSERT_TRUE(Close && Close->isVisible());
      EXPECT_EQ(Close->geometry().right(), Strip->width() - 5) << "in the strip's top right corner";
      QTest::mouseClick(Close, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
      EXPECT_FALSE(Strip->isVisible());
    }
    {
      TRegistry Reg;
      ASSERT_TRUE(Reg.OpenKeyReadOnly(StripsSettingsKey));
      EXPECT_FALSE(Reg.ReadBool(QString::fromLatin1(S.Setting), true));
    }
    {
      std::unique_ptr<TMainForm> W = ShownMainWindow();
      OpenTitles(*W, S.Kind);
      EXPECT_FALSE(((*W).*S.Label)->isVisible());
    }
    {
      TRegistry Reg;
      ASSERT_TRUE(Reg.OpenKey(StripsSettingsKey, false));
      Reg.DeleteValue(QString::fromLatin1(S.Setting));
    }
    std::unique_ptr<TMainForm> W = ShownMainWindow();
    OpenTitles(*W, S.Kind);
    EXPECT_TRUE(((*W).*S.Label)->isVisible());
  }
}

// A strip is as high as its text wrapped into its panel: more lines when narrow, never below 40.
TEST_F(MainTitlesStrips, StripHeightFollowsItsText) {
  TWatchdog Dog;
  std::unique_ptr<TMainForm> W = ShownMainWindow();
  OpenTitles(*W, 2);
  QLabel* Strip = W->PanelHintTitlesTitle;
  const int32_t Line = Strip->fontMetrics().height();
  for (int32_t Width : {2000, 150}) {
    W->PanelTitles->setFixedWidth(Width);
    QApplication::processEvents();
    W->PanelTitlesResize();
    const QMargins m = Strip->contentsMargins();
    const QRect Text = Strip->fontMetrics().boundingRect(QRect(0, 0, Width - m.left() - m.right(), 100000),
                                                        Qt::TextWordWrap | Qt::TextExpandTabs, Strip->text());
    EXPECT_EQ(Strip->maximumHeight(), std::max<int32_t>(40, Text.height() + m.top() + m.bottom())) << Width;
    if (Width == 150) {
      EXPECT_GE(Text.height(), 3 * Line);
    }
  }
}

// The how-to link under the title categories and the new-effects banner: hidden without the site's
// address; with it, the link opens the how-to page and the banner shows until closed for good.
TEST_F(MainTitlesStrips, LinkAndBannerFollowTheSite) {
  TWatchdog Dog;
  TUrlCatcher Urls({QStringLiteral("https"), QStringLiteral("http")});
  {
    std::unique_ptr<TMainForm> W = ShownMainWindow();
    OpenTitles(*W, 2);
    ASSERT_TRUE(W->PanelTitleWathVideo);
    EXPECT_FALSE(W->PanelTitleWathVideo->isVisible());
    EXPECT_FALSE(W->PanelVideoEffectsStim->isVisible());
  }
  SetSite(QStringLiteral("https://site.example/"));
  {
    std::unique_ptr<TMainForm> W = ShownMainWindow();
    OpenTitles(*W, 2);
    ASSERT_TRUE(W->PanelTitleWathVideo->isVisible());
    // The labels and the button centred as one block.
    auto* Label1 = W->PanelTitleWathVideo->findChild<QLabel*>(QStringLiteral("LabelTitleWathVideo1"));
    auto* Label2 = W->PanelTitleWathVideo->findChild<QLabel*>(QStringLiteral("LabelTitleWathVideo2"));
    auto* Button = W->PanelTitleWathVideo->findChild<TImageButton*>(QStringLiteral("ImageButtonWathVideo"));
    ASSERT_TRUE(Label1 && Label2 && Button);
    EXPECT_EQ(Label1->text(), QStringLiteral("Как добавить текст"));
    EXPECT_EQ(Label2->text(), QStringLiteral("с анимацией?"));
    EXPECT_EQ(Label1->x(), Label2->x());
    EXPECT_EQ(Label2->y(), Label1->y() + Label1->height() + 7);
    EXPECT_EQ(Button->geometry().bottom(), Label2->geometry().bottom());
    QTest::mouseClick(W->PanelTitleWathVideo, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::mouseClick(Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(Urls.Urls.size(), 2);
    EXPECT_EQ(Urls.Urls[0].toString(), QStringLiteral("https://site.example/how-to-add-text-with-animation.php"));
    EXPECT_EQ(Urls.Urls[1], Urls.Urls[0]);

    ASSERT_TRUE(W->PanelVideoEffectsStim->isVisible());
    EXPECT_EQ(W->ButtonCloseVideoEffectsStim->toolTip(), QStringLiteral("Закрыть"));
    QTest::mouseClick(W->ButtonCloseVideoEffectsStim, Qt::LeftButton);
    EXPECT_FALSE(W->PanelVideoEffectsStim->isVisible());
    EXPECT_FALSE(W->RegPnlVideoEffectsStim);
  }
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly(StripsSettingsKey));
    EXPECT_FALSE(Reg.ReadBool(QStringLiteral("VideoEffectsStim"), true));
  }
  std::unique_ptr<TMainForm> W = ShownMainWindow();
  EXPECT_FALSE(W->PanelVideoEffectsStim->isVisible());
}
