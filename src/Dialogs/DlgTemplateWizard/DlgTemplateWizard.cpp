/*
 * Hosts the title editor frame in a dialog and turns the frame's outcome into the dialog's result.
 * The caller sets the frame's TypeItem before the first show, because showEvent picks the caption
 * and buttons from it and then starts the frame with FormShow. A close through done ends the frame
 * with FrameClose before the dialog finishes.
 */
#include "Dialogs/DlgTemplateWizard/DlgTemplateWizard.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"

TFormTEMPLATEWizard* FormTEMPLATEWizard = nullptr;

TFormTEMPLATEWizard::TFormTEMPLATEWizard(TProjectSplicer* Splicer, QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormTEMPLATEWizard"));
  setWindowTitle(QStringLiteral("Создание Заставки/Титров"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setMinimumSize(600, 450);
  resize(1000, 700);
  // The window fits the screen's work area and the main window.
  if (QScreen* S = QGuiApplication::primaryScreen()) {
    const int32_t Work = S->availableGeometry().height() - 10;
    // A work area 610 high gives Work = 600 and the window shrinks from 700 to 600; one 400 high
    // gives 390, which is raised to the minimum of 450.
    if (Work < height()) resize(width(), std::max(450, Work));
  }
  // The test against 460 keeps the result above the minimum height: an owner 461 high gives 451.
  if (Owner && Owner->window() && Owner->window()->height() - 10 < height() && Owner->window()->height() > 460)
    resize(width(), Owner->window()->height() - 10);
  FrameTitleTemplate = new TFrameTitleTemplate(Splicer, this);
  PanelNavigation = new QWidget(this);
  PanelNavigation->setObjectName(QStringLiteral("PanelNavigation"));
  ButtonSaveTemplate = new QPushButton(QStringLiteral("Сохранить как шаблон"), PanelNavigation);
  ButtonSaveTemplate->setObjectName(QStringLiteral("ButtonSaveTemplate"));
  ButtonSaveTemplate->hide();
  ButtonApply = new QPushButton(QStringLiteral("Применить"), PanelNavigation);
  ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
  ButtonApply->hide();
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), PanelNavigation);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(); });
  connect(ButtonSaveTemplate, &QPushButton::clicked, this, [this] { ButtonSaveTemplateClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
  auto* Bar = new QHBoxLayout(PanelNavigation);
  Bar->setContentsMargins(10, 6, 10, 8);
  Bar->addWidget(ButtonSaveTemplate);
  Bar->addStretch(1);
  Bar->addWidget(ButtonApply);
  Bar->addWidget(ButtonCancel);
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);
  Column->addWidget(FrameTitleTemplate, 1);
  Column->addWidget(PanelNavigation);
  FormTEMPLATEWizard = this;
}

TFormTEMPLATEWizard::~TFormTEMPLATEWizard() {
  // A newer window may have taken the pointer over, so only the window it names clears it.
  if (FormTEMPLATEWizard == this) FormTEMPLATEWizard = nullptr;
}

void TFormTEMPLATEWizard::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Show events come again after a hide, but the frame must be started only once.
  if (FShown) return;
  FShown = true;
  const int32_t Mode = FrameTitleTemplate->TypeItem;
  switch (Mode) {
    case 0: setWindowTitle(QStringLiteral("Создать заставку")); break;
    case 1: setWindowTitle(QStringLiteral("Создать титры")); break;
    case 2:
    case 3: setWindowTitle(QStringLiteral("Редактирование титров")); break;
    default: break;
  }
  // Every caller edits a title with apply; saving it as a template is offered there too, and hidden
  // only where a caller asks for that (mode 3).
  ButtonSaveTemplate->setVisible(Mode >= 0 && Mode <= 2);
  ButtonApply->setVisible(Mode == 2 || Mode == 3);
  FrameTitleTemplate->FormShow();
}

void TFormTEMPLATEWizard::ButtonApplyClick() {
  FrameTitleTemplate->ApplyTitleTemplate();
  // A ModalResult of 0 means the apply did not finish the edit, so the window stays open.
  if (FrameTitleTemplate->ModalResult != 0) done(FrameTitleTemplate->ModalResult);
}

void TFormTEMPLATEWizard::ButtonSaveTemplateClick() { FrameTitleTemplate->TitleSaveTemplate(); }

void TFormTEMPLATEWizard::done(int Result) {
  // accept() and reject() reach done() too, so the frame is also closed on those paths.
  FrameTitleTemplate->FrameClose();
  QDialog::done(Result);
}
