/*
 * Translates between full disk paths and names relative to a library folder, and searches, fills
 * and deletes those folders. Edits of the three folder lists and the reads made by its methods
 * take one mutex, but the disk work runs on copies made under it, so a slow search does not block
 * an edit. Folders is the common source of those copies and fixes the visiting order; PathCollapse
 * builds on EnumPath, EnumExpand on PathExpand, and Synchronization on PathCollapse. The mutex is
 * not recursive, so a method that holds it must not call another one that takes it.
 */
#include "plx/PlxManagerFolder.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "foundation/AppLog.h"
#include "foundation/AppDataManager.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileNames.h"
#include "platform/base/Folders.h"
#include "platform/base/Streams.h"
#include "plx/PlxFindFile.h"
#include "plx/PlxUtils.h"

TPlxManagerFolder* PlxManager = nullptr;

void CreatePlxManager() {
  // Deleting null does nothing, so the first call and a repeated one both work; pointers kept to
  // the earlier manager end here.
  delete PlxManager;
  PlxManager = new TPlxManagerFolder;
}

void FreePlxManager() {
  delete PlxManager;
  PlxManager = nullptr;
}

namespace {

// The name after the last "/" or "\".
QString NamePart(const QString& Path) {
  // lastIndexOf answers -1 for a missing separator, so a bare name starts at 0 and comes back
  // whole. In "a\b/c.png" the separators stand at 1 and 3, and Mid from 4 gives "c.png"; a path
  // ending in a separator gives an empty name.
  return Path.mid(std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

void LogWarning(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

}  // namespace

TPlxManagerFolder::TPlxManagerFolder() { FolderBase << GetProgramDir() + QStringLiteral("Data/"); }

void TPlxManagerFolder::AddBaseFolder(const QString& Folder) {
  if (Folder.isEmpty()) return;
  // The slash is added before the duplicate test, so "C:/Lib" and "C:/Lib/" count as one folder.
  const QString Name = Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
  const std::lock_guard<std::mutex> Guard(FListsLock);
  if (!FolderBase.contains(Name)) FolderBase << Name;
}

void TPlxManagerFolder::AddTempFolder(const QString& Folder) {
  const std::lock_guard<std::mutex> Guard(FListsLock);
  FolderTemp.append(Folder);
}

void TPlxManagerFolder::RemoveTempFolder(const QString& Folder) {
  const std::lock_guard<std::mutex> Guard(FListsLock);
  // Drops every equal entry, so a folder added twice is gone after one removal. The text must
  // match the added one exactly, a trailing slash included.
  FolderTemp.removeAll(Folder);
}

void TPlxManagerFolder::SetLibraryFolders(const QStringList& Base, const QStringList& Advance) {
  // Both lists change under one lock, so Folders cannot combine a new base list with an old
  // advance list.
  const std::lock_guard<std::mutex> Guard(FListsLock);
  FolderBase = Base;
  FolderAdvance = Advance;
}

QStringList TPlxManagerFolder::BaseFolders() const {
  const std::lock_guard<std::mutex> Guard(FListsLock);
  return FolderBase;
}

QStringList TPlxManagerFolder::AdvanceFolders() const {
  const std::lock_guard<std::mutex> Guard(FListsLock);
  return FolderAdvance;
}

QString TPlxManagerFolder::FirstTempFolder() const {
  const std::lock_guard<std::mutex> Guard(FListsLock);
  return FolderTemp.isEmpty() ? QString() : FolderTemp.constFirst();
}

QStringList TPlxManagerFolder::Folders(TPlxManagerFolderFlag Flag) const {
  const std::lock_guard<std::mutex> Guard(FListsLock);
  QStringList result;
  if (Flag.testFlag(fmffTemp)) result << FolderTemp;
  if (Flag.testFlag(fmffAdvance)) result << FolderAdvance;
  if (Flag.testFlag(fmffBase)) result << FolderBase;
  // AddTempFolder and SetLibraryFolders store what they are given. An empty entry left in would be
  // a prefix of any path and make CheckPath and PathExpand match everything.
  result.removeAll(QString());
  return result;
}

bool TPlxManagerFolder::CheckPath(const QString& Path, TPlxManagerFolderFlag Flag) const {
  const QString path = PlxBackslashPath(Path);
  for (const QString& folder : Folders(Flag))
    if (path.startsWith(PlxBackslashPath(folder))) return true;
  return false;
}

// With "C:/App/Data/" in a selected list, "C:/App/Data/Img/a.png" becomes "Img\a.png". The first
// matching folder wins, not the longest, so the order of the lists matters when one folder lies
// inside another.
QString TPlxManagerFolder::PathExpand(const QString& Path, TPlxManagerFolderFlag Flag) const {
  const QString path = PlxBackslashPath(Path);
  for (const QString& folder : Folders(Flag)) {
    // Only the leading folder goes: the same text deeper in the path belongs to the name.
    const QString prefix = PlxBackslashPath(folder);
    if (path.startsWith(prefix)) return path.mid(prefix.size());
  }
  return path;
}

// The reverse of PathExpand: "Img\a.png" is split into the name "a.png" and the folder "Img",
// EnumPath offers that folder below each library folder, and the first one holding the file
// answers.
QString TPlxManagerFolder::PathCollapse(const QString& Path, TPlxManagerFolderFlag Flag) const {
  if (Path.isEmpty()) return Path;
  const QString name = NamePart(Path);
  QStringList candidates;
  // The folder part without a drive or the root of an absolute path.
  EnumPath(candidates, PlxExtractRelativeFolder(PlxDiskPath(Path)), Flag | fmffRootFolder);
  for (const QString& candidate : std::as_const(candidates)) {
    // A path ending in a separator names a folder, so the first candidate is the answer without a
    // file test.
    if (name.isEmpty()) return candidate;
    if (Flag.testFlag(fmffOverride) || QFileInfo(candidate + name).isFile()) return candidate + name;
  }
  return Path;
}

void TPlxManagerFolder::EnumPath(QStringList& List, const QString& Path, TPlxManagerFolderFlag Flag) const {
  List.clear();
  const QString relative = Path.isEmpty() ? QString() : PlxDiskFolder(Path);
  for (const QString& folder : Folders(Flag)) {
    const QString candidate = PlxDiskFolder(folder) + relative;
    // fmffOverride lists the joined folder even when fmffRootFolder is not set.
    if (Flag.testFlag(fmffOverride) || (Flag.testFlag(fmffRootFolder) && QFileInfo(candidate).isDir()))
      List << candidate;
    if (!Flag.testFlag(fmffSubFolder)) continue;
    TPlxFindFile search;
    search.SetPath(candidate);
    search.FileMask = QStringLiteral("*");
    search.InSubFolders = Flag.testFlag(fmffRecursive);
    search.FileAttr = ffaDirectory;
    for (const QString& found : search.SearchForFiles()) {
      const QFileInfo info(found);
      if (info.isDir() && !info.isSymLink()) List << found + QLatin1Char('/');
    }
  }
}

// Files at the same place below two library folders shrink to one entry. "A.png" and "a.png" both
// stay, next to each other, because duplicates are compared exactly while the sort ignores case.
void TPlxManagerFolder::EnumExpand(QStringList& List, TPlxManagerFolderFlag Flag) const {
  QStringList expanded;
  for (const QString& entry : std::as_const(List)) {
    const QString path = PathExpand(entry, Flag);
    if (!expanded.contains(path)) expanded << path;
  }
  std::stable_sort(expanded.begin(), expanded.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  List = expanded;
}

QString TPlxManagerFolder::FindFile(const QString& FileName, TPlxManagerFolderFlag Flag) const {
  const QString name = NamePart(FileName);
  if (name.isEmpty()) return QString();
  TPlxFindFile search;
  // Only the extension narrows the search: for "Img\a.png" the mask is "*.png", and the exact name
  // is compared afterwards. The folder part of FileName plays no role.
  search.FileMask = QLatin1Char('*') + ExtractFileExt(name);
  search.InSubFolders = true;
  search.FileAttr = ffaAnyFile;
  for (const QString& folder : Folders(Flag)) {
    search.SetPath(PlxDiskFolder(folder));
    for (const QString& found : search.SearchForFiles())
      if (NamePart(found) == name && !QFileInfo(found).isDir()) return found;
  }
  return QString();
}

void TPlxManagerFolder::Synchronization(const QString& FileName, TPlxManagerFolderFlag FlagSrc,
                                        TPlxManagerFolderFlag FlagDst) const {
  const QString relative = PlxSafeRelativeName(FileName);
  if (relative.isEmpty()) {
    LogWarning(QStringLiteral("TPlxManagerFolder.Synchronization: name refused \"%1\"").arg(FileName));
    return;
  }
  const QString source = PlxDiskPath(PathCollapse(FileName, FlagSrc));
  // PathCollapse hands back its argument when it finds nothing, so this test is what stops a
  // missing source.
  if (!QFileInfo(source).isFile()) return;
  for (const QString& folder : Folders(FlagDst)) {
    const QString base = PlxDiskFolder(folder);
    ForceFolderPath(base);
    int error = 0;
    std::unique_ptr<QFile> target = PlxOpenFileInFolder(base, relative, true, &error);
    if (!target) {
      // A file already there is the normal case, for instance in the source's own folder when
      // FlagDst covers it, so it is skipped without a log entry.
      if (error != EEXIST)
        LogWarning(QStringLiteral("TPlxManagerFolder.Synchronization: cannot create \"%1\"").arg(base + relative));
      continue;
    }
    QFile input(source);
    bool copied = false;
    try {
      // Flushing is part of the test, because buffered data may fail to reach the disk only at
      // that point.
      copied = input.open(QIODevice::ReadOnly) && CopyStreamBytes(&input, target.get(), input.size()) == input.size() &&
               target->flush();
    } catch (const Exception&) {
      copied = false;
    }
    // Closes the target before the removal below; some systems refuse to delete an open file.
    target.reset();
    if (!copied) {
      // A partial copy would pass for the library file from now on.
      QFile::remove(base + relative);
      LogWarning(QStringLiteral("TPlxManagerFolder.Synchronization: cannot copy to \"%1\"").arg(base + relative));
    }
  }
}

TPlxManagerFolderFlag TPlxManagerFolder::Cleaner(TPlxManagerFolderFlag Flag) const {
  // An empty list counts as success, so its bit is set. If the second of three folders fails, the
  // first is already gone, the third is not tried and the bit stays clear, but the next list is
  // still cleaned.
  auto clean = [](const QStringList& List) {
    for (const QString& folder : List)
      if (!PlxDeleteFolder(folder, true, true, true)) return false;
    return true;
  };
  QStringList Temp, Advance, Base;
  {
    const std::lock_guard<std::mutex> Guard(FListsLock);
    Temp = FolderTemp;
    Advance = FolderAdvance;
    Base = FolderBase;
  }
  TPlxManagerFolderFlag result;
  if (Flag.testFlag(fmffTemp) && clean(Temp)) result |= fmffTemp;
  if (Flag.testFlag(fmffAdvance) && clean(Advance)) result |= fmffAdvance;
  if (Flag.testFlag(fmffBase) && clean(Base)) result |= fmffBase;
  return result;
}
