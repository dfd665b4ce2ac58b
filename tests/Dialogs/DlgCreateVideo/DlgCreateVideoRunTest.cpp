#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportTestSupport.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Units/export/vx_Presets.h"
#include "Units/project/SplicerClass.h"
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

// The estimate of the time left, in 64 bits: three hours before the first estimate overflowed 32.
TEST(FormCreateVideoRun, RemainingTimeIsExactAndNeverNegative) {
  struct TRow {
    int32_t Full, Progress;
    int64_t Elapsed;
    int32_t Seconds;
    QString Shown;
  };
  for (const TRow& r : {TRow{300, 10, 5000, 1450, "00:24:10"}, TRow{300, 10, 3 * 3600 * 1000, 3132000, ""},
                        TRow{200, 199, 999, 0, "00:00:00"}, TRow{200, 0, 0, 0, "00:00:00"}}) {
    SCOPED_TRACE(r.Elapsed);
    EXPECT_EQ(TFormCreateVideo::RemainingSeconds(r.Full, r.Progress, r.Elapsed), r.Seconds);
    if (!r.Shown.isEmpty()) {
      EXPECT_EQ(SecondsToTimeText(r.Seconds, true), r.Shown);
    }
  }
  // Ticks without progress never show a negative time.
  TRunFixture f;
  for (int i = 0; i < 7; ++i) f.Dialog->TimerVideoTimer();
  EXPECT_EQ(f.Dialog->LabelFinishTime->text(), QStringLiteral("Осталось: 00:00:00"));
  EXPECT_EQ(f.Dialog->LabelTotalTime->text(), QStringLiteral("Время конвертации: 00:00:07"));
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
