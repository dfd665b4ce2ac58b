// The SDL sound device and the steady clock that the media player and the audio engine share.
#include "platform/media/FFAudioOutput.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <mutex>

std::mutex& FFSDLDeviceGuard() {
  static std::mutex Guard;
  return Guard;
}

namespace {


class TSDLAudioOutput : public TFFAudioOutput {
public:
  explicit TSDLAudioOutput(int32_t Device) : FDeviceIndex(Device) {}
  ~TSDLAudioOutput() override { Close(); }

  bool Open(const TFFAudioSpec& Wanted, TFFAudioCallback Callback, TFFAudioSpec& Obtained, QString& Error) override {
    FCallback = std::move(Callback);
    SDL_AudioSpec want{}, have{};
    want.freq = Wanted.SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(Wanted.Channels);
    want.samples = static_cast<Uint16>(Wanted.BufferSamples);
    want.callback = &TSDLAudioOutput::Trampoline;
    want.userdata = this;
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
    std::lock_guard lock(FFSDLDeviceGuard());
    SDL_CloseAudioDevice(FDevice);  // waits for a running callback
    FDevice = 0;
  }

  // The buffer being played and the one SDL holds ready.
  int32_t LatencyBytes() const override { return 2 * FBufferBytes; }

private:
  static void SDLCALL Trampoline(void* UserData, Uint8* Stream, int Length) {
    static_cast<TSDLAudioOutput*>(UserData)->FCallback(Stream, Length);
  }

  int32_t FDeviceIndex = -1;
  SDL_AudioDeviceID FDevice = 0;
  TFFAudioCallback FCallback;
  int32_t FBufferBytes = 0;
};

}  // namespace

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
