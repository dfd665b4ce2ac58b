// Window routines shared by many dialogs: remembering where a window was, spreading the thumbnails
// of a browser grid over its width and scaling a picture view so that the whole picture shows.
#pragma once

#include <QString>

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
// Scales the view so that its whole picture fits, less Margin pixels (x 0.99 for margin 0).
// Nothing without a view or picture; a scale that would not be above 0 leaves the view's scale.
void ZoomImgViewToFit(TImgView32* View, int Margin);
