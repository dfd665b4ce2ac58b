/*
 * Shuts the program's base services down and starts them again inside one test process, checking
 * the log, the global pointers and the folders on disk after each step. Both tests need the
 * services running on entry and leave them running, because each FinalizeFoundation is followed by
 * an InitFoundation. The captured log lines are the evidence for order, so a new, dropped or moved
 * start message has to be matched here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "program/app/Startup.h"

#include "engine/export/Codecs.h"
#include "engine/media/OldBackendBinding.h"
#include "foundation/AppLog.h"
#include "foundation/AppDataManager.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "engine/media/DVDRipping.h"
#include "platform/base/Folders.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

// The test main started the services; end them and start them again as the program does.
TEST(Foundation, EndsInReverseOrderAndStartsInTheFixedOrder) {
  ASSERT_NE(TempManager, nullptr);
  ASSERT_NE(AppDataManager, nullptr);
  // Read before the end, since TempManager is null afterwards; the old path is needed later to
  // show that the folder is gone and that the next start picks another.
  const QString privateFolder = TempManager->TempPath();
  ASSERT_TRUE(QFileInfo(privateFolder).isDir());
  const QString delList = GetUserAppDataDir() + QStringLiteral("DelList.txt");
  // Any older list goes first, so that the file found after FinalizeFoundation must have been
  // written by it.
  QFile::remove(delList);

  TLogCapture log;
  FinalizeFoundation();
  EXPECT_EQ(log.Lines, QStringList{QStringLiteral("FINISH")});
  EXPECT_FALSE(QFileInfo::exists(privateFolder));
  EXPECT_TRUE(QFileInfo(delList).isFile());
  EXPECT_EQ(AppLog, nullptr);
  EXPECT_EQ(TempManager, nullptr);
  EXPECT_EQ(AppDataManager, nullptr);
  EXPECT_EQ(FormatManager, nullptr);
  EXPECT_TRUE(VideoCodecNames.isEmpty());
  EXPECT_TRUE(AppPath.isEmpty());
  FinalizeFoundation();  // a second end does nothing
  EXPECT_EQ(log.Lines.size(), 1);

  // The capture stays the same across end and start; emptying it drops FINISH, so the indexes
  // below count from the first line of the start.
  log.Lines.clear();
  InitFoundation();
  // Stops the test here on a wrong count, because fixed indexes follow: 2 opening lines, 8 at
  // 2..9, 3 at 10..12 and 8 at 13..20 make 21.
  ASSERT_EQ(log.Lines.size(), 21) << log.Lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(log.Lines[0], QString());
  // The last version number may be any run of digits, and the two fields after the bracket need
  // only be non-blank.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^START \\(Version 21\\.1\\[21\\.1\\.0\\.\\d+\\]\\) \\S.* \\S+$"))
                  .match(log.Lines[1])
                  .hasMatch())
      << log.Lines[1].toStdString();
  EXPECT_EQ(log.Lines.mid(2, 8),
            (QStringList{
                QStringLiteral("I: vx_Consts: initialization bgn"), QStringLiteral("I: vx_Consts: initialization end"),
                QStringLiteral("I: vx_AppDataManager: initialization bgn"),
                QStringLiteral("I: vx_AppDataManager: initialization end"),
                QStringLiteral("I: Utils: initialization bgn"), QStringLiteral("I: Utils: initialization end"),
                QStringLiteral("I: vx_FFmpegType: initialization bgn"),
                QStringLiteral("I: vx_FFmpegType: initialization end")}));
  EXPECT_EQ(log.Lines[10], QStringLiteral("I: vxFFMpegOld: initialization bgn"));
  // AppPath was empty after the end, so this also relies on the start having filled it again.
  EXPECT_EQ(log.Lines[11],
            QStringLiteral("I: LoadOldMediaLibrary: ") + AppPath + QStringLiteral("LibAV/ffmpg.dll (linked in)"));
  EXPECT_EQ(log.Lines[12], QStringLiteral("I: vxFFMpegOld: initialization end"));
  EXPECT_EQ(log.Lines.mid(13), (QStringList{QStringLiteral("I: vx_DvdRipping: initialization bgn"),
                                            QStringLiteral("I: vx_DvdRipping: initialization end"),
                                            QStringLiteral("I: vx_Codecs: initialization bgn"),
                                            QStringLiteral("I: vx_Codecs: initialization end"),
                                            QStringLiteral("I: MainUnit: initialization bgn"),
                                            QStringLiteral("I: MainUnit: initialization end"),
                                            QStringLiteral("I: Keywords: initialization bgn"),
                                            QStringLiteral("I: Keywords: initialization end")}));
  EXPECT_NE(OldMediaProcs[OldMediaProcIndex("Encoder_Create")], nullptr);
  EXPECT_NE(FormatManager, nullptr);
  ASSERT_NE(TempManager, nullptr);
  EXPECT_NE(TempManager->TempPath(), privateFolder);
  EXPECT_TRUE(QFileInfo(TempManager->TempPath()).isDir());
  EXPECT_EQ(AppDataPath, GetUserAppDataDir());
  EXPECT_EQ(AppDataManager->AppDirectory(), GetUserAppDataDir());
  EXPECT_NE(DVDRipper, nullptr);
  InitFoundation();  // a second start does nothing
  EXPECT_EQ(log.Lines.size(), 21);
}

// The start removes what saves of an earlier run left when they were killed, and says so in the log.
TEST(Foundation, TheStartRemovesWhatInterruptedSavesLeft) {
  const QString copies = GetUserAppDataDir() + QStringLiteral("LastBackup/");
  ASSERT_TRUE(QDir().mkpath(copies));
  // The services must be down first: InitFoundation does nothing while they are up, and the
  // leftover would stay.
  FinalizeFoundation();
  const QString leftover = MakeStaleSaveSibling(copies + QStringLiteral("20260101_10000000.bkpsp"));
  ASSERT_TRUE(QFileInfo::exists(leftover));
  TLogCapture log;
  InitFoundation();
  EXPECT_FALSE(QFileInfo::exists(leftover));
  // Looked up by content, not by index; the count of 1 holds only if the planted file was the only
  // leftover found.
  EXPECT_TRUE(log.Lines.contains(
      QStringLiteral("I: TProjectSplicer.RemoveInterruptedSaves: files left by interrupted saves removed: 1")))
      << log.Lines.join(QLatin1Char('|')).toStdString();
}
