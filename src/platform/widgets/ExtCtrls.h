// The timer and the panel of the windows.
//
// TTimer: a QTimer with the window timer's manners. It is created disabled with an interval of
// 1000 ms; enabling it (also when it already runs) or giving it a new interval while it is enabled
// starts its interval again. Each tick raises OnTimer with the timer as the sender; a timer whose
// interval is 0 or below does not run. Tag is free for the window's use.
//
// TPanel: a QFrame with a Tag, OnResize, raised after each change of its size, and OnClick.
#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QTimer>
#include <cstdint>

#include "platform/base/Object.h"

class TTimer : public QTimer, public TObject {
  Q_OBJECT
public:
  explicit TTimer(QObject* Parent = nullptr);
  QString ClassName() const override { return QStringLiteral("TTimer"); }

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int32_t Interval() const { return FInterval; }
  void SetInterval(int32_t Value);

  int32_t Tag = 0;
  TNotifyEvent OnTimer;

private:
  void Restart();
  bool FEnabled = false;
  int32_t FInterval = 1000;
};

class TPanel : public QFrame, public TObject {
  Q_OBJECT
public:
  explicit TPanel(QWidget* Parent = nullptr);
  QString ClassName() const override { return QStringLiteral("TPanel"); }

  int32_t Tag = 0;
  TNotifyEvent OnResize;
  // A left press and release on the panel (not on a child that takes the mouse).
  TNotifyEvent OnClick;

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  bool FPressed = false;
};

// A scrolling box over one content widget that, unlike QScrollArea, never scrolls a child into view
// because it took the keyboard focus: a click on a card low in the box leaves the view where it is.
class TScrollBox : public QScrollArea {
  Q_OBJECT
public:
  explicit TScrollBox(QWidget* Parent = nullptr);
  bool focusNextPrevChild(bool Next) override;
};
