#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "Dialogs/DlgProgramOptions/DlgProgramOptions.h"
#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "program/window/MainSkin.h"
#include "engine/preview/Players.h"
#include "program/MainWindowClips.h"
#include "engine/media/HardwareProbe.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/Registry.h"
#include "support/ChildProcess.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

const QString SettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings");

// Each case reads and writes a settings file of its own.
class MainSettings : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = MakeTestDir(QStringLiteral("settings"));
    TRegistry::SetFileName(Dir + QStringLiteral("reg.conf"));
    for (auto& R : GPUProbeResults) R = false;
    SavedHeight = MaxFrameFilterHeight;
  }
  void TearDown() override {
    TRegistry::SetFileName(QString());
    for (auto& R : GPUProbeResults) R = false;
    MaxFrameFilterHeight = SavedHeight;
  }
  // Writes Values (name, value) into the settings key; the value's text as it stands.
  void Store(const std::vector<std::pair<QString, QString>>& Values, const QString& Key = SettingsKey) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(Key, true));
    for (const auto& [Name, Value] : Values) Reg.WriteString(Name, Value);
    Reg.CloseKey();
  }
  QString Read(const QString& Name) {
    TRegistry Reg;
    if (!Reg.OpenKey(SettingsKey, false)) return QString();
    return Reg.ReadString(Name);
  }
  QString Dir;
  int32_t SavedHeight = 630;
};

}  // namespace

// The window's place from stored values on a 1920 x 1080 screen whose work area lacks a 40-pixel bar.
TEST_F(MainSettings, PlacementKeepsTheWindowOnTheScreen) {
  struct TCase {
    bool Stored;
    int32_t L, T, W, H, State;
    QRect Rect;
    int32_t WantState;
    bool WantStored;
  };
  const QSize Screen(1920, 1080);
  const QRect Work(0, 0, 1920, 1040);
  const QSize Min(900, 730);
  const TCase Cases[] = {
      {true, 3000, 100, 1000, 760, 0, QRect(920, 100, 1000, 760), 0, true},    // off the right: flush right
      {true, 100, 50, 1000, 760, 0, QRect(100, 50, 1000, 760), 0, true},       // fits: kept
      {true, 0, -20, 1000, 760, 1, QRect(0, 0, 1000, 760), 1, true},           // below 1: 0
      {true, 1000, 900, 1000, 760, 2, QRect(920, 320, 1000, 760), 2, true},    // too far down as well
      {true, 920, 320, 1000, 760, 0, QRect(920, 320, 1000, 760), 0, true},     // exactly flush: kept
      {true, 10, 10, 4000, 3000, 0, QRect(0, 0, 1920, 1080), 0, true},         // sizes held to the screen
      {true, 10, 10, 300, 200, 0, QRect(10, 10, 900, 730), 0, true},           // below the least size
      {false, 0, 0, 0, 0, 0, QRect(510, 155, 900, 730), 2, false},             // nothing stored: centred
      {true, 10, 10, 0, 700, 0, QRect(510, 155, 900, 730), 2, false},          // no width
      {true, 10, 10, 1000, 700, 5, QRect(510, 155, 900, 730), 2, false},       // a state the window lacks
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.L << "," << C.T << " " << C.W << "x" << C.H << " state " << C.State);
    const TMainForm::TWindowPlacement P = TMainForm::SettingsPlacement(C.Stored, C.L, C.T, C.W, C.H, C.State, Screen, Work, Min);
    EXPECT_EQ(P.Rect, C.Rect);
    EXPECT_EQ(P.State, C.WantState);
    EXPECT_EQ(P.Stored, C.WantStored);
  }
}

// What one run saves, the next run reads back, and saves again unchanged.
TEST_F(MainSettings, EveryValueWrittenIsReadBack) {
  const QString Videos = MakeTestDir(QStringLiteral("settings-videos"));
  const QString Projects = MakeTestDir(QStringLiteral("settings-projects"));
  {
    TMainWindowClips W;
    TMainForm& F = *W.Form;
    F.LoadSettings();
    TProgramOptions& O = ProgramOptions;
    O.FVideoPath = Videos;
    O.FAudioPath = Videos + QStringLiteral("a/");
    O.FSpeechPath = Videos + QStringLiteral("s/");
    O.FImagePath = Videos + QStringLiteral("i/");
    O.FAudioRecordsPath = Videos + QStringLiteral("r/");
    O.FPathPrj = Projects;
    O.TimelineSelectTrack = false;
    O.TimeLineGetPositionAddFile = true;
    O.UseNewPanelFiles = true;
    F.ShowDlgAfterTitles = false;
    F.MenuItem(QStringLiteral("MenuItemDeinterlacing"))->setChecked(true);
    MaxFrameFilterHeight = 900;
    F.TimeLineEx->SetDrawVolumePointOnlySelectTrack(true);
    F.TimeLineEx->TimeLineBlock->UseMagneticTracks = false;
    // The test screen (800 x 800) is smaller than the window's least size: a place within it.
    F.setMinimumSize(400, 300);
    F.setGeometry(40, 30, 700, 760);
    F.SaveSettings();
  }
  EXPECT_EQ(Read(QStringLiteral("EditLeft")), QStringLiteral("40"));
  EXPECT_EQ(Read(QStringLiteral("EditWidth")), QStringLiteral("700"));
  EXPECT_EQ(Read(QStringLiteral("EditPosition")), QStringLiteral("0"));
  TRegistry First;
  ASSERT_TRUE(First.OpenKey(SettingsKey, false));
  const QStringList Names = First.GetValueNames();
  QStringList Values;
  for (const QString& N : Names) Values << First.ReadString(N);
  First.CloseKey();
  for (const char* Name : {"PathProjects", "VideoPath", "AudioPath", "SpeechPath", "ImagePath", "AudioRecordsPath",
                           "TimelineSelectTrack", "TimeLineGetPositionAddFile", "UseNewPanelFiles", "ShowDlgAfterTitles",
                           "ShowDlgAfterAddTextLayer", "Deinterlacing", "FilePreview", "MaxFrameFilterHeight",
                           "DrawVolumePointOnlySelectTrack", "UseMagneticLayers", "UseMagneticTracks",
                           "PanelTimeLineHeightHD", "WorkWidth", "GPU_Nvidia", "GPU_Intel", "GPU_Amd"})
    EXPECT_TRUE(Names.contains(QString::fromLatin1(Name), Qt::CaseInsensitive)) << Name;

  ProgramOptions = TProgramOptions();
  MaxFrameFilterHeight = 630;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  F.setMinimumSize(400, 300);
  F.LoadSettings();
  EXPECT_EQ(ProgramOptions.FVideoPath, Videos);
  EXPECT_EQ(ProgramOptions.FPathPrj, Projects);
  EXPECT_FALSE(ProgramOptions.TimelineSelectTrack);
  EXPECT_TRUE(ProgramOptions.TimeLineGetPositionAddFile);
  EXPECT_FALSE(F.ShowDlgAfterTitles);
  EXPECT_TRUE(F.MenuItem(QStringLiteral("MenuItemDeinterlacing"))->isChecked());
  EXPECT_TRUE(F.FFPlayers->Deinterlace());
  EXPECT_EQ(MaxFrameFilterHeight, 900);
  EXPECT_TRUE(F.TimeLineEx->DrawVolumePointOnlySelectTrack());
  EXPECT_FALSE(F.TimeLineEx->TimeLineBlock->UseMagneticTracks);
  EXPECT_EQ(F.geometry(), QRect(40, 30, 700, 760));
  F.SaveSettings();
  TRegistry Second;
  ASSERT_TRUE(Second.OpenKey(SettingsKey, false));
  for (int i = 0; i < Names.size(); ++i) {
    if (Names[i] == QLatin1String("PanelTimeLineHeightHD") || Names[i] == QLatin1String("WorkWidth")) continue;
    EXPECT_EQ(Second.ReadString(Names[i]), Values[i]) << Names[i].toStdString();
  }
}

// Closing a window stores its place and panel sizes only once it was shown: one closed before it was
// ever laid out leaves what the last shown window stored.
TEST_F(MainSettings, OnlyAShownWindowStoresItsPlaceOnClose) {
  const std::vector<std::pair<QString, QString>> Stored{{QStringLiteral("EditWidth"), QStringLiteral("777")},
                                                        {QStringLiteral("PanelTimeLineHeightHD"), QStringLiteral("333")},
                                                        {QStringLiteral("WorkWidth"), QStringLiteral("555")}};
  Store(Stored);
  {
    TMainWindowClips W;
    W.Form->resize(1200, 800);
    W.Form->close();
  }
  for (const auto& [Name, Value] : Stored) EXPECT_EQ(Read(Name), Value) << Name.toStdString();
  QString Width;
  {
    TMainWindowClips W;
    W.Form->setMinimumSize(400, 300);
    W.Form->show();
    W.Form->setGeometry(20, 20, 760, 700);
    QApplication::processEvents();
    Width = QString::number(W.Form->geometry().width());
    W.Form->close();
  }
  EXPECT_NE(Width, QStringLiteral("777"));
  EXPECT_EQ(Read(QStringLiteral("EditWidth")), Width);
}

// A value of the wrong kind keeps only its own default: the values after it still load, and the next
// save keeps them (it used to end the reading and save the defaults over them).
TEST_F(MainSettings, OneBadValueLosesNothingElse) {
  const QString Videos = MakeTestDir(QStringLiteral("settings-bad"));
  const QString File = Videos + QStringLiteral("not-a-folder.txt");
  QFile(File).open(QIODevice::WriteOnly);
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  // The autosave folder is named by the window's own data folder, set while it was made.
  const QString Backup = TProjectSplicer::BackupFolder();
  QDir().mkpath(Backup);
  Store({{"EditLeft", "10"},
         {"EditTop", "10"},
         {"EditWidth", "abc"},
         {"EditHeight", "700"},
         {"EditPosition", "0"},
         {"TimelineSelectTrack", "xyz"},
         {"TimeLineGetPositionAddFile", "1"},
         {"VideoPath", Videos},
         {"ImagePath", File},
         {"PathProjects", Backup},
         {"MaxFrameFilterHeight", "2160"},
         {"UseMagneticLayers", "0"},
         {"ShowDlgAfterAddTextLayer", "0"}});
  const QRect Before = F.geometry();
  F.LoadSettings();
  // The place is unusable as a whole: the window keeps its size until the program shows it.
  EXPECT_FALSE(F.FSettingsPlacement.Stored);
  EXPECT_EQ(F.geometry(), Before);
  EXPECT_TRUE(ProgramOptions.TimelineSelectTrack);  // its default
  EXPECT_TRUE(ProgramOptions.TimeLineGetPositionAddFile);
  EXPECT_EQ(ProgramOptions.FVideoPath, Videos);
  EXPECT_EQ(ProgramOptions.FImagePath, GetSpecialFolderPath(39));  // a file is no folder
  const QString Documents = GetMyDocumentsPath();
  EXPECT_EQ(ProgramOptions.FPathPrj, Documents.isEmpty() ? QString() : Documents + QStringLiteral("Проекты Tessaro/"));
  EXPECT_EQ(MaxFrameFilterHeight, 1080);
  EXPECT_FALSE(F.TimeLineEx->TimeLineBlock->UseMagneticLayers);
  EXPECT_FALSE(F.ShowDlgAfterAddTextLayer);
  F.SaveSettings();
  EXPECT_EQ(Read(QStringLiteral("VideoPath")), Videos);
  EXPECT_EQ(Read(QStringLiteral("UseMagneticLayers")), QStringLiteral("0"));
  EXPECT_EQ(Read(QStringLiteral("MaxFrameFilterHeight")), QStringLiteral("1080"));

  Store({{"MaxFrameFilterHeight", "50"}});
  F.LoadSettings();
  EXPECT_EQ(MaxFrameFilterHeight, 180);
}

// A maker's encoder option is read only when its hardware works; then a missing value means on.
TEST_F(MainSettings, GpuOptionsFollowTheProbe) {
  struct TCase {
    bool Decode, Encode;
    const char* Stored;  // nullptr: none
    bool Want;
  };
  const TCase Cases[] = {{false, false, "1", false}, {true, false, "1", true}, {false, true, "0", false},
                         {false, true, nullptr, true}, {false, false, nullptr, false}};
  TMainWindowClips W;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Decode << C.Encode << (C.Stored ? C.Stored : "-"));
    GPUProbeResults[gpuNvidiaDecode] = C.Decode;
    GPUProbeResults[gpuNvidiaEncode] = C.Encode;
    TRegistry Reg;
    Reg.OpenKey(SettingsKey, true);
    if (C.Stored)
      Reg.WriteString(QStringLiteral("GPU_Nvidia"), QString::fromLatin1(C.Stored));
    else
      Reg.DeleteValue(QStringLiteral("GPU_Nvidia"));
    Reg.CloseKey();
    W.Form->LoadSettings();
    EXPECT_EQ(ProgramOptions.GPU_Nvidia, C.Want);
    EXPECT_FALSE(ProgramOptions.GPU_Intel);
  }
}

// The product key's hint values are stored "shown" flags: each read negated.
TEST_F(MainSettings, HintFlagsAreTheStoredValuesNegated) {
  TMainWindowClips W;
  W.Form->LoadSettings();
  EXPECT_TRUE(ProgramOptions.FormHintHistory);
  EXPECT_TRUE(ProgramOptions.FormHintPanZoomVideo);
  Store({{"FormHintHistoryShow", "1"}, {"FormHintTextSpeech", "0"}, {"FormHintPanZoomPhotoShow", "1"}},
        QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA"));
  W.Form->LoadSettings();
  EXPECT_FALSE(ProgramOptions.FormHintHistory);
  EXPECT_TRUE(ProgramOptions.FormHintTextSpeech);
  EXPECT_FALSE(ProgramOptions.FormHintPanZoomPhoto);
  // The photo's pan-and-zoom hint seen covers the video's.
  EXPECT_FALSE(ProgramOptions.FormHintPanZoomVideo);
  EXPECT_TRUE(ProgramOptions.FormHintVideoLayers);
}

// The options dialog: Cancel changes nothing, not even the tracking consent; accepting applies the
// quality bar's ends and keeps an untouched value exactly; a maker's box without working hardware is
// disabled and never checked, so accepting turns that maker off.
TEST_F(MainSettings, OptionsDialogAppliesOnlyWhatWasAccepted) {
  TWatchdog Dog;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  GPUProbeResults[gpuNvidiaEncode] = true;
  ProgramOptions.GPU_Nvidia = true;
  ProgramOptions.GPU_Intel = true;
  ProgramOptions.TimelineSelectTrack = true;
  MaxFrameFilterHeight = 630;
  const bool Consent = TTrackingAPI::IsEnabledAPIInRegistry();
  auto Run = [&](const std::function<void(TFormProgramOptions*)>& Act) {
    WithModal<TFormProgramOptions, int>(
        [&] {
          F.MenuItemProgramOptionsClick(nullptr);
          return 0;
        },
        Act);
  };
  Run([](TFormProgramOptions* D) {
    EXPECT_TRUE(D->CheckBoxGPUNVidia->isEnabled());
    EXPECT_TRUE(D->CheckBoxGPUNVidia->isChecked());
    EXPECT_FALSE(D->CheckBoxGPUIntel->isEnabled());
    EXPECT_FALSE(D->CheckBoxGPUIntel->isChecked());
    EXPECT_EQ(D->TrackBarQuality->value(), 900 + 630 - 1080);
    D->TrackBarQuality->setValue(0);
    D->CheckBoxTimelineSelectTrack->setChecked(false);
    D->CheckBoxTracking->setChecked(!D->CheckBoxTracking->isChecked());
    D->CheckBoxGPUNVidia->setChecked(false);
    D->ButtonCancel->click();
  });
  EXPECT_EQ(MaxFrameFilterHeight, 630);
  EXPECT_TRUE(ProgramOptions.TimelineSelectTrack);
  EXPECT_TRUE(ProgramOptions.GPU_Nvidia);
  EXPECT_TRUE(ProgramOptions.GPU_Intel);
  EXPECT_EQ(TTrackingAPI::IsEnabledAPIInRegistry(), Consent);

  Run([](TFormProgramOptions* D) { D->ButtonSave->click(); });
  EXPECT_EQ(MaxFrameFilterHeight, 630);
  EXPECT_TRUE(ProgramOptions.GPU_Nvidia);
  EXPECT_FALSE(ProgramOptions.GPU_Intel);

  Run([](TFormProgramOptions* D) {
    D->TrackBarQuality->setValue(D->TrackBarQuality->minimum());
    D->CheckBoxTimelineSelectTrack->setChecked(false);
    D->ButtonSave->click();
  });
  EXPECT_EQ(MaxFrameFilterHeight, 180);
  EXPECT_FALSE(ProgramOptions.TimelineSelectTrack);
  Run([](TFormProgramOptions* D) {
    D->TrackBarQuality->setValue(D->TrackBarQuality->maximum());
    D->ButtonSave->click();
  });
  EXPECT_EQ(MaxFrameFilterHeight, 1080);
}

// On a machine without working hardware encoders the acceleration boxes are greyed, look greyed in the
// program's look, and say why as the probe found it (faked through its seam); a maker that works keeps
// its box, with no reason.
TEST_F(MainSettings, AccelerationBoxesAreGreyedWithTheProbesReason) {
  TWatchdog Dog;
  TMainWindowClips W;
  const QString LookBefore = qApp->styleSheet();
  qApp->setStyleSheet(ApplicationStyleSheet());
  const QString Sample = Dir + QStringLiteral("sample.265");
  ASSERT_TRUE(WriteTestFile(Sample, "x"));
  const QString NotFound = QStringLiteral("на этом компьютере не найдена");
  const struct {
    const char* Name;
    QStringList Adapters;
    bool TrialsWork;
    bool WithSample;
    std::array<QString, 3> Reasons;  // a part of each box's reason; empty: the box is enabled
  } Cases[] = {
      {"no adapter", {}, true, true, {NotFound, NotFound, NotFound}},
      {"an NVIDIA card whose trials fail", {QStringLiteral("NVIDIA GeForce")}, false, true,
       {QStringLiteral("найдена, но аппаратное кодирование и декодирование"), NotFound, NotFound}},
      {"a working Intel card", {QStringLiteral("Intel(R) UHD Graphics")}, true, true, {NotFound, QString(), NotFound}},
      {"no sample to try", {QStringLiteral("NVIDIA")}, true, false,
       {QStringLiteral("нет образца видео"), QStringLiteral("нет образца видео"), QStringLiteral("нет образца видео")}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    THardwareProbeEnv Env;
    Env.Sample = C.WithSample ? Sample : Dir + QStringLiteral("gone.265");
    Env.Adapters = [&] { return C.Adapters; };
    Env.TrialEncode = [&](const QString&, const QString&) { return C.TrialsWork; };
    Env.TrialDecode = [&](const QString&, const QString&) { return C.TrialsWork; };
    ProbeHardwareEncoders(Env);
    WithModal<TFormProgramOptions, int>(
        [&] {
          W.Form->MenuItemProgramOptionsClick(nullptr);
          return 0;
        },
        [&](TFormProgramOptions* D) {
          QCheckBox* Boxes[3] = {D->CheckBoxGPUNVidia, D->CheckBoxGPUIntel, D->CheckBoxGPUAmd};
          for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Boxes[i]->isEnabled(), C.Reasons[size_t(i)].isEmpty());
            if (C.Reasons[size_t(i)].isEmpty())
              EXPECT_EQ(Boxes[i]->toolTip(), QString());
            else
              EXPECT_TRUE(Boxes[i]->toolTip().contains(C.Reasons[size_t(i)])) << Boxes[i]->toolTip().toStdString();
          }
          // A greyed box's caption is drawn dimmer than an enabled one's.
          const auto Brightest = [](QCheckBox* B) {
            const QImage I = B->grab().toImage();
            int Max = 0;
            for (int y = 0; y < I.height(); ++y)
              for (int x = 20; x < I.width(); ++x) Max = std::max(Max, qGray(I.pixel(x, y)));
            return Max;
          };
          EXPECT_LT(Brightest(D->CheckBoxGPUAmd), Brightest(D->CheckBoxTracking) - 60);
          D->ButtonCancel->click();
        });
  }
  qApp->setStyleSheet(LookBefore);
}

// ---- Written while the program runs ----

// The arguments that make this test program an editor that is killed: its registry file and what it
// does first ("options": unticks "TimelineSelectTrack" in "Настройки программы" and applies;
// "maximise": maximises its window).
const QString KilledChildArg = QStringLiteral("--tm-settings-child=");
const QString KilledStepArg = QStringLiteral("--tm-settings-step=");

// Run only as that child: the step, then SIGKILL, so that no close writes anything.
TEST_F(MainSettings, ChildChangesASettingAndIsKilled) {
  const QString RegistryFile = ChildArgument(KilledChildArg);
  if (RegistryFile.isEmpty()) GTEST_SKIP() << "run by the kill test as its child";
  TRegistry::SetFileName(RegistryFile);
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  F.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
  const QString Step = ChildArgument(KilledStepArg);
  if (Step == QLatin1String("options")) {
    QAction* Item = F.MenuItem(QStringLiteral("MenuItemProgramOptions"));
    ASSERT_NE(Item, nullptr);
    WithModal<TFormProgramOptions, int>(
        [&] {
          Item->trigger();
          return 0;
        },
        [](TFormProgramOptions* D) {
          ASSERT_TRUE(D->CheckBoxTimelineSelectTrack->isChecked());
          QTest::mouseClick(D->CheckBoxTimelineSelectTrack, Qt::LeftButton);
          QTest::mouseClick(D->ButtonSave, Qt::LeftButton);
        });
    ASSERT_FALSE(ProgramOptions.TimelineSelectTrack);
  } else {
    F.showMaximized();
    ASSERT_TRUE(WaitFor([&] {
      QCoreApplication::processEvents();
      return F.isMaximized();
    }));
  }
  std::fflush(nullptr);
  ::kill(::getpid(), SIGKILL);
}

// An applied option and a maximised window are in the settings file at once: the editor killed right
// after finds them at its next start.
TEST_F(MainSettings, AKilledEditorKeepsWhatWasAppliedAndTheWindowState) {
  TWatchdog Dog;
  struct TRow {
    const char* Step;
    bool SelectTrack;  // the option the next start reads
    int32_t State;     // the window state it reads
  };
  for (const TRow R : {TRow{"options", false, 0}, TRow{"maximise", true, 2}}) {
    SCOPED_TRACE(R.Step);
    QFile::remove(TRegistry::FileName());
    // A normal window at a place of its own.
    Store({{QStringLiteral("EditLeft"), QStringLiteral("10")},
           {QStringLiteral("EditTop"), QStringLiteral("10")},
           {QStringLiteral("EditWidth"), QStringLiteral("1000")},
           {QStringLiteral("EditHeight"), QStringLiteral("760")},
           {QStringLiteral("EditPosition"), QStringLiteral("0")}});
    const TProgramRun Child = RunProgram(QCoreApplication::applicationFilePath(),
                                         {QStringLiteral("--gtest_filter=MainSettings.ChildChangesASettingAndIsKilled"),
                                          KilledChildArg + TRegistry::FileName(),
                                          KilledStepArg + QString::fromLatin1(R.Step)});
    ASSERT_TRUE(Child.Started);
    EXPECT_EQ(Child.ExitCode, 128 + SIGKILL) << Child.Output.toStdString();
    EXPECT_EQ(Read(QStringLiteral("EditPosition")), QString::number(R.State));
    // Nothing half-written beside the file.
    const QStringList Beside = QDir(Dir).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(Beside, QStringList{QStringLiteral("reg.conf")}) << Beside.join(QLatin1Char(' ')).toStdString();

    ProgramOptions.TimelineSelectTrack = !R.SelectTrack;
    TMainWindowClips W;
    EXPECT_EQ(ProgramOptions.TimelineSelectTrack, R.SelectTrack);
    EXPECT_EQ(W.Form->FSettingsWindowState, R.State);
  }
}
