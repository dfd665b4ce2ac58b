/*
 * Wraps QIODevice calls so that callers deal in whole blocks: writing raises an error when bytes
 * are refused, while reading, seeking and resizing report failure by their result. The integer
 * helpers fix the byte order and build on the block helpers; copying accepts a short source but
 * not a short write.
 */
#include "platform/base/Streams.h"

#include <QBuffer>
#include <QFileDevice>
#include <QtEndian>
#include <algorithm>
#include <memory>

#include "platform/base/Exceptions.h"

namespace {
[[noreturn]] void RaiseWriteError() { throw EInOutError(QStringLiteral("Stream write error")); }
}  // namespace

void WriteStreamBuffer(QIODevice* Stream, const char* Data, int64_t Count) {
  // Writing nothing succeeds even without a stream.
  if (Count <= 0) return;
  if (!Stream || Stream->write(Data, Count) != Count) RaiseWriteError();
}

void WriteStreamInt32(QIODevice* Stream, int32_t Value) {
  // The value 1 goes out as the bytes 01 00 00 00 on any machine.
  const int32_t le = qToLittleEndian(Value);
  WriteStreamBuffer(Stream, reinterpret_cast<const char*>(&le), sizeof le);
}

void WriteStreamInt64(QIODevice* Stream, int64_t Value) {
  const int64_t le = qToLittleEndian(Value);
  WriteStreamBuffer(Stream, reinterpret_cast<const char*>(&le), sizeof le);
}

bool ReadStreamBuffer(QIODevice* Stream, char* Data, int64_t Count) {
  // Reading nothing succeeds even without a stream; a negative count fails.
  if (Count <= 0) return Count == 0;
  if (!Stream) return false;
  int64_t done = 0;
  // A device may hand over fewer bytes than asked, so reading goes on until the count is reached
  // or nothing more comes.
  while (done < Count) {
    const qint64 got = Stream->read(Data + done, Count - done);
    if (got <= 0) return false;
    done += got;
  }
  return true;
}

bool ReadStreamInt32(QIODevice* Stream, int32_t& Value) {
  int32_t le;
  // Value is left untouched when the read falls short.
  if (!ReadStreamBuffer(Stream, reinterpret_cast<char*>(&le), sizeof le)) return false;
  Value = qFromLittleEndian(le);
  return true;
}

bool ReadStreamInt64(QIODevice* Stream, int64_t& Value) {
  int64_t le;
  if (!ReadStreamBuffer(Stream, reinterpret_cast<char*>(&le), sizeof le)) return false;
  Value = qFromLittleEndian(le);
  return true;
}

bool SeekStream(QIODevice* Stream, int64_t Position) {
  if (!Stream || Position < 0 || Position > Stream->size()) return false;
  return Stream->seek(Position);
}

int64_t StreamRemaining(QIODevice* Stream) {
  if (!Stream) return 0;
  // A position past the end counts as 0, not as a negative number.
  return std::max<int64_t>(0, Stream->size() - Stream->pos());
}

int64_t CopyStreamBytes(QIODevice* Source, QIODevice* Dest, int64_t Count, int64_t BlockSize) {
  if (!Source || Count <= 0) return 0;
  // Left uninitialised: every byte written out is one just read in.
  const int64_t blockSize = std::min(Count, std::max<int64_t>(BlockSize, 1));
  const auto block = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(blockSize));
  int64_t copied = 0;
  while (copied < Count) {
    // With Count 10 and BlockSize 4 the reads ask for 4, 4 and 2 bytes.
    const int64_t want = std::min<int64_t>(Count - copied, blockSize);
    const qint64 got = Source->read(block.get(), want);
    if (got <= 0) break;
    WriteStreamBuffer(Dest, block.get(), got);
    copied += got;
  }
  return copied;
}

bool SetStreamSize(QIODevice* Stream, int64_t Size) {
  if (!Stream || Size < 0) return false;
  if (auto* buffer = qobject_cast<QBuffer*>(Stream)) {
    if (Size > std::numeric_limits<qsizetype>::max()) return false;
    const int64_t pos = buffer->pos();
    // Resizing the byte array does not move the device's position, so a position now past the end
    // is corrected afterwards.
    buffer->buffer().resize(static_cast<qsizetype>(Size), '\0');
    if (pos > Size) buffer->seek(Size);
    return true;
  }
  if (auto* file = qobject_cast<QFileDevice*>(Stream)) {
    const int64_t pos = file->pos();
    if (!file->resize(Size)) return false;
    if (pos > Size) file->seek(Size);
    return true;
  }
  return false;
}
