// StringCrc32: the CRC-32 of ISO 3309 / IEEE 802.3 (reflected polynomial 0xEDB88320, initial value
// all ones, final complement) over a text's UTF-16LE bytes. The export presets name a device's
// icon file by this value.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace Crc32Detail {
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
}  // namespace Crc32Detail

// The table of the reflected polynomial, built by the compiler.
inline constexpr std::array<uint32_t, 256> Crc32Table = Crc32Detail::MakeTable();

// Continues a CRC-32 register (not yet complemented) over Size bytes.
constexpr uint32_t UpdateCrc32Register(uint32_t Register, const uint8_t* Data, size_t Size) {
  for (size_t i = 0; i < Size; ++i) Register = Crc32Table[(Register ^ Data[i]) & 0xFF] ^ (Register >> 8);
  return Register;
}

// CRC-32 of the UTF-16LE bytes of Text, two per code unit, without terminator ("abc" gives
// 0xAD957AB0).
uint32_t StringCrc32(const QString& Text);
