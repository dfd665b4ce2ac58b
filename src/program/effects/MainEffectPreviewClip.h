// One run of the effects page's preview clip: the selected clip's source with the page's chain and
// the clip's placement, encoded into a temporary file while a progress window shows, then played.
// The encoder's reports come to the UI thread (only it touches the progress window); the video hook
// and a photo's frame reader run on the encoder's worker.
#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "engine/effects/EffectPreviewClip.h"
#include "platform/media/FFEncoder.h"
#include "platform/raster/Bitmap32.h"

class TFrameInputAdapter;
class TProgressForm;
class TVideoEffectsManager;
struct TInputFrameInfo;

class TEffectPreviewClipRun {
public:
  TEffectPreviewClipRun();
  ~TEffectPreviewClipRun();

  // The clip's facts and the run's own chain (a copy of the page's).
  TPreviewClipInput In;
  TPreviewClipGeometry G;
  int64_t DurationMs = 0;
  std::unique_ptr<TVideoEffectsManager> Chain;
  TBitmap32 Layers;  // the clip's own layers, fitted to the frame; empty without visible layers
  TBitmap32 Still;   // a photo's still picture
  bool Photo = false;
  QString OutputName;

  std::unique_ptr<TFFEncoder> Encoder;
  std::unique_ptr<TFrameInputAdapter> Adapter;
  TProgressForm* Progress = nullptr;  // while the window shows

  // What ended the run.
  bool Cancelled = false;
  bool Failed = false;
  QString Error;
  // The source's duration as far as the encoder read it (µs): a cancel stops well before the end.
  std::atomic<int64_t> EncodedUs{0};

  // The encoder's reports (on the UI thread).
  void EncoderProgress(const TProgressInfo& Info);
  void EncoderTerminate(const TTerminateInfo& Info);
  // "Отмена": the encoder stops at once, the window closes.
  void Cancel();
  // On the worker: one decoded frame composed in place; a photo's frame (FFReadEnd past 15 s).
  void VideoHook(THookInfo& Info);
  int32_t ReadFrame(TBitmap32& Canvas, TInputFrameInfo& Info);

private:
  void CloseProgress();
  TBitmap32 FWork, FFrame;
};
