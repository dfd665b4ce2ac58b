/*
 * Keeps a process-wide map from adapter ids to weakly held cores, so a task can turn an id back
 * into a core without keeping it alive. Construction enters the core and Detach removes it, while
 * the wave functions do the block arithmetic of a wave input.
 */
#include "platform/media/FFInputAdapters.h"

#include <unordered_map>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace {
std::mutex gAdaptersLock;  // guards gAdapters and gNextAdapterId
std::unordered_map<uint64_t, std::weak_ptr<TFFAdapterCore>> gAdapters;
uint64_t gNextAdapterId = 1;
}  // namespace

std::shared_ptr<TFFAdapterCore> FindFFAdapter(uint64_t Id) {
  std::lock_guard lock(gAdaptersLock);
  const auto it = gAdapters.find(Id);
  return it == gAdapters.end() ? nullptr : it->second.lock();
}

TFFInputAdapter::TFFInputAdapter() : FCore(std::make_shared<TFFAdapterCore>()) {
  FCore->Owner = this;
  std::lock_guard lock(gAdaptersLock);
  FCore->Id = gNextAdapterId++;
  gAdapters[FCore->Id] = FCore;
}

TFFInputAdapter::~TFFInputAdapter() { Detach(); }

// Unlisting comes first, so no later lookup finds the core; taking its Lock then waits for a
// handler running on another thread. A repeated call changes nothing.
void TFFInputAdapter::Detach() {
  {
    std::lock_guard lock(gAdaptersLock);
    gAdapters.erase(FCore->Id);
  }
  std::lock_guard lock(FCore->Lock);
  FCore->Owner = nullptr;
}

void TFFInputAdapter::Signal() {
  {
    std::lock_guard lock(FCore->SignalLock);
    FCore->Signalled = true;
  }
  FCore->SignalWake.notify_all();
}

TInputWaveInfo WaveInputStart(int32_t SampleRate, int32_t Channels) {
  TInputWaveInfo Info;
  Info.SampleRate = SampleRate > 0 ? SampleRate : 44100;
  Info.Channels = Channels > 0 ? Channels : 2;
  Info.SampleFormat = AV_SAMPLE_FMT_S16;
  Info.FrameSize = 1024 * 2 * Info.Channels;
  return Info;
}

int32_t WaveInputTake(TInputWaveInfo& Info, int32_t Bytes) {
  const int32_t BytesPerFrame = 2 * Info.Channels;
  const int32_t Samples = Bytes / BytesPerFrame;
  if (Samples <= 0) return 0;
  const int32_t Taken = Samples * BytesPerFrame;
  Info.TotalSize += Taken;
  // Taken from the running total, so rounding does not add up: 4096 bytes of 44100 Hz stereo give
  // 23220.
  Info.TimeStamp = av_rescale(Info.TotalSize, 1000000, int64_t(BytesPerFrame) * Info.SampleRate);
  ++Info.FrameNumber;
  return Taken;
}
