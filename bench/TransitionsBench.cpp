// The image transitions on two different full-HD frames. Fade (119), Dissolve (169) and a wipe (17,
// Build up from left) report frames per second over progress 1..99 and "xXfade", the ratio against
// libavfilter's xfade (fade, dissolve, wiperight; one thread) on the same frames as GBRAP, converted
// once and untimed, through a bare two-source graph timed in the same run. Every designed effect and
// the mask blend report megapixels per second and "xCopy", the ratio against a plain copy. A gradient
// effect through the program's installed slot routine reports "xDirect", its time against the mask
// blend called directly on the same frames in the same run (target: within 1.05).
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/media/FFmpegUtils.h"
#include "platform/raster/ImageTransitions.h"
#include "platform/raster/MaskBlend.h"
#include "engine/transitions/MaskTransitions.h"

namespace {

using TTrClock = std::chrono::steady_clock;
constexpr int kTrW = 1920, kTrH = 1080;

// Two pictures that differ everywhere: smooth gradients with a little per-pixel texture.
const TBitmap32& TrFrame(bool Second) {
  static TBitmap32 frames[2];
  TBitmap32& f = frames[Second ? 1 : 0];
  if (f.Empty()) {
    f.SetSize(kTrW, kTrH);
    for (int y = 0; y < kTrH; ++y)
      for (int x = 0; x < kTrW; ++x) {
        const uint32_t noise = (static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u) >> 27;
        f.SetPixel(x, y, Second ? Color32(static_cast<uint8_t>(255 - x / 8), static_cast<uint8_t>(y / 5 + noise), 180)
                                : Color32(static_cast<uint8_t>(x / 8 + noise), static_cast<uint8_t>(y / 5), 40));
      }
  }
  return f;
}

const QImage& TrMask() {
  static QImage mask;
  if (mask.isNull()) {
    mask = QImage(kTrW, kTrH, QImage::Format_Grayscale8);
    for (int y = 0; y < kTrH; ++y)
      for (int x = 0; x < kTrW; ++x) mask.scanLine(y)[x] = static_cast<uint8_t>((x / 8 + y / 5) & 0xFF);
  }
  return mask;
}

double TrCopyMPixPerSecond() {
  static double rate = 0;
  if (rate == 0) {
    TBitmap32 dst(kTrW, kTrH);
    double best = 1e9;
    for (int i = 0; i < 30; ++i) {
      const auto t0 = TTrClock::now();
      std::memcpy(dst.Bits(), TrFrame(false).Bits(), sizeof(TColor32) * kTrW * kTrH);
      benchmark::DoNotOptimize(dst.Bits());
      best = std::min(best, std::chrono::duration<double>(TTrClock::now() - t0).count());
    }
    rate = double(kTrW) * kTrH / best / 1e6;
  }
  return rate;
}

// A GBRAP frame of the picture, made once.
TFFFramePtr TrPlanar(const TBitmap32& B) {
  TFFFramePtr f = FFAllocFrame();
  f->format = AV_PIX_FMT_GBRAP;
  f->width = kTrW;
  f->height = kTrH;
  if (av_frame_get_buffer(f.get(), 0) < 0) return nullptr;
  for (int y = 0; y < kTrH; ++y) {
    const TColor32* s = B.ScanLine(y);
    uint8_t* g = f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0];
    uint8_t* b = f->data[1] + static_cast<ptrdiff_t>(y) * f->linesize[1];
    uint8_t* r = f->data[2] + static_cast<ptrdiff_t>(y) * f->linesize[2];
    uint8_t* a = f->data[3] + static_cast<ptrdiff_t>(y) * f->linesize[3];
    for (int x = 0; x < kTrW; ++x) {
      g[x] = static_cast<uint8_t>(s[x] >> 8);
      b[x] = static_cast<uint8_t>(s[x]);
      r[x] = static_cast<uint8_t>(s[x] >> 16);
      a[x] = static_cast<uint8_t>(s[x] >> 24);
    }
  }
  return f;
}

// Seconds xfade takes for the frames of progress 1..99 (a transition of 100 frames), the graph built
// untimed; 0 when the graph cannot be made. Outputs counts the frames it gave.
double XfadeSeconds(const char* Transition, int& Outputs) {
  static TFFFramePtr first = TrPlanar(TrFrame(false)), second = TrPlanar(TrFrame(true));
  Outputs = 0;
  if (!first || !second) return 0;
  TFFFilterGraphPtr graph(avfilter_graph_alloc());
  graph->nb_threads = 1;
  AVFilterContext *a = nullptr, *b = nullptr, *fade = nullptr, *sink = nullptr;
  const char* args = "video_size=1920x1080:pix_fmt=gbrap:time_base=1/25:pixel_aspect=1/1:frame_rate=25/1";
  const std::string fadeArgs = std::string("transition=") + Transition + ":duration=4:offset=0";
  if (avfilter_graph_create_filter(&a, avfilter_get_by_name("buffer"), "a", args, nullptr, graph.get()) < 0 ||
      avfilter_graph_create_filter(&b, avfilter_get_by_name("buffer"), "b", args, nullptr, graph.get()) < 0 ||
      avfilter_graph_create_filter(&fade, avfilter_get_by_name("xfade"), "x", fadeArgs.c_str(), nullptr, graph.get()) < 0 ||
      avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get()) < 0 ||
      avfilter_link(a, 0, fade, 0) < 0 || avfilter_link(b, 0, fade, 1) < 0 || avfilter_link(fade, 0, sink, 0) < 0 ||
      avfilter_graph_config(graph.get(), nullptr) < 0)
    return 0;
  TFFFramePtr out = FFAllocFrame();
  const auto drain = [&] {
    while (av_buffersink_get_frame(sink, out.get()) >= 0) {
      ++Outputs;
      av_frame_unref(out.get());
    }
  };
  const auto t0 = TTrClock::now();
  for (int p = 1; p <= 99; ++p) {
    first->pts = p;
    second->pts = p;
    if (av_buffersrc_add_frame_flags(a, first.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
        av_buffersrc_add_frame_flags(b, second.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
      return 0;
    drain();
  }
  av_buffersrc_close(a, 100, 0);
  av_buffersrc_close(b, 100, 0);
  drain();
  return std::chrono::duration<double>(TTrClock::now() - t0).count();
}

// Frames per second of xfade's transition: the best of three runs, measured once per run.
double XfadeFps(const char* Transition) {
  static std::map<std::string, double> rates;
  double& rate = rates[Transition];
  if (rate == 0) {
    double best = 1e9;
    int outputs = 0;
    for (int i = 0; i < 3; ++i) {
      const double s = XfadeSeconds(Transition, outputs);
      if (s > 0 && outputs > 0) best = std::min(best, s / outputs);
    }
    rate = best < 1e9 ? 1.0 / best : -1;
  }
  return rate;
}

void BM_TransitionAgainstXfade(benchmark::State& State, int32_t Number, const char* Xfade) {
  const TBitmap32 &a = TrFrame(false), &b = TrFrame(true);
  TBitmap32 dst(kTrW, kTrH);
  const double reference = XfadeFps(Xfade);
  double seconds = 0;
  for (auto _ : State) {
    const auto t0 = TTrClock::now();
    for (int p = 1; p <= 99; ++p) {
      DrawTransition(Number, a, b, p, dst, nullptr);
      benchmark::DoNotOptimize(dst.Bits());
    }
    const double s = std::chrono::duration<double>(TTrClock::now() - t0).count();
    seconds += s;
    State.SetIterationTime(s);
  }
  const double fps = seconds > 0 ? 99.0 * double(State.iterations()) / seconds : 0;
  State.counters["fps"] = fps;
  State.counters["xfadeFps"] = reference;
  State.counters["xXfade"] = reference > 0 ? fps / reference : 0;
}

// One effect at progress 37 and 63 on a restored display: megapixels per second and xCopy.
void BM_TransitionEffect(benchmark::State& State) {
  const int32_t number = static_cast<int32_t>(State.range(0));
  const TBitmap32& b = TrFrame(true);
  TBitmap32 display(kTrW, kTrH);
  const QImage& mask = TrMask();
  // One untimed drawing first: a reveal computes its per-pixel thresholds once per thread and size.
  std::memcpy(display.Bits(), TrFrame(false).Bits(), sizeof(TColor32) * kTrW * kTrH);
  PSEffects[number].Proc(display, b, kTrW, kTrH, 0, 0, PSEffectMaxProgress(number) / 2, &mask);
  int k = 0;
  double seconds = 0;
  for (auto _ : State) {
    std::memcpy(display.Bits(), TrFrame(false).Bits(), sizeof(TColor32) * kTrW * kTrH);
    const int32_t p = (k++ % 2 == 0 ? 37 : 63) * PSEffectMaxProgress(number) / 100;
    const auto t0 = TTrClock::now();
    PSEffects[number].Proc(display, b, kTrW, kTrH, 0, 0, p, &mask);
    benchmark::DoNotOptimize(display.Bits());
    const double s = std::chrono::duration<double>(TTrClock::now() - t0).count();
    seconds += s;
    State.SetIterationTime(s);
  }
  State.SetLabel(PSEffects[number].Name.toStdString());
  const double rate = seconds > 0 ? double(kTrW) * kTrH / 1e6 * double(State.iterations()) / seconds : 0;
  State.counters["MPix/s"] = rate;
  State.counters["xCopy"] = rate / TrCopyMPixPerSecond();
}

void TrEffectNumbers(benchmark::internal::Benchmark* B) {
  for (int32_t n = 1; n <= PSFirstMaskEffect; ++n)
    if (PSEffectExists(n)) B->Arg(n);
}

// A gradient effect (190) through the installed slot routine, its mask passed as the project preview
// and the render pass theirs, beside MaskBlend::MaskTransition called directly, alternating.
void BM_MaskTransitionSlot(benchmark::State& State) {
  MaskTransitions::InstallMaskTransitions();
  const TBitmap32& b = TrFrame(true);
  TBitmap32 display(kTrW, kTrH);
  const QImage& mask = TrMask();
  int k = 0;
  double slot = 0, direct = 0;
  for (auto _ : State) {
    const int32_t p = k++ % 2 == 0 ? 37 : 63;
    std::memcpy(display.Bits(), TrFrame(false).Bits(), sizeof(TColor32) * kTrW * kTrH);
    auto t0 = TTrClock::now();
    PSEffects[190].Proc(display, b, kTrW, kTrH, 0, 0, p, &mask);
    benchmark::DoNotOptimize(display.Bits());
    const double s = std::chrono::duration<double>(TTrClock::now() - t0).count();
    slot += s;
    std::memcpy(display.Bits(), TrFrame(false).Bits(), sizeof(TColor32) * kTrW * kTrH);
    t0 = TTrClock::now();
    MaskBlend::MaskTransition(display, b, kTrW, kTrH, p, &mask);
    benchmark::DoNotOptimize(display.Bits());
    direct += std::chrono::duration<double>(TTrClock::now() - t0).count();
    State.SetIterationTime(s);
  }
  MaskTransitions::UninstallMaskTransitions();
  State.counters["MPix/s"] = slot > 0 ? double(kTrW) * kTrH / 1e6 * double(State.iterations()) / slot : 0;
  State.counters["xDirect"] = direct > 0 ? slot / direct : 0;
}

}  // namespace

BENCHMARK(BM_MaskTransitionSlot)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionAgainstXfade, Fade, 119, "fade")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionAgainstXfade, Dissolve, 169, "dissolve")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionAgainstXfade, BuildUpFromLeft, 17, "wiperight")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransitionEffect)->Apply(TrEffectNumbers)->UseManualTime()->Unit(benchmark::kMillisecond);
