// TBassPlayer: the audio player of every sound preview. It plays one file at a time through the
// process's audio engine, inside a play window (MinPosition .. MaxPosition) with linear fades at
// its ends, a track volume envelope on the file's time and a main envelope on the project's time,
// which a 55 ms volume step applies.
//
// Threads: every public operation may be called from any thread; one recursive lock per player
// guards its state, and events are raised with it released. The end of the file and the end of
// the play window arrive on the engine's sync thread, which closes the player and raises
// OnEndPlaying there. A sync that arrives for a stream the player no longer plays does nothing;
// the destructor waits (holding no lock) for a running sync callback before it frees anything.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <thread>

#include "platform/base/Object.h"
#include "platform/media/AudioEngine.h"

class TVolumeMapControl;

enum TBassPlayerMode : uint8_t { bsmOpen, bsmPlay, bsmPause, bsmClose };

// The host's current time on the project's axis, in ms.
using TOnGetTotalTimeEvent = std::function<void(TObject* Sender, int64_t& Time)>;

// The entry points of the sound library, bound by Init to the player's context of the engine.
struct TBassEntryPoints {
  std::function<bool(int32_t Device, int32_t Freq, uint32_t Flags, uintptr_t Window)> BASS_Init;
  std::function<bool()> BASS_Free;
  std::function<uint32_t(const QString& File, uint32_t Flags)> BASS_PluginLoad;
  std::function<bool(uint32_t Plugin)> BASS_PluginFree;
  std::function<uint32_t(const QString& File, uint32_t Flags)> BASS_StreamCreateFile;
  std::function<bool(uint32_t Stream)> BASS_StreamFree;
  std::function<bool(uint32_t Stream, bool Restart)> BASS_ChannelPlay;
  std::function<bool(uint32_t Stream)> BASS_ChannelPause;
  std::function<bool(uint32_t Stream)> BASS_ChannelStop;
  std::function<uint32_t(uint32_t Stream, TAudioSyncKind Kind, int64_t Param, TAudioSyncProc Proc, void* User)>
      BASS_ChannelSetSync;
  std::function<bool(uint32_t Stream, uint32_t Sync)> BASS_ChannelRemoveSync;
  std::function<int64_t(uint32_t Stream)> BASS_ChannelGetPosition;
  std::function<bool(uint32_t Stream, int64_t Bytes)> BASS_ChannelSetPosition;
  std::function<int64_t(uint32_t Stream)> BASS_ChannelGetLength;
  std::function<double(uint32_t Stream, int64_t Bytes)> BASS_ChannelBytes2Seconds;
  std::function<int64_t(uint32_t Stream, double Seconds)> BASS_ChannelSeconds2Bytes;
  std::function<int32_t()> BASS_ErrorGetCode;
  std::function<bool(uint32_t Stream, float& Value)> BASS_ChannelGetAttribute;
  std::function<bool(uint32_t Stream, float Value)> BASS_ChannelSetAttribute;
};

class TBassPlayer;

// Runs the player's volume step every 55 ms on the thread that created the player (a timer of
// that thread's event loop). Setting BassPlayer to null stops it.
class TVolumeControlThread : public QObject {
public:
  explicit TVolumeControlThread(TBassPlayer* Player);
  TBassPlayer* BassPlayer() const { return FBassPlayer; }
  void SetBassPlayer(TBassPlayer* Value);

private:
  TBassPlayer* FBassPlayer;
  QTimer FTimer;
};

class TBassPlayer : public TObject {
public:
  explicit TBassPlayer(TObject* Owner = nullptr);
  ~TBassPlayer() override;

  QString ClassName() const override { return QStringLiteral("TBassPlayer"); }

  // Binds the player to the default output, else the first device, else no device at all (the
  // engine's silent clock: positions move and syncs fire, nothing is heard).
  bool Init(uintptr_t Window);
  // False while the player is bound to no sound device (see Init).
  bool SoundOutput() const;
  bool ReInit();
  bool FreeBass();
  uint32_t Open();
  bool Play();
  bool Pause();
  bool Stop();
  bool Close();
  int32_t ErrorCode();
  void ClearParams();
  void Lock();
  void UnLock();
  // The volume step (the volume thread's and Play's).
  void VolumeStep();

  QString FileName() const;
  void SetFileName(const QString& Value);
  QString BassLibrary() const;
  void SetBassLibrary(const QString& Value);
  void* UserData() const { return FUserData; }
  void SetUserData(void* Value) { FUserData = Value; }

  int64_t Position();
  int64_t GetPosition() { return Position(); }
  void SetPosition(int64_t Value);
  int64_t Length();
  int64_t GetLength() { return Length(); }
  TBassPlayerMode Mode() const;
  int32_t Volume();
  void SetVolume(int32_t Value);
  bool Mute() const;
  void SetMute(bool Value);
  int32_t MaxVolume() const;
  void SetMaxVolume(int32_t Value);
  int64_t FaderIn() const;
  void SetFaderIn(int64_t Value);
  int64_t FaderOut() const;
  void SetFaderOut(int64_t Value);
  int64_t MinPosition() const;
  void SetMinPosition(int64_t Value);
  int64_t MaxPosition() const;
  void SetMaxPosition(int64_t Value);
  bool IsBassLoaded() const;
  // Not owned; null = none. Read from the volume step's thread while the owner does not edit them.
  TVolumeMapControl* VolumeMapControlMain() const;
  void SetVolumeMapControlMain(TVolumeMapControl* Value);
  TVolumeMapControl* VolumeMapControlTrack() const;
  void SetVolumeMapControlTrack(TVolumeMapControl* Value);

  TNotifyEvent OnEndPlaying() const;
  void SetOnEndPlaying(TNotifyEvent Value);
  TNotifyEvent OnPause() const;
  void SetOnPause(TNotifyEvent Value);
  TOnGetTotalTimeEvent OnGetTotalTimeEvent() const;
  void SetOnGetTotalTimeEvent(TOnGetTotalTimeEvent Value);

  // The stream and sync handles (0 when none).
  uint32_t StreamHandle() const;
  uint32_t PlaySync1() const;
  uint32_t PlaySync2() const;
  // The bound entry points; a test may unbind one.
  TBassEntryPoints& EntryPoints() { return FEntry; }
  uint32_t Context() const { return FContext; }
  TVolumeControlThread* VolumeControlThread() const { return FVolumeControlThread.get(); }
  // True once the destructor has begun: sync callbacks find no player, and it waits for one that
  // runs.
  bool Detached() const;

  // Plug-in handles: FFmpeg decodes those formats, so they stay 0.
  uint32_t PluginWMA = 0, PluginFLAC = 0, PluginAAC = 0, PluginALAC = 0, PluginAC3 = 0;

private:
  // How sync callbacks reach the player: the destructor detaches it first.
  struct TLink {
    std::mutex Lock;
    std::condition_variable Idle;
    TBassPlayer* Owner = nullptr;
    int Running = 0;
    std::thread::id RunningOn;
  };

  void CheckLoaded() const;
  void BindEntryPoints();
  bool CloseLocked(bool& Raise);
  int64_t PositionLocked();
  int64_t LengthLocked();
  int32_t VolumeLocked();
  void SetVolumeLocked(int32_t Value);
  void ApplyVolumeLocked();
  void VolumeStepLocked(bool HaveTime, int64_t Time);
  void EndPlayingSync(uint32_t Stream);
  void RaisePause();

  mutable std::recursive_mutex FLock;  // guards every field below
  // A field read or written under FLock, for the plain getters and setters.
  template <class T>
  T Locked(const T& Field) const {
    std::lock_guard lock(FLock);
    return Field;
  }
  template <class T>
  void SetLocked(T& Field, T Value) {
    std::lock_guard lock(FLock);
    Field = std::move(Value);
  }
  uint32_t FContext = 0;
  TBassEntryPoints FEntry;
  uint32_t FStreamHandle = 0;
  uint32_t FPlaySync1 = 0;
  uint32_t FPlaySync2 = 0;
  TBassPlayerMode FMode = bsmClose;
  int32_t FVolume = 100;
  QString FFileName;
  TNotifyEvent FOnEndPlaying;
  TNotifyEvent FOnPause;
  bool FBassLoaded = false;
  QString FBassLibrary = QStringLiteral("bass.dll");
  bool FMute = false;
  int32_t FMuteVolume = 100;
  int32_t FMaxVolume = 100;
  uintptr_t FWindow = 0;
  int32_t FDevice = 0;  // the device Init bound, 0 for none
  bool FLocked = false;
  int64_t FFaderIn = 0, FFaderOut = 0;
  int64_t FMaxPosition = 0, FMinPosition = 0;
  void* FUserData = nullptr;
  TVolumeMapControl* FVolumeMapControlMain = nullptr;
  TVolumeMapControl* FVolumeMapControlTrack = nullptr;
  TOnGetTotalTimeEvent FOnGetTotalTimeEvent;
  std::shared_ptr<TLink> FLink;
  std::unique_ptr<TVolumeControlThread> FVolumeControlThread;
};
