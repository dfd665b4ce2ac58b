// The rotation effects: a quarter turn to the left or right and a half turn. System effects of the
// chain (switched by its rotation angle), never user effects; their kind is eftNone and their
// stored form the base's ("E", "MasterAlpha").
#pragma once

#include "engine/effects/EffectsSimple.h"

class TRotateEffect : public TImageEffect {
public:
  void Init(TPoint) override {}
};

// The area (the whole frame when its right or bottom is 0) turned a quarter counter-clockwise
// replaces the frame: source (j, i) goes to (i, area width - 1 - j).
class TRotate90LeftEffect : public TRotateEffect {
public:
  TM_EFFECT_CLASS(TRotate90LeftEffect, eftNone, TxtRotateLeftName())
  void OnPaint32(TBitmap32& Bitmap) override;
  static QString TxtRotateLeftName();

  TRect FAreaRotate;
};

// The area turned a quarter clockwise replaces the frame.
class TRotate90RightEffect : public TRotateEffect {
public:
  TM_EFFECT_CLASS(TRotate90RightEffect, eftNone, TxtRotateRightName())
  void OnPaint32(TBitmap32& Bitmap) override;
  static QString TxtRotateRightName();

  TRect FAreaRotate;
};

// The whole frame turned by 180 degrees in place.
class TRotate180Effect : public TRotateEffect {
public:
  TM_EFFECT_CLASS(TRotate180Effect, eftNone, TxtRotate180Name())
  void OnPaint32(TBitmap32& Bitmap) override { Bitmap.Rotate180(); }
  static QString TxtRotate180Name();
};

void RegisterRotationEffects();
