/*
 * Finds a small picture for a file, trying the desktop's cached thumbnail before any decoding.
 * GetShellThumbnail falls back to reading the picture or a video frame, while the icon provider
 * falls back to the usual icon.
 */
#include "Dialogs/DlgHintStretchInFrame/ShellThumbnail.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include "engine/media/MediaProbe.h"
#include "foundation/Consts.h"
#include "platform/raster/DesktopThumbnails.h"

QImage GetShellThumbnail(const QString& FileName, int Width, int Height) {
  if (Width <= 0 || Height <= 0 || !QFileInfo(FileName).isFile()) return QImage();
  QImage Picture = DesktopThumbnail(FileName, Width, Height);
  if (!Picture.isNull()) return Picture;
  if (IsPictureFile(FileName)) {
    QImageReader Reader(FileName);
    // Has to be set before the read, so that a photo's stored orientation is applied.
    Reader.setAutoTransform(true);
    Reader.read(&Picture);
  } else if (!GetVideoFrameBitmap(FileName, 0, Picture, QString())) {
    Picture = QImage();
  }
  if (Picture.isNull()) return QImage();
  // Small pictures are not enlarged. Larger ones keep their proportions: 1920 x 1080 in a 256 x
  // 256 box becomes 256 x 144.
  if (Picture.width() <= Width && Picture.height() <= Height) return Picture;
  return Picture.scaled(Width, Height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QIcon TShellThumbnailIcons::icon(const QFileInfo& Info) const {
  if (Info.isFile()) {
    const QImage Cached = DesktopThumbnail(Info.absoluteFilePath(), 128, 128);
    if (!Cached.isNull()) return QIcon(QPixmap::fromImage(Cached));
  }
  return QFileIconProvider::icon(Info);
}
