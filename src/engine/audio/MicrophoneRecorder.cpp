/*
 * Carries one microphone recording from device to finished file, and turns the recording window's
 * combo boxes into encoder options and a stored line of text. Prepare opens the capture paused and
 * sets up an encoder task, WaitForSound can hold the take back until a block carries sound, Start
 * lets samples through, and Stop closes the capture so that the encoder runs out of input. Blocks
 * are counted in atomics on the capture's thread, and a queued call brings the first sound over to
 * the timer's thread. Terminated settles the result of a run; Cancel drops it.
 */
#include "engine/audio/MicrophoneRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "foundation/AppLog.h"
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
const QString TMicrophoneRecorder::TextMicrophoneSendsNothing =
    QStringLiteral("Микрофон недоступен: от него не приходит звук. Проверьте, что микрофон подключён и звуковая "
                   "служба компьютера работает. Запись не сделана.");
const QString TMicrophoneRecorder::TextNothingHeard =
    QStringLiteral("Микрофон ничего не слышит: он передаёт одну тишину. Проверьте, что микрофон включён и его звук "
                   "не выключен. Запись не сделана.");
const QString TMicrophoneRecorder::TextNotWritable = QStringLiteral(
    "Запись в указанный файл недоступна. Возможно он открыт в другой программе, либо нет доступа на запись данных.");
const QString TMicrophoneRecorder::TextRecordingFailed = QStringLiteral("В процессе записи произошла ошибка");

void MakeRecordChoiceBoxes(QWidget* Parent, int32_t Formats, QComboBox*& Codec, QComboBox*& Mode, QComboBox*& Sample,
                           QComboBox*& Bitrate) {
  const auto Make = [Parent](const char* Name, const QStringList& Items) {
    auto* C = new QComboBox(Parent);
    C->setObjectName(QString::fromLatin1(Name));
    C->addItems(Items);
    return C;
  };
  // The order is a contract: the index in this list is what gets stored and what picks the row of
  // Formats in FillOutputOptions.
  const QStringList All{QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("FLAC"), QStringLiteral("AAC"),
                        QStringLiteral("OGG")};
  // The clamp keeps at least WAV in the list: Formats 0 gives one item, 2 gives WAV and MP3, 9
  // gives all five.
  Codec = Make("ComboBoxCodec", All.mid(0, std::clamp<qsizetype>(Formats, 1, All.size())));
  Mode = Make("ComboBoxMode", {QStringLiteral("Моно"), QStringLiteral("Стерео")});
  Sample = Make("ComboBoxSample", {QStringLiteral("48000 Гц"), QStringLiteral("44100 Гц"), QStringLiteral("32000 Гц"),
                                   QStringLiteral("22050 Гц")});
  QStringList Rates;
  for (int Rate : {48, 64, 96, 128, 160, 192, 256, 320}) Rates << QStringLiteral("%1 Кбит").arg(Rate);
  Bitrate = Make("ComboBoxBitrate", Rates);
}

void ReadRecordChoices(const QString& Text, QComboBox* Codec, QComboBox* Mode, QComboBox* Sample, QComboBox* Bitrate,
                       bool& Shown) {
  const QStringList Items = Text.split(QLatin1Char(','));
  if (Items.size() <= 4) return;
  QComboBox* Boxes[] = {Codec, Mode, Sample, Bitrate};
  for (int I = 0; I < 4; ++I) {
    bool Ok = false;
    const int V = Items[I].trimmed().toInt(&Ok);
    // With "1,0,2,9,-1" the boxes become MP3, mono and 32000; 9 is beyond the eight bit rates, so
    // that box stays as it was, and Shown becomes true.
    if (Ok && V >= 0 && V < Boxes[I]->count()) Boxes[I]->setCurrentIndex(V);
  }
  const QString ShownText = Items[4].trimmed();
  if (ShownText == QLatin1String("-1") || ShownText == QLatin1String("0")) Shown = ShownText == QLatin1String("-1");
}

QString RecordChoicesText(QComboBox* Codec, QComboBox* Mode, QComboBox* Sample, QComboBox* Bitrate, bool Shown) {
  // The field order must match Boxes in ReadRecordChoices. A box without a selection is written as
  // -1, which the reader ignores.
  return QStringLiteral("%1,%2,%3,%4,%5")
      .arg(Codec->currentIndex())
      .arg(Mode->currentIndex())
      .arg(Sample->currentIndex())
      .arg(Bitrate->currentIndex())
      .arg(Shown ? -1 : 0);
}

int32_t LeadingNumber(const QString& Text, int32_t Default) {
  const qsizetype Blank = Text.indexOf(QLatin1Char(' '));
  bool Ok = false;
  // "44100 Гц" is cut at index 5 and gives 44100. A text that begins with a blank is cut to
  // nothing and gives Default.
  const int32_t Value = (Blank < 0 ? Text : Text.left(Blank)).trimmed().toInt(&Ok);
  return Ok ? Value : Default;
}

void FillOutputOptions(const TMicRecordChoice& Choice, TOldOutputOptions& Options) {
  InitOldOutputOptions(Options);
  static const struct {
    const char* Codec;
    const char* Ext;
  } Formats[] = {{"pcm_s16le", ".wav"}, {"libmp3lame", ".mp3"}, {"flac", ".flac"}, {"aac", ".m4a"}, {"vornis", ".ogg"}};
  const auto& F = Formats[std::clamp(Choice.Format, 0, 4)];
  Options.AudioCodec = QLatin1String(F.Codec);
  Options.FileExt = QLatin1String(F.Ext);
  Options.AudioChannels = Choice.Mode == 0 ? 1 : 2;
  Options.AudioSampleRate = LeadingNumber(Choice.RateText, 44100);
  // "256 Кбит" becomes 256000 bits per second. With the bit rate disabled the initialiser's value
  // stays.
  if (Choice.BitRateEnabled) {
    Options.AudioBitrate = LeadingNumber(Choice.BitRateText, 128) * 1000;
    // The builder writes libvorbis for ".ogg"; the codec keeps its short name, so that the cap applies.
    if (Options.AudioCodec == QLatin1String("vornis")) Options.AudioBitrate = std::min(Options.AudioBitrate, 192000);
  }
  // PCM has no bit rate to choose, so it is computed last and replaces whatever was set above:
  // stereo at 44100 gives 2 * 16 * 44100 = 1411200.
  if (Options.AudioCodec == QLatin1String("pcm_s16le"))
    Options.AudioBitrate = Options.AudioChannels * 16 * Options.AudioSampleRate;
}

TMicrophoneRecorder::TMicrophoneRecorder(std::atomic<int32_t>& PauseFlag)
    : FPauseFlag(PauseFlag),
      FCapture(std::make_unique<TAudioCapture>(PauseFlag)),
      FWave(std::make_unique<TWaveInputAdapter>()),
      FEncoder(std::make_unique<TFFEncoder>()) {
  FCapture->AttachWaveInput(*FWave);
  // Runs on the capture's thread, so whatever OnLevels does must be fit for that thread.
  FCapture->OnBlock = [this](int32_t Left, int32_t Right, uint64_t Generation) {
    if (OnLevels) OnLevels(Left, Right, Generation);
    NoteBlock(Left, Right);
  };
  FWaitTimer = std::make_unique<QTimer>();
  FWaitTimer->setSingleShot(true);
  QObject::connect(FWaitTimer.get(), &QTimer::timeout, [this] {
    // The reason is read before Cancel, and OnSilent is called last, when the recorder is already
    // idle again.
    if (!FWaiting) return;
    const QString Why = SilentTakeText(Heard());
    LogMicrophone(Heard() == TMicHeard::Nothing ? QStringLiteral("the microphone sent no samples; no take")
                                                : QStringLiteral("the microphone sent only silence; no take"));
    Cancel();
    if (OnSilent) OnSilent(Why);
  });
  FEncoder->OnTerminate = [this](TObject*, const TTerminateInfo& Info) { Terminated(Info); };
  FEncoder->OnProgress = [this](TObject*, TProgressInfo* Info) {
    if (OnProgress && Info) OnProgress(Info->CurrentDuration);
  };
}

TMicrophoneRecorder::~TMicrophoneRecorder() {
  // The callbacks go first, so that ending a running take cannot call into an owner that is being
  // destroyed. The wave input is detached explicitly because, by member order, FWave is destroyed
  // before FCapture.
  OnFinished = nullptr;
  OnProgress = nullptr;
  Cancel();
  FCapture->DetachWaveInput();
}

TMicStart TMicrophoneRecorder::Prepare(const TOldOutputOptions& Options, const QString& FileName) {
  // An earlier take is dropped first, with its partial file, since its names and counters are
  // about to be reused. The flag is raised before the device opens, so blocks are heard for the
  // level and the sound check but not recorded until Start.
  Cancel();
  FPauseFlag.exchange(1);
  // The capture is closed: nothing counts these while they are set.
  FTake.fetch_add(1);
  FBlocks = 0;
  FSound = false;
  QString Error;
  if (!FCapture->Open(Options.AudioSampleRate, Options.AudioChannels, Error)) {
    LogMicrophone(Error);
    return TMicStart::NoMicrophone;
  }
  // The encoder finds the wave input by its id, passed as the input name. The rate and channels
  // come from the opened capture rather than from Options, so the task describes the samples as
  // they are delivered.
  const QString Input = QString::number(FWave->Id());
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
  // For "/music/take.mp3" the partial file is "/music/.take.recording.mp3". Being in the same
  // folder, it can later be renamed into place.
  const QFileInfo Target(FileName);
  // Beside the file, hidden, with the file's extension (it names the container).
  const QString Part = Target.absolutePath() + QStringLiteral("/.") + Target.completeBaseName() +
                       QStringLiteral(".recording.") + Target.suffix();
  // FPrepared is still false here, so Cancel would not remove this partial file; the failure path
  // has to undo the task, the capture and the file itself.
  if (!Target.absoluteDir().exists() || FEncoder->SetOutput(Task, Part, Output) < 0) {
    LogMicrophone(FEncoder->LastErrMsg());
    FEncoder->RemoveTask(Task);
    FEncoder->ClearTasks();
    FCapture->Close();
    QFile::remove(Part);
    return TMicStart::NotWritable;
  }
  FFileName = Target.absoluteFilePath();
  FPartName = Part;
  FPrepared = true;
  FFailed = false;
  FError.clear();
  return TMicStart::Ok;
}

void TMicrophoneRecorder::Start() {
  if (!FPrepared || FRunning) return;
  // The wait ends first, or its timer could cancel a take that is already running. FRunning is set
  // before the encoder starts because Terminated ignores the end of a run while it is false.
  EndWait();
  FRunning = true;
  FPauseFlag.exchange(0);
  FEncoder->Start(1);
}

void TMicrophoneRecorder::NoteBlock(int32_t Left, int32_t Right) {
  FBlocks.fetch_add(1);
  // The exchange lets only the first block with a peak above zero post the call. Peaks (0,0),
  // (0,3), (5,5) count three blocks and post once, at the second. The take number travels along so
  // that SoundCame can turn away a call left over from an earlier take.
  if ((Left > 0 || Right > 0) && !FSound.exchange(true)) {
    const uint64_t Take = FTake.load();
    QMetaObject::invokeMethod(FWaitTimer.get(), [this, Take] { SoundCame(Take); }, Qt::QueuedConnection);
  }
}

TMicHeard TMicrophoneRecorder::Heard() const {
  // Sound is tested first; without it, the block count separates a device that sends zeros from
  // one that sends nothing.
  return FSound.load() ? TMicHeard::Sound : FBlocks.load() == 0 ? TMicHeard::Nothing : TMicHeard::Silence;
}

QString TMicrophoneRecorder::SilentTakeText(TMicHeard Heard) {
  switch (Heard) {
    case TMicHeard::Nothing:
      return TextMicrophoneSendsNothing;
    case TMicHeard::Silence:
      return TextNothingHeard;
    case TMicHeard::Sound:
      break;
  }
  return QString();
}

void TMicrophoneRecorder::WaitForSound(int32_t WaitMs) {
  if (!FPrepared || FRunning) return;
  FWaiting = true;
  FWaitTimer->start(std::max(WaitMs, 0));
  // Sound may have come before the wait began, and the call posted by NoteBlock was then ignored
  // because FWaiting was false. Posting again covers that case; if both calls are still queued,
  // the first ends the wait and the second does nothing.
  if (FSound.load()) {
    const uint64_t Take = FTake.load();
    QMetaObject::invokeMethod(FWaitTimer.get(), [this, Take] { SoundCame(Take); }, Qt::QueuedConnection);
  }
}

void TMicrophoneRecorder::SoundCame(uint64_t Take) {
  if (!FWaiting || Take != FTake.load() || !FPrepared) return;
  EndWait();
  if (OnSound) OnSound();
}

void TMicrophoneRecorder::EndWait() {
  FWaiting = false;
  FWaitTimer->stop();
}

// Any non-zero flag counts as paused and turns into 0.
void TMicrophoneRecorder::PauseResume() { FPauseFlag.exchange(FPauseFlag.load() == 0 ? 1 : 0); }

bool TMicrophoneRecorder::Paused() const { return FPauseFlag.load() != 0; }

bool TMicrophoneRecorder::Working() const { return FRunning; }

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
  // Stop has already cancelled a take that was never started, so there is nothing to wait for
  // then. Otherwise the local loop delivers the encoder's events, and a 20 ms tick checks whether
  // Terminated has cleared FRunning.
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
  EndWait();
  // Remembered because FPrepared is cleared before the file is removed, and without a prepared
  // take FPartName may be empty or belong to an older one. The file goes last, after the encoder
  // has stopped writing it.
  const bool Had = FPrepared;
  FCapture->Close();
  if (FRunning) FEncoder->Stop(true);
  FEncoder->ClearTasks();
  // A notice of the run's end that is delivered later finds this false and returns early in
  // Terminated, so OnFinished stays silent.
  FRunning = false;
  FPrepared = false;
  if (Had) QFile::remove(FPartName);
}

void TMicrophoneRecorder::Terminated(const TTerminateInfo& Info) {
  // A notice with a task index only records that task's failure. The one with a negative index
  // ends the whole run and decides the result below.
  if (Info.TaskIndex >= 0) {
    if (Info.Exception || !Info.Finished) {
      FFailed = true;
      FError = Info.ExceptionMsg;
    }
    return;
  }
  if (!FRunning) return;
  FCapture->Close();
  FEncoder->Stop(true);
  FEncoder->ClearTasks();
  FRunning = false;
  FPrepared = false;
  bool Ok = !FFailed && Info.Finished && QFileInfo::exists(FPartName);
  QString Error = FError;
  if (Ok) {
    // QFile::rename does not overwrite, so an existing target has to be removed before the take
    // can move onto its name.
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
  // Called last, with both state flags cleared, so the owner can prepare the next take from inside
  // the callback.
  if (OnFinished) OnFinished(Ok, Error);
}
