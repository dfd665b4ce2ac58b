// The audio engine on one core (the process is pinned to the first), mixing into a device the
// benchmark pulls from as fast as it can, on 60 s clips at 48 kHz stereo made when it starts.
//
//   BM_AudioEngineMix  eight streams (two each of WAV, FLAC, MP3 and AAC, one AAC at tempo 1.25)
//     mixed to their end: seconds of sound per second of wall time (xRealTime). Target >= 50.
//   BM_AudioEngineDecode/<format>  one stream (tempo 1) drained by pulls, against a bare libavcodec
//     and libswresample loop in the same run (demux, decode, convert to float stereo 48 kHz): the
//     ratio of our time to the bare one (ratio; cpuRatio the same in processor time). Target <= 1.2.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "BenchMedia.h"
#include "platform/media/AudioEngine.h"

namespace {

QString AudioBenchClip(int Format) {
  static const char* const names[] = {"a60.wav", "a60.flac", "a60.mp3", "a60.m4a"};
  static const char* const codecs[] = {"pcm_s16le", "flac", "libmp3lame", "aac"};
  return MakeBenchFile(QString::fromLatin1(names[Format]),
                       {"-f", "lavfi", "-i", "sine=f=440:r=48000:d=60", "-f", "lavfi", "-i",
                        "sine=f=660:r=48000:d=60", "-filter_complex", "[0][1]amerge=inputs=2", "-c:a",
                        QString::fromLatin1(codecs[Format])});
}

// A device the benchmark pulls from.
struct TBenchSink {
  std::mutex Lock;
  TFFAudioCallback Callback;
};

class TBenchOutput : public TFFAudioOutput {
public:
  explicit TBenchOutput(std::shared_ptr<TBenchSink> Sink) : FSink(std::move(Sink)) {}
  bool Open(const TFFAudioSpec& Wanted, TFFAudioCallback Callback, TFFAudioSpec& Obtained, QString&) override {
    std::lock_guard lock(FSink->Lock);
    FSink->Callback = std::move(Callback);
    Obtained = Wanted;
    return true;
  }
  void SetPaused(bool) override {}
  void Close() override {
    std::lock_guard lock(FSink->Lock);
    FSink->Callback = nullptr;
  }
  int32_t LatencyBytes() const override { return 0; }

private:
  std::shared_ptr<TBenchSink> FSink;
};

class TOneCore {
public:
  TOneCore() {
    FSaved = sched_getaffinity(0, sizeof FOld, &FOld) == 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  ~TOneCore() {
    if (FSaved) sched_setaffinity(0, sizeof FOld, &FOld);
  }

private:
  cpu_set_t FOld;
  bool FSaved = false;
};

double AudioBenchCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Plays Files (Tempo per file) through a pulled device to their ends; the seconds it took.
double MixToTheEnd(const QStringList& Files, const std::vector<float>& Tempo) {
  auto sink = std::make_shared<TBenchSink>();
  TAudioEngine& e = AudioEngine();
  e.SetMixFormat(48000, 2, 1024);
  e.SetOutputFactory([sink](int32_t) { return std::make_unique<TBenchOutput>(sink); });
  const uint32_t context = e.CreateContext();
  e.Init(context, -1);
  std::atomic<int> ended{0};
  std::vector<uint32_t> streams;
  for (int i = 0; i < Files.size(); ++i) {
    const uint32_t h = e.StreamCreateFile(context, Files[i]);
    e.SetAttribute(h, TAudioAttribute::Volume, 0.1f);
    e.SetAttribute(h, TAudioAttribute::Tempo, Tempo[size_t(i)]);
    e.SetSync(h, TAudioSyncKind::End, 0, [&](uint32_t, uint32_t, void*) { ++ended; }, nullptr);
    streams.push_back(h);
  }
  std::vector<int16_t> block(1024 * 2);
  const auto start = Clock::now();
  for (uint32_t h : streams) e.Play(h);
  while (ended.load() < int(streams.size())) {
    e.WaitBuffered(10);
    std::lock_guard lock(sink->Lock);
    if (sink->Callback) sink->Callback(reinterpret_cast<uint8_t*>(block.data()), int32_t(block.size() * 2));
  }
  const double seconds = Seconds(Clock::now() - start);
  e.DestroyContext(context);
  e.SetOutputFactory(nullptr);
  return seconds;
}

void BM_AudioEngineMix(benchmark::State& State) {
  QStringList files;
  for (int f = 0; f < 4; ++f) files << AudioBenchClip(f) << AudioBenchClip(f);
  std::vector<float> tempo(8, 1.0f);
  tempo[7] = 1.25f;
  TOneCore core;
  double sound = 0, wall = 0;
  for (auto _ : State) {
    wall += MixToTheEnd(files, tempo);
    sound += 60;
  }
  State.counters["xRealTime"] = wall > 0 ? sound / wall : 0;
}
BENCHMARK(BM_AudioEngineMix)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_AudioEngineDecode(benchmark::State& State) {
  const QString file = AudioBenchClip(int(State.range(0)));
  TOneCore core;
  double ours = 0, bare = 0, oursCpu = 0, bareCpu = 0;
  for (auto _ : State) {
    double cpu = AudioBenchCpu();
    ours += MixToTheEnd({file}, {1.0f});
    oursCpu += AudioBenchCpu() - cpu;
    cpu = AudioBenchCpu();
    bare += BareAudioDecode(file, AV_SAMPLE_FMT_FLT, 48000);
    bareCpu += AudioBenchCpu() - cpu;
  }
  State.counters["ratio"] = bare > 0 ? ours / bare : 0;
  // The same in processor time: on a loaded machine the hand-offs between threads wait for the core.
  State.counters["cpuRatio"] = bareCpu > 0 ? oursCpu / bareCpu : 0;
  State.counters["xRealTime"] = ours > 0 ? 60.0 * double(State.iterations()) / ours : 0;
  static const char* const labels[] = {"wav", "flac", "mp3", "aac"};
  State.SetLabel(labels[State.range(0)]);
}
BENCHMARK(BM_AudioEngineDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
