// The levels and curves effects: GIMP-style levels (TGimpLevels) and tone curves (TCurves) applied
// to every frame, stored in the effects XML with the keys their editors have always used.
#pragma once

#include "engine/effects/LevelsSettings.h"
#include "engine/effects/EffectsSimple.h"
#include "platform/raster/GimpTools.h"

// Copies a curves record completely (types, control points, curves).
void CopyCurvesRecord(const TCurves& Source, TCurves& Dest);

// Levels, created disabled with identity levels. Stored as "ActiveChannel" and the five arrays,
// each key the array's name followed by the index 0 .. 3; read defaults 0 (so an element holding
// only "E" maps every colour to black), "E" read True by default.
class TLevelsEffect : public TImageEffect {
public:
  TM_EFFECT_CLASS(TLevelsEffect, eftLevelsEffect, EffTypeToName(eftLevelsEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override { FActiveLevels.ApplyToBitmap(&Bitmap); }
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  // Values are cut to 0 .. 255 and ActiveChannel outside 0 .. 4 reads 0.
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  TGimpLevels& ActiveLevels() { return FActiveLevels; }
  const TGimpLevels& ActiveLevels() const { return FActiveLevels; }
  void SetActiveLevels(const TGimpLevels& Value) { FActiveLevels.Assign(Value); }

private:
  TGimpLevels FActiveLevels;
};

// Tone curves: each colour channel through its own curve and then the value curve; while disabled
// (painted only when the chain forces it) the identity record is used, which leaves every byte.
class TCurvesEffect : public TImageEffect {
public:
  TCurvesEffect();
  TM_EFFECT_CLASS(TCurvesEffect, eftCurvesEffect, EffTypeToName(eftCurvesEffect))
  // All three arrays of From into FCurves.
  void CopyCurvesFrom(const TCurves& From) { CopyCurvesRecord(From, FCurves); }
  // Every channel of FCurves to identity; the types stay.
  void ResetCurves();
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  // Reads the current layout (elements "curve_type", "Points" and "Curve") or the older one (keys with
  // their numbers run together); values are cut to their ranges.
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  int32_t prty_CurveType() const { return Fprty_CurveType; }
  void Setprty_CurveType(int32_t Value) { Fprty_CurveType = Value; }
  bool Preload() const { return FPreload; }
  void SetPreload(bool Value) { FPreload = Value; }

  TCurves FCurves;
  TCurves FCurvesReset;

private:
  int32_t Fprty_CurveType = 0;
  bool FPreload = false;
};

// Registers the levels and curves effects (a line of InitEffects()).
void RegisterLevelsCurvesEffects();
