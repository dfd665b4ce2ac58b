// The command line's export refuses what it cannot save with a line in the program's own words and
// its exit status (a damaged project, whose question it answers by itself; a project with slides,
// whose pages only the export window prepares), and leaves what the user had. (Its whole run, installed, is the install tests' export check.)
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "program/app/MainProgram.h"
#include "program/export/CommandLineExport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

struct TExportCommandCase {
  const char* Name;
  QStringList Arguments;
  int Status;
  QString Printed;  // a part of what the error output must say
};

bool WriteExportCommandFile(const QString& Name, const QByteArray& Bytes) {
  QFile F(Name);
  return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Bytes) == Bytes.size();
}

QByteArray ReadExportCommandFile(const QString& Name) {
  QFile F(Name);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

}  // namespace

TEST(CommandLineExport, RefusesWhatItCannotSaveAndKeepsTheUsersFiles) {
  TWatchdog Watchdog(120);
  const QString Dir = MakeTestDir(QStringLiteral("command-line-export"));
  const QString Damaged = Dir + QStringLiteral("damaged.prjnsp");
  const QString Existing = Dir + QStringLiteral("existing.mp4");
  const QString Out = Dir + QStringLiteral("out.mp4");
  ASSERT_TRUE(WriteExportCommandFile(Damaged, "no project at all"));
  ASSERT_TRUE(WriteExportCommandFile(Existing, "the user's video"));
  // One clip of each kind, a slide among them.
  const QString WithSlides = GenerateProjectFile(Dir + QStringLiteral("slides/"), TProjectShape::ClipsOnly(4),
                                                 QStringLiteral("slides.prjnsp"));
  ASSERT_FALSE(WithSlides.isEmpty());
  const QString Usage = QStringLiteral("tessaromedia --export");
  const TExportCommandCase Cases[] = {
      {"no arguments", {}, 2, Usage},
      {"the project alone", {Damaged}, 2, Usage},
      {"one argument too many", {Damaged, Out, Out}, 2, Usage},
      {"a project that is not there", {Dir + QStringLiteral("none.prjnsp"), Out}, 1, TxtMessageFileNotFoundMaybeDeleted},
      {"a video that is there", {Damaged, Existing}, 1, Existing},
      {"a damaged project", {Damaged, Out}, 1, TxtToolsProjectFileDamaged},
      {"a project with slides", {WithSlides, Out}, 1, QStringLiteral("В проекте есть слайды")},
  };
  for (const TExportCommandCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing::internal::CaptureStderr();
    const int Status = ProgramExport(C.Arguments);
    const QString Printed = QString::fromStdString(testing::internal::GetCapturedStderr());
    ProgramClosing = false;
    EXPECT_EQ(Status, C.Status);
    EXPECT_TRUE(Printed.contains(C.Printed)) << Printed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Out));
  }
  EXPECT_EQ(ReadExportCommandFile(Existing), QByteArray("the user's video"));
  EXPECT_EQ(ReadExportCommandFile(Damaged), QByteArray("no project at all"));
}
