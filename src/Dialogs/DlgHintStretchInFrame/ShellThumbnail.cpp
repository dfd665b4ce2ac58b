#include "Dialogs/DlgHintStretchInFrame/ShellThumbnail.h"

#include <QFileInfo>

#include "Units/media/HB_VideoUtils.h"
#include "foundation/UtilsPicture.h"
#include "foundation/vx_Consts.h"
#include "platform/raster/Bitmap32.h"

QImage GetShellThumbnail(const QString& FileName, int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0 || !QFileInfo(FileName).isFile()) return QImage();
  QImage Frame;
  if (IsPictureFile(FileName)) {
    TBitmap32 Bitmap;
    if (!LoadPictureToBitmap32(&Bitmap, FileName, Width, Height).isEmpty() || Bitmap.Empty()) return QImage();
    Frame = Bitmap.ToImage();
  } else if (!GetVideoFrameBitmap(FileName, 0, Frame, QString()) || Frame.isNull()) {
    return QImage();
  }
  if (Frame.width() <= Width && Frame.height() <= Height) return Frame;
  return Frame.scaled(Width, Height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
