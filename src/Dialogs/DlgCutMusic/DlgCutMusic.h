// The music trim dialog: the part of a music file to use, chosen on a bar with two cut markers over
// the whole file, in two time edits ("hh:mm:ss"), or by cutting at the playing position; with a
// play button and the file's and the cut's lengths. It works on the caller's record and plays
// through the caller's audio player. One frameless, non-modal window lives for the whole run
// (FormCutMusic, made hidden after the main window); leaving it cancels.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

#include "controls/PosBar.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TBassPlayer;
class TImageButton;
class TTimer;

namespace CutMusic {
// A music file and its cut (ms).
struct TSoundParams {
  QString FileName;
  int64_t Duration = 0;
  int64_t CutBegin = 0;
  int64_t CutEnd = 0;
};
}  // namespace CutMusic

class TFormCutMusic : public QDialog {
  Q_OBJECT
public:
  explicit TFormCutMusic(QWidget* Owner = nullptr);

  QLabel* LabelFileName = nullptr;
  TPosbar* ProgressBar = nullptr;
  TImageButton* ButtonPlay = nullptr;
  QLabel* LabelTime1 = nullptr;
  QLabel* LabelDuration = nullptr;
  QLabel* LabelTime2 = nullptr;
  QLabel* LabelCutTime = nullptr;
  QPushButton* ButtonClear = nullptr;
  TImageButton* ButtonCutLeft = nullptr;
  QLineEdit* EditBeginTime = nullptr;
  QLabel* LabelSeparator = nullptr;
  QLineEdit* EditEndTime = nullptr;
  TImageButton* ButtonCutRight = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;
  TTimer* TimerProgress = nullptr;

  // The working copy and the caller's record.
  CutMusic::TSoundParams FParams;
  CutMusic::TSoundParams* OriginalParams = nullptr;
  bool UpdatingComponents = false;

  // The lent player (not owned).
  TBassPlayer* BassPlayer() const { return FBassPlayer; }
  void SetBassPlayer(TBassPlayer* Value) { FBassPlayer = Value; }
  std::function<void(QObject* Sender)> OnChangeCut;

  // Takes the caller's record and opens its file; True when it opened. Without a player or with a
  // missing file the bar keeps its range.
  bool LoadParams(CutMusic::TSoundParams* Params);
  // The working copy's cut length in microseconds.
  int64_t GetTimeLength() const;

  // The milliseconds of an edit's text as shown (8 characters "hh:mm:ss", blanks included): a part
  // that is no whole number reads 0, minutes and seconds above 59 read 59; any other length 0.
  static int64_t TimeTextToMs(const QString& Text);
  // Milliseconds as a time of day, "hh:mm:ss".
  static QString MsToTimeText(int64_t Ms);

  void ButtonCancelClick();
  void ButtonSaveClick();
  void ButtonPlayClick();
  void ButtonClearClick();
  void ButtonCutLeftClick();
  void ButtonCutRightClick();
  void TimerProgressTimer();
  void ProgressBarChangePosBegin(TMovingState MovingState);
  void ProgressBarChangePosEnd(TMovingState MovingState);
  void EditBeginTimeChange();
  // The closing step: the lent player closed and OnChangeCut raised; the progress timer stops.
  void FormClose();

  void reject() override;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  void Refresh();
  // Hides the window after its closing step (once).
  void CloseWindow();
  TBassPlayer* FBassPlayer = nullptr;
  bool FClosing = false;
  // The window was active since it was shown (a later loss of activation cancels).
  bool FWasActive = false;
};

// The program's one trim window: made hidden after the main window, freed at the end.
extern TFormCutMusic* FormCutMusic;
