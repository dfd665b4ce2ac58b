// The music and voice lanes' logic on an owner of its own: the playlists built from the lanes, the
// mute switches, the main envelopes' length, removing tracks, the name of a new recording, a
// voice-over recording and the lanes' volume dialog with their undo steps, the device listener.
#include "engine/audio/ActionsMusic.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QSlider>
#include <QCheckBox>
#include <functional>
#include <memory>
#include <vector>

#include "Dialogs/DlgFaders/DlgFaders.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/AudioPlaylist.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "controls/NumberEdits.h"
#include "platform/base/Messages.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/Watchdog.h"

namespace {

QString Tone(int Seconds) {
  return MakeMediaFile(QStringLiteral("lane-tone%1.wav").arg(Seconds),
                       {"-f", "lavfi", "-i", QStringLiteral("sine=f=440:d=%1").arg(Seconds), "-c:a", "pcm_s16le"});
}

// A voice recorder that hands back a file of its choice.
class TFakeRecorder : public IVoiceRecordDialog {
public:
  QString File, Caption, DefaultName;
  bool Saved = true;
  TBassPlayer* Player = nullptr;
  void SetButtonSaveCaption(const QString& C) override { Caption = C; }
  void SetBassPlayer(TBassPlayer* P) override { Player = P; }
  void SetDefaultFileName(const QString& N) override { DefaultName = N; }
  bool ShowModal() override { return Saved; }
  QString RecordFileName() const override { return File; }
};

class TFakeOwner : public IActionsMusicOwner {
public:
  TFakeOwner() {
    TL->resize(1200, 400);
    Project.StoryBoard = TL.get();
    History.SetSPContainer(&Project);
    Player.Init(0);
    Link = new TImageButton(TL.get());
    SetTimePosbarMax(Bar.get(), 600000);
  }
  TActionsMusicOwnerKind OwnerKind() override { return Kind; }
  TTimeLineEx* OwnerTimeLine() override { return TL.get(); }
  TPlayers* OwnerPlayers() override { return nullptr; }
  TProjectSplicer* OwnerProject() override { return &Project; }
  THistorySPManager* OwnerHistory() override { return &History; }
  TTimePosbar* OwnerPositionBar() override { return Bar.get(); }
  TImageButton* OwnerLinkButton(bool) override { return Link; }
  void OwnerStopPreviews() override { ++Stops; }
  // The window the lanes' logic drives is the owner's Recorder, kept here to be looked at.
  std::unique_ptr<IVoiceRecordDialog> CreateVoiceRecordDialog() override {
    struct TProxy : IVoiceRecordDialog {
      TFakeRecorder* R;
      explicit TProxy(TFakeRecorder* Recorder) : R(Recorder) {}
      void SetButtonSaveCaption(const QString& C) override { R->SetButtonSaveCaption(C); }
      void SetBassPlayer(TBassPlayer* P) override { R->SetBassPlayer(P); }
      void SetDefaultFileName(const QString& N) override { R->SetDefaultFileName(N); }
      bool ShowModal() override { return R->ShowModal(); }
      QString RecordFileName() const override { return R->RecordFileName(); }
    };
    if (!Recorder) return nullptr;
    return std::make_unique<TProxy>(Recorder.get());
  }
  QObject* OwnerContext() override { return &Context; }
  TBassPlayer* OwnerBassPlayer() override { return &Player; }
  void OwnerAddMediaFile(const QString& F) override { MediaFiles << F; }

  TActionsMusicOwnerKind Kind = amoMainWindow;
  std::unique_ptr<TTimeLineEx> TL = std::make_unique<TTimeLineEx>();
  std::unique_ptr<QWidget> BarOwner = std::make_unique<QWidget>();
  std::unique_ptr<TTimePosbar, std::function<void(TTimePosbar*)>> Bar{
      CreateTimePosbar(BarOwner.get()), [](TTimePosbar*) {}};
  TProjectSplicer Project;
  THistorySPManager History;
  TBassPlayer Player;
  TImageButton* Link = nullptr;
  QObject Context;
  int Stops = 0;
  std::unique_ptr<TFakeRecorder> Recorder;
  QStringList MediaFiles;
};

TMusicTrack* AddTrack(TTrackList& Lane, const QString& File, int64_t Silence, int64_t Begin, int64_t End,
                      int64_t Duration = -1) {
  auto T = std::make_unique<TMusicTrack>(&Lane);
  T->FileName = File;
  T->Duration = Duration < 0 ? End : Duration;
  T->CutBegin = Begin;
  T->CutEnd = End;
  T->SilenceDuration = Silence;
  TMusicTrack* Made = T.get();
  Lane.AddTrack(std::move(T), true);
  return Made;
}

}  // namespace

// Every track of a lane becomes one playlist track with its file, cut, silence, envelope and fades
// and the lane's volume; damaged values play within their limits.
TEST(ActionsMusic, PlaylistsAreBuiltFromTheLanes) {
  TWatchdog Watchdog;
  TFakeOwner O;
  TActionsMusic M(&O, QString());
  TTrackList& Music = O.TL->LayerMusic();
  TTrackList& Voice = O.TL->LayerRecords();
  Music.Volume = 70;
  Voice.Volume = 200;  // a damaged project: played at 100
  TMusicTrack* A = AddTrack(Music, QStringLiteral("/m/a.wav"), 2000, 500, 4500);
  A->FaderIn = 1500;
  A->FaderOut = 250000;  // above 100 s: played as 100 s
  A->VolumeTrack = 30;   // the track's own volume is not what plays
  TMusicTrack* B = AddTrack(Music, QStringLiteral("/m/b.wav"), -300, -50, 1000);  // negative silence and cut begin
  TMusicTrack* V = AddTrack(Voice, QStringLiteral("/v/c.wav"), 0, 0, 3000);
  SetTimePosbarMax(O.Bar.get(), 90000);
  M.UpdatePlayers();
  struct TRow {
    TBassPlaylist* List;
    int32_t Index;
    const TMusicTrack* Track;
    int64_t CutBegin, CutEnd, Silence;
    int32_t FaderIn, FaderOut, Volume;
  };
  const TRow Rows[] = {{M.PlayerForMusics(), 0, A, 500, 4500, 2000, 1500, 100000, 70},
                       {M.PlayerForMusics(), 1, B, 0, 1000, 0, 0, 0, 70},
                       {M.PlayerForRecords(), 0, V, 0, 3000, 0, 0, 0, 100}};
  EXPECT_EQ(M.PlayerForMusics()->Count(), 2);
  EXPECT_EQ(M.PlayerForRecords()->Count(), 1);
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Track->FileName.toStdString());
    const TBassTrack* T = R.List->GetItem(R.Index);
    ASSERT_TRUE(T);
    EXPECT_EQ(T->FileName, R.Track->FileName);
    EXPECT_EQ(T->CutBegin, R.CutBegin);
    EXPECT_EQ(T->CutEnd, R.CutEnd);
    EXPECT_EQ(T->BeforeSilent, R.Silence);
    EXPECT_EQ(T->VolumeMapControlTrack, R.Track->VolumeMapControl.get());
    EXPECT_EQ(T->FaderIn, R.FaderIn);
    EXPECT_EQ(T->FaderOut, R.FaderOut);
    EXPECT_EQ(T->VolumeTrack, R.Volume);
    EXPECT_EQ(T->Speed, 1.0f);
    EXPECT_FALSE(T->Mute);
    EXPECT_EQ(T->GainVolume, 1.0);
    EXPECT_EQ(R.List->MaxDurationPlayList(), 90000);
  }
  // Rebuilt at every preparation: a removed track is gone from the playlist.
  Music.DelTrack(1, false);
  M.UpdatePlayers();
  EXPECT_EQ(M.PlayerForMusics()->Count(), 1);
}

// The three switches: a lane shows its mute only when it changes; the players follow every set.
TEST(ActionsMusic, MuteSwitches) {
  TWatchdog Watchdog;
  TFakeOwner O;
  TActionsMusic M(&O, QString());
  TTimeLineLayerTracks& MusicLane = *O.TL->TimeLineBlock->LayerMusic;
  TTimeLineLayerTracks& VoiceLane = *O.TL->TimeLineBlock->LayerRecords;
  TBassPlayer& MusicPlayer = *M.PlayerForMusics()->BassPlayer();
  TBassPlayer& VoicePlayer = *M.PlayerForRecords()->BassPlayer();
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    bool MusicMuted, VoiceMuted, MusicLane, VoiceLane;
  };
  const std::vector<TStep> Steps{
      {"music off", [&] { M.SetMusicMute(true); }, true, false, true, false},
      {"all off", [&] { M.SetSoundMute(true); }, true, true, true, false},
      {"all on", [&] { M.SetSoundMute(false); }, true, false, true, false},
      {"voice off", [&] { M.SetRecordsMute(true); }, true, true, true, true},
      {"music on", [&] { M.SetMusicMute(false); }, false, true, false, true},
      // The same value again: the lane is not touched, the player is set anyway.
      {"voice off again",
       [&] {
         VoiceLane.SetTracksMute(false);
         VoicePlayer.SetMute(false);
         M.SetRecordsMute(true);
       },
       false, true, false, false},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Do();
    EXPECT_EQ(MusicPlayer.Mute(), S.MusicMuted);
    EXPECT_EQ(VoicePlayer.Mute(), S.VoiceMuted);
    EXPECT_EQ(MusicLane.TracksMute(), S.MusicLane);
    EXPECT_EQ(VoiceLane.TracksMute(), S.VoiceLane);
  }
}

// Without clips the envelopes end with the longer lane (silences and cuts summed); with clips with
// the project.
TEST(ActionsMusic, EnvelopesEndWithTheLongerLane) {
  TWatchdog Watchdog;
  struct TRow {
    int64_t VoiceLength;
    int64_t Expected;
  };
  for (const TRow& R : {TRow{30000, 30000}, TRow{20000, 25000}}) {
    TFakeOwner O;
    TActionsMusic M(&O, QString());
    AddTrack(O.TL->LayerMusic(), QString(), 0, 0, 10000);
    AddTrack(O.TL->LayerMusic(), QString(), 5000, 0, 10000);
    AddTrack(O.TL->LayerRecords(), QString(), 0, 0, R.VoiceLength);
    M.UpdateVolumeMapMaxDuration();
    EXPECT_EQ(M.FVolumeMapMusics.MaxDuration(), R.Expected);
    EXPECT_EQ(M.FVolumeMapRecords.MaxDuration(), R.Expected);
    EXPECT_EQ(O.TL->TimeLineBlock->LayerMusic->VolumeControlMain, &M.FVolumeMapMusics);
  }
}

// Removing the selected tracks, last to first: later tracks keep their places unless the lane's link
// switch is shown and off.
TEST(ActionsMusic, RemovingTracksByTheLinkSwitch) {
  TWatchdog Watchdog;
  struct TRow {
    const char* Name;
    bool Down, Hidden;
    int64_t ThirdSilence;
  };
  for (const TRow& R : {TRow{"down", true, false, 1000 + 300 + 4000}, TRow{"shown and up", false, false, 1000},
                        TRow{"hidden", false, true, 1000 + 300 + 4000}}) {
    SCOPED_TRACE(R.Name);
    TFakeOwner O;
    TActionsMusic M(&O, QString());
    TTrackList& Lane = O.TL->LayerMusic();
    AddTrack(Lane, QStringLiteral("a"), 0, 0, 2000);
    AddTrack(Lane, QStringLiteral("b"), 300, 1000, 5000)->SetSelect(true);
    TMusicTrack* Third = AddTrack(Lane, QStringLiteral("c"), 1000, 0, 2000);
    O.Link->SetDown(R.Down);
    O.Link->setHidden(R.Hidden);
    M.RemoveSelectedMusic();
    ASSERT_EQ(Lane.Count(), 2);
    EXPECT_EQ(Lane.GetTrack(1), Third);
    EXPECT_EQ(Third->SilenceDuration, R.ThirdSilence);
    EXPECT_FALSE(O.TL->PaintLocked());
  }
  // The voice lane: its selected track goes; the music lane is left alone.
  TFakeOwner O;
  O.Link->hide();
  TActionsMusic M(&O, QString());
  for (int i = 0; i < 4; ++i) AddTrack(O.TL->LayerRecords(), QString::number(i), 100, 0, 1000);
  O.TL->LayerRecords().GetTrack(2)->SetSelect(true);
  AddTrack(O.TL->LayerMusic(), QStringLiteral("m"), 0, 0, 1000)->SetSelect(true);
  M.RemoveSelectedRecord();
  ASSERT_EQ(O.TL->LayerRecords().Count(), 3);
  EXPECT_EQ(O.TL->LayerRecords().GetTrack(2)->SilenceDuration, 100 + 100 + 1000);
  EXPECT_EQ(O.TL->LayerMusic().Count(), 1);
}

// The first free "Запись" + N, the names compared without folder and last extension, in any case.
TEST(ActionsMusic, DefaultRecordNames) {
  TWatchdog Watchdog;
  struct TRow {
    QStringList Files;
    QString Expected;
  };
  QStringList All;
  for (int i = 1; i <= 999; ++i) All << QStringLiteral("/r/Запись%1.wav").arg(i);
  const TRow Rows[] = {
      {{}, QStringLiteral("Запись1")},
      {{QStringLiteral("/x/Запись1.wav"), QStringLiteral("/y/z/запись2.mp3")}, QStringLiteral("Запись3")},
      {{QStringLiteral("/x/ЗАПИСЬ1.wav"), QStringLiteral("/x/Запись2.part.wav")}, QStringLiteral("Запись2")},
      {All, QStringLiteral("Запись999")},
  };
  for (const TRow& R : Rows) {
    TFakeOwner O;
    TActionsMusic M(&O, QString());
    for (const QString& F : R.Files) AddTrack(O.TL->LayerRecords(), F, 0, 0, 1000);
    EXPECT_EQ(M.DefaultRecordName(), R.Expected);
  }
}

// A recording that opens is appended to the voice lane in one undo step; one that does not open,
// a cancelled dialog and an owner without a recorder change nothing and leave no step.
TEST(ActionsMusic, VoiceRecordingAddsOneStepOrNone) {
  TWatchdog Watchdog;
  struct TRow {
    const char* Name;
    bool HaveRecorder, Saved;
    QString File;
    bool Added;
  };
  const TRow Rows[] = {{"saved", true, true, Tone(3), true},
                       {"does not open", true, true, QStringLiteral("/nowhere/r.wav"), false},
                       {"cancelled", true, false, Tone(3), false},
                       {"no recorder", false, true, Tone(3), false}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFakeOwner O;
    TActionsMusic M(&O, QString());
    TTrackList& Voice = O.TL->LayerRecords();
    Voice.FadersEnabled = true;
    Voice.FadersStart = 700;
    Voice.FadersEnd = 900;
    Voice.Volume = 80;
    AddTrack(Voice, QStringLiteral("/r/Запись1.wav"), 0, 0, 1000);
    // An earlier step undone: what could be redone stays unless the recording is added.
    O.History.AddRecord(hssrtOnlyTracks);
    O.History.AddRecord(hssrtOnlyTracks);
    O.History.Undo();
    ASSERT_TRUE(O.History.RedoActive());
    const int32_t Steps = O.History.Count();
    if (R.HaveRecorder) {
      O.Recorder = std::make_unique<TFakeRecorder>();
      O.Recorder->File = R.File;
      O.Recorder->Saved = R.Saved;
    }
    O.Project.Modified = false;
    M.AddRecordAudio();
    EXPECT_EQ(O.Stops, 1);
    if (R.HaveRecorder) {
      EXPECT_EQ(O.Recorder->Caption, QStringLiteral("Добавить в проект"));
      EXPECT_EQ(O.Recorder->DefaultName, QStringLiteral("Запись2"));
      EXPECT_EQ(O.Recorder->Player, &O.Player);
    }
    EXPECT_EQ(Voice.Count(), R.Added ? 2 : 1);
    EXPECT_EQ(O.Project.Modified, R.Added);
    if (!R.Added) {
      EXPECT_EQ(O.History.Count(), Steps);
    }
    EXPECT_EQ(O.History.RedoActive(), !R.Added);
    EXPECT_FALSE(O.History.Locked());
    EXPECT_EQ(O.Player.Mode(), bsmClose);
    if (!R.Added) continue;
    const TMusicTrack* T = Voice.GetTrack(1);
    EXPECT_EQ(T->FileName, R.File);
    EXPECT_NEAR(double(T->Duration), 3000.0, 30.0);
    EXPECT_EQ(T->CutBegin, 0);
    EXPECT_EQ(T->CutEnd, T->Duration);
    EXPECT_EQ(T->SilenceDuration, 0);
    EXPECT_EQ(T->FaderIn, 700);
    EXPECT_EQ(T->FaderOut, 900);
    EXPECT_EQ(T->VolumeTrack, 80);
    ASSERT_EQ(T->VolumeMapControl->Count(), 2);
    EXPECT_EQ(T->VolumeMapControl->GetPoint(1).Time, T->Duration);
    EXPECT_EQ(O.MediaFiles, QStringList{R.File});
  }
  // An owner other than the main window only stops the previews.
  TFakeOwner O;
  O.Kind = amoOther;
  O.Recorder = std::make_unique<TFakeRecorder>();
  O.Recorder->File = Tone(3);
  TActionsMusic M(&O, QString());
  M.AddRecordAudio();
  EXPECT_EQ(O.Stops, 1);
  EXPECT_EQ(O.History.Count(), 0);
}

// The lanes' dialog writes both lanes back, gives every track its lane's volume and fades, and is
// one undo step; a cancelled dialog changes nothing.
TEST(ActionsMusic, FadersDialogWritesBothLanes) {
  TWatchdog Watchdog;
  TFakeOwner O;
  TActionsMusic M(&O, QString());
  TTrackList& Music = O.TL->LayerMusic();
  TTrackList& Voice = O.TL->LayerRecords();
  Music.Volume = 250;  // damaged: shown at the bar's end
  Music.FadersStart = 2000;
  Music.FadersEnd = 500000;  // shown clamped to 100 s
  Music.FadersEnabled = true;
  TMusicTrack* A = AddTrack(Music, QStringLiteral("a"), 0, 0, 1000);
  TMusicTrack* B = AddTrack(Voice, QStringLiteral("b"), 0, 0, 1000);
  B->FaderIn = 400;
  WithModal<TFormFaders, int>(
      [&] {
        M.ShowFormFaders();
        return 0;
      },
      [&](TFormFaders* F) {
        EXPECT_EQ(F->TrackBarVolumeMusic->value(), 100);
        EXPECT_DOUBLE_EQ(F->EditFaderIn1->Value(), 2.0);
        EXPECT_DOUBLE_EQ(F->EditFaderOut1->Value(), 100.0);
        EXPECT_TRUE(F->CheckBoxEnabled1->isChecked());
        F->TrackBarVolumeMusic->setValue(55);
        F->TrackBarVolumeRecords->setValue(35);
        F->EditFaderIn1->SetValue(1.25);
        F->CheckBoxEnabled2->setChecked(false);
        F->accept();
      });
  EXPECT_EQ(Music.Volume, 55);
  EXPECT_EQ(Voice.Volume, 35);
  EXPECT_EQ(Music.FadersStart, 1250);
  EXPECT_EQ(Music.FadersEnd, 100000);
  EXPECT_FALSE(Voice.FadersEnabled);
  EXPECT_EQ(A->FaderIn, 1250);
  EXPECT_EQ(A->VolumeTrack, 55);
  EXPECT_EQ(B->FaderIn, 0);
  EXPECT_EQ(B->VolumeTrack, 35);
  EXPECT_EQ(O.History.Count(), 1);
  EXPECT_FALSE(O.History.Locked());
  EXPECT_TRUE(O.Project.Modified);
  WithModal<TFormFaders, int>(
      [&] {
        M.ShowFormFaders();
        return 0;
      },
      [](TFormFaders* F) {
        F->TrackBarVolumeMusic->setValue(90);
        F->reject();
      });
  EXPECT_EQ(Music.Volume, 55);
  EXPECT_EQ(O.History.Count(), 1);
}

// A new default output device posts the window's message; the other notifications post nothing.
TEST(ActionsMusic, DeviceListenerPostsOnlyTheDefaultChange) {
  TWatchdog Watchdog;
  struct TReceiver : QObject {
    int Messages = 0;
    bool event(QEvent* E) override {
      if (E->type() == UserMessageEventType(WM_USER + 1003)) ++Messages;
      return QObject::event(E);
    }
  } Receiver;
  QObject* Before = MainWindowReceiver();
  SetMainWindowReceiver(&Receiver);
  TMyNotificationClient Client;
  EXPECT_EQ(Client.OnDeviceAdded(QStringLiteral("1")), 0);
  EXPECT_EQ(Client.OnDeviceRemoved(QStringLiteral("1")), 0);
  EXPECT_EQ(Client.OnDeviceStateChanged(QStringLiteral("1"), 4), 0);
  EXPECT_EQ(Client.OnPropertyValueChanged(QStringLiteral("1"), QString()), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(Receiver.Messages, 0);
  EXPECT_EQ(Client.OnDefaultDeviceChanged(0, 0, QStringLiteral("sink")), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(Receiver.Messages, 1);
  SetMainWindowReceiver(Before);
}
