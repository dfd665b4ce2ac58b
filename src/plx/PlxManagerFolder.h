// The library folders of the layer engine. Documents store the media files they refer to relative
// to a library folder, so that they stay valid when the folders lie elsewhere on another machine;
// the manager translates paths both ways, finds files, and deletes and synchronises its folders.
//
// Three lists of folders: the base list (the program's own content folders), the advance list (the
// same below the user's folders) and the temporary list (folders into which packed templates are
// unpacked). Every operation that takes flags visits the selected lists in the order temporary,
// advance, base, and each list in its own order.
//
// The lists hold disk paths ending with "/". Stored names use "\" between their parts: CheckPath
// and PathExpand compare a path with the folders after turning "/" into "\" on both sides (letter
// case counts), and PathExpand answers stored names with "\". The results that name entries on
// disk (PathCollapse when it finds one, FindFile, EnumPath) use "/". No search follows a symbolic
// link to a folder.
#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>
#include <mutex>

enum TPlxManagerFolderFlagItem : uint32_t {
  fmffBase = 1,        // the base list
  fmffAdvance = 2,     // the advance list
  fmffTemp = 4,        // the temporary list
  fmffRootFolder = 8,  // EnumPath: list the named folder itself
  fmffSubFolder = 16,  // EnumPath: list the folders below it
  fmffRecursive = 32,  // EnumPath: through all levels of subfolders
  fmffOverride = 64,   // take folders and files without testing that they exist
};
Q_DECLARE_FLAGS(TPlxManagerFolderFlag, TPlxManagerFolderFlagItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlxManagerFolderFlag)

class TPlxManagerFolder {
public:
  // The base list holds the program's folder followed by "Data/".
  TPlxManagerFolder();
  virtual ~TPlxManagerFolder() = default;

  QStringList FolderBase;
  QStringList FolderAdvance;
  QStringList FolderTemp;

  // True when Path starts with a folder of a selected list.
  bool CheckPath(const QString& Path, TPlxManagerFolderFlag Flag) const;
  // Path made relative to the first folder, in visiting order, that it starts with; a path below no
  // selected folder comes back with "/" turned into "\" and otherwise unchanged.
  QString PathExpand(const QString& Path, TPlxManagerFolderFlag Flag) const;
  // The existing file that the stored name Path names below the library folders: its folder part
  // (without a drive) is looked for below each folder, and the first of those folders that holds
  // the file gives the answer (with fmffOverride the first folder answers, whether the folder and
  // the file exist or not). Path itself when none does.
  QString PathCollapse(const QString& Path, TPlxManagerFolderFlag Flag) const;
  // Fills List with folders (ending with "/") below the library folders: with fmffRootFolder each
  // folder joined with Path that exists (all of them with fmffOverride); with fmffSubFolder the
  // folders inside each existing one, through all levels with fmffRecursive. Linked folders are
  // neither listed nor entered.
  void EnumPath(QStringList& List, const QString& Path, TPlxManagerFolderFlag Flag) const;
  // Replaces every entry of List by its PathExpand form, drops exact duplicates and sorts the list
  // without regard to letter case.
  void EnumExpand(QStringList& List, TPlxManagerFolderFlag Flag) const;
  // The full path of the first file named like FileName's name (letter case counts) found at any
  // depth below the folders of a selected list; the lists are searched in visiting order and the
  // first list that has one answers. "" when there is none.
  QString FindFile(const QString& FileName, TPlxManagerFolderFlag Flag) const;
  // Copies the library file of the stored name FileName (PathCollapse with FlagSrc) to FileName
  // below every folder of the lists of FlagDst where no file of that name exists yet, making the
  // missing subfolders. A name that would lead out of a folder is refused (and logged).
  void Synchronization(const QString& FileName, TPlxManagerFolderFlag FlagSrc, TPlxManagerFolderFlag FlagDst) const;
  // Deletes every folder of the selected lists with everything in it (links are removed, never
  // followed); the result holds the bit of each list whose folders are all gone (fmffTemp,
  // fmffAdvance, fmffBase). The first failure stops that list. The lists stay as they are.
  TPlxManagerFolderFlag Cleaner(TPlxManagerFolderFlag Flag) const;

  // Appends Folder (with a trailing "/") to the base list unless it is there, under the lock the
  // searches take, so a search on a player thread sees the list whole.
  void AddBaseFolder(const QString& Folder);
  // The windows' edits of the lists while other threads may search them go through these, under the
  // same lock: Folder appended to the temporary list as given, every entry equal to it removed, and
  // the base and advance lists replaced.
  void AddTempFolder(const QString& Folder);
  void RemoveTempFolder(const QString& Folder);
  void SetLibraryFolders(const QStringList& Base, const QStringList& Advance);
  // Copies of the lists taken under the lock, and the first temporary folder ("" when none), for
  // readers on any thread.
  QStringList BaseFolders() const;
  QStringList AdvanceFolders() const;
  QString FirstTempFolder() const;

private:
  // Guards the three lists while a search copies them and while AddBaseFolder appends.
  mutable std::mutex FListsLock;
  // The folders of the selected lists in visiting order.
  QStringList Folders(TPlxManagerFolderFlag Flag) const;
};

// The library folders of the whole engine, made by InitPlxEngine and freed by FinalizePlxEngine.
extern TPlxManagerFolder* PlxManager;

void CreatePlxManager();
void FreePlxManager();
