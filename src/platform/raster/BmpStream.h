// Pictures stored inside project containers: a 54-byte BMP header (file header and 40-byte info
// header) followed by 32-bit BGRA rows, written top-down (negative height) or bottom-up as each
// writer needs. The reader takes both row orders and trusts nothing in the header: it accepts only
// one plane, 32 bits, no compression, sides of 1 .. 16384 and rows that are all present, so a
// crafted header allocates nothing beyond the data it comes with.
#pragma once

#include <QByteArray>
#include <cstdint>

class QIODevice;
class TBitmap32;

inline constexpr int32_t kBmpStreamHeaderSize = 54;
inline constexpr int32_t kBmpStreamMaxSide = 16384;

// The picture as a 32-bit BMP; an empty picture gives the header alone with its sides 0.
QByteArray EncodeBmp32(const TBitmap32& Bitmap, bool TopDown);
// Target takes the picture in Data. False (Target untouched) for anything but a complete 32-bit
// uncompressed BMP within the limits.
bool DecodeBmp32(const QByteArray& Data, TBitmap32& Target);

// The same over a device: the writer appends at its position; the reader takes the bytes from the
// position to the end.
bool WriteBmp32(QIODevice* Stream, const TBitmap32& Bitmap, bool TopDown);
bool ReadBmp32(QIODevice* Stream, TBitmap32& Target);
