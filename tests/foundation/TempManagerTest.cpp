#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/TempManager.h"
#include "support/TestSupport.h"

namespace {
int TempModeOf(const QString& path) {
  struct stat st;
  if (lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return st.st_mode & 0777;
}

QString FolderOf(const TTempManager& m) { return m.TempPath().chopped(1); }
}  // namespace

TEST(TempManager, EachManagerOwnsAPrivateFolderThatGoesWithIt) {
  QString folderA, folderB;
  {
    TTempManager a, b;
    folderA = FolderOf(a);
    folderB = FolderOf(b);
    EXPECT_NE(folderA, folderB);
    for (const QString& folder : {folderA, folderB}) {
      EXPECT_TRUE(folder.startsWith(QDir::tempPath() + QLatin1Char('/')));
      EXPECT_TRUE(QFileInfo(folder).isDir());
      EXPECT_EQ(TempModeOf(folder), 0700);
    }
    const QString a1 = a.AddFile(QStringLiteral(".jpg"));
    const QString b1 = b.AddFile(QStringLiteral(".jpg"));
    EXPECT_EQ(a1, a.TempPath() + QStringLiteral("1.jpg"));
    EXPECT_EQ(b1, b.TempPath() + QStringLiteral("1.jpg"));
    EXPECT_NE(a1, b1);
    EXPECT_TRUE(a.AddFile(QStringLiteral(".jpg")).endsWith(QStringLiteral("/2.jpg")));
    EXPECT_FALSE(QFileInfo::exists(a1));  // names only, no files
    // Files nobody registered go with the folder too.
    ASSERT_TRUE(WriteTestFile(a.TempPath() + QStringLiteral("sub/left.bin"), "x"));
  }
  EXPECT_FALSE(QFileInfo::exists(folderA));
  EXPECT_FALSE(QFileInfo::exists(folderB));
}

TEST(TempManager, NumbersRestartAfterClearFiles) {
  TTempManager m;
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(m.AddFile(QStringLiteral(".jpg")), m.TempPath() + QString::number(i) + QStringLiteral(".jpg"));
  EXPECT_EQ(m.FilesList().size(), 3);
  m.ClearFiles();
  EXPECT_TRUE(m.FilesList().isEmpty());
  EXPECT_EQ(m.AddFile(QStringLiteral(".png")), m.TempPath() + QStringLiteral("1.png"));
}

TEST(TempManager, ClearFilesDeletesRegisteredFilesAndSkipsTheRest) {
  const QString dir = MakeTestDir(QStringLiteral("temp-clear"));
  TTempManager m;
  const QString inside = m.AddFile(QStringLiteral(".png"));
  ASSERT_TRUE(WriteTestFile(inside, "png"));
  const QString outside = dir + QStringLiteral("extracted.mp4");
  ASSERT_TRUE(WriteTestFile(outside, "mp4"));
  const QString blocked = dir + QStringLiteral("folder");  // a folder cannot be removed as a file
  ASSERT_TRUE(WriteTestFile(blocked + QStringLiteral("/keep.txt"), "k"));
  const QString last = dir + QStringLiteral("last.txt");
  ASSERT_TRUE(WriteTestFile(last, "l"));
  m.AddFileToList(dir + QStringLiteral("missing.wav"));
  m.AddFileToList(outside);
  m.AddFileToList(blocked);
  m.AddFileToList(last);
  m.ClearFiles();
  EXPECT_FALSE(QFileInfo::exists(inside));
  EXPECT_FALSE(QFileInfo::exists(outside));
  EXPECT_TRUE(QFileInfo::exists(blocked + QStringLiteral("/keep.txt")));
  EXPECT_FALSE(QFileInfo::exists(last));
  EXPECT_TRUE(m.FilesList().isEmpty());
}

TEST(TempManager, NamesAreRegisteredOnceAndCompareExactly) {
  TTempManager m;
  m.AddFileToList(QStringLiteral("/x/A.png"));
  m.AddFileToList(QStringLiteral("/x/A.png"));
  m.AddFileToList(QStringLiteral("/x/a.png"));
  EXPECT_EQ(m.FilesList(), (QStringList{QStringLiteral("/x/A.png"), QStringLiteral("/x/a.png")}));
}

TEST(TempManager, AVanishedFolderIsMadeAgainNeverThroughAPlantedLink) {
  const QString outside = MakeTestDir(QStringLiteral("temp-outside"));
  ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("victim.txt"), "v"));
  QString folder;
  {
    TTempManager m;
    folder = FolderOf(m);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Gone: the same name again, private.
    EXPECT_EQ(m.AddFile(QStringLiteral(".jpg")), m.TempPath() + QStringLiteral("1.jpg"));
    EXPECT_EQ(TempModeOf(folder), 0700);

    // A link planted in its place: a new private folder, nothing written through the link.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, folder));
    const QString name = m.AddFile(QStringLiteral(".jpg"));
    EXPECT_FALSE(name.startsWith(folder + QLatin1Char('/')));
    EXPECT_TRUE(name.startsWith(m.TempPath()));
    EXPECT_EQ(TempModeOf(FolderOf(m)), 0700);
  }
  // The manager's end removes its own folders only, not what the link points at.
  EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("victim.txt")));
  EXPECT_TRUE(QFileInfo(folder).isSymLink());
  QFile::remove(folder);
}
