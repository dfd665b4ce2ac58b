/*
 * Runs a long job behind a modal progress window and closes the window when the job ends.
 * ShowModal resets the state, the first activation starts a short timer, and the timer starts the
 * job: OnProgressWork on a worker thread if it is set, otherwise OnProgressEvent on the window's
 * own thread. A worker reaches the widgets only through calls posted to the main thread, the last
 * of which is WorkFinished. Cancelling merely raises Stop, which the job has to poll.
 */
#include "controls/DlgProgressEvent.h"
#include "platform/base/MainThread.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

void TProgressWork::SetProgress(int64_t Done, int64_t Total) {
  FForm.FProgressDone.store(Done);
  FForm.FProgressTotal.store(Total);
  // While an update is waiting, later calls only replace the stored numbers, so a thousand quick
  // calls do not queue a thousand updates.
  if (FForm.FProgressPending.exchange(true)) return;
  TFormProgressEvent* form = &FForm;
  PostToMainThread(
      form,
      [form] {
        // Lowered before the numbers are read: a call arriving after this posts a new update. The
        // other way round, the last progress could be lost.
        form->FProgressPending.store(false);
        const int64_t done = form->FProgressDone.load();
        const int64_t total = form->FProgressTotal.load();
        if (total <= 0) return;
        const double part = std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
        form->ProgressBar->setValue(static_cast<int>(std::nearbyint(part * form->ProgressBar->maximum())));
      });
}

bool TProgressWork::Stopped() const { return FForm.Stop.load(); }

void TProgressWork::Post(std::function<void()> Fn) {
  PostToMainThread(&FForm, std::move(Fn));
}

TFormProgressEvent::TFormProgressEvent(QWidget* Owner) : QDialog(Owner) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Загрузка..."));
  setFixedSize(400, 118);
  GroupBox = new QGroupBox(QStringLiteral("Пожалуйста, подождите..."), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  GroupBox->setGeometry(8, 4, 384, 64);
  ProgressBar = new QProgressBar(GroupBox);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setProperty("skinSection", QStringLiteral("GAUGE"));
  ProgressBar->setGeometry(12, 26, 360, 20);
  ProgressBar->setRange(0, 100);
  ProgressBar->setTextVisible(false);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(160, 80, 80, 28);
  ButtonCancel->setDefault(true);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  TimerEvent = new QTimer(this);
  TimerEvent->setInterval(100);
  // The job starts once per activation, after a pause in which the window can be painted; a job on
  // this thread would hold that up.
  TimerEvent->setSingleShot(true);
  connect(TimerEvent, &QTimer::timeout, this, [this] { TimerEventTimer(); });
}

TFormProgressEvent::~TFormProgressEvent() {
  // Raised before the wait, so that a job polling Stop can end early. One that ignores it keeps
  // the destructor waiting until it is done.
  Stop.store(true);
  JoinWorker();
}

void TFormProgressEvent::JoinWorker() {
  if (FWorker.joinable()) FWorker.join();
}

TModalResult TFormProgressEvent::ShowModal() {
  Stop.store(false);
  FFirstActivate = true;
  FModalResult = mrNone;
  FWorkError = nullptr;
  ProgressBar->setValue(0);
  ButtonCancel->setEnabled(true);
  if (QWidget* owner = parentWidget()) {
    const QRect o = owner->window()->frameGeometry();
    move(o.center() - QPoint(width() / 2, height() / 2));
  }
  const int result = exec();
  FModalResult = result;
  if (FWorkError) {
    std::exception_ptr error = FWorkError;
    // Cleared before the throw, so the window holds no stale error. The caller gets the worker's
    // exception on its own thread.
    FWorkError = nullptr;
    std::rethrow_exception(error);
  }
  return FModalResult;
}

void TFormProgressEvent::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  // While a job runs the result is only remembered; the window closes when the job ends.
  if (Value != mrNone && !FRunning && isVisible()) done(Value);
}

// For a job on the window's thread, which has to call this for a click on Cancel to be noticed.
void TFormProgressEvent::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TFormProgressEvent::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The window system may not report the activation of a window that is active already.
  QTimer::singleShot(0, this, [this] {
    if (isActiveWindow()) Activated();
  });
}

void TFormProgressEvent::changeEvent(QEvent* Event) {
  QDialog::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) Activated();
}

void TFormProgressEvent::Activated() {
  // Both showEvent and changeEvent lead here; the flag lets the first one through and drops the
  // rest until the next ShowModal.
  if (!FFirstActivate || !isVisible()) return;
  FFirstActivate = false;
  TimerEvent->start();
}

void TFormProgressEvent::TimerEventTimer() {
  TimerEvent->stop();
  if (FRunning) return;
  if (OnProgressWork) {
    FRunning = true;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier worker is
    // joined first.
    JoinWorker();
    FWorker = std::thread([this] {
      TProgressWork work(*this);
      try {
        OnProgressWork(work);
      } catch (...) {
        // An exception leaving the thread's function would end the program; it is kept for
        // ShowModal to throw again.
        FWorkError = std::current_exception();
      }
      PostToMainThread(this, [this] { WorkFinished(); });
    });
    return;
  }
  if (!OnProgressEvent) return;
  FRunning = true;
  try {
    OnProgressEvent(this);
  } catch (...) {
    // Reset before the exception goes on, otherwise the window would still count as busy and
    // refuse to close.
    FRunning = false;
    throw;
  }
  FRunning = false;
  // A job that leaves no result keeps the window open.
  if (FModalResult != mrNone) done(FModalResult);
}

void TFormProgressEvent::WorkFinished() {
  JoinWorker();
  FRunning = false;
  // An error comes first, then a stop, which gives mrCancel even if the job ran to its end.
  // Otherwise a result set meanwhile is kept, and mrOk stands in for none.
  if (FWorkError)
    FModalResult = mrAbort;
  else if (FModalResult == mrNone || Stop.load())
    FModalResult = Stop.load() ? mrCancel : mrOk;
  if (isVisible()) done(FModalResult);
}

void TFormProgressEvent::RequestStop() {
  Stop.store(true);
  ButtonCancel->setEnabled(false);
}

void TFormProgressEvent::ButtonCancelClick() {
  RequestStop();
  SetModalResult(mrCancel);
}

// Escape arrives here and is treated as a click on Cancel, so it cannot close the window over a
// running job.
void TFormProgressEvent::reject() { ButtonCancelClick(); }

void TFormProgressEvent::closeEvent(QCloseEvent* Event) {
  RequestStop();
  // The window stays open until the job has seen Stop and returned; the result is noted for then.
  if (FRunning) {
    FModalResult = mrCancel;
    Event->ignore();
    return;
  }
  QDialog::closeEvent(Event);
}
