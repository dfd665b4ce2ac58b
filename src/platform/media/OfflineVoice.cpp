#include "platform/media/OfflineVoice.h"

#include <espeak-ng/speak_lib.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"

namespace {

// Guards the library: its voice, parameters, callback and everything it keeps between calls.
std::mutex VoiceLock;
int32_t LibraryRate = 0;  // the library's sample rate once it started; -1 when it could not

// The variant of the Russian voice for each of the six voices.
const char* const VoiceNames[6] = {"ru+f4", "ru+f2", "ru+f1", "ru+m3", "ru+m2", "ru+m1"};

struct TSynthRun {
  std::vector<int16_t>* Samples = nullptr;
  const std::atomic<bool>* Stop = nullptr;
  bool Stopped = false;
};

int SynthCallback(short* Wav, int Count, espeak_EVENT* Events) {
  TSynthRun* Run = Events ? static_cast<TSynthRun*>(Events->user_data) : nullptr;
  if (!Run) return 1;
  if (Run->Stop && Run->Stop->load()) {
    Run->Stopped = true;
    return 1;
  }
  if (Wav && Count > 0) Run->Samples->insert(Run->Samples->end(), Wav, Wav + Count);
  return 0;
}

// Under VoiceLock: the library started, once per process. It carries state from one synthesis to the
// next (the phase of its pitch), which no call resets (ending and starting it again hangs in its
// queue's thread): the same input in a fresh process gives the same samples.
bool StartLibrary(QString& Error) {
  if (LibraryRate == 0) {
    const int Rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    LibraryRate = Rate > 0 ? Rate : -1;
    if (LibraryRate > 0) espeak_SetSynthCallback(SynthCallback);
  }
  if (LibraryRate < 0) {
    Error = QStringLiteral("the offline voice's data (espeak-ng-data) could not be loaded");
    return false;
  }
  return true;
}

}  // namespace

int32_t OfflineVoiceRate(double Speed) {
  if (!std::isfinite(Speed)) Speed = 1.0;
  const double Rate = std::nearbyint(175.0 * Speed);
  return static_cast<int32_t>(std::clamp(Rate, double(espeakRATE_MINIMUM), double(espeakRATE_MAXIMUM)));
}

bool OfflineVoiceSamples(const TOfflineVoiceParams& Params, std::vector<int16_t>& Samples, int32_t& SampleRate,
                         QString& Error, const std::atomic<bool>* Stop) {
  Samples.clear();
  SampleRate = 0;
  if (Params.Text.trimmed().isEmpty()) {
    Error = QStringLiteral("there is no text to speak");
    return false;
  }
  std::lock_guard<std::mutex> Guard(VoiceLock);
  if (!StartLibrary(Error)) return false;
  const int32_t Voice = std::clamp(Params.Voice, 0, 5);
  if (espeak_SetVoiceByName(VoiceNames[Voice]) != EE_OK && espeak_SetVoiceByName("ru") != EE_OK) {
    Error = QStringLiteral("the offline voice has no Russian voice");
    return false;
  }
  int32_t Pitch = 50, Range = 50;
  if (Params.Mood == QLatin1String("good")) {
    Pitch = 68;
    Range = 85;
  } else if (Params.Mood == QLatin1String("evil")) {
    Pitch = 32;
    Range = 15;
  }
  espeak_SetParameter(espeakRATE, OfflineVoiceRate(Params.Speed), 0);
  espeak_SetParameter(espeakPITCH, Pitch, 0);
  espeak_SetParameter(espeakRANGE, Range, 0);
  espeak_SetParameter(espeakVOLUME, 100, 0);
  espeak_SetParameter(espeakPUNCTUATION, espeakPUNCT_NONE, 0);
  espeak_SetParameter(espeakCAPITALS, 0, 0);
  // No espeakSSML and no espeakPHONEMES: angle brackets and "[[" are text like any other.
  const QByteArray Text = Params.Text.toUtf8();
  TSynthRun Run;
  Run.Samples = &Samples;
  Run.Stop = Stop;
  // The library draws its noise from the C generator: one seed for every synthesis, so that a
  // process speaks the same sequence of inputs into the same samples.
  std::srand(1);
  const espeak_ERROR Result = espeak_Synth(Text.constData(), size_t(Text.size()) + 1, 0, POS_CHARACTER, 0,
                                           espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, &Run);
  if (Run.Stopped || (Stop && Stop->load())) {
    Samples.clear();
    Error = QStringLiteral("the speech was stopped");
    return false;
  }
  if (Result != EE_OK || Samples.empty()) {
    Samples.clear();
    Error = QStringLiteral("the offline voice made no sound");
    return false;
  }
  SampleRate = LibraryRate;
  return true;
}

bool EncodeSpeechMp3(const std::vector<int16_t>& Samples, int32_t SampleRate, const QString& FileName, QString& Error,
                     const std::atomic<bool>* Stop) {
  if (Samples.empty() || SampleRate <= 0) {
    Error = QStringLiteral("there are no samples to encode");
    return false;
  }
  size_t Delivered = 0;
  TWaveInputAdapter Wave;
  Wave.OnReadWaveData = [&](TObject*, uint8_t* Buffer, TInputWaveInfo& Info) -> int32_t {
    if (Stop && Stop->load()) return FFReadEnd;
    if (Delivered >= Samples.size()) return FFReadEnd;
    const size_t Count = std::min<size_t>(size_t(Info.FrameSize) / sizeof(int16_t), Samples.size() - Delivered);
    std::memcpy(Buffer, Samples.data() + Delivered, Count * sizeof(int16_t));
    Delivered += Count;
    return int32_t(Count * sizeof(int16_t));
  };
  TFFEncoder Encoder;
  const int32_t Task = Encoder.AddTask(QString::number(Wave.Id()),
                                       QStringLiteral("-f waveinput -ar %1 -ac 1 -sample_fmt s16").arg(SampleRate));
  TOutputOptions Out;
  Out.Options = QStringLiteral("-c:a libmp3lame -b:a %1 -ar %2 -ac 1").arg(OfflineVoiceBitRate).arg(SampleRate);
  if (Task < 0 || Encoder.SetOutput(Task, FileName, Out) < 0) {
    Error = Encoder.LastErrMsg();
    Encoder.ClearTasks();
    QFile::remove(FileName);
    return false;
  }
  QString Message;
  const bool Finished = RunEncoderToEnd(Encoder, Message);
  const bool Stopped = Stop && Stop->load();
  if (!Finished || Stopped || Delivered < Samples.size()) {
    Error = Stopped ? QStringLiteral("the speech was stopped")
                    : (Message.isEmpty() ? QStringLiteral("the encoder stopped") : Message);
    QFile::remove(FileName);
    return false;
  }
  return QFileInfo(FileName).size() > 0;
}

bool OfflineVoiceToMp3(const TOfflineVoiceParams& Params, const QString& FileName, QString& Error,
                       const std::atomic<bool>* Stop) {
  std::vector<int16_t> Samples;
  int32_t Rate = 0;
  if (!OfflineVoiceSamples(Params, Samples, Rate, Error, Stop)) return false;
  return EncodeSpeechMp3(Samples, Rate, FileName, Error, Stop);
}
