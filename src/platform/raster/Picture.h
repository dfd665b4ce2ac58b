// The picture classes of the windows: a VCL TBitmap, TGraphic, TPngImage or the skin's TPNGGraphic
// is a QImage here (24-bit pictures Format_BGR888, the byte order of a device-independent bitmap;
// 32-bit ones Format_ARGB32 or Format_RGB32). TPicture holds at most one.
#pragma once

#include <QImage>
#include <QRect>

#include "platform/base/Types.h"

class QPainter;

using TGraphic = QImage;
using TBitmap = QImage;
using TPngImage = QImage;
using TPNGGraphic = QImage;

// A picture that is empty or holds one graphic. An image with alpha draws with its alpha; one without,
// once marked transparent, keys out the colour of its bottom-left pixel.
class TPicture {
public:
  TPicture() = default;
  TPicture(const QImage& Graphic) { SetGraphic(Graphic); }  // NOLINT: a picture of that graphic

  bool Empty() const { return FGraphic.isNull(); }
  int32_t Width() const { return FGraphic.width(); }
  int32_t Height() const { return FGraphic.height(); }
  const QImage& Graphic() const { return FGraphic; }
  // Takes a copy of the graphic (a null image empties the picture); Transparent goes back to false.
  void SetGraphic(const QImage& Graphic);
  void Assign(const TPicture& Source);
  void Clear() { SetGraphic(QImage()); }

  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  void Draw(QPainter& Painter, int32_t X, int32_t Y) const;
  void StretchDraw(QPainter& Painter, const TRect& Rect) const;

private:
  void Prepare();

  QImage FGraphic;
  QImage FDrawable;  // the graphic as it is drawn, ready for the painter
  bool FTransparent = false;
};
