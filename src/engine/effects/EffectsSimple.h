// The simple image effects: one per-pixel operation of the layer engine each, with fixed constants
// or a few settings of their own; the two flips and the automatic levels the chain keeps for
// itself; the brightness/contrast/saturation/hue effect (also the chain's own, as TSysBCSHEffect);
// the automatic white balance.
#pragma once

#include "engine/effects/Effects.h"
#include "plx/PlxFlatFilter.h"

// Declares the class-name, name and kind members every simple effect has.
#define TM_EFFECT_CLASS(Cls, Kind, DisplayName)                              \
  QString ClassName() const override { return QStringLiteral(#Cls); }       \
  QString Name() const override { return StaticName(); }                    \
  TEffTypes EFType() const override { return StaticEFType(); }              \
  static QString StaticName() { return DisplayName; }                       \
  static TEffTypes StaticEFType() { return Kind; }

// R, G, B := luminance.
class TGrayScaleEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TGrayScaleEffect, eftGrayScaleEffect, EffTypeToName(eftGrayScaleEffect))
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { GrayscaleBitmap32(Bitmap); }
};

// Old photo: the frame darkened where the mask picture is dark, then sepia-toned.
class TSepiaEffect : public TImageEffect {
public:
  TSepiaEffect();
  TM_EFFECT_CLASS(TSepiaEffect, eftSepiaEffect, EffTypeToName(eftSepiaEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  // Loads MaskFile scaled to exactly ImageSize; a picture that cannot be loaded leaves the mask empty.
  void Init(TPoint ImageSize) override;
  // A mask of another size than the frame is loaded again first (so a failed one is retried).
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  // "F" (with "\" read as "/") is cut to its name without folder and extension: a one-character
  // name is the mask of that name in the program's "Resources/OldPhoto/", a longer one stays bare.
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const QString& MaskFile() const { return FMaskFile; }
  // Empties the loaded mask and stores the name; the mask is loaded at the next paint.
  void SetMaskFile(const QString& Value);
  const TBitmap32& Mask() const { return FMask; }

private:
  QString FMaskFile = QStringLiteral("0");
  TBitmap32 FMask;
};

// R, G, B := 255 - value.
class TNegativeEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TNegativeEffect, eftNegativeEffect, EffTypeToName(eftNegativeEffect))
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { InvertBitmap32(Bitmap); }
};

// Engraving: opaque white above luminance 127, opaque black otherwise (alpha replaced too).
class TMonochromeEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TMonochromeEffect, eftMonochromeEffect, EffTypeToName(eftMonochromeEffect))
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
};

// Mirrors each row of the clip rectangle.
class TFlipHEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TFlipHEffect, eftNone, TxtFlipHName())
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { FlipBitmap32(Bitmap, true, false); }
  static QString TxtFlipHName();
};

// Row y takes row (height - 1 - y).
class TFlipVEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TFlipVEffect, eftNone, TxtFlipVName())
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { FlipBitmap32(Bitmap, false, true); }
  static QString TxtFlipVName();
};

// Grey relief lit from 30 degrees azimuth, 45 degrees elevation, depth 20.
class TEmbossEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TEmbossEffect, eftEmbossEffect, EffTypeToName(eftEmbossEffect))
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { EmbossBitmap32(Bitmap, 30.0, 45.0, 20, false); }
};

// Blocks of PixelW x PixelH take their mean; Auto sizes them to 1/64 of the frame's larger side.
class TPixelizedEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TPixelizedEffect, eftPixelizedEffect, EffTypeToName(eftPixelizedEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  // With Auto: PixelW, PixelH := max(width div 64, height div 64).
  void Init(TPoint ImageSize) override;
  // A block side below 1 leaves the frame as it is. The frame's block width is PixelW, plus one
  // when (clip width - 1) is a multiple of PixelW; the stored PixelW never changes here.
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  int32_t PixelW = 20;
  int32_t PixelH = 20;
  bool Auto = true;
};

// c + ((255 - c) x 81) shr 8.
class TLightnessEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TLightnessEffect, eftLightnessEffect, EffTypeToName(eftLightnessEffect))
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { LightenBitmap32(Bitmap, 81); }
};

// c - (c x 81) shr 8.
class TDarknessEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TDarknessEffect, eftDarknessEffect, EffTypeToName(eftDarknessEffect))
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { DarkenBitmap32(Bitmap, 81); }
};

// Spray: each pixel takes one at a random offset up to 1 % of the frame's smaller side.
class TJitterEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TJitterEffect, eftJitterEffect, EffTypeToName(eftJitterEffect))
  // Radius := Round(0.01 x min(width, height)).
  void Init(TPoint ImageSize) override;
  void OnPaint32(TBitmap32& Bitmap) override;
  int32_t Radius() const { return FRadius; }

private:
  int32_t FRadius = 0;
};

// Each channel gets its own random offset in -50 .. 50.
class TAdditiveNoiseEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TAdditiveNoiseEffect, eftAdditiveNoiseEffect, EffTypeToName(eftAdditiveNoiseEffect))
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { AddNoiseBitmap32(Bitmap, -50, 50); }
};

// Avatar: new R = old G, new G = old B, new B = old R.
class TRotateChannelEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TRotateChannelEffect, eftRotateChannelEffect, EffTypeToName(eftRotateChannelEffect))
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { RotateChannelsBitmap32(Bitmap, false); }
};

// Hue, saturation and lightness correction.
class THSLCorrectEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(THSLCorrectEffect, eftHSLCorrectEffect, EffTypeToName(eftHSLCorrectEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { CorrectHslBitmap32(Bitmap, Hue, Saturation, Lightness); }
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  int32_t Hue = 0;
  int32_t Saturation = 70;
  int32_t Lightness = 0;
};

struct TBCSHValues {
  int32_t Brightness = 0;
  int32_t Contrast = 0;
  int32_t Saturation = 0;
  int32_t Hue = 0;
  friend bool operator==(const TBCSHValues&, const TBCSHValues&) = default;
};

// Brightness, contrast and saturation through a table built once per change of the values (with
// AutoValues, contrast and saturation 30 higher), then the hue. Created enabled; all values 0 and
// AutoValues off leave frames untouched. Stored without "MasterAlpha".
class TBCSHEffect : public TImageEffect {
public:
  TBCSHEffect();
  TM_EFFECT_CLASS(TBCSHEffect, eftBCSHEffect, EffTypeToName(eftBCSHEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const TBCSHValues& Values() const { return FValues; }
  // Nothing when all four equal the stored ones; otherwise stores them and rebuilds the table.
  void SetValues(const TBCSHValues& Value);
  bool AutoValues() const { return FAutoValues; }
  // A change rebuilds the table.
  void SetAutoValues(bool Value);

private:
  void RebuildLut();

  TBCSCorrectLut FLut;
  TBCSHValues FValues;
  bool FAutoValues = false;
};

// The chain's own brightness/contrast/saturation/hue effect; only its element name differs.
class TSysBCSHEffect : public TBCSHEffect {
public:
  QString ClassName() const override { return QStringLiteral("TSysBCSHEffect"); }
};

// Per-channel gains that make the brightest pixels neutral grey (WhiteBalanceBitmap32), on the whole frame.
class TAutoWhiteBalanceEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TAutoWhiteBalanceEffect, eftNone, TxtAutoWhiteBalanceName())
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
  static QString TxtAutoWhiteBalanceName();
};

// Stretches each channel between its 0.2 % and 99.8 % points, inside the effect's own EffectRect
// when it has a right and a bottom above 0, else inside the frame's clip rectangle.
class TAutoLevelsEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TAutoLevelsEffect, eftNone, TxtAutoLevelsName())
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
  static QString TxtAutoLevelsName();
};

// Registers the user classes of this group (and the system ones, for reading by class name).
void RegisterSimpleEffects();
