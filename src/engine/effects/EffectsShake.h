// Two dynamic effects: the shake (a slightly enlarged copy of the frame drawn back over it with a small
// random offset that changes every few frames) and the villus (hair and scratch textures flashed over
// the frame at random places, one after the other). With a chain whose frame duration is positive the
// state follows the chain's time; otherwise it advances per painted frame at 30 frames per second.
#pragma once

#include <array>
#include <vector>

#include "engine/effects/EffectsShared.h"
#include "engine/effects/EffectsSimple.h"

class TShakeEffect : public TImageEffect {
public:
  TShakeEffect();
  TM_EFFECT_CLASS(TShakeEffect, eftShakeEffect, EffTypeToName(eftShakeEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  // Refills the table of offsets for the current amplitudes.
  void Init(TPoint ImageSize) override;
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  int32_t ShakeValX() const { return FShakeValX; }
  int32_t ShakeValY() const { return FShakeValY; }
  // Limited to 0 .. 4; the table is refilled.
  void SetShakeValX(int32_t Value);
  void SetShakeValY(int32_t Value);
  int32_t SpeedShake() const { return FSpeedShake; }
  // At least 1.
  void SetSpeedShake(int32_t Value);
  // The enlarged size for a Width x Height frame.
  TPoint EnlargedSize(int32_t Width, int32_t Height) const;
  // The offset of the last paint.
  TPoint Offset() const { return TPoint(Fx, Fy); }

private:
  struct TRndPoint {
    int32_t X = 0, Y = 0;
  };

  int32_t FShakeValX = 1;
  int32_t FShakeValY = 0;
  int32_t FSpeedShake = 2;
  int32_t Fx = 0;
  int32_t Fy = 0;
  double FCnt = 0;
  TBitmap32 FCopy;
  TBitmap32 FTmpBmp;
  std::vector<TRndPoint> FRndPnt;
};

class TVillusEffect : public TImageEffect {
public:
  static constexpr int32_t kMaxTextures = 32;

  TVillusEffect();
  TM_EFFECT_CLASS(TVillusEffect, eftVillusEffect, EffTypeToName(eftVillusEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  // Loads the folder's PNG textures (at most 32, first by name) stretched to ImageSize.
  void Init(TPoint ImageSize) override;
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const QString& PathFiles() const { return FPathFiles; }
  void SetPathFiles(const QString& Value);
  int32_t SpeedVillus() const { return FSpeedVillus; }
  // At least 1.
  void SetSpeedVillus(int32_t Value);
  int32_t TextureCount() const { return static_cast<int32_t>(FImgVillusList.size()); }
  // The texture and place of the last paint; -1 when it drew nothing.
  int32_t DrawnIndex() const { return FDrawnIndex; }
  TPoint DrawnAt() const { return TPoint(FX, FY); }

  bool LockFrame = false;

private:
  struct TRndPoint {
    int32_t X = 0, Y = 0;
  };
  void MakeRandomPoints(int32_t W, int32_t H);
  bool KnownBad(const QString& File) const;

  int32_t FSpeedVillus = 2;
  QString FPathFiles;
  TPoint FImgVillusSize;
  std::vector<std::unique_ptr<TBitmap32>> FImgVillusList;
  int32_t FIndex = -1;
  double FCnt = 2.0;
  int32_t FX = 0;
  int32_t FY = 0;
  int32_t FIndexPnt = -1;
  int32_t FDrawnIndex = -1;
  std::vector<TRndPoint> FRndPnt;
  std::vector<TEffTextureMemo> FBad;
  TBitmap32 FPicture;
};
