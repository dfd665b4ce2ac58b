/*
 * Runs one timer tick's work without re-entry and restores the timer's running state even when the
 * work changed it or threw.
 */
#include "engine/preview/StillPreviewControls.h"

#include <QTimer>

void RunPreviewTick(QTimer* Timer, bool& StartPaint, int32_t& Tag, const std::function<void()>& Work) {
  if (StartPaint) return;
  StartPaint = true;
  const bool Enabled = Timer->isActive();
  try {
    Work();
  } catch (...) {
  }
  if (Enabled)
    Timer->start();
  else
    Timer->stop();
  StartPaint = false;
  if (Tag > 0) --Tag;
}
