// The ordered lists a layer document is built of: the document's pages, a page's layers (bottom to
// top), and the effects and filters of a page or layer. All four own their items, keep them in
// order, save them as child elements and take part in undo through TPlxGraphicList.
//
// The effect list tells its layer how much room the effects need around the content and draws them
// one after the other; the filter list applies the filters of one pass (before or after the effects).
// A change inside either list makes the layer (or page) that owns it rebuild its bitmap.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "plx/PlxGraphic.h"

class TBitmap32;

// The pass a filter runs in: on the content before the effects, or on the whole outer rectangle
// after them.
enum TPlxFilterType : uint8_t { ft_Pre, ft_Post };

class TPlxPageCollection : public TPlxGraphicList {
  PLX_OBJECT_CLASS(TPlxPageCollection)
};

class TPlxLayerCollection : public TPlxGraphicList {
  PLX_OBJECT_CLASS(TPlxLayerCollection)
};

class TPlxEffectCollection : public TPlxGraphicList {
  PLX_OBJECT_CLASS(TPlxEffectCollection)

public:
  // The margins (left, top, right, bottom; none negative) the enabled absolute effects need around
  // the content. Relative effects draw inside the bitmap and need none.
  virtual TFloatRect CalcBorder(TPlxObject* Target);
  // The rectangle the enabled shadows (absolute or relative) cover around Rect, starting from Border.
  virtual TFloatRect CalcShadow(const TFloatRect& Rect, const TFloatRect& Border);
  // The Offset and Smooth of the last enabled shadow as its properties read; (0, 0) and 0 without one.
  virtual TFloatPoint GetOffsetShadow();
  virtual float GetSmoothShadow();
  // Draws the enabled effects in list order, each around the rectangle as the effects before it grew
  // it. A bleed acts only after some other enabled effect. Rect itself is not changed.
  virtual void Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect Rect);

  // The list's first effect of class T, or nil.
  template <class T>
  T* First() const {
    for (int32_t i = 0; i < Count(); ++i)
      if (auto* E = dynamic_cast<T*>(Item(i))) return E;
    return nullptr;
  }

protected:
  void AfterUpdate() override;
};

class TPlxFilterCollection : public TPlxGraphicList {
  PLX_OBJECT_CLASS(TPlxFilterCollection)

public:
  // Applies every enabled filter of the pass Types, in list order, each to the same Rect.
  virtual void Apply(TBitmap32& Buffer, const TFloatRect& Rect, TPlxFilterType Types);

protected:
  void AfterUpdate() override;
};
