/*
 * Checks the log through the lines a TLogCapture collects, since the writer makes its folder but
 * no file there. The capture has to exist before the log does, and the log has to be gone before
 * the lines are compared: construction yields an empty line and START, destruction yields FINISH.
 * Other tests cover the removal of a large old log.txt, writing from several threads, and the
 * switch of platform warnings between standard error and the global log. That last one replaces
 * the global log and creates it again if there was one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>
#include <thread>
#include <vector>

#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/LogSink.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {
QString LogFolder() { return QDir::tempPath() + QStringLiteral("/VLM Software/TessaroMEDIA/"); }
}  // namespace

TEST(AppLog, WritesTheHeaderTheLinesAndFinishInOrder) {
  // The START line prints the current date and time in these formats, so they are fixed to ones
  // the pattern below can match.
  TFormatSettings s = FormatSettings();
  s.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
  s.LongTimeFormat = QStringLiteral("HH:mm:ss");
  TScopedFormatSettings settings(s);

  TLogCapture capture;
  {
    TAppLog log;
    EXPECT_EQ(log.Path(), LogFolder());
    log.LogI(QStringLiteral("vx_Consts: initialization bgn"));
    log.LogW(QStringLiteral("осторожно"));
    log.LogE(QStringLiteral("TfrmMain.Open Except"));
    // An exception is logged as its class name and its message, joined by " - ".
    log.LogE(EConvertError(QStringLiteral("x")));
  }

  // Seven lines: the empty one, START, the four messages and FINISH.
  ASSERT_EQ(capture.Lines.size(), 7);
  EXPECT_EQ(capture.Lines[0], QString());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^START \\(Version 21\\.1\\[21\\.1\\.0\\.\\d+\\]\\) "
                                                "\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                  .match(capture.Lines[1])
                  .hasMatch())
      << capture.Lines[1].toStdString();
  // The pattern checks the shape of the line; this ties both version numbers to the values the
  // program reports elsewhere.
  EXPECT_TRUE(capture.Lines[1].startsWith(QStringLiteral("START (Version ") + ProjectVersion + QLatin1Char('[') +
                                          GetFileVersionText() + QStringLiteral("]) ")));
  EXPECT_EQ(capture.Lines.mid(2),
            (QStringList{QStringLiteral("I: vx_Consts: initialization bgn"), QStringLiteral("W: осторожно"),
                         QStringLiteral("E: TfrmMain.Open Except"), QStringLiteral("E: EConvertError - x"),
                         QStringLiteral("FINISH")}));
  EXPECT_TRUE(QFileInfo(LogFolder()).isDir());
  EXPECT_FALSE(QFileInfo::exists(LogFolder() + QStringLiteral("log.txt")));  // the writer writes no file
}

TEST(AppLog, DeletesOnlyAnOldLogAbove100000Bytes) {
  const struct {
    qint64 Size;
    bool Kept;
  } cases[] = {{0, true}, {100000, true}, {100001, false}, {250000, false}};
  for (const auto& c : cases) {
    const QString file = LogFolder() + QStringLiteral("log.txt");
    ASSERT_TRUE(WriteTestFile(file, QByteArray(c.Size, 'x')));
    { TAppLog log; }
    // The limit is inclusive: 100000 bytes stay and 100001 go. Creating and destroying a log is
    // all that happens between writing the file and this check.
    EXPECT_EQ(QFileInfo::exists(file), c.Kept) << c.Size;
    if (c.Kept) {
      EXPECT_EQ(QFileInfo(file).size(), c.Size);  // untouched
    }
    QFile::remove(file);
  }
}

TEST(AppLog, LinesFromManyThreadsStayWhole) {
  TLogCapture capture;
  {
    TAppLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&log, t] {
        for (int i = 0; i < 200; ++i) log.LogI(QStringLiteral("thread %1 line %2").arg(t).arg(i));
      });
    // The threads hold a reference to the log, so they have to finish before it leaves the scope.
    for (auto& th : threads) th.join();
  }
  // Two opening lines, 4 x 200 messages and FINISH make 803. Merged or split lines would change
  // this number.
  EXPECT_EQ(capture.Lines.size(), 2 + 4 * 200 + 1);
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 200; i += 37)
      EXPECT_TRUE(capture.Lines.contains(QStringLiteral("I: thread %1 line %2").arg(t).arg(i)));
}

TEST(AppLog, FileVersionIsTheCompiledVersion) {
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^21\\.1\\.0\\.\\d+$")).match(GetFileVersionText()).hasMatch());
}

// The platform layer (the players, the decoder) reports through its own sink: standard error
// before the application log exists, the log once it has started, standard error again after.
TEST(AppLog, PlatformWarningsReachStandardErrorUntilTheLogStartsThenTheLog) {
  const bool hadLog = AppLog != nullptr;
  // Without this, a log left by an earlier test would receive the first warning and standard error
  // would stay empty.
  FreeAppLog();

  QTemporaryFile errFile;
  ASSERT_TRUE(errFile.open());
  // Text still buffered from before would otherwise end up in the temporary file.
  std::fflush(stderr);
  const int savedErr = dup(STDERR_FILENO);
  ASSERT_GE(savedErr, 0);
  // The descriptor itself is redirected, so output is caught whether it goes through the C stream
  // or straight to descriptor 2.
  ASSERT_GE(dup2(errFile.handle(), STDERR_FILENO), 0);
  PlatformLogW(QStringLiteral("TFFPlayer: before the log"));
  {
    TLogCapture capture;
    CreateAppLog();
    PlatformLogW(QStringLiteral("TFFPlayer: into the log"));
    FreeAppLog();
    EXPECT_TRUE(capture.Lines.contains(QStringLiteral("W: TFFPlayer: into the log"))) << capture.Lines.join('|').toStdString();
    // Warnings from before the log started are not replayed into it.
    EXPECT_FALSE(capture.Lines.contains(QStringLiteral("W: TFFPlayer: before the log")));
  }
  PlatformLogW(QStringLiteral("TFFPlayer: after the log"));
  // The buffer has to be emptied while the descriptor still leads to the file, or the last warning
  // could go to the real standard error.
  std::fflush(stderr);
  dup2(savedErr, STDERR_FILENO);
  close(savedErr);

  // The duplicated descriptor shares its file position with errFile, so the writes have moved it
  // to the end.
  errFile.seek(0);
  const QString err = QString::fromUtf8(errFile.readAll());
  EXPECT_TRUE(err.contains(QStringLiteral("W: TFFPlayer: before the log\n"))) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("W: TFFPlayer: after the log\n"))) << err.toStdString();
  EXPECT_FALSE(err.contains(QStringLiteral("into the log"))) << err.toStdString();
  if (hadLog) CreateAppLog();
}
