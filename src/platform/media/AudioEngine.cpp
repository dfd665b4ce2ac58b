#include "platform/media/AudioEngine.h"

#include <pthread.h>
#include <soundtouch/SoundTouch.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/MixKernels.h"

void AudioTempoSettings(soundtouch::SoundTouch& Tempo, double T) {
  const int64_t sequence = T <= 1 ? 40 : (T <= 2 ? 40 - Round((T - 1) * 20) : 20 - Round((T - 2) * 10));
  Tempo.setSetting(SETTING_SEQUENCE_MS, static_cast<int>(sequence));
  Tempo.setSetting(SETTING_USE_QUICKSEEK, 0);
  Tempo.setTempo(T);
}

namespace {

thread_local TAudioError tAudioLastError = TAudioError::None;

bool AudioFail(TAudioError Error) {
  tAudioLastError = Error;
  return false;
}
void AudioOk() { tAudioLastError = TAudioError::None; }

enum class TAudioRun : uint8_t { Stopped, Playing, Paused, Ended };

// Times inside the engine ("T") count frames of the mix rate on the source's own time line: the
// source frame being heard is T x source rate / mix rate.
// Rounding of times summed frame by frame: a frame ending this close past a cut still belongs before
// it, and the cut counts as heard this close before it.
constexpr double kCutSlack = 1e-6;

struct TAudioSyncEntry {
  uint32_t Handle = 0;
  TAudioSyncKind Kind = TAudioSyncKind::End;
  double At = 0;  // T of a position or cut sync
  TAudioSyncProc Proc;
  void* User = nullptr;
};

struct TAudioMixer;

// The times of buffered frames, run by run: frame j of a run is heard up to T = Base + (Index + j +
// 1) x Step. A run grows while the frames pushed continue it exactly.
struct TAudioTimeRun {
  size_t Frames = 0;
  double Base = 0;
  double Index = 0;
  double Step = 1;
  double LastT() const { return Base + (Index + double(Frames)) * Step; }
};

struct TAudioStreamCore {
  uint32_t Handle = 0;
  uint32_t Context = 0;
  std::shared_ptr<TAudioMixer> Mixer;
  int32_t SrcRate = 0;
  int32_t SrcChannels = 0;
  int32_t MixRate = 0;
  int32_t MixChannels = 0;
  int32_t StreamIndex = -1;
  std::atomic<int64_t> LengthFrames{0};
  // The length the container states (0 when it only guesses it from the bit rate): frames decoded
  // past it are the encoder's padding, so the end of the decoding may shorten the length, never
  // lengthen it.
  int64_t StatedFrames = 0;
  std::atomic<float> Volume{1};
  std::atomic<float> Tempo{1};
  std::atomic<float> Pitch{0};
  std::atomic<bool> Interrupt{false};
  std::unique_ptr<TFFDecoder> Decoder;  // the worker's from its start
  std::thread Worker;

  // Lock guards everything below; the worker never holds it while it decodes, and the device
  // callback holds it only to copy samples out.
  std::mutex Lock;
  std::condition_variable Wake;  // the worker waits on it for room, a seek or the end
  std::vector<float> Ring;       // interleaved mix-format samples
  size_t Cap = 0;
  size_t Head = 0;
  size_t Count = 0;
  std::array<TAudioTimeRun, 32> Runs;  // the times of the Count frames from Head, oldest first
  size_t RunHead = 0;
  size_t RunCount = 0;
  double MixedT = 0;            // T after the last frame mixed
  double Step = 1;              // T per frame of the last frame mixed
  int64_t MixedAtMixer = 0;     // the mixer's frame count when that frame was mixed
  double FloorT = 0;            // T of the last seek: what is heard never lies before it
  TAudioRun Run = TAudioRun::Stopped;
  bool Eof = false;             // the worker decoded the end; the ring holds the rest
  int64_t EndAtMixer = -1;      // the mixer's frame count after the last frame was mixed
  uint64_t Serial = 0;          // bumped by every seek; older pushes are dropped
  bool SeekPending = false;
  double SeekT = 0;
  bool Quit = false;
  std::vector<TAudioSyncEntry> Syncs;

  // Under Lock: room for Frames more frames of a run (Base, Index, Step), which continue the newest
  // run or start one.
  bool RunFits(double Base, double Index, double Step) const {
    if (Count >= Cap) return false;
    if (RunCount < Runs.size()) return true;
    const TAudioTimeRun& last = Runs[(RunHead + RunCount - 1) % Runs.size()];
    return last.Base == Base && last.Step == Step && last.Index + double(last.Frames) == Index;
  }
  void AddRun(size_t Frames, double Base, double Index, double Step) {
    if (RunCount > 0) {
      TAudioTimeRun& last = Runs[(RunHead + RunCount - 1) % Runs.size()];
      if (last.Base == Base && last.Step == Step && last.Index + double(last.Frames) == Index) {
        last.Frames += Frames;
        return;
      }
    }
    Runs[(RunHead + RunCount) % Runs.size()] = {Frames, Base, Index, Step};
    ++RunCount;
  }
  // Under Lock: takes the times of the N oldest frames (N <= Count); Before is the T of the frame
  // before them. Answers the T after the last and the T before it.
  std::pair<double, double> TakeRuns(size_t N, double Before) {
    double last = Before, prev = Before;
    while (N > 0) {
      TAudioTimeRun& r = Runs[RunHead];
      const size_t take = std::min(N, r.Frames);
      prev = take > 1 ? r.Base + (r.Index + double(take - 1)) * r.Step : last;
      last = r.Base + (r.Index + double(take)) * r.Step;
      r.Frames -= take;
      r.Index += double(take);
      N -= take;
      if (r.Frames == 0) {
        RunHead = (RunHead + 1) % Runs.size();
        --RunCount;
      }
    }
    return {last, prev};
  }

  // Under Lock: how many of the N oldest buffered frames (N <= Count) end at or before the nearest
  // cut that lies past the last seek; N when there is none.
  size_t FramesBeforeCut(size_t N) const {
    double cut = INFINITY;
    for (const TAudioSyncEntry& sync : Syncs)
      if (sync.Kind == TAudioSyncKind::Cut && FloorT < sync.At) cut = std::min(cut, sync.At);
    if (!std::isfinite(cut)) return N;
    size_t frames = 0;
    for (size_t i = 0; i < RunCount && frames < N; ++i) {
      const TAudioTimeRun& r = Runs[(RunHead + i) % Runs.size()];
      const size_t room = std::min(N - frames, r.Frames);
      // Frame j of the run ends at Base + (Index + j + 1) x Step.
      const double fit = r.Step > 0 ? std::floor((cut + kCutSlack - r.Base) / r.Step - r.Index)
                                    : (r.Base <= cut + kCutSlack ? double(room) : 0.0);
      const size_t take = fit <= 0 ? 0 : std::min(room, static_cast<size_t>(std::min(fit, double(room))));
      frames += take;
      if (take < room) break;
    }
    return frames;
  }
  // The T being heard when the mixer has mixed MixerFrames and Latency frames of them are still in
  // the device.
  double HeardT(int64_t MixerFrames, int32_t Latency) const {
    const int64_t pending = std::max<int64_t>(0, Latency - (MixerFrames - MixedAtMixer));
    return std::max(FloorT, MixedT - double(pending) * Step);
  }
  int64_t TToFrames(double T) const {
    const double frames = std::floor(T * double(SrcRate) / double(MixRate) + 1e-6);
    return std::clamp<int64_t>(static_cast<int64_t>(frames), 0, LengthFrames.load());
  }
  double FramesToT(int64_t Frames) const { return double(Frames) * double(MixRate) / double(SrcRate); }
  int64_t FrameBytes() const { return int64_t(SrcChannels) * 2; }
  // Under Lock: drops what is buffered and sends the worker to T.
  void SeekLocked(double T) {
    ++Serial;
    SeekPending = true;
    SeekT = T;
    Head = Count = 0;
    RunHead = RunCount = 0;
    MixedT = FloorT = T;
    MixedAtMixer = INT64_MIN / 4;
    Eof = false;
    EndAtMixer = -1;
    if (Run == TAudioRun::Ended) Run = TAudioRun::Stopped;
    Wake.notify_all();
  }
};

struct TAudioEvent {
  TAudioMixer* Mixer = nullptr;  // the device that posted it (alive while it has events pending)
  uint32_t Stream = 0;
  uint32_t Sync = 0;
};

}  // namespace

struct TAudioEngine::TState {
  struct TContext {
    int32_t Device = 0;
    bool Ready = false;
    std::shared_ptr<TAudioMixer> Mixer;
  };

  // Lock guards the tables and the set-up; taken before a mixer's or a stream's lock.
  std::mutex Lock;
  std::map<uint32_t, TContext> Contexts;
  std::map<uint32_t, std::shared_ptr<TAudioStreamCore>> Streams;
  std::map<int32_t, std::shared_ptr<TAudioMixer>> Mixers;  // by device
  // Devices no context uses any more, made before the set-up last changed, that run on until their
  // pending events have fired.
  std::vector<std::shared_ptr<TAudioMixer>> Draining;
  uint64_t SetupSerial = 0;  // bumped by every change of the set-up
  std::atomic<uint32_t> NextHandle{1};
  TFFAudioSpec MixFormat{48000, 2, 1024, true};
  std::function<std::unique_ptr<TFFAudioOutput>(int32_t)> OutputFactory;
  std::shared_ptr<TFFTimeSource> TimeSource;

  // The sync thread's queue: a fixed ring the device callback fills without allocating.
  std::mutex EventLock;
  std::condition_variable EventWake;
  std::array<TAudioEvent, 4096> Events;
  size_t EventHead = 0;
  size_t EventCount = 0;
  size_t EventsUnfinished = 0;  // posted, their callbacks not yet finished
  bool EventQuit = false;
  // The sync thread runs while a context exists: the first context starts it, the last one's end
  // joins it, so that nothing of the engine outlives the players that used it. ThreadLock is taken
  // before Lock.
  std::mutex ThreadLock;
  std::thread SyncThread;
  void StartSyncLocked();
  void StopSyncLocked();

  // Workers tell WaitBuffered that something arrived: a quarter of a ring filled, a full ring or the
  // end of a stream. BufferLock is taken last, after any other lock.
  std::mutex BufferLock;
  std::condition_variable Buffered;
  uint64_t BufferGeneration = 0;         // BufferLock
  std::atomic<int32_t> BufferWaiters{0};  // threads in WaitBuffered

  uint32_t NewHandle() { return NextHandle.fetch_add(1); }
  // From the device's mixing: the sync of Stream is due.
  void PostEvent(TAudioMixer* Mixer, uint32_t Stream, uint32_t Sync);
  // After the sync thread ran (or dropped) an event of Mixer: a device no context uses closes
  // once its last pending event has fired.
  void EventDone(TAudioMixer* Mixer);
  void NotifyBuffered() {
    if (BufferWaiters.load() == 0) return;
    {
      std::lock_guard lock(BufferLock);
      ++BufferGeneration;
    }
    Buffered.notify_all();
  }
  void SyncLoop();
  std::shared_ptr<TAudioStreamCore> Find(uint32_t Stream) {
    std::lock_guard lock(Lock);
    auto it = Streams.find(Stream);
    return it == Streams.end() ? nullptr : it->second;
  }
  void ReleaseMixerLocked(TContext& C, std::vector<std::shared_ptr<TAudioMixer>>& Closing);
  // Under Lock: takes Mixer out of the tables (Mixers or Draining) into Closing.
  void RetireMixerLocked(TAudioMixer* Mixer, std::vector<std::shared_ptr<TAudioMixer>>& Closing);
};

namespace {

struct TAudioMixer {
  TAudioEngine::TState* Engine = nullptr;
  int32_t Device = 0;
  TFFAudioSpec MixFormat;
  int32_t Users = 0;  // contexts bound (the engine's lock)
  bool Opened = false;  // the engine's lock
  // No context uses the device, which runs on until its pending events have fired (the engine's
  // lock); the set-up it was made with.
  bool CloseWhenIdle = false;
  uint64_t Setup = 0;
  int32_t PendingEvents = 0;  // posted and not yet fired (the engine's EventLock)
  std::unique_ptr<TFFAudioOutput> Output;
  // Lock guards Streams and the mixing buffer; the device callback holds it while it mixes.
  std::mutex Lock;
  std::vector<std::shared_ptr<TAudioStreamCore>> Streams;
  std::vector<float> Accum;
  std::atomic<int64_t> Frames{0};
  std::atomic<int32_t> Latency{0};  // frames

  // Device 0: a thread mixes as the time source moves.
  std::shared_ptr<TFFTimeSource> Time;
  std::thread Pacer;
  std::mutex PaceLock;
  std::condition_variable PaceWake;
  bool PaceQuit = false;
  uint64_t PaceSubscription = 0;

  void Mix(uint8_t* Out, int32_t Bytes);
  void MixChunk(int16_t* Out, int32_t FramesWanted);
  // Mixes the frames due since Start (µs of Time, when the device opened).
  void PaceLoop(int64_t Start);
  bool Open(QString& Error);
  void Close();
};

void TAudioMixer::Mix(uint8_t* Out, int32_t Bytes) {
  const int32_t frameBytes = 2 * MixFormat.Channels;
  int32_t frames = Bytes / frameBytes;
  auto* out = reinterpret_cast<int16_t*>(Out);
  const int32_t chunk = static_cast<int32_t>(Accum.size()) / MixFormat.Channels;
  while (frames > 0) {
    const int32_t n = std::min(frames, chunk);
    MixChunk(out, n);
    out += size_t(n) * size_t(MixFormat.Channels);
    frames -= n;
  }
  if (Bytes % frameBytes) std::memset(Out + Bytes - Bytes % frameBytes, 0, size_t(Bytes % frameBytes));
}

void TAudioMixer::MixChunk(int16_t* Out, int32_t FramesWanted) {
  const int32_t ch = MixFormat.Channels;
  const size_t samples = size_t(FramesWanted) * size_t(ch);
  std::lock_guard lock(Lock);
  bool silent = true;  // nothing written into Accum yet
  const int64_t before = Frames.load();
  const int64_t after = before + FramesWanted;
  const int32_t latency = Latency.load();
  for (const std::shared_ptr<TAudioStreamCore>& sp : Streams) {
    TAudioStreamCore& s = *sp;
    std::lock_guard streamLock(s.Lock);
    if (s.Run != TAudioRun::Playing) continue;
    const double prevHeard = s.HeardT(before, latency);
    const size_t n = s.FramesBeforeCut(std::min(size_t(FramesWanted), s.Count));
    const float volume = s.Volume.load(std::memory_order_relaxed);
    for (size_t done = 0; done < n;) {
      // The ring in at most two runs: up to its end, then from its start. The first stream heard
      // writes the block, the others add to it.
      const size_t at = (s.Head + done) % s.Cap;
      const size_t run = std::min(n - done, s.Cap - at);
      const float* src = &s.Ring[at * size_t(ch)];
      float* dst = &Accum[done * size_t(ch)];
      if (silent)
        MixKernels::ScaleRow(src, dst, run * size_t(ch), volume);
      else
        MixKernels::AccumulateRow(src, dst, run * size_t(ch), volume);
      done += run;
    }
    if (n > 0 && silent) {
      std::fill(Accum.begin() + std::ptrdiff_t(n * size_t(ch)), Accum.begin() + std::ptrdiff_t(samples), 0.0f);
      silent = false;
    }
    if (n > 0) {
      // The worker waits for room in the ring (a quarter of it) or for a free time run.
      const bool wasFull = s.Count > s.Cap - s.Cap / 4 || s.RunCount == s.Runs.size();
      const auto [lastT, beforeLast] = s.TakeRuns(n, s.MixedT);
      s.Step = std::max(0.0, lastT - beforeLast);
      s.MixedT = lastT;
      s.MixedAtMixer = before + int64_t(n);
      s.Head = (s.Head + n) % s.Cap;
      s.Count -= n;
      if (wasFull && s.Count <= s.Cap - s.Cap / 4) s.Wake.notify_all();
    }
    if (s.Eof && s.Count == 0 && s.EndAtMixer < 0) s.EndAtMixer = before + int64_t(n);
    const double nowHeard = s.HeardT(after, latency);
    for (const TAudioSyncEntry& sync : s.Syncs) {
      if (sync.Kind == TAudioSyncKind::End) continue;
      const double at = sync.Kind == TAudioSyncKind::Cut ? sync.At - kCutSlack : sync.At;
      if (prevHeard < at && at <= nowHeard) Engine->PostEvent(this, s.Handle, sync.Handle);
    }
    if (s.EndAtMixer >= 0 && after - latency >= s.EndAtMixer) {
      // The last frame has been heard.
      s.Run = TAudioRun::Ended;
      for (const TAudioSyncEntry& sync : s.Syncs)
        if (sync.Kind == TAudioSyncKind::End) Engine->PostEvent(this, s.Handle, sync.Handle);
    }
  }
  if (silent)
    std::fill_n(Out, samples, int16_t(0));
  else
    MixKernels::FloatToS16Row(Accum.data(), Out, samples);
  Frames.store(after);
}

bool TAudioMixer::Open(QString& Error) {
  Accum.assign(size_t(std::max(MixFormat.BufferSamples, 256)) * size_t(MixFormat.Channels), 0.0f);
  if (Device == 0) {
    if (!Time) Time = std::make_shared<TFFSteadyTimeSource>();
    PaceQuit = false;
    if (!Time->RealTime())
      PaceSubscription = Time->Subscribe([this] {
        { std::lock_guard lock(PaceLock); }
        PaceWake.notify_all();
      });
    Pacer = std::thread([this, start = Time->NowUs()] { PaceLoop(start); });
    return true;
  }
  if (!Output) return false;
  TFFAudioSpec obtained;
  if (!Output->Open(MixFormat, [this](uint8_t* Stream, int32_t Length) { Mix(Stream, Length); }, obtained, Error))
    return false;
  if (obtained.SampleRate != MixFormat.SampleRate || obtained.Channels != MixFormat.Channels) {
    Output->Close();
    Error = QStringLiteral("The sound device refused the mix format");
    return false;
  }
  Latency = Output->LatencyBytes() / (2 * MixFormat.Channels);
  Output->SetPaused(false);
  return true;
}

void TAudioMixer::Close() {
  if (Device == 0) {
    {
      std::lock_guard lock(PaceLock);
      PaceQuit = true;
    }
    PaceWake.notify_all();
    if (Time && PaceSubscription) Time->Unsubscribe(PaceSubscription);
    PaceSubscription = 0;
    if (Pacer.joinable()) Pacer.join();
    return;
  }
  if (Output) Output->Close();
}

void TAudioMixer::PaceLoop(int64_t Start) {
  std::vector<int16_t> scratch(size_t(MixFormat.BufferSamples) * size_t(MixFormat.Channels));
  for (;;) {
    {
      std::unique_lock lock(PaceLock);
      PaceWake.wait_for(lock, std::chrono::milliseconds(Time->RealTime() ? 5 : 50), [this] { return PaceQuit; });
      if (PaceQuit) return;
    }
    const int64_t due = (Time->NowUs() - Start) * MixFormat.SampleRate / 1000000;
    while (Frames.load() < due) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(due - Frames.load(), MixFormat.BufferSamples));
      Mix(reinterpret_cast<uint8_t*>(scratch.data()), n * 2 * MixFormat.Channels);
      std::lock_guard lock(PaceLock);
      if (PaceQuit) return;
    }
  }
}

// The worker of a stream: decodes, trims to the last seek, changes tempo and pitch, and fills the
// ring ahead of the mixer.
void AudioStreamWorker(TAudioEngine::TState* Engine, std::shared_ptr<TAudioStreamCore> S) {
  TFFDecoder& decoder = *S->Decoder;
  const int32_t ch = S->MixChannels;
  std::unique_ptr<soundtouch::SoundTouch> tempo;
  bool tempoOn = false;
  float tempoValue = 1, pitchValue = 0;
  double tempoBaseT = 0;
  double tempoOut = 0;
  std::vector<float> out;  // what the tempo change gave
  double plainBase = 0;    // frames without tempo: T = plainBase + (plainOut + j + 1)
  double plainOut = 0;
  uint64_t serial = 0;
  double targetT = 0;
  bool fresh = true;    // the next block's place comes from its time stamp
  bool ended = false;
  double inT = 0;       // T after the last decoded frame

  // Puts Frames frames of Data into the ring, frame j heard up to T = Base + (Index + j + 1) x Step;
  // False when a seek or the end of the stream came between.
  auto push = [&](const float* Data, size_t Frames, double Base, double Index, double Step) -> bool {
    size_t done = 0;
    std::unique_lock lock(S->Lock);
    while (done < Frames) {
      auto room = [&] { return S->Quit || S->Serial != serial || S->RunFits(Base, Index + double(done), Step); };
      if (!room()) {
        Engine->NotifyBuffered();
        S->Wake.wait(lock, room);
      }
      if (S->Quit || S->Serial != serial) return false;
      const size_t had = S->Count;
      const size_t k = std::min(Frames - done, S->Cap - S->Count);
      for (size_t i = 0; i < k;) {
        const size_t at = (S->Head + S->Count + i) % S->Cap;
        const size_t run = std::min(k - i, S->Cap - at);
        std::copy_n(Data + (done + i) * size_t(ch), run * size_t(ch), &S->Ring[at * size_t(ch)]);
        i += run;
      }
      S->AddRun(k, Base, Index + double(done), Step);
      S->Count += k;
      done += k;
      if (had < S->Cap / 4 && S->Count >= S->Cap / 4) {
        lock.unlock();
        Engine->NotifyBuffered();
        lock.lock();
      }
    }
    return true;
  };
  // Passes on what the tempo change has ready.
  auto pushTempo = [&]() {
    const uint ready = tempo->numSamples();
    if (out.size() < size_t(ready) * size_t(ch)) out.resize(size_t(ready) * size_t(ch));
    const uint got = ready ? tempo->receiveSamples(out.data(), ready) : 0;
    const double index = tempoOut;
    tempoOut += got;
    if (got > 0) push(out.data(), got, tempoBaseT, index, double(tempoValue));
  };

  for (;;) {
    {
      std::unique_lock lock(S->Lock);
      // The worker fills the ring to the brim; a block that finds it full waits in push until the
      // mixer has emptied a quarter of it, so that worker and mixer do not take turns block by block.
      auto work = [&] { return S->Quit || S->SeekPending || (!ended && S->Count < S->Cap); };
      if (!work()) {
        lock.unlock();
        Engine->NotifyBuffered();
        lock.lock();
        S->Wake.wait(lock, work);
      }
      if (S->Quit) return;
      if (S->SeekPending) {
        S->SeekPending = false;
        serial = S->Serial;
        targetT = S->SeekT;
        lock.unlock();
        const int64_t us = static_cast<int64_t>(std::floor(targetT * 1e6 / S->MixRate));
        decoder.Seek(std::max<int64_t>(us - 1, 0), {});
        fresh = true;
        ended = false;
        tempoOn = false;
        continue;
      }
      serial = S->Serial;
    }
    if (!decoder.DecodeAudio(S->StreamIndex)) {
      if (S->Interrupt) return;
      if (tempoOn) {
        tempo->flush();
        pushTempo();
      }
      std::lock_guard lock(S->Lock);
      if (S->Serial == serial && !S->SeekPending) {
        S->Eof = true;
        const int64_t decoded = static_cast<int64_t>(std::floor(inT * S->SrcRate / S->MixRate + 1e-6));
        if (decoded > 0 || !fresh)
          S->LengthFrames = S->StatedFrames > 0 ? std::min(decoded, S->StatedFrames) : decoded;
        ended = true;
      }
      Engine->NotifyBuffered();
      continue;
    }
    const TWaveInfo& w = decoder.WaveInfo();
    const auto* data = reinterpret_cast<const float*>(w.Buffer);
    const double blockT = fresh ? std::round(double(w.PTS) * S->MixRate / 1e6) : inT;
    inT = blockT + w.Samples;
    // Frames before the target of the last seek go.
    int32_t skip = 0;
    if (fresh || blockT < targetT) {
      skip = static_cast<int32_t>(std::clamp(std::ceil(targetT - blockT - 1e-6), 0.0, double(w.Samples)));
      if (skip >= w.Samples) continue;
    }
    fresh = false;
    const float t = S->Tempo.load(), p = S->Pitch.load();
    const double firstT = blockT + skip;
    if (t != 1.0f || p != 0.0f) {
      if (!tempo) {
        tempo = std::make_unique<soundtouch::SoundTouch>();
        tempo->setSampleRate(static_cast<uint>(S->MixRate));
        tempo->setChannels(static_cast<uint>(ch));
      }
      if (!tempoOn) {
        tempo->clear();
        tempoBaseT = firstT;
        tempoOut = 0;
      } else if (t != tempoValue) {
        // The frames from here on advance at the new rate.
        tempoBaseT += tempoOut * double(tempoValue);
        tempoOut = 0;
      }
      if (!tempoOn || t != tempoValue) AudioTempoSettings(*tempo, t);
      if (!tempoOn || p != pitchValue) tempo->setPitchSemiTones(p);
      tempoOn = true;
      tempoValue = t;
      pitchValue = p;
      tempo->putSamples(data + size_t(skip) * size_t(ch), static_cast<uint>(w.Samples - skip));
      pushTempo();
    } else {
      // Straight from the decoder's block into the ring.
      if (tempoOn || plainBase + plainOut != firstT) {
        plainBase = firstT;
        plainOut = 0;
      }
      tempoOn = false;
      const size_t n = size_t(w.Samples - skip);
      const double index = plainOut;
      plainOut += double(n);
      if (n > 0) push(data + size_t(skip) * size_t(ch), n, plainBase, index, 1.0);
    }
  }
}

// The engine's streams are looked up under its lock; the answer is a stream or the handle error.
bool ValidAttribute(TAudioAttribute A, float V) {
  if (!std::isfinite(V)) return false;
  switch (A) {
    case TAudioAttribute::Volume:
      return V >= 0 && V <= 100;
    case TAudioAttribute::Tempo:
      return V >= 0.25f && V <= 4.0f;
    case TAudioAttribute::Pitch:
      return V >= -24 && V <= 24;
  }
  return false;
}

}  // namespace

void TAudioEngine::TState::SyncLoop() {
  for (;;) {
    TAudioEvent event;
    {
      std::unique_lock lock(EventLock);
      EventWake.wait(lock, [this] { return EventQuit || EventCount > 0; });
      if (EventCount == 0) return;
      event = Events[EventHead];
      EventHead = (EventHead + 1) % Events.size();
      --EventCount;
    }
    struct TDone {
      TAudioEngine::TState* Engine;
      TAudioMixer* Mixer;
      ~TDone() { Engine->EventDone(Mixer); }
    } done{this, event.Mixer};
    TAudioSyncProc proc;
    void* user = nullptr;
    if (std::shared_ptr<TAudioStreamCore> s = Find(event.Stream)) {
      std::lock_guard lock(s->Lock);
      for (const TAudioSyncEntry& sync : s->Syncs)
        if (sync.Handle == event.Sync) {
          proc = sync.Proc;
          user = sync.User;
        }
    }
    if (proc) proc(event.Sync, event.Stream, user);
  }
}

void TAudioEngine::TState::PostEvent(TAudioMixer* Mixer, uint32_t Stream, uint32_t Sync) {
  {
    std::lock_guard lock(EventLock);
    if (EventCount == Events.size()) return;
    Events[(EventHead + EventCount) % Events.size()] = {Mixer, Stream, Sync};
    ++EventCount;
    ++EventsUnfinished;
    ++Mixer->PendingEvents;
  }
  EventWake.notify_one();
}

void TAudioEngine::TState::EventDone(TAudioMixer* Mixer) {
  std::vector<std::shared_ptr<TAudioMixer>> closing;
  {
    std::lock_guard lock(Lock);
    std::lock_guard eventLock(EventLock);
    if (--Mixer->PendingEvents == 0 && Mixer->Users == 0 && Mixer->CloseWhenIdle) RetireMixerLocked(Mixer, closing);
  }
  for (const auto& m : closing) m->Close();
  // The event's work, the device's close included, is over.
  std::lock_guard eventLock(EventLock);
  --EventsUnfinished;
}

void TAudioEngine::TState::RetireMixerLocked(TAudioMixer* Mixer, std::vector<std::shared_ptr<TAudioMixer>>& Closing) {
  Mixer->CloseWhenIdle = false;
  auto it = Mixers.find(Mixer->Device);
  if (it != Mixers.end() && it->second.get() == Mixer) {
    if (Mixer->Opened) Closing.push_back(it->second);
    Mixers.erase(it);
    return;
  }
  auto d = std::find_if(Draining.begin(), Draining.end(), [&](const auto& m) { return m.get() == Mixer; });
  if (d != Draining.end()) {
    if (Mixer->Opened) Closing.push_back(*d);
    Draining.erase(d);
  }
}

void TAudioEngine::TState::ReleaseMixerLocked(TContext& C, std::vector<std::shared_ptr<TAudioMixer>>& Closing) {
  if (!C.Mixer) return;
  if (--C.Mixer->Users == 0) {
    // The device runs on until every event it posted has fired; its streams are gone, so it posts
    // no more.
    bool pending = false;
    {
      std::lock_guard eventLock(EventLock);
      pending = C.Mixer->PendingEvents > 0;
    }
    if (pending && C.Mixer->Opened)
      C.Mixer->CloseWhenIdle = true;
    else
      RetireMixerLocked(C.Mixer.get(), Closing);
  }
  C.Mixer.reset();
  C.Ready = false;
}

void TAudioEngine::TState::StartSyncLocked() {
  if (SyncThread.joinable()) return;
  {
    std::lock_guard lock(EventLock);
    EventQuit = false;
  }
  SyncThread = std::thread([this] { SyncLoop(); });
  pthread_setname_np(SyncThread.native_handle(), "AudioSync");
}

void TAudioEngine::TState::StopSyncLocked() {
  // A context that ends inside a sync callback leaves the thread to the next end.
  if (!SyncThread.joinable() || SyncThread.get_id() == std::this_thread::get_id()) return;
  {
    std::lock_guard lock(EventLock);
    EventQuit = true;
  }
  EventWake.notify_all();
  // The loop runs the events already queued before it ends.
  SyncThread.join();
}

TAudioEngine::TAudioEngine() : FState(std::make_shared<TState>()) { FFInitialize(); }

TAudioEngine::~TAudioEngine() {
  std::vector<uint32_t> contexts;
  {
    std::lock_guard lock(FState->Lock);
    for (const auto& c : FState->Contexts) contexts.push_back(c.first);
  }
  for (uint32_t c : contexts) DestroyContext(c);
  {
    std::lock_guard threads(FState->ThreadLock);
    FState->StopSyncLocked();
  }
  std::vector<std::shared_ptr<TAudioMixer>> closing;
  {
    std::lock_guard lock(FState->Lock);
    for (const auto& [device, m] : FState->Mixers)
      if (m->Opened) closing.push_back(m);
    for (const auto& m : FState->Draining)
      if (m->Opened) closing.push_back(m);
    FState->Mixers.clear();
    FState->Draining.clear();
  }
  for (const auto& m : closing) m->Close();
}

TAudioEngine& AudioEngine() {
  static TAudioEngine engine;
  return engine;
}

TAudioError TAudioEngine::LastError() { return tAudioLastError; }

uint32_t TAudioEngine::CreateContext() {
  std::lock_guard threads(FState->ThreadLock);
  FState->StartSyncLocked();
  std::lock_guard lock(FState->Lock);
  const uint32_t id = FState->NewHandle();
  FState->Contexts[id] = TState::TContext{};
  return id;
}

void TAudioEngine::DestroyContext(uint32_t Context) {
  Free(Context);
  std::lock_guard threads(FState->ThreadLock);
  {
    std::lock_guard lock(FState->Lock);
    FState->Contexts.erase(Context);
    if (!FState->Contexts.empty()) return;
  }
  // No context is left, so no stream: nothing posts events any more.
  FState->StopSyncLocked();
}

bool TAudioEngine::Init(uint32_t Context, int32_t Device) {
  if (Device < -1) return AudioFail(TAudioError::Device);
  Free(Context);
  std::vector<std::shared_ptr<TAudioMixer>> closing;
  {
    std::lock_guard lock(FState->Lock);
    auto it = FState->Contexts.find(Context);
    if (it == FState->Contexts.end()) return AudioFail(TAudioError::Handle);
    std::shared_ptr<TAudioMixer>& mixer = FState->Mixers[Device];
    if (mixer && mixer->Users == 0 && mixer->Setup != FState->SetupSerial) {
      // A device that only runs on for its pending events keeps the set-up it was made with.
      FState->Draining.push_back(mixer);
      mixer.reset();
    }
    if (!mixer) {
      mixer = std::make_shared<TAudioMixer>();
      mixer->Engine = FState.get();
      mixer->Device = Device;
      mixer->MixFormat = FState->MixFormat;
      mixer->Time = FState->TimeSource;
      mixer->Setup = FState->SetupSerial;
      if (Device != 0) {
        if (FState->OutputFactory)
          mixer->Output = FState->OutputFactory(Device);
        else {
          QString error;
          if (FFInitSDLAudio(error)) mixer->Output = FFCreateSDLAudioOutput(Device < 0 ? -1 : Device - 1);
        }
      }
    }
    if (Device != 0 && !mixer->Output) {
      if (mixer->Users == 0) FState->Mixers.erase(Device);
      return AudioFail(TAudioError::Device);
    }
    ++mixer->Users;
    mixer->CloseWhenIdle = false;
    it->second.Device = Device;
    it->second.Mixer = mixer;
    it->second.Ready = true;
  }
  AudioOk();
  return true;
}

bool TAudioEngine::Free(uint32_t Context) {
  std::vector<std::shared_ptr<TAudioStreamCore>> streams;
  {
    std::lock_guard lock(FState->Lock);
    auto it = FState->Contexts.find(Context);
    if (it == FState->Contexts.end() || !it->second.Ready) return AudioFail(TAudioError::NotInitialised);
    // From here no stream joins the context (a sync callback may be opening one meanwhile).
    it->second.Ready = false;
    for (const auto& s : FState->Streams)
      if (s.second->Context == Context) streams.push_back(s.second);
  }
  for (const auto& s : streams) StreamFree(s->Handle);
  std::vector<std::shared_ptr<TAudioMixer>> closing;
  {
    std::lock_guard lock(FState->Lock);
    auto it = FState->Contexts.find(Context);
    if (it != FState->Contexts.end()) FState->ReleaseMixerLocked(it->second, closing);
  }
  for (const auto& m : closing) m->Close();
  AudioOk();
  return true;
}

uint32_t TAudioEngine::StreamCreateFile(uint32_t Context, const QString& FileName) {
  std::shared_ptr<TAudioMixer> mixer;
  TFFAudioSpec mixFormat;
  {
    std::lock_guard lock(FState->Lock);
    auto it = FState->Contexts.find(Context);
    if (it == FState->Contexts.end() || !it->second.Ready) return AudioFail(TAudioError::NotInitialised), 0;
    mixer = it->second.Mixer;
    mixFormat = mixer->MixFormat;
  }
  // Only regular files: a FIFO or a device would block the reader.
  struct stat st {};
  const QByteArray local = QFile::encodeName(FileName);
  if (FileName.isEmpty() || ::stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return AudioFail(TAudioError::File), 0;
  {
    QFile probe(FileName);
    if (!probe.open(QIODevice::ReadOnly)) return AudioFail(TAudioError::File), 0;
  }
  auto s = std::make_shared<TAudioStreamCore>();
  s->Decoder = std::make_unique<TFFDecoder>();
  s->Decoder->SetInterrupt([raw = s.get()] { return raw->Interrupt.load(); });
  if (!s->Decoder->LoadFile(FileName)) return AudioFail(TAudioError::Format), 0;
  AVFormatContext* format = s->Decoder->FileHandle();
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return AudioFail(TAudioError::Format), 0;
  const AVStream* as = format->streams[index];
  const int32_t rate = as->codecpar->sample_rate;
  const int32_t channels = as->codecpar->ch_layout.nb_channels;
  if (rate < 1 || rate > 768000 || channels < 1 || channels > 64) return AudioFail(TAudioError::Format), 0;
  s->Context = Context;
  s->Mixer = mixer;
  s->SrcRate = rate;
  s->SrcChannels = channels;
  s->MixRate = mixFormat.SampleRate;
  s->MixChannels = mixFormat.Channels;
  s->StreamIndex = index;
  int64_t length = 0;
  if (as->duration != AV_NOPTS_VALUE && as->duration > 0)
    length = av_rescale_q(as->duration, as->time_base, AVRational{1, rate});
  else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
    length = av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate});
  s->LengthFrames = length;
  if (format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) s->StatedFrames = length;
  s->Cap = size_t(std::max(mixFormat.SampleRate / 2, mixFormat.BufferSamples * 2));
  s->Ring.assign(s->Cap * size_t(mixFormat.Channels), 0.0f);
  s->Decoder->SetDesireAudioSampleFormat(AV_SAMPLE_FMT_FLT);
  s->Decoder->SetDesireAudioSampleRate(mixFormat.SampleRate);
  s->Decoder->SetDesireAudioChannels(mixFormat.Channels);
  {
    std::lock_guard lock(FState->Lock);
    auto it = FState->Contexts.find(Context);
    if (it == FState->Contexts.end() || !it->second.Ready || it->second.Mixer != mixer)
      return AudioFail(TAudioError::NotInitialised), 0;
    s->Handle = FState->NewHandle();
    FState->Streams[s->Handle] = s;
    std::lock_guard mixLock(mixer->Lock);
    mixer->Streams.push_back(s);
  }
  s->Worker = std::thread(AudioStreamWorker, FState.get(), s);
  AudioOk();
  return s->Handle;
}

bool TAudioEngine::StreamFree(uint32_t Stream) {
  std::shared_ptr<TAudioStreamCore> s;
  {
    std::lock_guard lock(FState->Lock);
    auto it = FState->Streams.find(Stream);
    if (it == FState->Streams.end()) return AudioFail(TAudioError::Handle);
    s = it->second;
    FState->Streams.erase(it);
    std::lock_guard mixLock(s->Mixer->Lock);
    auto& list = s->Mixer->Streams;
    list.erase(std::remove(list.begin(), list.end(), s), list.end());
  }
  {
    std::lock_guard lock(s->Lock);
    s->Quit = true;
    s->Syncs.clear();
  }
  s->Interrupt = true;
  s->Wake.notify_all();
  if (s->Worker.joinable()) {
    if (s->Worker.get_id() == std::this_thread::get_id())
      s->Worker.detach();
    else
      s->Worker.join();
  }
  AudioOk();
  return true;
}

bool TAudioEngine::Play(uint32_t Stream) {
  std::shared_ptr<TAudioStreamCore> s;
  {
    std::lock_guard lock(FState->Lock);
    auto it = FState->Streams.find(Stream);
    if (it == FState->Streams.end()) return AudioFail(TAudioError::Handle);
    s = it->second;
    if (!s->Mixer->Opened) {
      QString error;
      if (!s->Mixer->Open(error)) return AudioFail(TAudioError::Device);
      s->Mixer->Opened = true;
    }
  }
  std::lock_guard lock(s->Lock);
  if (s->Run == TAudioRun::Ended) s->SeekLocked(0);
  s->Run = TAudioRun::Playing;
  AudioOk();
  return true;
}

bool TAudioEngine::Pause(uint32_t Stream) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle);
  std::lock_guard lock(s->Lock);
  if (s->Run == TAudioRun::Playing) s->Run = TAudioRun::Paused;
  AudioOk();
  return true;
}

bool TAudioEngine::Stop(uint32_t Stream) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle);
  std::lock_guard lock(s->Lock);
  if (s->Run != TAudioRun::Ended) {
    const double heard = s->HeardT(s->Mixer->Frames.load(), s->Mixer->Latency.load());
    s->Run = TAudioRun::Stopped;
    s->SeekLocked(s->FramesToT(s->TToFrames(heard)));
  }
  AudioOk();
  return true;
}

int64_t TAudioEngine::GetPosition(uint32_t Stream) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle), -1;
  std::lock_guard lock(s->Lock);
  const int64_t frames = s->Run == TAudioRun::Ended
                             ? s->LengthFrames.load()
                             : s->TToFrames(s->HeardT(s->Mixer->Frames.load(), s->Mixer->Latency.load()));
  AudioOk();
  return frames * s->FrameBytes();
}

int64_t TAudioEngine::GetLength(uint32_t Stream) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle), -1;
  AudioOk();
  return s->LengthFrames.load() * s->FrameBytes();
}

bool TAudioEngine::SetPosition(uint32_t Stream, int64_t Bytes) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle);
  const int64_t frames = std::clamp<int64_t>(Bytes / s->FrameBytes(), 0, s->LengthFrames.load());
  std::lock_guard lock(s->Lock);
  const TAudioRun run = s->Run;
  s->SeekLocked(s->FramesToT(frames));
  if (run == TAudioRun::Ended) s->Run = TAudioRun::Stopped;
  AudioOk();
  return true;
}

double TAudioEngine::BytesToSeconds(uint32_t Stream, int64_t Bytes) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle), -1;
  AudioOk();
  return double(Bytes / s->FrameBytes()) / double(s->SrcRate);
}

int64_t TAudioEngine::SecondsToBytes(uint32_t Stream, double Seconds) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle), -1;
  if (!std::isfinite(Seconds) || Seconds < 0 || Seconds > 1e9) return AudioFail(TAudioError::Position), -1;
  AudioOk();
  // A tiny allowance keeps a value like 0.3 x 44100 (13229.999...) at its whole frame.
  return static_cast<int64_t>(std::floor(Seconds * s->SrcRate + 1e-7)) * s->FrameBytes();
}

bool TAudioEngine::SetAttribute(uint32_t Stream, TAudioAttribute Attribute, float Value) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle);
  if (!ValidAttribute(Attribute, Value)) return AudioFail(TAudioError::Parameter);
  if (Attribute == TAudioAttribute::Volume) {
    s->Volume = Value;  // the mixer applies it from the next block
  } else {
    std::atomic<float>& target = Attribute == TAudioAttribute::Tempo ? s->Tempo : s->Pitch;
    if (target.exchange(Value) != Value) {
      // What is buffered was made at the old setting: it is made again from the frame being heard.
      std::lock_guard lock(s->Lock);
      if (s->Run != TAudioRun::Ended) {
        const TAudioRun run = s->Run;
        s->SeekLocked(s->HeardT(s->Mixer->Frames.load(), s->Mixer->Latency.load()));
        s->Run = run;
      }
    }
  }
  AudioOk();
  return true;
}

bool TAudioEngine::GetAttribute(uint32_t Stream, TAudioAttribute Attribute, float& Value) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle);
  Value = Attribute == TAudioAttribute::Volume  ? s->Volume.load()
          : Attribute == TAudioAttribute::Tempo ? s->Tempo.load()
                                                : s->Pitch.load();
  AudioOk();
  return true;
}

uint32_t TAudioEngine::SetSync(uint32_t Stream, TAudioSyncKind Kind, int64_t Param, TAudioSyncProc Proc, void* User) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle), 0;
  if (!Proc) return AudioFail(TAudioError::Parameter), 0;
  TAudioSyncEntry sync;
  sync.Handle = FState->NewHandle();
  sync.Kind = Kind;
  if (Kind != TAudioSyncKind::End) {
    if (Param < 0) return AudioFail(TAudioError::Position), 0;
    sync.At = s->FramesToT(Param / s->FrameBytes());
  }
  sync.Proc = std::move(Proc);
  sync.User = User;
  std::lock_guard lock(s->Lock);
  s->Syncs.push_back(std::move(sync));
  AudioOk();
  return s->Syncs.back().Handle;
}

bool TAudioEngine::RemoveSync(uint32_t Stream, uint32_t Sync) {
  std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
  if (!s) return AudioFail(TAudioError::Handle);
  std::lock_guard lock(s->Lock);
  auto it = std::find_if(s->Syncs.begin(), s->Syncs.end(), [&](const TAudioSyncEntry& e) { return e.Handle == Sync; });
  if (it == s->Syncs.end()) return AudioFail(TAudioError::Handle);
  s->Syncs.erase(it);
  AudioOk();
  return true;
}

void TAudioEngine::SetMixFormat(int32_t SampleRate, int32_t Channels, int32_t BufferSamples) {
  std::lock_guard lock(FState->Lock);
  FState->MixFormat.SampleRate = std::clamp(SampleRate, 8000, 192000);
  FState->MixFormat.Channels = std::clamp(Channels, 1, 8);
  FState->MixFormat.BufferSamples = std::clamp(BufferSamples, 64, 16384);
  ++FState->SetupSerial;
}

void TAudioEngine::SetOutputFactory(std::function<std::unique_ptr<TFFAudioOutput>(int32_t Device)> Factory) {
  std::lock_guard lock(FState->Lock);
  FState->OutputFactory = std::move(Factory);
  ++FState->SetupSerial;
}

void TAudioEngine::SetTimeSource(std::shared_ptr<TFFTimeSource> Source) {
  std::lock_guard lock(FState->Lock);
  FState->TimeSource = std::move(Source);
  ++FState->SetupSerial;
}

bool TAudioEngine::SyncsPending() {
  std::lock_guard lock(FState->EventLock);
  return FState->EventsUnfinished > 0;
}

namespace {

// Waits until Check says ready (true) or gone (nullopt); a worker's note wakes it early.
bool WaitBufferedFor(TAudioEngine::TState& E, double Seconds, const std::function<std::optional<bool>()>& Check) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  ++E.BufferWaiters;
  struct TLeave {
    std::atomic<int32_t>& Waiters;
    ~TLeave() { --Waiters; }
  } leave{E.BufferWaiters};
  for (;;) {
    uint64_t generation = 0;
    {
      std::lock_guard lock(E.BufferLock);
      generation = E.BufferGeneration;
    }
    const std::optional<bool> ready = Check();
    if (!ready) return false;
    if (*ready) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::unique_lock lock(E.BufferLock);
    E.Buffered.wait_for(lock, std::chrono::milliseconds(5), [&] { return E.BufferGeneration != generation; });
  }
}

}  // namespace

bool TAudioEngine::WaitBuffered(double Seconds) {
  return WaitBufferedFor(*FState, Seconds, [this]() -> std::optional<bool> {
    std::lock_guard lock(FState->Lock);
    for (const auto& [handle, s] : FState->Streams) {
      std::lock_guard streamLock(s->Lock);
      if (s->Run != TAudioRun::Playing) continue;
      if (s->SeekPending || (!s->Eof && s->Count < size_t(s->Mixer->MixFormat.BufferSamples))) return false;
    }
    return true;
  });
}

bool TAudioEngine::WaitDecoded(uint32_t Stream, double Seconds) {
  return WaitBufferedFor(*FState, Seconds, [&]() -> std::optional<bool> {
    const std::shared_ptr<TAudioStreamCore> s = FState->Find(Stream);
    if (!s) return std::nullopt;
    std::lock_guard streamLock(s->Lock);
    return !s->SeekPending && (s->Eof || s->Count >= s->Cap);
  });
}
