#include "foundation/StringCrc32.h"

uint32_t StringCrc32(const QString& Text) {
  uint32_t reg = 0xFFFFFFFFu;
  for (const QChar c : Text) {
    const uint16_t unit = c.unicode();
    const uint8_t bytes[2] = {static_cast<uint8_t>(unit & 0xFF), static_cast<uint8_t>(unit >> 8)};
    reg = UpdateCrc32Register(reg, bytes, 2);
  }
  return ~reg;
}
