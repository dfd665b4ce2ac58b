// The timer and the panel of the windows.
//
// TTimer: a QTimer with the window timer's manners. It is created disabled with an interval of
// 1000 ms; enabling it (also when it already runs) or giving it a new interval while it is enabled
// starts its interval again. Each tick raises OnTimer with the timer as the sender; a timer whose
// interval is 0 or below does not run. Tag is free for the window's use.
//
// TPanel: a QFrame with a Tag and OnResize, raised after each change of its size.
#pragma once

#include <QFrame>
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

protected:
  void resizeEvent(QResizeEvent* Event) override;
};
