/*
 * Checks the site's version text once per window and shows either a list of new features or a
 * one-line answer. FormActivate starts a THttpThread, whose reply is split into lines, judged by
 * EvaluateVersionLines and handed back through ShowAnswer or ShowAnnounced. A window made by
 * ShowUpdateFormIfDue stays hidden until ShowAnnounced shows it, so the other outcomes pass
 * unseen. The global UpdateCheckCancelled ties the cancel button to the reply: once set, replies
 * are dropped until a new window clears it.
 */
#include "Dialogs/DlgUpdates/DlgUpdates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Dialogs/DlgUpdates/UpdateSchedule.h"
#include "Dialogs/DlgUpdates2/DlgUpdates2.h"
#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "foundation/Localization.h"

// Turns null by itself when the window is destroyed.
QPointer<TFormUpdate> FormUpdate;
bool UpdateCheckCancelled = false;

// Paints three faces of a box that meet at (0.5, 0.48) of the size, and a green arrow ending at
// the middle of the top face. All measures are fractions of Size: at 128 the outline is about 2
// pixels wide and the arrow about 9.
QImage UpdateBoxPicture(int32_t Size) {
  QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  const double S = Size;
  const QPointF Top[] = {{S * 0.5, S * 0.12}, {S * 0.9, S * 0.3}, {S * 0.5, S * 0.48}, {S * 0.1, S * 0.3}};
  const QPointF Left[] = {{S * 0.1, S * 0.3}, {S * 0.5, S * 0.48}, {S * 0.5, S * 0.9}, {S * 0.1, S * 0.72}};
  const QPointF Right[] = {{S * 0.5, S * 0.48}, {S * 0.9, S * 0.3}, {S * 0.9, S * 0.72}, {S * 0.5, S * 0.9}};
  P.setPen(QPen(QColor(0x2a, 0x3a, 0x50), S / 60.0));
  P.setBrush(QColor(0xf0, 0xb4, 0x3c));
  P.drawPolygon(Top, 4);
  P.setBrush(QColor(0xc8, 0x86, 0x22));
  P.drawPolygon(Left, 4);
  P.setBrush(QColor(0xa0, 0x68, 0x18));
  P.drawPolygon(Right, 4);
  P.setPen(QPen(QColor(0x3c, 0xc8, 0x6e), S / 14.0, Qt::SolidLine, Qt::RoundCap));
  P.drawLine(QPointF(S * 0.5, S * 0.02), QPointF(S * 0.5, S * 0.3));
  P.drawLine(QPointF(S * 0.4, S * 0.2), QPointF(S * 0.5, S * 0.3));
  P.drawLine(QPointF(S * 0.6, S * 0.2), QPointF(S * 0.5, S * 0.3));
  return Image.convertToFormat(QImage::Format_ARGB32);
}

THttpThread::THttpThread(TFormUpdate* Owner)
    : QObject(Owner), FOwner(Owner), FCancel(std::make_shared<THttpCancelToken>()) {}

// Runs when the owning window is destroyed, as this object is its child; the token then cancels a
// request still under way.
THttpThread::~THttpThread() { FCancel->Cancel(); }

void THttpThread::Start() {
  Text.clear();
  Err.clear();
  THttpClient::SendAsync(
      NoticeRequest(UpdatesTextURL(), NoticeTextMaxBytes), this,
      [this](const THttpResponse& A) {
        if (A.Ok) {
          // The file starts with its byte-order mark, skipped as it stands.
          FLines = NoticeTextLines(A.Body, true);
          Text = FLines.join(QStringLiteral("\r\n"));
        } else {
          // With no error text the status stands in, so status 404 gives "HTTP 404". Err is
          // therefore non-empty after every failed request, which ShowResult relies on.
          Err = A.Error.isEmpty() ? QStringLiteral("HTTP %1").arg(A.Status) : A.Error;
        }
        ShowResult();
      },
      FCancel);
}

void THttpThread::ShowResult() {
  if (UpdateCheckCancelled || !FOwner) return;
  // An empty text counts as a failure even when the request succeeded, and returns before the
  // check is recorded.
  if (!Err.isEmpty() || Text.isEmpty()) return FOwner->ShowAnswer(TxtMessageCannotCheckUpdates);
  // Recorded for the latest answer too, not only for a newer version.
  RecordUpdateCheck();
  const QStringList& Lines = FLines;
  if (EvaluateVersionLines(Lines) != TUpdateAnswer::Newer) return FOwner->ShowAnswer(TxtMessageLatestVersion);
  // Lines[0] exists here, since Newer needs at least three lines.
  RecordAnnouncedVersion(ReadVersionNumber(Lines[0], ProgramVersionNumber()));
  FOwner->ShowAnnounced(Lines);
}

TFormUpdate::TFormUpdate(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormUpdate"));
  setWindowTitle(QStringLiteral("Обновление"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  const TUpdateCheckParts Parts = MakeUpdateCheckParts(this);
  PanelCheck = Parts.PanelCheck;
  ImageWeb = Parts.ImageWeb;
  LabelCheck = Parts.LabelCheck;
  PanelBottom = Parts.PanelBottom;
  ButtonCancel = Parts.ButtonCancel;

  PanelClient = new QWidget(this);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  auto* Client = new QHBoxLayout(PanelClient);
  Client->setContentsMargins(20, 20, 20, 16);
  Client->setSpacing(16);
  Image = new QLabel(PanelClient);
  Image->setPixmap(QPixmap::fromImage(UpdateBoxPicture(128)));
  Image->setFixedSize(128, 128);
  Image->setAlignment(Qt::AlignTop);
  Client->addWidget(Image, 0, Qt::AlignTop);
  auto* Text = new QVBoxLayout();
  auto* Title = new QHBoxLayout();
  Title->setSpacing(8);
  LabelTitle = new QLabel(ProductName, PanelClient);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelVersion = new QLabel(PanelClient);
  LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
  LabelVersion->setTextFormat(Qt::PlainText);
  for (QLabel* L : {LabelTitle, LabelVersion}) {
    QFont F = L->font();
    F.setPointSizeF(F.pointSizeF() * 1.6);
    F.setBold(true);
    L->setFont(F);
  }
  Title->addWidget(LabelTitle);
  Title->addWidget(LabelVersion);
  Title->addStretch(1);
  Text->addLayout(Title);
  LabelText = new QLabel(QStringLiteral("Доступна новая версия для скачивания..."), PanelClient);
  Text->addWidget(LabelText);
  // Plain text format makes markup in the site's lines appear as typed instead of being rendered.
  for (size_t i = 0; i < Labels.size(); ++i) {
    Labels[i] = new QLabel(PanelClient);
    Labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    Labels[i]->setTextFormat(Qt::PlainText);
    Labels[i]->setWordWrap(true);
    Text->addWidget(Labels[i]);
  }
  Text->addStretch(1);
  PanelButtons = new QWidget(PanelClient);
  auto* Buttons = new QHBoxLayout(PanelButtons);
  Buttons->setContentsMargins(0, 8, 0, 0);
  Buttons->addStretch(1);
  ButtonMiddle = new QPushButton(TxtInfoDownloadUpdate, PanelButtons);
  ButtonMiddle->setObjectName(QStringLiteral("ButtonMiddle"));
  ButtonClose = new QPushButton(QStringLiteral("Напомнить позже"), PanelButtons);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  Buttons->addWidget(ButtonMiddle);
  Buttons->addWidget(ButtonClose);
  Text->addWidget(PanelButtons);
  Client->addLayout(Text, 1);

  Layout->addWidget(PanelCheck, 1);
  Layout->addWidget(PanelClient, 1);
  Layout->addWidget(PanelBottom);
  // Shares the stretching place in the layout with PanelCheck; one of the two is shown at a time.
  PanelClient->hide();
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(ButtonMiddle, &QPushButton::clicked, this, [this] { ButtonMiddleClick(); });
  UpdateCheckCancelled = false;
  FirstActive = true;
  resize(520, 300);
}

void TFormUpdate::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormActivate();
}

// The body runs once per window. The timer path calls it while the window is hidden, so the
// showEvent that follows an announcement finds FirstActive false and sends no second request.
void TFormUpdate::FormActivate() {
  if (!FirstActive) return;
  FirstActive = false;
  if (UpdatesTextURL().isEmpty()) return ShowAnswer(TxtMessageUpdatesHostNotSet);
  auto* T = new THttpThread(this);
  UpdateThread = T;
  T->Start();
}

void TFormUpdate::ButtonCancelClick() {
  // reject only hides the window and the request goes on, so this flag is what makes ShowResult
  // ignore the reply.
  UpdateCheckCancelled = true;
  reject();
}

void TFormUpdate::ButtonCloseClick() { reject(); }

void TFormUpdate::ButtonMiddleClick() {
  if (ButtonMiddle->text() == TxtInfoDownloadUpdate) OpenWebAddress(DownloadURL());
}

// Showing the child panels does not make a hidden window visible, so this is harmless on the timer
// path.
void TFormUpdate::ShowAnswer(const QString& Text) {
  ShowUpdateCheckAnswer({PanelCheck, ImageWeb, LabelCheck, PanelBottom, ButtonCancel}, PanelClient, Text);
}

void TFormUpdate::ShowAnnounced(const QStringList& Lines) {
  LabelVersion->setText(Lines.value(0));
  for (qsizetype i = 2; i < Lines.size() && i < 7; ++i)
    Labels[size_t(i - 2)]->setText(QStringLiteral("• ") + Lines[i]);
  PanelCheck->hide();
  PanelBottom->hide();
  PanelClient->show();
  ButtonMiddle->setText(TxtInfoDownloadUpdate);
  // True only on the timer path. Modality has to be set before show, because Qt ignores a change
  // on a visible window.
  if (!isVisible()) {
    setWindowModality(Qt::ApplicationModal);
    show();
  }
}

void ShowUpdateFormIfDue(QWidget* Owner) {
  // Tested first, so without an address neither the settings are read nor a window is made.
  if (UpdatesTextURL().isEmpty()) return;
  if (!UpdateCheckDue()) return;
  auto* Form = new TFormUpdate(Owner);
  FormUpdate = Form;
  Form->FormActivate();
}
