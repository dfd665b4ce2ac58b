/*
 * Keeps a show/hide count for the mouse cursor and closes a file dialog's completion lists when it
 * finishes.
 */
#include "platform/widgets/Forms.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QApplication>
#include <QCursor>

namespace {
int32_t gCursorDisplayCount = 0;
}

int32_t ShowCursor(bool Show) {
  const int32_t before = gCursorDisplayCount;
  gCursorDisplayCount += Show ? 1 : -1;
  // Only crossing zero touches Qt's override stack: two hides (0, -1, -2) push one blank cursor,
  // and the second show pops it.
  if (before >= 0 && gCursorDisplayCount < 0)
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  else if (before < 0 && gCursorDisplayCount >= 0)
    QApplication::restoreOverrideCursor();
  return gCursorDisplayCount;
}

int32_t CursorDisplayCount() { return gCursorDisplayCount; }

void CloseCompletionsWithDialog(QFileDialog* Dialog) {
  if (!Dialog) return;
  QObject::connect(Dialog, &QDialog::finished, Dialog, [Dialog] {
    for (QCompleter* Completer : Dialog->findChildren<QCompleter*>())
      if (QAbstractItemView* List = Completer->popup()) List->hide();
  });
}
