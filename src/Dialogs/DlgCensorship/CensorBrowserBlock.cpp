/*
 * Draws a scrollable, zoomable timeline with the key points of one censor area as numbered frames,
 * and turns mouse input into cursor moves, frame selection and key-point drags. The block owns its
 * layers and keeps the scale, time range, cut range and cursor time, which the layers read back
 * through their parent pointer. A time becomes a content pixel through the milliseconds per pixel,
 * and ScreenX then takes off the scroll position and adds the margin. A press is offered to the
 * frames first and then to the time cursor, and the layer that accepts it receives the moves until
 * release. Frame rectangles are cached, and both painting and hit testing read that cache, so it
 * has to be rebuilt after a change of scroll, scale or key points.
 */
#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/effects/Censorship.h"
#include "controls/TimePosbarRules.h"
#include "platform/base/MathUtils.h"

namespace {

// Sums such as top plus height are formed in 64 bits and narrowed here, so the addition itself
// cannot overflow 32 bits.
int32_t Clamp32(int64_t Value) { return TimePosbarClamp32(Value); }

int64_t SatTrunc(double Value) { return TimeStripTrunc(Value); }

// Count is a minimum width, not a limit: 7 with Count 3 gives 007, while 125 with Count 2 stays
// 125.
QString RulerDigits(int64_t Value, int Count) { return QStringLiteral("%1").arg(Value, Count, 10, QLatin1Char('0')); }

constexpr int32_t kFrameBevel = 8;  // rows of a frame picture bevelled at its top

}  // namespace

// Splits milliseconds into clock fields. With all fields shown and padded, 3725040 gives s = 3725,
// seconds 5, minutes 62 % 60 = 2 and hours 1, so the text is 01:02:05.040. Pad affects hours and
// minutes only; seconds always get two digits.
QString RulerTimeText(int64_t Time, bool WithMs, bool ForceHours, bool ForceMinutes, bool Pad) {
  const int64_t s = Time / 1000;
  const int64_t seconds = s % 60;
  const int64_t minutes = (s / 60) % 60;
  const int64_t hours = s / 3600;
  QString text;
  // The ruler derives the force flags from the end time, so its labels share one shape: with an
  // end of 90000, the time 5000 reads 00:05 and not 05.
  if (!ForceHours && !ForceMinutes && hours == 0 && minutes == 0) {
    text = RulerDigits(seconds, 2);
  } else {
    text = RulerDigits(minutes, Pad ? 2 : 1) + QLatin1Char(':') + RulerDigits(seconds, 2);
    if (ForceHours || hours > 0) text = RulerDigits(hours, Pad ? 2 : 1) + QLatin1Char(':') + text;
  }
  if (WithMs) text += QLatin1Char('.') + RulerDigits(Time % 1000, 3);
  return text;
}

// --- Layer base ---

TCensorBrowserLayer::TCensorBrowserLayer(TCensorBrowserBlock* Parent, int32_t Top) : FTop(Top), FParent(Parent) {}

void TCensorBrowserLayer::Paint(TBitmap32& Buffer) {
  TimeStripPaintBand(Buffer, FTop, FHeight, FLineButtom, ColorBg, ColorBorder);
}

// A new height moves the neighbours too: the frames begin where the ruler ends, and the bottom
// band stays against the lower edge of the control. The layer constructors write FHeight directly
// instead, because the block is still creating its layers then.
void TCensorBrowserLayer::SetHeight(int32_t Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  if (FParent->LayerFrames && FParent->LayerTime)
    FParent->LayerFrames->SetTop(FParent->LayerTime->Top() + FParent->LayerTime->Height());
  if (FParent->LayerScroll) FParent->LayerScroll->SetTop(FParent->ControlHeight() - FParent->LayerScroll->Height());
}

bool TCensorBrowserLayer::HitTest(int32_t X, int32_t Y) {
  return TimeStripBandHit(X, Y, FTop, FHeight, FParent->LayerTime->Top() + FParent->LayerTime->Height(),
                          FParent->ControlWidth());
}

// --- Ruler ---

TCensorBrowserLayerTime::TCensorBrowserLayerTime(TCensorBrowserBlock* Parent, int32_t Top)
    : TCensorBrowserLayer(Parent, Top) {
  FHeight = 38;
  ColorUnActive = Color32(88, 88, 88);
}

// The scale table has to be refreshed first, because MsPerPixel depends on it. The divisions are
// then chosen from the time that one label covers, measured on the end time with a fifth added as
// a gap: a label 60 pixels wide at 10 ms per pixel needs 60 * 10 * 1.2 = 720 ms.
void TCensorBrowserLayerTime::UpdateRange() {
  FParent->UpdateScaleValues();
  const double m = FParent->MsPerPixel();
  const int32_t end = FParent->EndTime();
  const TTimePosbarDivisions d = TimeStripRulerDivisions(m, end, [&](bool WithMs) {
    const int32_t w = FParent->TextWidth(RulerTimeText(end, WithMs, end >= 3600000, end >= 60000, true), 8);
    return SatTrunc(w * m * 1.2);
  });
  RangeInMs = d.RangeInMs;
  RangeCountMaxDiv = d.CountMaxDiv;
  RangeCountMinDiv = d.CountMinDiv;
}

// The visibility strip is drawn before the ticks, so that tick lines and labels end up over it.
// Font and clip are put back before returning, since the other layers paint into the same buffer.
void TCensorBrowserLayerTime::Paint(TBitmap32& Buffer) {
  constexpr int32_t M = TCensorBrowserBlock::Margin;
  const int32_t right = FParent->ControlWidth() - M;
  const int32_t b = Base();
  const TFont savedFont = Buffer.Font();
  const TRect savedClip = TimeStripBeginRuler(Buffer, FParent->Parent(), FGradientPhone, FTop, FHeight, ColorBg, M,
                                              right, b, ColorLines, ColorUnActive);
  DrawAreaVisibility(Buffer);

  const double m = FParent->MsPerPixel();
  if (m > 0) {
    const int32_t end = FParent->EndTime();
    // Milliseconds appear when divisions are finer than a second, as neighbouring labels would
    // otherwise read the same, and also when the whole range is shorter than a minute.
    const bool withMs = RangeInMs < 1000 || end < 60000;
    TimeStripDrawRulerTicks(Buffer, m, FParent->ScrollPos(), M, right, b, RangeInMs, RangeCountMaxDiv,
                            RangeCountMinDiv, false, ColorLines, ColorMiniLines, ColorText, [&](int64_t Time) {
                              return RulerTimeText(Time, withMs, end >= 3600000, end >= 60000, true);
                            });
  }
  // The caller's clip returns before the next two steps, because the picture goes into the left
  // margin, columns 0 up to Margin, and the cut shading starts at row 0.
  Buffer.SetClipRect(savedClip);
  if (FGradientPhone && !FGradientPhone->Empty())
    Buffer.Draw(TRect(0, FTop, M, Clamp32(int64_t(FTop) + FHeight)), FGradientPhone->BoundsRect(), *FGradientPhone);
  const TCensorBrowserLayerFrames& frames = *FParent->LayerFrames;
  // The frames layer passes the same top and bottom rows for the dashed outline, so the two
  // clipped drawings join into one frame across both bands. With the ruler at 5 and 38 high and
  // the frames at 43 and 25 high, it runs from row 3 to row 65. Change both calls together.
  FParent->DrawCutRange(Buffer, ColorCutArea, Clamp32(int64_t(FTop) + FHeight), 0, std::max(FTop - 2, 0),
                        Clamp32(int64_t(frames.Top()) + frames.Height() - 3));
  Buffer.SetFont(savedFont);
}

// Fills a strip of four rows under the base line wherever the area is visible. The Visible flag of
// a key point holds until the next key point, and that of the last one holds to the right edge.
// Key points must be in ascending time order.
void TCensorBrowserLayerTime::DrawAreaVisibility(TBitmap32& Buffer) {
  const TCensorArea* area = FParent->LayerFrames->Area();
  if (!area || !area->Visible || FParent->MsPerPixel() <= 0) return;
  constexpr int32_t M = TCensorBrowserBlock::Margin;
  const int32_t right = FParent->ControlWidth() - M;
  const int32_t b = Base();
  const TRect saved = Buffer.ClipRect();
  Buffer.SetClipRect(TRect(M, b + 1, right, b + 5));
  const int32_t n = area->Count();
  int32_t beyond = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TCensorKeyPoint* p = area->GetCensorKeyPoint(i);
    const int32_t x = FParent->ScreenX(FParent->TimeToPixel(p->Time));
    // With points in time order, nothing after the second one past the right edge can reach the
    // screen, so a long list is not walked to its end.
    if (x > right && ++beyond == 2) break;
    if (!p->Visible) continue;
    // A visible point at x = 100 followed by a hidden one at x = 160 fills columns 100 to 160; the
    // hidden point then fills nothing.
    const int32_t xe = i + 1 < n ? FParent->ScreenX(FParent->TimeToPixel(area->GetCensorKeyPoint(i + 1)->Time)) : right;
    Buffer.FillRectTS(x, b, xe, b + 5, ColorActive);
  }
  Buffer.SetClipRect(saved);
}

// --- Time cursor ---

TCensorBrowserLayerThumb::TCensorBrowserLayerThumb(TCensorBrowserBlock* Parent, int32_t Top)
    : TCensorBrowserLayer(Parent, Top) {}

// Returns 0 when no picture is set, so the half-width allowances in HitTest and MouseMove drop
// out.
int32_t TCensorBrowserLayerThumb::ThumbWidth() const {
  const TBitmap32* p = FThumbDrawer.NormalDrawer.BitmapLeft();
  return p ? p->Width() : 0;
}

// Without a picture the result is an empty rectangle at -1, not the cursor position.
// SetTimePosition therefore builds its own rectangle in that case.
TRect TCensorBrowserLayerThumb::Rect() const {
  if (!FThumbDrawer.NormalDrawer.BitmapLeft()) return TRect(-1, -1, -1, -1);
  return TimeStripThumbRect(FParent->ScreenX(FParent->CursorPixel()), ThumbWidth(), FTop);
}

bool TCensorBrowserLayerThumb::HitTestTumb(const TPoint& APoint) const {
  const TBitmap32* p = FThumbDrawer.NormalDrawer.BitmapLeft();
  if (p) return TimeStripOpaqueAt(*p, Rect(), APoint);
  // Without a picture the cursor is a thin line 18 rows high at its time.
  const int32_t x = FParent->ScreenX(FParent->CursorPixel());
  const TRect r(x, FTop, x, FTop + 18);
  return APoint.X >= r.Left && APoint.X < r.Right && APoint.Y >= r.Top && APoint.Y < r.Bottom;
}

// Accepts a press anywhere in the ruler rows, not just on the cursor, which is what lets a click
// move the cursor there. Rows 0 to 37 count from the top of the control, and the left limit
// reaches half a cursor width into the margin.
bool TCensorBrowserLayerThumb::HitTest(int32_t X, int32_t Y) {
  const int64_t x = int64_t(X) + FdX;
  return x >= TCensorBrowserBlock::Margin - ThumbWidth() / 2 && x <= FParent->ControlWidth() && Y >= 0 && Y <= 37;
}

// Starts a cursor drag. A double press is ignored. OnBeginChangeTime fires before the closing
// MouseMove, which already sets the time and fires OnMoveChangeTime, so a click without any
// movement still moves the cursor.
void TCensorBrowserLayerThumb::MouseDown(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
  if (Shift & ssDouble) return;
  TCensorBrowser* control = FParent->Parent();
  FIsMoving = HitTest(X, Y);
  if (FIsMoving) {
    FParent->SetMovingPos(TPoint(X, -1));
    if (control) {
      // The helper timer runs for the length of the drag; MouseUp sets the tag back to 1 and stops
      // it.
      control->SetTimerHelperTag(4);
      control->TimerHelper().start(55);
    }
  }
  if (HitTestTumb(TPoint(X, Y)) && FThumbDrawer.NormalDrawer.BitmapLeft()) {
    const TRect r = Rect();
    // Remembers how far from the cursor's centre it was gripped, so that it does not jump under
    // the pointer. A cursor spanning 100 to 120 pressed at 113 has its centre at 110 and gives 3,
    // which MouseMove subtracts. A press beside the cursor leaves 0 and centres it on the pointer.
    FMovingDx = Clamp32(int64_t(X) - (int64_t(r.Left) + (int64_t(r.Right) - r.Left) / 2));
  } else {
    FMovingDx = 0;
  }
  if (control && control->OnBeginChangeTime) control->OnBeginChangeTime(control);
  MouseMove(Shift, X, Y);
}

// Turns the pointer into a time by limiting it to the columns HitTest accepts, removing the grip
// offset and margin, adding the scroll position and converting the pixel.
void TCensorBrowserLayerThumb::MouseMove(TShiftState, int32_t X, int32_t Y) {
  TCensorBrowser* control = FParent->Parent();
  if (FIsMoving) {
    FParent->SetMovingPos(TPoint(X, Y));
    int64_t x = std::min<int64_t>(int64_t(X) + FdX, FParent->ControlWidth());
    // The pointer may go half a cursor width left of the margin, because a cursor gripped by its
    // left half reaches time 0 only there.
    x = std::max<int64_t>(x, TCensorBrowserBlock::Margin - ThumbWidth() / 2);
    int64_t t = FParent->PixelToTime(x - FMovingDx - TCensorBrowserBlock::Margin + FParent->ScrollPos());
    // The inner maximum keeps the upper bound from falling below 0, since std::clamp requires
    // ordered bounds.
    t = std::clamp<int64_t>(t, 0, std::max<int64_t>(FParent->EndTime(), 0));
    FParent->SetTimePositionField(t);
    if (control && control->OnMoveChangeTime) control->OnMoveChangeTime(control);
  }
  if (control) control->SetScreenCursor(crHandPoint);
}

// Applies the release position through MouseMove first, so that OnEndChangeTime sees the final
// time. FIsMoving is cleared only after that handler returns, so the handler still runs as part of
// the drag.
void TCensorBrowserLayerThumb::MouseUp(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
  TCensorBrowser* control = FParent->Parent();
  if (FIsMoving) {
    MouseMove(Shift, X, Y);
    if (control && control->OnEndChangeTime) control->OnEndChangeTime(control);
  }
  FIsMoving = false;
  if (control) {
    control->SetTimerHelperTag(1);
    control->TimerHelper().stop();
  }
  FMovingDx = 0;
  FdX = 0;
}

// Look 2 is for a cursor being dragged, 1 for one under the pointer and 0 otherwise. Dragging is
// tested first, so the look stays when the pointer slips off the picture.
void TCensorBrowserLayerThumb::Paint(TBitmap32& Buffer) {
  if (!FThumbDrawer.NormalDrawer.BitmapLeft()) return;
  uint8_t look = 0;
  if (FIsMoving)
    look = 2;
  else if (FParent->Parent() && HitTestTumb(FParent->Parent()->PointerPos()))
    look = 1;
  const TRect saved = Buffer.ClipRect();
  Buffer.SetClipRect(TimeStripThumbClip(ThumbWidth(), FParent->ScrollPos(), FParent->ScrollMax(),
                                        FParent->ScrollPageSize(), FParent->ControlWidth(), TCensorBrowserBlock::Margin,
                                        FParent->LayerFrames->Top() + FParent->LayerFrames->TopFrameOfset()));
  FThumbDrawer.Draw(Rect(), Buffer, look);
  Buffer.SetClipRect(saved);
}

// --- Bottom band ---

TCensorBrowserLayerScroll::TCensorBrowserLayerScroll(TCensorBrowserBlock* Parent, int32_t Top)
    : TCensorBrowserLayer(Parent, Top) {
  FHeight = 12;
}

void TCensorBrowserLayerScroll::Paint(TBitmap32& Buffer) {
  const int32_t bottom = Clamp32(int64_t(FTop) + FHeight);
  const TRect saved = Buffer.ClipRect();
  Buffer.SetClipRect(TRect(0, FTop, Buffer.Width(), bottom));
  Buffer.FillRectS(1, FTop, Buffer.Width(), bottom, ColorBg);
  Buffer.HorzLineS(0, FTop, Buffer.Width(), ColorBorder);
  Buffer.SetClipRect(saved);
}

// --- Key-point frames ---

TCensorBrowserLayerFrames::TCensorBrowserLayerFrames(TCensorBrowserBlock* Parent, int32_t Top)
    : TCensorBrowserLayer(Parent, Top) {
  FHeight = 25;
}

int32_t TCensorBrowserLayerFrames::FrameWidth() const {
  const TBitmap32* p = FFrameDrawer.NormalDrawer.BitmapLeft();
  return p ? p->Width() : 0;
}

// Gives null when there is no censor set or the index lies outside it. The index is checked again
// on each call because the set can change between calls, so callers must test the result and not
// keep it across event handlers.
TCensorArea* TCensorBrowserLayerFrames::Area() const {
  if (!FCensors || FCensorAreaIndex < 0 || FCensorAreaIndex >= FCensors->Count()) return nullptr;
  return FCensors->GetCensorArea(FCensorAreaIndex);
}

// The drag and hover indexes refer to key points of the old set, so they are dropped before the
// visible frames are rebuilt.
void TCensorBrowserLayerFrames::SetCensors(TCensors* Value) {
  if (Value == FCensors) return;
  FCensors = Value;
  FMovingFrameIndex = -1;
  FFrameIndexMouseMoved = -1;
  UpdateVisibleFrames();
  FParent->Invalidate();
}

void TCensorBrowserLayerFrames::SetCensorAreaIndex(int32_t Value) {
  if (Value == FCensorAreaIndex) return;
  FCensorAreaIndex = Value;
  // Written to the field and not through SetSelectIndex, so changing the area does not fire
  // OnSelectFrame.
  FSelectIndex = -1;
  FMovingFrameIndex = -1;
  FFrameIndexMouseMoved = -1;
  UpdateVisibleFrames();
  FParent->Invalidate();
}

// Value is a key-point index, with -1 for no selection, and is not checked against the number of
// points. The event comes last, once the frame list has been rebuilt, and an unchanged index fires
// nothing.
void TCensorBrowserLayerFrames::SetSelectIndex(int32_t Value) {
  if (Value == FSelectIndex) return;
  FSelectIndex = Value;
  UpdateVisibleFrames();
  FParent->Invalidate();
  TCensorBrowser* control = FParent->Parent();
  if (control && control->OnSelectFrame) control->OnSelectFrame(this);
}

// Rebuilds the cached rectangles of the frames on or near the screen. A position in VisibleFrames
// is not a key-point index: when the first three points are scrolled out, entry 0 holds Index 3.
// With no area or no usable scale the list stays empty.
void TCensorBrowserLayerFrames::UpdateVisibleFrames() {
  VisibleFrames.clear();
  const TCensorArea* area = Area();
  if (!area || FParent->MsPerPixel() <= 0) return;
  const TBitmap32* picture = FFrameDrawer.NormalDrawer.BitmapLeft();
  const int32_t fw = picture ? picture->Width() : 0;
  const int32_t half = fw / 2;
  const int64_t top = int64_t(FTop) + FTopFrameOfset;
  const int64_t bottom = picture ? top + picture->Height() : int64_t(FTop) + FHeight;
  const int64_t P = FParent->ScrollPos();
  const int64_t right = int64_t(FParent->ControlWidth()) - TCensorBrowserBlock::Margin;
  int32_t beyond = 0;
  for (int32_t i = 0; i < area->Count(); ++i) {
    const TCensorKeyPoint point = *area->GetCensorKeyPoint(i);
    const int64_t x = FParent->TimeToPixel(point.Time);
    // One point past the right limit is kept, because the left half of its frame can still show;
    // the second one ends the loop.
    if (x - P + TCensorBrowserBlock::Margin > right && ++beyond == 2) break;
    if (x < P - fw) continue;
    const int64_t d = x - P + TCensorBrowserBlock::Margin;
    TFrameDrawInfo info;
    info.Index = i;
    // Centres the picture on the time. A width of 17 has a half of 8, so a point at column 100
    // spans 92 to 109.
    info.Rect = TRect(Clamp32(d - half), Clamp32(top), Clamp32(d + fw - half), Clamp32(bottom));
    info.Time = Clamp32(point.Time);
    info.Visible = point.Visible;
    VisibleFrames.push_back(info);
  }
}

// Converts the selected key-point index into a position in VisibleFrames. Returns -1 when nothing
// is selected or the selected frame is outside the visible list.
int32_t TCensorBrowserLayerFrames::SelectedVisibleIndex() const {
  for (size_t i = 0; i < VisibleFrames.size(); ++i)
    if (VisibleFrames[i].Index == FSelectIndex) return static_cast<int32_t>(i);
  return -1;
}

// Takes screen coordinates when there is a control and converts them back to client ones, so
// callers holding client positions must convert first. VisibleIndex -1 searches the whole visible
// list; another value tests that one entry. A miss returns the default result.
THitTestInfoFrame TCensorBrowserLayerFrames::HitTestInfoAtPos(int32_t X, int32_t Y, int32_t VisibleIndex) {
  THitTestInfoFrame result;
  const TCensorBrowser* control = FParent->Parent();
  const TPoint p = control ? control->ScreenToClient(TPoint(X, Y)) : TPoint(X, Y);
  const int32_t count = static_cast<int32_t>(VisibleFrames.size());
  const int32_t selected = FSelectIndex >= 0 ? SelectedVisibleIndex() : -1;
  const auto inside = [&](int32_t i) {
    return PointInMarkerRect(VisibleFrames[size_t(i)].Rect, kFrameBevel, p.X, p.Y);
  };
  const auto take = [&](int32_t i) {
    const TRect& r = VisibleFrames[size_t(i)].Rect;
    result.IsFrame = true;
    result.FrameIndex = VisibleFrames[size_t(i)].Index;
    result.VisibleIndex = i;
    result.DxDy = TPoint(Clamp32(int64_t(p.X) - r.Left), Clamp32(int64_t(p.Y) - r.Top));
    result.Cursor = crHandPoint;
  };
  if (VisibleIndex == -1) {
    for (int32_t i = 0; i < count; ++i) {
      const TRect& r = VisibleFrames[size_t(i)].Rect;
      if (p.X < r.Left || p.X > r.Right || !inside(i)) continue;
      // The selected frame lies on top, and a later frame over an earlier one.
      if (selected >= 0 && i != selected && inside(selected)) continue;
      // Checking only the next frame is enough, since a skipped frame hands the point on to the
      // next turn of the loop. If frames 0 and 1 both cover the point and neither is selected, 0
      // is skipped and 1 is taken.
      if (i != selected && i + 1 < count && inside(i + 1)) continue;
      take(i);
      break;
    }
  } else if (VisibleIndex >= 0 && VisibleIndex < count) {
    const TRect& r = VisibleFrames[size_t(VisibleIndex)].Rect;
    if (r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom && inside(VisibleIndex)) take(VisibleIndex);
  }
  return result;
}

// The rows where frame pictures rise into the ruler do not count. With the ruler at 5 and 38 high
// and an offset of -8, the band starts at the larger of 43 and 35, so rows 43 to 67 belong to the
// frames.
bool TCensorBrowserLayerFrames::HitTest(int32_t X, int32_t Y) {
  const int64_t t =
      std::max<int64_t>(FTop, int64_t(FParent->LayerTime->Top()) + FParent->LayerTime->Height() + FTopFrameOfset);
  return X >= 0 && X < FParent->ControlWidth() && Y >= t && Y < t + FHeight;
}

// Finds one font size for all frame numbers by fitting the highest number into the frame width,
// going down from 9 and stopping at 3 at the latest. It measures through the buffer and leaves the
// last tried font set there, so the caller has to set its own font afterwards.
int32_t TCensorBrowserLayerFrames::NumberFontSize(TBitmap32& Buffer) const {
  int32_t size = 9;
  const int32_t w = FrameWidth();
  const TCensorArea* area = Area();
  if (w <= 0 || !area) return size;
  const QString text = QString::number(area->Count());
  TFont font = Buffer.Font();
  while (true) {
    font.setPointSize(size);
    Buffer.SetFont(font);
    if (Buffer.TextWidth(text) <= w || size < 4) break;
    --size;
  }
  return size;
}

void TCensorBrowserLayerFrames::Paint(TBitmap32& Buffer) {
  const TRect saved = Buffer.ClipRect();
  const TFont savedFont = Buffer.Font();
  const int32_t fw = FrameWidth();
  const int64_t half = fw / 2 + fw % 2;
  // The part of the first frame that may stick out into the left margin. With a half of 9 it is 9
  // at scroll position 0, 4 at position 5, and 0 from position 9 on, where the clip starts exactly
  // at the margin.
  const int64_t c = std::max<int64_t>(half - FParent->ScrollPos(), 0);
  // The same allowance at the right end, counted the other way: far from the end it equals the
  // half and the clip stops at the margin, while at the last scroll position it is 0 and half a
  // frame may stick out.
  const int64_t e =
      std::min<int64_t>(half, int64_t(FParent->ScrollMax()) - FParent->ScrollPageSize() - FParent->ScrollPos());
  constexpr int32_t M = TCensorBrowserBlock::Margin;
  Buffer.SetClipRect(
      TRect(Clamp32(M - c), Clamp32(int64_t(FParent->LayerTime->Top()) + FParent->LayerTime->Height() + FTopFrameOfset),
            Clamp32(int64_t(FParent->ControlWidth()) + half - e - M), Buffer.Height() - 12));
  TCensorBrowserLayer::Paint(Buffer);
  DrawCutRange(Buffer);
  TFont font = FParent->Parent() ? TFont(FParent->Parent()->font()) : TFont();
  // The base size has to be in the buffer before NumberFontSize runs, because that method starts
  // from a copy of the buffer's font.
  font.setPointSize(9);
  Buffer.SetFont(font);
  font.setPointSize(NumberFontSize(Buffer));
  Buffer.SetFont(font);
  for (size_t i = 0; i < VisibleFrames.size(); ++i) DrawFrame(static_cast<int32_t>(i), Buffer, VisibleFrames[i].Rect);
  // The selected frame is drawn a second time so that it covers its neighbours, matching the order
  // in which HitTestInfoAtPos picks frames.
  const int32_t selected = SelectedVisibleIndex();
  if (selected >= 0) DrawFrame(selected, Buffer, VisibleFrames[size_t(selected)].Rect);
  Buffer.SetFont(savedFont);
  Buffer.SetClipRect(saved);
}

void TCensorBrowserLayerFrames::DrawFrame(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect) {
  if (VisibleIndex < 0 || VisibleIndex >= static_cast<int32_t>(VisibleFrames.size())) return;
  TCensorArea* area = Area();
  const int32_t index = VisibleFrames[size_t(VisibleIndex)].Index;
  // The cached index may outlive its key point, so the point is looked up again and the frame is
  // left out when it is gone.
  const TCensorKeyPoint* point = area ? area->GetCensorKeyPoint(index) : nullptr;
  if (!point) return;
  uint8_t look = 0;
  const TCensorBrowser* control = FParent->Parent();
  // A key point marked Select takes look 2 whatever the pointer does. The pointer is considered
  // only while no button is held, so frames passed during a drag do not light up.
  if (point->Select)
    look = 2;
  else if (control && !FParent->IsMouseDown()) {
    const TPoint s = control->ScreenPointer();
    if (HitTestInfoAtPos(s.X, s.Y, VisibleIndex).IsFrame) look = 1;
  }
  (index == FSelectIndex ? FFrameSelectDrawer : FFrameDrawer).Draw(Rect, Buffer, look);
  const QString text = QString::number(int64_t(index) + 1);
  const TSize extent = Buffer.TextExtent(text);
  const int64_t w = Rect.Width();
  const int64_t h = Rect.Height();
  // An odd remainder is rounded to the right: a text 8 wide in a frame 17 wide starts at 4 + 1 =
  // 5.
  const int64_t x = Rect.Left + (w - extent.cx) / 2 + (w - extent.cx) % 2;
  // Six rows are reserved at the top of the picture before centring. Text 12 high in a frame 30
  // high leaves (30 - 12 - 6) / 2 = 6 rows below it and 12 above.
  const int64_t y = Rect.Bottom - (h - extent.cy - 6) / 2 - extent.cy;
  Buffer.RenderText(Clamp32(x), Clamp32(y), text, 1, ColorText);
}

void TCensorBrowserLayerFrames::DrawCutRange(TBitmap32& Buffer) {
  const int32_t bottom = Clamp32(int64_t(FTop) + FHeight);
  FParent->DrawCutRange(Buffer, ColorCutArea, bottom, FTop, std::max(FParent->LayerTime->Top() - 2, 0), bottom - 3);
}

// Records the press as the origin for a possible drag, in screen coordinates as MouseMove expects.
// Selecting the pressed frame here matters for the drag too, because MouseMove moves the key point
// at FSelectIndex.
void TCensorBrowserLayerFrames::MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  TCensorBrowser* control = FParent->Parent();
  const TPoint s = control ? control->ClientToScreen(TPoint(X, Y)) : TPoint(X, Y);
  FLastMouseDown = s;
  FMDown = true;
  FLastHScrollPosition = FParent->ScrollPos();
  FLastHitTestInfo = HitTestInfoAtPos(s.X, s.Y, -1);
  if (FLastHitTestInfo.IsFrame && FLastHitTestInfo.FrameIndex != FSelectIndex)
    SetSelectIndex(FLastHitTestInfo.FrameIndex);
}

// With the left button held since a press on a frame, this drags its key point; otherwise it
// tracks which frame the pointer is over and reports enter and leave.
void TCensorBrowserLayerFrames::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TCensorBrowser* control = FParent->Parent();
  const TPoint S = control ? control->ClientToScreen(TPoint(X, Y)) : TPoint(X, Y);
  if (FMDown && (Shift & ssLeft)) {
    const bool dragging = FParent->MovingMode != TCensorMovingMode::mmNone;
    if (!(FLastHitTestInfo.IsFrame || dragging)) return;
    // A drag begins only beyond 3 pixels, so a slightly shaky click changes no time. Once it has
    // begun, the distance no longer matters and the point can be brought back to its origin.
    if (!(std::abs(int64_t(S.X) - FLastMouseDown.X) > 3 || dragging)) return;
    if (control && control->MouseButton != mbLeft) return;
    TCensorArea* area = Area();
    if (!area || !area->GetCensorKeyPoint(FSelectIndex)) return;
    if (!dragging) {
      // The index and the starting time are stored before SetIsMoving, because that call fires
      // OnBeforeMoveFrame.
      FMovingFrameIndex = FSelectIndex;
      FOldMovingTime = area->GetCensorKeyPoint(FSelectIndex)->Time;
      FParent->SetIsMoving(this, TCensorMovingMode::mmFrameFromComponent);
    }
    // A handler of OnBeforeMoveFrame may have changed the key points.
    area = Area();
    const int32_t moving = FMovingFrameIndex;
    if (!area || !area->GetCensorKeyPoint(moving)) return;
    FParent->SetMovingPos(TPoint(std::clamp(X, 0, std::max(FParent->ControlWidth(), 0)), Y));
    // Measured from the press and not from the previous move, so rounding does not build up over a
    // long drag. Moving 12 pixels at 8.5 ms per pixel gives 102 ms.
    const int64_t dt = SatTrunc(std::nearbyint((double(S.X) - FLastMouseDown.X) * FParent->MsPerPixel()));
    // One frame of the source; a still picture (an animated GIF too) has none: its key points are
    // not snapped and keep 1 ms from their neighbours.
    const int64_t vfd = FCensors ? FCensors->VideoFrameDuration : 0;
    // The duration is in microseconds while key points are in milliseconds: 40000 gives 40, and a
    // value below 1000 is raised to 1 so that neighbours never share a time.
    const int64_t frame = vfd > 0 ? std::max<int64_t>(vfd / 1000, 1) : 1;
    // A key point stays at least one frame away from its neighbours, which keeps the list in time
    // order as painting expects. The first may go down to the start time and the last up to the
    // end time.
    const int64_t lower = moving == 0 ? FParent->StartTime() : SatAdd(area->GetCensorKeyPoint(moving - 1)->Time, frame);
    const int64_t upper =
        moving + 1 >= area->Count() ? FParent->EndTime() : SatAdd(area->GetCensorKeyPoint(moving + 1)->Time, -frame);
    int64_t t = SatAdd(FOldMovingTime, dt);
    if (vfd > 0) {
      // Snaps down to the start of a source frame: with 40000 microseconds, 105 ms becomes 105000
      // / 40000 = 2 whole frames, hence 80 ms. The 128-bit type keeps the multiplication by 1000
      // from overflowing. The limits are applied afterwards, so a stop at a limit wins over the
      // snap.
      const __int128 start = static_cast<__int128>(t) * 1000 / vfd * vfd / 1000;
      t = static_cast<int64_t>(std::clamp<__int128>(start, std::numeric_limits<int64_t>::min(),
                                                   std::numeric_limits<int64_t>::max()));
    }
    // A drag past a limit stops at it; neighbours closer than two frames leave no room.
    if (upper < lower) return;
    t = std::clamp(t, lower, upper);
    t = std::clamp<int64_t>(t, FParent->StartTime(), std::max(FParent->StartTime(), FParent->EndTime()));
    // The new time is stored before OnMoveFrame fires, so the handler finds it in the key point
    // and receives the time from before the drag as its last argument.
    area->GetCensorKeyPoint(moving)->Time = t;
    FParent->ResizeControl();
    if (control && control->OnMoveFrame) control->OnMoveFrame(FParent, moving, true, t, FOldMovingTime);
  } else if (S != FLastMouseMove) {
    const THitTestInfoFrame h = HitTestInfoAtPos(S.X, S.Y, -1);
    if (control) control->SetScreenCursor(h.IsFrame ? h.Cursor : crDefault);
    if (h.IsFrame) {
      // Enter and leave fire only when the frame under the pointer changes, the leave for the old
      // frame first. The field is updated before either handler runs.
      if (h.FrameIndex != FFrameIndexMouseMoved) {
        const int32_t old = FFrameIndexMouseMoved;
        FFrameIndexMouseMoved = h.FrameIndex;
        if (old != -1 && control && control->OnFrameMouseLeave) control->OnFrameMouseLeave(control, old);
        if (control && control->OnFrameMouseEnter) control->OnFrameMouseEnter(control, h.FrameIndex);
      }
      if (control) control->CursorDragTag = 8;
    } else {
      if (control) control->CursorDragTag = 0;
      const int32_t old = FFrameIndexMouseMoved;
      FFrameIndexMouseMoved = -1;
      if (old != -1 && control && control->OnFrameMouseLeave) control->OnFrameMouseLeave(control, old);
    }
  }
  FLastMouseMove = S;
}

// OnAfterMoveFrame fires only when a drag really began; a plain click leaves the mode at mmNone
// and skips it. The mode is reset after the event, so the handler still sees the drag as running.
void TCensorBrowserLayerFrames::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {
  FMDown = false;
  TCensorBrowser* control = FParent->Parent();
  if (FLastHitTestInfo.IsFrame && FParent->MovingMode != TCensorMovingMode::mmNone && FMovingFrameIndex >= 0) {
    const TCensorArea* area = Area();
    const TCensorKeyPoint* point = area ? area->GetCensorKeyPoint(FMovingFrameIndex) : nullptr;
    if (point) {
      const int64_t time = point->Time;
      if (control && control->OnAfterMoveFrame)
        control->OnAfterMoveFrame(FParent, FMovingFrameIndex, true, time, FOldMovingTime);
      FParent->ResizeControl();
    }
  }
  FMovingFrameIndex = -1;
  FParent->SetIsMoving(this, TCensorMovingMode::mmNone);
  FLastHitTestInfo.FrameIndex = -1;
}

// --- Block ---

TCensorBrowserBlock::TCensorBrowserBlock(TCensorBrowser* Parent) : TCensorBrowserCustomBlock(Parent) {
  // Gives each zoom step a usable scale before the first real table is computed. The layers follow
  // in a fixed order, because the frames take their top from the ruler: 5 + 38 = 43.
  FScaleValues.fill(1.0);
  LayerTime = new TCensorBrowserLayerTime(this, 5);
  LayerTime->ColorBg = Color32(244, 244, 244);
  LayerTime->ColorBorder = 0x00FFFFFF;
  LayerFrames = new TCensorBrowserLayerFrames(this, LayerTime->Top() + LayerTime->Height());
  LayerFrames->ColorBg = Color32(244, 244, 244);
  LayerFrames->ColorBorder = 0x00FFFFFF;
  LayerFrames->ColorBgSel = Color32(232, 232, 232);
  LayerFrames->SetTopFrameOfset(-8);
  LayerScroll = new TCensorBrowserLayerScroll(this, 0);
  LayerScroll->ColorBg = Color32(244, 244, 244);
  LayerScroll->ColorBorder = Color32(238, 238, 238);
  LayerScroll->SetTop(ControlHeight() - 12 + 1);
  LayerThumb = new TCensorBrowserLayerThumb(this, 5);
  SetColorLineCutArea(Color32(49, 42, 182));
}

TCensorBrowserBlock::~TCensorBrowserBlock() {
  delete LayerTime;
  delete LayerThumb;
  delete LayerScroll;
  delete LayerFrames;
}

double TCensorBrowserBlock::MsPerPixelAt(double AScale) const {
  return TimeStripMsPerPixel(int64_t(FEndTime) - FStartTime, GetWidth(), AScale);
}

int32_t TCensorBrowserBlock::TimeToPixelAt(int64_t Time, double Mspp) { return TimeStripTimeToPixel(Time, Mspp); }

// Rounds to the nearest millisecond, so 10 pixels at 2.26 ms each give 23. A result that is not
// finite becomes 0 instead of reaching the integer conversion.
int64_t TCensorBrowserBlock::PixelToTime(int64_t Pixel) const {
  const double t = double(Pixel) * MsPerPixel();
  return std::isfinite(t) ? SatTrunc(std::nearbyint(t)) : 0;
}

// Maps a content pixel to a column of the control: pixel 500 at scroll position 300 lands at 200 +
// Margin. The cursor's MouseMove performs the reverse.
int32_t TCensorBrowserBlock::ScreenX(int64_t Pixel) const { return Clamp32(Pixel - ScrollPos() + Margin); }
// Without a control, sizes and scroll values read as 0, so the geometry code needs no null checks
// of its own.
int32_t TCensorBrowserBlock::ControlWidth() const { return FParent ? FParent->width() : 0; }
int32_t TCensorBrowserBlock::ControlHeight() const { return FParent ? FParent->height() : 0; }
int32_t TCensorBrowserBlock::ScrollPos() const { return FParent ? FParent->ScrollPos() : 0; }

void TCensorBrowserBlock::SetScrollPos(int64_t Value) {
  if (FParent) FParent->SetScrollPos(Value);
}

int32_t TCensorBrowserBlock::ScrollMax() const {
  return FParent && FParent->ScrollBar() ? FParent->ScrollBar()->Max() : 0;
}

int32_t TCensorBrowserBlock::ScrollPageSize() const {
  return FParent && FParent->ScrollBar() ? FParent->ScrollBar()->PageSize() : 0;
}

void TCensorBrowserBlock::Invalidate() const {
  if (FParent) FParent->update();
}

void TCensorBrowserBlock::ResizeControl() const {
  if (FParent) FParent->Resize();
}

int32_t TCensorBrowserBlock::TextWidth(const QString& Text, int32_t PointSize) const {
  return TimeStripTextWidth(FParent, Text, PointSize);
}

// The normal pictures also set sizes: ThumbNormal the cursor width, FrameNormal the cached frame
// rectangles. This method does not rebuild those rectangles; Resize does.
void TCensorBrowserBlock::SetSkinPicture(TCensorBrowserSkin Slot, TBitmap32* Picture) {
  switch (Slot) {
    case TCensorBrowserSkin::TimePhone: LayerTime->SetGradientPhone(Picture); break;
    case TCensorBrowserSkin::ThumbNormal: LayerThumb->ThumbDrawer().NormalDrawer.SetBitmapLeft(Picture); break;
    case TCensorBrowserSkin::ThumbMove: LayerThumb->ThumbDrawer().MoveDrawer.SetBitmapLeft(Picture); break;
    case TCensorBrowserSkin::ThumbDown: LayerThumb->ThumbDrawer().DownDrawer.SetBitmapLeft(Picture); break;
    case TCensorBrowserSkin::FrameNormal: LayerFrames->FrameDrawer().NormalDrawer.SetBitmapLeft(Picture); break;
    case TCensorBrowserSkin::FrameMove: LayerFrames->FrameDrawer().MoveDrawer.SetBitmapLeft(Picture); break;
    case TCensorBrowserSkin::FrameDown: LayerFrames->FrameDrawer().DownDrawer.SetBitmapLeft(Picture); break;
    case TCensorBrowserSkin::FrameSelectNormal:
      LayerFrames->FrameSelectDrawer().NormalDrawer.SetBitmapLeft(Picture);
      break;
    case TCensorBrowserSkin::FrameSelectMove: LayerFrames->FrameSelectDrawer().MoveDrawer.SetBitmapLeft(Picture); break;
    case TCensorBrowserSkin::FrameSelectDown: LayerFrames->FrameSelectDrawer().DownDrawer.SetBitmapLeft(Picture); break;
  }
}

// A different span changes the milliseconds per pixel at a given zoom step, so the scale table and
// the ruler divisions are recomputed, here and in SetEndTime.
void TCensorBrowserBlock::SetStartTime(int32_t Value) {
  if (Value == FStartTime) return;
  FStartTime = Value;
  LayerTime->UpdateRange();
}

void TCensorBrowserBlock::SetEndTime(int32_t Value) {
  if (Value == FEndTime) return;
  FEndTime = Value;
  LayerTime->UpdateRange();
}

void TCensorBrowserBlock::SetCutBegin(int32_t Value) {
  if (Value == FCutBegin) return;
  FCutBegin = Value;
  Invalidate();
}

void TCensorBrowserBlock::SetCutEnd(int32_t Value) {
  if (Value == FCutEnd) return;
  FCutEnd = Value;
  Invalidate();
}

void TCensorBrowserBlock::SetColorLineCutArea(TColor32 Value) {
  // The pattern check lets the constructor's call through even if the colour already equals the
  // field; otherwise the dash pattern would stay empty.
  if (Value == FColorLineCutArea && !FFrameStipplePattern.empty()) return;
  FColorLineCutArea = Value;
  FFrameStipplePattern = {BgColor, BgColor, Value, Value};
}

// Setting the current mode again does nothing, so the call in MouseUp after a plain click has no
// effect. OnBeforeMoveFrame fires on entering a mode but not on leaving a frame drag, and
// MovingMode already holds the new value by then.
void TCensorBrowserBlock::SetIsMoving(TCensorBrowserLayer*, TCensorMovingMode Mode) {
  if (Mode == MovingMode) return;
  const bool ending =
      MovingMode == TCensorMovingMode::mmFrameFromComponent && Mode != TCensorMovingMode::mmFrameFromComponent;
  MovingMode = Mode;
  if (!ending && FParent && FParent->OnBeforeMoveFrame) FParent->OnBeforeMoveFrame(FParent);
}

int32_t TCensorBrowserBlock::GetHeigth() const { return LayerTime->Height() + LayerFrames->Height(); }
// The width between the two margins. It is negative for a control narrower than both, so code that
// needs a real width has to raise it to 0, as DrawCutRange does.
int32_t TCensorBrowserBlock::GetWidth() const { return ControlWidth() - 2 * Margin; }

// Moves the cursor from outside and scrolls the view when it would leave the right or left edge.
// While the user drags the cursor the scrolling is skipped, so the view does not shift under the
// pointer.
void TCensorBrowserBlock::SetTimePosition(int64_t Value) {
  if (Value == FTimePosition) return;
  FTimePosition = Value;
  if (MsPerPixel() > 0 && !LayerThumb->IsMoving()) {
    TRect r = LayerThumb->Rect();
    if (!LayerThumb->ThumbDrawer().NormalDrawer.BitmapLeft()) {
      const int32_t x = ScreenX(CursorPixel());
      r = TRect(x, LayerThumb->Top(), x, LayerThumb->Top() + 38);
    }
    const int64_t cw = ControlWidth();
    const int64_t old = ScrollPos();
    bool scrolled = false;
    if (r.Right > cw - Margin) {
      // Brings the cursor's right edge to the middle of the view. With 800 pixels between the
      // margins, an old position of 100 and the edge at 860, the new position is 100 + 400 + 860 -
      // 800 = 560, and the edge lands at column 400. The next line caps this at the last scroll
      // position.
      int64_t sp = old + (cw - 2 * Margin) / 2 + r.Right - cw + 2 * Margin;
      sp = std::min<int64_t>(sp, int64_t(ScrollMax()) - ScrollPageSize());
      SetScrollPos(sp);
      ResizeControl();
      scrolled = true;
    } else if (r.Left <= Margin - 1) {
      SetScrollPos(std::max<int64_t>(0, old - cw / 2 - r.Left + Margin));
      scrolled = true;
    }
    if (scrolled && FMouseDown && LayerFrames->MouseIsDown()) {
      // The frame under the pointer follows the view.
      const int32_t dx = Clamp32(old - ScrollPos());
      if (FParent) FParent->MovePointerBy(dx);
      LayerFrames->ShiftLastMouseDown(dx);
    }
  }
  Invalidate();
}

// Recomputes the table for the present span and width and then applies the current step again. The
// step index is kept while its scale value may change. The callback supplies the pixel width of
// the end-time label with milliseconds, plus a fifth.
void TCensorBrowserBlock::UpdateScaleValues() {
  TimeStripScaleTable(FScaleValues, int64_t(FEndTime) - FStartTime, GetWidth(), [this] {
    return std::nearbyint(
        TextWidth(RulerTimeText(FEndTime, true, FEndTime >= 3600000, FEndTime >= 60000, true), 8) * 1.2);
  });
  SetScale(FScaleValues[size_t(FIndexScale)]);
}

void TCensorBrowserBlock::SetScale(double Value) {
  // The table may run in either direction, so its two ends are sorted before they serve as clamp
  // bounds. A NaN, infinite or non-positive result falls back to 1.
  double v = std::clamp(Value, std::min(FScaleValues[0], FScaleValues[ScaleSteps - 1]),
                        std::max(FScaleValues[0], FScaleValues[ScaleSteps - 1]));
  if (!std::isfinite(v) || !(v > 0)) v = 1.0;
  if (v == FScale) return;
  FScale = v;
  Invalidate();
  if (FParent) FParent->UpdateScaleControls();
}

// An index out of range is pulled to the nearest step here, whereas SetScaleToIndex ignores it.
void TCensorBrowserBlock::SetCurrentIndexScale(int32_t Value) {
  Value = std::clamp(Value, 0, ScaleSteps - 1);
  if (Value == FIndexScale) return;
  FIndexScale = Value;
  FScale = FScaleValues[size_t(Value)];
  Invalidate();
  if (FParent) FParent->UpdateScaleControls();
}

void TCensorBrowserBlock::SetScaleToIndex(int32_t ScaleIndex) {
  if (ScaleIndex < 0 || ScaleIndex >= ScaleSteps) return;
  // The index is set before SetScale, so the scale controls it updates already see the new step.
  // ScaleUp and ScaleDown keep the same order.
  FIndexScale = ScaleIndex;
  SetScale(FScaleValues[size_t(ScaleIndex)]);
}

// Zooms in while holding the cursor at its screen column. With the cursor at pixel 400 and scroll
// position 100, a step that moves it to pixel 800 gives 800 - 400 + 100 = 500, and both before and
// after it stands 300 pixels into the view.
void TCensorBrowserBlock::ScaleUp() {
  if (FIndexScale >= ScaleSteps - 1) return;
  const int64_t oldPixel = CursorPixel();
  const int64_t oldPos = ScrollPos();
  ++FIndexScale;
  SetScale(FScaleValues[size_t(FIndexScale)]);
  const int64_t pos = int64_t(CursorPixel()) - oldPixel + oldPos;
  // The wanted position can lie beyond the range the scroll bar still has from the old zoom, so
  // the bar is widened before the position is set.
  if (FParent && FParent->ScrollBar() && pos > int64_t(ScrollMax()) - ScrollPageSize())
    TimeStripWidenScrollBar(FParent->ScrollBar(), GetWidth(), ControlWidth());
  SetScrollPos(pos);
}

void TCensorBrowserBlock::ScaleDown() {
  if (FIndexScale <= 0) return;
  const int64_t oldPixel = CursorPixel();
  const int64_t oldPos = ScrollPos();
  --FIndexScale;
  SetScale(FScaleValues[size_t(FIndexScale)]);
  // Zooming out can ask for a position before the start: the cursor going from 800 to 400 at
  // scroll 100 gives -300, which becomes 0, and the cursor then shifts on screen.
  SetScrollPos(std::max<int64_t>(int64_t(CursorPixel()) - oldPixel + oldPos, 0));
}

void TCensorBrowserBlock::Resize() {
  if (FParent) {
    LayerScroll->SetTop(ControlHeight() - LayerScroll->Height());
    LayerFrames->SetTop(LayerTime->Top() + LayerTime->Height());
    // Rows left for the cursor picture: a control 200 high with a ruler of 38, frames of 25 and a
    // bottom band of 12 leaves 125.
    const int32_t h = std::max(ControlHeight() - LayerFrames->Height() - LayerTime->Height() - 12, 0);
    const TBitmap32* thumb = LayerThumb->ThumbDrawer().NormalDrawer.BitmapLeft();
    // A cursor picture is stretched only when there are more than 40 rows for it.
    if (thumb && thumb->Height() != h && h > 40) LayerThumb->ThumbDrawer().ResizeBitmaps(h, 20, 20);
  }
  // The order matters from here on: the ruler update settles the scale, the scroll and zoom
  // controls follow it, and the frame rectangles come last because they depend on scale, scroll
  // position and layer tops.
  LayerTime->UpdateRange();
  if (FParent) FParent->UpdateScaleControls();
  LayerFrames->UpdateVisibleFrames();
}

// Later layers cover earlier ones: the frames come after the ruler because their pictures rise
// into its lower rows, and the cursor is drawn last.
void TCensorBrowserBlock::Paint(TBitmap32& Buffer) {
  Buffer.Clear(BgColor);
  LayerTime->Paint(Buffer);
  LayerScroll->Paint(Buffer);
  LayerFrames->Paint(Buffer);
  LayerThumb->Paint(Buffer);
}

// Shades what lies outside the cut on both sides and outlines the rest. Equal begin and end mean
// that there is no cut, and nothing is drawn.
void TCensorBrowserBlock::DrawCutRange(TBitmap32& Buffer, TColor32 Fill, int32_t FillBottom, int32_t ClipTop,
                                       int32_t FrameTop, int32_t FrameBottom) const {
  if (FCutBegin == FCutEnd || MsPerPixel() <= 0) return;
  const int32_t right = ControlWidth() - Margin;
  const int32_t W = std::max(GetWidth(), 0);
  // Limited to the view, so a border that is scrolled out gives an empty fill on its side: pixel
  // 300 at scroll position 500 is -200 and becomes 0.
  const int64_t xb = std::clamp<int64_t>(int64_t(TimeToPixel(FCutBegin)) - ScrollPos(), 0, W);
  const int64_t xe = std::clamp<int64_t>(int64_t(TimeToPixel(FCutEnd)) - ScrollPos(), 0, W);
  Buffer.FillRectTS(Margin, 0, static_cast<int32_t>(xb + Margin), FillBottom, Fill);
  Buffer.FillRectTS(static_cast<int32_t>(xe + Margin), 0, right, FillBottom, Fill);
  // A cut that spans the full time range gets no outline.
  if (!(FStartTime < FCutBegin || FCutEnd < FEndTime)) return;
  TimeStripDashedFrame(Buffer, TRect(Margin, ClipTop, right, FillBottom), FFrameStipplePattern,
                       static_cast<int32_t>(xb + Margin), FrameTop, static_cast<int32_t>(xe + Margin), FrameBottom);
}

void TCensorBrowserBlock::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // A second press while one is still held first ends the earlier one, so the active layer can
  // finish its drag before the target is chosen again.
  if (FMouseDown) MouseUp(Button, Shift, X, Y);
  FActiveLayer = nullptr;
  if (LayerFrames->HitTest(X, Y))
    FActiveLayer = LayerFrames;
  else if (LayerThumb->HitTest(X, Y))
    FActiveLayer = LayerThumb;
  if (FActiveLayer) {
    FMouseDown = true;
    FActiveLayer->MouseDown(Button, Shift, X, Y);
  }
  if ((Shift & ssDouble) && ParentMouseUp) ParentMouseUp(FParent, Button, Shift, X, Y);
}

// The layer that took the press gets the moves even outside its own band, so a drag goes on past
// its edges. With no press only the frames are told, for their hover state.
void TCensorBrowserBlock::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (FActiveLayer)
    FActiveLayer->MouseMove(Shift, X, Y);
  else if (LayerFrames->HitTest(X, Y))
    LayerFrames->MouseMove(Shift, X, Y);
}

// The active layer is released only after its own MouseUp has run, and a release without an
// accepted press just resets the state.
void TCensorBrowserBlock::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FActiveLayer) FActiveLayer->MouseUp(Button, Shift, X, Y);
  FActiveLayer = nullptr;
  FMouseDown = false;
}
