// The image player's clock (wall time into positions on frame boundaries) and its frame thread
// (the prepared picture scaled to the output height and handed to OnVideoHook).
#include <chrono>
#include <cmath>

#include "engine/media/ImagePlayerDocument.h"
#include "engine/media/PlayerNewFrame.h"
#include "engine/media/OldBackend.h"
#include "engine/project/SplicerClass.h"
#include "foundation/AppLog.h"
#include "platform/base/MainThread.h"
#include "plx/PlxUtils.h"

namespace {
// AppLog may be null, in which case the text is dropped. Both thread loops call this from their
// catch blocks.
void PlayerImageThreadsLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}
}  // namespace

// ---- The clock ----

TThreadPlayerImage::TThreadPlayerImage(TPlayerImage* Player)
    : FPlayer(Player), FThreadPlayerImageHook(std::make_unique<TThreadPlayerImageHook>(Player)) {}

// The clock thread is joined before the hook is reset, because Step and Run reach through
// FThreadPlayerImageHook without a null check.
TThreadPlayerImage::~TThreadPlayerImage() {
  Stop();
  if (FThread.joinable()) FThread.join();
  FThreadPlayerImageHook.reset();
}

// The cut to 32 bits wraps after about 49.7 days, so ticks may only be subtracted from each other,
// never compared.
uint32_t TThreadPlayerImage::SteadyTick() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The empty lock closes a gap: a waiter that has tested its predicate but is not yet asleep still
// holds FLock, so the notification cannot fall in between and be lost.
void TThreadPlayerImage::Wake() {
  { std::lock_guard<std::mutex> L(FLock); }
  FWake.notify_all();
}

void TThreadPlayerImage::Run() {
  // Restarting the count here keeps the time spent paused out of the next Elapsed.
  FOldTime.store(TickCount());
  // One frame behind the current position, so the first Step finds a frame due at once.
  FThreadPlayerImageHook->PTSHook.store(FPlayer->CurrentPTS() - std::llround(FPlayer->DurFrame()));
  FThreadPlayerImageHook->FHook.store(false);
  FPause.store(false);
  Wake();
}

// No wake is needed: Execute tests FPause when it comes back to its first wait, and a tick already
// under way finishes.
void TThreadPlayerImage::Pause() { FPause.store(true); }

// Ends both threads' loops but joins neither; the destructors do that. Nothing here clears FStop
// again.
void TThreadPlayerImage::Stop() {
  FStop.store(true);
  Wake();
  FThreadPlayerImageHook->Stop();
}

void TThreadPlayerImage::Start() {
  // With DrivenByHand no thread exists and Step has to be called from outside. The joinable test
  // matters because assigning to a running std::thread terminates the program.
  if (!DrivenByHand && !FThread.joinable()) FThread = std::thread([this] { Execute(); });
}

bool TThreadPlayerImage::Step(uint32_t Now, bool Again) {
  const uint32_t Elapsed = Now - FOldTime.load();  // unsigned: a wrapped counter still gives the difference
  // A tick that comes too early leaves FOldTime alone, so its time counts towards the next one.
  // Again skips the interval.
  if (Elapsed < static_cast<uint32_t>(Interval) && !Again) return false;
  bool Requested = false;
  FTickTime.store(Elapsed);
  FPlayer->ThreadTick(nullptr, Elapsed);
  // Positions are in microseconds and ticks in milliseconds, hence the factor of 1000 here and the
  // division below.
  const int64_t T = FPlayer->CurrentPTS() + int64_t(Elapsed) * 1000;
  APTS_MS.store(T / 1000);
  if (FPlayer->LayersAnimation()) {
    const int64_t Ms = APTS_MS.load();
    // The layers are redrawn only once the time leaves the span that the last UpdateLayers stored.
    if (Ms < FPlayer->FPlxPrevTime.load() || Ms > FPlayer->FPlxNextTime.load()) UpdateLayers();
  }
  TThreadPlayerImageHook* H = FThreadPlayerImageHook.get();
  const double Dur = FPlayer->DurFrame();
  // A frame is due from half a frame before the last requested time. With Dur 40000 and PTSHook
  // 80000, that is once T passes 60000. While FHook is still set the frame thread has not taken
  // the last request, and no new one is made.
  if (double(T) + Dur / 2 > double(H->PTSHook.load()) && !H->FHook.load()) {
    const int64_t P = FPlayer->CurrentPTS();
    // Rounds down to a frame boundary, then goes one frame on. P = 95000 with Dur = 40000 gives
    // 80000 + 40000 = 120000. With Dur = 33333.3, P = 70000 gives 66666 + 33333 = 99999.
    const int64_t Next = int64_t(std::trunc(std::trunc(double(P) / Dur) * Dur)) + std::llround(Dur);
    const TPlayState S = FPlayer->PlayState();
    if ((S == psPlay || S == psResume) && !FStop.load()) H->Request(Next);
    // Set even if the play state kept the request from being made; Execute hands it back as Again,
    // so the next tick does not wait for Interval.
    Requested = true;
  }
  FOldTime.store(Now);
  return Requested;
}

void TThreadPlayerImage::UpdateLayers() {
  {
    std::lock_guard<std::recursive_mutex> L(FPlayer->CS);
    TImagePlayerDocument* D = FPlayer->FPlxView.get();
    if (!D) return;
    // Worked on as local copies and stored back below, as the span that Step tests against.
    int64_t Prev = FPlayer->FPlxPrevTime.load(), Next = FPlayer->FPlxNextTime.load();
    D->UpdateLayers(APTS_MS.load(), Prev, Next, FPlayer->Duration() / 1000, FPlayer->FPlxUpdateVisibleLayerLock);
    FPlayer->FPlxPrevTime.store(Prev);
    FPlayer->FPlxNextTime.store(Next);
    FPlayer->PaintDocument(false);
  }
  FPlayer->FastResetBitmap();
}

void TThreadPlayerImage::Execute() {
  bool Again = false;
  for (;;) {
    try {
      {
        std::unique_lock<std::mutex> L(FLock);
        // This wait has no timeout, so a change of FPause or of the play state is noticed only
        // when someone calls Wake.
        FWake.wait(L, [this] {
          const TPlayState S = FPlayer->PlayState();
          return FStop.load() || (!FPause.load() && (S == psPlay || S == psResume));
        });
      }
      if (FStop.load()) return;
      const uint32_t Now = TickCount();
      const uint32_t Elapsed = Now - FOldTime.load();
      if (Elapsed < static_cast<uint32_t>(Interval) && !Again) {
        std::unique_lock<std::mutex> L(FLock);
        // Sleeps only for what is left: 7 ms if Interval is 10 and 3 have passed. Only FStop ends
        // it early; a pause is seen after the continue.
        FWake.wait_for(L, std::chrono::milliseconds(Interval - Elapsed), [this] { return FStop.load(); });
        continue;
      }
      Again = Step(Now, Again);
      std::unique_lock<std::mutex> L(FLock);
      FWake.wait_for(L, std::chrono::milliseconds(1), [this] { return FStop.load(); });
    } catch (...) {
      PlayerImageThreadsLogW("TThreadPlayerImage.Execute exception");
    }
  }
}

// ---- The frame thread ----

TThreadPlayerImageHook::TThreadPlayerImageHook(TPlayerImage* Player) : FPlayer(Player) {
  // The thread runs from construction on, and idles in its wait until a request comes.
  FThread = std::thread([this] { Execute(); });
}

TThreadPlayerImageHook::~TThreadPlayerImageHook() {
  Stop();
  if (FThread.joinable()) FThread.join();
}

void TThreadPlayerImageHook::Wake() {
  { std::lock_guard<std::mutex> L(FLock); }
  FWake.notify_all();
}

void TThreadPlayerImageHook::Stop() {
  FStop.store(true);
  Wake();
}

// The time is stored before the flag, so a thread that sees FHook set also reads this time or a
// newer one.
void TThreadPlayerImageHook::Request(int64_t APTS) {
  PTSHook.store(APTS);
  FHook.store(true);
  Wake();
}

void TThreadPlayerImageHook::CopyFrameToBitmap() {
  try {
    // CS is taken before CS_Hook, as in ScaledFrame; the opposite order elsewhere could deadlock.
    std::lock_guard<std::recursive_mutex> L(FPlayer->CS);
    std::lock_guard<std::recursive_mutex> LH(FPlayer->CS_Hook);
    const TBitmap32& Src = FBmp32.Empty() ? FPlayer->CurrentBitmap() : FBmp32;
    FPlayer->FBitmap = Src.ToImage().convertToFormat(QImage::Format_RGB32);
  } catch (...) {
  }
}

void TThreadPlayerImageHook::ScaledFrame() {
  // Read before any drawing, so a posted frame carries the generation it was begun under, not the
  // one current when it is posted.
  const uint64_t Generation = FPlayer->FToken->Generation.load();
  FHook.store(false);
  // Read once, after the request is taken: a newer request sets FHook again and is served next.
  const int64_t At = PTSHook.load();
  if (!FPlayer->OnVideoHook()) return;
  const int32_t FH = FPlayer->FilterHeight();
  if (FH > 0) {
    std::lock_guard<std::recursive_mutex> L(FPlayer->CS);
    std::lock_guard<std::recursive_mutex> LH(FPlayer->CS_Hook);
    const TBitmap32& O = FPlayer->FBitmapOrig;
    if (O.Width() < 1 || O.Height() < 1) return;
    // Keeps the proportions: 1920 by 1080 at FH 720 gives W 1280.
    const int32_t W = static_cast<int32_t>(std::nearbyint(double(FH) / O.Height() * O.Width()));
    // FBmp32 doubles as a cache: if it already has the output size it is delivered again without
    // scaling.
    if (FBmp32.Width() != W || FBmp32.Height() != FH) {
      const TVideoItem* V = FPlayer->Item();
      if (V && V->BlurInfo.UseBackgroundBlur && !FPlayer->LayersAnimation()) {
        FBmp32.Assign(FPlayer->_BitmapTmp);
      } else {
        FBmp32.Assign(FPlayer->CurrentBitmap());
        if (!FBmp32.Empty()) {
          const TCropInfo* C = V ? &V->CropInfo : nullptr;
          if (C && C->FApply && C->W > 0 && C->H > 0 && C->SrcSize.Y > 0) {
            const double sy = double(O.Height()) / C->SrcSize.Y;
            // Scales so that the cropped part, not the whole picture, ends up FH high. With O 1920
            // by 1080, SrcSize.Y 2160, C->H 1600 and FH 400, sy is 0.5 and the crop is 800 high,
            // so the picture becomes 960 by 540 and the crop in it 400. A crop no higher than FH
            // stays unscaled.
            if (sy * C->H > FH) {
              const int32_t h = static_cast<int32_t>(std::nearbyint(double(O.Height()) * FH / (sy * C->H)));
              const int32_t w = static_cast<int32_t>(std::nearbyint(double(h) / O.Height() * O.Width()));
              if (w >= 1 && h >= 1) PlxResizeBitmap32(&FBmp32, w, h, true);
            }
          } else if (W >= 1) {
            PlxResizeBitmap32(&FBmp32, W, FH, true);
          }
        }
      }
    }
  }
  DeliverFrame(Generation, At);
}

void TThreadPlayerImageHook::DeliverFrame(uint64_t Generation, int64_t At) {
  CopyFrameToBitmap();
  // The frame carries the time it was requested and drawn for, not the position of this moment
  // (a newer request may have come meanwhile).
  if (FPlayer->PlayState() == psStop || FStop.load() || FPlayer->OpenLoadFlag()) return;
  QImage Snapshot;
  {
    std::lock_guard<std::recursive_mutex> LH(FPlayer->CS_Hook);
    // A deep copy, so the handler's picture does not change when the next frame overwrites
    // FBitmap.
    Snapshot = FPlayer->FBitmap.copy();
  }
  const int64_t P = At;
  auto Handler = FPlayer->OnVideoHook();
  if (!Handler) return;
  // A direct handler runs on the frame thread while Execute holds FOpenLock. That mutex is not
  // recursive, so the handler must not take it.
  if (FPlayer->Direct()) {
    bool U = false;
    Handler(FPlayer, Snapshot, P, U);
  } else {
    TPlayerImage* Pl = FPlayer;
    FPlayer->PostEvent([Pl, Handler, Snapshot, P]() mutable {
      bool U = false;
      Handler(Pl, Snapshot, P, U);
    }, Generation);
  }
}

void TThreadPlayerImageHook::CreateContext() {
  FReCreateOpenGLContext.store(false);
  if (FRenderOpenGL && FPlayer->IsPanZoomPhoto() && FRenderOpenGL->ThreadID() == 0)
    FRenderOpenGL->CreateRenderContext(FPlayer->ScreenHandlePZ(), false);
}

void TThreadPlayerImageHook::UploadTexture() {
  // Cleared before the work, so a request that arrives during the upload causes another one.
  ReCreateFrameTexture.store(false);
  if (FRenderOpenGL->ThreadID() == 0) CreateContext();
  {
    std::lock_guard<std::recursive_mutex> LH(FPlayer->CS_Hook);
    TMipmapMode Mode = tmmGluMipmap;
    const TVideoItem* V = FPlayer->Item();
    const TFilterMode FM = V ? V->PanZoomInfo.FilterMode : fmThreeLine;
    if (FM == fmOff) Mode = tmmOffMipmap;
    if (FM == fmBiLine) FRenderOpenGL->MinFilter = GL_LINEAR_MIPMAP_NEAREST_FILTER;
    if (FM == fmThreeLine) FRenderOpenGL->MinFilter = GL_LINEAR_MIPMAP_LINEAR_FILTER;
    FRenderOpenGL->SetSrcFrameTexture(FPlayer->CurrentBitmap(), Mode);
  }
  // The new texture has to be drawn even if the clock asks for nothing, for example while paused.
  FHook.store(true);
  if (FPlayer->IsPanZoomPhoto()) ResizeOutput();
}

// Returns false until a target size of at least 1 by 1 is set; PanZoomApply then draws nothing.
bool TThreadPlayerImageHook::ResizeOutput() {
  const int32_t W = TargetWidth.load(), H = TargetHeight.load();
  if (W < 1 || H < 1) return false;
  FRenderOpenGL->mX = 0;
  FRenderOpenGL->mY = 0;
  FRenderOpenGL->mWidth = W;
  FRenderOpenGL->mHeight = H;
  // Sizes the output and, through the renderer, the pan-and-zoom window (which keeps its place).
  FRenderOpenGL->ResizeGL(TRect{0, 0, W, H});
  return true;
}

void TThreadPlayerImageHook::PanZoomApply(int64_t APTS) {
  const TVideoItem* V = FPlayer->Item();
  if (!V || !FPlayer->IsPanZoomPhoto()) return;
  if (!ResizeOutput()) return;
  TPanZoomFrame F;
  int32_t SW = 0, SH = 0;
  {
    std::lock_guard<std::recursive_mutex> LH(FPlayer->CS_Hook);
    SW = FPlayer->FBitmapOrig.Width();
    SH = FPlayer->FBitmapOrig.Height();
  }
  if (!PanZoomFrameParams(*V, SW, SH, APTS, F)) return;
  fCurRectPanZoom = F.Rect;
  FRenderOpenGL->DrawFrame(fCurRectPanZoom);
  TBitmap32* Back = FRenderOpenGL->CurrentBitmap32();
  std::lock_guard<std::recursive_mutex> LH(FPlayer->CS_Hook);
  if (Back) FBmp32.Assign(*Back);
  // The turn comes before the flips, and the order matters: after a quarter turn a horizontal flip
  // acts on what was the vertical axis. Angles other than 90, 180 and 270 leave the picture
  // unturned.
  if (FPlayer->ApplyForceSysEffects) {
    if (F.Angle == 90) FBmp32.Rotate90();
    if (F.Angle == 180) FBmp32.Rotate180();
    if (F.Angle == 270) FBmp32.Rotate270();
    if (F.HFlip) FBmp32.FlipHorz();
    if (F.VFlip) FBmp32.FlipVert();
  }
}

void TThreadPlayerImageHook::PanZoomFrame() {
  const uint64_t Generation = FPlayer->FToken->Generation.load();
  // Cleared before PTSHook is read, so a request arriving later sets it again and gets its own
  // pass.
  FHook.store(false);
  if (!FPlayer->OnVideoHook()) return;
  const int64_t At = PTSHook.load();
  PanZoomApply(At);
  DeliverFrame(Generation, At);
}

void TThreadPlayerImageHook::Execute() {
  while (!FStop.load()) {
    try {
      if (!FRenderOpenGL) FRenderOpenGL = std::make_unique<TRenderOpenGL>();
      {
        std::unique_lock<std::mutex> L(FLock);
        // FReCreateOpenGLContext is not part of the predicate; the 50 ms timeout is what gets it
        // noticed without a request.
        FWake.wait_for(L, std::chrono::milliseconds(50), [this] {
          return FStop.load() || FHook.load() || ReCreateFrameTexture.load();
        });
      }
      if (FStop.load()) break;
      // Held for the rest of the pass, so whoever holds FOpenLock keeps this thread from drawing.
      std::lock_guard<std::mutex> OpenLock(FPlayer->FOpenLock);
      const TPlayerImageHookStep Step;
      if (FPlayer->PlayState() == psStop || FPlayer->OpenLoadFlag()) continue;
      const bool Title = FPlayer->IsTitle();
      const bool HavePZ = FPlayer->ScreenHandlePZ() != nullptr;
      bool PictureThere = false;
      {
        std::lock_guard<std::recursive_mutex> LH(FPlayer->CS_Hook);
        PictureThere = FPlayer->FBitmapOrig.Width() >= 1 && FPlayer->FBitmapOrig.Height() >= 1;
      }
      const TVideoItem* V = FPlayer->Item();
      // One step per pass, in order of need: context, then texture, then drawing. The first two
      // set FHook so that a frame follows.
      if (FReCreateOpenGLContext.load() && HavePZ && !Title) {
        CreateContext();
        if (PictureThere) FHook.store(true);
      } else if (!Title && ReCreateFrameTexture.load() && HavePZ && PictureThere) {
        UploadTexture();
      } else if (!Title && FHook.load() && FRenderOpenGL->ThreadID() != 0 && FRenderOpenGL->SrcFrameTex() != 0 &&
                 PictureThere && FPlayer->IsPanZoomPhoto()) {
        PanZoomFrame();
      } else if (FHook.load() && V && !V->PanZoomInfo.Apply) {
        ScaledFrame();
      } else {
        // Drops a request that no branch can serve; left set, it would end the wait at once on
        // every pass.
        FHook.store(false);
      }
    } catch (...) {
      PlayerImageThreadsLogW("TThreadPlayerImageHook.Execute exception");
    }
  }
  // Released here because an OpenGL context is bound to the thread that made it current.
  if (FRenderOpenGL && FRenderOpenGL->ThreadID() != 0) FRenderOpenGL->ReleaseRenderContext(false);
  FRenderOpenGL.reset();
}
