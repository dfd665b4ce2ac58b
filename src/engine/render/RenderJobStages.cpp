// The stages of a job: progress and terminate events of the form's encoders, the hand-overs from one
// stage to the next, the user's abort, the failure of a job and the verdict on its end.
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "engine/render/RenderJob.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "platform/base/Format.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"

namespace {

// The text of the exception being handled.
QString RenderHandledExceptionText() {
  try {
    // A bare throw raises the current exception again so that its type can be sorted out here. It
    // is valid only inside a catch block; with no exception in flight it ends the program.
    throw;
  } catch (const std::exception& E) {
    return ExceptionMessage(E);
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

}  // namespace

// ---- Binding handlers ----

TTerminateEvent TfrmMain::TerminateHandler(void (TfrmMain::*Method)(TObject*, const TTerminateInfo&)) {
  // The job generation is captured when the handler is bound and compared when the event arrives,
  // so an event left over from an earlier generation is dropped. Handlers therefore have to be
  // bound again once FGeneration changes. An exception from the stage method becomes the failure
  // of the job.
  return [this, Method, Generation = FGeneration.load()](TObject* Sender, const TTerminateInfo& Info) {
    if (Generation != FGeneration || FVerdict != TRenderVerdict::rvRunning || FFailing) return;
    try {
      (this->*Method)(Sender, Info);
    } catch (...) {
      FailJob(RenderHandledExceptionText());
    }
  };
}

TEncProgressEvent TfrmMain::ProgressHandler(void (TfrmMain::*Method)(TObject*, TProgressInfo*)) {
  return [this, Method, Generation = FGeneration.load()](TObject* Sender, TProgressInfo* Info) {
    if (Generation != FGeneration || FVerdict != TRenderVerdict::rvRunning || !Info) return;
    try {
      (this->*Method)(Sender, Info);
    } catch (...) {
      // A progress line is not worth the job.
      AppendExceptionPath(QStringLiteral("TfrmMain.Progress"));
    }
  };
}

// Runs the next step from the main thread's queue, not inside the encoder event that asked for it.
// This matters because TimerFreeTimer frees the encoders and TimerJoinTimer stops one. The
// conditions are tested when the call runs, since the job may have ended in between. CheckStop is
// false for the final clean-up, because EncodersVideoTerminate also raises StopConvert at the
// normal end of the last clip.
void TfrmMain::PostHandOver(void (TfrmMain::*Method)(), bool CheckStop) {
  PostToMainThread(this, [this, Method, CheckStop, Generation = FGeneration.load()] {
    if (Generation != FGeneration || FVerdict != TRenderVerdict::rvRunning || FFailing) return;
    if (CheckStop && StopConvert) return;
    try {
      (this->*Method)();
    } catch (...) {
      FailJob(RenderHandledExceptionText());
    }
  });
}

void TfrmMain::SetGauge(void (IRenderDialog::*Setter)(int32_t), int32_t Value) {
  if (Dialog) (Dialog->*Setter)(Value);
}

// ---- Stage bodies not built yet ----

void TfrmMain::StageNotAvailable(const QString& Name) { FailJob(Format(TxtConvertStepNotAvailable, {Name})); }

void TfrmMain::StartVideoCreateChromakey() { StageNotAvailable(QStringLiteral("StartVideoCreateChromakey")); }


// ---- Progress events ----

void TfrmMain::EnableProgressTimer() {
  // Progress events can come faster than the timer's interval, and restarting a running timer each
  // time would keep pushing its timeout back.
  if (!TimerUpdateProgress.isActive()) TimerUpdateProgress.start();
}

void TfrmMain::FFEncoderProgress(TObject*, TProgressInfo* Info) {
  StatusAudioText = QStringLiteral("Current Audio Size: %1; Time: %2")
                        .arg(Info->CurrentSize)
                        .arg(ProgressTimeText(Info->CurrentDuration));
}

void TfrmMain::EncoderAudioJoinProgress(TObject* Sender, TProgressInfo* Info) {
  FFEncoderProgress(Sender, Info);
  ProgressAudio = Hundredths(Info->CurrentDuration);
  EnableProgressTimer();
}

void TfrmMain::EncoderAddPrjAudioJoinProgress(TObject* Sender, TProgressInfo* Info) {
  FFEncoderProgress(Sender, Info);
  // The three sound passes share one scale: joining starts at 0, adding the project sound at one
  // FFadeCount and mixing at two. With an FFadeCount worth 3000 hundredths they start at 0, 3000
  // and 6000, so the bar does not fall back between passes.
  ProgressAudio = Hundredths(FFadeCount) + Hundredths(Info->CurrentDuration);
  EnableProgressTimer();
}

void TfrmMain::EncoderAudioMixProgress(TObject* Sender, TProgressInfo* Info) {
  FFEncoderProgress(Sender, Info);
  ProgressAudio = Hundredths(Info->CurrentDuration) + 2 * Hundredths(FFadeCount);
  EnableProgressTimer();
}

void TfrmMain::FFEncoderMainProgress(TObject*, TProgressInfo* Info) {
  ProgressVideo = Hundredths(Info->CurrentDuration);
  EnableProgressTimer();
}

void TfrmMain::FFEncoderMergeProgress(TObject*, TProgressInfo* Info) {
  PreviewPTS = Info->CurrentDuration;
  if (Info->TaskIndex >= 0 && Info->TaskIndex < static_cast<int32_t>(VideoList.size()) && VideoList[Info->TaskIndex])
    VideoList[Info->TaskIndex]->lcPTS = Info->CurrentDuration;
  // Each clip keeps its own last position, so the sum gives overall progress even when tasks
  // report in turn. Positions of 2000000 and 500000 add 200 and 50, which makes 250.
  int64_t Sum = 0;
  for (const auto& V : VideoList)
    if (V) Sum += V->lcPTS / 10000;
  ProgressVideo = Sum;
  EnableProgressTimer();
}

// ---- Terminate events ----

bool TfrmMain::StageTaskFailed(const TTerminateInfo& Info, const QString& Stage) {
  // A TaskIndex of 0 or more reports a single task, and a negative one the end of the whole
  // encoder. Only a failed single task is handled here, so callers test Finished themselves for
  // the whole run.
  if (Info.TaskIndex < 0 || Info.Finished) return false;
  FailJob(Info.ExceptionMsg.isEmpty() ? Format(TxtConvertStepNotFinished, {Stage}) : Info.ExceptionMsg);
  return true;
}

void TfrmMain::StartPreparation(bool ThenJoin) {
  // The counters and handlers are set before Start, so that an encoder that ends quickly already
  // finds them in place.
  TaskCountPrepared = 0;
  TaskCountPreparedOld = 0;
  if (ThenJoin) {
    FConverter->OnTerminate = TerminateHandler(&TfrmMain::JoinTerminate);
    FConverterOld->SetOnTerminate(TerminateHandler(&TfrmMain::JoinTerminate));
  } else {
    FConverter->OnTerminate = TerminateHandler(&TfrmMain::FFEncoderTerminate);
    FConverterOld->SetOnTerminate(TerminateHandler(&TfrmMain::FFEncoderTerminateOld));
  }
  // An encoder without tasks counts as finished.
  FConverterFinished = FConverter->TasksCount() <= 0;
  // Both flags are settled before either encoder starts. Otherwise an early end event could be
  // judged against a stale flag of the other encoder.
  FConverterFinishedOld = FConverterOld->TasksCount() <= 0;
  const int32_t Threads = GetProcessorCount();
  if (!FConverterFinished) FConverter->Start(Threads);
  if (!FConverterFinishedOld) FConverterOld->Start(Threads);
  // With no tasks on either side there is no end event to wait for, so the next step is launched
  // from here.
  if (FConverterFinished && FConverterFinishedOld) {
    if (ThenJoin)
      PostHandOver(&TfrmMain::TimerJoinTimer, true);
    else
      PreparationEnded(true);
  }
}

void TfrmMain::FFEncoderTerminate(TObject*, const TTerminateInfo& Info) { PreparationTerminate(false, Info); }

void TfrmMain::FFEncoderTerminateOld(TObject*, const TTerminateInfo& Info) { PreparationTerminate(true, Info); }

void TfrmMain::PreparationTerminate(bool Old, const TTerminateInfo& Info) {
  if (StopConvert || StageTaskFailed(Info, Old ? QStringLiteral("FConverterOld") : QStringLiteral("FConverter"))) return;
  if (Info.TaskIndex >= 0) {
    ++(Old ? TaskCountPreparedOld : TaskCountPrepared);
    // A negative task count adds nothing to the total. With 2 of 4 tasks done, an event of the
    // newer back-end shows 50 and one of the older shows 45 + 10 = 55.
    const int32_t Total = std::max(0, FConverter->TasksCount()) + std::max(0, FConverterOld->TasksCount());
    const double Done = TaskCountPrepared + TaskCountPreparedOld;
    // The older back-end's gauge starts at 10.
    if (Total > 0)
      SetGauge(&IRenderDialog::SetGaugePrepareFiles,
               static_cast<int32_t>(Old ? Round(90.0 * Done / Total) + 10 : Round(100.0 * Done / Total)));
    return;
  }
  (Old ? FConverterFinishedOld : FConverterFinished) = true;
  // The encoders may end in either order, and only the later end moves the job on.
  if (FConverterFinished && FConverterFinishedOld) PreparationEnded(!Old);
}

void TfrmMain::PreparationEnded(bool FromConverter) {
  Q_UNUSED(FromConverter);
  SetGauge(&IRenderDialog::SetGaugePrepareFiles, 100);
  // The joining request is used up before it is served, so the next time preparation ends, the
  // branches below are considered.
  if (FAddAudio) {
    FAddAudio = false;
    JoinAudioFile();
  } else if (FJob.MixMusic) {
    StartAddPrjAudioCreate();
  } else if (CheckBoxAudio) {
    // The chroma-key video follows whichever preparation encoder ends last.
    if (FJob.Mode == TRenderMode::rmChromakey)
      StartVideoCreateChromakey();
    else
      StartVideoCreate();
  } else {
    // Only the preparation was asked for: the job ends with it.
    PostHandOver(&TfrmMain::TimerFreeTimer, false);
  }
}

void TfrmMain::JoinTerminate(TObject* Sender, const TTerminateInfo& Info) {
  if (StopConvert || StageTaskFailed(Info, QStringLiteral("FConverter"))) return;
  // Single tasks are not counted on this path; only the end of both encoders matters.
  if (Info.TaskIndex >= 0) return;
  // The older back-end raises its events with its inner encoder as the sender.
  if (Sender == FConverter.get())
    FConverterFinished = true;
  else
    FConverterFinishedOld = true;
  // TimerJoinTimer binds the ordinary preparation handlers again before it picks the audio step,
  // so this handler serves one round only.
  if (FConverterFinished && FConverterFinishedOld) PostHandOver(&TfrmMain::TimerJoinTimer, true);
}

void TfrmMain::StartAddPrjAudioTerminate(TObject*, const TTerminateInfo& Info) {
  if (StopConvert || StageTaskFailed(Info, QStringLiteral("StartAddPrjAudioCreate")) || Info.TaskIndex >= 0) return;
  if (!Info.Finished) {
    FailJob(Format(TxtConvertStepNotFinished, {QStringLiteral("StartAddPrjAudioCreate")}));
    return;
  }
  // StopConvert is tested again when the hand-over runs, so a stop that arrives in between keeps
  // the mix from starting.
  PostHandOver(&TfrmMain::TimerStartMainMixAudioTimer, true);
}

void TfrmMain::MainMusicStartVideo(TObject*, const TTerminateInfo& Info) {
  if (StopConvert || StageTaskFailed(Info, QStringLiteral("StartMainMixAudio")) || Info.TaskIndex >= 0) return;
  if (!Info.Finished) {
    FailJob(Format(TxtConvertStepNotFinished, {QStringLiteral("StartMainMixAudio")}));
    return;
  }
  // When music is mixed, the bar's maximum spans three passes, so one third of it is the length of
  // the video. A maximum of 9000 gives 3000 * 10000 = 30000000 with music and 90000000 without.
  FinishConvert = FJob.MixMusic ? Round(ProgressBarAudio.Max / 3.0) * 10000 : ProgressBarAudio.Max * 10000;
  FTimeline.Mark(rtSoundEnded);
  // The joined track (the main mix's, or the project list's) is the job's audio.
  FAudioStageFile = !FOutFile.isEmpty() && QFileInfo::exists(FOutFile) ? FOutFile : QString();
  if (FJob.Mode == TRenderMode::rmChromakey)
    StartVideoCreateChromakey();
  else
    StartVideoCreate();
}

void TfrmMain::AudioConverterFinishConvert() {
  // This event does not come through TerminateHandler, so it tests the verdict and turns
  // exceptions into a job failure itself.
  if (FVerdict != TRenderVerdict::rvRunning || FFailing || StopConvert) return;
  try {
    FTimeline.Mark(rtSoundEnded);
    // The mixed sound is the job's audio (none when the project has no sound).
    FAudioStageFile = FAudioConverter ? FAudioConverter->OutputFile() : QString();
    // A name without a file behind it counts as no sound. If it were kept, MainRunShortfall would
    // require the main run to have read that file.
    if (!FAudioStageFile.isEmpty() && !QFileInfo::exists(FAudioStageFile)) FAudioStageFile.clear();
    if (!FAudioStageFile.isEmpty()) AddTempFile(FAudioStageFile);
    StartVideoCreate();
  } catch (...) {
    FailJob(RenderHandledExceptionText());
  }
}

void TfrmMain::EncodersVideoTerminate(TObject* Sender, const TTerminateInfo& Info) {
  if (Info.TaskIndex >= 0) {
    // A decode task stopped by the composer is no failure; one that raised is.
    if (!Info.Finished && Info.Exception) FailJob(Info.ExceptionMsg);
    return;
  }
  // The clip index travels as the encoder's tag. The older back-end can send its inner encoder,
  // which also passes the cast to TFFEncoder, so the sender is compared with each clip's Handle to
  // tell the two apart.
  int32_t i = -1;
  bool NewBackEnd = false;
  if (auto* Encoder = dynamic_cast<TFFEncoder*>(Sender)) {
    i = Encoder->Tag;
    NewBackEnd = true;
    for (const auto& V : VideoList)
      if (V && V->EncoderOld && static_cast<void*>(Sender) == V->EncoderOld->Handle()) NewBackEnd = false;
  } else {
    i = GetOldEncoderSenderTag(Sender);
    if (i == OldEncoderNoTag) {
      AddToLog(QStringLiteral("ошибка получения tag [Sender = %1 ClassName = %2]")
                   .arg(reinterpret_cast<quintptr>(Sender))
                   .arg(Sender ? Sender->ClassName() : QString()));
      i = 0;
    }
  }
  // A negative tag means that no clip is assigned or that its end was already handled, because the
  // tag is set to -1 below.
  if (i < 0) return;
  const int32_t Count = static_cast<int32_t>(VideoList.size());
  // The end of the last clip raises StopConvert as the normal end of the video. With 5 clips that
  // is tag 4. For this reason FFEncoderMainTerminate does not treat StopConvert as a reason to
  // return.
  if (i >= Count - 1) StopConvert = true;
  // Bitmaps are freed two clips behind: the end of clip 5 releases those of clip 3 and leaves clip
  // 4 alone. This applies to item types 0 and 2 and to the newer back-end only.
  if (NewBackEnd && i >= 2 && i - 2 < Count) {
    TVideo* Done = VideoList[static_cast<size_t>(i - 2)].get();
    if (Done && (Done->TypeItem == 0 || Done->TypeItem == 2)) Done->FreePhotoBitmaps();
  }
  if (i < Count && VideoList[static_cast<size_t>(i)]) VideoList[static_cast<size_t>(i)]->SetTag(-1);
}

// Returns the first reason why the finished run falls short, or an empty text when it is complete.
// Frames are checked first, then sound, then the file itself.
QString TfrmMain::MainRunShortfall() const {
  const int64_t Expected = ExpectedFrameCount();
  // Only too few frames count as a shortfall; more than expected are accepted.
  if (FMainFrames < Expected) return Format(TxtConvertFramesMissing, {FMainFrames.load(), Expected});
  if (!FAudioStageFile.isEmpty() && FMainAudioInput != FAudioStageFile) return TxtConvertAudioNotAdded;
  // Sound mixed as the task read it: the task took all of it.
  if (!FAudioStageOptions.isEmpty() && !(FAudioConverter && FAudioConverter->StreamComplete())) return TxtConvertAudioNotAdded;
  // QFileInfo reports size 0 for a file that does not exist, so this covers a missing file as well
  // as an empty one.
  if (EndFileName.isEmpty() || QFileInfo(EndFileName).size() <= 0) return TxtConvertOutputEmpty;
  return QString();
}

void TfrmMain::FFEncoderMainTerminate(TObject*, const TTerminateInfo& Info) {
  // A failed task has already failed the job here, while a finished one needs no action; only the
  // end of the whole run goes on to the checks below.
  if (StageTaskFailed(Info, QStringLiteral("FFEncoderMain")) || Info.TaskIndex >= 0) return;
  if (!Info.Finished) {
    FailJob(Format(TxtConvertStepNotFinished, {QStringLiteral("FFEncoderMain")}));
    return;
  }
  FTimeline.Mark(rtFileClosed);
  const QString Shortfall = MainRunShortfall();
  if (!Shortfall.isEmpty()) {
    // The file the run wrote is not the video that was asked for.
    if (!EndFileName.isEmpty()) QFile::remove(EndFileName);
    FailJob(Shortfall);
    return;
  }
  PostHandOver(&TfrmMain::TimerFreeTimer, false);
}

void TfrmMain::FFEncoderMergeTerminate(TObject*, const TTerminateInfo& Info) {
  if (StageTaskFailed(Info, QStringLiteral("FFEncoderMerge")) || Info.TaskIndex >= 0) return;
  // The preview timer stops before the result is judged, so it is off whether the merge succeeded
  // or not.
  TimerPreviewUpdate.stop();
  if (!Info.Finished) {
    FailJob(Format(TxtConvertStepNotFinished, {QStringLiteral("FFEncoderMerge")}));
    return;
  }
  if (EndFileName.isEmpty() || QFileInfo(EndFileName).size() <= 0) {
    FailJob(TxtConvertOutputEmpty);
    return;
  }
  SetGauge(&IRenderDialog::SetGaugeVideo, 100);
  if (!TempChromaPhoneFile.isEmpty() && QFileInfo::exists(TempChromaPhoneFile)) QFile::remove(TempChromaPhoneFile);
  PostHandOver(&TfrmMain::TimerFreeTimer, false);
}

// ---- Abort and failure ----

void TfrmMain::ButtonStopClick() {
  try {
    AppLog->LogI(QStringLiteral("ButtonStopClick"));
    // The verdict changes before the workers are stopped. Events they raise while ending then find
    // a job that is no longer running, and neither start a stage nor report a failure. A verdict
    // already reached is kept.
    if (FVerdict == TRenderVerdict::rvRunning) FVerdict = TRenderVerdict::rvAborted;
    StopConvert = true;
    StopWorkers();
    CleanUpAfterStop();
    PublishTimeline();
    AppLog->LogI(QStringLiteral("Convertation aborted by user"));
  } catch (...) {
    AppendExceptionPath(QStringLiteral("TfrmMain.ButtonStopClick"));
  }
}

void TfrmMain::CleanUpAfterStop() {
  // Every worker has ended: events can go, and files nobody writes any more.
  DeleteTempDir();
  FreeEncoders();
  FreeAudioDecoders();
  FreeEncodersToActiv();
  DeleteFiles();
  if (!TempChromaPhoneFile.isEmpty() && QFileInfo::exists(TempChromaPhoneFile)) QFile::remove(TempChromaPhoneFile);
  TimerAudioProgress.stop();
  TimerPreviewUpdate.stop();
}

void TfrmMain::FailJob(const QString& Error, const QString& Message, uint32_t MessageFlags) {
  {
    // Only the first failure is recorded, so later errors that follow from it cannot hide the
    // cause. The lock ends with this block because FinishFailure takes it again, possibly on this
    // same thread.
    std::lock_guard lock(FFailureLock);
    if (!FFailing) {
      FFailureError = Error;
      FFailureMessage = Message;
      FFailureFlags = MessageFlags;
      FFailing = true;
    }
  }
  // A preparer waiting for the first frame gives up at once.
  WakePreparer();
  const uint64_t Generation = FGeneration;
  // FinishFailure stops the workers and shows a message, so a worker that fails posts it to the
  // main thread and returns. The generation goes along so that a late call cannot touch a newer
  // job.
  if (!IsMainThread()) {
    PostToMainThread(this, [this, Generation] { FinishFailure(Generation); });
    return;
  }
  FinishFailure(Generation);
}

QString TfrmMain::FailureMessage(const QString& Error) const {
  const TProgramOptions& O = FJob.Options;
  // With any hardware option on, the user sees the hardware hint in place of the error text. The
  // error itself still reaches the log and MSG_Convert_Exception.
  if (O.GPU_Nvidia || O.GPU_Intel || O.GPU_Amd) return TxtToolsVideoSaveErrorHardwareHint;
  const QString Name = QLatin1Char('"') + QFileInfo(EndFileName).fileName() + QLatin1Char('"');
  return Format(TxtConvertCreateError, {Name}) + QStringLiteral("\r\n") + TxtConvertErrorDescription + QLatin1Char('"') +
         Error + QLatin1Char('"');
}

void TfrmMain::FinishFailure(uint64_t ForGeneration) {
  // FailJob may be called several times for one job. The first call to get here changes the
  // verdict, and the others return at this test.
  if (ForGeneration != FGeneration || FVerdict != TRenderVerdict::rvRunning) return;
  QString Error, Message;
  uint32_t Flags = MB_ICONERROR;
  {
    std::lock_guard lock(FFailureLock);
    Error = FFailureError;
    Message = FFailureMessage;
    // The caller's flags apply only together with the caller's own message; otherwise the error
    // icon is used.
    if (!Message.isEmpty()) Flags = FFailureFlags;
  }
  // As with an abort, the verdict is set before the workers stop, so that their last events are
  // ignored.
  FVerdict = TRenderVerdict::rvFailed;
  StopConvert = true;
  MSG_Convert_Exception = Error;
  AppLog->LogE(QStringLiteral("The render failed: ") + Error);
  try {
    StopWorkers();
    CleanUpAfterStop();
  } catch (...) {
    // A clean-up that throws is only logged, so the user still gets the message and the dialog
    // still learns of the end.
    AppendExceptionPath(QStringLiteral("TfrmMain.FailJob"));
  }
  PublishTimeline();
  // The message box runs events of its own: the form may be gone when it closes.
  QPointer<TfrmMain> Self(this);
  if (ShowMessage) ShowMessage(Message.isEmpty() ? FailureMessage(Error) : Message, Flags);
  if (!Self) return;
  // The dialog is told last, when the verdict, the clean-up and the timeline are settled.
  if (Dialog) Dialog->EndConvert(this);
}
