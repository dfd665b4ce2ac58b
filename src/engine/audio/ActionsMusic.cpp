/*
 * Plays the music and voice lanes of the timeline through two TBassPlaylist objects and carries
 * out the lane commands: volume points, removal, recording, fades and the pop-up menu. For
 * playback the lanes are copied into the playlists, which are then positioned and started; their
 * events come back here to ask for the position bar's time and to move the selection. Edits go
 * straight to the lanes' TTrackList and TMusicTrack objects, followed by a new layout or repaint
 * of the timeline. An owner of kind amoOther supplies no timeline, players, project or position
 * bar, so those pointers are tested before use.
 */
#include "engine/audio/ActionsMusic.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QObject>
#include <QSlider>
#include <QCheckBox>
#include <algorithm>
#include <optional>
#include <vector>

#include "Dialogs/DlgFaders/DlgFaders.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/AudioPlaylist.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "controls/NumberEdits.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/base/Messages.h"

namespace {

// What a stored lane or track value may be when it is played: volumes 0 .. 100 %, fades up to
// 100 s, no negative silence or cut.
constexpr int64_t kMaxFade = 100000;
// Limited in 64 bits before narrowing: 250 plays as 100 and -5 as 0.
int32_t PlayedVolume(int64_t V) { return int32_t(std::clamp<int64_t>(V, 0, 100)); }
int32_t PlayedFade(int64_t V) { return int32_t(std::clamp<int64_t>(V, 0, kMaxFade)); }

// Sums silence and cut length over the lane. A track with 500 ms of silence and the cut 1000 ..
// 4000 adds 3500. A negative CutBegin counts as 0, and a cut that ends before it begins adds
// nothing instead of shortening the lane.
int64_t LaneDuration(const TTrackList& Lane) {
  int64_t Sum = 0;
  for (int32_t i = 0; i < Lane.Count(); ++i)
    if (const TMusicTrack* T = Lane.GetTrack(i))
      Sum += std::max<int64_t>(T->SilenceDuration, 0) + std::max<int64_t>(T->CutEnd - std::max<int64_t>(T->CutBegin, 0), 0);
  return Sum;
}

// Rebuilds the playlist from the lane. The limits are applied to the copies, so the stored track
// values stay as they are. OnChangePlayIndexForPlayer uses a playlist index as a lane index, which
// relies on both having the same order and on no null track being skipped.
void FillPlaylist(TBassPlaylist& Playlist, const TTrackList& Lane, int64_t MaxDuration) {
  Playlist.Clear();
  const int32_t Volume = PlayedVolume(Lane.Volume);
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    const TMusicTrack* T = Lane.GetTrack(i);
    if (!T) continue;
    auto* B = new TBassTrack();
    B->FileName = T->FileName;
    B->CutBegin = std::max<int64_t>(T->CutBegin, 0);
    B->CutEnd = std::max(T->CutEnd, B->CutBegin);
    B->BeforeSilent = std::max<int64_t>(T->SilenceDuration, 0);
    // A borrowed pointer: the track keeps its envelope, so the playlist must be refilled or
    // cleared before the track goes.
    B->VolumeMapControlTrack = T->VolumeMapControl.get();
    B->FaderIn = PlayedFade(T->FaderIn);
    B->FaderOut = PlayedFade(T->FaderOut);
    // The lane's present volume counts here, not the VolumeTrack stored in the track.
    B->VolumeTrack = Volume;
    Playlist.Add(B);
  }
  Playlist.SetMaxDurationPlayList(MaxDuration);
}

}  // namespace

// Makes a track that plays the whole file, with an envelope point at each end: 5000 ms gives the
// cut 0 .. 5000 and points at 0 and 5000. A negative duration becomes 0. The lane supplies fades
// and volume but does not get the track yet; adding it is left to the caller.
std::unique_ptr<TMusicTrack> NewLaneTrack(TTrackList& Lane, const QString& File, int64_t Duration) {
  auto T = std::make_unique<TMusicTrack>(&Lane);
  T->FileName = File;
  T->Duration = std::max<int64_t>(Duration, 0);
  T->CutBegin = 0;
  T->CutEnd = T->Duration;
  T->VolumeMapControl->AddDefPoint(T->CutBegin);
  T->VolumeMapControl->AddDefPoint(T->CutEnd);
  T->FaderIn = Lane.FadersEnabled ? Lane.FadersStart : 0;
  T->FaderOut = Lane.FadersEnabled ? Lane.FadersEnd : 0;
  T->VolumeTrack = Lane.Volume;
  T->SilenceDuration = 0;
  return T;
}

// ---- TMyNotificationClient ----

int32_t TMyNotificationClient::OnDeviceStateChanged(const QString&, uint32_t) { return 0; }
int32_t TMyNotificationClient::OnDeviceAdded(const QString&) { return 0; }
int32_t TMyNotificationClient::OnDeviceRemoved(const QString&) { return 0; }
int32_t TMyNotificationClient::OnDefaultDeviceChanged(int32_t, int32_t, const QString&) {
  // Only posts a message, so that the reaction runs in the main window's own message handling and
  // not inside the device notification.
  PostMainWindowMessage(WM_USER + 1003);
  return 0;
}
int32_t TMyNotificationClient::OnPropertyValueChanged(const QString&, const QString&) { return 0; }

// ---- Life ----

TActionsMusic::TActionsMusic(IActionsMusicOwner* Owner, const QString& BassLibrary)
    : FMainForm(Owner), FKind(Owner ? Owner->OwnerKind() : amoOther), FBassLibrary(BassLibrary) {
  // The client is made before the watch, which is given a plain pointer to it; the destructor lets
  // them go in the opposite order.
  MyNotificationClient = std::make_unique<TMyNotificationClient>();
  MMDeviceEnumerator = std::make_unique<TAudioDeviceWatch>(MyNotificationClient.get());
  // A null Owner has already set FKind to amoOther, so Owner can be used here without a test of
  // its own.
  if (FKind != amoOther) {
    FTimeLine = Owner->OwnerTimeLine();
    FFPlayers = Owner->OwnerPlayers();
    FEditor = Owner->OwnerProject();
    FPositionBar = Owner->OwnerPositionBar();
  }
  for (std::unique_ptr<TBassPlaylist>* P : {&FPlayerForMusics, &FPlayerForRecords}) {
    *P = std::make_unique<TBassPlaylist>(nullptr, BassLibrary);
    (*P)->SetOnGetTotalTimeEvent([this](TObject* S, int64_t& Time) { OnGetTotalTimeEvent(S, Time); });
    (*P)->SetOnFixTime([this](TObject* S) { return OnFixTimeForPlayers(S); });
    (*P)->SetOnChangePlayIndex(
        [this](TObject* S, int32_t Next, int64_t Silent) { OnChangePlayIndexForPlayer(S, Next, Silent); });
  }
  FMusicMute = false;
  FRecordsMute = false;
  // Sends the combined mute state to both players, which must exist by now.
  SetSoundMute(false);
}

// FAlive is shared with the calls that OnChangePlayIndexForPlayer has queued for the main thread.
// Clearing it first makes those that run later return without touching this object.
TActionsMusic::~TActionsMusic() {
  *FAlive = false;
  // An exception leaving a destructor would end the program, so a failure to close is swallowed
  // and the rest is still released.
  try {
    CloseAll();
  } catch (...) {
  }
  // The playlists wait for a callback that runs now before they go.
  FPlayerForMusics.reset();
  FPlayerForRecords.reset();
  if (FTimeLine && FTimeLine->TimeLineBlock) {
    TTimeLineBlock& B = *FTimeLine->TimeLineBlock;
    // The lanes hold plain pointers to this object's envelopes. They are taken back only where
    // they still point here, so that an envelope set by someone else stays in place.
    if (B.LayerMusic && B.LayerMusic->VolumeControlMain == &FVolumeMapMusics) B.LayerMusic->VolumeControlMain = nullptr;
    if (B.LayerRecords && B.LayerRecords->VolumeControlMain == &FVolumeMapRecords)
      B.LayerRecords->VolumeControlMain = nullptr;
  }
  try {
    MMDeviceEnumerator.reset();
  } catch (...) {
  }
  MyNotificationClient.reset();
}

// ---- Mutes ----

void TActionsMusic::SetLaneMute(bool Music, bool Value) {
  // The lane's display is told only of a change, while the player gets its state on each call. The
  // stored flag is the lane's own wish: unmuting a lane while FSoundMute is set clears the flag
  // but leaves the player silent.
  bool& Field = Music ? FMusicMute : FRecordsMute;
  if (Value != Field) {
    Field = Value;
    if (FTimeLine && FTimeLine->TimeLineBlock)
      if (TTimeLineLayerTracks* Lane = Music ? FTimeLine->TimeLineBlock->LayerMusic.get() : FTimeLine->TimeLineBlock->LayerRecords.get())
        Lane->SetTracksMute(Value);
  }
  (Music ? FPlayerForMusics : FPlayerForRecords)->BassPlayer()->SetMute(Field || FSoundMute);
}

void TActionsMusic::SetMusicMute(bool Value) { SetLaneMute(true, Value); }

void TActionsMusic::SetRecordsMute(bool Value) { SetLaneMute(false, Value); }

// Overlays the lane flags without changing them: with the music lane muted, switching the sound
// off and on again leaves music silent and lets the records be heard.
void TActionsMusic::SetSoundMute(bool Value) {
  FSoundMute = Value;
  FPlayerForMusics->BassPlayer()->SetMute(FMusicMute || FSoundMute);
  FPlayerForRecords->BassPlayer()->SetMute(FRecordsMute || FSoundMute);
}

// ---- Playback ----

void TActionsMusic::UpdatePlayers() {
  // The end of the position bar's axis limits both playlists, whatever the length of the lanes.
  const int64_t Max = TimePosbarMax(FPositionBar);
  if (!FTimeLine) {
    FPlayerForMusics->Clear();
    FPlayerForRecords->Clear();
    return;
  }
  FillPlaylist(*FPlayerForMusics, FTimeLine->LayerMusic(), Max);
  FillPlaylist(*FPlayerForRecords, FTimeLine->LayerRecords(), Max);
}

// Works in two calls. With OnlyPrepare the playlists are rebuilt and positioned but stay silent;
// the later call without it only starts them and ignores Time. The preparing call therefore has to
// come first.
void TActionsMusic::PlayWithPrepare(int64_t Time, bool OnlyPrepare) {
  if (!OnlyPrepare) {
    FPlayerForMusics->Play();
    FPlayerForRecords->Play();
    return;
  }
  // The order matters: the players are closed and set up anew before they are filled, and the seek
  // needs the tracks in place. The mute state is sent again after ReinitPlayers.
  CloseAll();
  ReinitPlayers();
  UpdatePlayers();
  FPlayerForMusics->SeekToTime(Time);
  FPlayerForRecords->SeekToTime(Time);
  FPlayerForMusics->BassPlayer()->SetMute(FMusicMute || FSoundMute);
  FPlayerForRecords->BassPlayer()->SetMute(FRecordsMute || FSoundMute);
  FillVolumeMapPoints();
}

// Prepares and starts in one call, without the ReinitPlayers step of PlayWithPrepare. Each lane's
// mute is set before its Play, so that a muted lane is not heard at the start.
void TActionsMusic::Play(int64_t Time) {
  CloseAll();
  UpdatePlayers();
  FPlayerForMusics->SeekToTime(Time);
  FPlayerForRecords->SeekToTime(Time);
  FillVolumeMapPoints();
  FPlayerForMusics->BassPlayer()->SetMute(FMusicMute || FSoundMute);
  FPlayerForMusics->Play();
  FPlayerForRecords->BassPlayer()->SetMute(FRecordsMute || FSoundMute);
  FPlayerForRecords->Play();
}

// Closes both playlists and keeps no position here; to go on, the caller passes the time to Play
// or PlayWithPrepare, which fill them again.
void TActionsMusic::Pause() { CloseAll(); }

void TActionsMusic::CloseAll() {
  FPlayerForMusics->Close();
  FPlayerForRecords->Close();
}

void TActionsMusic::ReinitPlayers() {
  FPlayerForMusics->ReinitPlayer();
  FPlayerForRecords->ReinitPlayer();
}

// Empties the playlists' own envelopes. The tracks' envelopes, handed over in FillPlaylist, are
// not touched.
void TActionsMusic::FillVolumeMapPoints() {
  FPlayerForMusics->VolumeMapControl()->Clear();
  FPlayerForRecords->VolumeMapControl()->Clear();
}

// ---- Main envelopes ----

int64_t TActionsMusic::ProjectDuration() const { return FEditor ? FEditor->GetProjectDuration() : 0; }

// Gives the lanes plain pointers to members of this object, which the destructor takes back.
// Repeating the call is harmless, since it only stores the same addresses again.
void TActionsMusic::HandLanesTheirEnvelopes() {
  if (!FTimeLine || !FTimeLine->TimeLineBlock) return;
  TTimeLineBlock& B = *FTimeLine->TimeLineBlock;
  if (B.LayerMusic) B.LayerMusic->VolumeControlMain = &FVolumeMapMusics;
  if (B.LayerRecords) B.LayerRecords->VolumeControlMain = &FVolumeMapRecords;
}

// Writes the lane settings into each track, replacing the fades and volume a track had of its own.
// With FadersEnabled off both fades become 0, even if FadersStart holds 2000. Both main envelopes
// lose their points, and only then get the project's length and go to the lanes.
void TActionsMusic::FillVolumeMapAll() {
  if (FTimeLine) {
    for (TTrackList* Lane : {&FTimeLine->LayerMusic(), &FTimeLine->LayerRecords()})
      for (int32_t i = 0; i < Lane->Count(); ++i) {
        TMusicTrack* T = Lane->GetTrack(i);
        T->FaderIn = Lane->FadersEnabled ? Lane->FadersStart : 0;
        T->FaderOut = Lane->FadersEnabled ? Lane->FadersEnd : 0;
        T->VolumeTrack = Lane->Volume;
      }
  }
  FVolumeMapMusics.Clear();
  FVolumeMapRecords.Clear();
  VolumeMapControlsInvalidate();
  HandLanesTheirEnvelopes();
}

int64_t TActionsMusic::GetMusicsDuration() const { return FTimeLine ? LaneDuration(FTimeLine->LayerMusic()) : 0; }

int64_t TActionsMusic::GetRecordsDuration() const { return FTimeLine ? LaneDuration(FTimeLine->LayerRecords()) : 0; }

void TActionsMusic::UpdateVolumeMapMaxDuration() {
  if (!FTimeLine) return;
  // Without clips or without a project the longer lane sets the length: 3000 ms of music and 8000
  // ms of records give 8000. Otherwise the project's duration counts, even when a lane is longer.
  const int64_t Max = FTimeLine->FrameList().Count() == 0 || !FEditor ? std::max(GetMusicsDuration(), GetRecordsDuration())
                                                                      : ProjectDuration();
  FVolumeMapMusics.SetMaxDuration(Max);
  FVolumeMapRecords.SetMaxDuration(Max);
  HandLanesTheirEnvelopes();
}

void TActionsMusic::VolumeMapControlsInvalidate() {
  if (FKind == amoOther) return;
  // The project's length is summed over every clip: once for both lanes.
  const int64_t Duration = ProjectDuration();
  FVolumeMapMusics.SetMaxDuration(Duration);
  FVolumeMapRecords.SetMaxDuration(Duration);
}

// ---- Volume points of the track under the menu ----

std::optional<TActionsMusic::TMenuTrack> TActionsMusic::MenuTrack() const {
  // Finds the lane and track the pop-up menu was opened on; empty outside the timeline view or
  // when the menu came from neither lane. A filled result guarantees Lane and Tracks only: Index
  // may lie outside the lane, so the callers check it.
  if (!FTimeLine || !FTimeLine->TimeLineBlock || FTimeLine->Mode() != tlmTimeLine) return std::nullopt;
  TTimeLineBlock& B = *FTimeLine->TimeLineBlock;
  TMenuTrack M;
  if (FTimeLine->SenderMusicMenu == B.LayerMusic.get())
    M.Lane = B.LayerMusic.get();
  else if (FTimeLine->SenderMusicMenu == B.LayerRecords.get())
    M.Lane = B.LayerRecords.get();
  // Also catches a null menu sender that compared equal to a lane that does not exist.
  if (!M.Lane || !M.Lane->Tracks) return std::nullopt;
  M.Tracks = M.Lane->Tracks;
  M.Lane->GetTrackFromPos(FTimeLine->SenderPopupMenuLastMousePos, M.Index, M.Time);
  return M;
}

void TActionsMusic::MarkModified() {
  // Only the main window's edits mark the project as changed; for other owners this does nothing.
  if (FKind == amoMainWindow && FEditor) FEditor->Modified = true;
}

bool TActionsMusic::CanAddVolumePoint() const {
  const std::optional<TMenuTrack> M = MenuTrack();
  return M && M->Index >= 0 && M->Index < M->Tracks->Count() && M->Time >= 0;
}

bool TActionsMusic::AddVolumePoint() {
  if (!CanAddVolumePoint()) return false;
  // CanAddVolumePoint has just found a track, so the second lookup holds a value and its index
  // lies inside the lane.
  const TMenuTrack M = *MenuTrack();
  MarkModified();
  M.Tracks->GetTrack(M.Index)->VolumeMapControl->AddDefPoint(M.Time);
  FTimeLine->Resize();
  return true;
}

// Checks the remembered track and point against the present counts, since both may have shrunk
// since the lane stored them.
bool TActionsMusic::CanDelVolumePoint() const {
  const std::optional<TMenuTrack> M = MenuTrack();
  if (!M) return false;
  // The point under the mouse belongs to the track the lane last found it on.
  const int32_t Track = M->Lane->LastSoundMarkerTrack, Point = M->Lane->LastSoundMarkerIndex;
  if (Track < 0 || Point < 0 || Track >= M->Tracks->Count()) return false;
  return Point < M->Tracks->GetTrack(Track)->VolumeMapControl->Count();
}

bool TActionsMusic::DelVolumePoint() {
  if (!CanDelVolumePoint()) return false;
  const TMenuTrack M = *MenuTrack();
  MarkModified();
  M.Tracks->GetTrack(M.Lane->LastSoundMarkerTrack)->VolumeMapControl->DelPoint(M.Lane->LastSoundMarkerIndex);
  // After DelPoint the remembered index would name the next point or none. Clearing it keeps a
  // repeated command from deleting a neighbour.
  M.Lane->ClearLastSoundMarkerInfo();
  FTimeLine->Resize();
  return true;
}

// A hit on the track, on one of its points or on its volume line will do, as all of them belong to
// the track at Index.
bool TActionsMusic::CanResetVolumePoint() const {
  const std::optional<TMenuTrack> M = MenuTrack();
  if (!M) return false;
  const THitTestInfoTrack& Hit = M->Lane->LastHitTestInfo();
  return (Hit.IsTrack || Hit.IsSoundMarker || Hit.IsSoundLine) && M->Index >= 0 && M->Index < M->Tracks->Count();
}

// Replaces the envelope by two default points that span the whole file, not the cut: a 10000 ms
// track cut to 2000 .. 5000 gets points at 0 and 10000.
bool TActionsMusic::ResetVolumePoint() {
  if (!CanResetVolumePoint()) return false;
  const TMenuTrack M = *MenuTrack();
  MarkModified();
  TMusicTrack* T = M.Tracks->GetTrack(M.Index);
  T->VolumeMapControl->Clear();
  T->VolumeMapControl->AddDefPoint(0);
  T->VolumeMapControl->AddDefPoint(std::max<int64_t>(T->Duration, 0));
  FTimeLine->Resize();
  return true;
}

// ---- Removing tracks ----

void TActionsMusic::RemoveSelectedMusic() { RemoveSelected(true); }
void TActionsMusic::RemoveSelectedRecord() { RemoveSelected(false); }

void TActionsMusic::RemoveSelected(bool Music) {
  if (!FTimeLine) return;
  TTrackList& Lane = Music ? FTimeLine->LayerMusic() : FTimeLine->LayerRecords();
  // The tracks are collected as pointers before anything is removed, because each removal shifts
  // the indexes behind it; IndexOf then finds the present place.
  std::vector<TMusicTrack*> Selected;
  for (int32_t i = 0; i < Lane.Count(); ++i)
    if (TMusicTrack* T = Lane.GetTrack(i); T && T->Select()) Selected.push_back(T);
  const TImageButton* Link = FMainForm ? FMainForm->OwnerLinkButton(Music) : nullptr;
  // Later tracks keep their places unless the link switch is shown and off.
  const bool KeepPlaces = !Link || Link->Down() || Link->isHidden();
  // A caller may hold the paint lock already. It is released here only if it was taken here, on
  // the failure path as well.
  const bool WasLocked = FTimeLine->PaintLocked();
  FTimeLine->LockPaint();
  try {
    // From back to front, each removed track's time goes straight to the first track that stays.
    // With A of 3000 ms and B of 500 + 2000 ms selected before C, the silence of C grows by 2500
    // for B and then by 3000 for A, and C starts where it did.
    for (auto It = Selected.rbegin(); It != Selected.rend(); ++It) {
      const int32_t i = Lane.IndexOf(*It);
      if (i < 0) continue;
      const TMusicTrack* T = *It;
      if (KeepPlaces && i < Lane.Count() - 1)
        Lane.GetTrack(i + 1)->SilenceDuration +=
            std::max<int64_t>(T->SilenceDuration, 0) + std::max<int64_t>(T->CutEnd - T->CutBegin, 0);
      // The length of T has to be read before this call, which removes the track from the lane.
      // The last track has no follower, so its time is simply dropped.
      Lane.DelTrack(i, true);
    }
  } catch (...) {
    if (!WasLocked) FTimeLine->UnlockPaint();
    FTimeLine->Resize();
    throw;
  }
  if (!WasLocked) FTimeLine->UnlockPaint();
  FTimeLine->Resize();
}

// ---- Recording a voice-over ----

QString TActionsMusic::DefaultRecordName() const {
  // Looks for the first number not yet used on the records lane, comparing file names without
  // folder and last extension and ignoring case. With Запись1.wav and Запись3.wav present the
  // result is Запись2. The search stops at 999, which is returned without a comparison when 1 to
  // 998 are taken.
  const QString Prefix = QStringLiteral("Запись");
  int32_t N = 1;
  for (; N < 999; ++N) {
    const QString Name = Prefix + QString::number(N);
    bool Taken = false;
    if (FTimeLine) {
      const TTrackList& Lane = FTimeLine->LayerRecords();
      for (int32_t i = 0; i < Lane.Count() && !Taken; ++i)
        Taken = QString::compare(QFileInfo(Lane.GetTrack(i)->FileName).completeBaseName(), Name, Qt::CaseInsensitive) == 0;
    }
    if (!Taken) break;
  }
  return Prefix + QString::number(N);
}

void TActionsMusic::AddRecordAudio() {
  if (FMainForm) FMainForm->OwnerStopPreviews();
  const QString DefaultName = DefaultRecordName();
  // Comes after OwnerStopPreviews, so the previews stop for other kinds of owner too, although
  // nothing is recorded for them.
  if (FKind != amoMainWindow || !FTimeLine) return;
  std::unique_ptr<IVoiceRecordDialog> Dialog = FMainForm->CreateVoiceRecordDialog();
  if (!Dialog) return;
  TBassPlayer* Player = FMainForm->OwnerBassPlayer();
  Dialog->SetButtonSaveCaption(QStringLiteral("Добавить в проект"));
  Dialog->SetBassPlayer(Player);
  Dialog->SetDefaultFileName(DefaultName);
  if (!Dialog->ShowModal() || !Player) return;
  // The recording is opened before the undo step is taken: one that does not open changes nothing,
  // leaves no step and keeps what could be redone.
  bool Opened = false;
  try {
    Player->Close();
    Player->SetFileName(Dialog->RecordFileName());
    Opened = Player->Open() != 0;
  } catch (const Exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("AddRecordAudio: ") + E.Message());
  }
  if (!Opened) {
    if (AppLog) AppLog->LogW(QStringLiteral("AddRecordAudio: the recording \"%1\" does not open").arg(Dialog->RecordFileName()));
    return;
  }
  THistorySPManager* History = FMainForm->OwnerHistory();
  if (History) {
    // The undo step is taken before the lock and before the lane changes, so that it holds the
    // state without the new recording.
    History->AddRecord(hssrtOnlyTracks);
    History->Lock();
    if (History->ShowHintState() == 1) History->SetShowHintState(0);
  }
  try {
    TTrackingAPI::SendEvent(QStringLiteral("AddVoice"), QStringLiteral("AddRecordAudio"));
    FMainForm->OwnerAddMediaFile(Dialog->RecordFileName());
    TTrackList& Lane = FTimeLine->LayerRecords();
    // Player must still be open here, because Length() supplies the track's duration; it is closed
    // only after the track is in the lane.
    Lane.AddTrack(NewLaneTrack(Lane, Dialog->RecordFileName(), Player->Length()), true);
    MarkModified();
    UpdateVolumeMapMaxDuration();
    Player->Close();
  } catch (const Exception& E) {
    // Logged and not passed on, so that the layout, the history unlock and the refresh of the undo
    // commands below still run.
    if (AppLog) AppLog->LogE(QStringLiteral("AddRecordAudio: ") + E.Message());
  }
  FTimeLine->Resize();
  // Repeated because an exception may have skipped the call inside the try block after the media
  // file or the track was already added.
  MarkModified();
  if (History) History->Unlock();
  FMainForm->OwnerUndoRedoTestEnable();
}

// ---- The lane volume and fade dialog ----

void TActionsMusic::ShowFormFaders() {
  if (!FTimeLine) return;
  TFormFaders Form(FMainForm ? FMainForm->OwnerDialogOwner() : nullptr);
  TTrackList& Music = FTimeLine->LayerMusic();
  TTrackList& Records = FTimeLine->LayerRecords();
  Form.TrackBarVolumeMusic->setValue(Music.Volume);
  // The lanes hold milliseconds and the edits show seconds: 1500 appears as 1.5 and is turned back
  // by Seconds below.
  Form.EditFaderIn1->SetValue(Music.FadersStart / 1000.0);
  Form.EditFaderOut1->SetValue(Music.FadersEnd / 1000.0);
  Form.CheckBoxEnabled1->setChecked(Music.FadersEnabled);
  Form.TrackBarVolumeRecords->setValue(Records.Volume);
  Form.EditFaderIn2->SetValue(Records.FadersStart / 1000.0);
  Form.EditFaderOut2->SetValue(Records.FadersEnd / 1000.0);
  Form.CheckBoxEnabled2->setChecked(Records.FadersEnabled);
  Form.TrackBarVolumeMusicChange();
  // Up to here the lanes have only been read, so a cancelled dialog leaves no undo step and no
  // change.
  if (Form.exec() != QDialog::Accepted) return;
  // Only the main window has its history used; for other owners the settings change without an
  // undo step.
  THistorySPManager* History = FKind == amoMainWindow && FMainForm ? FMainForm->OwnerHistory() : nullptr;
  if (History) {
    History->AddRecord(hssrtOnlyTracks);
    History->Lock();
  }
  auto Seconds = [](TsVxDecimalSpinEdit* E) {
    // Limited to the edit's range first, then rounded, so that a product just under a whole
    // millisecond does not lose one by truncation: 2.5 gives 2500.
    return int32_t(Round(E->ClampValue(E->Value()) * 1000));
  };
  try {
    Music.Volume = uint8_t(Form.TrackBarVolumeMusic->value());
    Music.FadersEnabled = Form.CheckBoxEnabled1->isChecked();
    Music.FadersStart = Seconds(Form.EditFaderIn1);
    Music.FadersEnd = Seconds(Form.EditFaderOut1);
    Records.Volume = uint8_t(Form.TrackBarVolumeRecords->value());
    Records.FadersEnabled = Form.CheckBoxEnabled2->isChecked();
    Records.FadersStart = Seconds(Form.EditFaderIn2);
    Records.FadersEnd = Seconds(Form.EditFaderOut2);
    // Has to follow the assignments above, since it copies the lanes' new volume and fades into
    // the tracks. It also empties the main envelopes.
    FillVolumeMapAll();
    MarkModified();
    FTimeLine->InvalidateComponent();
  } catch (...) {
    // The history must not stay locked after a failure, so it is released and the undo commands
    // are refreshed before the exception goes on.
    if (History) History->Unlock();
    if (FMainForm && FKind == amoMainWindow) FMainForm->OwnerUndoRedoTestEnable();
    throw;
  }
  if (History) History->Unlock();
  if (FMainForm && FKind == amoMainWindow) FMainForm->OwnerUndoRedoTestEnable();
}

// ---- The lane pop-up ----

void TActionsMusic::UpdatePopupMenu(QMenu* Menu, bool TimeLineView, bool ForMusic, bool CanPaste) {
  // Adjusts one menu shared by both lanes each time it is shown, so captions and states set for
  // one lane are replaced for the other.
  if (FKind != amoMainWindow || !Menu || !FTimeLine || !FTimeLine->TimeLineBlock) return;
  auto Item = [Menu](const char* Name) { return Menu->findChild<QAction*>(QString::fromLatin1(Name)); };
  // An empty optional leaves that state as it was, and an empty caption keeps the present text. A
  // name the menu does not contain is skipped.
  auto Set = [&](const char* Name, std::optional<bool> Visible, std::optional<bool> Enabled, const QString& Caption = {}) {
    if (QAction* A = Item(Name)) {
      if (Visible) A->setVisible(*Visible);
      if (Enabled) A->setEnabled(*Enabled);
      if (!Caption.isEmpty()) A->setText(Caption);
    }
  };
  TTimeLineEx& TL = *FTimeLine;
  TTimeLineLayerTracks* Lane = ForMusic ? TL.TimeLineBlock->LayerMusic.get() : TL.TimeLineBlock->LayerRecords.get();
  const TTrackList& Tracks = ForMusic ? TL.LayerMusic() : TL.LayerRecords();
  const bool HasClips = TL.FrameList().Count() > 0;
  const bool Selected = (ForMusic ? TL.TrackIndex() : TL.RecordIndex()) != -1;
  // The volume points are offered over a track of the timeline view, a point under the mouse to be
  // deleted, a place without one to get one.
  bool OnTrack = false, OnPoint = false;
  if (TimeLineView && Lane) {
    const TPoint P = TL.SenderPopupMenuLastMousePos;
    int32_t Index = -1;
    int64_t Time = 0;
    Lane->GetTrackFromPos(P, Index, Time);
    const THitTestInfoTrack& Hit = Lane->LastHitTestInfo();
    OnPoint = Hit.IsSoundMarker && Hit.SoundMarkerIndex != -1;
    // A point under the mouse excludes OnTrack, so adding and deleting a point are never enabled
    // together.
    OnTrack = P.X > 0 && Index >= 0 && Index < Tracks.Count() && !OnPoint;
  }
  Set("ItemMusicCollection", ForMusic, ForMusic && HasClips);
  Set("ItemAddAudioFile", !ForMusic, HasClips, ForMusic ? QString() : QStringLiteral("Добавить аудиофайл"));
  Set("PMItemCutAudio", {}, Selected);
  Set("ItemAddMusic", {}, HasClips,
      ForMusic ? QStringLiteral("Добавить аудиофайл") : QStringLiteral("Добавить запись с микрофона"));
  Set("ItemClearAudio", {}, Tracks.Count() > 0,
      ForMusic ? QStringLiteral("Очистить звуковую дорожку") : QStringLiteral("Очистить дорожку голосовых комментариев"));
  Set("ItemDeleteAudio", {}, Selected,
      ForMusic ? QStringLiteral("Удалить аудиофайл") : QStringLiteral("Удалить запись с микрофона"));
  for (const char* Name : {"ItemSep1", "ItemAddSoundMarker", "ItemDelSoundMarker"}) Set(Name, TimeLineView, {});
  Set("ItemAddSoundMarker", {}, OnTrack);
  Set("ItemDelSoundMarker", {}, TimeLineView && OnPoint);
  Set("ItemResetSoundMarker", {}, OnTrack);
  // Looks at both lanes, unlike Selected: a chosen track in either of them is enough.
  Set("ItemInfoAudioFile", {}, TL.TrackIndex() != -1 || TL.RecordIndex() != -1);
  for (const char* Name : {"ItemCutAudio", "ItemCopyClpbrdAudio", "ItemCopyAudio"}) Set(Name, {}, Selected);
  Set("ItemPasteAudio", {}, CanPaste);
  // The tag tells the shared items' handlers which lane the menu was opened for: 1 for music, 0
  // for records.
  for (const char* Name : {"ItemAddMusic", "ItemClearAudio", "ItemDeleteAudio", "ItemAddSoundMarker", "ItemDelSoundMarker",
                           "ItemInfoAudioFile", "ItemCutAudio", "ItemCopyClpbrdAudio", "ItemPasteAudio", "ItemCopyAudio"})
    if (QAction* A = Item(Name)) A->setProperty("Tag", ForMusic ? 1 : 0);
}

// ---- The playlists' events ----

int64_t TActionsMusic::OnFixTimeForPlayers(TObject*) { return FKind != amoOther ? TimePosbarPosition(FPositionBar) : 0; }

// Gives the playlists the position bar's place as the current time; for amoOther the value passed
// in is left alone.
void TActionsMusic::OnGetTotalTimeEvent(TObject*, int64_t& Time) {
  if (FKind != amoOther) Time = TimePosbarPosition(FPositionBar);
}

// Moves the timeline's selection along with playback, first passing the call to the main thread
// when it comes from another one.
void TActionsMusic::OnChangePlayIndexForPlayer(TObject* Sender, int32_t NextIndex, int64_t ASilentForPlay) {
  if (!IsMainThread()) {
    // Raised on the sound engine's sync thread: the selection changes on the main thread.
    QObject* Context = FMainForm ? FMainForm->OwnerContext() : nullptr;
    // Without a context object there is nothing to queue the call on, and the event is dropped.
    if (!Context) return;
    // The lambda holds its own share of the FAlive flag, so the flag can be read even after this
    // object is gone. Sender travels as a plain pointer and is only compared with the two
    // playlists, never dereferenced.
    PostToMainThread(Context, [this, Alive = FAlive, Sender, NextIndex, ASilentForPlay] {
      if (*Alive) OnChangePlayIndexForPlayer(Sender, NextIndex, ASilentForPlay);
    });
    return;
  }
  if (!FTimeLine) return;
  const bool Music = Sender == FPlayerForMusics.get();
  if (!Music && Sender != FPlayerForRecords.get()) return;
  // The selection follows playback only if this lane has one already; otherwise whatever the user
  // has selected stays.
  if ((Music ? FTimeLine->IsTracksSelect() : FTimeLine->IsRecordsSelect()) == 0) return;
  // NextIndex 2 without silence selects track 2 of the lane. With 1500 ms of silence ahead, or a
  // negative index, no track is sounding, and the selection goes to the frame being played.
  if (ASilentForPlay <= 0 && NextIndex >= 0) {
    if (Music)
      FTimeLine->SelectMusic(NextIndex);
    else
      FTimeLine->SelectRecord(NextIndex);
  } else if (FFPlayers) {
    FTimeLine->SelectFrame(FFPlayers->FilePlayIndex(), false, false);
  }
}
