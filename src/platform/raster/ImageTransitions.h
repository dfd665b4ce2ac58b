// The program's image transitions: numbered effects 1..240 that draw a moment of the change from an
// old picture to a new one. Each effect has a name and a procedure
//   Proc(Display, Image, W, H, X, Y, Progress, Mask)
// Display holds the old picture and receives the result, Image is the new one, (0, 0, W, H) the area
// (cut to both pictures; nothing is drawn when it is empty), X and Y are not used (every geometry
// comes from Progress, W and H), Progress is a percent 0..100 (0..200 for the dual fades 179 and 180;
// values outside are limited), Mask an 8-bit picture (Grayscale8 or Indexed8) or null, read by the
// mask effects only. Every effect gives the old picture exactly at progress 0 and the new one exactly
// at its end. A call keeps no state between calls, so any number of threads may draw at once; a
// thread reuses its own work buffers, so drawing the same size again allocates nothing.
//
// Effects 181..240 ("Mask external effect 000" .. "059") call the routine installed in slot
// n - 180 (SetPSExternalEffect); an empty slot runs the mask blend of MaskBlend::MaskTransition.
// Numbers without a design of their own (and numbers outside 1..240) draw as effect 51 ("Appear and
// Contract to middle": the old picture shrinks into the centre over the new one) with an empty name.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

#include "platform/raster/Bitmap32.h"

using TPSEffectProc = void (*)(TBitmap32& Display, const TBitmap32& Image, int32_t W, int32_t H, int32_t X,
                               int32_t Y, int32_t Progress, const QImage* Mask);
using TPSExternalEffectProc = void (*)(int32_t Slot, TBitmap32& Display, const TBitmap32& Image, int32_t W,
                                       int32_t H, int32_t X, int32_t Y, int32_t Progress, const QImage* Mask);

struct TPSEffect {
  QString Name;
  TPSEffectProc Proc = nullptr;
};

constexpr int32_t PSEffectCount = 240;
constexpr int32_t PSFirstMaskEffect = 181;
constexpr int32_t PSDefaultEffect = 51;

// PSEffects[n]: the effect of number n; any number outside 1..240 gives effect 51 with an empty name.
class TPSEffectTable {
public:
  const TPSEffect& operator[](int32_t Number) const;
};
extern const TPSEffectTable PSEffects;

// True for the numbers that have a design of their own (the named built-in effects and 181..240).
bool PSEffectExists(int32_t Number);
// The end of the progress scale of effect Number: 200 for 179 and 180, else 100.
int32_t PSEffectMaxProgress(int32_t Number);

// Installs Proc in external slot Slot (1..60; other slots are ignored); null restores the default mask
// blend. Atomic: any thread may install while others draw.
void SetPSExternalEffect(int32_t Slot, TPSExternalEffectProc Proc);
TPSExternalEffectProc PSExternalEffect(int32_t Slot);

// The three-frame form: Dst becomes a copy of Old, then, for a progress above 0, the new picture
// (at the end of the scale) or the effect's drawing of the moment over the area both pictures cover.
void DrawTransition(int32_t Number, const TBitmap32& Old, const TBitmap32& New, int32_t Progress, TBitmap32& Dst,
                    const QImage* Mask);
// The effect's progress at Percent (0..100) of a transition: Round(Percent x scale / 100) on the
// effect's scale (200 for 179 and 180), halves to even; for 177, which runs backwards, 100 - Percent.
// A percent that is not finite counts as 100; others are limited to 0..100.
int32_t TransitionEffectProgress(int32_t Number, double Percent);
// The moment Percent of a transition from Old to New, as every place draws it: effect 177 draws its
// effect from the new picture back to the old one; the others draw forward on their own scale; the
// new picture shows alone at 100.
void DrawTransitionPercent(int32_t Number, const TBitmap32& Old, const TBitmap32& New, double Percent,
                           TBitmap32& Dst, const QImage* Mask);
