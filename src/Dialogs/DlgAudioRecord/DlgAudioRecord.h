// "Запись с микрофона": records the default microphone into a file the user chooses, lets the user
// listen to the take and record it again, and hands the file to its opener (the voice lane's add
// command, which places it on the lane).
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <memory>

#include "engine/audio/ActionsMusic.h"
#include "engine/audio/MicrophoneRecorder.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QWidget;
class TBassPlayer;
class TTimer;

class TFormAudioRecord : public QDialog, public IVoiceRecordDialog {
  Q_OBJECT
public:
  explicit TFormAudioRecord(QWidget* Owner = nullptr);
  ~TFormAudioRecord() override;

  // IVoiceRecordDialog
  void SetButtonSaveCaption(const QString& Caption) override;
  void SetBassPlayer(TBassPlayer* Player) override { FBassPlayer = Player; }
  void SetDefaultFileName(const QString& Name) override { FDefaultFileName = Name; }
  bool ShowModal() override { return exec() == QDialog::Accepted; }
  QString RecordFileName() const override { return FRecordFileName; }

  void ButtonStartRecordClick();
  void ButtonStopRecordClick();
  void ButtonPauseRecordClick();
  void ButtonPlayRecordClick();
  void ToggleCodecPanel();
  void UpdateCodecInfo();
  void UpdateRecordButtons(QObject* Sender = nullptr);
  void LoadRecordParams();
  void SaveRecordParams();
  TMicRecordChoice Choice() const;
  // The save dialog of the take, made on first use.
  QFileDialog* SaveDialog();
  TMicrophoneRecorder& Recorder() { return *FRecorder; }

  std::atomic<int32_t> FWavePauseFlag{0};
  QString FRecordFileName;
  QString FDefaultFileName = QStringLiteral("Запись");
  int64_t FLastDuration = 0;
  TBassPlayer* FBassPlayer = nullptr;

  QLabel* LabelInfo = nullptr;
  QLabel* LabelTime = nullptr;
  QLabel* LabelCodecInfo = nullptr;
  QPushButton* ButtonStartRecord = nullptr;
  QPushButton* ButtonStopRecord = nullptr;
  QPushButton* ButtonPauseRecord = nullptr;
  QPushButton* ButtonPlayRecord = nullptr;
  QPushButton* ButtonRestartRecord = nullptr;
  QWidget* PanelCodecInfo = nullptr;
  QComboBox* ComboBoxCodec = nullptr;
  QComboBox* ComboBoxMode = nullptr;
  QComboBox* ComboBoxSample = nullptr;
  QComboBox* ComboBoxBitrate = nullptr;
  QPushButton* ButtonCloseCodec = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;
  TTimer* TimerForBassPlayer = nullptr;

protected:
  void closeEvent(QCloseEvent* Event) override;
  void done(int Result) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void OpenRecordInPlayer();
  // The microphone's first sound came: the prepared take starts.
  void SoundHeard();
  void Progress(int64_t Duration);
  void Finished(bool Ok, const QString& Error);
  void EndRecording();

  std::unique_ptr<TMicrophoneRecorder> FRecorder;
  QFileDialog* FSaveDialog = nullptr;
  bool FBusyTime = false;
};
