// The Gaussian blur against libavfilter's gblur (one thread, one IIR step) on the same full-HD
// picture as a planar GBR frame, the censorship areas in their three modes, and the colour
// correction, levels and curves. Every line reports megapixels per second; GaussianBlur lines add
// "xGblur", the ratio to gblur at the same sigma timed in the same run; the others add "xCopy", the
// ratio to a plain copy of the frame (the per-pixel colour lines are held to a quarter of it).
#include <benchmark/benchmark.h>

#include <QDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

#include "engine/effects/Censorship.h"
#include "engine/effects/GaussianBlur.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "platform/raster/ColorCorrection.h"
#include "platform/media/FFFilterChain.h"
#include "plx/PlxUtils.h"

namespace {

using TBlurClock = std::chrono::steady_clock;
constexpr int kBlurW = 1920, kBlurH = 1080;

const TBitmap32& BlurBenchFrame() {
  static TBitmap32 frame;
  if (frame.Empty()) {
    frame.SetSize(kBlurW, kBlurH);
    TPlxRandom random;
    random.X ^= 31;
    // Noise over soft ramps, so the blur has edges and flat parts to work on.
    for (int y = 0; y < kBlurH; ++y)
      for (int x = 0; x < kBlurW; ++x) {
        // One random number serves all three channels, with six separate bits, 0 to 63, for each.
        const uint32_t n = random.Next();
        // Each sum is cut to eight bits before it is shifted, so it wraps and cannot spill into
        // the next channel: at the right edge red reaches 274 + 63 = 337, stored as 81. With n = 0
        // the pixel at x = 700, y = 50 has red 100, green 10 and blue 750 & 0xFF = 238, which is
        // 0xFF640AEE.
        frame.SetPixel(x, y, 0xFF000000u | ((((x / 7) + (n & 0x3F)) & 0xFF) << 16) | ((((y / 5) + (n >> 8 & 0x3F)) & 0xFF) << 8) |
                                 ((x + y + (n >> 16 & 0x3F)) & 0xFF));
      }
  }
  return frame;
}

void BlurBenchRestore(TBitmap32& B) {
  const TBitmap32& f = BlurBenchFrame();
  // The test lets an empty bitmap through to SetSize on first use and keeps the buffer on later
  // calls.
  if (B.Width() != f.Width() || B.Height() != f.Height()) B.SetSize(f.Width(), f.Height());
  std::memcpy(B.Bits(), f.Bits(), static_cast<size_t>(kBlurW) * kBlurH * sizeof(TColor32));
}

// One frame is 2.0736 megapixels, so 10 iterations in 0.2 s give 103.68. Seconds is the total over
// all iterations and must not be zero.
double BlurBenchMPix(double Seconds, int64_t Iterations) { return double(kBlurW) * kBlurH * double(Iterations) / Seconds / 1e6; }

// Megapixels per second of gblur at Sigma on the frame as GBRP, one thread; 0 when the filter
// cannot be built.
double GblurMPixPerSecond(double Sigma) {
  TFFFilterChain chain;
  TFFVideoFilterInput input;
  input.Width = kBlurW;
  input.Height = kBlurH;
  input.PixFmt = AV_PIX_FMT_GBRP;
  QString error;
  if (!chain.ConfigureVideo(QStringLiteral("gblur=sigma=%1:steps=1:threads=1").arg(Sigma), input, error)) return 0;
  TFFFramePtr source = FFAllocFrame();
  source->width = kBlurW;
  source->height = kBlurH;
  source->format = AV_PIX_FMT_GBRP;
  // Width, height and format must be set before this call, which derives the planes from them. The
  // library may pad the rows, so the loop below steps by linesize and not by the width.
  if (av_frame_get_buffer(source.get(), 0) < 0) return 0;
  const TBitmap32& f = BlurBenchFrame();
  for (int y = 0; y < kBlurH; ++y)
    for (int x = 0; x < kBlurW; ++x) {
      const TColor32 c = f.Pixel(x, y);
      source->data[0][y * source->linesize[0] + x] = static_cast<uint8_t>(c >> 8);   // G
      source->data[1][y * source->linesize[1] + x] = static_cast<uint8_t>(c);        // B
      source->data[2][y * source->linesize[2] + x] = static_cast<uint8_t>(c >> 16);  // R
    }
  TFFFramePtr in = FFAllocFrame(), out = FFAllocFrame();
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    // Each run pushes a new reference to the same pixels. While source holds its own reference the
    // buffer counts as shared, so a filter that respects this writes its result elsewhere and all
    // five runs read the same picture.
    av_frame_ref(in.get(), source.get());
    // Gives the five frames rising timestamps, 0 to 4, as a filter chain expects of a stream.
    in->pts = i;
    const auto t0 = TBlurClock::now();
    chain.Push(in.get());
    // Both calls are inside the measured time, since the filtering may happen in either of them.
    // One result is expected for each frame pushed; a negative code ends the measurement with 0.
    const int got = chain.Pull(out.get());
    const double s = std::chrono::duration<double>(TBlurClock::now() - t0).count();
    if (got < 0) return 0;
    av_frame_unref(out.get());
    best = std::min(best, s);
  }
  return double(kBlurW) * kBlurH / best / 1e6;
}

// The argument is used both as our radius and as gblur's sigma, so the two filters are compared at
// the same number.
void BM_GaussianBlur(benchmark::State& State) {
  const double radius = static_cast<double>(State.range(0));
  const double reference = GblurMPixPerSecond(radius);
  TBitmap32 work;
  double seconds = 0, best = 1e9;
  for (auto _ : State) {
    BlurBenchRestore(work);
    const auto t0 = TBlurClock::now();
    GaussianBlurBitmap32(work, radius);
    const double s = std::chrono::duration<double>(TBlurClock::now() - t0).count();
    benchmark::DoNotOptimize(work.Bits());
    seconds += s;
    // Both the sum and the minimum are kept: MPix/s reports the mean and xGblur the best run.
    best = std::min(best, s);
    State.SetIterationTime(s);
  }
  State.counters["MPix/s"] = BlurBenchMPix(seconds, State.iterations());
  // gblur's rate is its best of five runs: the ratio sets the best run of ours beside it.
  State.counters["xGblur"] = reference > 0 ? BlurBenchMPix(best, 1) / reference : 0;
}

double CensorCopyMPixPerSecond() {
  static double rate = 0;
  if (rate == 0) {
    TBitmap32 dst(kBlurW, kBlurH);
    double best = 1e9;
    for (int i = 0; i < 30; ++i) {
      const auto t0 = TBlurClock::now();
      // The first run may include building the frame; the minimum of the thirty leaves it out.
      std::memcpy(dst.Bits(), BlurBenchFrame().Bits(), static_cast<size_t>(kBlurW) * kBlurH * sizeof(TColor32));
      benchmark::DoNotOptimize(dst.Bits());
      best = std::min(best, std::chrono::duration<double>(TBlurClock::now() - t0).count());
    }
    rate = double(kBlurW) * kBlurH / best / 1e6;
  }
  return rate;
}

// Times Op on a fresh copy of the frame per iteration; MPix/s and the ratio to a plain copy.
void CorrRun(benchmark::State& State, const std::function<void(TBitmap32&)>& Op) {
  // Taken before the loop so that the copies are not mixed with the iterations; the result is
  // cached for the lines that follow.
  const double copyRate = CensorCopyMPixPerSecond();
  TBitmap32 work;
  double seconds = 0;
  for (auto _ : State) {
    BlurBenchRestore(work);
    const auto t0 = TBlurClock::now();
    Op(work);
    const double s = std::chrono::duration<double>(TBlurClock::now() - t0).count();
    benchmark::DoNotOptimize(work.Bits());
    seconds += s;
    // Hands over the time of Op alone, without the restore, so the callers are registered with
    // UseManualTime().
    State.SetIterationTime(s);
  }
  const double rate = BlurBenchMPix(seconds, State.iterations());
  State.counters["MPix/s"] = rate;
  State.counters["xCopy"] = rate / copyRate;
}

// Without Blurred the picture itself is passed as its own blurred version. The callers that rely
// on this keep Clar at 0; BM_Clarity, which sets it, brings a real blurred copy.
void CorrSliders(TBitmap32& B, int Sat, int Vib, int Clar, int Temp, int Tint, int Expo, int Cont, int Gray, int Neg,
                 uint32_t* Blurred = nullptr) {
  ColorCorrection::colorCorrection(B.Width(), B.Height(), B.Bits(), Blurred ? Blurred : B.Bits(), Sat, Vib, Clar, Temp,
                                   Tint, Expo, Cont, 120, Gray, Neg);
}

void BM_Levels(benchmark::State& State) {
  TLevelsEffect e;
  e.Enabled = true;
  e.ActiveLevels().InputMaxValues[1] = 220;
  e.ActiveLevels().InputGammaValues[0] = 1.3;
  e.ActiveLevels().OutputMinValues[3] = 10;
  CorrRun(State, [&](TBitmap32& B) { e.OnPaint32(B); });
}

void BM_Curves(benchmark::State& State) {
  TCurvesEffect e;
  e.Enabled = true;
  // A square root curve on the first table only; the ends stay fixed and the middle rises. Entry
  // 64 becomes 255 * sqrt(64 / 255) = 127.75, cut to 127 by the cast.
  for (int i = 0; i < 256; ++i) e.FCurves.curve[0][i] = static_cast<uint8_t>(255 * std::sqrt(i / 255.0));
  CorrRun(State, [&](TBitmap32& B) { e.OnPaint32(B); });
}

void BM_Sliders(benchmark::State& State) {
  // Six sliders are away from zero; clarity stays at 0 and is timed on its own below.
  CorrRun(State, [](TBitmap32& B) { CorrSliders(B, 20, 15, 0, 10, -5, 12, 18, 0, 0); });
}
void BM_Grayscale(benchmark::State& State) {
  CorrRun(State, [](TBitmap32& B) { CorrSliders(B, 0, 0, 0, 0, 0, 0, 0, 1, 0); });
}
void BM_Negative(benchmark::State& State) {
  CorrRun(State, [](TBitmap32& B) { CorrSliders(B, 0, 0, 0, 0, 0, 0, 0, 0, 1); });
}
void BM_Clarity(benchmark::State& State) {
  TBitmap32 blurred;
  BlurBenchRestore(blurred);
  // The blur is made once, outside the timing. It stays a match for the picture because CorrRun
  // restores the same frame before each iteration.
  ColorCorrection::blur(blurred.Width(), blurred.Height(), blurred.Bits());
  CorrRun(State, [&](TBitmap32& B) { CorrSliders(B, 0, 0, 40, 0, 0, 0, 0, 0, 0, blurred.Bits()); });
}
void BM_AutoImprove(benchmark::State& State) {
  CorrRun(State, [](TBitmap32& B) { ColorCorrection::autoImprove(B.Width(), B.Height(), B.Bits(), 50, 50); });
}
void BM_Lut(benchmark::State& State) {
  ColorCorrection::TLut3D t;
  t.N = 33;
  // Blue is the outer loop and red the fastest, giving 33 * 33 * 33 = 35,937 nodes and 107,811
  // values. Each node stores g, b, r in place of its own r, g, b, so the table moves the channels
  // and is not an identity. Steps 0 to 32 are stretched to 16 bits: 16 gives 32767, 32 gives
  // 65535.
  for (int b = 0; b < 33; ++b)
    for (int g = 0; g < 33; ++g)
      for (int r = 0; r < 33; ++r)
        for (int v : {g, b, r}) t.Triples.push_back(static_cast<uint16_t>(v * 65535 / 32));
  const QString file = QDir::tempPath() + QStringLiteral("/bench-lut33.cube.bin");
  ColorCorrection::WriteLut3DFile(file, t);
  // Kept in a named variable because constData() points into it and the lambda uses that pointer
  // in every iteration. lut3d gets the path and not the table, so the file is written first.
  const QByteArray path = file.toUtf8();
  CorrRun(State, [&](TBitmap32& B) { ColorCorrection::lut3d(B.Width(), B.Height(), B.Bits(), path.constData(), 80); });
}
void BM_Alpha50(benchmark::State& State) {
  TVlmQtEffects e;
  e.Saturation = 20;
  e.SetAlpha(50);
  CorrRun(State, [&](TBitmap32& B) {
    // Setting the draw mode, preparing and painting are all repeated and timed in each iteration.
    B.SetDrawMode(dmBlend);
    e.Prepare(B);
    e.OnPaint(B);
  });
}

// Censor/<mode>/<areas>/<SrcSize set>: areas of a fifth of the frame's width and height in a grid.
void BM_Censor(benchmark::State& State) {
  // The three arguments follow the order of ArgsProduct at the registration: mode, number of
  // areas, and whether SrcSize is set.
  const auto mode = static_cast<TCensorMode>(State.range(0));
  const int areas = static_cast<int>(State.range(1));
  TCensors censors;
  if (State.range(2) != 0) censors.SrcSize = TPoint(640, 360);
  for (int i = 0; i < areas; ++i) {
    TCensorArea& a = *censors.GetCensorArea(censors.AddCensorship());
    // Four areas to a row, touching but not overlapping, as fractions of the frame. Area 5 is in
    // column 1 of row 1 and covers 0.25 to 0.45 both ways. Sixteen areas end at 0.85 and cover 16
    // * 0.04 = 64% of the frame; more than sixteen would run past its lower edge.
    const float l = static_cast<float>(i % 4) * 0.2f + 0.05f, t = static_cast<float>(i / 4) * 0.2f + 0.05f;
    a.GetCensorKeyPoint(0)->Rect = TFloatRect(l, t, l + 0.2f, t + 0.2f);
    a.SetMode(mode);
    a.Color = 0x336699;
  }
  const double copyRate = CensorCopyMPixPerSecond();
  TBitmap32 work;
  double seconds = 0;
  for (auto _ : State) {
    BlurBenchRestore(work);
    const auto t0 = TBlurClock::now();
    censors.DrawCensure(work, 0, 0, 0, false, false);
    const double s = std::chrono::duration<double>(TBlurClock::now() - t0).count();
    benchmark::DoNotOptimize(work.Bits());
    seconds += s;
    State.SetIterationTime(s);
  }
  // The rate counts the whole frame and not just the covered part, so lines with different numbers
  // of areas do not show the cost per censored pixel.
  const double rate = BlurBenchMPix(seconds, State.iterations());
  State.counters["MPix/s"] = rate;
  State.counters["xCopy"] = rate / copyRate;
}

}  // namespace

BENCHMARK(BM_GaussianBlur)->Name("GaussianBlur")->Arg(1)->Arg(6)->Arg(20)->Arg(60)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
// Three modes, three area counts and two SrcSize settings give 18 lines.
BENCHMARK(BM_Censor)
    ->Name("Censor")
    ->ArgsProduct({{tcmMosaic, tcmBlur, tcmColor}, {1, 4, 16}, {0, 1}})
    ->ArgNames({"mode", "areas", "src"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Levels)->Name("Correction/Levels")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curves)->Name("Correction/Curves")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sliders)->Name("Correction/SixSliders")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grayscale)->Name("Correction/Grayscale")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negative)->Name("Correction/Negative")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clarity)->Name("Correction/Clarity")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoImprove)->Name("Correction/AutoImprove")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lut)->Name("Correction/Lut33")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alpha50)->Name("Correction/Alpha50")->UseManualTime()->Unit(benchmark::kMillisecond);
