// Writes the silence the audio render fills its sources' sound with, "<folder>/Silent.flac": 60 s of
// digital silence at 48 kHz, stereo, through the program's own encoder.
// Usage: tm_make_silence <folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"
#include "program/app/Startup.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kChannels = 2;
// 2,880,000 sample frames, one frame being a sample for each channel.
constexpr int64_t kFrames = int64_t(kRate) * 60;

int WriteSilence(const QString& Target) {
  // Declared before the encoder, as is Wave, so both outlive it while it calls back for data.
  int64_t Delivered = 0;
  TWaveInputAdapter Wave;
  Wave.OnReadWaveData = [&](TObject*, uint8_t* Buffer, TInputWaveInfo& Info) -> int32_t {
    if (Delivered >= kFrames) return FFReadEnd;
    // FrameSize is in bytes and a stereo frame of 16-bit samples takes 4. A request for 4096 bytes
    // gives 1024 frames; after 2812 of those, 512 remain and the last block is 2048 bytes.
    const int64_t n = std::min<int64_t>(Info.FrameSize / (2 * kChannels), kFrames - Delivered);
    std::memset(Buffer, 0, size_t(n) * 2 * kChannels);
    Delivered += n;
    return int32_t(n * 2 * kChannels);
  };
  TFFEncoder Encoder;
  // Raw samples carry no header, so rate, channels and format must be stated here.
  const int32_t Task = Encoder.AddTask(
      QString::number(Wave.Id()),
      QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(kRate).arg(kChannels));
  TOutputOptions Out;
  Out.Options = QStringLiteral("-c:a flac -ar %1 -ac %2").arg(kRate).arg(kChannels);
  // SetOutput is tried only with a valid task.
  if (Task < 0 || Encoder.SetOutput(Task, Target, Out) < 0) {
    std::fprintf(stderr, "tm_make_silence: %s\n", qPrintable(Encoder.LastErrMsg()));
    return 1;
  }
  QString Message;
  const bool Finished = RunEncoderToEnd(Encoder, Message);
  if (!Finished) {
    std::fprintf(stderr, "tm_make_silence: %s\n", qPrintable(Message.isEmpty() ? QStringLiteral("the encoder stopped") : Message));
    // A partial file must not pass for the finished one.
    QFile::remove(Target);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_silence <folder>\n");
    return 2;
  }
  const QString Folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(Folder)) return 1;
  InitFoundation();
  // The encoder lives inside WriteSilence, so it is destroyed before FinalizeFoundation.
  const int Result = WriteSilence(QDir(Folder).filePath(QStringLiteral("Silent.flac")));
  FinalizeFoundation();
  return Result;
}
