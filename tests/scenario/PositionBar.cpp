// The window's position bar, apart from the timeline: the bar's block and the timeline name their
// moving modes alike, so their headers never meet in one file.
#include <QPoint>

#include "program/window/Main.h"
#include "controls/TimePosbar.h"
#include "controls/TimePosbarBlock.h"

QWidget* PositionBarOf(TMainForm& W) { return W.ProgressBar; }

QPoint PositionBarPointOf(TMainForm& W, int64_t Ms) {
  TTimePosbarBlock* B = W.ProgressBar->TimePosbarBlock();
  return QPoint(B->ScreenX(B->TimeToPixel(Ms)), W.ProgressBar->height() / 2);
}
