/*
 * Asks on which of two sites the user wants to leave a review and opens the chosen page.
 * MakeReviewFrame supplies the common frame, to which the constructor adds one button per site. A
 * site button opens its page and accepts, while the close button and the "remind later" label both
 * reject. ShowReviewSiteChoice turns that result into its bool.
 */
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
  const TReviewFrame Frame = MakeReviewFrame(this, QSize(740, 370),
                                             QStringLiteral("Выберите площадку, на которой хотите оставить отзыв "),
                                             QStringLiteral("о программе "), false, 80, 300);
  PanelBorder = Frame.PanelBorder;
  PanelMain = Frame.PanelMain;
  LabelText1 = Frame.LabelText1;
  LabelText2 = Frame.LabelText2;
  LabelText3 = Frame.LabelText3;
  ButtonClose = Frame.ButtonClose;
  LabelRemindLater = Frame.LabelRemindLater;
  Image = Frame.Image;
  ButtonOtzovik = new QPushButton(QStringLiteral("Отзовик"), PanelMain);
  ButtonOtzovik->setObjectName(QStringLiteral("ButtonOtzovik"));
  ButtonOtzovik->setGeometry(195, 170, 348, 41);
  ButtonVK = new QPushButton(QStringLiteral("Сайт с рейтингами видео редакторов"), PanelMain);
  ButtonVK->setObjectName(QStringLiteral("ButtonVK"));
  ButtonVK->setGeometry(195, 232, 348, 41);
  // A QLabel has no clicked signal, so eventFilter catches the mouse release instead.
  LabelRemindLater->installEventFilter(this);
  // Index 0 belongs to ButtonOtzovik and index 1 to ButtonVK, as in the click handlers. An empty
  // address hides its button, so the handler is not offered without a page.
  const std::array<QString, 2> Pages = ReviewPageURLs();
  ButtonOtzovik->setVisible(!Pages[0].isEmpty());
  ButtonVK->setVisible(!Pages[1].isEmpty());
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(ButtonOtzovik, &QPushButton::clicked, this, [this] { ButtonOtzovikClick(); });
  connect(ButtonVK, &QPushButton::clicked, this, [this] { ButtonVKClick(); });
}

void TFormCaseReviewGood::ButtonCloseClick() { reject(); }

void TFormCaseReviewGood::ButtonOtzovikClick() {
  // The outcome of opening is not looked at: acceptance means that a site was chosen, not that a
  // review was written.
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
  // Lives on the stack, so it must not be given WA_DeleteOnClose. Without an active window it has
  // no parent.
  TFormCaseReviewGood Form(QApplication::activeWindow());
  Form.LabelRemindLater->setVisible(RemindLaterVisible);
  return Form.exec() == QDialog::Accepted;
}
