#include "controls/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* DialogOkCancelRow(QDialog* Dialog, const QString& OkText, QPushButton*& Ok, QPushButton*& Cancel,
                               bool AcceptOnOk) {
  Ok = new QPushButton(OkText, Dialog);
  Ok->setObjectName(QStringLiteral("ButtonSave"));
  Ok->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("Отмена"), Dialog);
  Cancel->setObjectName(QStringLiteral("ButtonCancel"));
  if (AcceptOnOk) QObject::connect(Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
  QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  Row->addWidget(Ok);
  Row->addWidget(Cancel);
  return Row;
}
