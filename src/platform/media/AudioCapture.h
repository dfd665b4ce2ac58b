// The microphone: SDL's default capture device as signed 16-bit interleaved samples at the asked rate
// and channels (SDL converts), cut into blocks of 1024 sample frames on the device's own thread and
// kept in a ring of fixed size until a reader takes them. While the pause flag (the owner's, handed
// over by reference) is not zero, whole blocks are dropped, so a paused take has no gap. Readers: a
// wave-input adapter, through which an encoder task ("-f waveinput -ar R -ac N") records the blocks,
// and a block handler that gets each block's peaks (the level meter).
//
// A test puts a source of its own in place of SDL's device (SetSourceFactory).
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TWaveInputAdapter;

// Where captured sound comes from. Open starts nothing; after Start, Deliver is called on the
// source's own thread with whole sample frames; after Close returns it is never called again.
class TAudioCaptureSource {
public:
  using TDeliver = std::function<void(const uint8_t* Data, int32_t Bytes)>;
  virtual ~TAudioCaptureSource() = default;
  virtual bool Open(int32_t SampleRate, int32_t Channels, TDeliver Deliver, QString& Error) = 0;
  virtual void Start() = 0;
  virtual void Close() = 0;
  // True once the device went away (unplugged, or its sound server ended).
  virtual bool Lost() const { return false; }
};
using TAudioCaptureSourceFactory = std::function<std::unique_ptr<TAudioCaptureSource>()>;

// SDL's default capture device.
std::unique_ptr<TAudioCaptureSource> CreateSDLCaptureSource();

// The peaks of interleaved 16-bit samples (Bytes long): samples at even places of a frame count for
// the left peak, odd places for the right one; each is the largest absolute value, 0 .. 32768. One
// channel leaves Right at 0.
void GetPeakLevels(const int16_t* Samples, int32_t Bytes, int32_t Channels, int32_t& Left, int32_t& Right);

// The names of the capture devices: Category 1 sound (SDL's list), 0 video (the "name" file of each
// folder under VideoRoot). False, List unchanged, when there is none.
bool EnumCaptureDevices(QStringList& List, int32_t Category,
                        const QString& VideoRoot = QStringLiteral("/sys/class/video4linux"));

class TAudioCapture {
public:
  static constexpr int32_t BlockFrames = 1024;
  static constexpr int32_t RingSeconds = 4;

  explicit TAudioCapture(std::atomic<int32_t>& PauseFlag);
  ~TAudioCapture();
  TAudioCapture(const TAudioCapture&) = delete;
  TAudioCapture& operator=(const TAudioCapture&) = delete;

  // The source every capture opened afterwards uses; an empty factory restores SDL's device.
  static void SetSourceFactory(TAudioCaptureSourceFactory Factory);

  // Opens and starts the capture (closing one that is open); no reader may be taking blocks of the
  // one closed any more, and OnBlock is set before. False with Error when the device cannot
  // be opened: there is no microphone.
  bool Open(int32_t SampleRate, int32_t Channels, QString& Error);
  // Ends the capture: nothing more arrives, a partly filled block is kept as the last one, and a
  // reader takes what is left before it gets the end.
  void Close();
  bool IsOpen() const { return FOpen; }
  // A capture for the meter alone: blocks reach OnBlock and are not kept for a reader.
  void SetMeterOnly(bool Value) { FMeterOnly = Value; }
  bool Lost() const;
  int32_t SampleRate() const { return FRate; }
  int32_t Channels() const { return FChannels; }
  int32_t BlockBytes() const { return BlockFrames * 2 * FChannels; }
  // Counts the captures opened; each block handed to OnBlock carries the one it came from.
  uint64_t Generation() const { return FGeneration.load(); }
  // Bytes dropped because the ring was full.
  int64_t OverflowBytes() const { return FOverflowBytes.load(); }

  // Copies the oldest block (at most Size bytes) into Buffer and answers its length; FFReadAgain when
  // none is ready yet, FFReadEnd once the capture is closed and every block was taken.
  int32_t ReadBlock(uint8_t* Buffer, int32_t Size);
  // Makes Adapter read this capture's blocks; a new block wakes its task.
  void AttachWaveInput(TWaveInputAdapter& Adapter);
  void DetachWaveInput();

  // Called on the capture's thread with the peaks of every block that is kept or dropped by the
  // pause (the meter moves while paused); must not wait.
  std::function<void(int32_t Left, int32_t Right, uint64_t Generation)> OnBlock;

private:
  void Deliver(const uint8_t* Data, int32_t Bytes);
  void FinishBlock(int32_t Bytes);
  void PushBlock(const uint8_t* Data, int32_t Bytes);

  std::atomic<int32_t>& FPauseFlag;
  std::unique_ptr<TAudioCaptureSource> FSource;
  bool FOpen = false;
  bool FMeterOnly = false;
  int32_t FRate = 0;
  int32_t FChannels = 0;
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<int64_t> FOverflowBytes{0};
  // The block being filled, on the capture's thread only.
  std::vector<uint8_t> FPending;
  int32_t FPendingBytes = 0;
  // The ring: Slots of BlockBytes each with their lengths; one writer (the capture's thread, or
  // Close once that has ended) and one reader.
  std::vector<uint8_t> FRing;
  std::vector<int32_t> FRingLengths;
  int32_t FSlots = 0;
  std::atomic<uint64_t> FWritten{0};
  std::atomic<uint64_t> FRead{0};
  std::atomic<bool> FEnded{true};
  std::atomic<TWaveInputAdapter*> FAdapter{nullptr};
};
