/*
 * Lets a drawable ask its surroundings for print mode, units, resolution, scale and viewport, and
 * lets a list pick the item under the mouse. Getters put a default in place and let the callback
 * overwrite it; setters just forward, so these settings live with the host. The design scale and
 * the viewport both check print mode first, which is why Print can change how Paint measures by
 * switching that mode around it. In the list, HitTest or SetActive stores the active item and the
 * mouse handlers read it later. The set of held buttons, kept by MouseDown and MouseUp, freezes
 * that choice during a drag.
 */
#include "plx/PlxGraphic.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxXml.h"

namespace {

const QString kData = QStringLiteral("Data");

// One side of a print buffer: the size rounded to whole pixels, 0 when it is no usable size.
int32_t PrintSide(float Value) {
  // A NaN would pass through the clamp, because comparisons with it are false, so it has to be
  // refused before rounding. Infinity is refused here too instead of becoming the largest side.
  if (!std::isfinite(Value)) return 0;
  // The clamp works in double because a float cannot hold 2147483647 exactly. A negative size
  // becomes 0, which Print takes as no size.
  const int64_t side = Round(std::clamp<double>(Value, 0, std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(side);
}

// Inner lies inside Outer, an equal side counting as inside.
bool Inside(const TFloatRect& Inner, const TFloatRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

// Item's rectangle lies inside Candidate's; false when either has none.
bool Nested(const TPlxGraphic* Item, const TPlxGraphic* Candidate) {
  // The order of the tests matters: a rectangle is compared only after its HitRect has answered
  // true. Two equal rectangles nest in each other, so the item asked about later replaces the
  // earlier one.
  TFloatRect inner, outer;
  return Item->HitRect(inner) && Candidate->HitRect(outer) && Inside(inner, outer);
}

// Other buttons are still passed to the active item as presses and releases, but they neither
// count as held nor produce a click.
bool IsClickButton(TMouseButton Button) { return Button == mbLeft || Button == mbRight || Button == mbMiddle; }

}  // namespace

// --- TPlxGraphic ----------------------------------------------------------------------------------

void TPlxGraphic::Construct() {
  TPlxObject6::Construct();
  Data.clear();
  // Owners that are not drawables, such as a list, are stepped over. The loop stops at null or at
  // a drawable, which is what makes the static_cast below valid.
  TPlxObject* owner = Owner();
  while (owner && !dynamic_cast<TPlxGraphic*>(owner)) owner = owner->Owner();
  const auto* ancestor = static_cast<TPlxGraphic*>(owner);
  if (!ancestor) return;
  // Callbacks are copied now, not looked up later: replacing one on the ancestor afterwards does
  // not reach this object. One ancestor is enough, since it filled its own gaps the same way when
  // it was constructed.
  auto inherit = [](auto& Event, const auto& From) {
    if (!Event) Event = From;
  };
  inherit(OnSetPrintMode, ancestor->OnSetPrintMode);
  inherit(OnGetPrintMode, ancestor->OnGetPrintMode);
  inherit(OnSetUnits, ancestor->OnSetUnits);
  inherit(OnGetUnits, ancestor->OnGetUnits);
  inherit(OnSetDpi, ancestor->OnSetDpi);
  inherit(OnGetDpi, ancestor->OnGetDpi);
  inherit(OnSetDesign, ancestor->OnSetDesign);
  inherit(OnGetDesign, ancestor->OnGetDesign);
  inherit(OnSetViewport, ancestor->OnSetViewport);
  inherit(OnGetViewport, ancestor->OnGetViewport);
  inherit(OnUpdateArea, ancestor->OnUpdateArea);
}

void TPlxGraphic::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxObject6::DoAssign(From, Target);
  // The callbacks are not copied here, because they describe where this object lives and not what
  // it contains.
  if (auto* from = dynamic_cast<TPlxGraphic*>(From)) Data = from->Data;
}

bool TPlxGraphic::GetPrintMode() const {
  bool mode = false;
  // The callback takes a non-const Sender, hence the cast in this and the other const getters. A
  // callback that leaves the value alone leaves the default standing.
  if (OnGetPrintMode) OnGetPrintMode(const_cast<TPlxGraphic*>(this), mode);
  return mode;
}

void TPlxGraphic::SetPrintMode(bool Value) {
  if (OnSetPrintMode) OnSetPrintMode(this, Value);
}

TPlxUnits TPlxGraphic::GetUnits() const {
  TPlxUnits units = u_Px;
  if (OnGetUnits) OnGetUnits(const_cast<TPlxGraphic*>(this), units);
  return units;
}

void TPlxGraphic::SetUnits(TPlxUnits Value) {
  if (OnSetUnits) OnSetUnits(this, Value);
}

float TPlxGraphic::GetDpi() const {
  float dpi = 96;
  if (OnGetDpi) OnGetDpi(const_cast<TPlxGraphic*>(this), dpi);
  return dpi;
}

void TPlxGraphic::SetDpi(float Value) {
  if (OnSetDpi) OnSetDpi(this, Value);
}

void TPlxGraphic::GetDesign(float& Scale) const {
  Scale = 1;
  // Print mode overrides the host's answer, so the conversions below turn into plain copies while
  // printing.
  if (OnGetDesign && !GetPrintMode()) OnGetDesign(const_cast<TPlxGraphic*>(this), Scale);
}

float TPlxGraphic::GetDesign() const {
  float scale = 1;
  GetDesign(scale);
  return scale;
}

void TPlxGraphic::SetDesign(float Scale) {
  if (OnSetDesign) OnSetDesign(this, Scale);
}

float TPlxGraphic::OrigToDesign(float Value) const { return Value * GetDesign(); }

TFloatPoint TPlxGraphic::OrigToDesign(const TFloatPoint& Value) const {
  const float s = GetDesign();
  return {Value.X * s, Value.Y * s};
}

TFloatRect TPlxGraphic::OrigToDesign(const TFloatRect& Value) const {
  // The scale is fetched once, so the four sides are converted with the same value even if the
  // host's answer changes between calls.
  const float s = GetDesign();
  return {Value.Left * s, Value.Top * s, Value.Right * s, Value.Bottom * s};
}

// The scale is a divisor here and in the two overloads below, so OnGetDesign must not answer 0.
float TPlxGraphic::DesignToOrig(float Value) const { return Value / GetDesign(); }

TFloatPoint TPlxGraphic::DesignToOrig(const TFloatPoint& Value) const {
  const float s = GetDesign();
  return {Value.X / s, Value.Y / s};
}

TFloatRect TPlxGraphic::DesignToOrig(const TFloatRect& Value) const {
  const float s = GetDesign();
  return {Value.Left / s, Value.Top / s, Value.Right / s, Value.Bottom / s};
}

void TPlxGraphic::SetViewport(const TFloatPoint& Shift, const TFloatPoint& Scale) {
  if (OnSetViewport) OnSetViewport(this, Shift, Scale);
}

void TPlxGraphic::GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const {
  Shift = TFloatPoint(0, 0);
  Scale = TFloatPoint(1, 1);
  // As with the design scale, the identity set above stands while printing, whatever the host
  // would answer.
  if (OnGetViewport && !GetPrintMode()) OnGetViewport(const_cast<TPlxGraphic*>(this), Shift, Scale);
}

float TPlxGraphic::ScreenToView(float Value) const {
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  // With shift (10, 20) and scale (2, 4), the value 50 gives (50 - 10) / 2 = 20. The smaller shift
  // and the smaller scale may come from different axes.
  return (Value - std::min(shift.X, shift.Y)) / std::min(scale.X, scale.Y);
}

TFloatPoint TPlxGraphic::ScreenToView(const TFloatPoint& Value) const {
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  // With shift (10, 20) and scale (2, 4), the point (50, 60) becomes (20, 10). Neither scale may
  // be 0.
  return {(Value.X - shift.X) / scale.X, (Value.Y - shift.Y) / scale.Y};
}

TFloatRect TPlxGraphic::ScreenToView(const TFloatRect& Value) const {
  const TFloatPoint topLeft = ScreenToView(Value.TopLeft());
  const TFloatPoint bottomRight = ScreenToView(Value.BottomRight());
  return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

float TPlxGraphic::ViewToScreen(float Value) const {
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  // Exact counterpart of the single-value ScreenToView: it must pick the same minimum shift and
  // scale, or a round trip would not return to its start.
  return Value * std::min(scale.X, scale.Y) + std::min(shift.X, shift.Y);
}

TFloatPoint TPlxGraphic::ViewToScreen(const TFloatPoint& Value, bool Mini) const {
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  // With shift (10, 20) and scale (2, 4), the point (5, 5) becomes (20, 20) with Mini and (20, 40)
  // without. Mini keeps proportions when the axes are scaled differently.
  if (Mini) {
    const float s = std::min(scale.X, scale.Y);
    const float m = std::min(shift.X, shift.Y);
    return {Value.X * s + m, Value.Y * s + m};
  }
  return {Value.X * scale.X + shift.X, Value.Y * scale.Y + shift.Y};
}

TFloatRect TPlxGraphic::ViewToScreen(const TFloatRect& Value, bool Mini) const {
  const TFloatPoint topLeft = ViewToScreen(Value.TopLeft(), Mini);
  const TFloatPoint bottomRight = ViewToScreen(Value.BottomRight(), Mini);
  return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

// The list takes crNone alone as a miss, so a drawable that keeps this default counts as hit at
// every point.
TCursor TPlxGraphic::HitTest(const TFloatPoint& /*Point*/, TPlxHitTestFlag /*Flag*/) { return crDefault; }

void TPlxGraphic::MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, const TFloatPoint& /*Point*/) {}
void TPlxGraphic::MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, const TFloatPoint& /*Point*/) {}
void TPlxGraphic::MouseClick(TMouseButton /*Button*/, TShiftState /*Shift*/, const TFloatPoint& /*Point*/) {}
void TPlxGraphic::MouseMove(TShiftState /*Shift*/, const TFloatPoint& /*Point*/) {}
void TPlxGraphic::Paint(TBitmap32* /*Buffer*/, TPlxPaintFlag /*Flag*/) {}

void TPlxGraphic::Print(TBitmap32* Buffer) {
  if (!Buffer) return;
  // Remembers whether this call did the switching. A print started inside another one must leave
  // the mode on for the outer one.
  const bool switched = !GetPrintMode();
  if (switched) SetPrintMode(true);
  try {
    TFloatPoint size;
    // PrintSize is asked after the switch, so a size that depends on the design scale is taken at
    // scale 1. A buffer that already has a size keeps it.
    if (Buffer->Empty() && PrintSize(size)) {
      const int32_t width = PrintSide(size.X);
      const int32_t height = PrintSide(size.Y);
      if (width > 0 && height > 0) Buffer->SetSize(width, height);
    }
    if (!Buffer->Empty()) Paint(Buffer, pf_Print);
  } catch (...) {
    // Without this, a failed paint would leave the host in print mode and screen drawing without
    // its viewport and design scale.
    if (switched) SetPrintMode(false);
    throw;
  }
  if (switched) SetPrintMode(false);
}

bool TPlxGraphic::PrintSize(TFloatPoint& /*Size*/) const { return false; }
bool TPlxGraphic::HitRect(TFloatRect& /*Rect*/) const { return false; }
TCursor TPlxGraphic::RelaxedHitTest(const TFloatPoint& Point) { return HitTest(Point, htf_Bitmap); }

void TPlxGraphic::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject6::LoadNoteProp(Note, Pack);
  Data = Note.GetProperty(kData, QString());
}

void TPlxGraphic::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject6::SaveNoteProp(Note, Pack);
  Note.SetProperty(kData, Data, QString());
}

// --- TPlxGraphicList ------------------------------------------------------------------------------
//
// The hit test, run on mouse moves, decides which item is under the mouse (Active) and which layer
// shows the hover highlight:
//   1. While a button is held, Active and the cursor stay: the active item does not change during a
//      drag.
//   2. The corner search (htf_Corner) finds the topmost item whose handles are hit (h1, c1).
//   3. The body search (htf_Bitmap) finds h2, c2: the topmost item hit, replaced by a lower hit item
//      whose rectangle lies inside its own (so a small layer under a large one wins), asked again.
//      It is run a second time when it raises.
//   4. With no corner hit, a body hit on another item makes that item Active.
//   5. Otherwise the relaxed search (layers not fully transparent only, chosen by the rectangle
//      rule alone, the innermost candidate asked last) gets the same chance.
//   6. Otherwise the corner search decides: Active is h1 (nil) and the cursor c1 (crNone).
// The winner of a search that is a hoverable layer gets the highlight; choosing clears it on every
// other layer.

TPlxGraphic* TPlxGraphicList::Active() const { return mActiveAlive.expired() ? nullptr : mActive; }

// The token is stored beside the raw pointer so that Active can tell whether the item still exists
// before handing the pointer out. The two must change together.
void TPlxGraphicList::SetActive(TPlxGraphic* Value) {
  mActive = Value;
  mActiveAlive = Value ? Value->AliveToken() : std::weak_ptr<const void>();
}

void TPlxGraphicList::Construct() {
  TPlxObjectList2::Construct();
  mButtons = TPlxMouseButtons();
}

TPlxGraphic* TPlxGraphicList::VisibleGraphic(int32_t Index) const {
  // Items that are not drawables, and hidden ones, come back as null. Searching, clearing
  // highlights and painting all skip them through this one test.
  auto* item = dynamic_cast<TPlxGraphic*>(Item(Index));
  return item && item->Visible() ? item : nullptr;
}

void TPlxGraphicList::Highlight(const TFound& Found) {
  if (Found.Item && Found.Cursor != crNone && Found.Item->IsHoverLayer()) Found.Item->SetHoverHighlight();
}

TPlxGraphicList::TFound TPlxGraphicList::Search(const TFloatPoint& Point, TPlxHitTestFlag Flag) {
  TFound found;
  // The last item is painted on top, so the walk from the end meets the topmost item first.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TPlxGraphic* item = VisibleGraphic(i);
    if (!item) continue;
    const TCursor cursor = item->HitTest(Point, Flag);
    if (cursor == crNone) continue;
    if (Flag.testFlag(htf_Corner)) {
      found = {item, cursor};
      break;
    }
    // Each hit is compared with the present choice, not with the first one. If a layer at (0, 0,
    // 100, 100) lies over one at (20, 20, 40, 40) and both are hit, the lower one wins; a lower
    // hit that sticks out of the choice is ignored.
    if (!found.Item || Nested(item, found.Item)) found.Item = item;
  }
  // Items below the winner may have been asked after it, so it is asked once more to make its
  // HitTest the last one run. If it now answers crNone, the search counts as a miss although Item
  // is set.
  if (found.Item && !Flag.testFlag(htf_Corner)) found.Cursor = found.Item->HitTest(Point, Flag);
  Highlight(found);
  return found;
}

TPlxGraphicList::TFound TPlxGraphicList::RelaxedSearch(const TFloatPoint& Point) {
  TFound found;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TPlxGraphic* item = VisibleGraphic(i);
    // No point is tested in this loop, so the candidate may lie away from the mouse. Its
    // RelaxedHitTest below decides that.
    if (!item || !item->IsHoverLayer()) continue;
    if (!found.Item || Nested(item, found.Item)) found.Item = item;
  }
  if (!found.Item) return found;
  found.Cursor = found.Item->RelaxedHitTest(Point);
  if (found.Cursor == crNone) return TFound();
  Highlight(found);
  return found;
}

void TPlxGraphicList::ClearHighlight(const TPlxGraphic* Except) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TPlxGraphic* item = VisibleGraphic(i);
    if (item && item != Except) item->ClearHoverHighlight();
  }
}

// KeepHighlight is the winner of a body or relaxed search. Null, passed when the corner search
// decides, clears the highlight on every visible item.
void TPlxGraphicList::Choose(const TFound& Found, const TPlxGraphic* KeepHighlight) {
  SetActive(Found.Item);
  mCursor = Found.Cursor;
  ClearHighlight(KeepHighlight);
}

TCursor TPlxGraphicList::HitTest(const TFloatPoint& Point) {
  if (!mButtons.Empty()) return mCursor;
  const TFound corner = Search(Point, htf_Corner);
  TFound body;
  try {
    body = Search(Point, htf_Bitmap);
  } catch (...) {
    // An exception from this second run leaves the function before Choose, so Active and the
    // cursor keep their earlier values.
    body = Search(Point, htf_Bitmap);
  }
  // A corner hit rules out both body searches. Without one, corner.Item is null and the last test
  // just asks that the body search found an item.
  auto bodyWins = [&corner](const TFound& Body) {
    return corner.Cursor == crNone && Body.Cursor != crNone && corner.Item != Body.Item;
  };
  if (bodyWins(body)) {
    Choose(body, body.Item);
    return mCursor;
  }
  body = RelaxedSearch(Point);
  if (bodyWins(body))
    Choose(body, body.Item);
  else
    Choose(corner, nullptr);
  return mCursor;
}

void TPlxGraphicList::MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  // Added before the item hears of the press, so a hit test started from its handler already finds
  // the choice frozen.
  if (IsClickButton(Button)) mButtons.Include(Button);
  if (TPlxGraphic* active = Active()) active->MouseDown(Button, Shift, Point);
}

void TPlxGraphicList::MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  if (TPlxGraphic* active = Active()) active->MouseUp(Button, Shift, Point);
  if (!IsClickButton(Button)) return;
  // The click comes while the button still counts as held, so a hit test run from either handler
  // cannot swap the active item in between. MouseClick asks for Active again, because the release
  // may have freed the item.
  MouseClick(Button, Shift, Point);
  mButtons.Exclude(Button);
}

void TPlxGraphicList::MouseClick(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  if (TPlxGraphic* active = Active()) active->MouseClick(Button, Shift, Point);
}

void TPlxGraphicList::MouseMove(TShiftState Shift, const TFloatPoint& Point) {
  if (mButtons.Empty()) return;
  if (TPlxGraphic* active = Active()) active->MouseMove(Shift, Point);
}

void TPlxGraphicList::Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) {
  for (int32_t i = 0; i < Count(); ++i)
    if (TPlxGraphic* item = VisibleGraphic(i)) item->Paint(Buffer, Flag);
}

void RegisterPlxGraphicClasses() {
  RegisterPlxClass<TPlxGraphic>();
  RegisterPlxClass<TPlxGraphicList>();
}
