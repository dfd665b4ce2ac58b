// The storyboard thumbnails: one background renderer working off a queue of storyboard indexes.
// Each queue entry carries, beside its index, a copy of everything the renderer reads of the clip,
// the storyboard and the project, taken on the user-interface thread when the index is queued; the
// renderer never touches project or storyboard objects and hands each finished picture to the
// user-interface thread in one posted call, which never waits.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/project/SplicerClass.h"
#include "foundation/Consts.h"
#include "platform/raster/Bitmap32.h"

class QObject;
class TCensors;
class TDecoderCustom;
class TFrame;
class TPlxView;
class TVlmQtEffects;
class TVolumeMapControl;

// Set by the main window around multi-step storyboard edits; the thumbnail code does not read it.
extern std::atomic<bool> StoryboardBatchEdit;
// The main window's closing flag under the name the storyboard code uses.
inline std::atomic<bool>& ApplicationClosing = ProgramClosing;

// What a worker reads of one clip and its surroundings, taken on the user-interface thread: the
// storyboard renderer's queue entries and the preview slots' item copies (CopyClipForWorkers fills
// the clip's part for both; the thumbnail queue adds the storyboard's and the project's sizes).
struct TThumbnailClipCopy {
  bool Valid = false;  // False when the index held no clip when it was queued
  bool Offline = false;  // the clip's media is missing: it shows the missing-file picture
  int32_t ID = -1;
  TVideoItemType TypeItem = tiNone;
  QString PictureFile;  // a photo's, slide's or title's own picture
  QString TemplateFile;  // a slide's or title's template file
  QString PathImage;     // a title's picture folder file
  TPoint PhotoSize, OrigSize, Size;
  bool HasAudio = false;
  bool Mute = false;
  int32_t Volume = 128;
  double GainVolume = 1.0;
  int64_t Duration = 0;  // ms
  TTransition Transition;
  int32_t AngleRotate = 0;  // the clip's turn as its effects text states it
  TUpdateVideo UpdateVideo;
  TPositionInfo PositionInfo;
  TCropInfo CropInfo;
  TPanZoomInfo PanZoomInfo;
  TBlurInfo BlurInfo;
  QString EffectsData, EffectsQtData, LayersData, PlxTempDir;
  TColor BackgroundColor = 0;
  bool UseBackgroundColor = false;
  // The clip's censorship areas, only when some are active.
  std::shared_ptr<const TCensors> Censors;
  // The clip frame's volume envelope, only when it has points.
  std::shared_ptr<const TVolumeMapControl> Envelope;
  // A video file's own fields.
  QString VideoFile;
  TFloatPoint VideoSize;
  TPoint DARInfo, DARUserInfo, OrigDARInfo;
  int32_t MetaAngle = 0;
  int64_t CutBegin = 0, CutEnd = 0;  // ms
  double FrameDuration = 0;
  AVRational FrameRate{0, 0};
  int32_t Interlaced = -1;
  int32_t AudioStreamCount = 0;
  // The storyboard's thumbnail size S, the project's ratio R and video size.
  TPoint S, R, VideoWH;
  // The box the picture is shown in (the storyboard tile's, which the timeline's boxes draw too):
  // the picture is composed at the size it takes there, never larger than S would make it. (0, 0):
  // at the size the steps give it.
  TPoint Shown;
};

// The clip's part of a copy: every field above but S, R and VideoWH. Frame: the clip's storyboard
// frame, whose volume envelope is copied (may be null).
TThumbnailClipCopy CopyClipForWorkers(const TVideoItem& Item, const TFrame* Frame);

struct TThumbnailRequest {
  int32_t Index = -1;
  TThumbnailClipCopy Clip;
};

// The icon flags of one rendered clip, in the order the storyboard frame receives them.
struct TThumbnailIcons {
  bool Effect = false, Rotate = false, Sound = false, Improve = false, Cut = false, Speed = false, Crop = false,
       Text = false, Mute = false, PanZoom = false;
};

// The picture files a layer document names (picture layers and page backgrounds), in its order,
// empty names left out.
QStringList LayerDocumentPictures(TPlxView* V);

// The icon flags a clip's chain M (loaded from its effects) and the clip itself decide: an image
// effect, a turn, sound, improvement, mute, pan and zoom.
void ThumbIcons(const TThumbnailClipCopy& C, TVideoEffectsManager& M, TThumbnailIcons& I);

// What the renderer keeps from one request to the next: its own headless layer document, the
// colour-correction settings, the decoders and the decode picture. Used by one thread at a time.
class TThumbnailRenderer {
public:
  TThumbnailRenderer();
  ~TThumbnailRenderer();
  TThumbnailRenderer(const TThumbnailRenderer&) = delete;
  TThumbnailRenderer& operator=(const TThumbnailRenderer&) = delete;

  // The picture and icons of one request.
  void Render(const TThumbnailClipCopy& Clip, TBitmap32& Paint, TThumbnailIcons& Icons);

  TPlxView* PlxSynchr = nullptr;              // created on first need
  std::unique_ptr<TVlmQtEffects> FEffectsQt;  // created the first time a clip has colour correction
  std::unique_ptr<TDecoderCustom> DecoderLoadNew;
  std::unique_ptr<TDecoderCustom> DecoderLoadOld;  // DVD sources, through the old back-end
  TBitmap32 BufBitMap;
  // The files the last Render read: its picture or video and the pictures its layer document names.
  QStringList FilesRead;
  // The last Render gave the black tile of a picture or frame that could not be read.
  bool Failed = false;
  // The last Render's layer document names picture files.
  bool LayersNameFiles = false;
  // The last frames decoded, by file (its size and time), position and filter text: the clips of
  // an opened project share a few files and cut points.
  struct TFrameCache;
  std::unique_ptr<TFrameCache> Frames;
};

// The renderers the pool runs by default: the processors this process may run on, less one left to
// the user-interface thread; at least one.
int32_t ThumbnailWorkerCount();

// The renderer: a pool of workers, each with a TThumbnailRenderer of its own, taking the queue in
// order. A worker passes over an entry whose index another worker has in hand (it waits for that
// one's end), so the pictures of one index arrive in the order they were asked for. It does not
// free itself; Close stops it and joins every worker.
class TSynchrPreviewThread {
public:
  // Project: whose storyboard frames and clips the queue copies and the results reach; Context:
  // the user-interface object the results are posted to (dropped once it is destroyed; may be null);
  // Workers: the pool's size (0: ThumbnailWorkerCount()).
  TSynchrPreviewThread(TProjectSplicer* Project, QObject* Context, int32_t Workers = 0);
  ~TSynchrPreviewThread();
  TSynchrPreviewThread(const TSynchrPreviewThread&) = delete;
  TSynchrPreviewThread& operator=(const TSynchrPreviewThread&) = delete;

  void Stop();
  // Waits for every worker's loop to end.
  void Join();
  // Whether some worker is working on a request.
  bool Processing() const { return fBusy.load() > 0; }
  int32_t Workers() const { return int32_t(FWorkers.size()); }

  std::atomic<bool> FAbort{false};
  std::atomic<bool> fPaused{false};
  std::atomic<uint32_t> PauseCount{0};  // the pauses asked for so far
  // Raised by a cancel: the requests in hand then, and every result of an older generation, are
  // not delivered.
  std::atomic<uint32_t> Generation{0};

  TProjectSplicer* Project() const { return FProject; }
  // Wakes the loop after a change of the queue, the pause or the stop request.
  void Wake();

  // The picture and icons for one request through a renderer of its own (callable on its own for tests).
  static void RenderRequest(const TThumbnailClipCopy& Clip, TBitmap32& Paint, TThumbnailIcons& Icons);

private:
  struct TWorker {
    std::unique_ptr<TThumbnailRenderer> Renderer;
    std::thread Thread;
    int32_t InHand = -1;  // the index being rendered; guarded by the queue's lock
  };
  void Execute(TWorker& W);
  // Whether a worker has Index in hand (the queue's lock held).
  bool InHandLocked(int32_t Index) const;
  void Deliver(int32_t Index, const TThumbnailClipCopy& Clip, std::shared_ptr<TBitmap32> Paint,
               const TThumbnailIcons& Icons, uint32_t Gen);

  TProjectSplicer* FProject;
  QObject* FContext;
  std::atomic<int32_t> fBusy{0};
  std::vector<std::unique_ptr<TWorker>> FWorkers;
};

extern TSynchrPreviewThread* ThumbnailThread;

// The decoder's filter text for brightness B, contrast C, saturation Sa and hue H (each -100..100):
// "eq=" + the contrast factor + ":0:1, hue=b=..:s=..:H=.." with two decimals, "." whatever the
// decimal separator of the program's number format.
QString ThumbnailVideoFilters(int32_t B, int32_t C, int32_t Sa, int32_t H);

// The turn a video file's metadata states after "rotate" in the decoder's file information text
// (the colon and blanks skipped, up to the line end or else the first blank); Default when it has
// none or it is no number.
int32_t ThumbnailRotationFromInfo(const QString& InfoText, int32_t Default);

// Called by the renderer at the start of each request with its index (tests hold a render here).
extern std::function<void(int32_t)> ThumbnailRenderHook;

// The pictures the pool made, kept by everything the request's copy holds and the files the render
// read (each file's size and time looked at again on every use), so a clip queued again unchanged
// (a second open of a project, an undo that did not touch it, a clip sharing another's file and
// settings) is not rendered again. A copy with censorship areas is never kept. Any thread.
int64_t ThumbnailPicturesReused();  // the requests answered from it since the program started
void ThumbnailPictureCacheClear();

// Creates the renderer when there is none (Workers as the constructor takes it).
void StartThumbnailThread(TProjectSplicer* Project, QObject* Context, int32_t Workers = 0);
// Sets ApplicationClosing, stops and joins every worker of the renderer and frees it.
void CloseThumbnailThread();

// Appends Index unless it is already queued (an entry already queued gets a fresh copy of its clip).
// The second argument is accepted for the callers that pass it and ignored.
void ThumbnailQueueAddUnique(int32_t Index, bool = false);
// Appends Index even when it is already queued.
void ThumbnailQueuePush(int32_t Index);
// Removes the head; nothing on an empty queue.
void ThumbnailQueuePop();
void ThumbnailQueueClear();
// The position of the first entry equal to Index, -1 when absent.
int32_t ThumbnailQueueIndexOf(int32_t Index);
int32_t ThumbnailQueueCount();

void ThumbnailThreadPause();
void ThumbnailThreadResume();
// Whether the renderer is working on a request; False without a renderer.
bool ThumbnailThreadBusy();
// Nothing queued, nothing in a renderer's hand and no result waiting for this thread: every picture
// asked for has reached its clip (or was given up).
bool ThumbnailPicturesSettled();
// The requests being rendered are not delivered.
void ThumbnailThreadCancelCurrent();

// ---- The exception log of the main window (ExceptionLog.cpp) ----
// Watches the rate of the exceptions that reach the application's handler: once there are at least
// five and they came, on average over all of them, faster than one a second, the report window is
// shown once for the latest and the application is asked to end (through the event loop's exit,
// never the window's close, which would ask to save in the middle of the storm). "EConvertError"
// (a text that is no number or date) never starts this from NewException. The log never raises.
// User-interface thread only.
class TExceptionLog {
public:
  // One recorded exception: what outlives it (its class name and text), never the object itself.
  struct TInfo {
    uint32_t ExceptTime = 0;  // the tick, milliseconds cut to 32 bits
    QString ExceptClass;
    QString ExceptText;
  };

  TExceptionLog();
  // The rate test once more (without the class test), then the log goes.
  ~TExceptionLog();
  TExceptionLog(const TExceptionLog&) = delete;
  TExceptionLog& operator=(const TExceptionLog&) = delete;

  // Records Err; True when the caller goes on with its usual report, False while the program is
  // being ended.
  bool NewException(const std::exception& Err);
  // Every exception recorded since the log was made, oldest first.
  const std::vector<TInfo>& Info() const { return FInfo; }
  // The mean gap of the ticks (in 32-bit arithmetic, so a wrap of the tick between two entries still
  // gives its gap); 0 with fewer than two entries.
  static uint32_t MeanInterval(const std::vector<TInfo>& Info);

  // The steady millisecond clock, cut to 32 bits (tests give their own).
  std::function<uint32_t()> TickSource;
  // Shows the report of the latest exception and returns when it is closed (default: the error-report
  // window, modal).
  std::function<void(const TInfo& Latest)> OnReport;
  // Asks the application to end (default: the event loop's exit).
  std::function<void()> OnTerminate;

private:
  void ReportAndClose();
  std::vector<TInfo> FInfo;
  bool FShowCloseMessage = false;
};
