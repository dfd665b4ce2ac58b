/*
 * Manages the per-user data folder: makes sub-folders, copies shipped trees into it and remembers
 * which copies the user deleted. Copying and counting share one recursive walk, CopyTree, which
 * lists a folder with ListFolder and asks AddFile for each target name. The deletion list is read
 * by UpdateAppDirectory, extended in memory by DeleteAppFile and written back when the manager is
 * destroyed. CreateAppLog must run before CreateAppDataManager, which logs through AppLog.
 */
#include "foundation/AppDataManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "foundation/AppLog.h"
#include "platform/base/FileNames.h"
#include "platform/base/Folders.h"

const QString ProductFolderName = QStringLiteral("TessaroMEDIA");

// Entries must be lower case and start with the dot, because IsFolderPictureFile compares them
// with a lower-cased extension.
const std::array<QString, 23> FolderPictureExts{
    QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".tif"),  QStringLiteral(".gif"),
    QStringLiteral(".pcx"), QStringLiteral(".bmp"),  QStringLiteral(".ico"),  QStringLiteral(".cur"),
    QStringLiteral(".png"), QStringLiteral(".dcm"),  QStringLiteral(".wmf"),  QStringLiteral(".emf"),
    QStringLiteral(".tga"), QStringLiteral(".pxm"),  QStringLiteral(".wbmp"), QStringLiteral(".jp2"),
    QStringLiteral(".j2k"), QStringLiteral(".dcx"),  QStringLiteral(".crw"),  QStringLiteral(".psd"),
    QStringLiteral(".iev"), QStringLiteral(".lyr"),  QStringLiteral(".all")};

TAppDataManager* AppDataManager = nullptr;

void CreateAppDataManager() {
  AppLog->LogI(QStringLiteral("vx_AppDataManager: initialization bgn"));
  if (!AppDataManager) AppDataManager = new TAppDataManager;
  AppLog->LogI(QStringLiteral("vx_AppDataManager: initialization end"));
}

void FreeAppDataManager() {
  // The destructor writes the deletion list, so leaving out this call loses the deletions of the
  // session.
  delete AppDataManager;
  AppDataManager = nullptr;
}

namespace {

const QString DeleteListName = QStringLiteral("DelList.txt");

// An empty path stays empty: adding a slash would turn "this folder itself" into the root.
QString WithSlash(const QString& path) {
  return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The lines of a UTF-8 text file; broken bytes become replacement characters.
QStringList ReadLines(const QString& fileName) {
  // readLine keeps the line end, so it is cut off below, for "\r\n" as well as "\n". An unopenable
  // file reads as an empty list.
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines;
  while (!f.atEnd()) {
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
    lines << line;
  }
  return lines;
}

}  // namespace

TAppDataManager::TAppDataManager() { UpdateAppDirectory(); }

TAppDataManager::~TAppDataManager() {
  if (FAppDirectory.isEmpty()) return;
  // QSaveFile replaces the old list only on commit, so a write that fails midway leaves the former
  // file intact.
  QSaveFile f(DeleteListFileName());
  if (!f.open(QIODevice::WriteOnly)) return;
  for (const QString& name : FDeletingFiles) f.write((name + QLatin1Char('\n')).toUtf8());
  f.commit();  // an unwritable list is silently not written
}

QString TAppDataManager::DeleteListFileName() const { return FAppDirectory + DeleteListName; }

void TAppDataManager::UpdateAppDirectory() {
  const QString base = GetUserAppDataDir();
  // Set before the tests because DeleteListFileName builds on it. It stays set even when the
  // folder cannot be made; the list is then emptied.
  FAppDirectory = base;
  if (!base.isEmpty() && ForceFolderPath(FAppDirectory) && QFileInfo(DeleteListFileName()).isFile())
    FDeletingFiles = ReadLines(DeleteListFileName());
  else
    FDeletingFiles.clear();
}

QString TAppDataManager::AddPath(const QString& AppPathName) {
  if (!FAppDirectory.isEmpty() && ForceFolderPath(FAppDirectory + AppPathName)) return FAppDirectory + AppPathName;
  return FAppDirectory;
}

void TAppDataManager::AddPath(const QString& AppPath, const QString& Path, bool CheckInDeletingFiles) {
  CopyTree(WithSlash(AppPath), WithSlash(Path), CheckInDeletingFiles, true);
}

QString TAppDataManager::AddFile(const QString& Path, const QString& Name, bool CheckInDeletingFiles) {
  if (FAppDirectory.isEmpty() || !ForceFolderPath(FAppDirectory + Path)) return QString();
  const QString result = FAppDirectory + Path + Name;
  // The comparison is on the full name, letter for letter, so DeleteAppFile has to be given the
  // name in the same spelling this method builds.
  if (CheckInDeletingFiles && FDeletingFiles.contains(result)) return QString();
  return result;
}

int TAppDataManager::GetCountElements(const QString& AppPath, const QString& Path, bool CheckInDeletingFiles) {
  return CopyTree(WithSlash(AppPath), WithSlash(Path), CheckInDeletingFiles, false);
}

// Counts 1 for the folder itself, then each named file, then the sub-folders' counts: a folder
// with two files and a sub-folder holding one file gives 1 + 2 + (1 + 1) = 5. Files that exist
// already or fail to copy still count; those AddFile refuses do not.
int TAppDataManager::CopyTree(const QString& AppPath, const QString& Path, bool CheckInDeletingFiles, bool Copy) {
  int count = 1;
  if (FAppDirectory.isEmpty() || !ForceFolderPath(FAppDirectory + AppPath)) return count;
  QStringList folders, files;
  ListFolder(Path, folders, files, false);
  for (const QString& name : files) {
    const QString target = AddFile(AppPath, name, CheckInDeletingFiles);
    if (target.isEmpty()) continue;
    ++count;
    // exists() follows links and is false for a link whose target is gone, so the second test is
    // what keeps such a link in the user's folder from being treated as a missing file.
    if (Copy && !QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) QFile::copy(Path + name, target);
  }
  for (const QString& name : folders)
    count += CopyTree(AppPath + name + QLatin1Char('/'), Path + name + QLatin1Char('/'), CheckInDeletingFiles, Copy);
  return count;
}

bool TAppDataManager::DeleteAppFile(const QString& FileName) {
  const QFileInfo info(FileName);
  if (!info.exists() || info.isDir()) return false;
  const bool deleted = QFile::remove(FileName);
  // Recorded even when the removal failed, so a later copy that checks the list skips this name.
  if (!FDeletingFiles.contains(FileName)) FDeletingFiles << FileName;
  return deleted;
}

bool ForceFolderPath(const QString& Path) {
  if (!Path.startsWith(QLatin1Char('/'))) return false;
  const QStringList pieces = Path.split(QLatin1Char('/'));
  QString accumulated = pieces.first();  // "" : the root
  for (qsizetype i = 1; i < pieces.size(); ++i) {
    accumulated += QLatin1Char('/') + pieces[i];
    // Empty pieces come from a trailing or doubled slash and name no level: "/a/b/" splits into
    // "", "a", "b" and "".
    if (pieces[i].isEmpty() || QFileInfo(accumulated).isDir()) continue;
    if (!QDir().mkdir(accumulated)) return false;
  }
  return true;
}

bool ListFolder(const QString& Path, QStringList& Folders, QStringList& Files, bool PicturesOnly) {
  // Cleared before the folder test, so a caller that ignores a false result, as CopyTree does,
  // walks nothing.
  Folders.clear();
  Files.clear();
  const QDir dir(Path);
  if (Path.isEmpty() || !QFileInfo(Path).isDir()) return false;
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      // Leaving linked folders out keeps the recursive walk from circling through a link to a
      // parent folder.
      if (!entry.isSymLink()) Folders << entry.fileName();
    } else if (!PicturesOnly || IsFolderPictureFile(entry.fileName())) {
      Files << entry.fileName();
    }
  }
  return true;
}

bool IsFolderPictureFile(const QString& FileName) {
  const QString ext = ExtractFileExt(FileName).toLower();
  return !ext.isEmpty() &&
         std::find(FolderPictureExts.begin(), FolderPictureExts.end(), ext) != FolderPictureExts.end();
}
