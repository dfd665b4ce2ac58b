// The still picture of a photo, title page or virtual source: loaded once, cropped, censored, given
// its static effects, placed into the composed frame, with the per-frame chain prepared for the rest.
#include <QFileInfo>
#include <cstring>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/ImagePlayerDocument.h"
#include "engine/render/RenderJob.h"
#include "foundation/Utils.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxUtils.h"

namespace {

// Larger pictures are never made: a side computed from stored sizes beyond this is refused.
constexpr int64_t kRenderPhotoMaxSide = 16384;

// Takes 64 bits so that a computed side is tested before it is narrowed to int32_t.
bool RenderPhotoSideOk(int64_t V) { return V >= 1 && V <= kRenderPhotoMaxSide; }

// B resampled to exactly W x H (the caller keeps the aspect); nothing for a size out of range.
void RenderPhotoResize(TBitmap32& B, int64_t W, int64_t H) {
  if (B.Empty() || !RenderPhotoSideOk(W) || !RenderPhotoSideOk(H)) return;
  PlxResizeBitmap32(&B, static_cast<int32_t>(W), static_cast<int32_t>(H), false);
}

// The pixels of Rect (inside B) as a new picture, copied as they are.
void RenderPhotoCut(TBitmap32& B, const TRect& Rect) {
  // Rect must be non-empty and inside B, as the rows are copied without a check; CutPictureCrop
  // ensures both by intersecting first. Draw mode and master alpha are carried over by hand
  // because Part replaces B whole.
  TBitmap32 Part;
  Part.SetSize(Rect.Right - Rect.Left, Rect.Bottom - Rect.Top, false);
  for (int32_t y = 0; y < Part.Height(); ++y)
    std::memcpy(Part.ScanLine(y), B.ScanLine(Rect.Top + y) + Rect.Left, sizeof(TColor32) * Part.Width());
  Part.SetDrawMode(B.DrawMode());
  Part.SetMasterAlpha(B.MasterAlpha());
  B.AssignTaking(Part);
}

// Rect, a part of a picture of size From, where it lies once that picture is drawn onto To.
TRect RenderPhotoMapRect(const TRect& Rect, TPoint From, const TRect& To) {
  // Example: (100, 50, 300, 150) in a 400 x 200 picture drawn onto (0, 60, 800, 460) is scaled by
  // 2 and shifted, giving (200, 160, 600, 360). With an unknown source size the whole target is
  // returned.
  if (From.X < 1 || From.Y < 1) return To;
  const double sx = double(To.Right - To.Left) / From.X, sy = double(To.Bottom - To.Top) / From.Y;
  return TRect(To.Left + int32_t(Round(Rect.Left * sx)), To.Top + int32_t(Round(Rect.Top * sy)),
               To.Left + int32_t(Round(Rect.Right * sx)), To.Top + int32_t(Round(Rect.Bottom * sy)));
}

TRect RenderPhotoIntersect(const TRect& A, const TRect& B) {
  TRect R(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom));
  // Rectangles that do not meet give an empty result rather than a negative width or height.
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
  return R;
}

// Counted as changing with time whatever isDinamic says. LoadOrigPhoto uses the same test to
// switch effects off in the static chain and, negated, in the frame chain, so an image effect is
// left to one of the two.
bool RenderPhotoNoiseOrJitter(const TImageEffect& E) {
  return E.EFType() == eftAdditiveNoiseEffect || E.EFType() == eftJitterEffect;
}

bool RenderPhotoQuarterOrHalfTurn(const TImageEffect& E) {
  const QString N = E.ClassName();
  return N == QLatin1String("TRotate90RightEffect") || N == QLatin1String("TRotate90LeftEffect") ||
         N == QLatin1String("TRotate180Effect");
}

void RenderPhotoPrepareChain(TVideoEffectsManager& M, TPoint Size, const TRect& Rect) {
  M.Prepare(Size);
  M.SetEffectRect(Rect);
}

}  // namespace

// Returns false and leaves Pic untouched when it is empty or the crop misses it. Example: a crop
// with X 400 and W 1000 chosen on a 4000-wide original, applied to a picture loaded 2000 wide, is
// halved and takes columns 200 to 700.
bool CutPictureCrop(TBitmap32& Pic, const TCropInfo& CropInfo) {
  if (Pic.Empty()) return false;
  const double fx = CropInfo.SrcSize.X > 0 ? double(Pic.Width()) / CropInfo.SrcSize.X : 1.0;
  const double fy = CropInfo.SrcSize.Y > 0 ? double(Pic.Height()) / CropInfo.SrcSize.Y : 1.0;
  const int64_t L = Round(CropInfo.X * fx), T = Round(CropInfo.Y * fy);
  // Clamped to half the int32_t range, so neither the narrowing nor a later Right minus Left can
  // overflow, whatever sizes were stored.
  const TRect Want(int32_t(std::clamp<int64_t>(L, INT32_MIN / 2, INT32_MAX / 2)),
                   int32_t(std::clamp<int64_t>(T, INT32_MIN / 2, INT32_MAX / 2)),
                   int32_t(std::clamp<int64_t>(L + Round(CropInfo.W * fx), INT32_MIN / 2, INT32_MAX / 2)),
                   int32_t(std::clamp<int64_t>(T + Round(CropInfo.H * fy), INT32_MIN / 2, INT32_MAX / 2)));
  const TRect Cut = RenderPhotoIntersect(Want, Pic.BoundsRect());
  if (Cut.Right <= Cut.Left || Cut.Bottom <= Cut.Top) return false;
  RenderPhotoCut(Pic, Cut);
  return true;
}

// Runs in a fixed order: load, censor, turn for pan and zoom, crop, static effects, placement,
// then the fit into BitMap and the frame chain. Each step works on the pixels the last one left in
// BmpOrigPhoto. The crop flag is cleared at the end, so a second call does not crop unless it is
// set again.
void TVideo::LoadOrigPhoto(const TRenderPhotoContext& X) {
  const int32_t FW = X.FrameWidth, FH = X.FrameHeight;
  // What an earlier load left is dropped first, so the early return below leaves an empty photo
  // and no title document, yet a BitMap that is not null.
  BmpOrigPhoto = std::make_unique<TBitmap32>();
  PhotoPanZoomSize = TPoint(0, 0);
  FAnimated = false;
  PLX.reset();
  if (!RenderPhotoSideOk(FW) || !RenderPhotoSideOk(FH)) {
    AppLog->LogW(QStringLiteral("TVideo.LoadOrigPhoto: no frame size"));
    if (!BitMap) BitMap = std::make_unique<TBitmap32>();
    return;
  }
  const TRenderClip* C = Clip ? &*Clip : nullptr;
  const TPositionInfo Pos = C ? C->PositionInfo : PositionInfo;
  const TPoint R = X.Ratio;
  const bool RSet = R.X > 0 && R.Y > 0;
  const bool Title = C && C->TypeItem == tiTitle;
  const bool PanZoom = PanZoomInfo.Apply;
  TBitmap32& Pic = *BmpOrigPhoto;
  const auto Black = [&] {
    Pic.SetSize(FW, FH);
    Pic.Clear(0xFF000000u);
  };
  TPoint Z(0, 0);  // the size a fitted picture is shown at; (0, 0) unknown

  if (Title) {
    FAnimated = C->AnimatedLayers;
    PLX = NewImagePlayerPlxDocument();
    if (!PLX->LoadTemplate(C->LayersData, C->PlxTempDir)) {
      AppLog->LogW(QStringLiteral("TVideo.LoadOrigPhoto exception load file: ") + FileName);
      PLX.reset();
      Black();
    } else {
      // The page takes the frame's height and gets its width from the ratio: a frame height of
      // 1080 gives 1440 x 1080 at 4:3 and 1920 x 1080 at 16:9.
      const TFloatPoint Page = RSet ? TFloatPoint(float(double(FH) * R.X / R.Y), float(FH))
                                    : TFloatPoint(float(FW), float(FH));
      PLX->SetFormatSize(Page);
      const QString Animation = PLX->UserData();
      if (!Animation.isEmpty()) PLX->ApplyAnimation(Animation, C->Duration);
      const int64_t PW = Round(Page.X), PH = Round(Page.Y);
      if (RenderPhotoSideOk(PW) && RenderPhotoSideOk(PH)) {
        Pic.SetSize(int32_t(PW), int32_t(PH));
        DrawTitleAtTime(C->Duration, 0);
      } else {
        Black();
      }
    }
    if (!BitMap) BitMap = std::make_unique<TBitmap32>();
  } else {
    if (FileName.isEmpty() || FVirtual) {
      Black();
      if (!BitMap) BitMap = std::make_unique<TBitmap32>();
      BitMap->Clear(0);
    } else {
      const TPoint O = C ? C->OrigSize : TPoint(0, 0);
      if (CropInfo.FApply) {
        if (C) Z = C->PictureSize;
      } else if (O.X > 0 && O.Y > 0) {
        // A negative turn never counts as straight.
        const int32_t A = C ? C->AngleRotate : 0;
        // Fits the original into the frame by height, then by width if that is too wide. In 1920 x
        // 1080, 4000 x 3000 gives 1440 x 1080, while 4000 x 2000 first gives 2160 x 1080 and so
        // becomes 1920 x 960.
        if (A == 0 || A == 180) {
          Z = TPoint(int32_t(Round(double(FH) / O.Y * O.X)), FH);
          if (FW < Z.X) Z = TPoint(FW, int32_t(Round(double(FW) / O.X * O.Y)));
        } else {
          // For a turned picture the frame's sides change places, and Z is still the size before
          // the turn. 4000 x 3000 in 1920 x 1080 first gives 2560 x 1920, then 1080 x 810, which
          // stands 810 x 1080 after a quarter turn.
          Z = TPoint(int32_t(Round(double(FW) / O.Y * O.X)), FW);
          if (FH < Z.X) Z = TPoint(FH, int32_t(Round(double(FH) / O.X * O.Y)));
        }
      }
      if (!BitMap) BitMap = std::make_unique<TBitmap32>();
      BitMap->Clear(0);

      // Minus one asks for no limit. A crop limits loading to the original size, pan and zoom has
      // its own high bound to keep detail for zooming, and only the fit placement loads at the
      // shown size and may enlarge.
      int32_t MaxW = -1, MaxH = -1;
      bool Enlarge = false;
      if (CropInfo.FApply) {
        if (O.X > 0 && O.Y > 0) MaxW = O.X, MaxH = O.Y;
      } else if (PanZoom) {
        MaxW = MaxH = 11520;
      } else if (RenderPhotoSideOk(Z.X) && RenderPhotoSideOk(Z.Y) && Pos.Tp == 1) {
        MaxW = Z.X, MaxH = Z.Y;
        Enlarge = true;
      }
      QString Error = LoadPictureToBitmap32(&Pic, FileName, MaxW, MaxH);
      // A failed load is tried once more without limits, but only if limits were set; otherwise
      // the second try would be the same call.
      if ((!Error.isEmpty() || Pic.Empty()) && (MaxW > 0 || MaxH > 0)) {
        Enlarge = false;
        Error = LoadPictureToBitmap32(&Pic, FileName, -1, -1);
      }
      if (!Error.isEmpty() || Pic.Empty()) {
        AppLog->LogW(QStringLiteral("TVideo.LoadOrigPhoto exception load file: ") + FileName);
        Black();
      } else {
        // The side with the smaller gap is brought to the frame. 800 x 600 in 1920 x 1080 lacks
        // 480 rows and 1120 columns, so it becomes 1440 x 1080.
        if (Enlarge && Pic.Width() < FW && Pic.Height() < FH) {
          const int32_t w = Pic.Width(), h = Pic.Height();
          if (FH - h < FW - w)
            RenderPhotoResize(Pic, Round(double(w) * FH / h), FH);
          else
            RenderPhotoResize(Pic, FW, Round(double(h) * FW / w));
        }
        // Drawn before the turn, the crop and the effects, so the covered areas go through them
        // together with the picture.
        if (FCensors && FCensors->Active()) FCensors->DrawCensure(Pic, 0, 0, 0, false, false);
      }
    }
    // Pan and zoom works on the upright picture.
    if (PanZoom) {
      const int32_t A = C ? C->AngleRotate : 0;
      if (A == 90)
        Pic.Rotate90();
      else if (A == 180)
        Pic.Rotate180();
      else if (A == 270 || A == -90)
        Pic.Rotate270();
      if (!BmpPhotoPanZoom) BmpPhotoPanZoom = std::make_unique<TBitmap32>();
      // The copy is taken here, turned and censored but without crop or static effects. Pic is
      // turned as well, which is why the turning system effects are switched off in the static
      // chain further down.
      BmpPhotoPanZoom->Assign(Pic);
      PhotoPanZoomSize = TPoint(BmpPhotoPanZoom->Width(), BmpPhotoPanZoom->Height());
    }

    // The crop, scaled from the size it was chosen on; a crop outside the picture is cut to it.
    if (CropInfo.FApply && !Pic.Empty()) {
      if (!CutPictureCrop(Pic, CropInfo)) {
        AppLog->LogW(QStringLiteral("TVideo.LoadOrigPhoto: the crop of \"%1\" lies outside the picture; not cropped")
                         .arg(FileName));
      } else {
        // Only the height triggers the reduction. The new width follows the ratio, or Z without
        // one: a limited height of 2160 at 16:9 asks for 3840 x 2160.
        if (Pic.Height() > 2160) {
          TPoint Limited(Pic.Width(), Pic.Height());
          LimitFrameSize(Limited, true, 3840, 2160, true);
          const TPoint Q = RSet ? R : Z;
          TPoint Target = Limited;
          if (Q.X > 0 && Q.Y > 0) Target = TPoint(int32_t(Round(double(Limited.Y) / Q.Y * Q.X)), Limited.Y);
          if (RenderPhotoSideOk(Target.X) && RenderPhotoSideOk(Target.Y))
            PlxResizeBitmap32(&Pic, Target.X, Target.Y, true);
        }
      }
    }
  }

  // Static effects: applied once to the picture; what changes with time stays in the frame chain.
  if (EffectsData.isEmpty()) {
    // Without effect data both chains are emptied, so effects of an earlier load do not stay on.
    if (ManagerStaticEffect) ManagerStaticEffect->ClearEffects();
    if (FManagerEffect) FManagerEffect->ClearEffects();
  } else {
    ManagerStaticEffect = std::make_unique<TVideoEffectsManager>();
    ManagerStaticEffect->VideoOverlayEffectPlayerFlag = false;
    ManagerStaticEffect->LoadFromString(EffectsData, true, false);
    if (!FManagerEffect) {
      FManagerEffect = std::make_unique<TVideoEffectsManager>();
      FManagerEffect->VideoOverlayEffectPlayerFlag = false;
    }
    // Copied before the loops below disable anything: the frame chain needs the time-dependent
    // effects still enabled as loaded.
    FManagerEffect->CopyFrom(ManagerStaticEffect.get());
    for (int32_t i = 0; i < ManagerStaticEffect->ImageEffectsCount(); ++i) {
      TImageEffect* E = ManagerStaticEffect->GetImageEffect(i);
      if (E && (E->isDinamic() || RenderPhotoNoiseOrJitter(*E))) E->Enabled = false;
    }
    if (PanZoom)
      for (int32_t i = 0; i < ManagerStaticEffect->SysEffectsCount(); ++i) {
        TImageEffect* E = ManagerStaticEffect->GetSysEffect(i);
        if (E && RenderPhotoQuarterOrHalfTurn(*E)) E->Enabled = false;
      }
    if (PanZoom)
      RenderPhotoPrepareChain(*ManagerStaticEffect, TPoint(FW, FH), TRect(0, 0, FW, FH));
    else
      RenderPhotoPrepareChain(*ManagerStaticEffect, TPoint(Pic.Width(), Pic.Height()), Pic.BoundsRect());
    TBCSHValues V;
    if (C) {
      // The automatic correction is added to the clip's own values, so a contrast of 10 becomes
      // 30. Without a clip, V keeps its defaults.
      const int32_t Plus = C->UpdateVideo.AutoContrastAndSatur ? 20 : 0;
      V.Brightness = C->UpdateVideo.Brightness;
      V.Contrast = C->UpdateVideo.Contrast + Plus;
      V.Saturation = C->UpdateVideo.Saturation + Plus;
      V.Hue = C->UpdateVideo.Hue;
    }
    ManagerStaticEffect->SysBCSHEffect()->SetValues(V);
    ManagerStaticEffect->SysBCSHEffect()->Enabled = true;
    if (!Pic.Empty()) ManagerStaticEffect->OnOutputPaint(Pic, false);
  }

  // Placement in the composed frame (photos, title pages and sources of no clip kind).
  TRect PicRect;  // where the picture lies in the frame F
  bool Placed = false;
  const int32_t w = Pic.Width(), h = Pic.Height();
  if ((TypeItem == 0 || TypeItem == 2 || TypeItem == 4) && w > 0 && h > 0 && Pos.Tp >= 0 && Pos.Tp <= 2) {
    TBitmap32 F;
    const auto Background = [&] { F.Clear(FUseBackgroundColor ? (0xFF000000u | Color32(FBackgroundColor)) : 0u); };
    Pic.SetDrawMode(dmBlend);
    if (Pos.Tp == 0) {
      // Fill: the overflow is cut off equally on both sides.
      int64_t NW = FW, NH = Round(double(FW) / w * h);
      // A 1600 x 1200 picture in a 1920 x 1080 frame becomes 1920 x 1440 and is drawn at OY =
      // -180, losing 180 rows above and below. A result too low for the frame is sized by height
      // instead.
      if (NH < FH) NW = Round(double(FH) * w / h), NH = FH;
      F.SetSize(FW, FH);
      Background();
      RenderPhotoResize(Pic, NW, NH);
      const int32_t OX = int32_t(Round((FW - Pic.Width()) / 2.0)), OY = int32_t(Round((FH - Pic.Height()) / 2.0));
      F.Draw(OX, OY, Pic);
      PicRect = RenderPhotoIntersect(TRect(OX, OY, OX + Pic.Width(), OY + Pic.Height()), F.BoundsRect());
    } else if (Pos.Tp == 1) {
      // Fit, with coloured, transparent or blurred bars.
      const TPoint ZK = (Z.X > 0 && Z.Y > 0) ? Z : TPoint(w, h);
      int64_t NW, NH;
      // Compares the picture's shape with the one it is shown in. If it is not flatter than that,
      // it is sized by height and corrected when too wide: 4000 x 2000 in 1920 x 1080 gives 2160 x
      // 1080, then 1920 x 960.
      if (h < Round(double(w) / ZK.X * ZK.Y) && (!(h > w) || h != FH)) {
        NW = FW, NH = Round(double(FW) / w * h);
      } else {
        NW = Round(double(FH) * w / h), NH = FH;
        if (NW > FW) NW = FW, NH = Round(double(FW) / w * h);
      }
      F.SetSize(FW, FH);
      Background();
      RenderPhotoResize(Pic, NW, NH);
      PicRect = AspectFitRect(F.BoundsRect(), Pic.Width(), Pic.Height(), taCenter, taVerticalCenter);
      const int32_t DX = (FW - Pic.Width()) / 2, DY = (FH - Pic.Height()) / 2;
      // Blur is drawn only where bars remain, and replaces the background colour filled in above.
      if (FUseBackgroundBlur && (DX > 0 || DY > 0)) {
        F.Clear(0xFF000000u);
        DrawBlurBackground(BlurBackground(), Pic, F);
      }
      F.Draw(PicRect, Pic.BoundsRect(), Pic);
    } else {
      // A custom rectangle on the layer canvas, then the canvas fitted into the frame.
      const TPoint Own(w, h);
      if (Pos.Width > 0 && Pos.Height > 0) PlxResizeBitmap32(&Pic, Pos.Width, Pos.Height, true);
      // The position is given in pixels of this canvas, not of the frame, so the picture is drawn
      // first and the canvas scaled afterwards. A clip picture width of 1280 at 16:9 makes it 1280
      // x 720.
      const int32_t CW = C ? C->PictureSize.X : 0;
      TPoint K = Own;
      if (CW > 0 && RSet)
        K = TPoint(CW, int32_t(Round(double(CW) * R.Y / R.X)));
      else if (CW > 0 && X.HostVideoWidth > 0 && X.HostVideoHeigth > 0)
        K = TPoint(CW, int32_t(Round(double(CW) * X.HostVideoHeigth / X.HostVideoWidth)));
      LimitFrameSize(K, true, 3840, 2160, true);
      // The upper clamp is one above the limit on purpose: a width that is too large fits int32_t
      // yet still fails the side test below, and the canvas falls back to the picture's own size.
      if (RSet) K.X = int32_t(std::clamp<int64_t>(Round(double(K.Y) / R.Y * R.X), 0, kRenderPhotoMaxSide + 1));
      if (!RenderPhotoSideOk(K.X) || !RenderPhotoSideOk(K.Y)) K = Own;
      F.SetSize(K.X, K.Y);
      Background();
      F.Draw(Pos.X, Pos.Y, Pic);
      PicRect = RenderPhotoIntersect(TRect(Pos.X, Pos.Y, Pos.X + Pic.Width(), Pos.Y + Pic.Height()), F.BoundsRect());
      if (RSet) {
        const TPoint Before(F.Width(), F.Height());
        PlxResizeBitmap32(&F, FW, FH, true);
        PicRect = RenderPhotoMapRect(PicRect, Before, F.BoundsRect());
      }
    }
    Pic.AssignTaking(F);
    Placed = true;
  }

  // The frame: the picture fitted into the composed size, centred.
  const TPoint Before(Pic.Width(), Pic.Height());
  // PicRect is still measured in the size kept in Before, so that had to be read ahead of this
  // resize.
  if (!Pic.Empty()) PlxResizeBitmap32(&Pic, FW, FH, true);
  if (!BitMap) BitMap = std::make_unique<TBitmap32>();
  if (BitMap->Width() != FW || BitMap->Height() != FH) BitMap->SetSize(FW, FH);
  BitMap->Clear(0);
  TRect Drawn(0, 0, FW, FH);
  if (!Pic.Empty()) {
    Drawn = AspectFitRect(TRect(0, 0, FW, FH), Pic.Width(), Pic.Height(), taCenter, taVerticalCenter);
    // Copied without blending, so transparent bars keep their alpha in the frame.
    Pic.SetDrawMode(dmOpaque);
    BitMap->Draw(Drawn, Pic.BoundsRect(), Pic);
  }
  PicRect = Placed ? RenderPhotoMapRect(PicRect, Before, Drawn) : Drawn;

  // The frame chain keeps only what changes with time.
  if (FManagerEffect) {
    TVideoEffectsManager& M = *FManagerEffect;
    if (PanZoom)
      RenderPhotoPrepareChain(M, TPoint(FW, FH), TRect(0, 0, FW, FH));
    else
      RenderPhotoPrepareChain(M, TPoint(BitMap->Width(), BitMap->Height()), PicRect);
    // The colour correction, the system effects and the unchanging image effects are already in
    // the pixels; left enabled here, they would be applied again on each frame.
    M.SysBCSHEffect()->Enabled = false;
    for (int32_t i = 0; i < M.ImageEffectsCount(); ++i) {
      TImageEffect* E = M.GetImageEffect(i);
      if (E && !E->isDinamic() && !RenderPhotoNoiseOrJitter(*E)) E->Enabled = false;
    }
    for (int32_t i = 0; i < M.SysEffectsCount(); ++i)
      if (TImageEffect* E = M.GetSysEffect(i)) E->Enabled = false;
    const double Rate = StrToFloatDefAnySep(X.FrameRate, 30);
    // A rate that is zero, negative, infinite or not a number is replaced by 30.
    M.SetFPS(Rate > 0 && std::isfinite(Rate) ? Rate : 30);
    auto* Overlay = dynamic_cast<TVideoOverlayEffect*>(M.VideoOverlayEffect());
    if (Overlay && Overlay->Enabled) {
      // The overlay is sized to the visible picture, not to the frame with its bars. The time
      // length from the context is set only if the effect reports that it does not use a decoder
      // after being asked to.
      Overlay->FrameSize = TPoint(PicRect.Right - PicRect.Left, PicRect.Bottom - PicRect.Top);
      Overlay->SetUseDecoder(true);
      if (!Overlay->UseDecoder()) Overlay->SetTimeLength(X.VideoOverlayTimeLength);
    }
  }
  // The crop is part of the picture now.
  CropInfo.FApply = false;
}
