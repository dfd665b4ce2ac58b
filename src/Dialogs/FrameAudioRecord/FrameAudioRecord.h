// The voice-over recorder of the "Файлы" page ("Звукозапись"): records the default microphone into
// a sound file while the timeline cursor runs from where recording began, optionally with the
// project playing after a countdown over the player, and places the take on the voice lane at that
// point, replacing what voice material lay under it. A level meter and the microphone's mute and
// volume stay live all the time the frame exists.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/MicrophoneRecorder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class TActionsMusic;
class TAudioCapture;
class TBassPlayer;
class TBitmap32;
class THistorySPManager;
class TMicMixer;
class TPlayers;
class TPlxView;
class TProjectSplicer;
class TTimeLineEx;
class TTimer;
class TTrackList;

// What the recorder reaches of the main window.
class IAudioRecordHost {
public:
  virtual ~IAudioRecordHost() = default;
  virtual TTimeLineEx* RecordTimeLine() = 0;
  virtual TProjectSplicer* RecordProject() = 0;
  virtual THistorySPManager* RecordHistory() = 0;
  virtual TPlayers* RecordPlayers() = 0;
  virtual TActionsMusic* RecordMusicLogic() = 0;
  virtual TBassPlayer* RecordAudioPlayer() = 0;
  // The overlay canvas over the player (null while there is none) and its repaint.
  virtual TPlxView* RecordOverlayView() = 0;
  virtual void RecordOverlayRepaint() = 0;
  // The window's play button (start or pause the preview), with the recorder as sender.
  virtual void RecordButtonPlayClick(QObject* Sender) = 0;
  // The window's position bar and time label.
  virtual void RecordSetPosition(int64_t Ms) = 0;
  virtual void RecordShowTime(int64_t Ms) = 0;
  virtual void RecordAddMediaFile(const QString& File) = 0;
  virtual void RecordUndoRedoTestEnable() = 0;
  virtual void RecordEnablePlayButton() = 0;
  // The folder of the takes, kept with the program options.
  virtual QString RecordsFolder() = 0;
  virtual void SetRecordsFolder(const QString& Folder) = 0;
};

// Places a take of L ms that begins at T0 in List, making room as a voice-over does: a track lying
// around the whole take is split in two around it, otherwise what lies inside [T0, T0 + L) is
// removed with the later tracks kept at their places. Track is inserted with a new id and starts
// exactly at T0; its index is answered.
int32_t PlaceVoiceTake(TTrackList& List, int64_t T0, int64_t L, std::unique_ptr<class TMusicTrack> Track);

// The name of a take begun at Now: "Запись " + the locale's date and time without ":", "." and "/",
// blanks as "_", + Ext, in Folder; a name that exists gives the first free "Запись[_N]" + Ext there.
QString TakeFileName(const QString& Folder, const QString& Ext, const QString& DateTimeText);

// Moves the meter's bar: the peaks of each captured block are handed over from the capture's
// thread, the thread turns them into the bar's value and posts it to the frame on the user
// interface thread. The frame owns the thread, ends and joins it; blocks of an earlier capture (an
// older generation) are dropped.
class TLevelThread {
public:
  explicit TLevelThread(QWidget* Frame, std::function<void(int32_t)> SetBar);
  ~TLevelThread();
  TLevelThread(const TLevelThread&) = delete;
  TLevelThread& operator=(const TLevelThread&) = delete;
  // From the capture's thread; never waits for the bar.
  void Update(int32_t Left, int32_t Right, uint64_t Generation);
  // The generation whose blocks count from now on.
  void SetGeneration(uint64_t Generation);
  void Terminate();

private:
  void Execute();
  // Read on the user interface thread only; the values are posted to the receiver, which lives
  // there until the thread was joined.
  QPointer<QWidget> FFrame;
  QObject FReceiver;
  std::function<void(int32_t)> FSetBar;
  // Guards the peaks, the generation and the flags below.
  std::mutex FLock;
  std::condition_variable FEvent;
  int32_t FLeft = 0;
  int32_t FRight = 0;
  uint64_t FGeneration = 0;
  bool FSignalled = false;
  bool FTerminated = false;
  std::thread FThread;
};

// The value of the meter's bar for two peaks: Round(max × 100 / 32768).
int32_t LevelBarValue(int32_t Left, int32_t Right);

class TFrameAudioRecord : public QWidget {
  Q_OBJECT
public:
  TFrameAudioRecord(IAudioRecordHost* Host, QWidget* Owner);
  ~TFrameAudioRecord() override;

  void ButtonStartRecordClick();
  // Sender: the stop button, or whoever else ended the take (the take is still added, then the
  // user is told the recording was stopped).
  void ButtonStopRecordClick(QObject* Sender);
  void ButtonPauseRecordClick(QObject* Sender);
  void ButtonSaveClick();
  void UpdateRecordButtons(QObject* Sender = nullptr);
  void UpdateCodecInfo();
  void ToggleCodecBlock();
  void DisableSelectInterval();
  void LoadRecordParams();
  void SaveRecordParams();
  TMicRecordChoice Choice() const;
  bool Working() const;
  // A take asked for that has not begun: its countdown runs, or it waits for the microphone.
  bool Starting() const { return fCounterTag == 1 || FRecorder->WaitingForSound(); }
  TMicrophoneRecorder& Recorder() { return *FRecorder; }

  // The meter: its own capture of the default microphone while no take runs.
  bool OpenMicMonitor();
  void CloseMicMonitor();
  void RestartMicMonitor();
  TAudioCapture* MeterCapture() { return FMeter.get(); }
  void SetMeterBar(int32_t Value);
  // The microphone's mute and volume: the mixer's state into the controls.
  void MixerChanged(bool Mute, uint16_t Volume);
  void MixerLost();
  void ButtonMuteClick();
  void UpdateMuteButton();

  // The countdown over the player.
  void StartCounter();
  void StopCounter();
  void PaintCounter(TBitmap32& Target);
  // The counter picture for the frame shown: alpha 255, the mask's blue byte where it is lower (a mask
  // of the picture's size only), then the colour at (48, 48) at alpha 153.
  static void PrepareCounterFrame(TBitmap32& Counter, const TBitmap32* Mask);
  const TBitmap32* CounterBitmap() const { return FBmpCounter.get(); }
  // The picture's folder (the program's "Resources/" by default).
  static inline QString ResourcesFolder;

  std::atomic<int32_t> FWavePauseFlag{0};
  int64_t fOldTimePosition = 0;
  QString FDefaultFileName = QStringLiteral("Запись");
  QString FRecordFileName;
  bool fPrjPlayed = false;
  uint32_t fSTime = 0;
  int32_t fCounterTag = 0;
  bool fCheckBoxPlayChecked = true;
  int32_t fButtonStartRecordTag = 0;
  int32_t fButtonSaveTag = 0;
  int32_t fCheckBoxPlayTag = 0;
  int32_t fButtonMuteTag = 0;
  int32_t fTrackBarMicVolumeTag = 0;
  // The last take ended because its device went away.
  bool fDeviceLost = false;

  QWidget* PanelFrameAudioRecord = nullptr;
  QWidget* PanelHintAudioRecordShort = nullptr;
  QLabel* LabelHintSounds = nullptr;
  QPushButton* ButtonCloseHintSounds = nullptr;
  QWidget* PanelRecordMain = nullptr;
  QLabel* LabelTime = nullptr;
  QPushButton* ButtonStartRecord = nullptr;
  QPushButton* ButtonStopRecord = nullptr;
  QPushButton* ButtonPauseRecord = nullptr;
  QPushButton* ButtonPlayRecord = nullptr;
  QPushButton* ButtonRestartRecord = nullptr;
  QPushButton* ButtonMute = nullptr;
  QProgressBar* PBMicVolume = nullptr;
  QSlider* TrackBarMicVolume = nullptr;
  QLabel* LabelCodecInfo = nullptr;
  QLabel* ImageViewCheckParam = nullptr;
  QCheckBox* CheckBoxPlay = nullptr;
  QWidget* PanelBlockParams = nullptr;
  QComboBox* ComboBoxCodec = nullptr;
  QComboBox* ComboBoxMode = nullptr;
  QComboBox* ComboBoxSample = nullptr;
  QComboBox* ComboBoxBitrate = nullptr;
  QLabel* LabelPath = nullptr;
  QLineEdit* EditPath = nullptr;
  QPushButton* ButtonSelectPath = nullptr;
  QWidget* PanelAddProject = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonDelRec = nullptr;
  TTimer* TimerForBassPlayer = nullptr;
  TTimer* TimerAnimation = nullptr;
  TTimer* TimerCounterEnd = nullptr;
  TTimer* TimerBreakRecord = nullptr;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildControls();
  void StartEncoder();
  void MarkLane();
  void TimerAnimationTimer();
  void TimerCounterEndTimer();
  void TimerBreakRecordTimer();
  // The microphone's first sound came: a take waiting for it starts.
  void MicrophoneHeard();
  // A take whose microphone sent nothing, or only silence, is dropped and the user told Why.
  void RefuseSilentTake(const QString& Why);
  void CounterStep();
  void Progress(int64_t Duration);
  void Finished(bool Ok, const QString& Error);
  void SelectPath();
  void TrackBarMicVolumeChange();
  bool ProjectHasClips() const;

  IAudioRecordHost* FHost;
  std::unique_ptr<TMicrophoneRecorder> FRecorder;
  // The meter's capture and its pause flag (never set: the meter moves while a take is paused).
  std::atomic<int32_t> FMeterPause{0};
  std::unique_ptr<TAudioCapture> FMeter;
  std::unique_ptr<TLevelThread> FLevelThread;
  std::unique_ptr<TMicMixer> FMixer;
  // The take's end as the recorder told it: false with an error when the encoder failed.
  bool FTakeOk = true;
  QString FTakeError;
  // The countdown: the picture's frames read one at a time, its mask and the frame shown.
  std::unique_ptr<class QImageReader> FGif;
  std::unique_ptr<class QTimer> FGifTimer;
  std::unique_ptr<TBitmap32> FBmpCounter;
  std::unique_ptr<TBitmap32> FBmpMask;
  int64_t FStartTick = 0;
};
