/*
 * Plays one audio file at a time through the process's audio engine, by way of a table of bound
 * functions that exists only between Init and FreeBass. The order of calls is Init, then file
 * name, play window and fades, then Open, then Play; closing a stream empties the play window, so
 * the window is set anew for the next Open. Helpers ending in Locked expect FLock to be held, and
 * CloseLocked reports through a flag that a pause event is due, so that the caller raises it after
 * unlocking. The volume is recomputed at timer ticks and once in Play, from envelopes, fades and
 * the maximum volume. An end or cut sync comes back through a shared link object, closes the
 * stream and then raises the end event.
 */
#include "engine/audio/BassPlayer.h"

#include <QFile>

#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"

namespace {

// Exception text: the component for playing audio was not found. CheckLoaded throws it when the
// entry points are not bound.
const QString kBassNotFound = QStringLiteral("Не найден компонент для воспроизведения аудио.");

}  // namespace

TVolumeControlThread::TVolumeControlThread(TBassPlayer* Player) : FBassPlayer(Player) {
  FTimer.setInterval(55);
  // The timeout runs in this object's event loop, so no steps come while that loop is blocked;
  // Play therefore takes a step of its own.
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
    if (FBassPlayer) FBassPlayer->VolumeStep();
  });
  FTimer.start();
}

// Null also stops the timer; only the constructor starts it.
void TVolumeControlThread::SetBassPlayer(TBassPlayer* Value) {
  FBassPlayer = Value;
  if (!Value) FTimer.stop();
}

TBassPlayer::TBassPlayer(TObject* Owner) : FLink(std::make_shared<TLink>()) {
  (void)Owner;
  FContext = AudioEngine().CreateContext();
  FLink->Owner = this;
  FVolumeControlThread = std::make_unique<TVolumeControlThread>(this);
}

TBassPlayer::~TBassPlayer() {
  {
    // Sync callbacks find no player from now on; one already running is waited for (unless it is
    // the one destroying the player).
    std::unique_lock lock(FLink->Lock);
    // From here a sync callback that has not yet counted itself in Running returns at once.
    // Running and Owner share one mutex, so a callback is either counted and waited for, or finds
    // no owner.
    FLink->Owner = nullptr;
    FLink->Idle.wait(lock, [this] {
      return FLink->Running == 0 || FLink->RunningOn == std::this_thread::get_id();
    });
  }
  // The steps end before the state they read is torn down.
  FVolumeControlThread->SetBassPlayer(nullptr);
  FVolumeControlThread.reset();
  {
    std::lock_guard lock(FLock);
    // With the handlers cleared and the raise flag ignored, the closing below sends no event from
    // a half-destroyed player.
    FOnPause = nullptr;
    FOnEndPlaying = nullptr;
    FOnGetTotalTimeEvent = nullptr;
    bool raise = false;
    if (FBassLoaded) CloseLocked(raise);
  }
  // The context is destroyed last, because FreeBass still frees through entry points that name it.
  FreeBass();
  AudioEngine().DestroyContext(FContext);
}

void TBassPlayer::CheckLoaded() const {
  if (!FBassLoaded) throw Exception(kBassNotFound);
}

// Fills the table with functions that capture the engine and the context number by value, not the
// player. Frequency, flags, window and the restart argument are accepted but not used.
void TBassPlayer::BindEntryPoints() {
  TAudioEngine* e = &AudioEngine();
  const uint32_t c = FContext;
  FEntry.BASS_Init = [e, c](int32_t Device, int32_t, uint32_t, uintptr_t) { return e->Init(c, Device); };
  FEntry.BASS_Free = [e, c] { return e->Free(c); };
  // FFmpeg decodes what the plug-ins added: none is ever loaded.
  FEntry.BASS_PluginLoad = [](const QString&, uint32_t) { return uint32_t(0); };
  FEntry.BASS_PluginFree = [](uint32_t) { return false; };
  FEntry.BASS_StreamCreateFile = [e, c](const QString& File, uint32_t) { return e->StreamCreateFile(c, File); };
  FEntry.BASS_StreamFree = [e](uint32_t S) { return e->StreamFree(S); };
  FEntry.BASS_ChannelPlay = [e](uint32_t S, bool) { return e->Play(S); };
  FEntry.BASS_ChannelPause = [e](uint32_t S) { return e->Pause(S); };
  FEntry.BASS_ChannelStop = [e](uint32_t S) { return e->Stop(S); };
  FEntry.BASS_ChannelSetSync = [e](uint32_t S, TAudioSyncKind K, int64_t P, TAudioSyncProc Proc, void* User) {
    return e->SetSync(S, K, P, std::move(Proc), User);
  };
  FEntry.BASS_ChannelRemoveSync = [e](uint32_t S, uint32_t Sync) { return e->RemoveSync(S, Sync); };
  FEntry.BASS_ChannelGetPosition = [e](uint32_t S) { return e->GetPosition(S); };
  FEntry.BASS_ChannelSetPosition = [e](uint32_t S, int64_t B) { return e->SetPosition(S, B); };
  FEntry.BASS_ChannelGetLength = [e](uint32_t S) { return e->GetLength(S); };
  FEntry.BASS_ChannelBytes2Seconds = [e](uint32_t S, int64_t B) { return e->BytesToSeconds(S, B); };
  FEntry.BASS_ChannelSeconds2Bytes = [e](uint32_t S, double Sec) { return e->SecondsToBytes(S, Sec); };
  FEntry.BASS_ErrorGetCode = [] { return static_cast<int32_t>(TAudioEngine::LastError()); };
  FEntry.BASS_ChannelGetAttribute = [e](uint32_t S, float& V) {
    return e->GetAttribute(S, TAudioAttribute::Volume, V);
  };
  FEntry.BASS_ChannelSetAttribute = [e](uint32_t S, float V) {
    return e->SetAttribute(S, TAudioAttribute::Volume, V);
  };
}

bool TBassPlayer::Init(uintptr_t Window) {
  // Drops an earlier binding, its streams included, before a new one is made. On the first Init
  // the table is empty and nothing is freed.
  FreeBass();
  std::lock_guard lock(FLock);
  FWindow = Window;
  if (AppLog) AppLog->LogI(QStringLiteral("TBassPlayer: sound through the audio engine (library \"%1\")").arg(FBassLibrary));
  BindEntryPoints();
  if (FEntry.BASS_Free) FEntry.BASS_Free();
  bool ready = false;
  FDevice = 0;
  // The first device that opens wins. FDevice stays 0 both when device 0 was taken and when none
  // opened, so SoundOutput is false in either case, while the return value tells the two apart.
  for (int32_t device : {-1, 1, 0}) {
    if (FEntry.BASS_Init(device, 44100, 0, FWindow)) {
      ready = true;
      FDevice = device;
      break;
    }
  }
  if (ready && FDevice == 0 && AppLog) AppLog->LogW(QStringLiteral("TBassPlayer: no sound output device"));
  const TBassEntryPoints& p = FEntry;
  // FBassLoaded says that the entry points are bound, not that a device opened. BASS_ErrorGetCode
  // is left out of the test because ErrorCode checks it for itself.
  FBassLoaded = p.BASS_Init && p.BASS_Free && p.BASS_PluginLoad && p.BASS_PluginFree && p.BASS_StreamCreateFile &&
                p.BASS_StreamFree && p.BASS_ChannelPlay && p.BASS_ChannelPause && p.BASS_ChannelStop &&
                p.BASS_ChannelSetSync && p.BASS_ChannelRemoveSync && p.BASS_ChannelGetPosition &&
                p.BASS_ChannelSetPosition && p.BASS_ChannelGetLength && p.BASS_ChannelBytes2Seconds &&
                p.BASS_ChannelSeconds2Bytes && p.BASS_ChannelGetAttribute && p.BASS_ChannelSetAttribute;
  return ready;
}

bool TBassPlayer::SoundOutput() const {
  std::lock_guard lock(FLock);
  return FBassLoaded && FDevice != 0;
}

// Close works before the first Init too, since it returns early without a stream. The window
// handle is copied out first so that Init is called with the lock released.
bool TBassPlayer::ReInit() {
  Close();
  FreeBass();
  uintptr_t window;
  {
    std::lock_guard lock(FLock);
    window = FWindow;
  }
  return Init(window);
}

// Returns false when nothing was bound. It raises no pause event and, unlike CloseLocked, leaves
// the play window as it was. Afterwards CheckLoaded throws until Init binds the table again.
bool TBassPlayer::FreeBass() {
  std::lock_guard lock(FLock);
  bool result = false;
  if (FEntry.BASS_Free) {
    for (uint32_t* plugin : {&PluginWMA, &PluginFLAC, &PluginAAC, &PluginALAC, &PluginAC3}) {
      if (*plugin && FEntry.BASS_PluginFree) FEntry.BASS_PluginFree(*plugin);
      *plugin = 0;
    }
    result = FEntry.BASS_Free();
    // The engine freed the context's streams with it.
    FStreamHandle = FPlaySync1 = FPlaySync2 = 0;
    if (FMode != bsmClose) FMode = bsmClose;
  }
  FEntry = TBassEntryPoints();
  FBassLoaded = false;
  return result;
}

uint32_t TBassPlayer::Open() {
  bool raise = false;
  uint32_t handle = 0;
  {
    std::lock_guard lock(FLock);
    CheckLoaded();
    FLocked = true;
    // Closing a stream that is still open sets the play window to 0..0, so a window set before
    // this call is lost. To play a new window, call Close first, then set the window, then Open.
    if (FStreamHandle) CloseLocked(raise);
    FStreamHandle = FEntry.BASS_StreamCreateFile(FFileName, 0x80000000u);
    if (FStreamHandle) {
      FMode = bsmOpen;
      ApplyVolumeLocked();
      // The callback holds its own reference to the link, so the link outlives the player, and the
      // mutex and counter stay valid even if the handler destroys the player.
      TAudioSyncProc proc = [link = FLink](uint32_t, uint32_t Stream, void* User) {
        TBassPlayer* owner;
        {
          std::lock_guard l(link->Lock);
          if (!link->Owner || !User) return;
          owner = link->Owner;
          ++link->Running;
          link->RunningOn = std::this_thread::get_id();
        }
        // An exception is swallowed here so that Running is still counted down; otherwise the
        // destructor would wait forever.
        try {
          owner->EndPlayingSync(Stream);
        } catch (...) {
        }
        std::lock_guard l(link->Lock);
        --link->Running;
        link->RunningOn = std::thread::id();
        link->Idle.notify_all();
      };
      FPlaySync1 = FEntry.BASS_ChannelSetSync(FStreamHandle, TAudioSyncKind::End, 0, proc, this);
      // A cut sync is needed only when the window ends inside the file. In an 8000 ms file a
      // maximum of 5000 sets one at 5.0 seconds; a maximum of 9000 or 0 leaves only the end sync.
      if (FMaxPosition > 0 && FMaxPosition < LengthLocked())
        FPlaySync2 = FEntry.BASS_ChannelSetSync(
            FStreamHandle, TAudioSyncKind::Cut,
            FEntry.BASS_ChannelSeconds2Bytes(FStreamHandle, double(FMaxPosition) / 1000), proc, this);
      else
        FPlaySync2 = 0;
    }
    // Fades that do not fit share the window equally: a window of 0..3000 with fades of 2000 and
    // 2000 gets 1500 and 1500. With an empty window both become 0.
    if (FMaxPosition - FMinPosition < FFaderIn + FFaderOut) {
      FFaderIn = (FMaxPosition - FMinPosition) / 2;
      FFaderOut = FFaderIn;
    }
    FLocked = false;
    handle = FStreamHandle;
  }
  if (raise) RaisePause();
  return handle;
}

// Serves both the end and the cut sync. Whichever comes first closes the stream, so the other
// fails the handle test and the end event is raised once per stream. The pause event goes out
// before the end event, and both with the lock released.
void TBassPlayer::EndPlayingSync(uint32_t Stream) {
  bool raise = false;
  TNotifyEvent onEnd;
  {
    std::lock_guard lock(FLock);
    // A sync of a stream closed or replaced since it was sent.
    if (!FStreamHandle || Stream != FStreamHandle) return;
    CloseLocked(raise);
    onEnd = FOnEndPlaying;
  }
  if (raise) RaisePause();
  if (onEnd) onEnd(this);
}

bool TBassPlayer::Play() {
  uint32_t stream;
  {
    std::lock_guard lock(FLock);
    CheckLoaded();
    if (!FStreamHandle) return false;
    ApplyVolumeLocked();
    stream = FStreamHandle;
  }
  // Sets the level for the current position before any sound, so a fade-in does not begin with a
  // burst at full volume. The step may call the host for its time and so runs without the lock,
  // which is why the stream is compared again below.
  VolumeStep();
  std::lock_guard lock(FLock);
  if (!FStreamHandle || FStreamHandle != stream) return false;
  if (!FEntry.BASS_ChannelPlay(FStreamHandle, false)) return false;
  FMode = bsmPlay;
  return true;
}

bool TBassPlayer::Pause() {
  {
    std::lock_guard lock(FLock);
    CheckLoaded();
    if (!FStreamHandle || !FEntry.BASS_ChannelPause(FStreamHandle)) return false;
    FMode = bsmPause;
  }
  RaisePause();
  return true;
}

bool TBassPlayer::Stop() {
  {
    std::lock_guard lock(FLock);
    CheckLoaded();
    if (!FStreamHandle || !FEntry.BASS_ChannelStop(FStreamHandle)) return false;
    // Goes to the start of the file, not to FMinPosition. The stream stays open in pause mode and
    // can be played again.
    SetPosition(0);
    FMode = bsmPause;
  }
  RaisePause();
  return true;
}

// Needs FLock held. Raise is only ever set to true, so callers start it at false and call
// RaisePause after unlocking. The handles are cleared even if the engine reports that freeing
// failed; fades and volume are kept.
bool TBassPlayer::CloseLocked(bool& Raise) {
  if (!FStreamHandle) return false;
  CheckLoaded();
  if (FMode == bsmPlay) FEntry.BASS_ChannelStop(FStreamHandle);
  if (FPlaySync1) FEntry.BASS_ChannelRemoveSync(FStreamHandle, FPlaySync1);
  if (FPlaySync2) FEntry.BASS_ChannelRemoveSync(FStreamHandle, FPlaySync2);
  const bool freed = FEntry.BASS_StreamFree(FStreamHandle);
  FPlaySync1 = FPlaySync2 = FStreamHandle = 0;
  FMaxPosition = FMinPosition = 0;
  FMode = bsmClose;
  Raise = true;
  return freed;
}

bool TBassPlayer::Close() {
  bool raise = false, freed;
  {
    std::lock_guard lock(FLock);
    freed = CloseLocked(raise);
  }
  if (raise) RaisePause();
  return freed;
}

// Call it with FLock released: the mutex is recursive, so an outer lock would still be held while
// the handler runs.
void TBassPlayer::RaisePause() {
  TNotifyEvent onPause;
  {
    std::lock_guard lock(FLock);
    onPause = FOnPause;
  }
  if (onPause) onPause(this);
}

int32_t TBassPlayer::ErrorCode() {
  std::lock_guard lock(FLock);
  return FEntry.BASS_ErrorGetCode ? FEntry.BASS_ErrorGetCode() : -17;
}

void TBassPlayer::ClearParams() {
  Close();
  std::lock_guard lock(FLock);
  FFileName.clear();
  FMinPosition = FMaxPosition = FFaderIn = FFaderOut = 0;
  FMaxVolume = 100;
  // This needs the bound library, so ClearParams throws before Init. Mute is left as it was.
  SetVolumeLocked(100);
}

// Suspends the volume step only; other operations go on. It is a flag and not a counter, so one
// UnLock ends any number of Lock calls.
void TBassPlayer::Lock() {
  std::lock_guard lock(FLock);
  FLocked = true;
}

void TBassPlayer::UnLock() {
  std::lock_guard lock(FLock);
  FLocked = false;
}

// Milliseconds, rounded: 1.2346 seconds gives 1235. No stream and an engine error both give 0, as
// in LengthLocked, and SetPosition takes a length of 0 as a sign to reopen the file.
int64_t TBassPlayer::PositionLocked() {
  CheckLoaded();
  if (!FStreamHandle) return 0;
  const int64_t bytes = FEntry.BASS_ChannelGetPosition(FStreamHandle);
  if (bytes < 0) return 0;
  return Round(FEntry.BASS_ChannelBytes2Seconds(FStreamHandle, bytes) * 1000);
}

int64_t TBassPlayer::LengthLocked() {
  CheckLoaded();
  if (!FStreamHandle) return 0;
  const int64_t bytes = FEntry.BASS_ChannelGetLength(FStreamHandle);
  if (bytes < 0) return 0;
  return Round(FEntry.BASS_ChannelBytes2Seconds(FStreamHandle, bytes) * 1000);
}

int64_t TBassPlayer::Position() {
  std::lock_guard lock(FLock);
  return PositionLocked();
}

int64_t TBassPlayer::Length() {
  std::lock_guard lock(FLock);
  return LengthLocked();
}

void TBassPlayer::SetPosition(int64_t Value) {
  bool raise = false;
  {
    std::lock_guard lock(FLock);
    // Without a stream the position reads 0, so a seek to 0 returns here and opens nothing, while
    // a seek to 5000 reopens the file.
    if (Value == PositionLocked()) return;
    CheckLoaded();
    if (LengthLocked() == 0 && !FFileName.isEmpty() && QFile::exists(FFileName)) {
      // A stream closed by reaching its end opens again (with an empty play window).
      if (FStreamHandle) CloseLocked(raise);
      FLocked = true;
      FStreamHandle = FEntry.BASS_StreamCreateFile(FFileName, 0x80000000u);
      FLocked = false;
      if (FStreamHandle) {
        FMode = bsmOpen;
        ApplyVolumeLocked();
      }
    }
    if (FStreamHandle) {
      // Seeks are held to the file, not to the play window: 9000 in an 8000 ms file goes to 8000.
      const int64_t p = std::clamp<int64_t>(Value, 0, LengthLocked());
      FEntry.BASS_ChannelSetPosition(FStreamHandle, FEntry.BASS_ChannelSeconds2Bytes(FStreamHandle, double(p) / 1000));
    }
  }
  if (raise) RaisePause();
}

int32_t TBassPlayer::VolumeLocked() {
  CheckLoaded();
  // While muted the stream's own level is 0, so the remembered volume is returned instead.
  if (!FStreamHandle || FMute) return FVolume;
  float v = 0;
  if (!FEntry.BASS_ChannelGetAttribute(FStreamHandle, v)) return FVolume;
  return static_cast<int32_t>(Round(double(v) * 100));
}

void TBassPlayer::SetVolumeLocked(int32_t Value) {
  CheckLoaded();
  FVolume = Value;
  // Keeps the volume that unmuting restores in step with changes made while muted.
  FMuteVolume = Value;
  ApplyVolumeLocked();
}

void TBassPlayer::ApplyVolumeLocked() {
  if (!FStreamHandle) return;
  // Percent to engine level: 75 gives 0.75. Negative values become 0, but values above 100 are
  // passed on, so 150 gives 1.5.
  float level = FMute ? 0.0f : static_cast<float>(FVolume) / 100.0f;
  if (level < 0) level = 0;
  FEntry.BASS_ChannelSetAttribute(FStreamHandle, level);
}

int32_t TBassPlayer::Volume() {
  std::lock_guard lock(FLock);
  return VolumeLocked();
}

void TBassPlayer::SetVolume(int32_t Value) {
  std::lock_guard lock(FLock);
  SetVolumeLocked(Value);
}

bool TBassPlayer::Mute() const { return Locked(FMute); }

void TBassPlayer::SetMute(bool Value) {
  std::lock_guard lock(FLock);
  if (Value == FMute) return;
  if (Value) {
    // Read before the level is zeroed, or the volume to restore would be lost.
    FMuteVolume = VolumeLocked();
    if (FStreamHandle) FEntry.BASS_ChannelSetAttribute(FStreamHandle, 0.0f);
    FMute = true;
  } else {
    // Cleared first, because ApplyVolumeLocked writes 0 for as long as it is set.
    FMute = false;
    SetVolumeLocked(FMuteVolume);
  }
}

// Asks the host for its time with the lock released, so a handler may call the player or take
// locks of its own. FLocked is tested again afterwards, since Lock may have been called in
// between.
void TBassPlayer::VolumeStep() {
  TOnGetTotalTimeEvent onTime;
  bool wantTime;
  {
    std::lock_guard lock(FLock);
    if (FLocked) return;
    wantTime = FVolumeMapControlMain && FOnGetTotalTimeEvent && FStreamHandle;
    onTime = FOnGetTotalTimeEvent;
  }
  int64_t time = 0;
  try {
    if (wantTime) onTime(this, time);
    std::lock_guard lock(FLock);
    VolumeStepLocked(wantTime, time);
  } catch (...) {
    // The step goes on at the next tick.
  }
}

void TBassPlayer::VolumeStepLocked(bool HaveTime, int64_t Time) {
  if (FLocked) return;
  const bool shaped = FFaderIn > 0 || FFaderOut > 0 || FVolumeMapControlMain || FVolumeMapControlTrack;
  if (shaped && FStreamHandle) {
    const int64_t pos = PositionLocked();
    const int64_t inEnd = FMinPosition + FFaderIn;
    const int64_t outStart = FMaxPosition - FFaderOut;
    int64_t v = 100;
    // Both envelopes are percentages and multiply: 80 on the main one and 50 on the track's give
    // 40. The main one uses the project's time and the track's uses the position in the file.
    if (FVolumeMapControlMain && HaveTime) v = FVolumeMapControlMain->GetVolume(Time);
    if (FVolumeMapControlTrack) v = Round(double(v * FVolumeMapControlTrack->GetVolume(pos)) / 100);
    // Linear fades. With a window starting at 1000 and a fade-in of 500, position 1200 is 300
    // short of the end at 1500, so 100 loses 60 and becomes 40. With a window ending at 10000 and
    // a fade-out of 1000, position 9250 is 250 past 9000, so 100 becomes 75.
    if (pos <= inEnd && pos < outStart && FFaderIn > 0)
      v -= Round(double((inEnd - pos) * v) / double(FFaderIn));
    else if (pos >= outStart && FFaderOut > 0)
      v -= Round(double((pos - outStart) * v) / double(FFaderOut));
    v = Round(double(v) * (double(FMaxVolume) / 100));
    const int32_t level = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    // The engine is written to only when the level changes. While muted the comparison uses
    // FVolume, so the fades go on unheard and unmuting picks up the present level.
    if (level != VolumeLocked()) SetVolumeLocked(level);
  } else if (FBassLoaded && FStreamHandle && VolumeLocked() != FMaxVolume) {
    // Without fades or envelopes the volume returns to FMaxVolume at the next step, so a value
    // given to SetVolume does not last; SetMaxVolume does.
    SetVolumeLocked(FMaxVolume);
  }
}

QString TBassPlayer::FileName() const { return Locked(FFileName); }
// An open stream keeps playing its old file; the name is read when a stream is next created.
void TBassPlayer::SetFileName(const QString& Value) { SetLocked(FFileName, std::move(Value)); }
QString TBassPlayer::BassLibrary() const { return Locked(FBassLibrary); }
void TBassPlayer::SetBassLibrary(const QString& Value) { SetLocked(FBassLibrary, std::move(Value)); }
TBassPlayerMode TBassPlayer::Mode() const { return Locked(FMode); }

bool TBassPlayer::Detached() const {
  std::lock_guard lock(FLink->Lock);
  return !FLink->Owner;
}
int32_t TBassPlayer::MaxVolume() const { return Locked(FMaxVolume); }
void TBassPlayer::SetMaxVolume(int32_t Value) { SetLocked(FMaxVolume, std::move(Value)); }
int64_t TBassPlayer::FaderIn() const { return Locked(FFaderIn); }
void TBassPlayer::SetFaderIn(int64_t Value) { SetLocked(FFaderIn, std::move(Value)); }
int64_t TBassPlayer::FaderOut() const { return Locked(FFaderOut); }
void TBassPlayer::SetFaderOut(int64_t Value) { SetLocked(FFaderOut, std::move(Value)); }
int64_t TBassPlayer::MinPosition() const { return Locked(FMinPosition); }
void TBassPlayer::SetMinPosition(int64_t Value) { SetLocked(FMinPosition, std::move(Value)); }
int64_t TBassPlayer::MaxPosition() const { return Locked(FMaxPosition); }
// The cut sync is placed by Open, so a later change moves the fade-out but not the point where
// playing stops.
void TBassPlayer::SetMaxPosition(int64_t Value) { SetLocked(FMaxPosition, std::move(Value)); }
bool TBassPlayer::IsBassLoaded() const { return Locked(FBassLoaded); }
TVolumeMapControl* TBassPlayer::VolumeMapControlMain() const { return Locked(FVolumeMapControlMain); }
void TBassPlayer::SetVolumeMapControlMain(TVolumeMapControl* Value) { SetLocked(FVolumeMapControlMain, std::move(Value)); }
TVolumeMapControl* TBassPlayer::VolumeMapControlTrack() const { return Locked(FVolumeMapControlTrack); }
// The step reads through this pointer at timer ticks, so set null here before the envelope is
// freed.
void TBassPlayer::SetVolumeMapControlTrack(TVolumeMapControl* Value) { SetLocked(FVolumeMapControlTrack, std::move(Value)); }
TNotifyEvent TBassPlayer::OnEndPlaying() const { return Locked(FOnEndPlaying); }
void TBassPlayer::SetOnEndPlaying(TNotifyEvent Value) { SetLocked(FOnEndPlaying, std::move(Value)); }
TNotifyEvent TBassPlayer::OnPause() const { return Locked(FOnPause); }
void TBassPlayer::SetOnPause(TNotifyEvent Value) { SetLocked(FOnPause, std::move(Value)); }
TOnGetTotalTimeEvent TBassPlayer::OnGetTotalTimeEvent() const { return Locked(FOnGetTotalTimeEvent); }
void TBassPlayer::SetOnGetTotalTimeEvent(TOnGetTotalTimeEvent Value) { SetLocked(FOnGetTotalTimeEvent, std::move(Value)); }
uint32_t TBassPlayer::StreamHandle() const { return Locked(FStreamHandle); }
uint32_t TBassPlayer::PlaySync1() const { return Locked(FPlaySync1); }
uint32_t TBassPlayer::PlaySync2() const { return Locked(FPlaySync2); }
