// ImageOut: the read-back buffer of the frame renderer. It holds pixel data the way OpenGL lays it
// out (rows from the bottom up, each mWidth × mColorNum bytes, optionally followed by the smaller
// levels of a level chain) and turns the picture inside it into a bitmap.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/Bitmap32.h"

// Level chain over bottom-up pixel data of LevelW × LevelH pixels (powers of two need not hold):
// Data is extended to hold every level one after another (level k has (LevelW >> k) × (LevelH >> k)
// pixels, levels go on while both halved sides are at least 1), and each level's used area, of
// max(1, w div 2) × max(1, h div 2) pixels, is the truncating 2 × 2 average of the previous one's.
// AtTop places the used area at the top rows of each level (an upright frame in a texture), else
// at its first (bottom) rows. UsedW × UsedH is the area used at level 0. Returns the number of levels.
int32_t ImageOutBuildLevels(std::vector<uint8_t>& Data, uint32_t LevelW, uint32_t LevelH, uint32_t ColorNum,
                            uint32_t UsedW, uint32_t UsedH, bool AtTop);
// Bytes of the whole level chain of a LevelW × LevelH level 0.
size_t ImageOutLevelChainBytes(uint32_t LevelW, uint32_t LevelH, uint32_t ColorNum);

class TImageOut {
public:
  TImageOut() = default;
  TImageOut(const TImageOut&) = delete;
  TImageOut& operator=(const TImageOut&) = delete;

  uint32_t mWidth = 0;     // pixels per row of the data
  uint32_t mHeight = 0;    // rows of the data
  uint32_t bmpWidth = 0;   // size of the picture inside the data
  uint32_t bmpHeight = 0;
  uint32_t mColorNum = 4;  // bytes per pixel: 1, 3 or 4
  std::vector<uint8_t> mBytes;
  std::vector<uint32_t> mLodValues;  // working sums of fastVideoCalcLods

  // The owned bitmap of bmpWidth × bmpHeight, rows turned upright, built on every read (4 bytes per
  // pixel; other pixel sizes are widened: 1 byte to grey, 3 bytes with alpha 255).
  TBitmap32& Bitmap32();
  // Takes mWidth, mHeight, mColorNum and a copy of the bytes of El.
  void Copy(const TImageOut& El);
  // Saves the w × h pixels whose bottom-left pixel is (x, y) of the data as a BMP file; False when
  // the window lies outside the data or the file cannot be written.
  bool saveAsBMP(const QString& FileName, uint32_t w, uint32_t h) const;
  bool saveAsBMP(const QString& FileName, uint32_t x, uint32_t y, uint32_t w, uint32_t h) const;
  // Extends mBytes to hold the level chain of mWidth × mHeight.
  void allocateMemory();
  // Computes the level chain from the used area aWidth × aHeight at the first rows of each level;
  // returns the sum of the bytes written.
  int64_t fastCalcLods(uint32_t aWidth, uint32_t aHeight);
  // The same chain, summing each 2 × 2 block row by row through mLodValues; returns 0.
  int32_t fastVideoCalcLods(uint32_t aWidth, uint32_t aHeight);

private:
  std::unique_ptr<TBitmap32> FBitmap32;
};
