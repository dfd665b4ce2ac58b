/*
 * Draws bars from a left, a centre and a right picture, and changes the height of such pictures
 * without distorting their top and bottom borders. ResizeBitmaps passes each original through
 * StretchBitmapVert into a stored copy. TStretchDrawerEx keeps one drawer for each of three looks
 * and picks one by Mode.
 */
#include "controls/StretchDrawer.h"

#include <algorithm>

void StretchBitmapVert(TBitmap32* Source, TBitmap32* Target, int32_t NewHeight, int32_t TopBorder,
                       int32_t BottomBorder) {
  if (!Source || !Target || Source->Empty()) return;
  if (Source == Target) {
    TBitmap32 copy;
    // Resizing the target would destroy the rows still to be read, so the source is copied first.
    copy.Assign(*Source);
    StretchBitmapVert(&copy, Target, NewHeight, TopBorder, BottomBorder);
    return;
  }
  // 64-bit, so that the sum of two large borders cannot overflow.
  const int64_t top = std::max(TopBorder, 0);
  const int64_t bottom = std::max(BottomBorder, 0);
  // With no row left for the middle, the target becomes a plain copy and keeps the source's
  // height, not NewHeight.
  if (top + bottom >= NewHeight) {
    Target->Assign(*Source);
    return;
  }
  const int32_t w = Source->Width();
  const int32_t sh = Source->Height();
  const int32_t h = NewHeight;
  Target->BeginUpdate();
  Target->SetSize(w, h);
  const TRect clip = Target->ClipRect();
  Target->ResetClipRect();
  Target->Clear(0);
  Target->SetDrawMode(Source->DrawMode());
  // Taken before the guard below switches the source's mode, so the target receives the original
  // one.
  Target->SetCombineMode(Source->CombineMode());
  {
    TCombineModeGuard merge(*Source, cmMerge);
    // The source's own rows of each band: borders taller than the source take what it has.
    const int32_t topRows = static_cast<int32_t>(std::min<int64_t>(top, sh));
    const int32_t bottomRows = static_cast<int32_t>(std::min<int64_t>(bottom, sh));
    // A source 20 high with borders of 5 and NewHeight 40 has its rows 5 to 14 stretched over
    // target rows 5 to 34. In a source 6 high the two borders share rows, and the middle stays
    // transparent.
    const int32_t middleTop = topRows;
    const int32_t middleBottom = std::max(sh - bottomRows, middleTop);
    if (middleBottom > middleTop)
      Target->Draw(TRect(0, static_cast<int32_t>(top), w, static_cast<int32_t>(h - bottom)),
                   TRect(0, middleTop, w, middleBottom), *Source);
    if (topRows > 0) Target->Draw(0, 0, TRect(0, 0, w, topRows), *Source);
    if (bottomRows > 0) Target->Draw(0, h - bottomRows, TRect(0, sh - bottomRows, w, sh), *Source);
  }
  Target->SetClipRect(clip);
  Target->Changed();
  Target->EndUpdate();
}

void TStretchDrawer::Draw(const TRect& Rect, TBitmap32& Bitmap) const {
  // The centre fills what the caps leave: caps 8 wide in a Rect from 0 to 100 give 8 to 92.
  // Heights come from the pictures and Rect.Bottom is not used, so ResizeBitmaps has to set the
  // height beforehand.
  int32_t x1 = Rect.Left;
  int32_t x2 = Rect.Right;
  if (const TBitmap32* left = BitmapLeft()) {
    Bitmap.Draw(Rect.Left, Rect.Top, *left);
    x1 = Rect.Left + left->Width();
  }
  if (const TBitmap32* right = BitmapRight()) {
    Bitmap.Draw(Rect.Right - right->Width(), Rect.Top, *right);
    x2 = Rect.Right - right->Width();
  }
  if (const TBitmap32* center = BitmapCenter()) {
    // An inverted rectangle (caps wider than Rect) draws nothing rather than a mirrored piece.
    if (x2 > x1) Bitmap.Draw(TRect(x1, Rect.Top, x2, Rect.Top + center->Height()), center->BoundsRect(), *center);
  }
}

void TStretchDrawer::ResizeBitmaps(int32_t NewHeight, int32_t TopBorder, int32_t BottomBorder) {
  for (TSlot* slot : {&FLeft, &FCenter, &FRight}) {
    if (!slot->OriginalBitmap) continue;
    if (!slot->Resized) slot->Resized = std::make_unique<TBitmap32>();
    // It starts from the original each time, so repeated resizing does not add up losses.
    StretchBitmapVert(slot->OriginalBitmap, slot->Resized.get(), NewHeight, TopBorder, BottomBorder);
  }
}

TStretchDrawer& TStretchDrawerEx::DrawerFor(uint8_t Mode) {
  switch (Mode) {
    case 1: return MoveDrawer;
    case 2: return DownDrawer;
    default: return NormalDrawer;
  }
}

void TStretchDrawerEx::Draw(const TRect& Rect, TBitmap32& Bitmap, uint8_t Mode) { DrawerFor(Mode).Draw(Rect, Bitmap); }

void TStretchDrawerEx::StretchDraw(const TRect& Rect, TBitmap32& Bitmap, uint8_t Mode) {
  // The left picture alone serves as the whole image here, stretched both ways over Rect.
  if (const TBitmap32* left = DrawerFor(Mode).BitmapLeft()) Bitmap.Draw(Rect, left->BoundsRect(), *left);
}

void TStretchDrawerEx::ResizeBitmaps(int32_t NewHeight, int32_t TopBorder, int32_t BottomBorder) {
  NormalDrawer.ResizeBitmaps(NewHeight, TopBorder, BottomBorder);
  MoveDrawer.ResizeBitmaps(NewHeight, TopBorder, BottomBorder);
  DownDrawer.ResizeBitmaps(NewHeight, TopBorder, BottomBorder);
}
