/*
 * Writes and reads a container through one shared stream whose position is the only link between
 * blocks. To pack, the container writes a provisional header, lets each block write itself in
 * turn, then goes back to fill in the size and CRC before committing. To unpack, it verifies both
 * first, then reads a block type, creates the matching object and lets that object consume the
 * rest. Each block must therefore leave the stream exactly at its own end. Structural damage
 * travels as EPlxPackedError and stops the reading, while a block's ordinary failure is a plain
 * false.
 */
#include "plx/PlxPacked.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <limits>
#include <memory>

#include "foundation/AppLog.h"
#include "foundation/AppDataManager.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Streams.h"
#include "plx/PlxCrc32.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxUtils.h"

namespace {

// Kept as a signed 64-bit value so that positions and sums can exceed the 32-bit limit and be
// compared before they are narrowed.
constexpr int64_t MaxFieldValue = std::numeric_limits<uint32_t>::max();
constexpr int64_t CopyBufferSize = 65535;
constexpr int64_t HeaderSize = 12;

void LogPackWarning(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

void WriteField(QIODevice* Stream, uint32_t Value) { WriteStreamInt32(Stream, static_cast<int32_t>(Value)); }

// Reads a field that must be there: a container cut short is damaged.
uint32_t ReadField(QIODevice* Stream) {
  int32_t value = 0;
  if (!ReadStreamInt32(Stream, value))
    throw EPlxPackedError(QStringLiteral("Packed file is damaged: a field is cut short"));
  return static_cast<uint32_t>(value);
}

// Count bytes must follow the stream's position.
void RequireBytes(QIODevice* Stream, int64_t Count) {
  if (Count > StreamRemaining(Stream))
    throw EPlxPackedError(QStringLiteral("Packed file is damaged: a length runs past the end of the file"));
}

}  // namespace

// --- TPlxPackedBlock ------------------------------------------------------------------------------

void TPlxPackedBlock::Construct() {
  TPlxObject::Construct();
  BlockType = PlainBlockType;
  BlockOffset = 0;
  BlockSize = 0;
}

// The size is known only once the payload is written, so it is filled in afterwards. For example,
// a file block starting at 12 with a 3-unit name and 10 data bytes gets BlockOffset 24 and its
// size field at 20; the payload takes 4 + 6 + 4 + 10 = 24 bytes and ends at 48, so BlockSize
// becomes 28.
bool TPlxPackedBlock::Pack(QIODevice* Stream) {
  const int64_t start = Stream->pos();
  if (start + BlockSizeOf > MaxFieldValue) return false;
  BlockOffset = static_cast<uint32_t>(start + BlockSizeOf);
  WriteField(Stream, BlockType);
  WriteField(Stream, BlockOffset);
  const int64_t sizeField = Stream->pos();
  // Only holds the place; the final value overwrites it below.
  WriteField(Stream, BlockSize);
  if (!BlockPack(Stream)) return false;
  const int64_t end = Stream->pos();
  if (end - sizeField > MaxFieldValue) return false;
  BlockSize = static_cast<uint32_t>(end - sizeField);
  if (!Stream->seek(sizeField)) return false;
  WriteField(Stream, BlockSize);
  // The next block is written at the current position, so the stream must return to the end of
  // this one.
  return Stream->seek(end);
}

bool TPlxPackedBlock::BlockPack(QIODevice* /*Stream*/) { return true; }

// The payload is read from where the header ends; the two fields are kept on the object and not
// used for seeking.
bool TPlxPackedBlock::UnPack(QIODevice* Stream, const QString& OutPath) {
  BlockOffset = ReadField(Stream);
  BlockSize = ReadField(Stream);
  try {
    return BlockUnPack(Stream, OutPath);
  } catch (const EPlxPackedError&) {
    // Damage must reach the container: once a length is wrong, the start of the next block is
    // unknown.
    throw;
  } catch (...) {
    return false;
  }
}

bool TPlxPackedBlock::BlockUnPack(QIODevice* /*Stream*/, const QString& /*OutPath*/) { return true; }

// --- TPlxPackedBlockFile --------------------------------------------------------------------------

void TPlxPackedBlockFile::Construct() {
  TPlxPackedBlock::Construct();
  // Must follow the base Construct, which sets the plain type.
  BlockType = FileBlockType;
  SrcName.clear();
  DstName.clear();
}

// Turns an exception into -1, so that callers detect a failed and a short copy with the same
// comparison against the expected count.
int64_t TPlxPackedBlockFile::CopyData(QIODevice* Dest, QIODevice* Source, int64_t Count) {
  try {
    return CopyStreamBytes(Source, Dest, Count, CopyBufferSize);
  } catch (...) {
    return -1;
  }
}

bool TPlxPackedBlockFile::BlockPack(QIODevice* Stream) {
  try {
    // Counts UTF-16 code units, not bytes: "AB" is stored as 2 followed by 41 00 42 00, and a
    // character outside the basic plane counts as 2.
    WriteField(Stream, static_cast<uint32_t>(DstName.size()));
    QByteArray name(DstName.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < DstName.size(); ++i) qToLittleEndian<uint16_t>(DstName[i].unicode(), name.data() + 2 * i);
    WriteStreamBuffer(Stream, name.constData(), name.size());

    const QString path = PlxDiskPath(SrcName);
    const QFileInfo info(path);
    if (!info.exists()) {
      // A zero size keeps the block well formed, so one missing media file does not make the whole
      // Pack fail.
      WriteField(Stream, 0);
      return true;
    }
    QFile source(path);
    // A folder exists too but has no bytes to pack, so it fails here instead of counting as
    // missing.
    if (!info.isFile() || !source.open(QIODevice::ReadOnly)) {
      LogPackWarning(QStringLiteral("TPlxPackedBlockFile.BlockPack: cannot read \"%1\"").arg(SrcName));
      return false;
    }
    const int64_t size = source.size();
    // The 4 is the size field still to be written. At position 100 the largest size accepted is
    // 4294967191, which ends the data exactly at 4294967295.
    if (size > MaxFieldValue || Stream->pos() + 4 + size > MaxFieldValue) {
      LogPackWarning(QStringLiteral("TPlxPackedBlockFile.BlockPack: \"%1\" is too large for a packed file").arg(SrcName));
      return false;
    }
    WriteField(Stream, static_cast<uint32_t>(size));
    if (CopyData(Stream, &source, size) != size) {
      LogPackWarning(QStringLiteral("TPlxPackedBlockFile.BlockPack: cannot read \"%1\" to its end").arg(SrcName));
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TPlxPackedBlockFile::BlockUnPack(QIODevice* Stream, const QString& OutPath) {
  const uint32_t length = ReadField(Stream);
  // Widened before doubling: a length of 0xFFFFFFFF asks for 8589934590 bytes instead of wrapping
  // to a small number.
  RequireBytes(Stream, 2 * static_cast<int64_t>(length));
  QByteArray bytes(static_cast<qsizetype>(length) * 2, Qt::Uninitialized);
  if (!ReadStreamBuffer(Stream, bytes.data(), bytes.size()))
    throw EPlxPackedError(QStringLiteral("Packed file is damaged: a name is cut short"));
  QString name(static_cast<qsizetype>(length), Qt::Uninitialized);
  for (qsizetype i = 0; i < name.size(); ++i) name[i] = QChar(qFromLittleEndian<uint16_t>(bytes.constData() + 2 * i));
  // The source path is not stored, so after unpacking FindBlockFile matches blocks by their stored
  // name.
  SrcName = name;
  DstName = name;

  const uint32_t dataSize = ReadField(Stream);
  RequireBytes(Stream, dataSize);
  // Fixed before the copy, so that a refused name or a failed write still leaves the stream at the
  // next block.
  const int64_t dataEnd = Stream->pos() + dataSize;

  const QString relative = PlxSafeRelativeName(name);
  std::unique_ptr<QFile> target;
  if (!relative.isEmpty()) target = PlxOpenFileInFolder(PlxDiskPath(OutPath), relative, false);
  if (!target) {
    LogPackWarning(relative.isEmpty() ? QStringLiteral("TPlxPackedBlockFile.BlockUnPack: name refused \"%1\"").arg(name)
                                  : QStringLiteral("TPlxPackedBlockFile.BlockUnPack: cannot create \"%1\"").arg(name));
    if (!SeekStream(Stream, dataEnd)) throw EPlxPackedError(QStringLiteral("Packed file cannot be read"));
    return false;
  }
  const int64_t copied = CopyData(target.get(), Stream, dataSize);
  // A longer older file is shortened to what this block holds.
  const bool written = copied == dataSize && target->resize(copied) && target->flush();
  target.reset();
  if (!SeekStream(Stream, dataEnd)) throw EPlxPackedError(QStringLiteral("Packed file cannot be read"));
  if (!written) LogPackWarning(QStringLiteral("TPlxPackedBlockFile.BlockUnPack: cannot write \"%1\"").arg(name));
  return written;
}

// --- TPlxPacked -----------------------------------------------------------------------------------

bool TPlxPacked::FindBlockFile(const QString& SrcName) const {
  for (TPlxObject* item : Items())
    if (auto* block = dynamic_cast<TPlxPackedBlockFile*>(item); block && block->SrcName == SrcName) return true;
  return false;
}

bool TPlxPacked::FindBlockFile(const QString& SrcName, const QString& DstName) const {
  for (TPlxObject* item : Items())
    if (auto* block = dynamic_cast<TPlxPackedBlockFile*>(item);
        block && block->SrcName == SrcName && block->DstName == DstName)
      return true;
  return false;
}

// Only the type is consumed here; the caller must run UnPack on the returned block before calling
// this again.
TPlxPackedBlock* TPlxPacked::ReadBlock(QIODevice* Stream) {
  char bytes[4];
  // Read directly rather than through ReadField, because zero bytes is the normal end of the
  // container while 1 to 3 bytes is damage.
  const qint64 got = Stream->read(bytes, sizeof bytes);
  if (got == 0) return nullptr;
  if (got != sizeof bytes) throw EPlxPackedError(QStringLiteral("Packed file is damaged: a block type is cut short"));
  switch (qFromLittleEndian<uint32_t>(bytes)) {
    case TPlxPackedBlock::FileBlockType:
      return TPlxPackedBlockFile::Create(this);
    case TPlxPackedBlock::PlainBlockType:
      return TPlxPackedBlock::Create(this);
    default:
      return nullptr;
  }
}

bool TPlxPacked::Pack(const QString& FileName, TFileDurability Durability) {
  if (FileName.isEmpty()) return false;
  try {
    const QString path = PlxDiskPath(FileName);
    ForceFolderPath(QFileInfo(path).absolutePath());
    TAtomicFile file(path, Durability);
    file.Open();
    QIODevice* stream = file.Device();
    FileSize = 0;
    Crc = 0;
    WriteField(stream, Version);
    WriteField(stream, FileSize);
    WriteField(stream, Crc);
    for (TPlxObject* item : Items()) {
      auto* block = dynamic_cast<TPlxPackedBlock*>(item);
      if (block && !block->Pack(stream)) {
        LogPackWarning(QStringLiteral("TPlxPacked.Pack: a block of \"%1\" failed").arg(FileName));
        return false;
      }
    }
    // Ends the file at the last block, so the size and CRC cover just what was packed.
    SetStreamSize(stream, stream->pos());
    if (stream->size() > MaxFieldValue) return false;
    FileSize = static_cast<uint32_t>(stream->size());
    // The CRC cannot cover the header that stores it. With the single 12 to 48 block above,
    // FileSize is 48 and the CRC covers bytes 12 to 47.
    if (!stream->seek(HeaderSize)) return false;
    Crc = PlxCrc32OfStream(stream);
    if (!stream->seek(4)) return false;
    WriteField(stream, FileSize);
    WriteField(stream, Crc);
    // Every failure above leaves before this call, so an incomplete file is not committed.
    file.Commit();
    return true;
  } catch (const Exception& E) {
    LogPackWarning(QStringLiteral("TPlxPacked.Pack: ") + E.Message());
    return false;
  } catch (...) {
    return false;
  }
}

bool TPlxPacked::UnPack(const QString& FileName, const QString& OutPath) {
  try {
    const QString outPath = PlxDiskPath(OutPath);
    // Runs before the container is looked at, so a failed UnPack can leave a newly made output
    // folder.
    if (!QFileInfo(outPath).isDir() && !PlxForceFolders(outPath)) return false;
    const QString path = PlxDiskPath(FileName);
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    Version = ReadField(&file);
    FileSize = ReadField(&file);
    if (static_cast<int64_t>(FileSize) != file.size()) return false;
    Crc = ReadField(&file);
    if (PlxCrc32OfStream(&file) != Crc) return false;
    // The CRC pass has read to the end; the blocks start again right after the header.
    if (!file.seek(HeaderSize)) return false;
    while (TPlxPackedBlock* block = ReadBlock(&file)) block->UnPack(&file, outPath);
    return true;
  } catch (const Exception& E) {
    LogPackWarning(QStringLiteral("TPlxPacked.UnPack: \"%1\": ").arg(FileName) + E.Message());
    return false;
  } catch (...) {
    return false;
  }
}

// --- Stored names of media files ------------------------------------------------------------------

QString PlxPackedFileName(const QString& FileName) {
  if (PlxManager && PlxManager->CheckPath(FileName, fmffTemp)) return PlxManager->PathExpand(FileName, fmffTemp);
  const QString path = PlxBackslashPath(FileName);
  const qsizetype nameStart = path.lastIndexOf(QLatin1Char('\\')) + 1;
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot inside a folder name is no extension: in "C:\a.b\clip" the name starts at 7 and the dot
  // is at 4, so the whole path is hashed and nothing is appended.
  const qsizetype extStart = dot >= nameStart ? dot : path.size();
  const uint32_t crc = PlxCrc32OfString(path.left(extStart));
  // Padded to eight digits, so 0xAB gives "000000AB"; the extension keeps its case.
  return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper() + path.mid(extStart);
}

void PlxPackFile(TPlxPacked* Pack, const QString& FileName) {
  if (!Pack || Pack->FindBlockFile(FileName)) return;
  // Only the names are recorded now; the file is opened when the container is packed, so it must
  // still be there then.
  TPlxPackedBlockFile* block = TPlxPackedBlockFile::Create(Pack);
  block->SrcName = FileName;
  block->DstName = PlxPackedFileName(FileName);
}

void RegisterPlxPackedClasses() {
  RegisterPlxClass<TPlxPacked>();
  RegisterPlxClass<TPlxPackedBlock>();
  RegisterPlxClass<TPlxPackedBlockFile>();
}
