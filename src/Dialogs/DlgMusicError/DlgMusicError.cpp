/*
 * Shows a music library error in a modal window that offers the support page. ShowMusicError joins
 * the message and the support line, then gives the text to the hook if one is set, or else to a
 * window that lives for the length of the call.
 */
#include "Dialogs/DlgMusicError/DlgMusicError.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/ExceptionDlg.h"
#include "foundation/Localization.h"

std::function<void(const QString& Text)> ShowMusicErrorHook;

TFormMusicError::TFormMusicError(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormMusicError"));
  setWindowTitle(TxtTimelineMusicCatalogCaption);
  setMinimumWidth(460);
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(16, 16, 12, 10);
  Column->setSpacing(14);
  auto* Row = new QHBoxLayout;
  Row->setSpacing(16);
  ImageIcon = new QLabel(this);
  ImageIcon->setObjectName(QStringLiteral("ImageIcon"));
  ImageIcon->setFixedSize(32, 32);
  ImageIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(32, 32));
  Row->addWidget(ImageIcon, 0, Qt::AlignTop);
  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setWordWrap(true);
  // Lets the user select the message with the mouse and copy it, for instance into a request to
  // support.
  LabelMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Row->addWidget(LabelMessage, 1);
  Column->addLayout(Row, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  SupportButton = new QPushButton(QStringLiteral("Служба поддержки"), this);
  SupportButton->setObjectName(QStringLiteral("SupportButton"));
  // As the default button it answers the Enter key, so Enter opens the support page, while Escape
  // closes the window as CloseButton does.
  SupportButton->setDefault(true);
  SupportButton->setMinimumWidth(150);
  CloseButton = new QPushButton(TxtGeneralClose, this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setMinimumWidth(100);
  Buttons->addWidget(SupportButton);
  Buttons->addWidget(CloseButton);
  Column->addLayout(Buttons);
  connect(SupportButton, &QPushButton::clicked, this, [this] { SupportButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormMusicError::SupportButtonClick() {
  // Asks for the page first, and then accept() ends the modal loop in ShowMusicError, which
  // ignores the result.
  OpenSupportPage();
  accept();
}

void ShowMusicError(QWidget* Owner, const QString& Message) {
  const QString Text = Message + QStringLiteral("\r\n\r\n") + TxtTimelineMusicContactSupport;
  // The hook is tested before the window is made, so with a hook set nothing is shown and the call
  // does not wait for the user.
  if (ShowMusicErrorHook) return ShowMusicErrorHook(Text);
  TFormMusicError Form(Owner);
  Form.LabelMessage->setText(Text);
  Form.exec();
}
