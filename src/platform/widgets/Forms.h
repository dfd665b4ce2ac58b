// What the windows share: the modal results of ShowModal, the process-wide display count of the
// mouse pointer, and the toolkit's file dialog made to close with everything it opened.
#pragma once

#include <cstdint>

class QFileDialog;

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;

// Raises (Show) or lowers the display count of the pointer and returns the new count. Below 0 the
// application shows a blank pointer (an override cursor, set once when the count drops below 0 and
// removed when it is back at 0). UI thread only.
int32_t ShowCursor(bool Show);
// The display count now.
int32_t CursorDisplayCount();

// The file dialog's completion lists (the path completer of its name field) close with the dialog:
// the toolkit leaves a list that is open when the dialog ends on the screen.
void CloseCompletionsWithDialog(QFileDialog* Dialog);
