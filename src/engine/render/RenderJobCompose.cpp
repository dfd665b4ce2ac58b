// The frame composer: on the main encoder's worker it takes the current source's next frame (and the
// next source's inside a transition window), blends the two through the transition, and hands the
// frame to the encoder; it moves from source to source and ends the picture stream.
#include <cstring>

#include "engine/render/RenderJob.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/ImageTransitions.h"

namespace {

// Src into Dst, both of the composed size (else drawn over Dst's top-left corner).
void RenderComposeCopy(TBitmap32& Dst, const TBitmap32& Src) {
  if (Dst.Width() == Src.Width() && Dst.Height() == Src.Height()) {
    std::memcpy(Dst.Bits(), Src.Bits(), size_t(Src.Width()) * Src.Height() * sizeof(TColor32));
    return;
  }
  Dst.Clear(0xFF000000u);
  Dst.Draw(0, 0, Src);
}

}  // namespace

bool TfrmMain::ComposerHandOn(const TBitmap32& Frame) {
  if (!FComposerOut || FOverlayDraws || Frame.Width() != FFrameWidth || Frame.Height() != FFrameHeight) return false;
  const size_t Size = size_t(Frame.Width()) * size_t(Frame.Height()) * sizeof(TColor32);
  if (!FComposerPool || FComposerPoolSize != Size) {
    AVBufferPool* Pool = av_buffer_pool_init(Size, nullptr);
    if (!Pool) throw std::bad_alloc();
    FComposerPool.reset(Pool, [](AVBufferPool* P) { av_buffer_pool_uninit(&P); });
    FComposerPoolSize = Size;
  }
  av_frame_unref(FComposerOut);
  FComposerOut->buf[0] = av_buffer_pool_get(FComposerPool.get());
  if (!FComposerOut->buf[0]) throw std::bad_alloc();
  FComposerOut->data[0] = FComposerOut->buf[0]->data;
  FComposerOut->linesize[0] = Frame.Width() * 4;
  FComposerOut->width = Frame.Width();
  FComposerOut->height = Frame.Height();
  // As the encoder takes a canvas.
  FComposerOut->format = AV_PIX_FMT_BGR0;
  std::memcpy(FComposerOut->data[0], Frame.Bits(), Size);
  PostPreviewFrame(Frame);
  return true;
}

TRenderTransitionStep RenderTransitionStep(int32_t Kind, double V) {
  TRenderTransitionStep S;
  if (Kind < 1) Kind = PSDefaultEffect;
  S.Effect = Kind;
  if (!std::isfinite(V)) V = 100;
  if (Kind == 177) {
    V = 100 - V;
    if (V <= 0) {
      S.Next = true;
      return S;
    }
    S.Swapped = true;
    S.Progress = TransitionEffectProgress(Kind, 100 - V);
    return S;
  }
  if (V >= 100) {
    S.Next = true;
    return S;
  }
  if (V <= 0) {
    S.Old = true;
    return S;
  }
  S.Progress = TransitionEffectProgress(Kind, V);
  return S;
}

TBitmap32* TfrmMain::ComposerSourceFrame(int32_t I, bool Narrow) {
  if (I < 0 || I >= static_cast<int32_t>(VideoList.size()) || !VideoList[size_t(I)]) return nullptr;
  TVideo& V = *VideoList[size_t(I)];
  if (!StartSourceTask(I) && !V.Frames.Finished()) return nullptr;
  // Taken from now: the source's queue gets its full depth, but a single frame where its frames are
  // drawn on (each a whole picture, and two sources' at once).
  if (Narrow && V.Frames.Depth() > 1)
    V.Frames.SetDepth(1);
  else if (!Narrow && V.Frames.Depth() < FrameQueueDepth)
    V.Frames.SetDepth(FrameQueueDepth);
  TBitmap32* Frame = nullptr;
  const int64_t Asked = RenderNowNs();
  // The frame shown so far goes back as the next one comes: the hook may fill it again at once.
  const TRenderFrameQueue::TPopResult Popped = V.Frames.Pop(Frame, V.Held);
  const int64_t Waited = RenderNowNs() - Asked;
  FStageFigures.ComposerWaitNs += Waited;
  if (I > 0 && !V.Held && Popped == TRenderFrameQueue::prFrame) {
    // A later source's first frame: the composer's stall at the clip's boundary.
    FStageFigures.BoundaryStallNs += Waited;
    ++FStageFigures.Boundaries;
    if (Waited > FStageFigures.BoundaryStallMaxNs) FStageFigures.BoundaryStallMaxNs = Waited;
  }
  switch (Popped) {
    case TRenderFrameQueue::prFrame:
      V.Held = Frame;
      return Frame;
    case TRenderFrameQueue::prEnded:
      // A task that ended early holds its last frame until the composer moves on.
      if (V.Held) return V.Held;
      if (FComposerBlack.Width() != FFrameWidth || FComposerBlack.Height() != FFrameHeight)
        FComposerBlack.SetSize(FFrameWidth, FFrameHeight, false);
      FComposerBlack.Clear(0xFF000000u);
      return &FComposerBlack;
    case TRenderFrameQueue::prStopped: break;
  }
  return nullptr;
}

void TfrmMain::ComposerPicture(int32_t I, TBitmap32& Frame) {
  AVFrame* D = VideoList[size_t(I)]->Frames.Decoded(&Frame);
  if (!D || !D->buf[0]) return;
  // A frame that stands for its decoded picture holds no pixels of its own until now.
  if (Frame.Empty()) Frame.SetSize(FFrameWidth, FFrameHeight, false);
  if (D->width != Frame.Width() || D->height != Frame.Height())
    throw Exception(QStringLiteral("TfrmMain: a %1x%2 frame of source %3 for a %4x%5 video")
                        .arg(D->width)
                        .arg(D->height)
                        .arg(I)
                        .arg(Frame.Width())
                        .arg(Frame.Height()));
  const int64_t Started = RenderNowNs();
  uint8_t* Dst[4] = {reinterpret_cast<uint8_t*>(Frame.Bits()), nullptr, nullptr, nullptr};
  const int Stride[4] = {Frame.Width() * 4, 0, 0, 0};
  QString Error;
  if (!FComposerConverter.Convert(D, Dst, Stride, AV_PIX_FMT_BGRA, Error)) throw Exception(Error);
  if (!TFFFrameConverter::GivesOpaque(D->format)) Frame.ResetAlpha(255);
  av_frame_unref(D);
  FStageFigures.ComposerConvertNs += RenderNowNs() - Started;
}

void TfrmMain::RetireSource(int32_t I) {
  if (I < 0 || I >= static_cast<int32_t>(VideoList.size()) || !VideoList[size_t(I)]) return;
  TVideo& V = *VideoList[size_t(I)];
  AddToLog(QStringLiteral("VideoList[%1] EncoderNew.Stop(false)").arg(I));
  StopSourceTask(I);
  if (V.Held) V.Frames.Release(V.Held);
  V.Held = nullptr;
  // Its task has ended and the composer holds none of its frames: the pool and the work picture go,
  // so that a long project keeps the pictures of at most the two sources that decode.
  V.Frames.FreePool();
  V.HookScaled.SetSize(0, 0);
  // Its task has ended: nothing draws from its pictures any more.
  if (V.TypeItem == tiNone || V.TypeItem == tiPhoto || V.TypeItem == tiTitle) V.FreePhotoBitmaps();
  // Its pan-and-zoom texture goes too (the render thread serves the next source of its parity, which
  // uploads its own).
  if (V.PanZoomInfo.Apply) {
    const auto& GL = I % 2 == 0 ? FThreadOpenGLRender1 : FThreadOpenGLRender2;
    if (GL) GL->DropTexture();
    V.PhotoTextureLoaded = false;
  }
  V.FreeTransitionMask();
  V.SetTag(-1);
}

int32_t TfrmMain::FIAReadFrameCanvas(TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) {
  const int64_t t = Info.TimeStamp;
  int32_t N = NumberActiv;
  const int32_t Last = static_cast<int32_t>(VideoList.size()) - 1;
  if (StopConvert || t >= FinishConvert || N > Last) {
    AppLog->LogI(QStringLiteral("**********************************"));
    AppLog->LogI(QStringLiteral("FIAReadFrameCanvas Result -> -1"));
    AppLog->LogI(QStringLiteral("StopConvert = %1").arg(StopConvert ? 1 : 0));
    AppLog->LogI(QStringLiteral("AFrameInfo.TimeStamp = %1").arg(t));
    AppLog->LogI(QStringLiteral("FinishConvert = %1").arg(FinishConvert));
    AppLog->LogI(QStringLiteral("NumberActiv = %1").arg(N));
    AppLog->LogI(QStringLiteral("**********************************"));
    if (N >= 0 && N <= Last) RetireSource(N);
    return FFReadEnd;
  }
  // The move to the next source, 10 ms before the current one ends; the one after it starts
  // decoding at once, so that its first frame is ready when its window begins.
  while (N < static_cast<int32_t>(FFadePositions.size()) && N < Last &&
         t >= FFadePositions[size_t(N)].EndTime - 10000) {
    RetireSource(N);
    ++N;
    NumberActiv = N;
    FOldTimeStamp = 0;
    StartSourceTask(N);
    StartSourceTask(N + 1);
    // The source after those is opened while they play.
    PrepareAhead(N + kSourcesAhead + 1);
  }
  // An overlay that shows nothing at this time leaves the frame as composed.
  FOverlayDraws = FrameOverlay && FrameOverlay->DrawsAt(t / 1000);
  const bool Mixing = N < Last && N < static_cast<int32_t>(FFadePositions.size()) &&
                      FFadePositions[size_t(N)].StartTime <= t && t <= FFadePositions[size_t(N)].EndTime - 10000;
  // The current source's frames are drawn on from two frames before its window (the pass-through
  // margin): its queue narrows once the frames it makes ahead reach that.
  const int64_t Ahead = Round(FFrameDuration * 1000 * (FrameQueueDepth + 3));
  const bool Near = N < Last && N < static_cast<int32_t>(FFadePositions.size()) &&
                    FFadePositions[size_t(N)].EndTime > FFadePositions[size_t(N)].StartTime &&
                    t >= FFadePositions[size_t(N)].StartTime - Ahead;
  TBitmap32* A = ComposerSourceFrame(N, Near);
  if (!A) return FFReadEnd;
  // A frame nothing draws on goes to the encoder as decoded, when the encoder takes it so.
  const auto Pass = [&](int32_t J, TBitmap32* X) {
    if (!FComposerOut || FOverlayDraws) return false;
    const AVFrame* D = VideoList[size_t(J)]->Frames.Decoded(X);
    if (!D || !D->buf[0]) return false;
    if (av_frame_ref(FComposerOut, D) < 0) throw std::bad_alloc();
    // The encoder takes the composed frame's shape, not the source's.
    FComposerOut->sample_aspect_ratio = AVRational{0, 1};
    ++FPassedFrames;
    PostPreviewFrame(*D);
    return true;
  };
  // The composer's own drawing: what the read takes less its waits and conversions.
  const int64_t Began = RenderNowNs();
  const int64_t Excluded = FStageFigures.ComposerWaitNs + FStageFigures.ComposerConvertNs;
  struct TComposeTime {
    TRenderStageFigures& F;
    int64_t Began, Excluded;
    ~TComposeTime() {
      F.ComposerComposeNs += RenderNowNs() - Began - (F.ComposerWaitNs + F.ComposerConvertNs - Excluded);
    }
  } ComposeTime{FStageFigures, Began, Excluded};
  if (!Mixing) {
    if (Pass(N, A)) return 0;
    ComposerPicture(N, *A);
    if (ComposerHandOn(*A)) return 0;
    RenderComposeCopy(Canvas, *A);
  } else {
    TBitmap32* B = ComposerSourceFrame(N + 1, true);
    if (!B) return FFReadEnd;
    const TFade& W = FFadePositions[size_t(N)];
    const int64_t d = W.EndTime - W.StartTime;
    int64_t p = t - W.StartTime;
    // The following frame would lie past the end of the video: the transition completes here.
    if (FOldTimeStamp > 0 && FinishConvert < 2 * t - FOldTimeStamp) p = d;
    FOldTimeStamp = t;
    const TVideo& Current = *VideoList[size_t(N)];
    const TRenderTransitionStep S = RenderTransitionStep(Current.Transition.Index, d > 0 ? double(p) / d * 100.0 : 100.0);
    if (S.Next) {
      if (Pass(N + 1, B)) return 0;
      ComposerPicture(N + 1, *B);
      if (ComposerHandOn(*B)) return 0;
      RenderComposeCopy(Canvas, *B);
    } else if (S.Old) {
      if (Pass(N, A)) return 0;
      ComposerPicture(N, *A);
      if (ComposerHandOn(*A)) return 0;
      RenderComposeCopy(Canvas, *A);
    } else {
      ComposerPicture(N, *A);
      ComposerPicture(N + 1, *B);
      // A mask effect always gets the item's own mask, empty when its picture is missing (which
      // blends nothing): no mask at all would take the transitions page's.
      const QImage* Mask = S.Effect >= PSFirstMaskEffect ? &Current.FTransitionData.TransitionMask : nullptr;
      if (S.Swapped)
        DrawTransition(S.Effect, *B, *A, S.Progress, Canvas, nullptr);
      else
        DrawTransition(S.Effect, *A, *B, S.Progress, Canvas, Mask);
    }
  }
  if (FOverlayDraws) FrameOverlay->DrawOverlay(t / 1000, Canvas);
  PostPreviewFrame(Canvas);
  return 0;
}
