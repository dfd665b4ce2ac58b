// Small helpers for the tests of bitmap routines: pixel values by their bytes, a bitmap's pixels
// as one list, and pictures whose every byte varies.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxUtils.h"

constexpr TColor32 Argb(uint32_t A, uint32_t R, uint32_t G, uint32_t B) { return (A << 24) | (R << 16) | (G << 8) | B; }

// Rows top to bottom, pixels left to right.
inline std::vector<TColor32> Pixels(const TBitmap32& Bitmap) {
  std::vector<TColor32> v;
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x) v.push_back(Bitmap.Pixel(x, y));
  return v;
}

// Every byte of every pixel varies; the same picture for the same seed.
inline void FillRandom(TBitmap32& Bitmap, int W, int H, uint32_t Seed) {
  Bitmap.SetSize(W, H);
  TPlxRandom random;
  random.X ^= Seed;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) Bitmap.SetPixel(x, y, random.Next());
}
