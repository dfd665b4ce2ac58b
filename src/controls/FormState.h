// Window routines shared by many dialogs: remembering where a window was, spreading the thumbnails
// of a browser grid over its width and scaling a picture view so that the whole picture shows.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>

class QWidget;
class TImageEnMView;
class TImgView32;

// Writes Form's state under "Software\VLM Software\" + KeyName: objectName() + "_WS" (0 normal, 2
// maximised or minimised) and, in the normal state only, "_L", "_T", "_W" and "_H" of its frame.
// Nothing when the key cannot be opened.
void SaveFormState(QWidget* Form, const QString& KeyName);
// Sets the grid's horizontal border and column mode so that its columns fill its width. Nothing
// without a grid.
void AdjustThumbnailSpacing(TImageEnMView* Grid);
// The even spread of a thumbnail grid whose usable width is Available: Columns = Available div
// ThumbWidth; with at least one column the horizontal border (Available mod ThumbWidth) div
// (Columns + 1) and the column count chosen from the width (GridWidth -1), else border 0 and one
// column (GridWidth 1).
struct TThumbnailArrangement {
  int32_t HorizBorder = 0;
  int32_t GridWidth = 1;
};
TThumbnailArrangement ThumbnailArrangement(int32_t Available, int32_t ThumbWidth);
// Spreads Grid's thumbnails over its width by ThumbnailArrangement: its width less 4 with the soft
// shadow on, less the vertical scroll bar's width while that shows. Nothing without a grid.
void ArrangeThumbnails(TImageEnMView* Grid);
// A window's size from a stored width and height: only a pair of whole numbers above 0 counts, each
// kept within the screen's; otherwise the design size.
QSize StoredWindowSize(const QString& Width, const QString& Height, QSize Design, QSize Screen);
// Scales the view so that its whole picture fits, less Margin pixels (x 0.99 for margin 0).
// Nothing without a view or picture; a scale that would not be above 0 leaves the view's scale.
void ZoomImgViewToFit(TImgView32* View, int Margin);
