#include "Dialogs/DlgNewReview/DlgNewReview.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <cmath>

#include "Dialogs/DlgCaseReviewGood/DlgCaseReviewGood.h"
#include "Dialogs/DlgUpdates/UpdateSchedule.h"
#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"

bool ReviewPromptShown = false;

QString ReviewVersionKey(const QString& Version) {
  const qsizetype Dot = Version.indexOf(QLatin1Char('.')) + 1;  // from 1; 0 for none
  QString Key = Version;
  Key.remove(QLatin1Char('.'));
  if (Dot > Version.size() - 2) Key += QLatin1Char('0');
  return Key;
}

TReviewStage ReviewStageAt(std::optional<TDateTime> FirstDate, bool SecondStage, int32_t RemindCount, TDateTime At) {
  if (!FirstDate || RemindCount >= 3) return TReviewStage::NotDue;
  const int64_t Days = WholeDaysBetween(At, *FirstDate, 0);
  if (!SecondStage) return Days >= 5 ? TReviewStage::First : TReviewStage::NotDue;
  return Days >= 15 ? TReviewStage::Second : TReviewStage::NotDue;
}

bool ShowReviewPromptIfDue(QWidget* Owner, const std::function<void()>& OnShown) {
  // Without any address to send the user to there is nothing to ask.
  const std::array<QString, 2> Pages = ReviewPageURLs();
  if (ProblemsFormURL().isEmpty() && Pages[0].isEmpty() && Pages[1].isEmpty()) return false;
  const QString V = ReviewVersionKey(ProjectVersion);
  bool Result = false;
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return false;
    if (Reg.ValueExists(QStringLiteral("ReviewNoShow_") + V)) return false;
    const int32_t Count = Reg.ReadInteger(QStringLiteral("RemindLaterCount_") + V, 0);
    const QString FirstName = QStringLiteral("LastReviewDate_") + V;
    const double First = Reg.ValueExists(FirstName) ? Reg.ReadFloat(FirstName, std::nan("")) : std::nan("");
    if (!std::isfinite(First)) {
      Reg.WriteDateTime(FirstName, Now());
      return false;
    }
    const bool Second = Reg.ValueExists(QStringLiteral("ReviewShow5Days_") + V);
    const TReviewStage Stage = ReviewStageAt(First, Second, Count, Now());
    if (Stage == TReviewStage::NotDue) return false;
    ReviewPromptShown = true;
    if (OnShown) OnShown();
    QWidget* Active = QApplication::activeWindow();
    TFormNewReview Form(Active ? Active : Owner);
    if (Stage == TReviewStage::Second) Form.LabelRemindLater->hide();
    const int Answer = Form.exec();
    if (Answer == QDialog::Accepted) {
      if (Stage == TReviewStage::First) {
        Reg.WriteBool(QStringLiteral("ReviewShow5Days_") + V, true);
        Reg.WriteInteger(QStringLiteral("RemindLaterCount_") + V, 0);
      }
      Reg.WriteBool(QStringLiteral("ReviewNoShow_") + V, true);
      Result = true;
    } else if (Stage == TReviewStage::Second) {
      Reg.WriteBool(QStringLiteral("ReviewNoShow_") + V, true);
    } else {
      Reg.WriteBool(QStringLiteral("ReviewShow5Days_") + V, true);
      Reg.WriteInteger(QStringLiteral("RemindLaterCount_") + V, 1);
    }
    Reg.WriteDateTime(QStringLiteral("LastNewReviewDate_") + V, Now());
    Reg.CloseKey();
  } catch (...) {
  }
  return Result;
}

QImage ReviewPicture(int32_t Size) {
  QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  const double S = Size;
  QPainterPath Bubble;
  Bubble.addRoundedRect(QRectF(S * 0.05, S * 0.1, S * 0.9, S * 0.62), S * 0.12, S * 0.12);
  QPainterPath Tail;
  Tail.moveTo(S * 0.25, S * 0.7);
  Tail.lineTo(S * 0.18, S * 0.92);
  Tail.lineTo(S * 0.45, S * 0.7);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0x3a, 0x7b, 0xd5));
  P.drawPath(Bubble.united(Tail));
  QPainterPath Star;
  for (int i = 0; i < 10; ++i) {
    const double A = -M_PI / 2 + i * M_PI / 5, R = (i % 2 ? 0.12 : 0.26) * S;
    const QPointF Pt(S * 0.5 + R * std::cos(A), S * 0.41 + R * std::sin(A));
    if (i == 0)
      Star.moveTo(Pt);
    else
      Star.lineTo(Pt);
  }
  Star.closeSubpath();
  P.setBrush(QColor(0xff, 0xc8, 0x3c));
  P.drawPath(Star);
  return Image.convertToFormat(QImage::Format_ARGB32);
}

void MakeLinkLabel(QLabel* Label) {
  QFont F = Label->font();
  F.setUnderline(true);
  Label->setFont(F);
  Label->setCursor(Qt::PointingHandCursor);
  Label->setObjectName(Label->objectName().isEmpty() ? QStringLiteral("LabelRemindLater") : Label->objectName());
  Label->setAttribute(Qt::WA_Hover);
}

TFormNewReview::TFormNewReview(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormNewReview"));
  setWindowTitle(QStringLiteral("Оцените программу"));
  setFixedSize(740, 307);
  PanelBorder = new QWidget(this);
  PanelBorder->setObjectName(QStringLiteral("PanelBorder"));
  PanelBorder->setGeometry(rect());
  PanelMain = new QWidget(PanelBorder);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  PanelMain->setGeometry(1, 1, width() - 2, height() - 2);
  LabelText1 = new QLabel(QStringLiteral("Пожалуйста, оцените, насколько вы довольны программой"), PanelMain);
  LabelText1->setGeometry(0, 40, PanelMain->width(), 30);
  LabelText1->setAlignment(Qt::AlignCenter);
  QFont Big = LabelText1->font();
  Big.setPointSizeF(Big.pointSizeF() * 1.4);
  LabelText1->setFont(Big);
  const QString Name = ProductLatinName;
  LabelText2 = new QLabel(Name.left(ProductName.size()), PanelMain);
  LabelText3 = new QLabel(Name.mid(ProductName.size()), PanelMain);
  LabelText3->setObjectName(QStringLiteral("LabelAccent"));
  for (QLabel* L : {LabelText2, LabelText3}) {
    QFont F = Big;
    F.setBold(true);
    F.setPointSizeF(Big.pointSizeF() * 1.3);
    L->setFont(F);
    L->adjustSize();
  }
  const int NameLeft = (PanelMain->width() - LabelText2->width() - LabelText3->width()) / 2;
  LabelText2->move(NameLeft, 82);
  LabelText3->move(NameLeft + LabelText2->width(), 82);
  ButtonProblems = new QPushButton(QStringLiteral("Есть некоторые проблемы\nв использовании"), PanelMain);
  ButtonProblems->setObjectName(QStringLiteral("ButtonProblems"));
  ButtonProblems->setGeometry(123, 164, 227, 54);
  ButtonExcellent = new QPushButton(QStringLiteral("Отличная программа!"), PanelMain);
  ButtonExcellent->setObjectName(QStringLiteral("ButtonExcellent"));
  ButtonExcellent->setGeometry(388, 164, 227, 54);
  ButtonExcellent->setDefault(true);
  ButtonClose = new QPushButton(QStringLiteral("×"), PanelMain);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setFlat(true);
  ButtonClose->setToolTip(TxtInfoClose);
  ButtonClose->setGeometry(PanelMain->width() - 28, 8, 20, 20);
  LabelRemindLater = new QLabel(QStringLiteral("Напомнить позже"), PanelMain);
  MakeLinkLabel(LabelRemindLater);
  LabelRemindLater->adjustSize();
  LabelRemindLater->move((PanelMain->width() - LabelRemindLater->width()) / 2, 240);
  LabelRemindLater->installEventFilter(this);
  Image = new QLabel(PanelMain);
  Image->setPixmap(QPixmap::fromImage(ReviewPicture(64)));
  Image->setGeometry(PanelMain->width() - 76, PanelMain->height() - 76, 64, 64);
  // A button whose page is not set is hidden.
  const std::array<QString, 2> Pages = ReviewPageURLs();
  ButtonProblems->setVisible(!ProblemsFormURL().isEmpty());
  ButtonExcellent->setVisible(!Pages[0].isEmpty() || !Pages[1].isEmpty());
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(ButtonExcellent, &QPushButton::clicked, this, [this] { ButtonExcellentClick(); });
  connect(ButtonProblems, &QPushButton::clicked, this, [this] { ButtonProblemsClick(); });
  FDragger = new TWindowDragger(this);
  for (QWidget* W : {PanelMain, static_cast<QWidget*>(Image), static_cast<QWidget*>(LabelText1),
                     static_cast<QWidget*>(LabelText2), static_cast<QWidget*>(LabelText3)})
    FDragger->Watch(W);
}

void TFormNewReview::ButtonCloseClick() { reject(); }

void TFormNewReview::ButtonExcellentClick() {
  const bool RemindVisible = !LabelRemindLater->isHidden();
  hide();
  if (ShowReviewSiteChoice(RemindVisible))
    accept();
  else
    reject();
}

void TFormNewReview::ButtonProblemsClick() {
  OpenWebAddress(ProblemsFormURL());
  accept();
}

bool TFormNewReview::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == LabelRemindLater) {
    if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
      ButtonCloseClick();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}
