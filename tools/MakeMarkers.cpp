// Draws the handle markers of the preview bands into "Data/" beside the program: "Marker1.png", a
// 12 x 12 round handle (white disc, dark ring, soft antialiased edge in the alpha channel).
// Usage: tm_make_markers <Data folder>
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

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_markers <Data folder>\n");
    return 2;
  }
  const QString Folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(Folder)) {
    std::fprintf(stderr, "tm_make_markers: cannot create %s\n", argv[1]);
    return 1;
  }
  if (!WriteRoundMarker(Folder + QStringLiteral("/Marker1.png"))) {
    std::fprintf(stderr, "tm_make_markers: cannot write the markers into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
