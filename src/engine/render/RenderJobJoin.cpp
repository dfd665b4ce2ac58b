// The joins of the prepared sound: the sources' files read one after another through the wave input
// (JoinAudioFile, with its cross-fades, tempo and the tools' mix), the project's own audio list
// joined into a file (StartAddPrjAudioCreate), and the form's test list of sources (InitVideoList).
#include <QFileInfo>
#include <algorithm>

#include "engine/render/RenderJob.h"
#include "foundation/Localization.h"
#include "foundation/Utils.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"

// ---- The sources' join ----

void TfrmMain::JoinAudioFile() {
  try {
    FFadeCount = JoinedLength();
    // With the project's list mixed in after the join, the join is the first of three steps.
    ProgressBarAudio.Max = Hundredths(FFadeCount) * (FJob.MixMusic ? 3 : 1);
    FFEncoder->OnProgress = ProgressHandler(&TfrmMain::EncoderAudioJoinProgress);
    if (StopConvert) return;
    if (!EncoderReady(*FFEncoder, true)) return;
    const int32_t Channels = std::max(1, ConvertOO.AudioChannels);
    const int32_t Rate = std::max(1, ConvertOO.AudioSampleRate);
    const QString Input = QString::number(WIA->Id());
    const int32_t Task = FFEncoder->AddTask(
        Input, TInputOptions{Input, QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(Rate).arg(Channels),
                             QString()});
    if (Task < 0) {
      RefuseStep(QStringLiteral("***File open error: "), FFEncoder->LastErrMsg());
      return;
    }
    TOldOutputOptions O;
    InitOldOutputOptions(O);
    const QString Ext = JobAudioCodec(O, QStringLiteral("libmp3lame"), false);
    // With the project's list to mix in, the sources' track is one of the main mix's two.
    O.FileName = EditPath + (FJob.MixMusic ? QStringLiteral("Out_O") : QStringLiteral("Out")) + Ext;
    if (!SetAudioOutput(*FFEncoder, Task, O)) return;
    (FJob.MixMusic ? FOutOFile : FOutFile) = O.FileName;
    AddToLog(QString());
    AddToLog(QStringLiteral("***Can do convert."));
    AddToLog(QString());
    Numb = 0;
    FCount = FReadSizeDecoder.empty() ? 0 : FReadSizeDecoder[0];
    FConverterFinishedOld = true;
    FWaveMainMix = false;
    FWaveAgainStamp = -1;
    FWaveAgainCount = 0;
    // The decoders are opened and positioned on the join's worker, as it begins to read.
    FJoinListPending = true;
    FFEncoder->OnTerminate = TerminateHandler(&TfrmMain::JoinAudioTerminate);
    if (!StopConvert) FFEncoder->Start(1);
  } catch (const std::exception& E) {
    AppendExceptionPath(QStringLiteral("TfrmMain.JoinAudioFile"));
    FailJob(ExceptionMessage(E));
  }
}

void TfrmMain::JoinAudioTerminate(TObject*, const TTerminateInfo& Info) {
  if (StopConvert || StageTaskFailed(Info, QStringLiteral("JoinAudioFile")) || Info.TaskIndex >= 0) return;
  if (!Info.Finished) {
    FailJob(Format(TxtConvertStepNotFinished, {QStringLiteral("JoinAudioFile")}));
    return;
  }
  if (!FJob.MixMusic) {
    FTimeline.Mark(rtSoundEnded);
    // The joined track is the job's sound.
    FAudioStageFile = QFileInfo::exists(FOutFile) ? FOutFile : QString();
  }
  // FAddAudio is clear now: the project's list is joined next, else the video follows.
  PreparationEnded(true);
}

// ---- The project's own list ----

bool TfrmMain::AddProjectListJoin(const QString& Name, bool JobChannels, QString& Written) {
  int64_t T = 0;
  for (const auto& V : VideoList) T += V->TimeLength;
  int32_t Task = -1;
  int64_t A = 0;
  QString Error;
  for (const TAudioFile& Entry : FJob.AudioFiles) {
    if (Entry.EndFile.isEmpty()) continue;
    const int64_t Length = GetDurration(Entry.EndFile, -1);
    const bool Added = Task < 0 ? (Task = FFEncoder->AddTask(Entry.EndFile)) >= 0 : FFEncoder->AddInput(Task, Entry.EndFile);
    if (!Added) {
      // An entry that cannot be read is left out; the next one goes on.
      Error = FFEncoder->LastErrMsg();
      AddToLog(QStringLiteral("***File open error: ") + Error);
      continue;
    }
    A += Length;
  }
  if (Task < 0) {
    RefuseStep(QStringLiteral("***File open error: "), Error.isEmpty() ? Format(TxtConvertStepNotFinished, {Name}) : Error);
    return false;
  }
  if (A > 0 && A < T + 2000000) {
    const int64_t Silence = SilenceLength();
    if (Silence <= 0) return false;
    while (A < T + 2000000) {
      AddToLog(QStringLiteral("AddInputFile2 ") + SilenceFile);
      if (!FFEncoder->AddInput(Task, SilenceFile)) {
        RefuseStep(QStringLiteral("***File open error: "), FFEncoder->LastErrMsg());
        return false;
      }
      A += Silence;
    }
  }
  TOldOutputOptions O;
  InitOldOutputOptions(O);
  const QString Ext = JobAudioCodec(O, QStringLiteral("libmp3lame"), false);
  if (JobChannels) O.AudioChannels = ConvertOO.AudioChannels;
  O.Join = true;
  O.TimeLength = FFadeCount;
  O.FileName = EditPath + Name + Ext;
  if (!SetAudioOutput(*FFEncoder, Task, O)) return false;
  Written = O.FileName;
  return true;
}

void TfrmMain::StartAddPrjAudioCreate() {
  try {
    AddToLog(QString());
    AddToLog(QStringLiteral("*** Convert Add To Project Audio ***"));
    AddToLog(QString());
    FFEncoder->OnProgress = ProgressHandler(&TfrmMain::EncoderAddPrjAudioJoinProgress);
    if (StopConvert) return;
    if (!EncoderReady(*FFEncoder, true)) return;
    if (!AddProjectListJoin(QStringLiteral("Out_A"), true, FOutAFile)) return;
    AddToLog(QStringLiteral("***Can do convert."));
    Numb = 0;
    FFEncoder->OnTerminate = TerminateHandler(&TfrmMain::StartAddPrjAudioTerminate);
    if (!StopConvert) FFEncoder->Start(1);
  } catch (const std::exception& E) {
    AppendExceptionPath(QStringLiteral("TfrmMain.StartAddPrjAudioCreate"));
    FailJob(ExceptionMessage(E));
  }
}

// ---- The test list ----

void TfrmMain::InitVideoList() {
  try {
    FreeEncoders();
    VideoList.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(ListBox1.size()); ++i) {
      auto V = std::make_unique<TVideo>(this);
      V->FileName = ListBox1[i];
      V->Transition = TRenderTransition{0, 2000000};
      FFDecoder1->CloseFile();
      if (FFDecoder1->LoadFile(V->FileName)) {
        const int64_t Duration = FFDecoder1->FirstVideoStreamInfo().DurationScaled;
        V->FileDuration = Duration;
        if (Duration > 0) V->TimeLength = Duration;
        FFDecoder1->CloseFile();
      }
      if (V->TimeStart < 0) V->TimeStart = 0;
      // The line's file is the source's sound as well.
      V->Audio.EndFile = V->FileName;
      V->EncoderNew->OnTerminate = TerminateHandler(&TfrmMain::EncodersVideoTerminate);
      V->EncoderOld->SetOnTerminate(TerminateHandler(&TfrmMain::EncodersVideoTerminate));
      V->SetTag(i);
      VideoList.push_back(std::move(V));
    }
    ButtonAudioItemsEnabled = ListBox1.size() >= 2;
  } catch (...) {
  }
}
