/*
 * Cuts and completes path texts at their separators, and asks the file system what kind of file a
 * path names.
 */
#include "platform/base/FileNames.h"

#include <QFile>
#include <sys/stat.h>

QString ExtractFileExt(const QString& FileName) {
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  // A dot in a folder name does not count: "a.b/c" has its dot at 1 and its slash at 3, so the
  // result is empty.
  if (dot < 0 || dot < FileName.lastIndexOf(QLatin1Char('/'))) return QString();
  return FileName.mid(dot);
}

QString IncludeTrailingPathDelimiter(const QString& Path) {
  return Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}

bool IsRegularFile(const QString& Path) {
  struct stat st{};
  return !Path.isEmpty() && ::stat(QFile::encodeName(Path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
