#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool Exists(const QString& path) {
  struct stat st;
  return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// One whole save of bytes over target.
void Save(const QString& target, const QByteArray& bytes) {
  TAtomicFile f(target);
  f.Open();
  f.Device()->write(bytes);
  f.Commit();
}

// The next save of a target removes what killed saves of that target left, and nothing else: no
// other target's sibling, no name of another pattern, no link (nor what it leads to), no folder.
TEST(AtomicFile, TheNextSaveRemovesTheStaleSiblingsOfItsTargetOnly) {
  const QString dir = MakeTestDir(QStringLiteral("atomic-stale"));
  const QString target = dir + QStringLiteral("t.txt");
  const QString outside = MakeTestDir(QStringLiteral("atomic-outside")) + QStringLiteral("keep.txt");
  ASSERT_TRUE(WriteTestFile(target, "old"));
  ASSERT_TRUE(WriteTestFile(outside, "theirs"));
  const QString a = MakeStaleSaveSibling(target);
  const QString b = MakeStaleSaveSibling(target, QByteArray());
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral(".~t.txt."))) << a.toStdString();
  const QStringList kept{
      MakeStaleSaveSibling(dir + QStringLiteral("t.txt.bak")), MakeStaleSaveSibling(dir + QStringLiteral("t")),
      MakeStaleSaveSibling(dir + QStringLiteral("u.txt")),
  };
  const QStringList otherNames{QStringLiteral(".~t.txt.ABC.tmp"), QStringLiteral(".~t.txt..tmp"),
                               QStringLiteral(".~t.txt.abc.tmp.bak"), QStringLiteral(".~t.txt.a-b.tmp"),
                               QStringLiteral(".~abc.tmp"), QStringLiteral("~t.txt.abc.tmp"),
                               QStringLiteral(".~t.txt.0123456789abcd.tmp")};
  for (const QString& n : otherNames) ASSERT_TRUE(WriteTestFile(dir + n, "other"));
  // Links named like siblings, to a file elsewhere and to nothing, and a folder and a pipe.
  const QByteArray link = QFile::encodeName(dir + QStringLiteral(".~t.txt.link1.tmp"));
  const QByteArray dangling = QFile::encodeName(dir + QStringLiteral(".~t.txt.link2.tmp"));
  ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), link.constData()), 0);
  ASSERT_EQ(symlink("/nonexistent/file", dangling.constData()), 0);
  ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral(".~t.txt.folder.tmp")));
  ASSERT_EQ(mkfifo(QFile::encodeName(dir + QStringLiteral(".~t.txt.pipe.tmp")).constData(), 0600), 0);
  const QStringList before = FilesIn(dir);

  Save(target, "new");
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_EQ(Read(target), QByteArray("new"));
  for (const QString& k : kept) EXPECT_TRUE(Exists(k)) << k.toStdString();
  for (const QString& n : otherNames) EXPECT_EQ(Read(dir + n), QByteArray("other")) << n.toStdString();
  EXPECT_TRUE(Exists(QFile::decodeName(link)));
  EXPECT_TRUE(Exists(QFile::decodeName(dangling)));
  EXPECT_EQ(Read(outside), QByteArray("theirs"));
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral(".~t.txt.folder.tmp")).isDir());
  EXPECT_TRUE(Exists(dir + QStringLiteral(".~t.txt.pipe.tmp")));
  QStringList expected = before;
  expected.removeAll(QFileInfo(a).fileName());
  expected.removeAll(QFileInfo(b).fileName());
  EXPECT_EQ(FilesIn(dir), expected);
  // Another user's file is never touched (only root can make one here).
  if (geteuid() == 0) {
    const QString theirs = MakeStaleSaveSibling(target);
    ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    EXPECT_EQ(RemoveStaleSiblings(target), 0);
    EXPECT_TRUE(Exists(theirs));
  }
}

// A sibling that a live writer holds, in this process or another, stays; once the writer is gone
// its leftover goes.
TEST(AtomicFile, ASiblingHeldByALiveWriterStays) {
  const QString dir = MakeTestDir(QStringLiteral("atomic-held"));
  const QString target = dir + QStringLiteral("t.txt");
  TAtomicFile first(target);
  first.Open();
  first.Device()->write("first");
  const QString held = first.TempName();
  Save(target, "second");
  EXPECT_TRUE(Exists(held));
  EXPECT_EQ(Read(target), QByteArray("second"));
  EXPECT_EQ(RemoveStaleSiblings(target), 0);
  first.Commit();
  first.Close();
  EXPECT_EQ(Read(target), QByteArray("first"));
  EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("t.txt")});

  // A writer in another process: it holds its sibling until the test lets it go on.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    try {
      TAtomicFile child(target);
      child.Open();
      child.Device()->write("child");
      const QByteArray name = QFile::encodeName(child.TempName()) + '\n';
      if (write(ready[1], name.constData(), size_t(name.size())) != name.size()) code = 2;
      char c = 0;
      if (read(go[0], &c, 1) != 1) code = 3;
      child.Commit();
    } catch (...) {
      code = 1;
    }
    _exit(code);
  }
  close(ready[1]);
  close(go[0]);
  QByteArray name;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') name += c;
  const QString childSibling = QFile::decodeName(name);
  ASSERT_TRUE(Exists(childSibling));
  EXPECT_EQ(RemoveStaleSiblings(target), 0);
  Save(target, "mine");
  EXPECT_TRUE(Exists(childSibling));
  ASSERT_EQ(write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(ready[0]);
  close(go[1]);
  EXPECT_EQ(Read(target), QByteArray("child"));
  EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("t.txt")});
}

// A name too long to carry a sibling's additions still saves, and its leftovers still go; two such
// names that begin alike have patterns of their own.
TEST(AtomicFile, LongNamesHaveSiblingsOfTheirOwn) {
  const QString dir = MakeTestDir(QStringLiteral("atomic-long"));
  const QString one = dir + QString(240, QLatin1Char('a')) + QStringLiteral(".one");
  const QString two = dir + QString(240, QLatin1Char('a')) + QStringLiteral(".two");
  const QString cyrillic = dir + QString(120, QChar(0x0436)) + QStringLiteral(".txt");  // 240 bytes in UTF-8
  for (const QString& target : {one, two, cyrillic}) {
    ASSERT_TRUE(WriteTestFile(target, "old")) << target.toStdString();
    MakeStaleSaveSibling(target);
  }
  EXPECT_EQ(FilesIn(dir).size(), 6);
  Save(one, "new");
  EXPECT_EQ(Read(one), QByteArray("new"));
  EXPECT_EQ(FilesIn(dir).size(), 5);
  EXPECT_EQ(RemoveStaleSiblings(two) + RemoveStaleSiblings(cyrillic), 2);
  EXPECT_EQ(FilesIn(dir).size(), 3);
}

// A folder's clean-up by the names of the targets (the program's own folder of autosave copies).
TEST(AtomicFile, AFolderIsCleanedForTheTargetsAdmitted) {
  const QString dir = MakeTestDir(QStringLiteral("atomic-folder"));
  const QString a = MakeStaleSaveSibling(dir + QStringLiteral("1.bkpsp"));
  const QString b = MakeStaleSaveSibling(dir + QStringLiteral("2(1).bkpsp"));
  const QString other = MakeStaleSaveSibling(dir + QStringLiteral("3.prjsp"));
  TAtomicFile live(dir + QStringLiteral("4.bkpsp"));
  live.Open();
  const auto copies = [](const QString& name) { return name.endsWith(QStringLiteral(".bkpsp")); };
  EXPECT_EQ(RemoveStaleSiblingsIn(dir, copies), 2);
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_TRUE(Exists(other));
  EXPECT_TRUE(Exists(live.TempName()));
  EXPECT_EQ(RemoveStaleSiblingsIn(dir + QStringLiteral("missing"), copies), 0);
}
}  // namespace
