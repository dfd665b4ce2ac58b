// The voice recording dialog: a take recorded, paused, stopped and recorded again over the same
// file; the format panel and its summary; closing while recording finishes the file. The microphone
// is a source the test feeds; the dialog writes a picture of itself.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include "Dialogs/DlgAudioRecord/DlgAudioRecord.h"
#include "support/AudioCaptureSupport.h"
#include "support/AudioRecordDialogSupport.h"
#include "support/DialogShots.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// Clicks Button while the save dialog it opens is answered with File (an overwrite question with
// yes); the number of save dialogs seen.
int ClickAndChoose(QPushButton* Button, const QString& File) {
  int Seen = 0;
  AnswerModalsDuring<QDialog>([&] { Button->click(); },
                              [&](QDialog* D) {
                                if (auto* Files = qobject_cast<QFileDialog*>(D)) {
                                  ++Seen;
                                  Files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(File);
                                  // The question before overwriting opens inside the accept: it is
                                  // answered yes from a timer of its own.
                                  QTimer Yes;
                                  QObject::connect(&Yes, &QTimer::timeout, [&Yes] {
                                    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                                      Yes.stop();
                                      Box->button(QMessageBox::Yes)->click();
                                    }
                                  });
                                  Yes.start(5);
                                  static_cast<QDialog*>(Files)->accept();
                                } else if (qobject_cast<QMessageBox*>(D)) {
                                  // The overwrite question: the timer above answers it.
                                } else {
                                  D->done(-99);
                                }
                              });
  return Seen;
}


}  // namespace

TEST(DlgAudioRecord, RecordPauseStopAndRecordAgainOverTheSameFile) {
  TWatchdog Dog;
  TInjectedCapture Injected;
  const QString Dir = MakeTestDir(QStringLiteral("dlg-record"));
  const QString File = Dir + QStringLiteral("Запись.wav");
  TFormAudioRecord D;
  D.ComboBoxCodec->setCurrentIndex(0);  // WAV
  D.ComboBoxMode->setCurrentIndex(0);
  D.ComboBoxSample->setCurrentIndex(3);  // 22050 Hz
  D.show();
  EXPECT_EQ(D.LabelCodecInfo->text(), QStringLiteral("WAV (Моно), 22050 Гц"));
  EXPECT_FALSE(D.ComboBoxBitrate->isEnabled());
  EXPECT_FALSE(D.ButtonSave->isEnabled());

  for (int Take = 1; Take <= 2; ++Take) {
    SCOPED_TRACE(Take);
    QPushButton* Start = Take == 1 ? D.ButtonStartRecord : D.ButtonRestartRecord;
    ASSERT_TRUE(Start->isVisible());
    ASSERT_EQ(ClickAndChoose(Start, File), 1);
    HearMicrophone(D);
    EXPECT_TRUE(D.ButtonStopRecord->isVisible());
    EXPECT_TRUE(D.ButtonPauseRecord->isVisible());
    EXPECT_FALSE(D.ComboBoxCodec->isEnabled());
    TInjectedCapture::Push(1, TAudioCapture::BlockFrames);
    D.ButtonPauseRecord->click();
    EXPECT_EQ(D.ButtonPauseRecord->text(), QStringLiteral("Возобновить"));
    TInjectedCapture::Push(2, TAudioCapture::BlockFrames);  // left out
    D.ButtonPauseRecord->click();
    EXPECT_EQ(D.ButtonPauseRecord->text(), QStringLiteral("Пауза"));
    for (int i = 0; i < Take; ++i) TInjectedCapture::Push(3, TAudioCapture::BlockFrames);
    D.ButtonStopRecord->click();
    EXPECT_FALSE(D.Recorder().Working());
    EXPECT_EQ(D.RecordFileName(), File);
    EXPECT_TRUE(D.ButtonSave->isEnabled());
    EXPECT_TRUE(D.ButtonRestartRecord->isVisible());
    EXPECT_FALSE(D.ButtonStartRecord->isVisible());
    const std::vector<int16_t> S = WavSamples(File);
    ASSERT_EQ(S.size(), size_t(1 + Take) * TAudioCapture::BlockFrames);
    EXPECT_EQ(S.front(), 1);
    EXPECT_EQ(S.back(), 3);
  }
  WritePicture(D, QStringLiteral("DlgAudioRecord.png"));
  // A cancelled save dialog changes nothing.
  AnswerModalsDuring<QFileDialog>([&] { D.ButtonRestartRecord->click(); }, [](QFileDialog* F) { F->reject(); });
  EXPECT_FALSE(D.Recorder().Working());
  EXPECT_EQ(D.RecordFileName(), File);
}

// The format panel opens from the summary; MP3 offers its bit rate, FLAC does not; the choices are
// kept for the next dialog. Closing while recording finishes the file.
TEST(DlgAudioRecord, FormatPanelSettingsAndCloseWhileRecording) {
  TWatchdog Dog;
  TInjectedCapture Injected;
  const QString Dir = MakeTestDir(QStringLiteral("dlg-record-close"));
  {
    TFormAudioRecord D;
    D.show();
    EXPECT_FALSE(D.PanelCodecInfo->isVisible());
    QTest::mouseClick(D.LabelCodecInfo, Qt::LeftButton);
    EXPECT_TRUE(D.PanelCodecInfo->isVisible());
    D.ComboBoxSample->setCurrentIndex(1);
    D.ComboBoxCodec->setCurrentIndex(1);
    D.ComboBoxBitrate->setCurrentIndex(6);
    EXPECT_EQ(D.LabelCodecInfo->text(), QStringLiteral("MP3 (Моно), 44100 Гц, 256 Кбит"));
    D.ComboBoxCodec->setCurrentIndex(2);
    EXPECT_EQ(D.LabelCodecInfo->text(), QStringLiteral("FLAC (Моно), 44100 Гц"));
    D.ComboBoxMode->setCurrentIndex(1);
    const QString File = Dir + QStringLiteral("take.flac");
    ASSERT_EQ(ClickAndChoose(D.ButtonStartRecord, File), 1);
    HearMicrophone(D);
    TInjectedCapture::Push(5, TAudioCapture::BlockFrames * 2);
    D.reject();
    EXPECT_FALSE(D.Recorder().Working());
    EXPECT_TRUE(QFileInfo(File).size() > 0);
  }
  TFormAudioRecord Again;
  EXPECT_EQ(Again.ComboBoxCodec->currentIndex(), 2);
  EXPECT_EQ(Again.ComboBoxMode->currentIndex(), 1);
  EXPECT_EQ(Again.ComboBoxBitrate->currentIndex(), 6);
  EXPECT_TRUE(Again.PanelCodecInfo->isVisibleTo(&Again));
}

// No microphone, one that sends nothing (SDL opens a device even with no sound server behind it)
// or one that sends only silence: the dialog says why, records nothing, leaves no file and keeps the
// take it had, ready to record again.
TEST(DlgAudioRecord, AMicrophoneThatSendsNothingOrSilenceRecordsNothing) {
  TWatchdog Dog;
  TInjectedCapture Injected;
  const QString Dir = MakeTestDir(QStringLiteral("dlg-record-silent"));
  TFormAudioRecord D;
  D.ComboBoxCodec->setCurrentIndex(0);  // WAV
  D.show();
  const QString Kept = Dir + QStringLiteral("kept.wav");
  ASSERT_EQ(ClickAndChoose(D.ButtonStartRecord, Kept), 1);
  HearMicrophone(D);
  TInjectedCapture::Push(3, TAudioCapture::BlockFrames);
  D.ButtonStopRecord->click();
  ASSERT_EQ(D.RecordFileName(), Kept);

  enum TSends { sNoDevice, sNothing, sSilence };
  const struct {
    const char* Name;
    TSends Sends;
    QString Text;
  } Cases[] = {{"no device", sNoDevice, TMicrophoneRecorder::TextNoMicrophone},
               {"nothing", sNothing, TMicrophoneRecorder::TextMicrophoneSendsNothing},
               {"silence", sSilence, TMicrophoneRecorder::TextNothingHeard}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = Dir + QString::fromLatin1(C.Name) + QStringLiteral(".wav");
    TModalScript Script({TModalScript::File(File), TModalScript::Ok()});
    TTestCaptureSource::FailOpen = C.Sends == sNoDevice;
    ASSERT_TRUE(D.ButtonRestartRecord->isVisible());
    D.ButtonRestartRecord->click();
    TTestCaptureSource::FailOpen = false;
    if (C.Sends == sSilence) TInjectedCapture::Push(0, 4 * TAudioCapture::BlockFrames);
    ASSERT_TRUE(WaitFor([&] {
      return Script.Seen() == 2 && !D.Recorder().WaitingForSound() && !QApplication::activeModalWidget();
    }));
    EXPECT_EQ(Script.Texts, (QStringList{QStringLiteral("<file dialog>"), C.Text}));
    EXPECT_FALSE(D.Recorder().Working());
    EXPECT_EQ(D.RecordFileName(), Kept);
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.wav")});
    EXPECT_EQ(WavSamples(Kept).size(), size_t(TAudioCapture::BlockFrames));
    EXPECT_TRUE(D.ButtonSave->isEnabled());
    EXPECT_TRUE(D.ButtonRestartRecord->isVisible());
    EXPECT_TRUE(D.ComboBoxCodec->isEnabled());
  }
}
