/*
 * A slider that reports value changes and the start and end of a left-button drag.
 */
#include "platform/widgets/TrackBar.h"

#include <QMouseEvent>

TsTrackBar::TsTrackBar(QWidget* Parent) : QSlider(Qt::Horizontal, Parent) {
  setPageStep(1);
  setTickPosition(QSlider::NoTicks);
  connect(this, &QSlider::valueChanged, this, [this](int) {
    if (OnChange) OnChange(this);
  });
}

void TsTrackBar::mousePressEvent(QMouseEvent* Event) {
  // Raised before the slider handles the press, so it precedes any OnChange the press causes;
  // OnMouseUp mirrors this by coming after the release.
  if (Event->button() == Qt::LeftButton && OnMouseDown) OnMouseDown(this);
  QSlider::mousePressEvent(Event);
}

void TsTrackBar::mouseReleaseEvent(QMouseEvent* Event) {
  QSlider::mouseReleaseEvent(Event);
  if (Event->button() == Qt::LeftButton && OnMouseUp) OnMouseUp(this);
}
