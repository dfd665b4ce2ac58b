// The picture control of the notice windows: a downloaded picture shown as it is, scaled down
// (aspect kept) when the control is smaller and centred; points map from the control to the
// picture's pixels, in which the clickable areas are given.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

class TNoticePicture : public QWidget {
  Q_OBJECT
public:
  explicit TNoticePicture(QWidget* Parent = nullptr);

  void SetPicture(const QImage& Picture);
  const QImage& Picture() const { return FPicture; }
  bool Empty() const { return FPicture.isNull(); }
  // Where the picture is drawn in the control.
  QRect PictureRect() const;
  // A control point in picture pixels (outside the drawn picture it lies outside the picture too).
  QPoint ControlToPicture(const QPoint& Control) const;

  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
  QImage FPicture;
};

// Lets a window be dragged by any of its panels, labels and pictures: a press on one of the watched
// widgets starts the move, the mouse moves the window by the cursor's movement, a release ends it.
class TWindowDragger : public QObject {
public:
  explicit TWindowDragger(QWidget* Window);
  void Watch(QWidget* Widget);
  // Drives the drag from a widget's own mouse handlers (pictures whose areas take some presses).
  void Press(const QPoint& Global);
  void Move(const QPoint& Global);
  void Release();
  bool Moving() const { return FMoving; }
  // The grab point cannot leave the work area to the right or below (the news window's rule).
  bool KeepGrabInWorkArea = false;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QPoint Grab(const QPoint& Global) const;
  QWidget* FWindow;
  bool FMoving = false;
  QPoint FLast;
};
