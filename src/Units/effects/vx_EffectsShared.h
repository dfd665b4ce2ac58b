// Routines the texture effects share: re-rooting stored texture paths at the program folder, the
// effects' random numbers, the byte product table, the soft-light and mask blends, and the loading of
// texture pictures with a memory of files that failed to decode.
#pragma once

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cstdint>

#include "platform/raster/Bitmap32.h"

// Empty Path stays empty. Otherwise "\" becomes "/" and the first occurrence of Marker ("Data/
// EffTextures/...", case-sensitive) is looked for: none leaves the turned path; found gives the
// program folder + Marker + the rest after it, with every "//" collapsed to "/".
QString RebaseEffectTexturePath(const QString& Path, const QString& Marker);

// 0 .. N - 1 from the calling thread's generator; 0 for N <= 0. The effects never seed it.
int32_t Random(int32_t N);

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
// The same from a table built once: Table()[A * 256 + B].
const uint8_t* SoftLightTable();

// The colour of every channel through SoftLightChannel(F channel, B channel), alpha of B.
inline TColor32 SoftLightPixel(TColor32 F, TColor32 B) {
  const uint8_t* t = SoftLightTable();
  const auto ch = [&](int s) { return static_cast<TColor32>(t[((F >> s) & 0xFF) * 256 + ((B >> s) & 0xFF)]) << s; };
  return (B & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// Remembers the last texture file that failed to decode, by path, size and modification time, so it
// is not decoded again until one of them changes.
class TEffTextureMemo {
public:
  bool KnownBad(const QString& File) const;
  void RememberBad(const QString& File);
  void Forget() { FPath.clear(); }

private:
  QString FPath;
  qint64 FSize = -1;
  QDateTime FTime;
};

// Loads a texture picture at its own size into Bitmap (emptied first). False, Bitmap empty, for a
// missing file (looked for again at every call), and for one that does not decode (remembered).
bool LoadEffectTexture(TBitmap32& Bitmap, const QString& File, TEffTextureMemo& Memo);
// Stretches all of Src over Dst (sized Width x Height, cleared to transparent black first) with the
// linear resampler, writing the resampled pixels as they are. Src's settings are left as they were.
void StretchEffectTexture(TBitmap32& Src, TBitmap32& Dst, int32_t Width, int32_t Height);
// Stretches all of Src into DstRect of Dst with the linear resampler (pixels replaced, no blend).
void StretchEffectTextureInto(TBitmap32& Src, TBitmap32& Dst, const TRect& DstRect);

// Adds the texture, grain, motion, line and overlay effects to the registry (one line of InitEffects).
void RegisterTextureEffects();
void RegisterToningEffect();
void RegisterMaskLightEffects();
void RegisterVignetteGrainEffects();
void RegisterShakeVillusEffects();
void RegisterLineEffects();
void RegisterOverlayEffect();

// The mask effect's combine of layer pixel F into frame pixel B at the layer's master alpha M:
// rule 0 the saturating sum, 1 soft light, 2 screen ((255 - B)(255 - F) div 255 off white), any
// other opaque white; the result goes through BlendColor32ByMask with F's alpha.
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

// B[i] = MaskCombinePixel(F[i], B[i], M, Rule) for i < N.
void MaskCombineRow(const TColor32* F, TColor32* B, int32_t N, uint32_t M, int32_t Rule);
