// Drawing one bitmap onto another: clipping of rectangles partly outside either bitmap, stretching,
// the source's settings, and the destination's clip.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>

#include "platform/raster/Bitmap32.h"

namespace {

// All four sizes differ, so swapped axes or a mix-up of source and destination sizes cannot pass
// unnoticed.
constexpr int kSrcW = 7, kSrcH = 5, kDstW = 11, kDstH = 9;

// Each pixel spells out its own position: (3, 4) is 0xFF000304 here and 0x7F030004 in the
// destination. The different alphas keep a copied pixel from ever equalling an untouched one.
TColor32 SrcPixel(int x, int y) { return 0xFF000000u | (static_cast<TColor32>(x) << 8) | static_cast<TColor32>(y); }
TColor32 DstPixel(int x, int y) { return 0x7F000000u | (static_cast<TColor32>(x) << 16) | static_cast<TColor32>(y); }

void Fill(TBitmap32& b, TColor32 (*f)(int, int)) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, f(x, y));
}

// What a nearest-neighbour, opaque draw of SrcRect onto DstRect must leave at (x, y): the source pixel
// under the destination pixel's centre when that centre lies in the clip, the rectangle and the
// source; otherwise the pixel as it was.
TColor32 Expected(int x, int y, const TRect& D, const TRect& S, const TRect& Clip) {
  // Right and bottom edges are exclusive, for the clip as well as for the rectangles.
  if (x < Clip.Left || x >= Clip.Right || y < Clip.Top || y >= Clip.Bottom) return DstPixel(x, y);
  if (D.IsEmpty() || S.IsEmpty() || x < D.Left || x >= D.Right || y < D.Top || y >= D.Bottom) return DstPixel(x, y);
  // The subtraction is done in double because INT_MAX - INT_MIN does not fit an int. For the
  // destination of the whole integer range the scale becomes 7 / (2^32 - 1), and all of the
  // visible pixels fall on source pixel (3, 2).
  const double sx = (static_cast<double>(S.Right) - S.Left) / (static_cast<double>(D.Right) - D.Left);
  const double sy = (static_cast<double>(S.Bottom) - S.Top) / (static_cast<double>(D.Bottom) - D.Top);
  // Half a pixel is added to sample at the centre. With columns 0 to 7 stretched onto 1 to 10, x =
  // 3 gives (3 - 1 + 0.5) * 7 / 9 = 1.94, which is source column 1.
  const double u = S.Left + (x - static_cast<double>(D.Left) + 0.5) * sx;
  const double v = S.Top + (y - static_cast<double>(D.Top) + 0.5) * sy;
  // A cast would round towards zero and pull values between -1 and 0 into the source. With the
  // source of the whole integer range the centre of (5, 4) falls at about -0.5 on both axes; floor
  // makes that -1, so the pixel stays as it was.
  const double su = std::floor(u), sv = std::floor(v);
  // Tested before the conversion to int, since far-off positions may not fit one.
  if (su < 0 || sv < 0 || su >= kSrcW || sv >= kSrcH) return DstPixel(x, y);
  return SrcPixel(static_cast<int>(su), static_cast<int>(sv));
}

}  // namespace

TEST(Bitmap32Transfer, RectanglesPartlyOutsideNegativeInvertedAndClipped) {
  struct Case {
    TRect dst, src, clip;
    const char* what;
  };
  const TRect all(0, 0, kDstW, kDstH);
  // Each row moves one edge or size out of the ordinary. In the second, source and destination
  // rectangles are equally large, so destination (0, 0) samples at 3.5, 2.5 and must show source
  // pixel (3, 2): cutting the destination has to shift the source along with it.
  const Case cases[] = {
      {TRect(2, 1, 9, 6), TRect(0, 0, 7, 5), all, "whole source inside"},
      {TRect(-3, -2, 4, 3), TRect(0, 0, 7, 5), all, "past the top-left of the destination"},
      {TRect(8, 6, 15, 11), TRect(0, 0, 7, 5), all, "past the bottom-right of the destination"},
      {TRect(1, 1, 8, 6), TRect(-3, -2, 4, 3), all, "source rectangle past the source's top-left"},
      {TRect(1, 1, 8, 6), TRect(4, 3, 11, 8), all, "source rectangle past the source's bottom-right"},
      {TRect(0, 0, 11, 9), TRect(-7, -5, 14, 10), all, "source rectangle around the whole source, stretched"},
      {TRect(-5, -5, 20, 20), TRect(1, 1, 6, 4), all, "enlarged beyond the destination on every side"},
      {TRect(1, 2, 10, 8), TRect(0, 0, 7, 5), TRect(3, 3, 6, 5), "narrowed clip"},
      {TRect(1, 2, 10, 8), TRect(0, 0, 7, 5), TRect(4, 4, 4, 8), "empty clip"},
      {TRect(9, 8, 2, 1), TRect(0, 0, 7, 5), all, "inverted destination"},
      {TRect(2, 2, 2, 6), TRect(0, 0, 7, 5), all, "empty destination"},
      {TRect(1, 1, 8, 6), TRect(6, 4, 1, 1), all, "inverted source"},
      {TRect(1, 1, 8, 6), TRect(20, 20, 27, 25), all, "source rectangle wholly outside the source"},
      {TRect(-1000000, -1000000, 1000000, 1000000), TRect(0, 0, 7, 5), all, "huge destination"},
      {TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), TRect(0, 0, 7, 5), all, "destination of the whole integer range"},
      {TRect(0, 0, 11, 9), TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), all, "source of the whole integer range"},
      {TRect(INT_MAX - 3, INT_MAX - 3, INT_MAX, INT_MAX), TRect(0, 0, 7, 5), all, "at the end of the range"},
      {TRect(-20, 3, -13, 8), TRect(0, 0, 7, 5), all, "wholly left of the destination"},
  };
  for (const Case& c : cases) {
    // Fresh bitmaps for each case, since a draw leaves its pixels behind and the expected values
    // assume an untouched destination.
    TBitmap32 src(kSrcW, kSrcH), dst(kDstW, kDstH);
    Fill(src, SrcPixel);
    Fill(dst, DstPixel);
    dst.SetClipRect(c.clip);
    dst.Draw(c.dst, c.src, src);
    // The expectation uses the clip as the bitmap holds it after SetClipRect, not the rectangle of
    // the case.
    for (int y = 0; y < kDstH; ++y)
      for (int x = 0; x < kDstW; ++x)
        ASSERT_EQ(dst.Pixel(x, y), Expected(x, y, c.dst, c.src, dst.ClipRect())) << c.what << " at " << x << "," << y;
  }
}

TEST(Bitmap32Transfer, UnscaledDrawAtAnyOffsetCopiesTheOverlapOnly) {
  struct Case {
    int x, y;
    TRect src;
  };
  const Case cases[] = {
      {2, 3, TRect(0, 0, 7, 5)},      {-4, -3, TRect(0, 0, 7, 5)},   {9, 7, TRect(0, 0, 7, 5)},
      {1, 1, TRect(-2, -2, 3, 3)},    {0, 0, TRect(3, 2, 100, 100)}, {INT_MIN, INT_MIN, TRect(0, 0, 7, 5)},
      {INT_MAX, INT_MAX, TRect(0, 0, 7, 5)}, {-1, -1, TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX)},
      {3, 3, TRect(5, 5, 2, 2)},
  };
  for (const Case& c : cases) {
    TBitmap32 src(kSrcW, kSrcH), dst(kDstW, kDstH);
    Fill(src, SrcPixel);
    Fill(dst, DstPixel);
    // The top-left of the source rectangle is what lands at (c.x, c.y), even when that corner lies
    // outside the source and has no pixel to copy.
    dst.Draw(c.x, c.y, c.src, src);
    for (int y = 0; y < kDstH; ++y)
      for (int x = 0; x < kDstW; ++x) {
        // Source pixel that lands at (x, y): (x - c.x + src.Left, y - c.y + src.Top), inside both.
        const int64_t sx = int64_t(x) - c.x + c.src.Left, sy = int64_t(y) - c.y + c.src.Top;
        // For the draw at 1, 1 from (-2, -2, 3, 3), sx is x - 3: source columns 0 to 2 land on 3
        // to 5, and columns 0 to 2 of the destination stay untouched. The 64-bit sums keep offsets
        // such as INT_MIN from wrapping.
        const bool inside = !c.src.IsEmpty() && sx >= std::max(0, c.src.Left) && sy >= std::max(0, c.src.Top) &&
                            sx < std::min(kSrcW, c.src.Right) && sy < std::min(kSrcH, c.src.Bottom);
        const TColor32 e = inside ? SrcPixel(int(sx), int(sy)) : DstPixel(x, y);
        ASSERT_EQ(dst.Pixel(x, y), e) << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

TEST(Bitmap32Transfer, SettingsComeFromTheSourceAndTheClipFromTheDestination) {
  TBitmap32 src(2, 2), dst(4, 4);
  src.Clear(0x80FF0000);
  src.SetDrawMode(dmBlend);
  src.SetCombineMode(cmMerge);
  dst.Clear(0x00000000);
  dst.SetDrawMode(dmOpaque);  // the destination's own modes play no part
  dst.SetCombineMode(cmBlend);
  dst.SetClipRect(TRect(0, 0, 3, 4));
  // The 2 x 2 source is doubled to cover the whole destination, so only the clip can keep column 3
  // free.
  dst.Draw(TRect(0, 0, 4, 4), src.BoundsRect(), src);
  EXPECT_EQ(dst.Pixel(0, 0), 0x80FF0000u);  // merge onto alpha 0 copies
  EXPECT_EQ(dst.Pixel(2, 3), 0x80FF0000u);
  EXPECT_EQ(dst.Pixel(3, 0), 0u);  // outside the clip
  EXPECT_EQ(dst.Pixel(3, 3), 0u);
}

TEST(Bitmap32Transfer, DrawingABitmapOntoItselfReadsTheOldPixels) {
  TBitmap32 b(4, 1);
  for (int x = 0; x < 4; ++x) b.SetPixel(x, 0, 0xFF000000u | x);
  // The ranges overlap by three pixels. Copying from left to right in place would read what it had
  // just written and spread pixel 0 over the whole row; the expected result is 0, 0, 1, 2, with
  // the old 3 pushed off the edge.
  b.Draw(1, 0, b);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(2, 0), 0xFF000001u);
  EXPECT_EQ(b.Pixel(3, 0), 0xFF000002u);
}

TEST(Bitmap32Transfer, DrawToAPainterHonoursDrawModeAndMasterAlpha) {
  TBitmap32 b(1, 1);
  b.SetPixel(0, 0, 0x00FF0000);  // red under alpha 0
  QImage target(1, 1, QImage::Format_ARGB32);
  target.fill(0xFF0000FF);
  {
    // The painter has a block of its own so that painting on target has ended before its pixels
    // are read or filled again.
    QPainter p(&target);
    b.DrawTo(p, 0, 0);  // opaque: the colour without its alpha
  }
  EXPECT_EQ(target.pixel(0, 0), 0xFFFF0000u);
  b.SetPixel(0, 0, 0xFFFFFFFF);
  b.SetDrawMode(dmBlend);
  b.SetMasterAlpha(0);
  // The first draw left target red, so it must go back to blue before the next one can be seen to
  // draw nothing.
  target.fill(0xFF0000FF);
  {
    QPainter p(&target);
    b.DrawTo(p, 0, 0);
  }
  EXPECT_EQ(target.pixel(0, 0), 0xFF0000FFu);  // master alpha 0 draws nothing
  // The same bitmap in the same mode now draws, so it was the master alpha alone that held it back
  // above.
  b.SetMasterAlpha(255);
  {
    QPainter p(&target);
    b.DrawTo(p, 0, 0);
  }
  EXPECT_EQ(target.pixel(0, 0), 0xFFFFFFFFu);
}

TEST(Bitmap32Transfer, DrawToAPainterOpaqueWithOrWithoutFullAlpha) {
  // Whether every pixel has full alpha (drawn from the bitmap's own memory) or the last one has none
  // (drawn through a copy), the painter gets the colours with full alpha.
  for (const TColor32 last : {0xFF00FF00u, 0x0000FF00u, 0x8000FF00u}) {
    TBitmap32 b(3, 2);
    b.Clear(0xFF102030u);
    // The odd pixel is the very last one, so a check for full alpha that stops early would miss
    // it.
    b.SetPixel(2, 1, last);
    QImage target(3, 2, QImage::Format_ARGB32);
    target.fill(0xFF0000FFu);
    {
      QPainter p(&target);
      b.DrawTo(p, 0, 0);
    }
    EXPECT_EQ(target.pixel(0, 0), 0xFF102030u) << std::hex << last;
    // The half-transparent green must arrive as pure green too; mixed with the blue of target it
    // would have a blue part.
    EXPECT_EQ(target.pixel(2, 1), 0xFF00FF00u) << std::hex << last;
  }
}
