#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QUrl>

#include "Dialogs/DlgFormCreateProject/DlgFormCreateProject.h"
#include "Dialogs/DlgRecentFiles/DlgRecentFiles.h"
#include "Dialogs/DlgStart/DlgStart.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/window/Main.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/app/MainProgram.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassRecent.h"
#include "controls/ImageButton.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

void Click(QWidget* W) {
  ASSERT_NE(W, nullptr);
  QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
}

// A slideshow wizard of the test: its window is answered by the test; OK builds nothing of its own.
class TTestWizard : public TMainForm::IProjectWizard {
public:
  explicit TTestWizard(int* Generated) : FGenerated(Generated) { FWindow.setObjectName(QStringLiteral("TestWizard")); }
  QDialog* Window() override { return &FWindow; }
  void GenerateProject(TMainForm&) override { ++*FGenerated; }

private:
  QDialog FWindow;
  int* FGenerated;
};

void SetSiteHost(const QString& Base) {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
  if (Base.isEmpty())
    Reg.DeleteValue(QStringLiteral("Site"));
  else
    Reg.WriteString(QStringLiteral("Site"), Base);
  Reg.CloseKey();
}

class MainStart : public ::testing::Test {
protected:
  void TearDown() override {
    TMainForm::WizardFactory.Clear();
    ProgramEnd();
    ProgramClosing = false;
  }
  TMainForm* Start(const QStringList& Arguments = {}, bool StartWindow = true) {
    W = ProgramStart(Arguments, StartWindow);
    if (W) W->resize(1280, 860);
    return W;
  }
  bool StartShown() const {
    return W->FormStart && W->StartWindowVisible() && W->FormStart->isVisible() && !W->PanelMain->isVisible() &&
           !W->PanelTimeLine->isVisible();
  }
  // The editing layout is back and the start window is gone for good.
  bool EditingShown() const {
    QApplication::processEvents();
    return !W->FormStart && !W->StartWindowVisible() && W->PanelMain->isVisible() && W->PanelTimeLine->isVisible() &&
           W->PanelStatusBar->isVisible() && W->isEnabled();
  }
  TMainForm* W = nullptr;
};

}  // namespace

// The start window is a step of the program's start without a project: a project argument opens the
// project instead, and the window made as the window tests make it shows the editing layout.
TEST_F(MainStart, ShownOnlyWhenStartedWithoutAProject) {
  TWatchdog Watchdog(300);
  ASSERT_NE(Start(), nullptr);
  EXPECT_TRUE(StartShown());
  EXPECT_EQ(W->sPanelStart->size(), QSize(TFormStart::DesignWidth, TFormStart::DesignHeight));
  // Centred in the window once it has its size.
  EXPECT_NEAR(W->sPanelStart->x() + W->sPanelStart->width() / 2, W->width() / 2, 30);
  ASSERT_TRUE(WaitFor([&] { return !W->TimerStart->Enabled(); }));
  EXPECT_TRUE(StartShown());
  ProgramEnd();

  const QString Folder = MakeTestDir(QStringLiteral("start argument"));
  const QString File = GenerateProjectFile(Folder, TProjectShape{}, QStringLiteral("argument.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  ASSERT_NE(Start({File}), nullptr);
  EXPECT_FALSE(W->FormStart);
  EXPECT_FALSE(W->StartWindowVisible());
  ASSERT_TRUE(WaitFor([&] { return W->Editor->PrjFileName() == File && !W->FProjectBusy; }));
  EXPECT_TRUE(EditingShown());
  ProgramEnd();

  ASSERT_NE(Start({}, false), nullptr);
  EXPECT_FALSE(W->FormStart);
  EXPECT_TRUE(EditingShown());
  ProgramEnd();

  auto Plain = ShownMainWindow();
  EXPECT_FALSE(Plain->FormStart);
  EXPECT_FALSE(Plain->StartWindowVisible());
  EXPECT_TRUE(Plain->PanelMain->isVisible());
}

// "Новый проект" → "Проект с нуля": an empty 16:9 project in the editing layout; the chooser's close
// box leaves the start window; the wizard card: cancelled shows the chooser again, accepted closes
// both and builds the wizard's project.
TEST_F(MainStart, NewProjectFromScratchAndByTheWizard) {
  TWatchdog Watchdog(300);
  int Generated = 0;
  TMainForm::WizardFactory.Register(TMainForm::wkSlideshow, [&]() -> std::unique_ptr<TMainForm::IProjectWizard> {
    return std::make_unique<TTestWizard>(&Generated);
  });
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartShown());

  // The close box: the start window stays.
  AnswerModalsDuring<TFormCreateProject>([&] { Click(W->FormStart->ButtonNewProject); },
                                         [](TFormCreateProject* C) { Click(C->ButtonFormClose); });
  EXPECT_TRUE(StartShown());

  // The wizard cancelled, then the chooser (shown again) closed; then the wizard accepted.
  int Choosers = 0, Wizards = 0;
  QTimer Answer;
  Answer.setInterval(5);
  QList<std::function<void(QWidget*)>> Steps{
      [](QWidget* C) { Click(static_cast<TFormCreateProject*>(C)->ButtonWizardProject); },
      [](QWidget* D) { static_cast<QDialog*>(D)->reject(); },
      [](QWidget* C) { Click(static_cast<TFormCreateProject*>(C)->ButtonFormClose); },
  };
  QPointer<QWidget> Last;
  auto Run = [&] {
    QObject::connect(&Answer, &QTimer::timeout, [&] {
      QWidget* M = QApplication::activeModalWidget();
      if (!M || !M->isVisible() || M == Last || Steps.isEmpty()) return;
      if (qobject_cast<TFormCreateProject*>(M)) ++Choosers;
      if (M->objectName() == QLatin1String("TestWizard")) ++Wizards;
      Last = M;
      auto Step = Steps.takeFirst();
      QTimer::singleShot(0, M, [Step, M] { Step(M); });
      // The chooser shown again is the same window: it may be answered once more.
      QTimer::singleShot(0, [&Last] { Last = nullptr; });
    });
    Answer.start();
    Click(W->FormStart->ButtonNewProject);
    Answer.stop();
    QObject::disconnect(&Answer, nullptr, nullptr, nullptr);
  };
  Run();
  EXPECT_EQ(Choosers, 2);
  EXPECT_EQ(Wizards, 1);
  EXPECT_EQ(Generated, 0);
  EXPECT_TRUE(StartShown());

  Steps = {[](QWidget* C) { Click(static_cast<TFormCreateProject*>(C)->ButtonWizardProject); },
           [](QWidget* D) { static_cast<QDialog*>(D)->accept(); }};
  Run();
  EXPECT_EQ(Generated, 1);
  EXPECT_TRUE(EditingShown());

  // From scratch, from a fresh start whose layout is known before the start window.
  ProgramEnd();
  ASSERT_NE(Start({}, false), nullptr);
  QApplication::processEvents();
  const QList<int> Sizes = W->SplitterTimeLine->sizes();
  W->ShowStartWindow();
  ASSERT_TRUE(StartShown());
  AnswerModalsDuring<TFormCreateProject>([&] { Click(W->FormStart->ButtonNewProject); },
                                         [](TFormCreateProject* C) { Click(C->ButtonNewProject); });
  EXPECT_TRUE(EditingShown());
  EXPECT_EQ(W->Editor->Count(), 0);
  EXPECT_FALSE(W->Editor->Modified);
  const TPoint Ratio = W->Editor->Ratio();
  EXPECT_EQ(int64_t(Ratio.X) * 9, int64_t(Ratio.Y) * 16);
  // The splitter keeps the sizes it had under the start window.
  EXPECT_EQ(W->SplitterTimeLine->sizes(), Sizes);
}

// "Открыть проект": cancelled, the start panel comes back; accepted, the project opens in the
// editing layout.
TEST_F(MainStart, OpenCancelledAndAccepted) {
  TWatchdog Watchdog(300);
  const QString Folder = MakeTestDir(QStringLiteral("start open"));
  const QString File = GenerateProjectFile(Folder, TProjectShape{}, QStringLiteral("opened.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  ASSERT_NE(Start(), nullptr);
  {
    TModalScript Script({TModalScript::File(QString())});
    Click(W->FormStart->ButtonOpenProject);
    EXPECT_EQ(Script.Texts, QStringList{QStringLiteral("<file dialog>")});
  }
  EXPECT_TRUE(StartShown());
  EXPECT_EQ(W->FStartPanelTag, 0);
  {
    // Typed into the dialog's name box as a user does, then accepted.
    TModalScript Script({[File](QWidget* Dialog) {
      auto* D = qobject_cast<QFileDialog*>(Dialog);
      ASSERT_NE(D, nullptr);
      D->setDirectory(QFileInfo(File).absolutePath());
      auto* Edit = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(Edit, nullptr);
      Edit->setText(QLatin1Char('"') + QFileInfo(File).fileName() + QLatin1Char('"'));
      QTimer::singleShot(0, D, [D] { static_cast<QDialog*>(D)->accept(); });
    }});
    Click(W->FormStart->ButtonOpenProject);
    EXPECT_EQ(Script.Texts, QStringList{QStringLiteral("<file dialog>")});
  }
  EXPECT_EQ(W->Editor->PrjFileName(), File);
  EXPECT_GT(W->Editor->Count(), 0);
  EXPECT_TRUE(EditingShown());
}

// A picture dropped on the start window becomes a clip of a new project in the editing layout, and
// the Files page lists it on its files page, as after the add command.
TEST_F(MainStart, DroppedFileLeavesTheStartWindow) {
  TWatchdog Watchdog(300);
  const QString Photo = MakeMediaFile(QStringLiteral("start-drop.jpg"),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=320x240:rate=1"), QStringLiteral("-frames:v"),
                                       QStringLiteral("1")});
  ASSERT_FALSE(Photo.isEmpty());
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartShown());
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Photo)});
  const QPoint At = W->rect().center();
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Enter);
  QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Drop);
  ASSERT_TRUE(WaitFor([&] { return W->Editor->Count() == 1 && W->isEnabled(); }));
  EXPECT_TRUE(EditingShown());
  EXPECT_EQ(W->Editor->ProjectFiles(), QStringList{QFileInfo(Photo).absoluteFilePath()});
  ASSERT_NE(W->FramePanelFilesNew, nullptr);
  EXPECT_EQ(W->FramePanelFilesNew->Page(), TFramePanelFilesNew::pgMyFiles);
}

// Cards without their window are disabled in the real window; the recorder card shows only with the
// site's address.
TEST_F(MainStart, CardsWithoutTheirWindowAreDisabled) {
  TWatchdog Watchdog(300);
  for (const QString& Site : {QString(), QStringLiteral("https://example.test/")}) {
    SCOPED_TRACE(Site.toStdString());
    SetSiteHost(Site);
    ASSERT_NE(Start(), nullptr);
    TFormStart* S = W->FormStart;
    ASSERT_NE(S, nullptr);
    EXPECT_TRUE(S->ButtonNewProject->isEnabled());
    EXPECT_TRUE(S->ButtonOpenProject->isEnabled());
    EXPECT_EQ(S->ButtonCutting->isEnabled(), bool(W->ClipTools.CuttingVideo));
    EXPECT_EQ(S->ButtonChromakey->isEnabled(), bool(W->ClipTools.Chromakey));
    EXPECT_FALSE(S->ButtonWebCam->isEnabled());
    // The postcard card follows the postcard wizard alone; the slideshow wizard is there.
    EXPECT_EQ(S->ButtonCard->isEnabled(), TMainForm::WizardFactory.Has(TMainForm::wkPostcard));
    EXPECT_FALSE(S->ButtonCard->isEnabled());
    EXPECT_TRUE(W->StartCommandAvailable(QStringLiteral("ButtonWizardProject")));
    EXPECT_EQ(S->ButtonGrabix->isVisible(), !Site.isEmpty());
    if (!Site.isEmpty()) {
      EXPECT_EQ(W->ScreenRecorderPage(), Site + QStringLiteral("from-soft-special.php?utm_source=cross&utm_medium="
                                                               "tessaromedia&utm_campaign=start"));
    }
    // A tool given its window: the card comes on and runs it with the start panel out of sight,
    // which returns to its place afterwards.
    int Runs = 0;
    QPoint Seen;
    const QPoint Place = W->sPanelStart->pos();
    W->ClipTools.CuttingVideo = [&](QWidget*) {
      ++Runs;
      Seen = W->sPanelStart->pos();
      return 0;
    };
    S->UpdateCardsAvailable();
    ASSERT_TRUE(S->ButtonCutting->isEnabled());
    Click(S->ButtonCutting);
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(Seen.y(), -2000);
    EXPECT_EQ(W->sPanelStart->pos(), Place);
    EXPECT_TRUE(StartShown());
    EXPECT_TRUE(W->isEnabled());
    ProgramEnd();
  }
  SetSiteHost(QString());
}

// The recent popup on the project object's list: a gone project leaves the list and the rest are
// listed; a row opens its project through the main window's message; a project deleted after the
// listing gives the message and opens nothing.
TEST_F(MainStart, RecentPopupOpensAndReportsGoneProjects) {
  TWatchdog Watchdog(300);
  const QString Folder = MakeTestDir(QStringLiteral("start recent"));
  TProjectShape Shape;
  Shape.Clips = 2;
  const QString A = GenerateProjectFile(Folder, Shape, QStringLiteral("First.prjnsp"));
  const QString B = GenerateProjectFile(Folder, Shape, QStringLiteral("Second.prjnsp"));
  const QString C = GenerateProjectFile(Folder, Shape, QStringLiteral("Third.prjnsp"));
  ASSERT_FALSE(A.isEmpty() || B.isEmpty() || C.isEmpty());
  ASSERT_TRUE(QFile::remove(B));
  ASSERT_NE(Start({}, false), nullptr);
  W->Editor->RecentFile->RecentListProjects = {A, B, C};
  W->ShowStartWindow();
  ASSERT_TRUE(StartShown());
  TFormRecentFiles* Popup = W->FormStart->FormRecentFiles;
  ASSERT_NE(Popup, nullptr);
  EXPECT_EQ(Popup->RecentFiles, (QStringList{A, C}));
  EXPECT_EQ(W->Editor->RecentFile->RecentListProjects, (QStringList{A, C}));
  EXPECT_TRUE(W->FormStart->ButtonOpenRecentFiles->isVisible());

  // C deleted after the listing: the message, nothing opened, the start window stays.
  ASSERT_TRUE(QFile::copy(C, Folder + QStringLiteral("kept.prjnsp")));
  ASSERT_TRUE(QFile::remove(C));
  Click(W->FormStart->ButtonOpenRecentFiles);
  ASSERT_TRUE(Popup->isVisible());
  {
    TModalScript Script({TModalScript::Ok()});
    Click(Popup->RecentFilesButtons[1]);
    EXPECT_EQ(Script.Texts, QStringList{TxtMessageFileNotFoundMaybeDeleted});
  }
  QApplication::processEvents();
  EXPECT_TRUE(StartShown());
  EXPECT_TRUE(W->Editor->PrjFileName().isEmpty());

  Click(W->FormStart->ButtonOpenRecentFiles);
  ASSERT_TRUE(Popup->isVisible());
  Click(Popup->RecentFilesButtons[0]);
  EXPECT_FALSE(Popup->isVisible());
  // The project opens once the click has returned, through the window's message.
  ASSERT_TRUE(WaitFor([&] { return W->Editor->PrjFileName() == A && !W->FProjectBusy; }));
  EXPECT_EQ(W->Editor->Count(), 2);
  EXPECT_TRUE(EditingShown());
}
