/*
 * Asks what to do with a downloaded footage and hands the answer back as a number.
 * ShowFootageActions runs the dialog and reads FAction afterwards, while the two click handlers
 * set that field and close the window. The dialog's own result code is not used.
 */
#include "Dialogs/FrameAddFootages/DlgFootageActions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/SkinArt.h"

namespace {

// Gives the two action buttons one look; Parent owns the button that is returned.
QPushButton* FaActionButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Icon) {
  auto* B = new QPushButton(Text, Parent);
  B->setObjectName(QLatin1String(Name));
  B->setIcon(QIcon(QPixmap::fromImage(SkinArt(Icon, 24, 24, SkinIcon))));
  B->setIconSize(QSize(24, 24));
  B->setMinimumHeight(48);
  B->setStyleSheet(QStringLiteral("text-align: left; padding-left: 14px;"));
  B->setCursor(Qt::PointingHandCursor);
  return B;
}

}  // namespace

TFormFootageActions::TFormFootageActions(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FormFootageActions"));
  setWindowTitle(QStringLiteral("Скачивание видеофона завершено"));
  setFixedSize(472, 240);
  auto* Box = new QVBoxLayout(this);
  Box->setContentsMargins(20, 16, 20, 12);
  Box->setSpacing(10);
  LabelTitle = new QLabel(QStringLiteral("Выберите действие для видеофона:"), this);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  QFont F = LabelTitle->font();
  F.setBold(true);
  F.setPixelSize(15);
  LabelTitle->setFont(F);
  Box->addWidget(LabelTitle);
  ButtonPlay = FaActionButton(this, "ButtonPlay", QStringLiteral("Воспроизвести видеофон в плеере"), QStringLiteral("play"));
  ButtonAddToPrj = FaActionButton(this, "ButtonAddToPrj", QStringLiteral("Добавить видеофон в проект"), QStringLiteral("addfiles"));
  Box->addWidget(ButtonPlay);
  Box->addWidget(ButtonAddToPrj);
  // The stretch takes up the spare height, keeping the actions at the top and the line with the
  // cancel button at the bottom.
  Box->addStretch(1);
  auto* Line = new QFrame(this);
  Line->setObjectName(QStringLiteral("BevelBottom"));
  Line->setFrameShape(QFrame::HLine);
  Box->addWidget(Line);
  auto* Bottom = new QHBoxLayout;
  Bottom->addStretch(1);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  Bottom->addWidget(ButtonCancel);
  Box->addLayout(Bottom);
  connect(ButtonPlay, &QPushButton::clicked, this, [this] { ButtonPlayClick(); });
  connect(ButtonAddToPrj, &QPushButton::clicked, this, [this] { ButtonAddToPrjClick(); });
  // Rejecting leaves FAction untouched, so a cancel reads the same as closing the window.
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormFootageActions::ButtonPlayClick() {
  // The action is stored before accept, so it is in place when exec returns.
  FAction = 0;
  accept();
}

void TFormFootageActions::ButtonAddToPrjClick() {
  FAction = 1;
  accept();
}

int32_t ShowFootageActions(QWidget* Parent) {
  TFormFootageActions Form(Parent);
  // This value survives unless one of the two action buttons is clicked, which makes it the answer
  // for every other way out.
  Form.FAction = -1;
  Form.exec();
  return Form.FAction;
}
