#include "platform/widgets/WheelFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// A box of the kinds the rule covers.
QWidget* WheelBox(QWidget* W) {
  return qobject_cast<QAbstractSpinBox*>(W) || qobject_cast<QComboBox*>(W) ? W : nullptr;
}

// The box Widget is or is a part of (a spin box's edit field, a combo box's editable line), null
// when it is none of the kinds the rule covers.
QWidget* WheelBoxOf(QWidget* Widget) {
  if (QWidget* B = WheelBox(Widget)) return B;
  return Widget->isWindow() || !Widget->parentWidget() ? nullptr : WheelBox(Widget->parentWidget());
}

// The focus its window remembers (also while another window is active) is Box or inside it.
bool HoldsFocus(const QWidget* Box) {
  const QWidget* F = Box->window()->focusWidget();
  return F && (F == Box || Box->isAncestorOf(F));
}

class TWheelFocusRule : public QObject {
public:
  explicit TWheelFocusRule(QObject* Parent) : QObject(Parent) { setObjectName(QStringLiteral("WheelFocusRule")); }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (!Watched->isWidgetType()) return false;
    auto* W = static_cast<QWidget*>(Watched);
    if (Event->type() == QEvent::Polish) {
      // A box would take the focus from the wheel before it sees the turn.
      if (WheelBoxOf(W) == W && (W->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        W->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (Event->type() != QEvent::Wheel || !WheelPassesOver(W)) return false;
    // Declined and kept from the box: the application hands the turn on to the parents.
    Event->ignore();
    return true;
  }
};

}  // namespace

bool WheelPassesOver(const QWidget* Widget) {
  QWidget* Box = WheelBoxOf(const_cast<QWidget*>(Widget));
  return Box && !HoldsFocus(Box);
}

void InstallWheelFocusRule(QCoreApplication* App) {
  if (!App || App->findChild<QObject*>(QStringLiteral("WheelFocusRule"), Qt::FindDirectChildrenOnly)) return;
  App->installEventFilter(new TWheelFocusRule(App));
}
