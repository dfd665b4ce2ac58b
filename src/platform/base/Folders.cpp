/*
 * Builds the program's folder paths from the locations Qt reports, closed with a slash so that a
 * file name can be appended directly.
 */
#include "platform/base/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "platform/base/FileNames.h"

QString GetProgramDir() { return IncludeTrailingPathDelimiter(QCoreApplication::applicationDirPath()); }

QString GetUserAppDataDir() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Must come before the slash is added, because IncludeTrailingPathDelimiter turns "" into "/".
  if (base.isEmpty()) return QString();  // never a folder at the file-system root
  return IncludeTrailingPathDelimiter(base) + QStringLiteral("VLM Software/TessaroMEDIA/");
}

QString GetSystemTempDir() { return IncludeTrailingPathDelimiter(QDir::tempPath()); }
