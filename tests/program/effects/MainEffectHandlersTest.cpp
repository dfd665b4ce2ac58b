// The handlers beside the effects page in the main window: the titles command of the "Видео" menu,
// the language items as one group, the light-effects notice's address, and the timeline's question
// whether only videos are selected; the effects page's tip at any width and the preset file dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <algorithm>
#include <vector>
#include <QPushButton>
#include <QStackedWidget>

#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "support/DesktopSupport.h"
#include "support/TestSupport.h"

TEST(MainEffectHandlers, MenuItemsNoticeAndVideoQuestion) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;

  // "Добавить надпись" is built: it opens the titles page.
  QAction* plx = F.MenuItem(QStringLiteral("MenuItemVideoPLX"));
  ASSERT_NE(plx, nullptr);
  EXPECT_TRUE(F.CommandWindowAvailable(QStringLiteral("MenuItemVideoPLX")));
  F.SetActivePageIndex(0);
  F.MenuItemVideoPLXClick(plx);
  EXPECT_EQ(F.ActivePageIndex(), 1);

  // The language items: one radio group, "Английский" checked; a choice only moves the check.
  const QStringList names{QStringLiteral("MI_English"), QStringLiteral("MI_French"), QStringLiteral("MI_Italian"),
                          QStringLiteral("MI_German")};
  const struct {
    const char* Chosen;
    const char* Checked;
  } choices[] = {{nullptr, "MI_English"}, {"MI_French", "MI_French"}, {"MI_German", "MI_German"}, {"MI_English", "MI_English"}};
  for (const auto& c : choices) {
    if (c.Chosen) F.MI_LanguageClick(F.MenuItem(QString::fromLatin1(c.Chosen)));
    for (const QString& name : names) {
      QAction* item = F.MenuItem(name);
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(F.CommandWindowAvailable(name)) << name.toStdString();
      EXPECT_EQ(item->isChecked(), name == QLatin1String(c.Checked)) << name.toStdString();
    }
  }

  // The notice's button opens the effects-pack page, and nothing without the site's address.
  const QString root = MakeTestDir(QStringLiteral("effect-handlers"));
  const QString savedRegistry = TRegistry::FileName();
  TRegistry::SetFileName(root + QStringLiteral("reg.conf"));
  TUrlCatcher urls({QStringLiteral("https"), QStringLiteral("http")});
  F.ButtonVideoEffectsStim->click();
  EXPECT_TRUE(urls.Urls.isEmpty());
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    reg.WriteString(QStringLiteral("Site"), QStringLiteral("https://site.example/"));
    reg.CloseKey();
  }
  F.ButtonVideoEffectsStim->click();
  ASSERT_EQ(urls.Urls.size(), 1);
  EXPECT_EQ(urls.Urls[0].toString(),
            QStringLiteral("https://site.example/effects-pack.php?utm_source=adprod&utm_medium=effects"));
  TRegistry::SetFileName(savedRegistry);

  // The timeline asks whether only videos are selected.
  W.AddClip(tiVideo);
  W.AddClip(tiVideo);
  W.AddClip(tiPhoto);
  ASSERT_TRUE(F.TimeLineEx->SelectedSlidesIsVideo);
  const struct {
    std::vector<int> Selected;
    bool OnlyVideos;
  } selections[] = {{{}, false}, {{0}, true}, {{0, 1}, true}, {{0, 1, 2}, false}, {{2}, false}};
  for (const auto& s : selections) {
    for (int32_t i = 0; i < 3; ++i)
      F.TimeLineEx->FrameList().GetFrame(i)->SetSelect(std::find(s.Selected.begin(), s.Selected.end(), i) != s.Selected.end());
    EXPECT_EQ(F.TimeLineEx->SelectedSlidesIsVideo(), s.OnlyVideos) << s.Selected.size();
  }
}

// The effects page's tip keeps its whole text: narrow pages wrap it into more lines and a taller tip,
// wide pages never make it lower than 40 pixels. The preset file dialog offers only preset files and
// is made once.
TEST(MainEffectHandlers, TipHeightAndPresetDialog) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  ASSERT_NE(F.PanelPresetEffects, nullptr);
  ASSERT_NE(F.PanelHintEffetcs, nullptr);
  QLabel* Tip = F.PanelHintEffetcs;
  const int32_t Line = Tip->fontMetrics().height();
  for (int32_t Width : {2000, 120}) {
    F.PanelPresetEffects->setFixedWidth(Width);
    F.PanelPresetEffectsResize();
    const QMargins m = Tip->contentsMargins();
    const QRect Text = Tip->fontMetrics().boundingRect(QRect(0, 0, Width - m.left() - m.right(), 100000),
                                                      Qt::TextWordWrap, Tip->text());
    EXPECT_EQ(Tip->maximumHeight(), std::max(40, Text.height() + m.top() + m.bottom())) << Width;
    if (Width == 120) {
      EXPECT_GE(Text.height(), 3 * Line);
    }
    if (Width == 2000) {
      EXPECT_EQ(Tip->maximumHeight(), 40);
    }
  }
  QFileDialog* Presets = F.OpenDialogPresets();
  ASSERT_NE(Presets, nullptr);
  EXPECT_EQ(F.OpenDialogPresets(), Presets);
  EXPECT_EQ(Presets->nameFilters(), QStringList{QStringLiteral("Preset file (*.eff)")});
  EXPECT_EQ(Presets->fileMode(), QFileDialog::ExistingFile);
}
