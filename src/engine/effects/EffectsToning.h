// The toning effect: a solid colour, a two-colour gradient or a texture picture laid over the frame
// with a blend mode of the layer blend table and the effect's opacity. The toning picture is built on
// the painting thread once per frame size and kept until a setting or the size changes.
#pragma once

#include "engine/effects/EffectsShared.h"
#include "engine/effects/EffectsSimple.h"

enum TToningType : uint8_t { tt_solid, tt_gradient, tt_image };

class TToningEffect : public TImageEffect {
public:
  TToningEffect();
  TM_EFFECT_CLASS(TToningEffect, eftToningEffect, EffTypeToName(eftToningEffect))
  // From another toning effect: GradientType, RenderOperaton and MasterAlpha through their limits,
  // then the kind, colours and picture; the toning picture is emptied.
  void CopyFrom(const TImageEffect* Effect) override;
  // Builds the toning picture for ImageSize.
  void Init(TPoint ImageSize) override;
  // Rebuilds the picture when its size differs from the frame's, then lays it over the frame. An
  // empty picture (gradient style 0, missing or unreadable texture) leaves the frame unchanged.
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const TBitmap32& ToningBitmap() const { return FToningBitmap; }
  TToningType EffType() const { return FEffType; }
  void SetEffType(TToningType Value);
  int32_t GradientType() const { return FGradientType; }
  // Clamped to 0 .. 23.
  void SetGradientType(int32_t Value);
  int32_t RenderOperaton() const { return FRenderOperaton; }
  // Clamped to 0 .. 42; the picture stays.
  void SetRenderOperaton(int32_t Value);
  const QString& EffImage() const { return FEffImage; }
  void SetEffImage(const QString& Value);
  TColor ColorSolid() const { return FColorSolid; }
  void SetColorSolid(TColor Value);
  TColor ColorGR1() const { return FColorGR1; }
  void SetColorGR1(TColor Value);
  TColor ColorGR2() const { return FColorGR2; }
  void SetColorGR2(TColor Value);

  // Fills the toning picture for a frame of Width x Height.
  void BuildToningBitmap(int32_t Width, int32_t Height);

private:
  void EmptyPicture() { FToningBitmap.SetSize(0, 0); }

  TBitmap32 FToningBitmap;
  TBitmap32 FWork;
  TToningType FEffType = tt_gradient;
  int32_t FGradientType = 1;
  int32_t FRenderOperaton = 0;
  QString FEffImage;
  TColor FColorSolid = 0xFFFFFF;
  TColor FColorGR1 = 0x0000FF;
  TColor FColorGR2 = 0xFF0000;
  TEffTextureMemo FMemo;
};
