/*
 * Paints the base paint box first and the three pictures over it, in the layout the two flags
 * choose, with the picture sizes read anew at each paint.
 */
#include "controls/ImagePanel.h"

#include <QPainter>

TImagePanel::TImagePanel(QWidget* Parent) : TPaintBox(Parent) {}

// A piece whose rectangle has no width left (the control narrower than its fixed pieces) is not
// drawn, never mirrored.
void TImagePanel::Paint(QPainter& Canvas) {
  TPaintBox::Paint(Canvas);
  const int32_t w = width(), h = height();
  const int32_t lw = FBackgroundL.Width(), cw = FBackgroundC.Width(), rw = FBackgroundR.Width();
  if (FNotStretchCenter) {
    // With w = 300 and cw = 101, b is 99: the left cap fills 0 to 99, the middle 99 to 200 and the
    // right cap 200 to 300.
    const int32_t b = (w - cw) / 2;
    FBackgroundL.StretchDraw(Canvas, TRect(0, 0, b, FBackgroundL.Height()));
    FBackgroundR.StretchDraw(Canvas, TRect(b + cw, 0, w, FBackgroundR.Height()));
    FBackgroundC.Draw(Canvas, b, 0);
  } else if (FStretch) {
    FBackgroundL.StretchDraw(Canvas, TRect(0, 0, lw, h));
    FBackgroundR.StretchDraw(Canvas, TRect(w - rw, 0, w, h));
    FBackgroundC.StretchDraw(Canvas, TRect(lw, 0, w - rw, h));
  } else {
    FBackgroundL.Draw(Canvas, 0, (h - FBackgroundL.Height()) / 2);
    FBackgroundR.Draw(Canvas, w - rw, (h - FBackgroundR.Height()) / 2);
    const int32_t cy = (h - FBackgroundC.Height()) / 2;
    FBackgroundC.StretchDraw(Canvas, TRect(lw, cy, w - rw, cy + FBackgroundC.Height()));
  }
}
