#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportRemainingTime.h"
#include "Dialogs/DlgCreateVideo/ExportTestSupport.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "engine/export/ExportPresets.h"
#include "engine/project/SplicerClass.h"
#include "foundation/Utils.h"
#include "support/ExportHostRecorder.h"
#include "support/ModalSupport.h"
#include "support/ProjectHostRecorder.h"

namespace dlg_create_video_run_test {

struct TRunFixture {
  TRunFixture() {
    Project.Name = QStringLiteral("Отпуск");
    Dialog = std::make_unique<TFormCreateVideo>(&Opener, &Project);
  }
  // A quality page over the shipped MPEG-4 entry, as the HD kind shows it.
  TFrameQuality* Quality() {
    auto* Q = new TFrameQuality(Dialog.get());
    Dialog->SetFrameQuality(Q);
    Q->LoadPresets(Presets.Page.GetMPeg4Presets(), TPoint(1280, 720), 60000, Presets.Page.DatabasePresets.get(), false);
    Dialog->SetActivePage(TFormCreateVideo::pageQuality);
    return Q;
  }
  TProjectHostRecorder Main;
  TProjectSplicer Project{&Main};
  TExportHostRecorder Opener;
  TShippedPresetsPage Presets;
  std::unique_ptr<TFormCreateVideo> Dialog;
};

// The time left from series of progress as a run reports it, one sample a second: within a fifth
// of the true time left once a tenth of the work is done, and never 0 before the end; a pause does
// not count as time.
TEST(FormCreateVideoRun, TheTimeLeftFollowsTheRecentRate) {
  struct TSeries {
    const char* Name;
    int32_t Full;
    std::function<double(double)> ProgressAt;  // by running second
    double End;                                // running second the work is done
    std::pair<int, int> Pause;                 // wall seconds [from, to) without running, or none
  };
  const TSeries Series[] = {
      {"steady", 300, [](double S) { return 3 * S; }, 100, {}},
      {"slow start", 300, [](double S) { return S < 10 ? 0.5 * S : 5 + 3 * (S - 10); }, 10 + 295.0 / 3, {}},
      {"pause and resume", 200, [](double S) { return 2 * S; }, 100, {40, 70}},
      {"steps coarser than the window", 300, [](double S) { return S / 12; }, 3600, {}},
  };
  for (const TSeries& Se : Series) {
    SCOPED_TRACE(Se.Name);
    TRemainingTime R;
    double Running = 0;
    int Checked = 0;
    for (int Wall = 1;; ++Wall) {
      const bool Paused = Wall >= Se.Pause.first && Wall < Se.Pause.second;
      if (Wall == Se.Pause.first) R.Pause(Wall * 1000LL);
      if (Wall == Se.Pause.second) R.Resume(Wall * 1000LL);
      if (Paused) continue;
      Running += 1;
      const int32_t P = std::min(Se.Full, static_cast<int32_t>(std::floor(Se.ProgressAt(Running))));
      R.Sample(Wall * 1000LL, P, Se.Full);
      const std::optional<int64_t> Left = R.Seconds();
      if (P >= Se.Full) {
        EXPECT_EQ(Left, std::optional<int64_t>(0));
        break;
      }
      if (Left) {
        EXPECT_GT(*Left, 0) << "at " << Running;
      }
      if (P * 10 < Se.Full) continue;
      ASSERT_TRUE(Left.has_value()) << "at " << Running;
      const double True = Se.End - Running;
      EXPECT_NEAR(double(*Left), True, 0.2 * True + 1) << "at " << Running;
      ++Checked;
    }
    EXPECT_GT(Checked, 0);
  }
}

// No estimate without a rate: a first sample, progress that stands still from the start or stalls
// for long, progress that goes back; a work size of 0 or progress beyond it is not taken.
TEST(FormCreateVideoRun, TheTimeLeftIsEmptyWithoutARate) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int64_t, int32_t>> Samples;  // ms, progress of 100
    bool Shown;
  };
  const auto steady = [](int From, int To, int Step) {
    std::vector<std::pair<int64_t, int32_t>> S;
    for (int t = From; t <= To; ++t) S.push_back({t * 1000LL, (t - From) * Step});
    return S;
  };
  auto stalled = steady(0, 10, 2);
  for (int t = 11; t <= 40; ++t) stalled.push_back({t * 1000LL, 20});
  auto resumed = stalled;
  resumed.push_back({41000, 22});
  auto back = steady(0, 10, 2);
  back.push_back({11000, 5});
  const TCase Cases[] = {
      {"one sample", {{1000, 10}}, false},
      {"no progress", {{1000, 0}, {2000, 0}, {3000, 0}}, false},
      {"stalled", stalled, false},
      {"going again", resumed, true},
      {"gone back", back, false},
      {"steady", steady(0, 10, 2), true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRemainingTime R;
    for (const auto& [Ms, P] : C.Samples) R.Sample(Ms, P, 100);
    EXPECT_EQ(R.Seconds().has_value(), C.Shown);
  }
  TRemainingTime R;
  R.Sample(1000, 10, 0);
  R.Sample(2000, 150, 100);
  EXPECT_FALSE(R.Seconds().has_value());
}

// The dialog's label: empty while no rate is known, the time left once the gauges move.
TEST(FormCreateVideoRun, TheLabelShowsTheTimeLeftOnceKnown) {
  TRunFixture f;
  int64_t Clock = 0;
  f.Dialog->RunClockMs = [&] { return Clock; };
  f.Dialog->GaugePrepareFilesBar->setVisible(false);
  for (int i = 0; i < 7; ++i) {
    Clock += 1000;
    f.Dialog->TimerVideoTimer();
  }
  EXPECT_EQ(f.Dialog->LabelFinishTime->text(), QString());
  EXPECT_EQ(f.Dialog->LabelTotalTime->text(), QStringLiteral("Время конвертации: 00:00:07"));
  // 2 of 200 points a second: 100 s for all of it.
  for (int i = 1; i <= 20; ++i) {
    Clock += 1000;
    f.Dialog->SetGaugeAudio(std::min(100, 2 * i));
    f.Dialog->TimerVideoTimer();
  }
  EXPECT_EQ(f.Dialog->LabelFinishTime->text(), QStringLiteral("Осталось: 00:01:20"));
}

// The file's name and filter; a cancelled file dialog leaves the quality page with its buttons; with
// no codec button down the entry's extension is taken.
TEST(FormCreateVideoRun, TheFileDialogProposesTheProjectsName) {
  TRunFixture f;
  TFrameQuality* Q = f.Quality();
  EXPECT_EQ(f.Dialog->DefaultExtension(), QStringLiteral(".mp4"));
  EXPECT_EQ(TFormCreateVideo::ExtensionFilter(QStringLiteral(".mp4")), QStringLiteral("MP4 файлы (*.mp4)"));
  QString Proposed, Filter, Suffix;
  WithModal<QFileDialog, int>(
      [&] {
        f.Dialog->SpeedButtonNextClick();
        return 0;
      },
      [&](QFileDialog* D) {
        Proposed = QFileInfo(D->selectedFiles().value(0)).fileName();
        Filter = D->nameFilters().value(0);
        Suffix = D->defaultSuffix();
        static_cast<QDialog*>(D)->done(QDialog::Rejected);
      });
  EXPECT_EQ(Proposed, QStringLiteral("Отпуск.mp4"));
  EXPECT_EQ(Filter, QStringLiteral("MP4 файлы (*.mp4)"));
  EXPECT_EQ(Suffix, QStringLiteral("mp4"));
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageQuality);
  EXPECT_TRUE(f.Dialog->SpeedButtonNext->isEnabled());
  EXPECT_TRUE(f.Dialog->SpeedButtonBack->isEnabled());
  EXPECT_TRUE(f.Dialog->EndFileName.isEmpty());
  EXPECT_FALSE(f.Dialog->TimerVideo->isActive());

  // All codec buttons up: the default preset's extension.
  Q->CodecGroup->setExclusive(false);
  for (QToolButton* B : Q->ButtonCodecs) B->setChecked(false);
  EXPECT_EQ(Q->GetActiveCodec(), nullptr);
  EXPECT_EQ(f.Dialog->DefaultExtension(), QStringLiteral(".mp4"));
  // Neither a codec nor a preset with an extension: Next does nothing.
  Q->DefaultPreset()->OO.FileExt.clear();
  EXPECT_TRUE(f.Dialog->DefaultExtension().isEmpty());
  EXPECT_EQ(ModalWindowsDuring([&] { f.Dialog->SpeedButtonNextClick(); }), 0);
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageQuality);
  EXPECT_TRUE(f.Dialog->SpeedButtonNext->isEnabled());
}

TEST(FormCreateVideoRun, TheMobilePresetIsSwappedOnlyForTheFixedKinds) {
  struct TRow {
    int32_t Mode;
    QString Preset, Want;
  };
  for (const TRow& r : {TRow{2, "mobile.ffpreset", "libx264-default.ffpreset"},
                        TRow{3, "LibAV2/mobile.ffpreset", "LibAV2/libx264-default.ffpreset"},
                        TRow{7, "mobile.ffpreset", "libx264-default.ffpreset"},
                        TRow{-1, "mobile.ffpreset", "mobile.ffpreset"}, TRow{4, "mobile.ffpreset", "mobile.ffpreset"},
                        TRow{2, "libx264-hq.ffpreset", "libx264-hq.ffpreset"}}) {
    EXPECT_EQ(TFormCreateVideo::RunVideoPreset(r.Mode, r.Preset), r.Want) << r.Mode << r.Preset.toStdString();
  }
}

// The stage pictures follow the gauges: preparation, then sound, then picture; the first picture
// gauge completes the sound's.
TEST(FormCreateVideoRun, StagePicturesFollowTheGauges) {
  TRunFixture f;
  TFormCreateVideo& D = *f.Dialog;
  using S = TFormCreateVideo::TStageState;
  D.SetGaugePrepareFiles(50);
  EXPECT_EQ(D.StageStates, (std::array<int32_t, 3>{}));  // not shown yet: nothing
  D.Show = true;
  struct TStep {
    int32_t Prepare, Audio, Video;
    std::array<int32_t, 3> Want;
    int32_t AudioAfter;
  };
  for (const TStep& s : {TStep{60, 0, 0, {S::ssRunning, S::ssNone, S::ssNone}, 0},
                         TStep{100, 10, 0, {S::ssDone, S::ssRunning, S::ssNone}, 10},
                         TStep{100, 40, 5, {S::ssDone, S::ssDone, S::ssRunning}, 100},
                         TStep{100, 100, 100, {S::ssDone, S::ssDone, S::ssDone}, 100}}) {
    D.SetGaugePrepareFiles(s.Prepare);
    D.SetGaugeAudio(s.Audio);
    D.SetGaugeVideo(s.Video);
    EXPECT_EQ(D.StageStates, s.Want) << s.Prepare << ' ' << s.Audio << ' ' << s.Video;
    EXPECT_EQ(D.GaugeAudio(), s.AudioAfter);
  }
}

}  // namespace dlg_create_video_run_test
