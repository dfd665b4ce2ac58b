// Routines the texture effects share: re-rooting stored texture paths at the program folder, the
// effects' random numbers, the byte product table, the soft-light and mask blends, and the loading of
// texture pictures with a memory of files that failed to decode.
#pragma once

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cstdint>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/EffectKernels.h"

// Empty Path stays empty. Otherwise "\" becomes "/" and the first occurrence of Marker ("Data/
// EffTextures/...", case-sensitive) is looked for: none leaves the turned path; found gives the
// program folder + Marker + the rest after it, with every "//" collapsed to "/".
QString RebaseEffectTexturePath(const QString& Path, const QString& Marker);

// 0 .. N - 1 from the calling thread's generator; 0 for N <= 0. The effects never seed it.
int32_t Random(int32_t N);

// The byte product, the mask blend, soft light and the combine rules live with their vector kernels.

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


