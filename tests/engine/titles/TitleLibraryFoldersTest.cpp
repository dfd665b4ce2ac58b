// The title windows' library folders: set while a window is open, the project's lists back when it
// closes, in whatever order two windows close; only the guard's own working folder is deleted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/project/SplicerClass.h"
#include "engine/titles/TitleLibraryFolders.h"
#include "platform/base/Folders.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"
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

// Documents are read and packed on other threads (the add-media workers, the thumbnail renderers)
// while title windows open and close: every search there sees the lists whole (the project's
// working folder stays first in the temporary list, and a picture in it is found below it), every
// document packs, and the project's lists are back at the end.
TEST_F(TitleLibraryFolders, SearchesAndPacksOnOtherThreadsSeeWholeListsWhileWindowsComeAndGo) {
  const QString Picture = WindowTemp + QStringLiteral("keep.png");
  const QString Out = MakeTestDir(QStringLiteral("title-library-packs"));
  std::atomic<bool> Stop{false};
  std::atomic<int> Wrong{0}, Packed{0};
  std::vector<std::thread> Workers;
  for (int w = 0; w < 3; ++w)
    Workers.emplace_back([&, w] {
      const QString File = Out + QStringLiteral("doc%1.acdt").arg(w);
      for (int n = 0; !Stop.load() || n < 4; ++n) {
        if (!PlxManager->CheckPath(Picture, fmffTemp) ||
            PlxManager->PathExpand(Picture, fmffTemp) != QLatin1String("keep.png"))
          ++Wrong;
        TPlxView* Doc = TPlxView::Create(nullptr);
        Doc->Empty();
        if (SaveTitleTemplateFile(Doc, File) && QFileInfo(File).size() > 0)
          ++Packed;
        else
          ++Wrong;
        Doc->Free();
      }
    });
  for (int Round = 0; Round < 60; ++Round) {
    TTitleLibraryFolders Window;
    Window.Set(Round % 2 ? TTitleLibraryFolders::tkTitle : TTitleLibraryFolders::tkSlide);
    Window.Restore();
    Window.RemoveWorkFolder();
  }
  Stop = true;
  for (std::thread& T : Workers) T.join();
  EXPECT_EQ(Wrong.load(), 0);
  EXPECT_GE(Packed.load(), 12);
  EXPECT_EQ(TListsSnapshot::Take(), Project);
}
