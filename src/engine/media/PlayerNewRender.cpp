// The render thread of TPlayerNew and ProcessPendingMessages.
#include <QCoreApplication>
#include <chrono>

#include "engine/media/OldBackend.h"
#include "foundation/AppLog.h"
#include "platform/base/MainThread.h"

TThreadPlayerNewRender::TThreadPlayerNewRender(TPlayerNew* APlayer, TRenderTarget* AScreen,
                                               TRenderTarget* APanZoomTarget)
    : FPlayer(APlayer), FScreenHandle(AScreen), FScreenHandlePZ(APanZoomTarget) {
  // Starts last, after the handles above are set, because Execute may read them at once. The GL
  // context is not made here: it belongs to the thread that creates it.
  FThread = std::thread([this] { Execute(); });
}

TThreadPlayerNewRender::~TThreadPlayerNewRender() {
  {
    std::lock_guard<std::mutex> Lock(FLock);
    // Set under the lock so the stop cannot fall between a waiter's check of its condition and its
    // sleep, where the wake-up would be lost.
    FStop = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

// Blocks the caller until the render thread has drawn the frame, a stop, or AWaitMs runs out.
// AFrame is replaced only when the result is true.
bool TThreadPlayerNewRender::Paint(TBitmap32& AFrame, const TFloatRect& ARect, int32_t OW, int32_t OH,
                                   TMipmapMode Mode, uint32_t MinFilter, int32_t AWaitMs) {
  if (FScreenHandlePZ == nullptr || AFrame.Empty()) return false;
  std::unique_lock<std::mutex> Lock(FLock);
  if (FStop) return false;
  const uint64_t Job = std::max(FJob, FDoneJob) + 1;
  FJob = Job;
  FBmp32.Assign(AFrame);
  fCurRectPanZoom = ARect;
  FOutW = OW;
  FOutH = OH;
  FMode = Mode;
  FMinFilter = MinFilter;
  FWake.notify_all();
  const bool Done = FWake.wait_for(Lock, std::chrono::milliseconds(AWaitMs), [&] {
    return FStop || FDoneJob == Job ||
           (FPlayer && FPlayer->Pack() && FPlayer->Pack()->PlayState() == psStop);
  });
  // The wait also ends on a stop, so a true Done alone does not mean the picture is ready.
  if (!Done || FDoneJob != Job) {
    if (FJob == Job) FJob = 0;  // the thread takes no stale job
    return false;
  }
  AFrame.Assign(FBmp32);
  return true;
}

void TThreadPlayerNewRender::SetOnBeforePaint(std::function<void()> Call) {
  std::lock_guard<std::mutex> Lock(FLock);
  FOnBeforePaint = std::move(Call);
}

void TThreadPlayerNewRender::Execute() {
  std::unique_ptr<TRenderOpenGL> FRenderOpenGL = std::make_unique<TRenderOpenGL>();
  TBitmap32 Work, Out;
  for (;;) {
    uint64_t Job = 0;
    TFloatRect Rect;
    int32_t OW = 0, OH = 0;
    TMipmapMode Mode = tmmOnMipmap;
    uint32_t MinFilter = 0;
    std::function<void()> BeforePaint;
    {
      std::unique_lock<std::mutex> Lock(FLock);
      FWake.wait(Lock, [&] { return FStop || FJob != 0 || FReCreateOpenGLContext; });
      if (FStop) break;
      if (FJob != 0) {
        Job = FJob;
        // Takes the job and copies its inputs under the lock, so the slow drawing below runs
        // without holding up Paint.
        FJob = 0;
        Work.Assign(FBmp32);
        Rect = fCurRectPanZoom;
        OW = FOutW;
        OH = FOutH;
        Mode = FMode;
        MinFilter = FMinFilter;
        BeforePaint = FOnBeforePaint;
      }
    }
    try {
      // CPU mode sets Hdc_ to 1, so a renderer without OpenGL is not created again for each job.
      if ((FReCreateOpenGLContext.exchange(false) || Job != 0) && FScreenHandlePZ != nullptr &&
          FRenderOpenGL->RenderHwnd() == nullptr && FRenderOpenGL->Hdc_() == 0) {
        FRenderOpenGL->CreateRenderContext(FScreenHandlePZ, false);
        FUsesOpenGL = FRenderOpenGL->UsesOpenGL();
      }
      if (Job == 0 || FRenderOpenGL->ThreadID() == 0) continue;
      // Runs on the render thread with FLock released, so the callback may itself call
      // SetOnBeforePaint.
      if (BeforePaint) BeforePaint();
      // Must precede SetSrcFrameTexture, which stores the filter with the texture.
      FRenderOpenGL->MinFilter = MinFilter;
      if (!FRenderOpenGL->SetSrcFrameTexture(Work, Mode)) continue;
      FRenderOpenGL->mX = 0;
      FRenderOpenGL->mY = 0;
      FRenderOpenGL->mWidth = std::max(1, OW);
      FRenderOpenGL->mHeight = std::max(1, OH);
      // The output block is rounded up to powers of two (1280 x 720 draws into 2048 x 1024);
      // mWidth and mHeight keep the real size for reading back.
      FRenderOpenGL->ResizeGL(TRect(0, 0, FRenderOpenGL->mWidth, FRenderOpenGL->mHeight));
      FRenderOpenGL->DrawFrame(Rect);
      FRenderOpenGL->DrawCurrentBitmap(Out);
      // Drawing copies the texture's alpha, so a translucent source would otherwise give a
      // translucent result.
      for (int32_t i = 0; i < Out.Width() * Out.Height(); ++i) Out.Bits()[i] |= 0xFF000000u;
      {
        std::lock_guard<std::mutex> Lock(FLock);
        // FBmp32 carries the input in and the result back.
        FBmp32.Assign(Out);
        FDoneJob = Job;
      }
      FWake.notify_all();
    } catch (...) {
      if (AppLog) AppLog->LogI("TThreadPlayerNewRender.Execute exception");
    }
  }
  // Has to happen on this thread: an unforced release does nothing elsewhere.
  if (FRenderOpenGL->RenderHwnd() != nullptr || FRenderOpenGL->Hdc_() != 0) FRenderOpenGL->ReleaseRenderContext(false);
}

void ProcessPendingMessages() {
  static std::atomic<bool> Busy{false};
  if (!IsMainThread() || QCoreApplication::instance() == nullptr) return;
  if (Busy.exchange(true)) return;
  // Declared after the Busy check, so a nested call that returns early does not clear the outer
  // call's flag.
  struct TPendingReset {
    ~TPendingReset() { Busy = false; }
  } Reset;
  try {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } catch (...) {
  }
}
