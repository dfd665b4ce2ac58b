#include "platform/base/FileNames.h"

QString ExtractFileExt(const QString& FileName) {
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot < FileName.lastIndexOf(QLatin1Char('/'))) return QString();
  return FileName.mid(dot);
}

QString IncludeTrailingPathDelimiter(const QString& Path) {
  return Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}
