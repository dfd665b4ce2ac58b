// Moving the test pointer over a widget so that the widget has heard it before the next press, and
// the tool tip a resting pointer brings up.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include "support/TestSupport.h"

// Notes whether Widget has had a mouse move to Pos since it was made.
class TPointerMoveSeen : public QObject {
public:
  TPointerMoveSeen(QWidget* Widget, QPoint Pos) : FWidget(Widget), FPos(Pos) { Widget->installEventFilter(this); }
  ~TPointerMoveSeen() override {
    if (FWidget) FWidget->removeEventFilter(this);
  }
  bool Seen() const { return FSeen; }
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (Object == FWidget && Event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent*>(Event)->position().toPoint() == FPos)
      FSeen = true;
    return false;
  }

private:
  QPointer<QWidget> FWidget;
  QPoint FPos;
  bool FSeen = false;
};

// Moves the pointer, no button held, over Widget to Pos and returns once Widget has had that move
// (False when it never came). QTest::mouseMove moves the platform's pointer, whose move is queued
// with the window system's events, and runs one pass of events; a pass that runs a due timer or a
// posted call may leave the move for the next pass, while QTest's presses reach the widget at once:
// a press sent meanwhile would come before the move and find the hover of where the pointer was.
// A pointer standing at Pos already is first moved a pixel aside, since moving it where it is makes
// no move at all. With a button held (a drag), QTest hands the move to the widget itself at once, and
// this returns as soon as it has been delivered.
inline bool MovePointerTo(QWidget* Widget, QPoint Pos) {
  TPointerMoveSeen Move(Widget, Pos);
  if (QCursor::pos() == Widget->mapToGlobal(Pos)) QTest::mouseMove(Widget, Pos + QPoint(Pos.x() > 0 ? -1 : 1, 0));
  QTest::mouseMove(Widget, Pos);
  return Move.Seen() || WaitFor([&] { return Move.Seen(); });
}

// Hides the tool tip and returns once it is gone (a tip hides on a timer of its own).
inline bool HideToolTip() {
  QToolTip::hideText();
  return !QToolTip::isVisible() || WaitFor([] { return !QToolTip::isVisible(); });
}

// The tool tip the pointer resting at Pos over Widget brings up (the event the window system sends
// when the pointer rests), empty when none shows; the tip is hidden again.
inline QString ToolTipAt(QWidget* Widget, QPoint Pos) {
  if (!HideToolTip()) return QStringLiteral("<a tool tip stayed>");
  QHelpEvent Help(QEvent::ToolTip, Pos, Widget->mapToGlobal(Pos));
  QCoreApplication::sendEvent(Widget, &Help);
  const QString Text = QToolTip::isVisible() ? QToolTip::text() : QString();
  HideToolTip();
  return Text;
}
