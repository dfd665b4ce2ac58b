// The on-exit advert: one window for another product of the maker at a discount until a deadline
// worked out from today, opening the product's order page. One class in two configurations: the
// first advert (this folder) and the second (DlgCrossSalesKX).
#pragma once

#include <QDate>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <functional>

class QLabel;
class QPushButton;
class TWindowDragger;

// What tells the two adverts apart.
struct TCrossSalesKind {
  QString ValueName;   // the settings value written before it shows ("CSShowing")
  QString Headline, Lead1, Lead2;
  std::array<QString, 5> Features;
  QString Offer;       // with "%s" for the deadline
  std::function<QString()> OrderPage;
  uint32_t Accent = 0;  // the background's main colour, 0xRRGGBB
};

class TCrossSalesForm : public QDialog {
  Q_OBJECT
public:
  TCrossSalesForm(const TCrossSalesKind& Kind, QWidget* Owner);

  void ButtonOrderClick();
  void WriteButtonClick();
  void ButtonFormCloseClick();

  const TCrossSalesKind& Kind;
  float Scale = 1;
  QLabel* Image32 = nullptr;
  QLabel* LabelCaption = nullptr;
  QLabel* LabelTitle1 = nullptr;
  QLabel* LabelTitle2 = nullptr;
  QLabel* LabelTitle3 = nullptr;
  std::array<QLabel*, 5> LabelTexts{};
  std::array<QLabel*, 5> Images{};
  QLabel* LabelTitleText = nullptr;
  QLabel* LabelAction = nullptr;
  QPushButton* ButtonOrder = nullptr;
  QPushButton* ButtonRemindLater = nullptr;
  QPushButton* ButtonFormClose = nullptr;

private:
  TWindowDragger* FDragger = nullptr;
};

// The deadline of an offer seen on Today: "15 <month>" until the 15th, then the month's last day.
QString CrossSalesDeadlineText(const QDate& Today);

// The advert's background and check mark, drawn.
QImage CrossSalesBackground(const QSize& Size, uint32_t Accent);
QImage CrossSalesCheckMark(int32_t Size);

// True only when the program's key opens and the advert's value reads True.
bool WasCrossSalesShownOf(const TCrossSalesKind& Kind);
// Shows the advert modally: 0 at once while one is open; else its value is written True, then the
// window shows; the result of the window.
int32_t ShowCrossSalesOf(const TCrossSalesKind& Kind, QWidget* Owner);

// The first advert: the maker's slideshow and video-editing program.
const TCrossSalesKind& CrossSalesKind();
bool WasCrossSalesShown();
int32_t ShowCrossSales(QWidget* Owner);
