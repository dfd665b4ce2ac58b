// The about box: the program's name, version, author and notice over the about picture, with the
// links to the site and its support page while the site's address is set.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
  Q_OBJECT
public:
  explicit TAboutForm(QWidget* Owner = nullptr);

  // The picture drawn behind the texts; null (a plain background) when the shared picture is missing.
  QImage Background;
  QLabel* TextLabel1 = nullptr;
  QLabel* TextLabel3 = nullptr;
  QLabel* TextLabel5 = nullptr;
  QLabel* TextLabelNotice = nullptr;
  QLabel* TextLabelDesc = nullptr;
  QLabel* SiteLabel1 = nullptr;
  QLabel* SiteLabel2 = nullptr;
  QPushButton* CloseButton = nullptr;

protected:
  void paintEvent(QPaintEvent* Event) override;
};
