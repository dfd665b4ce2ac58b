// TPlayerFrm ("Просмотр видео"): the program's player window, a modal window that plays one video
// file: play and pause, stop, a position bar with seeking, a time label, saving the current frame as
// a picture, a full-screen mode with a control bar that slides in when the mouse moves, an end panel
// ("Повторить", "Открыть папку", "Закрыть плеер"), and the buttons "Добавить в проект" and "Закрыть".
// Callers create it over their window, set NameFile (and Host, for the deinterlacing setting and
// adding the file to the project), hide BitBtnAddPrj when the file is only to be shown, and exec() it.
//
// The player raises its events on the user-interface thread; every handler runs there.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;
class IProjectHost;
class TFFPlayer;
class TObject;
class TPosbar;
class TRenderTargetWidget;
enum TPlayState : uint8_t;
enum TMovingState : uint8_t;

class TPlayerFrm : public QDialog {
  Q_OBJECT
public:
  explicit TPlayerFrm(QWidget* Owner = nullptr);
  ~TPlayerFrm() override;

  // The file to play, and the main window (none: no deinterlacing, nothing to add to).
  QString NameFile;
  IProjectHost* Host = nullptr;

  // ---- Controls (the video surface Panel1 is Screen) ----
  TRenderTargetWidget* Screen = nullptr;
  QLabel* PanelHint = nullptr;
  QWidget* PlayerBottomPanel = nullptr;
  QLabel* TimeLabel = nullptr;
  TPosbar* ProgressBar = nullptr;
  QToolButton* FullScreenButton = nullptr;
  QToolButton* CameraButton = nullptr;
  QToolButton* StopButton = nullptr;
  QToolButton* PlayButton = nullptr;  // checked: "Down" (playing)
  QToolButton* SoundButton = nullptr;
  TPosbar* VolumeBar = nullptr;
  QWidget* sPanel2 = nullptr;  // the end panel
  QWidget* sPanel3 = nullptr;
  QPushButton* Refresh = nullptr;
  QPushButton* Open = nullptr;
  QPushButton* CloseBtn = nullptr;
  QWidget* sPanel4 = nullptr;
  QPushButton* BitBtnAddPrj = nullptr;
  QPushButton* ButtonClose = nullptr;
  QFileDialog* SavePictureDialog1 = nullptr;
  QTimer* Timer1 = nullptr;  // hides PanelHint
  QTimer* Timer2 = nullptr;  // slides the control bar in
  QTimer* Timer3 = nullptr;  // slides it out
  QTimer* TimerSeekPosition = nullptr;
  QTimer* TimerPosition = nullptr;

  // The player; null once the window closed.
  TFFPlayer* Player() const { return FFPlayer.get(); }
  int64_t Duration() const { return FDuration; }
  bool FullScreenWanted() const { return chkFullScreen; }
  // The seek the bar asked for, ms.
  int64_t SeekPosition() const { return FSeekPosition; }

  // ---- Handlers ----
  void PlayButtonClick();
  void StopButtonClick();
  void CameraButtonClick();
  void FullScreenButtonClick();
  void SoundButtonMouseDown();
  void VolumeBarChangePosEnd(int64_t NewPosition);
  void ProgressBarMouseDown();
  void ProgressBarChangePosBegin(int64_t NewPosition);
  void ProgressBarChangePosMoving(int64_t NewPosition);
  void ProgressBarChangePosEnd(int64_t NewPosition);
  void RefreshClick();
  void OpenClick();
  void CloseBtnClick();
  void ButtonCloseClick();
  void BitBtnAddPrjClick();
  void Panel1DblClick();
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  // The mouse watch of the full-screen mode, run by the mouse moves over the video.
  void Timer4Timer();
  void TimerSeekPositionTimer();
  void TimerPositionTimer();
  void FFPlayerFileOpen(int64_t ADuration, int32_t& AScreenWidth, int32_t& AScreenHeight);
  void FFPlayerPosition(int64_t APTS);
  void FFPlayerState(TPlayState AState);

  // "Кадр %s из %s" for a position (ms) and a file: its extension replaced by "." + Ext.
  static QString ProposedFrameName(int64_t PositionMs, const QString& FileName, const QString& Ext);
  // Writes Frame as a BMP for a ".bmp" name (any case), else as a JPEG.
  static bool SaveFrame(const QImage& Frame, const QString& FileName);

protected:
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void FormShow();
  void FormClose();
  // Opens NameFile on the video surface; False with the message and the bar and play disabled.
  bool OpenNameFile(bool Paused);
  void ShowTime(int64_t Seconds);
  void SetPlayDown(bool Down);
  bool PlayerPaused() const;
  // Applies chkFullScreen.
  void FullScreen();
  void MaxOrNormalForm(bool AMax);
  void PlaceEndPanel();
  int32_t BarHiddenTop() const;

  std::unique_ptr<TFFPlayer> FFPlayer;
  QVBoxLayout* FRoot = nullptr;
  int64_t FDuration = 0;
  QWidget* FScreenControl = nullptr;
  bool chkFullScreen = false;
  bool FInFullScreen = false;
  bool FClose = false;
  int64_t FSeekPosition = 0;
  bool FPausePlayer = false;
  bool FShown = false;
  QRect FNormalGeometry;
  QPoint FMousePos;
};

// The player window while one is open.
extern TPlayerFrm* PlayerFrm;
