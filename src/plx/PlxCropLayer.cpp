/*
 * Shows and edits the crop rectangle of a page. MouseDown picks a handle and starts a drag,
 * MouseMove turns each pointer step into a new position through PlxDragHandle and PlxPlaceDragged,
 * and MouseUp ends the drag. Transparency and crop mode change through a setter that calls a DoSet
 * method, which records the old and new values; DoHistoryAction writes them back on undo and redo.
 * When the owner is not a TPlxPage, mPage and mView are both null, so code that uses the view
 * checks it first.
 */
#include "plx/PlxCropLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxGrid.h"
#include "plx/PlxPage.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"
#include "plx/PlxXml.h"

namespace {

const QString kCropHitAlpha = QStringLiteral("HitAlpha");
const QString kCropHitAlphaSize = QStringLiteral("HitAlphaSize");
const QString kCropProp = QStringLiteral("Prop");
const QString kCropTransparent = QStringLiteral("Transparent");
const QString kCropMode = QStringLiteral("CropMode");

// A screen coordinate rounded for a rectangle, held inside the 32-bit range.
int32_t CropRound(double Value) {
  if (!std::isfinite(Value)) return 0;
  // The clamp to 2^30 comes before the cast because converting a double outside the int32_t range
  // is undefined.
  return static_cast<int32_t>(std::clamp<double>(std::nearbyint(Value), -1073741824.0, 1073741824.0));
}

// The part [T0, T1] of the segment A + t u (0 <= t <= Length) that lies within Box, or false.
bool CropClipSegment(const TFloatPoint& A, double Ux, double Uy, double Length, const TRect& Box, double& T0,
                     double& T1) {
  T0 = 0;
  T1 = Length;
  // Liang-Barsky clipping against the box grown by 1 on every side, so that a line running along
  // the edge is kept. For the left side with A.X = -50, Ux = 1 and Box.Left = 0, p is -1 and q is
  // -49, so t is 49: the line enters at x = -1.
  const double p[4] = {-Ux, Ux, -Uy, Uy};
  const double q[4] = {A.X - (Box.Left - 1.0), (Box.Right + 1.0) - A.X, A.Y - (Box.Top - 1.0),
                       (Box.Bottom + 1.0) - A.Y};
  for (int i = 0; i < 4; ++i) {
    // The line runs parallel to this side: it is either wholly outside it or not limited by it,
    // and dividing by p would fail.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the line enters through this side, so it can only raise T0; a positive p
    // means it leaves, so it can only lower T1.
    if (p[i] < 0)
      T0 = std::max(T0, t);
    else
      T1 = std::min(T1, t);
  }
  return T0 <= T1;
}

}  // namespace

void PlxDrawDashedLine(TBitmap32& Target, const TFloatPoint& A, const TFloatPoint& B, double Dash, TColor32 Color) {
  const double dx = double{B.X} - A.X, dy = double{B.Y} - A.Y;
  const double length = std::hypot(dx, dy);
  if (!std::isfinite(length) || !std::isfinite(Dash) || Dash <= 0) return;
  // With a length of 35 and a Dash of 10, n is 3: pieces 0 and 2 are drawn (0 to 10 and 20 to 30),
  // and the closing line covers 30 to 35.
  const double n = std::trunc(length / Dash);
  if (n >= 1) {
    const double ux = dx / length, uy = dy / length;
    double t0 = 0, t1 = 0;
    if (CropClipSegment(A, ux, uy, n * Dash, Target.ClipRect(), t0, t1)) {
      // Only the pieces that reach into the clip; k keeps its parity, so the pattern stays in place.
      const double first = std::max(0.0, std::floor(t0 / Dash));
      const double last = std::min(n - 1, std::ceil(t1 / Dash));
      for (double k = first; k <= last; ++k) {
        if (std::fmod(k, 2) != 0) continue;
        const double a = k * Dash, b = (k + 1) * Dash;
        Target.LineFS(static_cast<float>(A.X + a * ux), static_cast<float>(A.Y + a * uy),
                      static_cast<float>(A.X + b * ux), static_cast<float>(A.Y + b * uy), Color);
      }
    }
  }
  const double end = n * Dash;
  // When A and B coincide the length is 0, and the test avoids 0 / 0; the closing line then runs
  // from A to B on the same point.
  const double ex = length > 0 ? A.X + end * dx / length : A.X;
  const double ey = length > 0 ? A.Y + end * dy / length : A.Y;
  Target.LineFS(static_cast<float>(ex), static_cast<float>(ey), B.X, B.Y, Color);
}

void TPlxCropLayer::Construct() {
  TPlxGraphic3::Construct();
  mPage = dynamic_cast<TPlxPage*>(Owner());
  mView = mPage ? mPage->View() : nullptr;
  mBuffer = std::make_unique<TBitmap32>();
  mTempBuffer = std::make_unique<TBitmap32>();
  mTransparent = 0;
  // Sets mFilters and mEffects, which belong to this layer and are freed in Destruct.
  PlxCreateLayerLists(this, mFilters, mEffects);
  mHitAlpha = true;
  mHitAlphaSize = 5;
  mDrag = false;
  mDragMode = cdm_Transform;
  mCropMode = false;
  mStrokeColor = 0xFF007F00u;
  mProp = false;
}

void TPlxCropLayer::Destruct() {
  if (mEffects) mEffects->Free();
  mEffects = nullptr;
  if (mFilters) mFilters->Free();
  mFilters = nullptr;
  mTempBuffer.reset();
  mBuffer.reset();
  TPlxGraphic3::Destruct();
}

void TPlxCropLayer::Detach() {
  TPlxGraphic3::Detach();
  if (mView) mView->DeSelectLayer(this, true);
}

void TPlxCropLayer::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic3::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxCropLayer*>(From);
  if (!from) return;
  // Both lists are assigned before the TargetAccepts check, so they receive Target even when it
  // rules out this class's own fields.
  mFilters->Assign(from->mFilters, Target);
  mEffects->Assign(from->mEffects, Target);
  if (!TargetAccepts<TPlxCropLayer>(Target)) return;
  mTransparent = from->mTransparent;
  mHitAlpha = from->mHitAlpha;
  mHitAlphaSize = from->mHitAlphaSize;
  mCropMode = from->mCropMode;
}

void TPlxCropLayer::SetTransparent(float Value) {
  // NaN compares unequal to everything, so it would pass the change test below; it is refused
  // here. Other values are clamped, so 1.7 becomes 1.
  if (std::isnan(Value)) return;
  const float value = PlxClampFloat(0, Value, 1);
  if (value != mTransparent) DoSetTransparent(value, mTransparent);
}

void TPlxCropLayer::DoSetTransparent(float Value, float Old) {
  Bracketed(0, [&] {
    RecordChange(kCropTransparent, TPlxVariant(double{Value}), TPlxVariant(double{Old}));
    mTransparent = Value;
  });
}

void TPlxCropLayer::SetCropMode(bool Value) {
  if (Value != mCropMode) DoSetCropMode(Value, mCropMode);
}

void TPlxCropLayer::DoSetCropMode(bool Value, bool Old) {
  Bracketed(0, [&] {
    RecordChange(kCropMode, TPlxVariant(Value), TPlxVariant(Old));
    mCropMode = Value;
  });
}

void TPlxCropLayer::SetProp(bool Value) {
  if (Value != mProp) Bracketed(0, [&] { mProp = Value; });
}

void TPlxCropLayer::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // The fields are written directly, not through their setters, because a setter would record a
    // new change in the middle of an undo. That also skips the setter's range, hence the clamp
    // here.
    if (Note->GetValue(this, kCropTransparent, Action, value))
      mTransparent = PlxClampFloat(0, static_cast<float>(PlxVariantToFloat(value)), 1);
    // The crop mode is recorded by its setter, so undo and redo take it back as well.
    if (Note->GetValue(this, kCropMode, Action, value)) mCropMode = PlxVariantToBool(value);
  }
  TPlxGraphic3::DoHistoryAction(Action, Note);
}

void TPlxCropLayer::DoSetVisible(bool Value, bool Old) {
  // The layer leaves the selection before the base hides it.
  if (!Value && mView) mView->DeSelectLayer(this, true);
  TPlxGraphic3::DoSetVisible(Value, Old);
}

void TPlxCropLayer::GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const {
  TPlxGraphic3::GetViewport(Shift, Scale);
  // SetViewport makes the same call with -1 and before the base call, undoing these steps in
  // reverse order. The two must stay each other's inverse.
  PlxPageViewport(mPage, Shift, Scale, 1);
}

void TPlxCropLayer::SetViewport(const TFloatPoint& Shift, const TFloatPoint& Scale) {
  TFloatPoint shift = Shift;
  PlxPageViewport(mPage, shift, Scale, -1);
  TPlxGraphic3::SetViewport(shift, Scale);
}

void TPlxCropLayer::DefaultLocation(float W, float H) {
  if (mPage) SetPosition(PlxPageCentred(mPage, W, H));
}

TCursor TPlxCropLayer::HitTest(const TFloatPoint& Point, TPlxHitTestFlag /*Flag*/) {
  if (!Enable() || !mView) return crNone;
  const TFloatPoint p = ScreenToView(Point);
  const TFloatRect r = Position();
  // The right and bottom edges are outside. Only the body is tested here and answers with the
  // cursor of corner 0; the handles are tested in MouseDown.
  if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) {
    if (TPlxViewCorner* body = mView->GetCorner(0)) return body->Cursor;
  }
  return crNone;
}

void TPlxCropLayer::MouseClick(TMouseButton /*Button*/, TShiftState Shift, const TFloatPoint& Point) {
  if (mView && HitTest(Point, TPlxHitTestFlag(htf_Bitmap) | htf_Corner) != crNone)
    mView->SelectLayer(this, Shift.testFlag(ssShift));
}

void TPlxCropLayer::MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, const TFloatPoint& Point) {
  mDrag = true;
  mDragMouse = ScreenToView(Point);
  // mDragCorner is the position index plus 1. It stays 5 when no handle is hit, the same number
  // that position 4, the centre, would give.
  mDragCorner = 5;
  SetForce(true);
  // The drag works on this copy from one move to the next instead of rereading Position().
  mTempPosition = Position();
  mProps = PositionProp();
  if (!mView) return;
  // The first handle that matches wins, so where handles overlap the lower index is taken.
  for (int32_t i = 0; i < 10; ++i) {
    TPlxViewCorner* corner = mView->GetCorner(i + 1);
    if (corner && corner->HitTest(mDragMouse, GetCornerPosition(i)) != crNone) {
      mDragCorner = i + 1;
      break;
    }
  }
}

void TPlxCropLayer::MouseMove(TShiftState Shift, const TFloatPoint& Point) {
  const TFloatPoint p = ScreenToView(Point);
  if (!mDrag || mDragMode != cdm_Transform) return;
  const bool ctrl = Shift.testFlag(ssCtrl);
  // Holding Ctrl inverts the proportional setting. Only a change of the key flips it: with mProp
  // false, pressing Ctrl makes it true, further moves leave it alone, and releasing Ctrl makes it
  // false again.
  if (mPropSwap != ctrl) {
    SetProp(!mProp);
    mPropSwap = ctrl;
  }
  // Previous minus current: moving the pointer from x = 100 to 110 gives d.X = -10.
  const TFloatPoint d(mDragMouse.X - p.X, mDragMouse.Y - p.Y);
  // The rotation handle is inert: the frame is never turned.
  if ((d.X != 0 || d.Y != 0) && mDragCorner >= 1 && mDragCorner <= 9) {
    int32_t anchor = -1;
    mTempPosition = PlxDragHandle(mTempPosition, d, Angle(), mProps, mProp, mDragCorner, Margin(), Border(), anchor);
    Bracketed(0, [&] {
      PlxPlaceDragged(*this, mTempPosition, mDragCorner, anchor, mPage ? mPage->GridRect() : nullptr, mProp);
    });
  }
  // mTempPosition already contains this step, so the next delta must start from here or the
  // movement would be counted twice.
  mDragMouse = p;
}

void TPlxCropLayer::MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, const TFloatPoint& /*Point*/) {
  if (!mDrag) return;
  Bracketed(2, [&] {
    // Ends the force state that MouseDown switched on.
    SetForce(false);
    mDrag = false;
  });
}

void TPlxCropLayer::Paint(TBitmap32* Target, TPlxPaintFlag Flag) {
  if (!Target) return;
  PlxCopyResampler(mBuffer.get(), Target);
  const bool print = Flag.testFlag(pf_Print);
  if (print) mTempBuffer->Assign(*mBuffer);
  // The frame's own buffer stays empty, so drawing it (pf_Bitmap, pf_Print) leaves nothing.
  if (print) {
    mBuffer->Assign(*mTempBuffer);
    mTempBuffer->SetSize(0, 0);
  }
  if (!mCropMode) return;
  // Positions 0 to 8 run row by row over a 3 x 3 grid, so 0, 2, 8 and 6 are the corners.
  const TFloatPoint lt = ViewToScreen(GetCornerPosition(0), false);
  const TFloatPoint rt = ViewToScreen(GetCornerPosition(2), false);
  const TFloatPoint rb = ViewToScreen(GetCornerPosition(8), false);
  const TFloatPoint lb = ViewToScreen(GetCornerPosition(6), false);
  const int32_t w = Target->Width(), h = Target->Height();
  const TColor32 shade = 0x77000000u;
  // Full-width bands above and below, then side pieces only between them, so no pixel is darkened
  // twice. For a frame from (100, 50) to (300, 200) on a 400 x 250 target the bands cover y 0 to
  // 50 and 200 to 250, and the sides x 0 to 100 and 300 to 400.
  Target->FillRectTS(0, 0, w, CropRound(lt.Y), shade);
  Target->FillRectTS(0, CropRound(lb.Y), w, h, shade);
  Target->FillRectTS(0, CropRound(lt.Y), CropRound(lt.X), CropRound(rb.Y), shade);
  Target->FillRectTS(CropRound(rt.X), CropRound(rt.Y), w, CropRound(rb.Y), shade);
  const float design = GetDesign();
  // A design factor of 2 gives dashes of 5; a factor of 0 would divide by zero, so it falls back
  // to 10.
  const double dash = design == 0 ? 10.0 : 10.0 / design;
  PlxDrawDashedLine(*Target, lt, rt, dash, mStrokeColor);
  PlxDrawDashedLine(*Target, rt, rb, dash, mStrokeColor);
  PlxDrawDashedLine(*Target, rb, lb, dash, mStrokeColor);
  PlxDrawDashedLine(*Target, lt, lb, dash, mStrokeColor);
  if (!mView || !mView->CornerCrop()) return;
  for (int32_t i = 0; i < 10; ++i)
    if (i != 4 && i != 9) mView->CornerCrop()->Paint(Target, ViewToScreen(GetCornerPosition(i), false), Angle());
}

void TPlxCropLayer::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic3::LoadNoteProp(Note, Pack);
  // Each default here equals the one SaveNoteProp passes for the same name; change them together.
  mHitAlpha = Note.GetProperty(kCropHitAlpha, true);
  mHitAlphaSize = Note.GetProperty(kCropHitAlphaSize, int32_t{5});
  mProp = Note.GetProperty(kCropProp, false);
  const float transparent = Note.GetProperty(kCropTransparent, 0.0f);
  // The field is set without SetTransparent, so NaN and values outside 0 to 1 from a document are
  // handled here.
  mTransparent = std::isnan(transparent) ? 0 : PlxClampFloat(0, transparent, 1);
  mCropMode = Note.GetProperty(kCropMode, false);
  PlxLoadLayerLists(Note, Pack, mFilters, mEffects);
}

void TPlxCropLayer::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic3::SaveNoteProp(Note, Pack);
  Note.SetProperty(kCropHitAlpha, mHitAlpha, true);
  Note.SetProperty(kCropHitAlphaSize, mHitAlphaSize, int32_t{5});
  Note.SetProperty(kCropProp, mProp, false);
  Note.SetProperty(kCropTransparent, mTransparent, 0.0f);
  Note.SetProperty(kCropMode, mCropMode, false);
  PlxSaveLayerLists(Note, Pack, mFilters, mEffects);
}
