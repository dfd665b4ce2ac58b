// The frame worker of the video pan-and-zoom editor.
#include "engine/panzoom/PanZoomFrameThread.h"

#include <QObject>
#include <cmath>
#include <memory>

#include "engine/media/MediaProbe.h"
#include "engine/media/OldBackend.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxUtils.h"

TUpdatePreviewTherad::TUpdatePreviewTherad(QObject* Context, TPanZoomFrameSource Source, TDeliver Deliver)
    : FContext(Context), FSource(std::move(Source)), FDeliver(std::move(Deliver)) {
  // Started in the body, after the source and callback are set, because Execute may read them at
  // once.
  FThread = std::thread([this] { Execute(); });
}

TUpdatePreviewTherad::~TUpdatePreviewTherad() {
  Stop();
  WaitFor();
}

// The worker tests for work while it holds FLock, so notifying under the same lock cannot fall
// between its test and its sleep; without the lock that wake-up could be lost and the request
// would lie unserved.
void TUpdatePreviewTherad::RequestStart(int64_t PTS) {
  FSeekPTSStart.store(PTS);
  std::lock_guard<std::mutex> Guard(FLock);
  FWake.notify_all();
}

void TUpdatePreviewTherad::RequestEnd(int64_t PTS) {
  FSeekPTSEnd.store(PTS);
  std::lock_guard<std::mutex> Guard(FLock);
  FWake.notify_all();
}

void TUpdatePreviewTherad::Stop() {
  FStop.store(true);
  std::lock_guard<std::mutex> Guard(FLock);
  FWake.notify_all();
}

void TUpdatePreviewTherad::WaitFor() {
  // A second call finds the thread no longer joinable and returns. The id test keeps the worker
  // from joining itself.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void TUpdatePreviewTherad::Execute() {
  // A negative wanted time means nothing was asked for that end yet.
  auto Pending = [this](bool End) {
    const int64_t Want = (End ? FSeekPTSEnd : FSeekPTSStart).load();
    return Want >= 0 && Want != (End ? FCurPTSEnd : FCurPTSStart).load();
  };
  while (!FStop.load()) {
    {
      std::unique_lock<std::mutex> Guard(FLock);
      FWake.wait(Guard, [&] { return FStop.load() || Pending(false) || Pending(true); });
    }
    if (FStop.load()) break;
    // A failing pass is logged by the decoder and the loop goes on: the view keeps its frame.
    try {
      // Serve gives false only when a stop was asked, so both breaks end the thread. The start
      // view is served before the end view when both wait.
      if (Pending(false) && !Serve(false)) break;
      if (FStop.load()) break;
      if (Pending(true) && !Serve(true)) break;
    } catch (...) {
    }
  }
}

bool TUpdatePreviewTherad::Serve(bool End) {
  // Read once: a newer request that comes during the decode differs from the T stored below and is
  // served on a later pass.
  const int64_t T = (End ? FSeekPTSEnd : FSeekPTSStart).load();
  DecodeToBuffer(FSource.FileName, T, FBuffer, [this] { return FStop.load(); });
  if (FStop.load()) return false;
  // A frame that could not be decoded gives the previous one again, as the view showed it.
  auto Frame = std::make_shared<TBitmap32>();
  PrepareFrame(FBuffer, FSource.DAR, FSource.AngleRotate, *Frame);
  (End ? FCurPTSEnd : FCurPTSStart).store(T);
  if (QObject* Context = FContext.data()) {
    // The posted call may run after this object is gone, so it holds its own copy of the callback
    // and shares the frame instead of touching members. FBuffer could not be handed over, as the
    // next decode writes into it.
    const TDeliver Deliver = FDeliver;
    PostToMainThread(Context, [Deliver, End, T, Frame] {
      if (Deliver) Deliver(End, T, *Frame);
    });
  }
  return true;
}

// At 25 frames a second d is 40000, so T = 1000000 seeks to 960000 and decodes forward until a
// frame lies less than 40000 before T, or past it. The frame at 960000 is exactly 40000 away and
// does not end the search; the one at 1000000 does.
bool TUpdatePreviewTherad::DecodeToBuffer(const QString& File, int64_t T, TBitmap32& Buffer,
                                          const std::function<bool()>& Stopping) {
  std::unique_ptr<TDecoderCustom> Decoder = CreateDecoderForFile(File);
  if (!Decoder) return false;
  auto* New = dynamic_cast<TDecoderNew*>(Decoder.get());
  if (New && New->FFDecoder()) {
    New->FFDecoder()->SetBitmapBitsPixel(32);
    New->FFDecoder()->SetVideoFilters(QString());
    if (Stopping) New->FFDecoder()->SetInterrupt(Stopping);
  }
  if (!Decoder->LoadFile(File)) {
    Decoder->CloseFile();
    return false;
  }
  bool Copied = false;
  QImage Image;
  // Copied turns true only together with a write to Buffer, which is what lets the result tell the
  // caller whether Buffer changed.
  auto Take = [&] {
    if (!Decoder->CopyToBitmap(Image) || Image.isNull()) return;
    Buffer.FromImage(Image);
    Copied = true;
  };
  const int32_t Stream = Decoder->FirstVideoStreamIndex();
  if (Stream >= 0) {
    const TVideoStreamInfo Info = Decoder->VideoStreamInfo(Stream);
    const double d = Info.FrameRate.num > 0 && Info.FrameRate.den > 0
                         ? 1000000.0 / (double(Info.FrameRate.num) / double(Info.FrameRate.den))
                         : 1000.0;
    const int64_t Step = static_cast<int64_t>(d);
    // A time past the end would never be reached by decoding, so it is drawn back to the stream's
    // length.
    if (Info.DurationScaled > 0 && Info.DurationScaled < T) T = Info.DurationScaled;
    int64_t s = std::max<int64_t>(T - Step, 0);
    bool Decoded = false;
    if (T <= 0) {
      Decoded = Decoder->Decode(Stream);
    } else if (!Decoder->Seek(s, {})) {
      // A file that cannot seek shows its first frame.
      Decoder->CloseFile();
      if (Decoder->LoadFile(File) && Decoder->Decode(Stream)) Take();
      Decoder->CloseFile();
      return Copied;
    } else {
      Decoded = Decoder->Decode(Stream);
      // Each retry starts ten frames earlier, at 25 frames a second from 960000 to 560000 and then
      // 160000. At 0 there is nothing earlier to try.
      for (int Retry = 0; !Decoded && s > 0 && Retry < 2 && !(Stopping && Stopping()); ++Retry) {
        s = std::max<int64_t>(s - 10 * Step, 0);
        if (Decoder->Seek(s, {})) Decoded = Decoder->Decode(Stream);
      }
    }
    if (Decoded) {
      // Taken before the search so that a first frame is at hand if decoding ends early.
      Take();
      for (;;) {
        if (Stopping && Stopping()) break;
        const int64_t p = Decoder->GetFrameInfo().PTS;
        // A frame without a time cannot be compared with T, so it is accepted as it is.
        if (p == AV_NOPTS_VALUE || double(T) - double(p) < d || T < 1) {
          Take();
          break;
        }
        if (!Decoder->Decode(Stream)) break;
        // The frames within two of the target are kept as they come: at the stream's end the
        // last one decoded is the answer.
        const int64_t q = Decoder->GetFrameInfo().PTS;
        if (q != AV_NOPTS_VALUE && double(T) - double(q) < 2 * d) Take();
      }
    }
  }
  Decoder->CloseFile();
  return Copied;
}

// The aspect is applied before the turn, because DAR describes the unturned picture: 720 x 576 at
// 16:9 becomes 720 x 405, and a turn of 90 then gives 405 x 720. A computed height of 0 or of
// 65536 and more leaves the stored size.
void TUpdatePreviewTherad::PrepareFrame(const TBitmap32& Buffer, TPoint DAR, int32_t AngleRotate, TBitmap32& Frame) {
  Frame.Assign(Buffer);
  if (Frame.Empty()) return;
  if (DAR.X != 0 && DAR.Y != 0 && DAR.X != DAR.Y) {
    const int32_t W = Frame.Width();
    const int64_t H = Round(double(W) / DAR.X * DAR.Y);
    if (H > 0 && H < 1 << 16) PlxResizeBitmap32(&Frame, W, static_cast<int32_t>(H), false);
  }
  switch (AngleRotate) {
    case -90: Frame.Rotate270(); break;
    case 90: Frame.Rotate90(); break;
    case 180: Frame.Rotate180(); break;
    default: break;
  }
}
