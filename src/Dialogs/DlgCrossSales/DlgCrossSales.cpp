/*
 * Shows a modal, frameless advert whose texts, accent colour and order page all come from a
 * TCrossSalesKind, so one window serves several offers. ShowCrossSalesOf refuses to open a second
 * advert, notes the showing in the registry under the kind's value name, runs the window and turns
 * its outcome into a number. WasCrossSalesShownOf reads that note back. The background and the
 * check marks are painted in code when the window is built. The functions without a kind parameter
 * pass on the one built by CrossSalesKind.
 */
#include "Dialogs/DlgCrossSales/DlgCrossSales.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Clock.h"
#include "platform/base/Registry.h"

namespace {

// The advert on screen, one at a time for both kinds.
QPointer<TCrossSalesForm> CrossSalesOpenAdvert;

// Reads V as 0xRRGGBB: 0x1f6fb2 becomes red 31, green 111, blue 178.
QColor CrossSalesRgb(uint32_t V) { return QColor((V >> 16) & 0xFF, (V >> 8) & 0xFF, V & 0xFF); }

}  // namespace

// The deadline is always the next half-month mark: the 10th and the 15th both give 15, the 16th
// gives the month's last day, such as 30 in June. The clamp keeps the index inside the month names
// even for an invalid date, whose month is 0.
QString CrossSalesDeadlineText(const QDate& Today) {
  const QString Month = TxtMonthNames[size_t(std::clamp(Today.month(), 1, 12) - 1)];
  const int Day = Today.day() <= 15 ? 15 : Today.daysInMonth();
  return QString::number(Day) + QLatin1Char(' ') + Month;
}

// Paints a diagonal gradient of the accent colour, darker at the top left, under six faint
// overlapping circles. The opaque gradient covers the whole image, which matters because a new
// QImage holds undefined pixels.
QImage CrossSalesBackground(const QSize& Size, uint32_t Accent) {
  QImage Image(Size, QImage::Format_ARGB32_Premultiplied);
  QPainter P(&Image);
  QLinearGradient G(0, 0, Size.width(), Size.height());
  G.setColorAt(0, CrossSalesRgb(Accent).darker(260));
  G.setColorAt(1, CrossSalesRgb(Accent).darker(140));
  P.fillRect(Image.rect(), G);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    QColor C = CrossSalesRgb(Accent).lighter(120 + i * 10);
    C.setAlpha(28);
    P.setBrush(C);
    // Radii grow from 0.25 to 0.70 of the height, while the centres drift right and down.
    const double R = Size.height() * (0.25 + i * 0.09);
    P.drawEllipse(QPointF(Size.width() * (0.78 + 0.03 * i), Size.height() * (0.3 + 0.05 * i)), R, R);
  }
  return Image.convertToFormat(QImage::Format_ARGB32);
}

QImage CrossSalesCheckMark(int32_t Size) {
  QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage is not cleared, so the corners outside the circle have to be made transparent
  // explicitly.
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0x3c, 0xb8, 0x5a));
  P.drawEllipse(QRectF(1, 1, Size - 2, Size - 2));
  P.setPen(QPen(Qt::white, Size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The points are fractions of Size, so the mark scales freely: at 24 the pen is 3 pixels wide
  // and the tick turns at about (10.6, 16.3).
  const QPointF Tick[] = {{Size * 0.27, Size * 0.52}, {Size * 0.44, Size * 0.68}, {Size * 0.74, Size * 0.34}};
  P.drawPolyline(Tick, 3);
  return Image.convertToFormat(QImage::Format_ARGB32);
}

// Builds the window at a fixed size with fixed coordinates. Labels and buttons are children of
// Image32, so they lie over the painted background.
TCrossSalesForm::TCrossSalesForm(const TCrossSalesKind& AKind, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), Kind(AKind) {
  setObjectName(QStringLiteral("CrossSalesForm"));
  setWindowTitle(ProductName);
  setFixedSize(685, 478);
  Image32 = new QLabel(this);
  Image32->setObjectName(QStringLiteral("Image32"));
  Image32->setGeometry(rect());
  Image32->setPixmap(QPixmap::fromImage(CrossSalesBackground(size(), Kind.Accent)));
  // Size multiplies the default font's point size. Plain text format keeps markup characters in
  // the offer's strings from being interpreted.
  const auto Text = [this](const QString& S, int X, int Y, int W, int H, double Size, bool Bold) {
    auto* L = new QLabel(S, Image32);
    L->setTextFormat(Qt::PlainText);
    L->setWordWrap(true);
    L->setGeometry(X, Y, W, H);
    QFont F = L->font();
    F.setPointSizeF(F.pointSizeF() * Size);
    F.setBold(Bold);
    L->setFont(F);
    L->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    return L;
  };
  LabelCaption = Text(QStringLiteral("Специальное предложение!"), 23, 18, 560, 28, 1.3, true);
  LabelTitle1 = Text(Kind.Headline, 23, 58, 620, 56, 1.5, true);
  LabelTitle2 = Text(Kind.Lead1, 23, 118, 620, 24, 1.1, false);
  LabelTitle3 = Text(Kind.Lead2, 23, 142, 620, 24, 1.1, false);
  const int Ys[] = {180, 215, 250, 285, 320};
  const QPixmap Mark = QPixmap::fromImage(CrossSalesCheckMark(24));
  // Kind.Features must hold at least five entries, one for each row in Ys.
  for (size_t i = 0; i < 5; ++i) {
    Images[i] = new QLabel(Image32);
    Images[i]->setPixmap(Mark);
    Images[i]->setGeometry(23, Ys[i], 24, 24);
    Images[i]->setStyleSheet(QStringLiteral("background: transparent;"));
    LabelTexts[i] = Text(Kind.Features[i], 57, Ys[i], 600, 24, 1.05, false);
  }
  LabelTitleText = Text(Kind.Headline, 23, height() + 10, 600, 24, 1, false);
  // The deadline replaces every "%s" in a copy of the offer, so Kind keeps its placeholder.
  LabelAction = Text(QString(Kind.Offer).replace(QStringLiteral("%s"), CrossSalesDeadlineText(ClockDateTime().date())), 0,
                     362, width(), 32, 1.25, true);
  // Wrapping is turned off before adjustSize so that the label takes the width of its single line,
  // which is then centred: 301 pixels wide puts it at 192. A line wider than the window starts at
  // 0.
  LabelAction->setWordWrap(false);
  LabelAction->adjustSize();
  LabelAction->move(std::max(0, (width() - LabelAction->width()) / 2), 362);
  ButtonOrder = new QPushButton(QStringLiteral("Купить со скидкой"), Image32);
  ButtonOrder->setObjectName(QStringLiteral("ButtonOrder"));
  ButtonOrder->setGeometry(132, 411, 253, 54);
  ButtonOrder->setDefault(true);
  ButtonRemindLater = new QPushButton(QStringLiteral("Напомнить позже"), Image32);
  ButtonRemindLater->setObjectName(QStringLiteral("ButtonRemindLater"));
  ButtonRemindLater->setGeometry(393, 411, 159, 54);
  ButtonFormClose = new QPushButton(QStringLiteral("×"), Image32);
  ButtonFormClose->setObjectName(QStringLiteral("ButtonFormClose"));
  ButtonFormClose->setFlat(true);
  ButtonFormClose->setToolTip(TxtInfoClose);
  ButtonFormClose->setGeometry(width() - 45, 0, 45, 45);
  connect(ButtonOrder, &QPushButton::clicked, this, [this] { ButtonOrderClick(); });
  connect(ButtonRemindLater, &QPushButton::clicked, this, [this] { WriteButtonClick(); });
  connect(ButtonFormClose, &QPushButton::clicked, this, [this] { ButtonFormCloseClick(); });
  FDragger = new TWindowDragger(this);
  FDragger->Watch(Image32);
  // A frameless window has no title bar to drag, so the background and the labels serve as
  // handles. This runs after the labels exist, since findChildren finds only those already made.
  for (QLabel* L : findChildren<QLabel*>()) FDragger->Watch(L);
  if (QScreen* S = QGuiApplication::primaryScreen()) move(S->availableGeometry().center() - rect().center());
}

// The page address is requested again at the click; accepting makes ShowCrossSalesOf return 1.
void TCrossSalesForm::ButtonOrderClick() {
  OpenWebAddress(Kind.OrderPage());
  accept();
}

// Has the same outcome as the close button: ShowCrossSalesOf returns 2.
void TCrossSalesForm::WriteButtonClick() { reject(); }

void TCrossSalesForm::ButtonFormCloseClick() { reject(); }

// A missing key, a missing value and a registry error all count as not shown.
bool WasCrossSalesShownOf(const TCrossSalesKind& Kind) {
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return false;
    return Reg.ValueExists(Kind.ValueName) && Reg.ReadBool(Kind.ValueName, false);
  } catch (...) {
    return false;
  }
}

// Returns 0 when an advert is already open, 1 when the order button was pressed and 2 otherwise,
// including when there is no order page.
int32_t ShowCrossSalesOf(const TCrossSalesKind& Kind, QWidget* Owner) {
  if (CrossSalesOpenAdvert) return 0;
  // Nothing to offer without the order page.
  if (Kind.OrderPage().isEmpty()) return 2;
  auto* Form = new TCrossSalesForm(Kind, Owner);
  CrossSalesOpenAdvert = Form;
  int32_t Result = 2;
  try {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) {
      // Written before the window runs, so the advert counts as shown however it is closed. If the
      // key cannot be opened, the advert still appears, but an exception skips it and leaves the
      // result at 2.
      Reg.WriteBool(Kind.ValueName, true);
      Reg.CloseKey();
    }
    Result = Form->exec() == QDialog::Accepted ? 1 : 2;
  } catch (...) {
  }
  // Deleting the form clears the QPointer CrossSalesOpenAdvert, which lets a later call open an
  // advert again.
  delete Form;
  return Result;
}

const TCrossSalesKind& CrossSalesKind() {
  // Built once, on the first call. The order page is a function rather than a stored text, so its
  // address is looked up each time it is needed.
  static const TCrossSalesKind Kind{
      QStringLiteral("CSShowing"),
      TxtCrossSalesHeadline,
      TxtCrossSalesLead1,
      TxtCrossSalesLead2,
      TxtCrossSalesFeatures,
      TxtCrossSalesOffer,
      [] { return CrossSalesOrderPageURL(); },
      0x1f6fb2,
  };
  return Kind;
}

bool WasCrossSalesShown() { return WasCrossSalesShownOf(CrossSalesKind()); }

// Does not consult WasCrossSalesShown, so a caller that wants the advert only once has to ask that
// first.
int32_t ShowCrossSales(QWidget* Owner) { return ShowCrossSalesOf(CrossSalesKind(), Owner); }
