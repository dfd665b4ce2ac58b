// Dragging browser files onto the timeline: the grid's own mouse handlers start the drag beyond 4
// pixels from a press on an item, and the window places the files by the lane under the drop.
#include <QFileInfo>

#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"

void TFrameProjectFiles::ImageEnFilesDragMove(int32_t X, int32_t Y) {
  const QPoint Cursor = ImageEnFiles->viewport()->mapToGlobal(QPoint(X, Y));
  const QPoint DragPoint(Cursor.x() - FPosition.X, Cursor.y());
  if (FNewPos && !MediaDragActive) {
    if (!(X > OldPosition.X + 4 || X < OldPosition.X - 4 || Y > OldPosition.Y + 4 || Y < OldPosition.Y - 4)) return;
    const int32_t Index = ImageEnFiles->ImageAtPos(FDownMousePos.X, FDownMousePos.Y);
    if (Index < 0) return;
    if (ImageEnFiles->MultiSelectedImages().empty()) ImageEnFiles->SetSelectedImage(Index);
    StopVideo();
    MediaDragActive = true;
    if (FImageEnFilesMouseIndex != -1) {
      FImageEnFilesMouseIndex = -1;
      ImageEnFiles->viewport()->update();
    }
    QStringList Files;
    for (int32_t i : DraggedOrSelected()) Files << ImageEnFiles->ImageTopText(i);
    QImage Picture;
    if (ImageEnFiles->MultiSelectedImages().size() < 2)
      Picture = ImageEnFiles->viewport()
                    ->grab(QRect(ImageEnFiles->ImageX(Index), ImageEnFiles->ImageY(Index), ImageEnFiles->ThumbWidth(),
                                 ImageEnFiles->ThumbHeight()))
                    .toImage();
    if (FHost) FHost->FilesDragStart(Files, Picture, DragPoint, MouseDy);
    return;
  }
  if (!MediaDragActive) return;
  if (FHost) FHost->FilesDragMove(DragPoint);
}

void TFrameProjectFiles::ImageEnFilesDragDrop(int32_t X, int32_t Y) {
  const QPoint Cursor = ImageEnFiles->viewport()->mapToGlobal(QPoint(X, Y));
  // Every release ends the drag, whether anything was dropped or not.
  FNewPos = false;
  MediaDragActive = false;
  if (FHost) FHost->FilesDragDrop(QPoint(Cursor.x() - FPosition.X, Cursor.y()));
  ImageEnFiles->viewport()->update();
}
