// Draws the handle markers of the preview bands beside the program: "Data/Marker1.png", a 12 x 12
// round handle (white disc, dark ring, soft antialiased edge in the alpha channel), and
// "Resources/Marker3.png", the 11 x 11 square handle of the pan-and-zoom rectangles; and the layer
// canvases' handles in "Data/": "marker2.png" (turning), "marker3.png" (corners), "marker4.png"
// (sides) and "marker5.png" (the crop frame's corners); and the placeholder pictures of a DVD's
// titles and chapters, "Data/Title.png" and "Data/Chapter.png" (80 x 80).
// Usage: tm_make_markers <program folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>

#include "foundation/UtilsPicture.h"

namespace {

// A W x H handle painted by Draw, written through the program's picture writer.
bool WriteHandle(const QString& File, int W, int H, const std::function<void(QPainter&)>& Draw) {
  QImage Image(W, H, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  {
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    Draw(P);
  }
  TBitmap32 Bitmap;
  Bitmap.FromImage(Image.convertToFormat(QImage::Format_ARGB32));
  TPictureSaveOptions Options;
  return SaveBitmap32ToFile(Bitmap, File, Options);
}

bool WriteRoundMarker(const QString& File) {
  return WriteHandle(File, 12, 12, [](QPainter& P) {
    P.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    P.setBrush(QColor(0xFF, 0xFF, 0xFF));
    P.drawEllipse(QRectF(1, 1, 10, 10));
  });
}

bool WriteSquareMarker(const QString& File) {
  return WriteHandle(File, 11, 11, [](QPainter& P) {
    P.setPen(QPen(QColor(0x30, 0x72, 0x18), 1.5));
    P.setBrush(QColor(0xFF, 0xFF, 0xFF));
    P.drawRoundedRect(QRectF(1, 1, 9, 9), 1.5, 1.5);
  });
}

// The canvas handles in the program's accent blue on white.
const QColor HandleRing(0x1A, 0xB0, 0xE1);

bool WriteCanvasHandles(const QString& Data) {
  const bool Turn = WriteHandle(Data + QStringLiteral("marker2.png"), 16, 16, [](QPainter& P) {
    P.setPen(QPen(HandleRing, 1.5));
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(1, 1, 14, 14));
    // A three-quarter arrow round the middle.
    P.setBrush(Qt::NoBrush);
    P.drawArc(QRectF(4.5, 4.5, 7, 7), 90 * 16, 270 * 16);
    P.setPen(Qt::NoPen);
    P.setBrush(HandleRing);
    P.drawPolygon(QPolygonF({QPointF(8, 2.5), QPointF(11, 4.5), QPointF(8, 6.5)}));
  });
  const bool Corner = WriteHandle(Data + QStringLiteral("marker3.png"), 11, 11, [](QPainter& P) {
    P.setPen(QPen(HandleRing, 1.5));
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(1, 1, 9, 9));
  });
  const bool Side = WriteHandle(Data + QStringLiteral("marker4.png"), 9, 9, [](QPainter& P) {
    P.setPen(QPen(HandleRing, 1.5));
    P.setBrush(Qt::white);
    P.drawRoundedRect(QRectF(1, 1, 7, 7), 1.5, 1.5);
  });
  const bool Crop = WriteHandle(Data + QStringLiteral("marker5.png"), 11, 11, [](QPainter& P) {
    P.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    P.drawPolyline(QPolygonF({QPointF(2, 9), QPointF(2, 2), QPointF(9, 2)}));
    P.setPen(QPen(HandleRing, 1.2, Qt::SolidLine, Qt::SquareCap));
    P.drawPolyline(QPolygonF({QPointF(2, 9), QPointF(2, 2), QPointF(9, 2)}));
  });
  return Turn && Corner && Side && Crop;
}

// The dark card both DVD placeholders are drawn on, left with no pen and the card's brush.
const QColor CardColour(0x2B, 0x2F, 0x3A);
void DrawCard(QPainter& P) {
  P.setPen(Qt::NoPen);
  P.setBrush(CardColour);
  P.drawRoundedRect(QRectF(0, 0, 80, 80), 8, 8);
}

// A disc on a dark card (a title), or a strip of film frames (a chapter), 80 x 80.
bool WriteDVDPlaceholders(const QString& Data) {
  const bool Title = WriteHandle(Data + QStringLiteral("Title.png"), 80, 80, [](QPainter& P) {
    DrawCard(P);
    P.setBrush(QColor(0xB8, 0xC4, 0xD6));
    P.drawEllipse(QRectF(14, 14, 52, 52));
    P.setBrush(CardColour);
    P.drawEllipse(QRectF(34, 34, 12, 12));
    P.setPen(QPen(HandleRing, 2));
    P.setBrush(Qt::NoBrush);
    P.drawArc(QRectF(20, 20, 40, 40), 30 * 16, 80 * 16);
  });
  const bool Chapter = WriteHandle(Data + QStringLiteral("Chapter.png"), 80, 80, [](QPainter& P) {
    DrawCard(P);
    P.setBrush(QColor(0x12, 0x14, 0x1A));
    P.drawRect(QRectF(8, 20, 64, 40));
    P.setBrush(QColor(0xB8, 0xC4, 0xD6));
    for (int i = 0; i < 6; ++i) {
      P.drawRect(QRectF(11 + i * 10.5, 23, 6, 4));
      P.drawRect(QRectF(11 + i * 10.5, 53, 6, 4));
    }
    P.setBrush(HandleRing);
    P.drawRect(QRectF(14, 31, 22, 18));
    P.drawRect(QRectF(44, 31, 22, 18));
  });
  return Title && Chapter;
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
      !WriteCanvasHandles(Folder + QStringLiteral("/Data/")) || !WriteDVDPlaceholders(Folder + QStringLiteral("/Data/")) ||
      !WriteSquareMarker(Folder + QStringLiteral("/Resources/Marker3.png"))) {
    std::fprintf(stderr, "tm_make_markers: cannot write the markers into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
