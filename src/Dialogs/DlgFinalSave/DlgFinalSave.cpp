#include "Dialogs/DlgFinalSave/DlgFinalSave.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/DesktopShell.h"

TFormFinalSave::TFormFinalSave(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormFinalSave"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ImageIcon = new QLabel(this);
  ImageIcon->setObjectName(QStringLiteral("ImageIcon"));
  ImageIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(32, 32));
  ImageIcon->setAlignment(Qt::AlignTop);
  LabelMsg = new QLabel(QStringLiteral("Файл успешно сохранен. Хотите его открыть для просмотра?"), this);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setWordWrap(true);
  LabelMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ButtonOpen1 = new QPushButton(QStringLiteral("Открыть файл"), this);
  ButtonOpen1->setObjectName(QStringLiteral("ButtonOpen1"));
  ButtonOpen1->setDefault(true);
  ButtonOpen2 = new QPushButton(QStringLiteral("Открыть папку с файлом"), this);
  ButtonOpen2->setObjectName(QStringLiteral("ButtonOpen2"));
  connect(ButtonOpen1, &QPushButton::clicked, this, [this] { ButtonOpen1Click(); });
  connect(ButtonOpen2, &QPushButton::clicked, this, [this] { ButtonOpen2Click(); });
  auto* Top = new QHBoxLayout;
  Top->addWidget(ImageIcon);
  Top->addWidget(LabelMsg, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(ButtonOpen1);
  Buttons->addWidget(ButtonOpen2);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Top, 1);
  Layout->addLayout(Buttons);
  setFixedSize(403, 108);
}

int32_t TFormFinalSave::Execute(const QString& Text, const QString& Caption, const QString& AFileName) {
  LabelMsg->setText(Text);
  setWindowTitle(Caption);
  FileName = AFileName;
  ButtonOpen1->setFocus();
  return exec() == QDialog::Accepted ? 1 : 2;
}

void TFormFinalSave::ButtonOpen1Click() {
  ShellOpenFile(FileName);
  done(QDialog::Accepted);
}

void TFormFinalSave::ButtonOpen2Click() {
  ShowFileInExplorer(FileName);
  done(QDialog::Accepted);
}
