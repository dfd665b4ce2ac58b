// The video layers of a render: one decoder per picture-in-picture layer, giving at each frame's
// time the layer's picture after its censorship areas, crop and effects, as the preview's players
// hand it to the layer.
//
// Times: timeline times (a, CutBegin, CutEnd) are milliseconds; source positions, VideoCutBgn and
// frame times are microseconds. A track holds at a when CutBegin <= a < CutEnd.
//
// Threads: the sources are copied on the user-interface thread when the job's layers load. A
// context is touched by the overlay's thread, or by the read-ahead worker of TDecoderVideoLayers
// while the overlay's thread waits for it or prints: never by both at once.
#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/media/ConversionTypes.h"
#include "platform/raster/Bitmap32.h"

class TCensors;
class TFFDecoder;
class TLayerTrack;
class TPlxLayerPicture;
class TVideoEffectsManager;

// What a render reads of one video-layer track and its layer, copied as the job begins.
struct TVideoLayerSource {
  QString FileName;
  int64_t CutBegin = 0;       // ms
  int64_t CutEnd = 0;         // ms
  int64_t VideoCutBgn = 0;    // µs
  TCropInfo Crop;
  QString EffectsData;
  std::shared_ptr<const TCensors> Censors;  // null when the track has none
  QString ScaleFilter;        // the decode's scale, as the preview's player has it
  int32_t Level = 0;
};

// The source of Track's layer Layer (drawn LayerWidth x LayerHeight document units wide and high).
TVideoLayerSource MakeVideoLayerSource(const TLayerTrack& Track, const TPlxLayerPicture& Layer, int32_t Level);

// The source position (µs) of timeline time a (ms): VideoCutBgn + max(0, a - CutBegin) × 1000.
int64_t VideoLayerSourceTime(const TVideoLayerSource& S, int64_t a);

// One layer's decoder.
class TDecoderVideoLayerContext {
public:
  explicit TDecoderVideoLayerContext(TVideoLayerSource Source);
  ~TDecoderVideoLayerContext();
  TDecoderVideoLayerContext(const TDecoderVideoLayerContext&) = delete;
  TDecoderVideoLayerContext& operator=(const TDecoderVideoLayerContext&) = delete;

  const TVideoLayerSource& Source() const { return FSource; }
  // The layer's picture at timeline time a: the decoded frame that holds the source position, after
  // the steps. Decodes forward from the current frame, seeks back only for a position before it and
  // decodes nothing while the position stays inside it. A file that does not open or a decode that
  // fails keeps the last picture; null when there has never been one.
  const TBitmap32* FrameAt(int64_t a);
  // The source time (µs) of the frame FrameAt gave last; -1 before the first.
  int64_t FramePTS() const { return FFramePTS; }
  // Frees the decoder (the layer's span is over); a later FrameAt opens it again.
  void Close();

private:
  bool Open();
  bool DecodeTo(int64_t Target);

  TVideoLayerSource FSource;
  std::unique_ptr<TFFDecoder> FDecoder;
  std::unique_ptr<TVideoEffectsManager> FEffects;
  bool FOpenFailed = false;
  int64_t FFrameDuration = 40000;  // µs
  int64_t FFramePTS = -1;          // the current decoded frame's time; -1 without one
  bool FEnded = false;             // the stream gave its last frame
  TBitmap32 FCensorBmp;
  TBitmap32 FPicture;
  bool FHasPicture = false;
};

// The decoders of a render's video layers and their read-ahead: while the overlay of one time is
// printed and the frame composed, a worker decodes every layer's picture of the next time. The
// pictures are those a run without the worker gives: a time read ahead wrongly is decoded again
// when it is asked for. Waits sleep on a condition and every wait ends on Stop.
class TDecoderVideoLayers {
public:
  TDecoderVideoLayers();
  // Stops and joins the worker.
  ~TDecoderVideoLayers();
  TDecoderVideoLayers(const TDecoderVideoLayers&) = delete;
  TDecoderVideoLayers& operator=(const TDecoderVideoLayers&) = delete;

  // Before the first frame.
  void Add(std::shared_ptr<TDecoderVideoLayerContext> Context);
  // Waits until the worker has finished what it reads ahead; False once stopped (the contexts must
  // not be touched then).
  bool WaitIdle();
  // Hands time a (ms) to the worker and returns at once: it decodes the picture of every layer
  // whose span holds a. Nothing once stopped.
  void ReadAhead(int64_t a);
  // Ends every wait and the worker; the contexts are left as they are.
  void Stop();
  bool Stopped() const;

private:
  void Execute();

  std::vector<std::shared_ptr<TDecoderVideoLayerContext>> FContexts;
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  bool FStop = false;
  bool FPending = false;
  bool FBusy = false;
  int64_t FTime = 0;
  std::thread FThread;
};
