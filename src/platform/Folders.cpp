/*
 * Builds folder paths that end in a slash, so a file name can be appended directly; no folder is
 * created here.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString WithSlash(QString path) {
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}
}  // namespace

QString GetProgramDir() { return WithSlash(QCoreApplication::applicationDirPath()); }

// May be empty, so test the answer before appending a name to it.
QString GetUserAppDataDir() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) return QString();  // never a folder at the file-system root
  return WithSlash(base) + QStringLiteral("VLM Software/TessaroMEDIA/");
}

QString GetSystemTempDir() { return WithSlash(QDir::tempPath()); }
