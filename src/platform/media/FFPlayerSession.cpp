/*
 * Plays one file with three threads and the sound callback. The reader demuxes packets into a
 * video and an audio queue, the video thread turns packets into filtered, converted pictures in a
 * short frame queue, and the display thread shows those against the master clock. A seek takes a
 * new serial, which travels through the packet queues in a restart item; work with an older serial
 * is dropped. FQueueMutex guards the packet queues, FDisplayMutex the frame queue and seek state,
 * FClockMutex the clocks; FDisplayMutex is locked before FClockMutex when both are needed. Start
 * needs a successful OpenFile.
 */
#include "platform/media/FFPlayerSession.h"

#include "platform/media/DVDTitleReader.h"

#include <soundtouch/SoundTouch.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/LogSink.h"

namespace {

// The video thread blocks once this many pictures wait, and the clock normally starts only when
// they do.
constexpr size_t kFrameQueueSize = 3;
// A limit over both queues together; the two counts below usually stop the reader earlier.
constexpr int64_t kMaxQueueBytes = 16 * 1024 * 1024;
constexpr int32_t kEnoughVideoPackets = 25;
constexpr int32_t kEnoughAudioPackets = 64;
// The first step back, one second, when an exact seek landed behind its target; HandleFrame
// doubles it at each further try.
constexpr int64_t kSeekRetryStart = 1000000;
// How long an open or a seek may hold the clock and the sound back waiting for its first pictures;
// past it they run (a video stream with no frames for a long while must not silence the sound).
constexpr int64_t kStartLimitUs = 2000000;

void LogWarning(const QString& Text) { PlatformLogW(Text); }

// The turn that shows a picture upright, as a filter chain; empty when it needs none.
QString RotationFilter(int32_t Degrees) {
  // Rounds to the nearest quarter turn: 44 gives 0, 90 gives 1, and 350 gives 4, which wraps to 0.
  const int32_t quarter = ((Degrees + 45) / 90) % 4;
  switch (quarter) {
    case 1:
      return QStringLiteral("transpose=clock");
    case 2:
      return QStringLiteral("hflip,vflip");
    case 3:
      return QStringLiteral("transpose=cclock");
    default:
      return QString();
  }
}

// An empty side adds no comma, which would leave an empty filter in the chain.
QString JoinChains(const QString& First, const QString& Second) {
  if (First.isEmpty()) return Second;
  if (Second.isEmpty()) return First;
  return First + QLatin1Char(',') + Second;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Packet queue and clock

void TFFPacketQueue::Push(TFFQueueItem Item) {
  // Restart and end items hold no data and are left out of the counts. The size is read before the
  // item is moved away. The queue has no lock of its own: callers hold FQueueMutex.
  if (Item.Kind == TFFQueueItem::kPacket) {
    ++FPackets;
    FBytes += Item.Packet->size;
  }
  FItems.push_back(std::move(Item));
}

// Returns false and leaves Item as it was when the queue is empty. The size taken off must equal
// the one Push added, so a packet must not change while queued.
bool TFFPacketQueue::Pop(TFFQueueItem& Item) {
  if (FItems.empty()) return false;
  Item = std::move(FItems.front());
  FItems.pop_front();
  if (Item.Kind == TFFQueueItem::kPacket) {
    --FPackets;
    FBytes -= Item.Packet->size;
  }
  return true;
}

void TFFPacketQueue::Clear() {
  FItems.clear();
  FPackets = 0;
  FBytes = 0;
}

// With Pts 2000000, Speed 1.5 and 500000 us gone since Anchor, the result is 2750000. A clock
// never set stays AV_NOPTS_VALUE.
int64_t TFFClock::Value(int64_t Now) const {
  if (Pts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  if (Paused) return Pts;
  return FFSatAdd(Pts, static_cast<int64_t>(std::llround(double(Now - Anchor) * Speed)));
}

// Paused and Speed are left alone, so a paused clock can be moved and stands still at the new
// time.
void TFFClock::Set(int64_t P, int64_t Now, uint64_t S) {
  Pts = P;
  Anchor = Now;
  Serial = S;
}

void TFFClock::SetPaused(bool P, int64_t Now) {
  if (P == Paused) return;
  // Must run before Paused changes, as Value returns Pts unchanged on a paused clock. On resuming
  // only the anchor moves, so the pause itself is not counted.
  if (P) Pts = Value(Now);
  Anchor = Now;
  Paused = P;
}

void TFFClock::SetSpeed(double S, int64_t Now) {
  // The time run so far is settled at the old speed first: 10 s at 1.0 and then 5 s at 2.0 make 20
  // s.
  if (!Paused) Pts = Value(Now);
  Anchor = Now;
  Speed = S;
}

// ---------------------------------------------------------------------------------------------
// Picture pool

struct TFFPicturePool::TReturn {
  // The shared reference keeps the pool alive while a picture from it is in use, even when the
  // session has gone.
  std::shared_ptr<TFFPicturePool> Pool;
  TBuffer Buffer;
};

TFFPicturePool::~TFFPicturePool() {
  for (const TBuffer& b : FFree) std::free(b.Data);
}

// Formats other than BGR888 count as four bytes a pixel. A line of 101 pixels at three bytes is
// 303, rounded up to 304.
size_t TFFPicturePool::BytesPerLine(int32_t Width, QImage::Format Format) {
  const size_t bytes = size_t(Width) * (Format == QImage::Format_BGR888 ? 3 : 4);
  return (bytes + 3) & ~size_t(3);  // lines start on 32-bit boundaries, as QImage wants
}

// Frees the spares left from another picture size. The caller holds FLock. Going backwards, an
// erase does not shift the entries still to be visited.
void TFFPicturePool::KeepOnly(size_t Size) {
  for (size_t i = FFree.size(); i-- > 0;)
    if (FFree[i].Size != Size) {
      std::free(FFree[i].Data);
      FFree.erase(FFree.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Gives a picture over a spare buffer or a new one, with leftover contents; a null image means a
// bad size or no memory. When the last copy of the QImage goes, Qt calls Release and the buffer
// comes back.
QImage TFFPicturePool::Take(int32_t Width, int32_t Height, QImage::Format Format) {
  if (Width <= 0 || Height <= 0) return QImage();
  const size_t line = BytesPerLine(Width, Format);
  const size_t size = line * size_t(Height);
  TBuffer buffer;
  {
    std::lock_guard lock(FLock);
    KeepOnly(size);
    if (!FFree.empty()) {
      buffer = FFree.back();
      FFree.pop_back();
    }
  }
  if (!buffer.Data) {
    // Size leaves out the padding, as KeepOnly compares plain picture sizes, so each allocation
    // has to add it.
    buffer.Data = static_cast<uint8_t*>(std::malloc(size + FFConverterPadding));
    buffer.Size = size;
    if (!buffer.Data) return QImage();
  }
  auto* info = new TReturn{shared_from_this(), buffer};
  QImage image(buffer.Data, Width, Height, static_cast<qsizetype>(line), Format, &TFFPicturePool::Release, info);
  // A QImage that came out null will not run its cleanup, so the buffer is returned by hand.
  if (image.isNull()) {
    Release(info);
    return QImage();
  }
  return image;
}

void TFFPicturePool::Reserve(int32_t Width, int32_t Height, QImage::Format Format, size_t Count) {
  if (Width <= 0 || Height <= 0) return;
  const size_t size = BytesPerLine(Width, Format) * size_t(Height);
  // Spares beyond FMaxFree would not be kept by Release either.
  Count = std::min(Count, FMaxFree);
  for (;;) {
    {
      std::lock_guard lock(FLock);
      KeepOnly(size);
      if (FFree.size() >= Count) return;
    }
    // Allocated and touched outside the lock: the pictures in use go on coming back meanwhile.
    auto* data = static_cast<uint8_t*>(std::malloc(size + FFConverterPadding));
    if (!data) return;
    // Writing to the memory makes the system supply its pages now and not while the first pictures
    // are converted.
    std::memset(data, 0, size + FFConverterPadding);
    std::lock_guard lock(FLock);
    FFree.push_back(TBuffer{data, size});
  }
}

void TFFPicturePool::Release(void* Info) {
  // Declared outside the lock's scope on purpose: it may hold the last reference to the pool,
  // whose mutex must be unlocked before it is destroyed.
  std::unique_ptr<TReturn> info(static_cast<TReturn*>(Info));
  TFFPicturePool& pool = *info->Pool;
  {
    std::lock_guard lock(pool.FLock);
    // A buffer of an outdated size is taken back too; the next Take or Reserve frees it.
    if (pool.FFree.size() < pool.FMaxFree) {
      pool.FFree.push_back(info->Buffer);
      return;
    }
  }
  std::free(info->Buffer.Data);
}

// ---------------------------------------------------------------------------------------------
// Life

TFFPlayerSession::TFFPlayerSession(TFFPlayer* Owner, std::shared_ptr<TFFTimeSource> Time,
                                   TFFAudioOutputFactory Output, TRenderTargetRef Screen)
    : FOwner(Owner), FTime(std::move(Time)), FOutputFactory(std::move(Output)), FScreen(std::move(Screen)) {
  // The video state may outlive the session in a caller's hands: its wake-up goes through a link
  // that the session cuts when it ends.
  FPictures = std::make_shared<TFFPicturePool>(kFrameQueueSize + 4);
  FWakeLink = std::make_shared<TWakeLink>();
  FWakeLink->Session = this;
  FVideoState = std::make_shared<TFFVideoState>([link = FWakeLink] {
    // Held during the wake-up, so Join cannot clear Session while it is in use.
    std::lock_guard lock(link->Lock);
    if (link->Session) link->Session->Wake();
  });
}

TFFPlayerSession::~TFFPlayerSession() { Join(); }

thread_local const TFFPlayerSession* TFFPlayerSession::FThreadSession = nullptr;

// libavformat asks this during blocking reads; a nonzero answer makes them give up, so Join is not
// held up by a stalled source.
int TFFPlayerSession::InterruptCallback(void* Opaque) {
  return static_cast<const TFFPlayerSession*>(Opaque)->FStop.load() ? 1 : 0;
}

// A choice that is not an audio stream falls back to the first one, and -1 means the file has
// none.
int32_t TFFPlayerSession::WantedAudioStream() const {
  const int32_t wanted = FOwner->FAudioStreamIndex;
  if (FFStreamIs(FFormat.get(), wanted, AVMEDIA_TYPE_AUDIO)) return wanted;
  for (int32_t i = 0; i < static_cast<int32_t>(FFormat->nb_streams); ++i)
    if (FFStreamIs(FFormat.get(), i, AVMEDIA_TYPE_AUDIO)) return i;
  return -1;
}

QString TFFPlayerSession::VideoChain(const QString& Filters) const {
  // A DVD title asking for it deinterlaces its interlaced pictures before the owner's filters.
  const QString OwnerFilters = DVDTitleVideoFilters(FFileName, Filters);
  // A text subtitle stream is drawn by libass over the pictures, read from the file itself ("si": its
  // place among the file's subtitle streams). Streams of pictures are not drawn.
  const int32_t chosen = FOwner->FSubtitleStreamIndex;
  if (!FFStreamIs(FFormat.get(), chosen, AVMEDIA_TYPE_SUBTITLE)) return OwnerFilters;
  const AVCodecDescriptor* desc = avcodec_descriptor_get(FFormat->streams[chosen]->codecpar->codec_id);
  if (!desc || !(desc->props & AV_CODEC_PROP_TEXT_SUB)) return OwnerFilters;
  // With video 0, audio 1 and subtitles 2 and 3, choosing stream 3 counts one subtitle stream
  // before it and gives si=1.
  int32_t place = 0;
  for (int32_t i = 0; i < chosen; ++i)
    if (FFStreamIs(FFormat.get(), i, AVMEDIA_TYPE_SUBTITLE)) ++place;
  const QString subtitles =
      QStringLiteral("subtitles=") + FFFilterPathArgument(FFileName) + QStringLiteral(":si=") + QString::number(place);
  return JoinChains(OwnerFilters, subtitles);
}

// Runs on the reader thread during a seek. The new decoder is opened before anything changes. The
// reader then queues the new stream, while the callback keeps the old decoder until a restart
// brings it the new one.
void TFFPlayerSession::TakeAudioStreamChoice() {
  if (!FSound || FOwner->FDisableAudio) return;
  const int32_t wanted = WantedAudioStream();
  if (wanted < 0 || wanted == FAudioStream) return;
  auto codec = std::make_shared<TFFCodecContextPtr>();
  QString error;
  if (!FFOpenStreamDecoder(FFormat.get(), wanted, 1, *codec, error)) {
    // The sound stays on its stream.
    FOwner->SetLastError(error);
    return;
  }
  FAudioStream = wanted;
  FNextAudioStream = wanted;
  FNextAudioCodec = std::move(codec);
}

// Picks the streams, opens their decoders and tries out the filters. A failed audio decoder costs
// only the sound when there is video, but a filter chain that cannot be configured fails the open,
// while one set later is just left out.
bool TFFPlayerSession::OpenFile(const QString& FileName, QString& Error) {
  const AVIOInterruptCB interrupt{&TFFPlayerSession::InterruptCallback, this};
  if (!FFOpenInputFile(FileName, QString(), FFormat, Error, &interrupt)) return false;
  FFileName = FileName;
  // Subtracted from the stream times from here on, so that positions count from the start of the
  // file even when its time stamps do not.
  FStartUs = FFormat->start_time != AV_NOPTS_VALUE ? FFormat->start_time : 0;
  FDuration = FFormat->duration != AV_NOPTS_VALUE ? FFormat->duration : -1;

  const int32_t streams = static_cast<int32_t>(FFormat->nb_streams);
  if (!FOwner->FDisableVideo)
    for (int32_t i = 0; i < streams && FVideoStream < 0; ++i)
      if (FFStreamIs(FFormat.get(), i, AVMEDIA_TYPE_VIDEO)) FVideoStream = i;
  if (!FOwner->FDisableAudio) FAudioStream = WantedAudioStream();
  if (FVideoStream < 0 && FAudioStream < 0) {
    Error = QStringLiteral("\"%1\" has no stream to play").arg(FileName);
    return false;
  }

  QString videoFilters, audioFilters;
  {
    std::lock_guard lock(FOwner->FSettingsGuard);
    videoFilters = FOwner->FVideoFilters;
    audioFilters = FOwner->FAudioFilters;
  }
  // Kept for the error message, which should quote the owner's text without the turn or subtitles
  // added to it.
  const QString ownerVideoFilters = videoFilters;
  videoFilters = VideoChain(videoFilters);

  if (FVideoStream >= 0) {
    if (!FFOpenStreamDecoder(FFormat.get(), FVideoStream, 0, FVideoCodec, Error)) return false;
    const AVStream* st = FFormat->streams[FVideoStream];
    FFrameRate = FFValidRational(st->avg_frame_rate)
                     ? st->avg_frame_rate
                     : (FFValidRational(st->r_frame_rate) ? st->r_frame_rate : AVRational{0, 0});
    // 24000/1001 frames a second give 41708 us; without a usable rate 40000 us are assumed.
    if (FFValidRational(FFrameRate)) FFrameDuration = av_rescale(1000000, FFrameRate.den, FFrameRate.num);
    if (FFrameDuration <= 0) FFrameDuration = 40000;
    FVideoStreamStart = st->start_time != AV_NOPTS_VALUE
                            ? FFSatSub(av_rescale_q(st->start_time, st->time_base, FFMicroseconds), FStartUs)
                            : 0;
    if (FOwner->FAutoRotate) FRotationFilter = RotationFilter(FFStreamRotation(st));
    const QString chain = JoinChains(FRotationFilter, videoFilters);
    int32_t width = st->codecpar->width, height = st->codecpar->height;
    if (!chain.isEmpty()) {
      // Only learns the output size and refuses a bad chain early; the playing chain is built from
      // decoded frames in BuildVideoFilters.
      TFFFilterChain probe;
      QString error;
      if (!probe.ConfigureVideo(chain, FFVideoFilterInputOf(st), error)) {
        Error = QStringLiteral("Video filters \"%1\": %2").arg(ownerVideoFilters, error);
        return false;
      }
      width = probe.OutputWidth();
      height = probe.OutputHeight();
      if (!FFFrameSizeAllowed(width, height)) {
        Error = QStringLiteral("The filtered picture size %1x%2 is beyond the supported limit").arg(width).arg(height);
        return false;
      }
    }
    FFrameWidth = width;
    FFrameHeight = height;
  }

  if (FAudioStream >= 0) {
    QString error;
    if (!FFOpenStreamDecoder(FFormat.get(), FAudioStream, 1, FAudioCodec, error)) {
      if (FVideoStream < 0) {
        Error = error;
        return false;
      }
      LogWarning(QStringLiteral("TFFPlayer: %1; the picture plays without sound").arg(error));
      FAudioStream = -1;
    } else if (!audioFilters.isEmpty()) {
      TFFFilterChain probe;
      if (!probe.ConfigureAudio(audioFilters, AudioFilterInput(), error)) {
        Error = QStringLiteral("Audio filters \"%1\": %2").arg(audioFilters, error);
        return false;
      }
    }
  }
  // FAudioStream is what the reader queues, FPlayedAudioStream what the callback decodes. They
  // differ between a change of stream and its restart.
  FPlayedAudioStream = FAudioStream;
  return true;
}

// The clocks and the start time are set before the threads run, and the device is released last,
// so nothing reads them half set.
void TFFPlayerSession::Start(bool Paused) {
  FVideoState->paused = Paused ? 1 : 0;
  if (FAudioStream >= 0) {
    QString error;
    FSound = OpenSound(error);
    if (!FSound) TFFPlayer::LogNoSound(error);
  }
  const int64_t now = FTime->NowUs();
  const double speed = FOwner->FPlaybackSpeed;
  {
    std::lock_guard lock(FClockMutex);
    for (TFFClock* c : {&FExternal, &FAudioClock, &FVideoClock}) {
      c->Speed = speed;
      c->Paused = Paused;
      c->Anchor = now;
    }
    // Serial 1 is also that of the first restart, so MasterClock can use this clock until a
    // picture or the sound sets a time.
    FExternal.Set(0, now, 1);
  }
  FStartBegan = now;
  FTimeSubscription = FTime->Subscribe([this] { Wake(); });
  FReader = std::thread([this] { ReaderLoop(); });
  if (FVideoStream >= 0) FVideo = std::thread([this] { VideoLoop(); });
  FDisplay = std::thread([this] { DisplayLoop(); });
  if (FSound) FOutput->SetPaused(Paused);
}

void TFFPlayerSession::WaitFirstFrame() {
  std::unique_lock lock(FDisplayMutex);
  // The display completes a serial without pictures as well, so a file with only sound does not
  // wait here for ever.
  FForcedShown.wait(lock, [this] { return FStop || FForcedDone >= 1; });
}

// FStop is set first, then each condition is notified under its mutex: a thread that has tested
// FStop but does not sleep yet still holds the mutex and cannot miss the notice.
void TFFPlayerSession::RequestStop() {
  FStop = true;
  {
    std::lock_guard lock(FQueueMutex);
    FReaderWake.notify_all();
    FVideoPacketReady.notify_all();
  }
  {
    std::lock_guard lock(FDisplayMutex);
    FDisplayWake.notify_all();
    FRoom.notify_all();
    FForcedShown.notify_all();
  }
}

// May run again, as the destructor does: whatever has already ended is skipped. A session thread
// that calls it is not joined, since waiting for itself would never end.
void TFFPlayerSession::Join() {
  RequestStop();
  // The device's callback ends before the queues and clocks it uses go.
  if (FOutput) {
    FOutput->Close();
    FOutput.reset();
  }
  for (std::thread* t : {&FReader, &FVideo, &FDisplay})
    if (t->joinable() && t->get_id() != std::this_thread::get_id()) t->join();
  if (FTimeSubscription) {
    FTime->Unsubscribe(FTimeSubscription);
    FTimeSubscription = 0;
  }
  std::lock_guard lock(FWakeLink->Lock);
  // From here on a video state kept by someone else wakes nobody.
  FWakeLink->Session = nullptr;
}

// Locks FDisplayMutex, so a caller that already holds it would deadlock.
void TFFPlayerSession::Wake() {
  std::lock_guard lock(FDisplayMutex);
  FDisplayWake.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Control

void TFFPlayerSession::SetRunning(bool Running) {
  // One reading of the time serves the three clocks, so they stop and go together.
  const int64_t now = FTime->NowUs();
  {
    std::lock_guard lock(FClockMutex);
    for (TFFClock* c : {&FExternal, &FAudioClock, &FVideoClock}) c->SetPaused(!Running, now);
  }
  if (FSound) FOutput->SetPaused(!Running);
}

// Also ends a running step. The owner is told after the mutex is released, so that a listener may
// call back into the session.
void TFFPlayerSession::Pause() {
  {
    std::lock_guard lock(FDisplayMutex);
    if (FVideoState->paused && !FStepping) return;
    FStepping = false;
    FSteppingFlag = false;
    FVideoState->paused = 1;
    FDisplayWake.notify_all();
  }
  SetRunning(false);
  FOwner->ChangeState(this, psPause);
}

void TFFPlayerSession::Resume() {
  {
    std::lock_guard lock(FDisplayMutex);
    // A running step has paused at 0 like normal play; only FStepping tells them apart.
    if (!FVideoState->paused && !FStepping) return;
    FStepping = false;
    FSteppingFlag = false;
    FVideoState->paused = 0;
    // Lets a session that resumes after its end report the end again.
    FEndReported = false;
    FDisplayWake.notify_all();
    FRoom.notify_all();
  }
  // After steps or a paused seek the sound may lag behind the picture: it goes on from the picture.
  if (FVideoStream >= 0) FAudioAlign = FCurrentPTS.load();
  SetRunning(true);
  FOwner->ChangeState(this, psResume);
}

// The clocks and the sound stay stopped while paused goes to 0, which lets the video thread and
// the display pass one frame on; FinishStep then pauses again. Without video there is nothing to
// step, so it only pauses.
void TFFPlayerSession::Step() {
  SetRunning(false);
  if (FVideoStream < 0) {
    FVideoState->paused = 1;
    FOwner->ChangeState(this, psPause);
    return;
  }
  // The step's state goes out before the display can end the step with psPause.
  FOwner->ChangeState(this, psStep);
  std::lock_guard lock(FDisplayMutex);
  FStepping = true;
  FSteppingFlag = true;
  FVideoState->paused = 0;
  FDisplayWake.notify_all();
  FRoom.notify_all();
}

// Returns the serial to give to WaitSeek. Only the newest request is kept, so a seek the reader
// has not begun is simply replaced.
uint64_t TFFPlayerSession::RequestSeek(int64_t Target, TSeekFlags Flags) {
  TSeekRequest request;
  request.Flags = Flags;
  // A byte position has no time to compare frames with, so the first picture decoded there will
  // do.
  request.Exact = !Flags.Contains(sfByte);
  request.Target = Target;
  if (Flags.Contains(sfFrame) && !Flags.Contains(sfByte)) {
    // A frame number: its time on the video's frame rate.
    const int64_t frames = std::clamp<int64_t>(Target, 0, int64_t(1) << 40);
    // Frame 100 at 25 frames a second lies 4000000 us after the start of the video stream.
    request.Target = FFValidRational(FFrameRate)
                         ? FFSatAdd(FVideoStreamStart, av_rescale_q(frames, av_inv_q(FFrameRate), FFMicroseconds))
                         : FFSatAdd(FVideoStreamStart, frames * FFrameDuration);
  }
  // Keeps later sums and differences with this time far from overflowing.
  request.Target = std::clamp<int64_t>(request.Target, -(INT64_MAX / 4), INT64_MAX / 4);
  // Must come before the new serial: Starting would otherwise pair that serial with the old start
  // time and could take its two seconds as over.
  FStartBegan = FTime->NowUs();
  // Frames and blocks of older serials are stale from here, even before the reader sees the
  // request.
  const uint64_t serial = ++FLastSerial;
  request.Serial = serial;
  {
    std::lock_guard lock(FDisplayMutex);
    FDisplaySerial = serial;
    FSeekSerial = serial;
    FSeeking = true;
    FSeekExact = request.Exact;
    NoteAbortSeen();  // a newer seek supersedes an older abort
    FEndReported = false;
    FVideoState->eof = 0;
    FFrames.clear();
    FRoom.notify_all();
    FDisplayWake.notify_all();
  }
  // The picture Resume aligned the sound to belongs to the old position; kept, it could cut sound
  // after a jump back.
  FAudioAlign = AV_NOPTS_VALUE;
  // Without video no forced picture will set the external clock, so it is moved to the target
  // here.
  if (FVideoStream < 0 && request.Exact) {
    std::lock_guard lock(FClockMutex);
    FExternal.Set(std::max<int64_t>(request.Target, 0), FTime->NowUs(), serial);
  }
  {
    std::lock_guard lock(FQueueMutex);
    FPendingSeek = std::make_unique<TSeekRequest>(request);
    FReaderWake.notify_all();
  }
  return serial;
}

void TFFPlayerSession::WaitSeek(uint64_t Serial) {
  std::unique_lock lock(FDisplayMutex);
  // Later serials count too, so a wait for a seek that was overtaken ends when the newer one is
  // done or aborted.
  FForcedShown.wait(lock, [&] { return FStop || FForcedDone >= Serial || FAbortedSerial >= Serial; });
}

// Raises the seen mark to the newest abort and never lowers it. A failed exchange reloads the
// mark, so the loop ends when another thread has raised it far enough.
uint64_t TFFPlayerSession::NoteAbortSeen() {
  const uint64_t aborted = FSeekAbort.load();
  uint64_t seen = FSeekAbortSeen.load();
  while (seen < aborted && !FSeekAbortSeen.compare_exchange_weak(seen, aborted)) {
  }
  return aborted;
}

bool TFFPlayerSession::SeekRequestPending() const {
  std::lock_guard lock(FQueueMutex);
  return FPendingSeek != nullptr;
}

bool TFFPlayerSession::ExactSeekRunning() const {
  std::lock_guard lock(FDisplayMutex);
  return FSeeking && FSeekExact && FForcedDone < FSeekSerial && FAbortedSerial < FSeekSerial;
}

// True from an abort until a picture completes that serial or a newer seek takes over.
bool TFFPlayerSession::SeekGivenUp() const {
  std::lock_guard lock(FDisplayMutex);
  return FSeekSerial > 0 && FAbortedSerial >= FSeekSerial && FForcedDone < FSeekSerial;
}

void TFFPlayerSession::ResetSeekingFlag() {
  // These checks come before FDisplayMutex is taken, so it is not nested with FQueueMutex. A seek
  // still at work keeps the flag.
  if (SeekRequestPending() || SeekAbortPending()) return;
  std::lock_guard lock(FDisplayMutex);
  if (FSeeking && FSeekExact && FForcedDone < FSeekSerial && FAbortedSerial < FSeekSerial) return;
  FSeeking = false;
  FForcedShown.notify_all();
}

// Does not stop the reader. The video thread sees FSeekAbort in HandleFrame, stops holding frames
// back for the target and shows what it has.
void TFFPlayerSession::AbortSeek() {
  std::lock_guard lock(FDisplayMutex);
  if (!FSeeking) return;
  FAbortedSerial = FSeekSerial;
  FSeekAbort = FSeekSerial;
  FSeeking = false;
  FForcedShown.notify_all();
}

void TFFPlayerSession::SpeedChanged(double Speed) {
  const int64_t now = FTime->NowUs();
  {
    std::lock_guard lock(FClockMutex);
    for (TFFClock* c : {&FExternal, &FAudioClock, &FVideoClock}) c->SetSpeed(Speed, now);
  }
  // The display may be asleep for a time worked out at the old speed and has to reckon again.
  Wake();
}

// With video the position is that of the picture shown; with sound alone it is the master clock,
// not below 0.
int64_t TFFPlayerSession::CurrentPTS() const {
  if (FVideoStream >= 0) return FCurrentPTS;
  std::lock_guard lock(FClockMutex);
  const int64_t value = MasterClock(FTime->NowUs(), FLastSerial);
  return value == AV_NOPTS_VALUE ? value : std::max<int64_t>(value, 0);
}

QImage TFFPlayerSession::CurrentFrame(int64_t* PTS) const {
  // ShowFrame writes the picture and its time under this lock, so the two read here belong
  // together.
  std::lock_guard lock(FFrameMutex);
  if (PTS) *PTS = FCurrent.isNull() ? AV_NOPTS_VALUE : FCurrentPTS.load();
  return FCurrent;
}

PBitmap TFFPlayerSession::GetBitmapPtr() {
  if (FSeeking) return nullptr;
  std::lock_guard lock(FFrameMutex);
  if (FCurrent.isNull()) return nullptr;
  // The bitmap is filled again only when another picture has been shown since the last call.
  if (FBitmap && FBitmapNumber == FCurrentNumber) return FBitmap;
  QString error;
  if (!ReuseBitmapHandle(FBitmap, FCurrent.width(), FCurrent.height(), 32, error)) return nullptr;
  const int32_t w = FCurrent.width(), h = FCurrent.height();
  // Both formats have four bytes a pixel and can be copied line by line; the 24-bit pictures made
  // for a hook are converted first.
  if (FCurrent.format() == QImage::Format_RGB32 || FCurrent.format() == QImage::Format_ARGB32) {
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(FBitmap->Pixels.scanLine(y), FCurrent.constScanLine(y), size_t(w) * 4);
  } else {
    const QImage source = FCurrent.convertToFormat(QImage::Format_RGB32);
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(FBitmap->Pixels.scanLine(y), source.constScanLine(y), size_t(w) * 4);
  }
  FBitmapNumber = FCurrentNumber;
  return FBitmap;
}

PBitmap TFFPlayerSession::GetRGBConverterDIB() const {
  std::lock_guard lock(FFrameMutex);
  return FBitmap;
}

// The picture is taken out under the lock and drawn without it, so drawing does not block other
// readers. Copying a QImage only shares its pixels.
void TFFPlayerSession::RecreateScreen() {
  QImage frame;
  double aspect;
  {
    std::lock_guard lock(FFrameMutex);
    frame = FCurrent;
    aspect = FCurrentAspect;
  }
  if (!frame.isNull() && !FOwner->FDisableDisplay) FScreen.ShowFrame(frame, ScreenAspect(aspect), FOwner->FBackColor);
}

double TFFPlayerSession::ScreenAspect(double FrameAspect) const {
  const float wanted = FOwner->FAspectRatio;
  return wanted > 0 ? wanted : FrameAspect;
}

// ---------------------------------------------------------------------------------------------
// Reader

bool TFFPlayerSession::QueuesFull() const {
  // The byte limit comes first: in a file whose streams lie far apart, one queue could otherwise
  // grow without end while the other stays short.
  if (FVideoQueue.Bytes() + FAudioQueue.Bytes() > kMaxQueueBytes) return true;
  const bool videoEnough = FVideoStream < 0 || FVideoQueue.Packets() >= kEnoughVideoPackets;
  const bool audioEnough = !FSound || FAudioQueue.Packets() >= kEnoughAudioPackets;
  return videoEnough && audioEnough;
}

// The caller holds FQueueMutex. Both queues get the same restart with the filter texts as they are
// now, so filter changes take effect at a seek. Without a request it is the first one: serial 1
// and no target.
void TFFPlayerSession::PushRestart(const TSeekRequest* Request, bool Positioned) {
  auto restart = std::make_shared<TFFRestart>();
  restart->Serial = Request ? Request->Serial : 1;
  // When the demuxer could not be moved, reading goes on where it was, and holding frames back for
  // the target would make no sense.
  restart->Exact = Request && Request->Exact && Positioned;
  restart->Target = Request ? Request->Target : AV_NOPTS_VALUE;
  restart->Back = Request ? Request->Back : 0;
  restart->Positioned = Positioned;
  {
    std::lock_guard lock(FOwner->FSettingsGuard);
    restart->VideoFilters = FOwner->FVideoFilters;
    restart->AudioFilters = FOwner->FAudioFilters;
  }
  restart->VideoFilters = VideoChain(restart->VideoFilters);
  // A seek overtaken before this point leaves the decoder here for the next restart to carry.
  if (FNextAudioCodec) {
    restart->AudioStream = FNextAudioStream;
    restart->AudioCodec = std::move(FNextAudioCodec);
    FNextAudioStream = -1;
  }
  if (FVideoStream >= 0) {
    TFFQueueItem item;
    item.Kind = TFFQueueItem::kRestart;
    item.Restart = restart;
    FVideoQueue.Push(std::move(item));
  }
  if (FSound) {
    TFFQueueItem item;
    item.Kind = TFFQueueItem::kRestart;
    item.Restart = restart;
    FAudioQueue.Push(std::move(item));
  }
  FVideoPacketReady.notify_all();
}

// Called without FQueueMutex, as it reads the file. Read receives the packets met on the way, for
// the reader to queue after the restart. False means the position could not be reached.
bool TFFPlayerSession::PerformSeek(const TSeekRequest& Request, std::vector<TFFPacketPtr>& Read) {
  AVFormatContext* fmt = FFormat.get();
  if (!fmt->pb || !(fmt->pb->seekable & AVIO_SEEKABLE_NORMAL)) return false;
  if (Request.Flags.Contains(sfByte)) {
    const int64_t position = std::max<int64_t>(Request.Target, 0);
    if (!(fmt->iformat->flags & AVFMT_NO_BYTE_SEEK)) return av_seek_frame(fmt, -1, position, AVSEEK_FLAG_BYTE) >= 0;
    // The demuxer cannot seek by bytes (MP4): the position is taken as the same share of the length.
    const int64_t size = avio_size(fmt->pb);
    if (size <= 0 || FDuration <= 0) return false;
    // Byte 250000000 of a 1000000000-byte file lasting 100 s becomes 25 s.
    return FFSeekDemuxer(fmt, -1, av_rescale(std::min(position, size), FDuration, size), FStartUs, false);
  }
  // Back is 0 at the first try; a retry starts earlier and keeps the same target.
  const int64_t at = FFSatSub(Request.Target, Request.Back);
  if (FVideoStream < 0) {
    const bool atStart = at <= 0;
    return FFSeekDemuxer(fmt, -1, atStart ? 0 : at, FStartUs, atStart);
  }
  // The audio read on the way to the key frame is played from there as before.
  const auto keepAudio = [&](AVPacket* p) {
    if (p->stream_index != FAudioStream || !FSound) return;
    TFFPacketPtr audio = FFAllocPacket();
    av_packet_ref(audio.get(), p);
    Read.push_back(std::move(audio));
  };
  TFFPacketPtr key = FFAllocPacket();
  const bool positioned = FFSeekKeyPacket(fmt, FVideoStream, at, FStartUs, FVideoStreamStart, key.get(), keepAudio);
  if (positioned && key->data) Read.push_back(std::move(key));
  return positioned;
}

// The mutex is released only around work on the file, so after each such piece the loop looks for
// a newer seek or a stop before it touches the queues.
void TFFPlayerSession::ReaderLoop() {
  TThreadMark mark(this);
  TFFPacketPtr packet = FFAllocPacket();
  std::unique_lock lock(FQueueMutex);
  PushRestart(nullptr, true);
  while (!FStop) {
    if (FPendingSeek) {
      const std::unique_ptr<TSeekRequest> request = std::move(FPendingSeek);
      lock.unlock();
      TakeAudioStreamChoice();
      std::vector<TFFPacketPtr> read;
      const bool positioned = PerformSeek(*request, read);
      lock.lock();
      if (FPendingSeek) continue;  // a newer seek came meanwhile
      // The order matters: old packets go, the restart follows, then the new packets, so each
      // decoder is flushed before it meets data of the new position.
      FVideoQueue.Clear();
      FAudioQueue.Clear();
      FReaderEnded = false;
      PushRestart(request.get(), positioned);
      for (TFFPacketPtr& p : read) {
        TFFQueueItem item;
        const bool video = p->stream_index == FVideoStream;
        item.Packet = std::move(p);
        (video ? FVideoQueue : FAudioQueue).Push(std::move(item));
      }
      FVideoPacketReady.notify_all();
      continue;
    }
    if (FReaderEnded || QueuesFull()) {
      // Needs no condition, as the loop tests everything again after a wake-up. After the end of
      // the file only a seek or a stop leads on.
      FReaderWake.wait(lock);
      continue;
    }
    lock.unlock();
    const int r = av_read_frame(FFormat.get(), packet.get());
    lock.lock();
    // The packet was read at the old position and must not land behind the new restart.
    if (FPendingSeek || FStop) {
      av_packet_unref(packet.get());
      continue;
    }
    if (r < 0) {
      // The end of the file, or a read error in a damaged one: what was read plays out.
      if (FVideoStream >= 0) FVideoQueue.Push(TFFQueueItem{TFFQueueItem::kEnd, nullptr, nullptr});
      if (FSound) FAudioQueue.Push(TFFQueueItem{TFFQueueItem::kEnd, nullptr, nullptr});
      FReaderEnded = true;
      FVideoPacketReady.notify_all();
      continue;
    }
    const int index = packet->stream_index;
    if ((index == FVideoStream && FVideoStream >= 0) || (index == FAudioStream && FSound)) {
      TFFQueueItem item;
      item.Packet = FFAllocPacket();
      // Moving leaves packet empty for the next read, so nothing has to be copied or freed.
      av_packet_move_ref(item.Packet.get(), packet.get());
      if (index == FVideoStream) {
        FVideoQueue.Push(std::move(item));
        // Only the video thread sleeps on its queue; the sound callback looks into its own each
        // time it runs.
        FVideoPacketReady.notify_all();
      } else {
        FAudioQueue.Push(std::move(item));
      }
    } else {
      av_packet_unref(packet.get());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Video

void TFFPlayerSession::VideoLoop() {
  TThreadMark mark(this);
  try {
    FRaw = FFAllocFrame();
    for (;;) {
      TFFQueueItem item;
      {
        std::unique_lock lock(FQueueMutex);
        FVideoPacketReady.wait(lock, [this] { return FStop || !FVideoQueue.Empty(); });
        if (FStop) break;
        FVideoQueue.Pop(item);
        FReaderWake.notify_all();
      }
      if (item.Kind == TFFQueueItem::kRestart) {
        VideoRestart(*item.Restart);
        continue;
      }
      // HandleFrame uses FVideoRestart, which is unset until the first restart.
      if (FVideoSerial == 0) continue;
      AVCodecContext* codec = FVideoCodec.get();
      const bool end = item.Kind == TFFQueueItem::kEnd;
      int sent = avcodec_send_packet(codec, end ? nullptr : item.Packet.get());
      for (;;) {
        const int r = avcodec_receive_frame(codec, FRaw.get());
        // A decoder with frames waiting refuses input. They are taken out first and the same
        // packet is sent again, or it would be lost.
        if (r == AVERROR(EAGAIN) && sent == AVERROR(EAGAIN)) {
          sent = avcodec_send_packet(codec, end ? nullptr : item.Packet.get());
          continue;
        }
        if (r < 0) break;  // more input wanted, the end, or a damaged packet (skipped)
        FilterVideo(FRaw.get());
        if (FStop) break;
      }
      if (end) VideoEnded();
    }
  } catch (const std::exception& e) {
    LogWarning(QStringLiteral("TFFPlayer video thread: %1").arg(QString::fromUtf8(e.what())));
    std::lock_guard lock(FDisplayMutex);
    // Marks this serial as ended, so the display does not wait for pictures that will not come.
    FVideoEndSerial = FVideoSerial;
    FDisplayWake.notify_all();
  }
}

// Flushes the decoder so that no picture refers to data from before the seek, and forgets the
// frame held for the old target. With FVideoForcedSent cleared, one frame of the new serial is
// again shown regardless of clock and pause.
void TFFPlayerSession::VideoRestart(const TFFRestart& Restart) {
  NoteAbortSeen();
  avcodec_flush_buffers(FVideoCodec.get());
  FVideoSerial = Restart.Serial;
  FVideoRestart = std::make_shared<TFFRestart>(Restart);
  FVideoForcedSent = false;
  FVideoSawFrame = false;
  FSeekPending.reset();
  FSeekPendingPTS = AV_NOPTS_VALUE;
  FLastVideoPTS = AV_NOPTS_VALUE;
  // The filters start afresh at every restart, with the chain in force from here on.
  FVideoFilter.Reset();
  FVideoFilterText = JoinChains(FRotationFilter, Restart.VideoFilters);
  FVideoFilterFailed = false;
  FVideoFilterCommands.clear();
  SetVideoFilterNames({});
}

// A stamp of 90000 on a 1/90000 base is 1000000 us; with FStartUs 400000 the result is 600000.
// Filtered frames use pts alone, as FilterVideo stored the chosen stamp there.
int64_t TFFPlayerSession::FrameTime(const AVFrame* Frame, AVRational TimeBase, bool Filtered) const {
  int64_t ts;
  if (Filtered)
    ts = Frame->pts;
  else if (FOwner->FCorrectFramePTS || Frame->pts == AV_NOPTS_VALUE)
    ts = Frame->best_effort_timestamp != AV_NOPTS_VALUE ? Frame->best_effort_timestamp : Frame->pts;
  else
    ts = Frame->pts;
  if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return FFSatSub(av_rescale_q(ts, TimeBase, FFMicroseconds), FStartUs);
}

// Runs for each frame; the rebuilt flag tells when the graph is new and needs its commands again.
// After a refusal the chain stays off until the next restart.
bool TFFPlayerSession::BuildVideoFilters(const AVFrame* Frame) {
  const AVRational rate = FFrameRate.num > 0 ? FFrameRate : AVRational{0, 1};
  QString error;
  bool rebuilt = false;
  if (FVideoFilter.ConfigureVideoFor(FVideoFilterText, Frame, FFormat->streams[FVideoStream]->time_base, rate, error,
                                     &rebuilt)) {
    ApplyVideoFilterCommands(rebuilt);
    return true;
  }
  SetVideoFilterNames({});
  // A chain set for a later seek that libavfilter refuses: the pictures go on unfiltered.
  FOwner->SetLastError(QStringLiteral("Video filters \"%1\": %2").arg(FVideoFilterText, error));
  LogWarning(QStringLiteral("TFFPlayer: ") + FOwner->LastErrMsg());
  FVideoFilterFailed = true;
  return false;
}

void TFFPlayerSession::SetVideoFilterNames(const QStringList& Names) {
  std::lock_guard lock(FCommandLock);
  FVideoFilterNames = Names;
  // With no filters left, commands still waiting have no receiver.
  if (Names.isEmpty()) FPendingFilterCommands.clear();
}

// True means accepted, not yet carried out: the video thread sends the command before its next
// frame enters the chain. A name the running chain does not have is refused.
bool TFFPlayerSession::QueueVideoFilterCommand(const QString& Target, const QString& Command, const QString& Arg) {
  if (Target.isEmpty() || Command.isEmpty()) return false;
  std::lock_guard lock(FCommandLock);
  if (!FVideoFilterNames.contains(Target)) return false;
  FPendingFilterCommands.push_back({Target, Command, Arg});
  return true;
}

void TFFPlayerSession::ApplyVideoFilterCommands(bool Rebuilt) {
  std::vector<TFilterCommand> pending;
  if (Rebuilt) {
    SetVideoFilterNames(FVideoFilter.FilterNames());
    // A graph built anew from the chain text gets what the old one had been told since.
    for (const TFilterCommand& c : FVideoFilterCommands) FVideoFilter.SendCommand(c.Target, c.Command, c.Arg);
  }
  {
    std::lock_guard lock(FCommandLock);
    // The swap empties the list under the lock, so callers are not kept waiting while libavfilter
    // works on the commands.
    pending.swap(FPendingFilterCommands);
  }
  for (TFilterCommand& c : pending) {
    const int r = FVideoFilter.SendCommand(c.Target, c.Command, c.Arg);
    if (r < 0) {
      LogWarning(QStringLiteral("TFFPlayer: filter command %1 %2 %3: %4").arg(c.Target, c.Command, c.Arg, FFErrorText(r)));
      continue;
    }
    // Only the latest argument for a target and command is kept, so the list stays short and a
    // rebuilt graph gets the current values. Refused commands are not recorded.
    auto same = std::find_if(FVideoFilterCommands.begin(), FVideoFilterCommands.end(), [&](const TFilterCommand& k) {
      return k.Target == c.Target && k.Command == c.Command;
    });
    if (same != FVideoFilterCommands.end())
      same->Arg = c.Arg;
    else
      FVideoFilterCommands.push_back(std::move(c));
  }
}

void TFFPlayerSession::FilterVideo(AVFrame* Raw) {
  const AVStream* st = FFormat->streams[FVideoStream];
  if (FVideoFilterText.isEmpty() || FVideoFilterFailed || !BuildVideoFilters(Raw)) {
    TFFFramePtr frame = FFAllocFrame();
    // Moving the data leaves the decoder's frame empty and ready for the next receive.
    av_frame_move_ref(frame.get(), Raw);
    const int64_t pts = FrameTime(frame.get(), st->time_base, false);
    HandleFrame(std::move(frame), pts);
    return;
  }
  // The chain carries the chosen time stamp.
  const int64_t ts = FOwner->FCorrectFramePTS || Raw->pts == AV_NOPTS_VALUE ? Raw->best_effort_timestamp : Raw->pts;
  Raw->pts = ts;
  if (!FVideoFilter.Push(Raw)) {
    av_frame_unref(Raw);
    return;
  }
  PullFiltered();
}

// One frame put in may give none, one or several. A negative result means that the chain wants
// more input or is flushed.
void TFFPlayerSession::PullFiltered() {
  for (;;) {
    TFFFramePtr frame = FFAllocFrame();
    if (FVideoFilter.Pull(frame.get()) < 0) return;
    // OpenFile tested the size of the first chain only; one set since may give another.
    if (!FFFrameSizeAllowed(frame->width, frame->height)) continue;
    const int64_t pts = FrameTime(frame.get(), FVideoFilter.OutputTimeBase(), true);
    HandleFrame(std::move(frame), pts);
    if (FStop) return;
  }
}

// Finds the frame that holds the target of an exact seek. With a target of 1010000 and frames
// every 40000 us, 960000 and then 1000000 are held; 1040000 lies past the target, so 1000000 goes
// out as the forced frame and 1040000 follows normally.
void TFFPlayerSession::HandleFrame(TFFFramePtr Frame, int64_t PTS) {
  // Frames without a time follow the one before.
  if (PTS == AV_NOPTS_VALUE) PTS = FLastVideoPTS == AV_NOPTS_VALUE ? 0 : FFSatAdd(FLastVideoPTS, FFrameDuration);
  FLastVideoPTS = PTS;
  if (FVideoSerial != FLastSerial) return;  // a newer seek makes this frame stale
  const TFFRestart& restart = *FVideoRestart;
  const uint64_t aborted = NoteAbortSeen();
  const bool exact = restart.Exact && !FVideoForcedSent && aborted < FVideoSerial;
  if (exact && !FVideoSawFrame) {
    FVideoSawFrame = true;
    // The demuxer landed after the target (a key frame index that is missing or coarse): seek
    // again from further back, as long as there is something before.
    const int64_t start = FFSatSub(restart.Target, restart.Back);
    // The tries end once the search would start at or before the stream's first frame, or Back has
    // reached its limit.
    if (PTS > restart.Target && start > FVideoStreamStart && restart.Back < (int64_t(1) << 40)) {
      RetrySeek(restart.Back == 0 ? kSeekRetryStart : restart.Back * 2);
      return;
    }
  }
  if (exact) {
    // The first frame is held even when it lies past the target, so there is something to show
    // when going further back is not possible.
    if (!FSeekPending || PTS <= restart.Target) {
      FSeekPending = std::move(Frame);
      FSeekPendingPTS = PTS;
      return;
    }
    // This frame starts after the target: the one before it holds the target.
    TFFFramePtr held = std::move(FSeekPending);
    DeliverFrame(held.get(), FSeekPendingPTS, true);
    DeliverFrame(Frame.get(), PTS, false);
    return;
  }
  // The first frame after an exact seek that was given up: shown, as the player has nothing newer,
  // but it is not where anyone asked the player to go.
  const bool abandoned = restart.Exact && !FVideoForcedSent && aborted >= FVideoSerial;
  if (FSeekPending) {
    // The seek was abandoned while a frame waited: it goes first.
    TFFFramePtr held = std::move(FSeekPending);
    DeliverFrame(held.get(), FSeekPendingPTS, !FVideoForcedSent, abandoned);
  }
  // If a held frame went out as forced just now, DeliverFrame has set FVideoForcedSent and this
  // one goes as an ordinary frame.
  DeliverFrame(Frame.get(), PTS, !FVideoForcedSent, abandoned && !FVideoForcedSent);
}

// Takes the next serial only if no newer seek has taken one. The seek and abort marks move along,
// so those waiting see it as the same seek, and frames still decoded under the old serial become
// stale.
void TFFPlayerSession::RetrySeek(int64_t Back) {
  uint64_t expected = FVideoSerial;
  if (!FLastSerial.compare_exchange_strong(expected, expected + 1)) return;  // a newer seek came
  const uint64_t serial = expected + 1;
  {
    std::lock_guard lock(FDisplayMutex);
    FDisplaySerial = serial;
    if (FSeekSerial == FVideoSerial) FSeekSerial = serial;
    if (FAbortedSerial == FVideoSerial) FAbortedSerial = serial;
    FFrames.clear();
    FRoom.notify_all();
  }
  TSeekRequest request;
  request.Target = FVideoRestart->Target;
  request.Serial = serial;
  request.Back = Back;
  request.Exact = true;
  std::lock_guard lock(FQueueMutex);
  // A request made meanwhile is newer and stays.
  if (!FPendingSeek) FPendingSeek = std::make_unique<TSeekRequest>(request);
  FReaderWake.notify_all();
}

// The end is marked last, after the filters are flushed and the held frame is delivered; marked
// earlier, the display could report the end with pictures still to come.
void TFFPlayerSession::VideoEnded() {
  if (FVideoFilter.Configured() && !FVideoFilterFailed) {
    FVideoFilter.Push(nullptr);
    PullFiltered();
  }
  if (FSeekPending && FVideoSerial == FLastSerial) {
    // The target lies past the last frame: the last frame holds it.
    TFFFramePtr held = std::move(FSeekPending);
    DeliverFrame(held.get(), FSeekPendingPTS, true);
  }
  std::lock_guard lock(FDisplayMutex);
  FVideoEndSerial = FVideoSerial;
  FDisplayWake.notify_all();
}

// With the master at 5100000, a frame at 5000000 lasting 40000 is 100000 behind and is late. With
// video as master, or while paused, stepping or seeking, no frame is.
bool TFFPlayerSession::LateFrame(int64_t PTS, int64_t Duration) {
  if (FOwner->FFrameDrop <= 0 || FOwner->FSyncType == stVideo) return false;
  if (FVideoState->paused || FSteppingFlag || FSeeking) return false;
  const int64_t now = FTime->NowUs();
  if (Starting(now)) return false;  // the clock has not started: nothing can be late yet
  std::lock_guard lock(FClockMutex);
  const int64_t master = MasterClock(now, FVideoSerial);
  return master != AV_NOPTS_VALUE && master - PTS > Duration;
}

// Blocks until the display has room, and gives up on a stop or a newer seek. A forced frame skips
// the wait for play and the late test, so a seek shows its picture even while paused.
void TFFPlayerSession::DeliverFrame(AVFrame* Frame, int64_t PTS, bool Forced, bool Abandoned) {
  if (Forced) FVideoForcedSent = true;
  if (FStop || FVideoSerial != FLastSerial) return;
  if (!Forced) {
    // While paused, the next frame waits before its hook: a hooked frame is one that is shown
    // (or dropped) soon after, never one held back by a pause.
    std::unique_lock lock(FDisplayMutex);
    FVideoWaiting = true;
    FRoom.wait(lock, [this] {
      // Notes which notices this thread has seen; Settled compares it with the current count.
      FVideoSeen = FRoom.Notified();
      return FStop || FDisplaySerial != FVideoSerial ||
             ((!FVideoState->paused || FStepping) && FFrames.size() < kFrameQueueSize);
    });
    FVideoWaiting = false;
    if (FStop || FDisplaySerial != FVideoSerial) return;
  }
  // The duration is in units of whatever produced the frame: the filter chain or the stream.
  const AVRational base = FVideoFilter.Configured() ? FVideoFilter.OutputTimeBase()
                                                    : FFormat->streams[FVideoStream]->time_base;
  int64_t duration = Frame->pkt_duration > 0 ? av_rescale_q(Frame->pkt_duration, base, FFMicroseconds) : 0;
  if (duration <= 0) duration = FFrameDuration;
  // Tested before the conversion and the hook, so a dropped frame costs neither.
  if (!Forced && LateFrame(PTS, duration)) {
    ++FOwner->FStats.Dropped;
    return;
  }
  FFrameWidth = Frame->width;
  FFrameHeight = Frame->height;
  TFFQueuedFrame queued;
  const int32_t bits = FOwner->FVideoHookBitsPixel == 24 ? 24 : 32;
  const QImage::Format format = bits == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
  queued.Image = FPictures->Take(Frame->width, Frame->height, format);
  QString error;
  if (!FConverter.ConvertTo(Frame, bits, queued.Image, error)) {
    LogWarning(QStringLiteral("TFFPlayer: ") + error);
    return;
  }
  // Kept because the hook may change the picture; the size after it decides how the aspect is
  // worked out.
  const int32_t decodedWidth = Frame->width, decodedHeight = Frame->height;
  const AVRational sar = Frame->sample_aspect_ratio;
  if (FOwner->FVideoHook) FOwner->CallVideoHook(queued.Image, PTS, queued.Update);
  // The frame's own aspect: its pixel shape when the hook kept its size, else its picture's.
  const QImage& image = queued.Image;
  if (image.isNull()) return;
  // A 720x576 picture with 16:15 pixels gives 11520 / 8640, about 1.333.
  if (image.width() == decodedWidth && image.height() == decodedHeight && FFValidRational(sar))
    queued.Aspect = double(decodedWidth) * sar.num / (double(decodedHeight) * sar.den);
  else
    queued.Aspect = double(image.width()) / std::max(image.height(), 1);
  queued.PTS = PTS;
  queued.Duration = duration;
  queued.Serial = FVideoSerial;
  queued.Forced = Forced;
  queued.Abandoned = Abandoned;

  // The mutex was free during the conversion and the hook, so room and serial are tested again
  // before the frame is queued.
  std::unique_lock lock(FDisplayMutex);
  FVideoWaiting = true;
  FRoom.wait(lock, [this] {
    FVideoSeen = FRoom.Notified();
    return FStop || FFrames.size() < kFrameQueueSize || FDisplaySerial != FVideoSerial;
  });
  FVideoWaiting = false;
  if (FStop || FDisplaySerial != FVideoSerial) return;
  FFrames.push_back(std::move(queued));
  FDisplayWake.notify_all();
  // Released first, because Reserve may allocate several pictures and the display should not wait
  // for that.
  lock.unlock();
  // The pictures the queue behind the first frame needs, ready before the clock starts.
  if (Forced) FPictures->Reserve(decodedWidth, decodedHeight, format, kFrameQueueSize + 1);
}

// ---------------------------------------------------------------------------------------------
// Display

int64_t TFFPlayerSession::MasterClock(int64_t Now, uint64_t Serial) const {
  // The caller holds FClockMutex. When the chosen clock has another serial, no time yet or, for
  // sound, has finished, the external clock takes over; AV_NOPTS_VALUE means that it too belongs
  // to another serial.
  switch (FOwner->FSyncType.load()) {
    case stAudio:
      if (FSound && FAudioClock.Serial == Serial && FAudioClock.Pts != AV_NOPTS_VALUE && !FAudioFinished)
        return FAudioClock.Value(Now);
      break;
    case stVideo:
      if (FVideoClock.Serial == Serial && FVideoClock.Pts != AV_NOPTS_VALUE) return FVideoClock.Value(Now);
      break;
    case stExternal:
      break;
  }
  return FExternal.Serial == Serial ? FExternal.Value(Now) : AV_NOPTS_VALUE;
}

void TFFPlayerSession::WaitMedia(std::unique_lock<std::mutex>& Lock, int64_t Media) {
  if (!FTime->RealTime()) {
    // The source wakes us when it moves.
    WaitDisplayWake(Lock);
    return;
  }
  const double speed = std::max(FOwner->FPlaybackSpeed.load(), 0.01);
  // Media time becomes real time: 40000 us at speed 2.0 are 20000. The wait stays between 0.5 and
  // 250 ms, so it neither spins nor sleeps long past a change.
  const int64_t real = std::clamp<int64_t>(static_cast<int64_t>(double(Media) / speed), 500, 250000);
  FDisplayWake.wait_for(Lock, std::chrono::microseconds(real));
}

void TFFPlayerSession::WaitDisplayWake(std::unique_lock<std::mutex>& Lock) {
  // A stop, a frame or a seek that came while this pass had let the lock go was told to no one
  // waiting: the pass is looked at again instead (the stop would otherwise wait for ever).
  if (FStop || FDisplayWake.Notified() != FDisplayPass) return;
  FDisplayWaiting = true;
  FDisplaySeen = FDisplayWake.Notified();
  FDisplayWake.wait(Lock);
  FDisplayWaiting = false;
}

// True when the display and the video thread both sleep and neither has been notified since it
// last looked.
bool TFFPlayerSession::Settled() const {
  std::lock_guard lock(FDisplayMutex);
  return FVideoStream >= 0 && FDisplayWaiting && FDisplaySeen == FDisplayWake.Notified() && FVideoWaiting &&
         FVideoSeen == FRoom.Notified();
}

// The caller holds FDisplayMutex. The mark only rises, and the seeking flag falls only once the
// newest seek has its picture.
void TFFPlayerSession::CompleteForced(uint64_t Serial) {
  if (Serial > FForcedDone) FForcedDone = Serial;
  if (FForcedDone >= FSeekSerial) FSeeking = false;
  FForcedShown.notify_all();
}

// Called without FDisplayMutex, as it draws and calls the owner. Sets the clocks first, then the
// current picture, and only then shows it and reports the position.
void TFFPlayerSession::ShowFrame(TFFQueuedFrame& Frame, bool Stepped) {
  const int64_t now = FTime->NowUs();
  // Forced and stepped frames are not shown by the clock, so they must not count as late or enter
  // the offset figures.
  const bool running = !Frame.Forced && !Stepped && !FVideoState->paused;
  {
    std::lock_guard lock(FClockMutex);
    if (running) {
      const int64_t master = MasterClock(now, Frame.Serial);
      if (master != AV_NOPTS_VALUE && master - Frame.PTS > Frame.Duration / 2) ++FOwner->FStats.Late;
      if (FSound && FAudioClock.Serial == Frame.Serial && FAudioClock.Pts != AV_NOPTS_VALUE && !FAudioFinished) {
        FOwner->FStats.CountOffset(std::llabs(FAudioClock.Value(now) - Frame.PTS));
      }
    }
    FVideoClock.Set(Frame.PTS, now, Frame.Serial);
    // After a seek the external clock starts from the picture actually shown, which may lie a
    // little before the target.
    if (Frame.Forced || FOwner->FSyncType == stVideo) FExternal.Set(Frame.PTS, now, Frame.Serial);
  }
  {
    std::lock_guard lock(FFrameMutex);
    FCurrent = Frame.Image;
    FCurrentAspect = Frame.Aspect;
    ++FCurrentNumber;
    FCurrentPTS = Frame.PTS;
  }
  ++FOwner->FStats.Shown;
  if (Frame.Update && !FOwner->FDisableDisplay)
    FScreen.ShowFrame(Frame.Image, ScreenAspect(Frame.Aspect), FOwner->FBackColor);
  // A frame of an abandoned seek is no position: a window that follows the player with its own
  // cursor keeps the cursor where the user put it, and the seek that comes next shows its frame.
  FCurrentAbandoned = Frame.Abandoned;
  if (!Frame.Abandoned) FOwner->RaisePosition(this, Frame.PTS);
}

// True for at most two seconds after an open or a seek, until StartClock runs; the sound stays
// silent meanwhile. Without video there is nothing to wait for.
bool TFFPlayerSession::Starting(int64_t Now) const {
  return FVideoStream >= 0 && FStartedSerial.load() < FLastSerial.load() && Now - FStartBegan.load() < kStartLimitUs;
}

// The caller holds FDisplayMutex. Raising FStartedSerial is what lets the sound callback go on.
void TFFPlayerSession::StartClock(int64_t Now) {
  const uint64_t serial = FDisplaySerial;
  if (serial > FStartedSerial) FStartedSerial = serial;
  const int64_t pts = FCurrentPTS;
  std::lock_guard lock(FClockMutex);
  // The clocks run from the picture shown, from now; a sound clock of this serial that already
  // runs (the start took too long) leads as it is.
  if (pts == AV_NOPTS_VALUE || (FSound && FAudioClock.Serial == serial && FAudioClock.Pts != AV_NOPTS_VALUE)) return;
  for (TFFClock* c : {&FExternal, &FVideoClock})
    if (c->Serial == serial) c->Set(pts, Now, serial);
}

// Without sound there is nothing to wait for. An end noted under an older serial does not count.
bool TFFPlayerSession::SoundDone(uint64_t Serial) const {
  if (!FSound) return true;
  std::lock_guard lock(FClockMutex);
  return FAudioFinished && FAudioClock.Serial == Serial;
}

void TFFPlayerSession::DisplayLoop() {
  TThreadMark mark(this);
  std::unique_lock lock(FDisplayMutex);
  while (!FStop) {
    // Taken at the start of the pass: WaitDisplayWake compares it to notice whatever was announced
    // while the mutex was free.
    FDisplayPass = FDisplayWake.Notified();
    if (FVideoState->force_refresh.exchange(0)) {
      // CurrentFrame and RecreateScreen lock FFrameMutex and draw, which should not hold up the
      // video thread or a seek.
      lock.unlock();
      int64_t pts = AV_NOPTS_VALUE;
      const QImage frame = CurrentFrame(&pts);
      if (!frame.isNull()) {
        RecreateScreen();
        if (!FCurrentAbandoned) FOwner->RaisePosition(this, pts);
      }
      lock.lock();
      continue;
    }
    while (!FFrames.empty() && FFrames.front().Serial != FDisplaySerial) {
      FFrames.pop_front();
      FRoom.notify_all();
    }
    // The clock starts once the first frame is shown and the queue behind it is full (or the video
    // of this serial has ended, or the start takes too long).
    const bool started = FStartedSerial >= FDisplaySerial;
    if (!started && !FVideoState->paused && !FStepping && FForcedDone >= FDisplaySerial) {
      const int64_t now = FTime->NowUs();
      if (FFrames.size() >= kFrameQueueSize || FVideoEndSerial == FDisplaySerial || now - FStartBegan >= kStartLimitUs) {
        StartClock(now);
        continue;
      }
    }
    if (!FFrames.empty()) {
      TFFQueuedFrame& head = FFrames.front();
      bool show = head.Forced || FStepping;
      if (!show && !FVideoState->paused && !started) {
        // Wakes no later than the moment at which the start limit runs out; a newly queued frame
        // wakes it sooner.
        WaitMedia(lock, kStartLimitUs - (FTime->NowUs() - FStartBegan));
        continue;
      }
      if (!show && !FVideoState->paused) {
        int64_t wait;
        {
          std::lock_guard clock(FClockMutex);
          const int64_t master = MasterClock(FTime->NowUs(), FDisplaySerial);
          // A frame at 5040000 with the master at 5000000 waits 40000 us. With no master time it
          // is shown at once.
          wait = master == AV_NOPTS_VALUE ? 0 : head.PTS - master;
        }
        if (wait > 0) {
          WaitMedia(lock, wait);
          continue;
        }
        show = true;
      }
      if (show) {
        TFFQueuedFrame frame = std::move(head);
        FFrames.pop_front();
        FRoom.notify_all();
        const bool stepped = FStepping && !frame.Forced;
        lock.unlock();
        ShowFrame(frame, stepped);
        lock.lock();
        // Comes after ShowFrame, so whoever WaitSeek lets go finds the new picture already
        // current.
        if (frame.Forced) CompleteForced(frame.Serial);
        // Pause or Resume may have ended the step while the mutex was free; then there is no
        // second psPause.
        if (stepped && FStepping) FinishStep(lock);
        continue;
      }
    } else if (FVideoStream < 0 || FVideoEndSerial == FDisplaySerial) {
      // Nothing more to show for this serial.
      if (FForcedDone < FDisplaySerial) CompleteForced(FDisplaySerial);
      if (FStepping) {
        FinishStep(lock);
        continue;
      }
      if (!FVideoState->paused && !FEndReported) {
        const uint64_t serial = FDisplaySerial;
        lock.unlock();
        const bool done = SoundDone(serial);
        lock.lock();
        // The mutex was free while the sound was asked, so a seek, a pause or a restart of play
        // may have come; the end is reported only if none did.
        if (done && serial == FDisplaySerial && !FEndReported && !FVideoState->paused) {
          FEndReported = true;
          FVideoState->eof = 1;
          lock.unlock();
          FOwner->ChangeState(this, psEnd);
          lock.lock();
          continue;
        }
      }
    }
    WaitDisplayWake(lock);
  }
}

// Expects Lock held and returns with it held. It is released around ChangeState, as a listener
// that calls Pause or Resume there would lock the same mutex again.
void TFFPlayerSession::FinishStep(std::unique_lock<std::mutex>& Lock) {
  FStepping = false;
  FSteppingFlag = false;
  FVideoState->paused = 1;
  Lock.unlock();
  FOwner->ChangeState(this, psPause);
  Lock.lock();
}
