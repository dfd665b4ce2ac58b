// RenderJob: the render form. TfrmMain holds one export job: its source items (TVideo), encoders,
// adapters, work folder and temporary files; it carries the job from stage to stage (preparation,
// audio, video, merge), reports its progress to the export dialog (IRenderDialog), gives every job
// exactly one verdict and, on an abort or a failure, stops every worker before it frees or deletes
// anything. BuildProjectRenderJob turns the storyboard into render sources and starts a project job.
//
// The form is a job controller without a window: it is never visible and has no diagnostic panel.
//
// Sources: RenderJob.cpp (records, modes, the form's life cycle, its small routines and the job's start
// and end), RenderJobStages.cpp (progress and terminate events, hand-overs, abort and verdict),
// RenderJobTimers.cpp (progress display, clean-up, preview, colour filter text), RenderJobSource.cpp
// (TVideo), RenderJobPhoto.cpp (photo, title and virtual-source pictures), RenderJobProject.cpp (the
// project job builder and the frame sizes), RenderJobToolAudio.cpp (the tools' music cut and the
// sources' sound prepared file by file) and RenderJobJoin.cpp (the joins of the prepared sound).
//
// Threads. Every method of the form runs on the user-interface thread unless its comment says
// otherwise. Encoders raise their progress and terminate events there (posted, never waited for).
// The form's frame-input and wave-input adapters are read on the encoders' workers: the frame
// composer and the wave readers run there and make the pictures they need themselves (photos, title
// pages, transition masks); they read the job's snapshot (Job(), taken when the job began) and never
// wait for the user-interface thread. Hand-overs from a worker are posted (PostToMainThread) and
// carry the job's generation: one that arrives after its job ended, or after the next job began, does
// nothing.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/media/MediaProbe.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/media/OldBackendEncoder.h"
#include "engine/media/ConversionTypes.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderCutting.h"
#include "engine/render/RenderDialog.h"
#include "engine/render/RenderModes.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/Consts.h"
#include "foundation/MessageDialog.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"
#include "platform/media/FFmpegUtils.h"
#include "platform/raster/Bitmap32.h"

class TDecoderCustom;
class TDecoderVideoLayerContext;
class TDecoderVideoLayers;
class IProjectHost;
class TCensors;
class TFFDecoder;
class TImagePlayerDocument;
class TPlxImage;
class TPlxLayer;
class TPlxView;
class TProjectSplicer;
class TVideoEffectsManager;
class TVlmQtEffects;
class TfrmMain;
namespace soundtouch {
class SoundTouch;
}

// ---- Records of the sources ----

// The transition at the end of a source: the render's transition number (mask transitions 181 to
// 240) and its length in microseconds (-1 while not set).
struct TRenderTransition {
  int32_t Index = 0;
  int32_t Duration = -1;
};

// The mask of a source's mask transition: an 8-bit picture (Format_Grayscale8) whose width is the
// frame width rounded up to a multiple of 4. TransitionIndex: the transition whose mask is loaded,
// -1 when none.
struct TRenderTransitionData {
  int32_t TransitionIndex = -1;
  QImage TransitionMask;
};

// The span (microseconds of output time) in which a source and the next one overlap in a transition.
struct TFade {
  int64_t StartTime = 0;
  int64_t EndTime = 0;
};
// One entry per source but the last.
using TFadePositions = std::vector<TFade>;

// How a source's own audio files take part in the job's sound.
enum class TRenderAudioMode : uint8_t { tmMixing, tmReplace, tmReplaceMixing };

struct TRenderAudioFile {
  QString FileName;
  QString EndFile;         // the prepared, trimmed copy; empty until made
  int64_t TimeStart = 0;   // microseconds into the file
  int64_t TimeLength = 0;  // microseconds
};

class TRenderAudioList {
public:
  std::vector<TRenderAudioFile> AudioFiles;
  QString EndFile;  // the source's prepared sound file
  TRenderAudioMode Mode = TRenderAudioMode::tmMixing;
  // Clears the EndFile of every entry (the list's own EndFile stays).
  void ResetEndFileName();
};

// What the preparation of a source's picture reads of its storyboard clip, copied on the
// user-interface thread when the source is made.
struct TRenderClip {
  TVideoItemType TypeItem = tiNone;
  int64_t Duration = 0;  // ms
  TPositionInfo PositionInfo;
  TPoint PictureSize;  // a photo's PhotoSize, a title's TitleSize, else Size
  TPoint OrigSize;
  int32_t AngleRotate = 0;  // the turn of the clip's effects, not reduced (a left turn is -90)
  bool AnimatedLayers = false;
  QString LayersData;
  QString PlxTempDir;
  TUpdateVideo UpdateVideo;
  TPanZoomInfo PanZoomInfo;
  TBlurInfo BlurInfo;
};
TRenderClip RenderClipOf(const TVideoItem& Item);

// A picture's crop, scaled from the size it was chosen on (a SrcSize side that is not above 0 reads
// as the picture's own) and cut to the picture: the part is copied into Picture, which it replaces.
// False, Picture untouched, when the crop leaves nothing of the picture.
bool CutPictureCrop(TBitmap32& Picture, const TCropInfo& Crop);

// What a source's picture preparation reads of its job.
struct TRenderPhotoContext {
  int32_t FrameWidth = 0;  // the composed frame
  int32_t FrameHeight = 0;
  TPoint Ratio;             // the project's aspect ratio; (0, 0) automatic
  int32_t HostVideoWidth = 0;   // the main window's output frame size
  int32_t HostVideoHeigth = 0;
  QString FrameRate;  // the output frame rate as text
  int64_t VideoOverlayTimeLength = 0;
};

// ---- The frames of a source ----

// The frames a source's decode task hands to the frame composer: a bounded queue of frame-sized
// pictures taken from a pool (no picture is made per frame once the pool is warm; a picture that
// stands for a decoded frame gives its pixels back until the composer draws on it). The hook fills a
// picture it acquired and pushes it; the composer pops it, shows it and releases it back. Waits block
// on condition variables; Stop wakes every waiter at once and makes every later call return at once.
// Where a video stage's time goes, in nanoseconds of each thread's clock (decode tasks add up across
// sources); the job resets them when its video stage begins. Decode: from one picture of a source to
// the next on its task (reading, decoding, the task's filters, the photo reader). Compose: placing,
// correcting, blending. Convert: the RGB conversions our code does (decoded picture to RGB).
// Encode: what passes on the composer's thread between two frames the main task asks for; the
// task converts and encodes on its own worker, so this is the composer's wait for a place in the
// task's queue of frames read ahead. Waits: a hook for a free place in its queue, the composer for a frame;
// a boundary stall is the composer's wait for the first frame of a source.
int64_t RenderNowNs();
struct TRenderStageFigures {
  std::atomic<int64_t> DecodeNs{0}, ComposeNs{0}, ConvertNs{0}, HookWaitNs{0};
  std::atomic<int64_t> HookFrames{0};
  std::atomic<int64_t> ComposerComposeNs{0}, ComposerConvertNs{0}, ComposerWaitNs{0}, EncodeNs{0};
  std::atomic<int64_t> BoundaryStallNs{0}, BoundaryStallMaxNs{0}, Boundaries{0};
  // The project's layers over the frames: laying out, video-layer pictures and printing (the wait
  // for the video layers' read-ahead included), and that wait alone.
  std::atomic<int64_t> OverlayNs{0}, LevelWaitNs{0};
  void Reset();
};

// When a job reached each of its stages, on the steady clock of RenderNowNs (0 while not reached;
// each mark is kept the first time): the job began, its sound stage began and made its last
// sample, its video stage began, the main task took its first and its last frame, and the main task
// ended with the file written. The benchmarks' per-stage timeline of an export.
enum TRenderMark : uint8_t { rtJobBegun, rtSoundBegun, rtSoundEnded, rtVideoBegun, rtFirstFrame, rtLastFrame, rtFileClosed, rtMarks };
using TRenderTimes = std::array<int64_t, rtMarks>;
class TRenderTimeline {
public:
  void Reset();
  // Keeps the time of Mark unless it was reached before. Any thread.
  void Mark(TRenderMark Mark);
  TRenderTimes Times() const;

private:
  std::array<std::atomic<int64_t>, rtMarks> FAt{};
};
// The timeline of the last job of the process that ended (succeeded, failed or was stopped).
TRenderTimes LastRenderTimes();
// Whether blocks of a megabyte and more are mapped on their own (and go back to the system when
// freed): on while any job runs. Held is the caller's share, taken and given back at most once. Any
// thread.
void RenderLargeBlocksMapped(bool& Held, bool On);

class TRenderFrameQueue {
public:
  enum TPopResult : uint8_t { prFrame, prEnded, prStopped };

  // Empty again (every picture back in the pool), not stopped, not finished; Depth at least 1.
  void Reset(int32_t Depth);
  // The queue's depth from now on (at least 1); a hook waiting for room goes on once there is.
  // Depth() is read on the composer's side, which alone sets it. The pool keeps at most Depth + 1
  // pictures (Depth queued or in the hook, one the composer holds): a lower depth frees the idle
  // ones beyond that at once, and those in use as they come back.
  void SetDepth(int32_t Depth);
  int32_t Depth() const { return FDepth; }
  // Hook side: a free picture of W x H (contents undefined), waiting while Depth pictures are queued;
  // null once the queue was stopped or finished.
  TBitmap32* Acquire(int32_t W, int32_t H);
  void Push(TBitmap32* Frame);
  // A picture acquired but not pushed goes back.
  void Recycle(TBitmap32* Frame);
  // No more frames come (the task ended); the composer takes what is queued, then prEnded.
  void Finish();
  // Composer side: the next frame (owned by the caller until Release), waiting for it. Held, when
  // set, is the frame the caller shows now: it goes back to the pool in the same step as the next
  // frame comes (so that the hook's next picture may be that one, not a new one); it stays the
  // caller's when no frame comes (prEnded, prStopped).
  TPopResult Pop(TBitmap32*& Frame, TBitmap32* Held = nullptr);
  void Release(TBitmap32* Frame);
  void Stop();
  // Stopped, and every pooled picture freed: for a queue whose task has ended and whose frames nobody
  // holds any more (a retired source). A later Acquire makes new ones.
  void FreePool();
  bool Stopped() const;
  bool Finished() const;
  int32_t Queued() const;
  // How often a waiting thread woke up, whether or not it could go on.
  uint64_t Wakeups() const { return FWakeups; }
  // Pictures the pool has made and not freed (in use or idle).
  int32_t Pictures() const;
  // The decoded picture that stands for a pooled frame instead of its pixels (a pass-through frame)
  // when it holds one (buf[0] set); emptied when the frame goes back to the pool. Null for a picture
  // that is not the queue's.
  AVFrame* Decoded(const TBitmap32* Frame) const;

private:
  TBitmap32* TakeFree(int32_t W, int32_t H);
  void Unref(TBitmap32* Frame);
  // Frame, unused, back to the pool, or freed while the pool holds more than the depth needs.
  void GiveBack(TBitmap32* Frame);
  // Frees idle pictures while the pool holds more than the depth needs, those with pixels first.
  void TrimIdle();

  mutable std::mutex FLock;  // guards every field below but FWakeups
  std::condition_variable FNotFull;
  std::condition_variable FNotEmpty;
  std::deque<TBitmap32*> FQueue;
  std::vector<std::unique_ptr<TBitmap32>> FAll;
  std::vector<TBitmap32*> FFree;
  std::unordered_map<const TBitmap32*, TFFFramePtr> FDecoded;  // one per picture of FAll
  int32_t FDepth = 4;
  bool FFinished = false;
  bool FStopped = false;
  std::atomic<uint64_t> FWakeups{0};
};

// What a source's decode task is set up with: its input (a file, or a frame-input adapter's id)
// and input options, its output options, and whether its input hook draws censorship areas.
struct TRenderTaskPlan {
  QString Input;
  QString InputOptions;
  TOutputOptions Output;
  bool Censored = false;
  // A DVD title is decoded by the item's old-back-end encoder, from these records, into its old
  // frame-output adapter.
  bool OldBackEnd = false;
  TOldInputOptions OldInput;
  TOldOutputOptions OldOutput;
};

// ---- The source item ----

// One source of a render: a storyboard clip (video, photo, slide or title page), the black virtual
// source after a last transition, or the chroma-key tool's background video. It owns its decode
// encoders and frame-output adapters, its prepared pictures and effect chains, and its audio list.
// Its fields are shared between the user-interface thread (set-up) and the workers that decode and
// compose its frames; the hand-over flags are atomic, and the item takes no lock of its own.
class TVideo {
public:
  // An empty item: times -1, speed 1, transition (0, -1), tag -1, both stream indexes -1, placement
  // none (-1), an empty audio list in mode tmMixing, its own encoders and adapters.
  explicit TVideo(TfrmMain* AParentForm);
  // Stops both encoders and waits for them, then frees everything the item owns (never FCensors).
  ~TVideo();
  TVideo(const TVideo&) = delete;
  TVideo& operator=(const TVideo&) = delete;

  int32_t Tag() const { return FTag; }
  // The value goes to both encoders (so that an encoder's event finds its item) and to the item.
  void SetTag(int32_t Value);
  bool IsVirtual() const { return FVirtual; }
  void SetIsVirtual(bool Value) { FVirtual = Value; }
  TVideoEffectsManager* ManagerEffect() const { return FManagerEffect.get(); }
  TVlmQtEffects* ManagerQtEffect() const { return FEffectsQt.get(); }

  void FreeManagerEffect();
  // The mask of the source's mask transition for frames of FrameWidth x FrameHeight, read from the
  // program's "Transitions/Mask/" + (Transition.Index - 181) + ".jpg" (files 0 .. 59): the blue byte
  // of each pixel of the picture resampled to the padded width. No file (a transition that is no mask
  // transition, 241, a missing file) or no frame size: an empty mask, TransitionIndex -1. Runs on any
  // thread that owns the item for the moment.
  void LoadTransitionMask(int32_t FrameWidth, int32_t FrameHeight);
  void FreeTransitionMask();
  // Frees BmpOrigPhoto, BmpPhotoPanZoom, BitMap, ManagerStaticEffect and the title document (the
  // picture is prepared again when next read).
  void FreePictureObjects();
  void FreePhotoBitmaps() { FreePictureObjects(); }
  // The title page at Time (ms) of a clip of Duration (ms) into BmpOrigPhoto (cleared to transparent
  // first); the layers' state is valid from FPlxPrevTime to FPlxNextTime. Nothing without a title
  // document.
  void DrawTitleAtTime(int64_t Duration, int64_t Time);
  void RenderAnimatedPhoto(int64_t Duration, int64_t Time) { DrawTitleAtTime(Duration, Time); }
  // Prepares the picture of a photo, title page or virtual source (BmpOrigPhoto, BitMap,
  // BmpPhotoPanZoom, ManagerStaticEffect and FManagerEffect) for frames of the context's size. Runs on
  // the worker that composes the item's frames.
  void LoadOrigPhoto(const TRenderPhotoContext& Context);
  // The program's folder of transition masks ("Transitions/Mask/" beside the program).
  static QString TransitionMaskFolder();

  TfrmMain* ParentForm = nullptr;
  bool FVirtual = false;
  TRenderTransitionData FTransitionData;
  std::unique_ptr<TBitmap32> BmpOrigPhoto;
  std::unique_ptr<TBitmap32> BmpPhotoPanZoom;
  // The size of the pan-and-zoom picture: it stays known once the picture itself went to the render
  // thread's texture and was let go; (0, 0) without one.
  TPoint PhotoPanZoomSize;
  std::unique_ptr<TBitmap32> BitMap;
  std::unique_ptr<TVideoEffectsManager> ManagerStaticEffect;
  bool FAnimated = false;
  std::unique_ptr<TImagePlayerDocument> PLX;
  int64_t FPlxPrevTime = -1;
  int64_t FPlxNextTime = -1;
  std::atomic<bool> FPlxUpdateVisibleLayerLock{false};
  int32_t TypeItem = 0;  // 1 video, 2 photo, 3 slide, 4 title page, 0 none of these
  QString FileName;
  int64_t TimeStart = -1;  // microseconds of output time (source time / speed)
  int64_t TimeLength = -1;
  int64_t FileDuration = 0;
  int64_t OrigTimeStart = 0;  // microseconds of source time
  int64_t OrigTimeLength = 0;
  int64_t OrigFileDuration = 0;
  TRenderTransition Transition;
  TUpdateVideo UpdateVideo;
  QString EffectsData;
  QString EffectsQtData;
  std::unique_ptr<TFFEncoder> EncoderNew;
  std::unique_ptr<TEncoderOld> EncoderOld;
  std::unique_ptr<TFrameOutputAdapter> FOA;
  std::unique_ptr<TFOA_Old> FOA_Old;
  std::atomic<bool> GetFrame{false};
  std::atomic<bool> FrameFind{false};
  std::atomic<bool> LoadFrame{false};
  TRenderAudioList Audio;
  QString Effects;
  bool isVideo = true;
  std::atomic<int64_t> lcPTS{0};
  TPoint PARInfo;
  TFloatPoint DARInfo;
  QString CutFileName;
  bool isDVD = false;
  int32_t ActiveAudioStreamIndex = -1;
  int32_t DefaultAudioStreamIndex = -1;
  // How the source's decode task is set up (made with the video stage, set up ahead of its use).
  TRenderTaskPlan Plan;
  // The file's facts came from the job's probe answers (so the video stage opens it for nothing
  // else): its first picture stream's size, (0, 0) without one.
  bool Probed = false;
  TPoint ProbedSize;
  float FSpeedVideo = 1.0f;
  int32_t FVideoStabFilter = 0;
  int32_t AngleRotate = 0;
  bool VFlip = false;
  bool HFlip = false;
  TMetaInfo MetaInfo;
  TPositionInfo PositionInfo{-1};
  TCropInfo CropInfo;
  TPanZoomInfo PanZoomInfo;
  int32_t CorrectWidth = 0;
  int32_t CorrectHeight = 0;
  int64_t VideoStartTime = 0;
  int64_t AudioStartTime = 0;
  TColor FBackgroundColor = 0;
  bool FUseBackgroundColor = false;
  bool FUseBackgroundBlur = false;
  double FBlurRadius = 0;
  double FBlurScale = 0;
  bool FBlurFlip = false;
  uint8_t FBlurTransparent = 0;
  // The blurred margins the item asks for, as DrawBlurBackground takes them.
  TBlurInfo BlurBackground() const {
    TBlurInfo B;
    B.UseBackgroundBlur = true;
    B.BlurRadius = FBlurRadius;
    B.BlurScale = FBlurScale;
    B.BlurFlip = FBlurFlip;
    B.BlurTransparent = FBlurTransparent;
    return B;
  }
  TCensors* FCensors = nullptr;  // the project's, shared; never freed here
  // The storyboard clip the item was made from, when it has one.
  std::optional<TRenderClip> Clip;

  // ---- The decode task's hand-over to the composer ----
  TRenderFrameQueue Frames;
  std::mutex TaskLock;  // guards starting and stopping the decode task and TaskState
  int32_t TaskState = 0;  // 0 not started, 1 started, 2 stopped
  // Composer only: the frame shown last (repeated once the task ended), null before the first.
  TBitmap32* Held = nullptr;
  // Hook only: the work picture of the pan and zoom and the colour correction; when the hook last
  // returned (steady clock, ns; 0 before the first frame).
  TBitmap32 HookScaled;
  int64_t HookLeftNs = 0;
  // Set up with the decode task: its frames come in the main encoder's pixel format at the composed
  // size and nothing draws on them, so that they reach the encoder as decoded (pass-through) while
  // their time (µs of the item) lies in [PassFrom, PassUntil), outside the transition windows.
  bool PassThrough = false;
  int64_t PassFrom = 0;
  int64_t PassUntil = 0;
  // Photo reader only: the frame the per-frame effects draw on.
  TBitmap32 PhotoWork;
  // The photo reader's frame index of its first frame (the pan-and-zoom texture loads there).
  bool PhotoTextureLoaded = false;
  // The photo reader prepared the item's picture (LoadOrigPhoto) for this job: pictures it no longer
  // reads may have gone since.
  bool PicturePrepared = false;

private:
  std::atomic<int32_t> FTag{-1};
  std::unique_ptr<TVideoEffectsManager> FManagerEffect;
  std::unique_ptr<TVlmQtEffects> FEffectsQt;
};

// ---- Neighbours of the form ----

// The pan-and-zoom renderer of one parity: a thread that owns its own TRenderOpenGL (OpenGL through
// EGL, or the renderer's CPU mode) and draws a rectangle of a picture at a given size for whoever asks.
// Requests and answers pass through a mutex and a condition variable; one request at a time.
class TThreadOpenGLRender {
public:
  TThreadOpenGLRender();
  // Stops the thread and waits for it; the renderer is freed on the thread.
  ~TThreadOpenGLRender();
  TThreadOpenGLRender(const TThreadOpenGLRender&) = delete;
  TThreadOpenGLRender& operator=(const TThreadOpenGLRender&) = delete;

  // Ends every wait at once (the current and later requests answer False).
  void RequestStop();
  // Draws Rect (fractions of Picture) over an OW x OH output into Out. LoadTexture uploads Picture
  // first (else the texture of the last upload is drawn). False when stopped, when there is no
  // texture or an empty picture, or when the renderer raised (Error then says why). Reach, with an
  // upload, is what the texture will be drawn for until the next one (see TTextureReach); without it
  // the texture serves any rectangle.
  bool Render(const TBitmap32* Picture, bool LoadTexture, const TFloatRect& Rect, int32_t OW, int32_t OH,
              TFilterMode Filter, TBitmap32& Out, QString& Error, const TTextureReach* Reach = nullptr);
  // True once the thread's renderer works through OpenGL (False in CPU mode or before the first
  // request).
  bool UsesOpenGL() const { return FUsesGL; }
  // Lets the texture of the last upload go (a photo's is tens of megabytes); the next Render must
  // upload. Waits until it is gone (at once when stopped).
  void DropTexture();

  // The minification filter of a filter mode, and whether it uses the texture's level chain.
  static uint32_t MinFilterOf(TFilterMode Mode);
  static TMipmapMode MipmapOf(TFilterMode Mode);

private:
  void Execute();

  std::mutex FCallLock;  // one client at a time
  std::mutex FLock;      // guards the request fields below
  std::condition_variable FWake;
  bool FStop = false;
  bool mPaint = false;
  bool mDrop = false;  // a DropTexture request
  bool FBusy = false;  // the thread works on the request
  bool mLoadTexture = false;
  const TBitmap32* FPicture = nullptr;
  TBitmap32* FOut = nullptr;
  TFloatRect mCurRectPanZoom;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  TFilterMode mFilterMode = fmOff;
  std::optional<TTextureReach> mReach;
  bool FResult = false;
  QString FError;
  std::atomic<bool> FUsesGL{false};
  std::thread FThread;
};

// What is drawn over composed frames (the project's overlay and video layers; a test's own).
class IRenderFrameOverlay {
public:
  virtual ~IRenderFrameOverlay() = default;
  // Draws the overlay of time Ms over Frame; False when nothing was drawn.
  virtual bool DrawOverlay(int64_t Ms, TBitmap32& Frame) = 0;
  // Whether the overlay of time Ms draws anything; a frame it leaves alone may reach the encoder as
  // decoded. Asked on the composer's thread just before DrawOverlay of the same time.
  virtual bool DrawsAt(int64_t /*Ms*/) { return true; }
  // Whether it leaves some frames alone, so that a source may still decode for them in the encoder's
  // format (its frames are converted for the frames it draws on).
  virtual bool LeavesFramesAlone() const { return false; }
};

// The render's record of one layer of its document that has a layer track: what the overlay pass
// reads of the track, copied on the user-interface thread when the document is loaded.
struct TLayerRec {
  int64_t FID = -1;             // the track's id
  TPlxLayer* Layer = nullptr;   // the layer of the render's document
  TPlxRec Rec;                  // the track's entry of the layer (its PlxLayer is Layer)
  int64_t CutBegin = 0;         // the track's span (ms)
  int64_t CutEnd = 0;
  int64_t TotalDuration = 0;    // the track's TotalTitleDuration
  int32_t Lane = 0;             // 0 overlay layers, 1 video layers
  // A video layer's decoder (null for other layers), touched only by the overlay's thread.
  std::shared_ptr<TDecoderVideoLayerContext> Video;
};
using TArrDynLayer = std::vector<TLayerRec>;

// The project audio converter as the form drives it (built with the project audio render).
class IRenderAudioConverter {
public:
  virtual ~IRenderAudioConverter() = default;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Returns once its workers have ended.
  virtual void Stop() = 0;
  virtual bool Working() const = 0;
  virtual bool Paused() const = 0;
  // 0 .. 100.
  virtual double EncodeProgress() const = 0;
  // The mixed audio.
  virtual QString OutputFile() const = 0;
  // The sound that was mixed as the video stage read it was read to its end (False without one).
  virtual bool StreamComplete() const { return false; }
};

// What the cutting tool's preview needs of the tool.
class IRenderCuttingPreview {
public:
  virtual ~IRenderCuttingPreview() = default;
  // The tool's picture at PTS (microseconds); False when it has none.
  virtual bool GetVideoBitmap(int64_t PTS, TBitmap32& Picture) = 0;
  // The display aspect ratio of the tool's clip (X:Y).
  virtual TFloatPoint DARInfo() = 0;
  // The clip's turn plus its file's own turn, in degrees.
  virtual int32_t AngleRotate() = 0;
};

// A hidden progress bar of the form.
struct TRenderProgressBar {
  int64_t Position = 0;
  int64_t Max = 0;
};

// What render threads read of the project, the main window and the options: taken on the
// user-interface thread when the job begins and unchanged until it ends.
struct TRenderJobSnapshot {
  TRenderMode Mode = TRenderMode::rmProject;
  QString ProgramTemp;
  TPoint Ratio;
  int64_t ProjectDuration = 0;  // ms
  bool MixMusic = false;        // IsProjectMixMusic
  // The open tool mixes its music with the clip's own sound, at this volume (0 .. 128); False and
  // 128 without a tool.
  bool ToolMixMusic = false;
  int32_t ToolMixVolume = 128;
  std::vector<TAudioFile> AudioFiles;  // the project's audio list
  int32_t VideoWidth = 0;
  int32_t VideoHeigth = 0;
  bool LayersOn = true;
  bool VideoLayersOn = true;
  TProgramOptions Options;
  int32_t ClipCount = 0;
};

enum class TRenderVerdict : uint8_t {
  rvNone,     // no job yet
  rvRunning,  // begun, not ended
  rvSuccess,  // ended with every check passed
  rvFailed,   // ended by FailJob: message, MSG_Convert_Exception, clean-up, one EndConvert
  rvAborted,  // stopped by the user (ButtonStopClick)
};

// ---- The render form ----

class TfrmMain : public QObject {
  Q_OBJECT

public:
  // Project and Host may be null (tools, tests): their parts of the snapshot keep the defaults.
  explicit TfrmMain(TProjectSplicer* AProject = nullptr, IProjectHost* AHost = nullptr, QObject* Parent = nullptr);
  // Stops every encoder, adapter read and render thread and waits for them, then frees them.
  ~TfrmMain() override;

  // ---- The job ----
  // Every job starts here; the form's events do nothing before. Starts a new job: whatever still runs of the last one is stopped and joined, every per-job field
  // is reset, the generation rises, a fresh work folder "Splicer-Files" is made in the process's
  // temporary folder, the mode is fixed and the snapshot taken. False (logged) when no work folder
  // can be made; nothing may start then.
  bool BeginJob();
  // Ends the job as failed, once: MSG_Convert_Exception := Error, every worker stopped and joined,
  // the work folder and the registered files deleted, Message with MessageFlags' icon (or, when
  // empty, the creation-error text with Error, or the hardware-encoding text when a graphics option
  // is on) shown, then the
  // dialog's EndConvert. Any thread; off the user-interface thread the failure is recorded at once
  // and finished there. A job that already ended ignores it.
  void FailJob(const QString& Error, const QString& Message = QString(), uint32_t MessageFlags = MB_ICONERROR);
  // Ends the job before anything of it ran, without a message: nothing is written, the dialog's
  // EndConvert closes it (a job the user declined).
  void CancelJob();
  // The user's abort: stops every worker and waits for it, deletes the work folder and the registered
  // files. No EndConvert follows (the dialog asked for it).
  void ButtonStopClick();
  // Stops every encoder, adapter read and render thread and waits for them; a running job counts as
  // aborted. A class that overrides the frame composer or the wave reader calls it in its own
  // destructor, before its overrides go.
  void Shutdown();
  TRenderVerdict Verdict() const { return FVerdict; }
  uint64_t Generation() const { return FGeneration; }
  const TRenderJobSnapshot& Job() const { return FJob; }
  TRenderMode Mode() const { return FJob.Mode; }
  bool Visible() const { return false; }
  // What a source's picture preparation needs of this job.
  TRenderPhotoContext PhotoContext() const;
  // A frame-input adapter for this form's tasks: read on the encoder's worker, not the UI thread.
  static std::unique_ptr<TFrameInputAdapter> NewFrameInputAdapter();

  // ---- Stage bodies (the chroma-key tool's video stage is not built yet: it fails the job) ----
  virtual void StartAudioCreateNew();
  virtual void StartVideoCreate();
  virtual void StartVideoCreateChromakey();
  // The cutting tool's job (RenderJobCutting.cpp): one task of FFEncoderCutting per source, the
  // source's streams copied when the tool saves in the source format (IsCuttingSourceFormat when
  // the job began), else encoded with ConvertOO; the outputs are the sources' CutFileName. Before any
  // task starts, an output that is the source itself fails the job, and an output that exists is
  // asked about once (No: the job ends with nothing written). A refused output or a task that fails
  // fails the job; the fragments written by then are deleted.
  void StartCuttingVideo();
  virtual void JoinAudioFile();
  virtual void StartAddPrjAudioCreate();
  virtual void StartAudioCreate();
  virtual void StartAudioCreateOriginal();
  virtual void StartAudioVCCreate();
  virtual void StartMainMixAudio();

  // ---- The sound of the tools' renders, and of the replace-audio mode ----
  // The music cut of the postcard wizard's job (CreateAudioVC) and of the chroma-key tool's
  // (StartChromakey): every music entry of every source's audio list is cut to its piece into a FLAC
  // file of the work folder, after which the join timer's step prepares each source's sound
  // (StartAudioVCCreate). A job whose sources bring no music and replace no sound is rendered source
  // by source (StartAudioCreate) instead. With CheckBoxRandomEffects, CreateAudioVC first gives every
  // source a random transition.
  void CreateAudioVC();
  void StartChromakey();
  // The replace-audio preparation of a project render: the same cut, after which the join timer's
  // step prepares each source's own sound at its own speed (StartAudioCreateOriginal); without a
  // source that replaces its sound and without a project audio list, StartAudioCreate.
  void StartReplaceAudioCreate();
  // Fills the sources from ListBox1 (one file a line): each file's whole length, a transition of
  // 2 s and its own sound; ButtonAudioItemsEnabled once there are two.
  void InitVideoList();
  // The frame composer: the read event of FIA, on the reader of the main task's input (frames are
  // read ahead of the task's encoder). 0 with the frame in Canvas, FFReadAgain, FFReadEnd.
  virtual int32_t FIAReadFrameCanvas(TObject* Sender, TBitmap32& Canvas, TInputFrameInfo& Info);
  // The read event of a photo or title source's frame input (FIAs), on that source's decode worker:
  // the item's picture for time Info.TimeStamp within the item, panned and zoomed, with its effects.
  // 0, or FFReadEnd once the job stops.
  virtual int32_t FIAReadFramePhotoCanvas(TObject* Sender, TBitmap32& Canvas, TInputFrameInfo& Info);
  // The output hook of every decode task, on its worker: waits for room in the source's queue, then
  // composes the decoded picture into a frame of the composed size and queues it.
  void VideoListVideoHook(TObject* Sender, THookInfo* Info);
  // The input hook of sources with active censorship: the areas drawn into the decoded picture.
  void VideoListVideoInputHook(TObject* Sender, THookInfo* Info);
  // Composes Source (bw x bh, as decoded) of source I at PTS (µs of the item) into Frame (the
  // composed size). Throws what its drawing throws.
  virtual void ComposeSourceFrame(int32_t I, TVideo& V, const TBitmap32& Source, int64_t PTS, TBitmap32& Frame);
  // Starts source I's decode task unless it ran already (any thread), once its task is set up
  // (waiting for that); False when it cannot start.
  bool StartSourceTask(int32_t I);
  // The preparer's wait before it opens and starts Source ahead: true once the encoder took its
  // first frame (or the composer waits for Source), false when the job fails or stops, or the
  // preparer stops, first.
  bool WaitFirstFrameTaken(int32_t Source);
  // How many sources (the first ones, in order) have their decode tasks set up. Any thread.
  int32_t PreparedSources();
  // The source whose first-frame wait (WaitFirstFrameTaken) the preparer stands in now, -1 when it
  // stands in none. Any thread.
  int32_t PreparerWaitsAt();
  // Sets source I's decode task up from its plan: its input opened and checked, its output and
  // hooks set. False (the job failed) when it cannot be. Any thread; one source at a time.
  bool PrepareSourceTask(int32_t I);
  // The same for a source whose plan goes to its old-back-end encoder (a DVD title).
  bool PrepareOldSourceTask(int32_t I);
  // The end of a source's decode task: a task that raised fails the job (unless it belongs to an
  // earlier job or the job stops), the encoder's end closes the source's frame queue.
  TTerminateEvent SourceTaskEnd(TVideo* Source);
  // Sources 0 .. I are set up: whoever waits for one hears of it.
  void MarkPrepared(int32_t I);
  // The video stage sets up the first source's task and starts it before anything else, and the
  // others' on a worker of its own, in order, each as soon as the composer comes within
  // kSourcesAhead sources of it; the worker starts the task of the source after the composer's
  // current one as soon as it is set up, so that its decoder is open and primed when it is needed.
  static constexpr int32_t kSourcesAhead = 2;
  // Asks for the first Count sources' tasks to be set up. Any thread.
  void PrepareAhead(int32_t Count);
  // Waits until source I's task is set up; False when it never will be (the job ends).
  bool WaitPrepared(int32_t I);
  // Stops source I's decode task and waits for it; its queued frames go back to its pool.
  void StopSourceTask(int32_t I);
  // The composer's next frame of source I (popped, or the last one held once its task ended, or black
  // when it gave none); null once the job stops. Narrow: the source's queue holds a single frame
  // (in and near a transition window, where each frame of both sources is a picture drawn on), else
  // its queue gets the full depth.
  TBitmap32* ComposerSourceFrame(int32_t I, bool Narrow = false);
  // A popped frame of source I as pixels: a pass-through frame is converted into its picture.
  void ComposerPicture(int32_t I, TBitmap32& Frame);
  // Whether the decode task of V can hand its frames on as decoded (see TVideo::PassThrough).
  bool SourcePassesThrough(int32_t I, const TVideo& V, const QString& DecodeSize) const;
  // The composer is done with source I: its task stopped, its pictures and mask freed, its tag -1.
  void RetireSource(int32_t I);
  // The job's wave input, on the encoder's worker: source by source (WIAReadWaveData) or, once
  // StartMainMixAudio set it up, the main mix (WIAMainMixReadWaveData). Bytes, FFReadAgain, or
  // FFReadEnd; three FFReadAgain answers in a row for one time stamp end the input and fail the job.
  virtual int32_t WIAReadWaveData(TObject* Sender, uint8_t* Buffer, TInputWaveInfo& Info);
  virtual int32_t WIAMainMixReadWaveData(TObject* Sender, uint8_t* Buffer, TInputWaveInfo& Info);
  void WIAReadClose(TObject* Sender);
  // Per source: a decoder of its prepared sound at the output's channels and rate, a tempo processor
  // when its speed is not 1, volume 128, to be read; while the job's tool mixes its music with the
  // clips' sound, a decoder of the source's own file as well, positioned at its TimeStart. The join
  // builds them on its encoder's worker as its first read, before any sound is read.
  void InitAudioList();
  // Positions a decoder of a file's sound at T (µs; above 0): the next read starts with the sample at
  // T, or with the first one when the sound starts later. An abort (StopConvert) ends it.
  void PositionSoundDecoder(TFFDecoder& Decoder, int64_t T);
  // The length of the joined track (µs): each source's TimeLength less 10 ms, less the transition
  // of every source but the last.
  int64_t JoinedLength() const;

  // Starts the preparation encoders FConverter and FConverterOld with their tasks; one without tasks
  // counts as finished at once, and with none at all the next stage follows at once. The end of both
  // starts the next stage (FAddAudio: the join; the project's mix: its audio; else, with
  // CheckBoxAudio, the video), or, ThenJoin, the next audio step after a join (TimerJoinTimer).
  void StartPreparation(bool ThenJoin = false);

  // ---- Progress events ----
  void FFEncoderProgress(TObject* Sender, TProgressInfo* Info);
  void EncoderAudioJoinProgress(TObject* Sender, TProgressInfo* Info);
  void EncoderAddPrjAudioJoinProgress(TObject* Sender, TProgressInfo* Info);
  void EncoderAudioMixProgress(TObject* Sender, TProgressInfo* Info);
  void FFEncoderMainProgress(TObject* Sender, TProgressInfo* Info);
  void FFEncoderMergeProgress(TObject* Sender, TProgressInfo* Info);
  void FFEncoderCuttingProgress(TObject* Sender, TProgressInfo* Info);

  // ---- Terminate events ----
  void FFEncoderTerminate(TObject* Sender, const TTerminateInfo& Info);
  void FFEncoderTerminateOld(TObject* Sender, const TTerminateInfo& Info);
  void JoinTerminate(TObject* Sender, const TTerminateInfo& Info);
  void StartAddPrjAudioTerminate(TObject* Sender, const TTerminateInfo& Info);
  void MainMusicStartVideo(TObject* Sender, const TTerminateInfo& Info);
  void EncodersVideoTerminate(TObject* Sender, const TTerminateInfo& Info);
  void FFEncoderMainTerminate(TObject* Sender, const TTerminateInfo& Info);
  void FFEncoderMergeTerminate(TObject* Sender, const TTerminateInfo& Info);
  void FFEncoderCuttingTerminate(TObject* Sender, const TTerminateInfo& Info);
  // The end of the project audio converter.
  void AudioConverterFinishConvert();

  // ---- Timer handlers and hand-overs ----
  void TimerUpdateProgressTimer();
  void TimerAudioProgressTimer();
  void TimerCloseTimer();
  void TimerFreeTimer();
  void TimerJoinTimer();
  void TimerStartMainMixAudioTimer();
  void TimerPreviewUpdateTimer();
  // Shows Picture in the dialog's preview at most once a second (always when TimePreview is 0). A
  // preview that fails is logged once and stays off for the rest of the job; the encode goes on.
  void PreviewRefresh(const TBitmap32& Picture);
  // From a worker: a copy of Frame goes to PreviewRefresh when a refresh is due.
  void PostPreviewFrame(const TBitmap32& Frame);
  // The same of a pass-through frame when a preview is due (composer only): a reference to it goes to
  // the user-interface thread, which converts it there.
  void PostPreviewFrame(const AVFrame& Frame);
  void PostPreviewCopy(std::shared_ptr<TBitmap32> Copy);

  // ---- Binding the form's handlers to events: each call made after the job that bound it ended
  // (or after a failure) does nothing, and an exception it raises fails the job ----
  TTerminateEvent TerminateHandler(void (TfrmMain::*Method)(TObject*, const TTerminateInfo&));
  TEncProgressEvent ProgressHandler(void (TfrmMain::*Method)(TObject*, TProgressInfo*));
  // Runs Method later on the user-interface thread unless the job changed by then, or, with
  // CheckStop, StopConvert is set.
  void PostHandOver(void (TfrmMain::*Method)(), bool CheckStop);

  // ---- Small routines ----
  void AddTempFile(const QString& FileName);
  // Deletes every registered file that exists and empties the list.
  void DeleteFiles();
  // Deletes the work folder named by EditPath with everything in it.
  void DeleteTempDir();
  // Keeps FBuffer at least Size bytes (the contents are not kept when it grows).
  void EnsureBuffer(int32_t Size);
  void EnsureWaveBuffer(int32_t Size) { EnsureBuffer(Size); }
  // Closes and frees every decoder of FFDecoders and FFDecodersSrc and every tempo processor.
  void FreeAudioDecoders();
  void FreeDecoders() { FreeAudioDecoders(); }
  void FreeAudioMixDecoders() { FreeAudioDecoders(); }
  // Every source's encoders stopped and joined, their events cleared, tags -1.
  void FreeEncoders();
  // The same for the sources 0 .. NumberActiv (and the chroma-key background), their hooks kept.
  void FreeEncodersToActiv();
  // Duration in microseconds of the audio stream (the first one for a negative index), else of the
  // file; 0 when it cannot be read.
  int64_t GetDurration(const QString& FileName, int32_t ActiveAudioStreamIndex);
  // The diagnostic log of the form: kept only while the form is visible, so never.
  void AddToLog(const QString& Text);
  // Round(x / 10000) of a duration in microseconds: the progress counters' hundredths of a second.
  static int64_t Hundredths(int64_t Microseconds);
  // A duration in microseconds as "hh:mm:ss.mmm", "N/A" when negative.
  static QString ProgressTimeText(int64_t Microseconds);
  // The number of output frames the main run must take: ceil(FinishConvert / frame duration).
  int64_t ExpectedFrameCount() const;

  // ---- Connections ----
  TProjectSplicer* Project = nullptr;
  IProjectHost* Host = nullptr;
  IRenderDialog* Dialog = nullptr;
  IRenderCuttingPreview* CuttingPreview = nullptr;
  // Shows a message of the form (ShowMessageBox unless replaced).
  std::function<void(const QString& Text, uint32_t Flags)> ShowMessage;
  // Asks a question of the form and answers the button (ShowMessageBox unless replaced).
  std::function<int32_t(const QString& Text, uint32_t Flags)> AskMessage;
  // The cutting tool's source (what the aspect text of its fragments is made of).
  TCuttingSource CuttingSource;
  // Milliseconds of a steady clock, never 0 (replaceable in tests).
  std::function<uint32_t()> TickCount;

  // ---- Encoders and adapters ----
  std::unique_ptr<TFFEncoder> FFEncoderMain;  // the video stage: FIA, the audio, the user's file
  std::unique_ptr<TFFEncoder> FFEncoder;      // audio joins and mixes
  std::unique_ptr<TFFEncoder> FConverter;     // preparation
  std::unique_ptr<TEncoderOld> FConverterOld;
  std::unique_ptr<TFFEncoder> FFEncoderCutting;
  std::unique_ptr<TFFEncoder> FFEncoderChromakey;
  std::unique_ptr<TFFEncoder> FFEncoderMerge;
  std::unique_ptr<TFrameInputAdapter> FIA;
  std::vector<std::unique_ptr<TFrameInputAdapter>> FIAs;  // the photo and title sources' inputs
  std::unique_ptr<TWaveInputAdapter> WIA;
  std::unique_ptr<TFFDecoder> FFDecoder1;  // probing
  // Probing the sources the older back-end reads (DVD titles); null while it has no decoder.
  std::unique_ptr<TDecoderCustom> FFDecoder1Old;
  std::unique_ptr<IRenderAudioConverter> FAudioConverter;
  std::unique_ptr<TThreadOpenGLRender> FThreadOpenGLRender1;
  std::unique_ptr<TThreadOpenGLRender> FThreadOpenGLRender2;
  // The render's layer view of the overlay layers (headless).
  TPlxView* PlxConv = nullptr;

  // ---- The video stage ----
  // Frames a source's decode task may queue ahead of the composer (at least 1). Two keep the
  // composer fed (a decoder outruns the encoder). In and near a transition window, where every frame
  // of both sources is a whole picture drawn on, each queues one: with the one in its hook or queued
  // and the one the composer shows, four 1080p pictures in all. A source that decodes ahead of its
  // window queues one frame until the composer first takes from it.
  int32_t FrameQueueDepth = 2;
  // Per source, the layer-canvas size of a placed source (zero when it has none).
  std::vector<TPoint> FPLXSize;
  // The composer's last blended time stamp (µs), 0 after a switch.
  int64_t FOldTimeStamp = 0;
  // The overlay drawn over composed frames; none draws nothing. The video stage sets it to the
  // project's layers when the project has any (a job given another keeps that one).
  IRenderFrameOverlay* FrameOverlay = nullptr;
  // ---- The project's overlay layers (loaded on the user-interface thread at the video stage's
  // start, then touched only by the composer) ----
  TArrDynLayer ArrDynLayer;
  // The validity window of the layers' state (ms) and whether anything of it shows.
  int64_t FPlxPrevTime = -1;
  int64_t FPlxNextTime = -1;
  bool FPlxVis = false;
  // The overlay of the project's layers, FrameOverlay while this job uses it.
  std::unique_ptr<IRenderFrameOverlay> FLayersOverlay;
  // Sets FrameOverlay to the project's layers when the job has none of its own and the project has
  // layers (user-interface thread, at the video stage's start, once the frame size is known).
  void PrepareLayersOverlay();
  // Takes what render threads read of the project, the main window and the options (as a job begins).
  void TakeSnapshot();
  // Loads the project's layer template into PlxConv at the frame size and builds ArrDynLayer; False
  // (no overlay, logged) when the project has no layer tracks or the template does not load.
  bool LoadPlxTemplateFromString();
  // Sets every layer of View to its state at APosition (ms): shown, faded and animated as the
  // preview shows it; the window in which the state holds and whether anything shows.
  void PlxUpdateVisibleLayer(TPlxView* View, int64_t APosition, int64_t& APrevTime, int64_t& ANextTime,
                             bool& AVisible);
  // The video layers' decoders and their read-ahead (null without video layers).
  std::unique_ptr<TDecoderVideoLayers> FVideoLayers;
  // Gives every video layer shown at Ms its decoded picture of that time (the overlay's thread).
  void UpdateVideoLayerFrames(int64_t Ms);
  // The picture-loading event of the render's document: a layer's track censors its picture.
  void LoadPlxImageFileCensored(TPlxImage* Image);
  // The composer's frame of a source that ended before it gave one.
  TBitmap32 FComposerBlack;
  // Composer only: during a read of FIA, where a pass-through frame goes instead of the canvas (null:
  // every frame is drawn into the canvas); the converter of pass-through frames that are drawn on.
  AVFrame* FComposerOut = nullptr;
  TFFFrameConverter FComposerConverter;
  // User-interface thread only: the converter of the decoded pictures the preview is sent.
  TFFFrameConverter FPreviewConverter;
  // Composer only: the buffers a drawn frame of one source goes to the encoder in (one copy, where the
  // canvas takes two), and their size.
  std::shared_ptr<AVBufferPool> FComposerPool;
  size_t FComposerPoolSize = 0;
  bool ComposerHandOn(const TBitmap32& Frame);
  // Composer only: the overlay draws on the frame being composed.
  bool FOverlayDraws = false;
  // The main encoder's pixel format when its options name one (pass-through needs it), else none.
  int32_t FMainPixelFormat = -1;
  // The frames the composer handed on as decoded.
  std::atomic<int64_t> FPassedFrames{0};
  // Where the video stage's time went; composer only: when the last read of FIA returned (0: none).
  TRenderStageFigures FStageFigures;
  int64_t FComposerLeftNs = 0;
  TRenderTimeline FTimeline;

  // ---- Sources and options of the job ----
  std::vector<std::unique_ptr<TVideo>> VideoList;
  std::unique_ptr<TVideo> PhoneVideo;
  QStringList Images;    // per source, an optional layer-page picture
  QStringList ListBox1;  // the sources' names
  TOldOutputOptions ConvertOO;
  QString EditFPS;
  QString EditFrameSize = QStringLiteral("320x240");
  QString EditPath;  // the work folder, with a trailing "/"
  QString EndFileName;
  bool CheckBoxAudio = true;  // go on to the video stage after the preparation (off: the job ends with it)
  // A project's sound is mixed while the video stage reads it, and the video stage starts at once
  // (else the sound is mixed into a file first and the video stage starts when it is written). The
  // file holds the same samples either way.
  bool SoundBesidePicture = true;
  bool CheckBoxDeinterlace = false;
  QString TempChromaPhoneFile;
  int32_t TimerJoinTag = 0;
  // The diagnostic switch that gives a postcard job's sources random transitions; off.
  bool CheckBoxRandomEffects = false;
  bool ButtonAudioItemsEnabled = false;
  // The silence the preparations fill each source's sound with: "Data/Media/Silent.flac" beside the
  // program.
  QString SilenceFile;

  // ---- State of the job ----
  int32_t TaskCountPrepared = 0;
  int32_t TaskCountPreparedOld = 0;
  bool FConverterFinished = false;
  bool FConverterFinishedOld = false;
  // The preparation's end starts the audio join.
  bool FAddAudio = false;
  // No further stage starts; the composer ends (an abort, a failure, or the last source ended).
  std::atomic<bool> StopConvert{false};
  int32_t FFrameWidth = 0;
  int32_t FFrameHeight = 0;
  double FFrameDuration = 0;  // ms
  std::atomic<int32_t> NumberActiv{0};
  int64_t FinishConvert = 0;  // µs
  TFadePositions FFadePositions;
  int64_t FFadeCount = 0;
  int64_t ConvertDurration = 0;
  std::atomic<int64_t> ProgressVideo{0};  // hundredths of a second
  std::atomic<int64_t> ProgressAudio{0};
  TRenderProgressBar ProgressBarAudio;
  TRenderProgressBar ProgressBarVideo;
  bool FMerge = false;
  bool FMerging = false;
  std::atomic<int64_t> PreviewPTS{0};
  QString MSG_Convert_Exception;
  QStringList ArrFiles;
  int64_t FVideoOverlayTimeLength = 0;
  std::atomic<uint32_t> TimePreview{0};
  QString StatusAudioText;  // the audio status line
  // What the verdict checks: the file the audio stage made for the video (empty: none), the file the
  // video stage gave the main task as its audio input, and the frames the main task took.
  QString FAudioStageFile;
  QString FMainAudioInput;
  // The input options of FAudioStageFile when it names a wave input that the audio stage feeds as
  // the video stage reads it; empty for a file.
  QString FAudioStageOptions;
  std::atomic<int64_t> FMainFrames{0};

  // ---- The audio join ----
  std::vector<std::unique_ptr<TFFDecoder>> FFDecoders;
  std::vector<std::unique_ptr<TFFDecoder>> FFDecodersSrc;
  std::vector<std::unique_ptr<soundtouch::SoundTouch>> ArrSoundTouch;
  std::unique_ptr<uint8_t[]> FBuffer;
  int32_t FBufSize = 0;
  // Per decoder of FFDecoders: the mixing volume 0..128, the bytes its current block holds, whether
  // it ended and whether it is still read; per source its length (µs).
  std::vector<int32_t> FVolumes;
  std::vector<int32_t> FReadSizes;
  std::vector<bool> FReachEOFs;
  std::vector<bool> FNeedToReads;
  std::vector<int64_t> FReadSizeDecoder;
  int64_t FCount = 0;  // lengths of the sources passed so far, µs
  int32_t Numb = 0;    // the current source
  // The wave input feeds the main mix (else source by source).
  std::atomic<bool> FWaveMainMix{false};
  // A file of the job's work folder.
  QString MainMixFile(const QString& Name) const;
  // The files the joins wrote (empty until written): the job's joined track "Out" (the sources'
  // join, the project list's join or the main mix), the project list's join "Out_A" and the
  // sources' join "Out_O" that the main mix mixes.
  QString FOutFile;
  QString FOutAFile;
  QString FOutOFile;
  // The join's decoder lists are still to be built (on its worker, before its first read).
  std::atomic<bool> FJoinListPending{false};

  // ---- Timers ----
  QTimer TimerUpdateProgress;  // 1000 ms, repeats, running from the start
  QTimer TimerAudioProgress;   // 500 ms, repeats
  QTimer TimerPreviewUpdate;   // 500 ms, once

private:
  void BindFormEvents();
  // The failure's text when the video stage's output falls short, else empty.
  QString MainRunShortfall() const;
  // Stops every encoder, the audio converter and the render threads, each waiting for its workers.
  void StopWorkers();
  // The worker that sets the sources' tasks up ahead: started with the main task, stopped and
  // joined (no task set up after) by StopPreparer; ResetPreparer stops it and forgets its count.
  void StartPreparer();
  void StopPreparer();
  void ResetPreparer();
  // Wakes the preparer's waits to look at the job's state again (its first frame, a failure).
  void WakePreparer();
  std::thread FPreparer;
  std::mutex FPrepareLock;  // guards the six fields below
  std::condition_variable FPrepareWake;
  int32_t FPrepared = 0;       // sources 0 .. FPrepared - 1 have their tasks
  int32_t FPrepareWanted = 0;  // the composer wants this many
  int32_t FPrepareNeeded = 0;  // the composer waits for this many now
  bool FPrepareStop = false;
  bool FPrepareFailed = false;
  int32_t FPrepareWaitsAt = -1;  // WaitFirstFrameTaken's source while the preparer waits there
  // The abort's clean-up after StopWorkers.
  void CleanUpAfterStop();
  void FinishFailure(uint64_t ForGeneration);
  // The job's timeline becomes the process's last (LastRenderTimes).
  void PublishTimeline();
  // The end of a preparation task or of a preparation encoder's whole run.
  void PreparationTerminate(bool Old, const TTerminateInfo& Info);
  // The next stage after the whole preparation ended.
  void PreparationEnded(bool FromConverter);
  // True (and the job failed) when a task of a stage ended without finishing.
  bool StageTaskFailed(const TTerminateInfo& Info, const QString& Stage);
  QString FailureMessage(const QString& Error) const;
  void SetGauge(void (IRenderDialog::*Setter)(int32_t), int32_t Value);
  void StageNotAvailable(const QString& Name);
  // ---- The sound preparations (RenderJobToolAudio.cpp, RenderJobJoin.cpp) ----
  enum class TSoundPreparation : uint8_t { spSources, spTool, spOriginal };
  // StartAudioCreate, StartAudioVCCreate and StartAudioCreateOriginal: one task per source that
  // writes its sound (its own, its cut music, or silence) into a file of the work folder.
  void PrepareSourcesSound(TSoundPreparation Kind);
  // The times of source V from a probe of its file (see the routines' comments).
  void ProbeSourceTimes(TSoundPreparation Kind, TVideo& V);
  // Cuts the music of every source's audio list (the three music cuts); the end hands over to the
  // join timer's step.
  void CutSourcesMusic();
  // Whether a source replaces its own sound or brings music of its own.
  bool SourcesBringSound() const;
  // The project's audio list joined on FFEncoder into the work folder's Name + extension (padded with
  // silence to the sources' length + 2 s, cut to FFadeCount); False when the job failed. Written
  // gets the file's name.
  bool AddProjectListJoin(const QString& Name, bool JobChannels, QString& Written);
  // The end of the sources' join on FFEncoder: its track is the job's sound, then the next stage.
  void JoinAudioTerminate(TObject* Sender, const TTerminateInfo& Info);
  // A refused step: its log lines, then the job fails with the encoder's error.
  void RefuseStep(const QString& Line, const QString& Error);
  // The work folder exists or was made; else the job failed with the folder message.
  bool EnsureWorkFolder();
  // The codec of a file of the job's sound in O, and its extension: with at most 2 channels Codec at
  // 320 kbit/s (2 channels with TwoChannels, else those of the inputs), otherwise the job's codec and
  // bit rate (its channels those of the inputs); always the job's rate, the level unchanged.
  QString JobAudioCodec(TOldOutputOptions& O, const QString& Codec, bool TwoChannels) const;
  // Encoder's libraries loaded (else the job failed: False), the encoder stopped (waiting for it with
  // Wait) and its tasks cleared.
  bool EncoderReady(TFFEncoder& Encoder, bool Wait);
  // Task's output on Encoder: the file O.FileName, registered for deletion, with Extra appended to
  // the options; a refusal removes the task and ends the job (False).
  bool SetAudioOutput(TFFEncoder& Encoder, int32_t Task, TOldOutputOptions& O, const QString& Extra = QString());
  // A task of FConverter that cuts [Start, Start + Length) of File into O (its codec and file set);
  // False when the job failed.
  bool CutPiece(const QString& File, int64_t Start, int64_t Length, TOldOutputOptions& O);
  // The length of the silence file (µs); 0, with the job failed, when it cannot be read.
  int64_t SilenceLength();
  // The per-read buffer of the clips' own sound (join worker only).
  std::vector<uint8_t> FOwnSound;
  void EnableProgressTimer();
  // The wave input's answer for the encoder, after the retry rule.
  int32_t WaveAnswer(int32_t Result, const TInputWaveInfo& Info);
  // Bytes a decoder offers (at most Count) or serves into Buffer; a decoder without sound gives
  // Count bytes of silence.
  static int32_t WavePeek(TFFDecoder* Decoder, int32_t Count);
  static int32_t WaveRead(TFFDecoder* Decoder, uint8_t* Buffer, int32_t Count);
  // Fills FBuffer from source i's tempo processor: Partial takes what it holds (at most Target
  // frames), else exactly Target frames; the bytes, 0 when the decoder ended with nothing more
  // (LastPeek then holds the decoder's last answer).
  int32_t TempoFill(int32_t i, int32_t Target, bool Partial, int32_t FS, int32_t Channels, int32_t& LastPeek);

  // The cutting job: a save in the source format (fixed when it starts), and the fragment files its
  // tasks have written.
  bool FCuttingSourceFormat = false;
  QStringList FCuttingWritten;
  int32_t FCuttingFloatFaults = 0;
  // A task of the cutting job failed: the source-format message (and flag) or the creation error.
  void FailCutting(const QString& Error);
  TRenderJobSnapshot FJob;
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<TRenderVerdict> FVerdict{TRenderVerdict::rvNone};
  std::mutex FFailureLock;  // guards FFailureError, FFailureMessage
  QString FFailureError;
  QString FFailureMessage;
  uint32_t FFailureFlags = 0;
  std::atomic<bool> FFailing{false};
  std::atomic<bool> FPreviewOff{false};
  std::atomic<bool> FPreviewPending{false};  // a worker's preview frame waits for the UI thread
  bool FPreviewFailureLogged = false;
  bool FLargeBlocksMapped = false;  // this form's share of RenderLargeBlocksMapped
  int64_t FWaveAgainStamp = -1;  // the wave input's last "ask again" (worker only)
  int32_t FWaveAgainCount = 0;
};

// The module's start, a step of InitFoundation: the log lines "MainUnit: initialization bgn" and
// "MainUnit: initialization end" (the libraries are linked in; nothing else needs a start).
void InitializeMainUnit();

// The input of an encoder task for a source: its file and, for a start that is not negative,
// " -ss " + the start as hh:mm:ss.mmm.
void FillInputOptions(const TOldInputOptions& Source, TInputOptions& Options);

// ---- The project job ----

// The composed frame size and the encoded size of a job: FrameSize is width "x" height (a side that
// does not read as a number from 1 to 16384 falls back to 640 or 480). Composed: the width rounded up
// to a multiple of 8, the height scaled alike and rounded up to even. Encoded: "libx264", "h264" and
// "mpeg4" keep the ratio on even sides; other codecs round both sides down to a multiple of 4.
struct TRenderFrameSizes {
  TPoint Composed;
  TPoint Encoded;
};
TRenderFrameSizes RenderFrameSizes(const QString& FrameSize, const QString& VideoCodec);
// The frame of a slide's intermediate video for the export's frame size text (sides read as above):
// the width raised to a multiple of 4, the height scaled by the same ratio to the nearest whole number
// (halves to the even one), then raised to even. 1366x768 gives 1368 x 770.
TPoint PictureToVideoFrameSize(const QString& FrameSize);
// The frame rate of a slide's intermediate video for the export's rate text ("." as separator):
// "30000:1001" for exactly "29.97", else the rate to the nearest whole number (halves to the even
// one) and ":1"; empty when the text is no positive number (the set-up then fails).
QString PictureToVideoFrameRate(const QString& FrameRate);

// The colour filter of a video source's decode task: FFmpeg's eq filter (contrast) followed by its
// hue filter (brightness, saturation, hue in radians), numbers with "." and at most 15 digits.
QString EqHueFilterText(int32_t Brightness, int32_t Contrast, int32_t Saturation, int32_t Hue);

// What the export dialog hands over for a job.
struct TRenderJobRequest {
  TOldOutputOptions VideoOO;
  bool HasQualityFrame = false;  // the quality page exists: its frame rate text and deinterlace box
  QString QualityFrameRate;
  bool QualityDeinterlace = false;
  QString EndFileName;
  QStringList LayerPictures;  // the main window's pictures of the clips' layer pages
  QStringList SlideVideos;    // the slides' pre-rendered videos, in storyboard order
};

enum class TRenderJobStart : uint8_t { rjsStarted, rjsFilesMissing, rjsNoWorkFolder };
struct TRenderJobResult {
  TRenderJobStart Status = TRenderJobStart::rjsStarted;
  int32_t MissingCount = 0;
  QString Message;  // what the caller shows when nothing started
};

// Builds the project's job in Form and starts its audio stage: one source per storyboard clip (and a
// black closing source after a last transition), the output options and the frame size. The k-th
// slide reads the k-th of the request's SlideVideos, whose frames are final (no turn, effects or
// correction of the render's own). Refuses (and starts nothing) when video or photo files are
// missing (all counted, five named) or a slide has no pre-rendered video.
TRenderJobResult BuildProjectRenderJob(TfrmMain& Form, const TRenderJobRequest& Request);
// What BuildProjectRenderJob refuses a project for (missing files), checked without touching
// anything; rjsStarted when nothing stands in the way.
TRenderJobResult ProjectRenderJobRefusal(const TProjectSplicer* Project);

// ---- The video stage's arithmetic ----

// The rate text and frame duration (ms) of a frame rate: exactly "29.97" gives "30000:1001" and
// 33.36666666666667; another positive number v gives Round(v) + ":1" and 1000 / v (v taken in single
// precision). False, with "25:1" and 40, for a text that is no positive number.
bool RenderRateText(const QString& Rate, QString& RateText, double& FrameDuration);
// The main encoder's "-threads" for Codec (lower case) on Processors cores for Width x Height
// frames, 1 to 64.
int32_t RenderEncoderThreads(const QString& Codec, int32_t Processors, int32_t Width, int32_t Height);

// What the decode size of a source depends on.
struct TRenderDecodeSizeInput {
  int32_t BW = 0, BH = 0;  // the item box
  int32_t SW = 0, SH = 0;  // the source size, turned and aspect-corrected
  TRect F;                 // S fitted into the box
  int32_t P = -1;          // placement kind
  bool CropApplies = false;
  int32_t A = 0, M = 0, Ac = 0;  // the item's, the file's and the crop's turns
  int32_t CW = 0, CH = 0;        // the crop size
  int32_t FrameWidth = 0, FrameHeight = 0;
  TPoint Ratio;                // the project's aspect ratio; (0, 0) none
  int32_t PosWidth = 0, PosHeight = 0;  // the custom rectangle's size (kind 2)
};
// The size ("WxH") a source's decode task delivers its frames at; PLXSize gets the layer-canvas size
// of a placed source (else stays). Sizes that would divide by zero fall back to the fitted box.
QString RenderDecodeFrameSize(const TRenderDecodeSizeInput& In, TPoint& PLXSize);

// The decode filter chain of a source after VideoFilters (crop, turn, flips, stabilisation in front,
// deinterlacing in front of that).
QString RenderDecodeFilters(const QString& VideoFilters, const TVideo& V, bool CropApplies, bool Deinterlace);

// True when a display aspect ratio is set: both terms above 0 (and finite) and not both 1.
bool RenderDARSet(TFloatPoint DAR);

// The aspect rule of a decoded picture of height bh in a frame RW x RH: its corrected size W x H and its
// centred position. False (Out untouched) when the ratio is not set.
struct TRenderAspect {
  int32_t W = 0, H = 0, X0 = 0, Y0 = 0;
};
bool RenderAspectRule(int32_t bh, TFloatPoint DAR, int32_t Angle, int32_t RW, int32_t RH, TRenderAspect& Out);

// The offset of a custom placement (kind 2) in a frame FW x FH whose layer canvas is PLX; (0, 0) for a
// canvas without size.
TPoint RenderCustomOffset(int32_t FW, int32_t FH, TPoint PLX, int32_t X, int32_t Y);

// Pan-and-zoom progress of time PTS (µs within the item): over the whole item (PTS / OrigTimeLength,
// at most 1) when the start or duration is unset, else over the span, 0 .. 1. A length that is not
// above 0 counts as reached (1).
float RenderPanZoomProgress(const TPanZoomInfo& P, int64_t PTS, int64_t TimeStart, int64_t OrigTimeLength);
// The rectangle at eased progress T.
TFloatRect RenderPanZoomRect(const TPanZoomInfo& P, float T);
// The output size of a zoomed view of a W x H picture whose start rectangle is RectBgn, in a frame
// FW x FH. False when the rectangle or the picture has no size (the frame is then left as it is).
bool RenderPanZoomOutputSize(int32_t W, int32_t H, const TFloatRect& RectBgn, int32_t FW, int32_t FH, int32_t& OW,
                             int32_t& OH);

// One moment of a transition of kind Kind at v percent: the effect to draw, its progress, whether the
// old and the new picture swap (kind 177 runs backwards), or Next when the new picture alone shows.
struct TRenderTransitionStep {
  bool Next = false;
  bool Old = false;  // the old picture alone
  int32_t Effect = 0;
  int32_t Progress = 0;
  bool Swapped = false;
};
TRenderTransitionStep RenderTransitionStep(int32_t Kind, double V);
