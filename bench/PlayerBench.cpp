// The media player on two cores (the process is pinned to the first two), with SDL's dummy sound
// driver, on a 10 s 1080p25 H.264 clip (GOP 25) with AAC sound made when the benchmark starts.
//
//   BM_PlayerPlayback/<hook>  plays the clip through to the end on the sound's clock with a trivial
//     video hook (0) or one that copies the frame once (1): late frames (shown more than half a
//     frame after due), dropped frames, CPU % of one core, mean and worst audio-video offset in ms.
//     Target: no late and no dropped frames.
//   BM_PlayerSeek  Seek with wait to 50 random targets and to the last frame of every GOP, timed
//     until the frame reaches the screen, against a bare seek and decode of the same target in the
//     same run: median and p95 in ms and their ratios. Target: p95 at most the bare p95 plus two
//     frame durations, and under 250 ms.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "BenchMedia.h"
#include "platform/media/FFPlayer.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A screen that only notes when a frame reached it.
class TTimingTarget : public TRenderTarget {
public:
  ~TTimingTarget() override { DetachReferences(); }
  void ShowFrame(const QImage&, double, TColor) override { ++Shown; }
  QSize TargetSize() const override { return QSize(1920, 1080); }
  void RequestResize(int32_t, int32_t) override {}
  std::atomic<int64_t> Shown{0};
};

void BM_PlayerPlayback(benchmark::State& state) {
  const TTwoCores cores;
  const QString clip = PlayerClip();
  if (clip.isEmpty()) {
    state.SkipWithError("the ffmpeg tool could not make the clip");
    return;
  }
  const bool copy = state.range(0) != 0;
  TFFPlayerStatistics total;
  double cpu = 0, wall = 0, offsetSum = 0;
  int64_t offsetCount = 0;
  for (auto _ : state) {
    TFFPlayer player;
    TTimingTarget target;
    player.SetSyncType(stAudio);
    player.Setframedrop(1);
    player.SetVideoHook(true);
    player.SetOnVideoHook([copy](TObject*, QImage& Image, int64_t, bool&) {
      if (copy) Image = Image.copy();
    });
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    if (!player.Open(clip, &target, false)) {
      state.SkipWithError(player.LastErrMsg().toUtf8().constData());
      return;
    }
    while (player.PlayState() != psEnd && Seconds(Clock::now() - t0) < 30) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double elapsed = Seconds(Clock::now() - t0);
    player.Stop(true);
    state.SetIterationTime(elapsed);
    wall += elapsed;
    cpu += CpuSeconds() - cpu0;
    const TFFPlayerStatistics s = player.Statistics();
    total.ShownFrames += s.ShownFrames;
    total.LateFrames += s.LateFrames;
    total.DroppedFrames += s.DroppedFrames;
    total.AVOffsetWorstUs = std::max(total.AVOffsetWorstUs, s.AVOffsetWorstUs);
    offsetSum += s.AVOffsetMeanUs * double(s.AVOffsetCount);
    offsetCount += s.AVOffsetCount;
  }
  state.counters["shown"] = double(total.ShownFrames);
  state.counters["late"] = double(total.LateFrames);
  state.counters["dropped"] = double(total.DroppedFrames);
  state.counters["cpu_pct"] = wall > 0 ? 100 * cpu / wall : 0;
  state.counters["av_mean_ms"] = offsetCount ? offsetSum / double(offsetCount) / 1000 : 0;
  state.counters["av_worst_ms"] = double(total.AVOffsetWorstUs) / 1000;
}

void BM_PlayerSeek(benchmark::State& state) {
  const TTwoCores cores;
  const QString clip = PlayerClip();
  if (clip.isEmpty()) {
    state.SkipWithError("the ffmpeg tool could not make the clip");
    return;
  }
  const std::vector<int64_t> targets = SeekTargets(4242, 1000000);
  std::vector<double> ours, bare;
  for (auto _ : state) {
    TFFPlayer player;
    TTimingTarget target;
    if (!player.Open(clip, &target, true)) {
      state.SkipWithError(player.LastErrMsg().toUtf8().constData());
      return;
    }
    TBareDecoder reference(clip, 0);
    const double total = TimeSeeks(
        targets,
        [&](int64_t t) {
          const int64_t shown = target.Shown;
          player.Seek(t, TSeekFlags{}, true);
          if (target.Shown == shown) state.SkipWithError("a seek ended without a frame on the screen");
        },
        reference, ours, bare);
    state.SetIterationTime(total);
  }
  ReportSeekTimes(state, ours, bare);
}

}  // namespace

BENCHMARK(BM_PlayerPlayback)->Arg(0)->Arg(1)->ArgName("copy")->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_PlayerSeek)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
