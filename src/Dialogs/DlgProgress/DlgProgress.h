// The progress window of long loads: a bar with an optional stop button. Loaders keep one shared
// window in ProgressForm; a loader that finds it empty creates it and frees it when done, one that
// finds it there extends its bar (TLoadProgress does both).
//
// While it is shown the window is application-modal and the loader lets every pending event
// through after each step, so the stop button answers while no other window takes input.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>

#include "platform/base/Object.h"

class QGroupBox;
class QProgressBar;
class QPushButton;

class TProgressForm : public QDialog, public TObject {
  Q_OBJECT
public:
  explicit TProgressForm(QWidget* Owner = nullptr);
  ~TProgressForm() override;
  QString ClassName() const override { return QStringLiteral("TProgressForm"); }

  QPushButton* CancelBtn = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QProgressBar* ProgressBar = nullptr;
  // True once the user asked to stop; the loader polls it.
  bool Stop = false;
  // The window disabled while this one is shown (not owned).
  QWidget* ParentForm = nullptr;

  // Stop := false; keeps a given parent (nullptr keeps the old one); the stop button is enabled and
  // visible exactly with ShowStopButton; client height 120 with the button, 90 without; bar at 0.
  void SetSettingsDlg(QWidget* AParentForm, bool ShowStopButton);
  void FormActivate();
  void FormHide();
  void CancelBtnClick();
  // With the stop button enabled a close request stops instead and is refused.
  bool FormCloseQuery();

signals:
  // The user asked to stop (the button, or a close request while it was enabled).
  void StopRequested();

protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;
};

// The shared window of the loaders, or nullptr.
extern TProgressForm* ProgressForm;

// One loader's use of the shared progress window over Count steps. Without an owner there is no
// window and Step only reports false. The window is made without a Qt parent, centred on Owner,
// which it disables while it is shown.
class TLoadProgress {
public:
  TLoadProgress(QWidget* Owner, int32_t Count, bool ShowStopButton);
  // Frees the window when this loader created it.
  ~TLoadProgress();
  TLoadProgress(const TLoadProgress&) = delete;
  TLoadProgress& operator=(const TLoadProgress&) = delete;

  // Moves the bar to the start + i, lets pending events through and answers whether the user asked
  // to stop.
  bool Step(int32_t i);
  // Step for loops of many short steps: the bar moves and the events pass only when PaceMs have
  // gone by since the last time they did, and at the first and the last step; between those it
  // answers whether the stop button was pressed before. The button thus answers within PaceMs plus
  // one step.
  bool PacedStep(int32_t i, int32_t PaceMs = 10);
  // Whether the last PacedStep let the events pass.
  bool Pumped() const { return FPumpedNow; }
  bool Active() const { return FForm != nullptr; }

private:
  QPointer<TProgressForm> FForm;
  bool FCreated = false;
  int32_t FStart = 0;
  int32_t FLast = 0;  // the last step (Count - 1)
  bool FPumped = false, FPumpedNow = false;
  std::chrono::steady_clock::time_point FPumpedAt;
};
