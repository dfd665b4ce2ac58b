/*
 * Keeps the pass a filter runs in and carries out the mask filter, which turns a picture's
 * luminance into the alpha of a bitmap. A changed value passes from its setter through a virtual
 * DoSet method to ChangeValue, while undo, loading and assignment write the fields directly.
 * Drawing enters at Apply, which leaves the work to ApplyMask and then unloads the picture,
 * whatever the outcome. ApplyMask checks the rectangle before it loads anything and changes Buffer
 * only in its last step.
 */
#include "plx/PlxFilter.h"

#include <QSize>
#include <cmath>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/PictureReader.h"
#include "plx/PlxFlatFilter.h"
#include "plx/PlxXml.h"

namespace plx_flt {

// These names key both the history values and the saved properties, so after a renaming, values
// saved under the old name are no longer found.
const QString kTypes = QStringLiteral("Types");
const QString kInverse = QStringLiteral("Inverse");

// Beyond this no side of a rectangle is a bitmap's; the rounding stays within 64 bits.
constexpr double kFarSide = 1e9;

// False for NaN, an infinity or a value beyond kFarSide, and Result is then left unset; callers
// must not read it.
bool RoundSide(float Value, int64_t& Result) {
  if (!std::isfinite(Value) || std::fabs(Value) > kFarSide) return false;
  Result = Round(Value);
  return true;
}

// Puts the bitmap's clip back when the scope ends.
class TClipKeeper {
public:
  explicit TClipKeeper(TBitmap32& Bitmap) : mBitmap(Bitmap), mClip(Bitmap.ClipRect()) {}
  ~TClipKeeper() { mBitmap.SetClipRect(mClip); }
  TClipKeeper(const TClipKeeper&) = delete;
  TClipKeeper& operator=(const TClipKeeper&) = delete;

private:
  TBitmap32& mBitmap;
  TRect mClip;
};

}  // namespace plx_flt


// --- TPlxFilter -----------------------------------------------------------------------------------

void TPlxFilter::Construct() {
  TPlxGraphic::Construct();
  mTypes = ft_Pre;
  SetEnable(false);
}

void TPlxFilter::SetTypes(TPlxFilterType Value) {
  if (Value != mTypes) DoSetTypes(Value, mTypes);
}

void TPlxFilter::DoSetTypes(TPlxFilterType New, TPlxFilterType Old) {
  // The field is handed over with its new value, and both values as variants under the name by
  // which DoHistoryAction looks them up again.
  ChangeValue(plx_flt::kTypes, mTypes, New, TPlxVariant(int64_t{New}), TPlxVariant(int64_t{Old}));
}

void TPlxFilter::Apply(TBitmap32& /*Buffer*/, const TFloatRect& /*Rect*/) {}

void TPlxFilter::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxFilter*>(From);
  if (!from || !TargetAccepts<TPlxFilter>(Target)) return;
  mTypes = from->mTypes;
}

void TPlxFilter::AfterUpdate() {
  RaiseOwnerUpdateLevel();
  TPlxGraphic::AfterUpdate();
}

void TPlxFilter::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    // Written straight to the field, since going through SetTypes would call ChangeValue again in
    // the middle of an undo.
    TPlxVariant value;
    if (Note->GetValue(this, plx_flt::kTypes, Action, value))
      mTypes = PlxVariantToInt(value) == ft_Post ? ft_Post : ft_Pre;
  }
  TPlxGraphic::DoHistoryAction(Action, Note);
}

void TPlxFilter::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::LoadNoteProp(Note, Pack);
  // A pass outside the enumeration reads as the first.
  mTypes = Note.GetProperty(plx_flt::kTypes, int32_t{0}) == ft_Post ? ft_Post : ft_Pre;
}

void TPlxFilter::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  Note.SetProperty(plx_flt::kTypes, int32_t{mTypes}, int32_t{0});
}

// --- TPlxFilterMask -------------------------------------------------------------------------------

void TPlxFilterMask::Construct() {
  TPlxFilter::Construct();
  mInverse = false;
  mImage = TPlxImage::Create(this);
}

void TPlxFilterMask::Destruct() {
  // The image is freed before the base class is taken down, the reverse of the order in Construct.
  if (mImage) mImage->Free();
  mImage = nullptr;
  TPlxFilter::Destruct();
}

void TPlxFilterMask::SetInverse(bool Value) {
  if (Value != mInverse) DoSetInverse(Value, mInverse);
}

void TPlxFilterMask::DoSetInverse(bool New, bool Old) {
  ChangeValue(plx_flt::kInverse, mInverse, New, TPlxVariant(New), TPlxVariant(Old));
}

void TPlxFilterMask::Apply(TBitmap32& Buffer, const TFloatRect& Rect) {
  try {
    ApplyMask(Buffer, Rect);
  } catch (...) {
    // The buffer stays as far as it got.
  }
  // A separate try, so that the picture is unloaded even after ApplyMask threw, and a failing
  // unload does not leave Apply either.
  try {
    mImage->Unload();
  } catch (...) {
  }
}

void TPlxFilterMask::ApplyMask(TBitmap32& Buffer, const TFloatRect& Rect) {
  using plx_flt::RoundSide;
  int64_t width, height, left, top, right, bottom;
  // The size is rounded from the difference and the clip from the edges, so they can differ by a
  // pixel: 0.4 to 10.6 gives a width of 10 but a clip from 0 to 11.
  if (!RoundSide(Rect.Right - Rect.Left, width) || !RoundSide(Rect.Bottom - Rect.Top, height)) return;
  if (!RoundSide(Rect.Left, left) || !RoundSide(Rect.Top, top) || !RoundSide(Rect.Right, right) ||
      !RoundSide(Rect.Bottom, bottom))
    return;
  if (width < 1 || height < 1 || Buffer.Empty()) return;
  // RoundSide has already held both sides to 1e9, which fits an int; the limits here would matter
  // only if kFarSide grew.
  const QSize size(static_cast<int>(std::min<int64_t>(width, INT32_MAX)),
                   static_cast<int>(std::min<int64_t>(height, INT32_MAX)));
  if (!PictureDecodeFits(size)) return;
  // The picture is decoded near the size it is stretched to, never larger than needed.
  if (!mImage->ReloadImageEn(TPoint(size.width(), size.height()), true)) return;
  // The bitmap is reached through mImage and must not be used after the unload in Apply.
  const TBitmap32* picture = mImage->Bitmap();
  if (!picture || picture->Empty()) return;

  TBitmap32 mask(size.width(), size.height());
  mask.SetResampler(Buffer.Resampler());
  mask.SetDrawMode(Buffer.DrawMode());
  mask.SetCombineMode(Buffer.CombineMode());
  // The whole picture is stretched without keeping its proportions: 400 by 100 over a mask of 200
  // by 200 is halved in width and doubled in height.
  mask.Draw(mask.BoundsRect(), picture->BoundsRect(), *picture);

  // Must stand before SetClipRect, because it takes the clip to restore when it is created; its
  // destructor also runs if the masking throws.
  plx_flt::TClipKeeper keeper(Buffer);
  Buffer.SetClipRect(TRect(static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                           static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                           static_cast<int32_t>(std::clamp<int64_t>(right, INT32_MIN, INT32_MAX)),
                           static_cast<int32_t>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX))));
  AlphaFromMaskBitmap32(Buffer, mask, true, mInverse);
}

void TPlxFilterMask::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxFilter::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxFilterMask*>(From);
  if (!from) return;
  // The image is assigned before Target is tested and receives Target itself, whereas mInverse is
  // copied only when the test passes.
  mImage->Assign(from->mImage, Target);
  if (!TargetAccepts<TPlxFilter>(Target)) return;
  mInverse = from->mInverse;
}

void TPlxFilterMask::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, plx_flt::kInverse, Action, value)) mInverse = PlxVariantToBool(value);
  }
  TPlxFilter::DoHistoryAction(Action, Note);
}

void TPlxFilterMask::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFilter::LoadNoteProp(Note, Pack);
  // A note without this property gives false, the same default that SaveNoteProp passes; change
  // the two together.
  mInverse = Note.GetProperty(plx_flt::kInverse, false);
  mImage->LoadNoteChild(Note, Pack);
}

void TPlxFilterMask::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFilter::SaveNoteProp(Note, Pack);
  Note.SetProperty(plx_flt::kInverse, mInverse, false);
  mImage->SaveNoteChild(Note, Pack);
}

void RegisterPlxFilterClasses() {
  RegisterPlxClass<TPlxFilter>();
  RegisterPlxClass<TPlxFilterMask>();
}
