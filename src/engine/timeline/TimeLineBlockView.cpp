// TTimeLineBlock: layout, zoom, cursor time, scrolling to items, mouse routing, painting, selection
// and drags.
#include <QApplication>
#include <algorithm>
#include <cmath>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"
#include "platform/base/Conversions.h"
#include "platform/base/MathUtils.h"

namespace {

// Bounds that SetScale clamps every zoom to. The lower one is also the coarsest row of the table
// in SetScaleToDuration, so the two have to change together.
constexpr double TlbMinScale = 0.0166667;
constexpr double TlbMaxScale = 1500.0;

// Round(t / 1000 x 2 x Scale) with the zoom taken in single precision, as the old zoom is.
int32_t TlbPixelsSingle(int64_t TimeMs, double Scale) {
  return TimeToContentPixels(TimeMs, static_cast<double>(static_cast<float>(Scale)));
}

// Gives a lane its plain and selected backgrounds and a fully transparent border. The constructor
// passes a lane's own ColorBgSel back in where the default selected colour is to stay.
void TlbSetColors(TTimeLineLayer& Lane, TColor32 Bg, TColor32 BgSel) {
  Lane.ColorBg = Bg;
  Lane.ColorBgSel = BgSel;
  Lane.ColorBorder = Color32(255, 255, 255, 0);
}

}  // namespace

// Builds the lanes, hooks them to the control's lists and stacks them. A parent that is not a
// TTimeLineEx leaves FControl null, which is why the methods below test it before use.
TTimeLineBlock::TTimeLineBlock(TObject* AParent)
    : TCustomBlock(AParent), FControl(dynamic_cast<TTimeLineEx*>(AParent)) {
  LayerTime = std::make_unique<TTimeLineLayerTime>(this, 0);
  TlbSetColors(*LayerTime, Color32(230, 230, 230), LayerTime->ColorBgSel);
  LayerLayers = std::make_unique<TTimeLineLayerLayers>(this, 25);
  TlbSetColors(*LayerLayers, Color32(248, 248, 248), Color32(242, 242, 242));
  LayerVideoLayers = std::make_unique<TTimeLineLayerVideoLayers>(this, 0);
  TlbSetColors(*LayerVideoLayers, Color32(248, 248, 248), Color32(242, 242, 242));
  LayerSlides = std::make_unique<TTimeLineLayerSlides>(this, 0);
  TlbSetColors(*LayerSlides, Color32(238, 238, 238), Color32(232, 232, 232));
  LayerMusic = std::make_unique<TTimeLineLayerTracks>(this, 0);
  TlbSetColors(*LayerMusic, Color32(248, 248, 248), LayerMusic->ColorBgSel);
  LayerRecords = std::make_unique<TTimeLineLayerTracks>(this, 0);
  TlbSetColors(*LayerRecords, Color32(238, 238, 238), LayerRecords->ColorBgSel);
  const int32_t h = FControl ? FControl->height() : 0;
  LayerScroll = std::make_unique<TTimeLineLayerScroll>(this, h - 12);
  LayerScroll->ColorBg = Color32(238, 238, 238);
  LayerScroll->ColorBorder = Color32(238, 238, 238);
  LayerThumb = std::make_unique<TTimeLineLayerThumb>(this, 5);
  LayerMessages = std::make_unique<TTimeLineLayerMessages>(this, 0);
  LayerCutLeftMessages = std::make_unique<TTimeLineLayerMessages>(this, 0);
  LayerVertLine = std::make_unique<TTimeLineLayerVertLine>(this, 0);
  // The lanes borrow these lists as raw pointers, so the control must have created them before it
  // builds this block and must keep them in place while the block lives.
  if (FControl) {
    LayerLayers->Layers = FControl->LayersList.get();
    LayerVideoLayers->Layers = FControl->VideoLayersList.get();
    LayerMusic->Tracks = FControl->TrackList.get();
    LayerRecords->Tracks = FControl->RecordsTrackList.get();
  }
  // The lanes from the video layers down to the records were created with Top 0 and get their real
  // place here.
  StackLanesBelowOverlay();
  FBmpAreaThumb.SetDrawMode(dmOpaque);
  FBmpAreaThumb.SetCombineMode(cmMerge);
  LastHeight = LayerTime->Top + LayerTime->Height() + LayerSlides->Height() + 208;
}

TTimeLineBlock::~TTimeLineBlock() = default;

// Each Top is computed from the lane above it, with one pixel between them, so the assignments
// must run from top to bottom. With the overlay lane at 25 and 36 high, the video lane starts at
// 62.
void TTimeLineBlock::StackLanesBelowOverlay() {
  LayerVideoLayers->Top = LayerLayers->Top + LayerLayers->Height() + 1;
  LayerSlides->Top = LayerVideoLayers->Top + LayerVideoLayers->Height() + 1;
  LayerMusic->Top = LayerSlides->Top + LayerSlides->Height() + 1;
  LayerRecords->Top = LayerMusic->Top + LayerMusic->Height() + 1;
}

int32_t TTimeLineBlock::GetHeigth() {
  return LayerTime->Height() + LayerLayers->Height() + LayerVideoLayers->Height() + LayerSlides->Height() +
         LayerMusic->Height() + LayerRecords->Height() + 5;
}

int32_t TTimeLineBlock::GetWidth() {
  return std::max({LayerSlides->GetWidth(), LayerLayers->GetWidth(), LayerVideoLayers->GetWidth(),
                   LayerMusic->GetWidth(), LayerRecords->GetWidth()});
}

// ---- Zoom and time ----

void TTimeLineBlock::SetScale(double Value) {
  // Infinities and NaN are dropped here because std::clamp would let a NaN through into FScale and
  // from there into every pixel computation.
  if (!std::isfinite(Value) || Value == FScale) return;
  FScale = std::clamp(Value, TlbMinScale, TlbMaxScale);
  // From here on only a repaint is requested and the buttons are updated. Lane heights and lists
  // of drawn items are not rebuilt, which is why SetScaleToDuration calls Resize afterwards.
  if (!FControl) return;
  FControl->update();
  // Both button thresholds lie 0.001 inside the zoom bounds, so a zoom that is equal to a bound
  // except for rounding still disables its button.
  if (FControl->ButtonScaleDown()) FControl->ButtonScaleDown()->setEnabled(FScale > 0.0176667);
  if (FControl->ButtonScaleUp()) FControl->ButtonScaleUp()->setEnabled(FScale < 1499.999);
}

// Scales the scroll position by the same factor as the zoom, so the time at the left edge of the
// view stays there. Going from zoom 1 to 2 at position 300 gives a ratio of 0.5 and a new position
// of 600. An index outside the table is ignored.
void TTimeLineBlock::SetScaleToIndex(int32_t ScaleIndex) {
  if (ScaleIndex < 0 || ScaleIndex >= TimeLineScaleCount) return;
  const float oldScale = static_cast<float>(FScale);
  SetScale(TimeLineScales[ScaleIndex]);
  if (!FControl) return;
  const double ratio = static_cast<double>(oldScale) / FScale;
  const double pos = FControl->ScrollBar->Position() / ratio;
  // The value is limited to a range that Round can handle before it is narrowed to 32 bits, and a
  // result that is not finite scrolls to the start.
  FControl->ScrollBar->SetPosition(SaturateToInt32(std::isfinite(pos) ? Round(std::clamp(pos, -4e9, 4e9)) : 0));
}

// Picks a zoom from the length to be shown: the first row whose A is not above Value / 2.5 wins. A
// Value of 300000 gives 120000 and so zoom 0.5. Lengths too short for the last row, zero and
// negative ones included, get 12.
void TTimeLineBlock::SetScaleToDuration(int64_t Value) {
  struct TRow {
    int64_t A;
    double Zoom;
  };
  // The search stops at the first match, so the rows must stay sorted from the largest A to the
  // smallest.
  static constexpr TRow Rows[] = {{3600000, 0.0166667}, {1800000, 0.0333333333333}, {1200000, 0.05},
                                  {900000, 0.066667},   {600000, 0.1},               {480000, 0.125},
                                  {300000, 0.2},        {240000, 0.25},              {180000, 0.333333333333},
                                  {120000, 0.5},        {90000, 0.6667},             {60000, 1},
                                  {30000, 2},           {20000, 3},                  {15000, 4},
                                  {10000, 6},           {7000, 7.5}};
  const int64_t a = Round(static_cast<double>(Value) / 2.5);
  double zoom = 12;
  for (const TRow& r : Rows)
    if (a >= r.A) {
      zoom = r.Zoom;
      break;
    }
  SetScale(zoom);
  Resize();
}

namespace {
// Moves to the neighbouring entry of TimeLineScales and scrolls so that the time cursor keeps its
// place on screen. It relies on the table being in ascending order: upwards the first larger entry
// is taken, downwards the loop runs on and keeps the last smaller one. At either end of the table
// nothing changes.
void TlbZoomStep(TTimeLineBlock& Block, bool Up) {
  const double old = Block.Scale();
  double next = old;
  if (Up) {
    for (double s : TimeLineScales)
      if (s > old) {
        next = s;
        break;
      }
  } else {
    for (double s : TimeLineScales)
      if (s < old) next = s;
  }
  if (next == old) return;
  TTimeLineEx* c = Block.Control();
  const int32_t cOld = TlbPixelsSingle(Block.TimePosition(), old);
  Block.SetScale(next);
  if (!c) return;
  const int32_t f = TimeToContentPixels(Block.TimePosition(), Block.Scale());
  // Shifts the scroll position by as many pixels as the cursor moved in the content. With the
  // cursor at 60000 ms, going from zoom 1 to 2 moves it from 120 to 240, so position 50 becomes
  // 170 and the cursor stays 70 pixels from the view's start.
  const int32_t pos = SaturateToInt32(static_cast<int64_t>(f) + c->ScrollBar->Position() - cOld);
  // Zooming in makes the content wider while the scroll bar still has the range of the old zoom.
  // The range and page size are therefore raised before the new position is set, which might
  // otherwise lie beyond the old end.
  if (Up && c->ScrollBar->Max() - c->ScrollBar->PageSize() < pos && c->Mode() == tlmTimeLine) {
    const int32_t w = Block.GetWidth();
    if (w > c->ScrollBar->Max()) c->ScrollBar->SetMax(w);
    c->ScrollBar->SetPageSize(std::min(c->ScrollBar->Max(), c->width()));
  }
  c->ScrollBar->SetPosition(pos);
}
}  // namespace

void TTimeLineBlock::ScaleUp() { TlbZoomStep(*this, true); }
void TTimeLineBlock::ScaleDown() { TlbZoomStep(*this, false); }

// Stores the cursor time and, in timeline mode, scrolls the view after a cursor that has left it.
// In other modes only the value changes. While the user drags the cursor the view is not scrolled
// from here.
void TTimeLineBlock::SetTimePosition(int64_t Value) {
  if (Value == FTimePosition) return;
  FTimePosition = Value;
  if (!FControl || FControl->Mode() != tlmTimeLine) return;
  const TRect R = LayerThumb->ThumbRect();
  const int32_t W = FControl->width();
  TImageScrollBar* bar = FControl->ScrollBar;
  const int32_t before = bar->Position();
  if (R.Right > W && !LayerThumb->IsMoving) {
    // Brings the cursor's right edge to the middle of the view. With a width of 1000 and the edge
    // at 1040 the view moves on by 500 + 40 pixels, which puts the edge at 500.
    bar->SetPosition(SaturateToInt32(static_cast<int64_t>(bar->Position()) + W / 2 + (static_cast<int64_t>(R.Right) - W)));
    // The position is compared again because the bar may not have moved, for instance at its end;
    // without a real move the layout is left alone.
    if (bar->Position() != before) FControl->Resize();
  } else if (R.Left < TimeLineHeaderWidth && !LayerThumb->IsMoving) {
    int64_t pos = bar->Position();
    if (R.Left < 0)
      pos += R.Left;
    else
      pos = pos - W / 2 - R.Left + TimeLineHeaderWidth;
    bar->SetPosition(SaturateToInt32(std::max<int64_t>(pos, 0)));
  }
  // A view that stays where it was draws only the cursor again.
  if (bar->Position() == before)
    FControl->CursorMoved();
  else
    FControl->update();
}

// The inverse of TimeToContentPixels for a client x. At zoom 1 with scroll position 100, a point
// 20 pixels right of the header is content pixel 120, which is 60000 ms. Points over the header
// give the time at the view's left edge, points beyond the control the time at its right edge, and
// without a control the current cursor time is returned.
int64_t TTimeLineBlock::GetTimeFromMousePos(int32_t X, int32_t) {
  if (!FControl) return FTimePosition;
  X = std::min(X, FControl->width());
  const double pos = FControl->ScrollBar->Position();
  const double px = X < TimeLineHeaderWidth ? pos : pos + X - TimeLineHeaderWidth;
  return Round(px / (TimeLinePixelsPerSecond * FScale) * 1000.0);
}

// ---- Scrolling to items ----

void TTimeLineBlock::ScrollMoveTo(int32_t Left, int32_t Right, int32_t Margin) {
  // Left and Right are content pixels, and the callers have already checked FControl. An item
  // whose left edge is in view causes no scrolling, even if its end is cut off.
  TImageScrollBar* bar = FControl->ScrollBar;
  const int64_t w = FControl->width() - TimeLineHeaderWidth;
  const int64_t pos = bar->Position();
  // The length is capped at the view width, so that an item longer than the view is shown from its
  // start and not from its end. With margin 0 and a view of 1000, an item from 2000 to 2300
  // scrolls to 1300 and ends at the right edge.
  const int64_t len = std::min<int64_t>(static_cast<int64_t>(Right) - Left, w);
  if (pos + w < Left)
    bar->SetPosition(SaturateToInt32(Left - w + len - Margin));
  else if (Left < pos)
    bar->SetPosition(SaturateToInt32(static_cast<int64_t>(Left) - Margin));
}

void TTimeLineBlock::MoveToFrame(int32_t Index) {
  if (!FControl) return;
  const TSlideDrawInfo info = LayerSlides->GetSlideDrawInfo(Index);
  if (info.Index < 0) return;
  // An index past the last frame that still has draw information scrolls to the end of the clip
  // lane.
  if (Index > FControl->FrameList().Count() - 1) {
    FControl->ScrollBar->SetPosition(LayerSlides->GetWidth() - FControl->width());
    return;
  }
  ScrollMoveTo(info.Rect.Left, info.Rect.Right, 0);
}

void TTimeLineBlock::MoveToLayer(int32_t Index) {
  if (!FControl) return;
  const TLayerDrawInfo info = LayerLayers->GetLayerDrawInfo(Index);
  if (info.Index >= 0) ScrollMoveTo(info.Rect.Left, info.Rect.Right, 40);
}

void TTimeLineBlock::MoveToVideoLayer(int32_t Index) {
  if (!FControl) return;
  const TLayerDrawInfo info = LayerVideoLayers->GetLayerDrawInfo(Index);
  if (info.Index >= 0) ScrollMoveTo(info.Rect.Left, info.Rect.Right, 40);
}

void TTimeLineBlock::MoveToTrack(int32_t Index, bool IsRecord) {
  if (!FControl) return;
  const TTrackDrawInfo info = (IsRecord ? LayerRecords : LayerMusic)->GetTrackDrawInfo(Index);
  if (info.Index >= 0) ScrollMoveTo(info.Rect.Left, info.Rect.Right, 40);
}

// ---- Layout ----

void TTimeLineBlock::Resize() {
  // Lays everything out for the current control size, zoom and levels. The steps build on each
  // other: lane heights, then positions, then the cursor picture and the ruler, and last the lists
  // of drawn items.
  const int32_t H = FControl ? FControl->height() : 0;
  LayerScroll->Top = H - LayerScroll->Height();
  LayerMusic->SetHeight(40);
  LayerRecords->SetHeight(LayerMusic->Height());
  const int32_t L = LayerLayers->GetMaxLevel();
  const int32_t V = LayerVideoLayers->GetMaxLevel();
  // The height left over once the rows of both layer lanes (35 and 74 pixels a level) and the
  // fixed parts are placed. It is shared equally between the two lanes: with levels 1 and 0 and
  // 200 pixels spare they become 70 + 101 = 171 and 74 + 101 = 175 high. When the rows need more
  // than the control has, spare is 0 and the lanes keep their full rows.
  const int64_t spare =
      std::max<int64_t>(0, static_cast<int64_t>(H) - ((static_cast<int64_t>(L) + 1) * 35 + (static_cast<int64_t>(V) + 1) * 74 +
                                                       LayerSlides->Height() + LayerTime->Height() + 98));
  const int64_t half = spare / 2;
  const int32_t hl = SaturateToInt32((static_cast<int64_t>(L) + 1) * 35 + half + 1);
  const int32_t hv = SaturateToInt32((static_cast<int64_t>(V) + 1) * 74 + half + 1);
  // Restacking and remaking the frame bitmaps is tied to a change of one of these heights, so that
  // a Resize caused by mere scrolling, as from SetTimePosition, does not repeat it.
  if (hl != LayerLayers->Height() || hv != LayerVideoLayers->Height()) {
    LayerLayers->SetHeight(hl);
    LayerVideoLayers->SetHeight(hv);
    StackLanesBelowOverlay();
    LayerLayers->TrackDrawer.ResizeBitmaps(32, 4, 4);
    LayerMusic->TrackDrawer.ResizeBitmaps(LayerMusic->Height() - 4, 4, 4);
    LayerRecords->TrackDrawer.ResizeBitmaps(LayerRecords->Height() - 4, 4, 4);
    LayerLayers->SeparatorMoveDrawer.ResizeBitmaps(48, 12, 12);
    LayerVideoLayers->SeparatorMoveDrawer.ResizeBitmaps(87, 12, 12);
    LayerMusic->SeparatorMoveDrawer.ResizeBitmaps(LayerMusic->Height(), 12, 12);
    LayerRecords->SeparatorMoveDrawer.ResizeBitmaps(LayerRecords->Height(), 12, 12);
  }
  TBitmap32* thumb = LayerThumb->ThumbDrawer.NormalDrawer.BitmapLeft();
  // Read after the restacking, because the cursor picture has to reach 12 pixels below the final
  // bottom of the records lane.
  const int32_t thumbHeight = LayerRecords->Top + LayerRecords->Height() + 12;
  if (thumb && thumb->Height() != thumbHeight) LayerThumb->ThumbDrawer.ResizeBitmaps(thumbHeight, 20, 20);
  if (FControl && FControl->VertScrollBarOnChange) FControl->VertScrollBarOnChange(this);
  // Must come before the zoom label and the zoom slider, which take RangeInMs and
  // CurrentIndexScale from the ruler.
  LayerTime->UpdateDivisions();
  if (FControl && FControl->LabelScaleValue()) {
    // A range of 5000 ms counts as 100 %. Values below 3 keep one decimal, so a range of 200000
    // reads 2.5% and does not lose its fraction.
    const double p = 500000.0 / LayerTime->RangeInMs();
    FControl->LabelScaleValue()->setText(
        (p < 3 ? FloatToStrF(p, ffFixed, 2, 1) : QString::number(Round(p))) + QLatin1Char('%'));
  }
  if (FControl && FControl->ScalePosbar() && LayerTime->CurrentIndexScale() >= 0)
    FControl->ScalePosbar()->SetPosition(LayerTime->CurrentIndexScale());
  if (FControl) FControl->UpdateVertScrollBar();
  LayerSlides->UpdateVisibleSlides();
  LayerLayers->UpdateVisibleLayers();
  LayerVideoLayers->UpdateVisibleLayers();
  LayerMusic->UpdateVisibleTracks();
  LayerRecords->UpdateVisibleTracks();
}

// ---- Mouse routing ----

void TTimeLineBlock::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // A second button pressed during a drag first ends that drag, so the lane holding it gets its
  // MouseUp before another lane can become active.
  if (FMouseDown) MouseUp(Button, Shift, X, Y);
  FMouseDown = false;
  FActiveLayer = nullptr;
  // The first lane that reports a hit takes the press. The cursor comes last, so where it crosses
  // a lane's own hit area the lane wins.
  TTimeLineLayer* order[] = {LayerLayers.get(), LayerVideoLayers.get(), LayerSlides.get(),
                             LayerMusic.get(),  LayerRecords.get(),     LayerThumb.get()};
  for (TTimeLineLayer* lane : order)
    if (lane->HitTest(X, Y)) {
      FActiveLayer = lane;
      break;
    }
  if (FActiveLayer) {
    FMouseDown = true;
    FActiveLayer->MouseDown(Button, Shift, X, Y);
  }
  // A double click is reported to the parent as a release at once, whether or not a lane took the
  // press.
  if (Shift.testFlag(ssDouble) && ParentMouseUp) ParentMouseUp(Button, Shift, X, Y);
}

void TTimeLineBlock::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // After a press, all moves go to the lane that took it, even when the pointer is far outside
  // that lane; hover handling is skipped until MouseUp.
  if (FActiveLayer) {
    FActiveLayer->MouseMove(Shift, X, Y);
  } else {
    TTimeLineLayer* target = nullptr;
    TTimeLineLayer* order[] = {LayerSlides.get(), LayerLayers.get(), LayerVideoLayers.get(), LayerMusic.get(),
                               LayerRecords.get()};
    for (TTimeLineLayer* lane : order)
      if (lane->HitTest(X, Y)) {
        target = lane;
        break;
      }
    bool toThumb = false;
    if (!target) {
      toThumb = LayerThumb->IsMoving || LayerThumb->HitTest(X, Y);
      if (!toThumb && FControl) FControl->SetScreenCursor(crDefault);
      if (FControl) FControl->CursorDragTag = 0;
    }
    if (FControl && target != LayerSlides.get() && LayerSlides->FSlideIndexMouseMoved >= 0) {
      const int32_t index = LayerSlides->FSlideIndexMouseMoved;
      // The index is cleared before the event goes out, so a handler that leads back into
      // MouseMove cannot report the same leave twice. The leave events also precede the move of
      // the lane now under the pointer.
      LayerSlides->FSlideIndexMouseMoved = -1;
      if (FControl->OnSlideMouseLeave) FControl->OnSlideMouseLeave(FControl, index);
    }
    // Passing between the music and the records lane raises no leave event here, since either of
    // them as target skips this block.
    if (FControl && target != LayerMusic.get() && target != LayerRecords.get()) {
      for (TTimeLineLayerTracks* lane : {LayerMusic.get(), LayerRecords.get()})
        if (lane->FTrackIndexMouseMoved >= 0) {
          const int32_t index = lane->FTrackIndexMouseMoved;
          lane->FTrackIndexMouseMoved = -1;
          if (FControl->OnTrackMouseLeave) FControl->OnTrackMouseLeave(FControl, lane, index);
        }
    }
    if (target)
      target->MouseMove(Shift, X, Y);
    else if (toThumb)
      LayerThumb->MouseMove(Shift, X, Y);
  }
  if (FControl) {
    const TRect& r = FControl->AddFrameRect;
    // Done after the lanes have had the move, so that the add-frame area overrides whatever tag
    // they set.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) FControl->CursorDragTag = 5;
    FControl->UpdateHint();
  }
}

void TTimeLineBlock::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The lane is released only after its handler has returned, so during the handler FActiveLayer
  // and FMouseDown still describe the drag.
  if (FActiveLayer) FActiveLayer->MouseUp(Button, Shift, X, Y);
  FActiveLayer = nullptr;
  FMouseDown = false;
}

// ---- Painting ----

TRect TTimeLineBlock::SelectionFrame(TTimeLineLayer* First, TTimeLineLayer* Last, int32_t BufferWidth) const {
  // The frame around the lanes First to Last, widened by First's offset at the top and left and by
  // Last's at the bottom. The vertical scroll bar's width is left out when the bar is shown.
  int32_t right = FControl ? FControl->width() : BufferWidth;
  if (FControl && FControl->VertScrollBar->isVisibleTo(FControl)) right -= FControl->VertScrollBar->width();
  right = std::min(right, BufferWidth);
  TRect r(TimeLineHeaderWidth - First->SelectOffset, First->Top - First->SelectOffset, right,
          Last->Top + Last->Height() + Last->SelectOffset);
  if (Last == LayerRecords.get() && FControl && FControl->ScrollBar->isVisibleTo(FControl))
    r.Bottom = std::min(r.Bottom, FControl->height() - 14);
  // Lanes scrolled upwards would put the frame over the time ruler, and long ones over the scroll
  // strip, so both ends are held between the two.
  r.Top = std::max(r.Top, LayerTime->Top + LayerTime->Height() + 1);
  r.Bottom = std::min(r.Bottom, LayerScroll->Top - First->SelectLineWidth);
  return r;
}

void TTimeLineBlock::FillFrameEdges(TBitmap32& Buffer, const TRect& R, TTimeLineLayer* Lane, bool LeftRight,
                                    bool TopBottom) {
  const int32_t lw = Lane->SelectLineWidth;
  if (TopBottom) {
    Buffer.FillRectS(R.Left, R.Top, R.Right, R.Top + lw, Lane->SelectColor);
    Buffer.FillRectS(R.Left, R.Bottom - lw, R.Right, R.Bottom, Lane->SelectColor);
  }
  if (LeftRight) {
    Buffer.FillRectS(R.Left, R.Top, R.Left + lw, R.Bottom, Lane->SelectColor);
    Buffer.FillRectS(R.Right - lw, R.Top, R.Right, R.Bottom, Lane->SelectColor);
  }
}

void TTimeLineBlock::Paint(TBitmap32& Buffer) {
  // Paints back to front, so the order of the calls decides what covers what.
  if (Buffer.Empty()) return;
  Buffer.Clear(FBgColor);
  LayerTime->Paint(Buffer);
  LayerLayers->Paint(Buffer);
  LayerVideoLayers->Paint(Buffer);
  LayerMusic->PaintLinks(Buffer);
  LayerRecords->PaintLinks(Buffer);
  LayerMusic->Paint(Buffer);
  LayerRecords->Paint(Buffer);
  LayerScroll->Paint(Buffer);

  TTimeLineLayer* first = nullptr;
  TTimeLineLayer* last = nullptr;
  // One frame is drawn at most. The video and clip lanes share it when both are selected, as do
  // music and records; in other combinations the first selected lane in this order wins.
  if (LayerLayers->Selected()) {
    first = last = LayerLayers.get();
  } else if (LayerVideoLayers->Selected()) {
    first = last = LayerVideoLayers.get();
    if (LayerSlides->Selected()) last = LayerSlides.get();
  } else if (LayerSlides->Selected()) {
    first = last = LayerSlides.get();
  } else if (LayerMusic->Selected()) {
    first = last = LayerMusic.get();
    if (LayerRecords->Selected()) last = LayerRecords.get();
  } else if (LayerRecords->Selected()) {
    first = last = LayerRecords.get();
  }
  TRect frame;
  if (first) {
    frame = SelectionFrame(first, last, Buffer.Width());
    FillFrameEdges(Buffer, frame, first, true, true);
  }
  LayerSlides->Paint(Buffer);
  // The clip lane has just been painted over the frame, so its edges are drawn again. When the
  // frame belongs to the clip lane alone, its top and bottom stay underneath the clips and only
  // the sides are repeated.
  if (first) FillFrameEdges(Buffer, frame, first, true, first != LayerSlides.get());
  LayerLayers->PaintMovingMarker(Buffer);
  LayerVideoLayers->PaintMovingMarker(Buffer);
  LayerMusic->PaintMovingMarker(Buffer);
  LayerRecords->PaintMovingMarker(Buffer);

  // The pixels must be saved before the cursor is painted, because MoveCursorInBuffer puts them
  // back to erase it.
  KeepAreaUnderCursor(Buffer);
  LayerThumb->Paint(Buffer);
  LayerMessages->Paint(Buffer);
  LayerCutLeftMessages->Paint(Buffer);
  LayerVertLine->Paint(Buffer);
}

// ---- The cursor ----

TRect TTimeLineBlock::CursorColumn(const TBitmap32& Buffer) const {
  // The full-height strip the cursor can touch, one pixel wider at the left. A cursor at 200 to
  // 220 gives the columns 199 up to 220, and one outside the buffer gives an empty strip.
  const TRect r = LayerThumb->ThumbRect();
  return TRect(std::clamp(r.Left - 1, 0, Buffer.Width()), 0, std::clamp(r.Right, 0, Buffer.Width()), Buffer.Height());
}

namespace {
// Copies R row by row, because the two bitmaps have different widths. R is not clipped here and
// must lie inside From; an empty R leaves To empty.
void TlbCopyArea(const TBitmap32& From, const TRect& R, TBitmap32& To) {
  if (R.IsEmpty()) {
    To.SetSize(0, 0);
    return;
  }
  To.SetSize(R.Width(), R.Height());
  for (int32_t y = 0; y < R.Height(); ++y) std::copy_n(From.ScanLine(R.Top + y) + R.Left, R.Width(), To.ScanLine(y));
}
}  // namespace

void TTimeLineBlock::KeepAreaUnderCursor(const TBitmap32& Buffer) {
  // The picture's rectangle, one pixel wider at the left.
  TRect r = LayerThumb->ThumbRect();
  r.Left = std::max(r.Left - 1, 0);
  r.Right = std::min(r.Right, Buffer.Width());
  r.Top = std::max(r.Top, 0);
  r.Bottom = std::min(r.Bottom, Buffer.Height());
  TlbCopyArea(Buffer, r.IsEmpty() ? TRect() : r, FBmpAreaThumb);
  FCursorUnderRect = CursorColumn(Buffer);
  TlbCopyArea(Buffer, FCursorUnderRect, FCursorUnder);
  // The size is kept so that MoveCursorInBuffer can tell when the saved strip no longer fits the
  // buffer it is given.
  FCursorBufferSize = TSize{Buffer.Width(), Buffer.Height()};
}

// Moves the cursor in an already painted buffer without painting the lanes again. Old and New
// receive the strips that changed. On false the buffer is untouched and only a full Paint shows
// the new place.
bool TTimeLineBlock::MoveCursorInBuffer(TBitmap32& Buffer, TRect& Old, TRect& New) {
  if (Buffer.Empty() || FCursorBufferSize.cx != Buffer.Width() || FCursorBufferSize.cy != Buffer.Height()) return false;
  // Messages and the vertical line are painted above the cursor and are not in the saved pixels,
  // so restoring the strip would cut holes into them.
  if (LayerMessages->FShowing || LayerCutLeftMessages->FShowing || LayerVertLine->FShowing) return false;
  Old = FCursorUnderRect;
  // The old strip is restored before the new one is saved. In the opposite order, two overlapping
  // strips would save parts of the old cursor as background.
  for (int32_t y = 0; y < Old.Height(); ++y)
    std::copy_n(FCursorUnder.ScanLine(y), Old.Width(), Buffer.ScanLine(Old.Top + y) + Old.Left);
  KeepAreaUnderCursor(Buffer);
  New = FCursorUnderRect;
  LayerThumb->Paint(Buffer);
  return true;
}

// ---- Selection ----

void TTimeLineBlock::SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrameToo) {
  // The empty list is ruled out before the clamp, whose upper bound would otherwise be -1 and lie
  // below the lower one; the other Select methods do the same.
  if (!FControl || FControl->FrameList().Count() == 0) return;
  TFrameList* list = &FControl->FrameList();
  Index = std::clamp(Index, 0, list->Count() - 1);
  if (!FLockDeselectAll) {
    // The unselect handler is taken off while the other frames are cleared, so the host does not
    // hear of them, and is put back afterwards. FLockDeselectAll skips the clearing and leaves the
    // selection to grow.
    const TNotifyEvent saved = FControl->OnUnSelectFrame();
    FControl->SetOnUnSelectFrame({});
    FControl->DeselectAll(Index);
    FControl->SetOnUnSelectFrame(saved);
  }
  MultySelectFrame(Index, CallEvent);
  if (MoveToFrameToo) MoveToFrame(Index);
}

void TTimeLineBlock::MultySelectFrame(int32_t Index, bool CallEvent) {
  if (!FControl || FControl->FrameList().Count() == 0) return;
  TFrameList* list = &FControl->FrameList();
  Index = std::clamp(Index, 0, list->Count() - 1);
  TFrame* frame = list->GetFrame(Index);
  if (CallEvent) {
    // Switching off first makes the second call a real change even for a frame that is already
    // selected, so its event can fire again.
    frame->SetSelect(false);
    frame->SetSelect(true);
    FControl->repaint();
  } else {
    // Mutes the list for a silent selection. The handler is then set from the control's
    // OnSelectFrame and not from what the list held before.
    list->OnSelect = {};
    frame->SetSelect(true);
    list->OnSelect = FControl->OnSelectFrame();
  }
  LayerSlides->FLastShiftIndex = Index;
}

// Effects have no selection of their own here; Index is that of a frame.
void TTimeLineBlock::SelectEffect(int32_t Index, bool CallEvent, bool MoveToFrameToo) {
  SelectFrame(Index, CallEvent, MoveToFrameToo);
}

void TTimeLineBlock::SelectLayer(int32_t Index) {
  if (!FControl || FControl->LayersList->Count() == 0) return;
  Index = std::clamp(Index, 0, FControl->LayersList->Count() - 1);
  // The index passed is the item to spare, and -1 matches none.
  FControl->DeselectAll(-1);
  FControl->DeselectLayers(Index);
  FControl->DeselectTracks();
  FControl->LayersList->GetLayer(Index)->SetSelect(true);
  MoveToLayer(Index);
}

void TTimeLineBlock::SelectVideoLayer(int32_t Index) {
  if (!FControl || FControl->VideoLayersList->Count() == 0) return;
  Index = std::clamp(Index, 0, FControl->VideoLayersList->Count() - 1);
  FControl->DeselectAll(-1);
  FControl->DeselectLayers(Index);
  FControl->DeselectTracks();
  FControl->VideoLayersList->GetLayer(Index)->SetSelect(true);
  MoveToVideoLayer(Index);
}

void TTimeLineBlock::SelectMusic(int32_t Index) {
  if (!FControl || FControl->TrackList->Count() == 0) return;
  Index = std::clamp(Index, 0, FControl->TrackList->Count() - 1);
  FControl->DeselectAll(-1);
  FControl->DeselectLayers(-1);
  FControl->DeselectTracks();
  FControl->TrackList->GetTrack(Index)->SetSelect(true);
  MoveToTrack(Index, false);
}

void TTimeLineBlock::SelectRecord(int32_t Index) {
  if (!FControl || FControl->RecordsTrackList->Count() == 0) return;
  Index = std::clamp(Index, 0, FControl->RecordsTrackList->Count() - 1);
  FControl->DeselectAll(-1);
  FControl->RecordsTrackList->GetTrack(Index)->SetSelect(true);
  MoveToTrack(Index, true);
}

// ---- Drags ----

void TTimeLineBlock::SetIsMoving(TTimeLineLayer* Sender, TMovingMode Mode) {
  // Enters or leaves a drag: sets the pointer, the timer and the floating picture, and tells the
  // host. Asking for the current mode again does nothing, so a lane may call this on every move.
  if (Mode == MovingMode) return;
  if (FControl) {
    if (Mode == mmTrack || Mode == mmLayer || Mode == mmVideoLayer)
      FControl->SetScreenCursor(crHandPoint);
    else if (Mode == mmNone)
      FControl->SetScreenCursor(crDefault);
    else
      FControl->SetScreenCursor(crDrag);
  }
  // Set before the events below, so that their handlers already read the new mode.
  MovingMode = Mode;
  if (FControl) {
    FControl->TimerTag = 1;
    if (Mode != mmNone)
      FControl->TimerHelper->start();
    else
      FControl->TimerHelper->stop();
  }
  // Has to be asked before the next line, which may create the form. A form left from an earlier
  // drag is wiped so that its old picture does not show through.
  const bool existed = FormTimeLineMovingIfAny() != nullptr;
  TFormTimeLineMoving* form = FormTimeLineMoving();
  if (!form) return;
  if (existed) {
    if (form->Image32.Empty()) form->Image32.SetSize(form->width(), form->height());
    form->Image32.Clear(0xFFFFFFFFu);
  }
  auto present = [&] {
    form->PictureChanged();
    form->ParentForm = QApplication::activeWindow();
    form->setVisible(Mode != mmNone);
  };
  // The end of a drag whose form is visible shares this branch, whatever was being dragged.
  // OnStartMoveFrames therefore also fires at the end, with MovingMode already mmNone.
  if (Mode == mmFrameFromComponent || (Mode == mmNone && form->isVisible())) {
    if (Mode == mmNone)
      form->Image32.SetSize(0, 0);
    else
      LayerSlides->PrepareMovingPicture();
    present();
    if (FControl && FControl->OnStartMoveFrames) FControl->OnStartMoveFrames(FControl);
  } else if (Mode == mmLayer || Mode == mmVideoLayer) {
    if (Sender == LayerLayers.get())
      LayerLayers->PrepareMovingPicture();
    else if (Sender == LayerVideoLayers.get())
      LayerVideoLayers->PrepareMovingPicture();
    present();
    if (FControl && FControl->OnStartMoveLayers) FControl->OnStartMoveLayers(FControl);
  } else if (Mode == mmTrack) {
    if (Sender == LayerMusic.get())
      LayerMusic->PrepareMovingPicture();
    else if (Sender == LayerRecords.get())
      LayerRecords->PrepareMovingPicture();
    present();
    if (FControl && FControl->OnStartMoveTracks) FControl->OnStartMoveTracks(FControl);
  }
}

// Turns the drop position, which counts drawn slides, into a frame index. With frames 4, 5 and 6
// drawn, position 1 gives 5 and position 3 gives 7, the place after the last drawn one. The result
// is -1 when nothing is drawn or there is no position.
int32_t TTimeLineBlock::GetMovingFrameIndex() {
  const int32_t i = LayerSlides->GetIndexSlideForMovingPos();
  const TSlideDrawInfoDynArray& drawn = LayerSlides->SlidesVisible();
  const int32_t n = static_cast<int32_t>(drawn.size());
  if (n == 0 || i < 0) return -1;
  if (i < n) return drawn[static_cast<size_t>(i)].Index;
  return drawn.back().Index + 1;
}

int32_t TTimeLineBlock::GetMovingTrackIndex() {
  const TTrackMovingInfo info = LayerMusic->GetIndexTrackForMovingPos(false);
  // Without a track directly at the drop position the nearest one is used. Only the music lane is
  // asked.
  const int32_t i = info.Index >= 0 ? info.Index : info.NearIndex;
  const std::vector<TTrackDrawInfo>& drawn = LayerMusic->VisibleTracks();
  const int32_t n = static_cast<int32_t>(drawn.size());
  if (n == 0 || i < 0) return -1;
  if (i < n) return drawn[static_cast<size_t>(i)].Index;
  return drawn.back().Index + 1;
}

TLayerTrack* TTimeLineBlock::FindLayerTrack(const void* Layer) {
  if (TLayerTrack* t = LayerLayers->FindLayerTrack(Layer)) return t;
  return LayerVideoLayers->FindLayerTrack(Layer);
}

// The overlay lane is searched first. The index counts within the list of the lane that holds the
// layer, and the result does not tell which lane that was.
int32_t TTimeLineBlock::FindLayerTrackIndex(const void* Layer) {
  const int32_t i = LayerLayers->FindLayerTrackIndex(Layer);
  return i >= 0 ? i : LayerVideoLayers->FindLayerTrackIndex(Layer);
}

// Drops a drag without going through SetIsMoving, so no move event reaches the host.
void TTimeLineBlock::BreakMoving() {
  MovingMode = mmNone;
  FMouseDown = false;
  LayerSlides->IsMoving = false;
  LayerSlides->MDown = false;
  LayerLayers->IsMoving = false;
  LayerVideoLayers->IsMoving = false;
  LayerMusic->IsMoving = false;
  LayerRecords->IsMoving = false;
  LayerThumb->IsMoving = false;
  // Uses the lookup that may return null, so no form is created just to be hidden.
  if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny(); form && form->isVisible()) form->hide();
  if (FControl) FControl->Resize();
}
