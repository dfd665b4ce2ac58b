// The test main's sweep of scratch folders that killed test processes left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "support/TestSupport.h"

namespace {

// The id of a process that has ended (a child that exits at once, reaped).
pid_t EndedProcessId() {
  const pid_t Child = fork();
  if (Child == 0) _exit(0);
  int Status = 0;
  if (Child > 0) waitpid(Child, &Status, 0);
  return Child;
}

}  // namespace

TEST(StaleTestFolders, OnlyFoldersOfEndedProcessesGo) {
  const QString Base = MakeTestDir(QStringLiteral("stale-roots"));
  const pid_t Ended = EndedProcessId();
  ASSERT_GT(Ended, 0);
  struct TCase {
    QString Name;
    bool Stays;
  };
  const TCase Cases[] = {
      {TestRootPrefix(Ended) + QStringLiteral("a1B2c3"), false},         // its process has ended
      {TestRootPrefix(getpid()) + QStringLiteral("d4E5f6"), true},       // this process's own
      {TestRootPrefix(getppid()) + QStringLiteral("g7H8i9"), true},      // a running process's
      {QStringLiteral("tessaromedia-test-j0K1l2"), true},                // no process id in the name
      {QStringLiteral("tessaromedia-test-zygote"), true},                // the zygotes' sockets
      {QStringLiteral("other-%1-m3N4o5").arg(Ended), true},              // not a test folder
  };
  for (const TCase& C : Cases) {
    ASSERT_TRUE(WriteTestFile(Base + C.Name + QStringLiteral("/tmp/inner/file.txt"), "scratch")) << C.Name.toStdString();
  }
  RemoveStaleTestRoots(Base);
  for (const TCase& C : Cases) EXPECT_EQ(QFileInfo::exists(Base + C.Name), C.Stays) << C.Name.toStdString();
  // A file of a stale folder's name is no folder: it stays.
  const QString File = Base + TestRootPrefix(Ended) + QStringLiteral("file");
  ASSERT_TRUE(WriteTestFile(File, "x"));
  RemoveStaleTestRoots(Base);
  EXPECT_TRUE(QFileInfo::exists(File));
}

TEST(StaleTestFolders, TheRunningProgramsFolderCarriesItsProcessId) {
  EXPECT_TRUE(QDir(TestRootDir()).dirName().startsWith(TestRootPrefix(getpid())))
      << TestRootDir().toStdString();
}
