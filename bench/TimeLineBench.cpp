// The timeline's hot model routines against plain references timed in the same run: envelope
// reads, folding samples into waveform peaks, and drawing a long waveform at three zooms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "TimeLineBench.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "platform/raster/Bitmap32.h"

namespace {

using TTlbClock = std::chrono::steady_clock;

// The best of a few runs of Op, in seconds.
template <class TOp>
double TlbBest(TOp Op) {
  // Taking the minimum drops runs slowed by other work on the machine. Op is executed three times,
  // so it has to reset whatever state it changes.
  double best = 1e9;
  for (int r = 0; r < 3; ++r) {
    const auto t0 = TTlbClock::now();
    Op();
    best = std::min(best, std::chrono::duration<double>(TTlbClock::now() - t0).count());
  }
  return best;
}

// Points stand at 0, 1000, up to 999000, added in rising order; volumes climb from 0 to 199 and
// start over, so point 200 has volume 0 again.
void TlbEnvelope(TVolumeMapControl& e) {
  for (int i = 0; i < 1000; ++i) e.AddPoint({int64_t(i) * 1000, int32_t(i % 200)}, false);
}

// The old hinted scan: the reference for rising queries.
int32_t TlbHintedVolume(const std::vector<TVolumePoint>& p, int32_t& hint, int64_t t) {
  // The previous answer is reused only if t has not fallen behind the point before it; otherwise
  // the scan restarts at 0. p must not be empty.
  int32_t j = hint > 0 && t >= p[size_t(hint - 1)].Time ? hint : 0;
  const int32_t n = int32_t(p.size());
  while (j < n && t > p[size_t(j)].Time) ++j;
  hint = j;
  // Beyond the last point its volume holds. On TlbEnvelope's points, t = 999500 gives 199.
  if (j >= n) return p.back().Volume;
  // At or before the first point its volume holds. Two points at one time give the earlier one's
  // volume, which also avoids a division by zero below.
  if (j == 0 || p[size_t(j)].Time == p[size_t(j - 1)].Time) return p[size_t(j == 0 ? 0 : j - 1)].Volume;
  const TVolumePoint& a = p[size_t(j - 1)];
  const TVolumePoint& b = p[size_t(j)];
  // Linear between the neighbours: t = 2500 lies between (2000, 2) and (3000, 3), giving 2.5,
  // which nearbyint rounds to the even 2 in the default mode.
  return int32_t(std::nearbyint(a.Volume + double(t - a.Time) / double(b.Time - a.Time) * (b.Volume - a.Volume)));
}

void BM_EnvelopeGetVolume(benchmark::State& State) {
  const bool rising = State.range(0) == 0;
  TVolumeMapControl e;
  TlbEnvelope(e);
  std::vector<TVolumePoint> pts;
  for (int i = 0; i < e.Count(); ++i) pts.push_back(e.GetPoint(i));
  std::vector<int64_t> q(1000000);
  std::mt19937 rng(3);
  // Random times often step backwards, which sends the hinted scan back to the first point, so the
  // ratios for the two arguments are not comparable with each other.
  for (size_t i = 0; i < q.size(); ++i) q[i] = rising ? int64_t(i) : int64_t(rng() % 1000000);
  double ours = 0;
  for (auto _ : State) {
    ours = TlbBest([&] {
      int64_t s = 0;
      for (int64_t t : q) s += e.GetVolume(t);
      benchmark::DoNotOptimize(s);
    });
  }
  const double ref = TlbBest([&] {
    int64_t s = 0;
    // Reset in each run, so that no run profits from where the last one ended.
    int32_t hint = -1;
    for (int64_t t : q) s += TlbHintedVolume(pts, hint, t);
    benchmark::DoNotOptimize(s);
  });
  State.counters["Mq/s"] = double(q.size()) / ours / 1e6;
  State.counters["ratio_vs_hinted_scan"] = ours / ref;
}
BENCHMARK(BM_EnvelopeGetVolume)->Arg(0)->Arg(1)->Iterations(1)->Name("Envelope/GetVolume");

void BM_WaveReadWaveData(benchmark::State& State) {
  // Ten minutes of 44.1 kHz stereo.
  std::vector<int16_t> samples(size_t(44100) * 600 * 2);
  std::mt19937 rng(5);
  for (auto& s : samples) s = int16_t(rng());
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
  // A whole number of 4-byte stereo frames. The 105,840,000 bytes make 1,614 full chunks and a
  // last one of 64,896.
  const int32_t chunk = 65536;
  TWavePaintData w;
  w.Channels = 2;
  w.EndTime = 600000;
  double ours = 0;
  for (auto _ : State) {
    ours = TlbBest([&] {
      w.Init();
      int32_t value = 0, count = 0;
      const size_t total = samples.size() * 2;
      for (size_t off = 0; off < total; off += chunk)
        w.ReadWaveData(bytes + off, int32_t(std::min<size_t>(chunk, total - off)), value, count);
      benchmark::DoNotOptimize(w.WaveData.data());
    });
  }
  const double ref = TlbBest([&] {
    int32_t m = 0;
    // Widened first because the absolute value of -32768 does not fit in 16 bits.
    for (int16_t s : samples) m = std::max(m, std::abs(int32_t(s)));
    benchmark::DoNotOptimize(m);
  });
  State.counters["Msamples/s"] = double(samples.size()) / ours / 1e6;
  State.counters["ratio_vs_max_abs"] = ours / ref;
}
BENCHMARK(BM_WaveReadWaveData)->Iterations(1)->Name("Wave/ReadWaveData");

void BM_WavePaint(benchmark::State& State) {
  // Three hours of peaks across 1,920 pixels: arg 0 the whole track, 1 zoom 1, 2 the largest.
  TWavePaintData w;
  w.FileName = "a.wav";
  w.EndTime = 3LL * 3600 * 1000;
  w.Init();
  std::mt19937 rng(9);
  // Must follow Init: the loop only overwrites bytes WaveData already holds.
  for (auto& b : w.WaveData) b = uint8_t(rng());
  w.WaveDataPos = int32_t(w.WaveData.size());
  const double pps[] = {1920.0 / (3 * 3600), 2.0, 200.0};
  const double pixsSec = pps[State.range(0)];
  // The time that fills 1,920 pixels: 960,000 ms at 2 pixels a second, 9,600 ms at 200. For the
  // whole track it comes to EndTime, and the minimum guards against rounding past it.
  const int64_t right = std::min<int64_t>(w.EndTime, int64_t(1920 / pixsSec * 1000));
  TBitmap32 buf;
  buf.SetSize(1920, 60);
  double ours = 0;
  for (auto _ : State) {
    ours = TlbBest([&] {
      w.PaintWaveData(buf, 0xFF00FF00, 0, right, 0, 0, 1920, 58, true, 0, w.EndTime, 100, 0, 0, nullptr, nullptr, 0,
                      pixsSec, 1.0);
    });
  }
  // Peaks from time 0 to right, plus one for a started peak, capped at those stored; the reference
  // scans just these.
  const size_t peaks = std::min(w.WaveData.size(), size_t(double(right) / 1000 * w.PixelsPerSecond) + 1);
  const double ref = TlbBest([&] { benchmark::DoNotOptimize(*std::max_element(w.WaveData.begin(), w.WaveData.begin() + peaks)); });
  State.counters["Mpeaks/s"] = double(peaks) / ours / 1e6;
  State.counters["ratio_vs_max_element"] = ours / ref;
}
BENCHMARK(BM_WavePaint)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Name("Wave/Paint");

void BM_TimeLineClipStarts(benchmark::State& State) {
  TTimeLineBenchProject p;
  // The list is rebuilt in every iteration, and back() requires the project to have clips. Here
  // the library's own time is the result, with no reference beside it.
  for (auto _ : State) benchmark::DoNotOptimize(GetPreviusDurations(p.Frames).back());
}
BENCHMARK(BM_TimeLineClipStarts)->Name("TimeLine/ClipStartsOnePass");

}  // namespace
