// The review site choice after a positive answer: two review sites, each opening its page.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFormCaseReviewGood : public QDialog {
  Q_OBJECT
public:
  explicit TFormCaseReviewGood(QWidget* Owner);

  void ButtonCloseClick();
  void ButtonOtzovikClick();
  void ButtonVKClick();

  QWidget* PanelBorder = nullptr;
  QWidget* PanelMain = nullptr;
  QLabel* LabelText1 = nullptr;
  QLabel* LabelText2 = nullptr;
  QLabel* LabelText3 = nullptr;
  QPushButton* ButtonOtzovik = nullptr;
  QPushButton* ButtonVK = nullptr;
  QPushButton* ButtonClose = nullptr;
  QLabel* LabelRemindLater = nullptr;
  QLabel* Image = nullptr;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// Shows the site choice modally, owned by the active window; true when a site was picked.
bool ShowReviewSiteChoice(bool RemindLaterVisible);
