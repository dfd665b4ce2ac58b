// The music and voice lanes in the real window, offscreen: the lanes playing with the preview from
// any start point, the mute button and the lanes' switches, the playlists' events reaching the
// selection on the main thread, a change of the default output device, adding audio as a user
// does (the add command, drops, the lanes' add command and pop-up, the file dialog) with its
// placement rules and its undo steps, bad audio, the lane commands of the pop-ups, and the music
// list of old projects.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QTimer>
#include <QLabel>
#include <sys/stat.h>
#include <atomic>
#include <memory>
#include <thread>

#include "Dialogs/DlgAudioRecord/DlgAudioRecord.h"
#include "Dialogs/DlgFaders/DlgFaders.h"
#include "program/window/Main.h"
#include "program/MainQueueSupport.h"
#include "program/MainWindowClips.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/AudioPlaylist.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerStream.h"
#include "foundation/Localization.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/AudioCaptureSupport.h"
#include "support/AudioRecordDialogSupport.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace main_music_test {

// A mono tone of Seconds (8 kHz, small).
QString Tone(int Seconds) {
  return MakeMediaFile(QStringLiteral("music-tone%1.wav").arg(Seconds),
                       {"-f", "lavfi", "-i", QStringLiteral("sine=f=500:sample_rate=8000:d=%1").arg(Seconds), "-ac", "1",
                        "-c:a", "pcm_s16le"});
}

// A quiet 320 x 240 video of Seconds at 5 frames a second.
QString LongVideo(int Seconds) {
  return MakeMediaFile(QStringLiteral("music-video%1.mp4").arg(Seconds),
                       {"-f", "lavfi", "-i", QStringLiteral("color=c=gray:s=320x240:r=5:d=%1").arg(Seconds), "-c:v",
                        "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

TMusicTrack* PutTrack(TTrackList& Lane, const QString& File, int64_t Silence, int64_t Cut, int64_t Duration = -1) {
  auto T = std::make_unique<TMusicTrack>(&Lane);
  T->FileName = File;
  T->Duration = Duration < 0 ? Cut : Duration;
  T->CutEnd = Cut;
  T->SilenceDuration = Silence;
  T->VolumeMapControl->AddDefPoint(0);
  T->VolumeMapControl->AddDefPoint(Cut);
  TMusicTrack* Made = T.get();
  Lane.AddTrack(std::move(T), true);
  return Made;
}

std::vector<int64_t> Silences(const TTrackList& Lane) {
  std::vector<int64_t> S;
  for (int32_t i = 0; i < Lane.Count(); ++i) S.push_back(Lane.GetTrack(i)->SilenceDuration);
  return S;
}

void RunEventsFor(int Ms) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class MainMusic : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
    DropClipIndex = 0;
    DropTrackInfo = TTrackMovingInfo();
    Folder = MakeTestDir(QStringLiteral("music"));
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
    NewFilesQueue.clear();
    DropTrackInfo = TTrackMovingInfo();
  }
  void MakeWindow() {
    W = std::make_unique<TMainForm>();
    W->resize(1400, 900);
    W->show();
    TL().SetMode(tlmTimeLine);
  }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  TActionsMusic& M() { return *W->FActionsMusic; }
  QAction* LaneItem(const char* Name) {
    return W->PopupMenuTimeLineMusic->findChild<QAction*>(QString::fromLatin1(Name));
  }
  // Prepares the lane pop-up as a right click over Lane at client X would.
  void OpenLaneMenu(TTimeLineLayerTracks* Lane, int32_t X) {
    TL().Resize();
    TL().SenderMusicMenu = Lane;
    TL().SenderPopupMenuLastMousePos = TPoint(X, Lane->Top + Lane->Height() / 2);
    W->PopupMenuTimeLineMusicPopup();
  }
  int32_t Steps() const { return W->HistoryManager->Count(); }
  std::unique_ptr<TMainForm> W;
  QString Folder;
};

// The voice lane's command opens the voice recording dialog; a take recorded there and added with
// "Добавить в проект" is a new voice track, in one undo step. Cancel keeps the file and adds nothing.
TEST_F(MainMusic, VoiceLaneRecordsThroughTheDialog) {
  TWatchdog Watchdog(300);
  TInjectedCapture Injected;
  MakeWindow();
  W->AddFiles({LongVideo(8)});
  RunAddMediaQueue(*W);
  for (const bool Add : {true, false}) {
    SCOPED_TRACE(Add);
    const int32_t Tracks = TL().LayerRecords().Count();
    const int32_t Before = Steps();
    const QString File = Folder + (Add ? QStringLiteral("voice.wav") : QStringLiteral("voice-kept.wav"));
    WithModal<TFormAudioRecord, bool>(
        [&] {
          W->FActionsMusic->AddRecordAudio();
          return true;
        },
        [&](TFormAudioRecord* D) {
          D->ComboBoxCodec->setCurrentIndex(0);  // WAV
          AnswerModalsDuring<QFileDialog>([&] { D->ButtonStartRecord->click(); },
                                          [&](QFileDialog* F) {
                                            F->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(File);
                                            static_cast<QDialog*>(F)->accept();
                                          });
          HearMicrophone(*D);
          // About a second of sound.
          for (int i = 0; i < 44; ++i) TInjectedCapture::Push(static_cast<int16_t>(1000 + i), TAudioCapture::BlockFrames);
          D->ButtonStopRecord->click();
          (Add ? D->ButtonSave : D->ButtonCancel)->click();
        });
    EXPECT_TRUE(QFileInfo::exists(File));
    EXPECT_EQ(TL().LayerRecords().Count(), Tracks + (Add ? 1 : 0));
    EXPECT_EQ(Steps(), Before + (Add ? 1 : 0));
  }
}

// ---- Playing ----

// Prepared at a time, each playlist stands on the track under it at the right offset, or waits out
// the silence before it; the play command starts them with the preview, and a pause closes them.
TEST_F(MainMusic, LanesPlayFromAnyStartPoint) {
  TWatchdog Watchdog(300);
  MakeWindow();
  W->AddFiles({LongVideo(8)});
  RunAddMediaQueue(*W);
  ASSERT_EQ(TL().FrameList().Count(), 1);
  PutTrack(TL().LayerMusic(), Tone(5), 2000, 3000, 5000);
  PutTrack(TL().LayerRecords(), Tone(2), 500, 1000, 2000);
  W->UpdateProgressBar();
  ASSERT_GT(TimePosbarMax(W->ProgressBar), 5000);
  TBassPlaylist& Music = *M().PlayerForMusics();
  TBassPlaylist& Voice = *M().PlayerForRecords();
  struct TRow {
    int64_t At;
    int32_t MusicIndex;
    int64_t MusicSilence, MusicOffset;
    int32_t VoiceIndex;
    int64_t VoiceSilence, VoiceOffset;
  };
  const TRow Rows[] = {{0, 0, 2000, 0, 0, 500, 0}, {1000, 0, 1000, 0, 0, 0, 500}, {2500, 0, 0, 500, -1, 0, 0}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.At);
    M().UpdatePlayers();
    M().PlayWithPrepare(R.At, true);
    EXPECT_EQ(Music.IndexTrack(), R.MusicIndex);
    EXPECT_EQ(Music.SilentForPlay(), R.MusicSilence);
    EXPECT_NEAR(double(Music.BassPlayer()->Position()), double(R.MusicOffset), 5.0);
    EXPECT_EQ(Voice.IndexTrack(), R.VoiceIndex);
    if (R.VoiceIndex >= 0) {
      EXPECT_EQ(Voice.SilentForPlay(), R.VoiceSilence);
      EXPECT_NEAR(double(Voice.BassPlayer()->Position()), double(R.VoiceOffset), 5.0);
    } else {
      EXPECT_EQ(Voice.BassPlayer()->Mode(), bsmClose);
    }
    M().CloseAll();
    // The play command: both lanes start with the preview and move on.
    W->SetProgressBarPosition(R.At);
    TL().SetTimePosition(R.At);
    W->ButtonPlayClick(W->ButtonPlay);
    RunAddMediaEventsUntil([&] { return W->FFPlayers->Playing(); });
    TBassPlaylist& Sounding = R.MusicSilence > 0 && R.VoiceIndex >= 0 ? Voice : Music;
    TBassPlayer& Lane = *Sounding.BassPlayer();
    const int64_t From = Lane.Position();
    // A short piece may play to its cut (and close) before a busy loop looks again: its end counts
    // as moving on.
    auto Ended = std::make_shared<std::atomic<bool>>(false);
    const TNotifyEvent EndOfLane = Lane.OnEndPlaying();
    Lane.SetOnEndPlaying([Ended, EndOfLane](TObject* Sender) {
      Ended->store(true);
      if (EndOfLane) EndOfLane(Sender);
    });
    RunAddMediaEventsUntil(
        [&] { return Ended->load() || (Lane.Mode() == bsmPlay && Lane.Position() > From); });
    Lane.SetOnEndPlaying(EndOfLane);
    W->ButtonPlayClick();
    EXPECT_FALSE(W->FFPlayers->Playing());
    for (TBassPlaylist* L : {&Music, &Voice}) {
      EXPECT_EQ(L->BassPlayer()->Mode(), bsmClose);
      EXPECT_FALSE(L->TimerPending());
    }
  }
}

// The mute button mutes the preview and both lanes; a lane's switch mutes its lane alone, is one undo
// step, and is what the project and the export read.
TEST_F(MainMusic, MuteButtonAndLaneSwitches) {
  TWatchdog Watchdog;
  MakeWindow();
  TBassPlayer& Music = *M().PlayerForMusics()->BassPlayer();
  TBassPlayer& Voice = *M().PlayerForRecords()->BassPlayer();
  W->ButtonMuteClick();
  EXPECT_EQ(W->ButtonMute->Tag, 1);
  EXPECT_TRUE(W->ButtonMute->Down());
  EXPECT_EQ(W->ButtonMute->toolTip(), QStringLiteral("Включить звук"));
  EXPECT_TRUE(M().SoundMute());
  EXPECT_TRUE(Music.Mute() && Voice.Mute());
  W->ButtonMuteClick();
  EXPECT_FALSE(Music.Mute() || Voice.Mute());
  EXPECT_EQ(W->ButtonMute->toolTip(), QStringLiteral("Выключить звук"));

  ASSERT_TRUE(W->ButtonMusicOn && W->ButtonRecordsOn);
  EXPECT_TRUE(W->ButtonMusicOn->Down());
  const int32_t Before = Steps();
  W->ButtonMusicOnClick();
  EXPECT_EQ(Steps(), Before + 1);
  EXPECT_FALSE(W->ButtonMusicOn->Down());
  EXPECT_EQ(W->ButtonMusicOn->toolTip(), QStringLiteral("Включить воспроизведение дорожки"));
  EXPECT_TRUE(Music.Mute());
  EXPECT_FALSE(Voice.Mute());
  EXPECT_TRUE(TL().TimeLineBlock->LayerMusic->TracksMute());
  EXPECT_TRUE(W->MusicMute());
  EXPECT_FALSE(W->Down(pobMusicOn));
  // A preparation keeps the switches.
  M().PlayWithPrepare(0, true);
  EXPECT_TRUE(Music.Mute());
  EXPECT_FALSE(Voice.Mute());
  // Undo brings the lane back on.
  W->SpeedButtonUndoClick();
  EXPECT_FALSE(W->MusicMute());
  EXPECT_TRUE(W->ButtonMusicOn->Down());
  W->ButtonRecordsOnClick();
  EXPECT_TRUE(W->RecordsMute());
  EXPECT_TRUE(Voice.Mute());
  // A project's stored switch mutes its lane.
  W->SetDown(pobRecordsOn, true);
  EXPECT_FALSE(W->RecordsMute());
  EXPECT_TRUE(W->ButtonRecordsOn->Down());
  W->SetDown(pobMusicOn, false);
  EXPECT_TRUE(W->MusicMute());
  EXPECT_FALSE(W->ButtonMusicOn->Down());
  // The link switch links the lane and is one undo step.
  W->ButtonMusicLink->show();
  const bool Linked = TL().MusicTracksLink();
  W->ButtonMusicLinkClick();
  EXPECT_NE(TL().MusicTracksLink(), Linked);
  EXPECT_EQ(W->ButtonMusicLink->Down(), TL().MusicTracksLink());
}

// A playlist's event raised on another thread changes the selection only once the main thread runs
// it: the next music track when it sounds at once, the playing clip while it waits in a silence;
// and a real playback moves the selection from track to track.
TEST_F(MainMusic, PlaylistEventsSelectOnTheMainThread) {
  TWatchdog Watchdog(240);
  MakeWindow();
  W->AddFiles({LongVideo(8)});
  RunAddMediaQueue(*W);
  // The preview has opened its clip and the selection that opening posts has run: a seek still
  // under way would select the clip later and take the selection from the music lane.
  RunAddMediaEventsUntil([&] { return !W->FFPlayers->Seeking(true) && W->FFPlayers->FilePlayIndex() == 0; });
  QCoreApplication::processEvents();
  PutTrack(TL().LayerMusic(), Tone(2), 0, 700, 2000);
  PutTrack(TL().LayerMusic(), Tone(2), 0, 700, 2000);
  PutTrack(TL().LayerMusic(), Tone(2), 300, 700, 2000);
  TL().DeselectAll(-1);
  TL().SelectMusic(0);
  ASSERT_EQ(TL().TrackIndex(), 0);
  std::thread([&] { M().OnChangePlayIndexForPlayer(M().PlayerForMusics(), 1, 0); }).join();
  EXPECT_EQ(TL().TrackIndex(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(TL().TrackIndex(), 1);
  std::thread([&] { M().OnChangePlayIndexForPlayer(M().PlayerForMusics(), 2, 300); }).join();
  QCoreApplication::processEvents();
  EXPECT_EQ(TL().FrameIndex(), 0);
  // Nothing of the voice lane is selected: its events leave the selection alone.
  TL().SelectMusic(0);
  std::thread([&] { M().OnChangePlayIndexForPlayer(M().PlayerForRecords(), 0, 0); }).join();
  QCoreApplication::processEvents();
  EXPECT_EQ(TL().TrackIndex(), 0);
  // Playing from the start: the end of the first track selects the second.
  W->SetProgressBarPosition(0);
  W->ButtonPlayClick(W->ButtonPlay);
  RunAddMediaEventsUntil([&] { return TL().TrackIndex() == 1; });
  W->ButtonPlayClick();
}

// Device changes: a flood of them sets the sound up once; while playing, the preview pauses, the
// lanes are prepared again and everything plays on, also when the preparation fails.
TEST_F(MainMusic, DefaultDeviceChangeSetsTheSoundUpOnce) {
  TWatchdog Watchdog(240);
  MakeWindow();
  TMyNotificationClient* Client = M().NotificationClient();
  ASSERT_TRUE(Client);
  std::thread([&] {
    for (int i = 0; i < 3; ++i) Client->OnDefaultDeviceChanged(0, 0, QStringLiteral("sink%1").arg(i));
  }).join();
  RunAddMediaEventsUntil([&] { return W->FAudioReinitCount > 0; });
  RunEventsFor(200);
  EXPECT_EQ(W->FAudioReinitCount, 1);
  EXPECT_FALSE(W->TimerBassPlayerReinit->Enabled());

  W->AddFiles({LongVideo(8)});
  RunAddMediaQueue(*W);
  PutTrack(TL().LayerMusic(), Tone(5), 0, 5000, 5000);
  W->UpdateProgressBar();
  for (bool Fails : {false, true}) {
    SCOPED_TRACE(Fails);
    W->SetProgressBarPosition(500);
    W->ButtonPlayClick(W->ButtonPlay);
    RunAddMediaEventsUntil([&] { return W->FFPlayers->Playing(); });
    W->OnAudioReinitPrepare = [Fails] {
      if (Fails) throw std::runtime_error("no device");
    };
    const int32_t Count = W->FAudioReinitCount;
    Client->OnDefaultDeviceChanged(0, 0, QStringLiteral("other"));
    RunAddMediaEventsUntil([&] { return W->FAudioReinitCount > Count; });
    EXPECT_TRUE(W->FFPlayers->Playing());
    EXPECT_EQ(W->FFPlayers->Tag(), 0);
    if (!Fails) {
      EXPECT_EQ(M().PlayerForMusics()->IndexTrack(), 0);
      RunAddMediaEventsUntil([&] { return M().PlayerForMusics()->BassPlayer()->Mode() == bsmPlay; });
    }
    W->OnAudioReinitPrepare = nullptr;
    W->ButtonPlayClick();
  }
}

// ---- Adding ----

// Where a new track goes, by the queue (kinds 5 and 6) and by the add with a time, as one table of
// lanes, drops and times.
TEST_F(MainMusic, NewTracksArePlacedByOneRule) {
  TWatchdog Watchdog(300);
  MakeWindow();
  W->AddFiles({LongVideo(30)});
  RunAddMediaQueue(*W);
  W->UpdateProgressBar();
  TL().Resize();
  TTimeLineBlock& Block = *TL().TimeLineBlock;
  // The client x whose time is at least T, and that time.
  auto XFor = [&](int64_t T, int64_t& At) {
    for (int32_t X = 91; X < TL().width(); ++X)
      if ((At = Block.GetTimeFromMousePos(X, 0)) >= T) return X;
    return -1;
  };
  const QString Three = Tone(3), Thirty = Tone(30);
  enum TWay { wQueue, wVoiceQueue, wAt };
  struct TRow {
    const char* Name;
    TWay Way;
    std::vector<std::pair<int64_t, int64_t>> Lane;  // silence, cut of the tracks there
    int32_t Index = -1, Near = -1;
    bool Right = false;
    int64_t Time = -1;  // the drop's time (Near), or the add's start
    QString File;
    int32_t At;
    std::vector<int64_t> Expected;
  };
  const std::vector<TRow> Rows{
      {"first into an empty lane", wQueue, {}, -1, -1, false, -1, Three, 0, {0}},
      {"appended after an opened project's tracks", wQueue, {{0, 2000}, {100, 2000}}, -1, -1, false, -1, Three, 2, {0, 100, 0}},
      {"right half of track 2 of five", wQueue, {{0, 5000}, {0, 5000}, {0, 5000}, {50000, 5000}, {0, 5000}}, 2, -1, true,
       -1, Thirty, 3, {0, 0, 0, 0, 20000, 0}},
      {"left half of track 2", wQueue, {{0, 5000}, {0, 5000}, {5000, 5000}}, 2, -1, false, -1, Three, 2, {0, 0, 5000, 0}},
      {"beside, left of the first at 4 s", wQueue, {{9000, 5000}, {0, 5000}}, -1, 0, false, 4000, Three, 0, {4000, 2000, 0}},
      {"beside, into an empty lane", wQueue, {}, -1, 0, false, 6000, Three, 0, {6000}},
      {"beside, after the last", wQueue, {{0, 2000}}, -1, 1, false, 9000, Three, 1, {0, 7000}},
      {"at 60 s after tracks ending at 45 s", wAt, {{5000, 40000}}, -1, -1, false, 60000, Three, 1, {5000, 15000}},
      {"at 60 s after tracks ending at 70 s", wAt, {{0, 70000}}, -1, -1, false, 60000, Three, 1, {0, 0}},
      {"at a time into an empty lane", wAt, {}, -1, -1, false, 3000, Three, 0, {3000}},
      {"appended when asked", wAt, {{0, 1000}}, 0, -1, true, -1, Three, 1, {0, 0}},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TTrackList& Lane = TL().LayerMusic();
    Lane.Clear(false, false);
    for (const auto& [Silence, Cut] : R.Lane) PutTrack(Lane, Tone(2), Silence, Cut, Cut);
    DropTrackInfo.Index = R.Index;
    DropTrackInfo.NearIndex = R.Near;
    DropTrackInfo.FromRigth = R.Right;
    int64_t DropTime = R.Time;
    if (R.Near >= 0) Block.MovingPos = TPoint(XFor(R.Time, DropTime), 0);
    else Block.MovingPos = TPoint(0, 0);
    std::vector<int64_t> Expected = R.Expected;
    // The drop's own time as the timeline gives it at this zoom (the table's times are the nearest).
    for (int64_t& E : Expected)
      if (E == R.Time && R.Near >= 0) E = DropTime;
    if (R.Near == 1 && !R.Lane.empty()) Expected[1] = DropTime - 2000;
    if (R.Near == 0 && !R.Lane.empty()) Expected[1] = std::max<int64_t>(0, 9000 - DropTime - 3000);
    const int32_t StepsBefore = Steps();
    if (R.Way == wAt) {
      W->AddMusic({R.File}, nullptr, true, R.Time);
    } else {
      W->AddFile(R.File);
      RunAddMediaQueue(*W);
      EXPECT_EQ(Steps(), StepsBefore + 1);
    }
    ASSERT_EQ(Lane.Count(), int32_t(Expected.size()));
    EXPECT_EQ(Lane.GetTrack(R.At)->FileName, R.File);
    EXPECT_EQ(Silences(Lane), Expected);
    EXPECT_EQ(DropTrackInfo.Index, -1);
    EXPECT_EQ(DropTrackInfo.NearIndex, -1);
  }
  // The lane: kind 5 over the voice lane goes there; kind 6 goes there from anywhere, starts at the
  // playhead, moves the playhead to its start and is selected.
  TL().LayerMusic().Clear(false, false);
  Block.MovingPos = TPoint(100, Block.LayerRecords->Top + 2);
  W->AddFile(Three);
  RunAddMediaQueue(*W);
  EXPECT_EQ(TL().LayerMusic().Count(), 0);
  ASSERT_EQ(TL().LayerRecords().Count(), 1);
  Block.MovingPos = TPoint(100, Block.LayerMusic->Top + 2);
  TL().LayerRecords().Clear(false, false);
  W->SetProgressBarPosition(12000);
  W->AddFile(Three, true);
  RunAddMediaQueue(*W);
  ASSERT_EQ(TL().LayerRecords().Count(), 1);
  EXPECT_EQ(TL().LayerRecords().GetTrack(0)->SilenceDuration, 12000);
  TL().LayerRecords().Clear(false, false);
  PutTrack(TL().LayerRecords(), Tone(2), 1000, 4000);
  W->SetProgressBarPosition(12000);
  W->AddFile(Three, true);
  RunAddMediaQueue(*W);
  ASSERT_EQ(TL().LayerRecords().Count(), 2);
  EXPECT_EQ(TL().LayerRecords().GetTrack(1)->SilenceDuration, 7000);
  EXPECT_EQ(W->ProgressBarPosition(), 12000);
  EXPECT_EQ(TL().RecordIndex(), 1);
  EXPECT_EQ(TL().IsSelect(), 0);
}

// Audio that does not open names the file, adds nothing and lets the queue go on; a run that adds
// nothing leaves no undo step.
TEST_F(MainMusic, BadAudioIsNamedAndSkipped) {
  TWatchdog Watchdog(240);
  MakeWindow();
  const QString Empty = Folder + QStringLiteral("empty.mp3");
  QFile(Empty).open(QIODevice::WriteOnly);
  const QString Text = Folder + QStringLiteral("text.wav");
  WriteTestFile(Text, "no sound here");
  const QString Dir = Folder + QStringLiteral("folder.ogg");
  QDir().mkpath(Dir);
  const QString Fifo = Folder + QStringLiteral("pipe.flac");
  ASSERT_EQ(mkfifo(Fifo.toLocal8Bit().constData(), 0600), 0);
  const QString Missing = Folder + QStringLiteral("gone.mp3");
  const QStringList Bad{Missing, Empty, Text, Dir, Fifo};
  int32_t Before = Steps();
  W->AddFiles(Bad);
  QStringList Messages = RunAddMediaQueue(*W);
  ASSERT_EQ(Messages.size(), Bad.size());
  for (int i = 0; i < Bad.size(); ++i)
    EXPECT_TRUE(Messages[i].contains(QFileInfo(Bad[i]).fileName())) << Messages[i].toStdString();
  EXPECT_EQ(TL().LayerMusic().Count(), 0);
  EXPECT_EQ(Steps(), Before);
  W->AddFiles({Text, Tone(3), Fifo});
  Messages = RunAddMediaQueue(*W);
  EXPECT_EQ(Messages.size(), 2);
  EXPECT_EQ(TL().LayerMusic().Count(), 1);
  EXPECT_EQ(Steps(), Before + 1);
  // Given with a time: each bad file is named and skipped, the good ones still added.
  Before = Steps();
  const int Boxes = AnswerModalsDuring<TMessageForm>([&] { W->AddMusic({Empty, Tone(3), Fifo, Tone(2)}, nullptr, false, -1); },
                                                     [](TMessageForm* F) { F->done(IDOK); });
  EXPECT_EQ(Boxes, 2);
  EXPECT_EQ(TL().LayerRecords().Count(), 2);
}

// The file dialog, the lanes' add command and the pop-up's add item: one undo step for what was
// added, none for nothing; a file that does not open ends the command; the folder follows the files.
TEST_F(MainMusic, FileDialogAddsInOneStep) {
  TWatchdog Watchdog(240);
  MakeWindow();
  W->AddFiles({LongVideo(8)});
  RunAddMediaQueue(*W);
  const QString Dir = MakeTestDir(QStringLiteral("music-dialog"));
  for (const char* Name : {"a.wav", "B.WAV", "c.wav"}) QFile::copy(Tone(2), Dir + QString::fromLatin1(Name));
  WriteTestFile(Dir + QStringLiteral("bad.mp3"), "not audio");
  TTrackList& Music = TL().LayerMusic();
  TTrackList& Voice = TL().LayerRecords();
  Music.FadersEnabled = false;
  Voice.FadersEnabled = true;
  ProgramOptions.FAudioPath = Dir;
  auto Choose = [&](const QString& Names) {
    return [Dir, Names](QFileDialog* D) {
      D->setDirectory(Dir);
      // Typed names select their rows of the folder's list; typed before the list holds the folder's
      // four files, the selection would change under the dialog while it closes.
      if (auto* Model = D->findChild<QFileSystemModel*>())
        RunAddMediaEventsUntil([&] { return Model->rowCount(Model->index(Dir)) >= 4; });
      D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Names);
      static_cast<QDialog*>(D)->done(QDialog::Accepted);
    };
  };
  struct TRow {
    const char* Name;
    std::function<void()> Command;
    std::function<void(QFileDialog*)> Answer;
    TTrackList* Lane;
    int32_t Added;
    int32_t Boxes;
  };
  const std::vector<TRow> Rows{
      {"the lane's add command", [&] { TL().OnAddTrackClick(&TL(), &Music); }, Choose(QStringLiteral("\"a.wav\" \"B.WAV\"")),
       &Music, 2, 0},
      {"cancelled", [&] { W->AddMusicFiles(true); }, [](QFileDialog* D) { D->reject(); }, &Music, 0, 0},
      {"a bad file ends the command", [&] { W->AddMusicFiles(true); },
       Choose(QStringLiteral("\"a.wav\" \"bad.mp3\" \"c.wav\"")), &Music, 1, 1},
      {"only a bad file", [&] { W->AddMusicFiles(false); }, Choose(QStringLiteral("\"bad.mp3\"")), &Voice, 0, 1},
      {"the voice lane's audio item", [&] { W->ItemAddAudioFileClick(); }, Choose(QStringLiteral("\"c.wav\"")), &Voice, 1, 0},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    const int32_t Count = R.Lane->Count(), Before = Steps();
    int Boxes = 0;
    AnswerModalsDuring<QDialog>(R.Command, [&](QDialog* D) {
      if (auto* Files = qobject_cast<QFileDialog*>(D)) {
        R.Answer(Files);
      } else {
        ++Boxes;
        D->done(IDOK);
      }
    });
    const int32_t Added = R.Added;
    EXPECT_EQ(R.Lane->Count(), Count + Added);
    EXPECT_EQ(Steps(), Before + (Added > 0 ? 1 : 0));
    EXPECT_EQ(Boxes, R.Boxes);
    EXPECT_FALSE(W->HistoryManager->Locked());
    if (Added == 0) continue;
    const TMusicTrack* Last = R.Lane->GetTrack(R.Lane->Count() - 1);
    EXPECT_EQ(Last->SilenceDuration, 0);
    EXPECT_EQ(Last->FaderIn, R.Lane->FadersEnabled ? R.Lane->FadersStart : 0);
    EXPECT_EQ(QDir(ProgramOptions.FAudioPath), QDir(Dir));
  }
}

// ---- Lane commands ----

// Volume points on a clip (at its source time), a video layer and a track, each one undo step and
// "EdWave" once; commands that would change nothing leave no step and no modified mark.
TEST_F(MainMusic, VolumePointsOnClipsLayersAndTracks) {
  TWatchdog Watchdog;
  TMainWindowClips C;
  W.reset();
  TMainForm& F = *C.Form;
  F.resize(1400, 900);
  F.show();
  TTimeLineEx& T = C.TimeLine();
  T.SetMode(tlmTimeLine);
  TFrame* Clip = C.AddClip(tiVideo, 1);
  Clip->SetDuration(4000);
  Clip->SetCutLeft(1000);
  Clip->SetCutRight(4000);
  Clip->SetEffectDuration(0);
  C.Items.back()->Duration = 4000;
  TFrame* Silent = C.AddClip(tiVideo, 0);
  Silent->SetEffectDuration(0);
  auto Layer = std::make_unique<TVideoLayerTrack>(&T.LayerVideoLayers());
  Layer->CutBegin = 0;
  Layer->CutEnd = 3000;
  Layer->VideoMaxDuration = 9000000;
  Layer->VideoCutBgn = 2000000;
  Layer->VideoCutEnd = 5000000;
  Layer->AudioStreamCount = 1;
  TVideoLayerTrack* Video = Layer.get();
  T.LayerVideoLayers().AppendLayer(std::move(Layer));
  TMusicTrack* Track = PutTrack(T.LayerMusic(), QStringLiteral("/m/a.wav"), 0, 3000, 60000);
  Track->CutBegin = 10000;
  Track->CutEnd = 20000;
  T.Resize();
  TTimeLineBlock& B = *T.TimeLineBlock;
  ASSERT_FALSE(B.LayerSlides->SlidesVisible().empty());
  const TRect ClipRect = B.LayerSlides->SlidesVisible().front().Rect;
  const TRect SilentRect = B.LayerSlides->SlidesVisible().back().Rect;
  ASSERT_FALSE(B.LayerVideoLayers->VisibleLayers().empty());
  const TRect LayerRect = B.LayerVideoLayers->VisibleLayers().front().Rect;
  const TRect TrackRect = B.LayerMusic->VisibleTracks().front().Rect;
  auto RightClick = [&](const TPoint& P) {
    T.DoMouseDown(mbRight, TShiftState(), P.X, P.Y);
    T.DoMouseUp(mbRight, TShiftState(), P.X, P.Y);
  };
  auto At = [&](const TRect& R, double Part, TTimeLineLayer* Lane) {
    return TPoint(R.Left + int32_t((R.Right - R.Left) * Part), Lane->Top + Lane->Height() / 2);
  };
  F.HistoryManager->Clear();
  F.fWaveChangeEndFlag = false;
  struct TRow {
    const char* Name;
    TPoint Point;
    TObject* Sender;
    std::function<void()> Command;
    TVolumeMapControl* Map;
    int32_t Points;  // afterwards; -1: unchanged and no step
  };
  const std::vector<TRow> Rows{
      {"a point a third into the clip", At(ClipRect, 1.0 / 3, B.LayerSlides.get()), nullptr, [&] { F.MI_AddSoundMarkerClick(); },
       Clip->VolumeMapControl.get(), 1},
      {"a point on the video layer", At(LayerRect, 0.5, B.LayerVideoLayers.get()), nullptr, [&] { F.MI_AddSoundMarkerClick(); },
       Video->VolumeMapControl.get(), 1},
      {"reset of the video layer", At(LayerRect, 0.5, B.LayerVideoLayers.get()), nullptr,
       [&] { F.ItemSlideTrackResetSoundMarkerClick(); }, Video->VolumeMapControl.get(), 2},
      {"reset of a silent clip", At(SilentRect, 0.5, B.LayerSlides.get()), nullptr,
       [&] { F.ItemSlideTrackResetSoundMarkerClick(); }, Silent->VolumeMapControl.get(), -1},
      {"a point off every item", TPoint(T.width() - 5, B.LayerSlides->Top + 5), nullptr, [&] { F.MI_AddSoundMarkerClick(); },
       nullptr, -1},
      {"a point on the track in the storyboard view", At(TrackRect, 0.5, B.LayerMusic.get()), B.LayerMusic.get(),
       [&] {
         T.SetMode(tlmStoryBoard);
         F.ItemAddSoundMarkerClick();
         T.SetMode(tlmTimeLine);
       },
       Track->VolumeMapControl.get(), -1},
      {"a point on the track", At(TrackRect, 0.5, B.LayerMusic.get()), B.LayerMusic.get(), [&] { F.ItemAddSoundMarkerClick(); },
       Track->VolumeMapControl.get(), 3},
      {"reset of the track", At(TrackRect, 0.5, B.LayerMusic.get()), B.LayerMusic.get(),
       [&] {
         RightClick(F.TimeLineEx->SenderPopupMenuLastMousePos);
         F.ItemResetSoundMarkerClick();
       },
       Track->VolumeMapControl.get(), 2},
      {"delete off any point", At(TrackRect, 0.5, B.LayerMusic.get()), B.LayerMusic.get(),
       [&] {
         B.LayerMusic->ClearLastSoundMarkerInfo();
         F.ItemDelSoundMarkerClick();
       },
       Track->VolumeMapControl.get(), -1},
      {"delete the track's point", At(TrackRect, 0.5, B.LayerMusic.get()), B.LayerMusic.get(),
       [&] {
         B.LayerMusic->LastSoundMarkerTrack = 0;
         B.LayerMusic->LastSoundMarkerIndex = 1;
         F.ItemDelSoundMarkerClick();
       },
       Track->VolumeMapControl.get(), 1},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    T.SenderPopupMenuLastMousePos = R.Point;
    T.SenderMusicMenu = R.Sender;
    const int32_t Before = F.HistoryManager->Count();
    const int32_t Points = R.Map ? R.Map->Count() : 0;
    F.Editor->Modified = false;
    R.Command();
    EXPECT_FALSE(F.HistoryManager->Locked());
    EXPECT_TRUE(F.fWaveChangeEndFlag);
    if (R.Points < 0) {
      EXPECT_EQ(F.HistoryManager->Count(), Before);
      EXPECT_FALSE(F.Editor->Modified);
      if (R.Map) {
        EXPECT_EQ(R.Map->Count(), Points);
      }
      continue;
    }
    EXPECT_EQ(F.HistoryManager->Count(), Before + 1);
    EXPECT_TRUE(F.Editor->Modified);
    EXPECT_EQ(R.Map->Count(), R.Points);
  }
  // The clip's point is at its source time (2000 ms: 1000 cut away and a third of 3000).
  ASSERT_EQ(Clip->VolumeMapControl->Count(), 1);
  EXPECT_NEAR(double(Clip->VolumeMapControl->GetPoint(0).Time), 2000.0, 40.0);
  // The layer's reset: points at 0 and at its video's end.
  EXPECT_EQ(Video->VolumeMapControl->GetPoint(1).Time, 9000);
  // The track's reset left points at 0 and at its file's end, whatever its cut; the delete took the
  // second.
  ASSERT_EQ(Track->VolumeMapControl->Count(), 1);
  EXPECT_EQ(Track->VolumeMapControl->GetPoint(0).Time, 0);
}


// Clear, duplicate and delete act on the lane the pop-up was opened over, each one undo step.
TEST_F(MainMusic, ClearDuplicateAndDeleteByLane) {
  TWatchdog Watchdog;
  MakeWindow();
  TTimeLineBlock& B = *TL().TimeLineBlock;
  TTrackList& Music = TL().LayerMusic();
  TTrackList& Voice = TL().LayerRecords();
  struct TRow {
    const char* Name;
    TTimeLineLayerTracks* Lane;
    const char* Item;
    int32_t MusicAfter, VoiceAfter;
  };
  const TRow Rows[] = {{"clear over the voice lane", B.LayerRecords.get(), "ItemClearAudio", 2, 0},
                       {"clear over the music lane", B.LayerMusic.get(), "ItemClearAudio", 0, 3},
                       {"duplicate the selected tracks of both lanes", B.LayerMusic.get(), "ItemCopyAudio", 3, 4},
                       {"delete the selected voice track", B.LayerRecords.get(), "ItemDeleteAudio", 2, 2},
                       {"delete over the music lane", B.LayerMusic.get(), "ItemDeleteAudio", 1, 3}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    Music.Clear(false, false);
    Voice.Clear(false, false);
    PutTrack(Music, QStringLiteral("/m/a.wav"), 0, 2000);
    PutTrack(Music, QStringLiteral("/m/b.wav"), 500, 3000)->SetSelect(true);
    for (int i = 0; i < 3; ++i) PutTrack(Voice, QStringLiteral("/v/%1.wav").arg(i), 0, 1000)->SetSelect(i == 1);
    OpenLaneMenu(R.Lane, 300);
    ASSERT_TRUE(LaneItem(R.Item)->isEnabled());
    const int32_t Before = Steps();
    LaneItem(R.Item)->trigger();
    EXPECT_EQ(Music.Count(), R.MusicAfter);
    EXPECT_EQ(Voice.Count(), R.VoiceAfter);
    EXPECT_EQ(Steps(), Before + 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
  }
  // The duplicate follows its source directly and shares nothing with it.
  Music.Clear(false, false);
  TMusicTrack* Source = PutTrack(Music, QStringLiteral("/m/a.wav"), 0, 15000, 20000);
  Source->CutBegin = 5000;
  PutTrack(Music, QStringLiteral("/m/b.wav"), 0, 1000);
  Source->SetSelect(true);
  OpenLaneMenu(B.LayerMusic.get(), 300);
  LaneItem("ItemCopyAudio")->trigger();
  ASSERT_EQ(Music.Count(), 3);
  const TMusicTrack* Copy = Music.GetTrack(1);
  EXPECT_EQ(Copy->CutBegin, 5000);
  EXPECT_EQ(Copy->CutEnd, 15000);
  EXPECT_EQ(Copy->SilenceDuration, 0);
  EXPECT_NE(Copy->VolumeMapControl.get(), Source->VolumeMapControl.get());
  EXPECT_TRUE(Copy->VolumeMapControl->IsEqual(*Source->VolumeMapControl));
  EXPECT_TRUE(Copy->Select());
}

// Paste at the pop-up's place: copied tracks go to the lane of the pop-up at the time under the
// click (the lane header counts as its edge); anything else on the clipboard adds nothing and leaves
// no undo step.
TEST_F(MainMusic, PasteTracksAtThePopupPlace) {
  TWatchdog Watchdog;
  MakeWindow();
  TTimeLineBlock& B = *TL().TimeLineBlock;
  auto PutMusicDocument = [](int Tracks, const QString& Root) {
    TTrackList Lane;
    TProjectStream S;
    TElementDocXML* R = S.AddElementXML(Root);
    for (int i = 0; i < Tracks; ++i) {
      auto T = std::make_unique<TMusicTrack>(&Lane);
      T->ID = i + 1;
      T->FileName = QStringLiteral("/m/pasted%1.wav").arg(i);
      T->Duration = T->CutEnd = 2000;
      WriteTrackItem(*T, R, S);
    }
    S.FlushXML();
    S.CopyToClipboard();
  };
  auto PutBytes = [](const QString& Type, const QByteArray& Bytes) {
    auto* Mime = new QMimeData;
    Mime->setData(Type, Bytes);
    QApplication::clipboard()->setMimeData(Mime);
  };
  struct TRow {
    const char* Name;
    std::function<void()> Put;
    TTimeLineLayerTracks* Lane;
    int32_t X;
    int32_t Pasted;
    bool Offered;
  };
  const std::vector<TRow> Rows{
      {"two tracks over the voice lane", [&] { PutMusicDocument(2, QStringLiteral("CutMusic")); }, B.LayerRecords.get(), 400, 2,
       true},
      {"in the lane header: at its edge", [&] { PutMusicDocument(1, QStringLiteral("CutMusic")); }, B.LayerMusic.get(), 40, 1,
       true},
      {"copied clips", [&] { PutMusicDocument(1, QStringLiteral("Cut")); }, B.LayerMusic.get(), 400, 0, false},
      {"a track document without tracks", [&] { PutMusicDocument(0, QStringLiteral("CutMusic")); }, B.LayerMusic.get(), 400, 0,
       true},
      {"text", [&] { QApplication::clipboard()->setText(QStringLiteral("CutMusic")); }, B.LayerMusic.get(), 400, 0, false},
      {"damaged bytes", [&] { PutBytes(ContainerMimeType, QByteArray("\x05\x00\x00\x00<?xm", 9)); }, B.LayerMusic.get(), 400, 0,
       false},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TL().LayerMusic().Clear(false, false);
    TL().LayerRecords().Clear(false, false);
    R.Put();
    OpenLaneMenu(R.Lane, R.X);
    EXPECT_EQ(LaneItem("ItemPasteAudio")->isEnabled(), R.Offered);
    const int32_t Before = Steps();
    W->Editor->Modified = false;
    W->ItemPasteAudioClick();
    TTrackList& Lane = R.Lane == B.LayerMusic.get() ? TL().LayerMusic() : TL().LayerRecords();
    EXPECT_EQ(Lane.Count(), R.Pasted);
    EXPECT_EQ(Steps(), Before + (R.Pasted > 0 ? 1 : 0));
    EXPECT_EQ(W->Editor->Modified, R.Pasted > 0);
    EXPECT_FALSE(W->HistoryManager->Locked());
    if (R.Pasted > 0) {
      const int64_t Time = B.GetTimeFromMousePos(R.X < TimeLineHeaderWidth ? TimeLineHeaderWidth : R.X, 0);
      EXPECT_EQ(W->ProgressBarPosition(), std::min(Time, TimePosbarMax(W->ProgressBar)));
    }
  }
}

// The pop-up over each lane: its names, what it offers and the lane's tag; the faders dialog opens
// from it and from the Video menu's volume item.
TEST_F(MainMusic, LanePopupOpensTheFadersDialog) {
  TWatchdog Watchdog;
  MakeWindow();
  W->AddFiles({LongVideo(8)});
  RunAddMediaQueue(*W);
  TTimeLineBlock& B = *TL().TimeLineBlock;
  PutTrack(TL().LayerMusic(), QStringLiteral("/m/a.wav"), 0, 3000)->SetSelect(true);
  OpenLaneMenu(B.LayerRecords.get(), 300);
  EXPECT_EQ(LaneItem("ItemAddMusic")->text(), QStringLiteral("Добавить запись с микрофона"));
  EXPECT_TRUE(LaneItem("ItemAddMusic")->isEnabled());  // the voice recording dialog
  EXPECT_TRUE(LaneItem("ItemAddAudioFile")->isVisible());
  EXPECT_EQ(LaneItem("ItemClearAudio")->property("Tag").toInt(), 0);
  EXPECT_TRUE(LaneItem("ItemInfoAudioFile")->isEnabled());
  TL().Resize();
  const TRect Track = B.LayerMusic->VisibleTracks().front().Rect;
  OpenLaneMenu(B.LayerMusic.get(), (Track.Left + Track.Right) / 2);
  EXPECT_EQ(LaneItem("ItemAddMusic")->text(), QStringLiteral("Добавить аудиофайл"));
  EXPECT_TRUE(LaneItem("ItemAddMusic")->isEnabled());
  EXPECT_TRUE(LaneItem("ItemMusicCollection")->isEnabled());  // the music library, with clips
  EXPECT_EQ(LaneItem("ItemDeleteAudio")->property("Tag").toInt(), 1);
  for (const char* Name : {"ItemAddSoundMarker", "ItemResetSoundMarker"}) EXPECT_TRUE(LaneItem(Name)->isEnabled()) << Name;
  EXPECT_FALSE(LaneItem("ItemDelSoundMarker")->isEnabled());
  int Shown = 0;
  for (const std::function<void()>& Open : std::vector<std::function<void()>>{
           [&] { LaneItem("MI_TimeLineMusicFaders")->trigger(); }, [&] { W->MenuItemVolumeClick(nullptr); }}) {
    const int32_t Before = Steps();
    AnswerModalsDuring<TFormFaders>(Open, [&](TFormFaders* F) {
      ++Shown;
      EXPECT_EQ(F->windowTitle(), QStringLiteral("Громкость и эффекты"));
      F->TrackBarVolumeMusic->setValue(40 + Shown);
      F->accept();
    });
    EXPECT_EQ(TL().LayerMusic().Volume, 40 + Shown);
    EXPECT_EQ(Steps(), Before + 1);
  }
  EXPECT_EQ(Shown, 2);
}

// An old project's music list becomes music tracks cut inside their files: a start and a length
// give the cut, no length runs to the file's end, times past the file stay in it.
TEST_F(MainMusic, OldProjectMusicBecomesTracks) {
  TWatchdog Watchdog(240);
  MakeWindow();
  const QString Music = Tone(10);
  const QString Photo = Folder + QStringLiteral("photo.png");
  QImage(64, 48, QImage::Format_RGB32).save(Photo);
  struct TRow {
    const char* Name;
    int64_t Start, Length;  // ms as the old list keeps them
    int64_t CutBegin, CutEnd;
  };
  const TRow Rows[] = {{"5 s and 3 s", 5000, 3000, 5000, 8000},
                       {"nothing given", 0, 0, 0, 10000},
                       {"missing values", -1, -1, 0, 10000},
                       {"past the end", 9000, 5000, 9000, 10000},
                       {"a start past the file", 12000, 1000, 10000, 10000}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    const QString File = Folder + QStringLiteral("old%1.prjsp").arg(&R - Rows);
    WriteLegacyProject(File, Photo, MediaFixture(QStringLiteral("gray.mp4")), Music, 0, {{Music, R.Start, R.Length}});
    // The generated file's overlay section is not one the window reads: its message box is answered;
    // the load's own progress window is left alone.
    QTimer Finder;
    Finder.setInterval(5);
    QObject::connect(&Finder, &QTimer::timeout, [&] {
      if (auto* Box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) Box->done(IDOK);
    });
    Finder.start();
    OpenSharedProject(*W, File);
    Finder.stop();
    TTrackList& Lane = TL().LayerMusic();
    ASSERT_GE(Lane.Count(), 1);
    const TMusicTrack* T = Lane.GetTrack(Lane.Count() - 1);
    EXPECT_EQ(T->FileName, Music);
    EXPECT_NEAR(double(T->Duration), 10000.0, 20.0);
    EXPECT_EQ(T->CutBegin, std::min(R.CutBegin, T->Duration));
    EXPECT_EQ(T->CutEnd, std::min(R.CutEnd, T->Duration));
    EXPECT_LE(T->CutBegin, T->CutEnd);
    EXPECT_TRUE(W->Editor->AudioList->AudioFiles.empty());
  }
}

// "EdWave" goes once a run, whichever volume-point command comes first.
class MainMusicUsage : public TTrackingServerTest {};

TEST_F(MainMusicUsage, WaveEventGoesOnce) {
  TWatchdog Watchdog;
  TMainWindowClips C;
  TMainForm& F = *C.Form;
  F.ItemDelSoundMarkerClick();
  F.MI_AddSoundMarkerClick();
  F.ItemResetSoundMarkerClick();
  TTrackingAPI::FinalSDK();
  EXPECT_EQ(SentUsageEvents(Server, {QStringLiteral("EdWave")}), QStringList{QStringLiteral("EdWave||")});
}

}  // namespace main_music_test
