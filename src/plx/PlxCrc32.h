// The layer engine's CRC-32: the common reflected CRC-32 (polynomial 0xEDB88320), which protects
// the packed container and names embedded media files.
#pragma once

#include <QString>
#include <cstdint>

class QIODevice;

// Runs the table over Len bytes: for each byte, Crc = (Crc >> 8) ^ Table[(Crc ^ byte) & 0xFF]. No
// preset and no inversion inside: the full CRC of some bytes is ~PlxCrc32Update(0xFFFFFFFF, ...),
// and PlxCrc32Update(c, ...) equals zlib's ~crc32(~c, ...).
uint32_t PlxCrc32Update(uint32_t Crc, const void* Data, int64_t Len);
// The full CRC-32 of the UTF-16LE bytes of S (2 bytes per code unit, no terminator); 0 for "".
uint32_t PlxCrc32OfString(const QString& S);
// The full CRC-32 of the stream's bytes from its position to its end, read through one 65535-byte
// buffer; 0 when a read fails.
uint32_t PlxCrc32OfStream(QIODevice* Stream);
