// Draws the handle markers of the preview bands beside the program: "Data/Marker1.png", a 12 x 12
// round handle (white disc, dark ring, soft antialiased edge in the alpha channel), and
// "Resources/Marker3.png", the 11 x 11 square handle of the pan-and-zoom rectangles.
// Usage: tm_make_markers <program folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "foundation/UtilsPicture.h"

namespace {

bool WriteRoundMarker(const QString& File) {
  QImage Image(12, 12, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  {
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    P.setBrush(QColor(0xFF, 0xFF, 0xFF));
    P.drawEllipse(QRectF(1, 1, 10, 10));
  }
  TBitmap32 Bitmap;
  Bitmap.FromImage(Image.convertToFormat(QImage::Format_ARGB32));
  TPictureSaveOptions Options;
  return SaveBitmap32ToFile(Bitmap, File, Options);
}

bool WriteSquareMarker(const QString& File) {
  QImage Image(11, 11, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  {
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(QColor(0x30, 0x72, 0x18), 1.5));
    P.setBrush(QColor(0xFF, 0xFF, 0xFF));
    P.drawRoundedRect(QRectF(1, 1, 9, 9), 1.5, 1.5);
  }
  TBitmap32 Bitmap;
  Bitmap.FromImage(Image.convertToFormat(QImage::Format_ARGB32));
  TPictureSaveOptions Options;
  return SaveBitmap32ToFile(Bitmap, File, Options);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_markers <program folder>\n");
    return 2;
  }
  const QString Folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(Folder + QStringLiteral("/Data")) || !QDir().mkpath(Folder + QStringLiteral("/Resources"))) {
    std::fprintf(stderr, "tm_make_markers: cannot create the folders in %s\n", argv[1]);
    return 1;
  }
  // Marker3 last: the build takes it as the sign that the writer ran.
  if (!WriteRoundMarker(Folder + QStringLiteral("/Data/Marker1.png")) ||
      !WriteSquareMarker(Folder + QStringLiteral("/Resources/Marker3.png"))) {
    std::fprintf(stderr, "tm_make_markers: cannot write the markers into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
