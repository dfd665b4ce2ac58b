/*
 * Builds the about window wholly in its constructor: labels, two links and a close button are
 * made, placed in layouts and given a fixed size. The background picture is taken first, because
 * the size depends on it, and paintEvent later draws that stored image. The links go through
 * MakeLink, which adds its click handling to a label from MakeLabel.
 */
#include "Dialogs/AboutDlg/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ImagesRus.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QLatin1String(Name));
  return L;
}

// A link label that opens Address in the browser; hidden while the address is not set.
QLabel* MakeLink(QWidget* Parent, const char* Name, const QString& Text, const QString& Address) {
  // Address is escaped because it sits inside an attribute, while Text goes in as markup. The
  // two-argument arg() fills both places in one pass, so a "%20" inside the address is not taken
  // for a place marker.
  QLabel* L = MakeLabel(Parent, Name, QStringLiteral("<a href=\"%1\">%2</a>").arg(Address.toHtmlEscaped(), Text));
  L->setTextFormat(Qt::RichText);
  L->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With external links on, QLabel would open the address itself and not emit linkActivated, so
  // the handler below would not run.
  L->setOpenExternalLinks(false);
  // Address is captured by value because the click comes long after the reference parameter is
  // gone.
  QObject::connect(L, &QLabel::linkActivated, L, [Address] { OpenURL(Address); });
  L->setVisible(!Address.isEmpty());
  return L;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(QStringLiteral("О программе..."));
  // The pointers are tested from the outside in, since each test reads through the one before. If
  // one fails, Background stays null, which the size below and paintEvent both check.
  if (FrameImageRus && FrameImageRus->Image32 && !FrameImageRus->Image32->Bitmap().Empty())
    Background = FrameImageRus->Image32->Bitmap().ToImage();
  TextLabel1 = MakeLabel(this, "TextLabel1", ProductName);
  QFont NameFont = TextLabel1->font();
  NameFont.setBold(true);
  NameFont.setPointSizeF(NameFont.pointSizeF() * 2);
  TextLabel1->setFont(NameFont);
  TextLabel3 = MakeLabel(this, "TextLabel3",
                         TxtGeneralVersion + QStringLiteral(": ") + DisplayVersion + QStringLiteral(" (64-разрядная версия)"));
  TextLabel5 = MakeLabel(this, "TextLabel5", TxtGeneralAuthor + QStringLiteral(": ") + MakerName);
  TextLabelNotice = MakeLabel(this, "TextLabelNotice", AboutNotice);
  TextLabelDesc = MakeLabel(
      this, "TextLabelDesc",
      QStringLiteral("Tessaro - это простой и удобный редактор видео, позволяющий создавать эффектные видеоклипы и "
                     "фильмы всего за несколько кликов мышью. Программа включает готовые шаблоны заставок, титров и "
                     "встроенную коллекцию фоновой музыки. Редактирование видео ещё никогда не было таким приятным "
                     "занятием!"));
  TextLabelDesc->setWordWrap(true);
  SiteLabel1 = MakeLink(this, "SiteLabel1", QStringLiteral("Сайт программы"), SiteURL());
  SiteLabel2 = MakeLink(this, "SiteLabel2", QStringLiteral("Техническая поддержка"), SupportURL());
  CloseButton = new QPushButton(TxtGeneralClose, this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setDefault(true);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* Links = new QHBoxLayout;
  Links->addWidget(SiteLabel1);
  Links->addSpacing(16);
  Links->addWidget(SiteLabel2);
  Links->addStretch(1);
  auto* Bottom = new QHBoxLayout;
  Bottom->addLayout(Links, 1);
  Bottom->addWidget(CloseButton);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(24, 20, 24, 16);
  Layout->setSpacing(6);
  Layout->addWidget(TextLabel1);
  Layout->addWidget(TextLabel3);
  Layout->addWidget(TextLabel5);
  Layout->addWidget(TextLabelNotice);
  Layout->addSpacing(10);
  Layout->addWidget(TextLabelDesc);
  Layout->addStretch(1);
  Layout->addLayout(Bottom);
  // expandedTo takes the larger value of each side, so a 600x200 picture gives a 600x300 window.
  setFixedSize(Background.isNull() ? QSize(480, 300) : Background.size().expandedTo(QSize(480, 300)));
}

void TAboutForm::paintEvent(QPaintEvent* Event) {
  QDialog::paintEvent(Event);
  if (Background.isNull()) return;
  QPainter P(this);
  // The image is scaled to the whole window, so the 600x200 picture is stretched to 600x300. Child
  // widgets paint after their parent, which keeps the texts on top.
  P.drawImage(rect(), Background);
}
