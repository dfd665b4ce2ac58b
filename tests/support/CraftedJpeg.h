// JPEG files made byte by byte, for the tests and benchmarks of picture loading: a solid grey picture
// of any size in the fewest bytes Huffman coding allows, and a real JPEG made to declare another size.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdint>

namespace crafted_jpeg {

inline QByteArray Segment(uint8_t Marker, const QByteArray& Payload) {
  QByteArray s(2, '\0');
  s[0] = char(0xFF);
  s[1] = char(Marker);
  QByteArray length(2, '\0');
  qToBigEndian(static_cast<uint16_t>(Payload.size() + 2), length.data());
  return s + length + Payload;
}

inline QByteArray Big16(uint16_t v) {
  QByteArray b(2, '\0');
  qToBigEndian(v, b.data());
  return b;
}

}  // namespace crafted_jpeg

// A baseline greyscale JPEG of Width x Height pixels of grey 128. Its Huffman tables hold one symbol
// each (a DC difference of 0, the end of a block), coded as one zero bit: every 8x8 block takes two
// bits, 256 pixels per byte of scan data.
inline QByteArray SolidGrayJpeg(uint16_t Width, uint16_t Height) {
  using namespace crafted_jpeg;
  QByteArray jpeg("\xFF\xD8", 2);
  jpeg += Segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));  // quantiser 0, all ones
  jpeg += Segment(0xC0, QByteArray(1, '\x08') + Big16(Height) + Big16(Width) + QByteArray("\x01\x01\x11\x00", 4));
  QByteArray oneSymbol(16, '\0');  // one code of length 1 ...
  oneSymbol[0] = 1;
  oneSymbol += '\0';  // ... for symbol 0
  jpeg += Segment(0xC4, QByteArray(1, '\x00') + oneSymbol);  // DC table 0
  jpeg += Segment(0xC4, QByteArray(1, '\x10') + oneSymbol);  // AC table 0
  jpeg += Segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
  const int64_t blocks = int64_t((Width + 7) / 8) * ((Height + 7) / 8);
  const int64_t bits = 2 * blocks;
  QByteArray scan((bits + 7) / 8, '\0');
  if (bits % 8) scan[scan.size() - 1] = char((1 << (8 - bits % 8)) - 1);  // padding bits are ones
  return jpeg + scan + QByteArray("\xFF\xD9", 2);
}

// Jpeg with the size its frame header (the first SOF0, SOF1 or SOF2 segment) declares replaced.
inline QByteArray WithDeclaredJpegSize(QByteArray Jpeg, uint16_t Width, uint16_t Height) {
  qsizetype pos = 2;
  while (pos + 9 <= Jpeg.size() && uint8_t(Jpeg[pos]) == 0xFF) {
    const uint8_t marker = uint8_t(Jpeg[pos + 1]);
    if (marker >= 0xC0 && marker <= 0xC2) {
      qToBigEndian(Height, Jpeg.data() + pos + 5);
      qToBigEndian(Width, Jpeg.data() + pos + 7);
      return Jpeg;
    }
    pos += 2 + qFromBigEndian<uint16_t>(Jpeg.constData() + pos + 2);
  }
  return Jpeg;
}
