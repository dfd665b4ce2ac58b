#include "platform/base/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/TsanAnnotations.h"

namespace {
QByteArray NativeName(const QString& name) { return QFile::encodeName(name); }

[[noreturn]] void RaiseWriteFailure(const QString& fileName, int error) {
  throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, qt_error_string(error)));
}

// A sibling's name: ".~" + the target's stem + "." + a token of 1 to 13 characters 0-9, a-z (a
// 64-bit number in base 36) + ".tmp".
const QByteArray kSiblingHead(".~");
const QByteArray kSiblingTail(".tmp");
constexpr qsizetype kSiblingTokenMax = 13;
// A target's name longer than this (in bytes) is cut to kSiblingStemCut bytes and followed by "~"
// and a digest of the whole name, so that a sibling's name stays within the 255 bytes a name may have.
constexpr qsizetype kSiblingStemMax = 200;
constexpr qsizetype kSiblingStemCut = 160;

// The part of a sibling's name that stands for the target named TargetName (its name, no folder).
QByteArray SiblingStem(const QString& TargetName) {
  const QByteArray whole = NativeName(TargetName);
  if (whole.size() <= kSiblingStemMax) return whole;
  QString head = TargetName;
  while (!head.isEmpty() && NativeName(head).size() > kSiblingStemCut) {
    head.chop(1);
    if (!head.isEmpty() && head.back().isHighSurrogate()) head.chop(1);
  }
  return NativeName(head) + '~' + QCryptographicHash::hash(whole, QCryptographicHash::Sha1).toHex().left(16);
}

bool IsSiblingToken(const QByteArray& Token) {
  if (Token.isEmpty() || Token.size() > kSiblingTokenMax) return false;
  return std::all_of(Token.begin(), Token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// The stem of the target whose sibling Entry is named like; empty when Entry is no sibling's name.
QByteArray SiblingStemOf(const QByteArray& Entry) {
  if (!Entry.startsWith(kSiblingHead) || !Entry.endsWith(kSiblingTail)) return {};
  const QByteArray middle = Entry.mid(kSiblingHead.size(), Entry.size() - kSiblingHead.size() - kSiblingTail.size());
  const qsizetype dot = middle.lastIndexOf('.');
  if (dot <= 0 || !IsSiblingToken(middle.mid(dot + 1))) return {};
  return middle.left(dot);
}

// Removes the entry Name of the folder Dir when it is a regular file of this user that no live
// writer holds: its lock is taken first (a writer holds it for as long as it writes), and the name
// must still lead to the locked file when it is removed.
bool RemoveStaleSibling(int Dir, const char* Name) {
  struct stat named;
  if (::fstatat(Dir, Name, &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) return false;
  const int fd = TsanOpenAt(Dir, Name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened;
  if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat again;
    if (::fstatat(Dir, Name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_dev == opened.st_dev &&
        again.st_ino == opened.st_ino)
      removed = ::unlinkat(Dir, Name, 0) == 0;
  }
  ::close(fd);  // and with it the lock
  return removed;
}

// Removes the stale siblings in Folder whose target stem Accept admits.
int32_t RemoveStaleSiblingsWhere(const QString& Folder, const std::function<bool(const QByteArray& Stem)>& Accept) {
  const int dir = ::open(NativeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return 0;
  }
  // The names first, the removals after: a folder is not changed while it is being read.
  std::vector<QByteArray> candidates;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray name(entry->d_name);
    const QByteArray stem = SiblingStemOf(name);
    if (!stem.isEmpty() && Accept(stem)) candidates.push_back(name);
  }
  int32_t removed = 0;
  for (const QByteArray& name : candidates)
    if (RemoveStaleSibling(::dirfd(listing), name.constData())) ++removed;
  ::closedir(listing);
  return removed;
}

// Holds the lock on a newly made sibling for as long as fd stays open. False when a clean-up removed
// the file between its making and the lock (the caller makes another). A file system without locks
// leaves the file unlocked.
bool HoldSibling(int fd) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return true;
  struct stat st;
  return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}
}  // namespace

int32_t RemoveStaleSiblings(const QString& FileName) {
  const QFileInfo target(FileName);
  const QByteArray stem = SiblingStem(target.fileName());
  return RemoveStaleSiblingsWhere(target.absolutePath(), [&stem](const QByteArray& s) { return s == stem; });
}

int32_t RemoveStaleSiblingsIn(const QString& Folder, const std::function<bool(const QString& TargetName)>& Accept) {
  if (!Accept) return 0;
  return RemoveStaleSiblingsWhere(Folder, [&Accept](const QByteArray& s) { return Accept(QFile::decodeName(s)); });
}

TAtomicFile::TAtomicFile(const QString& FileName, TFileDurability Durability)
    : FFileName(FileName), FDurability(Durability) {}

TAtomicFile::~TAtomicFile() { Close(); }

void TAtomicFile::Open() {
  Close();
  FCommitted = false;
  const QFileInfo target(FFileName);
  const QString folder = target.absolutePath();
  // Leftovers of this target's saves that were killed before their rename go first.
  RemoveStaleSiblings(FFileName);
  const QString head = folder + QLatin1Char('/') + QFile::decodeName(kSiblingHead + SiblingStem(target.fileName())) +
                       QLatin1Char('.');
  int fd = -1;
  int error = 0;
  // A fresh name in the target's folder (a rename only replaces atomically within one file
  // system); O_EXCL never reuses a file somebody else made.
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    FTempName = head + QString::number(QRandomGenerator::global()->generate64(), 36) + QFile::decodeName(kSiblingTail);
    fd = ::open(NativeName(FTempName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    if (fd < 0 && error != EEXIST) break;
    if (fd >= 0 && !HoldSibling(fd)) {
      ::close(fd);
      fd = -1;
      error = EEXIST;
    }
  }
  if (fd < 0) {
    FTempName.clear();
    throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, qt_error_string(error)));
  }
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    ::unlink(NativeName(FTempName).constData());
    FTempName.clear();
    throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, file->errorString()));
  }
  FFile = std::move(file);
}

void TAtomicFile::Commit() {
  if (!FFile) RaiseWriteFailure(FFileName, EBADF);
  if (!FFile->flush()) RaiseWriteFailure(FFileName, EIO);
  const int fd = FFile->handle();
  const bool synced = FDurability == TFileDurability::Synced;
  if (synced && ::fsync(fd) != 0) RaiseWriteFailure(FFileName, errno);
  if (FCommitted) return;
  const QByteArray target = NativeName(FFileName);
  struct stat st;
  if (::stat(target.constData(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
    RaiseWriteFailure(FFileName, errno);
  if (::rename(NativeName(FTempName).constData(), target.constData()) != 0) RaiseWriteFailure(FFileName, errno);
  FCommitted = true;
  if (!synced) return;
  // Make the rename itself durable; a folder that cannot be synced costs nothing written.
  const int dir =
      ::open(NativeName(QFileInfo(FFileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void TAtomicFile::Close() {
  if (FFile) {
    FFile->close();
    FFile.reset();
  }
  if (!FCommitted && !FTempName.isEmpty()) ::unlink(NativeName(FTempName).constData());
  FTempName.clear();
}

bool ReplaceFileWithCopy(const QString& Source, const QString& Target, TFileDurability Durability) {
  QFile source(Source);
  if (!source.open(QIODevice::ReadOnly)) return false;
  try {
    TAtomicFile target(Target, Durability);
    target.Open();
    QByteArray buffer(qsizetype(std::clamp<qint64>(source.size(), 4096, 1 << 20)), Qt::Uninitialized);
    for (;;) {
      const qint64 got = source.read(buffer.data(), buffer.size());
      if (got < 0) return false;
      if (got == 0) break;
      if (target.Device()->write(buffer.constData(), got) != got) return false;
    }
    target.Commit();
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

bool WriteTransformedCopy(QIODevice& In, const QString& Target, TFileDurability Durability,
                          const std::function<void(char* Block, int64_t Size, int64_t Position)>& Transform,
                          QString& Error) {
  constexpr qint64 Block = 64 * 1024;
  try {
    TAtomicFile Out(Target, Durability);
    Out.Open();
    QByteArray Buffer(Block, Qt::Uninitialized);
    for (int64_t Position = 0;;) {
      const qint64 Got = In.read(Buffer.data(), Block);
      if (Got < 0) {
        Error = QStringLiteral("EInOutError: ") + In.errorString();
        return false;
      }
      if (Got == 0) break;
      if (Transform) Transform(Buffer.data(), Got, Position);
      if (Out.Device()->write(Buffer.constData(), Got) != Got) {
        Error = QStringLiteral("EInOutError: ") + Out.Device()->errorString();
        return false;
      }
      Position += Got;
    }
    Out.Commit();
    return true;
  } catch (const Exception& E) {
    Error = E.ClassName() + QStringLiteral(": ") + E.Message();
    return false;
  }
}
