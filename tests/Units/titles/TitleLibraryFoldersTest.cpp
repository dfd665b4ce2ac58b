// The title windows' library folders: set while a window is open, the project's lists back when it
// closes, in whatever order two windows close; only the guard's own working folder is deleted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "Units/titles/TitleLibraryFolders.h"
#include "platform/base/Folders.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxUtils.h"
#include "support/TestSupport.h"

namespace {

struct TListsSnapshot {
  QStringList Base, Advance, Temp;
  static TListsSnapshot Take() { return {PlxManager->FolderBase, PlxManager->FolderAdvance, PlxManager->FolderTemp}; }
  bool operator==(const TListsSnapshot&) const = default;
};

class TitleLibraryFolders : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(PlxManager, nullptr);
    Saved = TListsSnapshot::Take();
    // The project's lists: "Data/" and a clip's folder, the window's working folder.
    const QString Root = MakeTestDir(QStringLiteral("title-library-folders"));
    WindowTemp = Root + QStringLiteral("Templates0/");
    QDir().mkpath(WindowTemp);
    WriteTestFile(WindowTemp + QStringLiteral("keep.png"), QByteArray("x"));
    PlxManager->FolderBase = {GetProgramDir() + QStringLiteral("Data/"), Root + QStringLiteral("clips/")};
    PlxManager->FolderAdvance = {};
    PlxManager->FolderTemp = {WindowTemp};
    Project = TListsSnapshot::Take();
  }
  void TearDown() override {
    PlxManager->FolderBase = Saved.Base;
    PlxManager->FolderAdvance = Saved.Advance;
    PlxManager->FolderTemp = Saved.Temp;
  }
  TListsSnapshot Saved, Project;
  QString WindowTemp;
};

}  // namespace

TEST_F(TitleLibraryFolders, SetsTheKindsFoldersAndGivesTheProjectsBack) {
  struct Row {
    TTitleLibraryFolders::TKind Kind;
    const char* Sub;
    const char* Work;
  };
  for (const Row& r : {Row{TTitleLibraryFolders::tkSlide, "Templates/SLIDE/", "SLIDETemplates"},
                       Row{TTitleLibraryFolders::tkTitle, "Templates/TITLE/", "TITLETemplates"}}) {
    TTitleLibraryFolders Guard;
    const QString Work = Guard.Set(r.Kind);
    ASSERT_EQ(PlxManager->FolderBase.size(), 1);
    EXPECT_TRUE(PlxManager->FolderBase.first().endsWith(QString::fromLatin1(r.Sub)));
    ASSERT_EQ(PlxManager->FolderAdvance.size(), 2);
    for (const QString& A : PlxManager->FolderAdvance)
      EXPECT_TRUE(A.endsWith(QStringLiteral("VLM Software/TessaroMEDIA/") + QString::fromLatin1(r.Sub))) << A.toStdString();
    // The working folder: below the private temporary folder, made, appended after the window's.
    EXPECT_TRUE(Work.startsWith(PlxDiskFolder(PlxGetTempFolder()))) << Work.toStdString();
    EXPECT_TRUE(Work.contains(QString::fromLatin1(r.Work))) << Work.toStdString();
    EXPECT_TRUE(QFileInfo(Work).isDir());
    EXPECT_EQ(PlxManager->FolderTemp, (QStringList{WindowTemp, Work}));
    // A second show keeps the lists it first took and the same working folder.
    EXPECT_EQ(Guard.Set(r.Kind), Work);
    Guard.Restore();
    EXPECT_EQ(PlxManager->FolderBase, Project.Base);
    EXPECT_EQ(PlxManager->FolderAdvance, Project.Advance);
    Guard.RemoveWorkFolder();
    EXPECT_FALSE(QFileInfo::exists(Work));
    EXPECT_EQ(PlxManager->FolderTemp, QStringList{WindowTemp});
  }
  EXPECT_TRUE(QFileInfo::exists(WindowTemp + QStringLiteral("keep.png")));
}

TEST_F(TitleLibraryFolders, TwoWindowsOpenTogetherLeaveTheProjectsListsAtTheEnd) {
  auto Wizard = std::make_unique<TTitleLibraryFolders>();
  Wizard->Set(TTitleLibraryFolders::tkSlide);
  {
    // An editor inside it closes first; then the wizard goes without an explicit restore.
    TTitleLibraryFolders Editor;
    Editor.Set(TTitleLibraryFolders::tkTitle);
    Editor.Restore();
    EXPECT_TRUE(PlxManager->FolderBase.first().endsWith(QStringLiteral("Templates/SLIDE/")));
  }
  Wizard->RemoveWorkFolder();
  Wizard.reset();
  EXPECT_EQ(PlxManager->FolderBase, Project.Base);
  EXPECT_EQ(PlxManager->FolderAdvance, Project.Advance);
  EXPECT_TRUE(PlxManager->FolderTemp.contains(WindowTemp));
  EXPECT_TRUE(QFileInfo::exists(WindowTemp + QStringLiteral("keep.png")));
}
