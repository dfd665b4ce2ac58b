/*
 * Builds a small modal prompt and reduces its ways of closing to two codes, 1 for OK and 2 for
 * cancel. The constructor ties the buttons to these codes, and ShowModalEx refills the same
 * widgets on each call before it runs the dialog. The typed text is not returned but stays in
 * TextEdit.
 */
#include "Dialogs/EditDlg/EditDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"

TEditForm::TEditForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("EditForm"));
  setFixedSize(388, 132);
  GroupBox = new QGroupBox(this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  MessageLabel = new QLabel(GroupBox);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  TextEdit = new QLineEdit(GroupBox);
  TextEdit->setObjectName(QStringLiteral("TextEdit"));
  auto* Box = new QVBoxLayout(GroupBox);
  Box->addWidget(MessageLabel);
  Box->addWidget(TextEdit);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  // The buttons avoid 0, which is what QDialog's own reject gives, for instance on Escape.
  connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(OKButton);
  Buttons->addWidget(CancelButton);
  auto* Column = new QVBoxLayout(this);
  Column->addWidget(GroupBox);
  Column->addLayout(Buttons);
}

int32_t TEditForm::ShowModalEx(const QString& Title, const QString& Msg, const QString& DefaultText) {
  setWindowTitle(Title);
  MessageLabel->setText(Msg);
  TextEdit->setText(DefaultText);
  const int32_t R = exec();
  // The window's close button is a cancel.
  return R == 0 ? 2 : R;
}

void TEditForm::CheckFoundUserDevice() {
  MsgBox(QStringLiteral("Устройство с таким названием уже существует."), MB_ICONINFORMATION);
  // setResult stores the code without ending exec, as done would, so the prompt stays up.
  setResult(0);
}

void TEditForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // With a default text present the focus stays where Qt puts it.
  if (TextEdit->text().isEmpty()) TextEdit->setFocus();
}
