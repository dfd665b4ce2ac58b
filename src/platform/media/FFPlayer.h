// TFFPlayer: the media player of our FFmpeg layer. It plays a file into a render target (or only
// into its hooks) with its sound through SDL: play, pause, exact seeks, steps forward and back;
// every decoded frame and every block of 16-bit samples goes to the program's hooks, and picture
// and sound stay in step. Every preview of the program plays through it.
//
// Threads of an open file (a "session"): a reader (demuxing into bounded packet queues), a video
// thread (decoding, filters, conversion, the video hook), a display thread (the clock, the screen,
// OnPosition, CurrentPTS) and the audio device's callback (decoding, audio filters, resampling to
// the device's signed 16-bit interleaved samples, SoundTouch tempo when PlaybackSpeed is not 1, the
// audio hook, then volume and mute). No player thread ever waits for the main thread.
//
// Decisions the callers rely on:
// - Every call is safe from any thread; calls with no file open do nothing and answer neutral
//   values. Setters marked "from the next Open" take effect then (the filters also at a seek).
// - Both hooks run on the player's own threads whatever TriggerEventInMainThread says, and only
//   while their switch is on and a handler is set. The video hook starts with AUpdate True; the
//   frame as the handler left it (changed, resized or replaced) reaches the screen only when AUpdate
//   is still True, and becomes the current frame in any case. The audio hook gets each block just
//   before volume and mute (so it runs when muted too); at volume 128 the sound is what it left.
// - OnState, OnPosition, OnFileOpen and OnOpenFailed are called directly on the raising thread
//   when TriggerEventInMainThread is False, else posted to the main thread (never waited for).
//   OnFileOpen and OnOpenFailed run inside Open on its own thread when that is the main thread or
//   the flag is False, so that a screen size the handler sets becomes a resize request to the target.
// - Clocks: stAudio follows the sound actually played (the external clock without sound, before the
//   sound starts and after it ended); stVideo follows the frames shown and bends the sound to them;
//   stExternal is a steady clock running at PlaybackSpeed, the sound bent to it. framedrop 0 never
//   drops a frame; above 0, a frame later than one frame duration on the audio or external clock is
//   dropped before its hook (no hook, no screen, counted in DroppedFrames).
// - Open paused shows the first frame (hook, screen, OnPosition once) before it returns, and ends
//   in psPause. Open playing returns at once in psPlay.
// - Seeks are exact: the frame shown is the one whose interval holds the target (the first frame
//   for a target before it, the last for one past it). The flags only choose how the demuxer seeks;
//   sfByte takes the target as a byte position, sfFrame as a frame number. With Wait the call
//   returns once that frame is current. The sound restarts at the target.
// - StepToNextFrame shows the next frame and ends paused: the video state's `paused` flag is set
//   only once that frame is shown (at the last frame it is set without a change). SeekPreviousFrame
//   pauses and shows the frame before the current one (at the first frame it stays there).
// - Positions are microseconds relative to the file's start, as the decoder's; CurrentPTS is the
//   time of the frame shown (of the sound played for a file without video), the no-time value
//   (AV_NOPTS_VALUE, the lowest Int64) when nothing is shown.
// - Stop closes the file (no video state, psStop, CurrentPTS the no-time value; FileName is kept).
//   Stop(True) returns once every thread of the player is idle, and events posted before it that
//   have not run yet are dropped; Stop(False) returns at once and the threads end by themselves.
//   Once its threads are joined, a stopped session's decoders and file are freed on a thread of
//   their own, which runs only while there is one to free. The destructor stops and joins the player's threads; it never waits for the main thread. A
//   posted event never touches a freed player.
// - The chosen subtitle stream (SubtitleStreamIndex), when it holds text, is drawn over the pictures
//   by libass ("subtitles" filter on the file itself, after the VideoFilters chain); a stream of
//   pictures (DVD, PGS) is not drawn. DisableSubtitle is stored only: nothing is chosen by itself.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/media/FFAudioOutput.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/RenderTarget.h"

// Returns once every stopped session handed over so far is freed and every sound device closed,
// with the threads that do both ended: the program's end calls it once its players are gone.
void FFFinishPlayerThreads();

enum TPlayState : uint8_t { psPlay, psPause, psResume, psStep, psStop, psEnd };
enum Tav_sync_type : uint8_t { stAudio, stVideo, stExternal };

// Event types; Sender is the player that raises the event.
using TFFVideoHookEvent = std::function<void(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate)>;
// ASample: ASize bytes of signed 16-bit interleaved samples, changeable in place.
using TFFAudioHookEvent = std::function<void(TObject* Sender, int64_t APTS, int16_t* ASample, int32_t ASize,
                                             int32_t ASampleRate, int32_t AChannels)>;
using TFFPlayStateEvent = std::function<void(TObject* Sender, TPlayState APlayState)>;
using TFFFileOpenEvent = std::function<void(TObject* Sender, int64_t ADuration, int32_t AFrameWidth,
                                            int32_t AFrameHeight, int32_t& AScreenWidth, int32_t& AScreenHeight)>;
using TFFPositionEvent = std::function<void(TObject* Sender, int64_t APTS)>;
using TFFFrameHookEvent = std::function<void(TObject* Sender, const AVFrame* AFrame, int64_t APTS)>;

// A flag of the video state that wakes the display when set.
class TFFRefreshFlag {
public:
  explicit TFFRefreshFlag(std::function<void()> Wake) : FWake(std::move(Wake)) {}
  TFFRefreshFlag& operator=(int Value) {
    FValue.store(Value);
    if (Value && FWake) FWake();
    return *this;
  }
  operator int() const { return FValue.load(); }
  int exchange(int Value) { return FValue.exchange(Value); }

private:
  std::atomic<int> FValue{0};
  std::function<void()> FWake;
};

// The state of the video of an open file; lives from Open until Stop (held by a shared pointer, so
// a caller may keep it across a Stop on another thread).
class TFFVideoState {
public:
  explicit TFFVideoState(std::function<void()> Wake) : force_refresh(std::move(Wake)) {}
  // 1 while paused: set by the player (by a step only once the stepped frame is shown).
  std::atomic<int> paused{0};
  // Set to 1 by a caller: the display shows the current frame again (screen and OnPosition).
  TFFRefreshFlag force_refresh;
  // 1 once the end of the file has been played.
  std::atomic<int> eof{0};
};

// What the benchmarks read: counts since the last Open.
struct TFFPlayerStatistics {
  int64_t ShownFrames = 0;
  int64_t DroppedFrames = 0;
  int64_t LateFrames = 0;        // shown more than half a frame after they were due
  int64_t AVOffsetCount = 0;     // frames shown while the sound played
  double AVOffsetMeanUs = 0;     // mean of |sound clock - frame time| at those frames
  int64_t AVOffsetWorstUs = 0;   // the largest of them
  // Those frames by their offset in whole milliseconds (the last entry: that many or more).
  std::vector<int64_t> AVOffsetMsCounts;
};

class TFFPlayerSession;

class TFFPlayer : public TObject {
public:
  TFFPlayer();
  ~TFFPlayer() override;

  QString ClassName() const override { return QStringLiteral("TFFPlayer"); }

  // Set-up. Floating-point exceptions are never enabled here, so switching them off does nothing.
  void DisableFPUExceptions() {}
  // Turns frames by the stream's display matrix (default True); from the next Open.
  bool AutoRotate() const { return FAutoRotate; }
  void SetAutoRotate(bool Value) { FAutoRotate = Value; }
  // Stored only: frames always reach the hook at their decoded size.
  bool UseSourceFrameFormat() const { return FUseSourceFrameFormat; }
  void SetUseSourceFrameFormat(bool Value) { FUseSourceFrameFormat = Value; }
  // True (default): times are the frames' best-effort timestamps; False: a frame's own PTS when it
  // has one.
  bool CorrectFramePTS() const { return FCorrectFramePTS; }
  void SetCorrectFramePTS(bool Value) { FCorrectFramePTS = Value; }
  bool TriggerEventInMainThread() const { return FTriggerEventInMainThread; }
  void SetTriggerEventInMainThread(bool Value) { FTriggerEventInMainThread = Value; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }
  int32_t framedrop() const { return FFrameDrop; }
  void Setframedrop(int32_t Value) { FFrameDrop = Value < 0 ? 0 : Value; }
  Tav_sync_type SyncType() const { return FSyncType; }
  void SetSyncType(Tav_sync_type Value) { FSyncType = Value; }
  // 1.0 = normal speed; kept within 0.1 .. 10.
  double PlaybackSpeed() const { return FPlaybackSpeed; }
  void SetPlaybackSpeed(double Value);
  // 32 (default) or 24; other values are refused.
  int32_t VideoHookBitsPixel() const { return FVideoHookBitsPixel; }
  void SetVideoHookBitsPixel(int32_t Value);
  bool VideoHook() const { return FVideoHook; }
  void SetVideoHook(bool Value) { FVideoHook = Value; }
  bool AudioHook() const { return FAudioHook; }
  void SetAudioHook(bool Value) { FAudioHook = Value; }
  bool DisableDisplay() const { return FDisableDisplay; }
  void SetDisableDisplay(bool Value) { FDisableDisplay = Value; }
  // From the next Open.
  bool DisableVideo() const { return FDisableVideo; }
  void SetDisableVideo(bool Value) { FDisableVideo = Value; }
  bool DisableAudio() const { return FDisableAudio; }
  void SetDisableAudio(bool Value) { FDisableAudio = Value; }
  bool DisableSubtitle() const { return FDisableSubtitle; }
  void SetDisableSubtitle(bool Value) { FDisableSubtitle = Value; }
  // 0..128 (128 = unchanged), clamped.
  int32_t AudioVolume() const { return FAudioVolume; }
  void SetAudioVolume(int32_t Value) { FAudioVolume = Value < 0 ? 0 : (Value > 128 ? 128 : Value); }
  bool Mute() const { return FMute; }
  void SetMute(bool Value) { FMute = Value; }
  // The width-to-height ratio the target shows frames at; 0 = the file's own.
  float AspectRatio() const { return FAspectRatio; }
  void SetAspectRatio(float Value) { FAspectRatio = Value > 0 ? Value : 0; }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value) { FBackColor = Value; }
  // The audio stream played (a stream index of the file; -1 = the first audio stream), from the
  // next Open or seek (a file opened without sound keeps none); while a file plays, the stream the
  // player reads (-1 for none).
  int32_t AudioStreamIndex() const;
  void SetAudioStreamIndex(int32_t Value) { FAudioStreamIndex = Value; }
  // The subtitle stream drawn (a stream index of the file; -1 = none), from the next Open or seek.
  int32_t SubtitleStreamIndex() const { return FSubtitleStreamIndex; }
  void SetSubtitleStreamIndex(int32_t Value) { FSubtitleStreamIndex = Value; }
  // libavfilter chains (FFmpeg's -vf and -af texts), in force from the next Open or seek.
  QString VideoFilters() const;
  void SetVideoFilters(const QString& Value);
  QString AudioFilters() const;
  void SetAudioFilters(const QString& Value);
  // Tells the running video filters named or of the kind Target a new value (libavfilter's
  // commands: "hue" b, s, H; "eq" contrast, brightness, saturation), taken in on the filter thread
  // before its next frame, so that a playing file changes without a seek. Numbers are written with
  // ".". False when nothing plays or the graph in force holds no such filter: the chain's text then
  // decides from the next seek. The text is not changed here.
  bool SendFilterCommand(const QString& Target, const QString& Command, const QString& Arg);
  // The name of the screen driver; "directx" is refused (there is none here).
  QString VideoDriver() const;
  void SetVideoDriver(const QString& Value);

  // The libraries are linked into the program: as the decoder's.
  static bool AVLibLoaded();
  static bool LoadAVLib(const QString& Path);
  // Starts SDL's audio once per process (any thread). False when it cannot: playback then goes on
  // without sound (logged once).
  static bool InitSDL();

  // The time source and the sound device of the next Open (tests give a hand-moved clock and a
  // device they pull blocks from). Null restores the defaults.
  void SetTimeSource(std::shared_ptr<TFFTimeSource> Source);
  void SetAudioOutputFactory(TFFAudioOutputFactory Factory);

  // Opens FileName and plays it into Screen (nullptr = no screen), paused when Paused. False with
  // LastErrMsg (and OnOpenFailed) when the file cannot be played; nothing is left running then.
  bool Open(const QString& FileName, TRenderTarget* Screen, bool Paused);
  QString FileName() const;
  QString LastErrMsg() const;

  void Pause();
  void Resume();
  void TogglePause();
  bool Paused() const;
  void Stop(bool Wait);
  TPlayState PlayState() const { return FPlayState; }

  int64_t CurrentPTS() const;
  // False while the frame shown is that of a seek given up (see TFFPlayerSession): CurrentPTS is
  // then where the seek got to, not a position to follow.
  bool CurrentIsPosition() const;
  // The frame shown now as the video hook left it; null when none.
  QImage CurrentFrame() const;
  QImage CurrentFramePTS(int64_t& PTS) const;

  void Seek(int64_t PTS, TSeekFlags Flags, bool Wait);
  void Seek(int PTS, TSeekFlags Flags, bool Wait) { Seek(static_cast<int64_t>(PTS), Flags, Wait); }
  // Relative to the current position. With sfFrame: max(1, round(|Delta| x frame rate)) frames in
  // Delta's direction; else Delta seconds.
  void Seek(double Delta, TSeekFlags Flags, bool Wait);
  bool Seeking() const;
  // True once the clock of the newest open or seek runs: until then the first picture stands and
  // the sound waits for the frames behind it (see Clocks). False without a file.
  bool ClockStarted() const;
  // For tests that check that nothing more comes: true while the open file's display thread waits
  // for a call or for a clock that is not real time (paused, or the next frame not due) and its video
  // thread for room in the frame queue or for the pause's end, neither woken since. Until a call or a
  // move of the clock no frame is decoded, hooked or shown then. False without a file or video.
  bool Settled() const;
  void SeekAbort();
  // The state of the newest seek of the open file (False without one): a request the reader has not
  // taken yet; an exact seek whose target frame is not shown yet; an abort the video thread has not
  // seen yet.
  bool SeekRequestPending() const;
  bool ExactSeekRunning() const;
  bool SeekAbortPending() const;
  // The newest seek was given up (an abort) before its frame was shown: the frame on show is older.
  bool SeekGivenUp() const;
  // Clears Seeking when none of the three above holds (a seek the player can no longer finish).
  void ResetSeekingFlag();
  void StepToNextFrame();
  void SeekPreviousFrame();

  // The size of the frames after the filters; 0 without video.
  int32_t FrameWidth() const;
  int32_t FrameHeight() const;
  // The video frame rate, 0:0 when unknown or without video.
  AVRational VideoFrameRate() const;
  // A decoder the player owns, holding the open file's stream facts; safe to read from any thread
  // while a file plays. Decoding through it never disturbs playback.
  TFFDecoder* Decoder() const { return FDecoder.get(); }
  // Shows the current frame on the target again.
  void RecreateScreen();
  // The video state of the open file; null when none is open.
  std::shared_ptr<TFFVideoState> VideoState() const;
  // The current frame converted into the player's 32-bit frame buffer (rows top-down); at most one
  // conversion per frame shown. The caller may write into it; the buffer is reused only when no
  // caller holds it. Null while seeking or with nothing shown.
  PBitmap GetBitmapPtr();
  // The buffer as GetBitmapPtr last converted it, without converting again; null before that.
  PBitmap GetRGBConverterDIB() const;

  int64_t DroppedFrames() const { return FStats.Dropped; }
  TFFPlayerStatistics Statistics() const;

  // Events.
  void SetOnVideoHook(TFFVideoHookEvent Handler);
  TFFVideoHookEvent OnVideoHook() const;
  void SetOnAudioHook(TFFAudioHookEvent Handler);
  TFFAudioHookEvent OnAudioHook() const;
  void SetOnState(TFFPlayStateEvent Handler);
  TFFPlayStateEvent OnState() const;
  void SetOnFileOpen(TFFFileOpenEvent Handler);
  TFFFileOpenEvent OnFileOpen() const;
  void SetOnOpenFailed(TNotifyEvent Handler);
  TNotifyEvent OnOpenFailed() const;
  void SetOnPosition(TFFPositionEvent Handler);
  TFFPositionEvent OnPosition() const;
  // Stored only.
  void SetOnFrameHook(TFFFrameHookEvent Handler);
  TFFFrameHookEvent OnFrameHook() const;

private:
  friend class TFFPlayerSession;
  struct TEventGate;
  struct THandlers;

  std::shared_ptr<TFFPlayerSession> Session() const;
  // Detaches the current session (psStop); joins it and every retired one when Wait and the
  // calling thread is none of theirs.
  void StopSession(bool Wait);
  void JoinRetired();
  // Session threads report through these; a retired session changes nothing.
  void ChangeState(const TFFPlayerSession* From, TPlayState State);
  void RaiseState(TPlayState State);
  void RaisePosition(const TFFPlayerSession* From, int64_t PTS);
  void RaiseFileOpen(const TRenderTargetRef& Screen, int64_t Duration, int32_t Width, int32_t Height);
  void RaiseOpenFailed();
  // Runs Call on this thread (TriggerEventInMainThread False, or Direct), else posts it to the main
  // thread behind the liveness gate.
  void Raise(std::function<void()> Call, bool Direct = false);
  void SetLastError(const QString& Text);
  // The hooks, on the session's threads.
  void CallVideoHook(QImage& Frame, int64_t PTS, bool& Update);
  void CallAudioHook(int64_t PTS, int16_t* Samples, int32_t Size, int32_t SampleRate, int32_t Channels);
  // Logs once per process that the sound is off.
  static void LogNoSound(const QString& Why);
  // Counts a call that may wait for the session (the destructor waits until none is left).
  class TCallerScope;

  // Set-up.
  std::atomic<bool> FAutoRotate{true};
  std::atomic<bool> FUseSourceFrameFormat{false};
  std::atomic<bool> FCorrectFramePTS{true};
  std::atomic<bool> FTriggerEventInMainThread{false};
  std::atomic<int32_t> FTag{0};
  std::atomic<int32_t> FFrameDrop{0};
  std::atomic<Tav_sync_type> FSyncType{stAudio};
  std::atomic<double> FPlaybackSpeed{1.0};
  std::atomic<int32_t> FVideoHookBitsPixel{32};
  std::atomic<bool> FVideoHook{false};
  std::atomic<bool> FAudioHook{false};
  std::atomic<bool> FDisableDisplay{false};
  std::atomic<bool> FDisableVideo{false};
  std::atomic<bool> FDisableAudio{false};
  std::atomic<bool> FDisableSubtitle{false};
  std::atomic<int32_t> FAudioVolume{128};
  std::atomic<bool> FMute{false};
  std::atomic<float> FAspectRatio{0};
  std::atomic<TColor> FBackColor{0};
  std::atomic<int32_t> FAudioStreamIndex{-1};
  std::atomic<int32_t> FSubtitleStreamIndex{-1};

  mutable std::mutex FSettingsGuard;  // guards the texts, the time source and the device factory
  QString FVideoFilters;
  QString FAudioFilters;
  QString FVideoDriver;
  std::shared_ptr<TFFTimeSource> FTimeSource;
  TFFAudioOutputFactory FAudioOutputFactory;

  std::unique_ptr<THandlers> FHandlers;
  std::shared_ptr<TEventGate> FGate;

  // FStateGuard guards the session pointers, FFileName and FLastErrMsg, and serialises state
  // changes; it is never held while waiting or calling a handler.
  mutable std::mutex FStateGuard;
  std::shared_ptr<TFFPlayerSession> FSession;
  std::vector<std::shared_ptr<TFFPlayerSession>> FRetired;  // stopped, not joined yet
  QString FFileName;
  QString FLastErrMsg;
  std::atomic<TPlayState> FPlayState{psStop};

  std::unique_ptr<TFFDecoder> FDecoder;

  // Calls of other threads inside Open, Seek or Stop; the destructor waits for them to leave
  // (a stop wakes every one of them at once).
  std::mutex FCallerGuard;
  std::condition_variable FCallersLeft;
  int FCallers = 0;
  std::atomic<bool> FDying{false};

  struct TStats {
    std::atomic<int64_t> Shown{0};
    std::atomic<int64_t> Dropped{0};
    std::atomic<int64_t> Late{0};
    std::atomic<int64_t> OffsetCount{0};
    std::atomic<int64_t> OffsetSum{0};
    std::atomic<int64_t> OffsetWorst{0};
    static constexpr int OffsetBuckets = 251;
    std::array<std::atomic<int64_t>, OffsetBuckets> OffsetMs{};
    void CountOffset(int64_t OffsetUs);
    void Reset();
  } FStats;
};
