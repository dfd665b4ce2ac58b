#include "plx/PlxFindFile.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/Utils.h"
#include "plx/PlxUtils.h"

namespace {

bool IsHidden(const QFileInfo& Entry) { return Entry.fileName().startsWith(QLatin1Char('.')); }

// Neither file nor folder (a dangling link counts as an ordinary entry).
bool IsSystem(const QFileInfo& Entry) { return Entry.exists() && !Entry.isFile() && !Entry.isDir(); }

bool Matches(const QFileInfo& Entry, TFileAttr Attr) {
  if (Attr.testFlag(ffaAnyFile)) return true;
  if (IsHidden(Entry) && !Attr.testFlag(ffaHidden)) return false;
  if (Entry.isDir() && !Attr.testFlag(ffaDirectory)) return false;
  if (IsSystem(Entry) && !Attr.testFlag(ffaSysFile)) return false;
  return true;
}

}  // namespace

TPlxFindFile::TPlxFindFile() { SetPath(QDir::currentPath()); }

void TPlxFindFile::SetPath(const QString& Value) { mPath = PlxDiskFolder(Value); }

const QStringList& TPlxFindFile::SearchForFiles() {
  mFiles.clear();
  SearchFolder(mPath);
  return mFiles;
}

void TPlxFindFile::SearchFolder(const QString& Folder) {
  // A mask without wildcards is a name, matched without regard to letter case as well.
  const QFileInfoList entries = FindEntries(Folder + QLatin1Char('*'));
  for (const QFileInfo& entry : entries)
    if (MatchesFileMask(entry.fileName(), FileMask) && Matches(entry, FileAttr)) mFiles << Folder + entry.fileName();
  if (!InSubFolders) return;
  // Folders to descend: hidden ones only when hidden entries are asked for, links never.
  const bool hidden = FileAttr.testFlag(ffaAnyFile) || FileAttr.testFlag(ffaHidden);
  for (const QFileInfo& entry : entries)
    if (entry.isDir() && !entry.isSymLink() && (hidden || !IsHidden(entry)))
      SearchFolder(Folder + entry.fileName() + QLatin1Char('/'));
}
