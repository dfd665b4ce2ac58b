/*
 * Records the microphone into a hidden part file beside the target and moves it into place only
 * after the take ended well. Prepare opens the capture and sets up the encoder task while paused,
 * Start lets the sound through, and Stop closes the capture so that the encoder runs out of input
 * and ends by itself. That end arrives in Terminated, which replaces the target and calls
 * OnFinished. Cancel drops the take from any state and is also the first step of Prepare.
 */
#include "Units/audio/MicrophoneRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "foundation/VlmLog.h"
#include "platform/media/AudioCapture.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"

namespace {

void LogMicrophone(const QString& Text) {
  if (AppLog) AppLog->LogW(QStringLiteral("Microphone: ") + Text);
}

}  // namespace

const QString TMicrophoneRecorder::TextNoMicrophone =
    QStringLiteral("Не удалось запустить запись с микрофона, возможно он не подключен.");
const QString TMicrophoneRecorder::TextNotWritable = QStringLiteral(
    "Запись в указанный файл недоступна. Возможно он открыт в другой программе, либо нет доступа на запись данных.");
const QString TMicrophoneRecorder::TextRecordingFailed = QStringLiteral("В процессе записи произошла ошибка");

// Reads the number before the first blank: "44100 Hz" gives 44100. Text that is empty, starts with
// a blank or has no number there gives Default.
int32_t LeadingNumber(const QString& Text, int32_t Default) {
  const qsizetype Blank = Text.indexOf(QLatin1Char(' '));
  bool Ok = false;
  const int32_t Value = (Blank < 0 ? Text : Text.left(Blank)).trimmed().toInt(&Ok);
  return Ok ? Value : Default;
}

void FillOutputOptions(const TMicRecordChoice& Choice, TOldOutputOptions& Options) {
  InitOldOutputOptions(Options);
  static const struct {
    const char* Codec;
    const char* Ext;
  } Formats[] = {{"pcm_s16le", ".wav"}, {"libmp3lame", ".mp3"}, {"flac", ".flac"}, {"aac", ".m4a"}, {"vornis", ".ogg"}};
  // A format index outside the table is held to its first or last entry.
  const auto& F = Formats[std::clamp(Choice.Format, 0, 4)];
  Options.AudioCodec = QLatin1String(F.Codec);
  Options.FileExt = QLatin1String(F.Ext);
  Options.AudioChannels = Choice.Mode == 0 ? 1 : 2;
  Options.AudioSampleRate = LeadingNumber(Choice.RateText, 44100);
  if (Choice.BitRateEnabled) {
    // The text counts thousands: "128 kbps" becomes 128000.
    Options.AudioBitrate = LeadingNumber(Choice.BitRateText, 128) * 1000;
    // The builder writes libvorbis for ".ogg"; the codec keeps its short name, so that the cap applies.
    if (Options.AudioCodec == QLatin1String("vornis")) Options.AudioBitrate = std::min(Options.AudioBitrate, 192000);
  }
  // Uncompressed sound has no free bit rate, so it is computed, over any chosen one: 2 channels *
  // 16 bits * 44100 = 1411200.
  if (Options.AudioCodec == QLatin1String("pcm_s16le"))
    Options.AudioBitrate = Options.AudioChannels * 16 * Options.AudioSampleRate;
}

TMicrophoneRecorder::TMicrophoneRecorder(std::atomic<int32_t>& PauseFlag)
    : FPauseFlag(PauseFlag),
      FCapture(std::make_unique<TAudioCapture>(PauseFlag)),
      FWave(std::make_unique<TWaveInputAdapter>()),
      FEncoder(std::make_unique<TFFEncoder>()) {
  FCapture->AttachWaveInput(*FWave);
  FEncoder->OnTerminate = [this](TObject*, const TTerminateInfo& Info) { Terminated(Info); };
  FEncoder->OnProgress = [this](TObject*, TProgressInfo* Info) {
    if (OnProgress && Info) OnProgress(Info->CurrentDuration);
  };
}

TMicrophoneRecorder::~TMicrophoneRecorder() {
  // Cleared before Cancel, so that an end reported while the encoder stops does not call into an
  // owner that is going away.
  OnFinished = nullptr;
  OnProgress = nullptr;
  Cancel();
  FCapture->DetachWaveInput();
}

TMicStart TMicrophoneRecorder::Prepare(const TOldOutputOptions& Options, const QString& FileName) {
  Cancel();
  // Paused before the capture opens, so that no sound is taken until Start clears the flag.
  FPauseFlag.exchange(1);
  QString Error;
  if (!FCapture->Open(Options.AudioSampleRate, Options.AudioChannels, Error)) {
    LogMicrophone(Error);
    return TMicStart::NoMicrophone;
  }
  const QString Input = QString::number(FWave->Id());
  // The input is described with the rate and channels the capture reports after opening, not with
  // the requested ones.
  const int32_t Task = FEncoder->AddTask(
      Input, QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(FCapture->SampleRate()).arg(FCapture->Channels()));
  if (Task < 0) {
    LogMicrophone(FEncoder->LastErrMsg());
    FCapture->Close();
    return TMicStart::NoMicrophone;
  }
  TOldOutputOptions Record = Options;
  TOutputOptions Output;
  MakeAudioOutputOptions(Record, Output);
  // A target /rec/voice.mp3 is recorded as /rec/.voice.recording.mp3. The same folder lets the
  // final rename stay within one file system.
  const QFileInfo Target(FileName);
  // Beside the file, hidden, with the file's extension (it names the container).
  const QString Part = Target.absolutePath() + QStringLiteral("/.") + Target.completeBaseName() +
                       QStringLiteral(".recording.") + Target.suffix();
  if (!Target.absoluteDir().exists() || FEncoder->SetOutput(Task, Part, Output) < 0) {
    LogMicrophone(FEncoder->LastErrMsg());
    FEncoder->RemoveTask(Task);
    FEncoder->ClearTasks();
    FCapture->Close();
    QFile::remove(Part);
    return TMicStart::NotWritable;
  }
  // The names are stored only on success; FPrepared then tells Cancel that there is a part file to
  // remove.
  FFileName = Target.absoluteFilePath();
  FPartName = Part;
  FPrepared = true;
  FFailed = false;
  FError.clear();
  return TMicStart::Ok;
}

void TMicrophoneRecorder::Start() {
  if (!FPrepared || FRunning) return;
  FRunning = true;
  FPauseFlag.exchange(0);
  FEncoder->Start(1);
}

void TMicrophoneRecorder::PauseResume() { FPauseFlag.exchange(FPauseFlag.load() == 0 ? 1 : 0); }

bool TMicrophoneRecorder::Paused() const { return FPauseFlag.load() != 0; }

bool TMicrophoneRecorder::Working() const { return FRunning; }

// Returns before the file is ready; the result comes later through OnFinished.
void TMicrophoneRecorder::Stop() {
  if (!FPrepared) return;
  if (!FRunning) {
    // Prepared but never started: nothing was taken.
    Cancel();
    return;
  }
  // The wave input answers the end once it took every block; the task then ends by itself.
  FCapture->Close();
}

void TMicrophoneRecorder::StopAndWait() {
  Stop();
  QElapsedTimer Clock;
  Clock.start();
  // The wait runs an event loop, so that the end can be delivered meanwhile. It looks every 20 ms
  // and gives up after 60 seconds.
  if (FRunning) {
    QEventLoop Loop;
    QTimer Tick;
    QObject::connect(&Tick, &QTimer::timeout, &Loop, [&] {
      if (!FRunning || Clock.elapsed() > 60000) Loop.quit();
    });
    Tick.start(20);
    Loop.exec();
  }
  if (FRunning) {
    LogMicrophone(QStringLiteral("the take did not end; dropped"));
    Cancel();
  }
}

void TMicrophoneRecorder::Cancel() {
  // Remembered before the flag is cleared: without a prepared take FPartName may be empty or name
  // an earlier one. The file is removed last, after the encoder stopped writing.
  const bool Had = FPrepared;
  FCapture->Close();
  if (FRunning) FEncoder->Stop(true);
  FEncoder->ClearTasks();
  FRunning = false;
  FPrepared = false;
  if (Had) QFile::remove(FPartName);
}

void TMicrophoneRecorder::Terminated(const TTerminateInfo& Info) {
  // A report with a task index only notes the failure; the one with a negative index, for the
  // whole run, finishes the take.
  if (Info.TaskIndex >= 0) {
    if (Info.Exception || !Info.Finished) {
      FFailed = true;
      FError = Info.ExceptionMsg;
    }
    return;
  }
  // An end that arrives after Cancel finds FRunning false and is ignored.
  if (!FRunning) return;
  FCapture->Close();
  FEncoder->Stop(true);
  FEncoder->ClearTasks();
  FRunning = false;
  FPrepared = false;
  bool Ok = !FFailed && Info.Finished && QFileInfo::exists(FPartName);
  QString Error = FError;
  if (Ok) {
    // QFile::rename does not overwrite, so the old file has to go first, and only once the take is
    // known to be good.
    if (QFileInfo::exists(FFileName) && !QFile::remove(FFileName)) {
      Ok = false;
      Error = QStringLiteral("cannot replace ") + FFileName;
    } else if (!QFile::rename(FPartName, FFileName)) {
      Ok = false;
      Error = QStringLiteral("cannot move the take to ") + FFileName;
    }
  }
  if (!Ok) {
    QFile::remove(FPartName);
    if (Error.isEmpty()) Error = QStringLiteral("the take ended without a file");
    LogMicrophone(Error);
  }
  // Called last, with the flags and tasks already reset, so that the handler finds the recorder
  // idle.
  if (OnFinished) OnFinished(Ok, Error);
}
