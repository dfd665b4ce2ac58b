/*
 * Decides from dates and counters in the registry whether to ask for a review, shows the question
 * and writes back what the answer means for the next time. ReviewStageAt holds the timing rule
 * without touching the registry, while ShowReviewPromptIfDue reads the values, runs the modal form
 * and stores the outcome. The form reports through its dialog result alone: Accepted for a
 * positive answer, Rejected for closing or postponing. MakeReviewFrame builds the widgets that do
 * not depend on the question, and the form adds its two answer buttons to them.
 */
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

// Dot is the 1-based place of the first point, so the test asks whether fewer than two characters
// follow it. "9.5" has size 3 and Dot 2, and 2 > 1 gives "950". Without a point Dot is 0: "21"
// stays "21", but a single "9" becomes "90", since 0 > -1.
QString ReviewVersionKey(const QString& Version) {
  const qsizetype Dot = Version.indexOf(QLatin1Char('.')) + 1;  // from 1; 0 for none
  QString Key = Version;
  Key.remove(QLatin1Char('.'));
  if (Dot > Version.size() - 2) Key += QLatin1Char('0');
  return Key;
}

// Both limits count from the same first date, not from the last answer. On day 7 a user in the
// first stage is due, while one already in the second waits until day 15. A missing date or a
// count of three or more ends the question before any days are counted.
TReviewStage ReviewStageAt(std::optional<TDateTime> FirstDate, bool SecondStage, int32_t RemindCount, TDateTime At) {
  if (!FirstDate || RemindCount >= 3) return TReviewStage::NotDue;
  const int64_t Days = WholeDaysBetween(At, *FirstDate, 0);
  if (!SecondStage) return Days >= 5 ? TReviewStage::First : TReviewStage::NotDue;
  return Days >= 15 ? TReviewStage::Second : TReviewStage::NotDue;
}

// Registry values carry the version key in their names, so a new key starts with a fresh date and
// count. A user who closes the prompt twice sees it from day 5 and again from day 15, then no more
// for that version. An exception on the way is swallowed, so closing the program goes on.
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
    // NaN stands for both a missing and an unreadable date. Either way the count of days starts
    // now and the prompt waits for a later run.
    if (!std::isfinite(First)) {
      Reg.WriteDateTime(FirstName, Now());
      return false;
    }
    const bool Second = Reg.ValueExists(QStringLiteral("ReviewShow5Days_") + V);
    const TReviewStage Stage = ReviewStageAt(First, Second, Count, Now());
    if (Stage == TReviewStage::NotDue) return false;
    // Set before the modal loop starts, so code that runs while the prompt is open already sees
    // it.
    ReviewPromptShown = true;
    if (OnShown) OnShown();
    QWidget* Active = QApplication::activeWindow();
    TFormNewReview Form(Active ? Active : Owner);
    // Must come before exec(): ButtonExcellentClick reads this state to tell the site choice
    // whether postponing is still offered.
    if (Stage == TReviewStage::Second) Form.LabelRemindLater->hide();
    const int Answer = Form.exec();
    if (Answer == QDialog::Accepted) {
      // A positive answer in the first stage also writes the second-stage marker and a zero count.
      // ReviewNoShow_ alone already ends the prompt for this version, as it is tested before the
      // others.
      if (Stage == TReviewStage::First) {
        Reg.WriteBool(QStringLiteral("ReviewShow5Days_") + V, true);
        Reg.WriteInteger(QStringLiteral("RemindLaterCount_") + V, 0);
      }
      Reg.WriteBool(QStringLiteral("ReviewNoShow_") + V, true);
      Result = true;
    } else if (Stage == TReviewStage::Second) {
      Reg.WriteBool(QStringLiteral("ReviewNoShow_") + V, true);
    } else {
      // Postponing in the first stage moves the user to the second and sets the count to 1, still
      // below the limit of 3 in ReviewStageAt.
      Reg.WriteBool(QStringLiteral("ReviewShow5Days_") + V, true);
      Reg.WriteInteger(QStringLiteral("RemindLaterCount_") + V, 1);
    }
    Reg.WriteDateTime(QStringLiteral("LastNewReviewDate_") + V, Now());
    Reg.CloseKey();
  } catch (...) {
  }
  return Result;
}

// Each measure is a fraction of Size, so the drawing scales as a whole.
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
  // The tail starts at 0.7, inside the bubble that ends at 0.72. Uniting the paths keeps that
  // overlap filled, where one odd-even path would leave a gap.
  P.drawPath(Bubble.united(Tail));
  QPainterPath Star;
  for (int i = 0; i < 10; ++i) {
    // Ten points, 36 degrees apart, alternate between the outer and inner radius. The angle starts
    // at -90 degrees, which is the top because y grows downwards. At Size 64 the radii are 16.64
    // and 7.68 round the centre (32, 26.24).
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

TReviewFrame MakeReviewFrame(QDialog* Form, const QSize& Size, const QString& Question, const QString& NamePrefix,
                             bool BigName, int NameY, int RemindY) {
  TReviewFrame F;
  Form->setFixedSize(Size);
  F.PanelBorder = new QWidget(Form);
  F.PanelBorder->setObjectName(QStringLiteral("PanelBorder"));
  F.PanelBorder->setGeometry(Form->rect());
  F.PanelMain = new QWidget(F.PanelBorder);
  F.PanelMain->setObjectName(QStringLiteral("PanelMain"));
  // One pixel less on each side leaves PanelBorder visible as a thin line.
  F.PanelMain->setGeometry(1, 1, Size.width() - 2, Size.height() - 2);
  F.LabelText1 = new QLabel(Question, F.PanelMain);
  F.LabelText1->setGeometry(0, 40, F.PanelMain->width(), 30);
  F.LabelText1->setAlignment(Qt::AlignCenter);
  QFont Big = F.LabelText1->font();
  Big.setPointSizeF(Big.pointSizeF() * 1.4);
  F.LabelText1->setFont(Big);
  // The program's name in two halves, the second in the accent colour.
  const QString Name = ProductLatinName;
  // The name is cut after as many characters as ProductName has, so the two constants must fit
  // each other in length.
  F.LabelText2 = new QLabel(NamePrefix + Name.left(ProductName.size()), F.PanelMain);
  F.LabelText3 = new QLabel(Name.mid(ProductName.size()), F.PanelMain);
  F.LabelText3->setObjectName(QStringLiteral("LabelAccent"));
  for (QLabel* L : {F.LabelText2, F.LabelText3}) {
    QFont N = Big;
    if (BigName) {
      N.setBold(true);
      N.setPointSizeF(Big.pointSizeF() * 1.3);
    }
    L->setFont(N);
    L->adjustSize();
  }
  // Needs the final label widths, hence adjustSize() after the font is set. In a panel 738 wide,
  // halves of 200 and 138 start at 200 and 400.
  const int NameLeft = (F.PanelMain->width() - F.LabelText2->width() - F.LabelText3->width()) / 2;
  F.LabelText2->move(NameLeft, NameY);
  F.LabelText3->move(NameLeft + F.LabelText2->width(), NameY);
  F.ButtonClose = new QPushButton(QStringLiteral("×"), F.PanelMain);
  F.ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  F.ButtonClose->setFlat(true);
  F.ButtonClose->setToolTip(TxtInfoClose);
  F.ButtonClose->setGeometry(F.PanelMain->width() - 28, 8, 20, 20);
  F.LabelRemindLater = new QLabel(QStringLiteral("Напомнить позже"), F.PanelMain);
  MakeLinkLabel(F.LabelRemindLater);
  F.LabelRemindLater->adjustSize();
  F.LabelRemindLater->move((F.PanelMain->width() - F.LabelRemindLater->width()) / 2, RemindY);
  F.Image = new QLabel(F.PanelMain);
  F.Image->setPixmap(QPixmap::fromImage(ReviewPicture(64)));
  F.Image->setGeometry(F.PanelMain->width() - 76, F.PanelMain->height() - 76, 64, 64);
  // Dragged by the panel, the picture and the texts.
  auto* Dragger = new TWindowDragger(Form);
  // The close button and the link are left out, so that a press on them is not taken for a drag.
  for (QWidget* W : {F.PanelMain, static_cast<QWidget*>(F.Image), static_cast<QWidget*>(F.LabelText1),
                     static_cast<QWidget*>(F.LabelText2), static_cast<QWidget*>(F.LabelText3)})
    Dragger->Watch(W);
  return F;
}

void MakeLinkLabel(QLabel* Label) {
  QFont F = Label->font();
  F.setUnderline(true);
  Label->setFont(F);
  Label->setCursor(Qt::PointingHandCursor);
  // A label that already has an object name keeps it, which lets a caller name its link
  // differently.
  Label->setObjectName(Label->objectName().isEmpty() ? QStringLiteral("LabelRemindLater") : Label->objectName());
  Label->setAttribute(Qt::WA_Hover);
}

TFormNewReview::TFormNewReview(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormNewReview"));
  setWindowTitle(QStringLiteral("Оцените программу"));
  const TReviewFrame Frame = MakeReviewFrame(this, QSize(740, 307),
                                             QStringLiteral("Пожалуйста, оцените, насколько вы довольны программой"),
                                             QString(), true, 82, 240);
  PanelBorder = Frame.PanelBorder;
  PanelMain = Frame.PanelMain;
  LabelText1 = Frame.LabelText1;
  LabelText2 = Frame.LabelText2;
  LabelText3 = Frame.LabelText3;
  ButtonClose = Frame.ButtonClose;
  LabelRemindLater = Frame.LabelRemindLater;
  Image = Frame.Image;
  ButtonProblems = new QPushButton(QStringLiteral("Есть некоторые проблемы\nв использовании"), PanelMain);
  ButtonProblems->setObjectName(QStringLiteral("ButtonProblems"));
  ButtonProblems->setGeometry(123, 164, 227, 54);
  ButtonExcellent = new QPushButton(QStringLiteral("Отличная программа!"), PanelMain);
  ButtonExcellent->setObjectName(QStringLiteral("ButtonExcellent"));
  ButtonExcellent->setGeometry(388, 164, 227, 54);
  ButtonExcellent->setDefault(true);
  // QLabel has no clicked signal, so the link's clicks are picked up in eventFilter.
  LabelRemindLater->installEventFilter(this);
  // A button whose page is not set is hidden.
  const std::array<QString, 2> Pages = ReviewPageURLs();
  ButtonProblems->setVisible(!ProblemsFormURL().isEmpty());
  ButtonExcellent->setVisible(!Pages[0].isEmpty() || !Pages[1].isEmpty());
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(ButtonExcellent, &QPushButton::clicked, this, [this] { ButtonExcellentClick(); });
  connect(ButtonProblems, &QPushButton::clicked, this, [this] { ButtonProblemsClick(); });
}

void TFormNewReview::ButtonCloseClick() { reject(); }

void TFormNewReview::ButtonExcellentClick() {
  const bool RemindVisible = !LabelRemindLater->isHidden();
  // Hiding a dialog ends its exec() loop, yet exec() returns only after this handler does. The
  // result set below, once the site choice is over, is therefore the one the caller gets.
  hide();
  if (ShowReviewSiteChoice(RemindVisible))
    accept();
  else
    reject();
}

// Opening the form counts as a positive answer, so the prompt does not return for this version.
void TFormNewReview::ButtonProblemsClick() {
  OpenWebAddress(ProblemsFormURL());
  accept();
}

bool TFormNewReview::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == LabelRemindLater) {
    // Acts on the release of the left button and consumes it; other events of the label go on to
    // QDialog. The link and the close button thus give the same Rejected result.
    if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
      ButtonCloseClick();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}
