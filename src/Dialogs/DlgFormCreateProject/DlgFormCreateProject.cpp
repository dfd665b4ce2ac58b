#include "Dialogs/DlgFormCreateProject/DlgFormCreateProject.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "Dialogs/DlgStart/DlgStart.h"
#include "Dialogs/DlgStart/StartWindowHost.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"

namespace {

// The result with which the wizard card ends the chooser's loop for the wizard to run.
constexpr int WizardChosen = 2;

constexpr int32_t TopHeight = 36;
constexpr int32_t CardW = 223;
constexpr int32_t CardH = 207;

TImageButtonExt* MakeChoice(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint,
                            const QString& Icon) {
  TImageButtonExt* B = MakeStartCard(Parent, Name, Text, Hint);
  B->SetAlignImages(taCenter);
  // The icon above the centred texts.
  StartCardLook(B, CardW, CardH, Icon, 64, 0);
  B->SetOffsetIconRigthX((64 - CardW) / 2);
  B->SetOffsetIconRigthY(-44);
  B->SetOffsetTextY(10);
  B->SetOffsetTextHintY(45);
  return B;
}

}  // namespace

TFormCreateProject::TFormCreateProject(IStartWindowHost* Host, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint), FHost(Host) {
  setObjectName(QStringLiteral("FormCreateProject"));
  setWindowTitle(QStringLiteral("Создание видео"));
  setFixedSize(DesignWidth, DesignHeight);

  PanelTop = new QWidget(this);
  PanelTop->setObjectName(QStringLiteral("PanelTop"));
  PanelTop->setGeometry(0, 0, DesignWidth, TopHeight);
  PanelMain = new QWidget(this);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  PanelMain->setGeometry(0, TopHeight, DesignWidth, DesignHeight - TopHeight);

  ButtonFormClose = new TImageButton(PanelTop);
  ButtonFormClose->setObjectName(QStringLiteral("ButtonFormClose"));
  ButtonFormClose->setToolTip(QStringLiteral("Закрыть"));
  SkinIconButton(ButtonFormClose, QStringLiteral("close"), 28, 16);
  ButtonFormClose->move(DesignWidth - 28 - 6, (TopHeight - 28) / 2);

  LabelCaption = new QLabel(QStringLiteral("Создание видео"), PanelMain);
  LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
  QFont F = LabelCaption->font();
  F.setBold(true);
  F.setPointSizeF(F.pointSizeF() * 1.5);
  LabelCaption->setFont(F);
  LabelCaption->ensurePolished();
  LabelCaption->adjustSize();
  LabelCaption->move((DesignWidth - LabelCaption->width()) / 2, 4);

  ButtonNewProject = MakeChoice(PanelMain, "ButtonNewProject", QStringLiteral("Проект с нуля"),
                                QStringLiteral("Доступны все функции для\rредактирования видео. "), QStringLiteral("film"));
  ButtonWizardProject = MakeChoice(PanelMain, "ButtonWizardProject", QStringLiteral("Конструктор видео"),
                                   QStringLiteral("Готовый видеоролик\rза несколько кликов!"), QStringLiteral("random"));
  const int32_t Space = (DesignWidth - 2 * CardW) / 3;
  const int32_t Top = LabelCaption->y() + LabelCaption->height() + 14;
  ButtonNewProject->move(Space, Top);
  ButtonWizardProject->move(2 * Space + CardW, Top);
  // Without a wizard the card is drawn disabled, never a click that does nothing.
  const bool Wizard = FHost && FHost->StartCommandAvailable(QStringLiteral("ButtonWizardProject"));
  ButtonWizardProject->setEnabled(Wizard);
  if (!Wizard) {
    ButtonWizardProject->SetIconRigth(TPicture(ButtonWizardProject->property("startIconDim").value<QImage>()));
    TFont Hint = ButtonWizardProject->FontTextHint();
    Hint.SetColor(SkinTColor(SkinDisabled));
    ButtonWizardProject->SetFontTextHint(Hint);
  }

  ButtonFormClose->OnClick = [this](TObject*) { ButtonFormCloseClick(); };
  ButtonNewProject->OnClick = [this](TObject*) { ButtonNewProjectClick(); };
  ButtonWizardProject->OnClick = [this](TObject*) { ButtonWizardProjectClick(); };
  for (QWidget* W : {static_cast<QWidget*>(PanelTop), PanelMain, static_cast<QWidget*>(LabelCaption)})
    W->installEventFilter(this);
}

int TFormCreateProject::exec() {
  for (;;) {
    const int Result = QDialog::exec();
    if (Result != WizardChosen) return Result;
    // The chooser is hidden while the wizard runs.
    const bool Accepted = FHost && FHost->StartProjectWizard();
    if (Accepted) {
      setResult(QDialog::Accepted);
      return QDialog::Accepted;
    }
  }
}

void TFormCreateProject::ButtonFormCloseClick() { done(QDialog::Rejected); }

void TFormCreateProject::ButtonNewProjectClick() {
  if (FHost) FHost->StartNewProject();
  done(QDialog::Accepted);
}

void TFormCreateProject::ButtonWizardProjectClick() {
  if (!ButtonWizardProject->isEnabled()) return;
  done(WizardChosen);
}

bool TFormCreateProject::eventFilter(QObject* Watched, QEvent* Event) {
  // Dragging the window by its panels.
  switch (Event->type()) {
    case QEvent::MouseButtonPress: {
      auto* M = static_cast<QMouseEvent*>(Event);
      if (M->button() == Qt::LeftButton && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        IsTitleMoving = true;
        TitleLastPoint = M->globalPosition().toPoint();
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* M = static_cast<QMouseEvent*>(Event);
      const QPoint P = M->globalPosition().toPoint();
      if (IsTitleMoving && P != TitleLastPoint) {
        move(pos() + (P - TitleLastPoint));
        TitleLastPoint = P;
      }
      break;
    }
    case QEvent::MouseButtonRelease: IsTitleMoving = false; break;
    default: break;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TFormCreateProject::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.fillRect(rect(), SkinPanel);
  P.fillRect(QRect(0, 0, width(), TopHeight), SkinHeader);
  P.setPen(SkinBorder);
  P.drawRect(rect().adjusted(0, 0, -1, -1));
}
