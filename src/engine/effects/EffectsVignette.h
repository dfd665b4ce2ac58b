// The vignette (the frame darkened towards its edges through a grey mask picture, optionally breathing
// in and out over time) and the film grain (random grain in two variants, or a grain picture).
#pragma once

#include <array>

#include "engine/effects/EffectsShared.h"
#include "engine/effects/EffectsSimple.h"

class TVignetteEffect : public TImageEffect {
public:
  static constexpr int32_t kDinMasks = 10;

  TVignetteEffect();
  TM_EFFECT_CLASS(TVignetteEffect, eftVignetteEffect, EffTypeToName(eftVignetteEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  // Lays the mask picture out at ImageSize (and the ten dynamic masks); nothing without a picture.
  void Init(TPoint ImageSize) override;
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const TBitmap32& ImageMask() const { return FMask; }
  const QString& MaskFile() const { return FMaskFile; }
  void SetMaskFile(const QString& Value);
  int32_t Opacity() const { return FOpacity; }
  void SetOpacity(int32_t Value);
  int32_t Scale() const { return FScale; }
  // Limited to 1 .. 1000.
  void SetScale(int32_t Value);
  bool DinamicScale() const { return FDinamicScale; }
  void SetDinamicScale(bool Value);
  int32_t SmoothScale() const { return FSmoothScale; }
  // Limited to 1 .. 10.
  void SetSmoothScale(int32_t Value);
  // The dynamic mask the next paint uses (after the time position is applied).
  int32_t DinIndex() const;
  // The margin of a mask laid out at Scale on a Width x Height frame.
  static int32_t Margin(double Scale, int32_t Width, int32_t Height);

private:
  void UpdateDeltaI();
  void LayOut(TBitmap32& Mask, double Scale, int32_t Width, int32_t Height);
  int32_t PickIndex();

  TBitmap32 FMask;
  std::array<TBitmap32, kDinMasks> FDinMask;
  bool FDinBuilt = false;
  TBitmap32 FPicture;
  QString FMaskFile = QStringLiteral("0");
  int32_t FOpacity = 200;
  int32_t FScale = 80;
  bool FDinamicScale = false;
  int32_t FSmoothScale = 9;
  int32_t FMaxScale = 90;
  double FCnt = 0;
  double FDeltaI = 0;
  int32_t FSign = 1;
};

enum TPhotoNoise : uint8_t { phnFast1, phnFast2, phnMask };

class TPhotoNoise_Effect : public TImageEffect {
public:
  TPhotoNoise_Effect();
  TM_EFFECT_CLASS(TPhotoNoise_Effect, eftPhotoNoise_Effect, EffTypeToName(eftPhotoNoise_Effect))
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const QString& MaskFile() const { return FMaskFile; }
  // Stores the name; an existing readable picture replaces the grain picture.
  void SetMaskFile(const QString& Value);
  const TBitmap32& MaskImage() const { return FMaskImage; }

  TPhotoNoise PHNType = phnFast1;
  int32_t NoiseVal = 75;

  // Adds one offset per pixel to red, green and blue (wrapping): Random(Range) - Range div 2, or
  // + Range div 2 when Shifted.
  static void AddUniformNoise(TBitmap32& Bitmap, int32_t Range, bool Shifted);
  // AddUniformNoise once per entry of Shifted (at most 4), in order, in one sweep over the pixels.
  static void AddUniformNoisePasses(TBitmap32& Bitmap, int32_t Range, const bool* Shifted, int Passes);

private:
  void PaintFastNoise(TBitmap32& Frame, bool Second);
  void PaintMaskNoise(TBitmap32& Frame);
  // The grain bitmap over the frame's clip rectangle at master alpha M.
  void CombineNoise(TBitmap32& Frame, const TBitmap32& Grain, uint32_t M);

  QString FMaskFile;
  TBitmap32 FMaskImage;
  TBitmap32 FGrain;
  TBitmap32 FStretched;
  TEffTextureMemo FMemo;
};
