// The effect chain: its lists, settings and the processing of one frame.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/effects/EffectsSimple.h"
#include "foundation/UtilsBitmap.h"

namespace {

// Compares the virtual ClassName() exactly, so a derived class with a name of its own does not
// match. The chain can thus single out an effect by its stored name without its header.
bool EffChainIsClass(const TImageEffect& Effect, const QString& ClassName) { return Effect.ClassName() == ClassName; }

// Tests the real type by dynamic_cast, so derived classes match too and a null pointer gives
// false.
template <class T>
bool EffChainIsOf(const TImageEffect* Effect) {
  return dynamic_cast<const T*>(Effect) != nullptr;
}

}  // namespace

TVideoEffectsManager::TVideoEffectsManager() {
  FRenderImage.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  // The system list, automatic levels and the BCSH effect are built here and bound to this
  // manager. The two single effects are never replaced in this code, and the other methods use
  // them without a null test.
  CreateSysEffects();
  FAutoLevels = std::make_unique<TAutoLevelsEffect>();
  FAutoLevels->SetVideoEffectsManager(this);
  FSysBCSHEffect = std::make_unique<TSysBCSHEffect>();
  FSysBCSHEffect->SetVideoEffectsManager(this);
}

TVideoEffectsManager::~TVideoEffectsManager() = default;

// Appends without clearing, so it must run on an empty list, or every effect would be there twice.
// The order counts: OnOutputPaint applies the half turn and the flips in list order, and CopyFrom
// may change that order later.
void TVideoEffectsManager::CreateSysEffects() {
  FSysEffects.push_back(std::make_unique<TRotate90RightEffect>());
  FSysEffects.push_back(std::make_unique<TRotate90LeftEffect>());
  FSysEffects.push_back(std::make_unique<TRotate180Effect>());
  FSysEffects.push_back(std::make_unique<TFlipHEffect>());
  FSysEffects.push_back(std::make_unique<TFlipVEffect>());
  for (auto& e : FSysEffects) e->SetVideoEffectsManager(this);
}

// --- Frame processing -------------------------------------------------------------------------------

bool TVideoEffectsManager::PaintsWhenDisabled(const TImageEffect& Effect) const {
  return ForcedPaintCurve && EffChainIsClass(Effect, EffClassCurves);
}

// Has two paths. A fully opaque effect paints straight into the frame. Otherwise it paints a copy,
// which is then blended back with MasterAlpha as its weight: at 51 the result is about 51/255, one
// fifth, effect and four fifths old picture. ViaRender forces the second path even at 255.
void TVideoEffectsManager::PaintEffect(TImageEffect& Effect, TBitmap32& Bitmap32, bool ViaRender) {
  if (!ViaRender && Effect.MasterAlpha() == 255) {
    Effect.OnPaint32(Bitmap32);
    return;
  }
  // The render image is reused from frame to frame: no allocation while the size stays.
  if (FRenderImage.Width() != Bitmap32.Width() || FRenderImage.Height() != Bitmap32.Height())
    FRenderImage.SetSize(Bitmap32.Width(), Bitmap32.Height());
  // The whole frame: an effect may read beyond the clip rectangle (the white balance measures it all).
  const TRect clip = Bitmap32.ClipRect();
  // Copies width times height pixels in one run, which needs both bitmaps to have the same size;
  // the resize above ensures that. The cast widens the product before it can overflow 32 bits.
  std::copy(Bitmap32.Bits(), Bitmap32.Bits() + static_cast<size_t>(Bitmap32.Width()) * Bitmap32.Height(),
            FRenderImage.Bits());
  FRenderImage.SetClipRect(clip);
  // Only the copy is painted here, so an effect that throws on this path leaves Bitmap32 as it
  // was. On the direct path a half-painted frame can remain.
  Effect.OnPaint32(FRenderImage);
  // An effect that changed the size of its picture has nothing to blend back.
  if (FRenderImage.Width() != Bitmap32.Width() || FRenderImage.Height() != Bitmap32.Height()) return;
  FRenderImage.SetDrawMode(dmBlend);
  FRenderImage.SetCombineMode(cmBlend);
  // SetMasterAlpha keeps the value within 0 .. 255, so the cast loses nothing.
  FRenderImage.SetMasterAlpha(static_cast<uint8_t>(Effect.MasterAlpha()));
  // Source and target use the same rectangle, so each pixel blends with its own old value and the
  // picture outside the clip stays untouched.
  Bitmap32.Draw(clip.Left, clip.Top, clip, FRenderImage);
}

// Keeps one failing effect from ending the whole chain: a std::exception becomes false and the
// caller goes on with the next effect. Exceptions of other types pass through.
bool TVideoEffectsManager::PaintEffectGuarded(TImageEffect& Effect, TBitmap32& Bitmap32, bool ViaRender) {
  try {
    PaintEffect(Effect, Bitmap32, ViaRender);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Runs fixed stages: automatic levels, BCSH, static effects, dynamic effects, the Alpha blend, the
// shake, then flips and rotations. The result tells whether a stage had something to do, not that
// each step succeeded. FSourceImage and FRenderImage are members reused by each call, so one
// manager must not process two frames at the same time.
bool TVideoEffectsManager::OnOutputPaint(TBitmap32& Bitmap32, bool /*IsEncoder*/) {
  if (FLoading || Bitmap32.Width() == 0 || Bitmap32.Height() == 0) return false;
  bool result = false;
  try {
    // An empty rectangle means no limit from the chain: the bitmap keeps the clip it came with.
    if (FEffectRect.Width() > 0 && FEffectRect.Height() > 0) Bitmap32.SetClipRect(FEffectRect);
    // This effect and the next are painted without PaintEffectGuarded, so a std::exception from
    // them goes to the outer catch and skips all later stages.
    if (FAutoLevels->Enabled) {
      FAutoLevels->OnPaint32(Bitmap32);
      result = true;
    }
    if (FSysBCSHEffect->Enabled) {
      FSysBCSHEffect->OnPaint32(Bitmap32);
      result = true;
    }
    // At Alpha 100 nothing is mixed back, so the snapshot is dropped. Below 100 it is taken at
    // this point, after automatic levels and BCSH, so these two keep their full strength and Alpha
    // weakens only the effects painted before the blend.
    if (FAlpha == 100) {
      FSourceImage.SetSize(0, 0);
    } else {
      if (FSourceImage.Width() != Bitmap32.Width() || FSourceImage.Height() != Bitmap32.Height())
        FSourceImage.SetSize(Bitmap32.Width(), Bitmap32.Height());
      std::copy(Bitmap32.Bits(), Bitmap32.Bits() + static_cast<size_t>(Bitmap32.Width()) * Bitmap32.Height(),
                FSourceImage.Bits());
    }
    // First pass: the static effects.
    for (auto& e : FImageEffects) {
      // An effect with MasterAlpha 0 would blend to nothing, so it is skipped before any painting.
      if (e->MasterAlpha() == 0 || e->isDinamic()) continue;
      if (!e->Enabled && !PaintsWhenDisabled(*e)) continue;
      PaintEffectGuarded(*e, Bitmap32, false);
      result = true;
    }
    // Second pass: the dynamic effects; a shake waits for the Alpha blend (the last one only).
    TImageEffect* shake = nullptr;
    if (FDinamicEffectPaint) {
      for (auto& e : FImageEffects) {
        if (!e->isDinamic() || e->MasterAlpha() == 0) continue;
        if (!e->Enabled && !PaintsWhenDisabled(*e)) continue;
        if (EffChainIsClass(*e, EffClassShake)) {
          shake = e.get();
          continue;
        }
        // The horizontal line effect goes through the render image even at MasterAlpha 255. Unlike
        // in the first pass, an effect that throws does not set the result here.
        if (PaintEffectGuarded(*e, Bitmap32, EffChainIsClass(*e, EffClassHorizLine))) result = true;
      }
    }
    if (FAlpha != 100 && !FSourceImage.Empty()) {
      // Makes each snapshot pixel opaque, so that the master alpha set below alone decides the
      // weight of the blend.
      FSourceImage.ResetAlpha(255);
      FSourceImage.SetDrawMode(dmBlend);
      FSourceImage.SetCombineMode(cmBlend);
      // The snapshot gets the share that Alpha leaves over. Alpha 60 gives (25500 - 15300) / 100 =
      // 102, which is 40 % of 255; Alpha 0 gives 255, the unprocessed snapshot alone. SetAlpha
      // keeps FAlpha within 0 .. 100, so the value fits a byte.
      FSourceImage.SetMasterAlpha(static_cast<uint8_t>(std::nearbyint((25500.0 - 255.0 * FAlpha) / 100.0)));
      Bitmap32.Draw(TRect(0, 0, Bitmap32.Width(), Bitmap32.Height()), FSourceImage.BoundsRect(), FSourceImage);
    }
    if (shake && shake->Enabled) {
      // Painted after the blend, so the unshaken snapshot is not mixed over the moved picture.
      PaintEffectGuarded(*shake, Bitmap32, false);
      result = true;
    }
    // Quarter turns are only noted in this loop and painted after it, so they come after the half
    // turn and the flips wherever they stand in the list.
    bool right90 = false, left90 = false;
    for (auto& e : FSysEffects) {
      if (!e->Enabled) continue;
      if (EffChainIsOf<TRotate90RightEffect>(e.get())) {
        right90 = true;
      } else if (EffChainIsOf<TRotate90LeftEffect>(e.get())) {
        left90 = true;
      } else if (EffChainIsOf<TRotate180Effect>(e.get())) {
        // IgnoreRotate and IgnoreFlip suppress the painting only; the result still becomes true
        // for an enabled effect.
        if (!IgnoreRotate) e->OnPaint32(Bitmap32);
        result = true;
      } else if (EffChainIsOf<TFlipHEffect>(e.get()) || EffChainIsOf<TFlipVEffect>(e.get())) {
        if (!IgnoreFlip) e->OnPaint32(Bitmap32);
        result = true;
      }
    }
    // True when exactly one quarter turn is enabled. With both enabled, +90 and -90 cancel out,
    // and neither is painted.
    if (right90 != left90) {
      for (auto& e : FSysEffects) {
        if (!e->Enabled || !(EffChainIsOf<TRotate90RightEffect>(e.get()) || EffChainIsOf<TRotate90LeftEffect>(e.get()))) continue;
        if (!IgnoreRotate) e->OnPaint32(Bitmap32);
        result = true;
      }
    }
  } catch (const std::exception&) {
    // The processing ends at the failing step; what was applied stays.
  }
  // Stands after the catch, so the clip is also removed when a stage has thrown.
  Bitmap32.ResetClipRect();
  return result;
}

bool TVideoEffectsManager::OnOutputPaintBitmap(QImage& Bitmap, bool IsEncoder) {
  if (FLoading) return false;
  try {
    if (Bitmap.isNull()) return false;
    // The caller's image itself is converted, because the rows are copied back below as 32-bit
    // pixels.
    if (Bitmap.format() != QImage::Format_ARGB32) Bitmap = Bitmap.convertToFormat(QImage::Format_ARGB32);
    TBitmap32 work;
    work.FromImage(Bitmap);
    const bool result = OnOutputPaint(work, IsEncoder);
    work.ResetClipRect();
    if (work.Width() == Bitmap.width() && work.Height() == Bitmap.height()) {
      for (int32_t y = 0; y < work.Height(); ++y)
        std::copy(work.ScanLine(y), work.ScanLine(y) + work.Width(), reinterpret_cast<TColor32*>(Bitmap.scanLine(y)));
    } else {
      // The image keeps its own size. When the effects changed the size of the working bitmap, it
      // is drawn from the top left corner and whatever lies beyond the image's edge is cut off.
      QPainter painter(&Bitmap);
      work.DrawTo(painter, 0, 0);
    }
    return result;
  } catch (...) {
    return false;
  }
}

// Returns true once at least one system or image effect was initialised; automatic levels alone do
// not count. A size below 1 in either direction initialises nothing.
bool TVideoEffectsManager::Prepare(TPoint ImageSize) {
  if (ImageSize.X < 1 || ImageSize.Y < 1) return false;
  bool result = false;
  FAutoLevels->Init(ImageSize);
  for (auto& e : FSysEffects) {
    e->Init(ImageSize);
    result = true;
  }
  for (auto& e : FImageEffects) {
    e->Init(ImageSize);
    result = true;
  }
  return result;
}

void TVideoEffectsManager::GetPreview(TBitmap32* OriginalBitmap, TBitmap32* Img, int32_t W, int32_t H) {
  if (!OriginalBitmap || !Img) return;
  // The default of 160 x 160 applies only when both sizes are -1.
  if (W == -1 && H == -1) W = H = 160;
  ResizeBitmap32Into(OriginalBitmap, Img, W, H, true);
  OnOutputPaint(*Img, false);
}

// --- Image effects ----------------------------------------------------------------------------------

void TVideoEffectsManager::AddImageEffect(std::unique_ptr<TImageEffect> Effect) {
  if (Effect) FImageEffects.push_back(std::move(Effect));
}

// The new effect is bound to this manager but not yet in its list; the caller owns it and can pass
// it to AddImageEffect.
std::unique_ptr<TImageEffect> TVideoEffectsManager::CreateEffByType(TEffTypes EffTypes) {
  const TEffectClassInfo* info = FindEffectKind(EffTypes);
  if (!info) return nullptr;
  std::unique_ptr<TImageEffect> effect = CreateEffectFromInfo(*info, true);
  if (effect) effect->SetVideoEffectsManager(this);
  return effect;
}

void TVideoEffectsManager::DeleteImageEffect(int32_t IDx) {
  if (IDx < 0 || IDx >= ImageEffectsCount()) return;
  // Destroys the effect, so pointers got from GetImageEffect for it become invalid, and the
  // indexes of all later effects drop by one.
  FImageEffects.erase(FImageEffects.begin() + IDx);
}

void TVideoEffectsManager::UpdEffect(int32_t EffID, const TImageEffect* Effect) {
  if (TImageEffect* e = GetImageEffect(EffID)) e->CopyFrom(Effect);
}

bool TVideoEffectsManager::GetEffState(int32_t IDx) const {
  const TImageEffect* e = GetImageEffect(IDx);
  return e && e->Enabled;
}

QString TVideoEffectsManager::GetEffName(int32_t IDx) const {
  const TImageEffect* e = GetImageEffect(IDx);
  return e ? e->Name() : QString();
}

void TVideoEffectsManager::ChangeStateImageEff(int32_t IDx) {
  if (TImageEffect* e = GetImageEffect(IDx)) e->Enabled = !e->Enabled;
}

// Returns the effect's new index, or -1 when nothing moved: 2 becomes 1, while 0 is already first
// and gives -1.
int32_t TVideoEffectsManager::PresetItemUp(int32_t IDx) {
  if (IDx <= 0 || IDx >= ImageEffectsCount()) return -1;
  std::swap(FImageEffects[IDx], FImageEffects[IDx - 1]);
  return IDx - 1;
}

int32_t TVideoEffectsManager::PresetItemDown(int32_t IDx) {
  if (IDx < 0 || IDx >= ImageEffectsCount() - 1) return -1;
  std::swap(FImageEffects[IDx], FImageEffects[IDx + 1]);
  return IDx + 1;
}

// The manager keeps ownership of the effect. Null for an index out of range is what UpdEffect,
// GetEffState, GetEffName and ChangeStateImageEff rely on instead of checking the range
// themselves.
TImageEffect* TVideoEffectsManager::GetImageEffect(int32_t Index) const {
  if (Index < 0 || Index >= ImageEffectsCount()) return nullptr;
  return FImageEffects[Index].get();
}

int32_t TVideoEffectsManager::GetImageEffectIndex(TEffTypes EffTypeID) const {
  for (int32_t i = 0; i < ImageEffectsCount(); ++i)
    if (FImageEffects[i]->EFType() == EffTypeID) return i;
  return -1;
}

// Searches from the end, so with several curves effects the last one is returned; the toning and
// overlay lookups return the first.
TImageEffect* TVideoEffectsManager::CurvesEffect() const {
  for (auto it = FImageEffects.rbegin(); it != FImageEffects.rend(); ++it)
    if (EffChainIsClass(**it, EffClassCurves)) return it->get();
  return nullptr;
}

TImageEffect* TVideoEffectsManager::ToningEffect() const {
  for (const auto& e : FImageEffects)
    if (EffChainIsClass(*e, EffClassToning)) return e.get();
  return nullptr;
}

TImageEffect* TVideoEffectsManager::VideoOverlayEffect() const {
  for (const auto& e : FImageEffects)
    if (EffChainIsClass(*e, EffClassVideoOverlay)) return e.get();
  return nullptr;
}

bool TVideoEffectsManager::UsedEffects(TEffsType EffTypes) const {
  for (const auto& e : FImageEffects)
    if (e->Enabled && EffTypes.Contains(e->EFType())) return true;
  return false;
}

bool TVideoEffectsManager::UsedDinamicEffects() const {
  for (const auto& e : FImageEffects)
    if (e->Enabled && e->isDinamic()) return true;
  return false;
}

// --- System effects ---------------------------------------------------------------------------------

TImageEffect* TVideoEffectsManager::GetSysEffect(int32_t Index) const {
  if (Index < 0 || Index >= SysEffectsCount()) return nullptr;
  return FSysEffects[Index].get();
}

// One index runs over both lists, system effects first. With five system effects, index 4 is the
// last of them and index 7 is image effect 2. A negative index takes the first branch and gives
// null.
TImageEffect* TVideoEffectsManager::GetEffect(int32_t Index) const {
  if (Index < SysEffectsCount()) return GetSysEffect(Index);
  return GetImageEffect(Index - SysEffectsCount());
}

TImageEffect* TVideoEffectsManager::FindSysEffect(const QString& ClassName) const {
  for (const auto& e : FSysEffects)
    if (e->ClassName() == ClassName) return e.get();
  return nullptr;
}

TImageEffect* TVideoEffectsManager::FlipHEffect() const { return FindSysEffect(QStringLiteral("TFlipHEffect")); }
TImageEffect* TVideoEffectsManager::FlipVEffect() const { return FindSysEffect(QStringLiteral("TFlipVEffect")); }

// Adds up the enabled rotations without reducing the sum: right plus half turn gives 270, left
// alone gives -90, and right plus left gives 0.
int32_t TVideoEffectsManager::AngleRotate() const {
  int32_t angle = 0;
  for (const auto& e : FSysEffects) {
    if (!e->Enabled) continue;
    if (EffChainIsOf<TRotate90RightEffect>(e.get())) angle += 90;
    else if (EffChainIsOf<TRotate90LeftEffect>(e.get())) angle -= 90;
    else if (EffChainIsOf<TRotate180Effect>(e.get())) angle += 180;
  }
  return angle;
}

void TVideoEffectsManager::SetAngleRotate(int32_t Angle) {
  // After ClearSysEffects the list is empty and FindSysEffect would find nothing to enable.
  if (FSysEffects.empty()) CreateSysEffects();
  DisableRotate();
  // The remainder keeps the sign of Angle, hence the negative cases: -450 gives -90 and selects
  // the left turn. Setting 270 also selects it, so AngleRotate then returns -90. An angle such as
  // 45 matches no case and leaves all rotations off.
  const int32_t r = Angle % 360;
  QString cls;
  if (r == 90 || r == -270) cls = QStringLiteral("TRotate90RightEffect");
  else if (r == 180 || r == -180) cls = QStringLiteral("TRotate180Effect");
  else if (r == 270 || r == -90) cls = QStringLiteral("TRotate90LeftEffect");
  if (TImageEffect* e = cls.isEmpty() ? nullptr : FindSysEffect(cls)) e->Enabled = true;
}

void TVideoEffectsManager::DisableRotate() {
  for (auto& e : FSysEffects)
    if (EffChainIsOf<TRotateEffect>(e.get())) e->Enabled = false;
}

void TVideoEffectsManager::SetAreaRotate(const TRect& Area) {
  FAreaRotate = Area;
  for (auto& e : FSysEffects) {
    if (auto* left = dynamic_cast<TRotate90LeftEffect*>(e.get())) left->FAreaRotate = Area;
    if (auto* right = dynamic_cast<TRotate90RightEffect*>(e.get())) right->FAreaRotate = Area;
  }
}

void TVideoEffectsManager::ResetSysEffects() {
  for (auto& e : FSysEffects) e->Enabled = false;
}

void TVideoEffectsManager::ClearSysEffects() { FSysEffects.clear(); }

// --- Whole chain ------------------------------------------------------------------------------------

void TVideoEffectsManager::ClearImageEffects() {
  FImageEffects.clear();
  CategoryIndex = -1;
  PresetIndex = -1;
}

void TVideoEffectsManager::ClearEffects() {
  FAlpha = 100;
  ClearImageEffects();
  ResetSysEffects();
  FAutoLevels->Enabled = false;
}

// Unlike ClearEffects, this keeps the image effects with their settings in the list and only
// switches them off.
void TVideoEffectsManager::DisableEffects() {
  FAlpha = 100;
  for (auto& e : FImageEffects)
    if (e) e->Enabled = false;
  ResetSysEffects();
  FAutoLevels->Enabled = false;
}

void TVideoEffectsManager::CopyImageEffectsFrom(const TVideoEffectsManager* Manager) {
  // Without a source, the settings go back to their defaults but the image effects stay; CopyFrom
  // clears them itself before it calls this.
  if (!Manager) {
    ResetSysEffects();
    FAutoLevels->Enabled = false;
    FSysBCSHEffect->Enabled = false;
    FSpeedItemIndex = 5;
    FSpeedVideo = 1.0;
    FVideoStabFilter = 0;
    return;
  }
  FAlpha = Manager->FAlpha;
  // The own list is emptied before the source's is read, so Manager must be a different object.
  ClearImageEffects();
  // Copies clone by class name through the registry; a class it lacks is skipped.
  for (const auto& source : Manager->FImageEffects) {
    std::unique_ptr<TImageEffect> copy = CreateEffectByClassName(source->ClassName());
    if (!copy) continue;
    copy->SetVideoEffectsManager(this);
    copy->CopyFrom(source.get());
    copy->Enabled = source->Enabled;
    FImageEffects.push_back(std::move(copy));
  }
  FSysBCSHEffect->CopyFrom(Manager->FSysBCSHEffect.get());
  FSpeedItemIndex = Manager->FSpeedItemIndex;
  FSpeedVideo = Manager->FSpeedVideo;
  FVideoStabFilter = Manager->FVideoStabFilter;
}

void TVideoEffectsManager::CopyFrom(const TVideoEffectsManager* Manager) {
  if (!Manager) {
    ClearImageEffects();
    CopyImageEffectsFrom(nullptr);
    return;
  }
  // Copies state and order of the system effects that both managers have; a class absent here is
  // not created. With [left, right] as source and [right, left] here, the left turn is found at 1
  // and moved to 0, and the orders agree.
  for (int32_t i = 0; i < Manager->SysEffectsCount(); ++i) {
    const TImageEffect* source = Manager->FSysEffects[i].get();
    for (int32_t j = 0; j < SysEffectsCount(); ++j) {
      if (FSysEffects[j]->ClassName() != source->ClassName()) continue;
      FSysEffects[j]->CopyFrom(source);
      FSysEffects[j]->Enabled = source->Enabled;
      // Moved to the source's place, so the order follows the source.
      std::unique_ptr<TImageEffect> moved = std::move(FSysEffects[j]);
      FSysEffects.erase(FSysEffects.begin() + j);
      // The list is one shorter after the erase, so the target is limited to its end in case the
      // source's list is longer.
      const int32_t to = std::min(i, SysEffectsCount());
      FSysEffects.insert(FSysEffects.begin() + to, std::move(moved));
      break;
    }
  }
  CopyImageEffectsFrom(Manager);
}

TActiveEffects TVideoEffectsManager::IsActive() const {
  TActiveEffects result;
  if (FAutoLevels->Enabled) result.Include(aeAutoLevels);
  const TBCSHValues& v = FSysBCSHEffect->Values();
  // An enabled BCSH effect with all four values at 0 does not count as active.
  if (FSysBCSHEffect->Enabled && (v.Brightness != 0 || v.Contrast != 0 || v.Saturation != 0 || v.Hue != 0))
    result.Include(aeBCSH);
  if (FSpeedVideo != 1.0) result.Include(aeSpeed);
  if (FVideoStabFilter != 0) result.Include(aeStab);
  result.Bits |= IsImageEffectsActive().Bits;
  for (const auto& e : FSysEffects)
    if (e->Enabled) {
      result.Include(aeSysEffects);
      break;
    }
  return result;
}

TActiveEffects TVideoEffectsManager::IsImageEffectsActive() const {
  TActiveEffects result;
  for (const auto& e : FImageEffects)
    if (e->Enabled) {
      result.Include(aeEffects);
      break;
    }
  return result;
}

// --- Settings ---------------------------------------------------------------------------------------

void TVideoEffectsManager::SetAlpha(int32_t Value) { FAlpha = std::clamp(Value, 0, 100); }

void TVideoEffectsManager::SetEffectRect(const TRect& Value) {
  if (Value == FEffectRect) return;
  // Passes the rectangle to the dynamic effects now in the list; for the chain itself it becomes
  // the clip rectangle in OnOutputPaint.
  for (auto& e : FImageEffects)
    if (e->isDinamic()) e->SetEffectRect(Value);
  FEffectRect = Value;
}

void TVideoEffectsManager::SetFPS(double Value) {
  if (Value != fFPS) fFPS = Value;
}
