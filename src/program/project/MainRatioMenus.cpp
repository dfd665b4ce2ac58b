// The two ratio lists (the ratio button's pop-up and the main menu's "Пропорции проекта"), drawn in
// two columns in the dark look of the other menus with the project's kind in bold in the pop-up, and
// the ratio button that opens its pop-up on a click or after the pointer rested on it.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "program/window/Main.h"
#include "controls/SkinArt.h"
#include "engine/project/SplicerClass.h"
#include "foundation/AppLog.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// Same order as RatioMenuItems, since MenuItemProjectRatioClick uses the index of the matching
// name to find the pop-up's item.
const char* const SubmenuNames[6] = {"MenuItemProjectRatioAuto", "MenuItemProjectRatio16x9", "MenuItemProjectRatio4x3",
                                     "MenuItemProjectRatio1x1",  "MenuItemProjectRatio9x16", "MenuItemProjectRatioXxY"};

// Used both for measuring the first column and for drawing, so that the two agree.
QFont RatioMenuFont() { return QApplication::font("QMenu"); }

// The button's arrow stands at its right end, this far from the edge; the pointer over it is over
// the glyph part.
constexpr int32_t RatioArrowWidth = 11;
constexpr int32_t RatioArrowMargin = 3;

// On a button 100 wide the arrow part begins at 86, that is 100 - 11 - 3. ButtonPrjRatioMouseMove
// uses the same edge to tell the two parts apart.
int32_t RatioGlyphLeft(const QPushButton* B) { return B->width() - RatioArrowWidth - RatioArrowMargin; }

// Declared ahead because PlaceRatioArrow uses it before its definition.
QLabel* RatioArrowOf(const QPushButton* B);

void PlaceRatioArrow(const QPushButton* B) {
  if (QLabel* Arrow = RatioArrowOf(B)) Arrow->setGeometry(RatioGlyphLeft(B), (B->height() - 12) / 2, RatioArrowWidth, 12);
}

// Paints a ratio menu with the ratio drawing instead of the look's: every item through
// DrawRatioMenuItem, separators as a line.
class TRatioMenuPainter : public QObject {
public:
  // The menu is the parent and deletes the painter with itself. The width and the bold index come
  // as functions, so each paint reads the current values; an empty BoldIndex means that nothing is
  // bold.
  TRatioMenuPainter(QMenu* Menu, std::function<int32_t()> Tag, std::function<int32_t()> BoldIndex)
      : QObject(Menu), FMenu(Menu), FTag(std::move(Tag)), FBoldIndex(std::move(BoldIndex)) {}

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    // Only painting is taken over; keys, pointer and the rest reach the menu as usual. Returning
    // true after painting keeps the menu's own drawing out, its check marks included.
    if (Event->type() != QEvent::Paint) return false;
    QPainter P(FMenu);
    P.fillRect(FMenu->rect(), SkinMenu);
    P.setPen(SkinBorder);
    P.drawRect(FMenu->rect().adjusted(0, 0, -1, -1));
    const QList<QAction*> Actions = FMenu->actions();
    const int32_t Bold = FBoldIndex ? FBoldIndex() : -1;
    // The index counts the separator and hidden items as well, and RatioBoldIndex numbers its
    // results to match.
    for (int32_t i = 0; i < Actions.size(); ++i) {
      QAction* A = Actions[i];
      if (!A->isVisible()) continue;
      const QRect R = FMenu->actionGeometry(A);
      if (A->isSeparator()) {
        P.setPen(SkinBorder);
        // Starts 33 pixels in, at the same edge as the item texts.
        P.drawLine(R.left() + 33, R.center().y(), R.right() - 4, R.center().y());
        continue;
      }
      TMainForm::DrawRatioMenuItem(P, R, A->text(), FTag(), A == FMenu->activeAction(), i == Bold, RatioMenuFont());
    }
    return true;
  }

private:
  QMenu* FMenu;
  std::function<int32_t()> FTag;
  std::function<int32_t()> FBoldIndex;
};

// Passes the ratio button's pointer events to the window.
class TRatioButtonHook : public QObject {
public:
  TRatioButtonHook(QObject* Parent, TMainForm* Form) : QObject(Parent), F(Form) {}

protected:
  // Returns false throughout, so the button still handles each event itself.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::Resize: PlaceRatioArrow(qobject_cast<QPushButton*>(Watched)); break;
      case QEvent::Enter: F->ButtonPrjRatioMouseEnter(qobject_cast<QPushButton*>(Watched)); break;
      case QEvent::Leave: F->ButtonPrjRatioMouseLeave(); break;
      // These arrive without a pressed button only because SetUpRatioButton turns mouse tracking
      // on.
      case QEvent::MouseMove: F->ButtonPrjRatioMouseMove(static_cast<QMouseEvent*>(Event)->position().toPoint().x()); break;
      default: break;
    }
    return false;
  }

private:
  TMainForm* F;
};

// The 11 x 12 arrow of the ratio button: down (closed) or up (open).
QPixmap RatioArrowPicture(bool Up) {
  QPixmap Pixmap(RatioArrowWidth, 12);
  Pixmap.fill(Qt::transparent);
  QPainter P(&Pixmap);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xC3, 0xCA, 0xD5));
  const QPolygonF Down{QPointF(1, 4), QPointF(10, 4), QPointF(5.5, 9)};
  const QPolygonF Upward{QPointF(1, 8), QPointF(10, 8), QPointF(5.5, 3)};
  P.drawPolygon(Up ? Upward : Down);
  return Pixmap;
}

QLabel* RatioArrowOf(const QPushButton* B) {
  // Null for a missing button or one not yet set up; the callers test for it.
  return B ? B->findChild<QLabel*>(QStringLiteral("RatioArrow"), Qt::FindDirectChildrenOnly) : nullptr;
}

void ShowRatioArrow(const QPushButton* B, bool Up) {
  if (QLabel* Arrow = RatioArrowOf(B)) Arrow->setPixmap(RatioArrowPicture(Up));
}

}  // namespace

// Gives the place in the pop-up's action list, where the separator is number 3. That is why 1:1 is
// 4 and 9:16 is 5.
int32_t TMainForm::RatioBoldIndex(bool AutoRatio, TPoint Ratio) {
  if (AutoRatio || (Ratio.X == 0 && Ratio.Y == 0)) return 0;
  const std::pair<TPoint, int32_t> Known[] = {{TPoint(16, 9), 1}, {TPoint(4, 3), 2}, {TPoint(1, 1), 4}, {TPoint(9, 16), 5}};
  // Terms are compared exactly, so 1920 : 1080 is not taken for 16 : 9 and gives 6, the X:Y item.
  for (const auto& [R, Index] : Known)
    if (R.X == Ratio.X && R.Y == Ratio.Y) return Index;
  return 6;
}

// The first column is the part of a caption before its first blank: of "16:9   YouTube" only
// "16:9" is measured. Captions without a blank, and the separator, do not widen it.
int32_t TMainForm::RatioFirstColumnWidth(const QMenu* Menu, const QFont& Font) {
  const QFontMetrics M(Font);
  int32_t Width = 0;
  if (!Menu) return 0;
  for (const QAction* A : Menu->actions()) {
    const QString Caption = A->text();
    const int32_t Blank = Caption.indexOf(QLatin1Char(' '));
    if (Blank < 0) continue;
    Width = std::max(Width, M.horizontalAdvance(Caption.left(Blank).trimmed()));
  }
  return Width;
}

void TMainForm::DrawRatioMenuItem(QPainter& Painter, const QRect& Rect, const QString& Caption, int32_t Tag,
                                  bool Selected, bool Bold, const QFont& Font) {
  QRect R = Rect;
  // The 33 pixels at the left are left unpainted here, so the highlight of a selected item starts
  // after them.
  R.setLeft(R.left() + 33);
  Painter.fillRect(R, Selected ? SkinAccent : SkinMenu);
  QFont F = Font;
  F.setBold(Bold);
  Painter.setFont(F);
  Painter.setPen(Selected ? SkinIconHover : SkinText);
  const QFontMetrics M(F);
  const int32_t Top = R.top() + (R.height() - M.height()) / 2 + M.ascent();
  const int32_t Blank = Caption.indexOf(QLatin1Char(' '));
  // A caption of one word belongs to neither column and is drawn whole.
  if (Blank < 0) {
    Painter.drawText(R.left() + 5, Top, Caption);
    return;
  }
  Painter.drawText(R.left() + 5, Top, Caption.left(Blank).trimmed());
  // Tag is the first column's width. With 30 for it and 9 for three blanks, the second column
  // starts at 44 from the text area's edge, while the first starts at 5.
  Painter.drawText(R.left() + Tag + M.horizontalAdvance(QStringLiteral("   ")) + 5, Top, Caption.mid(Blank).trimmed());
}

// Builds on CreateRatioMenu, which must have made the items before; it changes their captions,
// adds the drawing and sets up the button and its timers.
void TMainForm::CreateRatioMenus() {
  const QString Captions[6] = {QStringLiteral("Автоматически"),    QStringLiteral("16:9   YouTube"),
                               QStringLiteral("4:3   Старые ТВ"),   QStringLiteral("1:1   Квадрат"),
                               QStringLiteral("9:16   Мобильные"), QStringLiteral("X:Y   Другой")};
  // The blanks inside a caption split it into its two columns when it is drawn.
  for (int i = 0; i < 6; ++i)
    if (RatioMenuItems[size_t(i)]) RatioMenuItems[size_t(i)]->setText(Captions[i]);
  if (PopupMenuRatio && RatioMenuItems[3]) {
    QAction* Sep = new QAction(PopupMenuRatio);
    Sep->setSeparator(true);
    Sep->setObjectName(QStringLiteral("MI_RatioSep1"));
    // Goes in front of 1:1, which shifts the later items by one in the action list but not in
    // RatioMenuItems.
    PopupMenuRatio->insertAction(RatioMenuItems[3], Sep);
  }
  // The pop-up shows no check: every item may be unchecked.
  if (RatioMenuItems[0] && RatioMenuItems[0]->actionGroup())
    RatioMenuItems[0]->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  if (PopupMenuRatio) {
    PopupMenuRatio->installEventFilter(new TRatioMenuPainter(
        PopupMenuRatio, [this] { return PopupMenuRatioTag; },
        [this] { return Editor ? RatioBoldIndex(Editor->AutoRatio(), Editor->Ratio()) : 0; }));
    connect(PopupMenuRatio, &QMenu::aboutToShow, this, [this] { PopupMenuRatioPopup(); });
  }
  if (QAction* Item = MenuItem(QStringLiteral("MenuItemProjectRatio")); Item && Item->menu()) {
    QMenu* Sub = Item->menu();
    // No bold function is passed, so the submenu marks no kind.
    Sub->installEventFilter(new TRatioMenuPainter(Sub, [this] { return MenuItemProjectRatioTag; }, nullptr));
    connect(Sub, &QMenu::aboutToShow, this, [this] { MenuItemProjectRatioPrepare(); });
  }

  // The first timer opens the pop-up after the pointer has rested on the button; the second marks
  // the 150 ms after closing in which a click does not open it again.
  TimerPopupMenuRatioPopup = MakeWindowTimer("TimerPopupMenuRatioPopup", 3000, &TMainForm::TimerPopupMenuRatioPopupTimer);
  TimerPopupMenuRatioClosed = MakeWindowTimer("TimerPopupMenuRatioClosed", 150, &TMainForm::TimerPopupMenuRatioClosedTimer);

  SetUpRatioButton(qobject_cast<QPushButton*>(ButtonPrjRatio));
}

void TMainForm::SetUpRatioButton(QPushButton* B) {
  if (!B) return;
  B->setToolTip(QStringLiteral("Пропорции проекта"));
  // The arrow is a picture over the button's right end that leaves the pointer to the button.
  auto* Arrow = new QLabel(B);
  Arrow->setObjectName(QStringLiteral("RatioArrow"));
  Arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  Arrow->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0;"));
  ShowRatioArrow(B, false);
  PlaceRatioArrow(B);
  // Without this the button would report moves only while it is held down.
  B->setMouseTracking(true);
  B->installEventFilter(new TRatioButtonHook(B, this));
  connect(B, &QPushButton::clicked, this, [this, B] { ButtonPrjRatioClick(B); });
}

// The button last entered or clicked, or the main one if that is gone or was never set.
QPushButton* TMainForm::RatioButton() const {
  if (auto* B = qobject_cast<QPushButton*>(RatioButtonActive.data())) return B;
  return qobject_cast<QPushButton*>(ButtonPrjRatio);
}

void TMainForm::PopupMenuRatioPopup() {
  // With every check cleared, the item chosen next is the one MI_RatioClick finds. Clearing does
  // not emit triggered, so no command runs. A second call while the menu opens gives the same
  // result.
  for (QAction* A : RatioMenuItems)
    if (A) A->setChecked(false);
  PopupMenuRatioTag = RatioFirstColumnWidth(PopupMenuRatio, RatioMenuFont());
}

void TMainForm::MenuItemProjectRatioPrepare() {
  QAction* Item = MenuItem(QStringLiteral("MenuItemProjectRatio"));
  if (!Item || !Item->menu()) return;
  MenuItemProjectRatioTag = RatioFirstColumnWidth(Item->menu(), RatioMenuFont());
  int32_t Checked = rmiXxY;
  if (Editor) {
    // Index 4, which is 1:1, becomes 3 and 6 becomes 5; 0 to 2 lie before the separator and stay.
    const int32_t Bold = RatioBoldIndex(Editor->AutoRatio(), Editor->Ratio());
    // The draw index counts the separator; the items do not.
    Checked = Bold >= 4 ? Bold - 1 : Bold;
  }
  // The submenu draws no check: the kind it stands for is only kept.
  MenuItemProjectRatioChecked = Checked;
}

void TMainForm::MenuItemProjectRatioClick(QAction* Sender) {
  // A kind whose pop-up item is still checked from an earlier choice is chosen already.
  for (size_t i = 0; Sender && i < 6; ++i)
    if (Sender->objectName() == QLatin1String(SubmenuNames[i]) && RatioMenuItems[i]) {
      // The group lets a checked item be unchecked, so triggering one would clear its check, and
      // MI_RatioClick would find none and take 16:9.
      if (!RatioMenuItems[i]->isChecked()) RatioMenuItems[i]->trigger();
      return;
    }
}

// ---- The ratio button ----

void TMainForm::ButtonPrjRatioClick(QPushButton* Sender) {
  // The timer calls this without a sender; the button entered last then stands.
  if (Sender) RatioButtonActive = Sender;
  QPushButton* B = RatioButton();
  if (!B || !PopupMenuRatio) return;
  if (TimerPopupMenuRatioClosed->Enabled()) {
    // The click that closed the menu does not open it again.
    TimerPopupMenuRatioClosed->SetEnabled(false);
    ButtonPrjRatioDown = false;
    ShowRatioArrow(B, false);
    return;
  }
  TimerPopupMenuRatioPopup->SetEnabled(false);
  TimerPopupMenuRatioClosed->SetEnabled(false);
  // While this is set, entering another button does not change the active one.
  ButtonPrjRatioDown = true;
  ShowRatioArrow(B, true);
  PopupMenuRatioPopup();
  const QPoint At = PopupMenuRatioPlace();
  if (PopupMenuRatioExec)
    PopupMenuRatioExec(PopupMenuRatio, At);
  else
    PopupMenuRatio->exec(At);
  // Off and on again, so the 150 ms are counted from the closing.
  TimerPopupMenuRatioClosed->SetEnabled(false);
  TimerPopupMenuRatioClosed->SetEnabled(true);
  // The pointer may have started the resting timer while the menu was open.
  TimerPopupMenuRatioPopup->SetEnabled(false);
  ButtonPrjRatioDown = false;
  ShowRatioArrow(B, false);
  // Keeps the resting pointer from opening the menu again until it leaves the button or the
  // closing timer has run.
  ButtonPrjRatioTag = 1;
  B->update();
}

QPoint TMainForm::PopupMenuRatioPlace() const {
  const QPushButton* B = RatioButton();
  if (!B || !PopupMenuRatio) return QPoint();
  const QPoint Corner = B->mapToGlobal(QPoint(B->width(), B->height()));
  // Right edges line up: a button corner at 500, 300 and a menu 180 wide give 320, 302.
  return QPoint(Corner.x() - PopupMenuRatio->sizeHint().width(), Corner.y() + 2);
}

void TMainForm::ButtonPrjRatioMouseEnter(QPushButton* Sender) {
  if (Sender && !ButtonPrjRatioDown) RatioButtonActive = Sender;
  // A running count is not started over, and none starts just after the menu has closed.
  if (TimerPopupMenuRatioPopup->Enabled() || TimerPopupMenuRatioClosed->Enabled() || ButtonPrjRatioTag == 1) return;
  TimerPopupMenuRatioPopup->SetEnabled(false);
  TimerPopupMenuRatioPopup->SetInterval(3000);
  TimerPopupMenuRatioPopup->SetEnabled(true);
}

void TMainForm::ButtonPrjRatioMouseMove(int32_t X) {
  const QPushButton* B = RatioButton();
  if (!B) return;
  // Over the arrow the menu opens after 200 ms, elsewhere after 3 seconds.
  const int32_t Wanted = X >= RatioGlyphLeft(B) ? 200 : 3000;
  if (TimerPopupMenuRatioPopup->Interval() != Wanted) TimerPopupMenuRatioPopup->SetInterval(Wanted);
}

void TMainForm::ButtonPrjRatioMouseLeave() {
  TimerPopupMenuRatioPopup->SetEnabled(false);
  ButtonPrjRatioTag = 0;
}

void TMainForm::TimerPopupMenuRatioPopupTimer() {
  // Stopped first, because the call below can block for as long as the menu is open.
  TimerPopupMenuRatioPopup->SetEnabled(false);
  ButtonPrjRatioClick();
}

void TMainForm::TimerPopupMenuRatioClosedTimer() {
  // From here on a click or a resting pointer can open the menu again.
  TimerPopupMenuRatioPopup->SetEnabled(false);
  TimerPopupMenuRatioClosed->SetEnabled(false);
  ButtonPrjRatioTag = 0;
}
