// The image player's frames at 1080 lines, each step timed: a 1920 x 1080 photo with colour
// correction and one censorship area (FastResetBitmap, the frame thread's hand-over into the display
// bitmap, the display copy), and a 1920 x 1080 title whose text layer fades in, so that its page is
// repainted every frame (layer update and document paint, then the same steps).
// Counters: frames per second, each step's share of a frame, and the ratio of one frame's time to a
// plain 1080p frame copy timed in the same run. Target: at least 25 frames per second.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "BenchTitle.h"
#include "engine/media/PlayerImageTitleSupport.h"
#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/media/ImagePlayerDocument.h"
#include "engine/media/OldBackend.h"
#include "engine/project/SplicerClass.h"
#include "plx/PlxObject.h"

namespace {

double PlayerImageBenchCopyMs() {
  QImage Source(1920, 1080, QImage::Format_RGB32);
  Source.fill(0xFF336699u);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    QImage Copy = Source.copy();
    benchmark::DoNotOptimize(Copy.constBits());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 20;
}

double PlayerImageBenchMs(std::chrono::steady_clock::time_point From) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - From).count();
}

// The step times of the frames run, summed; reported as milliseconds per frame and shares.
struct TPlayerImageBenchSteps {
  static constexpr int kSteps = 4;
  const char* Names[kSteps] = {"page_ms", "reset_ms", "handover_ms", "display_ms"};
  double Ms[kSteps] = {};
  int64_t Frames = 0;

  void Report(benchmark::State& State, bool WithPage) const {
    double Frame = 0;
    for (double M : Ms) Frame += M;
    Frame = Frames > 0 ? Frame / Frames : 0;
    const double CopyMs = PlayerImageBenchCopyMs();
    State.counters["fps"] = Frame > 0 ? 1000.0 / Frame : 0;
    State.counters["frame_ms"] = Frame;
    for (int i = WithPage ? 0 : 1; i < kSteps; ++i) {
      State.counters[Names[i]] = Frames > 0 ? Ms[i] / Frames : 0;
      State.counters[std::string(Names[i]).replace(std::string(Names[i]).size() - 2, 2, "share")] =
          Frame > 0 ? Ms[i] / Frames / Frame : 0;
    }
    State.counters["copy_ms"] = CopyMs;
    State.counters["ratio_to_copy"] = CopyMs > 0 ? Frame / CopyMs : 0;
  }
};

// FastResetBitmap, the frame thread's hand-over into the display bitmap and the display copy.
void PlayerImageBenchFrameSteps(TPlayerImage& P, TPlayerImageBenchSteps& S) {
  auto t = std::chrono::steady_clock::now();
  P.FastResetBitmap();
  S.Ms[1] += PlayerImageBenchMs(t);
  t = std::chrono::steady_clock::now();
  P.ClockThread()->Hook()->CopyFrameToBitmap();
  S.Ms[2] += PlayerImageBenchMs(t);
  t = std::chrono::steady_clock::now();
  QImage F = P.CurrentFrame().copy();
  benchmark::DoNotOptimize(F.constBits());
  S.Ms[3] += PlayerImageBenchMs(t);
  ++S.Frames;
}

void BM_PlayerImageFrame(benchmark::State& State) {
  QTemporaryDir Dir;
  QImage Picture(1920, 1080, QImage::Format_RGB32);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) Picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
  const QString Path = Dir.filePath(QStringLiteral("photo.png"));
  Picture.save(Path);
  TVideoItemPhoto Item;
  TVlmQtEffects E;
  E.GrayscaleMode = true;
  Item.EffectsQtData = E.SaveToString();
  Item.FCensors = std::make_unique<TCensors>();
  Item.FCensors->GetCensorArea(Item.FCensors->AddCensorshipAt(0))->GetCensorKeyPoint(0)->Rect =
      TFloatRect(0.3f, 0.3f, 0.6f, 0.6f);
  TPlayerImage P;
  P.SetFilterHeight(1080);
  if (!P.Open(Path, &Item, nullptr, nullptr, true, 0, 0)) {
    State.SkipWithError("the photo did not open");
    return;
  }
  TPlayerImageBenchSteps S;
  for (auto _ : State) PlayerImageBenchFrameSteps(P, S);
  S.Report(State, false);
}
BENCHMARK(BM_PlayerImageFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// A 1920 x 1080 title: two lines of text on a solid page, the first fading in over 2 s.
QString PlayerImageBenchTitle() {
  return PlayerImageTitleText(
      1920, 1080, 0xFF203040u,
      {{TFloatRect(200, 300, 1720, 500), bench::TitleLine(0), 1}, {TFloatRect(200, 550, 1720, 750), bench::TitleLine(1), 2}},
      PlayerImageTitleAnimation(10000, {QStringLiteral("<ID>1</ID><CutBegin>0</CutBegin><CutEnd>10000</CutEnd>"
                                                       "<LayerAnimationIn><atArrival>-1</atArrival><TimeIn>2000</TimeIn>"
                                                       "</LayerAnimationIn>")}));
}

void BM_PlayerImageTitleFrame(benchmark::State& State) {
  InitPlxEngine();  // the class registry that reads documents
  TPlayerImage P;
  P.SetFilterHeight(1080);
  if (!P.Open(QStringLiteral("title.acdt"), nullptr, nullptr, nullptr, true, 1920, 1080) ||
      !P.LoadImageFromTemplate(PlayerImageBenchTitle(), QString(), TPoint{16, 9}) || !P.LayersAnimation()) {
    State.SkipWithError("the title did not load");
    return;
  }
  TPlayerImageBenchSteps S;
  std::atomic<bool> Busy{false};
  int64_t Ms = 0;
  for (auto _ : State) {
    // Each frame 40 ms later: the fading layer changes, so the layers are updated and the document
    // painted again, as the clock does outside the layers' interval.
    Ms = (Ms + 40) % 2000;
    auto t = std::chrono::steady_clock::now();
    {
      std::lock_guard<std::recursive_mutex> L(P.CSLock());
      TImagePlayerDocument* D = P.Document();
      int64_t Prev = -1, Next = -1;
      D->UpdateLayers(Ms, Prev, Next, 10000, Busy);
      std::lock_guard<std::recursive_mutex> LH(P.CSHook());
      D->Paint(P.BitmapOrig());
    }
    S.Ms[0] += PlayerImageBenchMs(t);
    PlayerImageBenchFrameSteps(P, S);
  }
  S.Report(State, true);
}
BENCHMARK(BM_PlayerImageTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
