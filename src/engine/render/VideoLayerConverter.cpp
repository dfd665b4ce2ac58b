// The video layers of a render.
#include "engine/render/VideoLayerConverter.h"

#include <QFileInfo>
#include <algorithm>

#include "engine/effects/Censorship.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/media/FFDecoder.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

// Supplies the pictures of the video layers for a render. A source description is gathered from a
// track and its picture, a context decodes that source to a requested time and keeps its last
// finished picture, and a worker thread does this ahead of need. ReadAhead posts a time, Execute
// calls FrameAt on each context whose cut holds it, and WaitIdle returns once that pass is over.
// FrameAt takes no lock here, so a context's picture is stable only between WaitIdle and the next
// ReadAhead.
TVideoLayerSource MakeVideoLayerSource(const TLayerTrack& Track, const TPlxLayerPicture& Layer, int32_t Level) {
  TVideoLayerSource S;
  const TPlxImage* Image = const_cast<TPlxLayerPicture&>(Layer).Image();
  if (Image) {
    S.FileName = Image->FileName();
    S.VideoCutBgn = Image->VideoCutBgn();
  }
  S.CutBegin = Track.CutBegin;
  S.CutEnd = Track.CutEnd;
  S.Crop = Track.CropInfo;
  if (const auto* V = dynamic_cast<const TVideoLayerTrack*>(&Track)) S.EffectsData = V->EffectsData;
  // The source gets a TCensors object of its own instead of the track's; with no active censors
  // the pointer stays null.
  if (Track.Censors && Track.Censors->Active()) {
    auto Copy = std::make_shared<TCensors>();
    Copy->Assign(*Track.Censors);
    S.Censors = std::move(Copy);
  }
  S.ScaleFilter = VideoLayerScaleFilter(const_cast<TPlxLayerPicture&>(Layer).LocationWidth(),
                                        const_cast<TPlxLayerPicture&>(Layer).LocationHeight(),
                                        MaxFrameFilterHeightValue());
  S.Level = Level;
  return S;
}

// Maps a timeline time in milliseconds to a source time in microseconds. With VideoCutBgn 2000000
// and CutBegin 500, a = 540 gives 2040000; a time before CutBegin gives the start of the cut.
int64_t VideoLayerSourceTime(const TVideoLayerSource& S, int64_t a) {
  return S.VideoCutBgn + std::max<int64_t>(0, a - S.CutBegin) * 1000;
}

TDecoderVideoLayerContext::TDecoderVideoLayerContext(TVideoLayerSource Source) : FSource(std::move(Source)) {
  FEffects = std::make_unique<TVideoEffectsManager>();
  std::lock_guard<std::recursive_mutex> L(FEffects->CS());
  if (!FSource.EffectsData.isEmpty()) FEffects->LoadFromString(FSource.EffectsData, true, false);
}

TDecoderVideoLayerContext::~TDecoderVideoLayerContext() = default;

void TDecoderVideoLayerContext::Close() {
  // FOpenFailed and the finished picture are left alone, so a reopened source can still show its
  // last picture.
  FDecoder.reset();
  FFramePTS = -1;
  FEnded = false;
}

bool TDecoderVideoLayerContext::Open() {
  if (FDecoder) return true;
  if (FOpenFailed) return false;
  auto D = std::make_unique<TFFDecoder>();
  // FrameAt accepts only 32-bit bitmaps.
  D->SetBitmapBitsPixel(32);
  D->SetVideoFilters(FSource.ScaleFilter);
  if (FSource.FileName.isEmpty() || !QFileInfo(FSource.FileName).isFile() || !D->LoadFile(FSource.FileName) ||
      D->FirstVideoStreamIndex() < 0) {
    // Logged once: the layer shows nothing (or its last picture) for the rest of the render.
    FOpenFailed = true;
    if (AppLog)
      AppLog->LogW(QStringLiteral("TDecoderVideoLayerContext.Open: ") + FSource.FileName + QStringLiteral(" - ") +
                   D->LastErrMsg());
    return false;
  }
  const AVRational Rate = D->FirstVideoStreamInfo().FrameRate;
  // Microseconds per frame, rounded down: 30000/1001 gives 33366. An unknown rate counts as 25
  // frames a second.
  FFrameDuration = Rate.num > 0 && Rate.den > 0 ? int64_t(1000000) * Rate.den / Rate.num : 40000;
  if (FFrameDuration <= 0) FFrameDuration = 40000;
  FEffects->SetFrameDuration(FFrameDuration);
  FDecoder = std::move(D);
  FFramePTS = -1;
  FEnded = false;
  return true;
}

// True only when a new frame was decoded; False tells FrameAt to keep the picture it has.
bool TDecoderVideoLayerContext::DecodeTo(int64_t Target) {
  if (!Open()) return false;
  // Inside the current frame (or past the last one): nothing to decode.
  if (FFramePTS >= 0 && FFramePTS <= Target && (Target < FFramePTS + FFrameDuration || FEnded)) return false;
  // With 40000 per frame and the current frame at 80000, a target of 60000 seeks, while 130000
  // just decodes onward.
  if ((FFramePTS >= 0 && Target < FFramePTS) || (FFramePTS < 0 && Target > 0)) {
    // Back before the current frame, or a first frame further in: a seek to the key frame before it.
    if (!FDecoder->Seek(Target, TSeekFlags{sfBackward})) {
      if (FFramePTS >= 0) {
        // No seek: the file again from its start.
        Close();
        if (!Open()) return false;
      }
    }
    FFramePTS = -1;
    FEnded = false;
  }
  bool Got = false;
  while (!FEnded) {
    if (!FDecoder->Decode()) {
      // The end, or a frame that does not decode: the last picture stays.
      FEnded = true;
      break;
    }
    Got = true;
    // Raised to 0 because a negative FFramePTS means that there is no current frame.
    FFramePTS = std::max<int64_t>(0, FDecoder->FrameInfo().PTS);
    // For target 100000 the frame at 40000 ends at 80000 and is passed over; the one at 80000 ends
    // at 120000 and is kept.
    if (FFramePTS + FFrameDuration > Target) break;
  }
  return Got;
}

// The result points to the context's own picture, which a later call may overwrite; it is null
// until a first picture succeeds.
const TBitmap32* TDecoderVideoLayerContext::FrameAt(int64_t a) {
  try {
    if (DecodeTo(VideoLayerSourceTime(FSource, a))) {
      const PBitmap B = FDecoder->GetBitmapPtr();
      if (B && B->bmBitsPixel == 32 &&
          VideoLayerFrameSteps(static_cast<const uint8_t*>(B->bmBits), B->bmWidth, B->bmHeight,
                               size_t(std::max(0, B->bmWidthBytes)), FSource.Censors.get(), &FSource.Crop, *FEffects,
                               FFramePTS, FFramePTS, FCensorBmp, FPicture))
        FHasPicture = true;
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TDecoderVideoLayerContext.FrameAt: ") + QString::fromUtf8(E.what()));
  }
  return FHasPicture ? &FPicture : nullptr;
}

// ---- TDecoderVideoLayers ----

TDecoderVideoLayers::TDecoderVideoLayers() { FThread = std::thread([this] { Execute(); }); }

TDecoderVideoLayers::~TDecoderVideoLayers() { Stop(); }

void TDecoderVideoLayers::Add(std::shared_ptr<TDecoderVideoLayerContext> Context) {
  std::lock_guard<std::mutex> L(FLock);
  if (Context) FContexts.push_back(std::move(Context));
}

// False means stopped, and the worker may then still be finishing a layer.
bool TDecoderVideoLayers::WaitIdle() {
  std::unique_lock<std::mutex> L(FLock);
  FChanged.wait(L, [&] { return FStop || (!FPending && !FBusy); });
  return !FStop;
}

void TDecoderVideoLayers::ReadAhead(int64_t a) {
  {
    std::lock_guard<std::mutex> L(FLock);
    if (FStop) return;
    // Only one time is held: a newer request replaces one the worker has not yet taken.
    FTime = a;
    FPending = true;
  }
  FChanged.notify_all();
}

void TDecoderVideoLayers::Stop() {
  {
    std::lock_guard<std::mutex> L(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  // A thread cannot join itself, hence the id check.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

bool TDecoderVideoLayers::Stopped() const {
  std::lock_guard<std::mutex> L(FLock);
  return FStop;
}

void TDecoderVideoLayers::Execute() {
  std::unique_lock<std::mutex> L(FLock);
  for (;;) {
    FChanged.wait(L, [&] { return FStop || FPending; });
    if (FStop) break;
    const int64_t a = FTime;
    // The copy keeps the contexts alive while the lock is released; one added meanwhile joins the
    // next pass.
    const std::vector<std::shared_ptr<TDecoderVideoLayerContext>> Contexts = FContexts;
    FPending = false;
    // Set under the same lock that clears FPending, so WaitIdle cannot see an idle moment between
    // them.
    FBusy = true;
    L.unlock();
    for (const auto& C : Contexts) {
      {
        std::lock_guard<std::mutex> S(FLock);
        if (FStop) break;
      }
      // A failed decode keeps the layer's last picture: the worker is done with it all the same.
      if (C->Source().CutBegin <= a && a < C->Source().CutEnd) C->FrameAt(a);
    }
    L.lock();
    FBusy = false;
    FChanged.notify_all();
  }
  FBusy = false;
  FChanged.notify_all();
}
