// Three-slice skin elements on 32-bit bitmaps: a left cap and a right cap at their own size with a
// centre piece stretched between them. The time-position bar, the timeline and the censorship
// browser draw their thumbs, markers and track items with these.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/raster/Bitmap32.h"

// The vertical re-size of a skin picture: Target becomes Source's width by NewHeight, the TopBorder
// rows at the top and the BottomBorder rows at the bottom copied unchanged and the rows between them
// stretched over the rest. Target takes Source's draw and combine modes; Source is combined by
// merging onto the transparent target (so blended pictures arrive byte for byte), its own combine
// mode restored afterwards. Negative borders count as 0; borders taller than Source take only the
// rows it has, and nothing is ever read outside it. When the borders fill NewHeight, Target becomes
// an exact copy of Source. Nothing happens when either bitmap is missing or Source is empty.
void StretchBitmapVert(TBitmap32* Source, TBitmap32* Target, int32_t NewHeight, int32_t TopBorder,
                       int32_t BottomBorder);

// Draws a left, a centre and a right picture, each optional. The pictures belong to whoever set them
// and must outlive their use here. ResizeBitmaps makes re-sized copies that the drawer owns; the
// pictures handed in stay the sources of every later re-size and are never written. Setting a
// slot's picture drops that slot's copy: the slot draws the new picture as it is until the next
// ResizeBitmaps.
class TStretchDrawer {
public:
  TStretchDrawer() = default;
  TStretchDrawer(const TStretchDrawer&) = delete;
  TStretchDrawer& operator=(const TStretchDrawer&) = delete;

  // The picture drawn for a slot: the drawer's re-sized copy when there is one, else the picture
  // handed in; null when the slot is empty.
  TBitmap32* BitmapLeft() const { return FLeft.Drawn(); }
  TBitmap32* BitmapCenter() const { return FCenter.Drawn(); }
  TBitmap32* BitmapRight() const { return FRight.Drawn(); }
  void SetBitmapLeft(TBitmap32* Value) { FLeft.Assign(Value); }
  void SetBitmapCenter(TBitmap32* Value) { FCenter.Assign(Value); }
  void SetBitmapRight(TBitmap32* Value) { FRight.Assign(Value); }

  // Draws onto Bitmap, with each picture's own modes and resampler: the left cap at Rect's top-left,
  // the right cap ending at Rect.Right, the centre stretched between them at its own height from
  // Rect.Top. Rect.Bottom is not used. A centre with no room between the caps is not drawn.
  void Draw(const TRect& Rect, TBitmap32& Bitmap) const;
  // Re-sizes every slot's picture with StretchBitmapVert into the slot's own copy, always from the
  // picture handed in.
  void ResizeBitmaps(int32_t NewHeight, int32_t TopBorder, int32_t BottomBorder);

private:
  struct TSlot {
    TBitmap32* OriginalBitmap = nullptr;  // handed in, not owned
    std::unique_ptr<TBitmap32> Resized;   // the drawer's own copy
    TBitmap32* Drawn() const { return Resized ? Resized.get() : OriginalBitmap; }
    void Assign(TBitmap32* Value) {
      OriginalBitmap = Value;
      Resized.reset();
    }
  };
  TSlot FLeft;
  TSlot FCenter;
  TSlot FRight;
};

// The normal, hover and pressed look of one element.
class TStretchDrawerEx {
public:
  TStretchDrawer NormalDrawer;
  TStretchDrawer MoveDrawer;
  TStretchDrawer DownDrawer;

  // Mode 1 is the hover look, 2 the pressed look, any other value the normal look.
  TStretchDrawer& DrawerFor(uint8_t Mode);
  void Draw(const TRect& Rect, TBitmap32& Bitmap, uint8_t Mode);
  // Draws the whole left picture of the chosen look stretched into Rect.
  void StretchDraw(const TRect& Rect, TBitmap32& Bitmap, uint8_t Mode);
  void ResizeBitmaps(int32_t NewHeight, int32_t TopBorder, int32_t BottomBorder);
};
