// The frames of photo, title and virtual sources: read by their own decode task's frame input, on its
// worker: the prepared picture, a title laid out anew for its time, pan and zoom through the parity's
// render thread, and the item's per-frame effects.
#include "engine/effects/EffectsManager.h"
#include "engine/media/ImagePlayerDocument.h"
#include "engine/media/PlayerNewFrame.h"
#include "engine/render/RenderJob.h"
#include "foundation/UtilsGeometry.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"

namespace {

bool RenderPhotoChainActive(const TVideoEffectsManager* M) { return M && !M->IsActive().Empty(); }

// Picture fitted into Frame (aspect kept, centred), over black.
void RenderPhotoFit(const TBitmap32& Picture, TBitmap32& Frame) {
  const bool Same = Picture.Width() == Frame.Width() && Picture.Height() == Frame.Height();
  // A picture of the frame's size copied whole covers every pixel: nothing to clear first.
  if (Same && !Picture.Empty() && Picture.DrawMode() == dmOpaque && Frame.ClipRect() == Frame.BoundsRect()) {
    Frame.Draw(0, 0, Picture);
    return;
  }
  Frame.Clear(0xFF000000u);
  if (Picture.Empty()) return;
  if (Same) {
    Frame.Draw(0, 0, Picture);
    return;
  }
  const TRect R = AspectFitRect(Frame.BoundsRect(), Picture.Width(), Picture.Height(), taCenter, taVerticalCenter);
  Frame.Draw(R, Picture.BoundsRect(), Picture);
}

}  // namespace

int32_t TfrmMain::FIAReadFramePhotoCanvas(TObject* Sender, TBitmap32& Canvas, TInputFrameInfo& Info) {
  if (StopConvert) return FFReadEnd;
  auto* Adapter = dynamic_cast<TFrameInputAdapter*>(Sender);
  const int32_t I = Adapter ? int32_t(Adapter->Tag) : -1;
  if (I < 0 || I >= static_cast<int32_t>(VideoList.size()) || !VideoList[size_t(I)]) return FFReadEnd;
  TVideo& V = *VideoList[size_t(I)];
  const int64_t t = Info.TimeStamp, ms = t / 1000;
  const int32_t FW = FFrameWidth, FH = FFrameHeight;

  if (!V.PicturePrepared) {
    V.LoadOrigPhoto(PhotoContext());
    V.PicturePrepared = true;
    // Only an animated title draws its page again: otherwise the frame picture (BitMap) is all the
    // later frames read, and the page and its document go.
    if (!V.FAnimated) {
      if (V.BmpOrigPhoto) V.BmpOrigPhoto->SetSize(0, 0);
      V.PLX.reset();
    }
  }
  if (!V.BmpOrigPhoto) V.BmpOrigPhoto = std::make_unique<TBitmap32>();
  if (!V.BitMap) V.BitMap = std::make_unique<TBitmap32>();

  // An animated title is laid out anew whenever the time leaves its window.
  if (V.FAnimated && V.PLX && (ms <= V.FPlxPrevTime || ms >= V.FPlxNextTime)) {
    V.DrawTitleAtTime(V.Clip ? V.Clip->Duration : ms, ms);
    if (RenderPhotoChainActive(V.ManagerStaticEffect.get())) V.ManagerStaticEffect->OnOutputPaint(*V.BmpOrigPhoto, true);
    if (V.BitMap->Width() != FW || V.BitMap->Height() != FH) V.BitMap->SetSize(FW, FH);
    RenderPhotoFit(*V.BmpOrigPhoto, *V.BitMap);
  }

  // Pan and zoom: the part of the picture for this time, at the frame's size.
  // Once the render thread holds the texture the picture is let go: its size stays known.
  const TBitmap32* Pan = V.BmpPhotoPanZoom.get();
  const TPoint PanSize = V.PhotoPanZoomSize;
  int32_t OW = 0, OH = 0;
  if (V.PanZoomInfo.Apply && (V.PhotoTextureLoaded || (Pan && !Pan->Empty())) &&
      RenderPanZoomOutputSize(PanSize.X, PanSize.Y, V.PanZoomInfo.RectBgn, FW, FH, OW, OH)) {
    const float T =
        PanZoomEase(V.PanZoomInfo.TpMotion, RenderPanZoomProgress(V.PanZoomInfo, t, V.TimeStart, V.OrigTimeLength));
    const TFloatRect Rect = RenderPanZoomRect(V.PanZoomInfo, T);
    TThreadOpenGLRender* GL = (I % 2 == 0 ? FThreadOpenGLRender1 : FThreadOpenGLRender2).get();
    if (!GL) throw Exception(QStringLiteral("TfrmMain: no pan-and-zoom renderer for source %1").arg(I));
    // The texture is uploaded with the item's first frame; later frames only move the rectangle,
    // which stays between the item's two (a motion that overshoots them may read any part).
    const bool Load = !V.PhotoTextureLoaded;
    const TMotionType Motion = V.PanZoomInfo.TpMotion;
    const bool Between = Motion != mtBounceOut && Motion != mtBounceInOut;
    const TTextureReach Reach{V.PanZoomInfo.RectBgn, V.PanZoomInfo.RectEnd, OW, OH};
    QString Error;
    if (!GL->Render(Pan, Load, Rect, OW, OH, V.PanZoomInfo.FilterMode, V.PhotoWork, Error,
                    Load && Between ? &Reach : nullptr)) {
      if (StopConvert) return FFReadEnd;
      throw Exception(Error);
    }
    V.PhotoTextureLoaded = true;
    if (Load) {
      // The texture holds the picture now. Every later frame of this item takes this branch (its
      // sizes do not change) and draws its frame picture anew before reading it, so the prepared
      // picture of the frame's size goes too (an animated title draws into it).
      V.BmpPhotoPanZoom.reset();
      if (!V.FAnimated) V.BitMap->SetSize(0, 0);
    }
    if (RenderPhotoChainActive(V.ManagerStaticEffect.get())) V.ManagerStaticEffect->OnOutputPaint(V.PhotoWork, true);
    // A zoomed view narrower or lower than the frame is centred on black, or between blurred copies
    // of its edges when the item asks for blurred margins (as its picture without pan and zoom).
    const int32_t Tp = V.Clip ? V.Clip->PositionInfo.Tp : V.PositionInfo.Tp;  // as the picture was placed
    if (V.FUseBackgroundBlur && Tp == 1 && V.PhotoWork.Width() <= FW && V.PhotoWork.Height() <= FH &&
        (V.PhotoWork.Width() < FW || V.PhotoWork.Height() < FH)) {
      V.BitMap->SetSize(FW, FH);
      V.BitMap->Clear(0xFF000000u);
      DrawBlurBackground(V.BlurBackground(), V.PhotoWork, *V.BitMap);
    } else if (!RenderPhotoChainActive(V.ManagerEffect()) && Canvas.Width() == FW && Canvas.Height() == FH) {
      // No effect draws on this frame's picture: it is fitted straight into the canvas.
      RenderPhotoFit(V.PhotoWork, Canvas);
      return 0;
    } else {
      V.BitMap->SetSize(FW, FH);
      RenderPhotoFit(V.PhotoWork, *V.BitMap);
    }
  }

  // The per-frame effects work on a copy: the prepared picture stays for the next frame.
  TVideoEffectsManager* M = V.ManagerEffect();
  if (RenderPhotoChainActive(M)) {
    V.PhotoWork.Assign(*V.BitMap);
    M->SetCurrentPTS(t);
    M->OnOutputPaint(V.PhotoWork, true);
    RenderPhotoFit(V.PhotoWork, Canvas);
  } else {
    RenderPhotoFit(*V.BitMap, Canvas);
  }
  return 0;
}
