/*
 * Pins the program, user data and temporary folders to exact paths, each with a trailing slash,
 * the last two under TestRootDir.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "platform/base/Folders.h"
#include "support/TestSupport.h"

TEST(Folders, EveryFolderEndsWithASlashAndTestsStayInTheirOwnFolder) {
  EXPECT_EQ(GetProgramDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
  EXPECT_EQ(GetUserAppDataDir(), TestRootDir() + QStringLiteral("data/VLM Software/TessaroMEDIA/"));
  EXPECT_EQ(GetSystemTempDir(), TestRootDir() + QStringLiteral("tmp/"));
}
