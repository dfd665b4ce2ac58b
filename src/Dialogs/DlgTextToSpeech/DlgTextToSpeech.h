// "Озвучка нейросетью": a typed Russian text (up to 5,000 characters) spoken in one of six voices
// with a mood and a speed, chosen with three pickers in a row above the text. "Озвучить" runs the
// synthesis on a worker while a waiting panel turns; the result is kept as a temporary MP3 in the
// per-user folder "TextSpeech/", plays at once, and can be played again, saved to a file of the
// user's choice, or added to the project, where it becomes a voice-record track.
//
// With a speech server set ("Speech" of "Hosts") the text goes to it; without one the program's
// offline voice speaks it, and the dialog says under its title that no server is set.
//
// Threads: one worker per request (TSpeechThread) runs only the client's StartSynth; its end is
// posted to the user-interface thread, never waited for. While a request runs every control that
// could change the request or the result is disabled and closing is refused; the destructor stops
// the client and joins a worker that still runs.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/PosBar.h"

class QDateTime;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTimer;
class QWidget;
class TBassPlayer;
class TImageButton;
class TPieGauge;
class TVLMVoiceOnline;

// What the dialog needs of the main window.
class ITextToSpeechHost {
public:
  virtual ~ITextToSpeechHost() = default;
  // No project is open (the start panel shows).
  virtual bool StartPanelShown() = 0;
  // The new-project command.
  virtual void NewProject() = 0;
  // Queues the files for the project; IsAudioRecord makes an audio file a voice-record track.
  virtual void AddFiles(const QStringList& FileNames, bool IsAudioRecord) = 0;
};

enum TSpeechTrackingStatus { stsNone, stsNoChange, stsTrial, stsSaveFile, stsAddToProject };

class TSpeechThread : public QThread {
  Q_OBJECT
public:
  // OnDone is called on the worker once StartSynth returned (it posts; it must not wait).
  TSpeechThread(TVLMVoiceOnline* Voice, std::function<void(TSpeechThread*)> OnDone);

  std::atomic<bool> FFinish{false};
  std::atomic<bool> FOk{false};
  QString FSpeechText;
  QString FName;  // the result's base name, no extension
  int32_t FSpeechVoiceIndex = -1;
  int32_t FSpeechMoodIndex = -1;
  double FSpeechSpeed = 0;

protected:
  void run() override;

private:
  TVLMVoiceOnline* FVoice;
  std::function<void(TSpeechThread*)> FOnDone;
};

class TFormTextToSpeech : public QDialog {
  Q_OBJECT
public:
  explicit TFormTextToSpeech(QWidget* Owner = nullptr, ITextToSpeechHost* Host = nullptr);
  ~TFormTextToSpeech() override;

  // The speed presets: the list's texts and their factors.
  static const std::array<QString, 6> SpeedItems;
  static const std::array<QString, 6> SpeedTable;
  static constexpr int32_t MaxTextLength = 5000;

  // ---- Fields ----
  std::atomic<bool> FClose{false};
  TSpeechTrackingStatus FSpeechTrackingStatus = stsNoChange;
  std::unique_ptr<TVLMVoiceOnline> VoiceOnline;
  int32_t FVoiceItemIndex = -1;
  int32_t FSpeedItemIndex = -1;
  int32_t FMoodItemIndex = -1;
  int32_t FListBoxVoicesIndexMouse = -1;
  int32_t FListBoxSpeedIndexMouse = -1;
  int32_t FListBoxMoodIndexMouse = -1;
  bool FListBoxVoicesBtnEnter = false;
  bool FListBoxMoodBtnEnter = false;
  QString FSpeechText;
  int32_t FSpeechVoiceIndex = -1;
  int32_t FSpeechMoodIndex = -1;
  double FSpeechSpeed = 0;
  QString FSpeechFileName;
  // The file the result was saved to or chosen for adding (the save dialog's name); empty while the
  // current result is not saved.
  QString FSaveFileName;
  std::unique_ptr<TSpeechThread> SpeechThread;
  // The folder of the temporary results (the per-user "TextSpeech/"); the folder of the samples.
  QString FResultFolder;
  QString FSamplesFolder;
  // Sends one usage event with one value (the tracking client's by default).
  std::function<void(const QString& Event, const QString& Value)> OnSendEvent;

  // ---- Controls ----
  QWidget* PanelCaption = nullptr;
  QLabel* LabelTopCaption = nullptr;
  QLabel* LabelHelp = nullptr;
  QLabel* ImageViewHelp = nullptr;
  QLabel* LabelNoServer = nullptr;
  // The pickers.
  QFrame* PanelVoices = nullptr;
  QFrame* PanelMood = nullptr;
  QFrame* PanelSpeed = nullptr;
  QLineEdit* EditVoice = nullptr;
  QLineEdit* EditMood = nullptr;
  QLineEdit* EditSpeed = nullptr;
  QLabel* ImageViewUpDownVoice = nullptr;
  QLabel* ImageViewUpDownMood = nullptr;
  QLabel* ImageViewUpDownSpeed = nullptr;
  QFrame* PanelCaseVoice = nullptr;
  QFrame* PanelCaseMood = nullptr;
  QFrame* PanelCaseSpeed = nullptr;
  QLabel* LabelCaseVoiceHint = nullptr;
  QListWidget* ListBoxVoices = nullptr;
  QListWidget* ListBoxMood = nullptr;
  QListWidget* ListBoxSpeed = nullptr;
  QWidget* PanelPosbarSpeed = nullptr;
  TPosbar* PosbarSpeed = nullptr;
  QLabel* LabelSpeedValue = nullptr;
  QLabel* LabelSpeedX = nullptr;
  // The text and the result.
  QPlainTextEdit* Memo = nullptr;
  QWidget* PanelInvitation = nullptr;
  QLabel* LabelInvitation = nullptr;
  QLabel* LabelMemoSymbols = nullptr;
  QLabel* LabelMemoSymbolsCount = nullptr;
  TImageButton* ButtonSpeech = nullptr;
  TImageButton* ButtonSoundPlay = nullptr;
  TPosbar* ProgressBarSound = nullptr;
  QLabel* LabelSoundTime = nullptr;
  QFrame* PanelWait = nullptr;
  QLabel* LabelWait = nullptr;
  QLabel* LabelState = nullptr;
  TPieGauge* GaugeProgress = nullptr;
  TImageButton* ButtonSave = nullptr;
  TImageButton* ButtonAddToProject = nullptr;
  TImageButton* ButtonClose = nullptr;
  QFileDialog* SaveDialog = nullptr;
  std::unique_ptr<TBassPlayer> BassPlayer;
  QTimer* TimerWait = nullptr;
  QTimer* TimerSoundProgress = nullptr;
  QTimer* TimerSaveFile = nullptr;
  QTimer* TimerBassPlayerReinit = nullptr;

  // ---- The dialog (text, speaking, result, saving, adding, closing) ----
  void MemoChange();
  void MemoEnter();
  void MemoExit();
  // The memo's text as the program counts and sends it: a line break is CR LF.
  QString MemoText() const;
  // The checks shared by speaking, playing, saving and adding: False after the first that failed
  // showed its message.
  bool CheckChoices();
  // The speed factor the pickers give now.
  double SpeedFactor() const;
  void ButtonSpeechClick();
  void ButtonSoundPlayClick();
  void ButtonSaveClick();
  void ButtonAddToProjectClick();
  void ButtonCloseClick();
  void TimerWaitTimer();
  void TimerSoundProgressTimer();
  void ProgressBarSoundChangePosBegin();
  void ProgressBarSoundChangePosMoving();
  void ProgressBarSoundChangePosEnd();
  void BassPlayerEndPlaying();
  // The main window's notice that the default audio device changed.
  void AudioDeviceChanged();
  void TimerBassPlayerReinitTimer();
  void LabelHelpClick();
  // False while closing is refused (a request runs, or the user keeps an unsaved result).
  bool FormCloseQuery();
  void FormClose();
  void LoadSpeechSettings();
  void SaveSpeechSettings(bool SaveText);
  // The completion of the thread's request, on the user-interface thread.
  void SpeechFinished(TSpeechThread* Thread);
  // A request runs.
  bool Speaking() const;
  // "SpeechTmp_" + date "_" time + milliseconds of Time; the suggested name in Folder for saving.
  static QString ResultBaseName(const QDateTime& Time);
  static QString SuggestedName(const QString& Folder);
  // The first free name Folder + Base + ".mp3", else Base + "(n).mp3".
  static QString FreeResultName(const QString& Folder, const QString& Base);

  // ---- The pickers ----
  void FormClick();
  void FillVoiceList();
  void FillMoodList();
  void VoiceSelected();
  static QString MoodIdToText(const QString& Id);
  static QString MoodTextToId(const QString& Text);
  // Open or close a drop-down (with a mouse press or from the commands).
  void PanelVoicesMouseDown();
  void PanelMoodMouseDown();
  void EditMoodMouseDown();
  void PanelSpeedMouseDown();
  void EditVoiceExit();
  void EditMoodExit();
  void EditSpeedExit();
  // Arrow up (-1) or down (+1) in a picker's edit.
  void EditVoiceKeyUp(int32_t Step);
  void EditMoodKeyUp(int32_t Step);
  void EditSpeedKeyUp(int32_t Step);
  // A release in a list at Row; OverButton: on the item's play button.
  void ListBoxVoicesMouseUp(int32_t Row, bool OverButton);
  void ListBoxMoodMouseUp(int32_t Row, bool OverButton);
  void ListBoxSpeedMouseUp(int32_t Row);
  void PosbarSpeedChangePosMoving();
  // The sample of a voice item (empty mood) or a mood item.
  QString VoiceItemSample(int32_t Row) const;
  QString MoodItemSample(int32_t Row) const;
  // Plays, pauses or restarts the sample File (a name of the samples' folder).
  void PlaySample(const QString& Sample, bool FromVoiceList);
  // The player plays the sample of that name now.
  bool SamplePlaying(const QString& Sample) const;
  // The slider's text for its position: two decimals, one trailing "0" dropped.
  static QString SliderText(int32_t Position);
  // The play button's rectangle inside a list item's rectangle.
  QRect PlayButtonRect(const QRect& Item, bool Voice) const;

protected:
  void done(int Result) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

private:
  void BuildPickers();
  void BuildBody();
  void LayoutControls();
  void SetControlsEnabled(bool Enabled);
  void SetButtonLook(TImageButton* Button, bool Dim);
  void ShowDropDown(QFrame* Panel, bool Open);
  void CloseDropDowns();
  void SetTrial();
  // The player lets the result file go (when it holds it).
  void ReleaseResultFromPlayer();
  // The shared start of saving and adding: False after a check said why nothing happens.
  bool ResultCommandReady();
  // The save dialog with Suggested; False when cancelled, else Target (kept as the saved name).
  bool ChooseTarget(const QString& Suggested, QString& Target);
  void RefreshSoundTime();
  bool OpenResultInPlayer();
  void ShowOpenError();
  ITextToSpeechHost* FHost = nullptr;
  bool FMemoWarned = false;
  bool FFirstVoiceFocus = true;
  bool FReinitResume = false;
  bool FBarResume = false;
  QString FReinitFile;
  int64_t FReinitPosition = 0;
};

// The dialog while it exists, else null.
extern TFormTextToSpeech* FormTextToSpeech;
// Creates the dialog, runs it modally and frees it: 1 when a result was added to the project.
int32_t ShowFormTextToSpeech(QWidget* Owner, ITextToSpeechHost* Host);
