// AppDataManager: the per-user data folder (the generic data location + "VLM Software/
// TessaroMEDIA/"). It makes sub-folders on demand, copies folder trees shipped beside the program
// into it without overwriting the user's copies, and remembers in "DelList.txt" (UTF-8, one name a
// line) which copies the user deleted, so that they are not copied back.
//
// Paths use "/" and compare exactly (letter case counts). Folder walks never enter a linked
// folder. Used from the user-interface thread; no lock.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The product's folder name inside the maker's folder.
extern const QString ProductFolderName;

// The 23 extensions of the pictures a folder listing keeps with its pictures-only flag.
extern const std::array<QString, 23> FolderPictureExts;

class TAppDataManager {
public:
  // Finds and makes the folder and loads "DelList.txt" (UpdateAppDirectory).
  TAppDataManager();
  // Writes "DelList.txt" (silently not when it cannot).
  ~TAppDataManager();
  TAppDataManager(const TAppDataManager&) = delete;
  TAppDataManager& operator=(const TAppDataManager&) = delete;

  // The data folder with a trailing "/"; "" when the system names no data location.
  const QString& AppDirectory() const { return FAppDirectory; }
  const QString& ApplicationDataPath() const { return FAppDirectory; }
  // Full names of the copies the user deleted through DeleteAppFile.
  const QStringList& DeletingFiles() const { return FDeletingFiles; }

  // Finds and makes the folder again and reloads "DelList.txt" (emptied when the folder cannot be
  // made or the file does not exist).
  void UpdateAppDirectory();

  // AppDirectory + AppPathName when that folder exists or can be made, else AppDirectory.
  // AppPathName is relative and ends with "/" ("Presets/").
  QString AddPath(const QString& AppPathName);
  // Copies the program's folder tree Path into AppDirectory + AppPath: folders are made as needed,
  // files missing in the copy are copied, existing ones are never overwritten, and with
  // CheckInDeletingFiles the files the user deleted are skipped. Linked folders are not entered;
  // links to files copy as files.
  void AddPath(const QString& AppPath, const QString& Path, bool CheckInDeletingFiles);
  // AppDirectory + Path + Name when the folder AppDirectory + Path exists or can be made, else "";
  // also "" with CheckInDeletingFiles when the user deleted that name.
  QString AddFile(const QString& Path, const QString& Name, bool CheckInDeletingFiles);
  // Walks the tree as AddPath does (making the target folders) without copying: 1 for each folder
  // visited plus 1 for each file AddFile names. 1 when the first target folder cannot be made.
  int GetCountElements(const QString& AppPath, const QString& Path, bool CheckInDeletingFiles);
  // False when the file does not exist. Otherwise deletes it, remembers its name (once) and tells
  // whether the deletion succeeded.
  bool DeleteAppFile(const QString& FileName);

private:
  int CopyTree(const QString& AppPath, const QString& Path, bool CheckInDeletingFiles, bool Copy);
  QString DeleteListFileName() const;

  QString FAppDirectory;
  QStringList FDeletingFiles;
};

// The manager of the process; created and freed by InitFoundation/FinalizeFoundation.
extern TAppDataManager* AppDataManager;

// Creates AppDataManager unless it exists, logged between "vx_AppDataManager: initialization bgn" and
// "end".
void CreateAppDataManager();
// Frees AppDataManager.
void FreeAppDataManager();

// Makes every missing folder of an absolute path ("/a/b/c" makes "/a", "/a/b", "/a/b/c" as
// needed). False for an empty or relative path and when a level cannot be made (a file in the way).
bool ForceFolderPath(const QString& Path);

// Lists the entries of the folder Path, sorted by name without regard to letter case: folders into
// Folders and files into Files (with PicturesOnly only IsFolderPictureFile names). Links to files
// count as files; links to folders are left out. Both lists are emptied first; false when Path is
// no folder.
bool ListFolder(const QString& Path, QStringList& Folders, QStringList& Files, bool PicturesOnly);

// The extension of FileName, lower-cased, is one of FolderPictureExts.
bool IsFolderPictureFile(const QString& FileName);
