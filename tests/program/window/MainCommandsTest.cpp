// Every command of the main menu and of the window's tool buttons, on a small project: an enabled
// one does something a user sees (a window opens, the project or the view changes, a file is
// written); the others are greyed. A command that is enabled and does nothing fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QTest>

#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/Consts.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// What a user can see of the window and its project, and the files of the project's folder (a save
// replaces its file: a new inode).
QStringList CommandsSnapshot(TMainForm& W, const QString& Folder) {
  QStringList S = ProjectModel(*W.Editor);
  S << QStringLiteral("file %1 modified %2 ratio %3:%4 %5 title %6")
           .arg(W.Editor->PrjFileName())
           .arg(W.Editor->Modified)
           .arg(W.Editor->Ratio().X)
           .arg(W.Editor->Ratio().Y)
           .arg(W.Editor->AutoRatio())
           .arg(W.windowTitle());
  TTimeLineEx& TL = *W.TimeLineEx;
  QString Selected;
  for (int32_t i = 0; i < TL.FrameList().Count(); ++i) Selected += TL.FrameList().GetFrame(i)->Select() ? u'1' : u'0';
  S << QStringLiteral("mode %1 frame %2 selected %3 time %4 page %5 playing %6 history %7 visible %8 zoom %9")
           .arg(int(TL.Mode()))
           .arg(TL.FrameIndex())
           .arg(Selected)
           .arg(TL.TimePosition())
           .arg(W.ActivePageIndex())
           .arg(W.ButtonPlay->Down())
           .arg(W.HistoryManager->Count())
           .arg(W.isVisible())
           .arg(TL.TimeLineBlock->Scale());
  // The preview's mute button and what the clipboard holds show too.
  const QMimeData* Clip = QGuiApplication::clipboard()->mimeData();
  QByteArray ClipData;
  if (Clip)
    for (const QString& Format : Clip->formats()) ClipData += Format.toUtf8() + Clip->data(Format);
  S << QStringLiteral("mute %1 clipboard %2")
           .arg(W.ButtonMute && W.ButtonMute->Down())
           .arg(QString::fromLatin1(QCryptographicHash::hash(ClipData, QCryptographicHash::Sha1).toHex()));
  // What the preview's own settings make of the picture (the stripes taken out while playing).
  S << QStringLiteral("deinterlace %1").arg(W.FFPlayers && W.FFPlayers->Deinterlace());
  // The player on the whole screen, and the clip's options panel beside it.
  S << QStringLiteral("full screen %1 timeline shown %2 options %3")
           .arg(W.isFullScreen())
           .arg(W.PanelTimeLine && W.PanelTimeLine->isVisible())
           .arg(W.ContainerOptionsVisible());
  for (const QFileInfo& F : QDir(Folder).entryInfoList(QDir::Files, QDir::Name)) {
    struct stat St {};
    ::stat(QFile::encodeName(F.filePath()).constData(), &St);
    S << QStringLiteral("%1 %2 %3").arg(F.fileName()).arg(F.size()).arg(qulonglong(St.st_ino));
  }
  return S;
}

// The window's commands: the main menu's items (not the submenus themselves, nor hidden ones) and
// its shown tool buttons, by object name.
struct TCommand {
  QString Name;
  QAction* Item = nullptr;
  TImageButton* Button = nullptr;
};

std::vector<TCommand> WindowCommands(TMainForm& W) {
  std::vector<TCommand> Commands;
  std::function<void(QMenu*)> Walk = [&](QMenu* Menu) {
    for (QAction* A : Menu->actions()) {
      if (A->isSeparator() || !A->isVisible()) continue;
      if (A->menu())
        Walk(A->menu());
      else
        Commands.push_back({A->objectName(), A, nullptr});
    }
  };
  for (const auto& Top : W.HorizMenuItems)
    if (Top.mLabel->isVisible()) Walk(Top.PopupMenu);
  for (TImageButton* B : W.findChildren<TImageButton*>())
    if (B->isVisibleTo(&W) && !B->objectName().isEmpty()) Commands.push_back({B->objectName(), nullptr, B});
  return Commands;
}

// The enabled states as the window refreshes them: a menu before it opens, the tool bar after a
// selection.
void RefreshCommands(TMainForm& W) {
  W.SpeedButtonsToolsTestEnable();
  for (const auto& Top : W.HorizMenuItems) {
    emit Top.PopupMenu->aboutToShow();
    for (QMenu* Sub : Top.PopupMenu->findChildren<QMenu*>()) emit Sub->aboutToShow();
  }
}

}  // namespace

TEST(MainCommands, EveryEnabledCommandDoesSomethingTheOthersAreGreyed) {
  TWatchdog Watchdog;
  ProgramClosing = false;
  const QString Folder = MakeTestDir(QStringLiteral("commands"));
  const QString File = Folder + QStringLiteral("small.prjnsp");
  {
    TMainForm Maker;
    for (int i = 0; i < 2; ++i) {
      auto V = std::make_unique<TVideoItemFile>();
      ASSERT_TRUE(V->LoadFromFileVideo(MediaFixture(QStringLiteral("gray.mp4"))));
      ASSERT_GE(Maker.Editor->AddItem(std::move(V), false, true, -1, false, nullptr), 0);
    }
    Maker.Editor->UpdateFromTimeLine();
    Maker.Editor->SaveProject(File, false, false);
  }
  ProgramClosing = false;
  auto W = ShownMainWindow();
  QStringList Greyed, Acting;
  const std::vector<TCommand> Commands = WindowCommands(*W);
  ASSERT_FALSE(Commands.empty());
  // "Выход" closes the window: it comes last.
  std::vector<TCommand> Ordered;
  for (const TCommand& C : Commands)
    if (C.Name != QLatin1String("MenuItemFileExit")) Ordered.push_back(C);
  for (const TCommand& C : Commands)
    if (C.Name == QLatin1String("MenuItemFileExit")) Ordered.push_back(C);
  for (const TCommand& C : Ordered) {
    SCOPED_TRACE(C.Name.toStdString());
    // The same start for each: the project fresh from its file, its last clip selected, another
    // page than the one a page command opens, the other timeline mode than the one a mode button
    // sets, the cursor (and the player's position) inside the project, the window not on the whole
    // screen and the options panel closed.
    if (W->isFullScreen()) W->SetFullScreen(false);
    if (W->ContainerOptionsVisible()) W->ButtonOptionsCloseClick();
    OpenSharedProject(*W, File);
    // The open's own seek and the preview's delayed load land first: one landing later would move
    // the selection and the cursor back to the first clip, a change the command did not make.
    const auto Settled = [&] {
      return !W->FFPlayers->Seeking(true) && !W->FFPlayers->TimerSeekEnabled() && !W->TimerLoadVideo->Enabled();
    };
    ASSERT_TRUE(WaitFor(Settled));
    W->FFPlayersSeek(500 * 1000, true, true);
    ASSERT_TRUE(WaitFor(Settled));
    QGuiApplication::clipboard()->clear();
    W->TimeLine->SelectFrame(W->TimeLine->FrameList().Count() - 1, false, true);
    W->SetActivePageIndex(C.Name == QLatin1String("ButtonLayers") ? 0 : 2);
    W->TimeLineEx->SetMode(C.Name == QLatin1String("ButtonModeTimeLine") ? tlmStoryBoard : tlmTimeLine);
    W->UpdateModeButtons();
    W->SetProgressBarPosition(500);
    W->TimeLine->SetTimePosition(500);
    if (C.Name.startsWith(QLatin1String("MenuItemProjectRatio"))) {
      W->CheckRatioMenuItem(C.Name.endsWith(QLatin1String("1x1")) ? rmi16x9 : rmi1x1);
      W->MI_RatioClick();
    }
    QCoreApplication::processEvents();
    RefreshCommands(*W);
    const bool Enabled = C.Item ? C.Item->isEnabled() : C.Button->isEnabled();
    if (!Enabled) {
      Greyed << C.Name;
      continue;
    }
    const QStringList Before = CommandsSnapshot(*W, Folder);
    const int Windows = ModalWindowsDuring([&] {
      if (C.Item)
        C.Item->trigger();
      else
        QTest::mouseClick(C.Button, Qt::LeftButton);
    });
    // What a command starts may show a moment later (a play waits for its seek): a generous guard.
    QElapsedTimer Guard;
    Guard.start();
    while (Windows == 0 && CommandsSnapshot(*W, Folder) == Before && Guard.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QStringList After = CommandsSnapshot(*W, Folder);
    EXPECT_TRUE(Windows > 0 || Before != After) << "enabled, and nothing happened";
    Acting << C.Name;
    if (W->ButtonPlay->Down()) W->ButtonPlayClick();
    if (!W->isVisible()) break;
  }
  // Commands whose feature is not built yet are among the greyed ones, the built ones act.
  for (const char* Name : {"MenuItemFileCreateDVD", "ItemNewWizardPostcard", "MI_Chromakey"})
    EXPECT_TRUE(Greyed.contains(QString::fromLatin1(Name))) << Name;
  EXPECT_FALSE(Greyed.contains(QStringLiteral("MI_Cutting")));
  for (const char* Name : {"MI_NewProject", "MenuItemFileSaveProject", "MenuItemEditDelete", "MenuItemEditCut", "MenuItemFileCreateHD",
                           "MenuItemVideoEffect", "ButtonPlay", "SpeedButtonToolsDel", "ButtonConvert", "MenuItemFileExit",
                           "MenuItemExportProject", "MenuItemHelpAbout", "MenuItemEditRotateRight", "MenuItemEditRotateLeft",
                           "SpeedButtonToolsRotate", "SpeedButtonToolsCrop"})
    EXPECT_TRUE(Acting.contains(QString::fromLatin1(Name))) << Name;
  W.reset();
  ProgramClosing = false;
}

// The greying reaches every button of the window whose command is not built, at any depth and
// however late it was made, a button freed before leaves no trace, and another window's button of
// the same name is left alone.
TEST(MainCommands, AButtonWhoseCommandIsNotBuiltIsGreyedWhereverInTheWindowItWasMade) {
  ProgramClosing = false;
  auto W = ShownMainWindow();
  const QString NotBuilt = QStringLiteral("MenuItemFileCreateDVD");
  auto* Holder = new QWidget(W->TimeLineEx);
  auto* Deep = new QWidget(Holder);
  delete new TImageButton(Deep);
  auto* Late = new TImageButton(Deep);
  Late->setObjectName(NotBuilt);
  auto* Built = new TImageButton(Deep);
  Built->setObjectName(QStringLiteral("SpeedButtonToolsDel"));
  TImageButton Elsewhere;
  Elsewhere.setObjectName(NotBuilt);
  ASSERT_TRUE(Late->isEnabled());
  W->ApplyCommandAvailability();
  EXPECT_FALSE(Late->isEnabled());
  EXPECT_TRUE(Built->isEnabled());
  EXPECT_TRUE(Elsewhere.isEnabled());
  W.reset();
  ProgramClosing = false;
}
