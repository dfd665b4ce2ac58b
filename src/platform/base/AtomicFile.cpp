#include "platform/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>

#include "platform/base/Exceptions.h"

namespace {
QByteArray NativeName(const QString& name) { return QFile::encodeName(name); }

[[noreturn]] void RaiseWriteFailure(const QString& fileName, int error) {
  throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, qt_error_string(error)));
}
}  // namespace

TAtomicFile::TAtomicFile(const QString& FileName, TFileDurability Durability)
    : FFileName(FileName), FDurability(Durability) {}

TAtomicFile::~TAtomicFile() { Close(); }

void TAtomicFile::Open() {
  Close();
  FCommitted = false;
  const QString folder = QFileInfo(FFileName).absolutePath();
  int fd = -1;
  int error = 0;
  // A fresh name in the target's folder (a rename only replaces atomically within one file
  // system); O_EXCL never reuses a file somebody else made.
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    FTempName = folder + QStringLiteral("/.~") + QString::number(QRandomGenerator::global()->generate64(), 36) +
                QStringLiteral(".tmp");
    fd = ::open(NativeName(FTempName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    if (fd < 0 && error != EEXIST) break;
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
