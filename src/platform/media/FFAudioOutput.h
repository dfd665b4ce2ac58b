// What the media player and the audio engine share: the time their clocks run on and the sound
// device they write signed 16-bit samples to (SDL's, or one a test pulls from).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The time the player's clocks run on. The default is the steady clock of the process; a test may
// give a clock it moves by hand.
class TFFTimeSource {
public:
  virtual ~TFFTimeSource() = default;
  // Microseconds on a clock that never runs backwards.
  virtual int64_t NowUs() const = 0;
  // True when the source runs with real time, so that a wait for a time can be given a deadline.
  // A source that does not calls its subscribers whenever its time moves.
  virtual bool RealTime() const = 0;
  virtual uint64_t Subscribe(std::function<void()> Wake) {
    (void)Wake;
    return 0;
  }
  virtual void Unsubscribe(uint64_t Id) { (void)Id; }
};

class TFFSteadyTimeSource : public TFFTimeSource {
public:
  int64_t NowUs() const override;
  bool RealTime() const override { return true; }
};

// The sound device. The player asks for signed 16-bit interleaved samples; Obtained tells the rate
// and channels the device works with. The callback runs on the device's own thread and must fill
// Length bytes; Close returns once no call of the callback runs or comes again (the device itself
// may close a little later, on a thread of its own).
struct TFFAudioSpec {
  int32_t SampleRate = 0;
  int32_t Channels = 0;
  int32_t BufferSamples = 0;  // samples per channel of one callback
  // Wanted only: the device takes exactly this rate and these channels (converting for the
  // hardware) instead of answering its own.
  bool Exact = false;
};
using TFFAudioCallback = std::function<void(uint8_t* Stream, int32_t Length)>;

class TFFAudioOutput {
public:
  virtual ~TFFAudioOutput() = default;
  virtual bool Open(const TFFAudioSpec& Wanted, TFFAudioCallback Callback, TFFAudioSpec& Obtained,
                    QString& Error) = 0;
  virtual void SetPaused(bool Paused) = 0;
  virtual void Close() = 0;
  // Bytes the device has taken from the callback but not played yet (for the audio clock).
  virtual int32_t LatencyBytes() const = 0;
};
using TFFAudioOutputFactory = std::function<std::unique_ptr<TFFAudioOutput>()>;

// Guards SDL's device opening and closing (playback and capture), which SDL does not promise to be
// safe from several threads at once. No device callback takes it.
std::mutex& FFSDLDeviceGuard();

// An SDL audio device: Device -1 the default output, n >= 0 SDL's output device n.
std::unique_ptr<TFFAudioOutput> FFCreateSDLAudioOutput(int32_t Device = -1);
// Returns once every SDL device closed so far is closed on SDL's side too and the closing thread
// has ended (before SDL's sound is started again with another driver, and at the program's end).
void FFFinishSDLDeviceCloses();

// Starts SDL's audio once per process (any thread). False with Error when it cannot.
bool FFInitSDLAudio(QString& Error);

