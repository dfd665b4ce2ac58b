// The shape with a settable corner size and optional smoothed (antialiased) corners, used for colour
// swatches and rounded frames.
#pragma once

#include "platform/widgets/Shape.h"

class TVXShape : public TShape {
  Q_OBJECT
public:
  explicit TVXShape(QWidget* Parent = nullptr);

  // The corner size of rounded shapes; 0 or less gives a quarter of the smaller side. A change
  // repaints at once.
  int32_t RoundSize() const { return FRoundSize; }
  void SetRoundSize(int32_t Value);
  // Smoothed corners for an enabled stRoundRect with 4 < RoundSize <= 90, of radius RoundSize. A
  // change repaints at once.
  bool SmoothAngle() const { return FSmoothAngle; }
  void SetSmoothAngle(bool Value);

protected:
  void Paint(QPainter& Canvas) override;

private:
  int32_t FRoundSize = -1;
  bool FSmoothAngle = false;
};
