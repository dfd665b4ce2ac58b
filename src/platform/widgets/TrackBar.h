// The track bar: a horizontal slider over whole positions whose value changes, by the user or by
// code, raise OnChange; Tag is the owning window's free integer (a drag under way).
#pragma once

#include <QSlider>
#include <cstdint>

#include "platform/base/Object.h"

class TsTrackBar : public QSlider, public TObject {
  Q_OBJECT
public:
  explicit TsTrackBar(QWidget* Parent = nullptr);
  QString ClassName() const override { return QStringLiteral("TsTrackBar"); }

  int32_t Position() const { return value(); }
  // Clamped to the range; OnChange follows when the position moves.
  void SetPosition(int32_t Value) { setValue(Value); }

  int32_t Tag = 0;
  TNotifyEvent OnChange;
  TNotifyEvent OnMouseDown;
  TNotifyEvent OnMouseUp;

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
};
