// The drag picture window: a frameless, stay-on-top tool window that shows a picture of whatever is
// dragged over the timeline (clips, layers, tracks, an item of a media panel) at half opacity with
// its own alpha, follows the pointer, never takes the focus and hides on a click. One instance
// serves the process: made on first use, reached through FormTimeLineMoving(), destroyed by the
// foundation's end step while the application exists.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/base/Object.h"
#include "platform/raster/Bitmap32.h"

class TFormTimeLineMoving : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TFormTimeLineMoving(QWidget* Parent = nullptr);
  QString ClassName() const override { return QStringLiteral("TFormTimeLineMoving"); }

  // The picture; after changing it call PictureChanged (sizes the window to it and repaints).
  TBitmap32 Image32;
  void PictureChanged();
  // The window the activation goes back to.
  QPointer<QWidget> ParentForm;
  // The constant opacity the picture's own alpha is multiplied with.
  static constexpr int32_t ConstantAlpha = 128;

  // The window's look, as it is painted, into an ARGB32 image of its size.
  QImage Render();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  bool event(QEvent* Event) override;
};

// The one drag window, made on first use (null once the application is gone).
TFormTimeLineMoving* FormTimeLineMoving();
// The drag window if it was made and still exists, without making it.
TFormTimeLineMoving* FormTimeLineMovingIfAny();
// Destroys the drag window; the foundation's end step.
void FreeFormTimeLineMoving();
