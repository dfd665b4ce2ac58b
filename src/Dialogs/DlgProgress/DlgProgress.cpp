#include "Dialogs/DlgProgress/DlgProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TProgressForm* ProgressForm = nullptr;

TProgressForm::TProgressForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("ProgressForm"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Загрузка..."));
  QFont F(QStringLiteral("Tahoma"));
  F.setPixelSize(13);
  setFont(F);
  setFixedSize(400, 118);
  GroupBox1 = new QGroupBox(QStringLiteral("Пожалуйста, подождите..."), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(12, 12, 400 - 24, 57);
  ProgressBar = new QProgressBar(GroupBox1);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setProperty("skinSection", QStringLiteral("GAUGE"));
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 100);
  auto* L = new QVBoxLayout(GroupBox1);
  L->setContentsMargins(12, 7, 12, 12);
  L->addWidget(ProgressBar);
  CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setDefault(true);
  CancelBtn->setEnabled(false);
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  SetSettingsDlg(nullptr, false);
}

TProgressForm::~TProgressForm() {
  if (ProgressForm == this) ProgressForm = nullptr;
}

void TProgressForm::SetSettingsDlg(QWidget* AParentForm, bool ShowStopButton) {
  Stop = false;
  if (AParentForm) ParentForm = AParentForm;
  CancelBtn->setEnabled(ShowStopButton);
  CancelBtn->setVisible(ShowStopButton);
  const int H = ShowStopButton ? 120 : 90;
  setFixedSize(400, H);
  // The button keeps its place against the right and bottom edges.
  CancelBtn->setGeometry(400 - 16 - 113, H - 10 - 33, 113, 33);
  ProgressBar->setValue(ProgressBar->minimum());
}

// A parent form that is also this window's Qt parent is left alone: disabling it would disable this
// window with it (the application-modal state keeps its input away meanwhile).
void TProgressForm::FormActivate() {
  if (ParentForm && !ParentForm->isAncestorOf(this)) ParentForm->setEnabled(false);
  Stop = false;
}

void TProgressForm::FormHide() {
  if (ParentForm) ParentForm->setEnabled(true);
}

void TProgressForm::CancelBtnClick() {
  CancelBtn->setEnabled(false);
  Stop = true;
  emit StopRequested();
}

bool TProgressForm::FormCloseQuery() {
  if (!CancelBtn->isEnabled()) return true;
  CancelBtnClick();
  return false;
}

// The activation is taken when the window is shown: a later return of the focus (from another
// program) must not clear a stop the user asked for meanwhile.
void TProgressForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormActivate();
}

void TProgressForm::hideEvent(QHideEvent* Event) {
  QDialog::hideEvent(Event);
  FormHide();
}

void TProgressForm::closeEvent(QCloseEvent* Event) {
  if (FormCloseQuery())
    QDialog::closeEvent(Event);
  else
    Event->ignore();
}

// Escape asks to close as the window's close button does.
void TProgressForm::reject() {
  if (FormCloseQuery()) QDialog::reject();
}

TLoadProgress::TLoadProgress(QWidget* Owner, int32_t Count, bool ShowStopButton) {
  const int32_t Steps = std::max(0, Count - 1);
  FLast = Steps;
  if (!ProgressForm) {
    if (!Owner) return;
    ProgressForm = new TProgressForm(nullptr);
    FCreated = true;
    const QRect O = Owner->window()->frameGeometry();
    ProgressForm->move(O.center() - QPoint(ProgressForm->width() / 2, ProgressForm->height() / 2));
    ProgressForm->SetSettingsDlg(Owner, ShowStopButton);
    ProgressForm->ProgressBar->setRange(0, Steps);
  } else {
    FStart = ProgressForm->ProgressBar->value();
    ProgressForm->ProgressBar->setMaximum(ProgressForm->ProgressBar->maximum() + Steps);
  }
  FForm = ProgressForm;
  FForm->setWindowModality(Qt::ApplicationModal);
  if (!FForm->isVisible()) FForm->show();
  FForm->repaint();
}

TLoadProgress::~TLoadProgress() {
  if (!FCreated || !FForm) return;
  if (ProgressForm == FForm) ProgressForm = nullptr;
  FForm->hide();
  delete FForm.data();
}

bool TLoadProgress::Step(int32_t i) {
  if (!FForm) return false;
  FForm->ProgressBar->setValue(FStart + i);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // The window may have been freed by an event meanwhile.
  return FForm && FForm->Stop;
}

bool TLoadProgress::PacedStep(int32_t i, int32_t PaceMs) {
  FPumpedNow = false;
  if (!FForm) return false;
  const auto Now = std::chrono::steady_clock::now();
  if (FPumped && i != FLast && Now - FPumpedAt < std::chrono::milliseconds(PaceMs)) return FForm->Stop;
  FPumped = FPumpedNow = true;
  const bool Stop = Step(i);
  FPumpedAt = std::chrono::steady_clock::now();
  return Stop;
}
