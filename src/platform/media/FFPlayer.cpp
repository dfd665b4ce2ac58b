#include "platform/media/FFPlayer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <pthread.h>
#include <system_error>
#include <thread>

#include "platform/base/LogSink.h"
#include "platform/base/MainThread.h"
#include "platform/media/FFPlayerSession.h"

namespace {

// Frees sessions whose threads have been joined, off the thread that stopped them: closing a decoder
// joins the decoder's own threads and frees its buffers, which would otherwise hold the window up in
// every stop. A freed session touches neither its player nor any screen. The thread runs while there
// is something to free and then ends; the next hand-over, FFFinishPlayerThreads or the end of the
// process joins it.
class TSessionFreer {
public:
  static TSessionFreer& Instance() {
    static TSessionFreer Freer;
    return Freer;
  }

  void Give(std::vector<std::shared_ptr<TFFPlayerSession>>& Sessions) {
    std::lock_guard lock(FLock);
    for (auto& session : Sessions)
      if (session) FQueue.push_back(std::move(session));
    Sessions.clear();
    if (FRunning || FQueue.empty()) return;
    // A thread that is not running has left its loop: the join returns at once.
    if (FThread.joinable()) FThread.join();
    try {
      FThread = std::thread([this] { Run(); });
      pthread_setname_np(FThread.native_handle(), "FreeSessions");
      FRunning = true;
    } catch (const std::system_error&) {
      // No thread to be had: they are freed here, as before.
      std::vector<std::shared_ptr<TFFPlayerSession>> now;
      now.swap(FQueue);
    }
  }

  ~TSessionFreer() { Finish(); }

  // Returns once every session handed over so far is freed and the thread has ended.
  void Finish() {
    std::thread thread;
    {
      std::unique_lock lock(FLock);
      FIdle.wait(lock, [this] { return !FRunning; });
      thread = std::move(FThread);
    }
    if (thread.joinable()) thread.join();
  }

private:
  void Run() {
    std::unique_lock lock(FLock);
    while (!FQueue.empty()) {
      std::vector<std::shared_ptr<TFFPlayerSession>> batch;
      batch.swap(FQueue);
      lock.unlock();
      batch.clear();
      lock.lock();
    }
    FRunning = false;
    FIdle.notify_all();
  }

  std::mutex FLock;
  std::condition_variable FIdle;
  std::vector<std::shared_ptr<TFFPlayerSession>> FQueue;
  std::thread FThread;
  bool FRunning = false;
};

}  // namespace

// The liveness token of posted events: an event runs only while the player lives and no Stop(True)
// came after it was posted. A running event is counted, not run under Lock (its handler takes the
// program's own locks, which must never nest inside the player's): a destructor on another thread
// waits for it to end, so the player is never freed under a running one.
struct TFFPlayer::TEventGate {
  std::mutex Lock;
  std::condition_variable Idle;
  bool Alive = true;             // guarded by Lock
  int Running = 0;               // events running now, on the main thread; guarded by Lock
  std::atomic<uint64_t> Era{0};  // raised by Stop(True): events posted before it are dropped
};

// The handlers, copied out under Lock and called without it.
struct TFFPlayer::THandlers {
  mutable std::mutex Lock;
  TFFVideoHookEvent VideoHook;
  TFFAudioHookEvent AudioHook;
  TFFPlayStateEvent State;
  TFFFileOpenEvent FileOpen;
  TNotifyEvent OpenFailed;
  TFFPositionEvent Position;
  TFFFrameHookEvent FrameHook;
};

class TFFPlayer::TCallerScope {
public:
  explicit TCallerScope(TFFPlayer* Player) : FPlayer(Player) {
    std::lock_guard lock(FPlayer->FCallerGuard);
    ++FPlayer->FCallers;
  }
  ~TCallerScope() {
    std::lock_guard lock(FPlayer->FCallerGuard);
    if (--FPlayer->FCallers == 0) FPlayer->FCallersLeft.notify_all();
  }
  TCallerScope(const TCallerScope&) = delete;
  TCallerScope& operator=(const TCallerScope&) = delete;

private:
  TFFPlayer* FPlayer;
};

void TFFPlayer::TStats::Reset() {
  Shown = 0;
  Dropped = 0;
  Late = 0;
  OffsetCount = 0;
  OffsetSum = 0;
  OffsetWorst = 0;
  for (auto& Bucket : OffsetMs) Bucket = 0;
}

void TFFPlayer::TStats::CountOffset(int64_t OffsetUs) {
  ++OffsetCount;
  OffsetSum += OffsetUs;
  int64_t worst = OffsetWorst;
  while (OffsetUs > worst && !OffsetWorst.compare_exchange_weak(worst, OffsetUs)) {
  }
  ++OffsetMs[size_t(std::clamp<int64_t>(OffsetUs / 1000, 0, OffsetBuckets - 1))];
}

TFFPlayer::TFFPlayer()
    : FHandlers(std::make_unique<THandlers>()),
      FGate(std::make_shared<TEventGate>()),
      FDecoder(std::make_unique<TFFDecoder>()) {
  FFInitialize();
}

TFFPlayer::~TFFPlayer() {
  FDying = true;
  StopSession(true);
  {
    // Callers waiting in Open or Seek were woken by the stop; they leave without touching the
    // sessions' threads again.
    std::unique_lock lock(FCallerGuard);
    FCallersLeft.wait(lock, [this] { return FCallers == 0; });
  }
  JoinRetired();
  std::unique_lock lock(FGate->Lock);
  FGate->Alive = false;
  // On the main thread a running event is this destructor's own caller.
  if (!IsMainThread()) FGate->Idle.wait(lock, [this] { return FGate->Running == 0; });
}

// ---------------------------------------------------------------------------------------------
// Settings

void TFFPlayer::SetPlaybackSpeed(double Value) {
  if (!(Value > 0)) return;
  Value = std::clamp(Value, 0.1, 10.0);
  FPlaybackSpeed = Value;
  if (const auto session = Session()) session->SpeedChanged(Value);
}

void TFFPlayer::SetVideoHookBitsPixel(int32_t Value) {
  if (Value == 24 || Value == 32) FVideoHookBitsPixel = Value;
}

int32_t TFFPlayer::AudioStreamIndex() const {
  if (const auto session = Session()) return session->AudioStream();
  return FAudioStreamIndex;
}

QString TFFPlayer::VideoFilters() const {
  std::lock_guard lock(FSettingsGuard);
  return FVideoFilters;
}

void TFFPlayer::SetVideoFilters(const QString& Value) {
  std::lock_guard lock(FSettingsGuard);
  FVideoFilters = Value.trimmed();
}

bool TFFPlayer::SendFilterCommand(const QString& Target, const QString& Command, const QString& Arg) {
  const auto session = Session();
  return session && session->QueueVideoFilterCommand(Target, Command, Arg);
}

QString TFFPlayer::AudioFilters() const {
  std::lock_guard lock(FSettingsGuard);
  return FAudioFilters;
}

void TFFPlayer::SetAudioFilters(const QString& Value) {
  std::lock_guard lock(FSettingsGuard);
  FAudioFilters = Value.trimmed();
}

QString TFFPlayer::VideoDriver() const {
  std::lock_guard lock(FSettingsGuard);
  return FVideoDriver;
}

void TFFPlayer::SetVideoDriver(const QString& Value) {
  if (Value.trimmed().compare(QLatin1String("directx"), Qt::CaseInsensitive) == 0) return;
  std::lock_guard lock(FSettingsGuard);
  FVideoDriver = Value;
}

void FFFinishPlayerThreads() {
  TSessionFreer::Instance().Finish();
  FFFinishSDLDeviceCloses();
}

bool TFFPlayer::AVLibLoaded() { return TFFDecoder::AVLibLoaded(); }

bool TFFPlayer::LoadAVLib(const QString& Path) { return TFFDecoder::LoadAVLib(Path); }

void TFFPlayer::LogNoSound(const QString& Why) {
  static std::atomic<bool> logged{false};
  if (logged.exchange(true)) return;
  PlatformLogW(QStringLiteral("TFFPlayer: %1; playback goes on without sound").arg(Why));
}

void TFFPlayer::SetTimeSource(std::shared_ptr<TFFTimeSource> Source) {
  std::lock_guard lock(FSettingsGuard);
  FTimeSource = std::move(Source);
}

void TFFPlayer::SetAudioOutputFactory(TFFAudioOutputFactory Factory) {
  std::lock_guard lock(FSettingsGuard);
  FAudioOutputFactory = std::move(Factory);
}

// ---------------------------------------------------------------------------------------------
// Events

#define TM_PLAYER_HANDLER(Name, Type, Field)      \
  void TFFPlayer::SetOn##Name(Type Handler) {     \
    std::lock_guard lock(FHandlers->Lock);        \
    FHandlers->Field = std::move(Handler);        \
  }                                               \
  Type TFFPlayer::On##Name() const {              \
    std::lock_guard lock(FHandlers->Lock);        \
    return FHandlers->Field;                      \
  }

TM_PLAYER_HANDLER(VideoHook, TFFVideoHookEvent, VideoHook)
TM_PLAYER_HANDLER(AudioHook, TFFAudioHookEvent, AudioHook)
TM_PLAYER_HANDLER(State, TFFPlayStateEvent, State)
TM_PLAYER_HANDLER(FileOpen, TFFFileOpenEvent, FileOpen)
TM_PLAYER_HANDLER(OpenFailed, TNotifyEvent, OpenFailed)
TM_PLAYER_HANDLER(Position, TFFPositionEvent, Position)
TM_PLAYER_HANDLER(FrameHook, TFFFrameHookEvent, FrameHook)

#undef TM_PLAYER_HANDLER

void TFFPlayer::Raise(std::function<void()> Call, bool Direct) {
  if (Direct || !FTriggerEventInMainThread) {
    Call();
    return;
  }
  const std::shared_ptr<TEventGate> gate = FGate;
  const uint64_t era = gate->Era;
  PostToMainThread([gate, era, Call = std::move(Call)] {
    {
      std::lock_guard lock(gate->Lock);
      if (!gate->Alive || gate->Era != era) return;
      ++gate->Running;
    }
    struct TRunEnd {
      TEventGate& Gate;
      ~TRunEnd() {
        std::lock_guard lock(Gate.Lock);
        if (--Gate.Running == 0) Gate.Idle.notify_all();
      }
    } end{*gate};
    Call();
  });
}

void TFFPlayer::RaiseState(TPlayState State) {
  Raise([this, State] {
    if (const TFFPlayStateEvent handler = OnState()) handler(this, State);
  });
}

void TFFPlayer::ChangeState(const TFFPlayerSession* From, TPlayState State) {
  {
    std::lock_guard lock(FStateGuard);
    if (From != FSession.get()) return;
    FPlayState = State;
  }
  RaiseState(State);
}

void TFFPlayer::RaisePosition(const TFFPlayerSession* From, int64_t PTS) {
  {
    std::lock_guard lock(FStateGuard);
    if (From != FSession.get()) return;
  }
  Raise([this, PTS] {
    if (const TFFPositionEvent handler = OnPosition()) handler(this, PTS);
  });
}

void TFFPlayer::RaiseFileOpen(const TRenderTargetRef& Screen, int64_t Duration, int32_t Width, int32_t Height) {
  Raise(
      [this, Screen, Duration, Width, Height] {
        const TFFFileOpenEvent handler = OnFileOpen();
        if (!handler) return;
        int32_t screenWidth = Width, screenHeight = Height;
        handler(this, Duration, Width, Height, screenWidth, screenHeight);
        // A size the handler chose becomes a resize request to the target.
        if ((screenWidth != Width || screenHeight != Height) && screenWidth > 0 && screenHeight > 0)
          Screen.RequestResize(screenWidth, screenHeight);
      },
      IsMainThread());
}

void TFFPlayer::RaiseOpenFailed() {
  Raise(
      [this] {
        if (const TNotifyEvent handler = OnOpenFailed()) handler(this);
      },
      IsMainThread());
}

void TFFPlayer::CallVideoHook(QImage& Frame, int64_t PTS, bool& Update) {
  TFFVideoHookEvent handler;
  {
    std::lock_guard lock(FHandlers->Lock);
    handler = FHandlers->VideoHook;
  }
  if (handler) handler(this, Frame, PTS, Update);
}

void TFFPlayer::CallAudioHook(int64_t PTS, int16_t* Samples, int32_t Size, int32_t SampleRate, int32_t Channels) {
  TFFAudioHookEvent handler;
  {
    std::lock_guard lock(FHandlers->Lock);
    handler = FHandlers->AudioHook;
  }
  if (handler) handler(this, PTS, Samples, Size, SampleRate, Channels);
}

void TFFPlayer::SetLastError(const QString& Text) {
  std::lock_guard lock(FStateGuard);
  FLastErrMsg = Text;
}

// ---------------------------------------------------------------------------------------------
// Opening and stopping

std::shared_ptr<TFFPlayerSession> TFFPlayer::Session() const {
  std::lock_guard lock(FStateGuard);
  return FSession;
}

QString TFFPlayer::FileName() const {
  std::lock_guard lock(FStateGuard);
  return FFileName;
}

QString TFFPlayer::LastErrMsg() const {
  std::lock_guard lock(FStateGuard);
  return FLastErrMsg;
}

void TFFPlayer::StopSession(bool Wait) {
  std::shared_ptr<TFFPlayerSession> session;
  {
    std::lock_guard lock(FStateGuard);
    session = std::move(FSession);
    if (session) FRetired.push_back(session);
  }
  if (session) {
    session->RequestStop();
    FPlayState = psStop;
  }
  // A player being freed raises no more events.
  const bool report = session && !FDying;
  // The retired list holds it from here: the join frees it there.
  session.reset();
  if (!Wait) {
    if (report) RaiseState(psStop);
    return;
  }
  JoinRetired();
  // Events posted before this point are dropped.
  ++FGate->Era;
  if (report) RaiseState(psStop);
}

void TFFPlayer::JoinRetired() {
  std::vector<std::shared_ptr<TFFPlayerSession>> retired, keep;
  {
    std::lock_guard lock(FStateGuard);
    retired.swap(FRetired);
  }
  for (auto& session : retired) {
    // A session cannot join its own threads: it is left for a later stop.
    if (session->OnOwnThread())
      keep.push_back(std::move(session));
    else
      session->Join();
  }
  if (!keep.empty()) {
    std::lock_guard lock(FStateGuard);
    for (auto& session : keep) FRetired.push_back(std::move(session));
  }
  // A player being freed frees its sessions itself, before it goes.
  if (!FDying) TSessionFreer::Instance().Give(retired);
}

bool TFFPlayer::Open(const QString& FileName, TRenderTarget* Screen, bool Paused) {
  if (FDying) return false;
  TCallerScope caller(this);
  FFInitialize();
  StopSession(true);
  {
    std::lock_guard lock(FStateGuard);
    FFileName = FileName;
    FLastErrMsg.clear();
  }
  FStats.Reset();

  std::shared_ptr<TFFTimeSource> time;
  TFFAudioOutputFactory output;
  {
    std::lock_guard lock(FSettingsGuard);
    time = FTimeSource ? FTimeSource : std::make_shared<TFFSteadyTimeSource>();
    output = FAudioOutputFactory;
  }
  const TRenderTargetRef screen(Screen);
  auto session = std::make_shared<TFFPlayerSession>(this, time, output, screen);
  QString error;
  if (!session->OpenFile(FileName, error)) {
    session.reset();
    FDecoder->CloseFile();
    SetLastError(error.isEmpty() ? QStringLiteral("Cannot play \"%1\"").arg(FileName) : error);
    FPlayState = psStop;
    RaiseOpenFailed();
    return false;
  }
  // The stream facts for callers; a file the player opened is one the decoder opens too.
  if (!FDecoder->LoadFile(FileName))
    PlatformLogW(QStringLiteral("TFFPlayer: %1").arg(FDecoder->LastErrMsg()));

  RaiseFileOpen(screen, session->Duration(), session->FrameWidth(), session->FrameHeight());
  {
    std::lock_guard lock(FStateGuard);
    if (FDying) return false;
    FSession = session;
    FPlayState = Paused ? psPause : psPlay;
  }
  session->Start(Paused);
  if (Paused && !session->OnOwnThread()) session->WaitFirstFrame();
  if (session->Stopping()) return false;
  RaiseState(Paused ? psPause : psPlay);
  return true;
}

void TFFPlayer::Stop(bool Wait) {
  TCallerScope caller(this);
  StopSession(Wait);
}

// ---------------------------------------------------------------------------------------------
// Playing

void TFFPlayer::Pause() {
  if (const auto session = Session()) session->Pause();
}

void TFFPlayer::Resume() {
  const auto session = Session();
  if (!session) return;
  if (FPlayState == psEnd && !session->Paused()) return;
  session->Resume();
}

void TFFPlayer::TogglePause() {
  const auto session = Session();
  if (!session) return;
  if (session->Paused())
    session->Resume();
  else
    session->Pause();
}

bool TFFPlayer::Paused() const {
  const auto session = Session();
  return session && session->Paused();
}

int64_t TFFPlayer::CurrentPTS() const {
  const auto session = Session();
  return session ? session->CurrentPTS() : AV_NOPTS_VALUE;
}

bool TFFPlayer::CurrentIsPosition() const {
  const auto session = Session();
  return !session || !session->CurrentFrameAbandoned();
}

QImage TFFPlayer::CurrentFrame() const {
  const auto session = Session();
  return session ? session->CurrentFrame(nullptr) : QImage();
}

QImage TFFPlayer::CurrentFramePTS(int64_t& PTS) const {
  PTS = AV_NOPTS_VALUE;
  const auto session = Session();
  return session ? session->CurrentFrame(&PTS) : QImage();
}

void TFFPlayer::Seek(int64_t PTS, TSeekFlags Flags, bool Wait) {
  const auto session = Session();
  if (!session) return;
  TCallerScope caller(this);
  const uint64_t serial = session->RequestSeek(PTS, Flags);
  {
    // A seek after the end plays on from the target.
    std::lock_guard lock(FStateGuard);
    if (FSession == session && FPlayState == psEnd && !session->Paused()) {
      FPlayState = psPlay;
    }
  }
  if (Wait && !session->OnOwnThread()) session->WaitSeek(serial);
}

void TFFPlayer::Seek(double Delta, TSeekFlags Flags, bool Wait) {
  const auto session = Session();
  if (!session) return;
  int64_t current = session->CurrentPTS();
  if (current == AV_NOPTS_VALUE) current = 0;
  const int64_t duration = session->Duration();
  int64_t target;
  const TSeekFlags flags = Flags.Contains(sfBackward) ? TSeekFlags{sfBackward} : TSeekFlags{};
  if (Flags.Contains(sfFrame) && session->HasVideo()) {
    // Whole frames: the middle of the frame that many frames away, so that the frame's own
    // rounded time never decides.
    const int64_t frames = std::max<int64_t>(1, std::llround(std::fabs(Delta) * av_q2d(session->FrameRate())));
    const int64_t step = session->FrameDuration();
    const int64_t move = frames > (INT64_MAX / 4) / step ? INT64_MAX / 4 : frames * step;
    target = FFSatAdd(Delta < 0 ? FFSatSub(current, move) : FFSatAdd(current, move), step / 2);
  } else {
    target = FFSatAdd(current, static_cast<int64_t>(std::llround(std::clamp(Delta, -1e12, 1e12) * 1e6)));
  }
  // Clamped at both ends: the first frame (never a time before the file) and the last.
  target = std::max<int64_t>(target, 0);
  if (duration > 0) target = std::min(target, duration);
  Seek(target, flags, Wait);
}

bool TFFPlayer::Seeking() const {
  const auto session = Session();
  return session && session->Seeking();
}

bool TFFPlayer::ClockStarted() const {
  const auto session = Session();
  return session && session->ClockStarted();
}

bool TFFPlayer::Settled() const {
  const auto session = Session();
  return session && session->Settled();
}

void TFFPlayer::SeekAbort() {
  if (const auto session = Session()) session->AbortSeek();
}

bool TFFPlayer::SeekRequestPending() const {
  const auto session = Session();
  return session && session->SeekRequestPending();
}

bool TFFPlayer::ExactSeekRunning() const {
  const auto session = Session();
  return session && session->ExactSeekRunning();
}

bool TFFPlayer::SeekAbortPending() const {
  const auto session = Session();
  return session && session->SeekAbortPending();
}

bool TFFPlayer::SeekGivenUp() const {
  const auto session = Session();
  return session && session->SeekGivenUp();
}

void TFFPlayer::ResetSeekingFlag() {
  if (const auto session = Session()) session->ResetSeekingFlag();
}

void TFFPlayer::StepToNextFrame() {
  if (const auto session = Session()) session->Step();
}

void TFFPlayer::SeekPreviousFrame() {
  const auto session = Session();
  if (!session || !session->HasVideo()) return;
  session->Pause();
  int64_t current = session->CurrentPTS();
  if (current == AV_NOPTS_VALUE) current = 0;
  // The middle of the frame before; before the first frame the first one holds the target.
  const int64_t target = std::max<int64_t>(FFSatSub(current, session->FrameDuration() / 2), 0);
  Seek(target, TSeekFlags{sfBackward}, false);
}

int32_t TFFPlayer::FrameWidth() const {
  const auto session = Session();
  return session ? session->FrameWidth() : 0;
}

int32_t TFFPlayer::FrameHeight() const {
  const auto session = Session();
  return session ? session->FrameHeight() : 0;
}

AVRational TFFPlayer::VideoFrameRate() const {
  const auto session = Session();
  return session && session->HasVideo() ? session->FrameRate() : AVRational{0, 0};
}

void TFFPlayer::RecreateScreen() {
  if (const auto session = Session()) session->RecreateScreen();
}

std::shared_ptr<TFFVideoState> TFFPlayer::VideoState() const {
  const auto session = Session();
  return session ? session->VideoState() : nullptr;
}

PBitmap TFFPlayer::GetBitmapPtr() {
  const auto session = Session();
  return session ? session->GetBitmapPtr() : nullptr;
}

PBitmap TFFPlayer::GetRGBConverterDIB() const {
  const auto session = Session();
  return session ? session->GetRGBConverterDIB() : nullptr;
}

TFFPlayerStatistics TFFPlayer::Statistics() const {
  TFFPlayerStatistics s;
  s.ShownFrames = FStats.Shown;
  s.DroppedFrames = FStats.Dropped;
  s.LateFrames = FStats.Late;
  s.AVOffsetCount = FStats.OffsetCount;
  s.AVOffsetMeanUs = s.AVOffsetCount > 0 ? double(FStats.OffsetSum) / double(s.AVOffsetCount) : 0;
  s.AVOffsetWorstUs = FStats.OffsetWorst;
  s.AVOffsetMsCounts.reserve(FStats.OffsetMs.size());
  for (const auto& Bucket : FStats.OffsetMs) s.AVOffsetMsCounts.push_back(Bucket.load());
  return s;
}
