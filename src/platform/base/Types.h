// Small value types shared by the whole program: colours, points and rectangles.
#pragma once

#include <cmath>
#include <cstdint>

// A GDI colour: 0x00BBGGRR (red in the low byte). The high byte marks system colours.
using TColor = uint32_t;
// A 32-bit ARGB colour: 0xAARRGGBB, in memory B, G, R, A (QImage::Format_ARGB32 on little-endian).
using TColor32 = uint32_t;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int32_t x, int32_t y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and Bottom lie outside the rectangle, as in GDI.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b) : Left(l), Top(t), Right(r), Bottom(b) {}
  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Left and top edges inside, right and bottom edges outside.
  constexpr bool Contains(const TPoint& P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  constexpr TSize() = default;
  constexpr TSize(int32_t w, int32_t h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TFloatPoint {
  float X = 0;
  float Y = 0;
  constexpr TFloatPoint() = default;
  constexpr TFloatPoint(float x, float y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

struct TFloatRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  constexpr TFloatRect() = default;
  constexpr TFloatRect(float l, float t, float r, float b) : Left(l), Top(t), Right(r), Bottom(b) {}
  constexpr float Width() const { return Right - Left; }
  constexpr float Height() const { return Bottom - Top; }
  constexpr TFloatPoint TopLeft() const { return {Left, Top}; }
  constexpr TFloatPoint BottomRight() const { return {Right, Bottom}; }
  friend constexpr bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

// A 16.16 fixed-point number (65536 = 1.0) and a point of two.
using TFixed = int32_t;
constexpr TFixed FixedOne = 65536;

struct TFixedPoint {
  TFixed X = 0;
  TFixed Y = 0;
  constexpr TFixedPoint() = default;
  constexpr TFixedPoint(TFixed x, TFixed y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

// Round(v * 65536), halves to even, saturated to the 32-bit range; a value that is not finite gives 0.
inline TFixed Fixed(double v) {
  if (!std::isfinite(v)) return 0;
  const double f = std::nearbyint(v * 65536.0);
  if (f >= 2147483647.0) return INT32_MAX;
  if (f <= -2147483648.0) return INT32_MIN;
  return static_cast<TFixed>(f);
}

// Horizontal and vertical alignment as stored by the windows and documents. Values outside the
// enumeration come from stored data; the routines that take them treat any such value as centred.
enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
enum TVerticalAlignment : uint8_t { taAlignTop = 0, taAlignBottom = 1, taVerticalCenter = 2 };
