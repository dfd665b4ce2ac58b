/*
 * Exercises the manager of the user's data folder, and the folder helpers beside it, against real
 * files in test directories. The fixture points XDG_DATA_HOME at a directory of its own before a
 * test body runs, so a manager has to be constructed inside the body to pick that location up.
 * Tests plant files under Source, let the manager copy them below Dir, and compare the bytes on
 * disk with what the calls return. The list of deleted files lives in memory while a manager
 * exists and reaches DelList.txt when it is destroyed, which is why some tests put the manager in
 * an inner scope.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/AppDataManager.h"
#include "platform/base/Folders.h"
#include "support/TestSupport.h"

namespace {

// The marker text keeps an unreadable file apart from an empty one, so a failed copy cannot pass
// for a file with no content.
QByteArray ReadDataFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every test gets a data location of its own, so that it never meets the process's manager.
class AppData : public ::testing::Test {
protected:
  void SetUp() override {
    FOld = qgetenv("XDG_DATA_HOME");
    FData = MakeTestDir(QStringLiteral("xdg-data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(FData));
    // MakeTestDir ends its paths with a slash, so the parts are joined without one. The slash at
    // the end is needed as well, because the tests append names directly to Dir.
    Dir = FData + QStringLiteral("VLM Software/TessaroMEDIA/");
    Source = MakeTestDir(QStringLiteral("program-folder"));
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", FOld); }

  QString Dir;     // the data folder the managers should use
  QString Source;  // a folder "beside the program"

private:
  QByteArray FOld;
  QString FData;
};

}  // namespace

TEST_F(AppData, MakesTheFolderAndItsSubFolders) {
  TAppDataManager m;
  EXPECT_EQ(m.AppDirectory(), Dir);
  EXPECT_EQ(m.ApplicationDataPath(), Dir);
  EXPECT_EQ(GetUserAppDataDir(), Dir);
  // No line of the test created this folder, so it has to come from the manager.
  EXPECT_TRUE(QFileInfo(Dir).isDir());
  EXPECT_EQ(m.AddPath(QStringLiteral("Presets/")), Dir + QStringLiteral("Presets/"));
  EXPECT_TRUE(QFileInfo(Dir + QStringLiteral("Presets")).isDir());
  // A file where the folder should be: the data folder itself.
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("Blocked"), "file"));
  // The two calls report a blocked subfolder differently: AddPath falls back to the data folder
  // itself, while AddFile gives an empty string. A caller of AddPath therefore cannot take a
  // non-empty answer as success.
  EXPECT_EQ(m.AddPath(QStringLiteral("Blocked/")), Dir);
  EXPECT_EQ(m.AddFile(QStringLiteral("Blocked/"), QStringLiteral("a.dat"), false), QString());
  // AddFile only answers with a path here; a.dat itself does not exist, and no earlier line asked
  // for Themes.
  EXPECT_EQ(m.AddFile(QStringLiteral("Themes/"), QStringLiteral("a.dat"), false), Dir + QStringLiteral("Themes/a.dat"));
}

TEST_F(AppData, TreeCopyKeepsTheUsersFilesAndSkipsDeletedOnes) {
  ASSERT_TRUE(WriteTestFile(Source + QStringLiteral("a.txt"), "shipped a"));
  ASSERT_TRUE(WriteTestFile(Source + QStringLiteral("sub/b.txt"), "shipped b"));
  ASSERT_TRUE(WriteTestFile(Source + QStringLiteral("sub/Фото.png"), "shipped png"));
  const QString copy = Dir + QStringLiteral("Themes/");
  TAppDataManager m;
  // The user's version is in place before the copy runs and has different content, so an overwrite
  // would show as "shipped a".
  ASSERT_TRUE(WriteTestFile(copy + QStringLiteral("a.txt"), "mine"));
  // The count takes in a.txt although the user already has it, so it measures the elements walked
  // and not the files that will be written.
  EXPECT_EQ(m.GetCountElements(QStringLiteral("Themes/"), Source, true), 5);  // 2 folders, 3 files
  m.AddPath(QStringLiteral("Themes/"), Source, true);
  EXPECT_EQ(ReadDataFile(copy + QStringLiteral("a.txt")), "mine");  // never overwritten
  EXPECT_EQ(ReadDataFile(copy + QStringLiteral("sub/b.txt")), "shipped b");
  EXPECT_EQ(ReadDataFile(copy + QStringLiteral("sub/Фото.png")), "shipped png");

  // A successful delete does two things: it removes the file and enters its full path in the list
  // that later copies consult.
  EXPECT_TRUE(m.DeleteAppFile(copy + QStringLiteral("sub/b.txt")));
  EXPECT_EQ(m.DeletingFiles(), QStringList{copy + QStringLiteral("sub/b.txt")});
  // The last argument asks for the delete list to be respected. The match is by exact case: b.txt
  // is refused with an empty string, while B.txt gets its path.
  EXPECT_EQ(m.AddFile(QStringLiteral("Themes/sub/"), QStringLiteral("b.txt"), true), QString());
  EXPECT_EQ(m.AddFile(QStringLiteral("Themes/sub/"), QStringLiteral("B.txt"), true),
            copy + QStringLiteral("sub/B.txt"));
  // The listed b.txt drops out of the count, leaving 2 folders and 2 files.
  EXPECT_EQ(m.GetCountElements(QStringLiteral("Themes/"), Source, true), 4);
  m.AddPath(QStringLiteral("Themes/"), Source, true);
  EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("sub/b.txt")));
  // With false the list is ignored, so the file comes back although its name is still listed.
  m.AddPath(QStringLiteral("Themes/"), Source, false);
  EXPECT_EQ(ReadDataFile(copy + QStringLiteral("sub/b.txt")), "shipped b");
}

TEST_F(AppData, CountIsOneWhenTheFirstFolderCannotBeMade) {
  ASSERT_TRUE(WriteTestFile(Source + QStringLiteral("a.txt"), "a"));
  TAppDataManager m;
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("Themes"), "a file in the way"));
  // The walk stops at the folder it cannot make. That folder still counts, but a.txt below it does
  // not, hence 1 and not 2.
  EXPECT_EQ(m.GetCountElements(QStringLiteral("Themes/"), Source, false), 1);
  m.AddPath(QStringLiteral("Themes/"), Source, false);
  // The copy gives up without removing the file that blocks it.
  EXPECT_TRUE(QFileInfo(Dir + QStringLiteral("Themes")).isFile());
}

TEST_F(AppData, DeleteListIsWrittenAtTheEndAndHonouredNextTime) {
  const QString deleted = Dir + QStringLiteral("Presets/Мой пресет.eff");
  {
    TAppDataManager m;
    ASSERT_TRUE(WriteTestFile(deleted, "p"));
    EXPECT_FALSE(m.DeleteAppFile(Dir + QStringLiteral("Presets/missing.eff")));  // list untouched
    EXPECT_TRUE(m.DeletingFiles().isEmpty());
    EXPECT_TRUE(m.DeleteAppFile(deleted));
    // The file is put back so that the second delete succeeds too. A failed delete leaves the list
    // alone and would prove nothing about duplicates.
    ASSERT_TRUE(WriteTestFile(deleted, "p"));
    EXPECT_TRUE(m.DeleteAppFile(deleted));  // the name stays listed once
    EXPECT_EQ(m.DeletingFiles().size(), 1);
  }
  // The list is UTF-8 with one full path per line and a line feed after the last one; the Cyrillic
  // name would expose any other encoding.
  EXPECT_EQ(ReadDataFile(Dir + QStringLiteral("DelList.txt")), (deleted + QLatin1Char('\n')).toUtf8());
  TAppDataManager next;
  EXPECT_EQ(next.DeletingFiles(), QStringList{deleted});
  EXPECT_EQ(next.AddFile(QStringLiteral("Presets/"), QStringLiteral("Мой пресет.eff"), true), QString());
}

TEST_F(AppData, ADamagedDeleteListIsReadLineByLine) {
  // The bytes FF and FE can never occur in UTF-8, so the first line cannot be decoded cleanly. The
  // two lines also end differently, one with CR LF and one with LF.
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("DelList.txt"), QByteArray("/a/\xff\xfe.png\r\n/b/ok.png\n")));
  TAppDataManager m;
  ASSERT_EQ(m.DeletingFiles().size(), 2);
  // Undecodable bytes become replacement characters, so the line stays in the list and the next
  // line is read intact.
  EXPECT_TRUE(m.DeletingFiles()[0].contains(QChar(QChar::ReplacementCharacter)));
  EXPECT_EQ(m.DeletingFiles()[1], QStringLiteral("/b/ok.png"));
}

TEST_F(AppData, AnUnwritableDeleteListIsNotWritten) {
  {
    TAppDataManager m;
    // A folder under the list's name makes it impossible to open as a file, and the folder inside
    // keeps it from being removed as an empty one.
    ASSERT_TRUE(QDir().mkpath(Dir + QStringLiteral("DelList.txt/inner")));  // a folder in its place
    ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("x.txt"), "x"));
    EXPECT_TRUE(m.DeleteAppFile(Dir + QStringLiteral("x.txt")));
  }
  EXPECT_TRUE(QFileInfo(Dir + QStringLiteral("DelList.txt/inner")).isDir());
}

TEST_F(AppData, TreeWalksNeverEnterLinkedFolders) {
  const QString outside = MakeTestDir(QStringLiteral("outside"));
  ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("secret.txt"), "foreign"));
  ASSERT_TRUE(WriteTestFile(Source + QStringLiteral("f.txt"), "f"));
  ASSERT_TRUE(WriteTestFile(Source + QStringLiteral("sub/g.txt"), "g"));
  // A walk that followed this link would come back to Source and descend again and again.
  ASSERT_TRUE(QFile::link(Source, Source + QStringLiteral("sub/loop")));  // a link to a parent
  ASSERT_TRUE(QFile::link(outside, Source + QStringLiteral("out")));      // a link out
  ASSERT_TRUE(QFile::link(Source + QStringLiteral("f.txt"), Source + QStringLiteral("flink.txt")));

  TAppDataManager m;
  EXPECT_EQ(m.GetCountElements(QStringLiteral("Copy/"), Source, false), 5);  // root, sub, f, flink, g
  m.AddPath(QStringLiteral("Copy/"), Source, false);
  const QString copy = Dir + QStringLiteral("Copy/");
  EXPECT_EQ(ReadDataFile(copy + QStringLiteral("f.txt")), "f");
  EXPECT_EQ(ReadDataFile(copy + QStringLiteral("sub/g.txt")), "g");
  EXPECT_EQ(ReadDataFile(copy + QStringLiteral("flink.txt")), "f");  // a link to a file copies as a file
  // The copy has to hold the bytes itself; a copied link would still depend on the program folder.
  EXPECT_FALSE(QFileInfo(copy + QStringLiteral("flink.txt")).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("out")));
  EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("sub/loop")));
}

TEST_F(AppData, ForceFolderPathMakesEveryLevel) {
  const QString base = MakeTestDir(QStringLiteral("force"));
  EXPECT_TRUE(ForceFolderPath(base + QStringLiteral("A/B/C")));
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("A/B/C")).isDir());
  EXPECT_TRUE(ForceFolderPath(base + QStringLiteral("A/B/C/")));  // exists already
  // The doubled slash counts as a single separator.
  EXPECT_TRUE(ForceFolderPath(base + QStringLiteral("A//D")));
  ASSERT_TRUE(WriteTestFile(base + QStringLiteral("file"), "x"));
  // A file in the middle of the path cannot hold a folder, so the call reports failure.
  EXPECT_FALSE(ForceFolderPath(base + QStringLiteral("file/E")));
  EXPECT_FALSE(ForceFolderPath(QString()));
  EXPECT_FALSE(ForceFolderPath(QStringLiteral("relative/path")));  // never below the working folder
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative")));
}

TEST_F(AppData, ListFolderSortsAndFiltersPictures) {
  const QString dir = MakeTestDir(QStringLiteral("list"));
  // The names mix upper and lower case to test the sorting, and include a hidden file and one
  // without an extension to test the filter.
  for (const char* name : {"b.mp4", "a.PNG", "C.jpg", "d", ".hidden.gif"})
    ASSERT_TRUE(WriteTestFile(dir + QString::fromUtf8(name), "x"));
  ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("Zeta")));
  ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("alpha")));
  // The stale entries show that the lists are replaced and not appended to.
  QStringList folders{QStringLiteral("stale")}, files{QStringLiteral("stale")};
  ASSERT_TRUE(ListFolder(dir, folders, files, false));
  // Sorting ignores case. By character code "Z" (5A) would come before "a" (61).
  EXPECT_EQ(folders, (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta")}));
  EXPECT_EQ(files, (QStringList{QStringLiteral(".hidden.gif"), QStringLiteral("a.PNG"), QStringLiteral("b.mp4"),
                                QStringLiteral("C.jpg"), QStringLiteral("d")}));
  ASSERT_TRUE(ListFolder(dir.chopped(1), folders, files, true));  // without the trailing "/"
  EXPECT_EQ(files, (QStringList{QStringLiteral(".hidden.gif"), QStringLiteral("a.PNG"), QStringLiteral("C.jpg")}));
  EXPECT_FALSE(ListFolder(dir + QStringLiteral("missing"), folders, files, false));
  // A failed listing empties both lists, so no result of an earlier call can be mistaken for this
  // folder's content.
  EXPECT_TRUE(folders.isEmpty());
  EXPECT_TRUE(files.isEmpty());
}

TEST(FolderPictureFiles, ByLowerCasedExtension) {
  // What counts is the text after the last dot of the file name itself: "f.png.txt" is no picture,
  // and the dot in the folder name "dir.jpg" plays no part.
  const struct {
    const char* Name;
    bool Picture;
  } cases[] = {{"a.PNG", true},      {"b.mp4", false},        {"c.jpeg", true}, {"d.All", true},  {"e", false},
               {"f.png.txt", false}, {"dir.jpg/file", false}, {"g.", false},    {"h.tiff", false}};
  for (const auto& c : cases) EXPECT_EQ(IsFolderPictureFile(QString::fromUtf8(c.Name)), c.Picture) << c.Name;
  // The size is fixed here, so adding or removing an extension means changing this number too.
  EXPECT_EQ(FolderPictureExts.size(), 23u);
}
