/*
 * Hands each quarter turn to RotateBitmap32By90 with the effect's own area, the left one with the
 * first flag set and the right one with the second, and registers the rotation effects by name.
 */
#include "engine/effects/EffectsRotate.h"

#include "foundation/Localization.h"

QString TRotate90LeftEffect::TxtRotateLeftName() { return TxtEffectsRotate90CounterClockwise; }
QString TRotate90RightEffect::TxtRotateRightName() { return TxtEffectsRotate90Clockwise; }
QString TRotate180Effect::TxtRotate180Name() { return TxtEffectsRotate180; }

// A 640 x 360 area comes out 360 x 640, its pixel (0, 0) at (0, 639).
void TRotate90LeftEffect::OnPaint32(TBitmap32& Bitmap) { RotateBitmap32By90(Bitmap, true, false, FAreaRotate); }

void TRotate90RightEffect::OnPaint32(TBitmap32& Bitmap) { RotateBitmap32By90(Bitmap, false, true, FAreaRotate); }

void RegisterRotationEffects() {
  RegisterEffectClass({QStringLiteral("TRotate90RightEffect"), eftNone, MakeImageEffect<TRotate90RightEffect>, false});
  RegisterEffectClass({QStringLiteral("TRotate90LeftEffect"), eftNone, MakeImageEffect<TRotate90LeftEffect>, false});
  RegisterEffectClass({QStringLiteral("TRotate180Effect"), eftNone, MakeImageEffect<TRotate180Effect>, false});
}
