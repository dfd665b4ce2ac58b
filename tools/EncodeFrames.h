// The writers' one way to encode pictures: Frames (a frame input the caller feeds) through the
// program's own encoder into Target with the given options, waited for. 0 when the file was
// finished, else 1 (the error printed, no file left).
#pragma once

#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"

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
