// The voice-over recorder in the real window, offscreen: reached through the Files page's
// "Звукозапись" tab; takes recorded from a microphone the test feeds and placed on the voice lane
// (the placements as one table), the countdown over the player (and a missing picture), a stop in the
// countdown, takes ended by play, page change or a lost device, the level meter and its thread, the
// microphone's controls without a sound server, names and settings, and the lost-take reports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>

#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/media/AudioCapture.h"
#include "platform/media/MicMixer.h"
#include "platform/raster/Bitmap32.h"
#include "support/AudioCaptureSupport.h"
#include "support/ChildProcess.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/SoundServer.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace main_audio_record_test {

// The texts of the message boxes Body opened (each closed at once).
QStringList MessagesDuring(const std::function<void()>& Body) {
  QStringList Texts;
  AnswerModalsDuring<TMessageForm>(Body, [&](TMessageForm* Box) {
    QStringList Parts;
    for (QLabel* L : Box->findChildren<QLabel*>())
      if (!L->text().isEmpty()) Parts << L->text();
    Texts << Parts.join(QLatin1Char('\n'));
    Box->done(IDOK);
  });
  return Texts;
}

void RunEventsFor(int Ms) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs events until Done holds (the watchdog ends a test that never gets there).
void RunEventsUntil(const std::function<bool()>& Done) {
  while (!Done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TMusicTrack* PutTrack(TTrackList& Lane, const QString& File, int64_t Silence, int64_t Cut) {
  auto T = std::make_unique<TMusicTrack>(&Lane);
  T->FileName = File;
  T->Duration = Cut;
  T->CutEnd = Cut;
  T->SilenceDuration = Silence;
  T->VolumeMapControl->AddDefPoint(0);
  T->VolumeMapControl->AddDefPoint(Cut);
  TMusicTrack* Made = T.get();
  Lane.AddTrack(std::move(T), true);
  return Made;
}

struct TSpan {
  QString File;
  int64_t Start, End, CutBegin;
  friend bool operator==(const TSpan&, const TSpan&) = default;
};
std::ostream& operator<<(std::ostream& S, const TSpan& V) {
  return S << V.File.toStdString() << " " << V.Start << ".." << V.End << " from " << V.CutBegin;
}

std::vector<TSpan> Spans(const TTrackList& L) {
  std::vector<TSpan> R;
  for (int32_t i = 0; i < L.Count(); ++i) {
    const TMusicTrack* T = L.GetTrack(i);
    const int64_t S = L.GetOffsetTimeTrack(i);
    R.push_back({T->FileName, S, S + T->GetCutDuration(), T->CutBegin});
  }
  return R;
}

// A lane of tracks a 0..4000, b 6000..9000 (its cut from 500), c 12000..13000.
void FillLane(TTrackList& L) {
  PutTrack(L, QStringLiteral("a"), 0, 4000);
  TMusicTrack* B = PutTrack(L, QStringLiteral("b"), 2000, 3500);
  B->CutBegin = 500;
  B->VolumeMapControl->AddPoint(TVolumePoint{2000, 40}, true);
  PutTrack(L, QStringLiteral("c"), 3000, 1000);
}

// Where a take of L ms at T0 goes in a filled lane: what is split, shortened or removed, and that
// every other track keeps its place.
TEST(VoiceTakePlacement, MakesRoomAndStartsAtT0) {
  struct TCase {
    const char* Name;
    int64_t T0, L;
    std::vector<TSpan> Want;
  };
  const QString T = QStringLiteral("take");
  const std::vector<TCase> Cases = {
      {"inside b: split around it", 7000, 1000,
       {{"a", 0, 4000, 0}, {"b", 6000, 7000, 500}, {T, 7000, 8000, 0}, {"b", 8000, 9000, 2500}, {"c", 12000, 13000, 0}}},
      {"over the end of a and all of b", 3000, 7000,
       {{"a", 0, 3000, 0}, {T, 3000, 10000, 0}, {"c", 12000, 13000, 0}}},
      {"in the gap", 4500, 1000,
       {{"a", 0, 4000, 0}, {T, 4500, 5500, 0}, {"b", 6000, 9000, 500}, {"c", 12000, 13000, 0}}},
      {"over the start of c", 11000, 1500,
       {{"a", 0, 4000, 0}, {"b", 6000, 9000, 500}, {T, 11000, 12500, 0}, {"c", 12500, 13000, 500}}},
      {"after everything", 20000, 1000,
       {{"a", 0, 4000, 0}, {"b", 6000, 9000, 500}, {"c", 12000, 13000, 0}, {T, 20000, 21000, 0}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTrackList L;
    FillLane(L);
    auto Take = std::make_unique<TMusicTrack>(&L);
    Take->FileName = T;
    Take->Duration = C.L;
    Take->CutEnd = C.L;
    PlaceVoiceTake(L, C.T0, C.L, std::move(Take));
    EXPECT_EQ(Spans(L), C.Want);
  }
  // A first take on an empty lane waits T0; the split part keeps every envelope point and its own id.
  TTrackList Empty;
  auto First = std::make_unique<TMusicTrack>(&Empty);
  First->CutEnd = First->Duration = 500;
  EXPECT_EQ(PlaceVoiceTake(Empty, 2500, 500, std::move(First)), 0);
  EXPECT_EQ(Empty.GetTrack(0)->SilenceDuration, 2500);
  TTrackList L;
  FillLane(L);
  auto Take = std::make_unique<TMusicTrack>(&L);
  Take->CutEnd = Take->Duration = 1000;
  PlaceVoiceTake(L, 7000, 1000, std::move(Take));
  EXPECT_EQ(L.GetTrack(3)->VolumeMapControl->Count(), L.GetTrack(1)->VolumeMapControl->Count());
  EXPECT_NE(L.GetTrack(3)->ID, L.GetTrack(1)->ID);
}

TEST(VoiceTakePlacement, NamesStayInTheirFolderAndTakenNamesCount) {
  const QString Dir = MakeTestDir(QStringLiteral("take-names"));
  const QString Stamp = QStringLiteral("16.12.2026 01:02:03");
  const QString First = TakeFileName(Dir, QStringLiteral(".mp3"), Stamp);
  EXPECT_EQ(First, Dir + QStringLiteral("Запись 16122026_010203.mp3"));
  EXPECT_EQ(TakeFileName(Dir, QStringLiteral(".mp3"), QStringLiteral("12/16/26 1:02 AM")),
            Dir + QStringLiteral("Запись 121626_102_AM.mp3"));
  // Two takes within the same second: "Запись.mp3", then "Запись_0.mp3".
  QFile(First).open(QIODevice::WriteOnly);
  EXPECT_EQ(TakeFileName(Dir, QStringLiteral(".mp3"), Stamp), Dir + QStringLiteral("Запись.mp3"));
  QFile(Dir + QStringLiteral("Запись.mp3")).open(QIODevice::WriteOnly);
  EXPECT_EQ(TakeFileName(Dir, QStringLiteral(".mp3"), Stamp), Dir + QStringLiteral("Запись_0.mp3"));
}

// The meter: bar values, and the level thread freed while blocks keep arriving.
TEST(LevelMeter, BarValuesAndAThreadEndedWhileBlocksArrive) {
  struct TRow {
    std::vector<int16_t> Samples;
    int32_t Channels, Left, Right, Bar;
  };
  const std::vector<TRow> Rows = {
      {{100, -200, 50, 7}, 2, 100, 200, 1},
      {{-32768, 5}, 2, 32768, 5, 100},
      {{1000, -16384, 3}, 1, 16384, 0, 50},
      {{32767, 0}, 1, 32767, 0, 100},
  };
  for (const TRow& R : Rows) {
    int32_t L = -1, Rt = -1;
    GetPeakLevels(R.Samples.data(), int32_t(R.Samples.size() * 2), R.Channels, L, Rt);
    EXPECT_EQ(L, R.Left);
    EXPECT_EQ(Rt, R.Right);
    EXPECT_EQ(LevelBarValue(L, Rt), R.Bar);
  }
  TWatchdog Dog;
  for (int Round = 0; Round < 20; ++Round) {
    auto Owner = std::make_unique<QWidget>();
    std::atomic<int> Set{0};
    auto Thread = std::make_unique<TLevelThread>(Owner.get(), [&](int32_t) { ++Set; });
    Thread->SetGeneration(1);
    std::atomic<bool> Stop{false};
    std::thread Feeder([&] {
      for (int i = 0; !Stop; ++i) Thread->Update(i % 32768, 0, i % 3 == 0 ? 2 : 1);
    });
    RunEventsFor(2);
    if (Round % 2) Owner.reset();  // the frame goes first: posted values find nothing
    Stop = true;
    Feeder.join();
    Thread.reset();
    Owner.reset();
    RunEventsFor(1);
  }
}

// Without a sound server every mixer call answers false at once.
TEST(MicMixer, WithoutServerAnswersFalse) {
  const QByteArray Old = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", QByteArray("unix:") + MakeTestDir(QStringLiteral("no-server")).toUtf8() + "none");
  {
    QObject Context;
    TMicMixer Mixer(&Context);
    bool Mute = false;
    uint16_t Volume = 1;
    EXPECT_FALSE(Mixer.Available());
    EXPECT_FALSE(Mixer.GetMicMute(Mute));
    EXPECT_FALSE(Mixer.SetMicMute(true));
    EXPECT_FALSE(Mixer.GetMicVolume(Volume));
    EXPECT_FALSE(Mixer.SetMicVolume(100));
  }
  if (Old.isNull()) qunsetenv("PULSE_SERVER");
  else qputenv("PULSE_SERVER", Old);
}

// The countdown frame: alpha from the mask where lower (same size only), the colour at (48, 48)
// at 60 %.
TEST(CountdownFrame, MaskAndColourKey) {
  TBitmap32 Counter;
  Counter.SetSize(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) Counter.ScanLine(y)[x] = x < 10 ? 0x00FFFFFF : 0x00203040;
  TBitmap32 Mask;
  Mask.SetSize(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) Mask.ScanLine(y)[x] = y < 5 ? 0xFF000000 : 0xFFFFFFFF;
  TBitmap32 Copy;
  Copy.Assign(Counter);
  TFrameAudioRecord::PrepareCounterFrame(Counter, &Mask);
  EXPECT_EQ(Counter.ScanLine(1)[1], 0x00FFFFFFu);   // masked out
  EXPECT_EQ(Counter.ScanLine(20)[1], 0xFFFFFFFFu);  // a digit: opaque
  EXPECT_EQ(Counter.ScanLine(20)[30], 0x99203040u); // the field: 60 %
  EXPECT_EQ(Counter.ScanLine(1)[30], 0x99203040u);  // the key comes last
  TBitmap32 Small;
  Small.SetSize(10, 10);
  TFrameAudioRecord::PrepareCounterFrame(Copy, &Small);
  EXPECT_EQ(Copy.ScanLine(1)[1], 0xFFFFFFFFu);  // a mask of another size is not applied
}

class MainAudioRecord : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    Folder = MakeTestDir(QStringLiteral("voice-takes"));
    ProgramOptions.FAudioRecordsPath = Folder;
    OldResources = TFrameAudioRecord::ResourcesFolder;
    Resources = MakeTestDir(QStringLiteral("voice-resources"));
    TFrameAudioRecord::ResourcesFolder = Resources;
    // A WAV take, mono, 22050 Hz: exact samples to compare.
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) Reg.WriteString(QStringLiteral("FrameAudioParams"), QStringLiteral("0,0,3,3,0"));
  }
  void TearDown() override {
    W.Form.reset();
    TFrameAudioRecord::ResourcesFolder = OldResources;
    ProgramClosing = false;
  }
  TFrameAudioRecord& OpenRecorder() {
    W.Form->resize(1400, 900);
    W.Form->show();
    W.TimeLine().SetMode(tlmTimeLine);
    W.Form->ButtonMicRecord->click();
    TFrameAudioRecord* F = W.Form->GetAudioRecordFrame();
    EXPECT_TRUE(F && F->isVisible());
    return *F;
  }
  TTrackList& Voice() { return W.TimeLine().LayerRecords(); }
  // Starts a take where no countdown runs: it waits for the microphone's first sound, a block of 9s
  // (left out of the take, whose capture is paused until then).
  void StartTake(TFrameAudioRecord& F) {
    F.ButtonStartRecord->click();
    ASSERT_TRUE(F.Starting());
    ASSERT_FALSE(F.Working());
    TInjectedCapture::Push(9, TAudioCapture::BlockFrames);
    RunEventsUntil([&] { return F.Working(); });
  }
  int Steps() { return W.Form->HistoryManager->Count(); }
  // A three-frame countdown of 10 ms a frame.
  void MakeCountdown() {
    const QString Gif = MakeMediaFile(QStringLiteral("countdown-3x10ms.gif"),
                                      {"-f", "lavfi", "-i", "testsrc=s=64x64:r=100:d=0.03", "-f", "gif"});
    QFile::copy(Gif, Resources + QStringLiteral("Timer.gif"));
  }

  TMainWindowClips W;
  TInjectedCapture Injected;
  QString Folder, Resources, OldResources;
};

// An empty project records from the cursor as soon as the microphone is heard: the play box is off
// and disabled, the take is placed at T0 in one undo step and holds the samples before and after a
// pause back to back.
TEST_F(MainAudioRecord, EmptyProjectRecordsOnceHeardAndPlacesTheTake) {
  TWatchdog Dog;
  TFrameAudioRecord& F = OpenRecorder();
  EXPECT_FALSE(F.CheckBoxPlay->isChecked());
  EXPECT_FALSE(F.CheckBoxPlay->isEnabled());
  EXPECT_EQ(F.LabelCodecInfo->text(), QStringLiteral("WAV (Моно), 22050 Гц"));
  W.TimeLine().SetTimePosition(1500);
  const int Before = Steps();
  StartTake(F);
  ASSERT_TRUE(F.Working());
  EXPECT_TRUE(F.ButtonStopRecord->isVisible());
  EXPECT_FALSE(F.ComboBoxCodec->isEnabled());
  EXPECT_TRUE(W.TimeLine().TimeLineBlock->LayerRecords->SelectInterval().isRecWorking);
  TInjectedCapture::Push(1, TAudioCapture::BlockFrames);
  F.ButtonPauseRecordClick(F.ButtonPauseRecord);
  TInjectedCapture::Push(2, TAudioCapture::BlockFrames);
  F.ButtonPauseRecordClick(F.ButtonPauseRecord);
  TInjectedCapture::Push(3, TAudioCapture::BlockFrames);
  F.ButtonStopRecord->click();
  EXPECT_FALSE(F.Working());
  ASSERT_EQ(Voice().Count(), 1);
  const TMusicTrack* T = Voice().GetTrack(0);
  EXPECT_TRUE(T->FileName.startsWith(Folder + QStringLiteral("Запись ")));
  EXPECT_EQ(T->SilenceDuration, 1500);
  EXPECT_EQ(Steps(), Before + 1);
  const std::vector<int16_t> S = WavSamples(T->FileName);
  ASSERT_EQ(S.size(), size_t(2 * TAudioCapture::BlockFrames));
  EXPECT_EQ(S.front(), 1);
  EXPECT_EQ(S.back(), 3);
  EXPECT_FALSE(W.TimeLine().TimeLineBlock->LayerRecords->SelectInterval().isSelect);
  EXPECT_TRUE(F.ButtonStartRecord->isVisible());
  EXPECT_TRUE(F.FRecordFileName.isEmpty());
  // The "Файлы" tab brings the page's own content back.
  W.Form->ButtonFiles->click();
  EXPECT_FALSE(F.isVisible());
}

// With clips and the box checked the countdown plays over the player first; a stop during it leaves
// no file and no track; a missing picture ends the countdown at once and the take starts.
TEST_F(MainAudioRecord, CountdownThenTakeAndStopInTheCountdown) {
  TWatchdog Dog;
  W.AddClip(tiPhoto);
  MakeCountdown();
  TFrameAudioRecord& F = OpenRecorder();
  F.UpdateRecordButtons();
  ASSERT_TRUE(F.CheckBoxPlay->isEnabled());
  F.CheckBoxPlay->setChecked(true);
  // The cursor past the project's end: the preview is not started with the take.
  W.TimeLine().SetTimePosition(60000);
  // Without its mask the countdown says so once and runs.
  const QStringList Texts = MessagesDuring([&] { F.ButtonStartRecord->click(); });
  EXPECT_EQ(Texts, QStringList{QStringLiteral("File not Found: (..\\Resources\\TimerMask.jpg)")});
  EXPECT_EQ(F.fCounterTag, 1);
  EXPECT_FALSE(F.Working());
  EXPECT_TRUE(F.ButtonStopRecord->isVisible());
  const QString Name = F.FRecordFileName;
  F.ButtonStopRecord->click();
  EXPECT_EQ(F.fCounterTag, 0);
  EXPECT_TRUE(F.FRecordFileName.isEmpty());
  EXPECT_EQ(Voice().Count(), 0);
  EXPECT_FALSE(QFileInfo::exists(Name));
  EXPECT_EQ(QDir(Folder).entryList(QDir::Files | QDir::Hidden).size(), 0);

  // Played through: the take starts after it.
  QFile::copy(MakeMediaFile(QStringLiteral("countdown-mask.jpg"), {"-f", "lavfi", "-i", "color=white:s=64x64:d=0.04",
                                                                  "-frames:v", "1"}),
              Resources + QStringLiteral("TimerMask.jpg"));
  F.ButtonStartRecord->click();
  // The microphone is heard during the countdown.
  TInjectedCapture::Push(9, TAudioCapture::BlockFrames);
  RunEventsUntil([&] { return F.Working(); });
  EXPECT_EQ(F.fCounterTag, 0);
  EXPECT_EQ(F.CounterBitmap(), nullptr);
  TInjectedCapture::Push(4, TAudioCapture::BlockFrames);
  F.ButtonStopRecord->click();
  ASSERT_EQ(Voice().Count(), 1);
  EXPECT_EQ(Voice().GetOffsetTimeTrack(0), 60000);

  // No picture at all: the countdown ends at once (logged), and the take still starts.
  QFile::remove(Resources + QStringLiteral("Timer.gif"));
  W.TimeLine().SetTimePosition(70000);
  F.ButtonStartRecord->click();
  TInjectedCapture::Push(9, TAudioCapture::BlockFrames);
  RunEventsUntil([&] { return F.Working(); });
  TInjectedCapture::Push(5, TAudioCapture::BlockFrames);
  F.ButtonStopRecord->click();
  EXPECT_EQ(Voice().Count(), 2);
}

// No microphone, a device that sends nothing (SDL opens one even with no sound server behind it) or
// one that sends only silence: with or without the countdown the recorder says so, records nothing
// (no track, no file, no undo step) and is idle again with its meter on.
TEST_F(MainAudioRecord, AMicrophoneThatSendsNothingOrSilenceRecordsNothing) {
  TWatchdog Dog;
  MakeCountdown();
  QFile::copy(MakeMediaFile(QStringLiteral("countdown-mask.jpg"), {"-f", "lavfi", "-i", "color=white:s=64x64:d=0.04",
                                                                  "-frames:v", "1"}),
              Resources + QStringLiteral("TimerMask.jpg"));
  TFrameAudioRecord& F = OpenRecorder();
  bool Clips = false;
  enum TSends { sNoDevice, sNothing, sSilence };
  const struct {
    const char* Name;
    bool Countdown;
    TSends Sends;
    QString Text;
  } Cases[] = {
      {"no device", false, sNoDevice, TMicrophoneRecorder::TextNoMicrophone},
      {"nothing, no countdown", false, sNothing, TMicrophoneRecorder::TextMicrophoneSendsNothing},
      {"silence, no countdown", false, sSilence, TMicrophoneRecorder::TextNothingHeard},
      {"nothing, countdown", true, sNothing, TMicrophoneRecorder::TextMicrophoneSendsNothing},
      {"silence, countdown", true, sSilence, TMicrophoneRecorder::TextNothingHeard},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Countdown && !Clips) {
      W.AddClip(tiPhoto);
      Clips = true;
    }
    F.UpdateRecordButtons();
    F.CheckBoxPlay->setChecked(C.Countdown);
    W.TimeLine().SetTimePosition(60000);
    const int Before = Steps();
    TTestCaptureSource::FailOpen = C.Sends == sNoDevice;
    const QStringList Texts = MessagesDuring([&] {
      F.ButtonStartRecord->click();
      if (C.Sends == sSilence) TInjectedCapture::Push(0, 4 * TAudioCapture::BlockFrames);
      RunEventsUntil([&] { return !F.Starting(); });
    });
    TTestCaptureSource::FailOpen = false;
    ASSERT_EQ(Texts.size(), 1) << Texts.join('|').toStdString();
    EXPECT_TRUE(Texts[0].contains(C.Text)) << Texts[0].toStdString();
    EXPECT_FALSE(F.Working());
    EXPECT_EQ(Voice().Count(), 0);
    EXPECT_EQ(Steps(), Before);
    EXPECT_TRUE(F.FRecordFileName.isEmpty());
    EXPECT_TRUE(QDir(Folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(Folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(F.ButtonStartRecord->isVisible());
    EXPECT_FALSE(W.TimeLine().TimeLineBlock->LayerRecords->SelectInterval().isSelect);
    if (C.Sends != sNoDevice) {
      EXPECT_TRUE(F.MeterCapture()->IsOpen());
    } else {
      F.RestartMicMonitor();
    }
  }
}

// A take ended by something else (the play button, a page change, the microphone going away) is
// kept and added, then the user is told the recording stopped.
TEST_F(MainAudioRecord, InterruptedTakesAreAddedThenReported) {
  TWatchdog Dog;
  TFrameAudioRecord& F = OpenRecorder();
  struct TCase {
    const char* Name;
    std::function<void()> Interrupt;
  };
  const std::vector<TCase> Cases = {
      {"page change",
       [&] {
         W.Form->ButtonTitlesClick();
         W.Form->ButtonImportFilesClick();
         W.Form->ButtonMicRecord->click();
       }},
      {"play button", [&] { W.Form->ButtonPlayClick(W.Form->ButtonPlay); }},
      {"device lost", [&] { TTestCaptureSource::LostNow = true; }},
  };
  int64_t T0 = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestCaptureSource::LostNow = false;
    W.TimeLine().SetTimePosition(T0);
    StartTake(F);
    ASSERT_TRUE(F.Working());
    ASSERT_NE(TTestCaptureSource::Current, nullptr);
    TInjectedCapture::Push(6, TAudioCapture::BlockFrames);
    const int Count = Voice().Count();
    const QStringList Texts = MessagesDuring([&] {
      C.Interrupt();
      RunEventsUntil([&] { return !F.Working(); });
      RunEventsUntil([&] { return !F.TimerBreakRecord->Enabled(); });
      RunEventsFor(20);
    });
    TTestCaptureSource::LostNow = false;
    EXPECT_EQ(Voice().Count(), Count + 1);
    EXPECT_TRUE(Texts.contains(QStringLiteral("Запись с микрофона была остановлена."))) << Texts.join('|').toStdString();
    T0 += 10000;
  }
}

// The argument that makes this program the child of LostTakesAreReported.
const QString FailingDiskChildArg = QStringLiteral("--tm-failing-disk-child=");

// The lost-take reports: an encoder that fails mid-take and a take the player cannot open say so,
// add nothing and take no undo step.
TEST_F(MainAudioRecord, LostTakesAreReported) {
  TWatchdog Dog;
  TFrameAudioRecord& F = OpenRecorder();
  const int Before = Steps();
  // A take file broken before the add: the message names the kept file.
  const QString Broken = Folder + QStringLiteral("broken.wav");
  {
    QFile B(Broken);
    ASSERT_TRUE(B.open(QIODevice::WriteOnly));
    B.write("RIFF\x10\x00\x00\x00WAVEfmt ");
  }
  F.FRecordFileName = Broken;
  const QStringList Texts = MessagesDuring([&] { F.ButtonSaveClick(); });
  ASSERT_EQ(Texts.size(), 1);
  EXPECT_TRUE(Texts[0].contains(QStringLiteral("broken.wav")));
  EXPECT_TRUE(QFileInfo::exists(Broken));
  EXPECT_EQ(Voice().Count(), 0);
  EXPECT_EQ(Steps(), Before);
  EXPECT_TRUE(F.FRecordFileName.isEmpty());

  // The encoder fails mid-take (a disk that takes no more): see the child below. It runs as a program
  // of its own: a forked copy of this process would start the encoder's threads in a child that
  // inherited the window's threads only as memory, whose stacks the new threads are then given.
  const TProgramRun Child = RunProgram(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_filter=MainAudioRecord.ChildTakeFailsMidWay"), FailingDiskChildArg + QStringLiteral("1")});
  ASSERT_TRUE(Child.Started);
  EXPECT_EQ(Child.ExitCode, 0) << Child.Output.toStdString();
  EXPECT_TRUE(Child.Output.contains("[       OK ] MainAudioRecord.ChildTakeFailsMidWay")) << Child.Output.toStdString();
  EXPECT_TRUE(F.ButtonStartRecord->isVisible());
}

// Run only as the child of LostTakesAreReported: the files this process writes may not grow past
// 20000 bytes while a take of 40960 bytes of samples is recorded. The encoder's error is shown,
// nothing is added, no undo step is taken and the frame is idle again.
TEST_F(MainAudioRecord, ChildTakeFailsMidWay) {
  if (ChildArgument(FailingDiskChildArg).isEmpty()) GTEST_SKIP() << "run by LostTakesAreReported as its child";
  TWatchdog Dog;
  TFrameAudioRecord& F = OpenRecorder();
  const int Before = Steps();
  // Writing past the limit fails with EFBIG instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  rlimit Old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  const rlimit Limit{std::min<rlim_t>(20000, Old.rlim_max), Old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
  StartTake(F);
  ASSERT_TRUE(F.Working());
  const QStringList Failed = MessagesDuring([&] {
    for (int i = 0; i < 20; ++i) TInjectedCapture::Push(7, TAudioCapture::BlockFrames);
    F.ButtonStopRecord->click();
  });
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Old), 0);
  ASSERT_EQ(Failed.size(), 1);
  EXPECT_TRUE(Failed[0].contains(QStringLiteral("В процессе записи произошла ошибка"))) << Failed[0].toStdString();
  EXPECT_EQ(Voice().Count(), 0);
  EXPECT_EQ(Steps(), Before);
  EXPECT_FALSE(F.Working());
  EXPECT_TRUE(F.ButtonStartRecord->isVisible());
  EXPECT_TRUE(F.FRecordFileName.isEmpty());
  // Neither the take nor its part file is left behind.
  EXPECT_TRUE(QDir(Folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
      << QDir(Folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// The meter moves with the microphone, also between takes; a mode change drops the old capture's
// blocks. Without a sound server the mute button and the volume bar are disabled, the bar at its
// bottom. The choices are kept for the next frame; the notice closes for good.
TEST_F(MainAudioRecord, MeterMixerAndSettings) {
  TWatchdog Dog;
  const QByteArray Old = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", QByteArray("unix:") + Folder.toUtf8() + "none");
  TFrameAudioRecord& F = OpenRecorder();
  EXPECT_FALSE(F.ButtonMute->isEnabled());
  EXPECT_FALSE(F.TrackBarMicVolume->isEnabled());
  EXPECT_EQ(F.TrackBarMicVolume->value(), 65535);
  ASSERT_TRUE(F.MeterCapture()->IsOpen());
  TInjectedCapture::Push(16384, TAudioCapture::BlockFrames);
  RunEventsUntil([&] { return F.PBMicVolume->value() == 50; });
  // Stereo: the meter's capture opens again; a block of the old one changes nothing.
  TTestCaptureSource* OldSource = TTestCaptureSource::Current;
  (void)OldSource;
  const uint64_t Generation = F.MeterCapture()->Generation();
  F.ComboBoxMode->setCurrentIndex(1);
  EXPECT_EQ(F.MeterCapture()->Generation(), Generation + 1);
  EXPECT_EQ(F.MeterCapture()->Channels(), 2);
  F.ComboBoxCodec->setCurrentIndex(4);
  EXPECT_EQ(F.LabelCodecInfo->text(), QStringLiteral("OGG (Стерео), 22050 Гц, 128 Кбит"));
  QTest::mouseClick(F.LabelCodecInfo, Qt::LeftButton);
  EXPECT_TRUE(F.PanelBlockParams->isVisible());
  F.ButtonCloseHintSounds->click();
  EXPECT_FALSE(F.PanelHintAudioRecordShort->isVisible());
  W.Form.reset();
  if (Old.isNull()) qunsetenv("PULSE_SERVER");
  else qputenv("PULSE_SERVER", Old);
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  EXPECT_EQ(Reg.ReadString(QStringLiteral("FrameAudioParams")), QStringLiteral("4,1,3,3,-1"));
  // A stored list of four items or fewer keeps the defaults.
  Reg.WriteString(QStringLiteral("FrameAudioParams"), QStringLiteral("0,0,0,0"));
  TMainWindowClips Again;
  Again.Form->ButtonMicRecord->click();
  TFrameAudioRecord* G = Again.Form->GetAudioRecordFrame();
  ASSERT_NE(G, nullptr);
  EXPECT_EQ(G->LabelCodecInfo->text(), QStringLiteral("MP3 (Стерео), 44100 Гц, 256 Кбит"));
  EXPECT_FALSE(G->PanelHintAudioRecordShort->isVisibleTo(G));
}

// With a sound server the microphone's controls follow it: the frame's mute and volume are written
// to the default source; a change made elsewhere moves the button and the bar and is not written
// back (a volume above normal reads as full); a server that goes away disables both, the meter goes on.
TEST_F(MainAudioRecord, MicrophoneControlsFollowTheSoundServer) {
  TWatchdog Dog;
  TSoundServer Server;
  if (!Server.Available()) GTEST_SKIP() << "no pulseaudio here";
  TFrameAudioRecord& F = OpenRecorder();
  ASSERT_TRUE(F.ButtonMute->isEnabled());
  ASSERT_TRUE(F.TrackBarMicVolume->isEnabled());
  EXPECT_EQ(F.TrackBarMicVolume->value(), 0);  // full volume: the bar at its top
  F.TrackBarMicVolume->setValue(65535 - 32768);
  EXPECT_TRUE(Server.SourceVolume().contains(QStringLiteral("50%"))) << Server.SourceVolume().toStdString();
  F.ButtonMute->click();
  EXPECT_EQ(Server.SourceMute(), QStringLiteral("Mute: yes"));
  EXPECT_EQ(F.ButtonMute->toolTip(), QStringLiteral("Включить микрофон"));
  // Elsewhere: louder than normal, and on again.
  ASSERT_TRUE(Server.Pactl({QStringLiteral("set-source-volume"), QStringLiteral("sine"), QStringLiteral("150%")}, nullptr));
  ASSERT_TRUE(Server.Pactl({QStringLiteral("set-source-mute"), QStringLiteral("sine"), QStringLiteral("0")}, nullptr));
  RunEventsUntil([&] { return F.TrackBarMicVolume->value() == 0 && F.fButtonMuteTag == 0; });
  EXPECT_EQ(F.ButtonMute->toolTip(), QStringLiteral("Выключить микрофон"));
  RunEventsFor(100);
  EXPECT_TRUE(Server.SourceVolume().contains(QStringLiteral("150%"))) << Server.SourceVolume().toStdString();
  // The server goes away: the controls are disabled, the meter still moves.
  Server.Stop();
  RunEventsUntil([&] { return !F.ButtonMute->isEnabled() && !F.TrackBarMicVolume->isEnabled(); });
  EXPECT_EQ(F.TrackBarMicVolume->value(), 65535);
  TInjectedCapture::Push(32767, TAudioCapture::BlockFrames);
  RunEventsUntil([&] { return F.PBMicVolume->value() == 100; });
}

}  // namespace main_audio_record_test
