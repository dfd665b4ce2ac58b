// The audio engine of the program: sound files decoded by FFmpeg, played as streams of every player
// mixed into one device per output, with volume, tempo and pitch per stream, sample-exact positions
// and end and position syncs that run on the engine's own thread.
//
// Decisions the callers rely on:
// - A player works in a context of the process's engine (CreateContext). Init binds the context to
//   a device: -1 the default output, n >= 1 output device n - 1, 0 no sound (the mix is paced by the
//   engine's time source, so positions move and syncs fire). Free releases the context's streams
//   and its device; neither touches another context. Contexts on one device share its mixer; the
//   device opens at the first Play and closes when no context uses it and every event it posted
//   has fired (a context freed while its sync callback runs leaves the device running until the
//   callback returns; bound again meanwhile, it finds the same device running).
// - A stream handle is also its channel's. Positions and lengths count bytes of the stream's own
//   16-bit frames at its own rate (frames x channels x 2), whatever the mix runs at.
// - The position is the source frame being heard: frames mixed less those still in the device,
//   exact with a device whose latency is 0 when the rates match. A stream whose buffer runs dry
//   plays silence for the gap and its position does not move.
// - Stop keeps the position and drops what was buffered; Pause keeps both; Play resumes.
// - Syncs: an end sync fires once the last frame has been heard, a position sync when playback
//   crosses its position from below (never on a seek). Callbacks run one after another on the
//   engine's sync thread with no engine lock held, and may call anything of the engine. A sync
//   removed, or a stream freed, before its callback starts is never called; RemoveSync and
//   StreamFree never wait for a running callback.
// - A cut sync is a position sync at which the stream's sound stops: while the last seek lay before
//   its position, no frame past it is mixed, so nothing past the cut is heard however late the
//   callback runs (the stream keeps playing silence there until its owner stops it).
// - The device callback only mixes: decoding, resampling and tempo run ahead on a worker thread per
//   stream into a buffer of about half a second.
// - Every call answers a neutral value on failure and sets the calling thread's LastError.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/media/FFAudioOutput.h"

namespace soundtouch {
class SoundTouch;
}

enum class TAudioError : int32_t {
  None = 0,
  NotInitialised,  // the context has no device (Init not called, or Free)
  File,            // the file cannot be opened or is no regular file
  Format,          // no playable audio stream in it
  Handle,          // no such stream or sync
  Position,        // a position outside the stream
  Device,          // the output device cannot be opened
  Parameter,       // an attribute value that is not finite or outside its range
};

enum class TAudioAttribute : uint8_t {
  Volume,  // 1 = the file's level, above 1 amplifies, 0 .. 100
  Tempo,   // factor 0.25 .. 4, 1 = unchanged
  Pitch,   // semitones -24 .. 24, 0 = unchanged
};

enum class TAudioSyncKind : uint8_t { End, Position, Cut };

// A sync callback: the sync, its stream and the user data given to SetSync.
using TAudioSyncProc = std::function<void(uint32_t Sync, uint32_t Stream, void* User)>;

// The tempo change's sequence, seek window and overlap for tempo T (the engine's streams and the
// render use the same).
void AudioTempoSettings(soundtouch::SoundTouch& Tempo, double T);

class TAudioEngine {
public:
  TAudioEngine();
  ~TAudioEngine();
  TAudioEngine(const TAudioEngine&) = delete;
  TAudioEngine& operator=(const TAudioEngine&) = delete;

  uint32_t CreateContext();
  // Frees the context (as Free) and forgets it.
  void DestroyContext(uint32_t Context);

  bool Init(uint32_t Context, int32_t Device);
  bool Free(uint32_t Context);

  // The best audio stream of a regular file FFmpeg reads; 0 on failure.
  uint32_t StreamCreateFile(uint32_t Context, const QString& FileName);
  bool StreamFree(uint32_t Stream);

  bool Play(uint32_t Stream);
  bool Pause(uint32_t Stream);
  bool Stop(uint32_t Stream);
  // -1 on failure.
  int64_t GetPosition(uint32_t Stream);
  int64_t GetLength(uint32_t Stream);
  // Clamped into the stream.
  bool SetPosition(uint32_t Stream, int64_t Bytes);
  // -1 on failure.
  double BytesToSeconds(uint32_t Stream, int64_t Bytes);
  // Whole frames, rounded down; -1 on failure.
  int64_t SecondsToBytes(uint32_t Stream, double Seconds);

  bool SetAttribute(uint32_t Stream, TAudioAttribute Attribute, float Value);
  bool GetAttribute(uint32_t Stream, TAudioAttribute Attribute, float& Value);

  // Param: the byte position of a position or cut sync (ignored for End). 0 on failure.
  uint32_t SetSync(uint32_t Stream, TAudioSyncKind Kind, int64_t Param, TAudioSyncProc Proc, void* User);
  bool RemoveSync(uint32_t Stream, uint32_t Sync);

  // The last error of the calling thread.
  static TAudioError LastError();

  // Set-up of the mix (for tests and the benchmark; the defaults suit the program): the rate,
  // channels and block of every device opened later, the devices of contexts on n != 0 (null =
  // SDL's), and the clock that paces device 0.
  void SetMixFormat(int32_t SampleRate, int32_t Channels, int32_t BufferSamples);
  void SetOutputFactory(std::function<std::unique_ptr<TFFAudioOutput>(int32_t Device)> Factory);
  void SetTimeSource(std::shared_ptr<TFFTimeSource> Source);
  // Waits until every playing stream has a device block buffered or has decoded its end (for a
  // device a test pulls from); False after Seconds. The device callback never waits.
  bool WaitBuffered(double Seconds = 10);
  // Waits until Stream's decoding rests: its ring is full or its end is decoded (then a sound the
  // ring holds whole has its decoded length, which may be shorter than the container states); False
  // after Seconds or for no such stream.
  bool WaitDecoded(uint32_t Stream, double Seconds = 10);
  // True while a sync the mix has posted has not finished its callback (for tests that check that no
  // sync comes: once False, every sync of the frames mixed so far has run).
  bool SyncsPending();

  struct TState;

private:
  std::shared_ptr<TState> FState;
};

// The engine of the process.
TAudioEngine& AudioEngine();
