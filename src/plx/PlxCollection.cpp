/*
 * Walks the effect and filter lists in order, skipping disabled items and those of another class.
 * For effects, the measuring methods thread one rectangle through the items, each result being the
 * input of the next, and drawing does the same with its own copy of the rectangle. Filters do not
 * build on each other's rectangle; they are picked by pass.
 */
#include "plx/PlxCollection.h"

#include <cmath>

#include "plx/PlxEffect.h"
#include "plx/PlxFilter.h"

// --- TPlxEffectCollection -------------------------------------------------------------------------

TFloatRect TPlxEffectCollection::CalcBorder(TPlxObject* Target) {
  TFloatRect r;
  for (TPlxObject* item : Items()) {
    auto* effect = dynamic_cast<TPlxEffect*>(item);
    // Relative effects (Persent) are left out; each other effect extends the border collected so
    // far.
    if (effect && effect->Enable() && !effect->Persent()) r = effect->CalcBorder(Target, r);
  }
  // The effects move left and top below 0: as margins they read as their sizes.
  r.Left = std::fabs(r.Left);
  // A top of -4 becomes a margin of 4; right and bottom are left as they are.
  r.Top = std::fabs(r.Top);
  return r;
}

TFloatRect TPlxEffectCollection::CalcShadow(const TFloatRect& Rect, const TFloatRect& Border) {
  // Without an enabled shadow the border comes back unchanged.
  TFloatRect r = Border;
  for (TPlxObject* item : Items()) {
    auto* shadow = dynamic_cast<TPlxEffectShadow*>(item);
    if (shadow && shadow->Enable()) r = shadow->CalcShadow(Rect, r);
  }
  return r;
}

TFloatPoint TPlxEffectCollection::GetOffsetShadow() {
  TFloatPoint offset;
  for (TPlxObject* item : Items()) {
    auto* shadow = dynamic_cast<TPlxEffectShadow*>(item);
    // No break: a later enabled shadow overwrites an earlier one. GetSmoothShadow picks in the
    // same way, so both values describe the same shadow.
    if (shadow && shadow->Enable()) offset = shadow->Offset();
  }
  return offset;
}

float TPlxEffectCollection::GetSmoothShadow() {
  float smooth = 0;
  for (TPlxObject* item : Items()) {
    auto* shadow = dynamic_cast<TPlxEffectShadow*>(item);
    if (shadow && shadow->Enable()) smooth = shadow->Smooth();
  }
  return smooth;
}

void TPlxEffectCollection::Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect Rect) {
  int32_t drawn = 0;
  for (TPlxObject* item : Items()) {
    auto* effect = dynamic_cast<TPlxEffect*>(item);
    if (!effect || !effect->Enable()) continue;
    // A bleed extends what an effect before it drew; alone it has nothing to extend.
    if (drawn > 0 || !dynamic_cast<TPlxEffectBleed*>(effect)) effect->Apply(Target, Buffer, Rect);
    // Disabled effects never get here, so they do not count as something a bleed could extend.
    ++drawn;
  }
}

void TPlxEffectCollection::AfterUpdate() {
  RaiseOwnerUpdateLevel();
  TPlxGraphicList::AfterUpdate();
}

// --- TPlxFilterCollection -------------------------------------------------------------------------

void TPlxFilterCollection::Apply(TBitmap32& Buffer, const TFloatRect& Rect, TPlxFilterType Types) {
  for (TPlxObject* item : Items()) {
    auto* filter = dynamic_cast<TPlxFilter*>(item);
    // The pass is compared for equality, not as a mask, so a filter runs in exactly one of the two
    // passes.
    if (filter && filter->Enable() && filter->Types() == Types) filter->Apply(Buffer, Rect);
  }
}

void TPlxFilterCollection::AfterUpdate() {
  RaiseOwnerUpdateLevel();
  TPlxGraphicList::AfterUpdate();
}

void RegisterPlxCollectionClasses() {
  // A new list class needs its own line here to be registered along with these.
  RegisterPlxClass<TPlxPageCollection>();
  RegisterPlxClass<TPlxLayerCollection>();
  RegisterPlxClass<TPlxEffectCollection>();
  RegisterPlxClass<TPlxFilterCollection>();
}
