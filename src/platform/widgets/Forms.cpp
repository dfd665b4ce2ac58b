#include "platform/widgets/Forms.h"

#include <QApplication>
#include <QCursor>

namespace {
int32_t gCursorDisplayCount = 0;
}

int32_t ShowCursor(bool Show) {
  const int32_t before = gCursorDisplayCount;
  gCursorDisplayCount += Show ? 1 : -1;
  if (before >= 0 && gCursorDisplayCount < 0)
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  else if (before < 0 && gCursorDisplayCount >= 0)
    QApplication::restoreOverrideCursor();
  return gCursorDisplayCount;
}

int32_t CursorDisplayCount() { return gCursorDisplayCount; }
