#pragma once
// A blue hint balloon that points a new user at one control: a child of the window it lies on,
// drawn at run time and shaped by its mask (body and pointer), fading in step by step without
// blocking. It closes by its close mark, by its close timer (fading out) or by a press elsewhere in
// the program once it has faded in; a press on its body reaches the window under it.
#include <QPainterPath>
#include <QString>
#include <QWidget>
#include <functional>

class TTimer;

class THintBalloon : public QWidget {
  Q_OBJECT
public:
  // Body is the picture's size at factor 1 (the pointer lies in its last 9 pixels); PointerRight
  // puts the pointer at the lower right, else the lower left.
  THintBalloon(QWidget* Parent, const QSize& Body, bool PointerRight, double Scale = 1.0);
  ~THintBalloon() override;

  QString Text;
  // The fade-in: alpha grows by FadeStep every 5 ms from 0; the last steps are 254, then 255.
  int FadeStep = 5;
  int Alpha() const { return FAlpha; }
  // Shows the balloon with its pointer's corner at Anchor (the parent's coordinates); on a visible
  // balloon only moves it. Close is the close timer's interval (0: it is started by the caller).
  void ShowAt(const QPoint& Anchor);
  // Places the pointer's corner at Anchor.
  void MoveTo(const QPoint& Anchor);
  // Restarts the close timer (Interval ms).
  void RestartClose(int Interval);
  // Closes the balloon; Aborted: it does not count as seen. Animated fades it out.
  void CloseHint(bool Aborted, bool Animated = false);
  bool Fading() const;
  QRect CloseMark() const;
  double Scale() const { return FScale; }

  TTimer* TimerShow = nullptr;
  TTimer* TimerClose = nullptr;
  // The close mark was used: a later deactivation closes without the fade-out.
  int CloseTag = 0;
  // Asked at each fade-in step: False aborts the showing (the feature went away).
  std::function<bool()> OnFadeStep;
  // The fade-in ended.
  std::function<void()> OnShown;
  // The balloon closed; Aborted: it is not to be recorded as seen.
  std::function<void(bool Aborted)> OnClosed;

  // One fade-in step (the show timer's handler).
  void TimerShowTimer();
  void TimerCloseTimer();

protected:
  void paintEvent(QPaintEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QPainterPath Shape() const;
  QSize FBody;
  bool FPointerRight = false;
  double FScale = 1.0;
  int FAlpha = 0;
  int FFadeOut = 0;
  TTimer* FTimerFadeOut = nullptr;
};
