// The sound dialogs: the lanes' volume and fade dialog, the volume pop-up (its fades, its reports
// and an owner that goes away while it shows), and the music trim dialog (its time edits, cut
// buttons, loading, accept and cancel). Each writes a picture of itself.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Dialogs/DlgCutMusic/DlgCutMusic.h"
#include "Dialogs/DlgFaders/DlgFaders.h"
#include "Dialogs/DlgVolume/DlgVolume.h"
#include "engine/audio/BassPlayer.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "foundation/Utils.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/MediaFixtures.h"
#include "support/DialogShots.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

QString Tone(int Seconds) {
  return MakeMediaFile(QStringLiteral("dlg-tone%1.wav").arg(Seconds),
                       {"-f", "lavfi", "-i", QStringLiteral("sine=f=330:d=%1").arg(Seconds), "-c:a", "pcm_s16le"});
}

}  // namespace

// ---- The lanes' volume and fade dialog ----

TEST(DlgFaders, VoiceControlsAndFadeEdits) {
  TWatchdog Watchdog;
  TFormFaders F;
  const int Height = F.height(), Group = F.GroupBoxVolums->height();
  const int Gap = F.TrackBarVolumeRecords->geometry().bottom() - F.TrackBarVolumeMusic->geometry().bottom();
  ASSERT_GT(Gap, 0);
  F.SetOnlyMusicParams(true);
  for (QWidget* W : std::initializer_list<QWidget*>{F.LabelVolumeRecords, F.TrackBarVolumeRecords, F.LabelVolumeRecords2,
                                                    F.CheckBoxEnabled2, F.LabelFader3, F.EditFaderIn2, F.LabelSec3,
                                                    F.LabelFader4, F.EditFaderOut2, F.LabelSec4, F.Bevel})
    EXPECT_TRUE(W->isHidden()) << W->objectName().toStdString();
  EXPECT_EQ(F.height(), Height - Gap);
  EXPECT_EQ(F.GroupBoxVolums->height(), Group - Gap);
  F.SetOnlyMusicParams(true);  // unchanged: nothing moves again
  EXPECT_EQ(F.height(), Height - Gap);
  F.SetOnlyMusicParams(false);
  EXPECT_EQ(F.height(), Height);
  EXPECT_EQ(F.GroupBoxVolums->height(), Group);
  EXPECT_FALSE(F.EditFaderIn2->isHidden());

  // Leaving an edit clamps to 1 .. 100 with two decimals.
  struct TRow {
    double Typed, Shown;
  };
  for (const TRow& R : {TRow{0.25, 1.0}, TRow{250, 100.0}, TRow{7.5, 7.5}}) {
    F.EditFaderOut2->SetText(QString::number(R.Typed));
    F.EditFaderIn1Exit(F.EditFaderOut2);
    EXPECT_DOUBLE_EQ(F.EditFaderOut2->Value(), R.Shown);
    const QString Text = F.EditFaderOut2->Text();
    EXPECT_EQ(Text.size() - Text.indexOf(QRegularExpression(QStringLiteral("[.,]"))), 3) << Text.toStdString();
  }
  // A fade edit switches its lane's fades on; the bars write both labels.
  F.CheckBoxEnabled1->setChecked(false);
  F.CheckBoxEnabled2->setChecked(false);
  F.EditFaderIn1->SetValue(3);
  EXPECT_TRUE(F.CheckBoxEnabled1->isChecked());
  EXPECT_FALSE(F.CheckBoxEnabled2->isChecked());
  F.EditFaderOut2->SetValue(4);
  EXPECT_TRUE(F.CheckBoxEnabled2->isChecked());
  F.TrackBarVolumeMusic->setValue(65);
  F.TrackBarVolumeRecords->setValue(20);
  EXPECT_EQ(F.LabelVolumeMusic2->text(), QStringLiteral("65%"));
  EXPECT_EQ(F.LabelVolumeRecords2->text(), QStringLiteral("20%"));
  WritePicture(F, QStringLiteral("FormFaders.png"));
}

// ---- The volume pop-up ----

class DlgVolume : public ::testing::Test {
protected:
  void TearDown() override {
    if (TFormVolume* V = FormVolume()) {
      V->Tag = 1;
      V->FormClose();
    }
  }
  TFormVolume& Popup() { return *FormVolume(); }
};

TEST_F(DlgVolume, ShowsMutesAndRestores) {
  TWatchdog Watchdog;
  QWidget Owner;
  bool Mute = true;
  int32_t Volume = 70;
  std::vector<std::pair<bool, int32_t>> Reports;
  auto Report = [&](QWidget*, bool M, int32_t V) { Reports.emplace_back(M, V); };
  ShowFormVolume(&Owner, 500, 400, Report, &Mute, &Volume, 100);
  TFormVolume& P = Popup();
  EXPECT_TRUE(IsFormVolumeActive());
  EXPECT_TRUE(IsFormVolumeWindow(P.ButtonMute));
  EXPECT_FALSE(IsFormVolumeWindow(&Owner));
  EXPECT_EQ(P.size(), QSize(42, 90));
  EXPECT_EQ(P.pos(), QPoint(500 - 21, 400 - 90));
  EXPECT_EQ(P.PosBarVolume->Position(), 0);
  EXPECT_TRUE(P.ButtonMute->Down());
  EXPECT_EQ(P.ButtonMute->toolTip(), QStringLiteral("Включить звук"));
  // The fade-in: 0, 10 ... 240, 250, 254, 255, then the timer stops.
  std::vector<int32_t> Alphas{P.AlphaBlendValue()};
  while (P.TimerShow->Enabled()) {
    P.TimerShowTimer();
    Alphas.push_back(P.AlphaBlendValue());
  }
  std::vector<int32_t> Expected;
  for (int32_t a = 0; a <= 250; a += 10) Expected.push_back(a);
  Expected.push_back(254);
  Expected.push_back(255);
  EXPECT_EQ(Alphas, Expected);
  WritePicture(P, QStringLiteral("FormVolume.png"));

  P.ButtonMuteClick();  // unmuted: the remembered 70 comes back
  EXPECT_FALSE(P.ButtonMute->Down());
  EXPECT_EQ(P.PosBarVolume->Position(), 70);
  EXPECT_EQ(P.ButtonMute->toolTip(), QStringLiteral("Выключить звук"));
  P.PosBarVolumeChangePosEnd(0);  // the bar at 0 mutes
  EXPECT_TRUE(P.ButtonMute->Down());
  P.PosBarVolumeChangePosEnd(40);  // and up again unmutes
  EXPECT_FALSE(P.ButtonMute->Down());
  EXPECT_EQ(Reports, (std::vector<std::pair<bool, int32_t>>{{false, 70}, {true, 0}, {false, 40}}));
  // A report that fails keeps the volume to restore.
  bool Throw = true;
  ShowFormVolume(&Owner, 500, 400, [&](QWidget*, bool, int32_t) { if (Throw) throw std::runtime_error("no"); }, &Mute, &Volume, 100);
  P.PosBarVolumeChangePosEnd(30);
  EXPECT_EQ(P.FOldVolume, 70);
  Throw = false;
  P.PosBarVolumeChangePosEnd(30);
  EXPECT_EQ(P.FOldVolume, 30);

  // Unmuting with nothing to restore goes to the bar's end.
  int32_t Silent = 0;
  bool Muted = true;
  ShowFormVolume(&Owner, 500, 400, nullptr, &Muted, &Silent, 80);
  P.ButtonMuteClick();
  EXPECT_EQ(P.PosBarVolume->Position(), 80);
}

// Ten seconds alone fade the pop-up out and report once; without a report event the final state is
// written where the caller said.
TEST_F(DlgVolume, ClosesAndReportsOnce) {
  TWatchdog Watchdog;
  QWidget Owner;
  bool Mute = false;
  int32_t Volume = 50;
  int Reports = 0;
  ShowFormVolume(&Owner, 300, 300, [&](QWidget*, bool, int32_t) { ++Reports; }, &Mute, &Volume, 100);
  TFormVolume& P = Popup();
  P.TimerCloseTimer();
  EXPECT_EQ(Reports, 1);
  EXPECT_TRUE(P.FAnimClose);
  EXPECT_TRUE(P.Closing());
  EXPECT_FALSE(P.TimerClose->Enabled());
  // Shown again while fading out: it stays, fully opaque.
  ShowFormVolume(&Owner, 300, 300, nullptr, &Mute, &Volume, 100);
  EXPECT_FALSE(P.Closing());
  EXPECT_EQ(P.AlphaBlendValue(), 255);
  P.PosBarVolume->SetPosition(0);  // the user drags the bar down
  P.PosBarVolumeChangePosEnd(0);
  EXPECT_EQ(Volume, 50);  // written only at the close
  CloseFormVolume();
  EXPECT_EQ(Volume, 0);
  EXPECT_TRUE(Mute);
  EXPECT_FALSE(IsFormVolumeActive());
}

// The owner is destroyed while the pop-up shows: the close timer runs later and nothing is written
// into the gone owner nor reported to it.
TEST_F(DlgVolume, OwnerDestroyedWhileShownGetsNothing) {
  TWatchdog Watchdog;
  struct TClip : QWidget {
    bool Mute = false;
    int32_t Volume = 60;
    int Reports = 0;
  };
  for (bool WithReport : {false, true}) {
    SCOPED_TRACE(WithReport);
    auto* Clip = new TClip;
    TVolumeChangeEvent Report;
    if (WithReport) Report = [Clip](QWidget*, bool, int32_t) { ++Clip->Reports; };
    ShowFormVolume(Clip, 200, 200, Report, &Clip->Mute, &Clip->Volume, 100);
    TFormVolume& P = Popup();
    P.PosBarVolumeChangePosEnd(20);
    delete Clip;
    EXPECT_FALSE(P.FCloseCallback);
    EXPECT_EQ(P.FMutePtr, nullptr);
    EXPECT_EQ(P.FVolumePtr, nullptr);
    P.PosBarVolumeChangePosEnd(10);
    P.ButtonMuteClick();
    P.TimerCloseTimer();
    P.FormClose();
    EXPECT_FALSE(IsFormVolumeActive());
  }
}

// ---- The music trim dialog ----

TEST(DlgCutMusic, TimeTexts) {
  struct TRow {
    const char* Text;
    int64_t Ms;
  };
  const TRow Rows[] = {{"01:75:80", (3600 + 59 * 60 + 59) * 1000LL},
                       {"  :  :  ", 0},
                       {" 1:02:03", (3600 + 2 * 60 + 3) * 1000LL},
                       {"00:1 :30", 30000},
                       {"00:01", 0},
                       {"10:00:00", 36000000LL}};
  for (const TRow& R : Rows) EXPECT_EQ(TFormCutMusic::TimeTextToMs(QString::fromLatin1(R.Text)), R.Ms) << R.Text;
  EXPECT_EQ(TFormCutMusic::MsToTimeText(3723999), QStringLiteral("01:02:03"));
}

TEST(DlgCutMusic, CutsLoadsAcceptsAndCancels) {
  TWatchdog Watchdog;
  const QString File = Tone(12);
  TBassPlayer Player;
  Player.Init(0);
  TFormCutMusic F;
  int Changes = 0;
  F.OnChangeCut = [&](QObject*) { ++Changes; };
  // Without a player: nothing opens and the bar keeps its range.
  CutMusic::TSoundParams Record{File, 12000, 5000, 8000};
  const int64_t OldMax = F.ProgressBar->Max();
  EXPECT_FALSE(F.LoadParams(&Record));
  EXPECT_EQ(F.ProgressBar->Max(), OldMax);

  F.SetBassPlayer(&Player);
  ASSERT_TRUE(F.LoadParams(&Record));
  EXPECT_NEAR(double(F.ProgressBar->Max()), 12000.0, 30.0);
  // The end goes first, so the begin above the old end is kept.
  EXPECT_EQ(F.ProgressBar->CutBegin(), 5000);
  EXPECT_EQ(F.ProgressBar->CutEnd(), 8000);
  EXPECT_EQ(F.EditBeginTime->displayText(), QStringLiteral("00:00:05"));
  EXPECT_EQ(F.EditEndTime->displayText(), QStringLiteral("00:00:08"));
  EXPECT_EQ(F.GetTimeLength(), 3000000);

  // Typed times move the markers; blanks read 0.
  F.EditEndTime->setText(QStringLiteral("00:00:10"));
  EXPECT_EQ(F.ProgressBar->CutEnd(), 10000);
  F.EditBeginTime->setText(QStringLiteral("  :  :  "));
  EXPECT_EQ(F.ProgressBar->CutBegin(), 0);
  EXPECT_EQ(F.FParams.CutBegin, 0);

  // Cutting left after the cut's end moves the end first; cutting right before its begin the begin.
  F.ProgressBar->SetCutBegin(2000);
  F.ProgressBar->SetCutEnd(4000);
  F.ProgressBar->SetPosition(6000);
  F.ButtonCutLeftClick();
  EXPECT_EQ(F.ProgressBar->CutEnd(), 7000);
  EXPECT_EQ(F.ProgressBar->CutBegin(), 6000);
  F.ProgressBar->SetPosition(3000);
  F.ButtonCutRightClick();
  EXPECT_EQ(F.ProgressBar->CutBegin(), 2000);
  EXPECT_EQ(F.ProgressBar->CutEnd(), 3000);
  EXPECT_EQ(F.FParams.CutEnd, 3000);

  // The labels: whole seconds rounded half to even; the reset button while cut.
  F.TimerProgressTimer();
  EXPECT_TRUE(F.ButtonClear->isEnabled());
  F.ProgressBar->SetMax(2500);
  F.ProgressBar->SetCutBegin(0);
  F.ProgressBar->SetCutEnd(2500);
  F.TimerProgressTimer();
  EXPECT_EQ(F.LabelDuration->text(), SecondsToTimeText(2, true));
  EXPECT_EQ(F.LabelCutTime->text(), SecondsToTimeText(2, true));
  EXPECT_FALSE(F.ButtonClear->isEnabled());
  F.ProgressBar->SetMax(3500);
  F.TimerProgressTimer();
  EXPECT_EQ(F.LabelDuration->text(), SecondsToTimeText(4, true));

  // Accept with the cut unchanged writes the same values back, once reported, the player closed.
  ASSERT_TRUE(F.LoadParams(&Record));
  F.show();
  WritePicture(F, QStringLiteral("FormCutMusic.png"));
  Changes = 0;
  F.ButtonSaveClick();
  EXPECT_EQ(Record.CutBegin, 5000);
  EXPECT_EQ(Record.CutEnd, 8000);
  EXPECT_EQ(Changes, 1);
  EXPECT_FALSE(F.isVisible());
  EXPECT_EQ(Player.Mode(), bsmClose);
  EXPECT_FALSE(F.TimerProgress->Enabled());
  // Cancel leaves the record as it was and reports twice.
  ASSERT_TRUE(F.LoadParams(&Record));
  F.show();
  F.ProgressBar->SetCutBegin(1000);
  F.ButtonClearClick();
  Changes = 0;
  F.ButtonCancelClick();
  EXPECT_EQ(Record.CutBegin, 5000);
  EXPECT_EQ(Record.CutEnd, 8000);
  EXPECT_EQ(Changes, 2);
  EXPECT_FALSE(F.isVisible());
}
