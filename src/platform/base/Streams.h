// Streams are QIODevice objects (QFile for files, QBuffer for memory). These helpers give them
// what the program's binary formats expect of a stream: whole reads and writes of little-endian
// integers, positions checked against the size, copies in blocks and a settable size.
//
// Every helper treats the bytes it reads as untrusted: nothing is allocated beyond the bytes that
// are really there, and no position outside the stream is ever sought (a QBuffer open for writing
// would fill such a gap with zeros).
#pragma once

#include <QIODevice>
#include <cstdint>

// Writes all Count bytes at the stream's position. A stream that takes fewer (a full disk, a
// stream open only for reading, no stream) raises EInOutError "Stream write error".
void WriteStreamBuffer(QIODevice* Stream, const char* Data, int64_t Count);
void WriteStreamInt32(QIODevice* Stream, int32_t Value);
void WriteStreamInt64(QIODevice* Stream, int64_t Value);

// Reads exactly Count bytes. False when the stream ends or fails first (the position then has
// moved past what could be read).
bool ReadStreamBuffer(QIODevice* Stream, char* Data, int64_t Count);
bool ReadStreamInt32(QIODevice* Stream, int32_t& Value);
bool ReadStreamInt64(QIODevice* Stream, int64_t& Value);

// Moves to Position when it lies within 0 .. size; false, and the position unchanged, otherwise.
bool SeekStream(QIODevice* Stream, int64_t Position);
// The number of bytes from the position to the end (0 without a stream).
int64_t StreamRemaining(QIODevice* Stream);

// The block size of CopyStreamBytes unless the caller names one.
constexpr int64_t DefaultCopyBlockSize = 1 << 20;

// Copies up to Count bytes from Source's position to Dest's position through one buffer of at most
// BlockSize bytes, and stops early at the end of Source or when reading it fails. A failed write
// raises EInOutError. Returns the number of bytes copied.
int64_t CopyStreamBytes(QIODevice* Source, QIODevice* Dest, int64_t Count,
                        int64_t BlockSize = DefaultCopyBlockSize);

// Cuts or extends (with zeros) a memory or file stream to Size bytes; a position beyond the new
// end moves to it. False for other streams and when the size cannot be set.
bool SetStreamSize(QIODevice* Stream, int64_t Size);
