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

QString GetUserAppDataDir() {
  return WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
         QStringLiteral("VLM Software/TessaroMEDIA/");
}

QString GetSystemTempDir() { return WithSlash(QDir::tempPath()); }
