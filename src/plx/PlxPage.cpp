#include "plx/PlxPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/PictureReader.h"
#include "plx/PlxCropLayer.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxFilter.h"
#include "plx/PlxFormat.h"
#include "plx/PlxGrid.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"
#include "plx/PlxXml.h"

namespace {

const QString kPageCropMode = QStringLiteral("CropMode");

// A screen coordinate rounded for a rectangle, held inside the 32-bit range.
int32_t PageRound(double Value) {
  if (!std::isfinite(Value)) return 0;
  return static_cast<int32_t>(std::clamp<double>(std::nearbyint(Value), -1073741824.0, 1073741824.0));
}

TRect PageRoundRect(const TFloatRect& R) {
  return TRect(PageRound(R.Left), PageRound(R.Top), PageRound(R.Right), PageRound(R.Bottom));
}

// A band width: the distance rounded down, 0 for what is no number.
int32_t PageBandWidth(double Value) {
  if (!std::isfinite(Value)) return 0;
  return static_cast<int32_t>(std::clamp<double>(std::floor(std::fabs(Value)), 0.0, 1073741824.0));
}

// The bitmap side for a length, or -1 when it cannot be one.
int32_t PageBitmapSide(double Value) {
  if (!std::isfinite(Value)) return -1;
  const double v = std::nearbyint(Value);
  if (v < 0 || v > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(v);
}

}  // namespace

TPlxLayerViewLink* TPlxPage::PageView() const { return mView; }

void TPlxPage::Attach() {
  OnSetPrintMode = [this](TPlxGraphic*, bool Mode) { mPrintMode = Mode; };
  OnGetPrintMode = [this](TPlxGraphic*, bool& Mode) { Mode = mPrintMode; };
  if (auto* view = dynamic_cast<TPlxView*>(Owner())) SetOwner(view->Pages());
  TPlxGraphic2::Attach();
}

void TPlxPage::Construct() {
  TPlxGraphic2::Construct();
  mView = nullptr;
  if (auto* list = dynamic_cast<TPlxGraphicList*>(Owner())) mView = dynamic_cast<TPlxView*>(list->Owner());
  mFormat = TPlxFormatPage::Create(this);
  mBitmap = std::make_unique<TBitmap32>();
  PlxSetDrawModes(mBitmap.get(), dmBlend, cmMerge);
  if (mView) PlxCopyResampler(mBitmap.get(), mView->Buffer());
  mTempBitmap = std::make_unique<TBitmap32>();
  mPrintBitmap = std::make_unique<TBitmap32>();
  mFill = TPlxFill::Create(this);
  mFill->BackColor = 0xFFFFFFFFu;
  mFilters = TPlxFilterCollection::Create(this);
  mEffects = TPlxEffectCollection::Create(this);
  mLayers = TPlxLayerCollection::Create(this);
  mGridRect = TPlxGridRect::Create(this);
  mGridAngle = TPlxGridAngle::Create(this);
  TPlxEffectConture::Create(mEffects);
  TPlxEffectBleed::Create(mEffects);
  mFill->SetSolid(0);
  mCropLayer = TPlxCropLayer::Create(this);
}

void TPlxPage::AfterConstruct() {
  SetVisible(false);
  SetLocationSize(mView ? mView->Format()->Size() : TFloatPoint(800, 600));
  SetBorderEnable(true);
  SetBorder(TFloatRect(1, 1, 1, 1));
  SetMarginEnable(true);
  TPlxGraphic2::AfterConstruct();
}

void TPlxPage::BeforeDestruct() {
  // Leave the selection while every member still exists: deselecting hides the page, and the
  // document repaints what stays.
  if (mView) mView->DeSelectPage(this, true);
  mDestroying = true;
  TPlxGraphic2::BeforeDestruct();
}

void TPlxPage::Destruct() {
  auto free = [](auto*& Member) {
    if (Member) Member->Free();
    Member = nullptr;
  };
  free(mCropLayer);
  free(mGridAngle);
  free(mGridRect);
  free(mLayers);
  free(mEffects);
  free(mFilters);
  free(mFill);
  mTempBitmap.reset();
  mPrintBitmap.reset();
  mBitmap.reset();
  free(mFormat);
  TPlxGraphic2::Destruct();
}

void TPlxPage::Detach() {
  TPlxGraphic2::Detach();
  if (mView) mView->DeSelectPage(this, true);
}

void TPlxPage::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic2::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxPage*>(From);
  if (!from) return;
  mFill->Assign(from->mFill, Target);
  mLayers->Assign(from->mLayers, Target);
  mFilters->Assign(from->mFilters, Target);
  mEffects->Assign(from->mEffects, Target);
  mGridRect->Assign(from->mGridRect, Target);
  mGridAngle->Assign(from->mGridAngle, Target);
}

TPlxCropLayer* TPlxPage::CropFrame() {
  if (!mCropLayer) mCropLayer = TPlxCropLayer::Create(this);
  return mCropLayer;
}

bool TPlxPage::CropMode() const { return mCropLayer && mCropLayer->CropMode(); }

void TPlxPage::SetCropMode(bool Value) {
  TPlxCropLayer* crop = CropFrame();
  crop->BeginUpdate();
  try {
    crop->SetCropMode(Value);
  } catch (...) {
    crop->EndUpdate(0);
    throw;
  }
  crop->EndUpdate(0);
}

TFloatRect TPlxPage::CropLocation() const {
  return mCropLayer ? mCropLayer->Location() : TFloatRect(-1, -1, -1, -1);
}

void TPlxPage::SetCropLocation(const TFloatRect& Value) {
  TPlxCropLayer* crop = CropFrame();
  crop->BeginUpdate();
  try {
    crop->SetLocation(Value);
  } catch (...) {
    crop->EndUpdate(0);
    throw;
  }
  crop->EndUpdate(0);
}

void TPlxPage::BeginUpdateLayers() {
  if (!mLayers) return;
  for (TPlxObject* item : mLayers->Items())
    if (auto* layer = dynamic_cast<TPlxObject2*>(item)) layer->BeginUpdate();
}

void TPlxPage::EndUpdateLayers(int32_t Level) {
  if (!mLayers) return;
  // A copy: an update run may not change the list, but a copy costs nothing and is safe.
  const std::vector<TPlxObject*> items = mLayers->Items();
  for (TPlxObject* item : items)
    if (auto* layer = dynamic_cast<TPlxObject2*>(item)) layer->EndUpdate(Level);
}

void TPlxPage::DoSetVisible(bool Value, bool Old) {
  Bracketed(0, [&] {
    TPlxGraphic2::DoSetVisible(Value, Old);
    if (!mView) return;
    if (Value)
      mView->SelectPage(this, false);
    else
      mView->DeSelectPage(this, true);
  });
}

void TPlxPage::DoUpdate() {
  if (mDestroying || !mEffects || !mBitmap) return;
  SetMargin(mEffects->CalcBorder(this));
  // A clear page's print makes no picture of its own (see Paint).
  if (UpdateLevel() >= 1 && !mPrintClear) {
    TFloatRect p = Position(), c = Client();
    LocalPosition(p, c);
    const int32_t w = PageBitmapSide(p.Width()), h = PageBitmapSide(p.Height());
    try {
      // A page of a stored size beyond the limit of decoded pictures has no bitmap: its fill is not
      // drawn, and nothing of that size is allocated.
      if (w < 0 || h < 0 || (w > 0 && h > 0 && !PictureDecodeFits(QSize(w, h)))) throw std::length_error("page bitmap");
      mBitmap->SetSize(w, h);
    } catch (...) {
      mBitmap->SetSize(0, 0);
    }
    if (!mBitmap->Empty()) {
      mFill->Draw(mBitmap.get());
      mFilters->Apply(*mBitmap, c, ft_Pre);
      mEffects->Apply(this, *mBitmap, c);
      mFilters->Apply(*mBitmap, p, ft_Post);
    }
  }
  TPlxGraphic2::DoUpdate();
}

void TPlxPage::Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) {
  if (!Buffer || mDestroying) return;
  TPlxGraphic2::Paint(Buffer, Flag);
  PlxCopyResampler(mBitmap.get(), Buffer);
  const bool print = Flag.testFlag(pf_Print);
  // A page whose picture would hold no alpha anywhere, blended over the buffer, leaves every pixel as
  // it was: a print neither makes nor draws it (a render prints every frame over a whole frame), only
  // its layers.
  const bool clear = print && PrintsClear();
  const TRect clip = Buffer->ClipRect();
  const int32_t level = UpdateLevel();
  // A print draws the page at the printer's size into the spare bitmap and then gives the page its
  // own picture and settings back; the spare keeps its pixels for the next print (a render prints
  // every frame), so nothing is copied or allocated per print.
  const TDrawMode drawMode = mBitmap->DrawMode();
  const TCombineMode combineMode = mBitmap->CombineMode();
  const uint8_t masterAlpha = mBitmap->MasterAlpha();
  const TResampler resampler = mBitmap->Resampler();
  auto restore = [&] {
    if (print) {
      mBitmap->SwapPixels(*mPrintBitmap);
      mBitmap->SetDrawMode(drawMode);
      mBitmap->SetCombineMode(combineMode);
      mBitmap->SetMasterAlpha(masterAlpha);
      mBitmap->SetResampler(resampler);
      SetUpdateLevel(level);
      mPrintClear = false;
    }
    Buffer->SetClipRect(clip);
  };
  if (print) {
    // A fill covers every pixel; without one the print starts from the page's own picture.
    if (!mFill || !mFill->Enable()) mPrintBitmap->AssignPixels(*mBitmap);
    mBitmap->SwapPixels(*mPrintBitmap);
    PlxCopyResampler(mBitmap.get(), Buffer);
  }
  try {
    if (print) {
      mPrintClear = clear;
      SetUpdateLevel(2);
      DoUpdate();
    }
    TFloatRect p = Position(), l = Location(), c = Client();
    LocalPosition(p, l, c);
    p = ViewToScreen(p, false);
    l = ViewToScreen(l, false);
    const TRect pr = PageRoundRect(p);
    if ((Flag.testFlag(pf_Bitmap) || print) && !clear)
      Buffer->Draw(pr, mBitmap->BoundsRect(), *mBitmap, print ? nullptr : &mScreenKeep);
    if (Flag.testFlag(pf_Bitmap)) {
      const TRect cr = Buffer->ClipRect();
      const TRect meet(std::max(pr.Left, cr.Left), std::max(pr.Top, cr.Top), std::min(pr.Right, cr.Right),
                       std::min(pr.Bottom, cr.Bottom));
      Buffer->SetClipRect(meet.Left < meet.Right && meet.Top < meet.Bottom ? meet : TRect(0, 0, 0, 0));
    }
    mLayers->Paint(Buffer, Flag);
    if (mCropLayer && mCropLayer->Visible()) mCropLayer->Paint(Buffer, Flag);
    if (Flag.testFlag(pf_Corner)) {
      const TRect lr = PageRoundRect(l);
      if (BorderEnable()) {
        const TRect widths(PageBandWidth(double{p.Left} - l.Left), PageBandWidth(double{p.Top} - l.Top),
                           PageBandWidth(double{p.Right} - l.Right), PageBandWidth(double{p.Bottom} - l.Bottom));
        if (widths.Left > 0 || widths.Top > 0 || widths.Right > 0 || widths.Bottom > 0) {
          PlxFillBand(Buffer, lr, widths, 0x7F7F7Fu, 127);
          const TColor32 dark = 0x7F3F3F3Fu, light = 0x7FBFBFBFu;
          Buffer->SetStipple({dark, dark, dark, light, light, light});
          Buffer->SetStippleCounter(0);
          Buffer->FrameRectTSP(lr.Left, lr.Top, lr.Right, lr.Bottom);
        }
      }
      Buffer->FrameRectTS(pr, 0x7F000000u);
    }
    mGridRect->Paint(Buffer, Flag);
    mGridAngle->Paint(Buffer, Flag);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

bool TPlxPage::PrintsClear() const {
  if (!mBitmap || mBitmap->DrawMode() != dmBlend || !mFill || !mFill->LeavesClear() || !mFilters || !mEffects)
    return false;
  for (TPlxObject* item : mFilters->Items())
    if (auto* filter = dynamic_cast<TPlxFilter*>(item); filter && filter->Enable()) return false;
  // As the effects apply: a bleed first among the enabled ones has nothing to extend and is skipped.
  int32_t enabled = 0;
  for (TPlxObject* item : mEffects->Items()) {
    auto* effect = dynamic_cast<TPlxEffect*>(item);
    if (!effect || !effect->Enable()) continue;
    if (enabled > 0 || !dynamic_cast<TPlxEffectBleed*>(effect)) return false;
    ++enabled;
  }
  return true;
}

void TPlxPage::Print(TBitmap32* Buffer) {
  BeginUpdate();
  BeginUpdateLayers();
  const bool border = BorderEnable();
  auto finish = [&] {
    SetBorderEnable(border);
    EndUpdateLayers(0);
    EndUpdate(0);
  };
  try {
    SetBorderEnable(true);
    TPlxGraphic2::Print(Buffer);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

TCursor TPlxPage::HitTest(const TFloatPoint& Point, TPlxHitTestFlag /*Flag*/) {
  if (!Enable() || mDestroying) return crNone;
  const TCursor cursor = mLayers->HitTest(Point);
  return cursor == crNone ? crDefault : cursor;
}

void TPlxPage::MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  mLayers->MouseDown(Button, Shift, Point);
  if (mLayers->Active()) return;
  if (mView) mView->UnSelectLayer(true);
  if (mCropLayer) mCropLayer->MouseDown(Button, Shift, Point);
}

void TPlxPage::MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  mLayers->MouseUp(Button, Shift, Point);
  if (!mLayers->Active() && mCropLayer) mCropLayer->MouseUp(Button, Shift, Point);
}

void TPlxPage::MouseMove(TShiftState Shift, const TFloatPoint& Point) {
  mLayers->MouseMove(Shift, Point);
  if (!mLayers->Active() && mCropLayer) mCropLayer->MouseMove(Shift, Point);
}

void TPlxPage::DoSetLocation(const TFloatRect& New, const TFloatRect& Old) {
  const TFloatRect old = Old, now = New;  // either may be the field itself
  Bracketed(2, [&] {
    TPlxGraphic2::DoSetLocation(now, old);
    TPlxHistoryPause pause(History);
    const double wo = double{old.Right} - old.Left, ho = double{old.Bottom} - old.Top;
    const double wn = double{now.Right} - now.Left, hn = double{now.Bottom} - now.Top;
    // A page that had no size gives no scale: its layers stay as they are.
    if (wo == 0 || ho == 0 || !std::isfinite(wo) || !std::isfinite(ho)) return;
    const double sx = wn / wo, sy = hn / ho;
    const auto scale = [sx, sy](TPlxGraphic1* Graphic) {
      const TFloatRect r = Graphic->Location();
      Graphic->SetLocation(TFloatRect(static_cast<float>(r.Left * sx), static_cast<float>(r.Top * sy),
                                      static_cast<float>(r.Right * sx), static_cast<float>(r.Bottom * sy)));
    };
    for (TPlxObject* item : mLayers->Items())
      if (auto* layer = dynamic_cast<TPlxGraphic1*>(item)) scale(layer);
    // The crop frame keeps its place on the page as the layers do: one that covered the page (as
    // every page read back without crop mode has it) covers the resized page.
    if (mCropLayer) scale(mCropLayer);
  });
}

void TPlxPage::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic2::SaveNoteProp(Note, Pack);
  mFill->SaveNoteChild(Note, Pack);
  if (mFilters->ValidCount() > 0) mFilters->SaveNoteChild(Note, Pack);
  if (mEffects->ValidCount() > 0) mEffects->SaveNoteChild(Note, Pack);
  if (mLayers->ValidCount() > 0) mLayers->SaveNoteChild(Note, Pack);
  if (mCropLayer) mCropLayer->SaveNoteChild(Note, Pack);
}

void TPlxPage::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic2::LoadNoteProp(Note, Pack);
  mFilters->Clear(true);
  mEffects->Clear(true);
  mLayers->Clear(true);
  mFill->LoadNoteChild(Note, Pack);
  mFilters->LoadNoteChild(Note, Pack);
  mEffects->LoadNoteChild(Note, Pack);
  mLayers->LoadNoteChild(Note, Pack);
  PlxKeepOnly<TPlxLayer>(mLayers);
  try {
    TPlxCropLayer* crop = CropFrame();
    const TPlxXmlNote child = Note.FindNote(crop->ClassName());
    if (child && !child.GetProperty(kPageCropMode, QString()).isEmpty()) {
      crop->LoadNoteChild(Note, Pack);
    } else {
      crop->SetCropMode(false);
      crop->SetLocation(Location());
    }
  } catch (...) {
    // A crop frame that cannot be read leaves the page as it is.
  }
}

void RegisterPlxPageClasses() { RegisterPlxClass<TPlxPage>(); }
