// TempManager: the registry of temporary files. It hands out numbered names ("1.png",
// "2.png" ...) and deletes the files behind every registered name when it is cleared or freed.
//
// The names live in a folder of this process alone: a new folder below the system temporary folder
// with a unique name and mode 0700, so another instance or another user can neither guess nor
// plant a name in it. Freeing the manager removes that folder with anything left in it.
//
// Used from the user-interface thread; no lock.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class TTempManager {
public:
  TTempManager();
  // ClearFiles, then removes the private folder(s) with everything in them.
  ~TTempManager();
  TTempManager(const TTempManager&) = delete;
  TTempManager& operator=(const TTempManager&) = delete;

  // The private folder with a trailing "/"; "" when no folder could be made.
  const QString& TempPath() const { return FTempPath; }
  // The registered names, in the order they were registered.
  const QStringList& FilesList() const { return FFilesList; }

  // The next name, TempPath + counter + Ext (the seventh ".png" ends in "/7.png"), registered for
  // deletion. The file is not created. When the private folder has gone it is made again first
  // (under a new name when its old one is taken). "" when no private folder can be made.
  QString AddFile(const QString& Ext);
  // Registers an existing name for deletion; a name already registered (exactly) is not added again.
  void AddFileToList(const QString& FileName);
  // Deletes every registered file that exists, skipping failures, empties the list and restarts
  // the numbering at 1.
  void ClearFiles();

private:
  bool EnsureFolder();
  bool MakeNewFolder();

  QString FTempPath;
  QStringList FFolders;  // every private folder made, without the trailing "/"
  int Counter = 0;
  QStringList FFilesList;
  QSet<QString> FFilesSet;  // the names of FFilesList, for the look-up of every registration
};

// The registry of the process; created and freed by InitFoundation/FinalizeFoundation.
extern TTempManager* TempManager;

// Creates TempManager unless it exists.
void CreateTempManager();
// Frees TempManager (which removes its private folder).
void FreeTempManager();
