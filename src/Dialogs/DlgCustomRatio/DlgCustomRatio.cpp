/*
 * Takes a width and a height in two spin edits and lets the dialog close only on a pair whose
 * shape CorrectShape accepts. Each value change restarts a single-shot timer, and its timeout
 * writes the reduced ratio to the label; showing the dialog writes it at once. Saving tests
 * clamped copies of both values: an allowed shape accepts the dialog, while a corrected one goes
 * back into the edits and waits for another press.
 */
#include "Dialogs/DlgCustomRatio/DlgCustomRatio.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/project/SplicerClass.h"
#include "controls/DialogButtons.h"
#include "foundation/MessageDialog.h"
#include "platform/base/MathUtils.h"

TRatioSpinEdit::TRatioSpinEdit(QWidget* Parent) : QSpinBox(Parent) {
  // The widget takes 0 so that a value typed below the minimum stays what it is until it is left.
  setRange(0, Maximum);
  setSingleStep(1);
  lineEdit()->setMaxLength(4);
}

// A step up from 0 lands on the minimum whatever its size: stepBy(10) gives 1 from 0, but 11 from
// 1. Steps down stop at 1, steps up at 3840.
void TRatioSpinEdit::stepBy(int Steps) {
  int V = value();
  if (Steps > 0)
    V = V < Minimum ? Minimum : V + Steps;
  else
    V = std::max(V + Steps, Minimum);
  setValue(std::min(V, Maximum));
}

void TRatioSpinEdit::RaiseToMinimum() {
  if (value() < Minimum) setValue(Minimum);
}

void TRatioSpinEdit::focusOutEvent(QFocusEvent* Event) {
  // Raised before the base class handles the loss of focus, so that a listener of editingFinished
  // reads the raised value.
  RaiseToMinimum();
  QSpinBox::focusOutEvent(Event);
}

void TRatioSpinEdit::mousePressEvent(QMouseEvent* Event) {
  QSpinBox::mousePressEvent(Event);
  // The base class must step first on an arrow press: up from 0 then ends on 1. Raised beforehand,
  // the same press would end on 2.
  RaiseToMinimum();
}

TFormCustomRatio::TFormCustomRatio(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormCustomRatio"));
  setWindowTitle(QStringLiteral("Соотношение сторон видео"));
  auto* Group = new QGroupBox(QStringLiteral("Выбор пропорций:"), this);
  auto* Grid = new QGridLayout(Group);
  sDecimalSpinEditWidth = new TRatioSpinEdit(Group);
  sDecimalSpinEditWidth->setObjectName(QStringLiteral("sDecimalSpinEditWidth"));
  sDecimalSpinEditWidth->setValue(800);
  sDecimalSpinEditHeight = new TRatioSpinEdit(Group);
  sDecimalSpinEditHeight->setObjectName(QStringLiteral("sDecimalSpinEditHeight"));
  sDecimalSpinEditHeight->setValue(640);
  Grid->addWidget(new QLabel(QStringLiteral("Ширина"), Group), 0, 0);
  Grid->addWidget(sDecimalSpinEditWidth, 0, 1);
  Grid->addWidget(new QLabel(QStringLiteral("Высота"), Group), 1, 0);
  Grid->addWidget(sDecimalSpinEditHeight, 1, 1);
  Grid->addWidget(new QLabel(QStringLiteral("Пропорции видео:"), Group), 2, 0);
  LabelRatio = new QLabel(QStringLiteral("X:Y"), Group);
  LabelRatio->setObjectName(QStringLiteral("LabelRatio"));
  Grid->addWidget(LabelRatio, 2, 1);
  QHBoxLayout* Buttons =
      DialogOkCancelRow(this, QStringLiteral("Применить"), ButtonSave, ButtonCancel, /*AcceptOnOk=*/false);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Group);
  Layout->addLayout(Buttons);
  TimerCalc = new QTimer(this);
  TimerCalc->setSingleShot(true);
  TimerCalc->setInterval(500);
  connect(TimerCalc, &QTimer::timeout, this, &TFormCustomRatio::TimerCalcTimer);
  // Connected after the initial setValue calls, so building the dialog starts no timer. Starting a
  // running QTimer begins its 500 ms anew, so quick typing gives one label update.
  for (QSpinBox* E : {static_cast<QSpinBox*>(sDecimalSpinEditWidth), static_cast<QSpinBox*>(sDecimalSpinEditHeight)})
    connect(E, &QSpinBox::valueChanged, TimerCalc, [this] { TimerCalc->start(); });
  connect(ButtonSave, &QPushButton::clicked, this, &TFormCustomRatio::ButtonSaveClick);
}

// For 800 and 640 the divisor is 160, which gives "5:4". The width is tested first, so 0 and 0
// read "?:0".
QString TFormCustomRatio::RatioText(int W, int H) {
  if (W < TRatioSpinEdit::Minimum) return QStringLiteral("?:") + QString::number(H);
  if (H < TRatioSpinEdit::Minimum) return QString::number(W) + QStringLiteral(":?");
  const int32_t G = GreatestCommonDivisor(W, H);
  if (G <= 0) return QString::number(W) + QLatin1Char(':') + QString::number(H);
  return QString::number(W / G) + QLatin1Char(':') + QString::number(H / G);
}

// H must not be 0, as it divides. Both limits are allowed: 50 x 500 passes. 50 x 3000 becomes 50 x
// 500, and 3000 x 200 becomes 2000 x 200.
bool TFormCustomRatio::CorrectShape(int& W, int& H) {
  const double R = double(W) / double(H);
  if (R >= 0.1 && R <= 10) return false;
  // The narrow side makes the wide one ten times its size, or, where that is too large, the wide
  // side makes the narrow one a tenth of its own.
  auto Fix = [](int& Narrow, int& Wide) {
    if (10 * Narrow < TRatioSpinEdit::Maximum) {
      Wide = 10 * Narrow;
      return;
    }
    Narrow = int(Round(Wide / 10.0));
    if (Narrow < 1) {
      Narrow = 1;
      Wide = 10;
    }
  };
  if (R < 0.1)
    Fix(W, H);
  else
    Fix(H, W);
  return true;
}

void TFormCustomRatio::ButtonSaveClick() {
  int W = std::clamp(sDecimalSpinEditWidth->value(), TRatioSpinEdit::Minimum, TRatioSpinEdit::Maximum);
  int H = std::clamp(sDecimalSpinEditHeight->value(), TRatioSpinEdit::Minimum, TRatioSpinEdit::Maximum);
  if (!CorrectShape(W, H)) {
    accept();
    return;
  }
  ShowMessageBox(QStringLiteral("Недопустимые пропорции. Значения будут изменены."), MB_ICONINFORMATION);
  // The corrected pair lies exactly on a limit, so the next press accepts it if nothing else
  // changes. The label follows through the timer.
  sDecimalSpinEditWidth->setValue(W);
  sDecimalSpinEditHeight->setValue(H);
}

void TFormCustomRatio::TimerCalcTimer() {
  // Drops a pending timeout when the call comes from showEvent.
  TimerCalc->stop();
  LabelRatio->setText(RatioText(sDecimalSpinEditWidth->value(), sDecimalSpinEditHeight->value()));
}

void TFormCustomRatio::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  TimerCalcTimer();
}
