// The trim window on files made at test time: typed cut texts, the write-back rule, the frame step
// read from the file, the arrow steps, play at the end and the step back at the start, audio mode
// with its waveform, the one-time hint, and a file that does not open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "Dialogs/DlgCutVideo/DlgCutVideo.h"
#include "engine/preview/ClipPlayer.h"
#include "engine/timeline/PaintBoxWaveData.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/DialogShots.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// 20 s of small pictures at 25 frames a second, with sound.
QString LongClip() {
  return MakeMediaFile(QStringLiteral("trim20s.mp4"),
                       QStringList{"-f", "lavfi", "-i", "testsrc=s=96x64:r=25:d=20", "-f", "lavfi", "-i",
                                   "sine=f=440:d=20", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                   "-c:a", "aac", "-shortest"});
}

void SetHintValue(const QVariant& Value) {
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  Reg.DeleteValue(QLatin1String(TFormCutVideo::HintValue));
  if (Value.isValid()) Reg.WriteString(QLatin1String(TFormCutVideo::HintValue), Value.toString());
}

// The cut on the bar.
std::pair<int64_t, int64_t> Cut(const TFormCutVideo& F) { return {F.ProgressBar->CutBegin(), F.ProgressBar->CutEnd()}; }

}  // namespace

// Typing in the cut text: what is stored, what is sought, by the caret's half.
TEST(DlgCutVideo, TypedCutTexts) {
  TWatchdog Dog(120);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  struct {
    double Frame;  // µs; the smallest cut is two of them
    std::pair<int64_t, int64_t> From;
    const char* Text;
    int Caret;
    std::pair<int64_t, int64_t> Stored;
    int64_t Sought;
  } const Rows[] = {
      {40000, {0, 2000000}, "00:00:00.500 - 00:00:01.500", 5, {500000, 1500000}, 1500000},
      {40000, {500000, 1500000}, "00:00:00.500 - 00:00:00.300", 20, {200000, 300000}, 300000},  // end before begin
      {40000, {500000, 1500000}, "00:00:00.000 - 00:00:00.000", 5, {0, 100000}, 100000},        // both zero
      {100000, {500000, 1500000}, "00:00:00.000 - 00:00:00.000", 5, {0, 200000}, 200000},       // widened by the bar
      {40000, {500000, 1500000}, "00:00:00.500 - 00:00:01.500", 3, {500000, 1500000}, 500000},  // caret in the begin
      {40000, {500000, 1500000}, "00:00:00.500 - 00:00:01.500", 20, {500000, 1500000}, 1500000},  // caret in the end
      {40000, {0, 100000}, "00:00:01.000 - 00:00:01.800", 5, {1000000, 1800000}, 1800000},   // begin past the old end
      {40000, {500000, 1500000}, "00:00:  .    - 00:00:01.000", 5, {0, 1000000}, 1000000},   // blanks read 0
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Text);
    TFormCutVideo F;
    F.Prepare(QStringLiteral("Обрезать видео"), Gray, TCropInfo(), 0, R.From.first, R.From.second, 2000000, true, R.Frame);
    ASSERT_EQ(Cut(F), R.From);
    F.CutEdit->setText(QString::fromUtf8(R.Text));
    F.CutEdit->setCursorPosition(R.Caret);
    F.SeekTimer->SetEnabled(false);
    F.CutEditChange();
    EXPECT_EQ(Cut(F), R.Stored);
    EXPECT_EQ(F.SeekTimer->Enabled(), R.Sought >= 0);
    if (R.Sought >= 0) {
      EXPECT_EQ(F.FSeekTime, R.Sought);
    }
    EXPECT_TRUE(F.CutModified);
    EXPECT_TRUE(F.FCutFlag);
    // The seek shows the picture at the target.
    if (R.Sought >= 0) {
      F.SeekTimerTimer();
      EXPECT_LE(std::llabs(F.Player->Time() - R.Sought), 40000);
    }
  }
}

// What an accepted window hands back: unchanged without a change, and only differences of 40 µs
// or more.
TEST(DlgCutVideo, WriteBack) {
  TWatchdog Dog(120);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  struct {
    bool Modified;
    std::pair<int64_t, int64_t> Bar;
    std::pair<int64_t, int64_t> Returned;
  } const Rows[] = {
      {false, {400000, 1200000}, {300000, 1500000}},
      {true, {300039, 1499961}, {300000, 1500000}},
      {true, {300040, 1499960}, {300040, 1499960}},
      {true, {299960, 1500039}, {299960, 1500000}},
  };
  for (const auto& R : Rows) {
    TFormCutVideo F;
    F.Prepare(QString(), Gray, TCropInfo(), 0, 300000, 1500000, 2000000, true, 40000);
    F.ProgressBar->SetCutBegin(R.Bar.first);
    F.ProgressBar->SetCutEnd(R.Bar.second);
    F.CutModified = R.Modified;
    int64_t B = 300000, E = 1500000;
    F.WriteBack(B, E);
    EXPECT_EQ(std::make_pair(B, E), R.Returned) << R.Bar.first;
  }
  // Accepted untouched through the window: the values passed in come back.
  TFormCutVideo F;
  int64_t B = 300000, E = 1500000;
  const int32_t Result = WithModal<TFormCutVideo, int32_t>(
      [&] { return F.ShowModalEx(QString(), Gray, TCropInfo(), 0, B, E, 2000000, true, 40000); },
      [](TFormCutVideo* D) { D->ButtonSave->click(); });
  EXPECT_EQ(Result, 1);
  EXPECT_EQ(std::make_pair(B, E), std::make_pair(int64_t(300000), int64_t(1500000)));
}

// Without a frame length the file's own gives the steps; the arrows move a cut by whole frames, and
// a cut moved only by an arrow comes back from "Применить".
TEST(DlgCutVideo, FrameStepsAndArrows) {
  TWatchdog Dog(120);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  {
    TFormCutVideo F;
    F.Prepare(QString(), Gray, TCropInfo(), 0, 0, 0, 0, true, 0);
    EXPECT_EQ(F.FFrameDuration, 40000);
    EXPECT_EQ(F.ProgressBar->MinCutSize(), 80000);
    EXPECT_EQ(F.MaxTime(), F.Player->Duration());
    EXPECT_EQ(Cut(F), std::make_pair(int64_t(0), F.MaxTime()));
    // A step that is not finite or negative is read from the file too.
    TFormCutVideo G;
    G.Prepare(QString(), Gray, TCropInfo(), 0, 0, 0, 0, true, -5);
    EXPECT_EQ(G.FFrameDuration, 40000);
  }
  struct {
    int32_t Tag;
    std::pair<int64_t, int64_t> Result;
  } const Rows[] = {
      {1, {1040000, 1500000}},  // round(25.25) frames + 1
      {2, {960000, 1500000}},   // trunc(25.25) frames - 1
      {3, {1010000, 1560000}},  // round(37.5) is 38 (halves to even) + 1
      {4, {1010000, 1440000}},  // trunc(37.5) is 37 - 1
  };
  for (const auto& R : Rows) {
    TFormCutVideo F;
    F.Prepare(QString(), Gray, TCropInfo(), 0, 1010000, 1500000, 2000000, true, 40000);
    TImageButton* Buttons[] = {F.ButtonUpLeft, F.ButtonDownLeft, F.ButtonUpRight, F.ButtonDownRight};
    F.ArrowMouseDown(Buttons[R.Tag - 1]);
    EXPECT_TRUE(F.TimerUpDown->Enabled());
    F.ArrowMouseUp();
    EXPECT_FALSE(F.TimerUpDown->Enabled());
    EXPECT_EQ(Cut(F), R.Result) << R.Tag;
    EXPECT_EQ(F.FSeekTime, R.Tag <= 2 ? R.Result.first : R.Result.second);
    EXPECT_EQ(F.CutEdit->text(), MicrosecondsToTimeText(R.Result.first, true, true) + QStringLiteral(" - ") +
                                     MicrosecondsToTimeText(R.Result.second, true, true));
  }
  TFormCutVideo F;
  int64_t B = 1010000, E = 1500000;
  WithModal<TFormCutVideo, int32_t>([&] { return F.ShowModalEx(QString(), Gray, TCropInfo(), 0, B, E, 2000000, true, 40000); },
                                    [](TFormCutVideo* D) {
                                      D->ArrowMouseDown(D->ButtonUpLeft);
                                      D->TimerUpDownTimer();  // the repeat
                                      D->ArrowMouseUp();
                                      D->ButtonSave->click();
                                    });
  EXPECT_EQ(B, 1080000);
  EXPECT_EQ(E, 1500000);
}

// Play within one frame of the end starts from the beginning; the frame steps, and the step back at
// the very start stays at 0.
TEST(DlgCutVideo, PlayAtTheEndAndFrameSteps) {
  TWatchdog Dog(180);
  const QString Clip = LongClip();
  TFormCutVideo F;
  F.Prepare(QString(), Clip, TCropInfo(), 0, 0, 0, 0, true, 0);
  ASSERT_EQ(F.FFrameDuration, 40000);
  const int64_t Max = F.MaxTime();
  ASSERT_GT(Max, 19000000);
  // Steps: forward, forward, back; the back step at 0 stays there.
  F.ButtonNextStepClick();
  EXPECT_EQ(F.Player->Time(), 40000);
  EXPECT_EQ(F.ProgressBar->Position(), 40000);
  F.ButtonNextStepClick();
  EXPECT_EQ(F.Player->Time(), 80000);
  F.ButtonBackStepClick();
  EXPECT_EQ(F.Player->Time(), 40000);
  F.ButtonBackStepClick();
  EXPECT_EQ(F.Player->Time(), 0);
  F.ButtonBackStepClick();
  EXPECT_EQ(F.Player->Time(), 0);
  EXPECT_EQ(F.ProgressBar->Position(), 0);
  // At the last picture, play starts again from the start.
  F.Player->Seek(Max, true);
  ASSERT_GE(F.Player->Time(), Max - 40000);
  F.ButtonPlayClick();
  EXPECT_TRUE(F.Player->Playing());
  EXPECT_LT(F.Player->Time(), Max / 2);
  F.ButtonPlayClick();
  EXPECT_FALSE(F.Player->Playing());
}

// Audio mode: the still picture, the step of the caller, the length from the file, and the
// waveform drawn once its extraction is complete.
TEST(DlgCutVideo, AudioMode) {
  TWatchdog Dog(180);
  const QString Audio = MediaFixture(QStringLiteral("audio.m4a"));
  TFormCutVideo F;
  F.SetIsAudio(true);
  F.SetIsAudio(true);
  EXPECT_EQ(F.PreviewStack->currentWidget(), F.ImagePreview);
  F.Prepare(QStringLiteral("Обрезать аудио"), Audio, TCropInfo(), 0, 500000, 1500000, 0, false, 50000);
  EXPECT_EQ(F.windowTitle(), QStringLiteral("Обрезать аудио"));
  EXPECT_EQ(F.ProgressBar->MinCutSize(), 100000);
  EXPECT_GT(F.FFrameDuration, 0);
  EXPECT_NEAR(double(F.MaxTime()), 2000000.0, 50000.0);
  EXPECT_EQ(Cut(F), std::make_pair(int64_t(500000), int64_t(1500000)));
  EXPECT_TRUE(F.LabelCutDuration->text().startsWith(QStringLiteral("Длительность аудио: ")));
  // Set begin takes the bar's position in audio mode.
  F.ProgressBar->SetPosition(700000);
  F.CutBeginButtonClick();
  EXPECT_EQ(F.ProgressBar->CutBegin(), 700000);
  EXPECT_TRUE(F.CutModified);
  F.resize(900, 640);
  F.show();
  ASSERT_TRUE(WaitFor([&] {
    auto* T = F.PaintBoxWaveData->ThreadExtractWaveForTrack();
    return T && T->IsComplete;
  }));
  const QImage Wave = F.PaintBoxWaveData->grab().toImage();
  int Lit = 0;
  for (int x = 0; x < Wave.width(); ++x)
    for (int y = 0; y < Wave.height(); ++y) Lit += Wave.pixelColor(x, y) == QColor(0xCE, 0xCE, 0xCE);
  EXPECT_GT(Lit, Wave.width());
  WritePicture(F, QStringLiteral("FormCutVideoAudio.png"));
  F.reject();
}

// The hint shows until closed once; a value that is no Boolean shows it.
TEST(DlgCutVideo, OneTimeHint) {
  SetHintValue(QVariant());
  {
    TFormCutVideo F;
    EXPECT_FALSE(F.PanelCutHint->isHidden());
    F.ButtonCloseCutHint->click();
    EXPECT_TRUE(F.PanelCutHint->isHidden());
  }
  {
    TFormCutVideo F;
    EXPECT_TRUE(F.PanelCutHint->isHidden());
  }
  SetHintValue(QStringLiteral("not a bool"));
  {
    TFormCutVideo F;
    EXPECT_FALSE(F.PanelCutHint->isHidden());
  }
  SetHintValue(QVariant());
}

// A file that does not open: the box in the window's words, and the window still opens with the
// given length (or none).
TEST(DlgCutVideo, UnreadableFile) {
  TWatchdog Dog(120);
  const QString Broken = MakeTestDir(QStringLiteral("trim")) + QStringLiteral("broken.mp4");
  {
    QFile Out(Broken);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(QByteArray(4096, 'x'));
  }
  for (int64_t Given : {int64_t(3000000), int64_t(0)}) {
    TModalScript Script({TModalScript::Ok()});
    TFormCutVideo F;
    F.Prepare(QString(), Broken, TCropInfo(), 0, 0, 0, Given, false, 0);
    ASSERT_EQ(Script.Texts.size(), 1);
    EXPECT_TRUE(Script.Texts[0].startsWith(QStringLiteral("Не удалось загрузить файл, возможно он поврежден.")));
    EXPECT_EQ(F.MaxTime(), Given);
    EXPECT_EQ(Cut(F), std::make_pair(int64_t(0), Given));
    int64_t B = 0, E = 0;
    const int32_t Result = WithModal<TFormCutVideo, int32_t>(
        [&] { return F.ShowModalEx(QString(), Broken, TCropInfo(), 0, B, E, Given, false, 0); },
        [](TFormCutVideo* D) { D->ButtonClose->click(); });
    EXPECT_EQ(Result, 0);
  }
}

// The window in the program's look, over a video.
TEST(DlgCutVideo, Picture) {
  TWatchdog Dog(120);
  TFormCutVideo F;
  F.Prepare(QStringLiteral("Обрезать видео"), MediaFixture(QStringLiteral("gray.mp4")), TCropInfo(), 0, 400000, 1600000,
            2000000, true, 40000);
  F.resize(900, 640);
  WritePicture(F, QStringLiteral("FormCutVideo.png"));
  F.reject();
}
