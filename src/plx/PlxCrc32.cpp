/*
 * Computes CRC-32 checksums of memory blocks, strings and streams, with the stream version
 * carrying one register through PlxCrc32Update block by block.
 */
#include "plx/PlxCrc32.h"

#include <QIODevice>
#include <vector>

#include "foundation/StringCrc32.h"

namespace {
constexpr int64_t BufferSize = 65535;
}  // namespace

uint32_t PlxCrc32Update(uint32_t Crc, const void* Data, int64_t Len) {
  if (Len <= 0) return Crc;
  return UpdateCrc32Register(Crc, static_cast<const uint8_t*>(Data), static_cast<size_t>(Len));
}

uint32_t PlxCrc32OfString(const QString& S) { return StringCrc32(S); }

uint32_t PlxCrc32OfStream(QIODevice* Stream) {
  if (!Stream) return 0;
  std::vector<char> buffer(BufferSize);
  uint32_t crc = 0xFFFFFFFFu;
  for (;;) {
    const qint64 got = Stream->read(buffer.data(), BufferSize);
    // An empty stream gives 0 as well, since ~0xFFFFFFFF is 0.
    if (got < 0) return 0;
    if (got == 0) break;
    crc = PlxCrc32Update(crc, buffer.data(), got);
  }
  return ~crc;
}
