// TPlxFindFile: the small file search of the layer engine's library folders. A search lists the
// entries of Path that match FileMask and, with InSubFolders, those of every subfolder below it;
// the entries of a folder come before the contents of its subfolders, and within a folder the
// entries are sorted by name without regard to letter case.
//
// Which entries match follows FileAttr: an ordinary file always matches; a hidden entry (a name
// starting with ".") only when ffaHidden is asked, a folder only with ffaDirectory, and anything
// that is neither file nor folder (a device, a pipe, a socket) only with ffaSysFile; ffaAnyFile
// asks for all of them. Read-only and archive files are ordinary files. A symbolic link counts as
// what it points at, but a link to a folder is never descended, so a search always ends.
#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

enum TFileAttrKind : uint8_t {
  ffaReadOnly = 0x01,
  ffaHidden = 0x02,
  ffaSysFile = 0x04,
  ffaDirectory = 0x08,
  ffaArchive = 0x10,
  ffaAnyFile = 0x20,
};
Q_DECLARE_FLAGS(TFileAttr, TFileAttrKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFileAttr)

class TPlxFindFile {
public:
  TPlxFindFile();
  virtual ~TPlxFindFile() = default;

  // The folder searched, always ending with "/" ("\" is read as "/"); the current folder at first.
  const QString& Path() const { return mPath; }
  void SetPath(const QString& Value);
  // A name with "*" and "?", matched without regard to letter case; "*.*" matches every name.
  QString FileMask = QStringLiteral("*.*");
  bool InSubFolders = false;
  TFileAttr FileAttr = ffaAnyFile;

  // Clears the result list, searches Path and returns the list of full paths found ("/"), which
  // the search keeps owning until the next search.
  const QStringList& SearchForFiles();
  const QStringList& Files() const { return mFiles; }

protected:
  // Adds the matching entries of Folder (ending with "/") and, with InSubFolders, searches its
  // subfolders in the same way.
  virtual void SearchFolder(const QString& Folder);

private:
  QString mPath;
  QStringList mFiles;
};
