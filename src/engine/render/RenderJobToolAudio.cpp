// The sound of the tools' renders and of the replace-audio mode, up to the join: the music cut of
// every source's audio list, and the per-source preparations (StartAudioCreate, StartAudioVCCreate,
// StartAudioCreateOriginal) that write one file of each source's sound into the work folder.
//
// Every step that the encoders or the file system refuse keeps its log line and ends the job
// (FailJob): no refusal leaves the job waiting.
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>

#include "engine/export/Codecs.h"
#include "engine/media/OldBackend.h"
#include "engine/render/PlaylistMixer.h"
#include "engine/render/RenderJob.h"
#include "foundation/Localization.h"
#include "foundation/Utils.h"
#include "platform/base/Format.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"

namespace {

// The name of a cut music file: the file's name without its folder; a name of more than 99
// characters loses every occurrence of its extension, keeps its first 99 characters and gets "~"
// and the extension.
QString CutMusicName(const QString& FileName) {
  QString Name = QFileInfo(FileName).fileName();
  if (Name.size() <= 99) return Name;
  const QString Suffix = QFileInfo(Name).suffix();
  const QString Ext = Suffix.isEmpty() ? QString() : QStringLiteral(".") + Suffix;
  if (!Ext.isEmpty()) Name.remove(Ext);
  return Name.left(99) + QLatin1Char('~') + Ext;
}

// A cut file of entry j of source i (or of the project's list after N sources): the two numbers
// apart, so that entry 1 of source 11 and entry 11 of source 1 never share a name.
QString CutFileName(const QString& Folder, int32_t j, int32_t i, const QString& FileName, const QString& Ext) {
  return Folder + QString::number(j) + QLatin1Char('_') + QString::number(i) + QLatin1Char('_') +
         CutMusicName(FileName) + Ext;
}

// "Time of a frame found" for a probe: the frame's time, -1 when none came.
int64_t ProbeFrameTime(TDecoderCustom& D, int32_t Stream) {
  if (!D.Decode(Stream)) return -1;
  const int64_t T = D.FrameInfo().PTS;
  return T == AV_NOPTS_VALUE ? -1 : T;
}

// The piece [Start, Start + Length) of the file open in D. MoveStart: a start that is not 0 is sought
// (any frame), and the time of the frame there becomes the start. Length -1 becomes the rest of the
// first video stream. CheckEnd: the frame at the nominal end is looked at: with none there (the
// piece runs past the file) the length is cut to the stream, or, with nothing left, the file's; a
// frame in the piece's last second ends the piece there.
void ProbePiece(TDecoderCustom& D, bool MoveStart, bool CheckEnd, int64_t& Start, int64_t& Length) {
  const int32_t Stream = D.FirstVideoStreamIndex();
  if (MoveStart && Start != 0) D.Seek(Start, {sfAny});
  const int64_t First = ProbeFrameTime(D, Stream);
  if (MoveStart && First >= 0) Start = First;
  const int64_t Duration = D.VideoStreamInfo(Stream).DurationScaled;
  if (Length == -1) {
    Length = Duration - Start;
    return;
  }
  if (!CheckEnd) return;
  // A seek past the stream's end finds its last picture, which is no picture there.
  const bool Past = Duration > 0 && Start + Length > Duration;
  const int64_t End = !Past && D.Seek(Start + Length, {sfAny}) ? ProbeFrameTime(D, Stream) : -1;
  if (End < 1) {
    if (Duration - Start < Length) Length = Duration - Start;
    if (Length < 1) Length = D.FileStreamInfo().Duration;
  } else if (End > Start + Length - 1000000) {
    Length = End - Start;
  }
}

}  // namespace

// ---- Small routines ----

void TfrmMain::RefuseStep(const QString& Line, const QString& Error) {
  AddToLog(QString());
  AddToLog(Line + Error);
  AddToLog(QString());
  FailJob(Error.isEmpty() ? Line.trimmed() : Error);
}

bool TfrmMain::EnsureWorkFolder() {
  if (!EditPath.isEmpty() && (QDir(EditPath).exists() || QDir().mkpath(EditPath))) return true;
  AddToLog(TxtConvertCannotCreateWorkFolder);
  FailJob(TxtConvertCannotCreateWorkFolder, TxtConvertCannotCreateWorkFolder, MB_ICONINFORMATION);
  return false;
}

QString TfrmMain::JobAudioCodec(TOldOutputOptions& O, const QString& Codec, bool TwoChannels) const {
  O.AudioSampleRate = ConvertOO.AudioSampleRate;
  // The sound keeps its level: no volume filter to set up and run.
  O.AudioVolume = -1;
  if (ConvertOO.AudioChannels <= 2) {
    O.AudioCodec = Codec;
    O.AudioBitrate = 320000;
    if (TwoChannels) O.AudioChannels = 2;
    return Codec == QLatin1String("flac") ? QStringLiteral(".flac") : QStringLiteral(".mp3");
  }
  O.AudioCodec = ConvertOO.AudioCodec;
  O.AudioBitrate = ConvertOO.AudioBitrate;
  const QString Ext = GetAudioCodecFileExt(ConvertOO.AudioCodec);
  return Ext.isEmpty() ? CodecToFileExt(ConvertOO.AudioCodec, ConvertOO.VideoCodec) : Ext;
}

bool TfrmMain::EncoderReady(TFFEncoder& Encoder, bool Wait) {
  if (!TFFEncoder::AVLibLoaded() && !TFFEncoder::LoadAVLib(AppPath + QStringLiteral("LibAV2"))) {
    RefuseStep(QString(), Encoder.LastErrMsg());
    return false;
  }
  Encoder.Stop(Wait);
  if (Encoder.TasksCount() > 0) Encoder.ClearTasks();
  return true;
}

bool TfrmMain::SetAudioOutput(TFFEncoder& Encoder, int32_t Task, TOldOutputOptions& O, const QString& Extra) {
  TOutputOptions Out;
  MakeAudioOutputOptions(O, Out);
  if (!Extra.isEmpty()) AppendOutputOption(Extra, Out);
  AddToLog(O.FileName);
  AddTempFile(O.FileName);
  if (Encoder.SetOutput(Task, O.FileName, Out) >= 0) return true;
  const QString Error = Encoder.LastErrMsg();
  Encoder.RemoveTask(Task);
  RefuseStep(QStringLiteral("***Cannot do convert, error: "), Error);
  return false;
}

bool TfrmMain::CutPiece(const QString& File, int64_t Start, int64_t Length, TOldOutputOptions& O) {
  const int32_t Task = FConverter->AddTask(File);
  if (Task < 0) {
    RefuseStep(QStringLiteral("FConverter.AddTask error: "), FConverter->LastErrMsg());
    return false;
  }
  O.DisableVideo = true;
  O.TimeStart = Start;
  O.TimeLength = Length;
  if (!SetAudioOutput(*FConverter, Task, O)) return false;
  AddToLog(QString());
  return true;
}

int64_t TfrmMain::SilenceLength() {
  const int64_t Length = GetDurration(SilenceFile, -1);
  // Without it no source could be filled: nothing starts.
  if (Length <= 0) FailJob(Format(TxtConvertFileNotFoundNamed, {SilenceFile}));
  return Length;
}

int64_t TfrmMain::JoinedLength() const {
  int64_t Length = 0;
  for (size_t i = 0; i < VideoList.size(); ++i) {
    const TVideo& V = *VideoList[i];
    Length += V.TimeLength - 10000;
    if (i + 1 < VideoList.size()) Length -= std::max(0, V.Transition.Duration);
  }
  return Length;
}

bool TfrmMain::SourcesBringSound() const {
  for (const auto& V : VideoList)
    if (V && (V->Audio.Mode != TRenderAudioMode::tmMixing || !V->Audio.AudioFiles.empty())) return true;
  return false;
}

// ---- The music cut ----

void TfrmMain::CreateAudioVC() {
  SetGauge(&IRenderDialog::SetGaugePrepareFiles, 100);
  SetGauge(&IRenderDialog::SetGaugeAudio, 1);
  if (CheckBoxRandomEffects)
    for (const auto& V : VideoList)
      if (V) V->Transition.Index = QRandomGenerator::global()->bounded(1, 240);
  if (!SourcesBringSound()) {
    StartAudioCreate();
    return;
  }
  CutSourcesMusic();
}

void TfrmMain::StartChromakey() {
  SetGauge(&IRenderDialog::SetGaugePrepareFiles, 100);
  SetGauge(&IRenderDialog::SetGaugeAudio, 1);
  if (!SourcesBringSound()) {
    StartAudioCreate();
    return;
  }
  CutSourcesMusic();
}

void TfrmMain::StartReplaceAudioCreate() {
  bool Replaces = !FJob.AudioFiles.empty();
  for (const auto& V : VideoList)
    if (V && V->Audio.Mode != TRenderAudioMode::tmMixing) Replaces = true;
  if (!Replaces) {
    StartAudioCreate();
    return;
  }
  // The join timer's step then prepares each source's own sound (StartAudioCreateOriginal).
  TimerJoinTag = 1;
  FConverterOld->SetOnTerminate(TerminateHandler(&TfrmMain::JoinTerminate));
  CutSourcesMusic();
}

void TfrmMain::CutSourcesMusic() {
  try {
    FTimeline.Mark(rtSoundBegun);
    AddToLog(QStringLiteral("Обрезаем аудио"));
    FConverter->OnTerminate = TerminateHandler(&TfrmMain::JoinTerminate);
    if (!EnsureWorkFolder()) return;
    if (!EncoderReady(*FConverter, false)) return;
    for (int32_t i = 0; i < static_cast<int32_t>(VideoList.size()); ++i) {
      std::vector<TRenderAudioFile>& Files = VideoList[size_t(i)]->Audio.AudioFiles;
      for (int32_t j = 0; j < static_cast<int32_t>(Files.size()); ++j) {
        TRenderAudioFile& A = Files[size_t(j)];
        // A piece without length cuts nothing: the source's sound is silence there.
        if (A.TimeLength <= 0) {
          A.EndFile.clear();
          continue;
        }
        // FLAC at the music's own rate and channels.
        TOldOutputOptions O;
        InitOldOutputOptions(O);
        O.AudioCodec = QStringLiteral("flac");
        AddToLog(QStringLiteral("Task #") + QString::number(i));
        A.EndFile = CutFileName(EditPath, j, i, A.FileName, QStringLiteral(".flac"));
        O.FileName = A.EndFile;
        if (!CutPiece(A.FileName, A.TimeStart, A.TimeLength, O)) return;
      }
    }
    AddToLog(QString());
    AddToLog(QStringLiteral("***Can do convert."));
    AddToLog(QString());
    FConverterFinished = false;
    FConverterFinishedOld = true;
    if (StopConvert) return;
    if (FConverter->TasksCount() <= 0) {
      // Nothing to cut: the next step at once.
      FConverterFinished = true;
      PostHandOver(&TfrmMain::TimerJoinTimer, true);
      return;
    }
    FConverter->Start(GetProcessorCount());
  } catch (const std::exception& E) {
    AddToLog(QStringLiteral("CutSourcesMusic Exception"));
    FailJob(ExceptionMessage(E));
  }
}

// ---- The sources' sound ----

void TfrmMain::StartAudioCreate() { PrepareSourcesSound(TSoundPreparation::spSources); }
void TfrmMain::StartAudioVCCreate() { PrepareSourcesSound(TSoundPreparation::spTool); }
void TfrmMain::StartAudioCreateOriginal() { PrepareSourcesSound(TSoundPreparation::spOriginal); }

void TfrmMain::ProbeSourceTimes(TSoundPreparation Kind, TVideo& V) {
  const bool Chromakey = FJob.Mode == TRenderMode::rmChromakey && Kind != TSoundPreparation::spOriginal;
  const double Speed = MixerSaneSpeed(V.FSpeedVideo);
  AddToLog(QStringLiteral("Загружаем файл"));
  if (V.isDVD) {
    // A DVD title: the older back-end's decoder, on the output's times as they stand.
    if (!FFDecoder1Old) FFDecoder1Old = CreateOldDecoder();
    if (!FFDecoder1Old || !FFDecoder1Old->LoadFile(V.FileName)) {
      AddToLog(QStringLiteral("Ошибка открытия файла ") + V.FileName);
      return;
    }
    AddToLog(QStringLiteral("Вычисляем стартовую позицию"));
    const bool Piece = Kind != TSoundPreparation::spTool || !Chromakey;
    ProbePiece(*FFDecoder1Old, Piece, Piece, V.TimeStart, V.TimeLength);
    FFDecoder1Old->CloseFile();
    return;
  }
  FFDecoder1->CloseFile();
  const bool Opened = FFDecoder1->LoadFile(V.FileName);
  if (!Opened) AddToLog(QStringLiteral("Ошибка открытия файла ") + V.FileName);
  TDecoderNew D(FFDecoder1.get());
  struct TDetach {
    TDecoderNew& D;
    ~TDetach() { D.DetachDecoder(); }
  } Detach{D};
  AddToLog(QStringLiteral("Вычисляем стартовую позицию"));
  switch (Kind) {
    case TSoundPreparation::spSources:
      // The source's piece as the job gives it, on the output's time line.
      if (Opened) ProbePiece(D, false, false, V.OrigTimeStart, V.OrigTimeLength);
      if (Chromakey) {
        V.TimeStart = V.OrigTimeStart;
        V.TimeLength = V.OrigTimeLength + V.OrigTimeStart + 2000000;
      } else {
        V.TimeStart = Round(double(V.OrigTimeStart) / Speed);
        V.TimeLength = Round(double(V.OrigTimeLength) / Speed);
      }
      break;
    case TSoundPreparation::spTool:
      AddToLog(QStringLiteral("Вычисляем конечную позицию"));
      if (Opened) ProbePiece(D, !Chromakey, !Chromakey, V.TimeStart, V.TimeLength);
      break;
    case TSoundPreparation::spOriginal:
      AddToLog(QStringLiteral("Вычисляем конечную позицию"));
      if (Opened) ProbePiece(D, true, true, V.OrigTimeStart, V.OrigTimeLength);
      V.TimeStart = Round(double(V.OrigTimeStart) / Speed);
      V.TimeLength = Round(double(V.OrigTimeLength) / Speed);
      break;
  }
  // A source without sound takes silence.
  if (Opened && FFDecoder1->AudioStreamCount() < 1 && V.Audio.Mode != TRenderAudioMode::tmReplace)
    V.Audio.Mode = TRenderAudioMode::tmReplace;
  FFDecoder1->CloseFile();
}

void TfrmMain::PrepareSourcesSound(TSoundPreparation Kind) {
  const QString Name = Kind == TSoundPreparation::spSources ? QStringLiteral("StartAudioCreate")
                       : Kind == TSoundPreparation::spTool  ? QStringLiteral("StartAudioVCCreate")
                                                            : QStringLiteral("StartAudioCreateOriginal");
  const bool Chromakey = FJob.Mode == TRenderMode::rmChromakey && Kind != TSoundPreparation::spOriginal;
  try {
    FTimeline.Mark(rtSoundBegun);
    AddToLog(Name + QStringLiteral(" Bgn"));
    AddToLog(QStringLiteral("Склеиваем аудио."));
    if (!EnsureWorkFolder()) return;
    ProgressBarAudio = {};
    ProgressBarVideo = {};
    ProgressVideo = 0;
    ProgressAudio = 0;
    FAddAudio = true;
    if (!EncoderReady(*FConverter, true)) return;
    FConverterOld->Stop(true);
    FConverterOld->ClearTasks();
    FConverterFinished = false;
    FConverterFinishedOld = false;
    FFadePositions.clear();
    FReadSizeDecoder.clear();
    ConvertDurration = 0;
    const int64_t Silence = SilenceLength();
    if (Silence <= 0) return;
    const int32_t Count = static_cast<int32_t>(VideoList.size());
    int64_t R = 0;  // the output time at the end of the sources so far
    for (int32_t i = 0; i < Count; ++i) {
      TVideo& V = *VideoList[size_t(i)];
      const bool Last = i == Count - 1;
      const bool Old = V.isDVD;
      ProbeSourceTimes(Kind, V);
      AddToLog(QStringLiteral("Загружаем лист аудио"));

      // ---- The inputs: the cut music, or silence, or the source's own sound ----
      int32_t Task = -1;
      int64_t S = 0;  // the inputs' length
      const auto LastError = [&] { return Old ? FConverterOld->LastErrMsg() : FConverter->LastErrMsg(); };
      const auto Add = [&](const QString& File, TOldInputOptions* Record) {
        if (Task < 0) {
          if (Old) {
            TOldInputOptions Fresh;
            InitOldInputOptions(Fresh);
            Fresh.FileName = File;
            Task = FConverterOld->AddTask(File, Record ? Record : &Fresh);
          } else {
            Task = FConverter->AddTask(File);
          }
          return Task >= 0;
        }
        if (Old) {
          TOldInputOptions Fresh;
          InitOldInputOptions(Fresh);
          Fresh.FileName = File;
          return FConverterOld->AddInputFile(Task, File, &Fresh);
        }
        return FConverter->AddInput(Task, File);
      };
      const bool OwnSound = Kind == TSoundPreparation::spTool
                                ? V.Audio.Mode == TRenderAudioMode::tmMixing && V.Audio.AudioFiles.empty()
                                : V.Audio.Mode == TRenderAudioMode::tmMixing;
      QString Stream;  // "-map 0:N" for a chosen sound stream that is not the default one
      int64_t OutputStart = AV_NOPTS_VALUE;
      if (OwnSound) {
        if (V.ActiveAudioStreamIndex != -1 && V.ActiveAudioStreamIndex != V.DefaultAudioStreamIndex)
          Stream = QString::asprintf("-map 0:%d", V.ActiveAudioStreamIndex);
        S += GetDurration(V.FileName, V.ActiveAudioStreamIndex);
        AddToLog(QStringLiteral("AddTask2 ") + V.FileName);
        TOldInputOptions Record;
        InitOldInputOptions(Record);
        Record.FileName = V.FileName;
        Record.ExtOptions = Stream;
        if (!Add(V.FileName, &Record)) {
          RefuseStep(QStringLiteral("FConverter.AddTask error: "), LastError());
          return;
        }
        if (!Chromakey) OutputStart = Kind == TSoundPreparation::spTool ? V.TimeStart : V.OrigTimeStart;
      } else {
        for (const TRenderAudioFile& A : V.Audio.AudioFiles) {
          if (A.EndFile.isEmpty()) continue;
          S += GetDurration(A.EndFile, -1);
          if (!QFileInfo::exists(A.EndFile)) {
            const QString Message = TxtMessageCannotProcessAudioFile + QLatin1Char(' ') + QLatin1Char('"') +
                                    QFileInfo(A.FileName).fileName() + QLatin1Char('"') + QStringLiteral("\r\n") +
                                    TxtMessageConversionWillStop;
            AddToLog(Message);
            FailJob(Message, Message, MB_ICONINFORMATION);
            if (Dialog) Dialog->CloseWithoutQuery();
            return;
          }
          AddToLog((Task < 0 ? QStringLiteral("AddTask1 ") : QStringLiteral("AddInputFile1 ")) + A.EndFile);
          if (!Add(A.EndFile, nullptr)) {
            RefuseStep(QStringLiteral("FConverter.AddTask error: "), LastError());
            return;
          }
        }
        if (Task < 0) {
          // Nothing of the list to play: silence.
          S += Silence;
          AddToLog(QStringLiteral("AddTask1_SilenceFile ") + SilenceFile);
          if (!Add(SilenceFile, nullptr)) {
            RefuseStep(QStringLiteral("FConverter.AddTask error: "), LastError());
            return;
          }
        }
      }

      // ---- The transition into the next source: at most half of the shorter one ----
      int32_t& D = V.Transition.Duration;
      if (Last) {
        D = static_cast<int32_t>(std::min<int64_t>(D, V.TimeLength / 2));
      } else {
        const TVideo& Next = *VideoList[size_t(i + 1)];
        if (Kind == TSoundPreparation::spTool)
          D = static_cast<int32_t>(std::min<int64_t>(D, std::min(V.TimeLength, Next.TimeLength) / 2));
        else if (V.TimeLength < Next.TimeLength)
          D = static_cast<int32_t>(std::min<int64_t>(D, V.TimeLength / 2));
        else if (!Next.FVirtual)
          D = static_cast<int32_t>(std::min<int64_t>(D, Next.TimeLength / 2));
      }
      D = std::max(0, D);

      // ---- Silence to the source's length and 2 s ----
      while (S > 0 && S < V.TimeLength + 2000000) {
        S += Silence;
        AddToLog(QStringLiteral("AddInputFile2 ") + SilenceFile);
        if (!Add(SilenceFile, nullptr)) {
          RefuseStep(QStringLiteral("FConverter.AddTask error: "), LastError());
          return;
        }
      }
      // The chroma-key tool's sound runs from the clip's beginning to 2 s past its end.
      if (Chromakey && Kind == TSoundPreparation::spTool) V.TimeLength = V.OrigTimeLength + V.OrigTimeStart + 2000000;

      // ---- The source on the joined time line ----
      if (Kind == TSoundPreparation::spSources) {
        R += V.TimeLength + (Chromakey ? 2000000 : 0);
        if (!Last) {
          FFadePositions.push_back(TFade{R - D, R});
          R -= D;
        } else {
          const int64_t End = V.FVirtual ? R + V.FileDuration + 1000000 : R + 2000000;
          FFadePositions.push_back(TFade{End, End});
        }
      } else {
        R += V.TimeLength;
        if (!Last) {
          FFadePositions.push_back(TFade{R - D, R});
          R -= D;
        }
      }
      FReadSizeDecoder.push_back(V.TimeLength);

      // ---- The output ----
      TOldOutputOptions O;
      InitOldOutputOptions(O);
      O.DisableVideo = true;
      O.Join = Kind != TSoundPreparation::spTool;
      // MP3 of the new back-end's files, FLAC of the older one's; the tools' files keep the channels
      // of their inputs.
      const QString Ext = JobAudioCodec(O, Old ? QStringLiteral("flac") : QStringLiteral("mp3"),
                                        Kind != TSoundPreparation::spTool);
      switch (Kind) {
        case TSoundPreparation::spSources:
          O.TimeLength = Chromakey ? V.OrigTimeLength + V.OrigTimeStart
                                   : (V.Audio.AudioFiles.empty() ? V.OrigTimeLength : V.TimeLength) + 2000000;
          break;
        case TSoundPreparation::spTool:
          O.TimeLength = Chromakey ? V.OrigTimeLength + V.OrigTimeStart + 2000000 : V.TimeLength + 2000000;
          break;
        case TSoundPreparation::spOriginal:
          O.TimeLength = V.OrigTimeLength + 2000000;
          break;
      }
      O.TimeStart = OutputStart;
      AddToLog(QStringLiteral("Task #") + QString::number(i));
      V.Audio.EndFile = EditPath + QString::number(i) +
                        (Old ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QFileInfo(V.FileName).fileName()) +
                        Ext;
      O.FileName = V.Audio.EndFile;
      if (Old) {
        // The older back-end takes the record itself.
        AddToLog(V.Audio.EndFile);
        AddTempFile(V.Audio.EndFile);
        if (!FConverterOld->SetOutputFile(Task, V.Audio.EndFile, &O)) {
          const QString Error = LastError();
          FConverterOld->RemoveTask(Task);
          RefuseStep(QStringLiteral("***Cannot do convert, error: "), Error);
          return;
        }
      } else {
        QString Extra = Stream;
        if (Kind == TSoundPreparation::spSources) Extra += QStringLiteral(" -async 1 -vsync 1");
        if (!SetAudioOutput(*FConverter, Task, O, Extra.trimmed())) return;
      }
      AddToLog(QString());
      ConvertDurration += Round(double(V.TimeLength) / 10000.0);
    }

    // ---- The project's own list, cut for the join that mixes it in ----
    if (Kind == TSoundPreparation::spOriginal) {
      for (int32_t j = 0; j < static_cast<int32_t>(FJob.AudioFiles.size()); ++j) {
        TAudioFile& A = FJob.AudioFiles[size_t(j)];
        // The list keeps milliseconds.
        const int64_t Start = A.TimeStart * 1000, Length = A.TimeLength * 1000;
        if (Length <= 0) {
          A.EndFile.clear();
          continue;
        }
        TOldOutputOptions O;
        InitOldOutputOptions(O);
        const QString Ext = JobAudioCodec(O, QStringLiteral("flac"), true);
        AddToLog(QStringLiteral("Task #") + QString::number(Count));
        A.EndFile = CutFileName(EditPath, j, Count, A.FileName, Ext);
        O.FileName = A.EndFile;
        if (!CutPiece(A.FileName, Start, Length, O)) return;
      }
    }
    AddToLog(QString());
    AddToLog(QStringLiteral("***Can do convert."));
    AddToLog(QString());

    if (Kind == TSoundPreparation::spSources && FJob.Mode == TRenderMode::rmProject && !FJob.AudioFiles.empty()) {
      // A project with an audio list of its own: that list alone is joined into the job's track;
      // the sources' tasks stay unstarted.
      FAddAudio = false;
      FFadeCount = JoinedLength();
      ProgressBarAudio.Max = Hundredths(FFadeCount);
      FFEncoder->OnProgress = ProgressHandler(&TfrmMain::EncoderAudioJoinProgress);
      if (StopConvert || !EncoderReady(*FFEncoder, true)) return;
      if (!AddProjectListJoin(QStringLiteral("Out"), false, FOutFile)) return;
      Numb = 0;
      FFEncoder->OnTerminate = TerminateHandler(&TfrmMain::MainMusicStartVideo);
      FConverterFinishedOld = true;
      if (!StopConvert) FFEncoder->Start(1);
    } else if (!StopConvert) {
      // Both back-ends run their tasks; the end of both joins the sources' files (JoinAudioFile).
      StartPreparation(false);
    }
    AddToLog(Name + QStringLiteral(" End"));
  } catch (const std::exception& E) {
    AddToLog(Name + QStringLiteral(" Exception"));
    FailJob(ExceptionMessage(E));
  }
}
