// The pixel rules of the texture effects (mask combine, film grain) and their vector row kernels.
// Each rule is written once as a scalar one-pixel function (the reference) and once as a Highway
// kernel over whole rows that gives the same bytes; the widest instruction set of the machine is
// chosen at run time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/raster/Bitmap32.h"

// Round(x * y / 255) for bytes x, y; (2xy + 255) div 510 is the same value (no ties occur).
inline uint32_t EffProduct(uint32_t X, uint32_t Y) { return (2 * X * Y + 255) / 510; }

// W = product(M, alpha of F): 0 keeps B, 255 gives F whole, otherwise every colour channel is
// product(W, F) + product(255 - W, B) and the alpha stays B's.
inline TColor32 BlendColor32ByMask(TColor32 F, TColor32 B, uint32_t M) {
  const uint32_t w = EffProduct(M, F >> 24);
  if (w == 0) return B;
  if (w == 255) return F;
  const uint32_t v = 255 - w;
  const uint32_t r = EffProduct(w, (F >> 16) & 0xFF) + EffProduct(v, (B >> 16) & 0xFF);
  const uint32_t g = EffProduct(w, (F >> 8) & 0xFF) + EffProduct(v, (B >> 8) & 0xFF);
  const uint32_t b = EffProduct(w, F & 0xFF) + EffProduct(v, B & 0xFF);
  return (B & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// The soft light of texture channel A over frame channel B (both 0 .. 255), in integer arithmetic
// with fractions cut toward zero: A >= 128: 2B(255 - A)/255 + Trunc(sqrt(B/255) (2A - 255));
// A < 128: 2BA/255 + Trunc((B/255)^2 (255 - 2A)).
int32_t SoftLightChannel(int32_t A, int32_t B);
// The same from a table built once: SoftLightTable()[A * 256 + B].
const uint32_t* SoftLightTable();
// The same as bytes, four to a word in memory order (entry i is byte i of the table), for the
// vector kernels' reads at byte offsets.
const uint32_t* SoftLightByteTable();
// The per-frame-byte multipliers of the soft light's arithmetic form, [A >= 128][B]: 512 entries, or
// null if some entry could not be found (the kernels then read the byte table).
const uint16_t* SoftLightMultipliers();
// The same split into bytes for the vector kernels: [low, high byte][A >= 128][B], 1024 bytes aligned to
// 64, or null with the multipliers.
const uint8_t* SoftLightMultiplierBytes();

// Every colour channel through SoftLightChannel(F channel, B channel), alpha of B.
inline TColor32 SoftLightPixel(TColor32 F, TColor32 B) {
  const uint32_t* t = SoftLightTable();
  const auto ch = [&](int s) { return t[((F >> s) & 0xFF) * 256 + ((B >> s) & 0xFF)] << s; };
  return (B & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// The overlay of grain F over frame B per colour channel: b < 128: (f b) >> 7, else
// 255 - (((255 - f)(255 - b)) >> 7), as 8 bits; alpha of B.
inline TColor32 OverlayPixel(TColor32 F, TColor32 B) {
  const auto ch = [&](int s) -> TColor32 {
    const uint32_t b = (B >> s) & 0xFF, f = (F >> s) & 0xFF;
    const uint32_t v = b < 128 ? (f * b) >> 7 : 255 - (((255 - f) * (255 - b)) >> 7);
    return (v & 0xFF) << s;
  };
  return (B & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// The mask effect's combine of layer pixel F into frame pixel B at the layer's master alpha M:
// rule 0 the saturating sum, 1 soft light, 2 screen (255 - (255 - B)(255 - F) div 255), any other
// opaque white; the result goes through BlendColor32ByMask with F's alpha.
inline TColor32 MaskCombinePixel(TColor32 F, TColor32 B, uint32_t M, int32_t Rule) {
  TColor32 c;
  switch (Rule) {
    case 0: {
      const auto add = [&](int s) { return std::min<TColor32>(((F >> s) & 0xFF) + ((B >> s) & 0xFF), 255) << s; };
      c = add(16) | add(8) | add(0);
      break;
    }
    case 1:
      c = SoftLightPixel(F, B);
      break;
    case 2: {
      const auto screen = [&](int s) {
        return (255 - (255 - ((B >> s) & 0xFF)) * (255 - ((F >> s) & 0xFF)) / 255) << s;
      };
      c = screen(16) | screen(8) | screen(0);
      break;
    }
    default:
      c = 0xFFFFFFu;
      break;
  }
  return BlendColor32ByMask((c & 0x00FFFFFFu) | (F & 0xFF000000u), B, M);
}

// The grain combine: soft light (SoftLight true) or overlay of F over B, then BlendColor32ByMask with
// F's alpha at M.
inline TColor32 NoiseCombinePixel(TColor32 F, TColor32 B, uint32_t M, bool SoftLight) {
  const TColor32 c = SoftLight ? SoftLightPixel(F, B) : OverlayPixel(F, B);
  return BlendColor32ByMask((c & 0x00FFFFFFu) | (F & 0xFF000000u), B, M);
}

namespace EffectKernels {

// Sixteen streams of the noise generator (a congruential part X, a shift register Y and a
// multiply-with-carry part Z with carry C; TKissRandom is the same generator).
constexpr int kNoiseStreams = 16;
struct TNoiseStreams {
  uint32_t X[kNoiseStreams], Y[kNoiseStreams], Z[kNoiseStreams], C[kNoiseStreams];
};
// One step of stream K: the next number, X + Y + Z after each part has stepped.
inline uint32_t NoiseNext(TNoiseStreams& S, int K) {
  S.X[K] = 69069u * S.X[K] + 12345u;
  uint32_t y = S.Y[K];
  y ^= y << 13;
  y ^= y >> 17;
  y ^= y << 5;
  S.Y[K] = y;
  const uint64_t t = 698769069ull * S.Z[K] + S.C[K];
  S.C[K] = static_cast<uint32_t>(t >> 32);
  S.Z[K] = static_cast<uint32_t>(t);
  return S.X[K] + S.Y[K] + S.Z[K];
}
// A draw of 0 .. Range - 1 for Range > 0: Trunc(next / 4294967295.0 x Range) (in double), cut to
// Range - 1; for Range <= 0 the stream does not step and the draw is 0.
inline int64_t NoiseDraw(TNoiseStreams& S, int K, int32_t Range) {
  if (Range <= 0) return 0;
  const auto v = static_cast<int64_t>(NoiseNext(S, K) / 4294967295.0 * static_cast<uint32_t>(Range));
  return std::min<int64_t>(static_cast<int32_t>(v), Range - 1);
}
// Steps times, for every stream K: Out[j x 16 + K] += NoiseDraw(S, K, Range) + Offset, j < Steps.
void NoiseDrawsAdd(TNoiseStreams& S, int32_t Steps, int32_t Range, int64_t Offset, int64_t* Out);

// B[i] = MaskCombinePixel(F[i], B[i], M, Rule) for i < N, M in 0..255; with Opaque the alpha
// of every B[i] becomes 255 as well.
void MaskCombineRow(const TColor32* F, TColor32* B, int32_t N, uint32_t M, int32_t Rule, bool Opaque = false);
// B[i] = NoiseCombinePixel(F[i], B[i], M, SoftLight) for i < N, M in 0..255; Opaque as above.
void NoiseCombineRow(const TColor32* F, TColor32* B, int32_t N, uint32_t M, bool SoftLight, bool Opaque = false);

}  // namespace EffectKernels
