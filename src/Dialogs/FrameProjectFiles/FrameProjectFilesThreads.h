// The media browser's two workers: the thumbnail thread, which turns the grid's placeholders into
// thumbnails and measures durations, and the file-preview thread, which makes the large still of the
// selected picture or video. Both decode with decoders of their own and never touch a widget: the
// user-interface thread hands each one a job (what to decode) and the result is posted back to it,
// where the browser checks that the item is still the one the job named before it stores anything.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/raster/Bitmap32.h"

class TFFDecoder;
struct TVideoStreamInfo;

// Kinds of a browser item (the tag's units digit).
enum : int32_t { pfkPicture = 0, pfkAudio = 1, pfkVideo = 2 };

// ---- Decoding routines (any thread; each call uses the decoder it is given) ----

// The display shape and the turn of a decoded frame: the stream's sample aspect ratio (not above 0
// counts as 1:1) times its width:height, reduced; when both parts are positive and differ the bitmap
// keeps its width and takes the height Round(width / num x den) by a plain resize. Then the turn:
// 90, 180, 270 or -90 degrees; other values leave it.
void CorrectFrameAspectAndRotation(TBitmap32& Bitmap, const TVideoStreamInfo& Stream, int32_t Rotation);
// The reduced fraction of the display aspect (Sar x Width : Height), parts in 64 bits; (0, 0) when a
// part is not positive.
std::pair<int64_t, int64_t> DisplayAspectFraction(int64_t SarNum, int64_t SarDen, int64_t Width, int64_t Height);

// The duration in microseconds of the video stream that states one (the first, else the last of the
// others), else the file's; -1 when the file cannot be opened or states none.
int64_t ProbeVideoDuration(TFFDecoder& Decoder, const QString& FileName);
// The frame at T microseconds into Bitmap: the seek tries no flags, backward and any frame, then
// reopens and takes the first frame; at most 21 frames are decoded after the seek, 6 more for ".MTS"
// when T > 0. Duration gets the first video stream's length (or the file's). True once a frame was
// copied. Aspect and turn are applied.
bool DecodeFrameAt(TFFDecoder& Decoder, const QString& FileName, int64_t T, TBitmap32& Bitmap, int64_t& Duration);
// The first frame of FileName, aspect and turn applied; false without one.
bool DecodeFirstFrame(TFFDecoder& Decoder, const QString& FileName, TBitmap32& Bitmap);

// ---- The thumbnail thread ----

struct TPreviewJob {
  uint64_t Id = 0;      // the grid item's id
  QString FileName;     // its top text when the job was made
  int32_t Kind = 0;     // pfkPicture, pfkAudio, pfkVideo
  int32_t ThumbWidth = 140;
  int32_t ThumbHeight = 104;
};

struct TPreviewResult {
  TPreviewJob Job;
  bool Success = false;
  std::unique_ptr<TBitmap32> Bitmap = std::make_unique<TBitmap32>();  // empty when the file gave no picture
  int64_t Duration = 0;  // microseconds, 0 or less when none
  bool Held = false;     // the decode was ended by HoldLoad: nothing to store, the item is picked again
};

// The order in which the thumbnail worker gets the grid's items: from the first visible item on, then
// any item not processed (tag below 10), and only once none is left anywhere the failed ones (tags 20
// to 39) for another try. Items a scan passed were settled, and a state only rises until the list
// changes, so each scan goes on where it stopped while the list's version (and, for the first scan,
// the first visible item) stays the same: one pass over the list in all, however many items it holds.
// An item found stays where its scan stopped, as it keeps its state until its result is stored; an
// item whose job is out (Out) is stepped over, and while an unprocessed one is out no failed item is
// tried again.
class TPreviewPickCursor {
public:
  // The next item's index, -1 when none is due. Tag(i) reads item i's tag, Out(i) tells an item whose
  // job is out (none when empty).
  int32_t Next(uint64_t ListVersion, int32_t Top, int32_t Count, const std::function<int32_t(int32_t)>& Tag,
               const std::function<bool(int32_t)>& Out = {});

private:
  uint64_t FListVersion = UINT64_MAX;
  int32_t FTop = -1;
  int32_t FFromTop = 0;
  int32_t FFromFirst = 0;
  int32_t FRetry = 0;
};

class TThreadPreview {
public:
  // Pick runs on the user-interface thread and answers the next job (none when every item is final,
  // or is out); Store runs there with each result. Up to JobsOut jobs are out at once, so the worker
  // starts the next decode without waiting for this thread to store a result and pick again. Both are dropped once Context is gone. Placeholder is what an
  // unreadable picture shows.
  TThreadPreview(QObject* Context, std::function<std::optional<TPreviewJob>()> Pick,
                 std::function<void(TPreviewResult&)> Store, const TBitmap32& Placeholder);
  // Stops the worker (a decode running now is interrupted) and joins it.
  ~TThreadPreview();

  // User-interface thread only.
  void PauseLoad() { FPause = true; }
  // Pauses and ends the decode under way at once (its item is not stored and is picked again once
  // ResumeLoad takes the work up): the window saving a video holds the thumbnails so.
  void HoldLoad();
  void ResumeLoad();
  void StopLoad();
  bool Paused() const { return FPause; }
  bool Busy() const { return !FOut.empty(); }
  // The job of the item with this id is out (handed and its result not stored yet).
  bool Out(uint64_t Id) const;
  static constexpr size_t JobsOut = 2;
  // Runs on the worker before each decode (tests hold a decode with it).
  void SetDecodeHook(std::function<void(const TPreviewJob&)> Hook) { FHook = std::move(Hook); }
  // The thumbnail of one job, as the worker makes it (the benchmark calls it on a plain thread).
  static TPreviewResult Load(const TPreviewJob& Job, TFFDecoder& FrameDecoder, TFFDecoder& ProbeDecoder,
                             const TBitmap32& Placeholder, const std::atomic<bool>* Stop);

private:
  void Execute();
  void Handed(TPreviewResult& Result);
  void Next();

  QPointer<QObject> FContext;
  std::function<std::optional<TPreviewJob>()> FPick;
  std::function<void(TPreviewResult&)> FStore;
  std::function<void(const TPreviewJob&)> FHook;
  TBitmap32 FPlaceholder;
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);  // posted results find the thread by it
  bool FPause = true;   // user-interface thread
  std::vector<uint64_t> FOut;  // the items whose jobs are out (user-interface thread)
  std::atomic<bool> FStop{false};
  std::atomic<bool> FHeld{false};
  std::atomic<uint64_t> FHolds{0};  // HoldLoad calls so far: a decode that saw one began is not stored
  std::mutex FLock;  // guards FJobs
  std::condition_variable FWake;
  std::deque<TPreviewJob> FJobs;  // handed, not yet taken by the worker
  std::thread FThread;
};

// ---- The file-preview thread ----

struct TFilePreviewRequest {
  QString FileName;
  int32_t Kind = 0;
  int32_t State = 0;     // the item's load state
  int32_t Height = 1080; // the still's height
  uint64_t Number = 0;   // the request's number; a result of an older one shows nothing
};

struct TFilePreviewResult {
  TFilePreviewRequest Request;
  bool Success = false;
  std::unique_ptr<TBitmap32> Bitmap = std::make_unique<TBitmap32>();
};

class TThreadFilePreview {
public:
  TThreadFilePreview(QObject* Context, std::function<void(TFilePreviewResult&)> Show);
  ~TThreadFilePreview();
  // User-interface thread: a new still is wanted; an older request still being made is superseded.
  void Update(const TFilePreviewRequest& Request);
  void StopLoad();
  uint64_t LastNumber() const { return FNumber; }
  // User-interface thread: the newest request's answer has run (shown, or given up as outdated).
  bool Answered() const { return FAnswered == FNumber; }
  static TFilePreviewResult Load(const TFilePreviewRequest& Request, TFFDecoder& Decoder);

private:
  void Execute();

  QPointer<QObject> FContext;
  std::function<void(TFilePreviewResult&)> FShow;
  uint64_t FNumber = 0;  // user-interface thread
  uint64_t FAnswered = 0;  // user-interface thread: the newest request whose answer has run
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
  std::atomic<bool> FStop{false};
  std::mutex FLock;  // guards FRequest
  std::condition_variable FWake;
  std::optional<TFilePreviewRequest> FRequest;
  std::thread FThread;
};
