#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "support/TestSupport.h"

namespace {
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList FilesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Flushed or not, a file replaces its target only at the commit.
TEST(AtomicFile, TheTargetChangesOnlyAtCommit) {
  for (const TFileDurability durability : {TFileDurability::Synced, TFileDurability::Replaced}) {
    SCOPED_TRACE(int(durability));
    const QString dir = MakeTestDir(QStringLiteral("atomic"));
    const QString target = dir + QStringLiteral("t.txt");
    ASSERT_TRUE(WriteTestFile(target, "old"));
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0604), 0);
    TAtomicFile f(target, durability);
    f.Open();
    ASSERT_NE(f.Device(), nullptr);
    const QString temp = f.TempName();
    EXPECT_TRUE(temp.startsWith(dir));
    EXPECT_EQ(f.Device()->write("new"), 3);
    EXPECT_EQ(Read(target), QByteArray("old"));
    f.Commit();
    EXPECT_TRUE(f.Committed());
    EXPECT_EQ(Read(target), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(temp));
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    // Later writes go on in the target itself, still readable through the same file.
    EXPECT_EQ(f.Device()->write("er"), 2);
    f.Commit();
    EXPECT_EQ(Read(target), QByteArray("newer"));
    f.Device()->seek(0);
    EXPECT_EQ(f.Device()->readAll(), QByteArray("newer"));
    f.Close();
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("t.txt")});
  }
}

TEST(AtomicFile, ACopyReplacesItsTargetWholeOrNotAtAll) {
  const QString dir = MakeTestDir(QStringLiteral("atomic-copy"));
  const QString source = dir + QStringLiteral("s.bin");
  const QString target = dir + QStringLiteral("t.bin");
  QByteArray bytes(3 << 20, Qt::Uninitialized);  // more than one buffer's worth
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 4096);
  ASSERT_TRUE(WriteTestFile(source, bytes));
  ASSERT_TRUE(WriteTestFile(target, "old"));
  EXPECT_TRUE(ReplaceFileWithCopy(source, target, TFileDurability::Replaced));
  EXPECT_EQ(Read(target), bytes);
  ASSERT_TRUE(WriteTestFile(source, QByteArray()));
  EXPECT_TRUE(ReplaceFileWithCopy(source, target, TFileDurability::Synced));
  EXPECT_EQ(Read(target), QByteArray());
  ASSERT_TRUE(WriteTestFile(target, "old"));
  // A source that does not open, a folder as the source and a target that cannot be replaced:
  // false, and the old file and the folder as they were.
  EXPECT_FALSE(ReplaceFileWithCopy(dir + QStringLiteral("missing"), target, TFileDurability::Replaced));
  ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder")));
  EXPECT_FALSE(ReplaceFileWithCopy(dir + QStringLiteral("folder"), target, TFileDurability::Replaced));
  EXPECT_FALSE(ReplaceFileWithCopy(source, dir + QStringLiteral("no/t.bin"), TFileDurability::Replaced));
  EXPECT_FALSE(ReplaceFileWithCopy(source, dir + QStringLiteral("folder"), TFileDurability::Replaced));
  EXPECT_EQ(Read(target), QByteArray("old"));
  EXPECT_EQ(FilesIn(dir), (QStringList{QStringLiteral("s.bin"), QStringLiteral("t.bin")}));
}

TEST(AtomicFile, AnUncommittedFileLeavesNoTrace) {
  const QString dir = MakeTestDir(QStringLiteral("atomic-drop"));
  const QString target = dir + QStringLiteral("t.txt");
  {
    TAtomicFile f(target);
    f.Open();
    f.Device()->write("never");
    EXPECT_EQ(FilesIn(dir).size(), 1);
  }
  EXPECT_EQ(FilesIn(dir), QStringList());
  TAtomicFile again(target);
  again.Open();
  again.Close();
  EXPECT_EQ(FilesIn(dir), QStringList());
}

TEST(AtomicFile, FailuresRaise) {
  const QString dir = MakeTestDir(QStringLiteral("atomic-fail"));
  TAtomicFile missing(dir + QStringLiteral("no/folder/t.txt"));
  try {
    missing.Open();
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"") + dir)) << e.what();
  }
  ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder")));
  TAtomicFile folder(dir + QStringLiteral("folder"));
  folder.Open();
  EXPECT_THROW(folder.Commit(), EInOutError);
  EXPECT_FALSE(folder.Committed());
  folder.Close();
  EXPECT_EQ(FilesIn(dir), QStringList());
  TAtomicFile closed(dir + QStringLiteral("c.txt"));
  EXPECT_THROW(closed.Commit(), EInOutError);
}
}  // namespace
