// The players of the overlay videos.
#include "engine/media/PlayVideoLayers.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/effects/Censorship.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/OldBackend.h"
#include "engine/media/ConversionTypes.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

// Passed as the effects time, this value leaves the effects manager at the time it already has.
// The smallest int64_t is used so that zero and small negative times stay ordinary times.
constexpr int64_t VideoLayersNoTime = std::numeric_limits<int64_t>::min();

void VideoLayersLogI(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}
void VideoLayersLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

void VideoLayersSleepMs(int32_t Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

// The track's picture layer (index 0) when it shows a video, else null.
TPlxLayerPicture* VideoLayersFirstVideo(const TLayerTrack* Track) {
  if (!Track || Track->PlxCount() <= 0) return nullptr;
  auto* Layer = dynamic_cast<TPlxLayerPicture*>(Track->GetPlxLayerFromIndex(0));
  // A layer of another kind fails the cast and gives null. A non-null result has a video image, so
  // the callers below use Image() without testing it again.
  return Layer && Layer->Image() && Layer->Image()->IsVideo() ? Layer : nullptr;
}

bool VideoLayersCensorsActive(const TLayerTrack* Track) { return Track && Track->Censors && Track->Censors->Active(); }

// The source position (µs) of a track's layer at timeline time Position (ms).
int64_t VideoLayersSourcePosition(const TPlxLayerPicture* Layer, const TLayerTrack* Track, int64_t Position) {
  // Timeline milliseconds become source microseconds. With CutBegin 5000, Position 7000 and
  // VideoCutBgn 1000000 the result is 1000000 + 2000 * 1000 = 3000000. A position before CutBegin
  // counts as 0, which lets a track that has not begun be parked on the first frame of its cut.
  return Layer->Image()->VideoCutBgn() + std::max<int64_t>(0, Position - Track->CutBegin) * 1000;
}

// 1000000 × den div num of the pack's frame rate; 40000 when a term is 0.
int64_t VideoLayersFrameDuration(const TFFPlayer& Pack) {
  const AVRational Rate = Pack.VideoFrameRate();
  if (Rate.num == 0 || Rate.den == 0) return 40000;
  // The product is formed in 64 bits before the division. A rate of 30000/1001 gives 1001000000 /
  // 30000 = 33366, with the fraction dropped.
  return int64_t(1000000) * Rate.den / Rate.num;
}

// Seeks an open pack to P (µs) after asking for a fresh picture.
void VideoLayersSeek(TFFPlayer& Pack, const TLayerTrack* Track, int64_t P, bool Wait) {
  if (auto State = Pack.VideoState()) State->force_refresh = 1;
  // Set anew at each seek, since the track's censorship may have been switched on or off since the
  // last one.
  Pack.SetCorrectFramePTS(!VideoLayersCensorsActive(Track));
  Pack.Seek(P, TSeekFlags{sfBackward}, Wait);
}

// Whether context C must open layer L anew.
bool VideoLayersMustOpen(TVideoLayerContext& C, TPlxLayerPicture* L) {
  TFFPlayer& Pack = *C.Player();
  // The same layer object still needs a new open when its image now names another file or when the
  // pack has stopped. L must be a layer from VideoLayersFirstVideo, because its image is read here
  // unchecked.
  return !C.PlxLayer() || C.PlxLayer() != L || Pack.FileName() != L->Image()->FileName() ||
         Pack.PlayState() == psStop;
}

}  // namespace

// ---- Helpers ----

int32_t VideoLayerPackVolume(int32_t TrackVolume, int32_t EnvelopePercent) {
  // The product is taken in double, so large arguments cannot overflow an int. 100 at 40 percent
  // gives 40, and 128 at 150 percent gives 192, which is cut to 128. Zero and negative products
  // give 0.
  const double V = std::nearbyint(double(TrackVolume) * double(EnvelopePercent) / 100.0);
  if (!(V > 0)) return 0;
  return V > 128 ? 128 : int32_t(V);
}

// Works in place on Count 16-bit values, whatever channel they belong to. A missing buffer, an
// empty count or a factor that is infinite or not a number leaves the sound as it is.
void VideoLayerGainSamples(int16_t* Samples, int32_t Count, double Factor) {
  if (!Samples || Count <= 0 || !std::isfinite(Factor)) return;
  for (int32_t i = 0; i < Count; ++i) {
    const double V = std::trunc(double(Samples[i]) * Factor);
    // The clamp comes before the narrowing, or loud samples would wrap to the opposite sign. 20000
    // at factor 2 becomes 32767 instead of 40000, and -20000 becomes -32768.
    Samples[i] = int16_t(std::clamp(V, -32768.0, 32767.0));
  }
}

// Gives the decoder a target width; h=-1 lets the filter derive the height from the aspect ratio.
// The picture is not enlarged beyond the layer's width, apart from the rounding up to a multiple
// of 8.
QString VideoLayerScaleFilter(double W, double H, int32_t MaxHeight) {
  if (!(W > 0) || !std::isfinite(W)) return QString();
  double R = W;
  // The width at which the height would equal MaxHeight, if that is narrower than the layer. For
  // 1920 x 1080 and a limit of 720 it is min(720 * 1920 / 1080, 1920) = 1280. An unusable height
  // leaves the width unlimited.
  if (H > 0 && std::isfinite(H)) R = std::min(double(MaxHeight) * W / H, W);
  // A tiny width may round to 0, so at least 1 is kept, which the next line raises to 8.
  const int64_t Rounded = std::max<int64_t>(1, int64_t(std::nearbyint(R)));
  // Rounds up to a multiple of 8: 100 gives 107 / 8 * 8 = 104, while 1280 stays 1280.
  return QStringLiteral("scale=w=%1:h=-1").arg((Rounded + 7) / 8 * 8);
}

TRect VideoLayerCropRect(const TCropInfo& Crop, int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) return TRect();
  // A crop that is not applied, or whose size equals its source size, means the whole frame. Its
  // offset is then not looked at.
  if (!Crop.FApply || (Crop.W == Crop.SrcSize.X && Crop.H == Crop.SrcSize.Y)) return TRect(0, 0, Width, Height);
  double X = Crop.X, Y = Crop.Y, W = Crop.W, H = Crop.H;
  // A crop chosen on another size of the picture is scaled to this frame; a crop without a source
  // size is taken in frame pixels.
  if ((Crop.SrcSize.X != Width || Crop.SrcSize.Y != Height) && Crop.SrcSize.X > 0 && Crop.SrcSize.Y > 0) {
    // Offsets and sizes scale separately per axis. A crop of 200 x 100 at (100, 50) chosen on 400
    // x 200 becomes 400 x 200 at (200, 100) on a frame of 800 x 400, which gives the rectangle
    // (200, 100, 600, 300).
    X = std::nearbyint(X / Crop.SrcSize.X * Width);
    Y = std::nearbyint(Y / Crop.SrcSize.Y * Height);
    W = std::nearbyint(W / Crop.SrcSize.X * Width);
    H = std::nearbyint(H / Crop.SrcSize.Y * Height);
  }
  // Clipped to the frame.
  const double L = std::max(0.0, X), T = std::max(0.0, Y);
  const double R = std::min(double(Width), X + W), B = std::min(double(Height), Y + H);
  // A crop lying wholly outside the frame leaves nothing after clipping. The empty rectangle makes
  // VideoLayerFrameSteps report that there is no picture.
  if (!(R > L) || !(B > T)) return TRect();
  return TRect(int32_t(L), int32_t(T), int32_t(R), int32_t(B));
}

// Builds the shown picture in Out in a fixed order: censorship on the full frame, then the crop,
// then the effects on what is left. Base must hold H rows of 32-bit pixels, Stride bytes apart.
// False means that there is nothing to show; failing effects still give true.
bool VideoLayerFrameSteps(const uint8_t* Base, int32_t W, int32_t H, size_t Stride, const TCensors* Censors,
                          const TCropInfo* Crop, TVideoEffectsManager& Effects, int64_t SourcePTS, int64_t EffectsPTS, TBitmap32& CensorBmp,
                          TBitmap32& Out) {
  if (W <= 0 || H <= 0 || !Base) return false;
  auto SourceRow = [&](int32_t Y) { return reinterpret_cast<const TColor32*>(Base + size_t(Y) * Stride); };
  // Censorship on a copy of the frame (the source stays as decoded).
  bool Censored = false;
  if (Censors && Censors->Active()) {
    // The full frame is copied just when areas are active; otherwise the crop below reads straight
    // from the source rows and this copy is saved.
    CensorBmp.SetSize(W, H);
    for (int32_t Y = 0; Y < H; ++Y) std::copy_n(SourceRow(Y), W, CensorBmp.ScanLine(Y));
    CensorBmp.SetDrawMode(dmOpaque);
    CensorBmp.SetCombineMode(cmBlend);
    // Censorship works in milliseconds, the player in microseconds, so both values are divided by
    // 1000: a frame duration of 40000 is passed as 40. A negative source time counts as 0.
    Censors->DrawCensure(CensorBmp, std::max<int64_t>(0, SourcePTS / 1000),
                                int32_t(Effects.FrameDuration() / 1000), 0, false, false);
    Censored = true;
  }
  const TRect Part = Crop ? VideoLayerCropRect(*Crop, W, H) : TRect(0, 0, W, H);
  if (Part.IsEmpty()) return false;
  Out.SetSize(Part.Width(), Part.Height());
  for (int32_t Y = 0; Y < Part.Height(); ++Y) {
    // Part is in coordinates of the uncropped frame, which both possible sources share, so the
    // same offsets fit either of them.
    const TColor32* Row = Censored ? CensorBmp.ScanLine(Part.Top + Y) : SourceRow(Part.Top + Y);
    std::copy_n(Row + Part.Left, Part.Width(), Out.ScanLine(Y));
  }
  // The manager is shared with OpenFile, which reloads its effects under this same lock. It stays
  // held from the test for active effects to the end of painting, so the set cannot change in
  // between.
  std::lock_guard<std::recursive_mutex> L(Effects.CS());
  if (Effects.IsActive().Empty()) return true;
  Effects.IgnoreRotate = true;
  Effects.IgnoreFlip = true;
  if (EffectsPTS != VideoLayersNoTime) Effects.SetCurrentPTS(EffectsPTS);
  // The effects are laid out on the cropped picture, so the rectangle starts at 0, 0 and has the
  // size of Out, not of the decoded frame.
  Effects.SetEffectRect(TRect(0, 0, Out.Width(), Out.Height()));
  // An exception from an effect does not lose the frame: Out is still shown, in whatever state the
  // painting left it.
  try {
    Effects.OnOutputPaint(Out, false);
  } catch (...) {
  }
  return true;
}

// ---- TLoadVideoLayerTherad ----

TLoadVideoLayerTherad::TLoadVideoLayerTherad(TVideoLayerContext* AVideoLayerContext, TPlxLayerPicture* APlxLayer,
                                             TLayerTrack* ALayerTrack)
    : FVideoLayerContext(AVideoLayerContext), fPlxLayer(APlxLayer), fLayerTrack(ALayerTrack) {
  // Tag 1 marks the pack as loading, and UpdateStatePlayers does not resume such a pack. It is set
  // before the thread starts, so there is no moment in which the load runs unmarked.
  if (FVideoLayerContext) FVideoLayerContext->Player()->SetTag(1);
  // Started in the constructor's body, when the pointers that Execute reads have been set.
  FThread = std::thread([this] { Execute(); });
}

TLoadVideoLayerTherad::~TLoadVideoLayerTherad() {
  // The flag has to come before the join, so that Execute can leave its waits and retries early.
  // An open already in progress runs to its end first, so destruction may take that long.
  FStop = true;
  if (FThread.joinable()) FThread.join();
}

// Runs on the loader's own thread: waits for another open of the context to finish, stops the
// pack, opens the file with some retries and parks it at the beginning of its cut, ready to be
// resumed.
void TLoadVideoLayerTherad::Execute() {
  TVideoLayerContext* C = FVideoLayerContext;
  try {
    if (!C || !fPlxLayer || !fLayerTrack) {
      // With nothing to load, the mark set by the constructor is taken back, or the pack would
      // stay barred from resuming.
      if (C) C->Player()->SetTag(0);
      FFinished = true;
      return;
    }
    TFFPlayer& Pack = *C->Player();
    while (C->OpenVideoFlag() && !FStop) VideoLayersSleepMs(10);
    Pack.Stop(true);
    bool Opened = false;
    for (int32_t Try = 0; Try < OpenTries && !FStop && !Opened; ++Try) {
      // The pause lies between tries; the first one starts at once. A retry also helps when
      // OpenFile refused because another open held its flag.
      if (Try > 0) VideoLayersSleepMs(OpenRetryPauseMs);
      // The stop flag is looked at again because it may have been raised during the pause.
      if (!FStop) Opened = C->OpenFile(fPlxLayer, fLayerTrack);
    }
    if (Opened && Pack.VideoState() && !FStop) {
      // Not waited for: the seek goes on while this thread finishes.
      VideoLayersSeek(Pack, fLayerTrack, fPlxLayer->Image()->VideoCutBgn(), false);
      VideoLayersLogI(QStringLiteral("TLoadVideoTherad.Execute FVideoLayerContext.OpenFile Ok"));
    } else {
      VideoLayersLogI(QStringLiteral("TLoadVideoTherad.Execute FVideoLayerContext.OpenFile Error"));
    }
    // Also after failed tries: the context stays idle and may be resumed by a later open.
    Pack.SetTag(0);
  } catch (...) {
  }
  // Reached after success, failure and exceptions alike; the early return above sets the flag
  // itself.
  FFinished = true;
}

// ---- TVideoLayerContext ----

TVideoLayerContext::TVideoLayerContext(QWidget* Parent, TLevelContect* ALevelContect,
                                       TPlayerVideoLayers* APlayerVideoLayers)
    : FParent(Parent), fLevelContect(ALevelContect), fPlayerVideoLayers(APlayerVideoLayers) {
  // The pack's callbacks capture this context, so the context must outlive the pack's activity.
  // The destructor therefore stops the pack before anything else goes.
  FFPlayer = std::make_unique<TFFPlayer>();
  FFPlayer->DisableFPUExceptions();
  FFPlayer->SetAutoRotate(false);
  FFPlayer->SetTriggerEventInMainThread(false);
  // VideoLayerFrameSteps copies rows as 32-bit pixels. ConvertFrame still checks the depth of the
  // buffer it gets and takes a slower path for other depths.
  FFPlayer->SetVideoHookBitsPixel(32);
  FFPlayer->SetDisableSubtitle(true);
  FFPlayer->SetTag(0);
  FFPlayer->SetOnAudioHook([this](TObject* Sender, int64_t APTS, int16_t* ASample, int32_t ASize,
                                  int32_t ASampleRate, int32_t AChannels) {
    PlayerAudioHook(Sender, APTS, ASample, ASize, ASampleRate, AChannels);
  });
  FFPlayer->SetAudioHook(true);
  // Events are not forced onto the main thread, so PlayerPosition and the code it calls must cope
  // with another thread. HandOverFrame does so by posting the layer's update.
  FFPlayer->SetOnPosition([this](TObject* Sender, int64_t APTS) { PlayerPosition(Sender, APTS); });
  FFPlayer->SetUseSourceFrameFormat(true);
  // The libraries are shared by the whole process, so a context loads them just when an earlier
  // one has not.
  if (!TFFPlayer::AVLibLoaded()) {
    TFFPlayer::LoadAVLib(AppPath + QStringLiteral("LibAV2"));
    TFFPlayer::InitSDL();
  }
  fEffectsManager = std::make_unique<TVideoEffectsManager>();
}

TVideoLayerContext::~TVideoLayerContext() {
  // The loader goes first, because its thread uses the pack that is torn down next.
  FreeLoader();
  try {
    // Stopped with waiting before the callbacks are cleared and the pack is freed, as a running
    // pack may still call into this context.
    FFPlayer->Stop(true);
    FFPlayer->SetOnPosition(nullptr);
    FFPlayer->SetOnAudioHook(nullptr);
    FFPlayer.reset();
  } catch (...) {
  }
  fPlxLayer = nullptr;
  fLayerTrack = nullptr;
}

// The pointer stays owned by the context. The lock covers the reading alone, so the result is good
// just until the loader is replaced or freed.
TLoadVideoLayerTherad* TVideoLayerContext::LoadVideoLayerTherad() const {
  std::lock_guard<std::mutex> L(FLoaderLock);
  return fLoadVideoLayerTherad.get();
}

void TVideoLayerContext::FreeLoader() {
  std::unique_ptr<TLoadVideoLayerTherad> Loader;
  {
    std::lock_guard<std::mutex> L(FLoaderLock);
    // Taken out under the lock but joined after it is released. Joining may last as long as an
    // open, and other users of FLoaderLock would wait for all of that time.
    Loader = std::move(fLoadVideoLayerTherad);
  }
  if (Loader) Loader->Stop();
  Loader.reset();  // joins
}

void TVideoLayerContext::UpdateVideoFilters() {
  // Read once into a local, since another thread may clear the member between the test and the
  // use.
  TPlxLayerPicture* Layer = fPlxLayer.load();
  if (!Layer) return;
  FFPlayer->SetVideoFilters(
      VideoLayerScaleFilter(Layer->LocationWidth(), Layer->LocationHeight(), MaxFrameFilterHeightValue()));
}

// Binds the context to a layer and its track. It refuses when another open is running, stops what
// the pack was doing, sets filters and effects, and opens the file. The layer and track are stored
// just after the pack has opened. Callers do their own seek afterwards.
bool TVideoLayerContext::OpenFile(TPlxLayerPicture* APlxLayer, TLayerTrack* ALayerTrack) {
  const QString Busy = QStringLiteral("TVideoLayerContext.OpenFile FOpenVideoFlag = true -> exit");
  if (FOpenVideoFlag) {
    VideoLayersLogI(Busy);
    return false;
  }
  if (!APlxLayer || !ALayerTrack || !APlxLayer->Image()) return false;
  const QString FileName = APlxLayer->Image()->FileName();
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return false;
  // The test above is a cheap early exit; this exchange decides. Of two threads that both passed
  // the test, one gets false here and goes on, the other leaves.
  if (FOpenVideoFlag.exchange(true)) {
    VideoLayersLogI(Busy);
    return false;
  }
  // Lowers the flag on every way out, exceptions included. It is created after the exchange
  // succeeded, so a refused call cannot clear the flag of the open that is running.
  struct TClearFlag {
    std::atomic<bool>& Flag;
    ~TClearFlag() { Flag = false; }
  } ClearFlag{FOpenVideoFlag};
  VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile bgn"));
  TFFPlayer& Pack = *FFPlayer;
  const bool OnMain = IsMainThread();
  // One limit for both waits below: time spent on ending a seek is no longer available for the
  // stop on a worker thread.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StopWaitMs);

  if (Pack.Seeking()) {
    VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile -> SeekAbort"));
    Pack.SeekAbort();
    while (Pack.Seeking() && std::chrono::steady_clock::now() < Deadline) {
      // Messages are handled while the main thread waits, so that work posted to it can still run.
      // Other code may therefore run inside this call.
      if (OnMain) ProcessPendingMessages();
      VideoLayersSleepMs(2);
    }
    VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile SeekAbort ->"));
  }
  if (Pack.PlayState() != psStop) {
    // The main thread uses the pack's own waiting stop. Other threads ask for a stop and poll, so
    // that they can give up at the deadline.
    if (OnMain) {
      VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile -> thread stop wait [1]"));
      Pack.Stop(true);
      VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile thread stop wait [1] ->"));
    } else {
      Pack.Stop(false);
      VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile -> stop wait [1]"));
      // Sleeps between looks and gives up after StopWaitMs.
      while (std::chrono::steady_clock::now() < Deadline) {
        try {
          if (Pack.PlayState() == psStop) break;
        } catch (...) {
        }
        VideoLayersSleepMs(5);
      }
      VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile stop wait ->"));
      // Opening over a pack that is still running is avoided: the call fails and leaves the retry
      // to its caller.
      if (Pack.PlayState() != psStop) {
        VideoLayersLogW(QStringLiteral("TVideoLayerContext.OpenFile: the player did not stop"));
        VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile end"));
        return false;
      }
    }
  }
  // The filters are set before the open, with the size of the new layer; fPlxLayer may still point
  // to the previous one, so UpdateVideoFilters would not do here.
  Pack.SetVideoFilters(
      VideoLayerScaleFilter(APlxLayer->LocationWidth(), APlxLayer->LocationHeight(), MaxFrameFilterHeightValue()));

  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(ALayerTrack);
  {
    // Painting takes the same lock, so no frame sees a half-loaded set. A track without effects
    // clears the manager, or those of the previous track would stay on.
    std::lock_guard<std::recursive_mutex> L(fEffectsManager->CS());
    if (VideoTrack && !VideoTrack->EffectsData.isEmpty())
      fEffectsManager->LoadFromString(VideoTrack->EffectsData, true, false);
    else
      fEffectsManager->ClearEffects();
  }

  bool Result = false;
  try {
    Result = Pack.Open(FileName, nullptr, true);
  } catch (...) {
    VideoLayersLogW(QStringLiteral("TVideoLayerContext.OpenFile: FFPlayer.Open - except"));
    Result = false;
  }
  if (Result) {
    // The frame rate comes from the opened file, so this cannot be done earlier.
    fEffectsManager->SetFrameDuration(VideoLayersFrameDuration(Pack));
    if (VideoTrack) Pack.SetAudioVolume(VideoTrack->AudioVolume);
    fPlxLayer = APlxLayer;
    fLayerTrack = ALayerTrack;
    if (auto State = Pack.VideoState()) State->force_refresh = 1;
    Pack.RecreateScreen();
  } else {
    VideoLayersLogW(QStringLiteral("TVideoLayerContext.OpenFile error "));
    VideoLayersLogW(QStringLiteral("______"));
    VideoLayersLogW(QStringLiteral("LastErrMsg = ") + Pack.LastErrMsg());
    VideoLayersLogW(QStringLiteral("VideoFilters = ") + Pack.VideoFilters());
    VideoLayersLogW(QStringLiteral("AFileName = ") + FileName);
    VideoLayersLogW(QStringLiteral("______"));
  }
  VideoLayersLogI(QStringLiteral("TVideoLayerContext.OpenFile end"));
  return Result;
}

void TVideoLayerContext::Stop(bool Wait) {
  // The pointers are cleared before the pack stops, so that frames still arriving find no layer
  // and PutPendingFrame drops them.
  fPlxLayer = nullptr;
  fLayerTrack = nullptr;
  FFPlayer->Stop(Wait);
}

void TVideoLayerContext::Release() {
  // Forgetting the remembered track makes a later Reattach do nothing, so a released context comes
  // back just through a new open.
  FDetached = TDetachedTrack();
  FreeLoader();
  LetGoOfTrack(false);
  if (FFPlayer->PlayState() != psStop) FFPlayer->Stop(false);
}

void TVideoLayerContext::Detach() {
  // The loader must be gone first: it holds the same raw pointers, and its OpenFile could store
  // them again after they were let go. The pack itself is left running for Reattach.
  FreeLoader();
  LetGoOfTrack(true);
}

void TVideoLayerContext::LetGoOfTrack(bool Remember) {
  {
    // A hand-over in progress reads the track's crop and censorship areas outside the painting
    // lock: it ends before the track may go.
    std::unique_lock<std::recursive_mutex> UpdateLock;
    // The painting lock is taken before the frame lock, the same order as in PutPendingFrame. The
    // opposite order in one place could deadlock the two.
    if (fPlayerVideoLayers) UpdateLock = std::unique_lock<std::recursive_mutex>(fPlayerVideoLayers->UpdateLayerLock());
    std::lock_guard<std::mutex> FrameLock(FFrameLock);
    TLayerTrack* Track = fLayerTrack.load();
    TPlxLayerPicture* Layer = fPlxLayer.load();
    if (Remember && Track && Layer && !Detached()) {
      // Ids and copies of the settings are kept instead of pointers, because the objects may be
      // gone when Reattach looks for them. A record already present is not overwritten.
      FDetached.TrackID = Track->ID;
      FDetached.LayerID = Layer->ID();
      const auto* Video = dynamic_cast<const TVideoLayerTrack*>(Track);
      FDetached.EffectsData = Video ? Video->EffectsData : QString();
      FDetached.AudioVolume = Video ? Video->AudioVolume : 0;
    }
    fPlxLayer = nullptr;
    fLayerTrack = nullptr;
  }
  // And so does a sound event that read the track before it was let go (taken apart from the
  // frame lock, so that no order between the two is ever needed): the caller may free the track
  // once this returns.
  std::lock_guard<std::mutex> SoundLock(FTrackSoundLock);
}

// Resumes the link to a track after Detach if it still matches what the running pack was opened
// for. The pack then goes on without a new open; otherwise it is stopped and the context stays
// without a layer.
void TVideoLayerContext::Reattach() {
  if (!Detached()) return;
  const TDetachedTrack Was = FDetached;
  // Used up at once: a second call without a new Detach returns at the first line.
  FDetached = TDetachedTrack();
  TFFPlayer& Pack = *FFPlayer;
  TVideoLayersTimeLine* TimeLine = fPlayerVideoLayers ? fPlayerVideoLayers->TimeLine() : nullptr;
  TlayersList* List = TimeLine ? TimeLine->VideoLayersList() : nullptr;
  TLayerTrack* Track = List ? List->FindLayerTrackByID(Was.TrackID) : nullptr;
  TPlxLayerPicture* Layer = VideoLayersFirstVideo(Track);
  const auto* Video = dynamic_cast<const TVideoLayerTrack*>(Track);
  const TBitmap32* Shown = Layer ? Layer->Image()->Bitmap() : nullptr;
  // Effects and volume were given to the pack and the manager in OpenFile, so a change in either
  // asks for a new open. The layer must also hold a picture already, since nothing is decoded
  // here. Layer is tested first; when it is set, Track is too.
  const bool Same = Layer && Layer->ID() == Was.LayerID && fLevelContect && Track->Level == fLevelContect->Level() &&
                    Pack.PlayState() != psStop && Pack.FileName() == Layer->Image()->FileName() &&
                    (Video ? Video->EffectsData : QString()) == Was.EffectsData &&
                    (Video ? Video->AudioVolume : 0) == Was.AudioVolume && Shown && Shown->Width() > 0 &&
                    Shown->Height() > 0;
  if (!Same) {
    // With fPlxLayer still null, VideoLayersMustOpen answers true, and the next preparation of
    // this context opens the file again.
    if (Pack.PlayState() != psStop) Pack.Stop(false);
    return;
  }
  {
    std::unique_lock<std::recursive_mutex> UpdateLock;
    if (fPlayerVideoLayers) UpdateLock = std::unique_lock<std::recursive_mutex>(fPlayerVideoLayers->UpdateLayerLock());
    fPlxLayer = Layer;
    fLayerTrack = Track;
  }
  // The layer's place and size may differ: the decoding scale follows it.
  UpdateVideoFilters();
}

TVideoLayerContext::THandOver TVideoLayerContext::HandOverFrame(bool Convert, int64_t AEffectsPTS, int64_t ATime,
                                                                TSetTime ASetTime, bool* AOpenedBracket) {
  // Cleared first, so that a skipped frame never leaves the caller with an old value. A caller
  // that passes this pointer takes the repaint on itself.
  if (AOpenedBracket) *AOpenedBracket = false;
  if (const THandOver Result = ConvertFrame(Convert, AEffectsPTS, ATime, ASetTime, AOpenedBracket != nullptr);
      Result != THandOver::Done)
    return Result;
  // Conversion has happened on the calling thread; the layer is changed on the main thread only,
  // directly here or through the post below.
  if (IsMainThread()) {
    bool Notify = false;
    const bool Opened = PutPendingFrame(&Notify);
    if (AOpenedBracket)
      *AOpenedBracket = Opened;
    else if (Opened && Notify && fPlayerVideoLayers)
      fPlayerVideoLayers->PostInvalidate();  // a pack's frame taken along asked for the repaint
  } else if (!FFramePosted.exchange(true)) {
    // At most one post is under way. If three frames are converted before it runs, the later ones
    // replace the waiting frame and a single update shows the last of them.
    PostToMainThread(&FPostContext, [this] {
      // Lowered before the frame is taken, so that a frame converted from now on posts again.
      // Lowered afterwards, a frame arriving during the update could be left waiting.
      FFramePosted = false;
      try {
        bool Notify = false;
        if (PutPendingFrame(&Notify) && Notify && fPlayerVideoLayers) fPlayerVideoLayers->PostInvalidate();
      } catch (...) {
      }
    });
  }
  return THandOver::Done;
}

// Turns the pack's current picture into fBmp32 or a QImage and stores it in FPending, without
// touching the layer. Skipped means no usable picture; NoFrame means that the fallback for other
// pixel depths had none either.
TVideoLayerContext::THandOver TVideoLayerContext::ConvertFrame(bool Convert, int64_t AEffectsPTS, int64_t ATime,
                                                               TSetTime ASetTime, bool ANotify) {
  TFFPlayer& Pack = *FFPlayer;
  std::lock_guard<std::mutex> FrameLock(FFrameLock);
  // With Convert a fresh conversion is asked for; without it the bitmap the pack's converter
  // already holds is reused.
  const PBitmap Buffer = Convert ? Pack.GetBitmapPtr() : Pack.GetRGBConverterDIB();
  // The frame a seek lands on is shown while the pack still reports the seek, when its buffer
  // gives nothing: the shown picture itself is taken then.
  QImage Shown;
  if (!Buffer && Convert) {
    Shown = Pack.CurrentFrame();
    // Both formats listed are 32 bits per pixel, so their rows can go the same way as the pack's
    // buffer. Others are converted first, which is why Bits32 stays true for this picture.
    if (!Shown.isNull() && Shown.format() != QImage::Format_ARGB32 && Shown.format() != QImage::Format_RGB32)
      Shown = Shown.convertToFormat(QImage::Format_ARGB32);
  }
  int32_t W = 0, H = 0;
  size_t Stride = 0;
  const uint8_t* Base = nullptr;
  bool Bits32 = true;
  if (Buffer) {
    W = Buffer->bmWidth;
    H = Buffer->bmHeight;
    Stride = size_t(std::max(0, Buffer->bmWidthBytes));
    Base = static_cast<const uint8_t*>(Buffer->bmBits);
    Bits32 = Buffer->bmBitsPixel == 32;
  } else if (!Shown.isNull()) {
    W = Shown.width();
    H = Shown.height();
    Stride = size_t(Shown.bytesPerLine());
    Base = Shown.constBits();
  }
  if (W <= 0 || H <= 0 || !Base) return THandOver::Skipped;
  TLayerTrack* Track = fLayerTrack.load();
  QImage Fallback;
  const auto ApplyEffects = [&](auto&& Paint, int32_t W, int32_t H) {
    // The lock is held from the test to the end of painting, as in VideoLayerFrameSteps, which
    // does the same for 32-bit frames.
    std::lock_guard<std::recursive_mutex> L(fEffectsManager->CS());
    if (fEffectsManager->IsActive().Empty()) return;
    fEffectsManager->IgnoreRotate = true;
    fEffectsManager->IgnoreFlip = true;
    if (AEffectsPTS != VideoLayersNoTime) fEffectsManager->SetCurrentPTS(AEffectsPTS);
    fEffectsManager->SetEffectRect(TRect(0, 0, W, H));
    try {
      Paint();
    } catch (...) {
    }
  };

  if (Bits32) {
    if (!fBmp32) {
      fBmp32 = std::make_unique<TBitmap32>();
      fBmp32->Resampler() = TResampler(TResamplerClass::TDraftResampler);
    }
    if (!VideoLayerFrameSteps(Base, W, H, Stride, Track ? Track->Censors.get() : nullptr,
                              Track ? &Track->CropInfo : nullptr, *fEffectsManager, Pack.CurrentPTS(), AEffectsPTS, FCensorBmp,
                              *fBmp32))
      return THandOver::Skipped;
  } else {
    // The 32-bit bitmap is dropped when the depth changes. A frame still waiting may have relied
    // on it; PutPendingFrame tests for that.
    fBmp32.reset();
    Fallback = Pack.CurrentFrame();
    if (Fallback.isNull() || Fallback.width() <= 0 || Fallback.height() <= 0) return THandOver::NoFrame;
    ApplyEffects([&] { fEffectsManager->OnOutputPaintBitmap(Fallback, false); }, Fallback.width(),
                 Fallback.height());
  }

  // The frame waits for the main thread; one still waiting is replaced, but the time it was to set
  // is kept when this one sets none (or only a missing one).
  TPendingFrame Next;
  Next.Valid = true;
  Next.Bits32 = Bits32;
  Next.Fallback = std::move(Fallback);
  Next.Layer = fPlxLayer.load();
  Next.Time = ATime;
  Next.SetTime = ASetTime;
  // A replaced frame's wish for a repaint passes to the new one, or it would be lost with the
  // frame.
  Next.Notify = ANotify || (FPending.Valid && FPending.Notify);
  // This relies on the order of the TSetTime values: the smaller one wins. If a frame with Always
  // and time 2000000 still waits and a preview with Never replaces it, the new picture is shown
  // and the time is still set to 2000000. A frame of another layer passes nothing on.
  if (FPending.Valid && FPending.Layer == Next.Layer && int(FPending.SetTime) < int(Next.SetTime)) {
    Next.Time = FPending.Time;
    Next.SetTime = FPending.SetTime;
  }
  FPending = std::move(Next);
  return THandOver::Done;
}

// Gives the waiting frame to its layer. The result tells whether an update bracket was opened and
// closed around the change; false also covers the case that no frame was put.
bool TVideoLayerContext::PutPendingFrame(bool* ANotify) {
  if (ANotify) *ANotify = false;
  std::unique_lock<std::recursive_mutex> UpdateLock;
  // Held until the end, so also while EndUpdate notifies the view. The mutex is recursive, so
  // painting on this same thread may take it again.
  if (fPlayerVideoLayers) UpdateLock = std::unique_lock<std::recursive_mutex>(fPlayerVideoLayers->UpdateLayerLock());
  TPlxLayerPicture* Layer = nullptr;
  bool Bracket = false;
  {
    std::lock_guard<std::mutex> FrameLock(FFrameLock);
    if (!FPending.Valid) return false;
    // Taken out whole, so the frame is used up even when one of the tests below drops it.
    const TPendingFrame P = std::exchange(FPending, TPendingFrame());
    if (ANotify) *ANotify = P.Notify;
    // A frame of a layer this context has let go of (or taken anew) is dropped.
    Layer = fPlxLayer.load();
    if (!Layer || Layer != P.Layer || !Layer->Image() || !fLayerTrack.load()) return false;
    // A later conversion may have freed the bitmap and then failed to store a frame of its own.
    if (P.Bits32 && !fBmp32) return false;
    const TCalbackBooleanFunc Playing = fPlayerVideoLayers ? fPlayerVideoLayers->GetPlayingCallback : nullptr;
    // During playback the layer is changed without a bracket, so nothing is notified from here and
    // the callers post no repaint for it.
    Bracket = !(Playing && Playing());
    if (Bracket) Layer->BeginUpdate();
    try {
      if (P.Bits32)
        Layer->Image()->VideoFrameChange(*fBmp32);
      else
        Layer->Image()->VideoFrameChange(P.Fallback);
      // WhenNegative fills in a time just when the image has none yet, so a preview does not
      // overwrite the position a seek has set.
      if (P.SetTime == TSetTime::Always ||
          (P.SetTime == TSetTime::WhenNegative && Layer->Image()->VideoCurrentTime() < 0))
        Layer->Image()->SetVideoCurrentTime(P.Time);
    } catch (...) {
      // Closes the bracket before the exception goes on, as the normal way below is then not
      // reached.
      if (Bracket) Layer->EndUpdate(0);
      throw;
    }
  }
  // The layer's notification runs up through its page into the view, which paints: with the frame
  // lock free, so that the packs go on converting meanwhile.
  if (Bracket) Layer->EndUpdate(0);
  return Bracket;
}

// Called by the pack for a new position: first adjusts mute and volume from the track, then hands
// over the frame.
void TVideoLayerContext::PlayerPosition(TObject*, int64_t APTS) {
  try {
    TFFPlayer& Pack = *FFPlayer;
    // Keeps the track alive while it is read: LetGoOfTrack takes this lock last and so waits for
    // the event to end.
    std::unique_lock<std::mutex> SoundLock(FTrackSoundLock);
    if (auto* Track = dynamic_cast<TVideoLayerTrack*>(fLayerTrack.load())) {
      const TCalbackBooleanFunc MuteCallback = fPlayerVideoLayers ? fPlayerVideoLayers->GetMuteCallback : nullptr;
      const bool Mute = Track->Mute || (MuteCallback && MuteCallback());
      Pack.SetMute(Mute);
      // Up to a gain of 1 the pack's volume does the work: a track volume of 100 with the envelope
      // at 40 gives 40. Above 1 the pack is set to 128 and PlayerAudioHook scales the samples.
      // Without an envelope and without such a gain the volume stays as set before.
      if (!Mute) {
        // The window may change the gain meanwhile: one read decides the branch.
        const double Gain = Track->GainVolume;
        // From the track's own volume, so that the envelope never compounds from event to event.
        if (Gain <= 1 && Track->VolumeMapControl)
          Pack.SetAudioVolume(VideoLayerPackVolume(Track->AudioVolume, Track->VolumeMapControl->GetVolume(APTS / 1000)));
        else if (Gain > 1)
          Pack.SetAudioVolume(128);
      }
    }
    // Released before the hand-over, which takes the frame lock. The two are thus never held
    // together here, and a long conversion does not hold up the sound.
    SoundLock.unlock();
    bool Opened = false;
    HandOverFrame(true, APTS, APTS, TSetTime::Always, &Opened);
    if (Opened && fPlayerVideoLayers) fPlayerVideoLayers->PostInvalidate();
  } catch (...) {
  }
}

void TVideoLayerContext::PlayerAudioHook(TObject*, int64_t APTS, int16_t* ASample, int32_t ASize, int32_t, int32_t) {
  try {
    std::lock_guard<std::mutex> SoundLock(FTrackSoundLock);
    auto* Track = dynamic_cast<TVideoLayerTrack*>(fLayerTrack.load());
    if (!Track || Track->Mute || !Track->VolumeMapControl) return;
    const double Gain = Track->GainVolume;
    // The counterpart of the branch in PlayerPosition: gains up to 1 are left to the pack's
    // volume, so no gain is applied twice.
    if (!(Gain > 1)) return;
    // The envelope is in percent and its time in milliseconds. A gain of 2 with the envelope at 50
    // gives 2 * 50 / 100 = 1, which leaves the samples unchanged.
    const double Factor = Gain * Track->VolumeMapControl->GetVolume(APTS / 1000) / 100.0;
    // ASize counts bytes and a sample has two, so 4096 bytes are 2048 samples.
    VideoLayerGainSamples(ASample, ASize / 2, Factor);
  } catch (...) {
  }
}

void TVideoLayerContext::UpdatePreview() {
  VideoLayersLogI(QStringLiteral("TVideoLayerContext.UpdatePreview bgn"));
  try {
    TFFPlayer& Pack = *FFPlayer;
    // While the pack plays or seeks, its own position events bring new frames, so a preview is
    // made just for a resting one.
    if (!Pack.Seeking() && Pack.Paused()) {
      const int64_t PTS = Pack.CurrentPTS();
      HandOverFrame(false, PTS, PTS, TSetTime::WhenNegative, nullptr);
    }
  } catch (...) {
  }
  VideoLayersLogI(QStringLiteral("TVideoLayerContext.UpdatePreview end"));
}

void TVideoLayerContext::PrepareNextLayer() {
  if (!fLevelContect || !fPlayerVideoLayers) return;
  // The other context of the level becomes the current one before anything can return early, so
  // the switch happens even when there is no further track to load.
  fLevelContect->SetCurrentContextIndex(fLevelContect->CurrentContextIndex() == 0 ? 1 : 0);
  const TLevelLayerTrack List = fPlayerVideoLayers->LevelsLayers(fLevelContect->Level());
  TPlxLayerPicture* Current = fPlxLayer.load();
  const int64_t Id = Current ? Current->ID() : -1;
  int64_t B = -1;
  for (size_t i = 0; i < List.size(); ++i)
    if (Current && List[i] && List[i]->ID == Id) {
      B = int64_t(i);
      break;
    }
  // The two contexts take turns: PreparePlayers gives them entries 0 and 1, so the one that has
  // finished entry 0 goes on with entry 2. Near the end of the list nothing is loaded.
  if (B + 2 >= int64_t(List.size()) || !List[size_t(B + 2)]) return;
  auto* L = dynamic_cast<TPlxLayerPicture*>(List[size_t(B + 2)]->GetPlxLayerFromIndex(0));
  TVideoLayersTimeLine* TimeLine = fPlayerVideoLayers->TimeLine();
  TLayerTrack* T = L && TimeLine ? TimeLine->FindLayerTrack(L) : nullptr;
  if (!L || !T) return;
  std::unique_ptr<TLoadVideoLayerTherad> Old;
  {
    std::lock_guard<std::mutex> Lock(FLoaderLock);
    if (fLoadVideoLayerTherad && fLoadVideoLayerTherad->PlxLayer() != L && fLoadVideoLayerTherad->LayerTrack() != T)
      Old = std::move(fLoadVideoLayerTherad);
  }
  if (Old) Old->Stop();
  // The old loader must have ended before a new one starts, since both would work on the same
  // pack.
  Old.reset();  // joins, outside the lock
  std::lock_guard<std::mutex> Lock(FLoaderLock);
  // A loader still in its place is kept; a new one is made just for an empty slot.
  if (!fLoadVideoLayerTherad) fLoadVideoLayerTherad = std::make_unique<TLoadVideoLayerTherad>(this, L, T);
}

// ---- TLevelContect ----

TLevelContect::TLevelContect(QWidget* Parent, TPlayerVideoLayers* APlayerVideoLayers)
    : fPlayerVideoLayers(APlayerVideoLayers) {
  // Two contexts per level let one show a track while the other is prepared for the next. They
  // hold plain pointers back to this level and to the player object, which must outlive them.
  for (auto& C : fVideoLayerContexts) C = std::make_unique<TVideoLayerContext>(Parent, this, APlayerVideoLayers);
}

TLevelContect::~TLevelContect() = default;

// ---- TPlayerVideoLayers ----

TPlayerVideoLayers::TPlayerVideoLayers(QWidget* Parent, TVideoLayersTimeLine* TimeLine, TPlxProjectView* PlxView)
    : FParent(Parent), fTimeLine(TimeLine), fPlxView(PlxView) {}

TPlayerVideoLayers::~TPlayerVideoLayers() {
  // The contexts reach back into this object for its locks and callbacks, so they are destroyed
  // while it is still whole.
  ClearLevels();
  std::lock_guard<std::recursive_mutex> L(FLevelsLock);
  fLevelsLayers.clear();
}

// Copies the shared pointers, so a level stays alive for a caller walking through the copy even if
// it is removed meanwhile. The walk then needs no lock during slow player calls.
TPlayerVideoLayers::TLevels TPlayerVideoLayers::Snapshot() const {
  std::lock_guard<std::recursive_mutex> L(FLevelsLock);
  return fLevels;
}

void TPlayerVideoLayers::ClearLevels() {
  TLevels Old;
  {
    std::lock_guard<std::recursive_mutex> L(FLevelsLock);
    Old.swap(fLevels);
  }
  Old.clear();  // stops and joins the players outside the lock
}

int32_t TPlayerVideoLayers::LevelCount() const {
  std::lock_guard<std::recursive_mutex> L(FLevelsLock);
  return int32_t(fLevels.size());
}

void TPlayerVideoLayers::SetLevelCount(int32_t Value) {
  if (Value < 0) Value = 0;
  TLevels Freed;
  {
    std::lock_guard<std::recursive_mutex> L(FLevelsLock);
    const size_t N = size_t(Value);
    if (N == fLevels.size()) return;
    if (N < fLevels.size()) {
      // Levels are removed from the end: going from 3 to 1 frees levels 1 and 2. Their last
      // references are held in Freed, so that their players are joined after the lock is released.
      Freed.assign(fLevels.begin() + std::ptrdiff_t(N), fLevels.end());
      fLevels.resize(N);
    } else {
      for (size_t i = fLevels.size(); i < N; ++i) {
        auto Level = std::make_shared<TLevelContect>(FParent, this);
        // A level's number equals its index in fLevels; PrepareNextLayer uses it to find the list
        // of tracks.
        Level->SetLevel(int32_t(i));
        fLevels.push_back(std::move(Level));
      }
    }
  }
  Freed.clear();
}

std::shared_ptr<TLevelContect> TPlayerVideoLayers::Level(int32_t Index) const {
  std::lock_guard<std::recursive_mutex> L(FLevelsLock);
  return Index >= 0 && size_t(Index) < fLevels.size() ? fLevels[size_t(Index)] : nullptr;
}

// Returns a copy of the list, so a new preparation cannot change it under the caller. The tracks
// themselves are not owned by it.
TLevelLayerTrack TPlayerVideoLayers::LevelsLayers(int32_t Level) const {
  std::lock_guard<std::recursive_mutex> L(FLevelsLock);
  return Level >= 0 && size_t(Level) < fLevelsLayers.size() ? fLevelsLayers[size_t(Level)] : TLevelLayerTrack();
}

void TPlayerVideoLayers::PostInvalidate() {
  PostToMainThread(&FPostContext, [this] {
    // Tested when the post runs, on the main thread, not when it was made.
    if (PLXInvalidateCallback) PLXInvalidateCallback();
  });
}

int64_t TPlayerVideoLayers::ImageTime(const TPlxLayerPicture* L) const {
  // The time is also written by PutPendingFrame under this lock, while these helpers may be called
  // from other places. L must have an image.
  std::lock_guard<std::recursive_mutex> Lock(UpdateLayerLock());
  return L->Image()->VideoCurrentTime();
}

void TPlayerVideoLayers::SetImageTime(TPlxLayerPicture* L, int64_t Value) {
  std::lock_guard<std::recursive_mutex> Lock(UpdateLayerLock());
  L->Image()->SetVideoCurrentTime(Value);
}

// Makes a context ready to show track T at StartPosition: opens the file if needed, otherwise
// seeks just when the position differs. False means that T has no video or that the open failed.
bool TPlayerVideoLayers::PrepareContext(TVideoLayerContext* C, TLayerTrack* T, int64_t StartPosition, bool WaitSeek) {
  TPlxLayerPicture* L = VideoLayersFirstVideo(T);
  if (!C || !L) return false;
  TFFPlayer& Pack = *C->Player();
  if (VideoLayersMustOpen(*C, L)) {
    if (!C->OpenFile(L, T)) return false;
    try {
      // For a track that begins later this is the beginning of its cut, so the second context of a
      // level waits on the first frame of the next track.
      const int64_t P = VideoLayersSourcePosition(L, T, StartPosition);
      VideoLayersSeek(Pack, T, P, false);
      // Tag 0 allows UpdateStatePlayers to resume this pack.
      Pack.SetTag(0);
      SetImageTime(L, P);
    } catch (...) {
    }
    // The file is open, so the context counts as ready even if the seek above threw.
    return true;
  }
  const int64_t P = VideoLayersSourcePosition(L, T, StartPosition);
  if (P != ImageTime(L) && Pack.VideoState()) {
    // The layer may have been resized since the open, and the seek then decodes at the new scale.
    C->UpdateVideoFilters();
    VideoLayersSeek(Pack, T, P, WaitSeek);
  }
  SetImageTime(L, P);
  return true;
}

// Sorts the tracks accepted by Take into one list per level, ordered by their beginning. Levels
// without an accepted track keep an empty list, so that an index in the result is still the
// level's number.
std::vector<TLevelLayerTrack> VideoLayerLevels(const TlayersList* List,
                                               const std::function<bool(const TLayerTrack*)>& Take) {
  const int32_t Count = List ? List->Count() : 0;
  const int32_t Levels = Count > 0 ? std::max(0, List->GetMaxLevel() + 1) : 0;
  std::vector<TLevelLayerTrack> Lists(static_cast<size_t>(Levels));
  for (int32_t i = 0; i < Count; ++i) {
    TLayerTrack* T = List->GetLayer(i);
    if (!T || !Take(T)) continue;
    if (T->Level < 0 || T->Level >= Levels) continue;
    TLevelLayerTrack& Level = Lists[size_t(T->Level)];
    // The upper bound puts a track after those with the same beginning, which keeps their order
    // from List. Beginnings 500, 0, 500 give 0, then the first 500, then the second.
    const auto At = std::upper_bound(Level.begin(), Level.end(), T->CutBegin,
                                     [](int64_t Begin, const TLayerTrack* E) { return Begin < E->CutBegin; });
    Level.insert(At, T);
  }
  return Lists;
}

// Readies the players for a start at StartPosition: the first two remaining tracks of each level
// go to its current and its other context. Tracks that end before the position are left out.
void TPlayerVideoLayers::PreparePlayers(int64_t StartPosition) {
  // Detached contexts are linked again first, so that a running pack with an unchanged track is
  // reused instead of opened anew.
  ReattachLayers();
  TlayersList* List = fTimeLine ? fTimeLine->VideoLayersList() : nullptr;
  const std::vector<TLevelLayerTrack> Lists = VideoLayerLevels(List, [StartPosition](const TLayerTrack* T) {
    return VideoLayersFirstVideo(T) && T->CutEnd >= StartPosition;
  });
  const auto Levels = static_cast<int32_t>(Lists.size());
  {
    // Stored for PrepareNextLayer, which later picks the following tracks from these lists.
    std::lock_guard<std::recursive_mutex> L(FLevelsLock);
    fLevelsLayers = Lists;
  }
  SetLevelCount(Levels);
  const TLevels Snap = Snapshot();
  for (size_t i = 0; i < Snap.size() && i < Lists.size(); ++i) {
    TLevelContect* Level = Snap[i].get();
    if (!Level) continue;
    const TLevelLayerTrack& Tracks = Lists[i];
    TVideoLayerContext* C = Level->CurrentContext();
    TVideoLayerContext* D = Level->Context(1 - Level->CurrentContextIndex());
    if (Tracks.empty()) {
      C->Player()->Stop(false);
      D->Player()->Stop(false);
      continue;
    }
    // The seek of the track needed first is waited for if its file is already open; the one
    // prepared ahead may finish in its own time.
    PrepareContext(C, Tracks[0], StartPosition, true);
    if (Tracks.size() == 1)
      D->Player()->Stop(false);
    else
      PrepareContext(D, Tracks[1], StartPosition, false);
  }
}

// Brings the current context of each level to APosition, opening a file where needed. AForce seeks
// even when the image already has that time, for instance to get the same frame decoded again.
void TPlayerVideoLayers::UpdateCurrentLevels(int64_t APosition, bool AForce) {
  ReattachLayers();
  TlayersList* List = fTimeLine ? fTimeLine->VideoLayersList() : nullptr;
  const int32_t Count = List ? List->Count() : 0;
  SetLevelCount(Count > 0 ? List->GetMaxLevel() + 1 : 0);
  const TLevels Snap = Snapshot();
  for (int32_t i = 0; i < Count; ++i) {
    // Caught per track, so that one failing video does not keep the others from being updated.
    try {
      TLayerTrack* T = List->GetLayer(i);
      TPlxLayerPicture* L = VideoLayersFirstVideo(T);
      // The end is exclusive: with a cut from 1000 to 3000, position 2999 belongs to the track and
      // 3000 does not, so tracks that adjoin never both claim a position.
      if (!L || Snap.empty() || APosition < T->CutBegin || APosition >= T->CutEnd) continue;
      if (T->Level < 0 || size_t(T->Level) >= Snap.size() || !Snap[size_t(T->Level)]) continue;
      TVideoLayerContext* C = Snap[size_t(T->Level)]->CurrentContext();
      TFFPlayer& Pack = *C->Player();
      const int64_t P = VideoLayersSourcePosition(L, T, APosition);
      if (VideoLayersMustOpen(*C, L)) {
        // After a failed open the image's time is left alone, as no frame for it will come.
        if (!C->OpenFile(L, T)) continue;
        if (Pack.VideoState()) VideoLayersSeek(Pack, T, P, false);
      } else if ((P != ImageTime(L) || AForce) && Pack.VideoState()) {
        C->UpdateVideoFilters();
        VideoLayersSeek(Pack, T, P, false);
      }
      SetImageTime(L, P);
    } catch (...) {
      VideoLayersLogI(QStringLiteral(" TPlayerVideoLayers.UpdateCurrentLevels except: i= ") + QString::number(i));
    }
  }
}

// Starts and pauses packs as the playing position enters and leaves their tracks. Both contexts of
// a level are looked at, since the one for the next track must start while the other ends.
void TPlayerVideoLayers::UpdateStatePlayers(int64_t Position) {
  for (const auto& Level : Snapshot()) {
    if (!Level) continue;
    for (int32_t k = 0; k < 2; ++k) {
      TVideoLayerContext* C = Level->Context(k);
      TFFPlayer& Pack = *C->Player();
      TLayerTrack* T = C->LayerTrack();
      if (Pack.PlayState() == psStop || !C->PlxLayer() || !T) continue;
      if (Position < T->CutBegin || Position >= T->CutEnd) {
        if (!Pack.Paused()) {
          Pack.Pause();
          // Runs just on the change from playing to paused. On later calls the pack is already
          // paused, so the contexts are not switched again.
          C->PrepareNextLayer();
        }
      } else if (Pack.Paused() && Pack.Tag() == 0) {
        // A pack with another tag is still being loaded and is resumed on a later call, once the
        // loader has set the tag back to 0.
        Pack.Resume();
      }
    }
  }
}

void TPlayerVideoLayers::UpdatePrewiewCurrentLevels() {
  for (const auto& Level : Snapshot()) {
    if (!Level) continue;
    TVideoLayerContext* C = Level->CurrentContext();
    if (!C->PlxLayer() || !C->LayerTrack() || C->Player()->PlayState() == psStop) continue;
    const int64_t PTS = C->Player()->CurrentPTS();
    // The frame is converted and painted anew with the present effects, while the image's time
    // stays as it is. NoFrame ends the whole pass, but a skipped level does not.
    if (C->HandOverFrame(true, PTS, PTS, TVideoLayerContext::TSetTime::Never, nullptr) ==
        TVideoLayerContext::THandOver::NoFrame)
      break;
  }
}

void TPlayerVideoLayers::PlayersPause() {
  for (const auto& Level : Snapshot())
    for (int32_t k = 0; Level && k < 2; ++k)
      if (!Level->Context(k)->Player()->Paused()) Level->Context(k)->Player()->Pause();
}

void TPlayerVideoLayers::PlayersStop(bool AWait) {
  for (const auto& Level : Snapshot())
    for (int32_t k = 0; Level && k < 2; ++k)
      if (Level->Context(k)->Player()->PlayState() != psStop) Level->Context(k)->Player()->Stop(AWait);
}

// For use before the tracks may be freed or rebuilt: on return the contexts hold no track, while
// their packs go on. ReattachLayers is the counterpart.
void TPlayerVideoLayers::DetachLayers() {
  for (const auto& Level : Snapshot())
    for (int32_t k = 0; Level && k < 2; ++k) Level->Context(k)->Detach();
}

void TPlayerVideoLayers::ReattachLayers() {
  for (const auto& Level : Snapshot())
    for (int32_t k = 0; Level && k < 2; ++k) Level->Context(k)->Reattach();
}

// Unlike DetachLayers this remembers nothing and asks the packs to stop, without waiting for them.
void TPlayerVideoLayers::ReleaseLayers() {
  for (const auto& Level : Snapshot())
    for (int32_t k = 0; Level && k < 2; ++k) Level->Context(k)->Release();
}

// The locks are held as long as the caller keeps the returned vector, so it must be stored in a
// variable for the time of the change to the track. It is empty when no context uses the track.
std::vector<std::unique_lock<std::mutex>> TPlayerVideoLayers::HoldTrackReaders(const TLayerTrack* Track) const {
  std::vector<std::unique_lock<std::mutex>> Held;
  if (!Track) return Held;
  for (const auto& Level : Snapshot()) {
    if (!Level) continue;
    for (int32_t k = 0; k < 2; ++k)
      if (TVideoLayerContext* C = Level->Context(k); C && C->LayerTrack() == Track) Held.push_back(C->HoldFrames());
  }
  return Held;
}

// Besides the object itself an equal id matches, so another object for the same layer finds its
// player too. The result belongs to its level and is good just as long as that level exists.
TVideoLayerContext* TPlayerVideoLayers::GetContextForLayer(const TPlxLayer* APlxLayer) const {
  if (!APlxLayer) return nullptr;
  for (const auto& Level : Snapshot()) {
    if (!Level) continue;
    for (int32_t k = 0; k < 2; ++k) {
      TVideoLayerContext* C = Level->Context(k);
      const TPlxLayerPicture* L = C ? C->PlxLayer() : nullptr;
      if (!L) continue;
      // A layer without an id (-1) matches only itself.
      if (L == APlxLayer || (APlxLayer->ID() >= 0 && L->ID() == APlxLayer->ID())) return C;
    }
  }
  return nullptr;
}

TFFPlayer* TPlayerVideoLayers::GetPlayerForLayer(const TPlxLayer* APlxLayer) const {
  TVideoLayerContext* C = GetContextForLayer(APlxLayer);
  return C ? C->Player() : nullptr;
}
