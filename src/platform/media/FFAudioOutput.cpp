// The SDL sound device and the steady clock that the media player and the audio engine share.
#include "platform/media/FFAudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

std::mutex& FFSDLDeviceGuard() {
  static std::mutex Guard;
  return Guard;
}

namespace {

// The callback a device calls, kept apart from its output: a device handed to the closer below may
// still call it until SDL has closed it, after the output is gone. Empty: the device plays silence.
struct TSDLCallbackBox {
  TFFAudioCallback Callback;
};

// Closes devices on a thread of its own, which ends when none is left to close. SDL's close waits
// for the device's thread to end, up to a buffer's time or more on a busy machine; a player that
// stops must not wait for that.
class TSDLDeviceCloser {
public:
  ~TSDLDeviceCloser() { Finish(); }

  void Close(SDL_AudioDeviceID Device, std::unique_ptr<TSDLCallbackBox> Box) {
    std::lock_guard lock(FLock);
    FQueue.push_back({Device, std::move(Box)});
    if (FRunning) return;
    // The thread before has taken its last device and returns (or has returned) without the lock.
    if (FThread.joinable()) FThread.join();
    FRunning = true;
    FThread = std::thread([this] { Run(); });
  }

  // Returns once every device handed over so far is closed and the thread has ended.
  void Finish() {
    std::thread thread;
    {
      std::unique_lock lock(FLock);
      FDone.wait(lock, [this] { return !FRunning; });
      thread = std::move(FThread);
    }
    if (thread.joinable()) thread.join();
  }

private:
  struct TItem {
    SDL_AudioDeviceID Device;
    std::unique_ptr<TSDLCallbackBox> Box;
  };

  void Run() {
    std::unique_lock lock(FLock);
    while (!FQueue.empty()) {
      TItem Item = std::move(FQueue.front());
      FQueue.pop_front();
      lock.unlock();
      {
        std::lock_guard guard(FFSDLDeviceGuard());
        SDL_CloseAudioDevice(Item.Device);
      }
      Item.Box.reset();
      lock.lock();
    }
    FRunning = false;
    FDone.notify_all();
  }

  std::mutex FLock;
  std::condition_variable FDone;
  std::deque<TItem> FQueue;
  bool FRunning = false;
  std::thread FThread;
};

// Made at the first close, after the device guard (made at the first open): it is destroyed
// first and closes what is left before the process ends.
TSDLDeviceCloser& SDLDeviceCloser() {
  static TSDLDeviceCloser Closer;
  return Closer;
}

class TSDLAudioOutput : public TFFAudioOutput {
public:
  explicit TSDLAudioOutput(int32_t Device) : FDeviceIndex(Device) {}
  ~TSDLAudioOutput() override { Close(); }

  bool Open(const TFFAudioSpec& Wanted, TFFAudioCallback Callback, TFFAudioSpec& Obtained, QString& Error) override {
    FBox = std::make_unique<TSDLCallbackBox>();
    FBox->Callback = std::move(Callback);
    SDL_AudioSpec want{}, have{};
    want.freq = Wanted.SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(Wanted.Channels);
    want.samples = static_cast<Uint16>(Wanted.BufferSamples);
    want.callback = &TSDLAudioOutput::Trampoline;
    want.userdata = FBox.get();
    std::lock_guard lock(FFSDLDeviceGuard());
    const char* name = nullptr;
    if (FDeviceIndex >= 0) {
      name = SDL_GetAudioDeviceName(FDeviceIndex, 0);
      if (!name) {
        Error = QStringLiteral("There is no sound device %1").arg(FDeviceIndex + 1);
        return false;
      }
    }
    FDevice = SDL_OpenAudioDevice(name, 0, &want, &have,
                                  Wanted.Exact ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!FDevice) {
      Error = QStringLiteral("Cannot open the sound device: %1").arg(QString::fromUtf8(SDL_GetError()));
      return false;
    }
    Obtained.SampleRate = have.freq;
    Obtained.Channels = have.channels;
    Obtained.BufferSamples = have.samples;
    FBufferBytes = static_cast<int32_t>(have.size);
    return true;
  }

  void SetPaused(bool Paused) override {
    if (FDevice) SDL_PauseAudioDevice(FDevice, Paused ? 1 : 0);
  }

  void Close() override {
    if (!FDevice) return;
    // The device's lock is the one SDL holds around each call of the callback: once the callback
    // is emptied under it, none is running and none comes again. The device itself closes on the
    // closer's thread.
    SDL_LockAudioDevice(FDevice);
    FBox->Callback = nullptr;
    SDL_UnlockAudioDevice(FDevice);
    SDLDeviceCloser().Close(FDevice, std::move(FBox));
    FDevice = 0;
  }

  // The buffer being played and the one SDL holds ready.
  int32_t LatencyBytes() const override { return 2 * FBufferBytes; }

private:
  static void SDLCALL Trampoline(void* UserData, Uint8* Stream, int Length) {
    auto* Box = static_cast<TSDLCallbackBox*>(UserData);
    if (Box->Callback)
      Box->Callback(Stream, Length);
    else
      std::memset(Stream, 0, size_t(std::max(0, Length)));
  }

  int32_t FDeviceIndex = -1;
  SDL_AudioDeviceID FDevice = 0;
  std::unique_ptr<TSDLCallbackBox> FBox;
  int32_t FBufferBytes = 0;
};

}  // namespace

void FFFinishSDLDeviceCloses() { SDLDeviceCloser().Finish(); }

std::unique_ptr<TFFAudioOutput> FFCreateSDLAudioOutput(int32_t Device) {
  return std::make_unique<TSDLAudioOutput>(Device);
}

bool FFInitSDLAudio(QString& Error) {
  static std::once_flag once;
  static std::atomic<bool> ready{false};
  static QString failure;
  std::call_once(once, [] {
    // The program answers SIGTERM, SIGINT and SIGHUP itself: SDL's own handlers would turn them
    // into a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ready) failure = QStringLiteral("SDL audio: %1").arg(QString::fromUtf8(SDL_GetError()));
  });
  if (!ready) Error = failure;
  return ready;
}

int64_t TFFSteadyTimeSource::NowUs() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
