/*
 * Moves microphone sound from a callback thread to a reader through a ring without locks. The
 * source's callback passes bytes to Deliver, which cuts them into blocks; FinishBlock reports the
 * peaks and PushBlock stores the block, unless paused or metering only. ReadBlock takes blocks
 * out, directly or through an attached adapter. FWritten is advanced by the writing side and FRead
 * by the reading side, and Open may reset both because no source is running then.
 */
#include "platform/media/AudioCapture.h"

#include <SDL2/SDL.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/base/LogSink.h"
#include "platform/media/FFAudioOutput.h"
#include "platform/media/FFInputAdapters.h"

namespace {

std::mutex gFactoryLock;
TAudioCaptureSourceFactory gFactory;

class TSDLCaptureSource : public TAudioCaptureSource {
public:
  ~TSDLCaptureSource() override { Close(); }

  bool Open(int32_t SampleRate, int32_t Channels, TDeliver Deliver, QString& Error) override {
    if (!FFInitSDLAudio(Error)) return false;
    // Stored before the device opens, because the callback calls FDeliver without testing it.
    FDeliver = std::move(Deliver);
    SDL_AudioSpec want{}, have{};
    want.freq = SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(Channels);
    want.samples = TAudioCapture::BlockFrames;
    want.callback = &TSDLCaptureSource::Trampoline;
    want.userdata = this;
    std::lock_guard lock(FFSDLDeviceGuard());
    // No change allowed: SDL converts the device's sound to the asked rate and channels.
    FDevice = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (!FDevice) {
      Error = QString::fromUtf8(SDL_GetError());
      return false;
    }
    return true;
  }

  // SDL opens a device paused, so no callback runs until this call.
  void Start() override {
    if (FDevice) SDL_PauseAudioDevice(FDevice, 0);
  }

  void Close() override {
    if (!FDevice) return;
    std::lock_guard lock(FFSDLDeviceGuard());
    SDL_CloseAudioDevice(FDevice);  // waits for a running callback
    FDevice = 0;
  }

  // An open device reports playing or paused; stopped means that it was disconnected.
  bool Lost() const override { return FDevice && SDL_GetAudioDeviceStatus(FDevice) == SDL_AUDIO_STOPPED; }

private:
  static void SDLCALL Trampoline(void* UserData, Uint8* Stream, int Length) {
    static_cast<TSDLCaptureSource*>(UserData)->FDeliver(Stream, Length);
  }

  SDL_AudioDeviceID FDevice = 0;
  TDeliver FDeliver;
};

}  // namespace

std::unique_ptr<TAudioCaptureSource> CreateSDLCaptureSource() { return std::make_unique<TSDLCaptureSource>(); }

void GetPeakLevels(const int16_t* Samples, int32_t Bytes, int32_t Channels, int32_t& Left, int32_t& Right) {
  Left = Right = 0;
  if (!Samples || Channels < 1) return;
  // Bytes past the last whole frame are ignored: 10 bytes in stereo make 2 frames.
  const int32_t Frames = Bytes / 2 / Channels;
  for (int32_t f = 0; f < Frames; ++f)
    for (int32_t c = 0; c < Channels; ++c) {
      // Widened to 32 bits, since the absolute value of -32768 does not fit into 16.
      const int32_t V = std::abs(static_cast<int32_t>(Samples[f * Channels + c]));
      int32_t& Peak = Channels == 1 || c % 2 == 0 ? Left : Right;
      Peak = std::max(Peak, V);
    }
}

bool EnumCaptureDevices(QStringList& List, int32_t Category, const QString& VideoRoot) {
  QStringList Found;
  if (Category == 1) {
    QString Error;
    if (FFInitSDLAudio(Error)) {
      const int Count = SDL_GetNumAudioDevices(1);
      for (int i = 0; i < Count; ++i)
        if (const char* Name = SDL_GetAudioDeviceName(i, 1)) Found << QString::fromUtf8(Name);
    }
  } else if (Category == 0) {
    const QDir Root(VideoRoot);
    for (const QString& Entry : Root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
      QFile File(Root.filePath(Entry) + QStringLiteral("/name"));
      if (!File.open(QIODevice::ReadOnly)) continue;
      const QString Name = QString::fromUtf8(File.readAll()).trimmed();
      if (!Name.isEmpty()) Found << Name;
    }
  }
  // The names are collected apart and appended, so entries already in List stay. A Category other
  // than 0 or 1 ends here too.
  if (Found.isEmpty()) return false;
  List << Found;
  return true;
}

TAudioCapture::TAudioCapture(std::atomic<int32_t>& PauseFlag) : FPauseFlag(PauseFlag) {}

TAudioCapture::~TAudioCapture() {
  // Detached first, so that the signal at the end of Close reaches no adapter.
  DetachWaveInput();
  Close();
}

void TAudioCapture::SetSourceFactory(TAudioCaptureSourceFactory Factory) {
  std::lock_guard lock(gFactoryLock);
  gFactory = std::move(Factory);
}

bool TAudioCapture::Open(int32_t SampleRate, int32_t Channels, QString& Error) {
  Close();
  FRate = SampleRate > 0 ? SampleRate : 44100;
  FChannels = std::clamp(Channels, 1, 2);
  const int32_t Block = BlockBytes();
  // Rounded up to whole blocks: 44100 Hz gives (176400 + 1023) / 1024 = 173 slots. Very low rates
  // still get 4.
  FSlots = std::max(4, (RingSeconds * FRate + BlockFrames - 1) / BlockFrames);
  FRing.assign(static_cast<size_t>(FSlots) * Block, 0);
  FRingLengths.assign(static_cast<size_t>(FSlots), 0);
  FPending.assign(static_cast<size_t>(Block), 0);
  FPendingBytes = 0;
  FWritten = 0;
  FRead = 0;
  FOverflowBytes = 0;
  FEnded = false;
  ++FGeneration;
  {
    // The factory runs under this lock, so it must not call SetSourceFactory itself.
    std::lock_guard lock(gFactoryLock);
    FSource = gFactory ? gFactory() : CreateSDLCaptureSource();
  }
  if (!FSource || !FSource->Open(FRate, FChannels, [this](const uint8_t* Data, int32_t Bytes) { Deliver(Data, Bytes); },
                                 Error)) {
    // FOpen is still false, so a later Close does nothing; FEnded gives a reader the end instead
    // of a wait.
    FSource.reset();
    FEnded = true;
    if (Error.isEmpty()) Error = QStringLiteral("no capture device");
    return false;
  }
  FOpen = true;
  FSource->Start();
  return true;
}

void TAudioCapture::Close() {
  if (!FOpen) return;
  FOpen = false;
  // Must come before the pending block is touched: until the source has closed, its thread may
  // still be filling it.
  FSource->Close();
  FSource.reset();
  // The capture's thread has ended: the partly filled block is the last one.
  if (FPendingBytes > 0 && FPauseFlag.load() == 0 && !FMeterOnly) PushBlock(FPending.data(), FPendingBytes);
  FPendingBytes = 0;
  if (FOverflowBytes > 0)
    PlatformLogW(QStringLiteral("Microphone: the capture ring was full, %1 bytes dropped").arg(FOverflowBytes.load()));
  // Set after the last push; a reader that sees it also sees that block. The signal then wakes a
  // reader waiting for data.
  FEnded = true;
  if (TWaveInputAdapter* A = FAdapter.load()) A->Signal();
}

bool TAudioCapture::Lost() const { return FOpen && FSource && FSource->Lost(); }

// Input of any length is regrouped. In stereo a block has 4096 bytes: with 3000 pending, 6000 new
// bytes complete one block with 1096, fill a second and leave 808 pending.
void TAudioCapture::Deliver(const uint8_t* Data, int32_t Bytes) {
  const int32_t Block = BlockBytes();
  while (Bytes > 0) {
    const int32_t Take = std::min(Bytes, Block - FPendingBytes);
    std::memcpy(FPending.data() + FPendingBytes, Data, static_cast<size_t>(Take));
    FPendingBytes += Take;
    Data += Take;
    Bytes -= Take;
    if (FPendingBytes == Block) FinishBlock(Block);
  }
}

void TAudioCapture::FinishBlock(int32_t Bytes) {
  // Reset before the pause test, so a dropped block also makes room for Deliver to go on.
  FPendingBytes = 0;
  if (OnBlock) {
    int32_t Left = 0, Right = 0;
    GetPeakLevels(reinterpret_cast<const int16_t*>(FPending.data()), Bytes, FChannels, Left, Right);
    OnBlock(Left, Right, FGeneration.load());
  }
  if (FPauseFlag.load() != 0 || FMeterOnly) return;
  PushBlock(FPending.data(), Bytes);
}

void TAudioCapture::PushBlock(const uint8_t* Data, int32_t Bytes) {
  const uint64_t W = FWritten.load(std::memory_order_relaxed);
  // The counters only grow, so their difference is the number of blocks waiting. When the ring is
  // full the new block is dropped and the older ones stay.
  if (W - FRead.load(std::memory_order_acquire) >= static_cast<uint64_t>(FSlots)) {
    FOverflowBytes += Bytes;
    return;
  }
  const size_t Slot = static_cast<size_t>(W % static_cast<uint64_t>(FSlots));
  std::memcpy(FRing.data() + Slot * static_cast<size_t>(BlockBytes()), Data, static_cast<size_t>(Bytes));
  FRingLengths[Slot] = Bytes;
  // Published last: the release store makes the slot's bytes and length visible to the reader that
  // acquires FWritten.
  FWritten.store(W + 1, std::memory_order_release);
  if (TWaveInputAdapter* A = FAdapter.load()) A->Signal();
}

int32_t TAudioCapture::ReadBlock(uint8_t* Buffer, int32_t Size) {
  // The end is read before the blocks, so that a block pushed by Close is never missed.
  const bool Ended = FEnded.load(std::memory_order_acquire);
  const uint64_t R = FRead.load(std::memory_order_relaxed);
  if (R == FWritten.load(std::memory_order_acquire)) return Ended ? FFReadEnd : FFReadAgain;
  const size_t Slot = static_cast<size_t>(R % static_cast<uint64_t>(FSlots));
  const int32_t Bytes = std::min(FRingLengths[Slot], Size);
  std::memcpy(Buffer, FRing.data() + Slot * static_cast<size_t>(BlockBytes()), static_cast<size_t>(Bytes));
  // Hands the slot back only after the copy; earlier, the writer could overwrite it while it is
  // being read.
  FRead.store(R + 1, std::memory_order_release);
  return Bytes;
}

void TAudioCapture::AttachWaveInput(TWaveInputAdapter& Adapter) {
  Adapter.TriggerEventInMainThread = false;
  Adapter.OnReadWaveData = [this](TObject*, uint8_t* Buffer, TInputWaveInfo& Info) {
    return ReadBlock(Buffer, Info.FrameSize);
  };
  // Set after the handler, so that an adapter woken by PushBlock already has something to read
  // with.
  FAdapter = &Adapter;
}

// Stops the wake-ups only. The handler stays on the adapter and refers to this object, so no read
// may come through it once the capture is destroyed.
void TAudioCapture::DetachWaveInput() { FAdapter = nullptr; }
