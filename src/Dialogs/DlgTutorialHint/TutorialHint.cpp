/*
 * Takes a hint from the "already shown?" check to the user's answer. ShowTutorialHint turns a hint
 * down with 2 or marks it as shown, lets Compose paint the widget's Picture, then blocks in Exec.
 * Exec runs a nested event loop with the widget as a filter on the whole application, and the
 * filter ends that loop through Done. The set in OpenHints is shared with IsTutorialHintVisible
 * and holds a name from just before the widget is made until ShowTutorialHint returns.
 */
#include "Dialogs/DlgTutorialHint/TutorialHint.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSet>

#include "Dialogs/DlgTutorialHint/HintHost.h"
#include "Dialogs/DlgTutorialHint/TutorialHintPicture.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"

namespace {
QSet<QString>& OpenHints() {
  static QSet<QString> Open;
  return Open;
}
}  // namespace

TFormTutorialHint::TFormTutorialHint(QWidget* Owner) : QWidget(Owner) {
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

TFormTutorialHint::~TFormTutorialHint() {
  if (FLoop) FLoop->exit(FResult);
  qApp->removeEventFilter(this);
}

// The close button is tested first, so it wins where a target overlaps it. An empty target
// contains no point and can stay in the list.
int TFormTutorialHint::ResultAt(const QPoint& Pos) const {
  if (CloseRect.contains(Pos)) return 2;
  for (const QRect& T : Targets)
    if (T.contains(Pos)) return 1;
  return Elsewhere;
}

void TFormTutorialHint::Done(int Result) {
  FResult = Result;
  if (FLoop) FLoop->exit(Result);
}

int TFormTutorialHint::Exec() {
  QEventLoop Loop;
  FLoop = &Loop;
  show();
  raise();
  setFocus();
  // Installed on the application because keys and presses may go to other widgets. FLoop is set
  // before this, since the filter ignores events without it, and cleared before Loop goes out of
  // scope.
  qApp->installEventFilter(this);
  FResult = Loop.exec();
  qApp->removeEventFilter(this);
  FLoop = nullptr;
  hide();
  return FResult;
}

void TFormTutorialHint::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.drawImage(0, 0, Picture);
}

bool TFormTutorialHint::eventFilter(QObject* Watched, QEvent* Event) {
  // Qt sends input to the native window object first and then to the widget; only the widget's
  // delivery is acted on.
  if (!FLoop || !Watched->isWidgetType()) return false;
  switch (Event->type()) {
    case QEvent::KeyPress:
      Done(2);
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // Watched may be another widget with its own origin, so the position goes through global
      // coordinates.
      const QPointF Global = static_cast<QMouseEvent*>(Event)->globalPosition();
      Done(ResultAt(mapFromGlobal(Global.toPoint())));
      return true;
    }
    case QEvent::MouseMove: {
      const QPoint At = mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
      const bool Hover = CloseRect.contains(At);
      if (Hover != FHover && !CloseRect.isEmpty()) {
        FHover = Hover;
        TutorialHintPicture::CloseButtonFrame(Picture, CloseRect, Hover);
        update(CloseRect);
      }
      return true;
    }
    // Swallowed without closing the hint, so the controls under it do not scroll, take a drop or
    // react to a release.
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
      return true;
    default:
      return false;
  }
}

QRect HintTargetOf(const QWidget* Control, const QWidget* Window) {
  // mapTo needs Window to be an ancestor of Control.
  if (!Control || !Window) return QRect();
  return QRect(Control->mapTo(Window, QPoint(0, 0)), Control->size());
}

bool IsTutorialHintVisible(const QString& Value) { return OpenHints().contains(Value); }

int ShowTutorialHint(IHintHost& Host, const QString& Value, bool Repaint,
                     const std::function<void(TFormTutorialHint&)>& Compose) {
  QWidget* Window = Host.HintWindow();
  if (!Window || Window->isMinimized() || OpenHints().contains(Value)) return 2;
  TRegistry Reg;
  if (!OpenProgramRegKey(&Reg)) return 2;
  if (Reg.ValueExists(Value)) return 2;

  // The notices wait while the hint is open; they get their state back on every way out.
  TTimer* News = Host.HintNewsTimer();
  // Locals die in reverse order: the widget first, then the name in OpenHints, and the timer
  // resumes last.
  struct TNewsWait {
    TTimer* Timer;
    bool Was;
    ~TNewsWait() {
      if (!Timer) return;
      Timer->SetEnabled(Was);
      Timer->Tag = 0;
    }
  } Wait{News, News && News->Enabled()};
  if (News) {
    News->Tag = 1;
    News->SetEnabled(false);
  }
  if (Repaint) Window->repaint();
  // Written before Compose runs, so a hint whose Compose throws still counts as shown. Only the
  // value's existence is tested, not its content.
  Reg.WriteBool(Value, true);
  Window->raise();
  Window->activateWindow();

  struct TOpen {
    QString Value;
    ~TOpen() { OpenHints().remove(Value); }
  } Open{Value};
  OpenHints().insert(Value);
  TFormTutorialHint Hint(Window);
  Hint.setObjectName(Value.left(Value.size() - 4));  // "FormCuttingHintShow" -> "FormCuttingHint"
  // The hint covers the client area from its origin, no larger than the screen's work area.
  QSize Size = Window->size();
  if (const QScreen* Screen = Window->screen()) Size = Size.boundedTo(Screen->availableGeometry().size());
  Hint.setGeometry(QRect(QPoint(0, 0), Size));
  // Start comes before Compose, which draws into Picture and places the close button by its width.
  Hint.Picture = TutorialHintPicture::Start(Size);
  Compose(Hint);
  return Hint.Exec();
}
