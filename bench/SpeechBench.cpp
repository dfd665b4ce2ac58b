// The offline voice of the text-to-speech tool on a 5,000-character Russian text.
//   BM_OfflineVoiceSpeak: the synthesis alone; "speech_per_work" is seconds of speech made per
//     second of work.
//   BM_OfflineVoiceMp3: the samples of that text encoded to MP3 by the program's encoder through a
//     wave input, against the ffmpeg tool encoding the same raw samples with libmp3lame at the same
//     rate and bit rate, timed in the same run: "ratio" is ours / the tool's (target <= 1.0).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/media/OfflineVoice.h"

namespace {

QString LongText() {
  QString Text;
  while (Text.size() < 5000)
    Text += QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация "
                           "южных губерний даст мощный толчок подъёму сельского хозяйства. ");
  Text.truncate(5000);
  return Text;
}

TOfflineVoiceParams LongParams() {
  TOfflineVoiceParams P;
  P.Text = LongText();
  P.Voice = 1;
  P.Mood = QStringLiteral("neutral");
  return P;
}

void BM_OfflineVoiceSpeak(benchmark::State& State) {
  const TOfflineVoiceParams P = LongParams();
  double Speech = 0, Work = 0;
  for (auto _ : State) {
    std::vector<int16_t> Samples;
    int32_t Rate = 0;
    QString Error;
    QElapsedTimer T;
    T.start();
    if (!OfflineVoiceSamples(P, Samples, Rate, Error)) return State.SkipWithError(qPrintable(Error));
    Work += T.nsecsElapsed() / 1e9;
    Speech += double(Samples.size()) / Rate;
  }
  State.counters["speech_per_work"] = Work > 0 ? Speech / Work : 0;
}
BENCHMARK(BM_OfflineVoiceSpeak)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_OfflineVoiceMp3(benchmark::State& State) {
  std::vector<int16_t> Samples;
  int32_t Rate = 0;
  QString Error;
  if (!OfflineVoiceSamples(LongParams(), Samples, Rate, Error)) return State.SkipWithError(qPrintable(Error));
  QTemporaryDir Dir;
  const QString Raw = Dir.filePath(QStringLiteral("speech.s16"));
  {
    QFile F(Raw);
    if (!F.open(QIODevice::WriteOnly)) return State.SkipWithError("no scratch folder");
    F.write(reinterpret_cast<const char*>(Samples.data()), qint64(Samples.size() * sizeof(int16_t)));
  }
  double Ours = 0, Tool = 0;
  for (auto _ : State) {
    QElapsedTimer T;
    T.start();
    if (!EncodeSpeechMp3(Samples, Rate, Dir.filePath(QStringLiteral("ours.mp3")), Error))
      return State.SkipWithError(qPrintable(Error));
    Ours += T.nsecsElapsed() / 1e9;
    T.restart();
    const int Code = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ar"), QString::number(Rate), QStringLiteral("-ac"),
         QStringLiteral("1"), QStringLiteral("-i"), Raw, QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
         QStringLiteral("-b:a"), QString::number(OfflineVoiceBitRate), Dir.filePath(QStringLiteral("tool.mp3"))});
    Tool += T.nsecsElapsed() / 1e9;
    if (Code != 0) return State.SkipWithError("the ffmpeg tool failed");
  }
  State.counters["speech_s"] = double(Samples.size()) / Rate;
  State.counters["ours_s"] = Ours / double(State.iterations());
  State.counters["tool_s"] = Tool / double(State.iterations());
  State.counters["ratio"] = Tool > 0 ? Ours / Tool : 0;
}
BENCHMARK(BM_OfflineVoiceMp3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
