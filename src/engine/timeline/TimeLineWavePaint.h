// The waveform cache of a clip, a music or voice piece or an overlay video: one byte peak per group
// of decoded 16-bit samples, from which the timeline draws the item's waveform at any zoom.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/Types.h"

class QPainter;
class TFFDecoder;
class TFrameList;
class TTrackList;
class TlayersList;
class TBitmap32;
class TFrame;
class TMusicTrack;
class TVideoLayerTrack;
class TVolumeMapControl;

// The longest span a cache is sized for: 24 hours of peaks.
inline constexpr int64_t WaveMaxCacheMs = 24LL * 3600 * 1000;

// The peaks of a cache, used like a vector of bytes. Copies share one block until one of them is
// changed; the one changed then takes a block of its own (every non-const access counts as a
// change), so the clips of one file hold their peaks once. Holders may live on different threads.
class TWavePeaks {
public:
  using value_type = uint8_t;
  using size_type = size_t;
  using iterator = uint8_t*;
  using const_iterator = const uint8_t*;

  TWavePeaks() = default;
  TWavePeaks(const TWavePeaks& Other) noexcept;
  TWavePeaks(TWavePeaks&& Other) noexcept : FBlock(Other.FBlock) { Other.FBlock = nullptr; }
  TWavePeaks& operator=(const TWavePeaks& Other) noexcept;
  TWavePeaks& operator=(TWavePeaks&& Other) noexcept;
  ~TWavePeaks() { Release(); }

  size_t size() const { return FBlock ? FBlock->Bytes.size() : 0; }
  bool empty() const { return size() == 0; }
  const uint8_t* data() const { return FBlock ? FBlock->Bytes.data() : nullptr; }
  uint8_t* data() { return FBlock ? Own().data() : nullptr; }
  const uint8_t& operator[](size_t I) const { return FBlock->Bytes[I]; }
  uint8_t& operator[](size_t I) { return Own()[I]; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  void assign(size_t Count, uint8_t Value);
  void resize(size_t Count, uint8_t Value = 0);
  void clear() { Release(); }
  bool operator==(const TWavePeaks& Other) const;
  // Whether both hold one block.
  bool SharesWith(const TWavePeaks& Other) const { return FBlock && FBlock == Other.FBlock; }

private:
  struct TBlock {
    std::atomic<int32_t> Holders{1};
    std::vector<uint8_t> Bytes;
  };
  // The block, made this holder's own first.
  std::vector<uint8_t>& Own();
  void Release();
  TBlock* FBlock = nullptr;
};

class TWavePaintData {
public:
  TWavePaintData() { Clear(); }

  int64_t StartTime = 0;
  int64_t EndTime = 0;
  int32_t PixelsPerSecond = 441;
  int32_t SamplesPerPixels = 100;
  int32_t Channels = 1;
  int32_t SamplaRate = 44100;
  int32_t WaveDataPos = 0;
  TWavePeaks WaveData;
  bool IsErrorOpen = false;
  bool EndTimeIsEndDecode = false;
  QString FileName;

  void Clear();
  void Assign(const TWavePaintData* Source);
  // Takes the peak rate from the sample rate, sizes the peaks for StartTime..EndTime, starts at 0.
  void Init();
  // Resizes the peaks for the current times, keeping the bytes that remain.
  void UpdateLenWaveData();
  // Folds Count bytes of interleaved signed 16-bit samples into peaks; Value and CountSamples carry
  // over from one buffer to the next of one extraction.
  void ReadWaveData(const uint8_t* Data, int32_t Count, int32_t& Value, int32_t& CountSamples);
  bool IsEmpty() const { return FileName.isEmpty() || WaveData.empty(); }

  // Whether the cache covers the item (a null item counts as covered).
  bool EqualsTrack(const QString& AFileName, int64_t CutBegin, int64_t CutEnd) const;
  bool EqualsTrack(const TMusicTrack* Track) const;
  bool EqualsTrack(const TFrame* Frame) const;
  bool EqualsTrack(const TVideoLayerTrack* Layer) const;

  // Draws the peaks of TimeLeft..TimeRight (source ms) into (X, Y, W, H), PixsSec pixels a second.
  void PaintWaveData(TBitmap32& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                     int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                     int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength, int32_t FaderOutLength,
                     const TVolumeMapControl* VolumeControlMain, const TVolumeMapControl* VolumeControlTrack,
                     int64_t VolumeControlTimeOffset, double PixsSec, double GainVolume) const;
  void PaintWaveData(QPainter& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                     int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                     int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength, int32_t FaderOutLength,
                     const TVolumeMapControl* VolumeControlMain, const TVolumeMapControl* VolumeControlTrack,
                     int64_t VolumeControlTimeOffset, double PixsSec, double GainVolume) const;
  // The waveform of an item in its drawn rectangle.
  void PaintWaveData(TBitmap32& Buffer, const TMusicTrack& Track, TColor32 WaveColor, const TRect& DstRect,
                     int32_t Border, bool DoubleMode, const TVolumeMapControl* VolumeControlMain,
                     int64_t VolumeControlTimeOffset, double PixsSec, double GainVolume) const;
  void PaintWaveData(TBitmap32& Buffer, const TVideoLayerTrack& Track, TColor32 WaveColor,
                     const TRect& DstRect, int32_t Border, bool DoubleMode,
                     const TVolumeMapControl* VolumeControlMain, int64_t VolumeControlTimeOffset,
                     double PixsSec, bool ChangeCutting, double GainVolume) const;
  void PaintWaveData(TBitmap32& Buffer, const TFrame& Frame, TColor32 WaveColor, const TRect& DstRect,
                     int32_t Border, bool DoubleMode, const TVolumeMapControl* VolumeControlMain,
                     int64_t VolumeControlTimeOffset, double PixsSec, bool ChangeCutting) const;
  // The whole range TimeLeft..TimeRight fitted into the width W.
  void PaintWaveDataPB(TBitmap32& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                       int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                       int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength, int32_t FaderOutLength,
                       const TVolumeMapControl* VolumeControlMain,
                       const TVolumeMapControl* VolumeControlTrack, int64_t VolumeControlTimeOffset) const;

private:
  // The number of peaks for StartTime..EndTime, 0 for a negative span, capped at 24 hours.
  int64_t PeakCount() const;
};

// ---- Background extraction ----

// Set while the track worker decodes, and while the clip or overlay video worker decodes: each
// kind of worker yields more often while the other kind is busy.
extern std::atomic<bool> TracksExtracting;
extern std::atomic<bool> ClipsExtracting;

// Pausing, resuming and stopping one background waveform worker of the timeline control.
class TWaveExtractWorker {
public:
  virtual ~TWaveExtractWorker() = default;
  virtual void PauseExtract() = 0;
  virtual void ResumeExtract() = 0;
  // Asks the worker to end; Wait returns once it has.
  virtual void Stop() = 0;
  virtual void Wait() = 0;
};

// The private copy of a clip that the clip worker decodes from.
class TFrameParams {
public:
  TFrameParams();
  ~TFrameParams();
  void Assign(const TFrame* Frame);
  int32_t CutLeft() const { return FCutLeft; }
  int32_t CutRight() const { return FCutRight; }
  const QString& FileName() const { return FFileName; }
  TWavePaintData& WavePaintData() { return *FWavePaintData; }
  std::unique_ptr<TVolumeMapControl> VolumeMapControl;
  bool LoadFull = true;  // clips are always decoded to the end of the file
  int32_t Angle = 0;

private:
  int32_t FCutLeft = 0;
  int32_t FCutRight = 0;
  QString FFileName;
  std::unique_ptr<TWavePaintData> FWavePaintData;
};

// The private copy of an overlay video track that its worker decodes from.
class TVideoLayerParams {
public:
  TVideoLayerParams();
  ~TVideoLayerParams();
  void Assign(const TVideoLayerTrack* Layer);
  int64_t CutLeft() const { return FCutLeft; }
  int64_t CutRight() const { return FCutRight; }
  const QString& FileName() const { return FFileName; }
  TWavePaintData& WavePaintData() { return *FWavePaintData; }
  std::unique_ptr<TVolumeMapControl> VolumeMapControl;
  bool LoadFull = true;

private:
  int64_t FCutLeft = 0;
  int64_t FCutRight = 0;
  QString FFileName;
  std::unique_ptr<TWavePaintData> FWavePaintData;
};

// What one extraction decodes, and how it behaves.
struct TWaveExtractRequest {
  QString FileName;
  int64_t SeekMs = 0;        // above 1000: decoding starts 100 ms before it
  bool KeepTimes = false;    // the cache's StartTime and EndTime are the request (the one-file worker)
  bool StopAtEnd = false;    // stop once a block lies past EndMs
  int64_t EndMs = 0;
  bool MarkFailures = true;  // a file that cannot be read marks the cache failed
  enum TThrottle : uint8_t { thTrack, thClip, thOneFile } Throttle = thTrack;
};

// Decodes the sound of Request.FileName into W (a private cache), as the waveform workers do:
// 2 channels at 44100 Hz, or a stream of more channels with its own layout at its own rate when that
// is 44100, 48000 or 96000 Hz (else at 44100 Hz). Peak 0 lies at W.StartTime; sound missing before
// the first block is silence. Ends early when Abort answers True; HandOver is called after every
// 10 seconds of decoded sound. W.IsErrorOpen marks a file that cannot be read (with MarkFailures).
// True when the file was opened and W sized from it (all of W but the peaks then come from the file
// alone, when nothing aborted it); false when it was refused before, leaving W as it was but for
// IsErrorOpen.
bool ExtractWaveFile(TFFDecoder& Decoder, TWavePaintData& W, const TWaveExtractRequest& Request,
                     const std::function<bool()>& Abort, const std::function<void()>& HandOver);

// A peak update from a worker to the UI thread: the cache's fields and the peaks added since the
// last one (From .. From + Bytes.size()).
struct TWaveHandOver;

// Test seam: when set, a list worker calls it just before it posts each hand-over (a test holds the
// result back a little there, so that edits on the UI thread meet results still on their way). Set it
// only while no list worker runs; empty in the program.
extern std::function<void()> WaveHandOverHook;

// The common part of the three long-running workers: a thread that asks the UI thread for work,
// decodes a private copy and hands the peaks back, never waiting for the UI thread. A job names its
// item by the item's serial, never by its address: the UI thread looks the item up in the lists at
// each hand-over, and a result for an item that has left them (deleted, replaced by an undo, freed)
// is dropped and its job cancelled. The worker thread never reads the lists or an item.
//
// A worker whose items are always decoded whole from the start (ASharesFiles) decodes each file
// once: the finished result is kept by file name with the file's size and modification time, and
// an item of a kept file whose stamp still matches takes a copy of it on the UI thread (its peaks
// shared), exactly what decoding it would have given. A file whose stamp changed is decoded again;
// results of files no listed item names any more are let go. Nothing is kept while the load caches
// are off (SetProjectLoadCachesEnabled): each item is then decoded on its own.
class TWaveListWorker : public TWaveExtractWorker {
public:
  ~TWaveListWorker() override;
  void Start();
  void PauseExtract() override { IsPauseExtract = true; }
  void ResumeExtract() override { IsPauseExtract = false; }
  void Stop() override;
  void Wait() override;
  // True while no new item is taken up.
  bool Paused() const { return IsPauseExtract; }
  // The decodes begun so far.
  int64_t Extractions() const { return FExtractions.load(); }
  // UI thread: the walks of the lists that found nothing to do (paused, or every item covered or
  // waiting for a change). Every hand-over of earlier work has reached its item by the next one.
  int64_t IdleRounds() const { return FIdleRounds; }

protected:
  struct TJob;
  TWaveListWorker(QWidget* AParentControl, TWaveExtractRequest::TThrottle AThrottle, bool ASeeks,
                  bool ASharesFiles = false);

  // UI thread, all of them. Calls Visit with each listed item in list order until it answers True;
  // that item, or null.
  virtual TObject* EachItem(const std::function<bool(TObject*)>& Visit) const = 0;
  virtual uint64_t ItemSerial(const TObject* Item) const = 0;
  // Item's file name, cuts and cache.
  virtual QString ItemFile(const TObject* Item) const = 0;
  virtual void ItemCuts(const TObject* Item, int64_t& CutBegin, int64_t& CutEnd, bool& LoadFull) const = 0;
  virtual TWavePaintData* ItemCache(TObject* Item) const = 0;
  virtual bool Covers(const TWavePaintData& W, const TObject* Item) const = 0;
  // Copies the item into the private copy.
  virtual void TakeCopy(TObject* Item) = 0;

  QPointer<QWidget> ParentControl;
  std::atomic<bool> fStop{false};
  std::atomic<bool> IsPauseExtract{false};

private:
  void Execute();
  void FindNextWork();
  void DeliverWork(const std::shared_ptr<TJob>& Job, const std::shared_ptr<TWaveHandOver>& Data);
  void PostHandOver(const std::shared_ptr<TJob>& Job, const TWavePaintData& W, bool Final);
  // UI thread: whether Item has a cache that neither covers it nor failed.
  bool NeedsWork(TObject* Item) const;
  // UI thread: the listed item Serial names, or null.
  TObject* FindListed(uint64_t Serial) const;
  // UI thread: the job's item while it is listed and still names the job's file; otherwise the job
  // is cancelled and the answer is null.
  TObject* JobItem(const std::shared_ptr<TJob>& Job);
  // UI thread: gives Item the kept result of its file when there is one for the file as it is now
  // (Stamps: the stamps read in this round, by file); false when the file must be decoded.
  struct TKeptFiles;
  struct TStampsSeen;
  bool TakeKept(TObject* Item, TStampsSeen& Stamps);

  TWaveExtractRequest::TThrottle FThrottle;
  bool FSeeks;
  const bool FSharesFiles;
  std::atomic<int64_t> FExtractions{0};
  std::unique_ptr<TKeptFiles> FKept;  // UI thread only; null unless the worker shares files
  std::unique_ptr<TFFDecoder> FFDecoder;
  std::unique_ptr<QObject> FContext;  // queued steps run only while it lives
  std::thread FThread;
  std::mutex FLock;  // guards FAnswered and FAnswer
  std::condition_variable FWake;
  bool FAnswered = false;
  std::shared_ptr<TJob> FAnswer;
  // Worker thread only.
  int32_t FSentPos = 0;
  const std::atomic<bool>* FCancel = nullptr;
  // UI thread only.
  int64_t FIdleRounds = 0;
  std::shared_ptr<TJob> FRunning;
  TWavePaintData FStaging;
  uint64_t FAppliedSerial = 0;  // the item the last hand-over reached (0: none)
  size_t FAppliedSize = 0;
  int32_t FAppliedPos = 0;
  struct TWaitKey {
    QString FileName;
    int64_t CutBegin, CutEnd;
  };
  std::unordered_map<uint64_t, TWaitKey> FWaiting;  // by serial: ended without covering, wait for a change
};

// Fills the caches of the music and voice tracks.
class TThreadExtractWaves : public TWaveListWorker {
public:
  TThreadExtractWaves(QWidget* ParentControl, TTrackList* TrackListMusic, TTrackList* TrackListRecords);
  ~TThreadExtractWaves() override;

protected:
  TObject* EachItem(const std::function<bool(TObject*)>& Visit) const override;
  uint64_t ItemSerial(const TObject* Item) const override;
  QString ItemFile(const TObject* Item) const override;
  void ItemCuts(const TObject* Item, int64_t& CutBegin, int64_t& CutEnd, bool& LoadFull) const override;
  TWavePaintData* ItemCache(TObject* Item) const override;
  bool Covers(const TWavePaintData& W, const TObject* Item) const override;
  void TakeCopy(TObject* Item) override;

private:
  TTrackList* TrackListMusic;
  TTrackList* TrackListRecords;
  std::unique_ptr<TMusicTrack> WorkTrack;
};

// Fills the caches of the clips.
class TThreadExtractFrameWaves : public TWaveListWorker {
public:
  TThreadExtractFrameWaves(QWidget* ParentControl, TFrameList* FrameList);
  ~TThreadExtractFrameWaves() override;

protected:
  TObject* EachItem(const std::function<bool(TObject*)>& Visit) const override;
  uint64_t ItemSerial(const TObject* Item) const override;
  QString ItemFile(const TObject* Item) const override;
  void ItemCuts(const TObject* Item, int64_t& CutBegin, int64_t& CutEnd, bool& LoadFull) const override;
  TWavePaintData* ItemCache(TObject* Item) const override;
  bool Covers(const TWavePaintData& W, const TObject* Item) const override;
  void TakeCopy(TObject* Item) override;

private:
  TFrameList* FrameList;
  std::unique_ptr<TFrameParams> WorkFrame;
};

// Fills the caches of the overlay video tracks.
class TThreadExtractVideoLayerWaves : public TWaveListWorker {
public:
  TThreadExtractVideoLayerWaves(QWidget* ParentControl, TlayersList* LayerList);
  ~TThreadExtractVideoLayerWaves() override;

protected:
  TObject* EachItem(const std::function<bool(TObject*)>& Visit) const override;
  uint64_t ItemSerial(const TObject* Item) const override;
  QString ItemFile(const TObject* Item) const override;
  void ItemCuts(const TObject* Item, int64_t& CutBegin, int64_t& CutEnd, bool& LoadFull) const override;
  TWavePaintData* ItemCache(TObject* Item) const override;
  bool Covers(const TWavePaintData& W, const TObject* Item) const override;
  void TakeCopy(TObject* Item) override;

private:
  TlayersList* LayerList;
  std::unique_ptr<TVideoLayerParams> WorkLayer;
};

// Decodes one file once for one window: fill WavePaintData's FileName, StartTime and EndTime (ms),
// then Start. Every hand-over (each 10 seconds of sound and the end) sets IsComplete, copies the
// peaks into WavePaintData and raises OnFinishExtract, on the UI thread.
class TThreadExtractWaveForTrack : public TObject {
public:
  explicit TThreadExtractWaveForTrack(QWidget* ParentControl);
  ~TThreadExtractWaveForTrack() override;
  QString ClassName() const override { return QStringLiteral("TThreadExtractWaveForTrack"); }
  void Start();
  void Stop();
  void Wait();

  bool IsComplete = false;
  TWavePaintData WavePaintData;
  TNotifyEvent OnFinishExtract;

private:
  void Execute();
  void HandOver(const std::shared_ptr<TWavePaintData>& Data);

  QPointer<QWidget> ParentControl;
  TWavePaintData TempWavePaintData;
  std::atomic<bool> fStop{false};
  std::unique_ptr<TFFDecoder> FFDecoder;
  std::unique_ptr<QObject> FContext;
  std::thread FThread;
};
