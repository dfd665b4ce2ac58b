// The tool bar after a project opens with nothing to act on: an empty project, or a damaged file
// that leaves one, opened over a project whose clip was selected, edited and the edit undone.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>

#include "program/window/Main.h"
#include "controls/ImageButton.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace MainToolsStateTest {

class MainToolsState : public TWindowProjectTest {
public:
  static QString Folder() { return TestRootDir() + QStringLiteral("maintoolsstate/"); }
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(Folder(), TProjectShape::ClipsOnly(3), QStringLiteral("tools.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 3); }
  // The tool buttons that act on a selection or on the history's next step.
  std::vector<TImageButton*> Commands() const {
    return {W->SpeedButtonRedo,        W->SpeedButtonUndo,  W->SpeedButtonToolsCut,  W->SpeedButtonToolsDel,
            W->SpeedButtonToolsRotate, W->SpeedButtonToolsCrop, W->SpeedButtonSpeed, W->SpeedButtonToolsDivide,
            W->SpeedButtonOptions,     W->SpeedButtonQuality};
  }
  QStringList Enabled() const {
    QStringList Names;
    for (TImageButton* B : Commands())
      if (B && B->isEnabled()) Names << B->objectName();
    for (const char* Name : {"MenuItemUndo", "MenuItemRedo"})
      if (QAction* A = W->MenuItem(QString::fromLatin1(Name)); A && A->isEnabled()) Names << A->objectName();
    return Names;
  }
};

// Whatever the project before left on, the buttons of an opened project with no clips are off.
TEST_F(MainToolsState, AProjectWithNothingToActOnLeavesTheCommandsOff) {
  TWatchdog Watchdog;
  const QString Empty = Folder() + QStringLiteral("empty.prjnsp");
  {
    auto Maker = ShownMainWindow();
    Maker->Editor->SaveProject(Empty, false, false);
    ASSERT_TRUE(QFile::exists(Empty));
  }
  const QString Damaged = Folder() + QStringLiteral("damaged.prjnsp");
  {
    QFile::remove(Damaged);
    ASSERT_TRUE(QFile::copy(ProjectFile(), Damaged));
    QFile F(Damaged);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.resize(F.size() / 3));
  }
  for (const QString& File : {Empty, Damaged}) {
    SCOPED_TRACE(File.toStdString());
    OpenProject(ProjectFile(), 3);
    // A video clip selected, turned by its button and the turn undone by its button: every
    // command of the bar has something to act on.
    SelectOnlyClip(0);
    QTest::mouseClick(W->SpeedButtonToolsRotate, Qt::LeftButton);
    QTest::mouseClick(W->SpeedButtonUndo, Qt::LeftButton);
    ASSERT_TRUE(W->SpeedButtonRedo->isEnabled());
    ASSERT_TRUE(W->SpeedButtonToolsDel->isEnabled());
    OpenSharedProjectClosingMessages(*W, File);
    ASSERT_EQ(W->Editor->Count(), 0);
    EXPECT_EQ(Enabled(), QStringList());
  }
}

}  // namespace MainToolsStateTest
