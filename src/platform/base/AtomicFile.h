// TAtomicFile: saving a file so that a failure never costs the old one. Everything is written to a
// new file beside the target; Commit flushes it to disk and puts it in the target's place with one
// rename, so the target is at every moment either the complete old file or the complete new one.
// A temporary file that was never committed is removed again.
//
// The file stays open after Commit, and further writes and Commits go on in the target itself.
//
// The temporary file is the target's sibling ".~<target's name>.<random token>.tmp" (a name too
// long for that is cut and followed by a digest of the whole). The writer holds an advisory lock
// (flock) on it for as long as it has it open, so that a sibling nobody holds is recognisably the
// leftover of a save that was killed or lost its power before the rename. Each Open first removes
// the stale siblings of its own target.
#pragma once

#include <QFile>
#include <QString>
#include <functional>
#include <memory>

// What a Commit promises beyond the one-rename replacement.
enum class TFileDurability {
  // The file's bytes and the folder entry are flushed to disk: the new file survives a power loss.
  // For files the user cares about and nothing else can rebuild (projects, autosave copies,
  // presets, templates, lists).
  Synced,
  // Only the replacement: a failed or killed write still leaves the old file whole, but a power
  // loss may cost the new bytes. For derived work files that are rebuilt on demand or travel
  // inside another file, where a flush per file costs far more than writing it (a flush waits for
  // the disk: tens of milliseconds on a busy one).
  Replaced,
};

class TAtomicFile {
public:
  explicit TAtomicFile(const QString& FileName, TFileDurability Durability = TFileDurability::Synced);
  // Close: an uncommitted temporary file is removed.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Removes the target's stale siblings (RemoveStaleSiblings), then creates the temporary file in
  // the target's folder, open for reading and writing, with the permissions a new file gets. A file
  // that cannot be created raises EInOutError 'Cannot create file "<FileName>". <reason>'.
  void Open();
  // The open file (the temporary one until the first Commit), or nullptr.
  QFile* Device() const { return FFile.get(); }
  // Writes everything out (to disk when Synced). The first Commit then gives the file the
  // permissions of an existing target and renames it over the target; later ones only write out. A failure raises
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
  TFileDurability FDurability;
  QString FTempName;
  std::unique_ptr<QFile> FFile;
  bool FCommitted = false;
};

// Copies Source over Target through a TAtomicFile of Durability: Target is at every moment the old
// file or the whole copy (unlike QFile::copy, which also flushes every copy to disk). False when
// Source cannot be read or Target cannot be written; nothing is left behind then.
bool ReplaceFileWithCopy(const QString& Source, const QString& Target, TFileDurability Durability);

// Writes what In has left to Target in 64 KiB blocks, each changed in place by Transform (the block,
// its size and its position in what In had left) on its way, through a TAtomicFile of Durability, so
// Target only ever holds the whole result. False, with the reason in Error ("EInOutError: ..." or
// the class and message of a failure) and Target as it was, when reading or writing fails.
bool WriteTransformedCopy(QIODevice& In, const QString& Target, TFileDurability Durability,
                          const std::function<void(char* Block, int64_t Size, int64_t Position)>& Transform,
                          QString& Error);

// Removes the stale temporary siblings of FileName: entries of its folder named by its own sibling
// pattern that are regular files (never a link, which is not followed either, nor a folder or a
// device), owned by this user and locked by no live writer. Nothing else is removed; a sibling that
// cannot be examined stays. Answers how many were removed.
int32_t RemoveStaleSiblings(const QString& FileName);
// The same for the siblings in Folder of every target whose name Accept admits (the targets need
// not exist): the clean-up of a folder of the program's own after it was interrupted.
int32_t RemoveStaleSiblingsIn(const QString& Folder, const std::function<bool(const QString& TargetName)>& Accept);
