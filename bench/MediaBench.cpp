// Decoding and seeking through TFFDecoder against bare libavcodec loops doing the same work in the
// same run: 1080p25 H.264 clips of 10 s with a GOP of 50, one of low detail (testsrc2) and one of
// high detail (testsrc2 with noise), made with the ffmpeg tool when the benchmark starts.
//
//   BM_Decode/<clip>/<threads>/<convert>  frames/s of Decode (and CopyToBitmap 32-bit when convert
//     is 1) against the bare loop (and sws_scale to BGRA); "ratio" = ours / bare.
//   BM_Seek/<clip>  CopyToBitmap(b, PTS) through TDecoderNew at 50 random targets and at every GOP's
//     last frame against a bare seek, decode and convert to the same frame: median and p95 in ms.
//   BM_DVDTitleDecode  a 2-minute PAL DVD title decoded frame by frame through the old back-end's
//     decoder (TDecoderOld) against TFFDecoder reading the same VOB as a file: "ratio" = the file's
//     time / the title's, goal 1 / 1.05 or more.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchMedia.h"
#include "engine/media/OldBackend.h"
#include "engine/media/OldBackendBinding.h"
#include "platform/media/DVDTitleReader.h"
#include "platform/media/FFDecoder.h"

namespace {

QString MakeClip(bool noisy) {
  const QString source = noisy ? QStringLiteral("testsrc2=s=1920x1080:r=25:d=10,noise=alls=12:allf=t")
                               : QStringLiteral("testsrc2=s=1920x1080:r=25:d=10");
  return MakeBenchFile(noisy ? QStringLiteral("high.mp4") : QStringLiteral("low.mp4"),
                       {"-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                        "-g", "50", "-keyint_min", "50", "-sc_threshold", "0"});
}

void BM_Decode(benchmark::State& state, bool noisy) {
  const QString clip = MakeClip(noisy);
  if (clip.isEmpty()) {
    state.SkipWithError("the ffmpeg tool could not make the clip");
    return;
  }
  const int threads = static_cast<int>(state.range(0));
  const bool convert = state.range(1) != 0;
  double ours = 0, bare = 0;
  int64_t frames = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    const auto runOurs = [&] {
      const auto t0 = Clock::now();
      TFFDecoder d;
      d.SetDecodeThreadCount(threads);
      d.LoadFile(clip);
      QImage image;
      while (d.Decode(-1)) {
        if (convert) d.CopyToBitmap(image);
        ++frames;
      }
      return Seconds(Clock::now() - t0);
    };
    // The bare loop, the same work.
    const auto runBare = [&] {
      const auto t0 = Clock::now();
      TBareDecoder b(clip, threads);
      while (b.Next())
        if (convert) b.Convert();
      return Seconds(Clock::now() - t0);
    };
    double o = 0, r = 0;
    TakeTurns(oursFirst, [&] { o = runOurs(); }, [&] { r = runBare(); });
    ours += o;
    bare += r;
    state.SetIterationTime(o);
  }
  const double perRun = static_cast<double>(frames) / state.iterations();
  state.counters["fps"] = perRun * state.iterations() / ours;
  state.counters["bare_fps"] = perRun * state.iterations() / bare;
  state.counters["ratio"] = bare / ours;
}

void BM_Seek(benchmark::State& state, bool noisy) {
  const QString clip = MakeClip(noisy);
  if (clip.isEmpty()) {
    state.SkipWithError("the ffmpeg tool could not make the clip");
    return;
  }
  const std::vector<int64_t> targets = SeekTargets(12345, 2000000);
  std::vector<double> ours, bare;
  for (auto _ : state) {
    TDecoderNew d;
    d.LoadFile(clip);
    TBareDecoder b(clip, 0);
    QImage image;
    state.SetIterationTime(TimeSeeks(targets, [&](int64_t t) { d.CopyToBitmap(image, t); }, b, ours, bare));
  }
  ReportSeekTimes(state, ours, bare);
}

void BM_DVDTitleDecode(benchmark::State& state) {
  const QString Folder = MakeBenchDVD(QStringLiteral("dvd120"), 120);
  if (Folder.isEmpty()) {
    state.SkipWithError("the ffmpeg or dvdauthor tool could not make the DVD");
    return;
  }
  InitializeFFMpegOld();
  TDVDParam P{};
  P.Title = 1;
  P.AudioID = 0x80;
  P.AudioChannels = 2;
  const QString Title = MakeDVDTitleName(Folder + QStringLiteral("VIDEO_TS"), P);
  const QString Vob = Folder + QStringLiteral("VIDEO_TS/VTS_01_1.VOB");
  double title = 0, file = 0;
  int64_t frames = 0;
  bool titleFirst = true;
  for (auto _ : state) {
    const auto runTitle = [&] {
      const auto t0 = Clock::now();
      TDecoderOld d;
      d.LoadFile(Title);
      while (d.Decode(-1)) ++frames;
      return Seconds(Clock::now() - t0);
    };
    const auto runFile = [&] {
      const auto t0 = Clock::now();
      TFFDecoder d;
      d.LoadFile(Vob);
      while (d.Decode(-1)) {
      }
      return Seconds(Clock::now() - t0);
    };
    double t = 0, f = 0;
    TakeTurns(titleFirst, [&] { t = runTitle(); }, [&] { f = runFile(); });
    title += t;
    file += f;
    state.SetIterationTime(t);
  }
  state.counters["title_fps"] = double(frames) / title;
  state.counters["ratio"] = file / title;
  state.counters["goal_ratio"] = 1 / 1.05;
}
BENCHMARK(BM_DVDTitleDecode)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// Thread counts: 1 and all cores (0 lets FFmpeg take every core).
void DecodeArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 0})
    for (int convert : {0, 1}) b->Args({threads, convert});
  b->ArgNames({"threads", "convert"})->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Decode, low, false)->Apply(DecodeArgs);
BENCHMARK_CAPTURE(BM_Decode, high, true)->Apply(DecodeArgs);
BENCHMARK_CAPTURE(BM_Seek, low, false)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Seek, high, true)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
