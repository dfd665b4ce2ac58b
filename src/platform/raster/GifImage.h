// Animated GIF pictures: the one GIF reader of the program.
//
// ReadGifInfo walks a file's blocks without decoding a pixel: the logical screen, the number of
// images, their delays, the loop count and the first graphic control extension's transparent colour.
// ReadGifFrames decodes every frame as the decoder composes it (disposal applied, each frame the whole
// picture of its moment, transparency in its alpha) with its delay.
//
// TGIFImage holds those frames and, while Animate is on, steps through them with a timer of the thread
// that switched the animation on (the UI thread), raising OnChange at every new frame; TGIFRenderer
// draws an image's current frame. Frames carry their alpha, so a transparent colour needs no further
// keying: the frame is the picture.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class QTimer;

// One composed frame and its delay in milliseconds (0 when the file gives none).
struct TGifFrame {
  TBitmap32 Bitmap;
  int32_t Delay = 0;
};
using TGifFrames = std::vector<std::unique_ptr<TGifFrame>>;

struct TGifInfo {
  int32_t Width = 0;  // the logical screen
  int32_t Height = 0;
  int32_t ImageCount = 0;
  std::vector<int32_t> Delays;  // milliseconds per image, 0 where an image has none
  int32_t LoopCount = -1;       // from the looping extension: 0 for ever, -1 when there is none
  bool Transparent = false;     // the first graphic control extension names a transparent colour
  TColor32 TransparentColor = 0;  // that colour from the image's table, opaque
  bool AllRestoreBackground = false;  // every image restores the background after it is shown
};

// The blocks of FileName walked as far as they go; false when it is no GIF or cannot be read.
// Counting stops at MaxGifImages images (a file declaring more is counted to that number).
constexpr int32_t MaxGifImages = 100000;
bool ReadGifInfo(const QString& FileName, TGifInfo& Info);

// The composed frames of FileName, decoded until the first frame that fails. Refused (false, Frames
// empty) when the file has no frame or when the frames at the screen's size would pass LimitBytes,
// judged from the header before any decoding and again while decoding. Screen receives the logical
// screen (the first frame's size when the header gives none).
bool ReadGifFrames(const QString& FileName, int64_t LimitBytes, TGifFrames& Frames, QSize& Screen);

// The default decode limit of ReadGifFrames: the picture readers' limit.
int64_t GifDecodeLimit();

class TGIFImage {
public:
  TGIFImage();
  ~TGIFImage();
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;

  // Loads the frames of FileName (any thread); the animation stops and the first frame becomes the
  // current one. False, the image empty, when the file gives no frame or passes LimitBytes.
  bool LoadFromFile(const QString& FileName, int64_t LimitBytes = GifDecodeLimit());
  void Clear();
  bool Empty() const { return FFrames.empty(); }

  int32_t Width() const { return FScreen.width(); }
  int32_t Height() const { return FScreen.height(); }
  int32_t Count() const { return static_cast<int32_t>(FFrames.size()); }
  const TGifFrame& Frame(int32_t Index) const { return *FFrames[static_cast<size_t>(Index)]; }
  const TGifInfo& Info() const { return FInfo; }
  const QString& FileName() const { return FFileName; }

  // The frame shown now; null when the image is empty.
  int32_t CurrentIndex() const { return FIndex; }
  const TBitmap32* Bitmap() const;
  // Shows frame Index (outside the frames: frame 0) and raises OnChange when it changed.
  void SetCurrentIndex(int32_t Index);

  // How long frame Index stays: its delay, 100 ms when it has none, at least 20 ms.
  int32_t ShownDelay(int32_t Index) const;

  // The animation runs on a timer of the calling thread; only images of more than one frame move.
  bool Animate() const { return FAnimate; }
  void SetAnimate(bool Value);
  // What the timer does: the next frame (after the last, frame 0 while loops remain, else the
  // animation stops on the last frame and OnLoopEnd is raised), OnChange, the timer armed with that
  // frame's delay. With Looping off the animation ends after one pass whatever the file asks.
  void Step();
  bool Looping() const { return FLooping; }
  void SetLooping(bool Value) { FLooping = Value; }
  // The timer, while the animation has one (tests read its interval).
  const QTimer* Timer() const { return FTimer.get(); }

  std::function<void(TGIFImage* Sender)> OnChange;
  // The animation came to its end by itself (not raised when SetAnimate(false) stops it).
  std::function<void(TGIFImage* Sender)> OnLoopEnd;

private:
  void Arm();

  TGifFrames FFrames;
  TGifInfo FInfo;
  QSize FScreen;
  QString FFileName;
  int32_t FIndex = 0;
  int32_t FLoopsDone = 0;
  bool FAnimate = false;
  bool FLooping = true;
  std::unique_ptr<QTimer> FTimer;
};

// Draws a GIF image's current frame.
class TGIFRenderer {
public:
  explicit TGIFRenderer(const TGIFImage& Image) : FImage(Image) {}
  int32_t FrameIndex() const { return FImage.CurrentIndex(); }
  // The current frame blended onto Dest, stretched into Rect (the frame's own size at Rect's corner
  // when Rect is empty); false when the image has no frame or Dest is empty.
  bool Draw(TBitmap32& Dest, const TRect& Rect) const;

private:
  const TGIFImage& FImage;
};

// ---- A GIF on a time line (the windows' strips and bars) ----

// The time a frame stands for: its delay, 100 ms when the file gives none.
int32_t GifTimelineDelay(const TGifFrame& Frame);
// The frames' summed time, ms (0 for an empty image); Variable tells whether any frame's delay
// differs from the first frame's.
int64_t GifTimelineDuration(const TGIFImage& Image, bool& Variable);
// The frame shown at Ms: with equal delays Ms divided by the first delay, otherwise the first frame
// whose summed delays reach Ms; never past the last frame, 0 for an empty image or a time before 0.
int32_t GifFrameAtTime(const TGIFImage& Image, int64_t Ms, bool Variable);
// The time at which frame Index begins, ms.
int64_t GifFrameStartTime(const TGIFImage& Image, int32_t Index, bool Variable);
