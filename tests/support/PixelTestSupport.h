// Small helpers for the tests of bitmap routines: pixel values by their bytes, a bitmap's pixels
// as one list, pictures whose every byte varies, and a four-colour picture that survives JPEG.
#pragma once

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"

constexpr TColor32 Argb(uint32_t A, uint32_t R, uint32_t G, uint32_t B) { return (A << 24) | (R << 16) | (G << 8) | B; }

// The mean absolute difference of two pictures of one size per channel: the three colour channels,
// and with WithAlpha the alpha channel too.
inline double MeanPictureDifference(const QImage& A, const QImage& B, bool WithAlpha = false) {
  double sum = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      if (WithAlpha) sum += std::abs(qAlpha(a) - qAlpha(b));
    }
  return sum / ((WithAlpha ? 4.0 : 3.0) * A.width() * A.height());
}

// The index of the first pixel where Got differs from Want (both of Want's size), or that size when
// none does: a row compared at once, so that a kernel checked on every instruction set compares
// with expected values worked out once.
inline size_t FirstDifference(const std::vector<TColor32>& Got, const std::vector<TColor32>& Want) {
  size_t i = 0;
  while (i < Want.size() && Got[i] == Want[i]) ++i;
  return i;
}

// Rows top to bottom, pixels left to right.
inline std::vector<TColor32> Pixels(const TBitmap32& Bitmap) {
  std::vector<TColor32> v;
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x) v.push_back(Bitmap.Pixel(x, y));
  return v;
}

// Both of one size and every pixel the same.
inline bool SamePixels(const TBitmap32& A, const TBitmap32& B) {
  const size_t N = size_t(std::max(A.Width(), 0)) * size_t(std::max(A.Height(), 0));
  return A.Width() == B.Width() && A.Height() == B.Height() && std::equal(A.Bits(), A.Bits() + N, B.Bits());
}

// Every byte of every pixel varies; the same picture for the same seed.
inline void FillRandom(TBitmap32& Bitmap, int W, int H, uint32_t Seed) {
  Bitmap.SetSize(W, H);
  TKissRandom random;
  random.X ^= Seed;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) Bitmap.SetPixel(x, y, random.Next());
}

// Quadrants that survive JPEG: red top left, green top right, blue bottom left, white bottom right.
inline QImage Quadrants(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      const QRgb top = right ? qRgb(0, 255, 0) : qRgb(255, 0, 0);
      const QRgb low = right ? qRgb(255, 255, 255) : qRgb(0, 0, 255);
      image.setPixel(x, y, bottom ? low : top);
    }
  return image;
}

// Which quadrant colour a pixel is closest to: 'R', 'G', 'B', 'W' or '?'.
inline char ColourOf(TColor32 c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  const auto near = [](int v, int want) { return std::abs(v - want) < 48; };
  if (near(r, 255) && near(g, 0) && near(b, 0)) return 'R';
  if (near(r, 0) && near(g, 255) && near(b, 0)) return 'G';
  if (near(r, 0) && near(g, 0) && near(b, 255)) return 'B';
  if (near(r, 255) && near(g, 255) && near(b, 255)) return 'W';
  return '?';
}

// The quadrant colours of a bitmap, read at the quadrants' centres: top left, top right, bottom left,
// bottom right.
inline std::string Look(const TBitmap32& b) {
  if (b.Empty()) return "";
  const int w = b.Width(), h = b.Height();
  return {ColourOf(b.Pixel(w / 4, h / 4)), ColourOf(b.Pixel(3 * w / 4, h / 4)), ColourOf(b.Pixel(w / 4, 3 * h / 4)),
          ColourOf(b.Pixel(3 * w / 4, 3 * h / 4))};
}

// The peak signal-to-noise ratio of two pictures over their red, green and blue bytes, in dB: 99
// for equal pictures, 0 when either is missing or their sizes differ.
inline double ImagePsnr(const QImage& A, const QImage& B) {
  if (A.isNull() || A.size() != B.size()) return 0;
  double Squares = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
      for (int s : {0, 8, 16}) {
        const double d = double((a >> s) & 255) - double((b >> s) & 255);
        Squares += d * d;
      }
    }
  const double Mse = Squares / (3.0 * double(A.width()) * double(A.height()));
  return Mse > 0 ? 10 * std::log10(255.0 * 255.0 / Mse) : 99;
}
