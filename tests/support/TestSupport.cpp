#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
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

TScopedNumericLocale::TScopedNumericLocale(const char* name) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  FOld = old ? QByteArray(old) : QByteArray("C");
  FOk = std::setlocale(LC_NUMERIC, name) != nullptr;
}

TScopedNumericLocale::~TScopedNumericLocale() { std::setlocale(LC_NUMERIC, FOld.constData()); }

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
