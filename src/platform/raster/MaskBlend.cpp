/*
 * Blends an old and a new picture through a mask, row by row, and leaves the pixel arithmetic to
 * TransitionKernels. MaskTransition turns a QImage into a view and a percentage into a level, cuts
 * the area to both pictures and passes them to BlendRect, which splits each row by what the mask
 * covers.
 */
#include "platform/raster/MaskBlend.h"

#include <algorithm>

#include "platform/raster/TransitionKernels.h"

namespace MaskBlend {

int32_t BytesPerScanline(int32_t Width, int32_t BitsPerPixel, int32_t AlignBits) {
  if (Width <= 0 || BitsPerPixel <= 0) return 0;
  if (AlignBits != 16 && AlignBits != 32) AlignBits = 8;
  const int64_t bits = static_cast<int64_t>(Width) * BitsPerPixel;
  // Rounds up to whole alignment units: 5 pixels of 24 bits are 120 bits, which take 4 units of 32
  // bits, so 16 bytes.
  const int64_t units = (bits + AlignBits - 1) / AlignBits;
  return static_cast<int32_t>(units * (AlignBits / 8));
}

TMaskView MaskViewOf(const QImage& Mask) {
  TMaskView view;
  if (Mask.isNull() || (Mask.format() != QImage::Format_Grayscale8 && Mask.format() != QImage::Format_Indexed8))
    return view;
  // The view borrows the image's pixels, so the image must outlive it and stay unchanged while it
  // is in use.
  view.Bits = Mask.constBits();
  view.BytesPerLine = static_cast<int32_t>(Mask.bytesPerLine());
  view.Width = Mask.width();
  view.Height = Mask.height();
  return view;
}

void BlendRect(TColor32* Dst, int32_t DstStride, const TColor32* New, int32_t NewStride, const TColor32* Old,
               int32_t OldStride, const TMaskView& Mask, int32_t L, int32_t S, const TRect& R,
               const TPoint& MaskOrigin) {
  if (R.Width() <= 0 || R.Height() <= 0) return;
  const int32_t width = R.Width();
  for (int32_t y = R.Top; y < R.Bottom; ++y) {
    TColor32* d = Dst + static_cast<ptrdiff_t>(y) * DstStride + R.Left;
    const TColor32* n = New + static_cast<ptrdiff_t>(y) * NewStride + R.Left;
    const TColor32* o = Old + static_cast<ptrdiff_t>(y) * OldStride + R.Left;
    const int32_t my = y - R.Top + MaskOrigin.Y;
    const uint8_t* mrow = nullptr;
    if (Mask.Bits != nullptr && my >= 0 && my < Mask.Height)
      mrow = Mask.Bits + static_cast<ptrdiff_t>(my) * Mask.BytesPerLine;
    // Columns of R that the mask row covers: [a, b); the rest reads M = 0.
    int32_t a = 0, b = 0;
    if (mrow != nullptr) {
      // With a width of 10, MaskOrigin.X = -3 and a mask 5 wide, a = 3 and b = 8: columns 3 to 7
      // read mask bytes 0 to 4. Taking a as the lower limit of b keeps the three runs below
      // adjoining even when the mask misses R.
      a = std::clamp(-MaskOrigin.X, 0, width);
      b = std::clamp(Mask.Width - MaskOrigin.X, a, width);
    }
    if (a > 0) TransitionKernels::MaskBlendRow(d, o, n, nullptr, a, L, S);
    if (b > a) TransitionKernels::MaskBlendRow(d + a, o + a, n + a, mrow + MaskOrigin.X + a, b - a, L, S);
    if (width > b) TransitionKernels::MaskBlendRow(d + b, o + b, n + b, nullptr, width - b, L, S);
  }
}

int32_t LevelOfProgress(int32_t Progress) {
  Progress = std::clamp(Progress, 0, 100);
  const int32_t v = Progress * 255;
  int32_t p = v / 100;
  const int32_t r = v % 100;
  // Halves go to the even value: 10 percent gives 25 remainder 50, and as 25 is odd p becomes 26
  // and the level 229; 30 percent gives 76 remainder 50 and stays at 76.
  if (r > 50 || (r == 50 && (p & 1) != 0)) ++p;
  return 255 - p;
}

void MaskTransition(TBitmap32& Display, const TBitmap32& Image, int32_t W, int32_t H, int32_t Progress,
                    const QImage* Mask) {
  if (Mask == nullptr) return;
  const TMaskView view = MaskViewOf(*Mask);
  if (view.Bits == nullptr) return;
  W = std::min({W, Display.Width(), Image.Width()});
  H = std::min({H, Display.Height(), Image.Height()});
  if (W <= 0 || H <= 0) return;
  // Display is both the old picture and the target, so a second call would blend from the first
  // one's result; the old picture has to be put back before each step.
  BlendRect(Display.Bits(), Display.Width(), Image.Bits(), Image.Width(), Display.Bits(), Display.Width(), view,
            LevelOfProgress(Progress), MaskSmoothing, TRect(0, 0, W, H), TPoint(0, 0));
}

}  // namespace MaskBlend
