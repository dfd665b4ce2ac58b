// The writers' one way to encode pictures: Frames (a frame input the caller feeds) through the
// program's own encoder into Target with the given options, waited for. 0 when the file was
// finished, else 1 (the error printed, no file left).
#pragma once

#include <QFile>
#include <QImage>
#include <QPainter>
#include <functional>
#include <QString>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"
#include "platform/raster/Bitmap32.h"

inline int EncodeFrames(TFrameInputAdapter& Frames, const QString& InputOptions, const QString& Target,
                        const QString& OutputOptions) {
  Frames.TriggerEventInMainThread = false;
  int Result = 1;
  {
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
    const int32_t Task = Encoder.AddTask(QString::number(Frames.Id()), InputOptions);
    TOutputOptions Out;
    Out.Options = OutputOptions;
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
  if (Result != 0) QFile::remove(Target);
  return Result;
}

// The writers' one animated GIF: Count frames of Width x Height, Frame(k) each, Delay hundredths of
// a second apart, through the program's encoder into Target. Pixels of the key colour (0xFF00FF) and
// uncovered ones turn transparent. 0 when the file was finished, else 1 (no file left).
inline int EncodeGif(const QString& Target, int Width, int Height, int Count, int Delay,
                     const std::function<QImage(int)>& Frame) {
  TFrameInputAdapter Input;
  Input.OnReadFrameCanvas = [&](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
    if (Info.FrameNumber >= Count) return FFReadEnd;
    QImage Keyed(Width, Height, QImage::Format_ARGB32);
    Keyed.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter P(&Keyed);
    P.drawImage(0, 0, Frame(static_cast<int>(Info.FrameNumber)));
    P.end();
    Canvas.FromImage(Keyed);
    return 0;
  };
  // The palette keeps one entry for the transparent colour; the key colour becomes that entry.
  const QString Filters = QStringLiteral(
      "colorkey=0xFF00FF:0.01:0,split[a][b];[a]palettegen=reserve_transparent=1:stats_mode=full[p];"
      "[b][p]paletteuse=dither=none:alpha_threshold=128");
  const int Rate = std::max(1, 100 / std::max(1, Delay));
  return EncodeFrames(Input, QStringLiteral("-f frameinput -s %1x%2 -r %3").arg(Width).arg(Height).arg(Rate), Target,
                      QStringLiteral("-vf %1 -pix_fmt pal8 -c:v gif -f gif").arg(Filters));
}
