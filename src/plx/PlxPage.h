// A page of a layer document: a rectangle with a background (fill, filters and effects rendered
// into a bitmap of its own; none for a page whose bitmap would pass the limit of decoded pictures,
// PictureAllocationLimitMB), the layers drawn over it from bottom to top, a crop frame and two snap
// grids. In a document only the active page is visible: making a page visible selects it, hiding it
// deselects it. The page passes the mouse to its layers, paints itself and its layers into the
// document's buffer, scales its layers when its own size changes and prints into any TBitmap32.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxGraphicEx.h"
#include "plx/PlxLayer.h"

class TBitmap32;
class TPlxView;
class TPlxFill;
class TPlxFormatPage;
class TPlxGridRect;
class TPlxGridAngle;
class TPlxCropLayer;

class TPlxPage : public TPlxGraphic2, public TPlxLayerPageLink {
  PLX_OBJECT_CLASS(TPlxPage)

public:
  // The document holding the page; nil outside a document.
  TPlxView* View() const { return mView; }
  void SetView(TPlxView* Value) { mView = Value; }
  // The rendered background: fill, filters and effects, at the size of Position.
  TBitmap32* Bitmap() const { return mBitmap.get(); }
  // The print backup of Bitmap; empty except during a print.
  TBitmap32* TempBitmap() const { return mTempBitmap.get(); }
  TPlxFill* Fill() const { return mFill; }
  TPlxFilterCollection* Filters() const { return mFilters; }
  TPlxEffectCollection* Effects() const { return mEffects; }
  TPlxLayerCollection* Layers() const { return mLayers; }
  TPlxGridRect* GridRect() const { return mGridRect; }
  TPlxGridAngle* GridAngle() const { return mGridAngle; }
  TPlxCropLayer* CropLayer() const { return mCropLayer; }

  // The crop frame's CropMode and Location ((-1, -1, -1, -1) without a frame); writing creates a
  // missing frame.
  bool CropMode() const;
  void SetCropMode(bool Value);
  TFloatRect CropLocation() const;
  void SetCropLocation(const TFloatRect& Value);

  // Brackets every layer that has an update bracket.
  void BeginUpdateLayers();
  void EndUpdateLayers(int32_t Level);

  bool IsPage() const override { return true; }

  // -1 when disabled; else the cursor of the layer under the point, crDefault over empty area.
  TCursor HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseMove(TShiftState Shift, const TFloatPoint& Point) override;
  void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) override;
  // At print size with the border on; an empty Buffer takes the page's PositionSize.
  void Print(TBitmap32* Buffer) override;

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

  // What the layers ask of their page.
  TPlxLayerCollection* PageLayers() const override { return mLayers; }
  TPlxGraphic2* PageGraphic() override { return this; }
  TPlxGridRect* PageGridRect() const override { return mGridRect; }
  TPlxGridAngle* PageGridAngle() const override { return mGridAngle; }
  TPlxLayerViewLink* PageView() const override;

protected:
  void Attach() override;
  void Construct() override;
  void AfterConstruct() override;
  void BeforeDestruct() override;
  void Destruct() override;
  void Detach() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DoUpdate() override;
  void DoSetVisible(bool Value, bool Old) override;
  void DoSetLocation(const TFloatRect& New, const TFloatRect& Old) override;

private:
  TPlxCropLayer* CropFrame();
  // Whether the page's own picture, as a print makes it, holds no alpha anywhere and is blended: then
  // drawing it changes nothing under it.
  bool PrintsClear() const;

  TPlxView* mView = nullptr;
  TPlxFormatPage* mFormat = nullptr;
  bool mPrintMode = false;
  // Set while a print of a clear page updates it: its picture is neither made nor drawn.
  bool mPrintClear = false;
  bool mDestroying = false;
  std::unique_ptr<TBitmap32> mBitmap;
  std::unique_ptr<TBitmap32> mTempBitmap;
  // The page drawn at a printer's size; kept from one print to the next.
  std::unique_ptr<TBitmap32> mPrintBitmap;
  // The page's picture as the last paint stretched it onto its view (see TStretchKeep).
  TStretchKeep mScreenKeep;
  TPlxFill* mFill = nullptr;
  TPlxFilterCollection* mFilters = nullptr;
  TPlxEffectCollection* mEffects = nullptr;
  TPlxLayerCollection* mLayers = nullptr;
  TPlxCropLayer* mCropLayer = nullptr;
  TPlxGridRect* mGridRect = nullptr;
  TPlxGridAngle* mGridAngle = nullptr;
};

// Frees the items of List that are not of class T: a document names any registered class in its
// lists, where only pages or layers belong.
template <class T>
void PlxKeepOnly(TPlxObjectList* List) {
  for (int32_t i = List->Count() - 1; i >= 0; --i) {
    TPlxObject* item = List->Item(i);
    if (dynamic_cast<T*>(item)) continue;
    List->Remove(item);
    if (item->Owner() == List) item->Free();
  }
}

void RegisterPlxPageClasses();
