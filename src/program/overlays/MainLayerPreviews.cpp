// The layer tracks' small previews and the frames of overlay videos on the canvas.
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "program/window/Main.h"
#include "engine/effects/Censorship.h"
#include "engine/preview/Players.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/AppLog.h"
#include "foundation/WorkerRuns.h"
#include "program/routines/LibMainForm.h"
#include "platform/base/MainThread.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxObjectEx.h"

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

// One video picture layer of a lane and what a read of its frame needs and gives.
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

namespace {

// The video picture layers of Lane in its order, each with the place of its frame at ACurrentTime
// (and, where ReadFrames and the track is a video-layer track, what its read needs).
std::vector<std::unique_ptr<TLayerFrame>> CollectLayerFrames(TlayersList& Lane, int64_t ACurrentTime) {
  std::vector<std::unique_ptr<TLayerFrame>> Layers;
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    TLayerTrack* Track = Lane.GetLayer(i);
    for (const TPlxRec& Rec : Track->FArrPlxData) {
      auto* L = dynamic_cast<TPlxLayerPicture*>(Rec.PlxLayer);
      if (TPlxImage* Image = PreviewsVideoImage(L)) {
        auto F = std::make_unique<TLayerFrame>();
        F->Track = Track;
        F->Layer = L;
        F->Image = Image;
        F->Position = Image->VideoCutBgn() + (ACurrentTime > 0 ? ACurrentTime - Track->CutBegin : 0);
        Layers.push_back(std::move(F));
      }
    }
  }
  return Layers;
}

// F's read asked for when its track is a video-layer track and ReadFrames.
void PrepareLayerFrameRead(TLayerFrame& F, bool ReadFrames) {
  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(F.Track);
  F.Read = VideoTrack && ReadFrames;
  if (!F.Read) return;
  F.File = F.Image->FileName();
  F.Effects = VideoTrack->EffectsData;
  F.Crop = VideoTrack->CropInfo;
}

// What the layer's own picture tells its track (file, lengths, cuts), and its place in the video.
void ApplyLayerFrameSource(TLayerFrame& F, std::recursive_mutex& PaintLock) {
  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(F.Track);
  if (!VideoTrack) return;
  TPlxImage* Image = F.Image;
  VideoTrack->VideoFileName = Image->FileName();
  if (VideoTrack->WavePaintData) VideoTrack->WavePaintData->FileName = Image->FileName();
  VideoTrack->VideoMaxDuration = Image->VideoDuration();
  VideoTrack->VideoCutBgn = Image->VideoCutBgn();
  VideoTrack->VideoCutEnd = Image->VideoCutEnd();
  std::lock_guard<std::recursive_mutex> Lock(PaintLock);
  Image->SetVideoCurrentTime(F.Position);
}

// The read frame and what the read learnt of the file, handed to the layer and its track.
void HandLayerFrameRead(TLayerFrame& F, std::recursive_mutex& PaintLock) {
  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(F.Track);
  if (!VideoTrack || !F.Read) return;
  if (F.Error) std::rethrow_exception(F.Error);
  TPlxImage* Image = F.Image;
  int32_t Rotation = Image->MetaAngle;
  if (F.Facts.Opened) Rotation = F.Facts.Rotation;
  ApplyVideoLayerFrameFacts(Image, F.Facts);
  // Only the hand-over to the layer holds the painting lock.
  std::lock_guard<std::recursive_mutex> Lock(PaintLock);
  if (!F.Frame.Empty()) {
    Image->VideoFrameChange(F.Frame);
    Image->AudioStreamCount = F.Facts.AudioStreamCount;
    VideoTrack->AudioStreamCount = F.Facts.AudioStreamCount;
    Image->MetaAngle = Rotation;
  }
}

}  // namespace

namespace {
std::mutex LayerFrameReadHookLock;
std::shared_ptr<const std::function<void(const std::atomic<bool>&)>> LayerFrameReadHook;
}  // namespace

void SetVideoLayerFrameReadHook(std::function<void(const std::atomic<bool>&)> Hook) {
  auto Kept = Hook ? std::make_shared<const std::function<void(const std::atomic<bool>&)>>(std::move(Hook)) : nullptr;
  std::lock_guard<std::mutex> Lock(LayerFrameReadHookLock);
  LayerFrameReadHook = std::move(Kept);
}

// The owners (a page) of the layers changed in a batch, brought up to date once when the batch is
// done instead of once a layer: the page's picture is made again from all its layers each time.
struct TLayerOwnersHeld {
  std::vector<TPlxUpdateBracket*> Held;
  void Hold(TPlxLayer* L) {
    auto* Owner = L ? dynamic_cast<TPlxUpdateBracket*>(L->Owner()) : nullptr;
    if (!Owner || std::find(Held.begin(), Held.end(), Owner) != Held.end()) return;
    Owner->BeginUpdate();
    Held.push_back(Owner);
  }
  ~TLayerOwnersHeld() {
    for (TPlxUpdateBracket* Owner : Held) try {
        Owner->EndUpdate(0);
      } catch (...) {
        if (AppLog) AppLog->LogE(QStringLiteral("The update of a layer page failed"));
      }
  }
};

// The reads of an open's video-layer frames that go on behind it. The jobs are fixed when the reads
// start; workers take them in order and fill in their results under the lock; the window thread
// applies each result once (as it arrives, or when it waits for them).
struct TLayerFrameReads {
  struct TJob {
    TLayerFrame F;
    bool VideoLane = false;
    int64_t TrackID = -1, LayerID = -1;
    std::atomic<bool> Claimed{false};  // a thread reads it
    bool Done = false;                 // read (under M)
    bool Applied = false;              // window thread only
  };
  std::vector<std::unique_ptr<TJob>> Jobs;
  std::mutex M;
  std::condition_variable Arrived;
  std::atomic<bool> Cancelled{false};
  std::atomic<size_t> Next{0};
  // A call to apply what arrived is queued for the window thread (one at a time: each applies all
  // that is in by its turn).
  std::atomic<bool> Posted{false};
  std::vector<std::thread> Workers;
  int32_t DecodeThreads = 0;
  size_t Left = 0;  // jobs not applied yet (window thread only)

  // Reads job I's frame unless another thread took it; true when this call read it.
  bool Read(size_t I) {
    TJob& Job = *Jobs[I];
    if (Job.Claimed.exchange(true)) return false;
    TBitmap32 Frame;
    TVideoLayerFrameRead Facts;
    std::exception_ptr Error;
    try {
      Facts = ReadVideoLayerFrame(Job.F.File, Job.F.Position, Job.F.Crop, Job.F.Effects, Frame, DecodeThreads);
    } catch (...) {
      Error = std::current_exception();
    }
    std::shared_ptr<const std::function<void(const std::atomic<bool>&)>> Hook;
    {
      std::lock_guard<std::mutex> Lock(LayerFrameReadHookLock);
      Hook = LayerFrameReadHook;
    }
    if (Hook) (*Hook)(Cancelled);
    {
      std::lock_guard<std::mutex> Lock(M);
      Job.F.Frame.AssignTaking(Frame);
      Job.F.Facts = Facts;
      Job.F.Error = Error;
      Job.Done = true;
    }
    Arrived.notify_all();
    return true;
  }
  // Waits until job I is read.
  void WaitRead(size_t I) {
    std::unique_lock<std::mutex> Lock(M);
    Arrived.wait(Lock, [&] { return Jobs[I]->Done; });
  }

  void Join() {
    for (std::thread& T : Workers)
      if (T.joinable()) T.join();
    Workers.clear();
  }
};

void TMainForm::UpdateVideoLayers() {
  if (!TimeLine) return;
  UpdateVideoLayers(TimeLine->LayerLayers(), 0, false);
  UpdateVideoLayers(TimeLine->LayerVideoLayers(), 0, false);
}

void TMainForm::UpdateVideoLayers(TlayersList& LayerLayers, int64_t ACurrentTime, bool AUpdareMimiPreview) {
  std::vector<std::unique_ptr<TLayerFrame>> Layers = CollectLayerFrames(LayerLayers, ACurrentTime);
  ReadLayerFramesNow(Layers, AUpdareMimiPreview);
}

void TMainForm::ReadLayerFramesNow(std::vector<std::unique_ptr<TLayerFrame>>& Layers, bool AUpdareMimiPreview) {
  // The layers in the lane's order; the frames of a batch of them are read ahead, as many files at a
  // time as the process has processors, and a batch's frames are all that is held at once.
  const auto Batch = size_t(AllowedProcessorCount());
  for (size_t From = 0; From < Layers.size(); From += Batch) {
    const size_t To = std::min(Layers.size(), From + Batch);
    const bool ReadFrames = !OverlayPlaying();
    for (size_t n = From; n < To; ++n) PrepareLayerFrameRead(*Layers[n], ReadFrames);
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
      const auto Apply = [&] {
        ApplyLayerFrameSource(F, CS_UpdateLayer);
        HandLayerFrameRead(F, CS_UpdateLayer);
      };
      if (AUpdareMimiPreview) {
        Apply();
        auto Work = std::make_unique<TBitmap32>();
        Work->SetResampler(TResampler(TResamplerClass::TDraftResampler));
        if (Image->Bitmap()) Work->Assign(*Image->Bitmap());
        RotateByMetaAngle(*Work, Image->MetaAngle);
        PreviewsToVideoHeight(*Work);
        F.Track->BitmapPreview = std::move(Work);
      } else {
        F.Layer->Bracketed(2, Apply);
      }
      F.Frame.SetSize(0, 0);
    }
  }
}

void TMainForm::UpdateVideoLayersLater() {
  CancelVideoLayerFrames();
  if (!TimeLine) return;
  if (!VideoLayerFramesLater) return UpdateVideoLayers();
  auto Reads = std::make_shared<TLayerFrameReads>();
  const bool ReadFrames = !OverlayPlaying();
  TLayerOwnersHeld Owners;
  for (TlayersList* Lane : {&TimeLine->LayerLayers(), &TimeLine->LayerVideoLayers()}) {
    std::vector<std::unique_ptr<TLayerFrame>> Layers = CollectLayerFrames(*Lane, 0), Now;
    for (std::unique_ptr<TLayerFrame>& F : Layers) {
      Owners.Hold(F->Layer);
      PrepareLayerFrameRead(*F, ReadFrames);
      // A video whose length the layer document does not hold takes it from its read, and the
      // template the load saves next holds it: that read is done here, before the save.
      if (F->Read && (F->Image->VideoDuration() == 0 || F->Image->VideoCutEnd() == 0)) {
        Now.push_back(std::move(F));
        continue;
      }
      // The track learns its source at once; only the frame waits for its read.
      F->Layer->Bracketed(2, [&] { ApplyLayerFrameSource(*F, CS_UpdateLayer); });
      if (!F->Read) continue;
      auto Job = std::make_unique<TLayerFrameReads::TJob>();
      Job->VideoLane = Lane == &TimeLine->LayerVideoLayers();
      Job->TrackID = F->Track->ID;
      Job->LayerID = F->Layer->ID();
      Job->F.Position = F->Position;
      Job->F.Read = true;
      Job->F.File = F->File;
      Job->F.Effects = F->Effects;
      Job->F.Crop = F->Crop;
      Reads->Jobs.push_back(std::move(Job));
    }
    ReadLayerFramesNow(Now, false);
  }
  Reads->Left = Reads->Jobs.size();
  if (Reads->Jobs.empty()) return;
  FLayerFrameReads = Reads;
  // One processor stays with this thread (the window's first picture is decoded meanwhile).
  const int32_t Cores = AllowedProcessorCount();
  const size_t Count = std::min(Reads->Jobs.size(), size_t(std::max(1, Cores - 1)));
  Reads->DecodeThreads = Count > 1 ? 1 : 0;
  const std::weak_ptr<TLayerFrameReads> Weak = Reads;
  TLayerFrameReads* R = Reads.get();
  for (size_t t = 0; t < Count; ++t) {
    R->Workers.emplace_back([this, R, Weak] {
      // Below normal: the window and the players' first picture go first (a wait for a read that no
      // worker has begun does it on the waiting thread).
      LowerThisWorkerThread(5);
      for (;;) {
        const size_t i = R->Next++;
        if (i >= R->Jobs.size() || R->Cancelled) return;
        // A job the window thread took while it waited for it is applied there.
        if (!R->Read(i)) continue;
        // Applied on the window's thread; dropped there when these reads were cancelled meanwhile.
        if (!R->Posted.exchange(true)) PostToMainThread(this, [this, Weak] { ApplyArrivedLayerFrames(Weak); });
      }
    });
    pthread_setname_np(R->Workers.back().native_handle(), "LayerFrames");
  }
}

void TMainForm::ApplyArrivedLayerFrames(const std::weak_ptr<TLayerFrameReads>& Weak) {
  const std::shared_ptr<TLayerFrameReads> Alive = Weak.lock();
  if (!Alive || Alive != FLayerFrameReads) return;
  // A read that arrives from here on asks for another call.
  Alive->Posted = false;
  // The reads that arrived meanwhile, in one batch (those applied already are passed over); a batch
  // that has run for a few milliseconds leaves the rest to a later turn, so the window keeps answering.
  const auto Start = std::chrono::steady_clock::now();
  TLayerOwnersHeld Owners;
  for (size_t k = 0; k < Alive->Jobs.size(); ++k) {
    if (std::chrono::steady_clock::now() - Start >= std::chrono::milliseconds(8)) {
      if (!Alive->Posted.exchange(true)) PostToMainThread(this, [this, Weak] { ApplyArrivedLayerFrames(Weak); });
      return;
    }
    ApplyLayerFrameRead(*Alive, k, &Owners);
  }
}

void TMainForm::ApplyLayerFrameRead(TLayerFrameReads& Reads, size_t Index, TLayerOwnersHeld* Owners) {
  TLayerFrameReads::TJob& Job = *Reads.Jobs[Index];
  if (Job.Applied) return;
  {
    std::lock_guard<std::mutex> Lock(Reads.M);
    if (!Job.Done) return;
  }
  Job.Applied = true;
  --Reads.Left;
  TLayerFrame& F = Job.F;
  // The layer as it is now, found by its track's ID and its own; a result for a layer that went or
  // whose source, cut, crop or effects changed since the read began is dropped.
  TlayersList* Lane = TimeLine ? (Job.VideoLane ? &TimeLine->LayerVideoLayers() : &TimeLine->LayerLayers()) : nullptr;
  TLayerTrack* Track = nullptr;
  for (int32_t i = 0; Lane && i < Lane->Count() && !Track; ++i)
    if (TLayerTrack* T = Lane->GetLayer(i); T && T->ID == Job.TrackID) Track = T;
  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(Track);
  TPlxLayerPicture* Layer = nullptr;
  if (VideoTrack)
    for (const TPlxRec& Rec : VideoTrack->FArrPlxData)
      if (Rec.PlxLayer && Rec.PlxLayer->ID() == Job.LayerID) Layer = dynamic_cast<TPlxLayerPicture*>(Rec.PlxLayer);
  TPlxImage* Image = PreviewsVideoImage(Layer);
  const TVLCropInfo& C = VideoTrack ? VideoTrack->CropInfo : F.Crop;
  const bool Current = Image && Image->FileName() == F.File && Image->VideoCutBgn() == F.Position &&
                       VideoTrack->EffectsData == F.Effects && C == F.Crop;
  if (Current) {
    F.Track = VideoTrack;
    F.Layer = Layer;
    F.Image = Image;
    // The layer's own picture comes back once the track's preview is made: the open leaves the
    // overlay videos' pictures to their players, as a layer read from the template has none.
    TBitmap32 Kept;
    {
      std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
      if (Image->Bitmap()) Kept.Assign(*Image->Bitmap());
    }
    // Only the layer's picture changes, not its place in time: the layers' pass at the cursor stays
    // out of it, as it does while the load applies a frame.
    if (Owners) Owners->Hold(Layer);
    const bool PassHeld = FPlxUpdateVisibleLayerLock.exchange(true);
    try {
      F.Layer->Bracketed(2, [&] { HandLayerFrameRead(F, CS_UpdateLayer); });
      if (VideoTrack->PlxCount() > 0 && VideoTrack->GetPlxLayerFromIndex(0) == Layer)
        InitLayerTrackPreview(VideoTrack, true);
      F.Layer->Bracketed(2, [&] {
        std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
        Image->VideoFrameChange(Kept);
      });
    } catch (const std::exception& E) {
      if (AppLog) AppLog->LogE(QStringLiteral("UpdateVideoLayers: ") + ExceptionMessage(E));
    } catch (...) {
      if (AppLog) AppLog->LogE(QStringLiteral("UpdateVideoLayers: the frame of ") + F.File + QStringLiteral(" failed"));
    }
    if (!PassHeld) FPlxUpdateVisibleLayerLock = false;
    if (TimeLine) TimeLine->InvalidateComponent();
  }
  F.Frame.SetSize(0, 0);
  if (Reads.Left > 0) return;
  // The last one: the workers are done.
  Reads.Join();
  if (FLayerFrameReads.get() == &Reads) FLayerFrameReads.reset();
}

bool TMainForm::VideoLayerFramesPending(int64_t LayerID) const {
  if (!FLayerFrameReads || LayerID < 0) return FLayerFrameReads != nullptr;
  for (const auto& Job : FLayerFrameReads->Jobs)
    if (Job->LayerID == LayerID && !Job->Applied) return true;
  return false;
}

bool TMainForm::VideoLayerPicturesEmpty() {
  if (!TimeLine) return true;
  std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
  for (TlayersList* Lane : {&TimeLine->LayerLayers(), &TimeLine->LayerVideoLayers()})
    for (int32_t i = 0; i < Lane->Count(); ++i)
      for (const TPlxRec& Rec : Lane->GetLayer(i)->FArrPlxData)
        if (TPlxImage* Image = PreviewsVideoImage(dynamic_cast<TPlxLayerPicture*>(Rec.PlxLayer)))
          if (Image->Bitmap() && !Image->Bitmap()->Empty()) return false;
  return true;
}

void TMainForm::WaitVideoLayerFrames() { WaitVideoLayerFramesOf(-1); }

void TMainForm::WaitVideoLayerFrame(int64_t LayerID) {
  if (LayerID >= 0) WaitVideoLayerFramesOf(LayerID);
}

void TMainForm::WaitVideoLayerFramesOf(int64_t LayerID) {
  if (!IsMainThread()) return;
  TLayerOwnersHeld Owners;
  // Applying the last one lets go of the reads.
  while (const std::shared_ptr<TLayerFrameReads> Reads = FLayerFrameReads) {
    size_t Owed = SIZE_MAX;
    for (size_t i = 0; i < Reads->Jobs.size() && Owed == SIZE_MAX; ++i)
      if (!Reads->Jobs[i]->Applied && (LayerID < 0 || Reads->Jobs[i]->LayerID == LayerID)) Owed = i;
    if (Owed == SIZE_MAX) return;
    // A read no worker has begun is done here rather than waited for.
    Reads->Read(Owed);
    Reads->WaitRead(Owed);
    ApplyLayerFrameRead(*Reads, Owed, &Owners);
  }
}

void TMainForm::CancelVideoLayerFrames() {
  const std::shared_ptr<TLayerFrameReads> Reads = std::move(FLayerFrameReads);
  FLayerFrameReads.reset();
  if (!Reads) return;
  Reads->Cancelled = true;
  Reads->Join();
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
  for (TlayersList* Lane : {&TimeLine->LayerLayers(), &TimeLine->LayerVideoLayers()})
    for (int32_t i = 0; i < Lane->Count(); ++i) InitLayerTrackPreview(Lane->GetLayer(i), VideoLayerUpdate);
}

void TMainForm::InitLayerTrackPreview(TLayerTrack* Track, bool VideoLayerUpdate) {
  if (!Track || Track->PlxCount() == 0) return;
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(Track->GetPlxLayerFromIndex(0));
  if (!Picture || !Picture->Image()) return;
  TPlxImage* Image = Picture->Image();
  const bool Video = Image->IsVideo();
  if (Video && !VideoLayerUpdate) return;
  if (Video && (!Image->Bitmap() || Image->Bitmap()->Width() == 0 || Image->Bitmap()->Height() == 0)) return;
  std::unique_ptr<TBitmap32> Work = PreviewsWorkBitmap(Picture);
  if (Video) {
    RotateByMetaAngle(*Work, Image->MetaAngle);
    const TBitmap32* Mask = Image->MaskBitmap();
    if (Image->MaskApply() && !Image->MaskFileName().isEmpty() && Mask && Mask->Width() >= 1 && Mask->Height() >= 1 &&
        !Work->Empty()) {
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
