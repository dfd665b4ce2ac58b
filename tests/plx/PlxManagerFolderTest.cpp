/*
 * These tests run the library folder manager and the file search against real folders, files and
 * links in a fresh tree. The fixture gives its own manager one folder for each of the three lists,
 * and the flags of a call choose which lists take part. Where several lists are asked, the
 * expected results put temporary before advance and advance before base. Paths go in with either
 * kind of slash; the shortened library names come out with backslashes, while paths found on disk
 * come out with forward slashes. Many cases plant a decoy, such as a link loop or a name in
 * another letter case, that a wrong search would trip over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/base/Folders.h"
#include "plx/PlxFindFile.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxTestClasses.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {

// Makes a symbolic link at the second path that points to the first. The names go through
// QFile::encodeName because symlink takes bytes in the file system's encoding. A failed assertion
// leaves only this helper, and the calling test goes on.
void Link(const QString& target, const QString& link) {
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
      << link.toStdString();
}

// Three library folders in a fresh tree: base, advance and temporary.
class PlxManagerFolder : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Root = MakeTestDir(QStringLiteral("library"));
    // The folder entries end in a slash, and the tests build their expected paths by plain
    // joining.
    Base = Root + QStringLiteral("Lib/");
    Advance = Root + QStringLiteral("User/");
    Temp = Root + QStringLiteral("Temp/");
    for (const QString& folder : {Base, Advance, Temp}) QDir().mkpath(folder);
    Manager.FolderBase = {Base};
    Manager.FolderAdvance = {Advance};
    Manager.FolderTemp = {Temp};
  }
  QString Root, Base, Advance, Temp;
  TPlxManagerFolder Manager;
};

}  // namespace

// Looks at the global PlxManager, not at the fixture's Manager, whose lists SetUp has filled.
TEST_F(PlxManagerFolder, TheEngineStartsWithTheProgramDataFolder) {
  ASSERT_NE(PlxManager, nullptr);
  EXPECT_EQ(PlxManager->FolderBase, QStringList{GetProgramDir() + QStringLiteral("Data/")});
  EXPECT_TRUE(PlxManager->FolderAdvance.isEmpty());
  EXPECT_TRUE(PlxManager->FolderTemp.isEmpty());
}

// PathExpand cuts a leading library folder off a path. When no chosen list matches, the whole path
// is still returned, but with its slashes turned into backslashes. No file is needed on disk for
// these cases.
TEST_F(PlxManagerFolder, CheckPathAndPathExpandCompareWithBackslashesAndLetterCase) {
  Manager.FolderBase = {QStringLiteral("/d/Lib/")};
  // The temporary folder lies inside the base folder, so one path can match both.
  // /d/Lib/Temp/b.png gives b.png when both lists are asked, but Temp\b.png with base alone.
  Manager.FolderTemp = {QStringLiteral("/d/Lib/Temp/")};
  struct TCase {
    const char* Path;
    TPlxManagerFolderFlag Flag;
    bool Check;
    const char* Expanded;
  };
  const TCase cases[] = {
      {"/d/Lib/Pics/a.png", fmffBase, true, "Pics\\a.png"},
      {"\\d\\Lib\\Pics\\a.png", fmffBase, true, "Pics\\a.png"},
      {"/d/lib/Pics/a.png", fmffBase, false, "\\d\\lib\\Pics\\a.png"},
      {"/d/Lib/Pics/a.png", fmffTemp | fmffAdvance, false, "\\d\\Lib\\Pics\\a.png"},
      {"/d/Lib/Temp/b.png", fmffBase | fmffTemp, true, "b.png"},  // the temporary list comes first
      {"/d/Lib/Temp/b.png", fmffBase, true, "Temp\\b.png"},
      // Only the leading folder goes; the same text deeper in the path belongs to the name.
      {"/d/Lib/x/d/Lib/y.png", fmffBase, true, "x\\d\\Lib\\y.png"},
      {"", fmffBase, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(Manager.CheckPath(QString::fromUtf8(c.Path), c.Flag), c.Check);
    EXPECT_EQ(Manager.PathExpand(QString::fromUtf8(c.Path), c.Flag), QString::fromUtf8(c.Expanded));
  }
}

// PathCollapse goes the other way from PathExpand: it joins a short name to each library folder
// and returns the first path that exists. A name that is not found comes back untouched,
// backslashes included.
TEST_F(PlxManagerFolder, PathCollapseFindsTheFirstLibraryThatHoldsTheFile) {
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("Pics/a.png"), "base"));
  // The same name lies in two libraries with different flags, so the result shows which list was
  // asked first.
  ASSERT_TRUE(WriteTestFile(Temp + QStringLiteral("Pics/a.png"), "temp"));
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("Pics/Red/b.png"), "red"));
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("c.png"), "c"));
  struct TCase {
    const char* Path;
    TPlxManagerFolderFlag Flag;
    QString Expected;
  };
  // For C:\Pics\Red\b.png the drive is dropped and Pics/Red/b.png is looked for under Base. With
  // fmffOverride a missing file still gets a path, in the first folder of the lists asked: Temp
  // when temporary and base are given, Base when it stands alone. Pics\A.PNG fails because letter
  // case counts.
  const TCase cases[] = {
      {"Pics\\a.png", fmffBase | fmffTemp, Temp + QStringLiteral("Pics/a.png")},
      {"Pics/a.png", fmffBase, Base + QStringLiteral("Pics/a.png")},
      // A stored absolute path is looked for by its folder without the drive or root.
      {"C:\\Pics\\Red\\b.png", fmffBase, Base + QStringLiteral("Pics/Red/b.png")},
      {"/Pics/Red/b.png", fmffBase | fmffAdvance, Base + QStringLiteral("Pics/Red/b.png")},
      {"c.png", fmffBase, Base + QStringLiteral("c.png")},
      {"Pics\\", fmffBase, Base + QStringLiteral("Pics/")},
      {"Pics\\nowhere.png", fmffBase | fmffTemp, QStringLiteral("Pics\\nowhere.png")},
      {"Pics\\A.PNG", fmffBase, QStringLiteral("Pics\\A.PNG")},
      {"Pics\\nowhere.png", fmffBase | fmffTemp | fmffOverride, Temp + QStringLiteral("Pics/nowhere.png")},
      {"None\\x.png", fmffBase | fmffOverride, Base + QStringLiteral("None/x.png")},
      {"", fmffBase, QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(Manager.PathCollapse(QString::fromUtf8(c.Path), c.Flag), c.Expected);
  }
}

TEST_F(PlxManagerFolder, EnumPathListsExistingFoldersWithoutFollowingLinks) {
  for (const char* sub : {"Pics/A", "Pics/b/Deep", "Pics/.hidden"}) QDir().mkpath(Base + QString::fromLatin1(sub));
  QDir().mkpath(Temp + QStringLiteral("Pics"));
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("Pics/file.txt"), "x"));
  // One link leads back to the folder that holds it and the other up to the root of the tree.
  // Following either would add extra entries or never end.
  Link(Base + QStringLiteral("Pics"), Base + QStringLiteral("Pics/loop"));
  Link(Root, Base + QStringLiteral("Pics/b/out"));
  // The old entry must be gone after the first call, since EnumPath replaces the list and does not
  // append to it.
  QStringList list{QStringLiteral("stale")};

  // fmffRootFolder asks for the named folder itself in each library. The advance library has no
  // Pics, so it adds nothing.
  Manager.EnumPath(list, QStringLiteral("Pics"), fmffBase | fmffTemp | fmffAdvance | fmffRootFolder);
  EXPECT_EQ(list, (QStringList{Temp + QStringLiteral("Pics/"), Base + QStringLiteral("Pics/")}));
  // fmffSubFolder alone lists the direct subfolders without Pics itself. The hidden folder, the
  // plain file and the link are left out.
  Manager.EnumPath(list, QStringLiteral("Pics\\"), fmffBase | fmffSubFolder);
  EXPECT_EQ(list, (QStringList{Base + QStringLiteral("Pics/A/"), Base + QStringLiteral("Pics/b/")}));
  // fmffRecursive adds the deeper levels, here b/Deep after its parent; the link b/out still gives
  // nothing.
  Manager.EnumPath(list, QStringLiteral("Pics"), fmffBase | fmffSubFolder | fmffRecursive);
  EXPECT_EQ(list, (QStringList{Base + QStringLiteral("Pics/A/"), Base + QStringLiteral("Pics/b/"),
                               Base + QStringLiteral("Pics/b/Deep/")}));
  // fmffOverride lists the folder for each library asked, even though it exists in none of them;
  // without it, the next call gives an empty list.
  Manager.EnumPath(list, QStringLiteral("Nowhere"), fmffBase | fmffAdvance | fmffOverride);
  EXPECT_EQ(list, (QStringList{Advance + QStringLiteral("Nowhere/"), Base + QStringLiteral("Nowhere/")}));
  Manager.EnumPath(list, QStringLiteral("Nowhere"), fmffBase | fmffRootFolder);
  EXPECT_TRUE(list.isEmpty());
  // An empty name stands for the library folder itself.
  Manager.EnumPath(list, QString(), fmffBase | fmffRootFolder);
  EXPECT_EQ(list, QStringList{Base});
}

TEST_F(PlxManagerFolder, EnumExpandSortsWithoutLetterCaseAndDropsExactDuplicates) {
  QStringList list{Base + QStringLiteral("b/"), Temp + QStringLiteral("B/"), Base + QStringLiteral("a/"),
                   Temp + QStringLiteral("b/"), QStringLiteral("/else/C/")};
  Manager.EnumExpand(list, fmffBase | fmffTemp);
  EXPECT_EQ(list, (QStringList{QStringLiteral("\\else\\C\\"), QStringLiteral("a\\"), QStringLiteral("b\\"),
                               QStringLiteral("B\\")}));
}

// Only the last part of the given path matters to FindFile; the folders before it are ignored.
// Each list is searched through its subfolders before the next one is tried.
TEST_F(PlxManagerFolder, FindFileStopsAtTheFirstListThatAnswersAndSurvivesLinkLoops) {
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("x/pic.png"), "base"));
  ASSERT_TRUE(WriteTestFile(Advance + QStringLiteral("deep/er/pic.png"), "advance"));
  // These two are near misses: one differs in letter case, the other in extension, and neither may
  // be returned for pic.png.
  ASSERT_TRUE(WriteTestFile(Advance + QStringLiteral("Pic.png"), "other case"));
  ASSERT_TRUE(WriteTestFile(Temp + QStringLiteral("pic.jpg"), "other extension"));
  QDir().mkpath(Temp + QStringLiteral("folder.png"));
  Link(Temp, Temp + QStringLiteral("loop"));
  Link(Root, Advance + QStringLiteral("deep/up"));
  // Temp holds only pic.jpg, so the search moves on to Advance and stops there; the copy in Base
  // is never the answer.
  EXPECT_EQ(Manager.FindFile(QStringLiteral("Somewhere\\pic.png"), fmffBase | fmffAdvance | fmffTemp),
            Advance + QStringLiteral("deep/er/pic.png"));
  EXPECT_EQ(Manager.FindFile(QStringLiteral("/old/place/pic.png"), fmffBase), Base + QStringLiteral("x/pic.png"));
  EXPECT_EQ(Manager.FindFile(QStringLiteral("PIC.png"), fmffBase | fmffAdvance | fmffTemp), QString());
  // A folder whose name matches is not a file, so the result is empty.
  EXPECT_EQ(Manager.FindFile(QStringLiteral("folder.png"), fmffTemp), QString());
  EXPECT_EQ(Manager.FindFile(QString(), fmffTemp), QString());
}

TEST_F(PlxManagerFolder, SynchronizationCopiesIntoFoldersThatLackTheFile) {
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("Pics/a.png"), "library"));
  // The different content shows whether an existing file was left alone or overwritten.
  ASSERT_TRUE(WriteTestFile(Temp + QStringLiteral("Pics/a.png"), "already there"));
  const QString second = Root + QStringLiteral("Second/");  // missing: made on the way
  Manager.FolderAdvance = {Advance, second};
  // The source is resolved in the lists of the first flag and copied to every folder in the lists
  // of the second, keeping the Pics subfolder. All folders of a list get a copy, not just the
  // first.
  Manager.Synchronization(QStringLiteral("Pics\\a.png"), fmffBase, fmffAdvance | fmffTemp);
  EXPECT_EQ(ReadTestFile(Advance + QStringLiteral("Pics/a.png")), QByteArray("library"));
  EXPECT_EQ(ReadTestFile(second + QStringLiteral("Pics/a.png")), QByteArray("library"));
  EXPECT_EQ(ReadTestFile(Temp + QStringLiteral("Pics/a.png")), QByteArray("already there"));

  // A source that is nowhere makes no empty copies.
  Manager.Synchronization(QStringLiteral("Pics\\none.png"), fmffBase, fmffAdvance);
  EXPECT_FALSE(QFileInfo::exists(Advance + QStringLiteral("Pics/none.png")));
}

TEST_F(PlxManagerFolder, SynchronizationNeverWritesOutsideTheLibraryFolder) {
  const QString outside = Root + QStringLiteral("outside/");
  QDir().mkpath(outside);
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("a.png"), "library"));
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("Sub/a.png"), "library"));
  // Here the name Sub\a.png looks ordinary, but its folder inside Advance is a link that leads out
  // of the library.
  Link(outside, Advance + QStringLiteral("Sub"));
  // The target of this link does not exist, so an existence check that follows links calls b.png
  // missing, and a plain write would then create target.png outside.
  Link(outside + QStringLiteral("target.png"), Advance + QStringLiteral("b.png"));
  ASSERT_TRUE(WriteTestFile(Base + QStringLiteral("b.png"), "library"));
  TLogCapture log;
  // Joined to Advance, ../a.png would land on a.png directly under Root, which is checked below.
  // The absolute path after the loop tests a name that is not relative to a library at all.
  for (const char* name : {"..\\a.png", "../a.png", "Sub\\a.png", "b.png"})
    Manager.Synchronization(QString::fromLatin1(name), fmffBase, fmffAdvance);
  Manager.Synchronization(Base + QStringLiteral("a.png"), fmffBase, fmffAdvance);
  // Hidden entries are listed too, so a leftover with a leading dot would also fail the test.
  EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Root + QStringLiteral("a.png")));
  EXPECT_FALSE(log.Lines.filter(QStringLiteral("refused")).isEmpty());
}

// The returned flags name the lists whose folders are all gone. A list with no folders counts as
// emptied, because nothing in it could fail.
TEST_F(PlxManagerFolder, CleanerReportsTheListsItEmptied) {
  EXPECT_EQ(Manager.Cleaner(fmffTemp), TPlxManagerFolderFlag(fmffTemp));
  TPlxManagerFolder empty;
  empty.FolderTemp.clear();
  EXPECT_EQ(empty.Cleaner(fmffTemp), TPlxManagerFolderFlag(fmffTemp));

  const QString keep = Root + QStringLiteral("keep/");
  ASSERT_TRUE(WriteTestFile(keep + QStringLiteral("k.txt"), "k"));
  ASSERT_TRUE(WriteTestFile(Advance + QStringLiteral("deep/a.txt"), "a"));
  // Removing Advance has to delete this link as a link; the file it leads to is read again at the
  // end.
  Link(keep, Advance + QStringLiteral("deep/link"));
  Manager.FolderTemp = {Temp};
  // Temp is made again after the first call, so that its absence below is the work of the second.
  QDir().mkpath(Temp);
  // A folder that cannot go (here: a file in the way of its path) stops its list.
  ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("file"), "f"));
  // The folder that fails stands first, so Base behind it is never reached and still exists
  // afterwards. The base flag is missing from the result, while the other two lists are cleaned as
  // usual.
  Manager.FolderBase = {Root + QStringLiteral("file/sub/"), Base};
  const TPlxManagerFolderFlag result = Manager.Cleaner(fmffTemp | fmffAdvance | fmffBase);
  EXPECT_EQ(result, TPlxManagerFolderFlag(fmffTemp | fmffAdvance));
  EXPECT_FALSE(QFileInfo::exists(Advance));
  EXPECT_FALSE(QFileInfo::exists(Temp));
  EXPECT_TRUE(QFileInfo::exists(Base));
  EXPECT_EQ(ReadTestFile(keep + QStringLiteral("k.txt")), QByteArray("k"));
  // Cleaner removes folders from the disk but leaves the paths in the lists.
  EXPECT_EQ(Manager.FolderAdvance, QStringList{Advance});
}

// One search object runs through a table of masks and attributes over a single tree. Unlike the
// manager's FindFile, the mask ignores letter case.
TEST_F(PlxManagerFolder, FindFileSearchMatchesLikeTheOriginalPlatform) {
  const QString a = Root + QStringLiteral("A/");
  for (const char* file :
       {"x.txt", "B.TXT", "a.txt", "noext", ".hidden.txt", "Sub/y.txt", "Sub/Deeper/z.txt", ".dot/w.txt"})
    ASSERT_TRUE(WriteTestFile(a + QString::fromLatin1(file), "x"));
  // A pipe is neither a regular file nor a folder, which gives the ffaSysFile case something to
  // find.
  ASSERT_EQ(::mkfifo(QFile::encodeName(a + QStringLiteral("pipe.txt")).constData(), 0600), 0);
  Link(a, a + QStringLiteral("Sub/loop"));

  TPlxFindFile search;
  // The path goes in with backslashes and without its last separator; SetPath turns it into the
  // form with forward slashes and a closing one.
  search.SetPath(QString(a).replace(QLatin1Char('/'), QLatin1Char('\\')).chopped(1));
  EXPECT_EQ(search.Path(), a);
  struct TCase {
    const char* Name;
    const char* Mask;
    bool Sub;
    TFileAttr Attr;
    QStringList Expected;
  };
  // The attributes add kinds of entries to the ordinary files and do not narrow the result:
  // ffaDirectory still lists a.txt. Descending is a separate matter, so the first case finds
  // Sub/y.txt without listing Sub. A folder's own matches come before those of its subfolders,
  // which puts x.txt ahead of Sub/y.txt.
  const TCase cases[] = {
      {"files first, sorted without letter case",
       "*.txt",
       true,
       TFileAttr(ffaReadOnly),
       {a + "a.txt", a + "B.TXT", a + "x.txt", a + "Sub/y.txt", a + "Sub/Deeper/z.txt"}},
      {"*.* matches names without a dot",
       "*.*",
       false,
       TFileAttr(ffaArchive),
       {a + "a.txt", a + "B.TXT", a + "noext", a + "x.txt"}},
      {"folders only when asked",
       "*",
       false,
       TFileAttr(ffaDirectory),
       {a + "a.txt", a + "B.TXT", a + "noext", a + "Sub", a + "x.txt"}},
      {"hidden entries only when asked, hidden folders then descended",
       "*.txt",
       true,
       TFileAttr(ffaHidden),
       {a + ".hidden.txt", a + "a.txt", a + "B.TXT", a + "x.txt", a + ".dot/w.txt", a + "Sub/y.txt",
        a + "Sub/Deeper/z.txt"}},
      {"special files only as system files", "p*", false, TFileAttr(ffaSysFile), {a + "pipe.txt"}},
      {"any file",
       "*",
       false,
       TFileAttr(ffaAnyFile),
       {a + ".dot", a + ".hidden.txt", a + "a.txt", a + "B.TXT", a + "noext", a + "pipe.txt", a + "Sub", a + "x.txt"}},
      {"a link to a folder is listed as a folder but never entered",
       "*",
       true,
       TFileAttr(ffaDirectory),
       {a + "a.txt", a + "B.TXT", a + "noext", a + "Sub", a + "x.txt", a + "Sub/Deeper", a + "Sub/loop",
        a + "Sub/y.txt", a + "Sub/Deeper/z.txt"}},
      {"a plain name", "X.TXT", false, TFileAttr(ffaAnyFile), {a + "x.txt"}},
  };
  // The same object is used again for each case, so results of an earlier search must not remain
  // in a later one.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    search.FileMask = QString::fromLatin1(c.Mask);
    search.InSubFolders = c.Sub;
    search.FileAttr = c.Attr;
    EXPECT_EQ(search.SearchForFiles(), c.Expected);
  }
  // A new object shows the defaults, untouched by the settings of the loop: the current folder,
  // all names, all kinds of entries and no descent.
  TPlxFindFile fresh;
  EXPECT_EQ(fresh.Path(), QDir::currentPath() + QLatin1Char('/'));
  EXPECT_EQ(fresh.FileMask, QStringLiteral("*.*"));
  EXPECT_EQ(fresh.FileAttr, TFileAttr(ffaAnyFile));
  EXPECT_FALSE(fresh.InSubFolders);
}
