// Writes the recorder's countdown: "<folder>/Timer.gif" (3, 2, 1, a second each, light digits on a
// dark field, through the program's own encoder) and "<folder>/TimerMask.jpg" (a white disc on black,
// the same size): together they give a round badge with opaque digits over a see-through field.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "app/Startup.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"
#include "platform/raster/Bitmap32.h"

namespace {

constexpr int Size = 200;

QImage Digit(int Number) {
  QImage Image(Size, Size, QImage::Format_ARGB32);
  Image.fill(QColor(0x1E, 0x24, 0x30));
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setRenderHint(QPainter::TextAntialiasing);
  QFont Font(QStringLiteral("DejaVu Sans"));
  Font.setPixelSize(120);
  Font.setBold(true);
  P.setFont(Font);
  P.setPen(QColor(0xF2, 0xF4, 0xF8));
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
    Frames.TriggerEventInMainThread = false;
    Frames.OnReadFrameCanvas = [](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      if (Info.FrameNumber >= 3) return FFReadEnd;
      Canvas.FromImage(Digit(3 - static_cast<int>(Info.FrameNumber)));
      return 0;
    };
    TFFEncoder Encoder;
    Encoder.TriggerEventInMainThread = false;
    std::mutex Lock;
    std::condition_variable Wake;
    bool Ended = false, Finished = false;
    Encoder.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
      if (Info.TaskIndex >= 0) return;
      std::lock_guard<std::mutex> G(Lock);
      Ended = true;
      Finished = Info.Finished;
      Wake.notify_all();
    };
    const int32_t Task = Encoder.AddTask(QString::number(Frames.Id()),
                                         QStringLiteral("-f frameinput -s %1x%1 -r 1").arg(Size));
    TOutputOptions Out;
    Out.Options = QStringLiteral("-c:v gif -pix_fmt rgb8 -f gif");
    if (Task >= 0 && Encoder.SetOutput(Task, Target, Out) >= 0) {
      Encoder.Start(1);
      std::unique_lock<std::mutex> G(Lock);
      Wake.wait_for(G, std::chrono::minutes(5), [&] { return Ended; });
      Result = Finished ? 0 : 1;
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(Encoder.LastErrMsg()));
    }
    Encoder.Stop(true);
  }
  FinalizeFoundation();
  if (Result != 0) QFile::remove(Target);
  return Result;
}
