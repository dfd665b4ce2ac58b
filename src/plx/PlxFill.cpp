/*
 * Paints a solid colour, gradient, texture or picture into a bitmap, or through a polygon whose
 * outline can first be grown. Painting runs between BeginCache and EndCache: the outermost
 * BeginCache renders the fill into mCache through Draw, the painter uses that bitmap as a source
 * or pattern, and EndCache lets it go. Renderings that a key fully describes move to mKeptCache,
 * and the next BeginCache with an equal key takes them back instead of drawing again. Setters pass
 * changes through ChangeValue with the old and new value, while undo, redo and most of loading
 * write the fields directly.
 */
#include "plx/PlxFill.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Line32.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxFlatFilter.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

// Each name serves both as the document property and as the key of the history note, so renaming
// one also changes what saved documents are read by.
const QString kFillMode = QStringLiteral("Mode");
const QString kFillSolid = QStringLiteral("Solid");
const QString kFillTransparent = QStringLiteral("Transparent");
const QString kGrowEnable = QStringLiteral("GrowEnable");
const QString kGrowWidth = QStringLiteral("GrowWidth");
const QString kFillJoinStyle = QStringLiteral("JoinStyle");
const QString kFillEndStyle = QStringLiteral("EndStyle");

constexpr TColor32 kFillWhite = 0xFFFFFFFFu;
// The document form's defaults of the growth line (a new fill polygon has rounded joins, closed ends).
constexpr int32_t kStoredJoinStyle = fjs_Bevelled;
constexpr int32_t kStoredEndStyle = fes_Squared;

TPlxVariant FillInt(int64_t Value) { return TPlxVariant(Value); }

// The master alpha of a transparency: 255 - Round(T x 255), halves to even; a value outside 0 .. 1
// (or no number) draws as the nearest end, so the byte never wraps.
uint8_t FillOpacity(float Transparent) {
  const double t = Transparent > 0 ? std::min(static_cast<double>(Transparent), 1.0) : 0.0;
  // A transparency of 0.5 gives 127.5, which rounds to the even 128, so the opacity is 127; 0
  // gives 255 and 1 gives 0.
  return static_cast<uint8_t>(255 - Round(t * 255));
}

// To = From with every alpha 0. The bitmaps never overlap; the blocks of a fixed length let the
// compiler use vector registers.
void FillCopyColours(TColor32* __restrict To, const TColor32* __restrict From, size_t N) {
  constexpr size_t kBlock = 16;
  size_t i = 0;
  for (; i + kBlock <= N; i += kBlock)
    for (size_t k = 0; k < kBlock; ++k) To[i + k] = From[i + k] & 0x00FFFFFFu;
  // The pixels left after the whole blocks: of 35 pixels, two blocks take 32 and this loop the
  // last 3.
  for (; i < N; ++i) To[i] = From[i] & 0x00FFFFFFu;
}

// Both tables are indexed by the ordinal of the fill's own style, so their order has to follow
// TPlxFillJoinStyle and TPlxFillEndStyle.
constexpr TJoinStyle kFillJoins[] = {jsBevelled, jsRounded, jsMitered};
constexpr TEndStyle kFillEnds[] = {esButt, esSquared, esRounded, esClosed};

}  // namespace

// --- TPlxFill -------------------------------------------------------------------------------------

void TPlxFill::Construct() {
  TPlxGraphic::Construct();
  mMode = fm_Solid;
  mSolid = kFillWhite;
  BackColor = 0;
  mTransparent = 0;
  // The three sources exist whatever the mode, so assigning, loading and saving use them without a
  // null check.
  mGradient = TPlxGradient::Create(this);
  mTexture = TPlxTexture::Create(this);
  mPicture = TPlxPicture::Create(this);
}

void TPlxFill::Destruct() {
  mCache.reset();
  mKeptCache.reset();
  if (mPicture) mPicture->Free();
  mPicture = nullptr;
  if (mTexture) mTexture->Free();
  mTexture = nullptr;
  if (mGradient) mGradient->Free();
  mGradient = nullptr;
  TPlxGraphic::Destruct();
}

void TPlxFill::SetMode(TPlxFillMode Value) {
  if (Value != mMode) DoSetMode(Value, mMode);
}

void TPlxFill::SetSolid(TColor32 Value) {
  if (Value != mSolid) DoSetSolid(Value, mSolid);
}

void TPlxFill::SetTransparent(float Value) {
  // Clamped before the comparison, so setting 1.5 on a fill already at 1 changes nothing and
  // records nothing.
  const float value = PlxClampFloat(0, Value, 1);
  if (value != mTransparent) DoSetTransparent(value, mTransparent);
}

void TPlxFill::DoSetMode(TPlxFillMode New, TPlxFillMode Old) {
  ChangeValue(kFillMode, mMode, New, FillInt(New), FillInt(Old));
}

void TPlxFill::DoSetSolid(TColor32 New, TColor32 Old) {
  // Kept in the note as the four-byte signed integer the document form uses.
  ChangeValue(kFillSolid, mSolid, New, FillInt(static_cast<int32_t>(New)), FillInt(static_cast<int32_t>(Old)));
}

void TPlxFill::DoSetTransparent(float New, float Old) {
  ChangeValue(kFillTransparent, mTransparent, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
}

void TPlxFill::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxFill*>(From);
  if (!from) return;
  if (TargetAccepts<TPlxFill>(Target)) {
    mMode = from->mMode;
    mSolid = from->mSolid;
  }
  // The sources are handed Target even when this class is not accepted, so an assignment aimed at
  // one of them still reaches it.
  mGradient->Assign(from->mGradient, Target);
  mTexture->Assign(from->mTexture, Target);
  mPicture->Assign(from->mPicture, Target);
}

void TPlxFill::AfterUpdate() {
  RaiseOwnerUpdateLevel();
  TPlxGraphic::AfterUpdate();
}

void TPlxFill::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // A value is taken only if the note holds one for this object and name. An ordinal outside the
    // enumeration leaves the current mode.
    if (Note->GetValue(this, kFillMode, Action, value))
      mMode = static_cast<TPlxFillMode>(PlxStoredOrdinal(PlxVariantToInt(value), fm_Picture, mMode));
    // The note holds the signed form, -1 for opaque white; the cast back to unsigned restores the
    // same bits.
    if (Note->GetValue(this, kFillSolid, Action, value)) mSolid = static_cast<TColor32>(PlxVariantToInt(value));
    if (Note->GetValue(this, kFillTransparent, Action, value))
      mTransparent = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxGraphic::DoHistoryAction(Action, Note);
}

void TPlxFill::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::LoadNoteProp(Note, Pack);
  // A mode outside the four reads as solid.
  mMode =
      static_cast<TPlxFillMode>(PlxStoredOrdinal(Note.GetProperty(kFillMode, int32_t{fm_Solid}), fm_Picture, fm_Solid));
  mSolid = Note.GetProperty(kFillSolid, kFillWhite);
  mGradient->LoadNoteChild(Note, Pack);
  mTexture->LoadNoteChild(Note, Pack);
  mPicture->LoadNoteChild(Note, Pack);
  // Read without the setter's clamp; FillOpacity holds the value in range when the fill is drawn.
  mTransparent = Note.GetProperty(kFillTransparent, 0.0f);
}

void TPlxFill::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  // The defaults passed here have to equal those in LoadNoteProp, or a property absent because it
  // had its default would read back as something else.
  Note.SetProperty(kFillMode, int32_t{mMode}, int32_t{fm_Solid});
  Note.SetProperty(kFillSolid, mSolid, kFillWhite);
  mGradient->SaveNoteChild(Note, Pack);
  mTexture->SaveNoteChild(Note, Pack);
  mPicture->SaveNoteChild(Note, Pack);
  Note.SetProperty(kFillTransparent, mTransparent, 0.0f);
}

// --- Drawing --------------------------------------------------------------------------------------

bool TPlxFill::MakeCacheKey(const TBitmap32& Surface, const TRect& Rect, TCacheKey& Key) const {
  // Only these two modes are described completely by the key. A texture or picture draws from
  // image data the key does not hold, so its rendering is never kept.
  if (mMode != fm_Solid && mMode != fm_Gradient) return false;
  Key.Width = std::max(Rect.Width(), 0);
  Key.Height = std::max(Rect.Height(), 0);
  Key.Resampler = Surface.Resampler();
  Key.DrawMode = Surface.DrawMode();
  Key.CombineMode = Surface.CombineMode();
  Key.Enable = Enable();
  Key.Mode = mMode;
  Key.Solid = mSolid;
  Key.Back = BackColor;
  // Floats are compared by their bits: a NaN then equals itself and still finds its rendering,
  // while 0 and -0 differ, which costs only one more drawing.
  Key.Transparent = std::bit_cast<uint32_t>(mTransparent);
  // In solid mode the gradient's fields keep their initial values, so editing an unused gradient
  // does not discard the kept rendering.
  if (mMode == fm_Gradient) {
    Key.Colors = mGradient->Colors();
    Key.Style = mGradient->Style();
    Key.Shift = std::bit_cast<uint32_t>(mGradient->Shift());
    Key.Angle = std::bit_cast<uint32_t>(mGradient->Angle());
    Key.Reverse = mGradient->Reverse();
  }
  return true;
}

void TPlxFill::BeginCache(TBitmap32* Surface, const TRect& Rect) {
  TPlxGraphic::BeginCache(Surface, Rect);
  // Nested calls share the rendering of the outermost one, whatever surface or size they pass.
  // Each call still needs its EndCache.
  if (CacheRef() != 1 || !Surface) return;
  try {
    TCacheKey key;
    mCacheKeepable = MakeCacheKey(*Surface, Rect, key);
    if (mCacheKeepable && mKeptCache && key == mKeptKey) {
      mCache = std::move(mKeptCache);
      // A surface drawn on since may have changed them; a new rendering takes them from Surface.
      PlxCopyResampler(mCache.get(), Surface);
      PlxCopyDrawMode(mCache.get(), Surface);
      return;
    }
    // Released before the new bitmap is allocated, so two full-size renderings are not held at
    // once.
    mKeptCache.reset();
    mCache = std::make_unique<TBitmap32>(std::max(Rect.Width(), 0), std::max(Rect.Height(), 0));
    PlxCopyResampler(mCache.get(), Surface);
    PlxCopyDrawMode(mCache.get(), Surface);
    Draw(mCache.get());
    // Stored last: if anything above throws, mKeptCache is already empty and the old key can match
    // nothing.
    if (mCacheKeepable) mKeptKey = std::move(key);
  } catch (...) {
    // The count stays raised after a failure, so the caller still calls EndCache, and finds mCache
    // null in between.
    mCache.reset();
    mCacheKeepable = false;
  }
}

void TPlxFill::EndCache() {
  // Tested before the base call at the end, while the count still includes the call being closed;
  // an inner EndCache leaves the bitmap for the outer user.
  if (CacheRef() == 1) {
    if (mCacheKeepable && mCache) mKeptCache = std::move(mCache);
    mCache.reset();
    mCacheKeepable = false;
  }
  TPlxGraphic::EndCache();
}

void TPlxFill::Draw(TBitmap32* Buffer) {
  try {
    if (!Buffer || !Enable()) return;
    const bool back = (BackColor >> 24) != 0;
    if (mMode == fm_Solid) {
      Buffer->Clear(mSolid);
    } else {
      // The ground under the gradient, texture or picture: the back colour if it has any alpha,
      // otherwise the solid colour, which shows wherever the source does not cover.
      Buffer->Clear(back ? BackColor : mSolid);
      switch (mMode) {
        case fm_Gradient: mGradient->Draw(Buffer); break;
        case fm_Texture: mTexture->Draw(Buffer); break;
        case fm_Picture: mPicture->Draw(Buffer); break;
        default: break;
      }
    }
    // Without a back colour the opacity becomes the buffer's master alpha and the pixels stay as
    // drawn; with one, the transparency is worked into the pixels as a blend toward the back
    // colour.
    const uint8_t opacity = FillOpacity(mTransparent);
    if (!back) Buffer->SetMasterAlpha(opacity);
    else BlendColorBitmap32(*Buffer, BackColor, opacity);
  } catch (...) {
  }
}

bool TPlxFill::LeavesClear() const {
  if (!Enable() || mMode != fm_Solid || (mSolid >> 24) != 0) return false;
  // Draw blends the back colour at a weight of its alpha less the opacity; only a full weight
  // replaces the pixels (with the opaque back colour), any other keeps their alpha.
  const int32_t weight = static_cast<int32_t>(BackColor >> 24) - FillOpacity(mTransparent);
  // With an opaque back colour, transparency 1 gives 255 - 0 = 255 and the answer is false;
  // transparency 0.5 gives 255 - 127 = 128 and the pixels stay clear.
  return (BackColor >> 24) == 0 || weight < 255;
}

void TPlxFill::Draw(TBitmap32* Buffer, const TFloatRect& Rect) {
  if (!Buffer) return;
  try {
    // The fill is rendered at the size of the whole buffer and then drawn scaled into Rect, so a
    // gradient shows complete in a small Rect rather than cropped.
    BeginCache(Buffer, Buffer->BoundsRect());
    // The inner try swallows a failure while painting, so that EndCache still runs and the count
    // stays balanced.
    try {
      if (mCache) Buffer->Draw(PlxRoundRect(Rect), mCache->BoundsRect(), *mCache);
    } catch (...) {
    }
    EndCache();
  } catch (...) {
  }
}

void TPlxFill::PaintWithCache(TBitmap32* Buffer, const std::function<void(const TBitmapPolygonFiller&)>& Paint) {
  // Paint is not called for a disabled fill, so DrawPolygon then leaves the polygon ungrown as
  // well.
  if (!Buffer || !Enable()) return;
  try {
    TBitmapPolygonFiller filler;
    BeginCache(Buffer, Buffer->BoundsRect());
    try {
      // The filler only borrows the bitmap, which EndCache moves or frees, so Paint must not keep
      // the filler beyond its call.
      filler.SetPattern(mCache.get());
      Paint(filler);
    } catch (...) {
    }
    EndCache();
  } catch (...) {
  }
}

void TPlxFill::DrawPolygon(TBitmap32* Buffer, TPolygon32& Polygon) {
  PaintWithCache(Buffer, [&](const TBitmapPolygonFiller& Filler) { Polygon.DrawFill(*Buffer, Filler); });
}

void TPlxFill::PrepareSurface(TBitmap32* Surface, const TRect& /*Rect*/) {
  try {
    // Works only between BeginCache and EndCache, since it copies from mCache; otherwise the
    // surface is left as it is.
    if (!Surface || !mCache || mCache->Empty()) return;
    // Writing the pixels directly respects no clip rectangle and raises no OnChange, so this path
    // is taken only when neither matters.
    if (Surface->Width() == mCache->Width() && Surface->Height() == mCache->Height() &&
        Surface->ClipRect() == Surface->BoundsRect() && !Surface->OnChange) {
      // The cache covers the whole surface: clearing, copying and dropping the alpha come to one pass.
      const size_t n = static_cast<size_t>(Surface->Width()) * static_cast<size_t>(Surface->Height());
      FillCopyColours(Surface->Bits(), mCache->Bits(), n);
      PlxCopyResampler(mCache.get(), Surface);
      PlxCopyDrawMode(mCache.get(), Surface);
      return;
    }
    // Nearest and opaque make the draw a plain copy, so translucent cache pixels are not blended
    // with the cleared surface. The surface's own settings are put back on the cache afterwards.
    PlxSetResamplerClass(mCache.get(), TResamplerClass::TNearestResampler);
    mCache->SetDrawMode(dmOpaque);
    Surface->Clear(0);
    Surface->Draw(0, 0, *mCache);
    // The colours stay under alpha 0: the blend of antialiased edges counts them.
    Surface->ResetAlpha(0);
    PlxCopyResampler(mCache.get(), Surface);
    PlxCopyDrawMode(mCache.get(), Surface);
  } catch (...) {
  }
}

// --- TPlxFillPolygon ------------------------------------------------------------------------------

void TPlxFillPolygon::Construct() {
  TPlxFill::Construct();
  mGrowEnable = false;
  mGrowWidth = 1;
  mJoinStyle = fjs_Rounded;
  mEndStyle = fes_Closed;
}

float TPlxFillPolygon::GrowWidth() const { return OrigToDesign(mGrowWidth); }

void TPlxFillPolygon::SetGrowEnable(bool Value) {
  if (Value != mGrowEnable) DoSetGrowEnable(Value, mGrowEnable);
}

void TPlxFillPolygon::SetGrowWidth(float Value) {
  // The limits are in design units and the comparison in stored units: 0.2 is first held to 1,
  // then converted.
  const float width = DesignToOrig(PlxClampFloat(1, Value, 10000));
  if (width != mGrowWidth) DoSetGrowWidth(width, mGrowWidth);
}

void TPlxFillPolygon::SetJoinStyle(TPlxFillJoinStyle Value) {
  if (Value != mJoinStyle) DoSetJoinStyle(Value, mJoinStyle);
}

void TPlxFillPolygon::SetEndStyle(TPlxFillEndStyle Value) {
  if (Value != mEndStyle) DoSetEndStyle(Value, mEndStyle);
}

void TPlxFillPolygon::DoSetGrowEnable(bool New, bool Old) {
  ChangeValue(kGrowEnable, mGrowEnable, New, TPlxVariant(New), TPlxVariant(Old));
}

void TPlxFillPolygon::DoSetGrowWidth(float New, float Old) {
  ChangeValue(kGrowWidth, mGrowWidth, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
}

void TPlxFillPolygon::DoSetJoinStyle(TPlxFillJoinStyle New, TPlxFillJoinStyle Old) {
  ChangeValue(kFillJoinStyle, mJoinStyle, New, FillInt(New), FillInt(Old));
}

void TPlxFillPolygon::DoSetEndStyle(TPlxFillEndStyle New, TPlxFillEndStyle Old) {
  ChangeValue(kFillEndStyle, mEndStyle, New, FillInt(New), FillInt(Old));
}

void TPlxFillPolygon::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxFill::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxFillPolygon*>(From);
  if (!from || !TargetAccepts<TPlxFillPolygon>(Target)) return;
  mGrowEnable = from->mGrowEnable;
  mGrowWidth = from->mGrowWidth;
  mJoinStyle = from->mJoinStyle;
  mEndStyle = from->mEndStyle;
}

void TPlxFillPolygon::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kGrowEnable, Action, value)) mGrowEnable = PlxVariantToBool(value);
    // Taken without conversion, because DoSetGrowWidth records the width in stored units.
    if (Note->GetValue(this, kGrowWidth, Action, value)) mGrowWidth = static_cast<float>(PlxVariantToFloat(value));
    if (Note->GetValue(this, kFillJoinStyle, Action, value))
      mJoinStyle = static_cast<TPlxFillJoinStyle>(PlxStoredOrdinal(PlxVariantToInt(value), fjs_Mitered, mJoinStyle));
    if (Note->GetValue(this, kFillEndStyle, Action, value))
      mEndStyle = static_cast<TPlxFillEndStyle>(PlxStoredOrdinal(PlxVariantToInt(value), fes_Closed, mEndStyle));
  }
  TPlxFill::DoHistoryAction(Action, Note);
}

void TPlxFillPolygon::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFill::LoadNoteProp(Note, Pack);
  SetGrowEnable(Note.GetProperty(kGrowEnable, false));
  // The document holds design units, as SaveNoteProp writes GrowWidth(); going through the setter
  // converts and clamps the value.
  SetGrowWidth(Note.GetProperty(kGrowWidth, 1.0f));
  // Styles outside their enumerations read as the document defaults.
  SetJoinStyle(static_cast<TPlxFillJoinStyle>(
      PlxStoredOrdinal(Note.GetProperty(kFillJoinStyle, kStoredJoinStyle), fjs_Mitered, kStoredJoinStyle)));
  SetEndStyle(static_cast<TPlxFillEndStyle>(
      PlxStoredOrdinal(Note.GetProperty(kFillEndStyle, kStoredEndStyle), fes_Closed, kStoredEndStyle)));
}

void TPlxFillPolygon::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFill::SaveNoteProp(Note, Pack);
  Note.SetProperty(kGrowEnable, mGrowEnable, false);
  Note.SetProperty(kGrowWidth, GrowWidth(), 1.0f);
  Note.SetProperty(kFillJoinStyle, int32_t{mJoinStyle}, kStoredJoinStyle);
  Note.SetProperty(kFillEndStyle, int32_t{mEndStyle}, kStoredEndStyle);
}

void TPlxFillPolygon::DrawPolygon(TBitmap32* Buffer, TPolygon32& Polygon) {
  PaintWithCache(Buffer, [&](const TBitmapPolygonFiller& Filler) {
    if (mGrowEnable) {
      // Set before the mode is copied to grown below. With closed ends each contour yields an
      // outer and an inner edge, and the alternate rule leaves the area inside both unfilled, so a
      // band along the contour is painted.
      Polygon.SetFillMode(pfAlternate);
      TPolygon32 grown;
      grown.SetAntialiased(Polygon.Antialiased());
      grown.SetAntialiasMode(Polygon.AntialiasMode());
      grown.SetClosed(Polygon.Closed());
      grown.SetFillMode(Polygon.FillMode());
      TLine32 line(kFillJoins[mJoinStyle], kFillEnds[mEndStyle]);
      for (const TArrayOfFixedPoint& contour : Polygon.Points()) {
        line.SetPoints(contour);
        grown.AddPoints(line.GetOuterEdge(mGrowWidth));
        grown.NewLine();
        // Other end styles use the outer edge alone, as one outline around the stroke.
        if (mEndStyle == fes_Closed) {
          grown.AddPoints(line.GetInnerEdge(mGrowWidth));
          grown.NewLine();
        }
      }
      // Replaced only after the loop, which reads the contours by reference. The caller's polygon
      // stays grown, so drawing it again grows the result once more.
      Polygon.Assign(grown);
    }
    Polygon.DrawFill(*Buffer, Filler);
  });
}

void RegisterPlxFillClasses() {
  RegisterPlxClass<TPlxFill>();
  RegisterPlxClass<TPlxFillPolygon>();
}
