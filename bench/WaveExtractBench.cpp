// Waveform extraction.
//   BM_WaveExtractPeaks/0 (AAC ".m4a") and /1 (WAV): the peaks of a 10-minute 48 kHz stereo file by the
//     workers' extraction routine on this thread against the bare libavcodec + libswresample loop
//     (demux, decode, resample to 2 channels 44100 Hz s16) timed in the same run: xRealTime (seconds
//     of sound per second), ratio = ours / bare in wall time and cpuRatio in processor time.
//     Target <= 1.2.
//   BM_WaveExtractUiSlice: the longest slice of UI-thread work (searches and hand-overs of the real
//     workers, as one event-loop pass runs them) while the track and clip workers extract that file
//     for two items, in wall and in processor time of the UI thread. Target <= 2 ms.
#include <QCoreApplication>
#include <time.h>

#include "BenchMedia.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "platform/media/FFDecoder.h"

namespace {

// Processor time of the calling thread in ms.
double WaveBenchThreadCpuMs() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) * 1000.0 + double(T.tv_nsec) / 1e6;
}

QString WaveBenchFile(int Kind) {
  static const char* const names[] = {"w600.m4a", "w600.wav"};
  static const char* const codecs[] = {"aac", "pcm_s16le"};
  return MakeBenchFile(QString::fromLatin1(names[Kind]),
                       {"-f", "lavfi", "-i", "sine=f=440:r=48000:d=600", "-f", "lavfi", "-i",
                        "sine=f=660:r=48000:d=600", "-filter_complex", "[0][1]amerge=inputs=2", "-c:a",
                        QString::fromLatin1(codecs[Kind])});
}

void BM_WaveExtractPeaks(benchmark::State& State) {
  const QString File = WaveBenchFile(int(State.range(0)));
  if (File.isEmpty()) {
    State.SkipWithError("the ffmpeg tool could not make the file");
    return;
  }
  double Ours = 0, Bare = 0, OursCpu = 0, BareCpu = 0;
  int32_t Peaks = 0;
  for (auto _ : State) {
    TFFDecoder Decoder;
    TWavePaintData W;
    TWaveExtractRequest Request;
    Request.FileName = File;
    const auto Start = Clock::now();
    double Cpu = WaveBenchThreadCpuMs();
    ExtractWaveFile(Decoder, W, Request, {}, {});
    OursCpu += WaveBenchThreadCpuMs() - Cpu;
    Ours += Seconds(Clock::now() - Start);
    Peaks = W.WaveDataPos;
    Cpu = WaveBenchThreadCpuMs();
    Bare += BareAudioDecode(File, AV_SAMPLE_FMT_S16, 44100);
    BareCpu += WaveBenchThreadCpuMs() - Cpu;
  }
  State.counters["peaks"] = Peaks;
  State.counters["xRealTime"] = Ours > 0 ? 600.0 * double(State.iterations()) / Ours : 0;
  State.counters["ratio"] = Bare > 0 ? Ours / Bare : 0;
  // The same in processor time of this thread: on a loaded machine wall time waits for a core.
  State.counters["cpuRatio"] = BareCpu > 0 ? OursCpu / BareCpu : 0;
  State.SetLabel(State.range(0) == 0 ? "aac" : "wav");
}
BENCHMARK(BM_WaveExtractPeaks)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WaveExtractUiSlice(benchmark::State& State) {
  const QString File = WaveBenchFile(0);
  if (File.isEmpty()) {
    State.SkipWithError("the ffmpeg tool could not make the file");
    return;
  }
  double Longest = 0, LongestCpu = 0;
  std::vector<double> SlicesCpu;
  for (auto _ : State) {
    TTrackList Music, Records;
    auto Track = std::make_unique<TMusicTrack>(nullptr);
    Track->FileName = File;
    Track->CutEnd = Track->Duration = 600000;
    Track->LoadFull = true;
    TMusicTrack* T = Music.GetTrack(Music.AddTrack(std::move(Track), true));
    TFrameList Clips;
    auto Clip = std::make_unique<TFrame>(nullptr);
    Clip->SetDuration(600000);
    Clip->SetCutRight(600000);
    Clip->WavePaintData->FileName = File;
    TFrame* C = Clips.GetFrame(Clips.AddFrame(std::move(Clip)));
    TThreadExtractWaves Tracks(nullptr, &Music, &Records);
    TThreadExtractFrameWaves Frames(nullptr, &Clips);
    Tracks.Start();
    Frames.Start();
    while (!(T->WavePaintData->EndTimeIsEndDecode && C->WavePaintData->EndTimeIsEndDecode)) {
      const auto Start = Clock::now();
      const double Cpu = WaveBenchThreadCpuMs();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      SlicesCpu.push_back(WaveBenchThreadCpuMs() - Cpu);
      LongestCpu = std::max(LongestCpu, SlicesCpu.back());
      Longest = std::max(Longest, Seconds(Clock::now() - Start) * 1000.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Wall time includes the moments the UI thread waits for a core; processor time is the steps' cost.
  State.counters["longest_ui_ms"] = Longest;
  State.counters["longest_ui_cpu_ms"] = LongestCpu;
  // A virtual machine under load adds rare stalls to single slices: the 99.9th percentile shows the steps.
  State.counters["p999_ui_cpu_ms"] = Percentile(SlicesCpu, 0.999);
}
BENCHMARK(BM_WaveExtractUiSlice)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
