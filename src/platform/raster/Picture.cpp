/*
 * Keeps a graphic together with a second copy converted for painting, so that drawing needs no
 * conversion. Changes to the graphic or the transparent flag go through Prepare, which rebuilds
 * the drawable copy from the untouched graphic; Assign copies both images instead. The draw
 * methods read only the prepared copy.
 */
#include "platform/raster/Picture.h"

#include <QPainter>

void TPicture::SetGraphic(const QImage& Graphic) {
  FGraphic = Graphic;
  // The flag must be reset before Prepare, which reads it to decide whether to key out a colour.
  FTransparent = false;
  Prepare();
}

void TPicture::Assign(const TPicture& Source) {
  if (&Source == this) return;
  FGraphic = Source.FGraphic;
  FTransparent = Source.FTransparent;
  FDrawable = Source.FDrawable;
}

void TPicture::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Prepare();
}

void TPicture::Prepare() {
  if (FGraphic.isNull()) {
    FDrawable = QImage();
    return;
  }
  if (FGraphic.hasAlphaChannel() || !FTransparent) {
    // Drawn as it is: with its own alpha, or opaque.
    FDrawable = FGraphic.convertToFormat(FGraphic.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
    return;
  }
  // No alpha, marked transparent: the colour of the bottom-left pixel becomes transparent.
  QImage keyed = FGraphic.convertToFormat(QImage::Format_ARGB32);
  // Alpha is forced to 255 on both sides of the comparison, so only the colour bytes decide.
  // Matching pixels vanish wherever they lie, not just those joined to the corner.
  const QRgb key = keyed.pixel(0, keyed.height() - 1) | 0xFF000000u;
  for (int y = 0; y < keyed.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((row[x] | 0xFF000000u) == key) row[x] = 0;
  }
  FDrawable = keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TPicture::Draw(QPainter& Painter, int32_t X, int32_t Y) const {
  if (!FDrawable.isNull()) Painter.drawImage(X, Y, FDrawable);
}

void TPicture::StretchDraw(QPainter& Painter, const TRect& Rect) const {
  if (FDrawable.isNull() || Rect.IsEmpty()) return;
  Painter.drawImage(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()), FDrawable);
}
