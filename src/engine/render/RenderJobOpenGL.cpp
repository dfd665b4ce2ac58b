// The render's pan-and-zoom thread: one renderer per parity, made and used on the thread itself; a
// client hands it one request at a time and blocks until the answer or a stop.
#include "engine/render/RenderJob.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"

TThreadOpenGLRender::TThreadOpenGLRender() { FThread = std::thread([this] { Execute(); }); }

// Waits for Execute to leave its loop. The stop flag is looked at only between requests, so a pass
// already under way is finished and answered first.
TThreadOpenGLRender::~TThreadOpenGLRender() {
  RequestStop();
  if (FThread.joinable()) FThread.join();
}

void TThreadOpenGLRender::RequestStop() {
  {
    // Set under the lock, so a waiter cannot test its condition, miss the change and then go to
    // sleep. The worker and a blocked client share FWake, hence notify_all.
    std::lock_guard lock(FLock);
    FStop = true;
  }
  FWake.notify_all();
}

uint32_t TThreadOpenGLRender::MinFilterOf(TFilterMode Mode) {
  return Mode == fmBiLine ? GL_LINEAR_MIPMAP_NEAREST_FILTER : GL_LINEAR_MIPMAP_LINEAR_FILTER;
}

TMipmapMode TThreadOpenGLRender::MipmapOf(TFilterMode Mode) { return Mode == fmOff ? tmmOffMipmap : tmmOnMipmap; }

bool TThreadOpenGLRender::Render(const TBitmap32* Picture, bool LoadTexture, const TFloatRect& Rect, int32_t OW,
                                 int32_t OH, TFilterMode Filter, TBitmap32& Out, QString& Error,
                                 const TTextureReach* Reach) {
  // FCallLock is held for the whole call, because there is one set of request fields and one
  // answer; a second client queues here. It is taken before FLock, which the wait below releases
  // to let the worker in.
  std::lock_guard call(FCallLock);
  std::unique_lock lock(FLock);
  if (FStop) {
    Error = QStringLiteral("TThreadOpenGLRender: stopped");
    return false;
  }
  // Only pointers are handed over, so Picture and Out must stay alive until the call returns;
  // Reach is copied.
  FPicture = Picture;
  FOut = &Out;
  mLoadTexture = LoadTexture;
  mCurRectPanZoom = Rect;
  mWidth = OW;
  mHeight = OH;
  mFilterMode = Filter;
  mReach.reset();
  if (Reach) mReach = *Reach;
  FResult = false;
  FError.clear();
  mPaint = true;
  lock.unlock();
  FWake.notify_all();
  lock.lock();
  // A request the thread took is answered (a pass never waits); one it did not take ends with a stop.
  FWake.wait(lock, [this] { return !mPaint || (FStop && !FBusy); });
  if (mPaint) {
    // Stopped before the thread took the request: it never will.
    mPaint = false;
    FPicture = nullptr;
    FOut = nullptr;
    Error = QStringLiteral("TThreadOpenGLRender: stopped");
    return false;
  }
  Error = FError;
  return FResult;
}

void TThreadOpenGLRender::DropTexture() {
  std::lock_guard call(FCallLock);
  std::unique_lock lock(FLock);
  if (FStop) return;
  mDrop = true;
  lock.unlock();
  FWake.notify_all();
  lock.lock();
  FWake.wait(lock, [this] { return !mDrop || (FStop && !FBusy); });
  mDrop = false;
}

void TThreadOpenGLRender::Execute() {
  auto Renderer = std::make_unique<TRenderOpenGL>();
  bool HasContext = false;
  bool HasTexture = false;
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || mPaint || mDrop; });
    // Tested before the requests, so one still pending at a stop is left untaken; its client then
    // sees FStop with FBusy clear and withdraws it itself.
    if (FStop) break;
    if (mDrop) {
      FBusy = true;
      lock.unlock();
      try {
        if (HasContext) Renderer->DelFrameTexture();
      } catch (...) {
        if (AppLog) AppLog->LogE(QStringLiteral("TThreadOpenGLRender.Execute exception: the texture was not freed"));
      }
      HasTexture = false;
      lock.lock();
      mDrop = false;
      FBusy = false;
      FWake.notify_all();
      continue;
    }
    // The client waits for this request until it is answered: its fields stay valid meanwhile.
    const TBitmap32* Picture = FPicture;
    TBitmap32* Out = FOut;
    const bool Load = mLoadTexture;
    const TFloatRect Rect = mCurRectPanZoom;
    const int32_t W = mWidth, H = mHeight;
    const TFilterMode Filter = mFilterMode;
    const std::optional<TTextureReach> Reach = mReach;
    // Raised before the lock is let go: a stop arriving during the pass must not release the
    // client while its bitmaps are in use here.
    FBusy = true;
    lock.unlock();
    bool Result = false;
    QString Error;
    try {
      // The context is made on the first paint and kept. If that throws, HasContext stays false
      // and the next request tries again.
      if (!HasContext) {
        Renderer->DoubleBuffered = false;
        Renderer->CreateRenderContext(nullptr, false);
        HasContext = true;
        FUsesGL = Renderer->UsesOpenGL();
      }
      if (Load && (!Picture || Picture->Empty())) {
        Error = QStringLiteral("TThreadOpenGLRender: the picture to pan and zoom is empty");
      } else if (!Load && !HasTexture) {
        Error = QStringLiteral("TThreadOpenGLRender: no picture to pan and zoom");
      } else if (W < 1 || H < 1) {
        Error = QStringLiteral("TThreadOpenGLRender: the pan-and-zoom frame is empty");
      } else {
        Renderer->MinFilter = MinFilterOf(Filter);
        if (Load) {
          // HasTexture outlives the request, so later calls with LoadTexture false can draw other
          // rectangles of the same picture; after a refused upload they fail until a new one
          // succeeds.
          HasTexture = Renderer->SetSrcFrameTexture(*Picture, MipmapOf(Filter), Reach ? &*Reach : nullptr);
          if (!HasTexture) Error = QStringLiteral("TThreadOpenGLRender: the picture cannot be uploaded");
        }
        if (HasTexture) {
          Renderer->mX = 0;
          Renderer->mY = 0;
          Renderer->mWidth = W;
          Renderer->mHeight = H;
          Renderer->ResizeGL(TRect(0, 0, W, H));
          Renderer->DrawFrame(Rect);
          Renderer->DrawCurrentBitmap(*Out);
          Out->ResetAlpha(255);
          Result = Out->Width() == W && Out->Height() == H;
          if (!Result) Error = QStringLiteral("TThreadOpenGLRender: the renderer gave no picture");
        }
      }
    } catch (const std::exception& E) {
      Error = ExceptionMessage(E);
      if (AppLog) AppLog->LogE(QStringLiteral("TThreadOpenGLRender.Execute exception: ") + Error);
    } catch (...) {
      Error = QStringLiteral("TThreadOpenGLRender.Execute exception");
      if (AppLog) AppLog->LogE(Error);
    }
    lock.lock();
    // Exceptions were turned into an error text above, so the client gets an answer for a failed
    // pass too. Result and error are stored under the same lock that clears mPaint.
    FResult = Result;
    FError = Error;
    FPicture = nullptr;
    FOut = nullptr;
    mPaint = false;
    FBusy = false;
    FWake.notify_all();
  }
  lock.unlock();
  try {
    // Done on the thread that made the context, since an OpenGL context is current per thread.
    // Nothing may escape: an exception leaving a thread function terminates the program.
    if (Renderer->RenderHwnd() != nullptr || Renderer->Hdc_() != 0) Renderer->ReleaseRenderContext(false);
    Renderer.reset();
  } catch (...) {
  }
}
