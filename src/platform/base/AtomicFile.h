// TAtomicFile: saving a file so that a failure never costs the old one. Everything is written to a
// new file beside the target; Commit flushes it to disk and puts it in the target's place with one
// rename, so the target is at every moment either the complete old file or the complete new one.
// A temporary file that was never committed is removed again.
//
// The file stays open after Commit, and further writes and Commits go on in the target itself.
#pragma once

#include <QFile>
#include <QString>
#include <memory>

class TAtomicFile {
public:
  explicit TAtomicFile(const QString& FileName);
  // Close: an uncommitted temporary file is removed.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Creates the temporary file in the target's folder, open for reading and writing, with the
  // permissions a new file gets. A file that cannot be created raises EInOutError
  // 'Cannot create file "<FileName>". <reason>'.
  void Open();
  // The open file (the temporary one until the first Commit), or nullptr.
  QFile* Device() const { return FFile.get(); }
  // Writes everything to disk. The first Commit then gives the file the permissions of an existing
  // target and renames it over the target; later ones only write to disk. A failure raises
  // EInOutError 'Cannot write file "<FileName>". <reason>' and leaves the target as it was.
  void Commit();
  bool Committed() const { return FCommitted; }
  // Closes the file; before a successful Commit the temporary file is removed.
  void Close();

  const QString& FileName() const { return FFileName; }
  // The temporary file's name while it is not yet committed, else "".
  QString TempName() const { return FCommitted ? QString() : FTempName; }

private:
  QString FFileName;
  QString FTempName;
  std::unique_ptr<QFile> FFile;
  bool FCommitted = false;
};
