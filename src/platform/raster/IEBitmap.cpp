/*
 * Keeps colours in a 24-bit image and alpha in a separate byte plane created on demand, and
 * converts between that pair and 32-bit pixels.
 */
#include "platform/raster/IEBitmap.h"

#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"

void TIEBitmap::Allocate(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) {
    FBitmap = QImage();
    RemoveAlphaChannel();
    return;
  }
  QImage bitmap(Width, Height, QImage::Format_BGR888);
  // Checked before FBitmap is replaced, so a failed allocation leaves the old picture and its
  // alpha in place.
  if (bitmap.isNull())
    throw Exception(QStringLiteral("A picture of %1 x %2 pixels cannot be allocated").arg(Width).arg(Height));
  bitmap.fill(Qt::black);
  FBitmap = std::move(bitmap);
  // The old plane was sized for the old dimensions, and rows would be misplaced in it.
  RemoveAlphaChannel();
}

uint8_t* TIEBitmap::AlphaScanLine(int32_t Y) {
  // Asking for a writable row creates the plane, fully opaque.
  if (FAlpha.empty()) CreateAlphaChannel();
  return FAlpha.data() + Index(0, Y);
}

void TIEBitmap::CreateAlphaChannel() {
  FAlpha.assign(static_cast<size_t>(FBitmap.width()) * static_cast<size_t>(FBitmap.height()), 255);
}

void CopyBitmap32ToIEBitmap(const TBitmap32& Source, TIEBitmap& Target) {
  // Only the overlap is copied; Target is not resized and keeps its pixels beyond it.
  const int32_t w = std::min(Source.Width(), Target.Width()), h = std::min(Source.Height(), Target.Height());
  QImage& colours = Target.VclBitmap();
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* s = Source.ScanLine(y);
    uint8_t* d = colours.scanLine(y);
    uint8_t* a = Target.AlphaScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 c = s[x];
      // BGR888 stores blue first, which is the low byte of the 32-bit pixel.
      d[3 * x] = static_cast<uint8_t>(c);
      d[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      d[3 * x + 2] = static_cast<uint8_t>(c >> 16);
      a[x] = static_cast<uint8_t>(c >> 24);
    }
  }
}

void CopyIEBitmapToBitmap32(const TIEBitmap& Source, TBitmap32& Target, uint8_t AlphaLift) {
  Target.SetSize(Source.Width(), Source.Height());
  if (Target.Empty()) return;
  const QImage& colours = Source.VclBitmap();
  uint8_t lifted[256];
  // The lift saturates: with AlphaLift 10, alpha 100 becomes 110 and 250 becomes 255.
  for (uint32_t i = 0; i < 256; ++i) lifted[i] = static_cast<uint8_t>(std::min(i + AlphaLift, 255u));
  for (int32_t y = 0; y < Source.Height(); ++y) {
    const uint8_t* s = colours.constScanLine(y);
    TColor32* d = Target.ScanLine(y);
    for (int32_t x = 0; x < Source.Width(); ++x) {
      const TColor32 alpha = lifted[Source.GetAlpha(x, y)];
      d[x] = (alpha << 24) | (static_cast<TColor32>(s[3 * x + 2]) << 16) | (static_cast<TColor32>(s[3 * x + 1]) << 8) |
             s[3 * x];
    }
  }
}
