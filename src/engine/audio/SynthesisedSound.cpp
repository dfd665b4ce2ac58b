/*
 * Feeds samples computed by a callback to the encoder as if they were an input stream, and returns
 * once the encoding has ended. The adapter asks for PCM a buffer at a time, Delivered remembers
 * how many frames it has had, and the terminate handler sets the flag that stops the event loop.
 */
#include "engine/audio/SynthesisedSound.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"

bool EncodeSynthesisedSound(const QString& File, int32_t Rate, int32_t Channels, int64_t Frames,
                            const QString& OutputOptions, const std::function<void(int64_t Frame, double* Values)>& Sample,
                            QString* Error) {
  int64_t Delivered = 0;
  std::vector<double> Values(size_t(std::max(1, Channels)));
  TWaveInputAdapter Wave;
  // Both handlers capture locals by reference, so the function must not return while the encoder
  // still runs.
  Wave.OnReadWaveData = [&](TObject*, uint8_t* Buffer, TInputWaveInfo& Info) -> int32_t {
    if (Delivered >= Frames) return FFReadEnd;
    // A sample takes two bytes: a 4096-byte buffer holds 1024 stereo frames, and the last block
    // may be shorter.
    const int64_t n = std::min<int64_t>(Info.FrameSize / (2 * Channels), Frames - Delivered);
    auto* S = reinterpret_cast<int16_t*>(Buffer);
    for (int64_t i = 0; i < n; ++i) {
      // Zeroed for each frame, so a channel that Sample leaves unset is silent.
      std::fill(Values.begin(), Values.end(), 0.0);
      Sample(Delivered + i, Values.data());
      // Full scale is 26000, below the 16-bit limit of 32767; a value of 0.5 becomes 13000.
      for (int32_t c = 0; c < Channels; ++c)
        S[i * Channels + c] = int16_t(std::lround(std::clamp(Values[size_t(c)], -1.0, 1.0) * 26000));
    }
    Delivered += n;
    return int32_t(n * 2 * Channels);
  };
  TFFEncoder Encoder;
  const int32_t Task = Encoder.AddTask(QString::number(Wave.Id()),
                                       QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(Rate).arg(Channels));
  TOutputOptions Out;
  Out.Options = OutputOptions;
  if (Task < 0 || Encoder.SetOutput(Task, File, Out) < 0) {
    if (Error) *Error = Encoder.LastErrMsg();
    return false;
  }
  bool Ended = false, Finished = false;
  QString Message;
  Encoder.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
    // Index -1 reports the end of the whole run; other indexes only supply the error text.
    if (Info.TaskIndex == -1) {
      Ended = true;
      Finished = Info.Finished;
    } else if (!Info.ExceptionMsg.isEmpty()) {
      Message = Info.ExceptionMsg;
    }
  };
  Encoder.Start(1);
  while (!Ended) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  if (!Finished && Error) *Error = Message.isEmpty() ? QStringLiteral("the encoder stopped") : Message;
  return Finished;
}
