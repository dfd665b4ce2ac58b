// Writes the text-to-speech tool's voice samples, "<folder>/<sample name>" for every voice and mood
// of the speech client's table: a short Russian phrase in that voice and mood, spoken by the
// program's offline voice and encoded by its own encoder, so the same bytes come out of every build.
// Usage: tm_make_voice_samples <folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "engine/audio/VlmVoiceOnline.h"
#include "platform/media/OfflineVoice.h"
#include "program/app/Startup.h"

namespace {

int WriteSamples(const QString& Folder) {
  const TVLMVoiceOnline Voices;
  for (size_t Row = 0; Row < Voices.YaVoices.size(); ++Row) {
    const TYaVoices& V = Voices.YaVoices[Row];
    for (qsizetype i = 0; i < V.Mood.size() && i < V.SoundFiles.size(); ++i) {
      TOfflineVoiceParams Params;
      Params.Text = QStringLiteral("Здравствуйте! Так звучит мой голос.");
      Params.Voice = int32_t(Row);
      Params.Mood = V.Mood[i];
      const QString Target = QDir(Folder).filePath(V.SoundFiles[i]);
      QString Error;
      if (!OfflineVoiceToMp3(Params, Target, Error)) {
        std::fprintf(stderr, "tm_make_voice_samples: %s: %s\n", qPrintable(V.SoundFiles[i]), qPrintable(Error));
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_voice_samples <folder>\n");
    return 2;
  }
  const QString Folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(Folder)) return 1;
  InitFoundation();
  const int Result = WriteSamples(Folder);
  FinalizeFoundation();
  return Result;
}
