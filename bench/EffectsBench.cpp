// The effect chain on full-HD frames of random opaque content. Each effect runs through a chain that
// holds only it, at MasterAlpha 255 and 128; every line reports megapixels per second and "xCopy", the
// ratio against a plain copy of the same frame timed in the same run. The chain lines run a whole
// chain; EffectsText/Load reads a text of ten effects.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchMedia.h"
#include "engine/effects/EffectsLines.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsMask.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/effects/EffectsShake.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/effects/EffectsToning.h"
#include "engine/effects/EffectsVignette.h"
#include "platform/base/Folders.h"
#include "plx/PlxUtils.h"

namespace {

using TEffClock = std::chrono::steady_clock;
constexpr int kEffW = 1920, kEffH = 1080;

// The frame is built on the first call and then handed out by const reference. Empty() doubles as
// the not-built-yet flag, and every later caller reads the same pixels, so the copy rate and the
// effect rates of one run stay comparable.
const TBitmap32& EffFrame() {
  static TBitmap32 frame;
  if (frame.Empty()) {
    frame.SetSize(kEffW, kEffH);
    TPlxRandom random;
    random.X ^= 77;
    const size_t n = static_cast<size_t>(kEffW) * kEffH;
    // The OR forces the top byte, the alpha, to 255 and leaves the random colour bits alone:
    // 0x12345678 becomes 0xFF345678.
    for (size_t i = 0; i < n; ++i) frame.Bits()[i] = random.Next() | 0xFF000000u;
  }
  return frame;
}

// Sizes B on its first use and again if an operation left it at other dimensions. Both sides are
// compared because 1080 x 1920 holds as many pixels as 1920 x 1080. When the size already fits,
// the existing pixel buffer is reused.
void EffRestore(TBitmap32& B) {
  const TBitmap32& f = EffFrame();
  if (B.Width() != f.Width() || B.Height() != f.Height()) B.SetSize(f.Width(), f.Height());
  // One block copy of the whole frame, 2,073,600 pixels; it relies on the rows lying one after
  // another without padding.
  std::memcpy(B.Bits(), f.Bits(), static_cast<size_t>(f.Width()) * f.Height() * sizeof(TColor32));
}

// Megapixels per second of a plain copy of the frame: the best of a few runs, measured once.
double EffCopyMPixPerSecond() {
  // Zero means not measured yet, so the thirty copies run once per process however many lines ask
  // for the rate.
  static double rate = 0;
  if (rate == 0) {
    TBitmap32 dst(kEffW, kEffH);
    // Starts above any real time in seconds, so the first run replaces it.
    double best = 1e9;
    for (int i = 0; i < 30; ++i) {
      const auto t0 = TEffClock::now();
      // If nobody has asked for the frame before, the first timed run also pays for building it.
      // Taking the minimum of thirty runs drops that outlier, along with page faults on the new
      // destination.
      std::memcpy(dst.Bits(), EffFrame().Bits(), static_cast<size_t>(kEffW) * kEffH * sizeof(TColor32));
      // Nothing reads the destination afterwards; this keeps the compiler from dropping the copy.
      benchmark::DoNotOptimize(dst.Bits());
      best = std::min(best, std::chrono::duration<double>(TEffClock::now() - t0).count());
    }
    // A best copy of 2 ms gives 2.0736 megapixels / 0.002 s = 1036.8 MPix/s.
    rate = double(kEffW) * kEffH / best / 1e6;
  }
  return rate;
}

// Times Op on a fresh copy of the frame per iteration (the copy is not timed).
void EffRun(benchmark::State& State, const std::function<void(TBitmap32&)>& Op) {
  // Fetched before the loop, so a first measurement of the copy rate does not fall among the
  // iterations.
  const double copyRate = EffCopyMPixPerSecond();
  TBitmap32 work;
  double seconds = 0;
  for (auto _ : State) {
    // Op works in place, so without the restore the second iteration would process the first one's
    // output.
    EffRestore(work);
    const auto t0 = TEffClock::now();
    Op(work);
    const double s = std::chrono::duration<double>(TEffClock::now() - t0).count();
    benchmark::DoNotOptimize(work.Bits());
    seconds += s;
    // The library takes its time from this value only for benchmarks registered with
    // UseManualTime(), so a line that goes through EffRun needs that call; otherwise the restore
    // would be counted as well.
    State.SetIterationTime(s);
  }
  // The mean over all iterations, set against the best copy. Ten iterations in 0.08 s give 20.736
  // / 0.08 = 259.2 MPix/s, which beside a copy at 1036.8 is an xCopy of 0.25.
  const double rate = double(kEffW) * kEffH * double(State.iterations()) / seconds / 1e6;
  State.counters["MPix/s"] = rate;
  State.counters["xCopy"] = rate / copyRate;
}

// Writes the mask on the first call and returns the remembered path afterwards. The picture is a
// grey diagonal ramp that starts again every 256 pixels, at the frame's own size. A file left by
// an earlier run is overwritten.
QString EffMaskFile() {
  static QString file;
  if (file.isEmpty()) {
    file = QDir::tempPath() + QStringLiteral("/effects-bench-mask.png");
    QImage mask(kEffW, kEffH, QImage::Format_RGB32);
    for (int y = 0; y < kEffH; ++y)
      for (int x = 0; x < kEffW; ++x) mask.setPixel(x, y, qRgb((x + y) & 0xFF, (x + y) & 0xFF, (x + y) & 0xFF));
    mask.save(file);
  }
  return file;
}

// A case sets one of Make and SystemClass and leaves the other null. BM_EffectKind tests Make
// first and compares SystemClass only when Make is empty, so a case with neither would compare a
// null name.
struct TEffKindCase {
  const char* Name;
  std::function<std::unique_ptr<TImageEffect>()> Make;  // an image effect, or
  const char* SystemClass;                               // a system effect of the chain to enable
};

// Returns the base class pointer, so each instantiation has the same signature. That lets them
// share the table below and the braced list in BM_ChainTypical.
template <class T>
std::unique_ptr<TImageEffect> EffMake() {
  return std::make_unique<T>();
}

// Built on first use, which is during static initialization, when the registration below asks for
// it. Only the makers are stored then; effects are created, and the mask file written, when a
// benchmark runs. Benchmarks keep an index into this table, so it must not change after
// registration.
const std::vector<TEffKindCase>& EffKinds() {
  static const std::vector<TEffKindCase> kinds = {
      {"Grey", EffMake<TGrayScaleEffect>, nullptr},
      {"Sepia",
       [] {
         auto e = std::make_unique<TSepiaEffect>();
         e->SetMaskFile(EffMaskFile());
         return std::unique_ptr<TImageEffect>(std::move(e));
       },
       nullptr},
      {"Negative", EffMake<TNegativeEffect>, nullptr},
      {"Monochrome", EffMake<TMonochromeEffect>, nullptr},
      {"Lighten", EffMake<TLightnessEffect>, nullptr},
      {"Darken", EffMake<TDarknessEffect>, nullptr},
      {"ChannelRotation", EffMake<TRotateChannelEffect>, nullptr},
      {"BCSH",
       [] {
         auto e = std::make_unique<TBCSHEffect>();
         e->SetValues({10, 20, 15, 0});
         return std::unique_ptr<TImageEffect>(std::move(e));
       },
       nullptr},
      {"WhiteBalance", EffMake<TAutoWhiteBalanceEffect>, nullptr},
      {"FlipH", nullptr, "TFlipHEffect"},
      {"FlipV", nullptr, "TFlipVEffect"},
      {"HSL", EffMake<THSLCorrectEffect>, nullptr},
      {"Emboss", EffMake<TEmbossEffect>, nullptr},
      {"Jitter", EffMake<TJitterEffect>, nullptr},
      {"Noise", EffMake<TAdditiveNoiseEffect>, nullptr},
      {"Pixelate", EffMake<TPixelizedEffect>, nullptr},
      {"AutoLevels", nullptr, "AutoLevels"},
      {"Rotate90", nullptr, "TRotate90RightEffect"},
      {"Rotate180", nullptr, "TRotate180Effect"},
  };
  return kinds;
}

// Builds a chain with one enabled effect, either made here and handed over or a system effect
// switched on in place. Master reaches only the effects made here.
void BM_EffectKind(benchmark::State& State, size_t Index, int Master) {
  const TEffKindCase& kind = EffKinds()[Index];
  const int master = Master;
  TVideoEffectsManager chain;
  if (kind.Make) {
    auto e = kind.Make();
    e->Enabled = true;
    e->SetMasterAlpha(master);
    // All settings come before AddImageEffect, because e is empty once it has been moved into the
    // chain.
    e->SetVideoEffectsManager(&chain);
    chain.AddImageEffect(std::move(e));
  } else if (QLatin1String(kind.SystemClass) == QLatin1String("AutoLevels")) {
    chain.AutoLevels()->Enabled = true;
  } else {
    // The system effect is found by its class name. The text in the table has to match ClassName()
    // exactly: with no match nothing is enabled and the line would time a chain without its
    // effect.
    for (int i = 0; i < chain.SysEffectsCount(); ++i)
      if (chain.GetSysEffect(i)->ClassName() == QLatin1String(kind.SystemClass)) chain.GetSysEffect(i)->Enabled = true;
  }
  // Called outside the timed operation, so the lines measure painting and not this preparation.
  chain.Prepare(TPoint(kEffW, kEffH));
  EffRun(State, [&](TBitmap32& B) { chain.OnOutputPaint(B, true); });
}

// Effect/<kind>/<MasterAlpha>: the per-pixel colour effects at 255 are the ones held to a quarter of
// the copy's rate.
const bool kEffKindsRegistered = [] {
  // Runs before main as the initializer of a constant, so the lines exist when the library starts;
  // the bool itself only gives the lambda a reason to run.
  for (size_t i = 0; i < EffKinds().size(); ++i)
    for (int master : {255, 128}) {
      // Effects of the chain itself ignore Master here, so they get the 255 line alone: there is
      // an Effect/FlipH/255 but no Effect/FlipH/128. Fourteen made kinds and five system ones give
      // 33 lines.
      if (master != 255 && !EffKinds()[i].Make) continue;
      const std::string name = std::string("Effect/") + EffKinds()[i].Name + "/" + std::to_string(master);
      benchmark::RegisterBenchmark(name.c_str(), BM_EffectKind, i, master)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
  return true;
}();

// Nothing is added or enabled, so this is the cost of the paint call itself, the baseline for the
// other chain line.
void BM_ChainEmpty(benchmark::State& State) {
  TVideoEffectsManager chain;
  EffRun(State, [&](TBitmap32& B) { chain.OnOutputPaint(B, true); });
}

// Combines system effects, four image effects at about half strength, a chain alpha, a flip and a
// quarter turn in one paint. A turn can change the bitmap's dimensions, which is why EffRestore
// checks them before each iteration.
void BM_ChainTypical(benchmark::State& State) {
  TVideoEffectsManager chain;
  chain.AutoLevels()->Enabled = true;
  chain.SysBCSHEffect()->SetValues({10, 10, 10, 0});
  for (auto make : {EffMake<TGrayScaleEffect>, EffMake<THSLCorrectEffect>, EffMake<TAdditiveNoiseEffect>,
                    EffMake<TPixelizedEffect>}) {
    auto e = make();
    e->Enabled = true;
    e->SetMasterAlpha(128);
    chain.AddImageEffect(std::move(e));
  }
  chain.SetAlpha(70);
  chain.FlipHEffect()->Enabled = true;
  chain.SetAngleRotate(90);
  EffRun(State, [&](TBitmap32& B) { chain.OnOutputPaint(B, true); });
}

void BM_EffectsTextLoad(benchmark::State& State) {
  // The library may call a benchmark function several times while it settles the iteration count;
  // the flag keeps InitEffects to one call from here, ahead of the first CreateEffByType.
  static bool registered = false;
  if (!registered) {
    InitEffects();
    registered = true;
  }
  TVideoEffectsManager source;
  for (TEffTypes k : {eftGrayScaleEffect, eftSepiaEffect, eftNegativeEffect, eftMonochromeEffect, eftEmbossEffect,
                      eftPixelizedEffect, eftLightnessEffect, eftDarknessEffect, eftHSLCorrectEffect, eftBCSHEffect}) {
    auto e = source.CreateEffByType(k);
    e->Enabled = true;
    source.AddImageEffect(std::move(e));
  }
  // The text is produced once, outside the loop, by the same class that reads it, so the loop
  // times loading alone.
  const QString text = source.SaveToString();
  TVideoEffectsManager chain;
  for (auto _ : State) {
    chain.LoadFromString(text, true, false);
    benchmark::DoNotOptimize(chain.ImageEffectsCount());
  }
  // kIsRate divides the count by the measured time: 1000 loads in 0.5 s are reported as 2000
  // loads/s.
  State.counters["loads/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ChainEmpty)->Name("Chain/Empty")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainTypical)->Name("Chain/Typical")->UseManualTime()->Unit(benchmark::kMillisecond);
// No manual time here: the loop has no untimed part to leave out, unlike the chain lines that
// restore a frame.
BENCHMARK(BM_EffectsTextLoad)->Name("EffectsText/Load")->Unit(benchmark::kMicrosecond);

// --- Texture, grain, motion, line and overlay effects ---------------------------------------------------
// Effect/<kind>/<MasterAlpha> through a chain holding only it; the toning, mask, light and static
// vignette lines at 255 are the ones held to a quarter of the copy's rate. The textures are the
// program's own (written by the build beside the benchmark program).
namespace {

// The 40000 used below is one frame at 25 frames per second in microseconds: 1,000,000 / 25. Zero
// marks an effect timed without a frame duration.
struct TTexBenchCase {
  const char* Name;
  std::function<std::unique_ptr<TImageEffect>()> Make;
  int64_t FrameDuration;  // > 0: timed, the time advancing one frame per run
};

std::unique_ptr<TImageEffect> TexToning(TToningType Type, int32_t Mode) {
  auto e = std::make_unique<TToningEffect>();
  e->SetEffType(Type);
  e->SetRenderOperaton(Mode);
  return e;
}

std::unique_ptr<TImageEffect> TexMask(int32_t Rule) {
  auto e = std::make_unique<TNewCoolMaskEffect>();
  e->SetInsideMaskEffectIndex(Rule);
  return e;
}

std::unique_ptr<TImageEffect> TexVignette(bool Dynamic) {
  auto e = std::make_unique<TVignetteEffect>();
  // The directory and the relative path are joined as they are, so GetProgramDir() has to end in a
  // separator.
  e->SetMaskFile(GetProgramDir() + QStringLiteral("Resources/Vignette/1.jpg"));
  e->SetDinamicScale(Dynamic);
  return e;
}

std::unique_ptr<TImageEffect> TexLines(int32_t Count) {
  auto e = std::make_unique<THorizLineEffect>();
  e->SetCountLines(Count);
  return e;
}

// These names share the "Effect/" prefix with those of EffKinds, so a new one must differ from
// both tables or two lines would carry the same name.
const std::vector<TTexBenchCase>& TexBenchCases() {
  static const std::vector<TTexBenchCase> cases = {
      {"ToningSolid0", [] { return TexToning(tt_solid, 0); }, 0},
      {"ToningSolid1", [] { return TexToning(tt_solid, 1); }, 0},
      {"ToningSolid11", [] { return TexToning(tt_solid, 11); }, 0},
      {"ToningGradient0", [] { return TexToning(tt_gradient, 0); }, 0},
      {"ToningGradient1", [] { return TexToning(tt_gradient, 1); }, 0},
      {"ToningGradient11", [] { return TexToning(tt_gradient, 11); }, 0},
      {"Mask0", [] { return TexMask(0); }, 0},
      {"Mask1", [] { return TexMask(1); }, 0},
      {"Mask2", [] { return TexMask(2); }, 0},
      {"Light", [] { return std::unique_ptr<TImageEffect>(std::make_unique<TNewCoolLightEffect>()); }, 0},
      {"Vignette", [] { return TexVignette(false); }, 0},
      {"VignetteDynamic", [] { return TexVignette(true); }, 40000},
      {"Grain", [] { return std::unique_ptr<TImageEffect>(std::make_unique<TPhotoNoise_Effect>()); }, 0},
      {"Shake", [] { return std::unique_ptr<TImageEffect>(std::make_unique<TShakeEffect>()); }, 40000},
      {"Villus", [] { return std::unique_ptr<TImageEffect>(std::make_unique<TVillusEffect>()); }, 40000},
      {"HorizLines1", [] { return TexLines(1); }, 40000},
      {"HorizLines4", [] { return TexLines(4); }, 40000},
      {"VertLines", [] { return std::unique_ptr<TImageEffect>(std::make_unique<TVertLineEffect>()); }, 40000},
  };
  return cases;
}

void BM_TexEffect(benchmark::State& State, size_t Index, int Master) {
  const TTexBenchCase& c = TexBenchCases()[Index];
  TVideoEffectsManager chain;
  chain.SetFPS(25);
  // The timing is set on the chain before the effect is attached and prepared, so it is in place
  // for the first paint.
  chain.SetFrameDuration(c.FrameDuration);
  auto e = c.Make();
  e->Enabled = true;
  e->SetMasterAlpha(Master);
  e->SetVideoEffectsManager(&chain);
  chain.AddImageEffect(std::move(e));
  chain.Prepare(TPoint(kEffW, kEffH));
  // One paint first: textures are laid out once per frame size, not per frame.
  TBitmap32 warm;
  EffRestore(warm);
  chain.OnOutputPaint(warm, true);
  int64_t pts = 0;
  EffRun(State, [&](TBitmap32& B) {
    // The time is set before each paint and pts is captured by reference, so it runs on across
    // iterations: the first paints at 0, the 26th at 25 * 40000 = 1,000,000, one second in. It
    // also advances for the cases whose FrameDuration is 0.
    chain.SetCurrentPTS(pts);
    pts += 40000;
    chain.OnOutputPaint(B, true);
  });
}

const bool kTexEffectsRegistered = [] {
  // Every case here has a maker, so both alphas are registered without a skip: 18 cases give 36
  // lines.
  for (size_t i = 0; i < TexBenchCases().size(); ++i)
    for (int master : {255, 128}) {
      const std::string name = std::string("Effect/") + TexBenchCases()[i].Name + "/" + std::to_string(master);
      benchmark::RegisterBenchmark(name.c_str(), BM_TexEffect, i, master)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
  return true;
}();

// The toning picture's rebuild at a size change, in milliseconds.
void BM_ToningRebuild(benchmark::State& State) {
  TToningEffect toning;
  TBitmap32 small(1280, 720), big(kEffW, kEffH);
  for (auto _ : State) {
    // The untimed paint at 1280 x 720 leaves the effect with a picture of another size, so the
    // next paint has to rebuild it. Without this, iterations after the first would find a picture
    // that already fits. The measured time includes painting the large frame as well as the
    // rebuild.
    toning.OnPaint32(small);
    const auto t0 = TEffClock::now();
    toning.OnPaint32(big);
    State.SetIterationTime(std::chrono::duration<double>(TEffClock::now() - t0).count());
  }
}
BENCHMARK(BM_ToningRebuild)->Name("Effect/ToningRebuild")->UseManualTime()->Unit(benchmark::kMillisecond);

// VideoOverlay/<mode>: one overlay frame decoded and composed per 1080p frame, against a bare
// libavcodec decode with conversion to BGRA of the same file in the same run ("xBare": our frames per
// second over the bare loop's).
QString TexOverlayClip() {
  // Four seconds at 25 frames per second make 100 frames with a key frame at least every 25. The
  // format is named because ffmpeg cannot tell it from this file extension.
  return MakeBenchFile(QStringLiteral("overlay1080.tsrclip"),
                       {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=4", "-c:v", "libx264", "-preset", "ultrafast",
                        "-g", "25", "-f", "mp4"});
}

// Reads at most 60 of the clip's 100 frames and divides by the number really converted, so an
// earlier end still gives a true rate. The decoder is opened before the clock starts.
double TexBareFramesPerSecond(const QString& Clip) {
  TBareDecoder bare(Clip, 0);
  int frames = 0;
  const auto t0 = TEffClock::now();
  while (frames < 60 && bare.Next()) {
    bare.Convert();
    ++frames;
  }
  return frames / std::chrono::duration<double>(TEffClock::now() - t0).count();
}

void BM_OverlayMode(benchmark::State& State, bool Decoder) {
  const QString clip = TexOverlayClip();
  if (clip.isEmpty()) {
    State.SkipWithError("no ffmpeg tool");
    return;
  }
  // The overlay is painted directly and not added to the chain, which serves it only as the source
  // of frame rate, frame duration and current time. It is declared first and therefore outlives
  // the overlay that points to it.
  TVideoEffectsManager chain;
  chain.SetFPS(25);
  chain.SetFrameDuration(40000);
  // The constructor takes the opposite of Decoder, and SetUseDecoder below takes Decoder itself;
  // the two have to be changed together.
  TVideoOverlayEffect overlay(!Decoder);
  overlay.SetVideoEffectsManager(&chain);
  overlay.Enabled = true;
  overlay.SetVideoFile(clip);
  overlay.FrameSize = TPoint(kEffW, kEffH);
  overlay.SetUseDecoder(Decoder);
  TBitmap32 frame;
  EffRestore(frame);
  // One untimed paint, so that work done only on the first one stays out of the mean.
  overlay.OnPaint32(frame);
  int64_t pts = 0;
  double seconds = 0;
  int64_t frames = 0;
  for (auto _ : State) {
    EffRestore(frame);
    chain.SetCurrentPTS(pts);
    pts += 40000;
    const auto t0 = TEffClock::now();
    overlay.OnPaint32(frame);
    const double s = std::chrono::duration<double>(TEffClock::now() - t0).count();
    seconds += s;
    ++frames;
    State.SetIterationTime(s);
  }
  const double ours = frames / seconds;
  State.counters["frames/s"] = ours;
  // The bare loop runs after the overlay's iterations and does not overlap them. 100 paints in 0.5
  // s are 200 frames/s; beside a bare 250 that is an xBare of 0.8.
  State.counters["xBare"] = ours / TexBareFramesPerSecond(clip);
}
BENCHMARK_CAPTURE(BM_OverlayMode, player, false)->Name("VideoOverlay/player")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OverlayMode, decoder, true)->Name("VideoOverlay/decoder")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
