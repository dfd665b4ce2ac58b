/*
 * Keeps pixel rows bottom-up and derives two things from them: upright pictures (Bitmap32,
 * saveAsBMP) and a chain of ever smaller levels stored behind the full-size one. ImageOutLevels
 * alone decides where each level lies, and the size calculation and both level builders follow it,
 * so their layouts agree. The level sizes come from mWidth and mHeight, while the area that is
 * averaged is passed in and may be smaller. Both chain methods call allocateMemory before they
 * touch the levels.
 */
#include "engine/media/ImageOut.h"

#include <QImage>
#include <algorithm>
#include <cstring>

namespace {

struct TImageOutLevel {
  size_t Offset;  // in pixels
  uint32_t W, H;
};

// Levels lie end to end without padding. A level 0 of 8 × 4 gives 8 × 4 at pixel 0, 4 × 2 at 32
// and 2 × 1 at 40, and stops there because half of 1 is 0. A zero side gives no levels at all.
std::vector<TImageOutLevel> ImageOutLevels(uint32_t LevelW, uint32_t LevelH) {
  std::vector<TImageOutLevel> Levels;
  if (LevelW == 0 || LevelH == 0) return Levels;
  size_t Offset = 0;
  uint32_t W = LevelW, H = LevelH;
  for (;;) {
    Levels.push_back({Offset, W, H});
    Offset += static_cast<size_t>(W) * H;
    if (W / 2 < 1 || H / 2 < 1) break;
    W /= 2;
    H /= 2;
  }
  return Levels;
}

// Byte of pixel (X, Y) of a level, Y counted in rows of the used area (from the top when AtTop);
// 0 outside the level.
inline uint32_t ImageOutSrcByte(const uint8_t* Data, const TImageOutLevel& L, uint32_t C, uint32_t X, uint32_t Y,
                                uint32_t Channel, bool AtTop) {
  if (X >= L.W || Y >= L.H) return 0;
  const uint32_t Row = AtTop ? L.H - 1 - Y : Y;
  return Data[(L.Offset + static_cast<size_t>(Row) * L.W + X) * C + Channel];
}

}  // namespace

size_t ImageOutLevelChainBytes(uint32_t LevelW, uint32_t LevelH, uint32_t ColorNum) {
  const auto Levels = ImageOutLevels(LevelW, LevelH);
  if (Levels.empty()) return 0;
  const auto& Last = Levels.back();
  // The last level's offset plus its own pixels is the whole chain: for 8 × 4 at 4 bytes per
  // pixel, (40 + 2) * 4 = 168.
  return (Last.Offset + static_cast<size_t>(Last.W) * Last.H) * ColorNum;
}

int32_t ImageOutBuildLevels(std::vector<uint8_t>& Data, uint32_t LevelW, uint32_t LevelH, uint32_t C, uint32_t UsedW,
                            uint32_t UsedH, bool AtTop) {
  const auto Levels = ImageOutLevels(LevelW, LevelH);
  if (Levels.empty() || C == 0) return 0;
  const size_t Level0 = static_cast<size_t>(LevelW) * LevelH * C;
  const size_t Total = ImageOutLevelChainBytes(LevelW, LevelH, C);
  // The chain's exact size at once (growing step by step would keep up to twice the bytes).
  Data.reserve(Total);
  if (Data.size() < Level0) Data.resize(Level0, 0);
  // This also shortens Data that was longer, so it ends exactly with the chain; fastCalcLods sums
  // up to mBytes.size() and relies on that.
  Data.resize(Total);
  // The loops below write only the used area of each level, so bytes of an earlier chain outside
  // it have to be cleared here.
  std::fill(Data.begin() + static_cast<ptrdiff_t>(Level0), Data.end(), uint8_t(0));
  uint32_t W = std::min(UsedW, LevelW), H = std::min(UsedH, LevelH);
  uint8_t* Bytes = Data.data();
  for (size_t k = 1; k < Levels.size(); ++k) {
    const auto& Src = Levels[k - 1];
    const auto& Dst = Levels[k];
    // At least 1 and at most the level's own side. As Dst.W is half of Src.W rounded down, 2 * x +
    // 1 stays inside the source. An odd used side above 1 loses its last column or row: 5 becomes
    // 2, and column 4 is not read.
    const uint32_t DW = std::min(std::max(1u, W / 2), Dst.W), DH = std::min(std::max(1u, H / 2), Dst.H);
    for (uint32_t y = 0; y < DH; ++y) {
      const uint32_t Row = AtTop ? Dst.H - 1 - y : y;
      uint8_t* Out = Bytes + (Dst.Offset + static_cast<size_t>(Row) * Dst.W) * C;
      for (uint32_t x = 0; x < DW; ++x)
        for (uint32_t c = 0; c < C; ++c)
          Out[x * C + c] = static_cast<uint8_t>((ImageOutSrcByte(Bytes, Src, C, 2 * x, 2 * y, c, AtTop) +
                                                 ImageOutSrcByte(Bytes, Src, C, 2 * x + 1, 2 * y, c, AtTop) +
                                                 ImageOutSrcByte(Bytes, Src, C, 2 * x, 2 * y + 1, c, AtTop) +
                                                 ImageOutSrcByte(Bytes, Src, C, 2 * x + 1, 2 * y + 1, c, AtTop)) >>
                                                2);
    }
    W = DW;
    H = DH;
  }
  return static_cast<int32_t>(Levels.size());
}

TBitmap32& TImageOut::Bitmap32() {
  // One bitmap is made on first use and then refilled, so a reference kept from an earlier call
  // shows the newer picture.
  if (!FBitmap32) FBitmap32 = std::make_unique<TBitmap32>();
  const uint32_t W = std::min(bmpWidth, mWidth), H = std::min(bmpHeight, mHeight);
  FBitmap32->SetSize(static_cast<int32_t>(W), static_cast<int32_t>(H));
  const size_t Stride = static_cast<size_t>(mWidth) * mColorNum;
  for (uint32_t r = 0; r < H; ++r) {
    TColor32* Out = FBitmap32->ScanLine(static_cast<int32_t>(r));
    // The picture's top row is its highest row in the data: with bmpHeight 3, r = 0 reads row 2
    // and r = 2 reads row 0.
    const size_t RowStart = static_cast<size_t>(bmpHeight - 1 - r) * Stride;
    // A row that mBytes does not hold in full comes out as zeros instead of being read past the
    // end.
    if (RowStart + static_cast<size_t>(W) * mColorNum > mBytes.size()) {
      std::fill(Out, Out + W, TColor32(0));
      continue;
    }
    const uint8_t* In = mBytes.data() + RowStart;
    if (mColorNum == 4) {
      std::memcpy(Out, In, static_cast<size_t>(W) * 4);
    } else {
      for (uint32_t x = 0; x < W; ++x) {
        const uint8_t* P = In + static_cast<size_t>(x) * mColorNum;
        // Multiplying by 0x010101 repeats the grey byte in all three colours: 0x80 becomes
        // 0x808080.
        Out[x] = mColorNum == 1 ? (0xFF000000u | P[0] * 0x010101u)
                                : (0xFF000000u | uint32_t(P[2]) << 16 | uint32_t(P[1]) << 8 | P[0]);
      }
    }
  }
  return *FBitmap32;
}

// bmpWidth and bmpHeight keep their own values, and Bitmap32 reads the copied bytes with those.
void TImageOut::Copy(const TImageOut& El) {
  mWidth = El.mWidth;
  mHeight = El.mHeight;
  mColorNum = El.mColorNum;
  mBytes = El.mBytes;
}

bool TImageOut::saveAsBMP(const QString& FileName, uint32_t w, uint32_t h) const {
  return saveAsBMP(FileName, 0, 0, w, h);
}

bool TImageOut::saveAsBMP(const QString& FileName, uint32_t x, uint32_t y, uint32_t w, uint32_t h) const {
  // The sums are made in 64 bits, since x + w could wrap around in 32 bits and pass as a small
  // number.
  if (w == 0 || h == 0 || uint64_t(x) + w > mWidth || uint64_t(y) + h > mHeight) return false;
  const size_t Stride = static_cast<size_t>(mWidth) * mColorNum;
  if (mBytes.size() < Stride * mHeight) return false;
  QImage Image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
  for (uint32_t r = 0; r < h; ++r) {
    // Turns the window upright: with y = 2 and h = 3 the image rows 0, 1, 2 come from data rows 4,
    // 3, 2.
    const uint8_t* In = mBytes.data() + static_cast<size_t>(y + h - 1 - r) * Stride + static_cast<size_t>(x) * mColorNum;
    auto* Out = reinterpret_cast<uint32_t*>(Image.scanLine(static_cast<int>(r)));
    for (uint32_t c = 0; c < w; ++c) {
      const uint8_t* P = In + static_cast<size_t>(c) * mColorNum;
      Out[c] = mColorNum == 1   ? (0xFF000000u | P[0] * 0x010101u)
               : mColorNum == 4 ? (uint32_t(P[3]) << 24 | uint32_t(P[2]) << 16 | uint32_t(P[1]) << 8 | P[0])
                                : (0xFF000000u | uint32_t(P[2]) << 16 | uint32_t(P[1]) << 8 | P[0]);
    }
  }
  if (mColorNum != 4) Image = Image.convertToFormat(QImage::Format_RGB888);
  return Image.save(FileName, "BMP");
}

void TImageOut::allocateMemory() {
  const size_t Total = ImageOutLevelChainBytes(mWidth, mHeight, mColorNum);
  // Only grows, filling the new bytes with zeros; level 0 and its contents stay. Growing may move
  // the storage, so pointers into mBytes must be taken afterwards.
  if (mBytes.size() < Total) mBytes.resize(Total, 0);
}

int64_t TImageOut::fastCalcLods(uint32_t aWidth, uint32_t aHeight) {
  allocateMemory();
  const size_t Level0 = static_cast<size_t>(mWidth) * mHeight * mColorNum;
  ImageOutBuildLevels(mBytes, mWidth, mHeight, mColorNum, aWidth, aHeight, false);
  int64_t Sum = 0;
  for (size_t i = Level0; i < mBytes.size(); ++i) Sum += mBytes[i];
  return Sum;
}

int32_t TImageOut::fastVideoCalcLods(uint32_t aWidth, uint32_t aHeight) {
  allocateMemory();
  const auto Levels = ImageOutLevels(mWidth, mHeight);
  const uint32_t C = mColorNum;
  if (Levels.empty() || C == 0) return 0;
  // Sized before the computation: one sum per destination byte of a row.
  mLodValues.assign(static_cast<size_t>((std::min(aWidth, mWidth) + 1) / 2 + 1) * C, 0);
  const size_t Level0 = static_cast<size_t>(mWidth) * mHeight * C;
  std::fill(mBytes.begin() + static_cast<ptrdiff_t>(Level0), mBytes.end(), uint8_t(0));
  uint8_t* Bytes = mBytes.data();
  uint32_t W = std::min(aWidth, mWidth), H = std::min(aHeight, mHeight);
  for (size_t k = 1; k < Levels.size(); ++k) {
    const auto& Src = Levels[k - 1];
    const auto& Dst = Levels[k];
    const uint32_t DW = std::min(std::max(1u, W / 2), Dst.W), DH = std::min(std::max(1u, H / 2), Dst.H);
    for (uint32_t y = 0; y < DH; ++y) {
      for (uint32_t x = 0; x < DW; ++x)
        for (uint32_t c = 0; c < C; ++c)
          mLodValues[x * C + c] = ImageOutSrcByte(Bytes, Src, C, 2 * x, 2 * y, c, false) +
                                  ImageOutSrcByte(Bytes, Src, C, 2 * x + 1, 2 * y, c, false);
      for (uint32_t x = 0; x < DW; ++x)
        for (uint32_t c = 0; c < C; ++c)
          mLodValues[x * C + c] += ImageOutSrcByte(Bytes, Src, C, 2 * x, 2 * y + 1, c, false) +
                                   ImageOutSrcByte(Bytes, Src, C, 2 * x + 1, 2 * y + 1, c, false);
      uint8_t* Out = Bytes + (Dst.Offset + static_cast<size_t>(y) * Dst.W) * C;
      // Four bytes add up to at most 1020, which is why the sums are kept in 32 bits; the shift
      // brings them back to 255 or less and drops the remainder, so 7 gives 1.
      for (uint32_t i = 0; i < DW * C; ++i) Out[i] = static_cast<uint8_t>(mLodValues[i] >> 2);
    }
    // The next level averages only the area just written, not the zeros around it.
    W = DW;
    H = DH;
  }
  return 0;
}
