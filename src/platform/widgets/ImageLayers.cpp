/*
 * Keeps an ordered stack of layers that are painted over a bitmap and can be worked with the
 * mouse, including a rubber band with handles for moving and resizing. Layers enter their
 * collection on construction and leave it on destruction, and changes are passed up to the host
 * through Changed. The collection picks the topmost layer that accepts a press and sends it
 * further mouse calls until the button comes up. In the rubber band, GetDragState decides what was
 * grabbed, MouseDown records the starting point, and each MouseMove works out a new location from
 * that start and passes it on to a child layer.
 */
#include "platform/widgets/ImageLayers.h"

#include <algorithm>
#include <cmath>

// ---- TLayerCollection ----

TLayerCollection::~TLayerCollection() { Clear(); }

// Compares pointers without following them, which lets the mouse methods ask about a layer that a
// handler may have deleted.
int32_t TLayerCollection::IndexOf(const TCustomLayer* Layer) const {
  const auto It = std::find(FItems.begin(), FItems.end(), Layer);
  return It == FItems.end() ? -1 : int32_t(It - FItems.begin());
}

void TLayerCollection::Clear() {
  FClearing = true;
  std::vector<TCustomLayer*> Items;
  // The list is emptied and each FOwner reset before the delete, so a layer's destructor does not
  // call back into Remove while the loop runs. FClearing holds back notifications until the single
  // one at the end.
  Items.swap(FItems);
  FMouseListener = nullptr;
  for (TCustomLayer* L : Items) {
    L->FOwner = nullptr;
    delete L;
  }
  FClearing = false;
  Changed();
}

void TLayerCollection::Changed() {
  if (FHost && !FClearing) FHost->LayersChanged();
}

void TLayerCollection::Insert(TCustomLayer* Layer) {
  // The end of the list is the top: Paint runs from the start, so later layers cover earlier ones.
  FItems.push_back(Layer);
  Changed();
}

void TLayerCollection::Remove(TCustomLayer* Layer) {
  const int32_t I = IndexOf(Layer);
  if (I < 0) return;
  FItems.erase(FItems.begin() + I);
  if (FMouseListener == Layer) FMouseListener = nullptr;
  Changed();
}

void TLayerCollection::Move(TCustomLayer* Layer, int32_t NewIndex) {
  const int32_t I = IndexOf(Layer);
  if (I < 0) return;
  NewIndex = std::clamp(NewIndex, 0, Count() - 1);
  if (NewIndex == I) return;
  FItems.erase(FItems.begin() + I);
  // NewIndex is the position after the removal: moving A to 2 in A B C D leaves B C D, then gives
  // B C A D.
  FItems.insert(FItems.begin() + NewIndex, Layer);
  Changed();
}

TCustomLayer* TLayerCollection::FindLayerAtPos(int32_t X, int32_t Y) const {
  // Runs from the top down, so a layer that covers others is asked first.
  for (int32_t I = Count() - 1; I >= 0; --I) {
    TCustomLayer* L = FItems[size_t(I)];
    if (L->Visible() && L->MouseEvents() && L->HitTest(X, Y)) return L;
  }
  return nullptr;
}

TCustomLayer* TLayerCollection::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomLayer* L = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y);
  if (!L) return nullptr;
  // The pressed layer keeps getting moves, even outside its area, until MouseUp. It is set before
  // the handlers run so that Remove can clear it if one of them deletes the layer.
  FMouseListener = L;
  L->MouseDown(Button, Shift, X, Y);
  // The handler may have freed the layer.
  if (IndexOf(L) < 0) return nullptr;
  if (L->OnMouseDown) L->OnMouseDown(L, Button, Shift, X, Y);
  return IndexOf(L) < 0 ? nullptr : L;
}

TCustomLayer* TLayerCollection::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TCustomLayer* L = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y);
  if (!L) {
    // Takes back the cursor that the last layer under the pointer may have set.
    if (FHost) FHost->SetLayerCursor(crDefault);
    return nullptr;
  }
  L->MouseMove(Shift, X, Y);
  if (IndexOf(L) < 0) return nullptr;
  if (L->OnMouseMove) L->OnMouseMove(L, Shift, X, Y);
  return IndexOf(L) < 0 ? nullptr : L;
}

TCustomLayer* TLayerCollection::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomLayer* L = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y);
  // Released before the handlers run, so the next call looks up the layer by position again.
  FMouseListener = nullptr;
  if (!L) return nullptr;
  L->MouseUp(Button, Shift, X, Y);
  if (IndexOf(L) < 0) return nullptr;
  if (L->OnMouseUp) L->OnMouseUp(L, Button, Shift, X, Y);
  return IndexOf(L) < 0 ? nullptr : L;
}

void TLayerCollection::Paint(TBitmap32& Buffer) {
  // A copy: a layer's painting never changes the order, but stays safe if it does.
  const std::vector<TCustomLayer*> Items = FItems;
  for (TCustomLayer* L : Items)
    if (L->Visible()) L->Paint(Buffer);
}

// ---- TCustomLayer ----

TCustomLayer::TCustomLayer(TLayerCollection* Owner) : FOwner(Owner) {
  // Runs before any derived constructor, so a host reacting to the insertion cannot count on
  // derived members yet.
  if (FOwner) FOwner->Insert(this);
}

TCustomLayer::~TCustomLayer() {
  // FOwner is null here when Clear deletes the layer, as the collection has already let go of it.
  if (FOwner) FOwner->Remove(this);
}

int32_t TCustomLayer::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

void TCustomLayer::SetIndex(int32_t Value) {
  if (FOwner) FOwner->Move(this, Value);
}

void TCustomLayer::BringToFront() {
  if (FOwner) FOwner->Move(this, FOwner->Count() - 1);
}

void TCustomLayer::SendToBack() {
  if (FOwner) FOwner->Move(this, 0);
}

void TCustomLayer::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed();
}

// Needs no repaint; the new cursor shows at the next MouseMove.
void TCustomLayer::SetCursor(TCursor Value) { FCursor = Value; }

void TCustomLayer::Changed() {
  if (FOwner) FOwner->Changed();
}

void TCustomLayer::ApplyCursor(TCursor Cursor) {
  if (FOwner && FOwner->Host()) FOwner->Host()->SetLayerCursor(Cursor);
}

void TCustomLayer::Paint(TBitmap32&) {}
void TCustomLayer::MouseDown(TMouseButton, TShiftState, int32_t, int32_t) {}
void TCustomLayer::MouseMove(TShiftState, int32_t, int32_t) { ApplyCursor(FCursor); }
void TCustomLayer::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}

bool TCustomLayer::DoHitTest(int32_t, int32_t) { return FVisible; }

// ---- TPositionedLayer ----

void TPositionedLayer::SetLocation(const TFloatRect& Value) {
  if (Value == FLocation) return;
  FLocation = Value;
  Changed();
}

void TPositionedLayer::SetScaled(bool Value) {
  if (Value == FScaled) return;
  FScaled = Value;
  Changed();
}

// Gives the location in control coordinates. A scaled layer stores bitmap coordinates, so both
// corners are mapped through the host; otherwise the stored values already apply.
TFloatRect TPositionedLayer::GetAdjustedLocation() const {
  TLayerHost* H = LayerCollection() ? LayerCollection()->Host() : nullptr;
  if (!FScaled || !H) return FLocation;
  const TFloatPoint A = H->BitmapToControl(FLocation.TopLeft());
  const TFloatPoint B = H->BitmapToControl(FLocation.BottomRight());
  return TFloatRect(A.X, A.Y, B.X, B.Y);
}

// The inverse mapping for one point, so that mouse distances come out in the units of Location,
// whatever the host's zoom.
TFloatPoint TPositionedLayer::ControlToLocation(TFloatPoint P) const {
  TLayerHost* H = LayerCollection() ? LayerCollection()->Host() : nullptr;
  if (!FScaled || !H) return P;
  return H->ControlToBitmap(P);
}

bool TPositionedLayer::DoHitTest(int32_t X, int32_t Y) {
  if (!Visible()) return false;
  const TFloatRect R = GetAdjustedLocation();
  // Right and bottom are exclusive: a layer from 10 to 20 is hit at X 10 to 19.
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// ---- TRubberbandLayer ----

TRubberbandLayer::TRubberbandLayer(TLayerCollection* Owner) : TPositionedLayer(Owner) { SetMouseEvents(true); }

void TRubberbandLayer::SetHandles(TRBHandles Value) {
  if (Value == FHandles) return;
  FHandles = Value;
  Changed();
}

void TRubberbandLayer::SetHandleSize(int32_t Value) {
  Value = std::max(Value, 1);
  if (Value == FHandleSize) return;
  FHandleSize = Value;
  Changed();
}

void TRubberbandLayer::SetHandleFill(TColor32 Value) {
  FHandleFill = Value;
  Changed();
}

void TRubberbandLayer::SetHandleFrame(TColor32 Value) {
  FHandleFrame = Value;
  Changed();
}

void TRubberbandLayer::SetFrameStipple(const std::vector<TColor32>& Value) {
  FFrameStipple = Value;
  Changed();
}

void TRubberbandLayer::SetFrameStippleStep(float Value) {
  // An infinite or NaN step is ignored and the previous one stays.
  if (!std::isfinite(Value)) return;
  FFrameStippleStep = Value;
  Changed();
}

void TRubberbandLayer::SetChildLayer(TPositionedLayer* Value) {
  FChildLayer = Value;
  if (!FChildLayer) return;
  // Copies the child's place to the band. SetLocation hands the same value back to the child,
  // which drops it as unchanged. Passing null detaches the child and leaves the band where it is.
  SetLocation(FChildLayer->Location());
  SetScaled(FChildLayer->Scaled());
}

void TRubberbandLayer::SetMinSize(float W, float H) {
  // Negative minimums become 0, while infinite or NaN ones fall back to 1.
  FMinWidth = std::isfinite(W) ? std::max(W, 0.0f) : 1.0f;
  FMinHeight = std::isfinite(H) ? std::max(H, 0.0f) : 1.0f;
}

void TRubberbandLayer::SetLocation(const TFloatRect& Value) {
  TPositionedLayer::SetLocation(Value);
  // This is how a drag moves the child: the band and its child share one location.
  if (FChildLayer) FChildLayer->SetLocation(Value);
}

TRect TRubberbandLayer::AdjustedRect() const {
  const TFloatRect F = GetAdjustedLocation();
  // Clamped before the cast, as converting a float outside the int32_t range is undefined. The
  // bound of 1.0e9 also lets two edges be added for the centre without overflow. In the default
  // rounding mode halves go to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
  auto R = [](float V) { return int32_t(std::clamp(std::nearbyint(double(V)), -1.0e9, 1.0e9)); };
  return TRect(R(F.Left), R(F.Top), R(F.Right), R(F.Bottom));
}

// Tests in order of priority: corners, side handles, frame, then the inside. On a small band,
// where handles overlap, the earlier test wins.
TRBDragState TRubberbandLayer::GetDragState(int32_t X, int32_t Y) const {
  if (!Visible()) return dsNone;
  const TRect R = AdjustedRect();
  const int32_t Hs = FHandleSize;
  const int32_t Cx = (R.Left + R.Right) / 2, Cy = (R.Top + R.Bottom) / 2;
  // A handle reaches FHandleSize to both sides, inclusive: size 3 at edge 100 takes 97 to 103.
  auto Near = [Hs](int32_t A, int32_t B) { return std::abs(int64_t(A) - B) <= Hs; };
  const bool L = Near(X, R.Left), Rt = Near(X, R.Right), T = Near(Y, R.Top), B = Near(Y, R.Bottom);
  if (FHandles & rhCorners) {
    // A handle switched off by its rhNot flag does not end the search; the point can still match a
    // side, the frame or the inside.
    if (L && T && !(FHandles & rhNotTLCorner)) return dsSizeTL;
    if (Rt && T && !(FHandles & rhNotTRCorner)) return dsSizeTR;
    if (L && B && !(FHandles & rhNotBLCorner)) return dsSizeBL;
    if (Rt && B && !(FHandles & rhNotBRCorner)) return dsSizeBR;
  }
  if (FHandles & rhSides) {
    if (Near(X, Cx) && T && !(FHandles & rhNotTopSide)) return dsSizeT;
    if (L && Near(Y, Cy) && !(FHandles & rhNotLeftSide)) return dsSizeL;
    if (Rt && Near(Y, Cy) && !(FHandles & rhNotRightSide)) return dsSizeR;
    if (Near(X, Cx) && B && !(FHandles & rhNotBottomSide)) return dsSizeB;
  }
  // The frame can be grabbed along its whole length and up to FHandleSize beyond its ends.
  const bool InX = X >= R.Left - Hs && X <= R.Right + Hs, InY = Y >= R.Top - Hs && Y <= R.Bottom + Hs;
  if (FHandles & rhFrame) {
    // The frame itself moves the side it belongs to.
    if (InY && L && !(FHandles & rhNotLeftSide)) return dsSizeL;
    if (InY && Rt && !(FHandles & rhNotRightSide)) return dsSizeR;
    if (InX && T && !(FHandles & rhNotTopSide)) return dsSizeT;
    if (InX && B && !(FHandles & rhNotBottomSide)) return dsSizeB;
  }
  if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) return (FHandles & rhCenter) ? dsMove : dsNone;
  return dsNone;
}

// Differs from the plain rectangle test in two ways: handles can be hit outside the rectangle, and
// without rhCenter the inside lets the mouse through to lower layers.
bool TRubberbandLayer::DoHitTest(int32_t X, int32_t Y) { return Visible() && GetDragState(X, Y) != dsNone; }

void TRubberbandLayer::DrawHandle(TBitmap32& Buffer, int32_t X, int32_t Y) const {
  // FHandleSize is half the side: size 3 at X 50 gives the edges 47 and 53. The fill is drawn in
  // by one on each side so that it does not cover the frame.
  const TRect R(X - FHandleSize, Y - FHandleSize, X + FHandleSize, Y + FHandleSize);
  Buffer.FrameRectTS(R, FHandleFrame);
  Buffer.FillRectTS(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1, FHandleFill);
}

void TRubberbandLayer::Paint(TBitmap32& Buffer) {
  const TRect R = AdjustedRect();
  if (FHandles & rhFrame) {
    if (FFrameStipple.empty()) {
      Buffer.FrameRectTS(R, FHandleFrame);
    } else {
      Buffer.SetStipple(FFrameStipple);
      // Starting the counter at 0 gives the dash pattern the same phase at each paint.
      Buffer.SetStippleCounter(0);
      Buffer.SetStippleStep(FFrameStippleStep);
      Buffer.FrameRectTSP(R.Left, R.Top, R.Right, R.Bottom);
    }
  }
  // Drawn after the frame so that the handles lie over it.
  ForEachHandle(R, [&](int32_t X, int32_t Y) { DrawHandle(Buffer, X, Y); });
}

// Uses the same flags and centre points as GetDragState. Change both together, or handles will be
// drawn where they cannot be grabbed.
void TRubberbandLayer::ForEachHandle(const TRect& R, const std::function<void(int32_t X, int32_t Y)>& Visit) const {
  if (FHandles & rhCorners) {
    if (!(FHandles & rhNotTLCorner)) Visit(R.Left, R.Top);
    if (!(FHandles & rhNotTRCorner)) Visit(R.Right, R.Top);
    if (!(FHandles & rhNotBLCorner)) Visit(R.Left, R.Bottom);
    if (!(FHandles & rhNotBRCorner)) Visit(R.Right, R.Bottom);
  }
  if (FHandles & rhSides) {
    const int32_t Cx = (R.Left + R.Right) / 2, Cy = (R.Top + R.Bottom) / 2;
    if (!(FHandles & rhNotTopSide)) Visit(Cx, R.Top);
    if (!(FHandles & rhNotLeftSide)) Visit(R.Left, Cy);
    if (!(FHandles & rhNotRightSide)) Visit(R.Right, Cy);
    if (!(FHandles & rhNotBottomSide)) Visit(Cx, R.Bottom);
  }
}

TCursor TRubberbandLayer::CursorOf(TRBDragState State) {
  switch (State) {
    case dsMove: return crSizeAll;
    case dsSizeL:
    case dsSizeR: return crSizeWE;
    case dsSizeT:
    case dsSizeB: return crSizeNS;
    case dsSizeTL:
    case dsSizeBR: return crSizeNWSE;
    case dsSizeTR:
    case dsSizeBL: return crSizeNESW;
    default: return crDefault;
  }
}

void TRubberbandLayer::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // Other buttons start no drag, although the collection still directs the mouse to this layer
  // until release.
  if (Button != mbLeft) return;
  FDragState = GetDragState(X, Y);
  if (FDragState == dsNone) return;
  FIsDragging = true;
  // The start location and point stay fixed during the drag. Each move is measured from them
  // rather than from the previous move, so rounding errors do not add up and the grab offset is
  // kept.
  FOldLocation = Location();
  FDragStart = ControlToLocation(TFloatPoint(float(X), float(Y)));
  ApplyCursor(CursorOf(FDragState));
  (void)Shift;
}

TFloatRect TRubberbandLayer::DraggedLocation(TFloatPoint D, TShiftState Shift) const {
  const TFloatRect O = FOldLocation;
  TFloatRect N = O;
  switch (FDragState) {
    // A move keeps the size, so it skips the minimum and proportion steps below.
    case dsMove: N = TFloatRect(O.Left + D.X, O.Top + D.Y, O.Right + D.X, O.Bottom + D.Y); return N;
    case dsSizeL: N.Left += D.X; break;
    case dsSizeR: N.Right += D.X; break;
    case dsSizeT: N.Top += D.Y; break;
    case dsSizeB: N.Bottom += D.Y; break;
    case dsSizeTL: N.Left += D.X; N.Top += D.Y; break;
    case dsSizeTR: N.Right += D.X; N.Top += D.Y; break;
    case dsSizeBL: N.Left += D.X; N.Bottom += D.Y; break;
    case dsSizeBR: N.Right += D.X; N.Bottom += D.Y; break;
    default: return O;
  }
  // A side never passes the opposite one closer than the minimum size.
  const bool MovesLeft = FDragState == dsSizeL || FDragState == dsSizeTL || FDragState == dsSizeBL;
  const bool MovesTop = FDragState == dsSizeT || FDragState == dsSizeTL || FDragState == dsSizeTR;
  // The dragged side gives way and the opposite one stays: with Left 10, Right 50 and minimum 1,
  // dragging the left side by 60 gives 70, which is then set back to 49.
  if (N.Width() < FMinWidth) {
    if (MovesLeft) N.Left = N.Right - FMinWidth;
    else N.Right = N.Left + FMinWidth;
  }
  if (N.Height() < FMinHeight) {
    if (MovesTop) N.Top = N.Bottom - FMinHeight;
    else N.Bottom = N.Top + FMinHeight;
  }
  const bool Prop = FProportional || (Shift & ssShift);
  // An original side of 0 has no usable ratio and would lead to a division by zero, so such a band
  // is resized freely.
  if (Prop && O.Width() > 0 && O.Height() > 0) {
    const float Ratio = O.Width() / O.Height();
    switch (FDragState) {
      case dsSizeL:
      // The other dimension follows with the top edge fixed: 100 by 50 widened to 140 has ratio 2
      // and gets height 70.
      case dsSizeR: N.Bottom = N.Top + N.Width() / Ratio; break;
      case dsSizeT:
      case dsSizeB: N.Right = N.Left + N.Height() * Ratio; break;
      default: {
        // Corners: the side that changed more leads, the opposite corner stays.
        const float Sx = N.Width() / O.Width(), Sy = N.Height() / O.Height();
        // The larger factor wins: 100 by 50 dragged to 120 by 80 gives 1.2 and 1.6, so the result
        // is 160 by 80. When shrinking, that is the side that shrank less, so neither dimension
        // falls below the minimum applied above.
        const float S = std::max(Sx, Sy);
        const float W = O.Width() * S, H = O.Height() * S;
        if (MovesLeft) N.Left = N.Right - W;
        else N.Right = N.Left + W;
        if (MovesTop) N.Top = N.Bottom - H;
        else N.Bottom = N.Top + H;
      }
    }
  }
  return N;
}

void TRubberbandLayer::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (!FIsDragging) {
    // Without a drag, the cursor previews what a press at this point would grab.
    ApplyCursor(CursorOf(GetDragState(X, Y)));
    return;
  }
  const TFloatPoint P = ControlToLocation(TFloatPoint(float(X), float(Y)));
  TFloatRect N = DraggedLocation(TFloatPoint(P.X - FDragStart.X, P.Y - FDragStart.Y), Shift);
  if (OnResizing) OnResizing(this, FOldLocation, N, FDragState, Shift);
  // The handler may have ended the drag or freed the collection's hold on the band.
  if (!FIsDragging) return;
  // OnResizing runs before the location is applied and OnUserChange after it, when band and child
  // already have the new place.
  SetLocation(N);
  if (OnUserChange) OnUserChange(this);
}

// Only ends the drag; the location from the last move stays.
void TRubberbandLayer::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {
  FIsDragging = false;
  FDragState = dsNone;
}
