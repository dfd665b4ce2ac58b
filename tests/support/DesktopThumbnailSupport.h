// A picture as the desktop's thumbnail cache stores it: a PNG with "Thumb::URI" and "Thumb::MTime"
// text chunks (either left out when null or negative).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtEndian>

inline quint32 PngCrc(const QByteArray& Bytes) {
  quint32 Crc = 0xFFFFFFFFu;
  for (const char C : Bytes) {
    Crc ^= static_cast<unsigned char>(C);
    for (int k = 0; k < 8; ++k) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return ~Crc;
}

inline QByteArray PngChunk(const QByteArray& Type, const QByteArray& Body) {
  QByteArray Out(4, '\0');
  qToBigEndian<quint32>(quint32(Body.size()), Out.data());
  const QByteArray Typed = Type + Body;
  Out += Typed;
  QByteArray Crc(4, '\0');
  qToBigEndian<quint32>(PngCrc(Typed), Crc.data());
  return Out + Crc;
}

inline QByteArray CachedThumbnailPng(const QImage& Picture, const QString& Uri, qint64 MTime) {
  QByteArray Png;
  QBuffer Buffer(&Png);
  Buffer.open(QIODevice::WriteOnly);
  Picture.save(&Buffer, "png");
  QByteArray Text;
  if (!Uri.isNull()) Text += PngChunk("tEXt", QByteArray("Thumb::URI") + '\0' + Uri.toLatin1());
  if (MTime >= 0) Text += PngChunk("tEXt", QByteArray("Thumb::MTime") + '\0' + QByteArray::number(MTime));
  // After the signature (8) and the header chunk (25).
  return Png.left(33) + Text + Png.mid(33);
}
