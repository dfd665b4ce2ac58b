// The folders the project's files live in, made fresh for one test: the per-user data folder, the
// projects folder and the registry file, restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/TestSupport.h"

class TProjectFolders {
public:
  explicit TProjectFolders(const QString& Name)
      : Dir(MakeTestDir(Name)), FOldData(AppDataPath), FOldProjects(ProgramOptions.FPathPrj) {
    AppDataPath = Dir + QStringLiteral("data/");
    ProgramOptions.FPathPrj = Dir + QStringLiteral("projects");
    TRegistry::SetFileName(Dir + QStringLiteral("reg.conf"));
  }
  ~TProjectFolders() {
    AppDataPath = FOldData;
    ProgramOptions.FPathPrj = FOldProjects;
    TRegistry::SetFileName(QString());
  }
  TProjectFolders(const TProjectFolders&) = delete;
  TProjectFolders& operator=(const TProjectFolders&) = delete;

  // A registry value of the program's key; "" when missing.
  static QString RegString(const QString& Name) {
    TRegistry R;
    if (!OpenProgramRegKey(&R) || !R.ValueExists(Name)) return {};
    return R.ReadString(Name);
  }
  static void RegWrite(const QString& Name, int32_t Value) {
    TRegistry R;
    ASSERT_TRUE(OpenProgramRegKey(&R));
    R.WriteInteger(Name, Value);
    R.CloseKey();
  }

  const QString Dir;

private:
  QString FOldData;
  QString FOldProjects;
};
