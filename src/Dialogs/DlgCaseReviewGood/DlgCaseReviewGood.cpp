#include "Dialogs/DlgCaseReviewGood/DlgCaseReviewGood.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "Dialogs/DlgNewReview/DlgNewReview.h"
#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "foundation/Localization.h"

TFormCaseReviewGood::TFormCaseReviewGood(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormCaseReviewGood"));
  setWindowTitle(ProductName);
  setFixedSize(740, 370);
  PanelBorder = new QWidget(this);
  PanelBorder->setObjectName(QStringLiteral("PanelBorder"));
  PanelBorder->setGeometry(rect());
  PanelMain = new QWidget(PanelBorder);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  PanelMain->setGeometry(1, 1, width() - 2, height() - 2);
  LabelText1 = new QLabel(QStringLiteral("Выберите площадку, на которой хотите оставить отзыв "), PanelMain);
  LabelText1->setGeometry(0, 40, PanelMain->width(), 30);
  LabelText1->setAlignment(Qt::AlignCenter);
  QFont Big = LabelText1->font();
  Big.setPointSizeF(Big.pointSizeF() * 1.4);
  LabelText1->setFont(Big);
  const QString Name = ProductLatinName;
  LabelText2 = new QLabel(QStringLiteral("о программе ") + Name.left(ProductName.size()), PanelMain);
  LabelText3 = new QLabel(Name.mid(ProductName.size()), PanelMain);
  LabelText3->setObjectName(QStringLiteral("LabelAccent"));
  for (QLabel* L : {LabelText2, LabelText3}) {
    L->setFont(Big);
    L->adjustSize();
  }
  const int NameLeft = (PanelMain->width() - LabelText2->width() - LabelText3->width()) / 2;
  LabelText2->move(NameLeft, 80);
  LabelText3->move(NameLeft + LabelText2->width(), 80);
  ButtonOtzovik = new QPushButton(QStringLiteral("Отзовик"), PanelMain);
  ButtonOtzovik->setObjectName(QStringLiteral("ButtonOtzovik"));
  ButtonOtzovik->setGeometry(195, 170, 348, 41);
  ButtonVK = new QPushButton(QStringLiteral("Сайт с рейтингами видео редакторов"), PanelMain);
  ButtonVK->setObjectName(QStringLiteral("ButtonVK"));
  ButtonVK->setGeometry(195, 232, 348, 41);
  ButtonClose = new QPushButton(QStringLiteral("×"), PanelMain);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setFlat(true);
  ButtonClose->setToolTip(TxtInfoClose);
  ButtonClose->setGeometry(PanelMain->width() - 28, 8, 20, 20);
  LabelRemindLater = new QLabel(QStringLiteral("Напомнить позже"), PanelMain);
  MakeLinkLabel(LabelRemindLater);
  LabelRemindLater->adjustSize();
  LabelRemindLater->move((PanelMain->width() - LabelRemindLater->width()) / 2, 300);
  LabelRemindLater->installEventFilter(this);
  Image = new QLabel(PanelMain);
  Image->setPixmap(QPixmap::fromImage(ReviewPicture(64)));
  Image->setGeometry(PanelMain->width() - 76, PanelMain->height() - 76, 64, 64);
  const std::array<QString, 2> Pages = ReviewPageURLs();
  ButtonOtzovik->setVisible(!Pages[0].isEmpty());
  ButtonVK->setVisible(!Pages[1].isEmpty());
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(ButtonOtzovik, &QPushButton::clicked, this, [this] { ButtonOtzovikClick(); });
  connect(ButtonVK, &QPushButton::clicked, this, [this] { ButtonVKClick(); });
  FDragger = new TWindowDragger(this);
  for (QWidget* W : {PanelMain, static_cast<QWidget*>(Image), static_cast<QWidget*>(LabelText1),
                     static_cast<QWidget*>(LabelText2), static_cast<QWidget*>(LabelText3)})
    FDragger->Watch(W);
}

void TFormCaseReviewGood::ButtonCloseClick() { reject(); }

void TFormCaseReviewGood::ButtonOtzovikClick() {
  OpenWebAddress(ReviewPageURLs()[0]);
  accept();
}

void TFormCaseReviewGood::ButtonVKClick() {
  OpenWebAddress(ReviewPageURLs()[1]);
  accept();
}

bool TFormCaseReviewGood::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == LabelRemindLater && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    ButtonCloseClick();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

bool ShowReviewSiteChoice(bool RemindLaterVisible) {
  TFormCaseReviewGood Form(QApplication::activeWindow());
  Form.LabelRemindLater->setVisible(RemindLaterVisible);
  return Form.exec() == QDialog::Accepted;
}
