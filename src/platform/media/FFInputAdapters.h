// Inputs the program makes itself: a frame-input adapter asks for each picture of a task as a
// TBitmap32, a wave-input adapter for each block of 16-bit samples. An adapter is named as a task's
// input by the decimal text of its Id() (the file name of the input), together with the options
// "-f frameinput -s WxH -r R" or "-f waveinput -ar R -ac N".
//
// Ids come from one counter of the process and are never reused. A task whose adapter id is unknown,
// or whose adapter is freed while the task runs, ends with an error.
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/base/Object.h"
#include "platform/raster/Bitmap32.h"

struct AVFrame;

// Answers of the read events.
inline constexpr int32_t FFReadAgain = -11;  // not ready: ask again for the same frame or block
inline constexpr int32_t FFReadEnd = -1;     // no more input

struct TInputFrameInfo {
  int64_t TimeStamp = 0;    // microseconds: frame k is at k * 1,000,000 * den / num, rounded
  int32_t FrameNumber = 0;  // counts from 0; a handler may change it
  int32_t Width = 0;
  int32_t Height = 0;
};

struct TInputWaveInfo {
  int64_t TimeStamp = 0;    // microseconds delivered so far
  int32_t FrameNumber = 0;  // blocks delivered so far
  int32_t FrameSize = 0;    // bytes the buffer holds: 1024 sample frames x 2 bytes x channels
  int64_t TotalSize = 0;    // bytes delivered so far
  int32_t SampleRate = 0;
  int32_t SampleFormat = 1;  // AV_SAMPLE_FMT_S16
  int32_t Channels = 0;
};

// A wave input's state as its task keeps it when it begins: blocks of 1024 sample frames of 16-bit
// samples at SampleRate (44100 when not above 0) and Channels (2 when not above 0), nothing delivered.
TInputWaveInfo WaveInputStart(int32_t SampleRate, int32_t Channels);
// What the task takes of an answer of Bytes (not above Info.FrameSize): its whole sample frames. Info
// moves past them (time stamp, total, block count); the bytes taken, 0 when the answer held no whole
// frame (Info then stays).
int32_t WaveInputTake(TInputWaveInfo& Info, int32_t Bytes);

// What an adapter shares with the tasks that read it; outlives the adapter while a task holds it.
struct TFFAdapterCore {
  uint64_t Id = 0;
  std::recursive_mutex Lock;  // guards Owner; held while a handler of the adapter runs
  TObject* Owner = nullptr;   // the adapter, null once it was freed
  std::mutex SignalLock;      // guards Signalled
  std::condition_variable SignalWake;
  bool Signalled = false;
  // A frame input read ahead: nanoseconds its tasks waited for the reader's frames (for figures).
  std::atomic<int64_t> TaskWaitNs{0};
  // The CPU time the reader's thread took (drawing and converting), and the task's worker while it
  // read this input (converting, encoding, writing), nanoseconds (for figures).
  std::atomic<int64_t> ReaderCpuNs{0};
  std::atomic<int64_t> TaskCpuNs{0};
};

// The core of the adapter with that id, or null when there is none (never was, or freed).
std::shared_ptr<TFFAdapterCore> FindFFAdapter(uint64_t Id);

class TFFInputAdapter : public TObject {
public:
  TFFInputAdapter();
  ~TFFInputAdapter() override;

  uint64_t Id() const { return FCore->Id; }
  // Wakes a task that waits after a "not ready" answer before its 10 ms are over.
  void Signal();
  const std::shared_ptr<TFFAdapterCore>& Core() const { return FCore; }

  TNotifyEvent OnReadClose;  // the task ends reading
  std::atomic<int32_t> Tag{0};
  // Frame reads run on the main thread (the worker waits for the answer); else on the worker.
  std::atomic<bool> TriggerEventInMainThread{true};

protected:
  // Ends every read of a task: each derived destructor calls it first, before its events go.
  void Detach();

private:
  std::shared_ptr<TFFAdapterCore> FCore;
};

class TFrameInputAdapter : public TFFInputAdapter {
public:
  ~TFrameInputAdapter() override { Detach(); }
  QString ClassName() const override { return QStringLiteral("TFrameInputAdapter"); }
  // Draws the picture into Canvas (of the input's "-s" size; alpha is ignored): 0 ready,
  // FFReadAgain ask again with the same time stamp, FFReadEnd (or any other negative) the end.
  std::function<int32_t(TObject* Sender, TBitmap32& Canvas, TInputFrameInfo& Info)> OnReadFrameCanvas;
  // Asked instead of OnReadFrameCanvas when set: with the answer 0 the handler either drew into
  // Canvas, or moved a picture of the input's size (any pixel format) into Frame, empty on the call,
  // which the task takes as it is instead of the canvas.
  std::function<int32_t(TObject* Sender, TBitmap32& Canvas, AVFrame* Frame, TInputFrameInfo& Info)> OnReadFrame;
  // Above 0 (read when a task opens the input): the frames are asked for on a reader thread of the
  // task's own, up to this many before the task takes them, so that drawing a frame overlaps the
  // encoding of the ones before. They reach the task in order; the end, an error and a stop reach
  // it after the frames read before them. Reads stay one at a time, on that one thread (or on the
  // main thread, as TriggerEventInMainThread asks).
  std::atomic<int32_t> ReadAhead{0};
};

class TWaveInputAdapter : public TFFInputAdapter {
public:
  TWaveInputAdapter() { TriggerEventInMainThread = false; }
  ~TWaveInputAdapter() override { Detach(); }
  QString ClassName() const override { return QStringLiteral("TWaveInputAdapter"); }
  // Fills Buffer with up to Info.FrameSize bytes of interleaved 16-bit samples and answers their
  // count (0 is no end), FFReadAgain to be asked again, another negative for the end. Always called
  // on the task's worker, one call at a time.
  std::function<int32_t(TObject* Sender, uint8_t* Buffer, TInputWaveInfo& Info)> OnReadWaveData;
};

struct TOutputFrameInfo;  // FFEncoder.h

// An output the program takes itself: a task whose output file name is the adapter's id hands it the
// encoded packets instead of writing a file. The muxer ("-f", raw video when none) is prepared but
// writes nothing; the events run on the task's worker, in order: OnWriteHeader once, OnWriteFrame
// per packet (the packet and the muxer are valid only during the call), OnWriteClose once at a
// complete end. An adapter freed while its task runs ends the task with an error.
class TFrameOutputAdapter : public TFFInputAdapter {
public:
  ~TFrameOutputAdapter() override { Detach(); }
  QString ClassName() const override { return QStringLiteral("TFrameOutputAdapter"); }
  TNotifyEvent OnWriteHeader;
  std::function<void(TObject* Sender, TOutputFrameInfo* Info)> OnWriteFrame;
  TNotifyEvent OnWriteClose;
};
