#include "platform/media/FFEncoder.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <stdexcept>
#include <unistd.h>

#include "platform/base/MainThread.h"
#include "platform/media/FFFilterChain.h"
#include "platform/media/FFInputAdapters.h"
#include "platform/media/FFOpenAhead.h"
#include "platform/media/FFOptions.h"

namespace {

using TClock = std::chrono::steady_clock;

// Pixels an input hook's part reaches beyond the area drawn on: the scaler's filters at the part's
// edges then see only pixels as decoded.
constexpr int32_t kHookPartMargin = 16;

// The encoder whose worker this thread is, so that a Stop(True) from an event raised on a worker
// does not wait for itself.
thread_local const void* tWorkerOf = nullptr;

// The hidden temporary file beside Target that a run writes and renames to Target once complete.
QString PartFileFor(const QString& Target) {
  const QFileInfo target(Target);
  return target.absolutePath() + QStringLiteral("/.") + target.fileName() +
         QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Runs Body and turns what it throws into an error text.
template <typename F>
bool Guarded(F&& Body, QString& Error) {
  try {
    return Body();
  } catch (const std::bad_alloc&) {
    Error = QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    Error = QString::fromUtf8(e.what());
  } catch (...) {
    Error = QStringLiteral("Unknown error");
  }
  return false;
}

// An adapter id as an input's file name: decimal digits only.
bool AdapterIdOf(const QString& FileName, uint64_t& Id) {
  bool ok = false;
  Id = FileName.toULongLong(&ok);
  return ok && Id > 0 && FileName == QString::number(Id);
}

// Closes the encoders of stopped runs on a thread of its own. A frame-threaded encoder (x264) ends
// the frames its threads began before it closes: a stop that waited for that would wait as long as
// those frames take to encode, for pictures that nobody keeps. The encoders hold nothing of the run.
class TStoppedCodecCloser {
public:
  static TStoppedCodecCloser& Instance() {
    static TStoppedCodecCloser Closer;
    return Closer;
  }
  void Close(TFFCodecContextPtr Codec) {
    if (!Codec) return;
    std::lock_guard lock(FLock);
    FQueue.push_back(std::move(Codec));
    if (!FThread.joinable()) FThread = std::thread([this] { Work(); });
    FWake.notify_one();
  }
  // At the program's end every encoder handed over is closed.
  ~TStoppedCodecCloser() {
    {
      std::lock_guard lock(FLock);
      FEnding = true;
    }
    FWake.notify_one();
    if (FThread.joinable()) FThread.join();
  }

private:
  void Work() {
    std::unique_lock lock(FLock);
    for (;;) {
      FWake.wait(lock, [this] { return FEnding || !FQueue.empty(); });
      if (FQueue.empty()) return;
      TFFCodecContextPtr Codec = std::move(FQueue.front());
      FQueue.pop_front();
      lock.unlock();
      Codec.reset();
      lock.lock();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TFFCodecContextPtr> FQueue;
  std::thread FThread;
  bool FEnding = false;
};

}  // namespace

// What the workers, the posted events and the encoder share.
struct TFFEncoder::TShared {
  TFFEncoder* Owner = nullptr;
  std::recursive_mutex GateLock;  // guards Alive; held while a posted event runs
  bool Alive = true;
  std::atomic<uint64_t> Era{0};  // raised by Stop(True): events posted before it are dropped
  std::atomic<bool> StopRequested{false};
  std::mutex PauseLock;  // guards Paused and Held
  std::condition_variable PauseWake;
  bool Paused = false;
  int32_t Held = 0;  // workers the pause holds now

  // Runs Call on the main thread later (posted, never waited for), or at once.
  void Raise(std::function<void()> Call) {
    if (!Owner->TriggerEventInMainThread) {
      Call();
      return;
    }
    const uint64_t era = Era;
    PostToMainThread([self = Owner->FShared, era, Call = std::move(Call)] {
      std::lock_guard lock(self->GateLock);
      if (self->Alive && self->Era == era) Call();
    });
  }

  // Blocks while paused; false once a stop was asked for.
  bool Continue() {
    std::unique_lock lock(PauseLock);
    ++Held;
    PauseWake.wait(lock, [this] { return !Paused || StopRequested; });
    --Held;
    return !StopRequested;
  }
};

struct TFFEncoder::TTask {
  struct TInput {
    QString FileName;
    TFFInputSettings Settings;
    uint64_t AdapterId = 0;
    bool HasVideo = false;
    bool HasAudio = false;
    int32_t AudioStreamCount = 0;
    int64_t Duration = 0;  // microseconds after "-ss"; 0 unknown
    AVRational FrameRate{0, 0};
    std::vector<AVCodecID> StreamCodecs;  // of each stream of a file, by index
    std::vector<AVMediaType> StreamTypes;  // of each stream of a file, by index
    int32_t BestVideo = -1;               // the streams a task takes when nothing picks one
    int32_t BestAudio = -1;
    // The file as the check opened it: the task's first source of it reads on from there instead of
    // opening it again (later sources of the same file open their own).
    struct TOpened {
      std::mutex Lock;  // guards Format
      TFFFormatContextPtr Format;
    };
    std::shared_ptr<TOpened> Opened;
  };
  std::vector<TInput> Inputs;
  bool HasOutput = false;
  QString OutputFile;
  TOutputOptions Output;
  TFFOutputSettings Settings;
  const AVOutputFormat* Muxer = nullptr;
  uint64_t OutputAdapterId = 0;  // the output is this frame-output adapter, not a file
};

// ---------------------------------------------------------------------------------------------
// Sources: the decoded frames of one stream kind of one input, times in microseconds.

namespace {

class TSource {
public:
  virtual ~TSource() = default;
  // 0 with a frame, AVERROR_EOF at the end, another negative with Error.
  virtual int Next(AVFrame* Frame) = 0;
  // From now on drawn frames (packed RGB) of Width x Height may come converted into Format, as the
  // encoder's scaler converts them; a source that reads ahead converts them there.
  virtual void ConvertDrawn(AVPixelFormat Format, int32_t Width, int32_t Height) {
    (void)Format, (void)Width, (void)Height;
  }
  QString Error;
};

// A task's input file for one of its readers: as the task's check opened it when no other reader
// took it first, else opened anew; a stop (Stop) breaks off its reading. False with Error.
bool OpenTaskInput(const TFFEncoder::TTask::TInput& Input, std::atomic<bool>& Stop, AVIOInterruptCB& Interrupt,
                   TFFFormatContextPtr& Format, QString& Error) {
  Interrupt.callback = [](void* p) { return static_cast<std::atomic<bool>*>(p)->load() ? 1 : 0; };
  Interrupt.opaque = &Stop;
  if (Input.Opened) {
    std::lock_guard lock(Input.Opened->Lock);
    Format = std::move(Input.Opened->Format);
  }
  if (Format) {
    Format->interrupt_callback = Interrupt;
    return true;
  }
  return FFOpenInputFile(Input.FileName, Input.Settings.FormatName, Format, Error, &Interrupt);
}

class TFileSource : public TSource {
public:
  TFileSource(const TFFEncoder::TTask::TInput& Input, AVMediaType Kind, int32_t Stream, std::atomic<bool>& Stop)
      : FInput(Input), FKind(Kind), FStreamWanted(Stream), FStop(Stop) {}

  bool Open() {
    if (!OpenTaskInput(FInput, FStop, FInterrupt, FFormat, Error)) return false;
    FStream = FStreamWanted >= 0 ? FStreamWanted : av_find_best_stream(FFormat.get(), FKind, -1, -1, nullptr, 0);
    if (FKind == AVMEDIA_TYPE_VIDEO && FStream >= 0 && !FFStreamIs(FFormat.get(), FStream, AVMEDIA_TYPE_VIDEO))
      FStream = -1;
    if (FStream < 0 || !FFStreamIs(FFormat.get(), FStream, FKind)) {
      Error = QStringLiteral("\"%1\" has no such stream").arg(FInput.FileName);
      return false;
    }
    if (!FFOpenStreamDecoder(FFormat.get(), FStream, FInput.Settings.Threads, FCodec, Error)) return false;
    FStartUs = FFormat->start_time == AV_NOPTS_VALUE ? 0 : FFormat->start_time;
    if (FInput.Settings.StartTime != AV_NOPTS_VALUE && FInput.Settings.StartTime > 0)
      FFSeekDemuxer(FFormat.get(), FStream, FInput.Settings.StartTime, FStartUs, false);
    FPacket = FFAllocPacket();
    return true;
  }

  int Next(AVFrame* Frame) override {
    for (;;) {
      const int r = avcodec_receive_frame(FCodec.get(), Frame);
      if (r == 0) {
        if (Accept(Frame)) return 0;
        av_frame_unref(Frame);
        continue;
      }
      if (r == AVERROR_EOF) return AVERROR_EOF;
      if (r != AVERROR(EAGAIN)) {
        Error = QStringLiteral("Cannot decode \"%1\": %2").arg(FInput.FileName, FFErrorText(r));
        return r;
      }
      if (FDrained) return AVERROR_EOF;
      const int rr = av_read_frame(FFormat.get(), FPacket.get());
      if (rr < 0) {
        // The end, or a damaged tail: what was read so far is encoded.
        if (FStop) return AVERROR_EXIT;
        avcodec_send_packet(FCodec.get(), nullptr);
        FDrained = true;
        continue;
      }
      if (FPacket->stream_index == FStream) {
        const int s = avcodec_send_packet(FCodec.get(), FPacket.get());
        if (s == AVERROR(ENOMEM)) {
          av_packet_unref(FPacket.get());
          throw std::bad_alloc();
        }
      }
      av_packet_unref(FPacket.get());
    }
  }

private:
  // Gives the frame its time since the input's "-ss"; frames before it are dropped.
  bool Accept(AVFrame* Frame) {
    const AVRational tb = FFormat->streams[FStream]->time_base;
    int64_t ts = Frame->best_effort_timestamp;
    int64_t us;
    int64_t dur;
    if (FKind == AVMEDIA_TYPE_AUDIO) {
      dur = av_rescale(Frame->nb_samples, 1000000, std::max(1, Frame->sample_rate));
      us = ts == AV_NOPTS_VALUE ? FNextUs : FFSatSub(av_rescale_q(ts, tb, FFMicroseconds), FStartUs);
      if (ts == AV_NOPTS_VALUE && FNextUs == AV_NOPTS_VALUE) us = 0;
    } else {
      const AVRational rate = av_guess_frame_rate(FFormat.get(), FFormat->streams[FStream], nullptr);
      dur = FFValidRational(rate) ? av_rescale(1000000, rate.den, rate.num) : 40000;
      us = ts == AV_NOPTS_VALUE ? (FNextUs == AV_NOPTS_VALUE ? 0 : FNextUs)
                                : FFSatSub(av_rescale_q(ts, tb, FFMicroseconds), FStartUs);
    }
    FNextUs = FFSatAdd(us, dur);
    const int64_t start = FInput.Settings.StartTime == AV_NOPTS_VALUE ? 0 : FInput.Settings.StartTime;
    if (FFSatAdd(us, dur) <= start || (FKind == AVMEDIA_TYPE_VIDEO && us < start)) return false;
    Frame->pts = us - start;
    Frame->pkt_duration = dur;
    return true;
  }

  const TFFEncoder::TTask::TInput& FInput;
  AVMediaType FKind;
  int32_t FStreamWanted;
  std::atomic<bool>& FStop;
  AVIOInterruptCB FInterrupt{};
  TFFFormatContextPtr FFormat;
  TFFCodecContextPtr FCodec;
  TFFPacketPtr FPacket;
  int32_t FStream = -1;
  int64_t FStartUs = 0;
  int64_t FNextUs = AV_NOPTS_VALUE;
  bool FDrained = false;
};

// Frame's shape as the canvas's BGR0 pixels, on the buffer already in buf[0].
void CanvasFrameShape(const TBitmap32& Canvas, AVFrame* Frame) {
  Frame->data[0] = Frame->buf[0]->data;
  Frame->linesize[0] = Canvas.Width() * 4;
  Frame->width = Canvas.Width();
  Frame->height = Canvas.Height();
  Frame->format = AV_PIX_FMT_BGR0;
}

// A frame of BGR0 pixels from the pool, the size of the canvas; Opaque sets their alpha to 255.
bool CanvasToFrame(const TBitmap32& Canvas, AVBufferPool*& Pool, AVFrame* Frame, bool Opaque = false) {
  const int w = Canvas.Width(), h = Canvas.Height();
  const size_t size = static_cast<size_t>(w) * h * 4;
  if (!Pool) Pool = av_buffer_pool_init(size, nullptr);
  if (!Pool) throw std::bad_alloc();
  Frame->buf[0] = av_buffer_pool_get(Pool);
  if (!Frame->buf[0]) throw std::bad_alloc();
  CanvasFrameShape(Canvas, Frame);
  if (Opaque) {
    // The copy sets every alpha to 255 on the way.
    const TColor32* src = Canvas.Bits();
    auto* dst = reinterpret_cast<TColor32*>(Frame->data[0]);
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
  } else {
    std::memcpy(Frame->data[0], Canvas.Bits(), size);
  }
  return true;
}

// Buffers of one size for converted frames. A buffer given back waits for the next frame while
// fewer than kKeep wait; any more go back to the system at once, so that a burst of frames in
// flight (a source's queue of frames passed on as decoded) leaves no idle buffers behind it. The
// set lives on while any of its buffers is out.
class TEncoderScalerBuffers : public std::enable_shared_from_this<TEncoderScalerBuffers> {
public:
  static constexpr size_t kKeep = 2;
  explicit TEncoderScalerBuffers(size_t Size) : FSize(Size) {}
  ~TEncoderScalerBuffers() {
    for (uint8_t* Data : FIdle) av_free(Data);
  }
  TEncoderScalerBuffers(const TEncoderScalerBuffers&) = delete;
  TEncoderScalerBuffers& operator=(const TEncoderScalerBuffers&) = delete;
  size_t Size() const { return FSize; }

  AVBufferRef* Get() {
    uint8_t* Data = nullptr;
    {
      std::lock_guard lock(FLock);
      if (!FIdle.empty()) {
        Data = FIdle.back();
        FIdle.pop_back();
      }
    }
    if (!Data) Data = static_cast<uint8_t*>(av_malloc(FSize));
    if (!Data) return nullptr;
    auto* Holder = new (std::nothrow) std::shared_ptr<TEncoderScalerBuffers>(shared_from_this());
    AVBufferRef* Ref = Holder ? av_buffer_create(Data, FSize, &TEncoderScalerBuffers::GiveBack, Holder, 0) : nullptr;
    if (!Ref) {
      delete Holder;
      av_free(Data);
    }
    return Ref;
  }

private:
  static void GiveBack(void* Opaque, uint8_t* Data) {
    auto* Holder = static_cast<std::shared_ptr<TEncoderScalerBuffers>*>(Opaque);
    {
      TEncoderScalerBuffers& Set = **Holder;
      std::lock_guard lock(Set.FLock);
      if (Set.FIdle.size() < kKeep) {
        Set.FIdle.push_back(Data);
        Data = nullptr;
      }
    }
    av_free(Data);
    delete Holder;
  }

  const size_t FSize;
  std::mutex FLock;
  std::vector<uint8_t*> FIdle;
};

// The conversion of frames into the encoder's pixel format: the scaler the filter chain's "scale"
// makes (bicubic, the default matrix and ranges), so that a frame converted here equals one the
// chain converted, but its rows cut into slices on a few threads of the scaler's own, so that a
// conversion holds the thread that asks for it for a part of its time only.
class TEncoderScaler {
public:
  // From into To, whose format and size are set and whose planes are writable.
  void Scale(const AVFrame* From, AVFrame* To) {
    const int key[6] = {From->width, From->height, From->format, To->width, To->height, To->format};
    if (!FSws || !std::equal(key, key + 6, FKey)) {
      FSws.reset(sws_alloc_context());
      if (!FSws) throw std::bad_alloc();
      SwsContext* s = FSws.get();
      av_opt_set_int(s, "srcw", From->width, 0);
      av_opt_set_int(s, "srch", From->height, 0);
      av_opt_set_int(s, "src_format", From->format, 0);
      av_opt_set_int(s, "dstw", To->width, 0);
      av_opt_set_int(s, "dsth", To->height, 0);
      av_opt_set_int(s, "dst_format", To->format, 0);
      av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
      av_opt_set_int(s, "threads", std::clamp(av_cpu_count(), 1, kEncoderScalerThreads), 0);
      if (sws_init_context(s, nullptr, nullptr) < 0) {
        FSws.reset();
        throw std::runtime_error(QStringLiteral("Cannot convert %1 pictures into %2")
                                     .arg(QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(From->format))),
                                          QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(To->format))))
                                     .toStdString());
      }
      std::copy(key, key + 6, FKey);
    }
    const int r = sws_scale_frame(FSws.get(), To, From);
    if (r < 0) throw std::runtime_error(QStringLiteral("The conversion failed: %1").arg(FFErrorText(r)).toStdString());
  }

  // A frame of Format and the size of From for Scale, its planes from the scaler's pool: the
  // encoder copies a frame it takes, so a few buffers serve a whole run.
  void PooledFrame(const AVFrame* From, AVPixelFormat Format, AVFrame* To) {
    const int size = av_image_get_buffer_size(Format, From->width, From->height, kEncoderScalerAlign);
    if (size < 0) throw std::runtime_error("Cannot convert pictures of this size");
    if (!FPool || FPool->Size() != size_t(size)) FPool = std::make_shared<TEncoderScalerBuffers>(size_t(size));
    To->buf[0] = FPool->Get();
    if (!To->buf[0]) throw std::bad_alloc();
    To->format = Format;
    To->width = From->width;
    To->height = From->height;
    av_image_fill_arrays(To->data, To->linesize, To->buf[0]->data, Format, To->width, To->height,
                         kEncoderScalerAlign);
  }

  // Frame replaced by its conversion into Format, its times and properties kept.
  void ConvertFrame(AVFrame* Frame, AVPixelFormat Format) {
    TFFFramePtr converted = FFAllocFrame();
    PooledFrame(Frame, Format, converted.get());
    Scale(Frame, converted.get());
    if (av_frame_copy_props(converted.get(), Frame) < 0) throw std::bad_alloc();
    av_frame_unref(Frame);
    av_frame_move_ref(Frame, converted.get());
  }

  // The pool's buffers and the scaler go back once this scaler is no longer asked (a frame still out
  // keeps its buffer until it is unreferenced); the next conversion makes them again.
  void Release() {
    FPool.reset();
    FSws.reset();
  }



private:
  static constexpr int kEncoderScalerThreads = 4;
  static constexpr int kEncoderScalerAlign = 64;
  TFFSwsPtr FSws;
  int FKey[6] = {0, 0, -1, 0, 0, -1};
  std::shared_ptr<TEncoderScalerBuffers> FPool;
};

// The CPU time the calling thread took since it began, nanoseconds.
int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Whether the encoder's scaler takes Frame into Format: a drawn frame (packed RGB) of Width x Height.
bool ScalerConverts(const AVFrame* Frame, AVPixelFormat Format, int32_t Width, int32_t Height) {
  return Format != AV_PIX_FMT_NONE && Frame->width == Width && Frame->height == Height &&
         (Frame->format == AV_PIX_FMT_BGR0 || Frame->format == AV_PIX_FMT_BGRA) && Frame->format != Format;
}

// The place where a frame-input read posted to the main thread leaves its answer.
struct TReadSlot {
  std::mutex Lock;  // guards every field; held while the posted read runs
  std::condition_variable Done;
  bool Answered = false;
  bool Abandoned = false;
  int32_t Result = FFReadEnd;
  QString Error;
};

// Waits for an adapter's Signal or 10 ms.
void WaitForAdapter(TFFAdapterCore& Core) {
  std::unique_lock lock(Core.SignalLock);
  Core.SignalWake.wait_for(lock, std::chrono::milliseconds(10), [&] { return Core.Signalled; });
  Core.Signalled = false;
}

class TFrameInputSource : public TSource {
public:
  TFrameInputSource(std::shared_ptr<TFFAdapterCore> Core, const TFFInputSettings& Settings,
                    std::atomic<bool>& Stop)
      : FCore(std::move(Core)), FSettings(Settings), FStop(Stop), FCanvas(Settings.Width, Settings.Height) {
    FRate = FFValidRational(Settings.FrameRate) ? Settings.FrameRate : AVRational{25, 1};
    std::lock_guard lock(FCore->Lock);
    if (auto* adapter = dynamic_cast<TFrameInputAdapter*>(FCore->Owner)) FAhead = std::max(0, adapter->ReadAhead.load());
  }
  ~TFrameInputSource() override {
    {
      std::lock_guard lock(FAheadLock);
      FQuit = true;
    }
    FAheadWake.notify_all();
    if (FReader.joinable()) FReader.join();
    FReady.clear();
    av_buffer_pool_uninit(&FPool);
    if (FSlot) {
      std::lock_guard lock(FSlot->Lock);
      FSlot->Abandoned = true;
    }
  }
  AVRational Rate() const { return FRate; }

  int Next(AVFrame* Frame) override {
    if (FAhead <= 0) {
      // The task converts a drawn frame of ConvertDrawn's shape as soon as it takes it.
      const TConvertTo to = ConvertTarget();
      return ReadOne(Frame, &to);
    }
    FCore->TaskCpuNs += ThreadCpuNs() - FTaskCpuBefore;
    FTaskCpuBefore = ThreadCpuNs();
    if (FEndedWith != 0) return FEndedWith;
    if (!FReader.joinable()) FReader = std::thread([this] { ReadAhead(); });
    std::unique_lock lock(FAheadLock);
    if (FReady.empty()) {
      const TClock::time_point waited = TClock::now();
      // The reader notifies each frame; the stop is an atomic flag only, looked at every 10 ms.
      while (FReady.empty()) {
        if (FStop) return AVERROR_EXIT;
        FAheadWake.wait_for(lock, std::chrono::milliseconds(10));
      }
      FCore->TaskWaitNs += std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now() - waited).count();
    }
    TAheadItem item = std::move(FReady.front());
    FReady.pop_front();
    lock.unlock();
    FAheadWake.notify_all();
    if (item.Result == 0) {
      av_frame_move_ref(Frame, item.Frame.get());
      return 0;
    }
    if (item.Result != AVERROR_EOF && item.Result != AVERROR_EXIT) Error = item.Error;
    FEndedWith = item.Result;
    return item.Result;
  }

private:
  // A frame the reader made ahead, or how its reading ended.
  struct TAheadItem {
    TFFFramePtr Frame;
    int Result = 0;
    QString Error;
  };

  // The reader of a read-ahead input: asks for the frames in order, up to FAhead of them before the
  // task takes them, and ends at the input's end, an error or a stop; the last item tells which.
  void ReadAhead() {
    for (;;) {
      {
        std::unique_lock lock(FAheadLock);
        while (!FQuit && !FStop && static_cast<int32_t>(FReady.size()) >= FAhead)
          FAheadWake.wait_for(lock, std::chrono::milliseconds(10));
      }
      TAheadItem item;
      item.Frame = FFAllocFrame();
      const TConvertTo to = ConvertTarget();
      if (!Guarded(
              [&] {
                item.Result = ReadOne(item.Frame.get(), &to);
                if (item.Result == 0) ConvertRead(item.Frame.get(), to);
                return true;
              },
              Error))
        item.Result = AVERROR_EXTERNAL;
      if (item.Result != 0) {
        item.Frame.reset();
        item.Error = Error;
      }
      const bool last = item.Result != 0;
      {
        std::lock_guard lock(FAheadLock);
        FReady.push_back(std::move(item));
      }
      FAheadWake.notify_all();
      if (last) {
        FCore->ReaderCpuNs += ThreadCpuNs();
        return;
      }
    }
  }

  bool Ending() const { return FStop || FQuit; }

  // ConvertDrawn's format and size as they were when a read began.
  struct TConvertTo {
    AVPixelFormat Format = AV_PIX_FMT_NONE;
    int32_t Width = 0, Height = 0;
  };
  TConvertTo ConvertTarget() {
    std::lock_guard lock(FAheadLock);
    return TConvertTo{FConvertFormat, FConvertWidth, FConvertHeight};
  }

  // The reader's side of ConvertDrawn: a drawn frame of the size asked for goes to the task in the
  // encoder's format, converted here while the task encodes the frames before it.
  void ConvertRead(AVFrame* Frame, const TConvertTo& To) {
    if (ScalerConverts(Frame, To.Format, To.Width, To.Height)) FScaler.ConvertFrame(Frame, To.Format);
  }

public:
  void ConvertDrawn(AVPixelFormat Format, int32_t Width, int32_t Height) override {
    std::lock_guard lock(FAheadLock);
    FConvertFormat = Format;
    FConvertWidth = Width;
    FConvertHeight = Height;
  }

private:
  // The next frame from the adapter, asked for on this thread (or the main thread). A drawn frame that
  // To will convert (on this thread, before the canvas is drawn again) lends the canvas's pixels
  // instead of copying them.
  int ReadOne(AVFrame* Frame, const TConvertTo* To = nullptr) {
    for (;;) {
      if (Ending()) return AVERROR_EXIT;
      FInfo.TimeStamp = av_rescale(FIndex, int64_t(1000000) * FRate.den, FRate.num);
      FInfo.Width = FCanvas.Width();
      FInfo.Height = FCanvas.Height();
      int32_t answer = FFReadEnd;
      if (!Read(answer)) return AVERROR_EXTERNAL;
      if (Ending()) return AVERROR_EXIT;
      if (answer == FFReadAgain) {
        WaitForAdapter(*FCore);
        continue;
      }
      if (answer < 0) {
        av_frame_unref(FPassed.get());
        return AVERROR_EOF;
      }
      if (FPassed->buf[0]) {
        // A picture the handler made itself goes on as it is, when it has the input's size.
        if (FPassed->width != FCanvas.Width() || FPassed->height != FCanvas.Height() || FPassed->format < 0) {
          Error = QStringLiteral("The frame input adapter %1 answered a %2x%3 frame for a %4x%5 input")
                      .arg(FCore->Id)
                      .arg(FPassed->width)
                      .arg(FPassed->height)
                      .arg(FCanvas.Width())
                      .arg(FCanvas.Height());
          av_frame_unref(FPassed.get());
          return AVERROR_EXTERNAL;
        }
        av_frame_move_ref(Frame, FPassed.get());
      } else if (To && To->Format != AV_PIX_FMT_BGR0 && To->Format != AV_PIX_FMT_NONE &&
                 To->Width == FCanvas.Width() && To->Height == FCanvas.Height()) {
        Frame->buf[0] = av_buffer_create(reinterpret_cast<uint8_t*>(FCanvas.Bits()),
                                         size_t(FCanvas.Width()) * size_t(FCanvas.Height()) * 4,
                                         [](void*, uint8_t*) {}, nullptr, AV_BUFFER_FLAG_READONLY);
        if (!Frame->buf[0]) throw std::bad_alloc();
        CanvasFrameShape(FCanvas, Frame);
        // The copies made before the conversion was asked for are no longer needed.
        av_buffer_pool_uninit(&FPool);
      } else {
        CanvasToFrame(FCanvas, FPool, Frame);
      }
      Frame->pts = FInfo.TimeStamp;
      Frame->pkt_duration = av_rescale(FIndex + 1, int64_t(1000000) * FRate.den, FRate.num) - FInfo.TimeStamp;
      ++FIndex;
      ++FInfo.FrameNumber;
      return 0;
    }
  }

  bool Call(TObject* Owner, int32_t& Answer) {
    auto* adapter = static_cast<TFrameInputAdapter*>(Owner);
    av_frame_unref(FPassed.get());
    if (adapter->OnReadFrame)
      Answer = adapter->OnReadFrame(adapter, FCanvas, FPassed.get(), FInfo);
    else
      Answer = adapter->OnReadFrameCanvas ? adapter->OnReadFrameCanvas(adapter, FCanvas, FInfo) : FFReadEnd;
    return true;
  }

  bool Read(int32_t& Answer) {
    bool mainThread;
    {
      std::lock_guard lock(FCore->Lock);
      if (!FCore->Owner) return Gone();
      mainThread = static_cast<TFFInputAdapter*>(FCore->Owner)->TriggerEventInMainThread && !IsMainThread();
      if (!mainThread) {
        return Guarded([&] { return Call(FCore->Owner, Answer); }, Error);
      }
    }
    // The read runs on the main thread; this worker waits for its answer or a stop.
    auto slot = std::make_shared<TReadSlot>();
    FSlot = slot;
    PostToMainThread([this, slot, core = FCore] {
      std::lock_guard lock(slot->Lock);
      if (slot->Abandoned) return;
      std::lock_guard coreLock(core->Lock);
      if (!core->Owner) {
        slot->Result = AVERROR_EXTERNAL;
        slot->Error = QStringLiteral("The frame input adapter %1 was freed while its task ran").arg(core->Id);
      } else {
        int32_t answer = FFReadEnd;
        if (Guarded([&] { return Call(core->Owner, answer); }, slot->Error))
          slot->Result = answer;
        else
          slot->Result = AVERROR_EXTERNAL;
      }
      slot->Answered = true;
      slot->Done.notify_all();
    });
    std::unique_lock lock(slot->Lock);
    while (!slot->Answered) {
      if (Ending()) {
        slot->Abandoned = true;
        FSlot.reset();
        Answer = FFReadEnd;
        return true;
      }
      slot->Done.wait_for(lock, std::chrono::milliseconds(10));
    }
    FSlot.reset();
    if (slot->Result == AVERROR_EXTERNAL) {
      Error = slot->Error;
      return false;
    }
    Answer = slot->Result;
    return true;
  }

  bool Gone() {
    Error = QStringLiteral("The frame input adapter %1 was freed while its task ran").arg(FCore->Id);
    return false;
  }

  std::shared_ptr<TFFAdapterCore> FCore;
  TFFInputSettings FSettings;
  std::atomic<bool>& FStop;
  TBitmap32 FCanvas;
  TFFFramePtr FPassed = FFAllocFrame();  // a picture the handler answered with instead of the canvas
  TInputFrameInfo FInfo;
  AVRational FRate{25, 1};
  int64_t FIndex = 0;
  AVBufferPool* FPool = nullptr;
  std::shared_ptr<TReadSlot> FSlot;
  // Read ahead: the frames on their way from the reader to the task.
  int32_t FAhead = 0;
  std::mutex FAheadLock;  // guards FReady, FQuit
  std::condition_variable FAheadWake;
  std::deque<TAheadItem> FReady;
  std::atomic<bool> FQuit{false};
  AVPixelFormat FConvertFormat = AV_PIX_FMT_NONE;  // ConvertDrawn's format and size; guarded by FAheadLock
  int32_t FConvertWidth = 0, FConvertHeight = 0;
  TEncoderScaler FScaler;  // the reader's
  int FEndedWith = 0;  // the task's side: how the reading ended, once it did
  int64_t FTaskCpuBefore = ThreadCpuNs();  // the task's worker's CPU time at its last read
  std::thread FReader;
};

class TWaveInputSource : public TSource {
public:
  TWaveInputSource(std::shared_ptr<TFFAdapterCore> Core, const TFFInputSettings& Settings, std::atomic<bool>& Stop)
      : FCore(std::move(Core)), FStop(Stop), FInfo(WaveInputStart(Settings.SampleRate, Settings.Channels)) {
    FBuffer.resize(FInfo.FrameSize);
  }

  int Next(AVFrame* Frame) override {
    for (;;) {
      if (FStop) return AVERROR_EXIT;
      int32_t answer = FFReadEnd;
      {
        std::lock_guard lock(FCore->Lock);
        if (!FCore->Owner) {
          Error = QStringLiteral("The wave input adapter %1 was freed while its task ran").arg(FCore->Id);
          return AVERROR_EXTERNAL;
        }
        auto* adapter = static_cast<TWaveInputAdapter*>(FCore->Owner);
        if (!Guarded(
                [&] {
                  answer = adapter->OnReadWaveData ? adapter->OnReadWaveData(adapter, FBuffer.data(), FInfo) : FFReadEnd;
                  return true;
                },
                Error))
          return AVERROR_EXTERNAL;
      }
      if (answer == FFReadAgain) {
        WaitForAdapter(*FCore);
        continue;
      }
      if (answer < 0) return AVERROR_EOF;
      if (answer > FInfo.FrameSize) {
        Error = QStringLiteral("The wave input answered %1 bytes for a buffer of %2").arg(answer).arg(FInfo.FrameSize);
        return AVERROR_EXTERNAL;
      }
      const int64_t pts = FInfo.TimeStamp;
      const int32_t taken = WaveInputTake(FInfo, answer);
      if (taken == 0) continue;
      const int32_t samples = taken / (2 * FInfo.Channels);
      Frame->format = AV_SAMPLE_FMT_S16;
      Frame->sample_rate = FInfo.SampleRate;
      av_channel_layout_default(&Frame->ch_layout, FInfo.Channels);
      Frame->nb_samples = samples;
      if (av_frame_get_buffer(Frame, 0) < 0) throw std::bad_alloc();
      std::memcpy(Frame->data[0], FBuffer.data(), static_cast<size_t>(taken));
      Frame->pts = pts;
      Frame->pkt_duration = av_rescale(samples, 1000000, FInfo.SampleRate);
      return 0;
    }
  }

private:
  std::shared_ptr<TFFAdapterCore> FCore;
  std::atomic<bool>& FStop;
  TInputWaveInfo FInfo;
  std::vector<uint8_t> FBuffer;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The run of one task

namespace {

struct TTaskContext {
  TFFEncoder* Encoder = nullptr;
  TFFEncoder::TShared* Shared = nullptr;
  const TFFEncoder::TTask* Task = nullptr;
  int32_t Index = 0;
  QString Error;
};

// The inputs of one kind, one after the other: each input's times follow the end of the one before.
class TJoinedSource {
public:
  TJoinedSource(TTaskContext& Context, AVMediaType Kind) : FContext(Context), FKind(Kind) {
    for (size_t i = 0; i < Context.Task->Inputs.size(); ++i) {
      const auto& in = Context.Task->Inputs[i];
      if (Kind == AVMEDIA_TYPE_VIDEO ? in.HasVideo : in.HasAudio) FInputs.push_back(i);
    }
  }
  bool Empty() const { return FInputs.empty(); }
  // Handed on to every source, this one and those that follow.
  void ConvertDrawn(AVPixelFormat Format, int32_t Width, int32_t Height) {
    FConvertFormat = Format;
    FConvertWidth = Width;
    FConvertHeight = Height;
    if (FSource) FSource->ConvertDrawn(Format, Width, Height);
  }
  int32_t FileIndex() const { return FCurrent < FInputs.size() ? static_cast<int32_t>(FInputs[FCurrent]) : 0; }

  int Next(AVFrame* Frame) {
    for (;;) {
      if (FCurrent >= FInputs.size()) return AVERROR_EOF;
      if (!FSource && !Open()) return AVERROR_EXTERNAL;
      const int r = FSource->Next(Frame);
      if (r == 0) {
        Frame->pts = FFSatAdd(Frame->pts, FOffset);
        FEnd = std::max(FEnd, FFSatAdd(Frame->pts, Frame->pkt_duration));
        return 0;
      }
      if (r != AVERROR_EOF) {
        FContext.Error = FSource->Error;
        return r;
      }
      FOffset = FEnd;
      FSource.reset();
      ++FCurrent;
    }
  }

private:
  bool Open() {
    const auto& in = FContext.Task->Inputs[FInputs[FCurrent]];
    std::atomic<bool>& stop = FContext.Shared->StopRequested;
    if (in.AdapterId) {
      auto core = FindFFAdapter(in.AdapterId);
      if (!core) {
        FContext.Error = QStringLiteral("There is no input adapter %1").arg(in.AdapterId);
        return false;
      }
      if (in.Settings.FrameInput)
        FSource = std::make_unique<TFrameInputSource>(core, in.Settings, stop);
      else
        FSource = std::make_unique<TWaveInputSource>(core, in.Settings, stop);
      FSource->ConvertDrawn(FConvertFormat, FConvertWidth, FConvertHeight);
      return true;
    }
    int32_t stream = -1;
    if (FKind == AVMEDIA_TYPE_AUDIO && FCurrent == 0 && FInputs[0] == 0)
      stream = FContext.Task->Settings.MapAudioStream;
    auto file = std::make_unique<TFileSource>(in, FKind, stream, stop);
    if (!file->Open()) {
      FContext.Error = file->Error;
      return false;
    }
    FSource = std::move(file);
    return true;
  }

  TTaskContext& FContext;
  AVMediaType FKind;
  std::vector<size_t> FInputs;
  size_t FCurrent = 0;
  std::unique_ptr<TSource> FSource;
  int64_t FOffset = 0;
  int64_t FEnd = 0;
  AVPixelFormat FConvertFormat = AV_PIX_FMT_NONE;
  int32_t FConvertWidth = 0, FConvertHeight = 0;
};

// Finishes a codec context's settings from an option dictionary; false names the option refused.
bool OpenEncoder(AVCodecContext* Codec, const AVCodec* Encoder, const TFFOptionDict& Options, int32_t Threads,
                 QString& Error) {
  AVDictionary* dict = nullptr;
  for (const auto& [key, value] : Options.Items())
    av_dict_set(&dict, key.toUtf8().constData(), value.toUtf8().constData(), 0);
  if (Threads > 0) Codec->thread_count = Threads;
  TFFLogCapture log;
  const int r = avcodec_open2(Codec, Encoder, &dict);
  std::unique_ptr<AVDictionary, FFDictionaryFree> left(dict);
  if (r < 0) {
    Error = QStringLiteral("Cannot open the encoder %1: %2")
                .arg(QString::fromUtf8(Encoder->name), log.Text(FFErrorText(r)));
    return false;
  }
  return true;
}

// The one demuxer a task's stream copies of one input file read, as the ffmpeg tool reads its input:
// the file opened once (taken as the task's check opened it when no other source took it first),
// sought once for the input's "-ss", each copied stream's packets handed to its stage in the file's
// order (the packets of another copied stream read on the way wait for theirs).
class TCopyReader {
public:
  explicit TCopyReader(const TFFEncoder::TTask::TInput& Input) : FInput(Input) {}

  // false with Error.
  bool Open(std::atomic<bool>& Stop, QString& Error) {
    if (FFormat) return true;
    if (!OpenTaskInput(FInput, Stop, FInterrupt, FFormat, Error)) return false;
    FFileStart = FFormat->start_time == AV_NOPTS_VALUE ? 0 : FFormat->start_time;
    const int64_t start = FInput.Settings.StartTime == AV_NOPTS_VALUE ? 0 : FInput.Settings.StartTime;
    if (start > 0) FFSeekForCopy(FFormat.get(), start, FFileStart);
    return true;
  }

  AVFormatContext* Format() const { return FFormat.get(); }
  int64_t FileStart() const { return FFileStart; }

  // The stream's packets are kept for its stage from now on, until Leave.
  void Join(int32_t Stream) { FQueues[Stream]; }
  void Leave(int32_t Stream) { FQueues.erase(Stream); }

  // The next packet of a joined stream: 0; AVERROR(EAGAIN) when a packet of another stream came
  // first (one of another joined stream waits for its stage; Us is its time in the file, µs), so that
  // a stream whose packets stop early lets the others read on instead of the whole rest being kept
  // for them; another negative at the end (or a damaged tail).
  int Next(int32_t Stream, AVPacket* Packet, int64_t& Us) {
    auto own = FQueues.find(Stream);
    if (own != FQueues.end() && !own->second.empty()) {
      av_packet_move_ref(Packet, own->second.front().get());
      own->second.pop_front();
      return 0;
    }
    const int r = av_read_frame(FFormat.get(), Packet);
    if (r < 0) return r;
    if (Packet->stream_index == Stream) return 0;
    const int64_t ts = Packet->dts != AV_NOPTS_VALUE ? Packet->dts : Packet->pts;
    Us = ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                              : av_rescale_q(ts, FFormat->streams[Packet->stream_index]->time_base, FFMicroseconds);
    auto other = FQueues.find(Packet->stream_index);
    if (other == FQueues.end()) {
      av_packet_unref(Packet);
    } else {
      TFFPacketPtr kept = FFAllocPacket();
      av_packet_move_ref(kept.get(), Packet);
      other->second.push_back(std::move(kept));
    }
    return AVERROR(EAGAIN);
  }

private:
  const TFFEncoder::TTask::TInput& FInput;
  AVIOInterruptCB FInterrupt{};
  TFFFormatContextPtr FFormat;
  int64_t FFileStart = 0;
  std::map<int32_t, std::deque<TFFPacketPtr>> FQueues;
};

class TTaskRun;

// One output stream: chain, rate stage, hooks, encoder.
class TStage {
public:
  TStage(TTaskRun& Run, AVMediaType Kind);
  virtual ~TStage() = default;
  bool Present() const { return !FSource.Empty(); }
  bool Done() const { return FDone; }
  int64_t Time() const { return FTime; }
  // Reads until the encoder could be opened (its stream added to the muxer) or the input ended.
  virtual bool Prime() = 0;
  // One input frame further (or the end); false on error.
  virtual bool Step() = 0;
  bool Opened() const { return FOpened; }
  // Whether something of the output's range was written: an encoder opens on the first frame of it.
  virtual bool InRange() const { return FOpened; }
  // A stopped run's encoder, closed apart.
  void CloseCodecApart() { TStoppedCodecCloser::Instance().Close(std::move(FCodec)); }

protected:
  // The next source frame, cut to the output's "-ss"/"-t": 0, AVERROR_EOF, or an error.
  int NextCut(AVFrame* Frame);
  bool Encode(AVFrame* Frame);

  TTaskRun& FRun;
  AVMediaType FKind;
  TJoinedSource FSource;
  TFFFilterChain FChain;
  TFFCodecContextPtr FCodec;
  AVStream* FStream = nullptr;
  TFFPacketPtr FPacket = FFAllocPacket();
  bool FDone = false;
  bool FOpened = false;
  bool FSourceEnded = false;
  int64_t FSourceEnd = 0;  // end of the last source frame, microseconds of the output
  int64_t FTime = 0;       // output time reached, microseconds
};

class TTaskRun {
public:
  explicit TTaskRun(TTaskContext& Context) : Ctx(Context), S(Context.Task->Settings) {}
  bool Run();
  void Progress(bool Final);
  bool Write(AVPacket* Packet);
  bool Continue() { return Ctx.Shared->Continue(); }

  TTaskContext& Ctx;
  const TFFOutputSettings& S;
  TFFFormatContextPtr Out;  // the muxer (closed by hand: it is an output)
  QString TempFile;
  int64_t TotalDuration = 0;
  int64_t FrameNumber = 0;
  TClock::time_point Started = TClock::now();
  TClock::time_point LastProgress = TClock::now();
  TBitmap32 HookBitmap;
  bool InputHookOn = false;
  bool OutputHookOn = false;
  bool HeaderWritten = false;
  std::shared_ptr<TFFAdapterCore> OutAdapter;  // the frame-output adapter the packets go to
  int32_t AdapterFrames = 0;
  // The demuxers of the stream copies, one for each input file they read (outlive the stages).
  std::map<const TFFEncoder::TTask::TInput*, std::unique_ptr<TCopyReader>> CopyReaders;
  std::unique_ptr<TStage> Video;
  std::unique_ptr<TStage> Audio;
  std::unique_ptr<TStage> Subtitle;
};

TStage::TStage(TTaskRun& Run, AVMediaType Kind) : FRun(Run), FKind(Kind), FSource(Run.Ctx, Kind) {}

int TStage::NextCut(AVFrame* Frame) {
  for (;;) {
    if (!FRun.Continue()) return AVERROR_EXIT;
    const int r = FSource.Next(Frame);
    if (r != 0) return r;
    const TFFOutputSettings& s = FRun.S;
    const int64_t start = s.StartTime == AV_NOPTS_VALUE ? 0 : s.StartTime;
    if (FKind == AVMEDIA_TYPE_VIDEO && Frame->pts < start) {
      av_frame_unref(Frame);
      continue;
    }
    if (FKind == AVMEDIA_TYPE_AUDIO && FFSatAdd(Frame->pts, Frame->pkt_duration) <= start) {
      av_frame_unref(Frame);
      continue;
    }
    Frame->pts -= start;
    if (s.Duration != AV_NOPTS_VALUE && Frame->pts >= s.Duration) {
      av_frame_unref(Frame);
      return AVERROR_EOF;
    }
    FSourceEnd = std::max(FSourceEnd, FFSatAdd(Frame->pts, Frame->pkt_duration));
    return 0;
  }
}

bool TStage::Encode(AVFrame* Frame) {
  int r = avcodec_send_frame(FCodec.get(), Frame);
  if (r < 0 && r != AVERROR_EOF) {
    FRun.Ctx.Error = QStringLiteral("Encoding failed: %1").arg(FFErrorText(r));
    return false;
  }
  for (;;) {
    // The delayed frames of a flush are encoded one a call: a stopped run leaves them, its file goes.
    if (!Frame && FRun.Ctx.Shared->StopRequested) return true;
    r = avcodec_receive_packet(FCodec.get(), FPacket.get());
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) {
      FRun.Ctx.Error = QStringLiteral("Encoding failed: %1").arg(FFErrorText(r));
      return false;
    }
    av_packet_rescale_ts(FPacket.get(), FCodec->time_base, FStream->time_base);
    FPacket->stream_index = FStream->index;
    if (!FRun.Write(FPacket.get())) return false;
  }
}

class TVideoStage : public TStage {
public:
  explicit TVideoStage(TTaskRun& Run) : TStage(Run, AVMEDIA_TYPE_VIDEO) {
    FRate = Run.S.FrameRate;
    if (!FFValidRational(FRate)) {
      for (const auto& in : Run.Ctx.Task->Inputs) {
        if (in.HasVideo && FFValidRational(in.FrameRate)) {
          FRate = in.FrameRate;
          break;
        }
      }
    }
    if (!FFValidRational(FRate)) FRate = AVRational{25, 1};
  }

  bool Prime() override {
    while (!FOpened && !FDone) {
      if (!Feed()) return false;
    }
    return true;
  }

  bool Step() override { return Feed(); }

private:
  // One source frame into the chain, then every filtered frame out.
  bool Feed() {
    if (FPending) {
      // The frame that opened the encoder goes first.
      FPending = false;
      if (!Emit(FFiltered.get())) return false;
      av_frame_unref(FFiltered.get());
      return Drain();
    }
    if (FSourceEnded) return Finish();
    const int r = NextCut(FFrame.get());
    if (r == AVERROR_EOF) {
      FSourceEnded = true;
      if (Chain().Configured()) Chain().Push(nullptr);
      return Drain();
    }
    if (r < 0) return Failed(r);
    if (FRun.InputHookOn && !InputHook()) return false;
    ConvertAhead();
    if (!Fits(Chain())) {
      // Inputs that alternate between two kinds of frames (drawn pictures and pictures taken as
      // decoded) keep a chain for each, so that neither is built anew at every change.
      FOtherChain = !FOtherChain;
      if (!Fits(Chain()) && !Configure()) return false;
    }
    if (!Chain().Push(FFrame.get())) {
      FRun.Ctx.Error = QStringLiteral("The video filters refuse a frame");
      return false;
    }
    av_frame_unref(FFrame.get());
    return Drain();
  }

  // A drawn frame of the output's size whose filters leave it as it is (no chain of the user's but
  // a scale to that size, no hook on the encoder's side but one that takes the frames themselves in
  // the output's format) is converted into that format by the threaded scaler, and the chain takes
  // it as it is. Once the encoder's format is known and no hook on the
  // input's side wants frames as drawn, a source that reads ahead is asked to convert them there,
  // off the worker; the frames it read before come converted here.
  void ConvertAhead() {
    if (!FOpened || FChainFmt != FPixFmt || (FRun.S.RawOutput && !FramesPassOn()) || !FiltersKeepOutputSize()) return;
    if (!FConvertAsked && !FRun.InputHookOn) {
      FConvertAsked = true;
      FSource.ConvertDrawn(FPixFmt, FWidth, FHeight);
    }
    if (ScalerConverts(FFrame.get(), FPixFmt, FWidth, FHeight))
      FScaler.ConvertFrame(FFrame.get(), FPixFmt);
    else if (FConvertAsked && !FScalerReleased && FFrame->format == FPixFmt) {
      // The source converts from now on: the buffers the first frames took go back, once.
      FScaler.Release();
      FScalerReleased = true;
    }
  }

  // Frames leave a raw output as they are, in the format it asks for (to its hook), not as BGRA pictures.
  bool FramesPassOn() const {
    return FRun.Ctx.Task->Output.VideoOutputFrame && FRun.S.PixelFormat != AV_PIX_FMT_NONE;
  }

  // Whether the user's chain leaves a frame of the output's size as it is: none, or only the scale
  // to that size an export's frame size gives.
  bool FiltersKeepOutputSize() const {
    const QString chain = FRun.S.VideoFilters.trimmed();
    if (chain.isEmpty()) return true;
    static const QRegularExpression scale(QStringLiteral("^scale=(\\d+):(\\d+)$"));
    const QRegularExpressionMatch m = scale.match(chain);
    return m.hasMatch() && m.captured(1).toInt() == FWidth && m.captured(2).toInt() == FHeight;
  }

  TFFFilterChain& Chain() { return FOtherChain ? FChainB : FChain; }
  bool Fits(const TFFFilterChain& C) const {
    return C.Configured() && C.VideoInput().Width == FFrame->width && C.VideoInput().Height == FFrame->height &&
           C.VideoInput().PixFmt == FFrame->format;
  }

  bool Failed(int r) {
    if (r == AVERROR_EXIT) {  // stopped
      FDone = true;
      return true;
    }
    if (FRun.Ctx.Error.isEmpty()) FRun.Ctx.Error = FFErrorText(r);
    return false;
  }

  bool Configure() {
    QString userChain = FRun.S.VideoFilters.isEmpty() ? QStringLiteral("null") : FRun.S.VideoFilters;
    QString error;
    const AVRational tb = FFMicroseconds;
    // The user's chain alone tells the size it gives; then the stages the output needs follow it.
    if (!Chain().ConfigureVideoFor(userChain, FFrame.get(), tb, FRate, error)) {
      FRun.Ctx.Error = QStringLiteral("The video filters refuse the input: %1").arg(error);
      return false;
    }
    if (!FOpened) {
      FWidth = FRun.S.FrameWidth > 0 ? FRun.S.FrameWidth : Chain().OutputWidth();
      FHeight = FRun.S.FrameHeight > 0 ? FRun.S.FrameHeight : Chain().OutputHeight();
      FPixFmt = ChoosePixelFormat(static_cast<AVPixelFormat>(FFrame->format));
      FChainFmt = (FRun.OutputHookOn || FRun.S.RawOutput) && !FramesPassOn()
                      ? AV_PIX_FMT_BGRA
                      : FPixFmt;
    }
    const QString chain = QStringLiteral("%1,scale=%2:%3,format=pix_fmts=%4")
                              .arg(userChain)
                              .arg(FWidth)
                              .arg(FHeight)
                              .arg(QString::fromLatin1(av_get_pix_fmt_name(FChainFmt)));
    Chain().Reset();
    if (!Chain().ConfigureVideoFor(chain, FFrame.get(), tb, FRate, error)) {
      FRun.Ctx.Error = QStringLiteral("The video filters refuse the input: %1").arg(error);
      return false;
    }
    return true;
  }

  AVPixelFormat ChoosePixelFormat(AVPixelFormat Source) {
    if (FRun.S.PixelFormat != AV_PIX_FMT_NONE) return FRun.S.PixelFormat;
    if (FRun.S.RawOutput) return AV_PIX_FMT_BGRA;
    const AVCodec* enc = Encoder();
    if (!enc || !enc->pix_fmts) return AV_PIX_FMT_YUV420P;
    return avcodec_find_best_pix_fmt_of_list(enc->pix_fmts, Source, 0, nullptr);
  }

  const AVCodec* Encoder() const {
    if (!FRun.S.VideoEncoder.isEmpty()) return FindFFEncoder(FRun.S.VideoEncoder, AVMEDIA_TYPE_VIDEO);
    const AVOutputFormat* muxer = FRun.Ctx.Task->Muxer;
    return muxer ? avcodec_find_encoder(muxer->video_codec) : nullptr;
  }

  // The whole frame into Bmp; with Opaque alpha 255 unless the frame is BGRA. Throws when it cannot
  // be converted.
  static TBitmap32* ConvertWhole(TFFFrameConverter& Converter, const AVFrame* f, TBitmap32& Bmp, bool Opaque) {
    Bmp.SetSize(f->width, f->height);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(Bmp.Bits()), nullptr, nullptr, nullptr};
    const int stride[4] = {Bmp.Width() * 4, 0, 0, 0};
    QString error;
    if (!Converter.Convert(f, dst, stride, AV_PIX_FMT_BGRA, error)) throw std::runtime_error(error.toStdString());
    if (Opaque && f->format != AV_PIX_FMT_BGRA && !TFFFrameConverter::GivesOpaque(f->format)) Bmp.ResetAlpha(255);
    return &Bmp;
  }

  bool InputHook() {
    const TEncVideoHookEvent& hook = FRun.Ctx.Encoder->OnVideoInputHook;
    if (!hook) return true;
    TBitmap32& bmp = FRun.HookBitmap;
    AVFrame* f = FFrame.get();
    THookInfo info;
    TRect part;  // the part converted; empty when the whole frame was
    info.TaskIndex = FRun.Ctx.Index;
    info.Frame = f;
    info.ConvertBitmap = [&]() -> TBitmap32* {
      // The copy back into the frame sets the alpha: no pass of its own here.
      if (!info.Bitmap) info.Bitmap = ConvertWhole(FInConverter, f, bmp, false);
      return info.Bitmap;
    };
    info.ConvertArea = [&](const TRect& Area) -> TBitmap32* {
      if (info.Bitmap) return info.Bitmap;
      const TRect p = TFFPartConverter::PartOf(f, Area, kHookPartMargin);
      if (p.IsEmpty() || p == TRect(0, 0, f->width, f->height)) return info.ConvertBitmap();
      bmp.SetSize(f->width, f->height);
      QString error;
      if (!FPartConverter.ToBgra(f, p, reinterpret_cast<uint8_t*>(bmp.Bits()), bmp.Width() * 4, error))
        throw std::runtime_error(error.toStdString());
      part = p;
      info.Bitmap = &bmp;
      return &bmp;
    };
    info.FrameNumber = FInFrames++;
    info.PTS = f->pts + (FRun.S.StartTime == AV_NOPTS_VALUE ? 0 : FRun.S.StartTime);
    if (!Guarded(
            [&] {
              hook(FRun.Ctx.Encoder, &info);
              if (info.Update && info.Bitmap && !part.IsEmpty()) {
                // Only the part drawn on goes back; the frame may be one the decoder still refers to.
                QString error;
                if (av_frame_make_writable(f) < 0) throw std::bad_alloc();
                if (!FPartConverter.FromBgra(reinterpret_cast<const uint8_t*>(bmp.Bits()), bmp.Width() * 4, part, f,
                                             error))
                  throw std::runtime_error(error.toStdString());
              }
              return true;
            },
            FRun.Ctx.Error))
      return false;
    if (info.StopHook) FRun.InputHookOn = false;
    if (info.Update && info.Bitmap && part.IsEmpty()) {
      const int64_t pts = f->pts, dur = f->pkt_duration;
      av_frame_unref(f);
      CanvasToFrame(bmp, FHookPool, f, true);
      f->pts = pts;
      f->pkt_duration = dur;
    }
    return true;
  }

  // Takes every frame the chain has ready.
  bool Drain() {
    for (;;) {
      const int r = Chain().Configured() ? Chain().Pull(FFiltered.get()) : AVERROR_EOF;
      if (r == AVERROR(EAGAIN)) return true;
      if (r == AVERROR_EOF) {
        if (FSourceEnded) return Finish();
        return true;
      }
      if (r < 0) return Failed(r);
      FFiltered->pts = FFiltered->pts == AV_NOPTS_VALUE ? FLastUs + 1
                                                         : av_rescale_q(FFiltered->pts, Chain().OutputTimeBase(),
                                                                        FFMicroseconds);
      if (!FOpened) {
        if (!Open(FFiltered.get())) return false;
        FPending = true;
        return true;
      }
      if (!Emit(FFiltered.get())) return false;
      av_frame_unref(FFiltered.get());
    }
  }

  bool Open(const AVFrame* First) {
    if (FRun.S.RawOutput) {
      FOpened = true;
      return true;
    }
    const AVCodec* enc = Encoder();
    if (!enc) {
      FRun.Ctx.Error = QStringLiteral("No video encoder for this output");
      return false;
    }
    FCodec.reset(avcodec_alloc_context3(enc));
    if (!FCodec) throw std::bad_alloc();
    AVCodecContext* c = FCodec.get();
    c->width = First->width;
    c->height = First->height;
    c->pix_fmt = FPixFmt;
    c->time_base = av_inv_q(FRate);
    c->framerate = FRate;
    if (FFValidRational(FRun.S.AspectRatio))
      c->sample_aspect_ratio = av_div_q(FRun.S.AspectRatio, AVRational{c->width, c->height});
    else if (FFValidRational(First->sample_aspect_ratio))
      c->sample_aspect_ratio = First->sample_aspect_ratio;
    if (FRun.S.VideoBitRate > 0) c->bit_rate = FRun.S.VideoBitRate;
    if (FRun.S.VideoQScale >= 0) {
      c->flags |= AV_CODEC_FLAG_QSCALE;
      c->global_quality = FF_QP2LAMBDA * FRun.S.VideoQScale;
    }
    if (FRun.S.Strict) c->strict_std_compliance = *FRun.S.Strict;
    if (FRun.S.VideoStrict) c->strict_std_compliance = *FRun.S.VideoStrict;
    if (!FRun.S.VideoTag.isEmpty()) {
      const QByteArray t = FRun.S.VideoTag.toLatin1().leftJustified(4, ' ');
      c->codec_tag = MKTAG(t[0], t[1], t[2], t[3]);
    }
    if (FRun.Out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!OpenEncoder(c, enc, FRun.S.VideoCodecOptions, FRun.S.Threads, FRun.Ctx.Error)) return false;
    FStream = avformat_new_stream(FRun.Out.get(), nullptr);
    if (!FStream) throw std::bad_alloc();
    FStream->time_base = c->time_base;
    FStream->avg_frame_rate = FRate;
    FStream->sample_aspect_ratio = c->sample_aspect_ratio;
    if (avcodec_parameters_from_context(FStream->codecpar, c) < 0) throw std::bad_alloc();
    if (!FRun.S.VideoTag.isEmpty()) FStream->codecpar->codec_tag = c->codec_tag;
    if (FChainFmt != FPixFmt) {
      FConverted = FFAllocFrame();
      FConverted->width = c->width;
      FConverted->height = c->height;
      FConverted->format = FPixFmt;
      if (av_frame_get_buffer(FConverted.get(), 0) < 0) throw std::bad_alloc();
    }
    FOpened = true;
    return true;
  }

  // A filtered frame at output time Frame->pts (µs) stands for the output frames from the previous
  // one's time to its own: constant rate, duplicating or dropping.
  bool Emit(AVFrame* Frame) {
    FLastUs = Frame->pts;
    if (!FHeld) {
      FHeld = FFAllocFrame();
    } else if (!OutputUntil(Frame->pts)) {
      return false;
    }
    av_frame_unref(FHeld.get());
    av_frame_move_ref(FHeld.get(), Frame);
    FHeldEnd = FFSatAdd(FLastUs, av_rescale(1000000, FRate.den, FRate.num));
    return true;
  }

  // Outputs the held frame for every output frame that starts before Us.
  bool OutputUntil(int64_t Us) {
    const bool vfr = FRun.S.VideoSync == 0 || FRun.S.VideoSync == 2;
    if (vfr) {
      const int64_t n = av_rescale_q(FHeld->pts, FFMicroseconds, av_inv_q(FRate));
      if (n >= FIndex) {
        FIndex = n;
        if (!OutputFrame()) return false;
      }
      return true;
    }
    while (av_rescale(FIndex, int64_t(1000000) * FRate.den, FRate.num) < Us) {
      if (!FRun.Continue()) return true;
      if (!OutputFrame()) return false;
    }
    return true;
  }

  bool OutputFrame() {
    AVFrame* f = FHeld.get();
    const int64_t pts = av_rescale(FIndex, int64_t(1000000) * FRate.den, FRate.num);
    if (FRun.OutputHookOn && FRun.Ctx.Encoder->OnVideoOutputHook) {
      TBitmap32& bmp = FRun.HookBitmap;
      THookInfo info;
      info.TaskIndex = FRun.Ctx.Index;
      if (FRun.Ctx.Task->Output.VideoOutputFrame) {
        // The frame itself; the picture only when the hook asks for it.
        info.Frame = f;
        info.ConvertBitmap = [this, f, &bmp, &info]() -> TBitmap32* {
          if (!info.Bitmap) info.Bitmap = ConvertWhole(FOutConverter, f, bmp, true);
          return info.Bitmap;
        };
      } else {
        bmp.SetSize(f->width, f->height);
        for (int y = 0; y < f->height; ++y)
          std::memcpy(bmp.ScanLine(y), f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], size_t(f->width) * 4);
        info.Bitmap = &bmp;
      }
      info.FrameNumber = static_cast<int32_t>(FIndex);
      info.PTS = pts;
      if (!Guarded(
              [&] {
                FRun.Ctx.Encoder->OnVideoOutputHook(FRun.Ctx.Encoder, &info);
                return true;
              },
              FRun.Ctx.Error))
        return false;
      if (info.StopHook) FRun.OutputHookOn = false;
      if (info.Update && !FRun.S.RawOutput && info.Bitmap && f->format == AV_PIX_FMT_BGRA) {
        if (av_frame_make_writable(f) < 0) throw std::bad_alloc();
        for (int y = 0; y < f->height; ++y)
          std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], bmp.ScanLine(y), size_t(f->width) * 4);
      }
    }
    ++FIndex;
    ++FRun.FrameNumber;
    FTime = av_rescale(FIndex, int64_t(1000000) * FRate.den, FRate.num);
    if (FRun.S.RawOutput) return true;
    AVFrame* out = f;
    if (FConverted) {
      if (av_frame_make_writable(FConverted.get()) < 0) throw std::bad_alloc();
      FScaler.Scale(f, FConverted.get());
      out = FConverted.get();
    }
    out->pts = FIndex - 1;
    out->pict_type = AV_PICTURE_TYPE_NONE;
    return Encode(out);
  }

  bool Finish() {
    if (FDone) return true;
    if (FHeld && FOpened) {
      int64_t end = FSourceEnd > FHeld->pts ? FSourceEnd : FHeldEnd;
      if (FRun.S.Duration != AV_NOPTS_VALUE) end = std::min(end, FRun.S.Duration);
      if (!OutputUntil(end)) return false;
    }
    FDone = true;
    if (FCodec && !Encode(nullptr)) return false;
    return true;
  }

  AVRational FRate{25, 1};
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  AVPixelFormat FPixFmt = AV_PIX_FMT_YUV420P;
  AVPixelFormat FChainFmt = AV_PIX_FMT_YUV420P;
  TFFFramePtr FFrame = FFAllocFrame();
  TFFFramePtr FFiltered = FFAllocFrame();
  TFFFramePtr FHeld;
  TFFFramePtr FConverted;
  TEncoderScaler FScaler;
  bool FConvertAsked = false;  // the source was asked to convert drawn frames
  bool FScalerReleased = false;  // the scaler gave its buffers back once the source converted
  TFFFrameConverter FInConverter;
  TFFPartConverter FPartConverter;  // an input hook's parts
  TFFFrameConverter FOutConverter;
  TFFFilterChain FChainB;  // the chain of the other kind of input frames
  bool FOtherChain = false;
  AVBufferPool* FHookPool = nullptr;
  bool FPending = false;
  int64_t FIndex = 0;
  int64_t FLastUs = 0;
  int64_t FHeldEnd = 0;
  int32_t FInFrames = 0;

public:
  ~TVideoStage() override { av_buffer_pool_uninit(&FHookPool); }
};

class TAudioStage : public TStage {
public:
  explicit TAudioStage(TTaskRun& Run) : TStage(Run, AVMEDIA_TYPE_AUDIO) {}
  ~TAudioStage() override {
    if (FFifo) av_audio_fifo_free(FFifo);
  }

  bool Prime() override {
    while (!FOpened && !FDone) {
      if (!Feed()) return false;
    }
    return true;
  }
  bool Step() override { return Feed(); }

private:
  bool Feed() {
    if (FSourceEnded) return Finish();
    const int r = NextCut(FFrame.get());
    if (r == AVERROR_EOF) {
      FSourceEnded = true;
      if (FChain.Configured()) {
        FChain.Push(nullptr);
        if (!Drain()) return false;
      }
      return Finish();
    }
    if (r < 0) {
      if (r == AVERROR_EXIT) {  // stopped
        FDone = true;
        return true;
      }
      if (FRun.Ctx.Error.isEmpty()) FRun.Ctx.Error = FFErrorText(r);
      return false;
    }
    if (!FChain.Configured() || FFrame->sample_rate != FIn.SampleRate || FFrame->format != FIn.SampleFmt ||
        FFrame->ch_layout.nb_channels != FIn.Channels) {
      if (FChain.Configured()) {
        FChain.Push(nullptr);
        if (!Drain()) return false;
      }
      if (!Configure()) return false;
    }
    FFrame->pts = av_rescale(FFrame->pts, FIn.SampleRate, 1000000);
    if (!FChain.Push(FFrame.get())) {
      FRun.Ctx.Error = QStringLiteral("The audio filters refuse a frame");
      return false;
    }
    av_frame_unref(FFrame.get());
    return Drain();
  }

  bool Configure() {
    FIn.SampleRate = FFrame->sample_rate;
    FIn.SampleFmt = static_cast<AVSampleFormat>(FFrame->format);
    FIn.Channels = FFrame->ch_layout.nb_channels;
    FIn.ChannelMask = FFrame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? FFrame->ch_layout.u.mask : 0;
    FIn.TimeBase = AVRational{1, FIn.SampleRate};
    QString chain = FRun.S.AudioFilters.isEmpty() ? QStringLiteral("anull") : FRun.S.AudioFilters;
    QString error;
    if (!FChain.ConfigureAudio(chain, FIn, error)) {
      FRun.Ctx.Error = QStringLiteral("The audio filters refuse the input: %1").arg(error);
      return false;
    }
    if (!FOpened && !Open(FChain.OutputSampleRate(), FChain.OutputChannels())) return false;
    // "-async 1": sound that starts after the picture is padded with silence.
    if (FRun.S.AudioSync && !FStarted && FFrame->pts > 0)
      chain = QStringLiteral("adelay=delays=%1S:all=1,%2").arg(av_rescale(FFrame->pts, FIn.SampleRate, 1000000)).arg(chain);
    char layout[128] = {};
    av_channel_layout_describe(&FCodec->ch_layout, layout, sizeof layout);
    chain += QStringLiteral(",aresample=%1,aformat=sample_fmts=%2:sample_rates=%1:channel_layouts=%3")
                 .arg(FCodec->sample_rate)
                 .arg(QString::fromLatin1(av_get_sample_fmt_name(FCodec->sample_fmt)), QString::fromLatin1(layout));
    FChain.Reset();
    if (!FChain.ConfigureAudio(chain, FIn, error)) {
      FRun.Ctx.Error = QStringLiteral("The audio filters refuse the input: %1").arg(error);
      return false;
    }
    FStarted = true;
    return true;
  }

  bool Open(int32_t Rate, int32_t Channels) {
    const AVCodec* enc = !FRun.S.AudioEncoder.isEmpty() ? FindFFEncoder(FRun.S.AudioEncoder, AVMEDIA_TYPE_AUDIO)
                                                         : avcodec_find_encoder(FRun.Ctx.Task->Muxer->audio_codec);
    if (!enc) {
      FRun.Ctx.Error = QStringLiteral("No audio encoder for this output");
      return false;
    }
    FCodec.reset(avcodec_alloc_context3(enc));
    if (!FCodec) throw std::bad_alloc();
    AVCodecContext* c = FCodec.get();
    int32_t rate = FRun.S.AudioSampleRate > 0 ? FRun.S.AudioSampleRate : Rate;
    if (enc->supported_samplerates) {
      int best = enc->supported_samplerates[0];
      for (const int* r = enc->supported_samplerates; *r; ++r)
        if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
      rate = best;
    }
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, FRun.S.AudioChannels > 0 ? FRun.S.AudioChannels : Channels);
    c->sample_fmt = enc->sample_fmts ? enc->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (enc->sample_fmts) {
      for (const AVSampleFormat* f = enc->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == FIn.SampleFmt) c->sample_fmt = *f;
    }
    c->time_base = AVRational{1, rate};
    if (FRun.S.AudioBitRate > 0) c->bit_rate = FRun.S.AudioBitRate;
    if (FRun.S.Strict) c->strict_std_compliance = *FRun.S.Strict;
    if (FRun.S.AudioStrict) c->strict_std_compliance = *FRun.S.AudioStrict;
    if (FRun.Out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!OpenEncoder(c, enc, FRun.S.AudioCodecOptions, FRun.S.Threads, FRun.Ctx.Error)) return false;
    FStream = avformat_new_stream(FRun.Out.get(), nullptr);
    if (!FStream) throw std::bad_alloc();
    FStream->time_base = c->time_base;
    if (avcodec_parameters_from_context(FStream->codecpar, c) < 0) throw std::bad_alloc();
    FFrameSize = (enc->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0 ? 1024 : c->frame_size;
    FFifo = av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, FFrameSize * 2);
    if (!FFifo) throw std::bad_alloc();
    FOpened = true;
    return true;
  }

  bool Drain() {
    for (;;) {
      const int r = FChain.Pull(FFiltered.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) {
        FRun.Ctx.Error = FFErrorText(r);
        return false;
      }
      if (av_audio_fifo_write(FFifo, reinterpret_cast<void**>(FFiltered->extended_data), FFiltered->nb_samples) < 0)
        throw std::bad_alloc();
      av_frame_unref(FFiltered.get());
      if (!Pump(false)) return false;
    }
  }

  // Encodes whole frames from the FIFO (at the end also the rest, padded when the encoder needs it).
  bool Pump(bool Last) {
    if (!FRun.HeaderWritten) return true;  // the samples wait in the FIFO
    while (av_audio_fifo_size(FFifo) >= FFrameSize || (Last && av_audio_fifo_size(FFifo) > 0)) {
      int n = std::min(FFrameSize, av_audio_fifo_size(FFifo));
      const bool pad = n < FFrameSize && !(FCodec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) &&
                       !(FCodec->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
      FOut->nb_samples = pad ? FFrameSize : n;
      FOut->format = FCodec->sample_fmt;
      FOut->sample_rate = FCodec->sample_rate;
      av_channel_layout_copy(&FOut->ch_layout, &FCodec->ch_layout);
      if (av_frame_get_buffer(FOut.get(), 0) < 0) throw std::bad_alloc();
      if (pad)
        av_samples_set_silence(FOut->extended_data, 0, FFrameSize, FCodec->ch_layout.nb_channels,
                               FCodec->sample_fmt);
      av_audio_fifo_read(FFifo, reinterpret_cast<void**>(FOut->extended_data), n);
      // Cut at the output's "-t" exactly.
      if (FRun.S.Duration != AV_NOPTS_VALUE) {
        const int64_t limit = av_rescale(FRun.S.Duration, FCodec->sample_rate, 1000000);
        if (FSamples >= limit) {
          av_frame_unref(FOut.get());
          av_audio_fifo_reset(FFifo);
          return true;
        }
        if (FSamples + n > limit) {
          n = static_cast<int>(limit - FSamples);
          FOut->nb_samples = n;
        }
      }
      FOut->pts = FSamples;
      FSamples += n;
      FTime = av_rescale(FSamples, 1000000, FCodec->sample_rate);
      const bool ok = Encode(FOut.get());
      av_frame_unref(FOut.get());
      if (!ok) return false;
    }
    return true;
  }

  bool Finish() {
    if (FDone) return true;
    FDone = true;
    if (!FOpened) return true;
    if (!Pump(true)) return false;
    return Encode(nullptr);
  }

  TFFAudioFilterInput FIn;
  TFFFramePtr FFrame = FFAllocFrame();
  TFFFramePtr FFiltered = FFAllocFrame();
  TFFFramePtr FOut = FFAllocFrame();
  AVAudioFifo* FFifo = nullptr;
  int FFrameSize = 1024;
  int64_t FSamples = 0;
  bool FStarted = false;
};

// Stream copy ("-c:v copy", "-c:a copy"): the packets of one stream of one input file go to the
// output as they are, nothing decoded. As the ffmpeg tool copies: every stream starts where the
// container's seek for the input's "-ss" puts the file (the key frame at or before it), so the first
// pictures and sound may lie before that time (an output "-ss" waits for the first key frame at or
// after it). The times are the input's less its start, so what lies before the start comes below 0.
// The task's copies of one file share one demuxer (TCopyReader).
class TCopyStage : public TStage {
public:
  TCopyStage(TTaskRun& Run, AVMediaType Kind) : TStage(Run, Kind) {}

  bool Prime() override {
    if (FOpened || FDone) return true;
    const auto& inputs = FRun.Ctx.Task->Inputs;
    const TFFEncoder::TTask::TInput* input = nullptr;
    int32_t count = 0;
    for (const auto& in : inputs) {
      if (FKind == AVMEDIA_TYPE_VIDEO ? in.HasVideo : in.HasAudio) {
        if (!input) input = &in;
        ++count;
      }
    }
    const char* kind = FKind == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
    if (!input || count != 1 || input->AdapterId != 0) {
      FRun.Ctx.Error = QStringLiteral("Stream copy of the %1 needs exactly one input file that holds it")
                           .arg(QLatin1String(kind));
      return false;
    }
    auto& reader = FRun.CopyReaders[input];
    if (!reader) reader = std::make_unique<TCopyReader>(*input);
    FReader = reader.get();
    if (!FReader->Open(FRun.Ctx.Shared->StopRequested, FRun.Ctx.Error)) return false;
    AVFormatContext* format = FReader->Format();
    const int32_t wanted = FKind == AVMEDIA_TYPE_AUDIO && &inputs.front() == input ? FRun.S.MapAudioStream : -1;
    FIn = wanted >= 0 ? wanted : av_find_best_stream(format, FKind, -1, -1, nullptr, 0);
    if (FIn < 0 || !FFStreamIs(format, FIn, FKind)) {
      FRun.Ctx.Error = QStringLiteral("\"%1\" has no such stream").arg(input->FileName);
      return false;
    }
    FReader->Join(FIn);
    const AVStream* in = format->streams[FIn];
    const int64_t fileStart = FReader->FileStart();
    const int64_t inputStart = input->Settings.StartTime == AV_NOPTS_VALUE ? 0 : input->Settings.StartTime;
    FOutStart = FRun.S.StartTime == AV_NOPTS_VALUE ? 0 : FRun.S.StartTime;
    FOrigin = FFSatAdd(FFSatAdd(fileStart, inputStart), FOutStart);
    FStream = avformat_new_stream(FRun.Out.get(), nullptr);
    if (!FStream) throw std::bad_alloc();
    if (avcodec_parameters_copy(FStream->codecpar, in->codecpar) < 0) throw std::bad_alloc();
    // The input's tag stays only where the output format knows it for the same codec.
    const AVCodecTag* const* tags = FRun.Out->oformat->codec_tag;
    const uint32_t tag = FStream->codecpar->codec_tag;
    if (!tags || av_codec_get_id(tags, tag) != FStream->codecpar->codec_id) FStream->codecpar->codec_tag = 0;
    if (FKind == AVMEDIA_TYPE_VIDEO && !FRun.S.VideoTag.isEmpty()) {
      const QByteArray t = FRun.S.VideoTag.toLatin1().leftJustified(4, ' ');
      FStream->codecpar->codec_tag = MKTAG(t[0], t[1], t[2], t[3]);
    }
    FStream->time_base = in->time_base;
    FStream->avg_frame_rate = in->avg_frame_rate;
    FStream->r_frame_rate = in->r_frame_rate;
    FStream->sample_aspect_ratio = in->sample_aspect_ratio;
    FStream->disposition = in->disposition;
    av_dict_copy(&FStream->metadata, in->metadata, 0);
    FOpened = true;
    return true;
  }

  bool InRange() const override { return FInRange; }

  bool Step() override {
    if (FDone) return true;
    for (;;) {
      if (!FRun.Continue()) return Finish();
      int64_t other = AV_NOPTS_VALUE;
      const int r = FReader->Next(FIn, FPacket.get(), other);
      if (r == AVERROR(EAGAIN)) {
        // The file has reached this time without a packet of this stream; once it is further past
        // the output's "-t" than muxers interleave streams (10 s), none is to come.
        if (other == AV_NOPTS_VALUE) continue;
        const int64_t at = FFSatSub(other, FOrigin);
        if (FRun.S.Duration != AV_NOPTS_VALUE && at >= FFSatAdd(FRun.S.Duration, kInterleaveUs)) return Finish();
        FTime = std::max(FTime, std::min(at, FRun.S.Duration != AV_NOPTS_VALUE ? FRun.S.Duration : at));
        return true;
      }
      // At the end, or at a damaged tail, what was read so far is kept.
      if (r < 0) return Finish();
      const bool keep = Accept(FPacket.get());
      if (FDone) {
        av_packet_unref(FPacket.get());
        return Finish();
      }
      if (!keep) {
        av_packet_unref(FPacket.get());
        continue;
      }
      const AVRational tb = FReader->Format()->streams[FIn]->time_base;
      const int64_t origin = av_rescale_q(FOrigin, FFMicroseconds, tb);
      if (FPacket->pts != AV_NOPTS_VALUE) FPacket->pts -= origin;
      if (FPacket->dts != AV_NOPTS_VALUE) FPacket->dts -= origin;
      FPacket->pos = -1;
      av_packet_rescale_ts(FPacket.get(), tb, FStream->time_base);
      FPacket->stream_index = FStream->index;
      if (FKind == AVMEDIA_TYPE_VIDEO) ++FRun.FrameNumber;
      const bool ok = FRun.Write(FPacket.get());
      av_packet_unref(FPacket.get());
      return ok;
    }
  }

private:
  bool Finish() {
    FDone = true;
    FReader->Leave(FIn);
    return true;
  }

  // Whether the packet belongs to the copy; FDone once the output's "-t" is reached.
  bool Accept(const AVPacket* Packet) {
    const AVRational tb = FReader->Format()->streams[FIn]->time_base;
    const int64_t ts = Packet->dts != AV_NOPTS_VALUE ? Packet->dts : Packet->pts;
    if (ts == AV_NOPTS_VALUE) return FStarted;
    const int64_t us = FFSatSub(av_rescale_q(ts, tb, FFMicroseconds), FOrigin);
    const int64_t dur = Packet->duration > 0 ? av_rescale_q(Packet->duration, tb, FFMicroseconds) : 0;
    if (FRun.S.Duration != AV_NOPTS_VALUE && us >= FRun.S.Duration) {
      FDone = true;
      return false;
    }
    if (!FStarted) {
      // The first picture is a key frame; what an input "-ss" read before the start stays (the sound
      // along the pictures from that key frame), what an output "-ss" skips does not.
      if (FKind == AVMEDIA_TYPE_VIDEO && !(Packet->flags & AV_PKT_FLAG_KEY)) return false;
      if (FOutStart > 0 && (FKind == AVMEDIA_TYPE_VIDEO ? us < 0 : FFSatAdd(us, dur) <= 0)) return false;
      FStarted = true;
    }
    FTime = std::max(FTime, std::max<int64_t>(0, FFSatAdd(us, dur)));
    // What is read before the start (from the key frame at or before it) leads into the range; a
    // packet that reaches past the start is of it.
    if (FFSatAdd(us, std::max<int64_t>(dur, 1)) > 0) FInRange = true;
    return true;
  }

  static constexpr int64_t kInterleaveUs = 10 * AV_TIME_BASE;
  TCopyReader* FReader = nullptr;
  int32_t FIn = -1;
  int64_t FOrigin = 0;    // microseconds of the input that become 0 of the output
  int64_t FOutStart = 0;  // the output's "-ss"
  bool FStarted = false;
  bool FInRange = false;
};

// The subtitle stream number "-map 0:s:N" names among the file's subtitle streams: its index in the
// file, or -1.
int32_t SubtitleStreamOf(const std::vector<AVMediaType>& Types, int32_t Number) {
  for (size_t i = 0; i < Types.size(); ++i)
    if (Types[i] == AVMEDIA_TYPE_SUBTITLE && Number-- == 0) return static_cast<int32_t>(i);
  return -1;
}

// One subtitle stream of the first input ("-map 0:s:N"), decoded and encoded again as text (the
// muxer's subtitle codec unless "-c:s" names one): the way a text stream of a film becomes an ".ass"
// file. Only text subtitles can be written so; a stream of pictures ends the task with an error.
class TSubtitleStage : public TStage {
public:
  explicit TSubtitleStage(TTaskRun& Run) : TStage(Run, AVMEDIA_TYPE_SUBTITLE) {}

  bool Prime() override {
    if (FOpened || FDone) return true;
    const auto& input = FRun.Ctx.Task->Inputs.front();
    QString& error = FRun.Ctx.Error;
    FInterrupt.callback = [](void* p) { return static_cast<std::atomic<bool>*>(p)->load() ? 1 : 0; };
    FInterrupt.opaque = &FRun.Ctx.Shared->StopRequested;
    if (!FFOpenInputFile(input.FileName, input.Settings.FormatName, FFormat, error, &FInterrupt)) return false;
    std::vector<AVMediaType> types;
    for (unsigned i = 0; i < FFormat->nb_streams; ++i) types.push_back(FFormat->streams[i]->codecpar->codec_type);
    FIn = SubtitleStreamOf(types, FRun.S.MapSubtitleStream);
    if (FIn < 0) {
      error = QStringLiteral("\"%1\" has no subtitle stream %2").arg(input.FileName).arg(FRun.S.MapSubtitleStream);
      return false;
    }
    const AVStream* in = FFormat->streams[FIn];
    const AVCodecDescriptor* desc = avcodec_descriptor_get(in->codecpar->codec_id);
    if (!desc || !(desc->props & AV_CODEC_PROP_TEXT_SUB)) {
      error = QStringLiteral("The subtitle stream %1 of \"%2\" holds pictures (%3), not text: it cannot be written as text")
                  .arg(FRun.S.MapSubtitleStream)
                  .arg(input.FileName, QString::fromUtf8(avcodec_get_name(in->codecpar->codec_id)));
      return false;
    }
    if (!FFOpenStreamDecoder(FFormat.get(), FIn, 1, FDecoder, error)) return false;
    const AVCodec* encoder = FRun.S.SubtitleEncoder.isEmpty()
                                 ? avcodec_find_encoder(FRun.Out->oformat->subtitle_codec)
                                 : FindFFEncoder(FRun.S.SubtitleEncoder, AVMEDIA_TYPE_SUBTITLE);
    if (!encoder) {
      error = QStringLiteral("The output format %1 has no subtitle encoder").arg(QString::fromUtf8(FRun.Out->oformat->name));
      return false;
    }
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    if (!codec) throw std::bad_alloc();
    FCodec.reset(codec);
    codec->time_base = AV_TIME_BASE_Q;
    // The text decoders describe their styles in a header the text encoders take over.
    if (FDecoder->subtitle_header && FDecoder->subtitle_header_size > 0) {
      codec->subtitle_header = static_cast<uint8_t*>(av_mallocz(size_t(FDecoder->subtitle_header_size) + 1));
      if (!codec->subtitle_header) throw std::bad_alloc();
      std::memcpy(codec->subtitle_header, FDecoder->subtitle_header, size_t(FDecoder->subtitle_header_size));
      codec->subtitle_header_size = FDecoder->subtitle_header_size;
    }
    if (FRun.Out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!OpenEncoder(codec, encoder, TFFOptionDict(), 0, error)) return false;
    FStream = avformat_new_stream(FRun.Out.get(), nullptr);
    if (!FStream) throw std::bad_alloc();
    if (avcodec_parameters_from_context(FStream->codecpar, codec) < 0) throw std::bad_alloc();
    FStream->time_base = codec->time_base;
    FStream->disposition = in->disposition;
    av_dict_copy(&FStream->metadata, in->metadata, 0);
    FOpened = true;
    return true;
  }

  bool Step() override {
    if (FDone) return true;
    for (;;) {
      if (!FRun.Continue() || av_read_frame(FFormat.get(), FPacket.get()) < 0) {
        // The end (or a damaged tail: what was read so far is kept).
        FDone = true;
        return true;
      }
      if (FPacket->stream_index != FIn) {
        av_packet_unref(FPacket.get());
        continue;
      }
      AVSubtitle sub{};
      int got = 0;
      const int r = avcodec_decode_subtitle2(FDecoder.get(), &sub, &got, FPacket.get());
      av_packet_unref(FPacket.get());
      if (r < 0 || !got) continue;  // a damaged cue is left out
      const bool ok = EncodeCue(sub);
      avsubtitle_free(&sub);
      return ok;
    }
  }

private:
  bool EncodeCue(AVSubtitle& Sub) {
    if (Sub.pts == AV_NOPTS_VALUE || Sub.num_rects == 0) return true;
    // The cue keeps the stream's own times, so that the file drawn over the pictures of the same
    // film (whose frames keep theirs) shows each cue with its frames. Its own start moves into its
    // time stamp, as the encoders expect.
    const int64_t start = FFSatAdd(Sub.pts, int64_t(Sub.start_display_time) * 1000);
    Sub.pts = start;
    Sub.end_display_time -= Sub.start_display_time;
    Sub.start_display_time = 0;
    std::vector<uint8_t> buffer(1 << 20);
    const int size = avcodec_encode_subtitle(FCodec.get(), buffer.data(), static_cast<int>(buffer.size()), &Sub);
    if (size < 0) {
      FRun.Ctx.Error = QStringLiteral("Encoding a subtitle failed: %1").arg(FFErrorText(size));
      return false;
    }
    if (size == 0) return true;
    TFFPacketPtr packet = FFAllocPacket();
    if (av_new_packet(packet.get(), size) < 0) throw std::bad_alloc();
    std::memcpy(packet->data, buffer.data(), size_t(size));
    packet->pts = packet->dts = av_rescale_q(start, FFMicroseconds, FStream->time_base);
    packet->duration = av_rescale_q(Sub.end_display_time, AVRational{1, 1000}, FStream->time_base);
    packet->stream_index = FStream->index;
    FTime = std::max<int64_t>(FTime, start);
    return FRun.Write(packet.get());
  }

  AVIOInterruptCB FInterrupt{};
  TFFFormatContextPtr FFormat;
  TFFCodecContextPtr FDecoder;
  int32_t FIn = -1;
};

// Runs Call with the output adapter while it lives; a freed adapter ends the task.
template <typename F>
bool CallOutputAdapter(TTaskRun& Run, F&& Call) {
  std::lock_guard lock(Run.OutAdapter->Lock);
  auto* adapter = dynamic_cast<TFrameOutputAdapter*>(Run.OutAdapter->Owner);
  if (!adapter) {
    Run.Ctx.Error = QStringLiteral("The frame output adapter %1 was freed").arg(Run.OutAdapter->Id);
    return false;
  }
  Call(*adapter);
  return true;
}

bool TTaskRun::Write(AVPacket* Packet) {
  if (OutAdapter) {
    const AVCodecParameters* par = Out->streams[Packet->stream_index]->codecpar;
    TOutputFrameInfo info;
    info.FormatContext = Out.get();
    info.PixelFormat = par->codec_type == AVMEDIA_TYPE_VIDEO ? par->format : AV_PIX_FMT_NONE;
    info.Width = par->width;
    info.Height = par->height;
    info.FrameNumber = AdapterFrames++;
    info.Packet = Packet;
    if (!CallOutputAdapter(*this, [&](TFrameOutputAdapter& a) {
          if (a.OnWriteFrame) a.OnWriteFrame(&a, &info);
        }))
      return false;
    Progress(false);
    return true;
  }
  const int r = av_interleaved_write_frame(Out.get(), Packet);
  if (r < 0) {
    Ctx.Error = QStringLiteral("Cannot write \"%1\": %2").arg(Ctx.Task->OutputFile, FFErrorText(r));
    return false;
  }
  Progress(false);
  return true;
}

void TTaskRun::Progress(bool Final) {
  const auto now = TClock::now();
  if (!Final && now - LastProgress < std::chrono::milliseconds(100)) return;
  LastProgress = now;
  TProgressInfo info;
  info.TaskIndex = Ctx.Index;
  info.FrameNumber = static_cast<int32_t>(FrameNumber);
  int64_t current = 0;
  if (Video && Video->Opened()) current = std::max(current, Video->Time());
  if (Audio && Audio->Opened()) current = std::max(current, Audio->Time());
  int64_t total = TotalDuration > 0 ? TotalDuration : current;
  if (Final) total = TotalDuration > 0 ? TotalDuration : current;
  if (current > total) current = total;
  if (Final) current = total;
  info.CurrentDuration = current;
  info.TotalDuration = total;
  if (Out && Out->pb) info.CurrentSize = std::max<int64_t>(0, avio_tell(Out->pb));
  const double seconds = std::chrono::duration<double>(now - Started).count();
  info.FPS = seconds > 0 ? static_cast<int32_t>(FrameNumber / seconds) : 0;
  info.BitRate = current > 0 ? static_cast<float>(info.CurrentSize * 8.0 / (current / 1e6) / 1000.0) : 0.0f;
  TFFEncoder* encoder = Ctx.Encoder;
  Ctx.Shared->Raise([encoder, info]() mutable {
    if (encoder->OnProgress) encoder->OnProgress(encoder, &info);
  });
}

bool TTaskRun::Run() {
  const TFFEncoder::TTask& task = *Ctx.Task;
  if (!task.HasOutput) {
    Ctx.Error = QStringLiteral("Task %1 has no output").arg(Ctx.Index);
    return false;
  }
  InputHookOn = task.Output.VideoInputHook && Ctx.Encoder->OnVideoInputHook;
  OutputHookOn = (task.Output.VideoOutputHook || S.RawOutput) && Ctx.Encoder->OnVideoOutputHook;
  // The length of the joined input, cut as the output asks.
  int64_t videoTotal = 0, audioTotal = 0;
  bool anyVideo = false, anyAudio = false;
  for (const auto& in : task.Inputs) {
    if (in.HasVideo) videoTotal += in.Duration, anyVideo = true;
    if (in.HasAudio) audioTotal += in.Duration, anyAudio = true;
  }
  const bool wantVideo = anyVideo && !S.VideoDisabled;
  const bool wantAudio = anyAudio && !S.AudioDisabled && !S.RawOutput && task.Muxer &&
                         (!S.AudioEncoder.isEmpty() || task.Muxer->audio_codec != AV_CODEC_ID_NONE);
  TotalDuration = wantVideo ? videoTotal : audioTotal;
  if (S.StartTime != AV_NOPTS_VALUE) TotalDuration = std::max<int64_t>(0, TotalDuration - S.StartTime);
  if (S.Duration != AV_NOPTS_VALUE && (TotalDuration == 0 || S.Duration < TotalDuration)) {
    if (TotalDuration > 0) TotalDuration = S.Duration;
  }
  const bool wantSubtitle = S.MapSubtitleStream >= 0;
  if (wantSubtitle) TotalDuration = std::max(videoTotal, audioTotal);
  if (!wantVideo && !wantAudio && !wantSubtitle) {
    Ctx.Error = QStringLiteral("The output has no stream to write");
    return false;
  }

  if (task.OutputAdapterId != 0) {
    OutAdapter = FindFFAdapter(task.OutputAdapterId);
    if (!OutAdapter) {
      Ctx.Error = QStringLiteral("The frame output adapter %1 was freed").arg(task.OutputAdapterId);
      return false;
    }
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, task.Muxer, nullptr, nullptr) < 0 || !out) throw std::bad_alloc();
    Out.reset(out);
  } else if (!S.RawOutput) {
    // The muxer writes a temporary file beside the target.
    TempFile = PartFileFor(task.OutputFile);
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, task.Muxer, nullptr, nullptr) < 0 || !out) throw std::bad_alloc();
    Out.reset(out);
  } else {
    AVFormatContext* out = avformat_alloc_context();
    if (!out) throw std::bad_alloc();
    Out.reset(out);
  }
  const bool copyVideo = S.VideoEncoder == QLatin1String("copy");
  const bool copyAudio = S.AudioEncoder == QLatin1String("copy");
  if (wantVideo) {
    if (copyVideo)
      Video = std::make_unique<TCopyStage>(*this, AVMEDIA_TYPE_VIDEO);
    else
      Video = std::make_unique<TVideoStage>(*this);
  }
  if (wantAudio) {
    if (copyAudio)
      Audio = std::make_unique<TCopyStage>(*this, AVMEDIA_TYPE_AUDIO);
    else
      Audio = std::make_unique<TAudioStage>(*this);
  }
  if (wantSubtitle) Subtitle = std::make_unique<TSubtitleStage>(*this);
  // Copied packets keep their times, which may begin below 0: the muxer takes them as its own
  // default has it, as for the ffmpeg tool (where the format has edit lists, the showing begins at 0;
  // elsewhere every stream moves alike).
  if (Video && !Video->Prime()) return false;
  if (Audio && !Audio->Prime()) return false;
  if (Subtitle && !Subtitle->Prime()) return false;
  if (Ctx.Shared->StopRequested) return false;
  const bool needPictures = task.Output.RequirePictures && Video;
  const auto noPictures = [this] {
    Ctx.Error = QStringLiteral("No picture of the input lies in the output's time range");
    return false;
  };
  if (needPictures && !Video->Opened()) return noPictures();
  if ((!Video || !Video->Opened()) && (!Audio || !Audio->Opened()) && (!Subtitle || !Subtitle->Opened())) {
    Ctx.Error = QStringLiteral("The inputs gave nothing to encode");
    return false;
  }
  if (OutAdapter) {
    TFFLogCapture log;
    const int r = avformat_init_output(Out.get(), nullptr);
    if (r < 0) {
      Ctx.Error = QStringLiteral("Cannot prepare the frame output: %1").arg(log.Text(FFErrorText(r)));
      return false;
    }
    if (!CallOutputAdapter(*this, [](TFrameOutputAdapter& a) {
          if (a.OnWriteHeader) a.OnWriteHeader(&a);
        }))
      return false;
  } else if (!S.RawOutput) {
    AVDictionary* opts = nullptr;
    for (const auto& [key, value] : S.FormatOptions.Items())
      av_dict_set(&opts, key.toUtf8().constData(), value.toUtf8().constData(), 0);
    std::unique_ptr<AVDictionary, FFDictionaryFree> left;
    TFFLogCapture log;
    int r = avio_open(&Out->pb, TempFile.toUtf8().constData(), AVIO_FLAG_WRITE);
    if (r < 0) {
      av_dict_free(&opts);
      Ctx.Error = QStringLiteral("Cannot create \"%1\": %2").arg(task.OutputFile, FFErrorText(r));
      return false;
    }
    r = avformat_write_header(Out.get(), &opts);
    left.reset(opts);
    if (r < 0) {
      Ctx.Error = QStringLiteral("Cannot write \"%1\": %2").arg(task.OutputFile, log.Text(FFErrorText(r)));
      return false;
    }
  }
  HeaderWritten = true;
  // Interleaved: the stream that is behind goes on.
  for (;;) {
    if (!Ctx.Shared->Continue()) return false;
    TStage* next = nullptr;
    for (TStage* s : {Video.get(), Audio.get(), Subtitle.get()}) {
      if (s && s->Opened() && !s->Done() && (!next || s->Time() < next->Time())) next = s;
    }
    if (!next) break;
    if (!next->Step()) return false;
    Progress(false);
  }
  if (Ctx.Shared->StopRequested) return false;
  if (needPictures && !Video->InRange()) return noPictures();
  if (OutAdapter) {
    if (!CallOutputAdapter(*this, [](TFrameOutputAdapter& a) {
          if (a.OnWriteClose) a.OnWriteClose(&a);
        }))
      return false;
  } else if (!S.RawOutput) {
    const int r = av_write_trailer(Out.get());
    if (r < 0 || Out->pb->error < 0) {
      Ctx.Error = QStringLiteral("Cannot write \"%1\": %2").arg(task.OutputFile, FFErrorText(r < 0 ? r : Out->pb->error));
      return false;
    }
  }
  Progress(true);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The encoder

TFFEncoder::TFFEncoder() : FShared(std::make_shared<TShared>()) {
  FFInitialize();
  FShared->Owner = this;
}

TFFEncoder::~TFFEncoder() {
  Stop(true);
  if (FController.joinable()) FController.detach();
  std::lock_guard lock(FShared->GateLock);
  FShared->Alive = false;
}

bool TFFEncoder::LoadAVLib(const QString& Path) {
  Q_UNUSED(Path);
  return true;
}

void TFFEncoder::SetError(const QString& Text) {
  std::lock_guard lock(FLock);
  FLastErrMsg = Text;
}

QString TFFEncoder::LastErrMsg() const {
  std::lock_guard lock(FLock);
  return FLastErrMsg;
}

int32_t TFFEncoder::TasksCount() const {
  std::lock_guard lock(FLock);
  return static_cast<int32_t>(FTasks.size());
}

namespace {

// Opens and checks an input; false with Error.
bool ProbeInput(const QString& FileName, const QString& OptionText, TFFEncoder::TTask::TInput& Input, QString& Error) {
  TFFInputOptions options;
  if (!options.Parse(OptionText)) {
    Error = options.Error();
    return false;
  }
  Input.FileName = FileName;
  Input.Settings = options.Settings();
  const TFFInputSettings& s = Input.Settings;
  if (s.FrameInput || s.WaveInput) {
    if (!AdapterIdOf(FileName, Input.AdapterId) || !FindFFAdapter(Input.AdapterId)) {
      Error = QStringLiteral("There is no input adapter \"%1\"").arg(FileName);
      return false;
    }
    Input.HasVideo = s.FrameInput;
    Input.HasAudio = s.WaveInput;
    Input.FrameRate = FFValidRational(s.FrameRate) ? s.FrameRate : AVRational{25, 1};
    return true;
  }
  TFFFormatContextPtr format;
  // A file opened ahead for this task is taken as it was opened.
  if (!(s.FormatName.isEmpty() && FFTakeOpenedAhead(FileName, format)) &&
      !FFOpenInputFile(FileName, s.FormatName, format, Error))
    return false;
  const int v = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  Input.HasVideo = v >= 0 && FFStreamIs(format.get(), v, AVMEDIA_TYPE_VIDEO);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++Input.AudioStreamCount;
    Input.StreamCodecs.push_back(format->streams[i]->codecpar->codec_id);
    Input.StreamTypes.push_back(format->streams[i]->codecpar->codec_type);
  }
  if (Input.HasVideo) Input.BestVideo = v;
  Input.BestAudio = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  Input.HasAudio = Input.AudioStreamCount > 0;
  if (!Input.HasVideo && !Input.HasAudio) {
    Error = QStringLiteral("\"%1\" holds neither pictures nor sound").arg(FileName);
    return false;
  }
  if (Input.HasVideo) Input.FrameRate = av_guess_frame_rate(format.get(), format->streams[v], nullptr);
  if (format->duration > 0) {
    const int64_t start = s.StartTime == AV_NOPTS_VALUE ? 0 : s.StartTime;
    Input.Duration = std::max<int64_t>(0, format->duration - start);
  }
  Input.Opened = std::make_shared<TFFEncoder::TTask::TInput::TOpened>();
  Input.Opened->Format = std::move(format);
  return true;
}

}  // namespace

int32_t TFFEncoder::AddTask(const QString& FileName, const TInputOptions& Options) {
  return AddTask(FileName, Options.Options);
}

int32_t TFFEncoder::AddTask(const QString& FileName, const QString& Options) {
  auto task = std::make_shared<TTask>();
  TTask::TInput input;
  QString error;
  if (!ProbeInput(FileName, Options, input, error)) {
    SetError(error);
    return -1;
  }
  task->Inputs.push_back(std::move(input));
  std::lock_guard lock(FLock);
  FTasks.push_back(std::move(task));
  return static_cast<int32_t>(FTasks.size()) - 1;
}

bool TFFEncoder::AddInput(int32_t TaskIndex, const QString& FileName, const TInputOptions& Options) {
  return AddInput(TaskIndex, FileName, Options.Options);
}

bool TFFEncoder::AddInput(int32_t TaskIndex, const QString& FileName, const QString& Options) {
  TTask::TInput input;
  QString error;
  if (!ProbeInput(FileName, Options, input, error)) {
    SetError(error);
    return false;
  }
  std::lock_guard lock(FLock);
  if (TaskIndex < 0 || TaskIndex >= static_cast<int32_t>(FTasks.size()) || !FTasks[TaskIndex]) {
    FLastErrMsg = QStringLiteral("There is no task %1").arg(TaskIndex);
    return false;
  }
  FTasks[TaskIndex]->Inputs.push_back(std::move(input));
  return true;
}

int32_t TFFEncoder::SetOutput(int32_t TaskIndex, const QString& FileName, const TOutputOptions& Options) {
  std::shared_ptr<TTask> task;
  {
    std::lock_guard lock(FLock);
    if (TaskIndex >= 0 && TaskIndex < static_cast<int32_t>(FTasks.size())) task = FTasks[TaskIndex];
  }
  if (!task) {
    SetError(QStringLiteral("There is no task %1").arg(TaskIndex));
    return -1;
  }
  TFFOptions options;
  if (!options.Parse(Options.Options)) {
    SetError(options.Error());
    return -1;
  }
  AVRational inputRate{0, 0};
  for (const auto& in : task->Inputs)
    if (in.HasVideo && !FFValidRational(inputRate)) inputRate = in.FrameRate;
  const TFFOutputSettings settings = options.Resolve(inputRate);
  const bool copyVideo = settings.VideoEncoder == QLatin1String("copy") && !settings.VideoDisabled;
  const bool copyAudio = settings.AudioEncoder == QLatin1String("copy") && !settings.AudioDisabled;
  if ((copyVideo && !settings.VideoFilters.isEmpty()) || (copyAudio && !settings.AudioFilters.isEmpty())) {
    SetError(QStringLiteral("Filters need decoded %1: they cannot be used with \"copy\"")
                 .arg(copyVideo && !settings.VideoFilters.isEmpty() ? QStringLiteral("pictures")
                                                                     : QStringLiteral("sound")));
    return -1;
  }
  if (settings.MapSubtitleStream >= 0) {
    // A subtitle stream is written on its own, from a file.
    const TTask::TInput& first = task->Inputs.front();
    if (!settings.AudioDisabled || !settings.VideoDisabled || settings.RawOutput) {
      SetError(QStringLiteral("A subtitle stream is written on its own: the output needs \"-an -vn\""));
      return -1;
    }
    if (first.AdapterId != 0 || SubtitleStreamOf(first.StreamTypes, settings.MapSubtitleStream) < 0) {
      SetError(QStringLiteral("\"%1\" has no subtitle stream %2").arg(first.FileName).arg(settings.MapSubtitleStream));
      return -1;
    }
  }
  if (copyVideo && settings.RawOutput) {
    SetError(QStringLiteral("Raw frames need decoded pictures: \"-f rawrgb\" cannot be used with \"copy\""));
    return -1;
  }
  const AVOutputFormat* muxer = nullptr;
  // A frame-output adapter named by its id takes the packets of a muxer ("-f", raw video when none).
  uint64_t adapterId = 0;
  if (!settings.RawOutput && AdapterIdOf(FileName, adapterId)) {
    bool isOutput = false;
    if (auto core = FindFFAdapter(adapterId)) {
      std::lock_guard adapterLock(core->Lock);
      isOutput = dynamic_cast<TFrameOutputAdapter*>(core->Owner) != nullptr;
    }
    if (!isOutput) {
      SetError(QStringLiteral("There is no frame output adapter %1").arg(FileName));
      return -1;
    }
  } else {
    adapterId = 0;
  }
  if (!settings.RawOutput) {
    FFInitialize();
    if (!settings.FormatName.isEmpty())
      muxer = FindFFMuxer(settings.FormatName);
    else if (adapterId != 0)
      muxer = FindFFMuxer(QStringLiteral("rawvideo"));
    else
      muxer = av_guess_format(nullptr, FileName.toUtf8().constData(), nullptr);
    if (!muxer) {
      SetError(QStringLiteral("No output format is known for \"%1\"").arg(FileName));
      return -1;
    }
    QString copied;  // the codec a refused stream copy would have written
    const auto check = [&](const QString& name, AVMediaType type, AVCodecID fallback) {
      if (name == QLatin1String("copy")) {
        // The codec of the stream that is copied, as the first input that holds one has it.
        for (const auto& in : task->Inputs) {
          if (in.AdapterId != 0 || !(type == AVMEDIA_TYPE_VIDEO ? in.HasVideo : in.HasAudio)) continue;
          int32_t stream = type == AVMEDIA_TYPE_VIDEO ? in.BestVideo : in.BestAudio;
          if (type == AVMEDIA_TYPE_AUDIO && &in == &task->Inputs.front() && settings.MapAudioStream >= 0)
            stream = settings.MapAudioStream;
          if (stream < 0 || stream >= static_cast<int32_t>(in.StreamCodecs.size())) return true;
          copied = QString::fromUtf8(avcodec_get_name(in.StreamCodecs[stream]));
          return avformat_query_codec(muxer, in.StreamCodecs[stream], FF_COMPLIANCE_EXPERIMENTAL) != 0;
        }
        return true;
      }
      const AVCodec* c = name.isEmpty() ? avcodec_find_encoder(fallback) : FindFFEncoder(name, type);
      if (!c) return true;
      return avformat_query_codec(muxer, c->id, FF_COMPLIANCE_EXPERIMENTAL) != 0;
    };
    if (!settings.VideoDisabled && !check(settings.VideoEncoder, AVMEDIA_TYPE_VIDEO, muxer->video_codec)) {
      SetError(QStringLiteral("The format %1 cannot hold %2 video")
                   .arg(QString::fromUtf8(muxer->name), copyVideo ? copied : settings.VideoEncoder));
      return -1;
    }
    if (!settings.AudioDisabled && !check(settings.AudioEncoder, AVMEDIA_TYPE_AUDIO, muxer->audio_codec)) {
      SetError(QStringLiteral("The format %1 cannot hold %2 audio")
                   .arg(QString::fromUtf8(muxer->name), copyAudio ? copied : settings.AudioEncoder));
      return -1;
    }
  }
  if (!settings.RawOutput && adapterId == 0) {
    // The folder must exist and take files; a missing target is made now.
    const QFileInfo target(FileName);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
      SetError(QStringLiteral("The folder \"%1\" does not exist").arg(folder));
      return -1;
    }
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
      SetError(QStringLiteral("Cannot write to \"%1\": %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
      return -1;
    }
    // Nothing of the target's name is made before the file is complete: the temporary file the
    // run will write is tried and removed again.
    QFile probe(PartFileFor(FileName));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      SetError(QStringLiteral("Cannot create \"%1\": %2").arg(FileName, probe.errorString()));
      return -1;
    }
    probe.close();
    probe.remove();
  }
  std::lock_guard lock(FLock);
  task->HasOutput = true;
  task->OutputFile = FileName;
  task->Output = Options;
  task->Output.FileName = FileName;
  task->Settings = settings;
  task->Muxer = muxer;
  task->OutputAdapterId = adapterId;
  return 0;
}

void TFFEncoder::RemoveTask(int32_t TaskIndex) {
  if (FWorking) return;
  std::lock_guard lock(FLock);
  if (TaskIndex >= 0 && TaskIndex < static_cast<int32_t>(FTasks.size())) FTasks.erase(FTasks.begin() + TaskIndex);
}

void TFFEncoder::ClearTasks() {
  if (FWorking) return;
  std::lock_guard lock(FLock);
  FTasks.clear();
}

void TFFEncoder::Start(int32_t ThreadCount) {
  if (FWorking) return;
  if (FController.joinable()) {
    if (FController.get_id() == std::this_thread::get_id())
      FController.detach();
    else
      FController.join();
  }
  FShared->StopRequested = false;
  {
    std::lock_guard lock(FShared->PauseLock);
    FShared->Paused = FPaused;
  }
  FWorking = true;
  FController = std::thread([this, ThreadCount] { RunWorkers(std::max(1, ThreadCount)); });
}


void TFFEncoder::RunWorkers(int32_t ThreadCount) {
  std::vector<std::shared_ptr<TTask>> tasks;
  {
    std::lock_guard lock(FLock);
    tasks = FTasks;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> allFinished{true};
  const auto work = [&] {
    tWorkerOf = this;
    for (;;) {
      const size_t i = next++;
      if (i >= tasks.size()) return;
      TTerminateInfo info;
      info.TaskIndex = static_cast<int32_t>(i);
      if (FShared->StopRequested || !tasks[i]) {
        allFinished = false;
        info.Exception = !tasks[i];
        if (!tasks[i]) info.ExceptionMsg = QStringLiteral("Task %1 was released").arg(i);
        FShared->Raise([this, info] {
          if (OnTerminate) OnTerminate(this, info);
        });
        continue;
      }
      TTaskContext ctx;
      ctx.Encoder = this;
      ctx.Shared = FShared.get();
      ctx.Task = tasks[i].get();
      ctx.Index = info.TaskIndex;
      bool ok = false;
      QString tempFile;
      {
        TTaskRun run(ctx);
        ok = Guarded([&] { return run.Run(); }, ctx.Error);
        ok = ok && !FShared->StopRequested;
        if (FShared->StopRequested) {
          for (TStage* stage : {run.Video.get(), run.Audio.get(), run.Subtitle.get()})
            if (stage) stage->CloseCodecApart();
        }
        tempFile = run.TempFile;
        if (run.Out) {
          if (run.Out->pb) avio_closep(&run.Out->pb);
          avformat_free_context(run.Out.release());
        }
      }
      const TTask& task = *tasks[i];
      // A paused run puts no finished file in place: the file appears once the run goes on, and a
      // stop meanwhile leaves the target as it was.
      if (ok && !tempFile.isEmpty()) ok = FShared->Continue();
      if (ok && !tempFile.isEmpty()) {
        if (std::rename(QFile::encodeName(tempFile).constData(), QFile::encodeName(task.OutputFile).constData()) != 0) {
          ok = false;
          ctx.Error = QStringLiteral("Cannot replace \"%1\": %2")
                          .arg(task.OutputFile, QString::fromLocal8Bit(std::strerror(errno)));
        }
      }
      if (!ok && !tempFile.isEmpty()) QFile::remove(tempFile);
      info.Finished = ok;
      info.Exception = !ok && !ctx.Error.isEmpty();
      info.ExceptionMsg = info.Exception ? ctx.Error : QString();
      if (!ok) allFinished = false;
      if (info.Exception) SetError(ctx.Error);
      FShared->Raise([this, info] {
        if (OnTerminate) OnTerminate(this, info);
      });
      if (AutoReleaseTask) {
        std::lock_guard lock(FLock);
        if (i < FTasks.size() && FTasks[i] == tasks[i]) FTasks[i].reset();
      }
    }
  };
  std::vector<std::thread> workers;
  const size_t count = std::min<size_t>(ThreadCount, tasks.size());
  for (size_t k = 1; k < count; ++k) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();
  tWorkerOf = nullptr;
  TTerminateInfo info;
  info.TaskIndex = -1;
  info.Finished = allFinished && !FShared->StopRequested && !tasks.empty();
  FWorking = false;
  FShared->Raise([this, info] {
    if (OnTerminate) OnTerminate(this, info);
  });
}

void TFFEncoder::Stop(bool Wait) {
  FShared->StopRequested = true;
  {
    std::lock_guard lock(FShared->PauseLock);
    FShared->Paused = false;
  }
  FPaused = false;
  FShared->PauseWake.notify_all();
  if (!Wait) return;
  if (FController.joinable() && tWorkerOf != this) FController.join();
  std::lock_guard lock(FShared->GateLock);
  ++FShared->Era;
}

int32_t TFFEncoder::HeldByPause() const {
  std::lock_guard lock(FShared->PauseLock);
  return FShared->Paused ? FShared->Held : 0;
}

void TFFEncoder::Pause() {
  FPaused = true;
  std::lock_guard lock(FShared->PauseLock);
  FShared->Paused = true;
}

void TFFEncoder::Resume() {
  FPaused = false;
  {
    std::lock_guard lock(FShared->PauseLock);
    FShared->Paused = false;
  }
  FShared->PauseWake.notify_all();
}

bool RunEncoderToEnd(TFFEncoder& Encoder, QString& Message) {
  std::mutex Lock;  // guards Ended, Finished and Message, written on the encoder's workers
  std::condition_variable Wake;
  bool Ended = false, Finished = false;
  Encoder.TriggerEventInMainThread = false;
  Encoder.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
    std::lock_guard<std::mutex> G(Lock);
    if (Info.TaskIndex >= 0) {
      if (!Info.ExceptionMsg.isEmpty()) Message = Info.ExceptionMsg;
      return;
    }
    Ended = true;
    Finished = Info.Finished;
    Wake.notify_all();
  };
  Encoder.Start(1);
  {
    std::unique_lock<std::mutex> G(Lock);
    Wake.wait(G, [&] { return Ended; });
  }
  Encoder.Stop(true);
  Encoder.OnTerminate = nullptr;
  return Finished;
}
