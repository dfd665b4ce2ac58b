/*
 * Draws, hit-tests, drags, stores and records the changes of a page's layers: a base layer and
 * layers for bitmaps, images, polygons, texts and curves. An update sets margin and border, draws
 * the content into mBitmap in the layer's unrotated axes, runs filters and effects, and maps the
 * result into mBuffer; a curve draws straight into mBuffer. Paint then copies mBuffer to the
 * target, in place or as the animation asks, and the pixel hit tests read that same buffer. Update
 * level 2 redraws the content, while lower levels reuse it. A drag sets Force, under which the old
 * picture is kept, and the bracket that ends the drag at level 2 redraws it.
 */
#include "plx/PlxLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include "platform/base/Conversions.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/base/StringList.h"
#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/CurvePoints.h"
#include "platform/raster/PictureReader.h"
#include "platform/raster/Polygon32.h"
#include "platform/raster/RampKernels.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFilter.h"
#include "plx/PlxFill.h"
#include "plx/PlxFlatFilter.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxGrid.h"
#include "plx/PlxImage.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"
#include "plx/PlxXml.h"

namespace {

// A name here is a property or element name in a saved note, a key in a history note, or both:
// Transparent, FlipX and Mode serve both uses, the MovePoint names serve the history. Renaming one
// that is saved makes existing documents load the default for that value.
const QString kLayerTransparent = QStringLiteral("Transparent");
const QString kLayerID = QStringLiteral("ID");
const QString kLayerAnimation = QStringLiteral("PlxLayerAnimation");
const QString kLayerHitAlpha = QStringLiteral("HitAlpha");
const QString kLayerHitAlphaSize = QStringLiteral("HitAlphaSize");
const QString kLayerProp = QStringLiteral("Prop");
const QString kLayerFlipX = QStringLiteral("FlipX");
const QString kLayerFlipY = QStringLiteral("FlipY");
const QString kLayerSticker = QStringLiteral("Sticker");
const QString kLayerDatabaseTag = QStringLiteral("DatabaseTag");
const QString kCurveMode = QStringLiteral("Mode");
const QString kCurveCluster = QStringLiteral("Cluster");
const QString kCurveMovePoint = QStringLiteral("MovePoint");
const QString kCurveMovePointCluster = QStringLiteral("MovePointCluster");
const QString kCurveMovePointVertex = QStringLiteral("MovePointVertex");
const QString kCurveMovePointCoord = QStringLiteral("MovePointCoord");
const QString kCurveMovePoints = QStringLiteral("MovePoints");
const QString kCurveMovePointsCluster = QStringLiteral("MovePointsCluster");
const QString kCurveMovePointsOffset = QStringLiteral("MovePointsOffset");

// Opens the view's update bracket and closes it with level 0, also on a throw.
class TLayerViewBracket {
public:
  // A null view is accepted: both calls are then left out, and the code inside the bracket runs as
  // usual.
  explicit TLayerViewBracket(TPlxLayerViewLink* View) : mView(View) {
    if (mView) mView->BeginViewUpdate();
  }
  ~TLayerViewBracket() {
    if (mView) mView->EndViewUpdate(0);
  }
  // Copying is ruled out because a copy would end the update a second time for one begin.
  TLayerViewBracket(const TLayerViewBracket&) = delete;
  TLayerViewBracket& operator=(const TLayerViewBracket&) = delete;

private:
  TPlxLayerViewLink* mView;
};

// Runs Restore when it goes out of scope (the restoring half of a try/finally).
template <class F>
class TLayerFinally {
public:
  explicit TLayerFinally(F Restore) : mRestore(std::move(Restore)) {}
  // Restore runs inside a destructor, possibly while an exception is already on its way, so it
  // must not let another one out: that would end the program.
  ~TLayerFinally() { mRestore(); }
  TLayerFinally(const TLayerFinally&) = delete;
  TLayerFinally& operator=(const TLayerFinally&) = delete;

private:
  F mRestore;
};

// A bitmap's pixels set aside while a print draws in it, and given back with its settings after it.
// Swapped when the print's update writes every pixel (the spare keeps the print's pixels for the
// next print, as a render prints every frame), else copied (and the copy freed after).
class TLayerPrintAside {
public:
  // The settings are read in the initializer list, before the body swaps or copies the pixels, so
  // they are those the bitmap had before the print. Both bitmaps are held by reference and must
  // outlive this object.
  TLayerPrintAside(TBitmap32& Own, TBitmap32& Spare, bool Swap)
      : mOwn(Own), mSpare(Spare), mSwap(Swap), mDrawMode(Own.DrawMode()), mCombineMode(Own.CombineMode()),
        mMasterAlpha(Own.MasterAlpha()), mResampler(Own.Resampler()) {
    if (mSwap)
      mSpare.SwapPixels(mOwn);
    else
      mSpare.Assign(mOwn);
  }
  // The copying way assigns the spare back and then shrinks it to nothing, which frees its memory.
  // The swapping way returns the pixels and then the four settings, since the print works on Own
  // in between and Paint changes its resampler and master alpha.
  ~TLayerPrintAside() {
    if (!mSwap) {
      mOwn.Assign(mSpare);
      mSpare.SetSize(0, 0);
      return;
    }
    mOwn.SwapPixels(mSpare);
    mOwn.SetDrawMode(mDrawMode);
    mOwn.SetCombineMode(mCombineMode);
    mOwn.SetMasterAlpha(mMasterAlpha);
    mOwn.SetResampler(mResampler);
  }
  TLayerPrintAside(const TLayerPrintAside&) = delete;
  TLayerPrintAside& operator=(const TLayerPrintAside&) = delete;

private:
  TBitmap32& mOwn;
  TBitmap32& mSpare;
  const bool mSwap;
  const TDrawMode mDrawMode;
  const TCombineMode mCombineMode;
  const uint8_t mMasterAlpha;
  const TResampler mResampler;
};

// A size rounded to whole pixels for a bitmap; raises (EInvalidOp, Exception) when it cannot be one.
int32_t LayerPixelSize(double Value) {
  // Rounding comes before the range test, so -0.4 becomes 0 and is accepted, while -0.6 becomes -1
  // and raises. Callers catch the exception and go on with an empty bitmap or leave the drawing
  // out.
  const int64_t v = Round(Value);
  if (v < 0 || v > std::numeric_limits<int32_t>::max()) RaiseInvalidFloatToInt(Value);
  return static_cast<int32_t>(v);
}

// A coordinate rounded for a rectangle on a bitmap; raises when it does not fit.
int32_t LayerRoundCoord(double Value) {
  // Negative values are valid here, unlike in LayerPixelSize, because a rectangle may begin left
  // of or above its bitmap. The test is made on the 64-bit value, so the cast below cannot wrap.
  const int64_t v = Round(Value);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    RaiseInvalidFloatToInt(Value);
  return static_cast<int32_t>(v);
}

// The edges are rounded one by one, so neighbouring rectangles that share an edge still share it
// afterwards. The width can therefore differ from the rounded width: 0.4 to 10.6 becomes 0 to 11,
// which is 11 wide, though 10.2 alone would round to 10.
TRect LayerRoundRect(const TFloatRect& R) {
  return TRect(LayerRoundCoord(R.Left), LayerRoundCoord(R.Top), LayerRoundCoord(R.Right), LayerRoundCoord(R.Bottom));
}

TFloatPoint LayerMinus(const TFloatPoint& A, const TFloatPoint& B) { return TFloatPoint(A.X - B.X, A.Y - B.Y); }

// Relies on the roll-up kinds standing next to each other in the enumeration. For these kinds
// PaintRoll runs the progress backwards.
bool LayerIsExitRoll(int32_t Kind) { return Kind >= laRollUpFromLeft && Kind <= laRollUpVertToCenter; }

}  // namespace

// --- Shading ramps --------------------------------------------------------------------------------

void AddRampRows(TBitmap32& Bitmap, uint8_t Amount, int32_t Count) {
  // This test also guards the divisions below: a Count of 2 or more makes half at least 1, and
  // Amount is not 0 where it divides.
  if (Count <= 1 || Amount == 0) return;
  const int32_t half = Count / 2;
  int32_t step = 1, every = 1;
  // A steep ramp changes by more than 1 on each row, a flat one by 1 on every few rows. Count 20
  // and Amount 64 give half 10 and step 6: rows 0 and 1 get -64, row 10 gets -10, and row 19 is
  // back at -64. Count 400 with the same Amount gives half 200 and a change of 1 on every third
  // row.
  if (half < Amount)
    step = Amount / half;
  else
    every = half / Amount;
  int32_t v = -Amount;
  const int32_t rows = std::min(Count, Bitmap.Height());
  for (int32_t r = 0; r < rows; ++r) {
    RampKernels::AddRgbRow(Bitmap.ScanLine(r), Bitmap.Width(), v);
    // Row 0 is left out of the stepping because 0 % every is 0 and would move the offset at once.
    // The change is made after the row is shaded, so it first shows on the next row.
    if (r > 0 && r % every == 0) v += r < half ? step : -step;
  }
  Bitmap.Changed();
}

void AddRampColumns(TBitmap32& Bitmap, uint8_t Amount, int32_t First, int32_t Count) {
  if (Count <= 1 || Amount == 0) return;
  const int32_t half = Count / 2;
  std::vector<int32_t> offsets(static_cast<size_t>(Count));
  int32_t v = -Amount;
  // The offsets of all Count columns are worked out once and then added to each row. With Count 20
  // and Amount 64 the step is 6: column 0 gets -64, column 10 gets the highest value, -4, and
  // column 19 gets -58. The sign of the step turns after column half - 1 has been stored.
  if (half < Amount) {
    int32_t step = Amount / half;
    for (int32_t i = 1; i <= Count; ++i) {
      offsets[static_cast<size_t>(i - 1)] = v;
      v += step;
      if (i == half) step = -step;
    }
  } else {
    const int32_t every = half / Amount;
    for (int32_t i = 1; i <= Count; ++i) {
      offsets[static_cast<size_t>(i - 1)] = v;
      if (i % every == 0) v += i < half ? 1 : -1;
    }
  }
  // Columns outside the bitmap are cut off, but the ramp keeps its place: with First -5 and Count
  // 20 the bitmap's column 0 takes offsets[5]. The sum is made in 64 bits so that a large First
  // cannot overflow.
  const int64_t from = std::max<int64_t>(First, 0);
  const int64_t to = std::min<int64_t>(static_cast<int64_t>(First) + Count, Bitmap.Width());
  if (to <= from) return;
  std::vector<int16_t> amounts(static_cast<size_t>(to - from));
  for (size_t x = 0; x < amounts.size(); ++x) amounts[x] = static_cast<int16_t>(offsets[static_cast<size_t>(from - First) + x]);
  for (int32_t y = 0; y < Bitmap.Height(); ++y)
    RampKernels::AddRgbRowEach(Bitmap.ScanLine(y) + from, static_cast<int32_t>(to - from), amounts.data());
  Bitmap.Changed();
}

// --- TPlxLayer ------------------------------------------------------------------------------------

void PlxCreateLayerLists(TPlxObject* Owner, TPlxFilterCollection*& Filters, TPlxEffectCollection*& Effects) {
  // The lists are created with Owner as their owner, and the filter and the effects with their
  // list as theirs. The pointers passed in are overwritten without being freed, so the caller must
  // not hold older lists in them.
  Filters = TPlxFilterCollection::Create(Owner);
  TPlxFilterMask::Create(Filters);
  Effects = TPlxEffectCollection::Create(Owner);
  TPlxEffectConture::Create(Effects);
  TPlxEffectFrame::Create(Effects);
  TPlxEffectGlow::Create(Effects);
  TPlxEffectShadow::Create(Effects);
  TPlxEffectReflect::Create(Effects);
}

void PlxLoadLayerLists(const TPlxXmlNote& Note, TPlxPacked* Pack, TPlxFilterCollection* Filters,
                       TPlxEffectCollection* Effects) {
  // Clearing comes first so that the stored filters and effects take the place of those made by
  // PlxCreateLayerLists instead of being added to them.
  Filters->Clear(true);
  Effects->Clear(true);
  Filters->LoadNoteChild(Note, Pack);
  Effects->LoadNoteChild(Note, Pack);
}

void PlxSaveLayerLists(TPlxXmlNote& Note, TPlxPacked* Pack, TPlxFilterCollection* Filters,
                       TPlxEffectCollection* Effects) {
  // An empty list writes no child note at all.
  if (Filters->Count() > 0) Filters->SaveNoteChild(Note, Pack);
  if (Effects->Count() > 0) Effects->SaveNoteChild(Note, Pack);
}

void TPlxLayer::Attach() {
  // A layer created directly on a page is handed over to the page's layer list before the base
  // class attaches it. Construct recognises a page only through a list that owns the layer, so the
  // owner has to be that list.
  if (auto* page = dynamic_cast<TPlxLayerPageLink*>(Owner())) SetOwner(page->PageLayers());
  TPlxGraphic3::Attach();
}

void TPlxLayer::Construct() {
  TPlxGraphic3::Construct();
  FastChangeTransparent = false;
  mPage = nullptr;
  mView = nullptr;
  // The page is the owner of the list that owns the layer, and the view comes from the page. A
  // layer outside such a list keeps both pointers null, which is why the methods below test them
  // before use.
  if (auto* list = dynamic_cast<TPlxObjectList*>(Owner())) mPage = dynamic_cast<TPlxLayerPageLink*>(list->Owner());
  if (mPage) mView = mPage->PageView();

  mBuffer = std::make_unique<TBitmap32>();
  mBuffer->SetResampler(TResampler(TResamplerClass::TNearestResampler));
  PlxSetDrawModes(mBuffer.get(), dmBlend, cmMerge);
  // With a view the layer samples as the view's buffer does; without one the nearest resampler set
  // above stays.
  if (mView && mView->ViewBuffer()) PlxCopyResampler(mBuffer.get(), mView->ViewBuffer());
  mTempBuffer = std::make_unique<TBitmap32>();
  mPrintBuffer = std::make_unique<TBitmap32>();

  mTransparent = 0;
  // -1 stands for no ID: SaveNoteProp writes only values of 0 and above, and LoadNoteProp gives -1
  // when the property is absent.
  mID = -1;
  PlxCreateLayerLists(this, mFilters, mEffects);

  mHitAlpha = true;
  // The reach of the point hit test to each side, in buffer pixels: 5 makes a window of 11 by 11
  // around the mouse, which helps to catch thin lines.
  mHitAlphaSize = 5;
  mDrag = false;
  mDragMode = ldm_None;
  mLayerAnimation = laNone;
  mProgressAnimation = 1.0f;
}

void TPlxLayer::Destruct() {
  mTempBuffer.reset();
  mPrintBuffer.reset();
  mBuffer.reset();
  // The two lists were created with this layer as owner, so they are freed while it is still
  // whole, before the base class is taken down. The pointers are cleared so that nothing reaches a
  // freed list through them.
  if (mEffects) mEffects->Free();
  mEffects = nullptr;
  if (mFilters) mFilters->Free();
  mFilters = nullptr;
  // Setting no data runs the deleter of a block that is still attached, so the host's memory ends
  // with the layer.
  SetUserData(nullptr, nullptr);
  TPlxGraphic3::Destruct();
}

void TPlxLayer::Detach() {
  TPlxGraphic3::Detach();
  // A layer that leaves its list also leaves the view's selection. The mouse handlers walk the
  // view's active layers and would otherwise still meet it there.
  if (mView) mView->DeSelectLayer(this, true);
}

void TPlxLayer::SetUserData(void* Data, std::function<void(void*)> Deleter) {
  // The new block is in place before the old deleter runs, so a deleter that looks at the layer
  // finds the new data and not the block it is releasing. The deleter runs even if Data is the
  // pointer already held, so a caller must pass a different block or none.
  TPlxLayerUserData old = std::move(mUserData);
  mUserData = TPlxLayerUserData{Data, std::move(Deleter)};
  if (old.Data && old.Deleter) {
    try {
      old.Deleter(old.Data);
    } catch (...) {
      // The host's block is gone either way; a failing deleter changes nothing for the layer.
    }
  }
}

void TPlxLayer::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic3::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayer*>(From);
  if (!from) return;
  // Filters and effects are assigned from a layer of any kind, with Target passed on to them. The
  // layer's own fields follow only when TargetAccepts agrees, and the page, the view, the user
  // data and the drag state are not taken over here.
  mFilters->Assign(from->mFilters, Target);
  mEffects->Assign(from->mEffects, Target);
  if (!TargetAccepts<TPlxLayer>(Target)) return;
  mTransparent = from->mTransparent;
  mHitAlpha = from->mHitAlpha;
  mHitAlphaSize = from->mHitAlphaSize;
  mID = from->mID;
}

void TPlxLayer::SetTransparent(float Value) {
  // Not-a-number is dropped at the start because it compares unequal to everything and would get
  // past the equality test below.
  if (std::isnan(Value)) return;
  const float value = PlxClampFloat(0, Value, 1);
  if (value == mTransparent) return;
  // FastChangeTransparent sets the value without a bracket and without a history record. The test
  // against the present value is made after clamping, so 1.5 on a layer that already stands at 1
  // changes nothing and records nothing.
  if (FastChangeTransparent)
    mTransparent = value;
  else
    DoSetTransparent(value, mTransparent);
}

void TPlxLayer::DoSetTransparent(float Value, float Old) {
  // Level 0 is enough: transparency enters when Paint sets the buffer's master alpha, so the
  // picture itself need not be drawn again.
  Bracketed(0, [&] {
    RecordChange(kLayerTransparent, TPlxVariant(double{Value}), TPlxVariant(double{Old}));
    mTransparent = Value;
  });
}

void TPlxLayer::SetLayerAnimation(TPlxLayerAnimation Value) {
  if (Value != mLayerAnimation) mLayerAnimation = Value;
}

void TPlxLayer::DoSetLayerAnimation(TPlxLayerAnimation Value, TPlxLayerAnimation Old) {
  Bracketed(2, [&] {
    RecordChange(kLayerAnimation, TPlxVariant(int64_t{Value}), TPlxVariant(int64_t{Old}));
    mLayerAnimation = Value;
  });
}

void TPlxLayer::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // The field is written directly, since going through SetTransparent would record a new change
    // in the middle of an undo. The value is clamped again because it comes back from a variant as
    // a plain number.
    if (Note->GetValue(this, kLayerTransparent, Action, value))
      mTransparent = PlxClampFloat(0, static_cast<float>(PlxVariantToFloat(value)), 1);
  }
  TPlxGraphic3::DoHistoryAction(Action, Note);
}

void TPlxLayer::DoSetVisible(bool Value, bool Old) {
  // A layer that is being hidden leaves the selection first, so a drag of the active layers no
  // longer moves it unseen.
  if (!Value && mView) mView->DeSelectLayer(this, true);
  TPlxGraphic3::DoSetVisible(Value, Old);
}

void TPlxLayer::GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const {
  TPlxGraphic3::GetViewport(Shift, Scale);
  // The page's left and top borders are added here with sign 1 and taken off in SetViewport with
  // sign -1, so a shift that was read can be set again without drifting by the border.
  PlxPageViewport(mPage ? mPage->PageGraphic() : nullptr, Shift, Scale, 1);
}

void TPlxLayer::SetViewport(const TFloatPoint& Shift, const TFloatPoint& Scale) {
  TFloatPoint shift = Shift;
  PlxPageViewport(mPage ? mPage->PageGraphic() : nullptr, shift, Scale, -1);
  TPlxGraphic3::SetViewport(shift, Scale);
}

void TPlxLayer::DefaultLocation(float W, float H) {
  TPlxGraphic2* page = mPage ? mPage->PageGraphic() : nullptr;
  // W and H are fractions of the page's size, not lengths. A layer without a page keeps the
  // position it has.
  if (page) SetPosition(PlxPageCentred(page, W, H));
}

TFloatRect TPlxLayer::PageLocation() const {
  TPlxGraphic2* page = mPage ? mPage->PageGraphic() : nullptr;
  // Without a page the rectangle is all zeros; PaintAnimation tests for this before it divides by
  // the page's width and height.
  return page ? page->Location() : TFloatRect(0, 0, 0, 0);
}

TPlxViewCorner* TPlxLayer::Corner(int32_t Index) const { return mView ? mView->GetCorner(Index) : nullptr; }

namespace {

// The window of a buffer hit test: [X1, X2] x [Y1, Y2], both bounds included, held inside the buffer;
// false when it has no width or height. Every value is 64-bit, so no size of window overflows.
bool LayerHitWindow(const TBitmap32& Buffer, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, TRect& Window) {
  auto hold = [](int64_t V, int64_t Max) { return std::max<int64_t>(0, std::min(V, Max)); };
  const int64_t w = Buffer.Width() - 1, h = Buffer.Height() - 1;
  X1 = hold(X1, w);
  X2 = hold(X2, w);
  Y1 = hold(Y1, h);
  Y2 = hold(Y2, h);
  // Holding the bounds turns a window wholly outside the buffer into one without extent: -25 to
  // -15 becomes 0 to 0 and is refused here. An empty buffer makes w or h -1 and is refused too.
  if (X2 - X1 <= 0 || Y2 - Y1 <= 0 || w < 0 || h < 0) return false;
  Window = TRect(static_cast<int32_t>(X1), static_cast<int32_t>(Y1), static_cast<int32_t>(X2), static_cast<int32_t>(Y2));
  return true;
}

// A float offset as a whole pixel, or false when it is no number or beyond any buffer.
bool LayerHitPixel(double Value, int64_t& Pixel) {
  // The comparison is negated so that not-a-number fails it as well. The limit of 4e18 lies below
  // the largest 64-bit integer by enough that the cast is defined and adding the hit size cannot
  // overflow.
  if (!(std::fabs(Value) < 4e18)) return false;
  Pixel = static_cast<int64_t>(std::nearbyint(Value));
  return true;
}

}  // namespace

bool TPlxLayer::BufferHitTest(const TFloatPoint& Point) const {
  const TFloatRect bp = BoundPosition();
  int64_t x = 0, y = 0;
  // mBuffer covers the layer's BoundPosition, so a point of the view becomes a buffer pixel by
  // subtracting its left and top: 130 with a left edge of 100 is column 30. The size of the window
  // is then added to both sides.
  if (!LayerHitPixel(double{Point.X} - bp.Left, x) || !LayerHitPixel(double{Point.Y} - bp.Top, y)) return false;
  const int64_t s = mHitAlphaSize;
  TRect window;
  if (!LayerHitWindow(*mBuffer, x - s, y - s, x + s, y + s, window)) return false;
  const TRect clip = mBuffer->ClipRect();
  for (int32_t j = window.Top; j <= window.Bottom; ++j)
    for (int32_t i = window.Left; i <= window.Right; ++i) {
      // The clip rectangle has exclusive right and bottom edges while the window includes its own,
      // hence the test for each pixel. A pixel outside the clip counts as transparent.
      const bool inside = i >= clip.Left && i < clip.Right && j >= clip.Top && j < clip.Bottom;
      const TColor32 c = inside ? mBuffer->Pixel(i, j) : 0;
      // Alpha sits in the top byte, so comparing the whole value tests for an alpha of 33 or more
      // whatever the colour is: 0x21000000 hits and 0x20FFFFFF does not. Faint edges of shadows or
      // smoothing are passed over this way.
      if (c > 0x20FFFFFFu) return true;
    }
  return false;
}

bool TPlxLayer::BufferHitTest(const TFloatRect& Rect) const {
  // The same test for a rectangle given in view coordinates, with no reach added around it. Its
  // edges must be in order: a right edge left of the left one leaves a window without width and
  // finds nothing.
  const TFloatRect bp = BoundPosition();
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!LayerHitPixel(double{Rect.Left} - bp.Left, x1) || !LayerHitPixel(double{Rect.Top} - bp.Top, y1) ||
      !LayerHitPixel(double{Rect.Right} - bp.Left, x2) || !LayerHitPixel(double{Rect.Bottom} - bp.Top, y2))
    return false;
  TRect window;
  if (!LayerHitWindow(*mBuffer, x1, y1, x2, y2, window)) return false;
  for (int32_t j = window.Top; j <= window.Bottom; ++j)
    for (int32_t i = window.Left; i <= window.Right; ++i)
      if (mBuffer->Pixel(i, j) > 0x20FFFFFFu) return true;
  return false;
}

TCursor TPlxLayer::HitTest(const TFloatPoint& Point, TPlxHitTestFlag /*Flag*/) {
  if (!Enable()) return crNone;
  const TFloatPoint p = ScreenToView(Point);
  const TFloatRect r = Position();
  // The base class tests the upright Position and looks neither at pixels nor at the angle;
  // TPlxLayerBitmap and TPlxLayerCurve replace this with finer tests. Left and top belong to the
  // layer, right and bottom do not, so a point on an edge shared by two layers falls to one of
  // them. A layer at transparency 1 is hit only while the view lets transparent layers be
  // selected.
  const bool inside = p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
  if (!inside || !mView || !(mView->SelectLayerTranparent() || mTransparent < 1)) return crNone;
  TPlxViewCorner* body = Corner(0);
  return body ? body->Cursor : crNone;
}

void TPlxLayer::MouseClick(TMouseButton /*Button*/, TShiftState Shift, const TFloatPoint& Point) {
  if (!mView) return;
  const TPlxHitTestFlag flag = TPlxHitTestFlag(htf_Bitmap) | htf_Corner;
  TCursor r = HitTest(Point, flag);
  // A click that meets no visible pixel is tried again with the alpha test off, so a click into an
  // empty part inside the layer's outline still selects it. The flag is put back by the guard even
  // if HitTest throws.
  if (r == crNone) {
    const bool hitAlpha = mHitAlpha;
    mHitAlpha = false;
    TLayerFinally restore([&] { mHitAlpha = hitAlpha; });
    r = HitTest(Point, flag);
  }
  if (r == crNone) return;
  mView->SelectLayer(this, Shift.testFlag(ssShift));
}

void TPlxLayer::MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, const TFloatPoint& Point) {
  if (mDragMode != ldm_MultyTransform || !mView) return;
  const TFloatPoint p = ScreenToView(Point);
  TLayerViewBracket bracket(mView);
  // The layer that gets the mouse starts the drag for the whole selection. Each active layer
  // stores its own start values, since MouseMove works from them, and is set to corner 5, which
  // stands for moving the whole layer. Force makes the updates of the drag reuse the pictures.
  for (TPlxObject* item : mView->ActiveLayers()) {
    auto* layer = dynamic_cast<TPlxLayer*>(item);
    if (!layer) continue;
    layer->SetForce(true);
    layer->mDrag = true;
    layer->mDragMouse = p;
    layer->mDragCorner = 5;
    layer->mTempPosition = layer->Position();
  }
}

void TPlxLayer::MouseMove(TShiftState /*Shift*/, const TFloatPoint& Point) {
  if (!mDrag || mDragMode != ldm_MultyTransform || !mView) return;
  const TFloatPoint p = ScreenToView(Point);
  // The offset is the old mouse position less the new one, so it is subtracted below: a mouse
  // going from 100 to 110 gives -10, and a left edge at 50 moves to 60. It is worked out before
  // the loop because the loop overwrites mDragMouse.
  const TFloatPoint d = LayerMinus(mDragMouse, p);
  if (d.X == 0 && d.Y == 0) return;
  TLayerViewBracket bracket(mView);
  for (TPlxObject* item : mView->ActiveLayers()) {
    auto* layer = dynamic_cast<TPlxLayer*>(item);
    if (!layer) continue;
    if (layer->mDragCorner == 5) {
      TFloatRect& t = layer->mTempPosition;
      t = TFloatRect(t.Left - d.X, t.Top - d.Y, t.Right - d.X, t.Bottom - d.Y);
    }
    layer->SetPosition(layer->mTempPosition);
    layer->mDragMouse = p;
  }
}

void TPlxLayer::MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, const TFloatPoint& /*Point*/) {
  if (!mDrag || mDragMode != ldm_MultyTransform || !mView) return;
  // The view's bracket encloses the brackets of the single layers, so the end of the drag is one
  // update of the view for the whole group.
  TLayerViewBracket bracket(mView);
  for (TPlxObject* item : mView->ActiveLayers()) {
    auto* layer = dynamic_cast<TPlxLayer*>(item);
    if (!layer) continue;
    layer->Bracketed(0, [&] {
      layer->mDrag = false;
      layer->SetForce(false);
    });
  }
}

void TPlxLayer::SetHoverHighlight() {
  // The highlight replaces only ldm_None, and ClearHoverHighlight takes back only ldm_HitTest, so
  // a mouse passing over a layer cannot end a transform or polygon mode. Level 0 suffices because
  // the outline is drawn by Paint and is no part of the picture.
  if (mDragMode == ldm_None) Bracketed(0, [&] { mDragMode = ldm_HitTest; });
}

void TPlxLayer::ClearHoverHighlight() {
  if (mDragMode == ldm_HitTest) Bracketed(0, [&] { mDragMode = ldm_None; });
}

TCursor TPlxLayer::RelaxedHitTest(const TFloatPoint& Point) {
  const bool hitAlpha = mHitAlpha;
  // For one test the alpha test is off and the view lets transparent layers be hit. The second
  // flag belongs to the view and acts on the other layers too, so the guard puts both back
  // whatever HitTest does; the result is already computed when it runs.
  const bool transparent = mView && mView->SelectLayerTranparent();
  mHitAlpha = false;
  if (mView) mView->SetSelectLayerTranparent(true);
  TLayerFinally restore([&] {
    mHitAlpha = hitAlpha;
    if (mView) mView->SetSelectLayerTranparent(transparent);
  });
  return HitTest(Point, htf_Bitmap);
}

void TPlxLayer::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic3::LoadNoteProp(Note, Pack);
  const float transparent = Note.GetProperty(kLayerTransparent, 0.0f);
  // A stored value outside the range is corrected and not refused: 1.5 loads as 1 and not-a-number
  // as 0. The field is set directly, so a load leaves no history record.
  mTransparent = std::isnan(transparent) ? 0 : PlxClampFloat(0, transparent, 1);
  mID = Note.GetProperty(kLayerID, int64_t{-1});
  PlxLoadLayerLists(Note, Pack, mFilters, mEffects);
}

void TPlxLayer::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic3::SaveNoteProp(Note, Pack);
  // The last argument is the default, and a property equal to it may be left out. It has to agree
  // with the default used in LoadNoteProp, or a value left out here would come back as another
  // one.
  Note.SetProperty(kLayerTransparent, mTransparent, 0.0f);
  // The whole 64-bit value, so that an ID of 2^31 or more reads back as itself.
  if (mID >= 0) Note.SetProperty(kLayerID, mID, int64_t{-1});
  PlxSaveLayerLists(Note, Pack, mFilters, mEffects);
}

void TPlxLayer::ScreenQuad(TFloatPoint (&Quad)[4]) const {
  // Corner positions count the 3 by 3 grid of handles row by row from 0: 0 is left-top, 2
  // right-top, 8 right-bottom and 6 left-bottom. This order goes round the frame, as PaintOutline
  // needs it to join neighbours. View corners are numbered one higher, so position 8 belongs to
  // handle 9.
  const int32_t points[4] = {0, 2, 8, 6};
  for (int32_t i = 0; i < 4; ++i) Quad[i] = ViewToScreen(GetCornerPosition(points[i]), false);
}

void TPlxLayer::PaintOutline(TBitmap32* Target, const TFloatPoint (&Quad)[4]) const {
  // Each side takes its colour from the handle in its middle: 2 for the top, 6 for the right, 8
  // for the bottom and 4 for the left. A side whose handle is missing is left out, and the modulo
  // joins the last corner to the first.
  const int32_t handles[4] = {2, 6, 8, 4};
  for (int32_t i = 0; i < 4; ++i) {
    TPlxViewCorner* corner = Corner(handles[i]);
    if (!corner) continue;
    const TFloatPoint& a = Quad[i];
    const TFloatPoint& b = Quad[(i + 1) % 4];
    Target->LineFS(a.X, a.Y, b.X, b.Y, corner->StrokeColor);
  }
}

// False tells PaintAnimation that nothing was drawn, and it then draws the layer in place;
// TPlxLayerText overrides this.
bool TPlxLayer::PaintCharByChar(TBitmap32* /*Target*/, const TFloatRect& /*R*/, float /*P*/) { return false; }

void TPlxLayer::Paint(TBitmap32* Target, TPlxPaintFlag Flag) {
  if (!Target || mTransparent == 1) return;
  PlxCopyResampler(mBuffer.get(), Target);
  const bool print = Flag.testFlag(pf_Print);
  if (print || Flag.testFlag(pf_Bitmap)) {
    const int32_t level = UpdateLevel();
    std::optional<TLayerPrintAside> aside;
    if (print) {
      aside.emplace(*mBuffer, *mPrintBuffer, UpdateRewritesBuffer());
      PlxCopyResampler(mBuffer.get(), Target);
    }
    // A print must leave no trace on the layer: the guard gives back the pixels set aside and then
    // the update level read before the print. It does so also when the update or the drawing
    // throws.
    TLayerFinally restore([&] {
      if (!print) return;
      aside.reset();
      SetUpdateLevel(level);
    });
    try {
      if (print) {
        // Level 2 makes DoUpdate draw the content anew for the print instead of mapping the
        // picture made for the screen. A forced layer still only maps what it has.
        SetUpdateLevel(2);
        DoUpdate();
      }
      const TFloatRect r = ViewToScreen(BoundPosition(), false);
      // Transparency runs from 0, opaque, to 1, invisible, and the master alpha the other way
      // round: 0.25 gives 255 - 64 = 191.
      mBuffer->SetMasterAlpha(static_cast<uint8_t>(255 - Round(double{mTransparent} * 255)));
      const float p = mProgressAnimation;
      // The animation is left out for the layer active in the view, so that it stays under its
      // handles while it is edited. A progress outside 0 to 1 also draws in place, and the negated
      // test catches not-a-number with it; PaintAnimation can thus count on p from 0 to 1.
      const bool inPlace = mLayerAnimation == laNone || (mView && mView->GetActiveLayer() == this) ||
                           !(p >= 0 && p <= 1);
      if (inPlace)
        Target->Draw(LayerRoundRect(r), mBuffer->BoundsRect(), *mBuffer);
      else
        PaintAnimation(Target, r);
    } catch (...) {
      // A layer that cannot be drawn is left out (or drawn in part); the frame goes on.
    }
  }
  if (Flag.testFlag(pf_Corner) && mDragMode == ldm_MultyTransform && mView) {
    TFloatPoint quad[4];
    ScreenQuad(quad);
    PaintOutline(Target, quad);
    // Several layers moved together show their four outer handles and no side or turning handles.
    // The numbers follow the order of the quad: left-top, right-top, right-bottom, left-bottom.
    const int32_t handles[4] = {1, 3, 9, 7};
    for (int32_t i = 0; i < 4; ++i)
      if (TPlxViewCorner* corner = Corner(handles[i])) corner->Paint(Target, quad[i], Angle());
  }
}

void TPlxLayer::PaintAnimation(TBitmap32* Target, const TFloatRect& R) {
  // The kind and the progress p are turned into a destination rectangle, dL to dB, held in doubles
  // and rounded once at the end. Moves and zooms draw the whole buffer there, roll kinds go to
  // PaintRoll, and the remaining kinds cut or squeeze the layer at the bottom of the method. R is
  // the layer's resting place on the target.
  const int32_t kind = mLayerAnimation;
  const double p = mProgressAnimation;
  const TFloatRect pl = PageLocation();
  const double plL = pl.Left, plT = pl.Top, plR = pl.Right, plB = pl.Bottom;
  const double pw = plR - plL, ph = plB - plT;
  const double rL = R.Left, rT = R.Top, rR = R.Right, rB = R.Bottom;
  const double w = rR - rL, h = rB - rT;
  const double cx = rL + w / 2, cy = rT + h / 2;
  double dL = rL, dT = rT, dR = rR, dB = rB;

  // The moves along one axis (kinds 1, 2, 5 and 6 of the table) at progress Q.
  auto inLeft = [&](double Q) { dR = (rR - plL) * Q, dL = dR - w; };
  // At Q 0 the layer stands just outside the page and at Q 1 in its place. With the page's right
  // edge at 1000 and a layer from 100 to 300, Q 0 gives a left edge of 1000, Q 0.5 gives 550 and Q
  // 1 gives 100. Kinds that leave the page call the same function with 1 - p and so play it
  // backwards.
  auto inRight = [&](double Q) { dL = plR - (plR - rL) * Q, dR = dL + w; };
  auto inTop = [&](double Q) { dB = (rB - plT) * Q, dT = dB - h; };
  auto inBottom = [&](double Q) { dT = plB - (plB - rT) * Q, dB = dT + h; };
  // Reads the edges as they stand at the call, so they must be set first. The source is the whole
  // buffer; a destination of another size scales it.
  auto drawInto = [&] {
    const TFloatRect d(static_cast<float>(dL), static_cast<float>(dT), static_cast<float>(dR), static_cast<float>(dB));
    Target->Draw(LayerRoundRect(d), mBuffer->BoundsRect(), *mBuffer);
  };
  auto inPlace = [&] { Target->Draw(LayerRoundRect(R), mBuffer->BoundsRect(), *mBuffer); };

  // The diagonal run lines. Falling: parallel to the diagonal from the left-top corner (kind 31 at
  // progress Q); rising: parallel to the one from the left-bottom corner (kind 32 at S = 1 - p).
  auto falling = [&](double Q) {
    // k tells whether the centre lies above the page's diagonal, which decides the two page edges
    // the path crosses. On a 1000 by 500 page, a 200 by 100 layer centred at 600, 100 has k 200, a
    // 600 and b 300. It starts above the page at 200, -100, passes its resting place 500, 50 at Q
    // 0.375, and ends right of the page at 1000, 300.
    const double k = cx * ph / pw - cy;
    if (k >= 0) {
      const double a = cy * pw / ph + pw - cx, b = a * ph / pw;
      dL = (pw - a - w) + (a + w) * Q;
      dT = (b + h) * Q - h;
    } else {
      const double a = (plB - cy) * pw / ph + cx, b = a * ph / pw;
      dL = (a + w) * Q - w;
      dT = (plB - b - h) + (b + h) * Q;
    }
    dR = dL + w, dB = dT + h;
  };
  auto rising = [&](double S) {
    // The mirror image of falling, along the other diagonal. On the same 1000 by 500 page, a 200
    // by 100 layer centred at 200, 100 has k 300, a 400 and b 200. S 1 puts it left of the page at
    // -200, 200, S 0.5 at its resting place 100, 50, and S 0 above the page at 400, -100.
    const double k = (pw - cx) * ph / pw - cy;
    if (k >= 0) {
      const double a = cx + cy * pw / ph, b = a * ph / pw;
      dL = a - (a + w) * S;
      dT = (b + h) * S - h;
    } else {
      const double a = (plB - cy) * pw / ph + pw - cx, b = a * ph / pw;
      dL = plR - (a + w) * S;
      dT = (plB - b - h) + (b + h) * S;
    }
    dR = dL + w, dB = dT + h;
  };

  switch (kind) {
    case laRollInLeft: inLeft(p); return drawInto();
    case laRollInRight: inRight(p); return drawInto();
    case laRollOutLeft: inLeft(1 - p); return drawInto();
    case laRollOutRight: inRight(1 - p); return drawInto();
    case laRollInTop: inTop(p); return drawInto();
    case laRollInBottom: inBottom(p); return drawInto();
    case laRollOutTop: inTop(1 - p); return drawInto();
    case laRollOutBottom: inBottom(1 - p); return drawInto();
    // A run line crosses the page completely, so the way is the page's width plus the layer's.
    // With 1000 and 200, the left edge goes from -200 at p 0 over 400 at p 0.5 to 1000 at p 1, and
    // the resting place along that axis plays no part.
    case laRunLineLeftToRight: dR = (pw + w) * p, dL = dR - w; return drawInto();
    case laRunLineRightToLeft: dL = plR - (pw + w) * p, dR = dL + w; return drawInto();
    case laRunLineTopToBottom: dT = plB - (ph + h) * (1 - p), dB = dT + h; return drawInto();
    case laRunLineBottomToTop: dB = (ph + h) * (1 - p), dT = dB - h; return drawInto();
    case laZoomIn:
    case laZoomOut: {
      // f is the share of the size that is missing, and half of it goes off each side, which keeps
      // the centre in place. Zooming in a layer 200 wide at p 0.25 gives f 0.75 and dx 75, so 50
      // pixels are shown.
      const double f = kind == laZoomIn ? 1 - p : p;
      const double dx = w * f / 2, dy = h * f / 2;
      dL = rL + dx, dT = rT + dy, dR = rR - dx, dB = rB - dy;
      return drawInto();
    }
    // One call sets the horizontal edges and the other the vertical ones, so two simple moves add
    // up to a diagonal one.
    case laMoveFromCornerLT: inLeft(p), inTop(p); return drawInto();
    case laMoveFromCornerRT: inRight(p), inTop(p); return drawInto();
    case laMoveFromCornerLB: inLeft(p), inBottom(p); return drawInto();
    case laMoveFromCornerRB: inRight(p), inBottom(p); return drawInto();
    case laMoveToCornerLT: inLeft(1 - p), inTop(1 - p); return drawInto();
    case laMoveToCornerRT: inRight(1 - p), inTop(1 - p); return drawInto();
    case laMoveToCornerLB: inLeft(1 - p), inBottom(1 - p); return drawInto();
    case laMoveToCornerRB: inRight(1 - p), inBottom(1 - p); return drawInto();
    case laRunLineFromCornerLT:
    case laRunLineFromCornerRB:
    case laRunLineFromCornerLB:
    case laRunLineFromCornerRT:
      // A page without width or height has no diagonal: the layer stays in place.
      if (pw == 0 || ph == 0) return inPlace();
      if (kind == laRunLineFromCornerLT) falling(p);
      if (kind == laRunLineFromCornerRB) falling(1 - p);
      if (kind == laRunLineFromCornerLB) rising(1 - p);
      if (kind == laRunLineFromCornerRT) rising(p);
      return drawInto();
    case laCharByCharIn:
      if (!PaintCharByChar(Target, R, static_cast<float>(p))) inPlace();
      return;
    default:
      break;
  }

  // The families are told apart by ranges of the enumeration. A new kind must not be placed inside
  // a range it does not belong to, or it is sent down the wrong branch here and in PaintRoll.
  if ((kind >= laRollFromLeft && kind <= laRollVertFromCenter) ||
      (kind >= laRollUpFromLeft && kind <= laRollUpVertToCenter))
    return PaintRoll(Target, R, kind, static_cast<float>(p));

  const bool clip = (kind >= laDrawLeftToRight && kind <= laDrawFromCenter) ||
                    (kind >= laEraseLeftToRight && kind <= laEraseToCenter);
  const bool scale = kind >= laStretchLeftToRight && kind <= laCompressToCenter;
  if (!clip && !scale) return inPlace();
  // Drawing and stretching share their edges, as do erasing and compressing; whether the picture
  // is cut or squeezed is decided later by the source rectangle. The compressing and erasing kinds
  // use 1 - p, so they shrink from full size to nothing.
  switch (kind) {
    case laDrawLeftToRight:
    case laStretchLeftToRight: dR = rL + w * p; break;
    case laDrawRightToLeft:
    case laStretchRightToLeft: dL = rR - w * p; break;
    case laDrawTopToBottom:
    case laStretchTopToBottom: dB = rT + h * p; break;
    case laDrawBottomToTop:
    case laStretchBottomToTop: dT = rB - h * p; break;
    case laDrawFromCenter:
    case laStretchFromCenter: dL = rL + (w / 2) * (1 - p), dR = rR - (w / 2) * (1 - p); break;
    case laEraseLeftToRight:
    case laCompressLeftToRight: dL = rR - w * (1 - p); break;
    case laEraseRightToLeft:
    case laCompressRightToLeft: dR = rL + w * (1 - p); break;
    case laEraseTopToBottom:
    case laCompressTopToBottom: dT = rB - h * (1 - p); break;
    case laEraseBottomToTop:
    case laCompressBottomToTop: dB = rT + h * (1 - p); break;
    case laEraseToCenter:
    case laCompressToCenter: dL = rL + (w / 2) * p, dR = rR - (w / 2) * p; break;
    default: break;
  }
  const TRect dr = LayerRoundRect(
      TFloatRect(static_cast<float>(dL), static_cast<float>(dT), static_cast<float>(dR), static_cast<float>(dB)));
  const TRect rr = LayerRoundRect(R);
  // For a cut the source is the part of the layer that lies under the destination, for a squeeze
  // the whole layer. With a layer from 100 to 300 and p 0.25 the destination is 100 to 150:
  // drawing left to right copies columns 0 to 50, stretching puts columns 0 to 200 into the same
  // 50 pixels.
  const TRect from = clip ? dr : rr;
  // In buffer coordinates, worked out in 64 bits and held inside the buffer.
  auto inside = [](int64_t V, int64_t Max) { return static_cast<int32_t>(std::clamp<int64_t>(V, 0, Max)); };
  const TRect s(inside(int64_t{from.Left} - rr.Left, mBuffer->Width()), inside(int64_t{from.Top} - rr.Top, mBuffer->Height()),
                inside(int64_t{from.Right} - rr.Left, mBuffer->Width()),
                inside(int64_t{from.Bottom} - rr.Top, mBuffer->Height()));
  // At the start or end of an animation the part can be empty, and then nothing is drawn.
  if (s.Right > s.Left && s.Bottom > s.Top) Target->Draw(dr, s, *mBuffer);
}

// The roll kinds: the unrolled part of the layer in place, and a roll of stacked slices of the
// layer's own image (alternately mirrored, darker toward the inside) with a brighter mirrored front
// face. The vertical kinds work on rows, the horizontal ones on columns: "along" is the axis the
// roll travels (rows for vertical kinds), "across" the other one.
void TPlxLayer::PaintRoll(TBitmap32* Target, const TFloatRect& R, int32_t Kind, float P) {
  const bool horz = (Kind >= laRollFromLeft && Kind <= laRollHorizFromCenter) ||
                    (Kind >= laRollUpFromLeft && Kind <= laRollUpHorizToCenter);
  enum TRollGeometry { rgStart, rgEnd, rgCentre };
  TRollGeometry geometry = rgCentre;
  // The geometry names the end of the layer at which the unrolled part lies. Rolling up from the
  // bottom leaves the top visible, so it shares the case of a roll that comes from the top; the
  // centre kinds unroll to both sides.
  switch (Kind) {
    case laRollFromTop: case laRollUpFromBottom: case laRollFromLeft: case laRollUpFromRight: geometry = rgStart; break;
    case laRollFromBottom: case laRollUpFromTop: case laRollFromRight: case laRollUpFromLeft: geometry = rgEnd; break;
    default: geometry = rgCentre; break;
  }
  const bool centre = geometry == rgCentre;

  // Extent: J rows unrolled (vertical), L columns (horizontal).
  const int64_t q = Round(100.0 * (LayerIsExitRoll(Kind) ? 1.0 - P : double{P}));
  const double w = double{R.Right} - R.Left, h = double{R.Bottom} - R.Top;
  // The negated comparisons also turn away a size that is not a number. Below 2^30 the casts to 32
  // bits that follow cannot overflow.
  constexpr double kLimit = 1073741824.0;
  if (!(std::fabs(w) < kLimit) || !(std::fabs(h) < kLimit)) return;
  const auto tw = static_cast<int32_t>(Trunc(w)), th = static_cast<int32_t>(Trunc(h));
  const auto rw = static_cast<int32_t>(Round(w)), rh = static_cast<int32_t>(Round(h));
  const auto hw = static_cast<int32_t>(Round(w / 2)), hh = static_cast<int32_t>(Round(h / 2));
  // A layer without width or height on the target has nothing to roll (and MulDiv would divide by 0).
  if (rw == 0 || rh == 0) return;
  // q is the progress in whole percent, counted down for the roll-up kinds. Paint lets only 0 to 1
  // through, so it lies between 0 and 100 and fits.
  const auto qi = static_cast<int32_t>(q);
  int32_t L = 0, J = 0;
  // The percentage is taken on the longer side, and the shorter one follows in proportion. For 200
  // by 100 at 50 percent, L is 100 and J is 50. The centre kinds start from half the side and give
  // 50 and 25, because the same extent is shown on both sides of the middle.
  if (w >= h) {
    L = MulDiv(centre ? hw : tw, qi, 100);
    J = MulDiv(L, th, rw);
  } else {
    J = MulDiv(centre ? hh : th, qi, 100);
    L = MulDiv(J, tw, rh);
  }
  const int32_t E = horz ? L : J;

  const TRect rr = LayerRoundRect(R);
  // Far off the target nothing shows, and the places below stay within 32 bits.
  if (std::abs(rr.Left) > (1 << 29) || std::abs(rr.Top) > (1 << 29)) return;
  const int32_t X0 = rr.Left, Y0 = rr.Top;
  // Length along the roll and breadth across it, in buffer pixels.
  const int32_t along = horz ? std::min(rr.Width(), mBuffer->Width()) : mBuffer->Height();
  const int32_t across = horz ? mBuffer->Height() : rr.Width();
  const auto half = static_cast<int32_t>(Round(along / 2.0));
  const int32_t N = centre ? half : along;
  // The roll is a tenth of the length thick and gets thinner as it runs out of picture. With a
  // length of 200 the band is 20; at E 180 only 20 are left, less than two bands, and the band
  // becomes 10. At E 200 it is 0, and the roll is no longer drawn.
  int32_t band = along / 10;
  if (E >= band && N - E < 2 * band) band = (N - E) / 2;

  // A span [A, B) along the roll as a rectangle of the buffer, and a place on the target.
  auto span = [&](int32_t A, int32_t B) { return horz ? TRect(A, 0, B, across) : TRect(0, A, across, B); };
  auto drawAt = [&](const TBitmap32& Src, int32_t Offset, const TRect& Part) {
    if (horz)
      Target->Draw(X0 + Offset, Y0, Part, Src);
    else
      Target->Draw(X0, Y0 + Offset, Part, Src);
  };

  TBitmap32& slice = *mTempBuffer;
  const TDrawMode ownMode = slice.DrawMode();
  // The scratch bitmap lives on after the call, so its own draw mode is put back on every way out.
  TLayerFinally restoreMode([&] { slice.SetDrawMode(ownMode); });
  if (band > 0) {
    if (horz)
      slice.SetSize(band, across);
    else
      slice.SetSize(across, band);
  }
  slice.SetDrawMode(mBuffer->DrawMode());

  // One slice: rows (columns) [A, B) of Buffer into the scratch bitmap, mirrored when Flip, shaded
  // with Amount, then drawn at Offset along the roll.
  // A copy whose result is the source bytes wherever the source is not transparent: the opaque mode,
  // or a merge at full master alpha onto the reset (alpha 0) slice. Then rows are copied as they are.
  const bool plainCopy =
      mBuffer->DrawMode() == dmOpaque || (mBuffer->CombineMode() == cmMerge && mBuffer->MasterAlpha() == 255);
  auto paintSlice = [&](int32_t A, int32_t B, bool Flip, int32_t Amount, int32_t Offset) {
    const TRect part = span(std::max(A, 0), B);
    // Near the edge A can be below 0 and is held at 0, which makes the part shorter than the
    // slice. Such a part, or one reaching past the buffer, fails the test and is drawn onto a
    // slice reset to transparent. The row copy needs a part that lies inside the buffer and fills
    // the slice exactly, or it would read outside and leave old pixels.
    const TRect whole = mBuffer->BoundsRect();
    const bool covered = part.Left >= 0 && part.Top >= 0 && part.Right <= whole.Right && part.Bottom <= whole.Bottom &&
                         part.Width() == slice.Width() && part.Height() == slice.Height();
    if (plainCopy && covered) {
      const auto bytes = static_cast<size_t>(part.Width()) * sizeof(TColor32);
      for (int32_t y = 0; y < part.Height(); ++y)
        std::memcpy(slice.ScanLine(y), mBuffer->ScanLine(part.Top + y) + part.Left, bytes);
    } else {
      slice.ResetAlpha(0);
      slice.Draw(0, 0, part, *mBuffer);
    }
    // Mirrors along the direction of the roll: left to right for the horizontal kinds, top to
    // bottom for the vertical ones.
    if (Flip) FlipBitmap32(slice, horz, !horz);
    if (Amount > 0) {
      if (horz)
        AddRampColumns(slice, static_cast<uint8_t>(Amount), 0, band);
      else
        AddRampRows(slice, static_cast<uint8_t>(Amount), band);
    }
    drawAt(slice, Offset, slice.BoundsRect());
  };

  if (band > 0) {
    // The number of layers stacked in the roll: each further band of picture that is not unrolled
    // yet adds one. With N 200, E 60 and a band of 20 it is (200 - 60 - 20) / 20 = 6.
    const int64_t count = Trunc(static_cast<double>(N - E - band) / band);
    // Positions and slice rules of the end (bottom, right) and start (top, left) geometry; the centre
    // has both, the end rule with half as length and the start rule with half + E as extent.
    const int32_t endLength = centre ? half : along;
    const int32_t startExtent = centre ? half + E : E;
    const bool hasEnd = geometry != rgStart, hasStart = geometry != rgEnd;
    // The roll lies against the unrolled part. With a length of 200, E 60 and a band of 20, the
    // start geometry shows 0 to 60 with the roll at 60 to 80, and the end geometry shows 140 to
    // 200 with the roll at 120 to 140.
    const int32_t endAt = endLength - E - band, startAt = startExtent;
    // All slices are drawn at the same place, so the order decides what is seen: the loop goes
    // from the highest index down to slice 0, which lies over the others, and the front faces
    // after the loop cover the stack.
    for (int64_t i64 = count - 1; i64 >= 0; --i64) {
      const auto i = static_cast<int32_t>(i64);
      // Shading grows with the index: with a count of 6, slice 5 gets 27 + 32 = 59, slice 1 gets 5
      // + 32 = 37, and slice 0 stays as it is.
      const int32_t amount = i > 0 ? static_cast<int32_t>(Round(32.0 / static_cast<double>(count) * i)) + 32 : 0;
      const bool flip = i % 2 == 1;
      if (hasEnd)
        paintSlice(endLength - (E + (i + 1) * band + 1), endLength - (E + i * band + 1), flip, amount, endAt);
      if (hasStart)
        paintSlice(i * band + startExtent - 1, (i + 1) * band + startExtent - 1, flip, amount, startAt);
    }
    // The front faces.
    if (hasEnd) paintSlice(endLength - (E + 2 * band + 1), endLength - (E + band + 1), true, 64, endAt);
    if (hasStart) paintSlice(startExtent + band - 1, 2 * band + startExtent - 1, true, 64, startAt);
  }

  // The unrolled part, in place.
  if (E <= 0) return;
  switch (geometry) {
    case rgEnd: drawAt(*mBuffer, along - E, span(along - E, along)); break;
    case rgStart: drawAt(*mBuffer, 0, span(0, E)); break;
    case rgCentre: {
      // When E exceeds half, o moves the start so that it does not fall below 0: half 100 and E
      // 101 give o 1 and a start of 0.
      const int32_t o = E > half ? E - half : 0;
      drawAt(*mBuffer, half + o - E, span(half + o - E, half + E));
      break;
    }
  }
}

// --- Handle drags ---------------------------------------------------------------------------------

TFloatRect PlxDragHandle(const TFloatRect& TempPosition, const TFloatPoint& D, float Angle, const TFloatPoint& Props,
                         bool Prop, int32_t Corner, const TFloatRect& Margin, const TFloatRect& Border, int32_t& Anchor) {
  // Anchor is the position opposite the dragged handle, which PlxPlaceDragged keeps still. Handles
  // count from 1 and positions from 0, so handle 1 at the left-top has anchor 8 at the
  // right-bottom. It stays -1 for a move and for the turning handle, which has no case here and
  // leaves the rectangle as it was.
  Anchor = -1;
  // The mouse offset is turned by the layer's angle so that dx and dy run along its own sides; a
  // handle of a turned layer then follows the mouse along that side. A move, corner 5, uses D
  // unturned.
  const TFloatPoint r = PlxRotatePoint(D, Angle);
  const double dx = r.X, dy = r.Y;
  // Props.X serves as width per height and Props.Y as height per width, so ex and ey are the
  // changes that keep the proportions. For 200 by 100 they are 2 and 0.5: pulling the right-bottom
  // handle 20 to the right gives dx -20 and ey -10, and the result is 220 by 110.
  const double ex = dy * Props.X, ey = dx * Props.Y;
  double L = TempPosition.Left, T = TempPosition.Top, R = TempPosition.Right, B = TempPosition.Bottom;
  const double w = std::fabs(R - L), h = std::fabs(B - T);
  const bool prop = Prop;
  int32_t& anchor = Anchor;
  switch (Corner) {
    case 1:
      anchor = 8;
      if (!prop) L -= dx, T -= dy;
      else if (w >= h) L -= dx, T -= ey;
      else L -= ex, T -= dy;
      break;
    case 2:
      anchor = 7;
      // A side handle that keeps the proportions changes the other axis too, by half the amount at
      // each end. The middle of the opposite side, which is the anchor, can then stay where it is.
      if (!prop) T -= dy;
      else L -= ex / 2, T -= dy, R += ex / 2;
      break;
    case 3:
      anchor = 6;
      // At the right-top and left-bottom corners one edge follows the mouse to the smaller
      // coordinate and the other to the larger, so the derived axis takes the opposite sign. At
      // these corners and the other two, the longer side of the layer leads and the shorter one
      // follows.
      if (!prop) T -= dy, R -= dx;
      else if (w < h) T -= dy, R += ex;
      else T += ey, R -= dx;
      break;
    case 4:
      anchor = 5;
      if (!prop) L -= dx;
      else L -= dx, T -= ey / 2, B += ey / 2;
      break;
    case 5:
      L -= D.X, R -= D.X, T -= D.Y, B -= D.Y;
      break;
    case 6:
      anchor = 3;
      if (!prop) R -= dx;
      else T += ey / 2, R -= dx, B -= ey / 2;
      break;
    case 7:
      anchor = 2;
      if (!prop) B -= dy, L -= dx;
      else if (w < h) L += ex, B -= dy;
      else L -= dx, B += ey;
      break;
    case 8:
      anchor = 1;
      if (!prop) B -= dy;
      else L += ex / 2, R -= ex / 2, B -= dy;
      break;
    case 9:
      anchor = 0;
      if (!prop) R -= dx, B -= dy;
      else if (w >= h) R -= dx, B -= ey;
      else R -= ex, B -= dy;
      break;
    default:
      break;
  }
  if (Corner >= 1 && Corner <= 9 && Corner != 5) {
    // The smallest size a handle leaves: 10 units plus the margins and borders.
    const TFloatRect& margin = Margin;
    const TFloatRect& border = Border;
    const double minW = 10 + margin.Left + margin.Right + border.Left + border.Right;
    const double minH = 10 * Props.Y + margin.Top + margin.Bottom + border.Top + border.Bottom;
    // A handle pulled past the opposite side gives a negative size, which the same tests raise to
    // the smallest one. With margins of 1, no borders and Props.Y 0.5 the smallest size is 12 by
    // 7. When proportions are kept, one side that is too small sets both to the minimum.
    double width = R - L, height = B - T;
    if (width < minW) {
      width = minW;
      if (prop) height = minH;
    }
    if (height < minH) {
      height = minH;
      if (prop) width = minW;
    }
    // Left and top are kept and the other two edges follow the corrected size. Where the layer
    // finally lies is settled by the anchor in PlxPlaceDragged.
    R = L + width;
    B = T + height;
  }
  return TFloatRect(static_cast<float>(L), static_cast<float>(T), static_cast<float>(R), static_cast<float>(B));
}

void PlxPlaceDragged(TPlxGraphic3& Target, const TFloatRect& Rect, int32_t Corner, int32_t Anchor,
                     const TPlxGridRect* Grid, bool Prop) {
  TFloatRect rect = Rect;
  // Alignment to the grid is left out for a turned layer, whose visible sides do not run along the
  // rectangle's edges.
  if (Target.Angle() == 0 && Grid) rect = Grid->Align(rect, Corner, Prop);
  // The anchor counts for this one SetPosition. The guard sets it back to -1 afterwards, also on a
  // throw, so later changes of position are not tied to the corner of this drag.
  Target.SetCornerAlign(Anchor);
  TLayerFinally release([&] { Target.SetCornerAlign(-1); });
  Target.SetPosition(rect);
}

void PlxPageViewport(const TPlxGraphic2* Page, TFloatPoint& Shift, const TFloatPoint& Scale, float Sign) {
  // No page, or a page with its border off, leaves Shift as it is. Otherwise the border is scaled
  // first: a left border of 10 at scale 2 moves Shift.X by 20, up or down by Sign.
  if (!Page || !Page->BorderEnable()) return;
  const TFloatRect border = Page->Border();
  Shift.X += Sign * border.Left * Scale.X;
  Shift.Y += Sign * border.Top * Scale.Y;
}

TFloatRect PlxPageCentred(const TPlxGraphic2* Page, float W, float H) {
  // The result is relative to the page's own left-top corner, so the page's place in the view is
  // not added. On an 800 by 600 page, W 0.5 and H 0.25 give 400 by 150, from 200, 225 to 600, 375.
  // Page must not be null.
  const TFloatRect location = Page->Location();
  const float pw = location.Width(), ph = location.Height();
  const float w = pw * W, h = ph * H;
  return TFloatRect(pw / 2 - w / 2, ph / 2 - h / 2, pw / 2 + w / 2, ph / 2 + h / 2);
}

// --- TPlxLayerBitmap ------------------------------------------------------------------------------

void TPlxLayerBitmap::Construct() {
  TPlxLayer::Construct();
  // mBitmap holds the picture in the layer's unrotated axes, and MapBitmap carries it over to
  // mBuffer; both start with the same resampler and draw mode. mPrintBitmap is the spare that
  // Paint hands to TLayerPrintAside.
  mBitmap = std::make_unique<TBitmap32>();
  PlxCopyResampler(mBitmap.get(), mBuffer.get());
  PlxCopyDrawMode(mBitmap.get(), mBuffer.get());
  mTempBitmap = std::make_unique<TBitmap32>();
  mPrintBitmap = std::make_unique<TBitmap32>();
  mProp = false;
}

void TPlxLayerBitmap::Destruct() {
  mBitmap.reset();
  mTempBitmap.reset();
  mPrintBitmap.reset();
  TPlxLayer::Destruct();
}

void TPlxLayerBitmap::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayer::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerBitmap*>(From);
  if (from && TargetAccepts<TPlxLayerBitmap>(Target)) mProp = from->mProp;
}

void TPlxLayerBitmap::SetProp(bool Value) {
  if (Value != mProp) DoSetProp(Value, mProp);
}

void TPlxLayerBitmap::DoSetProp(bool Value, bool Old) {
  // Level 0 is used because keeping the proportions matters to later drags and does not change the
  // picture.
  Bracketed(0, [&] {
    RecordChange(kLayerProp, TPlxVariant(Value), TPlxVariant(Old));
    mProp = Value;
  });
}

void TPlxLayerBitmap::DrawBitmap(const TFloatRect& /*Location*/, const TFloatRect& /*Client*/) {
  // Fills the bitmap with opaque red, which is what a layer shows if its class does not draw a
  // picture of its own.
  mBitmap->Clear(0xFFFF0000u);
}

void TPlxLayerBitmap::MapBitmap(TBitmap32& Target, const TFloatPoint& Origin) const {
  // Three corners fix the whole mapping: left-top, right-top and left-bottom of the turned layer,
  // with the fourth following from them. Origin is subtracted because the target bitmap begins
  // there and not at the origin of the view.
  TAffineTransformation t;
  t.MapRect(TFloatRect(0, 0, static_cast<float>(mBitmap->Width()), static_cast<float>(mBitmap->Height())),
            LayerMinus(GetCornerPosition(0), Origin), LayerMinus(GetCornerPosition(2), Origin),
            LayerMinus(GetCornerPosition(6), Origin));
  PlxTransform(Target, *mBitmap, t);
}

void TPlxLayerBitmap::DoUpdate() {
  if (!mBitmap || !mBuffer) return;
  // Corners and border are renewed before any rectangle is read, so the sizes below go with the
  // effects as they now are.
  CalcCorners();
  SetBorder(Effects()->CalcBorder(this));
  if (UpdateLevel() >= 0) {
    TFloatRect client = Client();
    TFloatRect location = Location();
    LocalLocation(location, client);
    const TFloatRect bp = BoundPosition();
    // The content is drawn anew only at level 2 and outside a drag. Otherwise the picture already
    // in mBitmap is mapped to the new corners, so moving, turning or stretching under Force costs
    // one mapping and no drawing, filters or effects.
    if (!Force() && UpdateLevel() > 1) {
      SizeBitmap(location);
      if (!mBitmap->Empty()) {
        DrawBitmap(location, client);
        ApplyFiltersAndEffects(client);
      }
    }
    MapIntoBuffer(bp);
  }
  TPlxLayer::DoUpdate();
}

void TPlxLayerBitmap::SizeBitmap(const TFloatRect& Location) {
  try {
    // A size that cannot be a bitmap ends in an empty one instead of an exception, and the callers
    // test Empty before they draw. A class for which ClearsOwnBitmap is true saves the clearing
    // here and must then write or clear the pixels itself, as DrawPolygonBitmap does.
    mBitmap->SetSize(LayerPixelSize(Location.Width()), LayerPixelSize(Location.Height()));
    if (!ClearsOwnBitmap()) mBitmap->Clear(0);
  } catch (...) {
    mBitmap->SetSize(0, 0);
  }
  PlxCopyResampler(mBuffer.get(), mBitmap.get());
}

void TPlxLayerBitmap::ApplyFiltersAndEffects(const TFloatRect& Client) {
  TFloatRect position = Position();
  LocalPosition(position);
  // The order matters: filters marked ft_Pre change the bare picture, the effects are built from
  // that result, and ft_Post filters then work over picture and effects together. The last step
  // gets the rectangle of Position instead of Client.
  Filters()->Apply(*mBitmap, Client, ft_Pre);
  Effects()->Apply(this, *mBitmap, Client);
  Filters()->Apply(*mBitmap, position, ft_Post);
}

void TPlxLayerBitmap::MapIntoBuffer(const TFloatRect& BoundPosition) {
  const TFloatPoint origin(BoundPosition.Left, BoundPosition.Top);
  // Collects what the mapped result depends on: sizes, corners, drawing settings and the content
  // generations of both bitmaps. If it all equals the record of the last mapping, the buffer is
  // still right and the work is saved.
  TMapped now;
  try {
    now.Width = LayerPixelSize(BoundPosition.Width());
    now.Height = LayerPixelSize(BoundPosition.Height());
  } catch (...) {
    // A size beyond any buffer: an empty one.
    now.Width = now.Height = 0;
  }
  const int32_t corners[3] = {0, 2, 6};
  // The corners are stored relative to the bound's left-top, so a layer that is merely moved can
  // match the last record and need no new mapping.
  for (int32_t i = 0; i < 3; ++i) now.Corners[i] = LayerMinus(GetCornerPosition(corners[i]), origin);
  const TBitmap32& source = *mBitmap;
  now.Resampler = source.Resampler();
  now.DrawMode = source.DrawMode();
  now.CombineMode = source.CombineMode();
  now.MasterAlpha = source.MasterAlpha();
  now.Source = source.ContentGeneration();
  now.Target = mBuffer->ContentGeneration();
  if (now == mMapped && mBuffer->Width() == now.Width && mBuffer->Height() == now.Height) return;
  // The record is dropped before the buffer is touched. If the mapping throws, the next call then
  // finds no match and cannot take a half-made buffer for a finished one.
  mMapped = TMapped();
  try {
    mBuffer->SetSize(now.Width, now.Height);
  } catch (...) {
    mBuffer->SetSize(0, 0);
    now.Width = now.Height = 0;
  }
  mBuffer->Clear(0);
  if (!mBitmap->Empty() && !mBuffer->Empty()) MapBitmap(*mBuffer, origin);
  // The generations are read again because sizing, clearing and drawing have changed the buffer
  // since the first reading. With the old numbers the next comparison would fail and map again for
  // nothing.
  now.Source = source.ContentGeneration();
  now.Target = mBuffer->ContentGeneration();
  mMapped = now;
}

TCursor TPlxLayerBitmap::RotateCursor(TCursor Cursor) const {
  // The handles go round the frame from the top over left-top and left, and each stands for 45
  // degrees. At an angle of 90, b starts at 2, so the cursor of the top handle, index 0, becomes
  // that of handle 4 on the left. At 315, b is 7; handle 4 with index 2 makes 9, which wraps to 1,
  // the left-top handle.
  const int32_t handles[8] = {2, 1, 4, 7, 8, 9, 6, 3};
  TCursor list[8];
  for (int32_t i = 0; i < 8; ++i) {
    TPlxViewCorner* corner = Corner(handles[i]);
    list[i] = corner ? corner->Cursor : crNone;
  }
  int64_t b = Round(double{Angle()} / 45);
  for (int32_t i = 0; i < 8; ++i)
    if (list[i] == Cursor) {
      b += i;
      break;
    }
  while (b > 7) b -= 8;
  if (b < 0) b = 0;
  return list[b];
}

TCursor TPlxLayerBitmap::HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) {
  if (!Enable()) return crNone;
  const TFloatPoint p = ScreenToView(Point);
  TCursor result = crNone;
  TPlxLayerViewLink* view = View();
  if (Flag.testFlag(htf_Bitmap)) {
    // A layer at transparency 1 can be hit if the view allows it or if it is the active one, which
    // must stay within reach of the mouse while it is edited.
    const bool test = (view && view->SelectLayerTranparent()) || Transparent() < 1 ||
                      (view && view->GetActiveLayer() == this);
    if (test) {
      // With HitAlpha the visible pixels decide, otherwise the turned outline. The four corners
      // are passed in the order that goes round it.
      const bool hit = HitAlpha() ? BufferHitTest(p)
                                  : PlxPointInQuad(GetCornerPosition(0), GetCornerPosition(2), GetCornerPosition(8),
                                                   GetCornerPosition(6), p);
      if (hit && view) {
        // In the transform modes the body shows the cursor of corner 5, which moves the layer;
        // otherwise it shows that of corner 0.
        const bool transform = DragMode() == ldm_Transform || DragMode() == ldm_MultyTransform;
        if (TPlxViewCorner* corner = Corner(transform ? 5 : 0)) result = corner->Cursor;
      }
    }
  }
  // Handles are tested after the body, so a handle lying over the picture wins. The first one that
  // is hit ends the search, which makes the lower number win where two overlap.
  if (Flag.testFlag(htf_Corner) && DragMode() == ldm_Transform && view) {
    for (int32_t i = 0; i < 10; ++i) {
      TPlxViewCorner* corner = Corner(i + 1);
      const TCursor c = corner ? corner->HitTest(p, GetCornerPosition(i)) : crNone;
      if (c != crNone) {
        result = c;
        break;
      }
    }
    TPlxViewCorner* move = Corner(5);
    TPlxViewCorner* turn = Corner(10);
    // Resize cursors point along the layer's sides and have to be turned with it. The cursors for
    // moving and turning have no such direction and stay as they are.
    if (result != crNone && !(move && result == move->Cursor) && !(turn && result == turn->Cursor))
      result = RotateCursor(result);
  }
  return result;
}

void TPlxLayerBitmap::MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  TPlxLayer::MouseDown(Button, Shift, Point);
  if (DragMode() != ldm_Transform || !View()) return;
  const TFloatPoint p = ScreenToView(Point);
  SetDrag(true);
  SetDragMouse(p);
  // The drag starts as a move and becomes a resize or a turn if one of the ten handles lies under
  // the mouse.
  SetDragCorner(5);
  SetForce(true);
  // Angle, position and proportions are taken once at the start. MouseMove works on from these
  // values and not from the layer's own, which the grid may have shifted, and a fixed proportion
  // cannot drift over many small steps.
  mTempAngle = Angle();
  SetTempPosition(Position());
  mProps = PositionProp();
  for (int32_t i = 0; i < 10; ++i) {
    TPlxViewCorner* corner = Corner(i + 1);
    if (corner && corner->HitTest(p, GetCornerPosition(i)) != crNone) {
      SetDragCorner(i + 1);
      break;
    }
  }
}

void TPlxLayerBitmap::MouseMove(TShiftState Shift, const TFloatPoint& Point) {
  TPlxLayer::MouseMove(Shift, Point);
  const TFloatPoint p = ScreenToView(Point);
  if (!Drag() || DragMode() != ldm_Transform) return;
  const bool ctrl = Shift.testFlag(ssCtrl);
  // Holding Ctrl reverses the proportion setting for as long as it is held. mPropSwap remembers
  // whether it is reversed at present, so the setting flips once when the key goes down and once
  // when it comes up, not with every mouse move.
  if (mPropSwap != ctrl) {
    SetProp(!mProp);
    mPropSwap = ctrl;
  }
  const TFloatPoint d = LayerMinus(DragMouse(), p);
  const int32_t corner = DragCorner();
  if (d.X != 0 || d.Y != 0) {
    int32_t anchor = -1;
    // The angle grows by what the mouse has swept around the layer's centre, position 4, since the
    // last move. The sum is kept unaligned: with a grid of 15 degrees, three moves of 4 degrees
    // add up to 12 instead of each being lost to the alignment.
    if (corner == 10) mTempAngle = PlxNormalizeAngle(mTempAngle + PlxVectorAngle(DragMouse(), GetCornerPosition(4), p));
    const TFloatRect dragged = PlxDragHandle(TempPosition(), d, Angle(), mProps, mProp, corner, Margin(), Border(), anchor);
    SetTempPosition(dragged);
    TPlxLayerPageLink* page = Page();
    Bracketed(0, [&] {
      if (corner == 10) {
        TPlxGridAngle* grid = page ? page->PageGridAngle() : nullptr;
        SetAngle(grid ? grid->Align(mTempAngle) : mTempAngle);
      } else if (corner >= 1 && corner <= 9) {
        // Like the angle, TempPosition keeps the free position of the drag, and the grid acts only
        // on the copy given to the layer.
        PlxPlaceDragged(*this, TempPosition(), corner, anchor, page ? page->PageGridRect() : nullptr, mProp);
      }
    });
  }
  SetDragMouse(p);
}

void TPlxLayerBitmap::MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  TPlxLayer::MouseUp(Button, Shift, Point);
  if (!Drag() || DragMode() != ldm_Transform) return;
  // During the drag the old picture was stretched to the new shape. Level 2, with Force taken off
  // inside the bracket, draws it once at the final size.
  Bracketed(2, [&] {
    SetForce(false);
    SetDrag(false);
  });
}

void TPlxLayerBitmap::Paint(TBitmap32* Target, TPlxPaintFlag Flag) {
  if (!Target) return;
  if (Flag.testFlag(pf_Print)) {
    // The print's update sizes and redraws the whole picture unless the layer is forced.
    TLayerPrintAside aside(*mBitmap, *mPrintBitmap, !Force());
    // The base class draws a print through an update that writes both bitmaps. It sets mBuffer
    // aside itself, but it does not know mBitmap, so that one is set aside here around the call.
    TPlxLayer::Paint(Target, Flag);
  } else {
    TPlxLayer::Paint(Target, Flag);
  }
  if (!Flag.testFlag(pf_Corner) || !View()) return;
  if (DragMode() != ldm_Transform && DragMode() != ldm_HitTest) return;
  TFloatPoint quad[4];
  ScreenQuad(quad);
  if (DragMode() == ldm_Transform) {
    TPlxViewCorner* turn = Corner(10);
    TPlxViewCorner* top = Corner(2);
    // The turning handle at position 9 is joined to the middle of the top side, position 1, by a
    // line in the top handle's colour, unless the handle's style is vcs_None.
    if (turn && top && turn->Style != vcs_None) {
      const TFloatPoint a = ViewToScreen(GetCornerPosition(1), false);
      const TFloatPoint b = ViewToScreen(GetCornerPosition(9), false);
      Target->LineFS(a.X, a.Y, b.X, b.Y, top->StrokeColor);
    }
  }
  PaintOutline(Target, quad);
  // A layer that is merely hovered over shows its outline without handles.
  if (DragMode() != ldm_Transform) return;
  for (int32_t i = 0; i < 10; ++i)
    if (TPlxViewCorner* corner = Corner(i + 1))
      corner->Paint(Target, ViewToScreen(GetCornerPosition(i), false), Angle());
}

void TPlxLayerBitmap::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayer::LoadNoteProp(Note, Pack);
  SetHitAlpha(Note.GetProperty(kLayerHitAlpha, true));
  SetHitAlphaSize(Note.GetProperty(kLayerHitAlphaSize, int32_t{5}));
  // The field is set without SetProp, so loading records no change.
  mProp = Note.GetProperty(kLayerProp, true);
}

void TPlxLayerBitmap::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayer::SaveNoteProp(Note, Pack);
  Note.SetProperty(kLayerHitAlpha, HitAlpha(), true);
  Note.SetProperty(kLayerHitAlphaSize, HitAlphaSize(), int32_t{5});
  // Always written: an element without it reads as True.
  Note.SetProperty(kLayerProp, mProp, !mProp);
}

// --- TPlxLayerImage -------------------------------------------------------------------------------

void TPlxLayerImage::Construct() {
  TPlxLayerBitmap::Construct();
  mImage = TPlxImage::Create(this);
  // The image reports a changed picture through this function, which holds a bare pointer to the
  // layer. Destruct therefore frees the image before the layer's bitmaps go.
  mImage->LayerChangeCalback = [this](TPlxImage* /*Sender*/) { ImageChanged(); };
  PlxCopyResampler(mImage->Bitmap(), mBitmap.get());
  PlxCopyDrawMode(mImage->Bitmap(), mBitmap.get());
  mFlipX = false;
  mFlipY = false;
  SetProp(true);
  mSticker = false;
}

void TPlxLayerImage::Destruct() {
  if (mImage) mImage->Free();
  mImage = nullptr;
  TPlxLayerBitmap::Destruct();
}

void TPlxLayerImage::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerBitmap::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerImage*>(From);
  if (!from) return;
  mImage->Assign(from->mImage, Target);
  if (!TargetAccepts<TPlxLayerImage>(Target)) return;
  mFlipX = from->mFlipX;
  mFlipY = from->mFlipY;
  mSticker = from->mSticker;
  // Finds the first TPlxEffectConture in a layer's effect list. It is assigned once more after the
  // lists, and nothing happens if either layer has none.
  auto conture = [](const TPlxLayer* Layer) -> TPlxEffectConture* {
    for (TPlxObject* item : Layer->Effects()->Items())
      if (auto* effect = dynamic_cast<TPlxEffectConture*>(item)) return effect;
    return nullptr;
  };
  TPlxEffectConture* own = conture(this);
  TPlxEffectConture* other = conture(from);
  if (own && other) own->Assign(other, Target);
}

void TPlxLayerImage::DoUpdate() {
  // The image comes before the base update, so what it changes on the layer is taken into account
  // by the sizes worked out there. It already runs at level 1, where the base class still reuses
  // the old picture.
  if (!Force() && UpdateLevel() >= 1) mImage->ApplyTo(this);
  TPlxLayerBitmap::DoUpdate();
}

void TPlxLayerImage::DoSetProp(bool Value, bool Old) {
  if (!Value) mImage->SetAutoProp(false);
  TPlxLayerBitmap::DoSetProp(Value, Old);
}

void TPlxLayerImage::SetFlipX(bool Value) {
  if (Value != mFlipX) DoSetFlipX(Value, mFlipX);
}

void TPlxLayerImage::SetFlipY(bool Value) {
  if (Value != mFlipY) DoSetFlipY(Value, mFlipY);
}

void TPlxLayerImage::DoSetFlipX(bool Value, bool Old) { ChangeValue(kLayerFlipX, mFlipX, Value, Old); }

void TPlxLayerImage::DoSetFlipY(bool Value, bool Old) { ChangeValue(kLayerFlipY, mFlipY, Value, Old); }

void TPlxLayerImage::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // Each value is asked for by its own key, since a note may hold one change or several. The
    // fields are set directly so that an undo does not record a change.
    if (Note->GetValue(this, kLayerFlipX, Action, value)) mFlipX = PlxVariantToBool(value);
    if (Note->GetValue(this, kLayerFlipY, Action, value)) mFlipY = PlxVariantToBool(value);
  }
  TPlxLayerBitmap::DoHistoryAction(Action, Note);
}

void TPlxLayerImage::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerBitmap::LoadNoteProp(Note, Pack);
  mImage->LoadNoteChild(Note, Pack);
  mFlipX = Note.GetProperty(kLayerFlipX, false);
  mFlipY = Note.GetProperty(kLayerFlipY, false);
  mSticker = Note.GetProperty(kLayerSticker, false);
}

void TPlxLayerImage::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerBitmap::SaveNoteProp(Note, Pack);
  mImage->SaveNoteChild(Note, Pack);
  Note.SetProperty(kLayerFlipX, mFlipX, false);
  Note.SetProperty(kLayerFlipY, mFlipY, false);
  Note.SetProperty(kLayerSticker, mSticker, false);
}

void TPlxLayerImage::DrawSourceMirrored(const TFloatRect& Client) {
  TBitmap32& source = *mImage->Bitmap();
  if (source.Empty()) return;
  const TRect dst(LayerRoundCoord(Client.Left), LayerRoundCoord(Client.Top), LayerRoundCoord(Client.Right),
                  LayerRoundCoord(Client.Bottom));
  const bool flip = mFlipX || mFlipY;
  // The source itself is mirrored, which needs no second bitmap of its size. Mirroring twice along
  // the same axes gives the first state again, so the same call undoes it after the drawing.
  if (flip) FlipBitmap32(source, mFlipX, mFlipY);
  // The source keeps the frame as delivered: a video's frame stays between draws and would be
  // mirrored once more by every redraw without a new frame.
  TLayerFinally restore([&] {
    if (flip) FlipBitmap32(source, mFlipX, mFlipY);
  });
  if (dst.Width() > 0 && dst.Height() > 0) mBitmap->Draw(dst, source.BoundsRect(), source);
}

void TPlxLayerImage::DrawBitmap(const TFloatRect& /*Location*/, const TFloatRect& Client) {
  const TRect r = mBitmap->BoundsRect();
  mImage->BeginCache(mBitmap.get(), r);
  TLayerFinally end([&] { mImage->EndCache(); });
  // The surface is laid over the whole bitmap first, and the picture then covers the Client part
  // of it. The guard closes the cache also when either step throws.
  mImage->PrepareSurface(mBitmap.get(), TFloatRect(0, 0, static_cast<float>(r.Width()), static_cast<float>(r.Height())));
  DrawSourceMirrored(Client);
}

void TPlxLayerImage::ImageChanged() {
  try {
    // A new frame takes a shorter way than a full update: the steps of TPlxLayerBitmap::DoUpdate
    // are repeated without new corners and without the surface of DrawBitmap.
    SetBorder(Effects()->CalcBorder(this));
    // A level other than 0 means that an update is already under way or due; that one draws the
    // picture, and a second drawing here would be wasted.
    if (UpdateLevel() != 0) return;
    // Inside an open bracket the picture is drawn once, when the bracket closes (not during a drag,
    // whose update maps the picture it has).
    if (UpdateCount() > 0 && !Force()) {
      SetUpdateLevel(2);
      return;
    }
    TFloatRect client = Client();
    TFloatRect location = Location();
    LocalLocation(location, client);
    const TFloatRect bp = BoundPosition();
    // The rectangles are turned into bitmap coordinates before the bitmap is sized, because the
    // same Client then places the picture, the filters and the effects.
    SizeBitmap(location);
    {
      mImage->BeginCache(mBitmap.get(), mBitmap->BoundsRect());
      TLayerFinally end([&] { mImage->EndCache(); });
      if (!mBitmap->Empty()) DrawSourceMirrored(client);
    }
    ApplyFiltersAndEffects(client);
    MapIntoBuffer(bp);
  } catch (...) {
    // A frame that cannot be drawn leaves what was drawn; the next frame tries again.
  }
}

namespace {

// The ".spng" companion of an animated picture read into P: composited over opaque black, then
// given the picture's own alpha when it has one. False when it is absent or cannot be read.
bool LayerReadGifCompanion(const QString& GifFileName, TBitmap32& P) {
  if (GifFileName.isEmpty()) return false;
  const QFileInfo info(GifFileName);
  const QString name = info.fileName();
  // Only the last dot counts, so "cat.v2.gif" leads to "cat.v2.spng" in the same folder; a name
  // without a dot gets the suffix added.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString path =
      info.path() + QLatin1Char('/') + (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".spng");
  if (!QFileInfo::exists(path)) return false;
  try {
    QImageReader reader;
    // The format is given by name because the file's suffix does not tell it.
    SetUpPictureReader(reader, path, QByteArrayLiteral("png"));
    QImage png = ReadPicture(reader);
    if (png.isNull()) return false;
    const bool alpha = png.hasAlphaChannel();
    png = png.convertToFormat(QImage::Format_ARGB32);
    if (png.isNull()) return false;
    P.SetSize(png.width(), png.height());
    PlxSetDrawModes(&P, dmBlend, cmBlend);
    for (int32_t y = 0; y < png.height(); ++y) {
      const auto* src = reinterpret_cast<const uint32_t*>(png.constScanLine(y));
      TColor32* dst = P.ScanLine(y);
      for (int32_t x = 0; x < png.width(); ++x) {
        const uint32_t c = src[x];
        const uint32_t a = c >> 24;
        // Laying a colour over black leaves the colour times its alpha, rounded: 200 at alpha 128
        // gives (25600 + 127) / 255 = 100. At alpha 255 the value is unchanged.
        auto over = [a](uint32_t v) { return (v * a + 127) / 255; };
        const uint32_t rgb = over((c >> 16) & 0xFF) << 16 | over((c >> 8) & 0xFF) << 8 | over(c & 0xFF);
        // A picture without an alpha channel is stored opaque; one with it keeps its alpha next to
        // the colour already darkened by it.
        dst[x] = (alpha ? a << 24 : 0xFF000000u) | rgb;
      }
    }
    P.Changed();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool TPlxLayerImage::GetPreviewGifBitmap(TBitmap32& Bmp) {
  // Builds a still preview of an animated picture: the companion file if there is one, else the
  // first frame, then crop, mirroring, mask, filters and effects. Except when the image is not
  // animated, Bmp may be resized and cleared even if the result is false, so the caller must not
  // count on its old content.
  if (!mImage->AnimatedGIF()) return false;
  PlxSetDrawModes(&Bmp, dmBlend, cmMerge);
  try {
    const TFloatRect location = Location();
    Bmp.SetSize(LayerPixelSize(location.Width()), LayerPixelSize(location.Height()));
    Bmp.Clear(0);
  } catch (...) {
    return false;
  }
  TBitmap32 p;
  p.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  bool found = LayerReadGifCompanion(mImage->FileName(), p);
  if (!found) found = mImage->GetFirstGifBitmap(p);
  if (!found) return false;

  const TFloatRect crop = mImage->Crop();
  // The crop is given as fractions of the picture, and 0 to 1 on both axes means no crop. On a
  // picture 200 wide, 0.1 to 0.9 gives columns 20 to 180.
  if (crop.Left > 0 || crop.Top > 0 || crop.Right < 1 || crop.Bottom < 1) {
    const double w = p.Width(), h = p.Height();
    auto edge = [](double Fraction, double Size) {
      const double v = std::isfinite(Fraction) ? std::clamp(Fraction, 0.0, 1.0) * Size : 0;
      return static_cast<int32_t>(std::nearbyint(v));
    };
    const int32_t l = edge(crop.Left, w), t = edge(crop.Top, h);
    // Right and bottom are held at or beyond left and top, so a crop given the wrong way round
    // yields an empty part and not a negative size. The edges are already clamped to the picture,
    // which keeps the row copy inside it.
    const int32_t r = std::max(l, edge(crop.Right, w)), b = std::max(t, edge(crop.Bottom, h));
    TBitmap32 part;
    part.SetSize(r - l, b - t);
    for (int32_t y = 0; y < part.Height(); ++y)
      std::memcpy(part.ScanLine(y), p.ScanLine(t + y) + l, static_cast<size_t>(part.Width()) * sizeof(TColor32));
    p.AssignPixels(part);
  }
  Bmp.SetSize(p.Width(), p.Height());
  Bmp.Clear(0);
  const bool main = IsMainThread();
  // Off the main thread the layer and its source are left alone, and the source's picture is not
  // laid under the preview either, so that a worker's preview equals the main thread's.
  if (main) {
    mImage->Bitmap()->SetSize(0, 0);
    DoUpdate();
    mImage->PrepareSurface(&p, TFloatRect(0, 0, static_cast<float>(p.Width()), static_cast<float>(p.Height())));
  }
  // p is local, so unlike the image's own bitmap it can stay mirrored.
  FlipBitmap32(p, mFlipX, mFlipY);
  const TBitmap32* mask = mImage->MaskBitmap();
  if (main && mImage->MaskApply() && !mImage->MaskFileName().isEmpty() && mask && mask->Width() > 0 &&
      mask->Height() > 0 && !p.Empty()) {
    try {
      TBitmap32 scaled;
      scaled.Assign(*mask);
      PlxResizeBitmap32(&scaled, p.Width(), p.Height(), false);
      // The size is tested after the scaling because the loop walks the rows of both bitmaps
      // together and must not run past the end of either.
      if (scaled.Width() == p.Width() && scaled.Height() == p.Height()) {
        for (int32_t y = 0; y < p.Height(); ++y) {
          TColor32* row = p.ScanLine(y);
          const TColor32* m = scaled.ScanLine(y);
          for (int32_t x = 0; x < p.Width(); ++x) {
            // The mask's lowest byte is an upper limit for the alpha: alpha 200 under a mask of
            // 128 becomes 128, and under 255 it stays 200. The colour bytes are kept.
            const uint32_t a = std::min(row[x] >> 24, m[x] & 0xFFu);
            row[x] = (row[x] & 0x00FFFFFFu) | a << 24;
          }
        }
        p.Changed();
      }
    } catch (...) {
      // The preview is shown without the mask.
    }
  }
  Bmp.Assign(p);
  // The preview has the size of the picture and not of the layer, so its whole area takes the
  // place of the client rectangle.
  TFloatRect f(0, 0, static_cast<float>(p.Width()), static_cast<float>(p.Height()));
  Filters()->Apply(Bmp, f, ft_Pre);
  Effects()->Apply(this, Bmp, f);
  TFloatRect position = Position();
  Filters()->Apply(Bmp, position, ft_Post);
  return true;
}

// --- TPlxLayerPolygon -----------------------------------------------------------------------------

void TPlxLayerPolygon::Construct() {
  TPlxLayerBitmap::Construct();
  mPolygon = std::make_unique<TPolygon32>();
  mPolygon->SetAntialiased(true);
  mPolygon->SetAntialiasMode(am32times);
  mPolygon->SetFillMode(pfWinding);
  mPolygon->SetClosed(true);
  mAdaptive = true;
  mAdaptivePolygon = std::make_unique<TPolygon32>();
  // mPolygon keeps the shape as it was given. The adaptive polygon and its transform are working
  // copies that are made anew from it when the layer is drawn.
  mAdaptiveTransform = std::make_unique<TAffineTransformation>();
  mFill = TPlxFillPolygon::Create(this);
  // The bracket joins both changes of the fill into one update.
  mFill->BeginUpdate();
  mFill->SetSolid(0xFF000000u);
  mFill->BackColor = 0xFF000000u;
  mFill->EndUpdate(0);
  mStroke = TPlxStrokePolygon::Create(this);
  mStroke->BeginUpdate();
  mStroke->SetSolid(0xFF7F0000u);
  mStroke->EndUpdate(0);
  SetProp(false);
}

void TPlxLayerPolygon::Destruct() {
  if (mStroke) mStroke->Free();
  mStroke = nullptr;
  if (mFill) mFill->Free();
  mFill = nullptr;
  mAdaptiveTransform.reset();
  mAdaptivePolygon.reset();
  mPolygon.reset();
  TPlxLayerBitmap::Destruct();
}

void TPlxLayerPolygon::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerBitmap::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerPolygon*>(From);
  if (!from) return;
  mFill->Assign(from->mFill, Target);
  mStroke->Assign(from->mStroke, Target);
  if (!TargetAccepts<TPlxLayerPolygon>(Target)) return;
  mPolygon->Assign(*from->mPolygon);
  mAdaptive = from->mAdaptive;
}

void TPlxLayerPolygon::DefaultLocation(float W, float H) {
  TPlxLayerPageLink* page = Page();
  // A layer that keeps its proportions starts as a square that fits both fractions. On an 800 by
  // 600 client, W and H of 0.5 allow halves of 200 and 150; the smaller wins and gives a square of
  // 300 around 400, 300.
  if (!page || !page->PageGraphic() || !Prop()) return TPlxLayerBitmap::DefaultLocation(W, H);
  TFloatRect client = page->PageGraphic()->Client();
  client = TFloatRect(0, 0, client.Width(), client.Height());
  const float half = std::min(client.Width() * W / 2, client.Height() * H / 2);
  const float cx = client.Left + client.Width() / 2, cy = client.Top + client.Height() / 2;
  SetPosition(TFloatRect(cx - half, cy - half, cx + half, cy + half));
}

void TPlxLayerPolygon::DoUpdate() {
  const double g = mFill->GrowEnable() ? mFill->GrowWidth() : 0;
  double s = 0;
  if (mStroke->Enable()) {
    s = mStroke->Width();
    // A shape's relative width is a fraction of its client's smaller side.
    if (mStroke->Persent() && mStroke->ClientMinDimention) s *= mStroke->ClientMinDimention();
  }
  // The margin leaves room around the shape for the line and the grown fill: a stroke of 12
  // without growth gives 12 / 1.2 + 1 = 11 on each side. It is set before the base update, which
  // works out the bitmap's size.
  double m = (g + s) / 1.2 + 1;
  if (!std::isfinite(m)) m = 1;
  const auto mf = static_cast<float>(m);
  SetMargin(TFloatRect(mf, mf, mf, mf));
  TPlxLayerBitmap::DoUpdate();
}

void TPlxLayerPolygon::UpdateAdaptivePolygon(const TFloatRect& Client) {
  mAdaptivePolygon->Assign(*mPolygon);
  const TFloatRect b = mAdaptivePolygon->GetBoundingRect();
  // The negated tests catch a shape without width or height, and one whose bounds are not numbers,
  // before the scale divides by them. Such a shape is used unscaled, as is any shape when
  // mAdaptive is off.
  if (!mAdaptive || !(b.Left < b.Right) || !(b.Top < b.Bottom)) return;
  mAdaptiveTransform->Clear();
  // The order of the three steps matters: the shape is moved to the origin, scaled there and then
  // moved to the client. With bounds from 10 to 60 and a client from 5 to 205 the scale is 4, and
  // the middle at 35 becomes 25 * 4 + 5 = 105, the middle of the client.
  mAdaptiveTransform->Translate(-b.Left, -b.Top);
  mAdaptiveTransform->Scale(double{Client.Width()} / (double{b.Right} - b.Left),
                            double{Client.Height()} / (double{b.Bottom} - b.Top));
  mAdaptiveTransform->Translate(Client.Left, Client.Top);
  mAdaptivePolygon->Transform(*mAdaptiveTransform);
}

void TPlxLayerPolygon::BuildPolygon(TPolygon32& Target, const TFloatRect& /*Location*/,
                                    const TFloatRect& /*Client*/) {
  Target.Assign(*mAdaptivePolygon);
}

void TPlxLayerPolygon::DrawBitmap(const TFloatRect& Location, const TFloatRect& Client) {
  DrawPolygonBitmap(Location, Client);
}

void TPlxLayerPolygon::DrawPolygonBitmap(const TFloatRect& Location, const TFloatRect& Client) {
  // Tells the handler at the end whether the bitmap already has a ground. SizeBitmap may have left
  // it uncleared, so a failure before that point has to clear it, while a later one keeps what was
  // drawn.
  bool ground = false;
  try {
    TPolygon32 t;
    UpdateAdaptivePolygon(Client);
    BuildPolygon(t, Location, Client);
    // The drawing settings are taken from mPolygon last, whatever BuildPolygon has put into t.
    t.SetAntialiased(mPolygon->Antialiased());
    t.SetAntialiasMode(mPolygon->AntialiasMode());
    t.SetFillMode(mPolygon->FillMode());
    t.SetClosed(mPolygon->Closed());
    const TRect r = mBitmap->BoundsRect();
    mFill->BeginCache(mBitmap.get(), r);
    TLayerFinally endFill([&] { mFill->EndCache(); });
    // The prepared surface replaces every pixel; without one the bitmap starts cleared.
    const bool prepare = !KeepsBlackGround() && mFill->Cache() && !mFill->Cache()->Empty();
    if (!prepare) mBitmap->Clear(0);
    ground = true;
    if (prepare) mFill->PrepareSurface(mBitmap.get(), r);
    mFill->DrawPolygon(mBitmap.get(), t);
    // A disabled stroke draws nothing: its bitmap would blend only transparent pixels.
    if (mStroke->Enable() && mStroke->Width() > 0) {
      // The stroke's own bitmap, reused between drawings.
      TBitmap32& stroke = *mTempBitmap;
      stroke.SetSize(mBitmap->Width(), mBitmap->Height());
      PlxCopyResampler(&stroke, mBitmap.get());
      PlxCopyDrawMode(&stroke, mBitmap.get());
      mStroke->BeginCache(mBitmap.get(), r);
      TLayerFinally endStroke([&] { mStroke->EndCache(); });
      // The stroke's surface covers a whole bitmap and would hide the fill if it were laid on
      // mBitmap, hence the separate one.
      mStroke->PrepareSurface(&stroke, r);
      mStroke->DrawPolygon(&stroke, t);
      // Blending lets the transparent pixels of the stroke's bitmap leave the fill visible.
      stroke.SetDrawMode(dmBlend);
      mBitmap->Draw(0, 0, stroke);
    }
  } catch (...) {
    // What was drawn stays.
    if (!ground) mBitmap->Clear(0);
  }
}

void TPlxLayerPolygon::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerBitmap::LoadNoteProp(Note, Pack);
  mFill->LoadNoteChild(Note, Pack);
  mStroke->LoadNoteChild(Note, Pack);
}

void TPlxLayerPolygon::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerBitmap::SaveNoteProp(Note, Pack);
  mFill->SaveNoteChild(Note, Pack);
  mStroke->SaveNoteChild(Note, Pack);
}

// --- TPlxLayerText --------------------------------------------------------------------------------

void TPlxLayerText::Construct() {
  TPlxLayerPolygon::Construct();
  mText = TPlxText::Create(this);
  Stroke()->SetWidth(0.3f);
  // The stroke gets a pointer to the text's height and not a copy, so its relative width can
  // follow the text as the height changes.
  Stroke()->SetTextHeightPointer(mText->HeightPointer());
  SetProp(true);
  SetHitAlpha(false);
  // The text builds its outlines for the client rectangle already; fitting them again would
  // stretch every text to the full client.
  SetAdaptive(false);
  Fill()->BackColor = 0xFF000000u;
  SetLayerAnimation(laNone);
  SetProgressAnimation(1.0f);
}

void TPlxLayerText::Destruct() {
  if (mText) mText->Free();
  mText = nullptr;
  TPlxLayerPolygon::Destruct();
}

void TPlxLayerText::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerPolygon::DoAssign(From, Target);
  if (auto* from = dynamic_cast<TPlxLayerText*>(From)) mText->Assign(from->mText, Target);
}

void TPlxLayerText::DefaultLocation(float W, float H) {
  TPlxLayerPolygon::DefaultLocation(W, H);
  // The rectangle from the base class is a first guess, which is then fitted to the text.
  SetClient(mText->AdaptiveRect(Client(), true));
}

TStringList* TPlxLayerText::Database() const { return View() ? View()->Database() : nullptr; }

void TPlxLayerText::SetDatabaseTag(const QString& Value) {
  if (Value != mDatabaseTag) DoSetDatabaseTag(Value, mDatabaseTag);
}

void TPlxLayerText::DoSetDatabaseTag(const QString& Value, const QString& Old) {
  Bracketed(2, [&] {
    RecordChange(kLayerDatabaseTag, TPlxVariant(Value), TPlxVariant(Old));
    mDatabaseTag = Value;
    // Without a database, or with an empty tag, the layer keeps the text it has. The text is set
    // inside the same bracket as the tag, so both lead to one update.
    if (!mDatabaseTag.isEmpty())
      if (TStringList* database = Database()) mText->SetText(database->Values(mDatabaseTag));
  });
}

void TPlxLayerText::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kLayerDatabaseTag, Action, value)) mDatabaseTag = PlxVariantToString(value);
  }
  TPlxLayer::DoHistoryAction(Action, Note);
}

void TPlxLayerText::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerPolygon::LoadNoteProp(Note, Pack);
  mText->LoadNoteChild(Note, Pack);
  mDatabaseTag = Note.GetProperty(kLayerDatabaseTag, QString());
  // A text's shadow is blurred by at most a tenth of its shorter side (what the text page offers).
  for (TPlxObject* item : Effects()->Items())
    if (auto* shadow = dynamic_cast<TPlxEffectShadow*>(item)) shadow->HoldRelativeSmooth(PlxTextMaxShadowSmooth);
}

void TPlxLayerText::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerPolygon::SaveNoteProp(Note, Pack);
  mText->SaveNoteChild(Note, Pack);
  Note.SetProperty(kLayerDatabaseTag, mDatabaseTag, QString());
}

bool TPlxLayerText::KeepsBlackGround() const {
  // The first shadow in the list decides. While it is enabled DrawPolygonBitmap leaves out the
  // fill's prepared surface and starts from a cleared bitmap.
  for (TPlxObject* item : Effects()->Items())
    if (auto* shadow = dynamic_cast<TPlxEffectShadow*>(item)) return shadow->Enable();
  return false;
}

void TPlxLayerText::DrawBitmap(const TFloatRect& Location, const TFloatRect& Client) {
  // The polygon is built anew from the text for each drawing. The old outlines have to go first,
  // since the text adds to the polygon; then the text is fitted to the client, where the returned
  // rectangle is not needed, and only then are its outlines made.
  Polygon()->Clear();
  mText->AdaptiveRect(Client, false);
  mText->DrawPolygon(*Polygon(), Client);
  DrawPolygonBitmap(Location, Client);
}

void TPlxLayerText::DrawCurrentPolygon(const TFloatRect& Location, const TFloatRect& Client) {
  // Draws the polygon as it stands. PaintCharByChar needs this because DrawBitmap would replace
  // its first few characters by the whole text.
  DrawPolygonBitmap(Location, Client);
}

bool TPlxLayerText::PaintCharByChar(TBitmap32* Target, const TFloatRect& R, float P) {
  QString shown = mText->Text();
  // Spaces are not counted, so each step brings a visible character: "ab cd" counts as 4, and a
  // progress of 0.5 shows "ab".
  shown.remove(QLatin1Char(' '));
  const double p = std::isfinite(P) ? std::min(double{P}, 1.0) : 0.0;
  const auto n = static_cast<int32_t>(Round(static_cast<double>(shown.size()) * p));
  TFloatRect client = Client();
  TFloatRect location = Location();
  LocalLocation(location, client);
  try {
    SizeBitmap(location);
    Polygon()->Clear();
    mText->AdaptiveRect(client, false);
    TFloatRect filter;
    mText->DrawPolygon(*Polygon(), client, n, filter);
    if (!mBitmap->Empty()) {
      DrawCurrentPolygon(location, client);
      ApplyFiltersAndEffects(client);
    }
    const TRect dst(LayerRoundCoord(R.Left), LayerRoundCoord(R.Top), LayerRoundCoord(R.Right),
                    LayerRoundCoord(R.Bottom));
    // The buffer is sized to the rounded target rectangle, so the picture is scaled once, in the
    // mapping, and the final Draw copies it at its own size. Negative sizes are held at 0.
    mBuffer->SetSize(std::max(0, dst.Width()), std::max(0, dst.Height()));
    mBuffer->Clear(0);
    if (!mBitmap->Empty() && !mBuffer->Empty()) {
      TAffineTransformation t;
      const TFloatPoint o(R.Left, R.Top);
      t.MapRect(TFloatRect(0, 0, static_cast<float>(mBitmap->Width()), static_cast<float>(mBitmap->Height())),
                LayerMinus(GetCornerPosition(0), o), LayerMinus(GetCornerPosition(2), o),
                LayerMinus(GetCornerPosition(6), o));
      PlxTransform(*mBuffer, *mBitmap, t);
    }
    if (!mBuffer->Empty()) Target->Draw(dst, mBuffer->BoundsRect(), *mBuffer);
  } catch (...) {
    // A frame that cannot be drawn shows nothing of the layer.
  }
  // True also when the drawing failed, so that PaintAnimation does not show the whole text in
  // place instead.
  return true;
}

// --- TPlxLayerCurve -------------------------------------------------------------------------------

namespace {

// A page coordinate in 16.16 fixed point, saturated; a value that is no number gives 0.
TFixed CurveFixed(double Value) {
  // The upper 16 bits hold the whole part and the lower 16 the fraction: 1.5 becomes 98304. The
  // range ends just below 32768, so 40000 is held at the largest value instead of wrapping to a
  // negative one.
  if (!std::isfinite(Value)) return 0;
  const double v = std::nearbyint(Value * 65536.0);
  if (v >= 2147483647.0) return std::numeric_limits<TFixed>::max();
  if (v <= -2147483648.0) return std::numeric_limits<TFixed>::min();
  return static_cast<TFixed>(v);
}

double CurveFloat(TFixed Value) { return Value / 65536.0; }

// Switches the document's history off for the rest of an edit, so that the client change the edit
// makes is not recorded; on again at the end.
class TCurveHistoryOff {
public:
  // A history that is missing or already off is not remembered. With nested guards the inner one
  // thus does nothing, and the outer one alone switches the history on again.
  explicit TCurveHistoryOff(TPlxHistory* History) : mHistory(History && History->Enable() ? History : nullptr) {
    if (mHistory) mHistory->SetEnable(false);
  }
  ~TCurveHistoryOff() {
    if (mHistory) mHistory->SetEnable(true);
  }
  TCurveHistoryOff(const TCurveHistoryOff&) = delete;
  TCurveHistoryOff& operator=(const TCurveHistoryOff&) = delete;

private:
  TPlxHistory* mHistory;
};

}  // namespace

QString PlxCurveClusterText(const TArrayOfFixedPoint& Contour) {
  QString text;
  for (const TFixedPoint& p : Contour) {
    // Each number is followed by its own ";", so the points 10, 20 and 30, 40 become
    // "10;20;30;40;". PlxCurveClusterPoints reads this form back.
    text += FloatToStr(static_cast<double>(static_cast<float>(CurveFloat(p.X))), PlxDocumentFormat()) + QLatin1Char(';');
    text += FloatToStr(static_cast<double>(static_cast<float>(CurveFloat(p.Y))), PlxDocumentFormat()) + QLatin1Char(';');
  }
  return text;
}

TArrayOfFixedPoint PlxCurveClusterPoints(const QString& Text) {
  QStringList parts = Text.split(QLatin1Char(';'));
  // The ";" after the last number ends it and opens no part of its own.
  if (!parts.isEmpty() && parts.back().trimmed().isEmpty()) parts.removeLast();
  TArrayOfFixedPoint points;
  // An odd number of values cannot form pairs and gives an empty contour, not one with a guessed
  // last point. "10;20;30;40;" splits into five parts, of which the empty last one has been
  // removed, and gives two points. A part that is no number counts as 0.
  if (parts.size() % 2 != 0) return points;
  points.reserve(static_cast<size_t>(parts.size() / 2));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    points.push_back(TFixedPoint(CurveFixed(PlxStrToFloatDef(parts[i].trimmed(), 0)),
                                 CurveFixed(PlxStrToFloatDef(parts[i + 1].trimmed(), 0))));
  return points;
}

void TPlxLayerCurve::Construct() {
  TPlxLayer::Construct();
  mPolygon = std::make_unique<TPolygon32>();
  mPolygon->SetAntialiased(true);
  mPolygon->SetAntialiasMode(am32times);
  mPolygon->SetFillMode(pfWinding);
  mPolygon->SetClosed(false);
  mMode = lcm_Flat;
  // mFill is a stroke in spite of its name: it draws the line along the points, and its width sets
  // the margin in DoUpdate.
  mFill = TPlxStrokePolygon::Create(this);
  mFill->BeginUpdate();
  mFill->SetEnable(true);
  mFill->SetSolid(0xFF7F7F00u);
  mFill->EndUpdate(0);
  // -1 means that no vertex is held; a drag then moves the whole curve.
  mDragCluster = -1;
  mDragVertex = -1;
}

void TPlxLayerCurve::Destruct() {
  if (mFill) mFill->Free();
  mFill = nullptr;
  mPolygon.reset();
  TPlxLayer::Destruct();
}

void TPlxLayerCurve::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayer::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerCurve*>(From);
  if (!from) return;
  mFill->Assign(from->mFill, Target);
  if (!TargetAccepts<TPlxLayerCurve>(Target)) return;
  mPolygon->Assign(*from->mPolygon);
  mMode = from->mMode;
}

void TPlxLayerCurve::SetMode(TPlxLayerCurveMode Value) {
  if (Value != mMode) DoSetMode(Value, mMode);
}

void TPlxLayerCurve::DoSetMode(TPlxLayerCurveMode Value, TPlxLayerCurveMode Old) {
  ChangeValue(kCurveMode, mMode, Value, TPlxVariant(int64_t{Value}), TPlxVariant(int64_t{Old}));
}

TFloatRect TPlxLayerCurve::PointsBound() const { return mPolygon->GetBoundingRect(); }

// A changed client makes DoSetLocation fit the points to it. Here the new client equals their
// bounds, so the scale is 1 and the points stay where they are.
void TPlxLayerCurve::ClientToPoints() { SetClient(PointsBound()); }

void TPlxLayerCurve::MovePoint(int32_t Cluster, int32_t Vertex, const TFloatPoint& Point) {
  auto& contours = mPolygon->Points();
  // The indices come from drags and from history notes, so one that no longer exists is ignored
  // instead of reaching outside the arrays.
  if (Cluster < 0 || Vertex < 0 || static_cast<size_t>(Cluster) >= contours.size()) return;
  auto& contour = contours[static_cast<size_t>(Cluster)];
  if (static_cast<size_t>(Vertex) >= contour.size()) return;
  TFixedPoint& p = contour[static_cast<size_t>(Vertex)];
  const TFloatPoint o(static_cast<float>(CurveFloat(p.X)), static_cast<float>(CurveFloat(p.Y)));
  const TFixedPoint target(CurveFixed(Point.X), CurveFixed(Point.Y));
  // The comparison is made in fixed point, so a move too small to change the stored value opens no
  // bracket and leaves no history record.
  if (target.X == p.X && target.Y == p.Y) return;
  Bracketed(2, [&] {
    const bool change = History && History->BeginChange(this);
    if (change) {
      TPlxHistoryNote* note = History->ActiveNote();
      note->SetValue(this, kCurveMovePoint, TPlxVariant(int64_t{0}), TPlxVariant(int64_t{0}));
      note->SetValue(this, kCurveMovePointCluster, TPlxVariant(int64_t{Cluster}), TPlxVariant(int64_t{Cluster}));
      note->SetValue(this, kCurveMovePointVertex, TPlxVariant(int64_t{Vertex}), TPlxVariant(int64_t{Vertex}));
      // The new coordinate is stored first and the old one second. DoHistoryAction asks for the
      // one that belongs to undo or redo and gives it back to MovePoint.
      note->SetValue(this, kCurveMovePointCoord, Point, o);
    }
    {
      // Fitting the client to the moved points would record a change of location as well, and an
      // undo would then apply both. With the history off, the note holds the vertex move alone.
      TCurveHistoryOff off(History);
      // The distance has to be taken before p is overwritten. It is held in 64 bits, as the
      // difference of two fixed-point values can exceed 32.
      const int64_t dx = int64_t{target.X} - p.X, dy = int64_t{target.Y} - p.Y;
      p = target;
      // In a cubic Bezier the points 0, 3, 6 and so on lie on the curve, and their neighbours are
      // control points. Moving point 3 takes 2 and 4 along by the same distance, so the tangents
      // keep their shape; moving a control point moves that point alone.
      if (mMode == lcm_CubicBezier && Vertex % 3 == 0) {
        auto shift = [&](TFixedPoint& q) {
          q.X = static_cast<TFixed>(std::clamp<int64_t>(q.X + dx, INT32_MIN, INT32_MAX));
          q.Y = static_cast<TFixed>(std::clamp<int64_t>(q.Y + dy, INT32_MIN, INT32_MAX));
        };
        if (Vertex > 1) shift(contour[static_cast<size_t>(Vertex) - 1]);
        if (static_cast<size_t>(Vertex) + 1 < contour.size()) shift(contour[static_cast<size_t>(Vertex) + 1]);
      }
      // During a drag the client is left alone so that the frame does not change under the mouse;
      // EndForce fits it afterwards.
      if (!Drag()) ClientToPoints();
    }
    if (change) History->EndChange();
  });
}

void TPlxLayerCurve::MovePoints(int32_t Cluster, const TFloatPoint& Offset) {
  if (Offset.X == 0 && Offset.Y == 0) return;
  auto& contours = mPolygon->Points();
  if (Cluster < -1 || (Cluster >= 0 && static_cast<size_t>(Cluster) >= contours.size())) return;
  Bracketed(2, [&] {
    const bool change = History && History->BeginChange(this);
    if (change) {
      TPlxHistoryNote* note = History->ActiveNote();
      // Several moves within one change add up in the same note: an earlier 3 and a new 4 are
      // stored as 7 for redo and -7 for undo, so one undo takes back the whole way.
      TFloatPoint total = Offset;
      TFloatPoint earlier;
      if (note->GetValue(this, kCurveMovePointsOffset, fha_Redo, earlier))
        total = TFloatPoint(earlier.X + Offset.X, earlier.Y + Offset.Y);
      note->SetValue(this, kCurveMovePoints, TPlxVariant(int64_t{0}), TPlxVariant(int64_t{0}));
      note->SetValue(this, kCurveMovePointsCluster, TPlxVariant(int64_t{Cluster}), TPlxVariant(int64_t{Cluster}), true);
      note->SetValue(this, kCurveMovePointsOffset, total, TFloatPoint(-total.X, -total.Y), true);
    }
    {
      TCurveHistoryOff off(History);
      const double sign = Cluster == -1 ? 1 : -1;
      const TFixed dx = CurveFixed(sign * Offset.X), dy = CurveFixed(sign * Offset.Y);
      if (Cluster == -1) {
        mPolygon->Offset(dx, dy);
      } else {
        for (TFixedPoint& q : contours[static_cast<size_t>(Cluster)]) {
          q.X = static_cast<TFixed>(std::clamp<int64_t>(int64_t{q.X} + dx, INT32_MIN, INT32_MAX));
          q.Y = static_cast<TFixed>(std::clamp<int64_t>(int64_t{q.Y} + dy, INT32_MIN, INT32_MAX));
        }
      }
      if (!Drag()) ClientToPoints();
    }
    if (change) History->EndChange();
  });
}

void TPlxLayerCurve::DoSetLocation(const TFloatRect& New, const TFloatRect& Old) {
  Bracketed(0, [&] {
    TPlxLayer::DoSetLocation(New, Old);
    if (mPolygon->Points().empty()) return;
    const TFloatRect c = Client();
    const TFloatRect b = PointsBound();
    double bw = double{b.Right} - b.Left, bh = double{b.Bottom} - b.Top;
    // A vertical or horizontal line has a bound without width or height. Its points all lie at
    // distance 0 from the bound's edge, so any divisor other than 0 gives the right place.
    if (bw == 0) bw = 1;
    if (bh == 0) bh = 1;
    const double sx = (double{c.Right} - c.Left) / bw, sy = (double{c.Bottom} - c.Top) / bh;
    // Each point keeps its relative place within the bounds: with bounds from 0 to 100 and a
    // client from 50 to 250, a point at 25 moves to 50 + 25 * 2 = 100. Both rectangles are read
    // before the loop, since the bounds change as the points do.
    for (auto& contour : mPolygon->Points())
      for (TFixedPoint& p : contour)
        p = TFixedPoint(CurveFixed(c.Left + (CurveFloat(p.X) - b.Left) * sx),
                        CurveFixed(c.Top + (CurveFloat(p.Y) - b.Top) * sy));
  });
}

void TPlxLayerCurve::EndForce() {
  // MovePoint leaves the client behind while a vertex is dragged; it catches up here, before the
  // base class ends the forced state.
  ClientToPoints();
  TPlxLayer::EndForce();
}

void TPlxLayerCurve::DoUpdate() {
  const double width = mFill->Enable() ? mFill->Width() : 0;
  double m = width / 1.2 + 1;
  if (!std::isfinite(m)) m = 1;
  const auto mf = static_cast<float>(m);
  SetMargin(TFloatRect(mf, mf, mf, mf));
  // A curve has no separate picture: it is drawn straight into mBuffer at the size of its
  // location. Under Force the old drawing stays, and the lines and handles from Paint show where
  // the points now are.
  if (!Force() && UpdateLevel() >= 2) {
    TFloatRect client = Client();
    TFloatRect location = Location();
    LocalLocation(location, client);
    try {
      mBuffer->SetSize(LayerPixelSize(location.Width()), LayerPixelSize(location.Height()));
    } catch (...) {
      mBuffer->SetSize(0, 0);
    }
    DrawCurve(location, client);
    TFloatRect position = Position();
    LocalPosition(position);
    Filters()->Apply(*mBuffer, client, ft_Pre);
    Effects()->Apply(this, *mBuffer, client);
    Filters()->Apply(*mBuffer, position, ft_Post);
  }
  TPlxLayer::DoUpdate();
}

void TPlxLayerCurve::DrawCurve(const TFloatRect& Location, const TFloatRect& Client) {
  try {
    const TFloatRect b = PointsBound();
    TPolygon32 t;
    t.Assign(*mPolygon);
    // The copy is shifted so that its bounds begin at the client's left-top inside the buffer:
    // bounds at 300 and a client at 11 give a shift of -289. mPolygon itself keeps its page
    // coordinates.
    t.Offset(-CurveFixed(double{b.Left} - Client.Left), -CurveFixed(double{b.Top} - Client.Top));
    BuildCurve(t, Location, Client);
    const TRect r = mBuffer->BoundsRect();
    mFill->BeginCache(mBuffer.get(), r);
    TLayerFinally end([&] { mFill->EndCache(); });
    mFill->PrepareSurface(mBuffer.get(), r);
    mFill->DrawPolygon(mBuffer.get(), t);
  } catch (...) {
    // What was drawn stays.
  }
}

void TPlxLayerCurve::BuildCurve(TPolygon32& Polygon, const TFloatRect& /*Location*/, const TFloatRect& /*Client*/) {
  // A flat curve is drawn as straight lines between its points. In the other modes each contour is
  // replaced by the points worked out along its curve, and the results are put one after another
  // into a single contour.
  if (mMode == lcm_Flat) return;
  TArrayOfFixedPoint joined;
  for (const auto& contour : Polygon.Points()) {
    TArrayOfFixedPoint points;
    switch (mMode) {
      case lcm_CubicBezier: points = GetCBezierPoints(contour); break;
      case lcm_CubicSpline: points = GetCSplinePoints(contour); break;
      case lcm_QuadraticBezier: points = GetQBezierPoints(contour); break;
      case lcm_QuadraticSpline: points = GetQSplinePoints(contour); break;
      case lcm_Flat: break;
    }
    joined.insert(joined.end(), points.begin(), points.end());
  }
  Polygon.Clear();
  if (!joined.empty()) Polygon.AddPoints(joined);
}

void TPlxLayerCurve::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // The marker's value has no meaning; that it exists says the note holds a move of a vertex.
    // The coordinate fetched for the action is the old one for undo and the new one for redo, so
    // the same MovePoint serves both and brings the control points along.
    if (Note->GetValue(this, kCurveMovePoint)) {
      int32_t cluster = -1, vertex = -1;
      if (Note->GetValue(this, kCurveMovePointCluster, Action, value)) cluster = static_cast<int32_t>(PlxVariantToInt(value));
      if (Note->GetValue(this, kCurveMovePointVertex, Action, value)) vertex = static_cast<int32_t>(PlxVariantToInt(value));
      TFloatPoint coord;
      if (Note->GetValue(this, kCurveMovePointCoord, Action, coord)) MovePoint(cluster, vertex, coord);
    }
    if (Note->GetValue(this, kCurveMovePoints)) {
      int32_t cluster = -1;
      if (Note->GetValue(this, kCurveMovePointsCluster, Action, value))
        cluster = static_cast<int32_t>(PlxVariantToInt(value));
      TFloatPoint offset;
      if (Note->GetValue(this, kCurveMovePointsOffset, Action, offset)) MovePoints(cluster, offset);
    }
    if (Note->GetValue(this, kCurveMode, Action, value))
      mMode = static_cast<TPlxLayerCurveMode>(PlxStoredOrdinal(PlxVariantToInt(value), lcm_QuadraticSpline, lcm_Flat));
  }
  TPlxLayer::DoHistoryAction(Action, Note);
}

void TPlxLayerCurve::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayer::LoadNoteProp(Note, Pack);
  mPolygon->Clear();
  auto& contours = mPolygon->Points();
  // Each matching child element becomes one contour in the order of the note. An element that
  // cannot be read still adds an empty one, so the contours after it keep their index.
  for (const TPlxXmlNote& child : Note.ChildNodes())
    if (child.IsElement() && child.Name() == kCurveCluster) contours.push_back(PlxCurveClusterPoints(child.Text()));
  // The stored number is held to the known modes before the cast, with lcm_Flat to fall back on.
  mMode = static_cast<TPlxLayerCurveMode>(
      PlxStoredOrdinal(Note.GetProperty(kCurveMode, int64_t{0}), lcm_QuadraticSpline, lcm_Flat));
  mFill->LoadNoteChild(Note, Pack);
}

void TPlxLayerCurve::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayer::SaveNoteProp(Note, Pack);
  for (const auto& contour : mPolygon->Points()) {
    TPlxXmlNote cluster = Note.CreateNote(kCurveCluster);
    cluster.SetText(PlxCurveClusterText(contour));
  }
  Note.SetProperty(kCurveMode, int32_t{mMode}, int32_t{0});
  mFill->SaveNoteChild(Note, Pack);
}

bool TPlxLayerCurve::VertexAt(const TFloatPoint& Screen, int32_t& Cluster, int32_t& Vertex) const {
  // Cluster and Vertex are written only when the result is true, so the caller must test it before
  // using them. Points are compared on the screen, so the handle is as easy to hit at any zoom,
  // and where handles overlap the first point wins.
  TPlxViewCorner* handle = Corner(11);
  if (!handle) return false;
  const auto& contours = mPolygon->Points();
  for (size_t c = 0; c < contours.size(); ++c)
    for (size_t v = 0; v < contours[c].size(); ++v) {
      const TFloatPoint p = ViewToScreen(FloatPoint(contours[c][v]), false);
      if (handle->HitTest(Screen, p) != crNone) {
        Cluster = static_cast<int32_t>(c);
        Vertex = static_cast<int32_t>(v);
        return true;
      }
    }
  return false;
}

TCursor TPlxLayerCurve::HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) {
  const TFloatPoint p = ScreenToView(Point);
  TCursor result = crNone;
  TPlxViewCorner* vertexHandle = Corner(11);
  if (Flag.testFlag(htf_Bitmap)) {
    bool hit;
    if (HitAlpha()) {
      hit = BufferHitTest(p);
    } else {
      const TFloatRect bp = BoundPosition();
      hit = p.X >= bp.Left && p.X < bp.Right && p.Y >= bp.Top && p.Y < bp.Bottom;
    }
    if (hit && View()) {
      TPlxViewCorner* c = Corner(DragMode() == ldm_Polygon || DragMode() == ldm_MultyTransform ? 5 : 0);
      if (c) result = c->Cursor;
    }
  }
  if (Flag.testFlag(htf_Corner) && DragMode() == ldm_Polygon && View() && vertexHandle) {
    int32_t cluster, vertex;
    if (VertexAt(Point, cluster, vertex)) result = vertexHandle->Cursor;
  }
  // With HitAlpha on, drawn pixels give the cursor of corner 5 in any mode, but a vertex handle
  // already found keeps its own.
  if ((!vertexHandle || result != vertexHandle->Cursor) && HitAlpha() && BufferHitTest(p))
    if (TPlxViewCorner* c = Corner(5)) result = c->Cursor;
  return result;
}

void TPlxLayerCurve::MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  TPlxLayer::MouseDown(Button, Shift, Point);
  if (DragMode() != ldm_Polygon || !View()) return;
  SetDrag(true);
  SetDragMouse(ScreenToView(Point));
  SetDragCorner(11);
  mDragCluster = -1;
  mDragVertex = -1;
  // The free bounds and the free point of the drag. MouseMove adds the mouse's way to them and
  // aligns a copy, so small moves are not swallowed by the grid.
  mTempBound = PointsBound();
  mTempPoint = TFloatPoint(0, 0);
  SetForce(true);
  int32_t cluster, vertex;
  if (VertexAt(Point, cluster, vertex)) {
    mDragCluster = cluster;
    mDragVertex = vertex;
    mTempPoint = FloatPoint(mPolygon->Points()[static_cast<size_t>(cluster)][static_cast<size_t>(vertex)]);
  }
}

void TPlxLayerCurve::MouseMove(TShiftState Shift, const TFloatPoint& Point) {
  TPlxLayer::MouseMove(Shift, Point);
  if (DragMode() != ldm_Polygon || DragCorner() != 11) return;
  const TFloatPoint a = ScreenToView(Point);
  const TFloatPoint d = LayerMinus(DragMouse(), a);
  TPlxGridRect* grid = Page() ? Page()->PageGridRect() : nullptr;
  if (mDragCluster == -1) {
    mTempBound = TFloatRect(mTempBound.Left - d.X, mTempBound.Top - d.Y, mTempBound.Right - d.X, mTempBound.Bottom - d.Y);
    // The whole curve is moved by its client rectangle; DoSetLocation then carries the points
    // along.
    SetClient(grid ? grid->Align(mTempBound, 5, false) : mTempBound);
  } else {
    mTempPoint = LayerMinus(mTempPoint, d);
    MovePoint(mDragCluster, mDragVertex, grid ? grid->Align(mTempPoint) : mTempPoint);
  }
  SetDragMouse(a);
}

void TPlxLayerCurve::MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  TPlxLayer::MouseUp(Button, Shift, Point);
  if (!Drag() || DragMode() != ldm_Polygon) return;
  // Level 2 draws the curve anew, which the updates under Force left out.
  Bracketed(2, [&] {
    SetForce(false);
    SetDrag(false);
  });
}

void TPlxLayerCurve::Paint(TBitmap32* Target, TPlxPaintFlag Flag) {
  TPlxLayer::Paint(Target, Flag);
  if (!Target || !Flag.testFlag(pf_Corner) || DragMode() != ldm_Polygon || !View()) return;
  TPlxViewCorner* handle = Corner(11);
  if (!handle) return;
  for (const auto& contour : mPolygon->Points())
    for (size_t j = 1; j < contour.size(); ++j) {
      if (mMode == lcm_CubicBezier && (j + 1) % 3 == 0) continue;
      const TFloatPoint a = ViewToScreen(FloatPoint(contour[j - 1]), false);
      const TFloatPoint b = ViewToScreen(FloatPoint(contour[j]), false);
      Target->LineFS(a.X, a.Y, b.X, b.Y, handle->StrokeColor);
    }
  // Handles come in a second pass so that no line is drawn over them.
  for (const auto& contour : mPolygon->Points())
    for (const TFixedPoint& v : contour) handle->Paint(Target, ViewToScreen(FloatPoint(v), false), Angle());
}

void RegisterPlxLayerClasses() {
  RegisterPlxClass<TPlxLayer>();
  RegisterPlxClass<TPlxLayerBitmap>();
  RegisterPlxClass<TPlxLayerImage>();
  RegisterPlxClass<TPlxLayerLogo>();
  RegisterPlxClass<TPlxLayerPicture>();
  RegisterPlxClass<TPlxLayerPolygon>();
  RegisterPlxClass<TPlxLayerText>();
  RegisterPlxClass<TPlxLayerCurve>();
}
