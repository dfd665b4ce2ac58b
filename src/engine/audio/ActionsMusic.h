// The music and voice lanes' logic of a project: two playlists rebuilt from the lanes at every
// play and started at the playhead, the three mute switches (all sound, music, voice), the lanes'
// main volume envelopes and their length, the lane commands on tracks and their envelopes, the lane
// volume and fade dialog, a voice-over recording, the lane pop-up menu, and the listener that asks
// the main window to set up the sound output again when the default output device changes.
//
// Threads: the playlists raise OnFixTimeForPlayers and OnChangePlayIndexForPlayer on the sound
// engine's sync thread. The first only reads the owner's position bar (whose position and end are
// atomics); the second posts itself to the main thread with the owner's context object, so the
// timeline's selection changes on the main thread only. The device listener's calls come on the
// device watch's thread and only post a window message. Everything else runs on the main thread.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/Object.h"
#include "platform/media/AudioDeviceWatch.h"

class QMenu;
class QObject;
class QWidget;
class TAudioDeviceWatch;
class TBassPlayer;
class TBassPlaylist;
class THistorySPManager;
class TImageButton;
class TMusicTrack;
class TPlayers;
class TProjectSplicer;
class TTimeLineEx;
class TTimeLineLayerTracks;
class TTimePosbar;
class TTrackList;

// Who owns a lanes' logic: the main window, the postcard wizard, or anything else (which gives it
// none of its objects).
enum TActionsMusicOwnerKind : uint8_t { amoOther, amoMainWindow, amoWizardPostcard };

// The voice recording dialog as the lanes' logic drives it.
class IVoiceRecordDialog {
public:
  virtual ~IVoiceRecordDialog() = default;
  virtual void SetButtonSaveCaption(const QString& Caption) = 0;
  virtual void SetBassPlayer(TBassPlayer* Player) = 0;
  virtual void SetDefaultFileName(const QString& Name) = 0;
  // Shows the dialog modally; True when the user saved a recording.
  virtual bool ShowModal() = 0;
  virtual QString RecordFileName() const = 0;
};

// What the lanes' logic reads of its owner. An owner of kind amoOther answers nulls.
class IActionsMusicOwner {
public:
  virtual ~IActionsMusicOwner() = default;
  virtual TActionsMusicOwnerKind OwnerKind() = 0;
  virtual TTimeLineEx* OwnerTimeLine() = 0;
  virtual TPlayers* OwnerPlayers() = 0;
  virtual TProjectSplicer* OwnerProject() = 0;
  virtual THistorySPManager* OwnerHistory() = 0;
  // Position: the playback time on the project's axis (ms); Max: the project's length (ms).
  virtual TTimePosbar* OwnerPositionBar() = 0;
  // ButtonMusicLink (Music) or ButtonRecordsLink; null when the owner has none.
  virtual TImageButton* OwnerLinkButton(bool Music) = 0;
  // Stops the transition preview and the project preview when they play.
  virtual void OwnerStopPreviews() = 0;
  // The voice recording dialog; null while the program has none.
  virtual std::unique_ptr<IVoiceRecordDialog> CreateVoiceRecordDialog() = 0;
  // The object whose life bounds the calls posted to the main thread; null: nothing is posted.
  virtual QObject* OwnerContext() = 0;
  // The main window's own parts (the other owners keep the defaults).
  virtual TBassPlayer* OwnerBassPlayer() { return nullptr; }
  virtual void OwnerAddMediaFile(const QString&) {}
  virtual void OwnerUndoRedoTestEnable() {}
  virtual QWidget* OwnerDialogOwner() { return nullptr; }
};

// The device listener: a new default output posts the main window's message 2027 (WM_USER + 1003);
// the other notifications do nothing. Every call answers 0.
class TMyNotificationClient : public IAudioDeviceClient {
public:
  int32_t OnDeviceStateChanged(const QString& DeviceId, uint32_t NewState) override;
  int32_t OnDeviceAdded(const QString& DeviceId) override;
  int32_t OnDeviceRemoved(const QString& DeviceId) override;
  int32_t OnDefaultDeviceChanged(int32_t Flow, int32_t Role, const QString& DefaultDeviceId) override;
  int32_t OnPropertyValueChanged(const QString& DeviceId, const QString& Key) override;
};

// A new track of Lane for File of Duration ms: its whole length as its cut, default envelope points
// at both ends, the lane's fades when the lane has them on (else none), the lane's volume and no
// silence. Every way of adding a track from a file makes it here.
std::unique_ptr<TMusicTrack> NewLaneTrack(TTrackList& Lane, const QString& File, int64_t Duration);

class TActionsMusic {
public:
  // Owner: not owned, outlives this object. BassLibrary: the path given to the playlists' players.
  TActionsMusic(IActionsMusicOwner* Owner, const QString& BassLibrary);
  ~TActionsMusic();
  TActionsMusic(const TActionsMusic&) = delete;
  TActionsMusic& operator=(const TActionsMusic&) = delete;

  TTimeLineEx* TimeLine() const { return FTimeLine; }
  TBassPlaylist* PlayerForMusics() const { return FPlayerForMusics.get(); }
  TBassPlaylist* PlayerForRecords() const { return FPlayerForRecords.get(); }
  TMyNotificationClient* NotificationClient() const { return MyNotificationClient.get(); }

  bool SoundMute() const { return FSoundMute; }
  bool MusicMute() const { return FMusicMute; }
  bool RecordsMute() const { return FRecordsMute; }
  // A change is stored and shown on the lane (TracksMute); the player's mute is set every time.
  void SetMusicMute(bool Value);
  void SetRecordsMute(bool Value);
  void SetSoundMute(bool Value);

  // Both playlists rebuilt from the lanes: every track with the lane's volume, the project's length
  // as the playlists' limit.
  void UpdatePlayers();
  // OnlyPrepare: closes, sets the players up again, rebuilds, positions both playlists at Time and
  // sets their mutes. Otherwise: starts both as they stand.
  void PlayWithPrepare(int64_t Time, bool OnlyPrepare);
  // Rebuilds and positions without setting the players up again, then starts both.
  void Play(int64_t Time);
  // Closes both playlists.
  void Pause();
  void CloseAll();
  void ReinitPlayers();
  // Empties both playlists' main envelopes.
  void FillVolumeMapPoints();
  // The lanes' volume and fades given to every track; the main envelopes reset to the project's
  // length and handed to the lanes.
  void FillVolumeMapAll();
  // Both main envelopes get the project's length as their maximum duration, or, with an empty
  // storyboard, the longer of the two lanes; and the lanes draw them.
  void UpdateVolumeMapMaxDuration();
  // After an undo or redo: both main envelopes end with the project.
  void VolumeMapControlsInvalidate();
  // A lane's length (ms): the sum over its tracks of the silence before each and its cut part;
  // negative silences and cuts count as 0.
  int64_t GetMusicsDuration() const;
  int64_t GetRecordsDuration() const;

  // The volume points of the track under the lane menu (timeline view only); each answers whether
  // it changed an envelope, and the Can... forms whether it would.
  bool CanAddVolumePoint() const;
  bool CanDelVolumePoint() const;
  bool CanResetVolumePoint() const;
  bool AddVolumePoint();
  bool DelVolumePoint();
  bool ResetVolumePoint();

  // Removes the selected tracks of a lane, last to first; with the lane's link button down or
  // hidden the next track's silence grows so that later tracks keep their places.
  void RemoveSelectedMusic();
  void RemoveSelectedRecord();
  // Records a voice-over and appends it to the voice lane (its own undo step, none when nothing
  // was added).
  void AddRecordAudio();
  // The default name of a new recording: "Запись" and the first free number 1 .. 999.
  QString DefaultRecordName() const;
  // The lane volume and fade dialog; its own undo step when the user saves.
  void ShowFormFaders();

  // Prepares the lane pop-up Menu (its items by object name) for the music lane (ForMusic) or the
  // voice lane: what is shown, enabled and named, and the Tag (1 music, 0 voice) the commands read.
  // TimeLineView: the menu was opened over the timeline view (the volume-point items need it);
  // CanPaste: the clipboard holds copied tracks and the start window is not shown. Nothing for an
  // owner other than the main window.
  void UpdatePopupMenu(QMenu* Menu, bool TimeLineView, bool ForMusic, bool CanPaste);

  // The playlists' events.
  int64_t OnFixTimeForPlayers(TObject* Sender);
  void OnGetTotalTimeEvent(TObject* Sender, int64_t& Time);
  void OnChangePlayIndexForPlayer(TObject* Sender, int32_t NextIndex, int64_t ASilentForPlay);

  TVolumeMapControl FVolumeMapMusics;
  TVolumeMapControl FVolumeMapRecords;

private:
  // The lane of the menu's sender and the track and file time under the menu's point; none outside
  // the timeline view or without a lane.
  struct TMenuTrack {
    TTimeLineLayerTracks* Lane = nullptr;
    TTrackList* Tracks = nullptr;
    int32_t Index = -1;
    int64_t Time = -1;
  };
  std::optional<TMenuTrack> MenuTrack() const;
  void SetLaneMute(bool Music, bool Value);
  void MarkModified();
  void RemoveSelected(bool Music);
  void HandLanesTheirEnvelopes();
  int64_t ProjectDuration() const;

  IActionsMusicOwner* FMainForm;
  TActionsMusicOwnerKind FKind;
  TTimeLineEx* FTimeLine = nullptr;
  TPlayers* FFPlayers = nullptr;
  TProjectSplicer* FEditor = nullptr;
  TTimePosbar* FPositionBar = nullptr;
  QString FBassLibrary;
  std::unique_ptr<TBassPlaylist> FPlayerForMusics;
  std::unique_ptr<TBassPlaylist> FPlayerForRecords;
  bool FSoundMute = false;
  bool FMusicMute = false;
  bool FRecordsMute = false;
  std::unique_ptr<TMyNotificationClient> MyNotificationClient;
  std::unique_ptr<TAudioDeviceWatch> MMDeviceEnumerator;
  // Cleared by the destructor: a call posted to the main thread meanwhile finds it gone.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
