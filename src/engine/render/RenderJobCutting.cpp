// The render form's cutting job: one encoder task per fragment of the cutting tool, its names,
// option texts and aspect, its progress, and its end.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <numeric>

#include "engine/project/ProjectHost.h"
#include "engine/render/RenderCodecs.h"
#include "engine/render/RenderCutting.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderModes.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/Utils.h"
#include "platform/base/Format.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"

// ---- Names, options, aspect ----

QString CutFileNameOf(const QString& EndFileName, int32_t Index) {
  // Builds a fragment's path from the job's end name: suffix and "#XX" mark are taken out, then a
  // space and a number counted from one are added. "clip #XX.mp4" with Index 0 gives "clip
  // 01.mp4", with Index 11 "clip 12.mp4"; below ten a zero is put in front.
  const QFileInfo I(EndFileName);
  const QString Ext = I.suffix().isEmpty() ? QString() : QLatin1Char('.') + I.suffix();
  QString Name = I.fileName();
  if (!Ext.isEmpty()) Name.remove(Ext, Qt::CaseSensitive);
  Name.remove(QStringLiteral("#XX"), Qt::CaseSensitive);
  Name = Name.trimmed() + QLatin1Char(' ');
  const int32_t Number = Index + 1;
  const QString Digits = Number < 10 ? QLatin1Char('0') + QString::number(Number) : QString::number(Number);
  return QDir(I.path()).filePath(Name + Digits + Ext);
}

QString CutSourceFormatFileName(const QString& CutFileName, const QString& SourceExt) {
  // Swaps the suffix for the source's and keeps folder and number: "clip 01.mp4" with ".mkv"
  // becomes "clip 01.mkv". A name without a suffix comes back unchanged.
  const QFileInfo I(CutFileName);
  const QString Ext = I.suffix().isEmpty() ? QString() : QLatin1Char('.') + I.suffix();
  QString Name = I.fileName();
  if (!Ext.isEmpty()) Name.replace(Ext, SourceExt, Qt::CaseSensitive);
  return QDir(I.path()).filePath(Name);
}

QString CutAspectText(TPoint DARUser, TPoint DAR, TPoint Size, int32_t Turn) {
  // The first usable pair wins: the user's aspect, the source's own, then the pixel size reduced
  // by its common divisor. A turn other than 0 or 180 swaps the two numbers, so 4:3 at 90 degrees
  // reads "3:4".
  const bool Upright = Turn == 0 || Turn == 180;
  const auto Text = [Upright](int32_t X, int32_t Y) {
    return Upright ? QString::number(X) + QLatin1Char(':') + QString::number(Y)
                   : QString::number(Y) + QLatin1Char(':') + QString::number(X);
  };
  if (DARUser.X >= 1 && DARUser.Y >= 1) return Text(DARUser.X, DARUser.Y);
  if (DAR.X >= 1 && DAR.Y >= 1) return Text(DAR.X, DAR.Y);
  const int32_t W = Upright ? Size.X : Size.Y, H = Upright ? Size.Y : Size.X;
  // A side of zero or less gives G = 0 and an empty text, which also keeps the divisions below
  // from dividing by zero. 1920x1080 has G = 120 and gives "16:9"; turned by 90 it gives "9:16".
  const int32_t G = W > 0 && H > 0 ? std::gcd(W, H) : 0;
  if (G < 1) return QString();
  return Upright ? Text(W / G, H / G) : Text(H / G, W / G);
}

QString CutSourceFormatOptions(int64_t Length, const QString& SourceExt, int32_t AudioStreams,
                               const TAudioStreamInfo& FirstAudio) {
  // Picture data is copied, not encoded, so just the length and the sound clauses vary. The start
  // is not written here; StartCuttingVideo passes it as an input option.
  QString Text = QStringLiteral("-t ") + FormatFFmpegTime(Length) + QStringLiteral(" -c:v copy");
  QString Clause = QStringLiteral(" -c:a copy");
  // Sound in this codec is re-encoded instead of copied: AAC at the source's bit rate for .mp4,
  // MP3 for other containers. Two channels at 44100 in an .mkv give " -ac 2 -ar 44100 -c:a
  // libmp3lame".
  if (FirstAudio.CodecName.toLower().contains(QLatin1String("adpcm_ima_wav"))) {
    const QString Rate = QStringLiteral(" -ac ") + QString::number(FirstAudio.Channels) + QStringLiteral(" -ar ") +
                         QString::number(FirstAudio.SampleRate);
    Clause = SourceExt.toLower() == QLatin1String(".mp4")
                 ? Rate + QStringLiteral(" -c:a aac -b:a ") + QString::number(FirstAudio.BitRate)
                 : Rate + QStringLiteral(" -c:a libmp3lame");
  }
  // The clause chosen from the first stream is repeated once per stream, whatever the others hold;
  // with no streams the text ends after the video part.
  for (int32_t i = 0; i < AudioStreams; ++i) Text += Clause;
  return Text;
}

TCutSourceSound CutSourceSoundOf(const QString& Source) {
  // A source that cannot be loaded is not an error here: the default result comes back. FirstAudio
  // is filled in just when there is at least one stream, so check AudioStreams before relying on
  // it.
  TCutSourceSound Sound;
  TFFDecoder Probe;
  if (Probe.LoadFile(Source)) {
    Sound.AudioStreams = std::max(0, Probe.AudioStreamCount());
    if (Sound.AudioStreams > 0) Sound.FirstAudio = Probe.FirstAudioStreamInfo();
  }
  Probe.CloseFile();
  return Sound;
}

namespace {

QString ExtensionOf(const QString& File) {
  const QString Suffix = QFileInfo(File).suffix();
  return Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix;
}

}  // namespace

QString CutSourceFormatOptionsOf(const QString& Source, int64_t Length) {
  // Opens the source on each call. StartCuttingVideo therefore probes once itself and calls
  // CutSourceFormatOptions directly for its fragments.
  const TCutSourceSound Sound = CutSourceSoundOf(Source);
  return CutSourceFormatOptions(Length, ExtensionOf(Source), Sound.AudioStreams, Sound.FirstAudio);
}

// One task at a time on a hardware encoder, otherwise one or two by core count: 8 cores give 2,
// and a reported 0 still gives 1.
int32_t CutTasksAtOnce(bool Hardware, int32_t Cores) { return Hardware ? 1 : std::clamp(Cores, 1, 2); }

// ---- The job ----

TRenderJobResult BuildCuttingRenderJob(TfrmMain& F, const TCuttingJobRequest& R) {
  TRenderJobResult Result;
  // BeginJob has to succeed before the form's fields are filled. Its refusal is the one failure
  // reported through Result; what goes wrong later in StartCuttingVideo is reported by FailJob or
  // FailCutting, and Result stays as it is.
  if (!F.BeginJob()) {
    Result.Status = TRenderJobStart::rjsNoWorkFolder;
    Result.Message = F.MSG_Convert_Exception;
    return Result;
  }
  AppendExceptionPath(QString());
  F.CuttingSource = R.Source;
  F.CuttingPreview = R.Preview;
  F.ConvertOO = R.VideoOO;
  F.EditFPS = R.FrameRate;
  F.CheckBoxDeinterlace = R.Deinterlace;
  F.EndFileName = R.EndFileName;
  // One list entry per cut, in the order of the cuts. That order must hold, because the encoder's
  // events find their fragment by using the task index as an index into VideoList.
  for (size_t j = 0; j < R.Cuts.size(); ++j) {
    auto V = std::make_unique<TVideo>(&F);
    V->Transition = TRenderTransition{0, 0};
    V->isVideo = true;
    V->TypeItem = 1;
    V->FileName = R.Source.FileName;
    F.ListBox1 << R.Source.FileName;
    // The request's times are a thousand times coarser than the job's: a cut from 5000 to 8000
    // gets TimeStart 5000000 and TimeLength 3000000.
    V->TimeStart = R.Cuts[j].first * 1000;
    V->TimeLength = (R.Cuts[j].second - R.Cuts[j].first) * 1000;
    V->FileDuration = V->TimeLength;
    V->OrigTimeStart = V->TimeStart;
    V->OrigTimeLength = V->TimeLength;
    V->PARInfo = R.Source.PAR;
    V->DARInfo = TFloatPoint(float(R.Source.DAR.X), float(R.Source.DAR.Y));
    V->SetTag(int32_t(j));
    V->lcPTS = 0;
    V->Audio.Mode = TRenderAudioMode::tmMixing;
    V->CutFileName = CutFileNameOf(R.EndFileName, int32_t(j));
    F.VideoList.push_back(std::move(V));
  }
  F.StartCuttingVideo();
  return Result;
}

void TfrmMain::CancelJob() {
  // Acts on a running job alone, so a second cancel, or one after a failure has set the verdict,
  // does nothing.
  if (FVerdict != TRenderVerdict::rvRunning) return;
  // Verdict and stop flag are set before the workers are stopped, so that a task ending because of
  // the stop is not taken for a failure: FFEncoderCuttingTerminate returns early once StopConvert
  // is set.
  FVerdict = TRenderVerdict::rvAborted;
  StopConvert = true;
  try {
    StopWorkers();
    CleanUpAfterStop();
  } catch (...) {
    AppendExceptionPath(QStringLiteral("TfrmMain.CancelJob"));
  }
  // Runs even when stopping threw, since the exception was logged and swallowed; otherwise the
  // dialog would never learn that the job ended.
  PublishTimeline();
  if (Dialog) Dialog->EndConvert(this);
}

void TfrmMain::FailCutting(const QString& Error) {
  // A failed re-encode is reported as it is; a failed copy also changes the tool's state and shows
  // the user a text of its own.
  if (!FCuttingSourceFormat) {
    FailJob(Error);
    return;
  }
  // The source cannot be copied: the tool keeps its source-format button disabled.
  SetCuttingSourceFormatFailed(true);
  FailJob(Error, TxtMessageCannotSaveInSourceFormat + QStringLiteral("\r\n") + TxtMessageConversionWillStopAfterSourceFormat,
          MB_ICONINFORMATION);
}

void TfrmMain::StartCuttingVideo() {
  try {
    SetGauge(&IRenderDialog::SetGaugePrepareFiles, 100);
    SetGauge(&IRenderDialog::SetGaugeAudio, 100);
    AddToLog(QStringLiteral("Нарезка видео."));
    ConvertDurration = 0;
    if (StopConvert) return;
    TFFEncoder& E = *FFEncoderCutting;
    // Tasks left from an earlier run would shift the task indexes away from the entries of
    // VideoList.
    E.ClearTasks();
    FCuttingSourceFormat = IsCuttingSourceFormat();
    const QString Source = CuttingSource.FileName;
    const QString SourceExt = QFileInfo(Source).suffix().isEmpty() ? QString() : QLatin1Char('.') + QFileInfo(Source).suffix();
    ConvertOO.TargetType = ttIgnore;
    NormaliseRenderVideoCodec(ConvertOO, TRenderCodecNames::rcnTool);
    ConvertOO.VideoPreset = ResolveRenderPreset(ConvertOO.VideoPreset);
    ConvertOO.FrameAspectRatio =
        CutAspectText(CuttingSource.DARUser, CuttingSource.DAR, CuttingSource.Size, CuttingSource.Turn);
    ConvertOO.VideoInputHook = false;
    ConvertOO.VideoOutputHook = false;
    ConvertOO.FrameRate = EditFPS;
    // Copying starts from fresh output options with all three codecs set to "copy". The fragments'
    // names take the source's extension here, before the checks below, so that those test the
    // names really written.
    if (FCuttingSourceFormat) {
      InitOldOutputOptions(ConvertOO);
      ConvertOO.FileExt = SourceExt;
      ConvertOO.VideoCodec = ConvertOO.AudioCodec = ConvertOO.SubtitleCodec = QStringLiteral("copy");
      ConvertOO.VideoInputHook = ConvertOO.VideoOutputHook = false;
      for (const auto& V : VideoList) V->CutFileName = CutSourceFormatFileName(V->CutFileName, SourceExt);
    }

    // The outputs, before any task starts: never the source itself; an existing file only when the
    // user agrees to replace it.
    const QString SourcePath = QFileInfo(Source).canonicalFilePath();
    QString Existing;
    for (const auto& V : VideoList) {
      const QFileInfo Out(V->CutFileName);
      // Canonical paths are compared so that a link or another spelling of the source is
      // recognised too. A path that cannot be resolved is empty, hence the test for that.
      if (Out.exists() && !SourcePath.isEmpty() && Out.canonicalFilePath() == SourcePath) {
        FailJob(TxtConvertSameAsSource);
        return;
      }
      // The first existing name is enough for the question, but the loop goes on, because a later
      // fragment may still turn out to be the source.
      if (Existing.isEmpty() && Out.exists()) Existing = V->CutFileName;
    }
    // One answer covers all the fragments. Without a message handler nobody can agree, so the job
    // is cancelled just as after a "No".
    if (!Existing.isEmpty() &&
        (!AskMessage || AskMessage(Format(TxtConvertFileExistsReplace, {Existing}), MB_YESNO | MB_ICONQUESTION) != IDYES)) {
      CancelJob();
      return;
    }

    // The source's sound streams, read once for every fragment copied.
    const TCutSourceSound Sound = FCuttingSourceFormat ? CutSourceSoundOf(Source) : TCutSourceSound();
    bool Hardware = false;
    for (size_t i = 0; i < VideoList.size(); ++i) {
      TVideo& V = *VideoList[i];
      TOldInputOptions In;
      InitOldInputOptions(In);
      In.FileName = V.FileName;
      In.TimeStart = V.TimeStart;
      TInputOptions Input;
      FillInputOptions(In, Input);
      const int32_t Task = E.AddTask(V.FileName, Input);
      ConvertOO.TimeLength = V.TimeLength;
      ConvertDurration += V.TimeLength;
      // Each fragment works on its own copy; otherwise the deinterlace filter would be put in
      // front again for each further fragment.
      TOldOutputOptions O = ConvertOO;
      if (CheckBoxDeinterlace)
        O.VideoFilters = O.VideoFilters.isEmpty() ? QStringLiteral(" yadif") : QStringLiteral(" yadif, ") + O.VideoFilters;
      O.VideoCodec = HardwareRenderVideoCodec(O.VideoCodec, FJob.Options);
      // One hardware fragment is enough to make the whole run go one task at a time.
      Hardware = Hardware || IsHardwareRenderVideoCodec(O.VideoCodec);
      O.VideoPreset = HardwarePreset(O.VideoCodec, O.VideoPreset);
      TOutputOptions Out;
      MakeOutputOptions(O, Out, 1.0);
      if (FCuttingSourceFormat)
        Out.Options = CutSourceFormatOptions(V.TimeLength, ExtensionOf(Source), Sound.AudioStreams, Sound.FirstAudio);
      else if (RenderCodecNeedsYuv420(O.VideoCodec))
        Out.Options += QStringLiteral(" -pix_fmt yuv420p ");
      // A fragment that begins where a damaged source has already stopped has nothing to show: its
      // task fails (and so the job) rather than leave a file without a picture of the fragment.
      Out.RequirePictures = true;
      // A file made by this job goes if the job does not end well; a file that was there before is
      // the job's only once its task has replaced it.
      if (!QFileInfo::exists(V.CutFileName)) AddTempFile(V.CutFileName);
      AppLog->LogI(QStringLiteral("___EncoderCutting______________"));
      AppLog->LogI(Out.Options);
      AppLog->LogI(QStringLiteral("_______________________________"));
      const QString Error = Task < 0 ? E.LastErrMsg() : QString();
      // Nothing has been started yet, so a refusal of one fragment drops all the tasks and fails
      // the job before any encoding.
      if (Task < 0 || E.SetOutput(Task, V.CutFileName, Out) < 0) {
        const QString Refused = Task < 0 ? Error : E.LastErrMsg();
        if (Task >= 0) E.RemoveTask(Task);
        AddToLog(QString());
        AddToLog(QStringLiteral("***Cannot do convert, error: ") + Refused);
        AddToLog(QString());
        E.ClearTasks();
        FailCutting(Refused);
        return;
      }
    }
    // The gauge counts in steps of 10000, as FFEncoderCuttingProgress does: fragments of 3000000
    // and 2000000 give a maximum of 500.
    ProgressBarVideo.Max = Round(ConvertDurration / 10000.0);
    SetGauge(&IRenderDialog::SetGaugeVideo, 1);
    E.Start(CutTasksAtOnce(Hardware, GetProcessorCount()));
  } catch (const std::exception& Ex) {
    AppendExceptionPath(QStringLiteral("TfrmMain.StartCuttingVideo"));
    FailJob(QString::fromUtf8(Ex.what()));
  } catch (...) {
    AppendExceptionPath(QStringLiteral("TfrmMain.StartCuttingVideo"));
    FailJob(QStringLiteral("TfrmMain.StartCuttingVideo"));
  }
}

void TfrmMain::FFEncoderCuttingProgress(TObject*, TProgressInfo* Info) {
  const int32_t I = Info->TaskIndex;
  int64_t At = Info->CurrentDuration;
  // An index outside the list changes no fragment; the preview then falls back to the bare
  // duration reported.
  if (I >= 0 && I < static_cast<int32_t>(VideoList.size()) && VideoList[size_t(I)]) {
    VideoList[size_t(I)]->lcPTS = Info->CurrentDuration;
    // The preview shows the source where the task is: its fragment's start and the time written.
    At += std::max<int64_t>(VideoList[size_t(I)]->TimeStart, 0);
  }
  PreviewPTS = At;
  // Tasks may run side by side, so the total is summed again from what each fragment last
  // reported. Fragments at 3000000 and 1200000 give 300 + 120 = 420.
  int64_t Sum = 0;
  for (const auto& V : VideoList)
    if (V) Sum += V->lcPTS / 10000;
  ProgressVideo = Sum;
  EnableProgressTimer();
  // Starting an active timer again would restart its interval, and frequent reports could keep
  // putting the preview off.
  if (!TimerPreviewUpdate.isActive()) TimerPreviewUpdate.start();
}

void TfrmMain::FFEncoderCuttingTerminate(TObject*, const TTerminateInfo& Info) {
  // An index of zero or more is the end of one task; a negative one is the end of the whole run,
  // handled after this block.
  if (Info.TaskIndex >= 0) {
    if (Info.Finished) {
      if (Info.TaskIndex < static_cast<int32_t>(VideoList.size())) {
        const QString& Name = VideoList[size_t(Info.TaskIndex)]->CutFileName;
        FCuttingWritten << Name;
        // A fragment whose file is new was already listed in StartCuttingVideo; the test avoids a
        // second entry.
        if (!ArrFiles.contains(Name)) AddTempFile(Name);
      }
      return;
    }
    if (StopConvert) return;
    // A failed task fails the whole job, whichever it was; a floating-point fault of a re-encode
    // leaves the task's file as far as it came and the job goes on.
    if (!FCuttingSourceFormat && Info.ExceptionMsg.contains(QLatin1String("Invalid floating point operation"))) {
      MSG_Convert_Exception = Info.ExceptionMsg;
      ++FCuttingFloatFaults;
      return;
    }
    FailCutting(Info.ExceptionMsg.isEmpty() ? Format(TxtConvertStepNotFinished, {QStringLiteral("FFEncoderCutting")})
                                            : Info.ExceptionMsg);
    return;
  }
  TimerPreviewUpdate.stop();
  // Without the encoder's own success flag the run still counts as done when written files and
  // tolerated faults add up to the fragments: 4 written and 1 fault out of 5 pass, 3 and 1 do not.
  const bool Done = Info.Finished || (!StopConvert && !VideoList.empty() &&
                                      FCuttingWritten.size() + FCuttingFloatFaults == qsizetype(VideoList.size()));
  if (!Done) {
    FailCutting(Format(TxtConvertStepNotFinished, {QStringLiteral("FFEncoderCutting")}));
    return;
  }
  // The fragment files stay: the clean-up deletes only the work files.
  for (const auto& V : VideoList) ArrFiles.removeAll(V->CutFileName);
  // Reached on success alone. The names have to be off the list before the hand-over is posted.
  SetGauge(&IRenderDialog::SetGaugeVideo, 100);
  PostHandOver(&TfrmMain::TimerFreeTimer, false);
}
