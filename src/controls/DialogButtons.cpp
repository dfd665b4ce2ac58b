/*
 * Builds groups of controls that several dialogs share, gives them object names and hands them
 * back through reference parameters or a struct. The widgets are children of the dialog or parent
 * passed in, or of the bar, so Qt deletes them along with it. The rows come back as layouts that
 * belong to nothing yet: the caller has to put them into its own layout.
 */
#include "controls/DialogButtons.h"

#include <QCheckBox>
#include <QFont>
#include <QDialog>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>

#include "controls/NumberEdits.h"

QHBoxLayout* DialogOkCancelRow(QDialog* Dialog, const QString& OkText, QPushButton*& Ok, QPushButton*& Cancel,
                               bool AcceptOnOk) {
  Ok = new QPushButton(OkText, Dialog);
  Ok->setObjectName(QStringLiteral("ButtonSave"));
  Ok->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("Отмена"), Dialog);
  Cancel->setObjectName(QStringLiteral("ButtonCancel"));
  // Without this connection a click on the button does nothing until the dialog connects a
  // handler.
  if (AcceptOnOk) QObject::connect(Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
  // reject is virtual, so a dialog that overrides it gets the call.
  QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  Row->addWidget(Ok);
  Row->addWidget(Cancel);
  return Row;
}

TDisplayTimeRow DisplayTimeRow(QDialog* Dialog, double MinValue, int MaxLength, const QString& ApplyAllText) {
  TDisplayTimeRow R;
  R.LabelDuration = new QLabel(QStringLiteral("Длительность показа:"), Dialog);
  R.LabelDuration->setObjectName(QStringLiteral("LabelDuration"));
  R.EditDuration = new TsVxDecimalSpinEdit(Dialog);
  R.EditDuration->setObjectName(QStringLiteral("EditDuration"));
  R.EditDuration->SetMinValue(MinValue);
  R.EditDuration->SetMaxValue(10800.0);
  R.EditDuration->SetIncrement(0.5);
  R.EditDuration->SetDecimalPlaces(2);
  R.EditDuration->SetMaxLength(MaxLength);
  // The box starts at its lower limit; a dialog that edits an existing duration sets its value
  // afterwards.
  R.EditDuration->SetValue(MinValue);
  R.EditDuration->setMinimumWidth(90);
  R.LabelTime = new QLabel(QStringLiteral("сек."), Dialog);
  R.LabelTime->setObjectName(QStringLiteral("LabelTime"));
  R.CheckBoxApplyAll = new QCheckBox(ApplyAllText, Dialog);
  R.CheckBoxApplyAll->setObjectName(QStringLiteral("CheckBoxApplyAll"));
  QHBoxLayout* Buttons = DialogOkCancelRow(Dialog, QStringLiteral("Применить"), R.ButtonSave, R.ButtonClose, false);
  // Replaces the name "ButtonCancel" that DialogOkCancelRow has just given, so a search by object
  // name must use this one.
  R.ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  R.Row = new QHBoxLayout;
  R.Row->addWidget(R.LabelDuration);
  R.Row->addWidget(R.EditDuration);
  R.Row->addWidget(R.LabelTime);
  R.Row->addSpacing(16);
  R.Row->addWidget(R.CheckBoxApplyAll);
  // The stretch of 1 gives the button row the spare width, and the stretch at its own start turns
  // that into space before the buttons, which keeps them at the right edge.
  R.Row->addLayout(Buttons, 1);
  return R;
}

QWidget* NoShowApplyBar(QWidget* Parent, int Margin, QCheckBox*& NoShow, QPushButton*& Apply) {
  auto* Bar = new QWidget(Parent);
  Bar->setObjectName(QStringLiteral("PanelBottom"));
  // Lets the style paint the bar's background, so a style sheet rule can fill it.
  Bar->setAttribute(Qt::WA_StyledBackground, true);
  auto* Row = new QHBoxLayout(Bar);
  Row->setContentsMargins(Margin, 6, Margin, 6);
  NoShow = new QCheckBox(QStringLiteral("Не показывать этот диалог"), Bar);
  NoShow->setObjectName(QStringLiteral("CheckBoxNoShow"));
  Apply = new QPushButton(QStringLiteral("Применить"), Bar);
  Apply->setObjectName(QStringLiteral("ButtonApply"));
  Apply->setDefault(true);
  Row->addWidget(NoShow);
  Row->addStretch(1);
  Row->addWidget(Apply);
  return Bar;
}

void TextWindowHeadings(QWidget* Parent, QLabel*& Title, QLabel*& SubTitle) {
  Title = new QLabel(QStringLiteral("Замените текст на свой:"), Parent);
  Title->setObjectName(QStringLiteral("LabelTitle"));
  QFont Big = Title->font();
  // Relative to the label's own font: 9 points become 11.7.
  Big.setPointSizeF(Big.pointSizeF() * 1.3);
  Big.setBold(true);
  Title->setFont(Big);
  SubTitle = new QLabel(QStringLiteral("Также вы можете добавить или заменить текстовые слои позже."), Parent);
  SubTitle->setObjectName(QStringLiteral("LabelSubTitle"));
}
