// The render form's life cycle, its small routines and the start of a job; the export modes.
#include "engine/render/RenderJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <chrono>
#include <cmath>
#include <soundtouch/SoundTouch.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/effects/EffectsManager.h"
#include "engine/media/OldBackend.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/Storyboard.h"
#include "engine/render/VideoLayerConverter.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/TempManager.h"
#include "foundation/Localization.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"
#include "plx/PlxView.h"

// ---- Export modes ----

namespace {

// Frames the composer may draw before the main task's encoder takes them.
constexpr int32_t kComposerFramesAhead = 2;

std::atomic<bool> gRenderWizardActive{false};
std::atomic<bool> gRenderCuttingOpen{false};
std::atomic<bool> gRenderChromakeyOpen{false};
std::atomic<bool> gRenderWizardMix{false};
std::atomic<int32_t> gRenderWizardMixVolume{128};
std::atomic<bool> gRenderChromakeyMix{false};
std::atomic<int32_t> gRenderChromakeyMixVolume{128};
std::atomic<bool> gRenderCuttingSourceFormat{false};
std::atomic<bool> gRenderCuttingSourceFormatFailed{false};

// The folder of a job's work files below the process's private temporary folder; "" without one.
QString RenderWorkFolder() {
  if (!TempManager || TempManager->TempPath().isEmpty()) return QString();
  return TempManager->TempPath() + QStringLiteral("Splicer-Files/");
}

uint32_t RenderSteadyTick() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  const auto tick = static_cast<uint32_t>(ms);
  return tick == 0 ? 1u : tick;
}

}  // namespace

int64_t RenderNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void TRenderStageFigures::Reset() {
  for (std::atomic<int64_t>* F : {&DecodeNs, &ComposeNs, &ConvertNs, &HookWaitNs, &HookFrames, &ComposerComposeNs,
                                  &ComposerConvertNs, &ComposerWaitNs, &EncodeNs, &BoundaryStallNs,
                                  &BoundaryStallMaxNs, &Boundaries, &OverlayNs, &LevelWaitNs})
    F->store(0);
}

void TRenderTimeline::Reset() {
  for (std::atomic<int64_t>& At : FAt) At = 0;
}

void TRenderTimeline::Mark(TRenderMark Mark) {
  int64_t Unset = 0;
  FAt[Mark].compare_exchange_strong(Unset, RenderNowNs());
}

TRenderTimes TRenderTimeline::Times() const {
  TRenderTimes T{};
  for (size_t i = 0; i < T.size(); ++i) T[i] = FAt[i];
  return T;
}

namespace {
std::mutex gRenderLastTimesLock;  // guards gRenderLastTimes
TRenderTimes gRenderLastTimes{};
}  // namespace

TRenderTimes LastRenderTimes() {
  std::lock_guard lock(gRenderLastTimesLock);
  return gRenderLastTimes;
}

namespace {
std::mutex gRenderHeapLock;  // guards gRenderHeapJobs
int32_t gRenderHeapJobs = 0;
}  // namespace

void RenderLargeBlocksMapped(bool& Held, bool On) {
  std::lock_guard lock(gRenderHeapLock);
  if (Held == On) return;
  Held = On;
  gRenderHeapJobs += On ? 1 : -1;
#ifdef __GLIBC__
  // While a job runs, a block of a megabyte and more (a frame) is mapped on its own and goes back to
  // the system when freed. Left to itself the C library raises that limit to the largest block freed
  // so far, after which frames come from the heaps of the threads that take them, where the freed
  // frames of one decoder stay resident beside the next ones' (a long 1080p export held a third more
  // memory than its frames need). Between jobs the limit stays high: the editor's own pictures are
  // made and freed often, and a fresh mapping for each costs its page faults again. The heaps' free
  // tops are given back above twice that limit, as the library itself pairs them, and what the heaps
  // hold free when a job begins goes back at once.
  const bool Jobs = gRenderHeapJobs > 0;
  mallopt(M_MMAP_THRESHOLD, Jobs ? 1 << 20 : 32 << 20);
  mallopt(M_TRIM_THRESHOLD, Jobs ? 2 << 20 : 64 << 20);
  if (On) malloc_trim(0);
#endif
}

void TfrmMain::PublishTimeline() {
  RenderLargeBlocksMapped(FLargeBlocksMapped, false);
  std::lock_guard lock(gRenderLastTimesLock);
  gRenderLastTimes = FTimeline.Times();
}

bool IsWizardActive() { return gRenderWizardActive; }
bool IsCuttingVideoOpen() { return gRenderCuttingOpen; }
bool IsChromakeyOpen() { return gRenderChromakeyOpen; }
void SetWizardActive(bool Value) { gRenderWizardActive = Value; }
void SetCuttingVideoOpen(bool Value) { gRenderCuttingOpen = Value; }
void SetChromakeyOpen(bool Value) { gRenderChromakeyOpen = Value; }
bool IsCuttingSourceFormat() { return gRenderCuttingOpen && gRenderCuttingSourceFormat; }
void SetCuttingSourceFormat(bool Value) { gRenderCuttingSourceFormat = Value; }
bool CuttingSourceFormatFailed() { return gRenderCuttingSourceFormatFailed; }
void SetCuttingSourceFormatFailed(bool Value) { gRenderCuttingSourceFormatFailed = Value; }

void SetWizardMixMusic(bool Value, int32_t Volume) {
  gRenderWizardMix = Value;
  gRenderWizardMixVolume = Volume;
}
void SetChromakeyMixMusic(bool Value, int32_t Volume) {
  gRenderChromakeyMix = Value;
  gRenderChromakeyMixVolume = Volume;
}
bool WizardMixMusic() { return IsWizardActive() && gRenderWizardMix; }
int32_t WizardMixVolume() { return IsWizardActive() ? gRenderWizardMixVolume.load() : 128; }
bool IsChromakeyMixMusic() { return IsChromakeyOpen() && gRenderChromakeyMix; }
int32_t GetChromakeyMusicVolume() { return IsChromakeyOpen() ? gRenderChromakeyMixVolume.load() : 128; }

TRenderMode CurrentRenderMode() {
  if (IsWizardActive()) return TRenderMode::rmWizard;
  if (IsCuttingVideoOpen()) return TRenderMode::rmCutting;
  if (IsChromakeyOpen()) return TRenderMode::rmChromakey;
  return TRenderMode::rmProject;
}

bool IsProjectMixMusic(const TProjectSplicer* Project) {
  if (CurrentRenderMode() != TRenderMode::rmProject || !Project) return false;
  if (!Project->AudioList || Project->AudioList->AudioFiles.empty()) return false;
  return Project->MixMusic();
}

void InitializeMainUnit() {
  if (!AppLog) return;
  AppLog->LogI(QStringLiteral("MainUnit: initialization bgn"));
  AppLog->LogI(QStringLiteral("MainUnit: initialization end"));
}

// ---- The form ----

TfrmMain::TfrmMain(TProjectSplicer* AProject, IProjectHost* AHost, QObject* Parent)
    : QObject(Parent), Project(AProject), Host(AHost) {
  ShowMessage = [](const QString& Text, uint32_t Flags) { ShowMessageBox(Text, Flags); };
  AskMessage = [](const QString& Text, uint32_t Flags) { return ShowMessageBox(Text, Flags); };
  TickCount = RenderSteadyTick;
  FFEncoderMain = std::make_unique<TFFEncoder>();
  FFEncoder = std::make_unique<TFFEncoder>();
  FConverter = std::make_unique<TFFEncoder>();
  FConverterOld = std::make_unique<TEncoderOld>();
  FFEncoderCutting = std::make_unique<TFFEncoder>();
  FFEncoderChromakey = std::make_unique<TFFEncoder>();
  FFEncoderMerge = std::make_unique<TFFEncoder>();
  FIA = NewFrameInputAdapter();
  // The composer draws frame n + 1 on the input's reader while the task converts and encodes frame
  // n; two frames on their way keep both busy through a frame that takes longer on one side.
  FIA->ReadAhead = kComposerFramesAhead;
  WIA = std::make_unique<TWaveInputAdapter>();
  FFDecoder1 = std::make_unique<TFFDecoder>();
  // It probes: a picture or two at most, which one thread decodes at once.
  FFDecoder1->SetDecodeThreadCount(1);
  FFDecoder1Old = CreateOldDecoder();
  SilenceFile = AppPath + QStringLiteral("Data/Media/Silent.flac");
  PlxConv = TPlxView::Create(nullptr);
  EditPath = RenderWorkFolder();

  // The main frame input counts the frames the composer delivers; once the job ended (or failed) it
  // ends the stream. It runs on the input's reader thread; the time between two reads is the
  // composer's wait for a place in the encoder's queue.
  // A frame nothing draws on goes to the encoder as decoded (Frame) instead of through the canvas.
  FIA->OnReadFrame = [this](TObject* Sender, TBitmap32& Canvas, AVFrame* Frame, TInputFrameInfo& Info) -> int32_t {
    // A job that fails or is aborted never ends its stream: the encoder is stopped instead, so that
    // it writes no file over the user's.
    if (FFailing || FVerdict != TRenderVerdict::rvRunning) return FFReadAgain;
    try {
      if (FComposerLeftNs != 0) FStageFigures.EncodeNs += RenderNowNs() - FComposerLeftNs;
      FComposerOut = Frame;
      int32_t Result = FIAReadFrameCanvas(Sender, Canvas, Info);
      FComposerOut = nullptr;
      FComposerLeftNs = RenderNowNs();
      if (Result == 0) {
        if (++FMainFrames == 1) {
          FTimeline.Mark(rtFirstFrame);
          // The sources ahead start decoding now.
          WakePreparer();
        }
      } else if (Result == FFReadEnd) {
        FTimeline.Mark(rtLastFrame);
      }
      if (Result < 0 && Result != FFReadAgain && (FFailing || FVerdict != TRenderVerdict::rvRunning))
        Result = FFReadAgain;
      return Result;
    } catch (const std::exception& E) {
      FComposerOut = nullptr;
      FailJob(ExceptionMessage(E));
    } catch (...) {
      FComposerOut = nullptr;
      FailJob(QStringLiteral("TfrmMain.FIAReadFrameCanvas"));
    }
    return FFReadAgain;
  };
  WIA->OnReadWaveData = [this](TObject* Sender, uint8_t* Buffer, TInputWaveInfo& Info) -> int32_t {
    if (FFailing || FVerdict != TRenderVerdict::rvRunning) return FFReadEnd;
    try {
      // The join's decoders are opened and positioned here, on its worker, before it reads.
      if (FJoinListPending.exchange(false)) InitAudioList();
      return WaveAnswer(FWaveMainMix ? WIAMainMixReadWaveData(Sender, Buffer, Info) : WIAReadWaveData(Sender, Buffer, Info),
                        Info);
    } catch (const std::exception& E) {
      FailJob(ExceptionMessage(E));
    } catch (...) {
      FailJob(QStringLiteral("TfrmMain.WIAReadWaveData"));
    }
    return FFReadEnd;
  };

  WIA->OnReadClose = [this](TObject* Sender) { WIAReadClose(Sender); };

  TimerUpdateProgress.setInterval(1000);
  TimerAudioProgress.setInterval(500);
  TimerPreviewUpdate.setInterval(500);
  TimerPreviewUpdate.setSingleShot(true);
  connect(&TimerUpdateProgress, &QTimer::timeout, this, [this] { TimerUpdateProgressTimer(); });
  connect(&TimerAudioProgress, &QTimer::timeout, this, [this] { TimerAudioProgressTimer(); });
  connect(&TimerPreviewUpdate, &QTimer::timeout, this, [this] { TimerPreviewUpdateTimer(); });
  TimerUpdateProgress.start();
  BindFormEvents();
}

TfrmMain::~TfrmMain() {
  try {
    Shutdown();
  } catch (...) {
  }
  TimerUpdateProgress.stop();
  TimerAudioProgress.stop();
  TimerPreviewUpdate.stop();
  // Everything is stopped: the sources, adapters and encoders go in any order.
  VideoList.clear();
  RenderLargeBlocksMapped(FLargeBlocksMapped, false);
  PhoneVideo.reset();
  FIAs.clear();
  FAudioConverter.reset();
  FThreadOpenGLRender1.reset();
  FThreadOpenGLRender2.reset();
  try {
    FreeAudioDecoders();
  } catch (...) {
  }
  if (PlxConv) PlxConv->Free();
  PlxConv = nullptr;
}

void TfrmMain::Shutdown() {
  if (FVerdict == TRenderVerdict::rvRunning) FVerdict = TRenderVerdict::rvAborted;
  StopConvert = true;
  StopWorkers();
}

std::unique_ptr<TFrameInputAdapter> TfrmMain::NewFrameInputAdapter() {
  auto Adapter = std::make_unique<TFrameInputAdapter>();
  Adapter->TriggerEventInMainThread = false;
  return Adapter;
}

void TfrmMain::BindFormEvents() {
  FConverter->OnProgress = ProgressHandler(&TfrmMain::FFEncoderProgress);
  FConverter->OnTerminate = TerminateHandler(&TfrmMain::FFEncoderTerminate);
  FConverterOld->SetOnProgress(ProgressHandler(&TfrmMain::FFEncoderProgress));
  FConverterOld->SetOnTerminate(TerminateHandler(&TfrmMain::FFEncoderTerminateOld));
  FFEncoder->OnProgress = ProgressHandler(&TfrmMain::FFEncoderProgress);
  FFEncoder->OnTerminate = TerminateHandler(&TfrmMain::FFEncoderTerminate);
  FFEncoderMain->OnProgress = ProgressHandler(&TfrmMain::FFEncoderMainProgress);
  FFEncoderMain->OnTerminate = TerminateHandler(&TfrmMain::FFEncoderMainTerminate);
  FFEncoderMerge->OnProgress = ProgressHandler(&TfrmMain::FFEncoderMergeProgress);
  FFEncoderMerge->OnTerminate = TerminateHandler(&TfrmMain::FFEncoderMergeTerminate);
  FFEncoderCutting->OnProgress = ProgressHandler(&TfrmMain::FFEncoderCuttingProgress);
  FFEncoderCutting->OnTerminate = TerminateHandler(&TfrmMain::FFEncoderCuttingTerminate);
}

bool TfrmMain::BeginJob() {
  AppLog->LogI(QStringLiteral("TfrmMain.BeginJob"));
  // Whatever still runs of the last job stops first; its sources go with it.
  Shutdown();
  VideoList.clear();
  PhoneVideo.reset();
  FIAs.clear();
  FreeAudioDecoders();
  // Stopped render threads never run again: the next job makes its own.
  FThreadOpenGLRender1.reset();
  FThreadOpenGLRender2.reset();
  FPLXSize.clear();
  FOldTimeStamp = 0;
  ++FGeneration;

  {
    std::lock_guard lock(FFailureLock);
    FFailureError.clear();
    FFailureMessage.clear();
    FFailureFlags = MB_ICONERROR;
  }
  FFailing = false;
  FCuttingSourceFormat = false;
  FCuttingWritten.clear();
  FCuttingFloatFaults = 0;
  FPreviewOff = false;
  FPreviewFailureLogged = false;
  TaskCountPrepared = 0;
  TaskCountPreparedOld = 0;
  FConverterFinished = false;
  FConverterFinishedOld = false;
  FAddAudio = false;
  NumberActiv = 0;
  FinishConvert = 0;
  FFadePositions.clear();
  FFadeCount = 0;
  FVolumes.clear();
  FReadSizes.clear();
  FReachEOFs.clear();
  FNeedToReads.clear();
  FReadSizeDecoder.clear();
  FCount = 0;
  Numb = 0;
  FWaveMainMix = false;
  FJoinListPending = false;
  FWaveAgainStamp = -1;
  FWaveAgainCount = 0;
  FOutFile.clear();
  FOutAFile.clear();
  FOutOFile.clear();
  ConvertDurration = 0;
  ProgressVideo = 0;
  ProgressAudio = 0;
  ProgressBarAudio = {};
  ProgressBarVideo = {};
  FMerge = false;
  FMerging = false;
  PreviewPTS = 0;
  MSG_Convert_Exception.clear();
  ArrFiles.clear();
  TimePreview = 0;
  TimerJoinTag = 0;
  StatusAudioText.clear();
  FAudioStageFile.clear();
  FAudioStageOptions.clear();
  FMainAudioInput.clear();
  FMainFrames = 0;
  FPassedFrames = 0;
  FStageFigures.Reset();
  FComposerLeftNs = 0;
  FTimeline.Reset();
  FTimeline.Mark(rtJobBegun);
  Images.clear();
  ListBox1.clear();
  TempChromaPhoneFile.clear();
  TimerAudioProgress.stop();
  TimerPreviewUpdate.stop();
  TakeSnapshot();

  EditPath = RenderWorkFolder();
  if (!EditPath.isEmpty()) DeleteTempDir();
  if (EditPath.isEmpty() || !QDir().mkpath(EditPath)) {
    AppLog->LogE(QStringLiteral("TfrmMain.BeginJob: the work folder \"%1\" cannot be made").arg(EditPath));
    MSG_Convert_Exception = TxtConvertCannotCreateWorkFolder;
    FVerdict = TRenderVerdict::rvFailed;
    return false;
  }
  BindFormEvents();
  StopConvert = false;
  FVerdict = TRenderVerdict::rvRunning;
  RenderLargeBlocksMapped(FLargeBlocksMapped, true);
  return true;
}

void TfrmMain::TakeSnapshot() {
  FJob = TRenderJobSnapshot{};
  FJob.Mode = CurrentRenderMode();
  FJob.Options = ProgramOptions;
  // The open tool's choice to mix its music with the clip's sound.
  if (FJob.Mode == TRenderMode::rmWizard) {
    FJob.ToolMixMusic = WizardMixMusic();
    FJob.ToolMixVolume = WizardMixVolume();
  } else if (FJob.Mode == TRenderMode::rmChromakey) {
    FJob.ToolMixMusic = IsChromakeyMixMusic();
    FJob.ToolMixVolume = GetChromakeyMusicVolume();
  }
  if (Project) {
    FJob.ProgramTemp = Project->ProgramTemp();
    FJob.Ratio = Project->Ratio();
    FJob.ProjectDuration = Project->GetProjectDuration();
    FJob.MixMusic = FJob.Mode == TRenderMode::rmProject && IsProjectMixMusic(Project);
    if (Project->AudioList) FJob.AudioFiles = Project->AudioList->AudioFiles;
    FJob.ClipCount = Project->StoryBoard ? Project->StoryBoard->FrameList().Count() : 0;
  }
  if (Host) {
    FJob.VideoWidth = Host->VideoWidth();
    FJob.VideoHeigth = Host->VideoHeigth();
    FJob.LayersOn = Host->Down(pobLayersOn);
    FJob.VideoLayersOn = Host->Down(pobVideoLayersOn);
  }
}

TRenderPhotoContext TfrmMain::PhotoContext() const {
  TRenderPhotoContext C;
  C.FrameWidth = FFrameWidth;
  C.FrameHeight = FFrameHeight;
  C.Ratio = FJob.Ratio;
  C.HostVideoWidth = FJob.VideoWidth;
  C.HostVideoHeigth = FJob.VideoHeigth;
  C.FrameRate = ConvertOO.FrameRate;
  C.VideoOverlayTimeLength = FVideoOverlayTimeLength;
  return C;
}

// ---- Small routines ----

void TfrmMain::AddTempFile(const QString& FileName) { ArrFiles << FileName; }

void TfrmMain::DeleteFiles() {
  for (const QString& Name : ArrFiles)
    if (!Name.isEmpty() && QFileInfo::exists(Name)) QFile::remove(Name);
  ArrFiles.clear();
}

void TfrmMain::DeleteTempDir() {
  try {
    if (!EditPath.isEmpty() && QFileInfo::exists(EditPath)) DeleteFolderTree(EditPath);
  } catch (...) {
  }
}

void TfrmMain::EnsureBuffer(int32_t Size) {
  if (Size <= 0 || (FBuffer && FBufSize >= Size)) return;
  FBuffer.reset();
  FBufSize = 0;
  FBuffer = std::make_unique<uint8_t[]>(static_cast<size_t>(Size));
  FBufSize = Size;
}

void TfrmMain::FreeAudioDecoders() {
  try {
    for (auto* List : {&FFDecoders, &FFDecodersSrc})
      for (auto& Decoder : *List)
        if (Decoder) Decoder->CloseFile();
    FFDecoders.clear();
    FFDecodersSrc.clear();
    ArrSoundTouch.clear();
  } catch (...) {
  }
}

namespace {

// Stops an encoder and waits for its workers; a stop that raises is tried once more.
template <class E>
void RenderStopWaiting(E* Encoder) {
  if (!Encoder) return;
  try {
    Encoder->Stop(true);
  } catch (...) {
    try {
      Encoder->Stop(true);
    } catch (...) {
    }
  }
}

// Asks an encoder to stop without waiting for it.
void RenderAskStop(TFFEncoder* Encoder) {
  if (!Encoder) return;
  try {
    Encoder->Stop(false);
  } catch (...) {
  }
}

// A source's encoders without events (they are stopped).
void RenderClearSourceEvents(TVideo& V, bool KeepHooks) {
  if (V.EncoderNew) {
    V.EncoderNew->OnProgress = nullptr;
    V.EncoderNew->OnTerminate = nullptr;
    if (!KeepHooks) {
      V.EncoderNew->OnVideoOutputHook = nullptr;
      V.EncoderNew->OnVideoInputHook = nullptr;
    }
  }
  if (V.EncoderOld) {
    V.EncoderOld->SetOnProgress(nullptr);
    V.EncoderOld->SetOnTerminate(nullptr);
    if (!KeepHooks) V.EncoderOld->SetOnVideoOutputHook(nullptr);
  }
}

void RenderStopSource(TVideo& V) {
  // A task waiting in its hook for room in the queue goes on at once.
  V.Frames.Stop();
  std::lock_guard lock(V.TaskLock);
  if (V.TaskState == 1) V.TaskState = 2;
  RenderStopWaiting(V.EncoderNew.get());
  RenderStopWaiting(V.EncoderOld.get());
}

// A source done with: its encoders stopped and joined, their events cleared, its tag -1.
void RenderReleaseSource(TVideo& V, bool KeepHooks) {
  try {
    RenderStopSource(V);
    RenderClearSourceEvents(V, KeepHooks);
    V.SetTag(-1);
  } catch (...) {
  }
}

}  // namespace

void TfrmMain::StopWorkers() {
  // No source's task is set up any more.
  StopPreparer();
  // Every task hears of the stop before any wait of a hook or of the composer ends: a composer or
  // a decode task woken first would take its woken read for the end of its input and finish its
  // file, flushing the encoder's delayed frames, before it saw the stop.
  for (TFFEncoder* E : {FConverter.get(), FFEncoder.get(), FFEncoderMain.get(), FFEncoderCutting.get(),
                        FFEncoderChromakey.get(), FFEncoderMerge.get()})
    RenderAskStop(E);
  for (auto& V : VideoList)
    if (V) {
      RenderAskStop(V->EncoderNew.get());
      if (V->EncoderOld) V->EncoderOld->Stop(false);
    }
  if (PhoneVideo) RenderAskStop(PhoneVideo->EncoderNew.get());
  // Every wait of a hook or of the composer ends then, so that the workers can be joined.
  for (auto& V : VideoList)
    if (V) V->Frames.Stop();
  if (PhoneVideo) PhoneVideo->Frames.Stop();
  if (FVideoLayers) FVideoLayers->Stop();
  if (FThreadOpenGLRender1) FThreadOpenGLRender1->RequestStop();
  if (FThreadOpenGLRender2) FThreadOpenGLRender2->RequestStop();
  RenderStopWaiting(FConverter.get());
  RenderStopWaiting(FConverterOld.get());
  RenderStopWaiting(FFEncoder.get());
  RenderStopWaiting(FFEncoderMain.get());
  RenderStopWaiting(FFEncoderCutting.get());
  RenderStopWaiting(FFEncoderChromakey.get());
  RenderStopWaiting(FFEncoderMerge.get());
  if (FAudioConverter) {
    try {
      FAudioConverter->Stop();
    } catch (...) {
    }
  }
  for (auto& V : VideoList)
    if (V) RenderStopSource(*V);
  if (PhoneVideo) RenderStopSource(*PhoneVideo);
}

void TfrmMain::FreeEncoders() {
  for (auto& V : VideoList)
    if (V) RenderReleaseSource(*V, false);
}

void TfrmMain::FreeEncodersToActiv() {
  const int32_t Last = std::min<int32_t>(NumberActiv, static_cast<int32_t>(VideoList.size()) - 1);
  for (int32_t i = 0; i <= Last; ++i)
    if (TVideo* V = VideoList[static_cast<size_t>(i)].get()) RenderReleaseSource(*V, true);
  if (FJob.Mode == TRenderMode::rmChromakey && PhoneVideo) RenderReleaseSource(*PhoneVideo, true);
}

int64_t TfrmMain::GetDurration(const QString& FileName, int32_t ActiveAudioStreamIndex) {
  try {
    // A DVD title is measured by the old back-end's decoder, any other file by the pack's.
    TDecoderNew Pack(FFDecoder1.get());
    const auto Detach = qScopeGuard([&] { Pack.DetachDecoder(); });  // the decoder stays the form's
    TDecoderCustom* D = IsDVDFileName(FileName) && FFDecoder1Old ? FFDecoder1Old.get() : &Pack;
    D->CloseFile();
    if (!D->LoadFile(FileName)) return 0;
    const int32_t Stream = ActiveAudioStreamIndex < 0 ? D->FirstAudioStreamIndex() : ActiveAudioStreamIndex;
    int64_t Result = -1;
    if (Stream >= 0) Result = D->AudioStreamInfo(Stream).DurationScaled;
    if (Result < 0) Result = D->FileStreamInfo().Duration;
    D->CloseFile();
    return std::max<int64_t>(0, Result);
  } catch (...) {
    AppendExceptionPath(QStringLiteral("TfrmMain.GetDurration"));
    return 0;
  }
}

void TfrmMain::AddToLog(const QString& Text) {
  // The form is never shown, so its log keeps nothing.
  Q_UNUSED(Text);
}

int64_t TfrmMain::Hundredths(int64_t Microseconds) { return Round(static_cast<double>(Microseconds) / 10000.0); }

QString TfrmMain::ProgressTimeText(int64_t Microseconds) {
  if (Microseconds < 0) return QStringLiteral("N/A");
  const int64_t Ms = Microseconds / 1000;
  return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(Ms / 3600000),
                           static_cast<long long>(Ms / 60000 % 60), static_cast<long long>(Ms / 1000 % 60),
                           static_cast<long long>(Ms % 1000));
}

int64_t TfrmMain::ExpectedFrameCount() const {
  if (!(FFrameDuration > 0) || FinishConvert <= 0) return 0;
  const double Frames = std::ceil(static_cast<double>(FinishConvert) / (FFrameDuration * 1000.0) - 1e-9);
  return Frames < 1e15 ? static_cast<int64_t>(Frames) : int64_t(1e15);
}
