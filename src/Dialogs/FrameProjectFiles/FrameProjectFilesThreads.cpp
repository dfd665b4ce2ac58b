/*
 * Decodes pictures, covers and video frames on two background threads: one fills the grid's
 * thumbnails and durations from a queue of jobs, the other makes the large still of the selected
 * file. Each worker sleeps on a condition variable, takes work under FLock, decodes without the
 * lock and posts its result to the main thread. The bookkeeping of what is out or outdated belongs
 * to the main thread and has no lock. A destructor stops and joins its worker, and a result still
 * in the event queue is dropped through the weak reference to FAlive.
 */
#include "Dialogs/FrameProjectFiles/FrameProjectFilesThreads.h"

#include <algorithm>

#include <QFileInfo>
#include <cmath>
#include <numeric>
#include <unistd.h>

#include "engine/media/MediaProbe.h"
#include "foundation/WorkerRuns.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/ImageUtils.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MainThread.h"
#include "platform/media/FFDecoder.h"

namespace {

void LogThumbError(const QString& Text) {
  if (AppLog) AppLog->LogE(Text);
}

// The decoder's current frame into Bitmap; only 32-bit frames are taken.
bool CopyFrame(TFFDecoder& Decoder, TBitmap32& Bitmap) {
  // Checked before copying, so a decoder without a finished frame leaves Bitmap as it was.
  if (!Decoder.FrameInfo().Ready || Decoder.BitmapBitsPixel() != 32) return false;
  QImage Image;
  if (!Decoder.CopyToBitmap(Image) || Image.isNull()) return false;
  Bitmap.FromImage(Image);
  return true;
}

// Closes the decoder whatever happens in between.
struct TCloseDecoder {
  // Create it only after LoadFile has succeeded; the decoder must outlive it. It covers the early
  // returns and exceptions of the routines below.
  TFFDecoder& D;
  ~TCloseDecoder() { D.CloseFile(); }
};

}  // namespace

// ---- Decoding routines ----

std::pair<int64_t, int64_t> DisplayAspectFraction(int64_t SarNum, int64_t SarDen, int64_t Width, int64_t Height) {
  // An unknown pixel ratio is taken as square pixels.
  if (SarNum <= 0 || SarDen <= 0) SarNum = SarDen = 1;
  // The pair 0, 0 means that no ratio is known; the caller has to test for it before dividing.
  if (Width <= 0 || Height <= 0) return {0, 0};
  // Reduce the parts first so their products stay far inside 64 bits.
  const int64_t G1 = std::gcd(SarNum, Height), G2 = std::gcd(Width, SarDen);
  // For 720 x 576 with pixels of 16:15 the divisors are 16 and 15, which leaves 48 and 36, and
  // after the last reduction 4:3.
  int64_t Num = (SarNum / G1) * (Width / G2);
  int64_t Den = (SarDen / G2) * (Height / G1);
  const int64_t G = std::gcd(Num, Den);
  Num /= G;
  Den /= G;
  // Parts of at most 2^31 - 1, as a rational of 32-bit parts holds them.
  while (Num > 2147483647 || Den > 2147483647) {
    // Halving both parts keeps the ratio nearly the same; rounding up keeps a small part from
    // becoming 0.
    Num = (Num + 1) / 2;
    Den = (Den + 1) / 2;
  }
  return {Num, Den};
}

void CorrectFrameAspectAndRotation(TBitmap32& Bitmap, const TVideoStreamInfo& Stream, int32_t Rotation) {
  if (Bitmap.Width() > 0 && Bitmap.Height() > 0) {
    const auto [Num, Den] = DisplayAspectFraction(Stream.SAR.num, Stream.SAR.den, Stream.Width, Stream.Height);
    if (Num > 0 && Den > 0 && Num != Den) {
      // The width stays and the height follows the display ratio: 720 x 576 shown at 4:3 becomes
      // 720 x 540.
      const double H = std::nearbyint(double(Bitmap.Width()) / double(Num) * double(Den));
      // A height outside 1 to 16384, as a damaged ratio could give, leaves the frame unscaled.
      if (H >= 1 && H <= 16384) ResizeBitmap32(&Bitmap, Bitmap.Width(), int32_t(H), false);
    }
  }
  // Rotation comes last, because the ratio describes the frame as it is stored. An angle that is
  // no quarter turn changes nothing.
  if (Rotation == 90)
    Bitmap.Rotate90();
  else if (Rotation == 180)
    Bitmap.Rotate180();
  else if (Rotation == 270 || Rotation == -90)
    Bitmap.Rotate270();
}

// Tries the first video stream, then the other streams, then the file's own duration. A file that
// cannot be opened or that throws gives -1, which the caller treats as unknown.
int64_t ProbeVideoDuration(TFFDecoder& Decoder, const QString& FileName) {
  try {
    if (!Decoder.LoadFile(FileName)) return -1;
    TCloseDecoder Close{Decoder};
    auto Positive = [](const TVideoStreamInfo& I) { return I.DurationScaled > 0 || I.Duration > 0; };
    const TVideoStreamInfo First = Decoder.FirstVideoStreamInfo();
    if (Positive(First)) return First.DurationScaled > 0 ? First.DurationScaled : -1;
    int64_t Found = -1;
    const int32_t Streams = Decoder.FileHandle() ? int32_t(Decoder.FileHandle()->nb_streams) : 0;
    // Bounded by the file's real stream count as well. When several streams have a width and a
    // length, the last one counts.
    for (int32_t i = 0; i <= Decoder.VideoStreamCount() && i < Streams; ++i) {
      const TVideoStreamInfo I = Decoder.GetVideoStreamInfos(i);
      if (I.Width > 0 && Positive(I)) Found = I.DurationScaled;
    }
    if (Found > 0) return Found;
    return Decoder.FileStreamInfo().Duration;
  } catch (const std::exception& E) {
    LogThumbError(QStringLiteral("ProbeVideoDuration ") + FileName + QStringLiteral(": ") + ExceptionMessage(E));
    return -1;
  }
}

bool DecodeFrameAt(TFFDecoder& Decoder, const QString& FileName, int64_t T, TBitmap32& Bitmap, int64_t& Duration) {
  bool Copied = false;
  try {
    if (!Decoder.LoadFile(FileName)) return false;
    TCloseDecoder Close{Decoder};
    const TVideoStreamInfo Stream = Decoder.FirstVideoStreamInfo();
    // Set before a frame is attempted, so the caller gets the length even if nothing can be
    // decoded.
    Duration = Stream.DurationScaled > 0 ? Stream.DurationScaled : Decoder.FileStreamInfo().Duration;
    const int32_t Rotation = ParseRotateMetadata(Decoder.FileInfoText());
    if (Decoder.FirstVideoStreamIndex() < 0) return false;
    Decoder.Decode();
    // Goes from the plain seek to the more lenient ones and stops at the first that works.
    const bool Sought = Decoder.Seek(T, {}) || Decoder.Seek(T, {sfBackward}) || Decoder.Seek(T, {sfAny});
    if (Sought) {
      int32_t Count = 0;
      if (Decoder.Decode()) {
        // Kept as a reserve: if decoding towards T ends without a usable frame, this one is still
        // returned.
        Copied = CopyFrame(Decoder, Bitmap) || Copied;
        // The count starts at 1 with this frame, so at most 20 more are decoded while looking for
        // the first one at or after T.
        ++Count;
        while (T > 0 && Count <= 20 && Decoder.FrameInfo().PTS < T && Decoder.Decode()) ++Count;
        if (T > 0 && QFileInfo(FileName).suffix().toUpper() == QStringLiteral("MTS"))
          for (int32_t i = 0; i < 6 && Decoder.Decode(); ++i) {
          }
        Copied = CopyFrame(Decoder, Bitmap) || Copied;
      }
    } else {
      // The failed seeks may have left the decoder anywhere, so the file is opened anew and its
      // first frame used. The guard above closes this second opening too.
      Decoder.CloseFile();
      if (Decoder.LoadFile(FileName) && Decoder.Decode()) Copied = CopyFrame(Decoder, Bitmap);
    }
    if (Copied) CorrectFrameAspectAndRotation(Bitmap, Stream, Rotation);
  } catch (const std::exception& E) {
    LogThumbError(QStringLiteral("DecodeFrameAt ") + FileName + QStringLiteral(": ") + ExceptionMessage(E));
  }
  return Copied;
}

// Does without seeking and the duration, since the still of a selected video shows its beginning.
bool DecodeFirstFrame(TFFDecoder& Decoder, const QString& FileName, TBitmap32& Bitmap) {
  bool Copied = false;
  try {
    if (!Decoder.LoadFile(FileName)) return false;
    TCloseDecoder Close{Decoder};
    const TVideoStreamInfo Stream = Decoder.FirstVideoStreamInfo();
    const int32_t Rotation = ParseRotateMetadata(Decoder.FileInfoText());
    if (Decoder.FirstVideoStreamIndex() >= 0 && Decoder.Decode()) Copied = CopyFrame(Decoder, Bitmap);
    if (Copied) CorrectFrameAspectAndRotation(Bitmap, Stream, Rotation);
  } catch (const std::exception& E) {
    LogThumbError(QStringLiteral("DecodeFirstFrame ") + FileName + QStringLiteral(": ") + ExceptionMessage(E));
  }
  return Copied;
}

// ---- The thumbnail thread ----

int32_t TPreviewPickCursor::Next(uint64_t ListVersion, int32_t Top, int32_t Count,
                                 const std::function<int32_t(int32_t)>& Tag, const std::function<bool(int32_t)>& Out) {
  // Positions remembered for an old list would point at other items in the new one.
  if (FListVersion != ListVersion) {
    // The list changed: every scan starts again.
    FListVersion = ListVersion;
    FTop = -1;
    FFromFirst = FRetry = 0;
  }
  Top = std::max(Top, 0);
  if (FTop != Top) {
    // Scrolling moves only this start, so the items in view go first while the scan of the whole
    // list keeps its progress.
    FTop = Top;
    FFromTop = Top;
  }
  bool Waiting = false;  // an unprocessed item's job is out
  // From passes the settled items at its front for good and stays at the first item still due.
  const auto Scan = [&](int32_t& From, bool Unprocessed) {
    for (int32_t i = From; i < Count; ++i) {
      const int32_t T = Tag(i);
      // The first kind of scan looks for state 0, the retry scan for states 2 and 3. A tag of 12
      // is settled for both, 23 is due only for a retry, and 41 is final.
      if (Unprocessed ? T >= 10 : T < 20 || T > 39) {
        // The start moves only over an unbroken run of settled items. From 5, with 5 and 6 settled
        // and 7 due, it stops at 7, even if 8 is settled as well.
        if (i == From) ++From;
        continue;
      }
      // An item whose job is already out is stepped over without moving the start, so it is found
      // again if its result is thrown away.
      if (!Out || !Out(i)) return i;
      Waiting = Waiting || Unprocessed;
    }
    return -1;
  };
  if (const int32_t i = Scan(FFromTop, true); i >= 0) return i;
  // Nothing is due from the top of the view downwards, so the items above it get their turn.
  if (const int32_t i = Scan(FFromFirst, true); i >= 0) return i;
  // Retries wait until each first attempt has come back; Next is called again when a job is handed
  // in.
  if (Waiting) return -1;
  // A try raises the state: an item passed here is final, one found stays in reach until it is.
  return Scan(FRetry, false);
}

TThreadPreview::TThreadPreview(QObject* Context, std::function<std::optional<TPreviewJob>()> Pick,
                               std::function<void(TPreviewResult&)> Store, const TBitmap32& Placeholder)
    : FContext(Context), FPick(std::move(Pick)), FStore(std::move(Store)) {
  // Copied before the thread starts, since the worker reads it without a lock.
  FPlaceholder.Assign(Placeholder);
  FThread = std::thread([this] { Execute(); });
}

TThreadPreview::~TThreadPreview() {
  StopLoad();
  if (FThread.joinable()) FThread.join();
}

void TThreadPreview::StopLoad() {
  FPause = false;
  {
    std::lock_guard<std::mutex> L(FLock);
    // Changed under the lock so that the worker cannot miss the wake-up between testing its
    // condition and going to sleep.
    FStop = true;
  }
  FWake.notify_all();
}

void TThreadPreview::HoldLoad() {
  // Stops Next from queuing more. Jobs already in the queue are still taken by the worker, which
  // returns them as held without decoding.
  FPause = true;
  // Held first: a decode that began before the count rose is ended by the flag, one that began
  // after it knows the count.
  FHeld = true;
  ++FHolds;
}

void TThreadPreview::ResumeLoad() {
  // Lowered before Next queues new jobs, or these would come back as held at once.
  FHeld = false;
  FPause = false;
  Next();
}

bool TThreadPreview::Out(uint64_t Id) const { return std::find(FOut.begin(), FOut.end(), Id) != FOut.end(); }

// Keeps up to JobsOut jobs under way. FOut is used without a lock here and in Handed, so this must
// be called on the main thread.
void TThreadPreview::Next() {
  while (!FPause && !FStop && FPick && FOut.size() < JobsOut) {
    std::optional<TPreviewJob> Job = FPick();
    if (!Job) return;
    // Recorded before the next pick, so that Out already reports this item and it is not chosen
    // twice.
    FOut.push_back(Job->Id);
    {
      std::lock_guard<std::mutex> L(FLock);
      FJobs.push_back(std::move(*Job));
    }
    FWake.notify_all();
  }
}

void TThreadPreview::Handed(TPreviewResult& Result) {
  // The id is freed even for a held job. Its result is not stored, so the item stays due and can
  // be picked again.
  if (const auto It = std::find(FOut.begin(), FOut.end(), Result.Job.Id); It != FOut.end()) FOut.erase(It);
  if (FStore && !Result.Held) FStore(Result);
  Next();
}

TPreviewResult TThreadPreview::Load(const TPreviewJob& Job, TFFDecoder& FrameDecoder, TFFDecoder& ProbeDecoder,
                                    const TBitmap32& Placeholder, const std::atomic<bool>* Stop) {
  TPreviewResult R;
  R.Job = Job;
  switch (Job.Kind) {
    case pfkPicture: {
      QString Error;
      try {
        // An empty string means that the picture was read.
        Error = LoadPictureToBitmap32Ex(R.Bitmap.get(), Job.FileName, Job.ThumbWidth, Job.ThumbHeight, false);
      } catch (...) {
        Error = QStringLiteral("Exception Load");
      }
      if (Error.isEmpty() && R.Bitmap->Width() > 0 && R.Bitmap->Height() > 0) {
        ResizeBitmap32Fit(R.Bitmap.get(), Job.ThumbWidth, Job.ThumbHeight, true);
      } else {
        LogThumbError(QStringLiteral("Thumbnail of ") + Job.FileName + QStringLiteral(": ") + Error);
        // An unreadable picture shows the placeholder and still counts as a success, unlike a
        // video without a frame.
        R.Bitmap->Assign(Placeholder);
      }
      R.Success = true;
      break;
    }
    case pfkAudio: {
      if (!FrameDecoder.LoadFile(Job.FileName)) {
        LogThumbError(QStringLiteral("Thumbnail of ") + Job.FileName + QStringLiteral(": ") + FrameDecoder.LastErrMsg());
        break;
      }
      TCloseDecoder Close{FrameDecoder};
      const TVideoStreamInfo Cover = FrameDecoder.FirstVideoStreamInfo();
      R.Duration = Cover.DurationScaled >= 1 ? Cover.DurationScaled : FrameDecoder.FileStreamInfo().Duration;
      // A sound succeeds as soon as it opens; cover art is optional and only adds a picture.
      R.Success = true;
      if (FrameDecoder.FirstVideoStreamIndex() >= 0 && FrameDecoder.Decode() && CopyFrame(FrameDecoder, *R.Bitmap)) {
        ResizeBitmap32Fit(R.Bitmap.get(), Job.ThumbWidth, Job.ThumbHeight, true);
        // A blank stream description is passed instead of Cover, so the cover's own pixel ratio is
        // not applied, only its rotation.
        CorrectFrameAspectAndRotation(*R.Bitmap, TVideoStreamInfo{}, ParseRotateMetadata(FrameDecoder.FileInfoText()));
      }
      break;
    }
    case pfkVideo: {
      if (Stop && *Stop) break;
      const int64_t D = ProbeVideoDuration(ProbeDecoder, Job.FileName);
      int64_t Duration = 0;
      // The thumbnail comes from the middle: a length of 10000000 gives the frame at 5000000. An
      // unknown length gives the first frame.
      if (DecodeFrameAt(FrameDecoder, Job.FileName, D > 0 ? D / 2 : 0, *R.Bitmap, Duration)) {
        ResizeBitmap32Fit(R.Bitmap.get(), Job.ThumbWidth, Job.ThumbHeight, true);
        R.Success = true;
      } else {
        // Empties the bitmap, so a failure cannot carry a half-made picture.
        R.Bitmap->SetSize(0, 0);
        LogThumbError(QStringLiteral("Thumbnail of ") + Job.FileName + QStringLiteral(": no frame decoded ") +
                      FrameDecoder.LastErrMsg());
      }
      R.Duration = Duration;
      break;
    }
    default:
      break;
  }
  return R;
}

void TThreadPreview::Execute() {
  // Below normal, with the decoders' own threads (they take this thread's priority when they are
  // made): thumbnails take the cores the interface, playback and a video being saved leave.
  LowerThisWorkerThread(5);
  // Both decoders live on this thread and are reused from job to job; one probes the length, the
  // other decodes the frame.
  TFFDecoder FrameDecoder, ProbeDecoder;
  // A stop or a hold ends a read or decode that is under way.
  for (TFFDecoder* D : {&FrameDecoder, &ProbeDecoder})
    D->SetInterrupt([this] { return FStop.load() || FHeld.load(); });
  for (;;) {
    TPreviewJob Job;
    {
      std::unique_lock<std::mutex> L(FLock);
      FWake.wait(L, [this] { return FStop.load() || !FJobs.empty(); });
      // A stop wins over jobs still in the queue.
      if (FStop) return;
      Job = std::move(FJobs.front());
      FJobs.pop_front();
    }
    if (FHook) FHook(Job);
    auto Result = std::make_shared<TPreviewResult>();
    // Read before decoding so that a hold lifted in the meantime is noticed: if the count was 3
    // and is 4 afterwards, the decode may have been cut short and its result is not to be trusted,
    // though FHeld is false again.
    const uint64_t Holds = FHolds.load();
    try {
      if (!FHeld) *Result = Load(Job, FrameDecoder, ProbeDecoder, FPlaceholder, &FStop);
    } catch (const std::exception& E) {
      LogThumbError(QStringLiteral("Thumbnail of ") + Job.FileName + QStringLiteral(": ") + ExceptionMessage(E));
      Result->Job = Job;
      Result->Success = false;
    } catch (...) {
      Result->Job = Job;
      Result->Success = false;
    }
    if (FStop) return;
    if (FHeld || FHolds.load() != Holds) {
      // Load may not have run at all, so the job is set here; Handed needs its id.
      Result->Job = Job;
      Result->Held = true;
    }
    QObject* Context = FContext.data();
    if (!Context) return;
    // The result is shared because the posted function outlives this pass of the loop. If the
    // object has been destroyed by then, the lock fails and this is not touched.
    PostToMainThread(Context, [this, Alive = std::weak_ptr<int>(FAlive), Result] {
      if (Alive.lock()) Handed(*Result);
    });
  }
}

// ---- The file-preview thread ----

TThreadFilePreview::TThreadFilePreview(QObject* Context, std::function<void(TFilePreviewResult&)> Show)
    : FContext(Context), FShow(std::move(Show)) {
  FThread = std::thread([this] { Execute(); });
}

TThreadFilePreview::~TThreadFilePreview() {
  StopLoad();
  if (FThread.joinable()) FThread.join();
}

void TThreadFilePreview::StopLoad() {
  {
    std::lock_guard<std::mutex> L(FLock);
    FStop = true;
    // A request not yet started is dropped with the stop.
    FRequest.reset();
  }
  FWake.notify_all();
}

// There is one place for a waiting request. If 7 is being decoded while 8 and 9 arrive, 9
// overwrites 8, and the result of 7 is discarded because its number is no longer the latest.
void TThreadFilePreview::Update(const TFilePreviewRequest& Request) {
  TFilePreviewRequest R = Request;
  R.Number = ++FNumber;
  {
    std::lock_guard<std::mutex> L(FLock);
    FRequest = R;
  }
  FWake.notify_all();
}

TFilePreviewResult TThreadFilePreview::Load(const TFilePreviewRequest& Request, TFFDecoder& Decoder) {
  TFilePreviewResult R;
  R.Request = Request;
  // State 4 marks a file already given up, so it is returned as failed without being read.
  if (Request.State == 4) return R;
  const int32_t H = std::max(Request.Height, 1080);
  if (Request.Kind == pfkPicture) {
    QString Error;
    try {
      Error = LoadPictureToBitmap32Ex(R.Bitmap.get(), Request.FileName, 0, 0, false);
    } catch (...) {
      Error = QStringLiteral("Exception Load");
    }
    if (!Error.isEmpty() || R.Bitmap->Width() <= 0 || R.Bitmap->Height() <= 0) {
      LogThumbError(QStringLiteral("Preview of ") + Request.FileName + QStringLiteral(": ") + Error);
      return R;
    }
  } else if (Request.Kind == pfkVideo) {
    if (!DecodeFirstFrame(Decoder, Request.FileName, *R.Bitmap)) return R;
  } else {
    return R;
  }
  // The still is scaled to the wanted height, at least 1080: a picture of 4000 x 3000 becomes 1440
  // x 1080. If the width would leave 1 to 16384, the picture keeps its own size.
  const double W = std::nearbyint(double(H) / R.Bitmap->Height() * R.Bitmap->Width());
  if (W >= 1 && W <= 16384) ResizeBitmap32(R.Bitmap.get(), int32_t(W), H, true);
  R.Success = R.Bitmap->Width() > 0 && R.Bitmap->Height() > 0;
  return R;
}

void TThreadFilePreview::Execute() {
  TFFDecoder Decoder;
  // Only a stop interrupts this decoder; a newer request waits for the current one to finish.
  Decoder.SetInterrupt([this] { return FStop.load(); });
  for (;;) {
    TFilePreviewRequest Request;
    {
      std::unique_lock<std::mutex> L(FLock);
      FWake.wait(L, [this] { return FStop.load() || FRequest.has_value(); });
      if (FStop) return;
      Request = *FRequest;
      // Emptied while the lock is held, so a request arriving during the decode is seen as new on
      // the next pass.
      FRequest.reset();
    }
    auto Result = std::make_shared<TFilePreviewResult>();
    // A pass that throws is tried once more; then the request counts as failed.
    for (int32_t Attempt = 0; Attempt < 2; ++Attempt) {
      try {
        *Result = Load(Request, Decoder);
        break;
      } catch (const std::exception& E) {
        LogThumbError(QStringLiteral("Preview of ") + Request.FileName + QStringLiteral(": ") + ExceptionMessage(E));
        // The assignment from Load did not take place, so the request is filled in here; without
        // its number the answer would be taken for an outdated one.
        Result->Request = Request;
        Result->Success = false;
      } catch (...) {
        Result->Request = Request;
        Result->Success = false;
      }
    }
    if (FStop) return;
    QObject* Context = FContext.data();
    if (!Context) return;
    // Runs on the main thread, where FNumber can be compared without the lock. Failed results are
    // passed on as well, so the receiver can react to them.
    PostToMainThread(Context, [this, Alive = std::weak_ptr<int>(FAlive), Result] {
      // An outdated request shows nothing.
      if (!Alive.lock() || Result->Request.Number != FNumber) return;
      FAnswered = Result->Request.Number;
      if (FShow) FShow(*Result);
    });
  }
}
