// The frame worker of the video pan-and-zoom editor: whenever the user moves an end of the motion's
// span, it decodes the frames at the span's start and end on a decoder of its own, so that the two
// views always show the pictures the rectangles are set on. It is given the clip's file, display
// aspect and turn, never the window: the frames it makes are handed to the owner's callback on the
// main thread, and dropped when the owner (the Context object) is gone by then.
//
// Requests are atomic; a newer request replaces one not served yet, and each request that differs
// from the last delivery of its end is served once. The worker sleeps on a condition variable
// between requests, and Stop ends it within the decode under way.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class QObject;

// What the worker needs of a clip.
struct TPanZoomFrameSource {
  QString FileName;
  TPoint DAR{0, 0};       // display aspect X : Y; a zero term or 1 : 1 keeps the stored size
  int32_t AngleRotate = 0;  // -90, 90 or 180 turn the frame; other values leave it
};

class TUpdatePreviewTherad {
public:
  // End false: the start view's frame, true: the end view's. Frame is the decoded, aspect-corrected
  // and turned picture; PTS the time asked for (microseconds in the source file).
  using TDeliver = std::function<void(bool End, int64_t PTS, const TBitmap32& Frame)>;

  // Starts the worker at once; it idles until a request comes.
  TUpdatePreviewTherad(QObject* Context, TPanZoomFrameSource Source, TDeliver Deliver);
  // Stop, then waits for the worker.
  ~TUpdatePreviewTherad();
  TUpdatePreviewTherad(const TUpdatePreviewTherad&) = delete;
  TUpdatePreviewTherad& operator=(const TUpdatePreviewTherad&) = delete;

  void RequestStart(int64_t PTS);
  void RequestEnd(int64_t PTS);
  // Asks the worker to end (a decode under way is interrupted); safe to call more than once.
  void Stop();
  // Waits for the worker's end (after Stop).
  void WaitFor();
  // The times last delivered (0 before any).
  int64_t CurPTSStart() const { return FCurPTSStart.load(); }
  int64_t CurPTSEnd() const { return FCurPTSEnd.load(); }

  // The frame of File at T (microseconds) into Buffer at the stream's size: from one frame before T
  // (two retries ten frames further back), the stream's last frame for a T beyond its end, the first
  // frame for a file that cannot seek. False, Buffer as it was, when no frame was decoded; Stopping
  // ends a decode early.
  static bool DecodeToBuffer(const QString& File, int64_t T, TBitmap32& Buffer,
                             const std::function<bool()>& Stopping = {});
  // Buffer in the display aspect (width kept, height Round(w / X x Y)) and turned.
  static void PrepareFrame(const TBitmap32& Buffer, TPoint DAR, int32_t AngleRotate, TBitmap32& Frame);

private:
  void Execute();
  bool Serve(bool End);

  QPointer<QObject> FContext;
  const TPanZoomFrameSource FSource;
  const TDeliver FDeliver;
  std::atomic<int64_t> FSeekPTSStart{-1}, FSeekPTSEnd{-1};
  std::atomic<int64_t> FCurPTSStart{0}, FCurPTSEnd{0};
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::condition_variable FWake;
  TBitmap32 FBuffer;  // the worker's raw frame, kept between requests
  std::thread FThread;
};
