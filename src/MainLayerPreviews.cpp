// The layer tracks' small previews and the frames of overlay videos on the canvas.
#include "Main.h"
#include "Units/effects/Censorship.h"
#include "Units/preview/Players.h"
#include "Units/project/Storyboard.h"
#include "Units/timeline/TimeLineWavePaint.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/WorkerRuns.h"
#include "mainwindow/LibMainForm.h"
#include "platform/base/MainThread.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

// Releases the painting freeze on leaving a scope (only on the user-interface thread, the only one
// that may touch the window).
struct TPreviewsFreeze {
  explicit TPreviewsFreeze(QWidget* Window) : FOn(IsMainThread()) {
    if (FOn) LockWindowUpdateNested(Window);
  }
  ~TPreviewsFreeze() {
    if (FOn) LockWindowUpdateNested(nullptr);
  }
  TPreviewsFreeze(const TPreviewsFreeze&) = delete;
  TPreviewsFreeze& operator=(const TPreviewsFreeze&) = delete;
  bool FOn;
};

// A video picture layer's image, nil for any other layer.
TPlxImage* PreviewsVideoImage(TPlxLayer* L) {
  auto* P = dynamic_cast<TPlxLayerPicture*>(L);
  return P && P->Image() && P->Image()->IsVideo() ? P->Image() : nullptr;
}

// B given the layer's proportions on the canvas: its height from its width and the layer's location
// (unchanged for a layer or a picture without a width).
void PreviewsLayerProportions(TBitmap32& B, const TPlxLayer* L) {
  const TFloatPoint S = L->LocationSize();
  if (B.Empty() || !(S.X > 0) || !(S.Y > 0)) return;
  const double H = std::nearbyint(double(B.Width()) / S.X * S.Y);
  if (H >= 1 && H <= 16384) ResizeBitmap32(&B, B.Width(), int32_t(H), false);
}

// B brought to height 34, its width following; an empty picture stays empty.
void PreviewsToVideoHeight(TBitmap32& B) {
  if (B.Empty()) return;
  const double W = std::trunc(34.0 / B.Height() * B.Width());
  ResizeBitmap32(&B, std::max(1, int32_t(std::min(W, 16384.0))), 34, true);
}

// A picture track's preview: a wide picture fitted into 28 x 28, a tall one into 32 x 28 (1 x 34 when
// it would be no pixel wide), drawn at alpha 180.
void PreviewsToPictureSize(TBitmap32& B) {
  if (!B.Empty()) {
    if (B.Width() >= B.Height())
      ResizeBitmap32(&B, 28, 28, true);
    else if (std::trunc(34.0 / B.Height() * B.Width()) == 0)
      ResizeBitmap32(&B, 1, 34, false);
    else
      ResizeBitmap32(&B, 32, 28, true);
  }
  B.SetMasterAlpha(180);
}

// The layer's own picture (a GIF's preview when it has one), with a draft resampler.
std::unique_ptr<TBitmap32> PreviewsWorkBitmap(TPlxLayerImage* L) {
  auto Work = std::make_unique<TBitmap32>();
  Work->SetResampler(TResampler(TResamplerClass::TDraftResampler));
  Work->SetMasterAlpha(255);
  bool Gif = false;
  if (L->Image() && L->Image()->AnimatedGIF()) {
    TBitmap32 G;
    if (L->GetPreviewGifBitmap(G) && !G.Empty()) {
      Work->Assign(G);
      Gif = true;
    }
  }
  if (!Gif && L->Bitmap()) Work->Assign(*L->Bitmap());
  Work->SetResampler(TResampler(TResamplerClass::TDraftResampler));
  Work->SetMasterAlpha(255);
  return Work;
}

}  // namespace

void TMainForm::UpdateVideoLayers() {
  if (!TimeLine) return;
  UpdateVideoLayers(TimeLine->LayerLayers(), 0, false);
  UpdateVideoLayers(TimeLine->LayerVideoLayers(), 0, false);
}

void TMainForm::UpdateVideoLayers(TlayersList& LayerLayers, int64_t ACurrentTime, bool AUpdareMimiPreview) {
  // The layers in the lane's order; the frames of a batch of them are read ahead, as many files at a
  // time as the process has processors, and a batch's frames are all that is held at once.
  struct TLayerFrame {
    TLayerTrack* Track = nullptr;
    TPlxLayerPicture* Layer = nullptr;
    TPlxImage* Image = nullptr;
    int64_t Position = 0;
    bool Read = false;  // a frame is decoded for this layer
    QString File, Effects;
    TVLCropInfo Crop;
    TBitmap32 Frame;
    TVideoLayerFrameRead Facts;
    std::exception_ptr Error;
  };
  std::vector<std::unique_ptr<TLayerFrame>> Layers;
  for (int32_t i = 0; i < LayerLayers.Count(); ++i) {
    TLayerTrack* Track = LayerLayers.GetLayer(i);
    for (const TPlxRec& Rec : Track->FArrPlxData) {
      auto* L = dynamic_cast<TPlxLayerPicture*>(Rec.PlxLayer);
      if (TPlxImage* Image = PreviewsVideoImage(L)) {
        auto F = std::make_unique<TLayerFrame>();
        F->Track = Track;
        F->Layer = L;
        F->Image = Image;
        Layers.push_back(std::move(F));
      }
    }
  }
  const auto Batch = size_t(AllowedProcessorCount());
  for (size_t From = 0; From < Layers.size(); From += Batch) {
    const size_t To = std::min(Layers.size(), From + Batch);
    const bool ReadFrames = !OverlayPlaying();
    for (size_t n = From; n < To; ++n) {
      TLayerFrame& F = *Layers[n];
      auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(F.Track);
      F.Position = F.Image->VideoCutBgn() + (ACurrentTime > 0 ? ACurrentTime - F.Track->CutBegin : 0);
      F.Read = VideoTrack && ReadFrames;
      if (!F.Read) continue;
      F.File = F.Image->FileName();
      F.Effects = VideoTrack->EffectsData;
      F.Crop = VideoTrack->CropInfo;
    }
    RunOnWorkers(int32_t(To - From), int32_t(Batch), [&](int32_t k) {
      TLayerFrame& F = *Layers[From + size_t(k)];
      if (!F.Read) return;
      try {
        F.Facts = ReadVideoLayerFrame(F.File, F.Position, F.Crop, F.Effects, F.Frame, Batch > 1 ? 1 : 0);
      } catch (...) {
        F.Error = std::current_exception();
      }
    });
    for (size_t n = From; n < To; ++n) {
      TLayerFrame& F = *Layers[n];
      TPlxImage* Image = F.Image;
      auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(F.Track);
      if (!AUpdareMimiPreview) F.Layer->BeginUpdate();
      try {
        if (VideoTrack) {
          VideoTrack->VideoFileName = Image->FileName();
          if (VideoTrack->WavePaintData) VideoTrack->WavePaintData->FileName = Image->FileName();
          VideoTrack->VideoMaxDuration = Image->VideoDuration();
          VideoTrack->VideoCutBgn = Image->VideoCutBgn();
          VideoTrack->VideoCutEnd = Image->VideoCutEnd();
          {
            std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
            Image->SetVideoCurrentTime(F.Position);
          }
          if (F.Read) {
            if (F.Error) std::rethrow_exception(F.Error);
            // Only the hand-over to the layer holds the painting lock.
            int32_t Rotation = Image->MetaAngle;
            if (F.Facts.Opened) Rotation = F.Facts.Rotation;
            ApplyVideoLayerFrameFacts(Image, F.Facts);
            std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
            if (!F.Frame.Empty()) {
              Image->VideoFrameChange(F.Frame);
              Image->AudioStreamCount = F.Facts.AudioStreamCount;
              VideoTrack->AudioStreamCount = F.Facts.AudioStreamCount;
              Image->MetaAngle = Rotation;
            }
          }
        }
      } catch (...) {
        if (!AUpdareMimiPreview) F.Layer->EndUpdate(2);
        throw;
      }
      if (!AUpdareMimiPreview) F.Layer->EndUpdate(2);
      if (AUpdareMimiPreview) {
        auto Work = std::make_unique<TBitmap32>();
        Work->SetResampler(TResampler(TResamplerClass::TDraftResampler));
        if (Image->Bitmap()) Work->Assign(*Image->Bitmap());
        RotateByMetaAngle(*Work, Image->MetaAngle);
        PreviewsToVideoHeight(*Work);
        F.Track->BitmapPreview = std::move(Work);
      }
      F.Frame.SetSize(0, 0);
    }
  }
}

void TMainForm::UppadePreviewLayer(TPlxLayerPicture* PlxLayer, TLayerTrack* LayerTrack) {
  if (!PlxLayer || !LayerTrack) return;
  TPreviewsFreeze Freeze(this);
  TBitmap32 Kept;
  if (PlxLayer->Image() && PlxLayer->Image()->Bitmap()) Kept.Assign(*PlxLayer->Image()->Bitmap());
  std::unique_ptr<TBitmap32> Work = PreviewsWorkBitmap(PlxLayer);
  PreviewsLayerProportions(*Work, PlxLayer);
  PreviewsToPictureSize(*Work);
  LayerTrack->BitmapPreview = std::move(Work);
  if (PlxLayer->Image() && !Kept.Empty()) PlxLayer->Image()->VideoFrameChange(Kept);
}

void TMainForm::UppadePreviewVideoLayer(TPlxLayer* PlxLayer, TLayerTrack* LayerTrack, bool FrameAtCutBegin) {
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(PlxLayer);
  if (!Picture || !LayerTrack || !Picture->Image()) return;
  TPlxImage* Image = Picture->Image();
  TPreviewsFreeze Freeze(this);
  // The layer's own frame comes back after the preview's: kept only when another one is decoded.
  TBitmap32 Kept;
  if (!FrameAtCutBegin && Image->Bitmap()) Kept.Assign(*Image->Bitmap());
  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(LayerTrack);
  if (!FrameAtCutBegin && !OverlayPlaying()) {
    TVLCropInfo Crop;
    const QString Effects = VideoTrack ? VideoTrack->EffectsData : QString();
    if (VideoTrack) Crop = VideoTrack->CropInfo;
    TBitmap32 Frame;
    int32_t Audio = 0, Rotation = Image->MetaAngle;
    LoadVideoLayerFrame(Image, Image->FileName(), Image->VideoCutBgn(), Crop, Effects, Frame, Audio, Rotation);
    if (!Frame.Empty()) {
      std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
      Image->VideoFrameChange(Frame);
      Image->MetaAngle = Rotation;
    }
  }
  std::unique_ptr<TBitmap32> Work = PreviewsWorkBitmap(Picture);
  if (VideoTrack && VideoTrack->Censors && VideoTrack->Censors->Active() && !Work->Empty())
    VideoTrack->Censors->DrawCensure(*Work, Image->VideoCutBgn() / 1000, 20, 0, false, false);
  PreviewsLayerProportions(*Work, Picture);
  RotateByMetaAngle(*Work, Image->MetaAngle);
  PreviewsToVideoHeight(*Work);
  LayerTrack->BitmapPreview = std::move(Work);
  if (!Kept.Empty()) {
    std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
    Image->VideoFrameChange(Kept);
  }
}

// After a load or an undo rebuilt the lanes: every picture track's preview from its first layer,
// the videos' too when VideoLayerUpdate (a video only once its frame is there). Text layers and
// videos without a frame keep theirs. Without VideoLayerUpdate (an undo or redo) a video track
// keeps the preview it was read back with, or had: its layer holds the frame at the playhead,
// not the one the preview was made of.
void TMainForm::InitTimeLineLayersPreview(bool VideoLayerUpdate) {
  if (!TimeLine) return;
  for (TlayersList* Lane : {&TimeLine->LayerLayers(), &TimeLine->LayerVideoLayers()}) {
    for (int32_t i = 0; i < Lane->Count(); ++i) {
      TLayerTrack* Track = Lane->GetLayer(i);
      if (!Track || Track->PlxCount() == 0) continue;
      auto* Picture = dynamic_cast<TPlxLayerPicture*>(Track->GetPlxLayerFromIndex(0));
      if (!Picture || !Picture->Image()) continue;
      TPlxImage* Image = Picture->Image();
      const bool Video = Image->IsVideo();
      if (Video && !VideoLayerUpdate) continue;
      if (Video && (!Image->Bitmap() || Image->Bitmap()->Width() == 0 || Image->Bitmap()->Height() == 0)) continue;
      std::unique_ptr<TBitmap32> Work = PreviewsWorkBitmap(Picture);
      if (Video) {
        RotateByMetaAngle(*Work, Image->MetaAngle);
        const TBitmap32* Mask = Image->MaskBitmap();
        if (Image->MaskApply() && !Image->MaskFileName().isEmpty() && Mask && Mask->Width() >= 1 &&
            Mask->Height() >= 1 && !Work->Empty()) {
          // The mask's blue byte lowers the picture's alpha; the colours stay.
          TBitmap32 M;
          M.SetResampler(TResampler(TResamplerClass::TDraftResampler));
          M.Assign(*Mask);
          ResizeBitmap32(&M, Work->Width(), Work->Height(), false);
          if (M.Width() == Work->Width() && M.Height() == Work->Height())
            for (int32_t y = 0; y < Work->Height(); ++y) {
              TColor32* P = Work->ScanLine(y);
              const TColor32* Q = M.ScanLine(y);
              for (int32_t x = 0; x < Work->Width(); ++x) {
                const uint32_t A = P[x] >> 24, B = Q[x] & 0xFF;
                if (B < A) P[x] = (P[x] & 0x00FFFFFFu) | (B << 24);
              }
            }
        }
        PreviewsToVideoHeight(*Work);
      } else {
        PreviewsToPictureSize(*Work);
      }
      Track->BitmapPreview = std::move(Work);
    }
  }
}
