// The mask blend of two 32-bit pictures through an 8-bit mask, the routine behind the gradient
// transitions. Per pixel, with M the mask byte, L the level and S the smoothing:
//   w = M - L limited to 0 .. S;  out = O + floor((N - O) x w / S) for each of the four bytes.
// So bright mask areas change first as L falls; each pixel changes over S levels. The plain blend is
// S = 1. A call keeps no state: several threads may blend at once.
#pragma once

#include <QImage>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

namespace MaskBlend {

// The bytes of one scan line of Width pixels of BitsPerPixel bits, rows aligned to AlignBits bits
// (8, 16 or 32; anything else counts as 8). 0 for a width or depth of 0 or less.
int32_t BytesPerScanline(int32_t Width, int32_t BitsPerPixel, int32_t AlignBits);

// The 8-bit mask as the blend reads it: rows MaskBytesPerLine apart, MaskWidth x MaskHeight bytes.
struct TMaskView {
  const uint8_t* Bits = nullptr;
  int32_t BytesPerLine = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// A view of an 8-bit QImage (Grayscale8, or Indexed8 read as grey levels); an empty view for a null
// image or another format.
TMaskView MaskViewOf(const QImage& Mask);

// Blends the rectangle R of the pictures (rows DstStride, NewStride and OldStride pixels apart):
// pixel (x, y) of R reads mask byte (x - R.Left + MaskOrigin.X, y - R.Top + MaskOrigin.Y). Pixels
// beyond the mask (or with no mask) count as M = 0. Any width; Dst may be Old (or New). R must lie
// inside all three pictures; an empty R blends nothing. S is limited to 1 .. 255.
void BlendRect(TColor32* Dst, int32_t DstStride, const TColor32* New, int32_t NewStride, const TColor32* Old,
               int32_t OldStride, const TMaskView& Mask, int32_t L, int32_t S, const TRect& R,
               const TPoint& MaskOrigin);

// The level of a transition's progress in percent: 255 - Round(Progress x 255 / 100), halves to even,
// Progress limited to 0 .. 100 (0 gives 255, 50 gives 127, 30 gives 179, 100 gives 0).
int32_t LevelOfProgress(int32_t Progress);

// The mask transition of the gradient effects: Display holds the old picture and receives the blend
// towards Image over (0, 0, W, H) at LevelOfProgress(Progress) with smoothing 64. The area is cut to
// both pictures; no mask (null or not 8-bit) leaves Display as it was.
constexpr int32_t MaskSmoothing = 64;
void MaskTransition(TBitmap32& Display, const TBitmap32& Image, int32_t W, int32_t H, int32_t Progress,
                    const QImage* Mask);

}  // namespace MaskBlend
