// The windowless control of the windows: a child widget that paints itself and reports the pointer
// in the form every window's handlers take (button, shift state, client X and Y), with the events
// as public std::function members, empty when unset. The sender of every event is the control.
//
// Pointer events arrive in this order: a press raises OnMouseDown; a left-button release inside the
// control, after a left press on it, raises OnClick and then OnMouseUp; a release elsewhere only
// OnMouseUp. A double click arrives as press, release, double-click press, release: the
// double-click press raises OnDblClick (left button only) and then OnMouseDown with ssDouble in the
// shift state; its release raises OnMouseUp but no second OnClick. Moves raise OnMouseMove also
// without a button held (mouse tracking is on); while a button is held the control keeps receiving
// moves outside its rectangle.
#pragma once

#include <QFlags>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"

enum TBorderStyle : uint8_t { bsNone, bsSingle };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TPaintEvent = std::function<void(TObject* Sender, QPainter& Canvas)>;

// The shift state of Qt's modifiers and held buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

class TGraphicControl : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TGraphicControl(QWidget* Parent = nullptr);

  // The Qt class name of the control ("TPosbar").
  QString ClassName() const override { return QString::fromLatin1(metaObject()->className()); }

  // A free integer of the window that owns the control (an in-progress flag, an index).
  int32_t Tag = 0;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

protected:
  // Paints the whole control; nothing fills the background first, so the parent shows through
  // wherever nothing is drawn.
  virtual void Paint(QPainter& Canvas) = 0;
  // Each raises its event; overrides call them where their own handling puts the event.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void Click();
  virtual void DblClick();
  virtual void MouseEnter();
  virtual void MouseLeave();

  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

private:
  bool FClicked = false;  // a left press on the control waits for its release
};

// The paint box: a windowless control whose painting is its OnPaint event. 105 by 105 pixels when
// created.
class TPaintBox : public TGraphicControl {
  Q_OBJECT
public:
  explicit TPaintBox(QWidget* Parent = nullptr);

  TPaintEvent OnPaint;

protected:
  // Raises OnPaint with the painter's state saved around it.
  void Paint(QPainter& Canvas) override;
};
