// Container bytes built by hand, to compare with what the writers produce and to feed the readers
// broken and hostile containers.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cstdint>

inline QByteArray Int32Bytes(int32_t v) {
  const int32_t le = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&le), 4);
}

inline QByteArray Int64Bytes(int64_t v) {
  const int64_t le = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&le), 8);
}

inline QByteArray Utf16Bytes(const QString& s) {
  QByteArray out;
  for (QChar c : s) out.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
  return out;
}

// A string record: Int32 count of code units, then the UTF-16LE text.
inline QByteArray StringRecord(const QString& s) { return Int32Bytes(static_cast<int32_t>(s.size())) + Utf16Bytes(s); }

inline const QString& Declaration16() {
  static const QString d = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n");
  return d;
}

// Records, then the document (declaration + Body) and the trailer pointing at it.
inline QByteArray ContainerBytes(const QByteArray& records, const QString& body) {
  return records + StringRecord(Declaration16() + body) + Int64Bytes(records.size());
}

// A memory stream holding Bytes, open for reading.
class TReadBuffer : public QBuffer {
public:
  explicit TReadBuffer(const QByteArray& bytes) {
    setData(bytes);
    open(QIODevice::ReadOnly);
  }
};

inline QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
