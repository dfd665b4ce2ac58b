// The source frame hooks: the queue a decode task hands its frames to the composer through, the output
// hook that places, corrects, pans and zooms each decoded picture into a frame of the composed size,
// the censorship input hook, and the geometry they share.
#include <algorithm>
#include <cmath>

#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayerNewFrame.h"
#include "engine/render/RenderJob.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxUtils.h"

// ---- The frame queue ----

void TRenderFrameQueue::Reset(int32_t Depth) {
  // Makes the queue usable again after Stop or Finish. Every picture goes to the free list,
  // including any still out with the hook or the composer, so neither may hold one during this
  // call.
  std::lock_guard lock(FLock);
  FQueue.clear();
  FFree.clear();
  for (auto& B : FAll) FFree.push_back(B.get());
  for (auto& [B, F] : FDecoded) av_frame_unref(F.get());
  // A depth below one would leave Acquire waiting on an empty queue.
  FDepth = std::max(1, Depth);
  FFinished = false;
  FStopped = false;
  TrimIdle();
}

void TRenderFrameQueue::SetDepth(int32_t Depth) {
  {
    std::lock_guard lock(FLock);
    // Queued frames stay even if they exceed a smaller depth. The waiting producers are woken
    // because a larger depth may let them go on.
    FDepth = std::max(1, Depth);
    TrimIdle();
  }
  FNotFull.notify_all();
}

void TRenderFrameQueue::GiveBack(TBitmap32* Frame) {
  // The caller must hold FLock. Dropping the decoded reference here returns the decoder's buffer
  // early and leaves the slot blank for the next av_frame_ref.
  Unref(Frame);
  FFree.push_back(Frame);
  TrimIdle();
}

void TRenderFrameQueue::TrimIdle() {
  // Depth queued or in the hook, and the one the composer holds.
  const size_t Needed = static_cast<size_t>(FDepth) + 1;
  // Free pictures alone are deleted; those in use are trimmed later, when they are given back.
  // With depth 2 three pictures are needed: of five with one free, one goes now and the fifth on
  // its return.
  while (FAll.size() > Needed && !FFree.empty()) {
    // Pictures that own pixels go first, since deleting an empty one frees next to no memory.
    auto Idle = std::find_if(FFree.begin(), FFree.end(), [](const TBitmap32* B) { return !B->Empty(); });
    if (Idle == FFree.end()) Idle = FFree.end() - 1;
    const TBitmap32* Gone = *Idle;
    FFree.erase(Idle);
    // The decoded slot is keyed by the picture's address and must go with it: a new picture at the
    // same address would otherwise meet the old entry, and emplace in TakeFree would not replace
    // it.
    FDecoded.erase(Gone);
    FAll.erase(std::find_if(FAll.begin(), FAll.end(), [Gone](const auto& B) { return B.get() == Gone; }));
  }
}

TBitmap32* TRenderFrameQueue::TakeFree(int32_t W, int32_t H) {
  TBitmap32* B = nullptr;
  // The caller must hold FLock. The last picture returned is reused first, and a new one is made,
  // together with its decoded slot, when none is free.
  if (!FFree.empty()) {
    B = FFree.back();
    FFree.pop_back();
  } else {
    FAll.push_back(std::make_unique<TBitmap32>());
    B = FAll.back().get();
    FDecoded.emplace(B, FFAllocFrame());
  }
  // Also gives pixels back to a picture that the output hook shrank to 0x0 when it passed a
  // decoded frame through.
  if (B->Width() != W || B->Height() != H) B->SetSize(W, H, false);
  return B;
}

TBitmap32* TRenderFrameQueue::Acquire(int32_t W, int32_t H) {
  std::unique_lock lock(FLock);
  // This wait is what slows the decoder down to the composer's pace. Queued frames alone count,
  // not the picture in the hook. The loop tests again after each wake-up, as a condition variable
  // may wake without cause.
  while (!FStopped && !FFinished && static_cast<int32_t>(FQueue.size()) >= FDepth) {
    FNotFull.wait(lock);
    ++FWakeups;
  }
  // Null tells the hook to end its task. A picture that is returned belongs to the caller until it
  // goes to Push or Recycle.
  if (FStopped || FFinished) return nullptr;
  return TakeFree(W, H);
}

void TRenderFrameQueue::Push(TBitmap32* Frame) {
  {
    std::lock_guard lock(FLock);
    // After a stop nobody will take the frame, so it goes back to the pool. A finished queue still
    // accepts it, which keeps a frame acquired before Finish.
    if (FStopped) {
      GiveBack(Frame);
      return;
    }
    FQueue.push_back(Frame);
  }
  FNotEmpty.notify_all();
}

void TRenderFrameQueue::Recycle(TBitmap32* Frame) {
  if (!Frame) return;
  std::lock_guard lock(FLock);
  GiveBack(Frame);
}

void TRenderFrameQueue::Unref(TBitmap32* Frame) {
  const auto It = FDecoded.find(Frame);
  if (It != FDecoded.end()) av_frame_unref(It->second.get());
}

AVFrame* TRenderFrameQueue::Decoded(const TBitmap32* Frame) const {
  // The lock covers the lookup alone. The slot stays valid while the caller holds the picture,
  // because TrimIdle deletes free ones only; FreePool ends that.
  std::lock_guard lock(FLock);
  const auto It = FDecoded.find(Frame);
  return It == FDecoded.end() ? nullptr : It->second.get();
}

void TRenderFrameQueue::Finish() {
  {
    std::lock_guard lock(FLock);
    // Frames already queued can still be taken: Pop reports the end once the queue is empty, while
    // Acquire returns null from now on.
    FFinished = true;
  }
  FNotEmpty.notify_all();
  FNotFull.notify_all();
}

TRenderFrameQueue::TPopResult TRenderFrameQueue::Pop(TBitmap32*& Frame, TBitmap32* Held) {
  Frame = nullptr;
  std::unique_lock lock(FLock);
  while (!FStopped && FQueue.empty() && !FFinished) {
    FNotEmpty.wait(lock);
    ++FWakeups;
  }
  // A stop wins over frames still queued; an end does not.
  if (FStopped) return prStopped;
  if (FQueue.empty()) return prEnded;
  Frame = FQueue.front();
  FQueue.pop_front();
  // The previous picture is given back only when a new one takes its place. On prEnded and
  // prStopped the caller still owns Held and has to release it.
  if (Held) GiveBack(Held);
  lock.unlock();
  FNotFull.notify_one();
  return prFrame;
}

void TRenderFrameQueue::Release(TBitmap32* Frame) { Recycle(Frame); }

void TRenderFrameQueue::Stop() {
  {
    // Pictures held by the hook or the composer are not touched; they come back through Push,
    // Recycle or Release.
    std::lock_guard lock(FLock);
    FStopped = true;
    for (TBitmap32* B : FQueue) {
      Unref(B);
      FFree.push_back(B);
    }
    FQueue.clear();
  }
  FNotEmpty.notify_all();
  FNotFull.notify_all();
}

void TRenderFrameQueue::FreePool() {
  // Stopping first wakes whoever waits. Afterwards all pictures are destroyed, held ones too, so
  // both sides must have let go of theirs. The queue stays stopped until Reset.
  Stop();
  std::lock_guard lock(FLock);
  FFree.clear();
  FDecoded.clear();
  FAll.clear();
}

bool TRenderFrameQueue::Stopped() const {
  std::lock_guard lock(FLock);
  return FStopped;
}

bool TRenderFrameQueue::Finished() const {
  std::lock_guard lock(FLock);
  return FFinished;
}

int32_t TRenderFrameQueue::Pictures() const {
  std::lock_guard lock(FLock);
  return static_cast<int32_t>(FAll.size());
}

int32_t TRenderFrameQueue::Queued() const {
  std::lock_guard lock(FLock);
  return static_cast<int32_t>(FQueue.size());
}

// ---- Geometry ----

namespace {

bool RenderHookQuarterFree(int32_t Angle) { return Angle == 0 || Angle == 180; }

// The clamp comes before the narrowing, so an extreme aspect cannot overflow the 32-bit value.
int32_t RenderHookSide(double V) { return static_cast<int32_t>(std::clamp<int64_t>(Round(V), -100000, 100000)); }

}  // namespace

bool RenderDARSet(TFloatPoint DAR) {
  // An aspect of exactly 1:1 counts as not set, and NaN or infinity is refused before it can reach
  // a division.
  return std::isfinite(DAR.X) && std::isfinite(DAR.Y) && DAR.X > 0 && DAR.Y > 0 && !(DAR.X == 1 && DAR.Y == 1);
}

bool RenderAspectRule(int32_t bh, TFloatPoint DAR, int32_t Angle, int32_t RW, int32_t RH,
                      TRenderAspect& Out) {
  if (!RenderDARSet(DAR)) return false;
  const double X = DAR.X, Y = DAR.Y;
  const bool Straight = RenderHookQuarterFree(Angle);
  // Starts from the picture's height and derives the width, then limits width and height to the
  // frame in that order. In 1920x1080 a height of 1080 at 2:1 gives 2160, cut to 1920 by 960 with
  // Y0 = 60; at 4:3 it gives 1440 by 1080 with X0 = 240.
  int32_t W = RenderHookSide(Straight ? bh * X / Y : bh * Y / X);
  int32_t H = bh;
  if (W > RW) {
    W = RW;
    H = RenderHookSide(Straight ? W / X * Y : W / Y * X);
  }
  if (H > RH) {
    H = RH;
    W = RenderHookSide(Straight ? H / Y * X : H / X * Y);
  }
  Out.W = W;
  Out.H = H;
  Out.X0 = RenderHookSide((RW - W) / 2.0);
  Out.Y0 = RenderHookSide((RH - H) / 2.0);
  return true;
}

TPoint RenderCustomOffset(int32_t FW, int32_t FH, TPoint PLX, int32_t X, int32_t Y) {
  // X and Y are measured in an area of size PLX, which is fitted into the frame and centred. For
  // 1920x1080 and PLX 480x360 the scale is 3 and the side margin 240, so (10, 20) becomes (270,
  // 60).
  if (PLX.X <= 0 || PLX.Y <= 0) return TPoint(0, 0);
  int32_t H2 = FH;
  int32_t W2 = RenderHookSide(double(FH) / PLX.Y * PLX.X);
  if (W2 > FW) {
    W2 = FW;
    H2 = RenderHookSide(double(FW) / PLX.X * PLX.Y);
  }
  const float sx = float(W2) / float(PLX.X), sy = float(H2) / float(PLX.Y);
  return TPoint(RenderHookSide((FW - W2) / 2.0 + double(X * sx)), RenderHookSide((FH - H2) / 2.0 + double(Y * sy)));
}

float RenderPanZoomProgress(const TPanZoomInfo& P, int64_t PTS, int64_t TimeStart, int64_t OrigTimeLength) {
  // Without a window of its own the motion runs over the source's whole length. A length of zero
  // or less means the end position.
  if (P.TimeBgn == -1 || P.Duration == -1) {
    if (OrigTimeLength <= 0) return 1.0f;
    return static_cast<float>(std::min(1.0, double(PTS) / double(OrigTimeLength)));
  }
  if (P.Duration <= 0) return 1.0f;
  // The window's times are a thousand times coarser than PTS. PTS 2000000, TimeStart 1000000,
  // TimeBgn 1000 and Duration 4000 give 2000000 / 4000000 = 0.5; before the window it is 0, after
  // it 1.
  const double t = (double(PTS) + double(TimeStart) - double(P.TimeBgn) * 1000.0) / (double(P.Duration) * 1000.0);
  return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

TFloatRect RenderPanZoomRect(const TPanZoomInfo& P, float T) {
  const TFloatRect& A = P.RectBgn;
  const TFloatRect& B = P.RectEnd;
  return TFloatRect(A.Left + (B.Left - A.Left) * T, A.Top + (B.Top - A.Top) * T, A.Right + (B.Right - A.Right) * T,
                    A.Bottom + (B.Bottom - A.Bottom) * T);
}

bool RenderPanZoomOutputSize(int32_t W, int32_t H, const TFloatRect& RectBgn, int32_t FW, int32_t FH, int32_t& OW,
                             int32_t& OH) {
  const double RW = double(RectBgn.Right) - RectBgn.Left, RH = double(RectBgn.Bottom) - RectBgn.Top;
  if (!(std::isfinite(RW) && std::isfinite(RH)) || W <= 0 || H <= 0 || FW <= 0 || FH <= 0) return false;
  // The rectangle holds fractions of the picture. Its starting shape alone sets the output size,
  // which therefore stays the same while the rectangle moves. A whole 1000x1000 picture in
  // 1920x1080 would be 1920 high, so it becomes 1080x1080. OW and OH are untouched on failure.
  const int64_t zw = Round(W * RW), zh = Round(H * RH);
  if (zw <= 0 || zh <= 0) return false;
  int64_t ow = FW, oh = Round(double(FW) / zw * zh);
  if (oh > FH) {
    oh = FH;
    ow = Round(double(FH) / zh * zw);
  }
  if (ow <= 0 || oh <= 0) return false;
  OW = static_cast<int32_t>(ow);
  OH = static_cast<int32_t>(oh);
  return true;
}

// ---- The hooks ----

namespace {

// The source of a decode task's event, by the encoder's tag; null when there is none.
TVideo* RenderHookSource(TfrmMain& F, TObject* Sender, int32_t& I) {
  I = -1;
  auto* Encoder = dynamic_cast<TFFEncoder*>(Sender);
  if (!Encoder) return nullptr;
  I = Encoder->Tag;
  if (I < 0 || I >= static_cast<int32_t>(F.VideoList.size())) return nullptr;
  return F.VideoList[static_cast<size_t>(I)].get();
}

// The colour correction of a source on a picture in place.
void RenderHookCorrect(TVideo& V, TBitmap32& Picture) {
  // Paints into the picture it is given, so ComposeSourceFrame hands it the source's HookScaled
  // copy and not the decoded picture.
  TVlmQtEffects* Q = V.ManagerQtEffect();
  if (V.EffectsQtData.isEmpty() || !Q) return;
  Picture.ResetAlpha(255);
  Q->AvrBrightClear();
  Q->BlurBitmapDelete();
  Q->Prepare(Picture);
  Q->OnPaint(Picture);
}

void RenderHookEffects(TVideo& V, TBitmap32& Frame, const TRect& Rect, int64_t PTS) {
  TVideoEffectsManager* M = V.ManagerEffect();
  if (V.EffectsData.isEmpty() || !M) return;
  // Rectangle and time have to be set before painting, as OnOutputPaint receives neither.
  M->SetEffectRect(Rect);
  M->SetCurrentPTS(PTS);
  M->OnOutputPaint(Frame, false);
}

}  // namespace

// Takes a free picture, fills it by reference or by drawing, and queues it for the composer. Each
// way out after Acquire must either push the picture or recycle it, or the pool loses it.
void TfrmMain::VideoListVideoHook(TObject* Sender, THookInfo* Info) {
  int32_t I = -1;
  TVideo* V = RenderHookSource(*this, Sender, I);
  if (!V || !Info || (!Info->Bitmap && !Info->Frame)) return;
  V->lcPTS = Info->PTS;
  Info->Update = false;
  if (StopConvert || FFailing) {
    Info->StopHook = true;
    return;
  }
  TRenderStageFigures& Figures = FStageFigures;
  const int64_t Entered = RenderNowNs();
  // The time between leaving the hook and entering it again is booked as decoding; zero marks a
  // source with no earlier frame to measure from.
  if (V->HookLeftNs != 0) Figures.DecodeNs += Entered - V->HookLeftNs;
  TBitmap32* Frame = V->Frames.Acquire(FFrameWidth, FFrameHeight);
  int64_t Now = RenderNowNs();
  Figures.HookWaitNs += Now - Entered;
  if (!Frame) {
    // The composer moved on or the job stops: no further frame of this task is wanted.
    Info->StopHook = true;
    return;
  }
  ++Figures.HookFrames;
  try {
    const AVFrame* D = Info->Bitmap ? nullptr : Info->Frame;
    // The window includes PassFrom and excludes PassUntil. Size and pixel format are checked on
    // the actual frame, because SourcePassesThrough knew just the planned size.
    if (D && V->PassThrough && V->PassFrom <= Info->PTS && Info->PTS < V->PassUntil && D->width == FFrameWidth &&
        D->height == FFrameHeight && D->format == FMainPixelFormat) {
      // Nothing draws on it: the decoded picture goes on as it is. The picture's own pixels are
      // given back meanwhile; the composer makes them only for a frame it draws on (a transition).
      AVFrame* Slot = V->Frames.Decoded(Frame);
      // Takes a further reference to the decoder's buffers instead of copying pixels. It comes
      // before the picture is emptied, and a failure is handled by the catch below.
      if (!Slot || av_frame_ref(Slot, D) < 0) throw std::bad_alloc();
      Frame->SetSize(0, 0);
      V->Frames.Push(Frame);
      V->HookLeftNs = RenderNowNs();
      return;
    }
    TBitmap32* Picture = Info->Bitmap;
    // The conversion is called just for frames that are drawn, so passed-through ones do not pay
    // for it.
    if (!Picture && Info->ConvertBitmap) {
      Picture = Info->ConvertBitmap();
      const int64_t Converted = RenderNowNs();
      Figures.ConvertNs += Converted - Now;
      Now = Converted;
    }
    if (!Picture) throw Exception(QStringLiteral("TfrmMain.VideoListVideoHook: no picture of source %1").arg(I));
    ComposeSourceFrame(I, *V, *Picture, Info->PTS, *Frame);
    V->HookLeftNs = RenderNowNs();
    Figures.ComposeNs += V->HookLeftNs - Now;
  } catch (const std::exception& E) {
    // The job fails first, so that the composer, woken by the stopped queue, sees the failure.
    FailJob(ExceptionMessage(E));
    // The picture is not in the queue yet, so Stop would not return it to the pool; Recycle has
    // to.
    V->Frames.Recycle(Frame);
    V->Frames.Stop();
    Info->StopHook = true;
    return;
  } catch (...) {
    FailJob(QStringLiteral("TfrmMain.VideoListVideoHook"));
    V->Frames.Recycle(Frame);
    V->Frames.Stop();
    Info->StopHook = true;
    return;
  }
  // From here the composer may already be using the picture, so the hook must not touch it again.
  V->Frames.Push(Frame);
}

void TfrmMain::VideoListVideoInputHook(TObject* Sender, THookInfo* Info) {
  int32_t I = -1;
  TVideo* V = RenderHookSource(*this, Sender, I);
  if (!V || !Info || !Info->Frame || !Info->ConvertArea || !V->FCensors || !V->FCensors->Active()) return;
  // The censorship goes by the source file's time, not the fragment's: OrigTimeStart 5000000 with
  // PTS 40000 gives 5040.
  const int64_t T = std::max<int64_t>(0, (V->OrigTimeStart + Info->PTS) / 1000);
  const int32_t Duration = static_cast<int32_t>(FFrameDuration);
  // Only the areas shown now are converted and drawn; the rest of the frame stays as decoded.
  const TRect Area = V->FCensors->DrawnArea(Info->Frame->width, Info->Frame->height, T, Duration, 0, false, false);
  if (Area.IsEmpty()) return;
  // Time and duration must match those given to DrawnArea, or shapes could be drawn outside the
  // converted area. Update then reports the changed frame.
  V->FCensors->DrawCensure(*Info->ConvertArea(Area), T, Duration, 0, false, false);
  Info->Update = true;
}

// Decides once per source whether ComposeSourceFrame would leave a decoded picture as it is. Each
// test rules out something that draws on it or moves it; when in doubt the answer is false, which
// costs time but not correctness.
bool TfrmMain::SourcePassesThrough(int32_t I, const TVideo& V, const QString& DecodeSize) const {
  const int32_t FW = FFrameWidth, FH = FFrameHeight;
  if (FMainPixelFormat < 0 || FW <= 0 || FH <= 0) return false;
  if (FrameOverlay && !FrameOverlay->LeavesFramesAlone()) return false;
  if (DecodeSize != QString::number(FW) + QLatin1Char('x') + QString::number(FH)) return false;
  // The censorship is drawn before the task's filters (its input hook), a photo's or title's pan, zoom
  // and effects by its reader: what reaches the output hook is then final. A video's own effects, its
  // pan and zoom and the colour correction are drawn by ComposeSourceFrame.
  const bool File = V.TypeItem == tiVideo || V.TypeItem == tiSlide;
  if (!File && V.TypeItem != tiPhoto && V.TypeItem != tiTitle) return false;
  if ((File && !V.EffectsData.isEmpty()) || !V.EffectsQtData.isEmpty()) return false;
  if (V.PanZoomInfo.Apply && V.TypeItem == tiVideo) return false;
  // A picture of the frame's size must cover the frame exactly where ComposeSourceFrame draws it.
  const int32_t Tp = V.PositionInfo.Tp;
  const bool Crop = V.CropInfo.FApply && V.TypeItem != tiPhoto;
  if (Tp == 0 || (Tp == 1 && Crop)) return true;
  // With PLX 640x360 in 1920x1080 and X = Y = 0 the offset is (0, 0) and the picture passes; PLX
  // 480x360 gives a margin of 240 and it does not.
  if (Tp == 2) {
    const TPoint PLX = I >= 0 && I < static_cast<int32_t>(FPLXSize.size()) ? FPLXSize[size_t(I)] : TPoint(0, 0);
    return RenderCustomOffset(FW, FH, PLX, V.PositionInfo.X, V.PositionInfo.Y) == TPoint(0, 0);
  }
  TRenderAspect A;
  // The frame's height stands in for the picture's, as the two sizes were found equal above.
  // Without an aspect rule the picture is centred with no margins and covers the frame.
  if (RenderAspectRule(FH, V.DARInfo, V.AngleRotate, FW, FH, A))
    return A.W == FW && A.H == FH && A.X0 == 0 && A.Y0 == 0;
  return true;
}

// Pan and zoom is tried first and returns when done. Otherwise the picture is colour-corrected,
// placed and drawn. Effects come last on both paths, so that they lie over the placed picture.
void TfrmMain::ComposeSourceFrame(int32_t I, TVideo& V, const TBitmap32& Src, int64_t PTS, TBitmap32& Frame) {
  const int32_t FW = FFrameWidth, FH = FFrameHeight;
  const int32_t bw = Src.Width(), bh = Src.Height();
  const TColor32 Background = V.FUseBackgroundColor ? (0xFF000000u | Color32(V.FBackgroundColor)) : 0xFF000000u;
  const int32_t Tp = V.PositionInfo.Tp;
  const bool Crop = V.CropInfo.FApply && V.TypeItem != tiPhoto;
  // The photo reader already gave a photo or title its effects.
  const bool OwnEffects = V.TypeItem == tiVideo || V.TypeItem == tiSlide;

  // Placed sources: centred as they are (fill, a cropped fit) or at their custom position.
  int32_t xc = 0, yc = 0;
  bool Placed = false;
  if (Tp == 0 || (Tp == 1 && Crop)) {
    // A picture larger than the frame gets a negative corner and loses both edges evenly: 2000
    // wide in 1920 starts at -40.
    xc = RenderHookSide((FW - bw) / 2.0);
    yc = RenderHookSide((FH - bh) / 2.0);
    Placed = true;
  } else if (Tp == 2) {
    const TPoint PLX = I >= 0 && I < static_cast<int32_t>(FPLXSize.size()) ? FPLXSize[size_t(I)] : TPoint(0, 0);
    const TPoint O = RenderCustomOffset(FW, FH, PLX, V.PositionInfo.X, V.PositionInfo.Y);
    xc = O.X;
    yc = O.Y;
    Placed = true;
  }

  // Pan and zoom of a video.
  int32_t OW = 0, OH = 0;
  if (V.PanZoomInfo.Apply && V.TypeItem == tiVideo) {
    int32_t W = bw, H = bh;
    if (RenderDARSet(V.DARInfo)) {
      const double X = V.DARInfo.X, Y = V.DARInfo.Y;
      // The height is kept and the width follows the display aspect, swapped for a quarter turn,
      // so the rectangle is applied to the shape the viewer sees.
      W = RenderHookSide(RenderHookQuarterFree(V.AngleRotate) ? bh * X / Y : bh * Y / X);
    }
    if (W > 0 && H > 0 && RenderPanZoomOutputSize(W, H, V.PanZoomInfo.RectBgn, FW, FH, OW, OH)) {
      const float T = PanZoomEase(V.PanZoomInfo.TpMotion,
                                  RenderPanZoomProgress(V.PanZoomInfo, PTS, V.TimeStart, V.OrigTimeLength));
      const TFloatRect Rect = RenderPanZoomRect(V.PanZoomInfo, T);
      V.HookScaled.Assign(Src);
      if (W != bw || H != bh) PlxResizeBitmap32(&V.HookScaled, W, H, false);
      // Sources alternate between two renderers by index, so neighbours in the list do not share
      // one.
      TThreadOpenGLRender* GL = (I % 2 == 0 ? FThreadOpenGLRender1 : FThreadOpenGLRender2).get();
      if (!GL) throw Exception(QStringLiteral("TfrmMain: no pan-and-zoom renderer for source %1").arg(I));
      TBitmap32& Out = V.HookScaled;
      QString Error;
      if (!GL->Render(&V.HookScaled, true, Rect, OW, OH, V.PanZoomInfo.FilterMode, Out, Error)) {
        // A renderer failing while the job stops is not reported as an error.
        if (StopConvert) return;
        throw Exception(Error);
      }
      RenderHookCorrect(V, Out);
      const int32_t W2 = Out.Width(), H2 = Out.Height();
      const int32_t x0 = RenderHookSide((FW - W2) / 2.0), y0 = RenderHookSide((FH - H2) / 2.0);
      Frame.Clear(Background);
      Frame.Draw(x0, y0, Out);
      RenderHookEffects(V, Frame, TRect(x0, y0, x0 + W2, y0 + H2), PTS);
      return;
    }
  }

  // Aspect-corrected (B) or plain (C) placement; the colour correction works on a copy.
  const TBitmap32* Picture = &Src;
  if (!V.EffectsQtData.isEmpty() && V.ManagerQtEffect()) {
    V.HookScaled.Assign(Src);
    RenderHookCorrect(V, V.HookScaled);
    Picture = &V.HookScaled;
  }
  TRenderAspect A;
  // Worked out even for placed sources, but Placed is tested first below and wins.
  const bool Corrected = RenderAspectRule(bh, V.DARInfo, V.AngleRotate, FW, FH, A);
  // Margins of a fitted picture: a blurred copy of its edges, drawn with the picture.
  const int32_t dx = (FW - bw) / 2, dy = (FH - bh) / 2;
  const bool Blur = V.FUseBackgroundBlur && Tp == 1 && (dx > 0 || dy > 0);
  // An opaque picture drawn as it is over the whole frame leaves no background to clear.
  const auto Draw = [&](const TRect& To) {
    // Equal size means a plain copy without resampling.
    const bool Whole = To.Right - To.Left == bw && To.Bottom - To.Top == bh;
    if (!(Whole && Picture->DrawMode() == dmOpaque && To.Left <= 0 && To.Top <= 0 && To.Right >= FW && To.Bottom >= FH))
      Frame.Clear(Background);
    if (Whole)
      Frame.Draw(To.Left, To.Top, *Picture);
    else
      Frame.Draw(To, Picture->BoundsRect(), *Picture);
  };
  TRect Drawn;
  if (Placed) {
    Drawn = TRect(xc, yc, xc + bw, yc + bh);
  } else if (Corrected) {
    Drawn = TRect(A.X0, A.Y0, A.X0 + A.W, A.Y0 + A.H);
  } else {
    const int32_t x0 = RenderHookSide((FW - bw) / 2.0), y0 = RenderHookSide((FH - bh) / 2.0);
    Drawn = TRect(x0, y0, x0 + bw, y0 + bh);
  }
  // The blur path draws the picture itself, so Drawn is not used here, and the effects below then
  // cover the whole frame.
  if (Blur) {
    Frame.Clear(Background);
    DrawBlurBackground(V.BlurBackground(), *Picture, Frame);
  } else {
    Draw(Drawn);
  }
  if (OwnEffects) RenderHookEffects(V, Frame, Blur ? Frame.BoundsRect() : Drawn, PTS);
}
