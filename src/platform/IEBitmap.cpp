/*
 * Allocates a 24-bit picture and, on first access, a separate plane with one alpha byte per pixel.
 */
#include "platform/IEBitmap.h"

#include "platform/Exceptions.h"

void TIEBitmap::Allocate(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) {
    FBitmap = QImage();
    RemoveAlphaChannel();
    return;
  }
  // Built in a local first, so that a failed allocation throws with the old picture still in
  // place.
  QImage bitmap(Width, Height, QImage::Format_BGR888);
  if (bitmap.isNull())
    throw Exception(QStringLiteral("A picture of %1 x %2 pixels cannot be allocated").arg(Width).arg(Height));
  bitmap.fill(Qt::black);
  FBitmap = std::move(bitmap);
  RemoveAlphaChannel();
}

uint8_t* TIEBitmap::AlphaScanLine(int32_t Y) {
  if (FAlpha.empty()) CreateAlphaChannel();
  return FAlpha.data() + Index(0, Y);
}

void TIEBitmap::CreateAlphaChannel() {
  // 255 makes every pixel start opaque.
  FAlpha.assign(static_cast<size_t>(FBitmap.width()) * static_cast<size_t>(FBitmap.height()), 255);
}
