// The modal waiting window: the caller hands it its work and shows it; the window starts the work
// once, 100 ms after its first activation, shows a progress bar and offers Cancel.
//
// Two forms of work:
// - OnProgressEvent runs on the UI thread inside the modal loop. It sets ProgressBar, calls
//   ProcessMessages() after each step (input goes through, so Cancel answers; the modal state
//   shields the other windows), reads Stop and ends by setting the modal result (mrOk). ShowModal
//   returns only after it has returned, with the last modal result set.
// - OnProgressWork runs on a thread the window owns and talks to the window through the
//   TProgressWork it gets; its return ends the window with mrOk, or mrCancel after Stop; an exception
//   ends it with mrAbort and is raised again from ShowModal. Destruction stops and joins the thread.
// Cancel, Escape or a close request set Stop and disable Cancel; while work runs the window stays
// open until the work returns.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include "platform/base/Object.h"
#include "platform/widgets/Forms.h"

class QGroupBox;
class QProgressBar;
class QPushButton;
class QTimer;
class TFormProgressEvent;

// The worker's side of the window; every call returns at once.
class TProgressWork {
public:
  explicit TProgressWork(TFormProgressEvent& Form) : FForm(Form) {}
  // Posts the bar's position Round(Done / Total x maximum); at most one update waits, the last wins.
  void SetProgress(int64_t Done, int64_t Total);
  // The user asked to stop (or the window is being destroyed).
  bool Stopped() const;
  // Runs Fn on the UI thread later (never waits for it); dropped when the window is gone.
  void Post(std::function<void()> Fn);

private:
  TFormProgressEvent& FForm;
};

class TFormProgressEvent : public QDialog, public TObject {
  Q_OBJECT
public:
  explicit TFormProgressEvent(QWidget* Owner = nullptr);
  ~TFormProgressEvent() override;
  QString ClassName() const override { return QStringLiteral("TFormProgressEvent"); }

  // Centres the window on its owner, shows it modally and returns the modal result.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  // Ends the window with Value, or, while work runs, when the work returns. mrNone does nothing.
  void SetModalResult(TModalResult Value);
  // Lets pending events through, user input included.
  void ProcessMessages();

  QGroupBox* GroupBox = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QTimer* TimerEvent = nullptr;

  std::atomic<bool> Stop{false};
  void* Data = nullptr;
  int32_t DataInt = -1;
  QString DataStr;
  TNotifyEvent OnProgressEvent;
  std::function<void(TProgressWork& Work)> OnProgressWork;

  void ButtonCancelClick();
  void TimerEventTimer();

protected:
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;

private:
  friend class TProgressWork;
  void Activated();
  void RequestStop();
  void WorkFinished();
  void JoinWorker();

  bool FFirstActivate = false;
  bool FRunning = false;  // a routine or the worker is running
  TModalResult FModalResult = mrNone;
  std::thread FWorker;
  std::exception_ptr FWorkError;  // written by the worker before it posts its end
  std::atomic<int64_t> FProgressDone{0};
  std::atomic<int64_t> FProgressTotal{0};
  std::atomic<bool> FProgressPending{false};
};
