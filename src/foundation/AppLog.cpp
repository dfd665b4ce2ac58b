/*
 * Formats the program's log lines and hands them to one replaceable sink under a lock. SetLineSink
 * has to come before CreateAppLog for the opening lines to arrive, since lines without a sink are
 * dropped. While the log object exists, the platform layer's warnings pass through it too.
 */
#include "foundation/AppLog.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/LogSink.h"

TAppLog* AppLog = nullptr;

namespace {
// The line writer's lock: guards gSink and the order of the lines.
std::recursive_mutex gLogCS;
TAppLogSink gSink;

constexpr qint64 MaxOldLogSize = 100000;
}  // namespace

void TAppLog::SetLineSink(TAppLogSink Sink) {
  std::lock_guard lock(gLogCS);
  gSink = std::move(Sink);
}

TAppLog::TAppLog() {
  const QString temp = QDir::tempPath() + QLatin1Char('/');
  FPath = temp + MakerName + QLatin1Char('/') + ProductLatinName + QLatin1Char('/');
  // Each level once; a failure does not stop the program.
  QDir().mkdir(temp + MakerName);
  // mkdir makes a single level, so the maker's folder has to come first.
  QDir().mkdir(FPath);
  const QFileInfo old(FPath + QStringLiteral("log.txt"));
  // Checked before the first line is written; a log of exactly 100000 bytes is kept.
  if (old.isFile() && old.size() > MaxOldLogSize) QFile::remove(old.filePath());

  WriteLine(QString());
  // Read once, so date and time belong to the same moment even around midnight.
  const TDateTime now = Now();
  WriteLine(QStringLiteral("START (Version ") + ProjectVersion + QLatin1Char('[') + GetFileVersionText() +
            QStringLiteral("]) ") + DateToStr(now) + QLatin1Char(' ') + TimeToStr(now));
}

TAppLog::~TAppLog() { WriteLine(QStringLiteral("FINISH")); }

void TAppLog::LogI(const QString& Info) { WriteLine(QStringLiteral("I: ") + Info); }
void TAppLog::LogW(const QString& Warning) { WriteLine(QStringLiteral("W: ") + Warning); }
void TAppLog::LogE(const QString& Error) { WriteLine(QStringLiteral("E: ") + Error); }
void TAppLog::LogE(const Exception& E) { LogE(E.ClassName() + QStringLiteral(" - ") + E.Message()); }

void TAppLog::WriteLine(const QString& Line) {
  // The sink runs under the lock, which keeps lines whole and in order; being recursive, it lets a
  // sink log from the same thread without deadlock.
  std::lock_guard lock(gLogCS);
  if (gSink) gSink(Line);
}

void CreateAppLog() {
  if (AppLog) return;
  AppLog = new TAppLog;
  // The platform layer's warnings join the log from now on.
  SetPlatformLogSink([](const QString& Text) { AppLog->LogW(Text); });
}

void FreeAppLog() {
  // Detached first, because the installed function uses AppLog, which is about to be deleted.
  SetPlatformLogSink({});
  delete AppLog;
  AppLog = nullptr;
}

QString GetFileVersionText() {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(TM_VERSION_MAJOR)
      .arg(TM_VERSION_MINOR)
      .arg(TM_VERSION_PATCH)
      .arg(TM_BUILD_NUMBER);
}
