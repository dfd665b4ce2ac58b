#include "foundation/TempManager.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

TTempManager* TempManager = nullptr;

void CreateTempManager() {
  if (!TempManager) TempManager = new TTempManager;
}

void FreeTempManager() {
  delete TempManager;
  TempManager = nullptr;
}

namespace {
// True when Path is a real folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const QString& Path) {
  struct stat st;
  if (lstat(QFile::encodeName(Path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}
}  // namespace

TTempManager::TTempManager() { MakeNewFolder(); }

TTempManager::~TTempManager() {
  ClearFiles();
  for (const QString& folder : FFolders)
    if (IsPrivateFolder(folder)) QDir(folder).removeRecursively();
}

bool TTempManager::MakeNewFolder() {
  QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/TessaroMEDIA-XXXXXX"));
  if (!mkdtemp(pattern.data())) {
    FTempPath.clear();
    return false;
  }
  const QString folder = QFile::decodeName(pattern);
  FFolders << folder;
  FTempPath = folder + QLatin1Char('/');
  return true;
}

bool TTempManager::EnsureFolder() {
  if (FTempPath.isEmpty()) return MakeNewFolder();
  const QString folder = FTempPath.chopped(1);
  if (IsPrivateFolder(folder)) return true;
  // Gone: make it again under its own name; mkdir never follows a link planted there.
  if (mkdir(QFile::encodeName(folder).constData(), 0700) == 0) return true;
  return MakeNewFolder();
}

QString TTempManager::AddFile(const QString& Ext) {
  if (!EnsureFolder()) return QString();
  ++Counter;
  const QString name = FTempPath + QString::number(Counter) + Ext;
  AddFileToList(name);
  return name;
}

void TTempManager::AddFileToList(const QString& FileName) {
  if (FFilesSet.contains(FileName)) return;
  FFilesSet.insert(FileName);
  FFilesList << FileName;
}

void TTempManager::ClearFiles() {
  for (const QString& name : FFilesList) {
    const QFileInfo info(name);
    if (info.exists() || info.isSymLink()) QFile::remove(name);  // a failure skips to the next
  }
  FFilesList.clear();
  FFilesSet.clear();
  Counter = 0;
}
