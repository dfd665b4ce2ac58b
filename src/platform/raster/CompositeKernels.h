// Compositing a top picture over a base with a blend mode: the step that lays the mode's colour over the
// base at the top's alpha (capped at the opacity), as a one-pixel rule and as vector row kernels for the
// modes that have one.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/raster/Bitmap32.h"

namespace CompositeKernels {

// clamp(Round(V)) to a byte, ties to even (the default rounding mode).
inline uint32_t RoundByte(double V) {
  const double r = std::nearbyint(V);
  return r < 0 ? 0u : (r > 255 ? 255u : static_cast<uint32_t>(r));
}

// The mode's colour C (red, green and blue) over the base pixel Base at the top's alpha Ta (0..255):
// Ta = 0 over a base with alpha keeps the base; Ta = 255 gives C opaque; otherwise the colour
// (Ta C + (1 - Ta) Ba B) / A at alpha A = Ta + (1 - Ta) Ba, in doubles rounded to bytes.
inline TColor32 OverPixel(TColor32 C, TColor32 Base, uint32_t Ta) {
  const uint32_t ba = Base >> 24;
  if (Ta == 0 && ba != 0) return Base;
  if (Ta == 255) return 0xFF000000u | (C & 0x00FFFFFFu);
  if (ba == 255) {
    // Over an opaque base A is exactly 1 and the colour (Ta C + (255 - Ta) B) / 255 never lies on a
    // half, so the double formula rounds as this integer one does.
    const uint32_t k = Ta, j = 255 - Ta;
    const auto mix = [k, j](uint32_t c, uint32_t b) { return (2 * (k * c + j * b) + 255) / 510; };
    return 0xFF000000u | (mix((C >> 16) & 0xFF, (Base >> 16) & 0xFF) << 16) |
           (mix((C >> 8) & 0xFF, (Base >> 8) & 0xFF) << 8) | mix(C & 0xFF, Base & 0xFF);
  }
  const double ta = Ta / 255.0;
  const double g = (1 - ta) * (ba / 255.0);
  const double A = ta + g;
  if (A != 0) {
    const auto channel = [&](uint32_t Shift) {
      double v = ta * ((C >> Shift) & 0xFF) + g * ((Base >> Shift) & 0xFF);
      if (A != 1) v /= A;
      return RoundByte(v) << Shift;
    };
    C = channel(16) | channel(8) | channel(0);
  }
  return (RoundByte(A * 255) << 24) | (C & 0x00FFFFFFu);
}

// The modes whose colour is per-channel arithmetic with a vector form here.
constexpr bool HasChannelRule(int Mode) { return Mode >= 1 && Mode <= 30; }
// Those among them whose rule divides (their vector form works in 32-bit lanes).
constexpr bool IsDivisionMode(int Mode) { return Mode == 3 || (Mode >= 18 && Mode <= 27); }

// The table of the interpolation mode (29): a half cosine from 0 to 128, Round(64 - 64 cos(i pi / 255)),
// made once, shared read-only.
const std::array<int32_t, 256>& InterpolationTable();

// The rule of such a mode for one channel: t of the top, b of the base.
template <int Mode>
inline int32_t ChannelRule(int32_t t, int32_t b) {
  static_assert(HasChannelRule(Mode));
  if constexpr (Mode == 1) return t + b > 255 ? 255 : t + b;
  else if constexpr (Mode == 2) return b > t ? b - t : t - b;
  else if constexpr (Mode == 4) return (t * b) >> 8;
  else if constexpr (Mode == 5) return b | t;
  else if constexpr (Mode == 6) return b & t;
  else if constexpr (Mode == 7) return b ^ t;
  else if constexpr (Mode == 8) return t > b ? t : b;
  else if constexpr (Mode == 9) return t < b ? t : b;
  else if constexpr (Mode == 10) return (t + b) >> 1;
  else if constexpr (Mode == 11) return static_cast<int32_t>(255 - static_cast<double>((255 - b) * (255 - t)) / 255);
  else if constexpr (Mode == 12) return 255 - (255 - t - b < 0 ? t + b - 255 : 255 - t - b);
  else if constexpr (Mode == 13) return (t + b - ((t * b) >> 7)) % 256;
  else if constexpr (Mode == 14) return b >= 128 ? 255 - (((255 - t) * (255 - b)) >> 7) : (t * b) >> 7;
  else if constexpr (Mode == 15) return t >= 128 ? 255 - (((255 - t) * (255 - b)) >> 7) : (t * b) >> 7;
  else if constexpr (Mode == 17) {
    const int32_t x = (t * b) >> 8;
    return x + ((b * (255 - x - (((255 - b) * (255 - t)) >> 8))) >> 8);
  } else if constexpr (Mode == 3) return b / (t > 1 ? t : 1);
  else if constexpr (Mode == 18) return t == 255 ? 255 : std::min(255, (b * 256) / (255 - t));
  else if constexpr (Mode == 19) return t == 0 ? 0 : std::max(0, 255 - ((255 - b) * 256) / t);
  else if constexpr (Mode == 20) return b == 255 ? 255 : std::min(255, (t * 256) / (255 - b));
  else if constexpr (Mode == 21) return b == 0 ? 0 : std::max(0, 255 - ((255 - t) * 256) / b);
  else if constexpr (Mode == 22) {
    if (t + b < 256) return t == 255 ? 255 : std::min(255, (b * 128) / (255 - t));
    return std::max(0, 255 - ((255 - t) * 128) / b);
  } else if constexpr (Mode == 23) {
    if (t + b < 256) return b == 255 ? 255 : std::min(255, (t * 128) / (255 - b));
    return std::max(0, 255 - ((255 - b) * 128) / t);
  } else if constexpr (Mode == 24) return t == 255 ? 255 : std::min(255, (b * b) / (255 - t));
  else if constexpr (Mode == 25) return b == 255 ? 255 : std::min(255, (t * t) / (255 - b));
  else if constexpr (Mode == 26) return t == 0 ? 0 : std::max(0, 255 - ((255 - b) * (255 - b)) / t);
  else if constexpr (Mode == 27) return b == 0 ? 0 : std::max(0, 255 - ((255 - t) * (255 - t)) / b);
  else if constexpr (Mode == 16) {
    const double c = t / 255.0, d = b / 255.0;
    const double v = c < 0.5 ? 2 * c * d + d * d * (1 - 2 * c) : std::sqrt(d) * (2 * c - 1) + 2 * d * (1 - c);
    return static_cast<int32_t>(255 * v);
  } else if constexpr (Mode == 29) {
    const std::array<int32_t, 256>& table = InterpolationTable();
    return std::min(255, table[static_cast<size_t>(t)] + table[static_cast<size_t>(b)]);
  } else if constexpr (Mode == 30) {
    const int32_t v = b + 2 * t - 256;
    return v < 0 ? 0 : (v > 255 ? 255 : v);
  } else return t + b - 256 < 0 ? 0 : t + b - 256;
}

// The colour of a mode with a vector form: the top's own (mode 0) or the channel rule's.
template <int Mode>
inline TColor32 ModeColourOne(TColor32 Top, TColor32 Base) {
  if constexpr (Mode == 0) {
    return Top;
  } else {
    const auto channel = [&](uint32_t Shift) {
      return static_cast<TColor32>(ChannelRule<Mode>(static_cast<int32_t>((Top >> Shift) & 0xFF),
                                                     static_cast<int32_t>((Base >> Shift) & 0xFF)))
             << Shift;
    };
    return channel(16) | channel(8) | channel(0);
  }
}

// True for the blend modes whose colour has a vector form here (0: the top's colour; 1 .. 30:
// per-channel arithmetic).
bool HasRow(int32_t Mode);

// Dest[i] = OverPixel(ModeColour(Top[i], Base[i]), Base[i], min(Top[i] alpha, Opacity)) for i < N, for a
// mode with HasRow(Mode). Dest may be Base.
void CompositeRow(int32_t Mode, const TColor32* Base, const TColor32* Top, TColor32* Dest, int32_t N, uint32_t Opacity);

}  // namespace CompositeKernels
