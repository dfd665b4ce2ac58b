#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>
#include <clocale>

QString MakeTestDir(const QString& name) {
  QDir root(TestRootDir());
  root.mkpath(QStringLiteral("work"));
  for (int i = 0;; ++i) {
    const QString candidate = QStringLiteral("work/%1-%2").arg(name).arg(i);
    if (!root.exists(candidate) && root.mkpath(candidate)) return root.filePath(candidate) + QLatin1Char('/');
  }
}

bool WriteTestFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(data) == data.size();
}

QByteArray EncodedPicture(const QImage& image, const char* format, int quality) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality != -1) writer.setQuality(quality);
  return writer.write(image) ? buffer.data() : QByteArray();
}

QByteArray ReadTestFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TScopedNumericLocale::TScopedNumericLocale(const char* name) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  FOld = old ? QByteArray(old) : QByteArray("C");
  FOk = std::setlocale(LC_NUMERIC, name) != nullptr;
}

TScopedNumericLocale::~TScopedNumericLocale() { std::setlocale(LC_NUMERIC, FOld.constData()); }

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

QByteArray WithOrientation(const QByteArray& Jpeg, uint16_t Orientation) {
  QByteArray tiff("II*\0", 4);
  const auto le32 = [](uint32_t v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
  const auto le16 = [](uint16_t v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
  tiff += le32(8);                                       // first IFD
  tiff += le16(1);                                       // one entry
  tiff += le16(0x0112) + le16(3) + le32(1) + le16(Orientation) + le16(0);
  tiff += le32(0);                                       // no next IFD
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  QByteArray length(2, '\0');
  qToBigEndian(static_cast<uint16_t>(payload.size() + 2), length.data());
  segment += length + payload;
  return Jpeg.left(2) + segment + Jpeg.mid(2);
}
