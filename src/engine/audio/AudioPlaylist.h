// Audio playlists: a lane of audio tracks played as continuous sound on the playlist's own player,
// with the silences before the tracks waited out by one-shot timers; and the owning list of
// playlists the render mixes.
//
// Threads: the player's end handler (on the engine's sync thread), the silence timer's callback
// (on the timers' thread) and the owner's calls share one recursive lock per playlist, taken before
// the player's. A callback for a stream, track or timer that is no longer the current one does
// nothing; the destructor waits (holding no lock) for a running callback before it frees anything.
#pragma once

#include <QList>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/BassPlayer.h"
#include "engine/timeline/VolumeEnvelope.h"

using TOnFixTimeEvent = std::function<int64_t(TObject* Sender)>;
using TOnChangePlayIndexEvent = std::function<void(TObject* Sender, int32_t NextIndex, int64_t ASilentForPlay)>;

class TBassTrack : public TObject {
public:
  TBassTrack() { Clear(); }
  QString ClassName() const override { return QStringLiteral("TBassTrack"); }

  void Clear();
  int64_t GetDuration() const { return CutEnd - CutBegin; }
  // No file, a missing file, or 3 ms or less of sound.
  bool IsEmpty() const;
  bool EqualsTrack(const TBassTrack* Track) const;
  // Copies every field, Speed and GainVolume included (Source null: only clears).
  void Assign(const TBassTrack* Source);

  QString FileName;
  int64_t CutBegin = 0;
  int64_t CutEnd = 0;
  float Speed = 1.0f;
  int32_t FaderIn = 0;
  int32_t FaderOut = 0;
  bool Mute = false;
  int32_t VolumeTrack = 100;
  int64_t BeforeSilent = 0;
  TVolumeMapControl* VolumeMapControlTrack = nullptr;  // not owned
  double GainVolume = 1.0;
};

class TBassPlaylist : public TObject {
public:
  // Library empty: the program's folder followed by "LibAV/bass.dll".
  explicit TBassPlaylist(TObject* Form = nullptr, const QString& BassLibrary = QStringLiteral("Bass/bass.dll"));
  ~TBassPlaylist() override;

  QString ClassName() const override { return QStringLiteral("TBassPlaylist"); }

  int32_t Add(TBassTrack* Track);  // takes ownership; -1 for null
  void Delete(TBassTrack* Track);
  void Delete(int32_t Index);
  void Clear();
  int32_t Count() const;
  TBassTrack* GetItem(int32_t Index) const;
  void Assign(const TBassPlaylist* Source);

  void SeekToTime(int64_t Time);
  void Play();
  void Pause();
  void Close();
  bool IsPlaying() const;
  bool FoundFaders() const;
  int64_t GetDuration() const;
  bool ReinitPlayer();

  int64_t MaxDurationPlayList() const;
  void SetMaxDurationPlayList(int64_t Value);
  TBassPlayer* BassPlayer() const { return FBassPlayer.get(); }
  TVolumeMapControl* VolumeMapControl() const { return FVolumeMapControl.get(); }
  void SetOnFixTime(TOnFixTimeEvent Value);
  void SetOnChangePlayIndex(TOnChangePlayIndexEvent Value);
  TOnGetTotalTimeEvent OnGetTotalTimeEvent() const;
  // Sets the player's too.
  void SetOnGetTotalTimeEvent(TOnGetTotalTimeEvent Value);

  // What the tests read.
  int32_t IndexTrack() const;
  int64_t SilentForPlay() const;
  std::vector<int64_t> TracksTimes() const;
  bool TimerPending() const;
  // The callbacks (a silence's end, the player's end) that run now.
  int32_t CallbacksRunning() const;
  // True once the destructor has begun: callbacks find no playlist, and it waits for one that runs.
  bool Detached() const;

private:
  struct TLink {
    std::mutex Lock;
    std::condition_variable Idle;
    TBassPlaylist* Owner = nullptr;
    int Running = 0;
    std::thread::id RunningOn;
  };
  // Runs Call on the owner unless the playlist is gone.
  static void Reach(const std::shared_ptr<TLink>& Link, const std::function<void(TBassPlaylist*)>& Call);

  void BuildTracksTimes();
  // Loads track I into the player and applies the limit; False when no sound of it is left
  // inside the limit.
  bool LoadTrack(int32_t I);
  void ShortFileCorrection(int32_t I);
  void KillTimer();
  void CloseLocked();
  void SeekLocked(int64_t Time);
  void PlayLocked();
  void EndPlaying();
  void SilenceOver(uint32_t TimerId);

  mutable std::recursive_mutex FLock;  // guards every field below
  QList<TBassTrack*> FList;
  int64_t FSilentForPlay = 0;
  int32_t FIndexTrack = -1;
  std::vector<int64_t> FTracksTimes;
  int64_t FMaxDurationPlayList = 0;
  std::unique_ptr<TBassPlayer> FBassPlayer;
  TOnFixTimeEvent FOnFixTime;
  TOnChangePlayIndexEvent FOnChangePlayIndex;
  uint32_t FLastTimerID = 0;
  uint32_t FCurrentStream = 0;  // the stream opened for the current track; 0 after Close
  std::unique_ptr<TVolumeMapControl> FVolumeMapControl;
  TOnGetTotalTimeEvent FOnGetTotalTimeEvent;
  std::shared_ptr<TLink> FLink;
};

class TAllBassPlaylists : public TObject {
public:
  ~TAllBassPlaylists() override { Clear(); }
  QString ClassName() const override { return QStringLiteral("TAllBassPlaylists"); }

  int32_t Add(TBassPlaylist* Playlist);  // takes ownership; -1 for null
  void Delete(TBassPlaylist* Playlist);
  void Delete(int32_t Index);
  void Clear();
  int32_t GetCountTracks() const;

  QList<TBassPlaylist*> List;  // owned
  int32_t Volume = 0;
};
