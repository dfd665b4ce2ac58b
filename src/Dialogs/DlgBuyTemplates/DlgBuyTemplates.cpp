/*
 * Decides at program start whether to advertise new add-on templates, and draws the window that
 * does so. StartNewTemplatesCheck makes a check object, which loads its dates and count from the
 * registry, downloads the current count and, in Answered, shows the window, opens the catalogue
 * page or does neither. It then saves its state and deletes itself. ReviewPromptShown holds back
 * the window, the page and the saving alike. Registry exceptions are swallowed, so they do not
 * stop the program.
 */
#include "Dialogs/DlgBuyTemplates/DlgBuyTemplates.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <cmath>

#include "Dialogs/DlgNewReview/DlgNewReview.h"
#include "Dialogs/DlgUpdates/UpdateSchedule.h"
#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/Registry.h"

QPointer<TFormBuyTemplates> FormBuyTemplates;

namespace {

const QString TemplatesLastCountValue = QStringLiteral("LastCountTemplates");
const QString TemplatesLastCheckValue = QStringLiteral("LastCheckNewTemplates");
const QString TemplatesFirstCheckValue = QStringLiteral("FirstCheckNewTemplates");
const QString TemplatesDay3Value = QStringLiteral("FormThanksDay3");

}  // namespace

int32_t DecodeTemplatesCountText(const QByteArray& Bytes) {
  QString Text;
  // Starts after the two skipped bytes and drops an odd last byte. The bytes FF FE 31 00 32 00
  // give "12". The uint8_t casts keep bytes from 0x80 up from being sign-extended into the other
  // half of the character.
  for (qsizetype i = 2; i + 1 < Bytes.size(); i += 2)
    Text += QChar(char16_t(uint8_t(Bytes[i]) | (uint8_t(Bytes[i + 1]) << 8)));
  int32_t N = 0;
  return TryStrToInt(Text.trimmed(), N) ? N : 0;
}

TThreadCheckNewTemplates::TThreadCheckNewTemplates(bool CreateSuspended, QWidget* Owner)
    : QObject(Owner), FOwner(Owner), FCancel(std::make_shared<THttpCancelToken>()) {
  // Both dates begin as now, so on a first run, or when the registry cannot be opened, no whole
  // day has passed and IsCheck is false.
  LastCheckDate = Now();
  FirstCheckDate = LastCheckDate;
  try {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) {
      LastCountTemplates = Reg.ReadInteger(TemplatesLastCountValue, 0);
      // NaN stands for a missing value. Anything not finite leaves Into at now and writes that
      // back, which starts the day count for later runs.
      const auto Date = [&Reg](const QString& Name, TDateTime& Into) {
        const double V = Reg.ValueExists(Name) ? Reg.ReadFloat(Name, std::nan("")) : std::nan("");
        if (std::isfinite(V))
          Into = V;
        else
          Reg.WriteDateTime(Name, Into);
      };
      Date(TemplatesLastCheckValue, LastCheckDate);
      Date(TemplatesFirstCheckValue, FirstCheckDate);
      // Only the presence of this value counts; the date stored in it is not read here.
      Showing3DaysDialog = Reg.ValueExists(TemplatesDay3Value);
      Reg.CloseKey();
    }
  } catch (...) {
  }
  if (!CreateSuspended) Start();
}

// The object is a child of its owner, so destroying the owner during the download also ends up
// here and cancels the request.
TThreadCheckNewTemplates::~TThreadCheckNewTemplates() { FCancel->Cancel(); }

bool TThreadCheckNewTemplates::IsCheck() const { return WholeDaysBetween(Now(), LastCheckDate, 0) >= 1; }

bool TThreadCheckNewTemplates::IsShowDialog() const {
  return WholeDaysBetween(Now(), FirstCheckDate, 0) >= 3 && !Showing3DaysDialog;
}

void TThreadCheckNewTemplates::Start() {
  DownloadAsync(DataTemplateURL(), NoticeTextMaxBytes, this, [this](bool Ok, const QByteArray& Body) { Answered(Ok, Body); },
                FCancel);
}

void TThreadCheckNewTemplates::Answered(bool Ok, const QByteArray& Body) {
  const bool Failed = !Ok;
  const int32_t Number = Failed ? 0 : DecodeTemplatesCountText(Body);
  // The window has precedence: the catalogue opens only if the window was already on record when
  // this check was made. Then a stored 5 and a fetched 7 open the page, while 7 and 7, or 5 and 4,
  // do nothing. A failed download counts as 0 and never passes the test.
  if (WholeDaysBetween(Now(), FirstCheckDate, 0) >= 3 && Number > 3) {
    if (!Showing3DaysDialog) {
      ShowTemplatesWindowDay3();
    } else if (!Failed && LastCountTemplates < Number) {
      LastCountTemplates = Number;
      OpenTemplatesCatalogue();
    }
  }
  // Set after a failure as well, so the next attempt waits a day too.
  LastCheckDate = Now();
  // A failed check keeps the count it had: an unchanged number must not read as growth next time.
  if (!Failed) LastCountTemplates = Number;
  SaveTemplatesCheckState();
  // Deferred because this still runs inside the object's own download callback.
  deleteLater();
}

void TThreadCheckNewTemplates::ShowTemplatesWindowDay3() {
  // Returning before the registry write leaves the window due at a later start.
  if (ReviewPromptShown) return;
  QWidget* Active = QApplication::activeWindow();
  // FOwner may have become null by now; the window then has no parent.
  auto* Form = new TFormBuyTemplates(Active ? Active : FOwner.data());
  FormBuyTemplates = Form;
  Form->Day = 3;
  Form->setAttribute(Qt::WA_DeleteOnClose);
  // Modal, but show() returns at once, so Answered goes on to save its state while the window is
  // still open. Closing deletes the form, and the QPointer FormBuyTemplates turns null by itself.
  Form->setWindowModality(Qt::ApplicationModal);
  Form->show();
  try {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) {
      Reg.WriteDateTime(TemplatesDay3Value, Now());
      Reg.CloseKey();
    }
  } catch (...) {
  }
}

void TThreadCheckNewTemplates::OpenTemplatesCatalogue() {
  if (ReviewPromptShown) return;
  OpenWebAddress(NewTemplatesURL());
}

void TThreadCheckNewTemplates::SaveTemplatesCheckState() {
  // With nothing saved, the old check date stands and the check is due again at the next start.
  // FirstCheckDate is not written here at all: the constructor stores it once, so the three days
  // do not start over.
  if (ReviewPromptShown) return;
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    Reg.WriteInteger(TemplatesLastCountValue, LastCountTemplates);
    Reg.WriteDateTime(TemplatesLastCheckValue, LastCheckDate);
    Reg.CloseKey();
  } catch (...) {
  }
}

bool StartNewTemplatesCheck(QWidget* Owner) {
  // Without the site's address nothing is asked and nothing written.
  if (DataTemplateURL().isEmpty()) return false;
  // Made suspended so that IsCheck can be asked before anything is downloaded.
  auto* Check = new TThreadCheckNewTemplates(true, Owner);
  if (!Check->IsCheck()) {
    delete Check;
    return false;
  }
  // Read before Start, after which the object looks after its own lifetime. True is only a
  // forecast: the window still needs a fetched count above 3 and no review prompt.
  const bool Show = Check->IsShowDialog();
  Check->Start();
  return Show;
}

QImage TemplatesPicture(const QSize& Size) {
  QImage Image(Size, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  const double W = Size.width(), H = Size.height();
  const QColor Frames[] = {QColor(0x5a, 0x3c, 0xa8), QColor(0x2f, 0x8f, 0xc8), QColor(0xe0, 0x6a, 0x3a)};
  for (int i = 0; i < 3; ++i) {
    P.save();
    P.translate(W * 0.5, H * 0.55);
    // Three frames turned by -14, 0 and 14 degrees about the same centre, the last one on top.
    P.rotate(-14 + i * 14);
    const QRectF R(-W * 0.36, -H * 0.26, W * 0.72, H * 0.52);
    P.setPen(QPen(QColor(0x20, 0x20, 0x28), 3));
    P.setBrush(Frames[i]);
    P.drawRoundedRect(R, 10, 10);
    P.setBrush(QColor(0x20, 0x20, 0x28));
    for (int k = 0; k < 6; ++k) {
      // Six holes, 8 wide, with 10 left free at both ends: 28 is the two margins plus one hole,
      // and the remaining width is split into 5 steps.
      const double X = R.left() + 10 + k * (R.width() - 28) / 5;
      P.drawRect(QRectF(X, R.top() + 6, 8, 8));
      P.drawRect(QRectF(X, R.bottom() - 14, 8, 8));
    }
    P.restore();
  }
  QPainterPath Star;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, starting at the top and alternating between the outer radius
    // 0.16 W and the inner 0.07 W, make a five-pointed star.
    const double A = -M_PI / 2 + i * M_PI / 5, R = (i % 2 ? 0.07 : 0.16) * W;
    const QPointF Pt(W * 0.78 + R * std::cos(A), H * 0.2 + R * std::sin(A));
    if (i == 0)
      Star.moveTo(Pt);
    else
      Star.lineTo(Pt);
  }
  Star.closeSubpath();
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xff, 0xcc, 0x40));
  P.drawPath(Star);
  return Image.convertToFormat(QImage::Format_ARGB32);
}

TFormBuyTemplates::TFormBuyTemplates(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormBuyTemplates"));
  setWindowTitle(ProductName);
  setFixedSize(705, 430);
  PanelTop = new QWidget(this);
  PanelTop->setObjectName(QStringLiteral("PanelTop"));
  PanelTop->setGeometry(1, 1, width() - 2, 39);
  ImageCaption = new QLabel(ProductName, PanelTop);
  ImageCaption->move(15, 10);
  ImageCaption->adjustSize();
  ButtonClose = new QPushButton(QStringLiteral("×"), PanelTop);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setFlat(true);
  ButtonClose->setToolTip(TxtInfoClose);
  ButtonClose->setGeometry(PanelTop->width() - 30, 10, 18, 18);
  PanelClient = new QWidget(this);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  PanelClient->setGeometry(1, 40, width() - 2, height() - 41);
  LabelTitle = new QLabel(QStringLiteral("Доступны новые стили и эффекты!"), PanelClient);
  QFont Title = LabelTitle->font();
  Title.setBold(true);
  Title.setPointSizeF(Title.pointSizeF() * 1.6);
  LabelTitle->setFont(Title);
  LabelTitle->adjustSize();
  // The lower bound keeps the start of a title wider than the window in view.
  LabelTitle->move(std::max(0, (width() - LabelTitle->width()) / 2), 24);
  ImageClient = new QLabel(PanelClient);
  ImageClient->setPixmap(QPixmap::fromImage(TemplatesPicture(QSize(242, 245))));
  ImageClient->setGeometry(38, 84 - 40, 242, 245);
  const auto Line = [this](const QString& S, int X, int Y) {
    auto* L = new QLabel(S, PanelClient);
    QFont F = L->font();
    F.setPointSizeF(F.pointSizeF() * 1.2);
    L->setFont(F);
    L->move(X, Y);
    // The size must be settled here, since TextLabel2_2 is placed by the width of TextLabel2_1.
    L->adjustSize();
    return L;
  };
  TextLabel1 = Line(QStringLiteral("Раскройте возможности программы"), 332, 84);
  QString Name = QStringLiteral("«") + ProductName + QStringLiteral("»");
  // The trailing space is the gap before TextLabel2_2, which begins exactly where this label ends.
  if (!Name.endsWith(QLatin1Char(' '))) Name += QLatin1Char(' ');
  TextLabel2_1 = Line(Name, 332, 112);
  TextLabel2_2 = Line(QStringLiteral("с новыми наборами"), TextLabel2_1->x() + TextLabel2_1->width(), 112);
  TextLabel3 = Line(QStringLiteral("эффектов, титров, видеофонов"), 332, 140);
  TextLabel4 = Line(QStringLiteral("и множеством других полезных"), 332, 168);
  TextLabel5 = Line(QStringLiteral("дополнений."), 332, 196);
  ButtonURL = new QPushButton(QStringLiteral("Посмотреть каталог сейчас"), PanelClient);
  ButtonURL->setObjectName(QStringLiteral("ButtonURL"));
  ButtonURL->setGeometry(332, 258 - 40, 302, 52);
  ButtonURL->setDefault(true);
  connect(ButtonURL, &QPushButton::clicked, this, [this] { ButtonURLClick(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  FDragger = new TWindowDragger(this);
  for (QWidget* W : {PanelTop, PanelClient}) FDragger->Watch(W);
  // Must follow the creation of all labels, because findChildren lists only those that exist
  // already. The buttons are not watched.
  for (QLabel* L : findChildren<QLabel*>()) FDragger->Watch(L);
}

// Leaves the window open; only the close button's handler closes it.
void TFormBuyTemplates::ButtonURLClick() { OpenWebAddress(NewTemplatesURL()); }

void TFormBuyTemplates::ButtonCloseClick() { close(); }
