// The half-transparent picture that follows the pointer while a thumbnail is dragged from a
// browser onto the timeline or the player. The dragging code creates it, fills Image1 and moves
// it; a window left still for a whole TimerExit period hides itself and calls OnShowMouseCursor,
// through which the main window shows the pointer again. It never takes the focus. Closing hides it; the caller frees it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/base/Object.h"
#include "platform/base/Types.h"

class QTimer;
class TImage;
class TImage32;

class TFormDrag : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TFormDrag(QWidget* Parent = nullptr);
  QString ClassName() const override { return QStringLiteral("TFormDrag"); }

  TImage* Image1 = nullptr;           // the dragged picture, client-aligned
  TImage* Image2 = nullptr;           // hidden, 100 x 100
  TImage32* ImageBackground = nullptr;  // hidden
  QTimer* TimerExit = nullptr;        // 3000 ms
  TPoint Positions;                   // the last seen left and top

  void TimerExitTimer();

protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
};

// The drag window while one exists.
extern QPointer<TFormDrag> FormDrag;

// Shows the mouse pointer again once a drag window left still has hidden itself. The main window sets
// it while it exists; empty otherwise.
extern std::function<void()> OnShowMouseCursor;
