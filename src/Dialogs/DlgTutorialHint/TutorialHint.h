#pragma once
// A one-time tutorial hint painted over the main window: a child layer covering the window's client
// area shows a picture that dims the window, cuts out the controls to use and explains them. It runs
// its own event loop until the first key or press and returns 1 (a press on a target), 2 (a key, the
// close button, or a hint not shown) or the member's value for a press elsewhere.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class IHintHost;
class QEventLoop;

class TFormTutorialHint : public QWidget {
  Q_OBJECT
public:
  explicit TFormTutorialHint(QWidget* Owner);
  ~TFormTutorialHint() override;

  QImage Picture;
  // Targets in the window's client coordinates; a press inside one gives 1.
  QList<QRect> Targets;
  // The result of a press elsewhere.
  int Elsewhere = 2;
  // Where the close button is drawn (its hover redraws its frame).
  QRect CloseRect;

  // The result of a press at Pos (the hint's own coordinates).
  int ResultAt(const QPoint& Pos) const;
  // Shows the hint and waits for its result.
  int Exec();
  void Done(int Result);

protected:
  void paintEvent(QPaintEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QEventLoop* FLoop = nullptr;
  int FResult = 2;
  bool FHover = false;
};

// The show sequence of every tutorial hint. Value names the hint in the program key; once it exists
// the hint is not shown again. Ready is asked first (the hint is due now); Compose fills the hint's
// picture and targets; Repaint repaints the window before the hint is made. The news timer waits
// while the hint is open and gets its state back on every way out, also when Compose throws (the
// error goes on to the caller).
int ShowTutorialHint(IHintHost& Host, const QString& Value, bool Repaint,
                     const std::function<void(TFormTutorialHint&)>& Compose);
// Whether the hint named Value is open now.
bool IsTutorialHintVisible(const QString& Value);
// A control's rectangle in the client coordinates of Window; empty for none.
QRect HintTargetOf(const QWidget* Control, const QWidget* Window);
