// Writes the recorder's countdown: "<folder>/Timer.gif" (3, 2, 1, a second each, white digits on a
// grey disc, through the program's own encoder) and "<folder>/TimerMask.jpg" (a white disc on black,
// the same size): together they give a round badge with opaque digits over a see-through field.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "program/app/Startup.h"
#include "EncodeFrames.h"
#include "platform/raster/Bitmap32.h"

namespace {

constexpr int Size = 200;

// The corners black, the badge's field one plain grey (the colour the recorder keys at 60 %), the
// digit white. Grey pictures are written without dithering, so the field stays one colour.
QImage Digit(int Number) {
  QImage Image(Size, Size, QImage::Format_ARGB32);
  Image.fill(Qt::black);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0x30, 0x30, 0x30));
  P.drawEllipse(QRect(0, 0, Size, Size));
  P.setRenderHint(QPainter::TextAntialiasing);
  QFont Font(QStringLiteral("DejaVu Sans"));
  Font.setPixelSize(120);
  Font.setBold(true);
  P.setFont(Font);
  P.setPen(Qt::white);
  P.drawText(Image.rect(), Qt::AlignCenter, QString::number(Number));
  return Image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tm_make_countdown <folder>\n");
    return 2;
  }
  const QString Folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(Folder)) return 1;
  const QString Target = QDir(Folder).filePath(QStringLiteral("Timer.gif"));
  const QString MaskFile = QDir(Folder).filePath(QStringLiteral("TimerMask.jpg"));
  QImage Mask(Size, Size, QImage::Format_RGB32);
  Mask.fill(Qt::black);
  {
    QPainter P(&Mask);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(1, 1, Size - 2, Size - 2));
  }
  if (!Mask.save(MaskFile, "JPG", 95)) return 1;
  InitFoundation();
  int Result = 1;
  {
    TFrameInputAdapter Frames;
    Frames.OnReadFrameCanvas = [](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      if (Info.FrameNumber >= 3) return FFReadEnd;
      Canvas.FromImage(Digit(3 - static_cast<int>(Info.FrameNumber)));
      return 0;
    };
    Result = EncodeFrames(Frames,
                          QStringLiteral("-f frameinput -s %1x%1 -r 1").arg(Size), Target,
                          QStringLiteral("-c:v gif -pix_fmt gray -f gif"));
  }
  FinalizeFoundation();
  return Result;
}
