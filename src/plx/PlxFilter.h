// Layer filters: changes of a layer's (or page's) rendered bitmap inside a rectangle, kept in the
// layer's filter list (TPlxFilterCollection) and run in the pass their Types names.
//
// TPlxFilterMask makes the bitmap transparent where its mask picture is dark (or, inverted, where it
// is light). The picture is loaded for each application at the size it is stretched to and unloaded
// afterwards, so a mask is never kept in memory between drawings. Filters are created disabled.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "plx/PlxCollection.h"
#include "plx/PlxGraphic.h"
#include "plx/PlxImage.h"

class TBitmap32;

class TPlxFilter : public TPlxGraphic {
  PLX_OBJECT_CLASS(TPlxFilter)

public:
  TPlxFilterType Types() const { return mTypes; }
  void SetTypes(TPlxFilterType Value);

  // Changes Buffer inside Rect; nothing here.
  virtual void Apply(TBitmap32& Buffer, const TFloatRect& Rect);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void AfterUpdate() override;
  virtual void DoSetTypes(TPlxFilterType New, TPlxFilterType Old);

private:
  TPlxFilterType mTypes = ft_Pre;
};

class TPlxFilterMask : public TPlxFilter {
  PLX_OBJECT_CLASS(TPlxFilterMask)

public:
  // The mask picture: its file name and crop.
  TPlxImage* Image() const { return mImage; }
  // Transparent where the mask is light instead of dark.
  bool Inverse() const { return mInverse; }
  void SetInverse(bool Value);

  // Lowers the alpha of the pixels inside Rect (rounded, cut to the bitmap) to the luminance of the
  // mask stretched over Rect's size, read from the clip's top-left. A mask that cannot be loaded, or
  // a Rect whose rounded sides are below one pixel or not finite, changes nothing. The clip is always
  // restored and the picture always unloaded.
  void Apply(TBitmap32& Buffer, const TFloatRect& Rect) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetInverse(bool New, bool Old);

private:
  void ApplyMask(TBitmap32& Buffer, const TFloatRect& Rect);

  TPlxImage* mImage = nullptr;
  bool mInverse = false;
};
