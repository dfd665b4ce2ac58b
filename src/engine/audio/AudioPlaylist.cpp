/*
 * Plays a list of tracks one after another through a single player, with a stretch of silence
 * before each. Seeking finds the track under a time, opens it and works out how much of its
 * silence is left; playing then starts the sound or a one-shot timer for that silence. The end of
 * a track, reported by the player, opens the next one or seeks again by the owner's clock. FLock
 * guards the list, the player and the timer, while the shared FLink lets the timer and player
 * callbacks find out whether the playlist still exists.
 */
#include "engine/audio/AudioPlaylist.h"

#include <QCoreApplication>
#include <QFile>

#include "platform/base/OneShotTimer.h"

void TBassTrack::Clear() {
  FileName.clear();
  CutBegin = CutEnd = 0;
  Speed = 1.0f;
  FaderIn = FaderOut = 0;
  Mute = false;
  VolumeTrack = 100;
  BeforeSilent = 0;
  VolumeMapControlTrack = nullptr;
  GainVolume = 1.0;
}

// A cut of 3 ms or less counts as empty too, as does a file that has gone from the disk.
bool TBassTrack::IsEmpty() const { return FileName.isEmpty() || !QFile::exists(FileName) || GetDuration() <= 3; }

// Only the file, the cut and the silence decide; tracks that differ in volume, fades, speed or
// mute are still equal. Null equals nothing.
bool TBassTrack::EqualsTrack(const TBassTrack* Track) const {
  return Track && Track->FileName == FileName && Track->CutBegin == CutBegin && Track->CutEnd == CutEnd &&
         Track->BeforeSilent == BeforeSilent;
}

// A null source leaves the track cleared. The envelope is not duplicated: both tracks then refer
// to the same one.
void TBassTrack::Assign(const TBassTrack* Source) {
  Clear();
  if (!Source) return;
  FileName = Source->FileName;
  CutBegin = Source->CutBegin;
  CutEnd = Source->CutEnd;
  FaderIn = Source->FaderIn;
  FaderOut = Source->FaderOut;
  BeforeSilent = Source->BeforeSilent;
  VolumeTrack = Source->VolumeTrack;
  VolumeMapControlTrack = Source->VolumeMapControlTrack;
  Mute = Source->Mute;
  Speed = Source->Speed;
  GainVolume = Source->GainVolume;
}

TBassPlaylist::TBassPlaylist(TObject* Form, const QString& BassLibrary)
    : FBassPlayer(std::make_unique<TBassPlayer>(Form)),
      FVolumeMapControl(std::make_unique<TVolumeMapControl>()),
      FLink(std::make_shared<TLink>()) {
  FLink->Owner = this;
  FBassPlayer->SetBassLibrary(BassLibrary.isEmpty()
                                  ? QCoreApplication::applicationDirPath() + QStringLiteral("/LibAV/bass.dll")
                                  : BassLibrary);
  // The callback holds its own share of the link instead of a pointer to the playlist, so a late
  // one still has something valid to ask.
  FBassPlayer->SetOnEndPlaying(
      [link = FLink](TObject*) { Reach(link, [](TBassPlaylist* Owner) { Owner->EndPlaying(); }); });
  FBassPlayer->Init(0);
}

TBassPlaylist::~TBassPlaylist() {
  {
    // Callbacks find no playlist from now on; one already running is waited for.
    std::unique_lock lock(FLink->Lock);
    FLink->Owner = nullptr;
    // A callback may itself lead to this destructor; waiting for it on its own thread would never
    // end, hence the thread check.
    FLink->Idle.wait(lock, [this] {
      return FLink->Running == 0 || FLink->RunningOn == std::this_thread::get_id();
    });
  }
  {
    std::lock_guard lock(FLock);
    KillTimer();
    qDeleteAll(FList);
    FList.clear();
    // The main envelope belongs to this object, so the player lets go of it before either is
    // destroyed.
    FBassPlayer->SetVolumeMapControlMain(nullptr);
    FBassPlayer->SetOnGetTotalTimeEvent(nullptr);
  }
  FBassPlayer.reset();
}

void TBassPlaylist::Reach(const std::shared_ptr<TLink>& Link, const std::function<void(TBassPlaylist*)>& Call) {
  TBassPlaylist* owner;
  {
    std::lock_guard lock(Link->Lock);
    if (!Link->Owner) return;
    owner = Link->Owner;
    ++Link->Running;
    Link->RunningOn = std::this_thread::get_id();
  }
  try {
    // The call runs with the link's lock released; the Running count is what holds the destructor
    // back meanwhile. The count has to drop after a failure as well, or the destructor would wait
    // forever.
    Call(owner);
  } catch (...) {
    // A failure of the sound falls silent; the playlist goes on at the next positioning.
  }
  std::lock_guard lock(Link->Lock);
  --Link->Running;
  Link->RunningOn = std::thread::id();
  Link->Idle.notify_all();
}

// The list takes ownership of the track and deletes it on Delete, Clear, Assign or destruction.
// Returns its index, or -1 for null.
int32_t TBassPlaylist::Add(TBassTrack* Track) {
  if (!Track) return -1;
  std::lock_guard lock(FLock);
  FList.append(Track);
  return static_cast<int32_t>(FList.size() - 1);
}

void TBassPlaylist::Delete(TBassTrack* Track) {
  std::lock_guard lock(FLock);
  const qsizetype i = FList.indexOf(Track);
  if (i < 0) return;
  delete FList.takeAt(i);
}

void TBassPlaylist::Delete(int32_t Index) {
  std::lock_guard lock(FLock);
  if (Index < 0 || Index >= FList.size()) return;
  delete FList.takeAt(Index);
}

void TBassPlaylist::Clear() {
  std::lock_guard lock(FLock);
  qDeleteAll(FList);
  FList.clear();
}

int32_t TBassPlaylist::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int32_t>(FList.size());
}

// The track stays the list's property: the pointer is good only until the track is deleted or the
// list is cleared or reassigned. An index out of range gives null.
TBassTrack* TBassPlaylist::GetItem(int32_t Index) const {
  std::lock_guard lock(FLock);
  return Index >= 0 && Index < FList.size() ? FList[Index] : nullptr;
}

// Replaces the tracks by deep copies of the source's; the duration limit, main envelope and events
// stay as they are. A null source just empties the list.
void TBassPlaylist::Assign(const TBassPlaylist* Source) {
  std::lock_guard lock(FLock);
  qDeleteAll(FList);
  FList.clear();
  if (!Source) return;
  std::lock_guard sourceLock(Source->FLock);
  for (const TBassTrack* t : Source->FList) {
    auto* copy = new TBassTrack();
    copy->Assign(t);
    FList.append(copy);
  }
}

// Stores where each track's sound begins, after its silence. Silences of 500 and 200 with
// durations of 1000 and 3000 give 500 and 1700. Must run again after a silence or cut changes,
// since LoadTrack and SeekLocked read these times.
void TBassPlaylist::BuildTracksTimes() {
  FTracksTimes.assign(size_t(FList.size()), 0);
  int64_t s = 0;
  for (qsizetype i = 0; i < FList.size(); ++i) {
    FTracksTimes[size_t(i)] = s + FList[i]->BeforeSilent;
    s += FList[i]->BeforeSilent + FList[i]->GetDuration();
  }
}

bool TBassPlaylist::LoadTrack(int32_t I) {
  const TBassTrack* t = FList[I];
  TBassPlayer& p = *FBassPlayer;
  p.SetFileName(t->FileName);
  p.SetFaderIn(t->FaderIn);
  p.SetFaderOut(t->FaderOut);
  p.SetMinPosition(t->CutBegin);
  p.SetMaxPosition(t->CutEnd);
  p.SetMaxVolume(t->VolumeTrack);
  p.SetVolumeMapControlTrack(t->VolumeMapControlTrack && t->VolumeMapControlTrack->Count() > 0
                                 ? t->VolumeMapControlTrack
                                 : nullptr);
  const int64_t start = FTracksTimes[size_t(I)];
  // A limit of 0 means none. With a limit of 10000, a start of 8000 and a cut of 1000 to 6000, the
  // end becomes 1000 + 10000 - 8000 = 3000, so 2000 ms are played. Only the player's window
  // shrinks; the track keeps its cut.
  if (FMaxDurationPlayList != 0 && start + (p.MaxPosition() - p.MinPosition()) > FMaxDurationPlayList)
    p.SetMaxPosition(p.MinPosition() + FMaxDurationPlayList - start);
  // A track whose sound starts at or after the limit has nothing left to play: a window that ends
  // before it begins would otherwise run to the file's end.
  return p.MaxPosition() > p.MinPosition();
}

// Needs the file open, as it compares the real length with the cut. For a cut ending at 5000 in a
// file of 4800, the end becomes 4800 and the next track's silence grows by 200, so that the later
// tracks are not pulled forward. Running it again on the same track changes nothing.
void TBassPlaylist::ShortFileCorrection(int32_t I) {
  TBassTrack* t = FList[I];
  const int64_t length = FBassPlayer->Length();
  if (length >= t->CutEnd) return;
  if (I + 1 < FList.size()) FList[I + 1]->BeforeSilent += t->CutEnd - length;
  t->CutEnd = length;
  BuildTracksTimes();
}

void TBassPlaylist::KillTimer() {
  if (FLastTimerID) OneShotTimerKill(FLastTimerID);
  FLastTimerID = 0;
}

void TBassPlaylist::CloseLocked() {
  KillTimer();
  // With no current stream, an end notification that arrives late is ignored by EndPlaying. The
  // emptied file name likewise turns Play into a no-op until the next seek.
  FCurrentStream = 0;
  FBassPlayer->Close();
  FBassPlayer->SetFileName(QString());
}

void TBassPlaylist::Close() {
  std::lock_guard lock(FLock);
  CloseLocked();
}

void TBassPlaylist::SeekToTime(int64_t Time) {
  std::lock_guard lock(FLock);
  SeekLocked(Time);
}

void TBassPlaylist::SeekLocked(int64_t Time) {
  CloseLocked();
  FIndexTrack = -1;
  BuildTracksTimes();
  int32_t found = -1;
  int64_t s = 0;
  for (qsizetype i = 0; i < FList.size(); ++i) {
    const int64_t end = s + FList[i]->BeforeSilent + FList[i]->GetDuration();
    // A track's span includes the silence before it and excludes its end, so a time inside a
    // silence selects the track that follows. A time before 0 or past the last track selects none
    // and leaves the playlist closed.
    if (s <= Time && Time < end) {
      found = static_cast<int32_t>(i);
      break;
    }
    s = end;
  }
  if (found < 0) return;
  if (!LoadTrack(found) || !FBassPlayer->Open()) {
    FBassPlayer->SetFileName(QString());
    return;
  }
  FIndexTrack = found;
  FCurrentStream = FBassPlayer->StreamHandle();
  const TBassTrack* t = FList[found];
  const int64_t start = FTracksTimes[size_t(found)];
  // For a silence of 500 and a cut from 0, time 200 leaves 300 ms to wait with the player at the
  // cut's start, while time 900 starts at once, 400 ms into the sound.
  if (Time < start) {
    FSilentForPlay = start - Time;
    FBassPlayer->SetPosition(t->CutBegin);
  } else {
    FSilentForPlay = 0;
    FBassPlayer->SetPosition(Time - start + t->CutBegin);
  }
  ShortFileCorrection(found);
}

void TBassPlaylist::Play() {
  std::lock_guard lock(FLock);
  PlayLocked();
}

void TBassPlaylist::PlayLocked() {
  TBassPlayer& p = *FBassPlayer;
  if (p.FileName().isEmpty() || !p.StreamHandle()) return;
  p.SetVolumeMapControlMain(FVolumeMapControl->Count() > 0 ? FVolumeMapControl.get() : nullptr);
  // A silence of 4 ms or less is not worth a timer and the sound starts straight away. An earlier
  // timer is killed first, so one start is pending at most.
  if (FSilentForPlay > 4) {
    KillTimer();
    FLastTimerID = OneShotTimerSet(FSilentForPlay, [link = FLink](uint32_t Id) {
      Reach(link, [Id](TBassPlaylist* Owner) { Owner->SilenceOver(Id); });
    });
  } else {
    p.Play();
  }
}

void TBassPlaylist::SilenceOver(uint32_t TimerId) {
  std::lock_guard lock(FLock);
  // A timer killed by a Close or a re-positioning after it had started to fire.
  if (TimerId != FLastTimerID) return;
  FLastTimerID = 0;
  if (!FBassPlayer->FileName().isEmpty() && FBassPlayer->StreamHandle()) FBassPlayer->Play();
}

void TBassPlaylist::EndPlaying() {
  std::lock_guard lock(FLock);
  if (FIndexTrack < 0 || FIndexTrack + 1 >= FList.size()) return;
  // A late end of a track the owner has closed (no current stream) or re-positioned (the player
  // holds the new one) since.
  if (!FCurrentStream || FBassPlayer->StreamHandle()) return;
  // After every third track (indexes 2, 5, 8) the position is taken from the owner's clock instead
  // of simply moving on, which removes the drift gathered by timers and file openings. The seek
  // may land on a track other than the next one.
  if (FOnFixTime && (FIndexTrack + 1) % 3 == 0) {
    SeekLocked(FOnFixTime(FBassPlayer.get()));
    PlayLocked();
    return;
  }
  const int32_t n = FIndexTrack + 1;
  CloseLocked();
  BuildTracksTimes();
  // A next track that cannot be loaded or opened ends the playback here; the ones after it are not
  // tried.
  if (!LoadTrack(n) || FBassPlayer->MaxPosition() <= 0 || !FBassPlayer->Open()) {
    FBassPlayer->SetFileName(QString());
    return;
  }
  ShortFileCorrection(n);
  FIndexTrack = n;
  FCurrentStream = FBassPlayer->StreamHandle();
  FSilentForPlay = FList[n]->BeforeSilent;
  FBassPlayer->SetPosition(FBassPlayer->MinPosition());
  // The handler runs with FLock held and before the silence or sound starts, so it must not wait
  // for another thread that needs this playlist.
  if (FOnChangePlayIndex) FOnChangePlayIndex(this, n, FSilentForPlay);
  PlayLocked();
}

void TBassPlaylist::Pause() {
  std::lock_guard lock(FLock);
  // IsPlaying takes FLock again on the same thread, so the lock has to be recursive.
  if (IsPlaying()) FBassPlayer->Pause();
}

bool TBassPlaylist::IsPlaying() const {
  std::lock_guard lock(FLock);
  return FBassPlayer->Mode() == bsmPlay;
}

bool TBassPlaylist::FoundFaders() const {
  std::lock_guard lock(FLock);
  for (const TBassTrack* t : FList)
    if (t->FaderIn > 0 || t->FaderOut > 0) return true;
  return false;
}

// The sum of silences and track durations; the limit set by SetMaxDurationPlayList is not applied.
int64_t TBassPlaylist::GetDuration() const {
  std::lock_guard lock(FLock);
  int64_t d = 0;
  for (const TBassTrack* t : FList) d += t->BeforeSilent + t->GetDuration();
  return d;
}

bool TBassPlaylist::ReinitPlayer() {
  std::lock_guard lock(FLock);
  return FBassPlayer->ReInit();
}

int64_t TBassPlaylist::MaxDurationPlayList() const {
  std::lock_guard lock(FLock);
  return FMaxDurationPlayList;
}
// Takes effect when a track is next loaded; the one already open keeps its window.
void TBassPlaylist::SetMaxDurationPlayList(int64_t Value) {
  std::lock_guard lock(FLock);
  FMaxDurationPlayList = Value;
}
void TBassPlaylist::SetOnFixTime(TOnFixTimeEvent Value) {
  std::lock_guard lock(FLock);
  FOnFixTime = std::move(Value);
}
void TBassPlaylist::SetOnChangePlayIndex(TOnChangePlayIndexEvent Value) {
  std::lock_guard lock(FLock);
  FOnChangePlayIndex = std::move(Value);
}
TOnGetTotalTimeEvent TBassPlaylist::OnGetTotalTimeEvent() const {
  std::lock_guard lock(FLock);
  return FOnGetTotalTimeEvent;
}
void TBassPlaylist::SetOnGetTotalTimeEvent(TOnGetTotalTimeEvent Value) {
  std::lock_guard lock(FLock);
  // Copied for the getter first, because the move into the player below gives Value away.
  FOnGetTotalTimeEvent = Value;
  FBassPlayer->SetOnGetTotalTimeEvent(std::move(Value));
}
int32_t TBassPlaylist::IndexTrack() const {
  std::lock_guard lock(FLock);
  return FIndexTrack;
}
int64_t TBassPlaylist::SilentForPlay() const {
  std::lock_guard lock(FLock);
  return FSilentForPlay;
}
// A copy of the starts as last built by a seek, a track change or a short file's correction;
// adding or deleting tracks does not refresh them.
std::vector<int64_t> TBassPlaylist::TracksTimes() const {
  std::lock_guard lock(FLock);
  return FTracksTimes;
}
bool TBassPlaylist::TimerPending() const {
  std::lock_guard lock(FLock);
  return FLastTimerID != 0;
}

// Takes the link's lock rather than FLock, so it can answer while a callback is busy holding
// FLock.
int32_t TBassPlaylist::CallbacksRunning() const {
  std::lock_guard lock(FLink->Lock);
  return FLink->Running;
}

bool TBassPlaylist::Detached() const {
  std::lock_guard lock(FLink->Lock);
  return !FLink->Owner;
}

// The collection owns its playlists and deletes them on removal. It has no lock of its own, so
// calls to it must not overlap.
int32_t TAllBassPlaylists::Add(TBassPlaylist* Playlist) {
  if (!Playlist) return -1;
  List.append(Playlist);
  return static_cast<int32_t>(List.size() - 1);
}

void TAllBassPlaylists::Delete(TBassPlaylist* Playlist) {
  const qsizetype i = List.indexOf(Playlist);
  if (i >= 0) delete List.takeAt(i);
}

void TAllBassPlaylists::Delete(int32_t Index) {
  if (Index >= 0 && Index < List.size()) delete List.takeAt(Index);
}

void TAllBassPlaylists::Clear() {
  qDeleteAll(List);
  List.clear();
}

int32_t TAllBassPlaylists::GetCountTracks() const {
  int32_t n = 0;
  for (const TBassPlaylist* p : List) n += p->Count();
  return n;
}
