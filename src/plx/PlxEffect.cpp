/*
 * Implements the effects drawn with a layer: shadow, glow, contour, frame, reflection and edge
 * bleed. A setter limits its value, skips an unchanged one and passes the rest to a DoSet method
 * that records the change. Apply draws into the buffer and may enlarge Rect to the area the effect
 * now covers, while CalcBorder works out that growth without drawing. Persent decides whether
 * lengths are fractions or absolute distances. Loading and undo write fields without the setters'
 * limits, so the geometry passes stored lengths through Held or HeldBlur before using most of
 * them.
 */
#include "plx/PlxEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImageBridge.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace plx_fx {

const QString kPersent = QStringLiteral("Persent");
const QString kMode = QStringLiteral("Mode");
const QString kColor = QStringLiteral("Color");
const QString kSmooth = QStringLiteral("Smooth");
const QString kOffset = QStringLiteral("Offset");
const QString kTransparent = QStringLiteral("Transparent");
const QString kAngle = QStringLiteral("Angle");
const QString kSize = QStringLiteral("Size");
const QString kArtRect = QStringLiteral("ArtRect");
const QString kSegmentWidth = QStringLiteral("SegmentWidth");
const QString kDepth = QStringLiteral("Depth");

// The limit setters put on absolute lengths, in the caller's units before DesignToOrig.
constexpr float kMaxLength = 10000;
// The reach of any length the geometry works with: far beyond every bitmap, and small enough that
// sums, squares and roundings of a few of them stay finite and within 64 bits.
constexpr double kHeldLength = 1e6;
// The reflection fades out over two thirds of its depth, from full opacity.
constexpr float kReflectFade = 1.5f;
constexpr float kReflectStart = 0;

// The Single defaults of the shadow's direction: Size = Sqrt(8), Angle = ArcSin(2 / Size).
const float kShadowSize = static_cast<float>(std::sqrt(8.0));
// These describe the same shift as kShadowOffset: (2, 2) has length 2.83, and asin(2 / 2.83) is
// 0.785 radians, or 45 degrees. Changing one of the three constants means changing the others.
const float kShadowAngle = static_cast<float>(std::asin(2.0 / static_cast<double>(kShadowSize)));
constexpr TFloatPoint kShadowOffset{2, 2};
constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor32 kWhite = 0xFFFFFFFFu;
// What a contour gets when its document gives no size. It differs from the 2 on each side that
// Construct gives a new contour, so loading and saving must both use this one.
constexpr TFloatRect kStoredContourSize{10, 10, 10, 10};

// A stored length as the geometry uses it: within +-1e6, and 0 when it is not a number.
double Held(float Value) {
  // std::clamp passes NaN through, so it has to be caught first.
  if (std::isnan(Value)) return 0;
  return std::clamp(static_cast<double>(Value), -kHeldLength, kHeldLength);
}

// The largest blur radius in pixels a shadow or glow draws with. The buffer the blur works in grows
// by 1.5 x the radius on every side, so a stored radius of thousands of pixels would make one redraw
// take a minute; at this radius a layer's shadow is already spread out almost to nothing.
constexpr double kMaxBlurPixels = 300;

// The blur radius a shadow or glow of the stored Smooth draws with: 0 when it is not a number or
// below 0, at most the whole shorter side (Persent: a fraction of it) or kMaxBlurPixels pixels.
double HeldBlur(float Smooth, bool Persent) {
  // Written as a negated test so that NaN, which fails every comparison, also gives 0; Smooth <= 0
  // would let it through.
  if (!(Smooth > 0)) return 0;
  return std::min(static_cast<double>(Smooth), Persent ? 1.0 : kMaxBlurPixels);
}

// The reach of a blur of the stored radius Smooth: Round(radius) x 1.5.
double BlurReach(float Smooth, bool Persent) { return static_cast<double>(Round(HeldBlur(Smooth, Persent))) * 1.5; }

// Moves each side outward by its own amount: (0, 0, 100, 50) grown by 1, 2, 3 and 4 becomes (-1,
// -2, 103, 54). A negative amount pulls the side in.
TFloatRect Grown(const TFloatRect& R, double Left, double Top, double Right, double Bottom) {
  return TFloatRect(static_cast<float>(R.Left - Left), static_cast<float>(R.Top - Top),
                    static_cast<float>(R.Right + Right), static_cast<float>(R.Bottom + Bottom));
}

TFloatRect GrownEvenly(const TFloatRect& R, double By) { return Grown(R, By, By, By, By); }

// Apply methods check this before rounding, because RoundHeld can limit an infinity but not a NaN.
bool FiniteRect(const TFloatRect& R) {
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom);
}

// Value must not be NaN: the clamp would pass it on to Round. Callers rule it out with Held or
// FiniteRect.
int32_t RoundHeld(double Value) {
  return static_cast<int32_t>(Round(std::clamp(Value, -kHeldLength, kHeldLength)));
}

// Rect rounded to the nearest integers, each coordinate held first.
TRect RoundedRect(const TFloatRect& R) {
  return TRect(RoundHeld(R.Left), RoundHeld(R.Top), RoundHeld(R.Right), RoundHeld(R.Bottom));
}

TPlxVariant FloatNote(float Value) { return TPlxVariant(double{Value}); }
// The colour is noted as a signed 32-bit number, so opaque black 0xFF000000 becomes -16777216. The
// cast in RestoreColor brings back the same bits.
TPlxVariant ColorNote(TColor32 Value) { return TPlxVariant(int64_t{static_cast<int32_t>(Value)}); }

// Compares bits, not values: a NaN side equals the same NaN, so setting it again is no change,
// while 0 and -0 count as different.
bool SameRect(const TFloatRect& A, const TFloatRect& B) { return std::memcmp(&A, &B, sizeof(TFloatRect)) == 0; }

void RestoreFloat(TPlxHistoryNote* Note, const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action,
                  float& Field) {
  TPlxVariant value;
  // Field keeps its value when GetValue returns false. It is written directly, so that undo and
  // redo do not record a change of their own.
  if (Note->GetValue(Obj, Name, Action, value)) Field = static_cast<float>(PlxVariantToFloat(value));
}

void RestoreColor(TPlxHistoryNote* Note, const TPlxObject* Obj, TPlxHistoryAction Action, TColor32& Field) {
  TPlxVariant value;
  if (Note->GetValue(Obj, kColor, Action, value)) Field = static_cast<TColor32>(PlxVariantToInt(value));
}

}  // namespace plx_fx


// --- TPlxEffect -----------------------------------------------------------------------------------

void TPlxEffect::Construct() {
  TPlxGraphic::Construct();
  mPersent = false;
  // A new effect starts switched off; TPlxEffectBleed switches itself on after this.
  SetEnable(false);
}

void TPlxEffect::SetPersent(bool Value) {
  if (Value != mPersent) DoSetPersent(Value, mPersent);
}

// Stored lengths are not converted. A shadow's Smooth of 2 stays 2 and is then read as a fraction,
// which HeldBlur holds at 1.
void TPlxEffect::DoSetPersent(bool New, bool /*Old*/) {
  Bracketed(2, [&] { mPersent = New; });
}

TFloatRect TPlxEffect::CalcBorder(TPlxObject* /*Target*/, const TFloatRect& Border) { return Border; }

// The base effect draws nothing and leaves Rect as it is; a subclass that overrides only
// CalcBorder still gets its growth applied here.
void TPlxEffect::Apply(TPlxObject* Target, TBitmap32& /*Buffer*/, TFloatRect& Rect) {
  Rect = CalcBorder(Target, Rect);
}

// Turns a length given to a setter into the stored one. Min is a fraction that also scales the
// absolute limit: with Min = -1 the range is -1 to 1 for Persent and -10000 to 10000 otherwise.
// The clamp comes before DesignToOrig, so an absolute 20000 is cut to 10000 and only then
// converted.
float TPlxEffect::LengthToStore(float Value, float Min) const {
  if (mPersent) return PlxClampFloat(Min, Value, 1);
  return DesignToOrig(PlxClampFloat(Min * plx_fx::kMaxLength, Value, plx_fx::kMaxLength));
}

TFloatPoint TPlxEffect::LengthToStore(const TFloatPoint& Value, float Min) const {
  return TFloatPoint(LengthToStore(Value.X, Min), LengthToStore(Value.Y, Min));
}

TFloatRect TPlxEffect::LengthToStore(const TFloatRect& Value) const {
  return TFloatRect(LengthToStore(Value.Left), LengthToStore(Value.Top), LengthToStore(Value.Right),
                    LengthToStore(Value.Bottom));
}

// The shared path of the float setters: the field gets the float itself, while the history gets
// both values widened to double.
void TPlxEffect::ChangeFloat(const QString& Name, float& Field, float New, float Old) {
  ChangeValue(Name, Field, New, plx_fx::FloatNote(New), plx_fx::FloatNote(Old));
}

void TPlxEffect::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxEffect*>(From);
  if (!from || !TargetAccepts<TPlxEffect>(Target)) return;
  mPersent = from->mPersent;
}

void TPlxEffect::AfterUpdate() {
  // The owner's update level is raised before the base finishes this object's own update.
  RaiseOwnerUpdateLevel();
  TPlxGraphic::AfterUpdate();
}

void TPlxEffect::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::LoadNoteProp(Note, Pack);
  mPersent = Note.GetProperty(plx_fx::kPersent, false);
}

void TPlxEffect::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  Note.SetProperty(plx_fx::kPersent, mPersent, false);
}

// --- TPlxEffectShadow -----------------------------------------------------------------------------

void TPlxEffectShadow::Construct() {
  TPlxEffect::Construct();
  mMode = esm_Soft;
  mColor = plx_fx::kBlack;
  mSmooth = 0.5f;
  mOffset = plx_fx::kShadowOffset;
  mTransparent = 0;
  // Offset, angle and size hold the same shift in two forms, so they must start out in agreement.
  mAngle = plx_fx::kShadowAngle;
  mSize = plx_fx::kShadowSize;
}

void TPlxEffectShadow::SetMode(TPlxEffectShadowMode Value) {
  if (Value != mMode) DoSetMode(Value, mMode);
}

void TPlxEffectShadow::SetColor(TColor32 Value) {
  if (Value != mColor) DoSetColor(Value, mColor);
}

void TPlxEffectShadow::SetSmooth(float Value) {
  const float smooth = LengthToStore(Value);
  if (smooth != mSmooth) DoSetSmooth(smooth, mSmooth);
}

// Caps a relative blur at Max without recording a change. With a Max of 0.2, a stored 0.5 becomes
// 0.2, and a negative value or NaN becomes 0. An absolute radius is left alone.
void TPlxEffectShadow::HoldRelativeSmooth(float Max) {
  if (!Persent()) return;
  mSmooth = mSmooth > 0 ? std::min(mSmooth, Max) : 0;
}

void TPlxEffectShadow::SetOffset(const TFloatPoint& Value) {
  // Min is -1 because a shadow may fall to the left or upward, unlike the blur radius, which
  // cannot be drawn below 0.
  const TFloatPoint offset = LengthToStore(Value, -1);
  if (offset.X != mOffset.X || offset.Y != mOffset.Y) DoSetOffset(offset, mOffset);
}

void TPlxEffectShadow::SetTransparent(float Value) {
  const float transparent = PlxClampFloat(0, Value, 1);
  if (transparent != mTransparent) DoSetTransparent(transparent, mTransparent);
}

// The angle is in radians and has no range, since it is used only through its sine and cosine.
void TPlxEffectShadow::SetAngle(float Value) {
  if (Value != mAngle) DoSetAngle(Value, mAngle);
}

void TPlxEffectShadow::SetSize(float Value) {
  const float size = LengthToStore(Value);
  if (size != mSize) DoSetSize(size, mSize);
}

void TPlxEffectShadow::DoSetMode(TPlxEffectShadowMode New, TPlxEffectShadowMode Old) {
  ChangeValue(plx_fx::kMode, mMode, New, TPlxVariant(int64_t{New}), TPlxVariant(int64_t{Old}));
}

void TPlxEffectShadow::DoSetColor(TColor32 New, TColor32 Old) {
  ChangeValue(plx_fx::kColor, mColor, New, plx_fx::ColorNote(New), plx_fx::ColorNote(Old));
}

void TPlxEffectShadow::DoSetSmooth(float New, float Old) { ChangeFloat(plx_fx::kSmooth, mSmooth, New, Old); }

// SetOffset passes mOffset itself as Old, by reference, so Old holds the former value only until
// the field is written.
void TPlxEffectShadow::DoSetOffset(const TFloatPoint& New, const TFloatPoint& Old) {
  ChangeValue(plx_fx::kOffset, mOffset, New, Old);
}

void TPlxEffectShadow::DoSetAngle(float New, float Old) { ChangeDirection(plx_fx::kAngle, mAngle, New, Old); }

void TPlxEffectShadow::DoSetSize(float New, float Old) { ChangeDirection(plx_fx::kSize, mSize, New, Old); }

void TPlxEffectShadow::DoSetTransparent(float New, float Old) {
  ChangeFloat(plx_fx::kTransparent, mTransparent, New, Old);
}

// Changes mAngle or mSize, whichever Field refers to, and derives the offset from both. The offset
// is what Grow and Apply use, so the angle and size act only through it. Angle 0 points straight
// down: a size of 4 gives the offset (0, 4), and a quarter turn gives (4, 0).
void TPlxEffectShadow::ChangeDirection(const QString& Name, float& Field, float New, float Old) {
  Bracketed(2, [&] {
    // Must come before the reads below, because Field is one of the two members they use. Old is a
    // copy and keeps the former value.
    Field = New;
    const double size = mSize, angle = mAngle;
    const TFloatPoint offset(static_cast<float>(size * std::sin(angle)), static_cast<float>(size * std::cos(angle)));
    // The direction and the offset it gives go into one note, so that undo restores both.
    const bool open = History && History->BeginChange(this);
    RecordChange(Name, plx_fx::FloatNote(New), plx_fx::FloatNote(Old));
    RecordChange(plx_fx::kOffset, offset, mOffset);
    // Closes only a change that this call opened. Without a history, or when BeginChange returned
    // false, there is nothing to end here.
    if (open) History->EndChange();
    // Written last, because the note above takes the old offset from mOffset.
    mOffset = offset;
  });
}

// Grows all four sides equally, whichever way the shadow falls. Location is the rectangle that
// relative offsets are fractions of; when it is null, the border already grown by the blur stands
// in for it.
TFloatRect TPlxEffectShadow::Grow(const TFloatRect& Border, const TFloatRect* Location) const {
  // An inner shadow takes no room outside the border.
  if (mMode == esm_Inner) return Border;
  const TFloatRect r = plx_fx::GrownEvenly(Border, plx_fx::BlurReach(mSmooth, Persent()));
  const double x = plx_fx::Held(mOffset.X), y = plx_fx::Held(mOffset.Y);
  double reach;
  if (!Persent()) {
    // With an offset of (2, 2) the distance is 2.83 and the reach 4.24. A Smooth of 2 has already
    // added Round(2) x 1.5 = 3, so each side moves out by 7.24 in all.
    reach = 1.5 * std::sqrt(x * x + y * y);
  } else {
    const TFloatRect& on = Location ? *Location : r;
    const double w = plx_fx::Held(on.Right) - plx_fx::Held(on.Left), h = plx_fx::Held(on.Bottom) - plx_fx::Held(on.Top);
    // An offset of (0.1, 0.1) on a 200 x 100 rectangle is a shift of 20 and 10 pixels, which gives
    // a reach of 22.4. Here the distance is taken without the factor 1.5.
    reach = std::sqrt((x * w) * (x * w) + (y * h) * (y * h));
  }
  return plx_fx::GrownEvenly(r, reach);
}

TFloatRect TPlxEffectShadow::CalcBorder(TPlxObject* /*Target*/, const TFloatRect& Border) {
  return Grow(Border, nullptr);
}

TFloatRect TPlxEffectShadow::CalcShadow(const TFloatRect& Location, const TFloatRect& Border) {
  return Grow(Border, &Location);
}

void TPlxEffectShadow::Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) {
  try {
    // Both the offset and the blur are limited before drawing, because a loaded or restored value
    // has not been through the setters.
    const TFloatPoint offset(static_cast<float>(plx_fx::Held(mOffset.X)), static_cast<float>(plx_fx::Held(mOffset.Y)));
    const float smooth = static_cast<float>(plx_fx::HeldBlur(mSmooth, Persent()));
    if (mMode == esm_Soft)
      SoftShadowBitmap32(Buffer, mColor, smooth, offset, mTransparent, Persent());
    else
      InnerShadowBitmap32(Buffer, mColor, smooth, offset, Persent());
    // Rect grows only after the drawing, and only for absolute lengths. For an inner shadow
    // CalcBorder returns it unchanged.
    if (!Persent()) Rect = CalcBorder(Target, Rect);
  } catch (...) {
    // The buffer stays as the shadow left it and the rectangle ungrown.
  }
}

void TPlxEffectShadow::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxEffect::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxEffectShadow*>(From);
  if (!from || !TargetAccepts<TPlxEffectShadow>(Target)) return;
  mMode = from->mMode;
  mColor = from->mColor;
  mSmooth = from->mSmooth;
  mOffset = from->mOffset;
  mTransparent = from->mTransparent;
  // Angle and size are copied along with the offset, so the three still agree in the copy.
  mAngle = from->mAngle;
  mSize = from->mSize;
}

void TPlxEffectShadow::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // Any number other than esm_Inner is taken as the soft shadow, as in LoadNoteProp.
    if (Note->GetValue(this, plx_fx::kMode, Action, value))
      mMode = PlxVariantToInt(value) == esm_Inner ? esm_Inner : esm_Soft;
    plx_fx::RestoreColor(Note, this, Action, mColor);
    plx_fx::RestoreFloat(Note, this, plx_fx::kSmooth, Action, mSmooth);
    // The offset is restored from the note and not worked out again from the angle and size;
    // ChangeDirection puts it in the same note as either of them.
    Note->GetValue(this, plx_fx::kOffset, Action, mOffset);
    plx_fx::RestoreFloat(Note, this, plx_fx::kTransparent, Action, mTransparent);
    plx_fx::RestoreFloat(Note, this, plx_fx::kAngle, Action, mAngle);
    plx_fx::RestoreFloat(Note, this, plx_fx::kSize, Action, mSize);
  }
  TPlxEffect::DoHistoryAction(Action, Note);
}

void TPlxEffectShadow::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::LoadNoteProp(Note, Pack);
  // A mode outside the enumeration reads as the soft shadow.
  mMode = Note.GetProperty(plx_fx::kMode, int32_t{0}) == esm_Inner ? esm_Inner : esm_Soft;
  mColor = Note.GetProperty(plx_fx::kColor, plx_fx::kBlack);
  // Lengths are taken as the document gives them; Held and HeldBlur limit them when they are used.
  mSmooth = Note.GetProperty(plx_fx::kSmooth, 0.5f);
  // Offset, size and angle are read independently, and the shadow falls where the offset says even
  // if the other two disagree with it.
  mOffset = Note.GetProperty(plx_fx::kOffset, plx_fx::kShadowOffset);
  mSize = Note.GetProperty(plx_fx::kSize, plx_fx::kShadowSize);
  mAngle = Note.GetProperty(plx_fx::kAngle, plx_fx::kShadowAngle);
  mTransparent = Note.GetProperty(plx_fx::kTransparent, 0.0f);
}

void TPlxEffectShadow::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::SaveNoteProp(Note, Pack);
  // The defaults in this method repeat those of LoadNoteProp and must change with them.
  Note.SetProperty(plx_fx::kMode, int32_t{mMode}, int32_t{0});
  Note.SetProperty(plx_fx::kColor, mColor, plx_fx::kBlack);
  Note.SetProperty(plx_fx::kSmooth, mSmooth, 0.5f);
  Note.SetProperty(plx_fx::kOffset, mOffset, plx_fx::kShadowOffset);
  Note.SetProperty(plx_fx::kSize, mSize, plx_fx::kShadowSize);
  Note.SetProperty(plx_fx::kAngle, mAngle, plx_fx::kShadowAngle);
  Note.SetProperty(plx_fx::kTransparent, mTransparent, 0.0f);
}

// --- TPlxEffectGlow -------------------------------------------------------------------------------

void TPlxEffectGlow::Construct() {
  TPlxEffect::Construct();
  mColor = 0xFFFFFF00u;
  mSmooth = 2;
  mTransparent = 0;
}

void TPlxEffectGlow::SetColor(TColor32 Value) {
  if (Value != mColor) DoSetColor(Value, mColor);
}

void TPlxEffectGlow::SetSmooth(float Value) {
  const float smooth = LengthToStore(Value);
  if (smooth != mSmooth) DoSetSmooth(smooth, mSmooth);
}

void TPlxEffectGlow::SetTransparent(float Value) {
  const float transparent = PlxClampFloat(0, Value, 1);
  if (transparent != mTransparent) DoSetTransparent(transparent, mTransparent);
}

void TPlxEffectGlow::DoSetColor(TColor32 New, TColor32 Old) {
  ChangeValue(plx_fx::kColor, mColor, New, plx_fx::ColorNote(New), plx_fx::ColorNote(Old));
}

void TPlxEffectGlow::DoSetSmooth(float New, float Old) { ChangeFloat(plx_fx::kSmooth, mSmooth, New, Old); }

void TPlxEffectGlow::DoSetTransparent(float New, float Old) {
  ChangeFloat(plx_fx::kTransparent, mTransparent, New, Old);
}

// A glow has no offset, so only the blur counts: a Smooth of 2 adds 3 on each side. With Persent
// the radius is at most 1, so the growth is at most 1.5.
TFloatRect TPlxEffectGlow::CalcBorder(TPlxObject* /*Target*/, const TFloatRect& Border) {
  return plx_fx::GrownEvenly(Border, plx_fx::BlurReach(mSmooth, Persent()));
}

void TPlxEffectGlow::Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) {
  // An exception from the drawing ends here, so one failed effect does not stop the caller. Rect
  // then keeps its former size.
  try {
    const float smooth = static_cast<float>(plx_fx::HeldBlur(mSmooth, Persent()));
    // The glow is a soft shadow in its own colour with no shift, so it spreads evenly around the
    // content.
    SoftShadowBitmap32(Buffer, mColor, smooth, TFloatPoint(0, 0), mTransparent, Persent());
    if (!Persent()) Rect = CalcBorder(Target, Rect);
  } catch (...) {
  }
}

void TPlxEffectGlow::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxEffect::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxEffectGlow*>(From);
  if (!from || !TargetAccepts<TPlxEffectGlow>(Target)) return;
  mColor = from->mColor;
  mSmooth = from->mSmooth;
  mTransparent = from->mTransparent;
}

void TPlxEffectGlow::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    plx_fx::RestoreColor(Note, this, Action, mColor);
    plx_fx::RestoreFloat(Note, this, plx_fx::kSmooth, Action, mSmooth);
    plx_fx::RestoreFloat(Note, this, plx_fx::kTransparent, Action, mTransparent);
  }
  TPlxEffect::DoHistoryAction(Action, Note);
}

void TPlxEffectGlow::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::LoadNoteProp(Note, Pack);
  // The document's colour default is black, unlike a new glow's yellow.
  mColor = Note.GetProperty(plx_fx::kColor, plx_fx::kBlack);
  mSmooth = Note.GetProperty(plx_fx::kSmooth, 2.0f);
  mTransparent = Note.GetProperty(plx_fx::kTransparent, 0.0f);
}

void TPlxEffectGlow::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::SaveNoteProp(Note, Pack);
  // This default is the black that LoadNoteProp assumes, not the yellow that Construct sets.
  Note.SetProperty(plx_fx::kColor, mColor, plx_fx::kBlack);
  Note.SetProperty(plx_fx::kSmooth, mSmooth, 2.0f);
  Note.SetProperty(plx_fx::kTransparent, mTransparent, 0.0f);
}

// --- TPlxEffectConture ----------------------------------------------------------------------------

void TPlxEffectConture::Construct() {
  TPlxEffect::Construct();
  mColor = plx_fx::kWhite;
  mSize = TFloatRect(2, 2, 2, 2);
}

void TPlxEffectConture::SetColor(TColor32 Value) {
  if (Value != mColor) DoSetColor(Value, mColor);
}

void TPlxEffectConture::SetSize(const TFloatRect& Value) {
  // Each side is limited and converted on its own, so the four widths may differ.
  const TFloatRect size = LengthToStore(Value);
  if (!plx_fx::SameRect(size, mSize)) DoSetSize(size, mSize);
}

void TPlxEffectConture::DoSetColor(TColor32 New, TColor32 Old) {
  ChangeValue(plx_fx::kColor, mColor, New, plx_fx::ColorNote(New), plx_fx::ColorNote(Old));
}

void TPlxEffectConture::DoSetSize(const TFloatRect& New, const TFloatRect& Old) {
  ChangeValue(plx_fx::kSize, mSize, New, Old);
}

// Each side moves out by its own width, so widths of (2, 2, 2, 2) turn (0, 0, 100, 50) into (-2,
// -2, 102, 52).
TFloatRect TPlxEffectConture::CalcBorder(TPlxObject* /*Target*/, const TFloatRect& Border) {
  using plx_fx::Held;
  return plx_fx::Grown(Border, Held(mSize.Left), Held(mSize.Top), Held(mSize.Right), Held(mSize.Bottom));
}

void TPlxEffectConture::Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) {
  try {
    // The alpha is forced to full, so a colour of 0x00FF0000 is drawn as 0xFFFF0000.
    const TColor32 color = mColor | 0xFF000000u;
    // Relative widths are handed over as fractions together with the whole buffer, and Rect is
    // neither used nor changed.
    if (Persent()) {
      InsetBitmap32(Buffer, mSize, color, 0);
      return;
    }
    // The rounding below cannot take NaN, and an infinite side gives no usable content rectangle.
    if (!plx_fx::FiniteRect(Rect)) return;
    // The content rectangle rounded inward, never to a negative size.
    const int32_t x1 = plx_fx::RoundHeld(std::ceil(Rect.Left)), y1 = plx_fx::RoundHeld(std::ceil(Rect.Top));
    // A span from 0.4 to 9.6 becomes 1 to 9. A span from 3.2 to 3.8 would become 4 to 3, and the
    // max makes it an empty one at 4.
    const int32_t x2 = std::max(x1, plx_fx::RoundHeld(std::floor(Rect.Right)));
    const int32_t y2 = std::max(y1, plx_fx::RoundHeld(std::floor(Rect.Bottom)));
    // Held turns a NaN width into 0 before it reaches RoundHeld.
    const auto width = [](float Value) { return plx_fx::RoundHeld(plx_fx::Held(Value)); };
    const TRect widths(width(mSize.Left), width(mSize.Top), width(mSize.Right), width(mSize.Bottom));
    FillBitmap32Frame(Buffer, TRect(x1, y1, x2, y2), widths, color, 0);
    // Grows by the exact widths, not the rounded ones, and only now, because the frame above is
    // placed around the ungrown content.
    Rect = CalcBorder(Target, Rect);
  } catch (...) {
  }
}

void TPlxEffectConture::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxEffect::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxEffectConture*>(From);
  if (!from || !TargetAccepts<TPlxEffectConture>(Target)) return;
  mColor = from->mColor;
  mSize = from->mSize;
}

void TPlxEffectConture::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    plx_fx::RestoreColor(Note, this, Action, mColor);
    // All four widths come back together, since SetSize records them as one value.
    Note->GetValue(this, plx_fx::kSize, Action, mSize);
  }
  TPlxEffect::DoHistoryAction(Action, Note);
}

void TPlxEffectConture::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::LoadNoteProp(Note, Pack);
  mColor = Note.GetProperty(plx_fx::kColor, plx_fx::kWhite);
  mSize = Note.GetProperty(plx_fx::kSize, plx_fx::kStoredContourSize);
}

void TPlxEffectConture::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::SaveNoteProp(Note, Pack);
  Note.SetProperty(plx_fx::kColor, mColor, plx_fx::kWhite);
  Note.SetProperty(plx_fx::kSize, mSize, plx_fx::kStoredContourSize);
}

// --- TPlxEffectFrame ------------------------------------------------------------------------------

void TPlxEffectFrame::Construct() {
  TPlxEffect::Construct();
  Mode = efm_Art;
  mArtRect = TFloatRect();
  mSegmentWidth = 0;
  mTransparent = 0;
  // The three parts are created with this frame as their owner and freed in Destruct in the
  // opposite order, before the base is torn down.
  mMaskInter = TPlxEffectFrameMaskInter::Create(this);
  mMaskOuter = TPlxEffectFrameMaskOuter::Create(this);
  mImage = TPlxEffectFrameImage::Create(this);
}

void TPlxEffectFrame::Destruct() {
  if (mImage) mImage->Free();
  mImage = nullptr;
  if (mMaskOuter) mMaskOuter->Free();
  mMaskOuter = nullptr;
  if (mMaskInter) mMaskInter->Free();
  mMaskInter = nullptr;
  TPlxEffect::Destruct();
}

void TPlxEffectFrame::SetArtRect(const TFloatRect& Value) {
  // Limited to 0 to 10000 without LengthToStore, so neither Persent nor the design conversion
  // affects it. The segment width below follows the same rule.
  const TFloatRect art = PlxClampRect(0, Value, plx_fx::kMaxLength);
  if (!plx_fx::SameRect(art, mArtRect)) DoSetArtRect(art, mArtRect);
}

void TPlxEffectFrame::SetSegmentWidth(float Value) {
  const float width = PlxClampFloat(0, Value, plx_fx::kMaxLength);
  if (width != mSegmentWidth) DoSetSegmentWidth(width, mSegmentWidth);
}

void TPlxEffectFrame::SetTransparent(float Value) {
  const float transparent = PlxClampFloat(0, Value, 1);
  if (transparent != mTransparent) DoSetTransparent(transparent, mTransparent);
}

void TPlxEffectFrame::DoSetArtRect(const TFloatRect& New, const TFloatRect& Old) {
  ChangeValue(plx_fx::kArtRect, mArtRect, New, Old);
}

void TPlxEffectFrame::DoSetSegmentWidth(float New, float Old) {
  ChangeFloat(plx_fx::kSegmentWidth, mSegmentWidth, New, Old);
}

void TPlxEffectFrame::DoSetTransparent(float New, float Old) {
  ChangeFloat(plx_fx::kTransparent, mTransparent, New, Old);
}

TFloatRect TPlxEffectFrame::CalcBorder(TPlxObject* /*Target*/, const TFloatRect& Border) {
  // Only the segment mode takes room outside the content; a segment width of 5 adds 5 on each
  // side.
  if (Mode != efm_Segment) return Border;
  return plx_fx::GrownEvenly(Border, plx_fx::Held(mSegmentWidth));
}

void TPlxEffectFrame::Apply(TPlxObject* Target, TBitmap32& /*Buffer*/, TFloatRect& Rect) {
  try {
    // Nothing is drawn into the buffer here; the frame only reports the room it takes.
    Rect = CalcBorder(Target, Rect);
  } catch (...) {
  }
}

void TPlxEffectFrame::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxEffect::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxEffectFrame*>(From);
  if (!from) return;
  // The parts are assigned before the TargetAccepts check, so they receive Target even when it
  // rules out the frame's own fields.
  mMaskInter->Assign(from->mMaskInter, Target);
  mMaskOuter->Assign(from->mMaskOuter, Target);
  mImage->Assign(from->mImage, Target);
  if (!TargetAccepts<TPlxEffectFrame>(Target)) return;
  Mode = from->Mode;
  mArtRect = from->mArtRect;
  mTransparent = from->mTransparent;
}

void TPlxEffectFrame::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    Note->GetValue(this, plx_fx::kArtRect, Action, mArtRect);
    plx_fx::RestoreFloat(Note, this, plx_fx::kSegmentWidth, Action, mSegmentWidth);
    plx_fx::RestoreFloat(Note, this, plx_fx::kTransparent, Action, mTransparent);
  }
  TPlxEffect::DoHistoryAction(Action, Note);
}

void TPlxEffectFrame::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::LoadNoteProp(Note, Pack);
  // A number outside the two modes reads as efm_Art, which leaves the border ungrown.
  Mode = Note.GetProperty(plx_fx::kMode, int32_t{0}) == efm_Segment ? efm_Segment : efm_Art;
  mArtRect = Note.GetProperty(plx_fx::kArtRect, TFloatRect());
  // The parts load themselves from the same note, in the order in which SaveNoteProp writes them.
  // They must exist by now, which Construct sees to.
  mMaskInter->LoadNoteChild(Note, Pack);
  mMaskOuter->LoadNoteChild(Note, Pack);
  mImage->LoadNoteChild(Note, Pack);
}

void TPlxEffectFrame::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::SaveNoteProp(Note, Pack);
  Note.SetProperty(plx_fx::kMode, int32_t{Mode}, int32_t{0});
  Note.SetProperty(plx_fx::kArtRect, mArtRect, TFloatRect());
  mMaskInter->SaveNoteChild(Note, Pack);
  mMaskOuter->SaveNoteChild(Note, Pack);
  mImage->SaveNoteChild(Note, Pack);
}

// --- TPlxEffectReflect ----------------------------------------------------------------------------

void TPlxEffectReflect::Construct() {
  TPlxEffect::Construct();
  mOffset = 1;
  mDepth = 2;
  mSmooth = 0;
  mTransparent = 0;
}

void TPlxEffectReflect::SetOffset(float Value) {
  // Offset, depth and smooth share one rule: fractions up to 1 with Persent, otherwise lengths up
  // to 10000 in the caller's units.
  const float offset = LengthToStore(Value);
  if (offset != mOffset) DoSetOffset(offset, mOffset);
}

void TPlxEffectReflect::SetDepth(float Value) {
  const float depth = LengthToStore(Value);
  if (depth != mDepth) DoSetDepth(depth, mDepth);
}

void TPlxEffectReflect::SetSmooth(float Value) {
  const float smooth = LengthToStore(Value);
  if (smooth != mSmooth) DoSetSmooth(smooth, mSmooth);
}

void TPlxEffectReflect::SetTransparent(float Value) {
  const float transparent = PlxClampFloat(0, Value, 1);
  if (transparent != mTransparent) DoSetTransparent(transparent, mTransparent);
}

void TPlxEffectReflect::DoSetOffset(float New, float Old) { ChangeFloat(plx_fx::kOffset, mOffset, New, Old); }
void TPlxEffectReflect::DoSetDepth(float New, float Old) { ChangeFloat(plx_fx::kDepth, mDepth, New, Old); }
void TPlxEffectReflect::DoSetSmooth(float New, float Old) { ChangeFloat(plx_fx::kSmooth, mSmooth, New, Old); }
void TPlxEffectReflect::DoSetTransparent(float New, float Old) {
  ChangeFloat(plx_fx::kTransparent, mTransparent, New, Old);
}

TFloatRect TPlxEffectReflect::CalcBorder(TPlxObject* /*Target*/, const TFloatRect& Border) {
  // Only the bottom moves, by the gap plus the depth of the mirrored strip: the starting values 1
  // and 2 take a bottom of 50 to 53.
  return plx_fx::Grown(Border, 0, 0, 0, plx_fx::Held(mOffset) + plx_fx::Held(mDepth));
}

void TPlxEffectReflect::Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) {
  try {
    const float offset = static_cast<float>(plx_fx::Held(mOffset)), depth = static_cast<float>(plx_fx::Held(mDepth));
    if (Persent()) {
      // The relative form works from the buffer alone and leaves Rect as it came in.
      ReflectBitmap32(Buffer, offset, depth, plx_fx::kReflectFade, plx_fx::kReflectStart);
      return;
    }
    if (!plx_fx::FiniteRect(Rect)) return;
    // Rounded to the nearest pixel, unlike the contour's content rectangle, which is rounded
    // inward. It is taken before Rect grows, so that only the content is mirrored and not the
    // strip below it.
    const TRect content = plx_fx::RoundedRect(Rect);
    DrawBitmap32Reflection(Buffer, content, offset, depth, plx_fx::kReflectFade, plx_fx::kReflectStart);
    Rect = CalcBorder(Target, Rect);
  } catch (...) {
  }
}

void TPlxEffectReflect::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxEffect::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxEffectReflect*>(From);
  if (!from || !TargetAccepts<TPlxEffectReflect>(Target)) return;
  mOffset = from->mOffset;
  mDepth = from->mDepth;
}

void TPlxEffectReflect::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    // The notes hold stored lengths, already limited and converted by the setters, so they go back
    // without LengthToStore.
    plx_fx::RestoreFloat(Note, this, plx_fx::kOffset, Action, mOffset);
    plx_fx::RestoreFloat(Note, this, plx_fx::kDepth, Action, mDepth);
    plx_fx::RestoreFloat(Note, this, plx_fx::kSmooth, Action, mSmooth);
    plx_fx::RestoreFloat(Note, this, plx_fx::kTransparent, Action, mTransparent);
  }
  TPlxEffect::DoHistoryAction(Action, Note);
}

void TPlxEffectReflect::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::LoadNoteProp(Note, Pack);
  mOffset = Note.GetProperty(plx_fx::kOffset, 1.0f);
  mDepth = Note.GetProperty(plx_fx::kDepth, 2.0f);
}

void TPlxEffectReflect::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxEffect::SaveNoteProp(Note, Pack);
  // These defaults match both LoadNoteProp and the values Construct gives a new reflection.
  Note.SetProperty(plx_fx::kOffset, mOffset, 1.0f);
  Note.SetProperty(plx_fx::kDepth, mDepth, 2.0f);
}

// --- TPlxEffectBleed ------------------------------------------------------------------------------

void TPlxEffectBleed::Construct() {
  TPlxEffect::Construct();
  // Reverses the base's switched-off start, so a bleed works as soon as it is created.
  SetEnable(true);
}

// Continues the edges of the content in Rect out to the bounds of the buffer. Rect is only read:
// the bleed fills room that already exists and asks for none.
void TPlxEffectBleed::Apply(TPlxObject* /*Target*/, TBitmap32& Buffer, TFloatRect& Rect) {
  try {
    if (!plx_fx::FiniteRect(Rect)) return;
    const TRect inner = plx_fx::RoundedRect(Rect);
    const TRect bounds = Buffer.BoundsRect();
    // The content already fills the buffer, so there is no margin to extend into.
    if (inner.Left == bounds.Left && inner.Top == bounds.Top && inner.Right == bounds.Right &&
        inner.Bottom == bounds.Bottom)
      return;
    ExtendBitmap32Edges(Buffer, bounds, inner);
  } catch (...) {
  }
}

// The frame's three parts are registered as classes of their own beside the effects. A new effect
// class needs a line here too.
void RegisterPlxEffectClasses() {
  RegisterPlxClass<TPlxEffect>();
  RegisterPlxClass<TPlxEffectShadow>();
  RegisterPlxClass<TPlxEffectGlow>();
  RegisterPlxClass<TPlxEffectConture>();
  RegisterPlxClass<TPlxEffectFrameMaskInter>();
  RegisterPlxClass<TPlxEffectFrameMaskOuter>();
  RegisterPlxClass<TPlxEffectFrameImage>();
  RegisterPlxClass<TPlxEffectFrame>();
  RegisterPlxClass<TPlxEffectReflect>();
  RegisterPlxClass<TPlxEffectBleed>();
}
