// The inside of TFFPlayer: one session per opened file, with its threads, queues and clocks. Only
// the player's own sources include this header.
//
// Locks, each guarding only what is listed at it, taken one at a time except where noted:
//   FQueueMutex    the packet queues, the reader's requests and end state (reader, video thread,
//                  audio callback)
//   FDisplayMutex  the frame queue and the display's state (video thread, display thread, callers);
//                  FClockMutex may be taken inside it
//   FClockMutex    the clocks
//   FFrameMutex    the current frame and the frame buffer
// No lock is held while a handler runs, while the audio device is closed or while a thread joins.
#pragma once

#include <QImage>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/FFFilterChain.h"
#include "platform/media/FFPlayer.h"

namespace soundtouch {
class SoundTouch;
}

// A condition variable that counts its notifications: a thread seen waiting on it that has looked at
// its condition since the last notification stays waiting (what TFFPlayerSession::Settled reads).
class TCountedCondition {
public:
  void notify_all() {
    ++FNotified;
    FCondition.notify_all();
  }
  uint64_t Notified() const { return FNotified.load(); }
  void wait(std::unique_lock<std::mutex>& Lock) { FCondition.wait(Lock); }
  template <class TPredicate>
  void wait(std::unique_lock<std::mutex>& Lock, TPredicate Predicate) {
    FCondition.wait(Lock, std::move(Predicate));
  }
  template <class TRep, class TPeriod>
  std::cv_status wait_for(std::unique_lock<std::mutex>& Lock, const std::chrono::duration<TRep, TPeriod>& Time) {
    return FCondition.wait_for(Lock, Time);
  }

private:
  std::condition_variable FCondition;
  std::atomic<uint64_t> FNotified{0};
};

// Where the streams start again after an open or a seek; carried by the restart marker that heads
// the packets of a new serial.
struct TFFRestart {
  uint64_t Serial = 0;
  bool Exact = false;                // show the frame whose interval holds Target
  int64_t Target = AV_NOPTS_VALUE;   // microseconds from the start; the sound starts here
  int64_t Back = 0;                  // how far before Target the demuxer was asked to start
  bool Positioned = true;            // the demuxer did seek (False: it could not)
  QString VideoFilters;              // the chains in force from here on
  QString AudioFilters;
  // A new sound stream from here on: its index and its opened decoder, which the sound takes over
  // (AudioStream -1: the sound stays on its stream).
  int32_t AudioStream = -1;
  std::shared_ptr<TFFCodecContextPtr> AudioCodec;
};

struct TFFQueueItem {
  enum TKind : uint8_t { kPacket, kRestart, kEnd };
  TKind Kind = kPacket;
  TFFPacketPtr Packet;
  std::shared_ptr<const TFFRestart> Restart;
};

// A queue of packets of one stream (guarded by the session's FQueueMutex).
class TFFPacketQueue {
public:
  void Push(TFFQueueItem Item);
  bool Pop(TFFQueueItem& Item);
  void Clear();
  int32_t Packets() const { return FPackets; }
  int64_t Bytes() const { return FBytes; }
  bool Empty() const { return FItems.empty(); }

private:
  std::deque<TFFQueueItem> FItems;
  int32_t FPackets = 0;
  int64_t FBytes = 0;
};

struct TFFQueuedFrame {
  QImage Image;
  int64_t PTS = AV_NOPTS_VALUE;
  int64_t Duration = 0;
  uint64_t Serial = 0;
  bool Forced = false;  // the first frame after an open or a seek: shown at once, whatever the clock
  bool Update = true;   // the hook left AUpdate True
  double Aspect = 0;    // the frame's own display aspect
  bool Abandoned = false;  // shown for an exact seek given up before it reached its target
};

// A clock of media time that runs with the time source at Speed from (Anchor, Pts).
struct TFFClock {
  int64_t Pts = AV_NOPTS_VALUE;
  int64_t Anchor = 0;
  double Speed = 1;
  bool Paused = false;
  uint64_t Serial = 0;
  int64_t Value(int64_t Now) const;
  void Set(int64_t P, int64_t Now, uint64_t S);
  void SetPaused(bool P, int64_t Now);
  void SetSpeed(double S, int64_t Now);
};

// The memory of the session's frame pictures, used again: a picture's buffer comes back here when
// its last copy goes, on whatever thread that is, so a picture anybody still holds is never
// written. Fresh memory costs a page fault per page on its first use, which a loaded machine can
// stretch to tens of milliseconds per 1080p picture: the player touches its buffers before its
// clock starts and then plays on the same few.
class TFFPicturePool : public std::enable_shared_from_this<TFFPicturePool> {
public:
  explicit TFFPicturePool(size_t MaxFree) : FMaxFree(MaxFree) {}
  ~TFFPicturePool();
  TFFPicturePool(const TFFPicturePool&) = delete;
  TFFPicturePool& operator=(const TFFPicturePool&) = delete;
  // A picture of that size and format (RGB32 or BGR888) over pooled memory; null when there is no
  // memory for it. Its pixels are undefined.
  QImage Take(int32_t Width, int32_t Height, QImage::Format Format);
  // Makes sure Count buffers for such pictures are free, their memory touched.
  void Reserve(int32_t Width, int32_t Height, QImage::Format Format, size_t Count);

private:
  struct TBuffer {
    uint8_t* Data = nullptr;
    size_t Size = 0;
  };
  struct TReturn;
  static void Release(void* Info);
  static size_t BytesPerLine(int32_t Width, QImage::Format Format);
  // Under FLock: drops free buffers of another size.
  void KeepOnly(size_t Size);

  const size_t FMaxFree;
  std::mutex FLock;
  std::vector<TBuffer> FFree;
};

class TFFPlayerSession {
public:
  TFFPlayerSession(TFFPlayer* Owner, std::shared_ptr<TFFTimeSource> Time, TFFAudioOutputFactory Output,
                   TRenderTargetRef Screen);
  ~TFFPlayerSession();
  TFFPlayerSession(const TFFPlayerSession&) = delete;
  TFFPlayerSession& operator=(const TFFPlayerSession&) = delete;

  // On the caller's thread: opens the file and checks the filters; then starts the threads and the
  // sound (FirstFrame: wait until the first frame is shown).
  bool OpenFile(const QString& FileName, QString& Error);
  void Start(bool Paused);
  void WaitFirstFrame();
  // Asks every thread to end (never blocks); Join waits for them and closes the sound device.
  void RequestStop();
  void Join();
  bool Stopping() const { return FStop; }
  // True on a thread of this session (and inside its audio callback).
  bool OnOwnThread() const { return FThreadSession == this; }

  int64_t Duration() const { return FDuration; }
  int32_t FrameWidth() const { return FFrameWidth; }
  int32_t FrameHeight() const { return FFrameHeight; }
  AVRational FrameRate() const { return FFrameRate; }
  int64_t FrameDuration() const { return FFrameDuration; }
  bool HasVideo() const { return FVideoStream >= 0; }
  int32_t AudioStream() const { return FSound ? FAudioStream.load() : -1; }
  const TRenderTargetRef& Screen() const { return FScreen; }
  std::shared_ptr<TFFVideoState> VideoState() const { return FVideoState; }

  void Pause();
  void Resume();
  bool Paused() const { return FVideoState->paused != 0; }
  void Step();
  // Starts a seek and answers its serial (sfFrame: Target is a frame number, sfByte: a byte
  // position; else a time, and the frame whose interval holds it is shown).
  uint64_t RequestSeek(int64_t Target, TSeekFlags Flags);
  void WaitSeek(uint64_t Serial);
  bool Seeking() const { return FSeeking; }
  bool SeekRequestPending() const;
  bool ExactSeekRunning() const;
  bool SeekAbortPending() const { return FSeekAbort.load() > FSeekAbortSeen.load(); }
  bool SeekGivenUp() const;
  void ResetSeekingFlag();
  // Marks the newest abort as taken in; answers it.
  uint64_t NoteAbortSeen();
  bool ClockStarted() const { return FVideoStream < 0 || FStartedSerial.load() >= FLastSerial.load(); }
  // See TFFPlayer::Settled.
  bool Settled() const;
  void AbortSeek();
  void SpeedChanged(double Speed);
  void Wake();
  // Queues a command for the running video filters (see TFFPlayer::SendFilterCommand); false when
  // the graph in force holds no filter named or of the kind Target.
  bool QueueVideoFilterCommand(const QString& Target, const QString& Command, const QString& Arg);

  int64_t CurrentPTS() const;
  // Whether the frame shown came from a seek that was given up: shown, as nothing newer is there,
  // but no position anyone asked for.
  bool CurrentFrameAbandoned() const { return FCurrentAbandoned; }
  QImage CurrentFrame(int64_t* PTS) const;
  PBitmap GetBitmapPtr();
  PBitmap GetRGBConverterDIB() const;
  void RecreateScreen();

private:
  // Marks the calling thread as one of the session's while it lives.
  class TThreadMark {
  public:
    explicit TThreadMark(const TFFPlayerSession* Session) : FOuter(FThreadSession) { FThreadSession = Session; }
    ~TThreadMark() { FThreadSession = FOuter; }

  private:
    const TFFPlayerSession* FOuter;
  };
  static thread_local const TFFPlayerSession* FThreadSession;

  struct TSeekRequest {
    int64_t Target = 0;
    TSeekFlags Flags;
    uint64_t Serial = 0;
    int64_t Back = 0;  // how far before Target the demuxer starts (a retry when it landed late)
    bool Exact = true;
  };
  // The video state's wake-up reaches the session through this while the session lives.
  struct TWakeLink {
    std::mutex Lock;
    TFFPlayerSession* Session = nullptr;  // guarded by Lock
  };

  void SetRunning(bool Running);
  double ScreenAspect(double FrameAspect) const;

  // The sound stream the owner asks for: its AudioStreamIndex when that is a sound stream of the
  // file, else the first sound stream; -1 for none.
  int32_t WantedAudioStream() const;
  // The owner's video chain followed by the drawing of its chosen text subtitle stream.
  QString VideoChain(const QString& OwnerFilters) const;
  // On the reader, before a seek: a new sound stream asked for is opened for the restart.
  void TakeAudioStreamChoice();

  // Reader.
  void ReaderLoop();
  bool QueuesFull() const;
  // Positions the demuxer for Request. Packets read on the way that belong after the seek (the
  // video key frame the decoding starts from, the audio read before it) come back in Read, in
  // file order.
  bool PerformSeek(const TSeekRequest& Request, std::vector<TFFPacketPtr>& Read);
  void PushRestart(const TSeekRequest* Request, bool Positioned);
  static int InterruptCallback(void* Opaque);

  // Video.
  void VideoLoop();
  void VideoRestart(const TFFRestart& Restart);
  void VideoEnded();
  void FilterVideo(AVFrame* Raw);
  // On the video thread: the queued commands reach the graph (and are kept for a rebuild of it).
  void ApplyVideoFilterCommands(bool Rebuilt);
  void SetVideoFilterNames(const QStringList& Names);
  void PullFiltered();
  bool BuildVideoFilters(const AVFrame* Frame);
  void HandleFrame(TFFFramePtr Frame, int64_t PTS);
  void RetrySeek(int64_t Back);
  void DeliverFrame(AVFrame* Frame, int64_t PTS, bool Forced, bool Abandoned = false);
  int64_t FrameTime(const AVFrame* Frame, AVRational TimeBase, bool Filtered) const;
  bool LateFrame(int64_t PTS, int64_t Duration);

  // Display.
  void DisplayLoop();
  void ShowFrame(TFFQueuedFrame& Frame, bool Stepped);
  void CompleteForced(uint64_t Serial);
  void FinishStep(std::unique_lock<std::mutex>& Lock);
  bool SoundDone(uint64_t Serial) const;
  // True while the newest serial waits for its first pictures: its clock stands and the sound is
  // held back (at most kStartLimitUs of the time source after the serial began).
  bool Starting(int64_t Now) const;
  // Starts the clock of the display's serial from the picture shown (under FDisplayMutex).
  void StartClock(int64_t Now);
  int64_t MasterClock(int64_t Now, uint64_t Serial) const;  // under FClockMutex
  void WaitMedia(std::unique_lock<std::mutex>& Lock, int64_t Media);
  // The display thread's wait with no time limit, noted for Settled.
  void WaitDisplayWake(std::unique_lock<std::mutex>& Lock);

  // Sound (FFPlayerAudio.cpp).
  TFFAudioFilterInput AudioFilterInput() const;
  bool OpenSound(QString& Error);
  void AudioCallback(uint8_t* Stream, int32_t Length);
  void FillSound(uint8_t* Stream, int32_t Length);
  bool ProduceBlock();
  AVFrame* NextAudioFrame();
  void AudioRestart(const TFFRestart& Restart);
  bool BuildAudioFilters(const AVFrame* Frame);
  bool ConvertAudio(AVFrame* Frame);
  bool TakeTempoOutput();
  void EmitBlock(std::vector<int16_t>& Samples, int64_t PTS, double Tempo);
  int32_t Compensation(int32_t Samples, int32_t InRate);

  TFFPlayer* const FOwner;
  const std::shared_ptr<TFFTimeSource> FTime;
  TFFAudioOutputFactory FOutputFactory;
  const TRenderTargetRef FScreen;
  uint64_t FTimeSubscription = 0;
  std::shared_ptr<TWakeLink> FWakeLink;

  std::atomic<bool> FStop{false};
  std::thread FReader, FVideo, FDisplay;

  // The file (set by OpenFile, read-only afterwards).
  TFFFormatContextPtr FFormat;
  QString FFileName;
  int64_t FStartUs = 0;
  int64_t FDuration = -1;
  int32_t FVideoStream = -1;
  // The sound stream the reader hands on (changed only by the reader at a seek, or by OpenFile), and
  // the one the sound decodes (changed by the sound at the restart that carries a new one).
  std::atomic<int32_t> FAudioStream{-1};
  int32_t FPlayedAudioStream = -1;
  // A sound stream opened for the next restart (reader only).
  int32_t FNextAudioStream = -1;
  std::shared_ptr<TFFCodecContextPtr> FNextAudioCodec;
  AVRational FFrameRate{0, 0};
  int64_t FFrameDuration = 40000;
  int64_t FVideoStreamStart = 0;
  QString FRotationFilter;  // the turn by the display matrix, ahead of the user's chain
  std::atomic<int32_t> FFrameWidth{0};
  std::atomic<int32_t> FFrameHeight{0};

  // Serials: every open and seek starts a new one; packets and frames of an older one are dropped.
  std::atomic<uint64_t> FLastSerial{1};
  std::atomic<uint64_t> FSeekAbort{0};  // the video thread stops looking for the target of this seek
  std::atomic<uint64_t> FSeekAbortSeen{0};  // the last abort the video thread (or a newer seek) took in

  // Reader and packet queues (FQueueMutex).
  mutable std::mutex FQueueMutex;
  std::condition_variable FReaderWake;
  std::condition_variable FVideoPacketReady;
  TFFPacketQueue FVideoQueue;
  TFFPacketQueue FAudioQueue;
  std::unique_ptr<TSeekRequest> FPendingSeek;
  bool FReaderEnded = false;

  // Video thread (its own).
  TFFCodecContextPtr FVideoCodec;
  TFFFilterChain FVideoFilter;
  QString FVideoFilterText;
  bool FVideoFilterFailed = false;
  struct TFilterCommand {
    QString Target, Command, Arg;
  };
  std::vector<TFilterCommand> FVideoFilterCommands;  // those the graph took since the last restart

  // Commands for the video filters from other threads (FCommandLock).
  mutable std::mutex FCommandLock;
  std::vector<TFilterCommand> FPendingFilterCommands;
  QStringList FVideoFilterNames;  // the filters of the graph in force
  TFFFrameConverter FConverter;
  std::shared_ptr<TFFPicturePool> FPictures;
  uint64_t FVideoSerial = 0;
  bool FVideoForcedSent = false;  // the forced frame of FVideoSerial went out
  bool FVideoSawFrame = false;
  std::shared_ptr<const TFFRestart> FVideoRestart;
  TFFFramePtr FSeekPending;  // the last frame at or before the seek target
  int64_t FSeekPendingPTS = AV_NOPTS_VALUE;
  int64_t FLastVideoPTS = AV_NOPTS_VALUE;
  TFFFramePtr FRaw;

  // Display (FDisplayMutex).
  mutable std::mutex FDisplayMutex;
  TCountedCondition FDisplayWake;
  TCountedCondition FRoom;               // the frame queue has room
  // The display thread waits with no time limit, the video thread for room or for the pause's end;
  // each with the notifications of its condition it had seen when it last looked.
  bool FDisplayWaiting = false;
  bool FVideoWaiting = false;
  uint64_t FDisplaySeen = 0;
  // The display wake's count when the display thread last began a pass: a wake since then (while
  // the pass let the lock go to show a frame or report) makes it look again instead of waiting.
  uint64_t FDisplayPass = 0;
  uint64_t FVideoSeen = 0;
  std::condition_variable FForcedShown;  // a forced frame was shown (seek and open waiters)
  std::deque<TFFQueuedFrame> FFrames;
  uint64_t FDisplaySerial = 1;   // frames of other serials are dropped
  uint64_t FForcedDone = 0;      // the last serial whose forced frame was shown (or that had none)
  uint64_t FVideoEndSerial = 0;  // the video of this serial has no more frames
  uint64_t FSeekSerial = 0;      // the last seek asked for
  uint64_t FAbortedSerial = 0;   // the last seek abandoned
  bool FStepping = false;
  bool FEndReported = false;
  std::atomic<bool> FSeeking{false};
  bool FSeekExact = false;  // the newest seek shows the frame holding its target
  // A serial's clock starts once its first frame is shown and the frames after it are queued (or
  // there are none): a slow decoder start never makes the sound run ahead of the picture.
  std::atomic<uint64_t> FStartedSerial{0};  // the newest serial whose clock runs
  std::atomic<int64_t> FStartBegan{0};      // when the newest open or seek began (time source)
  std::atomic<bool> FSteppingFlag{false};
  std::shared_ptr<TFFVideoState> FVideoState;

  // Clocks (FClockMutex).
  mutable std::mutex FClockMutex;
  TFFClock FExternal, FAudioClock, FVideoClock;
  bool FAudioFinished = false;  // the sound of FAudioClock.Serial has been played out

  // Current frame (FFrameMutex; FCurrentPTS is also read without it).
  mutable std::mutex FFrameMutex;
  QImage FCurrent;
  double FCurrentAspect = 0;
  uint64_t FCurrentNumber = 0;  // counts the frames shown
  std::shared_ptr<TBitmapHandle> FBitmap;
  uint64_t FBitmapNumber = 0;  // the frame FBitmap holds
  std::atomic<int64_t> FCurrentPTS{AV_NOPTS_VALUE};
  std::atomic<bool> FCurrentAbandoned{false};  // the frame shown came from an abandoned seek

  // Sound: the device, and what only the audio callback touches.
  std::unique_ptr<TFFAudioOutput> FOutput;
  bool FSound = false;
  TFFAudioSpec FDevice;
  int32_t FFrameBytes = 4;  // bytes of one sample of every channel
  TFFCodecContextPtr FAudioCodec;
  TFFFilterChain FAudioFilter;
  QString FAudioFilterText;
  bool FAudioFilterFailed = false;
  bool FAudioFilterEnded = false;
  AVRational FAudioFrameBase{1, 1};
  TFFResampler FResampler;
  std::vector<uint8_t> FConvertedBytes;
  std::unique_ptr<soundtouch::SoundTouch> FTempo;
  bool FTempoActive = false;
  double FTempoValue = 1;
  bool FTempoFlushed = false;
  int64_t FTempoInEnd = AV_NOPTS_VALUE;  // media time just after the last sample put into FTempo
  std::vector<float> FFloat;
  std::vector<int16_t> FConverted;
  std::vector<int16_t> FBlock;  // the block being played
  size_t FBlockPos = 0;         // bytes of FBlock played
  int64_t FBlockPTS = AV_NOPTS_VALUE;
  double FBlockTempo = 1;
  uint64_t FAudioSerial = 0;
  int64_t FAudioTrim = AV_NOPTS_VALUE;                // samples before this time are dropped
  std::atomic<int64_t> FAudioAlign{AV_NOPTS_VALUE};  // a newer trim asked for by Resume
  int64_t FNextAudioPTS = AV_NOPTS_VALUE;
  bool FAudioDrained = false;
  bool FAudioDecoderEnded = false;
  double FDiffAverage = 0;
  int32_t FDiffCount = 0;
  TFFFramePtr FAudioRaw;
  TFFFramePtr FAudioFiltered;
};
