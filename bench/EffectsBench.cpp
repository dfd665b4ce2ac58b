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

#include "Units/effects/vx_EffectsManager.h"
#include "Units/effects/vx_EffectsRotate.h"
#include "Units/effects/vx_EffectsSimple.h"
#include "plx/PlxUtils.h"

namespace {

using TEffClock = std::chrono::steady_clock;
constexpr int kEffW = 1920, kEffH = 1080;

const TBitmap32& EffFrame() {
  static TBitmap32 frame;
  if (frame.Empty()) {
    frame.SetSize(kEffW, kEffH);
    TPlxRandom random;
    random.X ^= 77;
    const size_t n = static_cast<size_t>(kEffW) * kEffH;
    for (size_t i = 0; i < n; ++i) frame.Bits()[i] = random.Next() | 0xFF000000u;
  }
  return frame;
}

void EffRestore(TBitmap32& B) {
  const TBitmap32& f = EffFrame();
  if (B.Width() != f.Width() || B.Height() != f.Height()) B.SetSize(f.Width(), f.Height());
  std::memcpy(B.Bits(), f.Bits(), static_cast<size_t>(f.Width()) * f.Height() * sizeof(TColor32));
}

// Megapixels per second of a plain copy of the frame: the best of a few runs, measured once.
double EffCopyMPixPerSecond() {
  static double rate = 0;
  if (rate == 0) {
    TBitmap32 dst(kEffW, kEffH);
    double best = 1e9;
    for (int i = 0; i < 30; ++i) {
      const auto t0 = TEffClock::now();
      std::memcpy(dst.Bits(), EffFrame().Bits(), static_cast<size_t>(kEffW) * kEffH * sizeof(TColor32));
      benchmark::DoNotOptimize(dst.Bits());
      best = std::min(best, std::chrono::duration<double>(TEffClock::now() - t0).count());
    }
    rate = double(kEffW) * kEffH / best / 1e6;
  }
  return rate;
}

// Times Op on a fresh copy of the frame per iteration (the copy is not timed).
void EffRun(benchmark::State& State, const std::function<void(TBitmap32&)>& Op) {
  const double copyRate = EffCopyMPixPerSecond();
  TBitmap32 work;
  double seconds = 0;
  for (auto _ : State) {
    EffRestore(work);
    const auto t0 = TEffClock::now();
    Op(work);
    const double s = std::chrono::duration<double>(TEffClock::now() - t0).count();
    benchmark::DoNotOptimize(work.Bits());
    seconds += s;
    State.SetIterationTime(s);
  }
  const double rate = double(kEffW) * kEffH * double(State.iterations()) / seconds / 1e6;
  State.counters["MPix/s"] = rate;
  State.counters["xCopy"] = rate / copyRate;
}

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

struct TEffKindCase {
  const char* Name;
  std::function<std::unique_ptr<TImageEffect>()> Make;  // an image effect, or
  const char* SystemClass;                               // a system effect of the chain to enable
};

template <class T>
std::unique_ptr<TImageEffect> EffMake() {
  return std::make_unique<T>();
}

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

void BM_EffectKind(benchmark::State& State, size_t Index, int Master) {
  const TEffKindCase& kind = EffKinds()[Index];
  const int master = Master;
  TVideoEffectsManager chain;
  if (kind.Make) {
    auto e = kind.Make();
    e->Enabled = true;
    e->SetMasterAlpha(master);
    e->SetVideoEffectsManager(&chain);
    chain.AddImageEffect(std::move(e));
  } else if (QLatin1String(kind.SystemClass) == QLatin1String("AutoLevels")) {
    chain.AutoLevels()->Enabled = true;
  } else {
    for (int i = 0; i < chain.SysEffectsCount(); ++i)
      if (chain.GetSysEffect(i)->ClassName() == QLatin1String(kind.SystemClass)) chain.GetSysEffect(i)->Enabled = true;
  }
  chain.Prepare(TPoint(kEffW, kEffH));
  EffRun(State, [&](TBitmap32& B) { chain.OnOutputPaint(B, true); });
}

// Effect/<kind>/<MasterAlpha>: the per-pixel colour effects at 255 are the ones held to a quarter of
// the copy's rate.
const bool kEffKindsRegistered = [] {
  for (size_t i = 0; i < EffKinds().size(); ++i)
    for (int master : {255, 128}) {
      if (master != 255 && !EffKinds()[i].Make) continue;
      const std::string name = std::string("Effect/") + EffKinds()[i].Name + "/" + std::to_string(master);
      benchmark::RegisterBenchmark(name.c_str(), BM_EffectKind, i, master)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
  return true;
}();

void BM_ChainEmpty(benchmark::State& State) {
  TVideoEffectsManager chain;
  EffRun(State, [&](TBitmap32& B) { chain.OnOutputPaint(B, true); });
}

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
  const QString text = source.SaveToString();
  TVideoEffectsManager chain;
  for (auto _ : State) {
    chain.LoadFromString(text, true, false);
    benchmark::DoNotOptimize(chain.ImageEffectsCount());
  }
  State.counters["loads/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ChainEmpty)->Name("Chain/Empty")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainTypical)->Name("Chain/Typical")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectsTextLoad)->Name("EffectsText/Load")->Unit(benchmark::kMicrosecond);
