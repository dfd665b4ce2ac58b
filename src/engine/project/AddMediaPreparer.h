// Preparing queued media files off the user-interface thread: the probe of a video with its turn and
// its composed storyboard picture, the loading of a picture, a title clip made from its template. The main window's add-media queue hands
// each video or picture record here when it is queued and takes the result when the record reaches
// the head, so that a step of the queue never decodes.
//
// A pool of workers (one per processor of the process's affinity, 1 to 4) prepares the records in
// queue order, at most twice the pool ahead of the head. Workers read only the file and the copies
// the record carries; each result is announced to the user-interface thread by a posted call (dropped
// once the context object is destroyed). Cancel drops every pending record and waits for the workers'
// current ones; results of a cancelled generation are never announced.
#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SplicerClass.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class QObject;

// One record to prepare and what a worker may read of the project for it (copied when queued).
struct TAddMediaJob {
  uint64_t Serial = 0;
  int32_t Tag = 0;  // 0 or 10 a video, 1 or 11 a picture, 2 a title (FileName its template file)
  QString FileName;
  // The project's ratio: a title's page is printed for it ((0, 0): the template's own size).
  TPoint Ratio;
  // The size the storyboard pictures are composed at ((0, 0): no composed picture).
  TPoint ComposeSize;
  // The storyboard's clip frame size: a ".jpg" picture is loaded reduced to it.
  TPoint FrameSize;
  // The storyboard's ratio: a picture is composed for it ahead when it is the ComposeSize.
  TPoint TileRatio;
  // A video: also decode the frame the window's small preview of the new clip shows (the middle of
  // its cut), so that the step that makes that preview finds it decoded.
  bool MiddleFrame = false;
};

// What preparing one record gave.
struct TAddMediaPrepared {
  uint64_t Serial = 0;
  int32_t Tag = 0;
  QString FileName;
  // An exception escaped the preparation: its text (the record is dropped with it).
  bool Failed = false;
  QString Error;
  // A video: the probed clip with its turn in EffectsData and its PreviewMini turned; null when the
  // probe failed. Angle: the turn the file states (0 without one).
  std::unique_ptr<TVideoItemFile> Video;
  int32_t Angle = 0;
  // The clip's composed storyboard picture and the size it was made at (none when it could not be made);
  // for a picture, the loaded picture fitted into its tile (TProjectSplicer::ComposePreviewItem).
  TProjectSplicer::TComposedPicture Composed;
  // With MiddleFrame: the decoded middle frame, in a cache the step installs while it makes the small
  // preview (null otherwise).
  std::shared_ptr<TProjectLoadCache> Frames;
  // A picture: the loaded bitmap (empty when the file gave none) and the picture's own size, and its
  // clip, new (a new clip sets up its work folder, which is kept off the step too).
  std::unique_ptr<TBitmap32> Picture;
  std::unique_ptr<TVideoItemPhoto> Photo;
  TPoint PhotoSize;
  // A title: its clip with the template's layers, length, effects and pictures in its own work
  // folder (null when the template file is missing); its first page printed (empty for a document
  // without a page) and, with the description's effects, the same painted with them (else empty),
  // for the page at Ratio; with them also the clip's 160 x 160 small preview (else empty).
  std::unique_ptr<TVideoItemTitles> Title;
  std::unique_ptr<TBitmap32> TitlePrinted;
  std::unique_ptr<TBitmap32> TitlePainted;
  std::unique_ptr<TBitmap32> TitleMini;
  TPoint Ratio;
};

class TAddMediaPreparer {
public:
  // OnPrepared runs on the user-interface thread with the serial of each record prepared, unless
  // Context is gone by then or the record was cancelled. Threads: the pool size (0: by the
  // processors of the process, 1 to 4).
  TAddMediaPreparer(QObject* Context, std::function<void(uint64_t Serial)> OnPrepared, int32_t Threads = 0);
  // Cancels and joins the workers.
  ~TAddMediaPreparer();
  TAddMediaPreparer(const TAddMediaPreparer&) = delete;
  TAddMediaPreparer& operator=(const TAddMediaPreparer&) = delete;

  // Whether the kind of record is prepared here (videos and pictures).
  static bool Prepares(int32_t Tag);
  // The pool size for this process: its processors, 1 to 4.
  static int32_t PoolSizeForProcess();

  // Appends a record behind those pending (the workers start on first use).
  void Add(const TAddMediaJob& Job);
  // The result of Serial when it is ready (the record is then forgotten); null otherwise.
  std::unique_ptr<TAddMediaPrepared> Take(uint64_t Serial);
  // Whether Serial's result is ready.
  bool Ready(uint64_t Serial) const;
  // Whether Serial is pending or being prepared.
  bool Pending(uint64_t Serial) const;
  // Gives the records not started yet the project's sizes of now (a ratio the run's first clip chose):
  // those of Sizes (ComposeSize, FrameSize, TileRatio).
  void Resize(const TAddMediaJob& Sizes);
  // Forgets Serial, prepared or not (a result still being made is dropped).
  void Remove(uint64_t Serial);
  // Drops every pending record, raises the generation and waits until no worker prepares a record.
  void Cancel();
  // Cancel, then the workers stop and are joined. Later Adds start them again.
  void Shutdown();
  int32_t PoolSize() const { return FPoolSize; }
  // The number of records being prepared at this moment.
  int32_t Running() const;

  // The position of a clip's small preview: the middle of its cut, in microseconds.
  static int64_t MiddleOfCut(const TVideoItemFile& Clip);
  // Prepares one record on the calling thread: the one routine behind the workers and the callers
  // that need the result at once.
  static std::unique_ptr<TAddMediaPrepared> Prepare(const TAddMediaJob& Job);
  // Test seam: runs on the worker before each preparation (may throw or wait).
  std::function<void(const TAddMediaJob&)> BeforePrepare;

private:
  struct TEntry {
    TAddMediaJob Job;
    bool Started = false;
    std::unique_ptr<TAddMediaPrepared> Result;
  };
  void Execute();
  void StartWorkers();

  QObject* FContext;
  std::function<void(uint64_t)> FOnPrepared;
  int32_t FPoolSize;
  mutable std::mutex FLock;
  std::condition_variable FWake;   // workers: a record may be started, or stop
  std::condition_variable FIdle;   // Cancel: a worker finished its record
  std::deque<TEntry> FEntries;     // queue order
  int32_t FRunning = 0;
  uint64_t FGeneration = 0;
  bool FStop = false;
  std::vector<std::thread> FWorkers;
};
