// The frame worker of the video pan-and-zoom editor: a request for the frame at a span end of a
// 1080p H.264 clip, timed from the request to the frame's delivery on the main thread, beside a bare
// TFFDecoder that opens the file, seeks one frame before the target and decodes up to it, in the
// same run ("ratio" = ours / bare). It runs whenever the user moves an end of the motion's span.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <random>

#include "BenchMedia.h"
#include "engine/panzoom/PanZoomFrameThread.h"
#include "platform/media/FFDecoder.h"

namespace {

QString PanZoomBenchClip() {
  return MakeBenchFile(QStringLiteral("panzoom-1080p.mp4"),
                       {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=6", "-c:v", "libx264", "-preset", "veryfast",
                        "-g", "50", "-pix_fmt", "yuv420p"});
}

// The bare way to the frame at T (µs): open, seek one frame before, decode up to T, convert.
bool BareFrame(const QString& File, int64_t T, QImage& Image) {
  TFFDecoder D;
  D.SetBitmapBitsPixel(32);
  if (!D.LoadFile(File)) return false;
  const int32_t Stream = D.FirstVideoStreamIndex();
  if (Stream < 0) return false;
  const TVideoStreamInfo Info = D.GetVideoStreamInfos(Stream);
  const double Step = Info.FrameRate.num > 0 ? 1000000.0 * Info.FrameRate.den / Info.FrameRate.num : 40000.0;
  if (!D.Seek(std::max<int64_t>(T - int64_t(Step), 0), {})) return false;
  while (D.Decode(Stream)) {
    const int64_t P = D.FrameInfo().PTS;
    if (P == AV_NOPTS_VALUE || double(T) - double(P) < Step) return D.CopyToBitmap(Image);
  }
  return false;
}

void BM_PanZoomFrameRequest(benchmark::State& State) {
  const QString Clip = PanZoomBenchClip();
  if (Clip.isEmpty()) {
    State.SkipWithError("the ffmpeg tool could not make the clip");
    return;
  }
  QObject Context;
  int64_t Delivered = -1;
  TPanZoomFrameSource Source;
  Source.FileName = Clip;
  TUpdatePreviewTherad Worker(&Context, Source, [&](bool, int64_t PTS, const TBitmap32&) { Delivered = PTS; });
  std::mt19937 Random(4242);
  std::uniform_int_distribution<int64_t> Pick(200000, 5600000);
  double Ours = 0, Bare = 0;
  int64_t Requests = 0;
  bool OursFirst = true;
  for (auto _ : State) {
    const int64_t T = Pick(Random) / 40000 * 40000 + 20000;
    auto RunOurs = [&] {
      Delivered = -1;
      const auto T0 = Clock::now();
      Worker.RequestStart(T);
      while (Delivered != T) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
      }
      return std::chrono::duration<double>(Clock::now() - T0).count();
    };
    auto RunBare = [&] {
      QImage Image;
      const auto T0 = Clock::now();
      benchmark::DoNotOptimize(BareFrame(Clip, T, Image));
      return std::chrono::duration<double>(Clock::now() - T0).count();
    };
    // Taking turns at going first evens out what the first of the two pays.
    double O, B;
    if (OursFirst) {
      O = RunOurs();
      B = RunBare();
    } else {
      B = RunBare();
      O = RunOurs();
    }
    OursFirst = !OursFirst;
    Ours += O;
    Bare += B;
    ++Requests;
    State.SetIterationTime(O);
  }
  Worker.Stop();
  State.counters["ms_per_request"] = Ours / std::max<int64_t>(Requests, 1) * 1000;
  State.counters["bare_ms"] = Bare / std::max<int64_t>(Requests, 1) * 1000;
  State.counters["ratio"] = Bare > 0 ? Ours / Bare : 0;
}

}  // namespace

BENCHMARK(BM_PanZoomFrameRequest)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
