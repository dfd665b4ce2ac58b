// The trim window: the part of one file that a video clip or a music or voice track uses, set frame
// by frame over a preview (the clip turned and cropped as the project shows it) and, for sound, over
// the file's waveform. A bar with two cut handles, the cut as an editable text, buttons that step
// one frame, set a cut to the current picture or move it one step at a time, a sound switch and a
// one-time hint. Everything is in microseconds; the window changes nothing itself and hands the
// new cut back to its caller.
//
// Every handler runs on the user-interface thread; only the waveform is extracted by a worker of
// its own. Waiting for a seek pumps the pending non-input events; the busy tags of the step buttons,
// the seek timer and the bar keep those waits from nesting.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "engine/project/StoryboardThumbnails.h"
#include "controls/PosBar.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TImageButton;
class TMyFFPlayer;
class TPaintBoxWaveData;
class TRenderTargetWidget;
class TTimer;
class TPanel;

class TFormCutVideo : public QDialog {
  Q_OBJECT
public:
  explicit TFormCutVideo(QWidget* Owner = nullptr);
  ~TFormCutVideo() override;

  // Shows the window modally over the file and answers the modal result (1 accepted). With an
  // accepted, changed cut, CutBegin and CutEnd take the bar's values each when it differs from them
  // by 40 µs or more. MaxDuration ≤ 0: the file's own length; FrameDuration 0: the file's frame.
  int32_t ShowModalEx(const QString& Title, const QString& FileName, const TCropInfo& CropInfo,
                      int32_t AngleRotate, int64_t& CutBegin, int64_t& CutEnd, int64_t MaxDuration, bool Mute,
                      double FrameDuration);
  // What ShowModalEx does before the window shows, and after it closed accepted.
  void Prepare(const QString& Title, const QString& FileName, const TCropInfo& CropInfo, int32_t AngleRotate,
               int64_t CutBegin, int64_t CutEnd, int64_t MaxDuration, bool Mute, double FrameDuration);
  void WriteBack(int64_t& CutBegin, int64_t& CutEnd) const;

  // Audio mode: a still picture in place of the video, the waveform behind the bar.
  bool IsAudio() const { return FIsAudio; }
  void SetIsAudio(bool Value);

  // ---- Controls ----
  QStackedWidget* PreviewStack = nullptr;
  TRenderTargetWidget* PanelPreview = nullptr;
  QLabel* ImagePreview = nullptr;
  TPanel* PanelCutHint = nullptr;
  QLabel* LabelCutHint = nullptr;
  QPushButton* ButtonCloseCutHint = nullptr;
  QLabel* LabelTime = nullptr;
  QLabel* LabelDuration = nullptr;
  TPaintBoxWaveData* PaintBoxWaveData = nullptr;
  TPosbar* ProgressBar = nullptr;
  QPushButton* CutBeginButton = nullptr;
  QPushButton* CutEndButton = nullptr;
  TImageButton* ButtonUpLeft = nullptr;
  TImageButton* ButtonDownLeft = nullptr;
  TImageButton* ButtonUpRight = nullptr;
  TImageButton* ButtonDownRight = nullptr;
  QLabel* sLabelFX1 = nullptr;
  QLineEdit* CutEdit = nullptr;
  TImageButton* SoundButton = nullptr;
  TImageButton* ButtonBackStep = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonNextStep = nullptr;
  QLabel* LabelCutDuration = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonClose = nullptr;
  TTimer* ProgressTimer = nullptr;
  TTimer* SeekTimer = nullptr;
  TTimer* TimerAutoPlay = nullptr;
  TTimer* TimerUpDown = nullptr;
  TTimer* TimerRepaint = nullptr;

  // ---- State ----
  bool CutModified = false;
  int64_t FSeekTime = 0;
  int32_t PlayerTag = 0;
  int32_t FMagneticState = 0;
  int64_t FOldPosition = 0;
  bool FCutFlag = false;
  bool FClose = false;
  std::unique_ptr<TMyFFPlayer> Player;
  double FFrameDuration = 0;
  QString FFileName;

  // The hint's registry value under the program's settings key.
  static constexpr const char* HintValue = "PnlDlgCutVideoHint";

  // ---- Handlers (public so that tests drive them) ----
  void LoadFile(const QString& FileName, int64_t CutBegin, int64_t CutEnd, int64_t MaxDuration);
  void UpdateCutTexts();
  void CutEditChange();
  void CutBeginButtonClick();
  void CutEndButtonClick();
  // Press and release of an arrow button (tag 1 .. 4).
  void ArrowMouseDown(TImageButton* Button);
  void ArrowMouseUp();
  // One step of the arrow whose tag TimerUpDown holds.
  void UpDownStep();
  void TimerUpDownTimer();
  void ProgressBarChangePosBegin(TMovingState MovingState);
  void ProgressBarChangePosMoving(TMovingState MovingState);
  void ProgressBarChangePosEnd(TMovingState MovingState);
  void ProgressTimerTimer();
  void SeekTimerTimer();
  void TimerAutoPlayTimer();
  void TimerRepaintTimer();
  void ButtonPlayClick();
  void ButtonNextStepClick();
  void ButtonBackStepClick();
  void SoundButtonClick();
  void ButtonCloseCutHintClick();
  void PlayerPosition(int64_t Position);
  void PlayerState(int32_t State);
  // The bar's Max (µs).
  int64_t MaxTime() const;
  void done(int Result) override;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  // The closing steps: playback paused, the timers and the waveform worker stopped.
  void Closing();
  // The seek timer started afresh for Position.
  void RestartSeek(int64_t Position);
  // Seeks and waits, muted, then restores the mute from the sound button.
  void SeekWaitMuted(int64_t Position);
  // The player back at FOldPosition after a cut position was shown.
  void ReturnToOldPosition();
  void RefitPicture();
  void ApplyMuteFromButton();
  QString CutDurationText() const;
  void HideCaret();
  bool FIsAudio = false;
  bool FUpdatingTexts = false;
  bool FPrevStepRunning = false;
  int64_t FMinCutSize = 0;
};
