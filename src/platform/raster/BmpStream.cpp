// 32-bit BMP pictures in memory and on devices.
#include "platform/raster/BmpStream.h"

#include <QIODevice>
#include <cstdlib>
#include <cstring>

#include "platform/raster/Bitmap32.h"

namespace {

// Stores the low Bytes bytes of V little-endian whatever the host's order: 54 in 4 bytes becomes
// 36 00 00 00 in hex. B must already reach At + Bytes.
void BmpStreamPut(QByteArray& B, int32_t At, uint32_t V, int32_t Bytes) {
  for (int32_t i = 0; i < Bytes; ++i) B[At + i] = char((V >> (8 * i)) & 0xFF);
}

uint32_t BmpStreamGet(const QByteArray& B, int32_t At, int32_t Bytes) {
  uint32_t V = 0;
  // The uint8_t cast stops a signed char such as 0xFF from spreading ones over the higher bytes.
  for (int32_t i = 0; i < Bytes; ++i) V |= uint32_t(uint8_t(B[At + i])) << (8 * i);
  return V;
}

}  // namespace

QByteArray EncodeBmp32(const TBitmap32& Bitmap, bool TopDown) {
  const int32_t W = Bitmap.Empty() ? 0 : Bitmap.Width();
  const int32_t H = Bitmap.Empty() ? 0 : Bitmap.Height();
  const uint32_t Image = uint32_t(W) * uint32_t(H) * 4;
  // The zero fill also supplies the fields not set below, among them the compression at 30, which
  // DecodeBmp32 requires to be 0.
  QByteArray B(kBmpStreamHeaderSize + qsizetype(Image), '\0');
  B[0] = 'B';
  B[1] = 'M';
  BmpStreamPut(B, 2, kBmpStreamHeaderSize + Image, 4);
  BmpStreamPut(B, 10, kBmpStreamHeaderSize, 4);
  BmpStreamPut(B, 14, 40, 4);
  BmpStreamPut(B, 18, uint32_t(W), 4);
  BmpStreamPut(B, 22, uint32_t(TopDown ? -H : H), 4);
  BmpStreamPut(B, 26, 1, 2);
  BmpStreamPut(B, 28, 32, 2);
  BmpStreamPut(B, 34, Image, 4);
  // Four-byte pixels fill BMP's 4-byte row alignment exactly, so rows follow each other without
  // padding.
  for (int32_t y = 0; y < H; ++y)
    std::memcpy(B.data() + kBmpStreamHeaderSize + qsizetype(y) * W * 4, Bitmap.ScanLine(TopDown ? y : H - 1 - y),
                size_t(W) * 4);
  return B;
}

bool DecodeBmp32(const QByteArray& Data, TBitmap32& Target) {
  // With 54 bytes present, each header read below stays inside Data.
  if (Data.size() < kBmpStreamHeaderSize || Data[0] != 'B' || Data[1] != 'M') return false;
  const uint32_t Offset = BmpStreamGet(Data, 10, 4);
  const uint32_t InfoSize = BmpStreamGet(Data, 14, 4);
  const int32_t W = int32_t(BmpStreamGet(Data, 18, 4));
  const int32_t SignedH = int32_t(BmpStreamGet(Data, 22, 4));
  if (InfoSize < 40 || BmpStreamGet(Data, 26, 2) != 1 || BmpStreamGet(Data, 28, 2) != 32 ||
      BmpStreamGet(Data, 30, 4) != 0)
    return false;
  // The limits come before abs and the product, so INT32_MIN never reaches abs.
  if (W < 1 || W > kBmpStreamMaxSide || SignedH == 0 || SignedH < -kBmpStreamMaxSide || SignedH > kBmpStreamMaxSide)
    return false;
  const int32_t H = std::abs(SignedH);
  const int64_t Image = int64_t(W) * H * 4;
  // Summed in 64 bits, as Offset may be near 2^32. This last test precedes SetSize, so a refused
  // picture leaves Target untouched.
  if (Offset < uint32_t(kBmpStreamHeaderSize) || int64_t(Offset) + Image > Data.size()) return false;
  Target.SetSize(W, H);
  for (int32_t y = 0; y < H; ++y)
    std::memcpy(Target.ScanLine(SignedH < 0 ? y : H - 1 - y), Data.constData() + Offset + qsizetype(y) * W * 4,
                size_t(W) * 4);
  return true;
}

bool WriteBmp32(QIODevice* Stream, const TBitmap32& Bitmap, bool TopDown) {
  if (!Stream) return false;
  const QByteArray B = EncodeBmp32(Bitmap, TopDown);
  // A short write counts as failure, though part of the picture may already be on the device.
  return Stream->write(B) == B.size();
}

bool ReadBmp32(QIODevice* Stream, TBitmap32& Target) {
  return Stream && DecodeBmp32(Stream->readAll(), Target);
}
