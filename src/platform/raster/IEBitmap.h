// The bitmap of the picture library's routines: a 24-bit picture (Format_BGR888, the byte order of a
// device-independent bitmap) with an optional alpha plane of one byte per pixel, kept apart from the
// colours.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

class TBitmap32;

class TIEBitmap {
public:
  TIEBitmap() = default;
  TIEBitmap(int32_t Width, int32_t Height) { Allocate(Width, Height); }

  int32_t Width() const { return FBitmap.width(); }
  int32_t Height() const { return FBitmap.height(); }
  bool Empty() const { return FBitmap.isNull(); }
  // A new size: black colours and no alpha channel. A side of 0 or less empties the bitmap; a size that
  // cannot be allocated raises Exception and leaves the bitmap as it was.
  void Allocate(int32_t Width, int32_t Height);

  // The colours; their size is the bitmap's (change it through Allocate only).
  QImage& VclBitmap() { return FBitmap; }
  const QImage& VclBitmap() const { return FBitmap; }

  // --- Alpha channel ---
  bool HasAlphaChannel() const { return !FAlpha.empty(); }
  // 255 without an alpha channel. Unchecked: the caller keeps X and Y inside the bitmap.
  uint8_t GetAlpha(int32_t X, int32_t Y) const {
    return FAlpha.empty() ? 255 : FAlpha[Index(X, Y)];
  }
  // The first value set creates the channel, every other pixel at 255. Unchecked like GetAlpha.
  void SetAlpha(int32_t X, int32_t Y, uint8_t Value) {
    if (FAlpha.empty()) CreateAlphaChannel();
    FAlpha[Index(X, Y)] = Value;
  }
  // One row of the alpha channel (Width bytes); the channel is created when missing.
  uint8_t* AlphaScanLine(int32_t Y);
  void RemoveAlphaChannel() { std::vector<uint8_t>().swap(FAlpha); }

private:
  size_t Index(int32_t X, int32_t Y) const {
    return static_cast<size_t>(Y) * static_cast<size_t>(FBitmap.width()) + static_cast<size_t>(X);
  }
  void CreateAlphaChannel();

  QImage FBitmap;
  std::vector<uint8_t> FAlpha;
};

// The area both bitmaps cover: Target's colours take Source's bytes and its alpha channel Source's
// alpha bytes. Target keeps its size.
void CopyBitmap32ToIEBitmap(const TBitmap32& Source, TIEBitmap& Target);
// Target takes Source's size and colours; its alpha is Source's alpha (255 without an alpha channel)
// raised by AlphaLift, at most 255.
void CopyIEBitmapToBitmap32(const TIEBitmap& Source, TBitmap32& Target, uint8_t AlphaLift = 0);
