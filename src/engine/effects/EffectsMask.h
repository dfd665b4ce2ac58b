// The texture mask effect (a texture combined with the frame by add, soft light or screen) and the
// light effect (a light texture, zoomed, mirrored, saturated and with a protected spot, laid over
// the frame with the screen blend). Both lay their texture out at frame size on the painting thread
// once per size and setting.
#pragma once

#include "engine/effects/EffectsShared.h"
#include "engine/effects/EffectsSimple.h"

class TNewCoolMaskEffect : public TImageEffect {
public:
  TNewCoolMaskEffect();
  TM_EFFECT_CLASS(TNewCoolMaskEffect, eftNewCoolMaskEffect, EffTypeToName(eftNewCoolMaskEffect))
  void SetMasterAlpha(int32_t Value) override;
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  // Nothing without an existing texture; else the layer (rebuilt for a new size) is combined into
  // the frame's clip rectangle and the frame made opaque.
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const QString& EffImage() const { return FEffImage; }
  void SetEffImage(const QString& Value);
  int32_t InsideMaskEffectIndex() const { return FInsideMaskEffectIndex; }
  void SetInsideMaskEffectIndex(int32_t Value);
  bool FillImage() const { return FFillImage; }
  void SetFillImage(bool Value);
  int32_t FitImageTypeH() const { return FFitImageTypeH; }
  void SetFitImageTypeH(int32_t Value);
  int32_t FitImageTypeV() const { return FFitImageTypeV; }
  void SetFitImageTypeV(int32_t Value);
  const TBitmap32& EffectLayer() const { return FEffectLayer; }

  // Lays the texture out in a Width x Height layer; false (layer empty) without a readable texture.
  bool MakeMaskBitmap(int32_t Width, int32_t Height);

private:
  TBitmap32 FEffectLayer;
  TBitmap32 FTexture;
  QString FEffImage;
  int32_t FInsideMaskEffectIndex = 1;
  bool FFillImage = true;
  int32_t FFitImageTypeH = 1;
  int32_t FFitImageTypeV = 1;
  TEffTextureMemo FMemo;
};

class TNewCoolLightEffect : public TImageEffect {
public:
  TNewCoolLightEffect();
  TM_EFFECT_CLASS(TNewCoolLightEffect, eftNewCoolLightEffect, EffTypeToName(eftNewCoolLightEffect))
  // Every setting back to its default, no texture, MasterAlpha 255.
  void Clear();
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  // The zoom rectangle for a Width x Height frame: MaskZoom percent of it, centred.
  TRect ZoomRect(int32_t Width, int32_t Height) const;
  // The protected square inside a texture of Width x Height.
  TRect SecureRect(int32_t Width, int32_t Height) const;
  bool MakeLightBitmap(int32_t Width, int32_t Height);
  const TBitmap32& LightBitmap() const { return FLightBitmap; }

  const QString& EffImage() const { return FEffImage; }
  void SetEffImage(const QString& Value) { FEffImage = Value; Changed(); }
  bool FillImage() const { return FFillImage; }
  void SetFillImage(bool Value) { FFillImage = Value; Changed(); }
  int32_t FitImageTypeH() const { return FFitImageTypeH; }
  void SetFitImageTypeH(int32_t Value) { FFitImageTypeH = Value; Changed(); }
  int32_t FitImageTypeV() const { return FFitImageTypeV; }
  void SetFitImageTypeV(int32_t Value) { FFitImageTypeV = Value; Changed(); }
  int32_t MaskZoom() const { return FMaskZoom; }
  // Limited to 1 .. 1000 before it sizes anything.
  void SetMaskZoom(int32_t Value);
  int32_t MaskSaturation() const { return FMaskSaturation; }
  void SetMaskSaturation(int32_t Value) { FMaskSaturation = Value; Changed(); }
  int32_t SecureX() const { return FSecureX; }
  void SetSecureX(int32_t Value) { FSecureX = Value; Changed(); }
  int32_t SecureY() const { return FSecureY; }
  void SetSecureY(int32_t Value) { FSecureY = Value; Changed(); }
  int32_t SecureSize() const { return FSecureSize; }
  void SetSecureSize(int32_t Value) { FSecureSize = Value; Changed(); }
  bool UseSecure() const { return FUseSecure; }
  void SetUseSecure(bool Value) { FUseSecure = Value; Changed(); }
  bool FlipH() const { return FFlipH; }
  void SetFlipH(bool Value) { FFlipH = Value; Changed(); }
  bool FlipV() const { return FFlipV; }
  void SetFlipV(bool Value) { FFlipV = Value; Changed(); }

private:
  void Changed() { FLightBitmap.SetSize(0, 0); }

  TBitmap32 FLightBitmap;
  TBitmap32 FTexture;
  TBitmap32 FSecureMask;
  QString FEffImage;
  bool FFillImage = true;
  int32_t FFitImageTypeH = 1;
  int32_t FFitImageTypeV = 1;
  int32_t FSecureX = 50;
  int32_t FSecureY = 50;
  int32_t FSecureSize = 50;
  bool FUseSecure = false;
  int32_t FMaskZoom = 100;
  int32_t FMaskSaturation = 50;
  bool FFlipH = false;
  bool FFlipV = false;
  TEffTextureMemo FMemo;
  TEffTextureMemo FSecureMemo;
};

// The horizontal and vertical alignment of the fit types: 0 left/top, 1 right/bottom, else centred.
TAlignment EffFitAlignH(int32_t FitType);
TVerticalAlignment EffFitAlignV(int32_t FitType);
